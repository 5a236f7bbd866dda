#pragma once
// The settings window "포스 설정 작업": every terminal setting, the connection tests, the card
// network's agent defaults and card-company table, and the per-terminal copy in the main
// database. Opened from the log-in window before anyone has logged in.
#include "db/connection.h"
#include "settings/setup_values.h"

#include <QDialog>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class frmSetup : public QDialog {
    Q_OBJECT
public:
    explicit frmSetup(QWidget* parent = nullptr);
    ~frmSetup() override;

    // Controls, named as the window bears them.
    QComboBox* cboMainDriver;
    QLineEdit* txtMainServer;
    QLineEdit* txtMainDB;
    QLineEdit* txtMainUID;
    QLineEdit* txtMainPWD;
    QPushButton* ZevMainCmd;
    QComboBox* cboPosDriver;
    QLineEdit* txtPosServer;
    QLineEdit* txtPosDB;
    QLineEdit* txtPosUID;
    QLineEdit* txtPosPWD;
    QPushButton* ZevPosCmd;
    QLineEdit* txtPosNo;
    QLineEdit* txtZevID;
    QLineEdit* txtZevPwd;
    QCheckBox* chkKeyCheck;
    QCheckBox* chkHandScaner;
    QRadioButton* chkScanSets0;
    QRadioButton* chkScanSets1;
    QLineEdit* txtScanPort;
    QLineEdit* txtScan;
    QCheckBox* chkScanXonOff;
    QLineEdit* txtInterVal;
    std::vector<QRadioButton*> SetPosOpt;
    std::vector<QRadioButton*> SetKeyOpt;
    std::vector<QRadioButton*> SetPrintOpt;
    QLineEdit* txtPrnPort;
    QLineEdit* txtPrnWait;
    std::vector<QRadioButton*> SetDispOpt;
    QLineEdit* txtDisPortNo;
    std::vector<QRadioButton*> SetCoinOpt;
    QLineEdit* txtCoinPortNo;
    std::vector<QRadioButton*> SetDrawOpt;
    QCheckBox* SetDrawAutoChk;
    QCheckBox* chkCcNot;
    std::vector<QRadioButton*> SetVanOpt;
    QCheckBox* SetVanDanChk;
    QLineEdit* txtCDCount;
    QLineEdit* txtDanNo;
    QLineEdit* txtServerIP;
    QLineEdit* txtPortNo;
    QPushButton* IpPortCmd;
    QPushButton* CardSetsCmd;
    QCheckBox* chkSignPad;
    QLineEdit* txtSignPortNo;
    QCheckBox* chkSign0;
    QPushButton* CardTableCmd;
    QCheckBox* chkCstAll;
    QCheckBox* chkCcBcp;
    QLineEdit* txtSaupNo;
    QGroupBox* JangbiFme;
    QLabel* JangbiLbl;
    QPushButton* JangbiCmd;
    QPushButton* PcSaveCmd;
    QPushButton* PcLoadCmd;
    QPushButton* PcDeltCmd;
    QPushButton* cmdSave;
    QPushButton* cmdExit;

    // The controls as values, and the controls filled from values.
    SetupForm form() const;
    void setForm(const SetupForm& f);

    // Set by a confirmed per-terminal save or load: Cancel then ends the program.
    int16_t PcCopied = 0;
    int32_t PcNo = 0;
    // The window's own connection to the main database, open only within one command.
    Connection SetupMainConn;

    void Form_Load();
    void ShowSetupValues();
    // Takes the controls into the record; false after the refusal's message.
    bool GetSetupValues();
    // Opens SetupMainConn from the main boxes; false after the message saying why it cannot.
    bool OpenSetupMainDB();
    void CloseSetupMainDB();
    int16_t TestSetupDB(int which);
    void ShowJangbiInfo();

public slots:
    void cmdSave_Click();
    void cmdExit_Click();
    void ZevMainCmd_Click();
    void ZevPosCmd_Click();
    void SetVanOpt_Click(int index);
    void SetVanDanChk_Click();
    void IpPortCmd_Click();
    void CardSetsCmd_Click();
    void CardTableCmd_Click();
    void JangbiCmd_Click();
    void PcSaveCmd_Click();
    void PcLoadCmd_Click();
    void PcDeltCmd_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    void buildLayout();
    void testConnection(QPushButton* button, int which);
    // The terminal number of a command and the question; false when it does not run.
    bool askPc(const QString& title, const QString& text);
    std::vector<QLineEdit*> connBoxes(int which) const;
    void showError(const QString& text, const QString& title);
    // The stored settings into PosSettings; a settings file that cannot be read is told (the
    // values in memory stay) instead of loading as blanks.
    void loadStoredSettings();
};
