// Global operations and global attributes against a fresh class registry,
// with recording owners installed where a case looks at what reaches them.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "coreservices/dllaq.h"
#include "coreservices/runmode.h"
#include "rtlcore/memmgr.h"
#include "uikernel/action_list.h"
#include "uikernel/actions.h"
#include "uikernel/arglist.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/classes.h"
#include "uikernel/device_hash.h"
#include "uikernel/global.h"
#include "uikernel/global_upcalls.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/user_class.h"
#include "uir_test_support.h"
#include "uiresources/commands.h"
#include "uiresources/instances.h"
#include "uiresources/mgr_db.h"

namespace {

// What the recording owners saw.
struct GlobalSeen {
  int recording = 0;
  int playing = 0;
  std::vector<int> ops;                         // ghost entries 12
  std::vector<intptr_t> op_first;               // their first argument word
  std::vector<std::pair<int, intptr_t>> attrs;  // ghost entries 11
  std::vector<std::string> styles;
  std::vector<void*> instances;
  std::vector<int> output_enabled;
  std::vector<std::vector<int>> class_actions;  // class id, action, trail attributes
  int class_action_result = 0;
  std::vector<std::string> forwarded;  // what the forwarding rows were given
  DBHandle blocking = DB_HANDLE_ERROR;
  std::vector<DBHandle> pressed;
};

GlobalSeen& global_seen() {
  static GlobalSeen s;
  return s;
}

int global_fake_recording() { return global_seen().recording; }
int global_fake_playing() { return global_seen().playing; }
void global_fake_record_op(int id, const ui_arg_cursor* args) {
  ui_arg_cursor copy(*args);
  global_seen().ops.push_back(id);
  global_seen().op_first.push_back(reinterpret_cast<intptr_t>(copy.next_ptr()));
}
void global_fake_record_attr(int id, intptr_t value) {
  global_seen().attrs.emplace_back(id, value);
}
void global_fake_style(const char* name) { global_seen().styles.emplace_back(name); }
void global_fake_instance(void* instance) { global_seen().instances.push_back(instance); }
int global_fake_output_enabled(int on) {
  global_seen().output_enabled.push_back(on);
  return 0;
}
int global_fake_top_offset(int /*offset*/) { return 0; }
std::string global_addr(const void* p) { return p == nullptr ? "null" : "addr"; }
int global_fake_font_names(int* count, void* list) {
  global_seen().forwarded.push_back("names " + global_addr(count) + " " + global_addr(list));
  return 0;
}
int global_fake_font_styles(const char* family, int* count, void* list) {
  global_seen().forwarded.push_back("styles " + std::string(family) + " " + global_addr(count) +
                                    " " + global_addr(list));
  return 0;
}
int global_fake_color(int index, int rgb) {
  global_seen().forwarded.push_back("color " + std::to_string(index) + " " + std::to_string(rgb));
  return 0;
}
int global_fake_parse_text(const char* name, const char* text, int length, void* out) {
  global_seen().forwarded.push_back("image " + std::string(name) + " " +
                                    std::string(text, static_cast<size_t>(length)) + " " +
                                    global_addr(out));
  return 0;
}
DBHandle global_fake_parent_dialog(DBHandle /*component*/) { return global_seen().blocking; }
int global_fake_press(DBHandle device) {
  global_seen().pressed.push_back(device);
  return 0;
}
int global_fake_class_action(int class_id, int action, int count, const int* attrs) {
  std::vector<int> seen{class_id, action};
  seen.insert(seen.end(), attrs, attrs + count);
  global_seen().class_actions.push_back(seen);
  return global_seen().class_action_result;
}

// Runs an operation over a word list.
int global_op(int id, std::vector<intptr_t> words) {
  words.push_back(0);
  ui_arg_cursor cursor(words.data());
  return _ui_krn_global_do_voperation(id, &cursor);
}

intptr_t global_word(const void* p) { return reinterpret_cast<intptr_t>(p); }

// A fresh database with the built-in classes registered without set-ups.
class GlobalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(db_initialize(29), 1);
    const DBHandle ui = db_add_subkey(DB_ROOT_KEY, "UI", DB_STORAGE_PLAIN);
    ASSERT_EQ(_ui_krn_init_attr_db(ui), 0);
    ASSERT_EQ(_ui_mgr_init(ui), 0);
    ASSERT_EQ(_ui_krn_global_device_hash_init(), 0);
    _ui_krn_set_class_parent(db_add_subkey(ui, "UI_CLASS", DB_STORAGE_PLAIN));
    // Without set-ups the desktop cannot be made: the classes are all
    // these cases need.
    uir_stderr_of([] { _ui_krn_init_classes(); });
    ASSERT_EQ(_ui_krn_class_count(), UI_BUILTIN_CLASSES);
    global_seen() = GlobalSeen{};
    ui_global_upcalls fake{};
    fake.ghost_recording = global_fake_recording;
    fake.ghost_playing = global_fake_playing;
    fake.ghost_record_operation = global_fake_record_op;
    fake.ghost_record_attr = global_fake_record_attr;
    fake.style_changed = global_fake_style;
    fake.set_instance = global_fake_instance;
    fake.trail_set_output_enabled = global_fake_output_enabled;
    fake.set_dialog_top_offset = global_fake_top_offset;
    fake.trail_register_class_action = global_fake_class_action;
    fake.default_parent_dialog = global_fake_parent_dialog;
    fake.press_default_button = global_fake_press;
    saved_ = ui_global_upcalls_install(fake);
  }
  void TearDown() override {
    ui_global_upcalls_install(saved_);
    _ui_krn_global_reset();
    _ui_krn_reset_action_registries();
    _ui_krn_reset_classes();
    _ui_krn_set_class_parent(DB_HANDLE_ERROR);
    _ui_krn_global_device_hash_free();
    _ui_mgr_reset();
    db_terminate();
  }

 private:
  ui_global_upcalls saved_{};
};

// ---- Dispatch --------------------------------------------------------------------------

TEST_F(GlobalTest, UnknownAndUnassignedIdsAreRefused) {
  struct Row {
    int id;
    const char* text;
  };
  const Row rows[] = {
      {6000, "Found unknown global operation: (6000)"},
      {6091, "Found unknown global operation: (6091)"},
      {-1, "Found unknown global operation: (-1)"},
      {6014, "ui_global_do_voperation: Unknown global operation 6014\n"},
      {6015, "ui_global_do_voperation: Unknown global operation 6015\n"},
      {6036, "ui_global_do_voperation: Unknown global operation 6036\n"},
  };
  global_seen().recording = 1;
  for (const Row& row : rows) {
    int result = 0;
    const std::string err = uir_stderr_of([&] { result = global_op(row.id, {}); });
    EXPECT_EQ(result, -1) << row.id;
    EXPECT_NE(err.find(row.text), std::string::npos) << row.id << ": " << err;
  }
  EXPECT_TRUE(global_seen().ops.empty());
  EXPECT_EQ(global_op(6011, {}), 0);
}

