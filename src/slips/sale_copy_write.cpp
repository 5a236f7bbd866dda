// The terminal's own copy of a written sale, in the T tables of the work month on PosConn.
#include "core/values.h"
#include "db/connection.h"
#include "db/db_settings.h"
#include "slips/clock_numbers.h"
#include "slips/hold_records.h"
#include "slips/open_sales.h"
#include "slips/preset_cht.h"
#include "slips/sale_records.h"
#include "slips/sale_write.h"
#include "slips/slip_numbering.h"
#include "slips/slip_values.h"
#include "slips/slip_write_state.h"
#include "slips/slip_write_steps.h"

using namespace slips;

namespace {

int32_t FirstFreeT(int32_t from)
{
    return FirstFreeChtNo(PosConn, QStringLiteral("PanChitT") + WorkMonthSuffix(), QStringLiteral("PctDate"),
                          QStringLiteral("PctChtNo"), PanChitTRec.PctDate, from);
}

// The held sale and the delivery hold the sale was recalled from, found by their write stamps and
// totals, go with it. A failed lookup fails the step, so a sold hold never stays behind to be sold
// again.
void DeleteRecalledHold()
{
    DeleteHeldSaleByStamp(WatChitRec.WctWrtdate, WatChitRec.WctWrttime, WatChitRec.WctHab);
}

void DeleteRecalledDelivery()
{
    DeleteDeliveryByStamp(BdlChitRec.BctWrtdate, BdlChitRec.BctChtNo, BdlChitRec.BctWrttime, BdlChitRec.BctHab);
}

} // namespace

// The T records are this write's own copies, taken afresh at every write: a failed write leaves
// them as they stand.
QString gsPanChitTInsert(int16_t callerTrans)
{
    return SlipWrite(PosConn, QStringLiteral("gsPanChitTInsert"), callerTrans, std::tie(), [&](SlipTrans& trans) {
        const int32_t seq = GetRegInt(QStringLiteral("PosChitNoSeq"));
        PanChitTRec = PanChitRec;
        PanGodsTRec = PanGodsRec;
        PanListTRec = PanListRec;
        PanCardTRec = PanCardRec;
        SlipWriteChtNo = PanChitTRec.PctChtNo;
        trans.begin();

        // A drawn number is drawn again when the T table already holds it; a credit sale's and a
        // preset number are kept.
        std::function<int32_t(int32_t)> renumber;
        int32_t number = PanChitTRec.PctChtNo;
        if (PanChitTRec.PctOiSang == Currency()) {
            number = seq == 0 ? FindFreePanChitTNo(PanChitRec.PctChtNo)
                              : NextPanChtNo(PanChitTRec.PctDate, 1, WorkMonthCode());
            renumber = [](int32_t refused) {
                const int32_t next = FirstFreeT(refused + 1);
                return next > kMaxChtNo ? FirstFreeT(1) : next;
            };
        }
        if (PosOnLineMode == 1 && PresetChtFlag != 0 && PresetChtNo != 0) {
            number = PresetChtNo;
            renumber = nullptr;
        }
        if (number > kMaxChtNo)
            number = renumber ? FirstFreeT(1) : 1;
        PanChitTRec.PctChtNo = number;
        SlipWriteChtNo = number;

        HeaderStep(PosConn, QStringLiteral("gsPanChitTInsSql"), PanChitTRec.PctChtNo, PanChitTInsBound, gsPanChitTInsSql,
                   renumber ? std::function<int32_t(int32_t)>([&](int32_t refused) {
                       SlipWriteChtNo = renumber(refused);
                       return SlipWriteChtNo;
                   })
                            : std::function<int32_t(int32_t)>());

        PanListTRec.PclChtNo = SlipWriteChtNo;
        BoundStep(PosConn, QStringLiteral("gsPanListTInsSql"), PanListTInsBound, gsPanListTInsSql);

        for (int32_t slot = 0; slot <= 4; ++slot) {
            if (PanCardTRec.PcdCardGum[slot] == Currency() && PanCardTRec.PcdMoney[slot] == Currency())
                continue;
            PanCardTRec.PcdChtNo[slot] = SlipWriteChtNo;
            StatementStep(PosConn, StepName(QStringLiteral("gsPanCardTInsSql"), slot), [slot] { return gsPanCardTInsSql(slot); });
        }

        for (int32_t line = 1; line <= kLastLine; ++line) {
            if (PanGodsTRec.PcgGdsKey[line] == Currency())
                continue;
            PanGodsTRec.PcgChtNo[line] = SlipWriteChtNo;
            BoundStep(PosConn, StepName(QStringLiteral("gsPanGodsTInsSql"), line), [line] { return PanGodsTInsBound(line); },
                      [line] { return gsPanGodsTInsSql(line); });
        }

        if (WatChitRec.WctChtNo != 0)
            RunStep(QStringLiteral("gsWatChitTDelSql"), QStringLiteral("전표기록시 대기삭제중 오류"), DeleteRecalledHold);
        if (BdlChitRec.BctChtNo != 0)
            RunStep(QStringLiteral("gsBdlChitDelSql"), QStringLiteral("전표기록시 배달삭제중 오류"), DeleteRecalledDelivery);
    });
}
