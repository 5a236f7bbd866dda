#pragma once
// The membership service's member window (CstOneMoaFrm, "고객 등록 조회 (OneMoa)"): the cashier
// finds a member by phone or card number and takes it into the sale with "확인", or registers the
// store's current customer at the service. Results show in its own labels, never in a box.
#include <QDialog>
#include <array>

namespace journal {
struct MemberRegistered;
}
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class CstOneMoaFrm : public QDialog {
    Q_OBJECT
public:
    explicit CstOneMoaFrm(QWidget* parent = nullptr);

    QPushButton* ChtEnterCmd;
    QPushButton* ChtExitCmd;
    QGroupBox* Frame1;
    QGroupBox* Frame2;
    // The lookup frame.
    QLineEdit* aaPerson_NumTxt;
    QLabel* aaClientCodeLbl;
    QPushButton* PsnViewCmd;
    QPushButton* PsnCancel1Cmd;
    QLabel* aPersonCodeLbl;
    QLabel* aClientCodeLbl;
    QLabel* aClientGbnLbl;
    QLabel* aPersonTelLbl;
    QLabel* aPersonNameLbl;
    QLabel* aHapPointLbl;
    QLabel* aUsingPointLbl;
    QLabel* aResultCodeLbl;
    QLabel* aResultMsgLbl;
    // The registration frame.
    QLabel* CstKeyTitleLbl;
    QLabel* CstKeyLbl;
    QLabel* bbSalesCodeLbl;
    QLineEdit* bPersonCodeTxt;
    QLineEdit* bPersonTelTxt;
    QLineEdit* bSalesPointTxt;
    QLineEdit* bPersonBirthYearTxt;
    QLineEdit* bPersonBirthMonTxt;
    QLineEdit* bPersonBirthDayTxt;
    QRadioButton* bPersonSex0Opt;
    QRadioButton* bPersonSex1Opt;
    QLineEdit* bPersonJusoTxt;
    QLineEdit* bPersonJuso2Txt;
    QLineEdit* bOrderTelTxt;
    QPushButton* PsnInputCmd;
    QPushButton* PsnCancel2Cmd;
    QLabel* bResultCodeLbl;
    QLabel* bResultMsgLbl;

    void Form_Load();
    void PsnViewCmd_Click();
    void PsnCancel1Cmd_Click();
    void ChtEnterCmd_Click();
    void ChtExitCmd_Click();
    void PsnInputCmd_Click();
    void PsnCancel2Cmd_Click();
    void ShowNamePlaceholder();
    bool MarkCustomerRegistered(const journal::MemberRegistered& sent);
    // The person (by telephone) noted as registered from this terminal, registered on main from any
    // terminal or file, or the customer marked so; true as well when main cannot tell.
    bool RegisteredBefore(const QString& tel);
    void LoadOrderTel();
    void SaveOrderTel();
    // The ten entry boxes: focus colours, the moves of Enter, Down, Up and Esc, the text each
    // rewrites when it is left.
    void Box_GotFocus(QLineEdit* box);
    void Box_KeyDown(QLineEdit* box, int keyCode);
    void Box_LostFocus(QLineEdit* box);

    // The member code of the row shown, as the service gave it.
    const QString& heldCode() const { return heldCode_; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void buildControls();
    QLineEdit* box(QWidget* parent, const char* name);
    bool isNumberBox(const QLineEdit* b) const;
    std::array<QLineEdit*, 10> boxes_{};
    QString heldCode_;
    QString OrderTelText;
    bool FirstKeyDone = true;
    QSize designed_;
};

// Registers the window for the sales screen's membership button.
void RegisterMemberWindow();
