// The FlyOutButton: its one toolbar, the item it shows beside its arrow,
// the popup copy opened beside it by the arrow and closed by a choice,
// Escape, a click elsewhere or a lost capture, its sensitivity taken from
// the toolbar's items, the arrow's hover, and the toolbar turned into a
// cascade inside a menu.
#include <string>
#include <vector>

#include "plat/metrics.h"
#include "toolbar_fixture.h"
#include "uikernel/geometry.h"
#include "uikernel/actions.h"
#include "uiresources/cmd_components.h"
#include "uiresources/instances.h"

namespace menu_tests {
namespace {

class FlyOutTest : public ToolBarFixture {
 protected:
  // A dialog with a label and the button "fb" on its right; the toolbar
  // "tools" holds the items a, b and c.
  DBHandle button(const std::string& resources = "", const std::string& bar_resources = "") {
    std::string said;
    d_ = dialog(
        "(Dialog NAME (Components (Label l) (FlyOutButton fb tools)) (Resources (.Layout (Grid (Rows 1) "
        "(Cols 1 1) l fb)) (l.Label \"Tools\")" +
            resources +
            "))(ToolBar tools (Components (PushButton a) (PushButton b) (PushButton c)) (Resources (a.Label "
            "\"Alpha\") (b.Label \"Beta\") (c.Label \"Gamma\")" +
            bar_resources + "))",
        &said);
    EXPECT_NE(d_, DB_HANDLE_ERROR) << said;
    if (d_ == DB_HANDLE_ERROR) return DB_HANDLE_ERROR;
    tools_ = find(d_, "tools");
    return find(d_, "fb");
  }
  // Another dialog with a toolbar "spare" of two items; its name.
  std::string dialog_with_toolbar() {
    const DBHandle other = dialog(
        "(Dialog NAME (Components (SubToolBar spare)) (Resources (.Layout (Grid (Rows 1) (Cols 1) spare))))"
        "(ToolBar spare (Components (PushButton one) (PushButton two)) (Resources (one.Label \"One\") (two.Label "
        "\"Two\")))");
    EXPECT_NE(other, DB_HANDLE_ERROR);
    return other != DB_HANDLE_ERROR ? db_key_name(other) : "";
  }
  static DBHandle copy_of(DBHandle b) { return _ui_krn_get_sub_component(b, 0); }
  static bool open(DBHandle b) { return get(b, UI_shown_Attr) != 0; }
  // The arrow sits at the button's right end.
  static void press_arrow(DBHandle b) {
    point_at(b, get(b, UI_width_Attr) - 3, get(b, UI_height_Attr) / 2);
    press(true);
    press(false);
  }
  // The copy of the named item in the popup.
  static DBHandle copied(DBHandle b, const char* name) {
    const DBHandle copy = copy_of(b);
    for (int i = 0; i < db_num_subkeys(copy); ++i) {
      const DBHandle k = db_subkey_by_index(copy, i);
      if (std::string(db_key_name(k)) == name) return k;
    }
    return DB_HANDLE_ERROR;
  }

