// The CascadeButton's Windows part: its child window (real or virtual),
// the pointer and keys turned into its steps, the pointer grab that routes
// the pointer to its menu while the menu is open, its natural size and
// its painting in the style's button or menu-item parts with the arrow.
#include <algorithm>
#include <cstring>
#include <utility>

#include "cascade_internal.h"
#include "menupane_internal.h"
#include "uicomponents/comp_window.h"
#include "uicomponents/pushbutton.h"
#include "plat/gdi.h"
#include "plat/metrics.h"
#include "plat/window.h"
#include "uikernel/action_list.h"
#include "uikernel/actions.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/class_ids.h"
#include "uikernel/classes.h"
#include "uikernel/event_loop.h"
#include "uikernel/geometry.h"
#include "uikernel/op_ids.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/operations.h"
#include "uikernel/relations.h"
#include "uikernel/styles_upcalls.h"
#include "uikernel/uimsg.h"
#include "uiplatform/active_menus.h"
#include "uiplatform/focus.h"
#include "uiplatform/graphics.h"
#include "uiplatform/help.h"
#include "uiplatform/keys.h"
#include "uiplatform/services.h"
#include "uiplatform/uint.h"
#include "uiplatform/vwin.h"
#include "uiresources/genclass_methods.h"
#include "uicomponents/view_rows.h"
#include "uiplatform/view_tree.h"
#include "uiplatform/winobj.h"

