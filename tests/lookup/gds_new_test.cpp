// New goods at the terminal on both engines: the key and number it chooses, what it stores, the
// refusals (offline, too wide, a full class), every statement and the COMMIT failed in turn with
// nothing written each time, and the window's boxes, keys and the lookup's picks.
#include "support/amount_box_table.h"
#include "support/failure_box.h"
#include "support/kill_child.h"
#include "support/store_fixture.h"
#include "support/two_db_sweep.h"
#include "support/show_active.h"
#include "support/wait_for.h"

#include "core/settings.h"
#include "db/connection.h"
#include "lookup/frm_gds_new.h"
#include "lookup/goods_windows.h"
#include "screen/modal_windows.h"
#include "screen/screen_state.h"
#include "slips/goods_register.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <memory>

class GdsNewTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        if (IsSkipped())
            return;
        createTables({"GdsCode", "BarCode", "GdsName"});
        PosOnLineMode = 1;
        services.clock.set(QDateTime(QDate(2021, 7, 7), QTime(15, 30, 12)));
        GdsNewBarcode = QStringLiteral(" 8809999000017 ");
    }
    void TearDown() override
    {
        SetStatementHook({});
        RegisterModalWindow(QStringLiteral("XgsViewFrm"), {});
        ClearScreenState();
        XgsViewParams = {};
        StoreTest::TearDown();
    }
    void goods(long long key, long long no)
    {
        insert(QStringLiteral("GdsCode"), {{"GcdKey", key}, {"GcdNo", no}, {"GcdName", u"기존"}});
    }
    int rows(const char* table) { return count(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table))); }
    int written() { return rows("GdsCode") + rows("BarCode") + rows("GdsName"); }
    static NewGoodsInput input()
    {
        NewGoodsInput in;
        in.barcode = QStringLiteral("8809999000017");
        in.name = QStringLiteral("O'Neil 칩스");
        in.kyg = QStringLiteral("100g");
        in.boxSu = Currency::fromInt(12);
        in.meip = Currency::fromInt(1010);
        in.danga = Currency::fromInt(1500);
        return in;
    }
};

TEST_P(GdsNewTest, KeyNumberAndRowsOfANewGoods)
{
    EXPECT_EQ(ChooseGoodsKey(conn(), platform::Now()), Currency::fromInt(2107071530));
    goods(2107071530, 990990001);
    goods(2107071531, 990990002);
    goods(5, 990990004);
    goods(6, 1000000000);   // another class is no gap
    EXPECT_EQ(ChooseGoodsKey(conn(), platform::Now()), Currency::fromInt(2107071532));
    EXPECT_EQ(NextFreeGcdNo(conn(), 1), 3);
    EXPECT_EQ(NextFreeGcdNo(conn(), 4), 5);
    EXPECT_EQ(NextFreeGcdNo(conn(), 7), 7);

    int item = 1;
    const Currency key = RegisterNewGoods(input(), platform::Now(), item).key;
    EXPECT_EQ(item, 3);
    EXPECT_EQ(key, Currency::fromInt(2107071532));
    const Recordset g = conn().query(QStringLiteral("SELECT * FROM GdsCode WHERE GcdKey=?"), {key});
    ASSERT_EQ(g.recordCount(), 1);
    EXPECT_EQ(g.getMoney(QStringLiteral("GcdNo")), Currency::fromInt(990990003));
    EXPECT_EQ(g.getText(QStringLiteral("GcdName")), QStringLiteral("O'Neil 칩스"));
    EXPECT_EQ(g.getMoney(QStringLiteral("GcdMeip")), Currency::fromInt(1010));
    EXPECT_EQ(g.getMoney(QStringLiteral("GcdDanga")), Currency::fromInt(1112));
    EXPECT_EQ(g.getMoney(QStringLiteral("GcdMech")), Currency::fromInt(1500));
    EXPECT_EQ(g.getMoney(QStringLiteral("GcdBoxsu")), Currency::fromInt(12));
    EXPECT_EQ(conn().query(QStringLiteral("SELECT BarGdsKey FROM BarCode WHERE BarBarCode=?"), {input().barcode}).getMoney(0),
              key);
    EXPECT_EQ(conn().query(QStringLiteral("SELECT GnaGdsName FROM GdsName WHERE GnaGdsKey=?"), {key}).getText(0),
              QStringLiteral("O'Neil 칩스 100g"));

    // A blank barcode and a blank name add no row of their own.
    NewGoodsInput bare;
    item = 1;
    RegisterNewGoods(bare, platform::Now(), item);
    EXPECT_EQ(item, 5);
    EXPECT_EQ(rows("GdsCode"), 6);
    EXPECT_EQ(rows("BarCode"), 1);
    EXPECT_EQ(rows("GdsName"), 1);
}

