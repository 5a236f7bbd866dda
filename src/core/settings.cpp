/*
 * Moves the terminal's settings between the global record PosSettings and the settings store,
 * driven by one table that pairs key spellings with member pointers. LoadSettings and SaveSettings
 * walk the table and let std::visit pick the conversion for the field's type, with scrambled texts
 * decoded on the way in and encoded on the way out. PrepareLoginSettings builds on both: it
 * chooses between first-run and stored values, fills gaps and records the program version.
 */
#include "core/settings.h"

#include "core/pos_error.h"
#include "core/scrambler.h"
#include "core/services.h"
#include "core/settings_store.h"
#include "core/values.h"

#include <QFileInfo>
#include <QVariant>

#include <limits>

PosSettingsRec PosSettings;

void ClearPosSettings() { PosSettings = PosSettingsRec(); }

namespace {

using R = PosSettingsRec;

// The member pointer's type picks the overload and the variant alternative, so the table entry
// alone settles how a value is converted in both directions.
SettingsKey K(const char16_t* key, QString R::*f) { return {key, key, f}; }
SettingsKey K(const char16_t* key, int16_t R::*f) { return {key, key, f}; }
SettingsKey K(const char16_t* key, Currency R::*f) { return {key, key, f}; }
SettingsKey Scrambled(const char16_t* key, QString R::*f) { return {key, key, f, true}; }
template <typename F>
SettingsKey NotSaved(const char16_t* key, F f)
{
    SettingsKey k = K(key, f);
    // Such a key is still loaded with the rest, but SaveSettings passes over it, so a change to
    // its field is not stored from here.
    k.saved = false;
    return k;
}

// A stored number that cannot be taken loads as 0: one bad value must not cost the terminal the
// rest of its settings.
Currency LoadCurrency(const QString& stored)
{
    try {
        return CurNz(QVariant(stored));
    } catch (const PosError&) {
        return Currency();
    }
}

int16_t LoadInt16(const QString& stored)
{
    // Rounds half to even first and checks the range afterwards: 2.5 loads as 2, and 40000, above
    // 32767, as 0 instead of wrapping to a negative number.
    const int64_t v = LoadCurrency(stored).toInt64HalfEven();
    if (v < std::numeric_limits<int16_t>::min() || v > std::numeric_limits<int16_t>::max())
        return 0;
    return int16_t(v);
}

// std::visit calls the overload that matches the member pointer in key.field, and it writes
// straight into PosSettings. It holds references, so it must not outlive the store or the key.
struct Loader {
    const SettingsStore& store;
    const SettingsKey& key;
    void operator()(QString R::*f) const
    {
        const QString stored = StrNz(QVariant(store.value(QString::fromUtf16(key.loadKey))));
        // DecodeText gives an empty text for empty input and also where it gives up on a block, so
        // such a stored value looks like an absent one afterwards.
        PosSettings.*f = key.scrambled ? DecodeText(stored) : stored;
    }
    void operator()(int16_t R::*f) const { PosSettings.*f = LoadInt16(store.value(QString::fromUtf16(key.loadKey))); }
    void operator()(Currency R::*f) const { PosSettings.*f = LoadCurrency(store.value(QString::fromUtf16(key.loadKey))); }
};

// The counterpart of Loader: it reads the current field from PosSettings and returns the text to
// store, changing nothing.
struct Saver {
    const SettingsKey& key;
    QString operator()(QString R::*f) const { return key.scrambled ? EncodeText(PosSettings.*f) : PosSettings.*f; }
    QString operator()(int16_t R::*f) const { return QString::number(PosSettings.*f); }
    QString operator()(Currency R::*f) const { return (PosSettings.*f).toString(); }
};

} // namespace

