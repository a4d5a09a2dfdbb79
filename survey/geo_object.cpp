/*
 * Implements the survey object's records, its area, perimeter and automatic numbering, and the
 * drawing state that owns every object. A TGeoObj owns its points through DimGeo, where an entry
 * may be an empty row. Records, CalcArea and CalcPerimetr skip empty rows, while AutoInc still
 * gives them a number. DrawingState owns the objects of ObjList and the detached undo, copy and
 * key objects, and nulls ActiveObj and HeldObj before it destroys what they point at. Drawing()
 * returns the single program-wide state.
 */
#include "geo_object.h"

#include "params.h"
#include "platform/cp1251.h"
#include "platform/geo_error.h"

#include <algorithm>
#include <cmath>

namespace {
// Returned by view() when no window is attached, so callers can make view calls without testing
// for null.
GeoView g_nullView;

// Screen positions are clamped so that far-off ground points never overflow an int.
int ToPixel(double v)
{
    double r = std::nearbyint(v);
    // The negated test also catches NaN: a NaN v gives a NaN r, the comparison is false, and the
    // low clamp is returned.
    if (!(r > -1e9))
        return -1000000000;
    if (r > 1e9)
        return 1000000000;
    return int(r);
}
} // namespace

ScreenRect GeoView::ObjScreenRect(const TGeoObj &)
{
    return {};
}

ScreenRect GeoView::PointScreenRect(const TGeoPoint &)
{
    return {};
}

// ---------------------------------------------------------------- TGeoObj

TGeoObj::~TGeoObj()
{
    if (Browser) {
        PointTableView *b = Browser;
        // Browser is nulled before CloseTable runs, so while the table closes the object no longer
        // refers to it.
        Browser = nullptr;
        b->CloseTable();
    }
}

TGeoPoint *TGeoObj::AddPoint()
{
    DimGeo.push_back(std::make_unique<TGeoPoint>());
    return DimGeo.back().get();
}

TGeoPoint *TGeoObj::InsertPoint(int index)
{
    // An out-of-range index is clamped: -3 inserts at the front, and Count() + 5 appends.
    index = std::clamp(index, 0, Count());
    auto it = DimGeo.insert(DimGeo.begin() + index, std::make_unique<TGeoPoint>());
    return it->get();
}

std::vector<TGeoPoint *> TGeoObj::Records() const
{
    std::vector<TGeoPoint *> out;
    out.reserve(DimGeo.size());
    for (const auto &p : DimGeo)
        if (p)
            out.push_back(p.get());
    return out;
}

double TGeoObj::CalcArea() const
{
    // This changes the shared parameter for the rest of the run, not only for this call.
    if (Drawing().Form == ObjectModelForm::Construction)
        Params().AreaReduction = false;
    const std::vector<TGeoPoint *> pts = Records();
    if (pts.empty())
        plat::ThrowListIndex(0);
    const CalcParams &prm = Params();
    const TGeoPoint *p0 = pts[0];
    // With reduction on, y0 is the middle of the million-wide band holding the first point. For
    // example, Y = 4712345.6 gives 4 * 1000000 + 500000 = 4500000. Reduction applies only when
    // that middle is at least 1500000.
    const double y0 = prm.AreaReduction ? std::trunc(p0->Y * 0.000001) * 1000000.0 + 500000.0 : p0->Y;
    const bool reduce = prm.AreaReduction && y0 >= 1500000.0;
    // Reduction of an easting offset onto the ellipsoid; the meridian-arc
    // factor of the Krassovsky ellipsoid. The last term is u/24, as this
    // program has always computed it.
    auto reduced = [reduce](double v) {
        if (!reduce)
            return v;
        const double u = (v / 6367558.4968) * (v / 6367558.4968);
        return v * (1.0 - u / 2.0 + u / 24.0);
    };
    double s = 0.0;
    const size_t n = pts.size();
    // Shoelace sum over n sides, giving twice the signed area. At i == n the last record is joined
    // back to the first, whether or not the object is Closed.
    for (size_t i = 1; i <= n; ++i) {
        const TGeoPoint *c = pts[i == n ? 0 : i];
        const TGeoPoint *p = pts[i - 1];
        const double a = reduced(c->Y - y0);
        const double b = reduced(p->Y - y0);
        s += (p->X + c->X) * (a - b);
    }
    // Halving gives square metres, and a further division by 10000 gives hectares: s = 30000 gives
    // 15000 m² or 1.5 ha.
    return prm.AreaInHectares ? std::fabs(s) * 0.00005 : std::fabs(s) * 0.5;
}

double TGeoObj::CalcPerimetr() const
{
    auto side = [](const TGeoPoint *a, const TGeoPoint *b) {
        // A stored side length in Line takes precedence over the coordinate distance; 0 means none
        // is stored.
        if (a->Line != 0.0)
            return a->Line;
        return std::hypot(b->X - a->X, b->Y - a->Y);
    };
    // Through the records as they stand, empty rows skipped.
    const TGeoPoint *first = nullptr, *prev = nullptr;
    double sum = 0.0;
    for (const auto &p : DimGeo) {
        if (!p)
            continue;
        if (prev)
            sum += side(prev, p.get());
        else
            first = p.get();
        prev = p.get();
    }
    if (!prev)
        return 0.0;
    if (Closed)
        sum += side(prev, first);
    return sum;
}

