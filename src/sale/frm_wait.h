#pragma once
// The held-sales board frmWait ("대기현황 조회"): the work date's open held sales that this
// terminal's cashier parked, newest first (at most 20), the goods lines of the one under the
// cursor, and the pick that reads a held sale into WatChitRec, WatGodsRec and WatGodsSpeedRec for
// the sales screen to load. Closed without a pick, or after a pick whose read failed (the board
// then stays open), the records stay as they were. The board
// reads the local database only and changes no held sale.
#include "core/currency.h"

#include <QDialog>
#include <QString>
#include <cstdint>
#include <vector>

class QLabel;
class QPushButton;
class QTableWidget;

// One list row. A held sale without goods lines gives a row with no cells filled.
struct HeldSaleListRow {
    bool filled = false;
    QString time;        // "##:##:##"
    Currency hab;
    QString date;        // yyyymmdd
    int32_t chtNo = 0;
    QString cstName;     // "*신규*" for a customer key without a customer row
    QString goodsNote;   // the name of the line with the largest amount and " 외"
    Currency cstKey;
};
// The list for the work date, this terminal and the logged-in cashier.
std::vector<HeldSaleListRow> HeldSaleList();

struct HeldSaleLine {
    int16_t seqNo = 0;
    QString name, size;
    Currency qty, price, amount;
    QString barcode;
};
std::vector<HeldSaleLine> HeldSaleLines(const QString& date, int32_t chtNo);

// One line of the delivery slip's contents for a marked goods line: the trimmed name in 20
// display columns, the trimmed size text in 16, the trimmed quantity text right-aligned in 4.
QString DeliveryContentsLine(const QString& name, const QString& size, const QString& qty);

// Reads the held sale into the held-sale records (PanChitRec and PanGodsRec cleared first). False,
// the records untouched, when there is no such held sale. A failed read reaches the caller with
// every one of these records as it was before the call.
bool ReadHeldSale(const QString& date, int32_t chtNo);

class frmWait : public QDialog {
    Q_OBJECT
public:
    explicit frmWait(QWidget* parent = nullptr);

    QTableWidget* vaSpread1 = nullptr;   // the held sales
    QTableWidget* vaSpread2 = nullptr;   // the lines of the selected one
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

    // The list row (1-based) whose lines the detail grid shows; 0 for none.
    int selectedRow() const { return selected_; }

    void Form_Load();
    void ShowHeldSaleLines();
    void ChooseHeldSale(int row);
    // F8 in the detail grid: the active line's mark turned over, the slip's contents rebuilt from
    // the marked lines.
    void ToggleDeliveryMark();
    // Enter in the detail grid: the delivery slip of the selected held sale printed and its
    // delivery chit recorded once; the sales screen's customer stays. Nothing without a receipt
    // printer or without a held sale on the selected row.
    void PrintDeliverySlip();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    std::vector<HeldSaleListRow> rows_;
    int selected_ = 0;
};

// Registers the board with the modal-window registry under "frmWait".
void RegisterHeldSalesBoard();
