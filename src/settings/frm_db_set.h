#pragma once
// The maintenance window in which a service engineer sets the terminal's two database
// connections, its switches, the database mode and the points rounding, and creates the local
// database.
#include "settings/db_set.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class frmDBSet : public QDialog {
    Q_OBJECT
public:
    explicit frmDBSet(QWidget* parent = nullptr);

    // Controls, named as the window bears them.
    QGroupBox* Frame1;
    QComboBox* cboMainDriver;
    QLineEdit* txtMainServer;
    QLineEdit* txtMainDB;
    QLineEdit* txtMainUID;
    QLineEdit* txtMainPWD;
    QGroupBox* Frame2;
    QComboBox* cboPOSDriver;
    QLineEdit* txtPOSServer;
    QLineEdit* txtPOSDB;
    QLineEdit* txtPOSUID;
    QLineEdit* txtPOSPWD;
    QLineEdit* txtZevID;
    QLineEdit* txtZevPwd;
    QLineEdit* txtInterVal;
    QLineEdit* txtCDCount;
    QPushButton* CMDSET;
    QCheckBox* chkCcBcp;
    QCheckBox* chkHandScaner;
    QCheckBox* chkNoDate;
    QCheckBox* chkJunPrnNone;
    QCheckBox* chkPrnCom;
    QCheckBox* chkLog;
    QCheckBox* chkSale20;
    QCheckBox* chkKeyCheck;
    QCheckBox* chkAutoUpdate;
    QCheckBox* chkSound;
    QCheckBox* chkMultiTable;
    QGroupBox* Frame3;
    QRadioButton* optCst1;
    QRadioButton* optCst2;
    QRadioButton* optCst3;
    QPushButton* cmdCreateData;
    QPushButton* cmdConfig;
    QPushButton* cmdSave;

    // The form as the controls hold it, and the controls filled from a form.
    DbSetForm form() const;
    void setForm(const DbSetForm& f);

public slots:
    void Form_Load();
    void cmdSave_Click();
    void cmdConfig_Click();
    void cmdCreateData_Click();
    void CMDSET_Click();
    void optCst1_Click();
    void optCst2_Click();
    void optCst3_Click();

private:
    void showRounding(int value);
    // Asks for the settings password; false (after the mismatch message) when it is wrong.
    bool askSettingsPassword();
};
