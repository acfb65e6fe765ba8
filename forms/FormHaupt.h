#pragma once

#include "automation/Variant.h"
#include "forms/run/RunKinds.h"
#include "framework/OpenDialog.h"

#include <QSet>
#include <QStringList>
#include <QWidget>

class QLabel;
class QPushButton;
class TypeAheadListBox;

namespace automation {
class Registry;
}
namespace framework {
class Clock;
class Desktop;
class Dialogs;
class ErrorReport;
} // namespace framework
namespace util {
class FolderPicker;
}

// What the main window needs from its surroundings; tests hand in scripted ones.
struct HauptServices {
    framework::Dialogs& dialogs;
    framework::ErrorReport& errors;
    framework::Clock& clock;
    const automation::Registry& objects;
    util::FolderPicker& folders;
    framework::Desktop& desktop;
};

// The main window: the document list, its commands and the runs over it.
class TfrmHaupt : public QWidget {
    Q_OBJECT
public:
    explicit TfrmHaupt(const HauptServices& services);
    ~TfrmHaupt() override;

    void AddFile(const QString& Path);
    void UpdateButtons();
    void RunBatch(RunKind Kind);

    // The full paths in list order; parallel to the list box items.
    const QStringList& paths() const;
    bool hasWordSession() const { return !FWordSrv.isEmpty(); }
    bool isRunning() const { return m_runDepth > 0; }

    QLabel* Label1 = nullptr;
    QLabel* LbDateiZahl = nullptr;
    TypeAheadListBox* ListBoxDatei = nullptr;
    QPushButton* BtDateiDazu = nullptr;
    QPushButton* BtOrdnerDazu = nullptr;
    QPushButton* BtDateiWeg = nullptr;
    QPushButton* btLoeschen = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* btVorschau = nullptr;
    QPushButton* btDruck = nullptr;
    QPushButton* btPDF = nullptr;
    framework::OpenDialog OpenDialog;

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void buildControls();
    void setCounter(qsizetype n);
    // Tells the session, once control is back in the event loop, that a run over several
    // documents may come.
    void prepareSession();

    void FormCreate();
    void FormDestroy();
    void BtDateiDazuClick();
    void BtOrdnerDazuClick();
    void addFolder(const QString& Folder);
    // Files and folders dropped from a file manager, in the order of the drop.
    void addDropped(const QStringList& paths);
    void ListBoxDateiClick();
    void BtDateiWegClick();
    void btLoeschenClick();
    void btVorschauClick();
    void btDruckClick();
    void btPDFClick();

    HauptServices m_services;
    QStringList* DateiListe = nullptr;
    // Case-folded display names of the list: the duplicate check without a scan.
    QSet<QString> m_names;
    automation::Variant FWordSrv;
    int m_runDepth = 0;
    bool m_closePending = false;
    bool m_counterSizePending = false;
    bool m_preparePending = false;
    bool m_dragCarriesPaths = false;
};
