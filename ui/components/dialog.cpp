// The Dialog: the toolkit's top-level component. Its registration, its
// lifecycle (create, manage and display, unmanage with the remembered
// place and size, destroy), its operations, its layout with menu bar and
// standard buttons, and the checks its modify applies.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "comp_common.h"
#include "plat/nonclient.h"
#include "rtlcore/memmgr.h"
#include "uikernel/device_hash.h"
#include "dialog_internal.h"
#include "uicomponents/dialog.h"
#include "uicomponents/dialog_blocking.h"
#include "uicomponents/dialog_buttons.h"
#include "uicomponents/dialog_position.h"
#include "uicomponents/dialog_stacking.h"
#include "uicomponents/layout.h"
#include "uicomponents/uint_dialog.h"
#include "uikernel/action_list.h"
#include "uikernel/actions.h"
#include "uikernel/arglist.h"
#include "uikernel/attr.h"
#include "uikernel/attrcore.h"
#include "uikernel/classes.h"
#include "uikernel/devices.h"
#include "uikernel/event_loop.h"
#include "uikernel/fonts.h"
#include "uikernel/genclass.h"
#include "uikernel/geometry.h"
#include "uikernel/manage.h"
#include "uikernel/menus.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/relations.h"
#include "uikernel/styles_upcalls.h"
#include "uikernel/tools_upcalls.h"
#include "uikernel/uimsg.h"
#include "uikernel/user_class.h"
#include "uikernel/operations.h"
#include "uiplatform/cursors.h"
#include "uiplatform/env_helpers.h"
#include "uiplatform/focus.h"
#include "uiplatform/fonts.h"
#include "uiplatform/services.h"
#include "uiplatform/uint.h"
#include "uiresources/commands.h"
#include "uiresources/genclass_methods.h"
#include "uiresources/grid.h"
#include "uiresources/instances.h"
#include "uiresources/key_table.h"
#include "uiresources/trail.h"

using comp::get;
using comp::has;
using comp::path;
using comp::put;

