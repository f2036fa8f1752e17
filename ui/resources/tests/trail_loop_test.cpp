// A two-line trail played through the real event loop in both display
// types: the trail coordinator reads the file, a small player turns each
// line into the command it names, and the loop queues and runs it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "coreservices/dllaq.h"
#include "plat/crtfile.h"
#include "plat/thread.h"
#include "rtlcore/memmgr.h"
#include "uikernel/actions.h"
#include "uikernel/attr.h"
#include "uikernel/event_loop.h"
#include "uikernel/resources_upcalls.h"
#include "uikernel/window_upcalls.h"
#include "uir_registry.h"
#include "uir_test_support.h"
#include "uiresources/mgr_db.h"
#include "uiresources/trailcoord.h"

namespace {

std::vector<std::string>& played() {
  static std::vector<std::string> p;
  return p;
}
int* g_level_word = nullptr;

int trail_action(uiCmdCommand* command, uiCmdValue*, void*) {
  played().push_back(command->name);
  // The last line ends the loop.
  if (std::string(command->name) == "second" && g_level_word != nullptr) *g_level_word = -1;
  return 1;
}

int player_reading() { return tc_input_active(); }
int player_next(DBHandle* component, int* action, uiCmdContext** context, uiCmdCommand** command,
                uiCmdValue* value) {
  WCHAR* line = nullptr;
  // A trail that ends early ends the loop too.
  if (tc_next_line(&line) == 0) {
    *g_level_word = -1;
    return 0;
  }
  std::string name = uir_n(line);
  freemem(line);
  while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
  *component = DB_HANDLE_ERROR;
  *action = 0;
  *context = nullptr;
  *command = _uicmd_command_find(name.c_str());
  _uicmd_value_init(value, UI_CMD_VAL_NONE);
  if (*command == nullptr) *g_level_word = -1;
  return *command != nullptr ? 1 : 0;
}
int player_palettes() { return 0; }

TEST(TrailLoop, TwoLineTrailPlaysThroughTheEventLoopInBothDisplayTypes) {
  const std::string file = std::string(ZV_BUILD_DIR) + "/trail_loop_test.txt";
  {
    FILE* f = plat::open_file_stream(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("first\nsecond\n", f);
    std::fclose(f);
  }
  ASSERT_EQ(db_initialize(29), 1);
  const DBHandle ui = db_add_subkey(DB_ROOT_KEY, "UI", DB_STORAGE_PLAIN);
  ASSERT_EQ(_ui_krn_init_attr_db(ui), 0);
  ASSERT_EQ(_ui_mgr_init(ui), 0);
  ui_window_upcalls layer{};
  layer.palette_update = player_palettes;
  const ui_window_upcalls saved_layer = ui_window_upcalls_install(layer);
  ui_resources_upcalls player{};
  player.trail_reading = player_reading;
  player.trail_tags_ready = tc_tags_ready;
  player.trail_play_next = player_next;
  const ui_resources_upcalls saved = ui_resources_upcalls_install(player);
  for (const int display : {2, 0}) {
    UirRegistry registry;
    const int palette = registry.palette("trail", 1, 2);
    _uicmd_set_current_palette(palette);
    for (const char* name : {"first", "second"}) {
      uiCmdCommand* c = registry.define(name, 0);
      c->action = trail_action;
      c->action_name = "trail_action";
      _uicmd_palette_add_command(palette, c);
      _uicmd_command_add_palette(c, palette);
    }
    _ui_set_display_type(display);
    played().clear();
    ASSERT_EQ(tc_open_input(file.c_str()), 1);
    int word = 0;
    g_level_word = &word;
    _ui_krn_event_loop(0, &word);
    g_level_word = nullptr;
    EXPECT_EQ(played(), (std::vector<std::string>{"first", "second"})) << display;
    tc_close_input();
  }
  ui_resources_upcalls_install(saved);
  ui_window_upcalls_install(saved_layer);
  _ui_mgr_reset();
  db_terminate();
  plat::remove_name(file.c_str());
}

}  // namespace