namespace cascade {

namespace {

// Style states.
constexpr int kNormal = UI_STATE_NORMAL, kHot = UI_STATE_HOT, kPressed = UI_STATE_PRESSED,
              kDisabled = UI_STATE_DISABLED, kSelected = UI_STATE_SELECTED;
constexpr const char* kMenuArrowImage = "UI Menu Cascade sel image";

ATOM g_atom = 0;

HWND window_of(DBHandle c) { return comp::window_of(c); }

DBHandle from_window(HWND w) {
  const DBHandle c = comp::from_window(w);
  return c != 0 && db_key_is_valid(c) != 0 ? c : DB_HANDLE_ERROR;
}

int part(const char* name) { return _ui_style_part_by_name(name); }

// The device's default button is this cascade (its name, or "/").
bool default_in_device(DBHandle c) {
  const char* name = comp::text(_ui_krn_get_device(c), UI_default_button_Attr);
  const char* own = db_key_name(c);
  return name != nullptr && (std::strcmp(name, "/") == 0 || (own != nullptr && std::strcmp(name, own) == 0));
}

// The arrow lies below the label (LabelAlignment 3 or 4), else at its right.
bool arrow_below(DBHandle c) {
  const int a = get(c, UI_label_alignment_Attr);
  return a == 3 || a == 4;
}

// The style's part of the cascade (which 0) or of its arrow (1).
int style_part(DBHandle c, int which) {
  if (in_menu(c)) return part("MenuButton");
  const bool flat = get(c, UI_button_style_Attr, 1) == 3;
  const bool with_menu = split(c) && menu_of(c) != DB_HANDLE_ERROR;
  const bool below = arrow_below(c);
  if (which == 0) {
    if (with_menu) {
      if (default_in_device(c)) return part(below ? "SplitDownDefaultButton" : "SplitDefaultButton");
      if (flat) return part(below ? "SplitDownToolButton" : "SplitToolButton");
      return part(below ? "SplitDownButton" : "SplitButton");
    }
    if (const int own = get(c, UI_style_part_id_Attr, -1); own >= 0) return own;
    return part(flat ? "ToolButton" : "ToggleButton");
  }
  // The arrow's part: a row by the kind of button, a column by where the
  // arrow lies and which way it points.
  static const char* const kRows[5][5] = {
      {"SplitDefaultButtonRightButton", "SplitDownDefaultButtonVertButton",
       "SplitDownDefaultButtonBottomButton", "SplitDefaultButtonVertButton",
       "SplitDefaultButtonHorzButton"},
      {"SplitToolButtonRightButton", "SplitDownToolButtonVertButton",
       "SplitDownToolButtonBottomButton", "SplitToolButtonVertButton", "SplitToolButtonHorzButton"},
      {"SplitButtonRightButton", "SplitDownButtonVertButton", "SplitDownButtonBottomButton",
       "SplitButtonVertButton", "SplitButtonHorzButton"},
      {nullptr, "SplitDownToolButtonVertButton", "SplitDownToolButtonVertButton",
       "SplitToolButtonVertButton", "SplitToolButtonHorzButton"},
      {nullptr, "SplitDownButtonVertButton", "SplitDownButtonVertButton", "SplitButtonVertButton",
       "SplitButtonHorzButton"},
  };
  const int row = with_menu ? (default_in_device(c) ? 0 : flat ? 1 : 2) : (flat ? 3 : 4);
  const bool vertical = arrow_vertical(c);
  int column = vertical ? 3 : 4;
  switch (get(c, UI_label_alignment_Attr)) {
    case 1: column = row < 3 ? 0 : column; break;
    case 3: column = 1; break;
    case 4: column = 2; break;
    default: break;
  }
  return part(kRows[row][column]);
}

int main_part(DBHandle c) { return style_part(c, 0); }

// A split button with its label at the right or the bottom shows the
// label in the arrow's part, the button's own part keeping the image.
bool label_in_arrow(DBHandle c) {
  const int a = get(c, UI_label_alignment_Attr);
  return (a == 1 || a == 4) && split(c) && !in_menu(c);
}

// The caption of the label (and image) in the part's margins.
void describe(DBHandle c, ui_caption_t* cap) {
  *cap = ui_caption_t{};
  cap->label = comp::wtext(c, UI_label_Attr);
  cap->image = comp::text(c, UI_bitmap_Attr);
  cap->image_fg = get(c, UI_image_fg_Attr, -1);
  cap->image_bg = get(c, UI_image_bg_Attr, -1);
  cap->font = static_cast<DBHandle>(get(c, UI_font_Attr, static_cast<int>(DB_HANDLE_ERROR)));
  cap->accelerator = get(c, UI_accelerator_code_Attr);
  cap->alignment_code = get(c, UI_button_alignment_Attr);
  cap->alignment = get(c, UI_alignment_Attr);
  cap->token_start = get(c, UI_token_start_Attr, 60);
  cap->token_end = get(c, UI_token_end_Attr, 62);
  cap->foreground = get(c, UI_foreground_color_Attr);
  cap->background = get(c, UI_background_color_Attr);
  cap->style = get(c, UI_style_id_Attr);
  cap->part = main_part(c);
  cap->gaps[0] = cap->gaps[1] = 4;
  DBHandle menu = DB_HANDLE_ERROR;
  if (_ui_krn_in_menu(c, &menu) == 1) {
    const int* pos = nullptr;
    const int n = has(menu, UI_menu_pos_Attr)
                      ? _ui_attr_retrieve(menu, UI_menu_pos_Attr, static_cast<void*>(&pos))
                      : 0;
    for (int i = 0; i < std::min(n, 3) && pos != nullptr; ++i) cap->menu_pos[i] = pos[i];
    if (n > 4 && pos != nullptr) cap->menu_pos[4] = pos[4];
  } else {
    _ui_style_get_margins(cap->style, cap->part, cap->margins);
  }
  if (label_in_arrow(c)) cap->label = nullptr;
}

// The label alone in the arrow's part and margins.
void describe_arrow_label(DBHandle c, ui_caption_t* cap) {
  describe(c, cap);
  cap->label = comp::wtext(c, UI_label_Attr);
  cap->image = nullptr;
  cap->accelerator = 0;
  cap->part = style_part(c, 1);
  std::fill(cap->margins, cap->margins + 4, 0);
  _ui_style_get_margins(cap->style, cap->part, cap->margins);
}

// Layout flags: a menu item lines up with the menu's columns.
int caption_flags(DBHandle c) { return in_menu(c) ? 0x1000 | 8 : 0x1000; }

int state_of(DBHandle c, int hover) {
  const bool sensitive = menu_sensitivity(c) != 0 || button_sensitivity(c) != 0;
  const bool open = get(c, UI_allow_mouse_wheel_Attr) != 0;
  if (in_menu(c)) {
    if (get(c, UI_highlight_Attr) != 0) return sensitive ? kHot : kSelected;
    return sensitive ? kNormal : kDisabled;
  }
  if (!sensitive) return kDisabled;
  if (open || get(c, kActivating) != 0 || hover == 3) return kPressed;
  if (hover != 0 || get(c, UI_highlight_Attr) != 0) return kHot;
  return kNormal;
}

// The arrow in a menu: the menu's cascade image in the item's arrow column.
void draw_arrow(DBHandle c, ui_gc_t* gc, const int* r) {
  ui_caption_t arrow = menus::image_caption(get(c, UI_style_id_Attr), kMenuArrowImage);
  const int w = std::max(arrow.image_width, 1);
  arrow.rect[0] = r[0] + r[2] - w - 4;
  arrow.rect[1] = r[1];
  arrow.rect[2] = w;
  arrow.rect[3] = r[3];
  _ui_caption_draw(gc, &arrow, 1);
}

// The arrow's state outside menus: a split button's own (greyed without
// the menu's sensitivity, pressed while its menu shows, hot under the
// pointer), else the button's.
int arrow_state(DBHandle c, int main_state, int hover) {
  if (!split(c)) return main_state;
  if (menu_sensitivity(c) == 0) return kDisabled;
  if (get(c, kButtonPressed) != 0) return main_state;
  if (get(c, UI_allow_mouse_wheel_Attr) != 0) return kPressed;
  return hover != 0 ? kHot : kNormal;
}

void draw_into(DBHandle c, ui_gc_t* gc, const int* r, int hover);

// A virtual window draws in its host's coordinates: the context's bounds
// are the window's rectangle there.
void draw(DBHandle c, HWND w, ui_gc_t* window_gc, int hover) {
  ui_rect_t bounds{};
  _ui_gr_get_bounds(window_gc, &bounds);
  const int r[4] = {bounds.x, bounds.y, bounds.width, bounds.height};
  ui_gc_t buffered{};
  if (_ui_gr_open_buffered_gc(w, window_gc, &buffered) == 0) {
    draw_into(c, &buffered, r, hover);
    _ui_gr_close_gc(&buffered);
  } else {
    draw_into(c, window_gc, r, hover);
  }
  _ui_krn_child_notify(c, nullptr);
}

void draw_into(DBHandle c, ui_gc_t* gc, const int* r, int hover) {
  ui_caption_t cap{};
  describe(c, &cap);
  cap.state = state_of(c, hover);
  const bool part_covers = cap.part >= 0 &&
                           _ui_style_part_flag(cap.style, cap.part, cap.state) != 0 &&
                           _ui_style_defines_part(cap.style, cap.part, cap.state) != 0;
  const int origin[2] = {0, 0};
  if (!part_covers) _ui_krn_parent_draw_background(c, r, nullptr, origin, gc);
  std::copy(r, r + 4, cap.rect);
  int flags = caption_flags(c);
  if (in_menu(c)) {
    // The caption draws the item's part over the whole row.
    flags |= 1;
    _ui_caption_draw(gc, &cap, flags);
    draw_arrow(c, gc, r);
    return;
  }
  // The button's part spans the arrow too; the caption keeps clear of the
  // arrow's strip, which the arrow's part of the style fills.
  if (cap.part >= 0) _ui_style_draw_part(gc, cap.style, cap.part, cap.state, r, nullptr, nullptr);
  const int strip = get(c, kArrowSize), arrow_part = get(c, kArrowPart, -1);
  const bool label_arrow = strip > 0 && label_in_arrow(c);
  int arrow[4] = {r[0], r[1], r[2], r[3]};
  if ((arrow_part >= 0 || label_arrow) && strip > 0) {
    if (arrow_below(c)) {
      cap.rect[3] = std::max(0, r[3] - strip);
      arrow[1] = r[1] + r[3] - strip;
      arrow[3] = strip;
    } else {
      cap.rect[2] = std::max(0, r[2] - strip);
      arrow[0] = r[0] + r[2] - strip;
      arrow[2] = strip;
    }
  }
  _ui_caption_draw(gc, &cap, flags);
  if (arrow_part >= 0 && strip > 0) {
    _ui_style_draw_part(gc, cap.style, arrow_part, arrow_state(c, cap.state, hover), arrow, nullptr, nullptr);
  } else if (label_arrow) {
    ui_caption_t label{};
    describe_arrow_label(c, &label);
    label.state = arrow_state(c, cap.state, hover);
    std::copy(arrow, arrow + 4, label.rect);
    if (label.part >= 0)
      _ui_style_draw_part(gc, label.style, label.part, label.state, arrow, nullptr, nullptr);
    _ui_caption_draw(gc, &label, flags);
  }
}

// Hover bits of the windows: 1 the pointer is over it, 2 a button is held
// (a view keeps them in its state: the same bits).
int g_hover_bits = 0;
HWND g_hover_window = nullptr;

int hover_of(HWND w) { return w == g_hover_window ? g_hover_bits : 0; }

// What the cascade's steps touch: its window, or its view in the
// windowless mode.
struct surface {
  HWND w;
  ui_view_t* v;

