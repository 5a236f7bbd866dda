#pragma once
// The manual card record frmCardOK ("카드단순저장"): a card payment approved outside the terminal,
// typed by hand, written into CardApprovalResult as a network approval would be (nothing is sent
// or logged). The OK routine asks for the card company code and records through
// RecordManualCard; closed without a record, the card number is left empty, so no opener can
// take a half-typed card for a recorded one.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
namespace platform { class KeyPreview; }

class frmCardOK : public QDialog {
    Q_OBJECT
public:
    explicit frmCardOK(QWidget* parent = nullptr);

    QLineEdit* txtDanNo;
    QLineEdit* txtiCard;
    QLineEdit* txtiHalbu;
    QLineEdit* txtiGum;
    QLineEdit* txtiNo;
    QLineEdit* txtiDate;
    QLabel* Label1;
    QPushButton* cmdiOK;
    QPushButton* cmdExit;

    void Form_Load();
    void Form_Activate();
    void cmdiOK_Click();
    void cmdExit_Click();
    // True once the OK routine recorded the card (the window is then closed).
    bool recorded() const { return recorded_; }

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void Form_KeyDown(int& keyCode, int& shift);
    bool Box_KeyDown(QLineEdit* box, int keyCode, int shift);
    void Box_Change(QLineEdit* box);
    void focusBox(QLineEdit* box);

    platform::KeyPreview* preview_ = nullptr;
    int rebuilding_ = 0;
    bool recorded_ = false;
    bool exited_ = false;
};

// The design hint beside the approval date box.
inline constexpr auto kCardOkDateHint = u"년월일(YYMMDD/YYYYMMDD)";

// Registers frmCardOK with the modal windows.
void RegisterManualCardRecord();