TEST_F(GlobalTest, GhostSessionRecordsOnlySuccessfulCalls) {
  int status = -1;
  global_seen().recording = 1;
  EXPECT_EQ(global_op(6011, {}), 0);
  uir_stderr_of([&] {
    EXPECT_EQ(global_op(6006, {0, global_word("c"), global_word(&status)}), -1);
    EXPECT_EQ(global_op(6074, {global_word("Dialog"), 1, 2}), -1);
  });
  EXPECT_EQ(global_op(6006, {global_word("nodlg"), global_word("c"), global_word(&status)}), 0);
  EXPECT_EQ(status, 0);
  ASSERT_EQ(global_seen().ops, (std::vector<int>{6011, 6006}));
  // The recording starts at the call's first argument.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(global_seen().op_first[1])), "nodlg");
  global_seen().recording = 0;
  EXPECT_EQ(global_op(6011, {}), 0);
  EXPECT_EQ(global_seen().ops.size(), 2u);
}

TEST_F(GlobalTest, VariableArgumentsTakeOneArgumentOfItsType) {
  int status = -1;
  EXPECT_EQ(_ui_krn_global_do_operation(6006, "nodlg", "c", &status), 0);
  EXPECT_EQ(status, 0);
  int command = -1;
  EXPECT_EQ(_ui_krn_global_do_operation(6086, 0x20041, &command), 0);
  EXPECT_EQ(command, _ui_key_is_command(0x20041));
  // A null out address is allowed and stores nothing.
  EXPECT_EQ(_ui_krn_global_do_operation(6086, 0x41, nullptr), 0);
  int first = -1, later = -1;
  EXPECT_EQ(_ui_krn_global_do_operation(6067, &first), 0);
  EXPECT_EQ(_ui_krn_global_do_operation(6067, &later), 0);
  EXPECT_GE(first, 0);
  EXPECT_GE(later, first);
}

// ---- Registries ------------------------------------------------------------------------

TEST_F(GlobalTest, StartLocationCodesFromOneHundred) {
  auto location = [](const char*) {};
  ui_start_location_fn fn = location;
  struct Row {
    int code;
    ui_start_location_fn function;
    int result;
    const char* text;
  };
  const Row rows[] = {
      {100, fn, 0, ""},
      {250, fn, 0, ""},
      {99, fn, -1,
       "UI_global_add_start_location_func_Op: Invalid start_location code specified, must be > "
       "100"},
      {-5, fn, -1, "must be > 100"},
      {101, nullptr, -1,
       "UI_global_add_start_location_func_Op: NULL function specified for startlocation 101"},
  };
  for (const Row& row : rows) {
    int result = 0;
    const std::string err = uir_stderr_of([&] {
      result = global_op(6007, {row.code, global_word(reinterpret_cast<void*>(row.function))});
    });
    EXPECT_EQ(result, row.result) << row.code;
    EXPECT_NE(err.find(row.text), std::string::npos) << row.code << ": " << err;
    EXPECT_EQ(_ui_krn_start_location_func(row.code), row.result == 0 ? row.function : nullptr)
        << row.code;
  }
}

std::vector<std::string>& global_notes() {
  static std::vector<std::string> notes;
  return notes;
}
void global_dialog_note(const char* device, void* data) {
  global_notes().push_back(std::string(device != nullptr ? device : "(null)") + ":" +
                           static_cast<const char*>(data));
}
void global_action_note(int action, void* data) {
  global_notes().push_back(std::to_string(action) + ":" + static_cast<const char*>(data));
}
void global_mapkey_note(DBHandle, const char* text, void* data) {
  global_notes().push_back(std::string(text) + ":" + static_cast<const char*>(data));
}

TEST_F(GlobalTest, NotifiersAreRemovedOnceAndTheRestKeepsItsOrder) {
  struct Row {
    int add, remove;
    void* function;
    std::function<void()> notify;
    const char* second_removal_text;  // "" when silent
    const char* seen;
  };
  char a[] = "a", b[] = "b";
  const Row rows[] = {
      {6008, 6038, reinterpret_cast<void*>(global_dialog_note),
       [] { _ui_krn_notify_dialog(0, "dlg"); }, "", "dlg:a dlg:b dlg:b "},
      {6009, 6083, reinterpret_cast<void*>(global_dialog_note),
       [] { _ui_krn_notify_dialog(1, "dlg"); }, "", "dlg:a dlg:b dlg:b "},
      {6013, 6085, reinterpret_cast<void*>(global_dialog_note),
       [] { _ui_krn_notify_dialog(2, "dlg"); }, "", "dlg:a dlg:b dlg:b "},
      {6010, 6050, reinterpret_cast<void*>(global_action_note), [] { _ui_krn_notify_action(7); },
       "UI_global_remove_action_notifier_Op: No matching callback to remove", "7:a 7:b 7:b "},
      {6077, 6078, reinterpret_cast<void*>(global_mapkey_note),
       [] { _ui_krn_notify_mapkey(DB_HANDLE_ERROR, "m"); },
       "UI_global_remove_mapkey_command_notifier_Op: No matching callback to remove",
       "m:a m:b m:b "},
  };
  for (const Row& row : rows) {
    _ui_krn_reset_action_registries();
    global_notes().clear();
    ASSERT_EQ(global_op(row.add, {global_word(row.function), global_word(a)}), 0);
    ASSERT_EQ(global_op(row.add, {global_word(row.function), global_word(b)}), 0);
    row.notify();
    EXPECT_EQ(global_op(row.remove, {global_word(row.function), global_word(a)}), 0) << row.remove;
    row.notify();
    int result = 0;
    const std::string err = uir_stderr_of([&] {
      result = global_op(row.remove, {global_word(row.function), global_word(a)});
    });
    EXPECT_EQ(result, -1) << row.remove;
    if (*row.second_removal_text == 0) {
      EXPECT_EQ(err, "") << row.remove;
    } else {
      EXPECT_NE(err.find(row.second_removal_text), std::string::npos) << err;
    }
    std::string seen;
    for (const std::string& note : global_notes()) seen += note + " ";
    // a and b, then b alone.
    EXPECT_EQ(seen, row.seen) << row.add;
  }
}

