#include "standalone/core/gis_texts.h"
#include "standalone/core/program_numbers.h"

#include "platform/cp1251.h"
#include "platform/geo_error.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace standalone;

namespace {

std::string Cp(const std::string &utf8)
{
    return plat::Utf8ToCp1251(utf8);
}

// A 15-character field.
std::string F(const std::string &number)
{
    return std::string(15 - number.size(), ' ') + number;
}

// A record of an "_ApplayGeo" reply.
std::string Rec(int part, const std::string &y, const std::string &x)
{
    std::string p = std::to_string(part);
    return std::string(4 - p.size(), ' ') + p + F(y) + F(x);
}

struct LocaleGuard {
    explicit LocaleGuard(char c) { SetLocaleSeparator(c); }
    ~LocaleGuard() { SetLocaleSeparator('.'); }
};

// The window, as the poke handler sees it.
struct FakeWindow : PokeTarget {
    ProgramSystems systems;
    bool build = false;
    std::vector<std::string> log;
    ProgramSystems &Systems() override { return systems; }
    bool BuildChecked() const override { return build; }
    void BuildNextPoint(const std::string &X, const std::string &Y, const std::string &data) override
    {
        log.push_back("build " + X + "|" + Y + "|" + data);
    }
    void SetCaption(const std::string &utf8) override { log.push_back("caption " + utf8); }
    void SetRowCount(int rows) override { log.push_back("rows " + std::to_string(rows)); }
    void UpdateAreaCaption() override { log.push_back("area"); }
    void SelectLastRow() override { log.push_back("last row"); }
};

} // namespace

TEST(ZoneFile, ProgramLineRules)
{
    std::string file;
    {
        FILE *f = fopen(PROGRAM_TEST_DATA "MapInfow.prj", "rb");
        ASSERT_TRUE(f);
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, f)) > 0)
            file.append(buf, n);
        fclose(f);
    }
    // Gauss-Krueger: the heading line and the line without '", 8' are skipped.
    ZoneLists gk = ReadZoneFile(file, psGK);
    ASSERT_EQ(gk.Names.size(), 2u);
    EXPECT_EQ(gk.Names[0], "Пулково 1942 GK зона 12");
    ASSERT_EQ(gk.Clauses.size(), 4u);
    EXPECT_EQ(gk.Clauses[0], kPlanClause);
    // Two blanks after "Earth Projection": the copy starts at the comma's blank.
    EXPECT_EQ(gk.Clauses[1], "Earth Projection  8, 1001, 7, 69, 0, 1, 12500000, 0"
                             " Bounds (-20000000,-20000000) (20000000,20000000)");
    EXPECT_EQ(gk.Clauses.back(), "Earth");
    EXPECT_EQ(gk.Selected, -1); // index 2 does not exist

    ZoneLists w3 = ReadZoneFile(file, psW3);
    ASSERT_EQ(w3.Names.size(), 2u);
    EXPECT_EQ(w3.Names[1], "1963_W3 зона 3");
    EXPECT_EQ(w3.Selected, -1);

    // Systems without zones take no line but keep the plan and Earth clauses.
    for (int dest : {psPlan, psQXD, psLatLong}) {
        ZoneLists z = ReadZoneFile(file, dest);
        EXPECT_TRUE(z.Names.empty());
        EXPECT_EQ(z.Clauses, (std::vector<std::string>{kPlanClause, kEarthClause}));
    }

    // With enough lines the item at the destination's index is selected; a
    // clause is cut to 100 characters of the line.
    std::string many;
    for (int i = 0; i < 4; ++i)
        many += Cp("\"1963_L6 зона " + std::to_string(i + 1) + "\", 8, 1001, 7, " + std::string(120, '1') + "\n");
    ZoneLists l6 = ReadZoneFile(many, psL);
    EXPECT_EQ(l6.Selected, -1); // 4 items, index 5 missing
    many += Cp("\"1963_L6 зона 5\", 8\n\"1963_L6 зона 6\", 8\n");
    l6 = ReadZoneFile(many, psL);
    EXPECT_EQ(l6.Selected, psL);
    EXPECT_EQ(l6.Clauses[1].size(), std::string("Earth Projection ").size() + 100 +
                                        std::string(" Bounds (-20000000,-20000000) (20000000,20000000)").size());

    // The file in a folder: a missing file keeps the lists.
    ProgramSystems s;
    s.Dest = psGK;
    s.ClauseList = {"kept"};
    EXPECT_FALSE(LoadZoneList(s, "/nonexistent/"));
    EXPECT_EQ(s.ClauseList, std::vector<std::string>{"kept"});
    EXPECT_TRUE(LoadZoneList(s, PROGRAM_TEST_DATA));
    EXPECT_EQ(s.ZoneNames.size(), 2u);
    EXPECT_EQ(s.ClauseList.size(), 4u);
}

