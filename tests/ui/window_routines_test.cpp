/*
 * Exercises the window helpers (enabling controls, button colours, main window size, closing by
 * title, wave sounds) and the clearing of the card approval record. Most tests work on widgets of
 * their own and read the result back from them. Sound and desktop access go through replaceable
 * services: a test installs a recording or counting object, calls the helper, and sets the service
 * back to nullptr before that object goes out of scope. Closing by title is tested on the
 * program's own windows and then on separate programs under a private X server. The main form, the
 * card record and the slip messages are process-wide, so the tests that set them also reset them.
 */
#include "devices/sound.h"
#include "platform/colors.h"
#include "platform/desktop_windows.h"
#include "platform/grid.h"
#include "slips/card_result.h"
#include "ui/window_routines.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include "support/wait_for.h"

#include <QTest>
#include <gtest/gtest.h>
#include <csignal>
#include <sys/prctl.h>

TEST(WindowRoutines, EnableAndDisableControlsSkipTagOneAndOtherKinds)
{
    QWidget form;
    auto* frame = new QFrame(&form);
    // This box sits inside the frame to prove that the walk goes deeper than direct children. The
    // frame itself must stay enabled, since Qt disables everything inside a disabled parent.
    auto* text = new QLineEdit(frame);
    auto* button = new QPushButton(&form);
    auto* option = new QRadioButton(&form);
    auto* grid = new platform::SpreadGrid(&form);
    auto* tagged = new QLineEdit(&form);
    tagged->setProperty("Tag", QStringLiteral("1"));
    auto* taggedButton = new QPushButton(&form);
    taggedButton->setProperty("Tag", QStringLiteral("1"));
    // It starts disabled so that a wrong EnableControls would show; an enabled button would look
    // the same either way.
    taggedButton->setEnabled(false);
    auto* label = new QLabel(&form);
    auto* check = new QCheckBox(&form);
    auto* combo = new QComboBox(&form);
    // Making the combo box editable gives it a line edit of its own, which a search for line edits
    // by class alone would also find.
    combo->setEditable(true);
    auto* date = new QDateEdit(&form);

    DisableControls(&form);
    EXPECT_FALSE(text->isEnabled());
    EXPECT_FALSE(button->isEnabled());
    EXPECT_FALSE(option->isEnabled());
    EXPECT_FALSE(grid->isEnabled());
    EXPECT_TRUE(tagged->isEnabled());
    EXPECT_TRUE(label->isEnabled());
    EXPECT_TRUE(check->isEnabled());
    EXPECT_TRUE(frame->isEnabled());
    EXPECT_TRUE(combo->lineEdit()->isEnabled()) << "the line box inside a combo box is not the window's";
    EXPECT_TRUE(date->isEnabled());

    EnableControls(&form);
    EXPECT_TRUE(text->isEnabled());
    EXPECT_TRUE(button->isEnabled());
    EXPECT_TRUE(option->isEnabled());
    EXPECT_TRUE(grid->isEnabled());
    EXPECT_FALSE(taggedButton->isEnabled()) << "Tag \"1\" keeps its state both ways";
}

TEST(WindowRoutines, SetButtonColorLooks)
{
    QPushButton button;
    QLabel label;
    struct Case { int16_t state; uint32_t back; uint32_t fore; };
    // Only state 1 has the highlighted look; 0, 2 and the negative value all share the plain one.
    const Case cases[] = {{1, 14535134, 16777215}, {0, 14016463, 0}, {2, 14016463, 0}, {-1, 14016463, 0}};
    for (const Case& c : cases) {
        // An invalid QVariant removes the property. The last three cases expect the same colours,
        // so a value left from the case before would hide a call that sets nothing.
        label.setProperty("ForeColor", QVariant());
        SetButtonColor(&button, c.state);
        SetButtonColor(&label, c.state);
        EXPECT_EQ(platform::BackColor(&button), c.back) << c.state;
        EXPECT_FALSE(button.property("ForeColor").isValid()) << "a push button gets the back colour only";
        EXPECT_EQ(platform::BackColor(&label), c.back) << c.state;
        EXPECT_EQ(platform::ForeColor(&label), c.fore) << c.state;
        // Qt paints from the palette, so the colour has to arrive there as well.
        EXPECT_EQ(label.palette().color(QPalette::Window), platform::WinColor(c.back));
    }
    // Red is the lowest byte: 14535134 is 0xDDC9DE, which gives red 0xDE = 222, green 0xC9 = 201
    // and blue 0xDD = 221.
    EXPECT_EQ(platform::WinColor(14535134), QColor(222, 201, 221));
    EXPECT_EQ(platform::WinColor(14016463), QColor(207, 223, 213));
}

