// The basic components' registration as a layer of the toolkit: the
// superclass becomes the base of every class the kernel registers.
#include "uicomponents/superclass.h"
#include "uikernel/layers.h"

namespace {

void components_install() { _ui_krn_set_superclass_provider(_ui_superclass_get_methods); }

}  // namespace

// The linker keeps this object (and the registration beside it) in every
// program that links the basic components.
extern "C" {
ui_layer ui_components_layer = {"components", components_install, nullptr};
}

namespace {
[[maybe_unused]] const int g_registered = ui_layer_register(&ui_components_layer);
}  // namespace