namespace {

constexpr int kBitmap = 1, kLabel = 2, kRows = 11, kColumns = 12, kDialogStyle = 16, kXPos = 21, kYPos = 22,
              kFocus = 29, kDecorated = 34, kStartLocation = 35, kModalOveride = 42, kMapped = 43, kWidth = 70,
              kHeight = 71, kInitWidth = 82, kInitHeight = 83, kSystemTitleBar = 96, kRedraw = 137,
              kVirtual = 147, kMaximized = 148, kTopDecor = 149, kBottomDecor = 150, kLeftDecor = 151,
              kRightDecor = 152, kParent = 157, kAssociate = 159, kMaximizeButton = 167, kMinimizeButton = 168,
              kMinimized = 169, kSystemFrame = 179, kAutoFocus = 181, kMinWidth = 192, kMinHeight = 193,
              kMinColumns = 194, kMinRows = 195, kOverlayPlane = 205, kMenuNames = 208, kCollapsable = 212,
              kTitleBarImage = 438, kDefaultButton = 234, kCursor = 242, kSizeToFit = 247, kInChildResize = 249,
              kPalette = 265, kMnemonicTable = 276, kListItemHeight = 290, kAcceleratorCode = 310, kManaged = 313,
              kRememberSize = 323, kRememberPosition = 230, kDisplayFlags = 402, kProgFocusChange = 392,
              kAlwaysAbove = 467, kTopOffset = 380, kBottomOffset = 381, kLeftOffset = 382, kRightOffset = 383,
              kStyleID = 520, kStylePartID = 538, kTruncateLabel = 375, kLayout = 752, kContainer = 746,
              kResSearchId = 745, kX = 749, kY = 750, kButtonAlignment = 235, kOwner = 484, kOwnerID = 485,
              kVisible = 3, kHorzSize = 240, kVertSize = 241, kParentName = 283;
constexpr int kInsideHorz = 560, kInsideVert = 561, kHaveChildResized = 562, kProgResize = 563, kFocused = 564,
              kFrameStyleID = 583, kNaturalWidth = 585, kNaturalHeight = 586, kDockedParent = 587,
              kDialogXOffset = 588, kDialogYOffset = 589, kScreenRect = 579, kDialogClientRect = 658;
constexpr int kDialogClass = 4, kCascadeButtonClass = 2, kPushButtonClass = 20, kStdButtonClass = 29,
              kOpRedrawComponent = 2142;
constexpr int kActionResize = 6, kActionMove = 12, kActionDefaultButton = 57, kActionFocusIn = 31,
              kActionFocusOut = 32, kActionActivate = 4, kActionArm = 1;
constexpr intptr_t kNoKey = static_cast<intptr_t>(DB_HANDLE_ERROR);
// Posted to the application window after it was activated.
constexpr UINT kAppActivated = 29798;

intptr_t text(const char* s) { return reinterpret_cast<intptr_t>(s); }

// A copy in the memory manager's memory, which the caller frees.
char* copy_text(const char* s) {
  const size_t n = std::strlen(s) + 1;
  auto* copy = static_cast<char*>(getmem(n));
  if (copy != nullptr) std::memcpy(copy, s, n);
  return copy;
}

// The class's private attributes.
const ui_class_attr_name kPrivate[] = {
    {560, "_InsideScreenHorz"}, {561, "_InsideScreenVert"}, {562, "_HaveChildResized"}, {563, "_ProgResize"},
    {564, "_Focused"}, {565, "_DelayedSelect"}, {566, "_IssuedSelect"}, {567, "_RegisteredSelect"},
    {577, "_StdButtonCnt"}, {578, "_MenubarOffset"}, {579, "_ScreenRectX"}, {580, "_ScreenRectY"},
    {581, "_ScreenRectWidth"}, {582, "_ScreenRectHeight"}, {583, "_FrameStyleID"}, {584, "_FrameMargins"},
    {585, "_NaturalWidth"}, {586, "_NaturalHeight"}, {587, "_DockedParent"}, {588, "_DialogXOffset"},
    {589, "_DialogYOffset"}, {608, "_StdSeparator"}, {640, "_DependentData"}, {656, "_SystemFunctions"},
    {657, "_DialogRect"}, {658, "_DialogClientRect"}, {659, "_DialogGroupWidths"}, {660, "_DialogGroupHeights"}, {UI_ATTR_LIST_END, nullptr}};
// The defaults, in registration order: empty texts 0, no component kNoKey.
const ui_attr_default kDefaults[] = {
    {59, 0}, {61, 0}, {60, 0}, {62, 0}, {218, 0}, {219, 0}, {220, -1}, {221, 0}, {222, 0}, {223, -1}, {224, 3},
    {225, 0}, {226, -1}, {227, 0}, {228, 3}, {229, -1}, {230, 1}, {323, 1}, {380, -1}, {381, -1}, {382, -1},
    {383, -1}, {579, 0}, {580, 0}, {581, -1}, {582, -1}, {560, 1}, {561, 1}, {247, 0}, {57, -1}, {58, -1},
    {214, -1}, {215, -1}, {216, -1}, {217, -1}, {588, 0}, {589, 0}, {151, 0}, {149, 0}, {152, 0}, {150, 0},
    {290, 0}, {2, 0}, {659, 0}, {660, 0}, {21, -32768}, {22, -32768}, {70, -1}, {71, -1}, {585, -1}, {586, -1},
    {16, 0}, {385, 0}, {142, 2}, {17, 0}, {18, -1}, {19, -1}, {340, 1}, {577, 0}, {608, 0}, {20, 0}, {752, 0},
    {26, 1000}, {27, 500}, {28, 2}, {242, text("UI arrow cursor image")}, {519, 0}, {76, 0}, {520, 0}, {583, 0},
    {537, 0}, {538, -1}, {29, 0}, {74, 0}, {75, 0}, {392, 0}, {480, 0}, {640, 0}, {657, 0}, {658, 0}, {747, 0},
    {755, 0}, {35, 0}, {361, 1}, {756, -1}, {92, 0}, {758, 0}, {43, 1}, {157, kNoKey}, {158, 1}, {34, 1}, {160, 1},
    {330, 0}, {331, 0}, {345, 0}, {244, 1}, {239, 1}, {533, 1}, {532, 2}, {81, 0}, {167, 0}, {168, 0}, {169, 0},
    {148, 0}, {179, 1}, {96, 1}, {339, 0}, {235, 1}, {375, 1}, {656, 0}, {584, -1}, {539, 0}, {1, 0}, {438, 0},
    {578, 0}, {313, 0}, {205, 1}, {208, 0}, {210, 21}, {211, 20}, {234, 0}, {240, -1}, {241, -1}, {42, 0}, {260, 0},
    {506, 0}, {265, 0}, {454, 0}, {181, 1}, {274, 1}, {528, 0}, {276, 0}, {746, 0}, {587, kNoKey}, {161, 0},
    {209, 0}, {310, 0}, {272, 0}, {273, 0}, {261, 0}, {262, 0}, {745, 0}, {249, 0}, {562, 0}, {184, 0}, {563, 0},
    {405, 1}, {404, 0}, {459, kNoKey}, {446, kNoKey}, {129, 0}, {467, 0}, {159, kNoKey}, {479, 1}, {485, kNoKey},
    {137, 1}, {412, 0}, {143, 0}, {128, 1}, {402, 5}, {527, 255}, {549, 1}, {564, 0}, {147, 0}, {12, 0}, {194, 0},
    {11, 0}, {195, 0}, {51, 0}, {565, 0}, {566, 1}, {567, 0}, {753, 0}, {212, 1}, {739, 0}, {UI_ATTR_LIST_END, 0}};
const int kApplAttrs[] = {
    2, 1, 438, 21, 22, 30, 29, 74, 75, 480, 3, 43, 340, 16, 142, 239, 533, 532, 81, 167, 168, 148, 169, 184, 179,
    96, 339, 235, 375, 35, 361, 205, 218, 219, 220, 221, 222, 223, 224, 225, 226, 227, 228, 229, 230, 158, 244, 28,
    70, 71, 234, 240, 241, 260, 506, 454, 181, 274, 528, 92, 323, 242, 519, 76, 537, 273, 262, 380, 381, 382, 383,
    34, 151, 149, 152, 150, 405, 404, 467, 160, 330, 331, 479, 484, 137, 42, 209, 527, 539, 412, 128, 147, 12, 194,
    11, 195, 51,};
static_assert(std::size(kApplAttrs) == 97);
const int kOperations[] = {2009, 2119, 2010, 2120, 2092, 2011, 2012, 2013, 2157, 2158, 2156, 2297, 2116,
                           2053, 2087, 2368, 2085, 2138, 2213, 2288, 2201, 2202, 2203, 2330, 2339};
static_assert(std::size(kOperations) == 25);
const int kTrailActions[] = {4, 31, 32, 5, 25, 26, 6, 12, 57, 59, 50, 60, 28};

int (*g_super_do_operation)(DBHandle, int, ui_arg_cursor*) = nullptr;
ui_method g_super_read_trail = nullptr;
ui_method g_super_write_trail = nullptr;

bool valid(DBHandle c) { return c != DB_HANDLE_ERROR && c != 0 && db_key_is_valid(c) != 0; }
DBHandle handle(DBHandle c, int id) { return static_cast<DBHandle>(get(c, id, static_cast<int>(DB_HANDLE_ERROR))); }
bool realized(DBHandle d) { return _ui_krn_is_realized(d) == 1; }
bool managed(DBHandle d) { return _ui_krn_is_managed(d) == 1; }
bool docked(DBHandle d) { return valid(handle(d, kDockedParent)); }
const char* text_of(DBHandle c, int id) {
  const char* t = comp::text(c, id);
  return t != nullptr ? t : "";
}

// The dialog a name stands for: the component of that name in the device
// of that name.
DBHandle dialog_named(const char* name) { return _ui_mgr_find_component(name, name); }

// ---- Create ---------------------------------------------------------------------------------

int dialog_init_instance(DBHandle /*component*/, DBHandle /*argument*/) { return 0; }

int dialog_setup_instance(DBHandle /*parent*/, DBHandle d, const char* /*name*/) {
  uigc_comp_load_style(d);
  uigc_comp_load_style_part(d);
  // Focus changes are not written to trails: replaying a click brings them.
  _ui_krn_set_trail_output(d, kActionFocusIn, 0);
  _ui_krn_set_trail_output(d, kActionFocusOut, 0);
  const int accelerator = get(d, kAcceleratorCode);
  if (accelerator != 0) _ui_krn_set_accelerator(d, accelerator);
  return 0;
}

// AlwaysAbove names the dialog this one keeps in front of; the reports do
// not fail the creation.
void dialog_set_associate(DBHandle d) {
  put(d, kAssociate, kNoKey);
  const char* name = text_of(d, kAlwaysAbove);
  if (*name == 0) return;
  const DBHandle other = dialog_named(name);
  if (!valid(other)) {
    _ui_msg_error(UI_MSG_APPLICATION, "Dialog <%s> does not exist: %s", name, path(d));
  } else if (other == d) {
    _ui_msg_error(UI_MSG_APPLICATION, "Dialog <%s> cannot be AlwaysAbove itself", name);
  } else if (std::strcmp(text_of(other, kAlwaysAbove), db_key_name(d)) == 0) {
    _ui_msg_error(UI_MSG_APPLICATION, "Dialog <%s> is AlwaysAbove: %s", name, path(d));
  } else {
    put(d, kAssociate, static_cast<intptr_t>(other));
  }
}

void dialog_set_decor_dims(DBHandle d) {
  int dims[4] = {0, 0, 0, 0};  // left, top, right, bottom
  int offset_x = 0, offset_y = 0;
  if (dialog_is_free(d) && get(d, kSystemFrame, 1) == 1) {
    const ui_frame_metrics* f = _ui_get_frame_metrics();
    if (f != nullptr) {
      if (get(d, kDecorated, 1) != 0) {
        dims[0] = f->left;
        dims[1] = f->top;
        dims[2] = f->right;
        dims[3] = f->bottom;
      }
      if (get(d, 244 /* TitleBar */, 1) != 0) dims[1] += f->title_height;
      if (f->measured != 0) {
        offset_x = f->left;
        offset_y = f->top;
      }
    }
  }
  put(d, kDialogXOffset, offset_x);
  put(d, kDialogYOffset, offset_y);
  put(d, kLeftDecor, dims[0]);
  put(d, kTopDecor, dims[1]);
  put(d, kRightDecor, dims[2]);
  put(d, kBottomDecor, dims[3]);
}

int dialog_press_default_button(DBHandle d);

void press_default_button_action(void* data, void*) {
  dialog_press_default_button(static_cast<DBHandle>(reinterpret_cast<intptr_t>(data)));
}

int dialog_create_instance(DBHandle /*parent*/, DBHandle d, const char* name) {
  static const char* const fn = "dialog_create_instance";
  int result = 0;
  // The dialog's images are looked for along its device's search path.
  const int path = _ui_krn_get_res_search_id(d);
  put(d, kResSearchId, path);
  put(d, kOverlayPlane, _ui_use_overlay_plane());
  dialog_set_associate(d);
  if (*text_of(d, kCursor) != 0) _ui_cursor_load(text_of(d, kCursor), path);
  for (int id : {kBitmap, kTitleBarImage}) {
    if (*text_of(d, id) != 0) _ui_image_load(text_of(d, id), path);
  }
  put(d, kFrameStyleID, _ui_style_defines_part(1, 212, 0) != 0 ? 1 : get(d, kStyleID));
  dialog_build_title_bar(d);
  dialog_update_system_functions(d);
  dialog_set_decor_dims(d);
  if (get(d, kVirtual) == 0 && !docked(d)) {
    const dialog_ops* ops = dialog_platform();
    if (ops != nullptr && ops->realize(d, d, name) == -1) {
      _ui_msg_error(UI_MSG_INTERNAL, "Failed to realize dialog <%s>", name);
      result = -1;
    }
  }
  if (has(d, kMenuNames)) {
    void* data = nullptr;
    const int n = _ui_attr_retrieve(d, kMenuNames, &data);
    if (n < 0) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - error inquiring UI_menu_names_Attr of Dialog: %s", fn, name);
      result = -1;
    }
    auto* const* names = static_cast<char* const*>(data);
    for (int i = 0; i < n; ++i) {
      const DBHandle menu = _ui_krn_find_menu(d, names[i]);
      if (!valid(menu)) {
        _ui_msg_error(UI_MSG_INTERNAL, "%s - error finding menu: %s, for Dialog: %s", fn, names[i], name);
        result = -1;
      } else if (_ui_attr_modify_int(menu, kParent, reinterpret_cast<const void*>(static_cast<intptr_t>(d))) != 0) {
        _ui_msg_error(UI_MSG_INTERNAL, "%s - error modifying UI_parent_Attr of menu: %s", fn, names[i]);
        result = -1;
      }
    }
  }
  _ui_krn_set_action_callback(d, kActionDefaultButton, press_default_button_action,
                              reinterpret_cast<void*>(static_cast<intptr_t>(d)), nullptr);
  return result;
}

