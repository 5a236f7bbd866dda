/*
 * Puts one two-line sale on the sale screen and lets a test pay it through the tender window, then
 * read back what was written. SetUp runs in a fixed order: database, store rows, recording links,
 * then the sale, whose records BuildSaleRecords makes from the screen. Tests then open the window
 * or pay by card, and compare the row counts of the main and the terminal database.
 */
#include "payment/commit_fixture.h"

#include "db/schema.h"
#include "payment/frm_card_chk.h"
#include "payment/frm_cash.h"
#include "payment/onemoa_report.h"
#include "platform/keys.h"
#include "sale/frm_main.h"
#include "sale/sale_fill.h"
#include "screen/screen_state.h"
#include "support/table_rows.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QLineEdit>

namespace committest {

void RecordingLinks::DeleteOneMoaChit(Currency points)
{
    // The code is copied at the moment of the call, so a test can check its value then even if it
    // changes later.
    calls << QStringLiteral("DeleteOneMoaChit ") + points.toString();
    cancelKeyAtDelete = OneMoaEarlierCode;
}

void PrepareStore()
{
    if (!SchemaTableExists(MainConn, QStringLiteral("CstWnjg")))
        CreateCatalogueTable(MainConn, QStringLiteral("CstWnjg"), QStringLiteral("CstWnjg"));
    // These keys match column 8 of the two lines FillSale writes.
    for (int key : {101, 102})
        testrows::InsertRow(MainConn, QStringLiteral("GdsCode"),
                            {{QStringLiteral("GcdKey"), key}, {QStringLiteral("GcdNo"), key},
                             {QStringLiteral("GcdDanga"), 2000}, {QStringLiteral("GcdMech"), 3000}});
}

void FillSale(frmMain& w)
{
    using saletest::SetRow;
    SetRow(w, 1, {{1, "8801"}, {2, "우유"}, {3, "2"}, {4, "3000"}, {5, "6000"}, {8, "101"}});
    SetRow(w, 2, {{1, "8802"}, {2, "빵"}, {3, "1"}, {4, "4000"}, {5, "4000"}, {8, "102"}});
    w.txtPosNo->setText(QStringLiteral("3"));
    w.lblHabGum->setText(QStringLiteral("10,000"));
    w.lblKongSum->setText(QStringLiteral("9,091"));
    w.lblBugaSum->setText(QStringLiteral("909"));
    w.lblNtxSum->setText(QStringLiteral("0"));
    w.lblDCSum->setText(QStringLiteral("0"));
    BuildSaleRecords(w);
}

void CommitTest::SetUp()
{
    SaleDbTest::SetUp();
    // A skip or fatal failure in the base only returns from the base, so it is checked again
    // before the database is touched.
    if (IsSkipped() || HasFatalFailure())
        return;
    PrepareStore();
    SetCommitLinks(&links);
    FillSale(screen());
}

void CommitTest::TearDown()
{
    // The window was built on the screen, so it goes before the base tears down.
    tender.reset();
    SetCommitLinks(nullptr);
    SaleDbTest::TearDown();
}

frmCash& CommitTest::open()
{
    // A second call destroys the earlier window, so references from it must not be kept.
    tender = std::make_unique<frmCash>(&screen());
    tender->Form_Load();
    tender->show();
    return *tender;
}

int CommitTest::count(Connection& conn, const QString& sql)
{
    return saletest::Count(conn, sql);
}

Group CommitTest::mainGroup()
{
    // Whole tables are counted, so rows of an earlier sale would be included.
    return {count(MainConn, QStringLiteral("SELECT count(*) FROM PanChit2107")),
            count(MainConn, QStringLiteral("SELECT count(*) FROM PanList2107")),
            count(MainConn, QStringLiteral("SELECT count(*) FROM PanGods2107"))};
}

Group CommitTest::localGroup()
{
    return {count(PosConn, QStringLiteral("SELECT count(*) FROM PanChitT2107")),
            count(PosConn, QStringLiteral("SELECT count(*) FROM PanListT2107")),
            count(PosConn, QStringLiteral("SELECT count(*) FROM PanGodsT2107"))};
}

void CommitTest::payByCard()
{
    frmCash& w = open();
    QTimer timer;
    // The card dialog runs modally inside the card step: approve it once it is up and loaded.
    QObject::connect(&timer, &QTimer::timeout, [&timer] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<frmCardChk*>(top);
                d && d->isVisible() && !d->unloaded() && !d->txtiCard->text().isEmpty()) {
                // Stopped first, so no later tick can approve twice.
                timer.stop();
                d->cmdiCommit_Click();
                if (!d->unloaded())
                    d->Unload();
                return;
            }
    });
    // Must start before the key press, which does not return while the dialog is up.
    timer.start(10);
    int key = platform::vbKeyF3;
    w.Form_KeyDown(key, 0);
    if (!w.unloaded())
        w.Unload();
}

QStringList CommitTest::boxTexts() const
{
    QStringList texts;
    for (const auto& b : services.msg.boxes)
        texts << b.text;
    return texts;
}

} // namespace committest
