// The screen goods print on the sales screen: the copy question, the copies on the printer file,
// the stored list under the number on the paper, and every failure leaving the sale as it was
// with nothing half stored. Code 2701's audit row and code 4444's delivery hold around it.
#include "sale_db_fixture.h"

#include "core/cp949.h"
#include "core/session.h"
#include "core/settings.h"
#include "platform/grid.h"
#include "sale/frm_main.h"
#include "sale/holds.h"
#include "sale/sale_grid.h"
#include "sale/screen_print.h"
#include "support/failure_box.h"
#include "support/table_rows.h"
#include "ui/grid_routines.h"

#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace saletest;

namespace {

class ScreenPrintTest : public SaleDbTest {
protected:
    void SetUp() override
    {
        SaleDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        printer = dir.filePath(QStringLiteral("printer.out"));
        PosSettings.gsSetPrnPort = printer;
        PosSettings.giSetPrint = 1;
        LoginUser.PcdNo = Currency::fromInt(12);
        testrows::InsertRow(MainConn, QStringLiteral("ComCode"),
                            {{QStringLiteral("ComPrtName"), QStringLiteral("젤다마트")}, {QStringLiteral("ComTel"), QStringLiteral("02-123-4567")}});
        frmMain& w = screen();
        SetRow(w, 1, {{1, "8801"}, {2, "우유"}, {3, "2"}, {4, "1000"}, {5, "2000"}, {8, "101"}});
        SetRow(w, 3, {{1, "8803"}, {2, "두부"}, {3, "1"}, {4, "700"}, {5, "700"}, {8, "103"}, {9, "1"}});
        w.lblHabGum->setText(QStringLiteral("2,700"));
        w.lblSuSum->setText(QStringLiteral("3"));
        w.lblKongSum->setText(QStringLiteral("1,818"));
        w.lblBugaSum->setText(QStringLiteral("182"));
        w.lblNtxSum->setText(QStringLiteral("700"));
    }
    QByteArray Printed()
    {
        QFile f(printer);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The identification numbers on the paper, one per copy.
    QStringList IdNumbers()
    {
        QStringList ids;
        for (const QString& line : FromCp949(Printed()).split(QStringLiteral("\r\n")))
            if (line.startsWith(QStringLiteral("식별번호: ")))
                ids << line.mid(6);
        return ids;
    }
    int Rows(const char* table) { return Count(PosConn, QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table)); }
    void Answer(std::optional<QString> a) { services.msg.inputAnswers.push_back(std::move(a)); }

