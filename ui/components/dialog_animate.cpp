// A dialog's move or resize shown in tutorial playback: the pointer takes
// the frame where a user would, an outline travels to the new rectangle on
// the toolkit's clock, then the dialog takes it.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "comp_common.h"
#include "dialog_internal.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/classes.h"
#include "uikernel/manage.h"
#include "uikernel/op_ids.h"
#include "uikernel/tools_upcalls.h"
#include "uiplatform/cursors.h"
#include "uiplatform/graphics.h"
#include "uiplatform/redraw.h"
#include "uiplatform/replay_wait.h"
#include "uiplatform/services.h"
#include "uiplatform/timers.h"

using comp::get;
using comp::put;

namespace {

using dlg::kDialogXOffset, dlg::kDialogYOffset;
constexpr int kBar = 4;

// Position and size as the dialog's attributes give them, without decorations; outline_bars and
// zone_point add those.
struct frame_rect {
  int x, y, width, height;
};

// The zone's point relative to a dialog of that size at the origin.
void zone_point(DBHandle d, int zone, int width, int height, int* x, int* y) {
  // Zones run 1 to 9, row by row from the top left, so zone 6 gives column 2, row 1: the middle of
  // the right edge.
  const int column = (zone - 1) % 3, row = (zone - 1) / 3;
  *x = column == 0   ? -get(d, UI_left_decor_dim_Attr)
       : column == 2 ? width + get(d, UI_right_decor_dim_Attr)
                     : width / 2;
  *y = row == 0   ? -get(d, UI_top_decor_dim_Attr)
       : row == 2 ? height + get(d, UI_list_item_height_Attr) + get(d, UI_bottom_decor_dim_Attr)
                  : height / 2;
}

// The four bars around the frame of the dialog at r.
void outline_bars(DBHandle d, const frame_rect& r, ui_rect_t* bars) {
  const int x = r.x - get(d, kDialogXOffset), y = r.y - get(d, kDialogYOffset);
  const int w = r.width + get(d, UI_right_decor_dim_Attr) + get(d, UI_left_decor_dim_Attr);
  const int h = r.height + get(d, UI_list_item_height_Attr) + get(d, UI_bottom_decor_dim_Attr) +
                get(d, UI_top_decor_dim_Attr);
  bars[0] = {x, y, w, kBar};
  // The bottom and right bars are pulled in by kBar so that they stay within the outer rectangle.
  bars[1] = {x, y + h - kBar, w, kBar};
  bars[2] = {x, y, kBar, h};
  bars[3] = {x + w - kBar, y, kBar, h};
}

// Draws the bars (count 4), or erases the old and draws the new (8).
void fill_outline(ui_rect_t* bars, int count) {
  const DBHandle desktop = _ui_krn_get_desktop();
  // Without a desktop nothing is drawn, and the caller is not told.
  if (desktop != DB_HANDLE_ERROR)
    _ui_krn_class_do_operation(desktop, UI_fill_rects_Op, static_cast<void*>(bars), count);
}

}  // namespace

// Infers which part of the frame a user would have dragged. A size change with the position fixed
// means the right or bottom edge moved; if the position changed too, it was the left or top edge.
// Growing the width alone gives 6, and 5 is a plain move.
int dialog_frame_zone(int dx, int dy, int dw, int dh) {
  if (dw != 0) {
    if (dh == 0) return dx == 0 ? 6 : 4;
    if (dy == 0) return dx == 0 ? 9 : 7;
    return dx == 0 ? 3 : 1;
  }
  if (dh == 0) return 5;
  return dy == 0 ? 8 : 2;
}

const char* dialog_zone_cursor(int zone) {
  switch (zone) {
    case 2: case 8: return "UI vert size cursor image";
    case 3: case 7: return "UI NESW size cursor image";
    case 4: case 6: return "UI horz size cursor image";
    case 5: return "UI all size cursor image";
    // Zones 1 and 9, the corners on the other diagonal, end up here.
    default: return "UI NWSE size cursor image";
  }
}

