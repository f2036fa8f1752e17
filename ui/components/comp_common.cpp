// The helpers the basic component classes share.
#include "comp_common.h"

#include <algorithm>
#include <cstring>

#include "layout_internal.h"
#include "plat/gdi.h"
#include "rtlcore/memmgr.h"
#include "uicomponents/layout.h"
#include "uicomponents/view_rows.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/class_ids.h"
#include "uikernel/classes.h"
#include "uikernel/geometry.h"
#include "uikernel/op_ids.h"
#include "uikernel/relations.h"
#include "uikernel/uimsg.h"
#include "uiplatform/fonts.h"
#include "uiplatform/graphics.h"
#include "uiplatform/redraw.h"
#include "uiplatform/services.h"
#include "uiplatform/uint.h"
#include "uiplatform/view_tree.h"
#include "uiplatform/vwin.h"
#include "uiresources/genclass_methods.h"

namespace comp {

bool has(DBHandle c, int id) { return c != DB_HANDLE_ERROR && db_value_by_name(c, id) != DB_HANDLE_ERROR; }
int get(DBHandle c, int id, int fallback) { return _ui_attr_retrieve_int_or(c, id, fallback); }
// Classes carry different attributes, so a component without this one gets -1 and nothing is
// written. The integer travels in the pointer argument itself; it is not the address of a value.
int put(DBHandle c, int id, intptr_t value) {
  if (!has(c, id)) return -1;
  return _ui_attr_modify_int(c, id, reinterpret_cast<const void*>(value));
}
// Gives an empty string in place of null, so the result can go straight into a %s of an error
// message.
const char* path(DBHandle c) {
  const char* p = _ui_msg_component_path(c);
  return p != nullptr ? p : "";
}
const char* text(DBHandle c, int id) {
  return has(c, id) ? static_cast<const char*>(_ui_attr_retrieve_ptr(c, id)) : nullptr;
}
const char16_t* wtext(DBHandle c, int id) {
  return has(c, id) ? static_cast<const char16_t*>(_ui_attr_retrieve_ptr(c, id)) : nullptr;
}

// Null is refused with -1, so this call cannot clear the text.
int set_drag_item_text(DBHandle c, const void* value) {
  if (value == nullptr) return -1;
  return _ui_attr_modify_int(c, UI_drag_item_Attr, value);
}
// Hands out a fresh getmem block that the caller must release. A missing attribute or null text
// still yields a block, holding just the terminator; "abc" takes 4 bytes.
int drag_item_text_copy(DBHandle c, void* out) {
  if (out == nullptr) return -1;
  const char* t = text(c, UI_drag_item_Attr);
  const size_t n = t != nullptr ? std::strlen(t) : 0;
  auto* copy = static_cast<char*>(getmem(n + 1));
  if (copy == nullptr) return -1;
  if (n > 0) std::memcpy(copy, t, n);
  copy[n] = 0;
  // out arrives untyped and receives the pointer to the copy, not the characters.
  std::memcpy(out, &copy, sizeof copy);
  return 0;
}

// Null means the component has no parts array, either because create_child has not run or because
// a destroy call has cleared it. Callers must test for that.
HWND window_of(DBHandle c) {
  const auto* parts = has(c, UI_class_parts_Attr)
                          ? static_cast<HWND const*>(_ui_attr_retrieve_ptr(c, UI_class_parts_Attr))
                          : nullptr;
  return parts != nullptr ? parts[0] : nullptr;
}

// Picks the window a new child is created under: the third window of the nursery the parent
// supplies for c, or the application window when there is no nursery or it has no such window yet.
HWND nursery_window(DBHandle c) {
  DBHandle nursery = DB_HANDLE_ERROR;
  const DBHandle parent = _ui_krn_get_parent(c);
  if (_ui_krn_get_nursery(parent, c, &nursery) == 0 && nursery != DB_HANDLE_ERROR && nursery != 0) {
    const auto* parts =
        static_cast<HWND const*>(_ui_attr_retrieve_ptr(nursery, UI_class_parts_Attr));
    if (parts != nullptr && parts[2] != nullptr) return parts[2];
  }
  return _uint_get_app_window();
}

// Registers once per atom variable. Later calls return the stored atom and ignore the other
// arguments. A failure leaves the atom 0, so the next call tries again. message is a format string
// that receives fn.
ATOM register_class(ATOM* atom, const char16_t* name, WNDPROC proc, int brush, const char* fn, const char* message,
                    UINT style) {
  if (*atom != 0) return *atom;
  WNDCLASSW wc{};
  wc.style = style;
  wc.lpfnWndProc = proc;
  wc.hInstance = _uint_get_instance();
  wc.hIcon = LoadIconW(nullptr, MAKEINTRESOURCEW(IDI_APPLICATION));
  wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(IDC_ARROW));
  // Windows takes a system colour index plus one as a class brush, so index 15 is passed as 16. A
  // brush of -1 becomes a null brush, and the class then has no background of its own.
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<intptr_t>(brush + 1));
  wc.lpszClassName = name;
  *atom = _uint_register_class(&wc);
  if (*atom == 0) {
    _ui_msg_error(UI_MSG_INTERNAL, message, fn);
    return 0;
  }
  _uint_register_wnd_proc(proc, *atom);
  return *atom;
}

