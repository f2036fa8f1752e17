// The class database: registration of the built-in classes, the lists a
// class's set-up fills, and the queries that lead from a key to its class.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "class_db.h"
#include "db/db_internal.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/genclass.h"
#include "uikernel/kernel_entries.h"
#include "uikernel/mgr_upcalls.h"
#include "uikernel/uimsg.h"

namespace {

// Registers the component classes under one parent key and answers queries about them from a
// single process-wide table of records. A class id is at once the index into that table, the
// number stored on the class key, and the position of that key under the parent, so classes must
// be added in id order without gaps. The parent and the providers have to be set before the
// built-in classes are initialized. While a class is being set up its id equals the count: the
// functions that fill its lists can reach the record, but the queries see it only once the count
// has grown.
constexpr int kMaxClasses = UI_MAX_CLASS_ID + 1;
// The highest action id that has a place in a trail map; the map's 128 entries cover indexes 0 to
// 84 with room to spare.
constexpr int kLastAction = 84;

// The records vector can be longer than count: by one while a class is being registered or after a
// failed registration, and by more after _ui_krn_forget_classes. Code that wants registered
// classes must compare with count, not with the vector's size.
struct class_db_state {
  std::vector<ui_class_record> records;
  int count = 0;
  // Per class: the instance keyclass and the class key's keyclass.
  std::vector<std::pair<uint16_t, uint16_t>> keyclasses;
  // Until this is set, lookups of class keys by id or by name give DB_HANDLE_ERROR without asking
  // the database.
  DBHandle parent = DB_HANDLE_ERROR;
  DBHandle desktop = DB_HANDLE_ERROR;
  // Indexed by class id; a null entry registers the class without any set-up step.
  ui_get_methods_fn providers[UI_BUILTIN_CLASSES] = {};
  // Runs ahead of a class's own provider on the same structures, so the class can override what it
  // filled in.
  ui_get_methods_fn superclass = nullptr;
};

// The state is built on first use, so a call made during another source's static initialization
// still finds it constructed.
class_db_state& cls() {
  static class_db_state s;
  return s;
}

// Carries the number in the pointer argument itself, as db_add_value is given it here; nothing is
// pointed to.
const void* cls_int(int v) { return reinterpret_cast<const void*>(static_cast<intptr_t>(v)); }

// The _ClassId value of key: the class id, or -1 for none.
int cls_read_class_id(DBHandle key) {
  int raw = -1;
  // A component's key holds it in its keyclass block: one read there, where
  // finding the value and then reading it resolved the number twice.
  if (!db_keyclass_read_int(key, UI_class_id_Attr, &raw)) {
    const DBHandle value = db_value_by_name(key, UI_class_id_Attr);
    if (value == DB_HANDLE_ERROR) return -1;
    if (db_retrieve_value(value, &raw) == nullptr) return -1;
  }
  // A low byte of 0xFF stands for no class, so a stored -1 comes back as -1.
  if ((raw & 0xFF) == 0xFF) return -1;
  // Only seven bits make up the id: 5 stays 5, and 0x85 also reads as 5. Ids above 127 therefore
  // cannot be told apart.
  return raw & 0x7F;
}

// Null for a key without a class and also for the class still being registered, because its id is
// not below the count. The id is checked against the count each time, as the key may carry a
// number no class has.
ui_class_record* cls_registered(DBHandle key) {
  const int id = cls_read_class_id(key);
  return id >= 0 && id < cls().count ? &cls().records[id] : nullptr;
}

// Replaces a null name with an empty string, so the result can go straight to a %s in the
// messages.
const char* cls_key_name(DBHandle key) {
  const char* name = db_key_name(key);
  return name != nullptr ? name : "";
}

// The class of a class key being set up: ids up to the count are taken.
ui_class_record* cls_of_class_key(const char* fn, DBHandle key, bool quiet) {
  // The value is looked up before the id is read only to tell two failures apart in the messages:
  // no id on the key at all, or an id that leads to no record.
  const DBHandle value = db_value_by_name(key, UI_class_id_Attr);
  if (value == DB_HANDLE_ERROR) {
    if (!quiet) _ui_msg_error(UI_MSG_INTERNAL, "%s: Failed to get class id for class '%s'", fn, cls_key_name(key));
    return nullptr;
  }
  const int id = cls_read_class_id(key);
  ui_class_record* record = ui_class_record_at(id);
  if (record == nullptr && !quiet) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: invalid class id for class '%s'", fn, cls_key_name(key));
  }
  return record;
}