// ---- Manage ---------------------------------------------------------------------------------

// Columns and rows in characters of the dialog's font raise its minimum
// and size.
void apply_character_sizes(DBHandle d) {
  const int columns = get(d, kColumns), min_columns = get(d, kMinColumns);
  const int rows = get(d, kRows), min_rows = get(d, kMinRows);
  if (columns <= 0 && min_columns <= 0 && rows <= 0 && min_rows <= 0) return;
  DBHandle font = _ui_krn_font_by_id(0);
  if (get(d, kStyleID) != -1) font = _ui_style_get_metric(get(d, kStyleID), get(d, kStylePartID, -1), font);
  int cw = 0, ch = 0;
  _ui_font_get_metrics(font, &cw, &ch);
  const auto raise = [d](int id, int to) {
    if (get(d, id) < to) put(d, id, to);
  };
  raise(kMinWidth, min_columns * cw);
  raise(kWidth, std::max(columns, min_columns) * cw);
  raise(kMinHeight, min_rows * ch);
  raise(kHeight, std::max(rows, min_rows) * ch);
}

void unexpected_child(const char* fn, const char* what, DBHandle child) {
  _ui_msg_error(UI_MSG_SEVERE, "%s: %s", fn, what);
  if (valid(child)) _ui_msg_error(UI_MSG_SEVERE, "%s: Unexpected child resize from component '%s'", fn, path(child));
}

int dialog_manage(DBHandle d) {
  static const char* const fn = "dialog_manage";
  put(d, kDisplayFlags, 5);
  _ui_redraw_list_enable(d);
  _ui_count_std_buttons(d);
  const int remembered_w = get(d, kWidth), remembered_h = get(d, kHeight);
  DBHandle ignored = DB_HANDLE_ERROR;
  _ui_adjust_layout(d, 0, nullptr, 0, 0, &ignored);
  apply_character_sizes(d);
  int band[4] = {0, 0, 0, 0};
  _ui_adjust_dialog(d, 0, band);
  int minimum[4] = {0, 0, get(d, kMinWidth), get(d, kMinHeight)};
  dialog_frame_rect(d, minimum, 1);
  int size[4] = {0, 0, get(d, kWidth), get(d, kHeight)};
  dialog_frame_rect(d, size, 1);
  _ui_set_min_size(d, minimum[2], minimum[3]);
  _ui_set_component_size(d, size[2], size[3]);
  if (get(d, kCollapsable, 1) == 0) _ui_set_min_size(d, size[2], size[3]);
  // The remembered size: a missing width or height takes the new one; a
  // size below the minimum is dropped.
  int rw = remembered_w, rh = remembered_h;
  if (rw < 0 && rh > 0) rw = size[2];
  if (rh < 0) {
    if (rw < 1) {
      rw = rh = 0;
    } else {
      rh = size[3];
    }
  }
  int w = size[2], h = size[3];
  bool remembered = false;
  if (rw > 0 && rh > 0) {
    const int mw = get(d, kMinWidth), mh = get(d, kMinHeight);
    if (rw < mw || rh < mh) {
      _ui_msg_info(UI_MSG_INTERNAL, "%s - remembered size of dialog %s [%d,%d] less than min size [%d,%d]", fn,
                   path(d), rw, rh, mw, mh);
    } else {
      w = rw;
      h = rh;
      remembered = true;
    }
  }
  const int first[2] = {w, h};
  DBHandle unexpected = DB_HANDLE_ERROR;
  dialog_layout_contents(d, first, 1, &unexpected);
  put(d, kManaged, 1);
  int changed = 0;
  const int result = display_dialog(d, &changed);
  if (remembered || changed != 0) {
    const int now[2] = {get(d, kWidth), get(d, kHeight)};
    DBHandle again = DB_HANDLE_ERROR;
    dialog_layout_contents(d, now, 0, &again);
    if (!valid(unexpected)) unexpected = again;
  }
  if (valid(unexpected)) unexpected_child(fn, "a child resized itself while the dialog was laid out", unexpected);
  _ui_set_component_size(d, get(d, kWidth), get(d, kHeight));
  if (const dialog_ops* ops = dialog_platform(); ops != nullptr && realized(d)) ops->min_size_changed(d);
  _ui_focus_first(d);
  if (get(d, kMapped, 1) != 0) {
    if (_ui_is_reading_trail() != 0) {
      if (get(d, kAutoFocus, 1) == 1) _ui_focus_apply_deferred();
    } else if (_ui_get_snap_to_default_button() != 0) {
      const DBHandle button = _ui_krn_find_default_button(d);
      if (valid(button) && realized(button)) {
        int x = 0, y = 0;
        _ui_get_screen_pos(button, &x, &y);
        _ui_set_cursor_pos(x + get(button, kWidth) / 2, y + get(button, kHeight) / 2);
      }
    }
  }
  if (get(d, kPalette) != 0) _uicmd_palette_register_device(get(d, kPalette), d);
  return result;
}

// ---- Unmanage and destroy -------------------------------------------------------------------

int unmanage_dialog(DBHandle d) {
  _ui_focus_cancel_timer(d);
  uit()._ui_help_event(d, 4);
  for (;;) {
    DBHandle top = _ui_top_active_menu();
    if (top == DB_HANDLE_ERROR) break;
    if (!valid(top)) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - Stale menu handle left on active menu stack", "unmanage_dialog");
      _ui_pop_active_menu();
      continue;
    }
    if (_ui_krn_get_device(top) != d) break;
    _ui_krn_unmanage(top);
    if (_ui_top_active_menu() == top) _ui_pop_active_menu();
  }
  int result = 0;
  const bool was_realized = realized(d);
  if (const dialog_ops* ops = dialog_platform(); ops != nullptr && was_realized) result = ops->unmanage(d);
  if (was_realized) {
    const DBHandle resource = _ui_krn_get_resource(d);
    const bool keep = valid(resource);
    if (get(d, kRememberPosition, 1) != 0) {
      int x = get(d, kXPos), y = get(d, kYPos);
      if (x == UI_POS_UNSET) x = 0;
      if (y == UI_POS_UNSET) y = 0;
      const int dw = get(d, kWidth), dh = get(d, kHeight);
      const ui_rect_t probe{x, y, std::max(dw, 1), std::max(dh, 1)};
      ui_rect_t s{};
      _ui_get_monitor_area(DB_HANDLE_ERROR, &probe, &s);
      const int offsets[4] = {x - s.x, y - s.y, s.x + s.width - dw - x, s.y + s.height - dh - y};
      const int ids[4] = {kLeftOffset, kTopOffset, kRightOffset, kBottomOffset};
      if (keep) {
        put(resource, kXPos, get(d, kXPos));
        put(resource, kYPos, get(d, kYPos));
        const int screen[4] = {s.x, s.y, s.width, s.height};
        for (int i = 0; i < 4; ++i) put(resource, kScreenRect + i, screen[i]);
      }
      for (int i = 0; i < 4; ++i) {
        if (keep) put(resource, ids[i], offsets[i]);
        put(d, ids[i], offsets[i]);
      }
    } else {
      put(d, kInitWidth, -1);
      put(d, kInitHeight, -1);
      put(d, kXPos, UI_POS_UNSET);
      put(d, kYPos, UI_POS_UNSET);
      for (int id : {kLeftOffset, kTopOffset, kRightOffset, kBottomOffset}) put(d, id, -1);
    }
    const int sizes[6] = {kWidth, kHeight, kNaturalWidth, kNaturalHeight, kMinWidth, kMinHeight};
    if (get(d, kRememberSize, 1) != 0) {
      if (keep) {
        for (int id : sizes) put(resource, id, get(d, id));
      }
    } else {
      for (int id : sizes) put(d, id, -1);
    }
  }
  put(d, kManaged, 0);
  if (get(d, kPalette) != 0 && _uicmd_palette_unregister_device(get(d, kPalette)) != 0) put(d, kPalette, 0);
  put(d, kParent, kNoKey);
  return result;
}

