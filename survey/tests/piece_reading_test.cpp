// The large-file readers fed a piece at a time give what they give on the
// whole file, wherever the pieces cut lines, numbers, masks and separators.
#include "import_test_support.h"

#include "survey/instrument_import.h"
#include "survey/survey_file_import.h"
#include "survey/text_template.h"

#include <algorithm>
#include <cstring>

namespace {

// The bytes of `data`, handed out in short reads of 1, 2 and 3 bytes in turn
// (a file may give fewer bytes than asked for before its end).
ByteSource ShortReads(std::string_view data)
{
    return [data, at = size_t(0), turn = size_t(0)](char *buf, size_t max) mutable {
        const size_t n = std::min({max, data.size() - at, turn++ % 3 + 1});
        std::memcpy(buf, data.data() + at, n);
        at += n;
        return n;
    };
}

// The bytes of `data`, as many as asked for each time.
ByteSource WholeReads(std::string data)
{
    return [data = std::move(data), at = size_t(0)](char *buf, size_t max) mutable {
        const size_t n = std::min(max, data.size() - at);
        std::memcpy(buf, data.data() + at, n);
        at += n;
        return n;
    };
}

// The piece sizes tried: every cut of a short record, and more than the file.
const size_t Pieces[] = {1, 2, 3, 4, 5, 7, 11, 64, 1 << 20};

TEST(PieceReading, Ta5RecordsAreTheWholeFilesRecords)
{
    const struct {
        std::string data;
        Ta5Form form;
    } cases[] = {
        {ReadFixture("2ta5_old.txt"), Ta5Form::Old},
        {ReadFixture("2ta5_new.txt"), Ta5Form::New},
        {ReadFixture("2ta5.txt"), Ta5Form::Five},
        // bare CR ends, a bad number abandoning its record, no end at the end
        {"Z 0 12 13 0 0\rN 1\r0 123456 0 1000000 900000\rN 2\r0 12x45 0 1 2\rN 3\r0 2000 0 3 4", Ta5Form::Five},
        {"N 7\r\n-2147483648 0 2147483647 1\r\nN 8\r\n99999999999 1 2 3", Ta5Form::New},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.data.substr(0, 40));
        const std::vector<TGeoPoint> whole = Parse2Ta5(c.data, c.form);
        ASSERT_FALSE(whole.empty());
        for (const size_t piece : Pieces) {
            SCOPED_TRACE("piece " + std::to_string(piece));
            std::vector<TGeoPoint> got;
            Parse2Ta5(ShortReads(c.data), c.form, [&got](const TGeoPoint &p) { got.push_back(p); }, piece);
            ExpectSame(got, whole);
        }
    }
}

TEST(PieceReading, Rec500SetsAreTheWholeFilesSets)
{
    std::string crOnly = ReadFixture("trimble.dat");
    std::replace(crOnly.begin(), crOnly.end(), '\n', '\r');
    const std::string fixture = ReadFixture("trimble.dat");
    for (const std::string &data : {fixture, crOnly, fixture.substr(0, fixture.size() - 7)}) {
        const std::vector<ImportedObject> whole = ParseTrimbleRec500(data);
        ASSERT_FALSE(whole.empty());
        for (const size_t piece : Pieces) {
            SCOPED_TRACE("piece " + std::to_string(piece));
            std::vector<ImportedObject> got;
            ParseTrimbleRec500(ShortReads(data), [&got](ImportedObject &&o) { got.push_back(std::move(o)); }, piece);
            ASSERT_EQ(got.size(), whole.size());
            for (size_t i = 0; i < got.size(); ++i)
                ExpectSame(got[i].Points, whole[i].Points);
        }
    }
}

TEST(PieceReading, PointSetsAreTheWholeFilesPointSets)
{
    using Whole = std::vector<TGeoPoint> (*)(std::string_view);
    using Pieces_ = std::vector<TGeoPoint> (*)(const ByteSource &, size_t);
    const struct {
        const char *fixture;
        Whole whole;
        Pieces_ pieces;
    } cases[] = {
        {"tc600.gsi", ParseTC600, ParseTC600},          {"ta3m.txt", ParseTa3M, ParseTa3M},
        {"3ta5.txt", Parse3Ta5, Parse3Ta5},             {"3ta5_lead.txt", Parse3Ta5, Parse3Ta5},
        {"sersel.kin", ParseSerselKin, ParseSerselKin}, {"topcon.txt", ParseTopconUser, ParseTopconUser},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fixture);
        const std::string fixture = ReadFixture(c.fixture);
        // The same lines with bare CR ends.
        std::string crOnly;
        for (size_t i = 0; i < fixture.size(); ++i)
            if (!(fixture[i] == '\n' && i > 0 && fixture[i - 1] == '\r'))
                crOnly += fixture[i] == '\n' ? '\r' : fixture[i];
        for (const std::string &data : {fixture, crOnly}) {
            const std::vector<TGeoPoint> whole = c.whole(data);
            ASSERT_FALSE(whole.empty());
            for (const size_t piece : Pieces) {
                SCOPED_TRACE("piece " + std::to_string(piece));
                ExpectSame(c.pieces(ShortReads(data), piece), whole);
            }
        }
    }
    for (const char *top : {"credo.top", "credo2.top"}) {
        SCOPED_TRACE(top);
        const std::string points = ReadFixture(top);
        const std::string outlines = ReadFixture(std::string(top) == "credo.top" ? "credo.abr" : "credo2.ABR");
        const std::vector<ImportedObject> whole = ParseCredoOutlines(ParseCredoPoints(points), outlines);
        ASSERT_FALSE(whole.empty());
        for (const size_t piece : Pieces) {
            SCOPED_TRACE("piece " + std::to_string(piece));
            const std::vector<ImportedObject> got =
                ParseCredoOutlines(ParseCredoPoints(ShortReads(points), piece), ShortReads(outlines), piece);
            ASSERT_EQ(got.size(), whole.size());
            for (size_t i = 0; i < got.size(); ++i) {
                EXPECT_EQ(got[i].Closed, whole[i].Closed);
                ExpectSame(got[i].Points, whole[i].Points);
            }
        }
    }
}

