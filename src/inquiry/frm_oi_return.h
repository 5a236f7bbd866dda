#pragma once
// frmOiReturn ("외매회수"): a trading partner pays against its credit account. The window shows
// the receivable of the work date's month and takes the amount in cash (F1, the cash box) or by
// card (F2 approval, F3 recorded by hand, F4 cancellation through the card dialogs, or the card
// box alone without a card network); Enter in an amount box writes the collection slip. Esc
// closes without writing; a failed write keeps the window and its amounts, and the card approval
// with them until a write stores it or the window closes and cancels it.
#include "core/currency.h"

#include <QDialog>
#include <cstddef>
#include <cstdint>

class QLabel;
class QLineEdit;
class frmMain;

namespace platform {
class KeyPreview;
}

class frmOiReturn : public QDialog {
    Q_OBJECT
public:
    explicit frmOiReturn(QWidget* parent = nullptr);
    ~frmOiReturn() override;

    QLabel* lblTsName = nullptr;
    QLineEdit* txtBefore = nullptr;
    QLineEdit* txtNow = nullptr;
    QLineEdit* txtOiIpgum = nullptr;
    QLineEdit* txtOiIpCard = nullptr;
    QLineEdit* txtOiHab = nullptr;
    QLineEdit* txtResent = nullptr;

    // The receivable of SaleTrs; a failed query is told and leaves the boxes at 0.
    void Form_Load();
    void Form_KeyDown(int& keyCode, int& shift);
    void txtOiIpgum_KeyDown(int keyCode);
    void txtOiIpCard_KeyDown(int keyCode);

    // The work-date text "yyyymmdd" of the slip, the queries and the receipt.
    QString workDateText() const { return workDate_; }
    int16_t signFlag() const { return signFlag_; }
    int16_t dialogCommit() const { return dialogCommit_; }

    // Closing, however it closes: a card approval taken here that no stored collection holds is
    // cancelled (or kept open).
    void done(int result) override;

private:
    void fcTrsMisuSerch();
    void Box_Change(QLineEdit* box);
    void CashKey();
    void CardKey(int keyCode);
    void Commit(bool cardRoad);
    void setRoad(bool card);

    platform::KeyPreview* preview_ = nullptr;
    QString workDate_;
    int16_t signFlag_ = 0;
    int16_t dialogCommit_ = 0;
    int quietWrites_ = 0;
    std::size_t approvalsFrom_ = 0;   // the approvals held before the window opened are not its own
};

void RegisterCreditCollectionWindow();