// An atom of 0 from a failed register_class stops here, so callers can chain the two calls. The
// window starts with zero size and gets its place later through the geometry call.
HWND create_child(DBHandle c, ATOM atom, DWORD style, const char16_t* title) {
  if (atom == 0) return nullptr;
  HWND w = _uint_vwin_create_window(MAKEINTATOM(atom), title, style, 0, 0, 0, 0, nursery_window(c), nullptr,
                                    _uint_get_instance(), nullptr);
  if (w == nullptr) return nullptr;
  // from_window reads the component back from this slot, so window procedures depend on it being
  // set.
  _uint_vwin_set_window_long(w, GWLP_USERDATA, static_cast<LONG_PTR>(c));
  auto* parts = static_cast<HWND*>(getmem(3 * sizeof(HWND)));
  // A simple component uses one window in all three roles: slot 0 is the one moved and destroyed,
  // slot 1 takes the focus, and slot 2 is the parent for children. The component owns this array
  // until a destroy call frees it.
  parts[0] = parts[1] = parts[2] = w;
  _ui_attr_modify_value(c, UI_class_parts_Attr, static_cast<void*>(parts));
  return w;
}

LRESULT paint_through_print_client(HWND w) { return _uint_vwin_paint_by_print(w); }

// Answers 1 even when nothing is painted, which tells Windows that the background is dealt with
// and keeps the class brush from being used. Colours -1 and 255 leave the existing pixels alone.
LRESULT erase_background(DBHandle c, HWND w, WPARAM dc) {
  const int color = get(c, UI_background_color_Attr);
  if (color == -1 || color == 255) return 1;
  ui_gc_t gc{};
  if (_ui_gr_open_dc_gc(w, reinterpret_cast<HDC>(dc), &gc) == 0) {
    ui_rect_t b{};
    _ui_gr_get_bounds(&gc, &b);
    _ui_gr_set_foreground(&gc, color);
    _ui_gr_fill_rectangle(&gc, 0, b.x, b.y, b.width, b.height);
    _ui_gr_close_gc(&gc);
  }
  return 1;
}

int add_class_records(DBHandle class_key, const char* fn, const ui_attr_default* defaults, const int* appl_attrs,
                      int appl_count) {
  if (_ui_create_genclass_attrs(class_key, defaults) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Failed to create class record", fn);
    return -1;
  }
  if (_ui_krn_add_appl_attrs(class_key, appl_attrs, appl_count) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Failed to set application attributes", fn);
    return -1;
  }
  return 0;
}

DBHandle from_window(HWND w) { return static_cast<DBHandle>(_uint_vwin_get_window_long(w, GWLP_USERDATA)); }