    QTemporaryDir dir;
    QString printer;
};

TEST_P(ScreenPrintTest, CopiesOnThePrinterAndTheListStoredUnderTheirNumber)
{
    frmMain& w = screen();
    const QStringList sale = GridPicture(w);
    Answer(QStringLiteral("2"));
    EXPECT_TRUE(ScreenGoodsPrint(w));
    ASSERT_EQ(services.msg.inputs.size(), 1u);
    EXPECT_EQ(services.msg.inputs[0].text, QStringLiteral("인쇄매수를 입력하세요 : 1~9"));
    EXPECT_EQ(services.msg.inputs[0].title, QStringLiteral("인쇄매수를 입력하세요"));
    EXPECT_TRUE(services.msg.boxes.empty());
    // Two equal copies, each ending with its cut; the clock reads 10:30:00 on terminal 3.
    const QByteArray bytes = Printed();
    ASSERT_EQ(bytes.count("\x1b\x69"), 2);
    EXPECT_EQ(bytes.left(bytes.size() / 2), bytes.mid(bytes.size() / 2));
    EXPECT_EQ(IdNumbers(), (QStringList{QStringLiteral("2107151030003"), QStringLiteral("2107151030003")}));
    const Recordset head = PosConn.query(QStringLiteral("SELECT PctChtNo, PctHab, PctTax, PctGum, PctBuga, PctNtx FROM PanChitP "
                                                        "WHERE PctDate='20210715'"));
    ASSERT_EQ(head.recordCount(), 1);
    EXPECT_EQ(head.getInt(0), 103000);
    EXPECT_EQ((QStringList{head.getText(1), head.getText(2), head.getText(3), head.getText(4), head.getText(5)}),
              (QStringList{"2700", "182", "1818", "2000", "700"}));
    const Recordset lines = PosConn.query(QStringLiteral("SELECT PcgSeqNo, PcgGdsKey FROM PanGodsP WHERE PcgChtNo=103000 "
                                                         "ORDER BY PcgSeqNo"));
    ASSERT_EQ(lines.recordCount(), 2);
    EXPECT_EQ(GridPicture(w), sale);

    // The second list of the same second gets the next second's number, on paper and on file.
    Answer(QStringLiteral("1"));
    EXPECT_TRUE(ScreenGoodsPrint(w));
    EXPECT_EQ(IdNumbers().last(), QStringLiteral("2107151030013"));
    EXPECT_EQ(Count(PosConn, QStringLiteral("SELECT COUNT(*) FROM PanGodsP WHERE PcgChtNo=103001")), 2);
    EXPECT_EQ(Rows("PanChitP"), 2);
}

TEST_P(ScreenPrintTest, FailuresPrintOrStoreNothingHalfAndSaySo)
{
    frmMain& w = screen();
    const QStringList sale = GridPicture(w);
    // Answers that are no copy count: nothing printed, nothing stored, the printer message.
    for (const std::optional<QString>& a : {std::optional<QString>(), std::optional<QString>(QString()),
                                            std::optional<QString>(QStringLiteral("abc"))}) {
        services.msg.boxes.clear();
        Answer(a);
        EXPECT_FALSE(ScreenGoodsPrint(w));
        ASSERT_EQ(services.msg.boxes.size(), 1u);
        EXPECT_EQ(services.msg.boxes[0].title, QStringLiteral("프린트실패"));
        EXPECT_EQ(services.msg.boxes[0].text, ScreenPrintFailureText());
    }
    EXPECT_TRUE(Printed().isEmpty());
    EXPECT_EQ(Rows("PanChitP"), 0);

    // A printer that cannot be opened: the same message, no slip.
    services.msg.boxes.clear();
    PosSettings.gsSetPrnPort = dir.filePath(QStringLiteral("no/such/folder/printer"));
    Answer(QStringLiteral("1"));
    EXPECT_FALSE(ScreenGoodsPrint(w));
    ASSERT_EQ(services.msg.boxes.size(), 1u);
    EXPECT_EQ(services.msg.boxes[0].text, ScreenPrintFailureText());
    EXPECT_EQ(Rows("PanChitP"), 0);

    // A line that cannot be stored after the paper printed: no half list, and the cashier is told
    // the printed number calls nothing back.
    PosSettings.gsSetPrnPort = printer;
    services.msg.boxes.clear();
    {
        FailStatement fail(QStringLiteral("Insert into PanGodsP("), 2, 547, QStringLiteral("refused"));
        Answer(QStringLiteral("1"));
        EXPECT_TRUE(ScreenGoodsPrint(w));
    }
    ASSERT_EQ(services.msg.boxes.size(), 1u);
    EXPECT_EQ(services.msg.boxes[0].title, QStringLiteral("프린트실패"));
    EXPECT_TRUE(services.msg.boxes[0].text.startsWith(QStringLiteral("인쇄한 목록을 저장하지 못했습니다.\r\n식별번호로 불러올 수 없습니다.")))
        << services.msg.boxes[0].text.toStdString();
    ExpectFailureBox(services.msg.boxes[0], FailureLog().text(), QStringLiteral("[547]refused"), QStringLiteral("프린트실패"));
    EXPECT_EQ(IdNumbers().size(), 1);
    EXPECT_EQ(Rows("PanChitP"), 0);
    EXPECT_EQ(Rows("PanGodsP"), 0);
    EXPECT_EQ(PosConn.transDepth(), 0);
    EXPECT_EQ(GridPicture(w), sale);
}

// Code 4444 keeps the delivery hold and prints its list; a print that fails leaves the hold stored.
TEST_P(ScreenPrintTest, DeliveryHoldIsStoredAndPrinted)
{
    frmMain& w = screen();
    SetRow(w, 4, {{1, "4444"}});
    Answer(QStringLiteral("1"));
    DeliveryFromGrid(w);
    EXPECT_EQ(Rows("BdlChit"), 1);
    EXPECT_EQ(IdNumbers().size(), 1);
    EXPECT_EQ(Rows("PanChitP"), 1);
    EXPECT_EQ(GridHasLines(*w.vaSpread1), 0);

    SetRow(w, 1, {{1, "8801"}, {2, "우유"}, {3, "1"}, {4, "1000"}, {5, "1000"}, {8, "101"}});
    w.lblHabGum->setText(QStringLiteral("1,000"));
    SetRow(w, 2, {{1, "4444"}});
    services.msg.boxes.clear();
    Answer(std::nullopt);
    DeliveryFromGrid(w);
    EXPECT_EQ(Rows("BdlChit"), 2);
    ASSERT_EQ(services.msg.boxes.size(), 1u);
    EXPECT_EQ(services.msg.boxes[0].title, QStringLiteral("프린트실패"));
    EXPECT_EQ(GridHasLines(*w.vaSpread1), 0);
}

ZEVPOS_SALE_DB_TEST(ScreenPrintTest);

} // namespace
