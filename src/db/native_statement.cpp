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

bool DriverSharesLibrary(const QSqlDatabase& db, const char* symbol, const void* ours)
{
    const QSqlDriver* driver = db.driver();
    if (!driver)
        return false;
    // The driver object's class lives in its plugin; its first word points into the plugin.
    Dl_info info{};
    if (!dladdr(*reinterpret_cast<void* const*>(driver), &info) || !info.dli_fname)
        return false;
    void* plugin = dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
    if (!plugin)
        return false;
    const void* theirs = dlsym(plugin, symbol);
    dlclose(plugin);
    return theirs && theirs == ours;
}

NativePrepare PrepareNative(const QSqlDatabase& db, DbEngine engine, const QString& sql,
                            std::unique_ptr<NativeStatement>& out, QSqlError& err)
{
    if (!gNative)
        return NativePrepare::Unavailable;
    return engine == DbEngine::SQLite ? PrepareSqlite(db, sql, out, err) : PreparePg(db, sql, out, err);
}
