// The MenuBar: a dialog made from resource text with a bar over three
// menus, driven by the injected pointer and keys: its titles shown,
// selected and refused, inserted and deleted, wrapped into rows, opened by
// clicks, Alt, the arrows and mnemonics, and closed by Escape, a bare Alt
// or a click outside.
#include <string>

#include "coreservices/buildinfo.h"
#include "menu_fixture.h"
#include "plat/thread.h"
#include "uikernel/action_ids.h"
#include "rtlcore/memmgr.h"
#include "uicomponents/display_flags.h"
#include "uikernel/action_list.h"
#include "uikernel/geometry.h"
#include "uikernel/menus.h"
#include "uikernel/relations.h"
#include "uimenus/menubar.h"
#include "uiplatform/keys.h"
#include "uiplatform/services.h"
#include "uiplatform/uint.h"
#include "uiresources/key_table.h"
#include "uiresources/trail.h"
#include "uiresources/mgr_devices.h"
#include "uiresources/mgr_db.h"
#include "uistyles/styles.h"
#include "uistyles/images.h"
#include "uistyles/image_draw.h"
#include "uikernel/images.h"
#include "uicomponents/dialog.h"

namespace menu_tests {
namespace {

constexpr int kKeyLeft = UI_KEY_ID_LEFT, kKeyRight = UI_KEY_ID_RIGHT;

// Takes MenuTest's helpers but not its setup: SetUp calls start() itself and never
// MenuTest::SetUp, so dlg_ comes from resource text and menu_ stays DB_HANDLE_ERROR. The inherited
// item() and key() work on menu_ and so have nothing to act on here. The base TearDown does run
// and destroys dlg_.
class MenuBarTest : public MenuTest {
 protected:
  // A chosen item's fade (on a thread of its own) must not lie over a
  // test's dialog; the bound only guards a hang.
  static void let_fades_end() {
    // The fade runs on the virtual clock that start() switches on, so waiting in real time would
    // not move it. Each turn advances 25 ms, one fade tick, and Sleep(0) gives the fade's thread a
    // chance to draw the step and finally drop its window.
    for (int i = 0; i < 20000 && FindWindowW(u"MenuSelection", nullptr) != nullptr; ++i) {
      plat::advance_clock(25);
      Sleep(0);
    }
  }
  void SetUp() override {
    // An ASSERT inside a called function returns from that function alone. The wrapper makes SetUp
    // stop as well, so no dialog is built on a toolkit that did not start.
    ASSERT_NO_FATAL_FAILURE(start(GetParam()));
    let_fades_end();
    // The counter is shared by the fixtures derived from this one, so the devices are called bar1,
    // bar2 and so on across their tests. The manager is asked for the device by this name, so two
    // tests must not share one.
    static int n = 0;
    name_ = "bar" + std::to_string(++n);
    ASSERT_NO_FATAL_FAILURE(build(""));
  }
  // The dialog with the bar "bar" over the menus file, edit and view; more
  // resources for the bar as "(bar.Name value)" texts.
  void build(const std::string& more) {
    // In a label the & stands before the mnemonic letter: "&Edit" answers to E and "Cu&t" to T,
    // and tests rely on these letters. The bar's line lists file, edit and view, which gives them
    // the indexes 0, 1 and 2 used below. The two popup menus at the end are not titles; they are
    // looked up by name when a test needs them.
    const std::string text =
        "(Dialog " + name_ +
        " (Components (MenuBar bar file edit view) (Label body) (PushButton ok))\n"
        " (Resources (.Layout (Grid (Rows 1 1) (Cols 1) body ok)) (.X_Pos 100) (.Y_Pos 100) (.Label \"Bar\")\n"
        "  (body.Label \"The body of the dialog\") (ok.Label \"OK\") " + more + "))\n"
        "(MenuPane file (Components (PushButton open) (PushButton save))\n"
        " (Resources (.Label \"&File\") (open.Label \"&Open\") (save.Label \"&Save\")))\n"
        "(MenuPane edit (Components (PushButton cut) (PushButton copy))\n"
        " (Resources (.Label \"&Edit\") (cut.Label \"Cu&t\") (copy.Label \"&Copy\")))\n"
        "(MenuPane view (Components (PushButton zoom))\n"
        " (Resources (.Label \"&View\") (zoom.Label \"&Zoom\")))\n"
        // Popup menus for the right button.
        "(MenuPane barpop (Components (PushButton customize)) (Resources (customize.Label \"Customize\")))\n"
        "(MenuPane itempop (Components (PushButton hint)) (Resources (hint.Label \"Hint\")))\n";
    // Toolkit messages go to the error stream; capturing them keeps the output quiet and lets a
    // failed assertion below print what the toolkit said.
    zvt::CaptureStd capture(2);
    dlg_ = _ui_mgr_create_device_from_string(name_.c_str(), (name_ + ".res").c_str(), text.c_str(), 0);
    ASSERT_NE(dlg_, DB_HANDLE_ERROR) << capture.text();
    ASSERT_EQ(_ui_mgr_manage(name_.c_str()), 0) << capture.text();
    pump();
    bar_ = find("bar");
    ASSERT_NE(bar_, DB_HANDLE_ERROR);
    ASSERT_EQ(_ui_krn_resize(dlg_, 100, 100, width_, 200), 0) << capture.text();
    // Injected keys go where the focus is. The dialog therefore comes to the front and its button
    // takes the keyboard before a test types anything; the button is also what the focus fallback
    // and the capture tests expect to find.
    SetForegroundWindow(outer(dlg_));
    ASSERT_NO_FATAL_FAILURE(focus(find("ok")));
  }
  void TearDown() override {
    // The list of told actions belongs to the process and not to the fixture, so entries left here
    // would be seen by the next test.
    told_actions().clear();
    {
      zvt::CaptureStd quiet(2);
      let_fades_end();
      // The device is taken off the screen by name while it still exists; the base TearDown then
      // destroys its tree.
      _ui_mgr_unmanage(name_.c_str());
    }
    // The base closes menus that are still active and puts the monitors and the 1920 x 1080 screen
    // back, so a test may shrink the screen or leave a menu open without undoing it.
    MenuTest::TearDown();
  }
  // Searches the whole device, so it finds the bar, a menu or an item inside a menu alike. It
  // gives DB_HANDLE_ERROR for an unknown name.
  DBHandle find(const char* name) const { return _ui_krn_find_in_device(dlg_, name); }
  // A title's rectangle on the screen.
  std::vector<int> title_rect(const char* name) const {
    // The bar answers in its own coordinates as x, y, width and height. Adding the bar's screen
    // position gives values that can be compared with menu positions and injected as pointer
    // positions. A hidden title answers four zeros, so the result would then be the bar's own
    // corner with no size.
    int r[4] = {};
    EXPECT_EQ(_ui_krn_do_operation(bar_, UI_get_item_rect_Op, name, r), 0);
    int x = 0, y = 0;
    EXPECT_EQ(_ui_get_screen_pos(bar_, &x, &y), 1);
    return {x + r[0], y + r[1], r[2], r[3]};
  }
  POINT middle(const char* name) const {
    const std::vector<int> r = title_rect(name);
    // Halves the size and adds the corner: a title at x 100, y 130 that is 40 wide and 20 high
    // gives the point (120, 140).
    return POINT{r[0] + r[2] / 2, r[1] + r[3] / 2};
  }
  static void click(POINT p) {
    zvt::CaptureStd quiet(2);
    // The messages are processed after the move, the press and the release separately, so the bar
    // has dealt with the pointer's arrival before the press, and has opened or closed its menu
    // before the release comes.
    plat::inject_mouse_move(p.x, p.y);
    pump();
    plat::inject_button(VK_LBUTTON, true);
    pump();
    plat::inject_button(VK_LBUTTON, false);
    pump();
  }
  void alt_with(int vk) const {
    zvt::CaptureStd quiet(2);
    plat::inject_key(VK_MENU, true);
    pump();
    // With 0 nothing is typed between Alt's press and release, which makes it a bare Alt. Another
    // key is pressed and released while Alt is still down, so it arrives as an Alt combination.
    if (vk != 0) {
      plat::inject_key(vk, true);
      plat::inject_key(vk, false);
      pump();
    }
    plat::inject_key(VK_MENU, false);
    pump();
  }
  std::string selection() const {
    const char* const* names = nullptr;
    const int n = _ui_attr_retrieve(bar_, UI_selected_names_Attr, static_cast<void*>(&names));
    // The attribute is a list, though the bar accepts one title at most. An empty list gives "",
    // which the tests read as an idle bar.
    return n == 1 && names != nullptr ? names[0] : "";
  }
  bool open(const char* menu) const {
    const DBHandle m = find(menu);
    // Being managed is not enough: the menu must also hang under this bar, so a menu posted by
    // something else does not count as an open title.
    return get(m, UI_managed_Attr) != 0 && _ui_krn_get_parent(m) == bar_;
  }
  // The highlighted item of a menu, or "".
  std::string item_of(const char* menu) const {
    const DBHandle m = find(menu);
    // The selection is an index into the complete child list, and -1 or an index past the end
    // gives "". The name is copied into the string before the list is freed.
    const int s = get(m, UI_menu_selection_Attr);
    DBHandle* list = nullptr;
    const int n = _ui_krn_build_complete_child_list(m, 0, &list);
    std::string name = s >= 0 && s < n ? db_key_name(list[s]) : "";
    _ui_krn_free_list(&list);
    return name;
  }
  // Class-modifies the bar's selection; the messages said.
  std::string choose(std::vector<const char*> names, int* result = nullptr) const {
    zvt::CaptureStd capture(2);
    // An empty vector is sent as a count of 0 with a null pointer. That clears the selection and
    // closes an open menu, and the tests use choose({}) to get back to an idle bar.
    const int r = _ui_krn_class_modify(bar_, UI_selected_names_Attr, static_cast<int>(names.size()),
                                       names.empty() ? nullptr : names.data(), 0);
    // The return code is optional because some callers judge by the messages alone: 0 means
    // accepted, -1 refused.
    if (result != nullptr) *result = r;
    return capture.text();
  }
  std::string name_;
  int width_ = 400;
  DBHandle bar_ = DB_HANDLE_ERROR;
};

// start() accepts one mode per process and fails a test that asks for the other. The Windows and
// the Views instantiations therefore need separate runs of the program, selected by a test filter.
INSTANTIATE_TEST_SUITE_P(Windows, MenuBarTest, ::testing::Values(Mode::windows));
INSTANTIATE_TEST_SUITE_P(Views, MenuBarTest, ::testing::Values(Mode::views));

TEST_P(MenuBarTest, TitlesTakeTheirMenusLabelsAndSitInOneRow) {
  const std::vector<int> f = title_rect("file"), e = title_rect("edit"), v = title_rect("view");
  EXPECT_GT(f[2], 0);
  EXPECT_GT(f[3], 0);
  EXPECT_EQ(e[0], f[0] + f[2]) << "side by side";
  EXPECT_EQ(v[0], e[0] + e[2]);
  EXPECT_EQ(e[1], f[1]);
  const char16_t* const* labels = nullptr;
  ASSERT_EQ(_ui_attr_retrieve(bar_, UI_labels_Attr, static_cast<void*>(&labels)), 3);
  // The label keeps its & mark; the menu's own .Label is passed on unchanged.
  EXPECT_EQ(std::u16string(labels[1]), u"&Edit");
  EXPECT_EQ(get(bar_, 562), 0) << "no application menu bar here";
}

TEST_P(MenuBarTest, AClickOnATitlePostsItsMenuBelowItAndAnotherClickOutsideClosesIt) {
  // One click both selects the title and posts its menu; nothing has to be pumped here because
  // click() handles the messages after every step.
  click(middle("edit"));
  EXPECT_EQ(selection(), "edit");
  ASSERT_TRUE(open("edit"));
  // A posted menu's position is in screen coordinates, so it compares directly with title_rect().
  // The menu's left edge lines up with the title's, and its top is the title's y plus its height.
  const int mx = get(find("edit"), UI_x_Attr), my = get(find("edit"), UI_y_Attr);
  const std::vector<int> r = title_rect("edit");
  EXPECT_EQ(mx, r[0]);
  EXPECT_EQ(my, r[1] + r[3]) << "just below the title";
  // With a menu open the pointer alone moves to a neighbour's menu.
  {
    zvt::CaptureStd quiet(2);
    const POINT v = middle("view");
    // No button goes down here. The pointer's move alone selects view and closes edit, which
    // happens because a menu is already open.
    plat::inject_mouse_move(v.x, v.y);
    pump();
  }
  EXPECT_EQ(selection(), "view");
  EXPECT_TRUE(open("view"));
  EXPECT_FALSE(open("edit"));
  click(POINT{300, 300});
  EXPECT_EQ(selection(), "");
  EXPECT_FALSE(open("view"));
}

TEST_P(MenuBarTest, TheComponentUnderAPointAndTheFocusFallbackAreFound) {
  int x = 0, y = 0;
  ASSERT_EQ(_ui_get_screen_pos(find("ok"), &x, &y), 1);
  const DBHandle ok = find("ok");
  const POINT title = middle("edit");
  // The two modes have lookups of their own: with views the hit is found in the view tree, with
  // windows from the window under the point. Both must name the same components for the same
  // points.
  if (views()) {
    EXPECT_EQ(_ui_view_comp_at_screen_point(x + 2, y + 2), ok);
    EXPECT_EQ(_ui_view_comp_at_screen_point(title.x, title.y), bar_);
    EXPECT_EQ(_ui_view_comp_at_screen_point(1900, 1000), DB_HANDLE_ERROR) << "no window there";
  } else {
    EXPECT_EQ(_ui_comp_at_screen_point(x + 2, y + 2), ok);
    EXPECT_EQ(_ui_comp_at_screen_point(title.x, title.y), bar_) << "a title window is the bar's";
    EXPECT_EQ(_ui_comp_at_screen_point(1900, 1000), DB_HANDLE_ERROR) << "no window there";
  }
  // The focus order of the dialog starts at its button.
  EXPECT_EQ(_ui_krn_focus_fallback(bar_), ok);
  EXPECT_EQ(_ui_krn_focus_fallback(ok), DB_HANDLE_ERROR) << "never the component itself";
}

TEST_P(MenuBarTest, ATrailsSelectAndCloseLinesSelectAndCloseTheTitle) {
  using reader = int (*)(DBHandle, int, const WCHAR**);
  // The method table declares this entry with another function type, so it is cast back to the
  // signature it is called with. The compiler does not check the cast; if the reader's parameters
  // change, this alias must change too.
  const auto read = reinterpret_cast<reader>(
      reinterpret_cast<void (*)()>(_ui_krn_get_methods(bar_)->read_trail_data));
  ASSERT_NE(read, nullptr);
  zvt::CaptureStd quiet(2);
  const WCHAR* select_line = u" 1 `edit`";
  // The reader gets the address of the text pointer and not the text itself. The title's name
  // stands between backquotes in the line.
  ASSERT_EQ(read(bar_, 3, &select_line), 0);
  EXPECT_EQ(selection(), "edit");
  char* last = nullptr;
  ASSERT_EQ(_ui_krn_inquire(bar_, UI_last_entered_item_Attr, &last, 0), 0);
  EXPECT_STREQ(last, "edit") << "the title played becomes the last entered";
  // Inquiring a string attribute hands the caller a copy of its own, which must be released with
  // freemem. The same pointer variable is reused below, so each copy is freed before the next
  // inquiry overwrites it.
  freemem(last);
  // A right press names its title.
  const WCHAR* press_line = u" `view`";
  ASSERT_EQ(read(bar_, UI_RButtonArm_Action, &press_line), 0);
  ASSERT_EQ(_ui_krn_inquire(bar_, UI_last_entered_item_Attr, &last, 0), 0);
  EXPECT_STREQ(last, "view");
  freemem(last);
  // A line naming no title of the bar fails and changes nothing.
  const WCHAR* unknown_line = u" 1 `nothing`";
  EXPECT_EQ(read(bar_, 3, &unknown_line), -1);
  EXPECT_NE(quiet.text().find("Attempt to select non-existent entry: nothing"), std::string::npos) << quiet.text();
  EXPECT_EQ(selection(), "edit");
  // Clears the played selection first, so that the open menu checked next comes from this new
  // choice and the Close line has a menu to close.
  choose({});
  // A refused selection is reported with "in menubar:" in its text, so a message without that word
  // means view was accepted.
  ASSERT_EQ(choose({"view"}).find("menubar"), std::string::npos);
  ASSERT_TRUE(open("view"));
  const WCHAR* close_line = u"";
  ASSERT_EQ(read(bar_, 5, &close_line), 0);
  EXPECT_FALSE(open("view"));
  EXPECT_EQ(selection(), "");
}

// Lives outside the test because the trail's writer is a plain function pointer: the lambda given
// for it cannot capture a local string.
std::u16string& written_trail() {
  static std::u16string text;
  return text;
}

// The title of a right press, a drag or a drop goes into the trail by
// name and comes back as the index of that title. A drop's line first
// holds the drag's state, which is read back only inside a real drag.
TEST_P(MenuBarTest, PressDragAndDropTitlesGoThroughTheTrail) {
  using writer = int (*)(DBHandle, int);
  using reader = int (*)(DBHandle, int, const WCHAR**);
  const ui_instance_methods* m = _ui_krn_get_methods(bar_);
  const auto write = reinterpret_cast<writer>(reinterpret_cast<void (*)()>(m->write_trail_data));
  const auto read = reinterpret_cast<reader>(reinterpret_cast<void (*)()>(m->read_trail_data));
  // One action whose trail line carries a title: the attribute the writer takes the index from,
  // the attribute the name is asked from afterwards, and whether the line can be read back outside
  // a drag.
  struct Case {
    int action;
    int index_attribute;
    int name_attribute;
    bool read_back;
  } cases[] = {
      {UI_RButtonArm_Action, UI_last_entered_item_id_Attr, UI_last_entered_item_Attr, true},
      {UI_Drag_Action, UI_drag_item_index_Attr, UI_drag_item_Attr, true},
      {UI_Drop_Action, UI_drop_item_index_Attr, UI_drop_item_Attr, false},
      {UI_DragEnter_Action, UI_drop_item_index_Attr, UI_drop_item_Attr, false},
      {UI_DragOver_Action, UI_drop_item_index_Attr, UI_drop_item_Attr, true},
      {UI_DragLeave_Action, UI_drop_item_index_Attr, UI_drop_item_Attr, true},
  };
  zvt::CaptureStd quiet(2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    // Index 2 is view in the order file, edit, view. It is set afresh for each case because four
    // of the six share the drop index and a read-back may have changed it.
    _ui_attr_modify_int(bar_, c.index_attribute, reinterpret_cast<const void*>(intptr_t{2}));
    written_trail().clear();
    // The setter returns the writer it replaces. That one is put back right after the write, so
    // only this action's text is collected.
    const ui_trail_writer_fn before = _ui_trail_set_output_writer([](const char16_t* text) {
      written_trail() += text;
      return 0;
    });
    EXPECT_EQ(write(bar_, c.action), 0);
    _ui_trail_set_output_writer(before);
    const std::u16string line = written_trail();
    // Searches from the end, since a drop's line has other data before the title. The quoted name
    // is six characters long, so only blanks or a line end may follow from named + 6 on.
    const size_t named = line.rfind(u"`view`");
    ASSERT_NE(named, std::u16string::npos) << quiet.text();
    EXPECT_EQ(line.find_first_not_of(u" \n", named + 6), std::u16string::npos) << "the title ends the line";
    if (!c.read_back) continue;
    // Points the index at file before reading, so a reader that did nothing would yield "file" and
    // fail the comparison with "view".
    _ui_attr_modify_int(bar_, c.index_attribute, reinterpret_cast<const void*>(intptr_t{0}));
    const WCHAR* cursor = line.c_str();
    EXPECT_EQ(read(bar_, c.action, &cursor), 0) << quiet.text();
    char* name = nullptr;
    ASSERT_EQ(_ui_krn_inquire(bar_, c.name_attribute, &name, 0), 0);
    EXPECT_STREQ(name, "view");
    freemem(name);
  }
}

TEST_P(MenuBarTest, DraggingOverATitleOpensItsMenuAndOverNoneClosesIt) {
  int r[4] = {};
  ASSERT_EQ(_ui_krn_do_operation(bar_, UI_get_item_rect_Op, "view", r), 0);
  zvt::CaptureStd quiet(2);
  int hit = 0;
  // The hover operation takes a point in the bar's own coordinates, the same ones the item
  // rectangle uses, so no screen position is added. It reports through hit whether a title lies
  // there.
  ASSERT_EQ(_ui_krn_class_do_operation(bar_, UI_drag_hover_Op, r[0] + 2, r[1] + 2, &hit), 0);
  EXPECT_EQ(hit, 1);
  EXPECT_TRUE(open("view"));
  EXPECT_EQ(get(bar_, UI_drop_item_index_Attr), 2);
  // Two pixels inside the bar's right edge lies past the last title, because the dialog is wider
  // than the three titles together. The drop index then goes from 2 to -1.
  ASSERT_EQ(_ui_krn_class_do_operation(bar_, UI_drag_hover_Op, get(bar_, UI_width_Attr) - 2, r[1] + 2, &hit), 0);
  EXPECT_EQ(hit, 0);
  EXPECT_FALSE(open("view"));
  EXPECT_EQ(get(bar_, UI_drop_item_index_Attr), -1);
}

TEST_P(MenuBarTest, ThePointerOverATitleShowsItsHelpText) {
  const char16_t* helps[] = {u"Files", u"Editing", u"Views"};
  {
    zvt::CaptureStd quiet(2);
    // The texts go with the names by position: file, edit and view get the first, second and
    // third. The two-entry change after this is refused and leaves them as they are, so the
    // pointer over edit still shows "Editing".
    ASSERT_EQ(_ui_krn_class_modify(bar_, UI_item_help_text_Attr, 3, helps, 0), 0);
    // One entry per name, or the change is refused.
    EXPECT_EQ(_ui_krn_class_modify(bar_, UI_item_help_text_Attr, 2, helps, 0), -1);
    const POINT p = middle("edit");
    plat::inject_mouse_move(p.x, p.y);
    pump();
  }
  const auto* help = static_cast<const char16_t*>(_ui_attr_retrieve_ptr(bar_, UI_help_text_Attr));
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(std::u16string(help), u"Editing");
  // The text a tip shows for a point of the bar: the title's label and help.
  int r[4] = {};
  ASSERT_EQ(_ui_krn_do_operation(bar_, UI_get_item_rect_Op, "view", r), 0);
  const ui_arg_point at{r[0] + 1, r[1] + 1};
  int shown[4] = {};
  char16_t* label = nullptr;
  char16_t* tip = nullptr;
  // Fills the rectangle and allocates both texts, which the caller frees. The rectangle comes back
  // in bar coordinates and equals the title's own.
  ASSERT_EQ(_ui_krn_class_do_operation(bar_, UI_get_display_text_Op, &at, shown, &label, &tip), 0);
  ASSERT_NE(label, nullptr);
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(std::u16string(label), u"&View");
  EXPECT_EQ(std::u16string(tip), u"Views");
  EXPECT_EQ(std::vector<int>(shown, shown + 4), std::vector<int>(r, r + 4));
  freemem(label);
  freemem(tip);
}

TEST_P(MenuBarTest, TheDialogsFocusTurnsTheTitlesInactiveBesideTheProgramsCallback) {
  // Callbacks are plain function pointers, so counters they change must be static. Such a counter
  // outlives the test and is reset at the start, or a repeated run would begin with the old count.
  static int told = 0;
  told = 0;
  _ui_krn_set_action_callback(dlg_, 86, [](void*, void*) { ++told; }, nullptr, nullptr);
  zvt::CaptureStd quiet(2);
  // Action 86 on the dialog turns the bar's titles inactive and action 85 turns them back. The
  // program's callback is set for 86 alone, so the count stays 1 through both calls.
  ASSERT_GE(_ui_krn_call_action(dlg_, 86), 0);
  EXPECT_EQ(get(bar_, UI_mixed_value_Attr), 1) << "the inactive look";
  EXPECT_EQ(told, 1) << "the program's callback of the dialog still runs";
  ASSERT_GE(_ui_krn_call_action(dlg_, 85), 0);
  EXPECT_EQ(get(bar_, UI_mixed_value_Attr), 0);
}

TEST_P(MenuBarTest, AReplayedOpenRunsThePopupCallbacksAtOnce) {
  static int popups = 0;
  popups = 0;
  _ui_krn_add_action_callback(find("ok"), 41, [](void*, void*) { ++popups; }, nullptr, nullptr);
  zvt::CaptureStd quiet(2);
  // Nothing is pumped between the replay and the check: the callback must have run by the time the
  // call returns, not from a queue later.
  EXPECT_EQ(_ui_trail_replay_open(find("ok"), 41), 0);
  EXPECT_EQ(popups, 1);
  EXPECT_EQ(_ui_trail_replay_close(find("ok"), 5), 0);
  EXPECT_EQ(popups, 1) << "outside tutorial mode a replayed Close shows nothing";
}

TEST_P(MenuBarTest, AltAloneHighlightsTheFirstTitleAndTheArrowsWalkAndOpen) {
  alt_with(0);
  EXPECT_EQ(selection(), "file") << "keyboard mode on the first title";
  // Here 0 marks the bar as engaged, by keyboard mode or an open menu, and 1 means idle. It stays
  // 0 after the first Escape and returns to 1 after the second.
  EXPECT_EQ(get(bar_, UI_shown_Attr), 0);
  EXPECT_FALSE(open("file"));
  type(VK_LEFT);
  EXPECT_EQ(selection(), "view") << "Left on the first title wraps to the last";
  type(VK_RIGHT);
  EXPECT_EQ(selection(), "file") << "Right on the last wraps to the first";
  type(VK_DOWN);
  ASSERT_TRUE(open("file"));
  EXPECT_EQ(item_of("file"), "open") << "Down opens the menu on its first item";
  // Left and Right that the menu does not use go to the neighbour at once.
  type(VK_RIGHT);
  EXPECT_FALSE(open("file"));
  ASSERT_TRUE(open("edit"));
  EXPECT_EQ(get(find("edit"), UI_resizing_Attr), 8) << "posted without animation, then reset";
  EXPECT_EQ(item_of("edit"), "cut");
  type(VK_LEFT);
  ASSERT_TRUE(open("file"));
  EXPECT_FALSE(open("edit"));
  EXPECT_EQ(item_of("file"), "open");
  // Escape closes the menu and keeps the title; a second leaves the bar.
  type(VK_ESCAPE);
  EXPECT_FALSE(open("file"));
  EXPECT_EQ(selection(), "file");
  EXPECT_EQ(get(bar_, UI_shown_Attr), 0);
  type(VK_ESCAPE);
  EXPECT_EQ(selection(), "");
  EXPECT_EQ(get(bar_, UI_shown_Attr), 1);
}

TEST_P(MenuBarTest, ReturnOpensTheHighlightedTitleAndThenChoosesItsItem) {
  static std::vector<std::string> chosen;
  chosen.clear();
  _ui_krn_add_action_callback(find("cut"), 4, [](void*, void*) { chosen.emplace_back("cut"); }, nullptr, nullptr);
  alt_with(0);
  type(VK_RIGHT);
  type(VK_RETURN);
  ASSERT_TRUE(open("edit"));
  // Unlike Down, Return opens the menu without an item highlighted. This first Down therefore
  // lands on cut, the first item; had cut been highlighted already, it would have moved on to
  // copy.
  type(VK_DOWN);
  EXPECT_EQ(item_of("edit"), "cut");
  type(VK_RETURN);
  pump();
  EXPECT_EQ(chosen, std::vector<std::string>{"cut"});
  EXPECT_FALSE(open("edit"));
  EXPECT_EQ(selection(), "");
}

TEST_P(MenuBarTest, AltWithATitlesMnemonicOpensItsMenuOnTheFirstItem) {
  alt_with('E');
  EXPECT_EQ(selection(), "edit");
  ASSERT_TRUE(open("edit"));
  EXPECT_EQ(item_of("edit"), "cut");
  // Two Escapes are needed: the first closes the menu and keeps the title highlighted, the second
  // leaves the bar.
  type(VK_ESCAPE);
  type(VK_ESCAPE);
  EXPECT_EQ(selection(), "");
  // In keyboard mode a title's letter alone opens it.
  alt_with(0);
  EXPECT_EQ(selection(), "file");
  type('V');
  EXPECT_EQ(selection(), "view");
  EXPECT_TRUE(open("view"));
}

TEST_P(MenuBarTest, ABareAltEndsKeyboardMode) {
  alt_with(0);
  ASSERT_EQ(selection(), "file");
  alt_with(0);
  EXPECT_EQ(selection(), "") << "the second Alt leaves the bar idle";
  EXPECT_EQ(get(bar_, UI_shown_Attr), 1);
}

// Leaving the bar idle tells Close; a run that skips interactive steps
// also hears Exit.
TEST_P(MenuBarTest, LeavingTheBarTellsExitOnlyWhenInteractionIsSkipped) {
  static std::vector<std::string> told;
  const ui_action_fn close = [](void*, void*) { told.push_back("Close"); };
  const ui_action_fn exit = [](void*, void*) { told.push_back("Exit"); };
  _ui_krn_add_action_callback(bar_, UI_Close_Action, close, nullptr, nullptr);
  _ui_krn_add_action_callback(bar_, UI_Exit_Action, exit, nullptr, nullptr);
  struct Case {
    int skip;
    std::vector<std::string> told;
  } cases[] = {{0, {"Close"}}, {1, {"Close", "Exit"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.skip);
    told.clear();
    alt_with(0);
    ASSERT_EQ(selection(), "file");
    // Sets the flag and returns its former value. It is on only while the second Alt leaves the
    // bar, and is restored before the checks so that nothing later runs with interaction skipped.
    const int before = global_flag_first_set(c.skip);
    alt_with(0);
    global_flag_first_set(before);
    EXPECT_EQ(selection(), "");
    EXPECT_EQ(told, c.told);
  }
  _ui_krn_remove_action_callbacks(bar_, UI_Close_Action, nullptr);
  _ui_krn_remove_action_callbacks(bar_, UI_Exit_Action, nullptr);
}

TEST_P(MenuBarTest, LeftAndRightWithoutASelectableNeighbourKeepTheTitle) {
  struct Case {
    const char* what;
    std::vector<const char*> selectable;
    std::vector<const char*> visible;
  };
  // In the first case every title is displayed but edit has no selectable neighbour. In the
  // second, file is displayed but not selectable and view is selectable but not displayed, so
  // neither can take over. The arrows must leave edit selected and its menu open.
  const Case cases[] = {
      {"only the open title is selectable", {"edit"}, {}},
      {"the selectable title is not displayed", {"edit", "view"}, {"file", "edit"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    zvt::CaptureStd quiet(2);
    // An empty list is sent as 0 and null, which displays every title again. It is set in every
    // turn, so a case does not inherit the list of the one before.
    ASSERT_EQ(_ui_krn_class_modify(bar_, UI_visible_names_Attr, static_cast<int>(c.visible.size()),
                                   c.visible.empty() ? nullptr : c.visible.data(), 0),
              0);
    ASSERT_EQ(_ui_krn_class_modify(bar_, UI_selectable_names_Attr, static_cast<int>(c.selectable.size()),
                                   c.selectable.data(), 0),
              0);
    int result = -1;
    const std::string said = choose({"edit"}, &result);
    ASSERT_EQ(result, 0) << said;
    ASSERT_TRUE(open("edit"));
    for (const int vk : {VK_LEFT, VK_RIGHT}) {
      type(vk);
      EXPECT_EQ(selection(), "edit");
      EXPECT_TRUE(open("edit"));
    }
    // Closes the menu before the next turn changes the lists, so each case starts from an idle
    // bar.
    choose({});
  }
}

TEST_P(MenuBarTest, SelectionsOfHiddenOrSeveralTitlesAreRefused) {
  struct Case {
    const char* what;
    std::vector<const char*> visible;
    std::vector<const char*> selection;
    const char* message;  // nullptr: accepted
  };
  // The expected messages stop at "bar@" because the device name that follows differs from test to
  // test.
  const Case cases[] = {
      {"all titles shown when VisibleNames is empty", {}, {"view"}, nullptr},
      {"a title left out of VisibleNames", {"file", "edit"}, {"view"},
       "Attempt to select non-existent entry: view, in menubar: bar@"},
      {"a name that is no title", {}, {"nothing"}, "Attempt to select non-existent entry: nothing, in menubar: bar@"},
      {"two titles at once", {}, {"file", "edit"}, "Attempt to select 2 button(s) in menubar: bar@"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      zvt::CaptureStd quiet(2);
      ASSERT_EQ(_ui_krn_class_modify(bar_, UI_visible_names_Attr, static_cast<int>(c.visible.size()),
                                     c.visible.empty() ? nullptr : c.visible.data(), 0),
                0);
    }
    int result = 0;
    const std::string said = choose(c.selection, &result);
    if (c.message == nullptr) {
      EXPECT_EQ(result, 0) << said;
      EXPECT_EQ(selection(), c.selection.front());
      EXPECT_TRUE(open(c.selection.front()));
    } else {
      EXPECT_EQ(result, -1);
      // The refusal is judged by the return code, the message and the selection together; a bar
      // that was idle before must still be idle.
      EXPECT_NE(said.find(c.message), std::string::npos) << said;
      EXPECT_EQ(selection(), "") << "the old selection stays";
    }
    choose({});
  }
  // With SelectableNames empty every displayed title can be selected.
  EXPECT_EQ(_ui_attr_count(bar_, UI_selectable_names_Attr), 0);
}

TEST_P(MenuBarTest, InsertingAndDeletingTitlesKeepsNamesAndMenusInStep) {
  const auto names = [this] {
    const char* const* list = nullptr;
    const int n = _ui_attr_retrieve(bar_, UI_names_Attr, static_cast<void*>(&list));
    std::string out;
    for (int i = 0; i < n; ++i) out += std::string(i > 0 ? "," : "") + list[i];
    return out;
  };
  zvt::CaptureStd capture(2);
  // A title already there changes nothing, also with a new one beside it.
  const char* twice[] = {"help", "edit"};
  // The insertion is all or nothing: help is new, but edit is already a title, so neither is added
  // and the names stay file, edit, view.
  EXPECT_EQ(_ui_krn_do_operation(bar_, UI_insert_items_Op, "file", 2, twice, 0), -1);
  EXPECT_NE(capture.text().find("already contains \"edit\" modifying MenuBar"), std::string::npos);
  EXPECT_EQ(names(), "file,edit,view");
  // After an unknown reference the titles go first, before one last.
  const char* one[] = {"view"};
  ASSERT_EQ(_ui_krn_do_operation(bar_, UI_delete_items_Op, 1, one), 0);
  EXPECT_EQ(names(), "file,edit");
  // The reference title does not exist, so there is nothing to insert beside; the default
  // placement then puts view in front. With the relative placement 0, as in the next insertion, it
  // goes to the end.
  ASSERT_EQ(_ui_krn_do_operation(bar_, UI_insert_item_Op, "nowhere", "view", 0), 0);
  EXPECT_EQ(names(), "view,file,edit");
  ASSERT_EQ(_ui_krn_do_operation(bar_, UI_delete_item_Op, "view"), 0);
  ASSERT_EQ(_ui_krn_do_operation(bar_, UI_insert_item_Op, "nowhere", "view", UI_relative_placement_Attr, 0, 0),
            0);
  EXPECT_EQ(names(), "file,edit,view");
  const char16_t* const* labels = nullptr;
  ASSERT_EQ(_ui_attr_retrieve(bar_, UI_labels_Attr, static_cast<void*>(&labels)), 3);
  EXPECT_EQ(std::u16string(labels[2]), u"&View") << "the label comes from the menu";
  // A deletion naming one unknown title deletes nothing.
  const char* mixed[] = {"edit", "nothing"};
  // The names are checked before anything is removed: edit exists, yet it stays because its
  // companion does not.
  EXPECT_EQ(_ui_krn_do_operation(bar_, UI_delete_items_Op, 2, mixed), -1);
  EXPECT_EQ(names(), "file,edit,view");
  // An index past the names is no title.
  int visible = 0;
  {
    // This inner capture collects the refusal's text separately from the messages gathered since
    // the start of the test.
    zvt::CaptureStd refused(2);
    EXPECT_EQ(_ui_krn_do_operation(bar_, UI_item_index_modify_Op, 3, UI_visible_Attr, 0, 0), -1);
    EXPECT_NE(refused.text().find("MenuBar ItemModify: Item name is NULL for bar@"), std::string::npos)
        << refused.text();
  }
  ASSERT_EQ(_ui_krn_do_operation(bar_, UI_item_index_inquire_Op, 1, UI_visible_Attr, &visible, 0), 0);
  EXPECT_EQ(visible, 1);
  // Deleting the open title closes its menu.
  int result = -1;
  const std::string said = choose({"edit"}, &result);
  ASSERT_EQ(result, 0) << said;
  ASSERT_TRUE(open("edit"));
  // With the names file, edit, view, index 1 is the open title edit. Removing it must also close
  // its menu and clear the selection, or the bar would keep pointing at a title it no longer has.
  ASSERT_EQ(_ui_krn_do_operation(bar_, UI_delete_item_by_index_Op, 1), 0);
  EXPECT_EQ(names(), "file,view");
  EXPECT_FALSE(open("edit"));
  EXPECT_EQ(selection(), "");
}

TEST_P(MenuBarTest, HidingATitleByItsItemAttributeListsTheOthers) {
  zvt::CaptureStd quiet(2);
  // VisibleNames was empty, which means every title. Hiding one turns that into an explicit list
  // of those that remain, here file and view.
  ASSERT_EQ(_ui_krn_do_operation(bar_, UI_item_modify_Op, "edit", UI_visible_Attr, 0, 0), 0);
  const char* const* shown = nullptr;
  ASSERT_EQ(_ui_attr_retrieve(bar_, UI_visible_names_Attr, static_cast<void*>(&shown)), 2);
  EXPECT_STREQ(shown[0], "file");
  EXPECT_STREQ(shown[1], "view");
  const std::vector<int> v = title_rect("view"), f = title_rect("file");
  EXPECT_EQ(v[0], f[0] + f[2]) << "view moves up beside file";
  // Filled with ones beforehand, so the zeros show that the operation wrote the rectangle and did
  // not merely leave it alone.
  std::vector<int> gone = {1, 1, 1, 1};
  ASSERT_EQ(_ui_krn_do_operation(bar_, UI_get_item_rect_Op, "edit", gone.data()), 0);
  EXPECT_EQ(gone, (std::vector<int>{0, 0, 0, 0})) << "a hidden title has no rectangle";
}

TEST_P(MenuBarTest, RedrawOffCollectsNamesChangesIntoOneUpdate) {
  zvt::CaptureStd quiet(2);
  // While redraw is off the names are stored and the changed mark is set, but labels and
  // rectangles are not brought up to date. Turning it on does that once for the last list, so view
  // alone remains and the list of two in between never shows.
  ASSERT_EQ(_ui_krn_class_modify(bar_, UI_redraw_Attr, 0, 0), 0);
  const char* two[] = {"file", "edit"};
  const char* one[] = {"view"};
  ASSERT_EQ(_ui_krn_class_modify(bar_, UI_names_Attr, 2, two, 0), 0);
  ASSERT_EQ(_ui_krn_class_modify(bar_, UI_names_Attr, 1, one, 0), 0);
  EXPECT_EQ(get(bar_, UI_changed_Attr), 1) << "the update waits";
  std::vector<int> r(4, 0);
  ASSERT_EQ(_ui_krn_class_modify(bar_, UI_redraw_Attr, 1, 0), 0);
  EXPECT_EQ(get(bar_, UI_changed_Attr), 0);
  const char16_t* const* labels = nullptr;
  ASSERT_EQ(_ui_attr_retrieve(bar_, UI_labels_Attr, static_cast<void*>(&labels)), 1);
  EXPECT_EQ(std::u16string(labels[0]), u"&View");
  ASSERT_EQ(_ui_krn_do_operation(bar_, UI_get_item_rect_Op, "view", r.data()), 0);
  EXPECT_GT(r[2], 0);
}

TEST_P(MenuBarTest, TitlesWrapIntoRowsOfTheTallestTitle) {
  const std::vector<int> widths = ints(bar_, 656), heights = ints(bar_, 657);  // _ItemWidth, _ItemHeight
  ASSERT_EQ(widths.size(), 3U);
  const int sum = widths[0] + widths[1] + widths[2];
  const int widest = std::max({widths[0], widths[1], widths[2]});
  const int rh = std::max({heights[0], heights[1], heights[2]});
  int preferred[2] = {}, minimum[2] = {};
  ASSERT_EQ(_ui_krn_get_size(bar_, preferred, minimum), 0);
  // The preferred width is the titles side by side plus the margins, so subtracting the titles
  // leaves the margins. With widths 30, 32 and 36 and margins of 4, the preferred width is 102 and
  // the minimum is 36 + 4 = 40.
  const int margins = preferred[0] - sum;
  EXPECT_GE(margins, 0);
  EXPECT_EQ(minimum[0], widest + margins) << "the widest title and the margins";
  const int one_row = preferred[1];
  int x = 0, y = 0;
  ASSERT_EQ(_ui_get_screen_pos(bar_, &x, &y), 1);
  struct Case {
    const char* what;
    int width;
    int rows;          // rows of titles
    int first_row;     // the row of the first title
    int view_row;      // the row of the last title
  };
  // Taking widths 30, 32 and 36 with margins of 4, the cases use 102, 66 and 33. At 66 file and
  // edit fit and view wraps. At 33 not even file fits, so row 0 stays empty and the titles take
  // rows 1, 2 and 3, which makes four rows in all.
  const Case cases[] = {
      {"all in one row", preferred[0], 1, 0, 0},
      {"the last title wraps", sum - widths[2] + margins, 2, 0, 1},
      {"narrower than the first title", widths[0] + margins - 1, 4, 1, 3},
  };
  int content_top = -1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    zvt::CaptureStd quiet(2);
    // The height passed in is that of one row in every case. The bar corrects it from the width
    // and adds the height of the tallest title for each further row.
    ASSERT_EQ(_ui_krn_resize(bar_, get(bar_, UI_x_Attr), get(bar_, UI_y_Attr), c.width, one_row), 0);
    EXPECT_EQ(get(bar_, UI_height_Attr), one_row + (c.rows - 1) * rh);
    int f[4] = {}, v[4] = {};
    ASSERT_EQ(_ui_krn_do_operation(bar_, UI_get_item_rect_Op, "file", f), 0);
    ASSERT_EQ(_ui_krn_do_operation(bar_, UI_get_item_rect_Op, "view", v), 0);
    // Taken from the first case, where file sits in row 0, and used as the base for the others.
    // The one-row case must therefore stay first in the table.
    if (content_top < 0) content_top = f[1];
    EXPECT_EQ(f[1], content_top + c.first_row * rh);
    EXPECT_EQ(v[1], content_top + c.view_row * rh);
    if (c.view_row > 0) {
      EXPECT_EQ(v[0], f[0]) << "a new row starts at the left";
    }
  }
}

// The bar loads the cursor images it names when it is made, and lets the
// system's cursor made of one go with it.
TEST_P(MenuBarTest, TheBarLoadsItsCursorImagesAndLetsThemGoWithIt) {
  static int n = 0;
  const std::string tag = std::to_string(++n);
  const std::string made = "zv bar cursor " + tag, missing = "zv bar missing cursor " + tag;
  std::vector<uint8_t> pixels(32 * 32, 0);
  ui_image_desc_t d{0x17u | UI_IMG_HOTSPOT, 32, 32, 8, 3, 4, pixels.data()};
  zvt::CaptureStd quiet(2);
  ASSERT_EQ(_ui_image_make(made.c_str(), &d, nullptr), 0);
  // The name must be unknown before the bar is made; otherwise finding it afterwards would not
  // show that the bar had looked for it.
  ASSERT_EQ(_ui_krn_image_find(missing.c_str()), DB_HANDLE_ERROR);
  const std::string name = "cursors" + tag;
  const std::string text =
      "(Dialog " + name +
      " (Components (MenuBar cbar cfile))\n"
      " (Resources (cbar.Cursor \"" +
      made + "\") (cbar.DragCursor \"" + missing +
      "\")))\n"
      "(MenuPane cfile (Components (PushButton open)) (Resources (.Label \"&File\")))\n";
  // This is a second device beside dlg_, which TearDown knows nothing of. The test unmanages and
  // destroys it itself, and that is also the moment the cursor has to go.
  const DBHandle device =
      _ui_mgr_create_device_from_string(name.c_str(), (name + ".res").c_str(), text.c_str(), 0);
  ASSERT_NE(device, DB_HANDLE_ERROR) << quiet.text();
  ASSERT_EQ(_ui_mgr_manage(name.c_str()), 0) << quiet.text();
  const DBHandle missing_image = _ui_krn_image_find(missing.c_str());
  ASSERT_NE(missing_image, DB_HANDLE_ERROR) << "looked for when the bar was made";
  EXPECT_NE(_ui_krn_image_flags(missing_image) & UI_IMAGE_MISSING, 0);
  // The system's cursor of the bar's image, as the pointer over it shows.
  ASSERT_NE(_ui_cursor_by_name_row(made.c_str()), nullptr);
  const DBHandle image = _ui_krn_image_find(made.c_str());
  void* cursor = nullptr;
  _ui_krn_image_get_handles(image, nullptr, nullptr, nullptr, &cursor);
  ASSERT_NE(cursor, nullptr);
  _ui_mgr_unmanage(name.c_str());
  EXPECT_EQ(_ui_krn_destroy_tree(device), 0);
  _ui_krn_image_get_handles(image, nullptr, nullptr, nullptr, &cursor);
  EXPECT_EQ(cursor, nullptr) << "the bar's cursor went with it";
  EXPECT_EQ(_ui_krn_image_flags(image) & UI_IMAGE_MISSING, 0) << "its image stays";
}

TEST_P(MenuBarTest, ABarWithoutTitlesHasNoSize) {
  zvt::CaptureStd quiet(2);
  const char* all[] = {"file", "edit", "view"};
  ASSERT_EQ(_ui_krn_do_operation(bar_, UI_delete_items_Op, 3, all), 0);
  // Starts from -1 so that the zeros below must have been written by the size request.
  int preferred[2] = {-1, -1}, minimum[2] = {-1, -1};
  ASSERT_EQ(_ui_krn_get_size(bar_, preferred, minimum), 0);
  EXPECT_EQ(preferred[0], 0);
  EXPECT_EQ(preferred[1], 0);
  EXPECT_EQ(minimum[0], 0);
  EXPECT_EQ(minimum[1], 0);
}

TEST_P(MenuBarTest, AMenuTooTallForTheRoomBelowItsTitleOpensAbove) {
  const std::vector<int> t = title_rect("edit");
  click(middle("edit"));
  ASSERT_TRUE(open("edit"));
  const int h = get(find("edit"), UI_height_Attr);
  click(POINT{300, 300});
  ASSERT_FALSE(open("edit"));
  // Leaves one pixel too few under the title. For a title at y 130 that is 20 high and a menu 60
  // high, the screen ends at 209 while the menu would reach 210, so it opens at 130 - 60 = 70. The
  // height was measured by opening the menu once on the full screen.
  plat::set_screen_size(1920, t[1] + t[3] + h - 1);
  click(middle("edit"));
  ASSERT_TRUE(open("edit"));
  EXPECT_EQ(get(find("edit"), UI_y_Attr), t[1] - h) << "just above the title";
  EXPECT_EQ(get(find("edit"), UI_x_Attr), t[0]);
}

TEST_P(MenuBarTest, AClickOutsideTheOpenMenuReachesTheButtonBelowOnlyWithReplay) {
  static int pressed = 0;
  _ui_krn_add_action_callback(find("ok"), 4, [](void*, void*) { ++pressed; }, nullptr, nullptr);
  int x = 0, y = 0;
  ASSERT_EQ(_ui_get_screen_pos(find("ok"), &x, &y), 1);
  const POINT on_ok{x + get(find("ok"), UI_width_Attr) / 2, y + get(find("ok"), UI_height_Attr) / 2};
  for (const int replay : {0, 1}) {
    SCOPED_TRACE(replay);
    pressed = 0;
    // Written straight into the attribute before each opening. With 0 the closing click is used up
    // by the menu; with 1 and real windows it goes on to the button, which then reports one
    // activation.
    _ui_attr_modify_int(bar_, UI_replay_dismiss_event_Attr, reinterpret_cast<const void*>(intptr_t{replay}));
    click(middle("file"));
    ASSERT_TRUE(open("file"));
    click(on_ok);
    EXPECT_FALSE(open("file"));
    EXPECT_EQ(selection(), "");
    // The windowless bar never passes the closing press on.
    EXPECT_EQ(pressed, replay == 1 && !views() ? 1 : 0);
  }
}

TEST_P(MenuBarTest, GoingIdleHidesTheKeyboardCues) {
  // The cue bit the keyboard sets among the dialog's display flags.
  const auto cues = [this] { return get(_ui_krn_get_device(bar_), UI_display_flags_Attr) & 2; };
  struct Case {
    const char* what;
    std::vector<int> keys;  // after Alt+E
    bool idle;
  };
  const Case cases[] = {
      {"the menu closed, the title highlighted", {VK_ESCAPE}, false},
      {"a second Escape", {VK_ESCAPE, VK_ESCAPE}, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Switches the cues on before every case, so the check afterwards tells whether leaving the
    // bar took them away. Closing the menu alone must not.
    ASSERT_EQ(_ui_comp_set_display_bit1(bar_, 1), 0);
    ASSERT_EQ(cues(), 2);
    alt_with('E');
    ASSERT_TRUE(open("edit"));
    for (const int vk : k.keys) type(vk);
    EXPECT_EQ(selection().empty(), k.idle);
    EXPECT_EQ(cues(), k.idle ? 0 : 2);
    // The first case ends with the title still highlighted; one more Escape makes the bar idle for
    // the next turn.
    if (!k.idle) type(VK_ESCAPE);
    ASSERT_EQ(selection(), "");
  }
}

// A title turning hot fades over only where its style gives that change a
// transition time; the windowless views never fade.
TEST_P(MenuBarTest, ATitleFadesToHotOnlyWithTheStylesTransitionTime) {
  struct Case {
    const char* file;
    const char* text;
    bool fades;
  };
  const Case cases[] = {
      {"mbnone.sdf", "[MenuBarButton(Hot)]\nBGColor = Red\n", false},
      {"mbfade.sdf", "[MenuBarButton(Hot)]\nTransitionDuration = 150\nBGColor = Red\n", !views()},
  };
  // The colour of a title's top left corner, inside its frame, as shown.
  const auto corner = [this](const char* name) -> uint32_t {
    const std::vector<int> r = title_rect(name);
    HWND w = nullptr;
    const void* parts = _ui_attr_retrieve_ptr(bar_, UI_class_parts_Attr);
    if (parts == nullptr) return 0;
    if (views()) {
      ui_winobj_t* host = _ui_view_root_host(static_cast<ui_view_t* const*>(parts)[0]);
      w = host != nullptr ? host->window : nullptr;
    } else {
      w = static_cast<HWND const*>(parts)[0];
    }
    POINT p{r[0] + 3, r[1] + 3};
    ScreenToClient(w, &p);
    plat::Pixels pixels;
    if (w == nullptr || !plat::window_pixels(w, false, pixels) || p.x < 0 || p.y < 0 || p.x >= pixels.width ||
        p.y >= pixels.height)
      return 0;
    return pixels.argb[static_cast<size_t>(p.y * pixels.width + p.x)] & 0xFFFFFF;
  };
  const uint32_t red = 0xFF0000;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.file);
    zvt::CaptureStd quiet(2);
    // The style's text is handed over directly under the file's name, and the bar then selects it
    // by that same name.
    ASSERT_GE(_ui_style_load_file(k.file, 0, -1, k.text), 0);
    ASSERT_EQ(_ui_krn_class_modify(bar_, UI_comp_style_Attr, k.file, 0), 0);
    plat::inject_mouse_move(1900, 1000);
    pump();
    // Moves the pointer far away and lets a full second pass, longer than the 150 ms transition,
    // so that the colour read next is the title's look at rest.
    plat::advance_clock(1000);
    pump();
    const uint32_t rest = corner("edit");
    ASSERT_NE(rest, red) << "at rest";
    const POINT p = middle("edit");
    plat::inject_mouse_move(p.x, p.y);
    pump();
    // Without a transition the title is red at once and differs from its rest colour; with one, no
    // time has passed yet and it still looks the same.
    EXPECT_EQ(corner("edit") == rest, k.fades) << "just after the pointer came";
    // The frames of the transition's time: a blend of the two looks.
    bool blended = false;
    // Eight steps of 25 ms make 200 ms, enough to run past the 150 ms transition. Any colour that
    // is neither the rest colour nor red counts as a blend.
    for (int i = 0; i < 8; ++i) {
      plat::advance_clock(25);
      pump();
      const uint32_t now = corner("edit");
      blended = blended || (now != rest && now != red);
    }
    EXPECT_EQ(blended, k.fades);
    EXPECT_EQ(corner("edit"), red) << "once the transition ran";
  }
}

TEST_P(MenuBarTest, APressOnTheOpenBarArmsADragThatLeavingTheTitleStarts) {
  static int drags = 0;
  drags = 0;
  _ui_krn_add_action_callback(bar_, 27, [](void*, void*) { ++drags; }, nullptr, nullptr);
  _ui_attr_modify_int(bar_, UI_valid_drag_site_Attr, reinterpret_cast<const void*>(intptr_t{1}));
  // This first click only opens the menu. The drag is armed by the press that follows, made while
  // the bar is open.
  click(middle("file"));
  ASSERT_TRUE(open("file"));
  zvt::CaptureStd quiet(2);
  const POINT on_file = middle("file");
  plat::inject_mouse_move(on_file.x, on_file.y);
  plat::inject_button(VK_LBUTTON, true);
  pump();
  // One pixel is still inside file, so nothing starts yet; crossing to view with the button held
  // starts the drag, and it is reported once.
  plat::inject_mouse_move(on_file.x + 1, on_file.y);
  pump();
  EXPECT_EQ(drags, 0) << "still on the pressed title";
  const POINT below = middle("view");
  plat::inject_mouse_move(below.x, below.y);
  pump();
  EXPECT_EQ(drags, 1) << "out of the title with the button down";
  // Lets the button go so that it is not still held down when the next test injects its own input.
  plat::inject_button(VK_LBUTTON, false);
  pump();
}

// A test's popups: the bar and the File menu each name one of their own.
class MenuBarPopupTest : public MenuBarTest {
 protected:
  void SetUp() override {
    MenuBarTest::SetUp();
    zvt::CaptureStd quiet(2);
    ASSERT_EQ(_ui_krn_class_modify(bar_, UI_popup_menu_Attr, "barpop", 0), 0);
    // The popup is named on the file menu itself, and a right press on one of its items raises it.
    // The bar's own popup serves a right press on a title while the bar is idle.
    ASSERT_EQ(_ui_krn_class_modify(find("file"), UI_popup_menu_Attr, "itempop", 0), 0);
    barpop_ = _ui_krn_find_menu(bar_, "barpop");
    itempop_ = _ui_krn_find_menu(bar_, "itempop");
    ASSERT_NE(barpop_, DB_HANDLE_ERROR);
    ASSERT_NE(itempop_, DB_HANDLE_ERROR);
  }
  static void move(POINT p) {
    zvt::CaptureStd quiet(2);
    plat::inject_mouse_move(p.x, p.y);
    pump();
  }
  // Sends one half of a right click, so that a test can move the pointer between the press and the
  // release.
  static void right(bool down) {
    zvt::CaptureStd quiet(2);
    plat::inject_button(VK_RBUTTON, down);
    pump();
  }
  // For components with a position of their own, such as a menu's items. A title is asked from the
  // bar instead, which is what middle() does.
  static POINT item_middle(DBHandle item) {
    int x = 0, y = 0;
    EXPECT_EQ(_ui_get_screen_pos(item, &x, &y), 1);
    return POINT{x + get(item, UI_width_Attr) / 2, y + get(item, UI_height_Attr) / 2};
  }
  // A popup the windowless loop keeps after its button went up elsewhere
  // goes with Escape.
  static void close_popup(DBHandle popup) {
    // Escape is typed only while the popup is still up. If it had already gone, the key would
    // reach the bar and close the menu the test wants to keep.
    if (get(popup, UI_managed_Attr) != 0) type(VK_ESCAPE);
    EXPECT_EQ(get(popup, UI_managed_Attr), 0);
  }
  // A screen point away from the titles and the popups, so that a right button released there
  // chooses nothing.
  const POINT aside_{150, 330};
  DBHandle barpop_ = DB_HANDLE_ERROR, itempop_ = DB_HANDLE_ERROR;
};

// gtest treats a derived fixture as a suite of its own, so the instantiations of MenuBarTest do
// not cover it and it needs both modes again.
INSTANTIATE_TEST_SUITE_P(Windows, MenuBarPopupTest, ::testing::Values(Mode::windows));
INSTANTIATE_TEST_SUITE_P(Views, MenuBarPopupTest, ::testing::Values(Mode::views));

TEST_P(MenuBarPopupTest, ClosedWithNothingChosenThePopupGivesTheKeysBackToTheBar) {
  // Idle, the bar's own popup comes.
  move(middle("edit"));
  right(true);
  EXPECT_EQ(get(barpop_, UI_managed_Attr), 1);
  EXPECT_EQ(selection(), "");
  move(aside_);
  right(false);
  close_popup(barpop_);

  // Open, an item of the menu raises its menu's popup; closed with nothing
  // chosen, the bar's menu stays and takes the keys again.
  click(middle("file"));
  ASSERT_TRUE(open("file"));
  move(item_middle(find("save")));
  right(true);
  ASSERT_EQ(get(itempop_, UI_managed_Attr), 1) << "the popup of the item under the pointer";
  move(aside_);
  right(false);
  close_popup(itempop_);
  EXPECT_EQ(selection(), "file");
  EXPECT_TRUE(open("file"));
  // Shows who has the keys after the popup: Escape closes the bar's menu and keeps the title, and
  // Down opens it again on its first item, just as in keyboard mode.
  type(VK_ESCAPE);
  EXPECT_FALSE(open("file")) << "the bar took the Escape";
  EXPECT_EQ(selection(), "file") << "and keeps its title highlighted";
  type(VK_DOWN);
  EXPECT_TRUE(open("file"));
  EXPECT_EQ(item_of("file"), "open");
}

TEST_P(MenuBarPopupTest, AChoiceInAnItemsPopupClosesTheBarsMenu) {
  click(middle("file"));
  ASSERT_TRUE(open("file"));
  move(item_middle(find("save")));
  right(true);
  ASSERT_EQ(get(itempop_, UI_managed_Attr), 1);
  // With windows the release over hint makes the choice, and the click that views need is made
  // below. In contrast to a popup closed without a choice, this one takes the bar's menu and
  // selection with it.
  move(item_middle(find("hint")));
  right(false);
  // The windowless popup stays up after the right button's release; a
  // click chooses there.
  if (views()) click(item_middle(find("hint")));
  EXPECT_EQ(get(itempop_, UI_managed_Attr), 0);
  EXPECT_EQ(selection(), "");
  EXPECT_FALSE(open("file"));
}

TEST_P(MenuBarTest, TheOpeningPressReleasedOverItsMenuChoosesNothing) {
  static int chosen = 0;
  chosen = 0;
  _ui_krn_add_action_callback(find("open"), 4, [](void*, void*) { ++chosen; }, nullptr, nullptr);
  click(middle("file"));
  ASSERT_TRUE(open("file"));
  // Measures the menu at its normal place first, because the work area below is built from its
  // size.
  const int w = get(find("file"), UI_width_Attr), h = get(find("file"), UI_height_Attr);
  click(POINT{300, 150});
  ASSERT_FALSE(open("file"));
  // A work area with room neither below, above nor beside the title: the
  // menu covers it, under the pointer that opened it.
  const std::vector<int> t = title_rect("file");
  // For a title at (104, 130) of 40 x 20 and a menu of 120 x 60, the area runs from (102, 128) to
  // (263, 180). That leaves 30 pixels below, 2 above, 2 on the left and 119 on the right, each too
  // few for the menu.
  plat::set_monitors({{RECT{0, 0, 1920, 1080}, RECT{t[0] - 2, t[1] - 2, t[0] + t[2] + w - 1, t[1] + t[3] + h / 2}}});
  const POINT p = middle("file");
  click(p);
  ASSERT_TRUE(open("file"));
  const int mx = get(find("file"), UI_x_Attr), my = get(find("file"), UI_y_Attr);
  // Checks the arrangement itself: if the menu did not cover the pointer, the release of the
  // opening click could not have hit an item and the test would show nothing.
  ASSERT_TRUE(p.x >= mx && p.x < mx + w && p.y >= my && p.y < my + h) << "the menu lies under the pointer";
  pump();
  EXPECT_EQ(chosen, 0);
  EXPECT_TRUE(open("file")) << "the menu stays for a choice";
  // A second click there chooses.
  click(p);
  // One choice and one closed menu add up to 2; if either is lacking, the sum is smaller.
  EXPECT_EQ(chosen + static_cast<int>(!open("file")), 2);
}

// With real capture off (a shadow's drag holds the pointer and opens menus
// on its way) an opened title or popup menu leaves the keyboard focus and the capture
// where they are: taking either would end that drag.
TEST_P(MenuBarTest, WithoutRealCaptureAnOpenedTitleOrPopupLeavesTheFocusAndThePointer) {
  // Who holds the pointer and the keyboard.
  const auto holders = [] {
    // With views the toolkit keeps the grab and the focus itself, so the system's capture and
    // focus would not tell who holds them there.
    return views() ? std::pair<const void*, const void*>{_ui_view_get_grab(), _ui_view_get_focus()}
                   : std::pair<const void*, const void*>{GetCapture(), GetFocus()};
  };
  auto* ok = static_cast<ui_view_t* const*>(_ui_attr_retrieve_ptr(find("ok"), UI_class_parts_Attr));
  ASSERT_NE(ok, nullptr);
  if (views()) {
    // Puts the pointer in someone's hands first, as a drag would. Without a holder there would be
    // nothing to lose when the menus open.
    _ui_view_set_grab(ok[0], 1);
  } else {
    SetCapture(outer(dlg_));
  }
  const auto held = holders();
  ASSERT_NE(held.first, nullptr);
  ASSERT_NE(held.second, nullptr);
  // Returns the former mode, which is put back below. From here to that point the results go into
  // local variables, and the expectations come after the mode and the capture have been restored.
  const int was = _ui_set_capture_mode(0);
  choose({"file"});
  pump();
  const auto over_title = holders();
  const bool title_open = open("file");
  choose({});
  const DBHandle pop = _ui_krn_find_menu(bar_, "barpop");
  _ui_krn_class_do_operation(pop, UI_menu_popup_Op);
  pump();
  const auto over_popup = holders();
  const bool popup_open = get(pop, UI_managed_Attr) != 0;
  _ui_krn_class_do_operation(pop, UI_menu_close_Op);
  _ui_set_capture_mode(was);
  if (views()) {
    _ui_view_set_grab(nullptr, 0);
  } else {
    ReleaseCapture();
  }
  EXPECT_TRUE(title_open);
  // Compares both halves of the pair, so neither the pointer's holder nor the keyboard's may have
  // changed.
  EXPECT_EQ(over_title, held);
  EXPECT_TRUE(popup_open);
  EXPECT_EQ(over_popup, held);
}

// A desktop that holds buttons and their accelerators: the containers'
// Desktop class, which their layer registers at the start.
class MenuBarDesktopTest : public MenuBarTest {};
INSTANTIATE_TEST_SUITE_P(Windows, MenuBarDesktopTest, ::testing::Values(Mode::windows));
INSTANTIATE_TEST_SUITE_P(Views, MenuBarDesktopTest, ::testing::Values(Mode::views));

// A key that the open menu does not use reaches the desktop's accelerator
// for it; the accelerators of the bar's own dialog wait until the menu
// is closed.
TEST_P(MenuBarDesktopTest, AnOpenMenusUnusedKeyReachesTheDesktopsAccelerator) {
  zvt::CaptureStd quiet(2);
  // This button sits on the desktop and outside dlg_, so TearDown does not remove it and the test
  // destroys it at its end. The device name in front keeps its name different in every test.
  const DBHandle desk =
      add(_ui_krn_get_desktop(), (name_ + "_desk").c_str(), "PushButton",
          {UI_label_Attr, wide(u"Desktop"), UI_accelerator_Attr, wide(u"Ctrl+J")});
  const DBHandle near = add(dlg_, "near", "PushButton",
                            {UI_label_Attr, wide(u"Near"), UI_accelerator_Attr, wide(u"Ctrl+K")});
  ASSERT_NE(desk, DB_HANDLE_ERROR);
  ASSERT_NE(near, DB_HANDLE_ERROR);
  // A key code holds the modifier flag, the key in the upper word and the character in the low
  // one. Ctrl+J types character 10, so apart from the flag the value is 0x4A000A.
  const int ctrl_j = static_cast<int>(UI_KEY_CTRL | ('J' << 16) | 0x0A);
  DBHandle target = DB_HANDLE_ERROR;
  // Checks beforehand that a search starting at the bar ends at the desktop's button, so a key
  // that does not arrive later is not due to a missing accelerator.
  ASSERT_EQ(_ui_key_accelerator_target(bar_, ctrl_j, &target), 1);
  ASSERT_EQ(target, desk) << "the desktop's table holds it";
  const auto told_to = [](DBHandle c) {
    for (const auto& [who, action] : told_actions())
      if (who == c) return true;
    return false;
  };
  const auto type_ctrl = [](int vk) {
    // Ctrl is held around the key, and the messages are processed after all four events have been
    // injected.
    plat::inject_key(VK_CONTROL, true);
    plat::inject_key(vk, true);
    plat::inject_key(vk, false);
    plat::inject_key(VK_CONTROL, false);
    pump();
  };
  struct Case {
    int vk;
    // The button expected to hear of the key. DB_HANDLE_ERROR stands for none, as for Ctrl+K,
    // whose button belongs to the bar's own dialog and must wait while the menu is open.
    DBHandle reached;
  } const cases[] = {{'J', desk}, {'K', DB_HANDLE_ERROR}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, static_cast<char>(c.vk)));
    alt_with('E');
    ASSERT_TRUE(open("edit"));
    // Cleared after the menu has opened, so that actions told by the opening are not taken for the
    // accelerator's.
    told_actions().clear();
    type_ctrl(c.vk);
    EXPECT_EQ(told_to(desk), c.reached == desk);
    EXPECT_FALSE(told_to(near));
    type(VK_ESCAPE);
    type(VK_ESCAPE);
    ASSERT_EQ(selection(), "");
  }
  EXPECT_EQ(_ui_krn_destroy_tree(desk), 0);
}

}  // namespace
}  // namespace menu_tests
