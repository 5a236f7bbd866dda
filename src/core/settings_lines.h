#pragma once
// Whether a settings file reads back exactly: the store rewrites the whole file when it saves, so
// a line it would drop (one without "=", a comment), change (bytes that are not UTF-8, an unquoted
// value cut at ";", an escape it does not know) or merge (a key given twice) would be lost at the
// next save. Such a file is never written; the operator is told which line and why.
#include <QByteArray>
#include <QString>

class QSettings;

struct SettingsLineProblem {
    int line = 0;   // 1-based; 0: none
    QString why;    // in the operator's words
};

// The first line of the file's bytes that the store, having read them into s, would not write back
// as they are meant; line 0 when every line reads back exactly.
SettingsLineProblem FindSettingsLineProblem(const QByteArray& bytes, const QSettings& s);

// A text value as the store writes it after "key=" (QSettings' INI form: quoted when it holds ";",
// "," or "=" or starts or ends with a blank, escapes for quotes, backslashes and control
// characters, "@@" before a leading "@").
QByteArray SettingsValueText(const QString& value);
