// What the cashier reads when a step of the closing windows fails: each query, save and the report
// printer failed in turn with the engine's own words, and every box holds plain Korean with a
// reference whose log line keeps those words. Also what the cashier is told where nothing used to
// be said: a wrong reset password, and the interim closing's save.
#include "closing/closing_window_fixture.h"

#include "closing/amount_box.h"
#include "closing/frm_init_log.h"
#include "closing/frm_mid_input.h"
#include "closing/frm_tem_load.h"
#include "closing/frm_tem_save.h"
#include "core/session.h"
#include "core/settings.h"
#include "sale/frm_main.h"
#include "support/failure_box.h"

#include <QTemporaryDir>

using namespace saletest;
using namespace closingtest;

namespace {

const char* const kClosingEngineText =
    "ERROR:  column \"pcgmon\" of relation \"pangods2107\" does not exist LINE 1: SELECT X.Ord, X.GcdNo FROM PanGods2107";

struct ClosingFault {
    const char* name;
    const char* needle;   // the statement failed: the first one sent that holds this ("" any)
    std::function<void(frmTerminate&)> act;
    const char* title;    // the box's title
};

class ClosingFailureBoxes : public ClosingWindow {
protected:
    void SetUp() override
    {
        ClosingWindow::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        slip(1, 1000);
        LoginUser.LogPwd = QStringLiteral("pw9");
    }
    FailureLog log;
};

TEST_P(ClosingFailureBoxes, EveryFailedStepTellsTheCashierInKoreanAndLogsTheEngineText)
{
    const QString engine = QString::fromUtf8(kClosingEngineText);
    const ClosingFault faults[] = {
        // Online the server's sales come down first and run the same table check; that step has a
        // test of its own, so here it is left out and the months' check is the one that fails.
        {"months", "= lower(?)",
         [](frmTerminate& t) {
             SetClosingStartWork({});
             t.Form_Load();
         },
         "마감집계"},
        {"goods", "", [](frmTerminate& t) { t.fcPanGdsSerch(); }, "마감집계"},
        {"float", "", [](frmTerminate& t) { t.fcInitGumSerch(); }, "마감집계"},
        {"collections", "", [](frmTerminate& t) { t.fcOiReturnSerch(); }, "마감집계"},
        {"slip sums", "", [](frmTerminate& t) { t.fcPanChitSerch(); }, "마감집계"},
        {"float log", "", [](frmTerminate&) { frmInitLog l; l.fcInitLogSerch(); }, "기초잔액 로그조회!!"},
        {"drop months", "= lower(?)", [](frmTerminate&) { frmMidInput d; d.Form_Load(); }, "중간입금 내역"},
        {"drops", "", [](frmTerminate&) { frmMidInput d; d.fcMidInputSerch(); }, "중간입금 내역"},
        {"interim list", "", [](frmTerminate&) { frmTemLoad l; l.fcTemChitSerch(); }, "영업마감 불러오기!!"},
        {"interim number", "", [](frmTerminate& t) { frmTemSave s(t.ClosingMonths); s.Form_Activate(); }, "영업마감저장"},
        {"interim save", "INSERT INTO TemChit",
         [this](frmTerminate& t) {
             frmTemSave s(t.ClosingMonths);
             s.txtTemChtNo->setText(QStringLiteral("1"));
             services.msg.answers = {platform::vbYes};
             s.SaveTemAll();
         },
         "영업마감저장"},
        {"reset", "INSERT INTO InitGumLog",
         [this](frmTerminate& t) {
             services.msg.inputAnswers = {QStringLiteral("pw9")};
             t.cmdDelete_Click();
         },
         "저장실패"},
    };
    frmTerminate& t = open();
    for (const ClosingFault& f : faults) {
        SCOPED_TRACE(f.name);
        services.msg.boxes.clear();
        {
            FailStatement fail(QString::fromUtf8(f.needle), 1, 1234, engine);
            f.act(t);
        }
        ASSERT_FALSE(services.msg.boxes.empty());
        const platform::MsgCall box = services.msg.boxes.back();
        ExpectFailureBox(box, log.text(), engine, QString::fromUtf8(f.title));
        if (QString::fromUtf8(f.title) == QStringLiteral("저장실패")) {
            EXPECT_TRUE(box.text.startsWith(QStringLiteral("오류번호:1234\r\n오류내용:"))) << box.text.toStdString();
        }
        t.Form_Load();
    }
}

TEST_P(ClosingFailureBoxes, ReportPrinterThatCannotOpenIsToldInKoreanWithItsDetailLogged)
{
    QTemporaryDir dir;
    PosSettings.gsSetPrnPort = dir.filePath(QStringLiteral("missing/printer.prn"));
    frmTerminate& t = open();
    t.PrintTerminate();
    ASSERT_FALSE(services.msg.boxes.empty());
    const platform::MsgCall box = services.msg.boxes.back();
    EXPECT_TRUE(box.text.startsWith(QStringLiteral("마감 내역을 출력하지 못했습니다.\r\n")));
    ExpectFailureBox(box, log.text(), QStringLiteral("missing/printer.prn"), QStringLiteral("마감출력"));
}

TEST_P(ClosingFailureBoxes, RecalledClosingThatCannotBeLeftIsToldInKoreanUnderItsStep)
{
    frmTerminate& t = open();
    SaveSetting(QStringLiteral("TemChitLoad"), QStringLiteral("1"));
    {
        const UnwritableSettings broken;
        t.cmdInitGum_Click();
    }
    ASSERT_FALSE(services.msg.boxes.empty());
    ExpectFailureBox(services.msg.boxes.back(), log.text(), QStringLiteral("ZevVelda.ini"), QStringLiteral("초기잔액"));
    EXPECT_EQ(GetSetting(QStringLiteral("TemChitLoad")), QStringLiteral("1"));
}

TEST_P(ClosingFailureBoxes, WrongResetPasswordSaysSoAndClosesNothing)
{
    frmTerminate& t = open();
    services.msg.inputAnswers = {QStringLiteral("nope")};
    key(t, Qt::Key_F6);
    ASSERT_FALSE(services.msg.boxes.empty());
    EXPECT_EQ(services.msg.boxes.back().text, QStringLiteral("비밀번호가 맞지 않습니다. 마감하지 않았습니다."));
    EXPECT_EQ(Count(MainConn, QStringLiteral("SELECT COUNT(*) FROM TemData")), 0);
    EXPECT_EQ(Count(PosConn, QStringLiteral("SELECT COUNT(*) FROM PanChitT2107 WHERE PctSss3=1")), 0);
    EXPECT_EQ(t.txtPctHab->text(), QStringLiteral("1,000"));
}

TEST_P(ClosingFailureBoxes, InterimSaveConfirmsItsNumberAndAmount)
{
    slip(2, 2500);
    frmTerminate& t = open();
    OnModal<frmTemSave> save([&](frmTemSave& d) { key(*d.txtTemBigo, Qt::Key_F1); });
    key(t, Qt::Key_F5);
    ASSERT_TRUE(save.ran());
    ASSERT_FALSE(services.msg.boxes.empty());
    EXPECT_EQ(services.msg.boxes.back().text, QStringLiteral("영업마감 1번을 저장했습니다.\r\n판매합계 3,500원"));
    EXPECT_EQ(services.msg.boxes.back().title, QStringLiteral("영업마감저장"));
    EXPECT_EQ(Count(PosConn, QStringLiteral("SELECT COUNT(*) FROM TemChit")), 1);
}

ZEVPOS_SALE_DB_TEST(ClosingFailureBoxes);

} // namespace
