// The goods windows' arithmetic and rules at their edges, without windows or a database: the
// event in force, the margin rates, the price boxes' type-over, the new goods' amount box and
// purchase price with tax, and how the price check cuts its scanner input into entries.
#include "core/values.h"
#include "lookup/frm_gds_code.h"
#include "lookup/frm_gds_new.h"
#include "lookup/gds_edit_frm.h"
#include "platform/keys.h"
#include "slips/goods_prices.h"
#include "slips/goods_register.h"

#include <gtest/gtest.h>

namespace {

// Runs tables of edge cases through the rules for event dates and times, margins, price and amount
// boxes, purchase tax and scanner input. Won and Event turn plain literals into the money and
// event values the rules take; Won uses the parsed amount unchecked, so its literals must be valid
// decimal texts. The tests share no state, but in the scanner test the order of calls matters,
// because one buffer carries digits from call to call.
Currency Won(const char* text)
{
    return *Currency::fromDecimalText(QString::fromLatin1(text));
}

// from and to pair up by position: {"0900", "1800", ""} with {"1000", "1900", ""} gives 09:00 to
// 10:00, 18:00 to 19:00 and an empty third window. Left out, all six times are empty, which the
// rule takes as all day.
GoodsEvent Event(int sel, const char* start, const char* end, std::array<const char*, 3> from = {"", "", ""},
                 std::array<const char*, 3> to = {"", "", ""})
{
    GoodsEvent e;
    e.saleSel = int16_t(sel);
    e.startDate = QString::fromLatin1(start);
    e.endDate = QString::fromLatin1(end);
    for (std::size_t k = 0; k < 3; ++k) {
        e.fromTime[k] = QString::fromLatin1(from[k]);
        e.toTime[k] = QString::fromLatin1(to[k]);
    }
    return e;
}

} // namespace

