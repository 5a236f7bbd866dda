#pragma once
// A small demo store to sell from: the main database (SQLite file or PostgreSQL database) with
// every base table and the month's tables, a cashier who can log in, a few hundred goods with
// EAN-13 barcodes and Korean names, the walk-in account, a partner buying on credit, a member
// customer with a card, and the store settings the login, the tender window and the receipt need.
// The local database gets its tables and the same masters, so an offline login works too.
// The terminal's devices are virtual: the receipt printer is a file in the data folder and the
// card network is the simulator that approves every request.
#include <QString>

// The demo cashier: ID and password typed at the login.
inline constexpr auto kDemoCashierId = u"1";
inline constexpr auto kDemoCashierPassword = u"1";

// The member customer and his card's barcode (scanned or typed into the sales grid).
inline constexpr int kDemoMemberNo = 1001;
inline constexpr auto kDemoMemberCard = u"2900000010017";
// The partner who buys on credit, with his monthly limit.
inline constexpr int kDemoPartnerNo = 88001;
inline constexpr int kDemoPartnerLimit = 500000;
// The virtual receipt printer: every printed job is appended to this file in the data folder.
inline constexpr auto kDemoPrinterFile = u"receipts.prn";

struct DemoStoreOptions {
    QString mainText;    // connection text of the store's main database
    QString localText;   // connection text of the terminal's local database
    int goodsCount = 300;
};

// DataDir()/main.db and DataDir()/pos.db as SQLite connection texts.
QString DefaultDemoMainText();
QString DefaultDemoLocalText();

// True when the main database can be reached without creating anything and holds a login row.
bool DemoStoreExists(const QString& mainText);

// Creates the databases' tables (a missing PostgreSQL database too) and loads the demo rows into
// any table that is still empty. Uses and afterwards closes MainConn and PosConn. Throws PosError.
void CreateDemoStore(const DemoStoreOptions& options);

// The EAN-13 barcode of goods number n (from 1): "880", 1000013 + 7(n-1) in nine digits, the
// check digit.
QString DemoGoodsBarcode(int goodsNo);

// The EAN-13 check digit of twelve digits.
int Ean13CheckDigit(const QString& twelveDigits);

// Puts the two connection texts into the terminal's settings store the way the login reads them
// (a first run gets the first-run values too). A text already stored stays unless replace is set.
// Throws PosError when the store cannot be written.
void WriteDemoConnSettings(const QString& mainText, const QString& localText, bool replace);
// Points the terminal's devices at the demo store's virtual ones: the receipt printer (printer
// port LPT1 led to DataDir()/receipts.prn), the KIS card network through its simulator, and no
// serial scanner (a keyboard scanner types into the grid). Throws PosError when the store cannot
// be written.
void WriteDemoDeviceSettings();
QString DemoPrinterPath();
// The texts the settings store holds now (empty when none).
QString StoredMainConnText();
QString StoredLocalConnText();
