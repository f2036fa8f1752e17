// Components made, set up, copied, renamed and destroyed; device name
// hashes, key tables, callbacks and the kernel's grid entries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "coreservices/dllaq.h"
#include "coreservices/zelfunc.h"
#include "rtlcore/memmgr.h"
#include "rtlcore/xar.h"
#include "uikernel/action_list.h"
#include "uikernel/actions.h"
#include "uikernel/appl_modify.h"
#include "uikernel/arglist.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/classes.h"
#include "uikernel/device_hash.h"
#include "uikernel/event_loop.h"
#include "uikernel/genclass.h"
#include "uikernel/geometry.h"
#include "uikernel/global_upcalls.h"
#include "uikernel/kernel_entries.h"
#include "uikernel/manage.h"
#include "uikernel/name_hash.h"
#include "uikernel/operations.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/relations.h"
#include "uikernel/tools_upcalls.h"
#include "uikernel/uimsg.h"
#include "uikernel/window_upcalls.h"
#include "uir_registry.h"
#include "uir_test_support.h"
#include "uiresources/cmd_components.h"
#include "uiresources/cmd_execute.h"
#include "uiresources/commands.h"
#include "uiresources/genclass_methods.h"
#include "uiresources/grid.h"
#include "uiresources/instances.h"
#include "uiresources/key_table.h"
#include "uiresources/mgr_db.h"

