// Slip records without a database: field counts, clear routines and statement texts.
#include "core/pos_error.h"
#include "core/session.h"
#include "core/settings.h"
#include "record_dump.h"
#include "slips/audit_records.h"
#include "slips/delivery_record.h"
#include "slips/float_records.h"
#include "slips/goods_customer_records.h"
#include "slips/hold_records.h"
#include "slips/money_slip.h"
#include "slips/sale_records.h"
#include "slips/sale_write.h"
#include "slips/slip_write_state.h"

#include <gtest/gtest.h>
#include <functional>

using namespace slipstest;

namespace {

// Checks the point-of-sale slip records and the SQL text built from them by comparing strings, so
// no statement is ever run. The records are globals: a test fills fields, calls a statement
// builder without passing the record, and compares the returned text down to its spaces. Table
// names take their yymm suffix from the global WorkDate, so that must be set before a monthly
// builder is called. The first two tests work on record layout and clear routines with generic
// dump and fill helpers; the rest share a fixture that resets globals before a test and the
// session state after it.
QString Blanks(int n) { return QString(n, QLatin1Char(' ')); }
// Turns literal decimal text into money. The result is dereferenced without a test, so pass only
// text that is known to parse.
Currency Cur(const char* text) { return *Currency::fromDecimalText(QString::fromLatin1(text)); }

// Pins the record layouts. Adding, removing or moving a field shows up here before it shifts a
// value under the wrong column in an insert statement.
TEST(SlipRecords, FieldCountsAndOrder)
{
    EXPECT_EQ(FieldCount<PanChitRow>(), 41);
    // A line record counts an array of 150 lines as one field: the 27 here are the 27 columns of
    // the goods insert tested below, not 27 times the number of lines.
    EXPECT_EQ(FieldCount<PanGodsLines>(), 27);
    EXPECT_EQ(FieldCount<PanListRow>(), 25);
    EXPECT_EQ(FieldCount<PanCardSlots>(), 26);
    EXPECT_EQ(FieldCount<WatChitRow>(), 24);
    EXPECT_EQ(FieldCount<WatGodsLines>(), 18);
    EXPECT_EQ(FieldCount<WatGodsSpeedLines>(), 13);
    EXPECT_EQ(FieldCount<BdlChitRow>(), 24);
    EXPECT_EQ(FieldCount<BdlGodsLines>(), 18);
    EXPECT_EQ(FieldCount<BdlGodsSpeedLines>(), 13);
    EXPECT_EQ(FieldCount<DlvChitRow>(), 35);
    EXPECT_EQ(FieldCount<GdsCodeRow>(), 58);
    EXPECT_EQ(FieldCount<CstCodeRow>(), 41);
    EXPECT_EQ(FieldCount<InitGumRow>(), 9);
    EXPECT_EQ(FieldCount<InitGumLogRow>(), 20);
    EXPECT_EQ(FieldCount<TemChitRow>(), 10);
    EXPECT_EQ(FieldCount<TemDetailRow>(), 11);
    EXPECT_EQ(FieldCount<TemInitGumRow>(), 19);
    EXPECT_EQ(FieldCount<PosLogsRow>(), 20);
    EXPECT_EQ(FieldCount<TemDataRow>(), 130);
    EXPECT_EQ(FieldCount<PanMoneyRow>(), 24);

    // The delivery hold mirrors the held sale field for field, B for W.
    QStringList wat = Dump(WatChitRow{}), bdl = Dump(BdlChitRow{});
    // Dump gives "name=value" texts, so swapping the first letter turns a W name into its B name
    // and leaves the default value alone. The comparison then covers names, order and defaults at
    // once.
    for (QString& s : wat)
        s[0] = QLatin1Char('B');
    EXPECT_EQ(wat, bdl);
    // Index 79 is the 80th of the 130 fields. Pinning one name in the middle catches two fields
    // swapped across that point, which the count alone would miss.
    EXPECT_EQ(Dump(TemDataRow{}).at(79), QStringLiteral("TemMnyDps1ChtNo=0"));
}

// Every clear routine: a filled header record comes back equal to a new one; a line record's
// lines 1..150 (card slots 0..5) come back empty while entry 0 keeps its values.
template <class R>
std::function<void()> RowClearCase(R& rec, void (*clear)())
{
    // The lambda runs after this function has returned. That works because rec is bound to a
    // global record, which outlives it; a local record passed here would leave a dangling
    // reference.
    return [&rec, clear] {
        Fill(rec);
        clear();
        // Comparing with a newly built R keeps the expected values out of the test: a field with a
        // default other than zero is still checked against that default.
        EXPECT_EQ(Dump(rec), Dump(R{}));
    };
}

// first is the lowest index the routine must empty. Goods lines pass 1, so entry 0 has to survive;
// card slots pass 0, so nothing is kept.
template <class R>
std::function<void()> LineClearCase(R& rec, void (*clear)(), int first, int last)
{
    return [&rec, clear, first, last] {
        // Filling starts at 0 even when first is 1, because the test must also notice a routine
        // that wipes entry 0 by mistake.
        for (int line = 0; line <= last; ++line)
            FillLine(rec, line);
        // This copy has to be taken before clear() runs; it is the only record of what the entries
        // below first held.
        R filled = rec;
        clear();
        for (int line = 0; line <= last; ++line) {
            SCOPED_TRACE(line);
            EXPECT_EQ(DumpLine(rec, line), line < first ? DumpLine(filled, line) : DumpLine(R{}, line));
        }
    };
}

TEST(SlipRecords, ClearRoutinesResetEveryField)
{
    // Building the table runs nothing; it pairs a name with a deferred check. A new clear routine
    // needs one row here, with the bounds 1, 150 for goods lines or 0, 5 for card slots.
    const std::vector<std::pair<const char*, std::function<void()>>> cases = {
        {"ClearPanChitRec", RowClearCase(PanChitRec, ClearPanChitRec)},
        {"ClearPanChitTRec", RowClearCase(PanChitTRec, ClearPanChitTRec)},
        {"ClearPanChitPRec", RowClearCase(PanChitPRec, ClearPanChitPRec)},
        {"ClearPanGodsRec", LineClearCase(PanGodsRec, ClearPanGodsRec, 1, 150)},
        {"ClearPanGodsTRec", LineClearCase(PanGodsTRec, ClearPanGodsTRec, 1, 150)},
        {"ClearPanGodsPRec", LineClearCase(PanGodsPRec, ClearPanGodsPRec, 1, 150)},
        {"ClearPanListRec", RowClearCase(PanListRec, ClearPanListRec)},
        {"ClearPanListTRec", RowClearCase(PanListTRec, ClearPanListTRec)},
        {"ClearPanCardRec", LineClearCase(PanCardRec, ClearPanCardRec, 0, 5)},
        {"ClearPanCardTRec", LineClearCase(PanCardTRec, ClearPanCardTRec, 0, 5)},
        {"ClearWatChitRec", RowClearCase(WatChitRec, ClearWatChitRec)},
        {"ClearWatChitTRec", RowClearCase(WatChitTRec, ClearWatChitTRec)},
        {"ClearWatGodsRec", LineClearCase(WatGodsRec, ClearWatGodsRec, 1, 150)},
        {"ClearWatGodsTRec", LineClearCase(WatGodsTRec, ClearWatGodsTRec, 1, 150)},
        {"ClearWatGodsSpeedRec", LineClearCase(WatGodsSpeedRec, ClearWatGodsSpeedRec, 1, 150)},
        {"ClearBdlChitRec", RowClearCase(BdlChitRec, ClearBdlChitRec)},
        {"ClearBdlGodsRec", LineClearCase(BdlGodsRec, ClearBdlGodsRec, 1, 150)},
        {"ClearBdlGodsSpeedRec", LineClearCase(BdlGodsSpeedRec, ClearBdlGodsSpeedRec, 1, 150)},
        {"ClearDlvChitRec", RowClearCase(DlvChitRec, ClearDlvChitRec)},
        {"ClearGdsCodeRec", RowClearCase(GdsCodeRec, ClearGdsCodeRec)},
        {"ClearCurrentCstRec", RowClearCase(CurrentCstRec, ClearCurrentCstRec)},
        {"ClearInitGumRec", RowClearCase(InitGumRec, ClearInitGumRec)},
        {"ClearInitGumLogRec", RowClearCase(InitGumLogRec, ClearInitGumLogRec)},
        {"ClearTemChitRec", RowClearCase(TemChitRec, ClearTemChitRec)},
        {"ClearTemDetailRec", RowClearCase(TemDetailRec, ClearTemDetailRec)},
        {"ClearTemInitGumRec", RowClearCase(TemInitGumRec, ClearTemInitGumRec)},
        {"ClearPosLogsRec", RowClearCase(PosLogsRec, ClearPosLogsRec)},
        {"ClearTemDataRec", RowClearCase(TemDataRec, ClearTemDataRec)},
        {"ClearPanMoneyRec", RowClearCase(PanMoneyRec, ClearPanMoneyRec)},
    };
    // The checks are EXPECTs, so one failing routine does not stop the others, and the trace puts
    // its name in the failure message.
    for (const auto& [name, run] : cases) {
        SCOPED_TRACE(name);
        run();
    }
}

// GoogleTest builds a new fixture object for each test, but the records are globals and would
// carry values over. SetUp therefore empties the ones listed there. PanChitTRec, PanGodsRec,
// PanGodsTRec and SlipWriteChtNo are not among them, so a test that fills those has to reset them
// itself.
class SlipStatements : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Gives the table suffix 2107: the last two digits of the year, then the month as two
        // digits.
        WorkDate = {2021, 7, 15};
        PanChitRec = {};
        PanListRec = {};
        PanListTRec = {};
        PanCardRec = {};
        PanCardTRec = {};
        WatChitTRec = {};
        WatGodsTRec = {};
        WatGodsTSpeedRec = {};
        BdlChitRec = {};
        BdlGodsRec = {};
        BdlGodsSpeedRec = {};
        CurrentCstRec = {};
        InitGumRec = {};
        InitGumLogRec = {};
        TemChitRec = {};
        TemDetailRec = {};
        TemInitGumRec = {};
        PosLogsRec = {};
    }
    // Records are left as they are, since the next SetUp empties them. The work date, login user
    // and settings are cleared here so that they do not reach tests outside this fixture.
    void TearDown() override
    {
        ClearWorkDate();
        ClearLoginUser();
        ClearPosSettings();
    }
};

