#pragma once
// The cash receipt dialog frmMoneyChk ("현금영수증 발행!!"): the customer's identity number, the
// amount (negative cancels an earlier receipt, whose approval number, date and reason are then
// typed), business use, and the commit that sends the request on the terminal's card network.
// The window holds its controls and forwards its events; the request is cash_receipt_request,
// the record and slip cash_receipt_record.
#include "core/currency.h"
#include "payment/cash_receipt_request.h"
#include "van/card_mirror.h"

#include <QDialog>

#include <array>
#include <cstdint>
#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace platform { class KeyPreview; }
namespace van { class KisSignPad; }

// Colours of the dialog (Windows colour numbers).
constexpr uint32_t kMoneyFocusBack = 0x0080FFFF;
constexpr uint32_t kMoneyReasonChosen = 0x00FF0000;
constexpr uint32_t kMoneySaupOff = 0x00FF8080;
constexpr uint32_t kMoneySaupOn = 0x000040C0;

class frmMoneyChk : public QDialog {
    Q_OBJECT
public:
    explicit frmMoneyChk(QWidget* parent = nullptr);
    ~frmMoneyChk() override;

    QLabel* CstNoLbl;
    QLabel* CstBarcodeLbl;
    QLabel* CstNameLbl;
    QLabel* CstTeleLbl;
    QLabel* CstHpLbl;
    QLabel* CstMoneyLbl;
    QLineEdit* txtiCard;
    QLineEdit* txtiGum;
    QLineEdit* txtiNo;
    QLabel* txtiNoLen;
    QLineEdit* txtiDate;
    QLabel* txtiDateLen;
    QGroupBox* Frame1;
    std::array<QRadioButton*, 3> MnyCancelOpt{};   // MnyCancel0Opt .. MnyCancel2Opt
    QCheckBox* chkSaup;
    QPushButton* cmdSignInput;
    QPushButton* cmdCommit;
    QPushButton* cmdSaup;
    QPushButton* cmdExit;
    QCheckBox* CstSave1Chk;
    QCheckBox* CstSave2Chk;

    // The request's values, read by the slip and the record.
    QString ReceiptIdNo;
    Currency ReceiptAmount;
    Currency ReceiptSupply;
    Currency ReceiptVat;
    QString ReceiptVanName;
    QString ReceiptTerminalNo;
    QString ReceiptMemberNo;

    // The network's components; a test may shorten the SMARTRO wait.
    CashReceiptRoads roads;

    void Form_Load();
    void Form_Activate();
    void Form_KeyDown(int& keyCode, int shift);
    void cmdCommit_Click();
    void cmdSaup_Click();
    void cmdExit_Click();
    void cmdSignInput_Click();
    void TakePadNumber();
    void RequestCashReceiptOnce();
    void RequestCashReceipt();
    // The identity box's lost-focus step: the number stored for the customer.
    void SaveIdNoStep();

    bool unloaded() const { return unloaded_; }
    bool busy() const { return ReceiptBusy != 0; }
    // The cancel reason chosen: 1 to 3, 0 for none.
    int16_t cancelReason() const;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void reject() override;

private:
    void buildControls();
    void Form_Unload();
    void Unload();
    void txtiCard_Change();
    void txtiGum_Change();
    void chkSaup_Click();
    void chooseReason(int index);
    void nextReason();
    bool boxKeyDown(QObject* box, int keyCode);
    bool amountLocked() const;

    platform::KeyPreview* preview_ = nullptr;
    std::unique_ptr<van::KisSignPad> pad_;
    int16_t ReceiptBusy = 0;
    int16_t ReceiptExitLatch = 0;
    bool keyPreview_ = true;
    bool unloaded_ = false;
    bool filtering_ = false;   // a Change handler rewriting its own box
};

// Registers the dialog under "frmMoneyChk" with the modal windows.
void RegisterCashReceiptWindow();
