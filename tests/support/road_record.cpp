/*
 * Keeps the counts of a sweep as a tab-separated text file and reads such files back for a later
 * check. KeepRecord and KeepKills meet in one process-wide map keyed by test and sweep, and both
 * rewrite the whole file, so it holds the joined state whichever of them came first. ReadRecords
 * parses the same keys and passes over records whose program has changed since. Folder and slice
 * come from the environment.
 */
#include "support/road_record.h"

#include "support/two_db_sweep.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <gtest/gtest.h>
#include <map>

namespace twodb {

const char* NetworkOf(journal::RoadId road)
{
    // A road that is not listed here counts as the card network's, so a new membership road needs
    // a case of its own.
    switch (road) {
    case journal::RoadId::MemberReport:
    case journal::RoadId::MemberReversal:
    case journal::RoadId::MemberRegistration:
        return kMembershipService;
    default:
        return kCardNetwork;
    }
}

namespace {

QString Folder()
{
    return qEnvironmentVariable("ZEVPOS_ROAD_RECORDS");
}

// The program and its build: the file's time changes with every link.
std::string ProgramStamp(const QString& path)
{
    // A missing file stamps as time 0, so a record written by a program that has since been
    // deleted no longer matches.
    const QFileInfo f(path);
    return (path + u'\t' + QString::number(f.exists() ? f.lastModified().toMSecsSinceEpoch() : 0)).toStdString();
}

QString Slug(const std::string& text)
{
    // A run of other characters becomes one underscore:
    // "Db/CardCommitFaults.TwoDatabaseSweep/SQLite" gives
    // "Db_CardCommitFaults.TwoDatabaseSweep_SQLite".
    static const QRegularExpression other(QStringLiteral("[^A-Za-z0-9.]+"));
    return QString::fromStdString(text).replace(other, QStringLiteral("_"));
}

// This process's records, by sweep: kills run apart join them.
std::map<std::string, SweepRecord>& Kept()
{
    static std::map<std::string, SweepRecord> kept;
    return kept;
}

void Write(const SweepRecord& r)
{
    const QString folder = Folder();
    if (folder.isEmpty())
        return;
    if (!QDir().mkpath(folder)) {
        ADD_FAILURE() << "the sweeps' record folder cannot be made: " << folder.toStdString();
        return;
    }
    // Slice "1/4" becomes "1of4", as a slash would be taken for a folder in the file name.
    QString slice = QString::fromStdString(r.slice);
    slice.replace(u'/', QStringLiteral("of"));
    // QSaveFile puts the new content in place at commit(), so a failed write leaves the earlier
    // record as it was.
    QSaveFile f(folder + u'/' + Slug(r.test) + QStringLiteral("--") + Slug(r.sweep) + QStringLiteral("--") + slice
                + QStringLiteral(".txt"));
    if (!f.open(QIODevice::WriteOnly)) {
        ADD_FAILURE() << "the sweep's record cannot be written: " << f.fileName().toStdString();
        return;
    }
    QByteArray text;
    // A value may hold tabs itself, as the program stamp and the faulted pairs do; the reader
    // splits at the first tab to get the key.
    const auto line = [&](const char* key, const std::string& value) {
        text += QByteArray(key) + '\t' + QByteArray::fromStdString(value) + '\n';
    };
    line("test", r.test);
    line("sweep", r.sweep);
    line("slice", r.slice);
    line("program", r.program);
    const std::pair<const char*, int> numbers[] = {{"statements", r.statements}, {"commits", r.commits}, {"failed", r.failed},
                                                   {"lost", r.lost},             {"answers", r.answers}, {"real", r.realAnswers},
                                                   {"killed", r.killed}};
    for (const auto& [key, n] : numbers)
        line(key, std::to_string(n));
    for (const auto& [fault, road] : r.faulted)
        line("faulted", fault + '\t' + road);
    f.write(text);
    if (!f.commit())
        ADD_FAILURE() << "the sweep's record cannot be written: " << f.fileName().toStdString();
}

} // namespace

// The slice this process runs; the entry that runs a sweep again on a replaced main keeps a record
// of its own beside the plain run's (the same case and slice would otherwise replace it).
static std::string SliceName()
{
    const QString slice = qEnvironmentVariable("ZEVPOS_SWEEP_SLICE");
    std::string name = slice.isEmpty() ? std::string("1/1") : slice.toStdString();
    if (!qEnvironmentVariableIsEmpty("ZEVPOS_SWEEP_MAIN_REPLACED"))
        name += "-main-replaced";
    return name;
}

void KeepRecord(SweepRecord record)
{
    // Outside a running test there is no test info, and the name the caller put in the record
    // stays.
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    if (info)
        record.test = std::string(info->test_suite_name()) + '.' + info->name();
    record.slice = SliceName();
    record.program = ProgramStamp(QCoreApplication::applicationFilePath());
    // Kills already counted under this key are added before the old record is overwritten: 3 from
    // KeepKills and 2 in the new record make 5.
    SweepRecord& kept = Kept()[record.test + '\n' + record.sweep];
    record.killed += kept.killed;
    kept = std::move(record);
    Write(kept);
}

void KeepKills(const std::string& sweep, int killed)
{
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string test = info ? std::string(info->test_suite_name()) + '.' + info->name() : std::string();
    SweepRecord& kept = Kept()[test + '\n' + sweep];
    // An empty program marks an entry that the map has just made, since a stamp holds at least its
    // tab. An entry from KeepRecord keeps its fields and gains the kills.
    if (kept.program.empty()) {
        kept.test = test;
        kept.sweep = sweep;
        kept.slice = SliceName();
        kept.program = ProgramStamp(QCoreApplication::applicationFilePath());
    }
    kept.killed += killed;
    Write(kept);
}

std::vector<SweepRecord> ReadRecords(const QString& folder, QStringList* stale)
{
    std::vector<SweepRecord> out;
    const QDir dir(folder);
    for (const QString& name : dir.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(name));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        SweepRecord r;
        // The empty piece after the last newline matches no key and changes nothing.
        for (const QByteArray& raw : f.readAll().split('\n')) {
            const QString line = QString::fromUtf8(raw);
            const QString key = line.section(u'\t', 0, 0);
            // The value is everything after the first tab, so a program's path and time stay
            // together; n takes the second field alone and is 0 where that is no number.
            const std::string value = line.section(u'\t', 1).toStdString();
            const int n = line.section(u'\t', 1, 1).toInt();
            if (key == u"test")
                r.test = value;
            else if (key == u"sweep")
                r.sweep = value;
            else if (key == u"slice")
                r.slice = value;
            else if (key == u"program")
                r.program = value;
            else if (key == u"statements")
                r.statements = n;
            else if (key == u"commits")
                r.commits = n;
            else if (key == u"failed")
                r.failed = n;
            else if (key == u"lost")
                r.lost = n;
            else if (key == u"answers")
                r.answers = n;
            else if (key == u"real")
                r.realAnswers = n;
            else if (key == u"killed")
                r.killed = n;
            else if (key == u"faulted")
                r.faulted.emplace_back(line.section(u'\t', 1, 1).toStdString(), line.section(u'\t', 2, 2).toStdString());
        }
        // The stamp is taken anew from the path in the record itself, so several test programs can
        // share one folder.
        const QString program = QString::fromStdString(r.program).section(u'\t', 0, 0);
        if (r.program.empty() || ProgramStamp(program) != r.program) {
            if (stale)
                *stale << name;
            continue;
        }
        out.push_back(std::move(r));
    }
    return out;
}

} // namespace twodb