TEST_P(GdsNewTest, RefusalsWriteNothing)
{
    struct {
        const char* what;
        void (*change)(NewGoodsInput&);
    } const cases[] = {
        {"barcode of 14 characters", [](NewGoodsInput& in) { in.barcode = QStringLiteral("88099990000171"); }},
        // 25 Hangul syllables are 50 bytes: the column's width; one more byte is refused.
        {"name wider than 50 bytes", [](NewGoodsInput& in) { in.name = QString(25, QChar(u'똠')) + u'x'; }},
        {"size wider than 20 bytes", [](NewGoodsInput& in) { in.kyg = QString(11, QChar(u'가')); }},
    };
    for (const auto& c : cases) {
        NewGoodsInput in = input();
        c.change(in);
        int item = 1;
        EXPECT_THROW(RegisterNewGoods(in, platform::Now(), item), PosError) << c.what;
        EXPECT_EQ(written(), 0) << c.what;
    }
    NewGoodsInput wide = input();
    wide.name = QString(25, QChar(u'똠'));
    int item = 1;
    RegisterNewGoods(wide, platform::Now(), item);
    EXPECT_EQ(conn().query(QStringLiteral("SELECT GcdName FROM GdsCode")).getText(0), wide.name);

    // A full class stores no number outside it.
    conn().execute(QStringLiteral("DELETE FROM GdsCode"));
    conn().execute(QStringLiteral("DELETE FROM BarCode"));
    conn().execute(QStringLiteral("DELETE FROM GdsName"));
    {
        TransScope t(conn());
        for (int i = 1; i <= kMaxGoodsItem; ++i)
            conn().execute(QStringLiteral("INSERT INTO GdsCode (GcdKey, GcdNo) VALUES (?,?)"), {i, NewGoodsNumber(i)});
        t.commit();
    }
    item = 1;
    try {
        RegisterNewGoods(input(), platform::Now(), item);
        ADD_FAILURE() << "a full class was not refused";
    } catch (const PosError& e) {
        EXPECT_TRUE(e.description().contains(QStringLiteral("099-099"))) << e.description().toStdString();
    }
    EXPECT_EQ(item, kMaxGoodsItem + 1);
    EXPECT_EQ(rows("GdsCode"), kMaxGoodsItem);
    EXPECT_EQ(rows("BarCode") + rows("GdsName"), 0);
}

