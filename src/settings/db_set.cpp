/*
 * Moves the database settings between the stored settings and a form, and creates the local
 * database that a set of connection values names. Two of the form's values live in the main
 * database, so loading opens MainConn, and saving writes the store's keys first and those two
 * last. CreateLocalDatabase does not check its fields, so CheckCreateFields has to run before it.
 * Creation leaves an existing database alone and otherwise lets CreateTables work through MainConn
 * and PosConn, which are pointed at the new database for that time. Those connections, PosSettings
 * and ZevSetCstIrt are globals used by several of these functions.
 */
#include "settings/db_set.h"

#include "core/failure_note.h"
#include "core/pos_error.h"
#include "core/scrambler.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/settings_store.h"
#include "core/values.h"
#include "db/connection.h"
#include "db/db_settings.h"
#include "db/schema.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

namespace {

QString intText(int v) { return QString::number(v); }
QString flagText(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }

// Points MainConn and PosConn at one connection for the life of the object, as they are when the
// terminal runs offline, and puts back what they held.
class BothConnsOn {
public:
    // The members are initialised before the body runs, so they hold the old connections when the
    // globals are overwritten. CreateTables takes no argument, so the globals are what tells it
    // where to work.
    explicit BothConnsOn(const Connection& conn) : main_(MainConn), pos_(PosConn)
    {
        MainConn = conn;
        PosConn = conn;
    }
    // This also runs while an exception unwinds, so a CreateTables that throws still leaves the
    // globals as they were.
    ~BothConnsOn()
    {
        MainConn = main_;
        PosConn = pos_;
    }
    BothConnsOn(const BothConnsOn&) = delete;
    BothConnsOn& operator=(const BothConnsOn&) = delete;

private:
    Connection main_;
    Connection pos_;
};

bool fileExists(const QString& path)
{
    return QFileInfo::exists(path);
}

CreateDbResult createSQLite(const ConnParts& v)
{
    // The trimmed text goes into the connection text, and the resolved file name serves the
    // existence test. That test must come before the open, because opening a SQLite database can
    // create its file.
    const QString path = v.database.trimmed();
    const QString file = SqliteFilePath(path);
    // The database file, and the log files SQLite keeps beside it.
    for (const QString& f : {file, file + QStringLiteral("-wal"), file + QStringLiteral("-journal")})
        if (fileExists(f))
            return CreateDbResult::Exists;
    ConnParts t{QString(), QString::fromUtf16(kDriverSQLite), QString(), QString(), path};
    Connection conn;
    conn.open(MakeConnText(t), ShareMode::Separate);
    BothConnsOn both(conn);
    CreateTables();
    return CreateDbResult::Created;
}

CreateDbResult createPostgreSQL(const ConnParts& v)
{
    // A database cannot be created from a connection to itself, so the first login goes to the
    // server's own "postgres" database.
    ConnParts t{v.server.trimmed(), QString::fromUtf16(kDriverPostgreSQL), v.uid.trimmed(), v.pwd.trimmed(),
                     QStringLiteral("postgres")};
    const QString name = v.database.trimmed();
    // text is declared outside the block because the second connection needs it, while admin's
    // life ends before the new database is opened.
    QString text;
    {
        Connection admin;
        admin.open(MakeConnText(t), ShareMode::Separate);
        if (ServerDatabaseExists(admin, name))
            return CreateDbResult::Exists;
        text = CreateServerDatabase(admin, name);
    }
    Connection conn;
    conn.open(text, ShareMode::Separate);
    BothConnsOn both(conn);
    CreateTables();
    return CreateDbResult::Created;
}

} // namespace

bool ConnValuesComplete(const ConnParts& v)
{
    if (IsSQLite(v))
        return !v.database.isEmpty();
    return !v.server.isEmpty() && !v.uid.isEmpty() && !v.pwd.isEmpty() && !v.database.isEmpty();
}

DbSetForm LoadDbSetForm(std::optional<PosError>* connectFailed)
{
    // The record is reloaded first, since both texts and the switches below are taken from it.
    LoadSettings();
    DbSetForm f;
    if (!PosSettings.gsSetMainDB.isEmpty())
        f.main = ParseConnText(PosSettings.gsSetMainDB);
    // With no local text the local boxes show the main values.
    f.pos = PosSettings.gsSetPosDB.isEmpty() ? f.main : ParseConnText(PosSettings.gsSetPosDB);
    if (ConnValuesComplete(f.pos))
        DBConnect(MainConn, 0, connectFailed);   // the window tells a failure and goes on

    const PosSettingsRec& s = PosSettings;
    f.ccBcp = s.giSetCcBcp != 0;
    f.zevId = s.gsSetID;
    f.zevPwd = s.gsSetPWD;
    f.keyCheck = s.giSetKeyCheck != 0;
    f.handScaner = s.giSetHandScaner != 0;
    // A stored 0 is shown as 50. The record keeps its 0 until the form is saved, which then stores
    // 50.
    f.interVal = s.giSetInterVal == 0 ? QStringLiteral("50") : intText(s.giSetInterVal);
    f.cdCount = s.gcSetCdCount.toString();
    f.autoUpdate = s.giSetAutoUpdate != 0;
    f.noDate = s.giSetNoDate != 0;
    f.junPrnNone = s.giSetJunPrnNone != 0;
    f.sale20 = s.giSetSale20 != 0;
    f.log = s.giSetLog != 0;
    f.sound = s.giSetSound != 0;
    f.prnCom = s.giSetPrnCom != 0;
    f.multiTable = GetRegInt(QStringLiteral("ZevMultiTable")) != 0;
    ZevSetCstIrt = static_cast<int16_t>(GetRegInt(QStringLiteral("ZevSetCstIrt")));
    return f;
}

