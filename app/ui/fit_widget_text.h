#pragma once
// Fitting a caption's text into its widget's width.
#include <cstdint>

class CTxWidget;

// Sets the font size (a negative size keeps the caption's own) and, while the
// text is wider than the widget, lowers it by 1.0, checking the minimum
// before each step: a text that never fits ends 1.0 below the minimum. Only
// the final size re-lays the text, with the redraw flag. Nothing for no
// widget or one without width.
void FitWidgetText(CTxWidget* widget, int32_t redraw, float size, float minimum);
