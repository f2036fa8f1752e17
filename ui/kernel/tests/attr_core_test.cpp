// The attribute cores, attribute lists and operations on a component of a
// fixture class whose methods record their calls and store through the
// attribute access layer.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "uik_classes.h"
#include "uikernel/action_list.h"
#include "uikernel/arglist.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/genclass.h"
#include "uikernel/operations.h"

namespace {

const std::string kAppErr = "%UIMSG-APPLICATION-ERROR, ";
const std::string kIntErr = "%UIMSG-UI-INTERNAL-ERROR, ";
const std::string kAppInfo = "%UIMSG-APPLICATION-INFO, ";

constexpr int kFixtureClass = 20;  // PushButton
enum : int {
  kLabel = 2,
  kRows = 11,
  kHelpText = 25,
  kNames = 67,
  kLabels = 68,
  kInteger = 115,
  kDouble = 252,
  kIntegers = 462,
  kAlpha = 527,
  kLabelMsgId = 455,
  kLabelsMsgIds = 457,
  kOperation = 245,
  kAction = 246,
};

std::vector<std::string>& ak_calls() {
  static std::vector<std::string> calls;
  return calls;
}
int g_ak_op_result = 0;
int g_ak_fail_modify = 0;

int ak_modify(DBHandle c, int id, const void* value, int count) {
  ak_calls().push_back("modify " + std::to_string(id));
  if (id == g_ak_fail_modify) return -1;
  return _ui_attr_modify(c, id, value, count);
}
int ak_unchanged(DBHandle, int id, const void*, int) {
  ak_calls().push_back("unchanged " + std::to_string(id));
  return 0;
}
int ak_inquire(DBHandle c, int id, void* out, int* count) {
  ak_calls().push_back("inquire " + std::to_string(id));
  const int n = out != nullptr ? _ui_attr_inquire(c, id, out) : _ui_attr_count(c, id);
  if (n < 0) return -1;
  if (count != nullptr) *count = n;
  return 0;
}
int ak_operation(DBHandle, int operation, ui_arg_cursor* args) {
  ak_calls().push_back("op " + std::to_string(operation));
  if (operation == 2075) {
    auto* point = static_cast<int*>(args->next_ptr());
    point[0] = 3;
    point[1] = 4;
  }
  return g_ak_op_result;
}
int ak_set_callback(DBHandle, int action) {
  ak_calls().push_back("set_callback " + std::to_string(action));
  return 0;
}

const ui_attr_default kAkAttrs[] = {
    {kLabel, 0},  {kRows, 0},  {kHelpText, 0}, {kNames, 0}, {kLabels, 0}, {kInteger, 0},
    {kDouble, 0}, {kIntegers, 0}, {kAlpha, 0}, {UI_ATTR_LIST_END, 0},
};

int ak_setup(DBHandle class_key, ui_class_part_a*, ui_class_part_b*, ui_instance_methods* m) {
  m->modify = ak_modify;
  m->modify_unchanged = ak_unchanged;
  m->inquire = ak_inquire;
  m->do_operation = ak_operation;
  m->set_callback = ak_set_callback;
  if (_ui_create_genclass_appl_class(class_key, kAkAttrs, 1) != 0) return -1;
  if (_ui_genclass_kernel_attrs(class_key) != 0) return -1;
  // Labels keep the element count of Names.
  if (_ui_krn_add_attr_dependency(class_key, kNames, kLabels, 0) != 0) return -1;
  static const int operations[] = {2009, 2075};
  return _ui_krn_add_action_attrs(class_key, operations, 2);
}

const char16_t* ak_msg_text(int id, int) { return id == 0x1234 ? u"Translated" : id == 0x1235 ? u"Other" : nullptr; }
std::vector<DBHandle>& ak_images() {
  static std::vector<DBHandle> shown;
  return shown;
}
void ak_show_image(DBHandle c) { ak_images().push_back(c); }

intptr_t w(const void* p) { return reinterpret_cast<intptr_t>(p); }

std::string joined(const std::vector<std::string>& calls) {
  std::string s;
  for (const std::string& c : calls) s += (s.empty() ? "" : ", ") + c;
  return s;
}

class AttrCore : public UikClassTest {
 protected:
  void SetUp() override {
    UikClassTest::SetUp();
    ASSERT_EQ(_ui_krn_set_class_provider(kFixtureClass, ak_setup), 0);
    ASSERT_EQ(_ui_krn_init_classes(), 0);
    device_ = db_add_subkey(instances(), "dev", DB_STORAGE_PLAIN);
    comp_ = make("comp");
    ui_platform_upcalls fake = ui_platform_upcalls_current();
    fake._ui_msg_text = ak_msg_text;
    fake._ui_show_debug_image = ak_show_image;
    saved_ = ui_platform_upcalls_install(fake);
    const char* names[] = {"a", "b", "c"};
    ASSERT_EQ(_ui_attr_modify(comp_, kNames, names, 3), 0);
    ASSERT_EQ(_ui_attr_modify(comp_, kLabel, u"Hello", 0), 0);
    ASSERT_EQ(_ui_attr_modify(comp_, kInteger, uik_int(7), 0), 0);
    ak_calls().clear();
    ak_images().clear();
    g_ak_op_result = 0;
    g_ak_fail_modify = 0;
    _ui_krn_set_attr_debug(0);
  }
  void TearDown() override {
    _ui_krn_set_attr_debug(0);
    _ui_krn_remove_action_callbacks(comp_, 4, nullptr);
    ui_platform_upcalls_install(saved_);
    UikClassTest::TearDown();
  }

