#pragma once
// A hash of bytes that is the same in every process, build and machine: XXH64 (xxHash's 64-bit
// form, written out here). For digests kept on disk or compared between processes; Qt's qHash
// family mixes in a seed of its own per process and may take other roads on other processors.
#include <QByteArrayView>
#include <QtGlobal>

quint64 Xxh64(QByteArrayView bytes, quint64 seed = 0);
