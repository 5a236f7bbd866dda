// The remote-support launcher: the notice page from the support host (also when it never
// answers), the programs' commands in order after the closes, and the buttons of programs that
// are not set up hidden.
#include "core/settings_store.h"
#include "exchange/web_pages.h"
#include "platform/desktop_windows.h"
#include "support/http_stub.h"
#include "support/isolated_dirs.h"
#include "support/scripted_services.h"
#include "ui/pc_any_frm.h"

#include <QPushButton>
#include <QTextBrowser>
#include <gtest/gtest.h>

namespace {

// Stands in for the real desktop: it keeps each title text in the order asked and answers 0, so no
// window is closed and a test can compare the whole sequence.
class RecordedDesktop : public platform::DesktopWindows {
public:
    QStringList asked;
    int closeByTitle(const QString& text) override
    {
        asked << text;
        return 0;
    }
};

class PcAnyTest : public ::testing::Test {
protected:
    // The members are built before this body runs and destroyed after the destructor's body, so
    // the installed pointer never outlives desktop.
    PcAnyTest() { platform::setDesktopWindows(&desktop); }
    ~PcAnyTest() override { platform::setDesktopWindows(nullptr); }
    IsolatedDirs dirs;
    platform::ScriptedServices services;
    RecordedDesktop desktop;
    HttpStub web;
};

TEST_F(PcAnyTest, NoticePageAndCommandsInOrder)
{
    // The reply and the settings must be in place before the window is made, because its text and
    // buttons are checked straight after construction.
    web.reply(QString::fromUtf16(kNoticePagePath), QByteArray("<p>공지: 원격 지원 안내</p>"));
    SaveSetting(QString::fromUtf16(kWebHostKey), web.hostPort());
    // One setting can hold several command lines split at '|'. Here the first becomes program
    // /opt/teamviewer/tv with the argument --daemon, the second /usr/bin/teamviewer without
    // arguments.
    SaveSetting(QString::fromUtf16(kTeamViewerKey), QStringLiteral("/opt/teamviewer/tv --daemon | /usr/bin/teamviewer"));
    SaveSetting(QString::fromUtf16(kZookAgentKey), QStringLiteral("/opt/zook/updater"));
    services.prog.startResult = false;   // the first is not installed: the next is tried all the same

    PcAnyFrm w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("원격 작업 선택"));
    EXPECT_TRUE(w.Web->toPlainText().contains(QStringLiteral("원격 지원 안내")));
    EXPECT_FALSE(w.TeamViewCmd->isHidden());
    // Nothing was saved under kTeamViewer13Key, so this button has no command to run.
    EXPECT_TRUE(w.TeamView13Cmd->isHidden());
    EXPECT_FALSE(w.ZookAgentCmd->isHidden());

    w.TeamViewCmd->click();
    EXPECT_EQ(desktop.asked, (QStringList{QStringLiteral("TeamViewer.exe"), QStringLiteral("TeamViewer_Service.exe")}));
    ASSERT_EQ(services.prog.started.size(), 2u);
    EXPECT_EQ(services.prog.started[0].first, QStringLiteral("/opt/teamviewer/tv"));
    EXPECT_EQ(services.prog.started[0].second, QStringList{QStringLiteral("--daemon")});
    EXPECT_EQ(services.prog.started[1].first, QStringLiteral("/usr/bin/teamviewer"));

    desktop.asked.clear();
    w.ZookAgentCmd->click();
    // The same text is expected twice, as every ask is recorded; merging the two closes into one
    // would fail here.
    EXPECT_EQ(desktop.asked, (QStringList{QStringLiteral("ZOOKServer.exe"), QStringLiteral("ZOOKServer.exe")}));
    EXPECT_EQ(services.prog.started.back().first, QStringLiteral("/opt/zook/updater"));
    EXPECT_FALSE(w.isHidden() && w.result() == QDialog::Accepted);
    w.PrgExitCmd->click();
    EXPECT_EQ(w.result(), QDialog::Accepted);
}

TEST_F(PcAnyTest, ADeadNoticePageLeavesTheWindowUsable)
{
    web.reply(QString::fromUtf16(kNoticePagePath), HttpStub::Reply{200, {}, 0, true});
    SaveSetting(QString::fromUtf16(kWebHostKey), web.hostPort());
    SaveSetting(QString::fromUtf16(kTeamViewer13Key), QStringLiteral("/data/TeamViewer_Setup_13"));
    PcAnyFrm w;
    EXPECT_TRUE(w.Web->toPlainText().isEmpty());
    // An empty page could also mean that nothing was fetched. The single recorded request shows
    // that the window did ask, and did not ask again.
    EXPECT_EQ(web.requests(), QStringList{QString::fromUtf16(kNoticePagePath)});
    w.TeamView13Cmd->click();
    // A setting without '|' is one command, so exactly one program starts.
    ASSERT_EQ(services.prog.started.size(), 1u);
    EXPECT_EQ(services.prog.started[0].first, QStringLiteral("/data/TeamViewer_Setup_13"));
    EXPECT_TRUE(w.TeamViewCmd->isHidden());
}

} // namespace
