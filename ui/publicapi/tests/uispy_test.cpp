// The inspector windows opened by the global operations and driven through
// their actions: the database tree and what its levels list, the synthetic
// style keys, the property page a node gets, the outline flash and the
// desktop hot key that lives as long as a window is open.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "fileaccess/zfautil.h"
#include "pubapi_fixture.h"
#include "testkit/tempdir.h"
#include "rtlcore/memmgr.h"
#include "coreservices/zelfunc.h"
#include "uikernel/action_ids.h"
#include "uikernel/actions.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/db.h"
#include "uikernel/device_hash.h"
#include "uikernel/devices.h"
#include "uiresources/instances.h"
#include "uikernel/global_names.h"
#include "uikernel/op_ids.h"
#include "uistyles/clipboard.h"
#include "uistyles/image_files.h"
#include "uistyles/images.h"
#include "uistyles/styles.h"
#include "uikernel/images.h"
#include "uispy_internal.h"
#include "on_screen.h"
#include "uicomponents/drawingarea.h"
#include "plat/wm_input.h"
#include "plat/wm_timer.h"
#include "plat/gdi.h"

using pubapi_tests::Mode;

namespace spy_tests {

constexpr const char* kSpy = "UI Spy";

void run_queue() {
  while (_ui_process_queued_action() != 0) {
  }
}

bool exists(const char* device, const char* component) {
  const DBHandle d = _ui_krn_global_device_hash_find(device);
  if (d == DB_HANDLE_ERROR) return false;
  return std::string(device) == component || _ui_krn_find_in_device(d, component) != DB_HANDLE_ERROR;
}

std::vector<std::string> children(const char* node) {
  int count = 0;
  char** names = nullptr;
  std::vector<std::string> out;
  if (ui_do_operation(kSpy, "db", UI_item_inquire_Op, node, UI_child_names_Attr, &count, &names, 0) != 0)
    return {"<no node " + std::string(node) + ">"};
  for (int i = 0; i < count; ++i) {
    out.emplace_back(names[i]);
    freemem(names[i]);
  }
  freemem(names);
  return out;
}

std::u16string label(const std::string& node) {
  char16_t* text = nullptr;
  ui_do_operation(kSpy, "db", UI_item_inquire_Op, node.c_str(), UI_label_Attr, &text, 0);
  std::u16string out = text != nullptr ? text : u"";
  freemem(text);
  return out;
}

std::string node_type(const std::string& node) {
  char* text = nullptr;
  ui_do_operation(kSpy, "db", UI_item_inquire_Op, node.c_str(), UI_class_name_Attr, &text, 0);
  std::string out = text != nullptr ? text : "";
  freemem(text);
  return out;
}

size_t state_index(const std::vector<std::string>& v, const std::string& s) {
  return static_cast<size_t>(std::find(v.begin(), v.end(), s) - v.begin());
}

// Selects one node as a click does and lets the tree's Select run.
void pick(const std::string& node) {
  const char* one[] = {node.c_str()};
  ASSERT_EQ(ui_modify(kSpy, "db", UI_selected_names_Attr, 1, one, 0), 0);
  ASSERT_EQ(ui_push_action(kSpy, "db", UI_Select_Action), 0);
  run_queue();
}

void press(const char* control) {
  ASSERT_EQ(ui_push_action(kSpy, control, UI_Activate_Action), 0);
  run_queue();
}

std::string page() {
  char* name = nullptr;
  ui_inquire(kSpy, "properties", UI_selected_name_Attr, &name, 0);
  std::string out = name != nullptr ? name : "";
  ui_free(UI_selected_name_Attr, &name, 0);
  return out;
}

class SpyTest : public ::testing::TestWithParam<Mode> {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(pubapi_tests::start(GetParam()));
    ASSERT_EQ(ui_global_do_operation(UI_global_open_spy_Op), 0) << capture_.text();
    ASSERT_TRUE(exists("UI Desktop", "spy hotkey"));
  }
  void TearDown() override {
    for (const char* w : {"UI Spy 0", kSpy}) {
      if (exists(w, w)) ui_push_action(w, "exit", UI_Activate_Action);
    }
    run_queue();
    EXPECT_FALSE(exists("UI Desktop", "spy hotkey")) << "the last window takes the hot key with it";
  }
  zvt::CaptureStd capture_{2};
};

TEST_P(SpyTest, TheTopLevelsListOnlyTheirKnownKeys) {
  // A cache copy under /UI is not one of its three keys.
  ASSERT_NE(db_add_subkey(db_key_by_name("/UI"), "UI_SPY_CACHE", DB_STORAGE_PLAIN), DB_HANDLE_ERROR);
  press("refresh");
  EXPECT_EQ(children("/"), (std::vector<std::string>{"/UI"}));
  EXPECT_EQ(label("/UI"), u"pubapitest");
  EXPECT_EQ(node_type("/UI"), "root");
  ASSERT_EQ(children("/UI"), (std::vector<std::string>{"/UI/UI_CLASS", "/UI/UI_KERNEL", "/UI/UI_COMPONENT_DB"}));
  EXPECT_EQ(label("/UI/UI_CLASS"), u"Classes");
  EXPECT_EQ(label("/UI/UI_KERNEL"), u"Kernel Database");
  EXPECT_EQ(label("/UI/UI_COMPONENT_DB"), u"Component Database");
  // Refilling after a close and a new window: still only these.
  ASSERT_EQ(ui_global_do_operation(UI_global_open_spy_Op), 0);
  EXPECT_TRUE(exists("UI Spy 0", "UI Spy 0"));
  ASSERT_EQ(ui_push_action("UI Spy 0", "UI Spy 0", UI_Close_Action), 0);
  run_queue();
  EXPECT_FALSE(exists("UI Spy 0", "UI Spy 0"));
  EXPECT_TRUE(exists("UI Desktop", "spy hotkey")) << "one window is still open";
  db_del_key(db_key_by_name("/UI/UI_SPY_CACHE"));
}

TEST_P(SpyTest, AStyleListsOnlyThePartsItDefinesAndAPartItsStates) {
  static const char kStyle[] = "[TabTopBothButton]\nBGColor = Blue\n[TabTopBothButton(Selected)]\nBGColor = Red\n";
  const int index = _ui_style_load_file("spybuttons.sdf", 0, -1, kStyle);
  ASSERT_GT(index, 0) << capture_.text();
  const std::string kernel = "/UI/UI_KERNEL", styles = kernel + "/UI_STYLES";
  pick(kernel);
  press("expand_one");
  EXPECT_EQ(children(kernel.c_str()).back(), styles);
  pick(styles);
  press("expand_one");
  const std::string mine = styles + "/" + _ui_style_name(index);
  const std::vector<std::string> listed = children(styles.c_str());
  ASSERT_NE(std::find(listed.begin(), listed.end(), mine), listed.end()) << capture_.text();
  pick(mine);
  EXPECT_EQ(page(), "no_prop") << "a style itself has no page";
  press("expand_one");
  const std::string part = mine + "/TabTopBothButton";
  EXPECT_EQ(children(mine.c_str()), (std::vector<std::string>{part}));
  pick(part);
  EXPECT_EQ(page(), "style_prop");
  press("expand_one");
  const std::vector<std::string> states = children(part.c_str());
  EXPECT_EQ(states.size(), 2u);
  ASSERT_NE(std::find(states.begin(), states.end(), part + "/Selected"), states.end());
  // Each state's page shows the colour the style gives it there.
  std::vector<std::u16string> backgrounds;
  for (const std::string& state : states) {
    pick(state);
    EXPECT_EQ(page(), "style_prop");
    char16_t* text = nullptr;
    ui_inquire(kSpy, "style_background_color", UI_label_Attr, &text, 0);
    backgrounds.emplace_back(text != nullptr ? text : u"");
    ui_free(UI_label_Attr, &text, 0);
  }
  EXPECT_EQ(backgrounds[state_index(states, part + "/Selected")], u"UI_COLOR_RED");
  EXPECT_EQ(backgrounds[1 - state_index(states, part + "/Selected")], u"UI_COLOR_BLUE");
  // Collapsing the kernel's node takes the synthetic keys out of the database.
  pick(kernel);
  press("collapse_branch");
  EXPECT_EQ(children(kernel.c_str()), std::vector<std::string>{});
  EXPECT_EQ(db_key_by_name(styles.c_str()), DB_HANDLE_ERROR);
  _ui_style_unload_named("spybuttons.sdf");
}

// Opens every ancestor of path as a double click would, then selects it.
void reveal(const std::string& path) {
  for (size_t i = 1; i <= path.size(); ++i) {
    if (i < path.size() && path[i] != '/') continue;
    const std::string prefix = path.substr(0, i);
    pick(prefix);
    if (i < path.size()) press("expand_one");
  }
}

// A dialog holding a component of one pixel at (7, 5) of its dialog.
DBHandle dot_dialog(const std::string& name) {
  const std::string text = "(Dialog " + name + " (Components (NakedWindow dot) (PushButton other)) (Resources (.X_Pos 40) (.Y_Pos 30)"
      " (.Label \"Dot\") (dot.NakedWidth 1) (dot.NakedHeight 1) (.Layout (Grid (Rows 1) (Cols 1 1) dot other))))";
  if (ui_create_device_from_string(name.c_str(), (name + ".res").c_str(), text.c_str()) != 0) return DB_HANDLE_ERROR;
  ui_manage_device(name.c_str());
  return _ui_krn_find_in_device(_ui_krn_global_device_hash_find(name.c_str()), "dot");
}

TEST_P(SpyTest, AComponentGetsItsPageAndACacheCopy) {
  const DBHandle dot = dot_dialog("spypage");
  ASSERT_NE(dot, DB_HANDLE_ERROR) << capture_.text();
  const std::string path = db_key_path(dot);
  reveal(path);
  EXPECT_EQ(node_type(path), "current");
  EXPECT_EQ(page(), "component_prop");
  const DBHandle cache = db_key_by_name("/UI/UI_SPY_CACHE");
  ASSERT_NE(cache, DB_HANDLE_ERROR);
  EXPECT_EQ(spy::cached_component("spypage", "dot"), cache);
  EXPECT_EQ(spy::cached_component("spypage", "other"), DB_HANDLE_ERROR);
  // Another page drops the copy; the old node is a plain node again.
  const std::string colours = "/UI/UI_KERNEL/UI_COLOR/UI_COLOR_CURRENT_COLORS";
  reveal(colours);
  EXPECT_EQ(page(), "color_prop");
  EXPECT_EQ(node_type(path), "node");
  EXPECT_EQ(db_key_by_name("/UI/UI_SPY_CACHE"), DB_HANDLE_ERROR);
  ui_destroy_device("spypage");
}

