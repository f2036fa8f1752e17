// Shared between the MenuBar's files: its private attributes, the title
// list, the selection steps and the platform part's entry points.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "plat/window.h"
#include "uicomponents/comp_attrs.h"
#include "uikernel/attr_ids.h"
#include "uikernel/action_ids.h"
#include "uikernel/db.h"
#include "uiplatform/graphics.h"
#include "uiplatform/keys.h"

namespace menubar {

// The class's private attributes (the class registers their names).
constexpr int kAnimated = UI_menubar_animated_Attr, kWasResized = UI_menubar_was_resized_Attr,
              kAppMenuBar = UI_menubar_app_menu_bar_Attr, kItemWidth = UI_menubar_item_width_Attr,
              kItemHeight = UI_menubar_item_height_Attr;

// The actions it delivers or listens to.
constexpr int kActSelect = UI_Select_Action, kActClose = UI_Close_Action,
              kActRButtonArm = UI_RButtonArm_Action, kActExit = UI_Exit_Action,
              kActFocusGained = UI_DialogFocusGained_Action, kActFocusLost = UI_DialogFocusLost_Action;

// Key ids; a bare Alt is the modifier alone.
constexpr int kKeyEscape = UI_KEY_ID_ESCAPE, kKeyLeft = UI_KEY_ID_LEFT, kKeyRight = UI_KEY_ID_RIGHT,
              kKeyUp = UI_KEY_ID_UP, kKeyDown = UI_KEY_ID_DOWN, kKeyReturn = UI_KEY_ID_RETURN;
constexpr ui_keycode_t kBareAlt = UI_KEY_ALT;

// The accelerator the kernel gives a lone Alt.
constexpr int kAltAccelerator = 0x7FF0000;

// The four values of a style state of a title, in the order kept in
// _StyleStates (six per title).
constexpr int kStatesPerTitle = 6;

using comp::get;
using comp::has;
using comp::path;
using comp::put;

using names_t = std::vector<std::string>;
using rect_t = std::array<int, 4>;

names_t strings(DBHandle c, int attribute);
/// Stores a string array without the class's steps; 0 or -1.
int put_strings(DBHandle c, int attribute, const names_t& values);
std::vector<int> ints(DBHandle c, int attribute);
int put_ints(DBHandle c, int attribute, const std::vector<int>& values);
/// The displayed titles: VisibleNames, or Names when that is empty.
names_t titles(DBHandle c);
int index_of(const names_t& list, const std::string& name);
bool contains(const names_t& list, const std::string& name);
/// The selected title's name ("" without one).
std::string selected(DBHandle c);
DBHandle menu_of(DBHandle c, const std::string& name);
bool realized(DBHandle c);
bool posted(DBHandle menu);

// ---- Selection (menubar.cpp) -------------------------------------------------------------

/// Class-modifies _SelectedNames; 0 or -1.
int set_selection(DBHandle c, const names_t& names);
int select_title(DBHandle c, int index);
int disarm(DBHandle c);
void restore_focus(DBHandle c);
int child_resized(DBHandle c, DBHandle child);

// ---- Layout and drawing (menubar_layout.cpp) -------------------------------------------------

struct layout_t {
  int size[2] = {0, 0};
  int minimum[2] = {0, 0};
  rect_t content{};
  std::vector<rect_t> rects;  // relative to the content rectangle
};
int item_sizes(DBHandle c);
layout_t layout(DBHandle c, int width, int height);
int get_size(DBHandle c, int* size, const void* minimum_out);
int allow_resize(DBHandle c, const int* size);
int resize(DBHandle c);
/// The title under a point relative to the bar, its rectangle there; -1.
int title_at_point(DBHandle c, int x, int y, int* rect);
/// The title's rectangle relative to the bar; false when not displayed.
bool title_rect(DBHandle c, int index, int* rect);
/// Draws one title into gc whose bounds are the title's rectangle; w is
/// the window for a buffered drawing (null: straight into gc).
void draw_title(DBHandle c, ui_gc_t* gc, HWND w, int index, int hover);
void draw_background(DBHandle c, ui_gc_t* gc);
int draw_foreground(DBHandle c, void* gc, const void* area);

// ---- Pointer and keys (menubar_keys.cpp) -----------------------------------------------------

/// Highlights the first item of the open menu (its first item selectable).
int highlight_first(DBHandle c);
/// Whether a screen point lies in the open menu (fed to it as motion).
bool pointer_in_menu(DBHandle c, int x, int y, int extra, int* flag);
/// The button went up at a screen point over the open menu.
int release_in_menu(DBHandle c, int x, int y, int* inside, int* on_container);
void end_press(DBHandle c, int flag);
/// A press armed target (the bar, a component under it, or none) for a
/// drag; clear_drag forgets it.
void arm_drag(DBHandle c, DBHandle target);
void clear_drag();
/// A right press over target while the bar is open (the bar's own popup
/// while idle); a popup it raised gives the keyboard back when it closes.
int right_press(DBHandle c, DBHandle target);
/// Whether such a popup is up over the bar's open menu.
bool popup_over(DBHandle c);
int clear_selection(DBHandle c);
int keyboard(DBHandle c, ui_keycode_t key);
int mnemonic(DBHandle c, int key);
int keyboard_activate(DBHandle c, int key);

// ---- The platform part (uint_menubar.cpp) ------------------------------------------------

int platform_realize(DBHandle c);
int platform_modify(DBHandle c, int attribute);
int platform_geometry(DBHandle c, int x, int y, int width, int height, const rect_t& content,
                      const std::vector<rect_t>& rects);
int platform_unmanage(DBHandle c);
int platform_destroy(DBHandle c);
/// The bar takes the keyboard and the pointer.
void platform_grab(DBHandle c);
void platform_invalidate(DBHandle c, int index);
/// The displayed title under a point relative to the bar, or -1.
int platform_title_at(DBHandle c, int x, int y);

}  // namespace menubar
