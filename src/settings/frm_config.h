#pragma once
// The older settings window "설정작업": the terminal number, devices and their ports, the card
// network with its terminal, the scanner, and three store settings shown from the main database.
// It opens MainConn on the stored main text when it opens, and releases it when it goes.
#include "settings/config_values.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

class frmConfig : public QDialog {
    Q_OBJECT
public:
    explicit frmConfig(QWidget* parent = nullptr);
    ~frmConfig() override;

    QLineEdit* txtPosNo;
    QLineEdit* txtJulsa;
    QLineEdit* txtPosJumsu;
    QCheckBox* chkCard;
    QCheckBox* chkBarCd;
    QComboBox* cboPos;
    QComboBox* cboKeyboard;
    QComboBox* cboPrint;
    QLineEdit* txtPrnPort;
    QLineEdit* txtPrnWait;
    QComboBox* cboDisplay;
    QLineEdit* txtDisPortNo;
    QComboBox* cboCoin;
    QLineEdit* txtCoinPortNo;
    QComboBox* cboDraw;
    QComboBox* ComVan;
    QLineEdit* txtDanNo;
    QLineEdit* txtServerIP;
    QLineEdit* txtPortNo;
    QCheckBox* chkSignPad;
    QLineEdit* txtSignPortNo;
    QLineEdit* txtScan;
    QLineEdit* txtScanPort;
    QCheckBox* chkScanXonOff;
    QLineEdit* txtSaupNo;
    QPushButton* cmdOk;
    QPushButton* cmdExit;
    QPushButton* Command1;
    QPushButton* Command2;

    ConfigForm form() const;
    void setForm(const ConfigForm& f);

    void Form_Load();
    void Form_Unload();

public slots:
    void ComVan_Click();
    void chkSignPad_Click();
    void Command1_Click();
    void Command2_Click();
    void cmdOk_Click();
    void cmdExit_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setCardBoxes(const CardBoxes& b);
};