const std::vector<SettingsKey>& SettingsKeys()
{
    // Built on the first call and not changed afterwards, so every caller shares one table.
    static const std::vector<SettingsKey> keys = [] {
        std::vector<SettingsKey> k = {
            Scrambled(u"gsSetMainDB", &R::gsSetMainDB),
            Scrambled(u"gsSetPosDB", &R::gsSetPosDB),
            K(u"giSetPosNo", &R::giSetPosNo),
            K(u"gsSetID", &R::gsSetID),
            K(u"gsSetPWD", &R::gsSetPWD),
            K(u"giSetCcBcp", &R::giSetCcBcp),
            K(u"giSetCcNot", &R::giSetCcNot),
            K(u"giSetCstAll", &R::giSetCstAll),
            K(u"giSetKeyCheck", &R::giSetKeyCheck),
            K(u"giSetHandScaner", &R::giSetHandScaner),
            {u"giSetinterval", u"giSetInterVal", &R::giSetInterVal},
            K(u"gsSetScan", &R::gsSetScan),
            K(u"giSetScanPort", &R::giSetScanPort),
            K(u"giSetScanSets", &R::giSetScanSets),
            K(u"giSetScanXonOff", &R::giSetScanXonOff),
            K(u"gsSaupNo", &R::gsSaupNo),
            K(u"giSetPos", &R::giSetPos),
            K(u"giSetKey", &R::giSetKey),
            K(u"giSetPrint", &R::giSetPrint),
            K(u"gsSetPrnPort", &R::gsSetPrnPort),
            K(u"giSetPrnWait", &R::giSetPrnWait),
            K(u"giSetDisp", &R::giSetDisp),
            K(u"giSetDisPortNo", &R::giSetDisPortNo),
            K(u"giSetCoin", &R::giSetCoin),
            K(u"giSetCoinPortNo", &R::giSetCoinPortNo),
            K(u"giSetDraw", &R::giSetDraw),
            K(u"giSetVan", &R::giSetVan),
            K(u"giSetVanDan", &R::giSetVanDan),
            K(u"gcSetCdCount", &R::gcSetCdCount),
            K(u"gsSetDanId", &R::gsSetDanId),
            K(u"gsSetServerIp", &R::gsSetServerIp),
            K(u"gsSetServerPort", &R::gsSetServerPort),
            K(u"giSetSignPad", &R::giSetSignPad),
            K(u"giSetSignPortNo", &R::giSetSignPortNo),
            K(u"giSetSign0", &R::giSetSign0),
            K(u"gsCodeDate", &R::gsCodeDate),
            K(u"gsCstTsDate", &R::gsCstTsDate),
            K(u"giSetAutoUpdate", &R::giSetAutoUpdate),
            K(u"giSetJunPrnNone", &R::giSetJunPrnNone),
            K(u"giSetNoDate", &R::giSetNoDate),
            K(u"giSetLog", &R::giSetLog),
            K(u"giSetSound", &R::giSetSound),
            K(u"giSetPrnCom", &R::giSetPrnCom),
            K(u"giSetOiPrnSu", &R::giSetOiPrnSu),
            NotSaved(u"giSetDangaStop", &R::giSetDangaStop),
            NotSaved(u"giSetMisuNotPrn", &R::giSetMisuNotPrn),
            NotSaved(u"giSetSignNotUse", &R::giSetSignNotUse),
            K(u"giSetJulsa", &R::giSetJulsa),
            NotSaved(u"giSetSale20", &R::giSetSale20),
            K(u"giSetDrawAuto", &R::giSetDrawAuto),
            NotSaved(u"giVeldaAllDc", &R::giVeldaAllDc),
        };
        return k;
    }();
    return keys;
}

QString ProgramVerInfo()
{
    return QStringLiteral("%1.%2.%3").arg(kProgramMajor).arg(kProgramMinor).arg(kProgramRevision);
}

void LoadSettings()
{
    SettingsStore store;
    for (const SettingsKey& key : SettingsKeys())
        std::visit(Loader{store, key}, key.field);
}

