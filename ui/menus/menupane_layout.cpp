// The MenuPane's measurement and layout: the columns that line up images,
// labels, accelerators and cascade arrows over all items, the item heights,
// the split into columns, scroll arrows or a scroll bar, the anchor of the
// requested position and the placing of the items.
#include <algorithm>
#include <cstdio>
#include <string>

#include "menupane_internal.h"
#include "uikernel/action_ids.h"
#include "uikernel/actions.h"
#include "uikernel/action_list.h"
#include "uikernel/arglist.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/class_ids.h"
#include "uikernel/classes.h"
#include "uikernel/event_loop.h"
#include "uikernel/geometry.h"
#include "uikernel/manage.h"
#include "uikernel/op_ids.h"
#include "uikernel/operations.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/relations.h"
#include "uikernel/styles_upcalls.h"
#include "uikernel/tools_upcalls.h"
#include "uikernel/uimsg.h"
#include "uiplatform/active_menus.h"
#include "uiplatform/help.h"
#include "uiplatform/services.h"
#include "uiresources/cmd_components.h"
#include "uiresources/instances.h"

namespace menus {

namespace {

// Stands for "not measured yet". It is negative, so a width or height reset to this value fails
// the ">= 0" test that menu_get_component_size applies before it reuses a stored size.
constexpr int kNoPosition = -32768;
constexpr const char* kCascadeImage = "UI Menu Cascade sel image";
constexpr const char* kMenuCheckImage = "UI Menu CheckButton sel image";
constexpr const char* kCheckImage = "UI CheckButton sel image";

// A failed size operation counts as width 0, so an item whose image or text can't be measured adds
// nothing to its column and does not stop the layout.
int width_of(DBHandle item, int operation, const void* what) {
  if (what == nullptr) return 0;
  int size[2] = {};
  if (_ui_krn_do_operation(item, operation, what, size) != 0) return 0;
  return size[0];
}

int text_width(DBHandle item, const char16_t* label) {
  return label != nullptr && label[0] != 0 ? width_of(item, UI_get_string_size_Op, label) : 0;
}

int image_width(DBHandle item, const char* image) {
  return image != nullptr && image[0] != 0 ? width_of(item, UI_get_image_size_Op, image) : 0;
}

int accel_width(DBHandle item) {
  const int code = get(item, UI_accelerator_code_Attr);
  if (code == 0) return 0;
  return text_width(item, _ui_accelerator_text(code));
}

int sel_unsel_width(DBHandle item) {
  return std::max(image_width(item, text(item, UI_selected_image_Attr)),
                  image_width(item, text(item, UI_unselected_image_Attr)));
}

// Pixel widths of the columns, used both for a single item and, as the maximum over the items, for
// the whole menu. A label of -1 tells menu_width that the labels are not measured yet.
struct widths {
  int image = 0, label = 0, accel = 0, arrow = 0, extra = 0;
};

// The widths of one item's columns by its class.
widths item_widths(DBHandle menu, DBHandle item) {
  widths w;
  const char16_t* label = wtext(item, UI_label_Attr);
  switch (_ui_krn_get_class_id(item)) {
    case UI_CascadeButton_Class:
      w.image = image_width(item, text(item, UI_bitmap_Attr));
      w.label = text_width(item, label);
      w.accel = accel_width(item);
      // The cascade arrow is kept apart from the image column because it stands at the far end of
      // the row. An item without arrow images leaves 0 here, and menu_width then falls back to the
      // standard cascade image.
      w.arrow = sel_unsel_width(item);
      break;
    case UI_CheckButton_Class:
      w.image = sel_unsel_width(item);
      // A check button without images of its own still needs room for its mark, so the standard
      // image is measured. Which one depends on whether the menu is embedded or a popup.
      if (w.image == 0)
        w.image = image_width(item, is_embedded(menu) ? kCheckImage : kMenuCheckImage);
      w.label = text_width(item, label);
      w.accel = accel_width(item);
      break;
    case UI_Label_Class:
      w.image = image_width(item, text(item, UI_bitmap_Attr));
      w.label = text_width(item, label);
      w.accel = accel_width(item);
      break;
    case UI_PushButton_Class:
      w.label = text_width(item, label);
      // The bitmap counts for the shared image column only when there is a label beside it. A push
      // button that shows just a picture must not push the labels of the other items to the right.
      w.image = w.label != 0 ? image_width(item, text(item, UI_bitmap_Attr)) : 0;
      w.accel = accel_width(item);
      break;
    case UI_RadioGroup_Class: {
      // A radio group is one child with several rows, so its label width is that of its widest
      // entry.
      w.image = sel_unsel_width(item);
      const char16_t** labels = nullptr;
      const int n = has(item, UI_labels_Attr)
                        ? _ui_attr_retrieve(item, UI_labels_Attr, static_cast<void*>(&labels))
                        : 0;
      for (int i = 0; i < n && labels != nullptr; ++i)
        w.label = std::max(w.label, text_width(item, labels[i]));
      break;
    }
    // Other classes, separators among them, return all zeros before the margins are read, so they
    // never widen a column.
    default: return w;
  }
  int margins[4] = {};
  if (_ui_style_get_margins(get(item, UI_style_id_Attr), part("MenuItem"), margins) == 0)
    w.extra = margins[0];
  return w;
}

// The named image's width through the caption layout; -1 when there is
// no such image.
int named_image_width(DBHandle menu, const char* name) {
  const ui_caption_t cap = image_caption(get(menu, UI_style_id_Attr), name);
  return cap.image_width > 0 ? cap.image_width : -1;
}

// The menu width and _MenuPos from the widest columns; 0 or -1.
int menu_width(DBHandle menu, int ideal, widths w, int* width) {
  // Called twice per measurement. The first call has label -1 and the ideal width and fills only
  // position 3; the second has the widest label and fills the other positions and the width. In
  // between, the first result stays in the attribute.
  int f[4] = {}, g[4] = {};
  frame_margins(menu, f);
  const int style = get(menu, UI_style_id_Attr), gutter = part("MenuGutter");
  if (_ui_style_defines_part(style, gutter, 0) != 0 &&
      _ui_style_get_margins(style, gutter, g) != 0) {
    // If the gutter margins can't be read, they are zeroed so that a partly filled array can't
    // shift the columns.
    g[0] = g[1] = g[2] = g[3] = 0;
  }
  int result = 0;
  // w is a copy, so the width found here does not reach the caller and the second call measures
  // the image again. The space is reserved even if no item has an arrow.
  if (w.arrow == 0) {
    w.arrow = named_image_width(menu, kCascadeImage);
    if (w.arrow < 0) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - error getting size of image <%s> managing Menu <%s>",
                    "get_menu_width", kCascadeImage, path(menu));
      w.arrow = 0;
      result = -1;
    }
  }
  std::vector<int> pos = ints(menu, UI_menu_pos_Attr);
  // Keeps the values already stored and pads with zeros up to six, so that position 3 from the
  // first call survives the second.
  pos.resize(6, 0);
  if (ideal > 0) {
    // The label width left over when the menu is to be exactly ideal wide, the inverse of the
    // width sum below for a menu with labels. With ideal 200, frame margins 2, no gutter, image
    // 16, accelerator 30, arrow 10 and extra 4 it gives 200 - 28 - 2 - 16 - 30 - 10 - 4 = 110; put
    // into the sum, 110 yields 200 again.
    pos[3] = ideal - 2 * (f[2] + (w.arrow != 0 ? 1 : 0) + 8 * (w.accel != 0 ? 1 : 0) + 3) - f[0] -
             g[2] - g[0] - w.image - w.accel - w.arrow - w.extra;
  }
  if (w.label >= 0) {
    // With no gutter, extra 4, image 16 and a right frame margin of 2, labels start at 4 + 16 + 4
    // = 24. A label 50 wide then puts the accelerators at 24 + 50 + 16 = 90. Without labels the
    // gap after the image is dropped.
    const int label_x = g[0] + w.extra + g[2] + w.image + (w.label != 0 ? f[2] + 2 : 0);
    *width = f[0] + f[2] + 4 + 2 * (w.arrow != 0 ? 1 : 0) + 16 * (w.accel != 0 ? 1 : 0) + label_x +
             w.label + w.accel + w.arrow;
    pos[0] = g[0] + w.extra;
    pos[1] = w.image;
    pos[2] = label_x;
    pos[4] = label_x + w.label + 16;
  }
  pos[5] = 0;
  put_ints(menu, UI_menu_pos_Attr, pos);
  return result;
}

