#pragma once
// The construction window's model: the current object's nodes and how they
// travel to and from the GIS, the grid's cursor and editing cycle, the two
// coordinate systems with their zones, and the small whole-list commands.
// The window (builder_window.h) is a thin view over it; the exports reach it
// through the window. No widgets here: a BuilderHost carries the few things
// the model asks of its window and of the link.
#include "construction/gis_exchange.h"
#include "survey/geo_object.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace construction {

// Section and point number carried in a node's Otmetka (section + point * 1e-5).
// A number beyond an int's range (or none at all) is no section.
inline int SectionOf(const TGeoPoint &p)
{
    const double section = std::trunc(double(p.Otmetka));
    return section > -2147483648.0 && section < 2147483648.0 ? int(section) : 0;
}
int PointNoOf(const TGeoPoint &p);
float MakeOtmetka(int section, int point);

// A point name into the GIS's buffer (room for 12 characters and the zero).
void WriteName(std::string_view name, char *buf);

// Numbers in the shortest general form with up to 15 significant digits, ".".
std::string FormatGeneral(double v);

// The window, as the model sees it, and the link its own stream goes over
// when the model has no stream of the window's. The defaults do nothing.
class BuilderHost : public GisLink {
public:
    // The grid's editor was switched off or on, or the grid must be shown anew
    // (row count, cursor, cells).
    virtual void GridChanged() {}
    // Gives the grid the keyboard focus.
    virtual void FocusGrid() {}
    // Shows the zone list over the grid and focuses it.
    virtual void ShowZoneList() {}
    // The system lists, the sheet-corner item or the degrees mark changed.
    virtual void SystemsChanged() {}
    virtual void ClearClipboard() {}

    // The window's controls that the construction steps read, fill and focus.
    enum class Control {
        Other, // no control of the window, or one not listed here
        Grid,  // the grid (its cell editor included)
        Angle, // EDUgol
        Line,  // EDLine
        Edit,  // another entry field of the window
    };
    virtual Control FocusedControl() const { return Control::Other; }
    // Gives the focus to a control (Other and Edit: nothing).
    virtual void Focus(Control /*control*/) {}
    // Text of EDUgol or EDLine (UTF-8); empty for the others.
    virtual std::string ControlText(Control /*control*/) const { return {}; }
    virtual void SetControlText(Control /*control*/, const std::string & /*text*/) {}
    // The window caption (a digitised click's coordinates).
    virtual void SetCaption(const std::string & /*caption*/) {}
    // An OK/Cancel question under its own caption; true for OK.
    virtual bool AskOkCancel(const std::string & /*text*/, const std::string & /*caption*/) { return false; }

    // Check marks the digitising steps read.
    enum class Mark {
        Build,            // "Построение": clicks on the map build nodes
        AddNodes,         // "Добавлять узлы"
        SearchEverywhere, // "Искать везде"
    };
    virtual bool Marked(Mark /*mark*/) const { return false; }
};

// The construction library's own program-wide state, one per loaded library;
// a test resets it with one assignment. (Its objects are the drawing state of
// survey/, which the library runs in the construction form.)
struct LibraryState {
    // Display decimals of coordinates: 3, or 8 while the destination system is
    // latitude/longitude. 3 when the library is loaded; a new window keeps it.
    int DisplayDecimals = 3;
};
LibraryState &Library();

class BuilderModel {
public:
    // `exchange`: the stream the model's requests go into; by default one of
    // its own, over the host.
    explicit BuilderModel(BuilderHost *host = nullptr, GisExchange *exchange = nullptr);
    ~BuilderModel();
    BuilderModel(const BuilderModel &) = delete;
    BuilderModel &operator=(const BuilderModel &) = delete;
    BuilderHost &Host() const { return *host_; }
    // What the window has asked of the GIS (sends and fetches) and whose
    // answers the GIS's calls are.
    GisExchange &Exchange() { return *exchange_; }
    const GisExchange &Exchange() const { return *exchange_; }
    // Hands a command to the GIS, after what went before, without looking at
    // what becomes of it.
    void Send(const std::string &command);
    // The current object is a new one from here on: sends of it no longer
    // replace those of the one before on the GIS's map.
    void NextObject() { ++objectId_; }
    // Starts the model's side of the stream (a window opens) and ends it.
    void AttachStream();
    void DetachStream();

