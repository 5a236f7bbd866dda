// The terminal's own copy of a written sale, in the T tables of the work month on PosConn.
#include "core/values.h"
#include "db/connection.h"
#include "db/db_settings.h"
#include "slips/clock_numbers.h"
#include "slips/hold_records.h"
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

// The held sale the sale was recalled from, found by its write stamps and total: its rows go.
// A failed lookup fails the step, so a sold hold never stays behind to be sold again.
void DeleteRecalledHold()
{
    Recordset rs;
    const QString find = QStringLiteral(" Select * From WatChitT Where WctWrtDate=") + StmtValue(WatChitRec.WctWrtdate)
        + QStringLiteral(" And WctWrtTime=") + StmtValue(WatChitRec.WctWrttime) + QStringLiteral(" And WctHab=")
        + StmtValue(WatChitRec.WctHab) + QStringLiteral(" ");
    if (RsOpen(PosConn, rs, find) == 0)
        return;
    const QString d = StmtValue(StrNz(rs.value(QStringLiteral("WctDate"))));
    const QString n = rs.getMoney(QStringLiteral("WctChtNo")).toString();
    RsClose(rs);
    PosConn.execute(QStringLiteral(" Delete From WatChitT Where WctDate=") + d + QStringLiteral(" And WctChtNo=") + n + QStringLiteral(" "));
    PosConn.execute(QStringLiteral(" Delete From WatGodsT Where WcgDate=") + d + QStringLiteral(" And WcgChtNo=") + n + QStringLiteral(" "));
    PosConn.execute(QStringLiteral(" Delete From WatGodsTSpeed Where WcgSDate=") + d + QStringLiteral(" And WcgSChtNo=") + n + QStringLiteral(" "));
}

// The same for the delivery hold the sale was recalled from.
void DeleteRecalledDelivery()
{
    Recordset rs;
    const QString find = QStringLiteral(" Select * From BdlChit Where BctWrtDate=") + StmtValue(BdlChitRec.BctWrtdate)
        + QStringLiteral(" And BctChtno=") + StmtValue(BdlChitRec.BctChtNo) + QStringLiteral(" And BctWrtTime=")
        + StmtValue(BdlChitRec.BctWrttime) + QStringLiteral(" And BctHab=") + StmtValue(BdlChitRec.BctHab)
        + QStringLiteral(" ");
    if (RsOpen(PosConn, rs, find) == 0)
        return;
    const QString d = StmtValue(StrNz(rs.value(QStringLiteral("BctDate"))));
    const QString n = rs.getMoney(QStringLiteral("BctChtNo")).toString();
    RsClose(rs);
    PosConn.execute(QStringLiteral(" Delete From BdlChit Where BctDate=") + d + QStringLiteral(" And BctChtNo=") + n + QStringLiteral(" "));
    PosConn.execute(QStringLiteral(" Delete From BdlGods Where BcgDate=") + d + QStringLiteral(" And BcgChtNo=") + n + QStringLiteral(" "));
    PosConn.execute(QStringLiteral(" Delete From BdlGodsSpeed Where BcgSDate=") + d + QStringLiteral(" And BcgSChtNo=") + n + QStringLiteral(" "));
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