TEST(WindowRoutines, FitMainFormDecisions)
{
    struct Case { int w, h; bool max; };
    // 1366x768 and 1024x768 differ in width only, so the width decides between them. At 15 twips a
    // pixel the fixed width of 15480 twips is 1032 pixels, more than a 1024-pixel screen can hold.
    const Case cases[] = {{1280, 1024, false}, {1366, 768, false}, {1024, 768, true}, {800, 600, true}, {1024, 600, true}};
    for (const Case& c : cases) {
        const MainFormFit f = FitMainFormDecision(QSize(c.w, c.h));
        EXPECT_EQ(f.maximised, c.max) << c.w << "x" << c.h;
        if (!c.max) {
            EXPECT_EQ(f.widthTwips, 15480);
            EXPECT_EQ(f.heightTwips, 11200);
        }
    }
    // A flag other than 0 does nothing.
    QWidget main;
    main.resize(300, 200);
    SetMainForm(&main);
    FitMainForm(1);
    EXPECT_EQ(main.size(), QSize(300, 200));
    FitMainForm(0);
    // Only a change is checked, because the resulting size depends on the screen the test runs on.
    EXPECT_NE(main.size(), QSize(300, 200));
    // The registered form is a local of this test; left in place, the pointer would dangle for a
    // later FitMainForm.
    SetMainForm(nullptr);
}

TEST(WindowRoutines, CloseWindowsByTitleClosesOwnWindows)
{
    QWidget a, b;
    a.setWindowTitle(QStringLiteral("TeamViewer Panel"));
    b.setWindowTitle(QStringLiteral("POS 판매"));
    a.show();
    b.show();
    // The call returns 1 and must leave the window open, which the visibility check on b below
    // confirms.
    EXPECT_EQ(CloseWindowProc(&b, 0), 1);
    CloseWindowsByTitle(QStringLiteral("teamviewer"));   // case-sensitive: no match
    CloseWindowsByTitle(QString());                      // an empty text matches nothing
    // Gives a close that was only queued the chance to run, so that the two checks below cannot
    // pass too early.
    QCoreApplication::processEvents();
    EXPECT_TRUE(a.isVisible());
    EXPECT_TRUE(b.isVisible());
    // Part of the title is enough: this text matches "TeamViewer Panel".
    CloseWindowsByTitle(QStringLiteral("TeamViewer"));
    ASSERT_TRUE(WaitFor([&] { return !a.isVisible(); }));
    EXPECT_TRUE(b.isVisible());

}

