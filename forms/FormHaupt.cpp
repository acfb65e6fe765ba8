#include "forms/FormHaupt.h"

#include "automation/Error.h"
#include "automation/Registry.h"
#include "forms/FormWordReportWait.h"
#include "forms/Layout.h"
#include "forms/TypeAheadListBox.h"
#include "forms/run/BatchRun.h"
#include "framework/Dialogs.h"
#include "framework/ErrorReport.h"
#include "framework/FirstFrame.h"
#include "util/FileNames.h"
#include "util/FolderPicker.h"
#include "util/PathBytes.h"
#include "util/SearchFiles.h"
#include "util/UriList.h"
#include "word/Word.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>
#include <QPixmap>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QStyle>

#include <memory>
#include <stdexcept>

namespace {

const QString StartFailed = QStringLiteral("Word konnte nicht gestartet werden!");

QString folded(const QString& name) {
    return name.toCaseFolded();
}

// The existing local files and folders a drag carries; web addresses, text and names that are
// gone are none of them.
QStringList droppedPaths(const QMimeData* data) {
    QStringList paths;
    if (!data || !data->hasFormat(QStringLiteral("text/uri-list")))
        return paths;
    // Read as bytes: Qt's URL list would lose the bytes of a name that are not UTF-8.
    for (const QString& path :
         util::localPathsFromUriList(data->data(QStringLiteral("text/uri-list")))) {
        if (util::pathStatus(path).exists)
            paths << path;
    }
    return paths;
}

// Taken as a copy whatever the source offers: a move would let the file manager delete the
// documents once they are listed.
bool acceptAsCopy(QDropEvent* event, bool carriesPaths) {
    const Qt::DropActions offered = event->possibleActions();
    const Qt::DropAction action = offered & Qt::CopyAction   ? Qt::CopyAction
                                  : offered & Qt::LinkAction ? Qt::LinkAction
                                                             : Qt::IgnoreAction;
    if (action == Qt::IgnoreAction || !carriesPaths) {
        event->ignore();
        return false;
    }
    event->setDropAction(action);
    event->accept();
    return true;
}

// The run's stop from the progress window's "Abbrechen", its go on from the question.
class WindowRunControl final : public RunControl {
public:
    WindowRunControl(const TfrmWordWait& wait, framework::Dialogs& dialogs, QWidget* owner)
        : m_wait(wait)
        , m_dialogs(dialogs)
        , m_owner(owner) {}

    bool stopAsked() override { return m_wait.Stop; }
    bool goOn() override {
        return m_dialogs.confirm(m_owner, QStringLiteral("Bestätigen"),
                                 QStringLiteral("Weitermachen?")) != framework::Answer::No;
    }

private:
    const TfrmWordWait& m_wait;
    framework::Dialogs& m_dialogs;
    QWidget* m_owner;
};

} // namespace

TfrmHaupt::TfrmHaupt(const HauptServices& services)
    : OpenDialog(services.dialogs, QStringLiteral("Word-Datei wählen"),
                 {{QStringLiteral("Word Dateien (*.docx)"), QStringLiteral("*.docx")},
                  {QStringLiteral("Word Dateien altes Format (*.doc)"), QStringLiteral("*.doc")},
                  {QStringLiteral("Alle Dateien (*.*)"), QStringLiteral("*.*")}})
    , m_services(services) {
    buildControls();
    m_services.errors.guard(this, [this] { FormCreate(); });
}

TfrmHaupt::~TfrmHaupt() {
    m_services.errors.guard(this, [this] { FormDestroy(); });
    // The reference goes with the window, also when ending the session failed.
    FWordSrv = automation::Variant();
}

