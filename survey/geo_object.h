#pragma once
// The survey object, its kinds and selection states, and the drawing state
// that the plan view, the editing tools and the computations share.
#include "geo_point.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class TGeoObj;
class PlanPainter;

// Object kinds (TGeoObj::Kind).
enum TGeoKind : uint8_t {
    okPlain = 0,    // no computation yet
    okPoligon = 1,  // closed traverse computed
    okHod = 2,      // open traverse computed
    okIns = 3,      // traverse insertion computed
    okZas = 4,      // point set: markers only
    okVis = 5,      // hanging traverse or traverse by azimuths
    okOgz = 6,      // inverse problem
    okKoor = 7,     // coordinate tie
    okCircle = 10,  // centre point, radius to (Fx, Fy)
    okRuler = 11,   // measuring ruler
    okHidden = 13,  // not drawn (from GEO files only)
    okNoMarks = 14, // lines only (from GEO files only)
    okShown = 23,   // a hidden object shown for the moment
};

// Selection states (TGeoObj::State). 4, 8 and 12 are the fixed forms of 1, 2, 3.
enum : uint8_t {
    stPassive = 0,
    stPoints = 1,
    stSegments = 2,
    stObject = 3,
    stEdited = 255,
};

// Tool modes (DrawingState::ToolMode).
enum : uint8_t {
    tmInput = 0,
    tmSelect = 1,
    tmMove = 2,
    tmOffset = 3,
    tmInsert = 4,
    tmRuler = 5,
    tmCircles = 6,
};

struct Rgb {
    uint8_t r, g, b;
    bool operator==(const Rgb &) const = default;
};
inline constexpr Rgb PassiveColor{0, 255, 255}; // aqua
inline constexpr Rgb ActiveColor{255, 255, 0};  // yellow
inline constexpr Rgb MarkColor{255, 0, 0};      // red

struct ScreenRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool operator==(const ScreenRect &) const = default;
};
struct ScreenPoint {
    int x = 0, y = 0;
    bool operator==(const ScreenPoint &) const = default;
};

// An object's open point table, as the survey code sees it.
class PointTableView {
public:
    virtual ~PointTableView() = default;
    virtual void EditorOff() = 0;      // switch the cell editor off before the object changes
    virtual void RefreshBrowser() = 0; // show the object's rows again
    virtual void ShowClosure() = 0;    // show the misclosures in the caption
    virtual void CloseTable() = 0;     // close and free the window (deferred); clears Browser
    // Makes row `index` of DimGeo the table's current row; false when the
    // table refuses it.
    virtual bool SelectRecordRow(int /*index*/) { return true; }
};

// The main window, as the survey code sees it. The defaults do nothing, which
// is what the construction library and the tests need.
class GeoView {
public:
    virtual ~GeoView() = default;
    // Repaint the area of a point; nullptr repaints the whole plan and recomputes the clip window.
    virtual void InvalidatePoint(const TGeoPoint * /*point*/) {}
    virtual ScreenRect ObjScreenRect(const TGeoObj &obj);
    virtual ScreenRect PointScreenRect(const TGeoPoint &point);
    // The same knowing the point's object, whose neighbouring rows widen the
    // area. With no point the object is not used (it may be gone already).
    virtual void InvalidatePoint(const TGeoObj * /*obj*/, const TGeoPoint *point) { InvalidatePoint(point); }
    virtual ScreenRect PointScreenRect(const TGeoObj * /*obj*/, const TGeoPoint *point)
    {
        return point ? PointScreenRect(*point) : ScreenRect{};
    }
    // Repaint a client rectangle with background erase (objects changed there).
    virtual void InvalidateRect(const ScreenRect & /*rect*/) { InvalidatePoint(nullptr); }
    virtual void UpdateClipWindow() {}
    virtual void UpdateCaption() {}
    virtual void DrawRubberLine() {} // erase the rubber line
    virtual void HideToolPanels() {}
    // The tool in use has done its work (an outline closed on its first
    // point, the last point of the edited object deleted, an import or a
    // construction finished): back to tmSelect, the object in hand finished.
    virtual void ReturnToSelectTool() {}
    virtual int InfoPanelHeight() const { return 0; } // tool bar PNInfo
    virtual int ClientWidth() const { return 0; }
    virtual int ClientHeight() const { return 0; }
};

