// The export's object and its request texts.
#include "standalone/export_requests.h"

#include <gtest/gtest.h>

using namespace zemlar;

namespace {

std::vector<ExportRecord> Points(int n, const std::string &part = "1")
{
    std::vector<ExportRecord> rows;
    for (int i = 0; i < n; ++i)
        rows.push_back({part, 1000.0 + i, 2000.0 + i});
    return rows;
}

std::string Pair(double x, double y)
{
    return ExportPair(x, y, false, '.');
}

} // namespace

TEST(ExportRequests, PairIsEastingThenNorthingInFifteenCharacters)
{
    EXPECT_EQ(ExportPair(6200000.5, 13500000.25, false, '.'), "13500000.250000 6200000.500000");
    EXPECT_EQ(ExportPair(1.5, -2, false, ','), "      -2,000000       1,500000");
    // The part-end mark takes the blank in front of the northing.
    EXPECT_EQ(ExportPair(1.5, 2, true, '.'), "       2.0000000      1.500000");
}

TEST(ExportRequests, PartEndMarkNeverTakesADigitOrTheSign)
{
    struct Case {
        double x;
        const char *northing;
    } cases[] = {
        {12345678.123456, "012345678.12346"}, // 8 integer digits: one decimal less
        {-1234567.5, "0-1234567.50000"},
        {7654321.25, "07654321.250000"},
    };
    for (const Case &c : cases) {
        const std::string pair = ExportPair(c.x, 0, true, '.');
        ASSERT_EQ(pair.size(), 30u);
        EXPECT_EQ(pair.substr(15), c.northing) << c.x;
    }
}

TEST(ExportRequests, KindsAndBatches)
{
    struct Case {
        const char *what;
        std::vector<ExportRecord> rows;
        std::vector<std::string> prefixes; // each request's text up to its pairs
        std::vector<std::size_t> pairs;    // pairs each request carries
    };
    std::vector<ExportRecord> closed = Points(4);
    closed.push_back(closed.front());
    std::vector<ExportRecord> twoParts = Points(3);
    for (ExportRecord r : Points(3, "2"))
        twoParts.push_back(r);
    twoParts.push_back(twoParts[3]); // part 2 repeats its first point: not recognised
    const Case cases[] = {
        {"single point", Points(1), {"ApplayObj01"}, {1}},
        {"16 open points", Points(16), {"AddObj", "AddObj", "ApplayObj10"}, {8, 8, 0}},
        {"9 points", Points(9), {"AddObj", "ApplayObj11"}, {8, 1}},
        {"closed polygon", closed, {"ApplayObj24"}, {4}},
        {"second part's repeat", twoParts, {"ApplayObj17"}, {7}},
    };
    for (const Case &c : cases) {
        const std::vector<std::string> requests = ExportRequests(GatherExport(c.rows), '.');
        ASSERT_EQ(requests.size(), c.prefixes.size()) << c.what;
        for (std::size_t i = 0; i < requests.size(); ++i) {
            const std::size_t head = c.prefixes[i].size();
            EXPECT_EQ(requests[i].substr(0, head), c.prefixes[i]) << c.what;
            EXPECT_EQ(requests[i].size() - head, 30 * c.pairs[i]) << c.what;
        }
    }
    // The 9th point travels alone in "ApplayObj".
    const std::vector<std::string> nine = ExportRequests(GatherExport(Points(9)), '.');
    EXPECT_EQ(nine[1], "ApplayObj11" + Pair(1008, 2008));
}

TEST(ExportRequests, LastPointOfEachPartButTheLastCarriesTheMark)
{
    std::vector<ExportRecord> rows = Points(2);
    for (ExportRecord r : Points(2, "2"))
        rows.push_back(r);
    const ExportObject object = GatherExport(rows);
    EXPECT_EQ(object.PartEnd, (std::vector<bool>{false, true, false, false}));
    const std::string text = ExportRequests(object, '.').front();
    EXPECT_EQ(text, "ApplayObj14" + Pair(1000, 2000) + ExportPair(1001, 2001, true, '.') + Pair(1000, 2000) +
                        Pair(1001, 2001));
}

TEST(ExportRequests, ClosingDropsTheRepeatAndStartsAFreshReference)
{
    std::vector<ExportRecord> rows = Points(3);
    rows.push_back(rows[0]);
    for (ExportRecord r : Points(3, "2"))
        rows.push_back(r);
    rows.push_back(rows[4]);
    const ExportObject object = GatherExport(rows);
    EXPECT_EQ(object.Kind, kClosedPolygon);
    EXPECT_EQ(object.Records.size(), 6u);
    EXPECT_TRUE(GatherExport({}).Records.empty());
}