int dialog_destroy(DBHandle d) {
  static const char* const fn = "dialog_destroy";
  _ui_focus_cancel_timer(d);
  if (docked(d)) {
    const char* name = db_key_name(d);
    _ui_krn_do_operation(handle(d, kDockedParent), 2311, name);
  }
  if (const dialog_ops* ops = dialog_platform(); ops != nullptr && realized(d) && ops->destroy(d) == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Failed to destroy dependent level - %s", fn, path(d));
    return -1;
  }
  for (int id : {kBitmap, kTitleBarImage, kCursor}) {
    if (*text_of(d, id) != 0) uigc_image_unload(d, text_of(d, id));
  }
  auto* grid = static_cast<ui_grid_t*>(_ui_attr_retrieve_ptr(d, kLayout));
  if (grid != nullptr) {
    _ui_grid_free(&grid);
    _ui_attr_modify_value(d, kLayout, static_cast<void*>(nullptr));
  }
  int result = 0;
  if (_ui_genclass_destroy(d) == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: - failed to destroy independant level - %s", fn, path(d));
    result = -1;
  }
  return result;
}

}  // namespace

// ---- Frame, layout, display ------------------------------------------------------------------

bool dialog_is_free(DBHandle d) { return get(d, kContainer) == 0 && !docked(d); }

void dialog_frame_rect(DBHandle d, int* r, int outer) {
  const int sign = outer != 0 ? 1 : -1;
  int m[4] = {0, 0, 0, 0};
  if (dialog_is_free(d) && get(d, kSystemFrame, 1) == 0 && get(d, kDecorated, 1) != 0) {
    _ui_style_get_margins(get(d, kFrameStyleID), get(d, kMaximized) != 0 ? 213 : 212, m);
    r[0] -= sign * m[0];
    r[1] -= sign * m[1];
    r[2] += sign * (m[0] + m[2]);
    r[3] += sign * (m[1] + m[3]);
  }
  const int part = get(d, kStylePartID, -1);
  _ui_style_get_margins(get(d, kStyleID), part == -1 ? 191 : part, m);
  r[0] -= sign * m[0];
  r[1] -= sign * m[1];
  r[2] += sign * (m[0] + m[2]);
  r[3] += sign * (m[1] + m[3]);
}

int dialog_layout_contents(DBHandle d, const int* size, int set_size, DBHandle* unexpected) {
  int r[4] = {0, 0, size[0], size[1]};
  dialog_frame_rect(d, r, 0);
  const int client[4] = {r[0], r[1], r[2], r[3]};
  _ui_attr_modify(d, kDialogClientRect, client, 4);
  if (_ui_adjust_dialog(d, 1, r) == -1) return -1;
  if (set_size != 0) _ui_set_component_size(d, size[0], size[1]);
  const int origin[2] = {r[0], r[1]};
  return _ui_adjust_layout(d, 1, origin, r[2], r[3], unexpected);
}

int dialog_position_pre_display(DBHandle d, int width, int height) {
  static const char* const fn = "dialog_position_pre_display";
  int code = 0;
  _ui_dialog_start_location(d, &code);
  if (code >= 100) {
    const ui_start_location_fn place = _ui_krn_start_location_func(code);
    if (place == nullptr) {
      _ui_msg_error(UI_MSG_APPLICATION, "%s: No function bound for start location %d on dialog %s", fn, code, path(d));
    } else {
      place(db_key_name(d));
    }
  }
  if (_ui_position_dialog(d, get(d, kDialogStyle), width, height, nullptr) == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to set position of dialog: %s", fn, path(d));
    return -1;
  }
  return 0;
}

int display_dialog(DBHandle d, int* size_changed) {
  const int w = get(d, kWidth), h = get(d, kHeight);
  const bool natural = get(d, kNaturalWidth) == -1 && get(d, kNaturalHeight) == -1;
  if (natural) {
    put(d, kNaturalWidth, w);
    put(d, kNaturalHeight, h);
  }
  const dialog_ops* ops = realized(d) ? dialog_platform() : nullptr;
  if (ops != nullptr) ops->manage(d, 1);
  int result = 0;
  if (get(d, kMapped, 1) != 0) {
    dialog_position_pre_display(d, get(d, kWidth), get(d, kHeight));
    put(d, kProgFocusChange, get(d, kAutoFocus, 1) == 1 ? 1 : 0);
    if (_ui_is_reading_trail() == 0) put(d, kProgResize, 1);
    if (ops != nullptr && ops->manage(d, 0) == -1) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to manage dialog: %s", "display_dialog", path(d));
      result = -1;
    }
  }
  const bool changed = get(d, kWidth) != w || get(d, kHeight) != h;
  if (size_changed != nullptr) *size_changed = changed ? 1 : 0;
  if (changed && natural) {
    put(d, kNaturalWidth, get(d, kWidth));
    put(d, kNaturalHeight, get(d, kHeight));
  }
  return result;
}

const dialog_ops* dialog_platform() {
  if (_ui_display_type() != 2) return nullptr;
  return _ui_sysdep_index() == 4 ? dialog_windowless_ops() : uint_dialog_ops();
}

namespace {

// ---- Resizing -------------------------------------------------------------------------------

int dialog_resize(DBHandle d) {
  const DBHandle deferred = _ui_focus_get_deferred();
  const int saved = get(d, kInChildResize);
  put(d, kInChildResize, 1);
  const int size[2] = {get(d, kWidth), get(d, kHeight)};
  DBHandle unexpected = DB_HANDLE_ERROR;
  dialog_layout_contents(d, size, 0, &unexpected);
  if (valid(unexpected)) {
    _ui_msg_info(UI_MSG_INTERNAL, "%s - child '%s' resized in _ui_adjust_layout", "dialog_resize", path(unexpected));
  }
  _ui_set_component_size(d, size[0], size[1]);
  if (const dialog_ops* ops = dialog_platform(); ops != nullptr && realized(d)) ops->manage(d, 1);
  if (valid(deferred) && _ui_krn_get_device(deferred) == d && _ui_is_reading_trail() == 0) _ui_focus_update(deferred);
  int result = 0;
  if (saved == 0 && get(d, kHaveChildResized) != 0) {
    put(d, kHaveChildResized, 0);
    if (dialog_child_resized(d, 0) == -1) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s: error resizing dialog <%s> after child resized", "dialog_resize", path(d));
    }
  }
  put(d, kInChildResize, saved);
  return result;
}

// Resizes through the kernel at the dialog's own place.
int resize_to(DBHandle d, int width, int height) {
  return _ui_krn_resize(d, get(d, kX, 0), get(d, kY, 0), width, height);
}

}  // namespace

