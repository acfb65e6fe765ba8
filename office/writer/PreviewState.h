#pragma once

#include "office/process/Uno.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>

namespace office {

// Whether the frame shows the print preview: the preview command is a toggle whose state says
// so. Nothing while the frame cannot tell, as while its view is being exchanged.
std::optional<bool> inPreview(const css::uno::Reference<css::uno::XComponentContext>& context,
                              const css::uno::Reference<css::frame::XFrame>& frame);

// Counts the document's words, which the office's status bar shows once the preview closes. The
// office counts them in its idle time after a load, unless a preview takes that time at once:
// then the count fell into the preview's close, a quarter second for a 600-page document, after
// the user's answer. Nothing where the document cannot tell.
void countWords(const css::uno::Reference<css::lang::XComponent>& document);

// A document's way out of its preview, asked for and not yet taken. Leaving the preview of a
// document that is closed right after costs a view switch nobody sees (a tenth of a second on
// 600 pages, while the user waits for the next document): the leave waits a moment on the
// office's thread for the caller's next request, and a close takes the document straight from
// the preview. Any other request, or no request for that moment, and the leave goes ahead.
class PreviewLeave {
public:
    enum class Next { Undecided, Close, Other };
    void decide(Next next);
    // On the office's thread: whether to switch the view back, once the caller's next request
    // is known or patience has run out.
    bool wanted(std::chrono::milliseconds patience);

private:
    std::mutex m_mutex;
    std::condition_variable m_decided;
    Next m_next = Next::Undecided;
};

} // namespace office
