#pragma once

#include <QString>

namespace framework {

// What the desktop offers beside the program's own windows: the taskbar entry's progress and
// desktop notifications. Both are a help only: where the desktop offers neither, nothing
// happens and nothing fails.
class Desktop {
public:
    virtual ~Desktop() = default;

    // Shows the progress (0 to 1) on the program's taskbar entry.
    virtual void setProgress(double fraction) = 0;
    virtual void clearProgress() = 0;
    virtual void notify(const QString& summary, const QString& body, bool failed) = 0;
    // Whether one of the program's windows is the active one.
    virtual bool programActive() const = 0;
};

} // namespace framework