  void set_hover(int bits) const {
    if (v != nullptr) {
      v->state = (v->state & ~(UI_VIEW_HOVER | UI_VIEW_PRESSED)) | bits;
      return;
    }
    g_hover_window = w;
    g_hover_bits = bits;
  }
  void redraw() const {
    if (v != nullptr) {
      _ui_view_invalidate(v, nullptr);
    } else {
      _uint_vwin_invalidate_rect(w, nullptr, FALSE);
    }
  }
  // A view keeps the pointer while its button is held: only a window
  // takes it.
  void capture(bool on) const {
    if (v != nullptr) return;
    if (on) {
      _uint_vwin_set_capture(w);
    } else {
      _uint_vwin_release_capture();
    }
  }
};

// A pointer event's point: in the cascade's own coordinates and on the
// screen; and its time.
struct spot {
  int x, y, sx, sy;
  LONG time = 0;
};

spot window_spot(HWND w, LPARAM lparam) {
  POINT p{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
  spot s{p.x, p.y, 0, 0, GetMessageTime()};
  _uint_vwin_client_to_screen(w, &p);
  s.sx = p.x;
  s.sy = p.y;
  return s;
}

bool over_self(DBHandle c, const spot& s) {
  return s.x >= 0 && s.y >= 0 && s.x < get(c, UI_width_Attr) && s.y < get(c, UI_height_Attr);
}

void set_hover(HWND w, int bits) { surface{w, nullptr}.set_hover(bits); }
void redraw(HWND w) { surface{w, nullptr}.redraw(); }

// The pointer while the cascade holds it for its open menu.
void menu_motion(DBHandle c, const spot& s, int extra) {
  const DBHandle menu = menu_of(c);
  if (!posted(c, menu)) return;
  int inside = 0, over = 0;
  _ui_krn_class_do_operation(menu, UI_pointer_motion_Op, s.sx, s.sy, &inside, &over, extra);
}

// The cascade whose menu the pointer opened by moving onto it.
DBHandle g_hover_open = DB_HANDLE_ERROR;

// The last press on a cascade: a second one on it within the double-click
// time makes a double click, delivered when the button goes up (or when
// the press closes the cascade's menu).
struct last_press {
  DBHandle c = DB_HANDLE_ERROR;
  LONG time = 0;
  bool pending = false;
} g_last;

bool double_click(DBHandle c, LONG t) {
  return g_last.c == c && g_last.time != 0 && g_last.time < t &&
         t - g_last.time < _ui_get_double_click_time();
}
bool double_click_bound(DBHandle c) {
  return _ui_krn_action_or_command_set(c, kActDoubleClick) != 0;
}
// A press: the start of a double click to come, or its second press.
void note_press(DBHandle c, LONG t, bool completes) {
  if (completes) {
    g_last.pending = true;
    g_last.time = 0;
  } else {
    g_last = last_press{c, t, false};
  }
}
void deliver_double_click(DBHandle c) {
  if (!g_last.pending || db_key_is_valid(c) == 0) return;
  g_last.pending = false;
  if (double_click_bound(c)) _ui_krn_do_action(c, kActDoubleClick);
}

// The cascade that a click or the pointer moves the open menu to: another
// cascade under the pointer; the answer 1 when that one opens so (its
// ClickOpen for a click, its AutoOpen or MenuOpen for the pointer). For
// the pointer under MenuOpen, any other component answers 1 too: the menu
// goes as the pointer moves on.
int switch_target(DBHandle c, DBHandle* other, bool click) {
  *other = DB_HANDLE_ERROR;
  const DBHandle p = _ui_comp_under_pointer(1);
  const bool valid = p != DB_HANDLE_ERROR && db_key_is_valid(p) != 0;
  const bool sibling = valid && p != c && _ui_krn_get_class_id(p) == UI_CascadeButton_Class;
  if (click) {
    if (get(c, UI_click_open_Attr) == 0) return 0;
    if (sibling) {
      *other = p;
      return get(p, UI_click_open_Attr) != 0 ? 1 : 0;
    }
    if (p == c) *other = c;
    return 0;
  }
  const bool menu_open = get(c, UI_menu_open_Attr) != 0;
  if ((get(c, UI_auto_open_Attr) == 0 && !menu_open) || !valid) return 0;
  if (sibling) {
    *other = p;
    return get(p, UI_auto_open_Attr) != 0 || get(p, UI_menu_open_Attr) != 0 ? 1 : 0;
  }
  if (p == c) {
    // Back on the cascade while its menu waits to close for a sibling's
    // post: the cascade keeps its menu.
    const DBHandle pending = post_pending();
    if (close_pending(c) && pending != DB_HANDLE_ERROR && pending != c &&
        db_key_is_valid(pending) != 0) {
      menu_select(pending, 0, nullptr, 0, -1, 0, true);
      menu_select(c, 1, nullptr, 0, 0, 0, true);
      stop_close_timer();
    }
    return 0;
  }
  if (!menu_open || (in_popup(c) && _ui_krn_get_popup_ancestor(p) == DB_HANDLE_ERROR)) {
    *other = p;
    return 0;
  }
  return 1;
}

// The open menu moves from the cascade to a sibling one.
void switch_to(DBHandle c, DBHandle other, bool select_first) {
  // A CloseNotify callback that keeps the open menu keeps it alone.
  if (db_key_is_valid(c) != 0 && posted(c, menu_of(c)) && close(c, true) == 0) return;
  if (other == DB_HANDLE_ERROR || db_key_is_valid(other) == 0 || other == c) return;
  open(other, select_first);
}

void press(DBHandle c, const surface& at, const spot& s) {
  const DBHandle menu = menu_of(c);
  if (posted(c, menu)) {
    if (_ui_find_active_menu(DB_HANDLE_ERROR, s.sx, s.sy) != DB_HANDLE_ERROR) {
      menu_motion(c, s, 1);
      return;
    }
    // A press on the cascade itself or elsewhere closes the menu; a
    // second press on the cascade makes a double click.
    if (over_self(c, s) && double_click(c, s.time)) {
      note_press(c, s.time, true);
    } else {
      g_last = last_press{};
    }
    DBHandle other = DB_HANDLE_ERROR;
    const int moves = switch_target(c, &other, true);
    put(c, kAllowReplay, 1);
    put(c, kAllowReplay, close(c, true));
    if (db_key_is_valid(c) != 0 && get(c, UI_highlight_Attr) != 0) modify(c, UI_highlight_Attr, 0);
    if (g_last.pending) {
      deliver_double_click(c);
    } else if (moves == 1) {
      // A click on a sibling that opens by click moves the menu to it.
      switch_to(c, other, true);
    }
    return;
  }
  if (!over_self(c, s) || (menu_sensitivity(c) == 0 && button_sensitivity(c) == 0)) return;
  if (_ui_krn_accepts_keyboard_input(c) == 1 && get(c, UI_keyboard_input_Attr, 1) != 0)
    _ui_focus_update(c);
  at.set_hover(3);
  if (split(c) && button_sensitivity(c) != 0 && in_main_part(c, s.x, s.y)) {
    put(c, kButtonPressed, 1);
    put(c, UI_value_changed_Attr, 1);
    note_press(c, s.time, double_click(c, s.time) && double_click_bound(c));
    at.capture(true);
    at.redraw();
    return;
  }
  if (menu_sensitivity(c) == 0) return;
  // Outside menus the second press of a double click leaves the menu shut.
  if (!in_menu(c) && double_click(c, s.time) && double_click_bound(c)) {
    note_press(c, s.time, true);
    return;
  }
  note_press(c, s.time, false);
  put(c, kAnimated, 0);
  menu_select(c, 1, nullptr, 0, 0, 0, true);
  if (posted(c, menu) && _ui_use_capture() != 0) platform_grab(c, 1);
  at.redraw();
}

void release(DBHandle c, const surface& at, const spot& s) {
  if (get(c, kButtonPressed) != 0) {
    const bool inside = over_self(c, s);
    put(c, kButtonPressed, 0);
    put(c, UI_value_changed_Attr, 0);
    at.capture(false);
    at.set_hover(inside ? 1 : 0);
    at.redraw();
    if (inside) activate(c);
    return;
  }
  const DBHandle menu = menu_of(c);
  if (!posted(c, menu)) return;
  const DBHandle target = _ui_find_active_menu(DB_HANDLE_ERROR, s.sx, s.sy);
  if (target == DB_HANDLE_ERROR) return;  // a click leaves the menu open
  menu_motion(c, s, 0);
  const int selection = get(target, UI_menu_selection_Attr, -1);
  if (selection < 0) return;
  activate_selection(c, 0);
  if (db_key_is_valid(c) != 0 && posted(c, menu)) close(c, true);
}

// Both buttons' release over the cascade, then its hover.
void release_and_hover(DBHandle c, const surface& at, const spot& s) {
  release(c, at, s);
  deliver_double_click(c);
  if (db_key_is_valid(c) != 0) {
    at.set_hover(over_self(c, s) ? 1 : 0);
    at.redraw();
  }
}

// The pointer moved: a held split part follows it, else the open menu;
// moving on from the cascade and its menu may move the menu to a sibling
// or let it go.
void moved(DBHandle c, const surface& at, const spot& s) {
  if (get(c, kButtonPressed) != 0) {
    const int inside = over_self(c, s) ? 1 : 0;
    if (inside != get(c, UI_value_changed_Attr)) {
      put(c, UI_value_changed_Attr, inside);
      at.set_hover(2 | inside);
      at.redraw();
    }
    return;
  }
  menu_motion(c, s, 0);
  if (db_key_is_valid(c) == 0 || !posted(c, menu_of(c))) return;
  const bool inside = over_self(c, s);
  const bool over_menu = _ui_find_active_menu(DB_HANDLE_ERROR, s.sx, s.sy) != DB_HANDLE_ERROR;
  DBHandle other = DB_HANDLE_ERROR;
  if (switch_target(c, &other, false) != 1) {
    // The pointer left what it opened for something that opens nothing.
    const DBHandle opened = std::exchange(g_hover_open, DB_HANDLE_ERROR);
    if (opened == c && (inside || over_menu)) {
      g_hover_open = c;
    } else if (opened != DB_HANDLE_ERROR && db_key_is_valid(opened) != 0) {
      menu_select(opened, 0, nullptr, 0, -1, 0, true);
    }
    return;
  }
  if (inside || over_menu) {
    // Back over the cascade or its menus: a close on the way is off.
    if (close_pending(c)) {
      if (other != DB_HANDLE_ERROR && db_key_is_valid(other) != 0)
        menu_select(other, 1, nullptr, 0, 0, 0, true);
      stop_close_timer();
    }
    return;
  }
  const bool auto_open = get(c, UI_auto_open_Attr) != 0;
  if (auto_open) {
    put(c, kButtonPressed, 0);
    // A CloseNotify callback that keeps the open menu keeps it alone.
    if (close(c, true) == 0) return;
  } else {
    // MenuOpen: the open menu (or a post still waiting) goes after the
    // delay, and the sibling's menu comes after the show delay.
    const DBHandle pending = post_pending();
    const bool pending_other =
        pending != DB_HANDLE_ERROR && db_key_is_valid(pending) != 0 && pending != other;
    menu_select(pending_other ? pending : c, 0, nullptr, 0, -1, 0, true);
  }
  if (g_hover_open == other && other != DB_HANDLE_ERROR) return;
  if (const DBHandle opened = std::exchange(g_hover_open, DB_HANDLE_ERROR);
      opened != DB_HANDLE_ERROR && db_key_is_valid(opened) != 0 && opened != c)
    menu_select(opened, 0, nullptr, 0, -1, 0, true);
  if (other == DB_HANDLE_ERROR || db_key_is_valid(other) == 0 || other == c) return;
  g_hover_open = other;
  open(other, auto_open);
}

// The keyboard came or went: the toolkit's focus follows; a menu the
// pointer opened goes with the keyboard.
void focus_changed(DBHandle c, const surface& at, bool in) {
  const bool keyboard = _ui_krn_accepts_keyboard_input(c) == 1;
  if (in) {
    const auto item =
        static_cast<DBHandle>(get(c, UI_focus_item_Attr, static_cast<int>(DB_HANDLE_ERROR)));
    if (!keyboard && (item == DB_HANDLE_ERROR || db_key_is_valid(item) == 0)) {
      const DBHandle other = _uint_comp_focus_child(_ui_krn_get_device(c));
      if (other != DB_HANDLE_ERROR && other != c)
        put(c, UI_focus_item_Attr, static_cast<intptr_t>(other));
    }
    _ui_focus_in(c);
  } else {
    if (!keyboard) {
      if (_ui_focus_take_deferred() == c) _ui_focus_cancel_pending();
    } else if (g_hover_open == c) {
      g_hover_open = DB_HANDLE_ERROR;
      menu_select(c, 0, nullptr, 0, -1, 0, true);
    }
    if (db_key_is_valid(c) != 0) _ui_focus_out(c);
  }
  if (db_key_is_valid(c) != 0) at.redraw();
}

void crossed(DBHandle c, const surface& at, bool enter) {
  if (get(c, kButtonPressed) == 0) at.set_hover(enter ? 1 : 0);
  if (in_menu(c)) {
    if (enter && get(c, UI_highlight_Attr) == 0) modify(c, UI_highlight_Attr, 1);
    if (!enter && get(c, UI_highlight_Attr) != 0 && !posted(c, menu_of(c)))
      modify(c, UI_highlight_Attr, 0);
  } else {
    _ui_help_event(c, enter ? 1 : 2);
    if (enter && get(c, UI_menu_open_Attr) != 0) menu_select(c, 1, nullptr, 1, 1, 0, true);
  }
  if (db_key_is_valid(c) != 0) at.redraw();
}

LRESULT cascade_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  const DBHandle c = from_window(w);
  if (c == DB_HANDLE_ERROR) return _uint_vwin_default_proc(w, message, wparam, lparam);
  const surface at{w, nullptr};
  switch (message) {
    case WM_LBUTTONDOWN: press(c, at, window_spot(w, lparam)); return 0;
    case WM_LBUTTONUP: release_and_hover(c, at, window_spot(w, lparam)); return 0;
    case WM_MOUSEMOVE: moved(c, at, window_spot(w, lparam)); return 0;
    case UINT_POINTER_ENTER:
    case UINT_POINTER_LEAVE: crossed(c, at, message == UINT_POINTER_ENTER); return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: focus_changed(c, at, message == WM_SETFOCUS); return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      MSG m{};
      _uint_vwin_init_msg(&m, w, message, wparam, lparam);
      const ui_keycode_t key = _ui_key_from_msg(&m);
      if (keypress(c, static_cast<int>(key)) == 0 && db_key_is_valid(c) != 0)
        _ui_key_translate(c, &m);
      return 0;
    }
    case WM_PAINT: return _uint_vwin_paint_by_print(w);
    case WM_PRINTCLIENT: {
      ui_gc_t gc{};
      if (_ui_gr_open_dc_gc(w, reinterpret_cast<HDC>(wparam), &gc) == 0) {
        draw(c, w, &gc, hover_of(w));
        _ui_gr_close_gc(&gc);
      }
      return 0;
    }
    case WM_ERASEBKGND: return 1;
    default: break;
  }
  return _uint_vwin_default_proc(w, message, wparam, lparam);
}

// ---- The windowless mode: one view, its state bits the hover bits ---------------------------

DBHandle view_owner(const ui_view_t* v) {
  const DBHandle c = comp::owner_of(v);
  return c != 0 && db_key_is_valid(c) != 0 ? c : DB_HANDLE_ERROR;
}

spot view_spot(ui_view_t* v, const ui_winobj_event_t* e) {
  int ox = 0, oy = 0;
  _ui_view_translate(nullptr, v, &ox, &oy);
  spot s{e->x - ox, e->y - oy, e->x, e->y, e->time};
  _ui_winobj_map_points(nullptr, e->target, &s.sx, &s.sy);
  return s;
}

void view_paint(ui_view_t* v, ui_gc_t* gc) {
  if (const DBHandle c = view_owner(v); c != DB_HANDLE_ERROR)
    draw(c, nullptr, gc, v->state & (UI_VIEW_HOVER | UI_VIEW_PRESSED));
}
void view_crossing(ui_view_t* v, ui_winobj_event_t* e, bool enter) {
  const DBHandle c = view_owner(v);
  if (c == DB_HANDLE_ERROR || (e->detail & UI_VIEW_VIRTUAL) != 0) return;
  crossed(c, surface{nullptr, v}, enter);
}
void view_enter(ui_view_t* v, ui_winobj_event_t* e) { view_crossing(v, e, true); }
void view_exit(ui_view_t* v, ui_winobj_event_t* e) { view_crossing(v, e, false); }
void view_move(ui_view_t* v, ui_winobj_event_t* e) {
  if (const DBHandle c = view_owner(v); c != DB_HANDLE_ERROR)
    moved(c, surface{nullptr, v}, view_spot(v, e));
}
void view_down(ui_view_t* v, ui_winobj_event_t* e) {
  if (const DBHandle c = view_owner(v); c != DB_HANDLE_ERROR)
    press(c, surface{nullptr, v}, view_spot(v, e));
}
void view_up(ui_view_t* v, ui_winobj_event_t* e) {
  if (const DBHandle c = view_owner(v); c != DB_HANDLE_ERROR)
    release_and_hover(c, surface{nullptr, v}, view_spot(v, e));
}
void view_focus_in(ui_view_t* v, ui_winobj_event_t*) {
  if (const DBHandle c = view_owner(v); c != DB_HANDLE_ERROR)
    focus_changed(c, surface{nullptr, v}, true);
}
void view_focus_out(ui_view_t* v, ui_winobj_event_t*) {
  if (const DBHandle c = view_owner(v); c != DB_HANDLE_ERROR)
    focus_changed(c, surface{nullptr, v}, false);
}
void view_key(ui_view_t* v, ui_winobj_event_t* e) {
  const DBHandle c = view_owner(v);
  if (c == DB_HANDLE_ERROR) return;
  if (keypress(c, e->key) == 0 && db_key_is_valid(c) != 0)
    _ui_key_predispatch(c, static_cast<ui_keycode_t>(e->key));
}

const ui_view_methods* view_methods() {
  static const ui_view_methods m = [] {
    ui_view_methods r{};
    r.Paint = view_paint;
    r.Enter = view_enter;
    r.Exit = view_exit;
    r.Move = view_move;
    r.LeftDrag = view_move;
    r.LeftDown = view_down;
    r.LeftUp = view_up;
    r.FocusIn = view_focus_in;
    r.FocusOut = view_focus_out;
    r.KeyDown = view_key;
    return r;
  }();
  return &m;
}

// The view that held the grab before the cascade took it (the open menu
// it sits in) and that view's component: it gets the grab back.
struct saved_grab {
  ui_view_t* view = nullptr;
  DBHandle owner = DB_HANDLE_ERROR;
  DBHandle by = DB_HANDLE_ERROR;
} g_saved;

void view_grab(DBHandle c, int take) {
  ui_view_t* v = comp::main_view(c);
  if (v == nullptr) return;
  ui_view_t* holder = _ui_view_get_grab();
  if (take != 0) {
    gallery_grab(c, nullptr, v);
    if (holder == v) return;
    g_saved = holder != nullptr ? saved_grab{holder, comp::owner_of(holder), c} : saved_grab{};
    _ui_view_set_grab(v, 1);
    return;
  }
  if (get(c, kButtonPressed) != 0) return;
  gallery_release(c);
  if (holder != v) return;
  _ui_view_set_grab(v, 0);
  const saved_grab back = std::exchange(g_saved, saved_grab{});
  // Only a view its component still shows.
  if (back.by == c && back.owner != DB_HANDLE_ERROR && db_key_is_valid(back.owner) != 0) {
    auto** parts = static_cast<ui_view_t**>(_ui_attr_retrieve_ptr(back.owner, UI_class_parts_Attr));
    if (parts != nullptr && (parts[0] == back.view || parts[2] == back.view))
      _ui_view_set_grab(back.view, 1);
  }
}

}  // namespace

