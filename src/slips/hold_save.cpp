/*
 * Stores a sale in progress as a held sale or a delivery hold by running numbered steps inside
 * SlipWrite. Each save begins the transaction, picks the next slip number of the date, inserts the
 * header and then the goods lines and grid-row texts under the header's number. SlipWriteChtNo
 * carries the number through the steps and tells the caller afterwards whether it changed. The
 * held sale is written from a copy, the delivery hold from its own records.
 */
#include "slips/hold_save.h"

#include "db/connection.h"
#include "slips/hold_records.h"
#include "slips/slip_numbering.h"
#include "slips/slip_write_state.h"
#include "slips/slip_write_steps.h"

using namespace slips;

namespace {

// A number above 999999 starts again at 1 and takes the first number the date leaves free; a
// number taken meanwhile gives way to the next free one.
int32_t FreeFrom(const QString& table, const QString& dateCol, const QString& numberCol, const QString& date,
                 int32_t from)
{
    const int32_t n = FirstFreeChtNo(PosConn, table, dateCol, numberCol, date, from);
    return n > kMaxChtNo ? FirstFreeChtNo(PosConn, table, dateCol, numberCol, date, 1) : n;
}

} // namespace

// The held sale's T records are copies taken afresh at every save: a failed save leaves them as
// they stand.
QString gsWatChitTInsert(int16_t callerTrans)
{
    return SlipWrite(PosConn, QStringLiteral("gsWatChitTInsert"), callerTrans, std::tie(), [&](SlipTrans& trans) {
        // The copy comes before any numbering, so WatChitRec and its lines keep the number they
        // came with, whether the save succeeds or not.
        WatChitTRec = WatChitRec;
        WatGodsTRec = WatGodsRec;
        WatGodsTSpeedRec = WatGodsSpeedRec;
        const int32_t oldNo = WatChitTRec.WctChtNo;
        SlipWriteChtNo = oldNo;
        const QString header = QStringLiteral("gsWatChitTInsSql");
        // Called with a number that was refused, this searches from the one after it: 41 refused
        // means looking from 42. With 999999 refused the search starts past the limit, and
        // FreeFrom goes back to 1.
        auto renumber = [](int32_t refused) {
            SlipWriteChtNo = FreeFrom(QStringLiteral("WatChitT"), QStringLiteral("WctDate"), QStringLiteral("WctChtNo"),
                                      WatChitTRec.WctDate, refused + 1);
            return SlipWriteChtNo;
        };
        // A failure before the header insert is reported under the header step's name.
        RunStep(header, QString(), [&] {
            trans.begin();
            int32_t n = NextWatChtNo(WatChitTRec.WctDate, 1);
            if (n > kMaxChtNo)
                n = FreeFrom(QStringLiteral("WatChitT"), QStringLiteral("WctDate"), QStringLiteral("WctChtNo"),
                             WatChitTRec.WctDate, 1);
            WatChitTRec.WctChtNo = n;
            SlipWriteChtNo = n;
        });
        // The header goes first because renumber may still change the number here; lines numbered
        // earlier could end up under a different slip.
        HeaderStep(PosConn, header, WatChitTRec.WctChtNo, gsWatChitTInsSql, renumber, false);

        for (int32_t i = 1; i <= kLastLine; ++i) {
            // Every line gets the number, used or not, but only filled ones are inserted. Goods
            // and text are tested separately, so a grid row with text and no goods key still
            // stores its text.
            WatGodsTRec.WcgChtNo[i] = SlipWriteChtNo;
            if (WatGodsTRec.WcgGdsKey[i] != Currency())
                StatementStep(PosConn, StepName(QStringLiteral("gsWatGodsTInsSql"), i), [i] { return gsWatGodsTInsSql(i); }, false);
            WatGodsTSpeedRec.WcgSChtNo[i] = SlipWriteChtNo;
            if (!WatGodsTSpeedRec.WcgSText[i].isEmpty())
                StatementStep(PosConn, StepName(QStringLiteral("gsWatGodsTSpeedInsSql"), i), [i] { return gsWatGodsTSpeedInsSql(i); },
                              false);
        }

        // After a successful save, SlipWriteChtNo is 0 when the number stayed the same and the new
        // number otherwise: 12 saved as 12 leaves 0, 12 saved as 15 leaves 15.
        if (WatChitTRec.WctChtNo == oldNo)
            SlipWriteChtNo = 0;
    });
}

// The delivery hold numbers the records themselves, so a failed save puts them back.
QString gsBdlChitInsert(int16_t callerTrans)
{
    // The tied records are the ones a failed save restores; any further record changed in the
    // steps below would have to be added here.
    return SlipWrite(PosConn, QStringLiteral("gsBdlChitInsert"), callerTrans,
                     std::tie(BdlChitRec, BdlGodsRec, BdlGodsSpeedRec), [&](SlipTrans& trans) {
        const int32_t oldNo = BdlChitRec.BctChtNo;
        SlipWriteChtNo = oldNo;
        const QString header = QStringLiteral("gsBdlChitInsSql");
        auto renumber = [](int32_t refused) {
            SlipWriteChtNo = FreeFrom(QStringLiteral("BdlChit"), QStringLiteral("BctDate"), QStringLiteral("BctChtNo"),
                                      BdlChitRec.BctDate, refused + 1);
            return SlipWriteChtNo;
        };
        RunStep(header, QString(), [&] {
            trans.begin();
            int32_t n = NextBdlChtNo(BdlChitRec.BctDate);
            if (n > kMaxChtNo)
                n = FreeFrom(QStringLiteral("BdlChit"), QStringLiteral("BctDate"), QStringLiteral("BctChtNo"),
                             BdlChitRec.BctDate, 1);
            BdlChitRec.BctChtNo = n;
            SlipWriteChtNo = n;
        });
        HeaderStep(PosConn, header, BdlChitRec.BctChtNo, gsBdlChitInsSql, renumber, false);

        for (int32_t i = 1; i <= kLastLine; ++i) {
            // The lines take their number from the header record, so this loop must stay after
            // HeaderStep, when that number is final.
            BdlGodsRec.BcgChtNo[i] = BdlChitRec.BctChtNo;
            if (BdlGodsRec.BcgGdsKey[i] != Currency())
                StatementStep(PosConn, StepName(QStringLiteral("gsBdlGodsInsSql"), i), [i] { return gsBdlGodsInsSql(i); }, false);
            BdlGodsSpeedRec.BcgSChtNo[i] = BdlChitRec.BctChtNo;
            if (!BdlGodsSpeedRec.BcgSText[i].isEmpty())
                StatementStep(PosConn, StepName(QStringLiteral("gsBdlGodsSpeedInsSql"), i), [i] { return gsBdlGodsSpeedInsSql(i); },
                              false);
        }

        // Same signal as for the held sale: 0 means the delivery hold kept its number.
        if (BdlChitRec.BctChtNo == oldNo)
            SlipWriteChtNo = 0;
    });
}
