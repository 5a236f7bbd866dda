#pragma once
// frmOisang ("외상현황 조회"): the day's credit sales of this cashier and terminal, newest first.
// Enter, the 외상입금 button or a double click picks the active row for its repayment (a slip
// with a card part is coloured and can't be picked); Esc closes without a pick.
#include <QDialog>

class QLabel;
class QPushButton;
class QTableWidget;

namespace platform {
class KeyPreview;
}

class frmOisang : public QDialog {
    Q_OBJECT
public:
    explicit frmOisang(QWidget* parent = nullptr);

    QTableWidget* vaSpread1 = nullptr;
    QLabel* DspNameLbl = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdExit = nullptr;

    // Fills the list; a failed query is shown and leaves it empty.
    void Form_Load();
    void Form_KeyDown(int& keyCode, int& shift);
    void cmdOK_Click();
    // Row (1-based) picked: the window closes when the slip could be taken.
    void PickOisangChit(int row);
    void ShowOisangDetail();

    // The text colour of a slip with a card part.
    static constexpr uint32_t kCardSlipColor = 0x0080C0FF;

private:
    platform::KeyPreview* preview_ = nullptr;
};

void RegisterCreditSalesWindow();
