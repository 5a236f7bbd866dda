// The goods edit dialog on both engines: what it shows (number parts, tax, rates, masking, the
// event mark), the price boxes' keys, and the one write of both prices, which is reported and
// leaves the dialog open when it fails.
#include "support/failure_box.h"
#include "support/store_fixture.h"
#include "support/two_db_sweep.h"
#include "support/show_active.h"
#include "support/wait_for.h"

#include "core/settings.h"
#include "core/values.h"
#include "db/connection.h"
#include "lookup/gds_edit_frm.h"
#include "lookup/goods_windows.h"
#include "platform/colors.h"
#include "screen/modal_windows.h"
#include "screen/screen_state.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <memory>
#include <optional>

class GdsEditTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        if (IsSkipped())
            return;
        createTables({"GdsCode", "ZevRegistry"});
        PosOnLineMode = 1;
        insert(QStringLiteral("GdsCode"),
               {{"GcdKey", 2107071530LL}, {"GcdNo", 1234567890LL}, {"GcdName", u" 새우깡 "}, {"GcdKyg", u"90g"},
                {"GcdBarcode", u"8801043014809"}, {"GcdTax", 1}, {"GcdBoxsu", SqlValue(QStringLiteral("20.5"))},
                {"GcdDanga", 100}, {"GcdMech", 150}, {"GcdMech2", 0}, {"GcdSalega", 120}, {"GcdSaleSel", 1},
                {"GcdStdtsale", u"20210701"}, {"GcdEddtsale", u"20210731"}, {"GcdSttmsale1", u"0900"},
                {"GcdEdtmsale1", u"1200"}});
        insert(QStringLiteral("GdsCode"), {{"GcdKey", 7}, {"GcdNo", 5}, {"GcdName", u"O'Neil"}, {"GcdMech", 1000}});
        HelpParams.Key = Currency::fromInt(2107071530);
        HelpParams.Result = 0;
    }
    void TearDown() override
    {
        SetStatementHook({});
        ClearScreenState();
        StoreTest::TearDown();
    }
    Currency price(const char* column, long long key = 2107071530)
    {
        return conn().query(QStringLiteral("SELECT %1 FROM GdsCode WHERE GcdKey=?").arg(QLatin1String(column)),
                            {key}).getMoney(0);
    }
};

TEST_P(GdsEditTest, ShowsTheGoodsWithRatesPartsAndTheEventMark)
{
    GdsEditFrm w;
    ASSERT_TRUE(w.goodsFound());
    EXPECT_EQ(w.GdsNo0Txt->text(), QStringLiteral("123"));
    EXPECT_EQ(w.GdsNo1Txt->text(), QStringLiteral("456"));
    EXPECT_EQ(w.GdsNo2Txt->text(), QStringLiteral("7890"));
    EXPECT_EQ(w.GdsNameTxt->text(), QStringLiteral("새우깡"));
    EXPECT_EQ(w.GdsBoxsuTxt->text(), QStringLiteral("20"));   // 20.5 to the even neighbour
    EXPECT_TRUE(w.GdsTax2Opt->isChecked());
    EXPECT_EQ(w.GdsDangaTxt->text(), QStringLiteral("100"));
    EXPECT_EQ(w.GdsMech2Txt->text(), QStringLiteral("0"));
    const std::pair<QLineEdit*, const char*> rates[] = {{w.GdsIrt1Txt, "33.33"},  {w.GdsIrt2Txt, "50.00"},
                                                        {w.GdsIrt21Txt, "0.00"},  {w.GdsIrt22Txt, "-100.00"},
                                                        {w.GdsIrt31Txt, "16.67"}, {w.GdsIrt32Txt, "20.00"}};
    for (const auto& [box, text] : rates)
        EXPECT_EQ(box->text(), QString::fromLatin1(text)) << box->objectName().toStdString();
    // 10:30 on the work date lies within window 09:00-12:00.
    EXPECT_EQ(w.GdsSaleDateTxt->text(), QStringLiteral("2021.07.01~2021.07.31(행사기간 설정)"));
    EXPECT_EQ(platform::ForeColor(w.GdsSaleDateTxt), 255u);

    services.clock.set(QDateTime(QDate(2021, 7, 15), QTime(12, 1)));
    HelpParams.Key = Currency::fromInt(7);
    GdsEditFrm other;
    EXPECT_EQ(other.GdsSaleDateTxt->text(), QStringLiteral("    .  .  ~    .  .  "));
    EXPECT_EQ(platform::ForeColor(other.GdsSaleDateTxt), 0u);
    EXPECT_EQ(other.GdsNo0Txt->text() + other.GdsNo1Txt->text() + other.GdsNo2Txt->text(), QStringLiteral("0000000005"));
    EXPECT_TRUE(other.GdsTax1Opt->isChecked());
}