TEST_F(GlobalTest, NotifiersRefuseANullFunction) {
  for (int id : {6008, 6009, 6010, 6013, 6077}) EXPECT_EQ(global_op(id, {0, 0}), -1) << id;
  EXPECT_EQ(_ui_krn_notify_dialog(0, "dlg"), 0);
  EXPECT_EQ(_ui_krn_notify_action(1), 0);
}

TEST_F(GlobalTest, InquiryFramesFreeWhatWasRecorded) {
  // _Name (282) is an Ascii attribute: the free routine frees its text.
  auto text = [](const char* s) {
    char* copy = static_cast<char*>(getmem(std::strlen(s) + 1));
    std::strcpy(copy, s);
    return copy;
  };
  _ui_krn_record_inquired_value(282, text("base"), 1);
  EXPECT_EQ(global_op(6004, {}), 0);
  EXPECT_EQ(_ui_krn_inquire_frame_size(), 0);
  _ui_krn_record_inquired_value(282, text("one"), 1);
  _ui_krn_record_inquired_value(282, text("two"), 1);
  EXPECT_EQ(_ui_krn_inquire_frame_size(), 2);
  EXPECT_EQ(global_op(6005, {}), 0);
  // Back on the base list, which still holds its record.
  EXPECT_EQ(_ui_krn_inquire_frame_size(), 1);
  EXPECT_EQ(global_op(6005, {}), 0);
  EXPECT_EQ(_ui_krn_inquire_frame_size(), 0);
}

// ---- User-defined classes --------------------------------------------------------------

// The lists a definition hands out, set by each case.
struct GlobalClassDef {
  std::vector<ui_user_class_default> defaults;
  std::vector<int> appl;
  std::vector<ui_user_class_action> actions;
  std::vector<int> parents;
  std::vector<int> children;
  ui_method hook0 = nullptr;
};

GlobalClassDef& global_class_def() {
  static GlobalClassDef d;
  return d;
}

int global_hook(DBHandle) { return 0; }

void global_define(const char* /*name*/, int* count_a, ui_user_class_default** list_a, int* count_b,
                   int** list_b, int* count_c, ui_user_class_action** list_c, ui_method* hooks,
                   int* count_d, int** list_d, int* count_e, int** list_e) {
  GlobalClassDef& d = global_class_def();
  *count_a = static_cast<int>(d.defaults.size());
  *list_a = d.defaults.data();
  *count_b = static_cast<int>(d.appl.size());
  *list_b = d.appl.data();
  *count_c = static_cast<int>(d.actions.size());
  *list_c = d.actions.data();
  hooks[0] = d.hook0;
  *count_d = static_cast<int>(d.parents.size());
  *list_d = d.parents.data();
  *count_e = static_cast<int>(d.children.size());
  *list_e = d.children.data();
}

TEST_F(GlobalTest, NullDefinitionRegistersNothing) {
  const int before = _ui_krn_class_count();
  int id = -7;
  EXPECT_EQ(global_op(6072, {global_word("Gauge"), 0, global_word(&id)}), 0);
  EXPECT_EQ(id, 0);
  EXPECT_EQ(_ui_krn_class_count(), before);
  const std::string err = uir_stderr_of([&] {
    EXPECT_EQ(global_op(6072, {0, 0, global_word(&id)}), -1);
  });
  EXPECT_NE(err.find("UI_register_component_class_Op: class name is NULL"), std::string::npos)
      << err;
}

TEST_F(GlobalTest, DefinedClassTakesItsListsAndHooks) {
  GlobalClassDef& d = global_class_def();
  d = GlobalClassDef{};
  d.appl = {30, 12};
  d.actions = {{9, 0, {}}, {31, 0, {}}, {84, 0, {}}};
  d.parents = {4};       // a Dialog may hold it
  d.children = {3, 24};  // it holds CheckButtons and PushButtons
  d.hook0 = global_hook;
  int id = -7;
  ASSERT_EQ(
      global_op(6072, {global_word("Gauge"), global_word(reinterpret_cast<void*>(global_define)),
                       global_word(&id)}),
      0);
  ASSERT_EQ(id, UI_BUILTIN_CLASSES);
  EXPECT_EQ(_ui_krn_class_count(), UI_BUILTIN_CLASSES + 1);
  EXPECT_EQ(_ui_krn_class_id_by_name("Gauge"), id);
  EXPECT_EQ(_ui_krn_class_category(id), UI_CLASS_CONTAINER);
  EXPECT_EQ(_ui_krn_child_class_allowed(4, id), 1);
  EXPECT_EQ(_ui_krn_child_class_allowed(id, 24), 1);
  EXPECT_EQ(_ui_krn_child_class_allowed(id, 4), 0);
  int* actions = nullptr;
  ASSERT_EQ(_ui_krn_class_actions(id, &actions), 3);
  EXPECT_EQ(std::vector<int>(actions, actions + 3), (std::vector<int>{9, 31, 84}));
  std::free(actions);
  const int* appl = nullptr;
  ASSERT_EQ(_ui_krn_get_appl_attrs(_ui_krn_class_key_by_id(id), &appl), 2);
  EXPECT_EQ(appl[0], 12);
  EXPECT_EQ(_ui_krn_get_user_hooks(id)[0], global_hook);
  // A class without children is a simple one; its keyclass starts unset.
  d = GlobalClassDef{};
  ASSERT_EQ(
      global_op(6072, {global_word("Dial"), global_word(reinterpret_cast<void*>(global_define)),
                       global_word(&id)}),
      0);
  EXPECT_EQ(_ui_krn_class_category(id), UI_CLASS_SIMPLE);
  EXPECT_EQ(_ui_krn_class_keyclass(_ui_krn_class_key_by_id(id)), UI_NO_KEYCLASS);
}

