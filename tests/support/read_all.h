#pragma once
// The whole content of a file; empty when it cannot be read.
#include <QByteArray>
#include <QFile>
#include <QString>

inline QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