TEST_P(GdsNewTest, EachStatementAndTheCommitFailedInTurnLeaveNothing)
{
    QStringList clean;
    {
        SetStatementHook([&](const QString& sql) { clean << sql.simplified(); });
        int item = 1;
        RegisterNewGoods(input(), platform::Now(), item);
        SetStatementHook({});
    }
    ASSERT_EQ(written(), 3);
    ASSERT_GE(clean.size(), 6);   // BEGIN, key, number, three inserts, COMMIT
    EXPECT_TRUE(clean.back().compare(u"COMMIT", Qt::CaseInsensitive) == 0) << clean.back().toStdString();
    for (const QString& sql : clean)
        EXPECT_FALSE(sql.contains(QStringLiteral("O'Neil")) || sql.contains(QStringLiteral("8809999"))) << sql.toStdString();
    for (int nth = 1; nth <= clean.size(); ++nth) {
        if (clean[nth - 1].startsWith(QStringLiteral("ROLLBACK"), Qt::CaseInsensitive))
            continue;
        conn().execute(QStringLiteral("DELETE FROM GdsCode"));
        conn().execute(QStringLiteral("DELETE FROM BarCode"));
        conn().execute(QStringLiteral("DELETE FROM GdsName"));
        int seen = 0;
        SetStatementHook([&](const QString&) {
            if (++seen == nth)
                throw PosError(-1, QStringLiteral("장애 %1").arg(nth));
        });
        int item = 1;
        EXPECT_THROW(RegisterNewGoods(input(), platform::Now(), item), PosError) << clean[nth - 1].toStdString();
        SetStatementHook({});
        EXPECT_EQ(written(), 0) << "failed at " << clean[nth - 1].toStdString();
        EXPECT_EQ(conn().transDepth(), 0);
    }
    // A key taken by another terminal in between is refused by the table, not stored twice.
    conn().execute(QStringLiteral("DELETE FROM GdsCode"));
    goods(1, 990990001);
    int item = 1;
    RegisterNewGoods(input(), platform::Now(), item);
    EXPECT_EQ(item, 2);
}