// Works through the whole subtree, children before their parent, and clears the managed flag
// together with the geometry, so that the component no longer counts as laid out.
void reset_geometry(DBHandle component) {
  for (DBHandle child : children_of(component)) reset_geometry(child);
  put(component, UI_managed_Attr, 0);
  for (int attribute : {UI_x_Attr, UI_y_Attr, UI_width_Attr, UI_height_Attr})
    put(component, attribute, kNoPosition);
}

// The unit of scrolling is a line. A radio group has one for each of its names but at least 1, so
// that an empty group does not look like a hidden entry, which has 0 lines.
int lines_of(DBHandle item) {
  return _ui_krn_get_class_id(item) == UI_RadioGroup_Class
             ? std::max(1, _ui_attr_count(item, UI_names_Attr))
             : 1;
}

}  // namespace

// Measures the menu without placing anything. What it leaves in the menu's attributes (item
// heights, column count and width, scroll mode) is what menu_resize and the scrolling code work
// from, so it must run before them. For an empty menu both sizes are 0. A result of -1 reports a
// failed step, but measuring still runs to its end.
int menu_get_component_size(DBHandle menu, int* size, int* second, bool update, bool reset) {
  static const char* const fn = "menu_get_component_size";
  size[0] = size[1] = 0;
  const bool embedded = is_embedded(menu);
  int result = 0;
  bool wrap = false;
  int revision = 0;
  if (!embedded) {
    if (reset) {
      for (DBHandle child : children_of(menu)) reset_geometry(child);
    }
    revision = _ui_command_update_revnum();
    // Columns are used only when scroll bars are not asked for, so a menu never both wraps and
    // scrolls.
    wrap = get(menu, UI_scroll_bars_when_needed_Attr) == 0 && get(menu, UI_wrap_Attr) != 0;
    if (update) {
      put(menu, UI_changed_Attr, 0);
      // From here on update means that the commands are to be refreshed as the menu opens, which
      // the menu can turn off. It also decides whether the popup action runs below.
      update = get(menu, UI_cmd_update_on_open_Attr) != 0;
    }
    const bool popup_bound = _ui_krn_action_is_set(menu, kActPopup) == 1;
    // The stored size is good as long as no command has changed since it was taken. A bound popup
    // action rules this out, because its callback may change the items each time the menu opens.
    if (get(menu, UI_command_revnum_Attr) == revision && !popup_bound &&
        get(menu, UI_width_Attr) >= 0 && get(menu, UI_height_Attr) >= 0) {
      size[0] = get(menu, UI_width_Attr);
      size[1] = get(menu, UI_height_Attr);
      if (second != nullptr) second[0] = size[0], second[1] = size[1];
      return 0;
    }
    if (update && popup_bound && _ui_krn_call_action(menu, kActPopup) < 0) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - error processing UI_POPUP_ACTION action for Menu <%s>",
                    fn, path(menu));
      result = -1;
    }
  }
  // Taken after the popup action has run, so children it added or removed are already accounted
  // for.
  const std::vector<DBHandle> list = children_of(menu);
  // A menu that follows the revision number skips the refresh when it has already seen the current
  // one; a menu that doesn't is refreshed on each update.
  const bool update_commands = update && (get(menu, UI_use_cmd_revnum_Attr) == 0 ||
                                          revision != get(menu, UI_command_revnum_Attr));
  // First pass: the widest image, accelerator, arrow and margin.
  widths most;
  for (DBHandle child : list) {
    // An instance must exist before the widths can be asked for. A failure is reported and the
    // child is still examined.
    if (_ui_krn_is_managed(child) != 1 && _ui_krn_create_instance(child) < 0) {
      const std::string name = path(child);
      _ui_msg_error(UI_MSG_INTERNAL, "%s - error initializing child <%s> of menu <%s>", fn,
                    name.c_str(), path(menu));
    }
    if (update_commands && _ui_krn_update_tree_commands(child) != 0) {
      const std::string name = path(child);
      _ui_msg_error(UI_MSG_INTERNAL,
                    "%s - error updating commands associated with component <%s> in menu <%s>", fn,
                    name.c_str(), path(menu));
      continue;
    }
    if (item_visible(child) == 0) continue;
    const widths w = item_widths(menu, child);
    most.image = std::max(most.image, w.image);
    most.accel = std::max(most.accel, w.accel);
    most.arrow = std::max(most.arrow, w.arrow);
    most.extra = std::max(most.extra, w.extra);
  }
  int ignored = 0;
  widths first = most;
  // Labels are left out on purpose: this call only stores the room for them, which has to be in
  // place before the second pass manages the children.
  first.label = -1;
  menu_width(menu, get(menu, UI_ideal_width_Attr), first, &ignored);
  // Second pass: heights; separators at either end or in a run vanish.
  std::vector<int> entries(list.size(), 0);
  int pending = -1, counted = 0, widest = 0, standard = 0;
  size_t pending_at = 0;
  bool sensitive = false;
  for (size_t i = 0; i < list.size(); ++i) {
    // A separator is held back in pending until a visible item follows. In the list A, sep, sep,
    // B, sep only the second separator gets a height: the first is overwritten by it, and the last
    // has nothing after it. One at the very start is dropped because counted is still 0.
    const DBHandle child = list[i];
    if (_ui_krn_manage(child) != 1) {
      const std::string name = path(child);
      _ui_msg_error(UI_MSG_INTERNAL, "%s - error managing child <%s> of menu <%s>", fn,
                    name.c_str(), path(menu));
    }
    if (item_visible(child) == 0) continue;
    if (_ui_krn_get_class_id(child) == UI_Separator_Class) {
      pending = get(child, UI_height_Attr);
      pending_at = i;
      continue;
    }
    if (pending >= 0 && counted > 0) entries[pending_at] = pending;
    pending = -1;
    // One sensitive item is enough to make the whole menu sensitive, so the search stops at the
    // first.
    if (!sensitive && has(child, UI_sensitive_Attr)) sensitive = get(child, UI_sensitive_Attr) != 0;
    most.label = std::max(most.label, item_widths(menu, child).label);
    const int height = get(child, UI_height_Attr);
    const bool standard_height = _ui_krn_get_class_id(child) != UI_RadioGroup_Class &&
                                 get(child, UI_use_standard_height_Attr, 1) != 0;
    // The minus sign marks an item that takes the common height, which is known only after the
    // loop. Items of 18 and 22 are stored as -18 and -22 and both become 22 below; a radio group
    // of 60 keeps its 60.
    entries[i] = standard_height ? -height : height;
    if (standard_height) standard = std::max(standard, height);
    counted += height;
    widest = std::max(widest, get(child, UI_width_Attr));
  }
  if (update && revision != 0) {
    // Stored only after the commands have been refreshed, since an equal number makes the next
    // call reuse the size.
    put(menu, UI_command_revnum_Attr, revision);
    put(menu, kMenuCommandRevnum, revision);
  }
  int width = 0;
  if (menu_width(menu, -1, most, &width) != 0) result = -1;
  int f[4] = {};
  frame_margins(menu, f);
  // Columns when wrapping; the high half of each entry holds its lines.
  int limit = wrap ? get(menu, UI_max_height_Attr) - f[1] - f[3] : 0;
  int columns = 0, height = 0, column = 0;
  for (size_t i = 0; i < list.size(); ++i) {
    int h = entries[i] < 0 ? standard : entries[i];
    if (entries[i] < 0 && h == 0) h = 0;
    if (h > 0 && columns == 0) columns = 1;
    // The test for column > 0 lets an item taller than the limit have a column to itself instead
    // of opening an empty one before it. With a limit of 100 and three items of 40, the third
    // would reach 120, so there are two columns and the height is 80.
    if (limit > 0 && column > 0 && column + h > limit) {
      height = std::max(height, column);
      column = 0;
      ++columns;
    }
    column += h;
    const int lines = h > 0 ? lines_of(list[i]) : 0;
    // Height in the low 16 bits, lines above them. A radio group 60 high with 3 lines becomes 3 *
    // 65536 + 60 = 196668; an entry that isn't shown is 0 in both halves, which the scrolling code
    // relies on.
    entries[i] = (h & 0xFFFF) | lines << 16;
  }
  height = std::max(height, column);
  // This attribute carries the number of columns, which set_children_geometry reads to know
  // whether it may break the list.
  put(menu, UI_visible_lines_Attr, std::max(columns, 1));
  // With nothing to show, size stays 0 by 0 and the heights are still stored, so that they match
  // the present children.
  if (height == 0) {
    _ui_msg_info(UI_MSG_APPLICATION, "No visible children found in menu <%s>. Cannot post menu.",
                 path(menu));
    put(menu, UI_menu_sensitive_Attr, 0);
    put_ints(menu, kItemHeight, entries);
    put(menu, UI_shown_Attr, 0);
    if (second != nullptr) second[0] = second[1] = 0;
    return result;
  }
  bool bar = false, arrows = false;
  // A scroll bar limits the menu to a number of rows of the common height: 10 rows of 20 clip a
  // list of 260 to 200. Otherwise a popup that doesn't wrap gets scroll arrows once it exceeds its
  // maximum height.
  if (!embedded && get(menu, UI_scroll_bars_when_needed_Attr) != 0 && standard > 0) {
    const int clipped = get(menu, UI_visible_rows_Attr) * standard;
    bar = height > clipped;
    height = std::min(height, clipped);
  } else if (!embedded && !wrap && get(menu, UI_max_height_Attr) > 0 &&
             height > get(menu, UI_max_height_Attr)) {
    height = get(menu, UI_max_height_Attr);
    arrows = true;
  }
  put(menu, UI_menu_sensitive_Attr, sensitive ? 1 : 0);
  put_ints(menu, kItemHeight, entries);
  const int bar_width = bar ? _ui_get_scrollbar_width() : 0;
  put(menu, UI_vert_scroll_width_Attr, bar_width);
  // The height of one scroll arrow, or 0 without arrows. menu_item_area takes it off at the top
  // and at the bottom, and add_scroll_bar tells the two kinds of scrolling apart by it.
  put(menu, UI_list_item_height_Attr, arrows ? standard : 0);
  // Holds the scroll position in lines. -1 means the menu does not scroll, so 0 is a real position
  // and later tests must use ">= 0".
  put(menu, UI_vert_scroll_Attr, bar || arrows ? 0 : -1);
  put(menu, UI_allow_mouse_wheel_Attr, bar || arrows ? 1 : 0);
  columns = std::max(columns, 1);
  const int column_width = std::max(widest, width);
  // Neighbouring columns are parted by 2 pixels, hence the 2 per column and the single 2 taken
  // off. Three columns of 100 with frame margins of 3 and 3 need 3 * 102 + 6 - 2 = 310.
  int w = columns * (column_width + 2) + f[0] + f[2] + bar_width - 2;
  int h = height + f[1] + f[3];
  const int ideal = get(menu, UI_ideal_width_Attr);
  // If the menu is narrower than the ideal width, the columns grow to fill it: for an ideal of
  // 400, three columns and margins of 3 and 3 it is (400 - 6 - 6 + 2) / 3 = 130, and 3 * 132 + 6 -
  // 2 is 400 again.
  put(menu, UI_max_width_Attr,
      w < ideal ? (ideal - 2 * columns - f[2] - f[0] - bar_width + 2) / columns : column_width);
  put(menu, UI_shown_Attr, w > 0 && h > 0 ? 1 : 0);
  w = std::max(w, ideal);
  h = std::max(h, get(menu, UI_ideal_height_Attr));
  const std::vector<int> at = ints(menu, kMenuPosition);
  if (at.size() >= 3) {
    int x = at[0], y = at[1];
    // Anchors 1 to 9 run row by row from the top left to the bottom right and name the point of
    // the menu that lies on the position. With anchor 5, a menu of 200 by 100 asked for at 500,
    // 400 gets its corner at 400, 350. This needs the final w and h, after the ideal size is
    // applied.
    const int anchor = at[2];
    if (anchor == 2 || anchor == 5 || anchor == 8) x -= w / 2;
    if (anchor == 3 || anchor == 6 || anchor == 9) x -= w;
    if (anchor >= 7 && anchor <= 9) y -= h;
    if (anchor >= 4 && anchor <= 6) y -= h / 2;
    put(menu, UI_x_Attr, x);
    put(menu, UI_y_Attr, y);
  }
  size[0] = w;
  size[1] = h;
  if (second != nullptr) second[0] = w, second[1] = h;
  return result;
}

