// The PushButton: pointer and keys turned into its actions, its look (part,
// state, margins, transitions) and its size.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "comp_fixture.h"
#include "pushbutton_internal.h"
#include "plat/wm_input.h"
#include "testkit/capture.h"
#include "uikernel/action_list.h"
#include "uikernel/actions.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/class_ids.h"
#include "uikernel/tools_upcalls.h"
#include "uiplatform/dragdrop.h"
#include "uiplatform/focus.h"
#include "uiplatform/fonts.h"
#include "uiplatform/graphics.h"
#include "uiplatform/vwin.h"

namespace comp_tests {
namespace {

constexpr int kArm = 1, kDisarm = 2, kActivate = 4, kLButtonActivate = 15, kLButtonDblClk = 16, kEnter = 39,
              kExit = 40;

using PushButtonTest = CompTest;

std::vector<int>& delivered() {
  static std::vector<int> d;
  return d;
}
void record(void* data, void*) { delivered().push_back(static_cast<int>(reinterpret_cast<intptr_t>(data))); }

void bind(DBHandle c, int action) {
  ASSERT_EQ(_ui_krn_modify(c, kActionEntry, action, record, reinterpret_cast<void*>(static_cast<intptr_t>(action)),
                           nullptr, 0),
            0);
}

void pump() {
  MSG m{};
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE) != FALSE) DispatchMessageW(&m);
  while (_ui_process_queued_action() != 0) {
  }
}

HWND window_of(DBHandle c) {
  const auto* parts = static_cast<HWND const*>(_ui_attr_retrieve_ptr(c, kClassParts));
  return parts != nullptr ? parts[0] : nullptr;
}

// A real window takes the message through the queue; a virtual child
// takes it straight into its procedure (keys reach virtual children only
// from the virtual focus), after a message through the queue gave the
// clock's time.
void post(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  if (_uint_vwin_record(w) == nullptr) {
    PostMessageW(w, message, wparam, lparam);
  } else {
    PostMessageW(_uint_get_app_window(), WM_NULL, 0, 0);
    pump();
    _uint_vwin_call_proc(w, message, wparam, lparam);
  }
  pump();
}
void post(HWND w, UINT message, WPARAM wparam, int x = 5, int y = 5) { post(w, message, wparam, MAKELPARAM(x, y)); }

class Buttons : public PushButtonTest {
 protected:
  void SetUp() override {
    PushButtonTest::SetUp();
    delivered().clear();
    button_ = add(layout_, "b", "PushButton", {kLabelText, reinterpret_cast<intptr_t>(u"Go")});
    ASSERT_NE(button_, DB_HANDLE_ERROR);
    ASSERT_EQ(_ui_krn_grid_insert(button_, nullptr, 0, 0, 1, 1, 1, 1), 0);
    set(dlg_, 43, 1);
    set(dlg_, 313, 1);  // a managed dialog takes input
    place(40, 20);
    window_ = window_of(button_);
    ASSERT_NE(window_, nullptr);
    ShowWindow(_uint_get_app_window(), SW_SHOW);  // windows paint when shown
    pump();
    // The double-click state is the process's: start far from any press.
    plat::advance_clock(static_cast<DWORD>(_ui_get_double_click_time()) + 1);
  }
  void press_release(int up_x) {
    post(window_, WM_LBUTTONDOWN, MK_LBUTTON);
    post(window_, WM_LBUTTONUP, 0, up_x);
  }
  DBHandle button_ = DB_HANDLE_ERROR;
  HWND window_ = nullptr;
};

TEST_P(Buttons, APressReleasedOutsideDisarmsWithoutActivating) {
  for (int a : {kDisarm, kActivate, kLButtonActivate}) bind(button_, a);
  press_release(500);
  EXPECT_EQ(delivered(), (std::vector<int>{kDisarm}));
  delivered().clear();
  press_release(5);
  EXPECT_EQ(delivered(), (std::vector<int>{kDisarm, kActivate, kLButtonActivate}));
}

std::vector<std::string>& html_events() {
  static std::vector<std::string> events;
  return events;
}
int g_html_takes = 0;  // the action the HTML of the caption takes
int record_html(DBHandle, int action, int x, int y) {
  html_events().push_back(std::to_string(action) + "@" + std::to_string(x) + "," + std::to_string(y));
  return action == g_html_takes ? 1 : 0;
}