TEST_F(SlipStatements, TenderListAndCardRows)
{
    // A June tender list built in the July work month goes into the July table.
    PanListRec.PclYear = 2021;
    // Month 6 against a work month of 7 is deliberate: the values must say 2021,6,30 while the
    // table name says 2107. With equal months the test could not tell which date names the table.
    PanListRec.PclMon = 6;
    PanListRec.PclDay = 30;
    PanListRec.PclDate = QStringLiteral("20210630");
    PanListRec.PclChtNo = 15;
    PanListRec.PclPosNo = 2;
    PanListRec.PclPsnKey = Currency::fromInt(7);
    PanListRec.PclJaSangPum = Cur("12345.5");
    PanListRec.PclTaSangPum = Cur("-3000");
    PanListRec.PclGum01 = Cur("500");
    PanListRec.PclSss3 = 70000;
    const QString b19 = Blanks(19);
    // The runs of 19 spaces and the one extra space after PclGum10 are part of the compared text.
    // The 70000 stands 23rd, under PclSss3, and is too large for a 16-bit field.
    EXPECT_EQ(gsPanListInsSql(),
              QStringLiteral("Insert into PanList2107(") + b19
                  + QStringLiteral("PclYear, PclMon, PclDay, PclDate, PclChtno, PclPosNo, PclPsnKey,") + b19
                  + QStringLiteral("PclSel, PclJaSangPum, PclTaSangPum, PclGum01, PclGum02, PclGum03,") + b19
                  + QStringLiteral("PclGum04, PclGum05, PclGum06, PclGum07, PclGum08, PclGum09, PclGum10, ") + b19
                  + QStringLiteral("PclSss1, PclSss2, PclSss3, PclSss4, PclSss5) Values("
                                   "2021,6,30,'20210630',15,2,7,0,12345.5,-3000,500,0,0,0,0,0,0,0,0,0,0,0,70000,0,0)"));
    // The T builder reads its own record, so the copy is needed; only the table name and the start
    // of the column list are compared here.
    PanListTRec = PanListRec;
    EXPECT_TRUE(gsPanListTInsSql().startsWith(QStringLiteral("Insert into PanListT2107(") + b19 + QStringLiteral("PclYear,")));

    // Slot 5 is the last of the six card slots, so this also tests the upper bound. Year, month
    // and day stay 0 in the output although the date text is set: the builder does not work them
    // out from it.
    PanCardRec.PcdDate[5] = QStringLiteral("20210705");
    PanCardRec.PcdChtNo[5] = 15;
    PanCardRec.PcdSeqNo[5] = 5;
    PanCardRec.PcdCardNo[5] = QStringLiteral("1234567890123456");
    PanCardRec.PcdCardGum[5] = Cur("9900");
    PanCardRec.PcdCDComName[5] = QStringLiteral("국민카드");
    const QString b12 = Blanks(12);
    const QString cardCols1 = QStringLiteral("(") + b12 + QStringLiteral("PcdYear, PcdMon, PcdDay, PcdDate, PcdChtNo,PcdPosNo, PcdSeqNo, ")
        + b12 + QStringLiteral("PcdCardNo, PcdHalbu, PcdGubun, PcdHabGum, PcdCardGum, PcdMoney, ")
        + b12 + QStringLiteral("PcdCmitNo, PcdCmitDate, PcdCDComNo, PcdCDComName, PcdGaMyNo, ") + b12;
    const QString cardCols2 = QStringLiteral("PcdWrtDate, PcdWrtTime, PcdSss1, ") + b12
        + QStringLiteral("PcdSss2, PcdSss3, PcdSss4,PcdSss5) Values(");
    // Texts that were never set appear as '' and numbers as 0, so the statement names a value for
    // all 26 columns.
    const QString slot5 = QStringLiteral("0,0,0,'20210705',15,0,5,'1234567890123456','','',0,9900,0,'','','','국민카드','','','','',0,0,0,0,0)");
    EXPECT_EQ(gsPanCardInsSql(5), QStringLiteral("Insert into PanCard2107") + cardCols1 + QStringLiteral("PcdDanNo, ") + cardCols2 + slot5);
    PanCardTRec = PanCardRec;
    // The two card statements differ in more than the table name: the T text has two spaces after
    // PcdDanNo, which is why that column is kept out of the shared pieces.
    EXPECT_EQ(gsPanCardTInsSql(5), QStringLiteral("Insert into PanCardT2107") + cardCols1 + QStringLiteral("PcdDanNo,  ") + cardCols2 + slot5);
    // One past the last slot must raise PosError instead of reading outside the arrays.
    EXPECT_THROW(gsPanCardInsSql(6), PosError);

    PanChitRec.PctDate = QStringLiteral("20210705");
    PanChitRec.PctChtNo = 15;
    // The key comes from the sale header and not from the tender list: PanListRec still holds
    // 20210630, yet the text must say 20210705.
    EXPECT_EQ(gsPanListDelSql(), QStringLiteral("Delete From PanList2107 Where PclDate='20210705' And PclChtNo=15"));
    // PanListTRec holds 20210630 and 15 at this point, but the expected key is an empty date and
    // 0, as an empty T header gives. The result depends on earlier tests leaving PanChitTRec
    // empty.
    EXPECT_EQ(gsPanListTDelSql(), QStringLiteral("Delete From PanListT2107 Where PclDate='' And PclChtNo=0"));

    // The work month names the table: January 2001 gives 0101.
    WorkDate = {2001, 1, 2};
    EXPECT_TRUE(gsPanListDelSql().startsWith(QStringLiteral("Delete From PanList0101 Where")));
}

