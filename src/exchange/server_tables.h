#pragma once
// The month tables the terminal makes on the customer server when they are missing: PanChitT,
// PanListT, CstWnjgT and PosLogs, each with the month suffix (PanChitT2106). Rows carry the
// store's number, so the stores sharing the server share the tables. All run on CstServerConn;
// a failure reaches the caller as PosError.
#include "db/dialect.h"

#include <QString>
#include <QStringList>
#include <cstdint>

// The four tables of the month; nothing for 0. Two stores making one table at the same moment
// both succeed.
void EnsureServerTables(int16_t yymm);
void EnsureServerPanChitT(int16_t yymm);
void EnsureServerPanListT(int16_t yymm);
void EnsureServerCstWnjgT(int16_t yymm);
void EnsureServerPosLogs(int16_t yymm);

bool ExistsServerPanChitTTable(int16_t yymm);
bool ExistsServerPanListTTable(int16_t yymm);
bool ExistsServerCstWnjgTTable(int16_t yymm);
bool ExistsServerPosLogsTable(int16_t yymm);
// A user table of that name in the server's database.
bool ExistsServerTable(const QString& tableName);

// The statements that make the month's table, with its primary key, on the server's engine.
QStringList CreateServerPanChitTTable(int16_t yymm);
QStringList CreateServerPanListTTable(int16_t yymm);
QStringList CreateServerCstWnjgTTable(int16_t yymm);
QStringList CreateServerPosLogsTable(int16_t yymm);
// The ledger table's shape on the server under any name (the plain CstWnjgT that hand
// adjustments write), for an engine.
QStringList CstWnjgTStatements(const QString& tableName, DbEngine engine);
