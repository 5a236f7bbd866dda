// The quick goods search on both engines: initial ranges and barcode parts in its own list, the
// pick, the remembered designated-price option, and the hand-off to the full lookups after it
// has closed, with the price level a picked partner brings.
#include "support/store_fixture.h"
#include "support/wait_for.h"

#include "core/session.h"
#include "db/db_settings.h"
#include "lookup/goods_quick_search.h"
#include "lookup/quick_search.h"
#include "platform/grid.h"
#include "screen/modal_windows.h"
#include "screen/sale_window_results.h"
#include "screen/screen_state.h"
#include "ui/grid_routines.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

// Drives frmGdsHelp by typed text and keys against six seeded goods. Enter either fills the
// window's own grid, leaving the kind at 0, or stores a kind and text in GdsQuickResult for a
// further lookup. OpenQuickLookup takes that kind and text, fills HelpParams and runs the handler
// registered under the lookup's name, which writes its answer back into HelpParams. These globals,
// the stored options and the handlers outlive a window, so SetUp and TearDown reset state around
// each test.
class GdsQuickTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        // A skip in the base SetUp returns only from that function, so without this check the
        // seeding would go on without a usable database.
        if (IsSkipped())
            return;
        createTables({"GdsCode", "TrsCode", "ZevEnvironment"});
        LoginUser.LogID = QStringLiteral("kim");
        HelpParams = {};
        insert(QStringLiteral("TrsCode"), {{"TcdKey", 9}, {"TcdNo", 900}, {"TcdIO", 0}, {"TcdName", u"매입처"}});
        // The goods are inserted out of name order, so the expected lists also prove the sorting.
        // Only key 1 has a partner (9, inserted above), key 2 has no barcode, and key 5 carries
        // the SQL wildcards % and _ in its barcode, which must not make it match a search for 123.
        struct G {
            int key;
            const char16_t* no;
            const char16_t* barcode;
            const char16_t* name;
            int meip;
        } const rows[] = {
            {1, u"0010010001", u"8801234567890", u"사과", 9}, {2, u"0010010002", u"", u"새우깡", 0},
            {3, u"0010010003", u"8809999123999", u"아이스크림", 0}, {4, u"0010010004", u"4412300", u"가나초콜릿", 0},
            {5, u"0010010005", u"12%_45", u"ABC주스", 0}, {6, u"0010010006", u"5550000", u"타조알", 0},
        };
        for (const G& g : rows)
            insert(QStringLiteral("GdsCode"), {{"GcdKey", g.key}, {"GcdNo", g.no}, {"GcdBarCode", g.barcode}, {"GcdName", g.name},
                                               {"GcdMech", 1500}, {"GcdMech2", 1200}, {"GcdMeipKey", g.meip}, {"GcdKyg", u"1kg"}});
    }
    void TearDown() override
    {
        // Some handlers capture locals of a test body by reference, so none may stay registered
        // once that test has ended.
        for (const char* n : {"GdsHelpFrm", "TrsHelpFrm", "CstHelpFrm", "frmGdsHelp"})
            RegisterModalWindow(QString::fromLatin1(n), {});
        ClearScreenState();
        ClearSaleWindowResults();
        StoreTest::TearDown();
    }
    static QStringList listed(frmGdsHelp& w)
    {
        QStringList out;
        for (int r = 1; r <= w.vaSpread1->maxRows(); ++r)
            out << GridGet(*w.vaSpread1, r, 2);
        return out;
    }
    static void typeEnter(frmGdsHelp& w, const QString& text)
    {
        // The key event is delivered directly to the box, so the window need not be shown and the
        // result can be read as soon as this returns.
        w.gdsTxt->setText(text);
        QTest::keyClick(w.gdsTxt, Qt::Key_Return);
    }
};

