#pragma once
// The older settings window's controls as values: what its load shows, what its apply stores, and
// the rules by which the card network and the sign pad fill the card-terminal boxes.
#include "core/settings.h"
#include "settings/setup_values.h"

#include <QString>
#include <QStringList>
#include <optional>

struct ConfigForm {
    QString posNo, julsa;
    int pos = -1, key = -1, print = -1, disp = -1, coin = -1, draw = -1, van = -1;   // list positions
    QString prnPort, prnWait, disPortNo, coinPortNo;
    QString danId, serverIp, serverPort;
    bool signPad = false;
    QString signPortNo;
    QString scan, scanPort;
    bool scanXonOff = false;
    QString saupNo;
};

// The entries of the window's lists.
const QStringList& ConfigVanEntries();
const QStringList& ConfigPosEntries();
const QStringList& ConfigKeyboardEntries();
const QStringList& ConfigPrintEntries();
const QStringList& ConfigDisplayEntries();
const QStringList& ConfigCoinEntries();
const QStringList& ConfigDrawEntries();

// The record into the controls: an empty printer port becomes "LPT1", a printer wait or scanner
// port of 0 becomes 1, in the record. A list position the list does not have shows no entry.
ConfigForm LoadConfigForm(PosSettingsRec& s);
// The boxes an apply fills first: an empty or blank printer port "LPT1", printer wait and scanner
// port "1".
void FillEmptyConfigBoxes(ConfigForm& f);
// The controls into the record; julRound (the store's cut-off rule) replaces the box's text when
// it could be read. Nothing is written when a number does not fit 16 bits.
std::optional<SetupRefusal> ApplyConfigForm(ConfigForm f, std::optional<int16_t> julRound, PosSettingsRec& s);

// New texts for the card-terminal boxes; an absent one stays as it is.
struct CardBoxes {
    std::optional<QString> danId, serverIp, serverPort;
};
// A network chosen in the list (by position).
CardBoxes VanChosenRule(int position, bool signPadTicked, const PosSettingsRec& s);
// The sign-pad box clicked, by the network loaded with the window.
CardBoxes SignPadRule(int16_t loadedVan, bool ticked);
