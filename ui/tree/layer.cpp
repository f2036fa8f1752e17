// The Tree's registration as a layer of the toolkit: its class's set-up
// becomes the kernel's provider of the Tree class.
#include "uikernel/class_ids.h"
#include "uikernel/classes.h"
#include "uikernel/layers.h"
#include "uitree/tree_class.h"

namespace {

void tree_install() { _ui_krn_set_class_provider(UI_Tree_Class, _ui_tree_get_methods); }

}  // namespace

// The linker keeps this object (and the registration beside it) in every
// program that links the Tree.
extern "C" {
ui_layer ui_tree_layer = {"tree", tree_install, nullptr};
}

namespace {
[[maybe_unused]] const int g_registered = ui_layer_register(&ui_tree_layer);
}  // namespace