TEST_P(GdsQuickTest, NumbersListInTheWindow)
{
    frmGdsHelp w;
    EXPECT_TRUE(w.lblSelect->text().startsWith(u"F1:선택창\r\n  1 : ㄱ\r\n"_qs));
    const struct {
        const char* typed;
        QStringList names;
    } cases[] = {
        {"7", {u"사과"_qs, u"새우깡"_qs}},                       // from 사 up to but excluding 아
        {"16", {u"ABC주스"_qs}},                                  // at or before 가
        {"0012", {u"타조알"_qs}},                                 // leading zeros lost: range 12
        {"123", {u"가나초콜릿"_qs, u"사과"_qs, u"아이스크림"_qs}},    // barcodes containing 123
        {"45", {u"ABC주스"_qs, u"가나초콜릿"_qs, u"사과"_qs, u"새우깡"_qs, u"아이스크림"_qs, u"타조알"_qs}},   // 17..99: all
        {"0", {u"ABC주스"_qs, u"가나초콜릿"_qs, u"사과"_qs, u"새우깡"_qs, u"아이스크림"_qs, u"타조알"_qs}},    // nothing ran
        {"00", {u"ABC주스"_qs, u"가나초콜릿"_qs, u"사과"_qs, u"새우깡"_qs, u"아이스크림"_qs, u"타조알"_qs}},
    };
    // One window serves the whole table, so the order of cases matters: "0" and "00" run no search
    // and still show the six names that "45" listed.
    for (const auto& c : cases) {
        typeEnter(w, QString::fromLatin1(c.typed));
        EXPECT_EQ(listed(w), c.names) << c.typed;
        EXPECT_EQ(GdsQuickResult.QuickKind, 0);
        EXPECT_EQ(w.handOffKind(), 0);
    }
    // Columns of a row: barcode, or the number when there is none; prices plain; the partner.
    typeEnter(w, QStringLiteral("7"));
    EXPECT_EQ(GridGet(*w.vaSpread1, 1, 1), QStringLiteral("8801234567890"));
    EXPECT_EQ(GridGet(*w.vaSpread1, 1, 4), QStringLiteral("1500"));
    EXPECT_EQ(GridGet(*w.vaSpread1, 1, 6), QStringLiteral("매입처"));
    // Key 2 has an empty barcode, so its number 0010010002 appears instead, without the leading
    // zeros.
    EXPECT_EQ(GridGet(*w.vaSpread1, 2, 1), QStringLiteral("10010002"));
    EXPECT_EQ(GridGet(*w.vaSpread1, 2, 6), QString());
    // Enter in the list picks the code and closes.
    w.show();
    w.vaSpread1->setFocus();
    w.vaSpread1->setRow(2);
    w.vaSpread1->setCol(1);
    // Row and column are only set by the two calls before; this action makes that cell the active
    // one, from which Enter takes its code.
    w.vaSpread1->setAction(platform::SpreadGrid::ActionActiveCell);
    QTest::keyClick(w.vaSpread1, Qt::Key_Return);
    EXPECT_EQ(GdsQuickResult.QuickCode, QStringLiteral("10010002"));
    // This proves the closing only because the window was shown first; one never shown is not
    // visible either.
    EXPECT_FALSE(w.isVisible());
}

TEST_P(GdsQuickTest, AnyOtherTextClosesForItsLookup)
{
    const struct {
        const char16_t* typed;
        int kind;
        const char16_t* text;
    } cases[] = {{u"새우 2", 1, u"새우"}, {u"12345", 2, u"12345"}, {u"+한빛", 3, u"한빛"}, {u"홍길동-", 4, u"홍길동"}};
    for (const auto& c : cases) {
        // Each case needs a new window, since a hand-off closes the one it was typed in.
        frmGdsHelp w;
        typeEnter(w, QString::fromUtf16(c.typed));
        EXPECT_EQ(w.handOffKind(), c.kind);
        EXPECT_EQ(GdsQuickResult.QuickKind, c.kind);
        EXPECT_EQ(GdsQuickResult.QuickText, QString::fromUtf16(c.text));
        EXPECT_TRUE(w.gdsTxt->text().isEmpty());
    }
}

TEST_P(GdsQuickTest, TheDesignatedPriceOptionIsStoredAtOnce)
{
    {
        frmGdsHelp w;
        EXPECT_FALSE(w.ChtTgdsChk->isChecked());
        QTest::keyClick(w.gdsTxt, Qt::Key_F8);
        EXPECT_EQ(GetEnvInt(LoginUser.LogID, QStringLiteral("MchChitTgsHelp")), 1);
        EXPECT_EQ(w.TgdsOption, 1);
    }
    // A second window, built after the first is destroyed, can only know the option from the
    // stored environment value.
    frmGdsHelp w;
    EXPECT_TRUE(w.ChtTgdsChk->isChecked());
    EXPECT_EQ(w.TgdsOption, 1);
    // The goods lookup then lists designated-price goods of the sale side.
    RegisterModalWindow(QStringLiteral("GdsHelpFrm"), [](QWidget*) {
        // The handler lowers Guard as it answers; a Guard still at 1 would make the next
        // OpenQuickLookup return 0 without opening anything.
        HelpParams.Guard = 0;
        HelpParams.Result = 1;
        HelpParams.GdsBarCode = QStringLiteral("8801234567890");
    });
    SaleTrs.TcdKey = Currency::fromInt(44);
    EXPECT_EQ(OpenQuickLookup(2, QStringLiteral("12345"), w.TgdsOption, nullptr), 1);
    EXPECT_EQ(HelpParams.Side, 12);
    EXPECT_EQ(HelpParams.Text, QStringLiteral("~12345~"));
    EXPECT_EQ(HelpParams.PartnerKey(), Currency::fromInt(44));
    EXPECT_EQ(HelpParams.Mode, 1);
    EXPECT_EQ(OpenQuickLookup(1, QStringLiteral("새우"), 0, nullptr), 1);
    EXPECT_EQ(HelpParams.Side, 2);
    EXPECT_EQ(HelpParams.Text, QStringLiteral("새우"));
}