  DBHandle make(const char* name) {
    const DBHandle c = _ui_create_genclass_resource(_ui_krn_class_key_by_id(kFixtureClass), device_, name,
                                                    DB_HANDLE_ERROR);
    EXPECT_NE(c, DB_HANDLE_ERROR);
    EXPECT_NE(db_modify_value_by_name(c, 737, uik_int(static_cast<int>(device_)), 0), 0);
    return c;
  }

  // Runs a word list through fn and gives its result and what it printed.
  template <typename F>
  std::string run(std::vector<intptr_t> words, int* result, F&& fn) {
    words.push_back(0);
    ui_arg_cursor cursor(words.data());
    return uik_stderr_of([&] { *result = fn(&cursor); });
  }

  std::u16string label() const { return static_cast<const char16_t*>(_ui_attr_retrieve_ptr(comp_, kLabel)); }

  DBHandle device_ = DB_HANDLE_ERROR, comp_ = DB_HANDLE_ERROR;
  ui_platform_upcalls saved_{};
};

// ---- The modify core ---------------------------------------------------------------------

TEST_F(AttrCore, ModificationsPassTheChecksBeforeTheClassSeesThem) {
  const std::u16string hello = u"Hello";
  const int four_ids[] = {0x1234, 0x1235, 0x1234, 0x1235};
  const int three_ids[] = {0x1234, 0x9999, 0x1235};
  const int msg_ids[] = {0x1234, 0x1235, 0x1234};
  const char16_t* four_labels[] = {u"w", u"x", u"y", u"z"};
  const double half = 0.5;
  struct Row {
    const char* what;
    std::vector<intptr_t> words;
    int result;
    const char* calls;
    std::string err;
  } const rows[] = {
      {"a text set to itself still counts as changed", {kLabel, w(hello.c_str())}, 0, "modify 2", ""},
      {"an integer set to its value asks modify_unchanged only", {kInteger, 7}, 0, "unchanged 115", ""},
      {"an integer that changes", {kInteger, 8}, 0, "modify 115", ""},
      {"a double that changes", {kDouble, w(&half)}, 0, "modify 252", ""},
      {"Int8 takes 255", {kAlpha, 255}, 0, "modify 527", ""},
      {"Int16 takes 65535", {kRows, 65535}, 0, "modify 11", ""},
      {"Int8 refuses 256", {kAlpha, 256}, -1, "",
       kAppErr + "Value 256 out of range for attribute: AlphaValue\n" + kAppErr +
           "Error validating attribute: AlphaValue\n" + kAppErr +
           "Invalid value found modifying attribute: AlphaValue, of component: comp@dev\n" + kIntErr +
           "_ui_krn_vmodify - failed to modify: AlphaValue, for component: comp@dev\n"},
      {"a kernel attribute is refused by the id check", {740, 0}, -1, "",
       kAppErr + "ui_modify: Found unknown attribute: (740), accessing component: comp@dev\n"},
      {"an attribute the class does not take", {3, 1}, -1, "",
       kAppErr + "Attribute: Visible, cannot be programmatically modified for component: comp@dev\n" + kIntErr +
           "_ui_krn_vmodify - failed to modify: Visible, for component: comp@dev\n"},
      {"Labels against a master of three", {kLabels, 4, w(four_labels)}, -1, "",
       kAppErr + "Array count mismatch for attribute: Labels, against attribute: Names, for component: comp@dev\n" +
           kIntErr + "_ui_krn_vmodify - failed to modify: Labels, for component: comp@dev\n"},
      {"an unknown message id leaves Label alone", {kLabelMsgId, 0xabcd}, -1, "",
       kAppErr + "Cannot find message id 0000abcd found modifying component: comp@dev\n" + kIntErr +
           "_ui_krn_vmodify - failed to modify: _LabelMsgID, for component: comp@dev\n"},
      {"a known message id sets Label through the class", {kLabelMsgId, 0x1234}, 0, "modify 2", ""},
      {"message ids of Labels, one unknown", {kLabelsMsgIds, 3, w(three_ids)}, -1, "",
       kAppErr + "Cannot find message id 00009999 found modifying component: comp@dev\n" + kIntErr +
           "_ui_krn_vmodify - failed to modify: _LabelsMsgIDs, for component: comp@dev\n"},
      {"message ids of Labels, all known", {kLabelsMsgIds, 3, w(msg_ids)}, 0, "modify 68", ""},
      {"message ids of Labels, too many", {kLabelsMsgIds, 4, w(four_ids)}, -1, "",
       kAppErr + "Array count mismatch for attribute: _LabelsMsgIDs, against attribute: Names, for component: "
                 "comp@dev\n" +
           kIntErr + "_ui_krn_vmodify - failed to modify: _LabelsMsgIDs, for component: comp@dev\n"},
  };
  for (const Row& row : rows) {
    ak_calls().clear();
    int result = 99;
    const std::string err = run(row.words, &result, [&](ui_arg_cursor* c) { return _ui_krn_vmodify(comp_, c); });
    EXPECT_EQ(result, row.result) << row.what;
    EXPECT_EQ(joined(ak_calls()), row.calls) << row.what;
    EXPECT_EQ(err, row.err) << row.what;
  }
  EXPECT_EQ(_ui_attr_retrieve_int(comp_, kInteger), 8);
  // Int8 and Int16 values read back sign-extended.
  EXPECT_EQ(_ui_attr_retrieve_int(comp_, kAlpha), -1);
  EXPECT_EQ(_ui_attr_retrieve_int(comp_, kRows), -1);
  EXPECT_EQ(label(), u"Translated");
  char16_t** labels = nullptr;
  ASSERT_EQ(_ui_attr_retrieve(comp_, kLabels, &labels), 3);
  EXPECT_EQ(std::u16string(labels[1]), u"Other");
}

TEST_F(AttrCore, UnchangedRulesFollowTheType) {
  const double stored = 2.5, same = 2.5, other = 3.0;
  ASSERT_EQ(_ui_attr_modify(comp_, kDouble, &stored, 0), 0);
  ASSERT_EQ(_ui_attr_modify(comp_, kHelpText, u"", 0), 0);
  ASSERT_EQ(_ui_attr_modify(comp_, kAlpha, uik_int(255), 0), 0);
  ASSERT_EQ(_ui_attr_modify(comp_, kRows, uik_int(65535), 0), 0);
  const int ints[] = {1};
  struct Row {
    int id;
    const void* value;
    int count;
    int want;  // 0 skip
  } const rows[] = {
      {kDouble, &same, 0, 0},       {kDouble, &other, 0, 1},   {kHelpText, u"", 0, 0},
      {kHelpText, u"x", 0, 1},      {kLabel, u"", 0, 1},       {kLabel, u"Hello", 0, 1},
      {kInteger, uik_int(7), 0, 0}, {kIntegers, ints, 1, 1},   {3, uik_int(0), 0, 1},
      {kAlpha, uik_int(255), 0, 0}, {kAlpha, uik_int(254), 0, 1}, {kRows, uik_int(65535), 0, 0},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(_ui_krn_modify_unchanged(comp_, row.id, row.value, row.count) != 0 ? 1 : 0, row.want) << row.id;
  }
}

TEST_F(AttrCore, ImageAndVisibilityChangesReachTheImageDebugger) {
  EXPECT_EQ(_ui_krn_attr_modify(comp_, kInteger, uik_int(9), 0, ak_modify, 0), 0);
  EXPECT_TRUE(ak_images().empty());
  EXPECT_EQ(_ui_krn_attr_modify(comp_, 3, uik_int(0), 0, nullptr, 0), 0);
  EXPECT_TRUE(ak_images().empty());
  EXPECT_EQ(_ui_krn_attr_modify(comp_, 3, uik_int(1), 0, nullptr, 0), 0);
  EXPECT_EQ(_ui_krn_attr_modify(comp_, 242, "arrow", 0, nullptr, 0), 0);
  EXPECT_EQ(ak_images(), (std::vector<DBHandle>{comp_, comp_}));
}

// ---- Lists ---------------------------------------------------------------------------------

void ak_callback(void*, void*) {}

TEST_F(AttrCore, ActionAndOperationEntriesSetTheListsResult) {
  struct Row {
    const char* what;
    std::vector<intptr_t> words;
    int op_result;
    int result;
  } const rows[] = {
      {"failure then a binding action", {3, 1, kAction, 4, w(reinterpret_cast<void*>(ak_callback)), 5, 6}, 0, 0},
      {"a binding action then a failure", {kAction, 4, w(reinterpret_cast<void*>(ak_callback)), 5, 6, 3, 1}, 0, -1},
      {"an operation alone gives its result", {kOperation, 2009}, -1, -1},
      {"a failure then a good operation", {3, 1, kOperation, 2009}, 0, 0},
  };
  for (const Row& row : rows) {
    g_ak_op_result = row.op_result;
    int result = 99;
    run(row.words, &result, [&](ui_arg_cursor* c) { return _ui_krn_vmodify(comp_, c); });
    EXPECT_EQ(result, row.result) << row.what;
  }
  // Both bindings went to the one set entry of Activate.
  ui_action_entry** entries = nullptr;
  ASSERT_EQ(_ui_attr_retrieve(comp_, 736, &entries), 1);
  EXPECT_EQ(entries[0]->action, 4);
  EXPECT_EQ(entries[0]->data, reinterpret_cast<void*>(5));
  EXPECT_EQ(entries[0]->added, 0);
}

TEST_F(AttrCore, ArgListLookupStepsOverEachEntryByItsOwnType) {
  const int values[] = {1, 2, 3};
  const double d = 1.25;
  const intptr_t words[] = {kIntegers, 3, w(values), kDouble, w(&d), kInteger, 42, kLabel, w(u"t"), 0};
  const ui_arg_cursor list(words);
  int i = -5;
  EXPECT_EQ(_ui_krn_inquire_arg_list(&list, kInteger, &i), 0);
  EXPECT_EQ(i, 42);
  double got = 0;
  EXPECT_EQ(_ui_krn_inquire_arg_list(&list, kDouble, &got), 0);
  EXPECT_EQ(got, 1.25);
  const int* array = nullptr;
  EXPECT_EQ(_ui_krn_inquire_arg_list(&list, kIntegers, static_cast<void*>(&array)), 3);
  EXPECT_EQ(array, values);
  const char16_t* text = nullptr;
  EXPECT_EQ(_ui_krn_inquire_arg_list(&list, kLabel, static_cast<void*>(&text)), 0);
  EXPECT_EQ(std::u16string(text), u"t");
  int untouched = -5;
  EXPECT_EQ(_ui_krn_inquire_arg_list(&list, kRows, &untouched), 0);
  EXPECT_EQ(untouched, -5);
  const intptr_t bad[] = {kInteger, 1, 740, 0, 0};
  const ui_arg_cursor bad_list(bad);
  uik_stderr_of([&] { EXPECT_EQ(_ui_krn_inquire_arg_list(&bad_list, kRows, &untouched), -1); });
}

TEST_F(AttrCore, ClassDefaultsGiveComputedAttributesTheirBuiltInValues) {
  char* name = nullptr;
  EXPECT_EQ(_ui_krn_inquire_class_default(kFixtureClass, 282, static_cast<void*>(&name)), 0);
  ASSERT_NE(name, nullptr);
  EXPECT_STREQ(name, "PushButton");
  _ui_attr_free(282, static_cast<void*>(&name), 0);
  int selected = 0;
  EXPECT_EQ(_ui_krn_inquire_class_default(kFixtureClass, 492, &selected), 0);
  EXPECT_EQ(selected, -1);
  // The class holds Label but not ItemHelpText.
  EXPECT_EQ(_ui_krn_inquire_class_default(kFixtureClass, kLabelMsgId, nullptr), 0);
  EXPECT_EQ(_ui_krn_inquire_class_default(kFixtureClass, 458, nullptr), -1);
  EXPECT_EQ(_ui_krn_inquire_class_default(kFixtureClass, 3, nullptr), -1);
  EXPECT_EQ(_ui_krn_inquire_class_default(kFixtureClass, kInteger, nullptr), 1);
  const int three[] = {4, 5, 6};
  EXPECT_EQ(_ui_krn_modify_class_default(kFixtureClass, kIntegers, three, 3), 0);
  int* got = nullptr;
  EXPECT_EQ(_ui_krn_inquire_class_default(kFixtureClass, kIntegers, static_cast<void*>(&got)), 3);
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got[2], 6);
  _ui_attr_free(kIntegers, static_cast<void*>(&got), 3);
  EXPECT_EQ(_ui_krn_modify_class_default(kFixtureClass, 3, uik_int(1), 0), -1);
}