TEST_F(GlobalTest, DefinitionsOutsideTheTablesAreRefused) {
  struct Row {
    const char* what;
    std::vector<ui_user_class_action> actions;
    std::vector<int> parents, children;
  };
  const Row rows[] = {
      {"action above the last", {{85, 0, {}}}, {}, {}},
      {"negative action", {{-1, 0, {}}}, {}, {}},
      {"action past the trail map", {{127, 0, {}}}, {}, {}},
      {"unregistered parent", {}, {UI_BUILTIN_CLASSES + 40}, {}},
      {"negative parent", {}, {-2}, {}},
      {"unregistered child", {}, {}, {UI_MAX_CLASS_ID}},
  };
  for (const Row& row : rows) {
    GlobalClassDef& d = global_class_def();
    d = GlobalClassDef{};
    d.actions = row.actions;
    d.parents = row.parents;
    d.children = row.children;
    int id = -7;
    int result = 0;
    const std::string err = uir_stderr_of([&] {
      result =
          global_op(6072, {global_word("Bad"), global_word(reinterpret_cast<void*>(global_define)),
                           global_word(&id)});
    });
    EXPECT_EQ(result, -1) << row.what;
    EXPECT_EQ(id, -1) << row.what;
    EXPECT_NE(err.find("UI_register_component_class_Op: Failed to create class 'Bad'"),
              std::string::npos)
        << row.what << ": " << err;
  }
  // No class took the refused id as a child.
  for (int parent = 0; parent < UI_BUILTIN_CLASSES; ++parent) {
    const int* list = nullptr;
    const int n = _ui_krn_class_children(parent, &list);
    for (int i = 0; i < n; ++i) EXPECT_LT(list[i], UI_BUILTIN_CLASSES) << parent;
  }
}

TEST_F(GlobalTest, ClassAttributeNamesAndUserActions) {
  GlobalClassDef& d = global_class_def();
  d = GlobalClassDef{};
  int id = -1;
  ASSERT_EQ(
      global_op(6072, {global_word("Gauge"), global_word(reinterpret_cast<void*>(global_define)),
                       global_word(&id)}),
      0);
  char name[] = "Needle";
  EXPECT_EQ(global_op(6073, {global_word("Gauge"), 1001, global_word(name)}), 0);
  name[0] = 'X';  // the class keeps a copy
  EXPECT_STREQ(_ui_krn_class_attr_name(id, 1001), "Needle");
  EXPECT_EQ(_ui_krn_class_attr_name(id, 1002), nullptr);
  struct Row {
    int op;
    std::vector<intptr_t> words;
    const char* text;  // "" when nothing is reported
  };
  const Row rows[] = {
      {6073,
       {0, 1, global_word("n")},
       "UI_register_component_class_attribute_Op: class name is NULL"},
      {6073,
       {global_word("Nope"), 1, global_word("n")},
       "UI_register_component_class_attribute_Op: class not found"},
      {6074, {global_word("Gauge"), 1, 2}, ""},
      {6074,
       {global_word("Nope"), 1, 2},
       "UI_register_component_class_user_action_Op: class not found"},
      {6075, {0, 1, 2, 3}, "UI_set_component_class_action_trail_attrs_Op: class name is NULL"},
      {6075, {global_word("Gauge"), 1, 2, 3}, ""},
  };
  for (const Row& row : rows) {
    int result = 0;
    const std::string err = uir_stderr_of([&] { result = global_op(row.op, row.words); });
    EXPECT_EQ(result, -1) << row.op;
    if (*row.text == 0) {
      EXPECT_EQ(err, "") << row.op;
    } else {
      EXPECT_NE(err.find(row.text), std::string::npos) << row.op << ": " << err;
    }
  }
  // A class that takes the id after the registry starts again has none.
  const int before = id;
  _ui_krn_reset_classes();
  _ui_krn_set_class_parent(db_add_subkey(DB_ROOT_KEY, "UI_CLASS_AGAIN", DB_STORAGE_PLAIN));
  uir_stderr_of([] { _ui_krn_init_classes(); });
  ASSERT_EQ(
      global_op(6072, {global_word("Other"), global_word(reinterpret_cast<void*>(global_define)),
                       global_word(&id)}),
      0);
  ASSERT_EQ(id, before);
  EXPECT_EQ(_ui_krn_class_attr_name(id, 1001), nullptr);
}

// ---- Global attributes -----------------------------------------------------------------

// Modifies one pair over words followed by a marker; the marker must be the
// next word the cursor gives.
int global_modify(int id, std::vector<intptr_t> words) {
  constexpr intptr_t kMarker = 0x5eed;
  words.push_back(kMarker);
  ui_arg_cursor cursor(words.data());
  const int result = _ui_krn_global_modify(id, &cursor);
  EXPECT_EQ(cursor.next_ptr(), reinterpret_cast<void*>(kMarker))
      << id << " left the cursor out of step";
  return result;
}

int global_read_int(int id) {
  int value = -12345;
  intptr_t words[] = {global_word(&value), 0};
  ui_arg_cursor cursor(words);
  EXPECT_EQ(_ui_krn_global_inquire(id, &cursor), 0) << id;
  return value;
}

TEST_F(GlobalTest, RefusedChangesReportSkipAndFail) {
  struct Row {
    int id;
    int words;
    int result;
    const char* text;
  };
  const char* const action =
      "Cannot modify the current action device, component, command or type\n";
  const char* const pending =
      "Cannot modify the pending action device, component command or type\n";
  const Row rows[] = {
      {4001, 1, -1, "Cannot modify the width or height of the screen\n"},
      {4002, 1, -1, "Cannot modify the width or height of the screen\n"},
      {4003, 1, -1, action},
      {4065, 1, -1, action},
      {4006, 1, -1, "Cannot modify the trail file state\n"},
      {4007, 1, -1, "Cannot modify the trail file state\n"},
      {4014, 1, -1, "Cannot modify the current help device or component\n"},
      {4025, 2, -1, "Cannot modify the list of available color schemes\n"},
      {4026, 2, -1, "Cannot modify the list of images\n"},
      {4047, 2, -1, "Cannot modify the list of loaded styles\n"},
      {4028, 1, -1, "Cannot modify the reverse horizontal placement flag\n"},
      {4050, 1, -1, pending},
      {4060, 1, -1, pending},
      {4017, 1, -1, "Bad global attribute: 4017"},
      {4058, 1, -1, "Bad global attribute: 4058"},
      {4061, 1, -1, "Bad global attribute: 4061"},
      {4039, 1, 0, "UI_redraw_pending_Attr cannot be modified"},
  };
  for (const Row& row : rows) {
    int result = 0;
    const std::string err = uir_stderr_of([&] {
      std::vector<intptr_t> words(static_cast<size_t>(row.words), 1);
      result = global_modify(row.id, words);
    });
    EXPECT_EQ(result, row.result) << row.id;
    EXPECT_NE(err.find(row.text), std::string::npos) << row.id << ": " << err;
  }
}

