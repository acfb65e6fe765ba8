/*
 * Builds a small fixed-size window with one message and a cancel button, whose click only sets a
 * flag. The code doing the work has to handle pending events, so that the click arrives, and then
 * read the flag itself for a stop to take effect.
 */
#include "forms/FormWordReportWait.h"

#include "forms/Layout.h"

#include <QLabel>
#include <QPushButton>

TfrmWordWait::TfrmWordWait(QWidget* owner)
    : QWidget(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmWordWait"));
    setWindowTitle(QStringLiteral("drucken..."));
    layout::setFormBasics(this, {122, 57});

    LabelMsg =
        layout::label(this, QStringLiteral("LabelMsg"), QStringLiteral("Dokument wird gedruckt!"),
                      {3, 0, 119, 13}, layout::sansSerif(11));
    layout::fitToDesignWidth(LabelMsg, 119);
    BtnCancel = layout::button(this, QStringLiteral("BtnCancel"), QStringLiteral("Abbrechen"),
                               {39, 28, 62, 24}, layout::sansSerif(11));
    connect(BtnCancel, &QPushButton::clicked, this, &TfrmWordWait::BtnCancelClick);
    FormCreate();
}

void TfrmWordWait::FormCreate() {
    Stop = false;
}

void TfrmWordWait::BtnCancelClick() {
    Stop = true;
}

void TfrmWordWait::showCentred() {
    if (QWidget* owner = parentWidget()) {
        // move() places the corner of the frame, not of the client area, so both rectangles are
        // frame geometries.
        QRect r = frameGeometry();
        r.moveCenter(owner->frameGeometry().center());
        move(r.topLeft());
    }
    show();
}
