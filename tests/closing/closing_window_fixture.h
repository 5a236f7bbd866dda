/*
 * Runs the closing window over the sales fixture's databases and drives it with simulated key
 * presses. A test adds its slips first, then open() loads and shows the window, which stays in w
 * until TearDown. Slips added after open() reach the totals only when the window recomputes, for
 * instance on activation.
 */
#pragma once
// The closing window's tests: a window waited for and driven as it comes up, and the closing
// window over the sales screen's databases with the keys a cashier presses.
#include "sale/sale_db_fixture.h"

#include "closing/frm_terminate.h"
#include "core/values.h"
#include "db/connection.h"
#include "platform/grid.h"
#include "screen/modal_windows.h"
#include "support/on_modal.h"
#include "support/table_rows.h"
#include "support/wait_for.h"
#include "ui/grid_routines.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

namespace closingtest {

using namespace saletest;

inline QString FmtThousands(const char* amount)
{
    return FmtMoney(ParseAmount(QString::fromLatin1(amount)), 0);
}

inline QString GridText(platform::SpreadGrid& grid, int row, int col)
{
    return GridGet(grid, row, col);
}

class ClosingWindow : public SaleDbTest {
protected:
    void SetUp() override
    {
        SaleDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ClearModalWindowCalls();
        RegisterClosingWindows();
    }
    void TearDown() override
    {
        w.reset();
        // An empty function replaces each handler, so no opener registered by one test, including
        // a lambda over its locals, outlives it.
        for (const char* name : {"frmTerminate", "frmMidInput", "frmTemLoad", "frmTemSave", "frmSelPrint", "PrintTerminate", "PrintTerminateSum",
                                 "PrintTemTerminate", "PrintTemTerminateSum"})
            RegisterModalWindow(QString::fromLatin1(name), {});
        SaleDbTest::TearDown();
    }
    // Total, tendered and received all equal hab, so no change is due. A non-zero sss3 keeps the
    // slip out of the open closing: 1000 and 2500 plus 9000 with sss3 = 1 total 3,500.
    void slip(int chtNo, int hab, int sss3 = 0)
    {
        testrows::InsertRow(PosConn, QStringLiteral("PanChitT2107"), QStringLiteral("PanChitT"),
                            {{QStringLiteral("PctDate"), QStringLiteral("20210715")}, {QStringLiteral("PctChtNo"), chtNo},
                             {QStringLiteral("PctPsnKey"), 7}, {QStringLiteral("PctSss2"), 0}, {QStringLiteral("PctSss3"), sss3},
                             {QStringLiteral("PctHab"), hab}, {QStringLiteral("PctMoney"), hab},
                             {QStringLiteral("PctRGum"), hab}});
    }
    frmTerminate& open()
    {
        w = std::make_unique<frmTerminate>();
        w->Form_Load();
        w->show();
        // key() sends to the focused control, so the window must be active and have one first.
        EXPECT_TRUE(WaitFor([&] { return w->isActiveWindow() && w->focusWidget(); }));
        return *w;
    }
    // A key as the cashier presses it: to the focused control of the window (or the control given).
    void key(QWidget& target, Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QWidget* to = &target;
        if (target.isWindow()) {
            EXPECT_TRUE(WaitFor([&] { return target.isActiveWindow() && target.focusWidget(); }));
            to = target.focusWidget();
        } else {
            target.setFocus(Qt::OtherFocusReason);
        }
        QTest::keyClick(to, k, mods);
    }
    // Sends one key per character, so the box's own filtering runs: "12ab" leaves "12" in a count
    // box. Existing text is not cleared first.
    void type(QLineEdit* box, const QString& text)
    {
        box->setFocus(Qt::OtherFocusReason);
        QTest::keyClicks(box, text);
    }
    std::unique_ptr<frmTerminate> w;
};

} // namespace closingtest
