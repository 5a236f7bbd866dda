#pragma once
// The closing report's options frmSelPrint ("출력조건 선택"): nine check boxes, each stored in
// the settings store ("PosSalePrn1" ... "PosSalePrn9", "1" or "0") the moment it is clicked, and
// the print button "출력", which stores "1" in "PosSalePrnOK", logs kind 13 and closes. Esc or
// the close box leaves without confirming (the clicks already stored stay).
#include <QDialog>
#include <array>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;

namespace platform {
class KeyPreview;
}

class frmSelPrint : public QDialog {
    Q_OBJECT
public:
    static constexpr int kOptions = 9;

    explicit frmSelPrint(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QGroupBox* Frame1 = nullptr;
    QGroupBox* Frame2 = nullptr;
    std::array<QCheckBox*, kOptions> prtChk{};   // prt1Chk ... prt9Chk
    QPushButton* cmdPrint = nullptr;

    void Form_Load();
    void Form_KeyDown(int& keyCode, int& shift);
    void prtChk_Click(int n);   // 1 ... 9
    void cmdPrint_Click();

protected:
    void showEvent(QShowEvent* e) override;

private:
    // A failed write is shown; the window stays usable.
    void store(const QString& key, const QString& value);
    platform::KeyPreview* preview_ = nullptr;
    bool loading_ = false;
};
