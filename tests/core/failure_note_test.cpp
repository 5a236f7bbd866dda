// The one path from a failure to the cashier: the detail goes to the daily log under a reference,
// the box shows plain words with the same reference; and the checker the window tests use tells a
// box fit for the cashier from one that shows the program's insides.
#include "core/failure_note.h"

#include "core/file_write.h"
#include "core/paths.h"
#include "core/pos_error.h"
#include "core/session.h"
#include "core/settings.h"
#include "support/daily_log_file.h"
#include "support/failure_box.h"
#include "support/full_disk.h"
#include "support/scripted_services.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <iostream>
#include <optional>

namespace {

class FailureNote : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearPosSettings();
        ClearLoginUser();
        PosSettings.giSetPosNo = 3;
    }
    void TearDown() override
    {
        ClearPosSettings();
        ClearLoginUser();
    }
    platform::ScriptedServices svc;
    DailyLogFile log;
};

TEST_F(FailureNote, BoxShowsPlainWordsAndTheLogKeepsTheDetailUnderTheSameReference)
{
    const PosError engine(-1, QStringLiteral("ERROR:  column \"pcgmon\" of relation \"pangods2107\" does not exist\n"
                                             "LINE 1: INSERT INTO PanGods2107(PcgDate, ..."));
    const std::runtime_error library("Device unavailable (/dev/ttyS9)");
    const struct {
        const char* name;
        const std::exception& e;
        const char* detail;   // what the log line holds
    } cases[] = {
        {"engine", engine, "[-1]ERROR:  column \"pcgmon\" of relation \"pangods2107\" does not exist LINE 1: INSERT INTO"},
        {"library", library, "Device unavailable (/dev/ttyS9)"},
    };
    QSet<QString> refs;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        svc.msg.boxes.clear();
        ShowFailure(QStringLiteral("전표를 서버에 보내지 못했습니다. 다시 로그인하면 이어서 보냅니다."), QStringLiteral("upload"), c.e,
                    QStringLiteral("전송"));
        ASSERT_EQ(svc.msg.boxes.size(), 1u);
        const platform::MsgCall& box = svc.msg.boxes[0];
        EXPECT_TRUE(box.text.startsWith(QStringLiteral("전표를 서버에 보내지 못했습니다. 다시 로그인하면 이어서 보냅니다. (참조 E103000")))
            << box.text.toStdString();
        EXPECT_EQ(box.style, platform::vbExclamation);
        ExpectFailureBox(box, log.text(), QString::fromUtf8(c.detail), QStringLiteral("전송"));
        EXPECT_TRUE(FailureLogLine(log.text(), FailureBoxRef(box.text)).contains(QStringLiteral(",540,")));
        refs << FailureBoxRef(box.text);
    }
    // Failures within one second (and under a fixed clock) still get references of their own.
    EXPECT_EQ(refs.size(), 2);
}

TEST_F(FailureNote, DetailIsKeptWhenTheLogIsSwitchedOffAndOtherLinesAreNot)
{
    PosSettings.giSetLog = 0;
    WriteLog(12, QStringLiteral("마감"));
    const QString ref = NoteFailure(QStringLiteral("closing"), QStringLiteral("disk I/O error"));
    const QString text = log.text();
    EXPECT_FALSE(text.contains(QStringLiteral(",12,마감")));
    EXPECT_TRUE(FailureLogLine(text, ref).endsWith(QStringLiteral("closing: disk I/O error"))) << text.toStdString();
}

