#pragma once

// The main window on the real office, for the runs the office tests drive from it.
#include "TestWindow.h"

#include "forms/FormWordReportWait.h"
#include "office/writer/Application.h"

#include <QApplication>

#include <chrono>
#include <functional>
#include <memory>

namespace officetest {

// The main window with offices offices at most; whileWaiting runs while the run waits for an
// office; idle: how long further offices stay up without a run.
inline std::unique_ptr<TestWindow>
officeWindow(int offices, std::function<void()> whileWaiting = {},
             std::chrono::milliseconds idle = std::chrono::minutes(5)) {
    return std::make_unique<TestWindow>([=](automation::Registry& registry) {
        office::Options options;
        options.offices = offices;
        options.whileWaiting = whileWaiting;
        options.furtherIdle = idle;
        office::registerServer(registry, options);
    });
}

// "Abbrechen" in the run's progress window.
inline void clickCancel() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* wait = qobject_cast<TfrmWordWait*>(w))
            wait->BtnCancel->click();
    }
}

} // namespace officetest
