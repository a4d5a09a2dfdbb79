/*
 * Tests the fifteen catalogue columns of a TGeoPoint. DataToString shows a field as text,
 * SetFieldFromText stores text back, FormatFieldNumber and GField::Rumb format numbers and rhumbs,
 * ChangeData applies an arithmetic step to one column, and CatalogueColumns keeps the chosen and
 * available column lists with OK and Cancel. Each test starts from default parameters with
 * ShowFractions off and a zero point, so zero values show as empty text unless FillEmpty is set.
 */
#include "survey/fields.h"
#include "survey/params.h"

#include "platform/geo_error.h"

#include <gtest/gtest.h>

namespace {

class FieldsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetDefaultParams();
        Params().ShowFractions = false;
        p = ZeroPoint();
    }
    TGeoPoint p;
};

// Angles are shown as degrees.minutes.seconds: 45.508 is 45 degrees, 30.48 minutes, 28.8 seconds,
// rounded to "045.30.29"; coordinates keep two decimals, so 7221267.766 shows as .77.
TEST_F(FieldsTest, DataToStringOfTheFifteenColumns)
{
    CatalogueColumns cols;
    p.Nomer.setUtf8(" 12а ");
    p.Ugol = 45.508;
    p.IsprUgol = 90;
    p.DirUgol = 135;
    p.Line = 100.005;
    p.DX = -70.71;
    p.DY = 70.71;
    p.IsprDX = -70.7;
    p.IsprDY = 70.72;
    p.X = 6664862.5071;
    p.Y = 7221267.766;
    p.VertUgol = -1.5;
    p.DeltaH = 1.25f;
    p.Otmetka = 150.1f;
    const char *expected[FieldCount] = {
        "12а", "045.30.29", "090.00.00", "135.00.00", " ЮВ:045.00.00", "100.00", "-70.71", "70.71",
        "-70.70", "70.72", "6664862.51", "7221267.77", "-001.30.00", "1.25", "150.10"};
    for (int i = 0; i < FieldCount; ++i)
        EXPECT_EQ(cols.Field(i).DataToString(&p, i), expected[i]) << i;
    // A null point or a column index past the last (15) gives empty text instead of failing.
    EXPECT_EQ(cols.Field(0).DataToString(nullptr, 0), "");
    EXPECT_EQ(cols.Field(0).DataToString(&p, 15), "");
}

TEST_F(FieldsTest, SetFieldFromTextIsTheInverseOfDataToString)
{
    // Each column's text, stored and shown again, gives the same text.
    CatalogueColumns cols;
    const char *texts[FieldCount] = {
        "12а", "045.30.29", "090.00.00", "135.00.00", "", "100.00", "-70.71", "70.71",
        "-70.70", "70.72", "6664862.51", "7221267.77", "-001.30.00", "1.25", "150.10"};
    for (int i = 0; i < FieldCount; ++i) {
        // The rhumb column (4) is skipped, since its text comes from the directional angle rather
        // than from stored text.
        if (CatalogueField(i) == CatalogueField::Rumb)
            continue;
        SetFieldFromText(p, CatalogueField(i), texts[i]);
        EXPECT_EQ(cols.Field(i).DataToString(&p, i), texts[i]) << i;
    }
    // The rhumb is never edited; it follows the directional angle.
    SetFieldFromText(p, CatalogueField::Rumb, " СВ:010.00.00");
    // Setting rumb text leaves DirUgol at 135.
    EXPECT_EQ(p.DirUgol, 135.0);
}

TEST_F(FieldsTest, SetFieldFromTextLimitsAndErrors)
{
    SetFieldFromText(p, CatalogueField::Nomer, "абвгдежзийклмн"); // 14 letters: 12 are kept
    EXPECT_EQ(p.Nomer.utf8(), "абвгдежзийкл");
    EXPECT_THROW(SetFieldFromText(p, CatalogueField::Nomer, "a\u2603"), plat::GeoError);
    EXPECT_EQ(p.Nomer.utf8(), "абвгдежзийкл") << "a name that cannot be stored leaves the old one";
    SetFieldFromText(p, CatalogueField::Line, "abc"); // unreadable text reads as 0
    EXPECT_EQ(p.Line, 0.0);
}

TEST_F(FieldsTest, ZeroIsEmptyUnlessFillEmpty)
{
    CatalogueColumns cols;
    // Column 10 is X, still zero here, so it shows empty until FillEmpty is set.
    EXPECT_EQ(cols.Field(10).DataToString(&p, 10), "");
    Params().FillEmpty = true;
    EXPECT_EQ(cols.Field(10).DataToString(&p, 10), "0.00");
    EXPECT_EQ(cols.Field(1).DataToString(&p, 1), "000.00.00");
}