TEST_F(SlipStatements, SaleHeaderAndGoodsLines)
{
    // A June slip written in the July work month, with every kind of value: 16/32-bit numbers,
    // money whole, fractional and negative, Korean text and a quote.
    PanChitRow chit;
    chit.PctYear = 2021;
    chit.PctMon = 6;
    chit.PctDay = 30;
    chit.PctDate = QStringLiteral("20210630");
    chit.PctChtNo = 123456;
    chit.PctPosNo = 2;
    chit.PctPsnKey = Cur("7");
    chit.PctHab = Cur("12345.5");
    chit.PctTax = Cur("-1122.3");
    // The smallest step of four decimals and, on the next line, a 15-digit amount must both print
    // as plain decimals, with no exponent and no rounding.
    chit.PctMoney = Cur("0.0001");
    chit.PctCard = Cur("922337203685477");
    chit.PctCDKey = -3;
    chit.PctCdComNo = QStringLiteral("01");
    chit.PctCdComName = QStringLiteral("국민카드");
    chit.PctCardNo = QStringLiteral("123456******3456");
    // The apostrophe must come out doubled, as 'O''Brien', or it would end the SQL text literal
    // early.
    chit.PctGamyNo = QStringLiteral("O'Brien");
    chit.PctWrttime = QStringLiteral("103000");
    chit.PctChk = 70000;
    chit.PctSss4 = Cur("-5");
    chit.PctSss5 = 32767;
    PanChitRec = chit;
    PanChitTRec = chit;
    // A different number in the T header proves that its builders read that record: 77 in their
    // texts, 123456 in the others.
    PanChitTRec.PctChtNo = 77;

    const QString b24 = Blanks(24);
    const QString chitColumns = QStringLiteral(" ( ") + b24 + QStringLiteral("PctYear, PctMon, PctDay, PctDate, PctChtno, ") + b24
        + QStringLiteral("PctPosNo, PctPsnKey, PctTrsKey, PctHab, PctTax, ") + b24
        + QStringLiteral("PctGum, PctBuga, PctNtx, PctRGum, PctCGum, ") + b24
        + QStringLiteral("PctMoney, PctDc, PctCard, PctOiSang, PctCSobi, ") + b24
        + QStringLiteral("PctCDKey, PctCstKey, PctCdComNo, PctCdComName, PctGaSel, ") + b24
        + QStringLiteral("PctHalSel, PctCardNo, PctCardDate, PctCdGubun, PctGamyNo, ") + b24
        + QStringLiteral("PctCmitNo, PctCmitDate, PctWrtdate, PctWrttime, PctChk, ") + b24
        + QStringLiteral("PctJunsong, PctSss1, PctSss2, PctSss3, PctSss4, PctSss5) Values ( ");
    // The %1 is filled with the slip number, so one expected row serves both headers. The zeros
    // stand for fields left at their defaults, and the space after the closing bracket belongs to
    // the text.
    const QString chitValues = QStringLiteral(
        "2021,6,30,'20210630',%1,2,7,0,12345.5,-1122.3,0,0,0,0,0,0.0001,0,922337203685477,0,0,"
        "-3,0,'01','국민카드',0,0,'123456******3456','','','O''Brien','','','','103000',70000,0,0,0,0,-5,32767) ");
    EXPECT_EQ(gsPanChitInsSql(), QStringLiteral(" Insert into PanChit2107") + chitColumns + chitValues.arg(123456));
    EXPECT_EQ(gsPanChitTInsSql(), QStringLiteral(" Insert into PanChitT2107") + chitColumns + chitValues.arg(77));

    // Goods lines: the slip number comes from the write under way, not from the line.
    PanGodsLines lines;
    lines.PcgYear[12] = 2021;
    lines.PcgMon[12] = 6;
    lines.PcgDay[12] = 30;
    lines.PcgDate[12] = QStringLiteral("20210630");
    // A decoy: 99 must not appear in the statement, which has to carry the 15 set in
    // SlipWriteChtNo below.
    lines.PcgChtNo[12] = 99;
    lines.PcgSeqNo[12] = 12;
    lines.PcgGdsKey[12] = Cur("8801234");
    lines.PcgSu[12] = Cur("-1.5");
    lines.PcgDanga[12] = Cur("1200");
    lines.PcgGum[12] = Cur("-1800");
    lines.PcgTax[12] = Cur("-163.6364");
    lines.PcgJunsong[12] = 1;
    lines.PcgSss3[12] = 100000;
    lines.PcgSss5[12] = -1;
    PanGodsRec = lines;
    PanGodsTRec = lines;
    // The goods builders read this global, so it must be set before they are called, and the same
    // number goes into both the normal and the T lines.
    SlipWriteChtNo = 15;
    const QString b20 = Blanks(20);
    const QString godsColumns = QStringLiteral(" ( ") + b20 + QStringLiteral("PcgYear, PcgMon, PcgDay, PcgDate, PcgChtno, PcgSeqNo, ") + b20
        + QStringLiteral("PcgGdsKey, PcgSu, PcgMoneysu, PcgCardsu, PcgDanga, PcgGum, ") + b20
        + QStringLiteral("PcgMoneygum, PcgCardgum, PcgDc, PcgTax, PcgGdanga, PcgGdanga2, ") + b20
        + QStringLiteral("PcgGmech, PcgGmech2, PcgChk, PcgJunsong, PcgSss1, ") + b20
        + QStringLiteral("PcgSss2, PcgSss3, PcgSss4, PcgSss5) Values ( ");
    const QString line12 = QStringLiteral("2021,6,30,'20210630',15,12,8801234,-1.5,0,0,1200,-1800,0,0,0,-163.6364,0,0,0,0,0,1,0,0,100000,0,-1) ");
    EXPECT_EQ(gsPanGodsInsSql(12), QStringLiteral(" Insert into PanGods2107") + godsColumns + line12);
    // Only the table name and the leading space differ: the PanGods text starts with a space and
    // the PanGodsT text does not.
    EXPECT_EQ(gsPanGodsTInsSql(12), QStringLiteral("Insert into PanGodsT2107") + godsColumns + line12);
    EXPECT_EQ(gsPanGodsInsSql(150), QStringLiteral(" Insert into PanGods2107") + godsColumns
                                        + QStringLiteral("0,0,0,'',15,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0) "));
    // Valid lines end at 150; 151 and, below, -1 must raise PosError before an array is indexed.
    EXPECT_THROW(gsPanGodsInsSql(151), PosError);
    EXPECT_THROW(gsPanGodsTInsSql(-1), PosError);
    // The fixture does not reset this number, so it is put back by hand. It also shows that the
    // deletes below take 123456 and 77 from the headers, not from here.
    SlipWriteChtNo = 0;

    // Deleting an earlier slip: the header's date and number, the T ones from the T header.
    EXPECT_EQ(gsPanChitDelSql(), QStringLiteral("Delete From PanChit2107 Where PctDate='20210630' And PctChtNo=123456"));
    // Goods are deleted by the header's date and number in one statement for the whole slip, so no
    // line index is passed. The outer spaces are again part of the text.
    EXPECT_EQ(gsPanGodsDelSql(), QStringLiteral(" Delete From PanGods2107 Where PcgDate='20210630' And PcgChtNo=123456 "));
    EXPECT_EQ(gsPanChitTDelSql(), QStringLiteral("Delete From PanChitT2107 Where PctDate='20210630' And PctChtNo=77"));
    EXPECT_EQ(gsPanGodsTDelSql(), QStringLiteral(" Delete From PanGodsT2107 Where PcgDate='20210630' And PcgChtNo=77 "));

    // The work month names every table, whatever month the slip's date names.
    WorkDate = {2001, 1, 2};
    EXPECT_TRUE(gsPanChitInsSql().startsWith(QStringLiteral(" Insert into PanChit0101 ( ")));
    EXPECT_TRUE(gsPanGodsTDelSql().startsWith(QStringLiteral(" Delete From PanGodsT0101 Where")));
    // SetUp empties only the first of these four records. Left filled, the T header would change
    // the delete key expected in the tender list test.
    PanChitRec = {};
    PanChitTRec = {};
    PanGodsRec = {};
    PanGodsTRec = {};
}