int platform_create(DBHandle /*parent*/, DBHandle c, const char* name) {
  if (comp::windowless()) {
    ui_view_t* v = comp::create_main_view(c, view_methods());
    if (v == nullptr) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to create cascade button control: %s",
                    "_uint_cascadebtn_view_create", name != nullptr ? name : "");
      return -1;
    }
    comp::update_view_cursor(c, v);
    return 0;
  }
  const ATOM atom = comp::register_class(&g_atom, u"CascadeButton", cascade_proc, COLOR_BTNFACE,
                                         "_uint_cascadebtn_register",
                                         "%s - failed to register CascadeButton class");
  if (comp::create_child(c, atom, WS_CHILD | WS_CLIPSIBLINGS, u"") == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to create cascade button control: %s",
                  "_uint_cascadebtn_create", name != nullptr ? name : "");
    return -1;
  }
  return 0;
}

int platform_modify(DBHandle c, int attribute) {
  // A view has no screen rectangle of its own to fade and plays no sound.
  if (attribute == UI_activate_command_Attr && comp::windowless()) return 0;
  if (ui_view_t* v = comp::windowless() ? comp::main_view(c) : nullptr; v != nullptr) {
    if (attribute == UI_visible_Attr) {
      _ui_view_show(v, get(c, UI_visible_Attr, 1) != 0 ? 0 : 1);
    } else if (attribute == UI_sensitive_Attr || attribute == UI_cursor_Attr) {
      comp::update_view_cursor(c, v);
    }
    _ui_view_invalidate(v, nullptr);
    _ui_krn_child_notify(c, nullptr);
    return 0;
  }
  HWND w = window_of(c);
  if (w == nullptr) return 0;
  if (attribute == UI_visible_Attr) {
    _uint_vwin_show_window(w, get(c, UI_visible_Attr, 1) != 0 ? SW_SHOWNA : SW_HIDE);
    _ui_krn_child_notify(c, nullptr);
    return 0;
  }
  if (attribute == UI_activate_command_Attr) {
    RECT r{};
    const bool placed = _uint_vwin_get_window_rect(w, &r) != FALSE;
    _ui_menu_item_chosen(c, placed ? &r : nullptr, "_uint_cascadebtn_modify");
    return 0;
  }
  redraw(w);
  _ui_krn_child_notify(c, nullptr);
  return 0;
}