// A line longer than a reader holds is cut to MaxSourceLineBytes and the
// rest of it passed over; the lines after it come as they are, whatever
// line end it had and wherever the pieces cut it.
TEST(PieceReading, ALineTooLongToHoldIsCut)
{
    const std::string longLine(MaxSourceLineBytes + 1000, 'x');
    for (const char *end : {"\r\n", "\n", "\r"}) {
        const std::string data = "first\r\n" + longLine + end + "after\r\nlast";
        for (const size_t piece : {size_t(7), size_t(4096), size_t(1) << 20}) {
            SCOPED_TRACE("piece " + std::to_string(piece));
            std::vector<std::string> lines;
            ForEachLine(WholeReads(data), [&lines](std::string_view l) { lines.emplace_back(l); }, piece);
            ASSERT_EQ(lines.size(), 4u) << end;
            EXPECT_EQ(lines[0], "first");
            EXPECT_EQ(lines[1], std::string(MaxSourceLineBytes, 'x'));
            EXPECT_EQ(lines[2], "after");
            EXPECT_EQ(lines[3], "last");
        }
    }
    // Without an end, the cut line is the last.
    std::vector<std::string> lines;
    ForEachLine(WholeReads("a\n" + longLine), [&lines](std::string_view l) { lines.emplace_back(l); }, 4096);
    EXPECT_EQ(lines, (std::vector<std::string>{"a", std::string(MaxSourceLineBytes, 'x')}));
}

TEST(PieceReading, TemplateScanIsTheWholeFilesScan)
{
    using Collect = CollectObjects<TextImportTarget>;
    TextTemplate twoMasks = ReadTemplateFile(ReadFixture("two_masks.tpl"));
    // Masks across line ends, a separator, byte 1 and a bad rule that ends the scan.
    TextTemplate crossing;
    crossing.Separator = "--";
    TemplateRow a{};
    a[tcMask] = std::string("A") + std::string(3, MaskFillChar) + "\r\n" + std::string(4, MaskFillChar);
    a[tcNomer] = "2 3";
    a[tcX] = "7 4";
    TemplateRow b{};
    b[tcMask] = std::string("B") + std::string(2, MaskFillChar);
    b[tcNomer] = "2 2";
    TemplateRow bad{};
    bad[tcMask] = std::string("E") + MaskFillChar;
    bad[tcY] = "2";
    crossing.Rows = {a, b};
    TextTemplate failing = crossing;
    failing.Rows.push_back(bad);
    const struct {
        std::string data;
        const TextTemplate &tpl;
    } cases[] = {
        {ReadFixture("two_masks.txt"), twoMasks},
        {"A12\r\n1.25B7A34\r\n2.5--B8\x01" "B9A56\r\n 7.0--", crossing},
        {"A12\r\n1.25B7A34\r\n2.5--B8\x01" "B9A56\r\n 7.0--", failing},
        {"B1B2A12\r\n1.25E1B3", failing},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.data.substr(0, 40));
        Collect whole;
        const TextScanResult w = ScanTextFile(c.data, c.tpl, false, whole);
        ASSERT_GT(w.Points, 0u);
        for (const size_t piece : Pieces) {
            SCOPED_TRACE("piece " + std::to_string(piece));
            Collect got;
            const TextScanResult g = ScanTextFile(ShortReads(c.data), c.tpl, false, got, piece);
            EXPECT_EQ(g.Points, w.Points);
            EXPECT_EQ(g.Failed, w.Failed);
            EXPECT_EQ(g.Error, w.Error);
            ASSERT_EQ(got.objects.size(), whole.objects.size());
            for (size_t i = 0; i < got.objects.size(); ++i)
                ExpectSame(got.objects[i], whole.objects[i]);
        }
    }
}

} // namespace
