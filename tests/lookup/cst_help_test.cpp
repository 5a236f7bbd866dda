// The customer lookup of the family on both engines: phone prefixes on the first search only,
// the start-list option with the go-directly box, the blank-blind search over seven columns with
// literal "%" and "_", normal-only, grades and status colours, orders, positioning and the pick.
#include "support/store_fixture.h"
#include "support/wait_for.h"

#include "core/session.h"
#include "db/db_settings.h"
#include "lookup/cst_help_frm.h"
#include "lookup/direct_go.h"
#include "platform/grid.h"
#include "screen/modal_windows.h"
#include "screen/screen_state.h"
#include "ui/grid_routines.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <optional>

namespace {

// The go-directly box as the cashier answers it: a confirmed text, or a cancel.
void CstScriptDirectGo(std::optional<QString> typed)
{
    RegisterModalWindow(QStringLiteral("DirectGoFrm"), [typed](QWidget*) {
        DirectGoFrm box;
        box.InputTxt->setText(typed.value_or(QString()));
        (typed ? box.Command1 : box.Command2)->click();
    });
}

} // namespace

class CstHelpTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        if (IsSkipped())
            return;
        createTables({"CstCode", "ZevEnvironment", "ColSize"});
        LoginUser.LogID = QStringLiteral("kim");
        HelpParams = {};
        struct C {
            int key;
            int no;
            const char16_t* barcode;
            const char16_t* name;
            const char16_t* tel;
            const char16_t* hp;
            const char16_t* email;
            const char16_t* bigo;
            int degree;
            int sss5;
        } const rows[] = {
            {101, 1234, u"2000000000031 ", u"가나다", u"02-555-9999", u"010-1111-2222", u"한빛 상사", u"", 1, 0},
            {102, 2, u"2000000000017", u"하늘", u"031-222-1234", u"010-3333-4444", u"", u"단골", 2, 1},
            {103, 3, u"2000000000024", u"50%_할인", u"02-111-0000", u"010-1234-5678", u"", u"", 5, 2},
            {104, 4, u"2000000000048", u"5000할인", u"051-999-8888", u"", u"", u"", 0, 3},
            {105, 5, u"2000000000055", u"가 나 라", u"", u"010-0000-0001", u"", u"", 0, 0},
            {0, 6, u"2000000000062", u"키없음", u"", u"", u"", u"", 0, 0},
        };
        for (const C& c : rows)
            insert(QStringLiteral("CstCode"),
                   {{"CcdKey", c.key}, {"CcdNo", c.no}, {"CcdBarcode", c.barcode}, {"CcdName", c.name}, {"CcdTel", c.tel},
                    {"CcdHP", c.hp}, {"CcdEMail", c.email}, {"CcdBigo", c.bigo}, {"CcdDegree", c.degree},
                    {"CcdSss5", c.sss5}, {"CcdJuso", u"서울"}});
        // Most cases list at load.
        PutEnvironment(LoginUser.LogID, QStringLiteral("CstHelpStartList"), 1);
    }
    void TearDown() override
    {
        RegisterModalWindow(QStringLiteral("DirectGoFrm"), {});
        ClearScreenState();
        StoreTest::TearDown();
    }
    static QStringList names(CstHelpFrm& w)
    {
        QStringList out;
        for (int r = 1; r <= w.vaSpread1->maxRows(); ++r)
            out << GridGet(*w.vaSpread1, r, 3);
        return out;
    }
    static QStringList sorted(QStringList l)
    {
        l.sort();
        return l;
    }
    void show(QWidget& w)
    {
        w.show();
        QApplication::setActiveWindow(&w);
        w.activateWindow();
        ASSERT_TRUE(WaitFor([&] { return w.isActiveWindow(); }));
    }
};

TEST_P(CstHelpTest, PhonePrefixesOnTheFirstSearchOnly)
{
    const struct {
        const char16_t* request;
        QStringList found;
    } cases[] = {
        {u"*{+1234", {u"가나다"_qs, u"하늘"_qs, u"50%_할인"_qs}},   // number 1234, or a phone holding 1234
        {u"*{-1234", {u"가나다"_qs, u"하늘"_qs}},                 // number 1234, or a phone ending in it
        {u"*{+  ", {}},                                          // nothing after it: "*{+" is the text
        {u"*{+", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.request).toStdString());
        HelpParams.Text = QString::fromUtf16(c.request);
        CstHelpFrm w;
        EXPECT_EQ(sorted(names(w)), sorted(c.found));
        // The next search without a text lists everyone with a key.
        w.DspAllsCmd->click();
        EXPECT_EQ(w.vaSpread1->maxRows(), 5);
    }
}

