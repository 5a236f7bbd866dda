#pragma once
// The real cause of a SQLite failure that lies in its file: the disk full, the folder or the file
// without the right to write, a read-only disk, a damaged file. Told in the cashier's words with
// the file's folder, so that a terminal whose data folder lost its rights is not sent to check its
// database settings.
#include <QString>

class QSqlDatabase;

// The cause for a failure numbered code on the database's file; "" when the code is not one of a
// file's (a constraint, a statement's error) or nothing is found wrong with the file.
QString SqliteFileCause(const QSqlDatabase& db, long code);
// The same for a file that could not be opened at all.
QString SqliteFileCause(const QString& file, long code);
