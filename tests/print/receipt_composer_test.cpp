// The one layout under the stored receipt file's flags: a sink that writes the file's markup gets
// every documented difference from the printed receipt without a second layout.
#include "core/cp949.h"
#include "core/settings.h"
#include "db/connection.h"
#include "devices/printer_port.h"
#include "print/receipt_composer.h"
#include "slips/card_result.h"
#include "slips/sale_records.h"
#include "support/printer_marks.h"
#include "support/process_state.h"
#include "support/receipt_memory_source.h"
#include "support/test_values.h"

#include <gtest/gtest.h>

using namespace printmarks;

namespace {


// The stored file's line format: open texts end in "||||", each command is a control line.
class MarkupOutput : public ReceiptOutput {
public:
    MarkupOutput() : ReceiptOutput(StoredFileReceiptFlags()) {}
    void line(const QString& text) override { lines << text; }
    void openText(const QString& text) override { lines << text + QStringLiteral("||||"); }
    void control(const QByteArray& bytes) override
    {
        QString l;
        for (const char b : bytes)
            l += QStringLiteral("****") + QString::number(uchar(b), 16).toUpper();
        lines << l + QStringLiteral("||||");
    }
    QStringList lines;
};

class ReceiptFileFlags : public ::testing::Test {
protected:
    void SetUp() override
    {
        PosOnLineMode = 1;
        PosSettings.giSetPosNo = 3;
        PosSettings.giSetJunPrnNone = 1;
        src.heading = StoreHeading{S("젤다마트"), S("02-123-4567"), S("서울"), S("1234567890"), S("홍길동"), S("소매"), S("잡화")};
        GdsCodeRow apple;
        apple.GcdName = S("사과");
        apple.GcdBarcode = QStringLiteral("8801234567890");
        src.goodsByKey[Currency::fromInt(101).raw()] = apple;
        PanChitRow& c = PanChitRec;
        c.PctDate = c.PctWrtdate = QStringLiteral("20210715");
        c.PctWrttime = QStringLiteral("103000");
        c.PctChtNo = 20001;
        c.PctCstKey = Currency::fromInt(55);
        c.PctHab = Currency::fromInt(3000);
        c.PctOiSang = Currency::fromInt(1000);
        c.PctCard = Currency::fromInt(2000);
        c.PctCardNo = QStringLiteral("9410123456781234");
        c.PctCmitNo = QStringLiteral("300");
        c.PctCdGubun = QStringLiteral("03");
        PanGodsRec.PcgGdsKey[1] = Currency::fromInt(101);
        PanGodsRec.PcgSu[1] = Currency::fromInt(3);
        PanGodsRec.PcgDanga[1] = Currency::fromInt(1000);
        PanGodsRec.PcgGum[1] = Currency::fromInt(3000);
        PanListRec.PclJaSangPum = Currency::fromInt(1000);
        CurrentCstRec.CcdKey = CurrentCstRec.CcdNo = Currency::fromInt(55);
        CurrentCstRec.CcdName = S("이고객");
        SlipMessage1 = S("  정상승인  ");
        call.chitDate = QStringLiteral("20210715");
        call.chitNo = 20001;
        extras.memberName = S("원모아");
        extras.memberPoints = Currency::fromInt(1500);
        extras.cashReceiptId = QStringLiteral("01012345678");
        extras.cashReceiptApproval = QStringLiteral("123456789");
    }
    void TearDown() override { ClearSaleRecords(); SlipMessage1.clear(); ClearPosSettings(); ClearDbState(); }

    QStringList Copy(int pass)
    {
        MarkupOutput out;
        ReceiptComposer(out, src, call, extras).copy(pass);
        return out.lines;
    }