TEST(StartReplies, WindowAndFolder)
{
    EXPECT_EQ(ParseMapinfoWndReply("123456"), 123456);
    EXPECT_EQ(ParseMapinfoWndReply(""), 0);
    EXPECT_EQ(ParseMapinfoWndReply("12ab"), 0);
    EXPECT_EQ(ParseSetLinkReply("SetLinkOk"), std::string());
    EXPECT_EQ(ParseSetLinkReply("SetLinkOk/opt/gis/"), std::string("/opt/gis/"));
    EXPECT_EQ(ParseSetLinkReply(Cp("SetLinkOk/папка/")), std::string("/папка/"));
    EXPECT_EQ(ParseSetLinkReply("Error"), std::nullopt);
    EXPECT_EQ(ParseSetLinkReply("SetLinkOk" + std::string(300, 'a'))->size(), 250u);
}

TEST(ApplayGeoReply, SystemsZonesAndRecords)
{
    // " зона 13" at characters 12 to 19: the zone is among characters 17 to 19.
    const std::string gk = Cp("Пулково42GK зона 13:") + "   3" + Rec(1, "13500100.5", "6770000.25") +
                           Rec(1, "13500200", "6770100") + Rec(2, "13500300", "6770200");
    GeoReply r = ParseApplayGeoReply(gk);
    EXPECT_EQ(r.System, psGK);
    EXPECT_EQ(r.ZoneText, "13");
    EXPECT_EQ(r.CaptionPiece, " зона 13");
    ASSERT_EQ(r.Count, 3);
    EXPECT_EQ(r.Records[0].Easting, F("13500100.5"));
    EXPECT_EQ(r.Records[0].Northing, F("6770000.25"));

    ProgramSystems s;
    s.Source = psW;
    ApplyGeoReplySystem(s, r);
    EXPECT_EQ(s.Source, psGK);
    EXPECT_TRUE(s.TrapEnabled);
    EXPECT_EQ(s.S.Zone, 13.0);
    EXPECT_EQ(s.S.L0, 75.0);
    EXPECT_EQ(s.S.FE, 500000.0);
    EXPECT_EQ(s.SourceCaptions[psGK], "Гаусса - Крюгера (Пулково 1942) зона 13");

    // Parts 1, 1, 2 label the rows 1-1, 1-2, 2-1; the plan destination only rewrites.
    std::vector<ImportRow> rows;
    ImportRows(s, r, [&](int, const ImportRow &row) { rows.push_back(row); });
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].Label, "1-1");
    EXPECT_EQ(rows[1].Label, "1-2");
    EXPECT_EQ(rows[2].Label, "2-1");
    EXPECT_EQ(rows[0].X, "    6770000.250");
    EXPECT_EQ(rows[0].Y, "   13500100.500");

    // 1963 system: the piece is characters 17 to 24, its 8th character a
    // digit or a blank; the zone is its last three characters.
    const std::string w3 = Cp("Система631963_W3 зона 2x:") + "   0";
    r = ParseApplayGeoReply(w3);
    EXPECT_EQ(r.System, psW3);
    EXPECT_EQ(r.Count, 0);
    ApplyGeoReplySystem(s, r);
    EXPECT_FALSE(s.TrapEnabled);
    EXPECT_EQ(s.Source, psW3);
    EXPECT_EQ(s.S.Zone, 2.0);
    EXPECT_EQ(s.S.L0, 6.0);

    // Latitude and longitude: the last item, no zone.
    r = ParseApplayGeoReply(Cp("Долгота / Широта:") + "   1" + Rec(1, "74.8", "61.1"));
    ApplyGeoReplySystem(s, r);
    EXPECT_EQ(s.Source, psLatLong);
    EXPECT_EQ(s.S.Zone, 0.0);
    EXPECT_EQ(s.S.FE, 0.0);

    // An empty reply: nothing recognised, count 0; a zone source falls back to plan.
    s.Source = psGK;
    r = ParseApplayGeoReply("");
    ApplyGeoReplySystem(s, r);
    EXPECT_EQ(s.Source, psPlan);
    EXPECT_EQ(r.Count, 0);
    s.Source = psQXD;
    ApplyGeoReplySystem(s, r);
    EXPECT_EQ(s.Source, psQXD);
}