// Resets the caption first, so nothing from an earlier use remains. Strings and symbol tables are
// stored as the pointers the attribute calls returned, so the caption should be used before those
// attributes change.
void fill_caption(DBHandle c, ui_caption_t* cap) {
  *cap = ui_caption_t{};
  cap->label = wtext(c, UI_label_Attr);
  cap->image = text(c, UI_bitmap_Attr);
  cap->image_fg = get(c, UI_image_fg_Attr, -1);
  cap->image_bg = get(c, UI_image_bg_Attr, -1);
  cap->font = static_cast<DBHandle>(get(c, UI_font_Attr, static_cast<int>(DB_HANDLE_ERROR)));
  cap->alignment_code = get(c, UI_button_alignment_Attr);
  cap->alignment = get(c, UI_alignment_Attr);
  ui_token_info tokens{};
  _ui_comp_get_token_info(c, &tokens);
  cap->token_start = tokens.start;
  cap->token_end = tokens.end;
  cap->symbol_count = tokens.count;
  cap->symbol_names = tokens.names;
  cap->symbol_images = tokens.images;
  cap->foreground = get(c, UI_foreground_color_Attr);
  cap->background = get(c, UI_background_color_Attr);
  cap->style = get(c, UI_style_id_Attr);
  cap->part = -1;
  // Image and text keep four pixels apart either way.
  cap->gaps[0] = cap->gaps[1] = 4;
}

// An attribute not listed here counts as leaving the caption's look unchanged, so a new one that
// affects the label or image has to be added.
bool changes_label_look(int attribute) {
  switch (attribute) {
    case UI_bitmap_Attr:
    case UI_label_Attr:
    case UI_sensitive_Attr:
    case UI_image_fg_Attr:
    case UI_image_bg_Attr:
    case UI_style_aware_Attr:
    case UI_alignment_Attr:
    case UI_token_start_Attr:
    case UI_token_end_Attr:
    case UI_foreground_color_Attr:
    case UI_background_color_Attr:
    case UI_button_alignment_Attr:
    case UI_symbol_images_Attr:
    case UI_font_name_Attr:
    case UI_font_style_Attr:
    case UI_font_size_Attr:
    case UI_font_class_Attr:
    case UI_truncate_label_Attr:
    case UI_comp_style_Attr:
    case UI_font_Attr: return true;
    default: return false;
  }
}

}  // namespace comp

// Does nothing when the parts are already gone, so a second call is harmless.
int _uint_destroy_main_vwin(DBHandle c) {
  auto* parts = comp::has(c, UI_class_parts_Attr)
                    ? static_cast<HWND*>(_ui_attr_retrieve_ptr(c, UI_class_parts_Attr))
                    : nullptr;
  if (parts == nullptr) return 0;
  // The window goes before the array is freed and the attribute cleared, so code that runs during
  // destruction can still find it through window_of.
  _uint_vwin_destroy_window(parts[0]);
  freemem(parts);
  _ui_attr_modify_value(c, UI_class_parts_Attr, static_cast<void*>(nullptr));
  return 0;
}

// Works like _uint_destroy_main_vwin, but for a real Windows window, which is destroyed directly
// with DestroyWindow.
int _uint_destroy_main_window(DBHandle c) {
  auto* parts = comp::has(c, UI_class_parts_Attr)
                    ? static_cast<HWND*>(_ui_attr_retrieve_ptr(c, UI_class_parts_Attr))
                    : nullptr;
  if (parts == nullptr) return 0;
  if (parts[0] != nullptr) DestroyWindow(parts[0]);
  freemem(parts);
  _ui_attr_modify_value(c, UI_class_parts_Attr, static_cast<void*>(nullptr));
  return 0;
}

int _uint_redraw_on_label(DBHandle c, int attribute) {
  HWND w = comp::window_of(c);
  if (attribute == UI_label_Attr && w != nullptr) _ui_window_redraw(w, 0);
  return 0;
}

int _uint_focus_active_window(DBHandle c) {
  const auto* parts = comp::has(c, UI_class_parts_Attr)
                          ? static_cast<HWND const*>(_ui_attr_retrieve_ptr(c, UI_class_parts_Attr))
                          : nullptr;
  if (parts != nullptr) _uint_vwin_set_focus(parts[1]);
  return 0;
}

// Moves, sizes and shows or hides in a single call, so the window does not appear at its old place
// first. A component without the visible attribute counts as visible. The kernel is notified only
// after a successful move of a visible component.
int _uint_set_main_window_geometry(DBHandle c, int x, int y, int width, int height) {
  HWND w = comp::window_of(c);
  if (w == nullptr) return -1;
  const bool visible = comp::get(c, UI_visible_Attr, 1) != 0;
  const UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | (visible ? SWP_SHOWWINDOW : SWP_HIDEWINDOW);
  if (_uint_vwin_set_window_pos(w, nullptr, x, y, width, height, flags) == FALSE) return -1;
  if (visible) _ui_krn_child_notify(c, nullptr);
  return 0;
}