TEST_P(GdsNewTest, TheWindowsBoxesKeysAndSave)
{
    FailureLog log;
    frmGdsNew w;
    EXPECT_EQ(w.txtGcdBarCode->text(), QStringLiteral("8809999000017"));
    EXPECT_FALSE(w.txtGcdBarCode->isEnabled());
    EXPECT_EQ(w.txtGcdNo1->text() + u'-' + w.txtGcdNo2->text() + u'-' + w.txtGcdNo3->text(), QStringLiteral("99-99-1"));
    ASSERT_TRUE(ShowActive(w));
    ASSERT_TRUE(WaitFor([&] { return w.txtGcdName->hasFocus(); }));
    EXPECT_EQ(w.txtGcdName->text(), QStringLiteral("$"));
    QTest::keyClicks(w.txtGcdName, QStringLiteral("Chips"));   // the "$" was selected: typed over
    QTest::keyClick(w.txtGcdName, Qt::Key_Return);
    ASSERT_TRUE(w.txtGcdKyg->hasFocus());
    QTest::keyClicks(w.txtGcdKyg, QStringLiteral("1'0"));
    QTest::keyClick(w.txtGcdKyg, Qt::Key_Down);
    QTest::keyClicks(w.txtGcdBoxSu, QStringLiteral("0"));
    EXPECT_EQ(w.txtGcdBoxSu->text(), QString());
    QTest::keyClicks(w.txtGcdBoxSu, QStringLiteral("1234567"));
    EXPECT_EQ(w.txtGcdBoxSu->text(), QStringLiteral("1,234,567"));
    QTest::keyClicks(w.txtGcdBoxSu, QStringLiteral("a"));
    EXPECT_EQ(w.txtGcdBoxSu->text(), QStringLiteral("1,234,567"));
    QTest::keyClick(w.txtGcdBoxSu, Qt::Key_Return);
    QTest::keyClicks(w.txtGcdTax, QStringLiteral("2"));
    EXPECT_EQ(w.txtGcdTax->text(), QString());
    QTest::keyClicks(w.txtGcdTax, QStringLiteral("1"));
    EXPECT_EQ(w.txtGcdTax->text(), QStringLiteral("1"));
    QTest::keyClick(w.txtGcdTax, Qt::Key_Up);
    ASSERT_TRUE(w.txtGcdBoxSu->hasFocus());
    QTest::keyClick(w.txtGcdBoxSu, Qt::Key_Return);
    QTest::keyClick(w.txtGcdTax, Qt::Key_Return);
    QTest::keyClicks(w.txtGcdMeip, QStringLiteral("1000"));
    QTest::keyClick(w.txtGcdMeip, Qt::Key_Return);
    QTest::keyClicks(w.txtGcdDanga, QStringLiteral("1500"));

    // Offline: refused, nothing written, the window stays.
    PosOnLineMode = 2;
    QTest::keyClick(w.txtGcdDanga, Qt::Key_Return);
    ASSERT_EQ(services.msg.boxes.size(), 1u);
    EXPECT_EQ(services.msg.boxes[0].text, QStringLiteral("오프라인중에는 신규상품 등록이 되지 않습니다."));
    EXPECT_EQ(services.msg.boxes[0].title, QStringLiteral("오프라인 정보"));
    EXPECT_EQ(services.msg.boxes[0].style, int(platform::vbInformation));
    EXPECT_EQ(written(), 0);
    EXPECT_TRUE(w.isVisible());

    // A failed insert: the cashier is told, the typed values stay, the number box keeps the search.
    PosOnLineMode = 1;
    goods(1, 990990001);
    SetStatementHook([](const QString& sql) {
        if (sql.contains(QStringLiteral("INSERT INTO GdsName")))
            throw PosError(-5, QStringLiteral("꽉 참"));
    });
    w.cmdSave->click();
    SetStatementHook({});
    ASSERT_EQ(services.msg.boxes.size(), 2u);
    EXPECT_TRUE(services.msg.boxes[1].text.startsWith(QStringLiteral("오류번호:-5\r\n오류내용:상품을 등록하지 못했습니다.")));
    ExpectFailureBox(services.msg.boxes[1], log.text(), QStringLiteral("[-5]꽉 참"), QStringLiteral("상품등록"));
    EXPECT_EQ(services.msg.boxes[1].style, int(platform::vbCritical));
    EXPECT_EQ(written(), 1);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.txtGcdNo3->text(), QStringLiteral("2"));
    EXPECT_EQ(w.txtGcdName->text(), QStringLiteral("Chips"));

    w.txtGcdDanga->setFocus();
    QTest::keyClick(w.txtGcdDanga, Qt::Key_Return);
    EXPECT_FALSE(w.isVisible());
    const Recordset g = conn().query(QStringLiteral("SELECT * FROM GdsCode WHERE GcdNo=990990002"));
    ASSERT_EQ(g.recordCount(), 1);
    EXPECT_EQ(g.getText(QStringLiteral("GcdKyg")), QStringLiteral("1'0"));
    EXPECT_EQ(g.getMoney(QStringLiteral("GcdBoxsu")), Currency::fromInt(1234567));
    EXPECT_EQ(g.getInt(QStringLiteral("GcdTax")), 1);
    EXPECT_EQ(g.getMoney(QStringLiteral("GcdDanga")), Currency::fromInt(1000));   // tax-exempt: as bought
    EXPECT_EQ(g.getMoney(QStringLiteral("GcdMech")), Currency::fromInt(1500));
}