int platform_destroy(DBHandle c) {
  gallery_release(c);
  if (comp::windowless()) {
    if (ui_view_t* v = comp::main_view(c); v != nullptr && _ui_view_get_grab() == v)
      _ui_view_set_grab(v, 0);
    return _ui_destroy_main_views(c);
  }
  if (HWND w = window_of(c); w != nullptr) {
    if (w == g_hover_window) set_hover(nullptr, 0);
    if (_uint_vwin_has_capture(w) != FALSE) _uint_vwin_release_capture();
  }
  return _uint_destroy_main_vwin(c);
}

int platform_geometry(DBHandle c, int x, int y, int width, int height) {
  return comp::windowless() ? _ui_set_main_view_geometry(c, x, y, width, height)
                            : _uint_set_main_window_geometry(c, x, y, width, height);
}

int platform_grab(DBHandle c, int take) {
  if (comp::windowless()) {
    view_grab(c, take);
    return 0;
  }
  if (_ui_sysdep_index() != 2) return 0;
  HWND w = window_of(c);
  if (w == nullptr) return 0;
  if (take != 0) {
    gallery_grab(c, w, nullptr);
    if (_uint_vwin_has_capture(w) == FALSE) _uint_vwin_set_capture(w);
    return 0;
  }
  if (get(c, kButtonPressed) != 0) return 0;
  gallery_release(c);
  if (_uint_vwin_has_capture(w) != FALSE) _uint_vwin_release_capture();
  return 0;
}

