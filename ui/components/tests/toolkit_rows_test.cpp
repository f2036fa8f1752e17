// What the toolkit's start gives the layers below the basic components (a
// process of its own, in display mode 2): trail playback sees the display,
// so that tutorial mode starts and the end of a trail starts the timers
// held back; mapkey fixers apply while the replay hook replays; window
// positions read from a trail are in units; a shown component moved to
// another dialog takes its window along, real or virtual.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "plat/window.h"
#include "plat/wm_timer.h"
#include "testkit/capture.h"
#include "testkit/fonts.h"
#include "testkit/tempdir.h"
#include "uikernel/actions.h"
#include "uikernel/appl_modify.h"
#include "uikernel/arglist.h"
#include "uikernel/attr.h"
#include "uikernel/classes.h"
#include "uikernel/event_loop.h"
#include "uikernel/manage.h"
#include "uikernel/platform_upcalls.h"
#include "uiplatform/services.h"
#include "uiplatform/timers.h"
#include "uiplatform/uint.h"
#include "uiplatform/vwin.h"
#include "uiresources/commands.h"
#include "uiresources/grid.h"
#include "uiresources/instances.h"
#include "uiresources/trail.h"
#include "uiresources/trailcoord.h"
#include "started_toolkit.h"

namespace toolkit_rows {

constexpr int kLabel = 2, kXPos = 21, kYPos = 22, kDialogStyle = 16, kManaged = 313, kClassParts = 747;
constexpr int kTrailEnd = 56;

bool g_tutorial = false;
const char* g_virtual_windows = "F";

const char* options(const char* name) {
  const std::string n = name;
  if (n == "UI_TRAIL_TUTORIAL") return g_tutorial ? "T" : nullptr;
  if (n == "UI_VIRTUAL_WINDOWS") return g_virtual_windows;
  return n == "UI_MSG_AUDIENCE" ? "HOOKWORM" : nullptr;
}

using started_toolkit::add;
using started_toolkit::pump;

HWND window_of(DBHandle c) {
  const auto* parts = static_cast<HWND const*>(_ui_attr_retrieve_ptr(c, kClassParts));
  return parts != nullptr ? parts[0] : nullptr;
}

class ToolkitRows : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    zvt::pin_plain_fonts();
    plat::use_virtual_clock(true);
    ui_platform_upcalls rows{};
    rows._ui_getenv_hidden = options;
    ui_platform_upcalls_install(rows);
    static std::string prog = "prog";
    static char* argv[] = {prog.data(), nullptr};
    int argc = 1;
    zvt::CaptureStd capture(2);
    ASSERT_EQ(_ui_initialize(&argc, argv, "Test", "rowtest"), 0) << capture.text();
    ASSERT_EQ(_ui_open_application("Test", "rowtest"), 0) << capture.text();
    ASSERT_EQ(_ui_display_type(), 2);
  }
  static void TearDownTestSuite() {
    pump();
    zvt::CaptureStd capture(2);
    _ui_terminate();
    plat::use_virtual_clock(false);
  }

  // A shown dialog at (x, y) with a Label "anchor" in its first cell.
  static DBHandle dialog(const char* name, int x) {
    const DBHandle d = add(_ui_krn_get_desktop(), name, "Dialog", {kXPos, x, kYPos, 100, kDialogStyle, 1});
    EXPECT_NE(d, DB_HANDLE_ERROR);
    const DBHandle anchor = add(d, "anchor", "Label", {kLabel, reinterpret_cast<intptr_t>(u"Anchor")});
    EXPECT_EQ(_ui_krn_grid_insert(anchor, nullptr, 0, 0, 1, 1, 1, 1), 0);
    return d;
  }
  static void show(DBHandle d) {
    zvt::CaptureStd capture(2);
    ASSERT_EQ(_ui_krn_create_instance(d), 1) << capture.text();
    ASSERT_EQ(_ui_krn_manage_sub_tree(d), 0) << capture.text();
    _ui_attr_modify_int(d, kManaged, reinterpret_cast<const void*>(intptr_t{1}));
    pump();
  }

  // Plays the lines (after the header) to the end; true when the trail
  // was in tutorial mode while it played.
  bool play(const std::string& lines, int* ends) {
    dir_.write("in.txt", "!UI trail file version 1\n!Application name  `app`\n" + lines);
    const std::string path = dir_.file("in.txt");
    _ui_trail_reset();
    *ends = 0;
    static int* counter = nullptr;
    counter = ends;
    _ui_krn_global_actions_reset();
    EXPECT_EQ(_ui_krn_global_add_action(kTrailEnd, [](void*, void*) -> void* {
      ++*counter;
      return nullptr;
    },
                                        nullptr, nullptr),
              0);
    zvt::CaptureStd out(1);
    zvt::CaptureStd err(2);
    EXPECT_EQ(_ui_trail_set_input_file(path.c_str()), 0);
    bool tutorial = false;
    timer_ = nullptr;
    for (int guard = 0; guard < 50 && _ui_is_reading_trail() != 0; ++guard) {
      tutorial = _ui_trail_tutorial_mode() != 0;
      // A timer set while the trail plays waits for its end.
      if (timer_ == nullptr) timer_ = _ui_timer_add(10, [](void*, void*) {
        ++fired_;
        return 0;
      }, nullptr, nullptr);
      DBHandle component = DB_HANDLE_ERROR;
      int action = 0;
      uiCmdCommand* command = nullptr;
      uiCmdContext* context = nullptr;
      uiCmdValue value{};
      _ui_trail_play_next(&component, &action, &command, &context, &value);
      _uicmd_value_free(&value);
    }
    return tutorial;
  }

  zvt::TempDir dir_;
  ui_timer_t* timer_ = nullptr;
  static inline int fired_ = 0;
};