// The form of the object model a deliverable runs (DrawingState::Form). The
// construction library runs the construction form: the editing operations on
// the plan do nothing, automatic numbering is off, and CalcArea gives plain
// plane areas (it switches AreaReduction off for the rest of the run). The
// construction program runs the program form: objects take no IsNew (their
// numbers are never negative), automatic numbering is off, and the
// construction on its records (BuildOffsetLine) keeps its coordinates in
// 6-byte reals. The main program keeps the main form.
enum class ObjectModelForm { Main, Construction, Program };

class TGeoObj {
public:
    virtual ~TGeoObj(); // closes the point table, frees the records; does not touch ObjList

    TGeoObj(const TGeoObj &) = delete;
    TGeoObj &operator=(const TGeoObj &) = delete;

    int32_t Number = 0;
    uint8_t State = stPassive;
    bool Closed = false;
    std::vector<std::unique_ptr<TGeoPoint>> DimGeo; // an entry may be empty (a point table's empty row)
    double Alfan = 0.0;
    double Alfak = 0.0;
    PointTableView *Browser = nullptr;
    int32_t Stativ = 0;
    uint8_t Kind = okPlain;
    double Perimetr = 0.0;
    double Fb = 0.0;
    double Fx = 0.0;
    double Fy = 0.0;
    double Fh = 0.0;

    int Count() const { return int(DimGeo.size()); }
    TGeoPoint *Point(int i) const { return (i >= 0 && i < Count()) ? DimGeo[size_t(i)].get() : nullptr; }
    // Appends a zero-filled record and returns it.
    TGeoPoint *AddPoint();
    // Inserts a zero-filled record at `index` (0..Count) and returns it.
    TGeoPoint *InsertPoint(int index);
    // The records without empty rows, in order.
    std::vector<TGeoPoint *> Records() const;

    // Area of the outline through all records (closed or not), square metres
    // or hectares; never negative. Raises the list-index error without records.
    double CalcArea() const;
    // Length of the polyline in metres, with the closing side when Closed.
    double CalcPerimetr() const;
    // Renames the points by the automatic numbering rule when AutoNumber is on.
    void AutoInc();

    // Drawing and editing on the plan (geo_draw.cpp, geo_edit.cpp). They work
    // on the program-wide drawing state and repaint through its view.
    // Draws the object; nothing without a painter.
    void Draw(PlanPainter *canvas) const;
    // Makes the object the edited one: open, State 255, every point selected.
    void SetActive();
    // Selected := value for every record.
    void SelectAll(uint8_t value);
    // State 0, every point deselected.
    void SetPassive();
    // Adds a point at the end, or closes the outline on its first point.
    void AppendPoint(double X, double Y);
    // Inserts a point between rows index and index + 1.
    void InsertActive(int index, double X, double Y);
    // Moves every selected point by the vector from row index to (X, Y).
    void MoveActive(int index, double X, double Y);

    // Point table hooks: editor off before a change, refresh (and closure) after.
    void BrowserEditorOff();
    void BrowserRefresh(bool closure = false);

private:
    friend struct DrawingState;
    TGeoObj() = default;
};

