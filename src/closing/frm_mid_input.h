#pragma once
// The cash-drop window frmMidInput ("중간입금 내역"): the cashier's active drops of this terminal
// with the float, the drops, the sales total and the cash that should be in the drawer. Enter in
// the amount box takes a drop (never more than the balance), F2 deletes the drop of the active
// row, F1 and F3 move between the box and the list, Esc closes. The closing window's F2 and the
// sales screen's code 4000 open it.
#include "slips/cash_drops.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace platform {
class KeyPreview;
class SpreadGrid;
}

// List columns; 7 to 9 are hidden and hold the drop's key.
enum MidInputCol : int {
    MidColWrtDate = 1, MidColWrtTime, MidColInitGum, MidColHab, MidColNGum, MidColMidGum,
    MidColSeqNo, MidColIntDate, MidColPosNo, MidInputCols = MidColPosNo
};

class frmMidInput : public QDialog {
    Q_OBJECT
public:
    explicit frmMidInput(QWidget* parent = nullptr);

    QLineEdit *txtMidGum = nullptr, *txtInitGum = nullptr, *txtMHabGum = nullptr, *txtHabGum = nullptr,
              *txtNowGum = nullptr;
    platform::SpreadGrid* vaSpread1 = nullptr;
    QPushButton *cmdInput = nullptr, *cmdDelete = nullptr, *cmdList = nullptr, *cmdExit = nullptr;

    // The work date's month slots and their tables.
    void Form_Load();
    void Form_KeyDown(int& keyCode, int& shift);
    // The list and the four figures; a failing query is shown and the window keeps what it showed.
    void fcMidInputSerch();
    // Enter in the amount box.
    void txtMidGum_Enter();
    void cmdDelete_Click();

protected:
    void showEvent(QShowEvent* e) override;

private:
    // The change rule of the amount boxes: digits and "-" only, thousands separators, caret at the end.
    void reformat(QLineEdit* box);
    void focusList();

    platform::KeyPreview* preview_ = nullptr;
    ClosingMonthsRec months_;
    QString workDateText_;
    std::vector<MidInputLine> lines_;
};

// Puts frmMidInput into the registry of modal windows (the closing window's F2, code 4000).
void RegisterMidInputWindow();
