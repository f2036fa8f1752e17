// A Tree in the toolkit's drag and drop: the drag detection armed by a
// press on a node and asked by the motion after it, whether the Tree is
// the drop target under the pointer, and the desktop's drag feedback,
// which is taken away while the Tree draws under it and shown again after.
#include "graph_internal.h"
#include "tree_ops_internal.h"
#include "tree_window_internal.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/classes.h"
#include "uikernel/op_ids.h"
#include "uiplatform/dragdrop.h"
#include "uiplatform/view_tree.h"

namespace tree_drag {

bool drag_component(const uiGraphTop* graph) { return graph->component != DB_HANDLE_ERROR && graph->component != 0; }

// The desktop inverts its cached rectangles again: shown feedback goes,
// taken feedback comes back.
void toggle_feedback() {
  const DBHandle desktop = _ui_krn_get_desktop();
  if (desktop == DB_HANDLE_ERROR || desktop == 0) return;
  _ui_krn_class_do_operation(desktop, UI_fill_rects_Op, static_cast<void*>(nullptr), -1);
}

// The feedback lies over the Tree only while it is the drag's target; a
// Tree that does not draw now leaves it alone.
bool under_feedback(DBHandle c) {
  return c != DB_HANDLE_ERROR && c != 0 && _ui_dnd_target() == c && _ui_attr_retrieve_int(c, UI_tree_redraw_Attr) != 0;
}

}  // namespace tree_drag

using namespace tree_drag;

void tree_drag_arm(uiGraphTop* graph, int, int, const int* rect) {
  if (!drag_component(graph)) return;
  const ui_arg_rect armed{rect[0], rect[1], rect[2], rect[3]};
  _ui_dnd_arm(graph->component, &armed);
}

int tree_drag_starts(uiGraphTop* graph, int x, int y) {
  return drag_component(graph) && _ui_dnd_check_start(graph->component, x, y) == 0 ? 1 : 0;
}

int tree_drop_target(uiGraphTop* graph) { return drag_component(graph) && _ui_dnd_target() == graph->component ? 1 : 0; }

void tree_drag_feedback(uiGraphTop*) { toggle_feedback(); }

TreeFeedbackHidden::TreeFeedbackHidden(DBHandle c, bool wanted) : hidden_(wanted && under_feedback(c)) {
  if (hidden_) toggle_feedback();
}

TreeFeedbackHidden::~TreeFeedbackHidden() {
  if (hidden_) toggle_feedback();
}

void tree_drag_release_pane(DBHandle c) {
  // The press grabbed the node pane's view; the drag's release went to the
  // drag instead, so the views still hold the button down: both end here.
  uiTreeWinData* win = tree_win_of(c);
  if (win == nullptr || !win->views || win->body == nullptr) return;
  if (_ui_view_get_grab() == static_cast<ui_view_t*>(win->body)) _ui_view_set_grab(nullptr, 0);
}
