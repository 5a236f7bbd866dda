// Delivery slips byte for byte: the blank slip of the sales screen, a written sale's slip with
// content and goods, a held sale's slip, the copy counts and the failures that end a slip with the
// port closed. Sales and customers on the main database (either engine, or offline on the local
// file), held lines and the customer copy on the local one.
#include "slips/writer_fixture.h"

#include "core/cp949.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/settings_store.h"
#include "db/cst_server.h"
#include "db/month_tables.h"
#include "db/schema.h"
#include "devices/printer_port.h"
#include "platform/colors.h"
#include "platform/grid.h"
#include "print/delivery_lists.h"
#include "print/delivery_slip.h"
#include "print/frm_ba_dal_print.h"
#include "screen/screen_state.h"
#include "slips/goods_customer_records.h"
#include "support/isolated_dirs.h"
#include "support/printer_marks.h"
#include "support/test_values.h"
#include "support/wait_for.h"
#include "ui/grid_routines.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QTest>
#include <memory>

using namespace writertest;
using namespace printmarks;

namespace {


TEST(DeliverySlipFields, CopyCountAndGoodsLine)
{
    const struct {
        const char* stored;
        int copies;
    } copies[] = {{"", 2}, {"0", 2}, {"4", 2}, {"abc", 2}, {"-1", 2}, {"99999999999", 2}, {"1", 1},
                  {"2.5", 2}, {"1.5", 2}, {"2.6", 3}, {" 3 ", 3}};
    for (const auto& c : copies)
        EXPECT_EQ(DeliverySlipCopies(QString::fromLatin1(c.stored)), c.copies) << c.stored;

    const struct {
        const char* name;
        const char* kyg;
        long long qty, price, amount;
        const char* line;
    } goods[] = {
        {"사과", "", 2, 900, 1800, "사과                   2     900   1,800"},
        {"우유", "1L", 7, 1000, 7000, "우유[1L]               7   1,000   7,000"},
        // The cut falls inside a Hangul character: it becomes a blank.
        {"A가나다라마바사아자차", "", 1, 0, 0, "A가나다라마바사아자    1                "},
        // Too wide for its field: stars, never the last digits of another number.
        {"두부", "", 1234, 10, 12340, "두부                ****      10  12,340"},
        {"두부", "", 1, 123456789, 123456789, "두부                   1****************"},
        // No name and no size: the line begins with the quantity.
        {"", "", 1, 500, 500, "   1     500     500"},
    };
    for (const auto& g : goods)
        EXPECT_EQ(DeliveryGoodsLine(S(g.name), S(g.kyg), C(g.qty), C(g.price), C(g.amount)), S(g.line)) << g.line;
}

class DeliverySlipTest : public WriterTest {
protected:
    void SetUp() override
    {
        WriterTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (!offline())
            for (const char* t : {"GdsCode", "ComCode"})
                CreateCatalogueTable(MainConn, QLatin1String(t), QLatin1String(t));
        InsertRow(MainConn, QStringLiteral("ComCode"),
                  {{QStringLiteral("ComPrtName"), S("젤다마트")}, {QStringLiteral("ComTel"), S("02-123-4567")}});
        InsertRow(MainConn, QStringLiteral("CstCode"),
                  {{QStringLiteral("CcdKey"), 55}, {QStringLiteral("CcdNo"), 1055}, {QStringLiteral("CcdName"), S("O'Brien 김")},
                   {QStringLiteral("CcdEMail"), S("단골")}, {QStringLiteral("CcdTel"), S("02-555-0101")},
                   {QStringLiteral("CcdHp"), S("010-1234-5678")}, {QStringLiteral("CcdJuso"), S("서울 중구 세종대로 1")}});
        // The goods on both databases (one and the same offline).
        for (Connection* c : {&MainConn, &PosConn}) {
            if (c == &PosConn && offline())
                break;
            InsertRow(*c, QStringLiteral("GdsCode"),
                      {{QStringLiteral("GcdKey"), 101}, {QStringLiteral("GcdNo"), 101}, {QStringLiteral("GcdName"), S("사과")}});
            InsertRow(*c, QStringLiteral("GdsCode"),
                      {{QStringLiteral("GcdKey"), 102}, {QStringLiteral("GcdNo"), 102}, {QStringLiteral("GcdName"), S("우유")},
                       {QStringLiteral("GcdKyg"), S("1L")}});
        }
        LoginUser.PcdNo = C(1007);
        LoginUser.PcdName = S("김계산");
    }

