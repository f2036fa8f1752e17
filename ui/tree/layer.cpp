// The Tree's registration as a layer of the toolkit: its class's set-up
// becomes the kernel's provider of the Tree class.
#include "uikernel/class_ids.h"
#include "uikernel/classes.h"
#include "uikernel/layers.h"
#include "uitree/tree_class.h"
#include "uitree/tree_platform.h"
#include "tree_window_internal.h"

namespace {

void tree_install() {
  _ui_krn_set_class_provider(UI_Tree_Class, _ui_tree_get_methods);
  // The windows' rows (display type 2) and the views' (windowless).
  _ui_graph_set_sysdep(2, tree_window_graph_row());
  _ui_tree_set_sysdep(2, tree_window_row());
  _ui_graph_set_sysdep(4, tree_view_graph_row());
  _ui_tree_set_sysdep(4, tree_view_row());
}

}  // namespace

// The linker keeps this object (and the registration beside it) in every
// program that links the Tree.
extern "C" {
ui_layer ui_tree_layer = {"tree", tree_install, nullptr};
}

namespace {
[[maybe_unused]] const int g_registered = ui_layer_register(&ui_tree_layer);
}  // namespace