 public:
  DBHandle d_ = DB_HANDLE_ERROR, tools_ = DB_HANDLE_ERROR;
};

INSTANTIATE_TEST_SUITE_P(Windows, FlyOutTest, ::testing::Values(Mode::windows));
INSTANTIATE_TEST_SUITE_P(Views, FlyOutTest, ::testing::Values(Mode::views));

TEST_P(FlyOutTest, TheButtonHoldsOneToolBarShowingItsFirstItemBesideTheArrow) {
  const DBHandle b = button();
  ASSERT_NE(b, DB_HANDLE_ERROR);
  ASSERT_NE(tools_, DB_HANDLE_ERROR);
  zvt::CaptureStd capture(2);
  EXPECT_EQ(_ui_krn_do_operation(b, UI_add_component_Op, "more", "ToolBar", 0), -1);
  EXPECT_NE(capture.text().find("FlyOutButton AddComponent: A child already exists"), std::string::npos)
      << capture.text();
  EXPECT_EQ(text(tools_, UI_item_visible_Attr), "a");
  // The toolbar is as large as its shown item; the arrow takes the rest.
  const DBHandle a = find(d_, "a");
  EXPECT_EQ(get(tools_, UI_width_Attr), get(a, UI_width_Attr));
  EXPECT_EQ(get(tools_, UI_x_Attr), 0);
  EXPECT_GT(get(b, UI_width_Attr), get(tools_, UI_width_Attr));
  EXPECT_EQ(get(a, UI_x_Attr), 0);
}

TEST_P(FlyOutTest, TheArrowOpensACopyOfTheToolBarOnTheRightOrNearTheEdgeOnTheLeft) {
  for (const bool near_edge : {false, true}) {
    SCOPED_TRACE(near_edge ? "near the right edge" : "room on the right");
    const DBHandle b = button();
    ASSERT_NE(b, DB_HANDLE_ERROR);
    show(d_, 300, 60);
    if (near_edge) {
      // The work area ends a little after the button.
      const LONG right = screen_point(b, get(b, UI_width_Attr) + 20, 0).x;
      plat::set_monitors({plat::Monitor{{0, 0, right, 1080}, {0, 0, right, 1080}}});
    }
    press_arrow(b);
    ASSERT_TRUE(open(b));
    const DBHandle copy = copy_of(b);
    ASSERT_NE(copy, DB_HANDLE_ERROR);
    // The popup holds a copy of every item, laid out as a toolbar.
    ASSERT_NE(copied(b, "c"), DB_HANDLE_ERROR);
    const POINT at = screen_point(b, 0, 0);
    const POINT first = screen_point(copied(b, "a"), 0, 0);
    const POINT last = screen_point(copied(b, "c"), get(copied(b, "c"), UI_width_Attr), 0);
    if (near_edge) {
      EXPECT_LE(last.x, at.x);
    } else {
      EXPECT_GE(first.x, at.x + get(b, UI_width_Attr));
    }
    EXPECT_EQ(_ui_top_active_menu(), tools_);
    TearDown();
    SetUp();
  }
}

TEST_P(FlyOutTest, AChosenItemIsActivatedAndWithAutoCopyShownInPlace) {
  for (const bool auto_copy : {true, false}) {
    SCOPED_TRACE(auto_copy ? "AutoCopy" : "no AutoCopy");
    const DBHandle b = button(auto_copy ? "" : " (fb.AutoCopy False)");
    ASSERT_NE(b, DB_HANDLE_ERROR);
    show(d_, 300, 60);
    listen(tools_);
    listen(find(d_, "c"));
    activated().clear();
    press_arrow(b);
    ASSERT_TRUE(open(b));
    // A release outside the items (on the arrow) leaves the popup open.
    EXPECT_TRUE(open(b));
    const DBHandle c = copied(b, "c");
    ASSERT_NE(c, DB_HANDLE_ERROR);
    click_at(c, 4, 4);
    EXPECT_FALSE(open(b));
    EXPECT_EQ(activated(), (std::vector<std::string>{"tools", "c"}));
    EXPECT_EQ(text(tools_, UI_last_entered_item_Attr), "c");
    EXPECT_EQ(text(tools_, UI_item_visible_Attr), auto_copy ? "c" : "a");
    // The copy's items go with the popup.
    EXPECT_EQ(db_num_subkeys(copy_of(b)), 0);
    TearDown();
    SetUp();
  }
}

// A command that one of the toolbar's buttons offers, run from anywhere,
// makes that button the shown one when the fly-out copies its choices.
TEST_P(FlyOutTest, ACommandOfAToolRunElsewhereShowsTheToolWithAutoCopy) {
  for (const bool auto_copy : {true, false}) {
    SCOPED_TRACE(auto_copy ? "AutoCopy" : "no AutoCopy");
    const DBHandle b = button(auto_copy ? "" : " (fb.AutoCopy False)");
    ASSERT_NE(b, DB_HANDLE_ERROR);
    // One active palette in the command tables, as the application's
    // registration would leave it.
    const uiCmdTables saved = _uicmd_tables();
    uiCmdPalette tools{};
    tools.name = const_cast<char*>("flytools");
    tools.device = DB_HANDLE_ERROR;
    tools.handle = uicmd_palette_handle(1, 1);
    tools.active = 1;
    uiCmdPaletteSlot slots[2] = {{nullptr, 0}, {&tools, 1}};
    _uicmd_tables().slots = slots;
    _uicmd_tables().count = 2;
    const int palette = tools.handle;
    const char* name = auto_copy ? "fly.copying" : "fly.keeping";
    uiCmdCommand* command = _uicmd_command_find(name);
    if (command == nullptr) command = allocate_command(name);
    ASSERT_NE(command, nullptr);
    command->flags &= ~UI_CMD_PLACEHOLDER;
    command->action_tk_id = -1;
    static int ran = 0;
    ran = 0;
    command->action = [](uiCmdCommand*, uiCmdValue*, void*) {
      ++ran;
      return 0;
    };
    const DBHandle c = find(d_, "c");
    ASSERT_EQ(_uicmd_cmd_register_action(command, c, 4), 0);
    EXPECT_EQ(text(tools_, UI_item_visible_Attr), "a");
    uiCmdValue value{};
    _uicmd_value_init(&value, UI_CMD_VAL_NONE);
    {
      zvt::CaptureStd quiet(2);
      _ui_krn_process_command(command, palette, nullptr, &value, nullptr, nullptr, 0, nullptr, DB_HANDLE_ERROR, 0);
    }
    pump();
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(text(tools_, UI_item_visible_Attr), auto_copy ? "c" : "a");
    EXPECT_EQ(_uicmd_cmd_unregister_action(command, c, 4), 0);
    command->action = nullptr;
    command->flags |= UI_CMD_PLACEHOLDER;
    _uicmd_list_free(&tools.commands);
    _uicmd_tables() = saved;
    TearDown();
    SetUp();
  }
}

TEST_P(FlyOutTest, EscapeAClickElsewhereOrALostGrabClosesThePopup) {
  const struct {
    const char* what;
    void (*close)(FlyOutTest*, DBHandle);
  } cases[] = {
      {"Escape", [](FlyOutTest*, DBHandle) { type(VK_ESCAPE); }},
      {"click on the label", [](FlyOutTest* t, DBHandle) { click_at(find(t->d_, "l"), 3, 3); }},
      {"capture taken away",
       [](FlyOutTest*, DBHandle) {
         // The window holding the pointer for the popup is told so.
         HWND holder = GetCapture();
         ASSERT_NE(holder, nullptr);
         SendMessageW(holder, WM_CANCELMODE, 0, 0);
         pump();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const DBHandle b = button();
    ASSERT_NE(b, DB_HANDLE_ERROR);
    show(d_, 300, 60);
    press_arrow(b);
    ASSERT_TRUE(open(b));
    c.close(this, b);
    EXPECT_FALSE(open(b));
    EXPECT_NE(_ui_top_active_menu(), tools_);
    TearDown();
    SetUp();
  }
}

TEST_P(FlyOutTest, TheButtonIsInsensitiveWhileNoItemIs) {
  const DBHandle b = button();
  ASSERT_NE(b, DB_HANDLE_ERROR);
  EXPECT_EQ(get(b, UI_sensitive_Attr), 1);
  for (const char* name : {"a", "b", "c"})
    _ui_krn_modify(find(d_, name), UI_sensitive_Attr, 0, 0);
  pump();
  EXPECT_EQ(get(b, UI_sensitive_Attr), 0);
  _ui_krn_modify(find(d_, "b"), UI_sensitive_Attr, 1, 0);
  pump();
  EXPECT_EQ(get(b, UI_sensitive_Attr), 1);
  // The application's own value still holds it back.
  _ui_krn_modify(b, UI_sensitive_Attr, 0, 0);
  EXPECT_EQ(get(b, UI_sensitive_Attr), 0);
}

TEST_P(FlyOutTest, TheArrowsHoverMakesTheShownItemHot) {
  const DBHandle b = button();
  ASSERT_NE(b, DB_HANDLE_ERROR);
  show(d_, 300, 60);
  point_at(b, get(b, UI_width_Attr) - 3, get(b, UI_height_Attr) / 2);
  EXPECT_EQ(static_cast<DBHandle>(get(tools_, UI_last_entered_item_id_Attr)), find(d_, "a"));
  EXPECT_EQ(get(find(d_, "a"), UI_highlight_Attr), 1);
  point_at(find(d_, "l"), 2, 2);
  EXPECT_EQ(static_cast<DBHandle>(get(tools_, UI_last_entered_item_id_Attr)), DB_HANDLE_ERROR);
  EXPECT_EQ(get(find(d_, "a"), UI_highlight_Attr), 0);
}

TEST_P(FlyOutTest, InAMenuTheToolBarBecomesACascadeWithItsItemsInASubmenu) {
  std::string said;
  d_ = dialog(
      "(Dialog NAME (Components (Label l) (Menu m)) (Resources (.Layout (Grid (Rows 1) (Cols 1) l)) (l.Label "
      "\"Tools\")))(MenuPane m (Components (PushButton first) (FlyOutButton fly shapes)) (Resources (first.Label "
      "\"First\")))(ToolBar shapes (Components (PushButton circle) (PushButton square)) (Resources (.Label "
      "\"Shapes\") (circle.Label \"Circle\") (square.Label \"Square\")))",
      &said);
  ASSERT_NE(d_, DB_HANDLE_ERROR) << said;
  const DBHandle m = find(d_, "m"), shapes = find(d_, "shapes");
  ASSERT_NE(shapes, DB_HANDLE_ERROR);
  post(m, 150, 150);
  pump();
  const DBHandle cascade = _ui_krn_get_sub_component(shapes, 4);
  const DBHandle submenu = _ui_krn_get_sub_component(shapes, 3);
  ASSERT_NE(cascade, DB_HANDLE_ERROR);
  ASSERT_NE(submenu, DB_HANDLE_ERROR);
  EXPECT_EQ(std::string(db_key_name(cascade)), ".ToolBarFlyOutCascade");
  EXPECT_EQ(_ui_krn_get_parent(find(d_, "circle")), submenu);
  EXPECT_EQ(_ui_krn_get_parent(find(d_, "square")), submenu);
  const auto* label = static_cast<const char16_t*>(_ui_attr_retrieve_ptr(cascade, UI_label_Attr));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(std::u16string(label), u"Shapes");
  // Inside the menu the button has no arrow: it is as wide as the cascade.
  EXPECT_EQ(get(find(d_, "fly"), UI_width_Attr), get(cascade, UI_width_Attr));
  // The toolbar still finds its items there: one can be deleted.
  {
    zvt::CaptureStd capture(2);
    EXPECT_EQ(_ui_krn_do_operation(shapes, UI_delete_component_Op, "square"), 0) << capture.text();
  }
  EXPECT_EQ(find(d_, "square"), DB_HANDLE_ERROR);
  // The menu's keys reach the cascade through the button and its toolbar:
  // Down twice selects it, Right opens its submenu.
  for (const int key : {kKeyDown, kKeyDown, 5}) {
    int not_consumed = 0;
    zvt::CaptureStd quiet(2);
    EXPECT_EQ(_ui_krn_class_do_operation(m, UI_key_press_Op, key << 16, &not_consumed), 0);
    pump();
  }
  EXPECT_EQ(get(cascade, UI_highlight_Attr), 1);
  EXPECT_EQ(_ui_krn_get_parent(submenu), cascade);
  EXPECT_EQ(get(submenu, UI_managed_Attr), 1);
}

TEST_P(FlyOutTest, AnEmptiedButtonTakesACopiedToolBarButNoSecondOne) {
  const DBHandle b = button();
  ASSERT_NE(b, DB_HANDLE_ERROR);
  const std::string device = db_key_name(d_);
  {
    zvt::CaptureStd capture(2);
    EXPECT_EQ(_ui_krn_do_operation(b, UI_copy_component_Op, device.c_str(), "tools", 0, nullptr, "again"), -1);
    EXPECT_NE(capture.text().find("FlyOutButton CopyComponent: A child already exists"), std::string::npos)
        << capture.text();
  }
  {
    zvt::CaptureStd capture(2);
    ASSERT_EQ(_ui_krn_do_operation(b, UI_delete_component_Op, "tools"), 0) << capture.text();
  }
  EXPECT_EQ(find(d_, "tools"), DB_HANDLE_ERROR);
  // Without a toolbar the button is insensitive.
  int size[2] = {0, 0};
  _ui_krn_get_size(b, size, nullptr);
  EXPECT_EQ(get(b, UI_sensitive_Attr), 0);
  const std::string other = dialog_with_toolbar();
  {
    zvt::CaptureStd capture(2);
    ASSERT_EQ(_ui_krn_do_operation(b, UI_copy_component_Op, other.c_str(), "spare", 0, nullptr, "copied"), 0)
        << capture.text();
  }
  const DBHandle copied_bar = find(d_, "copied");
  ASSERT_NE(copied_bar, DB_HANDLE_ERROR);
  EXPECT_EQ(_ui_krn_get_parent(copied_bar), b);
  // The copy comes without items: the first one added is the one shown,
  // and it makes the button sensitive.
  {
    zvt::CaptureStd capture(2);
    ASSERT_EQ(_ui_krn_do_operation(copied_bar, UI_add_component_Op, "first", "PushButton", UI_label_Attr,
                                   u"First", 0),
              0)
        << capture.text();
  }
  pump();
  EXPECT_EQ(text(copied_bar, UI_item_visible_Attr), "first");
  _ui_krn_get_size(b, size, nullptr);
  EXPECT_EQ(get(b, UI_sensitive_Attr), 1);
}

TEST_P(FlyOutTest, WhileOpenTheToolBarAndItsItemsAreShownByTheCopy) {
  const DBHandle b = button();
  ASSERT_NE(b, DB_HANDLE_ERROR);
  show(d_, 300, 60);
  int allowed = -1;
  EXPECT_EQ(_ui_krn_class_do_operation(b, UI_popup_allowed_Op, &allowed), 0);
  EXPECT_EQ(allowed, 1);
  DBHandle shown = find(d_, "c");
  EXPECT_EQ(_ui_krn_class_do_operation(tools_, UI_shown_component_Op, &shown), 0);
  EXPECT_EQ(shown, find(d_, "c"));
  {
    zvt::CaptureStd quiet(2);
    EXPECT_EQ(_ui_krn_class_do_operation(b, UI_flyout_show_popup_Op, 1), 0);
  }
  pump();
  ASSERT_TRUE(open(b));
  EXPECT_EQ(_ui_krn_class_do_operation(b, UI_popup_allowed_Op, &allowed), 0);
  EXPECT_EQ(allowed, 0);
  // The kernel asks where an item is shown: in the popup, by the copy.
  shown = find(d_, "c");
  EXPECT_EQ(_ui_krn_class_do_operation(tools_, UI_shown_component_Op, &shown), 0);
  EXPECT_EQ(shown, copied(b, "c"));
  {
    zvt::CaptureStd quiet(2);
    EXPECT_EQ(_ui_krn_do_operation(b, UI_menu_close_Op), 0);
  }
  pump();
  EXPECT_FALSE(open(b));
  EXPECT_EQ(_ui_krn_do_operation(b, UI_menu_popup_Op), 0);
  pump();
  EXPECT_TRUE(open(b));
  {
    zvt::CaptureStd quiet(2);
    EXPECT_EQ(_ui_krn_class_do_operation(b, UI_flyout_show_popup_Op, -1), 0);
  }
  pump();
  EXPECT_FALSE(open(b));
}

TEST_P(FlyOutTest, TheButtonKeepsItsDecorationAndLookOnceManaged) {
  const DBHandle b = button();
  ASSERT_NE(b, DB_HANDLE_ERROR);
  {
    zvt::CaptureStd capture(2);
    EXPECT_EQ(_ui_krn_modify(b, UI_button_style_Attr, 3, 0), -1);
    EXPECT_NE(capture.text().find("Cannot modify ButtonStyle after managing FlyOutButton:"), std::string::npos)
        << capture.text();
  }
  EXPECT_EQ(get(b, UI_button_style_Attr), 2);
  EXPECT_EQ(_ui_krn_modify(b, UI_decorated_Attr, 0, 0), 0);
  EXPECT_EQ(get(b, UI_decorated_Attr), 1);
  // Display kinds 1 and 6 are stored as 0 and 5; bit 7 stays.
  const struct {
    int given, stored;
  } kinds[] = {{1, 0}, {6, 5}, {0x81, 0x80}, {0x86, 0x85}, {2, 2}, {0x1FF, 0xFF}};
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.given);
    EXPECT_EQ(_ui_krn_class_modify(b, UI_display_flags_Attr, k.given, 0), 0);
    EXPECT_EQ(get(b, UI_display_flags_Attr) & 0xFF, k.stored);
  }
}

}  // namespace
}  // namespace menu_tests