// Fills x, y, width and height of the space for the items, from the size stored in the menu. With
// 200 by 300 and frame margins of 3 it is 3, 3, 194, 294; arrows of 20 make it 3, 23, 194, 254. A
// scroll bar takes its width off the right instead.
void menu_item_area(DBHandle menu, int* area) {
  int f[4] = {};
  frame_margins(menu, f);
  area[0] = f[0];
  area[1] = f[1];
  area[2] = get(menu, UI_width_Attr) - f[0] - f[2];
  area[3] = get(menu, UI_height_Attr) - f[1] - f[3];
  const int arrow = get(menu, UI_list_item_height_Attr);
  if (arrow > 0) {
    area[1] += arrow;
    area[3] -= 2 * arrow;
  } else {
    area[2] -= get(menu, UI_vert_scroll_width_Attr);
  }
}

void menu_destroy_parts(DBHandle menu) {
  std::vector<DBHandle> parts;
  _ui_krn_get_sub_components(menu, &parts);
  // Starts at the scroll bar's slot, so sub-components in lower slots stay. Slots that are empty
  // or whose handle is no longer valid are passed over.
  for (size_t slot = kScrollBarSlot; slot < parts.size(); ++slot) {
    const DBHandle p = parts[slot];
    if (p == DB_HANDLE_ERROR || db_key_is_valid(p) == 0) continue;
    _ui_mgr_destroy_notify(p);
    if (has(p, UI_managed_Attr) && _ui_krn_is_managed(p) == 1) _ui_krn_unmanage(p);
    _ui_krn_destroy_tree(p);
  }
}

