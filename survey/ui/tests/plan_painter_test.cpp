/*
 * Renders the drawing's objects with DrawObjects into a 200 by 100 black image and checks single
 * pixels. This tests markers, lines, labels, the edited colour, the skipped object and hidden
 * objects at the pixel level. SetUp fixes the view and clip window so that positions can be
 * predicted.
 */
#include "survey/params.h"
#include "survey/ui/plan_painter.h"

#include <QApplication>
#include <QFont>
#include <QImage>
#include <gtest/gtest.h>

namespace {

class PlanPainterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Drawing() = DrawingState{};
        SetDefaultParams();
        DrawingState &d = Drawing();
        // At scale 1 a point at X 50, Y 20 lands on screen at (20, 50): Y gives the column and
        // ViewTop less X gives the row.
        d.ViewTop = 100;
        d.ViewLeft = 0;
        d.ViewScale = 1;
        d.ClipXMax = 100;
        d.ClipXMin = 0;
        d.ClipYMin = 0;
        d.ClipYMax = 200;
    }
    void TearDown() override { Drawing() = DrawingState{}; }

    // Draws every object except skip on a fresh black image, so any lit pixel comes from
    // DrawObjects.
    QImage Render(const TGeoObj *skip = nullptr)
    {
        QImage img(200, 100, QImage::Format_RGB32);
        img.fill(Qt::black);
        QPainter p(&img);
        p.setFont(QFont("Arial", 7));
        DrawObjects(p, skip);
        return img;
    }
    static TGeoObj *Make(std::initializer_list<std::pair<double, double>> xy, const char *name = "7")
    {
        TGeoObj *o = Drawing().NewObject(true);
        for (auto [x, y] : xy) {
            TGeoPoint *p = o->AddPoint();
            p->X = x;
            p->Y = y;
            p->Nomer.setUtf8(name);
        }
        return o;
    }
    // True if any pixel inside r, edges included, is not black.
    static bool AnyLit(const QImage &img, QRect r)
    {
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (img.pixel(x, y) != qRgb(0, 0, 0))
                    return true;
        return false;
    }
};

TEST_F(PlanPainterTest, MarkersLinesAndLabelsReachThePixels)
{
    // Screen (20, 50) to (120, 50).
    TGeoObj *o = Make({{50, 20}, {50, 120}}, "Пункт");
    QImage img = Render();
    EXPECT_EQ(img.pixel(20, 50), qRgb(0, 255, 255));  // marker
    EXPECT_EQ(img.pixel(18, 48), qRgb(0, 255, 255));  // five pixels wide
    EXPECT_EQ(img.pixel(70, 50), qRgb(0, 255, 255));  // the side
    EXPECT_TRUE(AnyLit(img, QRect(24, 52, 40, 10)));  // the label below and to the right
    // Nothing from row 70 down, so the label lies close under the points.
    EXPECT_FALSE(AnyLit(img, QRect(0, 70, 200, 30)));

    o->State = stEdited;
    // An edited object's side turns yellow instead of cyan.
    EXPECT_EQ(Render().pixel(70, 50), qRgb(255, 255, 0));
    // The object drawn on top afterwards is left out; hidden objects draw nothing.
    EXPECT_FALSE(AnyLit(Render(o), img.rect()));
    o->Kind = okHidden;
    EXPECT_FALSE(AnyLit(Render(), img.rect()));
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
