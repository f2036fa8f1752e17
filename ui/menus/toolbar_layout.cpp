// How a ToolBar measures itself and places its items: the preferred size
// balanced over Rows or Columns, the minimum, the wrapping lines of a
// collapsable toolbar, the chevron of one that keeps a single line, the
// overflow menu, and the size agreed with the parent.
#include <algorithm>
#include <cstring>

#include "rtlcore/memmgr.h"
#include "toolbar_internal.h"
#include "uikernel/actions.h"
#include "uikernel/action_list.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/class_ids.h"
#include "uikernel/geometry.h"
#include "uikernel/manage.h"
#include "uikernel/menus.h"
#include "uikernel/relations.h"
#include "uikernel/styles_upcalls.h"
#include "uikernel/uimsg.h"
#include "uiplatform/textutil.h"
#include "uiresources/instances.h"
#include "uiresources/key_table.h"

namespace tbar {

namespace {

// One item's entry in a layout pass. The width and height exclude the offsets and stay at -1 for
// an item that is not placed, so callers test placed before they use a length taken from the
// record.
struct Rec {
  DBHandle item = DB_HANDLE_ERROR;
  bool placed = false;
  int o[4] = {};  // left, top, right, bottom offsets
  int w = -1, h = -1;
  int x = 0, y = 0;  // placed position (before the toolbar's start is added)
};

// The room an item takes along the toolbar's direction, offsets included: in a horizontal toolbar
// a 40 wide item with left offset 2 and right offset 3 takes 45. cross_of gives the same across
// the direction.
int main_of(const Rec& r, bool vert) { return vert ? r.o[1] + r.h + r.o[3] : r.o[0] + r.w + r.o[2]; }
int cross_of(const Rec& r, bool vert) { return vert ? r.o[0] + r.w + r.o[2] : r.o[1] + r.h + r.o[3]; }

// The first two values are where the items start, the last two the total to add to or take from an
// outer size. With a left decor of 8 and margins of 2 left and 3 right, items start at x 10 and
// the width loses 13.
void decor(DBHandle tb, int* d) {
  int m[4];
  margins(tb, m);
  const int dl = get(tb, UI_left_decor_dim_Attr), dt = get(tb, UI_top_decor_dim_Attr);
  d[0] = dl + m[0];  // start x
  d[1] = dt + m[1];  // start y
  d[2] = dl + m[0] + m[2];
  d[3] = dt + m[1] + m[3];
}

// ---- Mnemonics of items moving in and out of the overflow -----------------------------------

// An item with a Label has one mnemonic; an item with Labels has one per
// marked label. A label's key that still answers in the dialog stays.
void mnemonics(DBHandle item, bool add) {
  const char16_t* label = comp::wtext(item, UI_label_Attr);
  char16_t ch = 0;
  if (label != nullptr && *label != 0) {
    if (_ui_mnemonic_index(label, &ch) < 0 || ch == 0) return;
    if (add) {
      _ui_krn_set_mnemonic(item, ch);
    } else {
      _ui_krn_remove_mnemonic(item, ch);
    }
    return;
  }
  // Only an item without a usable Label gets here, so a Label wins over Labels when both are set.
  if (_ui_krn_appl_attr_exists(item, UI_labels_Attr) != 1) return;
  void* data = nullptr;
  const int n = _ui_attr_retrieve(item, UI_labels_Attr, &data);
  const auto* const* labels = static_cast<const char16_t* const*>(data);
  for (int i = n - 1; i >= 0 && labels != nullptr; --i) {
    ch = 0;
    if (labels[i] == nullptr || _ui_mnemonic_index(labels[i], &ch) < 0 || ch == 0) continue;
    if (add) {
      _ui_krn_add_mnemonic(item, ch);
    } else if (_ui_krn_find_mnemonic(item, _ui_krn_mnemonic_key(ch), nullptr, nullptr) == 0) {
      _ui_krn_remove_mnemonic(item, ch);
    }
  }
}

// ---- Overflow --------------------------------------------------------------------------------

void take_back(DBHandle tb, DBHandle item) {
  // The item changes parent first and is then unrealized and managed again under the toolbar.
  // Clearing its resized flag makes the next flow_layout call a real resize even if the geometry
  // comes out the same.
  _ui_krn_reparent(item, tb);
  _ui_krn_unrealize(item);
  _ui_krn_manage_sub_tree(item);
  put(item, UI_resized_Attr, 0);
  mnemonics(item, true);
}

// Brings parked items back into the toolbar. A negative slot skips that half: the fly-out case
// passes both slots and destroys the parts, while the chevron case passes -1 for the cascade and
// keeps its menu for the next overflow.
void restore_items(DBHandle tb, int cascade_slot, int menu_slot, bool destroy) {
  if (cascade_slot >= 0) {
    if (const DBHandle cascade = slot(tb, cascade_slot); cascade != DB_HANDLE_ERROR) {
      _ui_krn_unmanage_sub_tree(cascade);
      if (destroy) _ui_krn_destroy_tree(cascade);
    }
  }
  if (menu_slot < 0) return;
  const DBHandle menu = slot(tb, menu_slot);
  if (menu == DB_HANDLE_ERROR) return;
  _ui_krn_unmanage_sub_tree(menu);
  DBHandle source = menu;
  // The items sit either directly in the menu or in a toolbar inside it, and they must be
  // collected from the one that holds them.
  if (const DBHandle inner = slot(menu, kMenuToolbar); is_toolbar(inner)) source = inner;
  // items returns a list of its own, so reparenting inside the loop does not disturb the walk.
  for (DBHandle item : items(source)) take_back(tb, item);
  // The nested toolbars' own overflow comes back too.
  for (DBHandle nested = source; is_toolbar(nested);) {
    const DBHandle m = slot(nested, kChevronMenu);
    const DBHandle t = m != DB_HANDLE_ERROR ? slot(m, kMenuToolbar) : DB_HANDLE_ERROR;
    if (!is_toolbar(t)) break;
    for (DBHandle item : items(t)) take_back(tb, item);
    nested = t;
  }
  if (destroy) _ui_krn_destroy_tree(source);
}

// Gives the place where hidden items go: the chevron menu itself, or, for popup type 1, a toolbar
// inside that menu which is created on first use and found in its slot afterwards. The result is
// DB_HANDLE_ERROR when there is no menu or the creation fails.
DBHandle chevron_container(DBHandle tb) {
  const DBHandle menu = slot(tb, kChevronMenu);
  if (menu == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s: Failed to get chevron menu for '%s'",
                  "toolbar_create_chevron_container", path(tb));
    return DB_HANDLE_ERROR;
  }
  if (get(tb, UI_popup_type_Attr) != 1) return menu;
  DBHandle inner = slot(menu, kMenuToolbar);
  if (inner == DB_HANDLE_ERROR) {
    // Attribute and value pairs ended by a zero. The inner toolbar is not collapsable and has
    // popup type 1 itself, so what does not fit in it can overflow one level deeper; restore_items
    // and chevron_items follow that chain.
    intptr_t words[] = {UI_collapsable_Attr, 0, UI_popup_type_Attr, 1, 0};
    ui_arg_cursor args(words);
    inner = _ui_krn_create_sub_component(menu, ".ToolBarMenuToolbar", UI_ToolBar_Class,
                                         UI_NO_KEYCLASS, kMenuToolbar, &args);
    if (inner != DB_HANDLE_ERROR) put(inner, UI_style_id_Attr, get(tb, UI_style_id_Attr));
  }
  return inner;
}

// ---- Fly-out cascade -------------------------------------------------------------------------

void cascade(DBHandle tb) {
  // The flag keeps repeated size requests from building the cascade twice. It is set before the
  // creations, so after a failed one nothing is tried again until uncascade clears it.
  if (get(tb, kCascaded) != 0) return;
  put(tb, kCascaded, 1);
  DBHandle menu = slot(tb, kFlyMenu);
  if (menu == DB_HANDLE_ERROR) {
    intptr_t words[] = {UI_cmd_update_mode_Attr, 1, 0};
    ui_arg_cursor args(words);
    menu = _ui_krn_create_sub_component(tb, ".ToolBarFlyOutMenu", UI_MenuPane_Class,
                                        UI_NO_KEYCLASS, kFlyMenu, &args);
    if (menu == DB_HANDLE_ERROR) return;
    _ui_krn_create_instance(menu);
    for (DBHandle item : items(tb)) {
      _ui_krn_reparent(item, menu);
      put(item, UI_resized_Attr, 0);
    }
  }
  if (slot(tb, kFlyCascade) == DB_HANDLE_ERROR) {
    const char16_t* label = comp::wtext(tb, UI_label_Attr);
    const char16_t* help = comp::wtext(tb, UI_help_text_Attr);
    intptr_t words[] = {UI_cmd_update_mode_Attr, 1, UI_label_Attr,
                        reinterpret_cast<intptr_t>(label != nullptr ? label : u""),
                        UI_help_text_Attr, reinterpret_cast<intptr_t>(help != nullptr ? help : u""),
                        0};
    ui_arg_cursor args(words);
    const DBHandle c = _ui_krn_create_sub_component(tb, ".ToolBarFlyOutCascade",
                                                    UI_CascadeButton_Class, UI_NO_KEYCLASS,
                                                    kFlyCascade, &args);
    if (c == DB_HANDLE_ERROR) return;
    // The button is tied to its menu before its instance is created.
    put(c, UI_child_menu_id_Attr, static_cast<intptr_t>(menu));
    _ui_krn_create_instance(c);
    _ui_krn_manage_sub_tree(c);
  }
}

// A toolbar inside a FlyOutButton is sensitive as soon as one of its items is: item values 0, 0, 1
// give 1, and no items at all give 0. The items are looked up in the fly-out menu while the
// toolbar is cascaded, so get_size may call this before or after the items move.
void flyout_sensitivity(DBHandle tb) {
  if (!is_flyout(_ui_krn_get_parent(tb))) return;
  int s = 0;
  const DBHandle menu = slot(tb, kFlyMenu);
  for (DBHandle item : items(get(tb, kCascaded) != 0 && menu != DB_HANDLE_ERROR ? menu : tb)) {
    if (get(item, UI_sensitive_Attr, 1) != 0) s = 1;
  }
  // The kernel is notified only on a real change.
  if (s != get(tb, UI_menu_sensitive_Attr, 1)) {
    put(tb, UI_menu_sensitive_Attr, s);
    _ui_krn_notify_sensitivity(tb);
  }
}

// ---- Records ---------------------------------------------------------------------------------

std::vector<Rec> records(DBHandle tb) {
  // Takes stock of every item for flow_layout and brings its managed state in line with its
  // visibility. Items that are not placed still get an entry, so an index here matches the index
  // in items. Of these, private class items are realized and managed without a size, while others
  // are unmanaged.
  std::vector<Rec> out;
  for (DBHandle item : items(tb)) {
    Rec r;
    r.item = item;
    r.placed = placed(item);
    if (!r.placed) {
      if (_ui_krn_is_private_class(item) == 1) {
        if (!realized(item)) _ui_krn_create_instance(item);
        _ui_krn_manage(item);
      } else if (managed(item)) {
        _ui_krn_unmanage(item);
      }
    } else {
      offsets(tb, item, r.o);
      if (managed(item)) {
        int size[2] = {0, 0};
        _ui_krn_get_size(item, size, nullptr);
        r.w = size[0];
        r.h = size[1];
      } else {
        // An item that was not managed yet is managed first, and its size is read from the
        // attributes afterwards.
        _ui_krn_manage_sub_tree(item);
        r.w = get(item, UI_width_Attr);
        r.h = get(item, UI_height_Attr);
      }
    }
    out.push_back(r);
  }
  return out;
}

}  // namespace