TEST_F(GlobalTest, UnknownAndUnreadableAttributes) {
  struct Row {
    int id;
    bool inquire;
    const char* text;
  };
  const Row rows[] = {
      {4000, true, "Found unknown global attribute: (4000)"},
      {4066, true, "Found unknown global attribute: (4066)"},
      {4000, false, "Found unknown global attribute: (4000)"},
      {4009, true, "Found unknown global attribute: 4009"},
      {4011, true, "Found unknown global attribute: 4011"},
      {4012, true, "Found unknown global attribute: 4012"},
      {4020, true, "Found unknown global attribute: 4020"},
  };
  for (const Row& row : rows) {
    int value = 0;
    intptr_t words[] = {global_word(&value), 0};
    ui_arg_cursor cursor(words);
    int result = 0;
    const std::string err = uir_stderr_of([&] {
      result = row.inquire ? _ui_krn_global_inquire(row.id, &cursor)
                           : _ui_krn_global_modify(row.id, &cursor);
    });
    EXPECT_EQ(result, -1) << row.id;
    EXPECT_NE(err.find(row.text), std::string::npos) << row.id << ": " << err;
  }
  // A null result address fails every readable id but 4065.
  intptr_t words[] = {0, 0};
  ui_arg_cursor null_out(words);
  EXPECT_EQ(_ui_krn_global_inquire(4008, &null_out), -1);
}

TEST_F(GlobalTest, SettingsReadTheirDefaultsUntilSet) {
  struct Row {
    int id;
    int before;
    int set;
    int after;
  };
  const Row rows[] = {
      {4008, 500, 250, 250},  // cascade delay
      {4034, -1, 7, 7},       // keyboard language
      {4013, 0, 1, 1},        // help shows names
      {4032, 0, 5, 5},        // help shows labels
      {4057, 1, 0, 0},        // middle button
      {4059, 1, 9, 1},        // trail switch, stored as 1 or 0
      {4029, '!', '#', '#'},  // comment character
      {4030, 0, ';', ';'},    // data terminator
  };
  for (const Row& row : rows) {
    EXPECT_EQ(global_read_int(row.id), row.before) << row.id;
    EXPECT_EQ(global_modify(row.id, {row.set}), 0) << row.id;
    EXPECT_EQ(global_read_int(row.id), row.after) << row.id;
  }
  EXPECT_EQ(_ui_krn_cascade_delay(), 250);
  EXPECT_EQ(_ui_krn_keyboard_language(), 7);
  EXPECT_EQ(_ui_krn_trail_comment_char(), '#');
  EXPECT_EQ(_ui_krn_trail_data_end_char(), ';');
  EXPECT_EQ(_ui_krn_button_option(), 0);
  // The kernel's own switches.
  EXPECT_EQ(global_modify(4049, {1}), 0);
  EXPECT_EQ(_ui_krn_get_attr_debug(), 1);
  EXPECT_EQ(global_read_int(4049), 1);
  EXPECT_EQ(global_modify(4049, {0}), 0);
  EXPECT_EQ(global_modify(4048, {3}), 0);
  EXPECT_EQ(global_read_int(4048), 1);
  EXPECT_EQ(global_modify(4048, {0}), 0);
}

TEST_F(GlobalTest, TextsWithNothingBehindThem) {
  // No pending dialog action: empty texts, not null.
  for (int id : {4050, 4051}) {
    const char* text = nullptr;
    intptr_t words[] = {global_word(&text), 0};
    ui_arg_cursor cursor(words);
    ASSERT_EQ(_ui_krn_global_inquire(id, &cursor), 0);
    ASSERT_NE(text, nullptr) << id;
    EXPECT_STREQ(text, "") << id;
  }
  EXPECT_EQ(global_read_int(4052), 0);
  // No trail files: copies of an empty text, the caller's to free.
  for (int id : {4036, 4037}) {
    char* text = nullptr;
    intptr_t words[] = {global_word(&text), 0};
    ui_arg_cursor cursor(words);
    ASSERT_EQ(_ui_krn_global_inquire(id, &cursor), 0);
    ASSERT_NE(text, nullptr) << id;
    EXPECT_STREQ(text, "") << id;
    freemem(text);
  }
  // No callback runs: the current action's values are null and 0.
  const char* device = "x";
  intptr_t words[] = {global_word(&device), 0};
  ui_arg_cursor cursor(words);
  EXPECT_EQ(_ui_krn_global_inquire(4003, &cursor), 0);
  EXPECT_EQ(device, nullptr);
  EXPECT_EQ(global_read_int(4035), 0);
  intptr_t none[] = {0, 0};
  ui_arg_cursor null_out(none);
  EXPECT_EQ(_ui_krn_global_inquire(4065, &null_out), -1);
}

TEST_F(GlobalTest, CurrentActionOfAPushedDeviceContext) {
  // A device as the global device hash knows it.
  const DBHandle dlg = db_add_subkey(_ui_mgr_get_instance_db(), "dlg", DB_STORAGE_PLAIN);
  ASSERT_EQ(_add_dialog_to_global_hash(dlg), 0);
  uir_stderr_of([&] {
    EXPECT_EQ(global_op(6087, {global_word("nodlg")}), -1);
    EXPECT_EQ(global_op(6087, {global_word("")}), -1);
  });
  ASSERT_EQ(global_op(6087, {global_word("dlg")}), 0);
  const char* device = nullptr;
  intptr_t words[] = {global_word(&device), 4065, 0, 0};
  ui_arg_cursor cursor(words);
  // 4065 without an address only asks whether a callback context exists.
  EXPECT_EQ(_ui_krn_global_vinquire(4003, &cursor), 0);
  EXPECT_STREQ(device, "dlg");
  EXPECT_EQ(global_op(6088, {}), 0);
  EXPECT_EQ(_ui_krn_callback_depth(), 0);
  _remove_dialog_from_global_hash(dlg);
}

TEST_F(GlobalTest, ListsStopAtTheFirstFailingPair) {
  intptr_t words[] = {4008, 300, 4001, 640, 4013, 1, 0};
  ui_arg_cursor cursor(words);
  uir_stderr_of([&] { EXPECT_EQ(_ui_krn_global_vmodify(&cursor), -1); });
  EXPECT_EQ(_ui_krn_cascade_delay(), 300);
  EXPECT_EQ(_ui_krn_help_show_names(), 0);
  int delay = 0, names = -1;
  EXPECT_EQ(_ui_krn_global_inquire_list(4008, &delay, 4013, &names, 0), 0);
  EXPECT_EQ(delay, 300);
  EXPECT_EQ(names, 0);
  EXPECT_NE(uir_stderr_of([&] {
              EXPECT_EQ(_ui_krn_global_inquire_list(4008, &delay, 4009, &names, 0), -1);
            }).find("Found unknown global attribute: 4009"),
            std::string::npos);
}

