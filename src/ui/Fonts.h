#pragma once
// The program's windows are laid out for "MS Sans Serif". Where that font is missing, a
// font of the same narrow build stands in, so that captions fit their places.
void UseProgramFonts();
