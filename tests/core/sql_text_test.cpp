#include "core/sql_text.h"

#include <gtest/gtest.h>

TEST(SqlQuote, DoublesSingleQuotes)
{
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