// ---- Balanced lines --------------------------------------------------------------------------

std::vector<int> balance(const std::vector<int>& lengths, int k) {
  // Starts with everything on one line and lowers the allowed length step by step, refilling the
  // lines greedily each time, until the entries need more than k lines. With lengths 30, 20, 10
  // and k 2 the bound goes from 60 to 50, giving 2 and 1 entries, then to 30, giving 1 and 2. The
  // next bound fails, so 1 and 2 is the result.
  const int n = static_cast<int>(lengths.size());
  if (k < 1) k = 1;
  std::vector<int> counts{n};
  int m = 0;
  for (int v : lengths) m += v;
  for (;;) {
    const std::vector<int> best = counts;
    const int mbest = m;
    int d = m, start = 0;
    for (int r = 0; r < static_cast<int>(counts.size()); ++r) {
      const int count = counts[r];
      if (r <= k - 2 && count > 0) {
        int line = 0;
        for (int i = start; i < start + count; ++i) line += lengths[i];
        // How far the bound can drop before this line must give up its last entry: the slack of
        // the line plus the length of that entry. The smallest such drop over the lines is the
        // next step; the last allowed line is left out because it has no line to pass entries to.
        int v = m - line + lengths[start + count - 1];
        // Items that are not placed have length 0. When such entries end a full line the drop
        // would be 0 and the search would stall, so earlier entries are added until it is
        // positive.
        for (int i = start + count - 2; v == 0 && i >= start; --i) v += lengths[i];
        d = std::min(d, v);
      }
      start += count;
    }
    const int t = m - d;
    std::vector<int> refill{0};
    int remainder = t, longest = 0, line = 0;
    bool stopped = false;
    for (int i = 0; i < n && !stopped; ++i) {
      remainder -= lengths[i];
      if (remainder < 0) {
        // The entries no longer fit in k lines under this bound, so the partition of the previous
        // round is the answer.
        if (static_cast<int>(refill.size()) == k) {
          stopped = true;
          break;
        }
        refill.push_back(0);
        line = 0;
        // The entry that did not fit opens the new line and is charged to it at once.
        remainder = t - lengths[i];
      }
      ++refill.back();
      line += lengths[i];
      longest = std::max(longest, line);
    }
    // An unchanged bound ends the search as well; this covers an empty list and one whose lengths
    // are all zero.
    if (stopped || t == mbest) return best;
    counts = refill;
    m = longest;
  }
}

