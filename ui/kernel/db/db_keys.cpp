// The resource database's handle table and key tree: creation, deletion,
// renaming, reordering, reparenting, copying, paths and navigation.
#include <cstdarg>
#include <cstring>
#include <string_view>
#include <unordered_map>

#include "db_internal.h"
#include "rtlcore/memmgr.h"
#include "uikernel/uimsg.h"

// Keeps the tree as DBKey records stored by value in their parents' children arrays, while callers
// and the records' own parent links use handles that go through g_db_table. A record's address
// changes when its array grows, closes a gap or is reordered, so such steps end by repointing the
// table entries. Names lie in blocks of their own and are also listed in a multimap, which must
// change in step with them. db_initialize sets up table and root before anything else can work;
// db_terminate frees the tree while the keyclass layouts still exist.
db_entry* g_db_table = nullptr;
uint32_t g_db_entries = 0;  // entries handed out or chained so far

namespace {

constexpr uint32_t kTableStep = 1024;
constexpr uint32_t kTableMax = DB_INDEX_MASK;  // index 0xFFFFF is never valid
constexpr int kPathArea = 1024;
constexpr int kFirstChildren = 5;

uint32_t g_capacity = 0;  // entries allocated
// Head of the chain of free entries. It holds a whole handle, generation included, so
// db_handle_alloc can give it out as it stands; DB_HANDLE_ERROR means the chain is empty.
DBHandle g_free = DB_HANDLE_ERROR;
// The root sits outside every children array, so its address is fixed and &g_root serves as the
// test for it.
DBKey g_root{};
int g_version = -1;
// Shared by all db_key_path calls: each one overwrites the text returned before.
char g_path_text[kPathArea + 1];
DBHandle g_copy_root = DB_HANDLE_ERROR;  // key made by the top-level db_copy
// Nesting of db_copy calls; above zero, g_copy_root names the copy that must not be copied again.
int g_copy_depth = 0;

// Every key but the root by its name: a dialog's build asks, for each of
// its hundreds of components, whether the name is in the device's tree
// already and which sibling bears it. The views point at the keys' own
// names, so an entry goes before its name does. Made on first use and
// never destroyed: keys may be made before, and freed while the program ends.
using name_index = std::unordered_multimap<std::string_view, DBHandle>;
name_index& name_entries() {
  static name_index* const names = new name_index;
  return *names;
}
// Below this many children a scan of the siblings is cheaper than the
// hash; a name on this many keys or more sends a search under a key to the
// walk of its tree.
constexpr int kIndexedChildren = 8;

// Needs the key's name and handle set already. The name's bytes must not change while the entry
// exists, since the map hashes and compares through the view.
void db_index_add(const DBKey* key) { name_entries().emplace(std::string_view(key->name), key->handle); }

// Call it before the name is changed or freed, because the lookup reads the name's bytes. Several
// keys may share a name, so the handle picks out the one entry to erase.
void db_index_remove(const DBKey* key, DBHandle handle) {
  if (key->name == nullptr) return;
  auto [it, end] = name_entries().equal_range(std::string_view(key->name));
  for (; it != end; ++it) {
    if (it->second == handle) {
      name_entries().erase(it);
      return;
    }
  }
}

int db_children_capacity(const DBKey* key) {
  return key->children != nullptr
             ? static_cast<int>(memmgr_block_size(key->children) / sizeof(DBKey))
             : 0;
}

// Copies the characters without the terminator and so relies on getmem returning zeroed memory for
// the last byte. The caller owns the block.
char* db_copy_name(const char* name) {
  const size_t length = std::strlen(name);
  auto* copy = static_cast<char*>(getmem(length + 1));
  std::memcpy(copy, name, length);
  return copy;
}

// Both ends are included, so from > to does nothing, as when db_unlink takes out the last child.
// Position and table entry are set together because a shifted record makes both stale.
void db_repoint_range(DBKey* parent, int from, int to) {
  for (int i = from; i <= to; ++i) {
    parent->children[i].position = i;
    db_repoint(&parent->children[i]);
  }
}

// Frees a key's subtree, values, children array and name; releases its
// handle when asked.
void db_free_key(DBKey* key, bool release) {
  db_forget_stale(key->handle);
  // No record shifts during this loop: closing the gap in the parent's array is db_unlink's work,
  // done by the caller for the top key alone.
  for (int i = 0; i < key->child_count; ++i) db_free_key(&key->children[i], true);
  db_free_values(key);
  freemem_clear(&key->children);
  key->child_count = 0;
  // The index entry views the name, so it goes before the block does. The root was never entered.
  if (key != &g_root) db_index_remove(key, key->handle);
  freemem_clear(&key->name);
  // Not asked for only when db_terminate frees the root, as the whole table goes right after.
  if (release) db_handle_release(key->handle);
}

// Takes the record at position out of its parent's children.
void db_unlink(DBKey* parent, int position) {
  // With 5 children and position 1, after is 3: records 2 to 4 move down to 1 to 3, slot 4 is
  // zeroed and records 1 to 3 are repointed. The record taken out is overwritten, so what it owned
  // must have been freed or handed on before.
  const int after = parent->child_count - position - 1;
  if (after > 0) {
    std::memmove(&parent->children[position], &parent->children[position + 1],
                 static_cast<size_t>(after) * sizeof(DBKey));
  }
  --parent->child_count;
  std::memset(&parent->children[parent->child_count], 0, sizeof(DBKey));
  db_repoint_range(parent, position, parent->child_count - 1);
}

// to is the position the record has in the end. Moving 1 to 3 shifts records 2 and 3 down to 1 and
// 2, then repoints 1 to 3; records outside that range keep their places.
void db_move_record(DBKey* parent, int from, int to) {
  if (from == to) return;
  DBKey moving = parent->children[from];
  if (from < to) {
    std::memmove(&parent->children[from], &parent->children[from + 1],
                 static_cast<size_t>(to - from) * sizeof(DBKey));
  } else {
    std::memmove(&parent->children[to + 1], &parent->children[to],
                 static_cast<size_t>(from - to) * sizeof(DBKey));
  }
  parent->children[to] = moving;
  db_repoint_range(parent, from < to ? from : to, from < to ? to : from);
}

bool db_where_is_valid(int where) {
  if (where == DB_BEFORE || where == DB_AFTER) return true;
  db_report("%s - Invalid value for insert <%d>, must be %s (%d) or %s (%d)", "DB: db_move_key",
            where, "DB_BEFORE", DB_BEFORE, "DB_AFTER", DB_AFTER);
  return false;
}

// Walks from maybe_descendant up the parent handles to the root. A key counts as inside itself, so
// a caller that wants true descendants must test for that apart.
bool db_is_inside(DBHandle key, DBHandle maybe_descendant) {
  for (DBKey* k = db_key_record(maybe_descendant); k != nullptr; k = db_key_record(k->parent)) {
    if (k->handle == key) return true;
    if (k->parent == DB_HANDLE_ERROR) break;
  }
  return false;
}

}  // namespace

