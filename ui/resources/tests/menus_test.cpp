// Menu panes by name, popup menus, dismissing open menus, menu paths and
// child lists; the default button and popup menus from the mouse and the
// Enter key. The menu classes' part is played by the fixture's classes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "tools_internal.h"
#include "uikernel/action_list.h"
#include "uikernel/global.h"
#include "uikernel/global_upcalls.h"
#include "uikernel/menus.h"
#include "uir_menu_fixture.h"
#include "uir_test_support.h"

namespace {

// Class ids handed to component(). The numbers are the kernel's own, so they have to agree with
// its class table.
constexpr int kMCascadeButton = 2;
constexpr int kMDialog = 4;
constexpr int kMInputPanel = 9;
constexpr int kMLayout = 11;
constexpr int kMList = 12;
constexpr int kMMenuBar = 13;
constexpr int kMMenuPane = 14;
constexpr int kMPushButton = 20;
constexpr int kMSpinBox = 28;
constexpr int kMTab = 30;
constexpr int kMTextArea = 32;
constexpr int kMTree = 36;
// A bit or-ed onto a class id to make a sub-component: kMSub | kMPushButton is 0x80 | 20 = 148.
constexpr int kMSub = 0x80;

using Strings = std::vector<std::string>;

// Two hierarchies over the same keys. In the database the dialog holds bar, file { open recent },
// edit { last }, popup and layout { btn }. Through attribute 157 the menus nest differently: bar
// opens file, and recent inside file opens edit. The tests tell apart which of the two an
// operation follows.
class MenusTest : public MenuDbTest {
 protected:
  // Creation order is part of the expectations, because child lists and walks report siblings in
  // the order they were added: bar before layout, open before recent.
  void SetUp() override {
    MenuDbTest::SetUp();
    dlg_ = device("dlg");
    bar_ = component(dlg_, "bar", kMMenuBar);
    file_ = component(dlg_, "file", kMMenuPane);
    edit_ = component(dlg_, "edit", kMMenuPane);
    popup_ = component(dlg_, "popup", kMMenuPane);
    layout_ = component(dlg_, "layout", kMLayout);
    btn_ = component(layout_, "btn", kMPushButton);
    open_ = component(file_, "open", kMPushButton);
    recent_ = component(file_, "recent", kMCascadeButton);
    set(file_, 157, bar_);  // the bar opens "file"
    set(edit_, 157, recent_);
    // The deepest menu item: it is reached by way of bar, file, recent and edit, although edit is
    // a direct child of the dialog.
    last_ = component(edit_, "last", kMPushButton);
  }
  // The two mouse switches and the pending menu name are kernel state outside the database, so a
  // test that changes them would affect the next one if they were not put back here.
  void TearDown() override {
    _ui_krn_set_button2_default(1);
    _ui_krn_set_button3_popup(1);
    _ui_krn_set_popup_menu_name(nullptr);
    MenuDbTest::TearDown();
  }
  DBHandle dlg_ = 0, bar_ = 0, file_ = 0, edit_ = 0, popup_ = 0, layout_ = 0, btn_ = 0, open_ = 0, recent_ = 0,
           last_ = 0;
};

// The search starts at the button and climbs to the layout and the dialog. Attribute 207 holds a
// menu name, and attribute 529 set to 0 stops the climb at that component.
TEST_F(MenusTest, TheComponentShowsTheNearestAncestorsPopupMenu) {
  const DBHandle none = DB_HANDLE_ERROR;
  // The changes add up: a row starts from what the rows before it stored, so the rows cannot be
  // reordered or run alone.
  struct Row {
    const char* what;
    std::function<void()> change;
    DBHandle want;
    const char* message;
  } const rows[] = {
      {"no popup menu anywhere", [] {}, none, nullptr},
      {"the dialog's", [&] { text(dlg_, 207, "popup"); }, popup_, nullptr},
      {"the layout's, nearer", [&] { text(layout_, 207, "edit"); }, edit_, nullptr},
      {"a name of no pane goes on upward", [&] { text(btn_, 207, "nothing"); }, edit_,
       "_ui_krn_find_menu - error finding MenuPane: nothing, in device: dlg"},
      {"the button's own", [&] { text(btn_, 207, "file"); }, file_, nullptr},
      {"inherit off on the button itself does not hide its own", [&] { set(btn_, 529, 0); }, file_, nullptr},
      {"inherit off without an own menu hides the ancestors'",
       [&] {
         text(btn_, 207, "");
       },
       none, nullptr},
      {"inherit off in between hides the dialog's",
       [&] {
         set(btn_, 529, 1);
         // The button inherits again, but the layout now has inheritance off, so the climb ends
         // there and the dialog's "popup" is not reached.
         text(layout_, 207, "");
         set(layout_, 529, 0);
       },
       none, nullptr},
  };
  for (const Row& row : rows) {
    row.change();
    DBHandle got = 0;
    const std::string err = uir_stderr_of([&] { got = _ui_krn_get_popup_menu(btn_); });
    EXPECT_EQ(got, row.want) << row.what;
    // A row without a message makes no claim about the error output; it does not demand silence.
    if (row.message != nullptr) {
      EXPECT_NE(err.find(row.message), std::string::npos) << row.what << err;
    }
  }
}

TEST_F(MenusTest, AMenuThatIgnoresCloseIsReportedOnceAndPoppedOnTheThirdPass) {
  // The last entry is the top of the stack, so edit is closed before file.
  menu_world().stack = {file_, edit_};
  // A stubborn menu stays on the stack when it is asked to close, which forces the kernel to pop
  // it itself.
  menu_world().stubborn = {edit_};
  // Starting at -1 means that the 0 expected below can only come from the call.
  int result = -1;
  const std::string err = uir_stderr_of([&] { result = _ui_krn_dismiss_active_menus(btn_); });
  EXPECT_EQ(result, 0);
  // edit: its cascade is asked, then edit itself, then it is popped; file
  // closes through the bar, which gets its Close action.
  EXPECT_EQ(log(), (Strings{"2025 recent", "2025 edit", "pop edit", "2025 bar"}));
  EXPECT_TRUE(menu_world().stack.empty());
  const std::string message = "_ui_krn_dismiss_active_menus: menu ";
  const size_t at = err.find(message);
  ASSERT_NE(at, std::string::npos) << err;
  EXPECT_NE(err.find("was not dismissed, avoiding loop!"), std::string::npos) << err;
  // Searching again from just past the first hit proves that the message was printed once, not
  // once per pass.
  EXPECT_EQ(err.find(message, at + 1), std::string::npos) << err;
}

// The first handle is the component being used and the second the pane to open, or DB_HANDLE_ERROR
// if there is none. When nothing has to change, the log stays empty and the desktop is not
// repainted.
TEST_F(MenusTest, DismissingMenusAboveOpensThePaneAndRepaintsTheDesktopAround) {
  struct Row {
    const char* what;
    std::vector<DBHandle> open;
    DBHandle a, b;
    Strings ops;
    std::vector<DBHandle> left;
  } const rows[] = {
      {"a bar and its pane", {}, bar_, file_, {"2064 UI Desktop -1", "2024 bar file", "2064 UI Desktop -1"}, {file_}},
      {"a foreign popup closes first",
       {popup_},
       bar_,
       file_,
       {"2064 UI Desktop -1", "2025 dlg", "2025 popup", "pop popup", "2024 bar file", "2064 UI Desktop -1"},
       {file_}},
      {"the menu of the item stays", {file_}, open_, DB_HANDLE_ERROR, {}, {file_}},
      {"the pane already open", {file_}, bar_, file_, {}, {file_}},
  };
  for (const Row& row : rows) {
    menu_world().log.clear();
    menu_world().stack = row.open;
    // Set for each row, though it matters only where popup is open: popup ignores the close
    // request, so "pop popup" has to follow "2025 popup".
    menu_world().stubborn = {popup_};
    // The error output is captured and dropped; the rows judge the result, the log and what is
    // left on the stack.
    uir_stderr_of([&] { EXPECT_EQ(_ui_krn_dismiss_menus_above(row.a, row.b), 0) << row.what; });
    EXPECT_EQ(log(), row.ops) << row.what;
    EXPECT_EQ(menu_world().stack, row.left) << row.what;
  }
}

// An entry names the opener, what it opens and the final target. The chain for last is dlg, bar,
// file, recent, edit, last, so it follows attribute 157 and not the database parents.
TEST_F(MenusTest, TheMenuPathOpensFromTheOutermostMenuInward) {
  EXPECT_EQ(_ui_krn_display_menu_path(last_), 0);
  EXPECT_EQ(log(), (Strings{"2183 dlg bar last", "2183 bar file last", "2183 file recent last",
                            "2183 recent edit last", "2183 edit last last"}));
  log().clear();
  // A plain component of the dialog needs nothing opened.
  EXPECT_EQ(_ui_krn_display_menu_path(btn_), 0);
  // The steps still run from the dialog down to the button; none of them goes through a menu here.
  EXPECT_EQ(log(), (Strings{"2183 dlg layout btn", "2183 layout btn btn"}));
}

// Subkeys come first and named menus after them. A pane that is a subkey of the dialog is left out
// of the first part and appears only if the dialog names it, which is why edit is missing from the
// dialog's lists.
TEST_F(MenusTest, ChildListsCountMenusAfterTheSubkeys) {
  // Shows up only when the flag is 1, after the ordinary subkeys bar and layout.
  const DBHandle part = component(dlg_, "part", kMSub | kMPushButton);
  names(dlg_, 208, {"file", "", "popup"});
  names(bar_, 67, {"file", "edit"});
  text(recent_, 431, "edit");
  // A cascade with no child menu under 431, so its popup name under 207 is used instead.
  const DBHandle plain = component(layout_, "cascade", kMCascadeButton);
  text(plain, 207, "popup");
  struct Row {
    const char* what;
    DBHandle component;
    int flag;
    std::vector<DBHandle> want;
  } const rows[] = {
      {"a dialog: no own panes among the subkeys, then _MenuNames", dlg_, 0, {bar_, layout_, file_, popup_}},
      {"with sub-components", dlg_, 1, {bar_, layout_, part, file_, popup_}},
      {"a menu bar lists its Names", bar_, 0, {file_, edit_}},
      {"a cascade's child menu", recent_, 0, {edit_}},
      {"a cascade's popup menu without a child menu", plain, 0, {popup_}},
      {"the desktop's children are the devices", _ui_krn_get_desktop(), 0, {dlg_}},
      {"nothing", open_, 0, {}},
  };
  for (const Row& row : rows) {
    DBHandle* list = nullptr;
    const int n = _ui_krn_build_complete_child_list(row.component, row.flag, &list);
    // The list stays null when there are no children; clamping the count to 0 gives an empty
    // vector then, and also for a negative result.
    std::vector<DBHandle> got(list, list + (n > 0 ? n : 0));
    EXPECT_EQ(got, row.want) << row.what;
    EXPECT_EQ(list == nullptr, n == 0) << row.what;
    // The caller owns the list and frees it on each pass, before the next call fills a new one.
    _ui_krn_free_list(&list);
  }
  DBHandle* list = nullptr;
  // The short form answers like flag 0: bar, layout, file and popup make 4, and the sub-component
  // is not counted.
  EXPECT_EQ(_ui_krn_build_child_list(dlg_, &list), 4);
  _ui_krn_free_list(&list);
}

// The visitors below are plain functions and share this list, so each walk has to clear it first.
std::vector<std::string> g_visited;
// Answers -1, a failure, at the component whose name is passed as user data, and 1, go on, at the
// others.
int visit_stop_at(DBHandle c, void* stop) {
  g_visited.push_back(mw_name(c));
  return mw_name(c) == static_cast<const char*>(stop) ? -1 : 1;
}
// Answers 0 at "open", which ends the walk without making it a failure.
int visit_quiet_stop(DBHandle c, void*) {
  g_visited.push_back(mw_name(c));
  return mw_name(c) == "open" ? 0 : 1;
}

// Children come before their pane, and the sub-component added here is not visited at all.
TEST_F(MenusTest, WalksVisitChildrenFirstAndReportWhereTheyStopped) {
  component(file_, "part", kMSub | kMPushButton);
  g_visited.clear();
  EXPECT_EQ(_ui_krn_ascend_menu(file_, visit_stop_at, const_cast<char*>("")), 0);
  EXPECT_EQ(g_visited, (Strings{"open", "recent", "file"}));
  g_visited.clear();
  // A quiet stop also returns 0, like a finished walk, so the caller cannot tell them apart by the
  // result; the visitor has to keep that knowledge itself.
  EXPECT_EQ(_ui_krn_ascend_menu(file_, visit_quiet_stop, nullptr), 0);
  EXPECT_EQ(g_visited, (Strings{"open"}));
  g_visited.clear();
  // With -1 the walk returns -1 and names the child it failed on.
  std::string err = uir_stderr_of([&] { EXPECT_EQ(_ui_krn_ascend_menu(file_, visit_stop_at, const_cast<char*>("recent")), -1); });
  EXPECT_NE(err.find("_ui_krn_ascend_menu - error doing kernel function on child: recent"), std::string::npos) << err;
}

// From recent the call realizes its child menu edit with last and more, then goes through more
// into popup and its item. A menu comes before its items, and a nested cascade before the menu it
// opens.
TEST_F(MenusTest, CascadeMenusAreRealizedWithTheCascadesInside) {
  text(recent_, 431, "edit");
  const DBHandle inner = component(edit_, "more", kMCascadeButton);
  text(inner, 207, "popup");
  const DBHandle item = component(popup_, "item", kMPushButton);
  EXPECT_EQ(initialize_cascade_menus(recent_, nullptr), 1);
  EXPECT_EQ(menu_world().created, (std::vector<DBHandle>{edit_, last_, inner, popup_, item}));
  menu_world().created.clear();
  // A creation failure halfway is reported in the message but not in the result, which stays 1.
  menu_world().created_failure = last_;
  const std::string err = uir_stderr_of([&] { EXPECT_EQ(initialize_cascade_menus(recent_, nullptr), 1); });
  EXPECT_NE(err.find("initialize_cascade_menus - _ui_krn_create_instance failed. Stopped at: "), std::string::npos)
      << err;
  // A push button has no menu to realize, and that counts as success too.
  EXPECT_EQ(initialize_cascade_menus(btn_, nullptr), 1);
}

// With no menu open the answer is -1. With file under edit it comes from attribute 525 of file,
// the bottom entry, though edit is on top.
TEST_F(MenusTest, GalleryHandlingIsTheBottomMenus) {
  EXPECT_EQ(_ui_krn_gallery_event_handling(), -1);
  set(file_, 525, 1);
  menu_world().stack = {file_, edit_};
  EXPECT_EQ(_ui_krn_gallery_event_handling(), 1);
}

TEST_F(MenusTest, WithoutAPublicLayerTheToolsReachTheKernelsGlobalOperations) {
  EXPECT_EQ(uit_device_exists("dlg"), 1);
  EXPECT_EQ(uit_device_exists("nothing"), 0);
  // The inspector cannot be made without the public layer; 6084 says so.
  EXPECT_EQ(_ui_krn_global_do_operation(6084), -1);
}

// ---- Default button and popup menus -------------------------------------------------------

TEST_F(MenusTest, TheMiddleButtonPressesTheDefaultButtonUnlessTheComponentUsesIt) {
  // Two flags, because a component may take the click without a message: the list with attribute
  // 393 set to 0 neither presses nor reports.
  struct Row {
    const char* what;
    int class_id;
    std::vector<std::pair<int, int>> attrs;
    bool pressed;
    bool informed;
  } const rows[] = {
      {"a push button", kMPushButton, {}, true, false},
      {"an editable text area", kMTextArea, {{5, 1}, {14, 1}}, false, true},
      {"a text area not editable", kMTextArea, {{5, 1}, {14, 0}}, true, false},
      {"an insensitive input panel", kMInputPanel, {{5, 0}, {14, 1}}, true, false},
      {"a sensitive spin box", kMSpinBox, {{5, 1}}, false, true},
      {"an insensitive spin box", kMSpinBox, {{5, 0}}, true, false},
      {"a list without DefaultButtonAction", kMList, {}, true, false},
      {"a list with DefaultButtonAction 0", kMList, {{393, 0}}, false, false},
  };
  // The counter gives each component its own name, c0, c1 and so on, so the log shows which one
  // was pressed.
  int n = 0;
  for (const Row& row : rows) {
    const DBHandle c = component(layout_, ("c" + std::to_string(n++)).c_str(), row.class_id);
    for (const auto& [id, v] : row.attrs) set(c, id, v);
    log().clear();
    const std::string err = uir_stderr_of([&] { _ui_krn_process_button2(c); });
    EXPECT_EQ(log(), row.pressed ? Strings{"press " + mw_name(c)} : Strings{}) << row.what;
    EXPECT_EQ(err.find("responds to MB2 - Not pressing DefaultBtn") != std::string::npos, row.informed)
        << row.what << err;
  }
  log().clear();
  // A failed press comes back as -1 and is followed by a beep.
  menu_world().press_result = -1;
  EXPECT_EQ(_ui_krn_process_button2(btn_), -1);
  EXPECT_EQ(log(), (Strings{"press btn", "beep 0"}));
  log().clear();
  _ui_krn_set_button2_default(0);
  EXPECT_EQ(_ui_krn_get_button2_default(), 0);
  // With the switch off the call returns 0 before anything is logged, so no press is even tried.
  EXPECT_EQ(_ui_krn_process_button2(btn_), 0);
  EXPECT_TRUE(log().empty());
}

// The rules differ from those of the middle button: a list or an input panel keeps Enter without
// any attribute being set, while a plain list lets the middle button press the default button.
TEST_F(MenusTest, EnterPressesTheDefaultButtonUnlessTheComponentTakesIt) {
  struct Row {
    const char* what;
    int class_id;
    int editable;  // -1: none
    bool pressed;
  } const rows[] = {
      {"a text area not editable", kMTextArea, 0, true},
      {"an editable text area", kMTextArea, 1, false},
      {"a list", kMList, -1, false},
      {"a tree", kMTree, -1, false},
      {"an input panel", kMInputPanel, -1, false},
      {"a push button", kMPushButton, -1, true},
      {"a tab", kMTab, -1, true},
  };
  int n = 0;
  for (const Row& row : rows) {
    const DBHandle c = component(layout_, ("e" + std::to_string(n++)).c_str(), row.class_id);
    // A negative value leaves attribute 14 off the component instead of storing it.
    if (row.editable >= 0) set(c, 14, row.editable);
    log().clear();
    const std::string err = uir_stderr_of([&] { _ui_krn_process_CR(c); });
    EXPECT_EQ(log(), row.pressed ? Strings{"press " + mw_name(c)} : Strings{}) << row.what;
    // Here the message and the press exclude each other: each refusal is reported.
    EXPECT_EQ(err.find("responds to <CR> - Not pressing DefaultButton") != std::string::npos, !row.pressed)
        << row.what << err;
  }
}

TEST_F(MenusTest, TheRightButtonPopsUpTheComponentsMenu) {
  // The button has no menu name of its own and finds popup through the layout.
  text(layout_, 207, "popup");
  const DBHandle other = component(dlg_, "other", kMMenuPane);
  // Both panes get these attributes with start values; the checks below read 42 and 237 back after
  // the popup.
  for (DBHandle pane : {popup_, other}) {
    set(pane, 42, 0);
    text(pane, 237, "");
    set(pane, 313, 0);
  }
  set(btn_, 42, 1);
  set(btn_, 388, 1);  // pops up whether or not it takes input now
  // A class that refuses: nothing pops up and nothing is reported.
  menu_world().refuse_popup = {btn_};
  // DB_HANDLE_ERROR as the menu makes the call look the menu up itself; the last case passes
  // popup_ directly.
  std::string err = uir_stderr_of([&] { EXPECT_EQ(_ui_krn_process_button3(btn_, DB_HANDLE_ERROR), 0); });
  EXPECT_EQ(log(), (Strings{"2172 btn"}));
  EXPECT_EQ(err, "");
  menu_world().refuse_popup.clear();
  log().clear();
  EXPECT_EQ(_ui_krn_process_button3(btn_, DB_HANDLE_ERROR), 0);
  EXPECT_EQ(log(), (Strings{"2172 btn", "2193 layout", "2198 btn", "2350 popup", "help 4"}));
  EXPECT_EQ(_ui_attr_retrieve_int(popup_, 42), 1);
  // The pane remembers the name of the component it was popped up for.
  EXPECT_STREQ(static_cast<const char*>(_ui_attr_retrieve_ptr(popup_, 237)), "btn");
  // The switch turns popups off until it is on again.
  _ui_krn_set_button3_popup(0);
  log().clear();
  EXPECT_EQ(_ui_krn_process_button3(btn_, DB_HANDLE_ERROR), 0);
  EXPECT_TRUE(log().empty());
  _ui_krn_set_button3_popup(5);
  // Any value other than 0 is stored as 1, so 5 reads back as 1.
  EXPECT_EQ(_ui_krn_get_button3_popup(), 1);
  EXPECT_EQ(_ui_krn_process_button3(btn_, DB_HANDLE_ERROR), 0);
  // The same five steps as the first popup, so the switch left nothing behind.
  EXPECT_EQ(log().size(), 5u);
  // A pending name is used once.
  EXPECT_EQ(_ui_krn_set_popup_menu_name("other"), nullptr);
  log().clear();
  EXPECT_EQ(_ui_krn_process_button3(btn_, DB_HANDLE_ERROR), 0);
  // A pending name goes straight to the pane: the entries 2172 and 2193 are missing, and other
  // replaces popup.
  EXPECT_EQ(log(), (Strings{"2198 btn", "2350 other", "help 4"}));
  // Null comes back because the popup has used the name up.
  EXPECT_EQ(_ui_krn_set_popup_menu_name(nullptr), nullptr);
  // A failed popup is reported.
  menu_world().popup_result = -1;
  err = uir_stderr_of([&] { EXPECT_EQ(_ui_krn_process_button3(btn_, popup_), -1); });
  EXPECT_NE(err.find("_ui_krn_popup_menu - error popping up Menu: "), std::string::npos) << err;
  EXPECT_NE(err.find("_ui_krn_process_button3 - error popping up menu for component <"), std::string::npos) << err;
}

TEST_F(MenusTest, APaneShownAsAPullDownDoesNotPopUp) {
  set(file_, 313, 1);  // managed under its bar
  set(btn_, 388, 1);
  DBHandle out = 0;
  // Declining is not an error: the result is 0, and only the DB_HANDLE_ERROR in out tells the
  // caller that nothing popped up.
  EXPECT_EQ(_ui_krn_popup_menu(btn_, file_, &out), 0);
  EXPECT_EQ(out, DB_HANDLE_ERROR);
  EXPECT_TRUE(log().empty());
  EXPECT_EQ(_ui_krn_check_action_target(open_, &out), 0);
  EXPECT_EQ(out, DB_HANDLE_ERROR);
}

}  // namespace