TEST_F(GlobalTest, GhostSessionRecordsSettingChanges) {
  global_seen().recording = 1;
  EXPECT_EQ(global_modify(4029, {'%'}), 0);
  EXPECT_EQ(global_modify(4008, {100}), 0);  // not a recorded setting
  EXPECT_EQ(global_modify(4040, {0}), 0);
  EXPECT_EQ(global_modify(4009, {12}), 0);
  uir_stderr_of([&] { EXPECT_EQ(global_modify(4001, {1}), -1); });
  EXPECT_EQ(global_seen().attrs,
            (std::vector<std::pair<int, intptr_t>>{{4029, '%'}, {4040, 0}, {4009, 12}}));
}

TEST_F(GlobalTest, TrailOutputFollowsTheGhostSession) {
  struct Row {
    int recording, playing, value, enabled;
  };
  const Row rows[] = {
      {1, 0, 0, 1}, {1, 1, 0, 1}, {0, 0, 1, 1}, {0, 1, 1, 0}, {0, 0, 0, 0},
  };
  for (const Row& row : rows) {
    global_seen().recording = row.recording;
    global_seen().playing = row.playing;
    global_seen().output_enabled.clear();
    EXPECT_EQ(global_modify(4005, {row.value}), 0);
    EXPECT_EQ(global_seen().output_enabled, (std::vector<int>{row.enabled}))
        << row.recording << row.playing << row.value;
  }
}

TEST_F(GlobalTest, StyleNameAndInstanceHandleReachTheirOwners) {
  const char* style = nullptr;
  intptr_t words[] = {global_word(&style), 0};
  ui_arg_cursor first(words);
  ASSERT_EQ(_ui_krn_global_inquire(4045, &first), 0);
  EXPECT_STREQ(style, "");
  char name[] = "classic";
  EXPECT_EQ(global_modify(4045, {global_word(name)}), 0);
  name[0] = 'K';  // kept as a copy
  EXPECT_EQ(global_modify(4045, {global_word("classic")}), 0);
  EXPECT_EQ(global_modify(4045, {global_word("/styles/dark.sty")}), 0);
  EXPECT_EQ(global_seen().styles, (std::vector<std::string>{"classic", "/styles/dark.sty"}));
  ui_arg_cursor again(words);
  ASSERT_EQ(_ui_krn_global_inquire(4045, &again), 0);
  EXPECT_STREQ(style, "/styles/dark.sty");
  // The handle goes to the back end's setter whole.
  int module = 0;
  EXPECT_EQ(global_modify(4041, {global_word(&module)}), 0);
  ASSERT_EQ(global_seen().instances.size(), 1u);
  EXPECT_EQ(global_seen().instances[0], &module);
}

// Options the tests set, read through the platform back end's reader.
std::string& global_option_value() {
  static std::string v;
  return v;
}
std::string& global_option_key() {
  static std::string k;
  return k;
}
const char* global_options(const char* name) {
  if (global_option_key() == name) return global_option_value().c_str();
  return UirEnvironment::options(name);
}

TEST_F(GlobalTest, OptionsBehindTheSwitches) {
  ui_platform_upcalls fake{};
  fake._ui_getenv_hidden = global_options;
  const ui_platform_upcalls before = ui_platform_upcalls_install(fake);
  struct Row {
    const char* option;
    const char* value;  // null: not set
    int run_mode;
    int id;
    int expected;
  };
  const Row rows[] = {
      {"UI_TRAIL_HOST_FLAG", "Yes", 0, 4040, 1},   {"UI_TRAIL_HOST_FLAG", "true", 0, 4040, 1},
      {"UI_TRAIL_HOST_FLAG", "no", 9029, 4040, 0}, {"UI_TRAIL_HOST_FLAG", "", 9029, 4040, 0},
      {"UI_TRAIL_HOST_FLAG", nullptr, 0, 4040, 0}, {"UI_TRAIL_HOST_FLAG", nullptr, 9029, 4040, 1},
      {"UI_REVERSE_HORIZONTAL", "y", 0, 4028, 1},  {"UI_REVERSE_HORIZONTAL", nullptr, 0, 4028, 0},
      {"UI_DISPLAY_OPTION_ON", "", 0, 4061, 1},    {"UI_DISPLAY_OPTION_OFF", "", 0, 4061, 0},
  };
  for (const Row& row : rows) {
    _ui_krn_global_reset();
    global_option_key() = row.value != nullptr ? row.option : "";
    global_option_value() = row.value != nullptr ? row.value : "";
    set_run_mode(row.run_mode);
    EXPECT_EQ(global_read_int(row.id), row.expected)
        << row.option << "=" << (row.value ? row.value : "(unset)") << " in run mode "
        << row.run_mode;
    set_run_mode(0);
  }
  global_option_key().clear();
  ui_platform_upcalls_install(before);
}

TEST_F(GlobalTest, ScreenSizeIsThePlatformScreen) {
  EXPECT_GT(global_read_int(4001), 0);
  EXPECT_GT(global_read_int(4002), 0);
}

TEST_F(GlobalTest, ArgumentChecksOfTheForwardingOperations) {
  struct Row {
    int op;
    std::vector<intptr_t> words;
    const char* text;
  };
  const Row rows[] = {
      {6006, {global_word("d"), 0, 1}, "UI_global_component_exist_Op: No component name specified"},
      {6006,
       {global_word("d"), global_word("c"), 0},
       "UI_global_component_exist_Op: No status pointer specified"},
      {6012, {0}, "UI_get_screen_cursor_pos_Op: NULL point specified"},
      {6041, {0}, "UI_get_drag_drop_position_Op: NULL position specified"},
      {6042, {0}, "UI_get_drag_drop_corner_Op: NULL integer specified"},
      {6043, {0}, "UI_get_drag_drop_origin_Op: NULL position specified"},
      {6044, {0}, "UI_get_drag_drop_key_Op: NULL key specified"},
      {6045, {global_word("")}, "UI_create_dialog_component_Op: NULL dialog name specified"},
      {6049, {0, 1}, "UI_global_resource_exist_Op: NULL dialog name specified"},
      {6049, {global_word("r"), 0}, "UI_global_resource_exist_Op: No status pointer specified"},
      {6052, {0}, "UI_global_backup_actions_Op: NULL action pointer specified"},
      {6053, {0}, "UI_global_restore_actions_Op: NULL action pointer specified"},
      {6054, {0}, "UI_global_destroy_dialog_resource_Op: No dialog resource name specified"},
      {6054,
       {global_word("r")},
       "UI_global_destroy_dialog_resource_Op: Could not delete specified resource"},
      {6055, {0, 1}, "UI_global_set_temp_color_scheme_Op: NULL color scheme name specified"},
      {6079, {global_word("v"), 0, global_word("c")}, "NULL reference dialog name specified"},
      {6079,
       {global_word("v"), global_word("d"), global_word("c")},
       "Failed to find referenced component 'c@d'"},
      {6080, {0, 1, 1, 0, 1}, "UI_translate_strings_Op: No translation file given"},
      {6080,
       {global_word("t"), 0, 1, 0, 1},
       "UI_translate_strings_Op: Invalid number of input strings given"},
      {6080, {global_word("t"), 2, 0, 0, 1}, "UI_translate_strings_Op: No input strings given"},
      {6081, {0, 1}, "UI_free_translated_strings_Op: Invalid number of input strings given"},
      {6081, {2, 0}, "UI_free_translated_strings_Op: No output strings given"},
      {6090, {0, 0, 1}, "UI_command_action_queue_Op: No command ID given"},
      {6090, {0, 1, 0}, "UI_command_action_queue_Op: No state pointer given"},
  };
  for (const Row& row : rows) {
    int result = 0;
    const std::string err = uir_stderr_of([&] { result = global_op(row.op, row.words); });
    EXPECT_EQ(result, -1) << row.op;
    EXPECT_NE(err.find(row.text), std::string::npos) << row.op << ": " << err;
  }
  // Out addresses the call may go without.
  int out = -1;
  for (int op : {6018, 6024, 6035, 6065}) EXPECT_EQ(global_op(op, {1, 0, 0}), -1) << op;
  EXPECT_EQ(global_op(6065, {global_word("none"), 0, global_word(&out)}), 0);
  EXPECT_EQ(out, 0);
}

