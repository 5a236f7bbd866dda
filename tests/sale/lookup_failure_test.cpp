// A code typed into the sales screen's code cell whose lookup the database refuses, on the real
// links: each road's statement (goods by barcode, by number, a scale barcode's goods, a short
// barcode, the customer cards of the thirteen-character and the short road) failed with the
// engine's own words. The cashier reads one box in plain Korean with a reference, the code cell is
// emptied, nothing is priced, no customer is taken and no registration window opens for goods the
// store has; the daily log keeps the engine's words, and the same code typed again sells.
#include "sale_db_fixture.h"

#include "core/session.h"
#include "db/connection.h"
#include "db/cst_server.h"
#include "db/schema.h"
#include "platform/grid.h"
#include "sale/frm_main.h"
#include "sale/sale_grid.h"
#include "screen/modal_windows.h"
#include "screen/screen_state.h"
#include "slips/goods_customer_records.h"
#include "support/failure_box.h"
#include "support/show_active.h"
#include "support/table_rows.h"
#include "support/test_values.h"
#include "support/wait_for.h"
#include "ui/grid_routines.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

using namespace saletest;

namespace {

const char* const kLookupEngineText =
    "ERROR:  canceling statement due to statement timeout CONTEXT: SQL statement \"SELECT A.GcdKey FROM GdsCode\"";

class LookupFailures : public SaleDbTest {
protected:
    void SetUp() override
    {
        SaleDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (!offline())
            for (const char* t : {"CmsCode", "BssCode", "BsnCode", "TrsPris"})
                CreateCatalogueTable(MainConn, QLatin1String(t), QLatin1String(t));
        goods(101, 1001, "8801234567893", 1500);
        goods(104, 1000000104LL, "", 2000);
        goods(201, 2001, "8800000000000", 100);
        goods(103, 1003, "12345670", 500);
        customer(MainConn, QStringLiteral("CstCode"), 11, 5001, "9990000000012");
        customer(PosConn, QStringLiteral("CstCodeTs"), 12, 5002, "9990000000029");
        customer(MainConn, QStringLiteral("CstCode"), 15, 5005, "777777777");
        // The registration window is only counted: opening it at all is the fault.
        RegisterModalWindow(QStringLiteral("frmGdsNew"), [](QWidget*) {});
        ASSERT_TRUE(ShowActive(screen()));
    }
    void TearDown() override
    {
        RegisterModalWindow(QStringLiteral("frmGdsNew"), {});
        CstServerState = 0;
        SaleDbTest::TearDown();
    }