// Keeps the list ascending and free of duplicates: 5 put into {3, 7} gives {3, 5, 7}, and 7 put in
// again changes nothing.
void cls_insert_sorted(std::vector<int>& list, int id) {
  const auto at = std::lower_bound(list.begin(), list.end(), id);
  if (at == list.end() || *at != id) list.insert(at, id);
}

// The member pointer chooses which list of the record is filled. Because each id is inserted in
// its sorted place, neither the order of the input nor repeats in it affect the result; a count of
// zero succeeds without a change.
int cls_add_ids(const char* fn, DBHandle key, const int* ids, int count, bool loud,
                std::vector<int> ui_class_record::*list) {
  ui_class_record* record = cls_of_class_key(fn, key, !loud);
  if (record == nullptr) return -1;
  for (int i = count - 1; i >= 0; --i) cls_insert_sorted(record->*list, ids[i]);
  return 0;
}

// Copies a built-in row's lists into its record.
void cls_copy_row(const ui_builtin_class& row, ui_class_record& record) {
  // Clearing both lists first makes the copy repeatable: a second run replaces the entries and
  // does not append to them.
  record.children.clear();
  // The list of children ends at -1 because 0 is a valid class id, whereas the list of actions
  // ends at 0, so action 0 cannot appear in a row.
  for (int i = 0; row.children[i] != -1; ++i) record.children.push_back(row.children[i]);
  record.actions.clear();
  for (int i = 0; row.actions[i] != 0; ++i) record.actions.push_back(static_cast<int16_t>(row.actions[i]));
  record.category = row.category;
}

// The desktop is an instance of class 0, so nothing is made while no class is registered. The
// handle is stored only after init_component has succeeded; until then _ui_krn_get_desktop answers
// DB_HANDLE_ERROR.
void cls_make_desktop() {
  class_db_state& s = cls();
  s.desktop = DB_HANDLE_ERROR;
  if (s.count == 0) return;
  const DBHandle desktop =
      _ui_create_genclass_resource(s.records[0].class_key, _ui_krn_instance_db_root(), "UI Desktop",
                                   DB_HANDLE_ERROR);
  if (desktop == DB_HANDLE_ERROR) return;
  if (s.records[0].part_a.init_component != nullptr) {
    // Any result other than 0 counts as failure here, unlike init_class during registration, where
    // only -1 does. The key just created is deleted again.
    if (s.records[0].part_a.init_component(desktop, DB_HANDLE_ERROR) != 0) {
      db_del_key(desktop);
      return;
    }
  }
  _ui_krn_resolve_commands(desktop);
  // Stored before the instance set-up, so code running inside that set-up can already ask for the
  // desktop.
  s.desktop = desktop;
  _ui_krn_setup_instance(desktop, DB_HANDLE_ERROR, desktop);
}

}  // namespace

ui_class_record* ui_class_record_at(int class_id) {
  class_db_state& s = cls();
  // An id equal to the count is let through for the class being registered; the size test then
  // rejects it when no such record has been started.
  if (class_id < 0 || class_id > s.count || class_id >= static_cast<int>(s.records.size())) return nullptr;
  return &s.records[class_id];
}

// ---- Providers ----------------------------------------------------------------------

int _ui_krn_set_class_provider(int class_id, ui_get_methods_fn fn) {
  // The table is read while the built-in classes are added, so a provider set after
  // _ui_krn_init_classes has no effect on classes already there.
  if (class_id < 0 || class_id >= UI_BUILTIN_CLASSES - 1) return -1;
  cls().providers[class_id] = fn;
  return 0;
}

