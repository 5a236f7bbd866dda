// The closing's reset (F6) after the store server's link dropped while the window stayed open: F6
// probes the link as the sales screen's commands do, opens it anew when the server is back and
// closes online, or switches the terminal offline and closes as a closing taken offline does.
// PostgreSQL only, through a relay that resets and refuses the links (a local file has no link to
// lose).
#include "closing/closing_window_fixture.h"

#include "core/session.h"
#include "core/settings.h"
#include "db/connection.h"
#include "support/tcp_relay.h"

#include <memory>

using namespace saletest;
using namespace closingtest;

namespace {

class ClosingLink : public ClosingWindow {
protected:
    void SetUp() override
    {
        ClosingWindow::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (!isPostgres() || offline())
            GTEST_SKIP() << "only a server's link can drop";
        const auto [host, port] = ConnServer(connText());
        relay = std::make_unique<TcpRelay>(host, port);
        ASSERT_TRUE(relay->started()) << relay->error().toStdString();
        SetConnTextSource([this](int16_t flag) { return flag == 0 ? RelayedConnText(connText(), *relay) : PosSettings.gsSetPosDB; });
        // As the login opens them: an offline switch then shares the terminal's link.
        ASSERT_EQ(DBConnect(MainConn, 0), 0);
        ASSERT_EQ(DBConnect(PosConn, 1), 0);
        LoginUser.LogPwd = QStringLiteral("pw9");
    }
    void TearDown() override
    {
        SetConnTextSource({});
        ClosingWindow::TearDown();
        relay.reset();
    }
    // F6, Yes, the password.
    void reset(frmTerminate& t)
    {
        services.msg.boxes.clear();
        services.msg.answers = {platform::vbYes};
        services.msg.inputAnswers = {LoginUser.LogPwd};
        key(t, Qt::Key_F6);
    }
    bool said(const QString& part) const
    {
        for (const platform::MsgCall& b : services.msg.boxes)
            if (b.text.contains(part))
                return true;
        return false;
    }
    int onServer(const QString& sql) { return Count(conn(), sql); }

    std::unique_ptr<TcpRelay> relay;
};

TEST_P(ClosingLink, ResetAfterTheLinkDroppedClosesOnlineWhenTheServerIsBack)
{
    slip(1, 1000);
    frmTerminate& t = open();
    ASSERT_EQ(t.txtPctHab->text(), QStringLiteral("1,000"));
    // The link drops and the server comes back: new links pass.
    ASSERT_TRUE(relay->resetAll());
    reset(t);
    EXPECT_FALSE(said(QStringLiteral("다시 마감하십시오"))) << services.msg.boxes.back().text.toStdString();
    EXPECT_EQ(PosOnLineMode, 1);
    EXPECT_EQ(onServer(QStringLiteral("SELECT COUNT(*) FROM TemData WHERE TemHab=1000")), 1);
    EXPECT_EQ(Count(PosConn, QStringLiteral("SELECT COUNT(*) FROM PanChitT2107 WHERE PctSss3=1")), 1);
}

TEST_P(ClosingLink, ResetWhileTheServerStaysAwayGoesOfflineAndClosesThere)
{
    slip(1, 1000);
    frmTerminate& t = open();
    ASSERT_TRUE(relay->refuse());
    ASSERT_TRUE(relay->resetAll());
    reset(t);
    // Told once that the terminal goes offline, and the closing is taken there.
    EXPECT_TRUE(said(QStringLiteral("오프라인으로 전환합니다 !")));
    EXPECT_FALSE(said(QStringLiteral("다시 마감하십시오")));
    EXPECT_EQ(PosOnLineMode, 2);
    EXPECT_EQ(Count(PosConn, QStringLiteral("SELECT COUNT(*) FROM PanChitT2107 WHERE PctSss3=1")), 1);
    EXPECT_EQ(onServer(QStringLiteral("SELECT COUNT(*) FROM TemData")), 0);
    EXPECT_EQ(Count(PosConn, QStringLiteral("SELECT COUNT(*) FROM TemData WHERE TemHab=1000")), 1);
}

ZEVPOS_SALE_DB_TEST(ClosingLink);

} // namespace