void forget_press() { g_last = last_press{}; }

void natural_size(DBHandle c, int* size) {
  ui_caption_t cap{};
  describe(c, &cap);
  _ui_caption_layout(&cap, caption_flags(c));
  size[0] = cap.width;
  size[1] = cap.height;
  int arrow_size = -1, arrow_part = -1;
  if (in_menu(c)) {
    // At least a menu item's height, as the other items.
    int bar = 0, cw = 0, ch = 0;
    _ui_get_menu_metrics(&bar, &cw, &ch);
    size[0] = std::max(size[0], cw);
    size[1] = std::max(size[1], ch);
  } else if (const int ap = style_part(c, 1); ap >= 0) {
    // The arrow takes the natural size of its part in the style, beside
    // the label or below it; a style without one gives no arrow.
    int natural[2] = {0, 0};
    const int a = get(c, UI_label_alignment_Attr);
    if (_ui_style_get_part_size(cap.style, ap, natural) != 0) {
      arrow_size = -1;
    } else if (a == 1 || a == 4) {
      // The label, when it moves into the arrow's part, makes its strip.
      arrow_size = 0;
      if (label_in_arrow(c) && menu_of(c) != DB_HANDLE_ERROR) {
        ui_caption_t label{};
        describe_arrow_label(c, &label);
        _ui_caption_layout(&label, caption_flags(c));
        arrow_size = a == 1 ? label.width : label.height;
        size[a == 1 ? 0 : 1] += arrow_size;
        size[a == 1 ? 1 : 0] = std::max(size[a == 1 ? 1 : 0], a == 1 ? label.height : label.width);
      }
    } else if (arrow_below(c)) {
      arrow_size = natural[1];
      size[1] += arrow_size;
      arrow_part = ap;
    } else {
      arrow_size = natural[0];
      size[0] += arrow_size;
      arrow_part = ap;
    }
  }
  put(c, kArrowSize, arrow_size);
  put(c, kArrowPart, arrow_part);
}

}  // namespace cascade