void _ui_krn_set_superclass_provider(ui_get_methods_fn fn) { cls().superclass = fn; }

// ---- Registration -------------------------------------------------------------------

void _ui_krn_set_class_parent(DBHandle parent) { cls().parent = parent; }

DBHandle ui_class_parent() { return cls().parent; }

void ui_class_add_keyclass_entry() {
  class_db_state& s = cls();
  // Call this after the count has grown for the new class. Resizing keeps the existing pairs and
  // gives only the added ones the empty value.
  s.keyclasses.resize(static_cast<size_t>(s.count), {UI_NO_KEYCLASS, UI_NO_KEYCLASS});
}

// The parent and the providers survive, so the built-in classes can be initialized again without
// setting them anew.
void _ui_krn_reset_classes() {
  class_db_state& s = cls();
  s.records.clear();
  s.keyclasses.clear();
  s.count = 0;
  s.desktop = DB_HANDLE_ERROR;
}

// Only the count drops. Records, key classes and the desktop handle stay in place, while queries
// bounded by the count answer as if no class existed. The next class added must have id 0 again.
void _ui_krn_forget_classes() { cls().count = 0; }

// The steps build on each other: record first, then the key with its id, then the set-up, and the
// count last. A failure at any point returns -1 with the count unchanged, so the half-made class
// stays invisible to the queries and its record is replaced on the next attempt.
int _ui_krn_add_class(DBHandle parent, const char* name, int class_id, ui_get_methods_fn fn) {
  static const char* const fn_name = "_ui_krn_add_class";
  class_db_state& s = cls();
  // Ids must arrive as 0, 1, 2 and so on, since the id is used directly as the index into the
  // records.
  if (class_id != s.count) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: kernel class id does not match index into class database", fn_name);
    return -1;
  }
  if (s.count >= kMaxClasses) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Max number of component classes exceeded", fn_name);
    return -1;
  }
  // A record left by a failed registration is overwritten.
  s.records.resize(static_cast<size_t>(s.count));
  // The vector now holds count + 1 records, which is what lets ui_class_record_at find this one
  // during the set-up.
  s.records.emplace_back();
  {
    ui_class_record& record = s.records.back();
    // 0xFF marks an action without a trail bit. The array has no initializer of its own, so it
    // must be filled here.
    std::memset(record.trail_map, 0xFF, sizeof record.trail_map);
    // Only the pointer is kept, so the name must live as long as the record does.
    record.name = name;
    record.id = class_id;
  }
  const DBHandle key = db_add_subkey(parent, name, DB_STORAGE_PLAIN);
  if (key == DB_HANDLE_ERROR) return -1;
  int type = 0;
  if (_ui_krn_attr_type_number(UI_class_id_Attr, &type) != 0) return -1;
  // The id has to be on the key before any provider runs, because the functions that fill the
  // class's lists start from the key and read the id to find the record.
  if (db_add_value(key, UI_class_id_Attr, type, cls_int(class_id), 0) == DB_HANDLE_ERROR) return -1;
  if (fn != nullptr) {
    // The set-ups may add to the class's lists, which look the record up
    // by id; they fill copies that go into the record afterwards.
    ui_class_part_a a{};
    ui_class_part_b b{};
    ui_instance_methods m{};
    int set_up = s.superclass != nullptr ? s.superclass(key, &a, &b, &m) : 0;
    // A superclass provider that returns -1 keeps the class's own provider from running.
    if (set_up != -1) set_up = fn(key, &a, &b, &m);
    // Fetched again by id, after the providers have run. The structures are stored even if the
    // set-up failed; the failure is returned just below.
    ui_class_record& record = s.records[static_cast<size_t>(class_id)];
    record.part_a = a;
    record.part_b = b;
    record.methods = m;
    if (set_up == -1) return -1;
    if (_ui_genclass_geometry_attrs(key) == -1) return -1;
    if (_ui_genclass_default_attrs(key) == -1) return -1;
    // The record already holds its parts at this point, but the class is not counted yet, so
    // queries that start from the key, such as _ui_krn_get_part_a, still give null inside
    // init_class.
    if (a.init_class != nullptr && a.init_class(key, class_id) == -1) return -1;
  }
  // Setting the key and raising the count together is what publishes the class.
  s.records[static_cast<size_t>(class_id)].class_key = key;
  ++s.count;
  return 0;
}

