#pragma once

#include <QElapsedTimer>

namespace framework {

// Milliseconds from an arbitrary start; tests hand in a clock they move by hand.
class Clock {
public:
    virtual ~Clock() = default;
    virtual qint64 msecs() const = 0;
};

class SteadyClock final : public Clock {
public:
    SteadyClock() { m_timer.start(); }
    qint64 msecs() const override { return m_timer.elapsed(); }

private:
    QElapsedTimer m_timer;
};

} // namespace framework
