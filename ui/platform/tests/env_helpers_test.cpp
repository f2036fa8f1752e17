// The shared helpers over a kernel database of plain component keys, the
// kernel's blocking stack and the platform's drawing.
#include <gtest/gtest.h>

#include <string>

#include "plat/gdi.h"
#include "plat/metrics.h"
#include "plat/wm_timer.h"
#include "uikernel/attr.h"
#include "uikernel/arglist.h"
#include "uikernel/attrcore.h"
#include "uikernel/classes.h"
#include "uikernel/db.h"
#include "uikernel/event_loop.h"
#include "uikernel/genclass.h"
#include "uikernel/mgr_upcalls.h"
#include "uikernel/resources_upcalls.h"
#include "uikernel/tools_upcalls.h"
#include "uikernel/window_upcalls.h"
#include "uip_test_support.h"
#include "uiplatform/active_menus.h"
#include "uiplatform/child_resize.h"
#include "uiplatform/dialog_input.h"
#include "uiplatform/edges.h"
#include "uiplatform/flush_pending.h"
#include "uiplatform/redraw.h"
#include "uiplatform/redraw_list.h"
#include "uiplatform/replay_wait.h"
#include "uiplatform/services.h"
#include "uiplatform/user_data_warning.h"

namespace {

class EnvTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The database has to be up before the UI key can be added, and the instance root is started
    // on that key. The display type is saved last, for TearDown to put back whatever a test sets.
    ASSERT_EQ(db_initialize(29), 1);
    const DBHandle ui = db_add_subkey(DB_ROOT_KEY, "UI", DB_STORAGE_PLAIN);
    uip_instance_root_start(ui);
    saved_type_ = _ui_display_type();
  }
  void TearDown() override {
    // The stacks, the menus and the redraw list are given database keys by the tests, so they are
    // emptied while the database still exists. Left alone, they would carry handles of one test
    // into the next.
    uiw_dialog_stacks_reset();
    _ui_active_menus_reset();
    _ui_redraw_list_free();
    _ui_set_display_type(saved_type_);
    _ui_scaling_forget();
    uip_instance_root_stop();
    db_terminate();
  }
  // The number travels in the pointer argument itself; it is not the address of an int. That is
  // why it is widened to intptr_t before the cast.
  static void put(DBHandle key, int id, int value) {
    db_add_value(key, id, DB_TYPE_INT32, reinterpret_cast<const void*>(static_cast<intptr_t>(value)), 0);
  }
  // A dialog is just a plain key here, with its style in value 16 and its input bits in value 30
  // (bit 0: in a callback, bit 1: blocked). No class or window stands behind it.
  DBHandle dialog(const char* name, int style, int input = 0) {
    const DBHandle key = db_add_subkey(_ui_krn_instance_db_root(), name, DB_STORAGE_PLAIN);
    put(key, 16, style);
    put(key, 30, input);
    return key;
  }
  int saved_type_ = 0;
};

TEST_F(EnvTest, ADialogTakesInputByItsStyleAndTheBlockingDialog) {
  struct Case {
    int style;
    int blocking_style;  // -1: none blocks
    int input;
    int answer;
  };
  // Answers are 0 for a dialog that takes input, 1 for busy and 2 for blocked. Style 4 shows that
  // the blocking dialog's style matters as well: behind style 3 it takes input, behind style 6 it
  // is blocked, while style 21 gets past style 6.
  const Case cases[] = {
      {2, 0, 0, 1},   // busy behind a style-0 blocking dialog
      {2, 3, 0, 2},   // blocked behind any other
      {2, -1, 0, 2},  // a modeless dialog without a blocking one
      {1, 3, 0, 2},   {4, 3, 0, 0}, {21, 6, 0, 0}, {4, 6, 0, 2},
      {1, -1, 1, 1},  // in its callback: busy
      {5, 0, 2, 2},   // bit 1: blocked
  };
  int n = 0;
  for (const Case& c : cases) {
    // New names for every case, so that no style or input value of an earlier case is found on the
    // key.
    const std::string suffix = std::to_string(n++);
    const DBHandle d = dialog(("d" + suffix).c_str(), c.style, c.input);
    if (c.blocking_style >= 0) uiw_dialog_push_blocking(dialog(("b" + suffix).c_str(), c.blocking_style));
    EXPECT_EQ(_ui_env_dlg_can_get_user_input(d), c.answer) << c.style << " behind " << c.blocking_style;
    // Without this a case marked -1 would still find the blocking dialog of the case before it.
    uiw_dialog_stacks_reset();
  }
  // The blocking dialog itself takes input; a blocking level blocks but for
  // the styles 5 and 21.
  const DBHandle top = dialog("top", 0);
  uiw_dialog_push_blocking(top);
  EXPECT_EQ(_ui_env_dlg_can_get_user_input(top), 0);
  // The dialog and the stack are the same as in the line above, so the change from 0 to 2 comes
  // from value 753 alone.
  put(top, 753, 1);
  EXPECT_EQ(_ui_env_dlg_can_get_user_input(top), 2);
  const DBHandle unstyled = db_add_subkey(_ui_krn_instance_db_root(), "unstyled", DB_STORAGE_PLAIN);
  // This key has neither a style nor input bits. The failed inquiry is reported twice, by the
  // inquiry and by its caller, and the dialog still counts as taking input.
  const std::string err = uip_stderr_of([&] { EXPECT_EQ(_uint_dlg_can_get_user_input(unstyled), 0); });
  EXPECT_NE(err.find("failed to inquire UI_user_input_Attr"), std::string::npos) << err;
  EXPECT_NE(err.find("failed to get user input state"), std::string::npos) << err;
}

