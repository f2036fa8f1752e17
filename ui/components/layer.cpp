// The basic components' registration as a layer of the toolkit: the
// superclass becomes the base of every class the kernel registers.
#include "uicomponents/label.h"
#include "uicomponents/layout.h"
#include "uicomponents/pushbutton.h"
#include "uicomponents/separator.h"
#include "uicomponents/superclass.h"
#include "uikernel/layers.h"
// The generic class methods' focus rows, which the back end answers.
#include "uiplatform/focus.h"
#include "uiplatform/text.h"
#include "uiplatform/textutil.h"
#include "uikernel/styles_upcalls.h"
#include "uiresources/genclass_upcalls.h"

namespace {

// The neutral caption layout measures labels with the back end's text.
int measure(DBHandle font, const char16_t* text, int* width, int* height) {
  SIZE size{};
  if (_ui_text_extent(text, UI_TEXT_ALL, 0, font, &size) != 0) return -1;
  *width = size.cx;
  *height = size.cy;
  return 0;
}

void components_install() {
  _ui_krn_set_superclass_provider(_ui_superclass_get_methods);
  // Focus: the move waiting, the device that may take the focus, and moving
  // on from a component that lost its sensitivity.
  ui_genclass_upcalls focus{};
  focus.focus_deferred = _ui_focus_get_deferred;
  focus.focus_device = _ui_focus_get_device;
  focus.focus_move_on = [](DBHandle component) { _ui_focus_next(component); };
  ui_genclass_upcalls_install(focus);
  // The component classes.
  _ui_krn_set_class_provider(10, _ui_label_get_methods);
  _ui_krn_set_class_provider(11, _ui_layout_get_methods);
  _ui_krn_set_class_provider(25, _ui_separator_get_methods);
  _ui_krn_set_class_provider(20, _ui_pushbtn_get_methods);
  _ui_krn_set_class_provider(29, _ui_pushbtn_get_methods);
  _ui_caption_set_measure(measure);
}

}  // namespace

// The linker keeps this object (and the registration beside it) in every
// program that links the basic components.
extern "C" {
ui_layer ui_components_layer = {"components", components_install, nullptr};
}

namespace {
[[maybe_unused]] const int g_registered = ui_layer_register(&ui_components_layer);
}  // namespace