    MemoryReceiptSource src;
    ReceiptCall call;
    ReceiptExtras extras;
};

// Where `want` stands in `lines` as a run of consecutive lines.
bool HasRun(const QStringList& lines, const QStringList& want)
{
    for (qsizetype i = 0; i + want.size() <= lines.size(); ++i)
        if (lines.mid(i, want.size()) == want)
            return true;
    return false;
}

TEST_F(ReceiptFileFlags, TheStoredFileDiffersOnlyWhereItsFlagsSay)
{
    const QString dw = QStringLiteral("****1B****21****20||||");
    const QString normal = QStringLiteral("****1B****21****0||||");
    const QStringList first = Copy(1);
    // Banners end their own line; the total line ends before the return to normal characters.
    EXPECT_TRUE(HasRun(first, {S("[외상판매]"), S("[카드판매]"), S("Date: 2021.07.15        Tel: 02-123-4567")}));
    EXPECT_TRUE(HasRun(first, {dw, S("총액:||||"), normal, S("       3||||"), dw, S("      3,000"), normal}));
    // No chit number while giSetJunPrnNone is 1.
    EXPECT_TRUE(first.contains(S("소매") + QString(16, u' ') + S("잡화") + QString(10, u' ')));
    EXPECT_TRUE(first.contains(S("자 사 상품권 : ") + R(QStringLiteral("1,000"), 25)));
    // The card's first copy has no customer or membership block, but the network's message.
    EXPECT_FALSE(first.join(u'\n').contains(S("고 객 바코드")));
    EXPECT_FALSE(first.join(u'\n').contains(S("원모아고객명")));
    EXPECT_TRUE(HasRun(first, {S("가맹점 번 호 : ") + R(QString(), 25), QString(40, u'-'), S("정상승인"), QString(40, u'-'),
                               S("서        명 : ")}));
    EXPECT_TRUE(HasRun(first, {QString(), S("현금영수: 010****5678"), S("승인번호: 123456789"),
                               S("식별번호: 21071502000112")}));
    EXPECT_EQ(first.mid(first.size() - 4),
              (QStringList{QString(), QString(), QStringLiteral("****1B****64****3||||"), QStringLiteral("****1B****69||||")}));

    const QStringList second = Copy(2);
    EXPECT_TRUE(HasRun(second, {S("고 객 바코드 : [    55]") + QString(17, u' '), S("고 객  성 명 : ") + R(S("이고객"), 25)}));
    EXPECT_TRUE(HasRun(second, {S("원모아고객명 : ") + R(S("원모아"), 25), S("포인트=잔액= : ") + R(QStringLiteral("1,500"), 25),
                                QString(40, u'-')}));
    EXPECT_EQ(StoredFileReceiptFlags().failureTitle, S("프린트실패(Print_File)"));
}

// The goods lines as printed: names cut by bytes (a double-byte character cut in half is a blank),
// the tax-free and points marks, the normal price, both kinds of discount, a goods row that is
// missing, characters code page 949 lacks, amounts too wide for their field.
class GoodsLines : public ::testing::Test {
protected:
    void SetUp() override
    {
        PosOnLineMode = 1;
        Goods(1, S("농심 신라면 큰사발 멀티팩 오리지널매운맛"), {}, QStringLiteral("8801043012345"), 0, 0);
        Goods(2, S("A가나다라마바사아자"), {}, {}, 1500, 1);
        Goods(3, S("우유"), QStringLiteral("1L"), QStringLiteral("8801234000003"), 0, 0);
        Goods(5, S("😀é똠"), {}, QStringLiteral("1234567890123456"), 0, 0);
        Line(1, 1, "2", "1200", "2400", 0);
        Line(2, 2, "1", "1000", "1000", 1);
        Line(3, 3, "3", "1000", "2500", 0);
        Line(4, 5, "1.5", "1000", "1500", 0);
        Line(5, 4, "1", "123456789", "123456789", 0);   // no such goods
        call.chitDate = QStringLiteral("20210715");
    }
    void TearDown() override { ClearSaleRecords(); ClearDbState(); }

    void Goods(int key, const QString& name, const QString& kyg, const QString& barcode, int mech, int16_t noPoints)
    {
        GdsCodeRow& g = src.goodsByKey[Currency::fromInt(key).raw()];
        g.GcdKey = g.GcdNo = Currency::fromInt(key);
        g.GcdName = name;
        g.GcdKyg = kyg;
        g.GcdBarcode = barcode;
        g.GcdMech = Currency::fromInt(mech);
        g.GcdPSel3 = noPoints;
    }
    static void Line(int line, int key, const char* su, const char* danga, const char* gum, int tax)
    {
        PanGodsRec.PcgGdsKey[line] = Currency::fromInt(key);
        PanGodsRec.PcgSu[line] = *Currency::fromDecimalText(QString::fromLatin1(su));
        PanGodsRec.PcgDanga[line] = *Currency::fromDecimalText(QString::fromLatin1(danga));
        PanGodsRec.PcgGum[line] = *Currency::fromDecimalText(QString::fromLatin1(gum));
        PanGodsRec.PcgTax[line] = Currency::fromInt(tax);
    }
    QByteArray Print()
    {
        CapturePrinterSink sink;
        PrinterJob job(sink);
        PrinterReceiptOutput out(job);
        ReceiptComposer(out, src, call).copy(2);
        out.flush();
        return sink.bytes;
    }
    static QStringList Lines(const QByteArray& bytes) { return FromCp949(bytes).split(QStringLiteral("\r\n")); }