TEST(ApplayGeoReply, BadCountsAndParts)
{
    // A count beyond the records held is cut to them; a count that is not a number is 0.
    GeoReply r = ParseApplayGeoReply(std::string("x:") + "9999" + Rec(1, "1", "2"));
    EXPECT_EQ(r.Count, 1);
    EXPECT_EQ(ParseApplayGeoReply("x:abcd" + Rec(1, "1", "2")).Count, 0);
    EXPECT_EQ(ParseApplayGeoReply("x:  -3" + Rec(1, "1", "2")).Count, 0);

    // A part that is not an integer: the conversion error; rows before it stay.
    r = ParseApplayGeoReply(std::string("x:") + "   2" + Rec(1, "1", "2") + "  a " + F("3") + F("4"));
    ASSERT_EQ(r.Count, 2);
    ProgramSystems s;
    int made = 0;
    EXPECT_THROW(ImportRows(s, r, [&](int, const ImportRow &) { ++made; }), plat::GeoError);
    EXPECT_EQ(made, 1);
}

TEST(Pokes, CursorUnderCommaLocale)
{
    LocaleGuard comma(',');
    FakeWindow w;
    const std::string poke = "Cursor" + F("477.702") + F("1088.678");
    // The separators are the locale's after the replacement; the fields still read.
    EXPECT_EQ(ReplaceSeparators(poke, ','), "Cursor" + F("477,702") + F("1088,678"));
    EXPECT_EQ(HandlePoke(w, poke, ','), std::nullopt);
    ASSERT_EQ(w.log.size(), 1u);
    EXPECT_EQ(w.log[0], "caption X=       1088.678  Y=        477.702");

    // With "Построение" the construction step gets the data from character 37.
    w.build = true;
    w.log.clear();
    HandlePoke(w, poke + "1" + F("10.5") + F("20"), ',');
    ASSERT_EQ(w.log.size(), 1u);
    EXPECT_EQ(w.log[0], "build        1088.678|        477.702|1" + F("10,5") + F("20"));
    EXPECT_TRUE(PokeWaitsForCommand(poke, true));
    EXPECT_FALSE(PokeWaitsForCommand(poke, false));
}

TEST(Pokes, CoordSysApplayGeoOkAndPairs)
{
    FakeWindow w;
    HandlePoke(w, "       5" + Cp("CoordSys Earth Projection 8, 1001 (Пулково 1942) GK зона 14 "), '.');
    EXPECT_EQ(w.log[0], "rows 6");
    EXPECT_TRUE(w.systems.TrapEnabled);
    EXPECT_EQ(w.systems.Source, psGK);
    EXPECT_EQ(w.systems.S.Zone, 14.0);
    EXPECT_EQ(w.systems.S.L0, 81.0);
    EXPECT_EQ(w.systems.SourceCaptions[psGK], "Гаусса - Крюгера (Пулково 1942) зона 14");

    // Another system: the trap off, the Gauss-Krueger source back to plan.
    // A count that is not a number keeps the minimum grid.
    w.log.clear();
    HandlePoke(w, "xx      CoordSys NonEarth", '.');
    EXPECT_EQ(w.log[0], "rows 2");
    EXPECT_FALSE(w.systems.TrapEnabled);
    EXPECT_EQ(w.systems.Source, psPlan);
    EXPECT_TRUE(PokeWaitsForCommand("CoordSys", false));

    w.log.clear();
    HandlePoke(w, "ApplayGeoOk", '.');
    EXPECT_EQ(w.log, (std::vector<std::string>{"area", "last row"}));

    // A 30-character pair in plan coordinates: both rewritten with 6 decimals.
    w.systems.CoordDecimals = 3;
    const std::optional<std::string> answer = HandlePoke(w, F("13500000.5") + F("6770000.25"), '.');
    EXPECT_EQ(answer, F("13500000.500000") + F("6770000.250000"));
    EXPECT_EQ(w.systems.CoordDecimals, 3);
    EXPECT_FALSE(PokeWaitsForCommand("123", true));
}

