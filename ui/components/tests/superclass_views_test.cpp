// The superclass in the windowless display mode: a component's main view
// is placed, moved, repainted and focused through the view tree, in a
// window object the test reads the marked area of.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "plat/gdi.h"
#include "plat/window.h"
#include "testkit/capture.h"
#include "uicomponents/superclass.h"
#include "uikernel/arglist.h"
#include "uikernel/attr.h"
#include "uikernel/classes.h"
#include "uikernel/db.h"
#include "uikernel/event_loop.h"
#include "uikernel/mgr_upcalls.h"
#include "uikernel/platform_upcalls.h"
#include "uiplatform/view_tree.h"
#include "uiplatform/winobj.h"

namespace {

const char* windowless_options(const char* name) {
  const std::string n = name;
  if (n == "UI_WINDOWLESS") return "T";
  return n == "UI_MSG_AUDIENCE" ? "HOOKWORM" : nullptr;
}

void set(DBHandle key, int id, intptr_t v) {
  int type = -1;
  ASSERT_EQ(_ui_krn_attr_type_number(id, &type), 0) << id;
  const void* data = reinterpret_cast<const void*>(v);
  if (db_value_by_name(key, id) == DB_HANDLE_ERROR) {
    ASSERT_NE(db_add_value(key, id, type, data, 0), DB_HANDLE_ERROR) << id;
  } else {
    ASSERT_NE(db_modify_value_by_name(key, id, data, 0), 0) << id;
  }
}

void pump() {
  MSG m{};
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE) != FALSE) DispatchMessageW(&m);
}

