#pragma once

#include "framework/Clock.h"

// A clock that moves only when the test says so.
class FakeClock final : public framework::Clock {
public:
    qint64 msecs() const override { return now; }
    void advance(qint64 ms) { now += ms; }
    qint64 now = 100000;
};
