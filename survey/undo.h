#pragma once
// Undo snapshots of the edited object. Each editing operation pushes a level
// holding the snapshot of ActiveObj's records; RestoreUndo pops the last one
// back. A level keeps only the records from its first difference with the
// level below on (the leading records equal byte for byte are shared), so a
// click on a large object stores what the click changed. Levels are unbounded;
// freeing UndoObj drops them all.

// Pushes a snapshot of ActiveObj (empty rows are passed over). Nothing when
// there is no ActiveObj or it has no records. Creates UndoObj on first use,
// outside ObjList and without taking a number from ObjCounter.
void SaveUndo();

// Pops the last snapshot back into ActiveObj (creating ActiveObj when there is
// none), replacing all its records; the restored records have Mark 0. Switches
// the object's cell editor off first, then repaints the plan and refreshes the
// point table and the caption. Nothing when UndoObj holds no records.
void RestoreUndo();
