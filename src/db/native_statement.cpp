#include "db/native_statement.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <atomic>
#include <dlfcn.h>

namespace {

std::atomic<bool> gNative{true};

} // namespace

void UseNativeStatements(bool on)
{
    gNative = on;
}

const void* DriverLibrarySymbol(const QSqlDatabase& db, const char* symbol)
{
    const QSqlDriver* driver = db.driver();
    if (!driver)
        return nullptr;
    // The driver object's class lives in its plugin; its first word points into the plugin.
    Dl_info info{};
    if (!dladdr(*reinterpret_cast<void* const*>(driver), &info) || !info.dli_fname)
        return nullptr;
    void* plugin = dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
    if (!plugin)
        return nullptr;
    // The plugin and what it loaded stay for the process: this reference is never given back,
    // so nothing found here can be unloaded under its user.
    return dlsym(plugin, symbol);
}

bool DriverSharesLibrary(const QSqlDatabase& db, const char* symbol, const void* ours)
{
    const void* theirs = DriverLibrarySymbol(db, symbol);
    return theirs && theirs == ours;
}

NativePrepare PrepareNative(const QSqlDatabase& db, DbEngine engine, const QString& sql,
                            std::unique_ptr<NativeStatement>& out, QSqlError& err, KeptPlan plan)
{
    if (!gNative)
        return NativePrepare::Unavailable;
    return engine == DbEngine::SQLite ? PrepareSqlite(db, sql, out, err) : PreparePg(db, sql, out, err, plan);
}

NativePrepare EachRowNative(const QSqlDatabase& db, DbEngine engine, const QString& sql,
                            const std::function<void(const QStringList&)>& onColumns,
                            const EachRowFn& onRow, QSqlError& err)
{
    if (!gNative)
        return NativePrepare::Unavailable;
    return engine == DbEngine::SQLite ? EachRowSqlite(db, sql, onColumns, onRow, err) : EachRowPg(db, sql, onColumns, onRow, err);
}
