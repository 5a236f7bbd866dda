// The return loader: a written slip read back dated today, without its number, negated in exactly
// the listed fields, lines in their written order; on both engines.
#include "support/process_state.h"
#include "support/store_fixture.h"

#include "core/session.h"
#include "db/table_catalogue.h"
#include "slips/card_result.h"
#include "slips/goods_customer_records.h"
#include "slips/return_loader.h"
#include "slips/sale_records.h"
#include "slips/sale_totals.h"
#include "slips/slip_reader.h"
#include "slips/work_mode.h"
#include "support/test_values.h"

#include <QMap>
#include <QSet>
#include <QStringList>

namespace {

// Picked by the field's C++ type, so one generic walk can bind a whole record. A field of a type
// outside these four needs its own overload here and in Show before the walks can handle it.
SqlValue Bind(int16_t v) { return SqlValue(int(v)); }
SqlValue Bind(int32_t v) { return SqlValue(int(v)); }
SqlValue Bind(Currency v) { return SqlValue(v); }
SqlValue Bind(const QString& v) { return SqlValue(v); }

// Fields are compared as text, which lets one map hold integers, amounts and strings side by side
// and makes a failure readable.
QString Show(int16_t v) { return QString::number(v); }
QString Show(int32_t v) { return QString::number(v); }
QString Show(Currency v) { return v.toString(); }
QString Show(const QString& v) { return v; }

// Every field a different value that is not 0: seed*100 + field number, with a fraction for money
// held in a money column.
template <class R, class Walk>
void FillDistinct(R& r, const char* table, int seed, Walk walk)
{
    // The catalogue knows the undated name, such as PanChit, and not the month's table
    // PanChit2106. The definition is dereferenced below for every Currency field, so the name must
    // be one the catalogue has.
    const db::TableDef* def = db::FindTableDef(QString::fromLatin1(table));
    int i = 0;
    walk(r, [&](const char* name, auto& v) {
        // Counting before use keeps the first field off a round hundred: with seed 1 the fields
        // get 101, 102, 103 and so on. A 0 would look the same negated or not and hide a missing
        // sign change.
        ++i;
        using T = std::remove_reference_t<decltype(v)>;
        if constexpr (std::is_same_v<T, Currency>) {
            const db::ColumnDef* col = db::FindColumnDef(*def, QString::fromLatin1(name));
            const bool money = col && (col->type == db::SqlType::Money || col->type == db::SqlType::SmallMoney);
            // Raw units are ten-thousandths, so 2500 is a quarter: field 5 of seed 1 becomes
            // 105.25 in a money column and 105 elsewhere. A name without a column definition also
            // gets the whole number.
            v = Currency::fromRaw((seed * 100 + i) * 10000LL + (money ? 2500 : 0));
        }
        else if constexpr (std::is_same_v<T, QString>)
            v = QStringLiteral("T%1").arg(seed * 100 + i);
        else
            v = T(seed * 100 + i);
    });
}

// Field name to shown value.
template <class R, class Walk>
QMap<QString, QString> Fields(R& r, Walk walk)
{
    // Keyed by plain column name. For goods lines the walk visits one slot, so the same names come
    // back for each line and the maps of two lines stay separate.
    QMap<QString, QString> out;
    walk(r, [&](const char* name, auto& v) { out.insert(QLatin1String(name), Show(v)); });
    return out;
}

QString Neg(const QString& v)
{
    // Parsed and shown again through Currency, so the text has the same form as Show gives. The
    // parse result is dereferenced unchecked: only fields with numeric text may stand in a negated
    // set.
    return (-*Currency::fromDecimalText(v)).toString();
}

// Each test writes a slip into the June tables, calls LoadReturnChit and looks at the process-wide
// records it fills. RecalledSlip says which slip to read and WorkDate gives the new date;
// writeSlip keeps the written values in the caller's records so that expectLoaded can compare
// field by field.
class ReturnLoaderTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        // A skip in the base SetUp returns only from that method, so this one has to stop by
        // itself before it touches the tables.
        if (IsSkipped())
            return;
        // A pair gives the catalogue name and the month's table to create from it. Only the tables
        // of June exist, so the loader has to go by the recalled slip's month and not by the work
        // month, July.
        createTables({"PanChit:PanChit2106", "PanList:PanList2106", "PanGods:PanGods2106", "TrsCode", "CstCode",
                      "ZevRegistry"});
        // Month and day both differ from the slip's 30 June, so a field that kept its old date
        // shows up.
        WorkDate = {2021, 7, 1};
        SaleWorkMode = 2;
        RecalledSlip = {2021, 6, 30, 57};
        // Keys 7 and 44 are the ones writeSlip puts into PctTrsKey and PctCstKey. The numbers 123
        // and 4400 differ from the keys, so a mix-up of key and number is noticed.
        insert(QStringLiteral("TrsCode"), {{"TcdKey", C(7)}, {"TcdNo", C(123)}, {"TcdName", u"거래처갑"}});
        insert(QStringLiteral("CstCode"), {{"CcdKey", C(44)}, {"CcdNo", C(4400)}, {"CcdName", u"홍길동"}});
    }
    void TearDown() override
    {
        // These records outlive the test object; left filled, they would leak into the next test
        // in the same process.
        ClearWorkMode();
        SaleQuantityTotal = Currency();
        ClearSaleRecords();
        ClearCardResult();
        StoreTest::TearDown();
    }

    template <class R, class Walk>
    void insertRecord(const QString& table, R& r, Walk walk)
    {
        // Column names, marks and arguments are gathered in a single walk, which keeps the three
        // lists in step. The table and column names go into the text because only values can be
        // bound.
        QStringList cols, marks;
        SqlArgs args;
        walk(r, [&](const char* name, auto& v) {
            cols << QLatin1String(name);
            marks << QStringLiteral("?");
            args.push_back(Bind(v));
        });
        conn().execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, cols.join(u','), marks.join(u',')),
                       args);
    }
    static auto rowWalk()
    {
        // The record's own static each does the visiting. The type has to be stripped of its
        // reference first, as decltype of a reference parameter cannot be used to name a static
        // member.
        return [](auto& r, auto&& f) { std::remove_reference_t<decltype(r)>::each(r, f); };
    }
    static auto lineWalk(int line)
    {
        // The line is captured by value because the lambda is used after this function has
        // returned. Only that slot of each array is visited.
        return [line](auto& r, auto&& f) { std::remove_reference_t<decltype(r)>::each(r, line, f); };
    }

    // The recalled slip 57 of 30 June with three lines written as 3, 1, 2, and slip 58 beside it.
    void writeSlip(PanChitRow& chit, PanListRow& list, PanGodsLines& lines)
    {
        // The filling overwrites every field, so it has to come before the date, number and keys
        // that the loader searches by.
        FillDistinct(chit, "PanChit", 1, rowWalk());
        chit.PctYear = 2021, chit.PctMon = 6, chit.PctDay = 30, chit.PctDate = QStringLiteral("20210630");
        chit.PctChtNo = 57;
        chit.PctTrsKey = C(7);
        chit.PctCstKey = C(44);
        chit.PctCard = C(5000);
        chit.PctCdGubun = QStringLiteral("03");
        chit.PctCardNo = QStringLiteral("9410-12**-****-3456");
        chit.PctCardDate = QStringLiteral("2512");
        chit.PctCmitNo = QStringLiteral("30012345");
        chit.PctCmitDate = QStringLiteral("210630");
        insertRecord(QStringLiteral("PanChit2106"), chit, rowWalk());
        PanChitRow other = chit;
        other.PctChtNo = 58;
        insertRecord(QStringLiteral("PanChit2106"), other, rowWalk());

        FillDistinct(list, "PanList", 2, rowWalk());
        list.PclDate = QStringLiteral("20210630");
        list.PclChtNo = 57;
        insertRecord(QStringLiteral("PanList2106"), list, rowWalk());

        for (int seq : {3, 1, 2}) {
            // The seeds 13, 11 and 12 keep the lines apart: the first field is 1301, 1101 or 1201.
            // Only slot seq is touched, so the slots filled before keep their values.
            FillDistinct(lines, "PanGods", 10 + seq, lineWalk(seq));
            lines.PcgDate[seq] = QStringLiteral("20210630");
            lines.PcgChtNo[seq] = 57;
            lines.PcgSeqNo[seq] = seq;
            insertRecord(QStringLiteral("PanGods2106"), lines, lineWalk(seq));
        }
        // Three units at 1,000 less 300.
        lines.PcgSu[2] = C(3);
        lines.PcgDanga[2] = C(1000);
        lines.PcgGum[2] = C(2700);
        lines.PcgDc[2] = C(300);
        conn().execute(QStringLiteral("UPDATE PanGods2106 SET PcgSu=3, PcgDanga=1000, PcgGum=2700, PcgDc=300 "
                                      "WHERE PcgChtNo=57 AND PcgSeqNo=2"));
        PanGodsLines otherLine = lines;
        otherLine.PcgChtNo[1] = 58;
        insertRecord(QStringLiteral("PanGods2106"), otherLine, lineWalk(1));
    }

    // Every field as written, except the re-dated ones, the cleared number and the negated ones.
    void expectLoaded(const QMap<QString, QString>& written, const QMap<QString, QString>& loaded,
                      const QSet<QString>& negated, const QMap<QString, QString>& redated)
    {
        // The walk is over the written fields; a name the loaded map lacks reads as empty text and
        // fails against the written value.
        for (auto it = written.cbegin(); it != written.cend(); ++it) {
            SCOPED_TRACE(it.key().toStdString());
            // Re-dating is looked at first, so a field in both sets is held to its new date or
            // number and not to a negated one.
            if (redated.contains(it.key()))
                EXPECT_EQ(loaded[it.key()], redated[it.key()]);
            else if (negated.contains(it.key()))
                EXPECT_EQ(loaded[it.key()], Neg(it.value()));
            else
                EXPECT_EQ(loaded[it.key()], it.value());
        }
    }
};

