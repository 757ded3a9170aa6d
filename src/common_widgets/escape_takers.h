// Esc while something is open above an editing panel belongs to that alone.
// Every list a form opens over its fields (suggestions, pickers, chips'
// lists) declares here that it takes Esc for itself, whatever kind of
// widget it is, a popup window or a plain child of the window; the
// window's shortcut handler leaves the front panel and its unsaved edits
// alone while any declared widget is shown.
#pragma once

class QWidget;

namespace kalvo::escape_takers {

// From now on `widget` takes Esc whenever it is shown, for as long as it lives.
void declare(QWidget* widget);
// Whether a declared widget is shown now.
bool anyShown();

}  // namespace kalvo::escape_takers