namespace {

// ---- Preferred and minimum sizes ---------------------------------------------------------------

void preferred_size(DBHandle tb, int* out) {
  // Measures the whole toolbar and records that as the full size. When ItemVisible is set, the
  // result is then narrowed to the one shown item, while flow_layout keeps working with the full
  // size.
  const bool vert = vertical(tb);
  const char* shown_name = text(tb, UI_item_visible_Attr);
  const bool has_shown = shown_name != nullptr && *shown_name != 0;
  std::vector<Rec> recs;
  int shown = -1;
  for (DBHandle item : items(tb)) {
    Rec r;
    r.item = item;
    // The size is read before the item is managed, since managing can change it. If it did, both
    // the item and the toolbar lose their resized flag and will be laid out again.
    int old[2] = {get(item, UI_width_Attr), get(item, UI_height_Attr)};
    if (!managed(item)) {
      _ui_krn_manage_sub_tree(item);
    } else {
      _ui_krn_manage(item);
    }
    r.placed = placed(item);
    if (r.placed) {
      offsets(tb, item, r.o);
      r.w = get(item, UI_width_Attr);
      r.h = get(item, UI_height_Attr);
      if (old[0] != r.w || old[1] != r.h) {
        put(item, UI_resized_Attr, 0);
        put(tb, UI_resized_Attr, 0);
      }
      if (has_shown && std::strcmp(db_key_name(item), shown_name) == 0) shown = static_cast<int>(recs.size());
    }
    recs.push_back(r);
  }
  // ItemVisible may name an item that is missing or not placed; the first placed item then stands
  // in for it.
  if (has_shown && shown < 0) {
    for (size_t i = 0; i < recs.size() && shown < 0; ++i) {
      if (recs[i].placed) shown = static_cast<int>(i);
    }
  }
  int w = 0, h = 0, shown_line_thickness = 0;
  if (!recs.empty()) {
    std::vector<int> lengths;
    int placed_count = 0;
    for (const Rec& r : recs) {
      // Items that are not placed count as length 0 rather than being left out, so that the line
      // counts from balance can be used as indices into the records.
      lengths.push_back(r.placed ? main_of(r, vert) : 0);
      if (r.placed) ++placed_count;
    }
    if (collapsable(tb)) {
      int k = get(tb, vert ? UI_columns_Attr : UI_rows_Attr, -1);
      // The number of lines is kept between 1 and the number of placed items: Rows 5 with three
      // items gives 3, and an unset value of -1 gives 1.
      k = std::max(1, std::min(k, placed_count));
      const std::vector<int> lines = balance(lengths, k);
      int longest = 0, across = 0, start = 0;
      for (int count : lines) {
        int length = 0, thick = 0;
        for (int i = start; i < start + count; ++i) {
          length += lengths[i];
          if (recs[i].placed) thick = std::max(thick, cross_of(recs[i], vert));
          if (i == shown) shown_line_thickness = thick;
        }
        // Taken once the line is complete, because an item after the shown one can still make the
        // line thicker.
        if (shown >= start && shown < start + count) shown_line_thickness = thick;
        longest = std::max(longest, length);
        across += thick;
        start += count;
      }
      w = vert ? across : longest;
      h = vert ? longest : across;
    } else {
      // The chevron is managed here, but its room is not part of the preferred size; only min_size
      // counts it.
      if (const DBHandle chevron = slot(tb, kChevron); chevron != DB_HANDLE_ERROR && !managed(chevron))
        _ui_krn_manage_sub_tree(chevron);
      int total = 0, thick = 0;
      for (const Rec& r : recs) {
        if (!r.placed) continue;
        total += main_of(r, vert);
        thick = std::max(thick, cross_of(r, vert));
      }
      w = vert ? thick : total;
      h = vert ? total : thick;
    }
  }
  int d[4];
  decor(tb, d);
  w += d[2];
  h += d[3];
  // Stored before the narrowing below, because flow_layout arranges all the items in this size
  // when only one of them is shown.
  put(tb, kFullWidth, w);
  put(tb, kFullHeight, h);
  if (shown >= 0) {
    const Rec& r = recs[shown];
    // An item attached on both sides fills its line, so the toolbar keeps the thickness of that
    // line; otherwise it shrinks to the item. For a horizontal toolbar with a 20 high item in a 28
    // high line, the height before margins is 28 if attached at top and bottom and 20 if not.
    const bool stretch_across = vert ? get(r.item, UI_attach_left_Attr) != 0 && get(r.item, UI_attach_right_Attr) != 0
                                     : get(r.item, UI_attach_top_Attr) != 0 && get(r.item, UI_attach_bottom_Attr) != 0;
    const bool lines = collapsable(tb) && shown_line_thickness > 0;
    if (vert) {
      if (!stretch_across) {
        w = r.o[0] + r.w + r.o[2] + d[2];
      } else if (lines) {
        w = shown_line_thickness + d[2];
      }
      h = r.o[1] + r.h + r.o[3] + d[3];
    } else {
      w = r.o[0] + r.w + r.o[2] + d[2];
      if (!stretch_across) {
        h = r.o[1] + r.h + r.o[3] + d[3];
      } else if (lines) {
        h = shown_line_thickness + d[3];
      }
    }
  }
  out[0] = w;
  out[1] = h;
}

// The smallest useful size depends on the kind of toolbar: a single-line one needs its first
// MinVisibleItems items and room for the chevron, one without Wrap reports its present size, and a
// wrapping one needs room for its largest item.
void min_size(DBHandle tb, int* out) {
  const bool vert = vertical(tb);
  int w = 0, h = 0;
  if (!collapsable(tb)) {
    const DBHandle chevron = slot(tb, kChevron);
    const int cw = chevron != DB_HANDLE_ERROR ? get(chevron, UI_min_width_Attr) : 0;
    const int ch = chevron != DB_HANDLE_ERROR ? get(chevron, UI_min_height_Attr) : 0;
    const int m = get(tb, UI_min_visible_items_Attr);
    int count = 0, along = 0, across = 0;
    for (DBHandle item : items(tb)) {
      if (!placed(item)) continue;
      across = std::max(across, get(item, vert ? UI_width_Attr : UI_height_Attr));
      if (count < m) along += get(item, vert ? UI_height_Attr : UI_width_Attr);
      ++count;
    }
    // The chevron takes room along the line only when some items would be hidden. With
    // MinVisibleItems 1, widths 40, 30, 50 and a 12 wide chevron, the length is 40 + 12 = 52.
    if (count > m) along += vert ? ch : cw;
    across = std::max(across, vert ? cw : ch);
    w = vert ? across : along;
    h = vert ? along : across;
  } else if (get(tb, UI_wrap_Attr, 1) == 0) {
    // The present size already includes margins and decor, hence the return before they are added
    // below.
    out[0] = get(tb, UI_width_Attr);
    out[1] = get(tb, UI_height_Attr);
    return;
  } else {
    // With ItemVisible set only the shown item counts, or the first placed one if the named item
    // cannot be used. Otherwise all placed items are compared, since each may end up alone on a
    // line.
    DBHandle one = DB_HANDLE_ERROR;
    const char* shown = text(tb, UI_item_visible_Attr);
    if (shown != nullptr && *shown != 0) {
      one = shown_item(tb);
      if (one != DB_HANDLE_ERROR && !placed(one)) one = DB_HANDLE_ERROR;
      for (DBHandle item : items(tb)) {
        if (one == DB_HANDLE_ERROR && placed(item)) one = item;
      }
    }
    for (DBHandle item : items(tb)) {
      if (!placed(item) || (one != DB_HANDLE_ERROR && item != one)) continue;
      int o[4];
      offsets(tb, item, o);
      w = std::max(w, get(item, UI_min_width_Attr) + o[0] + o[2]);
      h = std::max(h, get(item, UI_min_height_Attr) + o[1] + o[3]);
    }
  }
  int d[4];
  decor(tb, d);
  out[0] = w + d[2];
  out[1] = h + d[3];
}

// ---- Flow layout -----------------------------------------------------------------------------

int flow_layout(DBHandle tb, int* avail, bool apply, int* wanted) {
  // Runs in three stages: measure the lines, compute positions, then write them to the items if
  // apply is set. Without apply the item positions are not written, but items may still be managed
  // and asked about a smaller size. The size the content needs is returned in wanted, which stays
  // 0 by 0 for a hidden or empty toolbar.
  wanted[0] = wanted[1] = 0;
  const std::vector<DBHandle> children = items(tb);
  if (get(tb, UI_visible_Attr, 1) == 0 || children.empty()) return 0;
  const bool vert = vertical(tb);
  const char* shown_name = text(tb, UI_item_visible_Attr);
  const bool has_shown = shown_name != nullptr && *shown_name != 0;
  int given[2] = {avail[0], avail[1]};
  // With one item shown, all items are still arranged as if the full toolbar were open; the
  // arrangement is shifted later so that the shown item lands at the start.
  if (has_shown) {
    given[0] = get(tb, kFullWidth);
    given[1] = get(tb, kFullHeight);
  }
  int d[4];
  decor(tb, d);
  const int W = given[0] - d[2], H = given[1] - d[3];
  const int along_room = vert ? H : W, across_room = vert ? W : H;
  std::vector<Rec> recs = records(tb);
  const bool fixed_w = get(tb, UI_fixed_width_Attr) != 0, fixed_h = get(tb, UI_fixed_height_Attr) != 0;
  const bool wrap = get(tb, UI_wrap_Attr, 1) != 0;
  // One entry per item is enough, because a line break always leaves at least one item on the line
  // before it.
  std::vector<int> thickness(recs.size() + 1, 0);
  int widest = 0, shown = -1;
  // An item that answers with a size of its own changes the lines already measured, so the
  // measuring starts over. After eight restarts items are no longer asked, which bounds the loop.
  for (int restarts = 0;; ++restarts) {
    if (fixed_w || fixed_h) {
      int cell_w = 0, cell_h = 0, count = 0;
      for (const Rec& r : recs) {
        if (!r.placed) continue;
        cell_w = std::max(cell_w, r.o[0] + r.w + r.o[2]);
        cell_h = std::max(cell_h, r.o[1] + r.h + r.o[3]);
        ++count;
      }
      if (!vert) {
        const int max_w = get(tb, UI_max_width_Attr, -1);
        // Cells are shared out from the room. With 300 by 60, a largest item of 50 by 25, MaxWidth
        // 80 and seven items there are 2 rows and 3 columns; 6 cells are too few, so the columns
        // become 4 and each cell is 300 / 4 = 75 wide.
        const int rows = cell_h > 0 && H / cell_h > 1 ? H / cell_h : 1;
        int columns = max_w >= 1 && W / max_w >= 2 ? W / max_w : 1;
        if (columns * rows < count) columns = (count + rows - 1) / rows;
        cell_w = W / std::max(1, columns);
        if (max_w > 0) cell_w = std::min(cell_w, max_w);
      } else {
        const int max_h = get(tb, UI_max_height_Attr, -1);
        const int columns = cell_w > 0 && W / cell_w > 1 ? W / cell_w : 1;
        int rows = max_h >= 1 && H / max_h >= 2 ? H / max_h : 1;
        if (columns * rows < count) rows = (count + columns - 1) / columns;
        cell_h = H / std::max(1, rows);
        if (max_h > 0) cell_h = std::min(cell_h, max_h);
      }
      for (Rec& r : recs) {
        if (!r.placed) continue;
        // Only the fixed dimension is imposed, and the cell includes the offsets, so they are
        // taken off again.
        if (fixed_w) r.w = cell_w - r.o[0] - r.o[2];
        if (fixed_h) r.h = cell_h - r.o[1] - r.o[3];
      }
    }
    std::fill(thickness.begin(), thickness.end(), 0);
    int x = 0, line = 0, thick = 0, previous = 0;
    widest = 0;
    bool restart = false;
    for (Rec& r : recs) {
      if (!r.placed) continue;
      int a = main_of(r, vert), b = cross_of(r, vert);
      // The start moves on by the length of the previous item only now, so a break can still reset
      // it. In a room of 100, lengths 40, 50, 30 start at 0, 40 and 90; the last would end at 120
      // and goes to the next line, and the widest line is 90.
      x += previous;
      if (x + a > along_room && wrap) {
        if (x > 0) {
          ++line;
          x = 0;
          thick = 0;
        }
        // The item is too long even for a line of its own, so it is asked to fit the room, though
        // never below its own minimum.
        if (a > along_room && restarts < 8) {
          const int lo = vert ? r.o[1] + r.o[3] : r.o[0] + r.o[2];
          const int minimum = get(r.item, vert ? UI_min_height_Attr : UI_min_width_Attr);
          int size[2] = {vert ? r.w : std::max(minimum, along_room - lo),
                         vert ? std::max(minimum, along_room - lo) : r.h};
          // On 0 the array is taken as the item's own choice and the pass is repeated. On another
          // answer the item's attributes are read back and the pass goes on.
          if (_ui_krn_allow_resize(r.item, size) == 0) {
            r.w = size[0];
            r.h = size[1];
            restart = true;
            break;
          }
          r.w = get(r.item, UI_width_Attr);
          r.h = get(r.item, UI_height_Attr);
          a = main_of(r, vert);
          b = cross_of(r, vert);
        }
      }
      widest = std::max(widest, x + a);
      thick = std::max(thick, b);
      thickness[line] = thick;
      previous = a;
    }
    if (!restart) break;
  }
  if (has_shown) {
    for (size_t i = 0; i < recs.size(); ++i) {
      if (recs[i].placed && std::strcmp(db_key_name(recs[i].item), shown_name) == 0) shown = static_cast<int>(i);
    }
    for (size_t i = 0; i < recs.size() && shown < 0; ++i) {
      if (recs[i].placed) shown = static_cast<int>(i);
    }
  }
  int total_thickness = 0;
  for (int t : thickness) total_thickness += t;
  std::vector<int> placed_thickness = thickness;
  // While a resize is being settled, spare room across the lines is shared among them so that
  // stretched items fill the toolbar.
  if (apply && get(tb, UI_in_child_resize_Attr) != 0 && !fixed_w && !fixed_h) {
    const int extra = across_room - total_thickness;
    int lines = 0;
    for (size_t i = 0; i < thickness.size(); ++i) {
      if (thickness[i] > 0) lines = static_cast<int>(i) + 1;
    }
    if (extra > 0 && lines > 0) {
      for (int i = 0; i < lines - 1; ++i) placed_thickness[i] += extra / lines;
      // The last line takes the rounding remainder: 10 spare over three lines gives 3, 3 and 4.
      placed_thickness[lines - 1] += extra - (extra / lines) * (lines - 1);
    }
  }
  // Placement: items past the room go to further lines even without Wrap.
  int x = 0, y = 0, line = 0, previous = 0, ox = 0, oy = 0, item_w = 0, item_h = 0;
  for (size_t i = 0; i < recs.size(); ++i) {
    Rec& r = recs[i];
    if (!r.placed) continue;
    x += previous;
    const int a = main_of(r, vert);
    if (x > 0 && x + a > along_room) {
      x = 0;
      y += placed_thickness[line];
      ++line;
    }
    const int t = placed_thickness[line];
    const int lo = vert ? r.o[0] : r.o[1], hi = vert ? r.o[2] : r.o[3];
    int& size_across = vert ? r.w : r.h;
    const bool low = get(r.item, vert ? UI_attach_left_Attr : UI_attach_top_Attr, 1) != 0;
    const bool high = get(r.item, vert ? UI_attach_right_Attr : UI_attach_bottom_Attr, 1) != 0;
    int pos = y;
    // Position across the line by attachment. For a line of 30, offsets of 2 on each side and an
    // item of 16, the item starts at 7 when attached to neither side, at 12 when only to the far
    // side and at 2 when only to the near side; attached to both, it grows to 26.
    if (!low && !high) {
      pos = y + (t - hi - lo - size_across) / 2;
    } else if (!low) {
      pos = y + t - hi - lo - size_across;
    } else if (high) {
      size_across = t - hi - lo;
    }
    if (vert) {
      r.x = pos + r.o[0];
      r.y = x + r.o[1];
    } else {
      r.x = x + r.o[0];
      r.y = pos + r.o[1];
    }
    // Shifting everything by the negated position puts the shown item at the start of the content
    // area and carries the other items along with it.
    if (static_cast<int>(i) == shown) {
      ox = -r.x;
      oy = -r.y;
      item_w = r.w;
      item_h = r.h;
    }
    previous = a;
  }
  if (apply) {
    for (Rec& r : recs) {
      if (!r.placed) continue;
      const int rx = r.x + d[0] + ox, ry = r.y + d[1] + oy;
      const DBHandle c = r.item;
      // An item that is already resized and sits exactly here only has its values stored, which
      // spares a resize call.
      if (get(c, UI_resized_Attr) != 0 && get(c, UI_x_Attr) == rx && get(c, UI_y_Attr) == ry &&
          get(c, UI_width_Attr) == r.w && get(c, UI_height_Attr) == r.h) {
        put(c, UI_x_Attr, rx);
        put(c, UI_y_Attr, ry);
        put(c, UI_width_Attr, r.w);
        put(c, UI_height_Attr, r.h);
      } else {
        put(c, UI_resized_Attr, 0);
        _ui_krn_resize(c, rx, ry, r.w, r.h);
      }
    }
  }
  // Only the shown item counts for the wanted size, and without its offsets, since the shift
  // removed them from its position too.
  if (shown >= 0) {
    wanted[0] = item_w;
    wanted[1] = item_h;
  } else {
    wanted[0] = vert ? total_thickness : widest;
    wanted[1] = vert ? widest : total_thickness;
  }
  wanted[0] += d[2];
  wanted[1] += d[3];
  return 0;
}

// ---- Chevron layout --------------------------------------------------------------------------

int cut_items(const std::vector<DBHandle>& list, int count, bool vert, int limit, int far_x, int far_y) {
  // Moves items out of sight from the back until one ends within the limit. Returns the lowest
  // index moved, or -1 when none had to go; count is the index just after the last candidate.
  int lowest = -1;
  for (int i = count - 1; i >= 0; --i) {
    const DBHandle c = list[i];
    const int end = vert ? get(c, UI_y_Attr) + get(c, UI_height_Attr) : get(c, UI_x_Attr) + get(c, UI_width_Attr);
    if (end <= limit) break;
    _ui_krn_reposition(c, far_x, far_y);
    lowest = i;
  }
  return lowest;
}

// Lays the items out on a single line and hides those that do not fit, showing the chevron in
// their place. Nothing is reparented into the menu here; chevron_open does that when the menu is
// about to open.
int chevron_layout(DBHandle tb, int w, int h) {
  const bool vert = vertical(tb);
  // Items still parked in the menu from the last opening must be back in the toolbar, or they
  // would be missing from the list measured below.
  if (!chevron_items(tb).empty()) restore_items(tb, -1, kChevronMenu, false);
  const DBHandle chevron = slot(tb, kChevron);
  int limit = vert ? h : w;
  const int c = chevron == DB_HANDLE_ERROR ? 0 : get(chevron, vert ? UI_height_Attr : UI_width_Attr);
  int m[4];
  margins(tb, m);
  const int dl = get(tb, UI_left_decor_dim_Attr), dt = get(tb, UI_top_decor_dim_Attr);
  int px = dl + m[0], py = dt + m[1];
  int first = -1;
  bool overflow = false;
  const std::vector<DBHandle> list = items(tb);
  for (size_t i = 0; i < list.size(); ++i) {
    const DBHandle item = list[i];
    if (!placed(item)) continue;
    int o[4];
    offsets(tb, item, o);
    int size[2] = {0, 0};
    _ui_krn_get_size(item, size, nullptr);
    int x = 0, y = 0, iw = size[0], ih = size[1];
    if (!vert) {
      x = px + o[0];
      const bool top = get(item, UI_attach_top_Attr, 1) != 0, bottom = get(item, UI_attach_bottom_Attr, 1) != 0;
      if (top) {
        y = o[1] + m[1];
        if (bottom) ih = h - o[3] - o[1] - m[1] - m[3];
      } else if (bottom) {
        y = h - ih - o[3] - m[1];
      } else {
        y = py;
      }
    } else {
      y = py + o[1];
      const bool left = get(item, UI_attach_left_Attr, 1) != 0, right = get(item, UI_attach_right_Attr, 1) != 0;
      if (left) {
        x = o[0] + m[0];
        if (right) iw = w - o[2] - o[0] - m[0] - m[2];
      } else if (right) {
        x = w - iw - o[2] - m[0];
      } else {
        x = px;
      }
    }
    const int end = vert ? y + ih : x + iw;
    if (end > limit) {
      _ui_krn_reposition(item, w, h);
      // Room for the chevron is taken only once an item overflows, so earlier items have to be
      // checked again. In a width of 100 with a 12 wide chevron, widths 45, 50, 20 overflow at the
      // third item; the limit drops to 88, the second ends at 95 and is hidden too, so the first
      // hidden index is 1.
      limit -= c;
      const int cut = cut_items(list, static_cast<int>(i), vert, limit, w, h);
      first = cut >= 0 ? cut : static_cast<int>(i);
      overflow = true;
      break;
    }
    put(item, UI_resized_Attr, 0);
    _ui_krn_resize(item, x, y, iw, ih);
    if (!vert) {
      px += o[0] + iw + o[2];
    } else {
      py += o[1] + ih + o[3];
    }
  }
  if (chevron != DB_HANDLE_ERROR) {
    if (overflow) {
      const int cw = get(chevron, UI_width_Attr), ch = get(chevron, UI_height_Attr);
      if (!vert) {
        _ui_krn_resize(chevron, w - cw - m[0], dt + m[1], cw, h - m[1] - m[3]);
      } else {
        _ui_krn_resize(chevron, dl + m[0], h - ch - m[1], w - m[0] - m[2], ch);
      }
    }
    // Visibility is modified only when it differs from what is needed.
    if ((get(chevron, UI_visible_Attr) != 0) != overflow)
      _ui_krn_class_modify(chevron, UI_visible_Attr, overflow ? 1 : 0, 0);
  }
  // An index into the list from items, or -1 when everything fits. chevron_open uses it on a list
  // built the same way, so both must keep the same order.
  put(tb, UI_first_obscured_child_Attr, first);
  return 0;
}

// ---- Negotiation -----------------------------------------------------------------------------

int negotiate(DBHandle tb, int ow, int oh, int nw, int nh, int* result, int* minimum, int* changed,
              int* min_changed) {
  // Settles the toolbar's size from the old one and the wished one, stores it with the new minimum
  // and reports what changed. A position of -32768 marks a toolbar that was never placed; this or
  // a cleared resized flag counts as a change from the outset.
  int ch = get(tb, UI_x_Attr) == -32768 || get(tb, UI_y_Attr) == -32768 || get(tb, UI_resized_Attr) == 0;
  int status = 0;
  // A wished size of -1 means none is known: the present size becomes the old one and a trial
  // layout supplies the wish.
  if (nw == -1 || nh == -1) {
    ow = get(tb, UI_width_Attr);
    oh = get(tb, UI_height_Attr);
    int avail[2] = {ow, oh}, wanted[2] = {0, 0};
    status = flow_layout(tb, avail, false, wanted);
    nw = wanted[0];
    nh = wanted[1];
    if (nw != ow || nh != oh) ch = 1;
  }
  int mn[2];
  min_size(tb, mn);
  // Without Wrap min_size returns the present size, and raising the wish to that would keep the
  // toolbar from ever shrinking.
  if (!(collapsable(tb) && get(tb, UI_wrap_Attr, 1) == 0)) {
    nw = std::max(nw, mn[0]);
    nh = std::max(nh, mn[1]);
  }
  const bool resizeable = get(tb, UI_resizeable_Attr) != 0, vert = vertical(tb);
  int height = oh, width = ow;
  // A toolbar that is not resizeable may still change across its direction, since wrapping adds or
  // removes lines, but not along it. A horizontal one of 200 by 24 that wants 150 by 48 becomes
  // 200 by 48.
  if ((resizeable || !vert) && nh != oh) {
    height = nh;
    ch = 1;
  }
  if ((resizeable || vert) && nw != ow) {
    width = nw;
    ch = 1;
  }
  put(tb, UI_height_Attr, height);
  put(tb, UI_init_height_Attr, height);
  put(tb, UI_width_Attr, width);
  put(tb, UI_init_width_Attr, width);
  // For a placed toolbar that is not resizeable, a wish that differs only along its direction
  // cannot be met, so it is not reported as a change.
  if (!resizeable && get(tb, UI_x_Attr) != -32768 && get(tb, UI_resized_Attr) != 0 &&
      (vert ? nw == ow : nh == oh))
    ch = 0;
  // Computed again after the new size is stored, because the minimum of a toolbar without Wrap is
  // that size.
  min_size(tb, mn);
  const int mc = mn[0] != get(tb, UI_min_width_Attr) || mn[1] != get(tb, UI_min_height_Attr);
  _ui_set_min_size(tb, mn[0], mn[1]);
  if (result != nullptr) {
    result[0] = width;
    result[1] = height;
  }
  if (minimum != nullptr) {
    minimum[0] = mn[0];
    minimum[1] = mn[1];
  }
  if (changed != nullptr) *changed = ch;
  if (min_changed != nullptr) *min_changed = mc;
  return status;
}

// Recalculates a toolbar that keeps a single line. If the size still fits, only the minimum is
// updated; otherwise the toolbar takes the new size, or keeps its present one and arranges its
// items within it. Returns nonzero on failure.
int simple_recalc(DBHandle tb, int* changed, int* min_changed) {
  *changed = *min_changed = 0;
  const int cw = get(tb, UI_width_Attr), ch = get(tb, UI_height_Attr);
  const int omw = get(tb, UI_min_width_Attr), omh = get(tb, UI_min_height_Attr);
  int size[2] = {0, 0}, mn[2] = {0, 0};
  if (get_size(tb, size, mn) != 0) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s: Failed to recalc toolbar size", "toolbar_simple_recalc_size");
    return -1;
  }
  if (size[0] == cw && size[1] == ch) {
    if (mn[0] != omw || mn[1] != omh) {
      _ui_set_min_size(tb, mn[0], mn[1]);
      *min_changed = 1;
    }
    return 0;
  }
  // A toolbar smaller than its new minimum may grow even when it is not resizeable.
  const bool resizeable = get(tb, UI_resizeable_Attr) != 0 || cw < mn[0] || ch < mn[1];
  const DBHandle chevron = slot(tb, kChevron);
  if (resizeable && (chevron == DB_HANDLE_ERROR || get(chevron, UI_visible_Attr) == 0)) {
    _ui_set_component_size(tb, size[0], size[1]);
    _ui_set_min_size(tb, mn[0], mn[1]);
    *changed = 1;
    return 0;
  }
  // The toolbar cannot take the size itself, so the wish is left in the initial size and the items
  // are arranged in the present one.
  put(tb, UI_init_width_Attr, size[0]);
  put(tb, UI_init_height_Attr, size[1]);
  const int current[2] = {cw, ch};
  return _ui_krn_child_resize(tb, current);
}

}  // namespace

