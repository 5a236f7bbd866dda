// One main for every test program: a QApplication on the offscreen platform, and settings and
// data folders of the test's own so no test touches the user's real ones. After each test every
// process-wide record goes back to its start, so no test sees what an earlier one left.
#include "core/paths.h"
#include "platform/desktop.h"
#include "platform/qt_korean.h"
#include "support/child_test.h"
#include "support/main_identity.h"
#include "support/process_state.h"
#include "slips/tender_values.h"
#include "support/scripted_services.h"
#include "ui/frm_msg_box.h"
#include "ui/frm_print_on_off.h"

#include <QApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

// Runs when the test object is gone, so its own tear-down has run first.
class ProcessStateReset : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override { ResetProcessState(); }
};

// ctest marks a run skipped by its output: only when each of its cases skipped (PostgreSQL cases
// without a cluster), never a run where one passed or failed.
class AllSkippedNote : public ::testing::EmptyTestEventListener {
    void OnTestProgramEnd(const ::testing::UnitTest& unit) override
    {
        if (unit.test_to_run_count() > 0 && unit.skipped_test_count() == unit.test_to_run_count()
            && unit.failed_test_count() == 0)
            std::printf("Every case of this run skipped\n");
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ZevPOS"));
    platform::InstallDesktop();
    // No test sets the machine's clock.
    platform::setClockSetter(&platform::TestClockSetter());
    platform::LoadQtKoreanTexts();
    // The card dialogs' message window as a message box the scripted service records (the
    // window's own tests open it themselves).
    SetTopmostBoxShower([] { platform::MsgBox(MsgBoxParams.Message, platform::vbOKOnly, MsgBoxParams.Caption); });
    // The print choice as a message box the scripted message service answers (the window's own
    // tests open it themselves).
    SetPrintChoiceAsker([] {
        PrintOnOffAnswer = platform::MsgBox(QStringLiteral("영수증을 출력하시겠습니까?"),
                                            platform::vbYesNo | platform::vbQuestion, QStringLiteral("영수증"))
                == platform::vbYes
            ? 1
            : 0;
    });   // as the program does: message boxes show Korean buttons
    QTemporaryDir home;
    SetConfigDir(home.path() + QStringLiteral("/config"));
    SetDataDir(home.path() + QStringLiteral("/data"));
    ::testing::InitGoogleTest(&argc, argv);
    // A child forked by the fork server has folders of its own; the server's stay with it.
    if (ServeChildTests())
        home.setAutoRemove(false);
    RememberStartState();
    ::testing::UnitTest::GetInstance()->listeners().Append(new ProcessStateReset);
    ::testing::UnitTest::GetInstance()->listeners().Append(new AllSkippedNote);
    const int failed = RUN_ALL_TESTS();
    mainid::StopOwnMain();
    return failed;
}
