// Text files read whole and the name arrays of tabs and menu bars emptied.
#include <cstdio>
#include <cstring>
#include <string>

#include "coreservices/dbg.h"
#include "intl/utf8.h"
#include "rtlcore/memmgr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/uimsg.h"
#include "uiresources/mgr_text.h"
#include "uiresources/respath.h"

char* _ui_read_text_file(const char* path, int* size) {
  if (size != nullptr) *size = 0;
  WCHAR* wide = path != nullptr ? btk_native_to_wide_dup(path) : nullptr;
  std::string whole;
  const int read = wide != nullptr ? _ui_read_file_wide(wide, UI_TEXT_FILE_CAP, &whole) : -1;
  freemem(wide);
  if (read != 0) {
    stdio_redirect_fprintf(stderr, "Could not open file '%s'\n", path != nullptr ? path : "");
    return nullptr;
  }
  char* out = static_cast<char*>(getmem(whole.size() + 1));
  if (out == nullptr) return nullptr;
  std::memcpy(out, whole.data(), whole.size());
  out[whole.size()] = '\0';
  if (size != nullptr) *size = static_cast<int>(whole.size());
  return out;
}

namespace {

// Deletes every element of an array value; false when that failed.
bool mt_empty_array(DBHandle value) {
  int count = 0;
  if (db_value_info_count(value, &count) == 0) return false;
  return count == 0 || db_remove_from_value_array(value, 0, count) == 1;
}

}  // namespace

int clean_arrays(DBHandle key, DBHandle out[4]) {
  static const struct {
    int id, type;
    const char* what;
  } kArrays[] = {
      {UI_names_Attr, DB_TYPE_ASCII_ARRAY, "name"},
      {UI_labels_Attr, DB_TYPE_WCHAR_ARRAY, "label"},
      {UI_item_image_Attr, DB_TYPE_ASCII_ARRAY, "image"},
      {UI_item_help_text_Attr, DB_TYPE_WCHAR_ARRAY, "help-text"},
  };
  static const char* const kPlural[] = {"names", "labels", "images", "help-text"};
  for (int i = 0; i < 4; ++i) {
    DBHandle value = db_value_by_name(key, kArrays[i].id);
    if (value == DB_HANDLE_ERROR) {
      value = db_add_value(key, kArrays[i].id, kArrays[i].type, nullptr, 0);
      if (value == DB_HANDLE_ERROR) {
        _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to add new %s arrays for tab group", "clean_arrays", kPlural[i]);
        return -1;
      }
    } else {
      int count = 0;
      if (db_value_info_count(value, &count) == 0) {
        _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to inquire existing %s array info from tabs", "clean_arrays",
                      kArrays[i].what);
        return -1;
      }
      if (!mt_empty_array(value)) {
        _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to clean out existing %s array info from tabs", "clean_arrays",
                      kArrays[i].what);
        return -1;
      }
    }
    if (out != nullptr) out[i] = value;
  }
  for (const int colours : {UI_item_foreground_colors_Attr, UI_item_background_colors_Attr}) {
    const DBHandle value = db_value_by_name(key, colours);
    if (value != DB_HANDLE_ERROR && !mt_empty_array(value)) return -1;
  }
  return 0;
}
