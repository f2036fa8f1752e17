// The class database: registration of the built-in classes, the lists a
// class's set-up fills, the queries, and resource keys made from classes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "uik_classes.h"
#include "uikernel/attr_ids.h"
#include "uikernel/genclass.h"
#include "uikernel/user_class.h"

namespace {

// Registers classes and checks what the class database then answers about them. Registration gives
// out ids in order from 0 and runs a class's set-up, which fills its method table and lists; a
// set-up installed as a provider has to be in place before _ui_krn_init_classes runs. The first
// tests use the 38 built-in classes, while many later ones add a small class with id 0 and test
// one list on it. Keys with no class id, or with one beyond the count, show how the calls treat a
// key that is not a registered class.
std::string internal_error(const std::string& text) { return "%UIMSG-UI-INTERNAL-ERROR, " + text + "\n"; }

// Reads an integer value held on a key. A missing value is recorded with EXPECT because the fatal
// ASSERT form cannot be used in a function that returns a value.
int stored_int(DBHandle key, int id) {
  const DBHandle v = db_value_by_name(key, id);
  EXPECT_NE(v, DB_HANDLE_ERROR) << id;
  int out = 0;
  db_retrieve_value(v, &out);
  return out;
}

// A count of 0, or the -1 of a failed query, gives an empty vector, so a negative number is never
// used as a length.
std::vector<int> int_list(const int* list, int count) {
  return count > 0 ? std::vector<int>(list, list + count) : std::vector<int>{};
}

// ---- The built-in classes ---------------------------------------------------------------

TEST_F(UikClassTest, AllBuiltinClassesRegisterThroughTheirProviders) {
  provide_all();
  ASSERT_EQ(_ui_krn_init_classes(), 0);
  ASSERT_EQ(_ui_krn_class_count(), 38);
  ASSERT_EQ(db_num_subkeys(classes_), 38);
  const char* first = nullptr;
  EXPECT_EQ(_ui_krn_first_class(&first), db_subkey_by_index(classes_, 0));
  EXPECT_STREQ(first, "UI Desktop");

  // The expected log of set-up calls is built along with the loop: for each class the super step,
  // then the class's own, in id order.
  std::vector<std::string> want_calls;
  for (int id = 0; id < 38; ++id) {
    const DBHandle key = _ui_krn_class_key_by_id(id);
    const char* name = db_key_name(key);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(_ui_krn_get_class_id(key), id) << name;
    EXPECT_EQ(_ui_krn_class_id_by_name(name), id) << name;
    // This lookup takes one pointer-sized argument that is either a name or a small id; after the
    // loop it is called with the number 5 cast to a pointer.
    EXPECT_EQ(_ui_krn_class_id_of(name), id) << name;
    EXPECT_EQ(_ui_krn_get_class_key(key), key) << name;
    EXPECT_STREQ(_ui_krn_get_type_name(key), name);
    EXPECT_NE(_ui_krn_class_keyclass(key), UI_NO_KEYCLASS) << name;
    // Registration makes the keyclass for the class key only; the one for instances is still unset
    // at this point.
    EXPECT_EQ(_ui_krn_instance_keyclass(key), UI_NO_KEYCLASS) << name;
    const ui_instance_methods* m = _ui_krn_get_methods(key);
    ASSERT_NE(m, nullptr);
    if (id == 37) {  // ExternalFile: no set-up, no methods, no defaults
      EXPECT_EQ(m->modify, nullptr);
      EXPECT_EQ(db_value_by_name(key, 749), DB_HANDLE_ERROR);
      // A registered class without attributes gives 0, which differs from the -1 that an
      // unregistered key gets in a later test.
      EXPECT_EQ(_ui_krn_get_appl_attrs(key, nullptr), 0);
      continue;
    }
    want_calls.push_back(std::string("super:") + name);
    want_calls.push_back(std::string("class:") + name);
    EXPECT_EQ(m->modify, uik_super_modify) << name;
    EXPECT_EQ(m->destroy, uik_class_destroy) << name;
    const int* ops = nullptr;
    EXPECT_EQ(int_list(ops, _ui_krn_get_action_attr_list(key, &ops)), (std::vector<int>{2000, 2001}));
    EXPECT_EQ(stored_int(key, 749), -32768) << "geometry list on " << name;
    EXPECT_EQ(stored_int(key, 546), _ui_genclass_help_text_columns()) << name;
    const int* appl = nullptr;
    const std::vector<int> attrs = int_list(appl, _ui_krn_get_appl_attrs(key, &appl));
    EXPECT_EQ(attrs.size(), 32u) << name;  // the three generic lists
    // binary_search needs ascending order, so these checks rely on the list being kept sorted.
    for (int a : {207, 546, 282, 551, 59, 215}) {
      EXPECT_TRUE(std::binary_search(attrs.begin(), attrs.end(), a)) << a << " on " << name;
    }
    EXPECT_EQ(db_value_by_name(key, 59), DB_HANDLE_ERROR) << "attachments are registered only";
  }
  // Comparing the whole log checks the order and rules out extra calls. ExternalFile adds nothing,
  // so 37 classes give 74 entries.
  EXPECT_EQ(uik_setup_calls(), want_calls);
  EXPECT_EQ(_ui_krn_class_id_of("Tab"), 30);
  EXPECT_EQ(_ui_krn_class_id_of(reinterpret_cast<const void*>(intptr_t{5})), 5);
  EXPECT_EQ(_ui_krn_class_id_of("NoSuchClass"), -1);

  // Initialising the classes also creates one instance, the desktop: a key under the instance
  // database that carries class id 0 and has the class's name.
  const DBHandle desktop = _ui_krn_get_desktop();
  ASSERT_NE(desktop, DB_HANDLE_ERROR);
  EXPECT_EQ(db_subkey_by_name(instances(), "UI Desktop"), desktop);
  EXPECT_EQ(_ui_krn_get_class_id(desktop), 0);
  EXPECT_STREQ(_ui_krn_get_type_name(desktop), "UI Desktop");
}

TEST_F(UikClassTest, BuiltinRowsGiveCategoriesChildrenAndActions) {
  // No providers are installed here, so these answers do not depend on any class's set-up.
  ASSERT_EQ(_ui_krn_init_classes(), 0);
  struct Row {
    int id;
    int category;
    std::vector<int> children;  // empty: only the count is checked
    int child_count;
    // The start of the action list is compared value by value; the rest is covered by the count
    // alone.
    std::vector<int> actions_head;
    int action_count;
  };
  const Row rows[] = {
      {0, UI_CLASS_PRIVATE, {4, 20}, 2, {12, 9, 66, 59, 50, 60, 28}, 7},
      {4, UI_CLASS_CONTAINER, {}, 35, {5, 25, 26, 6, 12, 43}, 23},
      {12, UI_CLASS_CONTAINER, {}, 32, {3, 4, 7, 34, 44, 33}, 29},
      {14, UI_CLASS_CONTAINER, {2, 3, 5, 6, 10, 20, 21, 25, 12, 11}, 10, {41, 5, 43, 58}, 14},
      {30, UI_CLASS_CONTAINER, {11, 24, 35, 18, 14}, 5, {3, 43, 31, 32, 21}, 16},
      {34, UI_CLASS_CONTAINER, {}, 27, {43, 4, 41, 5}, 15},
      {20, UI_CLASS_SIMPLE, {}, 0, {34, 1, 2, 4}, 25},
      {37, UI_CLASS_PRIVATE, {}, 0, {}, 0},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(_ui_krn_class_category(row.id), row.category) << row.id;
    const int* children = nullptr;
    const int n = _ui_krn_class_children(row.id, &children);
    EXPECT_EQ(n, row.child_count) << row.id;
    if (!row.children.empty()) {
      EXPECT_EQ(int_list(children, n), row.children) << row.id;
    }
    int* actions = nullptr;
    const int a = _ui_krn_class_actions(row.id, &actions);
    EXPECT_EQ(a, row.action_count) << row.id;
    const std::vector<int> got = int_list(actions, a);
    // The action list is allocated for the caller and has to be freed, hence the copy taken first.
    // The child list comes through a const pointer and is not freed.
    std::free(actions);
    EXPECT_EQ(std::vector<int>(got.begin(), got.begin() + static_cast<long>(row.actions_head.size())),
              row.actions_head)
        << row.id;
  }
  // 38 is the first id past the built-in classes and -1 lies below them; both give -1 and need no
  // output pointer.
  EXPECT_EQ(_ui_krn_class_children(38, nullptr), -1);
  EXPECT_EQ(_ui_krn_class_actions(-1, nullptr), -1);
}

TEST_F(UikClassTest, ChildClassAllowed) {
  ASSERT_EQ(_ui_krn_init_classes(), 0);
  struct Row {
    int parent, child, allowed;
  } const rows[] = {
      {4, 20, 1},  {4, 0, 0},   {4, 4, 0},  {4, 37, 0},  {4, 29, 1}, {5, 29, 0}, {4, -1, 1},
      {20, -1, 0}, {20, 3, 0},  {35, 4, 1}, {35, 5, 0},  {38, 1, 0}, {-1, 1, 0}, {12, 13, 0},
      {11, 13, 1}, {34, 36, 0}, {34, 3, 1},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(_ui_krn_child_class_allowed(r.parent, r.child), r.allowed) << r.parent << "/" << r.child;
  }
}

// ---- Registration failures ---------------------------------------------------------------

int uik_failing_setup(DBHandle, ui_class_part_a*, ui_class_part_b*, ui_instance_methods*) { return -1; }
// Counts the calls of the hook below. It outlives a single test, so the test that uses it sets it
// to 0 first.
int g_refused_components = 0;
// Returning non-zero refuses the component. The key already exists and has its name when the hook
// runs, and no argument key is passed.
int uik_refuse_component(DBHandle component, DBHandle argument) {
  EXPECT_EQ(argument, DB_HANDLE_ERROR);
  EXPECT_STREQ(db_key_name(component), "UI Desktop");
  ++g_refused_components;
  return 1;
}
// The set-up itself succeeds and just installs the hook, so the refusal comes later, when the
// desktop instance is made, and not during registration.
int uik_desktop_setup(DBHandle, ui_class_part_a* a, ui_class_part_b*, ui_instance_methods*) {
  a->init_component = uik_refuse_component;
  return 0;
}

TEST_F(UikClassTest, IdsMustFollowTheCountUpToTheLastId) {
  std::vector<std::string> names;
  for (int i = 0; i < 128; ++i) names.push_back("C" + std::to_string(i));
  // The database is still empty, so the next id must be 0 and 1 is refused.
  std::string err = uik_stderr_of([&] { EXPECT_EQ(_ui_krn_add_class(classes_, "C1", 1, nullptr), -1); });
  EXPECT_EQ(err, internal_error("_ui_krn_add_class: kernel class id does not match index into class database"));
  // Ids 0 to 126 fill the database, which makes 127 classes.
  for (int i = 0; i < 127; ++i) ASSERT_EQ(_ui_krn_add_class(classes_, names[i].c_str(), i, nullptr), 0) << i;
  EXPECT_EQ(_ui_krn_class_count(), 127);
  // 127 does match the count, so the order check has nothing to object to; what stops this call is
  // the limit.
  err = uik_stderr_of([&] { EXPECT_EQ(_ui_krn_add_class(classes_, "C127", 127, nullptr), -1); });
  EXPECT_EQ(err, internal_error("_ui_krn_add_class: Max number of component classes exceeded"));
  EXPECT_EQ(_ui_krn_get_class_id(_ui_krn_class_key_by_id(126)), 126);
  EXPECT_EQ(_ui_krn_class_id_of("C126"), 126);
}

TEST_F(UikClassTest, AFailedSetUpStopsRegistrationAndLeavesTheIdFree) {
  provide_all();
  // This must come after provide_all, whose provider for id 3 it replaces.
  _ui_krn_set_class_provider(3, uik_failing_setup);
  EXPECT_EQ(_ui_krn_init_classes(), -1);
  // Classes 0, 1 and 2 were registered before the failure. The count grows only after a set-up has
  // succeeded, so the failed class is not in it, although its key remains with id 3.
  EXPECT_EQ(_ui_krn_class_count(), 3);
  EXPECT_EQ(_ui_krn_get_class_id(db_subkey_by_name(classes_, "CheckButton")), 3);  // key stays
  EXPECT_EQ(_ui_krn_class_category(2), UI_CLASS_CONTAINER);
  // Queries by id go by the count, not by the keys present: 2 is answered and 3 is not.
  EXPECT_EQ(_ui_krn_class_category(3), -1);
  // The next registration takes id 3 over.
  EXPECT_EQ(_ui_krn_add_class(classes_, "Another", 3, nullptr), 0);
  EXPECT_EQ(_ui_krn_class_id_of("Another"), 3);
  // The new class has no set-up, and no method is left over from the class that failed with the
  // same id.
  EXPECT_EQ(_ui_krn_get_methods(_ui_krn_class_key_by_name("Another"))->modify, nullptr);
}

TEST_F(UikClassTest, ARefusedDesktopLeavesTheClassesRegistered) {
  _ui_krn_set_class_provider(0, uik_desktop_setup);
  g_refused_components = 0;
  // A refused desktop does not fail the initialisation; the caller learns of it from
  // _ui_krn_get_desktop.
  EXPECT_EQ(_ui_krn_init_classes(), 0);
  EXPECT_EQ(g_refused_components, 1);
  EXPECT_EQ(_ui_krn_class_count(), 38);
  EXPECT_EQ(_ui_krn_get_desktop(), DB_HANDLE_ERROR);
  // The hook saw a key named UI Desktop, yet none is left afterwards: a refused component is taken
  // out again.
  EXPECT_EQ(db_num_subkeys(instances()), 0);
}

TEST_F(UikClassTest, NoInstanceDatabaseMeansNoDesktop) {
  // With the upcalls withdrawn there is no place to put the desktop. The classes do not need one,
  // so the result is still 0.
  ui_mgr_upcalls_withdraw(ui_mgr_upcalls_current());
  EXPECT_EQ(_ui_krn_init_classes(), 0);
  EXPECT_EQ(_ui_krn_get_desktop(), DB_HANDLE_ERROR);
}

// ---- Lists ------------------------------------------------------------------------------

TEST_F(UikClassTest, ApplicationAttributesAndOperationsStaySortedWithoutDuplicates) {
  ASSERT_EQ(_ui_krn_add_class(classes_, "A", 0, nullptr), 0);
  const DBHandle key = _ui_krn_class_key_by_id(0);
  // The first call sorts the ids and drops the second 10. The second call merges into that list,
  // where 20 is already present, giving 5, 10, 20, 30, 40. A count of 0 changes nothing.
  const int first[] = {30, 10, 20, 10};
  const int second[] = {5, 20, 40};
  EXPECT_EQ(_ui_krn_add_appl_attrs(key, first, 4), 0);
  EXPECT_EQ(_ui_krn_add_appl_attrs(key, second, 3), 0);
  EXPECT_EQ(_ui_krn_add_appl_attrs(key, second, 0), 0);
  const int* list = nullptr;
  EXPECT_EQ(int_list(list, _ui_krn_get_appl_attrs(key, &list)), (std::vector<int>{5, 10, 20, 30, 40}));
  EXPECT_EQ(_ui_krn_add_action_attrs(key, second, 3), 0);
  EXPECT_EQ(int_list(list, _ui_krn_get_action_attr_list(key, &list)), (std::vector<int>{5, 20, 40}));

  const DBHandle stray = db_add_subkey(ui_, "stray", DB_STORAGE_PLAIN);
  const DBHandle ahead = db_add_subkey(ui_, "ahead", DB_STORAGE_PLAIN);
  // One class is registered, so id 2 on this key is beyond the count; stray has no class id at
  // all. The two cases get different messages.
  ASSERT_NE(db_add_value(ahead, UI_class_id_Attr, DB_TYPE_INT8, uik_int(2), 0), DB_HANDLE_ERROR);
  struct Row {
    DBHandle key;
    const char* message;
  } const rows[] = {
      {stray, "_ui_krn_add_appl_attrs: Failed to get class id for class 'stray'"},
      {ahead, "_ui_krn_add_appl_attrs: invalid class id for class 'ahead'"},
  };
  for (const Row& row : rows) {
    std::string err = uik_stderr_of([&] { EXPECT_EQ(_ui_krn_add_appl_attrs(row.key, first, 1), -1); });
    EXPECT_EQ(err, internal_error(row.message));
    // The two calls differ on such a key: adding application attributes reports an error and gives
    // -1, while adding operations returns 0 without a word.
    err = uik_stderr_of([&] { EXPECT_EQ(_ui_krn_add_action_attrs(row.key, first, 1), 0); });
    EXPECT_EQ(err, "");
    EXPECT_EQ(_ui_krn_get_appl_attrs(row.key, &list), -1);
  }
}

TEST_F(UikClassTest, TrailActionsTakeTheNextFreeBitsUpToThirtyTwo) {
  ASSERT_EQ(_ui_krn_add_class(classes_, "Traced", 0, nullptr), 0);
  const DBHandle key = _ui_krn_class_key_by_id(0);
  std::vector<int> thirty;
  // Bits are given out in order from 0, so action 1 gets bit 0 and action 30 bit 29. Action 0 was
  // not added and has no bit.
  for (int a = 1; a <= 30; ++a) thirty.push_back(a);
  ASSERT_EQ(_ui_krn_add_trail_actions(key, thirty.data(), 30), 0);
  EXPECT_EQ(_ui_krn_trail_bit(0, 1), 0);
  EXPECT_EQ(_ui_krn_trail_bit(0, 30), 29);
  EXPECT_EQ(_ui_krn_trail_bit(0, 0), -1);
  // The rows build on each other and must stay in this order. With 30 bits taken, {5, 40, 41}
  // counts as 33 and is refused, even though 5 is already mapped; the limit is checked on the
  // length of the request, not on the new actions in it. 84 is accepted and 85 is not.
  struct Row {
    std::vector<int> actions;
    int result;
    const char* message;
  } const rows[] = {
      {{5, 40, 41}, -1, "_ui_krn_add_trail_actions: Too many actions for class 'Traced'"},
      {{85}, -1, "_ui_krn_add_trail_actions: invalid action 85 for class 'Traced'"},
      {{-1}, -1, "_ui_krn_add_trail_actions: invalid action -1 for class 'Traced'"},
      {{84, 5}, 0, ""},  // 30 + 2 fits; 5 keeps its bit
      // Both are mapped now, yet counted: 31 + 2 > 32.
      {{84, 5}, -1, "_ui_krn_add_trail_actions: Too many actions for class 'Traced'"},
  };
  for (const Row& row : rows) {
    const std::string err = uik_stderr_of([&] {
      EXPECT_EQ(_ui_krn_add_trail_actions(key, row.actions.data(), static_cast<int>(row.actions.size())),
                row.result);
    });
    EXPECT_EQ(err, *row.message != 0 ? internal_error(row.message) : "") << row.actions[0];
  }
  // A refused request maps nothing, not even the part that would have fitted: 40 has no bit. 84
  // took the next free one, 30, and 5 still has bit 4.
  EXPECT_EQ(_ui_krn_trail_bit(0, 40), -1);
  EXPECT_EQ(_ui_krn_trail_bit(0, 84), 30);
  EXPECT_EQ(_ui_krn_trail_bit(0, 5), 4);
}

TEST_F(UikClassTest, DependenciesAddMessageIdPartnersOnce) {
  ASSERT_EQ(_ui_krn_add_class(classes_, "Dep", 0, nullptr), 0);
  const DBHandle key = _ui_krn_class_key_by_id(0);
  // The second round repeats the same pairs; the partner lists checked below must not grow from
  // it.
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(_ui_krn_add_attr_dependency(key, 277, 68, 1), 0);
    EXPECT_EQ(_ui_krn_add_attr_dependency(key, 67, 41, 2), 0);
  }
  const int* partners = nullptr;
  // One call recorded two partners for 277: the given 68 and also 457. For 67 they are 41 and 458.
  EXPECT_EQ(int_list(partners, _ui_krn_attr_dependents(key, 277, &partners)), (std::vector<int>{68, 457}));
  EXPECT_EQ(int_list(partners, _ui_krn_attr_dependents(key, 67, &partners)), (std::vector<int>{41, 458}));
  // The relation has a direction: 68 depends on 277 but has no dependents of its own.
  EXPECT_EQ(_ui_krn_attr_dependents(key, 68, &partners), 0);
  struct Row {
    int attribute, master, flag;
  } const rows[] = {{68, 277, 1}, {457, 277, 0}, {41, 67, 2}, {458, 67, 0}, {277, 559, -7}};
  // The given partner carries the flag of the call, and the added one carries 0. 277 depends on
  // nothing, so the answer is 559 and the flag variable keeps its -7.
  for (const Row& r : rows) {
    int flag = -7;
    EXPECT_EQ(_ui_krn_attr_master(key, r.attribute, &flag), r.master) << r.attribute;
    EXPECT_EQ(flag, r.flag) << r.attribute;
  }
  const DBHandle stray = db_add_subkey(ui_, "stray", DB_STORAGE_PLAIN);
  // On a key that is not a class the call returns 0 but records nothing, as the next line shows.
  EXPECT_EQ(_ui_krn_add_attr_dependency(stray, 1, 2, 0), 0);
  EXPECT_EQ(_ui_krn_attr_master(stray, 2, nullptr), 559);
}