TEST_P(GdsQuickTest, APickedPartnerBringsItsPriceLevel)
{
    QString cls;
    // cls is captured by reference, so each case below sets the answer just before its call; an
    // empty class plays a cancelled lookup.
    RegisterModalWindow(QStringLiteral("TrsHelpFrm"), [&cls](QWidget*) {
        HelpParams.Guard = 0;
        HelpParams.Result = cls.isEmpty() ? 0 : 1;
        HelpParams.PriceClass = cls;
    });
    const struct {
        int autoSel;
        int pris;
        const char16_t* cls;
        int16_t level;
    } cases[] = {
        {1, 0, u"특판#B", 5}, {1, 1, u"판매#A", 1}, {1, 0, u"소매#A", 0}, {0, 1, u"특판#B", 7}, {0, 0, u"특판#B", 0}, {1, 1, u"", 0},
    };
    for (const auto& c : cases) {
        PutEnvironment(LoginUser.LogID, QStringLiteral("TrsHelpPriceAutoSelect_Pos"), c.autoSel);
        PutEnvironment(LoginUser.LogID, QStringLiteral("TrsHelpPricePrisSelect_Pos"), c.pris);
        cls = QString::fromUtf16(c.cls);
        // Starting from 3, a level no case expects, shows that the 0 cases really reset the level
        // instead of leaving it alone.
        PickedPriceLevel = 3;
        // A leftover person key must be cleared by the call, as checked below.
        HelpParams.PsnKey = Currency::fromInt(5);
        OpenQuickLookup(3, QStringLiteral("한빛"), 0, nullptr);
        EXPECT_EQ(PickedPriceLevel, c.level) << QString::fromUtf16(c.cls).toStdString() << c.autoSel << c.pris;
        EXPECT_EQ(HelpParams.Side, 2);
        EXPECT_TRUE(HelpParams.PsnKey.isZero());
        EXPECT_EQ(HelpParams.Text, QStringLiteral("한빛"));
    }
    // A lookup already on its way up: nothing opens, nothing picked.
    HelpParams.Guard = 1;
    // With a class set, the handler would answer 1 if it ran, so the 0 returned shows that it did
    // not.
    cls = QStringLiteral("판매#A");
    EXPECT_EQ(OpenQuickLookup(4, QStringLiteral("홍"), 0, nullptr), 0);
    HelpParams.Guard = 0;
}

TEST_P(GdsQuickTest, TheFollowingLookupOpensAfterTheSearchHasClosedInTheSameCall)
{
    RegisterLookupFamily();
    bool searchGone = false;
    // Registered after the family, so that this handler is the one in force for the name. It
    // samples the active modal window at the moment the customer lookup opens, which is the only
    // time the order of closing and opening can be seen.
    RegisterModalWindow(QStringLiteral("CstHelpFrm"), [&](QWidget*) {
        searchGone = QApplication::activeModalWidget() == nullptr ||
                     QApplication::activeModalWidget()->objectName() != u"frmGdsHelp"_qs;
        HelpParams.Guard = 0;
        HelpParams.Result = 1;
        HelpParams.CstBarcode = QStringLiteral("2000000000031");
    });
    // ShowModalWindow blocks until the search closes, so the typing is queued beforehand and runs
    // inside its event loop, once the window is up.
    QTimer::singleShot(0, [] {
        ASSERT_TRUE(WaitFor([] { return QApplication::activeModalWidget() != nullptr; }));
        auto* w = qobject_cast<frmGdsHelp*>(QApplication::activeModalWidget());
        ASSERT_NE(w, nullptr);
        w->gdsTxt->setText(QStringLiteral("-홍길동"));
        QTest::keyClick(w->gdsTxt, Qt::Key_Return);
    });
    ShowModalWindow(QStringLiteral("frmGdsHelp"), nullptr);
    // No events are processed between the call's return and these checks, so the following lookup
    // must have run and answered within ShowModalWindow itself.
    EXPECT_TRUE(searchGone);
    EXPECT_EQ(GdsQuickResult.QuickKind, 4);
    EXPECT_EQ(HelpParams.Result, 1);
    EXPECT_EQ(HelpParams.Text, QStringLiteral("홍길동"));
}

ZEVPOS_DB_TEST(GdsQuickTest);