TEST_F(AttrCore, ResourceValuesAreValidatedAndStoredWithoutTheClass) {
  int result = 0;
  const std::string err = run({kInteger, 11, kAlpha, 300, kRows, 12}, &result,
                              [&](ui_arg_cursor* c) { return _ui_krn_res_vmodify(comp_, c); });
  EXPECT_EQ(result, -1);
  EXPECT_NE(err.find("Invalid value found modifying attribute: AlphaValue, of component: comp@dev"),
            std::string::npos);
  EXPECT_EQ(_ui_attr_retrieve_int(comp_, kInteger), 11);
  EXPECT_EQ(_ui_attr_retrieve_int(comp_, kRows), 12);
  EXPECT_TRUE(ak_calls().empty());
}

TEST_F(AttrCore, InquiriesCopyRetrievalsRecordAndFramesFree) {
  char16_t* text = nullptr;
  int count = -1;
  char** names = nullptr;
  int number = 0;
  int result = 0;
  run({kLabel, w(&text), kNames, w(&count), w(&names), kInteger, w(&number)}, &result,
      [&](ui_arg_cursor* c) { return _ui_krn_vinquire(comp_, c); });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(std::u16string(text), u"Hello");
  EXPECT_EQ(count, 3);
  EXPECT_STREQ(names[2], "c");
  EXPECT_EQ(number, 7);
  EXPECT_EQ(joined(ak_calls()), "inquire 2, inquire 67, inquire 115");
  EXPECT_EQ(_ui_krn_inquire_frame_size(), 0);
  run({kLabel, w(&text), kNames, count, w(&names)}, &result, [&](ui_arg_cursor* c) { return _ui_krn_vfree(c); });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(names, nullptr);
  EXPECT_EQ(_ui_krn_inquire(comp_, kLabel, &text, kNames, &count, &names, 0), 0);
  EXPECT_EQ(_ui_krn_free(kLabel, &text, kNames, count, &names, 0), 0);
  EXPECT_EQ(names, nullptr);

  // Retrieved texts and arrays belong to the frame, which frees them.
  _ui_krn_push_inquire_frame();
  run({kLabel, w(&text), kNames, w(&count), w(&names), kInteger, w(&number)}, &result,
      [&](ui_arg_cursor* c) { return _ui_krn_vretrieve(comp_, c); });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(_ui_krn_inquire_frame_size(), 2);
  _ui_krn_pop_inquire_frame();
  EXPECT_EQ(_ui_krn_inquire_frame_size(), 0);
  // An int is retrieved into a place of its own size, nothing read beyond.
  {
    auto exact = std::make_unique<int>(0);
    _ui_krn_push_inquire_frame();
    EXPECT_EQ(_ui_krn_retrieve(comp_, kInteger, exact.get(), 0), 0);
    EXPECT_EQ(*exact, 7);
    EXPECT_EQ(_ui_krn_inquire_frame_size(), 0);
    _ui_krn_pop_inquire_frame();
  }

  // A scan of an inquiry list records what it handed out.
  run({kLabel, w(&text), kInteger, w(&number)}, &result, [&](ui_arg_cursor* c) { return _ui_krn_vinquire(comp_, c); });
  run({kLabel, w(&text), kInteger, w(&number)}, &result, [&](ui_arg_cursor* c) { return _ui_krn_scan_arg(c); });
  EXPECT_EQ(_ui_krn_inquire_frame_size(), 1);
  _ui_krn_clear_inquire_frame();

  const std::string err = run({kInteger, 0}, &result, [&](ui_arg_cursor* c) { return _ui_krn_vinquire(comp_, c); });
  EXPECT_EQ(result, -1);
  EXPECT_EQ(err.substr(0, err.find('\n')),
            kAppErr + "NULL argument found inquiring attribute: Integer, for component: comp@dev");
}