void TfrmHaupt::buildControls() {
    setObjectName(QStringLiteral("frmHaupt"));
    setWindowTitle(QStringLiteral("Kolvent V 2.0"));
    layout::setFormBasics(this, {461, 345});
    setAcceptDrops(true);

    const QFont labelFont = layout::sansSerif(15);
    const QFont controlFont = layout::sansSerif(11);

    Label1 = layout::label(this, QStringLiteral("Label1"), QStringLiteral("ausgewählte Dateien:"),
                           {0, 0, 129, 16}, labelFont);
    layout::fitToDesignWidth(Label1, 129);
    Label1->resize(Label1->sizeHint().width(), 16);
    LbDateiZahl = layout::label(this, QStringLiteral("LbDateiZahl"), QStringLiteral("000"),
                                {136, 0, 21, 16}, labelFont);
    layout::fitToDesignWidth(LbDateiZahl, 21);
    LbDateiZahl->resize(LbDateiZahl->sizeHint().width(), 16);

    ListBoxDatei = new TypeAheadListBox(m_services.clock, this);
    ListBoxDatei->setObjectName(QStringLiteral("ListBoxDatei"));
    ListBoxDatei->setFont(controlFont);
    layout::blackText(ListBoxDatei);
    ListBoxDatei->setGeometry(layout::place({0, 24, 337, 321}));
    // Named by the label above it, as a screen reader should read it.
    Label1->setBuddy(ListBoxDatei);
    ListBoxDatei->setAccessibleName(QStringLiteral("ausgewählte Dateien"));

    auto pushButton = [&](const char* name, const QString& text, QRect r) {
        QPushButton* b = layout::button(this, QString::fromLatin1(name), text, r, controlFont);
        layout::blackText(b);
        return b;
    };
    auto glyphButton = [&](const char* name, const QString& text, QRect r) {
        return layout::button(this, QString::fromLatin1(name), text, r, font());
    };
    BtDateiDazu = pushButton("BtDateiDazu", QStringLiteral("< Datei wählen"), {352, 64, 109, 25});
    BtOrdnerDazu =
        pushButton("BtOrdnerDazu", QStringLiteral("< Ordner wählen"), {352, 95, 109, 25});
    BtDateiWeg = pushButton("BtDateiWeg", QStringLiteral("< Datei entfernen"), {352, 126, 109, 25});
    btLoeschen = pushButton("btLoeschen", QStringLiteral("< löschen"), {352, 157, 109, 25});
    BitBtn1 = glyphButton("BitBtn1", QStringLiteral("&Schließen"), {352, 320, 105, 25});
    // The picture stands to the right of the caption. It comes from the icon theme, which is read
    // for it: after the first frame, an empty picture of its size keeping the caption in place
    // until then.
    QPixmap blank(BitBtn1->iconSize());
    blank.fill(Qt::transparent);
    BitBtn1->setIcon(QIcon(blank));
    BitBtn1->setLayoutDirection(Qt::RightToLeft);
    framework::afterFirstFrame(
        this, [this] { BitBtn1->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton)); });
    btVorschau = glyphButton("btVorschau", QStringLiteral("Vorschau"), {352, 214, 109, 25});
    btDruck = glyphButton("btDruck", QStringLiteral("drucken"), {352, 245, 109, 25});
    btPDF = glyphButton("btPDF", QStringLiteral("in PDF drucken"), {352, 276, 109, 25});

    BtDateiWeg->setEnabled(false);
    btLoeschen->setEnabled(false);

    QWidget* order[] = {ListBoxDatei, BtDateiDazu, BtOrdnerDazu, BtDateiWeg, btLoeschen,
                        BitBtn1,      btVorschau,  btDruck,      btPDF};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    ListBoxDatei->setFocus(Qt::OtherFocusReason);

    auto& errors = m_services.errors;
    errors.connect(ListBoxDatei, &TypeAheadListBox::userClicked, this,
                   [this] { ListBoxDateiClick(); });
    errors.connect(BtDateiDazu, &QPushButton::clicked, this, [this] { BtDateiDazuClick(); });
    errors.connect(BtOrdnerDazu, &QPushButton::clicked, this, [this] { BtOrdnerDazuClick(); });
    errors.connect(BtDateiWeg, &QPushButton::clicked, this, [this] { BtDateiWegClick(); });
    errors.connect(btLoeschen, &QPushButton::clicked, this, [this] { btLoeschenClick(); });
    errors.connect(BitBtn1, &QPushButton::clicked, this, [this] { close(); });
    errors.connect(btVorschau, &QPushButton::clicked, this, [this] { btVorschauClick(); });
    errors.connect(btDruck, &QPushButton::clicked, this, [this] { btDruckClick(); });
    errors.connect(btPDF, &QPushButton::clicked, this, [this] { btPDFClick(); });

    // Centred on the screen.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect r(QPoint(), size());
        r.moveCenter(screen->availableGeometry().center());
        move(r.topLeft());
    }
}

const QStringList& TfrmHaupt::paths() const {
    static const QStringList none;
    return DateiListe ? *DateiListe : none;
}

void TfrmHaupt::FormCreate() {
    DateiListe = new QStringList;
    try {
        FWordSrv = m_services.objects.createObject(word::ProgId);
    } catch (...) {
        FWordSrv = automation::Variant();
        throw std::runtime_error(StartFailed.toStdString());
    }
}

void TfrmHaupt::FormDestroy() {
    delete DateiListe;
    DateiListe = nullptr;
    m_names.clear();
    if (!FWordSrv.isEmpty()) {
        const automation::Variant session = std::exchange(FWordSrv, automation::Variant());
        word::quit(session, false);
    }
}

void TfrmHaupt::setCounter(qsizetype n) {
    LbDateiZahl->setText(QString::number(n));
    // Sized to its text, the left edge staying where it is. Measuring the text costs more than
    // the rest of an add, so a folder import sizes it once: when control is back in the event
    // loop, before the label paints (painting is posted at low priority).
    if (m_counterSizePending)
        return;
    m_counterSizePending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_counterSizePending = false;
            LbDateiZahl->resize(LbDateiZahl->sizeHint().width(), LbDateiZahl->height());
        },
        Qt::QueuedConnection);
}

