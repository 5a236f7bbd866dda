#pragma once
// frmTrsIODay: the sale's credit account (SaleTrs) ledger of one month, a line per day of
// movement: the balance carried forward, each day's sales, discount, collected amount and running
// balance, and a total line. The month comes from the date picker; the window only reads.
#include "core/currency.h"

#include <QDate>
#include <QDialog>
#include <QStringList>
#include <vector>

class Connection;
class QDateEdit;
class QLabel;
class QPushButton;
class QTableWidget;

// One row of the ledger statement: a ledger table row or a sale sent to the server. Day 0 is a
// carried-forward row whose change is the balance brought in.
struct LedgerRow {
    int year = 0, month = 0, day = 0;
    Currency sales, discount, collected, change;
};

// The month's rows of account trsKey in date order: the ledger table's and the month's sales sent
// to the server. A month without a ledger table has none; a month without a sales table has only
// the ledger's.
std::vector<LedgerRow> ReadPartnerLedger(Connection& conn, const QDate& month, Currency trsKey);

// The grid's lines (date, sales, discount, collected, balance; 0 shown empty) with the running
// balance, a day-0 row resetting it, and the total line; nothing at all for no rows.
std::vector<QStringList> PartnerLedgerLines(const std::vector<LedgerRow>& rows);

class frmTrsIODay : public QDialog {
    Q_OBJECT
public:
    explicit frmTrsIODay(QWidget* parent = nullptr);
    QLabel* Label1 = nullptr;
    QDateEdit* dtpWrkDate = nullptr;
    QPushButton* cmdSerch = nullptr;
    QPushButton* cmdExit = nullptr;
    QTableWidget* vaSpread1 = nullptr;

    void cmdSerch_Click();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void LoadPartnerLedger();
};
