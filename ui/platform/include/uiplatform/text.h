// Measuring and drawing wide text in a font (uiplatform/fonts.h) with the
// flags of uiplatform/textutil.h. Widths come from the advances of each
// character, measured once per font and cached. Main thread only.
#pragma once

#include "plat/gdi.h"
#include "uikernel/db.h"
#include "uiplatform/graphics.h"

/// 0 and the text's width and height in pixels: the widest line and the
/// lines' heights. length UI_TEXT_ALL takes the whole text.
int _ui_text_extent(const WCHAR* text, int length, int flags, DBHandle font, SIZE* size);
/// The width, -1 on error.
int _ui_text_width(const WCHAR* text, int length, int flags, DBHandle font);
/// A new text (freemem releases it) that fits width: the text, or a prefix
/// and "...", or as many dots as fit, or the empty text.
WCHAR* _ui_text_truncate(const WCHAR* text, int flags, DBHandle font, int width);
/// Tabbed text: cells separated by tabs start at the tab positions (pixel
/// offsets from the start, count of them), beyond the last one every tab
/// width further; without positions at multiples of the tab width (a
/// negative one counts average character widths and takes the next
/// multiple after the previous cell); with tab width 0 right after the
/// previous cell; with UI_TEXT_TAB_GAP the tab width's magnitude apart.
/// 0 and the width of the widest line and the lines' heights.
int _ui_text_tabbed_extent(const WCHAR* text, int flags, int count, const int* positions,
                           int tab_width, DBHandle font, SIZE* size);
/// Draws one line of tabbed text at position (its right edge with
/// UI_TEXT_RTL); a cell too wide for its room is cut with "...", the part of
/// a cell after a backspace is set against the next cell's start. Text of
/// several lines is drawn as _ui_text_draw does. The last draw's result.
int _ui_text_draw_tabbed(const WCHAR* text, int flags, int count, const int* positions,
                         int tab_width, DBHandle font, POINT position, int alignment,
                         const ui_gc_t* gc);
/// Draws the text of that measured size at (x, y) (the right edge with
/// UI_TEXT_RTL) in the context's text colour and raster function;
/// alignment 0 left, 1 right, 2 centre for several lines. The back end's
/// result; -1 for a null text or a context without a device context.
int _ui_text_draw(const WCHAR* text, int flags, DBHandle font, POINT position, SIZE size,
                  int alignment, const ui_gc_t* gc);