namespace {

// Ids as _ui_krn_get_class_id returns them. inst_fx_setup branches on them to choose a class's
// hooks and values, and the tests hand them back to calls that take a class number, such as
// _ui_krn_class_key_by_id. A number that differs from the kernel's own would put the values on
// another class without any message here.
constexpr int kPushButton = 20;
constexpr int kList = 12;
constexpr int kLayoutClass = 11;
constexpr int kDialogClass = 4;
constexpr int kMenuPaneClass = 14;

/// What the fixture classes' hooks and methods saw.
std::vector<std::string>& inst_calls() {
  // The list is a function-local static, so it is built by the first hook that logs, whenever that
  // happens. It outlives the kernel of a single test: SetUp empties it, and a test that compares
  // the whole list empties it again just before the step it watches.
  static std::vector<std::string> calls;
  return calls;
}
// Compared for equality with the key's name in inst_fx_init_component, so an empty text refuses no
// named component. SetUp clears it before the first component of a test is made.
std::string inst_refused;  // a name whose init_component fails

// An entry is the event, a colon and the key's own name: inst_log("key", c) on the component c
// gives "key:c". The tests compare these texts literally, so a change to the format has to be made
// in their expectations too.
void inst_log(const char* what, DBHandle c) { inst_calls().push_back(std::string(what) + ":" + db_key_name(c)); }

// Containers free their grid as they go.
int inst_fx_destroy(DBHandle c) {
  // Logged first, while the key can still give its name.
  inst_log("destroy", c);
  // inst_fx_setup adds 752 for the dialog and layout classes and for class id 0. Asking for the
  // value first lets this one hook serve the classes that hold no grid as well.
  if (db_value_by_name(c, 752) != DB_HANDLE_ERROR) {
    auto* grid = static_cast<ui_grid_t*>(_ui_attr_retrieve_ptr(c, 752));
    _ui_grid_free(&grid);
    // _ui_grid_free receives only the address of the local pointer, so the attribute would still
    // hold the old address. Setting it to null keeps a later reader of 752 from following freed
    // memory. Tests that free a grid themselves do the same, so that this hook does not free it a
    // second time.
    _ui_attr_modify_value(c, 752, static_cast<void*>(nullptr));
  }
  return 0;
}
int inst_fx_destroy_notify(DBHandle c) {
  inst_log("notify", c);
  return 0;
}
int inst_fx_key(DBHandle c, int) {
  inst_log("key", c);
  return 0;
}
int inst_fx_call_accelerator(DBHandle container, DBHandle, int) {
  inst_log("offer", container);
  // The 1 is what _ui_krn_nearest_accelerator passes back in the accelerator test, where the log
  // then holds the single entry "offer:layout".
  return 1;
}
// Any answer but 0 makes the kernel give up the component. The creation test sets inst_refused to
// "nay" and then finds neither the subkey nor a hash entry of that name.
int inst_fx_init_component(DBHandle c, DBHandle) { return inst_refused == db_key_name(c) ? 1 : 0; }
int inst_fx_copy(DBHandle, DBHandle c, const char*) {
  inst_log("copy", c);
  return 0;
}
// Sizes come from _Width and _Height; the overlap answers by name.
int inst_fx_get_size(DBHandle c, int* size, const void*) {
  // The third argument is left unread. The width that a width group imposes in the size test
  // therefore comes from _ui_krn_get_size itself: for an own width of 50 this hook reports 50, and
  // the caller still receives 80.
  size[0] = _ui_attr_retrieve_int(c, 70);
  size[1] = _ui_attr_retrieve_int(c, 71);
  return 0;
}
std::string inst_overlap_stop;  // the name whose overlap_notify answers 7
// An answer other than 0 ends the walk over the ancestors, and _ui_krn_child_notify returns that
// answer. The value 7 is chosen so that it cannot be mistaken for a plain 0 or 1.
int inst_fx_overlap(DBHandle ancestor, DBHandle, void*) {
  inst_log("overlap", ancestor);
  return inst_overlap_stop == db_key_name(ancestor) ? 7 : 0;
}
int inst_fx_draw(DBHandle c, void*, const void*) {
  inst_log("draw", c);
  return 0;
}
DBHandle inst_fx_create_sub(DBHandle owner, const char* name, DBHandle class_key, int keyclass) {
  // The hook receives the class key before the keyclass, while db_copy_node takes the keyclass
  // first. Both travel as numbers, so a swap could pass the compiler unnoticed.
  return db_copy_node(owner, name, keyclass, class_key);
}

// The attribute calls take their value as a pointer; for integer attributes the number sits in the
// pointer itself. inst_word(1) is thus an address that must never be followed, and inst_word(-1)
// has all its bits set. Texts and arrays are passed as real addresses instead.
const void* inst_word(intptr_t v) { return reinterpret_cast<const void*>(v); }

// Every class: label, visibility, sensitivity, a name hash and a key
// table; List also Names; containers hold the inherited kernel values.
std::string inst_no_platform;  // a name whose platform side cannot be made
int inst_fx_create_instance(DBHandle parent, DBHandle c, const char* name) {
  // The parent and the given name go into the entry as well, so making the platform side of a
  // under layout reads "create under layout as a:a". The text after the last colon comes from the
  // key, the one before it from the name argument.
  inst_log(("create under " + std::string(db_key_name(parent)) + " as " + name).c_str(), c);
  // The -1 surfaces as the result of _ui_krn_create_instance. SetUp does not touch
  // inst_no_platform; the test that sets it also clears it.
  return inst_no_platform == name ? -1 : 0;
}

// Sliders are shown as the platform shows them: managing marks them
// managed, unmanaging is heard. Progress bars are made while redrawing is off.
constexpr int kShownClass = 27;     // Slider
constexpr int kUndrawnClass = 19;   // ProgressBar
int inst_fx_manage(DBHandle c) {
  inst_log("manage", c);
  // The kernel looks at _Managed to decide whether managing is still to be done. With the 1
  // written here, a second request to show the same slider logs nothing. inst_fx_unmanage only
  // logs and leaves the attribute as it is.
  return _ui_attr_modify_int(c, 313, reinterpret_cast<const void*>(1));
}
int inst_fx_unmanage(DBHandle c) {
  inst_log("unmanage", c);
  return 0;
}

// Handed to uir_kernel_start, which has it called for the classes. It first fills the hook tables
// and then puts values on the class key, which instances start from: an attribute that a test
// wants to change on a component has to be given to its class here or by uir_class_common_values.
// The answer 0 means the class was set up.
int inst_fx_setup(DBHandle class_key, ui_class_part_a* a, ui_class_part_b* b, ui_instance_methods* m) {
  a->create_sub_component = inst_fx_create_sub;
  a->init_component = inst_fx_init_component;
  b->copy = inst_fx_copy;
  b->create_instance = inst_fx_create_instance;
  m->destroy = inst_fx_destroy;
  m->destroy_notify = inst_fx_destroy_notify;
  m->mnemonic = inst_fx_key;
  // Mnemonics and accelerators share one hook, so both appear in the log as "key:" and the name. A
  // test tells them apart by the call it made.
  m->accelerator = inst_fx_key;
  m->call_accelerator = inst_fx_call_accelerator;
  m->get_size = inst_fx_get_size;
  m->overlap_notify = inst_fx_overlap;
  m->draw_foreground = inst_fx_draw;
  const void* null_word = nullptr;
  // The values shared by every class come first; what follows adds those that only some classes
  // hold.
  uir_class_common_values(class_key);
  const int id = _ui_krn_get_class_id(class_key);
  if (id == kList) uir_class_value(class_key, 67, nullptr);
  if (id == kMenuPaneClass) {
    uir_class_value(class_key, 310, inst_word(0));  // AcceleratorCode
    uir_class_value(class_key, 180, inst_word(-1));  // _MenuSelection
  }
  if (id == kPushButton) uir_class_value(class_key, 187, inst_word(0));  // _Highlight
  if (id == kList) {
    uir_class_value(class_key, 23, nullptr);  // _ItemActivateCommandID
    uir_class_value(class_key, 72, nullptr);
    uir_class_value(class_key, 346, "");
    uir_class_value(class_key, 347, inst_word(0));
  }
  // Classes without a constant above are recognised by their key name. db_key_name gives a char
  // pointer, so the texts are compared with strcmp; == would compare addresses.
  if (std::strcmp(db_key_name(class_key), "FlyOutButton") == 0) uir_class_value(class_key, 415, inst_word(0));
  if (std::strcmp(db_key_name(class_key), "ToolBar") == 0) uir_class_value(class_key, 33, "");
  if (std::strcmp(db_key_name(class_key), "InputPanel") == 0) {
    // The double is passed by its address, unlike the integers, which travel in the pointer word.
    // The palette test relies on 252 being a matter of the input panel: taking it from a push
    // button fails there.
    const double zero = 0.0;
    uir_class_value(class_key, 15, u"");
    uir_class_value(class_key, 250, "");
    uir_class_value(class_key, 252, &zero);
  }
  if (std::strcmp(db_key_name(class_key), "CheckButton") == 0) uir_class_value(class_key, 31, inst_word(0));
  if (std::strcmp(db_key_name(class_key), "MenuPane") == 0) {
    uir_class_value(class_key, 69, inst_word(0));
    uir_class_value(class_key, 286, inst_word(0));
  }
  if (std::strcmp(db_key_name(class_key), "CascadeButton") == 0) {
    // Handle-valued attributes are stored as integers and read with _ui_attr_retrieve_int, so "no
    // handle" is DB_HANDLE_ERROR cast to int. A test later stores a menu pane's handle here in the
    // same form.
    uir_class_value(class_key, 432, inst_word(static_cast<int>(DB_HANDLE_ERROR)));
  }
  if (id == kShownClass) {
    // Takes back the size method given to every class a few lines above, so sliders run without
    // one.
    m->get_size = nullptr;
    m->manage = inst_fx_manage;
    m->unmanage = inst_fx_unmanage;
    uir_class_value(class_key, 313, inst_word(0));  // _Managed
    uir_class_value(class_key, 43, inst_word(0));   // Mapped
    // What is passed is the address of a null pointer, not a null word: the stored value is then a
    // pointer that is null. Value 752 is given in the same way further down.
    uir_class_value(class_key, 747, &null_word);    // no platform side yet
  }
  // With redrawing off from the start, making a progress bar puts it on the redraw list, which the
  // test hears as "redraw:bar". A push button made in the same way logs no such entry.
  if (id == kUndrawnClass) uir_class_value(class_key, 137, inst_word(0));  // _Redraw
  // Dialogs are modeless.
  if (id == kDialogClass) {
    // ActionDelivery sets this to 0 on its own dialog, since the rules for callbacks in modal
    // dialogs do not show on a modeless one.
    uir_class_value(class_key, 16, inst_word(1));
    uir_class_value(class_key, 43, inst_word(0));  // not mapped
  }
  uir_class_value(class_key, 313, inst_word(0));  // made unmanaged
  if (id == kDialogClass || id == kLayoutClass || id == 0) {
    // These four, 549, 129, 459 and 446, are read by a child from its parent: when the layout's
    // 446 becomes 77, a button below it reads 77. The containers therefore have to hold them, or
    // there would be nothing to read through to.
    for (int shared : {549, 129}) uir_class_value(class_key, shared, inst_word(0));
    for (int shared : {459, 446}) uir_class_value(class_key, shared, inst_word(static_cast<int>(DB_HANDLE_ERROR)));
    uir_class_value(class_key, 752, &null_word);
    uir_class_value(class_key, 743, inst_word(0));
    uir_class_value(class_key, 265, "");
    uir_class_value(class_key, 147, inst_word(0));
    uir_class_value(class_key, 157, inst_word(static_cast<int>(DB_HANDLE_ERROR)));
  }
  return 0;
}

int inst_count_entries(const ui_name_hash* table) {
  int n = 0;
  // A null table counts as 0, because the loop condition tests the pointer before the bucket count
  // is read.
  for (int i = 0; table != nullptr && i < table->buckets; ++i) {
    for (const ui_name_hash_entry* e = table->heads[i]; e != nullptr; e = e->next) ++n;
  }
  return n;
}

// Starts a kernel for each test and builds the desktop, the dialog dlg, the layout in it and a
// button in the layout. Counts in the tests start from these: the dialog's own hash holds 3
// entries, for dlg, layout and btn, before a test adds anything.
class Instances : public ::testing::Test {
 protected:
  void SetUp() override {
    uir_kernel_start(&ui_, inst_fx_setup);
    // An ASSERT that fails inside uir_kernel_start returns only from that helper. This check stops
    // SetUp as well, before it uses a kernel that did not start.
    ASSERT_FALSE(HasFatalFailure());
    desktop_ = _ui_krn_get_desktop();
    // Cleared after the start, so nothing the kernel did while starting is left. The components
    // made below may still log, which is why the tests that compare the log clear it themselves.
    inst_calls().clear();
    inst_refused.clear();
    inst_overlap_stop.clear();
    dlg_ = add(desktop_, "dlg", "Dialog");
    ASSERT_NE(dlg_, DB_HANDLE_ERROR);
    layout_ = add(dlg_, "layout", "Layout");
    btn_ = add(layout_, "btn", "PushButton");
    ASSERT_NE(btn_, DB_HANDLE_ERROR);
  }
  // Runs after each test, whatever the test has left: one that already destroyed everything leaves
  // no subkeys and the loop does not run. The ASSERT leaves the function when a device will not
  // go, so the loop cannot spin on it. The kernel is stopped last, as destroying needs it.
  void TearDown() override {
    // What the toolkit's end does: every device destroyed, the last first.
    const DBHandle root = _ui_mgr_get_instance_db();
    while (db_num_subkeys(root) > 0) ASSERT_EQ(_ui_krn_destroy_tree(db_last_subkey(root)), 0);
    uir_kernel_stop();
  }
  /// A component made through the checked form with a list of words.
  static DBHandle add(DBHandle parent, const char* name, const char* class_name, std::vector<intptr_t> words = {}) {
    // The list is made of attribute ids followed by their values and ends with a 0, which is added
    // here: {2, text} becomes {2, text, 0}. The push has to come before the cursor takes
    // words.data(), since it may move the vector's storage.
    words.push_back(0);
    ui_arg_cursor cursor(words.data());
    return _ui_krn_vadd_component(parent, name, class_name, &cursor);
  }
  static ui_name_hash* hash_of(DBHandle device) {
    // Attribute 739 of a device points to its table of component names. The pointer belongs to the
    // device and must not be kept past its end.
    return static_cast<ui_name_hash*>(_ui_attr_retrieve_ptr(device, 739));
  }
  static int key_count(DBHandle owner) {
    // The kernel's table is handed out in place, not copied. An entry pointer taken from it may be
    // stale after the next registration, removal or search, so the tests ask anew each time.
    ui_key_entry** entries = nullptr;
    return _ui_krn_key_entries(owner, &entries);
  }
  static ui_key_entry* key_entry(DBHandle owner, int i) {
    ui_key_entry** entries = nullptr;
    // Past the last entry the result is null, and the callers read through it at once. The number
    // of entries should therefore be settled with key_count before one is looked at.
    return _ui_krn_key_entries(owner, &entries) > i ? entries[i] : nullptr;
  }
  DBHandle ui_ = 0, desktop_ = 0, dlg_ = 0, layout_ = 0, btn_ = 0;
};

// ---- Creation -----------------------------------------------------------------------

TEST_F(Instances, CreationRefusesWrongClassesAndUsedNames) {
  // The rows cover an unknown class, a parent that takes no children, and a name in use. The last
  // row goes through the unchecked call and adds "btn" under btn itself, where no sibling has that
  // name: names have to be unique in the whole device, and skipping the class test does not skip
  // this one.
  struct Row {
    DBHandle parent;
    const char* name;
    const char* class_name;
    bool check;
    const char* message;
  } const rows[] = {
      {layout_, "x", "Nope", true, "AddComponent: Nope is not a valid child type for component layout@dlg"},
      {btn_, "x", "Label", true, "AddComponent: Label is not a valid child type for component btn@dlg"},
      {layout_, "btn", "Label", true, "AddComponent: btn is not a unique name"},
      {btn_, "btn", "Label", false, "AddComponent: btn is not a unique name"},
  };
  for (const Row& row : rows) {
    const int children = db_num_subkeys(row.parent);
    std::vector<intptr_t> words = {0};
    ui_arg_cursor cursor(words.data());
    // Starts at 0, so DB_HANDLE_ERROR can only have come from the call.
    DBHandle got = 0;
    const std::string err = uir_stderr_of([&] {
      got = row.check ? _ui_krn_vadd_component(row.parent, row.name, row.class_name, &cursor)
                      : _ui_krn_add_component_unchecked(row.parent, row.name, row.class_name, &cursor);
    });
    EXPECT_EQ(got, DB_HANDLE_ERROR) << row.message;
    EXPECT_NE(err.find(row.message), std::string::npos) << err;
    // A refused child must not leave a half-made key under the parent, so the number of subkeys is
    // the same as before.
    EXPECT_EQ(db_num_subkeys(row.parent), children) << row.message;
  }
  // The unchecked form skips only the class test.
  uir_stderr_of([&] { EXPECT_EQ(add(btn_, "inside", "Label"), DB_HANDLE_ERROR); });
  // The same parent, name and class that the checked form has just refused; only the entry point
  // differs. The list holds nothing but its end mark.
  std::vector<intptr_t> words = {0};
  ui_arg_cursor cursor(words.data());
  const DBHandle label = _ui_krn_add_component_unchecked(btn_, "inside", "Label", &cursor);
  ASSERT_NE(label, DB_HANDLE_ERROR);
  EXPECT_EQ(_ui_krn_find_in_device(dlg_, "inside"), label);
  // A refusing class hook leaves nothing.
  inst_refused = "nay";
  const std::string refused = uir_stderr_of([&] { EXPECT_EQ(add(layout_, "nay", "Label"), DB_HANDLE_ERROR); });
  EXPECT_NE(refused.find("failed to create new Label instance under layout@dlg for nay"), std::string::npos);
  // Both places are looked at, because the key in the database and the entry in the device's name
  // hash are separate and either could stay behind alone.
  EXPECT_EQ(db_subkey_by_name(layout_, "nay"), DB_HANDLE_ERROR);
  EXPECT_EQ(_ui_krn_find_in_device(dlg_, "nay"), DB_HANDLE_ERROR);
}

TEST_F(Instances, ADialogUnderTheDesktopIsANewDevice) {
  // The dialog was asked for under the desktop, yet its key lies directly under the instance
  // database. Devices are siblings there, which is why the tests count the subkeys of that root to
  // count devices.
  EXPECT_EQ(db_parent_key(dlg_), _ui_mgr_get_instance_db());
  EXPECT_EQ(_ui_mgr_get_device(dlg_), dlg_);
  // A device answers with itself, anything below it with the device at the top of its tree.
  EXPECT_EQ(_ui_mgr_get_device(btn_), dlg_);
  EXPECT_EQ(_ui_krn_global_device_hash_find("dlg"), dlg_);
  EXPECT_EQ(_ui_mgr_find_component("dlg", "dlg"), dlg_);
  EXPECT_EQ(_ui_mgr_find_component("dlg", "btn"), btn_);
  EXPECT_EQ(_ui_krn_device_by_name("dlg"), dlg_);
  EXPECT_EQ(_ui_mgr_find_component("dlg", "none"), DB_HANDLE_ERROR);
  // The device, the layout and the button are in the device's own hash.
  EXPECT_EQ(inst_count_entries(hash_of(dlg_)), 3);
  // Counted before the refused attempt, so that a second "dlg" left behind as a key would show
  // even though the call answered with an error.
  const int devices = db_num_subkeys(_ui_mgr_get_instance_db());
  const std::string err = uir_stderr_of([&] { EXPECT_EQ(add(desktop_, "dlg", "Dialog"), DB_HANDLE_ERROR); });
  EXPECT_NE(err.find("UI_create_dialog_component_Op: Non unique device name <dlg>"), std::string::npos) << err;
  EXPECT_EQ(db_num_subkeys(_ui_mgr_get_instance_db()), devices);
  // Creation attributes reach the dialog.
  const DBHandle other = add(desktop_, "other", "Dialog", {2, reinterpret_cast<intptr_t>(u"Title")});
  ASSERT_NE(other, DB_HANDLE_ERROR);
  // The label comes back as UTF-16 text; uir_n gives the narrow form, so that a failure prints
  // readable text.
  EXPECT_EQ(uir_n(static_cast<const char16_t*>(_ui_attr_retrieve_ptr(other, 2))), "Title");
  EXPECT_EQ(_ui_krn_global_device_hash_find("other"), other);
}

// A device that lost its own table gets a new one with its next
// component; the global table holds it once, and forgets it when it goes.
TEST_F(Instances, ADeviceLeavesTheGlobalTableWhenItGoes) {
  const DBHandle loose = add(desktop_, "loose", "Dialog");
  ASSERT_NE(loose, DB_HANDLE_ERROR);
  ui_name_hash* own = hash_of(loose);
  ASSERT_NE(own, nullptr);
  // Two steps are needed to take the table away. The first frees it through the local pointer; the
  // second clears the device's attribute, which would otherwise still name the freed table and be
  // used when "inside" is added.
  _ui_name_hash_delete(&own, 0);
  ASSERT_EQ(_ui_attr_modify_value(loose, UI_hash_table_Attr, nullptr), 0);
  ASSERT_NE(add(loose, "inside", "Label"), DB_HANDLE_ERROR);
  ASSERT_NE(hash_of(loose), nullptr);
  // Telling the components comes before the tree is destroyed. The test of twenty components ends
  // its dialog in the same order.
  ASSERT_EQ(_ui_mgr_destroy_notify(loose), 0);
  ASSERT_EQ(_ui_krn_destroy_tree(loose), 0);
  // A stale entry would name the freed key.
  EXPECT_EQ(_ui_krn_global_device_hash_find("loose"), DB_HANDLE_ERROR);
  // Making a dialog of the same name is the second proof: device names must be unique, so an entry
  // left in the global table would have this refused.
  const DBHandle again = add(desktop_, "loose", "Dialog");
  EXPECT_NE(again, DB_HANDLE_ERROR);
  EXPECT_EQ(_ui_krn_global_device_hash_find("loose"), again);
}

// A device whose name marks it internal ("_%") is passed over by the
// destroy walk, yet it too must leave the global table with its key.
TEST_F(Instances, AnInternallyNamedDeviceLeavesTheGlobalTableToo) {
  const DBHandle hidden = add(desktop_, "_%hidden", "Dialog");
  ASSERT_NE(hidden, DB_HANDLE_ERROR);
  // Confirms that the device is in the table to begin with; without this, not finding it after the
  // destroy would prove nothing.
  ASSERT_EQ(_ui_krn_global_device_hash_find("_%hidden"), hidden);
  ASSERT_EQ(_ui_krn_destroy_tree(hidden), 0);
  EXPECT_EQ(_ui_krn_global_device_hash_find("_%hidden"), DB_HANDLE_ERROR);
  EXPECT_NE(add(desktop_, "_%hidden", "Dialog"), DB_HANDLE_ERROR);
}

TEST_F(Instances, TheFirstInstanceLaysOutTheKeyclassAndLaterOnesInherit) {
  EXPECT_NE(_ui_krn_instance_keyclass(btn_), UI_NO_KEYCLASS);
  int at = -1;
  // Checks that the kernel knows attribute 446 at all, since the rest of the test leans on it.
  ASSERT_EQ(_ui_krn_attr_type_number(446, &at), 0);
  ASSERT_EQ(_ui_attr_modify_int(layout_, 446, inst_word(77)), 0);
  const DBHandle second = add(layout_, "second", "PushButton");
  ASSERT_NE(second, DB_HANDLE_ERROR);
  // on_parent tells whether the value is read through to the parent. The four shared container
  // values are; the label, 2, stays the button's own.
  struct Row {
    int id;
    bool on_parent;
  } const rows[] = {{459, true}, {446, true}, {549, true}, {129, true}, {2, false}};
  for (const Row& row : rows) EXPECT_EQ(db_value_on_parent(second, row.id) == 1, row.on_parent) << row.id;
  EXPECT_EQ(_ui_attr_retrieve_int(second, 446), 77);
  // Changed after the second button was made. The button reads 78 at once, so it looks the value
  // up in its parent each time instead of keeping the 77 it first saw.
  ASSERT_EQ(_ui_attr_modify_int(layout_, 446, inst_word(78)), 0);
  EXPECT_EQ(_ui_attr_retrieve_int(second, 446), 78);
  // Asking again makes nothing new.
  const int keys = db_num_subkeys(btn_);
  // The class has its keyclass already, so the same number comes back and no key is added under
  // the button.
  EXPECT_EQ(_ui_krn_make_inst_keyclass(btn_, kPushButton), _ui_krn_instance_keyclass(btn_));
  EXPECT_EQ(db_num_subkeys(btn_), keys);
  // A class without instances gets its keyclass through a passing "." key.
  const DBHandle list_class = _ui_krn_class_key_by_id(kList);
  // No list has been made yet, so the class starts without a keyclass. The button only lends its
  // place for the key the layout is taken from, and the last check of the test makes sure that key
  // is gone.
  EXPECT_EQ(_ui_krn_instance_keyclass(list_class), UI_NO_KEYCLASS);
  const uint16_t made = _ui_krn_make_inst_keyclass(btn_, kList);
  EXPECT_NE(made, UI_NO_KEYCLASS);
  EXPECT_EQ(_ui_krn_instance_keyclass(list_class), made);
  EXPECT_EQ(db_subkey_by_name(btn_, "."), DB_HANDLE_ERROR);
}

TEST_F(Instances, UniqueNamesSkipThoseInUse) {
  char out[32] = {};
  // The function writes into the caller's buffer and returns it. Numbers are tried from 0 upwards,
  // so with UniqName0 and UniqName1 taken the next answer is UniqName2.
  EXPECT_STREQ(_ui_krn_unique_name(dlg_, out), "UniqName0");
  ASSERT_NE(add(layout_, "UniqName0", "Label"), DB_HANDLE_ERROR);
  ASSERT_NE(add(layout_, "UniqName1", "Label"), DB_HANDLE_ERROR);
  EXPECT_STREQ(_ui_krn_unique_name(dlg_, out), "UniqName2");
  EXPECT_STREQ(out, "UniqName2");
  // The devices in order, the desktop (not a container class) skipped.
  const DBHandle second = add(desktop_, "second", "Dialog");
  // DB_HANDLE_ERROR as the argument starts the walk, and as the answer it ends it.
  EXPECT_EQ(_ui_krn_next_device(DB_HANDLE_ERROR), dlg_);
  EXPECT_EQ(_ui_krn_next_device(dlg_), second);
  EXPECT_EQ(_ui_krn_next_device(second), DB_HANDLE_ERROR);
  // The question has three answers: 1 for a key in the instance database, its root included, 0 for
  // the resource database, and DB_HANDLE_ERROR for the key the kernel was started with.
  struct Row {
    DBHandle key;
    DBHandle want;
  } const rows[] = {{btn_, 1}, {_ui_mgr_get_instance_db(), 1}, {_ui_mgr_get_resource_db(), 0}, {ui_, DB_HANDLE_ERROR}};
  for (const Row& row : rows) EXPECT_EQ(_ui_krn_on_instance_db(row.key), row.want) << db_key_name(row.key);
  const char* name = nullptr;
  const DBHandle first_class = _ui_krn_first_class(&name);
  EXPECT_STREQ(name, "UI Desktop");
  // The walk hands out the class's key as its result and the name through the pointer, so both
  // have to be looked at.
  EXPECT_NE(_ui_krn_next_class(first_class, &name), DB_HANDLE_ERROR);
  EXPECT_STREQ(name, "BrowserWindow");
  // Inner components that read some values from their owner.
  const int shared[] = {2};
  // The one id in the list is read from the owner by components of this keyclass. It is a keyclass
  // of its own, apart from the one ordinary buttons use, so those keep their own label.
  const uint16_t keyclass = _ui_krn_make_shared_attr_keyclass(btn_, kPushButton, 1, shared);
  ASSERT_NE(keyclass, UI_NO_KEYCLASS);
  EXPECT_NE(keyclass, _ui_krn_instance_keyclass(btn_));
  ASSERT_EQ(_ui_attr_modify_int(btn_, 2, u"owner"), 0);
  // Position 0 and no attribute list. The label was set on btn only, never on the part, so reading
  // "owner" from the part shows that it looks in its owner.
  const DBHandle part = _ui_krn_create_sub_component(btn_, "part", kPushButton, keyclass, 0, nullptr);
  ASSERT_NE(part, DB_HANDLE_ERROR);
  EXPECT_EQ(uir_n(static_cast<const char16_t*>(_ui_attr_retrieve_ptr(part, 2))), "owner");
}

TEST_F(Instances, AttributeNodesKeepWhatTheClassTakes) {
  const char* names[] = {"a"};
  // Attribute 2 takes one word, its text. Attribute 67 takes two, the count and the array, so the
  // reader has to know each id's shape to find the next id.
  const std::vector<intptr_t> list = {2,  reinterpret_cast<intptr_t>(u"hi"), 67, 1, reinterpret_cast<intptr_t>(names),
                                      459, 5, 246, 4, 0, 0, 0, 0};
  // The last argument-driven difference is restrict_to_class: with 1 a label loses 67 and 459 and
  // a list keeps 67, with 0 the label keeps all three. A dropped attribute is no error; the node
  // is still made.
  struct Row {
    const char* class_name;
    int restrict_to_class;
    std::vector<int> kept, dropped;
  } const rows[] = {
      {"Label", 1, {2}, {67, 459}},
      {"List", 1, {2, 67}, {459}},
      {"PHolder", 1, {2, 67}, {459}},
      {"Label", 0, {2, 67, 459}, {}},
  };
  for (const Row& row : rows) {
    std::vector<intptr_t> words = list;
    words.push_back(0);
    // A cursor moves forward as it is read, so every row gets a copy of the words and a new cursor
    // at its start.
    ui_arg_cursor cursor(words.data());
    const DBHandle node = _ui_krn_create_attr_node(DB_HANDLE_ERROR, row.class_name, row.restrict_to_class, &cursor);
    ASSERT_NE(node, DB_HANDLE_ERROR) << row.class_name;
    // Without a parent the node is made under the root key.
    EXPECT_EQ(db_parent_key(node), DB_ROOT_KEY);
    for (int id : row.kept) EXPECT_NE(db_value_by_name(node, id), DB_HANDLE_ERROR) << row.class_name << " " << id;
    for (int id : row.dropped) EXPECT_EQ(db_value_by_name(node, id), DB_HANDLE_ERROR) << row.class_name << " " << id;
    // Each row deletes its node, so that the next one does not find it under the root.
    db_del_key(node);
  }
  // 800 is an id the kernel does not know. Unlike an attribute that is merely foreign to the
  // class, it ends the whole call, and the node begun under the root is taken away again.
  std::vector<intptr_t> words = {2, reinterpret_cast<intptr_t>(u"hi"), 800, 1, 0};
  ui_arg_cursor cursor(words.data());
  const std::string err = uir_stderr_of(
      [&] { EXPECT_EQ(_ui_krn_create_attr_node(DB_HANDLE_ERROR, "Label", 1, &cursor), DB_HANDLE_ERROR); });
  EXPECT_NE(err.find("Found unknown attribute: (800)"), std::string::npos) << err;
  EXPECT_EQ(db_subkey_by_name(DB_ROOT_KEY, "__dummy"), DB_HANDLE_ERROR);
}

// A part whose attributes are refused is not made and leaves its owner's
// list as it was: no handle of a deleted key in it.
TEST_F(Instances, AFailedSubComponentLeavesItsOwnersListAlone) {
  const DBHandle first = _ui_krn_create_sub_component(btn_, "p0", kPushButton, UI_NO_KEYCLASS, 0, nullptr);
  ASSERT_NE(first, DB_HANDLE_ERROR);
  // Three places in the owner's list: 0 is held by p0, 1 is the next free one, and 4 lies beyond
  // the end, where the list would have to be stretched. In each case the list must still be p0
  // alone afterwards.
  for (const int position : {0, 1, 4}) {
    SCOPED_TRACE(position);
    std::vector<intptr_t> words = {800, 1, 0};
    ui_arg_cursor cursor(words.data());
    const std::string err = uir_stderr_of([&] {
      EXPECT_EQ(_ui_krn_create_sub_component(btn_, "bad", kPushButton, UI_NO_KEYCLASS, position, &cursor),
                DB_HANDLE_ERROR);
    });
    EXPECT_NE(err.find("failed to setup the attributes of"), std::string::npos) << err;
    std::vector<DBHandle> parts;
    EXPECT_EQ(_ui_krn_get_sub_components(btn_, &parts), 1);
    EXPECT_EQ(parts, std::vector<DBHandle>{first});
  }
}

TEST_F(Instances, SubComponentsFillTheirOwnersListAndLeaveTheHashAlone) {
  // Makes a button as a part of btn at the given position, without a keyclass of its own and
  // without attributes.
  const auto sub = [&](const char* name, int position) {
    return _ui_krn_create_sub_component(btn_, name, kPushButton, UI_NO_KEYCLASS, position, nullptr);
  };
  const DBHandle first = sub("p0", 0);
  const DBHandle second = sub("p1", 1);
  const DBHandle fifth = sub("p5", 5);
  ASSERT_NE(fifth, DB_HANDLE_ERROR);
  // The part at position 5 stretches the list to six places. Places 2 to 4 exist but hold no part,
  // 6 and -1 lie outside, and all of them answer DB_HANDLE_ERROR.
  struct Row {
    int position;
    DBHandle want;
  } rows[] = {{0, first}, {1, second}, {2, DB_HANDLE_ERROR}, {3, DB_HANDLE_ERROR},
              {4, DB_HANDLE_ERROR}, {5, fifth}, {6, DB_HANDLE_ERROR}, {-1, DB_HANDLE_ERROR}};
  for (const Row& row : rows) EXPECT_EQ(_ui_krn_get_sub_component(btn_, row.position), row.want) << row.position;
  // The low byte of 551 holds the class id with the sub-component bit added, so a part can be told
  // from an ordinary button by its value alone.
  EXPECT_EQ(_ui_attr_retrieve_int(fifth, 551) & 0xFF, kPushButton | UI_SUB_COMPONENT_BIT);
  EXPECT_EQ(_ui_attr_retrieve_int(fifth, 42), 1);
  EXPECT_EQ(_ui_mgr_get_device(fifth), dlg_);
  const DBHandle replaced = sub("q1", 1);
  // A second part made at position 1 takes that place in the list.
  EXPECT_EQ(_ui_krn_get_sub_component(btn_, 1), replaced);
  // A copied part takes the source's public values and remembers it.
  ASSERT_EQ(_ui_attr_modify_int(first, 2, u"caption"), 0);
  const DBHandle copy = _ui_krn_create_sub_component_copy(first, layout_, 0);
  ASSERT_NE(copy, DB_HANDLE_ERROR);
  // The link runs one way only: the copy names its source, while the source knows nothing of the
  // copy.
  EXPECT_EQ(_ui_krn_get_sub_comp_copy(copy), first);
  EXPECT_EQ(_ui_krn_get_sub_comp_copy(first), DB_HANDLE_ERROR);
  EXPECT_EQ(uir_n(static_cast<const char16_t*>(_ui_attr_retrieve_ptr(copy, 2))), "caption");
  std::vector<DBHandle> parts;
  EXPECT_EQ(_ui_krn_get_sub_components(layout_, &parts), 1);
  EXPECT_EQ(parts, std::vector<DBHandle>{copy});
  // Six is the length of the list, not the number of parts: position 5 is taken, and the gaps
  // before it count.
  EXPECT_EQ(_ui_krn_get_sub_components(btn_, &parts), 6);
  // Parts are never entered in the device's name hash. Destroying one must therefore neither
  // change the number of entries nor complain that a name is missing, and it only empties the
  // part's place in the list.
  const int entries = inst_count_entries(hash_of(dlg_));
  EXPECT_EQ(_ui_krn_find_in_device(dlg_, "p5"), DB_HANDLE_ERROR);
  const std::string err = uir_stderr_of([&] { EXPECT_EQ(_ui_krn_destroy_tree(fifth), 0); });
  EXPECT_EQ(err, "");
  EXPECT_EQ(_ui_krn_get_sub_component(btn_, 5), DB_HANDLE_ERROR);
  EXPECT_EQ(inst_count_entries(hash_of(dlg_)), entries);
  EXPECT_EQ(db_key_is_valid(fifth), 0);
}

TEST_F(Instances, AVirtualDialogBorrowsComponentsUntilItEnds) {
  std::vector<intptr_t> words = {0};
  ui_arg_cursor cursor(words.data());
  // Lends the layout with everything in it to a new dialog.
  const DBHandle vdlg = _ui_krn_create_virtual_dialog_component("vdlg", layout_, &cursor);
  ASSERT_NE(vdlg, DB_HANDLE_ERROR);
  // While lent, the button answers with the borrowing dialog as its device, and the real device
  // can only be had through _ui_krn_get_real_device. Its name is found in both hashes, so code
  // that knows either dialog still reaches it.
  struct Row {
    const char* what;
    DBHandle got, want;
  } const lent[] = {
      {"device of the button", _ui_mgr_get_device(btn_), vdlg},
      {"the real device", _ui_krn_get_real_device(btn_), dlg_},
      {"in the borrowing hash", _ui_krn_find_in_device(vdlg, "btn"), btn_},
      {"still in the lender's", _ui_krn_find_in_device(dlg_, "btn"), btn_},
      {"the dialog is a device", _ui_krn_global_device_hash_find("vdlg"), vdlg},
  };
  for (const Row& row : lent) EXPECT_EQ(row.got, row.want) << row.what;
  // A new component checks its name in the lender and enters both hashes.
  EXPECT_EQ(uir_stderr_of([&] { EXPECT_EQ(add(layout_, "layout", "Label"), DB_HANDLE_ERROR); })
                .find("AddComponent: layout is not a unique name") != std::string::npos,
            true);
  // Made in the lent layout while the loan lasts. It has to be found through the lender at once,
  // and after the loan it must belong to the lender like the components that were there before.
  const DBHandle late = add(layout_, "late", "Label");
  ASSERT_NE(late, DB_HANDLE_ERROR);
  EXPECT_EQ(_ui_krn_find_in_device(dlg_, "late"), late);
  // The dialog's end runs its DestroyNotify callbacks, then its tree goes.
  std::vector<ui_action_entry> ending;
  ASSERT_EQ(_ui_krn_get_action_callbacks(vdlg, 43, &ending), 0);
  ASSERT_EQ(ending.size(), 1u);
  // The test calls the entries itself, with the data bound to them. They have to run before the
  // tree is destroyed, while the borrowing dialog still exists and can give the components back.
  for (const ui_action_entry& e : ending) e.function(e.data, e.data2);
  ASSERT_EQ(_ui_krn_destroy_tree(vdlg), 0);
  for (DBHandle c : {layout_, btn_, late}) EXPECT_EQ(_ui_mgr_get_device(c), dlg_) << db_key_name(c);
  EXPECT_EQ(_ui_krn_find_in_device(dlg_, "late"), late);
  // Four entries: dlg, layout, btn and late. The loan has neither lost one nor entered one twice.
  EXPECT_EQ(inst_count_entries(hash_of(dlg_)), 4);
  EXPECT_EQ(_ui_krn_action_is_set(layout_, 43), 0);
}

TEST_F(Instances, ADeviceCopiedFromAResourceTree) {
  const DBHandle resources = _ui_mgr_get_resource_db();
  // A small resource tree: a dialog "res" with a button "ok" in it, both made from their class
  // keys in the resource database.
  const DBHandle res = _ui_create_genclass_resource(_ui_krn_class_key_by_id(kDialogClass), resources, "res",
                                                    DB_HANDLE_ERROR);
  ASSERT_NE(res, DB_HANDLE_ERROR);
  const DBHandle ok = _ui_create_genclass_resource(_ui_krn_class_key_by_id(kPushButton), res, "ok", DB_HANDLE_ERROR);
  ASSERT_NE(ok, DB_HANDLE_ERROR);
  ASSERT_EQ(_ui_attr_modify_int(ok, 2, u"OK"), 0);
  // Starts as null; inserting the first component makes the grid, which is then stored in the
  // dialog resource.
  ui_grid_t* grid = nullptr;
  ASSERT_EQ(_ui_grid_insert_component(&grid, ok, 0, 0, 1, 1, 1, 1), 0);
  ASSERT_EQ(_ui_attr_modify_value(res, 752, static_cast<void*>(grid)), 0);
  DBHandle device = DB_HANDLE_ERROR;
  const DBHandle copy = _copy_instance(_ui_mgr_get_instance_db(), "fromres", res, &device);
  ASSERT_NE(copy, DB_HANDLE_ERROR);
  // A copied dialog is a device of its own, so the device handed out is the copy itself.
  EXPECT_EQ(device, copy);
  const DBHandle button = db_subkey_by_name(copy, "ok");
  ASSERT_NE(button, DB_HANDLE_ERROR);
  EXPECT_EQ(_ui_mgr_get_device(button), copy);
  // Attribute 738 of the copied button holds the handle of the resource it came from.
  EXPECT_EQ(static_cast<DBHandle>(_ui_attr_retrieve_int(button, 738)), ok);
  EXPECT_EQ(uir_n(static_cast<const char16_t*>(_ui_attr_retrieve_ptr(button, 2))), "OK");
  EXPECT_EQ(_ui_mgr_find_component("fromres", "ok"), button);
  const auto* copied = static_cast<const ui_grid_t*>(_ui_attr_retrieve_ptr(copy, 752));
  EXPECT_NE(copied, nullptr);
  // The copy must have its own grid. If both trees pointed to the same one, destroying the device
  // would free the resource's grid too.
  EXPECT_NE(copied, grid);
  // TearDown destroys only what is in the instance database, so the resource's grid is freed here
  // and the attribute cleared.
  _ui_grid_free(&grid);
  _ui_attr_modify_value(res, 752, static_cast<void*>(nullptr));
}

// ---- Callbacks ----------------------------------------------------------------------

void inst_cb_a(void*, void*) {}
// These do nothing on purpose: the tests compare addresses and bound data, and need three
// different functions for that.
void inst_cb_b(void*, void*) {}
void inst_cb_c(void*, void*) {}

TEST_F(Instances, CallbacksAreBoundPerAction) {
  // Attribute 736 hands out an array of pointers to the button's entries, for all actions
  // together. The lambda copies the entries, so that a list kept by the test does not change with
  // the next registration.
  const auto entries = [&] {
    ui_action_entry** list = nullptr;
    const int n = _ui_attr_retrieve(btn_, 736, &list);
    std::vector<ui_action_entry> out;
    for (int i = 0; i < n; ++i) out.push_back(*list[i]);
    return out;
  };
  int d1 = 0, d2 = 0;
  EXPECT_EQ(add_action_func(btn_, 4, inst_cb_a, &d1, nullptr, 0), 0);
  EXPECT_EQ(add_action_func(btn_, 4, inst_cb_a, &d2, nullptr, 0), 0);
  ASSERT_EQ(entries().size(), 1u);
  EXPECT_EQ(entries()[0].data, &d2);
  // The last argument decides what happens to a function that is bound already: with 0 the second
  // call only replaced d1 by d2, with 1 an entry is added beside the first.
  EXPECT_EQ(add_action_func(btn_, 4, inst_cb_a, &d1, nullptr, 1), 0);
  EXPECT_EQ(entries().size(), 2u);
  EXPECT_EQ(_ui_krn_action_is_set(btn_, 4), 1);
  EXPECT_EQ(_ui_krn_action_is_set(btn_, 3), 0);
  // A set entry counts among the sixteen; the set form is never refused.
  EXPECT_EQ(set_action_func(btn_, 4, inst_cb_b, nullptr, nullptr), 0);
  // One entry from the first two calls, one added with the flag, one from the set form and these
  // 13 make 16, the most that action 4 takes. The next new function is therefore refused.
  for (int i = 0; i < 13; ++i) EXPECT_EQ(_ui_krn_add_action_callback_always(btn_, 4, inst_cb_b, &d1, nullptr), 0);
  EXPECT_EQ(entries().size(), 16u);
  const std::string err = uir_stderr_of([&] { EXPECT_EQ(_ui_krn_add_action_callback(btn_, 4, inst_cb_c, &d2, &d2), -1); });
  EXPECT_NE(err.find("Too many funcs for component btn@dlg, action 4"), std::string::npos) << err;
  // A function already bound only takes the new data, even the set entry's.
  EXPECT_EQ(_ui_krn_add_action_callback(btn_, 4, inst_cb_b, &d2, &d2), 0);
  EXPECT_EQ(entries().size(), 16u);
  // The limit counts per action: action 3 still takes an entry, and the list grows to 17.
  EXPECT_EQ(add_action_func(btn_, 3, inst_cb_b, nullptr, nullptr, 0), 0);
  // Replaces the entry of the earlier set call, so the total stays at 17.
  EXPECT_EQ(set_action_func(btn_, 4, inst_cb_a, &d2, nullptr), 0);
  EXPECT_EQ(entries().size(), 17u);
  // Function and data have to match, so of the entries that bind inst_cb_a only the one with d1
  // goes.
  EXPECT_EQ(_ui_krn_remove_action_callback(btn_, 4, inst_cb_a, &d1, nullptr), 0);
  EXPECT_EQ(entries().size(), 16u);
  std::vector<ui_action_entry> bound;
  EXPECT_EQ(_ui_krn_get_action_callbacks(btn_, 3, &bound), 0);
  ASSERT_EQ(bound.size(), 1u);
  EXPECT_EQ(bound[0].function, inst_cb_b);
  // Copies go to the end of the other list, as entries of their own.
  const DBHandle other = add(layout_, "other", "PushButton");
  EXPECT_EQ(set_action_func(other, 4, inst_cb_c, nullptr, nullptr), 0);
  // btn has 15 entries left for action 4 and one for action 3. Added to the one that other has of
  // its own, this makes 16 for action 4, with other's in front.
  EXPECT_EQ(_ui_krn_copy_actions(other, btn_), 0);
  EXPECT_EQ(_ui_krn_get_action_callbacks(other, 4, &bound), 0);
  ASSERT_EQ(bound.size(), 16u);
  EXPECT_EQ(bound[0].function, inst_cb_c);
  // With null for the function every entry of the action goes. The copies in other are separate
  // and stay.
  EXPECT_EQ(_ui_krn_remove_action_callbacks(btn_, 4, nullptr), 0);
  EXPECT_EQ(_ui_krn_get_action_callbacks(other, 4, &bound), 0);
  EXPECT_EQ(bound.size(), 16u);
}

TEST_F(Instances, ActionMasksFollowTheClassesActionList) {
  // A DrawingArea delivers 36 actions: 7 first, 6 second, 64 thirty-third.
  const DBHandle area = add(layout_, "area", "DrawingArea");
  ASSERT_NE(area, DB_HANDLE_ERROR);
  // Bit 0 of the mask belongs to the first action of the class's list, bit 1 to the second. The
  // mask has 32 bits, so the thirty-third action comes round to bit 0 again: mask 1 switches on
  // both 7 and 64, mask 2 only 6.
  struct Row {
    int mask, action, want;
  } const rows[] = {{1, 7, 1}, {1, 64, 1}, {1, 6, 0}, {2, 6, 1}, {2, 64, 0}, {2, 7, 0}};
  for (const Row& row : rows) {
    _ui_attr_modify_int(area, 748, inst_word(row.mask));
    EXPECT_EQ(_ui_krn_get_action_cmd_update(area, row.action), row.want) << row.mask << " " << row.action;
  }
  EXPECT_EQ(_ui_krn_action_valid_for_class(area, 64), 1);
  // Action 4 is not in the drawing area's list. That is an error with a message below, not the
  // answer "off", so the two can be told apart.
  EXPECT_EQ(_ui_krn_action_valid_for_class(area, 4), 0);
  const std::string err = uir_stderr_of([&] { EXPECT_EQ(_ui_krn_get_action_cmd_update(area, 4), -1); });
  EXPECT_NE(err.find("_ui_krn_get_action_cmd_update: action type 4 not valid for component 'area@dlg'"),
            std::string::npos)
      << err;
  EXPECT_EQ(_ui_krn_pre_callback(area, 7), 0);
  // Both start at -1, so values the call did not write would add up to -2.
  int first = -1, second = -1;
  EXPECT_EQ(_ui_krn_get_action_attrs(area, 7, &first, &second), 0);
  EXPECT_EQ(first + second, 0);
}

std::vector<std::string>& inst_notes() {
  // Grows over the whole test; the expected list therefore holds the notes of all the calls in
  // order.
  static std::vector<std::string> notes;
  return notes;
}
void inst_note_action(int action, void* data) {
  inst_notes().push_back("action " + std::to_string(action) + static_cast<const char*>(data));
  // Registering during a run reaches only later runs.
  if (action == 1) _ui_krn_add_action_notifier(inst_note_action, const_cast<char*>(" late"));
}
void inst_note_dialog(const char* name, void* data) {
  // The name comes from the notification and the text from the registration, so a note shows which
  // registration was called.
  inst_notes().push_back(std::string("dialog ") + name + static_cast<const char*>(data));
}
void inst_note_start(const char*) {}
void inst_note_start_other(const char*) {}

TEST_F(Instances, NotificationListsRunInOrderOverACopy) {
  // The registries are not part of a component, so they are emptied before the test and again at
  // its end, where these functions must not stay registered.
  _ui_krn_reset_action_registries();
  _ui_krn_add_action_notifier(inst_note_action, const_cast<char*>(" first"));
  _ui_krn_add_dialog_notifier(2, inst_note_dialog, const_cast<char*>(" shown"));
  _ui_krn_add_dialog_notifier(3, inst_note_dialog, const_cast<char*>(" gone"));
  // Action 1 reaches only " first", which registers " late" while the list is running. Action 2
  // then reaches both. If the list were walked in place, " late" would already hear action 1, and
  // the note "action 1 late" would appear.
  EXPECT_EQ(_ui_krn_notify_action(1), 0);
  EXPECT_EQ(_ui_krn_notify_action(2), 0);
  // Notifiers are kept by kind: the one for kind 2, " shown", hears nothing of kind 3.
  EXPECT_EQ(_ui_krn_notify_dialog(3, "dlg"), 0);
  EXPECT_EQ(inst_notes(), (std::vector<std::string>{"action 1 first", "action 2 first", "action 2 late", "dialog dlg gone"}));
  EXPECT_EQ(add_start_location_func(100, inst_note_start), 0);
  EXPECT_EQ(add_start_location_func(100, inst_note_start_other), 0);
  // A second function for the same number takes the place of the first; a number without one gives
  // null.
  EXPECT_EQ(_ui_krn_start_location_func(100), inst_note_start_other);
  EXPECT_EQ(_ui_krn_start_location_func(101), nullptr);
  _ui_krn_reset_action_registries();
}

// ---- Key tables ---------------------------------------------------------------------

TEST_F(Instances, MnemonicsAreMarkedSharedAndCycle) {
  const DBHandle a = add(layout_, "a", "PushButton");
  const DBHandle b = add(layout_, "b", "PushButton");
  const DBHandle c = add(layout_, "c", "PushButton");
  // Binding the same key to the same component twice leaves one entry.
  EXPECT_EQ(_ui_krn_add_mnemonic(a, 'a'), 0);
  EXPECT_EQ(_ui_krn_add_mnemonic(a, 'a'), 0);
  ASSERT_EQ(key_count(dlg_), 1);
  // The letter is stored in upper case with 0x400 added, in the upper half of the word: 'a'
  // becomes 0x41, then 0x441. 'A' gives the same, so the binding of b below clashes with that of
  // a.
  EXPECT_EQ(key_entry(dlg_, 0)->key, 0x441 << 16);
  EXPECT_EQ(key_entry(dlg_, 0)->flags, 0);
  EXPECT_EQ(_ui_krn_add_mnemonic(b, 'A'), 0);
  ASSERT_EQ(key_count(dlg_), 2);
  // The second binding marks both entries, the older one included. A search can thus tell from the
  // one entry it finds that the key is shared.
  EXPECT_EQ(key_entry(dlg_, 0)->flags, 1);
  EXPECT_EQ(key_entry(dlg_, 1)->flags, 1);
  // The search goes on after the component it starts from and comes round to the front: from a to
  // b, from b back to a. c has no such entry, so it gets the first, a.
  struct Row {
    DBHandle from, want;
  } const rows[] = {{a, b}, {b, a}, {c, a}};
  for (const Row& row : rows) {
    DBHandle out = DB_HANDLE_ERROR;
    int duplicate = 0;
    EXPECT_EQ(_ui_krn_find_mnemonic(row.from, 0x441 << 16, &out, &duplicate), 1);
    EXPECT_EQ(out, row.want) << db_key_name(row.from);
    EXPECT_EQ(duplicate, 1);
  }
  // The question is asked for the whole device; c itself holds no 'a'.
  EXPECT_EQ(_ui_krn_has_mnemonic(c, 0x441 << 16), 1);
  EXPECT_EQ(_ui_krn_has_mnemonic(c, _ui_krn_mnemonic_key('z')), 0);
  // A press on a lone mnemonic calls the method.
  EXPECT_EQ(_ui_krn_set_mnemonic(c, 'z'), 0);
  EXPECT_EQ(_ui_krn_has_mnemonic(a, _ui_krn_mnemonic_key('z')), 1);
  inst_calls().clear();
  DBHandle reached = DB_HANDLE_ERROR;
  uir_stderr_of([&] { EXPECT_EQ(_ui_krn_mnemonic(a, _ui_krn_mnemonic_key('z'), &reached), 1); });
  // The press came in at a, yet the method of c ran, the one holder of 'z'. The answer 1 says that
  // a method was called; a shared mnemonic answers 0 and calls none.
  EXPECT_EQ(reached, c);
  EXPECT_EQ(inst_calls(), std::vector<std::string>{"key:c"});
  // A deleted component's entry is reported once, by the next search.
  ASSERT_EQ(_ui_krn_destroy_tree(b), 0);
  std::string err = uir_stderr_of([&] { _ui_krn_find_mnemonic(a, 0x441 << 16, nullptr, nullptr); });
  EXPECT_NE(err.find("_find_mnemonic_method_dlg - Deleted component still on mnemonic table"), std::string::npos);
  // Before the destroy there were three entries, those of a, b and c. Destroying b leaves its
  // entry in place; the search drops it and two remain. The second search has nothing more to
  // report.
  EXPECT_EQ(key_count(dlg_), 2);
  err = uir_stderr_of([&] { _ui_krn_find_mnemonic(a, 0x441 << 16, nullptr, nullptr); });
  EXPECT_EQ(err.find("Deleted component"), std::string::npos) << err;
  // Removing one of two marked entries clears the mark of the other.
  EXPECT_EQ(_ui_krn_set_mnemonic(c, 'a'), 0);
  // Setting replaces a component's mnemonic where adding would keep both: c gives up 'z' for 'a',
  // so there are again two marked entries. Removing a's leaves one, unmarked, since nobody shares
  // the key any more.
  EXPECT_EQ(key_entry(dlg_, 0)->flags, 1);
  EXPECT_EQ(_ui_krn_remove_mnemonic(a, 'a'), 0);
  ASSERT_EQ(key_count(dlg_), 1);
  EXPECT_EQ(key_entry(dlg_, 0)->component, c);
  EXPECT_EQ(key_entry(dlg_, 0)->flags, 0);
  // Removing a key that is not bound succeeds and changes nothing.
  EXPECT_EQ(_ui_krn_remove_mnemonic(a, 'q'), 0);
  EXPECT_EQ(key_count(dlg_), 1);
}

TEST_F(Instances, EverythingGoesBlockingDialogsFirst) {
  const DBHandle first = add(desktop_, "first", "Dialog");
  const DBHandle second = add(desktop_, "second", "Dialog");
  const DBHandle pane = add(second, "pane", "MenuPane");
  ASSERT_NE(pane, DB_HANDLE_ERROR);
  // second is pushed last and is the top of the stack, so it has to go before first.
  for (DBHandle d : {first, second}) ASSERT_EQ(uiw_dialog_push_blocking(d), 0);
  ASSERT_EQ(_ui_attr_modify_int(dlg_, 157, inst_word(static_cast<intptr_t>(first))), 0);  // _Parent
  inst_calls().clear();
  EXPECT_EQ(_ui_mgr_destroy_everything(), 0);
  std::vector<std::string> notified;
  for (const std::string& call : inst_calls()) {
    // The components inside the dialogs are notified as well, pane among them; the next loop keeps
    // only the names of devices, in the order in which they came.
    if (call.rfind("notify:", 0) == 0 && call.find('@') == std::string::npos) notified.push_back(call);
  }
  // The stack top first, then what is left, last first.
  const std::vector<std::string> devices = {"notify:second", "notify:first", "notify:dlg", "notify:UI Desktop"};
  std::vector<std::string> device_calls;
  for (const std::string& n : notified) {
    // Comparing the filtered list with the expected one checks two things at once: each device was
    // notified exactly once, and in this order.
    if (std::find(devices.begin(), devices.end(), n) != devices.end()) device_calls.push_back(n);
  }
  EXPECT_EQ(device_calls, devices);
  EXPECT_EQ(db_num_subkeys(_ui_mgr_get_instance_db()), 0);
  // The stack of blocking dialogs must not keep a dialog that no longer exists.
  EXPECT_EQ(uiw_blocking_count(), 0);
  for (const char* name : {"first", "second", "dlg"}) EXPECT_EQ(_ui_krn_global_device_hash_find(name), DB_HANDLE_ERROR);
  EXPECT_EQ(db_key_is_valid(btn_), 0);
}

// What the shown components heard, in order: managing, unmanaging, their
// end and the redraw list.
std::vector<std::string> inst_shown_calls() {
  std::vector<std::string> out;
  for (const std::string& call : inst_calls()) {
    for (const char* kind : {"manage:", "unmanage:", "destroy:", "redraw:"}) {
      // rfind with position 0 tests for a prefix. "unmanage:" does not begin with "manage:", so an
      // entry is taken at most once.
      if (call.rfind(kind, 0) == 0 && call.find('@') == std::string::npos) out.push_back(call);
    }
  }
  return out;
}

TEST_F(Instances, ShownComponentsAreManagedUnmanagedAndRedrawn) {
  // A table with nothing but the redraw entry. The one that was installed before comes back from
  // the call and is put in place again at the end.
  ui_genclass_upcalls redraw{};
  redraw.redraw_list_put = [](DBHandle c) { inst_log("redraw", c); };
  const ui_genclass_upcalls before = ui_genclass_upcalls_install(redraw);
  DBHandle shown = DB_HANDLE_ERROR, kept = DB_HANDLE_ERROR;
  // The rows are one story and depend on their order: a row works on the slider made by the row
  // before it, through the variables captured by reference. heard is what the hooks log during
  // that row alone.
  struct Row {
    const char* what;
    std::function<int()> act;
    int result;
    std::vector<std::string> heard;
  } const rows[] = {
      {"made under a layout",
       [&] {
         // Making a slider manages nothing yet; the expected list is empty. The minimum width is
         // set so that the later rows have a size to work with.
         shown = add(layout_, "s", "Slider");
         return _ui_attr_modify_int(shown, 192, inst_word(0));  // _MinWidth
       },
       0, {}},
      {"shown while not mapped", [&] { return _ui_genclass_apply_visibility(shown, 3); }, 0, {"manage:s"}},
      {"shown again", [&] { return _ui_genclass_apply_visibility(shown, 3); }, 0, {}},
      {"deleted once managed", [&] { return _ui_krn_delete_component_instance(layout_, shown); }, 0,
       {"unmanage:s", "destroy:s"}},
      {"deleted never managed",
       [&] {
         // Made again under the same name, which also shows that the deleted one left no name
         // behind. Never managed, it is destroyed without being unmanaged.
         shown = add(layout_, "s", "Slider");
         return _ui_krn_delete_component_instance(layout_, shown);
       },
       0, {"destroy:s"}},
      {"made while redrawing is off", [&] { return add(layout_, "bar", "ProgressBar") != DB_HANDLE_ERROR ? 0 : -1; }, 0,
       {"redraw:bar"}},
      {"made while redrawing is on", [&] { return add(layout_, "plain", "PushButton") != DB_HANDLE_ERROR ? 0 : -1; }, 0,
       {}},
      {"kept shown",
       [&] {
         // Not deleted here: the end of the test needs a component that is still shown when
         // everything goes.
         kept = add(layout_, "k", "Slider");
         return _ui_krn_manage_sub_tree(kept);
       },
       0, {"manage:k"}},
  };
  for (const Row& row : rows) {
    inst_calls().clear();
    const std::string err = uir_stderr_of([&] { EXPECT_EQ(row.act(), row.result) << row.what; });
    EXPECT_EQ(inst_shown_calls(), row.heard) << row.what;
    EXPECT_EQ(err, "") << row.what;
  }
  EXPECT_EQ(_ui_krn_is_managed(kept), 1);
  // The toolkit's end takes back what was shown before anything goes.
  inst_calls().clear();
  const std::string err = uir_stderr_of([] { EXPECT_EQ(_ui_mgr_destroy_everything(), 0); });
  const std::vector<std::string> heard = inst_shown_calls();
  // The position of the unmanaging is kept, to compare it with that of the destroying: the class
  // has to hear of the first while the component still exists.
  const auto unmanaged = std::find(heard.begin(), heard.end(), "unmanage:k");
  ASSERT_NE(unmanaged, heard.end()) << err;
  EXPECT_EQ(std::count(heard.begin(), heard.end(), "unmanage:k"), 1);
  EXPECT_LT(unmanaged - heard.begin(), std::find(heard.begin(), heard.end(), "destroy:k") - heard.begin());
  EXPECT_EQ(err.find("_ui_krn_unmanage failed"), std::string::npos) << err;
  ui_genclass_upcalls_install(before);
}

TEST_F(Instances, CommandDefaultsAreKeptUnderTheCommand) {
  UirRegistry registry;
  uiCmdCommand* paste = registry.define("def.paste", 0);
  const char* names[] = {"one", "two"};
  // A defined command starts with no stored defaults; asking is no error and gives 0.
  EXPECT_EQ(uicmd_default_attr_stored(paste, nullptr, 5), 0);
  // Either the command or its name may be given. The list is ended by 0 and mixes shapes: 5 and 2
  // take one value, 67 takes a count and an array.
  EXPECT_EQ(uicmd_default_modify(nullptr, "def.paste", 5, 0, 2, u"Paste", 67, 2, names, 0), 0);
  EXPECT_EQ(uicmd_default_attr_stored(nullptr, "def.paste", 5), 1);
  EXPECT_EQ(uicmd_default_attr_stored(paste, nullptr, 3), 0);
  int sensitive = -1, count = -1;
  char16_t* label = nullptr;
  char** got = nullptr;
  // Reading back takes addresses in the same order. For 67 there are two, one for the count and
  // one for the array, and leaving out either is refused in the rows below.
  ASSERT_EQ(uicmd_default_inquire(paste, nullptr, 5, &sensitive, 2, &label, 67, &count, &got, 0), 0);
  EXPECT_EQ(sensitive, 0);
  EXPECT_EQ(uir_take(label), u"Paste");
  ASSERT_EQ(count, 2);
  EXPECT_STREQ(got[1], "two");
  // The names were made for the caller, who gives them back with the count that came along.
  _ui_attr_free(67, static_cast<void*>(&got), count);
  // Changed again: the stored value follows.
  EXPECT_EQ(uicmd_default_modify(paste, nullptr, 5, 1, 0), 0);
  EXPECT_EQ(uicmd_default_inquire(paste, nullptr, 5, &sensitive, 0), 0);
  EXPECT_EQ(sensitive, 1);
  // Each misuse answers -1, and the message names what was wrong. Missing count and missing array
  // are told apart, and so are inquiring and modifying, so the message leads to the call at fault.
  struct Row {
    const char* what;
    std::function<int()> call;
    const char* said;
  } const rows[] = {
      {"an attribute the defaults lack", [&] { return uicmd_default_inquire(paste, nullptr, 3, &sensitive, 0); },
       "inquire_default_attr - error inquire attribute <Visible> for command <def.paste>"},
      {"no count address", [&] { return uicmd_default_inquire(paste, nullptr, 67, nullptr, &got, 0); },
       "NULL count argument found inquiring attribute: Names, for command: def.paste"},
      {"no array address", [&] { return uicmd_default_inquire(paste, nullptr, 67, &count, nullptr, 0); },
       "NULL array argument found inquiring attribute: Names"},
      {"a name no command has", [&] { return uicmd_default_inquire(nullptr, "def.none", 5, &sensitive, 0); },
       "uicmd_default_inquire: NULL uiCmdCommand"},
      {"nor to modify", [&] { return uicmd_default_modify(nullptr, "def.none", 5, 1, 0); },
       "uicmd_default_modify: NULL uiCmdCommand"},
  };
  for (const Row& row : rows) {
    const std::string err = uir_stderr_of([&] { EXPECT_EQ(row.call(), -1) << row.what; });
    EXPECT_NE(err.find(row.said), std::string::npos) << row.what << ": " << err;
  }
}

std::vector<std::string>& inst_menu_ops() {
  static std::vector<std::string> ops;
  return ops;
}
int inst_menu_operation(DBHandle c, int operation, ui_arg_cursor* args) {
  // The operation's first argument has to be read through the cursor. The entry then reads name,
  // operation and flag: "y:2014/1".
  const int flag = args->next_int();
  inst_menu_ops().push_back(std::string(db_key_name(c)) + ":" + std::to_string(operation) + "/" + std::to_string(flag));
  return 0;
}
DBHandle inst_focused = DB_HANDLE_ERROR;

TEST_F(Instances, ASharedMnemonicMovesTheFocusOrTheMenuSelection) {
  // A copy of the current table with one entry changed, so everything else goes on as before. The
  // table that was replaced is kept for the end of the test.
  ui_platform_upcalls fake = ui_platform_upcalls_current();
  fake._ui_focus_update = [](DBHandle c) { inst_focused = c; };
  const ui_platform_upcalls before = ui_platform_upcalls_install(fake);
  const int key = _ui_krn_mnemonic_key('a');
  // Outside a menu the focus goes to the other button.
  const DBHandle one = add(layout_, "one", "PushButton");
  const DBHandle two = add(layout_, "two", "PushButton");
  for (DBHandle c : {one, two}) ASSERT_EQ(_ui_krn_set_mnemonic(c, 'a'), 0);
  inst_calls().clear();
  DBHandle reached = DB_HANDLE_ERROR;
  // The key belongs to two buttons, so pressing it is a choice and not an activation: the answer
  // is 0, the focus moves from one to two, and no mnemonic method runs.
  uir_stderr_of([&] { EXPECT_EQ(_ui_krn_mnemonic(one, key, &reached), 0); });
  EXPECT_EQ(reached, two);
  EXPECT_EQ(inst_focused, two);
  EXPECT_EQ(inst_calls(), std::vector<std::string>{});  // no method called
  // In a menu pane the selection moves past the highlighted item to the
  // next sensitive, visible one.
  const DBHandle menu = add(dlg_, "menu", "MenuPane");
  ASSERT_NE(menu, DB_HANDLE_ERROR);
  const DBHandle x = add(menu, "x", "PushButton");
  const DBHandle y = add(menu, "y", "PushButton");
  const DBHandle z = add(menu, "z", "PushButton");
  for (DBHandle c : {x, y, z}) ASSERT_EQ(_ui_krn_set_mnemonic(c, 'a'), 0);
  _ui_krn_get_methods(menu)->do_operation = inst_menu_operation;
  _ui_krn_get_methods(x)->do_operation = inst_menu_operation;
  // The rows build on each other: the highlight set on x in the second is still there in the
  // third. Each change moves the outcome only as far as its title says, from y to z once y is
  // insensitive.
  struct Row {
    const char* what;
    std::function<void()> change;
    DBHandle want;
    std::vector<std::string> ops;
  } const rows[] = {
      {"none highlighted: the one found", [] {}, y, {"menu:2014/0", "y:2014/1"}},
      {"past the highlighted one", [&] { ASSERT_EQ(_ui_attr_modify_int(x, 187, inst_word(1)), 0); }, y,
       {"menu:2014/0", "y:2014/1"}},
      {"an insensitive one is passed over", [&] { ASSERT_EQ(_ui_attr_modify_int(y, 5, inst_word(0)), 0); }, z,
       {"menu:2014/0", "z:2014/1"}},
  };
  _ui_krn_get_methods(y)->do_operation = inst_menu_operation;
  for (const Row& row : rows) {
    row.change();
    // Cleared after the change, so that only the operations of the press are compared: first the
    // menu itself is told, with 0, then the chosen item, with 1.
    inst_menu_ops().clear();
    reached = DB_HANDLE_ERROR;
    uir_stderr_of([&] { EXPECT_EQ(_ui_krn_mnemonic(x, key, &reached), 0) << row.what; });
    EXPECT_EQ(reached, row.want) << row.what;
    EXPECT_EQ(inst_menu_ops(), row.ops) << row.what;
    // _MenuSelection keeps the index of the item's key, not the handle, hence db_key_index on the
    // expected side.
    EXPECT_EQ(_ui_attr_retrieve_int(menu, 180), db_key_index(row.want)) << row.what;
  }
  ui_platform_upcalls_install(before);
  inst_focused = DB_HANDLE_ERROR;
}

std::vector<DBHandle> inst_host_devices;  // the host's devices in order
int inst_host_claims = 0;

TEST_F(Instances, TheHostsDevicesAreSearchedAfterTheComponentsOwn) {
  // The key sits in the upper half of the word: 0x200 with 'K', 0x4B, gives 0x24B there. The lower
  // half is free for other bits, which the comparison of keys leaves out.
  constexpr int kCtrlK = (0x200 | 'K') << 16;
  const DBHandle other = add(desktop_, "other", "Dialog");
  const DBHandle far = add(other, "far", "PushButton");
  ASSERT_NE(far, DB_HANDLE_ERROR);
  ASSERT_EQ(_ui_krn_set_accelerator(far, kCtrlK), 0);
  ASSERT_EQ(_ui_krn_set_mnemonic(far, 'q'), 0);
  ui_platform_upcalls host = ui_platform_upcalls_current();
  // An answer other than 0 means that the host keeps the key for itself, and the components are
  // not searched at all.
  host._ui_call_key_hook = [](int) { return inst_host_claims; };
  // Walks the list the test has set: 0 asks for the first device, any other handle for the one
  // after it. The search by value finds the first match, so with dlg_ listed twice the device
  // after dlg_ is dlg_ again, and the walk never gets to the third entry.
  host._ui_next_device = [](DBHandle device) {
    if (device == 0) return inst_host_devices.empty() ? DB_HANDLE_ERROR : inst_host_devices.front();
    for (size_t i = 0; i + 1 < inst_host_devices.size(); ++i) {
      if (inst_host_devices[i] == device) return inst_host_devices[i + 1];
    }
    return DB_HANDLE_ERROR;
  };
  const ui_platform_upcalls before = ui_platform_upcalls_install(host);
  // far sits in another dialog than the button the search starts from. It is found only when the
  // host names its dialog after the own one; the doubled device must end the search without a
  // result instead of keeping it going for ever.
  struct Row {
    const char* what;
    std::vector<DBHandle> devices;
    int claims;
    int found;
  } const rows[] = {
      {"no host devices: only the own dialog", {}, 0, 0},
      {"the host names the other dialog after this one", {dlg_, other}, 0, 1},
      {"a host that names a device twice ends", {dlg_, dlg_, other}, 0, 0},
      {"a key the host takes", {dlg_, other}, 1, 0},
  };
  for (const Row& row : rows) {
    inst_host_devices = row.devices;
    inst_host_claims = row.claims;
    // Starts as no component, which is also what a failed search leaves.
    DBHandle out = DB_HANDLE_ERROR;
    uir_stderr_of([&] { EXPECT_EQ(_ui_krn_find_accelerator(btn_, kCtrlK, &out), row.found) << row.what; });
    EXPECT_EQ(out, row.found != 0 ? far : DB_HANDLE_ERROR) << row.what;
  }
  // The local question stays in the component's own scope.
  inst_host_devices = {dlg_, other};
  inst_host_claims = 0;
  uir_stderr_of([&] { EXPECT_EQ(_ui_krn_has_local_accelerator(btn_, kCtrlK), 0); });
  // The wider question follows the host's devices and finds far, where the local one has just
  // answered 0 for the same key.
  EXPECT_EQ(_ui_krn_has_accelerator(btn_, kCtrlK), 1);
  // Mnemonics follow the same chain.
  DBHandle out = DB_HANDLE_ERROR;
  uir_stderr_of([&] { EXPECT_EQ(_ui_krn_find_mnemonic(btn_, _ui_krn_mnemonic_key('q'), &out, nullptr), 1); });
  EXPECT_EQ(out, far);
  inst_host_devices.clear();
  ui_platform_upcalls_install(before);
}

TEST_F(Instances, EscapeAndItsOwnKeyReachThePopupMenu) {
  constexpr int kCtrlP = (0x200 | 'P') << 16;
  const DBHandle pop = add(dlg_, "pop", "MenuPane");
  ASSERT_NE(pop, DB_HANDLE_ERROR);
  ASSERT_EQ(_ui_attr_modify_int(btn_, 207, "pop"), 0);  // PopupMenu
  // The low bits, 0x7, are set to show that they play no part: the key asked for below is kCtrlP
  // without them and still matches.
  ASSERT_EQ(_ui_attr_modify_int(pop, 310, inst_word(kCtrlP | 0x7)), 0);
  // Escape reaches the menu whatever its own key is, with or without modifiers. Any other key has
  // to be the menu's own, and the layout, which names no popup menu, reaches it with neither.
  struct Row {
    const char* what;
    DBHandle from;
    int key;
    DBHandle want;
  } const rows[] = {
      {"escape whatever the menu's key", btn_, 27 << 16, pop},
      {"escape with modifiers", btn_, (0x100 | 27) << 16, pop},
      {"the menu's own key", btn_, kCtrlP, pop},
      {"another key", btn_, (0x200 | 'Q') << 16, DB_HANDLE_ERROR},
      {"a component without the menu", layout_, 27 << 16, DB_HANDLE_ERROR},
  };
  for (const Row& row : rows) {
    DBHandle out = DB_HANDLE_ERROR;
    EXPECT_EQ(_ui_krn_find_accelerator(row.from, row.key, &out), row.want != DB_HANDLE_ERROR ? 1 : 0) << row.what;
    EXPECT_EQ(out, row.want) << row.what;
  }
  // Not while the dialog is held by a callback the menu may not override.
  ui_platform_upcalls blocked = ui_platform_upcalls_current();
  // With this answer the dialog takes no input, and the menu is out of reach even for Escape until
  // the override below lets it through.
  blocked._ui_dlg_can_get_user_input = [](DBHandle) { return 1; };
  const ui_platform_upcalls before = ui_platform_upcalls_install(blocked);
  EXPECT_EQ(_ui_krn_has_accelerator(btn_, 27 << 16), 0);
  blocked._ui_dlg_modal_override = [](DBHandle) { return 1; };
  // What this second call returns is the blocked table, so it is dropped; before, from the first
  // call, is the one to restore.
  ui_platform_upcalls_install(blocked);
  EXPECT_EQ(_ui_krn_has_accelerator(btn_, 27 << 16), 1);
  ui_platform_upcalls_install(before);
}

TEST_F(Instances, AcceleratorsOfTheDesktopComeFirstAndClashesAreReported) {
  constexpr int kCtrlX = (0x200 | 'X') << 16;
  const DBHandle mine = add(layout_, "mine", "PushButton");
  const DBHandle same = add(layout_, "same", "PushButton");
  const DBHandle other = add(layout_, "other", "PushButton");
  // Only the addresses of these two matter, as two different commands: mine and same get one,
  // other gets the other.
  int command = 0, another = 0;
  _ui_attr_modify_value(mine, 262, static_cast<void*>(&command));
  _ui_attr_modify_value(same, 262, static_cast<void*>(&command));
  _ui_attr_modify_value(other, 262, static_cast<void*>(&another));
  const std::string clash = "Setting duplicate accelerator for <> on components ";
  // Two components with the same command may share a key, since either does the same thing: the
  // second row is silent. The third has another command and is reported against both. In the last
  // row other moves to the next key, which replaces its entry, so the count stays 3. The low bits
  // 0x12 in the first row do not keep it from clashing.
  struct Row {
    DBHandle component;
    int key;
    int count;
    const char* message;  // null: none
  } const rows[] = {
      {mine, kCtrlX | 0x12, 1, nullptr},
      {same, kCtrlX, 2, nullptr},
      {other, kCtrlX, 3, "'other' and 'mine' in 'dlg'"},
      {other, kCtrlX + (1 << 16), 3, nullptr},
  };
  for (const Row& row : rows) {
    const std::string err = uir_stderr_of([&] { EXPECT_EQ(_ui_krn_set_accelerator(row.component, row.key), 0); });
    EXPECT_EQ(key_count(dlg_), row.count);
    if (row.message == nullptr) {
      EXPECT_EQ(err.find(clash), std::string::npos) << err;
    } else {
      // Once for each entry it clashes with.
      EXPECT_NE(err.find(clash + row.message), std::string::npos) << err;
      EXPECT_NE(err.find(clash + "'other' and 'same' in 'dlg'"), std::string::npos) << err;
    }
  }
  DBHandle out = DB_HANDLE_ERROR;
  EXPECT_EQ(_ui_krn_find_accelerator(btn_, kCtrlX, &out), 1);
  // mine and same both hold the key; the one registered first is found.
  EXPECT_EQ(out, mine);
  EXPECT_EQ(_ui_krn_has_accelerator(btn_, kCtrlX), 1);
  EXPECT_EQ(_ui_krn_has_local_accelerator(btn_, kCtrlX), 1);
  // Two keys further on nothing is bound, for neither question.
  EXPECT_EQ(_ui_krn_has_accelerator(btn_, kCtrlX + (2 << 16)), 0);
  EXPECT_EQ(_ui_krn_has_local_accelerator(btn_, kCtrlX + (2 << 16)), 0);
  const DBHandle desk = add(desktop_, "desk", "PushButton");
  ASSERT_NE(desk, DB_HANDLE_ERROR);
  // Bound to a button directly under the desktop, so it goes into the desktop's table and not into
  // dlg's. Its entry is the latest, yet it wins over mine: the desktop is searched first.
  EXPECT_EQ(_ui_krn_set_accelerator(desk, kCtrlX), 0);
  EXPECT_EQ(_ui_krn_find_accelerator(btn_, kCtrlX, &out), 1);
  EXPECT_EQ(out, desk);
  inst_calls().clear();
  uir_stderr_of([&] { EXPECT_EQ(_ui_krn_accelerator(btn_, kCtrlX), 0); });
  EXPECT_EQ(inst_calls(), std::vector<std::string>{"key:desk"});
  // Outside a popup only the direct parent is offered the key.
  inst_calls().clear();
  // The button has two ancestors that could take the key, the layout and the dialog, and the log
  // shows the offer to the layout alone.
  EXPECT_EQ(_ui_krn_nearest_accelerator(btn_, kCtrlX), 1);
  EXPECT_EQ(inst_calls(), std::vector<std::string>{"offer:layout"});
  EXPECT_EQ(_ui_krn_remove_accelerator(mine, kCtrlX), 0);
  // same and other are left; the desktop button's entry is in another table.
  EXPECT_EQ(key_count(dlg_), 2);
  // The component has an entry, but not for this key, so nothing is removed and the call still
  // succeeds.
  EXPECT_EQ(_ui_krn_remove_accelerator(same, kCtrlX + (5 << 16)), 0);
  EXPECT_EQ(key_count(dlg_), 2);
  // The stand-in commands are only compared: no registration to undo.
  for (DBHandle c : {mine, same, other}) _ui_attr_modify_value(c, 262, static_cast<void*>(nullptr));
}

// ---- Grid entries -------------------------------------------------------------------

TEST_F(Instances, SubGridsNeedAPlaceAndTakeOnlyPlacement) {
  const void* none = nullptr;
  ASSERT_NE(db_value_by_name(layout_, 752), DB_HANDLE_ERROR) << "Layout class holds a grid value";
  _ui_attr_modify_value(layout_, 752, const_cast<void*>(none));
  // Both 429 and 430 are required, and beside them only placement is accepted: the first two rows
  // leave out one of them, the third adds attribute 3. The fourth names a parent grid that does
  // not exist.
  struct Row {
    std::vector<intptr_t> words;
    int result;
    const char* message;
  } const rows[] = {
      {{429, 0}, -1, "Create Subgrid: Invalid attribute"},
      {{430, 0, 434, 2}, -1, "Create Subgrid: Invalid attribute"},
      {{429, 0, 430, 0, 3, 1}, -1, "Create Subgrid: Invalid attribute"},
      {{429, 0, 430, 1, 376, reinterpret_cast<intptr_t>("nope")}, -1, "parent grid name not found"},
      {{429, 0, 430, 1}, 0, nullptr},
  };
  for (const Row& row : rows) {
    std::vector<intptr_t> words = row.words;
    words.push_back(0);
    ui_arg_cursor cursor(words.data());
    const std::string err = uir_stderr_of([&] { EXPECT_EQ(_ui_krn_vcreate_subgrid(layout_, "side", &cursor), row.result); });
    if (row.message != nullptr) {
      EXPECT_NE(err.find(row.message), std::string::npos) << err;
      // A refused sub-grid must not leave behind the grid that would have held it.
      EXPECT_EQ(_ui_attr_retrieve_ptr(layout_, 752), nullptr);
    }
  }
  auto* grid = static_cast<ui_grid_t*>(_ui_attr_retrieve_ptr(layout_, 752));
  ASSERT_NE(grid, nullptr);
  int cols = 0, rows_n = 0;
  _ui_grid_size(grid, &cols, &rows_n);
  // 430 was given as 1 and 429 as 0. Counting from 0, this needs two columns and one row.
  EXPECT_EQ(cols, 2);
  EXPECT_EQ(rows_n, 1);
  EXPECT_EQ(_ui_krn_grid_insert(btn_, "side", 0, 0, 1, 1, 1, 1), 0);
  // The button went into "side", but the question is put to the outer grid: the search goes into
  // sub-grids as well.
  EXPECT_EQ(_ui_grid_has_component(grid, btn_), 1);
  EXPECT_EQ(_ui_krn_delete_component(layout_, "btn"), 0);
  // Read again, because deleting the button may have changed or removed the grid the earlier
  // pointer named. Both outcomes are accepted, as long as the button is in none.
  grid = static_cast<ui_grid_t*>(_ui_attr_retrieve_ptr(layout_, 752));
  EXPECT_TRUE(grid == nullptr || _ui_grid_has_component(grid, btn_) == 0);
  EXPECT_EQ(db_key_is_valid(btn_), 0);
  _ui_grid_free(&grid);
  // The grid was just freed by the test; with the attribute at null, inst_fx_destroy has nothing
  // to free when the layout goes.
  _ui_attr_modify_value(layout_, 752, const_cast<void*>(none));
}

// ---- Sizes and notifications ----------------------------------------------------------

/// The dialog's recorded group widths, as the Dialog class keeps them.
int inst_group_width(DBHandle, int group, int width) {
  // The widths survive from call to call and from test to test, so they are reset with group -1
  // before use. Any other group has to be 0 to 3, as it is used as the index directly.
  static int recorded[4] = {};
  if (group == -1) return recorded[0] = recorded[1] = recorded[2] = recorded[3] = 0;
  // Keeps the largest width heard of: after 80, a 50 still answers 80, and a 100 raises it to 100.
  if (width > recorded[group]) recorded[group] = width;
  return recorded[group];
}

TEST_F(Instances, SizesGroupsAndTheSetters) {
  const auto attr = [](DBHandle c, int id) { return _ui_attr_retrieve_int(c, id); };
  const DBHandle narrow = add(layout_, "narrow", "PushButton");
  const DBHandle wide = add(layout_, "wide", "PushButton");
  ASSERT_EQ(_ui_set_component_size(narrow, 40, 20), 0);
  ASSERT_EQ(_ui_set_component_size(narrow, 50, 25), 0);
  ASSERT_EQ(_ui_set_component_size(wide, 100, 25), 0);
  // The first size given to a component is remembered. After 40 by 20 and then 50 by 25, the width
  // 70 is 50, while the kept size 82 and 83 and the minimum 192 and 193 still read 40 and 20.
  struct Row {
    DBHandle c;
    int id, want;
  } const set_rows[] = {
      {narrow, 70, 50}, {narrow, 82, 40}, {narrow, 83, 20}, {narrow, 192, 40}, {narrow, 193, 20}, {wide, 82, 100},
  };
  for (const Row& row : set_rows) EXPECT_EQ(attr(row.c, row.id), row.want) << row.id;
  // A negative width or height leaves that side alone, so only the minimum height changes.
  EXPECT_EQ(_ui_set_min_size(narrow, -1, 5), 0);
  EXPECT_EQ(attr(narrow, 192), 40);
  EXPECT_EQ(attr(narrow, 193), 5);
  // Both in width group 1, whose recorded width is 80.
  ui_platform_upcalls groups = ui_platform_upcalls_current();
  groups._ui_dlg_width_group_size = inst_group_width;
  const ui_platform_upcalls saved = ui_platform_upcalls_install(groups);
  inst_group_width(dlg_, -1, 0);
  inst_group_width(dlg_, 1, 80);
  _ui_attr_modify_int(narrow, 188, inst_word(1));
  _ui_attr_modify_int(wide, 188, inst_word(1));
  // The group widens narrow from 50 to 80. The preferred width follows only when it was the
  // component's own: 50 becomes 80, but 60 was asked for on its own account and stays. wide is
  // above the group's width and keeps 100. It comes last, because the fake would remember a 100
  // and raise the group for narrow too.
  struct Size {
    DBHandle c;
    int preferred_in, width, preferred;
  } const sizes[] = {{narrow, 50, 80, 80}, {narrow, 60, 80, 60}, {wide, 100, 100, 100}};
  for (const Size& row : sizes) {
    int size[2] = {0, 0}, preferred[2] = {row.preferred_in, 25};
    EXPECT_EQ(_ui_krn_get_size(row.c, size, preferred), 0);
    EXPECT_EQ(size[0], row.width) << db_key_name(row.c) << " " << row.preferred_in;
    EXPECT_EQ(preferred[0], row.preferred) << db_key_name(row.c) << " " << row.preferred_in;
    EXPECT_EQ(size[1], 25);
  }
  ui_platform_upcalls_install(saved);
  // An empty area draws nothing.
  inst_calls().clear();
  // What counts is the size of the area, not its place: a width of 0 or a negative height is empty
  // even at 5, 5. No area at all is refused in the same way, and the class's method is not called.
  const int empty[][4] = {{0, 0, 0, 0}, {5, 5, 0, 4}, {5, 5, 4, -1}};
  for (const auto& e : empty) EXPECT_EQ(_ui_krn_draw_foreground(narrow, nullptr, e), -1);
  EXPECT_EQ(_ui_krn_draw_foreground(narrow, nullptr, nullptr), -1);
  EXPECT_TRUE(inst_calls().empty());
  // A child drawn into its own offscreen starts at 0, 0.
  const int area[4] = {0, 0, 4, 4};
  EXPECT_EQ(_ui_krn_draw_foreground(narrow, nullptr, area), 0);
  EXPECT_EQ(inst_calls(), std::vector<std::string>{"draw:narrow"});
  // A resized child: a visible plain one is marked, a hidden one keeps its mark.
  _ui_attr_modify_int(narrow, 744, inst_word(1));
  _ui_attr_modify_int(wide, 744, inst_word(1));
  _ui_attr_modify_int(wide, 3, inst_word(0));
  EXPECT_EQ(_ui_krn_child_changed(narrow), 0);
  EXPECT_EQ(_ui_krn_child_changed(wide), 0);
  // Both marks started at 1. Only narrow's is taken back; wide was hidden by its attribute 3
  // before the change came in.
  EXPECT_EQ(attr(narrow, 744), 0);
  EXPECT_EQ(attr(wide, 744), 1);
  EXPECT_EQ(_ui_krn_can_set_size_pos(narrow), 0);
  // The answer depends on the parent: the same button may set its size and position once the
  // layout's 743 is 2 instead of 0.
  _ui_attr_modify_int(layout_, 743, inst_word(2));
  EXPECT_EQ(_ui_krn_can_set_size_pos(narrow), 1);
}

TEST_F(Instances, TheOverlapWalkStopsAtAnAnswerOrALoop) {
  const DBHandle inner = add(layout_, "inner", "Layout");
  // The walk follows attribute 446, which holds a handle stored as an integer.
  const auto link = [](DBHandle c, DBHandle to) { _ui_attr_modify_int(c, 446, inst_word(static_cast<int>(to))); };
  // inner points to the layout, and the layout reads its own 446 from the dialog. Changing the
  // dialog's value therefore decides where the walk goes after the layout: to an end, back to the
  // layout, or to the dialog and round to itself. An ancestor that has been told is not told
  // again.
  struct Row {
    const char* what;
    DBHandle dialog_points_to;
    const char* stop;
    int result;
    std::vector<std::string> told;
  } const rows[] = {
      {"a chain that ends", DB_HANDLE_ERROR, "", 0, {"overlap:layout"}},
      {"a chain that comes back", layout_, "", 0, {"overlap:layout"}},
      {"an answer", layout_, "layout", 7, {"overlap:layout"}},
      {"the dialog points to itself", dlg_, "", 0, {"overlap:layout", "overlap:dlg"}},
  };
  link(inner, layout_);
  for (const Row& row : rows) {
    link(dlg_, row.dialog_points_to);
    // An empty name stops nowhere, so only the third row gets the 7.
    inst_overlap_stop = row.stop;
    inst_calls().clear();
    EXPECT_EQ(_ui_krn_child_notify(inner, nullptr), row.result) << row.what;
    EXPECT_EQ(inst_calls(), row.told) << row.what;
  }
}

// ---- Commands and palettes ------------------------------------------------------------

TEST_F(Instances, ComponentsResolveTheirCommandsAndDialogsTheirPalette) {
  UirRegistry registry;
  const int main_palette = registry.palette("main", 1, 3);
  // Names a command that is not defined yet. The button is made all the same and gets a
  // placeholder record with the name, which it keeps in 262.
  const DBHandle button = add(layout_, "save", "PushButton", {261, reinterpret_cast<intptr_t>("file.save")});
  ASSERT_NE(button, DB_HANDLE_ERROR);
  auto* bound = static_cast<uiCmdCommand*>(_ui_attr_retrieve_ptr(button, 262));
  ASSERT_NE(bound, nullptr);
  EXPECT_STREQ(bound->name, "file.save");
  EXPECT_NE(bound->flags & UI_CMD_PLACEHOLDER, 0);
  EXPECT_EQ(_ui_attr_retrieve_int(button, 42), 3);
  // The later definition fills the placeholder the button holds.
  EXPECT_EQ(registry.define("file.save", 3), bound);
  // The definition was written into the same record, so the button's pointer is still right and
  // needs no second binding.
  EXPECT_EQ(bound->flags & UI_CMD_PLACEHOLDER, 0);
  EXPECT_EQ(_uicmd_command_type(bound), 3);
  // A defined command of unset priority takes 0 under a dialog with a palette.
  registry.define("file.open", 0);
  const DBHandle with_palette = add(desktop_, "editor", "Dialog", {265, reinterpret_cast<intptr_t>("main")});
  ASSERT_NE(with_palette, DB_HANDLE_ERROR);
  // The palette was given by name in 265; what is stored in 266 is its handle, a number kept in a
  // pointer-valued attribute.
  EXPECT_EQ(static_cast<int>(reinterpret_cast<intptr_t>(_ui_attr_retrieve_ptr(with_palette, 266))), main_palette);
  add(with_palette, "open", "PushButton", {272, reinterpret_cast<intptr_t>("file.open")});
  EXPECT_EQ(uicmd_cmd_get_priority(_uicmd_command_find("file.open")), 0);
  // The rows tie the bound commands to their actions.
  const DBHandle both = add(with_palette, "both", "PushButton",
                            {261, reinterpret_cast<intptr_t>("file.save"), 272, reinterpret_cast<intptr_t>("file.open")});
  ASSERT_NE(both, DB_HANDLE_ERROR);
  uiCmdCommand* open = _uicmd_command_find("file.open");
  // The command named by 261 runs for action 4, the one named by 272 for action 3. Other actions
  // have none, whether they exist, like 7, or not, like 99.
  struct Row {
    int action;
    uiCmdCommand* command;
  } const rows[] = {{4, bound}, {3, open}, {7, nullptr}, {99, nullptr}};
  for (const Row& row : rows) EXPECT_EQ(_ui_krn_command_of_action(both, row.action), row.command) << row.action;
  EXPECT_EQ(_ui_krn_action_of_command(both, open), 3);
  EXPECT_EQ(_ui_krn_action_of_command_attr(306), 2);
  EXPECT_EQ(_ui_krn_has_command(both), 1);
  EXPECT_EQ(_ui_krn_has_command(layout_), 0);
  EXPECT_EQ(_ui_krn_action_has_command(both, 4), 1);
  // A callback binds an action as a command does.
  EXPECT_EQ(_ui_krn_action_or_command_set(both, 4), 1);
  EXPECT_EQ(_ui_krn_action_or_command_set(btn_, 4), 0);
  // Without captures the lambda converts to a plain function pointer, which is also what the
  // removal below compares.
  const ui_action_fn nothing = [](void*, void*) {};
  ASSERT_EQ(_ui_krn_set_action_callback(btn_, 4, nothing, nullptr, nullptr), 0);
  EXPECT_EQ(_ui_krn_action_or_command_set(btn_, 4), 1);
  EXPECT_EQ(_ui_krn_remove_action_callbacks(btn_, 4, nothing), 0);
  EXPECT_EQ(_ui_krn_action_or_command_set(btn_, 4), 0);
  uir_stderr_of([&] { EXPECT_EQ(_ui_krn_set_action_callback(DB_HANDLE_ERROR, 4, nothing, nullptr, nullptr), -1); });
  std::vector<std::string> seen;
  // The visitor gets the caller's pointer back as its last argument and answers 1 to go on to the
  // next command.
  _ui_krn_for_each_command(
      both,
      [](DBHandle, uiCmdCommand* c, int action, void* data) {
        static_cast<std::vector<std::string>*>(data)->push_back(std::string(c->name) + "@" + std::to_string(action));
        return 1;
      },
      &seen);
  EXPECT_EQ(seen, (std::vector<std::string>{"file.save@4", "file.open@3"}));
  const std::string err = uir_stderr_of([&] { add(desktop_, "lost", "Dialog", {265, reinterpret_cast<intptr_t>("none")}); });
  EXPECT_NE(err.find("Failed to find palette 'none' on component: lost"), std::string::npos) << err;
}

TEST_F(Instances, CommandRecordsPalettesAndValues) {
  UirRegistry registry;
  struct Refusal {
    const char* what;
    std::function<uiCmdCommand*()> call;
    const char* message;
  } const refusals[] = {
      {"empty name", [] { return _uicmd_command_find(""); }, "_uicmd_command_find: Bad Command name"},
      {"null holder", [] { return _uicmd_command_alloc_holder(nullptr); }, "_uicmd_command_alloc_holder: Bad Command name"},
  };
  for (const Refusal& r : refusals) {
    // Starts as an address that is not null, so a null result has to come from the call.
    uiCmdCommand* got = reinterpret_cast<uiCmdCommand*>(1);
    const std::string err = uir_stderr_of([&] { got = r.call(); });
    EXPECT_EQ(got, nullptr) << r.what;
    EXPECT_NE(err.find(r.message), std::string::npos) << err;
  }
  uiCmdCommand* edit = registry.define("edit.copy", 6);
  uicmd_cmd_set_priority(edit, 5);
  // A holder may only be made for a name that is still free. The refusal must leave the existing
  // command as it is: no placeholder flag, and the priority 5 kept.
  std::string err = uir_stderr_of([&] { EXPECT_EQ(_uicmd_command_alloc_holder("edit.copy"), nullptr); });
  EXPECT_NE(err.find("Command named 'edit.copy' already exists"), std::string::npos) << err;
  EXPECT_EQ(_uicmd_command_find("edit.copy"), edit);
  EXPECT_EQ(edit->flags & UI_CMD_PLACEHOLDER, 0);
  EXPECT_EQ(uicmd_cmd_get_priority(edit), 5);
  // A null command still yields a printable name, so messages can use the result without a test.
  EXPECT_STREQ(_uicmd_command_name(nullptr), "<NULL CMD>");
  // Handles carry the slot's generation.
  const int tools = registry.palette("tools", 2, 7);
  EXPECT_EQ(_uicmd_palette_find("tools"), tools);
  EXPECT_STREQ(_uicmd_palette_name(tools), "tools");
  // A handle is made of a slot and its generation, and both have to fit: 2 and 6 name the right
  // slot with a wrong generation, 3 and 7 another slot.
  EXPECT_EQ(uicmd_lookup_palatte(uicmd_palette_handle(2, 6)), nullptr);
  EXPECT_EQ(uicmd_lookup_palatte(uicmd_palette_handle(3, 7)), nullptr);
  // Raising the generation is what makes old handles invalid when a slot is used again. The same
  // handle that worked above finds nothing, until the number is put back for the rest of the test.
  registry.slots[2].generation = 8;
  EXPECT_EQ(uicmd_lookup_palatte(tools), nullptr);
  EXPECT_EQ(_uicmd_palette_valid(tools), 0);
  registry.slots[2].generation = 7;
  // Added twice: one entry, and its attribute key for the palette.
  EXPECT_EQ(_uicmd_palette_add_command(tools, edit), 0);
  EXPECT_EQ(_uicmd_palette_add_command(tools, edit), 0);
  EXPECT_EQ(uicmd_lookup_palatte(tools)->command_count, 1);
  EXPECT_EQ(_uicmd_palette_find_command(tools, edit), 1);
  EXPECT_NE(db_key_by_name("/CMD_ATTR_DB/edit.copy/tools"), DB_HANDLE_ERROR);
  // Values: the type guard, and copies that own their texts.
  uiCmdValue wide{};
  _uicmd_value_init(&wide, UI_CMD_VAL_WSTRING);
  // Sets the value through the call that fits its type; the narrow call is then refused and must
  // leave the text "w" untouched.
  ASSERT_EQ(uicmd_set_wchar_value(&wide, u"w"), 0);
  err = uir_stderr_of([&] { EXPECT_EQ(uicmd_set_char_value(&wide, "n"), -1); });
  EXPECT_NE(err.find("uicmd_set_char_value: Command value are is not type UI_CMD_VAL_STRING"), std::string::npos);
  EXPECT_EQ(uir_n(wide.wtext), "w");
  _uicmd_value_free(&wide);
  const char* names[] = {"a", "bc"};
  _uicmd_value_init(&edit->default_value, UI_CMD_VAL_STRING_ARRAY);
  ASSERT_EQ(uicmd_set_char_array_value(&edit->default_value, names, 2), 0);
  uiCmdValue copy{};
  _uicmd_value_copy(&copy, &edit->default_value);
  // Different arrays, so either value can be freed without harm to the other. That is put to the
  // test below, where the source is freed before the copy is read.
  EXPECT_NE(copy.texts, edit->default_value.texts);
  // What the look-up hands out is the caller's to free, again and again.
  for (int round = 0; round < 2; ++round) {
    uiCmdValue got{};
    // Run twice with a free in between: if the call handed out the command's own array, the second
    // round would read freed memory.
    ASSERT_EQ(_uicmd_command_value(edit, tools, &got), 0);
    ASSERT_EQ(got.type, UI_CMD_VAL_STRING_ARRAY);
    EXPECT_NE(got.texts, edit->default_value.texts);
    EXPECT_STREQ(got.texts[1], "bc");
    _uicmd_value_free(&got);
  }
  _uicmd_value_free(&edit->default_value);
  // xar_count wants the address of the array pointer, so the array goes through a local of the
  // type it takes.
  void* array = copy.texts;
  ASSERT_EQ(xar_count(&array), 2);
  EXPECT_STREQ(copy.texts[0], "a");
  _uicmd_value_free(&copy);
  EXPECT_EQ(_uicmd_value_type_of(5), UI_CMD_VAL_STRING_ARRAY);
}

// ---- A dialog's life ----------------------------------------------------------------

TEST_F(Instances, ADialogOfTwentyComponentsLeavesNothingBehind) {
  // The indexes used further down follow from this order: 0 to 2 are the three from SetUp, 3 is
  // inner, and c0, c1 and so on start at 4. So made[4] is c0 and made[8] is c4.
  std::vector<DBHandle> made = {dlg_, layout_, btn_};
  const DBHandle inner = add(layout_, "inner", "Layout");
  made.push_back(inner);
  // Runs 16 times, c0 to c15. Even numbers go into the layout and odd ones into inner; every third
  // is a label.
  for (int i = 0; made.size() < 20; ++i) {
    const std::string name = "c" + std::to_string(i);
    const DBHandle parent = i % 2 == 0 ? layout_ : inner;
    const DBHandle c = add(parent, name.c_str(), i % 3 == 0 ? "Label" : "PushButton",
                           {2, reinterpret_cast<intptr_t>(u"text")});
    ASSERT_NE(c, DB_HANDLE_ERROR) << name;
    // Five letters among 16 components, so mnemonics are shared, while each accelerator, 'A' to
    // 'P', has one holder.
    EXPECT_EQ(_ui_krn_set_mnemonic(c, 'a' + i % 5), 0);
    EXPECT_EQ(_ui_krn_set_accelerator(c, (0x200 | ('A' + i)) << 16), 0);
    EXPECT_EQ(_ui_krn_add_action_callback(c, 4, inst_cb_a, nullptr, nullptr), 0);
    made.push_back(c);
  }
  const ui_name_hash* hash = hash_of(dlg_);
  EXPECT_EQ(inst_count_entries(hash), 20);
  // 16 mnemonics and 16 accelerators in the one table of the dialog.
  EXPECT_EQ(key_count(dlg_), 32);
  // Renamed: the hash follows; a name in use is reported and taken.
  EXPECT_EQ(_ui_krn_rename_component(made[4], "renamed"), 0);
  EXPECT_EQ(_ui_krn_find_in_device(dlg_, "c0"), DB_HANDLE_ERROR);
  EXPECT_EQ(_ui_krn_find_in_device(dlg_, "renamed"), made[4]);
  const std::string err = uir_stderr_of([&] { EXPECT_EQ(_ui_krn_rename_component(made[5], "c2"), 0); });
  EXPECT_NE(err.find("Component named 'c2@dlg' is not unique"), std::string::npos) << err;
  // Unlike at creation, a clash does not stop the renaming: the call succeeds, and the name now
  // leads to the component renamed last. It is then given back its old name.
  EXPECT_EQ(_ui_krn_find_in_device(dlg_, "c2"), made[5]);
  EXPECT_EQ(_ui_krn_rename_component(made[5], "c1"), 0);
  // Copied: public values and a hash entry.
  const DBHandle copy = _ui_krn_copy_instance(inner, "copy", made[6]);
  ASSERT_NE(copy, DB_HANDLE_ERROR);
  // The label was set on the source only, and the copy has it without being given any attribute.
  EXPECT_EQ(uir_n(static_cast<const char16_t*>(_ui_attr_retrieve_ptr(copy, 2))), "text");
  EXPECT_EQ(_ui_krn_find_in_device(dlg_, "copy"), copy);
  EXPECT_EQ(_ui_mgr_get_device(copy), dlg_);
  made.push_back(copy);
  // Moved among its siblings.
  EXPECT_EQ(_ui_krn_move_component(made[8], 0, made[4]), 0);
  // made[8] is in the layout and the copy is in inner; a component can only be moved next to a
  // sibling.
  const std::string refused = uir_stderr_of([&] { EXPECT_EQ(_ui_krn_move_component(made[8], 0, copy), -1); });
  EXPECT_NE(refused.find("components don't have the same parent"), std::string::npos);
  // Deleted one by one: by name, and not from a parent that is not theirs.
  const std::string wrong = uir_stderr_of([&] { EXPECT_EQ(_ui_krn_delete_component_instance(inner, made[4]), -1); });
  EXPECT_NE(wrong.find("DeleteComponent: component named 'renamed' is not a child of component 'inner'"),
            std::string::npos);
  // By name, under the name it was given above.
  EXPECT_EQ(_ui_krn_delete_component(layout_, "renamed"), 0);
  const std::string missing = uir_stderr_of([&] { EXPECT_EQ(_ui_krn_delete_component(layout_, "renamed"), -1); });
  EXPECT_NE(missing.find("Failed to find component named 'renamed' in component 'dlg'"), std::string::npos);
  // Takes inner with all that is in it: the components with odd numbers and the copy.
  EXPECT_EQ(_ui_krn_delete_component(layout_, "inner"), 0);
  for (DBHandle c : {made[4], inner, copy}) EXPECT_EQ(db_key_is_valid(c), 0);
  // The key table drops the dead entries on the next searches.
  uir_stderr_of([&] {
    // A search drops only dead entries of the letter it looks for, so all five letters have to be
    // asked for.
    for (int ch = 'a'; ch <= 'e'; ++ch) _ui_krn_find_mnemonic(btn_, _ui_krn_mnemonic_key(ch), nullptr, nullptr);
  });
  int live = 0;
  for (int i = 0; i < key_count(dlg_); ++i) {
    // Accelerators are passed over, as the searches above were for mnemonics and may have left
    // dead accelerator entries.
    if (key_entry(dlg_, i)->kind != UI_KEY_MNEMONIC) continue;
    EXPECT_NE(db_key_is_valid(key_entry(dlg_, i)->component), 0);
    ++live;
  }
  // c0 was deleted and the odd ones went with inner, which leaves c2 to c14, seven in all. With
  // dlg, layout and btn the hash holds 10. The count is taken from the key table, so the two
  // tables are checked against each other.
  EXPECT_EQ(inst_count_entries(hash), 3 + live);
  inst_calls().clear();
  ASSERT_EQ(_ui_mgr_destroy_notify(dlg_), 0);
  ASSERT_EQ(_ui_krn_destroy_tree(dlg_), 0);
  for (DBHandle c : made) EXPECT_EQ(db_key_is_valid(c), 0);
  EXPECT_EQ(_ui_krn_global_device_hash_find("dlg"), DB_HANDLE_ERROR);
  // The desktop is the one device left.
  EXPECT_EQ(db_num_subkeys(_ui_mgr_get_instance_db()), 1);
  // Notified parents first, destroyed children first.
  ASSERT_FALSE(inst_calls().empty());
  // The parent hears first, while its children still exist, and is destroyed last, after they are
  // gone.
  EXPECT_EQ(inst_calls().front(), "notify:dlg");
  EXPECT_EQ(inst_calls().back(), "destroy:dlg");
}

// ---- Action delivery ------------------------------------------------------------------

struct ActSeen {
  void* data = nullptr;
  void* data2 = nullptr;
  int user_input = -1;
  // The number of inquired values and the callback depth as seen from inside the callback; both
  // are back to nothing when the level ends.
  int frames = -1;
  int depth = -1;
};
std::vector<ActSeen>& act_seen() {
  static std::vector<ActSeen> seen;
  return seen;
}
DBHandle act_dialog = DB_HANDLE_ERROR;
// act_cb takes it once: the handle is cleared before the nested call is made.
DBHandle act_nested = DB_HANDLE_ERROR;  // pressed from inside a callback
// No call answers -2, so this value would show that the nested call was never made.
int act_nested_answer = -2;

// Notes what the kernel shows while a callback runs: the bound data, the dialog's _UserInput, the
// inquired values and the depth. If a test has set act_nested, it also delivers action 4 there
// from inside this callback.
void act_cb(void* data, void* data2) {
  const int input = _ui_attr_retrieve_int(act_dialog, 30);
  // An inquiry inside the callback: its value goes when the level ends.
  auto* text = static_cast<char16_t*>(getmem(4 * sizeof(char16_t)));
  std::memcpy(text, u"abc", 4 * sizeof(char16_t));
  _ui_krn_record_inquired_value(2, text, 0);
  act_seen().push_back({data, data2, input, _ui_krn_inquire_frame_size(), _ui_krn_callback_depth()});
  if (act_nested != DB_HANDLE_ERROR) {
    const DBHandle nested = act_nested;
    // Has to be cleared before the call: the nested component is bound to act_cb too, and with the
    // handle still set it would call itself without end.
    act_nested = DB_HANDLE_ERROR;
    act_nested_answer = _ui_krn_call_action_prepost(nested, 4, nullptr);
  }
}
// Gives the attribute call the shape of a class's modify method; the count is not needed for the
// single values set through it.
int act_modify(DBHandle c, int id, const void* value, int) { return _ui_attr_modify_int(c, id, value); }
int act_pre(DBHandle c, int action) {
  // Action and component are both in the entry, as in "pre4:btn".
  inst_log(("pre" + std::to_string(action)).c_str(), c);
  return 0;
}
int act_post(DBHandle c, int action, int flag) {
  inst_log(("post" + std::to_string(action) + "/" + std::to_string(flag)).c_str(), c);
  return 0;
}
int act_undo(DBHandle c, int action) {
  inst_log(("undo" + std::to_string(action)).c_str(), c);
  return 0;
}
int act_override_on(DBHandle) { return 1; }

// Adds to the base fixture what delivering actions needs: a dialog that blocks while a callback
// runs, a class that accepts _UserInput, and hooks before, after and instead of the callbacks. The
// hooks are put into the class's record, so they serve every push button a test makes, not only
// btn.
class ActionDelivery : public Instances {
 protected:
  void SetUp() override {
    // First, since everything below works on the dialog and the button it makes.
    Instances::SetUp();
    act_dialog = dlg_;
    act_seen().clear();
    // A parent-modal dialog whose class takes _UserInput.
    ASSERT_EQ(_ui_attr_modify_int(dlg_, 16, inst_word(0)), 0);
    // The dialog class does not hold _UserInput by itself; without it there would be no mark to
    // read from inside a callback.
    const int appl[] = {30};
    ASSERT_EQ(_ui_krn_add_appl_attrs(_ui_krn_class_key_by_id(kDialogClass), appl, 1), 0);
    _ui_krn_get_methods(dlg_)->modify = act_modify;
    ASSERT_EQ(_ui_attr_modify_int(dlg_, 313, inst_word(1)), 0);  // managed: its components are shown
    ui_instance_methods* button = _ui_krn_get_methods(btn_);
    button->pre_callback = act_pre;
    button->post_callback = act_post;
    // The slot has a general function type, so act_undo is cast to it by way of a plain function
    // pointer. It is only valid to call it with its true arguments, the component and the action.
    button->undo_callback = reinterpret_cast<ui_method>(reinterpret_cast<void (*)()>(act_undo));
    inst_calls().clear();
  }
};

TEST_F(ActionDelivery, AnActionIsQueuedRunAtOnceOrOnlyPreAndPostProcessed) {
  int d1 = 0, d2 = 0;
  ASSERT_EQ(_ui_krn_add_action_callback(btn_, 4, act_cb, &d1, &d2), 0);
  // Three ways for one delivery. Action 4 has a callback and is queued, nothing has run yet.
  // Action 3 has none, so only the functions before and after run, at once. With now set the
  // callback runs inside the call and those functions are left out.
  struct Row {
    const char* what;
    int action;
    int now;
    int queued;
    size_t ran;
    std::vector<std::string> told;
  } const rows[] = {
      {"a callback queues a dialog action", 4, 0, 1, 0, {}},
      {"without callback only pre and post run", 3, 0, 0, 0, {"pre3:btn", "post3/1:btn"}},
      {"now runs the callback without the pre and post functions", 4, 1, 0, 1, {}},
  };
  for (const Row& row : rows) {
    act_seen().clear();
    inst_calls().clear();
    uir_stderr_of([&] { EXPECT_EQ(_ui_krn_deliver_action(btn_, row.action, row.now), 0) << row.what; });
    // Looked at before the queue is emptied; the loop at the end of the row keeps a queued action
    // from counting in the next one.
    EXPECT_EQ(_ui_queued_action_count(), row.queued) << row.what;
    EXPECT_EQ(act_seen().size(), row.ran) << row.what;
    EXPECT_EQ(inst_calls(), row.told) << row.what;
    while (_ui_queued_action_count() > 0) EXPECT_EQ(_ui_process_queued_action(), 1);
  }
  // The queued one ran on the next pass: the dialog was in callback, and
  // only during it; the inquired value went with the level.
  act_seen().clear();
  uir_stderr_of([&] { _ui_krn_do_action(btn_, 4); });
  DBHandle peeked = DB_HANDLE_ERROR;
  int peeked_action = 0;
  // Peeking leaves the action in the queue: the next line but two still finds it to process.
  EXPECT_EQ(_ui_peek_dialog_action(&peeked, &peeked_action), 1);
  EXPECT_EQ(peeked, btn_);
  EXPECT_EQ(peeked_action, 4);
  EXPECT_EQ(_ui_process_queued_action(), 1);
  ASSERT_EQ(act_seen().size(), 1u);
  EXPECT_EQ(act_seen()[0].data, &d1);
  EXPECT_EQ(act_seen()[0].data2, &d2);
  // 1 while the callback runs and 0 afterwards: the mark is what tells the rest of the kernel that
  // the dialog is busy.
  EXPECT_EQ(act_seen()[0].user_input, 1);
  EXPECT_EQ(act_seen()[0].frames, 1);
  EXPECT_EQ(act_seen()[0].depth, 1);
  EXPECT_EQ(_ui_attr_retrieve_int(dlg_, 30), 0);
  EXPECT_EQ(_ui_krn_callback_depth(), 0);
  // An empty queue answers 0, an action taken from it 1.
  EXPECT_EQ(_ui_process_queued_action(), 0);
}

TEST_F(ActionDelivery, ASecondCallbackInAModalDialogWaitsForAnOverride) {
  const DBHandle other = add(layout_, "other", "PushButton");
  int d = 0;
  ASSERT_EQ(_ui_krn_add_action_callback(btn_, 4, act_cb, nullptr, nullptr), 0);
  ASSERT_EQ(_ui_krn_add_action_callback(other, 4, act_cb, &d, nullptr), 0);
  // The nested action answers 1 in both rows, so the answer does not tell whether its callback
  // ran. The number of records does: one when the busy dialog refuses it, two when the override
  // lets it through.
  struct Row {
    bool override_on;
    size_t ran;
    bool refused;
  } const rows[] = {{false, 1, true}, {true, 2, false}};
  for (const Row& row : rows) {
    ui_platform_upcalls fake = ui_platform_upcalls_current();
    if (row.override_on) fake._ui_dlg_modal_override = act_override_on;
    const ui_platform_upcalls before = ui_platform_upcalls_install(fake);
    act_seen().clear();
    // Set again for each row, because act_cb clears it.
    act_nested = other;
    const std::string err = uir_stderr_of([&] { _ui_krn_call_action_prepost(btn_, 4, nullptr); });
    ui_platform_upcalls_install(before);
    EXPECT_EQ(act_nested_answer, 1) << row.override_on;
    EXPECT_EQ(act_seen().size(), row.ran) << row.override_on;
    EXPECT_EQ(err.find("Processing callback for component <other@dlg> that is already in callback") !=
                  std::string::npos,
              row.refused)
        << err;
    // The mark must be gone also after a nested callback, whose end comes before that of the outer
    // one.
    EXPECT_EQ(_ui_attr_retrieve_int(dlg_, 30), 0) << row.override_on;
  }
}

TEST_F(ActionDelivery, QueuedActionsOfAGoneDeviceOrComponentAreDropped) {
  ASSERT_EQ(_ui_krn_add_action_callback(btn_, 4, act_cb, nullptr, nullptr), 0);
  uir_stderr_of([&] { ASSERT_EQ(_ui_krn_queue_action(btn_, 4), 0); });
  ASSERT_EQ(_ui_queued_action_count(), 1);
  // Purging tells the class of each action it drops, so that the component can take back what it
  // has shown: the log gets "undo4:btn".
  EXPECT_EQ(_ui_krn_purge_device_actions(dlg_), 0);
  EXPECT_EQ(_ui_queued_action_count(), 0);
  EXPECT_EQ(inst_calls(), (std::vector<std::string>{"undo4:btn"}));
  uir_stderr_of([&] { ASSERT_EQ(_ui_krn_queue_action(btn_, 4), 0); });
  // This time the component goes while its action waits. The entry stays queued and is only
  // recognised when it is processed: it is taken off, so the answer is 1, with a message in place
  // of the callback.
  ASSERT_EQ(_ui_krn_destroy_tree(btn_), 0);
  std::string err = uir_stderr_of([&] { EXPECT_EQ(_ui_process_queued_action(), 1); });
  EXPECT_NE(err.find("Discarded action (4) for invalid component"), std::string::npos) << err;
  EXPECT_TRUE(act_seen().empty());
}

// Returning the bound data lets the caller see which entry gave the answer.
void* act_global_a(void* data, void*) { return data; }
void* act_global_b(void* data, void*) { return data; }
// Each N makes a separate function, although the body does not use it. The limit counts different
// functions, so the test needs this many addresses.
template <int N>
void* act_global_n(void* data, void*) {
  return data;
}
constexpr ui_global_action_fn kActGlobalFns[15] = {
    act_global_n<0>, act_global_n<1>, act_global_n<2>,  act_global_n<3>,  act_global_n<4>,
    act_global_n<5>, act_global_n<6>, act_global_n<7>,  act_global_n<8>,  act_global_n<9>,
    act_global_n<10>, act_global_n<11>, act_global_n<12>, act_global_n<13>, act_global_n<14>};

TEST_F(ActionDelivery, GlobalActionsAndPriorities) {
  // Global actions belong to no component and would outlast the test, so they are emptied before
  // and after.
  _ui_krn_global_actions_reset();
  // Sixteen different functions fit; the same one again takes new data.
  int words[17] = {};
  EXPECT_EQ(_ui_krn_global_add_action(46, act_global_a, &words[0], nullptr), 0);
  // Together with act_global_a these 15 fill the 16 places; act_global_b would be the seventeenth.
  for (int i = 1; i < 16; ++i) EXPECT_EQ(_ui_krn_global_add_action(46, kActGlobalFns[i - 1], &words[i], nullptr), 0);
  std::string err = uir_stderr_of([&] { EXPECT_EQ(_ui_krn_global_add_action(46, act_global_b, nullptr, nullptr), -1); });
  EXPECT_NE(err.find("Too many funcs for global action 46"), std::string::npos) << err;
  EXPECT_EQ(_ui_krn_global_add_action(46, act_global_a, &words[16], nullptr), 0);
  // All entries run, and the answer is that of the last one, bound to words[15]. The renewed
  // act_global_a kept its first place, so its words[16] does not come back.
  EXPECT_EQ(_ui_krn_global_call_action(46), &words[15]);
  ASSERT_EQ(_ui_krn_global_remove_action(46, nullptr), 0);  // the first: act_global_a
  // Null removes the first entry whatever its function, so 1 and 15 calls empty the list.
  for (int i = 0; i < 15; ++i) ASSERT_EQ(_ui_krn_global_remove_action(46, nullptr), 0);
  EXPECT_EQ(_ui_krn_global_action_is_set(46), 0);
  // One set entry per action, replaced by the next set.
  EXPECT_EQ(_ui_krn_global_set_action(65, act_global_a, &words[1], nullptr), 0);
  EXPECT_EQ(_ui_krn_global_set_action(65, act_global_b, &words[2], nullptr), 0);
  // Had the second set call been added instead of replacing the first, the list would hold both.
  // The data of the second is what comes back.
  EXPECT_EQ(_ui_krn_global_call_action(65), &words[2]);
  err = uir_stderr_of([&] { EXPECT_EQ(_ui_krn_global_add_action(51, act_global_a, nullptr, nullptr), -1); });
  EXPECT_NE(err.find("action 51 is not a valid global action"), std::string::npos) << err;
  EXPECT_EQ(_ui_krn_global_call_action(51), nullptr);
  _ui_krn_global_actions_reset();
  // Priorities: style 1 modeless, 0 parent-modal.
  const DBHandle modeless = add(desktop_, "modeless", "Dialog");
  const DBHandle free_button = add(modeless, "b", "PushButton");
  // The same action 3 has priority 0 in the parent-modal dialog and 3 in the modeless one. Action
  // 6 has 3 in both kinds of place, and without a component the answer is 0.
  struct Row {
    DBHandle component;
    int action;
    int priority;
  } const rows[] = {{btn_, 3, 0}, {free_button, 3, 3}, {btn_, 6, 3}, {dlg_, 4, 3}, {DB_HANDLE_ERROR, 3, 0}};
  for (const Row& row : rows) EXPECT_EQ(_ui_krn_action_priority(row.component, row.action), row.priority) << row.action;
}

TEST_F(ActionDelivery, TheCallbackContextStackNamesWhatRuns) {
  // The stack only carries these along, so the addresses of two integers serve as command and
  // context.
  int command = 0, context = 0;
  DBHandle device = 0, component = 0;
  void* cmd = &command;
  int palette = -1, action = -1;
  // Nothing is running. The answer is -1 and the outputs are cleared, though they were set to
  // something else before, so a caller cannot take old values for new ones.
  EXPECT_EQ(_ui_krn_current_callback(&device, &component, &cmd, &palette, nullptr, &action), -1);
  EXPECT_EQ(device, DB_HANDLE_ERROR);
  EXPECT_EQ(cmd, nullptr);
  EXPECT_EQ(_ui_krn_set_callback_parent(dlg_), -1);
  // Two levels: a component's callback, and above it a command without a device.
  _ui_krn_push_callback(dlg_, btn_, &command, 7, &context, 4, 1);
  _ui_krn_push_command_callback(DB_HANDLE_ERROR, DB_HANDLE_ERROR, &command, 7, &context);
  // A level without a device keeps the parent of the one below.
  EXPECT_EQ(_ui_krn_current_parent_device(), dlg_);
  // The top level has no device and hence no names, although the parent device above was found in
  // the level below.
  EXPECT_EQ(_ui_krn_current_callback_names(nullptr, nullptr), -1);
  _ui_krn_pop_callback();
  const char* names[2] = {};
  EXPECT_EQ(_ui_krn_current_callback_names(&names[0], &names[1]), 0);
  EXPECT_STREQ(names[0], "dlg");
  EXPECT_STREQ(names[1], "btn");
  EXPECT_EQ(_ui_krn_current_callback(&device, &component, &cmd, &palette, nullptr, &action), 0);
  EXPECT_EQ(component, btn_);
  EXPECT_EQ(cmd, &command);
  EXPECT_EQ(palette, 7);
  EXPECT_EQ(action, 4);
  EXPECT_EQ(_ui_krn_current_callback_trail(), 1);
  // Changes the parent of the running level only. Once that level is popped the stack is empty and
  // there is no parent.
  EXPECT_EQ(_ui_krn_set_callback_parent(desktop_), 0);
  EXPECT_EQ(_ui_krn_current_parent_device(), desktop_);
  _ui_krn_pop_callback();
  EXPECT_EQ(_ui_krn_current_callback_trail(), -1);
  EXPECT_EQ(_ui_krn_current_parent_device(), DB_HANDLE_ERROR);
}

void act_entry_a(void*, void*) {}
void act_entry_b(void*, void*) {}

TEST_F(ActionDelivery, TrailBitsAndCommandUpdateMasksPerAction) {
  const DBHandle button_class = _ui_krn_class_key_by_id(kPushButton);
  // One more than the 32 bits of the mask.
  std::vector<int> too_many(33, 4);
  // A list is taken as a whole or not at all: 3 is a valid action, but beside the invalid 85 it
  // must not be taken either.
  struct Row {
    std::vector<int> actions;
    const char* message;
  } const rows[] = {
      {too_many, "_ui_krn_set_trail_actions: Too many actions for class 'PushButton'"},
      {{3, 85}, "_ui_krn_set_trail_actions: invalid action 85 for class 'PushButton'"},
      {{-1}, "_ui_krn_set_trail_actions: invalid action -1 for class 'PushButton'"},
  };
  for (const Row& row : rows) {
    const std::string err = uir_stderr_of([&] {
      EXPECT_EQ(_ui_krn_set_trail_actions(button_class, row.actions.data(), static_cast<int>(row.actions.size())), -1);
    });
    EXPECT_NE(err.find(row.message), std::string::npos) << err;
    EXPECT_EQ(_ui_krn_trail_action_valid(kPushButton, 3), 0) << row.message;
  }
  // The place in this list is the bit: 4 has bit 0, 3 has bit 1 and 7 has bit 2. Switching on 7
  // therefore makes the mask 4.
  const int given[] = {4, 3, 7};
  ASSERT_EQ(_ui_krn_set_trail_actions(button_class, given, 3), 0);
  // Both masks start from 0, so the tests below can compare the whole value and would notice a
  // second bit.
  ASSERT_EQ(_ui_attr_modify_int(btn_, 742, inst_word(0)), 0);
  ASSERT_EQ(_ui_attr_modify_int(btn_, 748, inst_word(0)), 0);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(_ui_krn_trail_bit(kPushButton, given[i]), i);
  EXPECT_EQ(_ui_krn_trail_action_valid(kPushButton, 7), 1);
  EXPECT_EQ(_ui_krn_set_trail_output(btn_, 7, 1), 0);
  EXPECT_EQ(_ui_attr_retrieve_int(btn_, 742), 4);
  EXPECT_EQ(_ui_krn_get_trail_output(btn_, 7), 1);
  EXPECT_EQ(_ui_krn_set_trail_output(btn_, 7, 0), 0);
  EXPECT_EQ(_ui_attr_retrieve_int(btn_, 742), 0);
  uir_stderr_of([&] { EXPECT_EQ(_ui_krn_set_trail_output(btn_, 9, 1), -1); });
  // The third action of the class's list owns bit 2 of _ActionCmdUpdate.
  int* actions = nullptr;
  // The list is made for the caller, who frees it with std::free. At least three actions are
  // needed for the third to be read.
  ASSERT_GE(_ui_krn_class_actions(kPushButton, &actions), 3);
  const int third = actions[2];
  std::free(actions);
  EXPECT_EQ(_ui_krn_set_action_cmd_update(btn_, third, 1), 0);
  EXPECT_EQ(_ui_attr_retrieve_int(btn_, 748), 4);
  EXPECT_EQ(_ui_krn_get_action_cmd_update(btn_, third), 1);
  ASSERT_EQ(_ui_krn_action_valid_for_class(btn_, 64), 0);
  uir_stderr_of([&] { EXPECT_EQ(_ui_krn_set_action_cmd_update(btn_, 64, 1), -1); });
  // The refused action has not touched the mask.
  EXPECT_EQ(_ui_attr_retrieve_int(btn_, 748), 4);
}

TEST_F(ActionDelivery, MovedCallbacksFollowTheDestinationsOwn) {
  const DBHandle other = add(layout_, "other", "PushButton");
  int d[5] = {};
  // The form that always adds, since the same function is bound several times and would otherwise
  // only take new data.
  for (int i = 0; i < 2; ++i) ASSERT_EQ(_ui_krn_add_action_callback_always(btn_, 4, act_entry_a, &d[i], nullptr), 0);
  for (int i = 2; i < 5; ++i) ASSERT_EQ(_ui_krn_add_action_callback_always(other, 3, act_entry_b, &d[i], nullptr), 0);
  EXPECT_EQ(_ui_krn_move_actions(btn_, other), 0);
  ui_action_entry** list = nullptr;
  const int n = _ui_attr_retrieve(btn_, 736, &list);
  ASSERT_EQ(n, 5);
  // The data mark the entries: 0 and 1 were btn's own, 2 to 4 came from other. The order shows
  // that those moved were put behind, in their old order and with their own action.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(list[i]->data, &d[i]) << i;
  EXPECT_EQ(_ui_attr_retrieve(other, 736, &list), 0);
  // With nothing left to move the call still succeeds.
  EXPECT_EQ(_ui_krn_move_actions(btn_, other), 0);
}

// ---- Command actions and command components ---------------------------------------------

struct ActRun {
  // The dialog's _UserInput while the command ran.
  int user_input;
  DBHandle component;
};
std::vector<ActRun>& act_runs() {
  static std::vector<ActRun> runs;
  return runs;
}
int act_command_action(uiCmdCommand*, uiCmdValue*, void*) {
  DBHandle component = DB_HANDLE_ERROR;
  // Only the component is asked for; the outputs that are not wanted are passed as null.
  _ui_krn_current_callback(nullptr, &component, nullptr, nullptr, nullptr, nullptr);
  act_runs().push_back({_ui_attr_retrieve_int(act_dialog, 30), component});
  return 1;
}
std::vector<std::pair<uiCmdCommand*, void*>>& act_completed() {
  static std::vector<std::pair<uiCmdCommand*, void*>> done;
  return done;
}
void act_done(uiCmdCommand* command, void* data) { act_completed().push_back({command, data}); }

TEST_F(ActionDelivery, ABoundCommandRunsAsACommandActionInsteadOfTheCallbacks) {
  UirRegistry registry;
  const int palette = registry.palette("main", 1, 1);
  uiCmdCommand* save = registry.define("act.save", 0);
  save->action = act_command_action;
  // A command runs within a palette. The second half of the test leaves this step out for another
  // command and is refused.
  ASSERT_EQ(_uicmd_palette_add_command(palette, save), 0);
  const DBHandle button = add(layout_, "save", "PushButton", {261, reinterpret_cast<intptr_t>("act.save")});
  ASSERT_NE(button, DB_HANDLE_ERROR);
  // Bound to the same action as the command, to show that it stays silent.
  ASSERT_EQ(_ui_krn_add_action_callback(button, 4, act_cb, nullptr, nullptr), 0);
  ASSERT_EQ(_uicmd_cmd_register_action(save, button, 4), 0);
  act_runs().clear();
  inst_calls().clear();
  uir_stderr_of([&] { EXPECT_EQ(_ui_krn_do_action(button, 4), 0); });
  ASSERT_EQ(_ui_queued_action_count(), 1);
  uiCmdCommand* peeked = nullptr;
  int peeked_palette = 0;
  // The entry is found as a command action, with the palette it will run in, and not as a dialog
  // action.
  EXPECT_EQ(_ui_peek_cmd_action(&peeked, &peeked_palette, nullptr), 1);
  EXPECT_EQ(peeked, save);
  EXPECT_EQ(peeked_palette, palette);
  EXPECT_EQ(_ui_krn_cmd_action_queued(save, nullptr), 1);
  uir_stderr_of([&] { EXPECT_EQ(_ui_process_queued_action(), 1); });
  // The command ran for the button in a dialog marked in callback; the
  // button's own callback did not run; its class heard of the command.
  ASSERT_EQ(act_runs().size(), 1u);
  EXPECT_EQ(act_runs()[0].user_input, 1);
  EXPECT_EQ(act_runs()[0].component, button);
  EXPECT_TRUE(act_seen().empty());
  EXPECT_EQ(inst_calls(), (std::vector<std::string>{"pre4:save", "post4/1:save"}));
  EXPECT_EQ(_ui_attr_retrieve_int(dlg_, 30), 0);
  EXPECT_EQ(_ui_krn_cmd_action_queued(save, nullptr), 0);
  // A queued command action dropped unrun still completes.
  int token = 0;
  // Queued with a completion function and its data, then thrown away before it runs.
  ASSERT_EQ(_ui_krn_push_command(save, palette, nullptr, nullptr, &token, act_done, button, 4, 0), 0);
  // With this answer the filter removes the entry. The completion must be called all the same, as
  // whoever queued the command may be waiting for it.
  aq_filter([](int, void*, void*) { return 2; }, nullptr);
  EXPECT_EQ(act_completed(), (std::vector<std::pair<uiCmdCommand*, void*>>{{save, &token}}));
  EXPECT_EQ(_ui_queued_action_count(), 0);
  // A command no palette holds is refused and nothing is queued.
  uiCmdCommand* lost = registry.define("act.lost", 0);
  const DBHandle other = add(layout_, "lost", "PushButton", {261, reinterpret_cast<intptr_t>("act.lost")});
  ASSERT_EQ(_ui_krn_command_of_action(other, 4), lost);
  const std::string err = uir_stderr_of([&] { EXPECT_EQ(_ui_krn_do_action(other, 4), -1); });
  EXPECT_NE(err.find("Invalid trail file line : No palette found for command 'act.lost' in context '<NULL>'"),
            std::string::npos)
      << err;
  EXPECT_EQ(_ui_queued_action_count(), 0);
  // The registration is undone while the command still exists; registry ends with the test.
  ASSERT_EQ(_uicmd_cmd_unregister_action(save, button, 4), 0);
}

TEST_F(ActionDelivery, RegisteredComponentsTakeTheCommandsState) {
  UirRegistry registry;
  const int palette = registry.palette("main", 1, 1);
  // The flag lets the palette's commands change components.
  uicmd_lookup_palatte(palette)->flags |= UI_CMD_PALETTE_GUI_UPDATE;
  uiCmdCommand* cut = registry.define("act.cut", 0);
  ASSERT_EQ(_uicmd_cmd_register_action(cut, btn_, 4), 0);
  ASSERT_EQ(_uicmd_cmd_register_action(cut, btn_, 4), 0);
  // The same component and action registered twice is one registration.
  EXPECT_EQ(cut->component_count, 1);
  int access_state = 3;
  // The access function has to be a plain function pointer and so cannot capture anything. It
  // reaches the local through a static pointer, which is set in a separate statement because a
  // static's own initial value is given only once.
  static int* act_state_slot = nullptr;
  act_state_slot = &access_state;
  registry.access(&cut->access, [](int) { return *act_state_slot; }, "cut access");
  ASSERT_EQ(_ui_attr_modify_value(btn_, 266, reinterpret_cast<void*>(static_cast<intptr_t>(palette))), 0);
  ASSERT_NE(db_value_by_name(btn_, 30), DB_HANDLE_ERROR);
  // State 1 shows the button greyed, 0 and -1 hide it as well, 2 and 3 make it usable. They differ
  // in _UserInput: 3 for state 2 and 0 for state 3. The -1 in that column means not compared.
  struct Row {
    int state;
    int sensitive, visible, user_input;
  } const rows[] = {{1, 0, 1, -1}, {0, 0, 0, -1}, {2, 1, 1, 3}, {3, 1, 1, 0}, {-1, 0, 0, -1}};
  for (const Row& row : rows) {
    access_state = row.state;
    uir_stderr_of([&] { EXPECT_EQ(_uicmd_command_one_component_update(btn_, cut, 4), 0) << row.state; });
    EXPECT_EQ(_ui_attr_retrieve_int(btn_, 5), row.sensitive) << row.state;
    EXPECT_EQ(_ui_attr_retrieve_int(btn_, 3), row.visible) << row.state;
    // _UserInput changes only with a sensitive component.
    if (row.user_input >= 0) {
      EXPECT_EQ(_ui_attr_retrieve_int(btn_, 30), row.user_input) << row.state;
    }
  }
  // The update kept the palette's access open; ending it closes the level.
  EXPECT_EQ(_ui_krn_callback_depth(), 1);
  // The update opened the access to the palette and left it open for the next one; whoever started
  // it has to close it, or the callback level stays.
  EXPECT_EQ(_uicmd_current_palette_post_access(), 1);
  EXPECT_EQ(_ui_krn_callback_depth(), 0);
  // The whole command pushes the same into every registration.
  access_state = 1;
  uir_stderr_of([&] { EXPECT_EQ(_uicmd_command_update(cut, palette), 1); });
  EXPECT_EQ(_ui_attr_retrieve_int(btn_, 5), 0);
  EXPECT_EQ(_uicmd_cmd_unregister_action(cut, btn_, 4), 0);
  EXPECT_EQ(cut->component_count, 0);
  // Taking out what is no longer registered is no error, and the count does not fall below 0.
  EXPECT_EQ(_uicmd_cmd_unregister_action(cut, btn_, 4), 0);
  EXPECT_EQ(cut->component_count, 0);
  _uicmd_set_current_palette(0);
}

TEST_F(ActionDelivery, ComponentsJoinTheirDevicesPaletteAndTheirSet) {
  UirRegistry registry;
  const int palette = registry.palette("main", 1, 1);
  const int other_palette = registry.palette("other", 2, 1);
  // Only the dialog is given a palette; the button has to find it through its device.
  ASSERT_EQ(_ui_attr_modify_value(dlg_, 266, reinterpret_cast<void*>(static_cast<intptr_t>(palette))), 0);
  uiCmdCommand* paste = registry.define("act.paste", 0);
  ASSERT_EQ(_ui_krn_register_command(btn_, paste, 4, nullptr), 0);
  ASSERT_EQ(_ui_krn_register_command(btn_, paste, 4, nullptr), 0);
  EXPECT_EQ(reinterpret_cast<intptr_t>(_ui_attr_retrieve_ptr(btn_, 266)), palette);
  EXPECT_EQ(_uicmd_palette_find_command(palette, paste), 1);
  EXPECT_EQ(paste->component_count, 1);
  EXPECT_EQ(_ui_krn_unregister_command(btn_, paste, 4, nullptr), 0);
  // Two members of set 7 in one palette share a change and a callback.
  const DBHandle a = add(layout_, "a", "InputPanel");
  const DBHandle b = add(layout_, "b", "InputPanel");
  // The set is the number in 518, and the same number alone is not enough: the members have to be
  // in the same palette too.
  for (DBHandle c : {a, b}) ASSERT_EQ(_ui_attr_modify_int(c, 518, inst_word(7)), 0);
  for (DBHandle c : {a, b}) ASSERT_EQ(_uicmd_compset_add(c), 0);
  DBHandle* members = nullptr;
  ASSERT_EQ(_uicmd_compset_members(a, &members), 2);
  // A change through the kernel's modify core reaches every member.
  EXPECT_EQ(_ui_krn_attr_modify(a, 15, u"Shared", 0, nullptr, 1), 0);
  EXPECT_EQ(uir_n(static_cast<const char16_t*>(_ui_attr_retrieve_ptr(b, 15))), "Shared");
  EXPECT_EQ(_ui_krn_set_action(a, 4, act_entry_a, nullptr, nullptr), 0);
  EXPECT_EQ(_ui_krn_action_is_set(b, 4), 1);
  EXPECT_EQ(_ui_krn_remove_action(b, 64, nullptr), -1);
  // Taking the callback from one member takes it from the other.
  EXPECT_EQ(_ui_krn_remove_action(a, 4, act_entry_a), 0);
  EXPECT_EQ(_ui_krn_action_is_set(b, 4), 0);
  // Another palette takes b out of the set.
  EXPECT_EQ(_ui_krn_attr_modify(b, 266, reinterpret_cast<void*>(static_cast<intptr_t>(other_palette)), 0, nullptr, 1), 0);
  EXPECT_EQ(reinterpret_cast<intptr_t>(_ui_attr_retrieve_ptr(b, 266)), other_palette);
  // A member that has left still exists but no longer follows: "Alone" reaches only a, and b keeps
  // "Shared".
  EXPECT_EQ(_uicmd_compset_members(a, &members), 1);
  EXPECT_EQ(_ui_krn_attr_modify(a, 15, u"Alone", 0, nullptr, 1), 0);
  EXPECT_EQ(uir_n(static_cast<const char16_t*>(_ui_attr_retrieve_ptr(b, 15))), "Shared");
  // Back in the palette it joins again and takes what the set shares.
  EXPECT_EQ(_ui_krn_attr_modify(b, 266, reinterpret_cast<void*>(static_cast<intptr_t>(palette)), 0, nullptr, 1), 0);
  EXPECT_EQ(_uicmd_compset_members(a, &members), 2);
  EXPECT_EQ(uir_n(static_cast<const char16_t*>(_ui_attr_retrieve_ptr(b, 15))), "Alone");
  for (DBHandle c : {a, b}) _uicmd_compset_remove(c);
}

void act_added(void*, void*) {}

TEST_F(ActionDelivery, GenericModifyRebindsCommandsAndPalettesAndAddsCallbacks) {
  UirRegistry registry;
  const int palette = registry.palette("main", 1, 1);
  const int other = registry.palette("other", 2, 1);
  ASSERT_EQ(_ui_attr_modify_value(dlg_, 266, reinterpret_cast<void*>(static_cast<intptr_t>(palette))), 0);
  uiCmdCommand* paste = registry.define("gm.paste", 0);
  uiCmdCommand* copy = registry.define("gm.copy", 0);
  // The class's general modify without any of the optional functions, which leaves the plain work
  // of the attribute itself: binding, unbinding and joining palettes.
  const auto modify = [&](int id, const void* value) {
    return _ui_genclass_modify(btn_, id, value, 0, nullptr, nullptr, nullptr, nullptr);
  };
  EXPECT_EQ(modify(262, paste), 0);
  EXPECT_EQ(_ui_attr_retrieve_ptr(btn_, 262), paste);
  // Storing the pointer is not all: the command now has a registration for the button and is in
  // the palette of its device.
  EXPECT_EQ(paste->component_count, 1);
  EXPECT_EQ(_uicmd_palette_find_command(palette, paste), 1);
  // Another command takes the action over.
  EXPECT_EQ(modify(262, copy), 0);
  EXPECT_EQ(paste->component_count, 0);
  EXPECT_EQ(copy->component_count, 1);
  EXPECT_EQ(_ui_krn_command_of_action(btn_, 4), copy);
  // A new palette takes the bound commands in.
  EXPECT_EQ(_uicmd_palette_find_command(other, copy), 0);
  EXPECT_EQ(modify(266, reinterpret_cast<void*>(static_cast<intptr_t>(other))), 0);
  EXPECT_EQ(reinterpret_cast<intptr_t>(_ui_attr_retrieve_ptr(btn_, 266)), other);
  EXPECT_EQ(_uicmd_palette_find_command(other, copy), 1);
  // Null unbinds: the registration goes, and the attribute reads null again.
  EXPECT_EQ(modify(262, nullptr), 0);
  EXPECT_EQ(copy->component_count, 0);
  EXPECT_EQ(_ui_attr_retrieve_ptr(btn_, 262), nullptr);
  // Callbacks added for the application: only actions of the class.
  int first = 0, second = 0;
  EXPECT_EQ(_ui_krn_add_action(btn_, 4, act_added, &first, nullptr), 0);
  EXPECT_EQ(_ui_krn_add_action(btn_, 4, act_added, &second, nullptr), 0);
  // 64 is no action of this class, so the application's form refuses it where a plain list would
  // take it.
  EXPECT_EQ(_ui_krn_add_action(btn_, 64, act_added, &first, nullptr), -1);
  EXPECT_EQ(_ui_krn_action_is_set(btn_, 4), 1);
  // A component that goes takes its registrations and its set membership.
  const DBHandle a = add(layout_, "a", "InputPanel");
  const DBHandle b = add(layout_, "b", "InputPanel");
  for (DBHandle c : {a, b}) ASSERT_EQ(_ui_attr_modify_int(c, 518, inst_word(7)), 0);
  for (DBHandle c : {a, b}) ASSERT_EQ(_uicmd_compset_add(c), 0);
  // Bound in the same way as the button above, so that deleting b has both a registration and a
  // membership to undo.
  EXPECT_EQ(_ui_genclass_modify(b, 262, paste, 0, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(paste->component_count, 1);
  EXPECT_EQ(_ui_krn_delete_component(layout_, "b"), 0);
  EXPECT_EQ(paste->component_count, 0);
  DBHandle* members = nullptr;
  ASSERT_EQ(_uicmd_compset_members(a, &members), 1);
  // a must be the one left, not the deleted b.
  EXPECT_EQ(members[0], a);
  _uicmd_compset_remove(a);
  EXPECT_EQ(_uicmd_compset_remove(a), 0);  // not a member any more
}

TEST_F(ActionDelivery, SetUpRegistersBoundAndItemCommandsAndTheComponentsEndUndoesThem) {
  UirRegistry registry;
  const int palette = registry.palette("main", 1, 1);
  ASSERT_EQ(_ui_attr_modify_value(dlg_, 266, reinterpret_cast<void*>(static_cast<intptr_t>(palette))), 0);
  uiCmdCommand* open = registry.define("set.open", 0);
  uiCmdCommand* first = registry.define("set.first", 0);
  // Items and commands are matched by place. The first list has two items and two commands, the
  // second command null, which gives one registration. With three items and two commands the
  // places do not fit, so no item is registered, though the list's own command still is.
  struct Row {
    const char* what;
    std::vector<const char*> names;
    std::vector<uiCmdCommand*> items;
    int item_registrations;
  } const rows[] = {
      {"one command per item", {"a", "b"}, {first, nullptr}, 1},
      {"counts that differ register no item", {"a", "b", "c"}, {first, nullptr}, 0},
  };
  for (const Row& row : rows) {
    const DBHandle list = add(layout_, "list", "List");
    ASSERT_NE(list, DB_HANDLE_ERROR) << row.what;
    ASSERT_EQ(_ui_attr_modify(list, 67, row.names.data(), static_cast<int>(row.names.size())), 0);
    ASSERT_EQ(_ui_attr_modify(list, 23, row.items.data(), static_cast<int>(row.items.size())), 0);
    // Written as a raw value, which stores the pointer without registering anything; the
    // registration is left to the set-up below.
    ASSERT_EQ(_ui_attr_modify_value(list, 262, static_cast<void*>(open)), 0);
    // Set up again with its commands bound, as a fresh instance would be.
    ASSERT_EQ(_ui_krn_remove_from_device_hash(list), 0);
    ASSERT_EQ(_ui_krn_setup_instance(list, DB_HANDLE_ERROR, dlg_), 0) << row.what;
    // Set-up enters the component's name, so the name was taken out of the device's hash before;
    // otherwise it would find its own name in use.
    EXPECT_EQ(open->component_count, 1) << row.what;
    EXPECT_EQ(first->component_count, row.item_registrations) << row.what;
    EXPECT_EQ(_ui_krn_delete_component(layout_, "list"), 0) << row.what;
    // Deleting the list takes back its own registration and those of its items.
    EXPECT_EQ(open->component_count, 0) << row.what;
    EXPECT_EQ(first->component_count, 0) << row.what;
  }
}

void act_count(void* data, void*) { ++*static_cast<int*>(data); }

TEST_F(ActionDelivery, ThePlatformSideIsMadeByTheClassAndTheSetFollows) {
  const DBHandle a = add(layout_, "a", "InputPanel");
  const DBHandle b = add(layout_, "b", "InputPanel");
  for (DBHandle c : {a, b}) ASSERT_EQ(_ui_attr_modify_int(c, 518, inst_word(9)), 0);
  // Only the first two rows reach the class. b joins the set although its class fails, so the set
  // has two members from then on; an invalid component changes nothing.
  struct Row {
    const char* what;
    DBHandle component;
    const char* refused;
    int result;
    std::vector<std::string> calls;
    int members;
  } const rows[] = {
      {"the class makes it", a, "", 1, {"create under layout as a:a"}, 1},
      {"a class that fails", b, "b", -1, {"create under layout as b:b"}, 2},
      {"no component", DB_HANDLE_ERROR, "", -1, {}, 2},
  };
  for (const Row& row : rows) {
    inst_no_platform = row.refused;
    inst_calls().clear();
    EXPECT_EQ(_ui_krn_create_instance(row.component), row.result) << row.what;
    EXPECT_EQ(inst_calls(), row.calls) << row.what;
    DBHandle* members = nullptr;
    EXPECT_EQ(_uicmd_compset_members(a, &members), row.members) << row.what;
  }
  inst_no_platform.clear();
  // The tools' rows as the layers installed them: the instance layer's
  // making of the platform side, the kernel's default button.
  const ui_tools_upcalls before = ui_tools_upcalls_current();
  inst_calls().clear();
  // The same work asked for through the table that the tools use, which shows that the entry leads
  // to this layer.
  EXPECT_EQ(uit()._ui_krn_create_instance(a), 1);
  EXPECT_EQ(inst_calls(), std::vector<std::string>{"create under layout as a:a"});
  int pressed = 0;
  // Bound to the dialog, while the press names the button: the way from the button to its dialog
  // is the kernel's.
  ASSERT_EQ(_ui_krn_add_action_callback_always(dlg_, 57, act_count, &pressed, nullptr), 0);
  EXPECT_EQ(uit()._ui_krn_press_default_button(btn_), 1);
  EXPECT_EQ(pressed, 1);
  ui_tools_upcalls_install(before);
  for (DBHandle c : {a, b}) _uicmd_compset_remove(c);
}

std::vector<std::string>& act_set_ops() {
  static std::vector<std::string> ops;
  return ops;
}
int act_set_operation(DBHandle c, int operation, ui_arg_cursor* args) {
  // Taken from the cursor before anything else, because it decides the answer too.
  const int first = args->next_int();
  act_set_ops().push_back(std::string(db_key_name(c)) + ":" + std::to_string(operation) + "/" + std::to_string(first));
  return first == 9 ? -1 : 0;  // the operation fails for 9
}

TEST_F(ActionDelivery, SetMembersMirrorOperationsAndWhatActionsChange) {
  // The attributes an action changes: the fixed table, else the class.
  const DBHandle check = add(layout_, "check", "CheckButton");
  ASSERT_NE(check, DB_HANDLE_ERROR);
  // A check button changes its 31 when action 4 comes; for action 3, and for a plain push button,
  // there is nothing to carry over to other members.
  struct Row {
    DBHandle component;
    int action;
    std::vector<int> ids;
  } const rows[] = {
      {check, 4, {31}},
      {check, 3, {}},
      {btn_, 4, {}},
  };
  for (const Row& row : rows) {
    int ids[3] = {-1, -1, -1};
    const int n = _uicmd_compset_action_attrs(row.component, row.action, ids);
    // A negative count would make a range that runs backwards, hence the lower bound of 0.
    EXPECT_EQ(std::vector<int>(ids, ids + std::max(n, 0)), row.ids) << row.action;
  }
  // Two check buttons of set 7: the pressed one's Set reaches the other
  // before the callbacks run.
  const DBHandle twin = add(layout_, "twin", "CheckButton");
  for (DBHandle c : {check, twin}) {
    ASSERT_EQ(_ui_attr_modify_int(c, 518, inst_word(7)), 0);
    ASSERT_EQ(_uicmd_compset_add(c), 0);
    // Set directly, which does not tell the set. The 1 written to check alone thus leaves twin at
    // 0, and only the processing before the callbacks can bring it over.
    ASSERT_EQ(_ui_attr_modify_int(c, 31, inst_word(0)), 0);
  }
  ASSERT_EQ(_ui_attr_modify_int(check, 31, inst_word(1)), 0);
  EXPECT_EQ(_ui_krn_pre_callback_process(check, 4), 0);
  EXPECT_EQ(_ui_attr_retrieve_int(twin, 31), 1);
  // Content operations go to the other members too, others stay put.
  ui_instance_methods* methods = _ui_krn_get_methods(check);
  // The method sits in the record of the class, so check and twin both log through it.
  methods->do_operation = act_set_operation;
  act_set_ops().clear();
  // 2046 is passed on to the other member, 2075 is not.
  EXPECT_EQ(_ui_krn_do_operation(check, 2046, 5), 0);
  EXPECT_EQ(_ui_krn_do_operation(check, 2075, 6), 0);
  EXPECT_EQ(act_set_ops(), (std::vector<std::string>{"check:2046/5", "twin:2046/5", "check:2075/6"}));
  // Also when the class refused it.
  act_set_ops().clear();
  // The 9 makes the operation fail for each member. The caller gets the -1, but twin was told
  // first.
  uir_stderr_of([&] { EXPECT_EQ(_ui_krn_do_operation(check, 2046, 9), -1); });
  EXPECT_EQ(act_set_ops(), (std::vector<std::string>{"check:2046/9", "twin:2046/9"}));
  methods->do_operation = nullptr;
  // A change reaches every member through its class's modify method.
  methods->modify = [](DBHandle c, int id, const void* value, int count) {
    act_set_ops().push_back(std::string(db_key_name(c)) + ":modify/" + std::to_string(id));
    return _ui_attr_modify(c, id, value, count);
  };
  act_set_ops().clear();
  // check's own change goes through the method that was passed; twin's goes through its class's,
  // which here is the same one.
  EXPECT_EQ(_ui_krn_attr_modify(check, 2, u"Both", 0, methods->modify, 1), 0);
  EXPECT_EQ(act_set_ops(), (std::vector<std::string>{"check:modify/2", "twin:modify/2"}));
  EXPECT_EQ(uir_n(static_cast<const char16_t*>(_ui_attr_retrieve_ptr(twin, 2))), "Both");
  methods->modify = nullptr;
  for (DBHandle c : {check, twin}) _uicmd_compset_remove(c);
}

TEST_F(ActionDelivery, CommandValuesOfEveryKindGoIntoComponentsAndComeBack) {
  UirRegistry registry;
  const int palette = registry.palette("main", 1, 1);
  const DBHandle list = add(layout_, "list", "List");
  const DBHandle panel = add(layout_, "panel", "InputPanel");
  ASSERT_NE(list, DB_HANDLE_ERROR);
  ASSERT_NE(panel, DB_HANDLE_ERROR);
  const char* two[] = {"a", "c"};
  // One row per kind of value, each with the command type that uses it and a component able to
  // show it. The values are filled in below, since texts and arrays have to be allocated.
  struct Row {
    const char* name;
    int command_type;
    DBHandle component;
    uiCmdValue value;
  } rows[] = {
      {"val.browse", 2, list, {}}, {"val.names", 5, list, {}},  {"val.double", 4, panel, {}},
      {"val.string", 6, panel, {}}, {"val.wide", 7, panel, {}},
  };
  _uicmd_value_init(&rows[0].value, UI_CMD_VAL_STRING);
  uicmd_set_char_value(&rows[0].value, "b");
  _uicmd_value_init(&rows[1].value, UI_CMD_VAL_STRING_ARRAY);
  uicmd_set_char_array_value(&rows[1].value, two, 2);
  _uicmd_value_init(&rows[2].value, UI_CMD_VAL_DOUBLE);
  rows[2].value.real = 2.5;
  rows[2].value.low = rows[2].value.high = -1;
  _uicmd_value_init(&rows[3].value, UI_CMD_VAL_STRING);
  uicmd_set_char_value(&rows[3].value, "text");
  _uicmd_value_init(&rows[4].value, UI_CMD_VAL_WSTRING);
  uicmd_set_wchar_value(&rows[4].value, u"wide");
  // A BrowseSelect command finds nothing to take from an empty selection.
  uiCmdCommand* browse = registry.define("val.browse", 2);
  uiCmdValue got{};
  // Nothing is selected yet, so there is no value to take. Asked before the loop, which selects
  // "b".
  std::string err = uir_stderr_of([&] { EXPECT_EQ(_uicmd_command_get_component_value(browse, list, &got), -1); });
  EXPECT_NE(err.find("no selection found for BrowseSelect command on component <list@dlg>"), std::string::npos) << err;
  for (Row& row : rows) {
    uiCmdCommand* command = registry.define(row.name, row.command_type);
    ASSERT_EQ(_uicmd_cmd_register_action(command, row.component, 4), 0);
    uiCmdUpdate update{ACCESS_AVAILABLE, row.value};
    // The update works on a registration and not on the component alone, so it is looked up by
    // command, component and action.
    uiCmdComponent* registration = _uicmd_command_find_registration(command, row.component, nullptr, 4);
    EXPECT_EQ(_uicmd_command_update_component(command, palette, registration, &update), 1) << row.name;
    // What the component holds now is the command's value again.
    EXPECT_EQ(_uicmd_command_get_component_value(command, row.component, &got), 0) << row.name;
    ASSERT_EQ(got.type, row.value.type) << row.name;
    // Every field is compared whatever the type: the ones that a type does not use must be equal
    // as well, with null texts read as empty.
    EXPECT_EQ(got.real, row.value.real) << row.name;
    EXPECT_STREQ(got.text != nullptr ? got.text : "", row.value.text != nullptr ? row.value.text : "") << row.name;
    EXPECT_EQ(std::u16string(got.wtext != nullptr ? got.wtext : u""),
              std::u16string(row.value.wtext != nullptr ? row.value.wtext : u""))
        << row.name;
    if (row.value.texts != nullptr) {
      ASSERT_NE(got.texts, nullptr) << row.name;
      void* array = got.texts;
      ASSERT_EQ(xar_count(&array), 2);
      EXPECT_STREQ(got.texts[0], "a");
      EXPECT_STREQ(got.texts[1], "c");
    }
    _uicmd_value_free(&got);
    // The update was built from this value and is not freed on its own; the value read back was
    // made for the caller and is freed too.
    _uicmd_value_free(&row.value);
    EXPECT_EQ(_uicmd_cmd_unregister_action(command, row.component, 4), 0);
  }
}

// A group that shares attributes takes them from the sub-command its access
// test chose: into its own defaults and onto its component, and tells its
// notification; a group whose best sub-command lacks them chooses none.
struct SharedNote {
  std::vector<std::string> told;
};
SharedNote& shared_note() {
  static SharedNote n;
  return n;
}
void note_shared(uiCmdCommand* group, uiCmdCommand* sub, const char* device, const char* component, void*) {
  // Names the group, the chosen sub-command and where it is shown, so a single text checks all the
  // arguments.
  shared_note().told.push_back(std::string(group->name) + "<" + sub->name + " " + device + "." + component);
}
int share_unavailable(int) { return ACCESS_UNAVAILABLE; }

TEST_F(ActionDelivery, AGroupSharingAttributesGivesItsComponentTheChosenSubCommands) {
  UirRegistry registry;
  const int palette = registry.palette("main", 1, 1);
  shared_note().told.clear();
  uiCmdCommand* off = registry.define("share.off", 0);
  uiCmdCommand* on = registry.define("share.on", 0);
  uiCmdCommand* bare = registry.define("share.bare", 0);
  registry.access(&off->access, share_unavailable, "off");
  for (uiCmdCommand* c : {off, on}) ASSERT_EQ(uicmd_default_modify(c, nullptr, 2, u"Paste", 188, 5, 0), 0);
  // The commands keep the address of this array, so it has to outlast the loop that hands it out.
  static int shared[] = {2, 188};
  uiCmdCommand* group = registry.define("share.group", 0);
  uiCmdCommand* plain = registry.define("share.plain", 0);
  // Both groups have the same three sub-commands in another order. In the first the available one
  // that comes first is on, which holds label and width group; in the second it is bare, which
  // holds neither. A group does not go on to look for a better one.
  registry.group(group, {off, on, bare});
  registry.group(plain, {off, bare, on});
  for (uiCmdCommand* g : {group, plain}) {
    g->flags |= UI_CMD_GROUP_SHARED;
    g->shared_attrs = shared;
    g->shared_attr_count = 2;
    g->shared_notify = note_shared;
  }
  // For a group the question is whether the sub-command holds all the shared attributes.
  EXPECT_EQ(_uicmd_command_group_is_shared_attrs(group, on), 1);
  EXPECT_EQ(_uicmd_command_group_is_shared_attrs(group, bare), 0);
  EXPECT_EQ(_uicmd_command_group_is_shared_attrs(bare, on), 1) << "a plain command holds whatever it needs";
  uiCmdCommand** subs = nullptr;
  int count = 0;
  ASSERT_EQ(_uicmd_command_group_cmd_inquire(group, &subs, &count), 0);
  ASSERT_EQ(count, 3);
  EXPECT_EQ(std::vector<uiCmdCommand*>(subs, subs + count), (std::vector<uiCmdCommand*>{off, on, bare}));
  // The array is made for the caller. A command without sub-commands gives none, so there is
  // nothing to free then.
  freemem(subs);
  ASSERT_EQ(_uicmd_command_group_cmd_inquire(bare, &subs, &count), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(subs, nullptr);
  std::string err = uir_stderr_of([&] {
    EXPECT_EQ(_uicmd_command_group_is_shared_attrs(nullptr, on), -1);
    EXPECT_EQ(_uicmd_command_group_cmd_inquire(nullptr, &subs, &count), -1);
  });
  EXPECT_NE(err.find("_uicmd_command_group_is_shared_attrs: Invalid NULL command id"), std::string::npos) << err;
  EXPECT_NE(err.find("_uicmd_command_group_cmd_inquire: Invalid NULL command id"), std::string::npos) << err;

  const DBHandle chosen_btn = add(layout_, "chosen", "PushButton");
  const DBHandle plain_btn = add(layout_, "unchosen", "PushButton");
  ASSERT_EQ(_uicmd_cmd_register_action(group, chosen_btn, 4), 0);
  ASSERT_EQ(_uicmd_cmd_register_action(plain, plain_btn, 4), 0);
  EXPECT_EQ(_uicmd_command_group_is_accessible(group, palette, 0, 0, 0), ACCESS_AVAILABLE);
  EXPECT_EQ(group->chosen, on);
  EXPECT_EQ(_uicmd_command_group_is_accessible(plain, palette, 0, 0, 0), ACCESS_AVAILABLE);
  EXPECT_EQ(plain->chosen, nullptr) << "the available sub-command lacks the shared attributes";
  uiCmdUpdate update{ACCESS_AVAILABLE, {}};
  _uicmd_value_init(&update.value, UI_CMD_VAL_NONE);
  // Done twice, to see that an update without a change does not tell the notification again.
  for (int round = 0; round < 2; ++round) {
    uir_stderr_of([&] {
      EXPECT_EQ(_uicmd_command_update_component(
                    group, palette, _uicmd_command_find_registration(group, chosen_btn, nullptr, 4), &update),
                1);
      EXPECT_EQ(_uicmd_command_update_component(
                    plain, palette, _uicmd_command_find_registration(plain, plain_btn, nullptr, 4), &update),
                1);
    });
  }
  EXPECT_EQ(uir_n(static_cast<const char16_t*>(_ui_attr_retrieve_ptr(chosen_btn, 2))), "Paste");
  EXPECT_EQ(_ui_attr_retrieve_int(chosen_btn, 188), 5);
  EXPECT_EQ(uir_n(static_cast<const char16_t*>(_ui_attr_retrieve_ptr(plain_btn, 2))), "");
  // The button of the undecided group is left as it was, its label empty and its width group 0.
  EXPECT_EQ(_ui_attr_retrieve_int(plain_btn, 188), 0);
  char16_t* label = nullptr;
  int width_group = 0;
  // The group has taken the attributes into defaults of its own, so they can be read without
  // knowing which sub-command was chosen.
  ASSERT_EQ(uicmd_default_inquire(group, nullptr, 2, &label, 188, &width_group, 0), 0);
  EXPECT_EQ(uir_n(label), "Paste");
  EXPECT_EQ(width_group, 5);
  _ui_attr_free(2, &label, 1);
  EXPECT_EQ(uicmd_default_attr_stored(plain, nullptr, 2), 0);
  // Told once: the second update changed nothing.
  EXPECT_EQ(shared_note().told, (std::vector<std::string>{"share.group<share.on dlg.chosen"}));
  // The groups give up the array and the function before the registry ends.
  for (uiCmdCommand* g : {group, plain}) {
    g->shared_attrs = nullptr;
    g->shared_attr_count = 0;
    g->shared_notify = nullptr;
    g->chosen = nullptr;
  }
  EXPECT_EQ(_uicmd_cmd_unregister_action(group, chosen_btn, 4), 0);
  EXPECT_EQ(_uicmd_cmd_unregister_action(plain, plain_btn, 4), 0);
}

TEST_F(ActionDelivery, AnAttachedCommandBringsItsPalettesAttributes) {
  UirRegistry registry;
  const int palette = registry.palette("main", 1, 1);
  uiCmdPalette* p = uicmd_lookup_palatte(palette);
  p->active = 0;
  // An inactive palette with this flag is marked for an update when something in it changes; the
  // test reads the mark in needs_update.
  p->flags |= UI_CMD_PALETTE_MARK_ON_ACTIVATE;
  ASSERT_EQ(_ui_attr_modify_value(dlg_, 266, reinterpret_cast<void*>(static_cast<intptr_t>(palette))), 0);
  uiCmdCommand* command = registry.define("att.copy", 0);
  command->attr_key = DB_HANDLE_ERROR;  // the database is new for each test
  ASSERT_EQ(_uicmd_command_add_palette(command, palette), 0);
  // Adding the palette made a key of its name under the command. Values stored there are what an
  // attached component receives.
  const DBHandle stored = db_subkey_by_name(command->attr_key, "main");
  ASSERT_NE(db_add_value(stored, 2, DB_TYPE_WCHAR, u"From palette", 0), DB_HANDLE_ERROR);
  ASSERT_NE(db_add_value(stored, 5, DB_TYPE_INT1, inst_word(0), 0), DB_HANDLE_ERROR);
  ASSERT_NE(db_add_value(stored, 59, DB_TYPE_INT1, inst_word(1), 0), DB_HANDLE_ERROR);  // kept by the layout
  // Not registered yet: the button takes the device's palette and the
  // stored values, the command joins the palette, nothing more.
  std::string err = uir_stderr_of([&] { EXPECT_EQ(_ui_krn_attach_command(btn_, command, 4, nullptr), 0); });
  EXPECT_EQ(reinterpret_cast<intptr_t>(_ui_attr_retrieve_ptr(btn_, 266)), palette);
  EXPECT_EQ(_uicmd_palette_find_command(palette, command), 1);
  EXPECT_EQ(uir_n(static_cast<const char16_t*>(_ui_attr_retrieve_ptr(btn_, 2))), "From palette");
  EXPECT_EQ(_ui_attr_retrieve_int(btn_, 5), 0);
  // The command was not registered for the button yet, so the palette has nothing to bring up to
  // date.
  EXPECT_EQ(p->needs_update, 0);
  // Registered: the inactive palette is marked, the attributes copied
  // again, and a running callback of the command takes the button in.
  ASSERT_EQ(_uicmd_cmd_register_action(command, btn_, 4), 0);
  // The rows change the stored label each time. The second runs inside a callback of the same
  // command, which also gives the button the function before callbacks. The third stores a value
  // the button cannot take: the answer is -1, yet label and sensitivity arrive. It has to be last,
  // as that value stays in the palette.
  struct Row {
    const char16_t* label;
    bool running;
    int stored_input_type;
    int result;
    std::vector<std::string> told;
  } const rows[] = {
      {u"Second", false, -1, 0, {}},
      {u"Third", true, -1, 0, {"pre4:btn"}},
      {u"Fourth", false, 2, -1, {}},
  };
  for (const Row& row : rows) {
    // This database call answers 0 when it fails, unlike most of the calls in this test.
    ASSERT_NE(db_modify_value_by_name(stored, 2, row.label, 0), 0);
    // Put back to 1, so the 0 found afterwards must have been copied from the palette again.
    ASSERT_EQ(_ui_attr_modify_int(btn_, 5, inst_word(1)), 0);
    if (row.stored_input_type >= 0) {
      ASSERT_NE(db_add_value(stored, 259, DB_TYPE_INT8, inst_word(row.stored_input_type), 0), DB_HANDLE_ERROR);
    }
    p->needs_update = 0;
    inst_calls().clear();
    if (row.running) _ui_krn_push_command_callback(dlg_, btn_, command, palette, nullptr);
    // Outside the answers expected, 0 and -1.
    int result = -2;
    err = uir_stderr_of([&] { result = _ui_krn_attach_command(btn_, command, 4, nullptr); });
    if (row.running) _ui_krn_pop_callback();
    const std::string label = uir_n(row.label);
    EXPECT_EQ(result, row.result) << label;
    EXPECT_EQ(uir_n(static_cast<const char16_t*>(_ui_attr_retrieve_ptr(btn_, 2))), label);
    EXPECT_EQ(_ui_attr_retrieve_int(btn_, 5), 0) << label;
    EXPECT_EQ(p->needs_update, 1) << label;
    EXPECT_EQ(p->active, 0) << label;
    EXPECT_EQ(inst_calls(), row.told) << label;
    EXPECT_EQ(err.find("Can't modify 'InputType' from command attribute") != std::string::npos, row.result == -1) << err;
  }
  // The command's attributes in the palette: a stored one as it is, one not
  // stored yet taken from its component first.
  ASSERT_EQ(_ui_attr_modify_int(btn_, 188, inst_word(7)), 0);
  char16_t* label = nullptr;
  int width_group = -1;
  // The label is stored in the palette and comes as it is. 188 is not; it is read from the button,
  // 7, and then kept in the palette.
  err = uir_stderr_of([&] { EXPECT_EQ(uicmd_cmd_inquire(command, palette, 2, &label, 188, &width_group, 0), 0); });
  EXPECT_EQ(uir_n(label != nullptr ? label : u"?"), "Fourth") << err;
  EXPECT_EQ(width_group, 7) << err;
  EXPECT_NE(db_value_by_name(stored, 188), DB_HANDLE_ERROR) << "kept in the palette";
  _ui_attr_free(2, &label, 1);
  err = uir_stderr_of([&] { EXPECT_EQ(uicmd_cmd_inquire(command, 0, 2, &label, 0), -1); });
  EXPECT_NE(err.find("uicmd_cmd_inquire - Invalid NULL palette ID"), std::string::npos) << err;
  EXPECT_EQ(_uicmd_cmd_unregister_action(command, btn_, 4), 0);
}

TEST_F(ActionDelivery, AComponentsValueGoesIntoItsPaletteAndOnToAnother) {
  UirRegistry registry;
  const int palette = registry.palette("main", 1, 1);
  uiCmdCommand* command = registry.define("pal.take", 0);
  command->attr_key = DB_HANDLE_ERROR;  // the database is new for each test
  ASSERT_EQ(_uicmd_command_add_palette(command, palette), 0);
  ASSERT_EQ(_ui_attr_modify_value(btn_, 266, reinterpret_cast<void*>(static_cast<intptr_t>(palette))), 0);
  const DBHandle other = add(layout_, "other", "PushButton");
  const DBHandle stored = db_subkey_by_name(command->attr_key, "main");
  struct Row {
    const char16_t* label;
    int sensitive;
  } const rows[] = {{u"Taken", 0}, {u"Again", 1}};  // first added, then replaced
  for (const Row& row : rows) {
    const std::string label = uir_n(row.label);
    ASSERT_EQ(_ui_attr_modify_int(btn_, 2, row.label), 0);
    ASSERT_EQ(_ui_attr_modify_int(btn_, 5, inst_word(row.sensitive)), 0);
    for (int id : {2, 5}) EXPECT_EQ(command_get_component_Attr(command, btn_, id), 0) << label << id;
    // Two values after both rounds: the second replaces what the first stored and adds nothing.
    EXPECT_EQ(db_num_values(stored), 2) << label;
    // The way back out of the palette, onto a button that does not have the command at all.
    for (int id : {2, 5}) EXPECT_EQ(command_set_component_attr(command, palette, other, id), 0) << label << id;
    EXPECT_EQ(uir_n(static_cast<const char16_t*>(_ui_attr_retrieve_ptr(other, 2))), label);
    EXPECT_EQ(_ui_attr_retrieve_int(other, 5), row.sensitive) << label;
  }
  // An attribute the button does not hold stays out of the palette.
  const std::string err = uir_stderr_of([&] { EXPECT_EQ(command_get_component_Attr(command, btn_, 252), -1); });
  EXPECT_NE(err.find("command_get_component_Attr: error modifying attribute <"), std::string::npos) << err;
  // The failed attempt has not left an empty value.
  EXPECT_EQ(db_num_values(stored), 2);
}

TEST_F(ActionDelivery, RegistrationsFollowTheirComponentToANewPalette) {
  UirRegistry registry;
  const int first = registry.palette("first", 1, 1);
  const int second = registry.palette("second", 2, 1);
  uiCmdPalette* p = uicmd_lookup_palatte(second);
  p->active = 0;
  p->flags |= UI_CMD_PALETTE_MARK_ON_ACTIVATE;
  uiCmdCommand* command = registry.define("pal.move", 0);
  const DBHandle bound = add(layout_, "bound", "PushButton", {261, reinterpret_cast<intptr_t>("pal.move")});
  ASSERT_NE(bound, DB_HANDLE_ERROR);
  // Both components start in the first palette, and only one of them will move.
  for (DBHandle c : {bound, btn_}) {
    ASSERT_EQ(_ui_attr_modify_value(c, 266, reinterpret_cast<void*>(static_cast<intptr_t>(first))), 0);
  }
  ASSERT_EQ(_uicmd_cmd_register_action(command, bound, 4), 0);
  ASSERT_EQ(_uicmd_cmd_register_item_action(command, bound, "item", 4), 0);
  ASSERT_EQ(_uicmd_cmd_register_action(command, btn_, 4), 0);
  // bound has two registrations, one for itself and one for an item, and both have to move. btn
  // shares the command but not the component, so its registration stays.
  struct Row {
    DBHandle component;
    const char* item;
    int palette;
  } const rows[] = {{bound, nullptr, second}, {bound, "item", second}, {btn_, nullptr, first}};
  auto palette_of = [&](const Row& row) {
    uiCmdComponent* r = _uicmd_command_find_registration(command, row.component, row.item, 4);
    // -1 stands for a registration that was not found, so a lost one fails the comparison instead
    // of crashing it.
    return r != nullptr ? r->palette : -1;
  };
  // A walk makes every registration note its component's palette.
  ASSERT_EQ(_uicmd_command_for_each_registration(
                command, 0, [](uiCmdCommand*, int, uiCmdComponent*, void*) { return 1; }, nullptr),
            0);
  for (const Row& row : rows) EXPECT_EQ(palette_of(row), first) << row.palette;
  _uicmd_component_palette_changed(bound, second);
  for (const Row& row : rows) EXPECT_EQ(palette_of(row), row.palette) << db_key_name(row.component);
  // The second palette has received something and is inactive, so it is marked.
  EXPECT_EQ(p->needs_update, 1);
  // An active palette is not marked.
  p->needs_update = 0;
  // The same change again with the palette active: it is kept up to date anyway.
  p->active = 1;
  _uicmd_component_palette_changed(bound, second);
  EXPECT_EQ(p->needs_update, 0);
  EXPECT_EQ(_uicmd_cmd_unregister_action(command, bound, 4), 0);
  EXPECT_EQ(_uicmd_cmd_unregister_item_action(command, bound, "item", 4), 0);
  EXPECT_EQ(_uicmd_cmd_unregister_action(command, btn_, 4), 0);
}

TEST_F(ActionDelivery, ATreeOfComponentsTakesItsCommandsState) {
  UirRegistry registry;
  const int palette = registry.palette("main", 1, 1);
  uicmd_lookup_palatte(palette)->flags |= UI_CMD_PALETTE_GUI_UPDATE;
  ASSERT_EQ(_ui_attr_modify_value(dlg_, 266, reinterpret_cast<void*>(static_cast<intptr_t>(palette))), 0);
  uiCmdCommand* command = registry.define("tree.cmd", 0);
  int state = 1;
  static int* tree_state = nullptr;
  // Set by a statement of its own, so that the pointer names this run's local even if the test is
  // run again in the same process.
  tree_state = &state;
  registry.access(&command->access, [](int) { return *tree_state; }, "tree access");
  std::vector<DBHandle> buttons;
  for (const char* name : {"t1", "t2"}) {
    buttons.push_back(add(layout_, name, "PushButton", {261, reinterpret_cast<intptr_t>("tree.cmd")}));
    ASSERT_NE(buttons.back(), DB_HANDLE_ERROR);
    ASSERT_EQ(_ui_krn_register_command(buttons.back(), command, 4, nullptr), 0);
  }
  // From greyed to usable to hidden: at 1 the buttons are visible only, at 3 both, at 0 neither.
  for (int want : {1, 3, 0}) {
    state = want;
    uir_stderr_of([&] { EXPECT_EQ(_ui_krn_update_tree_commands(dlg_), 0); });
    // The walk over the tree leaves the palette's access open, so it is closed in each round.
    EXPECT_EQ(_uicmd_current_palette_post_access(), 1);
    for (DBHandle b : buttons) {
      EXPECT_EQ(_ui_attr_retrieve_int(b, 5), want >= 2 ? 1 : 0) << want;
      EXPECT_EQ(_ui_attr_retrieve_int(b, 3), want >= 1 ? 1 : 0) << want;
    }
  }
  for (DBHandle b : buttons) EXPECT_EQ(_ui_krn_unregister_command(b, command, 4, nullptr), 0);
}

int g_host_revision = 0;
int host_revision() { return g_host_revision; }

// Before a menu item's accelerator runs, its commands are pushed into it
// unless its revision is the host's; an item outside a menu keeps its state.
TEST_F(ActionDelivery, AMenuItemsAcceleratorFirstRefreshesItsCommands) {
  // A static, so the function is bound once in a process however often the test runs.
  static const int bound = zel_bind("_ui_command_update_revnum", reinterpret_cast<zel_function>(host_revision));
  (void)bound;
  UirRegistry registry;
  const int palette = registry.palette("main", 1, 1);
  const int other = registry.palette("other", 2, 1);
  uicmd_lookup_palatte(palette)->flags |= UI_CMD_PALETTE_GUI_UPDATE;
  ASSERT_EQ(_ui_attr_modify_value(dlg_, 266, reinterpret_cast<void*>(static_cast<intptr_t>(palette))), 0);
  uiCmdCommand* command = registry.define("accel.cmd", 0);
  // The command is never available, so a refresh can be recognised: it makes the component
  // insensitive.
  registry.access(&command->access, [](int) { return 0; }, "accel access");
  const DBHandle pane = add(layout_, "pane", "MenuPane");
  ASSERT_NE(pane, DB_HANDLE_ERROR);
  const DBHandle item = add(pane, "item", "PushButton", {261, reinterpret_cast<intptr_t>("accel.cmd")});
  const DBHandle plain = add(layout_, "plain", "PushButton", {261, reinterpret_cast<intptr_t>("accel.cmd")});
  constexpr int kCtrlY = (0x200 | 'Y') << 16, kCtrlZ = (0x200 | 'Z') << 16;
  ASSERT_EQ(_ui_krn_set_accelerator(item, kCtrlY), 0);
  ASSERT_EQ(_ui_krn_set_accelerator(plain, kCtrlZ), 0);
  for (DBHandle c : {item, plain}) ASSERT_EQ(_ui_krn_register_command(c, command, 4, nullptr), 0);
  // Whether the class holds a revision decides the second row: without one there is nothing to
  // compare with the host's, and the item is refreshed each time.
  const bool holds_revision = _ui_krn_has_attr(item, 754) == 1;
  // In the first row host 0 and item 5 differ, so the item is refreshed. In the second both are 5
  // and nothing is pushed. The plain button is in no menu and keeps its 1, whatever the host says.
  struct Row {
    DBHandle component;
    int key;
    int host;
    int own;  // the item's revision, when its class holds one
    int refreshed;
  } const rows[] = {
      {item, kCtrlY, 0, 5, 1},
      {item, kCtrlY, 5, 5, holds_revision ? 0 : 1},
      {plain, kCtrlZ, 7, 0, 0},
  };
  for (const Row& row : rows) {
    g_host_revision = row.host;
    if (holds_revision) {
      ASSERT_EQ(_ui_attr_modify_int(row.component, 754, inst_word(row.own)), 0);
    }
    ASSERT_EQ(_ui_attr_modify_int(row.component, 5, inst_word(1)), 0);
    // Some other palette is current on the way in; the refresh has to change it and must put it
    // back.
    _uicmd_set_current_palette(other);
    inst_calls().clear();
    uir_stderr_of([&] { EXPECT_EQ(_ui_krn_accelerator(row.component, row.key), 0); });
    EXPECT_EQ(_ui_attr_retrieve_int(row.component, 5), row.refreshed != 0 ? 0 : 1) << db_key_name(row.component);
    EXPECT_EQ(_uicmd_get_current_palette(), other) << "the current palette is put back";
    // The method is called even when the refresh has just made the item insensitive.
    EXPECT_EQ(inst_calls(), std::vector<std::string>{"key:" + std::string(db_key_name(row.component))});
  }
  g_host_revision = 0;
  _uicmd_set_current_palette(0);
  for (DBHandle c : {item, plain}) EXPECT_EQ(_ui_krn_unregister_command(c, command, 4, nullptr), 0);
}

TEST_F(ActionDelivery, MenuStepsGoStraightThroughWhileNothingIsRecorded) {
  const DBHandle pane = add(layout_, "pane", "MenuPane");
  const DBHandle cascade = add(layout_, "cascade", "CascadeButton");
  ASSERT_NE(pane, DB_HANDLE_ERROR);
  ASSERT_NE(cascade, DB_HANDLE_ERROR);
  ASSERT_EQ(_ui_attr_modify_int(cascade, 432, inst_word(static_cast<intptr_t>(pane))), 0);
  // The change is noted on the pane. The cascade button answers for the pane that its 432 names,
  // in both directions, and an ordinary button has no menu to ask.
  struct Row {
    int changed;
    DBHandle component;
    int want;
  } const rows[] = {{0, pane, 0}, {1, pane, 1}, {1, cascade, 1}, {0, cascade, 0}, {1, btn_, 0}};
  for (const Row& row : rows) {
    ASSERT_EQ(_ui_attr_modify_int(pane, 69, inst_word(row.changed)), 0);
    EXPECT_EQ(_ui_krn_menu_is_changed(row.component), row.want) << db_key_name(row.component) << row.changed;
  }
  // With recording off no step is held back: a Select with a callback is
  // queued at once and nothing waits for the menu to close.
  ASSERT_EQ(_ui_krn_add_action_callback(cascade, 3, act_cb, nullptr, nullptr), 0);
  const char* names[] = {"item"};
  EXPECT_EQ(_ui_krn_action_is_deferred(cascade, 3), 0);
  uir_stderr_of([&] { EXPECT_EQ(_ui_krn_defer_action(cascade, 3, names, 1), 0); });
  // Asking to defer has queued the action like any other, and no deferred one is on record.
  EXPECT_EQ(_ui_queued_action_count(), 1);
  EXPECT_EQ(_ui_krn_deferred_action_exists(cascade, 3), 0);
  EXPECT_EQ(_ui_krn_deferred_actions_pending(), 0);
  // Closing the menu puts Close ahead of what waits.
  EXPECT_EQ(_ui_krn_menu_close_action(cascade), 0);
  DBHandle head = DB_HANDLE_ERROR;
  int head_action = 0;
  EXPECT_EQ(_ui_peek_dialog_action(&head, &head_action), 1);
  EXPECT_EQ(head, cascade);
  EXPECT_EQ(head_action, 5);
  // Close was put in front, but the Select is still behind it.
  EXPECT_EQ(_ui_queued_action_count(), 2);
  uir_stderr_of([&] {
    while (_ui_queued_action_count() > 0) EXPECT_EQ(_ui_process_queued_action(), 1);
  });
  // Both were processed, and only the Select has a callback.
  EXPECT_EQ(act_seen().size(), 1u);
}

// Known by address are just these two; every other function has no name, which the trace test uses
// to see what is left out.
const char* act_function_names(const void* function) {
  if (function == reinterpret_cast<const void*>(act_cb)) return "act_cb";
  if (function == reinterpret_cast<const void*>(act_global_a)) return "act_global_a";
  return nullptr;
}

// The framing lines of an output, in order.
std::vector<std::string> act_trace_lines(const std::string& out) {
  std::vector<std::string> lines;
  // From each "ing " the line is taken back to the blank before the word and forward to the next
  // "()": out of a longer text this gives "Entering 4 callback act_cb()". Without a blank before
  // it, rfind answers npos and the + 1 makes that 0, the start of the text.
  for (size_t at = 0; (at = out.find("ing ", at)) != std::string::npos; ++at) {
    const size_t start = out.rfind(' ', at - 1) + 1;
    const size_t end = out.find("()", at);
    if (end != std::string::npos) lines.push_back(out.substr(start, end + 2 - start));
  }
  return lines;
}

TEST_F(ActionDelivery, TheCallbackTraceFramesNamedApplicationCallbacks) {
  ui_platform_upcalls fake = ui_platform_upcalls_current();
  fake._ui_function_name = act_function_names;
  const ui_platform_upcalls before = ui_platform_upcalls_install(fake);
  ASSERT_EQ(_ui_krn_add_action_callback(btn_, 4, act_cb, nullptr, nullptr), 0);
  // A second callback whose function has no name. It runs too, but no line may mention it.
  ASSERT_EQ(_ui_krn_add_action_callback_always(btn_, 4, act_entry_a, nullptr, nullptr), 0);
  // Lines appear only when the trace is on and the callbacks run for the application; each
  // condition is missing in one of the other rows.
  struct Row {
    int trace;
    int application;
    std::vector<std::string> lines;
  } const rows[] = {
      {1, 1, {"Entering 4 callback act_cb()", "Leaving 4 callback act_cb()"}},
      {1, 0, {}},
      {0, 1, {}},
  };
  for (const Row& row : rows) {
    const int was = _ui_set_callback_trace(row.trace);
    act_seen().clear();
    const std::string err = uir_stderr_of([&] { _ui_krn_process_act_prepost(btn_, 4, nullptr, 0, row.application, 0); });
    // Setting hands back the former value, which shows that the delivery has not changed the trace
    // itself.
    EXPECT_EQ(_ui_set_callback_trace(was), row.trace);
    EXPECT_EQ(act_seen().size(), 1u);
    EXPECT_EQ(act_trace_lines(err), row.lines) << err;
  }
  _ui_krn_global_actions_reset();
  ASSERT_EQ(_ui_krn_global_set_action(65, act_global_a, nullptr, nullptr), 0);
  const int was = _ui_set_callback_trace(1);
  const std::string err = uir_stderr_of([&] { _ui_krn_global_call_action(65); });
  _ui_set_callback_trace(was);
  EXPECT_EQ(act_trace_lines(err),
            (std::vector<std::string>{"Entering global 65 callback act_global_a()", "Leaving global 65 callback act_global_a()"}))
      << err;
  _ui_krn_global_actions_reset();
  ui_platform_upcalls_install(before);
}

DBHandle act_deferred_focus = DB_HANDLE_ERROR;
int act_focus_applied = 0;
int act_flushed = 0;
int act_notified(DBHandle c) {
  inst_log("notified", c);
  return 0;
}

TEST_F(ActionDelivery, TheComponentThatHadTheFocusHearsOfAnotherOwnersAction) {
  ui_platform_upcalls fake = ui_platform_upcalls_current();
  // Gives the component once: the next call finds none, as the kernel must not tell it twice.
  fake._ui_focus_take_deferred = [] {
    const DBHandle taken = act_deferred_focus;
    act_deferred_focus = DB_HANDLE_ERROR;
    return taken;
  };
  fake._ui_focus_apply_deferred = [] { ++act_focus_applied; };
  const ui_platform_upcalls before = ui_platform_upcalls_install(fake);
  const DBHandle other = add(layout_, "other", "PushButton");
  _ui_krn_get_methods(btn_)->action_notify = act_notified;
  // The component that had the focus hears of the action only when the action belongs to another.
  // Its own action and no component at all are silent.
  struct Row {
    DBHandle deferred;
    std::vector<std::string> told;
  } const rows[] = {{other, {"notified:other"}}, {btn_, {}}, {DB_HANDLE_ERROR, {}}};
  for (const Row& row : rows) {
    act_deferred_focus = row.deferred;
    inst_calls().clear();
    uir_stderr_of([&] { _ui_krn_deliver_action(btn_, 3, 0); });
    std::vector<std::string> told;
    for (const std::string& call : inst_calls()) {
      // Action 3 has no callback, so the functions before and after it log as well; only the
      // entries of interest are kept.
      if (call.rfind("notified", 0) == 0) told.push_back(call);
    }
    EXPECT_EQ(told, row.told) << row.deferred;
  }
  // A focus change put off is carried out after callbacks that ran, and
  // pending window work is done after the pre and post functions.
  fake._ui_flush_pending = [] { ++act_flushed; };
  ui_platform_upcalls_install(fake);
  act_focus_applied = 0;
  act_flushed = 0;
  ASSERT_EQ(_ui_krn_add_action_callback(btn_, 4, act_cb, nullptr, nullptr), 0);
  uir_stderr_of([&] { _ui_krn_call_action_prepost(btn_, 4, nullptr); });
  // The form with the functions before and after does both jobs. The shorter form next applies the
  // focus change but flushes nothing, so the counts part: 2 and 1.
  EXPECT_EQ(act_focus_applied, 1);
  EXPECT_EQ(act_flushed, 1);
  uir_stderr_of([&] { _ui_krn_call_action(btn_, 4); });
  EXPECT_EQ(act_flushed, 1);
  EXPECT_EQ(act_focus_applied, 2);
  // A command does both once it has run.
  UirRegistry registry;
  const int palette = registry.palette("tools", 1, 1);
  uiCmdCommand* command = registry.define("flush.cmd", 0);
  command->action = act_command_action;
  uiCmdValue value{};
  _uicmd_value_init(&value, UI_CMD_VAL_NONE);
  uir_stderr_of([&] {
    EXPECT_EQ(_ui_krn_process_command(command, palette, nullptr, &value, nullptr, nullptr, 0, nullptr, btn_, 0), 1);
  });
  // The command adds one to each, 2 flushes and 3 focus changes.
  EXPECT_EQ(act_flushed, 2);
  EXPECT_EQ(act_focus_applied, 3);
  _ui_krn_get_methods(btn_)->action_notify = nullptr;
  ui_platform_upcalls_install(before);
}

DBHandle act_focus_child = DB_HANDLE_ERROR;
// Each move is recorded, not only the last, so that a move too many is seen.
std::vector<DBHandle>& act_focus_moves() {
  static std::vector<DBHandle> moves;
  return moves;
}

TEST_F(ActionDelivery, TheFocusMovesToTheComponentActedOnOutsideMenus) {
  ui_platform_upcalls fake = ui_platform_upcalls_current();
  fake._ui_comp_focus_child = [](DBHandle) { return act_focus_child; };
  fake._ui_focus_update = [](DBHandle c) { act_focus_moves().push_back(c); };
  const ui_platform_upcalls before = ui_platform_upcalls_install(fake);
  const DBHandle pane = add(dlg_, "pane", "MenuPane");
  const DBHandle item = add(pane, "item", "PushButton");
  const DBHandle other = add(layout_, "other", "PushButton");
  ASSERT_EQ(_ui_attr_modify_int(other, 3, inst_word(0)), 0);
  // The focus goes to the component acted on, unless it has it already, cannot take it because it
  // is hidden, or sits in a menu, whose items leave the focus where it is.
  struct Row {
    const char* what;
    DBHandle component, focus_child;
    std::vector<DBHandle> moves;
  } const rows[] = {
      {"a button takes the focus", btn_, DB_HANDLE_ERROR, {btn_}},
      {"the focus child already has it", btn_, btn_, {}},
      {"a hidden button cannot take it", other, DB_HANDLE_ERROR, {}},
      {"a menu item leaves it", item, DB_HANDLE_ERROR, {}},
  };
  for (const Row& row : rows) {
    act_focus_child = row.focus_child;
    act_focus_moves().clear();
    uir_stderr_of([&] { _ui_krn_deliver_action(row.component, 3, 0); });
    EXPECT_EQ(act_focus_moves(), row.moves) << row.what;
    while (_ui_queued_action_count() > 0) _ui_process_queued_action();
  }
  act_focus_child = DB_HANDLE_ERROR;
  ui_platform_upcalls_install(before);
}

TEST_F(ActionDelivery, TheActionOfAnUnavailableComponentIsIgnored) {
  const DBHandle hidden_layout = add(dlg_, "hidden", "Layout");
  // The button itself is visible; what makes it unavailable is its layout.
  const DBHandle in_hidden = add(hidden_layout, "in_hidden", "PushButton");
  const DBHandle other = add(desktop_, "other", "Dialog");
  const DBHandle in_unmanaged = add(other, "in_unmanaged", "PushButton");
  const DBHandle greyed = add(layout_, "greyed", "PushButton");
  ASSERT_EQ(_ui_attr_modify_int(hidden_layout, 3, inst_word(0)), 0);
  ASSERT_EQ(_ui_attr_modify_int(greyed, 5, inst_word(0)), 0);
  // Only btn passes all the conditions: sensitive, every ancestor visible, and a managed dialog,
  // which SetUp has seen to. The dialog "other" was never managed.
  struct Row {
    const char* what;
    DBHandle component;
    bool runs;
  } const rows[] = {
      {"a shown sensitive button", btn_, true},
      {"an insensitive button", greyed, false},
      {"a button in a hidden layout", in_hidden, false},
      {"a button of an unmanaged dialog", in_unmanaged, false},
  };
  for (const Row& row : rows) {
    ASSERT_EQ(_ui_krn_add_action_callback(row.component, 3, act_cb, nullptr, nullptr), 0);
    act_seen().clear();
    // Ignoring is not an error: the answer is 0 in every row, and only the message and the missing
    // callback show it.
    const std::string err = uir_stderr_of([&] { EXPECT_EQ(_ui_krn_deliver_action(row.component, 3, 1), 0); });
    EXPECT_EQ(act_seen().size(), row.runs ? 1u : 0u) << row.what;
    const std::string ignored = "_ui_krn_callback_regardless - component: ignoring action 3 for unavailable "
                                "component: " +
                                std::string(_ui_msg_component_path(row.component));
    EXPECT_EQ(err.find(ignored) != std::string::npos, !row.runs) << row.what << "\n" << err;
  }
}

// The replay operations a component receives, decoded by the shape the row
// expects: i an int, d a double, p a text, n a count and that many names.
std::vector<std::string>& act_replayed() {
  static std::vector<std::string> seen;
  return seen;
}
// The test sets this before each replay. The arguments carry no types of their own, so a wrong
// letter here would read them wrongly.
const char* act_replay_shape = "";
int act_replay_operation(DBHandle c, int operation, ui_arg_cursor* args) {
  std::string line = std::to_string(operation) + ":" + db_key_name(c);
  // Operation 2185 has the same three integers whatever the row expects, because it can follow
  // another operation in the same replay.
  const char* shape = operation == 2185 ? "iii" : act_replay_shape;
  for (const char* k = shape; *k != 0; ++k) {
    if (*k == 'i') line += " " + std::to_string(args->next_int());
    if (*k == 'd') line += " " + std::to_string(args->next_double());
    if (*k == 'p') line += std::string(" ") + static_cast<const char*>(args->next_ptr());
    // A count and one pointer to the names, both read even when the count is 0, so that the cursor
    // stays in step.
    if (*k == 'n') {
      const int count = args->next_int();
      auto* const* names = static_cast<const char* const*>(args->next_ptr());
      line += " " + std::to_string(count);
      for (int i = 0; i < count; ++i) line += std::string(" ") + names[i];
    }
  }
  act_replayed().push_back(line);
  return 0;
}

uiCmdValue act_value(int type, int number = 0, double real = 0, char* text = nullptr) {
  // All other fields stay zero. The text is borrowed and not copied, so such a value must not be
  // freed.
  uiCmdValue v{};
  v.type = type;
  v.number = number;
  v.real = real;
  v.text = text;
  return v;
}

TEST_F(ActionDelivery, ACommandReadBackShowsItselfOnTheBestOfItsComponents) {
  const DBHandle hidden_layout = add(dlg_, "hidden", "Layout");
  ASSERT_EQ(_ui_attr_modify_int(hidden_layout, 3, inst_word(0)), 0);
  const DBHandle hidden = add(hidden_layout, "hidden_btn", "PushButton");
  const DBHandle greyed = add(layout_, "greyed", "PushButton");
  ASSERT_EQ(_ui_attr_modify_int(greyed, 5, inst_word(0)), 0);
  const DBHandle popup = add(layout_, "popup", "Layout");
  // Its 459 names the component itself, which is what makes the kernel treat it as part of a
  // popup.
  ASSERT_EQ(_ui_attr_modify_int(popup, 459, inst_word(static_cast<int>(popup))), 0);
  const DBHandle label = add(layout_, "label", "Label");
  const DBHandle list = add(layout_, "list", "List");
  const DBHandle check = add(layout_, "check", "CheckButton");
  const DBHandle panel = add(layout_, "panel", "InputPanel");
  for (DBHandle c : {hidden, greyed, popup, label, list, check, panel}) ASSERT_NE(c, DB_HANDLE_ERROR);
  // One class record per class: the button, list, check button, panel and layout classes.
  for (DBHandle c : {btn_, list, check, panel, popup}) _ui_krn_get_methods(c)->do_operation = act_replay_operation;
  UirRegistry registry;
  char name_b[] = "b";
  char* one[] = {name_b};
  char text[] = "typed";
  struct Reg {
    DBHandle component;
    const char* item;
    int action;
  };
  // In the first three rows the better component is registered last or against the expected order,
  // so the choice must come from its state: shown, then hidden, then in a popup. Being insensitive
  // does not count against it. The label's class has no operation method, so the last row finds
  // nothing.
  struct Row {
    const char* what;
    int type;
    std::vector<Reg> registrations;
    uiCmdValue value;
    const char* shape;
    std::vector<std::string> seen;
  } const rows[] = {
      {"a shown button before a hidden one", 0, {{hidden, nullptr, 4}, {btn_, nullptr, 4}}, act_value(UI_CMD_VAL_NONE), "i", {"2182:btn 4"}},
      {"a greyed button counts as shown", 0, {{hidden, nullptr, 4}, {greyed, nullptr, 4}}, act_value(UI_CMD_VAL_NONE), "i", {"2182:greyed 4"}},
      {"a hidden button before one in a popup", 0, {{popup, nullptr, 4}, {hidden, nullptr, 4}}, act_value(UI_CMD_VAL_NONE), "i",
       {"2182:hidden_btn 4"}},
      {"a popup when nothing else", 0, {{popup, nullptr, 4}}, act_value(UI_CMD_VAL_NONE), "i", {"2182:popup 4"}},
      {"not Activate: its layouts bring it into view and the pointer goes to it", 0, {{btn_, nullptr, 3}}, act_value(UI_CMD_VAL_NONE), "", {"2183:layout", "2185:btn -32768 -32768 0"}},
      {"a toggle on an item", 1, {{list, "it", 4}}, act_value(UI_CMD_VAL_TOGGLE, 1), "ipi", {"2182:list 7 it 1"}},
      {"a toggle on a check button", 1, {{check, nullptr, 4}}, act_value(UI_CMD_VAL_TOGGLE, 1), "ii", {"2182:check 4 1"}},
      {"a browse selection", 2, {{list, nullptr, 3}}, act_value(UI_CMD_VAL_STRING, 0, 0, name_b), "in",
       {"2182:list 3 1 b"}},
      {"an empty browse selection", 2, {{list, nullptr, 3}}, act_value(UI_CMD_VAL_STRING), "in", {"2182:list 3 0"}},
      {"an integer as the value's text", 3, {{panel, nullptr, 8}}, act_value(UI_CMD_VAL_INT, 42), "ip", {"2182:panel 7 42"}},
      {"a real as the value's text", 4, {{panel, nullptr, 8}}, act_value(UI_CMD_VAL_DOUBLE, 0, 2.5), "ip",
       {"2182:panel 7 2.5"}},
      {"a text", 6, {{panel, nullptr, 8}}, act_value(UI_CMD_VAL_STRING, 0, 0, text), "ip", {"2182:panel 7 typed"}},
      {"names", 5, {{list, nullptr, 3}}, act_value(UI_CMD_VAL_STRING_ARRAY), "in", {"2182:list 3 1 b"}},
      {"only a label: nothing fits", 0, {{label, nullptr, 4}}, act_value(UI_CMD_VAL_NONE), "i", {}},
  };
  int n = 0;
  for (const Row& row : rows) {
    // A new name for each row, so that no command carries over registrations or a type.
    uiCmdCommand* command = registry.define(("replay." + std::to_string(n++)).c_str(), row.type);
    for (const Reg& r : row.registrations) {
      if (r.item != nullptr) {
        ASSERT_EQ(_uicmd_cmd_register_item_action(command, r.component, r.item, r.action), 0);
      } else {
        ASSERT_EQ(_uicmd_cmd_register_action(command, r.component, r.action), 0);
      }
    }
    uiCmdValue value = row.value;
    // The array has to be allocated for the value, so it is made here and freed after the replay.
    if (row.type == 5) uicmd_set_char_array_value(&value, one, 1);
    act_replay_shape = row.shape;
    act_replayed().clear();
    int result = -2;
    uir_stderr_of([&] { result = _uicmd_command_replay(command, nullptr, &value); });
    // -1 tells the caller that no component could show the command.
    EXPECT_EQ(result, row.seen.empty() ? -1 : 0) << row.what;
    EXPECT_EQ(act_replayed(), row.seen) << row.what;
    if (row.type == 5) _uicmd_value_free(&value);
    for (const Reg& r : row.registrations) {
      if (r.item != nullptr) {
        EXPECT_EQ(_uicmd_cmd_unregister_item_action(command, r.component, r.item, r.action), 0);
      } else {
        EXPECT_EQ(_uicmd_cmd_unregister_action(command, r.component, r.action), 0);
      }
    }
  }
  // Replaying on the greyed button has not made it sensitive.
  EXPECT_EQ(_ui_attr_retrieve_int(greyed, 5), 0);
  // Registrations of another context are left out.
  const int palette = registry.palette("ctx", 1, 1);
  // Two contexts, of which only mine belongs to the palette the button is in.
  uiCmdContext mine{}, other{};
  uicmd_lookup_palatte(palette)->context = &mine;
  ASSERT_EQ(_ui_attr_modify_value(btn_, 266, reinterpret_cast<void*>(static_cast<intptr_t>(palette))), 0);
  uiCmdCommand* command = registry.define("replay.context", 0);
  ASSERT_EQ(_uicmd_cmd_register_action(command, btn_, 4), 0);
  act_replay_shape = "i";
  act_replayed().clear();
  EXPECT_EQ(_uicmd_command_replay(command, &other, nullptr), -1);
  EXPECT_EQ(_uicmd_command_replay(command, &mine, nullptr), 0);
  EXPECT_EQ(act_replayed(), (std::vector<std::string>{"2182:btn 4"}));
  EXPECT_EQ(_uicmd_cmd_unregister_action(command, btn_, 4), 0);
}

TEST_F(ActionDelivery, AToolOfACopyingFlyOutBecomesItsShownItemWhenItsCommandRuns) {
  UirRegistry registry;
  const int palette = registry.palette("tools", 1, 1);
  uiCmdCommand* command = registry.define("fly.tool", 0);
  command->action = act_command_action;
  const DBHandle fly = add(layout_, "fly", "FlyOutButton");
  const DBHandle bar = add(fly, "bar", "ToolBar");
  const DBHandle tool = add(bar, "tool", "PushButton");
  ASSERT_NE(tool, DB_HANDLE_ERROR);
  // The name of the shown item is set through the class's modify method, which the tool bar class
  // would otherwise lack.
  _ui_krn_get_methods(bar)->modify = act_modify;
  ASSERT_EQ(_uicmd_cmd_register_action(command, tool, 4), 0);
  // Off comes first: once the name has been set it would stay, and a later row could not show that
  // nothing happened.
  struct Row {
    int auto_copy;
    const char* shown;
  } const rows[] = {{0, ""}, {1, "tool"}};
  for (const Row& row : rows) {
    ASSERT_EQ(_ui_attr_modify_int(fly, 415, inst_word(row.auto_copy)), 0);
    uiCmdValue value{};
    _uicmd_value_init(&value, UI_CMD_VAL_NONE);
    uir_stderr_of([&] {
      EXPECT_EQ(_ui_krn_process_command(command, palette, nullptr, &value, nullptr, nullptr, 0, nullptr, tool, 0), 1);
    });
    EXPECT_STREQ(static_cast<const char*>(_ui_attr_retrieve_ptr(bar, 33)), row.shown) << row.auto_copy;
  }
  EXPECT_EQ(_uicmd_cmd_unregister_action(command, tool, 4), 0);
}

TEST_F(ActionDelivery, DialogsMadeNowBelongToTheBlockingOrTheModelessDialog) {
  const DBHandle modal = add(desktop_, "modal", "Dialog");
  const DBHandle modeless = add(desktop_, "modeless", "Dialog");
  const DBHandle free_button = add(modeless, "free", "PushButton");
  ASSERT_NE(free_button, DB_HANDLE_ERROR);
  // No dialog blocks and no callback runs, so there is no parent to name; this function says so
  // with 0.
  EXPECT_EQ(_ui_default_parent_dialog(free_button), 0u);
  ASSERT_EQ(uiw_dialog_push_blocking(modal), 0);
  // The style changed in each row is that of the blocking dialog. With 0 it gives way to a
  // modeless dialog for that dialog's own components; with 3 it claims them as well.
  struct Row {
    int modal_style;
    DBHandle component;
    DBHandle parent;
  } const rows[] = {
      {0, 0, modal},                 // no component: the blocking dialog
      {0, btn_, modal},              // a parent-modal dialog's button
      {0, free_button, modeless},    // a modeless dialog's button
      {3, free_button, modal},       // application-modal takes everything
  };
  // The kernel's row of the global operations, as the toolkit's start puts
  // it in place, answers for the component it is given.
  const ui_global_upcalls saved_global = ui_global_upcalls_current();
  const ui_tools_upcalls saved_tools = ui_tools_upcalls_current();
  // Installing changes the tools' table too, which is why both were saved.
  _ui_krn_install_rows();
  for (const Row& row : rows) {
    ASSERT_EQ(_ui_attr_modify_int(modal, 16, inst_word(row.modal_style)), 0);
    EXPECT_EQ(_ui_default_parent_dialog(row.component), row.parent) << row.modal_style << " " << row.component;
    EXPECT_EQ(uig_default_parent_dialog(row.component), row.parent) << row.modal_style << " " << row.component;
  }
  EXPECT_EQ(uiw_dialog_remove_blocking(modal), 0);
  // The row of the table answers DB_HANDLE_ERROR where the kernel's own function gave 0 above for
  // the same button: callers have to test for the one they use.
  EXPECT_EQ(uig_default_parent_dialog(free_button), DB_HANDLE_ERROR);
  ui_global_upcalls_install(saved_global);
  ui_tools_upcalls_install(saved_tools);
}

DBHandle act_command_device_seen = 0;
int act_note_device(uiCmdCommand*, uiCmdValue*, void*) {
  // Asked for while the command runs, since the level is gone once it has returned.
  _ui_krn_current_callback(&act_command_device_seen, nullptr, nullptr, nullptr, nullptr, nullptr);
  return 1;
}

TEST_F(ActionDelivery, ACommandWithoutAComponentRunsForItsPalettesOrAShownDevice) {
  UirRegistry registry;
  const int palette = registry.palette("scan", 1, 1);
  uiCmdPalette* p = uicmd_lookup_palatte(palette);
  uiCmdContext context{}, elsewhere{};
  p->context = &context;
  const int other_palette = registry.palette("other", 2, 1);
  uicmd_lookup_palatte(other_palette)->context = &elsewhere;
  uiCmdCommand* command = registry.define("device.note", 0);
  command->action = act_note_device;
  const DBHandle later = add(desktop_, "later", "Dialog");
  const DBHandle last = add(desktop_, "last", "Dialog");
  // dlg is on screen in the command's context; later too but elsewhere;
  // last is in the context but not mapped.
  for (DBHandle d : {dlg_, later}) ASSERT_EQ(_ui_attr_modify_int(d, 43, inst_word(1)), 0);
  ASSERT_EQ(_ui_attr_modify_int(later, 313, inst_word(1)), 0);
  ASSERT_EQ(_ui_attr_modify_int(last, 313, inst_word(1)), 0);
  for (auto [d, pal] : {std::pair{dlg_, palette}, {later, other_palette}, {last, palette}}) {
    ASSERT_EQ(_ui_attr_modify_value(d, 266, reinterpret_cast<void*>(static_cast<intptr_t>(pal))), 0);
  }
  _ui_krn_set_context_finder([](const char*) -> uiCmdContext* { return nullptr; });
  // Where the device comes from, in falling order: the one noted with the palette, then the one
  // noted with the context, then a search. In the first row both are set and the palette's wins.
  // The search finds only dlg, which is managed, mapped and in the right context.
  struct Row {
    const char* what;
    DBHandle palette_device, context_device;
    DBHandle runs_for;
  } const rows[] = {
      {"the palette's device", later, dlg_, later},
      {"the device recorded with the context", DB_HANDLE_ERROR, later, later},
      {"the last shown device of the context", DB_HANDLE_ERROR, DB_HANDLE_ERROR, dlg_},
  };
  for (const Row& row : rows) {
    p->device = row.palette_device;
    context.device = row.context_device;
    // 0 is neither a device nor DB_HANDLE_ERROR, so it would show that the command did not run.
    act_command_device_seen = 0;
    uiCmdValue value{};
    _uicmd_value_init(&value, UI_CMD_VAL_NONE);
    uir_stderr_of([&] {
      EXPECT_EQ(_ui_krn_process_command(command, palette, &context, &value, nullptr, nullptr, 0, nullptr,
                                        DB_HANDLE_ERROR, 0),
                1);
    });
    EXPECT_EQ(act_command_device_seen, row.runs_for) << row.what;
  }
  // Nothing on screen in the context: no device.
  ASSERT_EQ(_ui_attr_modify_int(dlg_, 43, inst_word(0)), 0);
  // The last row left no device with the palette or the context, and dlg is unmapped now, so every
  // source is exhausted. The command still runs.
  uiCmdValue value{};
  _uicmd_value_init(&value, UI_CMD_VAL_NONE);
  uir_stderr_of([&] {
    _ui_krn_process_command(command, palette, &context, &value, nullptr, nullptr, 0, nullptr, DB_HANDLE_ERROR, 0);
  });
  EXPECT_EQ(act_command_device_seen, DB_HANDLE_ERROR);
  _ui_krn_set_context_finder(nullptr);
}

std::vector<std::string>& act_ghost_steps() {
  static std::vector<std::string> steps;
  return steps;
}
bool act_ghost_on = false;

TEST_F(ActionDelivery, AGhostSessionRecordsTheStepsAroundCallbacks) {
  const ui_global_upcalls before = ui_global_upcalls_current();
  // Starts empty and not from the current table: only the two entries for recording are there.
  ui_global_upcalls fake{};
  fake.ghost_recording = [] { return act_ghost_on ? 1 : 0; };
  fake.ghost_record_step = [](int kind, DBHandle c, int action) {
    // The entry gives the kind of step, the component and the action, as in "13:btn/4".
    act_ghost_steps().push_back(std::to_string(kind) + ":" + db_key_name(c) + "/" + std::to_string(action));
  };
  ui_global_upcalls_install(fake);
  ASSERT_EQ(_ui_krn_add_action_callback(btn_, 4, act_cb, nullptr, nullptr), 0);
  // Steps 13 and 14 enclose the delivery, with or without callbacks. 15 is added when the
  // callbacks run for the application, which the last argument of the push asks for. 17 and 18
  // enclose the making of an instance. Without a session nothing is recorded.
  struct Row {
    const char* what;
    bool recording;
    std::function<void()> act;
    std::vector<std::string> steps;
  } const rows[] = {
      {"callbacks run without the pre and post functions", true, [&] { _ui_krn_call_action(btn_, 4); },
       {"13:btn/4", "14:btn/4"}},
      {"callbacks run between the pre and post functions", true,
       [&] { _ui_krn_call_action_prepost(btn_, 4, nullptr); }, {"13:btn/4", "14:btn/4"}},
      {"an action without callbacks", true, [&] { _ui_krn_deliver_action(btn_, 3, 0); }, {"13:btn/3", "14:btn/3"}},
      {"callbacks run for the application", true,
       [&] {
         _ui_krn_push_action(btn_, 4, 0, 1);
         _ui_process_queued_action();
       },
       {"13:btn/4", "14:btn/4", "15:btn/4"}},
      {"no session recorded", false, [&] { _ui_krn_call_action(btn_, 4); }, {}},
      {"an instance's platform side and commands", true, [&] { _ui_krn_create_instance(btn_); },
       {"17:btn/0", "18:btn/0"}},
      {"no session while an instance is made", false, [&] { _ui_krn_create_instance(btn_); }, {}},
  };
  for (const Row& row : rows) {
    act_ghost_on = row.recording;
    act_ghost_steps().clear();
    uir_stderr_of(row.act);
    EXPECT_EQ(act_ghost_steps(), row.steps) << row.what;
  }
  act_ghost_on = false;
  ui_global_upcalls_install(before);
}

TEST_F(ActionDelivery, TerminationLeavesNoDeviceAndNoClass) {
  const DBHandle modal = add(desktop_, "modal", "Dialog");
  // A dialog beside the blocking one, so that both ways of ending are taken: from the stack and
  // from what is left.
  ASSERT_NE(add(desktop_, "later", "Dialog"), DB_HANDLE_ERROR);
  ASSERT_EQ(uiw_dialog_push_blocking(modal), 0);
  // There have to be classes now, or the 0 at the end would prove nothing.
  ASSERT_GT(_ui_krn_class_count(), 0);
  uir_stderr_of([] { EXPECT_EQ(_ui_krn_terminate(), 0); });
  EXPECT_EQ(db_num_subkeys(_ui_mgr_get_instance_db()), 0);
  EXPECT_EQ(uiw_blocking_count(), 0);
  EXPECT_EQ(_ui_krn_class_count(), 0);
}

// Items of a list as the item operations see them: name -> attribute -> value.
std::map<std::string, std::map<int, int>>& act_items() {
  static std::map<std::string, std::map<int, int>> items;
  return items;
}
int act_item_operation(DBHandle, int operation, ui_arg_cursor* args) {
  // The arguments are the item's name and then attribute ids up to a 0. When setting, each id is
  // followed by its value; when inquiring, by the address that receives it.
  const std::string item = static_cast<const char*>(args->next_ptr());
  for (int id = args->next_int(); id != 0; id = args->next_int()) {
    if (operation == 2201) {
      act_items()[item][id] = args->next_int();
    } else {
      *static_cast<int*>(args->next_ptr()) = act_items()[item][id];
    }
  }
  return 0;
}

TEST_F(ActionDelivery, ItemRegistrationsTakeTheStateThroughItemOperations) {
  UirRegistry registry;
  const int palette = registry.palette("main", 1, 1);
  const DBHandle list = add(layout_, "list", "List");
  ui_instance_methods* methods = _ui_krn_get_methods(list);
  methods->do_operation = act_item_operation;
  act_items().clear();
  // The item's state before the first update; 5, 3 and 31 are the ones the updates change.
  act_items()["row"] = {{5, 1}, {3, 1}, {31, 0}};
  uiCmdCommand* toggle = registry.define("item.toggle", 1);
  ASSERT_EQ(_uicmd_cmd_register_item_action(toggle, list, "row", 4), 0);
  ASSERT_EQ(_uicmd_cmd_register_action(toggle, layout_, 4), 0);
  // The rows follow each other. The value 31 is set in the second, where the state allows it, and
  // is still 1 in the third, since state 0 does not push a value. In the last row the layout's 549
  // is 1, and it keeps its visibility though the item is hidden.
  struct Row {
    int state;
    int update_mode;  // the layout keeps its own visibility
    int sensitive, visible, set, layout_visible;
  } const rows[] = {{1, 0, 0, 1, 0, 1}, {3, 0, 1, 1, 1, 1}, {0, 0, 0, 0, 1, 0}, {0, 1, 0, 0, 1, 1}};
  for (const Row& row : rows) {
    // Made visible again for each row, as the third hides it.
    ASSERT_EQ(_ui_attr_modify_int(layout_, 3, inst_word(1)), 0);
    ASSERT_EQ(_ui_attr_modify_int(layout_, 549, inst_word(row.update_mode)), 0);
    uiCmdUpdate update{row.state, {}};
    _uicmd_value_init(&update.value, UI_CMD_VAL_TOGGLE);
    update.value.number = 1;
    for (DBHandle c : {list, layout_}) {
      // The list is registered for its item, the layout for itself, so the same update goes by two
      // ways.
      const char* item = c == list ? "row" : nullptr;
      EXPECT_EQ(_uicmd_command_update_component(toggle, palette, _uicmd_command_find_registration(toggle, c, item, 4),
                                                &update),
                1);
    }
    EXPECT_EQ(act_items()["row"][5], row.sensitive) << row.state;
    EXPECT_EQ(act_items()["row"][3], row.visible) << row.state;
    EXPECT_EQ(act_items()["row"][31], row.set) << row.state;
    EXPECT_EQ(_ui_attr_retrieve_int(layout_, 3), row.layout_visible) << row.state << row.update_mode;
    // The list itself keeps its own state.
    EXPECT_EQ(_ui_attr_retrieve_int(list, 5), 1) << row.state;
  }
  // The toggle's value comes from the item last entered, else from nowhere.
  struct Take {
    const char* entered;
    int result;
    int type;
  } const takes[] = {{"row", 0, UI_CMD_VAL_TOGGLE}, {"", -1, UI_CMD_VAL_NONE}};
  for (const Take& take : takes) {
    ASSERT_EQ(_ui_attr_modify(list, 346, take.entered, 0), 0);
    uiCmdValue got{};
    uir_stderr_of(
        [&] { EXPECT_EQ(_uicmd_command_get_component_value(toggle, list, &got), take.result) << take.entered; });
    EXPECT_EQ(got.type, take.type) << take.entered;
    if (take.result == 0) {
      EXPECT_EQ(got.number, 1);
    }
  }
  EXPECT_EQ(_uicmd_cmd_unregister_item_action(toggle, list, "row", 4), 0);
  EXPECT_EQ(_uicmd_cmd_unregister_action(toggle, layout_, 4), 0);
  methods->do_operation = nullptr;
}

TEST_F(ActionDelivery, ACascadeButtonIsShownWithItsMenuWhateverTheState) {
  UirRegistry registry;
  const int palette = registry.palette("main", 1, 1);
  const DBHandle pane = add(layout_, "pane", "MenuPane");
  const DBHandle cascade = add(layout_, "cascade", "CascadeButton");
  ASSERT_EQ(_ui_attr_modify_int(cascade, 432, inst_word(static_cast<intptr_t>(pane))), 0);
  uiCmdCommand* command = registry.define("cascade.cmd", 0);
  ASSERT_EQ(_uicmd_cmd_register_action(command, cascade, 4), 0);
  // Visibility comes from the pane's 286 and not from the command: shown in spite of
  // ACCESS_INVISIBLE in the first row, hidden in spite of ACCESS_AVAILABLE in the second.
  // Sensitivity follows the command as for any other component.
  struct Row {
    int state;
    int shown;
    int sensitive, visible;
  } const rows[] = {{ACCESS_INVISIBLE, 1, 0, 1}, {ACCESS_AVAILABLE, 0, 1, 0}, {ACCESS_UNAVAILABLE, 1, 0, 1}};
  for (const Row& row : rows) {
    ASSERT_EQ(_ui_attr_modify_int(pane, 286, inst_word(row.shown)), 0);
    uiCmdUpdate update{row.state, {}};
    EXPECT_EQ(_uicmd_command_update_component(command, palette,
                                              _uicmd_command_find_registration(command, cascade, nullptr, 4), &update),
              1);
    EXPECT_EQ(_ui_attr_retrieve_int(cascade, 5), row.sensitive) << row.state;
    EXPECT_EQ(_ui_attr_retrieve_int(cascade, 3), row.visible) << row.state;
  }
  EXPECT_EQ(_uicmd_cmd_unregister_action(command, cascade, 4), 0);
}

}  // namespace
