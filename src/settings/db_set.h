#pragma once
// The work behind the database settings window: reading and writing the two connection texts,
// the terminal switches and the two database settings, and creating the local database. Kept
// apart from the window so it can be exercised without one.
#include "core/maintenance_codes.h"
#include "core/pos_error.h"
#include "db/conn_text.h"

#include <QString>
#include <cstdint>
#include <optional>

// Whether the values name a database the engine can open: a file for SQLite, else server,
// login, password and database.
bool ConnValuesComplete(const ConnParts& v);

// Everything the window edits, as its controls hold it.
struct DbSetForm {
    ConnParts main;
    ConnParts pos;
    QString zevId;        // gsSetID
    QString zevPwd;       // gsSetPWD
    QString interVal;     // giSetInterVal as typed
    QString cdCount;      // gcSetCdCount as typed
    bool ccBcp = false;
    bool handScaner = false;
    bool noDate = false;
    bool junPrnNone = false;
    bool prnCom = false;
    bool log = false;
    bool sale20 = false;
    bool keyCheck = false;
    bool autoUpdate = false;
    bool sound = false;
    bool multiTable = false;   // ZevMultiTable of the main database
};

// Reloads the settings record and fills the form from it. Opens MainConn on the main text when
// the held values are complete (a failure goes to *connectFailed for the window to tell; the form
// still loads), reads
// the two database settings through it and sets the process-wide points rounding.
DbSetForm LoadDbSetForm(std::optional<PosError>* connectFailed = nullptr);

enum class DbSetSaveResult {
    Saved,                // everything stored
    BadInterval,          // the interval is not a 16-bit number: nothing stored
    BadText,              // a connection text cannot be kept scrambled: nothing stored, *error says why
    DbSettingsNotStored,  // the store's keys are written; the two database settings are not
};

// Stores the form: the connection texts scrambled, every switch, then the two database
// settings through MainConn (reopened on the new main text when it is not open). On
// DbSettingsNotStored, *error holds the technical reason, for the daily log.
DbSetSaveResult SaveDbSetForm(const DbSetForm& form, QString* error = nullptr);

// Interval text as the 16-bit value it stores; nullopt when out of range.
std::optional<int16_t> IntervalValue(const QString& text);

// Stores the card-network message number at once; the settings record is left alone.
void StoreCardMsgNo(const QString& text);

// The message for the first missing or unusable value for creating the local database; empty
// when the values will do.
QString CheckCreateFields(const ConnParts& v);

enum class CreateDbResult { Created, Exists };

// Creates the local database the values name (trimmed) with its base tables: a new SQLite
// file, or a new PostgreSQL database on the named server. An existing database is left alone.
// A failure throws PosError.
CreateDbResult CreateLocalDatabase(const ConnParts& v);
