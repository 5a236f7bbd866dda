// What the cashier reads when a step of the sales screen's first activation fails on the real
// links: the purge of old months and the customer-server link, each failed at one statement with
// the engine's own words. The box holds plain Korean with a reference, the wait frame is gone and
// the screen sells on; the daily log keeps the engine's words under that reference.
#include "sale_db_fixture.h"

#include "core/session.h"
#include "db/connection.h"
#include "db/cst_server.h"
#include "exchange/screen_exchange.h"
#include "sale/frm_main.h"
#include "support/failure_box.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <functional>
#include <gtest/gtest.h>

using namespace saletest;

namespace {

const char* const kActivationEngineText =
    "ERROR:  permission denied for table cstwnjgt2107 LINE 1: CREATE TABLE IF NOT EXISTS CstWnjgT2107 (";

// The store's own links, except that the customer server, when set, is this test's database and
// links at once.
class ActivationLinkedExchange : public ScreenExchange {
public:
    QString serverText;
    bool serverSet = false;
    void ReadServerSettings() override
    {
        CstServerSettings.SupTrsNo = 12;
        CstServerState = serverSet ? 1 : 0;
    }
    void OpenServerConnection() override
    {
        CstServerConn.open(serverText, ShareMode::Separate);
        CstServerState = 2;
    }
    void SyncClockFromWeb() override {}
};

struct ActivationFault {
    const char* name;
    bool onlineOnly;                 // the step runs only with the main database online
    std::function<void()> arrange;   // what makes the step run
    const char* needle;              // the statement failed: the first one sent that holds this
    const char* said;                // how the box begins
    const char* title;               // the box's title, nullptr when the box chose none
};

class FirstActivationFailures : public SaleDbTest {
protected:
    void SetUp() override
    {
        SaleDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The activation the shown screen queued runs now, before any failure is in place.
        QCoreApplication::processEvents();
        exchange.serverText = connText();
        SetScreenExchange(&exchange);
    }
    void TearDown() override
    {
        SetScreenExchange(nullptr);
        CstServerConn.close();
        CstServerState = 0;
        CstServerSettings = {};
        SaleDbTest::TearDown();
    }
    ActivationLinkedExchange exchange;
    FailureLog log;
};

TEST_P(FirstActivationFailures, EachFailedStepIsToldInKoreanAndTheScreenSellsOn)
{
    const QString engine = QString::fromUtf8(kActivationEngineText);
    const ActivationFault faults[] = {
        {"purge of old months", true,
         [this] {
             exchange.serverSet = false;
             SetRegInt(QStringLiteral("PosVeldaDelYear"), 2021);
             SetRegInt(QStringLiteral("PosVeldaDelMon"), 6);
         },
         "from BdlChit", "과거판매삭제 작업을 마치지 못했습니다. 판매는 그대로 할 수 있습니다.", "과거판매삭제"},
        {"customer server tables", false, [this] { exchange.serverSet = true; }, "CstWnjgT2107",
         "통합고객 자료를 받지 못했습니다. 잠시 후 다시 받으십시오.", nullptr},
    };
    for (const ActivationFault& f : faults) {
        SCOPED_TRACE(f.name);
        if (f.onlineOnly && offline())
            continue;
        f.arrange();
        services.msg.boxes.clear();
        SalesScreenActivated = 0;
        CstServerConn.close();
        {
            FailStatement fail(QString::fromUtf8(f.needle), 1, 1234, engine);
            screen().Form_Activate();
        }
        ASSERT_EQ(services.msg.boxes.size(), 1u);
        const platform::MsgCall box = services.msg.boxes[0];
        EXPECT_TRUE(box.text.startsWith(QString::fromUtf8(f.said))) << box.text.toStdString();
        ExpectFailureBox(box, log.text(), engine, f.title ? QString::fromUtf8(f.title) : QString());
        EXPECT_FALSE(screen().PanDeltFme->isVisible());
        EXPECT_TRUE(screen().vaSpread1->isEnabled());
        EXPECT_EQ(SalesScreenActivated, 1);
    }
}

ZEVPOS_SALE_DB_TEST(FirstActivationFailures);

} // namespace