// ---- Default lists and resources ------------------------------------------------------------

TEST_F(UikClassTest, ApplicationClassListsStopAfter256Ids) {
  ASSERT_EQ(_ui_krn_add_class(classes_, "Wide", 0, nullptr), 0);
  const DBHandle key = _ui_krn_class_key_by_id(0);
  std::vector<ui_attr_default> list;
  // Collects 257 usable ids, one more than the limit. The id that ends a list must be left out, or
  // the list would stop there; ids without a type or name are skipped, as is the class id
  // attribute.
  for (int id = 1; list.size() < 257; ++id) {
    int type = -1;
    if (id == UI_ATTR_LIST_END || _ui_krn_attr_type_number(id, &type) != 0) continue;
    if (_ui_krn_attr_name(key, id) == nullptr || id == UI_class_id_Attr) continue;
    list.push_back({id, 0});
  }
  list.push_back({UI_ATTR_LIST_END, 0});
  const int before = db_num_values(key);
  const std::string err = uik_stderr_of([&] { EXPECT_EQ(_ui_create_genclass_appl_class(key, list.data(), 1), -1); });
  EXPECT_EQ(err, internal_error("_ui_create_genclass_appl_class: MAX_APPL_ATTRS exceeded"));
  // The value of the 257th attribute is added to the key before the limit stops the call, so the
  // key gains 257 values while the list of application attributes ends at 256.
  EXPECT_EQ(db_num_values(key), before + 257);
  EXPECT_EQ(_ui_krn_get_appl_attrs(key, nullptr), 256);
}

