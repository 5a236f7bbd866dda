// The card approval log viewer: the work date in its picker, the rows of the chosen date in
// their layout and colours, locked, another date picked, Esc; and, opened from the sales screen,
// the sales grid enabled and focused again when it closes.
#include "support/store_fixture.h"

#include "core/session.h"
#include "core/settings.h"
#include "payment/frm_card_cancel.h"
#include "platform/colors.h"
#include "platform/grid.h"
#include "sale/frm_main.h"
#include "sale/sale_db_fixture.h"
#include "screen/modal_windows.h"
#include "journal/journal_notes.h"
#include "support/van_sim_scope.h"
#include "van/van_components.h"
#include "van/van_steps.h"
#include "support/wait_for.h"
#include "ui/grid_routines.h"

#include <QApplication>
#include <QDateEdit>
#include <QDeadlineTimer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

const QChar FS(28);

class CardLogViewer : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        if (IsSkipped())
            return;
        createTables({"CardLog", "CardOpen"});
        WorkDate = {2021, 7, 15};
        PosSettings.giSetPosNo = 3;
        PosSettings.giSetVan = 3;
    }
    void row(const char* date, const char* time, int kind, int no, const QString& data)
    {
        insert(QStringLiteral("CardLog"), {{"ClgDate", QString::fromLatin1(date)}, {"ClgTime", QString::fromLatin1(time)},
                                           {"ClgPosNo", 3}, {"ClgGbn", kind}, {"ClgChtNo", no}, {"ClgData", data}});
    }
    static QStringList cells(platform::SpreadGrid& g, int r)
    {
        QStringList out;
        for (int c = 1; c <= g.maxCols(); ++c) {
            g.setRow(r);
            g.setCol(c);
            out << g.text();
        }
        return out;
    }
};

TEST_P(CardLogViewer, ListsTheWorkDateInItsLayoutAndAnotherDatePicked)
{
    const QString reply = QStringList{QStringLiteral("210715"), {}, {}, {}, {}, {}, QStringLiteral("30012345"), {},
                                      QStringLiteral("정상승인"), {}, QStringLiteral("비씨카드"), QStringLiteral("7")}
                              .join(FS);
    row("20210715", "103000", 1, 2, reply);
    row("20210715", "103000", 0, 1, QStringLiteral("D9410851234567890") + FS + QStringLiteral("7000"));
    row("20210716", "090000", 0, 3, QStringLiteral("KIS_Approval : 00005000"));

    frmCardCancel v;
    EXPECT_EQ(v.windowTitle(), QStringLiteral("카드승인조회"));
    EXPECT_EQ(v.dtpDate->date(), QDate(2021, 7, 15));
    EXPECT_EQ(v.queryDate(), QStringLiteral("20210715"));
    platform::SpreadGrid& g = *v.vaSpread1;
    ASSERT_EQ(g.maxRows(), 2);
    EXPECT_EQ(cells(g, 1), (QStringList{QStringLiteral("941085******7890"), {}, {}, QStringLiteral("7,000"), {}, {},
                                        QStringLiteral("승인요청")}));
    EXPECT_EQ(cells(g, 2), (QStringList{QStringLiteral("승인응답"), QStringLiteral("21.07.15"), QStringLiteral("30012345"),
                                        {}, QStringLiteral("비씨카드"), QStringLiteral("0007"), QStringLiteral("정상승인")}));
    for (int c = 1; c <= 7; ++c) {
        g.setRow(1);
        g.setCol(c);
        EXPECT_EQ(g.backColor(), kCardLogRequestBack) << c;
        EXPECT_TRUE(g.lock()) << c;
        g.setRow(2);
        EXPECT_EQ(g.backColor(), platform::kWinWhite) << c;
        EXPECT_TRUE(g.lock()) << c;
    }

    // Another date: its rows; a network without a layout shows the logged text.
    PosSettings.giSetVan = 10;
    v.dtpDate->setDate(QDate(2021, 7, 16));
    EXPECT_EQ(v.queryDate(), QStringLiteral("20210716"));
    ASSERT_EQ(g.maxRows(), 1);
    EXPECT_EQ(GridGet(g, 1, 7), QStringLiteral("KIS_Approval : 00005000"));
    v.dtpDate->setDate(QDate(2021, 7, 14));
    EXPECT_EQ(g.maxRows(), 0);

    v.show();
    QApplication::setActiveWindow(&v);
    ASSERT_TRUE(WaitFor([&] { return v.isActiveWindow(); }));
    QTest::keyClick(&v, Qt::Key_Escape);
    EXPECT_FALSE(v.isVisible());
}