    MemoryReceiptSource src;
    ReceiptCall call;
};

TEST_F(GoodsLines, PrintByteExact)
{
    GdsCodeRec.GcdName = S("앞의 상품");
    const QByteArray bytes = Print();
    EXPECT_TRUE(HasRun(Lines(bytes), {
        S("  1: 농심 신라면 큰사발 멀티팩 오리지널 "),
        S("8801043012345    2     1,200       2,400"),
        S("  2*@A가나다라마바사아 [정상단가]  1,500"),
        S("2                1   1,000Dc33%    1,000"),
        S("  3: 우유[1L]                           "),
        S("8801234000003    3   1,000Dc17%    2,500"),
        S("  4: ??똠                               "),
        S("1234567890123    2     1,000       1,500"),
        S("  5: "),
        S("0                1********** 123,456,789"),
        QString(40, u'-'),
    })) << Lines(bytes).join(u'\n').toStdString();
    // The pair and the character the code page lacks are one "?" each; 똠 is its two bytes.
    EXPECT_TRUE(bytes.contains(QByteArray("\r\n  4: ??\x8c\x63     ")));
    // The last line's goods row stays, here none: GdsCodeRec is cleared.
    EXPECT_TRUE(GdsCodeRec.GcdName.isEmpty());
    EXPECT_TRUE(GdsCodeRec.GcdKey.isZero());
}

TEST_F(GoodsLines, SettingsLeaveOutTheNormalPriceAndTheDiscount)
{
    src.ints[QStringLiteral("PosMechDisp")] = 1;
    src.ints[QStringLiteral("PosDcPrint")] = 1;
    const QStringList lines = Lines(Print());
    EXPECT_TRUE(HasRun(lines, {S("  2*@A가나다라마바사아자") + QString(16, u' '),
                               S("2                1     1,000       1,000"),
                               S("  3: 우유[1L]                           "),
                               S("8801234000003    3     1,000       2,500")}))
        << lines.join(u'\n').toStdString();
    src.ints.clear();
    Line(5, 3, "1", "1000", "1000", 0);   // the last line's goods stay
    (void)Print();
    EXPECT_EQ(GdsCodeRec.GcdName, S("우유"));
}

// The printer output sends a copy in one write at its cut and the rest at the flush; when
// composing stops on a failure, the lines composed before it go out and the open text does not.
TEST(PrinterReceiptOutput, ACopyGoesOutAtItsCutAndWholeLinesWhenComposingStops)
{
    CapturePrinterSink sink;
    {
        PrinterJob job(sink);
        PrinterReceiptOutput out(job);
        out.line(S("가"));
        out.openText(S("b"));
        out.control(ReceiptPrinterCommands::DoubleWidth);
        EXPECT_EQ(sink.writes, 0);
        out.control(ReceiptPrinterCommands::Cut);
        EXPECT_EQ(sink.writes, 1);
        EXPECT_EQ(sink.bytes, QByteArray("\xb0\xa1\r\nb\x1b\x21\x20\x1b\x69"));
        out.line(S("c"));
        out.flush();
        EXPECT_EQ(sink.writes, 2);
        out.flush();
        EXPECT_EQ(sink.writes, 2);   // nothing left, nothing written
    }
    sink.bytes.clear();
    const auto composeAndFail = [&] {
        PrinterJob job(sink);
        PrinterReceiptOutput out(job);
        out.line(S("x"));
        out.control(ReceiptPrinterCommands::Normal);
        out.line(S("y"));
        out.openText(S("open"));
        throw PosError(-1, QStringLiteral("lost"), PosError::ConnectionLost);
    };
    EXPECT_THROW(composeAndFail(), PosError);
    EXPECT_EQ(sink.bytes, QByteArray("x\r\n\x1b\x21\x00y\r\n", 9));
    EXPECT_FALSE(sink.isOpen());
}

} // namespace