TEST_F(SlipStatements, HeldSaleAndDeliveryHold)
{
    WatChitTRec.WctYear = 2021;
    WatChitTRec.WctMon = 7;
    WatChitTRec.WctDay = 15;
    WatChitTRec.WctDate = QStringLiteral("20210715");
    WatChitTRec.WctChtNo = 3;
    WatChitTRec.WctHab = Cur("15000.5");
    WatChitTRec.WctWrtdate = QStringLiteral("20210715");
    WatChitTRec.WctWrttime = QStringLiteral("103000");
    const QString b19 = Blanks(19);
    // Held sales go into a table without a month suffix, so WorkDate has no effect on the name,
    // unlike the sale tables above.
    EXPECT_EQ(gsWatChitTInsSql(),
              QStringLiteral("Insert into WatChitT(") + b19 + QStringLiteral("WctYear, WctMon, WctDay, WctDate, WctChtno, ") + b19
                  + QStringLiteral("WctPosNo, WctTrsKey, WctPsnKey, WctHab, WctTax, ") + b19
                  + QStringLiteral("WctGum, WctBuga, WctNtx, WctGaSel, WctHalSel, ") + b19
                  + QStringLiteral("WctCSTKey, WctWrtdate, WctWrttime, WctCommit, ") + b19
                  + QStringLiteral("WctSss1, WctSss2, WctSss3, WctSss4, WctSss5) Values("
                                   "2021,7,15,'20210715',3,0,0,0,15000.5,0,0,0,0,0,0,0,'20210715','103000',0,0,0,0,0,0)"));

    WatGodsTRec.WcgDate[3] = QStringLiteral("20210715");
    // Here the slip number is the line's own: the 3 in the expected text comes from this field,
    // whereas sale lines take theirs from SlipWriteChtNo.
    WatGodsTRec.WcgChtNo[3] = 3;
    WatGodsTRec.WcgSeqNo[3] = 3;
    WatGodsTRec.WcgGdsKey[3] = Cur("1234");
    WatGodsTRec.WcgSu[3] = Cur("2");
    WatGodsTRec.WcgTax[3] = Cur("90.9");
    const QString b20 = Blanks(20);
    EXPECT_EQ(gsWatGodsTInsSql(3),
              QStringLiteral("Insert into WatGodsT(") + b20 + QStringLiteral("WcgYear, WcgMon, WcgDay, WcgDate, WcgChtno, WcgSeqNo, WcgGdsKey, ") + b20
                  + QStringLiteral("WcgSu, WcgDanga, WcgGum, WcgDC, WcgTax, WcgCommit, WcgSss1, WcgSss2, ") + b20
                  + QStringLiteral("WcgSss3, WcgSss4, WcgSss5 ) Values(0,0,0,'20210715',3,3,1234,2,0,0,0,90.9,0,0,0,0,0,0)"));

    BdlGodsSpeedRec.BcgSDate[4] = QStringLiteral("20210715");
    BdlGodsSpeedRec.BcgSSeqNo[4] = 4;
    // Mixes Korean text with an apostrophe: the letters must pass through unchanged while it's
    // becomes it''s.
    BdlGodsSpeedRec.BcgSText[4] = QStringLiteral("새우깡 it's");
    EXPECT_EQ(gsBdlGodsSpeedInsSql(4),
              QStringLiteral("Insert into BdlGodsSpeed(") + b20 + QStringLiteral("BcgSYear, BcgSMon, BcgSDay, BcgSDate, BcgSChtno, BcgSSeqNo, BcgSText, ") + b20
                  + QStringLiteral("BcgSCommit, BcgSSss1, BcgSSss2, BcgSSss3, BcgSSss4, BcgSSss5 ) Values(0,0,0,'20210715',0,4,'새우깡 it''s',0,0,0,0,0,0)"));
    // The remaining builders are checked by a fragment only, enough to pin the table name or the
    // column spelling; the full row shape is covered by the comparisons above.
    EXPECT_TRUE(gsBdlChitInsSql().startsWith(QStringLiteral("Insert into BdlChit(") + b19 + QStringLiteral("BctYear, BctMon, BctDay, BctDate, BctChtno, ")));
    EXPECT_TRUE(gsBdlGodsInsSql(150).contains(QStringLiteral("BcgSss3, BcgSss4, BcgSss5 ) Values(")));
    EXPECT_TRUE(gsWatGodsTSpeedInsSql(1).startsWith(QStringLiteral("Insert into WatGodsTSpeed(") + b20 + QStringLiteral("WcgSYear,")));
    EXPECT_THROW(gsWatGodsTInsSql(151), PosError);
}