int db_report(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int r = _ui_msg_verror(UI_MSG_INTERNAL, format, args);
  va_end(args);
  return r;
}

// ---- Handle table -----------------------------------------------------------

DBKey* db_key_at_index(uint32_t index) { return db_key_at_index_inline(index); }

DBKey* db_key_record(DBHandle key) { return db_key_record_inline(key); }

// Must follow every change of a key record's address, or its handle would lead to the old place.
// The entry's kind and generation stay as they are.
void db_repoint(DBKey* key) { g_db_table[db_index_of(key->handle)].record = key; }

void db_value_repoint(DBValue* value) { g_db_table[db_index_of(value->handle)].record = value; }

DBValue* db_value_record(DBHandle value) {
  // A classed handle carries a key's index and a value number, not the index of a value's own
  // entry, so it cannot be looked up here.
  if (g_db_table == nullptr || db_is_classed(value)) return nullptr;
  const uint32_t index = db_index_of(value);
  if (index >= g_db_entries || g_db_table[index].kind != DB_KIND_VALUE) return nullptr;
  return static_cast<DBValue*>(g_db_table[index].record);
}

// Takes the entry freed last, if there is one, else a new one from the end of the table. The
// record's address is stored at once, so a caller that moves the record later must repoint it.
// Gives DB_HANDLE_ERROR when the database is not started or the table cannot grow.
DBHandle db_handle_alloc(int kind, void* record) {
  if (g_db_table == nullptr) return DB_HANDLE_ERROR;
  if (g_free != DB_HANDLE_ERROR) {
    const DBHandle handle = g_free;
    db_entry& e = g_db_table[db_index_of(handle)];
    g_free = e.next_free;
    e.kind = static_cast<uint16_t>(kind);
    e.record = record;
    return handle;
  }
  // At this limit the last index given out is 0xFFFFE.
  if (g_db_entries >= kTableMax) {
    db_report("DB: db_handle_alloc - handle table full");
    return DB_HANDLE_ERROR;
  }
  if (g_db_entries == g_capacity) {
    // Whole steps of 1,024 entries, half the table at a time once it is
    // large, so that a big database does not copy its table at every step.
    uint32_t step = g_capacity / 2 / kTableStep * kTableStep;
    // With 10,240 entries the half is 5,120, five whole steps; with 1,024 it rounds down to 0 and
    // a single step is taken.
    if (step < kTableStep) step = kTableStep;
    // Cuts the last step short so that the capacity ends at kTableMax exactly.
    if (step > kTableMax - g_capacity) step = kTableMax - g_capacity;
    auto* grown = static_cast<db_entry*>(
        relocmem(g_db_table, static_cast<size_t>(g_capacity + step) * sizeof(db_entry)));
    if (grown == nullptr) {
      db_report("DB: db_handle_alloc - handle table full");
      return DB_HANDLE_ERROR;
    }
    std::memset(grown + g_capacity, 0, step * sizeof(db_entry));
    g_db_table = grown;
    g_capacity += step;
  }
  const uint32_t index = g_db_entries++;
  g_db_table[index] = db_entry{static_cast<uint16_t>(kind), 0, {record}};
  // A new entry has generation 0, so its handle is just its index.
  return index;
}