// One pixel flashes as a 5 x 5 outline from 2 pixels up and left, eight
// ticks long; a second flash while it runs starts the count again on the
// same timer.
TEST_P(SpyTest, TheOutlineFlashWidensATinyComponentAndRestartsItsCount) {
  const DBHandle dot = dot_dialog("spyflash");
  ASSERT_NE(dot, DB_HANDLE_ERROR) << capture_.text();
  int at[4] = {0, 0, 0, 0};
  ASSERT_EQ(ui_do_operation("spyflash", "dot", UI_get_comp_screen_rect_Op, at), 0);
  ASSERT_EQ(at[2], 1) << capture_.text();
  reveal(db_key_path(dot));
  ASSERT_EQ(ui_push_action(kSpy, "db_menu", UI_Popup_Action), 0);
  run_queue();
  int visible = 0;
  ui_inquire(kSpy, "component_highlight", UI_visible_Attr, &visible, 0);
  EXPECT_EQ(visible, 1);
  press("component_highlight");
  const spy::Highlight& h = spy::highlight();
  EXPECT_EQ((std::vector<int>{h.x, h.y, h.width, h.height}), (std::vector<int>{at[0] - 2, at[1] - 2, 5, 5}));
  ui_timer_t* timer = spy::flash_timer();
  if (GetParam() == Mode::none) {
    // No timers without a display: nothing runs and the next flash starts afresh.
    EXPECT_EQ(timer, nullptr);
    EXPECT_EQ(h.blinks, 0);
    ui_destroy_device("spyflash");
    return;
  }
  EXPECT_EQ(h.blinks, 8);
  ASSERT_NE(timer, nullptr);
  ASSERT_EQ(_ui_timer_fire(timer), 1);
  ASSERT_EQ(_ui_timer_fire(timer), 1);
  EXPECT_EQ(h.blinks, 6);
  press("component_highlight");
  EXPECT_EQ(h.blinks, 8);
  EXPECT_EQ(spy::flash_timer(), timer);
  int ticks = 0;
  while (_ui_timer_fire(timer) != 0 && ticks < 20) ++ticks;
  EXPECT_EQ(ticks, 7) << "eight ticks, the last ends it";
  EXPECT_EQ(spy::flash_timer(), nullptr);
  ui_destroy_device("spyflash");
}

// How values are written and when they count as modified.
TEST(SpyValues, EnumeratedNamesEscapesAndDefaults) {
  struct Named {
    const char* attribute;
    int value;
    const char* name;
  };
  for (const Named& n : {Named{"SelectionPolicy", 3, "UI_MULTIPLE_SELECT"}, Named{"SelectionPolicy", 7, nullptr},
                         Named{"RowSelectionPolicy", 5, "UI_TREE_SPARSE_SELECT"}, Named{"DialogStyle", 4,
                         "UI_MESSAGE_MODELESS"}, Named{"_PowerState", 0, "0"}, Named{"Orientation", -1, nullptr},
                         Named{"Rows", 1, nullptr}}) {
    const char* got = spy::enum_value_name(n.attribute, n.value);
    EXPECT_EQ(got != nullptr ? std::string(got) : "null", n.name != nullptr ? n.name : "null") << n.attribute;
  }
  EXPECT_EQ(spy::escape_text(u"say \"hi\"\n\tC:\\x\x1a\a"), u"say \\\"hi\\\"\\n\\tC:\\\\x\\z\\a");
  EXPECT_EQ(spy::escape_text(u"plain"), u"plain");
}

// A List whose policy differs from its class, a label with a newline and
// a quote, and an InputPanel holding a Double.
DBHandle props_dialog(const std::string& name) {
  const std::string text = "(Dialog " + name + " (Components (List lst) (Label lb) (InputPanel ip)) (Resources"
      " (lst.SelectionPolicy 3) (lst.Names \"a\" \"b\") (lst.Labels \"A\" \"B\") (lb.Label \"one line\")"
      " (ip.InputType 3) (ip.Double 1.5) (.Layout (Grid (Rows 1 1 1) (Cols 1) lst lb ip))))";
  if (ui_create_device_from_string(name.c_str(), (name + ".res").c_str(), text.c_str()) != 0) return DB_HANDLE_ERROR;
  ui_manage_device(name.c_str());
  return _ui_krn_global_device_hash_find(name.c_str());
}

std::vector<std::u16string> attribute_rows(const char* list = "attributes") {
  int count = 0;
  char16_t** labels = nullptr;
  std::vector<std::u16string> out;
  ui_global_do_operation(UI_global_push_inquire_frame_Op);
  if (ui_retrieve(kSpy, list, UI_labels_Attr, &count, &labels, 0) == 0) {
    for (int i = 0; i < count; ++i) out.emplace_back(labels[i] != nullptr ? labels[i] : u"");
  }
  ui_global_do_operation(UI_global_free_inquire_frame_Op);
  return out;
}

std::u16string widen_ascii(const std::string& n) { return std::u16string(n.begin(), n.end()); }
bool has_row(const std::vector<std::u16string>& rows, const std::u16string& row) {
  return std::find(rows.begin(), rows.end(), row) != rows.end();
}

TEST_P(SpyTest, TheAdvancedViewListsModifiedAttributesAsText) {
  const DBHandle d = props_dialog("spyprops");
  ASSERT_NE(d, DB_HANDLE_ERROR) << capture_.text();
  ASSERT_EQ(ui_add_action("spyprops", "lst", UI_Select_Action, [](void*, void*) {}, nullptr, nullptr), 0);
  reveal(std::string(db_key_path(d)) + "/lst");
  press("advanced");
  // The callbacks' functions are named only once asked for; windows opened
  // later name them at once.
  ASSERT_EQ(ui_action_is_set(kSpy, "actions", UI_Activate_Action), 1);
  EXPECT_EQ(attribute_rows("actions"),
            (std::vector<std::u16string>{u"UI_SELECT_ACTION\t<Unavailable, double-click here to show>"}));
  press("actions");
  const std::vector<std::u16string> named = attribute_rows("actions");
  ASSERT_EQ(named.size(), 1u);
  EXPECT_EQ(named[0].find(u"Unavailable"), std::u16string::npos) << "now named";
  EXPECT_EQ(ui_action_is_set(kSpy, "actions", UI_Activate_Action), 0);
  const std::vector<std::u16string> rows = attribute_rows();
  EXPECT_TRUE(has_row(rows, u"SelectionPolicy\tUI_MULTIPLE_SELECT")) << rows.size();
  const DBHandle lst = _ui_krn_find_in_device(d, "lst");
  EXPECT_EQ(spy::attr_is_default(lst, UI_selection_policy_Attr, 3, 0), 0);
  EXPECT_EQ(spy::attr_is_default(lst, UI_width_group_Attr, -32768, 0), 1) << "an unused group is no change";
  EXPECT_EQ(spy::attr_is_default(lst, UI_managed_Attr, 12345, 0), 1);
  EXPECT_TRUE(has_row(rows, u"Names\t2 items"));
  EXPECT_FALSE(has_row(rows, u"Sensitive\t\x01" u"1\x02")) << "the class default is left out";
  ASSERT_EQ(ui_modify(kSpy, "show_all", UI_set_Attr, 1, 0), 0);
  press("show_all");
  const std::vector<std::u16string> all = attribute_rows();
  EXPECT_GT(all.size(), rows.size());
  EXPECT_TRUE(has_row(all, u"Sensitive\t\x01" u"1\x02")) << "a boolean shows its check-box symbol";
  ui_modify(kSpy, "show_all", UI_set_Attr, 0, 0);
  ASSERT_EQ(ui_modify("spyprops", "lb", UI_label_Attr, u"two\nlines \"q\"", 0), 0);
  reveal(std::string(db_key_path(d)) + "/lb");
  EXPECT_TRUE(has_row(attribute_rows(), u"Label\t\"two\\nlines \\\"q\\\"\""));
  press("simple");
  ui_destroy_device("spyprops");
}

// The editor, answered from inside its own loop.
struct EditorScript {
  double value = 0.0;
  const char* button = "ok_button";
  bool open_after = false;
};
EditorScript g_script;

void answer_editor() {
  ui_modify("uispy_attr_mod_dlg", "scalar_input", UI_double_Attr, &g_script.value, 0);
  ui_push_action("uispy_attr_mod_dlg", g_script.button, UI_Activate_Action);
  if (std::string(g_script.button) == "apply_button") {
    pubapi_tests::soon([] {
      g_script.open_after = exists("uispy_attr_mod_dlg", "uispy_attr_mod_dlg");
      ui_push_action("uispy_attr_mod_dlg", "cancel_button", UI_Activate_Action);
    });
  }
}

TEST_P(SpyTest, TheEditorSetsAFloatWithOkAndKeepsOpenWithApply) {
  const DBHandle d = props_dialog("spyedit");
  ASSERT_NE(d, DB_HANDLE_ERROR) << capture_.text();
  const DBHandle ip = _ui_krn_find_in_device(d, "ip");
  reveal(std::string(db_key_path(d)) + "/ip");
  press("advanced");
  ASSERT_TRUE(has_row(attribute_rows(), u"Double\t1.5"));
  struct Edit {
    const char* button;
    double value;
    bool open_after;
  };
  for (const Edit& e : {Edit{"ok_button", 2.5, false}, Edit{"apply_button", 4.25, true}}) {
    SCOPED_TRACE(e.button);
    g_script = EditorScript{e.value, e.button, !e.open_after};
    const std::string id = std::to_string(UI_double_Attr);
    const char* one[] = {id.c_str()};
    ASSERT_EQ(ui_modify(kSpy, "attributes", UI_selected_names_Attr, 1, one, 0), 0);
    pubapi_tests::soon(answer_editor);
    press("attr_modify");
    double now = 0.0;
    ASSERT_EQ(ui_inquire("spyedit", "ip", UI_double_Attr, &now, 0), 0);
    EXPECT_EQ(now, e.value);
    EXPECT_EQ(_ui_attr_retrieve_double(spy::cached_component("spyedit", "ip"), UI_double_Attr), e.value)
        << "the cache copy is renewed";
    EXPECT_TRUE(has_row(attribute_rows(), e.value == 2.5 ? u"Double\t2.5" : u"Double\t4.25"));
    if (e.open_after) {
      EXPECT_TRUE(g_script.open_after) << "Apply leaves the editor open";
    }
    EXPECT_FALSE(exists("uispy_attr_mod_dlg", "uispy_attr_mod_dlg"));
  }
  (void)ip;
  // An array shows its elements and OK leaves it as it was.
  reveal(std::string(db_key_path(d)) + "/lst");
  g_script = EditorScript{0.0, "ok_button", false};
  const std::string names = std::to_string(UI_names_Attr);
  const char* one[] = {names.c_str()};
  ASSERT_EQ(ui_modify(kSpy, "attributes", UI_selected_names_Attr, 1, one, 0), 0);
  pubapi_tests::soon([] {
    g_script.open_after = true;
    char* page = nullptr;
    ui_inquire("uispy_attr_mod_dlg", "value_tab", UI_selected_name_Attr, &page, 0);
    g_script.button = page != nullptr && std::string(page) == "array_page" ? "array" : "scalar";
    ui_free(UI_selected_name_Attr, &page, 0);
    ui_push_action("uispy_attr_mod_dlg", "ok_button", UI_Activate_Action);
  });
  press("attr_modify");
  EXPECT_TRUE(g_script.open_after);
  EXPECT_STREQ(g_script.button, "array");
  EXPECT_TRUE(has_row(attribute_rows(), u"Names\t2 items"));
  press("simple");
  ui_destroy_device("spyedit");
}

// ---- Links, images and items of the component page ---------------------------------

std::vector<std::string> selected();

std::u16string text_of(const char* control, int attribute) {
  char16_t* text = nullptr;
  ui_inquire(kSpy, control, attribute, &text, 0);
  std::u16string out = text != nullptr ? text : u"";
  ui_free(attribute, &text, 0);
  return out;
}

std::string narrow_of(const char* control, int attribute) {
  char* text = nullptr;
  ui_inquire(kSpy, control, attribute, &text, 0);
  std::string out = text != nullptr ? text : "";
  ui_free(attribute, &text, 0);
  return out;
}