TEST_F(SlipStatements, CustomerTotals)
{
    CurrentCstRec.CcdKey = Cur("1234");
    CurrentCstRec.CcdLpdate = QStringLiteral("20210707");
    CurrentCstRec.CcdTcnt = Cur("12");
    CurrentCstRec.CcdTvelda = Cur("150000");
    CurrentCstRec.CcdTjumsu = Cur("1500");
    CurrentCstRec.CcdCnt = Cur("3");
    CurrentCstRec.CcdVelda = Cur("45000");
    CurrentCstRec.CcdJumsu = Cur("450");
    const QString b19 = Blanks(19);
    // The update assigns the record's totals as they stand and does not add to the stored columns:
    // CcdTcnt=12 means the total becomes 12. The new sale must therefore be added to the record
    // before this text is built.
    EXPECT_EQ(gsCstCodeUptSql(), QStringLiteral("Update CstCode Set ") + b19 + QStringLiteral("CcdLpdate='20210707', CcdTcnt=12,") + b19
                                     + QStringLiteral("CcdTvelda=150000, CcdTjumsu=1500,") + b19
                                     + QStringLiteral("CcdCnt=3, CcdVelda=45000,") + b19 + QStringLiteral("CcdJumsu=450 Where CcdKey=1234"));
}

TEST_F(SlipStatements, FloatAndInterimClosing)
{
    PosSettings.giSetPosNo = 2;
    LoginUser.LogPsnKey = Cur("15");
    // InitGumRec is still empty here, so the 2 and the 15 can only come from the settings and the
    // logged-in user. The delete needs no filled record, but those two globals must be set first.
    EXPECT_EQ(gsInitGumDelSql(), QStringLiteral("Delete From InitGum Where IntPosNo=2 And IntPsnKey=15"));

    InitGumRec.IntPosNo = 2;
    InitGumRec.IntPsnKey = Cur("15");
    InitGumRec.IntDate = QStringLiteral("20210715");
    InitGumRec.IntTime = QStringLiteral("090000");
    InitGumRec.IntInitGum = Cur("12.5");
    InitGumRec.IntHab = Cur("1500");
    InitGumRec.IntNGum = Cur("-300");
    // Unlike the delete above, the insert takes the register and person from the record, so both
    // have to be copied into it. Amounts may be fractional or negative, and two spaces stand
    // before Values.
    EXPECT_EQ(gsInitGumInsSql(), QStringLiteral(" Insert Into InitGum(IntPosNo, IntPsnKey, IntDate, IntTime, IntInitGum, ") + Blanks(21)
                                     + QStringLiteral("IntHab, IntNGum, IntBGum, IntMidGum)  Values(2,15,'20210715','090000',12.5,1500,-300,0,0)"));

    const QString b24 = Blanks(24);
    // Only three fields are set, spread over the row: 7 must land 16th, '235959' 18th and the
    // final 1 20th, so a shifted column would show.
    InitGumLogRec.IntOiSang = Cur("7");
    InitGumLogRec.IntWrtTime = QStringLiteral("235959");
    InitGumLogRec.IntGuBun1 = 1;
    EXPECT_EQ(gsInitGumLogInsSql(),
              QStringLiteral(" Insert Into InitGumLog(IntYear, IntMon, IntDay, IntDate, IntSeqNo, ") + b24
                  + QStringLiteral("IntPosNo, IntPsnKey, IntInitGum, IntHab, ") + b24 + QStringLiteral("IntNGum, IntBGum, IntMidGum, IntMoney, IntCard, ") + b24
                  + QStringLiteral("IntCSobi, IntOiSang, IntWrtDate, IntWrtTime,") + b24
                  + QStringLiteral("IntGuBun, IntGuBun1) Values(0,0,0,'',0,0,0,0,0,0,0,0,0,0,0,7,'','235959',0,1)"));

    // Nothing was filled, so this pins the empty row: '' for the four texts' kind of field and 0
    // for numbers, with no gap between the commas.
    EXPECT_EQ(gsTemChitInsSql(), QStringLiteral(" Insert Into TemChit(TemDate,TemTime,TemPsnKey,TemChtNo,TemBigo,TemSss1,TemSss2,TemSss3,TemSss4,TemSss5)"
                                                " Values('','',0,0,'',0,0,0,0,0)"));
    TemDetailRec.TmdSeq = 4;
    EXPECT_EQ(gsTemDetailInsSql(), QStringLiteral(" Insert Into TemDetail(TmdDate,TmdPsnKey,TmdChtNo,TmdSeq,TmdPctDate,TmdPctChtNo,") + Blanks(23)
                                       + QStringLiteral("TmdSss1,TmdSss2,TmdSss3,TmdSss4,TmdSss5) Values('',0,0,4,'',0,0,0,0,0,0)"));
    TemInitGumRec.TmiIntTime = QStringLiteral("090000");
    // The last of the 19 columns; together with the time in fifth place it shows that the values
    // between them are neither lost nor doubled.
    TemInitGumRec.TmiSss5 = 5;
    EXPECT_EQ(gsTemInitGumInsSql(),
              QStringLiteral(" Insert Into TemInitGum(TmiDate,TmiPsnKey,TmiChtNo,TmiIntDate,TmiIntTime,TmiInitGum,TmiHab,TmiNGum,TmiBGum,TmiMidGum,") + b24
                  + QStringLiteral("TmiMoney,TmiCard,TmiCSobi,TmiOiSang,TmiSss1,TmiSss2,TmiSss3,TmiSss4,TmiSss5) Values('',0,0,'','090000',0,0,0,0,0,0,0,0,0,0,0,0,0,5)"));
}

