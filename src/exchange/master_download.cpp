#include "exchange/master_download.h"

#include "core/daily_log.h"
#include "core/failure_note.h"
#include "core/paths.h"
#include "core/settings.h"
#include "db/conn_text.h"
#include "db/connection.h"
#include "db/month_tables.h"
#include "db/schema.h"
#include "db/table_copy.h"
#include "db/word_index.h"
#include "exchange/cst_download.h"
#include "platform/services.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <optional>

namespace {

// The text of one value as a dump holds it; a read value's own UTF-8 bytes as they stand.
QByteArray DumpText(const SqlValue& value)
{
    if (const QByteArray* utf8 = value.utf8())
        return *utf8;
    const QVariant& v = value.variant();
    switch (v.typeId()) {
    case QMetaType::Double:
        return QByteArray::number(v.toDouble(), 'f', QLocale::FloatingPointShortest);
    case QMetaType::QString:
        return static_cast<const QString*>(v.constData())->toUtf8();
    case QMetaType::Int:
    case QMetaType::LongLong:
        return QByteArray::number(v.toLongLong());
    default:
        return v.toString().toUtf8();
    }
}

// One field of a dump line appended to line: tabs, line ends and backslashes escaped, NULL as \N.
// The escaped characters are ASCII, so escaping the UTF-8 bytes gives the text's own escape.
void AppendDumpField(QByteArray& line, const SqlValue& value)
{
    if (!value.utf8() && value.variant().isNull()) {
        line += "\\N";
        return;
    }
    const QByteArray text = DumpText(value);
    const char* from = text.constData();
    const char* const end = from + text.size();
    for (const char* c = from; c != end; ++c) {
        const char* escape = *c == '\\' ? "\\\\" : *c == '\t' ? "\\t" : *c == '\n' ? "\\n" : *c == '\r' ? "\\r" : nullptr;
        if (!escape)
            continue;
        line.append(from, c - from).append(escape);
        from = c + 1;
    }
    line.append(from, end - from);
}

// The main database on a link of our own: streaming from it must not meet other work on MainConn.
Connection OpenMainSource()
{
    Connection main;
    main.open(ResolveConnServer(PosSettings.gsSetMainDB), ShareMode::Separate);
    return main;
}

QString Why(const PosError& e)
{
    return e.description();
}

void Failed(MasterDownloadResult& r, const QString& table, const QString& why)
{
    r.Failed << table + QStringLiteral(": ") + why;
    WriteLog(kLogCodeMasterDownload, QStringLiteral("코드 수신 실패 ") + table + QStringLiteral(": ") + why);
}

// Drops the local table, makes it again from the catalogue and loads the dump, all in one
// transaction: on any failure the old table with its rows, and the goods with their word index,
// are back. The goods go in without the word index (kept row by row it takes fifty times as
// long), which is left empty with its fill mark: the batches fill it after the login, the lookup
// reading the goods meanwhile.
void ReplaceFromDump(const QString& table, const QString& baseName, const QString& file, const DumpProgress& progress)
{
    const bool words = IsGoodsWordIndexTable(table);
    std::optional<GoodsReplaceScope> plainFree;
    if (words)
        plainFree.emplace(PosConn);
    TransScope trans(PosConn);
    if (TableExists(PosConn, table))
        PosConn.execute(QStringLiteral("Drop Table ") + table);
    CreateCatalogueTable(PosConn, baseName, table, !words);
    ImportTableDump(file, PosConn, table, progress);
    if (words)
        ResetGoodsWordIndex(PosConn);
    trans.commit();
}

// The direct road's copy of a table; the goods as the dumps load them.
void CopyMasterTable(Connection& main, const QString& select, const QString& table)
{
    if (!IsGoodsWordIndexTable(table)) {
        CopyTableStreamed(main, select, {}, PosConn, table);
        return;
    }
    GoodsReplaceScope plainFree(PosConn);
    TransScope trans(PosConn);
    SuspendGoodsWordIndex(PosConn);
    CopyTableStreamed(main, select, {}, PosConn, table);
    ResetGoodsWordIndex(PosConn);
    trans.commit();
}

// The local customers replaced by the main database's, unless this terminal holds totals of its own.
void ReplaceCustomersUnlessTotals(Connection& main)
{
    if (PosConn.query(QStringLiteral("Select count(*) From CstCode Where CcdJumsu<>0 Or CcdVelda<>0")).getInt64(0) > 0)
        return;
    CopyTableStreamed(main, CstCodeZeroTotalsSelect(), {}, PosConn, QStringLiteral("CstCode"));
}

} // namespace