// Steps the generation and puts the entry at the head of the free chain, so it is the next one
// given out. Releasing handle 5 at generation 0 makes 0x00100005 the next handle for that entry.
// The count wraps at 2048 to fit the 11 bits that db_generation_of reads.
void db_handle_release(DBHandle handle) {
  const uint32_t index = db_index_of(handle);
  db_entry& e = g_db_table[index];
  e.kind = DB_KIND_FREE;
  e.generation = static_cast<uint16_t>((e.generation + 1) % 2048);
  e.next_free = g_free;
  g_free = (static_cast<uint32_t>(e.generation) << 20) | index;
}

// Compares the generation too: once handle 5 is released its entry stands at generation 1, so 5
// fails here although the entry may hold a key again. Classed handles name values and fail as
// well.
int db_key_is_valid(DBHandle handle) {
  if (handle == DB_HANDLE_ERROR || db_is_classed(handle) || g_db_table == nullptr) return 0;
  const uint32_t index = db_index_of(handle);
  if (index == DB_INDEX_MASK || index >= g_db_entries) return 0;
  const db_entry& e = g_db_table[index];
  return e.kind == DB_KIND_KEY && e.generation == db_generation_of(handle) ? 1 : 0;
}

// ---- Start and end ----------------------------------------------------------

int db_initialize(int version) {
  // Starting again discards the whole previous tree.
  if (g_db_table != nullptr) db_terminate();
  g_db_table = static_cast<db_entry*>(getmem(kTableStep * sizeof(db_entry)));
  g_capacity = kTableStep;
  // All 1,024 entries count as handed out, because entry 0 is the root's and entries 1 to 1,023
  // are chained below. The table grows only once that chain is used up.
  g_db_entries = kTableStep;
  for (uint32_t i = 1; i < kTableStep; ++i) {
    // next_free holds a handle; at generation 0 that equals the index.
    g_db_table[i].next_free = i + 1 < kTableStep ? i + 1 : DB_HANDLE_ERROR;
  }
  g_free = 1;
  g_root = DBKey{};
  g_root.handle = DB_ROOT_KEY;
  // The root gets a name block of its own so that renaming and freeing can treat it like any other
  // key's.
  g_root.name = db_copy_name("");
  g_root.parent = DB_HANDLE_ERROR;
  g_root.storage = DB_PLAIN_KEY;
  g_root.position = -1;
  g_db_table[0].kind = DB_KIND_KEY;
  g_db_table[0].record = &g_root;
  db_keyclass_reset();
  g_version = version;
  return 1;
}

int db_terminate() {
  if (g_db_table == nullptr) return 1;
  // Values first: a keyclass key's block needs its keyclass to be freed.
  db_free_key(&g_root, false);
  // The table goes after the tree, since freeing the keys releases their handles into it.
  freemem_clear(&g_db_table);
  name_entries().clear();
  g_db_entries = g_capacity = 0;
  g_free = DB_HANDLE_ERROR;
  g_root = DBKey{};
  db_keyclass_reset();
  return 1;
}

// Gives -1 until the first db_initialize; db_terminate leaves the last version in place.
int db_compiled_version() { return g_version; }

// ---- Creating ---------------------------------------------------------------

int db_name_is_valid(const char* name) {
  if (name == nullptr || *name == '\0') {
    db_report("DB: db_name_is_valid - Name '%s' is reserved", name != nullptr ? name : "");
    return 0;
  }
  // db_key_by_name splits paths at the slash, so a key with one in its name could not be reached
  // by path.
  if (std::strchr(name, '/') != nullptr) {
    db_report("DB: db_name_is_valid - Name '%s' contains delimiter character", name);
    return 0;
  }
  return 1;
}

