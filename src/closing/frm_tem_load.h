#pragma once
// The interim-closing list frmTemLoad ("영업마감 불러오기!!"): the cashier's saved interim closings
// of the month in the picker. A double-click, Enter in the list or OK stores the pick
// ("TemChitLoad", "TemDate", "TemChtNo") and closes; Esc closes and stores nothing.
#include "slips/interim_closing.h"

#include <QDialog>

class QDateEdit;
class QPushButton;

namespace platform {
class KeyPreview;
class SpreadGrid;
}

class frmTemLoad : public QDialog {
    Q_OBJECT
public:
    explicit frmTemLoad(QWidget* parent = nullptr);

    QDateEdit* dtpWrkDate = nullptr;
    platform::SpreadGrid* vaSpread1 = nullptr;
    QPushButton* cmdOk = nullptr;
    QPushButton* cmdExit = nullptr;

    // The picker on the work date's month.
    void Form_Load();
    void Form_KeyDown(int& keyCode, int& shift);
    // Fills the list for the picker's month; a failing query is shown.
    void fcTemChitSerch();
    // Stores the closing of that row and closes; a row that holds no closing is refused.
    void PickTemChit(int row);

protected:
    void showEvent(QShowEvent* e) override;

private:
    platform::KeyPreview* preview_ = nullptr;
    std::vector<TemChitLine> lines_;
};