QStringList MasterTables(int16_t monthCode)
{
    QStringList tables{u"ComCode"_qs, u"ZevRegistry"_qs, u"ZevEnvironment"_qs, u"LogOn"_qs, u"Manage"_qs,
                       u"GdsCode"_qs, u"BarCode"_qs,     u"GdsName"_qs,        u"PsnCode"_qs, u"TrsCode"_qs,
                       u"ExtCode"_qs, u"TrsPris"_qs,     u"SleDate"_qs,        u"KeyCode"_qs, u"KeyCode2"_qs,
                       u"CmsCode"_qs, u"BsnCode"_qs,     u"BssCode"_qs,        u"BfnCode"_qs, u"BfsCode"_qs,
                       u"OmaGods"_qs};
    tables << MonthTableName(QString(), QStringLiteral("TrsMast"), monthCode);
    return tables;
}

QString MasterDumpFolder()
{
    const QString dir = QDir(DataDir()).filePath(QStringLiteral("ZevBackup"));
    QDir().mkpath(dir);
    return dir;
}

int64_t ExportTableDump(Connection& from, const QString& table, const QString& file, const DumpProgress& progress)
{
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        throw PosError(kErrMasterDump, file + QStringLiteral(": ") + out.errorString());
    int64_t rows = 0;
    QByteArray line;
    auto write = [&]() {
        line += '\n';
        if (out.write(line) != line.size())
            throw PosError(kErrMasterDump, file + QStringLiteral(": ") + out.errorString());
        line.resize(0);
    };
    from.queryEach(
        QStringLiteral(" Select * From ") + table, {},
        [&](const QStringList& names) {
            line = names.join(u'\t').toUtf8();
            write();
        },
        [&](const SqlArgs& row) {
            for (std::size_t i = 0; i < row.size(); ++i) {
                if (i)
                    line += '\t';
                AppendDumpField(line, row[i]);
            }
            write();
            if (++rows % kDumpProgressRows == 0 && progress)
                progress(-1);
        });
    if (!out.commit())
        throw PosError(kErrMasterDump, file + QStringLiteral(": ") + out.errorString());
    return rows;
}

int64_t ImportTableDump(const QString& file, Connection& to, const QString& table, const DumpProgress& progress)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        throw PosError(kErrMasterDump, file + QStringLiteral(": ") + in.errorString());
    // Read in large chunks, each whole line parsed in place; a line cut by the chunk's end waits
    // for the next.
    constexpr qint64 kChunk = 1 << 20;
    const qint64 size = in.size();
    QByteArray buffer;
    qsizetype at = 0;
    auto nextLine = [&]() -> qsizetype {
        for (;;) {
            const qsizetype nl = buffer.indexOf('\n', at);
            if (nl >= 0 || in.atEnd())
                return nl;
            buffer.remove(0, at);
            at = 0;
            const qsizetype had = buffer.size();
            buffer.resize(had + kChunk);
            const qint64 got = in.read(buffer.data() + had, kChunk);
            if (got < 0)
                throw PosError(kErrMasterDump, file + QStringLiteral(": ") + in.errorString());
            buffer.resize(had + got);
        }
    };
    qsizetype nl = nextLine();
    if (nl < 0)
        throw PosError(kErrMasterDump, file + QStringLiteral(": 열 이름 줄이 없습니다."));
    // The file's columns by name, in the file's order: the main table may order them otherwise.
    const QStringList columns =
        MatchColumnsByName(table, QString::fromUtf8(buffer.constData() + at, nl - at).split(u'\t'), TableColumnNames(to, table));
    at = nl + 1;
    QString insert = QStringLiteral(" Insert Into ") + table + QStringLiteral(" (") + columns.join(u',')
                     + QStringLiteral(") Values (?") + QStringLiteral(",?").repeated(columns.size() - 1)
                     + QStringLiteral(")");
    int64_t rows = 0;
    SqlArgs values;
    values.reserve(size_t(columns.size()));
    std::vector<QByteArray> unescaped;
    while (at < buffer.size() || !in.atEnd()) {
        nl = nextLine();
        if (nl < 0) {
            if (at == buffer.size())
                break;
            throw PosError(kErrMasterDump, file + QStringLiteral(": 마지막 줄이 잘렸습니다."));
        }
        const char* const lineEnd = buffer.constData() + nl;
        // Bound as its bytes: a damaged file must not put text the engines cannot read into a table.
        if (!QByteArrayView(buffer.constData() + at, nl - at).isValidUtf8())
            throw PosError(kErrMasterDump, QStringLiteral("%1: %2번째 줄이 UTF-8 글자가 아닙니다.").arg(file).arg(rows + 2));
        CopyTextFields(buffer.constData() + at, lineEnd, values, unescaped);
        if (values.size() != size_t(columns.size()))
            throw PosError(kErrMasterDump, QStringLiteral("%1: %2번째 줄의 열 수가 다릅니다.").arg(file).arg(rows + 2));
        to.executeKept(insert, values);
        at = nl + 1;
        if (++rows % kDumpProgressRows == 0 && progress)
            progress(double(in.pos() - (buffer.size() - at)) / double(std::max<qint64>(1, size)));
    }
    return rows;
}