TEST_F(AttrCore, ClassEntriesNeedTheClassesMethods) {
  const DBHandle plain = db_add_subkey(device_, "plain", DB_STORAGE_PLAIN);
  int result = 0;
  EXPECT_EQ(run({kInteger, 1}, &result, [&](ui_arg_cursor* c) { return _ui_krn_class_vmodify(plain, c); }),
            "%UIMSG-UI-INTERNAL-INFO, _ui_msg_component_path - could not get device of component: plain\n" + kIntErr +
                "_ui_krn_class_vmodify - failed to get instance methods from component: plain\n");
  EXPECT_EQ(result, -1);
  g_ak_fail_modify = kInteger;
  run({kInteger, 1, kRows, 5}, &result, [&](ui_arg_cursor* c) { return _ui_krn_class_vmodify(comp_, c); });
  EXPECT_EQ(result, -1);
  EXPECT_EQ(joined(ak_calls()), "modify 115, modify 11");
  EXPECT_EQ(_ui_attr_retrieve_int(comp_, kRows), 5);
  EXPECT_EQ(uik_stderr_of([] { EXPECT_EQ(_ui_krn_attr_in_class("NoSuchClass", 2), 0); }),
            kIntErr + "_ui_krn_attr_in_class - Invalid comp class name\n");
  EXPECT_EQ(_ui_krn_attr_in_class("PushButton", kInteger), 1);
  EXPECT_EQ(_ui_krn_attr_in_class("PushButton", 3), 0);
  EXPECT_EQ(_ui_krn_appl_attr_exists(comp_, kLabelMsgId), 1);
  EXPECT_EQ(_ui_krn_operation_exists(comp_, 2075), 1);
  EXPECT_EQ(_ui_krn_operation_exists(comp_, 2010), 0);
}

