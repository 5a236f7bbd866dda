#pragma once
// The tender window frmCash ("계산결과"): the amount due, seven tender boxes, the amounts received
// and the change, the receivable of the sale account and the customer's usable amounts, and the
// keys that pick a tender kind. The window holds its controls and forwards its events; the sums
// and tests are in tender_math, the record routines in tender_records. The save and the card
// step are reached through seams their own code fills (frm_cash_seams.h).
#include "core/currency.h"
#include "payment/tender_math.h"
#include "payment/tender_records.h"

#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <array>
#include <cstddef>
#include <cstdint>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace platform { class CommPort; class KeyPreview; }

// The window's own values while it is loaded.
struct TenderWindowState {
    int16_t PrintKind = 0;
    QString WorkDateText;           // yyyymmdd
    int16_t CommitBusy = 0;
    Currency UsableMoney;
    Currency UsablePoints;
    int16_t PosBnsMnySel = 0;
    Currency PosBnsJumsu;
    Currency PosBnsGum;
    Currency PosBnsMoney;
    int16_t ChangeToPointsOn = 0;   // F9
    int16_t ChangeDeductOn = 0;     // F10
    Currency CardCommitAmount;
    int16_t MisuLimitOn = 0;
    int16_t TrsLimitFlag = 0;
    Currency TrsLimitAmount;
    Currency TrsMonthMisu;
    int16_t OneMoaAsGiftCert = 0;
};

// Tender kinds of SelectTender; kTenderCardByHand shares the card label and box.
enum TenderKind : int16_t {
    kTenderCash = 2, kTenderCard = 3, kTenderCompanyUse = 4, kTenderCredit = 5, kTenderOwnGift = 6,
    kTenderOtherGift = 7, kTenderCustomer = 8, kTenderCardByHand = 100
};

// Colours of the window (Windows colour numbers).
constexpr uint32_t kTenderFocusBack = 0x00C0FFFF;     // a box with the focus
constexpr uint32_t kTenderChosenLabel = 0x00C0E0FF;   // the chosen tender kind's label
constexpr uint32_t kTenderOtherLabel = 0x00FFFF80;    // the other labels; the fore colour of a switched-off kind
constexpr uint32_t kTenderOffBack = 0x8000000F;       // a switched-off box (button face)
constexpr uint32_t kCancelFocusBack = 0x00DDC9DE;     // "취 소" with the focus
constexpr uint32_t kCancelBack = 0x00E0E0E0;

class frmCash : public QDialog {
    Q_OBJECT
public:
    // `pole` is the sales screen's customer pole display port (none in tests).
    explicit frmCash(QWidget* parent = nullptr, platform::CommPort* pole = nullptr);
    ~frmCash() override;

    // Tender labels lblGbn2 .. lblGbn8 (index = the kind), the boxes in their tab order.
    std::array<QLabel*, 9> lblGbn{};
    QLineEdit* txtPayGum;
    QLineEdit* txtCard;
    QLineEdit* txtCSobi;
    QLineEdit* txtOisang;
    QLineEdit* txtJaSangPum;
    QLineEdit* txtTaSangPum;
    QLineEdit* txtCustJum;
    QLineEdit* txtDisCoinPoint;
    QLabel* lblHabGum;
    QLabel* lblRGum;
    QLabel* lblReGum;
    QLabel* lblDcGum;
    QLabel* Label13;
    QLabel* Label14;
    QLabel* lblUseCustGum;
    QLabel* lblUseCustJum;
    QLabel* lblCoinPoint;
    QLabel* lblDisCoinPoint;
    QLabel* Label2;
    QLabel* lblJaSangPum;
    QFrame* TrsMisuFme;
    QLabel* TrsNoLbl;
    QLabel* TrsNameLbl;
    QLabel* TrsNowLbl;
    QLabel* TrsCheckLbl;
    QLabel* CardMsgLbl;
    QLabel* CwtDispLbl;
    QLabel* OneMoaKeyLbl;
    QCheckBox* chkIpGum;
    QLineEdit* txtNo;
    QLabel* Label1;
    QLabel* lblTotSu;
    QLabel* lblTime;
    QTimer Timer1;
    QPushButton* cmdSave;
    QPushButton* cmdCancel;
    QPushButton* cmdMoney;
    QPushButton* cmdSupyo;