TEST(Export, RequestTexts)
{
    auto records = [](int n, int parts = 1) {
        ExportObject o;
        for (int i = 0; i < n; ++i)
            o.Records.push_back({std::to_string(1 + i * parts / n), 100.0 + i, 200.0 + i});
        return o;
    };
    // A single point: one request, kind 0 and one pair.
    ExportObject one = records(1);
    one.Kind = ekPoint;
    EXPECT_EQ(ExportRequests(one), (std::vector<std::string>{"ApplayObj01" + F("200.000000") + F("100.000000")}));

    // 16 open points: two batches of 8, then "ApplayObj" 1 0 with no pair.
    std::vector<std::string> sixteen = ExportRequests(records(16));
    ASSERT_EQ(sixteen.size(), 3u);
    EXPECT_EQ(sixteen[0].substr(0, 6), "AddObj");
    EXPECT_EQ(sixteen[0].size(), 6u + 8 * 30);
    EXPECT_EQ(sixteen[1].substr(6, 30), F("208.000000") + F("108.000000"));
    EXPECT_EQ(sixteen[2], "ApplayObj10");

    // 9 points: one batch, then kind 1, count 1 and the last pair.
    std::vector<std::string> nine = ExportRequests(records(9));
    ASSERT_EQ(nine.size(), 2u);
    EXPECT_EQ(nine[1], "ApplayObj11" + F("208.000000") + F("108.000000"));

    // Two parts: the last point of part 1 carries the mark in its northing.
    ExportObject two = records(4, 2);
    two.Kind = ekPolygon;
    const std::string t = ExportRequests(two)[0];
    EXPECT_EQ(t, "ApplayObj24" + F("200.000000") + F("100.000000") + F("201.000000") + "0" +
                     F("101.000000").substr(1) + F("202.000000") + F("102.000000") + F("203.000000") +
                     F("103.000000"));

    // The locale's separator in every number sent.
    LocaleGuard comma(',');
    EXPECT_EQ(ExportRequests(one)[0], "ApplayObj01" + F("200,000000") + F("100,000000"));
    EXPECT_EQ(RecalcObjRequest(true, 1.5, -2, "Earth"), "RecalcObj1" + F("1,500000") + F("-2,000000") + "Earth");
}

