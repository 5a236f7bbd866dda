#pragma once
// Connection texts: "server=...;driver={...};uid=...;pwd=...;database=...", and the resolution of
// an eight-digit server code in the server part into the address the support lookup page gives.
#include <QString>
#include <cstdint>

struct ConnParts {
    QString server;
    QString driver;    // without the braces: "SQLite", "PostgreSQL"
    QString uid;
    QString pwd;
    QString database;

    friend bool operator==(const ConnParts&, const ConnParts&) = default;
};

// Engines the driver part can name.
inline constexpr char16_t kDriverSQLite[] = u"SQLite";
inline constexpr char16_t kDriverPostgreSQL[] = u"PostgreSQL";
bool IsSQLite(const ConnParts& parts);
// The file a SQLite database part names: a relative name is a file in the data folder, wherever
// the program was started from; ":memory:" and absolute paths stay as they are.
QString SqliteFilePath(const QString& database);

// The one reader of connection texts. Parts are key=value separated by ";", keys case-blind, in
// any order; missing parts are empty and parts without "=" are skipped. A value in braces is
// taken as written up to its closing brace ("}}" stands for "}"), so it may hold ";", "=" and
// blanks; any other value runs to the next ";" with the blanks at both ends trimmed.
ConnParts ParseConnText(const QString& text);
// The one writer: "server=...;driver={...};uid=...;pwd=...;database=...". Plain values are
// written as they are; a value holding ";", "=", a brace or blanks at an end is put in braces.
QString MakeConnText(const ConnParts& parts);
// The text with the value of its password part shown as "****" (an empty password stays empty);
// everything else as written.
QString MaskConnPassword(const QString& connText);

// Looks an eight-digit server code up on the support web page; the empty text when the page gives
// no address or cannot be reached. The real one speaks HTTP; tests install a stub.
class ServerCodeLookup {
public:
    virtual ~ServerCodeLookup() = default;
    virtual QString lookup(const QString& code, int16_t choice) = 0;
};
// nullptr restores the default, which answers the empty text (codes stay as written).
void SetServerCodeLookup(ServerCodeLookup* lookup);
ServerCodeLookup& serverCodeLookup();

// An all-digit head (first eight characters of the trimmed value) is looked up; the address
// followed by the trimmed rest replaces it. Otherwise, or on an empty answer, the trimmed value.
// Trimming takes blanks only.
QString ResolveServerName(const QString& server, int16_t choice);
// "server=" + the resolved server value + everything after the first part from its ";" on; a
// text without ";" comes back unchanged.
QString ResolveConnServer(const QString& connText);
