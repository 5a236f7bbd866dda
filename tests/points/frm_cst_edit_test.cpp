// The points and amount adjustment window on both engines with real key events: a customer found
// by barcode through the customer list, the amount typed and Enter posting the ledger row, the
// totals and the audit row together; the refusals; a posting that fails changes nothing and
// keeps the window; Esc after a pick does not read as a posting; the sales screen's customer is
// given back.
#include "sale/screen_fixture.h"

#include "core/pos_error.h"
#include "core/session.h"
#include "db/connection.h"
#include "lookup/sale_partner_lookup.h"
#include "points/frm_cst_edit.h"
#include "screen/screen_state.h"
#include "slips/goods_customer_records.h"
#include "support/amount_box_table.h"
#include "support/failure_box.h"
#include "support/two_db_sweep.h"

#include <QLineEdit>
#include <QSqlQuery>
#include <QPushButton>

namespace {

class PointsWindow : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        if (IsSkipped())
            return;
        createTables({"CstWnjg"});
        insert(QStringLiteral("CstCode"), {{"CcdKey", 55}, {"CcdNo", 55}, {"CcdName", QStringLiteral("홍길동")},
                                           {"CcdBarcode", QStringLiteral("2900000000555")}, {"CcdVelda", 125000},
                                           {"CcdJumsu", 345}, {"CcdTvelda", 0}, {"CcdTjumsu", 0}});
        insert(QStringLiteral("ZevRegistry"), {{"RegKey", QStringLiteral("PosCstJumsu")}, {"RegInt", 1000}});
        ZevSetCstIrt = 1;
        RegisterSaleLookups();
        RegisterPointsWindows();
        CurrentCstRec.CcdKey = Currency::fromInt(7);
        CurrentCstRec.CcdBarcode = QStringLiteral("2900000000555");
    }
    frmCstEdit& openWindow()
    {
        win = std::make_unique<frmCstEdit>();
        win->show();
        QApplication::setActiveWindow(win.get());
        EXPECT_TRUE(WaitFor([&] { return win->isActiveWindow(); }));
        return *win;
    }
    void find(frmCstEdit& w)
    {
        w.GdsBarcdTxt->setFocus();
        ASSERT_TRUE(WaitFor([&] { return w.GdsBarcdTxt->hasFocus(); }));
        QTest::keyClick(w.GdsBarcdTxt, Qt::Key_Return);
        ASSERT_TRUE(WaitFor([&] { return !w.GdsNameTxt->text().isEmpty(); }));
    }
    QString totals()
    {
        const Recordset r = conn().query(QStringLiteral("SELECT CcdVelda, CcdJumsu, CcdTvelda, CcdTjumsu FROM CstCode WHERE CcdKey=55"));
        return QStringList{r.getMoney(0).toString(), r.getMoney(1).toString(), r.getMoney(2).toString(), r.getMoney(3).toString()}
            .join(u'/');
    }
    void TearDown() override
    {
        win.reset();
        ScreenTest::TearDown();
    }
    std::unique_ptr<frmCstEdit> win;
};

