#pragma once

namespace framework {

// Asked to end (SIGTERM as at a logout or shutdown, SIGHUP when the terminal or session goes,
// SIGINT from a terminal), the program ends at once as after a stop and a close: its offices
// ended, every temporary file and folder it made removed, no message box in the way. It then
// dies of the signal, as its parent expects. The same removal runs at exit(), which Qt's
// platform plugins call when the display connection breaks. Install once, early.
void endCleanlyOnSignals();

} // namespace framework
