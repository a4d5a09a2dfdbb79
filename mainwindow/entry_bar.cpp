/*
 * Builds the entry bar's four fields and turns their text into points of the active object.
 * ShowEntryValues and ShowCursor fill only unlocked fields. A locked field is read-only with red
 * text. PNInfoOkClick picks coordinate or polar entry by the focused field and appends a point in
 * the input tool or moves one in the select tool. Every change runs SaveUndo, BrowserEditorOff,
 * the edit, then BrowserRefresh, in that order. The union of the object's old and new screen
 * rectangles is repainted afterwards.
 */
#include "entry_bar.h"

#include "plan_tools.h"
#include "plan_geometry.h"

#include "survey/angles.h"
#include "survey/geo_edit.h"
#include "survey/params.h"
#include "survey/plane_points.h"
#include "survey/undo.h"

#include "platform/geo_error.h"
#include "platform/numbers.h"

#include <QApplication>
#include <QBoxLayout>
#include <QLineEdit>
#include <QPalette>
#include <cmath>

namespace geodesy {

namespace {

struct NumberText {
    double value = 0;
    bool ok = false;
};

// ok tells whether the text parsed. The callers give up on the whole entry when it did not.
NumberText ReadField(const QLineEdit *e)
{
    const plat::NumberReading r = plat::ReadNumber(e->text().toStdString());
    return {r.value, r.ok()};
}

} // namespace

TEntryBar::TEntryBar(PlanHost &host, QWidget *bar, QBoxLayout *row) : QObject(bar->window()), host_(host)
{
    struct EntryField {
        // A pointer to member lets the loop store each new field into its own member.
        QLineEdit *TEntryBar::*field;
        const char *name;
        const char *hint;
    };
    static const EntryField kFields[] = {
        {&TEntryBar::Edit1, "Edit1", "геодезическа кордината X"},
        {&TEntryBar::Edit2, "Edit2", "геодезическая координата Y"},
        {&TEntryBar::Edit3, "Edit3", "угол"},
        {&TEntryBar::Edit4, "Edit4", "линия от точки стояния"},
    };
    for (const EntryField &f : kFields) {
        // Each field starts as "0", 100 pixels wide, and is owned by the bar widget.
        auto *e = new QLineEdit(QStringLiteral("0"), bar);
        e->setObjectName(QString::fromLatin1(f.name));
        e->setToolTip(QString::fromUtf8(f.hint));
        e->setFixedWidth(100);
        row->addWidget(e);
        this->*(f.field) = e;
    }
}

bool TEntryBar::IsEntryField(const QObject *o) const
{
    // A null object is never an entry field.
    return o && (o == Edit1 || o == Edit2 || o == Edit3 || o == Edit4);
}

bool TEntryBar::Locked(const QLineEdit *edit)
{
    return edit->isReadOnly();
}

void TEntryBar::SetLocked(QLineEdit *edit, bool locked)
{
    edit->setReadOnly(locked);
    QPalette pal = edit->palette();
    pal.setColor(QPalette::Text, locked ? QColor(255, 0, 0) : QColor(0, 0, 0));
    edit->setPalette(pal);
}

double TEntryBar::Number(const QLineEdit *edit)
{
    return plat::ReadNumber(edit->text().toStdString()).value;
}

void TEntryBar::FixDecimalComma(QLineEdit *edit)
{
    // setText is called only when the comma fix actually changed the text.
    const QString fixed = QString::fromStdString(plat::FixDecimalComma(edit->text().toStdString()));
    if (fixed != edit->text())
        edit->setText(fixed);
}

void TEntryBar::ShowEntryValues(const TGeoPoint *previous, const TGeoPoint *current, bool showXY,
                                const TGeoPoint *next)
{
    if (!current)
        return;
    const TGeoPoint &c = *current;
    if (showXY)
        ShowCursor(c.X, c.Y);
    if (!Locked(Edit4))
        Edit4->setText(next ? Fixed(std::hypot(next->X - c.X, next->Y - c.Y), 3) : QString());
    if (!Locked(Edit3)) {
        if (previous && next) {
            // The angle at the point from the previous to the next one.
            double angle = (DirAngle(c.X - next->X, c.Y - next->Y) + 360.0) - DirAngle(c.X - previous->X, c.Y - previous->Y);
            while (angle >= 360.0)
                angle -= 360.0;
            if (Params().RightAngles)
                angle = 360.0 - angle;
            Edit3->setText(QString::fromStdString(AngleToStr(angle)));
        } else {
            Edit3->clear();
        }
    }
}

void TEntryBar::ShowCursor(double X, double Y)
{
    const int decimals = Params().GeoDecimals;
    if (!Locked(Edit1))
        Edit1->setText(Fixed(X, decimals));
    if (!Locked(Edit2))
        Edit2->setText(Fixed(Y, decimals));
}

void TEntryBar::FreeAngleAndLine()
{
    // Unlike FreeAll, this keeps the texts and only drops the read-only state.
    Edit3->setReadOnly(false);
    Edit4->setReadOnly(false);
    Edit3->update();
    Edit4->update();
}

void TEntryBar::FreeAll()
{
    for (QLineEdit *e : {Edit1, Edit2, Edit3, Edit4})
        e->setReadOnly(false); // the colours stay
    Edit3->clear();
    Edit4->clear();
}

void TEntryBar::PNInfoOkClick()
{
    DrawingState &d = Drawing();
    TGeoObj *a = d.ActiveObj;
    // Nothing happens without an active object, or outside the input and select tools.
    if (!a || (d.ToolMode != tmInput && d.ToolMode != tmSelect))
        return;
    const bool input = d.ToolMode == tmInput;
    // The focused field decides the mode. Focus on any other control places nothing, but the
    // object is still repainted and the caption updated.
    const QWidget *focus = QApplication::focusWidget();
    const ScreenRect before = host_.ObjScreenRect(*a);
    TGeoPoint *placed = nullptr;

    // Polar entry needs at least one entry to measure from.
    if (a->Count() > 0 && (focus == Edit3 || focus == Edit4)) {
        // Polar entry: a line and an angle.
        FixDecimalComma(focus == Edit3 ? Edit3 : Edit4);
        const NumberText len = ReadField(Edit4);
        // Only the line is validated. The angle goes through StrToAngle unchecked.
        if (!len.ok)
            return;
        const double dist = len.value;
        const double b = StrToAngle(Edit3->text().toStdString());
        const int n = a->Count();
        if (input) {
            const TGeoPoint *L = a->Point(n - 1);
            if (!L)
                return; // an empty last row: nothing to measure from
            const TGeoPoint *prev = n >= 2 ? a->Point(n - 2) : nullptr;
            // With two or more rows, an empty second-to-last row stops the entry.
            if (n >= 2 && !prev)
                return;
            const GroundXY prevXY = prev ? Ground(*prev) : GroundXY{};
            const GroundXY at = PolarEntryPoint(prev ? &prevXY : nullptr, Ground(*L), b, dist, Params().RightAngles);
            // The new coordinates are checked before undo is saved or the object is touched.
            const double nX = plat::CheckedFinite(at.X), nY = plat::CheckedFinite(at.Y);
            SaveUndo();
            a->BrowserEditorOff();
            TGeoPoint *p = a->AddPoint();
            p->X = nX;
            p->Y = nY;
            // The appended point is selected and keeps the typed distance as its Line.
            p->Selected = 1;
            p->Line = dist;
            a->BrowserRefresh();
            placed = p;
        } else {
            // The point at HitIndex moves: it lies at `dist` from the next point
            // and sees the side from the previous to the next under the angle b.
            const int h = d.HitIndex;
            TGeoPoint *cur = a->Point(h);
            if (!cur)
                return;
            // On a closed object, the neighbours wrap around: the first point's previous is the
            // last point, and the last point's next is the first.
            const TGeoPoint *prev = h > 0 ? a->Point(h - 1) : (h == 0 && a->Closed ? a->Point(n - 1) : nullptr);
            const TGeoPoint *next = h + 1 < n ? a->Point(h + 1) : (a->Closed ? a->Point(0) : nullptr);
            const bool hasPrev = h > 0 || a->Closed, hasNext = h + 1 < n || a->Closed;
            // The neighbours exist by position, but an empty row still gives a null pointer, which
            // ends the entry.
            if (hasPrev && hasNext) {
                if (!prev || !next)
                    return;
                // Everything is computed before any point moves.
                const GroundXY at = PointSeeingSide(Ground(*prev), Ground(*next), b, dist);
                SaveUndo();
                a->BrowserEditorOff();
                cur->X = at.X;
                cur->Y = at.Y;
                a->BrowserRefresh();
            } else if (n == 2) {
                // An open two-point line: the other end moves to `dist` on the line.
                TGeoPoint *other = a->Point(h > 0 ? 0 : 1);
                if (!other)
                    return;
                const GroundXY at = PointOnLine(Ground(*cur), Ground(*other), dist);
                SaveUndo();
                a->BrowserEditorOff();
                other->X = at.X;
                other->Y = at.Y;
                a->BrowserRefresh();
            }
        }
    } else if (focus == Edit1 || focus == Edit2) {
        // Coordinate entry.
        FixDecimalComma(focus == Edit1 ? Edit1 : Edit2);
        const NumberText x = ReadField(Edit1), y = ReadField(Edit2);
        if (!x.ok || !y.ok)
            return;
        // In the select tool, the point at HitIndex moves. In the input tool, a new point is
        // appended after undo is saved.
        TGeoPoint *p = input ? nullptr : a->Point(d.HitIndex);
        if (!input && !p)
            return; // an empty or missing row
        SaveUndo();
        a->BrowserEditorOff();
        if (input)
            p = a->AddPoint();
        p->X = x.value;
        p->Y = y.value;
        p->Selected = 1;
        a->BrowserRefresh();
        placed = p;
    }
    // The cursor follows the placed point to its screen position.
    if (placed)
        host_.CursorPosition() = d.ToScreen(placed->X, placed->Y);
    // The old and the new places of the object.
    if (d.Contains(a))
        host_.InvalidateRect(JoinRects(before, host_.ObjScreenRect(*a)));
    host_.UpdateCaption();
}

void TEntryBar::EditEnter(QLineEdit *edit)
{
    // Entering a field unlocks and clears it, then redraws the rubber line and keeps it hidden
    // until the next press.
    SetLocked(edit, false);
    edit->clear();
    host_.DrawRubberLine();
    host_.HideRubberLineUntilPress();
}

void TEntryBar::EditDblClick(QLineEdit *edit)
{
    // An empty field can be neither locked nor unlocked.
    if (edit->text().isEmpty())
        return;
    const bool lock = !Locked(edit);
    if (lock) {
        const bool coordinates = edit == Edit1 || edit == Edit2;
        // Locking a coordinate field unlocks the angle and line fields, and locking either of
        // those unlocks both coordinates. For example, double-clicking an unlocked Edit1 frees
        // Edit3 and Edit4, then turns Edit1 red and read-only. Unlocking touches only the clicked
        // field.
        QLineEdit *const others[] = {coordinates ? Edit3 : Edit1, coordinates ? Edit4 : Edit2};
        for (QLineEdit *other : others)
            SetLocked(other, false);
    }
    SetLocked(edit, lock);
}

} // namespace geodesy
