// The goods lookup's marks on both engines: single, bulk and group marks, the list rebuilt, the
// multi-pick lists, and the partner-goods mark (the database and the screen agree, also when the
// insert of a toggle fails after its delete).
#include "lookup/goods_help_fixture.h"
#include "support/failure_box.h"
#include "support/wait_for.h"

#include "core/pos_error.h"
#include "lookup/goods_lookup.h"
#include "lookup/gds_set_fme.h"
#include "platform/grid.h"

#include <QApplication>
#include <QGroupBox>
#include <QPushButton>
#include <QTest>

class GdsHelpMarksTest : public GoodsHelpStoreTest {
protected:
    void SetUp() override
    {
        GoodsHelpStoreTest::SetUp();
        if (IsSkipped())
            return;
        saleRequest();
        // Number order: 2 (department), 3 (group), 4, 5, 9, then 6, 7, 8.
        PutEnvironment(QStringLiteral("kim"), QStringLiteral("GdsHelpOrder"), 1);
    }
    void TearDown() override
    {
        SetStatementHook({});
        GoodsHelpStoreTest::TearDown();
    }
    // The window listing the empty conditions.
    void list(GdsHelpFrm& w)
    {
        w.GdsAllsCmd_Click();
        ASSERT_EQ(w.vaSpread1->maxRows(), 8);
    }
    static void press(GdsHelpFrm& w, int row, Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        if (row > 0) {
            w.vaSpread1->setRow(row);
            w.vaSpread1->setCol(1);
            w.vaSpread1->setAction(platform::SpreadGrid::ActionActiveCell);
        }
        w.vaSpread1->setFocus();
        QTest::keyClick(w.vaSpread1, k, m);
    }
    static QList<int> marked(GdsHelpFrm& w)
    {
        QList<int> out;
        for (int r = 1; r <= w.vaSpread1->maxRows(); ++r)
            if (w.IsMarked(r))
                out << r;
        return out;
    }
    static QStringList listed(GdsHelpFrm& w)
    {
        QStringList out;
        for (int r = 1; r <= w.vaSpread2->maxRows(); ++r) {
            w.vaSpread2->setRow(r);
            w.vaSpread2->setCol(6);
            out << w.vaSpread2->value();
        }
        return out;
    }
    int tgoRows(int io, int goods)
    {
        return count(QStringLiteral("Select Count(*) From TrsGods Where TgoIO=%1 And TgoTrsKey=11 And TgoGdsKey=%2 And TgoSelt=1")
                         .arg(io)
                         .arg(goods));
    }
};

