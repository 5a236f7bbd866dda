// The delivery keys of the sales screen with real key events, on both engines and offline: code
// 4444 on an empty grid opens the pending delivery list and brings the picked hold into the grid,
// F4 opens the delivery slip window, code 2702 prints a blank slip for the current customer.
#include "sale_db_fixture.h"

#include "core/cp949.h"
#include "core/settings.h"
#include "core/values.h"
#include "db/schema.h"
#include "platform/grid.h"
#include "print/frm_ba_dal_print.h"
#include "print/frm_bdl_chit.h"
#include "sale/frm_main.h"
#include "sale/holds.h"
#include "sale/sale_grid.h"
#include "screen/modal_windows.h"
#include "screen/screen_state.h"
#include "slips/goods_customer_records.h"
#include "slips/hold_records.h"
#include "support/table_rows.h"
#include "support/test_values.h"
#include "support/wait_for.h"
#include "ui/grid_routines.h"
#include "support/failure_box.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace saletest;

namespace {

class DeliveryKeysTest : public SaleDbTest {
protected:
    void SetUp() override
    {
        SaleDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        RegisterDeliveryWindows();
        // The delivery paper of a kept hold: its printing is not what these tests look at.
        holdRoadServices().ScreenGoodsPrint = [](frmMain&) { return true; };
        // The goods of the holds, which a recall looks up again, and what the lookup reads besides.
        if (!offline())
            for (const char* t : {"CmsCode", "BssCode", "BsnCode", "TrsPris"})
                CreateCatalogueTable(MainConn, QLatin1String(t), QLatin1String(t));
        for (int r = 1; r <= 5; ++r) {
            testrows::InsertRow(PosConn, QStringLiteral("GdsName"),
                                {{QStringLiteral("GnaGdsKey"), 100 + r}, {QStringLiteral("GnaGdsName"), S("상품") + QString::number(r)}});
            testrows::InsertRow(MainConn, QStringLiteral("GdsCode"),
                                {{QStringLiteral("GcdKey"), 100 + r}, {QStringLiteral("GcdNo"), 100 + r},
                                 {QStringLiteral("GcdName"), S("상품") + QString::number(r)}, {QStringLiteral("GcdMech"), 1000}});
        }
        frmMain& w = screen();
        QApplication::setActiveWindow(&w);
        w.activateWindow();
        ASSERT_TRUE(WaitFor([&] { return w.isActiveWindow(); }));
    }
    void TearDown() override
    {
        for (const char* n : {"frmBaDalPrint", "frmBdlChit"})
            RegisterModalWindow(QLatin1String(n), {});
        SaleDbTest::TearDown();
    }