// A row clicked gives the list the keyboard: Down and Tab move its cursor, Esc still closes the
// viewer.
TEST_P(CardLogViewer, KeysStillWorkAfterARowIsClicked)
{
    for (int i = 1; i <= 3; ++i)
        row("20210715", "103000", 0, i, QStringLiteral("D941085123456789%1").arg(i) + FS + QStringLiteral("7000"));
    frmCardCancel v;
    platform::SpreadGrid& g = *v.vaSpread1;
    ASSERT_EQ(g.maxRows(), 3);
    v.show();
    QApplication::setActiveWindow(&v);
    ASSERT_TRUE(WaitFor([&] { return v.isActiveWindow(); }));
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, g.visualRect(g.model()->index(0, 0)).center());
    ASSERT_TRUE(WaitFor([&] { return g.hasFocus(); }));
    ASSERT_EQ(g.activeRow(), 1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(g.activeRow(), 2);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(g.activeRow(), 2);
    EXPECT_EQ(g.activeCol(), 2);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(v.isVisible());
}

TEST_P(CardLogViewer, AnOpenApprovalIsCancelledFromItsButton)
{
    createTables({"CardOpen"});
    frmCardCancel none;
    EXPECT_TRUE(none.cmdOpenApproval->isHidden());

    const VanSimScope sims;
    PosSettings.giSetVan = kVanKis;
    PendingApprovalRec a;
    a.VanGbn = kVanKis;
    a.ApprovalNo = QStringLiteral("30012345");
    a.ApprovalDate = QStringLiteral("210715");
    a.Amount = Currency::fromInt(1200);
    a.CardNo = QStringLiteral("941085******7890");
    SaveOpenApproval(a);

    frmCardCancel v;
    ASSERT_FALSE(v.cmdOpenApproval->isHidden());
    EXPECT_EQ(v.cmdOpenApproval->text(), QStringLiteral("미취소승인 1건 취소"));
    v.cmdOpenApproval->click();
    ASSERT_EQ(van::sim::CurrentScript().kisRequests.size(), 1u);
    const auto& sent = van::sim::CurrentScript().kisRequests[0];
    EXPECT_EQ(sent.at(van::kKisTranCode), QStringLiteral("D2"));
    EXPECT_EQ(sent.at(van::kKisAmount), QStringLiteral("00001200"));
    EXPECT_EQ(sent.at(van::kKisCancelNo), QStringLiteral("30012345"));
    ASSERT_EQ(services.msg.boxes.size(), 2u);
    EXPECT_TRUE(services.msg.boxes[0].text.startsWith(QStringLiteral("취소되지 않은 승인이 1건 있습니다.")));
    EXPECT_EQ(services.msg.boxes[1].text,
              QStringLiteral("카드승인이 취소되었습니다.\r\n금액 1,200원, 승인번호 30012345, 카드 941085******7890"));
    EXPECT_TRUE(LoadOpenApprovals().empty());
    EXPECT_TRUE(v.cmdOpenApproval->isHidden());

    // Answered no, it stays open and the button stays.
    SaveOpenApproval(a);
    services.msg.answers.push_back(platform::vbNo);
    frmCardCancel later;
    later.cmdOpenApproval->click();
    EXPECT_EQ(LoadOpenApprovals().size(), 1u);
    EXPECT_FALSE(later.cmdOpenApproval->isHidden());
}