// The area marked for repainting in the host window, as {l, t, r, b}, and
// then nothing marked.
RECT marked(HWND window) {
  RECT r{};
  if (GetUpdateRect(window, &r, FALSE) == FALSE) r = RECT{};
  ValidateRect(window, nullptr);
  return r;
}
bool same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(SuperclassWindowless, TheMainViewIsPlacedMovedRepaintedAndFocused) {
  ui_platform_upcalls options{};
  options._ui_getenv_hidden = windowless_options;
  const ui_platform_upcalls saved = ui_platform_upcalls_install(options);
  std::string prog = "prog";
  char* argv[] = {prog.data(), nullptr};
  int argc = 1;
  int started = -1;
  {
    zvt::CaptureStd capture(2);
    started = _ui_initialize(&argc, argv, "Test", "sctest");
    ASSERT_EQ(started, 0) << capture.text();
  }
  ASSERT_EQ(_ui_sysdep_index(), 4);

  // The superclass's own methods.
  const DBHandle scratch = db_add_subkey(_ui_krn_instance_db_root(), "scratch_class", DB_STORAGE_PLAIN);
  ui_class_part_a a{};
  ui_class_part_b b{};
  ui_instance_methods m{};
  ASSERT_EQ(_ui_superclass_get_methods(scratch, &a, &b, &m), 0);

  // A root view in a window object holds p (at 10,10), which holds the
  // component's view, hidden at first.
  ui_winobj_t* host = _ui_winobj_create(sizeof(ui_winobj_t), nullptr, UI_WINOBJ_ORDINARY, nullptr);
  ASSERT_NE(host, nullptr);
  _ui_winobj_set_position(host, {100, 100, 200, 100});
  ui_view_t* root = _ui_view_create(sizeof(ui_view_t), nullptr);
  _ui_view_set_rect(root, {100, 100, 200, 100});
  _ui_view_set_host(root, host);
  _ui_view_show(root, 0);
  ui_view_t* p = _ui_view_create(sizeof(ui_view_t), nullptr);
  ASSERT_EQ(_ui_view_insert(root, p, 0, nullptr), p);
  _ui_view_set_rect(p, {10, 10, 150, 80});
  _ui_view_show(p, 0);
  ui_view_t* v = _ui_view_create(sizeof(ui_view_t), nullptr);
  ASSERT_EQ(_ui_view_insert(p, v, 0, nullptr), v);
  _ui_view_set_rect(v, {0, 0, 4, 4});
  _ui_view_show(v, 1);
  _ui_winobj_show(host, 0);
  pump();
  const HWND window = host->window;
  marked(window);

  const DBHandle c = db_add_subkey(_ui_krn_instance_db_root(), "c", DB_STORAGE_PLAIN);
  ui_view_t* parts[3] = {v, v, v};
  void* word = parts;
  ASSERT_NE(db_add_value(c, 747, DB_TYPE_VOID, &word, 0), DB_HANDLE_ERROR);
  set(c, 749, 5);
  set(c, 750, 6);
  set(c, 70, 20);
  set(c, 71, 10);
  set(c, 3, 1);

  // Placed: the view takes the component's rectangle, shows (Visible) and
  // is marked; a hidden view's old area is left alone.
  ASSERT_EQ(m.resize(c), 0);
  EXPECT_EQ(v->base.x, 5);
  EXPECT_EQ(v->base.y, 6);
  EXPECT_EQ(v->base.width, 20);
  EXPECT_EQ(v->base.height, 10);
  EXPECT_EQ(v->hidden, 0);
  EXPECT_TRUE(same(marked(window), RECT{15, 16, 35, 26}));
  // Placed again while shown: the old area in the parent and the new one.
  set(c, 749, 40);
  ASSERT_EQ(m.resize(c), 0);
  EXPECT_TRUE(same(marked(window), RECT{15, 16, 70, 26}));
  // Moved: only the old area is marked, the view keeps its size.
  set(c, 749, 60);
  set(c, 750, 30);
  ASSERT_EQ(m.reposition(c), 0);
  EXPECT_EQ(v->base.x, 60);
  EXPECT_EQ(v->base.y, 30);
  EXPECT_EQ(v->base.width, 20);
  EXPECT_TRUE(same(marked(window), RECT{50, 16, 70, 26}));
  // New colours repaint the whole view; the focus goes to it.
  ASSERT_EQ(m.refresh_colors(c), 0);
  EXPECT_TRUE(same(marked(window), RECT{70, 40, 90, 50}));
  ASSERT_EQ(m.set_focus(c), 0);
  EXPECT_EQ(_ui_view_get_focus(), v);
  // Its picture is painted on a context of its device's view.
  set(c, 737, static_cast<intptr_t>(c));
  HBITMAP picture = nullptr;
  const intptr_t words[] = {reinterpret_cast<intptr_t>(&picture), 0};
  ui_arg_cursor args(words);
  {
    zvt::CaptureStd capture(2);
    ASSERT_EQ(superclass_do_operation(c, 2267, &args), 0) << capture.text();
  }
  BITMAP info{};
  ASSERT_NE(GetObjectW(picture, sizeof info, &info), 0);
  EXPECT_EQ(info.bmWidth, 20);
  EXPECT_EQ(info.bmHeight, 10);
  DeleteObject(picture);
  // Not realized: nothing moves.
  const DBHandle bare = db_add_subkey(_ui_krn_instance_db_root(), "bare", DB_STORAGE_PLAIN);
  void* no_parts = nullptr;
  ASSERT_NE(db_add_value(bare, 747, DB_TYPE_VOID, &no_parts, 0), DB_HANDLE_ERROR);
  set(bare, 749, 1);
  EXPECT_EQ(m.reposition(bare), 0);
  EXPECT_EQ(m.refresh_colors(bare), 0);
  EXPECT_TRUE(same(marked(window), RECT{}));

  _ui_view_set_focus(nullptr);
  for (DBHandle k : {c, bare, scratch}) db_del_key(k);
  _ui_view_destroy(&v);
  _ui_view_destroy(&p);
  _ui_view_destroy(&root);
  pump();
  {
    zvt::CaptureStd capture(2);
    _ui_terminate();
  }
  ui_platform_upcalls_install(saved);
}

}  // namespace