TEST_P(GdsEditTest, HiddenPurchasePriceShowsStarsAndTheMissingGoodsNothing)
{
    insert(QStringLiteral("ZevRegistry"), {{"RegKey", u"PosGdsDangaNot"}, {"RegInt", 1}});
    GdsEditFrm w;
    for (QLineEdit* box : {w.GdsDangaTxt, w.GdsIrt1Txt, w.GdsIrt2Txt, w.GdsIrt21Txt, w.GdsIrt22Txt, w.GdsIrt31Txt, w.GdsIrt32Txt}) {
        const QString figure = box->property("figure").toString();
        EXPECT_FALSE(figure.isEmpty()) << box->objectName().toStdString();
        EXPECT_EQ(box->text(), QString(figure.size(), u'*')) << box->objectName().toStdString();
    }
    EXPECT_EQ(w.GdsIrt1Txt->property("figure").toString(), QStringLiteral("33.33"));   // computed as usual
    EXPECT_EQ(w.GdsIrt22Txt->text(), QStringLiteral("*******"));                      // -100.00
    EXPECT_EQ(w.GdsMechTxt->text(), QStringLiteral("150"));
    EXPECT_EQ(w.GdsSalegaTxt->text(), QStringLiteral("120"));
    EXPECT_EQ(w.GdsNameTxt->text(), QStringLiteral("새우깡"));
    // Typing a price recomputes the rates behind the stars.
    w.GdsMechTxt->setText(QStringLiteral("200"));
    w.GdsEnterCmd_Click();
    EXPECT_EQ(w.GdsIrt1Txt->property("figure").toString(), QStringLiteral("50.00"));
    EXPECT_EQ(w.GdsIrt1Txt->text(), QStringLiteral("*****"));

    HelpParams.Key = Currency::fromInt(999);
    HelpParams.Result = 1;
    ClearModalWindowCalls();
    RegisterGoodsWindows();
    ShowModalWindow(QStringLiteral("GdsEditFrm"), nullptr);
    RegisterModalWindow(QStringLiteral("GdsEditFrm"), {});
    EXPECT_EQ(HelpParams.Result, 0);
    EXPECT_TRUE(services.msg.boxes.empty());
}

TEST_P(GdsEditTest, TypingOverThePricesAndEnterSavesBoth)
{
    GdsEditFrm w;
    ASSERT_TRUE(ShowActive(w));
    ASSERT_TRUE(WaitFor([&] { return w.GdsMech2Txt->hasFocus(); }));
    QTest::keyClicks(w.GdsMech2Txt, QStringLiteral("250"));
    EXPECT_EQ(w.GdsMech2Txt->text(), QStringLiteral("250"));
    // Up, then a digit: the old price goes, a second digit appends.
    QTest::keyClick(w.GdsMech2Txt, Qt::Key_Up);
    ASSERT_TRUE(w.GdsMechTxt->hasFocus());
    EXPECT_EQ(w.GdsMech2Txt->text(), QStringLiteral("250"));   // left: parsed and formatted
    EXPECT_EQ(w.GdsIrt21Txt->text(), QStringLiteral("60.00"));
    QTest::keyClick(w.GdsMechTxt, Qt::Key_End);   // a caret key first keeps the text
    QTest::keyClicks(w.GdsMechTxt, QStringLiteral("0"));
    EXPECT_EQ(w.GdsMechTxt->text(), QStringLiteral("1500"));
    QTest::keyClick(w.GdsMechTxt, Qt::Key_Return);
    ASSERT_TRUE(w.GdsMech2Txt->hasFocus());
    EXPECT_EQ(w.GdsMechTxt->text(), QStringLiteral("1,500"));
    QTest::keyClick(w.GdsMech2Txt, Qt::Key_Delete);   // Delete as the first key empties
    EXPECT_EQ(w.GdsMech2Txt->text(), QString());
    QTest::keyClicks(w.GdsMech2Txt, QStringLiteral("3,000.00"));
    QTest::keyClick(w.GdsMech2Txt, Qt::Key_Return);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.confirmed(), 1);
    EXPECT_EQ(price("GcdMech"), Currency::fromInt(1500));
    EXPECT_EQ(price("GcdMech2"), Currency::fromInt(3000));
    EXPECT_EQ(price("GcdMech", 7), Currency::fromInt(1000));   // no other goods touched
}

