#include "survey/geo_object.h"
#include "survey/params.h"
#include "survey/undo.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

struct RecordingView : GeoView {
    std::vector<std::string> *log;
    explicit RecordingView(std::vector<std::string> *l) : log(l) {}
    void InvalidatePoint(const TGeoPoint *p) override { log->push_back(p ? "point" : "plan"); }
    void UpdateCaption() override { log->push_back("caption"); }
};

struct RecordingTable : PointTableView {
    std::vector<std::string> *log;
    explicit RecordingTable(std::vector<std::string> *l) : log(l) {}
    void EditorOff() override { log->push_back("editor off"); }
    void RefreshBrowser() override { log->push_back("refresh"); }
    void ShowClosure() override { log->push_back("closure"); }
    void CloseTable() override {}
};

class UndoTest : public ::testing::Test {
protected:
    std::vector<std::string> log;
    RecordingView view{&log};
    RecordingTable table{&log};

    void SetUp() override
    {
        Drawing() = DrawingState{};
        SetDefaultParams();
        Drawing().View = &view;
    }
    void TearDown() override
    {
        if (Drawing().ActiveObj)
            Drawing().ActiveObj->Browser = nullptr;
        Drawing() = DrawingState{};
    }

    static std::vector<double> Xs(const TGeoObj &o)
    {
        std::vector<double> xs;
        for (const TGeoPoint *p : o.Records())
            xs.push_back(p->X);
        return xs;
    }
};

TEST_F(UndoTest, TwoLevelsBackThenNothing)
{
    DrawingState &d = Drawing();
    TGeoObj *obj = d.NewObject(true);
    d.ActiveObj = obj;
    obj->AddPoint()->X = 1;
    obj->AddPoint()->X = 2;

    SaveUndo(); // before the first edit: {1, 2}
    EXPECT_EQ(d.ObjCounter, 1) << "the undo object takes no number";
    EXPECT_FALSE(d.Contains(d.UndoObj.get()));
    obj->AddPoint()->X = 3;
    obj->DimGeo.insert(obj->DimGeo.begin(), nullptr); // an empty row is not saved
    SaveUndo(); // before the second edit: {1, 2, 3}
    obj->DimGeo.clear();
    obj->AddPoint()->X = 9;

    obj->Browser = &table;
    RestoreUndo();
    EXPECT_EQ(Xs(*obj), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(obj->Count(), 3);
    EXPECT_EQ(log, (std::vector<std::string>{"editor off", "plan", "refresh", "caption"}));
    RestoreUndo();
    EXPECT_EQ(Xs(*obj), (std::vector<double>{1, 2}));
    ASSERT_TRUE(d.UndoObj);
    EXPECT_EQ(d.UndoObj->Count(), 0);

    log.clear();
    RestoreUndo(); // nothing left
    EXPECT_EQ(Xs(*obj), (std::vector<double>{1, 2}));
    EXPECT_TRUE(log.empty());
}

TEST_F(UndoTest, MarksSetElsewhereDoNotSplitASnapshot)
{
    DrawingState &d = Drawing();
    TGeoObj *obj = d.NewObject(true);
    d.ActiveObj = obj;
    for (int i = 1; i <= 4; ++i) {
        TGeoPoint *p = obj->AddPoint();
        p->X = i;
        p->Mark = (i == 3) ? 1 : 0; // marked in the point table
    }
    SaveUndo();
    obj->DimGeo.clear();
    RestoreUndo();
    EXPECT_EQ(Xs(*obj), (std::vector<double>{1, 2, 3, 4}));
    for (const TGeoPoint *p : obj->Records())
        EXPECT_EQ(p->Mark, 0);
}

TEST_F(UndoTest, NothingToSaveAndRestoreWithoutActiveObject)
{
    DrawingState &d = Drawing();
    SaveUndo();
    EXPECT_FALSE(d.UndoObj);
    TGeoObj *empty = d.NewObject(true);
    d.ActiveObj = empty;
    SaveUndo();
    EXPECT_FALSE(d.UndoObj) << "an object without records pushes nothing";

    TGeoObj *obj = d.NewObject(true);
    d.ActiveObj = obj;
    obj->AddPoint()->X = 5;
    SaveUndo();
    d.ActiveObj = nullptr;
    const int before = d.ObjCounter;
    RestoreUndo();
    ASSERT_NE(d.ActiveObj, nullptr);
    EXPECT_NE(d.ActiveObj, obj);
    EXPECT_EQ(d.ActiveObj->Number, before) << "a new object is created for the snapshot";
    EXPECT_EQ(Xs(*d.ActiveObj), (std::vector<double>{5}));
}

TEST_F(UndoTest, FreedUndoObjectStartsAfresh)
{
    DrawingState &d = Drawing();
    TGeoObj *obj = d.NewObject(true);
    d.ActiveObj = obj;
    obj->AddPoint()->X = 1;
    SaveUndo();
    obj->AddPoint()->X = 2;
    SaveUndo();
    d.UndoObj.reset(); // finishing the object frees every level
    obj->DimGeo.clear();
    obj->AddPoint()->X = 7;
    SaveUndo();
    obj->AddPoint()->X = 8;
    RestoreUndo();
    EXPECT_EQ(Xs(*obj), (std::vector<double>{7}));
    EXPECT_EQ(d.UndoObj->Count(), 0);
}

} // namespace
