// The Dialog in the windowless display mode: a window object hosting the
// dialog's view with its children's views inside, the object's flags from
// the dialog's attributes, the frame's hit test and cursor, the window
// object's methods with their trace lines and effects, frame actions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "comp_fixture.h"
#include "plat/nonclient.h"
#include "plat/placement.h"
#include "plat/window.h"
#include "testkit/capture.h"
#include "uicomponents/dialog.h"
#include "uikernel/actions.h"
#include "uikernel/action_list.h"
#include "uikernel/attrcore.h"
#include "uikernel/global_upcalls.h"
#include "uikernel/images.h"
#include "uikernel/styles_upcalls.h"
#include "uiplatform/view_tree.h"
#include "uiplatform/winobj.h"

namespace dialog_wo_tests {

using comp_tests::CompTest;
using comp_tests::Mode;
using comp_tests::stderr_of;

// Ids passed to get, set and _ui_krn_modify, and paired with values in the word lists given to
// dialog(). kClassParts differs in use: it is read through _ui_attr_retrieve_ptr as an array of
// pointers.
constexpr int kXPos = 21, kYPos = 22, kDecorated = 34, kMaximized = 148, kResizeable = 160, kMaximizeButton = 167,
              kMinimizeButton = 168, kMinimized = 169, kSystemFrame = 179, kSystemMenuButton = 239,
              kTitleBar = 244, kCloseButton = 532, kClassParts = 747, kInitWidth = 82, kInitHeight = 83,
              kDialogStyle = 16, kManaged = 313, kMapped = 43, kWidth = 70, kHeight = 71, kAttachLeft = 59,
              kAttachRight = 60, kAttachTop = 61, kAttachBottom = 62;
constexpr int kActionClose = 5, kActionMinimize = 25, kActionRestore = 26;

// The list is shared by record and the tests. SetUp empties it, and the tests compare it whole, so
// an action heard twice or in another order fails them.
std::vector<int>& heard() {
  static std::vector<int> h;
  return h;
}
// The action number travels inside the data pointer itself: bind casts it to void* and this casts
// it back. Nothing is allocated, so nothing has to be freed.
void record(void* data, void*) { heard().push_back(static_cast<int>(reinterpret_cast<intptr_t>(data))); }

// The cursor images asked for by name; each name's cursor is its text.
std::vector<std::string>& cursor_names() {
  static std::vector<std::string> n;
  return n;
}
// Handing the name back as the cursor lets a test read a stored cursor as text. The pointer is
// borrowed, so it lasts as long as the caller's string. A null name is logged as an empty string
// but returned as null.
void* named_cursor(const char* name) {
  cursor_names().push_back(name != nullptr ? name : "");
  return const_cast<char*>(name);
}

// Fixture that switches windowless mode on around a test, replaces the cursor lookup with
// named_cursor, and offers helpers to build a shown dialog and reach its view and window object.
class DialogWindowlessTest : public CompTest {
 protected:
  ui_get_methods_fn dialog_provider() const override { return _ui_dialog_get_methods; }
  void SetUp() override {
    CompTest::SetUp();
    // A fatal failure in the base SetUp ends just that function, so it has to be asked for here
    // before the toolkit is used.
    if (HasFatalFailure()) return;
    // Set once the base fixture is up and cleared after its TearDown, so dialogs left over by a
    // test are still destroyed in windowless mode.
    _ui_set_windowless(1);
    zvt::pin_plain_fonts();  // window titles are drawn: the plain faces, without the system's rules
    heard().clear();
    cursor_names().clear();
    // The remaining rows stay zero; the cursor lookup is the single one supplied. The install call
    // gives back the rows it replaces, which TearDown puts in place again.
    ui_styles_upcalls rows{};
    rows._ui_cursor_by_name = named_cursor;
    saved_cursor_rows_ = ui_styles_upcalls_install(rows);
  }
  void TearDown() override {
    // Destroys the last child of the instance root until none is left, so the tests need not clean
    // up themselves. If a destroy fails, the ASSERT leaves the function; otherwise the loop would
    // meet the same child forever.
    const DBHandle root = _ui_mgr_get_instance_db();
    while (db_num_subkeys(root) > 0) ASSERT_EQ(_ui_krn_destroy_tree(db_last_subkey(root)), 0);
    ui_styles_upcalls_install(saved_cursor_rows_);
    CompTest::TearDown();
    _ui_set_windowless(0);
  }
  // A realized, managed dialog of 200 by 150 at (100, 80) holding a Label.
  DBHandle dialog(const char* name, std::vector<intptr_t> words = {}, void (*before)(DBHandle) = nullptr) {
    const DBHandle d = add(_ui_krn_get_desktop(), name, "Dialog", std::move(words));
    EXPECT_NE(d, DB_HANDLE_ERROR);
    // Attribute 2 takes a pointer to UTF-16 text, the same one the first test uses for the
    // dialog's title. A string literal has static storage, so the address stays valid however long
    // it is kept.
    const DBHandle l = add(d, (std::string(name) + "_label").c_str(), "Label",
                           {2, reinterpret_cast<intptr_t>(u"Text")});
    EXPECT_NE(l, DB_HANDLE_ERROR);
    EXPECT_EQ(_ui_krn_grid_insert(l, nullptr, 0, 0, 1, 1, 1, 1), 0);
    // A box below it gives the dialog its size.
    const DBHandle b = add(d, (std::string(name) + "_box").c_str(), "Slider");
    EXPECT_NE(b, DB_HANDLE_ERROR);
    for (auto [id, v] : {std::pair{kInitWidth, 200}, {kInitHeight, 150}, {kAttachLeft, 1}, {kAttachRight, 1},
                         {kAttachTop, 1}, {kAttachBottom, 1}}) {
      set(b, id, v);
    }
    EXPECT_EQ(_ui_krn_grid_insert(b, nullptr, 1, 0, 1, 1, 1, 1), 0);
    // Modeless, so that nothing blocks it.
    for (auto [id, v] : {std::pair{kXPos, 100}, {kYPos, 80}, {kDialogStyle, 1}}) {
      set(d, id, v);
    }
    // The hook runs with the attributes and children in place but before the instance is created.
    // Tests use it to bind the Close action early, because the title bar built at creation can
    // depend on that binding.
    if (before != nullptr) before(d);
    // Standard error is captured while the dialog is created and the text is dropped. The
    // expectations inside still count for the running test.
    stderr_of([&] {
      EXPECT_EQ(_ui_krn_create_instance(d), 1);
      EXPECT_EQ(_ui_krn_manage_sub_tree(d), 0);
    });
    set(d, kManaged, 1);  // shown
    return d;
  }
  // The view is the first slot of the class parts. This holds in windowless mode; with ordinary
  // windows the same slot holds an HWND, so this helper must not be used there.
  static ui_view_t* view_of(DBHandle c) {
    auto** parts = static_cast<ui_view_t**>(_ui_attr_retrieve_ptr(c, kClassParts));
    return parts != nullptr ? parts[0] : nullptr;
  }
  // Null comes back both for a component without a view and for a view without a host, so callers
  // check the result before they use it.
  static ui_winobj_t* object_of(DBHandle d) {
    ui_view_t* v = view_of(d);
    return v != nullptr ? v->host : nullptr;
  }
  // Window messages go first because handling them may queue toolkit actions, which the second
  // loop then runs until the queue is empty. A message posted by one of those actions waits for
  // the next pump. The null window handle takes messages for any window of this thread.
  static void pump() {
    MSG m{};
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE) != FALSE) DispatchMessageW(&m);
    while (_ui_process_queued_action() != 0) {
    }
  }
  // The action number doubles as the callback data, which is how record knows what it heard. A
  // failing ASSERT here returns from bind alone: the failure is recorded, but the calling test
  // goes on.
  static void bind(DBHandle c, int action) {
    ASSERT_EQ(_ui_krn_set_action_callback(c, action, record, reinterpret_cast<void*>(static_cast<intptr_t>(action)),
                                          nullptr),
              0);
  }
  ui_styles_upcalls saved_cursor_rows_{};
};

