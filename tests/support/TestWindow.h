#pragma once

#include "FakeClock.h"
#include "RecordingDesktop.h"
#include "ScriptedDialogs.h"
#include "ScriptedWord.h"

#include "automation/Registry.h"
#include "forms/FormHaupt.h"
#include "framework/ErrorReport.h"
#include "util/FolderPicker.h"

#include <QPushButton>
#include <QStringList>

#include <memory>

// A folder chooser that answers from a script and records the preselection it was given.
class ScriptedFolderBrowser final : public util::FolderBrowser {
public:
    QString browse(QObject* owner, const QString& title,
                   const std::function<void(util::FolderBrowserWindow&)>& notify) override;

    QStringList answers; // empty text cancels; an empty script cancels
    QStringList titles;
    QStringList preselections; // per browse, empty when nothing was selected
};

class TfrmWordWait;

// The progress window of the window's run, while it is shown.
TfrmWordWait* visibleProgressWindow(const TfrmHaupt& window);

// A main window with scripted surroundings, made fresh for each test.
struct TestWindow {
    enum class Word { Scripted, None };
    explicit TestWindow(Word word = Word::Scripted);
    // With the servers that fill registers in the registry instead of the scripted one.
    explicit TestWindow(const std::function<void(automation::Registry&)>& fill);
    ~TestWindow();

    QPushButton* button(const char* name) const;
    void click(const char* name) const;
    QStringList items() const;

    ScriptedDialogs dialogs;
    framework::ErrorReport errors{dialogs, QStringLiteral("Kolvent")};
    FakeClock clock;
    automation::Registry objects;
    ScriptedWord word;
    ScriptedFolderBrowser browser;
    util::FolderPicker folders{browser};
    RecordingDesktop desktop;
    std::unique_ptr<TfrmHaupt> window;
};