TEST_F(AttrCore, ANewValueIsPassedOnToTheSubComponentsThatHoldIt) {
  const DBHandle holder = make("holder");
  const DBHandle gone = make("gone");
  const DBHandle bare = db_add_subkey(device_, "bare", DB_STORAGE_PLAIN);
  std::vector<DBHandle> subs = {holder, DB_HANDLE_ERROR, gone, bare};
  ASSERT_EQ(db_del_key(gone), 1);
  if (db_value_by_name(comp_, UI_sub_components_Attr) == DB_HANDLE_ERROR) {
    int type = -1;
    ASSERT_EQ(_ui_krn_attr_type_number(UI_sub_components_Attr, &type), 0);
    ASSERT_NE(db_add_value(comp_, UI_sub_components_Attr, type, nullptr, 0), DB_HANDLE_ERROR);
  }
  ASSERT_EQ(_ui_attr_modify(comp_, UI_sub_components_Attr, subs.data(), 4), 0);
  ak_calls().clear();
  // Only the live sub-component that holds the attribute takes it; a
  // deleted one and one without the attribute are passed over.
  EXPECT_EQ(_ui_krn_pass_to_sub_components(comp_, kInteger, uik_int(9), 0), 0);
  EXPECT_EQ(joined(ak_calls()), "modify 115");
  EXPECT_EQ(_ui_attr_retrieve_int(holder, kInteger), 9);
  // The first failure is the answer.
  g_ak_fail_modify = kInteger;
  std::string err = uik_stderr_of([&] { EXPECT_EQ(_ui_krn_pass_to_sub_components(comp_, kInteger, uik_int(3), 0), -1); });
  EXPECT_NE(err.find("failed to modify"), std::string::npos) << err;
  g_ak_fail_modify = 0;
  // Without sub-components nothing is passed on.
  ak_calls().clear();
  EXPECT_EQ(_ui_krn_pass_to_sub_components(holder, kInteger, uik_int(4), 0), 0);
  EXPECT_TRUE(ak_calls().empty());
}