TEST_F(UikClassTest, ResourcesFromAClassTakeOnlyTheClassesAttributes) {
  provide_all();
  ASSERT_EQ(_ui_krn_init_classes(), 0);
  const DBHandle source = db_add_subkey(ui_, "source", DB_STORAGE_PLAIN);
  ASSERT_NE(db_add_value(source, 476, DB_TYPE_INT1, uik_int(1), 0), DB_HANDLE_ERROR);  // AlwaysOnTop
  ASSERT_NE(db_add_value(source, 462, DB_TYPE_INT_ARRAY, nullptr, 0), DB_HANDLE_ERROR);  // not a class default
  const DBHandle parent = db_add_subkey(ui_, "holder", DB_STORAGE_PLAIN);
  // This class quietly leaves out source attributes that it does not have: 476 is copied and 462
  // is not.
  const DBHandle made = _ui_create_genclass_resource(_ui_krn_class_key_by_id(18), parent, "ph", source);
  ASSERT_NE(made, DB_HANDLE_ERROR) << "PHolder skips attributes it lacks";
  EXPECT_EQ(stored_int(made, 476), 1);
  EXPECT_EQ(db_value_by_name(made, 462), DB_HANDLE_ERROR);

  std::string err = uik_stderr_of([&] {
    // For this class the same missing attribute is an error, and the half-made key is removed
    // again, as the lookup of label below shows.
    EXPECT_EQ(_ui_create_genclass_resource(_ui_krn_class_key_by_id(10), parent, "label", source), DB_HANDLE_ERROR);
  });
  EXPECT_EQ(err, internal_error("_ui_create_genclass_resource - could not find attribute: Integers, on resource: "
                                "label@/UI/holder"));
  EXPECT_EQ(db_subkey_by_name(parent, "label"), DB_HANDLE_ERROR);
  err = uik_stderr_of([&] {
    // The first resource already uses the name ph under holder. With no source given, the name is
    // the only thing left to refuse.
    EXPECT_EQ(_ui_create_genclass_resource(_ui_krn_class_key_by_id(10), parent, "ph", DB_HANDLE_ERROR),
              DB_HANDLE_ERROR);
  });
  EXPECT_EQ(err, internal_error("_ui_create_genclass_resource - component child named 'ph' already under "
                                "component 'holder'"));
}

}  // namespace