// The messages of a request in doubt send the cashier here: the journal's notes are listed beside
// the log (network, amount, when, the approval number when known, where each stands), and the one
// picked is cancelled through the journal's cancellation of an open approval; a request whose
// answer never came, once the cashier gives the approval the network named.
TEST_P(CardLogViewer, TheJournalsNotesAreListedAndThePickedOneCancelled)
{
    createTables({"CardOpen"});
    const VanSimScope sims;
    PosSettings.giSetVan = kVanKis;
    PendingApprovalRec open;
    open.VanGbn = kVanKis;
    open.ApprovalNo = QStringLiteral("30012345");
    open.ApprovalDate = QStringLiteral("210715");
    open.Amount = Currency::fromInt(1200);
    SaveOpenApproval(open);
    PendingApprovalRec asked;   // its answer never came, the cashier told (KICC's road)
    asked.VanGbn = kVanKis;
    asked.Amount = Currency::fromInt(7000);
    MarkApprovalTold(NoteApprovalRequest(asked));

    frmCardCancel v;
    auto* notes = v.findChild<platform::SpreadGrid*>(QStringLiteral("vaNotes"));
    auto* cancel = v.findChild<QPushButton*>(QStringLiteral("cmdNoteCancel"));
    ASSERT_TRUE(notes && cancel);
    ASSERT_EQ(notes->maxRows(), 2);
    const QStringList first = cells(*notes, 1);
    EXPECT_EQ(first.mid(0, 3), (QStringList{QStringLiteral("카드 승인"), QStringLiteral("KIS"), QStringLiteral("1,200")}));
    EXPECT_EQ(first.mid(4), (QStringList{QStringLiteral("30012345"), QStringLiteral("미취소 승인")}));
    EXPECT_TRUE(first[3].startsWith(QStringLiteral("2021.07."))) << first[3].toStdString();
    const QStringList second = cells(*notes, 2);
    EXPECT_EQ(second[2], QStringLiteral("7,000"));
    EXPECT_EQ(second[4], QString());
    EXPECT_EQ(second[5], QStringLiteral("승인 여부 모름"));

    // The request in doubt, confirmed approved by the network, cancelled under the approval it named.
    notes->setRow(2);
    notes->setCol(1);
    notes->setAction(0);
    services.msg.answers = {platform::vbYes};
    services.msg.inputAnswers = {QStringLiteral("40077777"), QStringLiteral("210715")};
    cancel->click();
    ASSERT_EQ(van::sim::CurrentScript().kisRequests.size(), 1u);
    const auto& sent = van::sim::CurrentScript().kisRequests[0];
    EXPECT_EQ(sent.at(van::kKisTranCode), QStringLiteral("D2"));
    EXPECT_EQ(sent.at(van::kKisAmount), QStringLiteral("00007000"));
    EXPECT_EQ(sent.at(van::kKisCancelNo), QStringLiteral("40077777"));
    EXPECT_TRUE(services.msg.boxes.back().text.startsWith(QStringLiteral("카드승인이 취소되었습니다."))) << services.msg.boxes.back().text.toStdString();
    ASSERT_EQ(notes->maxRows(), 1);
    EXPECT_EQ(cells(*notes, 1)[4], QStringLiteral("30012345"));

    // The open approval, picked: cancelled as the offer cancels it, and the list is empty.
    notes->setRow(1);
    notes->setCol(1);
    notes->setAction(0);
    cancel->click();
    EXPECT_EQ(van::sim::CurrentScript().kisRequests.size(), 2u);
    EXPECT_TRUE(LoadOpenApprovals().empty());
    EXPECT_EQ(notes->maxRows(), 0);
}

ZEVPOS_DB_TEST(CardLogViewer);

class CardLogViewerFromSale : public saletest::SaleDbTest {};

TEST_P(CardLogViewerFromSale, ClosingGivesTheSalesGridBackEnabledAndFocused)
{
    RegisterCardLogViewer();
    frmMain& w = screen();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(WaitFor([&] { return w.isActiveWindow(); }));
    w.txtTrsNo->setFocus(Qt::OtherFocusReason);
    w.vaSpread1->setEnabled(false);
    // The cashier closes the viewer with Esc as soon as it is up.
    QTimer closer;
    QDeadlineTimer bound(5000);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (bound.hasExpired() && modal) {
            closer.stop();
            ADD_FAILURE() << "the viewer did not come up";
            modal->close();
            return;
        }
        if (auto* v = qobject_cast<frmCardCancel*>(modal)) {
            closer.stop();
            EXPECT_EQ(v->vaSpread1->maxRows(), 0);
            QTest::keyClick(v, Qt::Key_Escape);
        }
    });
    closer.start(5);
    ShowModalWindow(QStringLiteral("frmCardCancel"), &w);
    RegisterModalWindow(QStringLiteral("frmCardCancel"), {});
    EXPECT_TRUE(w.vaSpread1->isEnabled());
    // The focus is the grid's when the sales screen is the active window again.
    EXPECT_EQ(w.focusWidget(), w.vaSpread1);
    QApplication::setActiveWindow(&w);
    EXPECT_TRUE(WaitFor([&] { return w.vaSpread1->hasFocus(); }));
}

ZEVPOS_SALE_DB_TEST(CardLogViewerFromSale);

} // namespace