TEST_P(SpyTest, TheSimpleViewLeadsToLinkedKeysImagesAndStyles) {
  // Every control the window has is bound to a handler of its own.
  for (const char* control : {"resource", "prev", "next", "child_menu", "popup_menu", "style", "action_copy"})
    EXPECT_EQ(ui_action_is_set(kSpy, control, UI_Activate_Action), 1) << control;
  for (const char* area : {"icon", "cursor"}) EXPECT_EQ(ui_action_is_set(kSpy, area, UI_LButtonActivate_Action), 1);
  const int style = _ui_style_load_file("spylinks.sdf", 0, -1, "[PushButton]\nBGColor = Blue\n");
  ASSERT_GT(style, 0) << capture_.text();
  const std::string style_name = _ui_style_name(style);
  const std::string text =
      "(Dialog spylinks (Components (PushButton first) (PushButton mid) (PushButton last))"
      " (Resources (first.Label \"1\") (mid.Label \"2\") (last.Label \"3\") (mid.PopupMenu \"mid_menu\")"
      " (mid.Bitmap \"UI host image\") (mid.Cursor \"UI dir open image\") (mid.Style \"" + style_name + "\")"
      " (.Layout (Grid (Rows 1) (Cols 1 1 1) first mid last))))"
      "(MenuPane mid_menu (Components (PushButton entry)) (Resources (entry.Label \"e\")))";
  ASSERT_EQ(ui_create_device_from_string("spylinks", "spylinks.res", text.c_str()), 0) << capture_.text();
  ui_manage_device("spylinks");
  const DBHandle d = _ui_krn_global_device_hash_find("spylinks");
  const std::string mid = std::string(db_key_path(d)) + "/mid";
  reveal(mid);
  ASSERT_EQ(page(), "component_prop");
  EXPECT_EQ(text_of("prev", UI_label_Attr), u"first");
  EXPECT_EQ(text_of("next", UI_label_Attr), u"last");
  EXPECT_EQ(text_of("popup_menu", UI_label_Attr), u"mid_menu");
  EXPECT_EQ(text_of("child_menu", UI_label_Attr), u"");
  EXPECT_EQ(text_of("style", UI_label_Attr), widen_ascii(style_name));
  EXPECT_EQ(text_of("icon", UI_help_text_Attr), u"UI host image");
  EXPECT_EQ(narrow_of("icon", UI_cursor_Attr), "UI link cursor image");
  EXPECT_EQ(text_of("cursor", UI_help_text_Attr), u"UI dir open image");
  // A link leads to its key, the icon to its image, the style button to its
  // style's node (which has no page of its own).
  press("prev");
  EXPECT_EQ(selected(), (std::vector<std::string>{std::string(db_key_path(d)) + "/first"}));
  EXPECT_EQ(text_of("icon", UI_help_text_Attr), u"") << "the first button has no image";
  EXPECT_EQ(narrow_of("icon", UI_cursor_Attr), "");
  reveal(mid);
  ASSERT_EQ(ui_push_action(kSpy, "icon", UI_LButtonActivate_Action), 0);
  run_queue();
  EXPECT_EQ(selected(), (std::vector<std::string>{db_key_path(_ui_krn_image_find("UI host image"))}));
  EXPECT_EQ(page(), "image_prop");
  reveal(mid);
  press("style");
  EXPECT_EQ(selected(), (std::vector<std::string>{"/UI/UI_KERNEL/UI_STYLES/" + style_name}));
  EXPECT_EQ(page(), "no_prop");
  ui_destroy_device("spylinks");
  _ui_style_unload_named("spylinks.sdf");
}

TEST_P(SpyTest, CopyPutsTheSelectedCallbacksFunctionOnTheClipboard) {
  const DBHandle d = props_dialog("spycopy");
  ASSERT_NE(d, DB_HANDLE_ERROR) << capture_.text();
  ASSERT_EQ(ui_add_action("spycopy", "lst", UI_Select_Action, [](void*, void*) {}, nullptr, nullptr), 0);
  reveal(std::string(db_key_path(d)) + "/lst");
  press("advanced");
  const std::vector<std::u16string> rows = attribute_rows("actions");
  ASSERT_EQ(rows.size(), 1u);
  ASSERT_EQ(rows[0].rfind(u"UI_SELECT_ACTION\t", 0), 0u);
  int shown = 1;
  ui_inquire(kSpy, "item_attributes", UI_visible_Attr, &shown, 0);
  EXPECT_EQ(shown, 0) << "no item picked, no item list";
  const char* one[] = {"0"};
  ASSERT_EQ(ui_modify(kSpy, "actions", UI_selected_names_Attr, 1, one, 0), 0);
  press("action_copy");
  char16_t* copied = nullptr;
  ASSERT_EQ(ui_get_clipboard(UI_CLIPBOARD_TEXT, &copied), 0) << capture_.text();
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(std::u16string(copied), rows[0].substr(rows[0].find(u'\t') + 1));
  freemem(copied);
  press("simple");
  ui_destroy_device("spycopy");
}

// ---- Finder and focus report -------------------------------------------------------

constexpr const char* kFinder = "UI Spy Find Component";

struct FinderScript {
  std::string handle;
  std::u16string device, component;
  std::u16string warning;
  bool warned = false;
};
FinderScript g_finder;

void answer_warning() {
  char16_t* text = nullptr;
  ui_inquire("UI Message Dialog", "message", UI_label_Attr, &text, 0);
  g_finder.warning = text != nullptr ? text : u"";
  ui_free(UI_label_Attr, &text, 0);
  g_finder.warned = true;
  ui_push_action("UI Message Dialog", "ok", UI_Activate_Action);
  // The finder stays open for Cancel.
  pubapi_tests::soon([] { ui_push_action(kFinder, "cancel", UI_Activate_Action); });
}

void fill_finder() {
  ui_modify(kFinder, "handle", UI_string_Attr, g_finder.handle.c_str(), 0);
  ui_modify(kFinder, "device", UI_value_Attr, g_finder.device.c_str(), 0);
  ui_modify(kFinder, "component", UI_value_Attr, g_finder.component.c_str(), 0);
  ui_push_action(kFinder, "ok", UI_Activate_Action);
  pubapi_tests::soon([] {
    if (exists("UI Message Dialog", "UI Message Dialog")) answer_warning();
  });
}

std::vector<std::string> selected() {
  const DBHandle t = _ui_krn_find_in_device(_ui_krn_global_device_hash_find(kSpy), "db");
  const int n = _ui_attr_count(t, UI_selected_names_Attr);
  auto** names = static_cast<char**>(_ui_attr_retrieve_ptr(t, UI_selected_names_Attr));
  std::vector<std::string> out;
  for (int i = 0; names != nullptr && i < n; ++i) out.emplace_back(names[i]);
  return out;
}

TEST_P(SpyTest, ATypedHandleWinsOverTheNamesAndABadOneWarns) {
  ASSERT_NE(props_dialog("spyfind"), DB_HANDLE_ERROR) << capture_.text();
  const DBHandle lb = _ui_mgr_find_component("spyfind", "lb");
  char hex[16];
  std::snprintf(hex, sizeof hex, "%08X", static_cast<unsigned>(lb));
  g_finder = FinderScript{hex, u"spyfind", u"ip", u"", false};
  pubapi_tests::soon(fill_finder);
  press("find");
  EXPECT_FALSE(g_finder.warned);
  EXPECT_FALSE(exists(kFinder, kFinder));
  EXPECT_EQ(selected(), (std::vector<std::string>{db_key_path(lb)}));
  EXPECT_EQ(page(), "component_prop");
  // No such handle and no such names: the warning, and the finder stays.
  g_finder = FinderScript{"zz", u"nosuch", u"nothing", u"", false};
  pubapi_tests::soon(fill_finder);
  press("find");
  EXPECT_TRUE(g_finder.warned);
  EXPECT_EQ(g_finder.warning,
            u"The specified component handle is not valid.\nPlease enter a valid handle or use the Finder Tool to "
            u"select a component.");
  EXPECT_EQ(selected(), (std::vector<std::string>{db_key_path(lb)})) << "Cancel picks nothing";
  ui_destroy_device("spyfind");
}

TEST_P(SpyTest, TheHotKeyOverAComponentShowsItWithoutTheFinder) {
  if (GetParam() == Mode::none) GTEST_SKIP() << "no pointer without graphics";
  ASSERT_NE(props_dialog("spyhot"), DB_HANDLE_ERROR) << capture_.text();
  const DBHandle ip = _ui_mgr_find_component("spyhot", "ip");
  int at[4] = {0, 0, 0, 0};
  ASSERT_EQ(ui_do_operation("spyhot", "ip", UI_get_comp_screen_rect_Op, at), 0);
  ASSERT_EQ(ui_do_operation("UI Desktop", "UI Desktop", UI_set_cursor_pos_Op, at[0] + 3, at[1] + 3), 0);
  ASSERT_EQ(ui_push_action("UI Desktop", "spy hotkey", UI_Activate_Action), 0);
  run_queue();
  EXPECT_FALSE(exists(kFinder, kFinder));
  EXPECT_EQ(selected(), (std::vector<std::string>{db_key_path(ip)})) << capture_.text();
  ui_destroy_device("spyhot");
}

TEST_P(SpyTest, TheHotKeyOverAListItemListsThatItemsAttributes) {
  if (GetParam() == Mode::none) GTEST_SKIP() << "no pointer without graphics";
  ASSERT_NE(props_dialog("spyitem"), DB_HANDLE_ERROR) << capture_.text();
  int at[4] = {0, 0, 0, 0};
  ASSERT_EQ(ui_do_operation("spyitem", "lst", UI_get_comp_screen_rect_Op, at), 0);
  // The second row of the list.
  int row[4] = {0, 0, 0, 0};
  ASSERT_EQ(ui_do_operation("spyitem", "lst", UI_item_inquire_Op, "b", UI_rectangle_Attr, row, 0), 0);
  ASSERT_GT(row[3], 0);
  ASSERT_EQ(ui_do_operation("UI Desktop", "UI Desktop", UI_set_cursor_pos_Op, at[0] + row[0] + 2,
                            at[1] + row[1] + row[3] / 2),
            0);
  ASSERT_EQ(ui_push_action("UI Desktop", "spy hotkey", UI_Activate_Action), 0);
  run_queue();
  const DBHandle lst = _ui_mgr_find_component("spyitem", "lst");
  ASSERT_EQ(selected(), (std::vector<std::string>{db_key_path(lst)})) << capture_.text();
  press("advanced");
  int shown = 0;
  ui_inquire(kSpy, "item_attributes", UI_visible_Attr, &shown, 0);
  EXPECT_EQ(shown, 1);
  const std::vector<std::u16string> items = attribute_rows("item_attributes");
  EXPECT_TRUE(has_row(items, u"Name\t\"b\"")) << items.size();
  EXPECT_TRUE(has_row(items, u"Label\t\"B\""));
  EXPECT_TRUE(has_row(items, u"Index\t1"));
  EXPECT_TRUE(std::is_sorted(items.begin(), items.end()));
  press("simple");
  ui_destroy_device("spyitem");
}

// ---- The finder's drag -----------------------------------------------------------------

// What the finder showed while a script dragged its tool.
struct DragSeen {
  bool shadow_during = false, shadow_after = true;
  std::string cursor;  // the shadow's drag cursor
  uint32_t tool_idle = 0, tool_dropped = 0;
  std::u16string device_over_target, component_over_target;
  std::string item_over_target;
  uint32_t corner_before = 0, corner_outlined = 0, corner_left = 0, corner_dropped = 0;
  std::u16string device_over_spy;
};
DragSeen g_drag;

