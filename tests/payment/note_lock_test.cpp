// A card request's note on a terminal file that another writer holds: the cashier is told within
// what a cashier waits for (not the half minute a sale's write waits) who holds the file, nothing
// goes to the network, and once the file is free the note goes in.
#include "payment/commit_faults_fixture.h"

#include "core/paths.h"
#include "db/conn_text.h"
#include "journal/journal_notes.h"
#include "payment/approval_cancel.h"
#include "support/failure_box.h"
#include "support/held_lock.h"

#include <QDir>
#include <QElapsedTimer>
#include <gtest/gtest.h>

using namespace committest;

namespace {

class NoteLock : public CommitFaults {};

TEST_P(NoteLock, AFileHeldByAnotherWriterIsToldSoonNamingWhoHoldsIt)
{
    if (isPostgres())
        GTEST_SKIP() << "the terminal's own file is SQLite whatever the main runs on: met on the SQLite runs";
    const QString file = QFileInfo(QDir(DataDir()), ParseConnText(PosConn.connText()).database).absoluteFilePath();
    HeldLock lock(PosConn.connText(), {QStringLiteral("DELETE FROM CardOpen WHERE CopSeq < 0")}, 60);
    ASSERT_TRUE(lock.held()) << lock.error().toStdString();
    services.msg.boxes.clear();
    QElapsedTimer waited;
    waited.start();
    EXPECT_FALSE(NoteApprovalRequest(0, Currency::fromInt(7000), journal::RoadId::CardApproval));
    // Within what a cashier waits for: well under the sale's half minute.
    EXPECT_LT(waited.elapsed(), 15000);
    ASSERT_EQ(services.msg.boxes.size(), 1u);
    const QString text = services.msg.boxes[0].text;
    EXPECT_EQ(services.msg.boxes[0].title, QStringLiteral("승인실패"));
    EXPECT_TRUE(text.startsWith(QStringLiteral("승인 요청을 포스에 기록하지 못해 승인을 요청하지 않았습니다."))) << text.toStdString();
    EXPECT_TRUE(text.contains(QDir::toNativeSeparators(file) + QStringLiteral(")을 다른 프로그램이 쓰고 있습니다: "))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("(프로세스 "))) << text.toStdString();
    EXPECT_EQ(CashierTextFault(text), QString()) << text.toStdString();
    EXPECT_EQ(count(PosConn, QStringLiteral("SELECT count(*) FROM CardOpen")), 0);

    lock.release();
    const auto noted = NoteApprovalRequest(0, Currency::fromInt(7000), journal::RoadId::CardApproval);
    EXPECT_TRUE(noted);
    EXPECT_EQ(count(PosConn, QStringLiteral("SELECT count(*) FROM CardOpen WHERE CopState=4")), 1);
    EndApprovalRequest();
}

} // namespace

ZEVPOS_SALE_DB_TEST(NoteLock);