TEST_P(PointsWindow, AnAmountTypedAndEnterPostsRowTotalsAndAudit)
{
    frmCstEdit& w = openWindow();
    EXPECT_EQ(w.GdsBarcdTxt->text(), QStringLiteral("2900000000555"));
    // The confirm and close buttons say what they do.
    EXPECT_EQ(w.GdsEnterCmd->text(), QStringLiteral("확인"));
    EXPECT_EQ(w.GdsExitCmd->text(), QStringLiteral("닫기"));
    find(w);
    EXPECT_EQ(w.GdsNameTxt->text(), QStringLiteral("홍길동"));
    EXPECT_EQ(w.CcdJsTxt->text(), QStringLiteral("345"));
    EXPECT_EQ(w.CcdVeldaTxt->text(), QStringLiteral("125,000"));
    EXPECT_EQ(HelpParams.Result, 0);   // the list's pick is no posting
    ASSERT_TRUE(WaitFor([&] { return w.CcdVelda1Txt->hasFocus(); }));
    QTest::keyClicks(w.CcdVelda1Txt, QStringLiteral("2a5.00"));
    EXPECT_EQ(w.CcdVelda1Txt->text(), QStringLiteral("2,500"));
    QTest::keyClick(w.CcdVelda1Txt, Qt::Key_Return);

    EXPECT_EQ(w.CcdJs1Txt->text(), QStringLiteral("3"));   // 2.5 + 0.5, cut
    EXPECT_EQ(HelpParams.Result, 1);
    // The window closes at once: the cashier is told what was added and what the customer holds.
    ASSERT_FALSE(services.msg.boxes.empty());
    EXPECT_EQ(services.msg.boxes.back().text,
              QStringLiteral("홍길동 고객에게 점수 3점, 금액 2,500원을 추가했습니다.\r\n현재 점수 348점, 누적금액 127,500원"));
    EXPECT_EQ(services.msg.boxes.back().title, QStringLiteral("점수추가"));
    EXPECT_EQ(totals(), QStringLiteral("127500/348/2500/3"));
    const Recordset row = conn().query(QStringLiteral("SELECT CwjChtNo, CwjVelda, CwjJumsu, CwjSss1, CwjGods FROM CstWnjg"));
    ASSERT_EQ(row.recordCount(), 1);
    EXPECT_EQ(row.getInt(0), 1);
    EXPECT_EQ(row.getMoney(1), Currency::fromInt(2500));
    EXPECT_EQ(row.getMoney(2), Currency::fromInt(3));
    EXPECT_EQ(row.getInt(3), 3);
    EXPECT_EQ(row.getText(4).trimmed(), QStringLiteral("점수금액추가"));
    EXPECT_EQ(auditRows(102), QStringList{QStringLiteral("1|55,홍길동,3,348,2500,127500,0")});
    // The sales screen gets its customer back.
    EXPECT_EQ(CurrentCstRec.CcdKey, Currency::fromInt(7));
}

// A search the database refuses is said to have failed, as the sales screen's customer search
// says it, not shown as nobody found; the engine's words are in the log under the reference.
TEST_P(PointsWindow, AFailingCustomerSearchSaysSo)
{
    FailureLog log;
    frmCstEdit& w = openWindow();
    w.GdsBarcdTxt->setFocus();
    ASSERT_TRUE(WaitFor([&] { return w.GdsBarcdTxt->hasFocus(); }));
    services.msg.boxes.clear();
    SetStatementHook([](const QString& sql) {
        if (sql.contains(QStringLiteral("CstCode"), Qt::CaseInsensitive))
            throw PosError(-1, QStringLiteral("ERROR:  relation \"cstcode\" does not exist"));
    });
    QTest::keyClick(w.GdsBarcdTxt, Qt::Key_Return);
    SetStatementHook({});
    ASSERT_EQ(services.msg.boxes.size(), 1u);
    EXPECT_TRUE(services.msg.boxes[0].text.startsWith(QStringLiteral("고객을 찾지 못했습니다.")));
    ExpectFailureBox(services.msg.boxes[0], log.text(), QStringLiteral("relation \"cstcode\" does not exist"),
                     QStringLiteral("고객검색"));
    EXPECT_TRUE(w.GdsNameTxt->text().isEmpty());
}

// The points and amount boxes read by the one guarded reader: a text put into a box holding 500
// is taken whole or refused with the message, the box keeping 500 and the focus, and the key
// typed next still lands; what is posted after a refusal is what the box kept.
TEST_P(PointsWindow, PointsAndAmountBoxesTakePlainAmountsWholeAndRefuseTheRest)
{
    frmCstEdit& w = openWindow();
    find(w);
    for (QLineEdit* box : {w.CcdJs1Txt, w.CcdVelda1Txt}) {
        AmountBoxTrial t;
        t.box = box;
        t.afterKey = QStringLiteral("5,007");
        t.before = [&] {
            // Focus first: leaving the other box writes this one.
            box->setFocus(Qt::OtherFocusReason);
            ASSERT_TRUE(WaitFor([&] { return box->hasFocus(); }));
        };
        TryAmountBoxTable(t, AmountBoxCases("", "", {{u"-", "-"}, {u"-1,234", "-1,234", -1234}}), services.msg);
    }
    // A refused paste in the amount box, then Enter: 500 is posted, nothing of the paste.
    w.CcdVelda1Txt->setText(QStringLiteral("500"));
    w.CcdVelda1Txt->setText(QStringLiteral("5e5"));
    w.CcdVelda1Txt->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(WaitFor([&] { return w.CcdVelda1Txt->hasFocus(); }));
    QTest::keyClick(w.CcdVelda1Txt, Qt::Key_Return);
    EXPECT_EQ(HelpParams.Result, 1);
    const Recordset row = conn().query(QStringLiteral("SELECT CwjVelda FROM CstWnjg"));
    ASSERT_EQ(row.recordCount(), 1);
    EXPECT_EQ(row.getMoney(0), Currency::fromInt(500));
}

