/*
 * Hands the sale entry's point figures to the tender and picks the online or local calculation by
 * whether the sale has a member.
 */
#include "payment/points_accrual.h"

#include "core/pos_error.h"
#include "core/values.h"
#include "db/connection.h"
#include "screen/screen_state.h"
#include "slips/goods_customer_records.h"
#include "slips/sale_records.h"

void AccrueSalePoints(PointsTender& tender)
{
    if (MainConn.transDepth() > 0 || PosConn.transDepth() > 0)
        throw PosError(kErrDbTransaction,
                       QStringLiteral("고객 포인트는 판매 기록의 트랜잭션을 시작하기 전에 계산합니다."));
    tender.SaleNoPointAmount = PointsExcludedAmount;
    tender.SaleGoodsPoints = GoodsBonusPoints;
    // Zeroed before either path runs, so old-slip figures already on the tender cannot carry over.
    tender.OldSlipPointBase = Currency();
    tender.OldSlipPoints = Currency();
    if (!CurrentCstRec.CcdKey.isZero()) {
        AccruePointsOnline(tender);
    } else {
        AccruePointsLocal(tender);
        PanChitRec.PctChk = ToInt32(tender.SlipPoints);
    }
}