TEST_P(GdsHelpMarksTest, SingleBulkAndGroupMarksAndTheList)
{
    GdsHelpFrm w;
    list(w);
    press(w, 3, Qt::Key_F1);
    press(w, 3, Qt::Key_F1);
    EXPECT_TRUE(marked(w).isEmpty());
    EXPECT_TRUE(listed(w).isEmpty());
    EXPECT_FALSE(w.GdsSeltFme->isVisibleTo(&w));
    press(w, 2, Qt::Key_F1);   // a group header: nothing
    EXPECT_TRUE(marked(w).isEmpty());
    press(w, 5, Qt::Key_F1);
    press(w, 3, Qt::Key_F1);
    EXPECT_EQ(listed(w), (QStringList{QStringLiteral("9"), QStringLiteral("4")}));
    EXPECT_TRUE(w.GdsSeltFme->isVisibleTo(&w));
    // Ctrl+F1 marks every goods row, not the headers, and leaves the list.
    press(w, 0, Qt::Key_F1, Qt::ControlModifier);
    EXPECT_EQ(marked(w), (QList<int>{3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(listed(w).size(), 2);
    // "S": the marked goods in grid order, none twice.
    w.MoveSeltCmd->click();
    const QStringList all = {QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("9"),
                             QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8")};
    EXPECT_EQ(listed(w), all);
    // "D" keeps the mark; "S" puts the goods back.
    w.vaSpread2->setRow(2);
    w.vaSpread2->setCol(1);
    w.vaSpread2->setAction(platform::SpreadGrid::ActionActiveCell);
    w.SelDelt1Cmd->click();
    EXPECT_EQ(listed(w).size(), 5);
    EXPECT_TRUE(w.IsMarked(4));
    w.MoveSeltCmd->click();
    EXPECT_EQ(listed(w), all);
    // Ctrl+F2 clears every mark; Alt+F1 marks the group 123045 of goods 0001230450001 only.
    press(w, 0, Qt::Key_F2, Qt::ControlModifier);
    EXPECT_TRUE(marked(w).isEmpty());
    press(w, 4, Qt::Key_F1, Qt::AltModifier);
    EXPECT_EQ(marked(w), (QList<int>{3, 4, 5}));
    press(w, 2, Qt::Key_F2, Qt::AltModifier);   // a header as the current row: nothing
    EXPECT_EQ(marked(w), (QList<int>{3, 4, 5}));
    press(w, 3, Qt::Key_F2, Qt::AltModifier);
    EXPECT_TRUE(marked(w).isEmpty());
    // The marks follow their rows when the order changes.
    press(w, 8, Qt::Key_F1);
    press(w, 0, Qt::Key_F2);   // name order: Latin names before Hangul, 두유 (goods 8) seventh
    EXPECT_EQ(marked(w), QList<int>{7});
}

TEST_P(GdsHelpMarksTest, MultiPickListsWithoutTrailingCommas)
{
    GdsHelpFrm w;
    list(w);
    w.show();
    ASSERT_TRUE(WaitFor([&] { return w.GdsSetFme->isVisible(); }));   // the first activation
    press(w, 0, Qt::Key_F6);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(HelpParams.Result, 0);
    for (int r : {8, 3, 5})
        press(w, r, Qt::Key_F1);
    press(w, 0, Qt::Key_F6);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(HelpParams.Result, 2);
    EXPECT_EQ(HelpParams.KeyList, QStringLiteral("8,4,9"));
    EXPECT_EQ(HelpParams.NumberList, QStringLiteral("6000000001,1230450001,1230450003"));
    EXPECT_TRUE(HelpParams.Number.isZero());
}

TEST_P(GdsHelpMarksTest, PartnerGoodsMarkOnScreenAndInTheDatabase)
{
    {
        GdsHelpFrm w;
        ASSERT_TRUE(w.TgoSeltCmd->isEnabled());
        list(w);
        // Goods 4 (row 3) has a designated sale price: P; F9 adds G, both colours.
        press(w, 3, Qt::Key_F9);
        EXPECT_EQ(tgoRows(2, 4), 1);
        w.vaSpread1->setRow(3);
        w.vaSpread1->setCol(13);
        EXPECT_EQ(w.vaSpread1->value(), QStringLiteral("*"));
        w.vaSpread1->setCol(3);
        EXPECT_EQ(w.vaSpread1->foreColor(), 0x00C000C0u);
        press(w, 3, Qt::Key_F9);
        EXPECT_EQ(tgoRows(2, 4), 0);
        EXPECT_EQ(w.vaSpread1->foreColor(), 0x00FF00FFu);
        // The side is the request's at the moment of the key.
        HelpParams.Side = 1;
        press(w, 6, Qt::Key_F9);
        EXPECT_EQ(tgoRows(1, 6), 1);
        HelpParams.Side = 2;
        press(w, 8, Qt::Key_F9);
        EXPECT_EQ(tgoRows(2, 8), 1);
        EXPECT_TRUE(services.msg.boxes.empty());
    }
    // Opened again: the mark is there.
    GdsHelpFrm again;
    list(again);
    again.vaSpread1->setRow(8);
    again.vaSpread1->setCol(13);
    EXPECT_EQ(again.vaSpread1->value(), QStringLiteral("*"));
}

// 신규등록 (Insert, Shift+F3) keeps the request's partner, so F9 afterwards still marks partner 11's
// goods; with no partner at all F9 writes nothing and says why.
TEST_P(GdsHelpMarksTest, PartnerGoodsAreNeverWrittenWithoutAPartner)
{
    const auto noPartnerRows = [this] { return count(QStringLiteral("Select Count(*) From TrsGods Where TgoTrsKey=0")); };
    const struct {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int goods, row;
    } inserts[] = {{"Insert", Qt::Key_Insert, Qt::NoModifier, 4, 3}, {"Shift+F3", Qt::Key_F3, Qt::ShiftModifier, 6, 6}};
    GdsHelpFrm w;
    list(w);
    for (const auto& c : inserts) {
        SCOPED_TRACE(c.name);
        press(w, 0, c.key, c.mods);
        EXPECT_EQ(HelpParams.PartnerKey(), Currency::fromInt(11));
        press(w, c.row, Qt::Key_F9);
        EXPECT_EQ(tgoRows(2, c.goods), 1);
        EXPECT_EQ(noPartnerRows(), 0);
    }
    EXPECT_TRUE(services.msg.boxes.empty());

    // The request's partner gone while the window is open: refused, the mark cell as it was.
    HelpParams.PartnerKey() = Currency();
    press(w, 8, Qt::Key_F9);
    EXPECT_EQ(noPartnerRows(), 0);
    w.vaSpread1->setRow(8);
    w.vaSpread1->setCol(13);
    EXPECT_EQ(w.vaSpread1->value(), QString());
    ASSERT_EQ(services.msg.boxes.size(), 1u);
    EXPECT_EQ(services.msg.boxes[0].text, PartnerGoodsNoPartnerText());
    for (int mark : {1, 0})
        EXPECT_THROW(WritePartnerGoods(MainConn, 2, Currency(), Currency::fromInt(8), mark), PosError);
    EXPECT_EQ(noPartnerRows(), 0);
    EXPECT_EQ(MainConn.transDepth(), 0);
}

TEST_P(GdsHelpMarksTest, AFailedInsertLeavesTheMarkAsItWas)
{
    GdsHelpFrm w;
    list(w);
    press(w, 8, Qt::Key_F9);   // goods 8 marked
    ASSERT_EQ(tgoRows(2, 8), 1);
    // Unmarking only deletes; marking again deletes, then fails to insert: the delete goes back.
    press(w, 8, Qt::Key_F9);
    ASSERT_EQ(tgoRows(2, 8), 0);
    press(w, 8, Qt::Key_F9);
    SetStatementHook([](const QString& sql) {
        if (sql.trimmed().startsWith(QStringLiteral("Insert into TrsGods"), Qt::CaseInsensitive))
            throw PosError(547, QStringLiteral("거부됨"));
    });
    press(w, 8, Qt::Key_F9);   // unmark: delete only, succeeds
    EXPECT_EQ(tgoRows(2, 8), 0);
    press(w, 8, Qt::Key_F9);   // mark: the insert fails
    SetStatementHook({});
    EXPECT_EQ(tgoRows(2, 8), 0);
    EXPECT_EQ(MainConn.transDepth(), 0);
    w.vaSpread1->setRow(8);
    w.vaSpread1->setCol(13);
    EXPECT_EQ(w.vaSpread1->value(), QString());
    w.vaSpread1->setCol(3);
    EXPECT_EQ(w.vaSpread1->foreColor(), 0x00000000u);
    ASSERT_EQ(services.msg.boxes.size(), 1u);
    ExpectFailureBox(services.msg.boxes[0], FailureLog().text(), QStringLiteral("[547]거부됨"), services.msg.boxes[0].title);
    // A mark that exists stays when the insert of a re-mark fails: delete and insert go together.
    press(w, 8, Qt::Key_F9);
    ASSERT_EQ(tgoRows(2, 8), 1);
    SetStatementHook([](const QString& sql) {
        if (sql.trimmed().startsWith(QStringLiteral("Insert into TrsGods"), Qt::CaseInsensitive))
            throw PosError(547, QStringLiteral("거부됨"));
    });
    WritePartnerGoods(MainConn, 2, Currency::fromInt(11), Currency::fromInt(8), 0);   // delete only: fine
    SetStatementHook({});
    EXPECT_EQ(tgoRows(2, 8), 0);
    WritePartnerGoods(MainConn, 2, Currency::fromInt(11), Currency::fromInt(8), 1);
    SetStatementHook([](const QString& sql) {
        if (sql.trimmed().startsWith(QStringLiteral("Insert into TrsGods"), Qt::CaseInsensitive))
            throw PosError(547, QStringLiteral("거부됨"));
    });
    EXPECT_THROW(WritePartnerGoods(MainConn, 2, Currency::fromInt(11), Currency::fromInt(8), 1), PosError);
    SetStatementHook({});
    EXPECT_EQ(tgoRows(2, 8), 1);
}

ZEVPOS_DB_TEST(GdsHelpMarksTest);
