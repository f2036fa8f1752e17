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
#include "uikernel/attr_ids.h"
#include "uikernel/class_ids.h"
#include "uikernel/images.h"
#include "uikernel/tools_upcalls.h"
#include "uiplatform/dragdrop.h"
#include "uiplatform/view_tree.h"
#include "uiplatform/winobj.h"

namespace comp_tests {
namespace views {

constexpr int kCursor = 242, kDisarm = 2, kActivate = 4;


int pump() {
  MSG m;
  int n = 0;
  // Through the toolkit's processing: it tracks the pointer's crossings.
  while (n < 5000 && PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE) != FALSE) {
    LRESULT result = 0;
    _uint_krn_process_event(&m, nullptr, &result);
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

std::vector<int>& help_events() {
  static std::vector<int> events;
  return events;
}
// Help events for a component that no longer exists.
std::vector<int>& dead_heard() {
  static std::vector<int> kinds;
  return kinds;
}
std::vector<int>& delivered() {
  static std::vector<int> d;
  return d;
}
void record(void* data, void*) { delivered().push_back(static_cast<int>(reinterpret_cast<intptr_t>(data))); }

// A Label, a Separator and a PushButton side by side in the Layout, 40 by
// 20 each, with the help events and the button's actions recorded.
class ViewClassesTest : public ViewComponentsTest {
 protected:
  void SetUp() override {
    ViewComponentsTest::SetUp();
    if (HasFatalFailure()) return;
    help_events().clear();
    dead_heard().clear();
    delivered().clear();
    ui_tools_upcalls rows{};
    rows._ui_help_event = [](DBHandle c, int kind) {
      help_events().push_back(kind);
      if (c != DB_HANDLE_ERROR && db_key_is_valid(c) == 0) dead_heard().push_back(kind);
    };
    saved_tools_ = ui_tools_upcalls_install(rows);
    set(dlg_, 43, 1);
    set(dlg_, 313, 1);  // a managed dialog takes input
    label_ = add(layout_, "l", "Label", {kLabelText, reinterpret_cast<intptr_t>(u"Name")});
    separator_ = add(layout_, "s", "Separator", {kOrientation, 1});
    button_ = add(layout_, "b", "PushButton", {kLabelText, reinterpret_cast<intptr_t>(u"Go")});
    int col = 0;
    for (DBHandle c : {label_, separator_, button_}) {
      ASSERT_NE(c, DB_HANDLE_ERROR);
      ASSERT_EQ(_ui_krn_grid_insert(c, nullptr, 0, col++, 1, 1, 1, 1), 0);
    }
    place(120, 20);
    for (DBHandle c : {label_, separator_, button_}) ASSERT_NE(view_of(c), nullptr) << db_key_name(c);
    pump();
  }
  void TearDown() override {
    ui_tools_upcalls_install(saved_tools_);
    ViewComponentsTest::TearDown();
  }
  // The screen point of (x, y) in c's view.
  POINT at(DBHandle c, int x, int y) const {
    _ui_view_translate(nullptr, view_of(c), &x, &y);
    POINT p{x, y};
    ClientToScreen(host_->window, &p);
    return p;
  }
  void move_to(DBHandle c, int x, int y) const {
    const POINT p = at(c, x, y);
    move(p.x, p.y);
  }
  static void click(int button, bool down) {
    plat::inject_button(button, down);
    pump();
  }
  // Through the class: the component's platform side hears of it.
  static void modify(DBHandle c, int id, intptr_t v) { ASSERT_EQ(_ui_krn_modify(c, id, v, 0), 0); }
  static void bind(DBHandle c, int action) {
    ASSERT_EQ(_ui_krn_modify(c, kActionEntry, action, record, reinterpret_cast<void*>(static_cast<intptr_t>(action)),
                             nullptr, 0),
              0);
  }
  ui_tools_upcalls saved_tools_{};
  DBHandle label_ = DB_HANDLE_ERROR, separator_ = DB_HANDLE_ERROR, button_ = DB_HANDLE_ERROR;
};

TEST_P(ViewClassesTest, EachClassPaintsItsViewInPlace) {
  EXPECT_EQ(children(view_of(layout_)), (std::vector<ui_view_t*>{view_of(label_), view_of(separator_),
                                                                  view_of(button_)}));
  const std::vector<drawn> painted = repaint();
  // The Label's caption and the button's (with its frame) in their views;
  // the vertical Separator's line.
  auto find = [&](const std::string& kind, int part, const std::u16string& label) {
    for (size_t i = 0; i < painted.size(); ++i) {
      if (painted[i].kind == kind && (part < 0 || painted[i].part == part) && painted[i].label == label) return int(i);
    }
    return -1;
  };
  EXPECT_GE(find("draw", -1, u"Name"), 0);
  EXPECT_GE(find("draw", -1, u"Go"), 0);
  const int line = part_id("SeparatorVert");  // Orientation 1
  ASSERT_GE(line, 0);
  EXPECT_GE(find("part", line, u""), 0);
  // Hidden views paint nothing and are not hit.
  for (DBHandle c : {label_, separator_, button_}) {
    SCOPED_TRACE(db_key_name(c));
    ui_view_t* v = view_of(c);
    int x = v->base.width / 2, y = v->base.height / 2;  // its middle, in the root's coordinates
    _ui_view_translate(root_, v, &x, &y);
    EXPECT_EQ(_ui_view_at_point(root_, x, y), v);
    modify(c, kVisible, 0);
    EXPECT_NE(v->hidden, 0);
    EXPECT_NE(_ui_view_at_point(root_, x, y), v);
    const std::vector<drawn> after = repaint();
    const std::u16string text = c == label_ ? u"Name" : c == button_ ? u"Go" : u"";
    EXPECT_EQ(std::count_if(after.begin(), after.end(),
                            [&](const drawn& d) {
                              return (c == separator_ ? d.kind == "part" && d.part == line
                                                      : d.kind == "draw" && d.label == text);
                            }),
              0);
    modify(c, kVisible, 1);
    EXPECT_EQ(v->hidden, 0);
    EXPECT_EQ(_ui_view_at_point(root_, x, y), v);
  }
}

TEST_P(ViewClassesTest, ViewsShowTheCursorOnlyWhileSensitive) {
  ASSERT_NE(_ui_krn_image_add("UI Hand cursor image", 0), DB_HANDLE_ERROR);
  for (DBHandle c : {label_, button_}) {
    SCOPED_TRACE(db_key_name(c));
    ASSERT_EQ(_ui_krn_modify(c, kCursor, "UI Hand cursor image", 0), 0);
    EXPECT_NE(view_of(c)->cursor, DB_HANDLE_ERROR);
    modify(c, kSensitive, 0);
    EXPECT_EQ(view_of(c)->cursor, DB_HANDLE_ERROR);
    modify(c, kSensitive, 1);
    EXPECT_NE(view_of(c)->cursor, DB_HANDLE_ERROR);
  }
}

TEST_P(ViewClassesTest, HoveringALabelAndAButtonFeedsHelp) {
  constexpr int kEnterHelp = 1, kLeaveHelp = 2, kMoveHelp = 3;
  move_to(label_, 5, 5);
  move_to(label_, 6, 5);
  move_to(button_, 5, 5);
  move_to(button_, 6, 6);
  move_to(separator_, 1, 1);  // the Separator's view gives no help
  // The Layout's view is entered on the way in and gives help too.
  EXPECT_EQ(help_events(), (std::vector<int>{kEnterHelp, kEnterHelp, kMoveHelp, kMoveHelp, kLeaveHelp, kEnterHelp,
                                             kMoveHelp, kMoveHelp, kLeaveHelp}));
}

// An Enter callback may destroy its button: the help machine must not hear
// of the dead button afterwards. An inner button runs its callbacks at once.
TEST_P(ViewClassesTest, AButtonDestroyedByItsEnterCallbackFeedsNoHelp) {
  constexpr int kEnter = 39;
  intptr_t words[] = {kLabelText, reinterpret_cast<intptr_t>(u"In"), 0};
  ui_arg_cursor args(words);
  static DBHandle s_inner = DB_HANDLE_ERROR;
  s_inner = _ui_krn_create_sub_component(layout_, "inner", UI_PushButton_Class, UI_NO_KEYCLASS, 0, &args);
  ASSERT_NE(s_inner, DB_HANDLE_ERROR);
  ASSERT_EQ(_ui_krn_grid_insert(s_inner, nullptr, 0, 3, 1, 1, 1, 1), 0);
  place(160, 20);
  ASSERT_EQ(_ui_krn_resize(s_inner, 120, 0, 40, 20), 0);  // an inner component is placed by its owner
  ASSERT_NE(view_of(s_inner), nullptr);
  ASSERT_EQ(_ui_krn_modify(s_inner, kActionEntry, kEnter,
                           static_cast<void (*)(void*, void*)>(
                               [](void*, void*) { ASSERT_EQ(_ui_krn_destroy_tree(s_inner), 0); }),
                           nullptr, nullptr, 0),
            0);
  move_to(separator_, 1, 1);
  const std::string err = stderr_of([&] { move_to(s_inner, 5, 5); });
  EXPECT_EQ(db_key_is_valid(s_inner), 0) << "the callback ran";
  EXPECT_EQ(dead_heard(), std::vector<int>{});
  EXPECT_EQ(err.find("ERROR"), std::string::npos) << "nothing asks about the dead button\n" << err;
}

TEST_P(ViewClassesTest, AButtonsViewTurnsPointerAndKeysIntoItsActions) {
  for (int a : {kDisarm, kActivate}) bind(button_, a);
  ui_view_t* v = view_of(button_);
  struct Case {
    const char* name;
    int up_x;  // where the button is released, in its view
    std::vector<int> actions;
  };
  const Case cases[] = {{"released inside", 5, {kDisarm, kActivate}}, {"released outside", 300, {kDisarm}}};
  for (const Case& c : cases) {
    delivered().clear();
    move_to(button_, 5, 5);
    click(VK_LBUTTON, true);
    EXPECT_EQ(v->state & UI_VIEW_PRESSED, UI_VIEW_PRESSED) << c.name;
    move_to(button_, c.up_x, 5);  // the press keeps the pointer's events on the view
    EXPECT_EQ(v->state & UI_VIEW_HOVER, c.up_x < 40 ? UI_VIEW_HOVER : 0) << c.name;
    click(VK_LBUTTON, false);
    EXPECT_EQ(v->state & UI_VIEW_PRESSED, 0) << c.name;
    EXPECT_EQ(delivered(), c.actions) << c.name;
  }
  // Space presses on key down (taking the grab) and activates on key up.
  delivered().clear();
  _ui_view_set_focus(v);
  pump();
  plat::inject_key(VK_SPACE, true);
  pump();
  EXPECT_EQ(_ui_view_get_grab(), v);
  EXPECT_TRUE(delivered().empty());
  plat::inject_key(VK_SPACE, false);
  pump();
  EXPECT_EQ(_ui_view_get_grab(), nullptr);
  EXPECT_EQ(delivered(), std::vector<int>{kActivate});
  _ui_view_set_focus(nullptr);
}

TEST_P(ViewClassesTest, APressLeavingADragSiteButtonsViewStartsADrag) {
  constexpr int kDrag = 27, kValidDragSite = 423;
  for (int a : {kDrag, kActivate}) bind(button_, a);
  modify(button_, kValidDragSite, 1);
  ui_view_t* v = view_of(button_);
  move_to(button_, 5, 5);
  click(VK_LBUTTON, true);
  move_to(button_, 6, 5);
  EXPECT_EQ(_ui_dnd_source(), DB_HANDLE_ERROR) << "still inside";
  move_to(button_, 300, 5);
  EXPECT_EQ(_ui_dnd_source(), button_);
  EXPECT_EQ(v->state & UI_VIEW_PRESSED, 0) << "the drag ends the press";
  click(VK_LBUTTON, false);
  EXPECT_EQ(_ui_dnd_source(), DB_HANDLE_ERROR) << "the release over nothing finishes it";
  EXPECT_EQ(delivered(), std::vector<int>{kDrag});
}

TEST_P(ViewClassesTest, AButtonsRedrawOperationRepaintsItsView) {
  repaint();
  drawing().clear();
  const intptr_t words[] = {0, 0};
  ui_arg_cursor args(words);
  ASSERT_EQ(_ui_krn_get_methods(button_)->do_operation(button_, 2125, &args), 0);
  UpdateWindow(host_->window);
  pump();
  EXPECT_EQ(std::count_if(drawing().begin(), drawing().end(),
                          [](const drawn& d) { return d.kind == "draw" && d.label == u"Go"; }),
            1);
  EXPECT_EQ(std::count_if(drawing().begin(), drawing().end(),
                          [](const drawn& d) { return d.kind == "draw" && d.label == u"Name"; }),
            0)
      << "only the button's area is repainted";
}

// A change of what a Label's or a button's view shows repaints that view
// alone: what the caption shows, and a button's bold shadow; a help tag
// shows nothing.
TEST_P(ViewClassesTest, ALookChangeRepaintsTheView) {
  const auto painted = [this](const char16_t* label) {
    UpdateWindow(host_->window);
    pump();
    return std::count_if(drawing().begin(), drawing().end(),
                         [&](const drawn& d) { return d.kind == "draw" && d.label == label; });
  };
  struct Row {
    DBHandle c;
    int id;
    intptr_t value;
    const char16_t *label, *other;
  };
  for (const Row& row : {Row{label_, UI_foreground_color_Attr, 3, u"Name", u"Go"},
                         Row{button_, UI_foreground_color_Attr, 3, u"Go", u"Name"},
                         Row{button_, UI_bold_shadow_Attr, 1, u"Go", u"Name"}}) {
    repaint();
    drawing().clear();
    modify(row.c, row.id, row.value);
    EXPECT_EQ(painted(row.label), 1) << db_key_name(row.c) << " attribute " << row.id;
    EXPECT_EQ(painted(row.other), 0) << db_key_name(row.c) << " attribute " << row.id;
  }
  repaint();
  drawing().clear();
  ASSERT_EQ(_ui_krn_modify(button_, UI_help_tag_Attr, "tag", 0), 0);
  EXPECT_EQ(painted(u"Go"), 0) << "a help tag shows nothing";
}

INSTANTIATE_TEST_SUITE_P(Windowless, ViewClassesTest, ::testing::Values(Mode{2, false}),
                         [](const ::testing::TestParamInfo<Mode>&) { return std::string("Display4"); });

INSTANTIATE_TEST_SUITE_P(Windowless, ViewComponentsTest, ::testing::Values(Mode{2, false}),
                         [](const ::testing::TestParamInfo<Mode>&) { return std::string("Display4"); });

}  // namespace views
}  // namespace comp_tests
