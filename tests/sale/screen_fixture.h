#pragma once
// A loaded sales screen on the test's database, shown and active so that real key events reach
// its controls and focus moves raise their leave handlers. The walk-in account and one credit
// account ("한빛상사", number 123) are on file; the cashier is "demo".
#include "core/session.h"
#include "core/settings.h"
#include "platform/grid.h"
#include "sale/frm_main.h"
#include "screen/screen_state.h"
#include "slips/audit_queue.h"
#include "support/isolated_dirs.h"
#include "support/store_fixture.h"
#include "support/wait_for.h"
#include "ui/grid_routines.h"

#include <QApplication>
#include <QStringList>
#include <QTest>
#include <memory>

class ScreenTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        if (IsSkipped())
            return;
        PosOnLineMode = 1;
        SalesScreenActivated = 1;   // the first activation's work is not under test here
        createTables({"TrsCode", "ZevRegistry", "ZevEnvironment", "ComCode", "CstCode", "CstCodeTs",
                      "PosLogs:PosLogs2107", "TrsMast:TrsMast2107", "PanChit:PanChit2107", "SleDate"});
        insert(QStringLiteral("TrsCode"), {{"TcdKey", 1}, {"TcdNo", 88000}, {"TcdName", QStringLiteral("일반고객")}});
        insert(QStringLiteral("TrsCode"), {{"TcdKey", 7}, {"TcdNo", 123}, {"TcdName", QStringLiteral("한빛상사")},
                                           {"TcdPsn", QStringLiteral("이담당")}});
        LoginUser.LogID = QStringLiteral("demo");
        LoginUser.PcdName = QStringLiteral("김계산");
        LoginUser.PosNo = 3;
        PosSettings.giSetPosNo = 3;
        PosSettings.gsSetPosDB = connText();
    }
    void TearDown() override
    {
        w.reset();
        StoreTest::TearDown();
    }

    // The screen loaded, shown and active, the grid holding the focus.
    frmMain& open()
    {
        w = std::make_unique<frmMain>();
        w->Form_Load();
        w->show();
        QApplication::setActiveWindow(w.get());
        w->activateWindow();
        EXPECT_TRUE(WaitFor([&] { return w->isActiveWindow(); }));
        w->vaSpread1->setFocus();
        EXPECT_TRUE(WaitFor([&] { return w->vaSpread1->hasFocus(); }));
        return *w;
    }
    void focus(QWidget* widget)
    {
        widget->setFocus();
        ASSERT_TRUE(WaitFor([&] { return widget->hasFocus(); }));
    }
    // The grid's code cell of a row, and a goods key that makes the row a goods line.
    void cell(int row, int col, const QString& text) { GridSet(*w->vaSpread1, row, col, text); }
    QString cell(int row, int col) { return GridGet(*w->vaSpread1, row, col); }

    // Audit rows of a kind: "row|text1" in the order written.
    QStringList auditRows(int kind)
    {
        WaitForQueuedPosLogs();
        const Recordset rs = conn().query(
            QStringLiteral("SELECT PlgNo, PlgText1 FROM PosLogs2107 WHERE PlgSel = ? ORDER BY PlgSeq, PlgNo"), {kind});
        QStringList out;
        Recordset r = rs;
        for (; !r.eof(); r.moveNext())
            out << QString::number(r.getInt(0)) + u'|' + r.getText(1);
        return out;
    }
    void clearAudit()
    {
        WaitForQueuedPosLogs();
        conn().execute(QStringLiteral("DELETE FROM PosLogs2107"));
    }

    IsolatedDirs dirs;
    std::unique_ptr<frmMain> w;
};