TEST_F(ToolkitRows, TrailsSeeTheDisplayAndResumeTimersAtTheirEnd) {
  for (bool tutorial : {false, true}) {
    SCOPED_TRACE(tutorial);
    g_tutorial = tutorial;
    int ends = 0;
    EXPECT_EQ(play("! a comment\n", &ends), tutorial);
    EXPECT_EQ(ends, 1);
    ASSERT_NE(timer_, nullptr);
    // The held-back timer runs once the clock passes its duration.
    fired_ = 0;
    plat::advance_clock(20);
    pump();
    EXPECT_EQ(fired_, 1);
  }
  g_tutorial = false;
  _ui_trail_reset();
}

// The replay hook answers; mapkey fixers rename a device only while it
// reports replaying.
int g_replaying = 0;
int mapkey_alias(const char* device, char* device_out, const char* /*component*/, char* /*component_out*/) {
  if (std::strcmp(device, "alias") != 0) return 0;
  std::strcpy(device_out, "mapped");
  return 1;
}

TEST_F(ToolkitRows, WhileReplayingMapkeyFixersRenameTrailDevices) {
  const DBHandle d = dialog("mapped", 100);
  const DBHandle go = add(d, "go", "PushButton", {kLabel, reinterpret_cast<intptr_t>(u"Go")});
  ASSERT_NE(go, DB_HANDLE_ERROR);
  _ui_set_replay_hook([] { return g_replaying; });
  for (int replaying : {0, 1}) {
    SCOPED_TRACE(replaying);
    _ui_trail_reset();
    tc_close_input();
    ASSERT_EQ(_ui_trail_add_mapkey_input_fixer(mapkey_alias), 0);
    g_replaying = replaying;
    dir_.write("in.txt", "!UI trail file version 1\n!Application name  `app`\n~ Activate `alias` `go`\n");
    DBHandle component = DB_HANDLE_ERROR;
    std::string said;
    {
      zvt::CaptureStd out(1);
      zvt::CaptureStd err(2);
      int action = 0;
      uiCmdCommand* command = nullptr;
      uiCmdContext* context = nullptr;
      uiCmdValue value{};
      if (_ui_trail_set_input_file(dir_.file("in.txt").c_str()) == 0) {
        _ui_trail_play_next(&component, &action, &command, &context, &value);
      }
      _uicmd_value_free(&value);
      said = err.text();
    }
    EXPECT_EQ(component, replaying != 0 ? go : DB_HANDLE_ERROR) << said;
  }
  _ui_set_replay_hook(nullptr);
  _ui_trail_reset();
  EXPECT_EQ(_ui_krn_destroy_tree(d), 0);
}

