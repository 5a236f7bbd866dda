/*
 * Keeps a hold, a held sale or a delivery, whose COMMIT got no answer, and settles later whether
 * it was stored. NoteHoldInDoubt copies the shared hold records into a JSON file;
 * SettleHoldsInDoubt goes through these files and looks each hold up on PosConn. If the hold is
 * there, its note is deleted; if not, Restore saves it again through the ordinary insert
 * functions. Those functions work on the shared records, so Restore borrows them and puts the
 * screen's values back afterwards. A note that cannot be settled stays on disk for another run.
 */
#include "slips/hold_doubt.h"

#include "core/file_write.h"

#include "core/daily_log.h"
#include "core/paths.h"
#include "core/pos_error.h"
#include "db/connection.h"
#include "slips/hold_records.h"
#include "slips/hold_save.h"
#include "slips/open_sales.h"
#include "slips/record_text.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QJsonArray>

using namespace slips;

namespace {

// The present lines of a line record (a goods key, a row text) as an array of objects.
template <class R, class Present>
QJsonArray Lines(const R& r, Present present)
{
    QJsonArray a;
    // Lines count from 1, and entry 0 is not looked at. Empty lines are skipped, so the array can
    // be shorter than the record, and a position in it is not a line number.
    for (int line = 1; line <= kLastLine; ++line)
        if (present(line))
            a.append(LineObject(r, line));
    return a;
}

template <class R>
bool ReadLines(const QJsonArray& a, R& r)
{
    // Stops at the first line that cannot be read, leaving r partly filled, so the caller has to
    // discard it on false. A missing array counts as empty and succeeds.
    for (const QJsonValue& v : a)
        if (!ReadLineObject(v.toObject(), r, kLastLine))
            return false;
    return true;
}

// One hold as its note keeps it.
struct Note {
    // Selects which set of records below is in use: the wat ones when true, the bdl ones when
    // false. The other set keeps its defaults and is not written to the file.
    bool held = true;
    ReplacedHold replaced;
    WatChitRow wat;
    WatGodsLines watGods;
    WatGodsSpeedLines watSpeed;
    BdlChitRow bdl;
    BdlGodsLines bdlGods;
    BdlGodsSpeedLines bdlSpeed;
};

QJsonObject NoteObject(const Note& n)
{
    QJsonObject o;
    o.insert(QStringLiteral("kind"), n.held ? QStringLiteral("held") : QStringLiteral("delivery"));
    // An empty wrtdate means that the hold replaced nothing, and the key is left out. The amount
    // is written as text, so it does not pass through JSON's floating-point numbers.
    if (!n.replaced.wrtdate.isEmpty())
        o.insert(QStringLiteral("replaced"), QJsonObject{{QStringLiteral("wrtdate"), n.replaced.wrtdate},
                                                         {QStringLiteral("wrttime"), n.replaced.wrttime},
                                                         {QStringLiteral("hab"), n.replaced.hab.toString()},
                                                         {QStringLiteral("chtNo"), n.replaced.chtNo}});
    if (n.held) {
        o.insert(QStringLiteral("chit"), RowObject(n.wat));
        o.insert(QStringLiteral("gods"), Lines(n.watGods, [&](int l) { return !n.watGods.WcgGdsKey[std::size_t(l)].isZero(); }));
        o.insert(QStringLiteral("speed"), Lines(n.watSpeed, [&](int l) { return !n.watSpeed.WcgSText[std::size_t(l)].isEmpty(); }));
    } else {
        o.insert(QStringLiteral("chit"), RowObject(n.bdl));
        o.insert(QStringLiteral("gods"), Lines(n.bdlGods, [&](int l) { return !n.bdlGods.BcgGdsKey[std::size_t(l)].isZero(); }));
        o.insert(QStringLiteral("speed"), Lines(n.bdlSpeed, [&](int l) { return !n.bdlSpeed.BcgSText[std::size_t(l)].isEmpty(); }));
    }
    return o;
}

bool ReadNote(const QJsonObject& o, Note& n)
{
    n.held = o.value(QStringLiteral("kind")).toString() == u"held";
    // A damaged file parses to an empty object, whose kind is neither of the two words, so it is
    // refused here before any record is filled.
    if (!n.held && o.value(QStringLiteral("kind")).toString() != u"delivery")
        return false;
    // When the key is absent all these reads give empty values, and the empty wrtdate then tells
    // Restore that there is no older copy to delete.
    const QJsonObject r = o.value(QStringLiteral("replaced")).toObject();
    n.replaced.wrtdate = r.value(QStringLiteral("wrtdate")).toString();
    n.replaced.wrttime = r.value(QStringLiteral("wrttime")).toString();
    n.replaced.hab = Currency::fromDecimalText(r.value(QStringLiteral("hab")).toString()).value_or(Currency());
    n.replaced.chtNo = r.value(QStringLiteral("chtNo")).toInt();
    const QJsonObject chit = o.value(QStringLiteral("chit")).toObject();
    const QJsonArray gods = o.value(QStringLiteral("gods")).toArray();
    const QJsonArray speed = o.value(QStringLiteral("speed")).toArray();
    if (n.held)
        return ReadRowObject(chit, n.wat) && ReadLines(gods, n.watGods) && ReadLines(speed, n.watSpeed);
    return ReadRowObject(chit, n.bdl) && ReadLines(gods, n.bdlGods) && ReadLines(speed, n.bdlSpeed);
}

// The note's file, named by the hold's kind, date, number and stamp.
QString NotePath(const Note& n)
{
    // The prefix keeps a held sale and a delivery with the same number apart. As the number is
    // part of the name, a hold that gets a new number also gets a new path.
    const QString name = n.held ? QStringLiteral("held-%1-%2-%3%4.json")
                                      .arg(n.wat.WctDate.trimmed())
                                      .arg(n.wat.WctChtNo)
                                      .arg(n.wat.WctWrtdate.trimmed(), n.wat.WctWrttime.trimmed())
                                : QStringLiteral("delivery-%1-%2-%3%4.json")
                                      .arg(n.bdl.BctDate.trimmed())
                                      .arg(n.bdl.BctChtNo)
                                      .arg(n.bdl.BctWrtdate.trimmed(), n.bdl.BctWrttime.trimmed());
    return QDir(HoldDoubtDir()).filePath(name);
}

QString WriteNote(const Note& n, const QString& path)
{
    // Whole or not at all: an empty note would read as none.
    const FileFailure f = WriteFileWhole(path, QJsonDocument(NoteObject(n)).toJson(QJsonDocument::Indented));
    return f ? f.cause() : QString();
}

// Whether the terminal's database holds the noted hold, by its date, number and stamp.
bool Stored(const Note& n)
{
    // The stamp and the total are compared along with date and number, so a different hold that
    // has since taken the same number is not mistaken for this one.
    if (n.held) {
        const WatChitRow& h = n.wat;
        return PosConn
                   .query(QStringLiteral("SELECT count(*) FROM WatChitT WHERE WctDate=? AND WctChtNo=? AND WctWrtDate=? "
                                         "AND WctWrtTime=? AND WctHab=?"),
                          {h.WctDate, h.WctChtNo, h.WctWrtdate, h.WctWrttime, BoundValue(h.WctHab)})
                   .getInt(0)
               > 0;
    }
    const BdlChitRow& h = n.bdl;
    return PosConn
               .query(QStringLiteral("SELECT count(*) FROM BdlChit WHERE BctDate=? AND BctChtNo=? AND BctWrtDate=? AND "
                                     "BctWrtTime=? AND BctHab=?"),
                      {h.BctDate, h.BctChtNo, h.BctWrtdate, h.BctWrttime, BoundValue(h.BctHab)})
               .getInt(0)
           > 0;
}

// The hold records of the sale on the screen, put back once a note is dealt with.
struct HoldRecordsKept {
    // The copies are taken as the object is constructed and written back in its destructor, so the
    // screen's sale returns on every way out of the scope, exceptions included.
    WatChitRow wat = WatChitRec, watT = WatChitTRec;
    WatGodsLines watGods = WatGodsRec, watGodsT = WatGodsTRec;
    WatGodsSpeedLines watSpeed = WatGodsSpeedRec, watSpeedT = WatGodsTSpeedRec;
    BdlChitRow bdl = BdlChitRec;
    BdlGodsLines bdlGods = BdlGodsRec;
    BdlGodsSpeedLines bdlSpeed = BdlGodsSpeedRec;
    ~HoldRecordsKept()
    {
        WatChitRec = wat;
        WatChitTRec = watT;
        WatGodsRec = watGods;
        WatGodsTRec = watGodsT;
        WatGodsSpeedRec = watSpeed;
        WatGodsTSpeedRec = watSpeedT;
        BdlChitRec = bdl;
        BdlGodsRec = bdlGods;
        BdlGodsSpeedRec = bdlSpeed;
    }
};

enum class Settled { Stored, Restored, Left };

// The hold stored from its note in one transaction, the copy it replaced taken away. The note is
// written again with the number the hold takes now before the COMMIT goes: in doubt again, the next
// start looks for it under that number.
Settled Restore(Note n, const QString& path)
{
    // Declared ahead of the transaction and thus destroyed after it: the shared records are put
    // back once the transaction has ended.
    const HoldRecordsKept kept;
    TransScope trans(PosConn);
    // The older copy is removed in the same transaction that stores the hold, so a rollback brings
    // it back. A delivery is matched by its number as well as by stamp and total.
    if (!n.replaced.wrtdate.isEmpty()) {
        if (n.held)
            DeleteHeldSaleByStamp(n.replaced.wrtdate, n.replaced.wrttime, n.replaced.hab);
        else
            DeleteDeliveryByStamp(n.replaced.wrtdate, n.replaced.chtNo, n.replaced.wrttime, n.replaced.hab);
    }
    QString error;
    if (n.held) {
        // For a held sale the insert takes its input from the Wat records and leaves what it
        // stored in the T records, which are read back into the note. A delivery uses the same Bdl
        // records for both.
        WatChitRec = n.wat;
        WatGodsRec = n.watGods;
        WatGodsSpeedRec = n.watSpeed;
        error = gsWatChitTInsert(1);
        n.wat = WatChitTRec;
        n.watGods = WatGodsTRec;
        n.watSpeed = WatGodsTSpeedRec;
    } else {
        BdlChitRec = n.bdl;
        BdlGodsRec = n.bdlGods;
        BdlGodsSpeedRec = n.bdlSpeed;
        error = gsBdlChitInsert(1);
        n.bdl = BdlChitRec;
        n.bdlGods = BdlGodsRec;
        n.bdlSpeed = BdlGodsSpeedRec;
    }
    // Leaving by exception before the note is rewritten keeps the file at path as it was, and the
    // next run can try again.
    if (!error.isEmpty())
        throw PosError(kErrDbFail, error);
    // The copy it replaced is gone: the note names the hold alone from now on.
    n.replaced = ReplacedHold{};
    const QString renamed = NotePath(n);
    // Without a written note there is no commit: if its answer were lost, nothing would name the
    // hold under its new number.
    if (const QString failed = WriteNote(n, renamed); !failed.isEmpty())
        throw PosError(kErrDbFail, failed);
    // The old file goes only after the new one is in place. With an unchanged name both are the
    // same file, and removing it would delete the note just written.
    if (renamed != path)
        QFile::remove(path);
    try {
        trans.commit();
    } catch (const PosError& e) {
        // The outcome is unknown again, so the rewritten note stays and the next run looks the
        // hold up before storing anything.
        if (e.kind() == PosError::CommitInDoubt)
            return Settled::Left;
        throw;
    }
    // Reached only after an answered commit; from here on the database holds the sale and the note
    // has done its work.
    QFile::remove(renamed);
    return Settled::Restored;
}

Settled SettleNote(const QString& path)
{
    QFile f(path);
    Note n;
    // An unreadable note is reported and left where it is, as it may be the last trace of the
    // hold.
    if (!f.open(QIODevice::ReadOnly) || !ReadNote(QJsonDocument::fromJson(f.readAll()).object(), n)) {
        qWarning().noquote() << "hold in doubt: unreadable note" << path;
        return Settled::Left;
    }
    // Closed before the file is removed or rewritten, since Windows refuses that for a file still
    // open.
    f.close();
    // The lookup comes before the restore; storing first would duplicate a hold whose commit had
    // in fact succeeded.
    if (Stored(n)) {
        QFile::remove(path);
        return Settled::Stored;
    }
    return Restore(n, path);
}

} // namespace