// The COMMIT goes through and its answer is lost: the goods are looked up, not taken for
// unregistered. Found, the window closes as after any save; when the lookup fails too, the cashier
// is told that it is not known, and the next save finds the barcode registered: one goods row,
// one barcode row, one name row.
TEST_P(GdsNewTest, ACommitWhoseAnswerIsLostIsLookedUpAndTheBarcodeRegisteredOnce)
{
    for (const bool lookupFails : {false, true}) {
        SCOPED_TRACE(lookupFails ? "the lookup fails too" : "the lookup answers");
        for (const char* t : {"GdsCode", "BarCode", "GdsName"})
            conn().execute(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        services.msg.boxes.clear();
        frmGdsNew w;
        ASSERT_TRUE(ShowActive(w));
        w.txtGcdName->setText(QStringLiteral("칩스"));
        w.txtGcdDanga->setText(QStringLiteral("1,500"));
        bool committed = false;
        SetStatementHook([&](const QString& sql) {
            if (!committed && sql.trimmed().compare(u"COMMIT", Qt::CaseInsensitive) == 0) {
                committed = true;
                QSqlQuery(conn().database()).exec(QStringLiteral("COMMIT"));
                throw PosError(-1, QStringLiteral("연결 끊김"), PosError::ConnectionLost);
            }
            if (lookupFails && committed
                && (sql.contains(QStringLiteral("GdsCode"), Qt::CaseInsensitive) || sql.contains(QStringLiteral("txid_status"))))
                throw PosError(-1, QStringLiteral("연결 끊김"), PosError::ConnectionLost);
        });
        w.cmdSave->click();
        SetStatementHook({});
        ASSERT_TRUE(committed);
        EXPECT_EQ(written(), 3);
        if (lookupFails) {
            EXPECT_TRUE(w.isVisible());
            ASSERT_FALSE(services.msg.boxes.empty());
            EXPECT_TRUE(services.msg.boxes.back().text.contains(QStringLiteral("확인하지 못했습니다")))
                << services.msg.boxes.back().text.toStdString();
            w.cmdSave->click();
            ASSERT_FALSE(services.msg.boxes.empty());
            EXPECT_TRUE(services.msg.boxes.back().text.contains(QStringLiteral("이미 등록된")))
                << services.msg.boxes.back().text.toStdString();
        }
        SetStatementHook({});
        EXPECT_FALSE(w.isVisible());
        EXPECT_EQ(rows("GdsCode"), 1);
        EXPECT_EQ(rows("BarCode"), 1);
        EXPECT_EQ(rows("GdsName"), 1);
    }
}

// The link lost at the COMMIT, the server ends the registration's transaction and another
// terminal registers goods of its own in the same minute: the same key and the same first free
// number, another barcode. Those goods are not taken for the lost ones: the cashier is told and the
// save again registers the barcode once.
TEST_P(GdsNewTest, ALostCommitIsNotTakenForAnotherTerminalsGoodsOfTheSameKeyAndNumber)
{
    bool lost = false;
    SetStatementHook([&](const QString& sql) {
        if (lost || sql.trimmed().compare(u"COMMIT", Qt::CaseInsensitive) != 0)
            return;
        lost = true;
        QSqlQuery q(conn().database());
        q.exec(QStringLiteral("ROLLBACK"));
        q.prepare(QStringLiteral("INSERT INTO GdsCode (GcdKey, GcdNo, GcdBarCode, GcdName) VALUES (?,?,?,?)"));
        for (const QVariant& v : {QVariant(2107071530LL), QVariant(990990001LL), QVariant(QStringLiteral("8809999000024")),
                                  QVariant(QStringLiteral("다른 상품"))})
            q.addBindValue(v);
        EXPECT_TRUE(q.exec());
        throw PosError(-1, QStringLiteral("연결 끊김"), PosError::ConnectionLost);
    });
    int item = 1;
    bool told = false;
    try {
        RegisterNewGoods(input(), platform::Now(), item);
    } catch (const PosError&) {
        told = true;
    }
    SetStatementHook({});
    ASSERT_TRUE(lost);
    const auto ours = [&] { return count(QStringLiteral("SELECT count(*) FROM GdsCode WHERE GcdBarCode='8809999000017'")); };
    EXPECT_EQ(ours(), 0);
    EXPECT_TRUE(told) << "taken for registered with the goods not on main";
    item = 1;
    EXPECT_FALSE(RegisterNewGoods(input(), platform::Now(), item).already);
    EXPECT_EQ(ours(), 1);
    EXPECT_EQ(rows("GdsCode"), 2);
    EXPECT_EQ(rows("BarCode"), 1);
}

// The amount boxes read by the one guarded reader: a paste it cannot take whole is refused with
// the message and the box keeps its amount, so nothing is registered from a misread.
TEST_P(GdsNewTest, AmountBoxesRefuseWhatTheyCannotReadWhole)
{
    frmGdsNew w;
    ASSERT_TRUE(ShowActive(w));
    for (QLineEdit* box : {w.txtGcdBoxSu, w.txtGcdMeip, w.txtGcdDanga}) {
        AmountBoxTrial t;
        t.box = box;
        t.held = QStringLiteral("1500");
        t.kept = QStringLiteral("1,500");
        TryAmountBoxTable(t, AmountBoxCases("", "", {{u"-5", nullptr}}), services.msg);
    }
    // What stays after a refusal is what is registered.
    w.txtGcdName->setText(QStringLiteral("Chips"));
    w.txtGcdDanga->setText(QStringLiteral("1500"));
    w.txtGcdDanga->setText(QStringLiteral("1e3"));
    services.msg.boxes.clear();
    w.cmdSave->click();
    EXPECT_TRUE(services.msg.boxes.empty());
    const Recordset g = conn().query(QStringLiteral("SELECT GcdMech FROM GdsCode WHERE GcdNo=990990001"));
    ASSERT_EQ(g.recordCount(), 1);
    EXPECT_EQ(g.getMoney(0), Currency::fromInt(1500));
}

TEST_P(GdsNewTest, TheLookupsPicksFillTheBoxes)
{
    int opened = 0;
    XgsViewParamsRec asked;
    int16_t answer = 0;
    XgsViewParamsRec reply;
    RegisterModalWindow(QStringLiteral("XgsViewFrm"), [&](QWidget*) {
        ++opened;
        asked = XgsViewParams;
        XgsViewParams.XgsViewMeip = reply.XgsViewMeip;
        XgsViewParams.XgsViewDanga = reply.XgsViewDanga;
        XgsViewParams.XgsViewName = reply.XgsViewName;
        XgsViewParams.XgsViewKyg = reply.XgsViewKyg;
        HelpParams.Result = answer;
    });
    frmGdsNew w;
    w.txtGcdMeip->setText(QStringLiteral("800"));
    w.txtGcdDanga->setText(QStringLiteral("1000"));
    answer = 1;
    reply.XgsViewMeip = Currency::fromInt(12000);
    w.ViewPrisCmd->click();
    EXPECT_EQ(asked.XgsViewMode, 1);
    EXPECT_EQ(asked.XgsViewBarCode, QStringLiteral("8809999000017"));
    EXPECT_EQ(asked.XgsViewMeip, Currency::fromInt(800));
    EXPECT_EQ(asked.XgsViewDanga, Currency::fromInt(1000));
    EXPECT_EQ(w.txtGcdMeip->text(), QStringLiteral("12,000"));
    EXPECT_EQ(w.txtGcdDanga->text(), QStringLiteral("1,000"));   // 0 picked: kept

    answer = 2;
    reply = {};
    reply.XgsViewName = QStringLiteral(" 새우깡 ");
    w.ViewNameCmd->click();
    EXPECT_EQ(asked.XgsViewMode, 2);
    EXPECT_EQ(w.txtGcdName->text(), QStringLiteral("새우깡"));
    EXPECT_EQ(w.txtGcdKyg->text(), QString());

    answer = 0;
    reply.XgsViewName = QStringLiteral("무시");
    w.ViewNameCmd->click();
    EXPECT_EQ(w.txtGcdName->text(), QStringLiteral("새우깡"));
    EXPECT_EQ(opened, 3);

    // No barcode: nothing opens.
    GdsNewBarcode.clear();
    frmGdsNew bare;
    bare.ViewPrisCmd->click();
    EXPECT_EQ(opened, 3);
}

namespace {

// The registration window as the cashier fills it for the scanned barcode 8809999000017.
std::unique_ptr<frmGdsNew> TypedRegistration()
{
    GdsNewBarcode = QStringLiteral("8809999000017");
    auto w = std::make_unique<frmGdsNew>();
    w->txtGcdName->setText(QStringLiteral("O'Neil 칩스"));
    w->txtGcdKyg->setText(QStringLiteral("100g"));
    w->txtGcdDanga->setText(QStringLiteral("1,500"));
    return w;
}

} // namespace

// Runs in a child process: the registration saved on the parent's database, SIGKILLed when the
// statement numbered ZEVPOS_GOODS_KILL_AT is about to go out; with 0 it lists its statements instead.
TEST(GoodsKillChild, OneRegistration)
{
    KillChildSession child(QStringLiteral("ZEVPOS_GOODS"));
    if (!child.started())
        GTEST_SKIP() << "run by GdsNewTest.TwoDatabaseSweep";
    child.open();
    PosOnLineMode = 1;
    const std::unique_ptr<frmGdsNew> w = TypedRegistration();
    child.arm();
    w->cmdSave->click();
    child.disarm();
    EXPECT_EQ(w->result(), int(QDialog::Accepted));
}

// The registration under the one sweep of every two-database write (here main and the terminal
// are one database): after each fault, a save that failed is saved again from the window, a
// registration lost with the process is typed again when the barcode is still unknown, and the
// main database holds one goods row with the barcode, one barcode row and one name row; a window
// that closed had registered the goods, one that stayed said why.
TEST_P(GdsNewTest, TwoDatabaseSweep)
{
    PosSettings.gsSetPosDB = connText();   // the kill child's terminal: the same database
    const auto onMain = [&](const char* sql) {
        return MainConn.query(QString::fromLatin1(sql), {QStringLiteral("8809999000017")}).getInt(0);
    };
    const auto registered = [&] { return onMain("SELECT count(*) FROM GdsCode WHERE GcdBarCode=?"); };
    std::unique_ptr<frmGdsNew> w;
    twodb::Path p;
    p.offline = true;   // the kill child's terminal shares main's link
    // No identity faults here: with main and the terminal one database, a restored or new terminal
    // file is main restored or new. They run where the two are apart
    // (ClosingWindow.GoodsRegistrationTwoDatabaseSweep, writer "goods registration").
    p.arrange = [&] {
        for (const char* t : {"GdsCode", "BarCode", "GdsName"})
            MainConn.execute(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        services.msg.boxes.clear();
        w = TypedRegistration();
    };
    p.act = [&] { w->cmdSave->click(); };
    p.nextTry = [&](bool killed) {
        if (killed) {
            if (registered() == 0) {
                w = TypedRegistration();
                w->cmdSave->click();
            }
            return;
        }
        if (w->result() == QDialog::Accepted) {
            EXPECT_EQ(registered(), 1) << "closed without the goods";
            return;
        }
        EXPECT_FALSE(services.msg.boxes.empty()) << "stayed without a word";
        w->cmdSave->click();
        EXPECT_EQ(w->result(), int(QDialog::Accepted));
    };
    p.check = [&](const std::string&) {
        EXPECT_EQ(registered(), 1);
        EXPECT_EQ(MainConn.query(QStringLiteral("SELECT count(*) FROM GdsCode")).getInt(0), 1);
        EXPECT_EQ(onMain("SELECT count(*) FROM BarCode WHERE BarBarCode=?"), 1);
        EXPECT_EQ(onMain("SELECT count(*) FROM BarCode B JOIN GdsCode G ON B.BarGdsKey=G.GcdKey WHERE G.GcdBarCode=?"), 1);
        EXPECT_EQ(onMain("SELECT count(*) FROM GdsName N JOIN GdsCode G ON N.GnaGdsKey=G.GcdKey WHERE G.GcdBarCode=?"), 1);
        EXPECT_EQ(MainConn.query(QStringLiteral("SELECT count(*) FROM GdsName")).getInt(0), 1);
        EXPECT_EQ(MainConn.transDepth(), 0);
    };
    p.killChild = QStringLiteral("GoodsKillChild.OneRegistration");
    p.killPrefix = QStringLiteral("ZEVPOS_GOODS");
    twodb::Sweep("goods registration (one database)", p);
}

ZEVPOS_DB_TEST(GdsNewTest);