// ---- Operations and the traces -----------------------------------------------------------

TEST_F(AttrCore, OperationIdsOutsideTheRangeAreRefused) {
  struct Row {
    int id;
    int result;
    std::string err;
  } const rows[] = {
      {2000, -1, kAppErr + "ui_do_operation: Found unknown operation: (2000), accessing component: comp@dev\n"},
      {2388, -1, kAppErr + "ui_do_operation: Found unknown operation: (2388), accessing component: comp@dev\n"},
      {2380, 0, ""},
      {2387, 0, ""},
      {2009, 0, ""},
  };
  for (const Row& row : rows) {
    ak_calls().clear();
    EXPECT_EQ(uik_stderr_of([&] { EXPECT_EQ(_ui_krn_do_operation(comp_, row.id), row.result) << row.id; }), row.err);
    EXPECT_EQ(ak_calls().size(), row.result == 0 ? 1u : 0u) << row.id;
  }
  EXPECT_EQ(uik_stderr_of([] { EXPECT_EQ(_ui_krn_op_valid("caller", DB_HANDLE_ERROR, 1), 0); }),
            kAppErr + "caller: Found unknown operation: (1)\n");
  const intptr_t ops[] = {2009, 2500, 0};
  ui_arg_cursor cursor(ops);
  int status = 0;
  EXPECT_EQ(_ui_krn_next_op("x", comp_, &cursor, &status), 2009);
  uik_stderr_of([&] { EXPECT_EQ(_ui_krn_next_op("x", comp_, &cursor, &status), 0); });
  EXPECT_EQ(status, -1);
}