    static void SaleLine(int chitNo, int seq, int key, int su, int danga, int gum)
    {
        InsertRow(MainConn, QStringLiteral("PanGods2107"), QStringLiteral("PanGods"),
                  {{QStringLiteral("PcgYear"), 2021}, {QStringLiteral("PcgMon"), 7}, {QStringLiteral("PcgDay"), 15},
                   {QStringLiteral("PcgDate"), QStringLiteral("20210715")}, {QStringLiteral("PcgChtNo"), chitNo},
                   {QStringLiteral("PcgSeqNo"), seq}, {QStringLiteral("PcgGdsKey"), key}, {QStringLiteral("PcgSu"), su},
                   {QStringLiteral("PcgDanga"), danga}, {QStringLiteral("PcgGum"), gum}});
    }

    // The lines every copy has from its title to its payment field.
    QStringList Head(const char* title, const QStringList& customer, const char* chit, const char* total) const
    {
        QStringList out;
        out << S("{W}배 달 전 표(") + S(title) + S(")") << S("{N}") + D
            << P("2021년7월15일", 20) + R("10:30:00", 20) << D
            << S("전 표 번 호: ") + S(chit) + (offline() ? S("(Off)") : QString());
        out << customer;
        out << S("{W}합 계: ") + R(total, 12) + S("원") << S("{N}지 불 여 부: 완불,미불") + QString(17, u' ') + S("원");
        return out;
    }
    static QStringList Foot()
    {
        return {D, P("젤다마트", 20) + R(" Tel. 02-123-4567", 20), D,
                P("계산대:0003", 18) + R("계산원:(1007)김계산", 22)};
    }
    static QStringList NoCustomer()
    {
        return {S("고 객 번 호: 0"), S("성명(상호) : ()"), S("전 화 번 호: "), S("핸  드  폰 : "), S("주      소 : {W}{N}")};
    }
    static QStringList Blank(int n) { return QStringList(n, QString()); }
    // The empty lines after a return to normal characters: the first carries the command.
    static QStringList BlankAfterNormal(int n) { return QStringList{S("{N}")} << Blank(n - 1); }
    static const inline QString kPaperEnd = QStringLiteral("\r\n\r\n{F}\r\n{C}");

    void Print(Currency cst, int32_t chitNo, Currency total, int16_t goods)
    {
        PrintDeliverySlipTo(sink, cst, QStringLiteral("20210715"), chitNo, total, goods);
        EXPECT_FALSE(sink.isOpen());
    }

