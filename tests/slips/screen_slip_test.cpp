// Screen-print slips on either engine: the key printed on the list finds its own lines, also
// before 10 o'clock and for two lists of one second; a failing statement leaves no half list.
#include "support/db_fixture.h"
#include "support/process_state.h"

#include "core/pos_error.h"
#include "db/schema.h"
#include "slips/sale_records.h"
#include "slips/screen_slip.h"

#include <gtest/gtest.h>

namespace {

Currency C(long long v) { return Currency::fromInt(v); }

class ScreenSlipTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        PosConn.open(connText());
        for (const char* t : {"PanChitP", "PanGodsP"})
            CreateCatalogueTable(PosConn, QLatin1String(t), QLatin1String(t));
    }
    void TearDown() override
    {
        SetStatementHook({});
        PosConn.close();
        DbTest::TearDown();
    }

    static ScreenSlipHead Head()
    {
        ScreenSlipHead h;
        h.posNo = 3;
        h.trsKey = C(1);
        h.psnKey = C(7);
        h.hab = C(12345);
        h.vat = C(1122);
        h.supply = C(11223);
        return h;
    }
    // Goods on grid rows 1, 2 and 5 (row 5 tax-free), the first key given.
    static std::vector<ScreenSlipLine> Lines(long long firstKey)
    {
        std::vector<ScreenSlipLine> lines;
        for (int row : {1, 2, 5}) {
            ScreenSlipLine l;
            l.row = row;
            l.gdsKey = C(firstKey + row);
            l.qty = C(row);
            l.price = C(1000);
            l.amount = C(1000 * row);
            l.dc = C(row == 2 ? 10 : 0);
            l.tax = int16_t(row == 5 ? 1 : 0);
            lines.push_back(l);
        }
        return lines;
    }
    // What the identification number recalls: "key|seq,goods,qty,amount,tax;...".
    static QString Recall(const QString& idNo)
    {
        const QString date = QStringLiteral("20") + idNo.left(6);
        const int number = idNo.mid(6, 6).toInt();
        const Recordset head = PosConn.query(
            QStringLiteral("SELECT PctYear, PctMon, PctDay, PctChtNo, PctPosNo, PctHab, PctTax, PctGum, PctBuga, "
                           "PctNtx, PctCstKey, PctWrtDate, PctTrsKey FROM PanChitP WHERE PctDate=? AND PctChtNo=?"),
            {date, number});
        if (head.recordCount() != 1)
            return QStringLiteral("(%1 headers)").arg(head.recordCount());
        QStringList cells;
        for (int i = 0; i < head.fieldCount(); ++i)
            cells << head.getText(i);
        QStringList lines;
        for (Recordset rs = PosConn.query(
                 QStringLiteral("SELECT PcgSeqNo, PcgGdsKey, PcgSu, PcgGum, PcgDc, PcgTax, PcgYear, PcgChtNo "
                                "FROM PanGodsP WHERE PcgDate=? AND PcgChtNo=? ORDER BY PcgSeqNo"),
                 {date, number});
             !rs.eof(); rs.moveNext()) {
            QStringList l;
            for (int i = 0; i < rs.fieldCount(); ++i)
                l << rs.getText(i);
            lines << l.join(u',');
        }
        return cells.join(u',') + u'|' + lines.join(u';');
    }
    static int Rows(const char* table)
    {
        return PosConn.query(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table)).getInt(0);
    }
};

