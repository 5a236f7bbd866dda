// What the sales screen shows when a connection is lost, and the points label's link: the labels'
// texts and colours, the customer button, and the reconnect of a click.
#include "sale_screen_fixture.h"

#include "core/session.h"
#include "db/conn_text.h"
#include "db/cst_server.h"
#include "db/schema.h"
#include "platform/colors.h"
#include "support/wait_for.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

class OnlineMarks : public SaleScreenTest {
protected:
    void SetUp() override
    {
        SaleScreenTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        SetStatementHook([this](const QString& sql) {
            if (failProbe && sql.contains(u"ComCode"))
                throw PosError(-1, u"server closed the connection unexpectedly"_s, PosError::ConnectionLost);
        });
    }
    void TearDown() override
    {
        SetStatementHook({});
        SetConnTextSource({});
        CstServerConn.close();
        CstServerState = 0;
        CstServerSettings = {};
        SaleScreenTest::TearDown();
    }
    bool failProbe = false;
};

TEST_P(OnlineMarks, LostMainDatabaseMarksTheScreenOffline)
{
    frmMain& s = open();
    EXPECT_EQ(s.lblLine->text(), u"온 라 인"_s);
    SetConnTextSource([this](int16_t) { return connText(); });
    failProbe = true;
    s.CheckOnline();
    EXPECT_EQ(s.lblLine->text(), u"오프라인"_s);
    // Unmistakable at a glance: white on red, painted whether or not the grid has the focus.
    EXPECT_EQ(platform::ForeColor(s.lblLine), 0x00FFFFFFu);
    EXPECT_EQ(platform::BackColor(s.lblLine), 0x000000FFu);
    EXPECT_TRUE(s.lblLine->font().bold());
    for (bool gridFocus : {true, false}) {
        if (gridFocus)
            s.vaSpread1_GotFocus();
        else
            s.vaSpread1_LostFocus();
        EXPECT_TRUE(s.lblLine->autoFillBackground()) << gridFocus;
    }
    EXPECT_EQ(PosOnLineMode, 2);
    ASSERT_EQ(services.msg.boxes.size(), 1u);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);   // the wait pointer is gone
}

TEST_P(OnlineMarks, LostCustomerServerMarksTheLabelAndTheButton)
{
    frmMain& s = open();
    CstServerConn.open(connText(), ShareMode::Separate);
    CstServerState = 2;
    s.CstCcCmd->setEnabled(true);
    failProbe = true;
    screenExchange().CheckCustomerServerOnline();
    EXPECT_EQ(s.TotPointLbl->text(), u"통합포인트오프라인"_s);
    EXPECT_EQ(platform::ForeColor(s.TotPointLbl), 0x000080FFu);
    EXPECT_FALSE(s.CstCcCmd->isEnabled());
    EXPECT_TRUE(s.TotPointLbl->isEnabled());   // a click links again
    EXPECT_EQ(CstServerState, 1);
}

// The link a lost customer server left open goes with the screen: a connection left to the end of
// the program is destroyed after the database driver and crashes it on the way out.
TEST_P(OnlineMarks, LeavingTheScreenReleasesTheLinkOfALostCustomerServer)
{
    frmMain& s = open();
    CstServerConn.open(connText(), ShareMode::Separate);
    CstServerState = 1;
    s.Form_Unload();
    EXPECT_FALSE(CstServerConn.isOpen());
}

TEST_P(OnlineMarks, PointsLabelLinksAgainAndMakesTheMonthTables)
{
    if (!isPostgres())
        GTEST_SKIP() << "the customer server is a PostgreSQL server";
    frmMain& s = open();
    SetScreenExchange(nullptr);   // the real link, not the fixture's quiet one
    const ConnParts p = ParseConnText(connText());
    CstServerSettings = {7, p.server, p.database, p.uid, p.pwd, QString()};
    CstServerState = 1;
    s.TotPointLbl_Click();
    ASSERT_EQ(CstServerState, 2);
    EXPECT_EQ(s.TotPointLbl->text(), u"통합포인트온라인"_s);
    EXPECT_EQ(platform::ForeColor(s.TotPointLbl), 0x00000000u);
    EXPECT_EQ(s.CstCcCmd->text(), u"통합고객(7)"_s);
    EXPECT_TRUE(s.CstCcCmd->isEnabled());
    for (const char* t : {"PanChitT2107", "PanListT2107", "CstWnjgT2107", "PosLogs2107"})
        EXPECT_EQ(SchemaTableExists(conn(), QString::fromLatin1(t)), 1) << t;

    // A server that does not answer: the label stays orange and the state 1.
    CstServerState = 1;
    CstServerSettings.Database = u"no_such_database"_s;
    s.TotPointLbl_Click();
    EXPECT_EQ(CstServerState, 1);
    EXPECT_EQ(s.TotPointLbl->text(), u"통합포인트오프라인"_s);
    EXPECT_EQ(platform::ForeColor(s.TotPointLbl), 0x000080FFu);
    EXPECT_FALSE(s.CstCcCmd->isEnabled());
    EXPECT_TRUE(s.TotPointLbl->isEnabled());
    EXPECT_FALSE(CstServerConn.isOpen());   // the old link went first
}

ZEVPOS_DB_TEST(OnlineMarks);

} // namespace