namespace {

// The list is attribute and value pairs closed by 0. words is the function's own copy and must not
// grow once the cursor is made, as that could move the storage it points into.
DBHandle make_part(DBHandle menu, const char* name, int class_id, int slot,
                   std::vector<intptr_t> words) {
  words.insert(words.begin(), {UI_orientation_Attr, 1});
  if (const char* style = text(menu, UI_comp_style_Attr); style != nullptr) {
    words.insert(words.end(), {UI_comp_style_Attr, reinterpret_cast<intptr_t>(style)});
  }
  words.insert(words.end(), {UI_style_aware_Attr, get(menu, UI_style_aware_Attr), 0});
  ui_arg_cursor args(words.data());
  return _ui_krn_create_sub_component(menu, name, class_id, UI_NO_KEYCLASS, slot, &args);
}

// Lines up to the given row of the entry at index (the scroll position
// that shows it at the top).
int offset_to(const std::vector<int>& entries, int index, int row) {
  int lines = 0;
  for (int i = 0; i < index; ++i) lines += entries[static_cast<size_t>(i)] >> 16;
  return lines + row;
}

int scroll_changed(DBHandle menu);

// The menu handle itself travels in the data pointer, so there is nothing to allocate or free.
void on_scroll_update(void* data, void* /*data2*/) {
  scroll_changed(static_cast<DBHandle>(reinterpret_cast<intptr_t>(data)));
}

void add_scroll_bar(DBHandle menu, const int* area, int page, int arrow) {
  const std::vector<int> entries = ints(menu, kItemHeight);
  const int last = static_cast<int>(entries.size()) - 1;
  int bottom = 0, space = area[3];
  // The position that shows the last line at the bottom.
  for (int i = last; i >= 0; --i) {
    // Goes back from the last entry as long as whole entries fit. Ten items of 20 in an area of
    // 100 give bottom 5, the highest scroll position needed.
    const int h = entries[static_cast<size_t>(i)] & 0xFFFF;
    if (h > space) break;
    space -= h;
    bottom = offset_to(entries, i, 0);
  }
  // The bar's value is the scroll position plus one page. With bottom 5 and a page of 5 it starts
  // at 5, for position 0, and ends at 10, for position 5. scroll_changed subtracts the page again.
  const int range = bottom + page;
  const DBHandle bar = make_part(menu, ".MenuPaneScrollBar", UI_ScrollBar_Class, kScrollBarSlot,
                                 {UI_length_Attr,
                                  1,
                                  UI_min_integer_Attr,
                                  1,
                                  UI_max_integer_Attr,
                                  range,
                                  UI_line_intervals_Attr,
                                  range,
                                  UI_page_intervals_Attr,
                                  page,
                                  UI_integer_Attr,
                                  page,
                                  UI_tracking_Attr,
                                  1,
                                  UI_allow_mouse_wheel_Attr,
                                  1,
                                  UI_keyboard_input_Attr,
                                  0,
                                  UI_always_available_Attr,
                                  1,
                                  UI_list_item_height_Attr,
                                  arrow,
                                  UI_auto_sensitive_Attr,
                                  arrow > 0 ? 1 : 0,
                                  UI_label_pos_Attr,
                                  arrow > 0 ? ints(menu, UI_menu_pos_Attr)[2] : 0});
  if (bar == DB_HANDLE_ERROR) return;
  // No step of its own: the resource check refuses 0, so it is stored plainly.
  put(bar, UI_intervals_Attr, 0);
  constexpr int kActUpdate = UI_Update_Action;
  _ui_krn_add_action_callback(bar, kActUpdate, on_scroll_update, reinterpret_cast<void*>(menu),
                              nullptr);
  if (_ui_krn_manage(bar) != 1) return;
  if (arrow > 0) {
    // With arrows the part covers the items' area and the strip above and below it that
    // menu_item_area took off. Without them it is a bar that stands directly to the right of the
    // items.
    _ui_krn_resize(bar, area[0], area[1] - arrow, area[2], area[3] + 2 * arrow);
  } else {
    _ui_krn_resize(bar, area[0] + area[2], area[1], get(menu, UI_vert_scroll_width_Attr), area[3]);
  }
}

// Places the items; the used height of the last column, or -1.
int set_children_geometry(DBHandle menu, const std::vector<DBHandle>& list, int column_width) {
  // A new layout makes its separators and scroll bar anew.
  menu_destroy_parts(menu);
  int area[4] = {};
  menu_item_area(menu, area);
  const std::vector<int> entries = ints(menu, kItemHeight);
  const bool scrolling = get(menu, UI_vert_scroll_Attr) >= 0;
  const int columns = get(menu, UI_visible_lines_Attr);
  const std::vector<int> pos = ints(menu, UI_menu_pos_Attr);
  const bool gutter =
      _ui_style_defines_part(get(menu, UI_style_id_Attr), part("MenuGutter"), 0) != 0;
  int x = 0, y = 0, separators = 0;
  // Heights and children are matched by index, so the loop stops at the shorter of the two lists.
  for (size_t i = 0; i < list.size() && i < entries.size(); ++i) {
    const DBHandle item = list[i];
    if (get(item, UI_visible_Attr, 1) == 0) {
      _ui_krn_unmanage(item);
      continue;
    }
    if (_ui_krn_is_private_class(item) == 1) continue;
    int height = entries[i] & 0xFFFF;
    // A Layout as first child takes what the others leave: in an area of 300 with 100 used by the
    // rest it becomes 200 high, but never less than its own height.
    if (i == 0 && _ui_krn_get_class_id(item) == UI_Layout_Class) {
      int others = 0;
      for (size_t j = 1; j < entries.size(); ++j) others += entries[j] & 0xFFFF;
      height = std::max(height, area[3] - others);
    } else if (columns > 1 && y > 0 && y + height > area[3]) {
      // Each break has a separator of its own, so every one goes with the menu.
      x += column_width;
      y = 0;
      char name[32];
      std::snprintf(name, sizeof name, ".MenuPaneSep%d", separators);
      const DBHandle sep =
          make_part(menu, name, UI_Separator_Class, kFirstSeparatorSlot + separators, {});
      ++separators;
      if (sep != DB_HANDLE_ERROR && _ui_krn_manage(sep) == 1)
        _ui_krn_resize(sep, area[0] + x, area[1], 2, area[3]);
      // Added even if the separator could not be made, so the columns keep the spacing that the
      // menu's width was computed with.
      x += 2;
    }
    int ix = x, iw = column_width;
    if (gutter && _ui_krn_get_class_id(item) == UI_Separator_Class && pos.size() > 2) {
      // With a gutter, a separator starts 4 pixels before the labels and still ends at the
      // column's right edge. With labels at 24 and a column of 140 it is shifted by 20 and is 120
      // wide.
      ix = x - 4 + pos[2];
      iw = column_width + 4 - pos[2];
    }
    // Placed in the inner window; _X and _Y count from the menu's corner.
    const int iy = scrolling && y >= area[3] ? -(height + area[1]) : y;
    // When scrolling, an entry that would start below the area is parked above the window instead:
    // one 20 high with the area at 3 goes to -23. y goes on growing, so the entries after it are
    // parked too.
    if (_ui_krn_resize(item, ix, iy, iw, height) != 0) return -1;
    put(item, UI_x_Attr, area[0] + ix);
    put(item, UI_y_Attr, area[1] + iy);
    y += height;
  }
  if (scrolling) {
    // Arrows move by one line, a scroll bar pages by the visible rows.
    const int arrow = get(menu, UI_list_item_height_Attr);
    add_scroll_bar(menu, area, arrow > 0 ? 1 : get(menu, UI_visible_rows_Attr), arrow);
  }
  return y;
}

// position counts lines from the top and is used up entry by entry. With entries of 20 (1 line),
// 60 (3 lines) and 20 and position 2, the first is parked out of sight and 1 line is left, the
// group moves up by 60 * 1 / 3 = 20, and the third lands at 40.
void scroll_items(DBHandle menu, int position) {
  put(menu, UI_vert_scroll_Attr, position);
  int area[4] = {};
  menu_item_area(menu, area);
  const std::vector<int> entries = ints(menu, kItemHeight);
  const std::vector<DBHandle> list = children_of(menu);
  int y = 0;
  for (size_t i = 0; i < list.size() && i < entries.size(); ++i) {
    const int height = entries[i] & 0xFFFF, lines = entries[i] >> 16;
    // Entries that are not shown keep their place, and the division by lines below never meets a
    // 0.
    if (lines == 0) continue;
    int top = -height - area[1];
    if (position < lines && y < area[3]) {
      const int hidden = position > 0 ? height * position / lines : 0;
      top = y - hidden;
      y += height - hidden;
    }
    // Read first and stored back afterwards: the attribute counts from the menu's corner, while
    // the reposition call takes a place in the inner window.
    const int x = get(list[i], UI_x_Attr);
    _ui_krn_reposition(list[i], x - area[0], top);
    put(list[i], UI_x_Attr, x);
    put(list[i], UI_y_Attr, area[1] + top);
    position = std::max(0, position - lines);
  }
}

DBHandle scroll_bar_of(DBHandle menu) { return _ui_krn_get_sub_component(menu, kScrollBarSlot); }

// Turns the bar's value back into a scroll position and moves the items. With a page of 5, a value
// of 7 is position 2. Without a bar it does nothing and returns 0.
int scroll_changed(DBHandle menu) {
  const DBHandle bar = scroll_bar_of(menu);
  if (bar == DB_HANDLE_ERROR) return 0;
  scroll_items(menu, get(bar, UI_integer_Attr) - get(bar, UI_page_intervals_Attr));
  return 0;
}

}  // namespace

