/*
 * Runs SQL through statements that stay prepared on a connection's link, so a repeated text skips
 * the prepare. The public calls go through one private routine that finds or prepares the
 * statement by its text, runs it natively or on the Qt driver, and returns rows and an affected
 * count as a pair. A process-wide count of table definitions is compared with the one stored on
 * the link, and a difference empties that link's store. Statements given up are parked until a run
 * that starts outside a transaction.
 */
#include "db/connection.h"

#include "db/connection_link.h"

#include <QSqlField>
#include <QSqlRecord>
#include <algorithm>
#include <atomic>

// ---- Statements kept prepared on the link ----

namespace {

// Counts table definitions sent through the layer on any link: a kept statement prepared before
// one may read columns that are no longer there.
std::atomic<quint64> gTableDefinitions{0};

// Far more than the statements that run per scan or per sale; month tables add a few each month.
constexpr std::size_t kMaxKept = 256;

} // namespace

void NoteTableDefinition(const QString& sql)
{
    const QStringView head = QStringView(sql).trimmed().left(6);
    if (head.compare(u"CREATE", Qt::CaseInsensitive) == 0 || head.left(5).compare(u"ALTER", Qt::CaseInsensitive) == 0
        || head.left(4).compare(u"DROP", Qt::CaseInsensitive) == 0)
        ++gTableDefinitions;
}

Recordset Connection::queryKept(const QString& sql, const SqlArgs& args)
{
    return runKept(sql, args, true).first;
}

int Connection::executeKept(const QString& sql, const SqlArgs& args)
{
    return runKept(sql, args, false).second;
}

// Asks for a plan at each run. The choice is stored with the statement, not in the key, so running
// one text through both this and queryKept prepares it anew at every switch.
Recordset Connection::queryPlanned(const QString& sql, const SqlArgs& args)
{
    return runKept(sql, args, true, true).first;
}

int Connection::keptCount() const
{
    return isOpen() ? int(link_->kept.size()) : 0;
}

int Connection::keptNativeCount() const
{
    if (!isOpen())
        return 0;
    return int(std::count_if(link_->kept.cbegin(), link_->kept.cend(), [](const auto& k) { return k.second->native != nullptr; }));
}

std::pair<Recordset, int> Connection::runKept(const QString& sql, const SqlArgs& args, bool fetch, bool eachRun)
{
    LastSqlText = sql;
    Link& l = link();
    const ServerAnswerWatch answer = l.watch(sql);
    // The same text as the last run (the very same characters, held by lastText): found, and
    // checked, already.
    const bool again = l.lastKept && sql.constData() == l.lastText.constData() && sql.size() == l.lastText.size();
    // A repeated text was checked on its earlier run, so an empty one stands in for it; the values
    // can differ and are checked again.
    refuseNul(again ? QString() : sql, args);
    if (statementHook)
        statementHook(sql);
    if (fetch && readHook)
        readHook(sql, args);
    // Must come before the count is compared below: a CREATE that moves the count from 4 to 5
    // empties this link's store at once, then is itself kept under 5.
    NoteTableDefinition(sql);
    if (!fetch)
        NoteSettingsWrite(sql);
    if (l.depth == 0)
        l.dropped.clear();
    // Ownership moves to the dropped list, so references to the statement stay good after the
    // erase. lastKept is cleared first, or the next run of the same text would take a statement no
    // longer in the store.
    auto drop = [&l](auto at) {
        if (at->second.get() == l.lastKept)
            l.lastKept = nullptr;
        l.dropped.push_back(std::move(at->second));
        l.kept.erase(at);
    };
    // The store is emptied whole, not trimmed: with 256 kept, the next run drops them all, even
    // when its own text is among them.
    if (l.keptSchema != gTableDefinitions || l.kept.size() >= kMaxKept) {
        while (!l.kept.empty())
            drop(l.kept.begin());
        l.keptSchema = gTableDefinitions;
    }
    // lastKept is read again here because the emptying above may have cleared it since again was
    // worked out.
    KeptStatement* kept = again ? l.lastKept : nullptr;
    if (!kept) {
        auto it = l.kept.find(sql);
        if (it != l.kept.end())
            kept = it->second.get();
    }
    // Kept the other way: made again this way.
    if (kept && kept->eachRun != eachRun) {
        drop(l.kept.find(sql));
        kept = nullptr;
    }
    if (!kept) {
        auto k = std::make_unique<KeptStatement>();
        k->eachRun = eachRun;
        QSqlError err;
        switch (PrepareNative(l.db, l.engine, sql, k->native, err, eachRun ? KeptPlan::EachRun : KeptPlan::Kept)) {
        case NativePrepare::Failed:
            throw l.fail(err);
        case NativePrepare::Unavailable:
            k->query = QSqlQuery(l.db);
            k->query.setForwardOnly(true);
            k->query.setNumericalPrecisionPolicy(QSql::HighPrecision);
            if (!k->query.prepare(sql))
                throw l.fail(k->query.lastError());
            break;
        case NativePrepare::Prepared:
            break;
        }
        // Stored only once prepared, so a failed prepare leaves no entry behind.
        kept = l.kept.emplace(sql, std::move(k)).first->second.get();
    }
    // Holding a share of the text keeps its characters from being freed and their address reused
    // by another statement, which the pointer comparison relies on.
    l.lastText = sql;
    l.lastKept = kept;
    KeptStatement& k = *kept;
    // A statement that failed is dropped: its link may be gone, or what it reads has changed.
    auto failed = [&](const QSqlError& err) {
        // Goes first, since it sets the broken flag tested below; a lost link takes all its kept
        // statements with it.
        PosError e = l.fail(err);
        if (const auto it = l.kept.find(sql); it != l.kept.end())
            drop(it);
        if (l.broken)
            while (!l.kept.empty())
                drop(l.kept.begin());
        return e;
    };
    std::pair<Recordset, int> out{Recordset(), 0};
    if (k.native) {
        QSqlError err;
        auto d = fetch ? std::make_shared<Recordset::Data>() : nullptr;
        std::vector<std::vector<QVariant>> none;
        if (!k.native->run(args, fetch, k.columns, d ? d->rows : none, out.second, err))
            throw failed(err);
        l.answered.start();
        if (d) {
            d->columns = k.columns;
            out.first.d_ = std::move(d);
        }
        return out;
    }
    QSqlQuery& q = k.query;
    NoteDriverStatement(l.engine);
    for (std::size_t i = 0; i < args.size(); ++i)
        q.bindValue(int(i), args[i].variant());
    if (!q.exec())
        throw failed(q.lastError());
    l.answered.start();
    if (!fetch) {
        out.second = q.numRowsAffected();
        q.finish();
        return out;
    }
    auto d = std::make_shared<Recordset::Data>();
    // Names and types are read on the first fetch only; later results share the same columns
    // object.
    if (!k.columns) {
        auto columns = std::make_shared<Recordset::Columns>();
        const QSqlRecord rec = q.record();
        for (int i = 0; i < rec.count(); ++i) {
            columns->names << rec.fieldName(i);
            columns->types.push_back(rec.field(i).metaType().id());
        }
        k.columns = std::move(columns);
    }
    d->columns = k.columns;
    const int n = int(k.columns->names.size());
    FetchRows(q, n, d->rows);
    // Fetching stops the same way at the last row and on an error, so the error is checked before
    // the rows are handed out.
    if (q.lastError().isValid())
        throw failed(q.lastError());
    q.finish();
    out.first.d_ = std::move(d);
    return out;
}