int dialog_child_resized(DBHandle d, int flag) {
  static const char* const fn = "dialog_child_resized";
  if (!managed(d)) return 0;
  const int old_w = get(d, kWidth), old_h = get(d, kHeight);
  const int x_pos = get(d, kXPos), y_pos = get(d, kYPos);
  _ui_count_std_buttons(d);
  DBHandle ignored = DB_HANDLE_ERROR;
  _ui_adjust_layout(d, 0, nullptr, 0, 0, &ignored);
  int band[4] = {0, 0, 0, 0};
  if (_ui_adjust_dialog(d, 0, band) == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - error calculating new size of whole dialog <%s>", fn, path(d));
    return -1;
  }
  int minimum[4] = {0, 0, get(d, kMinWidth), get(d, kMinHeight)};
  dialog_frame_rect(d, minimum, 1);
  int size[4] = {0, 0, get(d, kWidth), get(d, kHeight)};
  dialog_frame_rect(d, size, 1);
  int w = std::max(minimum[2], size[2]), h = std::max(minimum[3], size[3]);
  _ui_set_min_size(d, minimum[2], minimum[3]);
  put(d, kWidth, w);
  put(d, kHeight, h);
  if (get(d, kCollapsable, 1) == 0) _ui_set_min_size(d, w, h);
  const bool inside = get(d, kInsideHorz) != 0 || get(d, kInsideVert) != 0;
  if (!docked(d) && inside && (get(d, kMapped, 1) != 0 || x_pos != UI_POS_UNSET)) {
    int dx = 0, dy = 0;
    if (x_pos != UI_POS_UNSET && y_pos != UI_POS_UNSET && old_w >= 0 && old_h >= 0) {
      const ui_dlg_anchor hx = _ui_dialog_horz_anchor(get(d, 340, 1)), vy = _ui_dialog_vert_anchor(get(d, 340, 1));
      if (hx == ui_dlg_anchor::centre) dx = (old_w - w) / 2;
      if (hx == ui_dlg_anchor::far_edge) dx = old_w - w;
      if (vy == ui_dlg_anchor::centre) dy = (old_h - h) / 2;
      if (vy == ui_dlg_anchor::far_edge) dy = old_h - h;
    }
    int x = x_pos, y = y_pos;
    if (x != UI_POS_UNSET && y != UI_POS_UNSET) {
      x += dx;
      y += dy;
    }
    if (get(d, kX, UI_POS_UNSET) != UI_POS_UNSET && dx != 0) put(d, kX, get(d, kX) + dx);
    if (get(d, kY, UI_POS_UNSET) != UI_POS_UNSET && dy != 0) put(d, kY, get(d, kY) + dy);
    if (get(d, kSizeToFit) == 0 && get(d, kX, UI_POS_UNSET) != UI_POS_UNSET &&
        get(d, kY, UI_POS_UNSET) != UI_POS_UNSET) {
      if (get(d, kInsideHorz) != 0) x = get(d, kX);
      if (get(d, kInsideVert) != 0) y = get(d, kY);
    }
    if (x != UI_POS_UNSET && y != UI_POS_UNSET) {
      put(d, kXPos, x);
      put(d, kYPos, y);
      int fx = x, fy = y;
      _ui_dialog_fit_on_screen(d, &fx, &fy, &w, &h);
      if (get(d, kInsideHorz) != 0) put(d, kXPos, fx);
      if (get(d, kInsideVert) != 0) put(d, kYPos, fy);
    }
  }
  put(d, kNaturalWidth, w);
  put(d, kNaturalHeight, h);
  if (flag != 0 && get(d, kMapped, 1) != 0 && get(d, kMinimized) == 0 && (w != old_w || h != old_h) &&
      _ui_krn_action_is_set(d, kActionResize) == 1) {
    put(d, kProgResize, 1);
  }
  put(d, kWidth, w);
  put(d, kHeight, h);
  if (resize_to(d, w, h) == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - error resizing dialog <%s>", fn, path(d));
    return -1;
  }
  return 0;
}

namespace {

int dialog_child_resized_wrapper(DBHandle d, DBHandle child) {
  if (get(d, kRedraw, 1) == 0) {
    put(d, kHaveChildResized, 1);
    put(child, 744 /* _Resized */, 0);
    return 0;
  }
  auto* grid = static_cast<ui_grid_t*>(_ui_attr_retrieve_ptr(d, kLayout));
  const bool placed = get(child, kX, UI_POS_UNSET) != UI_POS_UNSET && get(child, kY, UI_POS_UNSET) != UI_POS_UNSET;
  const bool menubar = _ui_krn_get_class_id(child) == 13;
  const bool in_grid = grid != nullptr && _ui_grid_has_component(grid, child) == 1;
  if (!(placed || menubar || in_grid)) return 0;
  if (get(d, kInChildResize) != 0) put(d, kHaveChildResized, 1);
  if (dialog_child_resized(d, 1) == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: error resizing dialog <%s> after child resized", "dialog_child_resized_wrapper",
                  path(d));
    return -1;
  }
  return 0;
}

int dialog_child_min_resized(DBHandle d, DBHandle child) {
  if (!managed(d)) return 0;
  const int old_w = get(d, kWidth), old_h = get(d, kHeight);
  DBHandle ignored = DB_HANDLE_ERROR;
  _ui_adjust_layout(d, 0, nullptr, 0, 0, &ignored);
  int band[4] = {0, 0, 0, 0};
  int result = 0;
  if (_ui_adjust_dialog(d, 0, band) == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - error calculating new size of whole dialog <%s>", "dialog_child_min_resized",
                  path(d));
    result = -1;
  }
  int minimum[4] = {0, 0, get(d, kMinWidth), get(d, kMinHeight)};
  dialog_frame_rect(d, minimum, 1);
  int size[4] = {0, 0, get(d, kWidth), get(d, kHeight)};
  dialog_frame_rect(d, size, 1);
  _ui_set_min_size(d, minimum[2], minimum[3]);
  put(d, kWidth, size[2]);
  put(d, kHeight, size[3]);
  if (old_w < minimum[2] || old_h < minimum[3]) {
    if (dialog_child_resized_wrapper(d, child) == -1) result = -1;
  } else if (size[2] != old_w || size[3] != old_h) {
    put(d, kWidth, old_w);
    put(d, kHeight, old_h);
    resize_to(d, old_w, old_h);
  } else if (const dialog_ops* ops = dialog_platform(); ops != nullptr && realized(d)) {
    ops->min_size_changed(d);
  }
  return result;
}

// ---- The default button ---------------------------------------------------------------------

int dialog_press_default_button(DBHandle d) {
  const DBHandle button = _ui_krn_find_default_button(d);
  if (!valid(button)) {
    uit()._ui_help_event(d, 4);
    return 0;
  }
  const DBHandle device = _ui_krn_get_device(button);
  const int input = _ui_dlg_can_get_user_input(device);
  if (input != 0 && (get(device, kModalOveride) == 0 || input == 2 || _ui_dlg_modal_override(device) == 0)) {
    uit()._ui_help_event(d, 4);
    return 0;
  }
  int action = 0;
  if (_ui_krn_action_is_set(button, kActionActivate) == 1 || get(button, 262 /* _ActivateCommandID */) != 0) {
    action = kActionActivate;
  } else if (_ui_krn_action_is_set(button, kActionArm) == 1) {
    action = kActionArm;
  }
  if (action != 0 && _ui_krn_callback_regardless(button, action, nullptr, nullptr, nullptr, 1, 0) == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Failed to press button <%s> in dialog <%s>", "_ui_krn_press_default_button",
                  path(button), path(d));
    return 0;
  }
  uit()._ui_help_event(d, 4);
  return 0;
}

// ---- Operations -----------------------------------------------------------------------------

int platform_operation(DBHandle d, int operation, ui_arg_cursor* args) {
  const dialog_ops* ops = dialog_platform();
  if (ops == nullptr || ops->do_operation == nullptr) return 0;
  return ops->do_operation(d, operation, args);
}

