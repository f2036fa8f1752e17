// Arbitrary trail lines replayed on the containers of the toolkit started
// without graphics; the first byte picks the class ('s': a Shadow's button
// line, the second byte picking the button action; else even: the
// ScrollBar's Update, odd: the desktop's Move). Whatever a line holds, a
// ScrollBar's position stays in the range, on the grid of its intervals and
// within the page, and the desktop's and the shadow's target is the
// component the line names with an offset its size bounds, or none with no
// offset.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "scrollbar_internal.h"
#include "uikernel/action_ids.h"
#include "uikernel/actions.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/classes.h"
#include "uikernel/event_loop.h"
#include "uikernel/manage.h"
#include "uikernel/op_ids.h"
#include "uikernel/operations.h"
#include "uikernel/relations.h"
#include "uikernel/platform_upcalls.h"
#include "uiresources/mgr_devices.h"
#include "uiresources/trail.h"

namespace {

DBHandle g_bar = DB_HANDLE_ERROR;
DBHandle g_button = DB_HANDLE_ERROR;
DBHandle g_desktop = DB_HANDLE_ERROR;
DBHandle g_shadow = DB_HANDLE_ERROR;
const char* const kButtonLines[] = {"LButtonArm", "LButtonDisarm", "LButtonActivate", "LButtonDblClk",
                                    "MButtonArm", "MButtonDisarm", "MButtonActivate", "MButtonDblClk",
                                    "RButtonArm", "RButtonDisarm", "RButtonActivate", "RButtonDblClk"};
// The desktop's target and its offset.
constexpr int kTargetAttr = 576, kTargetXAttr = 577, kTargetYAttr = 578;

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

void set(DBHandle c, int attribute, intptr_t value) {
  _ui_attr_modify_int(c, attribute, reinterpret_cast<const void*>(value));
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
  // An inverted range whose step is not a whole number, and a button of
  // a known width as the desktop's target.
  const DBHandle d = _ui_mgr_create_device_from_string(
      "fz", "fz.res",
      "(Dialog fz (Components (ScrollBar sb) (PushButton pb)) (Resources (.Layout (Grid (Rows 1) (Cols 1 1) "
      "sb pb)) (sb.MinInteger 100) (sb.MaxInteger -7) (sb.Intervals 13) (sb.PageIntervals 4) (sb.Integer "
      "50)))",
      0);
  check(d != DB_HANDLE_ERROR);
  _ui_mgr_manage("fz");
  g_bar = find(d, "sb");
  g_button = find(d, "pb");
  g_desktop = _ui_krn_get_desktop();
  check(g_bar != DB_HANDLE_ERROR && g_button != DB_HANDLE_ERROR && g_desktop != DB_HANDLE_ERROR);
  set(g_button, UI_width_Attr, 400);
  set(g_button, UI_height_Attr, 30);
  // A shadow over the button, whose button lines carry their target.
  check(_ui_krn_do_operation(d, UI_add_component_Op, "sh", "Shadow", UI_component_Attr, "pb", 0) == 0);
  g_shadow = find(d, "sh");
  check(g_shadow != DB_HANDLE_ERROR);
  return 0;
}

namespace {

// The target a line named (the dialog itself among them), with an offset a
// thousandth of its size bounds for each unit of an int; none has no offset.
void check_target(DBHandle c) {
  const auto target = static_cast<DBHandle>(_ui_attr_retrieve_int(c, kTargetAttr));
  const int64_t x = _ui_attr_retrieve_int(c, kTargetXAttr);
  const int64_t y = _ui_attr_retrieve_int(c, kTargetYAttr);
  check(target == DB_HANDLE_ERROR || target == g_button || target == g_bar || target == g_shadow ||
        target == _ui_krn_get_device(g_button));
  if (target == DB_HANDLE_ERROR) check(x == 0 && y == 0);
  if (target == g_button) check(std::llabs(x) <= int64_t{400} * 2147484 && std::llabs(y) <= int64_t{30} * 2147484);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  if (data[0] == 's') {
    if (size < 2) return 0;
    std::u16string shadow_line = u"~ ";
    for (const char* p = kButtonLines[data[1] % 12]; *p != 0; ++p) shadow_line += static_cast<char16_t>(*p);
    shadow_line += u" `fz` `sh` ";
    for (size_t i = 2; i < size && data[i] != 0; ++i) shadow_line += static_cast<char16_t>(data[i]);
    shadow_line += u"\n";
    set(g_shadow, kTargetAttr, static_cast<intptr_t>(DB_HANDLE_ERROR));
    set(g_shadow, kTargetXAttr, 0);
    set(g_shadow, kTargetYAttr, 0);
    _ui_trail_replay_line(shadow_line.c_str());
    while (_ui_process_queued_action() != 0) {}
    check_target(g_shadow);
    return 0;
  }
  const bool desktop = (data[0] & 1) != 0;
  std::u16string line = desktop ? u"~ Move `UI Desktop` `UI Desktop` " : u"~ Update `fz` `sb` ";
  for (size_t i = 1; i < size && data[i] != 0; ++i) line += static_cast<char16_t>(data[i]);
  line += u"\n";
  if (desktop) {
    set(g_desktop, kTargetAttr, static_cast<intptr_t>(DB_HANDLE_ERROR));
    set(g_desktop, kTargetXAttr, 0);
    set(g_desktop, kTargetYAttr, 0);
  }
  _ui_trail_replay_line(line.c_str());
  while (_ui_process_queued_action() != 0) {}
  if (desktop) {
    check_target(g_desktop);
    return 0;
  }
  const int value = _ui_attr_retrieve_int(g_bar, UI_integer_Attr);
  check(value >= -7 && value <= 100);
  check(sbar::snapped(g_bar, value) == value);
  return 0;
}