// Time for the whole animation, in thousandths of a millisecond as the caller uses it. It grows
// with the longer of two diagonals, that of the move and that of the size change. A move by 300,
// 400 on a 1920 screen with delay 500 gives 500000 / 1920 = 260, times 500 = 130000, or 130 ms.
long long dialog_animation_length(int dx, int dy, int dw, int dh, int delay, int screen) {
  const auto root = [](long long a, long long b) { return static_cast<long long>(std::sqrt(double(a * a + b * b))); };
  const long long g = std::max(root(dw, dh), root(dx, dy));
  if (screen <= 0) return 0;
  if (g * 1000 >= screen) return g * 1000 / screen * delay;
  // Short distances multiply first, since the quotient above would truncate to 0. With g 1 this
  // gives 500000 / 1920 = 260.
  return static_cast<long long>(delay) * g * 1000 / screen;
}

int dialog_animate_frame(DBHandle d, int x, int y, int width, int height) {
  const frame_rect from{get(d, UI_x_pos_Attr), get(d, UI_y_pos_Attr), get(d, UI_width_Attr),
                        get(d, UI_height_Attr)};
  // -32768 or a negative value keeps what the dialog has.
  const frame_rect to{x < 0 ? from.x : x, y < 0 ? from.y : y, width < 0 ? from.width : width,
                      height < 0 ? from.height : height};
  const int dx = to.x - from.x, dy = to.y - from.y, dw = to.width - from.width, dh = to.height - from.height;
  // Returning here also guarantees that steps is at least 1, so the divisions by it below hold.
  if (dx == 0 && dy == 0 && dw == 0 && dh == 0) return 0;
  const int zone = dialog_frame_zone(dx, dy, dw, dh);
  int px = 0, py = 0;
  zone_point(d, zone, from.width, from.height, &px, &py);
  _ui_krn_class_do_operation(d, UI_move_cursor_Op, px, py, 1);
  _ui_set_cursor_name(dialog_zone_cursor(zone), 0);

  // The first four bars are the outline on screen, the last four the next one.
  ui_rect_t bars[8];
  outline_bars(d, from, bars);
  fill_outline(bars, 4);
  // Taking the largest change means no coordinate or dimension moves more than one unit per step.
  const long long steps = std::max({std::abs(dx), std::abs(dy), std::abs(dw), std::abs(dh)});
  int screen_width = 0, screen_height = 0;
  _ui_get_screen_size(&screen_width, &screen_height);
  const DBHandle desktop = _ui_krn_get_desktop();
  // A delay of 0 makes length 0, and the loop then stops after one step.
  const int delay = desktop != DB_HANDLE_ERROR ? get(desktop, UI_delay_Attr) : 0;
  const long long length = dialog_animation_length(dx, dy, dw, dh, delay, std::max(screen_width, screen_height));
  ui_timeval start{};
  _ui_timer_now(&start);
  for (long long m = 1; m <= steps; ++m) {
    const frame_rect at{static_cast<int>(from.x + m * dx / steps), static_cast<int>(from.y + m * dy / steps),
                        static_cast<int>(from.width + m * dw / steps), static_cast<int>(from.height + m * dh / steps)};
    outline_bars(d, at, bars + 4);
    fill_outline(bars, 8);
    std::copy(bars + 4, bars + 8, bars);
    zone_point(d, zone, at.width, at.height, &px, &py);
    // The dialog itself has not moved yet, so the pointer's offset is taken from its old origin.
    _ui_krn_class_do_operation(d, UI_set_cursor_pos_Op, at.x - from.x + px, at.y - from.y + py);
    const long long due = m * length / (1000 * steps);
    long long elapsed = _ui_timer_elapsed_ms(start);
    while (elapsed < due) {
      ui_tools_upcalls_current()._ui_redraw_all_windows();
      ui_tools_upcalls_current()._ui_process_pending_changes();
      elapsed = _ui_timer_elapsed_ms(start);
    }
    // Leaving here also avoids dividing by zero below.
    if (length == 0) break;
    // A late clock skips the steps whose time has passed.
    const long long reached = elapsed * 1000 * steps / length;
    // With 400 steps and length 130000, step 100 is due at 32 ms; if 50 ms have passed, reached is
    // 153 and the loop goes on at 154.
    if (reached > m) m = std::min(reached, steps);
  }
  // The first four bars still hold the outline drawn last, because the loop copies them down after
  // each draw.
  fill_outline(bars, 4);
  _ui_set_cursor_name(nullptr, 0);
  put(d, UI_x_pos_Attr, to.x);
  put(d, UI_y_pos_Attr, to.y);
  const int result = _ui_krn_resize(d, to.x, to.y, to.width, to.height);
  _ui_wait_with_redraw(comp::kUnset);
  return result;
}