TEST(WindowRoutines, PlayWavePlaysAFileOrBeeps)
{
    QTemporaryDir dir;
    const QString wave = dir.filePath(QStringLiteral("eMedal.wav"));
    QFile f(wave);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // These four bytes are no playable sound. The recording service only notes the path, so it is
    // enough that the file exists.
    f.write("RIFF");
    f.close();
    // Each case expects either one played file or one beep, never both; a missing file and an
    // empty path both end in the beep.
    struct Case {
        QString path;
        QStringList played;
        int beeps;
    } cases[] = {
        {wave, {wave}, 0},
        {dir.filePath(QStringLiteral("missing.wav")), {}, 1},
        {QString(), {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        platform::RecordedSound sound;
        platform::setSoundService(&sound);
        PlayWave(c.path);
        platform::setSoundService(nullptr);
        EXPECT_EQ(sound.played, c.played);
        EXPECT_EQ(sound.beeps, c.beeps);
    }
}

namespace {

// A process the test starts ends with the test program, even one that aborts.
void EndsWithTest(QProcess& p)
{
    // Runs in the child between fork and exec, so it has to be set before start(). The kernel then
    // sends the signal when the parent goes, without relying on any destructor here.
    p.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

// Forwards to the X display's windows and counts the windows asked.
struct CountedWindows : platform::DesktopWindows {
    // Not owned, and used without a null check: it must be set before the first closeByTitle.
    platform::DesktopWindows* x11 = nullptr;
    int asked = 0;
    int closeByTitle(const QString& text) override
    {
        const int n = x11->closeByTitle(text);
        // Adds up the windows reported, not the calls, so a call that matches nothing leaves the
        // total as it was.
        asked += n;
        return n;
    }
};

// Another program's window on the display, started and ended by the test.
struct TitledWindow {
    QProcess proc;
    TitledWindow(const QString& display, const QString& title)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display);
        // The child inherits this program's environment, so the platform is set explicitly to put
        // its window on the X display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        proc.setProcessEnvironment(env);
        EndsWithTest(proc);
        proc.start(QCoreApplication::applicationDirPath() + QStringLiteral("/../zevpos_titled_window"), {title});
    }
    // The program has shown its window and the display knows it by its title.
    bool shown(const QString& display, const QString& title)
    {
        // Two stages: the program reports that it is ready, then the search below confirms that
        // the display can find the window. Without the second, a close by title could come before
        // the title is known there.
        if (!proc.waitForReadyRead(10000) || !proc.readAll().contains("ready"))
            return false;
        QProcess search;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display);
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        search.setProcessEnvironment(env);
        EndsWithTest(search);
        // With --sync the search blocks until a window matches, so a missing window ends in the
        // timeout below. The name is a regular expression, hence the ^ and $ in the callers'
        // titles.
        search.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--name"), title});
        if (!search.waitForFinished(10000)) {
            search.kill();
            // Reaps the killed process before the QProcess object is destroyed.
            search.waitForFinished();
            return false;
        }
        return search.exitCode() == 0;
    }
    ~TitledWindow()
    {
        // A program that was closed by its title has already ended; only one left by a failed
        // check needs killing.
        if (proc.state() != QProcess::NotRunning) {
            proc.kill();
            proc.waitForFinished(5000);
        }
    }
};

} // namespace

TEST(WindowRoutines, CloseWindowsByTitleAsksOtherProgramsOnX)
{
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
        GTEST_SKIP() << "Xvfb is not installed";
    QProcess xvfb;
    EndsWithTest(xvfb);
    // With -displayfd the server picks a free display number itself and writes it to the given
    // descriptor, here standard output, so it does not clash with a display already in use.
    xvfb.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                                        QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                                        QStringLiteral("640x480x24")});
    QByteArray number;
    ASSERT_TRUE(WaitFor([&] {
        xvfb.waitForReadyRead(50);
        // The number can arrive in pieces, so it is collected up to the newline; stopping after
        // the "9" of "99\n" would name the wrong display.
        number += xvfb.readAllStandardOutput();
        return number.endsWith('\n');
    }, 20000)) << "Xvfb did not start";
    const QString display = QLatin1Char(':') + QString::fromLatin1(number.trimmed());

    {
        // The enclosing block ends both programs and the X connection before the server is
        // terminated below.
        TitledWindow viewer(display, QStringLiteral("TeamViewer Panel"));
        TitledWindow support(display, QStringLiteral("원격 지원 도구"));
        ASSERT_TRUE(viewer.shown(display, QStringLiteral("^TeamViewer Panel$")));
        ASSERT_TRUE(support.shown(display, QStringLiteral("도구$")));

        // This program runs offscreen: it leaves the X display alone even when one is named.
        qputenv("DISPLAY", display.toLatin1());
        // The viewer's window is open and its title would match, so 0 shows that the display was
        // not searched.
        EXPECT_EQ(platform::desktopWindows().closeByTitle(QStringLiteral("TeamViewer")), 0);
        qunsetenv("DISPLAY");

        // The display is passed by name, since DISPLAY has just been removed from the environment.
        const std::unique_ptr<platform::DesktopWindows> x11 = platform::X11Windows(display.toLatin1());
        CountedWindows windows;
        windows.x11 = x11.get();
        platform::setDesktopWindows(&windows);
        // No title holds these (letter case counts); an empty text matches nothing.
        for (const QString& text : {QStringLiteral("teamviewer"), QStringLiteral("원격지원"), QString()})
            CloseWindowsByTitle(text);
        EXPECT_EQ(windows.asked, 0);

        // The window asked ends its program by itself; the other stays.
        CloseWindowsByTitle(QStringLiteral("원격 지원"));
        // The total runs on from the 0 above: 1 after this close and 2 after the next.
        EXPECT_EQ(windows.asked, 1);
        EXPECT_TRUE(support.proc.waitForFinished(10000));
        // A normal exit with code 0 tells a program that closed on request from one that was
        // killed or crashed.
        EXPECT_EQ(support.proc.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(support.proc.exitCode(), 0) << support.proc.readAllStandardError().toStdString();
        EXPECT_EQ(viewer.proc.state(), QProcess::Running);

        CloseWindowsByTitle(QStringLiteral("TeamViewer"));
        EXPECT_EQ(windows.asked, 2);
        EXPECT_TRUE(viewer.proc.waitForFinished(10000));
        EXPECT_EQ(viewer.proc.exitCode(), 0) << viewer.proc.readAllStandardError().toStdString();
        // Must come before the end of the block, where both windows and x11 are destroyed.
        platform::setDesktopWindows(nullptr);
    }
    xvfb.terminate();
    xvfb.waitForFinished(5000);
}