// Appends a key to the parent's children. A capacity above zero makes room for that many children
// in advance; otherwise the array comes with the first child. The name is not compared with the
// siblings', so duplicates can exist, and lookups by name give the first of them.
DBHandle db_new_key(DBHandle parent, const char* name, int storage, int capacity) {
  if (db_name_is_valid(name) == 0) return DB_HANDLE_ERROR;
  DBKey* p = db_key_record(parent);
  if (p == nullptr) {
    db_report("DB: db_new_key - parent is not a key handle (%08x)", parent);
    return DB_HANDLE_ERROR;
  }
  const db_keyclass* kc = nullptr;
  if (storage != DB_STORAGE_PLAIN && storage != DB_STORAGE_DIRECT) {
    kc = db_keyclass_at(storage);
    if (kc == nullptr) {
      db_report("DB: db_new_key - invalid keyclass %d", storage);
      return DB_HANDLE_ERROR;
    }
  }
  const int room = db_children_capacity(p);
  bool moved = false;
  if (p->child_count == room) {
    // A full array of 40 asks for 40 + 5 + 4 = 49 records, so the added room grows with the array;
    // the first child makes room for 5.
    const int grown = p->children != nullptr ? p->child_count + 5 + room / 10 : kFirstChildren;
    DBKey* old = p->children;
    auto* children =
        static_cast<DBKey*>(relocmem(p->children, static_cast<size_t>(grown) * sizeof(DBKey)));
    if (children == nullptr) {
      db_report("DB: db_new_key - failed to grow the children of <%s>", p->name);
      return DB_HANDLE_ERROR;
    }
    // The block may hold more records than were asked for, so the tail is zeroed up to its real
    // end.
    const int now = static_cast<int>(memmgr_block_size(children) / sizeof(DBKey));
    std::memset(children + p->child_count, 0,
                static_cast<size_t>(now - p->child_count) * sizeof(DBKey));
    p->children = children;
    // When the array has moved, the siblings' table entries still point at the old block.
    // Grandchildren need nothing, as they refer to their parent by handle.
    moved = old != children;
  }
  DBKey* k = &p->children[p->child_count];
  const DBHandle handle = db_handle_alloc(DB_KIND_KEY, k);
  if (handle == DB_HANDLE_ERROR) {
    // The array has moved although no key was added, so the siblings are repointed on this path
    // too.
    if (moved) db_repoint_range(p, 0, p->child_count - 1);
    return DB_HANDLE_ERROR;
  }
  *k = DBKey{};
  k->handle = handle;
  k->name = db_copy_name(name);
  k->parent = p->handle;
  k->position = p->child_count;
  db_index_add(k);
  if (capacity > 0) k->children = static_cast<DBKey*>(getmem(capacity * sizeof(DBKey)));
  if (kc == nullptr) {
    k->storage = storage == DB_STORAGE_PLAIN ? DB_PLAIN_KEY : DB_DIRECT_KEY;
  } else {
    k->storage = static_cast<uint16_t>(storage);
    // One block holds all the values, sized by the keyclass. value_count is the layout's count
    // from the start, not a count of values set so far.
    k->values = getmem(kc->data_size);
    k->value_count = static_cast<int16_t>(kc->value_count);
  }
  ++p->child_count;
  if (moved) db_repoint_range(p, 0, p->child_count - 1);
  return handle;
}

DBHandle db_add_subkey(DBHandle parent, const char* name, int storage) {
  return db_new_key(parent, name, storage, -1);
}

DBHandle db_add_key(const char* path, const char* name, int storage) {
  if (path == nullptr) {
    _ui_msg_error(0x8000000, "DB: db_add_key - No path given");
    return DB_HANDLE_ERROR;
  }
  const DBHandle parent = db_key_by_name(path);
  if (parent == DB_HANDLE_ERROR) {
    db_report("DB: db_add_key - Path given does not exist <%s>", path);
    return DB_HANDLE_ERROR;
  }
  const DBHandle key = db_add_subkey(parent, name, storage);
  if (key == DB_HANDLE_ERROR) {
    db_report("DB: db_add_key - failed to add key <%s>, at path <%s>", name != nullptr ? name : "",
              path);
  }
  return key;
}

// ---- Deleting, renaming, moving ---------------------------------------------

int db_del_key(DBHandle key) {
  DBKey* k = db_key_record(key);
  if (k == nullptr) {
    db_report("DB: db_del_key - handle is not a key handle (%08x)", key);
    return 0;
  }
  if (k == &g_root) {
    db_report("DB: db_del_key - Cannot delete root key");
    return 0;
  }
  DBKey* parent = db_key_record(k->parent);
  const int position = k->position;
  // db_free_key leaves the emptied record in place, and db_unlink then closes the gap. In the
  // reverse order k would already point at the next sibling. The parent pointer stays good, since
  // freeing below k moves no record above it.
  db_free_key(k, true);
  db_unlink(parent, position);
  return 1;
}

int db_rename_key_name(DBHandle key, const char* name) {
  DBKey* k = db_key_record(key);
  if (k == nullptr) {
    db_report("DB: db_rename_key_name - handle is not a key handle (%08x)", key);
    return 0;
  }
  if (name == nullptr) {
    db_report("DB: db_rename_key_name - No name given");
    return 0;
  }
  const size_t length = std::strlen(name);
  const bool indexed = k != &g_root;
  // The index entry views the bytes changed below, so it is taken out first and added again once
  // the new name stands.
  if (indexed) db_index_remove(k, key);
  // A shorter name is written over the old one, with memmove because name may point into it.
  // Otherwise the copy is made before the old block is freed, for the same reason.
  if (length < std::strlen(k->name)) {
    std::memmove(k->name, name, length + 1);
  } else {
    char* copy = db_copy_name(name);
    freemem(k->name);
    k->name = copy;
  }
  if (indexed) db_index_add(k);
  return 1;
}