TEST_F(EnvTest, TheMenuStackPopsOnlyWhatWasPushed) {
  // Popping an empty stack only reports; the count and the top read afterwards show that the stack
  // is still empty.
  const std::string err = uip_stderr_of([] { _ui_pop_active_menu(); });
  EXPECT_NE(err.find("ui_pop_active_menu - Attempt to pop menu from empty active menu stack"), std::string::npos)
      << err;
  EXPECT_EQ(_ui_active_menu_count(nullptr), 0);
  EXPECT_EQ(_ui_top_active_menu(), DB_HANDLE_ERROR);
  const DBHandle bar = dialog("bar", 0), pane = dialog("pane", 0);
  uip_stderr_of([&] {
    _ui_push_active_menu(bar);
    _ui_push_active_menu(pane);
  });
  EXPECT_EQ(_ui_top_active_menu(), pane);
  EXPECT_EQ(_ui_bottom_active_menu(), bar);
  uip_stderr_of([] { _ui_pop_active_menu(); });
  // The count also fills the caller's array, which needs room for each menu on the stack; a null
  // array, as used above, asks for the number only. Two slots cover both pushes.
  DBHandle left[2] = {};
  EXPECT_EQ(_ui_active_menu_count(left), 1);
  EXPECT_EQ(left[0], bar);
}

TEST_F(EnvTest, AChildIsNeitherSqueezedNorHalfHidden) {
  const DBHandle parent = dialog("parent", 0);
  const DBHandle child = dialog("child", 0);
  // Values 192 and 193 are the minimum width and height (20x10), 70 and 71 the child's own size
  // (15x15). The own width is below the minimum on purpose: the last case needs that to fail.
  put(child, 192, 20);
  put(child, 193, 10);
  put(child, 70, 15);
  put(child, 71, 15);
  const RECT area{0, 0, 100, 100};
  struct Case {
    RECT rect;
    const RECT* visible;
    int answer;
    const char* message;
  };
  // {90, 10, 130, 40} crosses the area's right edge at 100 and is refused; with no visible area
  // that test is skipped. {10, 10, 25, 40} is 15 wide, under the minimum of 20. {10, 10, 9, 9}
  // comes to -1 x -1, so the child's own 15x15 is checked instead and is too narrow as well.
  const Case cases[] = {
      {{10, 10, 40, 40}, &area, 1, nullptr},
      {{200, 10, 240, 40}, &area, 1, nullptr},  // wholly outside
      {{90, 10, 130, 40}, &area, 0, "to be partially viewable"},
      {{90, 10, 130, 40}, nullptr, 1, nullptr},
      {{10, 10, 25, 40}, &area, 0, "smaller than its minimum size (20x10)"},
      {{10, 10, 9, 9}, &area, 0, "(15x15) smaller than its minimum size"},  // -1 x -1: its own size
  };
  for (const Case& c : cases) {
    int answer = -1;
    const std::string err = uip_stderr_of([&] { answer = _ui_child_can_be_resized(parent, c.visible, child, &c.rect); });
    EXPECT_EQ(answer, c.answer) << c.rect.left << "," << c.rect.right;
    if (c.message != nullptr) {
      EXPECT_NE(err.find(c.message), std::string::npos) << err;
    }
  }
}

