// The cash that should be in the drawer, as three windows show it at the same moment: the totals
// by cashier and hour (실 잔 액), the cash-drop window (현재잔액) and the closing window (실 현 금).
// One cashier on one terminal: a float, a cash sale paid partly by gift certificate, a card sale,
// a cash and a card collection, a drop taken after the float and a drop deleted again.
#include "closing/closing_window_fixture.h"

#include "closing/amount_box.h"
#include "closing/frm_mid_input.h"
#include "inquiry/frm_hab_gum.h"
#include "sale/frm_main.h"

#include <QLabel>

using namespace saletest;
using namespace closingtest;

namespace {

class DrawerFigures : public ClosingWindow {
protected:
    // A slip of cashier 7 on 15 July, with its tender-list row.
    void drawerSlip(int chtNo, int sss2, int hab, int rGum, int money, int card, int ownGift = 0)
    {
        const QString date = QStringLiteral("20210715");
        testrows::InsertRow(PosConn, QStringLiteral("PanChitT2107"), QStringLiteral("PanChitT"),
                            {{QStringLiteral("PctDate"), date}, {QStringLiteral("PctChtNo"), chtNo},
                             {QStringLiteral("PctPsnKey"), 7}, {QStringLiteral("PctSss2"), sss2},
                             {QStringLiteral("PctSss3"), 0}, {QStringLiteral("PctHab"), hab},
                             {QStringLiteral("PctRGum"), rGum}, {QStringLiteral("PctMoney"), money},
                             {QStringLiteral("PctCard"), card}, {QStringLiteral("PctWrtTime"), QStringLiteral("101500")}});
        testrows::InsertRow(PosConn, QStringLiteral("PanListT2107"), QStringLiteral("PanListT"),
                            {{QStringLiteral("PclDate"), date}, {QStringLiteral("PclChtNo"), chtNo},
                             {QStringLiteral("PclPosNo"), 3}, {QStringLiteral("PclPsnKey"), 7},
                             {QStringLiteral("PclJaSangPum"), ownGift}});
    }
    void drawerDrop(int seqNo, int guBun1, int amount)
    {
        testrows::InsertRow(PosConn, QStringLiteral("InitGumLog"),
                            {{QStringLiteral("IntYear"), 2021}, {QStringLiteral("IntMon"), 7}, {QStringLiteral("IntDay"), 15},
                             {QStringLiteral("IntDate"), QStringLiteral("20210715")}, {QStringLiteral("IntSeqNo"), seqNo},
                             {QStringLiteral("IntPosNo"), 3}, {QStringLiteral("IntPsnKey"), 7},
                             {QStringLiteral("IntMidGum"), amount}, {QStringLiteral("IntGuBun"), 0},
                             {QStringLiteral("IntGuBun1"), guBun1},
                             {QStringLiteral("IntWrtDate"), QStringLiteral("20210715")},
                             {QStringLiteral("IntWrtTime"), QStringLiteral("12000%1").arg(seqNo)}});
    }
};

TEST_P(DrawerFigures, TheThreeWindowsShowTheSameCashInTheDrawer)
{
    // The float was entered before any drop: its row's drops total is 0.
    testrows::InsertRow(PosConn, QStringLiteral("InitGum"),
                        {{QStringLiteral("IntPosNo"), 3}, {QStringLiteral("IntPsnKey"), 7},
                         {QStringLiteral("IntDate"), QStringLiteral("20210715")},
                         {QStringLiteral("IntTime"), QStringLiteral("090000")}, {QStringLiteral("IntInitGum"), 50000},
                         {QStringLiteral("IntMidGum"), 0}});
    //          no  sss2  total  received  tendered  card  own gift certificate
    drawerSlip(1, 0, 10000, 20000, 20000, 0, 5000);   // 15,000 cash and 5,000 in certificates, 10,000 back
    drawerSlip(2, 0, 8000, 8000, 0, 8000);             // card sale
    drawerSlip(3, 9, 0, 7000, 7000, 0);                // cash collection
    drawerSlip(4, 9, 0, 3000, 0, 3000);                // card collection
    drawerDrop(1, 2, 12000);
    drawerDrop(2, 3, 9000);   // deleted again
    // 50,000 float + 5,000 from the sale + 7,000 collected - 12,000 dropped.
    const QString drawer = QStringLiteral("50,000");

    frmHabGum totals;
    EXPECT_EQ(totals.lblSum[6]->text(), QStringLiteral("17,000"));   // cash taken, the collection's whole
    EXPECT_EQ(totals.lblSum[3]->text(), drawer);

    frmTerminate& t = open();
    EXPECT_EQ(t.txtRealMoney->text(), drawer);
    QString dropWindow;
    OnModal<frmMidInput> drops([&](frmMidInput& d) {
        dropWindow = d.txtNowGum->text();
        key(d, Qt::Key_Escape);
    });
    key(t, Qt::Key_F2);
    ASSERT_TRUE(drops.ran());
    EXPECT_EQ(dropWindow, drawer);
    EXPECT_TRUE(services.msg.boxes.empty()) << services.msg.boxes.front().text.toStdString();
}

ZEVPOS_SALE_DB_TEST(DrawerFigures);

} // namespace