std::u16string finder_text(const char* field) {
  char16_t* text = nullptr;
  ui_inquire(kFinder, field, UI_value_Attr, &text, 0);
  std::u16string out = text != nullptr ? text : u"";
  ui_free(UI_value_Attr, &text, 0);
  return out;
}
std::string finder_string(const char* field) {
  char* text = nullptr;
  ui_inquire(kFinder, field, UI_string_Attr, &text, 0);
  std::string out = text != nullptr ? text : "";
  ui_free(UI_string_Attr, &text, 0);
  return out;
}

// A window's picture as the window system holds it, at a screen point.
uint32_t pixel_at(HWND top, POINT at) {
  plat::Pixels px;
  if (!plat::window_pixels(top, false, px)) return 0xDEAD;
  ScreenToClient(top, &at);
  if (at.x < 0 || at.y < 0 || at.x >= px.width || at.y >= px.height) return 0xDEAD;
  return px.argb[static_cast<size_t>(at.y * px.width + at.x)] & 0xFFFFFF;
}
HWND dialog_window(const char* device) { return pubapi_tests::window_of(_ui_mgr_find_component(device, device)); }
void pointer_to(POINT at) {
  plat::inject_mouse_move(at.x, at.y);
  ui_sub_loop();
}

void drag_tool() {
  // The tool's hot spot, in its own drawing window.
  const auto* parts = static_cast<ui_drawarea_parts_t*>(
      _ui_attr_retrieve_ptr(_ui_mgr_find_component(kFinder, "tool"), UI_class_parts_Attr));
  POINT hot{15, 16};
  ClientToScreen(static_cast<HWND>(parts->drawing), &hot);
  const RECT lst = pubapi_tests::on_screen_in(_ui_mgr_find_component("spydrag", "lst"),
                                              _ui_mgr_find_component("spydrag", "spydrag"));
  int row[4] = {0, 0, 0, 0};
  ui_do_operation("spydrag", "lst", UI_item_inquire_Op, "b", UI_rectangle_Attr, row, 0);
  const POINT on_b{lst.left + row[0] + 3, lst.top + row[1] + row[3] / 2};
  const POINT corner{lst.left, lst.top};
  RECT spy{};
  GetWindowRect(dialog_window(kSpy), &spy);
  const POINT on_spy{spy.right - 20, spy.bottom - 20};
  ui_sub_loop();
  g_drag.tool_idle = pixel_at(dialog_window(kFinder), hot);
  g_drag.corner_before = pixel_at(dialog_window("spydrag"), corner);
  pointer_to(hot);
  plat::inject_button(VK_LBUTTON, true);
  ui_sub_loop();
  g_drag.shadow_during = exists(kFinder, "shadow");
  char* cursor = nullptr;
  ui_inquire(kFinder, "shadow", UI_drag_cursor_Attr, &cursor, 0);
  g_drag.cursor = cursor != nullptr ? cursor : "";
  ui_free(UI_drag_cursor_Attr, &cursor, 0);
  // Over the list's second row: the list, its item and its outline.
  pointer_to({on_b.x - 1, on_b.y});
  pointer_to(on_b);
  g_drag.device_over_target = finder_text("device");
  g_drag.component_over_target = finder_text("component");
  g_drag.item_over_target = finder_string("item");
  g_drag.corner_outlined = pixel_at(dialog_window("spydrag"), corner);
  // Over the inspector: nothing.
  pointer_to({on_spy.x - 1, on_spy.y});
  pointer_to(on_spy);
  g_drag.device_over_spy = finder_text("device");
  g_drag.corner_left = pixel_at(dialog_window("spydrag"), corner);
  pointer_to({on_b.x - 1, on_b.y});
  pointer_to(on_b);
  plat::inject_button(VK_LBUTTON, false);
  ui_sub_loop();
  g_drag.shadow_after = exists(kFinder, "shadow");
  g_drag.tool_dropped = pixel_at(dialog_window(kFinder), hot);
  g_drag.corner_dropped = pixel_at(dialog_window("spydrag"), corner);
  ui_push_action(kFinder, "ok", UI_Activate_Action);
}

TEST_P(SpyTest, DraggingTheFinderToolOutlinesAndPicksWhatIsUnderIt) {
  if (GetParam() == Mode::none) GTEST_SKIP() << "no pointer without graphics";
  ASSERT_EQ(ui_create_device_from_string(
                "spydrag", "spydrag.res",
                "(Dialog spydrag (Components (List lst)) (Resources (.X_Pos 1400) (.Y_Pos 60) (lst.Names \"a\" \"b\")"
                " (lst.Labels \"A\" \"B\") (.Layout (Grid (Rows 1) (Cols 1) lst))))"),
            0);
  ui_manage_device("spydrag");
  g_drag = DragSeen{};
  pubapi_tests::soon(drag_tool);
  press("find");
  EXPECT_FALSE(exists(kFinder, kFinder));
  EXPECT_TRUE(g_drag.shadow_during);
  EXPECT_EQ(g_drag.cursor, "UI Spy Finder Tool Cursor");
  EXPECT_FALSE(g_drag.shadow_after);
  // The tool shows the cursor in it, and again after the drop.
  EXPECT_EQ(g_drag.tool_idle, 0u) << "the cursor's black centre";
  EXPECT_EQ(g_drag.tool_dropped, 0u);
  EXPECT_EQ(g_drag.device_over_target, u"spydrag");
  EXPECT_EQ(g_drag.component_over_target, u"lst");
  EXPECT_EQ(g_drag.item_over_target, "b");
  EXPECT_EQ(g_drag.corner_outlined, g_drag.corner_before ^ 0xFFFFFFu) << "the outline inverts the list's edge";
  EXPECT_EQ(g_drag.device_over_spy, u"") << "the inspector is never picked";
  EXPECT_EQ(g_drag.corner_left, g_drag.corner_before);
  EXPECT_EQ(g_drag.corner_dropped, g_drag.corner_before) << "the drop clears the outline";
  const DBHandle lst = _ui_mgr_find_component("spydrag", "lst");
  EXPECT_EQ(selected(), (std::vector<std::string>{db_key_path(lst)})) << capture_.text();
  press("advanced");
  EXPECT_TRUE(has_row(attribute_rows("item_attributes"), u"Name\t\"b\"")) << "the item dropped on";
  press("simple");
  ui_destroy_device("spydrag");
}

// Menus under the dragged tool open so that what lies in them can be
// picked: a menu bar entry held over opens its menu, another entry swaps
// it, and the drop closes them all. The drag keeps the pointer meanwhile.
struct MenuDragSeen {
  std::vector<std::string> bar_held_over_file, bar_held_over_edit, bar_after;
  bool shadow_with_file_open = false, shadow_with_edit_open = false;
  std::u16string over_open, over_deep, over_cut, dropped_on, over_hint;
  bool pop_shown = false, shadow_with_pop_open = false, pop_shown_after = true;
  bool file_shown = false, more_shown = false, file_shown_after_swap = true, more_shown_after_swap = true,
       edit_shown = false, edit_shown_after = true;
};
MenuDragSeen g_menu_drag;

std::vector<std::string> bar_selection() {
  int count = 0;
  char** names = nullptr;
  std::vector<std::string> out;
  if (ui_inquire("spymenu", "bar", UI_selected_names_Attr, &count, &names, 0) != 0) return {"<none>"};
  for (int i = 0; i < count; ++i) {
    out.emplace_back(names[i]);
    freemem(names[i]);
  }
  freemem(names);
  return out;
}

bool shown(const char* menu) {
  const DBHandle m = _ui_mgr_find_component("spymenu", menu);
  HWND w = pubapi_tests::window_of(m);
  return w != nullptr && IsWindowVisible(w) != FALSE;
}

POINT screen_centre(const char* name, const char* device = "spymenu") {
  int at[4] = {0, 0, 0, 0};
  ui_do_operation(device, name, UI_get_comp_screen_rect_Op, at);
  return {at[0] + at[2] / 2, at[1] + at[3] / 2};
}

POINT title_centre(const char* entry) {
  int bar[4] = {0, 0, 0, 0}, title[4] = {0, 0, 0, 0};
  ui_do_operation("spymenu", "bar", UI_get_comp_screen_rect_Op, bar);
  ui_do_operation("spymenu", "bar", UI_get_item_rect_Op, entry, title);
  return {bar[0] + title[0] + title[2] / 2, bar[1] + title[1] + title[3] / 2};
}

// Holds the pointer still until the finder's menu timer is due.
void hold() {
  plat::advance_clock(600);
  ui_sub_loop();
}

void drag_through_menus() {
  const auto* parts = static_cast<ui_drawarea_parts_t*>(
      _ui_attr_retrieve_ptr(_ui_mgr_find_component(kFinder, "tool"), UI_class_parts_Attr));
  POINT hot{15, 16};
  ClientToScreen(static_cast<HWND>(parts->drawing), &hot);
  ui_sub_loop();
  pointer_to(hot);
  plat::inject_button(VK_LBUTTON, true);
  ui_sub_loop();
  const POINT file = title_centre("file");
  pointer_to({file.x - 1, file.y});
  pointer_to(file);
  hold();
  g_menu_drag.bar_held_over_file = bar_selection();
  g_menu_drag.file_shown = shown("file");
  g_menu_drag.shadow_with_file_open = exists(kFinder, "shadow");
  const POINT open = screen_centre("open");
  pointer_to({open.x - 1, open.y});
  pointer_to(open);
  g_menu_drag.over_open = finder_text("component");
  // A cascade held over opens its menu beside it.
  const POINT more = screen_centre("more");
  pointer_to({more.x - 1, more.y});
  pointer_to(more);
  hold();
  g_menu_drag.more_shown = shown("moremenu");
  const POINT deep = screen_centre("deep");
  pointer_to({deep.x - 1, deep.y});
  pointer_to(deep);
  g_menu_drag.over_deep = finder_text("component");
  const POINT edit = title_centre("edit");
  pointer_to({edit.x - 1, edit.y});
  pointer_to(edit);
  hold();
  g_menu_drag.bar_held_over_edit = bar_selection();
  g_menu_drag.file_shown_after_swap = shown("file");
  g_menu_drag.more_shown_after_swap = shown("moremenu");
  g_menu_drag.edit_shown = shown("edit");
  g_menu_drag.shadow_with_edit_open = exists(kFinder, "shadow");
  const POINT cut = screen_centre("cut");
  pointer_to({cut.x - 1, cut.y});
  pointer_to(cut);
  g_menu_drag.over_cut = finder_text("component");
  plat::inject_button(VK_LBUTTON, false);
  ui_sub_loop();
  g_menu_drag.bar_after = bar_selection();
  g_menu_drag.edit_shown_after = shown("edit");
  g_menu_drag.dropped_on = finder_text("component");
  // The right button opens the popup menu of what it is held over.
  pointer_to(hot);
  plat::inject_button(VK_RBUTTON, true);
  ui_sub_loop();
  const POINT filler = screen_centre("filler");
  pointer_to({filler.x - 1, filler.y});
  pointer_to(filler);
  hold();
  g_menu_drag.pop_shown = shown("pop");
  g_menu_drag.shadow_with_pop_open = exists(kFinder, "shadow");
  const POINT hint = screen_centre("hint");
  pointer_to({hint.x - 1, hint.y});
  pointer_to(hint);
  g_menu_drag.over_hint = finder_text("component");
  plat::inject_button(VK_RBUTTON, false);
  ui_sub_loop();
  g_menu_drag.pop_shown_after = shown("pop");
  ui_push_action(kFinder, "ok", UI_Activate_Action);
}