// Shows a recorded action of the dialog in tutorial playback: 0 when shown
// here, -1 for the superclass. A Resize brings x, y, width and height, a
// Move x and y.
int dialog_replay_action(DBHandle d, int action, ui_arg_cursor* values) {
  constexpr int kActActivate = 4, kActClose = 5, kActResize = 6, kActMove = 12, kActMinimize = 25,
                kActRestore = 26, kActFocusIn = 31, kActDefaultButton = 57, kOpReplay = 2182;
  switch (action) {
    case kActClose: return 0;
    case kActActivate:
      _ui_krn_display_menu_path(d);
      _ui_krn_do_operation(d, 2010);
      return 0;
    case kActResize:
    case kActMove: {
      const int x = values->next_int(), y = values->next_int();
      const int width = action == kActResize ? values->next_int() : -1;
      const int height = action == kActResize ? values->next_int() : -1;
      _ui_krn_display_menu_path(d);
      return dialog_animate_frame(d, x, y, width, height) == -1 ? -1 : 0;
    }
    case kActFocusIn: _ui_krn_display_menu_path(d); return 0;
    case kActMinimize:
    case kActRestore:
      _ui_krn_display_menu_path(d);
      _ui_krn_modify(d, kMinimized, action == kActMinimize ? 1 : 0, 0);
      return 0;
    case kActDefaultButton:
      if (const DBHandle b = _ui_krn_find_default_button(d); valid(b)) {
        _ui_krn_class_do_operation(b, kOpReplay, kActActivate);
      } else {
        _ui_krn_display_menu_path(d);
      }
      return 0;
    default: return -1;
  }
}

int dialog_do_operation(DBHandle d, int operation, ui_arg_cursor* args) {
  static const char* const fn = "dialog_do_operation";
  const char* name = path(d);
  switch (operation) {
    case 2009:
      if (managed(d)) _ui_stack_raise(d, 1, 0, nullptr);
      [[fallthrough]];
    case 2119:
      if (realized(d) && platform_operation(d, operation, args) == -1) {
        _ui_msg_error(UI_MSG_INTERNAL, "%s: sysdep_dialog_do_operation FAILED for Dialog <%s>", fn, name);
        return -1;
      }
      return 0;
    case 2010:
    case 2120: {
      const DBHandle focus = _ui_comp_focus_child(d);
      if (!valid(focus) || _ui_krn_is_focusable(focus) != 1) _ui_focus_first(d);
      if (realized(d) && platform_operation(d, operation, args) == -1) {
        _ui_msg_error(UI_MSG_INTERNAL, "%s: sysdep_dialog_do_operation FAILED for Dialog <%s>", fn, name);
        return -1;
      }
      return 0;
    }
    case 2011:
    case 2012:
      if (!managed(d)) return 0;
      if (platform_operation(d, operation, args) == -1) {
        _ui_msg_error(UI_MSG_INTERNAL, "%s: sysdep_dialog_do_operation FAILED for Dialog <%s>", fn, name);
        return -1;
      }
      return 0;
    case 2388:  // frame action, restored rectangle: the window's own
    case 2389: return realized(d) ? platform_operation(d, operation, args) : 0;
    case 2013:
      if (_ui_krn_reset_sizes(d) == -1) {
        _ui_msg_error(UI_MSG_INTERNAL, "%s: _ui_krn_reset_device_size FAILED for Dialog <%s>", fn, name);
        return -1;
      }
      put(d, kNaturalWidth, -1);
      put(d, kNaturalHeight, -1);
      return 0;
    case 2138: {
      auto* out = static_cast<int*>(args->next_ptr());
      const DBHandle target = get(d, kVirtual) != 0 ? handle(d, kParent) : d;
      const int state = _ui_krn_is_managed(target);
      if (state < 0) {
        _ui_msg_error(UI_MSG_INTERNAL, "%s: _ui_krn_is_managed FAILED for Dialog <%s>", fn, name);
        return -1;
      }
      if (out != nullptr) *out = state;
      return 0;
    }
    case 2297: {
      const auto* rect = static_cast<const int*>(args->next_ptr());
      if (rect == nullptr) {
        _ui_msg_error(UI_MSG_APPLICATION, "SetComponentRect: Arguments are NULL for %s", name);
        return 0;
      }
      break;
    }
    case 2092: {
      const int result = g_super_do_operation(d, operation, args);
      if (result == 0 && realized(d)) platform_operation(d, operation, args);
      return result;
    }
    case 2339: {
      auto** device = static_cast<char**>(args->next_ptr());
      auto** component = static_cast<char**>(args->next_ptr());
      const DBHandle dock = handle(d, kDockedParent);
      const char* device_name = valid(dock) ? db_key_name(_ui_krn_get_device(dock)) : "";
      const char* component_name = valid(dock) ? db_key_name(dock) : "";
      if (device != nullptr) *device = copy_text(device_name);
      if (component != nullptr) *component = copy_text(component_name);
      return 0;
    }
    case 2181:
    case 2354: {
      ui_arg_cursor peek(*args);
      if (peek.next_int() == kOverlayPlane) {
        args->next_int();
        auto* out = static_cast<int*>(args->next_ptr());
        if (out != nullptr) *out = 0;
        return 0;
      }
      break;
    }
    case 2053:
    case 2085:
    case 2087:
    case 2368: {
      const auto run = operation == 2053   ? dialog_add_component
                       : operation == 2085 ? dialog_delete_component
                       : operation == 2087 ? dialog_copy_component
                                           : dialog_reparent_component;
      if (run(d, args) == -1) {
        const char* what = operation == 2053   ? "%s: error adding component to dialog <%s>"
                           : operation == 2085 ? "%s: error deleting component from dialog <%s>"
                           : operation == 2087 ? "%s: error copying component to dialog <%s>"
                                               : "%s: error reparenting component to dialog <%s>";
        _ui_msg_error(UI_MSG_INTERNAL, what, fn, name);
        return -1;
      }
      return 0;
    }
    case 2201: return dialog_item_modify(d, args);
    case 2202: return dialog_item_inquire(d, args, 0);
    case 2203: return dialog_item_inquire(d, args, 1);
    case 2213: return dialog_grid_size(d, args);
    case 2288: return dialog_reset_grid(d);
    case 2330: return dialog_grid_inquire(d, args);
    case 2183:
      _ui_krn_do_operation(d, 2009);
      _ui_krn_do_operation(d, 2010);
      return 0;
    case 2182: {
      ui_arg_cursor peek(*args);
      const int action = peek.next_int();
      if (action == kActionResize || action == kActionMove) return dialog_replay_action(d, action, &peek);
      if (dialog_replay_action(d, action, &peek) == 0) return 0;
      break;
    }
    default: break;
  }
  return g_super_do_operation(d, operation, args);
}

// ---- Modify ---------------------------------------------------------------------------------

// The DefaultButton rules: a button of the dialog, or the empty text.
int validate_default_button(DBHandle d, const char* name) {
  const DBHandle old = _ui_krn_find_default_button(d);
  if (name != nullptr && *name != 0) {
    const DBHandle c = _ui_krn_find_in_device(d, name);
    if (!valid(c)) {
      _ui_msg_error(UI_MSG_APPLICATION, "Attempt to set invalid default button <%s> in dialog <%s>", name, path(d));
      return -1;
    }
    const int klass = _ui_krn_get_class_id(c);
    if (klass != kCascadeButtonClass && klass != kPushButtonClass && klass != kStdButtonClass) {
      _ui_msg_error(UI_MSG_APPLICATION, "Attempt to set non-button <%s> as default button in dialog <%s>", name,
                    path(d));
      return -1;
    }
  }
  _ui_attr_modify_int(d, kDefaultButton, "");
  if (valid(old)) _ui_krn_do_operation(old, kOpRedrawComponent);
  return 0;
}

