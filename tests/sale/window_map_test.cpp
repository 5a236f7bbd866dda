// The map of windows in WINDOWS.md names every window the program registers, and each window file
// names its window in its first line.
#include "start/all_windows.h"
#include "support/test_paths.h"
#include "screen/modal_windows.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTextStream>

#include <gtest/gtest.h>

namespace {

struct WindowMapRows {
    QSet<QString> classes;
    QStringList files;
    // The classes of each file's row.
    QHash<QString, QStringList> classesOfFile;
    int rows = 0;
};

// The names in backticks of the class and file columns of the map's table.
WindowMapRows ReadWindowMap(const QString& path)
{
    WindowMapRows map;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return map;
    static const QRegularExpression ticked(QStringLiteral("`([^`]+)`"));
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QStringList cells = in.readLine().split(u'|');
        // | title | opened by | class | file | what it does |
        if (cells.size() != 7 || cells[3].trimmed().startsWith(u'-') || cells[3].trimmed() == u"Class")
            continue;
        ++map.rows;
        QStringList classes;
        for (auto it = ticked.globalMatch(cells[3]); it.hasNext();)
            classes << it.next().captured(1);
        for (const QString& c : classes)
            map.classes.insert(c);
        for (auto it = ticked.globalMatch(cells[4]); it.hasNext();) {
            const QString file = it.next().captured(1);
            map.files << file;
            map.classesOfFile[file] += classes;
        }
    }
    return map;
}

} // namespace

TEST(WindowMap, EveryRegisteredWindowHasItsRowAndEveryFileExists)
{
    const QStringList before = RegisteredWindows();
    RegisterAllWindows();
    QStringList names = RegisteredWindows() + PlaceholderWindows();
    // The registry as this program's other tests expect it: only what they register.
    for (const QString& name : RegisteredWindows())
        if (!before.contains(name))
            RegisterModalWindow(name, {});

    const QString root = TestSourceDir();
    const WindowMapRows map = ReadWindowMap(root + QStringLiteral("/WINDOWS.md"));
    ASSERT_GT(map.rows, 0) << "no table in WINDOWS.md";
    EXPECT_GT(names.size(), 30);
    for (const QString& name : names)
        EXPECT_TRUE(map.classes.contains(name)) << name.toStdString() << " is registered but not in WINDOWS.md";
    // Each window file says the same in its first line: a comment that names its classes.
    for (const QString& file : map.files) {
        QFile f(root + u'/' + file);
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
            ADD_FAILURE() << file.toStdString() << " in WINDOWS.md does not exist";
            continue;
        }
        const QString first = QString::fromUtf8(f.readLine());
        EXPECT_TRUE(first.startsWith(QStringLiteral("// "))) << file.toStdString();
        for (const QString& c : map.classesOfFile.value(file))
            EXPECT_TRUE(first.contains(c)) << file.toStdString() << " does not name " << c.toStdString() << " first";
    }
}