TEST_P(DialogWindowlessTest, AFreeDialogIsAWindowObjectHostingTheViewsOfItsComponents) {
  const DBHandle d = dialog("free", {2, reinterpret_cast<intptr_t>(u"Free title")});
  ui_view_t* v = view_of(d);
  ASSERT_NE(v, nullptr);
  // The three part slots are expected to hold the same view, so code reading any of them reaches
  // one object.
  auto** parts = static_cast<ui_view_t**>(_ui_attr_retrieve_ptr(d, kClassParts));
  EXPECT_EQ(parts[1], v);
  EXPECT_EQ(parts[2], v);
  EXPECT_EQ(v->base.component, d);
  ui_winobj_t* o = v->host;
  ASSERT_NE(o, nullptr);
  ASSERT_NE(o->window, nullptr);
  EXPECT_EQ(o->view.root, &v->base);
  WCHAR title[32] = {};
  GetWindowTextW(o->window, title, 32);
  EXPECT_EQ(std::u16string(title), u"Free title");
  EXPECT_EQ(_ui_view_get_focus(), v);
  // The Label's view lies inside the dialog's view tree.
  ui_view_t* label = view_of(db_subkey_by_name(d, "free_label"));
  ASSERT_NE(label, nullptr);
  // Climbs the parent links until it meets the dialog's view or runs out at null. The cast turns a
  // base pointer back into a view, which relies on base sitting at the start of ui_view_t.
  ui_view_t* up = label;
  while (up != nullptr && up != v) up = reinterpret_cast<ui_view_t*>(up->base.parent);
  EXPECT_EQ(up, v);
  // The handle is copied out first because the window object must not be read once the dialog is
  // destroyed.
  const HWND w = o->window;
  ASSERT_EQ(_ui_krn_destroy_tree(d), 0);
  EXPECT_EQ(IsWindow(w), FALSE) << "the window goes with the dialog";
}