// Scrolls no further than needed: an item above the view goes to the top, one below it to the
// bottom. An index outside the stored entries, or a menu without a scroll bar, returns 0 and
// changes nothing.
int menu_show_item(DBHandle menu, DBHandle item, int index) {
  const std::vector<int> entries = ints(menu, kItemHeight);
  if (index < 0 || index >= static_cast<int>(entries.size())) return 0;
  const int lines = entries[static_cast<size_t>(index)] >> 16;
  const int row = lines > 1 ? std::max(0, get(item, UI_menu_selection_Attr)) : 0;
  const int current = get(menu, UI_vert_scroll_Attr);
  int target = offset_to(entries, index, row);
  if (current < target) {
    // Shown at the bottom instead: the entries before it that still fit.
    int area[4] = {};
    menu_item_area(menu, area);
    int space = area[3] - (entries[static_cast<size_t>(index)] & 0xFFFF);
    int start = index;
    // Ten items of 20 in an area of 100: for index 7 there are 80 left, four entries fit before
    // it, and the target is 3. If the menu already stands at 4, the item is in view and nothing
    // moves.
    while (start > 0 && (entries[static_cast<size_t>(start - 1)] & 0xFFFF) <= space) {
      space -= entries[static_cast<size_t>(start - 1)] & 0xFFFF;
      --start;
    }
    target = offset_to(entries, start, 0);
    if (target <= current) return 0;
  } else if (current == target) {
    return 0;
  }
  const DBHandle bar = scroll_bar_of(menu);
  if (bar == DB_HANDLE_ERROR) return 0;
  // The value must be stored before scroll_changed, which reads the position back from the bar.
  put(bar, UI_integer_Attr, target + get(bar, UI_page_intervals_Attr));
  return scroll_changed(menu);
}

