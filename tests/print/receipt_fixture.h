/*
 * Gives receipt tests one known shop and sale to print and compare. SetUp writes the shop's rows
 * to the database and fills the login and settings state. A test then fills the global records
 * PanChitRec and PanGodsRec through Line and Totals, and Write commits them and hands back the
 * slip number. Reprint empties those records and prints from the database, while Heading and
 * Footer build the lines to expect. The records are shared globals, so what a test sets stays
 * until something clears or overwrites it.
 */
#pragma once
// The store, cashier, goods, customer and partners a printed or stored receipt reads, on the
// slip writers' databases (online on either engine, or offline on the local file), and the sale
// records written as the tender window commits them. Expected bytes are written as text lines
// with the printer commands as marks (support/printer_marks.h).
#include "slips/writer_fixture.h"

#include "core/cp949.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/settings_store.h"
#include "db/schema.h"
#include "devices/printer_port.h"
#include "print/receipt_print.h"
#include "slips/card_result.h"
#include "slips/goods_customer_records.h"
#include "slips/sale_records.h"
#include "slips/sale_write.h"
#include "support/isolated_dirs.h"
#include "support/printer_marks.h"
#include "support/test_values.h"

using namespace writertest;
using namespace printmarks;

namespace {


const QString kPaperEnd = QStringLiteral("\r\n\r\n{F}\r\n{C}");

class ReceiptSlipTest : public WriterTest {
protected:
    void SetUp() override
    {
        WriterTest::SetUp();
        // A skip or fatal failure inside the base SetUp returns only from that function, so
        // without this check the inserts below would run on a set-up that was never finished.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Offline this step is left out, so the inserts below need both tables to be there
        // already.
        if (!offline())
            for (const char* t : {"GdsCode", "ComCode"})
                CreateCatalogueTable(MainConn, QLatin1String(t), QLatin1String(t));
        // ComName and ComPrtName differ on purpose: Heading expects 젤다마트, so a receipt that took
        // ComName would fail.
        InsertRow(MainConn, QStringLiteral("ComCode"),
                  {{QStringLiteral("ComName"), S("젤다")}, {QStringLiteral("ComPrtName"), S("젤다마트")},
                   {QStringLiteral("ComTel"), S("02-123-4567")}, {QStringLiteral("ComAddr"), S("서울 중구 1")},
                   {QStringLiteral("ComSaupNo"), S("1234567890")}, {QStringLiteral("ComPsn"), S("홍길동")},
                   {QStringLiteral("ComUptae"), S("소매")}, {QStringLiteral("ComJongmok"), S("잡화")}});
        // Key 7 and number 1007 differ, so Footer's 01007 can come only from the number.
        InsertRow(MainConn, QStringLiteral("PsnCode"),
                  {{QStringLiteral("PcdKey"), 7}, {QStringLiteral("PcdNo"), 1007}, {QStringLiteral("PcdName"), S("김계산")}});
        Goods(101, S("사과"), QString(), S("8801234567890"), 1000, 0);
        Goods(102, S("우유"), S("1L"), QString(), 0, 1);
        // The single-byte A puts each double-byte character at an odd offset, so a cut after an
        // even number of bytes splits one in half.
        Goods(103, S("A가나다라마바사아자차카타파하가나다"), QString(), QString(), 0, 0);
        InsertRow(MainConn, QStringLiteral("CstCode"),
                  {{QStringLiteral("CcdKey"), 55}, {QStringLiteral("CcdNo"), 55}, {QStringLiteral("CcdName"), S("이고객")},
                   {QStringLiteral("CcdBarcode"), S("2000000000055")}, {QStringLiteral("CcdVelda"), 12000},
                   {QStringLiteral("CcdJumsu"), 812}});
        InsertRow(MainConn, QStringLiteral("TrsCode"),
                  {{QStringLiteral("TcdKey"), 5}, {QStringLiteral("TcdNo"), 1234}, {QStringLiteral("TcdName"), S("대박상회")}});
        InsertRow(MainConn, QStringLiteral("TrsCode"),
                  {{QStringLiteral("TcdKey"), 6}, {QStringLiteral("TcdNo"), 1235}, {QStringLiteral("TcdName"), S("새상회")}});
        SetRegInt(QStringLiteral("PosChitNoSeq"), 1);
        SetRegChar(QStringLiteral("PosPrnMsg1"), S("감사합니다"));
        SaleTrs = {Currency::fromInt(88000), Currency::fromInt(88000), S("일반")};
        // Same number and name as the PsnCode row, so the cashier line reads alike from either
        // source.
        LoginUser.PcdNo = Currency::fromInt(1007);
        LoginUser.PcdName = S("김계산");
    }

