/*
 * Turns a stored goods line back into a code the code cell accepts, and sets up the account and
 * price level it is sold under. A loader reads the goods first, which fills the shared goods
 * record, and then asks for the code built from that record.
 */
#include "sale/goods_replay.h"

#include "core/session.h"
#include "core/values.h"
#include "db/connection.h"
#include "platform/services.h"
#include "sale/frm_main.h"
#include "screen/screen_state.h"
#include "slips/goods_customer_records.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QLineEdit>

QString ReplayCode(const GdsCodeRow& g, const ScalePrefixes& prefixes)
{
    const QString barcode = g.GcdBarcode.trimmed();
    if (barcode.isEmpty())
        return FmtZeroPad(g.GcdNo, 0);
    const int m = MatchScalePrefix(prefixes, barcode);
    // The third character is dropped and seven zeros fill the code up to thirteen: with form 1,
    // 2112345678901 becomes 2123450000000.
    if (m >= 0 && prefixes.form[size_t(m)] == 1)
        return barcode.left(2) + barcode.mid(3, 4) + QStringLiteral("0000000");
    return barcode;
}

bool ReadReplayGoods(Currency key)
{
    const Recordset rs = MainConn.query(QStringLiteral("Select * From GdsCode Where GcdKey=?"), {key});
    if (rs.eof())
        return false;
    // Reached only when a row was found, so after false the shared record still holds the earlier
    // goods.
    ReadGdsCodeRec(rs);
    return true;
}

void RestoreAccountAndPriceLevel(frmMain& w, Currency trsKey, Currency gaSel)
{
    const Recordset trs = MainConn.query(QStringLiteral("Select * From TrsCode Where TcdKey=?"), {trsKey});
    if (!trs.eof()) {
        w.txtTrsNo->setText(trs.getMoney(QStringLiteral("TcdNo")).toString());
        w.txtTrsNo_LostFocus();
    }
    w.Combo1->setCurrentIndex(ToInt16(gaSel));
    w.Combo1_Click();
    const QString account = w.txtTrsNo->text().trimmed();
    // Set to the opposite of the wanted state, since the click below flips it.
    HalinFlag = (!account.isEmpty() && account != QString::number(kWalkInAccountNo) && w.Combo1->currentIndex() == 7)
        ? 1
        : 0;
    w.cmdHalin_Click();
}

void PaintBetweenLines()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void ReportLinesNotRestored(int count)
{
    if (count <= 0)
        return;
    platform::MsgBox(QStringLiteral("상품코드에 없는 상품이 있어 %1개 품목을 불러오지 못했습니다.").arg(count),
                     platform::vbExclamation, kLinesNotRestoredTitle);
}