MasterDownloadResult DownloadMasterTables(const std::function<void(const QString& table, int percent)>& progress)
{
    MasterDownloadResult r;
    if (PosSettings.gsSetPosDB.isEmpty() || PosSettings.gsSetMainDB.isEmpty())
        return r;
    r.Ran = true;
    const int16_t month = MonthCode(platform::Today().year(), platform::Today().month());
    const QStringList tables = MasterTables(month);
    auto show = [&](const QString& text, double percent) {
        if (progress)
            progress(text, int(percent));
    };
    Connection main;
    try {
        main = OpenMainSource();
    } catch (const PosError& e) {
        // Nothing was touched: every table keeps its rows.
        Failed(r, QStringLiteral("MainDB"), Why(e));
        return r;
    }
    // Every export first, as the dumps are meant to be one moment of the main database: the first
    // half of the bar by tables, the loads the next by the dumps' bytes, the customers the rest.
    const QString folder = MasterDumpFolder();
    QStringList exported;
    for (qsizetype i = 0; i < tables.size(); ++i) {
        const QString& t = tables[i];
        const double at = 50.0 * double(i) / double(tables.size());
        show(t, at);
        try {
            ExportTableDump(main, t, QDir(folder).filePath(t + QStringLiteral(".txt")), [&](double) { show(t, at); });
            exported << t;
        } catch (const PosError& e) {
            Failed(r, t, Why(e));
        }
    }
    qint64 total = 0, loaded = 0;
    for (const QString& t : exported)
        total += QFileInfo(QDir(folder).filePath(t + QStringLiteral(".txt"))).size();
    for (const QString& t : exported) {
        const QString base = t == tables.last() ? QStringLiteral("TrsMast") : t;
        const QString file = QDir(folder).filePath(t + QStringLiteral(".txt"));
        const qint64 size = QFileInfo(file).size();
        auto at = [&](double done) { return 50.0 + 45.0 * (double(loaded) + done * double(size)) / double(std::max<qint64>(1, total)); };
        show(t, at(0));
        try {
            ReplaceFromDump(t, base, file, [&](double done) { show(t, at(done)); });
            r.Renewed << t;
        } catch (const PosError& e) {
            Failed(r, t, Why(e));
        }
        loaded += size;
    }
    show(QStringLiteral("CstCode"), 95);
    try {
        ReplaceCustomersUnlessTotals(main);
        r.Renewed << QStringLiteral("CstCode");
    } catch (const PosError& e) {
        Failed(r, QStringLiteral("CstCode"), Why(e));
    }
    show(QStringLiteral("CstCode"), 100);
    return r;
}

MasterDownloadResult ReceiveCodeTables(const std::function<void(const QString& table, int percent)>& progress)
{
    MasterDownloadResult r;
    if (PosSettings.gsSetPosDB.isEmpty() || PosSettings.gsSetMainDB.isEmpty())
        return r;
    r.Ran = true;
    const QStringList tables = MasterTables(MonthCode(platform::Today().year(), platform::Today().month()));
    auto show = [&](const QString& text, int percent) {
        if (progress)
            progress(text, percent);
    };
    QString current = tables.first();
    try {
        Connection main = OpenMainSource();
        for (int step = 1; step <= 21; ++step) {
            current = tables[step - 1];
            show(current, int(step / 23.0 * 100));
            CopyMasterTable(main, QStringLiteral(" Select * From ") + current, current);
            r.Renewed << current;
        }
        current = QStringLiteral("CstCode");
        show(current, int(22 / 23.0 * 100));
        CopyTableStreamed(main, CstCodeZeroTotalsSelect(), {}, PosConn, current);
        r.Renewed << current;
        current = tables.last();
        show(QStringLiteral("TrsMast"), 100);
        try {
            CopyMasterTable(main, QStringLiteral(" Select * From ") + current, current);
            r.Renewed << current;
        } catch (const PosError& e) {
            Failed(r, current, Why(e));
        }
    } catch (const PosError& e) {
        Failed(r, current, Why(e));
    }
    return r;
}

QString MasterDownloadNotice(const MasterDownloadResult& result)
{
    if (result.Failed.isEmpty())
        return QString();
    // The tables and the engine's words are for the log; the cashier reads what it means.
    return QStringLiteral("코드 수신 실패: 받지 못한 자료 %1가지는 이전 자료를 그대로 사용합니다.\r\n"
                          "다음 로그인 때 다시 받습니다.")
        .arg(result.Failed.size());
}

void ShowMasterDownloadNotice(const MasterDownloadResult& result)
{
    const QString notice = MasterDownloadNotice(result);
    if (!notice.isEmpty())
        platform::MsgBox(WithFailureRef(notice, NoteFailure(QStringLiteral("master download"), result.Failed.join(QStringLiteral("; ")))),
                         platform::vbCritical, QStringLiteral("전송오류!!"));
}
