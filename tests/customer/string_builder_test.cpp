/*
 * Checks the string builder's buffer arithmetic, its edits at the borders and its error numbers.
 * Most checks fill a builder with a short text, make one call and compare text, length and
 * capacity, since the capacity may only move in whole chunks. Errors are turned into plain
 * numbers, so good and failing calls can share one table.
 */
#include "core/pos_error.h"
#include "customer/string_builder.h"

#include <gtest/gtest.h>

namespace {

// Returns 0 when nothing is thrown. An exception of another type passes through and fails the
// test.
long SbErrorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const PosError& e) {
        return e.number();
    }
    return 0;
}

cStringBuilder SbWith(const QString& s)
{
    cStringBuilder sb;
    sb.Append(s);
    return sb;
}

TEST(StringBuilder, CapacityGrowsInWholeChunks)
{
    cStringBuilder fresh;
    EXPECT_EQ(fresh.Length(), 0);
    EXPECT_EQ(fresh.Capacity(), 0);
    EXPECT_EQ(fresh.ChunkSize(), 8192);
    EXPECT_EQ(fresh.toString(), QString());

    struct Case { qsizetype append; int32_t capacity; };
    // The capacity is the length rounded up to whole chunks of 8192: one character over the first
    // chunk takes a second, and 20000 takes three, 24576.
    for (const Case c : {Case{3, 8192}, {8192, 8192}, {8193, 16384}, {20000, 24576}}) {
        cStringBuilder sb;
        sb.Append(QString(c.append, u'x'));
        EXPECT_EQ(sb.Length(), c.append);
        EXPECT_EQ(sb.Capacity(), c.capacity) << c.append;
    }

    cStringBuilder sb = SbWith(QStringLiteral("abc"));
    sb.TheString(QStringLiteral("0123456789"));
    EXPECT_EQ(sb.Capacity(), 8192);
    EXPECT_EQ(sb.Length(), 10);
    // An empty text gives up the buffer altogether, whereas a shorter text, as below, keeps the
    // room it had until HeapMinimize is called.
    sb.TheString(QString());
    EXPECT_EQ(sb.Length(), 0);
    EXPECT_EQ(sb.Capacity(), 0);

    sb.Append(QString(20000, u'y'));
    sb.TheString(QStringLiteral("z"));
    EXPECT_EQ(sb.Capacity(), 24576);
    sb.HeapMinimize();
    EXPECT_EQ(sb.Capacity(), 8192);
    EXPECT_EQ(sb.toString(), QStringLiteral("z"));

    cStringBuilder nl;
    nl.AppendNL(QStringLiteral("ab"));
    EXPECT_EQ(nl.toString(), QStringLiteral("ab\r\n"));
    EXPECT_EQ(nl.Length(), 4);

    // A small step: the capacity follows it.
    cStringBuilder small;
    small.ChunkSize(4);
    small.Append(QStringLiteral("abcde"));
    EXPECT_EQ(small.Capacity(), 8);
    // Both a huge step and a zero step are refused with the overflow number, and the old step of 4
    // stays in force.
    EXPECT_EQ(SbErrorOf([&] { small.ChunkSize(1073741824); }), kErrOverflow);
    EXPECT_EQ(SbErrorOf([&] { small.ChunkSize(0); }), kErrOverflow);
    EXPECT_EQ(small.ChunkSize(), 4);
}

TEST(StringBuilder, InsertRemoveFindAtTheLimits)
{
    // A null insert selects Remove. Positions count from 0, and the position just past the end is
    // valid for inserting or for removing nothing. A refused edit leaves the text as it was.
    struct Edit { int32_t index; int32_t len; const char16_t* insert; const char16_t* result; long error; };
    const Edit edits[] = {
        {0, 0, u"x", u"xabc", 0},  {3, 0, u"x", u"abcx", 0},  {4, 0, u"x", u"abc", kErrSubscript},
        {-1, 0, u"x", u"abc", kErrSubscript},
        {1, 1, nullptr, u"ac", 0}, {3, 0, nullptr, u"abc", 0}, {2, 2, nullptr, u"abc", kErrSubscript},
        {-1, 1, nullptr, u"abc", kErrSubscript}, {0, -1, nullptr, u"abc", kErrSubscript},
        {4, 0, nullptr, u"abc", kErrSubscript}, {0, 3, nullptr, u"", 0},
    };
    for (const Edit& e : edits) {
        cStringBuilder sb = SbWith(QStringLiteral("abc"));
        const long err = SbErrorOf([&] {
            if (e.insert)
                sb.Insert(e.index, QString::fromUtf16(e.insert));
            else
                sb.Remove(e.index, e.len);
        });
        EXPECT_EQ(err, e.error) << e.index << "," << e.len;
        EXPECT_EQ(sb.toString(), QString::fromUtf16(e.result)) << e.index << "," << e.len;
        EXPECT_EQ(sb.Capacity(), 8192);
    }

    // Find counts from 1 and answers 0 for no match, unlike the edits above. A start of 0 searches
    // from the beginning, one past the end finds nothing, and compare 1 ignores case.
    struct Find { const char16_t* what; int32_t start; int32_t compare; int32_t at; };
    const cStringBuilder abc = SbWith(QStringLiteral("abc"));
    for (const Find f : {Find{u"c", 1, 0, 3}, {u"b", 0, 0, 2}, {u"B", 1, 0, 0}, {u"B", 1, 1, 2}, {u"z", 1, 0, 0},
                         {u"a", 2, 0, 0}, {u"c", 4, 0, 0}, {u"c", 99, 0, 0}})
        EXPECT_EQ(abc.Find(QString::fromUtf16(f.what), f.start, f.compare), f.at) << QString::fromUtf16(f.what).toStdString();

    // The spare room keeps old characters: they are never found.
    cStringBuilder six = SbWith(QStringLiteral("abcdef"));
    six.Remove(2, 2);
    EXPECT_EQ(six.toString(), QStringLiteral("abef"));
    // After the removal the old tail still follows the live text, as in "abef" then "ef", so a
    // search running past the length would find "fe" at 4.
    EXPECT_EQ(six.Find(QStringLiteral("fe"), 1, 0), 0);
    EXPECT_EQ(six.Find(QStringLiteral("ef"), 1, 0), 3);

    // A long insert grows the buffer and keeps both halves.
    cStringBuilder grow = SbWith(QStringLiteral("ab"));
    grow.InsertByVal(1, QString(9000, u'-'));
    EXPECT_EQ(grow.Length(), 9002);
    EXPECT_EQ(grow.Capacity(), 16384);
    EXPECT_EQ(grow.toString(), u'a' + QString(9000, u'-') + u'b');
}

} // namespace