TEST(SellingPriceText, WholeAmountsFromZeroToTheMoneyLimitOnly)
{
    const struct {
        const char16_t* text;
        std::optional<long long> price;
    } cases[] = {
        {u"0", 0},
        {u"1,500", 1500},
        {u" 250 ", 250},
        {u"3,000.00", 3000},
        {u"１２０", 120},   // a Korean input method's full-width digits
        {u"922,337,203,685,477", 922337203685477LL},
        {u"922337203685478", std::nullopt},
        {u"99999999999999999999", std::nullopt},
        {u"-70", std::nullopt},
        {u"+70", 70},
        {u"1x", std::nullopt},
        {u"x1", std::nullopt},
        {u"3,000.75", 3000},   // a typed decimal part is dropped
        {u"3.000.75", std::nullopt},
        {u"-70.5", std::nullopt},
        {u"", std::nullopt},
        {u".", std::nullopt},
        {u"1 000", std::nullopt},
        {u"1e3", std::nullopt},
        {u"0x10", std::nullopt},
        {u"10^15", std::nullopt},
        {u"1234567890123456", std::nullopt},   // a 16-digit paste
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString());
        const std::optional<Currency> read = ReadSellingPrice(text);
        ASSERT_EQ(read.has_value(), c.price.has_value());
        if (read) {
            EXPECT_EQ(*read, Currency::fromInt(*c.price));
        }
    }
}

