#pragma once
// The re-send window: one day's sales written into the main database again, slip by slip, with
// the customers' totals when ticked. It stays open after a run so that another day can be sent.
#include <QDialog>

class QCheckBox;
class QDateEdit;
class QProgressBar;
class QPushButton;

class frmDataRebuild : public QDialog {
    Q_OBJECT
public:
    explicit frmDataRebuild(QWidget* parent = nullptr);

    QDateEdit* dtpFromDate = nullptr;
    QCheckBox* chkCstCode = nullptr;
    QPushButton* cmdOK = nullptr;
    QProgressBar* Prs = nullptr;

    void Form_Load();
    void cmdOk_Click();
    // Sends the picked day; a failure rolls its slip back and shows "데이타전송 실패".
    void ResendDay();
};

// frmDataRebuild by its name in the modal-window registry.
void RegisterDataRebuildWindow();
