// Import of text files by template: the field readers, the byte scan and the
// template files.
#include "import_test_support.h"

#include "platform/geo_error.h"
#include "survey/text_template.h"

namespace {

using Collect = CollectObjects<TextImportTarget>;

// A mask of a leading fixed text and wildcards up to `length`.
std::string Mask(const std::string &fixed, size_t length)
{
    return fixed + std::string(length - fixed.size(), MaskFillChar);
}

TemplateRow Row(const std::string &mask, std::initializer_list<std::pair<int, const char *>> fields)
{
    TemplateRow r;
    r[tcMask] = mask;
    for (const auto &[column, rule] : fields)
        r[size_t(column)] = rule;
    return r;
}

TextScanResult Scan(std::string_view data, const TextTemplate &tpl, Collect &out, bool xyAsAngles = false)
{
    return ScanTextFile(data, tpl, xyAsAngles, out);
}

TEST(TextTemplate, FieldTexts)
{
    const struct {
        std::string record;
        const char *rule;
        std::string text;
    } cases[] = {
        {"AB 12.5\xB0 C", "3 0", "12.5\xB0"},      // the token around a blank start
        {"x-12.5'y", "5 0", "-12.5'"},            // backwards over the sign
        {"abc 42", "9 0", ""},                    // a start outside the record
        {"abcdef", "5 100", "ef"},                // a length past the end is cut
        {"abcdef", "0 3", "abc"},                 // a start below 1 counts from 1
        {"abcdef", "7 2", ""},                    // a start past the end
        {"  1.5  rest", "1 7", "1.5"},            // blanks trimmed
    };
    for (const auto &c : cases)
        EXPECT_EQ(FieldText(c.record, ParseFieldRule(c.rule)), c.text) << c.record << " / " << c.rule;
    EXPECT_THROW(ParseFieldRule("12"), plat::GeoError);
    EXPECT_THROW(ParseFieldRule("1 2~*x"), plat::GeoError);
}

TEST(TextTemplate, FormulasApplyToCleanNumbersOnly)
{
    EXPECT_DOUBLE_EQ(ReadNumberField("1.234", ParseFieldRule("1 5~*1000")), 1234.0);
    EXPECT_DOUBLE_EQ(ReadNumberField("1.2x", ParseFieldRule("1 4~*1000")), 1.2);
    EXPECT_DOUBLE_EQ(ReadNumberField("10", ParseFieldRule("1 2~5")), 15.0); // no operator: "+"
    EXPECT_DOUBLE_EQ(ReadNumberField("10", ParseFieldRule("1 2~-0.5")), 9.5);
    EXPECT_DOUBLE_EQ(ReadNumberField("10", ParseFieldRule("1 2~/4")), 2.5);
    EXPECT_THROW(ReadNumberField("10", ParseFieldRule("1 2~/0")), plat::GeoError);
    EXPECT_DOUBLE_EQ(ReadAngleField("1234530", TemplateAngle::PackedDms), 123.0 + 45.0 / 60 + 30.0 / 3600);
    EXPECT_DOUBLE_EQ(ReadAngleField("12.5", TemplateAngle::Decimal), 12.5);
    EXPECT_THROW(ReadAngleField("12.5", TemplateAngle::PackedDms), plat::GeoError);
}

TEST(TextTemplate, ShorterMasksAreTriedFirstAtTheAdvancedPosition)
{
    // The 20-byte row comes first in the grid but is tried after the 10-byte
    // row, at the position the 10-byte match advanced to (its last byte).
    TextTemplate tpl;
    tpl.Rows = {Row(Mask("Q", 20), {{tcNomer, "1 3"}}), Row(Mask("P", 10), {{tcNomer, "1 3"}, {tcLine, "2 3~*10"}})};
    Collect out;
    const TextScanResult r = Scan("P12345678Qabcdefghijklmnopqrs", tpl, out);
    EXPECT_FALSE(r.Failed);
    ASSERT_EQ(out.objects.size(), 1u);
    EXPECT_EQ(out.Names(0), (std::vector<std::string>{"P12", "Qab"}));
    EXPECT_DOUBLE_EQ(out.objects[0][0].Line, 1230.0);
    // A mask longer than the rest of the data does not match there.
    Collect tail;
    Scan("xxQabc", tpl, tail);
    EXPECT_TRUE(tail.objects.empty());
}

TEST(TextTemplate, ByteOneAndSeparatorStartNewObjects)
{
    TextTemplate tpl;
    tpl.Rows = {Row(Mask("P", 2), {{tcNomer, "1 2"}})};
    Collect byOne;
    Scan("\x01P1P2\x01\x01P3\x01", tpl, byOne);
    ASSERT_EQ(byOne.objects.size(), 2u);
    EXPECT_EQ(byOne.Names(0), (std::vector<std::string>{"P1", "P2"}));
    EXPECT_EQ(byOne.Names(1), (std::vector<std::string>{"P3"}));

    tpl.Separator = "--";
    Collect bySeparator;
    Scan("--P1--P2 P3----", tpl, bySeparator);
    ASSERT_EQ(bySeparator.objects.size(), 2u);
    EXPECT_EQ(bySeparator.Names(1), (std::vector<std::string>{"P2", "P3"}));

    // Without a template nothing is read.
    Collect none;
    TextTemplate empty;
    empty.Rows = {TemplateRow{}};
    EXPECT_EQ(Scan("P1P2", empty, none).Points, 0u);
    EXPECT_TRUE(none.objects.empty());
}

TEST(TextTemplate, EveryQuantityLandsInItsField)
{
    TextTemplate tpl;
    tpl.Angle = TemplateAngle::PackedDms;
    // N  ANGLE   DIR     LINE  X       Y       V     DH   H
    tpl.Rows = {Row(Mask("#", 60), {{tcNomer, "2 4"},
                                    {tcUgol, "6 7"},
                                    {tcDirUgol, "14 7"},
                                    {tcLine, "22 5"},
                                    {tcX, "27 7"},
                                    {tcY, "35 7"},
                                    {tcVertUgol, "43 5"},
                                    {tcDeltaH, "49 4~/2"},
                                    {tcOtmetka, "54 5~+100"}})};
    const std::string line = "#A12 0900000 1800000 12.5 0553000 0373000 10000 1.50 20.25";
    Collect plane, geographic;
    Scan(line + std::string(60 - line.size(), ' '), tpl, plane);
    EXPECT_DOUBLE_EQ(plane.objects.at(0).at(0).DirUgol, 180.0);
    plane.objects[0][0].DirUgol = 0;
    ExpectRecords(plane.objects[0], {{"A12", 90.0, 1.0, 12.5, 0.75, 553000, 373000, 120.25}});
    // X and Y read as angles when the destination is latitude and longitude.
    Scan(line + std::string(60 - line.size(), ' '), tpl, geographic, true);
    EXPECT_DOUBLE_EQ(geographic.objects.at(0)[0].X, 55.5);
    EXPECT_DOUBLE_EQ(geographic.objects[0][0].Y, 37.5);
}

TEST(TextTemplate, AnErrorEndsTheFileKeepingWhatWasRead)
{
    TextTemplate tpl;
    tpl.Rows = {Row(Mask("P", 3), {{tcNomer, "1 2"}, {tcLine, "2 1~/0"}})};
    Collect out;
    const TextScanResult r = Scan("P1 P2 P3 ", tpl, out);
    EXPECT_TRUE(r.Failed);
    ASSERT_EQ(out.objects.size(), 1u);
    EXPECT_EQ(out.Names(0), (std::vector<std::string>{"P1"}));
    // A field rule that does not read fails only where its row matches.
    tpl.Rows = {Row(Mask("P", 3), {{tcNomer, "bad"}})};
    Collect none;
    EXPECT_FALSE(Scan("no match here", tpl, none).Failed);
    EXPECT_TRUE(Scan("P1 ", tpl, none).Failed);
}

TEST(TemplateFile, RoundTripIsByteExact)
{
    const std::string data = ReadFixture("two_masks.tpl");
    const TextTemplate tpl = ReadTemplateFile(data);
    EXPECT_EQ(tpl.Separator, "\xCE\xC1\xDA\xC5\xCA\xD2"); // "ОБЪЕКТ" in Windows-1251
    EXPECT_EQ(tpl.Angle, TemplateAngle::Decimal);
    ASSERT_EQ(tpl.Rows.size(), 2u);
    EXPECT_EQ(tpl.Rows[0][tcMask], Mask("P", 10));
    EXPECT_EQ(tpl.Rows[1][tcLine], "5 10~*1000");
    EXPECT_EQ(WriteTemplateFile(tpl), data);
}

TEST(TemplateFile, AnyLineEndReadsAndBadFormatsAreRefused)
{
    const std::string crlf = ReadFixture("two_masks.tpl");
    std::string lf, cr;
    for (size_t i = 0; i < crlf.size(); ++i) {
        if (crlf[i] == '\r' && i + 1 < crlf.size() && crlf[i + 1] == '\n')
            continue;
        lf += crlf[i];
        cr += crlf[i] == '\n' ? '\r' : crlf[i];
    }
    EXPECT_EQ(WriteTemplateFile(ReadTemplateFile(lf)), crlf);
    EXPECT_EQ(WriteTemplateFile(ReadTemplateFile(cr)), crlf);
    for (const char *bad : {"\r\n3\r\n", "\r\n-1\r\n", "\r\nx\r\n", "sep"})
        EXPECT_THROW(ReadTemplateFile(bad), plat::GeoError) << bad;
    // A last row cut short keeps empty cells.
    const TextTemplate cut = ReadTemplateFile("\r\n0\r\nmask\r\n1 2\r\n");
    ASSERT_EQ(cut.Rows.size(), 1u);
    EXPECT_EQ(cut.Rows[0][tcNomer], "1 2");
    EXPECT_EQ(cut.Rows[0][tcOtmetka], "");
}

// A template of MaxTemplateRows rows of the longest masks is within the
// largest file and reads; one row more, however short, is refused as a
// file that cannot be opened.
TEST(TemplateFile, AtMostMaxTemplateRowsAreRead)
{
    TextTemplate full;
    TemplateRow row{};
    row[tcMask] = std::string(MaxTemplateLine - 2, MaskFillChar);
    row[tcNomer] = "1 12";
    full.Rows.assign(MaxTemplateRows, row);
    const std::string bytes = WriteTemplateFile(full);
    ASSERT_LE(bytes.size(), MaxTemplateBytes);
    EXPECT_EQ(ReadTemplateFile(bytes).Rows.size(), MaxTemplateRows);

    std::string over = "\r\n0\r\n";
    for (size_t r = 0; r <= MaxTemplateRows; ++r)
        over += "m\r\n" + std::string(10, '\n');
    ASSERT_LT(over.size(), MaxTemplateBytes);
    try {
        ReadTemplateFile(over);
        ADD_FAILURE() << "read";
    } catch (const plat::GeoError &e) {
        EXPECT_STREQ(e.what(), kTemplateOpenError);
    }
}

TEST(TextTemplate, ImportsAFileByItsTemplateFile)
{
    // The fixture data has LF line ends and an object separator line.
    const TextTemplate tpl = ReadTemplateFile(ReadFixture("two_masks.tpl"));
    Collect out;
    const TextScanResult r = Scan(ReadFixture("two_masks.txt"), tpl, out);
    EXPECT_FALSE(r.Failed) << r.Error;
    ASSERT_EQ(out.objects.size(), 2u);
    EXPECT_EQ(out.Names(0), (std::vector<std::string>{"P1", "Q2"}));
    EXPECT_DOUBLE_EQ(out.objects[0][0].Line, 1234.0);
    EXPECT_EQ(out.Names(1), (std::vector<std::string>{"P3"}));
}

} // namespace