    void goods(long long key, long long no, const char* barcode, long long price)
    {
        testrows::InsertRow(MainConn, QStringLiteral("GdsCode"),
                            {{QStringLiteral("GcdKey"), key}, {QStringLiteral("GcdNo"), no},
                             {QStringLiteral("GcdBarcode"), QString::fromLatin1(barcode)},
                             {QStringLiteral("GcdName"), S("상품") + QString::number(key)},
                             {QStringLiteral("GcdMech"), price}});
    }
    void customer(Connection& conn, const QString& table, long long key, long long no, const char* barcode)
    {
        testrows::InsertRow(conn, table,
                            {{QStringLiteral("CcdKey"), key}, {QStringLiteral("CcdNo"), no},
                             {QStringLiteral("CcdBarcode"), QString::fromLatin1(barcode)},
                             {QStringLiteral("CcdName"), S("고객") + QString::number(no)}, {QStringLiteral("CcdTrsKey"), 0}});
    }
    // An empty sale with no customer, the cursor on row 1's code cell.
    void freshSale()
    {
        frmMain& w = screen();
        ClearGrid(*w.vaSpread1);
        w.lblHabGum->setText(QStringLiteral("0"));
        ClearCurrentCstRec();
        services.msg.boxes.clear();
        ClearModalWindowCalls();
    }
    // The code typed into row 1's code cell and confirmed with Enter, as the cashier does.
    void typeCode(const QString& code)
    {
        frmMain& w = screen();
        QApplication::setActiveWindow(&w);
        GridSet(*w.vaSpread1, 1, ColCode, QString());
        SetGridCell(*w.vaSpread1, 1, ColCode, 0);
        w.vaSpread1->setFocus();
        ASSERT_TRUE(WaitFor([&] { return w.vaSpread1->hasFocus() || w.vaSpread1->isAncestorOf(QApplication::focusWidget()); }));
        for (QChar c : code)
            QTest::keyClicks(QApplication::focusWidget(), QString(c));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
    QString at(int col) { return GridGet(*screen().vaSpread1, 1, col); }
    FailureLog log;
};

TEST_P(LookupFailures, AFailedLookupIsToldAndNeitherRegistersNorPricesNorTakesACustomer)
{
    struct Case {
        const char* name;
        const char* typed;
        const char* needle;     // the lookup's statement, failed the first time it is sent
        int16_t cstState;       // the customer server's state while the code is read
        long long goodsKey;     // what the code brings once the lookup works: a goods line
        long long cstNo;        // or a customer
        const char* said;       // how the box begins
    };
    const char* const goodsSaid = "상품 정보를 읽지 못했습니다.";
    const char* const cardSaid = "고객카드 정보를 읽지 못했습니다.";
    const Case cases[] = {
        {"13-digit barcode", "8801234567893", "A.GcdBarcode=", 0, 101, 0, goodsSaid},
        {"goods number", "1000000104", "A.GcdNo=", 0, 104, 0, goodsSaid},
        {"scale barcode, its goods by the key barcode", "8800000015002", "A.GcdBarcode=", 0, 201, 0, goodsSaid},
        {"8-digit barcode", "12345670", "A.GcdBarcode=", 0, 103, 0, goodsSaid},
        {"13-digit customer card", "9990000000012", "FROM CstCode WHERE CcdBarcode", 0, 0, 5001, cardSaid},
        {"13-digit customer card, customer server offline", "9990000000029", "FROM CstCodeTs WHERE CcdBarcode", 1,
         0, 5002, cardSaid},
        {"short customer card", "777777777", "FROM CstCode WHERE CcdBarcode", 0, 0, 5005, cardSaid},
    };
    const QString engine = QString::fromUtf8(kLookupEngineText);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshSale();
        CstServerState = c.cstState;
        {
            FailStatement fail(QString::fromLatin1(c.needle), 1, 1234, engine);
            typeCode(QString::fromLatin1(c.typed));
        }
        EXPECT_EQ(services.msg.boxes.size(), 1u);
        if (!services.msg.boxes.empty()) {
            const platform::MsgCall box = services.msg.boxes[0];
            EXPECT_TRUE(box.text.startsWith(QString::fromUtf8(c.said))) << box.text.toStdString();
            ExpectFailureBox(box, log.text(), engine);
        }
        EXPECT_TRUE(ModalWindowCalls().isEmpty()) << ModalWindowCalls().join(u',').toStdString();
        EXPECT_EQ(at(ColCode), QString());
        EXPECT_EQ(at(ColGoodsKey), QString());
        EXPECT_EQ(screen().lblHabGum->text(), QStringLiteral("0"));
        EXPECT_EQ(CurrentCstRec.CcdKey, Currency());

        // The screen sells on: the same code, read this time, brings its goods or its customer.
        services.msg.boxes.clear();
        ClearModalWindowCalls();
        typeCode(QString::fromLatin1(c.typed));
        EXPECT_TRUE(services.msg.boxes.empty());
        EXPECT_TRUE(ModalWindowCalls().isEmpty());
        if (c.goodsKey != 0) {
            EXPECT_EQ(at(ColGoodsKey), QString::number(c.goodsKey));
        } else {
            EXPECT_EQ(CurrentCstRec.CcdNo, C(c.cstNo));
            EXPECT_EQ(at(ColCode), QString());
        }
    }
}

// A lookup that lost the main connection online runs once more offline when the probe it stands
// for finds the link gone; when the link answers after all the lookup was not recovered, and the
// cashier is told as for any failure.
TEST_P(LookupFailures, ALookupThatLostTheLinkRunsOnceMoreOfflineOrIsTold)
{
    if (offline())
        GTEST_SKIP() << "only a terminal online switches offline";
    // The goods in the terminal's own copy too, where the lookup goes once offline.
    testrows::InsertRow(PosConn, QStringLiteral("GdsCode"),
                        {{QStringLiteral("GcdKey"), 101}, {QStringLiteral("GcdNo"), 1001},
                         {QStringLiteral("GcdBarcode"), QStringLiteral("8801234567893")},
                         {QStringLiteral("GcdName"), S("상품101")}, {QStringLiteral("GcdMech"), 1500}});
    const QString lost = QStringLiteral("server closed the connection unexpectedly");
    bool linkGone = false;   // the probe fails too
    bool lookupFailed = false;
    SetStatementHook([&](const QString& sql) {
        if (!lookupFailed && sql.contains(QStringLiteral("A.GcdBarcode="))) {
            lookupFailed = true;
            throw PosError(-1, lost, PosError::ConnectionLost);
        }
        if (lookupFailed && linkGone && sql.contains(QStringLiteral("ComCode")))
            throw PosError(-1, lost, PosError::ConnectionLost);
    });
    // The hook goes before the flags it reads, whichever way the test ends.
    struct HookOff {
        ~HookOff() { SetStatementHook({}); }
    } hookOff;

    {
        SCOPED_TRACE("the link answers the probe");
        freshSale();
        typeCode(QStringLiteral("8801234567893"));
        EXPECT_EQ(PosOnLineMode, 1);
        ASSERT_EQ(services.msg.boxes.size(), 1u);
        EXPECT_TRUE(services.msg.boxes[0].text.startsWith(QStringLiteral("상품 정보를 읽지 못했습니다.")));
        ExpectFailureBox(services.msg.boxes[0], log.text(), lost);
        EXPECT_TRUE(ModalWindowCalls().isEmpty());
        EXPECT_EQ(at(ColCode), QString());
        EXPECT_EQ(at(ColGoodsKey), QString());
    }
    {
        SCOPED_TRACE("the link is gone");
        freshSale();
        lookupFailed = false;
        linkGone = true;
        typeCode(QStringLiteral("8801234567893"));
        EXPECT_EQ(PosOnLineMode, 2);
        ASSERT_EQ(services.msg.boxes.size(), 1u);
        EXPECT_EQ(services.msg.boxes[0].text, QStringLiteral("오프라인으로 전환합니다 !"));
        EXPECT_TRUE(ModalWindowCalls().isEmpty());
        EXPECT_EQ(at(ColGoodsKey), QStringLiteral("101"));
    }
}

ZEVPOS_SALE_DB_TEST(LookupFailures);

} // namespace
