#pragma once
// The login window: the cashier's ID and password, online or offline work, and the maintenance
// tools for installers. OK runs the login sequence, which ends by closing this window and showing
// the sales screen.
#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

class frmLog : public QDialog {
    Q_OBJECT
public:
    explicit frmLog(QWidget* parent = nullptr);
    ~frmLog() override;

    // Loads (once) and shows the window modally; returns when it is closed or hidden. A sales
    // screen that fails to load brings the login window back.
    static void ShowLogin();
    // The login window while it is open (the exchange routines report their progress on it).
    static frmLog* Current();

    QLabel* lblDate;
    QLabel* Label3;
    QLabel* Label4;
    QLineEdit* txtID;
    QLineEdit* txtPwd;
    QRadioButton* optOnline;
    QRadioButton* optOffline;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;
    QCheckBox* chkCcBcp;
    QPushButton* SetupCmd;
    QPushButton* cmdSet;
    QPushButton* cmdSetPrn;
    QPushButton* PcAnyCmd;
    QProgressBar* Prs;
    QLabel* SendMsgLbl;
    QLabel* Image1;

    // True once the sequence closed this window and handed over to the sales screen.
    bool loggedIn() const { return loggedIn_; }

public slots:
    void Form_Load();
    void Form_Activate();
    void cmdOK_Click();
    void cmdCancel_Click();
    void optOnline_Click();
    void optOffline_Click();
    void txtID_Change();
    void txtPwd_Change();
    void SetupCmd_Click();
    void cmdSet_Click();
    void cmdSetPrn_Click();
    void PcAnyCmd_Click();
    void chkCcBcp_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Window keys first (Esc, F1 to F4); true when the key was taken.
    bool Form_KeyDown(int key);
    bool txtID_KeyDown(int key, Qt::KeyboardModifiers mods);
    bool txtPwd_KeyDown(int key, Qt::KeyboardModifiers mods);
    void showModeColors();
    void focusIdIfEnabled();
    void runLogin();

    bool loaded_ = false;
    bool loggedIn_ = false;
    bool salesScreenFailed_ = false;
    bool running_ = false;
};
