// The Dialog class: its registration, creation with AlwaysAbove, managing
// with the remembered size and place, unmanaging that remembers the place,
// its operations and its DefaultButton check; and the picture of a dialog
// with a Label and OK and Cancel buttons, read back by python3's decoder.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "comp_fixture.h"
#include "plat/gdi.h"
#include "plat/window.h"
#include "rtlcore/memmgr.h"
#include "testkit/child.h"
#include "uicomponents/dialog.h"
#include "uicomponents/dialog_buttons.h"
#include "uicomponents/dialog_position.h"
#include "uikernel/action_list.h"
#include "uikernel/actions.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/devices.h"
#include "uikernel/global_upcalls.h"
#include "uikernel/menus.h"
#include "uikernel/operations.h"
#include "uikernel/tools_upcalls.h"
#include "uiresources/commands.h"
#include "uiplatform/graphics.h"
#include "uiplatform/keys.h"
#include "uiplatform/services.h"
#include "uiplatform/text.h"
#include "uiplatform/textutil.h"

namespace dialog_tests {

using comp_tests::CompTest;
using comp_tests::Mode;
using comp_tests::stderr_of;

// Attribute ids for get, set, the word lists given to dialog() and _ui_attr_retrieve_ptr. They
// follow no usable pattern: the offsets for left, top, right and bottom are 382, 380, 383 and 381,
// so one cannot be computed from another.
constexpr int kLabel = 2, kXPos = 21, kYPos = 22, kWidth = 70, kHeight = 71, kMinWidth = 192, kMinHeight = 193,
              kAssociate = 159, kDefaultButton = 234, kRememberPosition = 230, kCursor = 242, kManaged = 313,
              kAlwaysAbove = 467, kLeftOffset = 382, kTopOffset = 380, kRightOffset = 383, kBottomOffset = 381,
              kStdButtonCnt = 577, kClassParts = 747, kInitWidth = 82, kInitHeight = 83, kAttachLeft = 59,
              kAttachRight = 60, kAttachTop = 61, kAttachBottom = 62, kResSearchId = 745, kDialogStyle = 16;

// Builds on CompTest, which supplies add, get, set and dlg_, and adds a dialog with known natural
// and minimum sizes. The sizes expected further down are worked out from those numbers, so a
// change to the box or its attachments changes them too.
class DialogTest : public CompTest {
 protected:
  // Hands the base fixture the method provider of the Dialog class itself through its virtual
  // hook.
  ui_get_methods_fn dialog_provider() const override { return _ui_dialog_get_methods; }
  // A dialog holding one box of natural size 120 by 60 (minimum 50 by 40);
  // the client style's margins (4, 2, 6, 3) make it 130 by 65.
  DBHandle dialog(const char* name, std::vector<intptr_t> words = {}) {
    // words holds attribute ids and values in turn, for example {kRememberPosition, 0}; a string
    // value goes in as its pointer cast to intptr_t.
    const DBHandle d = add(_ui_krn_get_desktop(), name, "Dialog", std::move(words));
    EXPECT_NE(d, DB_HANDLE_ERROR);
    // The box takes its name from the dialog, "m" giving "m_box", so two dialogs in one test do
    // not hold boxes of the same name.
    const DBHandle b = add(d, (std::string(name) + "_box").c_str(), "Slider");
    EXPECT_NE(b, DB_HANDLE_ERROR);
    // Only the first entry spells out std::pair. The braced entries after it take no part in the
    // type deduction and are converted to the type it gives, so whichever entry comes first must
    // keep the explicit type.
    for (auto [id, v] : {std::pair{kInitWidth, 120}, {kInitHeight, 60}, {kMinWidth, 50}, {kMinHeight, 40},
                         {kAttachLeft, 1}, {kAttachRight, 1}, {kAttachTop, 1}, {kAttachBottom, 1}}) {
      set(b, id, v);
    }
    EXPECT_EQ(_ui_krn_grid_insert(b, nullptr, 0, 0, 1, 1, 1, 1), 0);
    return d;
  }
  // The PushButton "ok" of the dialog, made and managed with it; its
  // presses count in g_pressed.
  static DBHandle pressable_ok(DBHandle d);
  // The class parts are an array of window handles whose first entry is the one tested here. A
  // null array counts as not shown, which lets the callers use this in the mode without windows as
  // well.
  static bool shown(DBHandle d) {
    const auto* parts = static_cast<HWND const*>(_ui_attr_retrieve_ptr(d, kClassParts));
    return parts != nullptr && IsWindowVisible(parts[0]) != FALSE;
  }
};

TEST_P(DialogTest, TheClassRegistersItsDefaultsAndNames) {
  struct Default {
    int id, value;
    const char* name;
  };
  const Default defaults[] = {{kXPos, -32768, "X_Pos"},         {142, 2, "AcceptFirstMouse"},
                              {26, 1000, "HelpTimer"},          {402, 5, "_DisplayFlags"},
                              {566, 1, "_IssuedSelect"},
                              {584, -1, "_FrameMargins"},       {532, 2, "CloseButton"},
                              {kRememberPosition, 1, "RememberPosition"}, {kStdButtonCnt, 0, "_StdButtonCnt"},
                              {224, 3, "VertPoint"},            {211, 20, "BackgroundColor"}};
  // value starts at 0, so a lookup that fails to fill it is caught by the value check too, except
  // for _StdButtonCnt, whose default is 0; there the result of 1 is what tells.
  for (const Default& d : defaults) {
    int value = 0;
    EXPECT_EQ(_ui_krn_inquire_class_default(4, d.id, &value), 1) << d.name;
    EXPECT_EQ(value, d.value) << d.name;
    EXPECT_STREQ(_ui_krn_attr_name(dlg_, d.id), d.name);
  }
  // The cursor default is a string, so it is read through the pointer accessor from dlg_ and not
  // in the integer table above.
  EXPECT_STREQ(static_cast<const char*>(_ui_attr_retrieve_ptr(dlg_, kCursor)), "UI arrow cursor image");
  EXPECT_EQ(get(dlg_, kAssociate), static_cast<int>(DB_HANDLE_ERROR));
}

TEST_P(DialogTest, ANewDialogTakesTheToolkitsHelpSettings) {
  constexpr int kHelpTimer = 26, kHelpReset = 27, kHelpType = 28;
  const std::pair<int, int> settings[] = {{kHelpTimer, 1500}, {kHelpReset, 250}, {kHelpType, 1}};
  // Filled in the order of settings, so before[0] is the earlier HelpTimer, which the check on the
  // second dialog relies on.
  std::vector<std::pair<int, int>> before;
  for (auto [id, value] : settings) {
    before.emplace_back(id, _ui_services_get_help_setting(id));
    ASSERT_EQ(_ui_set_help_setting(id, value), 0);
  }
  // Made while the changed settings are in force; this is the only step that has to happen between
  // changing them and putting them back.
  const DBHandle d = dialog("helped");
  // The old settings return before anything is read from the dialog. The checks that follow
  // therefore pass only if the dialog holds values of its own and does not look up the toolkit's
  // current ones.
  for (auto [id, value] : before) _ui_set_help_setting(id, value);
  for (auto [id, value] : settings) EXPECT_EQ(get(d, id), value) << _ui_krn_attr_name(d, id);
  // The settings of the moment: a later change leaves the dialog as it is.
  EXPECT_EQ(get(dialog("plain"), kHelpTimer), before[0].second);
  // Read again after the settings went back and a second dialog was made: 1500 must still be
  // there.
  EXPECT_EQ(get(d, kHelpTimer), 1500);
}

TEST_P(DialogTest, CreationLoadsTheCursorAlongItsDevicesSearchPath) {
  const DBHandle d = dialog("c");
  set(d, kResSearchId, 3);  // a dialog is its own device
  // This one is given its own cursor word in place of the class default, and is created after the
  // first so that the list of loads below covers both.
  const DBHandle bare = dialog("b", {kCursor, reinterpret_cast<intptr_t>("")});
  stderr_of([&] { EXPECT_EQ(_ui_krn_create_instance(d), 1); });
  stderr_of([&] { EXPECT_EQ(_ui_krn_create_instance(bare), 1); });
  // One load is expected for the two creations. Its text joins the default cursor name to the
  // search id set on the first dialog: "UI arrow cursor image", then "@3".
  EXPECT_EQ(comp_tests::cursors(), std::vector<std::string>{"UI arrow cursor image@3"});
  // The creation uses the search id without changing it.
  EXPECT_EQ(get(d, kResSearchId), 3);
}

TEST_P(DialogTest, AlwaysAboveFindsAnotherDialogOrReports) {
  const DBHandle other = dialog("other");
  struct Case {
    const char* name;
    const char* other_above;
    bool associated;
    const char* message;
  };
  // other_above is written to the dialog "other" before "self" is made. In the last row "other" is
  // already AlwaysAbove "self", so the pair would form a circle, and the association is refused
  // although the name is found.
  const Case cases[] = {
      {"other", "", true, nullptr},
      {"self", "", false, "Dialog <self> cannot be AlwaysAbove itself"},
      {"nowhere", "", false, "Dialog <nowhere> does not exist: "},
      {"other", "self", false, "Dialog <other> is AlwaysAbove: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(_ui_attr_modify_int(other, kAlwaysAbove, c.other_above), 0);
    // The name is only stored here; the messages are looked for in the output of the creation step
    // below.
    const DBHandle d = dialog("self", {kAlwaysAbove, reinterpret_cast<intptr_t>(c.name)});
    int created = 0;
    const std::string err = stderr_of([&] { created = _ui_krn_create_instance(d); });
    EXPECT_EQ(created, 1) << "a wrong AlwaysAbove does not fail the creation";
    // A refused name leaves the associate at DB_HANDLE_ERROR, the same value the class default
    // has.
    EXPECT_EQ(get(d, kAssociate), static_cast<int>(c.associated ? other : DB_HANDLE_ERROR));
    if (c.message != nullptr) {
      EXPECT_NE(err.find(c.message), std::string::npos) << err;
    }
    // The next row makes a dialog called "self" again, so this one has to be gone first.
    ASSERT_EQ(_ui_krn_destroy_tree(d), 0);
  }
}

TEST_P(DialogTest, ManagingSizesAndPlacesUnmanagingRemembersThePlace) {
  // Display 2 is the mode in which a real window is expected. The sizes below are the same in both
  // modes; visibility, _Managed and the remembered offsets differ.
  const bool windows = GetParam().display == 2;
  struct Case {
    int remember;
    int remembered_w, remembered_h;
    int expect_w, expect_h;
    const char* message;
  };
  // A remembered -1 means none, and width and height are taken separately: 300 with -1 gives 300
  // by 65. The minimum is the box's 50 by 40 plus the margins, 50+4+6=60 and 40+2+3=45, so 20 by
  // 20 is reported and the natural 130 by 65 is used instead.
  const Case cases[] = {
      {1, -1, -1, 130, 65, nullptr},
      {1, 300, 200, 300, 200, nullptr},
      {1, 300, -1, 300, 65, nullptr},
      {1, -1, 200, 130, 200, nullptr},
      {1, 20, 20, 130, 65, "remembered size of dialog m@m [20,20] less than min size [60,45]"},
      {0, -1, -1, 130, 65, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.remembered_w);
    const DBHandle d = dialog("m", {kRememberPosition, c.remember});
    // The creation has to pass without an error line, so that a message found later belongs to the
    // managing.
    ASSERT_EQ(stderr_of([&] { _ui_krn_create_instance(d); }).find("ERROR"), std::string::npos);
    set(d, kWidth, c.remembered_w);
    set(d, kHeight, c.remembered_h);
    const std::string err = stderr_of([&] { EXPECT_EQ(_ui_krn_manage_sub_tree(d), 0); });
    if (c.message != nullptr) {
      EXPECT_NE(err.find(c.message), std::string::npos) << err;
    }
    // The kernel leaves a dialog without window that its manage made
    // unmanaged.
    EXPECT_EQ(get(d, kManaged), windows ? 1 : 0);
    EXPECT_EQ(get(d, kWidth), c.expect_w);
    EXPECT_EQ(get(d, kHeight), c.expect_h);
    ui_rect_t m{};
    // The monitor's area is asked for and not assumed: its origin need not be 0, and both the
    // centring and the offsets are measured from it.
    ASSERT_EQ(_ui_get_monitor_area(d, nullptr, &m), 0);
    const int x = get(d, kXPos), y = get(d, kYPos);
    // On a monitor starting at 0 and 1920 wide, a dialog 130 wide goes to (1920-130)/2 = 895, and
    // one 300 wide to 810. The division is done in integers, so an odd remainder loses its half
    // pixel.
    EXPECT_EQ(x, m.x + (m.width - c.expect_w) / 2) << "a menu-modal dialog alone: the monitor's centre";
    EXPECT_EQ(shown(d), windows);
    stderr_of([&] { EXPECT_EQ(_ui_krn_unmanage_sub_tree(d), 0); });
    EXPECT_EQ(get(d, kManaged), 0);
    EXPECT_FALSE(shown(d));
    if (!windows) {
      EXPECT_EQ(get(d, kLeftOffset), -1) << "a dialog without window remembers nothing";
      EXPECT_EQ(get(d, kXPos), x);
    } else if (c.remember != 0) {
      // The offsets are the distances from the dialog's edges to the monitor's. With the dialog
      // 130 wide at 895 on a monitor 1920 wide, left is 895 and right is 1920-130-895 = 895. Left,
      // width and right together always give the monitor's width.
      EXPECT_EQ(get(d, kLeftOffset), x - m.x);
      EXPECT_EQ(get(d, kTopOffset), y - m.y);
      EXPECT_EQ(get(d, kRightOffset), m.x + m.width - c.expect_w - x);
      EXPECT_EQ(get(d, kBottomOffset), m.y + m.height - c.expect_h - y);
      EXPECT_EQ(get(d, kXPos), x);
    } else {
      // With RememberPosition off, the unmanage takes back the position that managing worked out,
      // and the offsets stay at -1.
      EXPECT_EQ(get(d, kXPos), UI_POS_UNSET);
      EXPECT_EQ(get(d, kYPos), UI_POS_UNSET);
      EXPECT_EQ(get(d, kLeftOffset), -1);
    }
    // Each row starts from a fresh dialog named "m"; a size or place kept from the row before
    // would spoil its expectations.
    ASSERT_EQ(_ui_krn_destroy_tree(d), 0);
  }
}

// A command palette written into the tables as the application's
// registration layer writes it; the tables are emptied when it goes.
struct TablePalette {
  // The tables point straight at these members, so the object has to stay where it is and outlive
  // each use of the tables.
  uiCmdPalette palette{};
  uiCmdPaletteSlot slots[2]{};
  explicit TablePalette(const char* name) {
    // The name is not copied: the caller's string must live as long as the palette. The tests pass
    // literals.
    palette.name = const_cast<char*>(name);
    palette.device = DB_HANDLE_ERROR;
    // Handle and slot have to agree: the handle is built from 1 and 1, and the palette is entered
    // at index 1 with 1 as the slot's second value. Slot 0 stays empty, which is why count is 2
    // for a single palette.
    palette.handle = uicmd_palette_handle(1, 1);
    palette.active = 1;
    slots[1] = {&palette, 1};
    uiCmdTables& tables = _uicmd_tables();
    tables.slots = slots;
    tables.count = 2;
    // Entered under the bucket of its own name as well, so that a search by name can reach it and
    // not only one by handle.
    tables.palette_hash[_uicmd_name_bucket(name, 8)] = &palette;
  }
  // Empties the whole table, not just this entry, so no pointer to the members is left behind. Two
  // of these objects at once would overwrite each other.
  ~TablePalette() { _uicmd_tables() = uiCmdTables{}; }
};

TEST_P(DialogTest, ManagingRegistersTheDialogWithItsNamedPalette) {
  TablePalette tools("tools");
  struct Case {
    const char* palette;
    bool taken;  // the application unregistered the device before the unmanage
    bool registered;
    const char* kept;  // Palette after the unmanage
    const char* message;
  };
  // The rows are a normal round trip, a registration removed behind the dialog's back, and a name
  // that no palette has. None of the expectations looks at the display mode, so registration has
  // to work without a window too.
  const Case cases[] = {
      {"tools", false, true, "tools", nullptr},
      {"tools", true, true, "", "no device registered with palette \"tools\""},
      {"nowhere", false, false, "", "Failed to find palette 'nowhere' on component: p@p, attribute: Palette"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.palette) + (c.taken ? " taken" : ""));
    DBHandle d = DB_HANDLE_ERROR;
    stderr_of([&] { d = dialog("p", {UI_palette_Attr, reinterpret_cast<intptr_t>(c.palette)}); });
    // Output from making and creating the dialog is dropped; the messages below have to come from
    // managing or unmanaging.
    stderr_of([&] { _ui_krn_create_instance(d); });
    std::string err = stderr_of([&] { EXPECT_EQ(_ui_krn_manage_sub_tree(d), 0); });
    EXPECT_EQ(err.find("NULL palette id"), std::string::npos) << err;
    EXPECT_EQ(_uicmd_palette_get_device(tools.palette.handle), c.registered ? d : DB_HANDLE_ERROR);
    // Taken away between manage and unmanage, so the unmanage meets a palette without a device and
    // has to report it.
    if (c.taken) {
      ASSERT_EQ(_uicmd_palette_unregister_device(tools.palette.handle), 0);
    }
    // Appended to the output of the manage, because the rows' messages arise at different steps:
    // the "taken" one can only come from here, after the device was unregistered.
    err += stderr_of([&] { EXPECT_EQ(_ui_krn_unmanage_sub_tree(d), 0); });
    EXPECT_EQ(_uicmd_palette_get_device(tools.palette.handle), DB_HANDLE_ERROR);
    // The name survives only the normal round trip, ready for the next manage. After a failed
    // search or a lost registration the attribute is emptied.
    EXPECT_STREQ(static_cast<const char*>(_ui_attr_retrieve_ptr(d, UI_palette_Attr)), c.kept);
    if (c.message != nullptr) {
      EXPECT_NE(err.find(c.message), std::string::npos) << err;
    } else {
      // The normal row may not mention a palette at all, in either step.
      EXPECT_EQ(err.find("palette"), std::string::npos) << err;
    }
    ASSERT_EQ(_ui_krn_destroy_tree(d), 0);
  }
}

TEST_P(DialogTest, OperationsAnswerForTheDialog) {
  const DBHandle d = dialog("o");
  stderr_of([&] { _ui_krn_create_instance(d); });
  // Starts at -1 so that the expected 0 has to come from the operation.
  int result = -1;
  // A null argument is reported on stderr, yet the operation still answers 0; a caller cannot tell
  // the refusal from the result.
  std::string err = stderr_of([&] { result = _ui_krn_do_operation(d, 2297, nullptr); });
  EXPECT_EQ(result, 0);
  EXPECT_NE(err.find("SetComponentRect: Arguments are NULL for o@o"), std::string::npos) << err;
  // Operation 2138 writes its answer through the pointer. Starting from -1 shows that the 0
  // expected before managing was really written.
  int managed = -1;
  EXPECT_EQ(_ui_krn_do_operation(d, 2138, &managed), 0);
  EXPECT_EQ(managed, 0);
  stderr_of([&] { _ui_krn_manage_sub_tree(d); });
  EXPECT_EQ(_ui_krn_do_operation(d, 2138, &managed), 0);
  EXPECT_EQ(managed, GetParam().display == 2 ? 1 : 0) << "as _Managed, which the kernel keeps";
  EXPECT_EQ(managed, get(d, kManaged));
  // Operation 2339 hands back two strings that the caller owns and must release with freemem. An
  // undocked dialog gets empty strings, not null, so they are released in that case as well.
  char* device = nullptr;
  char* component = nullptr;
  EXPECT_EQ(_ui_krn_do_operation(d, 2339, &device, &component), 0);
  ASSERT_NE(device, nullptr);
  ASSERT_NE(component, nullptr);
  EXPECT_STREQ(device, "") << "not docked";
  EXPECT_STREQ(component, "");
  freemem(device);
  freemem(component);
  // Reset: the natural size is forgotten.
  EXPECT_EQ(_ui_krn_do_operation(d, 2013), 0);
  // 585 and 586 hold the natural size, and -1 stands for not known.
  EXPECT_EQ(get(d, 585), -1);
  EXPECT_EQ(get(d, 586), -1);
}

TEST_P(DialogTest, TheDefaultButtonMustBeAButtonOfTheDialog) {
  const DBHandle d = dialog("db");
  ASSERT_NE(add(d, "text", "Label"), DB_HANDLE_ERROR);
  ASSERT_NE(add(d, "ok", "PushButton"), DB_HANDLE_ERROR);
  struct Case {
    const char* name;
    int result;
    const char* stored;
    const char* message;
  };
  // The rows run against one dialog and build on each other: the two refused names expect "ok" to
  // be stored because the first row put it there. Moving a row changes what the following ones
  // should find.
  const Case cases[] = {
      {"ok", 0, "ok", nullptr},
      {"text", -1, "ok", "Attempt to set non-button <text> as default button in dialog <db@db>"},
      {"nothing", -1, "ok", "Attempt to set invalid default button <nothing> in dialog <db@db>"},
      {"", 0, "", nullptr},
  };
  for (const Case& c : cases) {
    int result = 0;
    // Goes through _ui_krn_modify, whose result carries the refusal; the stored string is then
    // read back to see that a refused name did not replace the old one.
    const std::string err = stderr_of([&] { result = _ui_krn_modify(d, kDefaultButton, c.name, 0); });
    EXPECT_EQ(result, c.result) << c.name;
    EXPECT_STREQ(static_cast<const char*>(_ui_attr_retrieve_ptr(d, kDefaultButton)), c.stored) << c.name;
    if (c.message != nullptr) {
      EXPECT_NE(err.find(c.message), std::string::npos) << err;
    }
  }
}

// Kinds of the help events heard. The upcall that fills it is a lambda without captures, so the
// list has to be reachable from outside the test body.
std::vector<int>& help_events() {
  static std::vector<int> events;
  return events;
}
// Counts the presses that reach the "ok" button. It is shared by the tests, and pressable_ok sets
// it back to zero.
int g_pressed = 0;
// Read by the upcall that DefaultParentDialog installs, which captures nothing and ignores the
// component it is asked about.
DBHandle g_parent_dialog = DB_HANDLE_ERROR;

// The dialog whose default button counts (the callback layer's answer)
// while this lives.
class DefaultParentDialog {
 public:
  // The dialog is stored before the upcall goes in, so the first question already gets the right
  // answer. Installing returns the table that was there, and before_ keeps it for the destructor.
  explicit DefaultParentDialog(DBHandle d) {
    g_parent_dialog = d;
    ui_global_upcalls parent{};
    parent.default_parent_dialog = [](DBHandle) { return g_parent_dialog; };
    before_ = ui_global_upcalls_install(parent);
  }
  // Puts the whole earlier table back, so objects of this kind have to end in the reverse order of
  // their making.
  ~DefaultParentDialog() { ui_global_upcalls_install(before_); }
  // A copy would install the earlier table a second time when it goes, possibly over a newer one.
  DefaultParentDialog(const DefaultParentDialog&) = delete;
  DefaultParentDialog& operator=(const DefaultParentDialog&) = delete;

