/*
 * Checks the helpers that prepare text for SQL statements, each with a table of inputs and exact
 * results. SqlQuote builds a complete literal and keeps the content, while the cleaning helpers
 * change the text itself: quotes become backticks, outer spaces go and the result may be cut to a
 * width. SqlText applies that cleaning to a QVariant.
 */
#include "core/sql_text.h"

#include <gtest/gtest.h>

TEST(SqlQuote, DoublesSingleQuotes)
{
    // The outer quotes are part of the result, so an empty text gives two quotes, and two quotes
    // give 2 x 2 + 2 = 6. Double quotes and backticks stay as they are.
    const struct {
        QString in;
        QString out;
    } cases[] = {
        {QString(), QStringLiteral("''")},
        {QStringLiteral("O'Brien"), QStringLiteral("'O''Brien'")},
        {QStringLiteral("''"), QStringLiteral("''''''")},
        {QStringLiteral("x'; DROP TABLE Gods; --"), QStringLiteral("'x''; DROP TABLE Gods; --'")},
        {QStringLiteral("김\"밥`"), QStringLiteral("'김\"밥`'")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SqlQuote(c.in), c.out) << qPrintable(c.in);
}

TEST(SqlCleaning, QuotesBecomeBackticks)
{
    // TickQuotes swaps characters one for one and keeps the length; CleanText also trims, but
    // spaces only, so the tabs stay.
    const struct {
        QString in;
        QString ticked;
        QString clean;
    } cases[] = {
        {QString(), QString(), QString()},
        {QStringLiteral("it's"), QStringLiteral("it`s"), QStringLiteral("it`s")},
        {QStringLiteral(" \"김'밥\" "), QStringLiteral(" `김`밥` "), QStringLiteral("`김`밥`")},
        {QStringLiteral("\ta'b\t"), QStringLiteral("\ta`b\t"), QStringLiteral("\ta`b\t")},
        {QStringLiteral("   "), QStringLiteral("   "), QString()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TickQuotes(c.in), c.ticked) << qPrintable(c.in);
        EXPECT_EQ(CleanText(c.in), c.clean) << qPrintable(c.in);
    }
}

TEST(SqlCleaning, CleanTextWidthCutsAfterTrimming)
{
    // Width counts columns, two for a Hangul syllable and one for a Latin letter. For "a가" at 2
    // the syllable would need column 3, so it is dropped whole. "ab cd" at 3 is cut to "ab " and
    // trimmed once more.
    const struct {
        QString in;
        int n;
        QString out;
    } cases[] = {
        {QString(), 5, QString()},
        {QStringLiteral("   가나다  "), 4, QStringLiteral("가나")},
        {QStringLiteral("  ab'cd"), 3, QStringLiteral("ab`")},
        {QStringLiteral("ab cd"), 3, QStringLiteral("ab")},
        {QStringLiteral("똠'"), 2, QStringLiteral("똠")},
        {QStringLiteral("a가"), 2, QStringLiteral("a")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CleanTextWidth(c.in, c.n), c.out) << qPrintable(c.in) << " to " << c.n;
}

TEST(SqlCleaning, SqlTextOfFieldValues)
{
    // Width 0 means no cut, and a null value gives an empty text. Numbers are turned into text
    // first and then cut like text, so 12345 at 3 gives 123.
    const struct {
        QVariant value;
        int width;
        QString out;
    } cases[] = {
        {QVariant(), 0, QString()},
        {QVariant(QMetaType(QMetaType::QString)), 4, QString()},
        {QStringLiteral("it's"), 0, QStringLiteral("it`s")},
        {QStringLiteral("  \"x\"  "), 0, QStringLiteral("`x`")},
        {QStringLiteral("가나다"), 4, QStringLiteral("가나")},
        {QStringLiteral("가나다"), 5, QStringLiteral("가나")},
        {QStringLiteral("ab cd"), 3, QStringLiteral("ab")},
        {QStringLiteral("O'Brien"), 2, QStringLiteral("O`")},
        {12345, 3, QStringLiteral("123")},
        {12.5, 0, QStringLiteral("12.5")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SqlText(c.value, c.width), c.out) << qPrintable(c.value.toString()) << " width " << c.width;
}