    void Goods(int key, const QString& name, const QString& kyg, const QString& barcode, int mech, int noPoints)
    {
        InsertRow(MainConn, QStringLiteral("GdsCode"),
                  {{QStringLiteral("GcdKey"), key}, {QStringLiteral("GcdNo"), key}, {QStringLiteral("GcdName"), name},
                   {QStringLiteral("GcdKyg"), kyg}, {QStringLiteral("GcdBarcode"), barcode},
                   {QStringLiteral("GcdMech"), mech}, {QStringLiteral("GcdPSel3"), noPoints}});
    }
    static void SetRegChar(const QString& key, const QString& text)
    {
        // Deleting first makes this a replace: a test may set PosPrnMsg1 again after SetUp, and
        // the key still has one row.
        MainConn.execute(QStringLiteral("DELETE FROM ZevRegistry WHERE regKey=?"), {key});
        InsertRow(MainConn, QStringLiteral("ZevRegistry"), {{QStringLiteral("regKey"), key}, {QStringLiteral("regChar"), text}});
    }

    // Fills one index and leaves the others alone. The amount is passed in, not worked out, so a
    // discounted line is possible: 3 at 1000 with gum 2500.
    static void Line(int line, int key, int su, int danga, int gum, int tax = 0)
    {
        PanGodsLines& g = PanGodsRec;
        g.PcgYear[line] = 2021;
        g.PcgMon[line] = 7;
        g.PcgDay[line] = 15;
        g.PcgDate[line] = QStringLiteral("20210715");
        g.PcgSeqNo[line] = line;
        g.PcgGdsKey[line] = Currency::fromInt(key);
        g.PcgSu[line] = Currency::fromInt(su);
        g.PcgDanga[line] = Currency::fromInt(danga);
        g.PcgGum[line] = Currency::fromInt(gum);
        g.PcgTax[line] = Currency::fromInt(tax);
    }
    static void Totals(int hab, int gum, int buga, int ntx, int received, int change)
    {
        PanChitRow& c = PanChitRec;
        c.PctHab = Currency::fromInt(hab);
        c.PctGum = Currency::fromInt(gum);
        c.PctBuga = Currency::fromInt(buga);
        c.PctNtx = Currency::fromInt(ntx);
        c.PctRGum = Currency::fromInt(received);
        c.PctCGum = Currency::fromInt(change);
        // Cash kept is what was received less the change: 5000 with 2000 back gives 3000. A test
        // with another tender must overwrite PctMoney after this call.
        c.PctMoney = Currency::fromInt(received - change);
    }

    // Writes the sale in the records as the tender window commits it; returns its number.
    int32_t Write()
    {
        MainConn.beginTrans();
        PosConn.beginTrans();
        QString r = gsPanChitInsert(1, 0);
        // An empty string means success, so the second insert runs only if the first went through,
        // and r keeps the first error.
        if (r.isEmpty())
            r = gsPanChitTInsert(1);
        // ASSERT_EQ cannot be used in a function that returns a value. After a mismatch the test
        // goes on and both transactions are still ended.
        EXPECT_EQ(r, QString());
        MainConn.commitTrans();
        PosConn.commitTrans();
        return PanChitRec.PctChtNo;
    }

    // Reloads and prints the slip (kind 6, the reprint of the sales screen).
    std::vector<std::string> Reprint(int32_t chitNo)
    {
        // With the records emptied, the final argument 1 has the slip loaded again, so the output
        // shows what was stored and not what the test left in memory.
        ClearSaleRecords();
        EXPECT_EQ(PrintReceiptTo(sink, QStringLiteral("20210715"), chitNo, kReceiptReprint, 1), ReceiptOutcome::Printed);
        EXPECT_TRUE(services.msg.boxes.empty());
        EXPECT_FALSE(sink.isOpen());
        return Readable(sink.bytes);
    }

    // The store heading of every copy, the banners after the store name.
    QStringList Heading(const QStringList& banners, const char* chit6) const
    {
        QStringList out;
        if (offline())
            out << S("{W}[오 프 라 인 모 드]{N}");
        out << S("{W}젤다마트");
        // The return to normal characters opens whichever line follows the store name: the first
        // banner, or the date line when there are no banners.
        QString lead = QStringLiteral("{N}");
        for (const QString& b : banners) {
            out << lead + b;
            lead.clear();
        }
        // The last text line is 20 + 14 columns plus chit6, so chit6 needs six characters, blanks
        // included, to fill the 40.
        out << lead + S("Date: 2021.07.15        Tel: 02-123-4567") << S("Time:10:30:00") << P("서울 중구 1", 40)
            << S("123-45-67890        ") + P("홍길동", 20) << P("소매", 20) + P("잡화", 14) + S(chit6)
            << S("{W}{N}") + D;
        return out;
    }
    // Legend, cashier, reprint time, message and identification number.
    static QStringList Footer(bool reprint, const char* id, bool legend = true)
    {
        QStringList out;
        if (legend)
            out << S("상품명 앞 *표시는 면세제품임.") << S("상품명 앞 @표시는 고객점수제외 제품임.");
        out << S("계 산 원:00003-01007(") + P("김계산", 18) + u')';
        if (reprint)
            out << S("발행일시 : 2021년07월15일-10시30분00초");
        out << D << S("감사합니다") << QString() << S("식별번호: ") + S(id) << QString();
        return out;
    }

    // Being a member, it exists before SetUp writes settings and outlasts TearDown.
    IsolatedDirs dirs;   // a settings store of the test's own
    CapturePrinterSink sink;
};

} // namespace
