#pragma once
// A hidden panel of a window shown for a moment as a small modal dialog.
class QString;
class QWidget;

// Buttons of the panel's dialog.
enum class PanelButtons {
    Glyph, // OK and Cancel glyph buttons (30 x 22) in a 25-pixel strip below the panel
    None,  // the panel fills the dialog (and covers the buttons): its own controls close it
    Plain, // "Ok" (default, Enter) and "Cancel" (Escape) beneath the panel; the
           // window keeps its close box (the construction program's form)
};

// Shows `panel` in a modal dialog titled `caption`, its top left corner at the
// point (owner client width / 2 - panel width / 2, owner client height / 2 -
// panel height / 2) of the owner's client area, on top of other windows and
// without window buttons (except in the Plain form). The first visible edit
// field of the panel gets the focus. Afterwards the panel is hidden and given
// back to the parent it had (the owner when it had none). Returns true when
// the dialog closed with OK.
bool ShowPanelModal(QWidget *panel, QWidget *owner, const QString &caption, PanelButtons buttons);

// The width a window needs for the window manager to show `caption` whole:
// drawn in the application font, often bold, beside the window's icon and its
// three buttons, each about a line's height, with a margin of as much.
int CaptionWidth(const QString &caption);

inline bool ShowPanelModal(QWidget *panel, QWidget *owner, const QString &caption, bool withButtons)
{
    return ShowPanelModal(panel, owner, caption, withButtons ? PanelButtons::Glyph : PanelButtons::None);
}