// The negated sets below are exact in both directions: a listed field must change its sign, and
// one outside them must come back as written unless it is re-dated. When the loader negates
// another field, its name has to be added here.
TEST_P(ReturnLoaderTest, WrittenSlipComesBackNegatedInExactlyItsListedFields)
{
    PanChitRow chit;
    PanListRow list;
    PanGodsLines lines;
    writeSlip(chit, list, lines);

    LoadReturnChit();

    const QMap<QString, QString> today = {{QStringLiteral("Year"), QStringLiteral("2021")},
                                          {QStringLiteral("Mon"), QStringLiteral("7")},
                                          {QStringLiteral("Day"), QStringLiteral("1")},
                                          {QStringLiteral("Date"), QStringLiteral("20210701")},
                                          {QStringLiteral("ChtNo"), QStringLiteral("0")}};
    // Joins the prefix to the common endings: "Pct" gives PctDate as 20210701 and PctChtNo as 0. A
    // name the record does not have does no harm, since expectLoaded asks only for written fields.
    auto redated = [&](const char* prefix) {
        QMap<QString, QString> out;
        for (auto it = today.cbegin(); it != today.cend(); ++it)
            out.insert(QLatin1String(prefix) + it.key(), it.value());
        return out;
    };

    expectLoaded(Fields(chit, rowWalk()), Fields(PanChitRec, rowWalk()),
                 {QStringLiteral("PctHab"), QStringLiteral("PctTax"), QStringLiteral("PctGum"), QStringLiteral("PctBuga"), QStringLiteral("PctNtx"), QStringLiteral("PctRGum"), QStringLiteral("PctCGum"),
                  QStringLiteral("PctMoney"), QStringLiteral("PctDc"), QStringLiteral("PctCard"), QStringLiteral("PctOiSang"), QStringLiteral("PctCSobi"), QStringLiteral("PctSss4")},
                 redated("Pct"));
    expectLoaded(Fields(list, rowWalk()), Fields(PanListRec, rowWalk()),
                 {QStringLiteral("PclJaSangPum"), QStringLiteral("PclTaSangPum"), QStringLiteral("PclGum01"), QStringLiteral("PclGum02"), QStringLiteral("PclGum05"),
                  QStringLiteral("PclGum06"), QStringLiteral("PclGum07")},
                 redated("Pcl"));
    for (int line = 1; line <= 3; ++line) {
        SCOPED_TRACE(line);
        expectLoaded(Fields(lines, lineWalk(line)), Fields(PanGodsRec, lineWalk(line)),
                     {QStringLiteral("PcgSu"), QStringLiteral("PcgMoneysu"), QStringLiteral("PcgCardsu"), QStringLiteral("PcgGum"), QStringLiteral("PcgMoneygum"),
                      QStringLiteral("PcgCardgum"), QStringLiteral("PcgDc")},
                     redated("Pcg"));
    }
    EXPECT_EQ(PanGodsRec.PcgGdsKey[4], Currency());

    // Three units at 1,000 less 300 come back as -3 for -2,700 with the price kept.
    EXPECT_EQ(PanGodsRec.PcgSu[2], C(-3));
    EXPECT_EQ(PanGodsRec.PcgDanga[2], C(1000));
    EXPECT_EQ(PanGodsRec.PcgGum[2], C(-2700));
    EXPECT_EQ(PanGodsRec.PcgDc[2], C(-300));
    // The total stays positive: it is the sum of the quantities as written, although the
    // quantities in the loaded lines are negative.
    EXPECT_EQ(SaleQuantityTotal, lines.PcgSu[1] + lines.PcgSu[2] + lines.PcgSu[3]);

    // The recalled amount keeps the sign of the sale, 5,000, while the approval result carries the
    // negated -5,000. The instalment text "03" becomes the number 3, and the approval date stays
    // 210630 although the slip itself is re-dated.
    EXPECT_EQ(RecalledCardAmount, C(5000));
    EXPECT_EQ(CardApprovalResult.ApprovedAmount, C(-5000));
    EXPECT_EQ(CardApprovalResult.CardNo, chit.PctCardNo);
    EXPECT_EQ(CardApprovalResult.CardExpiry, QStringLiteral("2512"));
    EXPECT_EQ(CardApprovalResult.Instalments, 3);
    EXPECT_EQ(CardApprovalResult.ApprovalNo, QStringLiteral("30012345"));
    EXPECT_EQ(CardApprovalResult.ApprovalDate, QStringLiteral("210630"));

    EXPECT_EQ(SaleTrs.TcdKey, C(7));
    EXPECT_EQ(SaleTrs.TcdNo, C(123));
    EXPECT_EQ(SaleTrs.TcdName, QStringLiteral("거래처갑"));
    EXPECT_EQ(CurrentCstRec.CcdKey, C(44));
    EXPECT_EQ(CurrentCstRec.CcdName, QStringLiteral("홍길동"));
}

