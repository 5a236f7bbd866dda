#pragma once
// Store-wide settings kept in the database: one ZevRegistry row per named setting (and its copy
// ZevRegistryTs on the local database), and ZevEnvironment rows of per-user options of the lookup
// windows. Every call reads the database again, except while a sale keeps a registry snapshot.
//
// The getters never fail: a missing row, table or connection, or a failed query, gives 0 or "".
// The upserts set one integer value, inserting the row when it is missing, in a transaction of
// their own on MainConn, and return "" on success or the error text.
#include "core/currency.h"
#include "core/pos_error.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <optional>

class Connection;

Currency GetRegIntCur(const QString& key);   // ZevRegistry.regInt on MainConn, as money
int32_t GetRegInt(const QString& key);       // ZevRegistry.regInt on MainConn
// What GetRegInt gives for a regInt value read by another statement (NULL, no row: 0).
int32_t RegIntOf(const QVariant& regInt);
int32_t GetRegIntSrv(const QString& key);    // ZevRegistry.regInt on CstServerConn
int32_t GetRegTsInt(const QString& key);     // ZevRegistryTs.regInt on PosConn
QString GetRegChar(const QString& key);      // ZevRegistry.regChar on MainConn, trimmed
QString GetRegText(const QString& key);      // ZevRegistry.regText on MainConn, trimmed
int32_t GetEnvInt(const QString& user, const QString& option);  // ZevEnvironment.EnvInt on MainConn

// ZevRegistry keys that a routine reads afresh at every call, read together in one statement on
// MainConn: each answers what GetRegInt, GetRegIntCur and GetRegChar would have answered at the
// moment of the read. A sale's snapshot is not consulted, so a change made elsewhere since the
// sale began counts. A key without its row gives 0 or "". A read that failed (no table, no
// connection, the statement refused) gives 0 or "" for every key too, but says so in failure():
// a caller for whom 0 would change money (the points rules) stops on it.
class RegistryKeys {
public:
    explicit RegistryKeys(const QStringList& keys);
    int32_t regInt(const QString& key) const;
    Currency regIntCur(const QString& key) const;
    QString regChar(const QString& key) const;
    const std::optional<PosError>& failure() const { return failure_; }

private:
    QVariant column(const QString& key, int column) const;
    QHash<QString, std::pair<QVariant, QVariant>> rows_;   // by key folded: regInt, regChar
    std::optional<PosError> failure_;
};

// The registry snapshot of a sale: from KeepRegistrySnapshot until DropRegistrySnapshot, the
// registry getters read each registry table once per connection (one statement for the whole
// table) and answer from that read, so a sale does not read its settings key by key at every scan
// and at the commit. The read is made again when the connection is reopened or switched, and
// after a write to a registry table through this program (PutRegistry among them); a change made
// elsewhere counts from the next sale. When the table cannot be read whole, the getters read key
// by key as without a snapshot.
void KeepRegistrySnapshot();
void DropRegistrySnapshot();
bool RegistrySnapshotKept();
// The snapshot kept for a run of many writes (a day re-posted) and dropped at its end; one kept
// already (a sale's) is left as it is.
class RegistrySnapshotScope {
public:
    RegistrySnapshotScope() : own_(!RegistrySnapshotKept())
    {
        if (own_)
            KeepRegistrySnapshot();
    }
    ~RegistrySnapshotScope()
    {
        if (own_)
            DropRegistrySnapshot();
    }
    RegistrySnapshotScope(const RegistrySnapshotScope&) = delete;
    RegistrySnapshotScope& operator=(const RegistrySnapshotScope&) = delete;

private:
    bool own_;
};
// Non-zero while the snapshot answers for table on conn's link (read whole); it changes whenever
// those answers may change, so what is made from them can be kept under it.
quint64 RegistrySnapshotVersion(Connection& conn, const QString& table);

// Sets regInt of the key's ZevRegistry row; its other columns stay as they are.
QString PutRegistry(const QString& key, int32_t value);
// Sets EnvInt of the user's option row in ZevEnvironment; its other columns stay as they are.
QString PutEnvironment(const QString& user, const QString& option, int32_t value);