std::optional<int16_t> IntervalValue(const QString& text)
{
    // The conversion reports a bad value by throwing; here that becomes nullopt, so a save can
    // refuse the text. 40000, for example, is above 32767 and gives nullopt.
    try {
        return ToInt16(CurNz(text));
    } catch (const PosError&) {
        return std::nullopt;
    }
}

DbSetSaveResult SaveDbSetForm(const DbSetForm& f, QString* error)
{
    const std::optional<int16_t> interVal = IntervalValue(f.interVal);
    if (!interVal)
        return DbSetSaveResult::BadInterval;

    const QString mainText = MakeConnText(f.main);
    const QString posText = MakeConnText(f.pos);
    // Both texts are tested before either is stored, so a refused local text cannot leave a new
    // main text beside an old local one.
    for (const QString& text : {mainText, posText}) {
        const QString refusal = ScrambleRefusal(text);
        if (!refusal.isEmpty()) {
            if (error)
                *error = refusal;
            return DbSetSaveResult::BadText;
        }
    }
    PosSettings.gsSetMainDB = mainText;
    PosSettings.gsSetPosDB = posText;
    PosSettings.giSetInterVal = *interVal;

    // PosSettings holds the connection texts plain, and the store gets them encoded. f.cdCount is
    // not among these keys: StoreCardMsgNo writes it separately.
    const std::pair<const char16_t*, QString> keys[] = {
        {u"gsSetMainDB", EncodeText(PosSettings.gsSetMainDB)},
        {u"gsSetPosDB", EncodeText(PosSettings.gsSetPosDB)},
        {u"giSetSound", flagText(f.sound)},
        {u"giSetAutoUpdate", flagText(f.autoUpdate)},
        {u"giSetKeyCheck", flagText(f.keyCheck)},
        {u"giSetSale20", flagText(f.sale20)},
        {u"gsSetID", f.zevId},
        {u"gsSetPWD", f.zevPwd},
        {u"giSetLog", flagText(f.log)},
        {u"giSetPrnCom", flagText(f.prnCom)},
        {u"giSetJunPrnNone", flagText(f.junPrnNone)},
        {u"giSetNoDate", flagText(f.noDate)},
        {u"giSetHandScaner", flagText(f.handScaner)},
        {u"giSetInterVal", intText(*interVal)},
        {u"giSetCcBcp", flagText(f.ccBcp)},
    };
    for (const auto& [key, text] : keys)
        SaveSetting(QString::fromUtf16(key), text);

    // The older settings window closes MainConn when it goes; open it again on the main text just
    // stored rather than let the two settings go unwritten without a word.
    std::optional<PosError> notOpened;
    // DBConnect is tried just when MainConn is closed. A non-zero result comes with notOpened
    // filled, which the dereference below relies on.
    if (!MainConn.isOpen() && DBConnect(MainConn, 0, &notOpened) != 0) {
        if (error)
            *error = FailureDetail(*notOpened);
        return DbSetSaveResult::DbSettingsNotStored;
    }
    // PutRegistry returns an empty text on success, so the second value is written only after the
    // first went through, and failed keeps the first reason.
    QString failed = PutRegistry(QStringLiteral("ZevSetCstIrt"), ZevSetCstIrt);
    if (failed.isEmpty())
        failed = PutRegistry(QStringLiteral("ZevMultiTable"), f.multiTable ? 1 : 0);
    if (!failed.isEmpty()) {
        if (error)
            *error = failed;
        return DbSetSaveResult::DbSettingsNotStored;
    }
    return DbSetSaveResult::Saved;
}

void StoreCardMsgNo(const QString& text)
{
    // The text goes through CurNz, so the key holds its rendering of the number instead of the
    // characters typed.
    SaveSetting(QStringLiteral("gcSetCdCount"), CurNz(text).toString());
}

QString CheckCreateFields(const ConnParts& v)
{
    const bool file = IsSQLite(v);
    // A SQLite database is a file on this terminal: it has no server and no login.
    if (!file) {
        if (v.server.trimmed().isEmpty())
            return QStringLiteral("컴퓨터명을 입력하세요");
        if (v.uid.trimmed().isEmpty())
            return QStringLiteral("사용자명을 입력하세요");
        if (v.pwd.trimmed().isEmpty())
            return QStringLiteral("비밀번호를 입력하세요");
    }
    const QString db = v.database.trimmed();
    if (db.isEmpty())
        return QStringLiteral("데이타베이스명을 입력하세요");
    if (!file) {
        // One leading letter or underscore and up to 62 more characters make 63, the longest name
        // PostgreSQL keeps by default. pos_1 passes, while 1pos and pos-1 do not. A SQLite name is
        // a path and is not held to this.
        static const QRegularExpression name(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,62}$"));
        if (!name.match(db).hasMatch())
            return QStringLiteral("데이타베이스명은 영문자, 숫자, _ 로 입력하세요");
    }
    return QString();
}

CreateDbResult CreateLocalDatabase(const ConnParts& v)
{
    if (IsSQLite(v))
        return createSQLite(v);
    // Case and surrounding spaces do not matter here. A driver that is neither engine throws
    // before anything is opened or created.
    if (v.driver.trimmed().compare(QString::fromUtf16(kDriverPostgreSQL), Qt::CaseInsensitive) == 0)
        return createPostgreSQL(v);
    throw PosError(kErrDbConnText, QStringLiteral("지원하지 않는 드라이버입니다: %1").arg(v.driver));
}