int _ui_krn_init_classes() {
  class_db_state& s = cls();
  const ui_builtin_class* rows = ui_builtin_class_rows();
  std::vector<const ui_builtin_class*> order;
  for (int i = 0; i < UI_BUILTIN_CLASSES; ++i) order.push_back(&rows[i]);
  // Registration demands ids in step with the count, so the rows may stand in any order in the
  // table and are sorted here. Two rows with the same id would make the second one fail.
  std::stable_sort(order.begin(), order.end(),
                   [](const ui_builtin_class* x, const ui_builtin_class* y) { return x->id < y->id; });
  int result = 0;
  for (const ui_builtin_class* row : order) {
    const ui_get_methods_fn fn = row->id < UI_BUILTIN_CLASSES ? s.providers[row->id] : nullptr;
    if (_ui_krn_add_class(s.parent, row->name, row->id, fn) != 0) {
      // The classes added before the failure stay registered, and the steps below still run for
      // them; the caller learns of the failure from the result.
      result = -1;
      break;
    }
  }
  s.keyclasses.assign(static_cast<size_t>(s.count), {UI_NO_KEYCLASS, UI_NO_KEYCLASS});
  for (const ui_builtin_class* row : order) {
    // Rows at and after a failed registration have no counted record to fill.
    if (row->id >= s.count) continue;
    ui_class_record& record = s.records[static_cast<size_t>(row->id)];
    cls_copy_row(*row, record);
    int keyclass = -1;
    const DBHandle key = db_subkey_by_index(s.parent, row->id);
    // Only a result of 1 together with an index of zero or more is recorded; otherwise the entry
    // stays UI_NO_KEYCLASS. The instance half of the pair is filled later through
    // _ui_krn_set_instance_keyclass.
    if (key != DB_HANDLE_ERROR && db_add_keyclass(key, &keyclass) == 1 && keyclass >= 0) {
      s.keyclasses[static_cast<size_t>(row->id)].second = static_cast<uint16_t>(keyclass);
    }
  }
  cls_make_desktop();
  return result;
}

int _ui_krn_add_appl_attrs(DBHandle class_key, const int* ids, int count) {
  return cls_add_ids("_ui_krn_add_appl_attrs", class_key, ids, count, true, &ui_class_record::appl_attrs);
}

// Reports success even when the key has no class, and raises no message in that case;
// _ui_krn_add_appl_attrs does both.
int _ui_krn_add_action_attrs(DBHandle class_key, const int* ids, int count) {
  cls_add_ids("_ui_krn_add_action_attrs", class_key, ids, count, false, &ui_class_record::operations);
  return 0;
}

// Gives each action without a bit the next free one and leaves existing bits alone. All checks
// come before the first write, so a refused call leaves the map as it was.
int _ui_krn_add_trail_actions(DBHandle class_key, const int* actions, int count) {
  static const char* const fn = "_ui_krn_add_trail_actions";
  ui_class_record* record = cls_of_class_key(fn, class_key, false);
  if (record == nullptr) return -1;
  // The map is indexed by action: an id outside the actions would write
  // past it.
  for (int i = 0; i < count; ++i) {
    if (actions[i] < 0 || actions[i] > kLastAction) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s: invalid action %d for class '%s'", fn, actions[i],
                    cls_key_name(class_key));
      return -1;
    }
  }
  // Bits are dealt out from 0 upwards here, so the number of mapped actions is also the next bit
  // to give.
  int used = 0;
  for (uint8_t bit : record->trail_map) used += bit != 0xFF ? 1 : 0;
  // Every requested action counts towards the limit, including those that already have a bit.
  if (count > 0 && used + count > UI_TRAIL_BITS) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Too many actions for class '%s'", fn, cls_key_name(class_key));
    return -1;
  }
  for (int i = 0; i < count; ++i) {
    uint8_t& entry = record->trail_map[actions[i]];
    // With two bits in use and the actions {10, 11}, where 10 is already mapped, 10 keeps its bit
    // and 11 receives bit 2.
    if (entry == 0xFF) entry = static_cast<uint8_t>(used++);
  }
  return 0;
}

