/*
 * Exercises the exchange helpers directly, with no link or window. A transfer file is a flat run
 * of native 8-byte reals: a point count, then that many easting/northing pairs, repeated.
 * ParseTransferBytes turns such bytes into TransferObjects, stops at the first damage and returns
 * false, and keeps the whole objects read before it. AddTransferObjects then turns the parsed list
 * into drawing objects, which is where closure is decided and empty objects are dropped. The
 * remaining tests pin down the exact text of the outgoing items and how a layer-list reply is
 * split.
 */
#include "mainwindow/gis_exchange.h"
#include "survey/params.h"

#include "platform/geo_error.h"

#include <QByteArray>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <initializer_list>
#include <limits>
#include <string_view>

using namespace geodesy;

namespace {

// Native byte order, 8 bytes per value: the layout ParseTransferBytes reads.
QByteArray Reals(std::initializer_list<double> values)
{
    QByteArray out;
    for (double v : values)
        out.append(reinterpret_cast<const char *>(&v), 8);
    return out;
}

// Starting from ZeroPoint keeps every field not set here at zero, which the expected item texts
// rely on.
TGeoPoint Point(double x, double y, const char *name = "")
{
    TGeoPoint p = ZeroPoint();
    p.X = x;
    p.Y = y;
    p.Nomer.setUtf8(name);
    return p;
}

} // namespace

TEST(TransferFile, ObjectsClosureAndEmptyCounts)
{
    // A closed triangle whose repeated first point is 0.0000005 off, an open
    // pair 0.000001 off, an object without points, and a count of 1.6 (2).
    const QByteArray file = Reals({3, 10, 20, 11, 21, 10.0000005, 20.0000005, //
                                   2, 30, 40, 30.000001, 40.000001,           //
                                   0,                                         //
                                   1.6, 1, 2, 3, 4});
    // Traced: count 3 and its pairs make the triangle, whose last pair lies within 0.0000005 of
    // the first. Count 2 makes the open pair, 0.000001 apart. Count 0 makes the empty object, and
    // 1.6 rounds to 2, taking (1,2) and (3,4).
    std::vector<TransferObject> objs;
    EXPECT_TRUE(ParseTransferBytes(std::string_view(file.constData(), size_t(file.size())), objs));
    ASSERT_EQ(objs.size(), 4u);
    // The parser still keeps the repeated closing point; it is AddTransferObjects that drops it
    // and marks the object closed.
    EXPECT_EQ(objs[0].size(), 3u);
    EXPECT_EQ(objs[2].size(), 0u);
    EXPECT_EQ(objs[3].size(), 2u);

    DrawingState d;
    // Numbers are handed out as negatives from ObjCounter, one per parsed object: -5, -6, then -7
    // for the dropped empty object, so the last gets -8.
    d.ObjCounter = 5;
    AddTransferObjects(d, objs);
    ASSERT_EQ(d.ObjList.size(), 3u) << "the object without points is not kept";
    const TGeoObj &closed = *d.ObjList[0];
    EXPECT_TRUE(closed.Closed);
    ASSERT_EQ(closed.Count(), 2);
    // Pairs are read easting first, so (10,20) becomes X=20 and Y=10.
    EXPECT_EQ(closed.Point(0)->X, 20.0) << "the northing becomes X";
    EXPECT_EQ(closed.Point(0)->Y, 10.0);
    EXPECT_EQ(closed.Number, -5);
    EXPECT_EQ(closed.Kind, okPlain);
    EXPECT_EQ(closed.State, stPassive);
    const TGeoObj &open = *d.ObjList[1];
    EXPECT_FALSE(open.Closed);
    EXPECT_EQ(open.Count(), 2);
    EXPECT_EQ(open.Number, -6);
    EXPECT_EQ(d.ObjList[2]->Number, -8) << "the empty object took its number too";
    EXPECT_EQ(d.ActiveObj, nullptr);
}

TEST(TransferFile, DamageKeepsTheCompleteObjectsBeforeIt)
{
    // Every file starts with two whole objects (a point, an empty object)
    // and goes on with the case's bytes; the object the damage hits is not
    // kept, nor anything after it.
    const QByteArray good = Reals({1, 10, 20, 0});
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char *what;
        QByteArray rest;
        size_t kept;
    } cases[] = {
        {"last value cut short", Reals({1, 30, 40}).left(23), 2},
        {"a value cut short after a whole object", Reals({1, 30, 40, 7}).left(30), 3},
        {"count beyond the file", Reals({2, 30, 40, 50}), 2},
        {"negative count", Reals({-1, 30, 40}), 2},
        {"count not a number", Reals({nan, 30, 40}), 2},
        {"huge count", Reals({1e300}), 2},
        {"coordinate not finite", Reals({2, 30, 40, inf, 5, 1, 60, 70}), 2},
    };
    for (const auto &c : cases) {
        const QByteArray file = good + c.rest;
        std::vector<TransferObject> objs;
        // Damage makes the result false, but objs still holds every whole object read before it.
        EXPECT_FALSE(ParseTransferBytes(std::string_view(file.constData(), size_t(file.size())), objs)) << c.what;
        ASSERT_EQ(objs.size(), c.kept) << c.what;
        ASSERT_EQ(objs[0].size(), 1u) << c.what;
        EXPECT_EQ(objs[0][0].E, 10.0);
        EXPECT_EQ(objs[0][0].N, 20.0);
        EXPECT_TRUE(objs[1].empty()) << c.what;
    }
    std::vector<TransferObject> objs;
    // Empty input is a success with no objects.
    EXPECT_TRUE(ParseTransferBytes({}, objs));
    EXPECT_TRUE(objs.empty());
}

