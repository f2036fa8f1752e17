// 3-D edges drawn around a rectangle. Toolkit thread only.
#pragma once

#include "plat/gdi.h"
#include "plat/window.h"

/// A 3-D edge of the kind (0-3 raised or sunken pairs, 4 etched in, 5
/// etched out) and width inside the rectangle (null: the context's
/// bounds); a context is opened on the window when none is given.
int _ui_draw_edge(HWND window, HDC dc, const RECT* rect, int width, int kind);
