#include "program_peer.h"

#include <gtest/gtest.h>

using namespace standin;

namespace {
QString F(const QString &number)
{
    return QString(15 - number.size(), QLatin1Char(' ')) + number;
}
} // namespace

TEST(ProgramObjects, RebuildsBatchesAndParts)
{
    ProgramObjects objects;
    // Nine points of two parts: 8 in "AddObj", the last in "ApplayObj"; the
    // mark "0" ends part 1 after its third point.
    QString batch = QStringLiteral("AddObj");
    for (int i = 0; i < 8; ++i)
        batch += F(QString::number(200 + i) + ".5") +
                 (i == 2 ? QStringLiteral("0") + F(QString::number(100 + i) + ".25").mid(1) : F(QString::number(100 + i) + ".25"));
    EXPECT_EQ(objects.Take(batch), std::nullopt);
    EXPECT_EQ(objects.Take(QStringLiteral("ApplayObj21") + F("208.5") + F("108.25")),
              QStringLiteral("object\t2\t9\t200.5 100.25, 201.5 101.25, 202.5 102.25 | 203.5 103.25, 204.5 104.25, "
                             "205.5 105.25, 206.5 106.25, 207.5 107.25, 208.5 108.25"));
    // Each object starts afresh; a single point.
    EXPECT_EQ(objects.Take(QStringLiteral("ApplayObj01") + F("1") + F("2")), QStringLiteral("object\t0\t1\t1 2"));
    // A count that does not match the pairs, and the main program's headers.
    EXPECT_TRUE(objects.Take(QStringLiteral("ApplayObj12") + F("1") + F("2"))->startsWith("error\tbad ApplayObj"));
    EXPECT_EQ(objects.Take(QStringLiteral("ApplayObj12;1")), std::nullopt);
    EXPECT_TRUE(ProgramObjects::IsExport(QStringLiteral("AddObj")));
    EXPECT_FALSE(ProgramObjects::IsExport(QStringLiteral("SetLink")));
}

TEST(TimedPokes, Lines)
{
    std::vector<TimedPoke> pokes;
    QString error;
    ASSERT_TRUE(ParseTimedPokes("# comment\n100 DdeItemName:  12.5  13\r\n\n2500 Item:Cursor x\n", pokes, error));
    ASSERT_EQ(pokes.size(), 2u);
    EXPECT_EQ(pokes[0].ms, 100);
    EXPECT_EQ(pokes[0].item, "DdeItemName");
    EXPECT_EQ(pokes[0].text, "  12.5  13");
    EXPECT_EQ(pokes[1].text, "Cursor x");
    for (const char *bad : {"x DdeItemName:1", "100 nocolon", "-5 I:t", "100"}) {
        pokes.clear();
        EXPECT_FALSE(ParseTimedPokes(bad, pokes, error)) << bad;
    }
}