void TGeoObj::AutoInc()
{
    const CalcParams &prm = Params();
    if (!prm.AutoNumber || Drawing().Form != ObjectModelForm::Main)
        return;
    // The mask is cut to 3 bytes of the single-byte code page. A mask "AB" with StartNumber 7
    // numbers the rows AB7, AB8, and so on.
    std::string mask = plat::Utf8ToCp1251(prm.NumberMask);
    if (mask.size() > 3)
        mask.resize(3);
    long long n = prm.StartNumber;
    // n follows the row: an empty row takes its number too.
    for (auto &p : DimGeo) {
        // With ReplaceNumbers off, only points with an empty Nomer are renamed.
        if (p && (prm.ReplaceNumbers || p->Nomer.empty()))
            p->Nomer.setBytes(mask + std::to_string(n));
        ++n;
    }
}

void TGeoObj::BrowserEditorOff()
{
    if (Browser)
        Browser->EditorOff();
}

void TGeoObj::BrowserRefresh(bool closure)
{
    if (Browser) {
        Browser->RefreshBrowser();
        // Browser is read again after the refresh, so ShowClosure runs only if the object still
        // has a table then.
        if (closure && Browser)
            Browser->ShowClosure();
    }
}

// ---------------------------------------------------------------- DrawingState

DrawingState::DrawingState() = default;
DrawingState::DrawingState(DrawingState &&) noexcept = default;

DrawingState &DrawingState::operator=(DrawingState &&other) noexcept
{
    if (this != &other) {
        // Releases the objects this state owned before taking over the other's.
        Clear();
        ObjList = std::move(other.ObjList);
        ObjCounter = other.ObjCounter;
        ActiveObj = other.ActiveObj;
        HeldObj = other.HeldObj;
        UndoObj = std::move(other.UndoObj);
        UndoStarts = std::move(other.UndoStarts);
        UndoShared = std::move(other.UndoShared);
        UndoTop = std::move(other.UndoTop);
        CopyObj = std::move(other.CopyObj);
        KeyObj = std::move(other.KeyObj);
        ToolMode = other.ToolMode;
        HitIndex = other.HitIndex;
        ViewTop = other.ViewTop;
        ViewLeft = other.ViewLeft;
        ViewScale = other.ViewScale;
        ClipXMax = other.ClipXMax;
        ClipYMax = other.ClipYMax;
        ClipXMin = other.ClipXMin;
        ClipYMin = other.ClipYMin;
        InvalidRect = other.InvalidRect;
        View = other.View;
        Form = other.Form;
        SaveUndoHook = other.SaveUndoHook;
        // The source keeps no pointers into the objects it has handed over.
        other.ActiveObj = other.HeldObj = nullptr;
    }
    return *this;
}

DrawingState::~DrawingState()
{
    Clear();
}

TGeoObj *DrawingState::NewObject(bool isNew)
{
    std::unique_ptr<TGeoObj> obj(new TGeoObj);
    // With ObjCounter 5, the object gets 5 when new or in the program form and -5 otherwise, and
    // the counter becomes 6.
    obj->Number = isNew || Form == ObjectModelForm::Program ? ObjCounter : -ObjCounter;
    ++ObjCounter;
    if (ToolMode == tmCircles)
        obj->Kind = okCircle;
    ObjList.push_back(std::move(obj));
    return ObjList.back().get();
}

std::unique_ptr<TGeoObj> DrawingState::NewDetached(bool isNew)
{
    // Built like any object and then taken out again: the counter is unchanged.
    std::unique_ptr<TGeoObj> obj(new TGeoObj);
    obj->Number = isNew || Form == ObjectModelForm::Program ? ObjCounter : -ObjCounter;
    if (ToolMode == tmCircles)
        obj->Kind = okCircle;
    return obj;
}

void DrawingState::DeleteObject(TGeoObj *obj)
{
    if (!obj)
        return;
    if (ActiveObj == obj)
        ActiveObj = nullptr;
    if (HeldObj == obj)
        HeldObj = nullptr;
    auto it = std::find_if(ObjList.begin(), ObjList.end(), [obj](const auto &p) { return p.get() == obj; });
    if (it == ObjList.end())
        return;
    // The object leaves ObjList before its destructor closes its table, so the list no longer
    // holds it during destruction.
    std::unique_ptr<TGeoObj> doomed = std::move(*it);
    ObjList.erase(it);
    doomed.reset();
}

void DrawingState::Clear()
{
    ActiveObj = nullptr;
    HeldObj = nullptr;
    UndoObj.reset();
    UndoStarts.clear();
    UndoShared.clear();
    UndoTop = {};
    CopyObj.reset();
    KeyObj.reset();
    for (auto &obj : ObjList)
        obj.reset(); // from the first to the last
    ObjList.clear();
}

int DrawingState::IndexOf(const TGeoObj *obj) const
{
    for (size_t i = 0; i < ObjList.size(); ++i)
        if (ObjList[i].get() == obj)
            return int(i);
    return -1;
}

GeoView &DrawingState::view()
{
    return View ? *View : g_nullView;
}

ScreenPoint DrawingState::ToScreen(double X, double Y) const
{
    // North is up: ViewTop 1000, ViewLeft 200, ViewScale 0.5 and ground (990, 210) give pixel (20,
    // 20). ToGround maps (20, 20) back to (990, 210) without rounding.
    return {ToPixel((Y - ViewLeft) / ViewScale), ToPixel((ViewTop - X) / ViewScale)};
}

void DrawingState::ToGround(double x, double y, double &X, double &Y) const
{
    X = ViewTop - y * ViewScale;
    Y = x * ViewScale + ViewLeft;
}

DrawingState &Drawing()
{
    // Built on first call and destroyed at program exit, when its destructor runs Clear.
    static DrawingState state;
    return state;
}