TEST_F(GlobalTest, TranslatedStringsWithoutATableAreTheInputs) {
  const char* inputs[] = {"Open", "Caf\xc3\xa9", "\xff"};
  WCHAR** out = nullptr;
  uir_stderr_of([&] {
    EXPECT_EQ(global_op(6080, {global_word("no_such_table"), 3, global_word(inputs), 0,
                               global_word(&out)}),
              0);
  });
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(std::u16string(out[0]), u"Open");
  EXPECT_EQ(std::u16string(out[1]), u"Caf\u00e9");
  EXPECT_EQ(out[2], nullptr);  // does not convert
  EXPECT_EQ(global_op(6081, {3, global_word(out)}), 0);
}

TEST_F(GlobalTest, ClassActionsWithTrailAttributesAreRegisteredWithTheTrails) {
  GlobalClassDef& d = global_class_def();
  d = GlobalClassDef{};
  d.actions = {{9, 0, {}}, {31, 2, {100, 101, 0, 0}}, {4, 4, {1, 2, 3, 4}}};
  int id = -1;
  ASSERT_EQ(
      global_op(6072, {global_word("Gauge"), global_word(reinterpret_cast<void*>(global_define)),
                       global_word(&id)}),
      0);
  EXPECT_EQ(global_seen().class_actions,
            (std::vector<std::vector<int>>{{id, 31, 100, 101}, {id, 4, 1, 2, 3, 4}}));
  global_seen().class_action_result = -1;
  int result = 0;
  const std::string err = uir_stderr_of([&] {
    result =
        global_op(6072, {global_word("Dial"), global_word(reinterpret_cast<void*>(global_define)),
                         global_word(&id)});
  });
  EXPECT_EQ(result, -1);
  EXPECT_EQ(id, -1);
  EXPECT_NE(
      err.find(
          "UI_register_component_class_Op Failed to register action attributes for class Dial"),
      std::string::npos)
      << err;
  // More than four trail attributes would read past an action's entry.
  d.actions = {{9, 5, {1, 2, 3, 4}}};
  uir_stderr_of([&] {
    EXPECT_EQ(
        global_op(6072, {global_word("Dial2"), global_word(reinterpret_cast<void*>(global_define)),
                         global_word(&id)}),
        -1);
  });
}

TEST_F(GlobalTest, NotifierCallsAreFramedWhileCallbacksAreTraced) {
  char a[] = "a";
  ASSERT_EQ(
      global_op(6013, {global_word(reinterpret_cast<void*>(global_dialog_note)), global_word(a)}),
      0);
  ASSERT_EQ(
      global_op(6010, {global_word(reinterpret_cast<void*>(global_action_note)), global_word(a)}),
      0);
  auto both = [](auto&& body) {
    std::string err;
    const std::string out = uir_stdout_of([&] { err = uir_stderr_of(body); });
    return out + err;
  };
  EXPECT_EQ(both([] {
              _ui_krn_notify_dialog(2, "dlg");
              _ui_krn_notify_action(5);
            }),
            "");
  ASSERT_EQ(global_modify(4048, {1}), 0);
  const std::string traced = both([] {
    _ui_krn_notify_dialog(2, "dlg");
    _ui_krn_notify_dialog(2, nullptr);
    _ui_krn_notify_action(5);
  });
  ASSERT_EQ(global_modify(4048, {0}), 0);
  const char* const order[] = {
      "Entering dialog dlg 2 notification callback ", "Leaving dialog dlg 2 notification callback ",
      "Entering dialog  2 notification callback ", "Entering action 5 notification callback ",
      "Leaving action 5 notification callback "};
  size_t at = 0;
  for (const char* line : order) {
    const size_t found = traced.find(line, at);
    ASSERT_NE(found, std::string::npos) << line << " in " << traced;
    at = found;
  }
}

int& global_ran() {
  static int ran = 0;
  return ran;
}
int global_execute(int, void*) {
  ++global_ran();
  return 1;
}
void global_free(int, void*) {}
int global_hold(void*) { return 0; }

TEST_F(GlobalTest, QueuedActionsAreSavedRestoredAndFlushed) {
  static const int type = aq_register_action_type(global_execute, global_free, "global_test");
  ASSERT_GE(type, 0);
  global_ran() = 0;
  for (int i = 0; i < 3; ++i) ASSERT_EQ(aq_enqueue_action(type, nullptr), 1);
  aq_action* saved = nullptr;
  ASSERT_EQ(global_op(6052, {global_word(&saved)}), 0);
  EXPECT_EQ(aq_count(), 0);
  ASSERT_EQ(global_op(6053, {global_word(&saved)}), 0);
  EXPECT_EQ(aq_count(), 3);
  EXPECT_EQ(global_op(6057, {}), 0);
  EXPECT_EQ(global_ran(), 3);
  EXPECT_EQ(aq_count(), 0);
  // A listener holding the head back ends the flush instead of spinning.
  int holder = 0;
  ASSERT_EQ(aq_add_listener(global_hold, &holder), 1);
  ASSERT_EQ(aq_enqueue_action(type, nullptr), 1);
  EXPECT_EQ(global_op(6057, {}), 0);
  EXPECT_EQ(aq_count(), 1);
  aq_remove_listener(&holder, global_hold);
  EXPECT_EQ(global_op(6057, {}), 0);
  EXPECT_EQ(global_ran(), 4);
}