namespace {

// Read by the fake upcall, which captures nothing; the rows below change the parent dialog by
// assigning to it.
DBHandle g_default_parent = DB_HANDLE_ERROR;
int g_default_pressed = 0;
// Counts its calls through the user data given when it was registered.
void default_pressed(void* data, void*) { ++*static_cast<int*>(data); }

}  // namespace

TEST_F(MenusTest, TheDefaultButtonIsFoundInTheParentDialogAndPressedThroughItsDevice) {
  // The other upcalls stay zeroed, so the code under test has just this one to call. The set
  // replaced here is kept and installed again at the end.
  ui_global_upcalls fake{};
  fake.default_parent_dialog = [](DBHandle) { return g_default_parent; };
  const ui_global_upcalls before = ui_global_upcalls_install(fake);
  const DBHandle ok = component(layout_, "ok", kMPushButton);
  set(dlg_, 313, 1);  // shown
  // The rows build on each other, from no dialog at all up to a button that is found but
  // insensitive.
  struct Row {
    const char* what;
    std::function<void()> change;
    DBHandle want;
    const char* said;  // "": nothing
  } const rows[] = {
      {"no parent dialog", [] {}, DB_HANDLE_ERROR, ""},
      {"a dialog without a default button", [&] { g_default_parent = dlg_; }, DB_HANDLE_ERROR,
       "_ui_krn_find_default_button: Failed to get default button for dialog <dlg>"},
      {"an empty name", [&] { text(dlg_, 234, ""); }, DB_HANDLE_ERROR, ""},
      {"a name of no component", [&] { text(dlg_, 234, "nope"); }, DB_HANDLE_ERROR,
       "_ui_krn_find_default_button: Failed to find component for button <nope> in dialog <dlg>"},
      {"the button", [&] { text(dlg_, 234, "ok"); }, ok, ""},
      {"an insensitive one is still the button", [&] { set(ok, 5, 0); }, ok,
       "_ui_krn_find_default_button - ignoring default button press in dialog <dlg>"},
  };
  for (const Row& row : rows) {
    row.change();
    DBHandle got = 0;
    const std::string err = uir_stderr_of([&] { got = _ui_krn_find_default_button(btn_); });
    EXPECT_EQ(got, row.want) << row.what;
    if (*row.said == 0) {
      EXPECT_EQ(err, "") << row.what;
    } else {
      EXPECT_NE(err.find(row.said), std::string::npos) << row.what << ": " << err;
    }
  }
  // The press reaches the device's DefaultButton callbacks at once.
  if (db_value_by_name(dlg_, 736) == DB_HANDLE_ERROR) {
    // The dialog needs an action list value before a callback can be added to it, so one is made
    // if it is missing.
    int type = -1;  // an empty _ActionList
    ASSERT_EQ(_ui_krn_attr_type_number(736, &type), 0);
    ASSERT_NE(db_add_value(dlg_, 736, type, nullptr, 0), DB_HANDLE_ERROR);
  }
  ASSERT_EQ(add_action_func(dlg_, 57, default_pressed, &g_default_pressed, nullptr, 0), 0);
  // The last row left ok insensitive, and the device's callbacks are still reached exactly once.
  uir_stderr_of([&] { EXPECT_EQ(_ui_krn_press_default_button(btn_), 1); });
  EXPECT_EQ(g_default_pressed, 1);
  // The list is released while the dialog's key still exists, before the fixture tears the
  // database down.
  _ui_krn_free_action_list(dlg_);
  g_default_parent = DB_HANDLE_ERROR;
  ui_global_upcalls_install(before);
}
