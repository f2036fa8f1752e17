// The text components' registration as a layer of the toolkit: the kernel
// asks the TextArea's set-up when it registers class 32, the List's for
// class 12, the InputPanel's for class 9, the Table's for class 31.
#include "uikernel/class_ids.h"
#include "uikernel/classes.h"
#include "uikernel/layers.h"
#include "uitextcomponents/inputpanel.h"
#include "uitextcomponents/list.h"
#include "uitextcomponents/table.h"
#include "uitextcomponents/textarea.h"

namespace {

void textcomponents_install() {
  _ui_krn_set_class_provider(UI_TextArea_Class, _ui_textarea_get_methods);
  _ui_krn_set_class_provider(UI_List_Class, _ui_list_get_methods);
  _ui_krn_set_class_provider(UI_InputPanel_Class, _ui_input_get_methods);
  _ui_krn_set_class_provider(UI_Table_Class, _ui_table_get_methods);
}

}  // namespace

// The linker keeps this object (and the registration beside it) in every
// program that links the text components.
extern "C" {
ui_layer ui_textcomponents_layer = {"textcomponents", textcomponents_install, nullptr};
}

namespace {
[[maybe_unused]] const int g_registered = ui_layer_register(&ui_textcomponents_layer);
}  // namespace