TEST_P(SpyTest, MenusUnderTheDraggedToolOpenAndTheDropClosesThem) {
  if (GetParam() == Mode::none) GTEST_SKIP() << "no pointer and no timers without graphics";
  ASSERT_EQ(ui_create_device_from_string(
                "spymenu", "spymenu.res",
                "(Dialog spymenu (Components (MenuBar bar file edit) (Label filler))"
                " (Resources (.X_Pos 1400) (.Y_Pos 300) (filler.Label \"..........\") (filler.PopupMenu \"pop\")"
                " (.Layout (Grid (Rows 0 1) (Cols 1) bar filler))))"
                "(MenuPane file (Components (PushButton open) (CascadeButton more moremenu))"
                " (Resources (.Label \"File\") (open.Label \"Open\") (more.Label \"More\")))"
                "(MenuPane moremenu (Components (PushButton deep)) (Resources (deep.Label \"Deep\")))"
                "(MenuPane pop (Components (PushButton hint)) (Resources (hint.Label \"Hint\")))"
                "(MenuPane edit (Components (PushButton cut)) (Resources (.Label \"Edit\") (cut.Label \"Cut\")))"),
            0);
  ui_manage_device("spymenu");
  g_menu_drag = MenuDragSeen{};
  plat::use_virtual_clock(true);
  pubapi_tests::soon(drag_through_menus);
  press("find");
  plat::use_virtual_clock(false);
  EXPECT_EQ(g_menu_drag.bar_held_over_file, std::vector<std::string>{"file"});
  EXPECT_TRUE(g_menu_drag.file_shown);
  EXPECT_TRUE(g_menu_drag.shadow_with_file_open) << "opening the menu kept the drag";
  EXPECT_EQ(g_menu_drag.over_open, u"open") << "a component inside the open menu";
  EXPECT_TRUE(g_menu_drag.more_shown);
  EXPECT_EQ(g_menu_drag.over_deep, u"deep");
  EXPECT_EQ(g_menu_drag.bar_held_over_edit, std::vector<std::string>{"edit"});
  EXPECT_FALSE(g_menu_drag.file_shown_after_swap);
  EXPECT_FALSE(g_menu_drag.more_shown_after_swap);
  EXPECT_TRUE(g_menu_drag.edit_shown);
  EXPECT_TRUE(g_menu_drag.shadow_with_edit_open);
  EXPECT_EQ(g_menu_drag.over_cut, u"cut");
  EXPECT_EQ(g_menu_drag.bar_after, std::vector<std::string>{}) << "the drop closes the menus";
  EXPECT_FALSE(g_menu_drag.edit_shown_after);
  EXPECT_EQ(g_menu_drag.dropped_on, u"cut");
  EXPECT_TRUE(g_menu_drag.pop_shown);
  EXPECT_TRUE(g_menu_drag.shadow_with_pop_open) << "opening the popup kept the drag";
  EXPECT_EQ(g_menu_drag.over_hint, u"hint");
  EXPECT_FALSE(g_menu_drag.pop_shown_after);
  const DBHandle hint = _ui_mgr_find_component("spymenu", "hint");
  EXPECT_EQ(selected(), (std::vector<std::string>{db_key_path(hint)})) << capture_.text();
  ui_destroy_device("spymenu");
}

// In text mode an option menu held over shows its list, and the drag goes
// on over it.
struct ListDragSeen {
  int shown_held = 0, shown_after = 1;
  bool shadow_with_list_open = false;
};
ListDragSeen g_list_drag;

void drag_text_tool_over_option_menu() {
  const auto* parts = static_cast<ui_drawarea_parts_t*>(
      _ui_attr_retrieve_ptr(_ui_mgr_find_component(kFinder, "text_tool"), UI_class_parts_Attr));
  POINT hot{15, 16};
  ClientToScreen(static_cast<HWND>(parts->drawing), &hot);
  const DBHandle om = _ui_mgr_find_component("spylist", "choice");
  ui_sub_loop();
  pointer_to(hot);
  plat::inject_button(VK_LBUTTON, true);
  ui_sub_loop();
  const POINT on = screen_centre("choice", "spylist");
  pointer_to({on.x - 1, on.y});
  pointer_to(on);
  hold();
  g_list_drag.shown_held = _ui_attr_retrieve_int(om, UI_shown_Attr);
  g_list_drag.shadow_with_list_open = exists(kFinder, "shadow");
  plat::inject_button(VK_LBUTTON, false);
  ui_sub_loop();
  g_list_drag.shown_after = _ui_attr_retrieve_int(om, UI_shown_Attr);
  ui_push_action(kFinder, "ok", UI_Activate_Action);
}

TEST_P(SpyTest, TheTextFindersDragShowsAnOptionMenusListAndTheDropClosesIt) {
  if (GetParam() == Mode::none) GTEST_SKIP() << "no pointer and no timers without graphics";
  ASSERT_EQ(ui_create_device_from_string("spylist", "spylist.res",
                                         "(Dialog spylist (Components (OptionMenu choice)) (Resources (.X_Pos 1400)"
                                         " (.Y_Pos 300) (choice.Names \"a\" \"b\") (choice.Labels \"A\" \"B\")"
                                         " (.Layout (Grid (Rows 1) (Cols 1) choice))))"),
            0);
  ui_manage_device("spylist");
  g_list_drag = ListDragSeen{};
  plat::use_virtual_clock(true);
  pubapi_tests::soon(drag_text_tool_over_option_menu);
  press("find_text");
  plat::use_virtual_clock(false);
  EXPECT_EQ(g_list_drag.shown_held, 1);
  EXPECT_TRUE(g_list_drag.shadow_with_list_open) << "showing the list kept the drag";
  EXPECT_EQ(g_list_drag.shown_after, 0) << "the drop closes the list";
  ui_destroy_device("spylist");
}

// The text finder over a label: its text and help text, where it lies,
// and no origins shown while text origins are not tracked.
struct TextSeen {
  std::u16string text, help;
  std::string device, rect;
  int origins_visible = -1;
};
TextSeen g_text;

void drag_text_tool() {
  const auto* parts = static_cast<ui_drawarea_parts_t*>(
      _ui_attr_retrieve_ptr(_ui_mgr_find_component(kFinder, "text_tool"), UI_class_parts_Attr));
  POINT hot{15, 16};
  ClientToScreen(static_cast<HWND>(parts->drawing), &hot);
  const RECT lb = pubapi_tests::on_screen_in(_ui_mgr_find_component("spytext", "lb"),
                                             _ui_mgr_find_component("spytext", "spytext"));
  const POINT on{(lb.left + lb.right) / 2, (lb.top + lb.bottom) / 2};
  ui_sub_loop();
  pointer_to(hot);
  plat::inject_button(VK_LBUTTON, true);
  ui_sub_loop();
  pointer_to({on.x - 1, on.y});
  pointer_to(on);
  char16_t* text = nullptr;
  ui_inquire(kFinder, "text", UI_wide_string_Attr, &text, 0);
  g_text.text = text != nullptr ? text : u"";
  ui_free(UI_wide_string_Attr, &text, 0);
  ui_inquire(kFinder, "help_text", UI_wide_string_Attr, &text, 0);
  g_text.help = text != nullptr ? text : u"";
  ui_free(UI_wide_string_Attr, &text, 0);
  g_text.device = finder_string("text_device");
  char16_t* rect = nullptr;
  ui_inquire(kFinder, "text_rect", UI_label_Attr, &rect, 0);
  g_text.rect = rect != nullptr ? std::string(rect, rect + std::char_traits<char16_t>::length(rect)) : "";
  ui_free(UI_label_Attr, &rect, 0);
  ui_inquire(kFinder, "text_origin", UI_visible_Attr, &g_text.origins_visible, 0);
  plat::inject_button(VK_LBUTTON, false);
  ui_sub_loop();
  ui_push_action(kFinder, "ok", UI_Activate_Action);
}

TEST_P(SpyTest, TheTextFinderShowsTheTextUnderTheToolAndWhereItLies) {
  if (GetParam() == Mode::none) GTEST_SKIP() << "no pointer without graphics";
  ASSERT_EQ(ui_create_device_from_string(
                "spytext", "spytext.res",
                "(Dialog spytext (Components (Label lb)) (Resources (.X_Pos 1400) (.Y_Pos 60)"
                " (lb.Label \"one \\\"line\\\"\") (lb.HelpText \"the help\") (.Layout (Grid (Rows 1) (Cols 1) lb))))"),
            0);
  ui_manage_device("spytext");
  g_text = TextSeen{};
  pubapi_tests::soon(drag_text_tool);
  press("find_text");
  EXPECT_FALSE(exists(kFinder, kFinder));
  EXPECT_EQ(g_text.text, u"one \\\"line\\\"") << "escaped";
  EXPECT_EQ(g_text.help, u"the help");
  EXPECT_EQ(g_text.device, "spytext");
  int at[4] = {0, 0, 0, 0};
  ASSERT_EQ(ui_do_operation("spytext", "lb", UI_get_comp_screen_rect_Op, at), 0);
  char want[96];
  std::snprintf(want, sizeof want, "(%d, %d)-(%d, %d) %dx%d", at[0], at[1], at[0] + at[2], at[1] + at[3], at[2], at[3]);
  EXPECT_EQ(g_text.rect, want);
  EXPECT_EQ(g_text.origins_visible, 0) << "text origins are not tracked";
  EXPECT_EQ(selected(), std::vector<std::string>{}) << "the text finder picks nothing";
  ui_destroy_device("spytext");
}

// Without a pointer the drag still starts and ends on the tool's and the
// shadow's actions, and a chosen name picks only outside the inspector.
void drag_by_actions() {
  ui_push_action(kFinder, "tool", UI_LButtonArm_Action);
  run_queue();
  g_drag.shadow_during = exists(kFinder, "shadow");
  ui_push_action(kFinder, "shadow", UI_Move_Action);
  run_queue();
  g_drag.device_over_spy = finder_text("device");
  ui_push_action(kFinder, "shadow", UI_LButtonDisarm_Action);
  run_queue();
  g_drag.shadow_after = exists(kFinder, "shadow");
  ui_modify(kFinder, "device", UI_value_Attr, u"spyshadow", 0);
  ui_modify(kFinder, "component", UI_value_Attr, u"lst", 0);
  ui_push_action(kFinder, "component", UI_Select_Action);
  run_queue();
  g_drag.device_over_target = finder_text("device");
  g_drag.item_over_target = finder_string("handle");
  ui_modify(kFinder, "device", UI_value_Attr, u"UI Spy", 0);
  ui_modify(kFinder, "component", UI_value_Attr, u"db", 0);
  ui_push_action(kFinder, "component", UI_Select_Action);
  run_queue();
  g_drag.component_over_target = finder_text("component") + u"|" + spy_tests::widen_ascii(finder_string("handle"));
  ui_push_action(kFinder, "cancel", UI_Activate_Action);
}

