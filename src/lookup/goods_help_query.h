#pragma once
// The goods lookup's search without its window: one statement from the window's state, every
// value bound. Goods are kept whatever the partner has for them (left joins whose partner
// conditions stay in the join), the stock is summed over the work month in a derived table, and
// a month span lists only goods bought from the partner within the last 3, 6 or 12 months.
#include "core/currency.h"
#include "db/connection.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

// The conditions panel's record: texts arrive with quotes already ticked, numbers as typed, keys
// resolved from the numbers (0: no condition).
struct GdsSetConditionsRec {
    QString SetGname;
    QString SetGname1;
    QString SetGkyg;
    QString SetGbar;
    Currency SetGno1 = Currency::fromRaw(1 * Currency::kScale);
    Currency SetGno2 = Currency::fromRaw(999 * Currency::kScale);
    Currency SetTno;
    Currency SetB1no;
    Currency SetB2no;
    Currency SetB3no;
    Currency SetTkey;
    Currency SetB1key;
    Currency SetB2key;
    Currency SetB3key;
};

// The panel's choices besides the record: the purchase period, "분류" and the three groups
// "중요상품", "선택상품", "단종상품" (0 "전체", 1 "On", 2 "Off").
struct GoodsPanelChoices {
    int16_t MonthSpan = -1;   // -1 every goods; 0, 1, 2: bought within 3, 6, 12 months
    bool HeadersOnly = false;
    int16_t Important = 0;
    int16_t Selected = 0;
    int16_t Discontinued = 0;
};

struct GoodsSearchRequest {
    int16_t SearchMode = 1;   // 0 number, 1 name, 2 barcode, 3 last trade
    QString SearchText;       // empty: the conditions
    int16_t OptStartName = 0;
    int16_t OptMulti = 0;
    int16_t OptStartBar = 0;
    int16_t OptNormalOnly = 0;
    int16_t OptStock = 0;
    Currency PartnerKey;
    GdsSetConditionsRec Conditions;
    GoodsPanelChoices Panel;
    int16_t WorkYear = 0;
    int16_t WorkMonth = 0;
    int16_t WorkDay = 0;
};

struct GoodsStatement {
    QString Sql;
    SqlArgs Args;
};

// The text as a word or barcode search, "~digits~" read as the digits alone; exact is set for a
// barcode request (the text between the two "~").
QString GoodsSearchTextOf(const QString& text, bool* barcodeForm = nullptr);

// The statement of one search on the engine of the dialect (the stock sum is its money sum).
// wordTable: the database holds the goods word index (GoodsWordTableReady), which then narrows a
// text search to its candidates first; the rows found and their order stay the same.
// A text of more words than kGoodsSearchMostWords (with the words option) raises
// PosError(kErrSubscript) whose description is kGoodsSearchTooManyWords, for the cashier.
GoodsStatement BuildGoodsQuery(const GoodsSearchRequest& request, const Dialect& dialect, bool wordTable = false);
inline constexpr int kGoodsSearchMostWords = 1000;

// A long list is read a page at a time, each page after the row that ended the one before by
// that row's values in the list's order (the mode's order columns, as read), never by counting
// the rows before it: a page far down costs what the first one does.
struct GoodsRowMark {
    std::vector<SqlValue> values;
};
struct GoodsPageBounds {
    std::optional<GoodsRowMark> after;     // rows after this one (from the start when none)
    std::optional<GoodsRowMark> through;   // rows up to this one, it included
    int rows = 0;                          // at most so many (0: no bound)
    int16_t markedSide = 0;                // 1, 2: only rows priced or marked for that side
    // The first page read along the order's own index: only the list's first walkRows goods (in
    // its order) are looked at, the word index left aside, so a short word found in tens of
    // thousands of goods costs a few thousand rows. A page shorter than rows then says nothing of
    // the list: the page is read again without it. Only from the list's start (no after, no
    // through) and where the mode walks (GoodsOrderWalks).
    int walkRows = 0;
};
// False for a mode without an order: its list is read whole.
bool GoodsListPages(int16_t mode);
// A request whose first page may be read along the order's index (walkRows, as many as
// GoodsOrderWalkRows gives): a text too short for the trigram index (its goods may be a good part
// of the store) in number or name order, the orders whose index PostgreSQL's word index keeps
// (the goods number's is the table's own key).
bool GoodsOrderWalks(const GoodsSearchRequest& request);
// The search's own statement (its conditions as BuildGoodsQuery gives them) bounded to a page:
// the same rows in the same order as the whole list's, a part of it.
GoodsStatement BuildGoodsPage(const GoodsSearchRequest& request, const Dialect& dialect, bool wordTable,
                              const GoodsPageBounds& bounds);
// The order values of the current row of a page of the mode.
GoodsRowMark GoodsMarkOf(const Recordset& rs, int16_t mode);
inline const QString kGoodsSearchTooManyWords = QStringLiteral("검색어의 단어가 너무 많습니다. 1,000단어 이하로 입력하십시오.");

// The last-purchase window: the first day of the month stepped back 3, 6 or 12 times, through
// day 31 of the work month (as text, so February ends on the 31st too).
struct PurchaseWindow {
    int16_t FromYear, FromMonth, FromDay, ToYear, ToMonth, ToDay;
    QString FromText, ToText;
};
PurchaseWindow LastPurchaseWindow(int16_t workYear, int16_t workMonth, int16_t span);

// Every field to its cleared value.
void ClearGoodsConditions(GdsSetConditionsRec& record);

// Marks (mark 1) or unmarks (0) goods as the partner's on a side in TrsGods: the old row goes and
// the new one comes in one transaction, so a failure leaves the mark the database had. Without a
// partner (key 0) nothing is written and a PosError with PartnerGoodsNoPartnerText is raised.
void WritePartnerGoods(Connection& conn, int16_t side, Currency trsKey, Currency goodsKey, int mark);
QString PartnerGoodsNoPartnerText();
inline constexpr long kErrPartnerGoodsNoPartner = 3272;