int dialog_validate(DBHandle d, int id, const void* value, int /*count*/) {
  const bool is_managed = managed(d);
  switch (id) {
    case kRows: case kColumns: case kWidth: case kHeight: case kSystemTitleBar: case kSystemFrame:
    case kMinColumns: case kMinRows: case 235 /* ButtonAlignment */: case 339 /* LabelAlignment */:
    case kTruncateLabel: case 539 /* DropShadow */:
      if (!is_managed) return 0;
      _ui_msg_error(UI_MSG_APPLICATION, "Cannot modify %s for Dialog: %s once it has been managed",
                    _ui_krn_attr_name(d, id), path(d));
      return -1;
    case kVirtual: case kLeftDecor: case kTopDecor: case kRightDecor: case kBottomDecor: case 412 /* _SizingType */:
      _ui_msg_error(UI_MSG_APPLICATION, "Cannot modify %s for Dialog: %s", _ui_krn_attr_name(d, id), path(d));
      return -1;
    case kMaximized:
      if (value != nullptr && get(d, kMaximizeButton) == 0) {
        _ui_msg_error(UI_MSG_APPLICATION, "Attempt to maximize a dialog with no maximize button: %s", path(d));
        return -1;
      }
      return 0;
    case kMinimized:
      if (value != nullptr && get(d, kMinimizeButton) == 0) {
        _ui_msg_error(UI_MSG_APPLICATION, "Attempt to minimize a dialog with no minimize button: %s", path(d));
        return -1;
      }
      return 0;
    case kOverlayPlane: return value == nullptr ? 0 : -1;
    case 453 /* _MinOverlayDepth */: return -1;
    case kDefaultButton: return validate_default_button(d, static_cast<const char*>(value));
    case kAlwaysAbove: {
      const char* name = static_cast<const char*>(value);
      if (name == nullptr || *name == 0) {
        put(d, kAssociate, kNoKey);
        return 0;
      }
      DBHandle other = dialog_named(name);
      if (!valid(other)) {
        _ui_msg_error(UI_MSG_APPLICATION, "Dialog <%s> does not exist: %s", name, path(d));
        return -1;
      }
      if (other == d) {
        _ui_msg_error(UI_MSG_APPLICATION, "Dialog <%s> cannot be AlwaysAbove itself", name);
        return -1;
      }
      if (_ui_krn_get_class_id(other) != kDialogClass) {
        _ui_msg_error(UI_MSG_APPLICATION, "Referenced component <%s> is not a dialog", name);
        return -1;
      }
      if (get(other, kVirtual) != 0) other = handle(other, kParent);
      if (std::strcmp(text_of(other, kAlwaysAbove), db_key_name(d)) == 0) {
        _ui_msg_error(UI_MSG_APPLICATION, "Dialog <%s> is mutually AlwaysAbove: %s", name, path(d));
        return -1;
      }
      put(d, kAssociate, static_cast<intptr_t>(other));
      return 0;
    }
    default: return 0;
  }
}

int dialog_modified(DBHandle d, int id) {
  const dialog_ops* ops = dialog_platform();
  if (ops != nullptr && realized(d) && ops->modify != nullptr) return ops->modify(d, id);
  return 0;
}

// Before a value is stored: a new start location wins over the remembered
// position.
int dialog_pre_modify(DBHandle d, int id, const void* value, int /*count*/) {
  // A dialog shown again takes the focus and sizes itself as the program's
  // change, unless a trail replays the user's.
  if (id == kMapped && managed(d) && get(d, kMapped) == 0 && value != nullptr && _ui_is_reading_trail() == 0) {
    put(d, kProgFocusChange, get(d, kAutoFocus, 1) == 1 ? 1 : 0);
    put(d, kProgResize, 1);
  }
  if (id == kDockedParent) {
    const auto dock = static_cast<DBHandle>(reinterpret_cast<intptr_t>(value));
    return _ui_krn_dock_notify_tree(d, valid(dock) ? 1 : 0, 1);
  }
  if (id == kStartLocation) {
    const DBHandle resource = _ui_krn_get_resource(d);
    for (DBHandle c : {resource, d}) {
      if (!valid(c)) continue;
      put(c, kXPos, UI_POS_UNSET);
      put(c, kYPos, UI_POS_UNSET);
    }
  }
  return 0;
}

namespace {

bool blocking_style(int style) { return style == 0 || style == 2 || style == 3 || style == 6; }

// A dialog shown again belongs to the dialog whose action shows it (its
// own _Parent when it shows itself); one hidden goes back to its former
// parent.
void map_parent_device(DBHandle d, bool mapping) {
  static const char* const fn = "dialog_modify";
  if (!mapping) {
    if (_ui_krn_reset_device_parent(d) == -1) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to set active, parent of device: %s", fn, path(d));
    }
    return;
  }
  DBHandle device = DB_HANDLE_ERROR;
  _ui_krn_current_callback(&device, nullptr, nullptr, nullptr, nullptr, nullptr);
  if (device == d) device = static_cast<DBHandle>(get(d, kParent, static_cast<int>(DB_HANDLE_ERROR)));
  if (valid(device) && managed(device) && get(device, kMapped, 1) != 0 && device != _ui_krn_get_desktop()) {
    // A blocking dialog that no longer blocks is no parent.
    if (blocking_style(get(device, kDialogStyle)) && _ui_block_dialog_contains(device) == 0) device = DB_HANDLE_ERROR;
    _ui_krn_set_parent_device(device);
  }
  const int former = get(d, kParent, static_cast<int>(DB_HANDLE_ERROR));
  if (_ui_krn_parent_device(d) == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to set parent of device: %s", fn, path(d));
  }
  for (DBHandle other = _ui_krn_first_device(); valid(other); other = _ui_krn_next_device(other)) {
    if (other != d && get(other, kParent, static_cast<int>(DB_HANDLE_ERROR)) == static_cast<int>(d)) {
      put(other, kParent, former);
    }
  }
  put(d, kDisplayFlags, 5);
}

}  // namespace

int dialog_modify(DBHandle d, int id, const void* value, int count) {
  if (id == kVisible) id = kMapped;
  if (id == kButtonAlignment) value = reinterpret_cast<const void*>(intptr_t{reinterpret_cast<intptr_t>(value) == 1});
  if (id == kOwner) {
    // The owner must be another device; an empty name clears it.
    const char* owner = static_cast<const char*>(value);
    DBHandle device = DB_HANDLE_ERROR;
    if (owner != nullptr && *owner != 0) {
      device = _ui_krn_device_by_name(owner);
      if (!valid(device)) {
        _ui_msg_error(UI_MSG_APPLICATION, "Invalid owner device name specified for dialog '%s'", path(d));
        return -1;
      }
      if (device == d) {
        _ui_msg_error(UI_MSG_APPLICATION, "Attempted to set owner to be self for dialog '%s'", path(d));
        return -1;
      }
    }
    put(d, kOwnerID, static_cast<intptr_t>(device));
  }
  const int redraw_before = get(d, kRedraw, 1);
  const int mapped_before = get(d, kMapped, 1);
  if (id == kMapped && managed(d) && (reinterpret_cast<intptr_t>(value) != 0 ? 1 : 0) != (mapped_before != 0 ? 1 : 0)) {
    map_parent_device(d, reinterpret_cast<intptr_t>(value) != 0);
  }
  const int result =
      _ui_genclass_modify(d, id, value, count, dialog_validate, dialog_pre_modify, dialog_post_modify, dialog_modified);
  // Child resizes held while redraw was off run once now.
  if (id == kRedraw && redraw_before == 0 && get(d, kRedraw, 1) != 0 && get(d, kHaveChildResized) != 0) {
    put(d, kHaveChildResized, 0);
    if (dialog_child_resized(d, 1) == -1) return -1;
  }
  // The pointer's shape is set again for the window now under it.
  if (id == kMapped && get(d, kMapped, 1) != mapped_before) _ui_set_cursor_name(_ui_get_cursor_name(), 0);
  return result;
}

