#pragma once
// The entry bar of the main window's tool bar: the fields X, Y, angle and
// line (Edit1-Edit4), their locks, and what its OK button (Enter) does with
// them: a point by coordinates or by a line and an angle from the last one.
#include "survey/geo_object.h"

#include <QObject>

class QBoxLayout;
class QLineEdit;
class QWidget;

namespace geodesy {

class PlanHost;

class TEntryBar : public QObject {
    Q_OBJECT
public:
    // Makes the four fields at the end of `row`, children of the tool bar
    // `bar`; the window of the bar owns the entry bar, `host` is its plan.
    TEntryBar(PlanHost &host, QWidget *bar, QBoxLayout *row);

    QLineEdit *Edit1 = nullptr, *Edit2 = nullptr, *Edit3 = nullptr, *Edit4 = nullptr;
    // One of the four fields.
    bool IsEntryField(const QObject *o) const;

    // A locked field is read-only and shows its text in red; the tools then
    // take its value instead of the mouse's.
    static bool Locked(const QLineEdit *edit);
    void SetLocked(QLineEdit *edit, bool locked);
    // The number a field holds (0 when it does not read).
    static double Number(const QLineEdit *edit);
    // Every "," of a number field becomes ".".
    static void FixDecimalComma(QLineEdit *edit);

    // Fills the unlocked fields for point `current` between `previous` and
    // `next` (any may be null; nothing without `current`).
    void ShowEntryValues(const TGeoPoint *previous, const TGeoPoint *current, bool showXY, const TGeoPoint *next);
    // The ground point under the mouse in the unlocked X and Y fields.
    void ShowCursor(double X, double Y);
    // The angle and line fields take input again (the input tool starts).
    void FreeAngleAndLine();
    // Every field takes input again, the angle and line empty (nothing chosen).
    void FreeAll();

    // Enter of the entry bar: polar or coordinate entry.
    void PNInfoOkClick();
    // A field entered by the user: unlocked and cleared; the rubber line goes
    // until the next press on the plan.
    void EditEnter(QLineEdit *edit);
    // A double click locks a field that holds text, or unlocks it; locking a
    // field of one pair frees both fields of the other.
    void EditDblClick(QLineEdit *edit);

private:
    PlanHost &host_;
};

} // namespace geodesy