void TfrmHaupt::AddFile(const QString& Path) {
    const QString Name = util::displayName(Path);
    const QString key = folded(Name);
    if (m_names.contains(key))
        return;
    ListBoxDatei->addItem(Name);
    DateiListe->append(Path);
    m_names.insert(key);
    setCounter(ListBoxDatei->count());
    UpdateButtons();
    if (DateiListe->size() >= 2)
        prepareSession();
}

void TfrmHaupt::prepareSession() {
    // Once for a whole folder import, after it.
    if (m_preparePending)
        return;
    m_preparePending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_preparePending = false;
            // Only a help: a session that cannot do it runs as without.
            try {
                if (!FWordSrv.isEmpty())
                    word::prepare(FWordSrv);
            } catch (const automation::Error&) {
            }
        },
        Qt::QueuedConnection);
}

void TfrmHaupt::UpdateButtons() {
    const bool any = DateiListe && !DateiListe->isEmpty();
    btVorschau->setEnabled(any);
    btDruck->setEnabled(any);
    btLoeschen->setEnabled(any);
}

void TfrmHaupt::BtDateiDazuClick() {
    if (const auto path = OpenDialog.execute(this))
        AddFile(*path);
}

void TfrmHaupt::BtOrdnerDazuClick() {
    const QString Folder =
        m_services.folders.SelectFolder(this, QStringLiteral("Word-Dateien wählen"));
    if (Folder.isEmpty())
        return;
    addFolder(Folder);
}

void TfrmHaupt::addFolder(const QString& Folder) {
    QStringList L;
    for (const QString& ext : {QStringLiteral(".DOC"), QStringLiteral(".DOCX")}) {
        util::SearchFiles(Folder, QString(), QString(), ext, L);
        for (const QString& path : std::as_const(L))
            AddFile(path);
    }
}

void TfrmHaupt::addDropped(const QStringList& paths) {
    for (const QString& path : paths) {
        if (util::pathStatus(path).isFolder)
            addFolder(path);
        else
            AddFile(path);
    }
}

// What the drag carries is looked at once when it enters, not at every move.
void TfrmHaupt::dragEnterEvent(QDragEnterEvent* event) {
    m_dragCarriesPaths = !droppedPaths(event->mimeData()).isEmpty();
    acceptAsCopy(event, m_dragCarriesPaths);
}

void TfrmHaupt::dragMoveEvent(QDragMoveEvent* event) {
    acceptAsCopy(event, m_dragCarriesPaths);
}

void TfrmHaupt::dropEvent(QDropEvent* event) {
    const QStringList paths = droppedPaths(event->mimeData());
    if (!acceptAsCopy(event, !paths.isEmpty()))
        return;
    // After the drop has returned, so that the file manager is not held while a tree is searched.
    QMetaObject::invokeMethod(
        this, [this, paths] { m_services.errors.guard(this, [&] { addDropped(paths); }); },
        Qt::QueuedConnection);
}

void TfrmHaupt::ListBoxDateiClick() {
    BtDateiWeg->setEnabled(true);
}

void TfrmHaupt::BtDateiWegClick() {
    const int Index = ListBoxDatei->selectedRow();
    if (Index < 0)
        return;
    m_names.remove(folded(ListBoxDatei->item(Index)->text()));
    delete ListBoxDatei->takeItem(Index);
    DateiListe->removeAt(Index);
    ListBoxDatei->clearSelectionState();
    BtDateiWeg->setEnabled(false);
    setCounter(DateiListe->size());
    UpdateButtons();
}

void TfrmHaupt::btLoeschenClick() {
    ListBoxDatei->clear();
    DateiListe->clear();
    m_names.clear();
    setCounter(DateiListe->size());
    UpdateButtons();
}

void TfrmHaupt::btVorschauClick() {
    RunBatch(RunKind::Preview);
}
void TfrmHaupt::btDruckClick() {
    RunBatch(RunKind::Print);
}
void TfrmHaupt::btPDFClick() {
    RunBatch(RunKind::Pdf);
}

// The run itself is BatchRun's; the window gives it the progress window and its question.
void TfrmHaupt::RunBatch(RunKind Kind) {
    ++m_runDepth;
    auto wait = std::make_unique<TfrmWordWait>(this);
    const auto release = qScopeGuard([this, &wait] {
        wait->close();
        wait.release()->deleteLater();
        if (--m_runDepth == 0 && m_closePending) {
            m_closePending = false;
            QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        }
    });
    if (!runKind(Kind).showsDocuments)
        wait->showCentred();

    WindowRunControl control(*wait, m_services.dialogs, this);
    BatchRun(FWordSrv, paths(), Kind, m_services.desktop, m_services.clock).run(control);
}

void TfrmHaupt::closeEvent(QCloseEvent* event) {
    // A run in progress finishes first; the window closes right after it has returned.
    if (m_runDepth > 0) {
        m_closePending = true;
        event->ignore();
        return;
    }
    event->accept();
}
