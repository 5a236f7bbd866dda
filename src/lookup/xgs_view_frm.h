#pragma once
// XgsViewFrm "상품가격,이름 찾기..": what the goods price service knows of one barcode, asked
// while the window loads (the wait is bounded by the service's time-out). The cashier picks a
// purchase price, a sale price, both, or a name with its size; the request and the
// picks travel in XgsViewParams, the outcome in HelpParams.Result (0 cancelled, 1 prices, 2 name).
#include "exchange/price_service.h"

#include <QDialog>

class QPushButton;
class QTabWidget;
class QTableWidget;

class XgsViewFrm : public QDialog {
    Q_OBJECT
public:
    explicit XgsViewFrm(QWidget* parent = nullptr);

    // False when the service could not be asked (the cashier was told): the window is not shown.
    bool answered() const { return answered_; }
    int requests() const { return requests_; }

    QTabWidget* SSTab1 = nullptr;
    QTableWidget* vaSpread1 = nullptr;   // prices
    QTableWidget* vaSpread2 = nullptr;   // names
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* Command3 = nullptr;
    QPushButton* Command4 = nullptr;
    QPushButton* Command5 = nullptr;
    QPushButton* Command6 = nullptr;

    void PickPriceRow(int kind);
    void PickNameRow();
    void CancelLookup();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void Form_Load();
    void AddPriceRecord(const PriceRecord& r);
    bool KeyDown(QObject* grid, int keyCode);

    QString storeCode_;
    QString barcode_;
    Currency meip_, danga_;
    int16_t selt_ = 0;
    bool answered_ = false;
    int requests_ = 0;
    std::vector<PriceRecord> rows_;
};

void ShowXgsView(QWidget* parent);