// Moves a key with its subtree by making a second node under the new parent, handing it the
// children array and the old handle, then dropping the old record. Handles to the key that callers
// hold stay good, because key still names the node.
int db_reparent_key(DBHandle key, DBHandle parent) {
  DBKey* k = db_key_record(key);
  if (k == nullptr || k == &g_root) {
    db_report("%s: handle is not a key that can move (%08x)", "db_reparent_key", key);
    return 0;
  }
  if (k->parent == parent) {
    db_report("%s: new parent and existing parent are the same", "db_reparent_key");
    return 0;
  }
  // A key under its own subtree would lose its way back to the root.
  if (db_is_inside(key, parent)) {
    db_report("%s: new parent is the key itself or inside its subtree", "db_reparent_key");
    return 0;
  }
  // The storage codes of a record are turned back into the arguments that ask for them; a keyclass
  // index passes unchanged.
  const DBHandle copy = db_copy_node(parent, k->name, k->storage == DB_PLAIN_KEY    ? DB_STORAGE_PLAIN
                                                      : k->storage == DB_DIRECT_KEY ? DB_STORAGE_DIRECT
                                                                                    : k->storage,
                                     key);
  if (copy == DB_HANDLE_ERROR || db_key_record(copy) == nullptr) {
    db_report("%s: failed to copy node", "db_reparent_key");
    return 0;
  }
  k = db_key_record(key);  // adding the copy may have moved the old record
  DBKey* c = db_key_record(copy);
  freemem(c->children);  // the room made for the copy's own children
  // The children's records stay in the same block, so their table entries need no change, and
  // their parent links hold key, which the copy is about to take over.
  c->children = k->children;
  c->child_count = k->child_count;
  k->children = nullptr;
  k->child_count = 0;
  // The copy takes the key's handle, and the name entries follow.
  db_index_remove(c, copy);
  // Entries are found by name and handle, so both go before c takes its new handle and before k's
  // name is freed.
  db_index_remove(k, key);
  c->handle = key;
  db_index_add(c);
  db_repoint(c);
  db_handle_release(copy);
  // The old record goes as a deleted key would, but its handle stays with the copy.
  DBKey* old_parent = db_key_record(k->parent);
  const int position = k->position;
  db_free_values(k);
  freemem_clear(&k->name);
  // If the new parent is a later sibling of the old record, it shifts here, and db_unlink repoints
  // it.
  db_unlink(old_parent, position);
  return 1;
}

int db_move_key(DBHandle parent, int where, const char* sibling, const char* child) {
  if (!db_where_is_valid(where)) return 0;
  if (child == nullptr) {
    db_report("DB: db_move_key - No name given");
    return 0;
  }
  DBKey* p = db_key_record(parent);
  if (p == nullptr) {
    db_report("DB: db_move_key - handle is not a key handle (%08x)", parent);
    return 0;
  }
  int m = -1;
  int s = -1;
  for (int i = 0; i < p->child_count; ++i) {
    const char* name = p->children[i].name;
    // The order of the tests matters when child and sibling are the same name: the first match
    // becomes m, and only a second child of that name can become s.
    if (m < 0 && std::strcmp(name, child) == 0) {
      m = i;
    } else if (s < 0 && sibling != nullptr && std::strcmp(name, sibling) == 0) {
      s = i;
    }
  }
  if (sibling != nullptr && s < 0) {
    db_report("DB: db_move_key - no such child <%s>", sibling);
    return 0;
  }
  if (m < 0) {
    db_report("DB: db_move_key - no such child <%s> to move", child);
    return 0;
  }
  int t;
  if (sibling == nullptr) {
    t = where == DB_BEFORE ? 0 : p->child_count - 1;
  } else if (where == DB_BEFORE) {
    // Taking the child out shifts those behind it down by one. Among A B C D, moving A before D
    // has m 0 and s 3, so A lands at 2; moving D before B has m 3 and s 1, so D lands at 1.
    t = s < m ? s : s - 1;
  } else {
    // The mirror case: D after A lands at 0 + 1 = 1, while A after C lands at 2, C's old place,
    // since C moves down to 1.
    t = s < m ? s + 1 : s;
  }
  db_move_record(p, m, t);
  return 1;
}