void SaveSettings()
{
    // A text the scrambler would store as "?" is refused before anything is written.
    for (const SettingsKey& key : SettingsKeys()) {
        if (!key.scrambled)
            continue;
        // std::get would throw for a field that is not text. It holds because the scrambled flag
        // is set through Scrambled(), which takes QString fields alone.
        const QString refusal = ScrambleRefusal(PosSettings.*std::get<QString R::*>(key.field));
        if (!refusal.isEmpty())
            throw PosError(kErrUnscramblable, refusal);
    }
    SettingsStore store;
    for (const SettingsKey& key : SettingsKeys()) {
        if (!key.saved)
            continue;
        // Written with saveKey, while loading uses loadKey; the two may differ in spelling.
        store.setValue(QString::fromUtf16(key.saveKey), std::visit(Saver{key}, key.field));
        // "Update" is written right after this key, so the key must stay in the table and stay
        // saved. Otherwise "Update" would no longer be set, and PrepareLoginSettings would treat
        // the file as one never saved by this program.
        if (std::u16string_view(key.saveKey) == u"giSetOiPrnSu")
            store.setValue(QStringLiteral("Update"), platform::Today().toString(QStringLiteral("yyyyMMdd")));
    }
    store.setValue(QStringLiteral("gsSetPosVersion"), QString::fromUtf16(kPosVersionText));
    // A failed write is noticed here, after all values have been handed over, and reaches the
    // caller as a PosError with the store's own text.
    if (!store.sync())
        throw PosError(75, store.errorText());
}

namespace {

// The values a terminal starts with before anything is stored.
void SetFirstRunValues(PosSettingsRec& s)
{
    // Fields not named in this function, such as giSetLog, keep what the record already held.
    s.gsSetMainDB.clear();
    s.gsSetPosDB.clear();
    s.giSetPosNo = 1;
    s.giSetJulsa = 0;
    s.giSetPos = 0;
    s.giSetKey = 0;
    s.giSetPrint = 0;
    s.giSetDisp = 0;
    s.giSetCoin = 0;
    s.giSetDraw = 0;
    s.gsSetPrnPort = QStringLiteral("LPT1");
    s.giSetVan = 3;
    s.gsSetDanId.clear();
    s.gsSaupNo.clear();
    s.gsSetServerIp.clear();
    s.gsSetServerPort.clear();
    s.gcSetCdCount = Currency();
    s.gsSetScan = QStringLiteral("9600,N,8,1");
    s.giSetScanPort = 1;
    s.giSetScanSets = 0;
    s.gsCodeDate.clear();
    s.gsCstTsDate.clear();
    s.giSetSound = 0;
}

bool UpdateIsSet(const SettingsStore& store)
{
    try {
        return !CurNz(QVariant(store.value(QStringLiteral("Update")))).isZero();
    } catch (const PosError&) {
        return true;  // a number too large for money is still not 0
    }
}

} // namespace

bool PrepareLoginSettings()
{
    bool firstRun;
    {
        // The block ends the life of this store object before the saving below opens the store
        // again.
        SettingsStore store;
        if (!store.problem().isEmpty()) {
            // The terminal runs on the first-run values; the file keeps what it holds.
            SetFirstRunValues(PosSettings);
            throw PosError(kErrUnreadableSettings, store.problem());
        }
        // Asked before anything is written, because the saves further down create the file and a
        // first run could then no longer be told apart.
        firstRun = !QFileInfo::exists(SettingsFilePath());
        if (!firstRun) {
            LoadSettings();
            if (!UpdateIsSet(store)) {
                // Never saved by this program (or "Update" spoilt): what the file holds is kept;
                // only the keys it lacks take their first-run values.
                PosSettingsRec firstRunValues = PosSettings;
                // Starting from a copy of the loaded record keeps the untouched fields equal in
                // both, so the assignment below leaves those as they were loaded.
                SetFirstRunValues(firstRunValues);
                // Presence counts, not content: with giSetVan absent the field becomes 3, while a
                // stored 0 stays 0.
                for (const SettingsKey& key : SettingsKeys())
                    if (!store.contains(QString::fromUtf16(key.loadKey)))
                        std::visit([&](auto f) { PosSettings.*f = firstRunValues.*f; }, key.field);
            }
        }
    }
    if (firstRun) {
        SetFirstRunValues(PosSettings);
        // If this throws, the version entry below is not written and the caller gets no result.
        SaveSettings();
    } else {
        // Both repairs are made in memory; the file keeps its empty port or 0 until the next
        // SaveSettings.
        if (PosSettings.gsSetPrnPort.isEmpty())
            PosSettings.gsSetPrnPort = QStringLiteral("LPT1");
        if (PosSettings.giSetScanPort == 0)
            PosSettings.giSetScanPort = 1;
    }
    SaveSetting(QStringLiteral("gsSetVerInfo"), ProgramVerInfo());
    return firstRun;
}