// A log line that cannot be written loses the detail behind the reference: the box then says so,
// and why (the real cause: a folder where the day's file belongs, a full disk, a folder without the
// right to write), so that nobody looks for it in vain; once the line can be written again the
// boxes are as usual.
TEST_F(FailureNote, ABoxWhoseLogLineCannotBeWrittenSaysSoAndWhy)
{
    const QString said = QStringLiteral("코드 수신 실패: 받지 못한 자료 1가지는 이전 자료를 그대로 사용합니다.");
    const QString dataDir = DataDir();
    const QString blocked =
        QDir(LogFolder()).filePath(QStringLiteral("Log%1.txt").arg(platform::Today().toString(QStringLiteral("yyyyMMdd"))));
    FullDisk full;
    ReadOnlyFolder readOnly(full.path() + QStringLiteral("-ro"));
    const bool lockable = readOnly.lock();
    if (!lockable)
        std::cout << "no read-only folder here: " << readOnly.why().toStdString() << std::endl;
    struct Case {
        const char* name;
        std::function<void()> spoil;       // makes the day's line fail
        QString cause;                     // the words the box adds
    };
    const Case cases[] = {
        {"a folder in the file's place", [&] { ASSERT_TRUE(QDir().mkpath(blocked)); }, FileErrorCause(EISDIR, blocked)},
        {"full disk", [&] { SetDataDir(full.path()); }, full.causeWords()},
        {"read-only folder", [&] { SetDataDir(full.path() + QStringLiteral("-ro")); }, readOnly.causeWords()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (QString::fromLatin1(c.name) == u"read-only folder" && !lockable)
            continue;
        for (bool writable : {false, true}) {
            SCOPED_TRACE(writable);
            QDir(blocked).removeRecursively();
            SetDataDir(dataDir);
            if (!writable)
                c.spoil();
            svc.msg.boxes.clear();
            {
                std::optional<FullDisk::Scope> limit;   // where the disk is the file size limit, while the box is made
                if (!writable)
                    limit.emplace(full);
                ShowFailure(said, QStringLiteral("master download"), QStringLiteral("GdsCode: database or disk is full"),
                            QStringLiteral("전송오류!!"));
            }
            SetDataDir(dataDir);
            ASSERT_EQ(svc.msg.boxes.size(), 1u);
            const QString text = svc.msg.boxes[0].text;
            const QString ref = FailureBoxRef(text);
            ASSERT_FALSE(ref.isEmpty()) << text.toStdString();
            const QString plain = WithFailureRef(said, QString()).chopped(1) + ref + u')';
            if (writable) {
                EXPECT_EQ(text, plain);
                EXPECT_FALSE(FailureLogLine(log.text(), ref).isEmpty());
            } else {
                EXPECT_TRUE(text.startsWith(plain + QStringLiteral("\r\n이 내용을 로그 파일에 기록하지 못했습니다. ")))
                    << text.toStdString();
                EXPECT_TRUE(text.contains(c.cause)) << text.toStdString() << "\nwanted: " << c.cause.toStdString();
            }
            // No guess beside the real cause.
            EXPECT_FALSE(text.contains(QStringLiteral("디스크 공간을 확인하십시오"))) << text.toStdString();
            EXPECT_EQ(CashierTextFault(text), QString());
        }
    }
}

TEST_F(FailureNote, NumberedLayoutKeepsItsNumberAndPutsPlainWordsAfterIt)
{
    EXPECT_EQ(NumberedFailureText(19, QStringLiteral("저장하지 못했습니다."), QStringLiteral("E10300001")),
              QStringLiteral("오류번호:19\r\n오류내용:저장하지 못했습니다. (참조 E10300001)"));
    EXPECT_EQ(NumberedFailureText(19, QStringLiteral("연결하지 못했습니다."), QStringLiteral("E1"), true),
              QStringLiteral("오류번호 : 19\r\n오류내용 : 연결하지 못했습니다. (참조 E1)"));
}

TEST_F(FailureNote, CheckerRefusesTheProgramsInsides)
{
    const struct {
        const char* text;
        bool fit;
    } cases[] = {
        {"마감 내역을 출력하지 못했습니다. (참조 E10300001)", true},
        {"오류번호:19\r\n오류내용:저장하지 못했습니다. (참조 E10300001)", true},
        {"ERROR: column \"pcgmon\" of relation \"pangods2107\" does not exist", false},
        {"저장 실패: INSERT INTO PanGods2107 (PcgDate) VALUES (?)", false},
        {"[DataSendPanIns:-1:database is locked]", false},
        {"포트 오류: Device unavailable", false},
        {"Subscript out of range: 1200 pieces, room for 1000", false},
        {"fcOiReturnSerch", false},
        {"ClosingMonths", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CashierTextFault(QString::fromUtf8(c.text)).isEmpty(), c.fit);
    }
}

} // namespace
