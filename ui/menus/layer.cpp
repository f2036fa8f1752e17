// The menus' registration as a layer of the toolkit: the MenuPane,
// CascadeButton, MenuBar, ToolBar and FlyOutButton classes.
#include "uikernel/class_ids.h"
#include "uikernel/classes.h"
#include "uikernel/layers.h"
#include "uimenus/cascade.h"
#include "uimenus/menubar.h"
#include "uimenus/menupane.h"
#include "uimenus/toolbar.h"

namespace {

void menus_install() {
  _ui_krn_set_class_provider(UI_MenuPane_Class, _ui_menu_get_methods);
  _ui_krn_set_class_provider(UI_CascadeButton_Class, _ui_cascadebtn_get_methods);
  _ui_krn_set_class_provider(UI_MenuBar_Class, _ui_menubar_get_methods);
  _ui_krn_set_class_provider(UI_ToolBar_Class, _ui_toolbar_get_methods);
  _ui_krn_set_class_provider(UI_FlyOutButton_Class, _ui_flyout_get_methods);
}

}  // namespace

// The linker keeps this object (and the registration beside it) in every
// program that links the menus.
extern "C" {
ui_layer ui_menus_layer = {"menus", menus_install, nullptr};
}

namespace {
[[maybe_unused]] const int g_registered = ui_layer_register(&ui_menus_layer);
}  // namespace
