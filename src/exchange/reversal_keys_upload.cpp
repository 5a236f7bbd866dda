/*
 * Carries a reversal's key from the terminal's SlipReversal row to main and collects the reversals
 * main refuses because the slip is already reversed there. The three calls share one list held in
 * a function-local static: StartReversalKeys empties it, SendReversalKey adds to it slip by slip,
 * and TellReversedTwice takes it out and reports it. So the start call belongs before the first
 * slip and the telling after the last.
 */
#include "exchange/reversal_keys_upload.h"

#include "core/daily_log.h"
#include "db/connection.h"
#include "db/schema.h"
#include "platform/services.h"
#include "slips/slip_reversal.h"
#include "slips/slip_values.h"

#include <QDebug>

namespace upload {

namespace {

QStringList& ReversedTwice()
{
    static QStringList lines;
    return lines;
}

} // namespace

void SendReversalKey(const QString& date, int32_t localNo, int32_t posNo, int32_t mainNo)
{
    // The terminal knows the reversal by its local number, main by the new one: a slip 12 going up
    // as 15 is looked up here under 12 and its key written under 15.
    const Recordset rs = PosConn.queryKept(QStringLiteral("SELECT SrvDate, SrvPosNo, SrvWrtdate, SrvWrttime, SrvChtNo, SrvHab, "
                                                          "SrvRevWrtdate, SrvRevWrttime FROM SlipReversal "
                                                          "WHERE SrvRevDate=? AND SrvRevChtNo=? AND SrvRevPosNo=?"),
                                           {date.trimmed(), int(localNo), int(posNo)});
    if (rs.eof())
        return;
    const ReversedSlip slip{rs.getText(0).trimmed(), rs.getInt(4), rs.getInt(1), rs.getText(2).trimmed(),
                            rs.getText(3).trimmed(), rs.getMoney(5)};
    const StoredReversal reversal{date.trimmed(), mainNo, posNo, rs.getText(6).trimmed(), rs.getText(7).trimmed()};
    try {
        // Only the refusal for a slip already reversed is absorbed, so the caller can go on with
        // the unit; other errors pass through to it.
        WriteReversalKey(MainConn, slip, reversal);
    } catch (const SlipAlreadyReversed& e) {
        ReversedTwice() << QStringLiteral("원래 전표 %1 (포스 %2, %3 %4): 본부의 반품 전표 %5-%6 (포스 %7), 이 포스의 반품 전표 %8-%9")
                               .arg(slip.Date)
                               .arg(slip.PosNo)
                               .arg(slip.Wrtdate, slip.Wrttime)
                               .arg(e.by.Date)
                               .arg(e.by.ChtNo)
                               .arg(e.by.PosNo)
                               .arg(reversal.Date)
                               .arg(reversal.ChtNo);
    }
}

void StartReversalKeys()
{
    ReversedTwice().clear();
    for (Connection* conn : {&MainConn, &PosConn})
        if (SchemaTableExists(*conn, QStringLiteral("SlipReversal")) == 0)
            CreateCatalogueTable(*conn, QStringLiteral("SlipReversal"), QStringLiteral("SlipReversal"));
}

void TellReversedTwice()
{
    // Emptied as it is read, so a second call reports nothing.
    const QStringList lines = std::exchange(ReversedTwice(), {});
    if (lines.isEmpty())
        return;
    for (const QString& line : lines) {
        // A failed log write goes to the debug output only, and the cashier still gets the
        // message.
        const QString failed = WriteLog(kLogCodeReversedTwice, QStringLiteral("두 번 반품된 전표: ") + line);
        if (!failed.isEmpty())
            qWarning().noquote() << "daily log:" << failed;
    }
    platform::MsgBox(QStringLiteral("오프라인에서 반품한 전표가 본부에서 이미 반품되어 있습니다. 두 반품 모두 매출에 기록하였습니다.\r\n")
                         + lines.join(QStringLiteral("\r\n"))
                         + QStringLiteral("\r\n반품금액이 두 번 나가지 않았는지 확인하고 관리자에게 알리십시오."),
                     platform::vbExclamation, QStringLiteral("반품확인"));
}

} // namespace upload