// The caller's order decides the bits: {12, 40} gives action 12 bit 0 and action 40 bit 1. An
// action listed twice ends with the later position.
int _ui_krn_set_trail_actions(DBHandle class_key, const int* actions, int count) {
  static const char* const fn = "_ui_krn_set_trail_actions";
  ui_class_record* record = cls_of_class_key(fn, class_key, false);
  if (record == nullptr) return -1;
  if (count > UI_TRAIL_BITS) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Too many actions for class '%s'", fn, cls_key_name(class_key));
    return -1;
  }
  // The map is indexed by action: an id outside the actions would write
  // past it.
  for (int i = 0; i < count; ++i) {
    if (actions[i] < 0 || actions[i] > kLastAction) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s: invalid action %d for class '%s'", fn, actions[i], cls_key_name(class_key));
      return -1;
    }
  }
  for (int i = 0; i < count; ++i) record->trail_map[actions[i]] = static_cast<uint8_t>(i);
  return 0;
}

int _ui_krn_trail_action_valid(int class_id, int action) { return _ui_krn_trail_bit(class_id, action) >= 0 ? 1 : 0; }

// Returns 0 even when the key has no class. The dependencies stay ascending by attribute and
// partners ascending within each; a partner that is already there keeps the flag it was first
// given.
int _ui_krn_add_attr_dependency(DBHandle class_key, int attribute, int partner, int flag) {
  ui_class_record* record = cls_of_class_key("_ui_krn_add_attr_dependency", class_key, true);
  if (record == nullptr) return 0;
  auto& deps = record->dependencies;
  auto it = std::find_if(deps.rbegin(), deps.rend(),
                         [&](const ui_attr_dependency& d) { return d.attribute == attribute; });
  ui_attr_dependency* dep = nullptr;
  if (it != deps.rend()) {
    dep = &*it;
  } else {
    const auto at = std::lower_bound(deps.begin(), deps.end(), attribute,
                                     [](const ui_attr_dependency& d, int a) { return d.attribute < a; });
    dep = &*deps.insert(at, ui_attr_dependency{attribute, {}, {}});
  }
  const auto at = std::lower_bound(dep->partners.begin(), dep->partners.end(), partner);
  if (at == dep->partners.end() || *at != partner) {
    // The position is taken as a number before the insertion, which invalidates the iterator. The
    // same position is then used for the flag, keeping the two vectors parallel.
    const auto place = at - dep->partners.begin();
    dep->partners.insert(at, partner);
    dep->flags.insert(dep->flags.begin() + place, flag);
  }
  // Help texts, and labels below, can also be given as message ids, so the attribute with the ids
  // is made a partner under the same attribute.
  if (partner == UI_item_help_text_Attr)
    _ui_krn_add_attr_dependency(class_key, attribute, UI_item_help_text_msg_ids_Attr, 0);
  if (partner == UI_labels_Attr)
    _ui_krn_add_attr_dependency(class_key, attribute, UI_labels_msg_ids_Attr, 0);
  return 0;
}

// The list handed out is the record's own storage: it must not be freed, and adding a partner or
// registering a class can invalidate it. A result of 0 covers both an unknown class and an
// attribute without partners.
int _ui_krn_attr_dependents(DBHandle key, int attribute, const int** partners) {
  if (partners != nullptr) *partners = nullptr;
  const ui_class_record* record = cls_registered(key);
  if (record == nullptr) return 0;
  for (const ui_attr_dependency& d : record->dependencies) {
    if (d.attribute != attribute) continue;
    if (partners != nullptr) *partners = d.partners.data();
    return static_cast<int>(d.partners.size());
  }
  return 0;
}