TEST(ExchangeItems, FixedNumbers)
{
    const struct {
        double v;
        int digits, negDigits;
        const char *text;
    } cases[] = {
        {0.0, 9, 8, "000000000.00000"},
        {12.5, 9, 8, "000000012.50000"},
        {-12.5, 9, 8, "-00000012.50000"},
        {-12.5, 9, -1, "-000000012.50000"},
        {double(150.1f), 9, 8, "000000150.10001"}, // a 4-byte real widened
        {0.015625, 9, 8, "000000000.01563"},        // an exact tie goes away from zero
        {-0.015625, 9, 8, "-00000000.01563"},
        {0.000015, 9, 8, "000000000.00002"},
        {99999.999996, 9, 8, "000100000.00000"},
        {-0.000001, 9, 8, "000000000.00000"},
        {1234567890.25, 9, 8, "1234567890.25000"},
    };
    // Positives get `digits` integer digits and negatives get negDigits after the minus; -1 gives
    // them the full nine. There are always five decimals, rounded half away from zero.
    // 99999.999996 carries up to 100000.00000, -0.000001 rounds to zero and loses its sign, and
    // 1234567890.25 keeps all ten integer digits.
    for (const auto &c : cases)
        EXPECT_EQ(FixedItemNumber(c.v, c.digits, c.negDigits), c.text) << c.v;
}

TEST(ExchangeItems, PointItemOfAPointObject)
{
    // PointItem reads the global Params, so the test sets the three flags it depends on after a
    // full reset.
    Params() = CalcParams{};
    Params().ShowSeconds = true;
    Params().ShowFractions = false;
    Params().FillEmpty = true;

    TGeoPoint p = Point(6012345.6789, 7456789.01234, " П,1 ");
    p.Ugol = 90.5;
    p.DirUgol = 359.99999;
    p.VertUgol = -1.25;
    p.Line = 123.456;
    p.DX = -10.5;
    p.DY = 3;
    p.IsprDX = -0.000004;
    p.DeltaH = 150.1f;
    p.Otmetka = -2.5f;
    // Angles show as degrees.minutes.seconds: 90.5 gives 090.30.00, 359.99999 rounds up to
    // 360.00.00, and -1.25 gives -001.15.00. The name " П,1 " is trimmed but keeps its comma, and
    // IsprDX -0.000004 rounds to zero.
    EXPECT_EQ(PointItem(p).toStdString(), "ApplayObj;0П,1:"
                                          "090.30.00000.00.00360.00.00-001.15.00"
                                          "000000123.45600"
                                          "-00000010.50000000000003.00000000000000.00000000000000.00000"
                                          "006012345.67890007456789.01234"
                                          "000000150.10001-00000002.50000");

    const TGeoPoint zero = ZeroPoint();
    // A zero point has an empty name, four zero angles and nine zero fixed numbers.
    EXPECT_EQ(PointItem(zero).toStdString(), "ApplayObj;0:000.00.00000.00.00000.00.00000.00.00000000000.00000" +
                                                 [] {
                                                     std::string s;
                                                     for (int i = 0; i < 8; ++i)
                                                         s += "000000000.00000";
                                                     return s;
                                                 }());
}

TEST(ExchangeItems, LineItems)
{
    DrawingState d;
    TGeoObj *o = d.NewObject(false);
    o->Number = -17;
    // The number is written without its minus sign, followed by ";1" for an open object and ";2"
    // for a closed one.
    EXPECT_EQ(ObjectHeaderItem(*o), "ApplayObj17;1");
    o->Closed = true;
    EXPECT_EQ(ObjectHeaderItem(*o), "ApplayObj17;2");

    // X and Y get eight decimals, so 500.000000004 prints as 500.00000000; the name is trimmed,
    // its commas become dots, and an empty name leaves nothing after ">".
    EXPECT_EQ(ApplayPointItem(Point(6000000.12, 500.000000004, "  A,1 ")), "ApplayPoint 6000000.12000000:500.00000000>A.1");
    EXPECT_EQ(ApplayPointItem(Point(-1.5, 0)), "ApplayPoint -1.50000000:0.00000000>");

    // The layer number is right-aligned in three characters and widens past three digits.
    EXPECT_EQ(SetInfoLayersItem(0), "SetInfoLayers  0");
    EXPECT_EQ(SetInfoLayersItem(2), "SetInfoLayers  2");
    EXPECT_EQ(SetInfoLayersItem(123), "SetInfoLayers123");
    EXPECT_EQ(SetInfoLayersItem(1234), "SetInfoLayers1234");
}

TEST(ExchangeItems, LayerList)
{
    const struct {
        const char *reply;
        QStringList names;
        int preselected;
    } cases[] = {
        {"Fрайоны Tдороги Tреки хвост", {"районы", "дороги", "реки"}, 2},
        {"Fa Fb ", {"a", "b"}, -1},
        {"Ta  Fb ", {"a", "", "b"}, 0},
        {"", {}, -1},
        {"Tsolo", {}, -1},
    };
    // The reply is split on single spaces; the first letter of each word is a flag and is dropped,
    // and the last word is never a layer. A lone word therefore gives no layers, and a double
    // space gives an empty name. The last "T"-flagged layer is preselected, or -1 if none is.
    for (const auto &c : cases) {
        const LayerList l = ParseLayerList(QString::fromUtf8(c.reply));
        EXPECT_EQ(l.names, c.names) << c.reply;
        EXPECT_EQ(l.preselected, c.preselected) << c.reply;
    }
}