TEST_F(AttrCore, TheOperationTraceWritesCallsByTheCatalogue) {
  _ui_krn_set_attr_debug(1);
  const std::string head = kAppInfo + "Execute PushButton <comp@dev> ";
  std::string long_text(1500, 'q');
  int point[2] = {0, 0};
  struct Row {
    const char* what;
    std::vector<intptr_t> words;  // operation first
    int op_result;
    std::string trace;
  } const rows[] = {
      {"no arguments", {2009}, 0, head + "UI_raise_dialog_Op\n"},
      {"a private operation", {2380}, 0, head + "private operation 2380\n"},
      {"an out point after success", {2075, w(point)}, 0, head + "UI_get_cursor_pos_Op: (OUT) (3,4)\n"},
      {"an out point after failure", {2075, w(point)}, -1, ""},
      {"a long text", {2021, w(long_text.c_str())}, 0,
       head + "UI_menu_del_item_Op: \"" + std::string(1024, 'q') + "...\"\n"},
      {"fixed arguments", {2002, 1, -2, 3, 4}, 0,
       head + "UI_dialog_reconfigure_Op\n" + kAppInfo + "    Arg [0]: 1\n" + kAppInfo + "    Arg [1]: -2\n" +
           kAppInfo + "    Arg [2]: 3\n" + kAppInfo + "    Arg [3]: 4\n"},
      {"a nested operation in a modification list", {2160, w("r"), w("c"), kOperation, 2009, kInteger, 5, 0}, 0,
       head + "UI_cell_modify_Op\n" + kAppInfo + "    Arg [0]: \"r\"\n" + kAppInfo + "    Arg [1]: \"c\"\n" +
           kAppInfo + "    Arg [2]: _Operation\n" + kAppInfo + "    Arg [3]: Execute UI_raise_dialog_Op\n" +
           kAppInfo + "    Arg [4]: Integer\n" + kAppInfo + "    Arg [5]: 5\n"},
  };
  for (const Row& row : rows) {
    g_ak_op_result = row.op_result;
    std::vector<intptr_t> rest(row.words.begin() + 1, row.words.end());
    rest.push_back(0);
    ui_arg_cursor cursor(rest.data());
    std::string err = uik_stderr_of([&] { _ui_krn_do_voperation(comp_, static_cast<int>(row.words[0]), &cursor); });
    // The failed call's own error line is not part of the trace.
    if (row.op_result != 0) err = err.substr(err.find('\n') + 1);
    EXPECT_EQ(err, row.trace) << row.what;
  }
}

