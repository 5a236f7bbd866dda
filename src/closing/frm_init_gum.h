#pragma once
// The float dialog frmInitGum ("초기잔액 입력!"): the cashier types the drawer's opening float;
// OK (or Enter) stores it with the log row the closing window prepared, Esc stores nothing.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace platform {
class KeyPreview;
}

class frmInitGum : public QDialog {
    Q_OBJECT
public:
    explicit frmInitGum(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QLineEdit* txtInitGum = nullptr;
    QPushButton* cmdOK = nullptr;

    void Form_KeyDown(int& keyCode, int& shift);
    void txtInitGum_Change();
    void cmdOK_Click();
    // Stores the typed float (InitGumRec and InitGumLogRec hold the rest); a failure is shown.
    void SaveInitGum();

protected:
    void showEvent(QShowEvent* e) override;

private:
    platform::KeyPreview* preview_ = nullptr;
};
