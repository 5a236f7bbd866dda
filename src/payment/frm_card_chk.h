#pragma once
// The card approval dialog frmCardChk ("카드승인/취소"): the amount it was given, the instalment
// months, the card box, and the commit that asks the terminal's card network for the approval.
// The window holds its controls and the networks' components and forwards its events; the
// entry boxes are in frm_card_chk_fields.cpp, the request and the four networks' exchanges in
// card_approval.cpp, the texts and readers per network in van/card_requests.
#include "van/van_components.h"
#include "van/vcat_reply.h"

#include <QDialog>
#include <cstdint>
#include <functional>
#include <memory>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace platform { class KeyPreview; }

// The focused-box colour of the payment dialogs.
constexpr uint32_t kCardFocusBack = 0x0080FFFF;

class frmCardChk : public QDialog {
    Q_OBJECT
public:
    explicit frmCardChk(QWidget* parent = nullptr);
    ~frmCardChk() override;

    QLineEdit* txtiCard;
    QLineEdit* txtiHalbu;
    QLineEdit* txtiGum;
    QLineEdit* txtiNo;
    QLineEdit* txtiDate;
    QLineEdit* txtDanNo;
    QLabel* Label1;
    QLabel* lblCardName;
    QLabel* lblMeipCode;
    QLabel* lblMeipName;
    QLabel* lblGaM;
    QCheckBox* chkSignNotUse;
    QFrame* fraSign;
    QLabel* MtCardLbl;
    QLabel* PlzSignLbl;
    QPushButton* cmdiCommit;
    // Shown while the simulators answer: their approvals charge nothing.
    QLabel* lblSimulated;

    // The networks' components (made for the dialog as the setting giSetVanSim chooses).
    std::unique_ptr<van::KisPosAgent> KisPosAgent1;
    std::unique_ptr<van::KisSignPad> Kis;
    std::unique_ptr<van::SmtVcat> AxSmtSndRcvVCAT1;
    std::unique_ptr<van::NiceVcat> NiceVcat1;

    int16_t RequestBusy = 0;
    int16_t NoSignatureFlag = 0;
    int16_t OverSignLimit = 0;
    int16_t SignWaitState = 0;
    QString VcatResultCode;
    QString VcatRequestKind;
    QString VcatWorkingKey;
    QString VcatKeyIndex;
    VcatReplyFieldsRec VcatReplyFields;

    bool keyPreview() const { return keyPreview_; }
    void setKeyPreview(bool on) { keyPreview_ = on; }
    bool unloaded() const { return unloaded_; }

    // The cancellation window (frmDisCard) is built on this dialog: what differs is virtual.
    virtual void Form_Load();
    void Form_Activate();
    // Unloads the dialog (Form_Unload, then closed). Later calls do nothing.
    void Unload();
    void Form_KeyDown(int& keyCode, int shift);
    void cmdiCommit_Click();

    // The pad's and the terminal control's events.
    void SaveSignImage();
    void ShowSignPadError();
    virtual void ReadVcatReply();
    virtual void LogVcatError();
    virtual void ShowVcatStatus(const QString& status);
    void chkSignNotUse_Click();
    // A card-network failure in the topmost message box; dropped while one is already up.
    void ShowVanMsgBox(const QString& title, const QString& text);

    // Entry boxes (frm_card_chk_fields.cpp).
    void txtiCard_Change();
    void txtiHalbu_Change();
    void txtiGum_Change();
    void txtiNo_Change();
    void txtiDate_Change();
    void ResultLabel_Change(QLabel* label);
    // Enter, Down and Up in a box; true when the key was used.
    virtual bool Box_KeyDown(QLineEdit* box, int keyCode);
    void InstalmentCommit();

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

protected:
    void Form_Unload();
    // The customer display's mark of this dialog being open.
    virtual int16_t& OpenMark();
    // A window key other than Esc and F12: F1 asks for the approval.
    virtual void RequestKey(int keyCode);
    void EscKey();
    void F12Key();
    // Keeps the digits of a box and copies it to its mirror slot.
    void cleanDigits(QLineEdit* box, QString& mirrorSlot);
    // Form_Unload unless the dialog is unloaded already (a subclass's destructor runs its own).
    void unloadOnce();
    // Runs a request unless one is running (its waits let clicks and keys through).
    void runRequest(const std::function<void()>& request);

    bool unloaded_ = false;

private:
    void buildControls();

    platform::KeyPreview* preview_ = nullptr;
    bool keyPreview_ = true;
    bool activatedOnce_ = false;
};

// The amount given at load above this takes a signature.
inline constexpr int64_t kSignLimit = 50000;
