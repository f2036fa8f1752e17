// The Tree's platform rows of the display modes without windows, and the
// callback through which its scroll bars move the view.
#include "uitree/tree_platform.h"

#include "graph_internal.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/event_loop.h"
#include "uitree/graph.h"
#include "uitree/tree_select.h"

namespace {

// All eleven entries are filled by position from one GraphConstant answer, so a field added to
// ui_tree_sysdep without a matching entry here would be left null.
template <int Answer>
constexpr ui_tree_sysdep tree_constant_row() {
  using C = GraphConstant<Answer>;
  return {C::answer, C::answer, C::answer, C::answer, C::answer, C::answer,
          C::answer, C::answer, C::answer, C::answer, C::answer};
}

// Without graphics there is nothing to do; the window systems of modes 1
// and 3 are not built and refuse everything.
constexpr ui_tree_sysdep kTreeNoGraphics = tree_constant_row<0>();
constexpr ui_tree_sysdep kTreeRefused = tree_constant_row<-1>();

// Indexed by display mode. The null rows at 2 and 4 stay empty until _ui_tree_set_sysdep stores
// one.
const ui_tree_sysdep* g_rows[GRAPH_DISPLAY_MODES] = {&kTreeNoGraphics, &kTreeRefused, nullptr,
                                                     &kTreeRefused, nullptr};

bool g_following = false;

}  // namespace

// The pointer is kept, not the contents, so the row must outlive its stay in the table. The
// previous row is returned so a caller can put it back; null means either an empty slot or a mode
// out of range.
const ui_tree_sysdep* _ui_tree_set_sysdep(int mode, const ui_tree_sysdep* row) {
  if (mode < 0 || mode >= GRAPH_DISPLAY_MODES) return nullptr;
  const ui_tree_sysdep* before = g_rows[mode];
  g_rows[mode] = row;
  return before;
}

const ui_tree_sysdep* _ui_tree_get_sysdep(int mode) {
  return mode >= 0 && mode < GRAPH_DISPLAY_MODES ? g_rows[mode] : nullptr;
}

const ui_tree_sysdep* _ui_tree_sysdep() { return _ui_tree_get_sysdep(_ui_sysdep_index()); }

int tree_scroll_attr(uiTreeData* data, int kind, int amount) {
  const ui_tree_sysdep* row = _ui_tree_sysdep();
  return row != nullptr && row->scroll_attr != nullptr ? row->scroll_attr(data, kind, amount) : 0;
}

int _ui_tree_scrollbar_following() { return g_following ? 1 : 0; }

uiTreeData* tree_data_of(DBHandle component) {
  return static_cast<uiTreeData*>(_ui_attr_retrieve_ptr(component, UI_TREE_ATTR_TREE));
}

// The retrieve returns the number of sub-components, so a bar equal to or above it is refused
// before the array is indexed.
DBHandle tree_scrollbar(DBHandle component, int bar) {
  DBHandle* bars = nullptr;
  if (bar < 0 || bar > 2 || _ui_attr_retrieve(component, UI_sub_components_Attr, &bars) <= bar ||
      bars == nullptr) {
    return DB_HANDLE_ERROR;
  }
  return bars[bar];
}

// Bar 0 moves the graph sideways, 1 the attribute columns, 2 the rows. The graph takes
// differences, not positions: with scroll_y_max 500, value 120 and scroll_y 300, the vertical move
// is 80.
int _ui_tree_scrollbar_changed(DBHandle component, int bar) {
  uiTreeData* data = tree_data_of(component);
  uiGraphTop* graph = data != nullptr ? data->graph : nullptr;
  const DBHandle scrollbar = tree_scrollbar(component, bar);
  if (graph == nullptr || scrollbar == DB_HANDLE_ERROR) return 0;
  const int value = _ui_attr_retrieve_int(scrollbar, UI_integer_Attr);
  // Restoring the earlier value instead of false keeps the mark set when one bar change runs
  // inside another.
  const bool was = g_following;
  g_following = true;
  if (bar == 0) {
    _ui_graph_process_h_scroll(graph, value - graph->scroll_x);
  } else if (bar == 1) {
    // The upper limit is applied before zero, so a negative attr_offset_max still ends at 0.
    int offset = value < data->attr_offset_max ? value : data->attr_offset_max;
    if (offset < 0) offset = 0;
    const int old = data->attr_offset;
    data->attr_offset = offset;
    // The amount is old minus new: going from offset 30 to 50 passes -20.
    tree_scroll_attr(data, UI_TREE_SCROLL_ATTR_HORIZONTAL, old - offset);
    if (data->panes != nullptr && data->panes->update_scrollbars != nullptr)
      data->panes->update_scrollbars(data, 0);
    const ui_tree_sysdep* row = _ui_tree_sysdep();
    if (row != nullptr && row->invalidate_headers != nullptr) row->invalidate_headers(data);
  } else {
    // The vertical bar counts from the bottom.
    _ui_graph_process_v_scroll(graph, 3, graph->scroll_y_max - value - graph->scroll_y);
  }
  g_following = was;
  return 0;
}
