#pragma once

namespace plat {
// Maps the Windows face names the windows ask for ("Arial", "Courier New",
// "Courier", "MS Sans Serif", "Times New Roman") onto the Liberation and
// DejaVu faces. Called once at start-up, after the application object exists.
void InstallFontSubstitutions();
} // namespace plat
