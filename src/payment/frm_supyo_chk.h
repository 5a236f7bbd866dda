#pragma once
// The cheque check dialog frmSupyoChk ("수표조회"): asks the terminal's network whether a bank or
// household cheque is good, shows the answer and, when the check fails, a message box; the cashier
// decides. It writes nothing, takes no sequence number, leaves no trace and hands nothing back.
// A small resident-number checker sits inside it. The inquiry itself is RunChequeCheck.
#include "payment/cheque_check.h"

#include <QDialog>
#include <memory>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
namespace platform { class KeyPreview; }
namespace van { class KisPosAgent; class SmtVcat; }

constexpr uint32_t kChequeFocusBack = 0x0080FFFF;
constexpr uint32_t kChequeBoxBack = 0x00FFFFFF;
constexpr uint32_t kResidentNoGood = 0x00000000;
constexpr uint32_t kResidentNoBad = 0x000000FF;

class frmSupyoChk : public QDialog {
    Q_OBJECT
public:
    explicit frmSupyoChk(QWidget* parent = nullptr);
    ~frmSupyoChk() override;

    QLineEdit* txtSuNo;
    QLabel* txtSuNoLen;
    QLineEdit* txtGNo;
    QLabel* txtGNoLen;
    QLabel* Label13;
    QLineEdit* txtBalDate;
    QLabel* txtBalDateLen;
    QRadioButton* opt1;
    QRadioButton* opt2;
    QRadioButton* opt10;
    QRadioButton* opt20;
    QRadioButton* opt30;
    QRadioButton* opt40;
    QLabel* Label14;
    QLineEdit* txtSuGum;
    QLineEdit* txtJumin13;
    QFrame* fraJuminChk;
    QLineEdit* txtJuminNo;
    QPushButton* cmdJuminChk;
    QPushButton* cmdJumin;
    QPushButton* cmdSerch;
    QPushButton* cmdExit;
    QLabel* lblMsg1;
    QLabel* lblMsg2;
    QLabel* Label16;

    // The network controls and the SMARTRO state of this dialog.
    van::KisPosAgent& KisPosAgent1() { return *kis_; }
    van::SmtVcat& AxSmtSndRcvVCAT1() { return *vcat_; }
    const ChequeVcatState& vcatState() const { return vcatState_; }

    void Form_Load();
    void cmdSerch_Click();
    void cmdJuminChk_Click();
    void cmdJumin_Click() { cmdJuminChk_Click(); }
    void cmdExit_Click() { close(); }
    void opt1_Click();
    void opt2_Click();
    // The box values as the requests take them.
    ChequeInput input() const;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void Form_KeyDown(int& keyCode, int& shift);
    bool Box_KeyDown(QLineEdit* box, int keyCode);
    void NumberBox_Change(QLineEdit* box, QLabel* lengthLabel);
    void txtSuGum_Change();
    void ResidentCheck();
    void ShowVanMsgBox(const QString& title, const QString& text);
    void showOutcome(const ChequeOutcome& outcome);
    void focusIfEnabled(QLineEdit* box);

    std::unique_ptr<van::KisPosAgent> kis_;
    std::unique_ptr<van::SmtVcat> vcat_;
    ChequeVcatState vcatState_;
    platform::KeyPreview* preview_ = nullptr;
    int rebuilding_ = 0;
};

// Registers the dialog under "frmSupyoChk" with the modal windows.
void RegisterChequeCheck();