TEST_F(FieldsTest, NumberForm)
{
    struct Case {
        double v;
        int width, decimals;
        const char *text;
    };
    const Case cases[] = {
        {12345678901.0, 10, 2, "1.23456789E+10"},   // eleven integer digits in width 10
        {7221267.765, 13, 3, "7221267.765"},
        {6664862.5071, 8, 3, "6664862.500"},        // beyond the significant digits: zeros
        {0.125, 10, 2, "0.12"},                     // tie to even
        {-0.001, 10, 2, "0.00"},
        {5.5, 0, 1, "5.5"},                         // width 0: no limit
        {1e300, 10, 2, "1E+300"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FormatFieldNumber(c.v, c.width, c.decimals, true), c.text) << c.v;
}

TEST_F(FieldsTest, RumbOfTheEightSectors)
{
    struct Case {
        double a;
        const char *text;
    };
    // The rhumb is the sector name plus the angle from the nearer of 0 and 180 degrees: 200 gives
    // 20 and 300 gives 60. On an axis only the name is shown, and 0 gives nothing at all unless
    // FillEmpty is set.
    const Case cases[] = {
        {0, ""}, {30, " СВ:030.00.00"}, {90, "  В:"}, {135, " ЮВ:045.00.00"}, {180, "  Ю:"},
        {200, " ЮЗ:020.00.00"}, {270, "  З:"}, {300, " СЗ:060.00.00"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GField::Rumb(c.a), c.text) << c.a;
    Params().FillEmpty = true;
    EXPECT_EQ(GField::Rumb(0), "  С:000.00.00");
    EXPECT_EQ(GField::Rumb(90), "  В:000.00.00");
}

// '*' multiplies and '+' adds the value to the column's field. An unknown operation or column 0 or
// 15 changes nothing and does not throw. Column 4 acts on DirUgol.
TEST_F(FieldsTest, ChangeData)
{
    p.X = 10;
    p.Otmetka = 2;
    GField::ChangeData(&p, 10, '*', 0); // value 0: nothing, also for "*"
    EXPECT_EQ(p.X, 10);
    GField::ChangeData(&p, 10, '*', 3);
    EXPECT_EQ(p.X, 30);
    GField::ChangeData(&p, 14, '+', 0.5);
    EXPECT_EQ(p.Otmetka, 2.5f);
    GField::ChangeData(&p, 4, '+', 1);
    EXPECT_EQ(p.DirUgol, 1);
    GField::ChangeData(&p, 10, '?', 2);
    EXPECT_EQ(p.X, 30);
    GField::ChangeData(&p, 0, '*', 2);
    GField::ChangeData(&p, 15, '*', 2);
}

TEST_F(FieldsTest, ChoosingColumns)
{
    CatalogueColumns c;
    c.SetDefaultFields();
    // The six default columns are 0, 1, 3, 5, 10 and 11, and a chosen column's State becomes
    // fsChosen.
    EXPECT_EQ(c.Chosen, (std::vector<int>{0, 1, 3, 5, 10, 11}));
    EXPECT_EQ(c.Field(10).State, fsChosen);
    // everything back and OK leaves the six defaults
    c.MoveToAvailable(c.Chosen);
    EXPECT_TRUE(c.Chosen.empty());
    EXPECT_EQ(c.Available.size(), 15u);
    EXPECT_TRUE(std::is_sorted(c.Available.begin(), c.Available.end()));
    // OK with nothing chosen falls back to the six defaults.
    c.Ok();
    EXPECT_EQ(c.Chosen, (std::vector<int>{0, 1, 3, 5, 10, 11}));
    // ">" appends in list order, "Упорядочить" sorts, Cancel restores the last OK
    c.MoveToChosen({14, 2});
    // Moved columns are appended in ascending order whatever order they were passed in: {14, 2}
    // adds 2, then 14.
    EXPECT_EQ(c.Chosen, (std::vector<int>{0, 1, 3, 5, 10, 11, 2, 14}));
    c.MoveToAvailable({0});
    c.SortChosen();
    EXPECT_EQ(c.Chosen, (std::vector<int>{1, 2, 3, 5, 10, 11, 14}));
    c.Cancel();
    std::vector<int> chosen = c.Chosen;
    std::sort(chosen.begin(), chosen.end());
    EXPECT_EQ(chosen, (std::vector<int>{0, 1, 3, 5, 10, 11}));
    EXPECT_EQ(c.Chosen.back(), 0); // restored columns come at the end
    c.ChooseAll();
    EXPECT_EQ(c.Chosen.size(), 15u);
    EXPECT_TRUE(c.Available.empty());
    // After ChooseAll, column 0 has a negative Offset and column 3 a positive one.
    EXPECT_LT(c.Field(0).Offset, 0);
    EXPECT_GT(c.Field(3).Offset, 0);
}

} // namespace