    IsolatedDirs dirs;   // the copies setting of the test's own
    CapturePrinterSink sink;
};

TEST_P(DeliverySlipTest, BlankSlipPrintsTwoCopiesAndOnlyTheFirstHasTheContentBlock)
{
    // The sales screen's blank slip: no customer, no number, no total; goods asked for but there
    // are none to print for slip 0.
    Print(Currency(), 0, Currency(), 1);
    const QString expected =
        Text(Head("배송용", NoCustomer(), "000000", "") << D << S("{W}내용: ") << BlankAfterNormal(12) << Foot())
        + kPaperEnd
        + Text(Head("접수증", NoCustomer(), "000000", "") << Foot()) + kPaperEnd;
    EXPECT_EQ(Readable(sink.bytes), Lines(expected));
    EXPECT_EQ(sink.bytes, Encode(expected));
    EXPECT_EQ(sink.opens, 2);
    EXPECT_EQ(CurrentCstRec.CcdKey, Currency());
}

TEST_P(DeliverySlipTest, SaleSlipWithContentAndGoodsOnTheFirstOfThreeCopies)
{
    SaveSetting(QStringLiteral("giBadalPrintSu"), QStringLiteral("3"));
    SaleLine(7, 1, 101, 2, 900, 1800);
    SaleLine(7, 2, 102, 1234, 10, 12340);
    SaleLine(7, 3, 999, 1, 0, 0);   // goods no longer on file, given away
    // Three pieces: 40 columns, 15 columns, and one of 50 whose rest is not printed.
    const QString longPiece = S("가나다라마바사아자차카타파하가나다라마바사아자차카");
    DeliverySlipContent = S("사과                2     '  우유 1L 한 팩  '") + longPiece;
    Print(C(55), 7, C(1814140), 1);

    const QStringList customer = {S("고 객 번 호: 1055"), S("성명(상호) : O'Brien 김(단골)"), S("전 화 번 호: 02-555-0101"),
                                  S("핸  드  폰 : 010-1234-5678"), S("주      소 : {W}서울 중구 세종대로 1{N}")};
    // Each piece in two double-width lines of 20 columns; the second right-aligned.
    const QStringList content = {D, S("{W}내용: "), S("{N}{W}") + P("사과", 20), R("2", 20), S("{N}{W}우유 1L 한 팩"), QString(),
                                 S("{N}{W}가나다라마바사아자차"), S("카타파하가나다라마바")};
    const QStringList goods = {QString(), P("사과", 20) + R("2", 4) + R("900", 8) + R("1,800", 8),
                               P("우유[1L]", 20) + S("****") + R("10", 8) + R("12,340", 8), S("1")};
    QStringList secondFoot = Foot();
    secondFoot[0] = S("{N}") + D;   // no empty lines on the customer's copy
    const QString expected =
        Text(Head("배송용", customer, "000007", "1,814,140") << content << BlankAfterNormal(6) << Foot() << goods)
        + kPaperEnd + Text(Head("접수증", customer, "000007", "1,814,140") << content << secondFoot) + kPaperEnd
        + Text(Head("보관용", customer, "000007", "1,814,140") << content << BlankAfterNormal(6) << Foot()) + kPaperEnd;
    EXPECT_EQ(Readable(sink.bytes), Lines(expected));
    EXPECT_EQ(sink.bytes, Encode(expected));
    EXPECT_EQ(sink.opens, 3);
    // The slip's customer stays for the caller to record.
    EXPECT_EQ(CurrentCstRec.CcdName, S("O'Brien 김"));
}

TEST_P(DeliverySlipTest, HeldSaleTakesTheLocalLinesAndTheCustomerCopy)
{
    SaveSetting(QStringLiteral("giBadalPrintSu"), QStringLiteral("1"));
    PosSettings.giSetDisp = 5;
    CstServerState = 1;   // a customer server configured but not reached: the local copy
    InsertRow(PosConn, QStringLiteral("CstCodeTs"),
              {{QStringLiteral("CcdKey"), 55}, {QStringLiteral("CcdNo"), 2055}, {QStringLiteral("CcdName"), S("로컬고객")}});
    InsertRow(PosConn, QStringLiteral("WatGodsT"),
              {{QStringLiteral("WcgYear"), 2021}, {QStringLiteral("WcgMon"), 7}, {QStringLiteral("WcgDay"), 15},
               {QStringLiteral("WcgDate"), QStringLiteral("20210715")}, {QStringLiteral("WcgChtNo"), 4},
               {QStringLiteral("WcgSeqNo"), 1}, {QStringLiteral("WcgGdsKey"), 102}, {QStringLiteral("WcgSu"), 3},
               {QStringLiteral("WcgDanga"), 1000}, {QStringLiteral("WcgGum"), 3000}});
    SaleLine(4, 1, 101, 9, 9, 81);   // a written sale of the same number is not the held one
    DeliverySlipHeldSale = 1;
    Print(C(55), 4, C(3000), 1);

    const QStringList customer = {S("고 객 번 호: 2055"), S("성명(상호) : 로컬고객()"), S("전 화 번 호: "), S("핸  드  폰 : "),
                                  S("주      소 : {W}{N}")};
    const QString expected =
        Text(Head("배송용", customer, "000004", "3,000") << D << S("{W}내용: 카드판매") << BlankAfterNormal(12) << Foot() << QString() << P("우유[1L]", 20) + R("3", 4) + R("1,000", 8) + R("3,000", 8) << Blank(8))
        + QStringLiteral("{C}");
    EXPECT_EQ(Readable(sink.bytes), Lines(expected));
    EXPECT_EQ(sink.bytes, Encode(expected));
}

TEST_P(DeliverySlipTest, FailureEndsTheSlipWithThePortClosedAndReachesTheCaller)
{
    SaveSetting(QStringLiteral("giBadalPrintSu"), QStringLiteral("3"));
    const struct {
        const char* what;
        bool failOpen;
        int failAtWrite;
        bool noShopRow;
        const char* chitDate;
        int copiesWritten;   // whole copies on paper before the failure
    } cases[] = {
        {"port refused", true, 0, false, "20210715", 0},
        {"write refused in the second copy", false, 60, false, "20210715", 1},
        {"store row missing", false, 0, true, "20210715", 0},
        {"month of the goods missing", false, 0, false, "20200101", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sink = CapturePrinterSink();
        sink.failOpen = c.failOpen;
        sink.failAtWrite = c.failAtWrite;
        if (c.noShopRow)
            MainConn.execute(QStringLiteral("DELETE FROM ComCode"));
        EXPECT_THROW(PrintDeliverySlipTo(sink, C(55), QString::fromLatin1(c.chitDate), 7, C(100), 1), PosError);
        EXPECT_FALSE(sink.isOpen());
        EXPECT_EQ(QString::fromLatin1(sink.bytes).count(QStringLiteral("\x1b\x69")), c.copiesWritten);
        if (c.noShopRow)
            InsertRow(MainConn, QStringLiteral("ComCode"), {{QStringLiteral("ComPrtName"), S("젤다마트")}});
    }
}

ZEVPOS_WRITER_TEST(DeliverySlipTest);

TEST(DeliveryWindowValues, CopiesDialogAndContentPiece)
{
    const struct {
        const char* stored;
        const char* proposed;
    } proposed[] = {{"", "2"}, {"0", "2"}, {"4", "2"}, {"1", "1"}, {"1.5", "1.5"}, {"3", "3"}};
    for (const auto& c : proposed)
        EXPECT_EQ(DeliveryCopiesProposed(QString::fromLatin1(c.stored)).toString(), QLatin1String(c.proposed)) << c.stored;
    const struct {
        std::optional<const char*> entry;   // nullopt: the box was cancelled
        const char* stored;
    } entered[] = {{std::nullopt, "2"}, {"", "2"}, {"0", "2"}, {"-1", "2"}, {"5", "3"}, {"2", "2"}, {"1.5", "1.5"}};
    for (const auto& c : entered) {
        const std::optional<QString> entry = c.entry ? std::optional(QString::fromLatin1(*c.entry)) : std::nullopt;
        EXPECT_EQ(DeliveryCopiesEntered(entry).toString(), QLatin1String(c.stored)) << c.entry.value_or("cancel");
    }
    // Name 20, size 16, quantity 4 columns; a quantity text too wide for its field is stars.
    EXPECT_EQ(DeliveryContentPiece(S(" 우유 "), S("1L"), S("7")), P("우유", 20) + P("1L", 16) + S("   7"));
    EXPECT_EQ(DeliveryContentPiece(S("A가나다라마바사아자차"), QString(), S("1,200")), S("A가나다라마바사아자 ****"));
}

// The delivery slip window on real key events: the terminal's sales of the work date, the goods
// of the sale under the cursor, marks, copies, the goods setting, the print and its record.
class DeliveryWindowTest : public DeliverySlipTest {
protected:
    void SetUp() override
    {
        DeliverySlipTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Newest first: 8 (no customer), then 7; another terminal's sale and yesterday's stay out.
        Sale(7, 3, QStringLiteral("20210715"), 55, 3600, QStringLiteral("101500"));
        Sale(8, 3, QStringLiteral("20210715"), 0, 1000, QStringLiteral("102000"));
        Sale(9, 4, QStringLiteral("20210715"), 0, 500, QStringLiteral("102500"));
        Sale(6, 3, QStringLiteral("20210714"), 0, 700, QStringLiteral("103000"));
        SaleLine(7, 1, 101, 2, 900, 1800);
        SaleLine(7, 2, 102, 3, 600, 1800);
        SaleLine(8, 1, 101, 1, 1000, 1000);
        PosSettings.giSetPrint = 1;
        PosSettings.gsSetPrnPort = dirs.filePath(QStringLiteral("printer.out"));
        // The sales screen's own customer, which the window must give back.
        CurrentCstRec.CcdKey = C(99);
        CurrentCstRec.CcdName = S("화면고객");
    }
    static void Sale(int chitNo, int posNo, const QString& date, int cstKey, int hab, const QString& time)
    {
        InsertRow(MainConn, QStringLiteral("PanChit2107"), QStringLiteral("PanChit"),
                  {{QStringLiteral("PctYear"), date.left(4).toInt()}, {QStringLiteral("PctMon"), 7},
                   {QStringLiteral("PctDay"), date.mid(6).toInt()}, {QStringLiteral("PctDate"), date},
                   {QStringLiteral("PctChtNo"), chitNo}, {QStringLiteral("PctPosNo"), posNo},
                   {QStringLiteral("PctCstKey"), cstKey == 0 ? QVariant() : QVariant(cstKey)},
                   {QStringLiteral("PctHab"), hab}, {QStringLiteral("PctWrtTime"), time}});
    }
    // The window shown and active, the sales list holding the focus.
    frmBaDalPrint& open()
    {
        win = std::make_unique<frmBaDalPrint>();
        win->show();
        QApplication::setActiveWindow(win.get());
        EXPECT_TRUE(WaitFor([&] { return win->vaSpread1->hasFocus(); }));
        return *win;
    }
    void key(QWidget* w, Qt::Key k) { QTest::keyClick(w, k); }
    static QString Cell(platform::SpreadGrid* g, int row, int col) { return GridGet(*g, row, col); }
    QString printed() const
    {
        QFile f(dirs.filePath(QStringLiteral("printer.out")));
        return f.open(QIODevice::ReadOnly) ? FromCp949(f.readAll()) : QString();
    }
    static int Records() { return Count(MainConn, QStringLiteral("SELECT COUNT(*) FROM DlvChit2107")); }

    std::unique_ptr<frmBaDalPrint> win;
};

TEST_P(DeliveryWindowTest, MarksCopiesAndPrintRecordTheSlipOnceAndGiveTheCustomerBack)
{
    frmBaDalPrint& w = open();
    platform::SpreadGrid* sales = w.vaSpread1;
    platform::SpreadGrid* goods = w.vaSpread2;
    EXPECT_EQ(w.windowTitle(), S("배달전표"));
    EXPECT_EQ(HelpParams.Result, 0);
    EXPECT_EQ(w.PrtCountLbl->text(), QStringLiteral("0"));   // nothing stored yet
    ASSERT_EQ(sales->maxRows(), 2);
    EXPECT_EQ(QStringList({Cell(sales, 1, 1), Cell(sales, 1, 2), Cell(sales, 1, 4), Cell(sales, 1, 16), Cell(sales, 1, 18)}),
              QStringList({"", "1000", "8", "0", "10:20:00"}));
    EXPECT_EQ(QStringList({Cell(sales, 2, 1), Cell(sales, 2, 2), Cell(sales, 2, 4), Cell(sales, 2, 16)}),
              QStringList({S("O'Brien 김"), "3600", "7", "55"}));
    // The focus on the list shows the goods of its first row.
    EXPECT_EQ(w.pickedRow(), 1);
    EXPECT_EQ(goods->maxRows(), 1);

    key(sales, Qt::Key_Down);
    EXPECT_EQ(w.pickedRow(), 2);
    ASSERT_EQ(goods->maxRows(), 2);
    EXPECT_EQ(QStringList({Cell(goods, 2, 1), Cell(goods, 2, 3), Cell(goods, 2, 4), Cell(goods, 2, 5), Cell(goods, 2, 7)}),
              QStringList({"2", S("우유"), "1L", "3", "1,800"}));

    // F4 to the goods, F8 marks and unmarks; the content follows the marks in grid order.
    key(sales, Qt::Key_F4);
    ASSERT_TRUE(WaitFor([&] { return goods->hasFocus(); }));
    EXPECT_EQ(platform::BackColor(goods->horizontalHeader()), 0x00FF8080u);
    key(goods, Qt::Key_Down);
    key(goods, Qt::Key_F8);
    key(goods, Qt::Key_Up);
    key(goods, Qt::Key_F8);
    const QString apple = DeliveryContentPiece(S("사과"), QString(), QStringLiteral("2"));
    const QString milk = DeliveryContentPiece(S("우유"), QStringLiteral("1L"), QStringLiteral("3"));
    EXPECT_EQ(DeliverySlipContent, apple + u'\'' + milk);
    key(goods, Qt::Key_F8);
    EXPECT_FALSE(w.marked(1));
    EXPECT_EQ(DeliverySlipContent, milk);
    // Back to the sales: every mark is gone.
    key(goods, Qt::Key_F4);
    ASSERT_TRUE(WaitFor([&] { return sales->hasFocus(); }));
    EXPECT_EQ(platform::BackColor(goods->horizontalHeader()), 0x00808080u);
    EXPECT_FALSE(w.marked(2));
    EXPECT_EQ(DeliverySlipContent, QString());
    key(sales, Qt::Key_F4);
    ASSERT_TRUE(WaitFor([&] { return goods->hasFocus(); }));
    key(goods, Qt::Key_Down);
    key(goods, Qt::Key_F8);

    // Copies: proposed 2, an entry of 5 stores 3; the goods box stores its value when clicked.
    services.msg.inputAnswers.push_back(QStringLiteral("5"));
    key(goods, Qt::Key_F1);
    ASSERT_EQ(services.msg.inputs.size(), 1u);
    EXPECT_EQ(services.msg.inputs[0].text, S("* 인쇄매수[1,2,3]를 입력하세요 !"));
    EXPECT_EQ(services.msg.inputs[0].title, S("인쇄매수"));
    EXPECT_EQ(GetSetting(QStringLiteral("giBadalPrintSu")), QStringLiteral("3"));
    EXPECT_EQ(w.PrtCountLbl->text(), QStringLiteral("3"));
    QTest::mouseClick(w.BdlGdsChk, Qt::LeftButton);
    EXPECT_EQ(GetSetting(QStringLiteral("giBadalPrintGds")), QStringLiteral("1"));

    // Enter prints sale 7 in three copies with its goods and records it.
    goods->setFocus();
    key(goods, Qt::Key_Return);
    EXPECT_TRUE(services.msg.boxes.empty());
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(HelpParams.Result, 1);
    EXPECT_EQ(printed().count(S("배 달 전 표(")), 3);
    EXPECT_TRUE(printed().contains(S("전 표 번 호: 000007")));
    // The marked line in the content block, in double width: name, then size and quantity.
    EXPECT_TRUE(printed().contains(S("\x1b!\x20") + P("우유", 20) + S("\r\n1L") + QString(17, u' ') + S("3\r\n")));
    EXPECT_TRUE(printed().contains(P("사과", 20) + R("2", 4) + R("900", 8) + R("1,800", 8)));
    EXPECT_EQ(Records(), 1);
    EXPECT_EQ(MainConn.query(QStringLiteral("SELECT DlvName FROM DlvChit2107 WHERE DlvNo=7")).getText(0), S("O'Brien 김[단골]"));
    EXPECT_EQ(CurrentCstRec.CcdKey, C(99));
    EXPECT_EQ(CurrentCstRec.CcdName, S("화면고객"));

    // The same sale again from a new window, with F2: printed again, recorded once.
    frmBaDalPrint& again = open();
    EXPECT_TRUE(again.BdlGdsChk->isChecked());
    key(again.vaSpread1, Qt::Key_Down);
    key(again.vaSpread1, Qt::Key_F2);
    EXPECT_EQ(printed().count(S("배 달 전 표(")), 6);
    EXPECT_EQ(Records(), 1);
}

TEST_P(DeliveryWindowTest, FailedPrintOrRecordIsShownTheCustomerComesBackAndTheWindowStays)
{
    const struct {
        const char* what;
        bool portMissing;
        bool tableMissing;
        int printedTitles;
    } cases[] = {
        {"printer port cannot be opened", true, false, 0},
        {"delivery table missing", false, true, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        services.msg.boxes.clear();
        if (c.portMissing)
            PosSettings.gsSetPrnPort = dirs.filePath(QStringLiteral("no-such-folder/printer.out"));
        else
            PosSettings.gsSetPrnPort = dirs.filePath(QStringLiteral("printer.out"));
        if (c.tableMissing)
            MainConn.execute(QStringLiteral("DROP TABLE DlvChit2107"));
        frmBaDalPrint& w = open();
        key(w.vaSpread1, Qt::Key_Down);
        key(w.vaSpread1, Qt::Key_Return);
        ASSERT_EQ(services.msg.boxes.size(), 1u);
        EXPECT_FALSE(services.msg.boxes[0].text.isEmpty());
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(HelpParams.Result, 0);
        EXPECT_EQ(CurrentCstRec.CcdKey, C(99));
        EXPECT_EQ(CurrentCstRec.CcdName, S("화면고객"));
        EXPECT_EQ(printed().count(S("배 달 전 표(")), c.printedTitles);
        key(w.vaSpread1, Qt::Key_Escape);
        EXPECT_FALSE(w.isVisible());
    }
    // Without a receipt printer the window prints nothing and says nothing.
    PosSettings.giSetPrint = 0;
    services.msg.boxes.clear();
    frmBaDalPrint& w = open();
    key(w.vaSpread1, Qt::Key_Return);
    EXPECT_TRUE(services.msg.boxes.empty());
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(printed().count(S("배 달 전 표(")), 2);
}

ZEVPOS_WRITER_TEST(DeliveryWindowTest);

} // namespace
