#pragma once

#include "framework/Desktop.h"

#include <QStringList>

// A desktop that records what the program told it, as lines ("progress 0.5", "clear",
// "notify <summary> | <body>"), and says whether the program is active as the test sets it.
class RecordingDesktop final : public framework::Desktop {
public:
    void setProgress(double fraction) override {
        calls << QStringLiteral("progress %1").arg(fraction);
    }
    void clearProgress() override { calls << QStringLiteral("clear"); }
    void notify(const QString& summary, const QString& body, bool failed) override {
        calls << QStringLiteral("notify%1 %2 | %3")
                     .arg(failed ? QStringLiteral(" failed") : QString(), summary, body);
    }
    bool programActive() const override { return active; }

    QStringList calls;
    bool active = true;
};
