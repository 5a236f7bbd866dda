#pragma once
// A growable text buffer that grows its spare room in whole chunks and copies each piece into it,
// so building a long text from many small pieces costs no copy of the whole text per piece.
// Counts are UTF-16 code units and 32-bit, as the stored counts are; an index or length out of
// range throws PosError 9, a count past the 32-bit range PosError 6 (kErrOverflow).
#include "core/pos_error.h"

#include <QString>
#include <cstdint>

class cStringBuilder {
public:
    cStringBuilder() = default;

    int32_t Length() const { return length_; }
    int32_t Capacity() const { return int32_t(buffer_.size()); }
    int32_t ChunkSize() const { return chunk_; }
    // 1 to 1,073,741,823; anything else throws and keeps the step.
    void ChunkSize(int32_t iChunkSize);

    QString toString() const { return buffer_.left(length_); }
    // Replaces the content; the empty text empties the buffer too.
    void TheString(const QString& sThis);
    void Clear();

    void Append(const QString& sThis);
    void AppendByVal(QString sThis) { Append(sThis); }
    void AppendNL(const QString& sThis);
    // Before the character at the 0-based index (0..Length).
    void Insert(int32_t iIndex, const QString& sThis);
    void InsertByVal(int32_t iIndex, QString sThis) { Insert(iIndex, sThis); }
    void Remove(int32_t iIndex, int32_t lLen);
    // 1-based position of the first occurrence at lStartIndex or later, wholly inside the
    // content; 0 when none. compare 1 ignores case, any other value compares exactly.
    int32_t Find(const QString& sToFind, int32_t lStartIndex, int32_t compare) const;
    // Gives back spare room beyond one chunk, in whole chunks.
    void HeapMinimize();

private:
    void Reserve(int64_t need);
    QString buffer_;          // its size is the capacity; room past length_ is spare
    int32_t length_ = 0;
    int32_t chunk_ = 8192;
};