TEST(GoodsEventRule, InForceByDatesAndTimeWindows)
{
    const GoodsEvent allDay = Event(1, "20210701", "20210731");
    const GoodsEvent morning = Event(1, "20210701", "20210731", {"0900", "", ""}, {"1200", "", ""});
    const GoodsEvent twoWindows = Event(1, "20210701", "20210731", {"0900", "1800", ""}, {"1000", "1900", ""});
    // Dates and times are compared as numbers, yyyymmdd and hhmm, so 18:30 is 1830 and lies
    // between 1800 and 1900. An empty or blank text counts as 0: an empty end date is before any
    // day, an empty start date holds back none, and an empty window runs from 0 to 0, which is why
    // the morning event is also in force at 00:00.
    struct {
        const char* what;
        GoodsEvent event;
        int64_t today;
        int now;
        bool inForce;
    } const cases[] = {
        {"all times 0: all day", allDay, 20210715, 0, true},
        {"all day at 23:59", allDay, 20210715, 2359, true},
        {"first day counts", allDay, 20210701, 1030, true},
        {"last day counts", allDay, 20210731, 1030, true},
        {"day before", allDay, 20210630, 1030, false},
        {"day after", allDay, 20210801, 1030, false},
        {"switch 0", Event(0, "20210701", "20210731"), 20210715, 1030, false},
        {"switch 2", Event(2, "20210701", "20210731"), 20210715, 1030, false},
        {"empty end date is past", Event(1, "20210701", ""), 20210715, 1030, false},
        {"empty start date", Event(1, "", "20210731"), 20210715, 1030, true},
        {"window opens at 09:00", morning, 20210715, 900, true},
        {"window ends at 12:00 inclusive", morning, 20210715, 1200, true},
        {"08:59 before the window", morning, 20210715, 859, false},
        {"12:01 after the window", morning, 20210715, 1201, false},
        {"empty windows hold at 00:00", morning, 20210715, 0, true},
        {"second window", twoWindows, 20210715, 1830, true},
        {"between the windows", twoWindows, 20210715, 1200, false},
        {"outside the dates the window does not help", morning, 20210801, 1000, false},
        {"blank texts read 0", Event(1, " ", "20210731", {" ", " ", " "}, {" ", " ", " "}), 20210715, 1000, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EventInForce(c.event, c.today, c.now), c.inForce) << c.what;
    EXPECT_EQ(DateNumber(2021, 7, 5), 20210705);
    EXPECT_EQ(TimeNumber(9, 30), 930);
}

TEST(GoodsMarginRates, PriceAndPurchaseEdges)
{
    // Both rates start from price less purchase: 150 and 100 leave 50, which is 33.33 percent of
    // the price and 50 percent of the purchase. A divisor of 0 gives a rate of 0. In the last row
    // the markup would be about 9 followed by 20 zeros, while the margin on the price still fits
    // and rounds to 100.
    struct {
        const char *price, *purchase, *onPrice, *onPurchase;
    } const cases[] = {
        {"150", "100", "33.33", "50.00"},
        {"150", "0", "100.00", "0.00"},
        {"0", "100", "0.00", "-100.00"},
        {"0", "0", "0.00", "0.00"},
        {"100", "150", "-50.00", "-33.33"},
        {"1000", "800", "20.00", "25.00"},
        // A markup too big for money is 0, not a crash.
        {"900000000000000", "0.0001", "100.00", "0.00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FmtMoneyDec(MarginOnPrice(Won(c.price), Won(c.purchase)), 0), QString::fromLatin1(c.onPrice))
            << c.price << " on " << c.purchase;
        EXPECT_EQ(FmtMoneyDec(MarkupOnPurchase(Won(c.price), Won(c.purchase)), 0), QString::fromLatin1(c.onPurchase))
            << c.price << " on " << c.purchase;
    }
    // Four decimals, halves to even.
    EXPECT_EQ(MarginOnPrice(Won("150"), Won("100")), Won("33.3333"));
}

TEST(GoodsPriceBoxes, FirstKeyTypesOver)
{
    using namespace platform;
    // These are key codes, not characters. Delete types over the price, while Backspace in the
    // next list leaves it to be edited.
    for (int code : {int(vbKey0), int(vbKey9), int(vbKeyNumpad0), int(vbKeyDivide), int(vbKeyDelete), int(vbKeyInsert), 43})
        EXPECT_TRUE(PriceKeyTypesOver(code)) << code;
    for (int code : {int(vbKeyBack), int(vbKeyLeft), int(vbKeyRight), int(vbKeyUp), int(vbKeyReturn), int(vbKeyA),
                     int(vbKeyOemPeriod), int(vbKeyOemMinus), int(vbKeyF1)})
        EXPECT_FALSE(PriceKeyTypesOver(code)) << code;
}

TEST(GoodsNewBoxes, AmountTextAndPurchaseWithTax)
{
    // Whatever is not a digit is dropped, then leading zeros, and the rest is grouped anew:
    // 12,3456 becomes 123456 and then 123,456. This lets the box take its own commas back while
    // someone types in the middle. A lone 0 leaves the box empty.
    struct {
        const char16_t *typed, *shown;
    } const boxes[] = {{u"1234567", u"1,234,567"}, {u"0", u""}, {u"007", u"7"}, {u"1a2,b3", u"123"},
                       {u"abc", u""},           {u"99999999", u"99,999,999"}, {u"12,3456", u"123,456"}};
    for (const auto& b : boxes)
        EXPECT_EQ(AmountBoxText(QString::fromUtf16(b.typed)), QString::fromUtf16(b.shown));
    // Tax 0 adds a tenth to the price and stores whole money: 1001 comes to 1101.1 and is stored
    // as 1102, 5 comes to 5.5 and is stored as 6. Tax 1 stores the price as it was typed.
    struct {
        const char* meip;
        int tax;
        const char* stored;
    } const taxes[] = {{"1000", 0, "1100"}, {"1001", 0, "1102"}, {"1010", 0, "1112"}, {"1000", 1, "1000"},
                       {"0", 0, "0"},       {"5", 0, "6"},       {"15", 0, "17"}};
    for (const auto& t : taxes)
        EXPECT_EQ(PurchaseWithTax(Won(t.meip), int16_t(t.tax)), Won(t.stored)) << t.meip << " tax " << t.tax;
    EXPECT_EQ(NewGoodsNumber(3), Currency::fromInt(990990003));
}

TEST(GoodsPriceCheckInput, TicksAndDigits)
{
    // Digits of one code may arrive over several ticks: 880 and 1234 give no entry yet, and the
    // tick with the carriage return gives all ten digits together.
    QString buffer;
    EXPECT_EQ(TakeScanEntry(buffer, QStringLiteral("880")), std::nullopt);
    EXPECT_EQ(TakeScanEntry(buffer, QStringLiteral("1234")), std::nullopt);
    EXPECT_EQ(TakeScanEntry(buffer, QStringLiteral("567\r")), QStringLiteral("8801234567\r"));
    // Taking an entry has to empty the buffer, or the next code would start with the digits of
    // this one.
    EXPECT_TRUE(buffer.isEmpty());
    // A tick without text on an empty buffer is an empty entry, not a missing one.
    EXPECT_EQ(TakeScanEntry(buffer, QString()), QString());
    // Two codes of one tick are one entry.
    EXPECT_EQ(PriceCheckDigits(QStringLiteral("111\r222\r")), QStringLiteral("111222"));
    EXPECT_EQ(PriceCheckDigits(QStringLiteral("88-01 abc 23")), QStringLiteral("880123"));
    // Only the first 13 of the 17 digits are kept.
    EXPECT_EQ(PriceCheckDigits(QStringLiteral("12345678901234567")), QStringLiteral("1234567890123"));

    // The number of digits decides the search. Six digits get a 0 in front unless they have one,
    // then match as the start of an 8-digit barcode; seven do so only if they begin with 0, and
    // otherwise get a 0 and match whole. Eleven digits are filled up to 13 with two zeros, twelve
    // that begin with 0 with one, and twelve others are not looked up.
    struct {
        const char* digits;
        const char* bound;   // nullptr: no lookup
        int length;          // the trimmed barcode length asked (0: any)
    } const lookups[] = {
        {"123456", "0123456%", 8}, {"012345", "012345%", 8}, {"0123456", "0123456%", 8},
        {"1234567", "01234567", 0}, {"12345678901", "0012345678901", 13}, {"012345678901", "0012345678901", 13},
        {"123456789012", nullptr, 0}, {"8801234567890", "8801234567890", 0}, {"", "", 0}, {"12345", "12345", 0},
    };
    for (const auto& l : lookups) {
        const auto q = PriceCheckStatement(QString::fromLatin1(l.digits));
        if (!l.bound) {
            EXPECT_FALSE(q) << l.digits;
            continue;
        }
        // Must stop the test here, since the lines below read through q.
        ASSERT_TRUE(q) << l.digits;
        ASSERT_EQ(q->args.size(), 1u);
        EXPECT_EQ(q->args[0].variant().toString(), QString::fromLatin1(l.bound)) << l.digits;
        // Where no length is asked, the text looked for is =0, and the statement must not contain
        // it.
        EXPECT_EQ(q->sql.contains(QStringLiteral("=%1").arg(l.length)), l.length != 0) << l.digits;
    }
}
