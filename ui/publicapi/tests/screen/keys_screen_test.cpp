// Keys as a person types them. The toolkit starts through ui_initialize on
// an Xvfb server of the program's own, in the display mode and the look the
// run's options choose (virtual child windows, real child windows or
// windowless views; the desktop's theme or the classic look). One dialog holds a component of every
// class that takes keys; each case gives one of them the keyboard focus, types keys on the server's
// keyboard (XTest, through xprobe) and judges what the keys did from the
// components' attributes and from the server's pixels of the component.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "plat/env.h"
#include "plat/window.h"
#include "screen_kit.h"
#include "testkit/ui_screen.h"
#include "uikernel/action_ids.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/event_loop.h"
#include "uikernel/op_ids.h"
#include "uiplatform/services.h"
#include "uipublicapi/ui.h"
#include "uiresources/instances.h"

namespace {

using pubapi_tests::g_x;

// The one name serves as the device's and as the dialog component's own: inquiries about the
// dialog itself, such as focus(), pass it twice. It has to match the "Dialog keys" that opens
// kText.
constexpr const char* kDialog = "keys";
// The cases lean on details of this text. SetUpTestSuite waits for the title "Keys" to have the
// server's focus, and the order of the components decides where Tab goes, so a new component that
// takes the focus between i and l changes the count of twelve Tabs in the walk. File's mnemonic is
// its own while Edit and Extra share E, which the cases on a shared mnemonic need.
const char* const kText =
    "(Dialog keys (Components (MenuBar bar file edit extra) (List l) (TextArea t) (InputPanel i) (OptionMenu "
    "o) (SpinBox sp)"
    " (Slider sl) (ScrollBar sb) (Table tb) (Tree tr) (Tab tab p1 p2) (CheckButton ch) (PushButton "
    "ok)"
    " (PushButton cancel))\n"
    " (Resources (.Label \"Keys\") (.X_Pos 40) (.Y_Pos 40) (.DefaultButton \"ok\")\n"
    "  (l.Names \"a\" \"b\" \"c\") (l.Labels \"One\" \"Two\" \"Three\") (l.VisibleRows 3)\n"
    "  (t.Columns 12) (t.Rows 1) (i.Columns 12)\n"
    "  (o.Names \"r\" \"g\" \"b\") (o.Labels \"Red\" \"Green\" \"Blue\")\n"
    "  (sp.MinInteger 0) (sp.MaxInteger 10) (sl.MinInteger 0) (sl.MaxInteger 100) (sl.Length 20)\n"
    "  (sb.MinInteger 0) (sb.MaxInteger 100) (sb.Orientation 0) (sb.Length 20) (sb.KeyboardInput "
    "1)\n"
    "  (tb.RowNames \"r1\" \"r2\") (tb.ColumnNames \"c1\" \"c2\") (tb.ColumnWidths 6 6) "
    "(tb.VisibleRows 2)\n"
    "  (tr.Columns 16) (tr.Rows 4) (tab.Decorated 1) (ch.Label \"Check\")\n"
    "  (ok.Label \"OK\") (cancel.Label \"Cancel\") (cancel.AcceleratorCode 65536)\n"
    "  (.Layout (Grid (Rows 1 1 1 1 1 1 1 1 1 1 1 1 1 1) (Cols 1) bar l t i o sp sl sb tb tr tab "
    "ch ok cancel))))\n"
    "(MenuPane file (Components (PushButton open) (PushButton quit))\n"
    " (Resources (.Label \"&File\") (open.Label \"&Open\") (quit.Label \"E&xit\")))\n"
    // Two titles share a mnemonic.
    "(MenuPane edit (Components (PushButton undo)) (Resources (.Label \"&Edit\") (undo.Label "
    "\"&Undo\")))\n"
    "(MenuPane extra (Components (PushButton tools)) (Resources (.Label \"&Extra\") (tools.Label "
    "\"&Tools\")))\n"
    "(Layout p1 (Components (PushButton onpage)) (Resources (.Label \"First\") (onpage.Label "
    "\"On\")"
    " (.Layout (Grid (Rows 1) (Cols 1) onpage))))\n"
    "(Layout p2 (Components (Label second)) (Resources (.Label \"Second\") (second.Label "
    "\"Second\")"
    " (.Layout (Grid (Rows 1) (Cols 1) second))))\n";

// What the application hears.
int g_ok = 0, g_cancel = 0, g_open = 0, g_quit = 0, g_undo = 0, g_tools = 0;
// One callback serves all six buttons: data is the address of the counter that was handed to
// ui_add_action with it, so a button counts into its own variable. The second argument is not
// used.
void count(void* data, void*) { ++*static_cast<int*>(data); }

// Reads a number attribute, UI_integer_Attr unless another id is given. The start value -99 lies
// outside the ranges in kText (0 to 10 and 0 to 100) and is no flag value either, so an inquiry
// that fills nothing in cannot match what a case expects.
int integer(const char* c, int id = UI_integer_Attr) {
  int v = -99;
  ui_inquire(kDialog, c, id, &v, 0);
  return v;
}
// Joins the names with single spaces, so "a" and "b" come back as "a b". An empty selection gives
// "" and a failed inquiry gives "?"; bar_is("", ...) depends on the two being different, or a
// failure would pass for an idle menu bar.
std::string names(const char* c, int id = UI_selected_names_Attr) {
  char** list = nullptr;
  int n = 0;
  if (ui_inquire(kDialog, c, id, &n, &list, 0) != 0) return "?";
  std::string out;
  for (int i = 0; i < n; ++i) out += std::string(i > 0 ? " " : "") + list[i];
  // The names are copied into out by now, so the list can go back to the toolkit, with the count
  // it came with.
  ui_free(id, n, &list, 0);
  return out;
}
// The text is copied into a string of our own before the toolkit's buffer is freed. A failed
// inquiry or a null value gives u"?", which no case expects, so either one fails the case instead
// of passing for an empty text.
std::u16string value(const char* c) {
  char16_t* v = nullptr;
  if (ui_inquire(kDialog, c, UI_value_Attr, &v, 0) != 0 || v == nullptr) return u"?";
  std::u16string out = v;
  ui_free(UI_value_Attr, &v, 0);
  return out;
}
// Works as value() does, for attributes that hold a narrow string. The same id has to go to the
// inquiry and to ui_free; the Tree's cases use it for the name of the current node.
std::string text(const char* c, int id) {
  char* v = nullptr;
  if (ui_inquire(kDialog, c, id, &v, 0) != 0 || v == nullptr) return "?";
  std::string out = v;
  ui_free(id, &v, 0);
  return out;
}
// Asks the dialog, not a component, for the name of the component with the focus. It gives "?"
// when the inquiry fails or no name comes back, and so also serves as readable text in the failure
// message of the test.
std::string focus() {
  char* f = nullptr;
  if (ui_inquire(kDialog, kDialog, UI_focus_Attr, &f, 0) != 0 || f == nullptr) return "?";
  std::string out = f;
  ui_free(UI_focus_Attr, &f, 0);
  return out;
}
// focus() returns a std::string, so this compares the characters and not two pointers.
bool focus_is(const char* c) { return focus() == c; }
// The table's focus cell, row by row (two columns); a case that moved the
// column leaves it for the next.
int table_focus() {
  // Cells count along the rows: 0 and 1 are r1's, 2 and 3 are r2's. The case for Right therefore
  // expects 1, while the one for Down divides by 2 and accepts 2 as well as 3, whichever column
  // the focus is in.
  return _ui_attr_retrieve_int(_ui_mgr_find_component(kDialog, "tb"), UI_focus_item_Attr);
}
// The menu bar's highlighted title and whether its menu is open ("" and
// idle when none is).
bool bar_is(const char* title, bool open) {
  // Read from the component's handle and not through ui_inquire. Nonzero counts as an open menu.
  const int shown = _ui_attr_retrieve_int(_ui_mgr_find_component(kDialog, "bar"), UI_shown_Attr);
  // The title has to match in both cases, but open is looked at only for a title that is not
  // empty: bar_is("", false) and bar_is("", true) mean the same.
  return names("bar") == title && (*title == 0 || (shown != 0) == open);
}
// Idle again, the keys after go to the List: Down and Space select its
// second row, and nothing else heard the keys before.
bool bar_idle_and_list_took_keys() {
  // reset() left the List with "a" selected and its focus row at 0, so Down and Space make it "b".
  // Were the menu bar still in keyboard mode, Down would open a menu instead and the List would
  // keep "a". The two counters show that neither Escape nor Return got through to the dialog's
  // buttons.
  return bar_is("", false) && names("l") == "b" && g_cancel == 0 && g_ok == 0;
}

// Every component back where the cases begin.
void reset() {
  // Name lists go to ui_modify as a count followed by an array of pointers, hence the small arrays
  // here and below.
  const char* first[] = {"a"};
  // The focus row is put back along with the selection, because a case that counts rows, such as
  // Down and Space giving "b", starts from row 0.
  ui_modify(kDialog, "l", UI_selected_names_Attr, 1, first, UI_focus_item_Attr, 0, 0);
  ui_modify(kDialog, "t", UI_value_Attr, u"abc", 0);
  ui_modify(kDialog, "i", UI_value_Attr, u"xyz", 0);
  const char* red[] = {"r"};
  ui_modify(kDialog, "o", UI_selected_names_Attr, 1, red, 0);
  // A value in the middle of its range leaves room both ways: from 5 the SpinBox can go to 6 or to
  // 4, and from 50 the Slider and the ScrollBar can go to 51 or to 49.
  ui_modify(kDialog, "sp", UI_integer_Attr, 5, 0);
  ui_modify(kDialog, "sl", UI_integer_Attr, 50, 0);
  ui_modify(kDialog, "sb", UI_integer_Attr, 50, 0);
  const char* page[] = {"p1"};
  ui_modify(kDialog, "tab", UI_selected_names_Attr, 1, page, 0);
  ui_modify(kDialog, "ch", UI_set_Attr, 0, 0);
  ui_modify(kDialog, "tb", UI_focus_item_Attr, 0, 0);
  // The root has to be unfolded, as its children are what Down and End are expected to reach;
  // folded, it offers no next node.
  ui_do_operation(kDialog, "tr", UI_item_modify_Op, "root", UI_expanded_Attr, 1, 0);
  ui_modify(kDialog, "tr", UI_tree_current_node_Attr, "root", 0);
  // No menu stays open from the case before.
  ui_modify(kDialog, "bar", UI_selected_names_Attr, 0, nullptr, 0);
  // Cleared after the changes above, so that an action one of them set off on the way is not
  // counted for the case.
  g_ok = g_cancel = g_open = g_quit = g_undo = g_tools = 0;
}

// One case: the component that gets the focus first, the keys typed (a
// "+" joins a modifier held around the key), what they must bring about,
// and the component whose pixels must change on the screen ("" none).
struct KeyCase {
  // Also what PrintTo gives as the case's description; it may hold any characters, since the
  // test's name is made from the index instead.
  const char* what;
  const char* focus;
  // Sent one after another through KeysOnScreen::type, which also takes "click:" with a
  // component's name and "title:" with a menu's.
  std::vector<std::string> keys;
  // Polled until it holds, so it should be false in the state reset() leaves. A condition that is
  // true from the start would pass without the keys having done anything.
  std::function<bool()> done;
  // With a name here the component is pictured before the first key and after done holds. It stays
  // empty where the effect is a counter or a move of the focus and no picture is compared.
  const char* shown;
};

// The table is built once, on the first call. A case's place in it becomes the test's number and
// part of its picture's file name, so a case put in the middle renumbers those after it; adding at
// the end keeps the numbers.
const std::vector<KeyCase>& cases() {
  static const std::vector<KeyCase> table = {
      {"List: Down moves the focus row and Space selects it",
       "l",
       {"Down", "space"},
       [] { return names("l") == "b"; },
       "l"},
      {"List: End and Space select the last row",
       "l",
       {"End", "space"},
       [] { return names("l") == "c"; },
       "l"},
      {"TextArea: End, then a typed letter at the end",
       "t",
       {"End", "d"},
       [] { return value("t") == u"abcd"; },
       "t"},
      {"TextArea: BackSpace takes the character before the caret",
       "t",
       {"End", "BackSpace"},
       [] { return value("t") == u"ab"; },
       "t"},
      {"InputPanel: End and a letter",
       "i",
       {"End", "w"},
       [] { return value("i") == u"xyzw"; },
       "i"},
      {"OptionMenu: Down chooses the next entry",
       "o",
       {"Down"},
       [] { return names("o") == "g"; },
       "o"},
      {"SpinBox: Up steps the value up", "sp", {"Up"}, [] { return integer("sp") == 6; }, "sp"},
      {"SpinBox: Down steps the value down",
       "sp",
       {"Down"},
       [] { return integer("sp") == 4; },
       "sp"},
      {"OptionMenu: End chooses the last entry",
       "o",
       {"End"},
       [] { return names("o") == "b"; },
       "o"},
      {"OptionMenu: Alt+Down opens its list, Down and Return choose",
       "o",
       {"Alt_L+Down", "Down", "Return"},
       [] { return names("o") == "g" && g_ok == 0; },
       "o"},
      {"OptionMenu: Escape closes its open list and keeps the entry",
       "o",
       {"Alt_L+Down", "Down", "Escape", "Tab"},
       [] { return names("o") == "r" && focus_is("sp") && g_cancel == 0; },
       ""},
      {"TextArea: Home, then a typed letter at the start",
       "t",
       {"Home", "d"},
       [] { return value("t") == u"dabc"; },
       "t"},
      {"TextArea: Home and Delete take the first character",
       "t",
       {"Home", "Delete"},
       [] { return value("t") == u"bc"; },
       "t"},
      {"TextArea: Ctrl+A and a letter replace the whole text",
       "t",
       {"Control_L+a", "q"},
       [] { return value("t") == u"q"; },
       "t"},
      {"List: Up from the second row and Space select the first",
       "l",
       {"End", "Up", "space"},
       [] { return names("l") == "b"; },
       "l"},
      {"ScrollBar: Home goes to the start",
       "sb",
       {"Home"},
       [] { return integer("sb") == 0; },
       "sb"},
      {"ScrollBar: Left steps the value down",
       "sb",
       {"Left"},
       [] { return integer("sb") == 49; },
       "sb"},
      {"Slider: Left steps the value down",
       "sl",
       {"Left"},
       [] { return integer("sl") == 49; },
       "sl"},
      {"Tab: End shows the last page",
       "tab",
       {"End"},
       [] { return names("tab") == "p2"; },
       "tab"},
      {"Tree: End moves the current node to the last one",
       "tr",
       {"End"},
       [] { return text("tr", UI_tree_current_node_Attr) == "second"; },
       "tr"},
      // Folded, the root has no next node for Down; unfolded, its child.
      {"Tree: minus folds the current node and plus unfolds it",
       "tr",
       {"KP_Subtract", "Down", "KP_Add", "Down"},
       [] { return text("tr", UI_tree_current_node_Attr) == "first"; },
       "tr"},
      {"Table: Right moves the focus cell a column on",
       "tb",
       {"Right"},
       [] { return table_focus() == 1; },
       "tb"},
      {"PushButton: Space presses the focused button",
       "cancel",
       {"space"},
       [] { return g_cancel == 1 && g_ok == 0; },
       ""},
      {"Return on a button that is not the default presses the default one",
       "cancel",
       {"Return"},
       [] { return g_ok == 1 && g_cancel == 0; },
       ""},
      {"Slider: Right steps the value up",
       "sl",
       {"Right"},
       [] { return integer("sl") == 51; },
       "sl"},
      {"Slider: Down steps the value down",
       "sl",
       {"Down"},
       [] { return integer("sl") == 49; },
       "sl"},
      {"ScrollBar: Right steps the value up",
       "sb",
       {"Right"},
       [] { return integer("sb") == 51; },
       "sb"},
      {"Table: Down moves the focus cell a row down",
       "tb",
       {"Down"},
       [] { return table_focus() / 2 == 1; },
       "tb"},
      {"Tree: Down moves the current node to the root's first child",
       "tr",
       {"Down"},
       [] { return text("tr", UI_tree_current_node_Attr) == "first"; },
       "tr"},
      {"Tab: Right shows the next page",
       "tab",
       {"Right"},
       [] { return names("tab") == "p2"; },
       "tab"},
      {"CheckButton: Space sets it",
       "ch",
       {"space"},
       [] { return integer("ch", UI_set_Attr) == 1; },
       "ch"},
      {"Return presses the default button where the focus does not take it",
       "sl",
       {"Return"},
       [] { return g_ok == 1; },
       ""},
      {"Escape presses the button it is the accelerator of",
       "l",
       {"Escape"},
       [] { return g_cancel == 1; },
       ""},
      {"Tab moves the focus on", "ok", {"Tab"}, [] { return focus_is("cancel"); }, ""},
      {"Shift+Tab moves it back", "cancel", {"Shift_L+Tab"}, [] { return focus_is("ok"); }, ""},
      {"Tab leaves the List for the next component",
       "l",
       {"Tab"},
       [] { return focus_is("t"); },
       ""},
      // From the InputPanel: o sp sl sb tb tr tab, the Tab's page's button,
      // ch ok cancel, and round to l: one Tab too many or too few ends
      // elsewhere.
      {"Tab walks the dialog in its order and wraps round", "i",
       std::vector<std::string>(12, "Tab"), [] { return focus_is("l"); }, ""},
      {"Tab leaves the SpinBox for the next component",
       "sp",
       {"Tab"},
       [] { return focus_is("sl"); },
       ""},
      {"Tab leaves the InputPanel for the next component",
       "i",
       {"Tab"},
       [] { return focus_is("o"); },
       ""},
      {"Tab leaves the OptionMenu for the next component",
       "o",
       {"Tab"},
       [] { return focus_is("sp"); },
       ""},
      {"Shift+Tab leaves the Slider for the SpinBox",
       "sl",
       {"Shift_L+Tab"},
       [] { return focus_is("sp"); },
       ""},
      {"After Escape closed a menu opened by a click, the next click counts",
       "l",
       {"title:file", "Escape", "click:ch"},
       [] { return integer("ch", UI_set_Attr) == 1; },
       "ch"},
      {"Alt alone, then Down, opens the first menu",
       "l",
       {"Alt_L", "Down"},
       [] { return names("bar") == "file"; },
       ""},
      {"Alt and a title's mnemonic open its menu",
       "l",
       {"Alt_L+f"},
       [] { return names("bar") == "file"; },
       ""},
      {"Alt and a title's mnemonic open its menu, Return chooses its first item",
       "l",
       {"Alt_L+f", "Return"},
       [] { return g_open == 1; },
       ""},
      {"Alt alone highlights the first title with its menu closed",
       "l",
       {"Alt_L"},
       [] { return bar_is("file", false); },
       "bar"},
      {"A second Alt alone leaves the menu bar idle",
       "l",
       {"Alt_L", "Alt_L", "Down", "space"},
       bar_idle_and_list_took_keys,
       ""},
      {"Alt while a menu is open closes it and leaves the menu bar idle",
       "l",
       {"Alt_L+f", "Alt_L", "Down", "space"},
       bar_idle_and_list_took_keys,
       ""},
      {"Escape closes the open menu and leaves its title highlighted",
       "l",
       {"Alt_L+f", "Escape"},
       [] { return bar_is("file", false); },
       ""},
      {"A second Escape leaves the menu bar idle",
       "l",
       {"Alt_L+f", "Escape", "Escape", "Down", "space"},
       bar_idle_and_list_took_keys,
       ""},
      {"Up opens the highlighted title's menu",
       "l",
       {"Alt_L", "Up"},
       [] { return bar_is("file", true); },
       ""},
      {"Return opens the highlighted title's menu",
       "l",
       {"Alt_L", "Return"},
       [] { return bar_is("file", true) && g_ok == 0; },
       ""},
      {"Right moves the highlight to the next title, its menu still closed",
       "l",
       {"Alt_L", "Right"},
       [] { return bar_is("edit", false); },
       ""},
      {"Left on the first title wraps round to the last",
       "l",
       {"Alt_L", "Left"},
       [] { return bar_is("extra", false); },
       ""},
      {"Right on the last title wraps round to the first, Down then opens it",
       "l",
       {"Alt_L", "Left", "Right", "Down", "Return"},
       [] { return g_open == 1; },
       ""},
      {"Right with a menu open opens the next one on its first item",
       "l",
       {"Alt_L+f", "Right", "Return"},
       [] { return g_undo == 1 && g_open == 0; },
       ""},
      {"Down in an open menu moves to its next item",
       "l",
       {"Alt_L+f", "Down", "Return"},
       [] { return g_quit == 1 && g_open == 0; },
       ""},
      {"An item's mnemonic in an open menu chooses it",
       "l",
       {"Alt_L+f", "x"},
       [] { return g_quit == 1 && bar_is("", false); },
       ""},
      {"Alt and a mnemonic two titles share highlights the first, its menu closed",
       "l",
       {"Alt_L+e"},
       [] { return bar_is("edit", false); },
       ""},
      {"The shared mnemonic again moves the highlight to the other title",
       "l",
       {"Alt_L+e", "e"},
       [] { return bar_is("extra", false); },
       ""},
      {"The shared mnemonic, then Down, opens the other title's menu",
       "l",
       {"Alt_L+e", "e", "Down", "Return"},
       [] { return g_tools == 1 && g_undo == 0; },
       ""},
      {"In keyboard mode the highlighted title's own mnemonic opens its menu",
       "l",
       {"Alt_L", "f", "Return"},
       [] { return g_open == 1; },
       ""},
  };
  return table;
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in KeyCase's namespace.
// Without it a failing case would be shown as the raw bytes of the struct.
void PrintTo(const KeyCase& k, std::ostream* out) { *out << k.what; }

// The run, from the options that chose it.
std::string run_name() {
  // Only the first letter counts: "True" and "t" switch the option on, while "1" or an unset
  // variable leaves it off.
  const auto option = [](const char* name) {
    const char* v = plat::environment_storage(name);
    return v != nullptr && (*v == 'T' || *v == 't');
  };
  if (option("UI_WINDOWLESS")) return "views";
  // The default here is the other way round: the run is "virtual" unless the value starts with F
  // or f. Windowless has been asked first, so with UI_WINDOWLESS=true and UI_VIRTUAL_WINDOWS=false
  // the run is "views".
  const char* virtual_windows = plat::environment_storage("UI_VIRTUAL_WINDOWS");
  return virtual_windows != nullptr && (*virtual_windows == 'F' || *virtual_windows == 'f')
             ? "real"
             : "virtual";
}

// The cases share one server, one toolkit and one dialog, set up once for the suite. What a case
// changes is therefore still there for the next one, which is why the test body starts with
// reset().
class KeysOnScreen : public testing::TestWithParam<KeyCase> {
 protected:
  // The steps build on each other: the server, the choice of the look, the toolkit, the dialog
  // with its tree items and actions, and last its showing. A fatal assertion returns from here at
  // once, and g_up then stays false.
  static void SetUpTestSuite() {
    if (!pubapi_tests::start_server()) return;
    // The desktop's theme, unless the run asks for the toolkit's own look.
    if (plat::environment_storage("ZV_CLASSIC_LOOK") == nullptr)
      SetEnvironmentVariableA("UI_NO_THEME", nullptr);
    // The assertions inside start_toolkit return only from that function; this wrapper makes a
    // failure there end the setup too.
    ASSERT_NO_FATAL_FAILURE(pubapi_tests::start_toolkit("uipublicapi_keys_screen_tests"));
    ASSERT_EQ(ui_create_device_from_string(kDialog, kDialog, kText), 0);
    // Each item goes in first under its parent.
    for (const char* item : {"root", "second", "first"})
      ASSERT_EQ(ui_do_operation(kDialog, "tr", UI_insert_item_Op, nullptr, item,
                                UI_parent_name_Attr, std::string(item) == "root" ? nullptr : "root",
                                UI_label_Attr, u"Node", 0),
                0);
    // A freshly filled root is unfolded here, as reset() does again before a case.
    ASSERT_EQ(ui_do_operation(kDialog, "tr", UI_item_modify_Op, "root", UI_expanded_Attr, 1, 0), 0);
    // The menu items open, quit, undo and tools belong to the menu panes, yet they are reached
    // through the dialog's name just like its own buttons.
    ASSERT_EQ(ui_add_action(kDialog, "ok", UI_Activate_Action, count, &g_ok, nullptr), 0);
    ASSERT_EQ(ui_add_action(kDialog, "cancel", UI_Activate_Action, count, &g_cancel, nullptr), 0);
    ASSERT_EQ(ui_add_action(kDialog, "open", UI_Activate_Action, count, &g_open, nullptr), 0);
    ASSERT_EQ(ui_add_action(kDialog, "quit", UI_Activate_Action, count, &g_quit, nullptr), 0);
    ASSERT_EQ(ui_add_action(kDialog, "undo", UI_Activate_Action, count, &g_undo, nullptr), 0);
    ASSERT_EQ(ui_add_action(kDialog, "tools", UI_Activate_Action, count, &g_tools, nullptr), 0);
    ASSERT_EQ(ui_manage_device(kDialog), 0);
    // Asks the server, not the toolkit, which window has the focus. Keys typed through XTest go to
    // the server's focus window, so a case begun earlier could lose its first keys.
    ASSERT_TRUE(zvt::run_until([] { return g_x.probe("focus") == "Keys"; })) << g_x.probe("focus");
    // Set last, so it stands for a setup that went through to the end. SetUp skips the cases
    // without it, and TearDownTestSuite then leaves the dialog and the toolkit alone.
    g_up = true;
  }
  static void TearDownTestSuite() {
    if (g_up) {
      ui_destroy_device(kDialog);
      // The toolkit goes, and the desktop's theme with it.
      _ui_terminate();
    }
    // Comes after _ui_terminate, so the toolkit still has its server while it shuts down. It does
    // not depend on g_up, because the server may be running although a later step of the setup
    // failed.
    g_x.stop();
  }
  void SetUp() override {
    if (!g_up) GTEST_SKIP() << pubapi_tests::kNoServer;
  }

  // A key (a "+" holds a modifier around it), or a click ("click:" a component,
  // "title:" a title of the menu bar) once what came before has been taken.
  static void type(const std::string& key) {
    // rfind with position 0 can match only at the very start, which makes it a test for the
    // prefix.
    const bool title = key.rfind("title:", 0) == 0;
    if (title || key.rfind("click:", 0) == 0) {
      ASSERT_TRUE(zvt::run_until([] { return true; }));
      // Both prefixes, "title:" and "click:", are six characters long, so one cut fits either; a
      // prefix of another length would need its own.
      const std::string name = key.substr(6);
      int x = 0, y = 0;
      // Left, top, width and height, relative to the component whose screen position goes into x
      // and y. For a plain component the first two stay 0.
      int r[4] = {0, 0, 0, 0};
      if (title) {
        // A title is no component with a position of its own, so the bar is asked for the title's
        // rectangle and the bar's screen position is added to it.
        ASSERT_EQ(ui_do_operation(kDialog, "bar", UI_get_item_rect_Op, name.c_str(), r), 0);
        _ui_get_screen_pos(_ui_mgr_find_component(kDialog, "bar"), &x, &y);
      } else {
        const DBHandle c = _ui_mgr_find_component(kDialog, name.c_str());
        // Catches a name in the table that the dialog does not have, before the handle is used for
        // a position and a size.
        ASSERT_NE(c, DB_HANDLE_ERROR);
        _ui_get_screen_pos(c, &x, &y);
        r[2] = _ui_attr_retrieve_int(c, UI_width_Attr),
        r[3] = _ui_attr_retrieve_int(c, UI_height_Attr);
      }
      // The middle of the rectangle: with x 100, r[0] 10 and r[2] 40 the click lands at 130
      // across.
      const std::string at =
          std::to_string(x + r[0] + r[2] / 2) + " " + std::to_string(y + r[1] + r[3] / 2);
      ASSERT_EQ(g_x.probe("click " + at + " 1"), "ok");
      ASSERT_TRUE(zvt::run_until([] { return true; }));
      return;
    }
    // The whole string goes on as one entry, so "Shift_L+Tab" reaches the server's keyboard as a
    // single step with its modifier.
    ASSERT_TRUE(g_x.type({key}));
  }
  // Takes the server's pixels at the component's place on the screen and keeps them as a PNG under
  // ZV_SCREEN_DIR. Since it reads the screen and not the component, something lying over that
  // place would be in the picture too.
  static zvt::ScreenShot shot(const char* c, const std::string& file) {
    const DBHandle k = _ui_mgr_find_component(kDialog, c);
    int x = 0, y = 0;
    _ui_get_screen_pos(k, &x, &y);
    return g_x.shot(x, y, _ui_attr_retrieve_int(k, UI_width_Attr),
                    _ui_attr_retrieve_int(k, UI_height_Attr),
                    std::string(ZV_SCREEN_DIR) + "/" + file);
  }

  static inline bool g_up = false;
};

// The order matters: the state is put back first, then the focus is given and awaited, then the
// first picture is taken, and only then are keys typed.
TEST_P(KeysOnScreen, KeysReachTheFocusedComponent) {
  const KeyCase& k = GetParam();
  reset();
  ASSERT_EQ(ui_modify(kDialog, kDialog, UI_focus_Attr, k.focus, 0), 0);
  // The keys go to whatever has the focus when they arrive, so typing waits until the dialog
  // itself names the component.
  ASSERT_TRUE(zvt::run_until([&] { return focus_is(k.focus); }));
  // The pictures are named after the run and the case's number.
  const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
  // The test's name ends in a slash and the case's number: "KeysReachTheFocusedComponent/12" in a
  // virtual run gives "keys_virtual_12". The run's name keeps the pictures of different display
  // modes apart.
  const std::string file = "keys_" + run_name() + "_" + name.substr(name.rfind('/') + 1);
  zvt::ScreenShot before;
  if (*k.shown != 0) before = shot(k.shown, file + "_before.png");
  // type() asserts inside a function of its own; without the wrapper the remaining keys would
  // still be typed after one had failed.
  for (const std::string& key : k.keys) ASSERT_NO_FATAL_FAILURE(type(key));
  // An expectation and not an assertion, so the second picture is still taken and kept when the
  // keys did not do their work.
  EXPECT_TRUE(zvt::run_until(k.done)) << "the focus is on " << focus();
  if (*k.shown != 0) {
    // Compares all the pixels, so a single differing one is enough. It proves that something was
    // redrawn, while done judges whether it was the right thing.
    EXPECT_NE(shot(k.shown, file + "_after.png").rgb, before.rgb) << "the screen shows no change";
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, KeysOnScreen, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<KeyCase>& param) {
                           // The index is used because GoogleTest accepts only letters, digits and
                           // underscores in a parameter's name, and the descriptions hold spaces
                           // and colons.
                           return std::to_string(param.index);
                         });

}  // namespace