// ---- Overflow into the chevron menu --------------------------------------------------------------

std::vector<DBHandle> chevron_items(DBHandle tb) {
  std::vector<DBHandle> out;
  const DBHandle menu = slot(tb, kChevronMenu);
  if (menu == DB_HANDLE_ERROR) return out;
  if (get(tb, UI_popup_type_Attr) != 1) return items(menu);
  // With popup type 1 each overflow toolbar can have a chevron menu of its own, so the chain is
  // followed until a menu holds no toolbar.
  for (DBHandle t = slot(menu, kMenuToolbar); is_toolbar(t);) {
    for (DBHandle item : items(t)) out.push_back(item);
    const DBHandle m = slot(t, kChevronMenu);
    t = m != DB_HANDLE_ERROR ? slot(m, kMenuToolbar) : DB_HANDLE_ERROR;
  }
  return out;
}

void chevron_open(DBHandle tb) {
  // The index left by chevron_layout; when it is -1 nothing is hidden and only the actions below
  // run.
  const int k = get(tb, UI_first_obscured_child_Attr, -1);
  if (k >= 0) {
    const std::vector<DBHandle> list = items(tb);
    DBHandle container = DB_HANDLE_ERROR;
    for (size_t i = static_cast<size_t>(k); i < list.size(); ++i) {
      // The mnemonic is removed while the item is still in the toolbar; take_back sets it again
      // once the item has returned.
      mnemonics(list[i], false);
      if (container == DB_HANDLE_ERROR) container = chevron_container(tb);
      if (container == DB_HANDLE_ERROR) break;
      // An item may not stay realized under a container that is not.
      if (!realized(container)) _ui_krn_unrealize(list[i]);
      _ui_krn_reparent(list[i], container);
    }
  }
  if (_ui_krn_action_is_set(tb, kActPopup) == 1) _ui_krn_do_action(tb, kActPopup);
  if (_ui_krn_action_is_set(tb, kActOpen) == 1) _ui_krn_do_action(tb, kActOpen);
}