// Every value sent in a coordinate field must fit its 15 characters, and a
// northing that carries the part-end mark must leave its first one blank;
// otherwise the overflow error comes instead of any request.
TEST(Export, ValuesThatDoNotFitTheirFieldsAreRefused)
{
    const std::string overflow = plat::OverflowText;
    auto refusal = [&](const std::function<void()> &make) {
        try {
            make();
        } catch (const plat::GeoError &e) {
            return std::string(e.what());
        }
        return std::string();
    };
    // The point under test is point 2 of part 1; `partEnd` puts a part 2
    // after it, so that its northing carries the mark.
    const struct {
        const char *what;
        double X, Y;
        bool partEnd;
        const char *sent; // the point's pair as sent; nullptr: refused
    } cases[] = {
        {"easting of 8 integer digits", 100, 12345678.123456, false, "12345678.123456     100.000000"},
        {"easting of 9 integer digits", 100, 123456789, false, nullptr},
        {"easting rounded up to 9 digits", 100, 99999999.9999996, false, nullptr},
        {"negative easting of 7 digits", 100, -1234567.5, false, "-1234567.500000     100.000000"},
        {"negative easting of 8 digits", 100, -12345678, false, nullptr},
        {"northing of 8 digits", 12345678.123456, 5, false, "       5.00000012345678.123456"},
        {"northing of 9 digits", 123456789, 5, false, nullptr},
        {"8-digit northing at a part end", 12345678.123456, 5, true, nullptr},
        {"negative 7-digit northing at a part end", -1234567.5, 5, true, nullptr},
        {"7-digit northing at a part end", 1234567.5, 5, true, "       5.00000001234567.500000"},
        {"negative 6-digit northing at a part end", -123456.5, 5, true, "       5.0000000-123456.500000"},
        {"8-digit easting at a part end", 100, 12345678.5, true, "12345678.5000000    100.000000"},
    };
    for (const auto &c : cases) {
        ExportObject o;
        o.Records = {{"1", 1, 2}, {"1", c.X, c.Y}};
        if (c.partEnd)
            o.Records.push_back({"2", 3, 4});
        std::vector<std::string> requests;
        EXPECT_EQ(refusal([&] { requests = ExportRequests(o); }), c.sent ? "" : overflow) << c.what;
        if (c.sent) {
            ASSERT_EQ(requests.size(), 1u) << c.what;
            EXPECT_EQ(requests[0].substr(11 + 30, 30), c.sent) << c.what;
        }
    }

    // A value that does not fit in a later batch: no request at all, not
    // even the batches before it.
    ExportObject nine;
    for (int i = 0; i < 9; ++i)
        nine.Records.push_back({"1", 100.0 + i, 200.0 + i});
    nine.Records.back().Y = 123456789;
    EXPECT_EQ(refusal([&] { (void)ExportRequests(nine); }), overflow);

    // The shifts of "RecalcObj" are the same fields.
    EXPECT_EQ(RecalcObjRequest(false, 12345678.5, -1234567.5, "Earth"),
              "RecalcObj0" + F("12345678.500000") + F("-1234567.500000") + "Earth");
    EXPECT_EQ(refusal([] { (void)RecalcObjRequest(false, 123456789, 0, "Earth"); }), overflow);
    EXPECT_EQ(refusal([] { (void)RecalcObjRequest(false, 0, -12345678, "Earth"); }), overflow);

    // The locale's separator takes the place of the point: the widths hold.
    LocaleGuard comma(',');
    EXPECT_EQ(CoordinateField(12345678.123456), "12345678,123456");
    EXPECT_EQ(refusal([] { (void)CoordinateField(-12345678); }), overflow);
}

TEST(Export, GatherClosingAndParts)
{
    ProgramSystems s; // plan to plan
    auto row = [](const char *label, const char *x, const char *y) { return GridRow{label, x, y}; };
    // A polygon whose last row repeats the first: the repeat is not sent, kind 2.
    ExportObject o = GatherExport(s, {row("1-1", "0", "0"), row("1-2", "0", "100"), row("*", "", ""),
                                       row("1-3", "100", "100"), row("1-4", "0", "0")});
    EXPECT_EQ(o.Kind, ekPolygon);
    ASSERT_EQ(o.Records.size(), 3u);
    EXPECT_EQ(o.Records[2].X, 100.0);

    // Only the second part repeats its first point: the reference is still
    // part 1's first record, so nothing closes.
    o = GatherExport(s, {row("1-1", "0", "0"), row("1-2", "0", "100"), row("2-1", "50", "50"),
                         row("2-2", "60", "60"), row("2-3", "50", "50")});
    EXPECT_EQ(o.Kind, ekLine);
    EXPECT_EQ(o.Records.size(), 5u);
    EXPECT_EQ(o.Records[2].Part, "2");

    o = GatherExport(s, {row("1-1", "5", "6")});
    EXPECT_EQ(o.Kind, ekPoint);
    EXPECT_TRUE(GatherExport(s, {row("*", "", "")}).Records.empty());
    // A label without "-" has an empty part text.
    EXPECT_EQ(GatherExport(s, {row("7", "1", "1")}).Records[0].Part, "");
}

TEST(Recalc, ClauseChoice)
{
    ProgramSystems s;
    EXPECT_THROW(RecalcClause(s), plat::GeoError); // the projection file was never read
    s.ClauseList = {kPlanClause, "zone 1", "zone 2", kEarthClause};
    EXPECT_EQ(RecalcClause(s), kPlanClause);
    s.Dest = psLatLong;
    EXPECT_EQ(RecalcClause(s), kEarthClause);
    s.Dest = psGK;
    s.ZoneIndex = 1;
    EXPECT_EQ(RecalcClause(s), "zone 2");
    s.ZoneIndex = 3;
    EXPECT_THROW(RecalcClause(s), plat::GeoError);
}
