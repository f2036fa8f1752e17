// How a PushButton looks: its style part and state for the five look
// values, the caption flags, the animated change between two looks, its
// drawing into foreign contexts and its size.
#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>

#include "pushbutton_internal.h"
#include "uikernel/action_list.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/class_ids.h"
#include "uikernel/classes.h"
#include "uikernel/devices.h"
#include "uikernel/geometry.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/relations.h"
#include "uikernel/styles_upcalls.h"
#include "uiplatform/focus.h"
#include "uiplatform/fonts.h"
#include "uiplatform/graphics.h"
#include "uiplatform/services.h"
#include "uiresources/genclass_methods.h"

using namespace pb;

namespace {

int part(const char* name) { return _ui_style_part_by_name(name); }

// The parts drawing asks about on every draw, by id: the ids are fixed for a
// style layer, so they are asked for once and again only when another layer
// answers.
enum named_part {
  kPushButton, kDefaultButton, kToolButton, kSplitButton, kSplitDefaultButton, kSplitToolButton, kMenuButton,
  kTitle, kMaxTitle, kInactiveTitle, kInactiveMaxTitle,
  kTitleBar, kMaxTitleBar, kInactiveTitleBar, kInactiveMaxTitleBar,
  kMinButtonLeft, kMaxButtonLeft, kRestoreButtonLeft, kCloseButtonLeft, kHelpButtonLeft,
  kInactiveMinButtonLeft, kInactiveMaxButtonLeft, kInactiveRestoreButtonLeft, kInactiveCloseButtonLeft,
  kInactiveHelpButtonLeft, kNamedParts
};
constexpr const char* kPartNames[kNamedParts] = {
    "PushButton", "DefaultButton", "ToolButton", "SplitButton", "SplitDefaultButton", "SplitToolButton", "MenuButton",
    "Title", "MaxTitle", "InactiveTitle", "InactiveMaxTitle",
    "TitleBar", "MaxTitleBar", "InactiveTitleBar", "InactiveMaxTitleBar",
    "MinButtonLeft", "MaxButtonLeft", "RestoreButtonLeft", "CloseButtonLeft", "HelpButtonLeft",
    "InactiveMinButtonLeft", "InactiveMaxButtonLeft", "InactiveRestoreButtonLeft", "InactiveCloseButtonLeft",
    "InactiveHelpButtonLeft"};

int part(named_part which) {
  static int ids[kNamedParts];
  static decltype(ui_styles_upcalls::_ui_style_part_by_name) asked = nullptr;
  const auto now = ui_styles_upcalls_current()._ui_style_part_by_name;
  if (now != asked) {
    for (int i = 0; i < kNamedParts; ++i) ids[i] = _ui_style_part_by_name(kPartNames[i]);
    asked = now;
  }
  return ids[which];
}

// The title-bar parts by SystemFunction code: active, maximised.
struct title_row {
  int code;
  const char* active;
  const char* maximised;
};
constexpr title_row kTitleParts[] = {
    {1, "TitleBar", "MaxTitleBar"},     {2, "TitleBar", "MaxTitleBar"},   {3, "Title", "MaxTitle"},
    {4, "CloseButton", nullptr},        {5, "MinButton", nullptr},        {6, "MaxButton", "RestoreButton"},
    {7, "HelpButton", nullptr},         {9, "CloseButtonLeft", nullptr},  {10, "MinButtonLeft", nullptr},
    {11, "MaxButtonLeft", "RestoreButtonLeft"}, {12, "HelpButtonLeft", nullptr}};

int title_part(int code) {
  const bool inactive = (code & 0x40) != 0, maximised = (code & 0x20) != 0;
  const int base = code & ~0x60;
  for (const title_row& row : kTitleParts) {
    if (row.code != base) continue;
    const char* name = maximised && row.maximised != nullptr ? row.maximised : row.active;
    if (!inactive) return part(name);
    return part((std::string("Inactive") + name).c_str());
  }
  return -1;
}

bool is_one_of(int p, std::initializer_list<named_part> names) {
  for (const named_part n : names) {
    if (p == part(n)) return true;
  }
  return false;
}

bool title_bar_part(int p) { return is_one_of(p, {kTitleBar, kMaxTitleBar, kInactiveTitleBar, kInactiveMaxTitleBar}); }
bool left_part(int p) {
  return is_one_of(p, {kMinButtonLeft, kMaxButtonLeft, kRestoreButtonLeft, kCloseButtonLeft, kHelpButtonLeft,
                       kInactiveMinButtonLeft, kInactiveMaxButtonLeft, kInactiveRestoreButtonLeft,
                       kInactiveCloseButtonLeft, kInactiveHelpButtonLeft});
}

using comp::flyout_of;
using comp::parent_of;

bool in_popup(DBHandle c) { return _ui_krn_in_popup(c) == 1; }
bool focus_follows_pointer(DBHandle c) { return _ui_krn_focus_follows_pointer(c) == 1; }

int callback_state(DBHandle c, int p) {
  return _ui_style_transition_duration2(get(c, UI_style_id_Attr), p, kNormal, p, kActivated) != 0
             ? kActivated
             : kPressed;
}

bool same(const pushbtn_look& a, const pushbtn_look& b) {
  return a.highlight == b.highlight && a.sensitive == b.sensitive && a.in_callback == b.in_callback &&
         a.focus == b.focus && a.hover == b.hover;
}

}  // namespace