// The HTML of a caption follows the pointer: a link that takes a press or
// a right press keeps it from the button; moves reach it; a drawing under
// the pointer collects the link areas of the caption it draws.
TEST_P(Buttons, AnHtmlCaptionFollowsThePointer) {
  constexpr int kLButtonArm = 13, kRButtonArm = 21, kMove = 12;
  ui_styles_upcalls rows{};
  rows._ui_html_handle_event = record_html;
  rows._ui_html_clear_hover = [](int x, int y) {
    drawing().push_back({"open " + std::to_string(x) + "," + std::to_string(y), -1, -1, 0, {}, u""});
    return 0;
  };
  rows._ui_html_reset_paint_flag = [] {
    drawing().push_back({"close", -1, -1, 0, {}, u""});
    return 0;
  };
  ui_styles_upcalls_install(rows);
  for (int a : {kActivate, kRButtonArm}) bind(button_, a);
  struct Row {
    UINT down, up;
    int takes;
    std::vector<int> delivered;
    std::string offered;
  } const cases[] = {
      {WM_LBUTTONDOWN, WM_LBUTTONUP, kLButtonArm, {}, "13@5,5"},
      {WM_LBUTTONDOWN, WM_LBUTTONUP, 0, {kActivate}, "13@5,5"},
      {WM_RBUTTONDOWN, WM_RBUTTONUP, kRButtonArm, {}, "21@5,5"},
      {WM_RBUTTONDOWN, WM_RBUTTONUP, 0, {kRButtonArm}, "21@5,5"},
  };
  for (const Row& row : cases) {
    g_html_takes = row.takes;
    delivered().clear();
    html_events().clear();
    post(window_, row.down, row.down == WM_LBUTTONDOWN ? MK_LBUTTON : MK_RBUTTON);
    post(window_, row.up, 0);
    EXPECT_EQ(delivered(), row.delivered) << row.down << " taken by " << row.takes;
    EXPECT_NE(std::find(html_events().begin(), html_events().end(), row.offered), html_events().end())
        << row.offered;
  }
  html_events().clear();
  post(window_, WM_MOUSEMOVE, 0, 7, 6);
  EXPECT_NE(std::find(html_events().begin(), html_events().end(), std::to_string(kMove) + "@7,6"),
            html_events().end());
  ui_gc_t gc{};
  ASSERT_EQ(_ui_gr_open_window_gc(_uint_get_app_window(), 0, &gc), 0);
  ASSERT_EQ(_ui_gr_set_origin(&gc, 3, 2), 0);
  for (const int hover : {1, 3, 0}) {
    drawing().clear();
    ASSERT_EQ(pushbtn_draw(button_, nullptr, &gc, 0, hover), 0);
    std::vector<std::string> kinds;
    for (const drawn& d : drawing()) {
      if (d.kind != "part" && d.kind != "layout") kinds.push_back(d.kind);
    }
    const std::vector<std::string> want =
        hover == 1 ? std::vector<std::string>{"open -3,-2", "draw", "close"} : std::vector<std::string>{"draw"};
    EXPECT_EQ(kinds, want) << "hover bits " << hover;
  }
  _ui_gr_close_gc(&gc);
}

DBHandle g_html_button = DB_HANDLE_ERROR;
// The HTML action with the element's identity and script.
void record_html_action(void* data, void*) {
  const auto text = [](int attribute) {
    const auto* t = static_cast<const char*>(_ui_attr_retrieve_ptr(g_html_button, attribute));
    return std::string(t != nullptr ? t : "");
  };
  html_events().push_back(std::to_string(reinterpret_cast<intptr_t>(data)) + " " +
                          text(UI_htmlid_Attr) + " " + text(UI_html_action_Attr));
}

