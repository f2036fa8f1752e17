// GTK's own drawing of a widget, to judge the toolkit's theme look by: a
// file of its own, as GTK's headers and ours define the same names.
#pragma once

#include <cstdint>

/// The colour a real GtkButton with a label shows at (x, y) of its face
/// width x height, pressed (active and hot) or at rest, drawn over the
/// face colour under it (0xRRGGBB): 0xRRGGBB.
uint32_t gtk_button_pixel(bool pressed, int width, int height, int x, int y, uint32_t under);
