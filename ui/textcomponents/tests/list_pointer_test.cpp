// The List under the pointer, driven through the window system: a click
// selects and reports Select at its release, a double click reports
// Activate at its second release, and a click on empty space clears the
// selection except in a browse list. The chooser's use: file paths as
// names, descriptions as labels.
#include <algorithm>

#include "list_fixture.h"
#include "plat/wm_input.h"
#include "uikernel/action_ids.h"
#include "uiplatform/vwin.h"
#include "uistyles/styles.h"

namespace list_tests {
namespace {

constexpr int kPointerSelect = 3, kPointerActivate = 4;

std::vector<std::string>& clicks() {
  static std::vector<std::string> c;
  return c;
}
void note(void* data, void* action) {
  const auto c = static_cast<DBHandle>(reinterpret_cast<uintptr_t>(data));
  std::string line = reinterpret_cast<intptr_t>(action) == kPointerSelect ? "Select" : "Activate";
  for (const std::string& name : ListTest::strings(c, UI_selected_names_Attr)) line += " " + name;
  clicks().push_back(line);
}
void watch(DBHandle l) {
  clicks().clear();
  for (int action : {kPointerSelect, kPointerActivate})
    _ui_krn_add_action_callback(l, action, note, reinterpret_cast<void*>(static_cast<uintptr_t>(l)),
                                reinterpret_cast<void*>(static_cast<intptr_t>(action)));
}

// A point of the List on the screen.
POINT on_screen(DBHandle l, int x, int y) {
  POINT corner{};
  shown_in(l, &corner);
  return POINT{corner.x + x, corner.y + y};
}
// The middle of row i.
POINT row(DBHandle l, int i) {
  const int h = ListTest::get(l, kCellHeight);
  return on_screen(
      l, ListTest::get(l, UI_width_Attr) / 2,
      ListTest::get(l, UI_top_decor_dim_Attr) + ListTest::get(l, kHeaderHeight) + i * h + h / 2);
}
void button(bool down) {
  // The press makes the style's pictures of the focused look, which says so.
  zvt::CaptureStd quiet(2);
  plat::inject_button(VK_LBUTTON, down);
  pump();
}
void move(POINT at) {
  // The first pointer move makes the cursors, which says so.
  zvt::CaptureStd quiet(2);
  plat::inject_mouse_move(at.x, at.y);
  pump();
}
void click(POINT at) {
  move(at);
  button(true);
  button(false);
}

const std::string kChooser =
    "(l.Names \"/cfg/site.cfg\" \"/cfg/user.cfg\" \"/cfg/test.cfg\") "
    "(l.Labels \"Site configuration\" \"User configuration\" \"Test configuration\") "
    "(l.VisibleRows 6) ";

TEST_F(ListTest, AClickSelectsAtItsReleaseAndADoubleClickActivates) {
  const DBHandle l = list(kChooser + "(l.SelectionPolicy 1)");
  ASSERT_NE(l, DB_HANDLE_ERROR);
  watch(l);
  move(row(l, 1));
  button(true);
  EXPECT_EQ(ints(l, UI_selected_items_Attr), (std::vector<int>{1}));
  EXPECT_TRUE(clicks().empty()) << "Select waits for the release";
  button(false);
  EXPECT_EQ(clicks(), (std::vector<std::string>{"Select /cfg/user.cfg"}));
  // Two clicks on another item within the double-click time.
  wait_ms(_ui_get_double_click_time() + 1);
  click(row(l, 2));
  wait_ms(50);
  click(row(l, 2));
  EXPECT_EQ(clicks(), (std::vector<std::string>{"Select /cfg/user.cfg", "Select /cfg/test.cfg",
                                                "Activate /cfg/test.cfg"}));
}

TEST_F(ListTest, AClickOnEmptySpaceClearsAllButABrowseSelection) {
  for (const auto& [policy, kept] : std::vector<std::pair<int, bool>>{{2, true}, {4, false}}) {
    SCOPED_TRACE(policy);
    const DBHandle l = list(kChooser + "(l.SelectionPolicy " + std::to_string(policy) + ")");
    ASSERT_NE(l, DB_HANDLE_ERROR);
    wait_ms(_ui_get_double_click_time() + 1);
    click(row(l, 0));
    ASSERT_EQ(ints(l, UI_selected_items_Attr), (std::vector<int>{0}));
    wait_ms(_ui_get_double_click_time() + 1);
    click(row(l, 5));
    EXPECT_EQ(ints(l, UI_selected_items_Attr), kept ? std::vector<int>{0} : std::vector<int>{});
  }
}

std::vector<std::string>& links() {
  static std::vector<std::string> l;
  return l;
}
void note_link(void* data, void* /*action*/) {
  const auto c = static_cast<DBHandle>(reinterpret_cast<uintptr_t>(data));
  links().push_back(ListTest::text(c, UI_link_Attr));
}

TEST_F(ListTest, APressOnALinkInAnHtmlLabelReportsItsTarget) {
  const DBHandle l = list(
      "(l.Names \"a\" \"b\") (l.Labels \"<HTML>go to <a href=\\\"dest\\\">here</a>\" \"plain\") "
      "(l.RichText 2) (l.SelectionPolicy 1) (l.Width 240)");
  ASSERT_NE(l, DB_HANDLE_ERROR);
  constexpr int kLink = 33;
  links().clear();
  _ui_krn_add_action_callback(l, kLink, note_link,
                              reinterpret_cast<void*>(static_cast<uintptr_t>(l)), nullptr);
  const int h = get(l, kCellHeight);
  const int y = get(l, UI_top_decor_dim_Attr) + h / 2;
  // Across the row: the words before the link report nothing, the link
  // its target.
  std::vector<int> linked;
  for (int x = get(l, UI_left_decor_dim_Attr) + 2; x < 120; x += 4) {
    links().clear();
    wait_ms(_ui_get_double_click_time() + 1);
    click(on_screen(l, x, y));
    if (!links().empty()) {
      EXPECT_EQ(links(), std::vector<std::string>{"dest"});
      linked.push_back(x);
    }
  }
  ASSERT_FALSE(linked.empty());
  EXPECT_GT(linked.front(), get(l, UI_left_decor_dim_Attr) + 10) << "not on \"go to\"";
}

TEST_F(ListTest, ALinksTitleIsTheHelpWhileThePointerIsOnIt) {
  const DBHandle l = list(
      "(l.Names \"a\") (l.Labels \"<HTML>go to <a href=\\\"dest\\\" title=\\\"Opens it\\\">"
      "here</a>\") (l.ItemHelpText \"The item\") (l.RichText 2) (l.Width 240)");
  ASSERT_NE(l, DB_HANDLE_ERROR);
  const auto help = [&] {
    const auto* t = static_cast<const char16_t*>(_ui_attr_retrieve_ptr(l, UI_help_text_Attr));
    return std::u16string(t != nullptr ? t : u"");
  };
  const int y = get(l, UI_top_decor_dim_Attr) + get(l, kCellHeight) / 2;
  std::vector<std::u16string> seen;
  for (int x = get(l, UI_left_decor_dim_Attr) + 2; x < 120; x += 4) {
    move(on_screen(l, x, y));
    if (seen.empty() || seen.back() != help()) seen.push_back(help());
  }
  EXPECT_EQ(seen, (std::vector<std::u16string>{u"The item", u"Opens it", u"The item"}));
}

std::vector<int>& turns() {
  static std::vector<int> t;
  return t;
}
void note_turn(void* /*data*/, void* action) {
  turns().push_back(static_cast<int>(reinterpret_cast<intptr_t>(action)));
}

// The colours of a rectangle of a picture, row by row.
std::vector<uint32_t> area(const Picture& p, int x, int y, int w, int h) {
  std::vector<uint32_t> out;
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i) out.push_back(p.at(i, j));
  return out;
}

TEST_F(ListTest, AHeadingsButtonExpandsAndCollapsesItsGroup) {
  constexpr int kOpenAction = UI_Expand_Action, kShutAction = UI_Collapse_Action,
                kHeadingButtonRect = 658, kListInnerShadow = 764, kHeadingHeight = 585;
  const DBHandle l =
      list("(l.Names " + texts({"a", "b", "c", "d"}) + ") (l.GroupNames " + texts({"g", "h"}) +
           ") (l.GroupLabels " + texts({"Gee", "Aitch"}) + ") (l.GroupItems " + texts({"a", "c"}) +
           ") (l.GroupStates 1 0) (l.VisibleRows 16) (l.Width 200)");
  ASSERT_NE(l, DB_HANDLE_ERROR);
  turns().clear();
  for (int action : {kOpenAction, kShutAction})
    _ui_krn_add_action_callback(l, action, note_turn, nullptr,
                                reinterpret_cast<void*>(static_cast<intptr_t>(action)));
  const Picture closed = snap(l);
  // The last heading drawn is the second group's, below the first group's
  // heading and two items.
  const std::vector<int> b = ints(l, kHeadingButtonRect);
  ASSERT_EQ(b.size(), 4u);
  ASSERT_GT(b[2], 0);
  const int heading = get(l, UI_top_decor_dim_Attr) + get(l, kListInnerShadow) +
                      get(l, kHeadingHeight) + 2 * get(l, kCellHeight);
  const std::vector<uint32_t> shut = area(closed, b[0], heading + b[1], b[2], b[3]);
  EXPECT_NE(std::count(shut.begin(), shut.end(), shut.front()), static_cast<long>(shut.size()))
      << "the button is drawn";
  // A click on the heading's label leaves the group as it is.
  wait_ms(_ui_get_double_click_time() + 1);
  click(on_screen(l, get(l, UI_left_decor_dim_Attr) + 20, heading + get(l, kHeadingHeight) / 2));
  EXPECT_EQ(ints(l, UI_group_states_Attr), (std::vector<int>{1, 0}));
  EXPECT_TRUE(turns().empty());
  // One on its button opens it, another closes it again.
  const POINT on_button = on_screen(l, b[0] + b[2] / 2, heading + b[1] + b[3] / 2);
  wait_ms(_ui_get_double_click_time() + 1);
  click(on_button);
  EXPECT_EQ(ints(l, UI_group_states_Attr), (std::vector<int>{1, 1}));
  EXPECT_EQ(turns(), std::vector<int>{kOpenAction});
  move(on_screen(l, 2, 2));
  const Picture open = snap(l);
  EXPECT_NE(area(open, b[0], heading + b[1], b[2], b[3]), shut) << "the open group's button";
  EXPECT_EQ(ints(l, kHeadingButtonRect), b);
  wait_ms(_ui_get_double_click_time() + 1);
  click(on_button);
  EXPECT_EQ(ints(l, UI_group_states_Attr), (std::vector<int>{1, 0}));
  EXPECT_EQ(turns(), (std::vector<int>{kOpenAction, kShutAction}));
}

// The heading's button lights up while the pointer is over it, not while it
// is elsewhere on the heading: a style with a red hot button and a blue
// resting one shows which.
TEST_F(ListTest, AHeadingsButtonShowsItsHotLookOnlyUnderThePointer) {
  constexpr int kHeadingButtonRect = 658, kListInnerShadow = 764;
  std::string style;
  for (const char* part : {"GroupHeaderCollapsedLeftButton", "GroupHeaderCollapsedButton",
                           "GroupHeaderExpandedLeftButton", "GroupHeaderExpandedButton"})
    style += std::string("[") + part + "]\nBGColor = Blue\n[" + part + "(Hot)]\nBGColor = Red\n";
  ASSERT_GE(_ui_style_load_file("listhot.sdf", 0, -1, style.c_str()), 0);
  const DBHandle l = list("(l.Names " + texts({"a", "b"}) + ") (l.GroupNames " + texts({"g"}) +
                          ") (l.GroupLabels " + texts({"Gee"}) + ") (l.GroupItems " + texts({"a"}) +
                          ") (l.GroupStates 1) (l.VisibleRows 8) (l.Width 200) (l.Style \"listhot.sdf\")");
  ASSERT_NE(l, DB_HANDLE_ERROR);
  const std::vector<int> b = ints(l, kHeadingButtonRect);
  ASSERT_EQ(b.size(), 4u);
  ASSERT_GT(b[2], 2);
  ASSERT_GT(b[3], 2);
  const int heading = get(l, UI_top_decor_dim_Attr) + get(l, kListInnerShadow);
  // The button's middle, and a point of the heading away from the button.
  const int mx = b[0] + b[2] / 2, my = heading + b[1] + b[3] / 2;
  const int label_x = b[0] > 60 ? get(l, UI_left_decor_dim_Attr) + 20 : b[0] + b[2] + 40;
  const uint32_t blue = 0x0000FF, red = 0xFF0000;
  struct Case {
    const char* where;
    POINT at;  // in the List
    uint32_t colour;
  } const cases[] = {
      {"away", {2, get(l, UI_height_Attr) + 30}, blue},
      {"on the heading's label", {label_x, my}, blue},
      {"on the button", {mx, my}, red},
      {"away again", {2, get(l, UI_height_Attr) + 30}, blue},
  };
  for (const Case& c : cases) {
    move(on_screen(l, c.at.x, c.at.y));
    const Picture p = snap(l);
    EXPECT_EQ(p.at(mx, my) & 0xFFFFFF, c.colour) << c.where;
  }
}

}  // namespace
}  // namespace list_tests