TEST_P(ScreenSlipTest, TheNumberOnTheListFindsItsOwnLines)
{
    // Before 10 o'clock: a five-digit number, while the identification keeps the leading zero.
    const QString date = QStringLiteral("20210715");
    const QString early = ChooseScreenSlipTime(date, QTime(9, 5, 7));
    EXPECT_EQ(early, QStringLiteral("090507"));
    SaveScreenSlip(date, early, Head(), Lines(100));
    EXPECT_EQ(Recall(QStringLiteral("2107150905073")),
              QStringLiteral("2021,7,15,90507,3,12345,1122,11223,12345,0,0,20210715,1|"
                             "1,101,1,1000,0,0,2021,90507;2,102,2,2000,10,0,2021,90507;5,105,5,5000,0,1,2021,90507"));

    // Two lists in one second: the second takes the next free second, and each number recalls
    // its own goods; a third takes the one after.
    const QString first = ChooseScreenSlipTime(date, QTime(10, 59, 59));
    SaveScreenSlip(date, first, Head(), Lines(200));
    const QString second = ChooseScreenSlipTime(date, QTime(10, 59, 59));
    SaveScreenSlip(date, second, Head(), Lines(300));
    const QString third = ChooseScreenSlipTime(date, QTime(10, 59, 59, 500));
    SaveScreenSlip(date, third, Head(), Lines(400));
    EXPECT_EQ((QStringList{first, second, third}), (QStringList{"105959", "110000", "110001"}));
    for (const auto& [time, key] : {std::pair{first, 201}, std::pair{second, 301}, std::pair{third, 401}})
        EXPECT_TRUE(Recall(QStringLiteral("210715") + time + u'3').contains(QStringLiteral("|1,%1,").arg(key))) << time.toStdString();
    EXPECT_EQ(Rows("PanChitP"), 4);
    EXPECT_EQ(Rows("PanGodsP"), 12);
    // Another day has its own numbers.
    EXPECT_EQ(ChooseScreenSlipTime(QStringLiteral("20210716"), QTime(10, 59, 59)), QStringLiteral("105959"));

    // A key taken all the same (the caller did not choose it): refused whole.
    EXPECT_THROW(SaveScreenSlip(date, first, Head(), Lines(500)), PosError);
    EXPECT_EQ(Rows("PanChitP"), 4);
    EXPECT_EQ(Rows("PanGodsP"), 12);
    EXPECT_EQ(PosConn.transDepth(), 0);
}

TEST_P(ScreenSlipTest, AFailingStatementLeavesNoHalfList)
{
    const QString date = QStringLiteral("20210715");
    // The header, the first line, the last line and the commit fail in turn.
    const struct {
        const char* needle;
        int nth;
    } cases[] = {{"Insert into PanChitP(", 1}, {"Insert into PanGodsP(", 1}, {"Insert into PanGodsP(", 3}, {"COMMIT", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.needle) + " " + std::to_string(c.nth));
        int seen = 0;
        const QString needle = QLatin1String(c.needle);
        SetStatementHook([&](const QString& sql) {
            if (sql.trimmed().startsWith(needle, Qt::CaseInsensitive) && ++seen == c.nth)
                throw PosError(547, QStringLiteral("refused"));
        });
        try {
            SaveScreenSlip(date, QStringLiteral("103000"), Head(), Lines(100));
            ADD_FAILURE() << "saved";
        } catch (const PosError& e) {
            EXPECT_EQ(e.number(), 547);
        }
        SetStatementHook({});
        EXPECT_EQ(Rows("PanChitP"), 0);
        EXPECT_EQ(Rows("PanGodsP"), 0);
        EXPECT_EQ(PosConn.transDepth(), 0);
    }
    // The same list saves afterwards.
    SaveScreenSlip(date, QStringLiteral("103000"), Head(), Lines(100));
    EXPECT_EQ(Rows("PanGodsP"), 3);

    // A key that is no date and time is refused before anything is written.
    EXPECT_THROW(SaveScreenSlip(QStringLiteral("2021-7-1"), QStringLiteral("103000"), Head(), Lines(100)), PosError);
    EXPECT_THROW(SaveScreenSlip(date, QStringLiteral("1030"), Head(), Lines(100)), PosError);
    EXPECT_EQ(Rows("PanChitP"), 1);
}

ZEVPOS_DB_TEST(ScreenSlipTest);

} // namespace