 private:
  ui_global_upcalls before_{};
};


DBHandle DialogTest::pressable_ok(DBHandle d) {
  const DBHandle ok = add(d, "ok", "PushButton");
  EXPECT_NE(ok, DB_HANDLE_ERROR);
  // The button is added before this, so creating and managing the dialog take it along as a child.
  stderr_of([&] {
    EXPECT_EQ(_ui_krn_create_instance(d), 1);
    EXPECT_EQ(_ui_krn_manage_sub_tree(d), 0);
  });
  set(d, kManaged, 1);  // shown (the kernel leaves a dialog without window unmanaged)
  // Zeroed before the callback is set, so that a test does not inherit presses from an earlier
  // one.
  g_pressed = 0;
  EXPECT_EQ(_ui_krn_set_action_callback(ok, 4, [](void*, void*) { ++g_pressed; }, nullptr, nullptr), 0);
  return ok;
}

TEST_P(DialogTest, PressingActivatesTheDefaultButtonAndFeedsHelp) {
  ui_tools_upcalls rows{};
  rows._ui_help_event = [](DBHandle, int kind) { help_events().push_back(kind); };
  const ui_tools_upcalls before = ui_tools_upcalls_install(rows);
  const DBHandle d = dialog("press");
  // In place before the dialog is created and managed, and until the end of the test, so that the
  // presses below find this dialog as the one whose default button counts.
  const DefaultParentDialog parent(d);
  const DBHandle ok = pressable_ok(d);
  // The roads of a press: the DefaultButton action itself, the kernel's
  // press (the global operation's), Return handed to the dialog and Return
  // typed on the button.
  const struct Road {
    const char* what;
    std::function<void()> press;
  } roads[] = {
      {"the action", [&] { _ui_krn_call_action(d, 57); }},
      {"the kernel's press", [&] { _ui_krn_press_default_button(ok); }},
      {"Return to the dialog", [&] { _ui_krn_process_CR(ok); }},
      {"Return on the button", [&] { _ui_key_dispatch(ok, (13 << 16) | '\n', 1); }},
  };
  // Modeless: a modal dialog off the blocking stack would be blocked.
  struct Case {
    const char* default_button;
    int style;
    int pressed;
  };
  // Setting the same button again redraws the old one (its look loses the
  // default mark); each road presses twice, and both presses arrive.
  const Case cases[] = {{"", 1, 0}, {"ok", 1, 1}, {"ok", 1, 1}};
  // Without a default button no press is counted, but the help event still comes. With "ok" the
  // counter must read 1 and then 2 on each road.
  for (const Case& c : cases) {
    set(d, kDialogStyle, c.style);
    stderr_of([&] { ASSERT_EQ(_ui_krn_modify(d, kDefaultButton, c.default_button, 0), 0); });
    for (const Road& r : roads) {
      // The counter is cleared once for a road and the help list before every press, hence pressed
      // * press on one side and a single event on the other.
      g_pressed = 0;
      for (int press = 1; press <= 2; ++press) {
        help_events().clear();
        stderr_of([&] {
          r.press();
          // A road may only queue the action, so the queue is run until it is empty before
          // anything is counted.
          while (_ui_process_queued_action() != 0) {}
        });
        EXPECT_EQ(g_pressed, c.pressed * press)
            << c.default_button << ", " << r.what << ", press " << press;
        // Exactly one event of kind 4 for a press: a road that fed help twice, or not at all,
        // would fail here even if the button was pressed correctly.
        EXPECT_EQ(help_events(), std::vector<int>{4})
            << c.default_button << ", " << r.what << ", press " << press;
      }
    }
  }
  ui_tools_upcalls_install(before);
}

// A tutorial replays DefaultButton on the dialog as Activate on its default
// button: the button shows the user where the press goes (the pointer onto
// it, its help); without a default button nothing reaches a button.
std::vector<std::pair<DBHandle, int>>& help_heard() {
  // Keeps the component along with the kind, since the replay test has to show which component the
  // help went to and not only that it came.
  static std::vector<std::pair<DBHandle, int>> heard;
  return heard;
}

TEST_P(DialogTest, ATutorialReplaysTheDefaultButtonOnTheButton) {
  constexpr int kOpReplay = 2182, kActDefaultButton = 57;
  ui_tools_upcalls rows{};
  rows._ui_help_event = [](DBHandle c, int kind) { help_heard().emplace_back(c, kind); };
  const ui_tools_upcalls before = ui_tools_upcalls_install(rows);
  const DBHandle d = dialog("replay");
  const DefaultParentDialog parent(d);
  const DBHandle ok = pressable_ok(d);
  struct Case {
    const char* default_button;
    std::vector<std::pair<DBHandle, int>> heard;
  };
  // With "ok" as default button exactly one event is expected, kind 1 on the button itself; an
  // event on the dialog would not match.
  const Case cases[] = {{"", {}}, {"ok", {{ok, 1}}}};
  for (const Case& c : cases) {
    stderr_of([&] { ASSERT_EQ(_ui_krn_modify(d, kDefaultButton, c.default_button, 0), 0); });
    help_heard().clear();
    int result = -1;
    // The replay takes the action's number as its argument: 57, the same action that the press
    // test calls directly on the dialog.
    stderr_of([&] { result = _ui_krn_class_do_operation(d, kOpReplay, kActDefaultButton); });
    EXPECT_EQ(result, 0) << c.default_button;
    EXPECT_EQ(help_heard(), c.heard) << c.default_button;
  }
  // pressable_ok zeroed the counter and nothing cleared it since, so this covers both rows.
  EXPECT_EQ(g_pressed, 0) << "a replay shows the press, it does not press";
  ui_tools_upcalls_install(before);
}

TEST_P(DialogTest, SomeAttributesAreFixedOnceManagedOrAlways) {
  const DBHandle d = dialog("fixed");
  stderr_of([&] { _ui_krn_create_instance(d); });
  struct Case {
    int id, value;
    bool managed;
    int result;
    const char* message;
  };
  // The order matters. MinimizeButton is turned off before _Minimized is tried, which is what
  // makes that refusal apply, and Rows is set to 3 while still allowed so that the later refusal
  // of 4 has a value to preserve.
  const Case cases[] = {
      {11 /* Rows */, 3, false, 0, nullptr},
      {147 /* _Virtual */, 1, false, -1, "Cannot modify _Virtual for Dialog: fixed@fixed"},
      {168 /* MinimizeButton */, 0, false, 0, nullptr},
      {169 /* _Minimized */, 1, false, -1, "Attempt to minimize a dialog with no minimize button: fixed@fixed"},
      {11 /* Rows */, 4, true, -1, "Cannot modify Rows for Dialog: fixed@fixed once it has been managed"},
  };
  for (const Case& c : cases) {
    // The attribute is set by hand, so the rule is met in the mode without windows too. It is not
    // set back, so rows for an unmanaged dialog have to come before this one.
    if (c.managed) set(d, kManaged, 1);
    int result = 0;
    const std::string err = stderr_of([&] { result = _ui_krn_modify(d, c.id, c.value, 0); });
    EXPECT_EQ(result, c.result) << c.id;
    if (c.message != nullptr) {
      EXPECT_NE(err.find(c.message), std::string::npos) << err;
    }
  }
  EXPECT_EQ(get(d, 11), 3) << "the refused change left Rows alone";
}

// Each test above runs once without windows (display 0) and once with them (display 2).
INSTANTIATE_TEST_SUITE_P(Modes, DialogTest, ::testing::Values(Mode{0, false}, Mode{2, false}));

}  // namespace dialog_tests

