// Shared between the ToolBar's and the FlyOutButton's files: the private
// attributes, the sub-component slots and the steps one file calls in
// another.
#pragma once

#include <vector>

#include "uicomponents/comp_attrs.h"
#include "uikernel/attr_ids.h"
#include "uikernel/action_ids.h"
#include "uikernel/classes.h"
#include "uikernel/db.h"

namespace tbar {

// The ToolBar's private attributes.
constexpr int kCascaded = UI_toolbar_cascaded_Attr, kDrawShadow = UI_toolbar_draw_shadow_Attr,
              kAppBackground = UI_toolbar_app_background_Attr,
              kFullWidth = UI_toolbar_full_width_Attr, kFullHeight = UI_toolbar_full_height_Attr;
// The FlyOutButton's popup window or view.
constexpr int kDependentData = UI_flyout_dependent_data_Attr;

// Sub-component slots of a toolbar: the chevron's menu and button, the
// fly-out menu and cascade; of the chevron menu: its toolbar.
constexpr int kChevronMenu = 1, kChevron = 2, kFlyMenu = 3, kFlyCascade = 4, kMenuToolbar = 0;
// The FlyOutButton's popup copy of its toolbar, and the first slot of the
// copies of the items in it.
constexpr int kPopupCopy = 0, kFirstCopySlot = 5;

constexpr int kActSelect = UI_Select_Action, kActActivate = UI_Activate_Action,
              kActClose = UI_Close_Action, kActExit = UI_Exit_Action, kActPopup = UI_Popup_Action,
              kActOpen = UI_Open_Action;
constexpr int kNoColor = 255;

using comp::get;
using comp::has;
using comp::path;
using comp::put;
using comp::text;

inline constexpr intptr_t kNoKey = static_cast<intptr_t>(DB_HANDLE_ERROR);

bool live(DBHandle c);
bool managed(DBHandle c);
bool realized(DBHandle c);
bool vertical(DBHandle tb);
bool collapsable(DBHandle tb);
bool is_toolbar(DBHandle c);
bool is_flyout(DBHandle c);
/// The item takes part in the layout: a public class and Visible.
bool placed(DBHandle item);
/// The toolbar's own items, in order: its children and the item copies of
/// a popup copy, without the toolbar's own parts (for other containers
/// every sub-component is left out).
std::vector<DBHandle> items(DBHandle tb);
/// The child named by ItemVisible, DB_HANDLE_ERROR when none.
DBHandle shown_item(DBHandle tb);
int part(const char* name);
/// The toolbar part's margins (left, top, right, bottom) when Decorated.
void margins(DBHandle tb, int* m);
/// The item's offsets (left, top, right, bottom), the toolbar's where the
/// item has none, scaled.
void offsets(DBHandle tb, DBHandle item, int* o);
DBHandle slot(DBHandle c, int position);
/// The argument words of the item operations a menu sends its items.
int item_op_words(int operation);

// ---- Layout (toolbar_layout.cpp) -----------------------------------------------------------

/// The lines of a balanced partition of lengths into at most k lines:
/// the number of entries of each line.
std::vector<int> balance(const std::vector<int>& lengths, int k);
int get_size(DBHandle tb, int* size, const void* minimum);
int resize(DBHandle tb);
int allow_resize(DBHandle tb, const int* size);
int child_resized(DBHandle tb, DBHandle child);
int child_min_resized(DBHandle tb, DBHandle child);
/// The relayout after a modification.
int relayout(DBHandle tb);
/// Items parked in the overflow come back into the toolbar.
void uncascade(DBHandle tb);
/// The items that sit in the chevron menu (or its toolbars).
std::vector<DBHandle> chevron_items(DBHandle tb);
/// The hidden items move into the chevron menu before it opens.
void chevron_open(DBHandle tb);

// ---- Platform part (uint_toolbar.cpp) ------------------------------------------------------

int platform_create(DBHandle tb);
int platform_modify(DBHandle tb, int attribute);
int platform_destroy(DBHandle tb);
/// The toolbar's window or views to the rectangle, the drag button beside.
int set_geometry(DBHandle tb, int x, int y, int width, int height);
int draw_background(DBHandle tb, DBHandle asking, const int* rect, void* excluded,
                    const int* origin, void* gc);
int draw_foreground(DBHandle tb, void* gc, const void* area);
/// The room the drag button takes at the start of the main axis.
void update_decor_dims(DBHandle tb);
/// The saved superclass background method.
extern ui_method g_super_background;

// ---- FlyOutButton (flyout.cpp) ----------------------------------------------------------------

/// The toolbar gets its first visible item as ItemVisible when it has none.
void default_item(DBHandle tb);

}  // namespace tbar