TEST_F(GlobalTest, PendingCommandAction) {
  uiCmdCommand command{}, other{};
  int context_word = 0, other_context = 0;
  auto* context = reinterpret_cast<uiCmdContext*>(&context_word);
  // Nothing queued: zeros and empty texts.
  EXPECT_EQ(global_read_int(4060), 0);
  int state = -1;
  EXPECT_EQ(global_op(6090, {0, global_word(&command), global_word(&state)}), 0);
  EXPECT_EQ(state, 0);
  ASSERT_EQ(
      _ui_krn_push_command(&command, 7, context, nullptr, nullptr, nullptr, DB_HANDLE_ERROR, 0, 0),
      0);
  void* word = nullptr;
  intptr_t words[] = {global_word(&word), 0};
  ui_arg_cursor first(words);
  ASSERT_EQ(_ui_krn_global_inquire(4053, &first), 0);
  EXPECT_EQ(word, &command);
  ui_arg_cursor second(words);
  ASSERT_EQ(_ui_krn_global_inquire(4054, &second), 0);
  EXPECT_EQ(word, context);
  EXPECT_EQ(global_read_int(4060), 7);
  // Not a dialog action.
  EXPECT_EQ(global_read_int(4052), 0);
  struct Row {
    void* context;
    uiCmdCommand* command;
    int state;
  };
  const Row rows[] = {{nullptr, &command, 1},
                      {context, &command, 1},
                      {&other_context, &command, 0},
                      {nullptr, &other, 0}};
  for (const Row& row : rows) {
    state = -1;
    EXPECT_EQ(
        global_op(6090, {global_word(row.context), global_word(row.command), global_word(&state)}),
        0);
    EXPECT_EQ(state, row.state);
  }
  aq_filter([](int, void*, void*) { return 2; }, nullptr);
  EXPECT_EQ(aq_count(), 0);
}

TEST_F(GlobalTest, DefaultButtonOfTheBlockingDialog) {
  EXPECT_EQ(global_op(6001, {}), 0);
  EXPECT_TRUE(global_seen().pressed.empty());
  const DBHandle dialog = db_add_subkey(_ui_mgr_get_instance_db(), "modal", DB_STORAGE_PLAIN);
  global_seen().blocking = dialog;
  EXPECT_EQ(global_op(6001, {}), 0);
  EXPECT_EQ(global_seen().pressed, (std::vector<DBHandle>{dialog}));
}

// A user-defined class whose inquire method hands out copies of texts.
int global_inquire_copy(DBHandle component, int /*id*/, void* out, int* /*count*/) {
  const char* name = db_key_name(component);
  char* copy = static_cast<char*>(getmem(std::strlen(name) + 1));
  std::strcpy(copy, name);
  std::memcpy(out, &copy, sizeof copy);
  return 0;
}
int global_copying_class(DBHandle, ui_class_part_a*, ui_class_part_b*, ui_instance_methods* m) {
  m->inquire = global_inquire_copy;
  return 0;
}

TEST_F(GlobalTest, FramesFreeTheTextsThatInquiriesHandedOut) {
  _ui_krn_set_user_class_provider(global_copying_class);
  GlobalClassDef& d = global_class_def();
  d = GlobalClassDef{};
  d.appl = {261};
  int id = -1;
  ASSERT_EQ(
      global_op(6072, {global_word("Copier"), global_word(reinterpret_cast<void*>(global_define)),
                       global_word(&id)}),
      0);
  _ui_krn_set_user_class_provider(nullptr);
  const DBHandle component = db_add_subkey(_ui_mgr_get_instance_db(), "copier", DB_STORAGE_PLAIN);
  int type = 0;
  ASSERT_EQ(_ui_krn_attr_type_number(UI_class_id_Attr, &type), 0);
  ASSERT_NE(db_add_value(component, UI_class_id_Attr, type,
                         reinterpret_cast<const void*>(intptr_t{id}), 0),
            DB_HANDLE_ERROR);
  // No sub-components.
  ASSERT_EQ(_ui_krn_attr_type_number(740, &type), 0);
  ASSERT_NE(db_add_value(component, 740, type, nullptr, 0), DB_HANDLE_ERROR);
  const int base = _ui_krn_inquire_frame_size();
  ASSERT_EQ(global_op(6004, {}), 0);
  char* first = nullptr;
  char* second = nullptr;
  ASSERT_EQ(_ui_krn_retrieve(component, 261, &first, 0), 0);
  ASSERT_EQ(_ui_krn_retrieve(component, 261, &second, 0), 0);
  EXPECT_STREQ(first, "copier");
  EXPECT_NE(first, second);
  EXPECT_EQ(_ui_krn_inquire_frame_size(), 2);
  // Both copies go with the frame (the leak check at the end sees it).
  ASSERT_EQ(global_op(6005, {}), 0);
  EXPECT_EQ(_ui_krn_inquire_frame_size(), base);
}

TEST_F(GlobalTest, ForwardedArgumentsKeepTheirOrderAndTypes) {
  ui_global_upcalls fake{};
  fake.font_list_names = global_fake_font_names;
  fake.font_list_styles = global_fake_font_styles;
  fake.color_set_user = global_fake_color;
  fake.image_parse_text = global_fake_parse_text;
  const ui_global_upcalls before = ui_global_upcalls_install(fake);
  int count = 0;
  char** list = nullptr;
  void* out = nullptr;
  // Doubles in the middle of variable arguments are taken whole.
  EXPECT_EQ(_ui_krn_global_do_operation(6027, 3, 12.5, &count, &list), 0);
  EXPECT_EQ(_ui_krn_global_do_operation(6028, "Arial", 9.0, &count, nullptr), 0);
  EXPECT_EQ(_ui_krn_global_do_operation(6017, 4, 0x00FF8040), 0);
  EXPECT_EQ(_ui_krn_global_do_operation(6046, "arrow", "xx.x", 3, &out), 0);
  ui_global_upcalls_install(before);
  EXPECT_EQ(global_seen().forwarded,
            (std::vector<std::string>{"names addr addr", "styles Arial addr null",
                                      "color 4 16744512", "image arrow xx. addr"}));
}

}  // namespace
