#pragma once
// frmGdsNew "신규상품등록": registers a goods item whose barcode the sales screen did not find.
// The caller leaves the barcode in GdsNewBarcode; the window asks name, size, box
// quantity, tax kind and the two prices, and writes the goods with its barcode and name rows
// (online only). Its two buttons ask the goods price service (XgsViewFrm) for prices or a name.
#include "core/currency.h"

#include <QDialog>
#include <cstdint>

class QLineEdit;
class QPushButton;

// The request and result block of the goods price and name lookup.
struct XgsViewParamsRec {
    int16_t XgsViewMode = 0;   // 2 the name tab, else the price tab
    QString XgsViewBarCode;
    Currency XgsViewMeip;      // in: the caller's purchase price; out: the one picked (0 none)
    Currency XgsViewDanga;     // in: the caller's sale price; out: the one picked (0 none)
    QString XgsViewName;
    QString XgsViewKyg;
};
extern XgsViewParamsRec XgsViewParams;

// What an amount box keeps of a typed text: its digits as "###,###,###" ("" for none or zero).
QString AmountBoxText(const QString& typed);

class frmGdsNew : public QDialog {
    Q_OBJECT
public:
    explicit frmGdsNew(QWidget* parent = nullptr);

    QLineEdit* txtGcdBarCode = nullptr;
    // The goods number's three parts (3 + 3 + 4 digits).
    QLineEdit *txtGcdNo1 = nullptr, *txtGcdNo2 = nullptr, *txtGcdNo3 = nullptr;
    QLineEdit* txtGcdName = nullptr;
    QLineEdit* txtGcdKyg = nullptr;
    QLineEdit* txtGcdBoxSu = nullptr;
    QLineEdit* txtGcdTax = nullptr;
    QLineEdit* txtGcdMeip = nullptr;
    QLineEdit* txtGcdDanga = nullptr;
    QPushButton* ViewPrisCmd = nullptr;
    QPushButton* ViewNameCmd = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdExit = nullptr;

    void cmdSave_Click();
    void cmdExit_Click();
    void ViewPrisCmd_Click() { ViewGoodsService(1); }
    void ViewNameCmd_Click() { ViewGoodsService(2); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void ViewGoodsService(int16_t mode);
    void PutPickedPrices();
    void PutPickedName();
    bool BoxKeyDown(QLineEdit* box, int keyCode);
    void Form_Activate();

    int16_t activated_ = 0;
};

void ShowGdsNew(QWidget* parent);
