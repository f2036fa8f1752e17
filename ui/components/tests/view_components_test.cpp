// The basic components in the windowless display mode: their views in the
// dialog's view tree, placed, shown and hidden with their components,
// painted from the root's window object and crossed by injected pointer
// motion.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "comp_fixture.h"
#include "plat/wm_input.h"
#include "uikernel/actions.h"
#include "uiplatform/view_layer.h"
#include "uiplatform/winobj.h"

namespace comp_tests {
namespace views {


int pump() {
  MSG m;
  int n = 0;
  while (n < 5000 && PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE) != FALSE) {
    DispatchMessageW(&m);
    ++n;
  }
  EXPECT_LT(n, 5000) << "messages without end";
  while (_ui_process_queued_action() != 0) {
  }
  return n;
}


// The suite's dialog stands in for the windowless Dialog: a root view in a
// window object at (100, 100), 300 by 200, recorded as its parts.
class ViewComponentsTest : public CompTest {
 protected:
  void SetUp() override {
    CompTest::SetUp();
    if (HasFatalFailure()) return;
    _ui_set_windowless(1);
    plat::inject_mouse_move(0, 0);
    pump();
    host_ = _ui_winobj_create(sizeof(ui_winobj_t), nullptr, UI_WINOBJ_ORDINARY, nullptr);
    ASSERT_NE(host_, nullptr);
    _ui_winobj_set_position(host_, {100, 100, 300, 200});
    root_ = _ui_view_create(sizeof(ui_view_t), nullptr);
    root_->base.component = dlg_;
    _ui_view_set_rect(root_, {100, 100, 300, 200});
    _ui_view_set_host(root_, host_);
    _ui_view_show(root_, 0);
    _ui_winobj_show(host_, 0);
    parts_ = {root_, root_, root_};
    ASSERT_EQ(_ui_attr_modify_value(dlg_, kClassParts, static_cast<void*>(parts_.data())), 0);
    pump();
  }
  void TearDown() override {
    _ui_view_set_grab(nullptr, 0);
    if (GetAsyncKeyState(VK_LBUTTON) != 0) plat::inject_button(VK_LBUTTON, false);
    const DBHandle root = _ui_mgr_get_instance_db();
    if (dlg_ != DB_HANDLE_ERROR) _ui_attr_modify_value(dlg_, kClassParts, static_cast<void*>(nullptr));
    while (db_num_subkeys(root) > 0) ASSERT_EQ(_ui_krn_destroy_tree(db_last_subkey(root)), 0);
    _ui_view_destroy(&root_);  // and its window object
    pump();
    CompTest::TearDown();
    _ui_set_windowless(0);
  }
  static ui_view_t* view_of(DBHandle c) {
    auto* parts = static_cast<ui_view_t**>(_ui_attr_retrieve_ptr(c, kClassParts));
    return parts != nullptr ? parts[0] : nullptr;
  }
  static std::vector<ui_view_t*> children(ui_view_t* v) {
    std::vector<ui_view_t*> out;
    for (ui_view_t* c = v->first_child; c != nullptr; c = c->next) out.push_back(c);
    return out;
  }
  static void move(int x, int y) {
    plat::inject_mouse_move(x, y);
    pump();
  }
  // Paints the whole window object now; what the style rows drew.
  std::vector<drawn> repaint() {
    drawing().clear();
    _ui_view_invalidate(root_, nullptr);
    UpdateWindow(host_->window);
    pump();
    return drawing();
  }
  ui_winobj_t* host_ = nullptr;
  ui_view_t* root_ = nullptr;
  std::array<ui_view_t*, 3> parts_{};
};

TEST_P(ViewComponentsTest, ALayoutsViewFollowsItsPlaceAndLife) {
  box("a", 40, 20, 0, 0);
  // A Layout inside the Layout puts its view in the outer one's.
  const DBHandle inner = add(layout_, "inner", "Layout");
  ASSERT_EQ(_ui_krn_grid_insert(inner, nullptr, 0, 1, 1, 1, 1, 1), 0);
  ASSERT_NE(add(inner, "l", "Label"), DB_HANDLE_ERROR);  // a child realizes it
  place(120, 80);
  ui_view_t* v = view_of(layout_);
  ASSERT_NE(v, nullptr);
  auto* parts = static_cast<ui_view_t**>(_ui_attr_retrieve_ptr(layout_, kClassParts));
  EXPECT_EQ(parts[1], v);
  EXPECT_EQ(parts[2], v);
  EXPECT_EQ(v->base.component, layout_);
  EXPECT_EQ(children(root_), std::vector<ui_view_t*>{v});
  EXPECT_EQ((std::vector<int>{v->base.x, v->base.y, v->base.width, v->base.height}),
            (std::vector<int>{0, 0, 120, 80}));
  EXPECT_EQ(v->hidden, 0);
  ASSERT_EQ(_ui_krn_resize(layout_, 10, 15, 90, 60), 0);
  EXPECT_EQ((std::vector<int>{v->base.x, v->base.y, v->base.width, v->base.height}),
            (std::vector<int>{10, 15, 90, 60}));
  ui_view_t* iv = view_of(inner);
  ASSERT_NE(iv, nullptr);
  EXPECT_EQ(iv->base.parent, &v->base);
  ASSERT_EQ(_ui_krn_destroy_tree(inner), 0);
  EXPECT_TRUE(children(v).empty());
  ASSERT_EQ(_ui_krn_destroy_tree(layout_), 0);
  layout_ = DB_HANDLE_ERROR;
  EXPECT_TRUE(children(root_).empty());
}

INSTANTIATE_TEST_SUITE_P(Windowless, ViewComponentsTest, ::testing::Values(Mode{2, false}),
                         [](const ::testing::TestParamInfo<Mode>&) { return std::string("Display4"); });

}  // namespace views
}  // namespace comp_tests
