/*
 * Copies a terminal's settings between its local store and the ZevKorea table, where each setting
 * is one row keyed by its name followed by the terminal number. Saving runs ReadPcSetRegistry and
 * then WritePcSetMainDB; loading runs ReadPcSetMainDB and then SavePcSetRegistry. The value lists
 * passed between them are plain text in kKeys order, so a position identifies a setting. The first
 * kPcTextKeys settings are kept encoded in both places and use regText, while the others use
 * regChar. Row failures are swallowed and come back as false, nullopt or a count, but a failed
 * write of the local store throws.
 */
#include "settings/setup_copy.h"

#include "core/pos_error.h"
#include "core/scrambler.h"
#include "core/settings.h"
#include "core/settings_store.h"
#include "core/text_width.h"
#include "core/values.h"
#include "db/connection.h"

#include <cmath>

namespace {

// Keys as terminals of every generation spelled them; lookups are case-blind all the same.
const std::vector<QString> kKeys = [] {
    // The order matters: entries before kPcTextKeys are encoded, and kCodeDateIndex points at one
    // entry by position. A key inserted in the middle would shift both, so new keys belong at the
    // end.
    const char16_t* const keys[] = {
        u"gsSetMainDB",     u"gsSetPosDB",      u"GsnZevPass",     u"giSetPosNo",      u"gsSetID",
        u"gsSetPWD",        u"giSetPos",        u"giSetKey",       u"giSetPrint",      u"gsSetPrnPort",
        u"giSetPrnWait",    u"giSetPrnCom",     u"giSetDisp",      u"giSetDisPortNo",  u"giSetCoin",
        u"giSetCoinPortNo", u"giSetDraw",       u"gsSaupNo",       u"giSetVan",        u"giSetVanDan",
        u"gsSetDanId",      u"gsSetServerIp",   u"gsSetServerPort", u"gcSetCdCount",   u"gsSetScan",
        u"giSetScanPort",   u"giSetScanSets",   u"giSetScanXonOff", u"giSetSignPad",   u"giSetSignPortNo",
        u"giSetSign0",      u"giSetSignNotUse", u"giSetHandScaner", u"giSetInterVal",  u"giSetAutoUpdate",
        u"giSetSound",      u"giSetKeyCheck",   u"giSetSale20",    u"giSetLog",        u"giSetJunPrnNone",
        u"giSetNoDate",     u"giSetJulsa",      u"giSetDangaStop", u"giSetMisuNotPrn", u"giSetOiPrnSu",
        u"giBadalPrintSu",  u"gsCodeDate",      u"giSetCcBcp",     u"giSetCstAll",     u"giSetCcNot",
        u"giSetDrawAuto",
    };
    std::vector<QString> v;
    for (const char16_t* k : keys)
        v.push_back(QString::fromUtf16(k));
    return v;
}();

// Position of gsCodeDate in kKeys counted from 0; PcRowKey spells that row's name differently.
constexpr int kCodeDateIndex = 46;

// The number follows directly with no separator, so terminal 7 has the row gsSetPosVersion7.
QString versionRowKey(int32_t pcNo) { return QStringLiteral("gsSetPosVersion") + QString::number(pcNo); }

// Row keys match whatever their letter case, also in a table made elsewhere without a case-blind
// column.
const QString kSelectRow = QStringLiteral(
    "SELECT regInt, regChar, regText, regSss1, regSss2, regSss3, regSss4, regSss5 FROM ZevKorea "
    "WHERE lower(regKey) = lower(?)");

// Holds all the value columns of a row, so that putRow can change one and write the others back as
// they were.
struct PcRow {
    int16_t regInt = 0;
    QString regChar;
    QString regText;
    int16_t sss[5] = {0, 0, 0, 0, 0};
};

// A number that cannot be converted counts as 0, so one bad column does not make the whole row
// unreadable.
int16_t intOf(const QVariant& v)
{
    try {
        return ToInt16(CurNz(v));
    } catch (const PosError&) {
        return 0;
    }
}

// Columns are taken by position and must follow the order in kSelectRow: regSss1 is column 3 and
// regSss5 column 7.
PcRow rowOf(const Recordset& rs)
{
    PcRow r;
    r.regInt = intOf(rs.value(0));
    r.regChar = StrNz(rs.value(1)).trimmed();
    r.regText = StrNz(rs.value(2)).trimmed();
    for (int i = 0; i < 5; ++i)
        r.sss[i] = intOf(rs.value(3 + i));
    return r;
}

// The row, or nullopt when there is none or it cannot be read.
std::optional<PcRow> findRow(Connection& conn, const QString& rowKey)
{
    try {
        const Recordset rs = conn.query(kSelectRow, {rowKey.trimmed()});
        if (rs.recordCount() == 0)
            return std::nullopt;
        return rowOf(rs);
    } catch (const PosError&) {
        return std::nullopt;
    }
}

enum class Column { Int, Char, Text };

// Reads the row, changes the one column asked for and writes it back, all within one transaction.
// Only text or number is used, depending on column. Any PosError, from the read through the
// commit, gives false.
bool putRow(Connection& conn, const QString& rowKey, Column column, const QString& text, int16_t number)
{
    const QString key = rowKey.trimmed();
    try {
        TransScope trans(conn);
        const Recordset rs = conn.query(kSelectRow, {key});
        const bool found = rs.recordCount() > 0;
        // A new row starts from zeros and empty strings; an existing one keeps its other columns.
        PcRow r = found ? rowOf(rs) : PcRow{};
        switch (column) {
        case Column::Int: r.regInt = number; break;
        // regChar is cut to a width of 50 after trimming, so a longer value is stored shortened
        // and still counts as written. regText is not cut.
        case Column::Char: r.regChar = CutWidth(text.trimmed(), 50); break;
        case Column::Text: r.regText = text.trimmed(); break;
        }
        // The update leaves regKey alone, so a row found under another letter case keeps its
        // spelling and no second row is made.
        if (found)
            conn.execute(QStringLiteral("UPDATE ZevKorea SET regInt = ?, regChar = ?, regText = ?, regSss1 = ?, "
                                        "regSss2 = ?, regSss3 = ?, regSss4 = ?, regSss5 = ? "
                                        "WHERE lower(regKey) = lower(?)"),
                         {r.regInt, r.regChar, r.regText, r.sss[0], r.sss[1], r.sss[2], r.sss[3], r.sss[4], key});
        else
            conn.execute(QStringLiteral("INSERT INTO ZevKorea (regKey, regInt, regChar, regText, regSss1, regSss2, "
                                        "regSss3, regSss4, regSss5) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                         {key, r.regInt, r.regChar, r.regText, r.sss[0], r.sss[1], r.sss[2], r.sss[3], r.sss[4]});
        trans.commit();
        return true;
    } catch (const PosError&) {
        return false;
    }
}

} // namespace

const std::vector<QString>& PcCopyKeys() { return kKeys; }

// For terminal 3, index 0 gives gsSetMainDB3 and index 46 gives GsCodeDate3. The index is not
// checked and must lie within kKeys.
QString PcRowKey(int index, int32_t pcNo)
{
    const QString name = index == kCodeDateIndex ? QStringLiteral("GsCodeDate") : kKeys[static_cast<size_t>(index)];
    return name + QString::number(pcNo);
}

// Text that cannot be converted to a 32-bit number gives 0, which the window's commands take as no
// terminal.
int32_t PcNumberOf(const QString& txtPosNo)
{
    try {
        return ToInt32(ReadLeadingCurrency(txtPosNo));
    } catch (const PosError&) {
        return 0;
    }
}

// A missing row and an empty column both give an empty string. ReadPcSetMainDB calls findRow
// itself because it has to tell them apart.
QString GetPcRegChar(Connection& conn, const QString& rowKey)
{
    const std::optional<PcRow> r = findRow(conn, rowKey);
    return r ? r->regChar : QString();
}

QString GetPcRegText(Connection& conn, const QString& rowKey)
{
    const std::optional<PcRow> r = findRow(conn, rowKey);
    return r ? r->regText : QString();
}

int16_t GetPcRegInt(Connection& conn, const QString& rowKey)
{
    const std::optional<PcRow> r = findRow(conn, rowKey);
    return r ? r->regInt : int16_t(0);
}

bool PutPcRegChar(Connection& conn, const QString& rowKey, const QString& value)
{
    return putRow(conn, rowKey, Column::Char, value, 0);
}

bool PutPcRegText(Connection& conn, const QString& rowKey, const QString& value)
{
    return putRow(conn, rowKey, Column::Text, value, 0);
}

bool PutPcRegInt(Connection& conn, const QString& rowKey, int16_t value)
{
    return putRow(conn, rowKey, Column::Int, QString(), value);
}

// Gives one entry for each key, with an empty string for a setting the store does not have, so
// positions stay in step with kKeys.
std::vector<QString> ReadPcSetRegistry()
{
    SettingsStore store;
    std::vector<QString> values;
    for (size_t i = 0; i < kKeys.size(); ++i) {
        QString v = StrNz(store.value(kKeys[i]));
        if (i < kPcTextKeys)
            v = DecodeText(v);
        values.push_back(v);
    }
    return values;
}

// Each row is written in its own transaction and a failure does not stop the rest, so a result
// above 0 means the table may hold new and old values side by side. Surplus or missing entries in
// values are ignored.
int WritePcSetMainDB(Connection& conn, int32_t pcNo, const std::vector<QString>& values)
{
    int failed = 0;
    for (size_t i = 0; i < kKeys.size() && i < values.size(); ++i) {
        const QString rowKey = PcRowKey(static_cast<int>(i), pcNo);
        const bool ok = i < kPcTextKeys ? PutPcRegText(conn, rowKey, EncodeText(values[i]))
                                        : PutPcRegChar(conn, rowKey, values[i]);
        if (!ok)
            ++failed;
    }
    // The version row is not in kKeys but counts as well: if everything fails, 51 settings and
    // this row give 52.
    if (!PutPcRegChar(conn, versionRowKey(pcNo), QString::fromUtf16(kPosVersionText)))
        ++failed;
    return failed;
}

// The result has an entry for every key. nullopt marks a row that is absent or could not be read,
// as distinct from one that holds an empty value.
std::vector<std::optional<QString>> ReadPcSetMainDB(Connection& conn, int32_t pcNo)
{
    std::vector<std::optional<QString>> values;
    for (size_t i = 0; i < kKeys.size(); ++i) {
        const std::optional<PcRow> r = findRow(conn, PcRowKey(static_cast<int>(i), pcNo));
        if (!r)
            values.push_back(std::nullopt);
        else if (i < kPcTextKeys)
            values.push_back(DecodeText(r->regText));
        else
            values.push_back(r->regChar);
    }
    return values;
}

void SavePcSetRegistry(const std::vector<std::optional<QString>>& values)
{
    SettingsStore store;
    for (size_t i = 0; i < kKeys.size() && i < values.size(); ++i) {
        // A setting without a row keeps its local value instead of being blanked.
        if (!values[i])
            continue;
        store.setValue(kKeys[i], i < kPcTextKeys ? EncodeText(*values[i]) : *values[i]);
    }
    // The outcome of the writes is checked once, here at the end; PcLoadCmd_Click catches the
    // error and shows it.
    if (!store.sync())
        throw PosError(kErrUnreadableSettings, store.errorText());
}

// Each delete stands alone, so one failure does not hold back the others. A row that was never
// there is no failure, because the statement simply matches nothing.
int DeletePcSetMainDB(Connection& conn, int32_t pcNo)
{
    int failed = 0;
    for (size_t i = 0; i < kKeys.size(); ++i) {
        try {
            conn.execute(QStringLiteral("DELETE FROM ZevKorea WHERE lower(regKey) = lower(?)"),
                         {PcRowKey(static_cast<int>(i), pcNo)});
        } catch (const PosError&) {
            ++failed;
        }
    }
    return failed;
}

QString PcCopyFailedMessage(int failed)
{
    return QStringLiteral("* 설정값 %1개를 복사하지 못했습니다.").arg(failed);
}

QString PcNoRowsMessage(int32_t pcNo)
{
    return QStringLiteral("* 메인DB에 PC[%1]의 설정값이 없습니다.").arg(pcNo);
}
