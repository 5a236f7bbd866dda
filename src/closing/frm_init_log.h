#pragma once
// The float log viewer frmInitLog ("기초잔액 로그조회!!"): the logged-in cashier's float-log rows
// of one month by work date, with the closing figures of each moment. Read only. F1 or the
// search button searches the month in the picker, Esc or the exit button closes.
#include <QDialog>

class QDateEdit;
class QPushButton;

namespace platform {
class KeyPreview;
class SpreadGrid;
}

inline constexpr int kInitLogCols = 13;

class frmInitLog : public QDialog {
    Q_OBJECT
public:
    explicit frmInitLog(QWidget* parent = nullptr);

    QDateEdit* dtpDate = nullptr;
    platform::SpreadGrid* vaSpread1 = nullptr;
    QPushButton* cmdSearch = nullptr;
    QPushButton* cmdExit = nullptr;

    // The picker on the work date's month.
    void Form_Load();
    void Form_KeyDown(int& keyCode, int& shift);
    // Refills the grid; a failing query is shown and the lines stay as they were.
    void fcInitLogSerch();

protected:
    void showEvent(QShowEvent* e) override;

private:
    platform::KeyPreview* preview_ = nullptr;
};
