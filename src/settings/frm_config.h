#pragma once
// The older settings window "설정작업". Its editor is not built yet: this placeholder says so,
// and meanwhile does with the settings record and MainConn what the window does when it opens
// and closes, so its callers see the same state afterwards.
#include <QDialog>

class QLabel;
class QPushButton;

class frmConfig : public QDialog {
    Q_OBJECT
public:
    explicit frmConfig(QWidget* parent = nullptr);
    ~frmConfig() override;

    QLabel* lblNotice;
    QPushButton* cmdClose;

public slots:
    void Form_Load();
    void Form_Unload();
};
