// What the cashier reads when a paid sale cannot be written: one plain message with a reference,
// never the statement, the step's routine name or the driver's text; those go to the daily log.
#include "payment/commit_fixture.h"

#include "core/paths.h"
#include "core/settings_store.h"
#include "db/connection.h"
#include "payment/frm_cash.h"
#include "payment/sale_commit.h"
#include "sale/frm_main.h"
#include "sale/sale_fill.h"
#include "sale/sale_grid.h"
#include "slips/sale_records.h"
#include "slips/tender_values.h"
#include "support/daily_log_file.h"
#include "support/failure_box.h"
#include "support/scripted_services.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace committest;

namespace {

class SaveFailureMessage : public CommitTest {};

TEST_P(SaveFailureMessage, CashierReadsPlainWordsAndTheLogKeepsTheStatement)
{
    const struct {
        const char* needle;   // the statement failed, by a piece of its text
        const char* logged;   // what the log must hold besides the driver's text
    } cases[] = {
        {"Insert into PanChit2107", "Insert into PanChit2107"},
        {"Insert into PanGods2107", "Insert into PanGods2107"},
        {"Insert into PanChitT2107", "Insert into PanChitT2107"},
        {"COMMIT", "[저장오류:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.needle);
        const DailyLogFile log;
        services.msg.boxes.clear();
        FillSale(screen());
        SalePaidFlag = 0;
        frmCash& w = open();
        w.SelectTender(kTenderCash);
        bool failed = false;
        SetStatementHook([&](const QString& sql) {
            if (!failed && sql.contains(QLatin1String(c.needle))) {
                failed = true;
                throw PosError(2627, QStringLiteral("duplicate key value violates unique constraint \"pk_x\""));
            }
        });
        w.CommitSaleNow();
        SetStatementHook({});
        ASSERT_TRUE(failed);

        // One box, in the cashier's words: what failed, that nothing was stored, what to do.
        ASSERT_EQ(services.msg.boxes.size(), 1u) << boxTexts().join(u'|').toStdString();
        const platform::MsgCall& box = services.msg.boxes[0];
        EXPECT_TRUE(box.text.startsWith(QString::fromUtf16(kSaleUnsavedText))) << box.text.toStdString();
        // Its reference leads to the driver's answer in the log, whatever the log switch says.
        ExpectFailureBox(box, FailureLog().text(), QStringLiteral("duplicate key value violates unique constraint"),
                         QString::fromUtf16(kSaleUnsavedTitle));
        for (const char* leak : {"Insert", "insert", "COMMIT", "gs", "[", "duplicate", "2627"})
            EXPECT_FALSE(box.text.contains(QLatin1String(leak)) || box.title.contains(QLatin1String(leak))) << leak;

        // Nothing stored, and the sale is still on the screen to be paid again.
        EXPECT_EQ(mainGroup(), None());
        EXPECT_EQ(localGroup(), None());
        EXPECT_EQ(SalePaidFlag, 0);
        EXPECT_EQ(GridHasLines(*screen().vaSpread1), 1);

        // The owner finds the statement and the driver's answer in the day's log.
        const QString text = log.text();
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.logged))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("duplicate key value violates unique constraint"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral(",515,판매 저장 실패: "))) << text.toStdString();
        tender.reset();
    }
}

// The sale is written, then the settings it leaves for the next one cannot be stored (the settings
// folder is a file): the cashier reads Korean with a reference under the step's title, the
// store's own words (the file's path) go to the log, and the sale stays written.
TEST_P(SaveFailureMessage, SettingsTheWriterCannotStoreAfterASaleAreToldInKorean)
{
    FillSale(screen());
    SalePaidFlag = 0;
    frmCash& w = open();
    w.SelectTender(kTenderCash);
    const QString keptDir = ConfigDir();
    QTemporaryDir dir;
    const QString blocker = dir.filePath(QStringLiteral("blocker"));
    {
        QFile f(blocker);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    SetConfigDir(blocker);
    w.CommitSaleNow();
    WaitForSettingsWrites();
    // The writer's failure is told on the event loop.
    QCoreApplication::processEvents();
    SetConfigDir(keptDir);
    EXPECT_EQ(mainGroup(), Sale());
    const platform::MsgCall* box = nullptr;
    for (const platform::MsgCall& b : services.msg.boxes)
        if (b.title == QStringLiteral("설정"))
            box = &b;
    ASSERT_NE(box, nullptr) << boxTexts().join(u'|').toStdString();
    ExpectFailureBox(*box, FailureLog().text(), QStringLiteral("설정 파일을 저장할 수 없습니다"), QStringLiteral("설정"));
}

ZEVPOS_SALE_DB_TEST(SaveFailureMessage);

} // namespace
