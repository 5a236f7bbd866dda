#pragma once
// What a failure box may show the cashier: Korean words and a reference, never the engine's text,
// SQL, library English or the program's own names; and the daily log holds the detail under the
// same reference.
#include "core/cp949.h"
#include "core/daily_log.h"
#include "core/settings_store.h"
#include "platform/services.h"
#include "support/read_all.h"
#include "support/scripted_services.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

// While it lives the settings file can be read but not written: a NUL byte in it makes the store
// refuse every write with its own message (which names the file), whatever the values are.
class UnwritableSettings {
public:
    UnwritableSettings() : path_(SettingsFilePath()), kept_(ReadAll(path_))
    {
        QByteArray broken = kept_;
        if (!broken.contains("[ZevPosSet]"))
            broken.prepend("[ZevPosSet]\n");
        broken.append(QByteArray("Broken=", 7) + QByteArray(1, '\0') + '\n');
        write(broken);
    }
    ~UnwritableSettings() { write(kept_); }
    UnwritableSettings(const UnwritableSettings&) = delete;
    UnwritableSettings& operator=(const UnwritableSettings&) = delete;

private:
    void write(const QByteArray& bytes)
    {
        QFile f(path_);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(bytes);
    }
    QString path_;
    QByteArray kept_;
};

// The reference "E…" a box shows, "" when it shows none.
inline QString FailureBoxRef(const QString& text)
{
    static const QRegularExpression ref(QStringLiteral("\\(참조 (E\\d+)\\)"));
    const QRegularExpressionMatch m = ref.match(text);
    return m.hasMatch() ? m.captured(1) : QString();
}

// "" when the text is fit for the cashier; else what is wrong with it. allowed lists Latin words
// the text may hold (a product or unit name the box defines). A file or folder the box names (a
// path from "/") and a size in KB, MB or GB are the operator's to read.
inline QString CashierTextFault(QString text, const QStringList& allowed = {})
{
    static const QRegularExpression ref(QStringLiteral("\\(참조 E\\d+\\)"));
    static const QRegularExpression latin(QStringLiteral("[A-Za-z_][A-Za-z_0-9]+"));
    static const QRegularExpression path(QStringLiteral("(?:/[^\\s/(),:]+)+/?"));
    static const QRegularExpression size(QStringLiteral("\\b[0-9.]+ [KMG]B\\b"));
    text.remove(ref);
    text.remove(path);
    text.remove(size);
    if (text.trimmed().isEmpty())
        return QString();
    static const QRegularExpression hangul(QStringLiteral("[\\x{AC00}-\\x{D7A3}]"));
    if (!text.contains(hangul))
        return QStringLiteral("no Korean words: ") + text;
    auto it = latin.globalMatch(text);
    while (it.hasNext()) {
        const QString word = it.next().captured();
        if (!allowed.contains(word))
            return QStringLiteral("technical word \"") + word + QStringLiteral("\" in: ") + text;
    }
    return QString();
}

// The day's log in the folders the test already has (a window test's fixture keeps its own), read
// back for the scripted clock's day. Failure lines are written whatever the log switch says.
class FailureLog {
public:
    QString text() const
    {
        const QString day = platform::Today().toString(QStringLiteral("yyyyMMdd"));
        return FromCp949(ReadAll(QDir(LogFolder()).filePath(QStringLiteral("Log%1.txt").arg(day))));
    }
};

// The log line that holds ref, "" when none does.
inline QString FailureLogLine(const QString& log, const QString& ref)
{
    for (const QString& line : log.split(QStringLiteral("\r\n")))
        if (!ref.isEmpty() && line.contains(QStringLiteral("참조 ") + ref + u' '))
            return line;
    return QString();
}

// The box is fit for the cashier, carries a reference, and the log holds detail under it.
inline void ExpectFailureBox(const platform::MsgCall& box, const QString& log, const QString& detail,
                             const QString& title = QString())
{
    EXPECT_EQ(CashierTextFault(box.text), QString()) << box.text.toStdString();
    // A title the screen defines is kept exactly as it is, whatever it holds; one the box chose
    // itself must be fit for the cashier.
    if (!title.isNull()) {
        EXPECT_EQ(box.title, title);
    } else {
        EXPECT_EQ(CashierTextFault(box.title), QString()) << box.title.toStdString();
    }
    const QString ref = FailureBoxRef(box.text);
    ASSERT_FALSE(ref.isEmpty()) << "no reference in: " << box.text.toStdString();
    const QString line = FailureLogLine(log, ref);
    EXPECT_FALSE(line.isEmpty()) << "nothing logged under " << ref.toStdString();
    // The log keeps each failure on one line, its blanks run together.
    EXPECT_TRUE(line.contains(detail.simplified())) << "log under " << ref.toStdString() << ": " << line.toStdString()
                                       << "\nwanted: " << detail.toStdString();
}