TEST_F(SlipStatements, AuditRow)
{
    const QString cols = QStringLiteral("(PlgYear, PlgMon, PlgDay, PlgDate, PlgChtNo, PlgTime, PlgNo, PlgSeq, ") + Blanks(19)
        + QStringLiteral("PlgPosNo, PlgPsnKey, PlgSel, PlgText1, PlgText2, PlgText3, PlgSetDate, ") + Blanks(19)
        + QStringLiteral("PlgSss1, PlgSss2, PlgSss3, PlgSss4, PlgSss5) Values(");
    // A cleared record gives empty quoted texts and zeros, never NULL.
    EXPECT_EQ(gsPosLogsInsSql(0), QStringLiteral("Insert Into PosLogs") + cols + QStringLiteral("0,0,0,'',0,'',0,0,0,0,0,'','','','',0,0,0,0,0)"));
    PosLogsRec.PlgPsnKey = Cur("15");
    // The constant must print as 101, the number stored in the PlgSel column; changing its value
    // would break the match with rows already written.
    PosLogsRec.PlgSel = kLogCustomerSet;
    PosLogsRec.PlgText1 = QStringLiteral("1,77,O'Brien");
    // 106 is padded to four digits, giving PosLogs0106, while 2106 below is used as it is. The
    // month comes from the argument and not from WorkDate, which is July 2021 here.
    EXPECT_EQ(gsPosLogsInsSql(106), QStringLiteral("Insert Into PosLogs0106") + cols + QStringLiteral("0,0,0,'',0,'',0,0,0,15,101,'1,77,O''Brien','','','',0,0,0,0,0)"));
    EXPECT_TRUE(gsPosLogsInsSql(2106).startsWith(QStringLiteral("Insert Into PosLogs2106(")));
}

} // namespace