// Works with positions instead of names. to is where the record ends up; where decides only when
// to is -1, giving the front or the end.
int db_move_key_handle(DBHandle parent, int where, int to, int from) {
  if (!db_where_is_valid(where)) return 0;
  DBKey* p = db_key_record(parent);
  if (p == nullptr) {
    db_report("DB: db_move_key_handle - handle is not a key handle (%08x)", parent);
    return 0;
  }
  if (to == -1) to = where == DB_BEFORE ? 0 : p->child_count - 1;
  if (from < 0 || from >= p->child_count || to < 0 || to >= p->child_count) {
    db_report("DB: db_move_key_handle - position out of range (%d, %d of %d)", to, from,
              p->child_count);
    return 0;
  }
  db_move_record(p, from, to);
  return 1;
}

// ---- Navigation -------------------------------------------------------------

DBHandle db_key_by_name(const char* path) {
  if (path == nullptr || *path == '\0') {
    db_report("DB: db_key_by_name - No path given");
    return DB_HANDLE_ERROR;
  }
  // Paths start at the root with or without a leading slash, and runs of slashes count as one, so
  // a lone slash gives the root itself.
  DBKey* current = &g_root;
  if (g_db_table == nullptr) {
    db_report("DB: db_key_by_name - handle of given path is not a key handle (%08x)", DB_ROOT_KEY);
    return DB_HANDLE_ERROR;
  }
  const char* p = path;
  while (*p != '\0') {
    if (*p == '/') {
      ++p;
      continue;
    }
    size_t length = 0;
    while (p[length] != '\0' && p[length] != '/') ++length;
    if (length == 1 && p[0] == '.') {
      p += length;
      continue;
    }
    if (length == 2 && p[0] == '.' && p[1] == '.') {
      // Going up from the root stays at the root.
      if (current != &g_root) current = db_key_record(current->parent);
      p += length;
      continue;
    }
    DBKey* found = nullptr;
    for (int i = 0; i < current->child_count; ++i) {
      const char* name = current->children[i].name;
      // The path part is not terminated, so the check of name[length] is what keeps the part tab
      // from matching a child named tab_1. Among children of equal name the first wins.
      if (std::strncmp(name, p, length) == 0 && name[length] == '\0') {
        found = &current->children[i];
        break;
      }
    }
    if (found == nullptr) {
      db_report("DB: db_key_by_name - No such path <%s>", path);
      return DB_HANDLE_ERROR;
    }
    current = found;
    p += length;
  }
  return current->handle;
}

// Returns the key's own text, not a copy: it is good until the key is renamed or freed.
const char* db_key_name(DBHandle key) {
  DBKey* k = db_key_record(key);
  if (k == nullptr) {
    db_report("DB: db_key_name - handle is not a key handle (%08x)", key);
    return nullptr;
  }
  return k->name;
}

// Fills g_path_text from its end backwards, since the walk goes from the key up. For comp under
// UI, at goes from 1024 to 1020, 1019, 1017 and 1016, where the result /UI/comp starts. A path
// longer than 1,024 characters gives null without a message.
const char* db_key_path(DBHandle key) {
  DBKey* k = db_key_record(key);
  if (k == nullptr) {
    db_report("DB: db_key_path - handle is not a key handle (%08x)", key);
    return nullptr;
  }
  int at = kPathArea;
  g_path_text[at] = '\0';
  while (k != nullptr && k != &g_root && k->parent != DB_HANDLE_ERROR) {
    const int length = static_cast<int>(std::strlen(k->name));
    if (length + 1 > at) return nullptr;
    at -= length;
    std::memcpy(&g_path_text[at], k->name, static_cast<size_t>(length));
    g_path_text[--at] = '/';
    k = db_key_record(k->parent);
  }
  // Only the root leaves at untouched, as any other key adds at least a slash.
  if (at == kPathArea) g_path_text[--at] = '/';
  return &g_path_text[at];
}

// Gives -1 both for the root and for a bad handle, the latter with a message.
int db_key_index(DBHandle key) {
  DBKey* k = db_key_record(key);
  if (k == nullptr) {
    db_report("DB: db_key_index - handle is not a key handle (%08x)", key);
    return -1;
  }
  return k->position;
}

DBHandle db_parent_key(DBHandle key) {
  DBKey* k = db_key_record(key);
  if (k == nullptr) {
    db_report("DB: db_parent_key - handle is not a key handle (%08x)", key);
    return DB_HANDLE_ERROR;
  }
  return k->parent;
}

DBHandle db_first_subkey(DBHandle key) {
  DBKey* k = db_key_record(key);
  if (k == nullptr) {
    db_report("DB: db_first_subkey - handle is not a key handle (%08x)", key);
    return DB_HANDLE_ERROR;
  }
  return k->child_count > 0 ? k->children[0].handle : DB_HANDLE_ERROR;
}

DBHandle db_last_subkey(DBHandle key) {
  DBKey* k = db_key_record(key);
  if (k == nullptr) {
    db_report("DB: db_last_subkey - handle is not a key handle (%08x)", key);
    return DB_HANDLE_ERROR;
  }
  return k->child_count > 0 ? k->children[k->child_count - 1].handle : DB_HANDLE_ERROR;
}

