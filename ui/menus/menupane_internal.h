// Shared between the MenuPane's files: attribute access, the class's
// private attributes and the steps one file calls in another.
#pragma once

#include <cstdint>
#include <vector>

#include "plat/window.h"
#include "uicomponents/comp_attrs.h"
#include "uikernel/attr_ids.h"
#include "uikernel/action_ids.h"
#include "uikernel/arglist.h"
#include "uikernel/db.h"
#include "uikernel/styles_upcalls.h"
#include "uikernel/genclass.h"
#include "uikernel/user_class.h"
#include "uiplatform/graphics.h"
#include "uiplatform/keys.h"
#include "uiplatform/uint.h"

struct ui_winobj_event_t;

namespace menus {

// The MenuPane's private attributes (the class registers their names).
constexpr int kMenuAnimated = UI_menupane_animated_Attr,
              kMenuAllowReplay = UI_menupane_allow_replay_Attr,
              kMenuGalleryGrab = UI_menupane_gallery_grab_Attr, kReuse = UI_menupane_reuse_Attr,
              kMenuManaged = UI_menupane_managed_Attr,
              kMenuCommandRevnum = UI_menupane_command_revnum_Attr,
              kMenuSavedGrab = UI_menupane_saved_grab_Attr, kMenuFocus = UI_menupane_focus_Attr,
              kMenuFocusParent = UI_menupane_focus_parent_Attr,
              kMenuPosition = UI_menupane_position_Attr,
              kMenuExcludeRect = UI_menupane_exclude_rect_Attr,
              kItemHeight = UI_menupane_item_height_Attr;

// Escape as the menu's key handling takes it (the key in the upper half).
constexpr ui_keycode_t kEscapeCode = static_cast<ui_keycode_t>(1) << 16;

// The actions the menu calls or records.
constexpr int kActClose = UI_Close_Action, kActDelay = UI_Delay_Action, kActDrop = UI_Drop_Action,
              kActExit = UI_Exit_Action, kActPopup = UI_Popup_Action, kActOpen = UI_Open_Action,
              kActDragOver = UI_DragOver_Action, kActPopupOver = UI_PopupOver_Action,
              kActDragEnter = UI_DragEnter_Action, kActDragLeave = UI_DragLeave_Action,
              kActCloseNotify = UI_CloseNotify_Action;

// Sub-component slots: the scroll bar (and the measuring check button)
// first, the column separators after it.
constexpr int kScrollBarSlot = 16, kFirstSeparatorSlot = 17;

using comp::get;
using comp::has;
using comp::path;
using comp::put;
using comp::text;
using comp::wtext;
std::vector<int> ints(DBHandle c, int attribute);
int put_ints(DBHandle c, int attribute, const std::vector<int>& values);
// The block of four ints behind _Rectangle, where the activated item
// writes its screen rectangle; null before the menu has one.
int* chosen_rect(DBHandle menu);
void reset_chosen_rect(DBHandle menu);

/// The class record of a menus' class: its private attribute names, its
/// defaults and its application attributes; 0, or -1 after reporting which
/// failed under fn.
int add_class_records(DBHandle class_key, const char* fn, const ui_class_attr_name* names,
                      const ui_attr_default* defaults, const int* appl_attrs, int appl_count);

// The complete child list (menus of the children included).
std::vector<DBHandle> children_of(DBHandle menu);
// A menu embedded in a Dialog, Layout or ScrolledLayout, never posted.
bool is_embedded(DBHandle menu);
// 0 for a private class, else its Visible (1 without one).
int item_visible(DBHandle item);
// The part's id by its style name.
int part(const char* name);
// Margins (left, top, right, bottom) of the menu's frame part when
// Decorated, else zeros.
void frame_margins(DBHandle menu, int* margins);

// ---- Layout ----------------------------------------------------------------------------------

/// Measures the menu into size (and second when given); 0 or -1.
int menu_get_component_size(DBHandle menu, int* size, int* second, bool update, bool reset);
/// Lays the items out in the rectangle and shows the menu; 0 or -1.
int menu_resize(DBHandle menu, int x, int y, int width, int height, bool popup);
/// The item rectangle inside the frame: {x, y, width, height}.
void menu_item_area(DBHandle menu, int* area);
/// A caption of the named image alone in the style, laid out.
ui_caption_t image_caption(int style, const char* name);
/// Scrolls so that the child at index shows.
int menu_show_item(DBHandle menu, DBHandle item, int index);
/// Destroys the scroll bar and every column separator.
void menu_destroy_parts(DBHandle menu);

// ---- Items, sensitivity ----------------------------------------------------------------------

/// Re-evaluates _MenuSensitive for the owners that listen (action 85).
void menu_reevaluate_sensitive(DBHandle menu);
int menu_child_sensitivity(DBHandle menu, DBHandle child);
/// The inquire of _MenuSensitive; 0 or -1.
int menu_set_sensitive(DBHandle menu);
/// After any change of the items: rebuilt the next time it is posted.
int menu_family_changed(DBHandle menu);
int menu_family_destroy(DBHandle menu);
/// The item operations, rows of the MenuPane's operation table (delete
/// item serves delete component too).
int menu_add_item_op(DBHandle menu, int operation, ui_arg_cursor* args);
int menu_insert_item_op(DBHandle menu, int operation, ui_arg_cursor* args);
int menu_insert_items_op(DBHandle menu, int operation, ui_arg_cursor* args);
int menu_del_item_op(DBHandle menu, int operation, ui_arg_cursor* args);
int menu_del_entries_op(DBHandle menu, int operation, ui_arg_cursor* args);

// ---- Posting ---------------------------------------------------------------------------------

/// Where a popup of size (w, h) opens at p avoiding the exclusion rectangle
/// on the monitor's work area; out {x, y, direction}.
struct popup_place {
  int x, y, direction;
};
popup_place menu_place(int px, int py, const int* exclude, const int* monitor, int w, int h,
                       bool right_aligned);
int delayed_menu_popup(DBHandle menu, bool with_actions);
int menu_popup(DBHandle menu);
int menu_close(DBHandle menu);
int menu_dismiss(DBHandle menu);
int menu_unmanage(DBHandle menu);
int menu_modify_parent(DBHandle menu, DBHandle parent);

// ---- The platform part: windows (uint_menupane.cpp), views (uint_menupane_view.cpp); ---------
// ---- without graphics the menu shows nothing ----------------------------------------------

int platform_realize(DBHandle parent, DBHandle menu, const char* name);
int platform_destroy(DBHandle menu);
/// Shows the menu at rect {x, y, width, height} with its items in area.
int platform_post(DBHandle menu, const int* rect, const int* area, bool popup);
int platform_unpost(DBHandle menu);
/// Takes (1) or gives back (0) the pointer and the keyboard.
void platform_grab(DBHandle menu, int take);
/// While the menu holds the pointer, a queued action of a component inside
/// it that dismisses a menu dismisses it.
void listen_to_actions(DBHandle menu, bool on);
/// The popup's window (or window object) takes the keyboard.
void platform_set_focus(DBHandle menu);
/// Fades out a copy of the outer window's pixels at the screen rectangle
/// {x, y, width, height} on a thread of its own; returns once the copy shows
/// (or after a second).
void menu_fade_selection(HWND outer, const int* rect);

// What both kinds of menu do with the pointer and the keys (screen points).
bool inside_chain(int x, int y);
void menu_motion(DBHandle menu, int x, int y, int extra);
/// The button let go: the selected item acts, the menu goes unless it
/// was a cascade; a release outside the menus dismisses.
void menu_release(DBHandle menu, int x, int y);
/// A key while the menu is open; 1 when it dismissed the menu, -1 when
/// the menu refused it.
int menu_key(DBHandle menu, ui_keycode_t key);
/// Its items take the pointer themselves: GalleryEventHandling, or a Layout first.
bool menu_is_gallery(DBHandle menu);
/// The window the menu belongs to: its device's, else that of the
/// device's owner, else that of the top blocking dialog; null without.
HWND owner_window(DBHandle menu);
/// The owner window, which a menu with DialogStyle 1 leaves the pointer
/// to; null for other menus.
HWND gallery_owner(DBHandle menu);
/// The point lies in the window's client area.
bool in_client(HWND window, POINT at);
/// The pointer inside a gallery at the component: the keyboard focus goes
/// there when it follows the pointer and can take the focus.
void gallery_focus_follows(DBHandle menu, DBHandle under);
/// The frame and background with the part's corner at (x, y); the inner
/// part is offset by the item area so that columns line up.
void menu_paint(DBHandle menu, ui_gc_t* gc, int x, int y, bool inner);

// The single mouse-filter and event-hook slots, shared by the menus and
// the cascades that hold the pointer for a gallery: each added function
// sees every message or event until removed.
using event_hook_t = int (*)(ui_winobj_event_t* event, void* data);
void add_mouse_filter(uint_mouse_filter_t filter);
void remove_mouse_filter(uint_mouse_filter_t filter);
void add_event_hook(event_hook_t hook);
void remove_event_hook(event_hook_t hook);

// The views of the windowless mode, slot by slot.
int view_realize(DBHandle parent, DBHandle menu, const char* name);
int view_destroy(DBHandle menu);
int view_post(DBHandle menu, const int* rect, const int* area, bool popup);
int view_unpost(DBHandle menu);
void view_grab(DBHandle menu, int take);
void view_set_focus(DBHandle menu);

}  // namespace menus