// A tree the button painted answers its pointer: leaving a link with a
// move script gives HTMLExit once, coming back HTMLEnter; a press on an
// element with ONCLICK and an ID activates it and the button drops the
// press, an ONCLICK without identity never activates.
TEST_P(Buttons, ThePaintedHtmlTurnsPointerActionsIntoHtmlActions) {
  constexpr int kHtmlEnter = 81, kHtmlExit = 82, kHtmlActivate = 83;
  ui_styles_upcalls rows = ui_styles_upcalls_current();
  rows._ui_html_handle_event = saved_styles_._ui_html_handle_event;
  rows._ui_html_clear_hover = saved_styles_._ui_html_clear_hover;
  rows._ui_html_reset_paint_flag = saved_styles_._ui_html_reset_paint_flag;
  ui_styles_upcalls_install(rows);
  g_html_button = button_;
  for (int a : {kHtmlEnter, kHtmlExit, kHtmlActivate}) {
    ASSERT_EQ(_ui_krn_modify(button_, kActionEntry, a, record_html_action,
                             reinterpret_cast<void*>(static_cast<intptr_t>(a)), nullptr, 0),
              0);
  }
  bind(button_, kActivate);
  post(window_, WM_MOUSEMOVE, 0, 1, 1);  // the pointer enters: a new pass follows
  // The caption's HTML drawn as the button draws it, through the styles'
  // own caption rows, into a picture of the button's size: the pass
  // records the tree where it was painted.
  fonts_start();
  ui_caption_t cap{};
  cap.label =
      u"<html><img src=a width=10 height=10 id=go onmousemove=over onclick=run>"
      u"<img src=b width=10 height=10 onclick=lost></html>";
  cap.font = _ui_krn_font_by_id(0);
  cap.image_fg = cap.image_bg = cap.foreground = cap.background = -1;
  cap.style = cap.part = -1;
  cap.rect[2] = 40;
  cap.rect[3] = 20;
  constexpr int kHtmlLabel = 0x800;
  const auto paint = [&cap, this] {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP picture = CreateCompatibleBitmap(dc, 40, 20);
    HGDIOBJ old = SelectObject(dc, picture);
    ui_gc_t gc = _ui_gr_template();
    EXPECT_EQ(_ui_gr_open_dc_gc(nullptr, dc, &gc), 0);
    saved_styles_._ui_html_clear_hover(gc.origin_x, gc.origin_y);
    {
      zvt::CaptureStd quiet(2);  // the pictures are missing: their sizes are given
      EXPECT_EQ(saved_styles_._ui_caption_layout(&cap, kHtmlLabel), 0);
      EXPECT_EQ(saved_styles_._ui_caption_draw(&gc, &cap, kHtmlLabel), 0);
    }
    saved_styles_._ui_html_reset_paint_flag();
    SelectObject(dc, old);
    DeleteObject(picture);
    DeleteDC(dc);
  };
  paint();
  // Where the pictures lie: the first point whose move enters the link,
  // and the other picture beside it.
  POINT link{-1, -1};
  for (int y = 0; y < 20 && link.x < 0; ++y) {
    for (int x = 0; x < 40 && link.x < 0; ++x) {
      html_events().clear();
      post(window_, WM_MOUSEMOVE, 0, x, y);
      if (html_events() == std::vector<std::string>{"81 go over"}) link = POINT{x, y};
    }
  }
  ASSERT_GE(link.x, 0) << "the link is under some point of the caption";
  post(window_, WM_MOUSEMOVE, 0, 39, 19);  // off the link again
  link.x += 2;
  link.y += 2;
  const POINT other{link.x + 10, link.y};
  constexpr UINT kPaint = WM_NULL;
  const struct {
    UINT message;
    POINT at;
    std::vector<std::string> html;
    std::vector<int> delivered;
  } steps[] = {
      {kPaint, {}, {}, {}},
      {WM_MOUSEMOVE, link, {"81 go over"}, {}},
      {WM_MOUSEMOVE, link, {}, {}},
      {WM_MOUSEMOVE, other, {"82 go over"}, {}},
      {WM_MOUSEMOVE, link, {"81 go over"}, {}},
      {WM_LBUTTONDOWN, link, {"83 go run"}, {}},
      {WM_LBUTTONUP, link, {}, {}},
      {kPaint, {}, {}, {}},
      // No identity, no HTMLActivate: the press and release are the button's.
      {WM_MOUSEMOVE, other, {"82 go over"}, {}},
      {WM_LBUTTONDOWN, other, {}, {}},
      {WM_LBUTTONUP, other, {}, {kActivate}},
  };
  for (const auto& step : steps) {
    html_events().clear();
    delivered().clear();
    if (step.message == kPaint) {
      paint();
      continue;
    }
    post(window_, step.message, step.message == WM_LBUTTONDOWN ? MK_LBUTTON : 0, step.at.x,
         step.at.y);
    EXPECT_EQ(html_events(), step.html) << step.message << " at " << step.at.x << "," << step.at.y;
    EXPECT_EQ(delivered(), step.delivered)
        << step.message << " at " << step.at.x << "," << step.at.y;
  }
  saved_styles_._ui_html_clear_hover(0, 0);  // releases the painted tree
  saved_styles_._ui_html_reset_paint_flag();
}

TEST_P(Buttons, AnArmCallbackAbandonsThePress) {
  for (int a : {kArm, kDisarm, kActivate}) bind(button_, a);
  press_release(5);
  EXPECT_EQ(delivered(), (std::vector<int>{kArm})) << "no Disarm, no Activate";
}

std::vector<std::pair<DBHandle, int>>& help_heard() {
  static std::vector<std::pair<DBHandle, int>> heard;
  return heard;
}

