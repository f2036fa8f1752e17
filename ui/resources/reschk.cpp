// The resource checker.
#include "uiresources/reschk.h"

#include <cstdio>
#include <string>

#include "uiresources/resarrays.h"
#include "uiresources/reslink.h"
#include "uiresources/respath.h"
#include "uiresources/restext.h"

int _ui_check_resource_file(const char* path) {
  // The dialog is named by the file's name without its directory and extension.
  std::string name = path != nullptr ? path : "";
  const size_t slash = name.find_last_of('/');
  if (slash != std::string::npos) name.erase(0, slash + 1);
  const size_t dot = name.find_last_of('.');
  if (dot != std::string::npos) name.erase(dot);
  if (name.empty()) {
    std::fputs("File name/path error\n", stderr);
    return 0;
  }
  std::string text;
  if (_ui_read_file(path, UI_TEXT_FILE_CAP, &text) != 0) {
    std::fprintf(stderr, "Failed to open resource file: %s\n", path);
    return 0;
  }
  ui_res_context ctx;
  ui_res_node* tree = nullptr;
  int good = 0;
  if (_ui_res_init_context(&ctx) != 0 || _ui_parse_for_check(path, text, &ctx, &tree, 0) != 0) {
    std::fprintf(stderr, "Failed to parse resource file: %s\n", path);
    if (!ctx.includes.empty()) {
      std::fputs("Failed to open included file, make sure that UI_RESCHK_RES_DIRECTORY is set\n", stderr);
    }
  } else if (tree != nullptr && tree->subtype == UI_RES_T_DIALOG && tree->text != name) {
    std::fprintf(stderr, "The Dialog name doesn't match the resource file name: %s\n", path);
  } else {
    good = _ui_check_array_counts(tree) == 0 ? 1 : 0;
  }
  _ui_res_reset_context(&ctx);
  return good;
}