namespace {

int uik_named_attrs_setup(DBHandle class_key, ui_class_part_a*, ui_class_part_b*, ui_instance_methods*) {
  // 600 and 761 are ids that have a type but an empty name in the run-time table, so a class can
  // name them. The entry with 559 ends the list.
  static const ui_class_attr_name names[] = {{600, "Needle"}, {761, "Thread"}, {559, nullptr}};
  return _ui_krn_register_component_attr(class_key, names);
}

}  // namespace

TEST_F(UikClassTest, AClassNamesItsPrivateAttributesBeforeItIsCounted) {
  // The names are registered from within the set-up, when the count is still 0 and the class being
  // made has id 0. The register call must therefore accept an id equal to the count.
  ASSERT_EQ(_ui_krn_add_class(classes_, "Sewing", 0, uik_named_attrs_setup), 0);
  const DBHandle component = db_add_subkey(ui_, "needlework", DB_STORAGE_PLAIN);
  // The null pointer is the integer word 0 here, which makes this a component of class 0.
  ASSERT_NE(db_add_value(component, 551, DB_TYPE_INT32, nullptr, 0), DB_HANDLE_ERROR);
  const DBHandle part = db_add_subkey(component, "part", DB_STORAGE_PLAIN);
  // Registered ids end at 126, so 0x80 is not a plain class id. The part must still find the names
  // of class 0, the class of the component above it.
  ASSERT_NE(db_add_value(part, 551, DB_TYPE_INT32, reinterpret_cast<const void*>(0x80), 0), DB_HANDLE_ERROR);
  // A private name needs a component whose class registered it: 601 was not named and 600 without
  // a component has no class, so both give the empty text. Visible comes from the table whatever
  // the class.
  struct Row {
    const char* what;
    DBHandle component;
    int id;
    const char* want;
  } const rows[] = {
      {"a registered name", component, 600, "Needle"},
      {"in the upper block", component, 761, "Thread"},
      {"a sub-component of the class", part, 600, "Needle"},
      {"an id the class did not name", component, 601, ""},
      {"no component", DB_HANDLE_ERROR, 600, ""},
      {"a table attribute", component, 3, "Visible"},
  };
  for (const Row& row : rows) EXPECT_STREQ(_ui_krn_attr_name(row.component, row.id), row.want) << row.what;
  // A key without a class id, and one past the count.
  const DBHandle classless = db_add_subkey(classes_, "Classless", DB_STORAGE_PLAIN);
  const DBHandle ahead = db_add_subkey(classes_, "Ahead", DB_STORAGE_PLAIN);
  // One class is registered, so id 2 is beyond even the class that could be in the middle of its
  // set-up.
  ASSERT_NE(db_add_value(ahead, 551, DB_TYPE_INT32, reinterpret_cast<const void*>(2), 0), DB_HANDLE_ERROR);
  static const ui_class_attr_name one[] = {{602, "Pin"}, {559, nullptr}};
  std::string err = uik_stderr_of([&] { EXPECT_EQ(_ui_krn_register_component_attr(classless, one), -1); });
  EXPECT_EQ(err, internal_error("_ui_krn_register_component_attr: Failed to get class id for class 'Classless'"));
  err = uik_stderr_of([&] { EXPECT_EQ(_ui_krn_register_component_attr(ahead, one), -1); });
  EXPECT_EQ(err, internal_error("_ui_krn_register_component_attr: invalid class id for class 'Ahead'"));
  // Neither refused call left its name behind, so 602 still reads as empty for a component of
  // class 0.
  EXPECT_STREQ(_ui_krn_attr_name(component, 602), "");
}