QString HoldDoubtDir()
{
    return QDir(DataDir()).filePath(QStringLiteral("HoldDoubt"));
}

QString NoteHoldInDoubt(bool held, const ReplacedHold& replaced)
{
    // Has to run while the shared records still hold the hold just saved. A held sale is taken
    // from the T records, which carry the number and stamp that Stored searches for. The return
    // value is empty on success, else the cause of the write failure.
    Note n;
    n.held = held;
    n.replaced = replaced;
    if (held) {
        n.wat = WatChitTRec;
        n.watGods = WatGodsTRec;
        n.watSpeed = WatGodsTSpeedRec;
    } else {
        n.bdl = BdlChitRec;
        n.bdlGods = BdlGodsRec;
        n.bdlSpeed = BdlGodsSpeedRec;
    }
    return WriteNote(n, NotePath(n));
}

HoldsInDoubtSettled SettleHoldsInDoubt()
{
    HoldsInDoubtSettled out;
    const QDir dir(HoldDoubtDir());
    const QStringList files = dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    // With no notes, or with the terminal's database closed, the counts stay 0, no log entry is
    // made and the files are not touched.
    if (files.isEmpty() || !PosConn.isOpen())
        return out;
    for (const QString& name : files) {
        ++out.Noted;
        // Each note has its own try block, so one that fails with a PosError is counted as left
        // and the others are still handled. Noted therefore equals Stored, Restored and Left
        // together.
        try {
            switch (SettleNote(dir.filePath(name))) {
            case Settled::Stored:
                ++out.Stored;
                break;
            case Settled::Restored:
                ++out.Restored;
                break;
            case Settled::Left:
                ++out.Left;
                break;
            }
        } catch (const PosError& e) {
            ++out.Left;
            qWarning().noquote() << "hold in doubt:" << name << e.description();
        }
    }
    // The notes are settled by now, so a log that cannot be written only causes a warning and the
    // counts are returned all the same.
    const QString failed = WriteLog(kLogCodeHoldsInDoubt, QStringLiteral("확인 대기 보류 %1건: 저장됨 %2건, 다시 저장 %3건, 남음 %4건")
                                             .arg(out.Noted)
                                             .arg(out.Stored)
                                             .arg(out.Restored)
                                             .arg(out.Left));
    if (!failed.isEmpty())
        qWarning().noquote() << "daily log:" << failed;
    return out;
}
