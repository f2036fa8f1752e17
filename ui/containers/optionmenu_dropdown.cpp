// The OptionMenu on screen: its layout and size, the drop-down list placed
// against the monitor, opened and closed, the keys, the wheel, presses
// and the actions of its three sub-components.
#include <algorithm>
#include <cstring>
#include <string>

#include "optionmenu_internal.h"
#include "uicontainers/optionmenu.h"
#include "uikernel/action_ids.h"
#include "uikernel/action_list.h"
#include "uikernel/actions.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/geometry.h"
#include "uikernel/manage.h"
#include "uikernel/op_ids.h"
#include "uikernel/relations.h"
#include "uikernel/styles_upcalls.h"
#include "uikernel/tools_upcalls.h"
#include "uiplatform/active_menus.h"
#include "uiplatform/focus.h"
#include "uiplatform/services.h"
#include "uiresources/genclass_methods.h"
#include "uiresources/instances.h"
#include "uiresources/key_table.h"
#include "uistyles/caption.h"
#include "uistyles/images.h"

namespace optm {

namespace {

// Part ids are looked up by name on each call, so nothing here has to be refreshed when the style
// changes.
int part(const char* name) { return _ui_style_part_by_name(name); }
bool editable(DBHandle c) { return get(c, UI_editable_Attr) != 0; }
// Fills m as left, top, right, bottom. Without decoration all four stay 0, so callers can add and
// subtract margins without testing for it.
void margins_of(DBHandle c, const char* name, int* m) {
  m[0] = m[1] = m[2] = m[3] = 0;
  if (get(c, UI_decorated_Attr) != 0) _ui_style_get_margins(get(c, UI_style_id_Attr), part(name), m);
}
int button_width(DBHandle c) {
  int size[2] = {};
  _ui_style_get_part_size(get(c, UI_style_id_Attr), button_part(c), size);
  return size[0];
}
// A null rectangle is skipped, which lets callers of layout() ask only for the ones they need.
void set_rect(int* r, int x, int y, int w, int h) {
  if (r == nullptr) return;
  r[0] = x, r[1] = y, r[2] = w, r[3] = h;
}

}  // namespace

// The part depends on both editable and decorated. Button width and button margins are both
// measured from this one part, so they agree with each other.
int button_part(DBHandle c) {
  const bool decorated = get(c, UI_decorated_Attr) != 0;
  if (editable(c)) return part(decorated ? "ComboBoxButton" : "ComboBoxFlatButton");
  return part(decorated ? "OptionMenuButton" : "OptionMenuFlatButton");
}

// Tries below, then above, then the roomier side cut to its space. With an area of 0 to 1040 and a
// component at 700 to 724, a height of 400 would end at 1124, so it goes above at y 300. At 500 to
// 524 a height of 600 fits neither side; below has 516 and above 500, so it gets y 524 and height
// 516.
placement place_drop_down(int top, int bottom, int height, int area_top, int area_height) {
  const int area_bottom = area_top + area_height;
  // The comparison is strict: a list that would end exactly on the area's bottom edge does not
  // count as fitting below.
  if (bottom + height < area_bottom) return {bottom, height};
  if (top - height >= area_top) return {top - height, height};
  const int below = area_bottom - bottom, above = top - area_top;
  // Equal room goes below. The floor of 0 keeps the height from turning negative when the
  // component lies partly or wholly outside the area.
  if (below >= above) return {bottom, std::max(below, 0)};
  return {area_top, std::max(above, 0)};
}

// Text, list and button are in the component's own coordinates, drop is in screen coordinates.
// Asking for drop is more than a query: it may also change the visible rows of the drop-down list.
int layout(DBHandle c, int width, int height, int* text, int* list, int* button, int* drop) {
  if (width < 0 || height < 0) {
    // A negative size still fills every requested rectangle, with a far-off position and sizes of
    // -1, so no caller reads unset numbers.
    for (int* r : {text, list, button, drop}) set_rect(r, -32768, -32768, -1, -1);
    return -1;
  }
  const int bw = button_width(c);
  int combo[4], menu[4], bm[4] = {};
  margins_of(c, "ComboBox", combo);
  margins_of(c, "OptionMenu", menu);
  if (get(c, UI_decorated_Attr) != 0)
    _ui_style_get_margins(get(c, UI_style_id_Attr), button_part(c), bm);
  // The wider of the two styles' side margins serves both rectangles, so text and list share their
  // x and width. Top and bottom stay separate.
  const int left = std::max(combo[0], menu[0]), right = std::max(combo[2], menu[2]);
  int t[4] = {left, combo[1], width - right - left, height - combo[1] - combo[3]};
  int l[4] = {left, menu[1], width - right - left, height - menu[1] - menu[3]};
  if (get(c, UI_decorated_Attr) == 0) {
    set_rect(t, 0, 0, width, height);
    set_rect(l, 0, 0, width, height);
  }
  // The button's column comes off the right of both. At width 200 with side margins of 4 and a
  // button of 17, 175 remains for the text.
  t[2] -= bw;
  l[2] -= bw;
  set_rect(button, width - bw - bm[2], bm[1], bw, height - bm[1] - bm[3]);
  if (text != nullptr) std::copy(t, t + 4, text);
  if (list != nullptr) std::copy(l, l + 4, list);
  // The rest needs the screen position and measures the drop-down list, so it is done only on
  // request.
  if (drop == nullptr) return 0;
  int sx = 0, sy = 0;
  _ui_get_screen_pos(c, &sx, &sy);
  int w = width;
  const DBHandle popup = sub(c, kPopup);
  int h = 0;
  if (popup != DB_HANDLE_ERROR) {
    // The list refuses the change from outside once managed: it is told.
    if (get(popup, UI_visible_rows_Attr) != get(c, UI_visible_rows_Attr)) {
      put(popup, UI_visible_rows_Attr, get(c, UI_visible_rows_Attr));
      _ui_krn_modify_notify(popup, UI_visible_rows_Attr);
    }
    int size[2] = {}, preferred[2] = {};
    _ui_krn_get_size(popup, size, preferred);
    h = size[1];
    // The list is measured a second time with its columns limited, and its own column count is put
    // back straight after. The smaller width counts only if it reaches the component's: in a
    // component of 150, a list of 400 limited to 250 gives 250, while a list of 100 leaves 150.
    if (get(c, UI_max_columns_Attr) > 0) {
      const int columns = get(popup, UI_columns_Attr);
      put(popup, UI_columns_Attr, get(c, UI_max_columns_Attr));
      int wide[2] = {}, unused[2] = {};
      _ui_krn_get_size(popup, wide, unused);
      put(popup, UI_columns_Attr, columns);
      const int narrower = std::min(size[0], wide[0]);
      if (narrower >= w) w = narrower;
    }
  }
  const int one = _ui_scale(1);
  int dm[4] = {};
  _ui_style_get_margins(get(c, UI_style_id_Attr), part(editable(c) ? "ComboBoxDropDown" : "OptionMenuDropDown"),
                        dm);
  // The contents start one scaled pixel inside the component's edges and the drop-down's frame
  // lies around them. With sx 100, width 200, a pixel of 1 and side margins of 2, x is 99 and w is
  // 202, so the contents run from 101 to 299.
  int x = sx + one - dm[0];
  w = w - 2 * one + dm[0] + dm[2];
  h += dm[1] + dm[3];
  ui_rect_t area{};
  const ui_rect_t here{sx, sy, width, height};
  // The area is looked up from the component's rectangle, not the list's, so the list opens on the
  // monitor of its component.
  _ui_get_monitor_area(c, &here, &area);
  const placement p = place_drop_down(sy, sy + height, h, area.y, area.height);
  set_rect(drop, x, p.y, w, p.height);
  return 0;
}

namespace {

// A side of the image: ImageWidth or ImageHeight, or the Bitmap's own size
// where unset or taken from it before (kept marked as taken), 0 without
// a Bitmap.
int image_side(DBHandle c, int attribute) {
  // A marked value is not trusted as a setting but measured again, so a later change of the Bitmap
  // is followed. An unmarked value is the application's and wins.
  const int v = get(c, attribute);
  if (v != -32768 && (v & kTakenFromImage) == 0) return v;
  const std::string bitmap = narrow(c, UI_bitmap_Attr);
  if (bitmap.empty()) return 0;
  const int own = attribute == UI_image_width_Attr ? _ui_image_width_by_name(bitmap.c_str())
                                                   : _ui_image_height_by_name(bitmap.c_str());
  // A failed measurement counts as no image and is not stored, so the next call tries again.
  if (own < 0) return 0;
  // The mark sits above the size bits: a side of 24 is stored as 0x10018. The plain size is
  // returned, so callers never see the mark.
  put(c, attribute, own | kTakenFromImage);
  return own;
}

}  // namespace

int image_width(DBHandle c) { return image_side(c, UI_image_width_Attr); }
int image_height(DBHandle c) { return image_side(c, UI_image_height_Attr); }

// Also prepares the later placement: it stores the image's column and decides which of the two
// sub-components is visible. minimum_out may be null.
int get_size(DBHandle c, int* size, const void* minimum_out) {
  const DBHandle input = sub(c, kInput), choice = sub(c, kChoice);
  int is[2] = {}, ip[2] = {}, cs[2] = {}, cp[2] = {};
  if (input != DB_HANDLE_ERROR) _ui_krn_get_size(input, is, ip);
  if (choice != DB_HANDLE_ERROR) _ui_krn_get_size(choice, cs, cp);
  const int one = _ui_scale(1);
  int combo[4], menu[4];
  margins_of(c, "ComboBox", combo);
  margins_of(c, "OptionMenu", menu);
  // The image's column, when the caption shows images and there is one.
  const int iw = image_width(c), ih = image_height(c);
  // Bit 2 of the caption's flags says that the caption shows an image. The column is the image
  // plus one scaled pixel of gap, and 0 without an image.
  const bool shows = (_ui_caption_code_flags(get(c, UI_button_alignment_Attr), 0) & 2) != 0;
  const int column = shows && iw > 0 ? one + iw : 0;
  // Stored because resize() and child_resized() shift and narrow the text field by this column
  // without measuring the image again.
  put(c, UI_left_pos_Attr, column);
  const int extra = std::max(combo[0], menu[0]) + std::max(combo[2], menu[2]) + button_width(c) + column;
  // The text field sets the width only when the component is editable and sized by its contents;
  // otherwise the choice does, with the pixel on each side that resize() leaves around it. A
  // choice of 120, margins of 4 and 4, a button of 17 and no image give 120 + 25 + 2 = 147.
  int width = (get(c, UI_size_by_contents_Attr) != 0 && editable(c) ? is[0] : cs[0]) + extra;
  if (!(get(c, UI_size_by_contents_Attr) != 0 && editable(c))) width += 2 * one;
  // Both parts count towards the height although only one is visible, so switching between them
  // does not change it.
  const int height = std::max(cs[1] + menu[1] + menu[3], std::max(ih, is[1]) + combo[1] + combo[3]);
  size[0] = width;
  size[1] = height;
  // The minimum width comes from the choice even when the component is editable.
  if (auto* m = static_cast<int*>(const_cast<void*>(minimum_out)); m != nullptr) {
    m[0] = cs[0] + 2 * one + extra;
    m[1] = height;
  }
  // Exactly one of the two is shown: the text field when editable, the choice otherwise.
  if (input != DB_HANDLE_ERROR) put(input, UI_visible_Attr, editable(c) ? 1 : 0);
  if (choice != DB_HANDLE_ERROR) put(choice, UI_visible_Attr, editable(c) ? 0 : 1);
  return 0;
}

int resize(DBHandle c) {
  const ops* o = platform();
  // The outer window is made on the first resize, when a platform is there to make it. Later calls
  // only move what exists.
  if (!realized(c) && o != nullptr && o->create != nullptr) {
    if (o->create(_ui_krn_get_parent(c), c) != 0) return -1;
    // Parts made before the outer window are made again inside it.
    for (int index : {kInput, kChoice, kPopup}) {
      if (const DBHandle child = sub(c, index); child != DB_HANDLE_ERROR && realized(child))
        _ui_krn_unrealize(child);
    }
  }
  const int w = get(c, UI_width_Attr), h = get(c, UI_height_Attr);
  int text[4], list[4], button[4];
  // A negative size leaves nothing to place. That is not an error, and the window made above is
  // kept.
  if (layout(c, w, h, text, list, button, nullptr) != 0) return 0;
  if (realized(c) && o != nullptr && o->set_geometry != nullptr) {
    const int outer[4] = {get(c, UI_x_Attr), get(c, UI_y_Attr), w, h};
    o->set_geometry(c, outer, button, nullptr);
  }
  if (const DBHandle input = sub(c, kInput); input != DB_HANDLE_ERROR) {
    int s[2] = {}, p[2] = {};
    _ui_krn_get_size(input, s, p);
    const int column = get(c, UI_left_pos_Attr);
    // The field keeps its own height and is centred: 20 high in a text rectangle of 24, it starts
    // 2 lower. The image's column is taken off its left.
    _ui_krn_resize(input, text[0] + column, text[1] + (text[3] - s[1]) / 2, text[2] - column, s[1]);
  }
  if (const DBHandle choice = sub(c, kChoice); choice != DB_HANDLE_ERROR) {
    int s[2] = {}, p[2] = {};
    _ui_krn_get_size(choice, s, p);
    const int one = _ui_scale(1);
    // The inset of one scaled pixel on each side must match get_size() and the width test in
    // child_resized().
    _ui_krn_resize(choice, list[0] + one, list[1] + (list[3] - s[1]) / 2, list[2] - 2 * one, s[1]);
  }
  return 0;
}

// A decorated frame is stored at least 1 wide on each side, even where the style gives 0; an
// undecorated one is 0. Only changed values are written, and the result tells refresh_colors()
// whether the size must follow.
bool store_decoration(DBHandle c) {
  int now[4] = {};
  if (get(c, UI_decorated_Attr) != 0) {
    margins_of(c, editable(c) ? "ComboBox" : "OptionMenu", now);
    for (int& m : now) m = std::max(m, 1);
  }
  const int ids[4] = {UI_left_decor_dim_Attr, UI_top_decor_dim_Attr, UI_right_decor_dim_Attr,
                      UI_bottom_decor_dim_Attr};
  bool changed = false;
  for (int i = 0; i < 4; ++i) {
    if (get(c, ids[i]) == now[i]) continue;
    changed = true;
    put(c, ids[i], now[i]);
  }
  return changed;
}

// A new style: the frame's widths again, the component grown by their
// change and its parent told.
int refresh_colors(DBHandle c, int flags) {
  // Bit 4 of the flags, or a component without a window, means there is nothing to do here. Bit 2
  // asks for the frame to be measured as well.
  if ((flags & 4) != 0 || !realized(c)) return 0;
  if (const ops* o = platform(); o != nullptr && o->refresh != nullptr) o->refresh(c, flags);
  if ((flags & 2) == 0) return 0;
  // The old widths have to be read before store_decoration() overwrites them, since the growth is
  // the difference.
  const int before[4] = {get(c, UI_left_decor_dim_Attr), get(c, UI_top_decor_dim_Attr),
                         get(c, UI_right_decor_dim_Attr), get(c, UI_bottom_decor_dim_Attr)};
  if (!store_decoration(c)) return 0;
  // Side frames going from 1 to 3 each turn a width of 100 into 100 + 6 - 2 = 104.
  const int w = get(c, UI_width_Attr) + get(c, UI_left_decor_dim_Attr) + get(c, UI_right_decor_dim_Attr) -
                before[0] - before[2];
  const int h = get(c, UI_height_Attr) + get(c, UI_top_decor_dim_Attr) + get(c, UI_bottom_decor_dim_Attr) -
                before[1] - before[3];
  const int was[2] = {get(c, UI_width_Attr), get(c, UI_height_Attr)};
  put(c, UI_width_Attr, w);
  put(c, UI_height_Attr, h);
  _ui_krn_child_changed(c);
  // Kept at its size, it lays its parts out again inside the new frame.
  if (db_key_is_valid(c) != 0 && get(c, UI_width_Attr) == was[0] && get(c, UI_height_Attr) == was[1]) {
    put(c, UI_resized_Attr, 0);
    _ui_krn_resize(c, get(c, UI_x_Attr), get(c, UI_y_Attr), was[0], was[1]);
  }
  return 0;
}

// The text field grown or shrunk: the component by as much. A parent that
// places it again marks it resized; one that does not leaves the component
// to take its new size itself.
int child_resized(DBHandle c, DBHandle child) {
  if (!managed(c)) return 0;
  int text[4], list[4];
  if (layout(c, get(c, UI_width_Attr), get(c, UI_height_Attr), text, list, nullptr, nullptr) != 0) return 0;
  if (child == sub(c, kInput)) {
    // This is the width resize() gives the field, so a field placed by resize() shows a change of
    // 0 and the two do not call each other endlessly. A field grown from 175 to 190 widens the
    // component by 15.
    const int change = get(child, UI_width_Attr) - (text[2] - get(c, UI_left_pos_Attr));
    if (change == 0) return 0;
    put(c, UI_width_Attr, get(c, UI_width_Attr) + change);
    put(c, UI_resized_Attr, 0);
    _ui_krn_child_changed(c);
    // Telling the parent can end with the component gone or already placed again; in both cases
    // its size is not touched here.
    if (db_key_is_valid(c) == 0 || get(c, UI_resized_Attr) != 0) return 0;
    _ui_krn_resize(c, get(c, UI_x_Attr), get(c, UI_y_Attr), get(c, UI_width_Attr), get(c, UI_height_Attr));
    return 0;
  }
  // The choice does not drive the component's width: when its own differs from the list rectangle,
  // it is simply placed back.
  if (child == sub(c, kChoice) && realized(c) && get(child, UI_width_Attr) != list[2] - 2 * _ui_scale(1))
    resize(c);
  return 0;
}

int display_text(DBHandle c, ui_arg_cursor* args) {
  const auto* point = static_cast<const POINT*>(args->next_ptr());
  auto* rect = static_cast<int*>(args->next_ptr());
  void* text = args->next_ptr();
  void* help = args->next_ptr();
  // An open list is asked first, then whichever of the field and the choice is in use.
  const bool open = get(c, UI_shown_Attr) != 0;
  const DBHandle part = sub(c, open ? kPopup : editable(c) ? kInput : kChoice);
  if (part == DB_HANDLE_ERROR || point == nullptr) return -1;
  // The part's corner in the component's coordinates: the open list's from
  // the screen, the others' from their place inside.
  int dx = get(part, UI_x_Attr), dy = get(part, UI_y_Attr);
  if (open) {
    int cx = 0, cy = 0, px = 0, py = 0;
    _ui_get_screen_pos(c, &cx, &cy);
    _ui_get_screen_pos(part, &px, &py);
    dx = px - cx;
    dy = py - cy;
  }
  // The part works in its own coordinates, so the point is shifted in and the rectangle shifted
  // back out below. For a part at 4, 3 the point 10, 8 is asked as 6, 5, and a rectangle at x 2
  // comes back at x 6.
  const POINT inside{point->x - dx, point->y - dy};
  const int result =
      _ui_krn_class_do_operation(part, UI_get_display_text_Op, &inside, rect, text, help);
  // An empty rectangle is passed back as it came, since it has no place to shift.
  if (rect != nullptr && rect[2] > 0 && rect[3] > 0) {
    rect[0] += dx;
    rect[1] += dy;
  }
  return result;
}

// ---- The drop-down -----------------------------------------------------------------------------

int show_drop_down(DBHandle c, int show, bool animate) {
  const bool open = get(c, UI_shown_Attr) != 0;
  // A negative show toggles. Asking for the state already in force returns 0 without any action or
  // redraw.
  const bool want = show < 0 ? !open : show != 0;
  // Only opening is refused for an insensitive component; an open list can still be closed.
  if (want && get(c, UI_sensitive_Attr) == 0) return -1;
  if (want == open) return 0;
  const DBHandle popup = sub(c, kPopup), choice = sub(c, kChoice);
  if (want) {
    // The choice's selection policy is 1 while the list is open and goes back to 2 on closing.
    if (choice != DB_HANDLE_ERROR) _ui_krn_class_modify(choice, UI_selection_policy_Attr, 1, 0);
    const int index = popup_selected(c);
    const char* name = index >= 0 ? item_name(c, index) : "";
    if (index >= 0 && popup != DB_HANDLE_ERROR) _ui_krn_class_modify(popup, UI_item_visible_Attr, word(name), 0);
    // The name selected at opening is remembered, empty for none. restore_selection() goes back to
    // it after a cancel.
    put(c, UI_tree_current_node_Attr, word(name));
    uit()._ui_help_event(c, 2);
  } else {
    uit()._ui_help_event(c, 4);
  }
  // Set before the windows and callbacks are touched, so a nested call from one of them sees the
  // new state and returns early if it asks for the same.
  put(c, UI_shown_Attr, want ? 1 : 0);
  const ops* o = platform();
  if (realized(c) && o != nullptr) {
    if (want) {
      int drop[4];
      // Worked out at each opening, so the list follows a component that has moved and contents
      // that have changed.
      layout(c, get(c, UI_width_Attr), get(c, UI_height_Attr), nullptr, nullptr, nullptr, drop);
      o->set_geometry(c, nullptr, nullptr, drop);
      if (popup != DB_HANDLE_ERROR) {
        // Made again inside the drop-down.
        if (_ui_krn_is_realized(popup) == 1) _ui_krn_unrealize(popup);
        int dm[4] = {};
        _ui_style_get_margins(get(c, UI_style_id_Attr),
                              part(editable(c) ? "ComboBoxDropDown" : "OptionMenuDropDown"), dm);
        // The list fills the drop-down less its frame, using the margins that layout() added
        // around it. A drop-down shortened by the monitor therefore shortens the list too.
        _ui_krn_resize(popup, dm[0], dm[1], drop[2] - dm[0] - dm[2], drop[3] - dm[1] - dm[3]);
      }
      o->show(c, true, animate);
      o->grab(c, true);
    } else {
      // Closing undoes the opening in reverse: the grab is given up first, then the list's windows
      // go, then the drop-down is hidden, without animation.
      o->grab(c, false);
      if (popup != DB_HANDLE_ERROR) _ui_krn_unrealize(popup);
      o->show(c, false, false);
    }
  }
  redraw(c);
  if (want) {
    _ui_push_active_menu(c);
    // Without auto_open a press delivers Open on its release instead, so a callback that opens the
    // list from there does not get Open a second time.
    if (get(c, UI_auto_open_Attr) != 0) deliver(c, UI_Open_Action);
    return 0;
  }
  if (choice != DB_HANDLE_ERROR) _ui_krn_class_modify(choice, UI_selection_policy_Attr, 2, 0);
  if (realized(c)) _ui_krn_set_focus(sub(c, editable(c) ? kInput : kChoice));
  // Popped only from the top of the stack, so another menu that was opened over this one stays
  // active.
  if (_ui_top_active_menu() == c) _ui_pop_active_menu();
  deliver(c, UI_Close_Action);
  // Choices made by key in the open list were only told as Trigger; one Select follows here, after
  // Close. The flag is cleared first so that a callback that opens and closes the list does not
  // cause a second Select.
  if (get(c, UI_changed_Attr) != 0) {
    put(c, UI_changed_Attr, 0);
    deliver(c, UI_Select_Action);
  }
  return 0;
}

// Does nothing while the list is open, so key() can call it after a toggle that may just have
// opened it.
void restore_selection(DBHandle c) {
  if (get(c, UI_shown_Attr) != 0) return;
  const std::string remembered = narrow(c, UI_tree_current_node_Attr);
  if (remembered.empty()) {
    reset_help(c);
    return;
  }
  popup_select(c, remembered.c_str());
  // The choice the keys passed over while the list was open goes back too:
  // no Select told the application of it.
  if (find_name(c, remembered.c_str()) >= 0 && selected_index(c) != find_name(c, remembered.c_str())) {
    choose_name(c, remembered.c_str());
    put(c, UI_focus_item_Attr, -1);
  }
}

// ---- Choosing and keys -------------------------------------------------------------------------

namespace {

// Index i chosen by a key or the wheel; always tells with force.
void choose(DBHandle c, int i, bool force) {
  const int n = item_count(c);
  if (n == 0) return;
  // An index outside the items is pulled to the nearest end.
  i = std::clamp(i, 0, n - 1);
  const int now = popup_selected(c);
  // Moving onto the current item is silent, so holding a key at the end of the list does not
  // repeat the action. force is for Return and Space, which confirm the current item.
  if (i == now && !force) return;
  // Only the first change records the selection it started from; -1 means nothing is recorded yet.
  if (get(c, UI_focus_item_Attr) == -1) put(c, UI_focus_item_Attr, selected_index(c));
  const char* name = item_name(c, i);
  put(c, UI_text_changed_Attr, 1);
  choose_name(c, name);
  // With the list open the choice is provisional: Trigger now, Select when it closes. With the
  // list closed there is no later moment, so Select comes at once.
  if (get(c, UI_shown_Attr) != 0) {
    put(c, UI_changed_Attr, 1);
    put(c, UI_last_entered_item_id_Attr, i);
    deliver(c, UI_Trigger_Action);
  } else {
    deliver(c, UI_Select_Action);
  }
}

// Without a list of selectable items it stops at 0. With one, it skips the others and gives -1 for
// no move: if 0 and 3 are selectable, 3 leads to 0 and 0 leads to -1.
int previous_item(DBHandle c, int now) {
  if (_ui_attr_count(c, UI_selectable_items_Attr) <= 0) return std::max(now - 1, 0);
  if (now < 0 || !selectable(c, now) || now == first_item(c)) return -1;
  for (int i = now - 1; i >= 0; --i) {
    if (selectable(c, i)) return i;
  }
  return -1;
}

// Unlike previous_item(), it starts at the first selectable item when the current one is missing
// or not selectable, so Down works with nothing selected.
int next_item(DBHandle c, int now) {
  if (_ui_attr_count(c, UI_selectable_items_Attr) <= 0) return std::min(now + 1, item_count(c) - 1);
  if (now < 0 || !selectable(c, now)) return first_item(c);
  for (int i = now + 1; i < item_count(c); ++i) {
    if (selectable(c, i)) return i;
  }
  return -1;
}

// Case is ignored for ASCII only; other characters must match exactly.
char16_t folded(char16_t ch) { return ch < 128 ? static_cast<char16_t>(std::tolower(ch)) : ch; }

// The search begins after the current item and reaches that item last, so repeating a letter walks
// through all the labels starting with it.
int type_ahead(DBHandle c, char16_t ch) {
  const int n = item_count(c), now = popup_selected(c);
  for (int step = 1; step <= n; ++step) {
    // With 5 items and 3 selected the order is 4, 0, 1, 2, 3. With nothing selected it begins at
    // 0, because adding n keeps the sum from being negative.
    const int i = ((now < 0 ? -1 : now) + step + n) % n;
    if (_ui_attr_count(c, UI_selectable_items_Attr) > 0 && !selectable(c, i)) continue;
    const std::u16string label = item_label(c, i);
    if (!label.empty() && folded(label[0]) == folded(ch)) return i;
  }
  return -1;
}

}  // namespace

int key(DBHandle c, int value) {
  const int id = key_id(value), mods = key_mods(value);
  const bool open = get(c, UI_shown_Attr) != 0;
  const int n = item_count(c), now = popup_selected(c);
  const bool navigation = id == kUp || id == kDown || id == kPageUp || id == kPageDown || id == kHome ||
                          id == kEnd || id == kReturn || id == kSpace;
  // An empty list leaves the navigation keys unused, except Alt with Up or Down, which still opens
  // or closes it.
  if (n == 0 && navigation && !((id == kUp || id == kDown) && mods == kAlt)) return 0;
  switch (id) {
    case kEscape:
      if (!open) return 0;
      // Cleared before closing, because show_drop_down() would otherwise deliver Select for a
      // choice that is being cancelled.
      put(c, UI_changed_Attr, 0);
      show_drop_down(c, 0, false);
      restore_selection(c);
      return 1;
    case kUp:
    case kDown:
      if (mods == kAlt) {
        show_drop_down(c, -1, true);
        return 1;
      }
      if (const int i = id == kUp ? previous_item(c, now) : next_item(c, now); i >= 0) choose(c, i, false);
      return 1;
    // Used up without effect, so they do not reach whoever handles unused keys.
    case kLeft:
    case kRight: return 1;
    // There is no paging here: Page Up acts as Home and Page Down as End.
    case kPageUp:
    case kHome: choose(c, first_item(c), false); return 1;
    case kPageDown:
    case kEnd: choose(c, last_item(c), false); return 1;
    case kTab:
      if (!open) return 0;
      show_drop_down(c, 0, false);
      restore_selection(c);
      // Closing puts the focus back on the component's own part, so the key has to be passed on
      // afterwards to move on from there. With the list closed, Tab is left unused above.
      _ui_focus_key(c, value);
      return 1;
    case kReturn:
    case kSpace:
      if (mods == 0 || mods == kShift || id == kReturn) {
        // Closing must not deliver Select by itself: choose() does it below, once, even for the
        // item already current. If the key opened the list instead, the same call delivers
        // Trigger.
        put(c, UI_changed_Attr, 0);
        show_drop_down(c, -1, true);
        if (now >= 0) choose(c, now, true);
        return 1;
      }
      break;
    case kF4:
      // Alt+F4 is left unused, as it commonly closes the window.
      if ((mods & kAlt) != 0) return 0;
      show_drop_down(c, -1, true);
      restore_selection(c);
      return 1;
    default: break;
  }
  const char16_t ch = static_cast<char16_t>(key_char(value));
  // Typed characters count as used even when no label matches; Shift is the only modifier allowed.
  if (ch >= 32 && (mods & ~kShift) == 0 && n > 0) {
    if (const int i = type_ahead(c, ch); i >= 0) choose(c, i, false);
    return 1;
  }
  // The menu key or an accelerator closes the open list first. The accelerator is passed on here
  // only when there is no text field, and the key is still reported as unused.
  if (open && (id == kApps || _ui_krn_has_accelerator(c, value) != 0)) {
    show_drop_down(c, 0, false);
    restore_selection(c);
    if (!editable(c)) _ui_krn_accelerator(c, value);
  }
  return 0;
}

int mousewheel(DBHandle c, int x, int y, int value, int count) {
  uit()._ui_help_event(c, 4);
  if (get(c, UI_shown_Attr) != 0) {
    DBHandle target = DB_HANDLE_ERROR;
    // The open list scrolls by itself; the selection is changed only in the closed case below.
    return _ui_krn_mousewheel(sub(c, kPopup), x, y, value, count, &target);
  }
  if (get(c, UI_sensitive_Attr) == 0) return 0;
  // One item per wheel event, whatever its count.
  key(c, value);
  return 1;
}

// Toggles at once when the list is open or opens by itself. Otherwise it only notes that Open is
// due, and the release delivers it.
void press(DBHandle c) {
  if (get(c, UI_sensitive_Attr) == 0) return;
  if (get(c, UI_shown_Attr) != 0 || get(c, UI_auto_open_Attr) != 0) {
    show_drop_down(c, -1, true);
  } else {
    put(c, UI_in_callback_Attr, 1);
  }
}

void release(DBHandle c, bool on_button) {
  if (get(c, UI_in_callback_Attr) != 0) {
    // Cleared before the action, so Open is delivered once per press whatever its callback does.
    put(c, UI_in_callback_Attr, 0);
    _ui_krn_do_action(c, UI_Open_Action);
    return;
  }
  const ops* o = platform();
  if (get(c, UI_shown_Attr) != 0) {
    // The grab is taken again after a release on the button, so that the open list keeps receiving
    // the mouse.
    if (on_button && o != nullptr && realized(c)) o->grab(c, true);
    return;
  }
  show_drop_down(c, 0, false);
  restore_selection(c);
}

// ---- The sub-components' actions ---------------------------------------------------------------

namespace {

// One record per sub-component and action. Its address is the callback's second argument, which
// lets a single function serve all of them.
struct bound {
  int index, action;
};

// A key of a sub-component: the component's own Key callbacks first; an
// unchanged key is the class's to use.
void sub_key(DBHandle c, DBHandle child, int index) {
  const int value = get(child, UI_key_pressed_Attr);
  put(c, UI_key_pressed_Attr, value);
  deliver(c, UI_Key_Action);
  // A Key callback that changed the value has taken the key over, and the class leaves it alone.
  if (get(c, UI_key_pressed_Attr) != value) return;
  const int id = key_id(value);
  // Return and Space stay with the choice and are not handled by key().
  if (index == kChoice && (id == kReturn || id == kSpace)) return;
  if (index == kInput) {
    // Characters and the editing keys belong to the text field, so typing there does not search
    // the labels. Up, Down, the page keys, Escape, Tab and F4 go on to key().
    const bool has_char = key_char(value) >= 32;
    const bool kept = id == kLeft || id == kRight || id == kHome || id == kReturn || id == kEnd || id == kSpace;
    if ((has_char && id != kTab) || kept) {
      uit()._ui_help_event(c, 4);
      return;
    }
  }
  // A used key is set to 0 in the sub-component, which marks it as taken.
  if (key(c, value) != 0) put(child, UI_key_pressed_Attr, 0);
  if (index == kInput) uit()._ui_help_event(c, 4);
}

void on_sub_action(void* data, void* data2) {
  const auto c = static_cast<DBHandle>(reinterpret_cast<uintptr_t>(data));
  const auto* b = static_cast<const bound*>(data2);
  // The handle travels as a plain number, so it is checked before anything is read through it.
  if (db_key_is_valid(c) == 0) return;
  const DBHandle child = sub(c, b->index);
  switch (b->index) {
    case kInput:
      switch (b->action) {
        case UI_Activate_Action:
          // Activating the field over an open list first takes the list's item: chosen, fetched
          // into the value and told as Update. Only then does the list close and Activate follow.
          if (get(c, UI_shown_Attr) != 0) {
            const int i = popup_selected(c);
            if (i >= 0) {
              put(c, UI_text_changed_Attr, 1);
              choose_name(c, item_name(c, i));
              put(c, UI_value_changed_Attr, 1);
              _ui_fetch_input_value(c);
              deliver(c, UI_Update_Action);
            }
            show_drop_down(c, 0, false);
          }
          deliver(c, UI_Activate_Action);
          return;
        case UI_Update_Action:
          put(c, UI_value_changed_Attr, 1);
          _ui_fetch_input_value(c);
          deliver(c, UI_Update_Action);
          return;
        case UI_Input_Action:
          put(c, UI_value_changed_Attr, 1);
          // Typing replaces a choice made in the open list, so its pending Select is dropped.
          put(c, UI_changed_Attr, 0);
          // Text matching no label leaves nothing selected. The remembered name is emptied as
          // well, or restore_selection() would bring the old item back over the typed text.
          if (_ui_option_match_label(c) == 0) {
            reset_help(c);
            _ui_attr_modify(c, UI_selected_names_Attr, nullptr, 0);
            put(c, UI_tree_current_node_Attr, word(""));
          }
          // The value is fetched from the text at each keystroke only if a callback is there to
          // read it.
          if (_ui_krn_action_is_set(c, UI_Input_Action) == 1) {
            _ui_fetch_input_value(c);
            _ui_krn_do_action(c, UI_Input_Action);
          }
          return;
        case UI_Link_Action:
        case UI_Move_Action: deliver(c, b->action); return;
        case UI_Enter_Action:
        case UI_Exit_Action: put(c, UI_highlight_Attr, b->action == UI_Enter_Action ? 1 : 0); return;
        case UI_FocusIn_Action:
        case UI_FocusOut_Action: redraw(c); return;
        case UI_Key_Action: sub_key(c, child, kInput); return;
        default: return;
      }
    case kChoice:
      switch (b->action) {
        case UI_Arm_Action: press(c); return;
        case UI_Disarm_Action:
          // Pays the Open left due by press(), as release() does, but never closes the list.
          if (get(c, UI_in_callback_Attr) != 0) {
            put(c, UI_in_callback_Attr, 0);
            _ui_krn_do_action(c, UI_Open_Action);
          }
          return;
        case UI_Activate_Action: deliver(c, UI_Activate_Action); return;
        case UI_FocusIn_Action:
        case UI_FocusOut_Action:
          _ui_krn_class_modify(child, UI_selection_policy_Attr, b->action == UI_FocusIn_Action ? 2 : 1, 0);
          redraw(c);
          return;
        case UI_Trigger_Action: put(c, UI_highlight_Attr, get(child, UI_last_entered_item_id_Attr) >= 0 ? 1 : 0); return;
        case UI_Key_Action: sub_key(c, child, kChoice); return;
        default: return;
      }
    default:
      switch (b->action) {
        case UI_Disarm_Action:
          // The grab is taken again as long as the list stays open after a button release in it.
          if (const ops* o = platform(); o != nullptr && realized(c) && get(c, UI_shown_Attr) != 0) o->grab(c, true);
          return;
        // A pick in the list is handled as an unmodified Space: the list closes and Select is
        // delivered once, even for the current item.
        case UI_Select_Action: key(c, kSpace << 16); return;
        case UI_Trigger_Action: {
          const int entered = get(child, UI_last_entered_item_id_Attr), now = popup_selected(c);
          // Entering no item, the current one or one that may not be chosen changes nothing.
          // Otherwise the list's selection follows the pointer, and only Trigger is told.
          if (entered < 0 || entered >= item_count(c) || entered == now || !selectable(c, entered)) return;
          popup_select(c, item_name(c, entered));
          put(c, UI_last_entered_item_id_Attr, entered);
          deliver(c, UI_Trigger_Action);
          return;
        }
        default: return;
      }
  }
}

}  // namespace

void bind_sub_actions(DBHandle c, DBHandle child, int index) {
  // The tables are static because the addresses of their records are handed to the callbacks and
  // must outlive this call.
  static const bound kInputs[] = {{kInput, UI_Input_Action},  {kInput, UI_Activate_Action},
                                  {kInput, UI_Update_Action}, {kInput, UI_Link_Action},
                                  {kInput, UI_Move_Action},   {kInput, UI_Key_Action},
                                  {kInput, UI_FocusIn_Action}, {kInput, UI_FocusOut_Action},
                                  {kInput, UI_Enter_Action},  {kInput, UI_Exit_Action}};
  static const bound kChoices[] = {{kChoice, UI_Arm_Action},      {kChoice, UI_Disarm_Action},
                                   {kChoice, UI_Select_Action},   {kChoice, UI_Activate_Action},
                                   {kChoice, UI_Key_Action},      {kChoice, UI_FocusIn_Action},
                                   {kChoice, UI_FocusOut_Action}, {kChoice, UI_Trigger_Action}};
  static const bound kPopups[] = {{kPopup, UI_Disarm_Action}, {kPopup, UI_Select_Action}, {kPopup, UI_Trigger_Action}};
  const bound* first = index == kInput ? kInputs : index == kChoice ? kChoices : kPopups;
  const size_t n = index == kInput ? std::size(kInputs) : index == kChoice ? std::size(kChoices) : std::size(kPopups);
  const int look = _ui_get_look_and_feel();
  for (size_t i = 0; i < n; ++i) {
    // In looks 1 and 2 the list's Trigger is not connected, so the selection does not follow the
    // entered item there.
    if (index == kPopup && first[i].action == UI_Trigger_Action && (look == 1 || look == 2)) continue;
    _ui_krn_set_action_callback(child, first[i].action, on_sub_action, reinterpret_cast<void*>(c),
                                const_cast<bound*>(&first[i]));
  }
}

}  // namespace optm