TEST_P(SpyTest, TheToolsDragEndsOnItsShadowAndTheInspectorIsNeverPicked) {
  ASSERT_EQ(ui_create_device_from_string("spyshadow", "spyshadow.res",
                                         "(Dialog spyshadow (Components (List lst)) (Resources (lst.Names \"a\")"
                                         " (.Layout (Grid (Rows 1) (Cols 1) lst))))"),
            0);
  ui_manage_device("spyshadow");
  g_drag = DragSeen{};
  pubapi_tests::soon(drag_by_actions);
  press("find");
  EXPECT_TRUE(g_drag.shadow_during);
  EXPECT_FALSE(g_drag.shadow_after);
  EXPECT_EQ(g_drag.device_over_spy, u"");
  EXPECT_EQ(g_drag.component_over_target, u"|") << "a component of the inspector is no pick";
  EXPECT_EQ(g_drag.device_over_target, u"spyshadow");
  char hex[16];
  std::snprintf(hex, sizeof hex, "%08X", static_cast<unsigned>(_ui_mgr_find_component("spyshadow", "lst")));
  EXPECT_EQ(g_drag.item_over_target, hex);
  ui_destroy_device("spyshadow");
}

struct FocusSeen {
  std::u16string text;
  int rows = 0;
};
FocusSeen g_focus;

TEST_P(SpyTest, TheFocusReportHasALinePerDialogAndAtMostSixteenRows) {
  std::vector<std::string> made;
  for (int i = 0; i < 17; ++i) {
    made.push_back("spyfocus" + std::to_string(i));
    ui_global_do_operation(UI_create_dialog_component_Op, made.back().c_str(), 0);
  }
  DBHandle* devices = nullptr;
  const int count = _ui_krn_get_devices(&devices);
  _ui_krn_free_device_list(&devices);
  g_focus = FocusSeen{};
  pubapi_tests::soon([] {
    char16_t* text = nullptr;
    ui_inquire("UI Spy Focus", "text", UI_value_Attr, &text, 0);
    g_focus.text = text != nullptr ? text : u"";
    ui_free(UI_value_Attr, &text, 0);
    ui_inquire("UI Spy Focus", "text", UI_rows_Attr, &g_focus.rows, 0);
    ui_push_action("UI Spy Focus", "ok", UI_Activate_Action);
  });
  press("show_focus");
  EXPECT_EQ(g_focus.rows, 16);
  EXPECT_EQ(std::count(g_focus.text.begin(), g_focus.text.end(), u'\n'), count);
  EXPECT_NE(g_focus.text.find(u"Focus in spyfocus0@spyfocus0, but component is DB_HANDLE_ERROR\n"),
            std::u16string::npos);
  EXPECT_NE(g_focus.text.find(u"Focus on db@UI Spy\n"), std::u16string::npos);
  EXPECT_FALSE(exists("UI Spy Focus", "UI Spy Focus"));
  for (const std::string& m : made) ui_destroy_device(m.c_str());
}

// ---- Pages ------------------------------------------------------------------------------

TEST(SpyTexts, ColoursEncodingsStylesSizesAndHotSpots) {
  struct Colour {
    int value;
    bool has;
    const char* text;
  };
  for (const Colour& c : {Colour{0, true, "UI_COLOR_BLACK"}, Colour{21, true, "UI_COLOR_WINDOW_TEXT"},
                          Colour{39, true, ""}, Colour{44, true, "UI_COLOR_INACTIVE_TITLEBAR_GRADIENT"},
                          Colour{130, true, "UI_USER_DEFINED_COLOR (2)"}, Colour{136, false, ""},
                          Colour{255, true, "UI_COLOR_TRANSPARENT"}, Colour{-1, true, "UI_BAD_COLOR"},
                          Colour{0x3030201, true, "UI_COLOR_TRANSPARENT_RGB (1, 2, 3)"},
                          Colour{0x10000FF, true, "UI_COLOR_RGB (255, 0, 0)"}, Colour{100, false, ""}}) {
    bool has = !c.has;
    EXPECT_EQ(spy::color_text(c.value, &has), c.text) << c.value;
    EXPECT_EQ(has, c.has) << c.value;
  }
  EXPECT_EQ(spy::encoding_name(0), "");
  EXPECT_EQ(spy::encoding_name(1 << 24), "Unicode (UTF-8)");
  EXPECT_EQ(spy::encoding_name(100 << 24 | 8), "Symbolic");
  EXPECT_EQ(spy::font_style_text(8 | 4), "Bold Italic");
  EXPECT_EQ(spy::font_style_text(0), "Regular");
  EXPECT_EQ(spy::font_style_text(47 << 24 | 2), "Condensed");
  EXPECT_EQ(spy::font_style_text(0xFFFFFF), "");
  EXPECT_EQ(spy::point_size_text(0.0), "Scalable");
  EXPECT_EQ(spy::point_size_text(11.6), "12 point");
  EXPECT_EQ(spy::hot_spot_text(35, 16), "(3, 2)");
  EXPECT_EQ(spy::hot_spot_text(-1, 16), "- n/a -");
  EXPECT_EQ(spy::hot_spot_text(3, 0), "- n/a -");
}

TEST_P(SpyTest, TheColourPageListsEveryNamedColourWithReadableText) {
  reveal("/UI/UI_KERNEL/UI_COLOR/UI_COLOR_CURRENT_COLORS");
  ASSERT_EQ(page(), "color_prop");
  ui_global_do_operation(UI_global_push_inquire_frame_Op);
  int count = 0, fg_count = 0;
  char16_t** labels = nullptr;
  int* fg = nullptr;
  ASSERT_EQ(ui_retrieve(kSpy, "color_colors", UI_labels_Attr, &count, &labels, UI_item_foreground_colors_Attr,
                        &fg_count, &fg, 0),
            0);
  ASSERT_EQ(count, 54) << "45 named, 8 user colours and the transparent one";
  ASSERT_EQ(fg_count, 54);
  EXPECT_EQ(std::u16string(labels[0]), u"0\t(0, 0, 0)\tUI_COLOR_BLACK");
  EXPECT_EQ(fg[0], 15) << "white text on black";
  EXPECT_EQ(std::u16string(labels[15]).substr(0, 3), u"15\t");
  EXPECT_EQ(fg[15], 0) << "black text on white";
  EXPECT_EQ(std::u16string(labels[38]).back(), u'\t') << "an unnamed entry";
  EXPECT_EQ(std::u16string(labels[53]), u"255\t- n/a -\tUI_COLOR_TRANSPARENT");
  ui_global_do_operation(UI_global_free_inquire_frame_Op);
  // The default fonts' page names each font.
  reveal("/UI/UI_KERNEL/UI_FONT");
  ASSERT_EQ(page(), "font_class_prop");
  char* font = nullptr;
  ui_inquire(kSpy, "font_default", UI_string_Attr, &font, 0);
  EXPECT_NE(font != nullptr ? std::string(font).find(" point") : std::string::npos, std::string::npos)
      << (font != nullptr ? font : "null");
  ui_free(UI_string_Attr, &font, 0);
}

std::string field(const char* name) {
  char* text = nullptr;
  ui_inquire(kSpy, name, UI_string_Attr, &text, 0);
  std::string out = text != nullptr ? text : "";
  ui_free(UI_string_Attr, &text, 0);
  return out;
}

TEST_P(SpyTest, AnImageShowsItsNameSizeAndFormat) {
  const std::string images = "/UI/UI_KERNEL/UI_IMAGE";
  reveal(images);
  press("expand_one");
  const std::vector<std::string> listed = children(images.c_str());
  ASSERT_FALSE(listed.empty());
  pick(listed[0]);
  ASSERT_EQ(page(), "image_prop");
  EXPECT_EQ(widen_ascii(field("image_name")), label(listed[0])) << "the node is labelled by the image's name";
  int w = 0, h = 0;
  char x = 0;
  EXPECT_EQ(std::sscanf(field("image_size").c_str(), "%d%c%d", &w, &x, &h), 3) << field("image_size");
  EXPECT_EQ(x, 'x');
  EXPECT_GT(w, 0);
}

// A cached font is listed by encoding, style and size; one without a
// style and size shows its page with the sample in the default font.
TEST_P(SpyTest, AScalableCachedFontShowsItsPage) {
  if (GetParam() == Mode::none) GTEST_SKIP() << "no fonts are opened without graphics";
  const std::string fonts = "/UI/UI_KERNEL/UI_FONT/UI_FONT_FONTS";
  reveal(fonts);
  press("expand_one");
  std::string scalable, sized;
  std::u16string sized_label;
  for (const std::string& family : children(fonts.c_str())) {
    pick(family);
    press("expand_one");
    for (const std::string& f : children(family.c_str())) {
      const std::u16string l = label(f);
      if (l.find(u", ") == l.rfind(u", ") && l.size() > 10 && l.substr(l.size() - 8) == u"Scalable") scalable = f;
      if (l.size() > 6 && l.substr(l.size() - 6) == u" point" && sized.empty()) {
        sized = f;
        sized_label = l;
      }
    }
    if (!scalable.empty() && !sized.empty()) break;
  }
  ASSERT_FALSE(scalable.empty());
  pick(scalable);
  ASSERT_EQ(page(), "font_prop");
  EXPECT_EQ(field("font_size"), "Scalable");
  EXPECT_EQ(field("font_style"), "- n/a -");
  EXPECT_NE(field("font_encoding"), "");
  int font_class = -1;
  ui_inquire(kSpy, "font_sample", UI_font_class_Attr, &font_class, 0);
  EXPECT_EQ(font_class, 0);
  ASSERT_FALSE(sized.empty());
  pick(sized);
  EXPECT_EQ(widen_ascii(field("font_encoding") + ", " + field("font_style") + ", " + field("font_size")), sized_label);
}

// ---- State files -----------------------------------------------------------------------

using Entries = std::vector<std::string>;

// Each entry as "device/component:attr,attr".
Entries scanned(const std::string& text, const char* unknown = nullptr) {
  Entries out;
  const auto known = [unknown](const std::string&, const std::string& c) { return unknown == nullptr || c != unknown; };
  for (const spy::StateEntry& e : spy::scan_state_text(text, known)) {
    std::string line = e.device + "/" + e.component + ":";
    for (size_t i = 0; i < e.attributes.size(); ++i) line += (i > 0 ? "," : "") + e.attributes[i];
    out.push_back(line);
  }
  return out;
}