TEST_P(DialogWindowlessTest, TheWindowObjectsFlagsFollowTheDialogsAttributes) {
  struct Case {
    const char* name;
    std::vector<intptr_t> words;
    unsigned expected;
  };
  // The flags are compared for equality, so an extra flag fails as surely as a missing one. Being
  // movable is expected in all three cases. The "menu" case shows that a system frame without a
  // title bar gets no caption flag, yet keeps the system menu, icon and box flags.
  constexpr unsigned kMove = UI_WINOBJ_MOVABLE, kFramed = UI_WINOBJ_SIZING_FRAME | UI_WINOBJ_CAPTION |
                                                          UI_WINOBJ_APP_WINDOW | UI_WINOBJ_ORDINARY;
  constexpr unsigned kSizes = UI_WINOBJ_WIDTH_RESIZABLE | UI_WINOBJ_HEIGHT_RESIZABLE;
  // The close item follows a bound Close action once the dialog shows.
  const Case cases[] = {
      {"bare",
       {kSystemFrame, 0, kDecorated, 0, kTitleBar, 0, kResizeable, 0, kCloseButton, 0, kSystemMenuButton, 0,
        kMinimizeButton, 0, kMaximizeButton, 0},
       kMove | UI_WINOBJ_CUSTOM_FRAME},
      {"framed",
       {kSystemFrame, 1, kDecorated, 1, kTitleBar, 1, kResizeable, 1, kCloseButton, 1, kSystemMenuButton, 0,
        kMinimizeButton, 0, kMaximizeButton, 0},
       kMove | kFramed | kSizes},
      {"menu",
       {kSystemFrame, 1, kDecorated, 1, kTitleBar, 0, kResizeable, 0, kSystemMenuButton, 1, kCloseButton, 2,
        kMinimizeButton, 1, kMaximizeButton, 1},
       kMove | UI_WINOBJ_SYSTEM_MENU | UI_WINOBJ_ICON | UI_WINOBJ_MINIMIZE_BOX | UI_WINOBJ_MAXIMIZE_BOX},
  };
  for (const Case& c : cases) {
    const DBHandle d = dialog(c.name, c.words);
    ASSERT_NE(object_of(d), nullptr) << c.name;
    EXPECT_EQ(object_of(d)->flags, c.expected) << c.name;
    bind(d, kActionClose);
    // dialog() has already shown the dialog, so the Close action bound just above comes after
    // that. Unmapping and mapping again lets the close item appear in the flags.
    for (intptr_t mapped : {0, 1}) ASSERT_EQ(_ui_krn_modify(d, kMapped, mapped, 0), 0);
    EXPECT_EQ(object_of(d)->flags, c.expected | UI_WINOBJ_CLOSE_ITEM) << c.name;
  }
}