// The two kinds of overflow exclude each other here: a cascaded toolbar loses its fly-out parts,
// any other one only takes its chevron items back.
void uncascade(DBHandle tb) {
  if (get(tb, kCascaded) != 0) {
    put(tb, kCascaded, 0);
    restore_items(tb, kFlyCascade, kFlyMenu, true);
  } else if (!chevron_items(tb).empty()) {
    restore_items(tb, -1, kChevronMenu, false);
  }
}

// ---- Methods -------------------------------------------------------------------------------------

int get_size(DBHandle tb, int* size, const void* minimum_out) {
  // The parameter is declared const but written through, so a caller passes either null or two
  // writable integers.
  auto* minimum = static_cast<int*>(const_cast<void*>(minimum_out));
  // Inside a menu, the toolbar of a FlyOutButton appears as a single cascade button, and that
  // button's size is the toolbar's size.
  if (_ui_krn_in_menu(tb, nullptr) == 1 && is_flyout(_ui_krn_get_parent(tb))) {
    flyout_sensitivity(tb);
    cascade(tb);
    const DBHandle c = slot(tb, kFlyCascade);
    size[0] = c != DB_HANDLE_ERROR ? get(c, UI_width_Attr) : 0;
    size[1] = c != DB_HANDLE_ERROR ? get(c, UI_height_Attr) : 0;
    if (minimum != nullptr) {
      minimum[0] = c != DB_HANDLE_ERROR ? get(c, UI_min_width_Attr) : 0;
      minimum[1] = c != DB_HANDLE_ERROR ? get(c, UI_min_height_Attr) : 0;
    }
    return 0;
  }
  // The items have to be back before the measuring, which only sees what the toolbar itself holds.
  uncascade(tb);
  flyout_sensitivity(tb);
  int mn[2];
  preferred_size(tb, size);
  min_size(tb, mn);
  size[0] = std::max(size[0], mn[0]);
  size[1] = std::max(size[1], mn[1]);
  if (minimum != nullptr) {
    minimum[0] = mn[0];
    minimum[1] = mn[1];
  }
  return 0;
}

