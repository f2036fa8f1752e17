// The dialogs the trail tests record and play back: a Dialog "dlg" with a
// push button "ok", a three-state check button "check" and a list "list",
// the data forms of the classes put in their methods, and every trail
// setting fresh. Lines go to files in a scratch directory.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "rtlcore/memmgr.h"
#include "testkit/tempdir.h"
#include "uikernel/action_list.h"
#include "uikernel/actions.h"
#include "uikernel/arglist.h"
#include "uikernel/attr.h"
#include "uikernel/classes.h"
#include "uikernel/device_hash.h"
#include "uikernel/global.h"
#include "uir_test_support.h"
#include "uiresources/commands.h"
#include "uiresources/instances.h"
#include "uiresources/mgr_db.h"
#include "uiresources/playback_upcalls.h"
#include "uiresources/trail.h"
#include "uiresources/trailcoord.h"

namespace trf {

// The first six values are class ids, matched against _ui_krn_get_class_id; from kSelect on they
// are action numbers. The two sets overlap (3 is kCheckButton and kSelect, 4 is kDialog and
// kActivate, 12 is kList and kMove), and since all are plain int the compiler won't notice one
// passed for the other.
constexpr int kDialog = 4;
constexpr int kCheckButton = 3;
constexpr int kList = 12;
constexpr int kLayout = 11;
constexpr int kMenuBar = 13;
constexpr int kPushButton = 20;
constexpr int kSelect = 3;
constexpr int kActivate = 4;
constexpr int kResize = 6;
constexpr int kMove = 12;
constexpr int kDefaultButton = 57;

// Carries a number in a pointer-sized argument, so the result is a value and not an address to
// follow.
inline const void* word(intptr_t v) { return reinterpret_cast<const void*>(v); }


// The class key and key class change places on the way to db_copy_node; both signatures fix their
// order.
inline DBHandle sub_component(DBHandle owner, const char* name, DBHandle class_key, int keyclass) {
  return db_copy_node(owner, name, keyclass, class_key);
}

// The data forms each class writes and reads.
inline int write_data(DBHandle component, int action) {
  // Class and action are tested together because neither is enough alone: kActivate on a check
  // button writes its state, while kActivate on a push button matches nothing and ends in -1.
  const int klass = _ui_krn_get_class_id(component);
  if (klass == kCheckButton && action == kActivate) return _ui_trail_write_check_state(component, action);
  if (klass == kList && action == kSelect) return _ui_trail_write_menu_selection(component, action);
  if (klass == kDialog && action == kResize) return _ui_trail_write_window_geometry(component, action);
  if (klass == kDialog && action == kMove) return _ui_trail_write_window_position(component, action);
  return -1;
}

// Has to stay in step with write_data: the same four class and action pairs have a reader of their
// own. Other pairs give 0 when no text is left and otherwise go to the general class action
// reader.
inline int read_data(DBHandle component, int action, const WCHAR** cursor) {
  const int klass = _ui_krn_get_class_id(component);
  if (klass == kCheckButton && action == kActivate) return _ui_trail_read_check_state(component, action, cursor);
  if (klass == kList && action == kSelect) return _ui_trail_read_menu_selection(component, action, cursor);
  if (klass == kDialog && action == kResize) return _ui_trl_get_resize(component, action, cursor);
  if (klass == kDialog && action == kMove) return _ui_trail_read_window_position(component, action, cursor);
  // The null test comes first so that the text is only looked at when there is some; cursor itself
  // must not be null.
  if (*cursor == nullptr || **cursor == 0) return 0;
  return _ui_trail_read_class_action(component, action, cursor);
}

/// An item as the item operations see it.
struct item_state {
  // The position of an item in list_ops::items is its index. Names should be unique, as a lookup
  // by name stops at the first match.
  std::string name;
  int sensitive, visible, set;
  int expanded = 0;
};

/// What the text, menu, group and item operations of lists and push buttons
/// were asked and answer.
struct list_ops {
  std::vector<item_state> items;
  int caret = 0, start = 0, end = 0;
  int closes = 0;
  std::vector<int> set;
  std::string group;               // the group named, or "#index"
  // Kept flat: setting attribute 544 to 0 and then 173 to 1 leaves {544, 0, 173, 1}.
  std::vector<int> group_changes;  // (attribute, value) pairs
  // Cells and trees: the cell each get operation names, the set operations
  // called (operation, row, column), the rectangle of every cell, the sash,
  // the component's place on the screen, and operations made to fail.
  std::vector<std::pair<int, std::pair<std::string, std::string>>> cells;
  std::vector<std::string> cell_sets;
  ui_arg_rect cell_rect{0, 0, 0, 0};
  int sash = 0;
  ui_arg_point screen_pos{0, 0};
  // Looked up before the operation is dispatched, so a listed operation returns -1 without reading
  // its arguments or changing any state.
  std::vector<int> failing;
};
// One state for the whole test program, shared by every list and push button. SetUp does not reset
// it, so a test has to set the fields it depends on.
inline list_ops& ops() {
  static list_ops state;
  return state;
}

// The item named by the next argument: a name or an index.
inline item_state* item_at(ui_arg_cursor* args, bool by_index) {
  // Takes exactly one argument in either mode, also when nothing is found, so the caller's cursor
  // is left at what follows. The returned pointer is into the vector and is good only until items
  // is resized or reassigned.
  std::vector<item_state>& items = ops().items;
  if (by_index) {
    const int index = args->next_int();
    // The range is checked on the signed value; cast first, an index of -1 would turn into a huge
    // one.
    return index >= 0 && index < static_cast<int>(items.size()) ? &items[static_cast<size_t>(index)] : nullptr;
  }
  const std::string name = static_cast<const char*>(args->next_ptr());
  for (item_state& item : items) {
    if (item.name == name) return &item;
  }
  return nullptr;
}

// Stands in for the class's real operations: arguments come from the cursor strictly in order,
// answers go out through pointers among them, and the result is 0 or -1. Each case must take its
// arguments with the right kind and number, or all later ones are misread.
inline int do_operation(DBHandle component, int operation, ui_arg_cursor* args) {
  const int klass = _ui_krn_get_class_id(component);
  if (klass != kList && klass != kPushButton) return -1;
  list_ops& o = ops();
  for (int failing : o.failing) {
    if (failing == operation) return -1;
  }
  switch (operation) {
    case 2201:
    case 2279: {
      item_state* item = item_at(args, operation == 2279);
      if (item == nullptr) return -1;
      // Pairs of attribute and value up to a 0. With 31, 1, 4, 0, 0 the item gets set = 1 and
      // expanded = 0; the second-last 0 is a value and does not end the list.
      for (int id = args->next_int(); id != 0; id = args->next_int()) {
        // Pairs before an unknown attribute have already been applied when this fails.
        if (id != 31 && id != 4) return -1;
        (id == 31 ? item->set : item->expanded) = args->next_int();
      }
      return 0;
    }
    case 2174:
    case 2175:
    case 2214:
    case 2221:
    case 2222: {
      // New copies for the caller to free.
      char** row = static_cast<char**>(args->next_ptr());
      char** column = static_cast<char**>(args->next_ptr());
      std::pair<std::string, std::string> cell;
      // The last entry for the operation wins. Without one both names stay empty, and the caller
      // still gets two allocated one-byte strings to free.
      for (const auto& [op, names] : o.cells) {
        if (op == operation) cell = names;
      }
      *row = static_cast<char*>(getmem(cell.first.size() + 1));
      std::memcpy(*row, cell.first.c_str(), cell.first.size() + 1);
      *column = static_cast<char*>(getmem(cell.second.size() + 1));
      std::memcpy(*column, cell.second.c_str(), cell.second.size() + 1);
      return 0;
    }
    case 2176:
    case 2177:
    case 2215:
    case 2223:
    case 2224: {
      const std::string row = static_cast<const char*>(args->next_ptr());
      const std::string column = static_cast<const char*>(args->next_ptr());
      o.cell_sets.push_back(std::to_string(operation) + " " + row + " " + column);
      return 0;
    }
    case 2161: {
      // The first two arguments are passed over unused, since one rectangle answers for all cells;
      // they must still be taken to reach the attribute list.
      args->next_ptr();
      args->next_ptr();
      for (int id = args->next_int(); id != 0; id = args->next_int()) {
        if (id != 144) return -1;
        *static_cast<ui_arg_rect*>(args->next_ptr()) = o.cell_rect;
      }
      return 0;
    }
    case 2005:
      *static_cast<int*>(args->next_ptr()) = o.screen_pos.x;
      *static_cast<int*>(args->next_ptr()) = o.screen_pos.y;
      return 0;
    case 2104:
      *static_cast<int*>(args->next_ptr()) = o.sash;
      return 0;
    case 2028:
      // The value stored here is the one operation 2104 hands back.
      o.sash = args->next_int();
      return 0;
    case 2219: {
      // A missing item is an answer here, not a failure: 0 is written and the operation succeeds.
      item_state* item = item_at(args, false);
      *static_cast<int*>(args->next_ptr()) = item != nullptr ? 1 : 0;
      return 0;
    }
    case 2202:
    case 2280: {
      item_state* item = item_at(args, operation == 2280);
      if (item == nullptr) return -1;
      for (int id = args->next_int(); id != 0; id = args->next_int()) {
        // Attribute 144 is handled before the cast below because its pointer is to a rectangle,
        // while the others point to an int.
        if (id == 144) {
          *static_cast<ui_arg_rect*>(args->next_ptr()) = o.cell_rect;
          continue;
        }
        // 544 reads sensitive and 173 visible; every other number reads set, so expanded cannot be
        // fetched this way.
        int* out = static_cast<int*>(args->next_ptr());
        *out = id == 544 ? item->sensitive : id == 173 ? item->visible : item->set;
      }
      return 0;
    }
    case 2270: {
      // Every group answers with the rectangle, shifted down by 100.
      args->next_ptr();
      for (int id = args->next_int(); id != 0; id = args->next_int()) {
        if (id != 144) return -1;
        // Works on a copy so the shift does not add up: with cell_rect.y at 10, each request gets
        // 110.
        ui_arg_rect rect = o.cell_rect;
        rect.y += 100;
        *static_cast<ui_arg_rect*>(args->next_ptr()) = rect;
      }
      return 0;
    }
    case 2025:
      ++o.closes;
      return 0;
    case 2091:
      *static_cast<int*>(args->next_ptr()) = o.caret;
      return 0;
    case 2094:
      // Elements of a braced list are evaluated left to right, so the first argument reliably
      // becomes set[0].
      o.set = {args->next_int(), args->next_int()};
      return 0;
    case 2095:
      *static_cast<int*>(args->next_ptr()) = o.start;
      *static_cast<int*>(args->next_ptr()) = o.end;
      return 0;
    case 2269:
    case 2282:
      // Only the chosen branch runs, so one argument is taken either way. Operation 2282 with
      // index 2 is noted as "#2".
      o.group = operation == 2269 ? std::string(static_cast<const char*>(args->next_ptr()))
                                  : "#" + std::to_string(args->next_int());
      // Only the latest group operation is kept, unlike closes and cell_sets, which accumulate.
      o.group_changes.clear();
      for (int id = args->next_int(); id != 0; id = args->next_int()) {
        // Two separate statements keep the attribute ahead of its value.
        o.group_changes.push_back(id);
        o.group_changes.push_back(args->next_int());
      }
      return 0;
    default:
      return -1;
  }
}

// Class provider for all the classes registered in SetUp: installs the shared methods above, then
// gives default attribute values according to the class id. A new attribute read by code under
// test needs its default added in the matching branch.
inline int setup(DBHandle class_key, ui_class_part_a* a, ui_class_part_b* /*b*/, ui_instance_methods* m) {
  a->create_sub_component = sub_component;
  // The two data methods have different signatures but are stored as the same ui_method type, so a
  // caller must convert back to the true signature before calling. The step through void (*)()
  // makes the conversion explicit.
  m->write_trail_data = reinterpret_cast<ui_method>(reinterpret_cast<void (*)()>(write_data));
  m->read_trail_data = reinterpret_cast<ui_method>(reinterpret_cast<void (*)()>(read_data));
  m->do_operation = do_operation;
  const void* null_word = nullptr;
  uir_class_common_values(class_key);
  uir_class_value(class_key, 115, word(0));
  const int id = _ui_krn_get_class_id(class_key);
  if (id == kPushButton) {
    // A double does not fit the word() scheme, so its address is passed instead, as is done with
    // null_word below.
    const double zero = 0.0;
    uir_class_value(class_key, 15, u"");
    for (int off : {269, 259, 202, 364, 169, 505}) uir_class_value(class_key, off, word(0));
    uir_class_value(class_key, 252, &zero);
    uir_class_value(class_key, 138, nullptr);
    uir_class_value(class_key, 237, "");
    uir_class_value(class_key, 346, "");
    uir_class_value(class_key, 72, nullptr);
    uir_class_value(class_key, 285, nullptr);
    uir_class_value(class_key, 371, "");
    uir_class_value(class_key, 51, nullptr);
  }
  if (id == kList) {
    for (int names : {67, 72, 73}) uir_class_value(class_key, names, nullptr);
    uir_class_value(class_key, 346, "");
    uir_class_value(class_key, 347, word(0));
    uir_class_value(class_key, 478, word(0));
    uir_class_value(class_key, 364, word(0));
    uir_class_value(class_key, 394, nullptr);
    uir_class_value(class_key, 371, "");
    // Trees, cells and drags.
    for (int name : {53, 171, 172, 175, 424, 303, 426, 319}) uir_class_value(class_key, name, "");
    uir_class_value(class_key, 138, nullptr);
    for (int flag : {128, 202, 267, 404, 425, 477, 510}) uir_class_value(class_key, flag, word(0));
  }
  if (id == kMenuBar) {
    for (int names : {67, 394}) uir_class_value(class_key, names, nullptr);
    uir_class_value(class_key, 346, "");
    uir_class_value(class_key, 347, word(-1));
  }
  if (id == kCheckButton) {
    uir_class_value(class_key, 31, word(0));
    uir_class_value(class_key, 50, word(1));
  }
  if (id == kDialog) {
    uir_class_value(class_key, 313, word(1));  // on screen: its components take actions
    uir_class_value(class_key, 16, word(1));
    uir_class_value(class_key, 203, word(1));
    uir_class_value(class_key, 29, "");
    for (int position : {21, 22}) uir_class_value(class_key, position, word(0));
    uir_class_value(class_key, 148, word(0));
  }
  if (id == kDialog || id == kLayout || id == 0) {
    for (int shared : {549, 129}) uir_class_value(class_key, shared, word(0));
    for (int shared : {459, 446}) uir_class_value(class_key, shared, word(static_cast<int>(DB_HANDLE_ERROR)));
    uir_class_value(class_key, 752, &null_word);
    uir_class_value(class_key, 743, word(0));
    uir_class_value(class_key, 265, "");
    uir_class_value(class_key, 147, word(0));
    uir_class_value(class_key, 157, word(static_cast<int>(DB_HANDLE_ERROR)));
  }
  return 0;
}

/// Counts of global action calls by action number.
inline std::vector<int>& global_calls() {
  // Indexed directly by action number, so only 0 to 84 are valid. SetUp refills it with the same
  // size; change both together.
  static std::vector<int> calls(85, 0);
  return calls;
}
// data is the action number itself, packed into the pointer by watch, and is returned unchanged.
inline void* count_global(void* data, void* /*data2*/) {
  ++global_calls()[static_cast<size_t>(reinterpret_cast<intptr_t>(data))];
  return data;
}

}  // namespace trf