TEST_P(DialogWindowlessTest, AFramelessDialogsCornerIsASizingZoneWithItsCursor) {
  const DBHandle d = dialog("corner", {kSystemFrame, 0, kDecorated, 1, kResizeable, 1});
  ui_winobj_t* o = object_of(d);
  ASSERT_NE(o, nullptr);
  // Two pixels in from the far corner: a dialog of 200 by 150 would give (198, 148). The point is
  // then converted, because WM_NCHITTEST carries screen coordinates.
  POINT corner{get(d, kWidth) - 2, get(d, kHeight) - 2};
  ASSERT_GT(corner.y, 60);
  ClientToScreen(o->window, &corner);
  zvt::CaptureStd out(1);
  const LRESULT hit = SendMessageW(o->window, WM_NCHITTEST, 0, MAKELPARAM(corner.x, corner.y));
  // The trace line may still sit in the C runtime's buffer, so it is flushed before the captured
  // text is read.
  fflush(stdout);
  const std::string lines = out.text();
  EXPECT_EQ(hit, HTBOTTOMRIGHT);
  ASSERT_FALSE(cursor_names().empty());
  EXPECT_EQ(cursor_names().back(), "UI NWSE size cursor image");
  ASSERT_NE(o->cursor, nullptr);
  // This comparison works because named_cursor returns the name itself; with a real cursor handle
  // the cast would be meaningless.
  EXPECT_STREQ(reinterpret_cast<const char*>(o->cursor), "UI NWSE size cursor image") << "the object shows it";
  EXPECT_NE(lines.find("HitTest: corner\n"), std::string::npos) << lines;
}

TEST_P(DialogWindowlessTest, RaisingChangesNothing) {
  const DBHandle below = dialog("below");
  const DBHandle above = dialog("above");
  HWND a = object_of(above)->window, b = object_of(below)->window;
  // Walks the sibling windows from the top of the Z order and reports which of the two dialogs it
  // meets first. The starting order is taken as found, so the test does not depend on which dialog
  // opens on top.
  auto order = [&] {
    for (HWND w = GetWindow(a, GW_HWNDFIRST); w != nullptr; w = GetWindow(w, GW_HWNDNEXT)) {
      if (w == a) return std::string("above first");
      if (w == b) return std::string("below first");
    }
    return std::string("neither");
  };
  const std::string before = order();
  ASSERT_NE(before, "neither");
  _ui_krn_class_do_operation(below, 2009);
  EXPECT_EQ(order(), before);
}

// The window system's events reach the dialog through the window object's
// methods: each writes its one line and does its part.
TEST_P(DialogWindowlessTest, EveryWindowEventPrintsOneLineAndReachesTheDialog) {
  const DBHandle d = dialog("events", {kMinimizeButton, 1, kMaximizeButton, 1});
  ui_winobj_t* o = object_of(d);
  ASSERT_NE(o, nullptr);
  for (int a : {kActionClose, kActionMinimize, kActionRestore}) bind(d, a);
  struct Case {
    const char* line;
    void (*event)(ui_winobj_t*);
    std::vector<int> actions;
    int minimized, maximized;
  };
  // The cases share one dialog and run in order, each starting from the state the previous one
  // left: the second restores what the first minimized, and the fourth undoes the third. Close
  // goes through a real system command message, while the others call the window object's
  // functions directly.
  const Case cases[] = {
      {"Minimize: events\n", [](ui_winobj_t* w) { _ui_winobj_minimize(w, 1); }, {kActionMinimize}, 1, 0},
      {"RestoreUp: events\n", [](ui_winobj_t* w) { _ui_winobj_minimize(w, 0); }, {kActionRestore}, 0, 0},
      {"Maximize: events\n", [](ui_winobj_t* w) { _ui_winobj_maximize(w, 1); }, {}, 0, 1},
      {"RestoreDown: events\n", [](ui_winobj_t* w) { _ui_winobj_maximize(w, 0); }, {}, 0, 0},
      {"Close: events\n", [](ui_winobj_t* w) { SendMessageW(w->window, WM_SYSCOMMAND, SC_CLOSE, 0); },
       {kActionClose}, 0, 0},
  };
  for (const Case& c : cases) {
    // Emptied for each case so that the comparison below sees just this event's actions. Maximize
    // and RestoreDown expect an empty list.
    heard().clear();
    zvt::CaptureStd out(1);
    c.event(o);
    pump();
    fflush(stdout);
    const std::string lines = out.text();
    const size_t at = lines.find(c.line);
    EXPECT_NE(at, std::string::npos) << lines;
    // Searches again one character past the first hit to prove the line is not repeated. If the
    // line was missing, at + 1 wraps to 0 and this check passes, leaving the failure to the one
    // above.
    EXPECT_EQ(lines.find(c.line, at + 1), std::string::npos) << "one line: " << lines;
    EXPECT_EQ(heard(), c.actions) << c.line;
    EXPECT_EQ(get(d, kMinimized), c.minimized) << c.line;
    EXPECT_EQ(get(d, kMaximized), c.maximized) << c.line;
  }
}