// ---- The picture of a dialog --------------------------------------------------------------------

namespace dialog_tests {

// Caption rows that measure and draw the text with the back end's fonts,
// and parts drawn as a frame, so that the picture shows real glyphs.
int measured_layout(ui_caption_t* cap, int /*flags*/) {
  // Stays 0 by 0 for a null or empty label, so such a caption is as large as its margins. Margins
  // 0 and 2 add to the width, 1 and 3 to the height: a text of 40 by 12 with margins 4, 2, 6, 3
  // gives 50 by 17.
  SIZE s{};
  if (cap->label != nullptr && cap->label[0] != 0) {
    _ui_text_extent(reinterpret_cast<const WCHAR*>(cap->label), UI_TEXT_ALL, 0, cap->font, &s);
  }
  cap->text_width = s.cx;
  cap->text_height = s.cy;
  cap->width = s.cx + cap->margins[0] + cap->margins[2];
  cap->height = s.cy + cap->margins[1] + cap->margins[3];
  return 0;
}
int text_draw(void* gc, ui_caption_t* cap, int /*flags*/) {
  if (cap->label == nullptr || cap->label[0] == 0) return 0;
  // Centres the text using the size that measured_layout stored, so the layout has to run before
  // the drawing. In a rect of x 10, y 5, width 100, height 20, a text of 40 by 12 starts at 10+30
  // = 40 and 5+4 = 9.
  const POINT at{cap->rect[0] + (cap->rect[2] - cap->text_width) / 2, cap->rect[1] + (cap->rect[3] - cap->text_height) / 2};
  // Black on white puts the glyphs clearly on the dark side for the judge, which counts a pixel as
  // dark when its three colour values add up to less than 300 of 765.
  _ui_gr_set_background_rgb(static_cast<ui_gc_t*>(gc), RGB(255, 255, 255));
  _ui_gr_set_foreground_rgb(static_cast<ui_gc_t*>(gc), RGB(0, 0, 0));
  return _ui_text_draw(reinterpret_cast<const WCHAR*>(cap->label), 0, cap->font, at, SIZE{cap->text_width, cap->text_height},
                       0, static_cast<const ui_gc_t*>(gc));
}
int frame_part(void* gc, int, int, int, const int* rect, const int*, void*) {
  // rect holds x, y, width and height; a part of 80 by 24 is passed on as 79 by 23.
  const ui_rect_t r{rect[0], rect[1], rect[2] - 1, rect[3] - 1};
  return _ui_gr_draw_rectangles(static_cast<ui_gc_t*>(gc), 0, &r, 1);
}

// Reads the PNG with python3's zlib and struct: checks every chunk's CRC,
// undoes the row filters and prints "width height", the number of pixels
// that are not opaque and, for each rectangle, the number of dark pixels
// in it.
constexpr const char* kJudge = R"PY(
import struct, sys, zlib
data = open(sys.argv[1], 'rb').read()
assert data[:8] == b'\x89PNG\r\n\x1a\n', 'signature'
pos, idat, ihdr = 8, b'', None
while pos < len(data):
    n, kind = struct.unpack('>I4s', data[pos:pos + 8])
    body = data[pos + 8:pos + 8 + n]
    crc, = struct.unpack('>I', data[pos + 8 + n:pos + 12 + n])
    assert zlib.crc32(kind + body) & 0xffffffff == crc, 'crc of ' + kind.decode()
    if kind == b'IHDR': ihdr = struct.unpack('>IIBBBBB', body)
    if kind == b'IDAT': idat += body
    pos += 12 + n
w, h, depth, colour = ihdr[:4]
assert depth == 8 and colour in (2, 6), 'format'
bpp = 3 if colour == 2 else 4
raw, stride, rows, prev = zlib.decompress(idat), w * bpp, [], bytearray(w * bpp)
for y in range(h):
    f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
    for i in range(stride):
        a = line[i - bpp] if i >= bpp else 0
        b, c = prev[i], prev[i - bpp] if i >= bpp else 0
        p = a + b - c
        pred = [0, a, b, (a + b) // 2, a if abs(p - a) <= abs(p - b) and abs(p - a) <= abs(p - c) else (b if abs(p - b) <= abs(p - c) else c)][f]
        line[i] = (line[i] + pred) & 0xff
    rows.append(line)
    prev = line
see_through = 0 if bpp == 3 else sum(1 for row in rows for i in range(3, w * 4, 4) if row[i] < 255)
out = [str(w), str(h), str(see_through)]
for r in sys.argv[2:]:
    x, y, rw, rh = map(int, r.split(','))
    dark = sum(1 for yy in range(y, y + rh) for xx in range(x, x + rw)
               if sum(rows[yy][xx * bpp:xx * bpp + 3]) < 300)
    out.append(str(dark))
print(' '.join(out))
)PY";

// Writes a rectangle as kJudge splits it, four numbers with commas between them: 4, 2, 120 and 60
// become "4,2,120,60".
std::string rect_arg(int x, int y, int w, int h) {
  return std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(w) + "," + std::to_string(h);
}

// A suite of its own, so that it can be run in the windowed mode alone while sharing the helpers
// of DialogTest.
class DialogPictureTest : public DialogTest {};

TEST_P(DialogPictureTest, ADialogWithALabelAndOkCancelShowsThemAll) {
  // The captions are measured with real fonts, so these have to be ready before the dialog is laid
  // out.
  comp_tests::fonts_start();
  ui_styles_upcalls rows{};
  rows._ui_caption_layout = measured_layout;
  rows._ui_caption_draw = text_draw;
  rows._ui_style_draw_part = frame_part;
  const ui_styles_upcalls before = ui_styles_upcalls_install(rows);
  const DBHandle d = add(_ui_krn_get_desktop(), "pic", "Dialog");
  ASSERT_NE(d, DB_HANDLE_ERROR);
  const DBHandle label = add(d, "name", "Label");
  ASSERT_NE(label, DB_HANDLE_ERROR);
  ASSERT_EQ(_ui_attr_modify_int(label, kLabel, u"Name of the part to open"), 0);
  ASSERT_EQ(_ui_krn_grid_insert(label, nullptr, 0, 0, 1, 1, 1, 1), 0);
  DBHandle buttons[2] = {};
  const char16_t* texts[2] = {u"OK", u"Cancel"};
  const char* names[2] = {"ok", "cancel"};
  for (int i = 0; i < 2; ++i) {
    // StdButton children are not inserted into the grid as the Label is; the checks at the end
    // show where the dialog puts them.
    buttons[i] = add(d, names[i], "StdButton");
    ASSERT_NE(buttons[i], DB_HANDLE_ERROR);
    ASSERT_EQ(_ui_attr_modify_int(buttons[i], kLabel, texts[i]), 0);
  }
  std::string err = stderr_of([&] {
    // Made as managing makes it: every child's create step runs, and the
    // standard buttons join the standard-width group there.
    EXPECT_EQ(_ui_krn_realize_sub_tree(d, nullptr), 0);
    EXPECT_EQ(_ui_krn_manage_sub_tree(d), 0);
  });
  // The class default is 0, so the count of 2 shows that both buttons registered with the dialog.
  EXPECT_EQ(get(d, kStdButtonCnt), 2) << err;
  const auto* parts = static_cast<HWND const*>(_ui_attr_retrieve_ptr(d, kClassParts));
  ASSERT_NE(parts, nullptr);
  HWND w = parts[0];
  ASSERT_TRUE(IsWindowVisible(w));
  // Has the pending paint done at once; otherwise the picture could be taken before the dialog has
  // drawn itself.
  UpdateWindow(w);
  const std::string png = "dialog_label_ok_cancel.png";
  ASSERT_TRUE(plat::snapshot_png(w, false, png.c_str()));
  // Attributes 749 and 750 serve as the component's x and y. The judge looks the rectangle up in
  // the picture, so they have to be counted from the same corner as the picture.
  const auto area = [](DBHandle c) { return rect_arg(get(c, 749), get(c, 750), get(c, kWidth), get(c, kHeight)); };
  // The "-" makes python3 read its program from standard input, where kJudge is sent. The picture
  // is then argv[1], and the rectangles follow in the order in which their counts are printed.
  const zvt::ChildResult judged =
      zvt::run_child({"python3", "-", png, area(label), area(buttons[0]), area(buttons[1])}, {}, kJudge);
  // A failed assertion in the script ends it with a nonzero code, and its text is in err.
  ASSERT_EQ(judged.exit_code, 0) << judged.err;
  const char* line = judged.out.c_str();
  int width = 0, height = 0, see_through = -1, dark_label = 0, dark_ok = 0, dark_cancel = 0;
  // Six numbers: width, height and the count of see-through pixels, then one dark count for each
  // of the three rectangles.
  ASSERT_EQ(std::sscanf(line, "%d %d %d %d %d %d", &width, &height, &see_through, &dark_label,
                        &dark_ok, &dark_cancel),
            6)
      << line;
  EXPECT_EQ(width, get(d, kWidth));
  EXPECT_EQ(height, get(d, kHeight));
  // A shown dialog is opaque unless its AlphaValue says otherwise.
  EXPECT_EQ(see_through, 0) << "pixels a person sees through";
  // The limits are low on purpose of the check: they ask whether something was drawn in the place,
  // not for exact glyphs, which depend on the font.
  EXPECT_GT(dark_label, 20) << "the Label's text";
  EXPECT_GT(dark_ok, 10) << "the OK button";
  EXPECT_GT(dark_cancel, 10) << "the Cancel button";
  // The buttons sit side by side below the Label.
  EXPECT_GT(get(buttons[0], 750), get(label, 750) + get(label, kHeight) - 1);
  // The added 1 allows the buttons to touch: with the first ending at 80, the second may start at
  // 80 but not at 79.
  EXPECT_LT(get(buttons[0], 749) + get(buttons[0], kWidth), get(buttons[1], 749) + 1);
  // Standard buttons share the width of the widest, and the band holds them.
  EXPECT_EQ(get(buttons[0], kWidth), get(buttons[1], kWidth));
  // Compares the width the button really got with the one the dialog works out for the group, so
  // layout and calculation cannot drift apart.
  EXPECT_EQ(get(buttons[1], kWidth), _ui_dialog_group_width(d, -32768, 0));
  EXPECT_LE(get(buttons[1], 749) + get(buttons[1], kWidth), get(d, kWidth));
  // Taken out before the fonts stop, since the installed functions measure and draw with them.
  ui_styles_upcalls_install(before);
  comp_tests::fonts_stop();
}

// Only display 2 is used, because the picture is taken from a visible window.
INSTANTIATE_TEST_SUITE_P(Windows, DialogPictureTest, ::testing::Values(Mode{2, false}));

}  // namespace dialog_tests