// An Enter callback may destroy its button: the help machine must not hear
// of the dead button afterwards. An inner button runs its callbacks at once.
TEST_P(Buttons, AButtonDestroyedByItsEnterCallbackFeedsNoHelp) {
  ui_tools_upcalls rows{};
  // What the help machine hears of a component that no longer exists.
  rows._ui_help_event = [](DBHandle c, int kind) {
    if (c != DB_HANDLE_ERROR && db_key_is_valid(c) == 0) help_heard().emplace_back(c, kind);
  };
  intptr_t words[] = {kLabelText, reinterpret_cast<intptr_t>(u"In"), 0};
  ui_arg_cursor args(words);
  static DBHandle s_inner = DB_HANDLE_ERROR;
  s_inner = _ui_krn_create_sub_component(layout_, "inner", UI_PushButton_Class, UI_NO_KEYCLASS, 0, &args);
  ASSERT_NE(s_inner, DB_HANDLE_ERROR);
  ASSERT_EQ(_ui_krn_grid_insert(s_inner, nullptr, 0, 1, 1, 1, 1, 1), 0);
  ASSERT_EQ(_ui_krn_manage_sub_tree(layout_), 0);
  ASSERT_EQ(_ui_krn_resize(layout_, 0, 0, 80, 20), 0);
  HWND inner = window_of(s_inner);
  ASSERT_NE(inner, nullptr);
  ASSERT_EQ(_ui_krn_modify(s_inner, kActionEntry, kEnter,
                           static_cast<void (*)(void*, void*)>(
                               [](void*, void*) { ASSERT_EQ(_ui_krn_destroy_tree(s_inner), 0); }),
                           nullptr, nullptr, 0),
            0);
  const ui_tools_upcalls before = ui_tools_upcalls_install(rows);
  help_heard().clear();
  const std::string err = stderr_of([&] { post(inner, UINT_POINTER_ENTER, 0); });
  ui_tools_upcalls_install(before);
  EXPECT_EQ(db_key_is_valid(s_inner), 0) << "the callback ran";
  EXPECT_EQ(help_heard(), (std::vector<std::pair<DBHandle, int>>{}));
  EXPECT_EQ(err.find("ERROR"), std::string::npos) << "nothing asks about the dead button\n" << err;
}

TEST_P(Buttons, ASecondPressInTimeIsADoubleClickAndAThirdStartsOver) {
  for (int a : {kLButtonActivate, kLButtonDblClk}) bind(button_, a);
  // The last armed button is the process's: arm another one first.
  const DBHandle other = add(layout_, "other", "PushButton");
  ASSERT_EQ(_ui_krn_grid_insert(other, nullptr, 0, 1, 1, 1, 1, 1), 0);
  ASSERT_EQ(_ui_krn_resize(layout_, 0, 0, 80, 20), 0);
  post(window_of(other), WM_LBUTTONDOWN, MK_LBUTTON);
  post(window_of(other), WM_LBUTTONUP, 0);
  for (int i = 0; i < 3; ++i) {
    plat::advance_clock(50);
    press_release(5);
  }
  EXPECT_EQ(delivered(), (std::vector<int>{kLButtonActivate, kLButtonDblClk, kLButtonActivate}));
  delivered().clear();
  plat::advance_clock(static_cast<DWORD>(_ui_get_double_click_time()) + 1);
  press_release(5);
  EXPECT_EQ(delivered(), (std::vector<int>{kLButtonActivate})) << "too late for a double-click";
}

TEST_P(Buttons, SpaceActivatesOnKeyUpOnceReturnOnlyInMenus) {
  bind(button_, kActivate);
  post(window_, WM_KEYDOWN, VK_SPACE);
  EXPECT_TRUE(delivered().empty()) << "not on key down";
  post(window_, WM_KEYDOWN, VK_SPACE, LPARAM{1 << 30});  // held: a repeat
  post(window_, WM_KEYUP, VK_SPACE);
  EXPECT_EQ(delivered(), (std::vector<int>{kActivate}));
  delivered().clear();
  post(window_, WM_KEYDOWN, VK_RETURN);
  post(window_, WM_KEYUP, VK_RETURN);
  EXPECT_TRUE(delivered().empty()) << "Return outside popups and menus";
}

