// The writers send their rows with bound values; what they store must be what the statements
// written out as text store: the same value and the same kind of value in every column, for
// texts with quotes, empty texts, fractions, negatives and the widest values.
#include "writer_fixture.h"

#include "core/session.h"
#include "core/settings_store.h"
#include "slips/audit_records.h"
#include "slips/sale_records.h"
#include "slips/sale_write.h"
#include "slips/slip_write_state.h"
#include "support/isolated_dirs.h"

namespace {

using namespace writertest;

class BoundRowsTest : public WriterTest {
protected:
    // Every column of the one row that where selects, as text with its kind and null-ness.
    static QStringList Row(Connection& conn, const QString& table, const QString& where, const QString& skip)
    {
        const Recordset rs = conn.query(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE ") + where);
        EXPECT_EQ(rs.recordCount(), 1) << (table + where).toStdString();
        QStringList out;
        if (rs.recordCount() != 1)
            return out;
        for (int i = 0; i < rs.fieldCount(); ++i) {
            if (rs.fieldName(i).compare(skip, Qt::CaseInsensitive) == 0)
                continue;
            const QVariant v = rs.value(i);
            out << QStringLiteral("%1=%2:%3").arg(rs.fieldName(i), v.isNull() ? QStringLiteral("NULL") : v.toString(),
                                                  QString::fromLatin1(v.typeName()));
        }
        return out;
    }
};

TEST_P(BoundRowsTest, WrittenRowsEqualTheRowsOfTheTextStatements)
{
    FillSale();
    PanChitRec.PctCdComName = QStringLiteral("O'Neil 카드");
    PanChitRec.PctCardNo = QString();                     // empty: stored as '', as the text writes it
    PanChitRec.PctGamyNo = QStringLiteral("");
    PanChitRec.PctCmitNo = QStringLiteral("a\\'b");
    PanChitRec.PctHab = *Currency::fromDecimalText(u"1234.5678");
    PanChitRec.PctDc = *Currency::fromDecimalText(u"-0.0001");
    PanChitRec.PctTax = *Currency::fromDecimalText(u"99999999999999.9999");
    PanChitRec.PctSss1 = -32768;
    PanChitRec.PctSss4 = Currency::fromInt(12);           // money field, whole-number column
    PanListRec.PclGum01 = *Currency::fromDecimalText(u"-15000.5");
    for (int line : {1, 2}) {
        PanGodsRec.PcgYear[line] = 2021;
        PanGodsRec.PcgMon[line] = 7;
        PanGodsRec.PcgDay[line] = 15;
        PanGodsRec.PcgDate[line] = QStringLiteral("20210715");
        PanGodsRec.PcgSeqNo[line] = line;
        PanGodsRec.PcgGdsKey[line] = Currency::fromInt(100 + line);
        PanGodsRec.PcgSu[line] = *Currency::fromDecimalText(u"0.333");
        PanGodsRec.PcgDanga[line] = *Currency::fromDecimalText(u"922337203685.4775");
        PanGodsRec.PcgTax[line] = Currency::fromInt(line);
        PanGodsRec.PcgSss4[line] = 2147483647;
    }
    ASSERT_EQ(gsPanChitInsert(0, 0), QString());
    ASSERT_EQ(gsPanChitTInsert(0), QString());
    const int written = PanChitRec.PctChtNo;
    const int writtenT = PanChitTRec.PctChtNo;

    // The same rows under other numbers, sent as the statements' text.
    const int other = 900000;
    PanChitRec.PctChtNo = other;
    PanListRec.PclChtNo = other;
    SlipWriteChtNo = other;
    MainConn.execute(gsPanChitInsSql());
    MainConn.execute(gsPanListInsSql());
    MainConn.execute(gsPanGodsInsSql(2));
    PanChitTRec.PctChtNo = other;
    PanListTRec.PclChtNo = other;
    PosConn.execute(gsPanChitTInsSql());
    PosConn.execute(gsPanListTInsSql());
    PosConn.execute(gsPanGodsTInsSql(2));

    struct Case {
        bool local;
        const char* table;
        const char* numberColumn;
        const char* more;
        int number;
    };
    const Case cases[] = {
        {false, "PanChit2107", "PctChtNo", "", written},   {false, "PanList2107", "PclChtNo", "", written},
        {false, "PanGods2107", "PcgChtNo", " AND PcgSeqNo=2", written},
        {true, "PanChitT2107", "PctChtNo", "", writtenT}, {true, "PanListT2107", "PclChtNo", "", writtenT},
        {true, "PanGodsT2107", "PcgChtNo", " AND PcgSeqNo=2", writtenT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        Connection& conn = c.local ? PosConn : MainConn;
        const QString table = QLatin1String(c.table);
        const QString number = QLatin1String(c.numberColumn);
        const QStringList bound = Row(conn, table, number + QStringLiteral("=%1").arg(c.number) + QLatin1String(c.more), number);
        const QStringList text = Row(conn, table, number + QStringLiteral("=%1").arg(other) + QLatin1String(c.more), number);
        ASSERT_FALSE(bound.isEmpty());
        for (qsizetype i = 0; i < bound.size() && i < text.size(); ++i)
            EXPECT_EQ(bound[i].toStdString(), text[i].toStdString());
    }
}

// The audit writer sends its row with bound values too: the row equals the one the text of
// gsPosLogsInsSql stores, and the next row of the same key is numbered after it.
TEST_P(BoundRowsTest, AuditRowEqualsTheRowOfTheTextStatement)
{
    IsolatedDirs dirs;
    SaveSetting(QStringLiteral("goSetBFChtNo"), QStringLiteral("41"));
    struct Cashier {
        Cashier() { LoginUser.LogPsnKey = Currency::fromInt(15); }
        ~Cashier() { ClearLoginUser(); }
    } cashier;
    WritePosLog(7, kLogAccountSet, QStringLiteral("O'Neil 카드"), QString(), QStringLiteral("a\\'b"), 0);
    EXPECT_EQ(PosLogsRec.PlgSeq, 0);
    EXPECT_EQ(PosLogsRec.PlgChtNo, 41);
    PosLogsRec.PlgNo = 8;
    MainConn.execute(gsPosLogsInsSql(PosLogsMonth(PosLogsRec)));
    const QStringList bound = Row(MainConn, QStringLiteral("PosLogs2107"), QStringLiteral("PlgNo=7"), QStringLiteral("PlgNo"));
    const QStringList text = Row(MainConn, QStringLiteral("PosLogs2107"), QStringLiteral("PlgNo=8"), QStringLiteral("PlgNo"));
    ASSERT_FALSE(bound.isEmpty());
    EXPECT_EQ(bound, text);

    WritePosLog(7, kLogAccountSet, QStringLiteral("again"), QString(), QString(), 0);
    EXPECT_EQ(PosLogsRec.PlgSeq, 1);
    EXPECT_EQ(Count(MainConn, QStringLiteral("SELECT count(*) FROM PosLogs2107 WHERE PlgNo=7 AND PlgSeq=1 AND PlgText1='again'")), 1);
}

ZEVPOS_WRITER_TEST(BoundRowsTest);

} // namespace