bool pushbtn_in_menu(DBHandle c) { return _ui_krn_in_menu(c, nullptr) == 1; }

int pushbtn_style_part(DBHandle c) {
  if (const int code = get(c, UI_system_function_Attr); code != 0) {
    if (const int p = title_part(code); p != -1) return p;
  }
  named_part name = kPushButton;
  if (pushbtn_in_menu(c)) return part(kMenuButton);
  if (pushbtn_is_default(c)) {
    name = kDefaultButton;
  } else if (const int style = get(c, UI_button_style_Attr); style == 3 || style == 4) {
    name = kToolButton;
  }
  if (flyout_of(c) != DB_HANDLE_ERROR) {
    name = name == kPushButton ? kSplitButton : name == kDefaultButton ? kSplitDefaultButton : kSplitToolButton;
  }
  return part(name);
}

bool pushbtn_part_defined(DBHandle c, int state) {
  if (pushbtn_in_menu(c)) return true;
  if (get(c, UI_sensitive_Attr, 1) == 0) return false;
  return _ui_style_defines_part(get(c, UI_style_id_Attr), pushbtn_style_part(c), state) != 0;
}

int pushbtn_describe(DBHandle c, const pushbtn_look& look, ui_caption_t* cap) {
  comp::fill_caption(c, cap);
  cap->accelerator = get(c, UI_accelerator_code_Attr);
  int flags = 0x1000;
  DBHandle menu = DB_HANDLE_ERROR;
  const bool menu_item = _ui_krn_in_menu(c, &menu) == 1;
  if (menu_item) {
    flags |= 8;
    if (pushbtn_is_default(c)) flags |= 4;
    void* pos = nullptr;
    const int n =
        comp::has(menu, UI_menu_pos_Attr) ? _ui_attr_retrieve(menu, UI_menu_pos_Attr, &pos) : 0;
    const auto* p = static_cast<const int*>(pos);
    for (int i = 0; i < std::min(n, 3); ++i) cap->menu_pos[i] = p[i];
    if (n > 3 && get(c, UI_wrap_Attr) != 0) cap->menu_pos[3] = p[3];
    if (n > 4) cap->menu_pos[4] = p[4];
  }
  const int style = get(c, UI_button_style_Attr, 1);
  const bool link = style == 4;
  int p = -1;
  if (link) {
    const char16_t* label = comp::wtext(c, UI_label_Attr);
    const char* bitmap = comp::text(c, UI_bitmap_Attr);
    if ((label != nullptr && *label != 0) || (bitmap != nullptr && *bitmap != 0)) p = pushbtn_style_part(c);
  } else {
    p = pushbtn_style_part(c);
    const int sid = get(c, UI_style_id_Attr);
    if (p == part(kMaxTitle) && _ui_style_defines_part(sid, p, kNormal) == 0) p = part(kTitle);
    if (p == part(kInactiveMaxTitle) && _ui_style_defines_part(sid, p, kNormal) == 0) p = part(kInactiveTitle);
    if (!title_bar_part(p)) flags |= 1;
    int margins_of = p;
    if (style == 3) {
      if (p == part(kPushButton) || p == part(kDefaultButton)) margins_of = part(kToolButton);
      if (p == part(kSplitButton) || p == part(kSplitDefaultButton)) margins_of = part(kSplitToolButton);
    }
    _ui_style_get_margins(sid, margins_of, cap->margins);
    if (style == 2) {
      cap->margins[0] = cap->margins[1] = std::min(cap->margins[0], cap->margins[1]);
      cap->margins[2] = cap->margins[3] = std::min(cap->margins[2], cap->margins[3]);
    }
  }
  cap->part = p;
  int focus = look.focus;
  int state = kNormal;
  if (menu_item) {
    if (look.highlight != 0 && ((focus & 2) != 0 || in_popup(c) || !focus_follows_pointer(c))) {
      state = look.sensitive != 0 ? kHot : kSelected;
    } else if (look.sensitive == 0) {
      state = kDisabled;
    } else if ((focus & 2) != 0) {
      state = kHot;
    } else if (look.in_callback != 0) {
      state = callback_state(c, p);
    }
    focus &= ~2;
  } else {
    if (look.sensitive == 0) {
      state = kDisabled;
    } else if (link) {
      state = kNormal;
    } else if (look.hover == 3 && _ui_krn_action_is_set(c, kArm) != 1) {
      state = kPressed;
    } else if (look.in_callback != 0) {
      state = callback_state(c, p);
    } else if (look.hover != 0 && ((focus & 2) != 0 || !focus_follows_pointer(c))) {
      state = kHot;
    } else if (look.highlight != 0) {
      state = p == part(kToolButton)                                                            ? kHot
              : is_one_of(p, {kSplitButton, kSplitDefaultButton, kSplitToolButton}) || left_part(p) ? kHover
                                                                                                      : kPressed;
    } else if ((focus & 2) != 0) {
      state = _ui_comp_draw_state(c, get(c, UI_style_id_Attr), p);
    }
    if (p == part(kToolButton) || p == part(kSplitToolButton)) focus &= ~2;
  }
  cap->state = state;
  if (get(c, UI_truncate_label_Attr, 1) == 0) flags |= 0x20;
  if (get(c, UI_bold_shadow_Attr) != 0 || uigc_dnd_source() == c) flags |= 0x40;
  return flags | comp::caption_state_flags(c, focus);
}

