// The containers' registration as a layer of the toolkit: their classes'
// set-up functions (the desktop's among them) become the kernel's providers.
#include "uicontainers/browserwindow.h"
#include "uicontainers/desktop.h"
#include "uicontainers/dock.h"
#include "uicontainers/gifwindow.h"
#include "uicontainers/htmlwindow.h"
#include "uicontainers/optionmenu.h"
#include "uicontainers/pholder.h"
#include "uicontainers/progressbar.h"
#include "uicontainers/sash.h"
#include "uicontainers/scrollbar.h"
#include "uicontainers/shadow.h"
#include "uicontainers/slider.h"
#include "uicontainers/spinbox.h"
#include "uicontainers/tab.h"
#include "uicontainers/thumbwheel.h"
#include "uicontainers/userdefined.h"
#include "uicontainers/zglwindow.h"
#include "uikernel/class_ids.h"
#include "uikernel/classes.h"
#include "uikernel/layers.h"
#include "uikernel/user_class.h"

namespace {

// Hands the kernel one set-up function for each class id. A new container needs its row here as
// well as its header above; without the row its set-up function is not given to the kernel.
void containers_install() {
  _ui_krn_set_class_provider(UI_Desktop_Class, _ui_desktop_get_methods);
  _ui_krn_set_class_provider(UI_ScrollBar_Class, _ui_scrollbar_get_methods);
  _ui_krn_set_class_provider(UI_PHolder_Class, _ui_pholder_get_methods);
  // Classes that an application registers share one method set, so a single provider without a
  // class id serves them.
  _ui_krn_set_user_class_provider(_ui_userdef_get_methods);
  _ui_krn_set_class_provider(UI_Tab_Class, _ui_tab_get_methods);
  _ui_krn_set_class_provider(UI_OptionMenu_Class, _ui_option_get_methods);
  _ui_krn_set_class_provider(UI_ProgressBar_Class, _ui_progressbar_get_methods);
  _ui_krn_set_class_provider(UI_Slider_Class, _ui_slider_get_methods);
  _ui_krn_set_class_provider(UI_SpinBox_Class, _ui_spinbox_get_methods);
  _ui_krn_set_class_provider(UI_ThumbWheel_Class, _ui_thumbwheel_get_methods);
  _ui_krn_set_class_provider(UI_Shadow_Class, _ui_shadow_get_methods);
  _ui_krn_set_class_provider(UI_Sash_Class, _ui_sash_get_methods);
  _ui_krn_set_class_provider(UI_Dock_Class, _ui_dock_get_methods);
  _ui_krn_set_class_provider(UI_GifWindow_Class, _ui_gifwin_get_methods);
  _ui_krn_set_class_provider(UI_BrowserWindow_Class, _ui_browserwin_get_methods);
  _ui_krn_set_class_provider(UI_ZGLWindow_Class, _ui_zglwin_get_methods);
  _ui_krn_set_class_provider(UI_HTMLWindow_Class, _ui_htmlwin_get_methods);
}

}  // namespace

// The linker keeps this object (and the registration beside it) in every
// program that links the containers.
extern "C" {
// The record names the layer and its install function. It is passed on by address, so it has to be
// an object of static storage and not a temporary.
ui_layer ui_containers_layer = {"containers", containers_install, nullptr};
}

namespace {
// The registration runs as a side effect of initialising this constant, during static
// initialisation and without a call from elsewhere. The value is not read again, hence
// maybe_unused. The record is defined above it in the same source, so it is initialised before its
// address is handed over.
[[maybe_unused]] const int g_registered = ui_layer_register(&ui_containers_layer);
}  // namespace
