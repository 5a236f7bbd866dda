#pragma once
// GdsEditFrm "상품등록정보 (J)": the goods of one sale line with its purchase price, selling
// prices, event price and their margin rates; the cashier changes the two selling prices and
// confirms, which writes both back (a box that holds no whole price from 0 up is refused and
// nothing is written). HelpParams.Key in, HelpParams.Result out (1 only when the prices were
// saved).
#include "core/currency.h"
#include "slips/goods_prices.h"

#include <QDialog>

class QLineEdit;
class QLabel;
class QPushButton;
class QRadioButton;

// A first key in a price box that replaces the old price instead of editing it: digits, the
// number pad, and the key codes 43, 45 and 46 (Insert and Delete among them).
bool PriceKeyTypesOver(int keyCode);

class GdsEditFrm : public QDialog {
    Q_OBJECT
public:
    explicit GdsEditFrm(QWidget* parent = nullptr);

    bool goodsFound() const { return !gcdNo_.isZero(); }
    int16_t confirmed() const { return confirmed_; }

    QLineEdit* GdsNo0Txt = nullptr;
    QLineEdit* GdsNo1Txt = nullptr;
    QLineEdit* GdsNo2Txt = nullptr;
    QLineEdit* GdsBarcdTxt = nullptr;
    QLineEdit* GdsNameTxt = nullptr;
    QLineEdit* GdsKygTxt = nullptr;
    QLineEdit* GdsBoxsuTxt = nullptr;
    QRadioButton* GdsTax1Opt = nullptr;
    QRadioButton* GdsTax2Opt = nullptr;
    QLineEdit* GdsDangaTxt = nullptr;
    QLineEdit* GdsMechTxt = nullptr;
    QLineEdit* GdsIrt1Txt = nullptr;
    QLineEdit* GdsIrt2Txt = nullptr;
    QLineEdit* GdsMech2Txt = nullptr;
    QLineEdit* GdsIrt21Txt = nullptr;
    QLineEdit* GdsIrt22Txt = nullptr;
    QLineEdit* GdsSalegaTxt = nullptr;
    QLineEdit* GdsIrt31Txt = nullptr;
    QLineEdit* GdsIrt32Txt = nullptr;
    QLabel* GdsSaleDateTxt = nullptr;
    QPushButton* GdsEnterCmd = nullptr;
    QPushButton* GdsExitCmd = nullptr;

    void GdsEnterCmd_Click();
    void GdsExitCmd_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void Form_Load();
    bool Form_KeyDown(int keyCode);
    void LoadGoodsInfo();
    void ShowGoodsDetail();
    void RecalcMargins();
    // The purchase price and the rates, masked when the store hides them ("PosGdsDangaNot" 1).
    void ShowFigure(QLineEdit* box, const QString& text);
    bool PriceKeyDown(QLineEdit* box, QKeyEvent* e);
    void LeaveStep(QLineEdit* box);
    // Both boxes hold a whole price in range; else the cashier is told and the box takes the focus.
    bool PricesValid();
    QLineEdit* displayBox(const char* name);

    int16_t confirmed_ = 0;
    Currency key_;
    Currency gcdNo_;
    QString name_, kyg_, barcode_;
    int16_t tax_ = 0;
    int32_t boxSu_ = 0;
    Currency danga_, mech_, mech2_, salega_;
    GoodsEvent event_;
    bool firstKey_ = false;
    bool closing_ = false;
    bool masked_ = false;
};

// Shows the dialog for HelpParams.Key when the goods exists and leaves its outcome in HelpParams.Result.
void ShowGdsEdit(QWidget* parent);