// Every catalogue row traces with empty arguments: one head line naming the
// operation, one line per fixed argument when there are several.
TEST_F(AttrCore, EveryCatalogueRowTraces) {
  const ui_op_def* rows = _ui_krn_op_catalogue();
  const std::vector<intptr_t> zeros(40, 0);
  const std::string all = uik_stderr_of([&] {
    for (int i = 0; i < UI_OP_CATALOGUE_ROWS; ++i) {
      ui_arg_cursor cursor(zeros.data());
      if (_ui_krn_op_trace(comp_, 0, rows[i].id, &cursor) == 1) {
        ui_arg_cursor again(zeros.data());
        EXPECT_EQ(_ui_krn_op_trace(comp_, 1, rows[i].id, &again), 0);
      }
    }
  });
  // One block per row, each opening with its head line.
  const std::string head = kAppInfo + "Execute PushButton <comp@dev> ";
  std::vector<std::string> blocks;
  for (size_t at = all.find(head); at != std::string::npos;) {
    const size_t next = all.find(head, at + 1);
    blocks.push_back(all.substr(at, next == std::string::npos ? std::string::npos : next - at));
    at = next;
  }
  ASSERT_EQ(blocks.size(), static_cast<size_t>(UI_OP_CATALOGUE_ROWS));
  for (int i = 0; i < UI_OP_CATALOGUE_ROWS; ++i) {
    const ui_op_def& row = rows[i];
    if (i > 0) {
      EXPECT_LT(rows[i - 1].id, row.id);
    }
    EXPECT_EQ(_ui_krn_op_find(row.id), &row);
    int fixed = 0, codes = 0;
    while (codes < 16 && row.codes[codes] != 0) {
      if (row.codes[codes] > 5) ++fixed;
      ++codes;
    }
    const std::string& trace = blocks[static_cast<size_t>(i)];
    const std::string name = "UI_" + std::string(row.name) + "_Op";
    EXPECT_EQ(trace.rfind(head + name, 0), 0u) << row.id;
    int args = 0;
    for (size_t at = trace.find("    Arg ["); at != std::string::npos; at = trace.find("    Arg [", at + 1)) ++args;
    const bool one_line = codes == 1 && fixed == 1;
    EXPECT_EQ(args, one_line ? 0 : fixed + (row.codes[codes > 0 ? codes - 1 : 0] == 4 ? 1 : 0)) << row.id;
  }
  EXPECT_EQ(_ui_krn_op_find(2004), nullptr);
  EXPECT_EQ(_ui_krn_op_find(2380), nullptr);
}

TEST_F(AttrCore, TheAttributeTraceShowsValuesAndAtMost256Items) {
  _ui_krn_set_attr_debug(1);
  const std::string head = kAppInfo + "Modify PushButton <comp@dev> ";
  EXPECT_EQ(uik_stderr_of([&] { _ui_krn_attr_modify(comp_, kInteger, uik_int(12), 0, ak_modify, 0); }),
            head + "Integer: 12\n");
  EXPECT_EQ(uik_stderr_of([&] { _ui_krn_attr_modify(comp_, kLabel, u"Hi", 0, ak_modify, 0); }),
            head + "Label: \"Hi\"\n");
  std::vector<int> many(300);
  for (int i = 0; i < 300; ++i) many[static_cast<size_t>(i)] = i;
  ASSERT_EQ(_ui_attr_modify(comp_, kIntegers, many.data(), 300), 0);
  int count = 0;
  int* got = nullptr;
  const intptr_t words[] = {w(&count), w(&got)};
  ui_arg_cursor cursor(words);
  const std::string trace = uik_stderr_of([&] { _ui_krn_attr_inquire(comp_, kIntegers, &cursor, ak_inquire, 0, 0); });
  EXPECT_EQ(trace.substr(0, trace.find('\n')), kAppInfo + "Inquire PushButton <comp@dev> Integers: 300 items");
  EXPECT_NE(trace.find(kAppInfo + "    Item [255]: 255\n" + kAppInfo + "    Item [256] ... Item [299]\n"),
            std::string::npos);
  EXPECT_EQ(trace.find("Item [256]:"), std::string::npos);
  _ui_attr_free(kIntegers, static_cast<void*>(&got), count);
}

}  // namespace