TEST_P(DialogWindowlessTest, FrameActionsCloseMaximizeAndRestore) {
  const DBHandle d = dialog("frame", {kMaximizeButton, 1});
  ui_winobj_t* o = object_of(d);
  ASSERT_NE(o, nullptr);
  bind(d, kActionClose);
  // Maximizing (6) and restoring (38) are checked straight after the call, without a pump, so they
  // must take effect within it. Closing (4) is heard only after the queued work has run.
  ASSERT_EQ(_ui_krn_class_do_operation(d, 2388, 6, 0), 0);
  EXPECT_NE(o->maximised, 0);
  ASSERT_EQ(_ui_krn_class_do_operation(d, 2388, 38, 0), 0);
  EXPECT_EQ(o->maximised, 0);
  ASSERT_EQ(_ui_krn_class_do_operation(d, 2388, 4, 0), 0);
  pump();
  EXPECT_EQ(heard(), std::vector<int>{kActionClose});
}

// In both display modes with windows the dialog's window takes drops from
// other programs: its OLE drop target is registered with the window.
TEST_P(DialogWindowlessTest, TheDialogsWindowTakesDropsFromOtherProgramsInBothModes) {
  for (int windowless : {1, 0}) {
    SCOPED_TRACE(windowless);
    // Changed before the dialog is built, and the dialog is destroyed at the end of the pass, so
    // it lives and dies in one mode.
    _ui_set_windowless(windowless);
    const DBHandle d = dialog(windowless != 0 ? "views" : "windows");
    auto* const* parts = static_cast<void* const*>(_ui_attr_retrieve_ptr(d, kClassParts));
    ASSERT_NE(parts, nullptr);
    // The first part slot means different things by mode: a view whose host owns the window, or
    // the window handle itself.
    const HWND w = windowless != 0 ? static_cast<ui_view_t*>(parts[0])->host->window : static_cast<HWND>(parts[0]);
    ASSERT_NE(w, nullptr);
    // OLE's RegisterDragDrop leaves this property on a window, so its presence shows the
    // registration without a drag having to be run.
    EXPECT_NE(GetPropW(w, u"OleDropTargetInterface"), nullptr);
    ASSERT_EQ(_ui_krn_destroy_tree(d), 0);
  }
}

// ---- The title bar the toolkit draws -------------------------------------------------------

constexpr int kSystemFunction = 524, kSystemFunctions = 656, kLabelAlignment = 339, kButtonAlignment = 235,
              kToolStyle = 385, kHelpButton = 81, kHelpText = 25, kSystemTitleBar = 96, kActionActivate = 4,
              kFocused = 564;

// The codes of the system-function table that name a component.
std::vector<int> codes_of(DBHandle d) {
  void* data = nullptr;
  // The return value is the number of entries, and data then points at the table. An entry counts
  // if it is neither the error handle nor zero and its key is still valid. The codes come out in
  // ascending order, which the tests rely on when comparing.
  const int n = _ui_attr_retrieve(d, kSystemFunctions, &data);
  std::vector<int> out;
  for (int i = 0; i < n; ++i) {
    const auto c = static_cast<DBHandle>(static_cast<const int*>(data)[i]);
    if (c != DB_HANDLE_ERROR && c != 0 && db_key_is_valid(c) != 0) out.push_back(i);
  }
  return out;
}
// A code past the end of the table gives DB_HANDLE_ERROR. A code inside it gives the entry as
// stored, even when it names no component.
DBHandle entry(DBHandle d, int code) {
  void* data = nullptr;
  const int n = _ui_attr_retrieve(d, kSystemFunctions, &data);
  return code < n ? static_cast<DBHandle>(static_cast<const int*>(data)[code]) : DB_HANDLE_ERROR;
}

