// What "&Экспорт" sends for the grid's rows: kinds, batches of eight pairs,
// the part-end mark.
#include "standalone/core/gis_texts.h"
#include "standalone/core/program_numbers.h"

#include <gtest/gtest.h>

using namespace standalone;

namespace {

// Builds n rows labelled "<part>-<i>" with X = 1000+i and Y = 2000+i; for example, the third row
// of part "1" is {"1-3", "1002", "2002"}.
std::vector<GridRow> Rows(int n, const std::string &part = "1")
{
    std::vector<GridRow> rows;
    for (int i = 0; i < n; ++i)
        rows.push_back({part + "-" + std::to_string(i + 1), std::to_string(1000 + i), std::to_string(2000 + i)});
    return rows;
}

// Runs the rows through GatherExport with a default ProgramSystems and returns the texts
// ExportRequests builds from that result.
std::vector<std::string> Requests(const std::vector<GridRow> &rows)
{
    ProgramSystems plan;
    return ExportRequests(GatherExport(plan, rows));
}

} // namespace

TEST(ExportRequests, KindsAndBatches)
{
    std::vector<GridRow> closed = Rows(4);
    // Repeating the first row closes the ring, yet the case expects four pairs, so the repeated
    // point is not sent.
    closed.push_back(closed.front());
    std::vector<GridRow> twoParts = Rows(3);
    for (const GridRow &r : Rows(3, "2"))
        twoParts.push_back(r);
    twoParts.push_back(twoParts[3]); // part 2 repeats its first point: not recognised
    std::vector<GridRow> withEmpty = Rows(2);
    // A "*" label with empty X and Y is the grid's empty row.
    withEmpty.push_back({"*", "", ""});
    const struct {
        const char *what;
        std::vector<GridRow> rows;
        std::vector<std::string> heads; // each request up to its pairs
        std::vector<std::size_t> pairs;
    } cases[] = {
        {"single point", Rows(1), {"ApplayObj01"}, {1}},
        {"16 open points", Rows(16), {"AddObj", "AddObj", "ApplayObj10"}, {8, 8, 0}},
        {"9 points", Rows(9), {"AddObj", "ApplayObj11"}, {8, 1}},
        {"closed polygon", closed, {"ApplayObj24"}, {4}},
        {"second part's repeat", twoParts, {"ApplayObj17"}, {7}},
        {"empty row left out", withEmpty, {"ApplayObj12"}, {2}},
    };
    for (const auto &c : cases) {
        const std::vector<std::string> requests = Requests(c.rows);
        ASSERT_EQ(requests.size(), c.heads.size()) << c.what;
        for (std::size_t i = 0; i < requests.size(); ++i) {
            // Only the request's head is matched as a prefix; everything after it must be 30
            // characters per pair, e.g. 240 for a batch of eight.
            const std::size_t head = c.heads[i].size();
            EXPECT_EQ(requests[i].substr(0, head), c.heads[i]) << c.what;
            EXPECT_EQ(requests[i].size() - head, 30 * c.pairs[i]) << c.what;
        }
    }
    // Nine points give a second request with only the ninth point (index 8), written Y first:
    // 2008, then 1008.
    EXPECT_EQ(Requests(Rows(9))[1], "ApplayObj11" + FormatPair(2008, 1008));
}

TEST(ExportRequests, LastPointOfEachPartButTheLastCarriesTheMark)
{
    std::vector<GridRow> rows = Rows(2);
    for (const GridRow &r : Rows(2, "2"))
        rows.push_back(r);
    // Part 1's last point (1001, 2001) carries the mark, its X field's first character replaced by
    // "0"; part 2's last point is written plainly.
    EXPECT_EQ(Requests(rows).front(), "ApplayObj14" + FormatPair(2000, 1000) + FormatLocaleNumber(2001, 6) +
                                          "0" + FormatLocaleNumber(1001, 6).substr(1) + FormatPair(2000, 1000) +
                                          FormatPair(2001, 1001));
}
