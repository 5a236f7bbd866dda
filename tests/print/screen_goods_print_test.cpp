// The screen goods print byte for byte: one copy with a tax-free line, a line kept out of points
// and a returned line, with and without the barcode, without a store row; the VAT split and the
// copy question's answers at their edges.
#include "devices/printer_port.h"
#include "print/receipt_output.h"
#include "print/screen_goods_print.h"
#include "support/printer_marks.h"

#include <gtest/gtest.h>

using namespace printmarks;

namespace {

QString S(const char* utf8) { return QString::fromUtf8(utf8); }
Currency C(long long v) { return Currency::fromInt(v); }
const QString D(40, u'-');

ScreenPrintCopy Fixture()
{
    ScreenPrintCopy c;
    c.store = StoreHeading{S("젤다마트"), S("02-123-4567"), S(" 서울 중구 1 "), S("1234567890"), S("홍길동"), S("소매"),
                           S("잡화")};
    c.date = QStringLiteral("20210715");
    c.posNo = 3;
    c.idNo = ScreenPrintIdNo(c.date, QStringLiteral("103000"), c.posNo);
    c.goods = {
        {1, QStringLiteral("8801234567890"), S("사과"), C(2), C(1000), C(2000), false, false},
        {2, QStringLiteral("102"), S("두부"), C(1), C(700), C(700), true, false},
        // Row 5 after two empty rows: the gap shows in the numbers.
        {5, QStringLiteral("8809"), S("우유"), C(-1), C(1500), C(-1500), false, true},
    };
    c.habCaption = QStringLiteral("1,200");
    c.suCaption = QStringLiteral("2");
    c.cashierNo = C(12);
    c.cashierName = S("김계산");
    c.messages = {S("감사합니다"), QString(), S("또 오세요"), QString(), QString()};
    return c;
}

QByteArray Print(const ScreenPrintCopy& c)
{
    CapturePrinterSink sink;
    {
        PrinterJob job(sink);
        PrinterReceiptOutput out(job);
        ComposeScreenGoodsCopy(out, c);
        out.flush();
    }
    return sink.bytes;
}

QStringList Heading()
{
    return {QStringLiteral("{W}") + QString(7, u' ') + S("젤다마트") + QString(5, u' '),
            QStringLiteral("{N}") + S("[화 면 상 품 인 쇄]"),
            QStringLiteral("Date: 2021.07.15        Tel: 02-123-4567"),
            P("서울 중구 1", 40),
            P("123-45-67890", 20) + P("홍길동", 20),
            P("소매", 20) + P("잡화", 14) + QStringLiteral("     3")};
}

QStringList Body()
{
    return {D,
            QStringLiteral("  1: ") + P("사과", 34),
            QStringLiteral("8801234567890") + R("2", 5) + R("1,000", 10) + R("2,000", 12),
            QStringLiteral("  2* ") + P("두부", 34),
            P("102", 13) + R("1", 5) + R("700", 10) + R("700", 12),
            QStringLiteral("  5:@") + P("우유", 34),
            P("8809", 13) + R("-1", 5) + R("1,500", 10) + R("-1,500", 12),
            D,
            // 1,200 less 700 tax-free: 500 / 1.1 + 0.5 gives 455.
            S("[공급가") + R("455", 8) + S("세액") + R("45", 8) + S("면세") + R("700", 8) + u']',
            QStringLiteral("{W}") + S("총액:") + QStringLiteral("{N}") + R("2", 8) + QStringLiteral("{W}") + R("1,200", 11)
                + QStringLiteral("{N}"),
            D,
            S("상품명 앞 *표시는 면세제품임."),
            S("상품명 앞 @표시는 고객점수제외 제품임."),
            S("계 산 원:00012(") + P("김계산", 24) + u')',
            D,
            S("감사합니다"),
            S("또 오세요"),
            QString(),
            S("식별번호: 2107151030003")};
}

QByteArray Tail() { return Encode(Text({QString(), QStringLiteral("{F}")}) + QStringLiteral("{C}")); }

TEST(ScreenGoodsPrint, OneCopyByteForByte)
{
    const QByteArray plain = Encode(Text(Heading() + Body())) + Tail();
    const ScreenPrintCopy c = Fixture();
    EXPECT_EQ(Readable(Print(c)), Readable(plain));
    EXPECT_EQ(Print(c), plain);

    // The barcode of the identification number: symbology 72, or 73 on printer kind 5.
    for (const auto& [kind, symbology] : {std::pair{0, '\x48'}, std::pair{5, '\x49'}}) {
        SCOPED_TRACE(kind);
        ScreenPrintCopy b = Fixture();
        b.barcode = true;
        b.printerKind = int16_t(kind);
        const QByteArray barcode = QByteArray("\x1d\x68\x3c\x1d\x77\x02\x1d\x48\x00\x1d\x6b", 11) + symbology + '\x0d'
                                   + "2107151030003\r\n";
        EXPECT_EQ(Print(b), Encode(Text(Heading() + Body())) + barcode + Tail());
    }

    // Without a store row the copy starts with the rule: no header, no title.
    ScreenPrintCopy bare = Fixture();
    bare.store.reset();
    EXPECT_EQ(Print(bare), Encode(Text(Body())) + Tail());
}

TEST(ScreenGoodsPrint, HeaderCutsAndCentring)
{
    const struct {
        const char* name;
        QString line;
    } cases[] = {
        // An odd width: one blank more on the right is cut off.
        {"ABC", QString(9, u' ') + QStringLiteral("ABC") + QString(8, u' ')},
        // Exactly 20 columns gets one blank each side, then the cut.
        {"가나다라마바사아자차", u' ' + S("가나다라마바사아자") + u' '},
        // A name wider than 20 is cut; the Hangul character split at column 20 becomes a blank.
        {"A가나다라마바사아자차카", S("A가나다라마바사아자") + u' '},
        {"   ", QString(20, u' ')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScreenPrintCopy copy = Fixture();
        copy.store->PrtName = S(c.name);
        const std::vector<std::string> lines = Readable(Print(copy));
        EXPECT_EQ(lines.at(0), (QStringLiteral("{W}") + c.line).toStdString());
    }
    // The terminal digit of the identification number.
    EXPECT_EQ(ScreenPrintIdNo(QStringLiteral("20210715"), QStringLiteral("093005"), 17), QStringLiteral("2107150930057"));
}

TEST(ScreenGoodsPrint, VatSplitInFloatingPoint)
{
    const struct {
        long long total, taxFree, supply, vat;
    } cases[] = {
        {11000, 0, 10000, 1000}, {10000, 0, 9091, 909}, {-1000, 0, -909, -91}, {1000, 0, 910, 90},
        {1210, 0, 1100, 110},    {1200, 700, 455, 45},  {0, 0, 0, 0},          {700, 700, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.total);
        const ScreenVatSplit s = ScreenPrintVatSplit(C(c.total), C(c.taxFree));
        EXPECT_EQ(s.supply, C(c.supply));
        EXPECT_EQ(s.vat, C(c.vat));
    }
}

TEST(ScreenGoodsPrint, CopyAnswers)
{
    const struct {
        std::optional<QString> answer;
        std::optional<int16_t> copies;
    } cases[] = {
        {QStringLiteral("1"), 1},       {QStringLiteral("9"), 9},     {QStringLiteral("0"), 1},
        {QStringLiteral("-3"), 1},      {QStringLiteral("10"), 1},    {QStringLiteral("99"), 1},
        {QStringLiteral("2.5"), 2},     {QStringLiteral("3.5"), 4},   {QStringLiteral(" 3 "), 3},
        {QStringLiteral("32767"), 1},   {QStringLiteral("32768"), std::nullopt},
        {QStringLiteral("-32769"), std::nullopt},
        {QString(), std::nullopt},      {QStringLiteral("abc"), std::nullopt},
        {QStringLiteral("2x"), std::nullopt}, {std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer ? c.answer->toStdString() : std::string("(Cancel)"));
        EXPECT_EQ(ScreenPrintCopies(c.answer), c.copies);
    }
}

} // namespace