// Stores the new rectangle, realizes the menu if needed, places the items and then posts it.
// menu_get_component_size must have run for the present children, as their heights and the column
// width come from there.
int menu_resize(DBHandle menu, int x, int y, int width, int height, bool popup) {
  static const char* const fn = "menu_resize";
  if (get(menu, UI_redraw_Attr) == 0) return 0;
  int m[4] = {};
  frame_margins(menu, m);
  int column_width = width - m[0] - m[2];
  if (!is_embedded(menu)) {
    ui_rect_t at{x, y, width, height}, area{};
    // A popup keeps the column width found while measuring, since width may span several columns,
    // but no column gets wider than the monitor allows. An embedded menu has one column that fills
    // the width it is given.
    column_width = get(menu, UI_max_width_Attr);
    if (_ui_get_monitor_area(DB_HANDLE_ERROR, &at, &area) == 0)
      column_width = std::min(column_width, area.width - m[0] - m[2]);
  }
  const std::vector<DBHandle> list = children_of(menu);
  if (list.empty()) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - Error counting children of MenuPane: %s", fn, path(menu));
    return -1;
  }
  // Stored before the items are placed, because menu_item_area works out their space from these
  // attributes.
  put(menu, UI_x_Attr, x);
  put(menu, UI_y_Attr, y);
  put(menu, UI_width_Attr, width);
  put(menu, UI_height_Attr, height);
  if (_ui_krn_is_realized(menu) != 1 &&
      platform_realize(_ui_krn_get_db_parent(menu), menu, db_key_name(menu)) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to realize menu - %s", fn, path(menu));
    return -1;
  }
  const int used = set_children_geometry(menu, list, column_width);
  if (used < 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - Failed to set the size of children for MenuPane: %s", fn,
                  path(menu));
    return -1;
  }
  // A popup in which no item took up any height is not posted or marked as managed, yet the call
  // succeeds. An embedded menu is posted even then.
  if (used > 0 || !popup) {
    // No help popup stays over the menu as it shows.
    _ui_help_event(menu, UI_HELP_LEAVE);
    reset_chosen_rect(menu);
    const bool was_managed = get(menu, UI_managed_Attr) != 0;
    // Only on the way from closed to open, so that a new layout of an open popup does not enter it
    // on the stack twice.
    if (popup && !was_managed) _ui_push_active_menu(menu);
    int area[4] = {};
    menu_item_area(menu, area);
    const int rect[4] = {x, y, width, height};
    // During a replay a popup is not posted on the platform, but it is still marked as managed
    // below, so the rest of the code treats it as open.
    if (_ui_krn_is_realized(menu) == 1 && (!popup || _ui_is_replaying() == 0) &&
        platform_post(menu, rect, area, popup) != 0) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to resize menu - %s", fn, path(menu));
      put(menu, UI_resized_Attr, 1);
      return -1;
    }
    if (!was_managed) {
      put(menu, UI_managed_Attr, 1);
      put(menu, kMenuManaged, 1);
    }
  }
  put(menu, UI_resized_Attr, 1);
  return 0;
}

// Lays out a caption that has an image but no text. named_image_width uses it to learn the size of
// an image that belongs to the style and not to an item.
ui_caption_t image_caption(int style, const char* name) {
  ui_caption_t cap{};
  cap.image = name;
  cap.image_fg = cap.image_bg = -1;
  cap.font = DB_HANDLE_ERROR;
  cap.alignment_code = 551;
  cap.style = style;
  cap.part = -1;
  _ui_caption_layout(&cap, 1);
  return cap;
}

}  // namespace menus