    // Builds the library-wide objects anew: an empty ObjList, ActiveObj with one
    // empty node slot and State 3, HeldObj, KeyObj; no undo; default settings.
    void CreateState();
    // Frees every object (last first) and the undo history.
    void FreeState();

    TGeoObj &Obj() const; // ActiveObj
    int SlotCount() const;
    // Slots that are not the one trailing empty slot.
    int NodeCount() const;

    // ---- coordinate systems
    int Source = -1, Dest = -1; // TCoordSystem selections; -1 none
    double SZone = 0.0, SL0 = 0.0, DZone = 0.0, DL0 = 0.0;
    int UnitFactor = 1;
    bool TrapEnabled = false; // "Трапеция 42 г"
    bool Grad = false;        // "Градусы,минуты,секунды" checked
    std::string MapInfoDir;   // UTF-8 path prefix, ends with "/"
    std::vector<std::string> ZoneNames; // LBGauss items
    std::vector<std::string> ClauseList;
    int ZoneSel = -1; // LBGauss selection

    // The systems a node is converted with between the window and the GIS.
    PairSystems Systems() const;
    void SetSystems(const PairSystems &systems);
    // Runs `fn` on a copy of the window's systems and keeps in them what it
    // settled (a zone, a meridian), also when it fails part-way.
    template <class Fn>
    void Settling(Fn &&fn)
    {
        struct Back {
            BuilderModel &m;
            PairSystems s;
            ~Back() { m.SetSystems(s); }
        } back{*this, Systems()};
        fn(back.s);
    }

    // The answer to "GetCoordSys"; one for a fetch the window gave up changes nothing.
    void SetCoordSys(std::string_view clause);
    // Reads MapInfoDir + "MapInfow.prj"; a missing file leaves the lists alone.
    void LoadZoneList();
    void AddZoneLine(std::string_view line);
    // A zone picked in the list: its zone and meridian become the destination's,
    // then the GIS object is fetched again. False when nothing is selected.
    bool PickZone(int index);
    void DestChange(int dest, bool byUser);
    void SourceChange(int source, bool byUser);
    // The clause of the destination system (tables and rasters); raises the
    // list-index error when the list lacks it.
    std::string DestinationClause() const;

    // What a recalculation of the GIS's tables of `kind` (1 shift, 2 key)
    // reads, as it stands now.
    std::shared_ptr<const RecalcCopy> RecalcState(int kind) const;

    // ---- digitising and recalculation settings
    int Step = 4;       // digitising step divisor, sent as "Step%6d"
    int RasterMode = 1; // raster table handling of the recalculation
    // Shift of "Изменить координаты"; also the point a perpendicular pick remembers.
    double ShiftX = 0.0, ShiftY = 0.0;
    // "Поменять X Y" of that command: table points go back with X and Y exchanged.
    bool ChangeXY = false;
    // "Step" + Step right-aligned in 6 characters.
    std::string StepCommand() const;

    // ---- transfers
    // "Переслать в MapInfo": a copy of the object goes to the GIS (after the
    // sends before it); with `wait` pending messages run until the GIS has
    // taken its nodes.
    void SendObject(bool wait = false);
    // "ApplayMap" + type + count for the current object; empty when nothing is sent.
    std::string MapCommand() const;
    // The same, and the copy of the object the GIS is to take (sent: may be
    // null), in one pass over the slots.
    std::string MapCommandAndCopy(SentObject *sent) const;
    // "Взять из MapInfo"; with `wait` pending messages run until the GIS has
    // given its object: false when it did not in time.
    bool Fetch(bool wait = false);
    // A node or point of the GIS, in its units: mode 1 fills the next node
    // of the fetch, 0 ends its transfer (neither stores anything for a fetch
    // given up or none at all); mode 2 is a click on the map while
    // digitising; mode 3 shifts a table point by ShiftX, ShiftY and converts
    // it to the destination system, mode 4 carries it by the key, both as the
    // recalculation the GIS walks asked (RecalcCopy), and both give it back
    // in the GIS's units.
    void ApplayGeo(int mode, double &X, double &Y, int section, int pointNo);
    // The next node of the send the GIS is taking (GisExchange::Pull).
    void ApplayMap(double &X, double &Y, int32_t &Flag);

