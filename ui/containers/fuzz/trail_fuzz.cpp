// Arbitrary Update lines replayed on a ScrollBar of the toolkit started
// without graphics: whatever a line holds, the position stays in the
// range, on the grid of its intervals and within the page.
#include <cstddef>
#include <cstdint>
#include <string>

#include "scrollbar_internal.h"
#include "uikernel/actions.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/event_loop.h"
#include "uikernel/manage.h"
#include "uikernel/platform_upcalls.h"
#include "uiresources/mgr_devices.h"
#include "uiresources/trail.h"

namespace {

DBHandle g_bar = DB_HANDLE_ERROR;

// Messages of refused values would swamp the run.
const char* options(const char* name) {
  return std::string(name) == "UI_MSG_AUDIENCE" ? "" : nullptr;
}

DBHandle find(DBHandle root, const char* name) {
  for (DBHandle k = db_first_subkey(root); k != DB_HANDLE_ERROR; k = db_next_subkey(root, k)) {
    if (std::string(db_key_name(k)) == name) return k;
    if (const DBHandle found = find(k, name); found != DB_HANDLE_ERROR) return found;
  }
  return DB_HANDLE_ERROR;
}

void check(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ui_platform_upcalls p{};
  p._ui_getenv_hidden = options;
  ui_platform_upcalls_install(p);
  std::string args[] = {"fuzz", "-nographics"};
  char* argv[] = {args[0].data(), args[1].data(), nullptr};
  int argc = 2;
  _ui_parse_options(&argc, argv);
  check(_ui_initialize(&argc, argv, "Fuzz", "sbarfuzz") == 0);
  // An inverted range whose step is not a whole number.
  const DBHandle d = _ui_mgr_create_device_from_string(
      "fz", "fz.res",
      "(Dialog fz (Components (ScrollBar sb)) (Resources (.Layout (Grid (Rows 1) (Cols 1) sb)) "
      "(sb.MinInteger 100) (sb.MaxInteger -7) (sb.Intervals 13) (sb.PageIntervals 4) (sb.Integer "
      "50)))",
      0);
  check(d != DB_HANDLE_ERROR);
  _ui_mgr_manage("fz");
  g_bar = find(d, "sb");
  check(g_bar != DB_HANDLE_ERROR);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::u16string line = u"~ Update `fz` `sb` ";
  for (size_t i = 0; i < size && data[i] != 0; ++i) line += static_cast<char16_t>(data[i]);
  line += u"\n";
  _ui_trail_replay_line(line.c_str());
  while (_ui_process_queued_action() != 0) {}
  const int value = _ui_attr_retrieve_int(g_bar, UI_integer_Attr);
  check(value >= -7 && value <= 100);
  check(sbar::snapped(g_bar, value) == value);
  return 0;
}