namespace {

pushbtn_look current_look(DBHandle c, int focus, int hover) {
  return {get(c, UI_highlight_Attr), get(c, UI_sensitive_Attr, 1), get(c, UI_in_callback_Attr),
          focus, hover};
}

bool remembered(DBHandle c, pushbtn_look* out) {
  void* words = nullptr;
  if (!has(c, UI_style_states_Attr) || _ui_attr_retrieve(c, UI_style_states_Attr, &words) != 5 ||
      words == nullptr) {
    return false;
  }
  const auto* v = static_cast<const int*>(words);
  if (v[0] == -1) return false;
  *out = {v[0], v[1], v[2], v[3], v[4]};
  return true;
}

// Draws one look into gc over rect: the parent's background unless the
// part covers it, then the caption (titles centred in their device).
// links: the current look, whose HTML link areas are collected while the
// pointer is over the button and not pressing it.
void draw_look(DBHandle c, const pushbtn_look& look, ui_gc_t* gc, const int* rect, bool background, bool links) {
  ui_caption_t cap{};
  int flags = pushbtn_describe(c, look, &cap);
  std::copy(rect, rect + 4, cap.rect);
  if (background && !((flags & 1) != 0 && cap.part != -1 &&
                      _ui_style_part_flag(cap.style, cap.part, cap.state) != 0 &&
                      _ui_style_defines_part(cap.style, cap.part, cap.state) != 0)) {
    const int origin[2] = {rect[0], rect[1]};
    _ui_krn_parent_draw_background(c, rect, nullptr, origin, gc);
  }
  const bool title = is_one_of(cap.part, {kTitle, kMaxTitle, kInactiveTitle, kInactiveMaxTitle});
  int code = cap.alignment_code;
  while (code > 999) code /= 10;
  if (title && (flags & 8) == 0 && code == 551) {
    _ui_caption_layout(&cap, flags);
    const int space = rect[2] - cap.margins[0] - cap.margins[2];
    const DBHandle device = _ui_krn_get_device(c);
    const int x = get(c, UI_x_Attr, -32768);
    if (cap.text_width <= space && x != -32768) {
      int offset = (get(device, UI_width_Attr) - cap.text_width) / 2 - cap.margins[0] - x;
      offset = std::max(offset, 0);
      if (offset + cap.text_width > space) offset = space - cap.text_width;
      cap.menu_pos[2] = offset;
      flags |= 8 | 0x400;
    } else {
      flags |= 0x400;
    }
  }
  const bool collect = links && look.hover == 1;
  if (collect) _ui_html_clear_hover(gc->origin_x, gc->origin_y);
  _ui_caption_draw(gc, &cap, flags);
  if (collect) _ui_html_reset_paint_flag();
}

void remember(DBHandle c, const pushbtn_look& look) {
  const int values[5] = {look.highlight, look.sensitive, look.in_callback, look.focus, look.hover};
  _ui_attr_modify(c, UI_style_states_Attr, values, 5);
}

// A split button shown by its ToolBar tells the FlyOutButton above it the
// state it drew (plus 128 for SplitButton).
void tell_flyout(DBHandle c, const pushbtn_look& look) {
  const int p = pushbtn_style_part(c);
  const bool split = p == part(kSplitButton);
  if (!split && p != part(kSplitToolButton)) return;
  const DBHandle flyout = flyout_of(c);
  const DBHandle bar = parent_of(c);
  const char* shown = comp::text(bar, UI_item_visible_Attr);
  if (flyout == DB_HANDLE_ERROR || shown == nullptr || std::strcmp(shown, db_key_name(c)) != 0) return;
  ui_caption_t cap{};
  pushbtn_describe(c, look, &cap);
  _ui_krn_class_modify(
      flyout, UI_display_flags_Attr,
      reinterpret_cast<const void*>(static_cast<intptr_t>(cap.state + (split ? 128 : 0))), 0);
}

}  // namespace

