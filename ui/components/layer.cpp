// The basic components' registration as a layer of the toolkit: the
// superclass becomes the base of every class the kernel registers.
#include <cstring>

#include "rtlcore/memmgr.h"
#include "uicomponents/dialog.h"
#include "uicomponents/dialog_blocking.h"
#include "uicomponents/dialog_buttons.h"
#include "uicomponents/drawingarea.h"
#include "uicomponents/display_flags.h"
#include "uicomponents/genclass_rows.h"
// Drag and drop.
#include "uiplatform/dragdrop.h"
#include "uicomponents/checkbutton.h"
#include "uicomponents/label.h"
#include "uicomponents/layout.h"
#include "uicomponents/nakedwindow.h"
#include "uicomponents/pushbutton.h"
#include "uicomponents/radiogroup.h"
#include "uicomponents/scrolledlayout.h"
#include "uicomponents/separator.h"
#include "uicomponents/superclass.h"
#include "uicomponents/window_rows.h"
#include "uikernel/attr_ids.h"
#include "uikernel/class_ids.h"
#include "uikernel/layers.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/window_upcalls.h"
// The generic class methods' focus rows, which the back end answers.
#include "uiplatform/focus.h"
// The redraw list, fonts and the user-data warning, which the back end
// answers for the generic class methods.
#include "uiplatform/fonts.h"
#include "uiplatform/redraw_list.h"
#include "uiplatform/text.h"
#include "uiplatform/textutil.h"
#include "uikernel/styles_upcalls.h"
#include "uiplatform/user_data_warning.h"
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

}  // namespace

// The redraw list, the component fonts and the warning about user data
// left on a component that goes.
ui_genclass_upcalls _ui_components_genclass_rows() {
  ui_genclass_upcalls rows{};
  rows.redraw_list_put = [](DBHandle component) { _ui_redraw_list_add(component); };
  rows.redraw_list_take = [](DBHandle component) { _ui_redraw_list_remove(component); };
  rows.warn_user_data_leak = [](DBHandle component) { _ui_warn_user_data_leak(component); };
  rows.comp_resolve_font = [](DBHandle component) { return _ui_font_attr_changed(component) < 0 ? -1 : 0; };
  rows.comp_reset_font = _ui_comp_reset_font;
  rows.comp_font = [](DBHandle component, int attribute, void* out) {
    const char* name = nullptr;
    int style = 0;
    double size = 0;
    if (_ui_comp_font_info(component, &name, &style, &size) != 0) return -1;
    switch (attribute) {
      case UI_font_name_Attr: {
        const size_t n = std::strlen(name != nullptr ? name : "");
        auto* copy = static_cast<char*>(getmem(n + 1));
        if (copy == nullptr) return -1;
        std::memcpy(copy, name != nullptr ? name : "", n + 1);
        std::memcpy(out, &copy, sizeof copy);
        return 0;
      }
      case UI_font_style_Attr: std::memcpy(out, &style, sizeof style); return 0;
      case UI_font_size_Attr: std::memcpy(out, &size, sizeof size); return 0;
      default: return -1;
    }
  };
  return rows;
}

namespace {

void components_install() {
  _ui_krn_set_superclass_provider(_ui_superclass_get_methods);
  // Focus: the move waiting, the device that may take the focus, and moving
  // on from a component that lost its sensitivity.
  ui_genclass_upcalls focus{};
  focus.focus_deferred = _ui_focus_get_deferred;
  focus.focus_device = _ui_focus_get_device;
  focus.focus_move_on = [](DBHandle component) { _ui_focus_next(component); };
  ui_genclass_upcalls_install(focus);
  ui_genclass_upcalls_install(_ui_components_genclass_rows());
  // Drag and drop: the generic methods reach drag and drop.
  ui_genclass_upcalls_install(_ui_dnd_genclass_rows());
  // The cues a device shows once the keyboard is used.
  ui_window_upcalls window{};
  window.comp_set_display_bits = [](DBHandle component, int bits) {
    if ((bits & 2) != 0) _ui_comp_set_display_bit1(component, 1);
    if ((bits & 8) != 0) _ui_comp_set_display_bit3(component, 1);
  };
  // A component's window, which the kernel moves when it is reparented.
  window.comp_window = _ui_components_comp_window;
  ui_window_upcalls_install(window);
  // What trail playback asks of the window system.
  ui_playback_upcalls_install(_ui_components_playback_rows());
  // The Dialog class's blocking stack, modeless list and blocker.
  ui_window_upcalls_install(_ui_dialog_window_rows());
  // The size groups a dialog keeps for its children.
  ui_platform_upcalls groups{};
  groups._ui_dlg_width_group_size = _ui_dialog_group_width;
  groups._ui_dlg_height_group_size = _ui_dialog_group_height;
  ui_platform_upcalls_install(groups);
  // The component classes.
  _ui_krn_set_class_provider(UI_Label_Class, _ui_label_get_methods);
  _ui_krn_set_class_provider(UI_Layout_Class, _ui_layout_get_methods);
  _ui_krn_set_class_provider(UI_Separator_Class, _ui_separator_get_methods);
  _ui_krn_set_class_provider(UI_PushButton_Class, _ui_pushbtn_get_methods);
  _ui_krn_set_class_provider(UI_StdButton_Class, _ui_pushbtn_get_methods);
  _ui_krn_set_class_provider(UI_Dialog_Class, _ui_dialog_get_methods);
  _ui_krn_set_class_provider(UI_CheckButton_Class, _ui_checkbtn_get_methods);
  _ui_krn_set_class_provider(UI_RadioGroup_Class, _ui_radio_get_methods);
  _ui_krn_set_class_provider(UI_DrawingArea_Class, _ui_drawarea_get_methods);
  _ui_krn_set_class_provider(UI_ScrolledLayout_Class, _ui_scrlayout_get_methods);
  _ui_krn_set_class_provider(UI_NakedWindow_Class, _ui_nakedwin_get_methods);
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