    // ---- grid (row 0 is the header; row r shows slot r - 1; columns 0..2)
    int RowCount = 2;
    int Row = 1;
    int Col = 1;
    bool Editing = true;
    std::string EditText;
    // Grows each time the editor's text is taken from the cell anew: an
    // editor opened before that holds a text that is no longer the cell's.
    std::uint64_t EditSerial = 0;
    std::string HeaderText(int col) const;
    std::string CellText(int row, int col) const;
    void BeginEdit();     // the editor opens on the current cell
    void EditorOff();
    void EditorOn();
    // Leaving the current cell for `targetRow`: takes the typed text over.
    // False when the move is refused.
    bool SelectCell(int targetRow);
    // Moves the cursor (leaving the cell first); false when refused.
    bool MoveTo(int row, int col);
    void RenumberSections(int row);
    void InsertRow(int row);
    void DeleteRow(int row);

    // Keys of the grid.
    void KeyCtrlInsert();
    void KeySectionBreak(); // Alt+Ins
    void KeyCtrlDelete();
    void KeyDownInLastRow();
    void KeyEscape();
    void KeyEnter();

    // ---- whole-list commands
    bool RightAnglePending = false;
    void Undo();      // "Откат"
    void NewObject(bool wait = false); // "Новый объект"
    // TerminateObj: "Новый объект", unless it belongs to a send the window gave up.
    void TerminateObj();

    // ---- text import: each imported object goes to the GIS as it ends
    // A file's import starts with "Новый объект", answered before reading
    // goes on. True when X and Y are to be read as angles (the destination
    // system is latitude/longitude).
    bool BeginImport();
    // An imported object (in ObjList, numbered as read from a file) has ended:
    // it replaces the current object, its nodes are numbered as one section
    // (an imported elevation is no section number), it is sent and
    // "Новый объект" follows, each answered before the import goes on.
    void SendImported(TGeoObj &obj);
    void Reverse();   // "Реверс координат"
    void SwapXY();    // "Поменять местами X Y"
    void ToggleGrad();
    // Lines "X<TAB>Y" of the nodes in grid rows top..bottom, CR LF between them.
    std::string CopyText(int top, int bottom) const;
    // Pastes "X<TAB>Y" lines at the current row. False when the text has no
    // TAB (nothing happens); raises "Нет строкового разделителя" and
    // "Ошибка чтения" as the command's errors.
    bool Paste(std::string_view text);
    // Every node as "X<TAB>Y" CR LF.
    std::string ExportText() const;

    // ---- small exports
    void CyrcleObj();
    void GetNomer(int index, char *buf) const;
    double GetAngle(double A, double B) const;
    double GetMK() const;

    void SaveUndo();
    void RestoreUndo();

private:
    void DestinationDisplay();
    // A node of the window's live fetch into slot `cursor`; mode 0 ends the
    // transfer with `cursor` nodes.
    void TransferNode(int mode, double &X, double &Y, int section, int pointNo, int cursor);
    void Changed();
    std::string CoordText(double v) const;
    void ClampCursor();

    // Mode 0 of a fetch: the object holds the `cursor` nodes that came.
    void EndTransfer(int cursor);
    // "Новый объект" on the window's side: the list cleared, the grid reset.
    void ClearObject();

    BuilderHost *host_;
    BuilderHost nullHost_;
    std::unique_ptr<GisExchange> ownExchange_;
    GisExchange *exchange_;
    std::uint64_t objectId_ = 0;
};

// The fixed check value of the window's "B" key.
double CheckValue();

} // namespace construction