// SetUp builds database, classes and components in that order, and TearDown takes them down in
// reverse. A test typically calls record_to, then deliver, then recorded.
class TrailDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(db_initialize(29), 1);
    const DBHandle ui = db_add_subkey(DB_ROOT_KEY, "UI", DB_STORAGE_PLAIN);
    ASSERT_EQ(_ui_krn_init_attr_db(ui), 0);
    ASSERT_EQ(_ui_mgr_init(ui), 0);
    ASSERT_EQ(_ui_krn_global_device_hash_init(), 0);
    _ui_krn_set_class_parent(db_add_subkey(ui, "UI_CLASS", DB_STORAGE_PLAIN));
    // Providers must be in place before _ui_krn_init_classes, or the classes would be initialised
    // without setup. The highest class number is left out, and TearDown uses the same bound.
    for (int id = 0; id < UI_BUILTIN_CLASSES - 1; ++id) _ui_krn_set_class_provider(id, trf::setup);
    ASSERT_EQ(_ui_krn_init_classes(), 0);
    desktop_ = _ui_krn_get_desktop();
    trail_actions(trf::kDialog, {trf::kDefaultButton, trf::kResize, trf::kMove, trf::kActivate});
    trail_actions(trf::kPushButton, {trf::kActivate});
    trail_actions(trf::kCheckButton, {trf::kActivate});
    trail_actions(trf::kList, {trf::kSelect});
    dlg_ = add(desktop_, "dlg", "Dialog");
    ASSERT_NE(dlg_, DB_HANDLE_ERROR);
    layout_ = add(dlg_, "layout", "Layout");
    ok_ = add(layout_, "ok", "PushButton");
    check_ = add(layout_, "check", "CheckButton");
    list_ = add(layout_, "list", "List");
    ASSERT_NE(list_, DB_HANDLE_ERROR);
    // The first element names std::pair so the list's type can be deduced; the bare braces after
    // it convert to that type.
    for (auto [c, a] : {std::pair{dlg_, trf::kDefaultButton}, {dlg_, trf::kResize}, {dlg_, trf::kMove},
                        {ok_, trf::kActivate}, {check_, trf::kActivate}, {list_, trf::kSelect}}) {
      ASSERT_EQ(_ui_krn_set_trail_output(c, a, 1), 0);
    }
    // Resets come after the components are built, so nothing done while building them carries over
    // into the test.
    _ui_trail_reset();
    _ui_krn_global_reset();
    _ui_krn_global_actions_reset();
    trf::global_calls().assign(85, 0);
  }
  void TearDown() override {
    tc_close_output();
    tc_close_input();
    _ui_trail_reset();
    ui_playback_upcalls_withdraw(ui_playback_upcalls_current());
    _ui_krn_global_reset();
    _ui_krn_global_actions_reset();
    while (_ui_queued_action_count() > 0) _ui_process_queued_action();
    // Queued actions have been run by now, while their components still exist. The trees go next,
    // last one first; the ASSERT leaves the loop if a destroy fails, which would otherwise repeat
    // forever.
    const DBHandle root = _ui_mgr_get_instance_db();
    while (db_num_subkeys(root) > 0) ASSERT_EQ(_ui_krn_destroy_tree(db_last_subkey(root)), 0);
    // Classes go only after the components made from them, and the database that holds both is
    // terminated last.
    _ui_krn_reset_classes();
    _ui_krn_set_class_parent(DB_HANDLE_ERROR);
    for (int id = 0; id < UI_BUILTIN_CLASSES - 1; ++id) _ui_krn_set_class_provider(id, nullptr);
    _ui_mgr_reset();
    db_terminate();
  }
  // A failed ASSERT returns from this helper only; SetUp carries on with the failure recorded.
  static void trail_actions(int class_id, std::vector<int> actions) {
    ASSERT_EQ(_ui_krn_set_trail_actions(_ui_krn_class_key_by_id(class_id), actions.data(),
                                        static_cast<int>(actions.size())),
              0);
  }
  static DBHandle add(DBHandle parent, const char* name, const char* class_name) {
    // A single 0 is an empty argument list: the component is created with no attributes beyond its
    // defaults.
    std::vector<intptr_t> words{0};
    ui_arg_cursor cursor(words.data());
    return _ui_krn_vadd_component(parent, name, class_name, &cursor);
  }
  /// Counts the calls of a global action.
  static void watch(int action) {
    // The action number doubles as the callback's data, so after watch(7) each call of global
    // action 7 raises global_calls()[7].
    ASSERT_EQ(_ui_krn_global_add_action(action, trf::count_global, reinterpret_cast<void*>(intptr_t{action}), nullptr),
              0);
  }
  /// Starts recording into name in the scratch directory.
  void record_to(const char* name, const char16_t* application = u"app") {
    ASSERT_EQ(_ui_trail_set_output_file(dir_.file(name).c_str()), 0);
    _ui_trail_start_output(application);
  }
  /// The bytes recorded so far (the file is closed).
  std::string recorded(const char* name) {
    // Closing comes first so that everything written is in the file before it is read. To record
    // more, call record_to again.
    tc_close_output();
    return dir_.read(name);
  }
  /// Delivers an action as the event loop does, at once.
  static void deliver(DBHandle component, int action) {
    // Results of the call are ignored; tests look at the effects, such as the recorded text or
    // ops().
    uir_stderr_of([&] { _ui_krn_callback_regardless(component, action, nullptr, nullptr, nullptr, 1, 0); });
  }

  // GoogleTest creates a new fixture object for each test, so this member is constructed anew
  // every time.
  zvt::TempDir dir_{"uir_trails"};
  DBHandle desktop_ = 0, dlg_ = 0, layout_ = 0, ok_ = 0, check_ = 0, list_ = 0;
};
