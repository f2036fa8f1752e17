// The fade-out of a chosen item: the copy of the item's pixels shows at
// once in its own window and loses 25 of its alpha on each 25 ms tick of
// its own thread, ten visible steps, then goes; the menu is gone before.
#include <vector>

#include "menu_fixture.h"
#include "plat/gdi.h"
#include "plat/sound.h"
#include "plat/thread.h"

namespace menu_tests {
namespace {

HWND selection_window() { return FindWindowW(u"MenuSelection", nullptr); }

// The alpha of the copy's middle pixel, -1 without the window.
int alpha_now() {
  HWND w = selection_window();
  plat::Pixels pixels;
  if (w == nullptr || !plat::window_pixels(w, true, pixels) || pixels.argb.empty()) return -1;
  return static_cast<int>(pixels.argb[pixels.argb.size() / 2] >> 24);
}

// Waits until the copy shows that alpha (-1: until it is gone); the bound
// only guards a hang.
bool wait_for_alpha(int alpha) {
  for (int i = 0; i < 20000; ++i) {
    if (alpha_now() == alpha) return true;
    Sleep(0);
  }
  return false;
}

class MenuFadeTest : public MenuTest {};
INSTANTIATE_TEST_SUITE_P(Windows, MenuFadeTest, ::testing::Values(Mode::windows));
INSTANTIATE_TEST_SUITE_P(Views, MenuFadeTest, ::testing::Values(Mode::views));

TEST_P(MenuFadeTest, TheChosenItemFadesOutOnItsOwnThread) {
  const DBHandle chosen = item("chosen", "PushButton", u"Chosen");
  item("other", "PushButton", u"Other");
  plat::set_menu_effects(true, true, true);
  show_dialog();
  post(menu_, 300, 200);
  int not_consumed = -1;
  key(kKeyDown, &not_consumed);
  ASSERT_EQ(get(menu_, UI_menu_selection_Attr), 0);
  {
    zvt::CaptureStd quiet(2);
    ASSERT_EQ(_ui_krn_class_do_operation(menu_, UI_activate_item_Op, intptr_t{0}), 0);
    // The item wrote where it lies; closing the menu fades it.
    const auto* rect = static_cast<const int*>(_ui_attr_retrieve_ptr(menu_, UI_rectangle_Attr));
    ASSERT_NE(rect, nullptr);
    if (get(menu_, UI_managed_Attr) != 0) {
      EXPECT_GT(rect[2], 0);
      EXPECT_EQ(rect[0], get(menu_, UI_x_Attr) + get(chosen, UI_x_Attr));
    }
    if (get(menu_, UI_managed_Attr) != 0) {
      ASSERT_EQ(_ui_krn_do_operation(menu_, UI_menu_close_Op), 0);
    }
  }
  EXPECT_EQ(IsWindowVisible(outer(menu_)), FALSE);
  // The copy shows before the menu's unposting returns.
  ASSERT_NE(selection_window(), nullptr);
  EXPECT_EQ(alpha_now(), 255);
  for (int alpha = 230; alpha >= 5; alpha -= 25) {
    plat::advance_clock(25);
    ASSERT_TRUE(wait_for_alpha(alpha)) << alpha;
  }
  plat::advance_clock(25);
  EXPECT_TRUE(wait_for_alpha(-1));
  EXPECT_EQ(selection_window(), nullptr);
}

// A split cascade item chosen by Return: with windows its rectangle goes
// into the menu's fade block and "MenuCommand" sounds, as for a push
// button, and the item fades; a view has neither.
TEST_P(MenuFadeTest, AChosenSplitCascadeFadesAndSoundsOnlyWithWindows) {
  const DBHandle sub = add(dlg_, "split_menu", "MenuPane", {});
  add(sub, "inner", "PushButton", {UI_label_Attr, wide(u"Inner")});
  const DBHandle split =
      add(menu_, "split", "CascadeButton",
          {UI_label_Attr, wide(u"Split"), UI_allow_activate_Attr, 1, UI_child_menu_Attr,
           reinterpret_cast<intptr_t>(db_key_name(sub))});
  ASSERT_NE(split, DB_HANDLE_ERROR);
  item("other", "PushButton", u"Other");
  plat::set_menu_effects(true, true, true);
  show_dialog();
  post(menu_, 300, 200);
  type(VK_DOWN);
  ASSERT_EQ(get(split, UI_highlight_Attr), 1);
  RECT item_rect{};
  if (!views()) {
    ASSERT_NE(_uint_vwin_get_window_rect(outer(split), &item_rect), FALSE);
  }
  const size_t sounds = plat::sounds().size();
  type(VK_RETURN);
  EXPECT_EQ(get(menu_, UI_managed_Attr), 0);
  const std::vector<plat::SoundRequest> now = plat::sounds();
  if (views()) {
    EXPECT_EQ(now.size(), sounds);
    EXPECT_EQ(selection_window(), nullptr);
    return;
  }
  ASSERT_EQ(now.size(), sounds + 1);
  EXPECT_EQ(now.back().name, u"MenuCommand");
  ASSERT_NE(selection_window(), nullptr) << "the chosen item fades";
  RECT faded{};
  GetWindowRect(selection_window(), &faded);
  EXPECT_EQ(faded.left, item_rect.left);
  EXPECT_EQ(faded.top, item_rect.top);
  EXPECT_EQ(faded.right, item_rect.right);
  EXPECT_EQ(faded.bottom, item_rect.bottom);
  for (int alpha = 230; alpha >= 5; alpha -= 25) {
    plat::advance_clock(25);
    ASSERT_TRUE(wait_for_alpha(alpha)) << alpha;
  }
  plat::advance_clock(25);
  EXPECT_TRUE(wait_for_alpha(-1));
}

}  // namespace
}  // namespace menu_tests
