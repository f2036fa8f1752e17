// After the toolkit's real start, with no row installed by the test, every
// row of every upcall table that still answers neutrally (its function in
// place is its neutral fallback) is one whose owner is not built yet: the
// list below names each with that owner. A built layer that leaves a row
// neutral, and a row of the list that now has an owner, fail.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "testkit/capture.h"
#include "testkit/fonts.h"
#include "uikernel/compiled_upcalls.h"
#include "uikernel/event_loop.h"
#include "uikernel/global_upcalls.h"
#include "uikernel/mgr_upcalls.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/resources_upcalls.h"
#include "uikernel/start_upcalls.h"
#include "uikernel/styles_upcalls.h"
#include "uikernel/tools_upcalls.h"
#include "uikernel/window_upcalls.h"
#include "uiplatform/view_upcalls.h"
#include "uiresources/genclass_upcalls.h"
#include "uiresources/playback_upcalls.h"

namespace neutral_rows {

// Owners not built yet.
constexpr const char* kPublic = "the public layer (ui/publicapi)";
constexpr const char* kGhosts = "the public layer's ghost sessions";
constexpr const char* kSpy = "the public layer's inspector";

// table.row: the owner that is not built.
const std::map<std::string, std::string>& not_built() {
  static const std::map<std::string, std::string> rows = {
      {"global.ghost_recording", kGhosts},
      {"global.ghost_playing", kGhosts},
      {"global.ghost_record_operation", kGhosts},
      {"global.ghost_record_attr", kGhosts},
      {"global.ghost_record_trail", kGhosts},
      {"global.ghost_record_step", kGhosts},
      {"global.ghost_record_modify", kGhosts},
      {"global.ghost_record_execute", kGhosts},
      {"global.ghost_record_file", kGhosts},
      {"global.ghost_replay_value", kGhosts},
      {"global.ghost_replay_notify", kGhosts},
      {"playback.ghost_offer_line", kGhosts},
      {"tools.ui_do_operation", kPublic},
      {"tools.ui_modify", kPublic},
      {"tools.ui_retrieve", kPublic},
      {"tools.ui_set_action", kPublic},
      {"tools.ui_add_action_callback", kPublic},
      {"tools.ui_push_action", kPublic},
      {"tools.ui_activate_device", kPublic},
      {"tools.ui_manage_device", kPublic},
      {"tools.ui_destroy_device", kPublic},
      {"tools.ui_exit_device", kPublic},
      {"tools.ui_create_device_from_string", kPublic},
      {"tools.ui_message_dialog", kPublic},
      {"tools.ui_set_clipboard", kPublic},
      {"tools.ui_begin_point_help", kPublic},
      {"tools.ui_beep", kPublic},
      {"tools._ui_point_help_saved", kPublic},
      {"tools._ui_spy_resource_text", kSpy},
      {"tools._ui_spy_handler", kSpy},
      {"tools._ui_spy_fill_tree", kSpy},
  };
  return rows;
}

#define NR_ROW(result, name, params, args, fallback)                                           \
  if (reinterpret_cast<const void*>(current.name) == reinterpret_cast<const void*>(neutral.name)) \
    rows.push_back(table + "." #name);
#define NR_TABLE(type, LIST, label)                         \
  {                                                         \
    const type& current = type##_current();                 \
    const type neutral = type##_neutral();                  \
    const std::string table = label;                        \
    LIST(NR_ROW)                                            \
  }

std::vector<std::string> rows_answering_neutrally() {
  std::vector<std::string> rows;
  NR_TABLE(ui_platform_upcalls, UI_PLATFORM_UPCALL_LIST, "platform")
  NR_TABLE(ui_styles_upcalls, UI_STYLES_UPCALL_LIST, "styles")
  NR_TABLE(ui_mgr_upcalls, UI_MGR_UPCALL_LIST, "mgr")
  NR_TABLE(ui_resources_upcalls, UI_RESOURCES_UPCALL_LIST, "resources")
  NR_TABLE(ui_global_upcalls, UI_GLOBAL_UPCALL_LIST, "global")
  NR_TABLE(ui_window_upcalls, UI_WINDOW_UPCALL_LIST, "window")
  NR_TABLE(ui_tools_upcalls, UI_TOOLS_UPCALL_LIST, "tools")
  NR_TABLE(ui_start_upcalls, UI_START_UPCALL_LIST, "start")
  NR_TABLE(db_compiled_upcalls, UI_COMPILED_UPCALL_LIST, "compiled")
  NR_TABLE(ui_genclass_upcalls, UI_GENCLASS_UPCALL_LIST, "genclass")
  NR_TABLE(ui_playback_upcalls, UI_PLAYBACK_UPCALL_LIST, "playback")
  NR_TABLE(ui_view_upcalls, UI_VIEW_UPCALL_LIST, "view")
  return rows;
}

#undef NR_TABLE
#undef NR_ROW

TEST(NeutralRows, OnlyRowsOfOwnersNotBuiltAnswerNeutrally) {
  zvt::pin_plain_fonts();  // the system's font rules leak in fontconfig
  static std::string prog = "prog";
  static char* argv[] = {prog.data(), nullptr};
  int argc = 1;
  zvt::CaptureStd capture(2);
  ASSERT_EQ(_ui_initialize(&argc, argv, "Test", "neutraltest"), 0) << capture.text();
  ASSERT_EQ(_ui_open_application("Test", "neutraltest"), 0) << capture.text();
  const std::vector<std::string> found = rows_answering_neutrally();
  std::map<std::string, std::string> listed = not_built();
  for (const std::string& row : found) {
    EXPECT_EQ(listed.erase(row), 1u) << row << " answers neutrally though its owner is built";
  }
  for (const auto& [row, owner] : listed) {
    ADD_FAILURE() << row << " has an owner now: take it off the list (" << owner << ")";
  }
  _ui_terminate();
}

}  // namespace neutral_rows
