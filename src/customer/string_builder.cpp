/*
 * Edits text in place in one QString whose size is the capacity, while length_ marks where the
 * content ends. Append and Insert check the new count, have Reserve make room, then move raw
 * QChars and set length_ last, so a throw leaves the content as it was. Whatever lies past length_
 * is leftover, so Find cuts its view there before searching.
 */
#include "customer/string_builder.h"

#include "core/pos_error.h"

#include <cstring>
#include <limits>

namespace {

constexpr int64_t kMaxCount = std::numeric_limits<int32_t>::max();

[[noreturn]] void SubscriptError()
{
    throw PosError(kErrSubscript, QStringLiteral("Subscript out of range"));
}

[[noreturn]] void OverflowError()
{
    throw PosError(kErrOverflow, QStringLiteral("Overflow"), PosError::Overflow);
}

int32_t CheckedCount(int64_t n)
{
    if (n < 0 || n > kMaxCount)
        OverflowError();
    return int32_t(n);
}

} // namespace

void cStringBuilder::ChunkSize(int32_t iChunkSize)
{
    // A step below 1 could never make room.
    if (iChunkSize < 1 || iChunkSize > 1073741823)
        OverflowError();
    chunk_ = iChunkSize;
}

void cStringBuilder::Reserve(int64_t need)
{
    int64_t capacity = buffer_.size();
    if (need <= capacity)
        return;
    // With chunk_ 8192, an empty buffer and a need of 10000 the capacity goes 8192, then 16384.
    while (capacity < need)
        capacity += chunk_;
    // Rounding up can overflow though need itself fits: 2,147,480,000 becomes 2,147,483,648 and
    // throws before the buffer is touched.
    const int32_t newCapacity = CheckedCount(capacity);
    buffer_.append(QString(newCapacity - buffer_.size(), u' '));
}

void cStringBuilder::TheString(const QString& sThis)
{
    if (sThis.isEmpty()) {
        Clear();
        return;
    }
    Reserve(sThis.size());
    std::memcpy(buffer_.data(), sThis.constData(), size_t(sThis.size()) * sizeof(QChar));
    length_ = int32_t(sThis.size());
}

// Gives up the capacity as well as the content; chunk_ stays as set.
void cStringBuilder::Clear()
{
    buffer_.clear();
    buffer_.squeeze();
    length_ = 0;
}

void cStringBuilder::Append(const QString& sThis)
{
    if (sThis.isEmpty())
        return;
    // Widened to 64 bits first, so the sum cannot wrap before it is checked.
    const int32_t need = CheckedCount(int64_t(length_) + sThis.size());
    Reserve(need);
    std::memcpy(buffer_.data() + length_, sThis.constData(), size_t(sThis.size()) * sizeof(QChar));
    length_ = need;
}

void cStringBuilder::AppendNL(const QString& sThis)
{
    Append(sThis);
    Append(QStringLiteral("\r\n"));
}

void cStringBuilder::Insert(int32_t iIndex, const QString& sThis)
{
    if (iIndex < 0 || iIndex > length_)
        SubscriptError();
    if (sThis.isEmpty())
        return;
    const int32_t need = CheckedCount(int64_t(length_) + sThis.size());
    Reserve(need);
    // Taken after Reserve, which may move the buffer.
    QChar* d = buffer_.data();
    // The ranges may overlap, hence memmove. "XY" at 1 in "abc" shifts "bc" to 3, giving "aXYbc".
    std::memmove(d + iIndex + sThis.size(), d + iIndex, size_t(length_ - iIndex) * sizeof(QChar));
    std::memcpy(d + iIndex, sThis.constData(), size_t(sThis.size()) * sizeof(QChar));
    length_ = need;
}

void cStringBuilder::Remove(int32_t iIndex, int32_t lLen)
{
    if (iIndex < 0 || lLen < 0 || iIndex > length_ || int64_t(iIndex) + lLen > length_)
        SubscriptError();
    if (lLen == 0)
        return;
    QChar* d = buffer_.data();
    std::memmove(d + iIndex, d + iIndex + lLen, size_t(length_ - iIndex - lLen) * sizeof(QChar));
    length_ -= lLen;
}

int32_t cStringBuilder::Find(const QString& sToFind, int32_t lStartIndex, int32_t compare) const
{
    const qsizetype from = lStartIndex < 1 ? 0 : qsizetype(lStartIndex) - 1;
    if (from > length_)
        return 0;
    const QStringView content = QStringView(buffer_).first(length_);
    const qsizetype at = content.indexOf(sToFind, from, compare == 1 ? Qt::CaseInsensitive : Qt::CaseSensitive);
    return at < 0 ? 0 : int32_t(at + 1);
}

void cStringBuilder::HeapMinimize()
{
    int64_t capacity = buffer_.size();
    // Length 100 and capacity 24576 stop at 8192, since 8092 spare is within one chunk.
    while (capacity - length_ > chunk_)
        capacity -= chunk_;
    if (capacity == buffer_.size())
        return;
    buffer_.truncate(capacity);
    buffer_.squeeze();
}