// A box that holds no whole price in range is refused on confirm: the window's message, the
// focus in that box, nothing written, the dialog open.
TEST_P(GdsEditTest, PricesThatAreNotWholeAmountsInRangeAreRefused)
{
    PosSettings.giSetKey = 1;
    const struct {
        const char* name;
        bool first;         // the first box (판매가), else the second (판매가2)
        const char* typed;  // "~" stands for F10, the minus of the POS keyboard
    } cases[] = {
        {"minus key", false, "~70"},   {"typed minus", true, "-70"},     {"letters", true, "1x"},
        {"two points", false, "3.000.75"}, {"empty", false, ""},          {"past the column", true, "922337203685478"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        services.msg.boxes.clear();
        GdsEditFrm w;
        ASSERT_TRUE(ShowActive(w));
        ASSERT_TRUE(WaitFor([&] { return w.GdsMech2Txt->hasFocus(); }));
        QLineEdit* box = w.GdsMech2Txt;
        if (c.first) {
            QTest::keyClick(w.GdsMech2Txt, Qt::Key_Up);
            box = w.GdsMechTxt;
            ASSERT_TRUE(box->hasFocus());
        }
        QTest::keyClick(box, Qt::Key_Delete);   // the first key empties the box
        for (const char* p = c.typed; *p; ++p) {
            if (*p == '~')
                QTest::keyClick(box, Qt::Key_F10);
            else
                QTest::keyClicks(box, QString(QLatin1Char(*p)));
        }
        // Leaving the box keeps what was typed for confirm to judge.
        if (!c.first)
            QTest::keyClick(box, Qt::Key_Up);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(w.confirmed(), 0);
        ASSERT_EQ(services.msg.boxes.size(), 1u);
        EXPECT_EQ(services.msg.boxes[0].text,
                  SellingPriceRefusedText(c.first ? QStringLiteral("판매가") : QStringLiteral("판매가2")));
        EXPECT_EQ(services.msg.boxes[0].style & 0x70, int(platform::vbExclamation));
        EXPECT_TRUE(WaitFor([&] { return box->hasFocus(); }));
        EXPECT_EQ(price("GcdMech"), Currency::fromInt(150));
        EXPECT_EQ(price("GcdMech2"), Currency());
        QTest::keyClick(box, Qt::Key_Escape);
        EXPECT_EQ(w.confirmed(), 0);
    }
    // The largest whole amount the column holds is a price.
    GdsEditFrm w;
    ASSERT_TRUE(ShowActive(w));
    ASSERT_TRUE(WaitFor([&] { return w.GdsMech2Txt->hasFocus(); }));
    QTest::keyClicks(w.GdsMech2Txt, QStringLiteral("922337203685477"));
    QTest::keyClick(w.GdsMech2Txt, Qt::Key_Return);
    EXPECT_EQ(w.confirmed(), 1);
    EXPECT_EQ(price("GcdMech2"), Currency::fromInt(922337203685477LL));
    // A typed decimal part is dropped: the whole won are shown and saved.
    GdsEditFrm cut;
    ASSERT_TRUE(ShowActive(cut));
    ASSERT_TRUE(WaitFor([&] { return cut.GdsMech2Txt->hasFocus(); }));
    QTest::keyClicks(cut.GdsMech2Txt, QStringLiteral("3000.75"));
    QTest::keyClick(cut.GdsMech2Txt, Qt::Key_Up);
    EXPECT_EQ(cut.GdsMech2Txt->text(), QStringLiteral("3,000"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    EXPECT_EQ(cut.confirmed(), 1);
    EXPECT_EQ(price("GcdMech2"), Currency::fromInt(3000));
    // Nor does the write itself take what the window refuses.
    EXPECT_THROW(SaveSellingPrices(Currency::fromInt(2107071530), Currency::fromInt(-70), Currency()), PosError);
    EXPECT_THROW(SaveSellingPrices(Currency::fromInt(2107071530), Currency(), Currency::fromRaw(30007500)), PosError);
    EXPECT_EQ(price("GcdMech"), Currency::fromInt(150));
}

TEST_P(GdsEditTest, AFailedWriteIsReportedAndTheDialogStaysOpen)
{
    FailureLog log;
    GdsEditFrm w;
    ASSERT_TRUE(ShowActive(w));
    ASSERT_TRUE(WaitFor([&] { return w.GdsMech2Txt->hasFocus(); }));
    QTest::keyClicks(w.GdsMech2Txt, QStringLiteral("250"));
    SetStatementHook([](const QString& sql) {
        if (sql.startsWith(QStringLiteral("UPDATE GdsCode")))
            throw PosError(-7, QStringLiteral("디스크 가득"));
    });
    QTest::keyClick(w.GdsMech2Txt, Qt::Key_Return);
    SetStatementHook({});
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.confirmed(), 0);
    ASSERT_EQ(services.msg.boxes.size(), 1u);
    EXPECT_TRUE(services.msg.boxes[0].text.startsWith(QStringLiteral("오류번호:-7\r\n오류내용:판매가를 저장하지 못했습니다.")));
    ExpectFailureBox(services.msg.boxes[0], log.text(), QStringLiteral("[-7]디스크 가득"), QStringLiteral("상품수정"));
    EXPECT_EQ(services.msg.boxes[0].style, int(platform::vbCritical));
    EXPECT_EQ(price("GcdMech2"), Currency());

    // The goods removed meanwhile: nothing saved is nothing reported saved.
    conn().execute(QStringLiteral("DELETE FROM GdsCode WHERE GcdKey=2107071530"));
    w.GdsEnterCmd_Click();
    EXPECT_EQ(w.confirmed(), 0);
    EXPECT_EQ(services.msg.boxes.size(), 2u);
    QTest::keyClick(w.GdsMech2Txt, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.confirmed(), 0);
}

// The price edit under the one sweep of every two-database write: after each fault, and the save
// again where the dialog stayed open, the goods hold both prices as saved and no other goods
// changed; a dialog that closed had saved them, one that stayed said why.
TEST_P(GdsEditTest, TwoDatabaseSweep)
{
    std::unique_ptr<GdsEditFrm> w;
    const auto typed = [&] {
        w = std::make_unique<GdsEditFrm>();
        w->GdsMechTxt->setText(QStringLiteral("1,500"));
        w->GdsMech2Txt->setText(QStringLiteral("3,000"));
    };
    // One UPDATE on main, committed by itself: no COMMIT to lose, and a kill leaves the old price
    // or the new, which the failed statement's run already shows.
    twodb::Path p;
    p.arrange = [&] {
        MainConn.execute(QStringLiteral("UPDATE GdsCode SET GcdMech=150, GcdMech2=0 WHERE GcdKey=2107071530"));
        services.msg.boxes.clear();
        typed();
    };
    p.act = [&] { w->GdsEnterCmd_Click(); };
    p.nextTry = [&](bool) {
        if (w->confirmed() == 1) {
            EXPECT_EQ(price("GcdMech"), Currency::fromInt(1500)) << "closed without the price";
            return;
        }
        EXPECT_FALSE(services.msg.boxes.empty()) << "stayed without a word";
        w->GdsEnterCmd_Click();
        EXPECT_EQ(w->confirmed(), 1);
    };
    p.check = [&](const std::string&) {
        EXPECT_EQ(price("GcdMech"), Currency::fromInt(1500));
        EXPECT_EQ(price("GcdMech2"), Currency::fromInt(3000));
        EXPECT_EQ(price("GcdMech", 7), Currency::fromInt(1000));
        EXPECT_EQ(MainConn.query(QStringLiteral("SELECT count(*) FROM GdsCode")).getInt(0), 2);
    };
    twodb::Sweep("goods price edit", p);
}

ZEVPOS_DB_TEST(GdsEditTest);