TEST_F(ToolkitRows, TrailWindowPositionsAreInUnits) {
  const DBHandle d = dialog("placed", 100);
  const WCHAR* cursor = u" 2 16.500000 28.000000";
  {
    zvt::CaptureStd capture(2);
    ASSERT_EQ(_ui_trail_read_window_position(d, 0, &cursor), 0) << capture.text();
  }
  // 33 units are 1000 pixels across, 112 units 3375 pixels down.
  EXPECT_EQ(_ui_attr_retrieve_int(d, kXPos), 500);
  EXPECT_EQ(_ui_attr_retrieve_int(d, kYPos), 843);
  EXPECT_EQ(_ui_krn_destroy_tree(d), 0);
}

// The window holding a component's window: a virtual child's host, or a
// real window's parent.
HWND parent_of(HWND window) {
  return _uint_vwin_record(window) != nullptr ? _uint_vwin_get_parent(window) : GetParent(window);
}

TEST_F(ToolkitRows, AShownComponentMovedToAnotherDialogTakesItsWindow) {
  for (const char* virtual_windows : {"F", "T"}) {
    SCOPED_TRACE(virtual_windows);
    g_virtual_windows = virtual_windows;
    _uint_vwin_forget_switch();
    const DBHandle from = dialog("from", 100);
    const DBHandle to = dialog("to", 400);
    const DBHandle label = add(from, "moved", "Label", {kLabel, reinterpret_cast<intptr_t>(u"Moved")});
    const DBHandle layout = add(from, "box", "Layout", {});
    ASSERT_NE(label, DB_HANDLE_ERROR);
    ASSERT_NE(layout, DB_HANDLE_ERROR);
    ASSERT_EQ(_ui_krn_grid_insert(label, nullptr, 0, 1, 1, 1, 1, 1), 0);
    ASSERT_EQ(_ui_krn_grid_insert(layout, nullptr, 0, 2, 1, 1, 1, 1), 0);
    show(from);
    show(to);
    // With the switch on, a Label's window is a virtual child.
    ASSERT_EQ(_uint_vwin_record(window_of(label)) != nullptr, *virtual_windows == 'T');
    // Where each dialog keeps its children's windows.
    const HWND from_children = parent_of(window_of(db_subkey_by_name(from, "anchor")));
    const HWND to_children = parent_of(window_of(db_subkey_by_name(to, "anchor")));
    ASSERT_NE(from_children, nullptr);
    ASSERT_NE(to_children, nullptr);
    ASSERT_NE(from_children, to_children);
    for (DBHandle c : {label, layout}) {
      SCOPED_TRACE(db_key_name(c));
      const HWND window = window_of(c);
      ASSERT_NE(window, nullptr);
      ASSERT_EQ(parent_of(window), from_children);
      {
        zvt::CaptureStd capture(2);
        ASSERT_EQ(_ui_krn_reparent(c, to), 0) << capture.text();
      }
      EXPECT_EQ(parent_of(window), to_children);
      EXPECT_EQ(window_of(c), window);
    }
    // The moved components' names stay with the dialog they came from.
    EXPECT_EQ(_ui_krn_destroy_tree(to), 0);
    EXPECT_EQ(_ui_krn_destroy_tree(from), 0);
    pump();
  }
}

}  // namespace toolkit_rows
