#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

// The progress window of a print or PDF run. Its close box only hides it; only "Abbrechen" asks
// the run to stop.
class TfrmWordWait : public QWidget {
    Q_OBJECT
public:
    explicit TfrmWordWait(QWidget* owner);

    bool Stop = false;

    // Shows the window without making it modal, centred on its owner.
    void showCentred();

    QLabel* LabelMsg = nullptr;
    QPushButton* BtnCancel = nullptr;

private:
    void FormCreate();
    void BtnCancelClick();
};