// The drawing state (one per deliverable). It owns the objects.
struct DrawingState {
    std::vector<std::unique_ptr<TGeoObj>> ObjList; // creation order; search and file order
    int32_t ObjCounter = 0;
    TGeoObj *ActiveObj = nullptr;
    TGeoObj *HeldObj = nullptr;
    std::unique_ptr<TGeoObj> UndoObj; // detached
    // Index in UndoObj->DimGeo of the first record of each undo level, oldest
    // first. Kept apart from the records so that no flag of a point can split a
    // level. Valid only for the UndoObj that SaveUndo created.
    std::vector<int> UndoStarts;
    // Per level: how many leading records of the level below's full snapshot
    // this level shares. A level's snapshot is those records followed by its
    // own (UndoObj from its start to the next level's start); the first
    // level shares none.
    std::vector<int> UndoShared;
    // The top level's full snapshot as pointers into UndoObj's records, and the
    // UndoObj state the levels were left in (undo.cpp keeps it; a different
    // UndoObj or record count means the levels were changed elsewhere).
    struct UndoTopView {
        const TGeoObj *of = nullptr;
        int count = 0;
        const TGeoPoint *last = nullptr;
        size_t levels = 0;
        std::vector<const TGeoPoint *> records;
        // Per record: 1 when all its bytes but X, Y and the word of DeltaH
        // and Otmetka are zero (the records digitising and the transfers from
        // the GIS make). Those three words are then kept in `coordinates`,
        // and SaveUndo compares the object's record with them instead of
        // reading this one.
        std::vector<uint8_t> coordinatesOnly;
        std::vector<std::array<uint64_t, 3>> coordinates;
    } UndoTop;
    std::unique_ptr<TGeoObj> CopyObj; // detached
    std::unique_ptr<TGeoObj> KeyObj;  // detached
    uint8_t ToolMode = tmInput;
    int32_t HitIndex = 0;
    static constexpr int32_t HitTolerance = 5; // pixels
    double ViewTop = 0.0;   // ground X at the top edge
    double ViewLeft = 0.0;  // ground Y at the left edge
    double ViewScale = 1.0; // metres per pixel, never 0
    double ClipXMax = 0.0, ClipYMax = 0.0, ClipXMin = 0.0, ClipYMin = 0.0;
    ScreenRect InvalidRect;
    GeoView *View = nullptr; // the main window; nullptr: nothing to call back
    // Options the window keeps up to date for the editing operations.
    bool IntersectOffSegment = false; // an intersection point may lie off the picked segment ("Искать везде")
    bool CircleRadiusShown = false;   // the radius of a circle is on show: deleting the circle hides it
    ObjectModelForm Form = ObjectModelForm::Main;
    // Taken by the editing operations before they change points instead of
    // SaveUndo (tests count snapshots with it); nullptr: SaveUndo.
    void (*SaveUndoHook)() = nullptr;

    DrawingState();
    ~DrawingState();
    DrawingState(DrawingState &&) noexcept;
    DrawingState &operator=(DrawingState &&) noexcept;

    // Constructs an object at the end of ObjList: Number := ObjCounter,
    // negated unless isNew (never in the program form); ObjCounter + 1; kind
    // circle while the circles tool is on.
    TGeoObj *NewObject(bool isNew);
    // An object kept outside ObjList that takes no number from the drawing.
    std::unique_ptr<TGeoObj> NewDetached(bool isNew = true);
    // Destroys an object of ObjList; clears ActiveObj and HeldObj when they point at it.
    void DeleteObject(TGeoObj *obj);
    // Removes the last row of `obj`; an object left empty is destroyed, and
    // the view returns to the select tool.
    void DeleteLast(TGeoObj *obj);
    // Removes the selected points of `obj`; an object left without points is destroyed.
    void DeleteActive(TGeoObj *obj);
    // Shut-down order: UndoObj, CopyObj, KeyObj, then ObjList from the first.
    void Clear();
    int IndexOf(const TGeoObj *obj) const;
    bool Contains(const TGeoObj *obj) const { return IndexOf(obj) >= 0; }

    GeoView &view();

    // Ground to screen and back: x = (Y - ViewLeft) / ViewScale, y = (ViewTop - X) / ViewScale,
    // rounded with halves to the even neighbour.
    ScreenPoint ToScreen(double X, double Y) const;
    void ToGround(double x, double y, double &X, double &Y) const;
};

DrawingState &Drawing();
