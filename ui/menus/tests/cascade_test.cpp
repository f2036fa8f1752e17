// The CascadeButton: the visibility it takes from its menu, the hover
// delay that playback skips, the submenu opened on the left near the
// monitor's right edge, the keys that open and close its menu as an item,
// the split button's main part and the drop-down that only Space opens.
#include <string>

#include "menu_fixture.h"
#include "uiplatform/graphics.h"
#include "plat/gdi.h"
#include "uikernel/action_list.h"
#include "uikernel/geometry.h"
#include "uikernel/menus.h"
#include "uikernel/styles_upcalls.h"
#include "uiplatform/keys.h"
#include "uiplatform/services.h"
#include "uiplatform/uint.h"
#include "uiplatform/vwin.h"
#include "uiresources/mgr_devices.h"
#include "uiresources/trail.h"
#include "uikernel/images.h"
#include "uistyles/image_draw.h"
#include "uistyles/images.h"

namespace menu_tests {
namespace {

// Shared fixture of the cascade tests. cascade_item builds a submenu and the CascadeButton that
// names it, and leaves the submenu in sub_; posted_off then tells whether a menu is open under a
// given cascade. Tests that need a button outside the menu add one to dlg_ instead and name the
// fixture's menu by the string "menu".
class CascadeTest : public MenuTest {
 protected:
  static constexpr int kKeyEscape = UI_KEY_ID_ESCAPE, kKeyLeft = UI_KEY_ID_LEFT,
                       kKeyRight = UI_KEY_ID_RIGHT, kKeyReturn = UI_KEY_ID_RETURN;
  // The action number under which the tests register activation callbacks, and which the trail
  // test passes to the write and read methods.
  static constexpr int kActivateAction = 4;
  // A cascade item of the menu with a submenu of the given items.
  DBHandle cascade_item(const char* name, std::initializer_list<const char16_t*> labels,
                        std::vector<intptr_t> words = {}, const char16_t* title = u"More") {
    // The submenu is made before the cascade because the cascade finds it by name:
    // UI_child_menu_Attr below takes the key name of sub_. It is a child of the dialog, not of
    // menu_. For the name "c" the submenu is "c_menu" and its items are "c_0", "c_1" and so on,
    // which some tests look up.
    sub_ = add(dlg_, (std::string(name) + "_menu").c_str(), "MenuPane", {});
    int n = 0;
    for (const char16_t* label : labels) {
      const std::string item_name = std::string(name) + "_" + std::to_string(n++);
      add(sub_, item_name.c_str(), "PushButton", {UI_label_Attr, wide(label)});
    }
    // The label and the submenu's name go after the caller's own words, so a caller passes just
    // what is special to its case.
    words.insert(words.end(), {UI_label_Attr, wide(title), UI_child_menu_Attr,
                               reinterpret_cast<intptr_t>(db_key_name(sub_))});
    const DBHandle c = add(menu_, name, "CascadeButton", words);
    EXPECT_NE(c, DB_HANDLE_ERROR);
    return c;
  }
  // The menu's items in their order.
  static std::vector<DBHandle> children(DBHandle menu) {
    DBHandle* list = nullptr;
    const int n = _ui_krn_build_complete_child_list(menu, 0, &list);
    // The kernel may answer with a null list or a count that is not positive; both give an empty
    // vector. The handles are copied here because the list itself is freed on the next line.
    std::vector<DBHandle> out(list, list + (list != nullptr && n > 0 ? n : 0));
    _ui_krn_free_list(&list);
    return out;
  }
  // Both halves are needed: the menu must be shown, and its parent must be this very cascade,
  // since a menu is put under the cascade that posts it. When two buttons compete for a menu, this
  // tells which of them has it.
  static bool posted_off(DBHandle menu, DBHandle cascade) {
    return get(menu, UI_managed_Attr) != 0 && _ui_krn_get_parent(menu) == cascade;
  }
  // The submenu of the latest cascade_item call; another call overwrites it.
  DBHandle sub_ = DB_HANDLE_ERROR;
};

// Each TEST_P of this fixture runs twice, once with real windows and once with views, so a test
// body has to hold for both modes or ask views() where they differ.
INSTANTIATE_TEST_SUITE_P(Windows, CascadeTest, ::testing::Values(Mode::windows));
INSTANTIATE_TEST_SUITE_P(Views, CascadeTest, ::testing::Values(Mode::views));

TEST_P(CascadeTest, AMenuOfInsensitiveItemsGreysOrHidesTheCascadeByItsUpdateMode) {
  struct Case {
    const char* what;
    bool items_sensitive;
    int mode;
    int visible, sensitive;
  };
  // The first row uses mode 1 with sensitive items, which shows that the mode has no effect while
  // the items can be used. The other two rows differ in the mode alone: 0 keeps the cascade
  // visible but insensitive, 1 hides it and leaves its own sensitivity at 1.
  const Case cases[] = {
      {"sensitive items", true, 1, 1, 1},
      {"insensitive items, mode 0: greyed", false, 0, 1, 0},
      {"insensitive items, mode 1: hidden", false, 1, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    item("first", "PushButton", u"First");
    const DBHandle cascade =
        cascade_item("c", {u"One", u"Two"}, {UI_cascade_update_mode_Attr, c.mode});
    // The items are switched after the cascade was made and before the menu is posted; the
    // cascade's state is read after the post.
    for (const char* name : {"c_0", "c_1"}) {
      _ui_attr_modify_int(_ui_krn_find_in_device(dlg_, name), UI_sensitive_Attr,
                          reinterpret_cast<const void*>(intptr_t{c.items_sensitive}));
    }
    post(menu_, 100, 100);
    EXPECT_EQ(get(cascade, UI_visible_Attr), c.visible);
    EXPECT_EQ(get(cascade, UI_sensitive_Attr), c.sensitive);
    // A fresh fixture for each row, so that the names "first" and "c" can be used again. The last
    // round ends with a SetUp too, which the test framework's own TearDown matches.
    TearDown();
    SetUp();
  }
}

TEST_P(CascadeTest, AHoverPostsAfterTheShowDelayButAtOnceDuringReplay) {
  const DBHandle first = item("first", "PushButton", u"First");
  const DBHandle cascade = cascade_item("c", {u"One"});
  show_dialog();
  post(menu_, 100, 100);
  // The middle of an item on the screen.
  const auto middle = [](DBHandle c) {
    int x = 0, y = 0;
    EXPECT_EQ(_ui_get_screen_pos(c, &x, &y), 1);
    return POINT{x + get(c, UI_width_Attr) / 2, y + get(c, UI_height_Attr) / 2};
  };
  // The round without replay comes first and ends with the submenu closed and the highlight off,
  // which is the state the replay round starts from.
  for (const bool replay : {false, true}) {
    SCOPED_TRACE(replay);
    // The unary plus turns the lambda into a plain function pointer; without it the two branches
    // of the conditional would have no common type.
    _ui_set_replay_hook(replay ? +[] { return 1; } : nullptr);
    zvt::CaptureStd quiet(2);
    const POINT over = middle(cascade);
    plat::inject_mouse_move(over.x, over.y);
    pump();
    EXPECT_EQ(get(cascade, UI_highlight_Attr), 1);
    // During replay the submenu must be up as soon as the move is handled; otherwise it must still
    // be down at this point.
    EXPECT_EQ(posted_off(sub_, cascade), replay);
    if (!replay) {
      // The clock moves in two steps that bracket the delay: at 200 ms the submenu is still
      // closed, at 200 + 400 = 600 ms it is open.
      plat::advance_clock(200);
      pump();
      EXPECT_FALSE(posted_off(sub_, cascade)) << "before the show delay";
      plat::advance_clock(400);
      pump();
      EXPECT_TRUE(posted_off(sub_, cascade));
    }
    EXPECT_EQ(_ui_top_active_menu(), sub_);
    // Back on the first item: the submenu closes after the delay.
    const POINT back = middle(first);
    plat::inject_mouse_move(back.x, back.y);
    pump();
    EXPECT_EQ(get(cascade, UI_highlight_Attr), 0);
    // Closing is delayed in the same way: the highlight has already left the cascade while its
    // submenu is still up, and 600 ms later the submenu is gone. Under replay there is no wait, so
    // the check after this block runs straight after the move.
    if (!replay) {
      EXPECT_TRUE(posted_off(sub_, cascade)) << "before the delay";
      plat::advance_clock(600);
      pump();
    }
    EXPECT_FALSE(posted_off(sub_, cascade));
    EXPECT_EQ(_ui_top_active_menu(), menu_);
  }
  // The hook is global to the process, so it is cleared before another test can run under replay.
  _ui_set_replay_hook(nullptr);
}

TEST_P(CascadeTest, TypedMnemonicsActOnTheirItemsInAnOpenMenu) {
  // Static, because a lambda that captures nothing is what converts to the callback's function
  // pointer. It is set to zero again for each row.
  static int pressed = 0;
  struct Case {
    const char* what;
    int vk;
    bool stays;            // the menu is still open
    bool sub_open;         // the cascade's submenu opened
    int presses;           // Open's activations
    const char* selected;  // the item selected after the key, or none
  };
  // One row for each outcome of a typed letter. O belongs to one push button, M to the cascade, S
  // to both Save and Send, and Q to no item. For the shared letter the key moves the selection
  // without pressing anything, so the count stays 0.
  const Case cases[] = {
      {"a push button's mnemonic fires and dismisses", 'O', false, false, 1, nullptr},
      {"a cascade's keeps the menu and opens its submenu", 'M', true, true, 0, "c"},
      {"a shared one moves to its next owner", 'S', true, false, 0, "save"},
      {"a letter nobody owns changes nothing", 'Q', true, false, 0, nullptr},
  };
  // The chosen item leaves no fading copy behind for later tests.
  plat::set_menu_effects(true, true, false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const DBHandle open = item("open", "PushButton", u"&Open");
    item("save", "PushButton", u"&Save");
    item("send", "PushButton", u"&Send");
    const DBHandle cascade = cascade_item("c", {u"One"}, {}, u"&More");
    pressed = 0;
    ASSERT_EQ(_ui_krn_set_action_callback(
                  open, kActivateAction, [](void*, void*) { ++pressed; }, nullptr, nullptr),
              0);
    show_dialog();
    post(menu_, 100, 100);
    type(c.vk);
    EXPECT_EQ(get(menu_, UI_managed_Attr), c.stays ? 1 : 0);
    EXPECT_EQ(posted_off(sub_, cascade), c.sub_open);
    EXPECT_EQ(pressed, c.presses);
    const int selection = get(menu_, UI_menu_selection_Attr);
    const std::vector<DBHandle> items = children(menu_);
    if (c.selected == nullptr) {
      // A selection is ruled out just for a menu that is still open, as after Q. Once the menu was
      // dismissed, as after O, its selection may hold anything.
      EXPECT_TRUE(selection < 0 || !c.stays) << selection;
    } else {
      // The selection is an index into the menu's children, so both bounds are asserted before it
      // is used to fetch the name.
      ASSERT_GE(selection, 0);
      ASSERT_LT(selection, static_cast<int>(items.size()));
      EXPECT_STREQ(db_key_name(items[static_cast<size_t>(selection)]), c.selected);
    }
    // A null name is replaced first, since a std::string must not be built from a null pointer.
    if (std::string(c.selected == nullptr ? "" : c.selected) == "save") {
      // Pressed again, the next owner of the letter.
      type(c.vk);
      EXPECT_EQ(get(menu_, UI_managed_Attr), 1);
      EXPECT_STREQ(
          db_key_name(children(menu_)[static_cast<size_t>(get(menu_, UI_menu_selection_Attr))]),
          "send");
    }
    TearDown();
    SetUp();
  }
  // Puts back the effect that was switched off above, because the setting lives outside the
  // fixture and would carry over into later tests.
  plat::set_menu_effects(true, true, true);
}

TEST_P(CascadeTest, NearTheRightEdgeTheSubmenuOpensOnTheLeft) {
  const DBHandle cascade = cascade_item("c", {u"A rather long submenu entry"});
  // The same menu is posted twice on a screen 1920 wide: at 100 there is room for the submenu on
  // the right, at 1850 there is not.
  for (const int x : {100, 1850}) {
    SCOPED_TRACE(x);
    post(menu_, x, 100, {x, 90, 1, 10});
    // Replay is switched on around the select operation so that the submenu posts without the show
    // delay, and off again right after it.
    _ui_set_replay_hook([] { return 1; });
    int accepted = 0;
    zvt::CaptureStd quiet(2);
    ASSERT_EQ(_ui_krn_class_do_operation(cascade, UI_select_item_Op, 1, &accepted, 2, 2, 0), 0);
    _ui_set_replay_hook(nullptr);
    ASSERT_TRUE(posted_off(sub_, cascade));
    int sx = 0, sy = 0;
    ASSERT_EQ(_ui_get_screen_pos(cascade, &sx, &sy), 1);
    const int left = get(sub_, UI_x_Attr), width = get(sub_, UI_width_Attr);
    // The 8 pixels allow the submenu to overlap its cascade a little. If the cascade began at
    // 1850, the submenu's right edge could be at 1858 at most; on the other side its left edge may
    // lie up to 8 pixels before the cascade's right edge.
    if (x == 100) {
      EXPECT_EQ(get(sub_, UI_resizing_Attr), 6);
      EXPECT_GE(left, sx + get(cascade, UI_width_Attr) - 8);
    } else {
      EXPECT_EQ(get(sub_, UI_resizing_Attr), 4);
      EXPECT_LE(left + width, sx + 8);
    }
    EXPECT_LE(left + width, 1920);
    // Closing the parent menu has to take the open submenu with it. This also leaves both closed
    // for the next position.
    ASSERT_EQ(_ui_krn_do_operation(menu_, UI_menu_close_Op), 0);
    EXPECT_EQ(get(sub_, UI_managed_Attr), 0);
  }
}

TEST_P(CascadeTest, RightOrEnterOpensTheSubmenuAndLeftOrEscapeClosesIt) {
  item("first", "PushButton", u"First");
  const DBHandle cascade = cascade_item("c", {u"One", u"Two"});
  const DBHandle one = _ui_krn_find_in_device(dlg_, "c_0");
  struct Step {
    int key, vk;
    bool open;
    int menu_selection, sub_selection;
  };
  // The steps are one run, each starting from the state the one before left. Down twice selects
  // item 0 and then item 1, the cascade. Right opens the submenu with its item 0 selected, and
  // Left closes it with the menu still on 1. Enter opens it again, Down moves inside it, and
  // Escape closes the submenu but not the menu.
  const Step steps[] = {
      {kKeyDown, VK_DOWN, false, 0, -1},     {kKeyDown, VK_DOWN, false, 1, -1},
      {kKeyRight, VK_RIGHT, true, 1, 0},     {kKeyLeft, VK_LEFT, false, 1, -1},
      {kKeyReturn, VK_RETURN, true, 1, 0},   {kKeyDown, VK_DOWN, true, 1, 1},
      {kKeyEscape, VK_ESCAPE, false, 1, -1},
  };
  // Through the menu's key operation, whose answers show, then typed on
  // the keyboard into the open menu.
  for (const bool typed : {false, true}) {
    post(menu_, 100, 100);
    int n = 0;
    for (const Step& s : steps) {
      SCOPED_TRACE(std::string(typed ? "typed " : "operation ") + std::to_string(n++));
      if (typed) {
        type(s.vk);
      } else {
        // Starts at a value that is not a valid success here, so the check for 0 also proves that
        // the operation wrote its answer.
        int not_consumed = -1;
        key(s.key, &not_consumed);
        EXPECT_EQ(not_consumed, 0);
      }
      EXPECT_EQ(posted_off(sub_, cascade), s.open);
      EXPECT_EQ(get(menu_, UI_menu_selection_Attr), s.menu_selection);
      EXPECT_EQ(get(cascade, UI_highlight_Attr), s.menu_selection == 1 ? 1 : 0);
      // The submenu's selection is compared while it is open; the -1 in the other rows of the
      // table is a filler that is not looked at.
      if (s.open) {
        EXPECT_EQ(get(sub_, UI_menu_selection_Attr), s.sub_selection);
        EXPECT_EQ(get(one, UI_highlight_Attr), s.sub_selection == 0 ? 1 : 0);
      }
      EXPECT_EQ(get(menu_, UI_managed_Attr), 1);
    }
    zvt::CaptureStd quiet(2);
    // Closing the menu ends the round, so the typed round posts it afresh and its first Down again
    // lands on item 0.
    ASSERT_EQ(_ui_krn_do_operation(menu_, UI_menu_close_Op), 0);
  }
}

// A cascade added from code into a Layout gets its natural size there, as
// one from resource text does, whether the dialog shows already or later.
TEST_P(CascadeTest, ACascadeAddedIntoALayoutGetsItsSize) {
  // Both orders are tried because the button gets its size by different routes: added into a
  // dialog that is already on the screen, or added first and sized when the dialog shows. The
  // second order needs a new fixture, as the names are used again.
  for (const bool shown_first : {true, false}) {
    SCOPED_TRACE(shown_first ? "into a shown dialog" : "then shown");
    if (!shown_first) {
      TearDown();
      SetUp();
    }
    const DBHandle sub = add(dlg_, "lay_menu", "MenuPane", {});
    add(sub, "lay_item", "PushButton", {UI_label_Attr, wide(u"Item")});
    if (shown_first) show_dialog();
    zvt::CaptureStd quiet(2);
    // The operation takes the name, the class and then pairs of attribute and value; the last 0
    // ends the list, after the pairs for row 0 and column 0.
    ASSERT_EQ(_ui_krn_do_operation(dlg_, UI_add_component_Op, "lay", "Layout", UI_grid_row_Attr, 0,
                                   UI_grid_col_Attr, 0, 0),
              0)
        << quiet.text();
    const DBHandle lay = _ui_krn_find_in_device(dlg_, "lay");
    ASSERT_NE(lay, DB_HANDLE_ERROR);
    ASSERT_EQ(_ui_krn_do_operation(lay, UI_add_component_Op, "drop", "CascadeButton", UI_label_Attr,
                                   wide(u"Drop down"), UI_child_menu_Attr,
                                   reinterpret_cast<intptr_t>(db_key_name(sub)), UI_grid_row_Attr, 0,
                                   UI_grid_col_Attr, 0, 0),
              0)
        << quiet.text();
    if (!shown_first) show_dialog();
    pump();
    const DBHandle drop = _ui_krn_find_in_device(dlg_, "drop");
    ASSERT_NE(drop, DB_HANDLE_ERROR);
    EXPECT_EQ(_ui_krn_is_managed(drop), 1);
    // The limits are low on purpose: they tell a button with its natural size from one that was
    // left collapsed, without depending on the font.
    EXPECT_GT(get(drop, UI_width_Attr), 20) << quiet.text();
    EXPECT_GT(get(drop, UI_height_Attr), 5);
    EXPECT_GE(get(lay, UI_width_Attr), get(drop, UI_width_Attr)) << "the Layout makes room for it";
  }
}

TEST_P(CascadeTest, TheMainPartsHelpTextFollowsHelpText) {
  const DBHandle cascade = cascade_item("c", {u"One"}, {UI_help_text_Attr, wide(u"Opens more")});
  post(menu_, 100, 100);
  // Reads the text anew on each call. A missing text becomes "(none)", so that a failure prints
  // something readable instead of reading through a null pointer.
  const auto help = [&] {
    const auto* text =
        static_cast<const char16_t*>(_ui_attr_retrieve_ptr(cascade, UI_default_help_text_Attr));
    return std::u16string(text != nullptr ? text : u"(none)");
  };
  EXPECT_EQ(help(), u"Opens more");
  // The text is changed while the menu is up, and the main part's text must follow without a new
  // post.
  ASSERT_EQ(_ui_krn_class_modify(cascade, UI_help_text_Attr, wide(u"Still more"), 0), 0);
  EXPECT_EQ(help(), u"Still more");
}

TEST_P(CascadeTest, MenuPopupOpensTheMenuOfAnInsensitiveCascadeOnce) {
  const DBHandle drop = add(dlg_, "drop", "CascadeButton",
                            {UI_label_Attr, wide(u"Drop"), UI_sensitive_Attr, 0, UI_child_menu_Attr,
                             reinterpret_cast<intptr_t>("menu")});
  item("a", "PushButton", u"Forced open");
  show_dialog();
  place(drop);
  zvt::CaptureStd quiet(2);
  // The operation opens the menu although the button is insensitive, a state in which a played
  // Select is refused further down.
  EXPECT_EQ(_ui_krn_do_operation(drop, UI_menu_popup_Op), 0);
  EXPECT_TRUE(posted_off(menu_, drop));
  EXPECT_EQ(_ui_top_active_menu(), menu_);
  // Already posted off the cascade: refused, still posted.
  EXPECT_EQ(_ui_krn_do_operation(drop, UI_menu_popup_Op), -1);
  EXPECT_TRUE(posted_off(menu_, drop));
  // Closed through the cascade rather than the menu. Afterwards no menu may be left on the active
  // stack.
  ASSERT_EQ(_ui_krn_do_operation(drop, UI_menu_close_Op), 0);
  EXPECT_FALSE(posted_off(menu_, drop));
  EXPECT_EQ(_ui_top_active_menu(), DB_HANDLE_ERROR);
}

TEST_P(CascadeTest, ADropDownInADialogOpensFromTheKeyboardOnlyWithSpace) {
  const DBHandle drop =
      add(dlg_, "drop", "CascadeButton",
          {UI_label_Attr, wide(u"Drop"), UI_child_menu_Attr, reinterpret_cast<intptr_t>("menu")});
  item("a", "PushButton", u"Dropped");
  show_dialog();
  place(drop);
  struct Case {
    int vk;
    bool opens;
  };
  // Space comes last because it leaves the menu open, and the three keys before it must each be
  // tried on a closed drop-down.
  for (const Case& c : {Case{VK_RETURN, false}, Case{VK_DOWN, false}, Case{VK_RIGHT, false},
                        Case{VK_SPACE, true}}) {
    SCOPED_TRACE(c.vk);
    // focus() can fail with a fatal assertion, which returns from the helper alone; the wrapper
    // makes this test stop as well.
    ASSERT_NO_FATAL_FAILURE(focus(drop));
    zvt::CaptureStd quiet(2);
    plat::inject_key(c.vk, true);
    plat::inject_key(c.vk, false);
    pump();
    EXPECT_EQ(posted_off(menu_, drop), c.opens);
    if (c.opens) {
      // Below the button, its first item selected.
      int sx = 0, sy = 0;
      ASSERT_EQ(_ui_get_screen_pos(drop, &sx, &sy), 1);
      // The menu hangs directly from the button's lower edge: a button at y 200 that is 24 high
      // gives a menu at y 224.
      EXPECT_EQ(get(menu_, UI_y_Attr), sy + get(drop, UI_height_Attr));
      EXPECT_EQ(get(menu_, UI_resizing_Attr), 0);
      EXPECT_EQ(get(menu_, UI_menu_selection_Attr), 0);
    }
  }
}

// Counts the split button's activations. It stands at namespace scope so that the callback, a
// lambda without captures, can reach it.
int g_activations = 0;

TEST_P(CascadeTest, ASplitButtonTracksThePointerAndActivatesOnceOnARelease) {
  const DBHandle split = add(dlg_, "split", "CascadeButton",
                             {UI_label_Attr, wide(u"Split button"), UI_allow_activate_Attr, 1,
                              UI_child_menu_Attr, reinterpret_cast<intptr_t>("menu")});
  item("a", "PushButton", u"Split");
  ASSERT_EQ(_ui_krn_set_action_callback(
                split, kActivateAction, [](void*, void*) { ++g_activations; }, nullptr, nullptr),
            0);
  show_dialog();
  place(split);
  int sx = 0, sy = 0;
  ASSERT_EQ(_ui_get_screen_pos(split, &sx, &sy), 1);
  const int h = get(split, UI_height_Attr);
  // The test presses 4 pixels from the left for the main part and 3 pixels from the right for the
  // arrow, so the button must be wide enough for those to be different parts.
  ASSERT_GT(get(split, UI_width_Attr), 20);
  struct Case {
    const char* what;
    bool back_inside;
    int activations;
  };
  for (const Case& c : {Case{"released inside", true, 1}, Case{"released outside", false, 0}}) {
    SCOPED_TRACE(c.what);
    g_activations = 0;
    zvt::CaptureStd quiet(2);
    plat::inject_mouse_move(sx + 4, sy + h / 2);
    plat::inject_button(VK_LBUTTON, true);
    pump();
    // While the button is held, UI_value_changed_Attr follows the pointer: 1 over the main part, 0
    // once the pointer is 40 pixels to the left of the button, and 1 again when it comes back.
    EXPECT_EQ(get(split, UI_value_changed_Attr), 1);
    plat::inject_mouse_move(sx - 40, sy + h / 2);
    pump();
    EXPECT_EQ(get(split, UI_value_changed_Attr), 0);
    if (c.back_inside) {
      plat::inject_mouse_move(sx + 5, sy + h / 2);
      pump();
      EXPECT_EQ(get(split, UI_value_changed_Attr), 1);
    }
    plat::inject_button(VK_LBUTTON, false);
    pump();
    // The release decides: inside it counts one activation, outside none. In neither case may the
    // main part open the menu.
    EXPECT_EQ(g_activations, c.activations);
    EXPECT_FALSE(posted_off(menu_, split));
  }
  // A press on the arrow part posts the menu instead.
  zvt::CaptureStd quiet(2);
  plat::inject_mouse_move(sx + get(split, UI_width_Attr) - 3, sy + h / 2);
  plat::inject_button(VK_LBUTTON, true);
  plat::inject_button(VK_LBUTTON, false);
  pump();
  EXPECT_TRUE(posted_off(menu_, split));
  // The count is still the 0 left by the row released outside, so this shows that the press on the
  // arrow added nothing.
  EXPECT_EQ(g_activations, 0);
  // A second press on the cascade closes it; a click left it open.
  plat::inject_button(VK_LBUTTON, true);
  plat::inject_button(VK_LBUTTON, false);
  pump();
  EXPECT_FALSE(posted_off(menu_, split));
  EXPECT_EQ(_ui_top_active_menu(), DB_HANDLE_ERROR);
  EXPECT_EQ(g_activations, 0);
}

// Two presses within the double-click time make a double click when one
// is bound: the split part fires twice and then the double click; a plain
// drop-down opens its menu on the first and shuts it on the second. Apart
// in time they are two clicks.
TEST_P(CascadeTest, TwoQuickPressesMakeADoubleClickWhenOneIsBound) {
  // The action number of the double click. Quick presses are expected to pair up because a
  // callback is bound to it on both buttons.
  constexpr int kDoubleClick = 16;
  const DBHandle split = add(dlg_, "split", "CascadeButton",
                             {UI_label_Attr, wide(u"Split button"), UI_allow_activate_Attr, 1,
                              UI_child_menu_Attr, reinterpret_cast<intptr_t>("menu")});
  const DBHandle drop = add(dlg_, "drop", "CascadeButton",
                            {UI_label_Attr, wide(u"Drop-down"), UI_child_menu_Attr,
                             reinterpret_cast<intptr_t>("menu")});
  item("a", "PushButton", u"Twice");
  static int activations = 0, doubles = 0;
  for (const DBHandle c : {split, drop}) {
    ASSERT_EQ(_ui_krn_set_action_callback(
                  c, kActivateAction, [](void*, void*) { ++activations; }, nullptr, nullptr),
              0);
    ASSERT_EQ(_ui_krn_set_action_callback(
                  c, kDoubleClick, [](void*, void*) { ++doubles; }, nullptr, nullptr),
              0);
  }
  show_dialog();
  place(drop);
  place(split);
  // Moves the drop-down to 20, 80 with its size unchanged, so that it does not lie under the split
  // button and each click reaches the button it is meant for.
  ASSERT_EQ(_ui_krn_resize(drop, 20, 80, get(drop, UI_width_Attr), get(drop, UI_height_Attr)), 0);
  pump();
  // A whole click at mid-height, a given distance from the left edge. At 4 pixels it falls on the
  // split button's main part, away from its arrow.
  const auto click_at = [](DBHandle c, int x_from_left) {
    int sx = 0, sy = 0;
    ASSERT_EQ(_ui_get_screen_pos(c, &sx, &sy), 1);
    plat::inject_mouse_move(sx + x_from_left, sy + get(c, UI_height_Attr) / 2);
    plat::inject_button(VK_LBUTTON, true);
    plat::inject_button(VK_LBUTTON, false);
    pump();
  };
  struct Case {
    const char* what;
    DBHandle c;
    DWORD apart;  // ms between the clicks
    int activations, doubles;
    bool open_after_first;
  };
  // At 100 ms apart the two clicks on the split part give two activations and one double click; at
  // 800 ms they give two activations and no double click. The drop-down has no activation at all,
  // as each of its clicks opens or shuts the menu.
  const Case cases[] = {
      {"split part, quick", split, 100, 2, 1, false},
      {"split part, slow", split, 800, 2, 0, false},
      {"drop-down, quick", drop, 100, 0, 1, true},
      {"drop-down, slow", drop, 800, 0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    zvt::CaptureStd quiet(2);
    // More time than the 800 ms that the slow rows use, so the first click of a row cannot pair
    // with the last click of the row before.
    plat::advance_clock(1000);
    activations = doubles = 0;
    click_at(c.c, 4);
    EXPECT_EQ(posted_off(menu_, c.c), c.open_after_first);
    plat::advance_clock(c.apart);
    click_at(c.c, 4);
    EXPECT_EQ(activations, c.activations);
    EXPECT_EQ(doubles, c.doubles);
    EXPECT_FALSE(posted_off(menu_, c.c)) << "the second press shuts it";
    // Empties the stack of active menus whatever the row left behind. If a menu refuses to close
    // it is popped off instead, so that the loop ends.
    while (_ui_top_active_menu() != DB_HANDLE_ERROR) {
      if (_ui_krn_do_operation(_ui_top_active_menu(), UI_menu_close_Op) != 0) _ui_pop_active_menu();
    }
    pump();
  }
}

// With a drop-down's menu open, a sibling drop-down takes the menu over
// when the pointer comes onto it (AutoOpen at once, MenuOpen after the
// show delay) or a click lands on it (ClickOpen); otherwise the click only
// shuts the open menu.
TEST_P(CascadeTest, AnOpenMenuMovesToASiblingThatOpensByHoverOrClick) {
  const DBHandle other_menu = add(dlg_, "menu2", "MenuPane", {});
  ASSERT_NE(add(other_menu, "b", "PushButton", {UI_label_Attr, wide(u"Second")}), DB_HANDLE_ERROR);
  item("a", "PushButton", u"First");
  const DBHandle one = add(dlg_, "one", "CascadeButton",
                           {UI_label_Attr, wide(u"One"), UI_child_menu_Attr,
                            reinterpret_cast<intptr_t>("menu")});
  const DBHandle two = add(dlg_, "two", "CascadeButton",
                           {UI_label_Attr, wide(u"Two"), UI_child_menu_Attr,
                            reinterpret_cast<intptr_t>("menu2")});
  show_dialog();
  place(one);
  // Puts the second button at 150, 20, clear of the first, so that moving the pointer from one to
  // the other is a real change of button.
  ASSERT_EQ(_ui_krn_resize(two, 150, 20, get(two, UI_width_Attr), get(two, UI_height_Attr)), 0);
  pump();
  const auto middle = [](DBHandle c) {
    int sx = 0, sy = 0;
    EXPECT_EQ(_ui_get_screen_pos(c, &sx, &sy), 1);
    return POINT{sx + get(c, UI_width_Attr) / 2, sy + get(c, UI_height_Attr) / 2};
  };
  struct Case {
    const char* what;
    int attribute;  // set on both; -1 none
    bool click;     // a click on two, else the pointer onto it
    bool two_open;
    bool delayed;  // two's menu waits for the show delay
  };
  // The third row sets ClickOpen and just hovers, which shows that this attribute does not react
  // to the pointer alone. The last row uses -1, which matches no attribute, so all three are off.
  const Case cases[] = {
      {"hover, AutoOpen", UI_auto_open_Attr, false, true, false},
      {"hover, MenuOpen", UI_menu_open_Attr, false, true, true},
      {"hover, neither", UI_click_open_Attr, false, false, false},
      {"click, ClickOpen", UI_click_open_Attr, true, true, false},
      {"click, neither", -1, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    zvt::CaptureStd quiet(2);
    for (const DBHandle cascade : {one, two}) {
      // Each attribute is written on both buttons, 1 when it is the row's and 0 otherwise, so
      // nothing is carried over from the row before. With -1 all three become 0.
      for (const int a : {UI_auto_open_Attr, UI_click_open_Attr, UI_menu_open_Attr})
        _ui_attr_modify_int(cascade, a, reinterpret_cast<const void*>(intptr_t{a == c.attribute}));
    }
    // A hover is not moved by ClickOpen.
    const POINT at_one = middle(one), at_two = middle(two);
    plat::inject_mouse_move(at_one.x, at_one.y);
    plat::inject_button(VK_LBUTTON, true);
    plat::inject_button(VK_LBUTTON, false);
    pump();
    ASSERT_TRUE(posted_off(menu_, one));
    plat::inject_mouse_move(at_two.x, at_two.y);
    pump();
    // Under MenuOpen the sibling must still be shut right after the move and opens once 600 ms
    // have passed; the other rows are judged without a wait.
    if (c.delayed) {
      EXPECT_FALSE(posted_off(other_menu, two)) << "before the show delay";
      plat::advance_clock(600);
      pump();
    }
    if (c.click) {
      EXPECT_TRUE(posted_off(menu_, one)) << "a pointer over it does not move the menu";
      plat::inject_button(VK_LBUTTON, true);
      plat::inject_button(VK_LBUTTON, false);
      pump();
    }
    EXPECT_EQ(posted_off(other_menu, two), c.two_open);
    // The first menu survives in one case: a hover that opens nothing. A sibling that opens takes
    // over from it, and a click that opens nothing still shuts it.
    EXPECT_EQ(posted_off(menu_, one), !c.two_open && !c.click);
    // Shut through the cascades, which let the pointer go.
    for (const DBHandle cascade : {one, two}) {
      if (posted_off(cascade == one ? menu_ : other_menu, cascade)) {
        EXPECT_EQ(_ui_krn_do_operation(cascade, UI_menu_close_Op), 0);
      }
    }
    pump();
  }
}

// A menu the pointer opened (moving onto a sibling that opens by hover, or
// resting on a MenuOpen button) goes after the close delay when the
// pointer moves on to something else; one a click opened stays under
// AutoOpen.
TEST_P(CascadeTest, AMenuThePointerOpenedGoesWhenThePointerMovesOn) {
  const DBHandle other_menu = add(dlg_, "menu2", "MenuPane", {});
  ASSERT_NE(add(other_menu, "b", "PushButton", {UI_label_Attr, wide(u"Second")}), DB_HANDLE_ERROR);
  item("a", "PushButton", u"First");
  const DBHandle one =
      add(dlg_, "one", "CascadeButton",
          {UI_label_Attr, wide(u"One"), UI_child_menu_Attr, reinterpret_cast<intptr_t>("menu")});
  const DBHandle two =
      add(dlg_, "two", "CascadeButton",
          {UI_label_Attr, wide(u"Two"), UI_child_menu_Attr, reinterpret_cast<intptr_t>("menu2")});
  show_dialog();
  place(one);
  ASSERT_EQ(_ui_krn_resize(two, 150, 20, get(two, UI_width_Attr), get(two, UI_height_Attr)), 0);
  pump();
  const auto middle = [](DBHandle c) {
    int sx = 0, sy = 0;
    EXPECT_EQ(_ui_get_screen_pos(c, &sx, &sy), 1);
    return POINT{sx + get(c, UI_width_Attr) / 2, sy + get(c, UI_height_Attr) / 2};
  };
  // Elsewhere: the dialog's own background, right of both buttons and
  // their menus.
  RECT dialog{};
  GetWindowRect(outer(dlg_), &dialog);
  // Ten pixels in from the dialog's lower right corner. The point is taken from the real window
  // rectangle, so it is in screen coordinates like the injected moves.
  const POINT elsewhere{dialog.right - 10, dialog.bottom - 10};
  struct Case {
    const char* what;
    int attribute;
    bool via_two;  // the pointer moves on to two, whose menu it opens
    bool closes;
  };
  // The rows differ in who opened the menu. With via_two the pointer opens the sibling's menu by
  // moving onto it; without it the menu is the one the click opened. Of the four, the AutoOpen
  // menu opened by a click is the one that stays.
  const Case cases[] = {
      {"MenuOpen, opened by the pointer", UI_menu_open_Attr, true, true},
      {"AutoOpen, opened by the pointer", UI_auto_open_Attr, true, true},
      {"MenuOpen, opened by a click", UI_menu_open_Attr, false, true},
      {"AutoOpen, opened by a click", UI_auto_open_Attr, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    zvt::CaptureStd quiet(2);
    for (const DBHandle cascade : {one, two}) {
      for (const int a : {UI_auto_open_Attr, UI_menu_open_Attr})
        _ui_attr_modify_int(cascade, a, reinterpret_cast<const void*>(intptr_t{a == c.attribute}));
    }
    const POINT at_one = middle(one), at_two = middle(two);
    plat::inject_mouse_move(at_one.x, at_one.y);
    plat::inject_button(VK_LBUTTON, true);
    plat::inject_button(VK_LBUTTON, false);
    pump();
    ASSERT_TRUE(posted_off(menu_, one));
    // The menu to watch depends on the row: after a move onto the sibling it is that button's
    // menu, otherwise the one the click opened.
    const DBHandle open = c.via_two ? two : one;
    const DBHandle open_menu = c.via_two ? other_menu : menu_;
    if (c.via_two) {
      plat::inject_mouse_move(at_two.x, at_two.y);
      pump();
      // The wait covers MenuOpen's show delay. AutoOpen does not need it, but both rows run the
      // same steps.
      plat::advance_clock(600);
      pump();
      ASSERT_TRUE(posted_off(other_menu, two));
    }
    plat::inject_mouse_move(elsewhere.x, elsewhere.y);
    pump();
    // A second move, one pixel away, gives the menu code another pointer event outside after the
    // first one has been handled. The close delay is waited out after that.
    plat::inject_mouse_move(elsewhere.x - 1, elsewhere.y);
    pump();
    plat::advance_clock(600);
    pump();
    EXPECT_EQ(posted_off(open_menu, open), !c.closes);
    // Closes the menu that stays in the last row, so that a failing row does not leave one open
    // for the next either.
    if (posted_off(open_menu, open)) {
      EXPECT_EQ(_ui_krn_do_operation(open, UI_menu_close_Op), 0);
    }
    pump();
  }
}

// The cascade loads the cursor images it names when it is made (those no
// file holds are marked missing, as looked for), and lets the system's
// objects made of its bitmap and cursors go with it.
TEST_P(CascadeTest, ItLoadsTheImagesItNamesAndLetsThemGoWithIt) {
  // Numbers the runs. The images outlive the cascade, as the end of the test checks, so the second
  // run in the same process needs other names: the first uses the tag 1, the second 2.
  static int n = 0;
  const std::string tag = std::to_string(++n);
  const std::string made = "zv cascade cursor " + tag;
  // One byte for each pixel of a 32 by 32 image with 8 bits per pixel, 1024 bytes in all. The same
  // description serves the cursor and the bitmap.
  std::vector<uint8_t> pixels(32 * 32, 0);
  ui_image_desc_t d{0x17u | UI_IMG_HOTSPOT, 32, 32, 8, 3, 4, pixels.data()};
  zvt::CaptureStd quiet(2);
  ASSERT_EQ(_ui_image_make(made.c_str(), &d, nullptr), 0);
  struct Named {
    const char* attribute;
    std::string image;
  };
  const std::string bitmap = "zv cascade bitmap " + tag;
  ASSERT_EQ(_ui_image_make(bitmap.c_str(), &d, nullptr), 0);
  const std::vector<Named> missing = {{"DragCursor", "zv cascade drag " + tag},
                                      {"IllegalDragCursor", "zv cascade illegal " + tag}};
  std::string resources =
      "(drop.Label \"Drop\") (drop.Cursor \"" + made + "\") (drop.Bitmap \"" + bitmap + "\")";
  for (const Named& m : missing) {
    // The name must be unknown beforehand; only then does finding it later prove that making the
    // cascade looked for it.
    ASSERT_EQ(_ui_krn_image_find(m.image.c_str()), DB_HANDLE_ERROR);
    resources += " (drop." + std::string(m.attribute) + " \"" + m.image + "\")";
  }
  const std::string name = "cimages" + tag;
  // For the tag 1 this gives "(Dialog cimages1 (Components (CascadeButton drop)) (Resources
  // ...))", one dialog whose single component names all four images.
  const std::string text =
      "(Dialog " + name + " (Components (CascadeButton drop)) (Resources " + resources + "))\n";
  const DBHandle device =
      _ui_mgr_create_device_from_string(name.c_str(), (name + ".res").c_str(), text.c_str(), 0);
  ASSERT_NE(device, DB_HANDLE_ERROR) << quiet.text();
  ASSERT_EQ(_ui_mgr_manage(name.c_str()), 0) << quiet.text();
  for (const Named& m : missing) {
    const DBHandle image = _ui_krn_image_find(m.image.c_str());
    ASSERT_NE(image, DB_HANDLE_ERROR) << m.attribute << " looked for when the cascade was made";
    EXPECT_NE(_ui_krn_image_flags(image) & UI_IMAGE_MISSING, 0) << m.attribute;
  }
  // System objects made of its cursor's and its bitmap's images (the
  // system's cursor, as the pointer over it shows).
  std::vector<DBHandle> images;
  for (const std::string& image : {made, bitmap}) {
    // Makes the system's object exist first. Without this the check for null after the cascade is
    // destroyed would pass even if nothing had been let go.
    ASSERT_NE(_ui_cursor_by_name_row(image.c_str()), nullptr);
    images.push_back(_ui_krn_image_find(image.c_str()));
  }
  // Asks for the last of the four handles and passes null for those it does not need. The answer
  // is null when the image has no such system object.
  const auto system_object = [](DBHandle image) {
    void* cursor = nullptr;
    _ui_krn_image_get_handles(image, nullptr, nullptr, nullptr, &cursor);
    return cursor;
  };
  _ui_mgr_unmanage(name.c_str());
  EXPECT_EQ(_ui_krn_destroy_tree(device), 0);
  for (const DBHandle image : images) {
    EXPECT_EQ(system_object(image), nullptr) << "went with the cascade";
    // The two halves belong together: the system's object is gone, but the image can still be
    // found by its handle and is not marked missing.
    EXPECT_EQ(_ui_krn_image_flags(image) & UI_IMAGE_MISSING, 0) << "the image stays";
  }
}

// Outside menus the arrow is a part of the style at its natural size: its
// part follows the kind of button and where the arrow lies, its strip is
// added beside or below the label, and a press there opens the menu.
TEST_P(CascadeTest, TheArrowOutsideMenusIsTheStylesPartAtItsNaturalSize) {
  constexpr int kArrowSize = 576, kArrowPart = 577;
  item("a", "PushButton", u"Arrow");
  const auto part = [](const char* name) { return _ui_style_part_by_name(name); };
  struct Case {
    const char* what;
    std::vector<intptr_t> words;
    bool default_button;
    const char* arrow_part;  // null: no arrow
    bool below;
  };
  const std::vector<intptr_t> split = {UI_allow_activate_Attr, 1};
  const std::vector<intptr_t> flat = {UI_allow_activate_Attr, 1, UI_button_style_Attr, 3};
  const std::vector<intptr_t> right = {UI_cascade_direction_Attr, 6};
  const std::vector<intptr_t> top = {UI_allow_activate_Attr, 1, UI_label_alignment_Attr, 3};
  const std::vector<intptr_t> plain_right = {UI_label_alignment_Attr, 1};
  // The arrow's part depends on several things at once: the split or plain kind, the direction the
  // menu opens, the button style, being the default button, and where the label lies. A plain
  // button with its label at the right has no arrow. With the label on top the arrow lies below
  // it, so its height counts instead of its width.
  const Case cases[] = {
      {"split, dropping down", split, false, "SplitButtonVertButton", false},
      {"split, opening right", {UI_allow_activate_Attr, 1, UI_cascade_direction_Attr, 6}, false,
       "SplitButtonHorzButton", false},
      {"split, flat", flat, false, "SplitToolButtonVertButton", false},
      {"split, the default button", split, true, "SplitDefaultButtonVertButton", false},
      {"split, label on top", top, false, "SplitDownButtonVertButton", true},
      {"plain, opening right", right, false, "SplitButtonHorzButton", false},
      {"plain, label at the right", plain_right, false, nullptr, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = "c" + std::to_string(n++);
    std::vector<intptr_t> words = c.words;
    // Added to a copy of the row's words, since the table is constant and some rows share the same
    // list.
    words.insert(words.end(), {UI_label_Attr, wide(u"Arrowed"), UI_child_menu_Attr,
                               reinterpret_cast<intptr_t>("menu")});
    const DBHandle cascade = add(dlg_, name.c_str(), "CascadeButton", words);
    ASSERT_NE(cascade, DB_HANDLE_ERROR);
    _ui_attr_modify_int(dlg_, UI_default_button_Attr, c.default_button ? name.c_str() : "");
    int size[2] = {}, preferred[2] = {};
    {
      zvt::CaptureStd quiet(2);
      // The dialog is not shown in this test, so the size is asked for explicitly before the
      // arrow's attributes are read.
      ASSERT_EQ(_ui_krn_get_size(cascade, size, preferred), 0);
    }
    if (c.arrow_part == nullptr) {
      EXPECT_EQ(get(cascade, kArrowPart), -1);
      EXPECT_LE(get(cascade, kArrowSize), 0);
      continue;
    }
    const int expected = part(c.arrow_part);
    EXPECT_EQ(get(cascade, kArrowPart), expected) << c.arrow_part;
    int natural[2] = {};
    ASSERT_EQ(_ui_style_get_part_size(get(cascade, UI_style_id_Attr), expected, natural), 0);
    // The strip is measured across the edge it sits on. For a part of natural size 15 by 12 it
    // would be 15 beside the label and 12 below it.
    EXPECT_EQ(get(cascade, kArrowSize), c.below ? natural[1] : natural[0]);
    // Rules out a match of zero with zero, which the comparison above would accept.
    EXPECT_GT(get(cascade, kArrowSize), 0);
  }
}

// A screen-sized picture of the style's drawing, to compare with what a
// window shows.
struct Picture {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  // The bitmap the DC came with. It has to be selected back before ours is deleted, because GDI
  // does not delete a bitmap that is selected into a DC.
  HGDIOBJ old = nullptr;
  // Points into the memory of the DIB section. The bitmap owns it, so it is not freed separately
  // and is valid just as long as the bitmap.
  uint32_t* bits = nullptr;
  int width = 0;
  ui_gc_t gc{};
  // Builds the picture from the bottom up: a memory DC, a bitmap whose pixels can be read
  // directly, and a graphics context opened on that DC. The bitmap is selected before the context
  // is opened, so the style draws into it, and the bounds cover the whole picture.
  Picture(int w, int h) : width(w) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    // A negative height makes the rows run from top to bottom, so that row 0 is the top one, as
    // at() expects.
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    dc = CreateCompatibleDC(nullptr);
    void* p = nullptr;
    bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &p, nullptr, 0);
    bits = static_cast<uint32_t*>(p);
    old = SelectObject(dc, bitmap);
    gc = _ui_gr_template();
    _ui_gr_open_dc_gc(nullptr, dc, &gc);
    gc.bounds = {0, 0, w, h};
  }
  // Undoes the constructor in reverse: the context lets the DC go first, then the old bitmap
  // returns, and after that the bitmap and the DC can be deleted.
  ~Picture() {
    _ui_gr_close_gc(&gc);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  // With a width of 100, at(5, 2) reads element 205; rows of 32-bit pixels have no padding. The
  // top byte is masked off because plain GDI drawing does not keep a meaningful alpha there. The
  // caller must stay inside the picture.
  uint32_t at(int x, int y) const { return bits[y * width + x] & 0xFFFFFFu; }
};

// The split button on the screen shows in its arrow's strip what the
// style draws there: the button's part with the arrow's part over it.
TEST_P(CascadeTest, TheSplitButtonsArrowShowsTheStylesDrawing) {
  constexpr int kArrowSize = 576, kArrowPart = 577;
  const DBHandle split = add(dlg_, "split", "CascadeButton",
                             {UI_label_Attr, wide(u"Split"), UI_allow_activate_Attr, 1,
                              UI_child_menu_Attr, reinterpret_cast<intptr_t>("menu")});
  item("a", "PushButton", u"Drawn");
  show_dialog();
  place(split);
  // Takes the pointer well away from the button, so that it is drawn in its resting state, which
  // is the state 0 the expected picture is drawn with.
  plat::inject_mouse_move(1500, 900);
  pump();
  const int w = get(split, UI_width_Attr), h = get(split, UI_height_Attr);
  const int strip = get(split, kArrowSize), arrow_part = get(split, kArrowPart);
  ASSERT_GT(strip, 0);
  ASSERT_GE(arrow_part, 0);
  const int style = get(split, UI_style_id_Attr);
  Picture expected(w, h);
  // Rectangles are x, y, width and height. For a button 90 wide with a strip of 15 the arrow's is
  // {75, 0, 15, h}, the right end over the full height.
  const int whole[4] = {0, 0, w, h}, arrow[4] = {w - strip, 0, strip, h};
  ASSERT_EQ(_ui_style_draw_part(&expected.gc, style, _ui_style_part_by_name("SplitButton"), 0, whole,
                                nullptr, nullptr),
            0);
  // Drawn second, over the button's own part, because the arrow's part may leave some of what lies
  // beneath it showing.
  ASSERT_EQ(_ui_style_draw_part(&expected.gc, style, arrow_part, 0, arrow, nullptr, nullptr), 0);
  HWND top = outer(dlg_);
  ASSERT_NE(top, nullptr);
  RECT frame{};
  GetWindowRect(top, &frame);
  int sx = 0, sy = 0;
  ASSERT_EQ(_ui_get_screen_pos(split, &sx, &sy), 1);
  plat::Pixels shown;
  ASSERT_TRUE(plat::window_pixels(top, true, shown));
  int differing = 0, inked = 0;
  // Only the strip is compared. Left of it the real button shows its label, which the expected
  // picture does not have.
  for (int y = 0; y < h; ++y) {
    for (int x = w - strip; x < w; ++x) {
      // Turns a point in the button into one in the window's picture: with the button at screen x
      // 300 and the window's left edge at 200, x 80 in the button is column 180.
      const int px = sx - frame.left + x, py = sy - frame.top + y;
      ASSERT_LT(px, shown.width);
      ASSERT_LT(py, shown.height);
      const uint32_t on_screen = shown.argb[static_cast<size_t>(py) * shown.width + px] & 0xFFFFFFu;
      if (on_screen != expected.at(x, y)) ++differing;
      // Counts the black pixels of the expected strip, so that two equally empty strips cannot
      // pass as a match.
      if (expected.at(x, y) == 0) ++inked;
    }
  }
  EXPECT_EQ(differing, 0);
  EXPECT_GT(inked, 0) << "the arrow's part draws a dark glyph";
}

// A split button with its label at the right or at the bottom carries the
// label in the arrow's part: the button's own part shows no text, the
// arrow's strip is as wide (tall) as the label needs, and a click on the
// label opens the menu while one on the button's part activates it.
TEST_P(CascadeTest, ASplitButtonsLabelAtTheRightOrBottomMovesIntoTheArrow) {
  constexpr int kArrowSize = 576, kArrowPart = 577;
  static int activations = 0;
  item("a", "PushButton", u"Offered");
  struct Case {
    const char* what;
    int alignment;
    const char* main_part;
    const char* arrow_part;
  };
  const Case cases[] = {
      {"label at the right", 1, "SplitButton", "SplitButtonRightButton"},
      {"label at the bottom", 4, "SplitDownButton", "SplitDownButtonBottomButton"},
  };
  // Each case's button with its label, and one without.
  std::vector<DBHandle> made;
  // Fills the vector in pairs: made[0] and made[1] are the first case's button with and without a
  // label, made[2] and made[3] the second's. The loop below walks it in steps of two.
  for (const Case& c : cases) {
    for (const char16_t* label : {u"Labelled", u""}) {
      const std::string name = "s" + std::to_string(made.size());
      made.push_back(add(dlg_, name.c_str(), "CascadeButton",
                         {UI_label_Attr, wide(label), UI_allow_activate_Attr, 1,
                          UI_label_alignment_Attr, c.alignment, UI_child_menu_Attr,
                          reinterpret_cast<intptr_t>("menu")}));
      ASSERT_NE(made.back(), DB_HANDLE_ERROR);
    }
  }
  show_dialog();
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const bool right = c.alignment == 1;
    const DBHandle split = made[n], bare = made[n + 1];
    n += 2;
    ASSERT_EQ(_ui_krn_set_action_callback(
                  split, kActivateAction, [](void*, void*) { ++activations; }, nullptr, nullptr),
              0);
    place(split);
    // Moves the other three buttons out of the way to 250, 150. They would otherwise be able to
    // cover the one whose pixels are compared and which is clicked.
    for (const DBHandle other : made) {
      if (other != split) {
        ASSERT_EQ(_ui_krn_resize(other, 250, 150, get(other, UI_width_Attr),
                                 get(other, UI_height_Attr)),
                  0);
      }
    }
    pump();
    activations = 0;
    // The strip is the label's: without one the button keeps its own part.
    const int strip = get(split, kArrowSize);
    // The attribute answers -1 here although a part is drawn in the strip; that part is therefore
    // looked up by name for the expected picture.
    EXPECT_EQ(get(split, kArrowPart), -1);
    EXPECT_GT(strip, get(bare, kArrowSize));
    const int w = get(split, UI_width_Attr), h = get(split, UI_height_Attr);
    // Taking the strip away must leave the same main part with and without a label. For example,
    // 90 wide with a strip of 60 leaves 30, and so does the bare button of 45 with a strip of 15.
    // With the label at the bottom the same holds for the heights.
    if (right) {
      EXPECT_EQ(w - strip, get(bare, UI_width_Attr) - get(bare, kArrowSize));
    } else {
      EXPECT_EQ(h - strip, get(bare, UI_height_Attr) - get(bare, kArrowSize));
    }
    // On the screen: the button's part alone outside the strip, the
    // arrow's part with text over it inside.
    plat::inject_mouse_move(1500, 900);
    pump();
    const int style = get(split, UI_style_id_Attr);
    Picture expected(w, h);
    const int whole[4] = {0, 0, w, h};
    // The strip takes the right end over the full height, or the bottom over the full width.
    const int arrow[4] = {right ? w - strip : 0, right ? 0 : h - strip, right ? strip : w,
                          right ? h : strip};
    ASSERT_EQ(_ui_style_draw_part(&expected.gc, style, _ui_style_part_by_name(c.main_part), 0,
                                  whole, nullptr, nullptr),
              0);
    ASSERT_EQ(_ui_style_draw_part(&expected.gc, style, _ui_style_part_by_name(c.arrow_part), 0,
                                  arrow, nullptr, nullptr),
              0);
    RECT frame{};
    GetWindowRect(outer(dlg_), &frame);
    int sx = 0, sy = 0;
    ASSERT_EQ(_ui_get_screen_pos(split, &sx, &sy), 1);
    plat::Pixels shown;
    ASSERT_TRUE(plat::window_pixels(outer(dlg_), true, shown));
    int differing_main = 0, differing_strip = 0;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const int px = sx - frame.left + x, py = sy - frame.top + y;
        ASSERT_LT(px, shown.width);
        ASSERT_LT(py, shown.height);
        const uint32_t on_screen = shown.argb[static_cast<size_t>(py) * shown.width + px] & 0xFFFFFFu;
        const bool in_strip = right ? x >= w - strip : y >= h - strip;
        // Differences are counted apart for the two areas, as opposite results are wanted: none in
        // the main part, which proves it has no text, and some in the strip, where the label is
        // drawn over the arrow's part.
        if (on_screen != expected.at(x, y)) ++(in_strip ? differing_strip : differing_main);
      }
    }
    EXPECT_EQ(differing_main, 0) << "no text in the button's part";
    EXPECT_GT(differing_strip, 0) << "the label is drawn in the strip";
    // A click on the label opens the menu; one on the button's part fires.
    const POINT label{sx + arrow[0] + arrow[2] / 2, sy + arrow[1] + arrow[3] / 2};
    const POINT main{sx + (right ? (w - strip) / 2 : w / 2), sy + (right ? h / 2 : (h - strip) / 2)};
    // The label comes first: its click opens the menu with the count still 0. The menu is closed
    // again before the click on the main part, which must raise the count to 1 and leave the menu
    // shut.
    for (const POINT at : {label, main}) {
      plat::inject_mouse_move(at.x, at.y);
      plat::inject_button(VK_LBUTTON, true);
      plat::inject_button(VK_LBUTTON, false);
      pump();
      const bool on_label = at.x == label.x && at.y == label.y;
      EXPECT_EQ(posted_off(menu_, split), on_label);
      EXPECT_EQ(activations, on_label ? 0 : 1);
      if (posted_off(menu_, split)) {
        EXPECT_EQ(_ui_krn_do_operation(split, UI_menu_close_Op), 0);
      }
      pump();
    }
  }
}

// A checkable split button's Activate line keeps the check state it left,
// which playing it back restores; a played Select opens the menu of a
// sensitive cascade only.
TEST_P(CascadeTest, ItsTrailLinesKeepTheCheckStateAndOpenItsMenu) {
  const DBHandle check = add(dlg_, "check", "CascadeButton",
                             {UI_label_Attr, wide(u"Checked"), UI_allow_activate_Attr, 1,
                              UI_allow_check_Attr, 1, UI_child_menu_Attr,
                              reinterpret_cast<intptr_t>("menu")});
  const DBHandle plain = add(dlg_, "plain", "CascadeButton",
                             {UI_label_Attr, wide(u"Plain"), UI_child_menu_Attr,
                              reinterpret_cast<intptr_t>("menu")});
  item("a", "PushButton", u"Offered");
  show_dialog();
  place(plain);
  using writer = int (*)(DBHandle, int);
  using reader = int (*)(DBHandle, int, const WCHAR**);
  // The trail methods are reached through the component's method table. They are stored there
  // under a general function type, so each is cast to its real signature by way of a plain
  // function pointer before it is called.
  const ui_instance_methods* methods = _ui_krn_get_methods(check);
  const auto write = reinterpret_cast<writer>(reinterpret_cast<void (*)()>(methods->write_trail_data));
  const auto read = reinterpret_cast<reader>(reinterpret_cast<void (*)()>(methods->read_trail_data));
  constexpr int kSelect = 3;
  // The button is checked before the line is written, so the line records the state 1.
  ASSERT_EQ(_ui_krn_class_modify(check, UI_set_Attr, intptr_t{1}, 0), 0);
  recorded().clear();
  // Diverts the trail's output to the fixture's recorder for this one call and puts the former
  // writer back at once.
  const ui_trail_writer_fn before = _ui_trail_set_output_writer(record_trail);
  EXPECT_EQ(write(check, kActivateAction), 0);
  _ui_trail_set_output_writer(before);
  ASSERT_FALSE(recorded().empty());
  // Unchecked before playback, so that finding it checked afterwards can come from the recorded
  // line alone.
  ASSERT_EQ(_ui_krn_class_modify(check, UI_set_Attr, intptr_t{0}, 0), 0);
  // A copy kept for the whole test, because the reader is given a pointer into this text.
  const std::u16string line = recorded();
  const WCHAR* cursor = line.c_str();
  zvt::CaptureStd quiet(2);
  EXPECT_EQ(read(check, kActivateAction, &cursor), 0);
  EXPECT_EQ(get(check, UI_set_Attr), 1);
  // Without a split part there is nothing to activate.
  cursor = u"";
  // The plain drop-down has no main part to activate, so the reader refuses with -1, while Select
  // on the same button succeeds and opens its menu.
  EXPECT_EQ(read(plain, kActivateAction, &cursor), -1);
  EXPECT_EQ(read(plain, kSelect, &cursor), 0);
  EXPECT_TRUE(posted_off(menu_, plain));
  ASSERT_EQ(_ui_krn_do_operation(plain, UI_menu_close_Op), 0);
  EXPECT_FALSE(posted_off(menu_, plain));
  // An insensitive cascade's menu is not opened.
  ASSERT_EQ(_ui_krn_class_modify(plain, UI_sensitive_Attr, intptr_t{0}, 0), 0);
  EXPECT_EQ(read(plain, kSelect, &cursor), -1);
  EXPECT_FALSE(posted_off(menu_, plain));
}

namespace gallery {
// Stands at namespace scope so that the callback, which captures nothing, can count in it.
int activated = 0;
}  // namespace gallery

// A drop-down's gallery menu: inside it its own components have the
// pointer and the keyboard follows the pointer onto them; one of them
// acting closes the menu; outside it the cascade has the pointer again,
// and Escape typed into the gallery closes it.
TEST_P(CascadeTest, ADropDownsGalleryLetsItsOwnComponentsHaveThePointer) {
  const DBHandle a = item("a", "PushButton", u"In the gallery");
  const DBHandle b = item("b", "PushButton", u"Also in it");
  for (const int attribute : {UI_gallery_event_handling_Attr, UI_focus_follows_pointer_Attr})
    _ui_attr_modify_int(menu_, attribute, reinterpret_cast<const void*>(intptr_t{1}));
  const DBHandle drop =
      add(dlg_, "drop", "CascadeButton",
          {UI_label_Attr, wide(u"Drop"), UI_child_menu_Attr, reinterpret_cast<intptr_t>("menu")});
  gallery::activated = 0;
  _ui_krn_add_action_callback(
      b, kActivateAction, [](void*, void*) { ++gallery::activated; }, nullptr, nullptr);
  show_dialog();
  place(drop);
  // The first entry is the button's window or its view, depending on the mode; drop_holds casts it
  // accordingly.
  const auto* parts = static_cast<void* const*>(_ui_attr_retrieve_ptr(drop, UI_class_parts_Attr));
  ASSERT_NE(parts, nullptr);
  // The cascade holds the pointer: its window the capture, or its view the grab.
  const auto drop_holds = [&]() {
    return views() ? _ui_view_get_grab() == static_cast<ui_view_t*>(parts[0])
                   : _uint_vwin_has_capture(static_cast<HWND>(parts[0])) != FALSE;
  };
  // Gives the component with the keyboard in both modes: from the focused window, or from the
  // focused view, with DB_HANDLE_ERROR when no view has it.
  const auto focused = []() {
    if (!views()) return _ui_comp_from_window(_uint_vwin_get_focus());
    const ui_view_t* v = _ui_view_get_focus();
    return v != nullptr ? v->base.component : DB_HANDLE_ERROR;
  };
  const auto centre = [](DBHandle c) {
    int x = 0, y = 0;
    EXPECT_EQ(_ui_get_screen_pos(c, &x, &y), 1);
    return POINT{x + get(c, UI_width_Attr) / 2, y + get(c, UI_height_Attr) / 2};
  };
  const auto move_to = [](POINT p) {
    // The first move lets the cascade's pointer go, the next is the item's.
    for (const int dx : {0, 1}) {
      plat::inject_mouse_move(p.x + dx, p.y);
      pump();
    }
  };
  const auto click = []() {
    plat::inject_button(VK_LBUTTON, true);
    plat::inject_button(VK_LBUTTON, false);
    pump();
  };
  // Asserts that the menu is up and that the cascade holds the pointer, the state from which both
  // halves of the test start. The callers wrap it because a fatal failure inside a lambda leaves
  // just the lambda.
  const auto open = [&]() {
    move_to(centre(drop));
    click();
    ASSERT_TRUE(posted_off(menu_, drop));
    ASSERT_TRUE(drop_holds());
  };
  ASSERT_NO_FATAL_FAILURE(open());
  move_to(centre(a));
  EXPECT_FALSE(drop_holds()) << "inside, the gallery's components have the pointer";
  EXPECT_EQ(focused(), a);
  move_to(centre(b));
  EXPECT_EQ(focused(), b) << "the keyboard follows the pointer";
  RECT dialog{};
  GetWindowRect(outer(dlg_), &dialog);
  // A point inside the dialog, near its right edge at half height. Leaving the gallery gives the
  // pointer back to the cascade but does not close the menu.
  move_to({dialog.right - 10, (dialog.top + dialog.bottom) / 2});
  EXPECT_TRUE(drop_holds()) << "outside, the cascade has it again";
  EXPECT_TRUE(posted_off(menu_, drop));
  move_to(centre(b));
  click();
  EXPECT_EQ(gallery::activated, 1) << "the button itself took the click";
  EXPECT_FALSE(posted_off(menu_, drop)) << "its action closed the menu";
  EXPECT_FALSE(drop_holds());
  EXPECT_EQ(focused(), drop) << "the keyboard came back";

  // Opened a second time to show that closing by an action left nothing held, and to try the other
  // way out, Escape.
  ASSERT_NO_FATAL_FAILURE(open());
  move_to(centre(a));
  ASSERT_EQ(focused(), a);
  type(VK_ESCAPE);
  EXPECT_FALSE(posted_off(menu_, drop)) << "Escape in the gallery";
  EXPECT_FALSE(drop_holds());
  EXPECT_EQ(focused(), drop) << "the keyboard came back";
  // Still the one activation from the first half: Escape closes the gallery without pressing
  // anything in it.
  EXPECT_EQ(gallery::activated, 1);
}

// A drop-down's gallery opened from the keyboard has the keyboard: opened
// by its key, the menu takes it; opened by menu_popup, its first
// component does. Escape there closes it.
TEST_P(CascadeTest, ADropDownsGalleryOpenedFromTheKeyboardHasIt) {
  const DBHandle a = item("a", "PushButton", u"First in the gallery");
  item("b", "PushButton", u"Second");
  _ui_attr_modify_int(menu_, UI_gallery_event_handling_Attr,
                      reinterpret_cast<const void*>(intptr_t{1}));
  const DBHandle drop =
      add(dlg_, "drop", "CascadeButton",
          {UI_label_Attr, wide(u"Drop"), UI_child_menu_Attr, reinterpret_cast<intptr_t>("menu")});
  show_dialog();
  place(drop);
  const auto focused = []() {
    if (!views()) return _ui_comp_from_window(_uint_vwin_get_focus());
    const ui_view_t* v = _ui_view_get_focus();
    return v != nullptr ? v->base.component : DB_HANDLE_ERROR;
  };
  struct Case {
    const char* what;
    bool by_operation;
    DBHandle focused;
  } const cases[] = {{"by Space", false, menu_}, {"by menu_popup", true, a}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The button gets the keyboard before each round, which is checked, so that the last line of
    // the round can tell that it came back.
    ASSERT_NO_FATAL_FAILURE(focus(drop));
    ASSERT_EQ(focused(), drop);
    if (c.by_operation) {
      zvt::CaptureStd quiet(2);
      EXPECT_EQ(_ui_krn_do_operation(drop, UI_menu_popup_Op), 0);
      pump();
    } else {
      type(VK_SPACE);
    }
    ASSERT_TRUE(posted_off(menu_, drop));
    EXPECT_EQ(focused(), c.focused);
    type(VK_ESCAPE);
    EXPECT_FALSE(posted_off(menu_, drop));
    EXPECT_EQ(focused(), drop) << "the keyboard came back";
  }
}

}  // namespace
}  // namespace menu_tests
