// Trail playback in tutorial mode, which shows the user's steps: a
// toolbar's Open and Close lines go through its chevron instead of running
// the Popup callbacks, a fly-out opens its popup with the pointer on its
// arrow, and a menu bar's steps move the real pointer onto their titles.
// Tutorial mode is decided once per process, so each case runs in a
// process of its own.
#include <string>
#include <vector>

#include "toolbar_fixture.h"
#include "rtlcore/memmgr.h"
#include "uikernel/arglist.h"
#include "uikernel/geometry.h"
#include "uiplatform/services.h"
#include "uiresources/trail.h"

namespace menu_tests {
namespace {

class ToolBarTutorial : public ToolBarFixture {
 protected:
  void SetUp() override {
    test_options().emplace_back("UI_TRAIL_TUTORIAL", "T");
    ToolBarFixture::SetUp();
    // The virtual clock stands still: the pointer's visible moves and the
    // pauses of playback take no time.
    _ui_attr_modify_int(_ui_krn_get_desktop(), UI_delay_Attr, reinterpret_cast<const void*>(intptr_t{0}));
  }
  DBHandle d_ = DB_HANDLE_ERROR;
};

INSTANTIATE_TEST_SUITE_P(Windows, ToolBarTutorial, ::testing::Values(Mode::windows));
INSTANTIATE_TEST_SUITE_P(Views, ToolBarTutorial, ::testing::Values(Mode::views));

// The replays a CascadeButton is asked for, by action, heard on their way.
std::vector<int>& cascade_replays() {
  static std::vector<int> actions;
  return actions;
}
int (*g_cascade_do_operation)(DBHandle, int, ui_arg_cursor*) = nullptr;
int hear_cascade(DBHandle c, int operation, ui_arg_cursor* args) {
  if (operation == UI_replay_action_Op) {
    ui_arg_cursor peek(*args);
    cascade_replays().push_back(peek.next_int());
  }
  return g_cascade_do_operation(c, operation, args);
}

TEST_P(ToolBarTutorial, OpenAndCloseLinesGoThroughTheChevronNotThePopupCallbacks) {
  d_ = dialog(
      "(Dialog NAME (Components (SubToolBar tb)) (Resources (.Layout (Grid (Rows 1) (Cols 1) tb))))"
      "(ToolBar tb (Components (PushButton a) (PushButton b)) (Resources (a.Label \"Alpha\") (b.Label \"Beta\") "
      "(.Collapsable False)))");
  ASSERT_NE(d_, DB_HANDLE_ERROR);
  const DBHandle tb = find(d_, "tb");
  ASSERT_EQ(_ui_trail_tutorial_mode(), 1);
  static int popups = 0;
  popups = 0;
  _ui_krn_add_action_callback(tb, 41, [](void*, void*) { ++popups; }, nullptr, nullptr);
  const std::string dev = db_key_name(d_);
  ui_instance_methods* cascade = _ui_krn_get_methods(_ui_krn_get_sub_component(tb, 2));
  ASSERT_NE(cascade, nullptr);
  g_cascade_do_operation = cascade->do_operation;
  ASSERT_NE(g_cascade_do_operation, nullptr);
  cascade->do_operation = hear_cascade;
  struct Restore {
    ui_instance_methods* methods;
    ~Restore() { methods->do_operation = g_cascade_do_operation; }
  } restore{cascade};
  zvt::CaptureStd quiet(2);
  // The chevron shows a Select for the Open, and the Close as it is.
  const std::pair<const char*, int> lines[] = {{"Open", 3}, {"Close", 5}};
  for (const auto& [action, shown] : lines) {
    SCOPED_TRACE(action);
    cascade_replays().clear();
    const std::string text = std::string("~ ") + action + " `" + dev + "` `tb`\n";
    EXPECT_EQ(_ui_trail_replay_line(std::u16string(text.begin(), text.end()).c_str()), 0);
    pump();
    EXPECT_EQ(popups, 0);
    EXPECT_EQ(cascade_replays(), std::vector<int>{shown});
  }
  cascade_replays().clear();
  EXPECT_EQ(_ui_krn_class_do_operation(tb, UI_replay_action_Op, 4), 0);
  EXPECT_TRUE(cascade_replays().empty()) << "a replayed Activate shows nothing";
}

// The pointer moves the desktop is asked for: x, y on the screen and the
// flag. The desktop here has no operations of its own, so the test hears
// the request and passes on what the desktop would have refused anyway.
std::vector<std::vector<int>>& pointer_moves() {
  static std::vector<std::vector<int>> moves;
  return moves;
}
int (*g_desktop_do_operation)(DBHandle, int, ui_arg_cursor*) = nullptr;
int hear_desktop(DBHandle c, int operation, ui_arg_cursor* args) {
  if (operation == UI_move_cursor_Op) {
    ui_arg_cursor peek(*args);
    const int x = peek.next_int(), y = peek.next_int();
    pointer_moves().push_back({x, y, peek.next_int()});
  }
  return g_desktop_do_operation != nullptr ? g_desktop_do_operation(c, operation, args) : -1;
}

TEST_P(ToolBarTutorial, AFlyOutOpensItsPopupWithThePointerClickingItsArrow) {
  d_ = dialog(
      "(Dialog NAME (Components (Label l) (FlyOutButton fb tools)) (Resources (.Layout (Grid (Rows 1) "
      "(Cols 1 1) l fb)) (l.Label \"Tools\")))"
      "(ToolBar tools (Components (PushButton a) (PushButton b)) (Resources (a.Label \"Alpha\") (b.Label "
      "\"Beta\")))");
  ASSERT_NE(d_, DB_HANDLE_ERROR);
  const DBHandle b = find(d_, "fb"), tools = find(d_, "tools");
  show(d_, 300, 60);
  ASSERT_EQ(_ui_trail_tutorial_mode(), 1);
  ui_instance_methods* desktop = _ui_krn_get_methods(_ui_krn_get_desktop());
  ASSERT_NE(desktop, nullptr);
  g_desktop_do_operation = desktop->do_operation;
  desktop->do_operation = hear_desktop;
  {
    zvt::CaptureStd quiet(2);
    EXPECT_EQ(_ui_krn_do_operation(b, UI_menu_popup_Op), 0);
  }
  desktop->do_operation = g_desktop_do_operation;
  pump();
  EXPECT_NE(get(b, UI_shown_Attr), 0) << "the popup is open";
  ASSERT_EQ(pointer_moves().size(), 1u);
  const std::vector<int>& m = pointer_moves()[0];
  const POINT corner = screen_point(b, 0, 0);
  // The arrow is the part right of the shown toolbar.
  const int arrow_left = corner.x + get(tools, UI_x_Attr) + get(tools, UI_width_Attr);
  const int right = corner.x + get(b, UI_width_Attr);
  EXPECT_EQ(m[0], (arrow_left + right) / 2) << "the arrow's middle";
  EXPECT_EQ(m[1], corner.y + get(b, UI_height_Attr) / 2);
  EXPECT_EQ(m[2], 1) << "with a click";
}

// A menu bar over three menus, each title with its help.
class MenuBarTutorial : public ToolBarTutorial {
 protected:
  void SetUp() override {
    ToolBarTutorial::SetUp();
    d_ = dialog(
        "(Dialog NAME (Components (MenuBar bar file edit view) (PushButton ok)) (Resources (.Layout (Grid "
        "(Rows 1) (Cols 1) ok)) (ok.Label \"OK\")))"
        "(MenuPane file (Components (PushButton open)) (Resources (.Label \"&File\") (open.Label \"Open\")))"
        "(MenuPane edit (Components (PushButton cut)) (Resources (.Label \"&Edit\") (cut.Label \"Cut\")))"
        "(MenuPane view (Components (PushButton zoom)) (Resources (.Label \"&View\") (zoom.Label \"Zoom\")))");
    ASSERT_NE(d_, DB_HANDLE_ERROR);
    bar_ = find(d_, "bar");
    ASSERT_NO_FATAL_FAILURE(show(d_, 300, 100));
    const char16_t* helps[] = {u"Files", u"Editing", u"Views"};
    ASSERT_EQ(_ui_krn_class_modify(bar_, UI_item_help_text_Attr, 3, helps, 0), 0);
    ASSERT_EQ(_ui_trail_tutorial_mode(), 1);
  }
  // The title's middle on the screen.
  POINT middle(const char* title) const {
    int r[4] = {};
    EXPECT_EQ(_ui_krn_do_operation(bar_, UI_get_item_rect_Op, title, r), 0);
    int x = 0, y = 0;
    EXPECT_EQ(_ui_get_screen_pos(bar_, &x, &y), 1);
    return POINT{x + r[0] + r[2] / 2, y + r[1] + r[3] / 2};
  }
  std::string selection() const {
    const char* const* names = nullptr;
    const int n = _ui_attr_retrieve(bar_, UI_selected_names_Attr, static_cast<void*>(&names));
    return n == 1 && names != nullptr ? names[0] : "";
  }
  std::u16string help() const {
    const auto* h = static_cast<const char16_t*>(_ui_attr_retrieve_ptr(bar_, UI_help_text_Attr));
    return h != nullptr ? h : u"";
  }
  void play(const std::string& line) const {
    const std::string text = line + "\n";
    zvt::CaptureStd quiet(2);
    EXPECT_EQ(_ui_trail_replay_line(std::u16string(text.begin(), text.end()).c_str()), 0) << quiet.text();
    pump();
  }
  DBHandle bar_ = DB_HANDLE_ERROR;
};

INSTANTIATE_TEST_SUITE_P(Windows, MenuBarTutorial, ::testing::Values(Mode::windows));
INSTANTIATE_TEST_SUITE_P(Views, MenuBarTutorial, ::testing::Values(Mode::views));

// Opening a title's menu shows the pointer going onto the title first.
TEST_P(MenuBarTutorial, APopupMovesThePointerOntoItsTitle) {
  {
    zvt::CaptureStd quiet(2);
    EXPECT_EQ(_ui_krn_do_operation(bar_, UI_menu_popup_Op, "edit"), 0) << quiet.text();
  }
  pump();
  const POINT want = middle("edit");
  POINT at{};
  GetCursorPos(&at);
  EXPECT_EQ(at.x, want.x);
  EXPECT_EQ(at.y, want.y);
  EXPECT_EQ(selection(), "edit");
  EXPECT_NE(get(find(d_, "edit"), UI_managed_Attr), 0) << "its menu is open";
}

// Played Select, right press and Exit lines: the pointer goes onto the
// title each names, its help shows, and Exit closes the menu.
TEST_P(MenuBarTutorial, PlayedStepsPointAtTheirTitlesAndShowTheirHelp) {
  const std::string dev = db_key_name(d_);
  struct Step {
    std::string line;
    const char* pointed;  // the title under the pointer afterwards
    std::string selected;
    std::u16string help;
  } steps[] = {
      {"~ Select `" + dev + "` `bar` 1 `view`", "view", "view", u"Views"},
      {"~ Exit `" + dev + "` `bar`", "view", "", u"Views"},
      {"~ RButtonArm `" + dev + "` `bar` `file`", "file", "", u"Files"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.line);
    play(step.line);
    const POINT want = middle(step.pointed);
    POINT at{};
    GetCursorPos(&at);
    EXPECT_EQ(at.x, want.x);
    EXPECT_EQ(at.y, want.y);
    EXPECT_EQ(selection(), step.selected);
    EXPECT_EQ(help(), step.help);
  }
  char* last = nullptr;
  ASSERT_EQ(_ui_krn_inquire(bar_, UI_last_entered_item_Attr, &last, 0), 0);
  EXPECT_STREQ(last, "file");
  freemem(last);
}

}  // namespace
}  // namespace menu_tests
