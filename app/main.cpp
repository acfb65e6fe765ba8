#include "automation/Registry.h"
#include "forms/FormHaupt.h"
#include "framework/Application.h"
#include "framework/Clock.h"
#include "framework/DBusDesktop.h"
#include "framework/EndSignals.h"
#include "framework/ErrorReport.h"
#include "framework/FirstFrame.h"
#include "framework/QtDialogs.h"
#include "framework/QtFolderBrowser.h"
#include "util/FolderPicker.h"

#include <QIcon>

#ifdef KOLVENT_HAVE_OFFICE
#include "office/writer/Application.h"
#endif

namespace {

QIcon programIcon() {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/kolvent-%1.png").arg(size), QSize(size, size));
    return icon;
}

} // namespace

int main(int argc, char** argv) {
    framework::endCleanlyOnSignals();
    framework::Application app(argc, argv);

    automation::Registry objects;
#ifdef KOLVENT_HAVE_OFFICE
    office::registerServer(objects);
#endif

    framework::QtDialogs dialogs;
    framework::ErrorReport errors(dialogs, app.title());
    framework::SteadyClock clock;
    framework::QtFolderBrowser browser;
    util::FolderPicker folders(browser);
    framework::DBusDesktop desktop;

    framework::DeferredWindowIcon icon(programIcon);
    int result = 0;
    {
        TfrmHaupt frmHaupt({dialogs, errors, clock, objects, folders, desktop});
        icon.setMainWindow(&frmHaupt);
        frmHaupt.show();
        result = app.run();
        frmHaupt.hide();
    }
    return result;
}
