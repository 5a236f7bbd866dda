#pragma once
// Local SQLite databases made once per test program (once per build of it when ZEVPOS_TEST_SCHEMA_DIR
// names a folder, as ctest does): the first test of a kind builds its database and keeps a copy;
// every later test of that kind starts from a copy of it instead of making some ninety tables again. The schema routines still run on the copy (they then only read the list of
// tables), so what a test sees is what it saw when it made the tables itself.
//
//   const bool copied = CopySchemaTemplate(u"offline"_s, path);
//   open, CreateTables(), EnsureMonthTables(...)
//   if (!copied) KeepSchemaTemplate(u"offline"_s, PosConn);
#include "db/connection.h"

#include <QString>

// Copies the kept database of that kind to path (which must not exist); false when there is none
// yet or the copy failed (the test then makes its tables itself).
bool CopySchemaTemplate(const QString& kind, const QString& path);
// Keeps a copy of the SQLite database open on conn as the template of that kind. Call it before the
// test writes anything of its own. Does nothing on any other engine or when a template is kept.
void KeepSchemaTemplate(const QString& kind, Connection& conn);
