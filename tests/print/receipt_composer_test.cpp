// The one layout under the stored receipt file's flags: a sink that writes the file's markup gets
// every documented difference from the printed receipt without a second layout.
#include "core/cp949.h"
#include "core/settings.h"
#include "db/connection.h"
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
        src.goods[Currency::fromInt(101).raw()] = apple;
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

} // namespace
