// The file viewer: a modeless dialog made at run time for each file shown,
// named by the first free number, living until the user closes it.
#include <string>

#include "file_dialog_internal.h"
#include "fileaccess/zfa.h"
#include "fileaccess/zfaio.h"
#include "publicapi_internal.h"
#include "rtlcore/memmgr.h"
#include "uiresources/respath.h"
#include "uikernel/action_ids.h"
#include "uikernel/attr_ids.h"
#include "uikernel/global_names.h"
#include "uikernel/op_ids.h"

namespace file_viewer {

constexpr const char* kDesktop = "UI Desktop";
constexpr int kModeless = 1;      // UI_MODELESS
constexpr int kDefaultFont = 0;   // UI_DEFAULT_FONT
constexpr int kFixedFont = 5;     // UI_FIXED_FONT
// The most a file shown may hold: a viewer is for reading reports and
// logs, and a text of this size already takes a TextArea a while.
constexpr int64_t kViewerFileCap = int64_t{16} << 20;

// The frame's close box ends the viewer it belongs to.
void close_viewer(void*, void*) {
  char* device = nullptr;
  ui_global_inquire(UI_action_device_Attr, &device, 0);
  // The name is the kernel's own, not a copy.
  const std::string name = device != nullptr ? device : "";
  if (!name.empty()) ui_destroy_device(name.c_str());
}


int view(const char* path, int rows, int columns, int fixed_font) {
  if (path == nullptr || path[0] == 0) return -1;
  char* text = nullptr;
  int length = 0;
  int encoding = 0;
  ZfaReadRefusal refusal;
  // A directory opens for reading on Linux but has no text to show: it is
  // refused as what is not a regular file is, before anything is read.
  if (zfa_read_whole_path_capped(path, "r", kViewerFileCap, &text, &length, &encoding, &refusal) != 0 ||
      text == nullptr) {
    if (refusal.why != plat::FileRefusal::none && refusal.why != plat::FileRefusal::cannot_open)
      _ui_report_refused_file(path, refusal.why, kViewerFileCap, refusal.error);
    freemem(text);
    return -1;
  }
  std::string name;
  for (int i = 1;; ++i) {
    name = "ui_file_dlg_" + std::to_string(i);
    int there = 0;
    ui_global_do_operation(UI_global_component_exist_Op, name.c_str(), name.c_str(), &there);
    if (there == 0) break;
  }
  const char* d = name.c_str();
  const std::u16string label = pub::widen(path);
  if (ui_do_operation(kDesktop, kDesktop, UI_add_component_Op, d, "Dialog", UI_label_Attr, label.c_str(),
                      UI_dialog_style_Attr, kModeless, 0) != 0) {
    freemem(text);
    return -1;
  }
  ui_set_action(d, d, UI_Close_Action, close_viewer, nullptr, nullptr);
  if (ui_do_operation(d, d, UI_add_component_Op, "textarea", "TextArea", UI_columns_Attr, columns, UI_rows_Attr,
                      rows, UI_max_len_Attr, length, UI_font_class_Attr, fixed_font != 0 ? kFixedFont : kDefaultFont,
                      UI_string_Attr, text, UI_editable_Attr, 0, UI_decorated_Attr, 0, UI_grid_row_Attr, 0,
                      UI_grid_col_Attr, 0, 0) != 0) {
    // No half-made viewer stays behind.
    ui_destroy_device(d);
    freemem(text);
    return -1;
  }
  ui_activate_device(d);
  freemem(text);
  return 0;
}

}  // namespace file_viewer

int _ui_file_view_dialog(const char* path, int rows, int columns, int fixed_font) {
  return file_viewer::view(path, rows, columns, fixed_font);
}