TEST_P(CstHelpTest, TextWithoutBlanksOverSevenColumnsMatchedLiterally)
{
    const struct {
        const char16_t* text;
        QStringList found;
    } cases[] = {
        {u"가나", {u"가나다"_qs, u"가 나 라"_qs}},      // blanks removed from both sides
        {u"한빛상사", {u"가나다"_qs}},                  // company
        {u"단 골", {u"하늘"_qs}},                       // remark, not listed but searched
        {u"50%", {u"50%_할인"_qs}},                     // "%" is a character, not a wildcard
        {u"_", {u"50%_할인"_qs}},
        {u"0000000048", {u"5000할인"_qs}},              // barcode
        {u"O'Neil", {}},
    };
    for (const auto& c : cases) {
        HelpParams.Text = QString::fromUtf16(c.text);
        CstHelpFrm w;
        EXPECT_EQ(sorted(names(w)), sorted(c.found)) << QString::fromUtf16(c.text).toStdString();
    }
}

TEST_P(CstHelpTest, ColumnsGradesColoursAndNormalOnly)
{
    HelpParams.Text.clear();
    PutEnvironment(LoginUser.LogID, QStringLiteral("CstHelpOrder"), 1);   // number order
    CstHelpFrm w;
    ASSERT_EQ(w.vaSpread1->maxRows(), 5);   // the row with key 0 is not listed
    const struct {
        int row;
        const char16_t* grade;
        uint32_t fore;
    } rows[] = {{1, u"특별", 0x00C0C0FFu}, {2, u"", 0x00FFC0C0u}, {3, u"", 0x00FFFFC0u}, {4, u"", 0}, {5, u"우대", 0}};
    for (const auto& r : rows) {
        EXPECT_EQ(GridGet(*w.vaSpread1, r.row, 8), QString::fromUtf16(r.grade)) << r.row;
        w.vaSpread1->setRow(r.row);
        w.vaSpread1->setCol(16);
        if (r.fore != 0)
            EXPECT_EQ(w.vaSpread1->foreColor(), r.fore) << r.row;
        else
            EXPECT_NE(w.vaSpread1->foreColor(), 0x00FFFFC0u) << r.row;
    }
    EXPECT_EQ(GridGet(*w.vaSpread1, 5, 1), QStringLiteral("1234"));
    EXPECT_EQ(GridGet(*w.vaSpread1, 5, 12), QStringLiteral("가나다"));
    EXPECT_EQ(GridGet(*w.vaSpread1, 5, 13), QStringLiteral("025559999"));
    EXPECT_EQ(GridGet(*w.vaSpread1, 5, 14), QStringLiteral("한빛상사"));
    w.vaSpread1->setCol(9);
    EXPECT_TRUE(w.vaSpread1->colHidden());
    // "정상": stored at once, acts from the next search.
    w.CdeDeltChk->setChecked(true);
    EXPECT_EQ(GetEnvInt(LoginUser.LogID, QStringLiteral("CstHelpDelt")), 1);
    EXPECT_EQ(w.vaSpread1->maxRows(), 5);
    w.DspAllsCmd->click();
    EXPECT_EQ(names(w), (QStringList{u"가 나 라"_qs, u"가나다"_qs}));
}

