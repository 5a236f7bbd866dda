#pragma once
// The tender window over a filled sales screen, on the databases a sale is written to (online:
// the main database on the test's engine and the terminal's SQLite file; offline: one SQLite
// file): two goods lines, 10,000 won, no customer. The commit's later links are recorded.
#include "payment/commit_links.h"
#include "sale/sale_db_fixture.h"

#include <memory>

class frmCash;

namespace committest {

// Records every call of the links; the receipt is not printed.
class RecordingLinks : public CommitLinks {
public:
    QStringList calls;
    QString cancelKeyAtDelete;
    void WriteSaleToServer(int16_t r) override { calls << QStringLiteral("WriteSaleToServer %1").arg(r); }
    void WriteSaleStagingOn(int16_t r) override { calls << QStringLiteral("WriteSaleStagingOn %1").arg(r); }
    void WriteSaleStagingOff(int16_t r) override { calls << QStringLiteral("WriteSaleStagingOff %1").arg(r); }
    void DeleteOneMoaChit(Currency points) override;
    void WriteOneMoaChit() override { calls << QStringLiteral("WriteOneMoaChit"); }
    void ReadCstOneMoa(const QString& code) override { calls << QStringLiteral("ReadCstOneMoa ") + code; }
    void PrintReceiptFile(const QString& d, int32_t n, int16_t k, int16_t r) override
    {
        calls << QStringLiteral("PrintReceiptFile %1 %2 %3 %4").arg(d).arg(n).arg(k).arg(r);
    }
    void PrintReceipt(const QString& d, int32_t n, int16_t k, int16_t r) override
    {
        calls << QStringLiteral("PrintReceipt %1 %2 %3 %4").arg(d).arg(n).arg(k).arg(r);
    }
    void ReprintReceiptFile(const QString& f, int16_t b) override
    {
        calls << QStringLiteral("ReprintReceiptFile %1 %2").arg(f).arg(b);
    }
};

// Rows of one slip group: header, tender list, goods lines.
struct Group {
    int chit = 0;
    int list = 0;
    int gods = 0;
    bool operator==(const Group&) const = default;
};
inline Group None() { return {}; }
inline Group Sale() { return {1, 1, 2}; }

// Creates the goods and the customer ledger where the main database lacks them (the fixture's
// databases, or a child process's).
void PrepareStore();
// The two lines on the grid and the totals labels, and the sale records built from them.
void FillSale(frmMain& w);

class CommitTest : public saletest::SaleDbTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The window loaded over the sales screen and shown.
    frmCash& open();
    // The sale on the main database (PanChit/PanList/PanGods of July 2021) and the terminal's copy.
    Group mainGroup();
    Group localGroup();
    int count(Connection& conn, const QString& sql);
    // The texts of the message boxes shown so far.
    QStringList boxTexts() const;
    // A new window over the sale, paid by the card key F3 and the card dialog's approval (the
    // card windows registered); whatever the step leaves open is closed.
    void payByCard();

    RecordingLinks links;
    std::unique_ptr<frmCash> tender;
};

} // namespace committest