// The colours (and with flag 2 the styles) changed: the frame's style is
// chosen again and the frame's buttons that wore the old look follow it.
int dialog_refresh_colors(DBHandle d, int flags) {
  constexpr int kSystemFunctions = 656, kCodes = 13;
  if ((flags & 2) != 0) {
    const int old_frame = get(d, kFrameStyleID), own = get(d, kStyleID);
    const int frame = _ui_style_defines_part(1, 212, 0) != 0 ? 1 : own;
    put(d, kFrameStyleID, frame);
    void* data = nullptr;
    const int n = _ui_attr_retrieve(d, kSystemFunctions, &data);
    const auto* entries = static_cast<const int*>(data);
    bool changed = false;
    for (int i = 0; entries != nullptr && i < n && i < kCodes; ++i) {
      const auto c = static_cast<DBHandle>(entries[i]);
      if (!valid(c)) continue;
      const int style = get(c, kStyleID);
      if (style == 0 || style == 1 || style == own || style == old_frame) {
        _ui_krn_class_modify(c, kStyleID, static_cast<intptr_t>(frame), 0);
        changed = true;
      }
    }
    // The dialog is drawn again once its buttons have their new look.
    if (changed) dialog_modify(d, kRedraw, nullptr, 0);
  }
  const dialog_ops* ops = dialog_platform();
  if (realized(d) && ops != nullptr && ops->refresh != nullptr) return ops->refresh(d);
  return 0;
}

int dialog_inquire(DBHandle d, int id, void* out, int* count) {
  switch (id) {
    case kVisible: id = kMapped; break;
    case kFocus: {
      // A focus still to be given names its component already.
      const DBHandle deferred = _ui_focus_get_deferred();
      const DBHandle owner = valid(deferred) ? _ui_krn_get_owner(deferred) : DB_HANDLE_ERROR;
      if (!valid(owner) || _ui_krn_get_device(deferred) != d || _ui_krn_is_focusable(owner) != 1) break;
      if (out != nullptr) *static_cast<char**>(out) = copy_text(db_key_name(owner));
      return 0;
    }
    case kHorzSize:
    case kVertSize: {
      // The size in per mille of the screen's, rounded.
      int screen[2] = {0, 0};
      _ui_get_screen_size(&screen[0], &screen[1]);
      const int i = id == kHorzSize ? 0 : 1;
      const long long size = get(d, i == 0 ? kWidth : kHeight);
      if (out != nullptr) {
        *static_cast<int*>(out) = screen[i] > 0 ? static_cast<int>((size * 1000 + screen[i] / 2) / screen[i]) : 0;
      }
      return 0;
    }
    case kParentName:
    case kOwner: {
      if (out == nullptr) return 0;
      const DBHandle c = handle(d, id == kParentName ? kParent : kOwnerID);
      *static_cast<char**>(out) = copy_text(valid(c) ? db_key_name(c) : "");
      return 0;
    }
    case kLeftDecor:
    case kTopDecor:
    case kRightDecor:
    case kBottomDecor: {
      if (out == nullptr) return -1;
      int value = 0;
      if (managed(d)) {
        const bool framed = get(d, kSystemFrame, 1) != 0 || get(d, kDecorated, 1) != 0 || get(d, 158 /* TitleBar */, 1) != 0;
        if (dialog_is_free(d) && framed && get(d, kTopDecor) == 0) platform_operation(d, 2390, nullptr);
        value = std::max(get(d, id), 0);
        if (id == kBottomDecor) value += get(d, kListItemHeight);
      }
      *static_cast<int*>(out) = value;
      return 0;
    }
    default: break;
  }
  if (_ui_genclass_inquire(d, id, out, count) == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to inquire attribute: %s, of Dialog: %s", "dialog_inquire",
                  _ui_krn_attr_name(d, id), path(d));
    return -1;
  }
  return 0;
}

int dialog_set_focus(DBHandle d) {
  const dialog_ops* ops = dialog_platform();
  return ops != nullptr && realized(d) && ops->set_focus != nullptr ? ops->set_focus(d) : 0;
}

int dialog_allow_event(DBHandle d, const void* event) {
  const dialog_ops* ops = dialog_platform();
  return ops != nullptr && realized(d) && ops->allow_event != nullptr ? ops->allow_event(d, event) : 0;
}

// The dialog's window holds its children's windows; a dialog not realized
// yet is realized first.
int dialog_get_nursery(DBHandle d, DBHandle /*child*/, DBHandle* out) {
  *out = DB_HANDLE_ERROR;
  const dialog_ops* ops = dialog_platform();
  if (ops == nullptr) return 0;
  if (!realized(d)) {
    const DBHandle owner = docked(d) ? handle(d, kDockedParent) : d;
    if (ops->realize(owner, d, db_key_name(d)) == -1) return 0;
  }
  *out = d;
  return 0;
}

int dialog_write_trail_data(DBHandle d) { return g_super_write_trail != nullptr ? g_super_write_trail(d) : 0; }

int dialog_read_trail_data(DBHandle d, int action, const WCHAR** cursor) {
  return dialog_read_trail(d, action, cursor,
                           reinterpret_cast<ui_trail_reader>(reinterpret_cast<void (*)()>(g_super_read_trail)));
}

}  // namespace

// ---- Registration ---------------------------------------------------------------------------

int _ui_dialog_get_methods(DBHandle class_key, ui_class_part_a* a, ui_class_part_b* b, ui_instance_methods* m) {
  static const char* const fn = "_ui_dialog_get_methods";
  if (_ui_krn_register_component_attr(class_key, kPrivate) != 0) return -1;
  if (comp::add_class_records(class_key, fn, kDefaults, kApplAttrs, static_cast<int>(std::size(kApplAttrs))) != 0) {
    return -1;
  }
  _ui_krn_add_action_attrs(class_key, kOperations, static_cast<int>(std::size(kOperations)));
  // The toolkit draws the title bar when the option asks for it.
  const char* option = _ui_getenv_hidden("UI_TOOLKIT_TITLE_BAR");
  if (option != nullptr && (option[0] == 't' || option[0] == 'T' || option[0] == 'y' || option[0] == 'Y' ||
                            option[0] == '1')) {
    put(class_key, kSystemTitleBar, 0);
  }
  if (_ui_krn_add_trail_actions(class_key, kTrailActions, static_cast<int>(std::size(kTrailActions))) != 0) return -1;
  // The application's activation reaches the dialogs through the
  // application window; its handlers go with each toolkit session.
  _uint_add_app_message_handler(WM_ACTIVATEAPP, _uint_dialog_app_message_proc);
  _uint_add_app_message_handler(kAppActivated, _uint_dialog_app_message_proc);
  g_super_do_operation = m->do_operation;
  g_super_read_trail = m->read_trail_data;
  g_super_write_trail = m->write_trail_data;
  dialog_set_super_background(m->parent_draw_background);
  m->parent_draw_background =
      reinterpret_cast<ui_method>(reinterpret_cast<void (*)()>(dialog_draw_background));
  m->draw_foreground = dialog_draw_foreground;
  a->init_component = dialog_init_instance;
  b->init_instance = dialog_setup_instance;
  b->create_instance = dialog_create_instance;
  m->modify = dialog_modify;
  m->refresh_colors = reinterpret_cast<ui_method>(reinterpret_cast<void (*)()>(dialog_refresh_colors));
  m->inquire = dialog_inquire;
  m->do_operation = dialog_do_operation;
  m->manage = dialog_manage;
  m->unmanage = unmanage_dialog;
  m->destroy = dialog_destroy;
  m->resize = dialog_resize;
  m->set_focus = dialog_set_focus;
  m->set_callback = dialog_titlebar_set_callback;
  m->allow_event = dialog_allow_event;
  m->get_nursery = dialog_get_nursery;
  m->child_resized = dialog_child_resized_wrapper;
  m->child_min_resized = dialog_child_min_resized;
  m->write_trail_data = dialog_write_trail_data;
  m->read_trail_data = reinterpret_cast<ui_method>(reinterpret_cast<void (*)()>(dialog_read_trail_data));
  m->pre_callback = dialog_pre_callback;
  m->accelerator = dialog_close_accelerator;
  m->call_accelerator = dialog_accelerator;
  return 0;
}
