#pragma once
// Saving a sale in progress as a held sale (a numbered copy in WatChitT, WatGodsT and
// WatGodsTSpeed) or as a delivery hold (the records themselves, numbered, in BdlChit, BdlGods and
// BdlGodsSpeed), on PosConn. "" on success or the failing step's error text; with callerTrans 1
// the caller holds the transaction. Neither save shows a message: the caller shows the text.
#include <QString>
#include <cstdint>

QString gsWatChitTInsert(int16_t callerTrans);
QString gsBdlChitInsert(int16_t callerTrans);