TEST(SpyStateFiles, TheScannerKeepsDepthAndBoundsItsWords) {
  const std::string long_word(300, 'w');
  struct Case {
    const char* what;
    std::string text;
    const char* unknown;
    Entries want;
  };
  const Case cases[] = {
      {"two entries", "(PushButton d/ok\n    (ok.Label \"Close\")\n    (ok.Sensitive 0)\n)\n\n(Label d/lb\n (lb.X_Pos 3)\n)\n",
       nullptr, {"d/ok:Label,Sensitive", "d/lb:X_Pos"}},
      {"parentheses in quotes", "(Label d/lb\n (lb.Label \"(none) ) (\")\n (lb.Visible 1)\n)\n(Label d/b\n (b.Rows 2)\n)",
       nullptr, {"d/lb:Label,Visible", "d/b:Rows"}},
      {"an escaped quote", "(Label d/lb\n (lb.Label \"say \\\"(\\\" hi\")\n (lb.Rows 1)\n)\n", nullptr,
       {"d/lb:Label,Rows"}},
      {"an over-long component", "(Label d/" + long_word + "\n (x.Rows 1)\n)\n(Label d/lb\n (lb.Rows 1)\n)\n", nullptr,
       {"d/lb:Rows"}},
      {"an over-long attribute", "(Label d/lb\n (lb." + long_word + " 1)\n (lb.Rows 1)\n)\n", nullptr,
       {"d/lb:Rows"}},
      {"an unknown component", "(Label d/gone\n (gone.Rows 1)\n)\n(Label d/lb\n (lb.Rows 1)\n)\n", "gone",
       {"d/lb:Rows"}},
      {"no slash, then a cut entry", "(Label dlb\n (lb.Rows 1)\n)\n(Label d/lb\n (lb.", nullptr, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(scanned(c.text, c.unknown), c.want) << c.what;
}

TEST_P(SpyTest, AStateEntryWritesItsAttributesAndLoadsBack) {
  const DBHandle d = props_dialog("spystate");
  ASSERT_NE(d, DB_HANDLE_ERROR) << capture_.text();
  ASSERT_EQ(ui_modify("spystate", "lb", UI_label_Attr, u"a (b) \"c\"", 0), 0);
  ui_modify("spystate", "lb", UI_bitmap_Attr, "no such image", 0);
  const DBHandle lb = _ui_mgr_find_component("spystate", "lb");
  const int ids[] = {UI_label_Attr, UI_bitmap_Attr, UI_sensitive_Attr};
  const std::string text = spy::state_entry_text(lb, ids, 3);
  EXPECT_EQ(text,
            "(Label spystate/lb\n"
            "    (lb.Label \"a (b) \\\"c\\\"\")\n"
            "    (lb.Bitmap \"no such image (NOT FOUND)\")\n"
            "    (lb.Sensitive 1)\n"
            ")\n\n");
  const std::vector<spy::LoadedState> loaded = spy::load_state_text(text + "(Label spystate/gone\n (gone.Rows 1)\n)\n");
  ASSERT_EQ(loaded.size(), 1u);
  EXPECT_EQ(loaded[0].component, lb);
  EXPECT_EQ(loaded[0].ids, (std::vector<int>{UI_label_Attr, UI_bitmap_Attr, UI_sensitive_Attr}));
  ui_destroy_device("spystate");
}

struct CollectorSeen {
  bool listed = false;
  int save_before = -1, save_after = -1;
  std::string text_before, text_after;
};
CollectorSeen g_collector;

int collector_flag(const char* node, int attribute) {
  int v = -1;
  ui_do_operation("uispy_collector", "components", UI_item_inquire_Op, node, attribute, &v, 0);
  return v;
}

void look_at_collector() {
  g_collector.listed = collector_flag("spycol/lst SelectionPolicy", UI_set_Attr) == 1 &&
                       collector_flag("spycol/lst", UI_set_Attr) == 1;
  ui_inquire("uispy_collector", "save", UI_sensitive_Attr, &g_collector.save_before, 0);
  g_collector.text_before = spy::collector_state_text();
  // Unchecking every attribute leaves nothing to save.
  int count = 0;
  char** names = nullptr;
  ui_do_operation("uispy_collector", "components", UI_item_inquire_Op, "spycol/lst", UI_child_names_Attr, &count,
                  &names, 0);
  for (int i = 0; i < count; ++i) {
    ui_do_operation("uispy_collector", "components", UI_item_modify_Op, names[i], UI_set_Attr, 0, 0);
    freemem(names[i]);
  }
  freemem(names);
  ui_do_operation("uispy_collector", "components", UI_item_modify_Op, "spycol/lst", UI_set_Attr, 0, 0);
  ui_push_action("uispy_collector", "components", UI_Update_Action);
  pubapi_tests::soon([] {
    ui_inquire("uispy_collector", "save", UI_sensitive_Attr, &g_collector.save_after, 0);
    g_collector.text_after = spy::collector_state_text();
    ui_push_action("uispy_collector", "close", UI_Activate_Action);
  });
}

TEST_P(SpyTest, TheCollectorSavesOnlyCheckedAttributesOfCheckedComponents) {
  const DBHandle d = props_dialog("spycol");
  ASSERT_NE(d, DB_HANDLE_ERROR) << capture_.text();
  reveal(std::string(db_key_path(d)) + "/lst");
  g_collector = CollectorSeen{};
  pubapi_tests::soon(look_at_collector);
  press("collect_state");
  EXPECT_TRUE(g_collector.listed) << capture_.text();
  EXPECT_EQ(g_collector.save_before, 1);
  EXPECT_NE(g_collector.text_before.find("(List spycol/lst\n"), std::string::npos) << g_collector.text_before;
  EXPECT_NE(g_collector.text_before.find("    (lst.SelectionPolicy 3)\n"), std::string::npos);
  EXPECT_EQ(g_collector.text_before.find("(lst.Sensitive"), std::string::npos) << "an unmodified attribute";
  EXPECT_EQ(g_collector.save_after, 0);
  EXPECT_EQ(g_collector.text_after, "");
  EXPECT_FALSE(exists("uispy_collector", "uispy_collector"));
  ui_destroy_device("spycol");
}

int g_text_mode_mapped = -1;
std::u16string g_text_mode_title;
std::string g_hidden;

// The inspector windows open now, by name.
std::vector<std::string> inspectors() {
  DBHandle* devices = nullptr;
  const int count = _ui_krn_get_devices(&devices);
  std::vector<std::string> out;
  for (int i = 0; i < count && devices != nullptr; ++i) {
    const char* name = db_key_name(devices[i]);
    if (name != nullptr && std::string(name).rfind("UI Spy", 0) == 0 && std::string(name) != kFinder)
      out.emplace_back(name);
  }
  _ui_krn_free_device_list(&devices);
  return out;
}

// The hidden inspector's text finder: cancelling it closes that inspector.
TEST_P(SpyTest, AHiddenInspectorEndsWithItsTextFinder) {
  g_hidden.clear();
  pubapi_tests::soon([] {
    for (const std::string& w : inspectors()) {
      if (w != kSpy) g_hidden = w;
    }
    ui_inquire(g_hidden.c_str(), g_hidden.c_str(), UI_mapped_Attr, &g_text_mode_mapped, 0);
    char16_t* title = nullptr;
    ui_inquire(kFinder, kFinder, UI_label_Attr, &title, 0);
    g_text_mode_title = title != nullptr ? title : u"";
    ui_free(UI_label_Attr, &title, 0);
    ui_push_action(kFinder, "cancel", UI_Activate_Action);
  });
  ASSERT_EQ(ui_global_do_operation(UI_global_open_spy_variant_Op), 0);
  run_queue();
  EXPECT_EQ(g_text_mode_mapped, 0);
  EXPECT_EQ(g_text_mode_title, u"Find Text");
  ASSERT_FALSE(g_hidden.empty());
  EXPECT_EQ(inspectors(), std::vector<std::string>{kSpy}) << "the other inspector stays";
}

// ---- Files: state files, snapshots and the memory report ----------------------------

// Steps run one at a time from the loops of the dialogs the case opens: a
// step answers false while what it waits for has not come yet.
std::vector<std::function<bool()>> g_file_steps;
size_t g_file_step = 0;
int g_file_polls = 0;
bool g_runner_queued = false;

void run_file_steps();
// One runner at a time, also when a case left steps that never came.
void queue_runner() {
  if (g_runner_queued) return;
  g_runner_queued = true;
  pubapi_tests::soon(run_file_steps);
}

void run_file_steps() {
  g_runner_queued = false;
  if (g_file_step >= g_file_steps.size()) return;
  if (_ui_queued_action_count() == 0 && g_file_steps[g_file_step]()) {
    ++g_file_step;
    g_file_polls = 0;
  } else if (++g_file_polls > 20000) {
    // Stuck: whatever is open goes, so that the case ends and fails.
    g_file_step = g_file_steps.size();
    for (const char* d : {"UI File Select Dialog", "UI Message Dialog"}) {
      if (exists(d, d)) ui_push_action(d, "cancel", UI_Activate_Action);
    }
    if (exists("uispy_collector", "uispy_collector")) ui_push_action("uispy_collector", "close", UI_Activate_Action);
    return;
  }
  if (g_file_step < g_file_steps.size()) queue_runner();
}

void file_steps(std::vector<std::function<bool()>> steps) {
  g_file_steps = std::move(steps);
  g_file_step = 0;
  g_file_polls = 0;
  queue_runner();
}

// A message box that showed, answered with OK; empty for none.
std::u16string g_box;
std::function<bool()> answer_box() {
  return [] {
    if (!exists("UI Message Dialog", "UI Message Dialog")) return false;
    char16_t* text = nullptr;
    ui_inquire("UI Message Dialog", "message", UI_label_Attr, &text, 0);
    g_box = text != nullptr ? text : u"?";
    ui_free(UI_label_Attr, &text, 0);
    ui_push_action("UI Message Dialog", "ok", UI_Activate_Action);
    return true;
  };
}

bool chooser_shown() {
  constexpr const char* kFiles = "UI File Select Dialog";
  int there = 0, on = 0;
  ui_global_do_operation(UI_global_component_exist_Op, kFiles, kFiles, &there);
  if (there != 0) ui_do_operation(kFiles, kFiles, UI_dialog_managed_Op, &on);
  return on != 0;
}

// A step that types the name into the shown chooser and takes it.
std::function<bool()> choose(const std::string& path) {
  return [path] {
    if (!chooser_shown()) return false;
    const std::u16string wide(path.begin(), path.end());
    ui_modify("UI File Select Dialog", "name", UI_value_Attr, wide.c_str(), 0);
    ui_push_action("UI File Select Dialog", "name", UI_Activate_Action);
    return true;
  };
}

TEST(SpyFiles, SnapshotFormatsComeFromTheExtension) {
  struct Case {
    const char* name;
    int code;
  };
  for (const Case& c : {Case{"/t/a.png", 7}, Case{"/t/a.PnG", 7}, Case{"/t/a.jpeg", 6}, Case{"/t/a.JPG", 6},
                        Case{"/t/a.pcx", 1}, Case{"/t/a.bmp", 3}, Case{"/t/a.RLE", 3}, Case{"/t/a.bif", 0},
                        Case{"/t/noext", 0}, Case{"/t.png/noext", 0}, Case{"/t/a.gif", 0}}) {
    EXPECT_EQ(spy::snapshot_format(c.name), c.code) << c.name;
  }
}

TEST_P(SpyTest, TheFileEntriesAndSampleAreasHaveTheirHandlers) {
  for (const char* control : {"snapshot", "dump_mem"}) {
    EXPECT_EQ(ui_action_is_set(kSpy, control, UI_Activate_Action), 1) << control;
  }
  for (const char* control : {"font_sample", "image_sample", "style_sample"}) {
    EXPECT_EQ(ui_action_is_set(kSpy, control, UI_Resize_Action), 1) << control;
  }
  EXPECT_EQ(ui_action_is_set(kSpy, "style_sample", UI_Update_Action), 1);
}

int node_flag(const char* node, int attribute) {
  int exists_flag = 0, v = -1;
  ui_do_operation("uispy_collector", "components", UI_tree_node_exist_Op, node, &exists_flag);
  if (exists_flag == 0) return -1;
  ui_do_operation("uispy_collector", "components", UI_item_inquire_Op, node, attribute, &v, 0);
  return v;
}

struct StateSeen {
  std::string saved;
  std::vector<std::string> left;  // the directory's entries after saving
  int attrs_label = -2, attrs_sensitive = -2, attrs_policy = -2, attrs_gone = -2;
  int load_policy = -2, load_sensitive = -2;
};
StateSeen g_state;

void drop_collected() {
  for (const char* n : {"spyfiles/lst", "spyfiles/lb"}) {
    int there = 0;
    ui_do_operation("uispy_collector", "components", UI_tree_node_exist_Op, n, &there);
    if (there != 0) ui_do_operation("uispy_collector", "components", UI_delete_item_Op, n);
  }
}

// Saved through the chooser, then loaded back both ways; a quoted value
// with parentheses and an entry for a component that is gone change
// nothing of what loads.
TEST_P(SpyTest, TheCollectorSavesAStateFileAndLoadsItBack) {
  const DBHandle d = props_dialog("spyfiles");
  ASSERT_NE(d, DB_HANDLE_ERROR) << capture_.text();
  zvt::TempDir dir("spystate");
  const std::string saved = dir.file("saved.uis"), written = dir.file("written.uis");
  dir.write("written.uis",
            "(Label spyfiles/lb\n    (lb.Label \"(none) \\\" ) (\")\n)\n\n"
            "(List spyfiles/gone\n    (gone.Rows 3)\n)\n\n"
            "(List spyfiles/lst\n    (lst.Sensitive 1)\n    (lst.NoSuchAttribute 2)\n)\n\n");
  reveal(std::string(db_key_path(d)) + "/lst");
  g_state = StateSeen{};
  const DBHandle lb = _ui_mgr_find_component("spyfiles", "lb");
  file_steps({
      [lb] {
        spy::collector_add("uispy_collector", lb, nullptr, 0);
        ui_push_action("uispy_collector", "save", UI_Activate_Action);
        return true;
      },
      choose(saved),
      [&dir] {
        if (chooser_shown()) return false;
        g_state.saved = zvt::file_bytes(dir.file("saved.uis"));
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
          g_state.left.push_back(e.path().filename().string());
        std::sort(g_state.left.begin(), g_state.left.end());
        drop_collected();
        ui_push_action("uispy_collector", "load_attrs", UI_Activate_Action);
        return true;
      },
      choose(written),
      [] {
        if (chooser_shown()) return false;
        g_state.attrs_label = node_flag("spyfiles/lb Label", UI_set_Attr);
        g_state.attrs_sensitive = node_flag("spyfiles/lst Sensitive", UI_set_Attr);
        g_state.attrs_policy = node_flag("spyfiles/lst SelectionPolicy", UI_set_Attr);
        g_state.attrs_gone = node_flag("spyfiles/gone", UI_set_Attr);
        drop_collected();
        ui_push_action("uispy_collector", "load", UI_Activate_Action);
        return true;
      },
      choose(written),
      [] {
        if (chooser_shown()) return false;
        g_state.load_policy = node_flag("spyfiles/lst SelectionPolicy", UI_set_Attr);
        g_state.load_sensitive = node_flag("spyfiles/lst Sensitive", UI_set_Attr);
        ui_push_action("uispy_collector", "close", UI_Activate_Action);
        return true;
      },
  });
  press("collect_state");
  EXPECT_EQ(g_file_step, g_file_steps.size()) << capture_.text();
  EXPECT_EQ(g_state.saved.rfind("(List spyfiles/lst\n", 0), 0u) << g_state.saved;
  EXPECT_NE(g_state.saved.find("\n    (lst.SelectionPolicy 3)\n"), std::string::npos) << g_state.saved;
  EXPECT_NE(g_state.saved.find("(Label spyfiles/lb\n"), std::string::npos) << g_state.saved;
  EXPECT_NE(g_state.saved.find("    (lb.Label \"one line\")\n"), std::string::npos) << g_state.saved;
  EXPECT_EQ(g_state.left, (std::vector<std::string>{"saved.uis", "written.uis"})) << "no temporary stays";
  // load_attrs: exactly the file's attributes.
  EXPECT_EQ(g_state.attrs_label, 1);
  EXPECT_EQ(g_state.attrs_sensitive, 1);
  EXPECT_EQ(g_state.attrs_policy, 0) << "modified, shown, but not in the file";
  EXPECT_EQ(g_state.attrs_gone, -1);
  // load: the file's and the modified ones.
  EXPECT_EQ(g_state.load_policy, 1);
  EXPECT_EQ(g_state.load_sensitive, 1);
  EXPECT_FALSE(exists("uispy_collector", "uispy_collector"));
  ui_destroy_device("spyfiles");
}

// The picture of a component, in the format the name's extension asks
// for: decoded again, it has the component's size.
TEST_P(SpyTest, ASnapshotIsSavedInTheFormatOfItsName) {
  const DBHandle d = props_dialog("spyshot");
  ASSERT_NE(d, DB_HANDLE_ERROR) << capture_.text();
  zvt::TempDir dir("spyshot");
  // The snapshot's chooser leaves the process in the folder it ended in.
  const std::filesystem::path was = std::filesystem::current_path();
  const std::string path = std::string(db_key_path(d)) + "/lb";
  int size[2] = {0, 0};
  ASSERT_EQ(ui_do_operation("spyshot", "lb", UI_get_component_size_Op, &size[0], &size[1]), 0);
  for (const char* name : {"shot.png", "shot.bif"}) {
    SCOPED_TRACE(name);
    reveal(path);
    g_box.clear();
    file_steps({choose(dir.file(name)), answer_box()});
    press("snapshot");
    EXPECT_EQ(g_file_step, 1u);
    EXPECT_EQ(g_box, u"");
    g_file_steps.clear();
    const std::string bytes = zvt::file_bytes(dir.file(name));
    ASSERT_FALSE(bytes.empty()) << capture_.text();
    EXPECT_EQ(bytes.compare(0, 4, "\x89PNG") == 0, std::string(name) == "shot.png");
    ui_image_desc_t back{};
    ASSERT_EQ(_ui_image_parse_data(name, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &back), 0);
    EXPECT_EQ(back.width, size[0]);
    EXPECT_EQ(back.height, size[1]);
    freemem(back.pixels);
  }
  // A file that cannot be written: the box says so and nothing is left.
  std::filesystem::create_directory(dir.file("locked.png.part"));
  reveal(path);
  g_box.clear();
  file_steps({choose(dir.file("locked.png")), answer_box()});
  press("snapshot");
  EXPECT_EQ(g_file_step, 2u);
  EXPECT_EQ(g_box, u"Cannot open the selected file for writing");
  EXPECT_FALSE(std::filesystem::exists(dir.file("locked.png")));
  g_file_steps.clear();
  EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(dir.path()));
  std::filesystem::current_path(was);
  zfa_cur_dir_reset(nullptr);
  ui_destroy_device("spyshot");
}

// The report is a file shown in the toolkit's viewer; where that file
// cannot be written it goes to the standard output and nothing is shown.
TEST_P(SpyTest, TheMemoryReportIsShownOrPrinted) {
  zvt::TempDir dir("spymem");
  const std::filesystem::path was = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  zfa_cur_dir_reset(nullptr);
  press("dump_mem");
  const std::string report = zvt::file_bytes(dir.file("ui_memory.txt"));
  EXPECT_EQ(report.rfind("Total # of keys: ", 0), 0u) << report;
  EXPECT_NE(report.find("\nHandle table size = "), std::string::npos);
  EXPECT_NE(report.find("\n_ClassId (551)                    : "), std::string::npos) << report;
  char* shown = nullptr;
  ui_inquire("ui_file_dlg_1", "textarea", UI_string_Attr, &shown, 0);
  EXPECT_EQ(shown != nullptr ? std::string(shown) : "", report);
  ui_free(UI_string_Attr, &shown, 0);
  ui_destroy_device("ui_file_dlg_1");

  std::filesystem::remove(dir.file("ui_memory.txt"));
  std::filesystem::create_directory(dir.file("ui_memory.txt"));
  std::string printed;
  {
    zvt::CaptureStd out(1);
    press("dump_mem");
    printed = out.text();
  }
  std::filesystem::current_path(was);
  zfa_cur_dir_reset(nullptr);
  EXPECT_EQ(printed.rfind("Total # of keys: ", 0), 0u) << printed;
  EXPECT_FALSE(exists("ui_file_dlg_1", "ui_file_dlg_1")) << "nothing to show";
}

// A part's page: its margins, size, transition and font beside its colours.
TEST_P(SpyTest, AStylePartShowsItsSizing) {
  static const char kStyle[] =
      "[TabTopBothButton]\nBGColor = Blue\nSizingMargins = 1, 2, 3, 4\nContentMargins = 5, 6, 7, 8\n"
      "Size = 30, 20\n[TabTopBothButton(Selected)]\nBGColor = Red\nTransitionDuration = 150\n";
  const int index = _ui_style_load_file("spysizing.sdf", 0, -1, kStyle);
  ASSERT_GT(index, 0) << capture_.text();
  const std::string part = "/UI/UI_KERNEL/UI_STYLES/" + std::string(_ui_style_name(index)) + "/TabTopBothButton";
  reveal(part);
  press("expand_one");
  pick(part + "/Selected");
  ASSERT_EQ(page(), "style_prop");
  const auto label_of = [](const char* field) {
    char16_t* text = nullptr;
    ui_inquire(kSpy, field, UI_label_Attr, &text, 0);
    const std::u16string out = text != nullptr ? text : u"";
    ui_free(UI_label_Attr, &text, 0);
    return std::string(out.begin(), out.end());
  };
  EXPECT_EQ(label_of("style_sizing_margins"), "1, 2, 3, 4");
  EXPECT_EQ(label_of("style_content_margins"), "5, 6, 7, 8");
  EXPECT_EQ(label_of("style_size"), "30x20");
  EXPECT_EQ(label_of("style_background_color"), "UI_COLOR_RED");
  // Both colour labels show the colours themselves.
  for (const char* colour_label : {"style_text_color", "style_background_color"}) {
    int background = -1;
    ui_inquire(kSpy, colour_label, UI_background_color_Attr, &background, 0);
    EXPECT_EQ(background, 9) << colour_label;
  }
  if (GetParam() == Mode::windows) {
    EXPECT_EQ(label_of("style_transition_duration"), "150ms");
    // The part names no font of its own: the default font's text.
    reveal("/UI/UI_KERNEL/UI_FONT");
    const std::string default_font = field("font_default");
    pick(part + "/Selected");
    EXPECT_EQ(label_of("style_font"), default_font);
    char* font_name = nullptr;
    ui_inquire(kSpy, "style_font", UI_font_name_Attr, &font_name, 0);
    EXPECT_EQ(default_font.rfind(font_name != nullptr ? font_name : "<none>", 0), 0u) << default_font;
    ui_free(UI_font_name_Attr, &font_name, 0);
  }
  pick("/UI/UI_KERNEL");
  press("collapse_branch");
  _ui_style_unload_named("spysizing.sdf");
}

std::u16string g_refused;

// Where the product's palettes are bound, the collector is a developer's
// only. The binding stays for the process: this case comes last.
TEST_P(SpyTest, TheCollectorRefusesWhereThePalettesAreBoundForNonDevelopers) {
  zel_bind("_dui_find_palette", zel_unbound_function());
  g_refused.clear();
  pubapi_tests::soon([] {
    char16_t* text = nullptr;
    ui_inquire("UI Message Dialog", "message", UI_label_Attr, &text, 0);
    g_refused = text != nullptr ? text : u"";
    ui_free(UI_label_Attr, &text, 0);
    ui_push_action("UI Message Dialog", "ok", UI_Activate_Action);
    // Opened after all: closed again, so that the case ends.
    if (exists("uispy_collector", "uispy_collector")) ui_push_action("uispy_collector", "close", UI_Activate_Action);
  });
  press("collector");
  EXPECT_EQ(g_refused, u"Access denied");
  EXPECT_FALSE(exists("uispy_collector", "uispy_collector"));
}

INSTANTIATE_TEST_SUITE_P(NoGraphics, SpyTest, ::testing::Values(Mode::none));
INSTANTIATE_TEST_SUITE_P(Windows, SpyTest, ::testing::Values(Mode::windows));

}  // namespace spy_tests
