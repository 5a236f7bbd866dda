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
#include "exchange/goods_renew.h"
#include "platform/services.h"

#include <QDir>
#include <QSaveFile>
#include <algorithm>
#include <optional>
#include <vector>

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

// A dump file written as its rows go by, whole or not at all: an older file stays when the
// writing fails.
class DumpWriter {
public:
    explicit DumpWriter(const QString& file) : out_(file)
    {
        if (!out_.open(QIODevice::WriteOnly))
            fail();
    }
    void header(const QStringList& names)
    {
        line_ = names.join(u'\t').toUtf8();
        write();
    }
    // A row read by COPY goes as its line: the dump's form is COPY's text form.
    void row(const SqlArgs& row, QByteArrayView copyLine)
    {
        if (!copyLine.isEmpty()) {
            line_.append(copyLine);
            write();
            return;
        }
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (i)
                line_ += '\t';
            AppendDumpField(line_, row[i]);
        }
        write();
    }
    void commit()
    {
        if (!out_.commit())
            fail();
    }

private:
    void write()
    {
        line_ += '\n';
        if (out_.write(line_) != line_.size())
            fail();
        line_.resize(0);
    }
    [[noreturn]] void fail() { throw PosError(kErrMasterDump, out_.fileName() + QStringLiteral(": ") + out_.errorString()); }

    QSaveFile out_;
    QByteArray line_;
};

// Called every kDumpProgressRows rows with the rows loaded so far.
using DumpProgress = std::function<void(int64_t rows)>;
constexpr int64_t kDumpProgressRows = 2000;

// Drops the local table, makes it again from the catalogue and fills it from the main's rows as
// they are written to the table's dump: the main read once, the file and the table filled side by
// side. All in one transaction: on any failure the old table with its rows, and the goods with
// their word index, are back, and yesterday's file stays. The goods are renewed in place with their
// word index whole at the end (RenewGoodsTable).
void ReplaceThroughDump(Connection& main, const QString& table, const QString& baseName, const QString& file,
                        const DumpProgress& progress)
{
    const bool words = IsGoodsWordIndexTable(table);
    std::optional<GoodsReplaceScope> plainFree;
    if (words)
        plainFree.emplace(PosConn);
    TransScope trans(PosConn);
    if (!words) {
        if (TableExists(PosConn, table))
            PosConn.execute(QStringLiteral("Drop Table ") + table);
        CreateCatalogueTable(PosConn, baseName, table);
    }
    DumpWriter dump(file);
    int64_t rows = 0;
    const auto header = [&](const QStringList& names) { dump.header(names); };
    const auto row = [&](const SqlArgs& values, QByteArrayView copyLine) {
        dump.row(values, copyLine);
        if (++rows % kDumpProgressRows == 0 && progress)
            progress(rows);
    };
    if (words)
        RenewGoodsTable(main, QStringLiteral(" Select * From ") + table, PosConn, header, row);
    else
        InsertRowsStreamed(main, QStringLiteral(" Select * From ") + table, {}, PosConn, table, header, row);
    dump.commit();
    trans.commit();
}

// The rows of each table on the main, in one statement; each 0 when it cannot tell (a table
// missing there fails on its own when it is read).
std::vector<int64_t> RowsOnMain(Connection& main, const QStringList& tables)
{
    QStringList counts;
    for (const QString& t : tables)
        counts << QStringLiteral("(Select count(*) From ") + t + u')';
    std::vector<int64_t> rows(std::size_t(tables.size()), 0);
    try {
        const Recordset rs = main.query(QStringLiteral(" Select ") + counts.join(u','));
        for (qsizetype i = 0; i < tables.size(); ++i)
            rows[std::size_t(i)] = rs.getInt64(int(i));
    } catch (const PosError&) {
        // Only the bar goes by it.
    }
    return rows;
}

// The direct road's copy of a table; the goods as the dumps load them.
void CopyMasterTable(Connection& main, const QString& select, const QString& table)
{
    if (!IsGoodsWordIndexTable(table)) {
        CopyTableStreamed(main, select, {}, PosConn, table);
        return;
    }
    GoodsReplaceScope plainFree(PosConn);
    RenewGoodsTable(main, select, PosConn);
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
    const QString folder = MasterDumpFolder();
    // A table's share of the bar is its rows on the main (and one, so that an empty table moves
    // it too); the customers take the last 5 %.
    const std::vector<int64_t> rows = RowsOnMain(main, tables);
    double total = 0;
    for (int64_t n : rows)
        total += double(n + 1);
    double before = 0;
    for (qsizetype i = 0; i < tables.size(); ++i) {
        const QString& t = tables[i];
        const double share = double(rows[std::size_t(i)] + 1);
        auto at = [&](int64_t done) { return 95.0 * (before + std::min(share, double(done))) / total; };
        show(t, at(0));
        try {
            ReplaceThroughDump(main, t, t == tables.last() ? QStringLiteral("TrsMast") : t,
                               QDir(folder).filePath(t + QStringLiteral(".txt")), [&](int64_t done) { show(t, at(done)); });
            r.Renewed << t;
        } catch (const PosError& e) {
            Failed(r, t, Why(e));
        }
        before += share;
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