TEST_P(CstHelpTest, RememberedOrderSortsAndTheNextSearchOrders)
{
    PutEnvironment(LoginUser.LogID, QStringLiteral("CstHelpOrder"), 7);   // out of range: name order
    CstHelpFrm w;
    EXPECT_TRUE(w.CstHelpOpt[2]->isChecked());
    EXPECT_EQ(names(w), (QStringList{u"50%_할인"_qs, u"5000할인"_qs, u"가 나 라"_qs, u"가나다"_qs, u"하늘"_qs}));
    // "바코드": the rows on screen re-sorted, stored as 3.
    w.CstHelpOpt[3]->setChecked(true);
    EXPECT_EQ(GetEnvInt(LoginUser.LogID, QStringLiteral("CstHelpOrder")), 3);
    QStringList barcodes;
    for (int r = 1; r <= 5; ++r)
        barcodes << GridGet(*w.vaSpread1, r, 6);
    EXPECT_EQ(barcodes, sorted(barcodes));
    // "번호" by number, not by text.
    w.CstHelpOpt[1]->setChecked(true);
    EXPECT_EQ(GridGet(*w.vaSpread1, 5, 1), QStringLiteral("1234"));
    EXPECT_EQ(GetEnvInt(LoginUser.LogID, QStringLiteral("CstHelpOrder")), 1);
    // "/" in number order: the first number not below 4; 500 finds none and nothing moves.
    show(w);
    CstScriptDirectGo(QStringLiteral("4"));
    w.MakeActive(1);
    QTest::keyClick(w.vaSpread1, Qt::Key_Slash);
    EXPECT_EQ(w.vaSpread1->activeRow(), 3);
    CstScriptDirectGo(QStringLiteral("5000"));
    QTest::keyClick(w.vaSpread1, Qt::Key_Slash);
    EXPECT_EQ(w.vaSpread1->activeRow(), 3);
    // In name order by the cut name.
    QTest::keyClick(w.vaSpread1, Qt::Key_F2);
    EXPECT_TRUE(w.CstHelpOpt[2]->isChecked());
    CstScriptDirectGo(QStringLiteral("하"));
    QTest::keyClick(w.vaSpread1, Qt::Key_Slash);
    EXPECT_EQ(GridGet(*w.vaSpread1, w.vaSpread1->activeRow(), 3), QStringLiteral("하늘"));
    // Closing with the close box after positioning picks nothing.
    w.close();
    EXPECT_EQ(HelpParams.Result, 0);
}

TEST_P(CstHelpTest, StartListOffOpensIntoTheGoDirectlyBox)
{
    PutEnvironment(LoginUser.LogID, QStringLiteral("CstHelpStartList"), 0);
    const struct {
        std::optional<QString> typed;
        int rows;
    } cases[] = {{std::nullopt, 500}, {QString(), 5}, {u"하늘"_qs, 1}};
    for (const auto& c : cases) {
        HelpParams.Text.clear();
        CstHelpFrm w;
        EXPECT_EQ(w.vaSpread1->maxRows(), 500);   // the empty design rows, no search yet
        CstScriptDirectGo(c.typed);
        show(w);
        ASSERT_TRUE(WaitFor([&] { return w.DspNameCmd->isEnabled() && ModalWindowCalls().contains(u"DirectGoFrm"_qs); }));
        ClearModalWindowCalls();
        EXPECT_EQ(w.vaSpread1->maxRows(), c.rows) << c.typed.value_or(u"<cancel>"_qs).toStdString();
        // An empty design row is no customer.
        if (c.rows == 500) {
            w.MakeActive(1);
            w.Pick();
            EXPECT_TRUE(w.isVisible());
        }
        // The option is stored as the window closes.
        w.StartChk->setChecked(true);
        w.close();
        EXPECT_EQ(GetEnvInt(LoginUser.LogID, QStringLiteral("CstHelpStartList")), 1);
        PutEnvironment(LoginUser.LogID, QStringLiteral("CstHelpStartList"), 0);
    }
}

TEST_P(CstHelpTest, FindAndPick)
{
    PutEnvironment(LoginUser.LogID, QStringLiteral("CstHelpOrder"), 1);
    HelpParams.NumberPart1 = 9;
    CstHelpFrm w;
    show(w);
    w.CstStartTxt->setFocus();
    w.CstStartTxt->setText(QStringLiteral("할인"));
    QTest::keyClick(w.CstStartTxt, Qt::Key_Return);
    EXPECT_EQ(w.vaSpread1->activeRow(), 2);
    EXPECT_EQ(w.vaSpread1->activeCol(), 7);
    QTest::keyClick(w.CstStartTxt, Qt::Key_Return);
    EXPECT_EQ(w.vaSpread1->activeRow(), 3);
    QTest::keyClick(w.CstStartTxt, Qt::Key_Return);   // no further match: stays
    EXPECT_EQ(w.vaSpread1->activeRow(), 3);
    w.MakeActive(5);
    QTest::keyClick(w.CstStartTxt, Qt::Key_F4);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(HelpParams.Result, 1);
    EXPECT_EQ(HelpParams.Key, Currency::fromInt(101));
    EXPECT_EQ(HelpParams.Number, Currency::fromInt(1234));
    EXPECT_EQ(HelpParams.CstBarcode, QStringLiteral("2000000000031"));
    EXPECT_EQ(HelpParams.NumberPart1, 9);   // the parts are not the customer's
}

ZEVPOS_DB_TEST(CstHelpTest);
