// The barcode notice: each message of the sales screen with the code that caused it, open until Esc.
#include "support/on_modal.h"

#include "lookup/frm_err_disp.h"
#include "lookup/sale_partner_lookup.h"
#include "screen/modal_windows.h"
#include "screen/screen_state.h"

#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

// Opens frmErrDisp through the window registry once per message and checks its texts and which
// keys leave it open. Each round fills ErrDispParams, arms an OnModal handler and then calls
// ShowModalWindow; the handler reads the labels and presses keys while the window is up, and its
// Esc ends the round.
TEST(ErrDispNotice, ShowsEachMessageWithItsCodeUntilEsc)
{
    RegisterSaleLookups();
    struct Case {
        const char16_t* message;
        const char16_t* code;
    };
    const Case cases[] = {
        {u"* 저울바코드 오류발생 *", u"2112345015009"},
        {u"* 저울바코드 중복 [2]건 *", u"2112345015002"},
        {u"* 상품바코드 중복 [12]건 *", u"8801234567893"},
        {u"* 고객바코드 중복 [3]건 *", u"9990000000036"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.message).toStdString());
        ErrDispParams = {QString::fromUtf16(c.message), QString::fromUtf16(c.code)};
        QStringList shown;
        // Starts false, so a handler that stops before the check fails the test.
        bool openAfterOtherKeys = false;
        OnModal<frmErrDisp> notice([&](frmErrDisp& d) {
            shown = {d.windowTitle(), d.ErrDispLbl->text(), d.ErrDataLbl->text(), d.Label1->text()};
            // Texts are taken when the notice opens.
            ErrDispParams.ErrDispMsg = QStringLiteral("changed");
            // Return can accept a Qt dialog through its default button and Space presses a focused
            // button, so both are tried along with plain keys.
            for (Qt::Key k : {Qt::Key_Return, Qt::Key_Space, Qt::Key_F1, Qt::Key_A, Qt::Key_Delete})
                QTest::keyClick(&d, k);
            openAfterOtherKeys = d.isVisible() && d.ErrDispLbl->text() == QString::fromUtf16(c.message);
            QTest::keyClick(&d, Qt::Key_Escape);
        });
        EXPECT_TRUE(ShowModalWindow(QStringLiteral("frmErrDisp"), nullptr));
        ASSERT_TRUE(notice.ran());
        EXPECT_EQ(shown, (QStringList{QStringLiteral("오류발생"), QString::fromUtf16(c.message), QString::fromUtf16(c.code),
                                      QStringLiteral("닫기 [ESC]")}));
        EXPECT_TRUE(openAfterOtherKeys);
    }
    EXPECT_FALSE(PlaceholderWindows().contains(QStringLiteral("frmErrDisp")));
    // Registrations outlast this test; emptying them keeps these windows out of later ones.
    for (const char* name : {"KeyPadAllFrm", "frmTrsHelp", "frmCust", "frmDlvList", "frmErrDisp", "frmTrsIODay"})
        RegisterModalWindow(QLatin1String(name), {});
}