// The search runs from the highest attribute down, so a partner listed under both 3 and 7 leads to
// 7. The flag is written only when a match is found.
int _ui_krn_attr_master(DBHandle key, int attribute, int* flag) {
  const ui_class_record* record = cls_registered(key);
  if (record == nullptr) return UI_ATTR_LIST_END;
  for (auto d = record->dependencies.rbegin(); d != record->dependencies.rend(); ++d) {
    for (size_t i = 0; i < d->partners.size(); ++i) {
      if (d->partners[i] != attribute) continue;
      if (flag != nullptr) *flag = d->flags[i];
      return d->attribute;
    }
  }
  return UI_ATTR_LIST_END;
}

// ---- Queries ------------------------------------------------------------------------

int _ui_krn_class_count() { return cls().count; }

int _ui_krn_get_class_id(DBHandle key) { return cls_read_class_id(key); }

const char* _ui_krn_get_type_name(DBHandle key) {
  const ui_class_record* record = cls_registered(key);
  return record != nullptr ? record->name : nullptr;
}

DBHandle _ui_krn_get_class_key(DBHandle key) {
  const ui_class_record* record = cls_registered(key);
  return record != nullptr ? record->class_key : DB_HANDLE_ERROR;
}

// Takes the id as a position under the parent, which holds because classes are added in id order.
DBHandle _ui_krn_class_key_by_id(int class_id) {
  return cls().parent == DB_HANDLE_ERROR ? DB_HANDLE_ERROR : db_subkey_by_index(cls().parent, class_id);
}

DBHandle _ui_krn_class_key_by_name(const char* name) {
  return cls().parent == DB_HANDLE_ERROR ? DB_HANDLE_ERROR : db_subkey_by_name(cls().parent, name);
}

int _ui_krn_class_id_by_name(const char* name) {
  const DBHandle key = _ui_krn_class_key_by_name(name);
  return key == DB_HANDLE_ERROR ? -1 : cls_read_class_id(key);
}

// The argument carries either an id or a name. A value below the count is an id, so with 40
// classes the word 5 means class 5, and null means class 0; anything else is read as a string and
// must point to one.
int _ui_krn_class_id_of(const void* id_or_name) {
  const class_db_state& s = cls();
  const uintptr_t word = reinterpret_cast<uintptr_t>(id_or_name);
  if (word < static_cast<uintptr_t>(s.count)) return static_cast<int>(word);
  const char* name = static_cast<const char*>(id_or_name);
  // The most recently added class wins if two share a name.
  for (int i = s.count - 1; i >= 0; --i) {
    if (std::strcmp(s.records[static_cast<size_t>(i)].name, name) == 0) return i;
  }
  return -1;
}

DBHandle _ui_krn_first_class(const char** name) {
  const DBHandle key = cls().parent == DB_HANDLE_ERROR ? DB_HANDLE_ERROR : db_first_subkey(cls().parent);
  if (name != nullptr) *name = key == DB_HANDLE_ERROR ? nullptr : db_key_name(key);
  return key;
}

// Points into the live record, so a change made through it applies to the class as a whole.
ui_instance_methods* _ui_krn_get_methods(DBHandle key) {
  ui_class_record* record = cls_registered(key);
  return record != nullptr ? &record->methods : nullptr;
}

const ui_class_part_a* _ui_krn_get_part_a(DBHandle key) {
  const ui_class_record* record = cls_registered(key);
  return record != nullptr ? &record->part_a : nullptr;
}

const ui_class_part_b* _ui_krn_get_part_b(DBHandle key) {
  const ui_class_record* record = cls_registered(key);
  return record != nullptr ? &record->part_b : nullptr;
}

ui_method* _ui_krn_get_user_hooks(int class_id) {
  if (class_id < 0 || class_id >= cls().count) return nullptr;
  return cls().records[static_cast<size_t>(class_id)].methods.user_hooks;
}