int resize(DBHandle tb) {
  // Cleared on every entry. Further down it is set before the parent is told of a change, so
  // finding it cleared afterwards shows that this method ran again in between.
  put(tb, UI_resize_horz_Attr, 0);
  if (!realized(tb)) platform_create(tb);
  const int x = get(tb, UI_x_Attr), y = get(tb, UI_y_Attr), w = get(tb, UI_width_Attr),
            h = get(tb, UI_height_Attr);
  int result = 0;
  if (realized(tb)) {
    set_geometry(tb, x, y, w, h);
    if (_ui_krn_in_menu(tb, nullptr) == 1 && is_flyout(_ui_krn_get_parent(tb))) {
      if (const DBHandle c = slot(tb, kFlyCascade); c != DB_HANDLE_ERROR) _ui_krn_resize(c, x, y, w, h);
      return 0;
    }
  }
  if (!collapsable(tb)) {
    chevron_layout(tb, w, h);
  } else {
    const bool in_toolbar = is_toolbar(_ui_krn_get_parent(tb));
    // A toolbar inside another does not negotiate from here. The flag also lets flow_layout share
    // out spare room and keeps relayout from starting in the middle of this pass.
    if (in_toolbar) put(tb, UI_in_child_resize_Attr, 1);
    int avail[2] = {w, h}, wanted[2] = {0, 0};
    result = flow_layout(tb, avail, true, wanted);
    if (!in_toolbar && (wanted[0] != w || wanted[1] != h) && get(tb, UI_in_child_resize_Attr) == 0) {
      put(tb, UI_in_child_resize_Attr, 1);
      const int sx = get(tb, UI_x_Attr), sy = get(tb, UI_y_Attr);
      int got[2], mn[2], changed = 0, min_changed = 0;
      negotiate(tb, w, h, wanted[0], wanted[1], got, mn, &changed, &min_changed);
      if (changed != 0) {
        put(tb, UI_resize_horz_Attr, 1);
        _ui_krn_child_changed(tb);
        // Still set means no nested resize took place, so the position saved before the
        // negotiation is put back.
        if (get(tb, UI_resize_horz_Attr) != 0) {
          put(tb, UI_x_Attr, sx);
          put(tb, UI_y_Attr, sy);
        }
      } else {
        if (min_changed != 0) _ui_krn_child_min_resized(tb);
        const int size[2] = {w, h};
        _ui_krn_child_resize(tb, size);
      }
      put(tb, UI_in_child_resize_Attr, 0);
    }
    if (in_toolbar) put(tb, UI_in_child_resize_Attr, 0);
  }
  if (realized(tb)) {
    const int style = get(tb, UI_style_id_Attr, -1);
    const int id = get(tb, UI_style_part_id_Attr, -1);
    const int p = id != -1 ? id : part(vertical(tb) ? "ToolBarVert" : "ToolBarHorz");
    if (_ui_style_defines_part(style, p, 0) != 0 && _ui_style_get_int(style, p, 0) == 0)
      platform_modify(tb, UI_comp_style_Attr);
  }
  return result;
}