namespace comp {

namespace {
// The handle itself is the callback argument. Watching and unwatching both build it here, so the
// two calls pass the same value.
void* as_arg(DBHandle c) { return reinterpret_cast<void*>(static_cast<uintptr_t>(c)); }
}  // namespace

bool watches_image(DBHandle c) {
  return _ui_krn_is_realized(c) == 1 && get(c, UI_visible_Attr, 1) != 0 &&
         get(c, UI_sensitive_Attr, 1) != 0;
}

void watch_image(DBHandle c, ui_image_frame_fn on_frame) {
  const char* name = text(c, UI_bitmap_Attr);
  if (name != nullptr && name[0] != '\0') _ui_image_watch(name, on_frame, as_arg(c), nullptr);
}

// The name is read from the bitmap attribute at the time of the call. When the bitmap changes,
// this must run while the old name is still stored, or the watch on the old image is not the one
// named.
void unwatch_image(DBHandle c, ui_image_frame_fn on_frame) {
  const char* name = text(c, UI_bitmap_Attr);
  if (name != nullptr && name[0] != '\0') _ui_image_unwatch(name, on_frame, as_arg(c), nullptr);
}

// Meant to be called after a change of realized, visible or sensitive state. It does not remember
// whether a watch exists, so the unwatch may be issued without one.
void follow_image(DBHandle c, ui_image_frame_fn on_frame) {
  if (watches_image(c)) {
    watch_image(c, on_frame);
  } else {
    unwatch_image(c, on_frame);
  }
}

DBHandle parent_of(DBHandle c) {
  const DBHandle p = _ui_krn_get_parent(c);
  return p != DB_HANDLE_ERROR ? p : _ui_krn_get_db_parent(c);
}

// Looks for the chain button, tool bar, flyout button. A tool bar that is itself a sub-component
// does not count, and any other chain gives DB_HANDLE_ERROR.
DBHandle flyout_of(DBHandle c) {
  const DBHandle bar = parent_of(c);
  if (_ui_krn_get_class_id(bar) != UI_ToolBar_Class || _ui_krn_is_sub_component(bar) == 1)
    return DB_HANDLE_ERROR;
  const DBHandle flyout = parent_of(bar);
  return _ui_krn_get_class_id(flyout) == UI_FlyOutButton_Class ? flyout : DB_HANDLE_ERROR;
}

// Example: rich text 1, focus 2 and display flags 4, with the other focus conditions met, give
// 0x200 + 2 + 0x100 = 0x302.
int caption_state_flags(DBHandle c, int focus) {
  int flags = 0;
  const int rich = get(c, UI_rich_text_Attr);
  if (rich == 1) flags |= 0x200;
  if (rich == 2) flags |= 0x800;
  const DBHandle device = _ui_krn_get_device(c);
  const int display = get(device, UI_display_flags_Attr);
  // Focus bit 2 alone is not enough: the component must accept keyboard input, the deferred focus
  // must be on its own device, the display flags must have bit 4 or 8, and it must not be in a
  // popup.
  if ((focus & 2) != 0 && get(c, UI_keyboard_input_Attr, 1) != 0 && uigc_focus_deferred() != DB_HANDLE_ERROR &&
      uigc_focus_device() == device && (display & 0xC) != 0 && _ui_krn_in_popup(c) != 1) {
    flags |= 2;
  }
  if ((display & 3) == 0) flags |= 0x100;
  return flags;
}

// Only the value attribute is blocked while the component is mixed, since it then has no single
// value to report; other attributes can still be read. In that case out and count are left
// untouched.
int inquire_unless_mixed(DBHandle c, int id, void* out, int* count, int value_id, const char* fn) {
  if (id == value_id && get(c, UI_mixed_value_Attr) == 1) {
    _ui_msg_error(UI_MSG_APPLICATION,
                  "%s - Cannot inquire attribute %s, of component: %s when it is in mixed-value state", fn,
                  _ui_krn_attr_name(c, id), path(c));
    return -1;
  }
  if (_ui_genclass_inquire(c, id, out, count) != 0) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s - failed to inquire attribute: %s, of component: %s", fn,
                  _ui_krn_attr_name(c, id), path(c));
    return -1;
  }
  return 0;
}

