#pragma once
// An id that no other terminal, file or restored copy gives again: 128 random bits from the
// system's generator, written as 32 lower-case hex digits. A counter of one file starts again when
// the file is new or restored; this does not.
#include <QString>

QString NewUniqueId();
// Whether text is such an id (32 hex digits).
bool IsUniqueId(const QString& text);