// The captions drawn by one paint of the window.
int draws(HWND w, drawn* last = nullptr) {
  drawing().clear();
  HDC dc = _uint_vwin_get_dc(w);
  _uint_vwin_call_proc(w, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
  _uint_vwin_release_dc(w, dc);
  int n = 0;
  for (const drawn& d : drawing()) {
    if (d.kind != "draw") continue;
    ++n;
    if (last != nullptr) *last = d;
  }
  return n;
}

TEST_P(Buttons, AnInsensitiveButtonDeliversNothingAndDrawsDisabled) {
  for (int a : {kArm, kDisarm, kActivate}) bind(button_, a);
  set(button_, kSensitive, 0);
  press_release(5);
  EXPECT_TRUE(delivered().empty());
  drawn d{};
  ASSERT_EQ(draws(window_, &d), 1);
  EXPECT_EQ(d.part, part_id("PushButton"));
  EXPECT_EQ(d.state, 4);
}

TEST_P(Buttons, ALookChangeAnimatesOnlyWhenTheLookChanged) {
  g_transition = 100;
  // The first paint after realizing never animates; an unchanged look neither.
  const int none[5] = {-1, -1, -1, -1, -1};
  _ui_attr_modify(button_, 521, none, 5);
  EXPECT_EQ(draws(window_), 1);
  EXPECT_EQ(draws(window_), 1);
  set(button_, kHighlight, 1);
  drawn d{};
  EXPECT_EQ(draws(window_, &d), 2) << "the old and the new look";
  EXPECT_EQ(d.state, 2) << "highlighted: Pressed";
  EXPECT_EQ(draws(window_), 1);
}

TEST_P(Buttons, ASplitButtonTellsItsFlyOutTheStateItDrew) {
  const DBHandle flyout = add(dlg_, "fly", "FlyOutButton");
  ASSERT_NE(flyout, DB_HANDLE_ERROR);
  const DBHandle bar = add(flyout, "bar", "ToolBar");
  ASSERT_NE(bar, DB_HANDLE_ERROR);
  const DBHandle s = add(bar, "s", "PushButton", {kLabelText, reinterpret_cast<intptr_t>(u"Split")});
  ASSERT_NE(s, DB_HANDLE_ERROR);
  ASSERT_EQ(_ui_attr_modify_int(bar, 33, "s"), 0);  // the ToolBar shows it
  ASSERT_EQ(_ui_krn_resize(s, 0, 0, 30, 20), 0);
  drawn d{};
  ASSERT_EQ(draws(window_of(s), &d), 1);
  EXPECT_EQ(d.part, part_id("SplitButton"));
  EXPECT_EQ(get(flyout, 402) & 0xFF, 128 + d.state) << "an 8-bit word";
  set(s, kSensitive, 0);
  ASSERT_EQ(draws(window_of(s), &d), 1);
  EXPECT_EQ(get(flyout, 402) & 0xFF, 128 + 4) << "Disabled";
}

// Tutorial playback shows a recorded press or crossing: the pointer goes
// onto the button, and the button delivers nothing.
TEST_P(Buttons, AReplayedActionMovesThePointerAndDeliversNothing) {
  for (int a : {kArm, kDisarm, kActivate, kEnter, kExit}) bind(button_, a);
  RECT on{};
  ASSERT_NE(_uint_vwin_get_window_rect(window_, &on), FALSE);
  struct Row {
    int action;
    bool moves;
  } const rows[] = {{kArm, true}, {kActivate, true}, {kDisarm, true}, {kEnter, true}, {kExit, false}};
  for (const Row& row : rows) {
    ASSERT_NE(SetCursorPos(on.right + 300, on.bottom + 300), FALSE);
    const std::string err = stderr_of([&] { EXPECT_EQ(_ui_krn_class_do_operation(button_, 2182, row.action), 0); });
    pump();
    POINT at{};
    ASSERT_NE(GetCursorPos(&at), FALSE);
    const bool inside = at.x >= on.left && at.x < on.right && at.y >= on.top && at.y < on.bottom;
    EXPECT_EQ(inside, row.moves) << row.action << " " << err;
    EXPECT_TRUE(delivered().empty()) << row.action;
  }
}

// Input needs windows: display mode 2 only.
// A button that is a drag site starts a drag when the press leaves it; the
// press ends there (no Activate), and a button that is none only disarms.
TEST_P(Buttons, APressLeavingADragSiteStartsADrag) {
  constexpr int kDrag = 27, kValidDragSite = 423;
  for (int a : {kDrag, kDisarm, kActivate}) bind(button_, a);
  // A drag starts only from a realized device: the suite's dialog gets the
  // application window as its parts.
  std::array<HWND, 3> parts;
  parts.fill(_uint_get_app_window());
  ASSERT_EQ(_ui_attr_modify_value(dlg_, kClassParts, static_cast<void*>(parts.data())), 0);
  for (int site : {0, 1}) {
    SCOPED_TRACE(site);
    delivered().clear();
    ASSERT_EQ(_ui_krn_modify(button_, kValidDragSite, site, 0), 0);
    post(window_, WM_LBUTTONDOWN, MK_LBUTTON);
    post(window_, WM_MOUSEMOVE, MK_LBUTTON, 6);  // inside: nothing yet
    EXPECT_EQ(_ui_dnd_source(), DB_HANDLE_ERROR);
    post(window_, WM_MOUSEMOVE, MK_LBUTTON, 500);
    if (site == 1) {
      EXPECT_EQ(_ui_dnd_source(), button_);
      EXPECT_EQ(delivered(), std::vector<int>{kDrag});
      _ui_dnd_event(button_, 40);  // cancelled
      EXPECT_EQ(_ui_dnd_source(), DB_HANDLE_ERROR);
    } else {
      EXPECT_EQ(_ui_dnd_source(), DB_HANDLE_ERROR);
      post(window_, WM_LBUTTONUP, 0, 500);
      EXPECT_EQ(delivered(), std::vector<int>{kDisarm});
    }
  }
  _ui_attr_modify_value(dlg_, kClassParts, static_cast<void*>(nullptr));
}

// A change of what the button shows repaints it: what its caption shows,
// as for a Label, and its bold shadow; a change that shows nothing does not.
TEST_P(Buttons, AChangeOfItsLookRepaintsIt) {
  const auto painted = [] {
    pump();
    return std::any_of(drawing().begin(), drawing().end(),
                       [](const drawn& d) { return d.kind == "draw"; });
  };
  for (const auto& [id, value] : {std::pair{UI_foreground_color_Attr, 3},
                                  {UI_truncate_label_Attr, 0},
                                  {kSensitive, 0},
                                  {UI_bold_shadow_Attr, 1}}) {
    drawing().clear();
    ASSERT_EQ(_ui_krn_modify(button_, id, value, 0), 0);
    EXPECT_TRUE(painted()) << "attribute " << id;
  }
  drawing().clear();
  ASSERT_EQ(_ui_krn_modify(button_, UI_help_tag_Attr, "tag", 0), 0);
  EXPECT_FALSE(painted()) << "a help tag shows nothing";
}

INSTANTIATE_TEST_SUITE_P(Modes, Buttons, ::testing::Values(Mode{2, true}, Mode{2, false}),
                         [](const ::testing::TestParamInfo<Mode>& param) {
                           return "Display" + std::to_string(param.param.display) +
                                  (param.param.virtual_windows ? "Virtual" : "Real");
                         });

TEST_P(PushButtonTest, LookAndSize) {
  const DBHandle b = add(layout_, "b", "PushButton", {kLabelText, reinterpret_cast<intptr_t>(u"ab")});
  ASSERT_NE(b, DB_HANDLE_ERROR);
  int size[2] = {};
  ASSERT_EQ(_ui_krn_get_size(b, size, nullptr), 0);
  EXPECT_EQ(size[0], 14 + 4 + 6);
  EXPECT_EQ(drawing().back().part, part_id("PushButton"));
  EXPECT_EQ(drawing().back().flags & 1, 1) << "the part is the frame";
  // Square margins: left and top the smaller of the two, right and bottom too.
  set(b, kButtonStyle, 2);
  ASSERT_EQ(_ui_krn_get_size(b, size, nullptr), 0);
  EXPECT_EQ(size[0], 14 + 2 + 3);
  EXPECT_EQ(size[1], 10 + 2 + 3);
  set(b, kButtonStyle, 1);
  // Every button of a device whose DefaultButton is "/" is the default one.
  ASSERT_EQ(_ui_attr_modify_int(dlg_, kDefaultButton, "/"), 0);
  ASSERT_EQ(_ui_krn_get_size(b, size, nullptr), 0);
  EXPECT_EQ(drawing().back().part, part_id("DefaultButton"));

  fonts_start();
  const DBHandle font = _ui_krn_font_by_id(0);
  const int cw = _ui_font_char_width(font);
  set(b, kFont, static_cast<int>(font));
  set(b, kColumns, 10);
  ASSERT_EQ(_ui_krn_get_size(b, size, nullptr), 0);
  EXPECT_EQ(size[0], 10 * cw);
  set(b, kMaxColumns, 5);
  ASSERT_EQ(_ui_krn_get_size(b, size, nullptr), 0);
  EXPECT_EQ(size[0], 5 * cw) << "the upper bound wins";
  set(b, kColumns, 0);
  set(b, kMaxColumns, 0);
  fonts_stop();

  // Managed: a longer label resizes only a Resizeable button.
  ASSERT_EQ(_ui_krn_grid_insert(b, nullptr, 0, 0, 1, 1, 1, 1), 0);
  place(0, 0);
  const int before = get(b, kWidth);
  ASSERT_EQ(_ui_krn_modify(b, kLabelText, u"abcd", 0), 0);
  EXPECT_EQ(get(b, kWidth), before);
  set(b, kResizeable, 1);
  ASSERT_EQ(_ui_krn_modify(b, kLabelText, u"abcdef", 0), 0);
  EXPECT_EQ(get(b, kWidth), before + 28);
  EXPECT_EQ(get(layout_, kWidth), before + 28) << "the parent heard of it";

  struct Row {
    int id;
    intptr_t value;
    const char* message;
  } const refused[] = {
      {kAccelerator, reinterpret_cast<intptr_t>(u"Ctrl+A"), "Cannot modify Accelerator for PushButton: b@dlg"},
      {kButtonStyle, 3, "Cannot modify ButtonStyle after managing PushButton: b@dlg"},
  };
  for (const Row& row : refused) {
    const std::string err = stderr_of([&] { EXPECT_EQ(_ui_krn_modify(b, row.id, row.value, 0), -1); });
    EXPECT_NE(err.find(row.message), std::string::npos) << err;
  }
}

std::vector<std::string>& image_loads() {
  static std::vector<std::string> loads;
  return loads;
}

// Images and cursors a component names load along its device's search
// path; an image that does not load fails the modify.
TEST_P(PushButtonTest, ImagesAndCursorsLoadAlongTheDevicesSearchPath) {
  set(dlg_, 745, 5);
  image_loads().clear();
  ui_styles_upcalls rows{};
  rows._ui_image_load = [](const char* name, int path) {
    image_loads().push_back(std::string(name) + "@" + std::to_string(path));
    return std::strcmp(name, "gone") == 0 ? -1 : 0;
  };
  ui_styles_upcalls_install(rows);
  const DBHandle b = add(layout_, "b", "PushButton");
  ASSERT_NE(b, DB_HANDLE_ERROR);
  cursors().clear();
  EXPECT_EQ(_ui_krn_modify(b, UI_bitmap_Attr, "pic", 0), 0);
  EXPECT_EQ(_ui_krn_modify(b, UI_cursor_Attr, "hand", 0), 0);
  EXPECT_EQ(image_loads(), std::vector<std::string>{"pic@5"});
  EXPECT_EQ(cursors(), std::vector<std::string>{"hand@5"});
  const std::string err =
      stderr_of([&] { EXPECT_EQ(_ui_krn_modify(b, UI_bitmap_Attr, "gone", 0), -1); });
  EXPECT_NE(err.find("error setting new image: gone"), std::string::npos) << err;
}

// A button whose window is made by its first resize, its Layout realized
// on its own, goes through its create step first: the cursor loaded, the
// keyboard input and the standard width group settled, once. With an
// InstantiateNotify callback the application stands for that step.
TEST_P(PushButtonTest, AButtonRealizedByItsFirstResizeRunsItsCreateStep) {
  if (GetParam().display == 0) GTEST_SKIP() << "no windows to make";
  constexpr int kInstantiateNotify = 75;
  struct Row {
    const char* name;
    int style;
    bool notify;
    int keyboard, group;
  } const rows[] = {
      {"plain", 1, false, 1, -32768},
      {"tool", 3, false, 0, 0},
      {"told", 1, true, 2, 0},
  };
  std::vector<DBHandle> buttons;
  for (const Row& row : rows) {
    const DBHandle b = add(layout_, row.name, "PushButton",
                           {kLabelText, reinterpret_cast<intptr_t>(u"Go"), kButtonStyle, row.style,
                            UI_cursor_Attr, reinterpret_cast<intptr_t>("hand")});
    ASSERT_NE(b, DB_HANDLE_ERROR);
    if (row.notify) bind(b, kInstantiateNotify);
    buttons.push_back(b);
  }
  ASSERT_EQ(ui_tools_upcalls_current()._ui_krn_create_instance(layout_), 1);
  cursors().clear();
  for (size_t i = 0; i < buttons.size(); ++i) {
    const Row& row = rows[i];
    ASSERT_EQ(_ui_krn_resize(buttons[i], 0, 0, 40, 20), 0) << row.name;
    EXPECT_EQ(_ui_krn_is_realized(buttons[i]), 1) << row.name;
    EXPECT_EQ(get(buttons[i], UI_keyboard_input_Attr), row.keyboard) << row.name;
    EXPECT_EQ(get(buttons[i], UI_width_group_Attr), row.group) << row.name;
  }
  const auto hands = [] {
    return std::count_if(cursors().begin(), cursors().end(),
                         [](const std::string& c) { return c.rfind("hand@", 0) == 0; });
  };
  EXPECT_EQ(hands(), 2);
  // Realized again the normal way, the create step runs once more, not twice.
  for (DBHandle b : buttons) ASSERT_EQ(_ui_krn_unrealize(b), 0);
  cursors().clear();
  for (DBHandle b : buttons) {
    ASSERT_EQ(ui_tools_upcalls_current()._ui_krn_create_instance(b), 1);
    ASSERT_EQ(_ui_krn_resize(b, 0, 0, 40, 20), 0);
  }
  EXPECT_EQ(hands(), 2);
}

// A focused component draws Focused; inside a popup Hot, unless the style
// gives its part's change from Normal into Focused a duration.
int g_from_state = -1, g_to_state = -1;
int only_between(int, int from_part, int from_state, int to_part, int to_state) {
  return from_part == to_part && from_state == g_from_state && to_state == g_to_state ? 100 : 0;
}

TEST_P(PushButtonTest, TheFocusedStateInAndOutOfPopups) {
  const DBHandle b = add(layout_, "b", "PushButton", {kLabelText, reinterpret_cast<intptr_t>(u"Go")});
  ASSERT_NE(b, DB_HANDLE_ERROR);
  const int p = part_id("PushButton");
  ui_styles_upcalls rows{};
  rows._ui_style_transition_duration = only_between;
  const ui_styles_upcalls before = ui_styles_upcalls_install(rows);
  struct Row {
    bool popup;
    int from, to;  // the one change the style animates
    int state;
  } const cases[] = {
      {false, -1, -1, 3}, {false, 0, 3, 3}, {true, -1, -1, 1}, {true, 0, 3, 3}, {true, 1, 3, 1}, {true, 3, 0, 1},
  };
  for (const Row& row : cases) {
    set(b, kPopupAncestor, row.popup ? static_cast<int>(b) : 0);
    g_from_state = row.from;
    g_to_state = row.to;
    EXPECT_EQ(_ui_comp_draw_state(b, 0, p), row.state) << row.popup << " " << row.from << "->" << row.to;
  }
  // The button's look takes it when it has the focus.
  set(b, kPopupAncestor, 0);
  ui_caption_t cap{};
  pushbtn_describe(b, {0, 1, 0, 2, 0}, &cap);
  EXPECT_EQ(cap.state, 3);
  set(b, kPopupAncestor, static_cast<int>(b));
  pushbtn_describe(b, {0, 1, 0, 2, 0}, &cap);
  EXPECT_EQ(cap.state, 1) << "Hot in a popup";
  ui_styles_upcalls_install(before);
}

// The look follows the style layer that answers: parts named by another
// layer's ids once it is installed, the first layer's again once it goes.
int shifted_part(const char* name) {
  const std::string n = name != nullptr ? name : "";
  return n == "PushButton" ? 40 : n == "DefaultButton" ? 41 : n == "ToolButton" ? 42 : -1;
}

TEST_P(PushButtonTest, TheLookTakesThePartsOfTheStyleLayerInstalled) {
  const DBHandle b = add(layout_, "b", "PushButton", {kLabelText, reinterpret_cast<intptr_t>(u"Go")});
  ASSERT_NE(b, DB_HANDLE_ERROR);
  const auto part_of = [b] {
    ui_caption_t cap{};
    pushbtn_describe(b, {0, 1, 0, 0, 0}, &cap);
    return cap.part;
  };
  const int first = part_of();
  EXPECT_EQ(first, part_id("PushButton"));
  ui_styles_upcalls rows{};
  rows._ui_style_part_by_name = shifted_part;
  const ui_styles_upcalls before = ui_styles_upcalls_install(rows);
  EXPECT_EQ(part_of(), 40);
  ASSERT_EQ(_ui_attr_modify_int(dlg_, kDefaultButton, "/"), 0);
  EXPECT_EQ(part_of(), 41);
  ui_styles_upcalls_install(before);
  EXPECT_EQ(part_of(), part_id("DefaultButton"));
}

INSTANTIATE_TEST_SUITE_P(Modes, PushButtonTest, ::testing::Values(Mode{0, true}, Mode{2, true}, Mode{2, false}),
                         [](const ::testing::TestParamInfo<Mode>& param) {
                           return "Display" + std::to_string(param.param.display) +
                                  (param.param.virtual_windows ? "Virtual" : "Real");
                         });

}  // namespace
}  // namespace comp_tests