TEST_F(EnvTest, EdgesSplitTheirWidthIntoOuterAndInnerLines) {
  _ui_set_display_type(2);  // look-and-feel 6
  HDC dc = CreateCompatibleDC(nullptr);
  // A new memory DC holds a single monochrome pixel, so a 32-bit bitmap is selected to draw on and
  // read colours from.
  HBITMAP bitmap = CreateBitmap(20, 20, 1, 32, nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  // GetPixel gives CLR_INVALID where it cannot read; checking once here keeps the comparisons
  // below meaningful.
  ASSERT_NE(GetPixel(dc, 0, 10), CLR_INVALID);
  const COLORREF very_light = GetSysColor(COLOR_BTNHIGHLIGHT), light = GetSysColor(COLOR_3DLIGHT),
                 dark = GetSysColor(COLOR_BTNSHADOW), very_dark = GetSysColor(COLOR_3DDKSHADOW);
  struct Case {
    int kind;
    COLORREF left[3];   // x = 0, 1, 2 at mid height
    COLORREF right[3];  // x = 19, 18, 17
  };
  const Case cases[] = {
      {0, {dark, dark, very_dark}, {very_light, very_light, light}},
      {1, {light, very_light, very_light}, {very_dark, dark, dark}},
  };
  for (const Case& c : cases) {
    const RECT r{0, 0, 20, 20};
    EXPECT_EQ(_ui_draw_edge(nullptr, dc, &r, 3, c.kind), 0);
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(GetPixel(dc, k, 10), c.left[k]) << "kind " << c.kind << " left " << k;
      EXPECT_EQ(GetPixel(dc, 19 - k, 10), c.right[k]) << "kind " << c.kind << " right " << k;
    }
  }
  // The bitmap has to leave the DC before it can be deleted.
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

TEST_F(EnvTest, TheRedrawListAndUserDataWarnings) {
  const DBHandle a = dialog("a", 0), b = dialog("b", 0);
  EXPECT_EQ(_ui_redraw_list_pending(), 0);
  _ui_redraw_list_add(a);
  _ui_redraw_list_add(a);
  // a was added twice and b once, yet the list holds a single entry for a: its first removal gives
  // 0 and the second -1 with a message.
  _ui_redraw_list_add(b);
  EXPECT_EQ(_ui_redraw_list_pending(), 1);
  EXPECT_EQ(_ui_redraw_list_remove(a), 0);
  const std::string err = uip_stderr_of([&] { EXPECT_EQ(_ui_redraw_list_remove(a), -1); });
  EXPECT_NE(err.find("is not on redraw list"), std::string::npos) << err;
  EXPECT_EQ(_ui_redraw_list_remove(b), 0);
  EXPECT_EQ(_ui_redraw_list_pending(), 0);
  // A number below 0x10000 is no pointer.
  put(a, 260, 0x100);
  EXPECT_EQ(_ui_warn_user_data_leak(a), 1);
  // From 0x10000 up the number may be a pointer, so it is reported and the answer is 0; an answer
  // of 1 means there was nothing to report.
  put(b, 260, 0x20000);
  const std::string leak = uip_stderr_of([&] { EXPECT_EQ(_ui_warn_user_data_leak(b), 0); });
  EXPECT_NE(leak.find("Non-NULL user-data on"), std::string::npos) << leak;
  // Item data: a component without any says nothing at all; one element
  // that looks like a pointer is reported.
  const DBHandle c = dialog("c", 0);
  EXPECT_EQ(uip_stderr_of([&] { EXPECT_EQ(_ui_warn_user_data_leak(c), 1); }), "");
  const intptr_t items[] = {1, 0x20000};
  db_add_value(c, 472, DB_TYPE_VOID_ARRAY, items, 2);
  const std::string item_leak = uip_stderr_of([&] { EXPECT_EQ(_ui_warn_user_data_leak(c), 0); });
  EXPECT_NE(item_leak.find("Non-NULL item-user-data on"), std::string::npos) << item_leak;
}

int g_colours = 0, g_cursors = 0;
int count_colours() { return ++g_colours; }
void count_cursors() { ++g_cursors; }

TEST_F(EnvTest, TheFlushAppliesColoursAndResetsTheCursor) {
  ui_window_upcalls fake{};
  fake.color_apply_changes = count_colours;
  fake.restore_cursor = count_cursors;
  // Installing returns the table that was in place, which goes back at the end so that later tests
  // do not call these counters.
  const ui_window_upcalls saved = ui_window_upcalls_install(fake);
  _ui_env_flush_pending();
  EXPECT_EQ(g_colours, 1);
  EXPECT_EQ(g_cursors, 1);
  ui_window_upcalls_install(saved);
}

// A replay wait runs on the clock: each redraw round of tutorial mode
// moves the virtual clock on by 10 ms, so the rounds count the wait.
int g_wait_rounds = 0, g_wait_redraws = 0, g_wait_tutorial = 1;
TEST_F(EnvTest, AReplayWaitFollowsTheDesktopsDelay) {
  plat::use_virtual_clock(true);
  _ui_set_display_type(2);
  ASSERT_EQ(_ui_krn_init_attr_db(db_parent_key(_ui_krn_instance_db_root())), 0);
  _ui_krn_set_class_parent(db_add_subkey(db_parent_key(_ui_krn_instance_db_root()), "UI_CLASS", DB_STORAGE_PLAIN));
  // The desktop's class gives Delay a default of 150.
  _ui_krn_set_class_provider(0, [](DBHandle class_key, ui_class_part_a*, ui_class_part_b*, ui_instance_methods*) {
    static const ui_attr_default defaults[] = {{122, 150}, {UI_ATTR_LIST_END, 0}};
    if (_ui_genclass_kernel_attrs(class_key) != 0) return -1;
    return _ui_create_genclass_attrs(class_key, defaults);
  });
  // The attribute database, the class parent and the provider above all have to be in place by
  // now, since the classes are set up from them.
  ASSERT_EQ(_ui_krn_init_classes(), 0);
  const DBHandle desktop = _ui_krn_get_desktop();
  ASSERT_NE(desktop, DB_HANDLE_ERROR);
  const DBHandle class_key = _ui_krn_get_class_key(desktop);
  // The class default is kept after its first reading, so one kept from an earlier wait has to go
  // before this test's 150 can count.
  _ui_wait_forget();
  ui_tools_upcalls tools{};
  tools._ui_redraw_all_windows = [] { ++g_wait_redraws; };
  tools._ui_process_pending_changes = [] {
    ++g_wait_rounds;
    plat::advance_clock(10);
  };
  const ui_tools_upcalls saved_tools = ui_tools_upcalls_install(tools);
  ui_resources_upcalls trail{};
  trail.trail_tutorial_mode = [] { return g_wait_tutorial; };
  const ui_resources_upcalls saved_trail = ui_resources_upcalls_install(trail);
  struct Row {
    int delay, request, rounds;
  };
  // A positive request is scaled by delay / 150: 100 ms at delay 300 is 200 ms, or 20 rounds of 10
  // ms, and at 75 it is 50 ms, or 5 rounds. The negative requests here wait a fifteenth of the
  // delay: 150 / 15 = 10 ms for one round, 450 / 15 = 30 ms for three.
  const Row table[] = {
      {0, 100, 0},        // no delay: no wait
      {-5, 100, 0},       // nor a negative one
      {150, 100, 10},     // the class's own delay: as asked
      {300, 100, 20},     // twice the default: twice as long
      {75, 100, 5},       // half
      {150, -32768, 1},   // a fifteenth of the delay
      {450, -1, 3},
  };
  for (const Row& r : table) {
    db_del_value(desktop, 122);
    put(desktop, 122, r.delay);
    g_wait_rounds = g_wait_redraws = 0;
    EXPECT_EQ(_ui_wait_with_redraw(r.request), r.rounds * 10) << r.delay << " " << r.request;
    EXPECT_EQ(g_wait_rounds, r.rounds) << r.delay << " " << r.request;
    EXPECT_EQ(g_wait_redraws, r.rounds) << r.delay << " " << r.request;
  }
  // The class default is read once.
  ASSERT_NE(db_modify_value_by_name(class_key, 122, reinterpret_cast<const void*>(intptr_t{300}), 0), 0);
  int now_default = 0;
  ASSERT_GT(_ui_krn_inquire_class_default(_ui_krn_get_class_id(desktop), 122, &now_default), 0);
  ASSERT_EQ(now_default, 300);
  db_del_value(desktop, 122);
  put(desktop, 122, 300);
  g_wait_rounds = 0;
  EXPECT_EQ(_ui_wait_with_redraw(100), 200);
  // Outside tutorial mode nothing is redrawn (and with no delay, no wait).
  g_wait_tutorial = 0;
  db_del_value(desktop, 122);
  put(desktop, 122, 0);
  g_wait_rounds = g_wait_redraws = 0;
  EXPECT_EQ(_ui_wait_with_redraw(100), 0);
  EXPECT_EQ(g_wait_redraws, 0);
  g_wait_tutorial = 1;
  // The upcalls go back first, then the kept default and the classes are dropped. The provider and
  // the class parent are cleared after the classes that were made with them.
  ui_resources_upcalls_install(saved_trail);
  ui_tools_upcalls_install(saved_tools);
  _ui_wait_forget();
  _ui_krn_reset_classes();
  _ui_krn_set_class_provider(0, nullptr);
  _ui_krn_set_class_parent(DB_HANDLE_ERROR);
  plat::use_virtual_clock(false);
}

}  // namespace