// One step of a walk: start with previous as DB_HANDLE_ERROR and go on until that comes back,
// which at the end of the list happens without a message.
DBHandle db_next_subkey(DBHandle key, DBHandle previous) {
  if (previous == DB_HANDLE_ERROR) return db_first_subkey(key);
  DBKey* k = db_key_record(key);
  if (k == nullptr) {
    db_report("DB: db_next_subkey - handle is not a key handle (%08x)", key);
    return DB_HANDLE_ERROR;
  }
  DBKey* c = db_key_record(previous);
  if (c == nullptr) {
    db_report("DB: db_next_subkey - prev_handle is not a key handle (%08x)", previous);
    return DB_HANDLE_ERROR;
  }
  if (c->parent != key) {
    db_report("DB: db_next_subkey - handle is not the parent key of prev_handle");
    return DB_HANDLE_ERROR;
  }
  if (k->child_count == 0) return DB_HANDLE_ERROR;
  // A key knows its place among its parent's children: walking them all
  // stays linear.
  if (const int i = c->position; i >= 0 && i < k->child_count && k->children[i].handle == previous)
    return i + 1 < k->child_count ? k->children[i + 1].handle : DB_HANDLE_ERROR;
  db_report(
      "DB: db_next_subkey - Could not find prev_handle in the list of handle's \nsubkeys even "
      "though handle IS the parent of prev_handle - Weird !");
  return DB_HANDLE_ERROR;
}

DBHandle db_prev_subkey(DBHandle key, DBHandle next) {
  if (next == DB_HANDLE_ERROR) return db_last_subkey(key);
  DBKey* k = db_key_record(key);
  if (k == nullptr) {
    db_report("DB: db_prev_subkey - handle is not a key handle (%08x)", key);
    return DB_HANDLE_ERROR;
  }
  DBKey* c = db_key_record(next);
  if (c == nullptr) {
    db_report("DB: db_prev_subkey - next_handle is not a key handle (%08x)", next);
    return DB_HANDLE_ERROR;
  }
  if (k->child_count == 0) return DB_HANDLE_ERROR;
  if (c->parent != key) {
    db_report("DB: db_prev_subkey - handle is not the parent key of next_handle");
    return DB_HANDLE_ERROR;
  }
  if (const int i = c->position; i >= 0 && i < k->child_count && k->children[i].handle == next)
    return i > 0 ? k->children[i - 1].handle : DB_HANDLE_ERROR;
  db_report(
      "DB: db_prev_subkey - Could not find next_handle in the list of handle's\nsubkeys, even "
      "though handle IS the parent of next_handle - Weird !");
  return DB_HANDLE_ERROR;
}

// A negative position counts as 0. One past the end gives DB_HANDLE_ERROR without a message, which
// db_copy uses to end its loop.
DBHandle db_subkey_by_index(DBHandle key, int position) {
  DBKey* k = db_key_record(key);
  if (k == nullptr) {
    db_report("DB: %s - handle is not a key handle (%08x)", "db_subkey_by_index", key);
    return DB_HANDLE_ERROR;
  }
  if (position < 0) position = 0;
  return position < k->child_count ? k->children[position].handle : DB_HANDLE_ERROR;
}

namespace {

// strcmp(a, b) == 0, with the first two bytes compared in line: siblings'
// names mostly differ there.
inline bool db_same_name(const char* a, const char* b) {
  // The second bytes are read only when the first ones are equal and not the terminator, so
  // neither read goes past the end of its text.
  return a[0] == b[0] && (a[0] == '\0' || (a[1] == b[1] && std::strcmp(a, b) == 0));
}

// The position of the first child of k named name, or -1: through the
// name entries when k has many children and the name is not on more keys
// than k has children, else by a scan.
int db_child_position(const DBKey* k, const char* name) {
  if (k->child_count > kIndexedChildren) {
    auto [it, end] = name_entries().equal_range(std::string_view(name));
    int first = -1;
    int seen = 0;
    // Gives up after child_count + 1 entries: with 20 children and a name on 300 keys, 21 entries
    // are read before the scan below, of at most 20 names, takes over.
    for (; it != end && seen <= k->child_count; ++it, ++seen) {
      const DBKey* c = db_key_record_inline(it->second);
      // The multimap promises no order by position, so the lowest one is kept, matching what the
      // scan would find.
      if (c->parent == k->handle && (first < 0 || c->position < first)) first = c->position;
    }
    if (it == end) return first;
  }
  for (int i = 0; i < k->child_count; ++i) {
    if (db_same_name(k->children[i].name, name)) return i;
  }
  return -1;
}

}  // namespace