// Returns 1 when the proposed size can stand and 0 when the toolbar settled on another one, which
// is then written over the proposal. A toolbar that is not collapsable accepts any size, as its
// chevron absorbs what does not fit.
int allow_resize(DBHandle tb, const int* proposed) {
  if (!collapsable(tb)) return 1;
  int avail[2] = {proposed[0], proposed[1]}, wanted[2] = {0, 0};
  flow_layout(tb, avail, false, wanted);
  if (wanted[0] == proposed[0] && wanted[1] == proposed[1]) return 1;
  int changed = 0;
  // The kernel's record takes the size the toolbar settles on.
  negotiate(tb, proposed[0], proposed[1], wanted[0], wanted[1], const_cast<int*>(proposed), nullptr,
            &changed, nullptr);
  if (changed == 0) return 1;
  // The size is stored but the items are not laid out for it yet: the
  // parent's resize must reach the toolbar.
  put(tb, UI_resized_Attr, 0);
  return 0;
}

// While redraw is off, a resize is being settled or the toolbar is not managed, only the resized
// flag is cleared. A later call then sees that a layout is still owed, even if the size has not
// changed.
int relayout(DBHandle tb) {
  if (get(tb, UI_redraw_Attr, 1) == 0 || get(tb, UI_in_child_resize_Attr) != 0 || !managed(tb)) {
    put(tb, UI_resized_Attr, 0);
    return 0;
  }
  if (!realized(tb) && realized(_ui_krn_get_parent(tb))) _ui_krn_manage_sub_tree(tb);
  // Read before the measuring, because preferred_size can clear the flag.
  const bool was_resized = get(tb, UI_resized_Attr) != 0;
  int changed = 0, min_changed = 0;
  if (!collapsable(tb)) {
    if (simple_recalc(tb, &changed, &min_changed) != 0) return -1;
    if (changed != 0) return _ui_krn_child_changed(tb);
    if (min_changed != 0) _ui_krn_child_min_resized(tb);
    if (!was_resized) {
      const int size[2] = {get(tb, UI_width_Attr), get(tb, UI_height_Attr)};
      return _ui_krn_child_resize(tb, size);
    }
    return 0;
  }
  // The kernel calls below can come back to this toolbar; with the flag set, a nested relayout or
  // child_min_resized returns without starting a second negotiation.
  put(tb, UI_in_child_resize_Attr, 1);
  const bool never_placed = get(tb, UI_x_Attr) == -32768 || get(tb, UI_y_Attr) == -32768;
  int got[2] = {0, 0};
  negotiate(tb, -1, -1, -1, -1, got, nullptr, &changed, &min_changed);
  int result = 0;
  // The parent has to act when the toolbar was never placed, still owes a layout or changed its
  // size. Otherwise the items are arranged again within the same size.
  if (never_placed || !was_resized || changed != 0) {
    put(tb, UI_resize_horz_Attr, 1);
    result = _ui_krn_child_changed(tb);
  } else {
    if (min_changed != 0) _ui_krn_child_min_resized(tb);
    result = _ui_krn_child_resize(tb, got);
  }
  put(tb, UI_in_child_resize_Attr, 0);
  return result;
}

