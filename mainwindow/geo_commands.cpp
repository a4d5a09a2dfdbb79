/*
 * Runs the menu's computations on the drawing's objects, shifts their coordinates and writes the
 * coordinate catalogue into a word processor. SolveSelected takes a TraverseRun for the item
 * (fewest records, preparation, solver) and applies it to each selected object. It switches off
 * the object's table editor before the computation and refreshes the table after it. Repaint is a
 * scope guard: the whole plan is invalidated when a command leaves, whether it returns or throws.
 * PrintSelected picks between the preview and WriteCatalogue, which fills the table one cell at a
 * time.
 */
#include "geo_commands.h"

#include "browser.h"
#include "platform/geo_error.h"
#include "platform/numbers.h"
#include "survey/fields.h"
#include "survey/params.h"
#include "survey/plan_constructions.h"
#include "survey/traverse.h"
#include "survey/traverse_variants.h"
#include "survey/traverse_report.h"

#include <vector>

namespace geodesy {

namespace {

bool Selected(const TGeoObj &obj)
{
    // Every state other than stPassive counts as selected, not only the active one.
    return obj.State != stPassive;
}

struct Repaint {
    // Sits in a destructor so the plan is also repainted when a solver throws, showing whatever it
    // already wrote.
    ~Repaint() { Drawing().view().InvalidatePoint(nullptr); }
};

// The items' preparations: whether the object is closed before the computation.
void OpenFirst(TGeoObj &obj)
{
    obj.Closed = false;
}

void KeepClosed(TGeoObj &)
{
}

void PreparePolygon(TGeoObj &obj)
{
    // The polygon ends on its start, so the closing direction takes the starting one.
    obj.Alfak = obj.Alfan;
    const std::vector<TGeoPoint *> pts = obj.Records();
    // Records holds at least three points here, because SolveSelected checked minPoints first, so
    // back and front both exist.
    pts.back()->Otmetka = pts.front()->Otmetka;
    obj.Closed = true;
}

// How one computation item runs: the fewest records it needs, the
// preparation of the object, and the solver.
struct TraverseRun {
    size_t minPoints;
    void (*prepare)(TGeoObj &);
    void (*solve)(TGeoObj &);
};

TraverseRun RunOf(TraverseItem item)
{
    switch (item) {
    case TraverseItem::Polygon:
        return {3, PreparePolygon, [](TGeoObj &o) { SolveTraverse(o, okPoligon); }};
    case TraverseItem::OpenTraverse:
        return {2, OpenFirst, [](TGeoObj &o) { SolveTraverse(o, okHod); }};
    case TraverseItem::Insertion:
        return {2, OpenFirst, SolveInsertedTraverse};
    case TraverseItem::Polar:
        return {2, OpenFirst, SolvePolarIntersection};
    case TraverseItem::Hanging:
        return {2, OpenFirst, SolveHangingTraverse};
    case TraverseItem::CoordinateTie:
        return {2, OpenFirst, SolveCoordinateTie};
    case TraverseItem::InverseProblem:
        return {2, KeepClosed, SolveInverseProblem};
    case TraverseItem::ByAzimuths:
        return {2, KeepClosed, SolveByAzimuths};
    }
    // Reached only for a value outside the listed enumerators, such as an integer cast to
    // TraverseItem.
    throw plat::GeoError(plat::InvalidOpText);
}

} // namespace

// The common frame of the computation items.
void SolveSelected(TraverseItem item)
{
    const TraverseRun run = RunOf(item);
    DrawingState &d = Drawing();
    int done = 0;
    Repaint repaint;
    // The test runs before the decrement, so the unsigned index never wraps: with three objects
    // the body sees 2, 1 and then 0.
    for (size_t i = d.ObjList.size(); i-- > 0;) {
        TGeoObj &obj = *d.ObjList[i];
        // Empty rows are not points of the traverse.
        if (!Selected(obj) || obj.Records().size() < run.minPoints)
            continue;
        obj.BrowserEditorOff();
        run.prepare(obj);
        run.solve(obj);
        obj.BrowserRefresh();
        ++done;
    }
    if (done == 0)
        throw plat::GeoError("Нет объектов для вычисления");
}

void SolveActive(void (*solver)(TGeoObj &))
{
    Repaint repaint;
    TGeoObj *obj = Drawing().ActiveObj;
    if (!obj)
        throw plat::GeoError(NoActiveObjectText);
    solver(*obj);
}

void ShiftCoordinates(const std::string &xText, const std::string &yText,
                      const std::function<plat::Reply()> &askAll)
{
    const double dx = plat::ReadNumber(xText).value;
    const double dy = plat::ReadNumber(yText).value;
    if (dx == 0.0 && dy == 0.0)
        throw plat::GeoError("Нулевое смещение");
    plat::CheckedFinite(dx);
    plat::CheckedFinite(dy);
    DrawingState &d = Drawing();
    std::vector<TGeoObj *> targets;
    // Without an active object no question is asked, and every object moves.
    const plat::Reply reply = d.ActiveObj ? askAll() : plat::Reply::Yes;
    if (reply == plat::Reply::Dismissed)
        return;
    if (reply == plat::Reply::Yes) {
        for (auto &o : d.ObjList)
            targets.push_back(o.get());
    } else {
        // An undo state is saved only when the active object moves alone, not when everything
        // moves.
        TableHost().SaveUndo();
        targets.push_back(d.ActiveObj);
    }
    // Every table whose object moves shows the new values, not only the active one's.
    for (TGeoObj *o : targets)
        o->BrowserEditorOff();
    for (TGeoObj *o : targets)
        for (auto &p : o->DimGeo)
            if (p) {
                p->X += dx;
                p->Y += dy;
            }
    for (TGeoObj *o : targets)
        o->BrowserRefresh();
    d.view().InvalidatePoint(nullptr);
}

void WriteCatalogue(plat::WordBasic &word)
{
    const std::vector<const GField *> fields = Columns().ChosenFields();
    const int n = int(fields.size());
    word.AppShow();
    word.FileNew();
    // One column for each chosen field, so the header loop below fills exactly the first row.
    word.TableInsertTable(n);
    for (const GField *f : fields) {
        word.Insert(FieldCaptions[f->Index]);
        word.NextCell();
    }
    for (auto &o : Drawing().ObjList) {
        TGeoObj &obj = *o;
        if (!Selected(obj))
            continue;
        for (const auto &p : obj.DimGeo)
            for (const GField *f : fields) {
                std::string text = f->DataToString(p.get(), f->Index);
                // Only fields with a positive Offset get the extra line break.
                if (f->Offset > 0)
                    text = "\r" + text; // a side value sits a line lower, between its points
                word.Insert(text);
                word.NextCell();
            }
        word.Insert("\r");
        word.Insert(TraverseReport(obj));
        // The report has its row; the next object starts on a fresh one.
        for (int c = 0; c < n; ++c)
            word.NextCell();
    }
}

void PrintSelected(std::unique_ptr<plat::WordBasic> &wordApp, const std::function<void()> &showPreview)
{
    bool any = false;
    // Once any is true, the short circuit stops calling Selected.
    for (auto &o : Drawing().ObjList)
        any = any || Selected(*o);
    if (!any)
        throw plat::GeoError(NoActiveObjectText);
    // The column choice goes back to the default before either the preview or the catalogue.
    Columns().SetDefaultFields();
    if (!Params().UseWord) {
        if (showPreview)
            showPreview();
        return;
    }
    wordApp = plat::CreateAutomationObject("Word.Basic");
    // When no automation object can be created, the command falls back to the preview, as it does
    // when UseWord is off.
    if (!wordApp) {
        if (showPreview)
            showPreview();
        return;
    }
    WriteCatalogue(*wordApp);
}

} // namespace geodesy
