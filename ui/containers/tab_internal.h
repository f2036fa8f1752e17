// Shared between the Tab's files: its private attributes, its items and
// pages, the selection, and the geometry of its strip. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "plat/types.h"
#include "uikernel/action_ids.h"
#include "uikernel/attr_ids.h"
#include "uikernel/classes.h"
#include "uikernel/db.h"

namespace tab {

// ---- Attributes -------------------------------------------------------------------

std::vector<std::string> texts(DBHandle c, int id);
std::vector<std::u16string> wtexts(DBHandle c, int id);
std::vector<int> ints(DBHandle c, int id);
/// Replaces a whole array (empty for none); 0 or -1.
int store(DBHandle c, int id, const std::vector<std::string>& values);
int store(DBHandle c, int id, const std::vector<std::u16string>& values);
int store(DBHandle c, int id, const std::vector<int>& values);
bool managed(DBHandle c);
bool realized(DBHandle c);
bool decorated(DBHandle c);

// ---- Items and pages --------------------------------------------------------------

int item_count(DBHandle c);
/// The item's index in Names, -1 for none.
int find_item(DBHandle c, const char* name);
/// The child that item i shows (its VisibleNames entry, else its name),
/// DB_HANDLE_ERROR when there is none.
DBHandle page_of(DBHandle c, int item);
std::string page_name(DBHandle c, int item);
/// The selected item, -1 for none.
int selected_item(DBHandle c);
bool selectable(DBHandle c, int item);
/// The selected item's page, DB_HANDLE_ERROR for none.
DBHandle selected_page(DBHandle c);

/// The one path through which the selection changes: 1 when it changed.
int select_page(DBHandle c, int item, bool take_focus, bool fire);
/// Runs step with the desktop's drag feedback hidden, shown again after.
void drag_feedback_around(DBHandle c, void (*step)(DBHandle));
/// Redraws the buttons of a shown, decorated Tab.
void redraw(DBHandle c);
/// Measures the buttons again and lays the Tab out again.
void relayout(DBHandle c);
/// The shown page at the page rectangle of (0, 0, width, height), the others
/// hidden.
void layout_pages(DBHandle c, int width, int height);

// ---- Geometry ---------------------------------------------------------------------

struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
  bool contains(int px, int py) const {
    return px >= x && py >= y && px < x + width && py < y + height;
  }
};

constexpr int kLeft = 0, kRight = 1, kTop = 3, kBottom = 4;
/// The side of the strip (top for any value but left, right and bottom).
int side(DBHandle c);
bool vertical_strip(DBHandle c);
/// The style part of the side's base ("TabTop" and its kin); the others
/// follow it: Button +1, first +2, last +3, both +4, Page +5, Body +6.
int base_part(DBHandle c);
/// The Page (+5) or Body (+6) part, the top side's when the style does not
/// define the side's own.
int page_part(DBHandle c, int offset);
/// The Page part's margins when decorated, else zeros.
void decoration_margins(DBHandle c, int* out);

/// Measures every button from its caption.
int calc_button_sizes(DBHandle c);
/// Mode 0: *outer from the page size in *page; mode 1: *page from *outer.
/// rows -1 counts them. The rows.
int calc_geometry(DBHandle c, int mode, int rows, Rect* outer, Rect* page);
/// _VisibleLines and _TabButtonLayout for an outer rectangle.
int calc_button_layout(DBHandle c, const Rect& outer);

/// The button scroll bar ".TabScroll" of a Tab whose buttons keep one row
/// (Wrap 0), DB_HANDLE_ERROR when there is none.
DBHandle scroll_bar(DBHandle c);
/// Makes the bar (or manages it), or takes it away when the Tab wraps.
void create_scroll(DBHandle c, bool manage_existing);

struct Buttons {
  Rect outer, page;
  std::vector<Rect> rects;
  std::vector<int> parts;
  int selected = -1;
  // With the scroll bar: the first and the end of the buttons shown;
  // the others have empty rectangles.
  int first = 0, end = 0;
};
/// The buttons at the current size. With the button scroll bar the shown
/// window follows the bar; the painter's road (painting) also takes a new
/// size into account, bringing a selected button outside the window into
/// it.
Buttons button_rects(DBHandle c, bool painting = false);
/// The button of an item in Tab coordinates, zeros for none.
Rect item_rect(DBHandle c, int item);
int item_at_point(DBHandle c, int x, int y);

// ---- Native part, input and painting -----------------------------------------------

struct ops {
  int (*create)(DBHandle c);
  int (*modified)(DBHandle c, int attribute);
  int (*destroy)(DBHandle c);
  int (*set_geometry)(DBHandle c, int x, int y, int width, int height);
  int (*focus)(DBHandle c);
  int (*redraw)(DBHandle c);
};
/// The native part of the display mode; null without one.
const ops* platform();

// Kinds of input that the window and the views hand on, numbered as the
// actions they stand for.
constexpr int kPress = UI_Arm_Action, kRelease = UI_Disarm_Action, kMove = UI_Move_Action,
              kRightPress = UI_RButtonArm_Action, kFocusIn = UI_FocusIn_Action,
              kFocusOut = UI_FocusOut_Action, kKey = UI_Key_Action, kEnter = UI_Enter_Action,
              kLeave = UI_Exit_Action, kDragMotion = UI_Drag_Action;
/// Input at (x, y) in Tab coordinates; for kKey the key code. Non-zero when
/// the Tab must be repainted (a key: when consumed).
int handle_event(DBHandle c, int kind, int x, int y, int key);
/// The hovered item's help text (or its page's) becomes the Tab's
/// HelpText; 1 when that changed.
int update_help_text(DBHandle c, int item);
/// Paints the page frame and the buttons; origin is the Tab's corner in gc.
void paint(DBHandle c, void* gc, int ox, int oy);
/// The page's rectangle; while the size runs, the selected page's own size.
Rect page_area(DBHandle c, const Buttons& b);
/// The class's background for a child (the Body part under the page) and
/// its picture of itself and the selected page; the superclass's
/// background the first goes back to.
int draw_background(DBHandle c, DBHandle child, const int* area, void* clip, const int* origin, void* gc);
int draw_foreground(DBHandle c, void* gc, const void* rect);
void set_super_background(ui_method super);

/// The size and minimum size the Tab needs for its pages and buttons.
void needed_size(DBHandle c, int* size, int* minimum);

// Methods of the class from the layout's file.
int get_size(DBHandle c, int* size, const void* minimum);
int resize(DBHandle c);
int child_resized(DBHandle c, DBHandle child);
int child_min_resized(DBHandle c, DBHandle child);
int unmanage(DBHandle c);

/// A collapsable Tab's share in its parent's grid follows its page: fixed
/// in a direction the page's grid cannot size, else the resource's share.
int set_sizeability(DBHandle c, DBHandle page);
/// Slot refresh_colors: with flag 2 the decoration margins are measured
/// again and the Tab grows or shrinks by their change.
int refresh_colors(DBHandle c, int flags);

// ---- Size animation ---------------------------------------------------------------

/// Whether a size animation runs.
bool animating(DBHandle c);
/// Stops a running size animation and frees its record.
void stop_animation(DBHandle c);
/// Moves the Tab's size and minimum to the given ones over the back end's
/// tween; the pages are laid out for the end size at once.
void start_resize_animation(DBHandle c, const int* size, const int* minimum);

}  // namespace tab