    // Keeps a delivery hold of n lines (goods keys 101.., names "상품1"..) through code 4444.
    void KeepHold(int n)
    {
        frmMain& w = screen();
        for (int r = 1; r <= n; ++r) {
            const QByteArray k = QByteArray::number(100 + r);
            const QByteArray name = "상품" + QByteArray::number(r);
            SetRow(w, r, {{ColCode, k.constData()}, {2, name.constData()}, {3, "1"}, {4, "1000"}, {5, "1000"},
                          {ColGoodsKey, k.constData()}});
        }
        w.lblHabGum->setText(QString::number(1000 * n));
        typeCode(n + 1, QStringLiteral("4444"));
        ASSERT_EQ(GridHasLines(*w.vaSpread1), 0);
    }
    // The cursor on the code cell of row, the grid holding the focus.
    void cursorAt(int row)
    {
        frmMain& w = screen();
        // A modal window that closed leaves the screen to be activated again.
        QApplication::setActiveWindow(&w);
        SetGridCell(*w.vaSpread1, row, ColCode, 0);
        w.vaSpread1->setFocus();
        ASSERT_TRUE(WaitFor([&] { return w.vaSpread1->hasFocus() || w.vaSpread1->isAncestorOf(QApplication::focusWidget()); }));
    }
    // A code typed into the code cell of row and confirmed with Enter, as the cashier does.
    void typeCode(int row, const QString& code)
    {
        GridSet(*screen().vaSpread1, row, ColCode, QString());   // typing appends to what the cell holds
        cursorAt(row);
        for (QChar c : code)
            QTest::keyClicks(QApplication::focusWidget(), QString(c));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
    // Runs act on the modal window of type T once it is up and its list has the focus.
    template <class T>
    void WhenShown(std::function<void(T&)> act)
    {
        auto* timer = new QTimer;
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, [timer, act] {
            auto* win = qobject_cast<T*>(QApplication::activeModalWidget());
            if (!win || !win->vaSpread1->hasFocus())
                return;
            timer->stop();
            timer->deleteLater();
            act(*win);
        });
        timer->start();
    }
    int GoodsRows()
    {
        int n = 0;
        for (int r = 1; r <= kSaleGridRows; ++r)
            n += CurNz(GridGet(*screen().vaSpread1, r, ColGoodsKey)).isZero() ? 0 : 1;
        return n;
    }
};

TEST_P(DeliveryKeysTest, PendingListRecallsExactlyThePickedHoldIntoTheGrid)
{
    frmMain& w = screen();
    KeepHold(5);   // hold 1
    KeepHold(3);   // hold 2, listed first (same date and time, higher number)

    QStringList listed;
    WhenShown<frmBdlChit>([&](frmBdlChit& list) {
        for (int r = 1; r <= list.vaSpread1->maxRows(); ++r)
            listed << GridGet(*list.vaSpread1, r, 1) + u'|' + GridGet(*list.vaSpread1, r, 2) + u'|'
                          + GridGet(*list.vaSpread1, r, 3) + u'|' + GridGet(*list.vaSpread1, r, 5) + u'|'
                          + GridGet(*list.vaSpread1, r, 6);
        QTest::keyClick(list.vaSpread1, Qt::Key_Down);
        QTest::keyClick(list.vaSpread1, Qt::Key_Return);
    });
    typeCode(1, QStringLiteral("4444"));
    EXPECT_EQ(listed, QStringList({S("2021.07.15|10:30:00|3000|2|상품1 외"), S("2021.07.15|10:30:00|5000|1|상품1 외")}));
    EXPECT_EQ(BdlChitRec.BctChtNo, 1);
    EXPECT_EQ(GoodsRows(), 5);

    // The cashier empties the grid and recalls the three-line hold: three lines, nothing of the
    // five-line one behind them.
    ClearGrid(*w.vaSpread1);
    WhenShown<frmBdlChit>([](frmBdlChit& list) { QTest::keyClick(list.vaSpread1, Qt::Key_Return); });
    typeCode(1, QStringLiteral("4444"));
    EXPECT_EQ(BdlChitRec.BctChtNo, 2);
    EXPECT_EQ(GoodsRows(), 3);
    EXPECT_EQ(BdlGodsRec.BcgGdsKey[4], Currency());
    EXPECT_EQ(BdlGodsSpeedRec.BcgSText[4], QString());
    EXPECT_EQ(GridGet(*w.vaSpread1, 3, 2), S("상품3"));

    // Closed with Esc: no hold number left behind, the grid stays as it is.
    ClearGrid(*w.vaSpread1);
    WhenShown<frmBdlChit>([](frmBdlChit& list) { QTest::keyClick(list.vaSpread1, Qt::Key_Escape); });
    typeCode(1, QStringLiteral("4444"));
    EXPECT_EQ(BdlChitRec.BctChtNo, 0);
    EXPECT_EQ(GoodsRows(), 0);
    EXPECT_TRUE(services.msg.boxes.empty());
    EXPECT_EQ(ModalWindowCalls().count(QStringLiteral("frmBdlChit")), 3);
}

TEST_P(DeliveryKeysTest, F4OpensTheSlipWindowAndCode2702PrintsABlankSlipForTheCustomer)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("printer.out"));
    PosSettings.giSetPrint = 1;
    PosSettings.gsSetPrnPort = out;
    testrows::InsertRow(MainConn, QStringLiteral("ComCode"),
                        {{QStringLiteral("ComPrtName"), S("젤다마트")}, {QStringLiteral("ComTel"), S("02-123-4567")}});
    testrows::InsertRow(MainConn, QStringLiteral("CstCode"),
                        {{QStringLiteral("CcdKey"), 55}, {QStringLiteral("CcdNo"), 1055}, {QStringLiteral("CcdName"), S("O'Brien 김")}});

    // F4 in the grid: the slip window, its result flag cleared.
    HelpParams.Result = 7;
    int shown = 0;
    WhenShown<frmBaDalPrint>([&](frmBaDalPrint& slip) {
        ++shown;
        EXPECT_EQ(HelpParams.Result, 0);
        QTest::keyClick(slip.vaSpread1, Qt::Key_Escape);
    });
    cursorAt(1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(ModalWindowCalls(), QStringList{QStringLiteral("frmBaDalPrint")});

    // 2702: a blank slip for the current customer; the screen's customer record comes back whole.
    CurrentCstRec.CcdKey = Currency::fromInt(55);
    CurrentCstRec.CcdTjumsu = Currency::fromInt(777);   // not in the stored row
    typeCode(1, QStringLiteral("2702"));
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString printed = FromCp949(f.readAll());
    EXPECT_EQ(printed.count(S("배 달 전 표(")), 2);
    EXPECT_TRUE(printed.contains(S("전 표 번 호: 000000")));
    EXPECT_TRUE(printed.contains(S("성명(상호) : O'Brien 김()")));
    EXPECT_EQ(CurrentCstRec.CcdTjumsu, Currency::fromInt(777));
    EXPECT_TRUE(services.msg.boxes.empty());

    // A printer that cannot be reached: the failure is shown and the customer still comes back.
    PosSettings.gsSetPrnPort = dir.filePath(QStringLiteral("missing/printer.out"));
    typeCode(1, QStringLiteral("2702"));
    ASSERT_EQ(services.msg.boxes.size(), 1u);
    ExpectFailureBox(services.msg.boxes[0], FailureLog().text(), QStringLiteral("missing"));
    EXPECT_EQ(CurrentCstRec.CcdKey, Currency::fromInt(55));
    EXPECT_EQ(CurrentCstRec.CcdTjumsu, Currency::fromInt(777));
}

ZEVPOS_SALE_DB_TEST(DeliveryKeysTest);

} // namespace
