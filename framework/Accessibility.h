#pragma once

class QWidget;

namespace framework {

// Screen readers take a plain top-level widget for a filler, a pane without a name of its own;
// this makes such a form read as what it is: a window, or a dialog for a dialog-framed one,
// named by its caption.
void announceAsWindow(QWidget* form);

} // namespace framework
