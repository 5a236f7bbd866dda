// A cash sale as the customer display shows it: the lines and the amount due while the tender
// window is open, the cash typed, then after the commit the total, the amount received and the
// change, with the tender panel gone.
#include "payment/commit_fixture.h"

#include "core/settings.h"
#include "payment/frm_cash.h"
#include "platform/grid.h"
#include "sale/frm_main.h"
#include "ui/display_amounts.h"
#include "ui/frm_display.h"
#include "ui/grid_routines.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace committest;

namespace {

class DisplaySale : public CommitTest {};

TEST_P(DisplaySale, LinesTotalReceivedAndChange)
{
    PosSettings.giSetDisp = 5;
    frmDisplay d([this] {
        return DisplaySource{screen().vaSpread1, screen().lblNow->text(), screen().lblTime->text()};
    });
    frmCash& w = open();
    d.Timer1_Timer();
    EXPECT_EQ(GridGet(*d.vaSpread1, 1, 1), QStringLiteral("우유"));
    EXPECT_EQ(GridGet(*d.vaSpread1, 1, 2), QStringLiteral("2"));
    EXPECT_EQ(GridGet(*d.vaSpread1, 2, 4), QStringLiteral("4000"));
    EXPECT_EQ(d.lblHabGum->text(), QStringLiteral("10,000"));
    EXPECT_TRUE(d.fraCash->isVisibleTo(&d));
    EXPECT_EQ(d.cashValues[0]->text(), QStringLiteral("10,000"));

    w.txtPayGum->setFocus();
    QTest::keyClicks(w.txtPayGum, QStringLiteral("20000"));
    d.Timer1_Timer();
    EXPECT_EQ(d.cashValues[2]->text(), QStringLiteral("20,000"));
    EXPECT_EQ(d.lblRGum->text(), QStringLiteral("20,000"));

    w.cmdSave_Click();
    ASSERT_TRUE(w.unloaded());
    EXPECT_EQ(mainGroup(), Sale());
    d.Timer1_Timer();
    EXPECT_FALSE(d.fraCash->isVisibleTo(&d));
    EXPECT_EQ(d.lblHabGum->text(), QStringLiteral("10,000"));
    EXPECT_EQ(d.lblRGum->text(), QStringLiteral("20,000"));
    EXPECT_EQ(d.lblCGum->text(), QStringLiteral("10,000"));
    ClearDisplayAmounts();
}

} // namespace

ZEVPOS_SALE_DB_TEST(DisplaySale);