DBHandle db_subkey_by_name(DBHandle key, const char* name) {
  DBKey* k = db_key_record(key);
  if (k == nullptr) {
    db_report("DB: db_subkey_by_name - key_handle is not a key handle (%08x)", key);
    return DB_HANDLE_ERROR;
  }
  if (name == nullptr || *name == '\0') {
    db_report("DB: db_subkey_by_name - No name given");
    return DB_HANDLE_ERROR;
  }
  const int i = db_child_position(k, name);
  // A name that no child bears is not reported, unlike a bad handle or an empty name.
  return i >= 0 ? k->children[i].handle : DB_HANDLE_ERROR;
}

int db_subkey_index_by_name(DBHandle key, const char* name) {
  DBKey* k = db_key_record(key);
  if (k == nullptr) {
    db_report("DB: db_subkey_index_by_name - key_handle is not a key handle (%08x)", key);
    return -1;
  }
  if (name == nullptr || *name == '\0') {
    db_report("DB: db_subkey_index_by_name - No name given");
    return -1;
  }
  return db_child_position(k, name);
}

int db_num_subkeys(DBHandle key) { return db_key_record(key)->child_count; }

namespace {

// Depth first over the records themselves: a search of a whole resource
// tree per component would otherwise go through the handle table at every
// key.
const DBKey* db_descendant_named(const DBKey* k, const char* name) {
  // A child is tested before its subtree, and its subtree before the next sibling; k itself is not
  // tested.
  for (int i = 0; i < k->child_count; ++i) {
    const DBKey* c = &k->children[i];
    if (c->name != nullptr && db_same_name(c->name, name)) return c;
    if (const DBKey* below = db_descendant_named(c, name)) return below;
  }
  return nullptr;
}

}  // namespace

DBHandle db_descendant_by_name(DBHandle key, const char* name) {
  DBKey* k = db_key_record(key);
  if (k == nullptr) {
    db_report("DB: db_descendant_by_name - handle is not a key handle (%08x)", key);
    return DB_HANDLE_ERROR;
  }
  if (name == nullptr) return DB_HANDLE_ERROR;
  // Through the name entries when the name is on one key under k or none;
  // with more, the first in depth-first order is the search's to tell.
  auto [it, end] = name_entries().equal_range(std::string_view(name));
  const DBKey* only = nullptr;
  int inside = 0;
  // Stops after 8 entries of the name or at the second one found under key; the tree walk then
  // decides, unless the entries ran out with fewer than two found.
  for (int seen = 0; it != end && seen < kIndexedChildren && inside < 2; ++it, ++seen) {
    // db_is_inside counts key as inside itself, and only its descendants are wanted.
    if (db_is_inside(key, it->second) && it->second != key) {
      only = db_key_record_inline(it->second);
      ++inside;
    }
  }
  if (it == end && inside < 2) return only != nullptr ? only->handle : DB_HANDLE_ERROR;
  const DBKey* found = db_descendant_named(k, name);
  return found != nullptr ? found->handle : DB_HANDLE_ERROR;
}

int db_num_values(DBHandle key) { return db_key_record(key)->value_count; }

// ---- Copying a subtree --------------------------------------------------------

DBHandle db_copy(DBHandle parent, const char* name, DBHandle source) {
  // When the target lies inside the source, the new copy turns up among the children still to be
  // copied; skipping it keeps the recursion from copying the copy without end. The loop below
  // takes only DB_HANDLE_ERROR for a failure, so a skipped child does not stop it.
  if (source == DB_HANDLE_ERROR || (g_copy_depth > 0 && source == g_copy_root)) return 0;
  DBKey* s = db_key_record(source);
  if (s == nullptr) return 0;
  const int storage = s->storage == DB_PLAIN_KEY    ? DB_STORAGE_PLAIN
                      : s->storage == DB_DIRECT_KEY ? DB_STORAGE_DIRECT
                                                    : s->storage;
  // Adding the key can move records, so s is not used after this call and the loop works with
  // handles.
  const DBHandle copy = db_copy_node(parent, name, storage, source);
  if (copy == DB_HANDLE_ERROR) {
    const char* where = db_key_path(parent);
    db_report("DB: db_copy - Could not create target key <%s%c%s>", where != nullptr ? where : "",
              '/', name != nullptr ? name : "");
    return DB_HANDLE_ERROR;
  }
  const bool top = g_copy_depth == 0;
  // Only the outermost call sets and clears the guard; nested calls run under it.
  if (top) g_copy_root = copy;
  ++g_copy_depth;
  DBHandle result = copy;
  for (int i = 0;; ++i) {
    // Asked by position each time, since copies made in between can move or extend the source's
    // children.
    const DBHandle child = db_subkey_by_index(source, i);
    if (child == DB_HANDLE_ERROR) break;
    const char* child_name = db_key_name(child);
    if (db_copy(copy, child_name, child) == DB_HANDLE_ERROR) {
      db_report("DB: db_copy - Could not copy subkey <%s> to target", child_name);
      result = DB_HANDLE_ERROR;
      break;
    }
  }
  --g_copy_depth;
  if (top) g_copy_root = DB_HANDLE_ERROR;
  return result;
}