int pushbtn_draw(DBHandle c, void* window, void* target, int focus, int hover) {
  auto* window_gc = static_cast<ui_gc_t*>(target);
  const pushbtn_look now = current_look(c, focus, hover);
  ui_rect_t bounds{};
  _ui_gr_get_bounds(window_gc, &bounds);
  const int rect[4] = {bounds.x, bounds.y, bounds.width, bounds.height};
  pushbtn_look before{};
  int duration = 0;
  if (remembered(c, &before) && !same(before, now)) {
    ui_caption_t a{}, b{};
    pushbtn_describe(c, before, &a);
    pushbtn_describe(c, now, &b);
    duration =
        _ui_style_transition_duration(get(c, UI_style_id_Attr), a.part, a.state, b.part, b.state);
  }
  bool animated = false;
  if (duration > 0) {
    ui_gc_t* old_picture = nullptr;
    ui_gc_t* new_picture = nullptr;
    if (_ui_gr_begin_animation(window_gc, &bounds, nullptr, duration, &old_picture, &new_picture) == 0) {
      draw_look(c, before, old_picture, rect, true, false);
      draw_look(c, now, new_picture, rect, true, true);
      _ui_gr_end_animation(&old_picture, &new_picture);
      animated = true;
    }
  }
  if (!animated) {
    ui_gc_t buffered{};
    if (window != nullptr && _ui_gr_open_buffered_gc(static_cast<HWND>(window), window_gc, &buffered) == 0) {
      draw_look(c, now, &buffered, rect, true, true);
      _ui_gr_close_gc(&buffered);
    } else if (window == nullptr) {
      draw_look(c, now, window_gc, rect, true, true);
    }
  }
  remember(c, now);
  tell_flyout(c, now);
  _ui_krn_child_notify(c, nullptr);
  return 0;
}

int pushbtn_draw_foreground(DBHandle c, void* gc, const void* area) {
  const auto* rect = static_cast<const int*>(area);
  const int color = get(c, UI_background_color_Attr);
  if (color != 255) {
    _ui_gr_set_foreground(static_cast<ui_gc_t*>(gc), color);
    _ui_gr_fill_rectangle(static_cast<ui_gc_t*>(gc), 0, rect[0], rect[1], rect[2], rect[3]);
  }
  pushbtn_look look{};
  if (!remembered(c, &look)) look = current_look(c, 0, 0);
  draw_look(c, look, static_cast<ui_gc_t*>(gc), rect, false, false);
  return 0;
}

int pushbtn_get_size(DBHandle c, int* size, const void* minimum_out) {
  ui_caption_t cap{};
  const pushbtn_look plain{0, 1, 0, 0, 0};
  const int flags = pushbtn_describe(c, plain, &cap);
  _ui_caption_layout(&cap, flags);
  int w = 0, h = 0;
  comp::fit_button_size(c, cap, flags, &w, &h);
  size[0] = w;
  size[1] = h;
  if (auto* m = static_cast<int*>(const_cast<void*>(minimum_out)); m != nullptr) {
    m[0] = get(c, UI_resize_horz_Attr) != 0 ? 0 : w;
    m[1] = get(c, UI_resize_vert_Attr) != 0 ? 0 : h;
  }
  return 0;
}

int pushbtn_update_size(DBHandle c, int force) {
  if (force == 0 && get(c, UI_resizeable_Attr) == 0) return 0;
  int size[2] = {};
  pushbtn_get_size(c, size, nullptr);
  if (size[0] == get(c, UI_width_Attr) && size[1] == get(c, UI_height_Attr)) return 0;
  _ui_set_component_size(c, size[0], size[1]);
  put(c, UI_init_width_Attr, size[0]);
  put(c, UI_init_height_Attr, size[1]);
  if (get(c, UI_resize_horz_Attr) == 0) put(c, UI_min_width_Attr, size[0]);
  if (get(c, UI_resize_vert_Attr) == 0) put(c, UI_min_height_Attr, size[1]);
  _ui_krn_child_changed(c);
  return 1;
}

int pushbtn_measure(DBHandle c, const char* image, const char16_t* text, int* size) {
  ui_caption_t cap{};
  const pushbtn_look plain{0, 1, 0, 0, 0};
  const int flags = pushbtn_describe(c, plain, &cap);
  return comp::measure_in_caption(&cap, flags, image, text, size);
}