TEST_P(PointsWindow, RefusalsAndAFailedPostingKeepTheWindow)
{
    ZevSetCstIrt = 2;
    frmCstEdit& w = openWindow();
    w.GdsEnterCmd_Click();
    EXPECT_EQ(services.msg.boxes.back().text, QStringLiteral("* 고객선택오류입니다 !"));
    find(w);
    w.CcdVelda1Txt->setText(QStringLiteral("500"));
    w.CcdVelda1Txt_LostFocus();
    EXPECT_EQ(w.EditPoints, Currency());
    w.GdsEnterCmd_Click();
    EXPECT_EQ(services.msg.boxes.back().text, QStringLiteral("* 추가금액오류입니다 !"));

    // The customer is gone when the posting reads it: nothing is written, no audit row, result 0.
    w.CcdJs1Txt->setText(QStringLiteral("5"));
    w.CcdJs1Txt_LostFocus();
    EXPECT_EQ(w.CcdVelda1Txt->text(), QStringLiteral("5,000"));
    conn().execute(QStringLiteral("DELETE FROM CstCode WHERE CcdKey=55"));
    w.GdsEnterCmd_Click();
    EXPECT_EQ(services.msg.boxes.back().text, QStringLiteral("기록중 오류발생...... !"));
    EXPECT_EQ(HelpParams.Result, 0);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM CstWnjg")), 0);
    EXPECT_TRUE(auditRows(102).isEmpty());

    // Esc closes without a posting.
    QTest::keyClick(w.GdsBarcdTxt, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(HelpParams.Result, 0);
    EXPECT_EQ(CurrentCstRec.CcdKey, Currency::fromInt(7));
}

// The COMMIT goes through and its answer is lost: the posting is looked up, not taken for unwritten.
// Found, the cashier is told it was added; when the lookup fails too, he is told that it is not
// known, and the next Enter looks first: the points are never added twice.
TEST_P(PointsWindow, ACommitWhoseAnswerIsLostIsLookedUpAndNeverPostedTwice)
{
    for (const bool lookupFails : {false, true}) {
        SCOPED_TRACE(lookupFails ? "the lookup fails too" : "the lookup answers");
        conn().execute(QStringLiteral("DELETE FROM CstWnjg"));
        conn().execute(QStringLiteral("UPDATE CstCode SET CcdVelda=125000, CcdJumsu=345, CcdTvelda=0, CcdTjumsu=0"));
        services.msg.boxes.clear();
        HelpParams.Result = 0;
        frmCstEdit& w = openWindow();
        find(w);
        w.CcdJs1Txt->setText(QStringLiteral("100"));
        w.CcdJs1Txt_LostFocus();
        bool committed = false;
        SetStatementHook([&](const QString& sql) {
            if (!committed && sql.trimmed().compare(u"COMMIT", Qt::CaseInsensitive) == 0) {
                committed = true;
                QSqlQuery(conn().database()).exec(QStringLiteral("COMMIT"));
                throw PosError(-1, QStringLiteral("연결 끊김"), PosError::ConnectionLost);
            }
            if (lookupFails && committed
                && (sql.contains(QStringLiteral("CstWnjg"), Qt::CaseInsensitive) || sql.contains(QStringLiteral("txid_status"))))
                throw PosError(-1, QStringLiteral("연결 끊김"), PosError::ConnectionLost);
        });
        w.GdsEnterCmd_Click();
        SetStatementHook({});
        ASSERT_TRUE(committed);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM CstWnjg")), 1);
        if (lookupFails) {
            EXPECT_EQ(HelpParams.Result, 0);
            EXPECT_TRUE(w.isVisible());
            ASSERT_FALSE(services.msg.boxes.empty());
            EXPECT_TRUE(services.msg.boxes.back().text.contains(QStringLiteral("확인하지 못했습니다")))
                << services.msg.boxes.back().text.toStdString();
            w.GdsEnterCmd_Click();
        }
        SetStatementHook({});
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM CstWnjg")), 1);
        EXPECT_EQ(totals(), QStringLiteral("225000/445/100000/100"));
        EXPECT_EQ(HelpParams.Result, 1);
        ASSERT_FALSE(services.msg.boxes.empty());
        EXPECT_EQ(services.msg.boxes.back().text,
                  QStringLiteral("홍길동 고객에게 점수 100점, 금액 100,000원을 추가했습니다.\r\n현재 점수 445점, 누적금액 225,000원"));
        EXPECT_EQ(auditRows(102).size(), 1);
        conn().execute(QStringLiteral("DELETE FROM PosLogs2107"));
    }
}

TEST_P(PointsWindow, F1OnTheClosingButtonOpensItAndAPostingClearsTheCustomerPanel)
{
    frmMain& s = open();
    bool posted = false;
    QTimer::singleShot(0, [&] {
        auto* w = qobject_cast<frmCstEdit*>(QApplication::activeModalWidget());
        ASSERT_NE(w, nullptr);
        w->GdsBarcdTxt->setFocus();
        QTest::keyClick(w->GdsBarcdTxt, Qt::Key_Return);
        ASSERT_TRUE(WaitFor([&] { return !w->GdsNameTxt->text().isEmpty(); }));
        w->CcdJs1Txt->setText(QStringLiteral("-2"));
        w->CcdJs1Txt_LostFocus();
        w->GdsEnterCmd_Click();
        posted = true;
    });
    s.cmdTerMinate->setFocus();
    QTest::keyClick(s.cmdTerMinate, Qt::Key_F1);
    ASSERT_TRUE(posted);
    EXPECT_EQ(totals(), QStringLiteral("123000/343/-2000/-2"));
    EXPECT_TRUE(CurrentCstRec.CcdKey.isZero());   // the panel was cleared after the posting
}

// The posting under the one sweep of every two-database write (main and the terminal on one
// database here; its COMMIT's answer can still be lost): after each fault and the next Enter in the
// window where it is still open, the points are added once (one ledger row, the totals up once,
// at most one audit row) and the window is closed with the posting reported; never twice.
TEST_P(PointsWindow, TwoDatabaseSweep)
{
    // Read on MainConn: a link the sweep lost is opened anew there.
    const auto rows = [&](const QString& sql) { return MainConn.query(sql).getInt(0); };
    const auto totals = [&] {
        const Recordset r =
            MainConn.query(QStringLiteral("SELECT CcdVelda, CcdJumsu, CcdTvelda, CcdTjumsu FROM CstCode WHERE CcdKey=55"));
        return QStringList{r.getMoney(0).toString(), r.getMoney(1).toString(), r.getMoney(2).toString(), r.getMoney(3).toString()}
            .join(u'/');
    };
    twodb::Path p;
    p.arrange = [&] {
        win.reset();
        WaitForQueuedPosLogs();
        MainConn.execute(QStringLiteral("DELETE FROM CstWnjg"));
        MainConn.execute(QStringLiteral("DELETE FROM PosLogs2107"));
        MainConn.execute(QStringLiteral("UPDATE CstCode SET CcdVelda=125000, CcdJumsu=345, CcdTvelda=0, CcdTjumsu=0 WHERE CcdKey=55"));
        services.msg.boxes.clear();
        HelpParams.Result = 0;
        frmCstEdit& w = openWindow();
        find(w);
        w.CcdJs1Txt->setText(QStringLiteral("100"));
        w.CcdJs1Txt_LostFocus();
    };
    p.act = [&] { win->GdsEnterCmd_Click(); };
    p.nextTry = [&](bool) {
        if (win->isVisible())
            win->GdsEnterCmd_Click();
    };
    p.check = [&](const std::string&) {
        EXPECT_EQ(rows(QStringLiteral("SELECT count(*) FROM CstWnjg")), 1);
        EXPECT_EQ(totals(), QStringLiteral("225000/445/100000/100"));
        WaitForQueuedPosLogs();
        EXPECT_LE(rows(QStringLiteral("SELECT count(*) FROM PosLogs2107 WHERE PlgSel=102")), 1);
        EXPECT_FALSE(win->isVisible());
        EXPECT_EQ(HelpParams.Result, 1);
        ASSERT_FALSE(services.msg.boxes.empty());
        EXPECT_EQ(services.msg.boxes.back().text,
                  QStringLiteral("홍길동 고객에게 점수 100점, 금액 100,000원을 추가했습니다.\r\n현재 점수 445점, 누적금액 225,000원"));
    };
    twodb::Sweep("points window", p);
}

ZEVPOS_DB_TEST(PointsWindow);

} // namespace