int _ui_krn_class_category(int class_id) {
  if (class_id < 0 || class_id >= cls().count) return -1;
  return cls().records[static_cast<size_t>(class_id)].category;
}

int _ui_krn_child_class_allowed(int parent_id, int child_id) {
  if (parent_id < 0 || parent_id >= cls().count) return 0;
  const std::vector<int>& children = cls().records[static_cast<size_t>(parent_id)].children;
  if (children.empty()) return 0;
  // A child id of -1 asks whether the class accepts children at all.
  if (child_id == -1) return 1;
  return std::find(children.begin(), children.end(), child_id) != children.end() ? 1 : 0;
}

// Gives -1 for an unknown class and 0 with a null list for one without children. The list belongs
// to the record.
int _ui_krn_class_children(int class_id, const int** list) {
  if (list != nullptr) *list = nullptr;
  if (class_id < 0 || class_id >= cls().count) return -1;
  const std::vector<int>& children = cls().records[static_cast<size_t>(class_id)].children;
  if (list != nullptr && !children.empty()) *list = children.data();
  return static_cast<int>(children.size());
}

int _ui_krn_class_actions(int class_id, int** list) {
  if (list != nullptr) *list = nullptr;
  if (class_id < 0 || class_id >= cls().count) return -1;
  const std::vector<int16_t>& actions = cls().records[static_cast<size_t>(class_id)].actions;
  if (list != nullptr && !actions.empty()) {
    // Unlike the list of children, this is a fresh copy widened from 16 bits to int, and the
    // caller releases it with free.
    int* copy = static_cast<int*>(std::malloc(actions.size() * sizeof(int)));
    if (copy == nullptr) return -1;
    for (size_t i = 0; i < actions.size(); ++i) copy[i] = actions[i];
    *list = copy;
  }
  return static_cast<int>(actions.size());
}

// Go by the returned count; the pointer for an empty list need not be null and must not be read.
int _ui_krn_get_appl_attrs(DBHandle key, const int** list) {
  if (list != nullptr) *list = nullptr;
  const ui_class_record* record = cls_registered(key);
  if (record == nullptr) return -1;
  if (list != nullptr) *list = record->appl_attrs.data();
  return static_cast<int>(record->appl_attrs.size());
}

int _ui_krn_get_action_attr_list(DBHandle key, const int** list) {
  if (list != nullptr) *list = nullptr;
  const ui_class_record* record = cls_registered(key);
  if (record == nullptr) return -1;
  if (list != nullptr) *list = record->operations.data();
  return static_cast<int>(record->operations.size());
}

int _ui_krn_trail_bit(int class_id, int action) {
  // The action is checked before it indexes the map, so callers may pass any number and get -1 for
  // those outside the range.
  if (class_id < 0 || class_id >= cls().count || action < 0 || action > kLastAction) return -1;
  const uint8_t bit = cls().records[static_cast<size_t>(class_id)].trail_map[action];
  return bit == 0xFF ? -1 : bit;
}

uint16_t _ui_krn_instance_keyclass(DBHandle key) {
  const int id = cls_read_class_id(key);
  // Bounded by the length of the key class table and not by the count, as the table is sized in a
  // separate step after registration.
  if (id < 0 || id >= static_cast<int>(cls().keyclasses.size())) return UI_NO_KEYCLASS;
  return cls().keyclasses[static_cast<size_t>(id)].first;
}

int _ui_krn_set_instance_keyclass(DBHandle key, uint16_t keyclass) {
  const int id = cls_read_class_id(key);
  if (id < 0 || id >= static_cast<int>(cls().keyclasses.size())) return -1;
  cls().keyclasses[static_cast<size_t>(id)].first = keyclass;
  return 0;
}

uint16_t _ui_krn_class_keyclass(DBHandle key) {
  const int id = cls_read_class_id(key);
  if (id < 0 || id >= static_cast<int>(cls().keyclasses.size())) return UI_NO_KEYCLASS;
  return cls().keyclasses[static_cast<size_t>(id)].second;
}

DBHandle _ui_krn_get_desktop() { return cls().desktop; }