// Lines used to come in whatever order the database gave them.
TEST_P(ReturnLoaderTest, LinesComeInLineNumberOrder)
{
    PanChitRow chit;
    PanListRow list;
    PanGodsLines lines;
    writeSlip(chit, list, lines);
    LoadReturnChit();
    for (int line = 1; line <= 3; ++line) {
        EXPECT_EQ(PanGodsRec.PcgSeqNo[line], line);
        // The goods key is compared as well, because line numbers handed out afresh while loading
        // would pass the check above even with the lines in the wrong order.
        EXPECT_EQ(PanGodsRec.PcgGdsKey[line], lines.PcgGdsKey[line]);
    }
}

TEST_P(ReturnLoaderTest, SlipNotFoundLeavesEverythingCleared)
{
    PanChitRow chit;
    PanListRow list;
    PanGodsLines lines;
    writeSlip(chit, list, lines);
    // Slips 57 and 58 exist and 99 does not. The records are then filled with leftovers, so the
    // checks below tell a real clearing from records that were empty anyway.
    RecalledSlip.ChtNo = 99;
    PanGodsRec.PcgGdsKey[1] = C(5);
    SaleQuantityTotal = C(9);
    RecalledCardAmount = C(9);
    CurrentCstRec.CcdKey = C(9);

    LoadReturnChit();
    EXPECT_EQ(PanChitRec.PctHab, Currency());
    EXPECT_EQ(PanChitRec.PctDate, QString());
    EXPECT_EQ(PanListRec.PclGum01, Currency());
    EXPECT_EQ(PanGodsRec.PcgGdsKey[1], Currency());
    EXPECT_EQ(SaleQuantityTotal, Currency());
    EXPECT_EQ(RecalledCardAmount, Currency());
    EXPECT_EQ(SaleTrs.TcdKey, Currency());
    // A cleared TcdName reads "0" and not empty text.
    EXPECT_EQ(SaleTrs.TcdName, QStringLiteral("0"));
    EXPECT_EQ(CurrentCstRec.CcdKey, Currency());
}

TEST_P(ReturnLoaderTest, MoreThan150LinesIsAnError)
{
    PanGodsLines lines;
    // The lines go in under one transaction, committed before the load. No PanChit row is written:
    // a missing header alone raises nothing, as the test above shows, so the error comes from the
    // number of lines.
    TransScope t(conn());
    for (int seq = 1; seq <= 151; ++seq) {
        // Slot 1 is used again for each row; only the line number and goods key move on, up to
        // 151, one past the limit.
        lines.PcgDate[1] = QStringLiteral("20210630");
        lines.PcgChtNo[1] = 57;
        lines.PcgSeqNo[1] = seq;
        lines.PcgGdsKey[1] = C(seq);
        insertRecord(QStringLiteral("PanGods2106"), lines, lineWalk(1));
    }
    t.commit();
    EXPECT_THROW(LoadReturnChit(), PosError);
}

ZEVPOS_DB_TEST(ReturnLoaderTest);

} // namespace