TEST_P(DialogWindowlessTest, TheToolkitsTitleBarHoldsTheButtonsTheDialogAsksFor) {
  struct Case {
    const char* name;
    std::vector<intptr_t> words;
    int system_frame;
    std::vector<int> codes;  // 1 bar, 2 menu, 3 title, 4 close, 5 min, 6 max, 7 help, 8 group, 9.. in the group
  };
  // A filled entry does not mean the button was asked for: "aligned" has minimize and maximize at
  // 0 and still expects codes 5 and 6. "minimize alone" likewise gains close and maximize. The
  // "tool" case keeps the system's frame, so its table stays empty.
  const Case cases[] = {
      {"aligned",
       {kSystemFrame, 1, kDecorated, 1, kTitleBar, 1, kLabelAlignment, 1, kSystemMenuButton, 1, kCloseButton, 1,
        kMinimizeButton, 0, kMaximizeButton, 0, kHelpButton, 0},
       0, {1, 2, 3, 4, 5, 6}},
      {"tool", {kSystemFrame, 1, kDecorated, 1, kTitleBar, 1, kLabelAlignment, 1, kToolStyle, 1}, 1, {}},
      {"grouped without close callback",
       {kSystemFrame, 1, kDecorated, 1, kTitleBar, 1, kButtonAlignment, 0, kSystemMenuButton, 1, kCloseButton, 1,
        kMinimizeButton, 0, kMaximizeButton, 0, kHelpButton, 0},
       0, {1, 3, 8}},
      {"minimize alone",
       {kSystemFrame, 1, kDecorated, 1, kTitleBar, 1, kLabelAlignment, 1, kSystemMenuButton, 0, kCloseButton, 0,
        kMinimizeButton, 1, kMaximizeButton, 0, kHelpButton, 1},
       0, {1, 3, 4, 5, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DBHandle d = dialog("bar", c.words);
    EXPECT_EQ(get(d, kSystemFrame), c.system_frame);
    EXPECT_EQ(get(d, kSystemTitleBar), c.system_frame);
    EXPECT_EQ(codes_of(d), c.codes);
    // The low five bits of the attribute hold the entry's own code; the bits 0x20 and 0x40 carry
    // state and have to be masked off first.
    for (int code : codes_of(d)) EXPECT_EQ(get(entry(d, code), kSystemFunction) & 0x1F, code);
    if (std::string(c.name) == "minimize alone") {
      EXPECT_EQ(get(d, kHelpButton), 0) << "the help button gives way";
      EXPECT_EQ(get(d, kCloseButton), 1);
    }
    ASSERT_EQ(_ui_krn_destroy_tree(d), 0);
  }
}

TEST_P(DialogWindowlessTest, TitleBarButtonsSendFrameActions) {
  // The Close callback is bound through the hook, so it already exists when the title bar is
  // created.
  const DBHandle d = dialog("bar",
                            {kSystemFrame, 1, kDecorated, 1, kTitleBar, 1, kLabelAlignment, 1, kMaximizeButton, 1},
                            [](DBHandle dlg) { bind(dlg, kActionClose); });
  ui_winobj_t* o = object_of(d);
  ASSERT_NE(o, nullptr);
  // Fetched once and used for both presses: the same component changes its help text and its
  // function when the dialog is maximized.
  const DBHandle maximize = entry(d, 6);
  ASSERT_NE(maximize, DB_HANDLE_ERROR);
  EXPECT_EQ(std::u16string(static_cast<const char16_t*>(_ui_attr_retrieve_ptr(maximize, kHelpText))), u"Maximize");
  _ui_krn_call_action(maximize, kActionActivate);
  pump();
  EXPECT_NE(o->maximised, 0) << "frame action 6";
  EXPECT_EQ(get(d, kMaximized), 1);
  // Maximised: the button reads Restore Down and restores (frame action 38).
  EXPECT_EQ(std::u16string(static_cast<const char16_t*>(_ui_attr_retrieve_ptr(maximize, kHelpText))),
            u"Restore Down");
  // The 0x20 bit turns the function into its opposite: 6 with 0x20 added is 38, the frame action
  // that restores.
  EXPECT_NE(get(maximize, kSystemFunction) & 0x20, 0);
  _ui_krn_call_action(maximize, kActionActivate);
  pump();
  EXPECT_EQ(o->maximised, 0) << "frame action 38";
  _ui_krn_call_action(entry(d, 4), kActionActivate);
  pump();
  EXPECT_EQ(heard(), std::vector<int>{kActionClose});
}

TEST_P(DialogWindowlessTest, TheGroupsCloseButtonClosesAsTheTitleBarsDoes) {
  const DBHandle d = dialog("group",
                            {kSystemFrame, 1, kDecorated, 1, kTitleBar, 1, kButtonAlignment, 0, kCloseButton, 1,
                             kMinimizeButton, 0, kMaximizeButton, 0, kHelpButton, 0},
                            [](DBHandle dlg) { bind(dlg, kActionClose); });
  // With no Close callback the grouped bar ended at code 8; the binding made in the hook is what
  // brings entries 9, 10 and 11.
  EXPECT_EQ(codes_of(d), (std::vector<int>{1, 3, 8, 9, 10, 11}));
  _ui_krn_call_action(entry(d, 9), kActionActivate);
  pump();
  EXPECT_EQ(heard(), std::vector<int>{kActionClose});
}

// The window object's Deactivate and Activate reach every entry of the
// title bar: the unfocused flag 0x40 set while the dialog lacks the focus.
TEST_P(DialogWindowlessTest, TheTitleBarLooksUnfocusedWhileTheDialogLacksTheFocus) {
  const DBHandle d = dialog("focus", {kSystemFrame, 1, kDecorated, 1, kTitleBar, 1, kLabelAlignment, 1,
                                      kSystemMenuButton, 1, kCloseButton, 1, kMinimizeButton, 1});
  ui_winobj_t* o = object_of(d);
  ASSERT_NE(o, nullptr);
  ASSERT_FALSE(codes_of(d).empty());
  // Starting with Deactivate and ending with it checks the change in both directions, so a flag
  // that is set but not cleared, or the reverse, is caught.
  for (const bool focused : {false, true, false}) {
    zvt::CaptureStd out(1);  // the methods' trace lines
    // Calls the object's own method table instead of moving the real focus, so the result does not
    // depend on which window the desktop has active.
    if (focused) o->m.Activate(o); else o->m.Deactivate(o);
    pump();
    EXPECT_EQ(get(d, kFocused), focused ? 1 : 0);
    for (int code : codes_of(d)) {
      EXPECT_EQ(get(entry(d, code), kSystemFunction) & 0x40, focused ? 0 : 0x40) << code << " " << focused;
    }
  }
}

// The window object's icons: the small image and the big one twice, each
// found as the Win32 dialog finds them; a change of Bitmap, TitleBarImage
// or TitleBar sets them again.
TEST_P(DialogWindowlessTest, TheWindowObjectTakesTheDialogsImagesAsIcons) {
  constexpr int kBitmap = 1, kTitleBarImage = 438;
  const char* const names[] = {"UI error image", "UI small error image", "app image", "app small image",
                               "VRQ logo image"};
  for (const char* name : names) {
    uint32_t px[4] = {0xFF0000FFu, 0xFF0000FFu, 0xFF0000FFu, 0xFF0000FFu};
    // The descriptor is passed by address, so the order and widths of these members matter. Here
    // it describes a 2 by 2 image of 32 bits a pixel, which matches the four values in px.
    struct {
      uint32_t flags;
      int32_t width, height, depth, hot_x, hot_y;
      void* pixels;
    } desc{0x17, 2, 2, 32, -1, -1, px};
    ASSERT_EQ(uig_image_make(name, &desc, nullptr), 0) << name;
  }
  // Removes the images when the test ends, also when an ASSERT returns early. It holds a reference
  // to names, which is declared before it and so outlives it.
  struct Gone {
    const decltype(names)& all;
    ~Gone() {
      for (const char* n : all) uig_image_remove(n);
    }
  } const gone{names};
  const DBHandle d = dialog("iconic");
  ui_winobj_t* o = object_of(d);
  ASSERT_NE(o, nullptr);
  // Read afresh at each call, in the order small, second large, large; the expected lists below
  // follow the same order.
  const auto icons = [&] { return std::vector<DBHandle>{o->small_icon, o->second_large_icon, o->large_icon}; };
  const auto image = [](const char* n) { return n != nullptr ? _ui_krn_image_find(n) : DB_HANDLE_ERROR; };
  EXPECT_EQ(icons(), (std::vector<DBHandle>{DB_HANDLE_ERROR, image("VRQ logo image"), image("VRQ logo image")}))
      << "shown without images: the logo";
  struct Case {
    int attribute;
    const char* value;
    const char* small;
    const char* big;
  };
  // The cases build on each other. The second changes the small icon alone, the big one staying
  // from the first Bitmap. The third replaces the big icon and leaves the small one as the second
  // set it.
  const Case cases[] = {
      {kBitmap, "UI error image", "UI small error image", "UI error image"},
      {kTitleBarImage, "app small image", "app small image", "UI error image"},
      {kBitmap, "app image", "app small image", "app image"},
  };
  for (const Case& c : cases) {
    stderr_of([&] { ASSERT_EQ(_ui_krn_modify(d, c.attribute, c.value, 0), 0); });
    EXPECT_EQ(icons(), (std::vector<DBHandle>{image(c.small), image(c.big), image(c.big)})) << c.value;
  }
  // TitleBar sets them again: icons put aside meanwhile come back.
  _ui_winobj_set_icon(o, DB_HANDLE_ERROR, DB_HANDLE_ERROR, DB_HANDLE_ERROR);
  ASSERT_EQ(_ui_krn_modify(d, kTitleBar, 0, 0), 0);
  EXPECT_EQ(icons(), (std::vector<DBHandle>{image("app small image"), image("app image"), image("app image")}));
}

// The frame the toolkit draws shapes the object's window at the dialog's
// size when it is mapped and at the object's size after a resize: the row
// given here cuts a one-pixel border off what it is asked to cover.
TEST_P(DialogWindowlessTest, TheToolkitsFrameShapesTheWindowWhenMappedAndResized) {
  constexpr int kFrameStyleID = 583;
  // Static because the row below must be a lambda without captures to become a plain function
  // pointer. It outlives the test, hence the clear that follows.
  static std::vector<std::vector<int>> asked;
  asked.clear();
  ui_styles_upcalls rows{};
  rows._ui_style_defines_part = [](int, int, int) { return 1; };
  rows._ui_style_window_shape = [](void* window, int style, int part, int, const int* r) {
    asked.push_back({style, part, r[0], r[1], r[2], r[3]});
    // The row receives x, y, width and height, while CreateRectRgn wants right and bottom edges:
    // 0, 0, 200, 150 becomes (1, 1) to (199, 149). After SetWindowRgn succeeds the system owns the
    // region, so it is not deleted here.
    SetWindowRgn(static_cast<HWND>(window), CreateRectRgn(r[0] + 1, r[1] + 1, r[0] + r[2] - 1, r[1] + r[3] - 1),
                 FALSE);
    return 0;
  };
  const ui_styles_upcalls saved = ui_styles_upcalls_install(rows);
  const auto box = [](HWND w) {
    // GetWindowRgn copies into a region that must already exist, so an empty one is made and
    // deleted again afterwards. A window without a region leaves the box all zero.
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    RECT b{};
    if (GetWindowRgn(w, region) != ERROR) GetRgnBox(region, &b);
    DeleteObject(region);
    return std::vector<LONG>{b.left, b.top, b.right, b.bottom};
  };
  const DBHandle d = dialog("shaped", {kSystemFrame, 0, kDecorated, 1, kTitleBar, 1, kResizeable, 1});
  ui_winobj_t* o = object_of(d);
  ASSERT_NE(o, nullptr);
  const int w = get(d, kWidth), h = get(d, kHeight), style = get(d, kFrameStyleID);
  EXPECT_EQ(asked, (std::vector<std::vector<int>>{{style, 212, 0, 0, w, h}})) << "mapped";
  EXPECT_EQ(box(o->window), (std::vector<LONG>{1, 1, w - 1, h - 1}));
  // The window system makes the object larger.
  asked.clear();
  // The object's geometry is changed by hand and Resize called, as after a size change by the
  // system. The shape must follow this new size: the right edge becomes w + 30 - 1, that is w +
  // 29.
  o->geometry.width = w + 30;
  o->geometry.height = h + 20;
  {
    zvt::CaptureStd out(1);  // the method's trace line
    o->m.Resize(o);
  }
  EXPECT_EQ(asked, (std::vector<std::vector<int>>{{style, 212, 0, 0, w + 30, h + 20}})) << "resized";
  EXPECT_EQ(box(o->window), (std::vector<LONG>{1, 1, w + 29, h + 19}));
  // Unmapped and mapped again, it is shaped at its size then.
  asked.clear();
  for (intptr_t mapped : {0, 1}) ASSERT_EQ(_ui_krn_modify(d, kMapped, mapped, 0), 0);
  EXPECT_EQ(asked, (std::vector<std::vector<int>>{{style, 212, 0, 0, get(d, kWidth), get(d, kHeight)}}));
  // When an ASSERT above leaves the test early this line is skipped, and TearDown then installs
  // the rows saved in SetUp over these.
  ui_styles_upcalls_install(saved);
}

// The name function returns a constant, which works because there is a single mode. A second one
// would need a name of its own, since GoogleTest requires unique parameter names.
INSTANTIATE_TEST_SUITE_P(Windowless, DialogWindowlessTest, ::testing::Values(Mode{2, false}),
                         [](const ::testing::TestParamInfo<Mode>&) { return std::string("Display4"); });

}  // namespace dialog_wo_tests
