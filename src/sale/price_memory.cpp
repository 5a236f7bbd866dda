/*
 * Keeps a changed unit price per account and goods in TrsPris on the main connection.
 * RemembersAccountPrice tells whether a price qualifies; WriteTrsPris does not check that itself,
 * so its caller has to ask first. Both read the account from SaleTrs, which must still hold the
 * sale's account when the write runs.
 */
#include "sale/price_memory.h"

#include "core/failure_note.h"
#include "core/pos_error.h"
#include "core/session.h"
#include "db/connection.h"
#include "platform/services.h"
#include "slips/slip_values.h"

bool RemembersAccountPrice(int32_t priceLevel)
{
    // Account 88000 fails here even with a key and level 7, and so does an ordinary account at
    // level 3.
    return PosOnLineMode == 1 && !SaleTrs.TcdKey.isZero() && !SaleTrs.TcdNo.isZero()
           && SaleTrs.TcdNo != Currency::fromInt(kWalkInAccountNo) && priceLevel == kLevelAccount;
}

void WriteTrsPris(Currency goodsKey, Currency price)
{
    const SqlValue account = slips::BoundValue(SaleTrs.TcdKey);
    const SqlValue goods = slips::BoundValue(goodsKey);
    // Set only once beginTrans has succeeded, so a failed lookup reaches the handler with nothing
    // to roll back.
    bool inTrans = false;
    try {
        const Recordset rs = MainConn.query(
            QStringLiteral("SELECT TpsTrsKey FROM TrsPris WHERE TpsTrsKey=? AND TpsGdsKey=?"), {account, goods});
        const bool exists = rs.recordCount() > 0;
        MainConn.beginTrans();
        inTrans = true;
        if (!exists) {
            const QDateTime now = platform::Now();
            MainConn.execute(QStringLiteral("INSERT INTO TrsPris (TpsTrsKey, TpsGdsKey, TpsMech1, TpsWrtdate, TpsWrttime) "
                                            "VALUES (?, ?, ?, ?, ?)"),
                             {account, goods, price, now.toString(QStringLiteral("yyyyMMdd")),
                              now.toString(QStringLiteral("hhmmss"))});
        } else {
            // The stamps keep the day the price was first remembered.
            MainConn.execute(QStringLiteral("UPDATE TrsPris SET TpsMech1=? WHERE TpsTrsKey=? AND TpsGdsKey=?"),
                             {price, account, goods});
        }
        inTrans = false;
        MainConn.commitTrans();
    } catch (const PosError& e) {
        if (inTrans) {
            try {
                MainConn.rollbackTrans();
            } catch (const PosError&) {
                // The link is gone; the message below says why.
            }
        }
        // A PosError ends here in a message box; the caller goes on without learning of the
        // failure.
        platform::MsgBox(QStringLiteral("거래처 단가를 저장하지 못했습니다.\r\n")
                         + NumberedFailureText(e.number(), QStringLiteral("이전 단가는 그대로입니다."),
                                               NoteFailure(QStringLiteral("TrsPris"), e)));
    }
}
