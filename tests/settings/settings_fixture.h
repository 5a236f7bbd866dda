#pragma once
// What the settings windows' tests share: this test's database as the terminal's main database.
#include "core/settings.h"
#include "core/settings_store.h"
#include "db/conn_text.h"
#include "db/schema.h"
#include "support/db_fixture.h"
#include "support/wait_for.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <algorithm>
#include <functional>
#include <initializer_list>

// Puts the scanner's line settings into the settings file as a person types them by hand
// (unquoted, which the file format reads as a list) and returns the file's bytes.
inline QByteArray HandTypedScanSetting()
{
    WaitForSettingsWrites();
    QFile f(SettingsFilePath());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> lines = f.readAll().split('\n');
    f.close();
    lines.removeIf([](const QByteArray& l) { return l.toLower().startsWith("gssetscan="); });
    const auto section = std::find(lines.begin(), lines.end(), QByteArray("[ZevPosSet]"));
    lines.insert(section == lines.end() ? lines.end() : section + 1, QByteArray("gsSetScan=9600,N,8,1"));
    const QByteArray bytes = lines.join('\n');
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        return {};
    f.close();
    return bytes;
}

// The settings file's bytes once every write handed over is on file.
inline QByteArray SettingsFileBytes()
{
    WaitForSettingsWrites();
    QFile f(SettingsFilePath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Opens a settings window on a file holding a hand-typed list value, enters and leaves each of its
// boxes, closes it without saving, and checks that the file is as it was, byte for byte.
template <typename Window>
void ExpectOpenAndCloseLeaveTheFile(const std::function<void(Window&)>& close)
{
    const QByteArray before = HandTypedScanSetting();
    ASSERT_FALSE(before.isEmpty());
    {
        Window w;
        w.show();
        QApplication::setActiveWindow(&w);
        w.activateWindow();
        ASSERT_TRUE(WaitFor([&] { return w.isActiveWindow(); }));
        for (QLineEdit* e : w.template findChildren<QLineEdit*>())
            e->setFocus();
        close(w);
        EXPECT_EQ(w.result(), QDialog::Rejected);
    }
    EXPECT_EQ(SettingsFileBytes(), before);
    EXPECT_EQ(GetSetting(QStringLiteral("gsSetScan")), QStringLiteral("9600,N,8,1"));
}

class SettingsWindowTest : public DbTest {
protected:
    // Settings cleared, the tables made, and the main text that opens this test's database. The
    // windows open a server database only when a password is given; trust login ignores it.
    void prepare(std::initializer_list<const char*> tables)
    {
        ClearPosSettings();
        for (const char* t : tables)
            CreateCatalogueTable(conn(), QString::fromLatin1(t), QString::fromLatin1(t));
        ConnParts p = ParseConnText(connText());
        if (isPostgres())
            p.pwd = QStringLiteral("x");
        mainText = MakeConnText(p);
    }
    QString mainText;
};