void join_standard_width(DBHandle c, int button_style) {
  const int standard = get(c, UI_use_standard_width_Attr);
  const bool unattached = get(c, UI_attach_left_Attr) == 0 && get(c, UI_attach_right_Attr) == 0 &&
                          get(c, UI_attach_top_Attr) == 0 && get(c, UI_attach_bottom_Attr) == 0;
  // The first case respects a group already set; the second replaces it. With group 5 and standard
  // 2, an unattached button of style 1 outside a menu moves to -32768, but with any side attached
  // it keeps 5.
  if ((get(c, UI_width_group_Attr) == 0 && standard == 1) ||
      (standard != 0 && button_style == 1 && unattached && _ui_krn_in_menu(c, nullptr) != 1)) {
    put(c, UI_width_group_Attr, -32768);
  }
}

// Overwrites the caller's caption, so pass a scratch one. When both are given, the image decides
// the result. size must hold two ints, width then height.
int measure_in_caption(ui_caption_t* cap, int flags, const char* image, const char16_t* text, int* size) {
  cap->image = image;
  cap->label = text;
  cap->alignment_code = 551;
  _ui_caption_layout(cap, flags);
  if (image != nullptr) {
    size[0] = cap->image_width;
    size[1] = cap->image_height;
    return 0;
  }
  size[0] = cap->text_width;
  size[1] = cap->text_height;
  // Only the text width takes in the side margins: a text of 40 with margins of 6 and 6 reports
  // 52, and the height stays as measured.
  if ((flags & 8) != 0) size[0] += cap->margins[0] + cap->margins[2];
  return 0;
}

void fit_button_size(DBHandle c, const ui_caption_t& cap, int flags, int* width, int* height) {
  int w = cap.width, h = cap.height;
  if ((flags & 8) != 0) {
    int bar = 0, cw = 0, ch = 0;
    _ui_get_menu_metrics(&bar, &cw, &ch);
    w = std::max(w, cw);
    h = std::max(h, ch);
  }
  const int columns = get(c, UI_columns_Attr), max_columns = get(c, UI_max_columns_Attr);
  if (columns > 0 || max_columns > 0) {
    const int cw = _ui_font_char_width(cap.font);
    if (columns > 0) w = std::max(w, columns * cw);
    // The maximum is applied last and so wins over both the menu minimum and the columns. With
    // characters 7 wide, 10 columns and a maximum of 8, a width of 50 grows to 70 and is then cut
    // to 56.
    if (max_columns > 0) w = std::min(w, max_columns * cw);
  }
  *width = w;
  *height = h;
}

// The cursor must be read in this order, the item first and the result second. The operation
// decides how the item is read: a narrow image name for UI_get_image_size_Op, wide label text for
// anything else.
int size_operation(DBHandle c, int operation, ui_arg_cursor* args, measure_fn measure) {
  const void* what = args->next_ptr();
  auto* out = static_cast<int*>(args->next_ptr());
  if (what == nullptr || out == nullptr) return -1;
  if (operation == UI_get_image_size_Op)
    return measure(c, static_cast<const char*>(what), nullptr, out);
  return measure(c, nullptr, static_cast<const char16_t*>(what), out);
}

// Name, style and size must be taken from the cursor in exactly this order and with these types.
// changed is optional and runs only when the update reports 1; the result is 0 either way.
int set_font_operation(DBHandle c, ui_arg_cursor* args, void (*changed)(DBHandle c)) {
  const char* name = static_cast<const char*>(args->next_ptr());
  const int style = args->next_int();
  const double size = args->next_double();
  if (_ui_comp_update_font(c, name, style, size) == 1 && changed != nullptr) changed(c);
  return 0;
}

// Without windows there is no handle to redraw, so the component's main view is invalidated
// instead.
int redraw_operation(DBHandle c) {
  if (windowless()) {
    _ui_view_invalidate(main_view(c), nullptr);
    return 0;
  }
  return _ui_comp_redraw(c, window_of(c), 0);
}

}  // namespace comp