// Every field gets a non-blank value first, so a field that the clearing misses shows up. The slip
// messages and CardApproved must survive: a caller that wants them reset has to do so itself.
TEST(CardResult, ClearCardResultBlanksTheRecordOnly)
{
    CardApprovalResult.IssuerName = QStringLiteral("국민");
    CardApprovalResult.AcquirerCode = QStringLiteral("0100");
    CardApprovalResult.AcquirerName = QStringLiteral("KB");
    CardApprovalResult.CardNo = QStringLiteral("9410123412341234");
    CardApprovalResult.CardExpiry = QStringLiteral("2512");
    CardApprovalResult.ApprovedAmount = Currency::fromInt(15000);
    CardApprovalResult.Instalments = 3;
    CardApprovalResult.ApprovalNo = QStringLiteral("12345678");
    CardApprovalResult.ApprovalDate = QStringLiteral("210715");
    CardApprovalResult.MerchantNo = QStringLiteral("99887766");
    SlipMessage1 = QStringLiteral("line 1");
    SlipMessage2 = QStringLiteral("line 2");
    CardApproved = 1;

    ClearCardResult();

    // A fresh record supplies the expected issuer name, so the check follows the type's own
    // default.
    const CardApprovalResultRec empty;
    EXPECT_EQ(CardApprovalResult.IssuerName, empty.IssuerName);
    EXPECT_TRUE(CardApprovalResult.AcquirerCode.isEmpty());
    EXPECT_TRUE(CardApprovalResult.AcquirerName.isEmpty());
    EXPECT_TRUE(CardApprovalResult.CardNo.isEmpty());
    EXPECT_TRUE(CardApprovalResult.CardExpiry.isEmpty());
    EXPECT_TRUE(CardApprovalResult.ApprovedAmount.isZero());
    EXPECT_EQ(CardApprovalResult.Instalments, 0);
    EXPECT_TRUE(CardApprovalResult.ApprovalNo.isEmpty());
    EXPECT_TRUE(CardApprovalResult.ApprovalDate.isEmpty());
    EXPECT_TRUE(CardApprovalResult.MerchantNo.isEmpty());
    EXPECT_EQ(SlipMessage1, u"line 1");
    EXPECT_EQ(SlipMessage2, u"line 2");
    EXPECT_EQ(CardApproved, 1);
    // These globals outlive the test and ClearCardResult leaves them alone, so they are put back
    // by hand for the tests that follow.
    SlipMessage1.clear();
    SlipMessage2.clear();
    CardApproved = 0;
}
