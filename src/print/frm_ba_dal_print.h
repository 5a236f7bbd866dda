#pragma once
// The delivery slip window frmBaDalPrint ("배달전표"): the terminal's 20 latest sales of the work
// date with their customers, the goods of the sale under the cursor, marks on goods lines (their
// short text goes into the slip's content block), the number of copies, whether the slip carries
// the goods block, and the print, which records the slip once in the month's delivery table.
//
// Keys: F4 moves between the two lists, F8 marks the goods line under the cursor, F1 asks the
// copies, F2 or Enter (and a double click) prints the picked sale, Esc closes. A failed print or
// record is shown and the window stays open; the sales screen's current customer is always put
// back. After a print the lookup block's result flag is 1 and the window closes.
#include "core/currency.h"

#include <QDialog>
#include <cstdint>

class QCheckBox;
class QLabel;
class QPushButton;
namespace platform {
class KeyPreview;
class SpreadGrid;
}

class frmBaDalPrint : public QDialog {
    Q_OBJECT
public:
    explicit frmBaDalPrint(QWidget* parent = nullptr);

    platform::SpreadGrid* vaSpread1 = nullptr;   // the sales
    platform::SpreadGrid* vaSpread2 = nullptr;   // the goods of the picked sale
    QCheckBox* BdlGdsChk = nullptr;
    QPushButton* DlvListCmd = nullptr;
    QPushButton* cmdSu = nullptr;
    QPushButton* cmdOk = nullptr;
    QPushButton* cmdCancel = nullptr;
    QLabel* PrtCountLbl = nullptr;
    QLabel* Label1 = nullptr;

    void Form_Load();
    // The goods of the sales list's active row; every mark and the content are dropped.
    void ShowDlvSaleGoods();
    // Prints the picked sale's slip and records it (nothing without a receipt printer).
    void PrintBaDalChit();
    // Records the printed slip (the sale held in the window's members) unless it is recorded.
    void WriteDeliveryChit();

    int pickedRow() const { return pickedRow_; }
    // True when the goods line of row is marked.
    bool marked(int row) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void Form_KeyDown(int& keyCode, int& shift);
    void DlvSaleGridKeyDown(int& keyCode, int& shift);
    void DlvGoodsGridKeyDown(int& keyCode, int& shift);
    void MarkGoodsLine();
    void PrintPicked();
    void cmdSu_Click();
    void BdlGdsChk_Click();
    void DlvListCmd_Click();

    platform::KeyPreview* preview_ = nullptr;
    int pickedRow_ = 0;
    QString workDateText_;
    int16_t keyGuard_ = 0;
    QString saleDate_;
    int32_t slipNo_ = 0;
    Currency saleTotal_;
};