int child_resized(DBHandle tb, DBHandle child) {
  // Without this the layout could find the child's geometry unchanged and merely store it instead
  // of resizing the child.
  if (live(child) && get(child, UI_visible_Attr, 1) != 0) put(child, UI_resized_Attr, 0);
  return relayout(tb);
}

int child_min_resized(DBHandle tb, DBHandle /*child*/) {
  if (get(tb, UI_redraw_Attr, 1) == 0 || get(tb, UI_in_child_resize_Attr) != 0 || !managed(tb)) return 0;
  put(tb, UI_in_child_resize_Attr, 1);
  // The old minimum is read before it is replaced, because both tests below compare against it.
  const int omw = get(tb, UI_min_width_Attr), omh = get(tb, UI_min_height_Attr);
  int mn[2];
  min_size(tb, mn);
  _ui_set_min_size(tb, mn[0], mn[1]);
  const int w = get(tb, UI_width_Attr), h = get(tb, UI_height_Attr);
  // A toolbar below its old minimum is raised to the new one and the parent is told of the size
  // change; otherwise only a changed minimum is passed on.
  if (w < omw || h < omh) {
    _ui_set_component_size(tb, std::max(w, mn[0]), std::max(h, mn[1]));
    _ui_krn_child_changed(tb);
  } else if (mn[0] != omw || mn[1] != omh) {
    _ui_krn_child_min_resized(tb);
  }
  put(tb, UI_in_child_resize_Attr, 0);
  return 0;
}

}  // namespace tbar
