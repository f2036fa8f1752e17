// The inspector windows opened by the global operations and driven through
// their actions: the database tree and what its levels list, the synthetic
// style keys, the property page a node gets, the outline flash and the
// desktop hot key that lives as long as a window is open.
#include <algorithm>
#include <string>
#include <vector>

#include "pubapi_fixture.h"
#include "rtlcore/memmgr.h"
#include "uikernel/action_ids.h"
#include "uikernel/actions.h"
#include "uikernel/attr_ids.h"
#include "uikernel/db.h"
#include "uikernel/device_hash.h"
#include "uikernel/global_names.h"
#include "uikernel/op_ids.h"
#include "uistyles/styles.h"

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

// Selects one node as a click does and lets the tree's Select run.
void select(const std::string& node) {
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
  select(kernel);
  press("expand_one");
  EXPECT_EQ(children(kernel.c_str()).back(), styles);
  select(styles);
  press("expand_one");
  const std::string mine = styles + "/" + _ui_style_name(index);
  const std::vector<std::string> listed = children(styles.c_str());
  ASSERT_NE(std::find(listed.begin(), listed.end(), mine), listed.end()) << capture_.text();
  select(mine);
  EXPECT_EQ(page(), "no_prop") << "a style itself has no page";
  press("expand_one");
  const std::string part = mine + "/TabTopBothButton";
  EXPECT_EQ(children(mine.c_str()), (std::vector<std::string>{part}));
  select(part);
  EXPECT_EQ(page(), "style_prop");
  press("expand_one");
  const std::vector<std::string> states = children(part.c_str());
  EXPECT_EQ(states.size(), 2u);
  EXPECT_NE(std::find(states.begin(), states.end(), part + "/Selected"), states.end());
  // Collapsing the kernel's node takes the synthetic keys out of the database.
  select(kernel);
  press("collapse_branch");
  EXPECT_EQ(children(kernel.c_str()), std::vector<std::string>{});
  EXPECT_EQ(db_key_by_name(styles.c_str()), DB_HANDLE_ERROR);
  _ui_style_unload_named("spybuttons.sdf");
}

INSTANTIATE_TEST_SUITE_P(NoGraphics, SpyTest, ::testing::Values(Mode::none));
INSTANTIATE_TEST_SUITE_P(Windows, SpyTest, ::testing::Values(Mode::windows));

}  // namespace spy_tests
