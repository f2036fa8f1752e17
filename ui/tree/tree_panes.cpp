// The Tree's scroll bars following its view.
#include "uitree/tree_panes.h"

#include <cstdint>

#include "graph_internal.h"
#include "uikernel/attr.h"
#include "uitree/graph.h"
#include "uitree/tree_platform.h"

namespace {

constexpr int kSensitive = 5;
constexpr int kBarValue = 115;
constexpr int kBarMaximum = 117;
constexpr int kBarIntervals = 127;
constexpr int kBarRedraw = 137;
constexpr int kBarPage = 248;

void put_bar(DBHandle bar, int id, int value) {
  _ui_attr_modify_int(bar, id, reinterpret_cast<const void*>(static_cast<intptr_t>(value)));
}

}  // namespace

int _ui_tree_set_scrollbar_values(uiTreeData* data, int bar, int enabled) {
  uiGraphTop* graph = data != nullptr ? data->graph : nullptr;
  if (graph == nullptr || _ui_tree_scrollbar_following() != 0) return 0;
  const DBHandle scrollbar = tree_scrollbar(graph->component, bar);
  if (scrollbar == DB_HANDLE_ERROR) return 0;
  const int sensitive =
      enabled != 0 && _ui_attr_retrieve_int(graph->component, kSensitive) != 0 ? 1 : 0;
  if ((_ui_attr_retrieve_int(scrollbar, kSensitive) != 0 ? 1 : 0) != sensitive)
    put_bar(scrollbar, kSensitive, sensitive);
  if (sensitive == 0) return 0;
  int value = 0, page = 0, range = 0;
  if (bar == 0) {
    value = graph->scroll_x, page = graph->window_width - graph->vbar_width,
    range = graph->canvas_width;
  } else if (bar == 1) {
    value = data->attr_offset, page = data->attr_width - graph->attr_vbar_width,
    range = data->columns_width;
  } else {
    value = graph->scroll_y_max - graph->scroll_y, page = graph->window_height - graph->hbar_height;
    range = graph->canvas_height;
  }
  if (range < 1) range = 1;
  if (page < 1) page = 1;
  const int old_range = _ui_attr_retrieve_int(scrollbar, kBarMaximum);
  const int old_page = _ui_attr_retrieve_int(scrollbar, kBarPage);
  if (old_range == old_page && range == page) return 0;
  if (range != old_range) {
    put_bar(scrollbar, kBarRedraw, 0);
    put_bar(scrollbar, kBarMaximum, range);
    put_bar(scrollbar, kBarIntervals, range);
    put_bar(scrollbar, kBarPage, page);
    put_bar(scrollbar, kBarValue, value);
    put_bar(scrollbar, kBarRedraw, 1);
  } else if (page != old_page) {
    put_bar(scrollbar, kBarRedraw, 0);
    put_bar(scrollbar, kBarPage, page);
    put_bar(scrollbar, kBarValue, value);
    put_bar(scrollbar, kBarRedraw, 1);
  } else if (value != _ui_attr_retrieve_int(scrollbar, kBarValue)) {
    put_bar(scrollbar, kBarValue, value);
  }
  return 0;
}
