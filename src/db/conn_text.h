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
};

// Splits a connection text at ";" into its key=value parts; keys are case-blind, values trimmed,
// missing parts empty.
ConnParts ParseConnText(const QString& text);
QString MakeConnText(const ConnParts& parts);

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
QString ResolveServerName(const QString& server, int16_t choice);
// "server=" + the resolved server value + everything from the first ";" on; a text without ";"
// comes back unchanged.
QString ResolveConnServer(const QString& connText);