    TenderWindowState state;

    // The box of a tender box index (tender_math's TenderBox), and the box of a kind.
    QLineEdit* box(int index) const { return boxes_.at(std::size_t(index)); }
    QLineEdit* boxOfKind(int16_t kind) const;
    // The boxes' amounts as shown.
    TenderBoxAmounts boxAmounts() const;
    // What the records take from the window.
    TenderEntry entry() const;
    bool unloaded() const { return unloaded_; }
    // Where the approvals this window takes start in PendingApprovals.
    std::size_t approvalsFrom() const { return approvalsFrom_; }
    bool keyPreview() const { return keyPreview_; }
    // The sales screen's pole display port the window was opened with (none in tests).
    platform::CommPort* pole() const;

    void Form_Load();
    void Form_Activate();
    // Unloads the window (Form_Unload, then closed); nothing is saved. Later calls do nothing.
    void Unload();
    void RecalcTender();
    void ShowTenderGlobals();
    void DisableControlMe();
    void Form_KeyDown(int& keyCode, int shift);
    void SelectTender(int16_t kind);
    int16_t TenderKeyGuard() const;
    int16_t CheckCustomerBalance();
    void cmdSave_Click();
    void cmdCancel_Click() { Unload(); }
    void cmdMoney_Click();
    void cmdSupyo_Click();
    void CommitSaleNow();
    void Timer1_Timer();
    // A window of another subsystem opened modally over this one; the window's activation runs
    // when it closes, as it does after every modal dialog.
    void ShowDialog(const QString& name);
    // Sets a label's caption, keeping the customer display's copy of it current.
    void setCaption(QLabel* label, const QString& text);

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    void buildControls();
    void Form_Unload();
    void loadReceivablePanel();
    void loadUsableAmounts();
    void loadStoreSwitches();
    void loadChangeSwitches();
    // Key table entries (frm_cash_keys.cpp).
    void SlipDiscountKey();
    void ChangeToPointsKey();
    void ChangeDeductKey();
    void switchDeductionOff();
    void highlightTender(int16_t kind);
    // Box events (frm_cash_boxes.cpp).
    int boxIndex(const QObject* o) const;
    void Box_Change(int index);
    void DisCoinPoint_Change();
    void Box_GotFocus(int index);
    void Box_LostFocus(int index);
    void OwnGift_LostFocus();
    bool Box_KeyDown(int index, int keyCode);
    void GoToSave(int index);
    void FillRest(int index);
    void refocusLater(QLineEdit* b);
    // Writes a box's text without re-running the window's sums (RecalcTender's own writes).
    void writeBoxQuietly(int index, const QString& text);
    void afterBoxText(int index);
    void keyDownGuarded(int& keyCode, int shift);

    std::array<QLineEdit*, kTenderBoxes> boxes_{};
    platform::KeyPreview* preview_ = nullptr;
    QPointer<platform::CommPort> pole_;
    QLineEdit* focusedBox_ = nullptr;   // the box the window counts as focused
    bool keyPreview_ = true;
    bool unloaded_ = false;
    bool activatedOnce_ = false;
    int dialogsUp_ = 0;   // the window's own dialogs open over it (ShowDialog)
    // Approvals held before the window opened are another window's.
    std::size_t approvalsFrom_ = 0;
    int quietWrites_ = 0;
};

// A box of the window by the guarded amount reader: what it holds, or the last amount it took.
Currency TenderBoxAmount(const QLineEdit* box);
