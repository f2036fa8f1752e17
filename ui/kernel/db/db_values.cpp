// The resource database's values: adding, finding, reading, changing,
// resizing, copying and removing them on plain, direct and keyclass keys.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include <vector>

#include "db_internal.h"
#include "rtlcore/memmgr.h"
#include "rtlcore/xar.h"
#include "uikernel/uimsg.h"

namespace {

constexpr int kRecordGrowth = 4;
constexpr unsigned kPlainBit = 1;     // Int1 in a plain key's record: bit 0
constexpr unsigned kAllBits = 0xFF;   // through a classed handle: the whole byte

// Scratch buffers, each reused by the next call of its operation.
struct Scratch {
  // block and size change only once relocmem has succeeded, so a failed growth leaves the old
  // buffer in use. The buffer never shrinks. A pointer handed out from it is good until the next
  // call that takes from the same Scratch.
  void* block = nullptr;
  size_t size = 0;
  void* take(size_t need) {
    if (need > size) {
      void* grown = relocmem(block, need);
      if (grown == nullptr) return nullptr;
      block = grown;
      size = need;
    }
    return block;
  }
};
// Shared by db_inquire_value, db_inquire_values and db_inquire_value_copy: a result one of them
// returned from here is overwritten by the next call of any of the three.
Scratch g_inquire_scratch;
Scratch g_tscv_scratch;
Scratch g_copy_scratch;

DBValue* records_of(DBKey* key) { return static_cast<DBValue*>(key->values); }

// Storage is either one of the two markers or the id of a keyclass, which is what the callers pass
// to db_keyclass_at.
bool is_keyclass(const DBKey* key) {
  return key->storage != DB_PLAIN_KEY && key->storage != DB_DIRECT_KEY;
}

// Position of number among a plain key's records, or where it would go. The
// search starts at the number's own position, where dense numbers sit.
int find_position(DBKey* key, int number) {
  // Works only while the records lie in ascending number order. With numbers 0, 1, 2, 5 a search
  // for 2 hits at the first probe. A search for 3 probes position 3 (5, too high), then 1, then 2,
  // and returns 3, the place where 3 would be inserted.
  DBValue* v = records_of(key);
  int lo = 0;
  int hi = key->value_count;
  int probe = number < hi ? number : (lo + hi) / 2;
  while (lo < hi) {
    if (v[probe].number < number) {
      lo = probe + 1;
    } else if (v[probe].number > number) {
      hi = probe;
    } else {
      return probe;
    }
    probe = (lo + hi) / 2;
  }
  return lo;
}

DBValue* find_record(DBKey* key, int number) {
  if (key->value_count == 0 || key->values == nullptr) return nullptr;
  const int at = find_position(key, number);
  // The position may be one past the last record, or that of a larger number, so both the bound
  // and the number are checked. The pointer holds only until the records array next changes.
  return at < key->value_count && records_of(key)[at].number == number ? &records_of(key)[at] : nullptr;
}

// A plain key's value handles lead to the address of their record. Whenever records shift or the
// array moves, the handles of the records concerned must be led to the new addresses, and
// value_count must already be right, since it ends the loop.
void repoint_records(DBKey* key, int from) {
  DBValue* v = records_of(key);
  for (int i = from; i < key->value_count; ++i) db_value_repoint(&v[i]);
}

// Integer types read into an int; the others into the type's own bytes.
bool is_integer(int type) {
  return type == DB_TYPE_INT32 || type == DB_TYPE_INT1 || type == DB_TYPE_INT8 ||
         type == DB_TYPE_INT16 || type == DB_TYPE_INT_ARRAY || type == DB_TYPE_INT1_ARRAY;
}

// Integer and flag arrays both give INT32 because their elements are read out as an int; scalar
// and text types come back unchanged.
int element_type(int type) {
  switch (type) {
    case DB_TYPE_INT_ARRAY:
    case DB_TYPE_INT1_ARRAY: return DB_TYPE_INT32;
    case DB_TYPE_FLOAT_ARRAY: return DB_TYPE_FLOAT;
    case DB_TYPE_ASCII_ARRAY: return DB_TYPE_ASCII;
    case DB_TYPE_WCHAR_ARRAY: return DB_TYPE_WCHAR;
    case DB_TYPE_VOID_ARRAY: return DB_TYPE_VOID;
    default: return type;
  }
}

// The slot's bytes hold a pointer, for text values as well as for arrays. It is copied out with
// memcpy because a slot is addressed as plain bytes and need not be aligned for a pointer.
void* array_of(const db_slot& s) {
  void* array;
  std::memcpy(&array, s.at, sizeof array);
  return array;
}

// Needed after every xar call that may have moved the array: those calls update only the local
// pointer, and without this the slot would go on naming the old block.
void set_array(const db_slot& s, void* array) { std::memcpy(s.at, &array, sizeof array); }

template <typename C>
C* dup_text(const C* text) {
  // Length is counted in characters and the terminator is added afterwards: a two-character
  // char16_t text takes 3 units, 6 bytes. The copy comes from getmem and belongs to whoever
  // receives it.
  size_t length = 0;
  while (text[length] != 0) ++length;
  auto* copy = static_cast<C*>(getmem((length + 1) * sizeof(C)));
  std::memcpy(copy, text, (length + 1) * sizeof(C));
  return copy;
}

// A number or a flag copied as it lies: its type's create, get and put
// would write the same bytes through three calls and a scratch buffer, and
// a component copied from its resource has dozens of them. False for the
// other types.
bool copy_scalar(const db_slot& from, const db_slot& to) {
  switch (from.type) {
    case DB_TYPE_INT32:
    case DB_TYPE_INT16:
    case DB_TYPE_INT8:
    case DB_TYPE_FLOAT:
      std::memcpy(to.at, from.at, static_cast<size_t>(db_type_width(from.type)));
      return true;
    case DB_TYPE_INT1:
      // Source and target may keep the flag under different masks, so it is tested with one and
      // set with the other, and the target's other bits stay as they are. With a target mask of 4,
      // a set flag turns a target byte of 2 into 6.
      if ((*from.at & from.mask) != 0) {
        *to.at = static_cast<uint8_t>(*to.at | to.mask);
      } else {
        *to.at = static_cast<uint8_t>(*to.at & ~to.mask);
      }
      return true;
    default:
      return false;
  }
}

DBKey* key_or_report(DBHandle key, const char* format, const char* op) {
  DBKey* k = db_key_record(key);
  if (k == nullptr) {
    // The format decides which call fits: with an op it must take the name and then the key, with
    // a null op the key alone.
    if (op != nullptr) {
      db_report(format, op, key);
    } else {
      db_report(format, key);
    }
  }
  return k;
}

}  // namespace

// ---- Resolution ------------------------------------------------------------------

// ---- Values computed when asked for --------------------------------------------------

namespace {

// A mark saying that this value must be recomputed before it is next looked up by number. There is
// at most one mark for a key and number together.
struct db_stale {
  DBHandle key;
  int number;
  db_refresh_fn refresh;
};
// Few at a time: one per component whose derived value waits.
std::vector<db_stale> g_stale;

}  // namespace

void db_mark_stale(DBHandle key, int number, db_refresh_fn refresh) {
  // Marking a value again replaces its refresh instead of adding a second entry. db_refresh_stale
  // counts on this, as it stops at the first match.
  for (db_stale& s : g_stale) {
    if (s.key == key && s.number == number) {
      s.refresh = refresh;
      return;
    }
  }
  g_stale.push_back({key, number, refresh});
}

void db_refresh_stale(DBHandle key, int number) {
  for (size_t i = 0; i < g_stale.size(); ++i) {
    if (g_stale[i].key != key || g_stale[i].number != number) continue;
    // Unmarked first: the refresh reads and writes the value itself.
    const db_stale s = g_stale[i];
    g_stale.erase(g_stale.begin() + static_cast<std::ptrdiff_t>(i));
    // The entry was copied out because the erase overwrites its place in the vector. The refresh
    // may also mark further values and so reallocate the list, which is why the loop is left at
    // once instead of going on with the old index.
    s.refresh(s.key);
    return;
  }
}

bool db_stale_any() { return !g_stale.empty(); }

void db_forget_stale(DBHandle key) {
  // Drops the key's marks whatever their number, without running them.
  std::erase_if(g_stale, [key](const db_stale& s) { return s.key == key; });
}

bool db_resolve_number(DBKey* key, int number, db_slot* out, DBHandle* handle) {
  if (number < 0 || number > DB_MAX_VALUE_NUMBER) return false;
  // Done before any lookup, so that the slot found below already holds the recomputed value. The
  // list is usually empty, and then the only cost is the test.
  if (!g_stale.empty()) db_refresh_stale(key->handle, number);
  const uint32_t asked = db_index_of(key->handle);
  DBKey* k = key;
  // Climbs while the class of the current key says that the value is kept on the parent. The climb
  // may end on a class that holds the value itself or on a plain or direct key; if the parent is
  // missing, the value counts as not found.
  while (is_keyclass(k)) {
    const db_keyclass* kc = db_keyclass_at(k->storage);
    if (kc == nullptr || kc->offsets[number] != DB_KC_ON_PARENT) break;
    k = db_key_record(k->parent);
    if (k == nullptr) return false;
  }
  if (is_keyclass(k)) {
    if (!db_keyclass_slot(k, number, out)) return false;
    // The handle names the key that was asked, not the ancestor where the climb ended, so
    // resolving it later repeats the climb. If the climb ends on a plain or direct key, the caller
    // gets that record's own handle instead.
    if (handle != nullptr) *handle = db_classed_handle(asked, number);
    return true;
  }
  DBValue* v = nullptr;
  if (k->storage == DB_DIRECT_KEY) {
    // On a direct key the number is the position, so a bound check replaces the search.
    if (number >= k->value_count) return false;
    v = &records_of(k)[number];
  } else {
    v = find_record(k, number);
    if (v == nullptr) return false;
  }
  out->type = v->type;
  out->at = v->data.bytes;
  // A direct key's values are reached through classed handles, which take the whole byte of a
  // flag; a plain record uses bit 0 only. Every route to the same record has to give the same
  // mask, or a flag would read differently from how it was written.
  out->mask = k->storage == DB_DIRECT_KEY ? kAllBits : kPlainBit;
  if (handle != nullptr) *handle = v->handle;
  return true;
}

bool db_resolve_value(const char* op, DBHandle value, db_slot* out) {
  if (value == DB_HANDLE_ERROR) {
    db_report("DB: %s - vh is not a value handle (%08x)", op, value);
    return false;
  }
  // A handle that isn't classed leads straight to its record, with no search and no check for a
  // stale mark. Such a value is refreshed when its handle is looked up by number.
  if (!db_is_classed(value)) {
    DBValue* v = db_value_record(value);
    if (v == nullptr) {
      db_report("DB: %s - vh is not a value handle (%08x)", op, value);
      return false;
    }
    out->type = v->type;
    out->at = v->data.bytes;
    out->mask = kPlainBit;
    return true;
  }
  DBKey* k = db_key_at_index(db_index_of(value));
  if (k == nullptr) {
    db_report("DB: %s - can't find key for %s (%08x)", op, "classed value handle", value);
    return false;
  }
  // A classed handle packs the key's index and, where other handles carry a generation, the value
  // number. It holds no address, so it stays right when the records array moves.
  const int number = static_cast<int>(db_generation_of(value));
  if (k->storage == DB_DIRECT_KEY) {
    if (number >= k->value_count) {
      db_report("DB: %s - index %d out of range (%d) in direct keyclass", op, number, k->value_count);
      return false;
    }
    DBValue* v = &records_of(k)[number];
    out->type = v->type;
    out->at = v->data.bytes;
    out->mask = kAllBits;
    return true;
  }
  // A classed handle makes sense only for a direct key or a keyclass, so a plain key, or a storage
  // id with no class behind it, is reported here.
  if (k->storage == DB_PLAIN_KEY || db_keyclass_at(k->storage) == nullptr) {
    db_report("DB: %s - invalid keyclass %d", op, static_cast<int>(k->storage));
    return false;
  }
  // From here the value is found by number like any other, including the stale refresh and the
  // climb to a parent. A failure at this point is returned without a report.
  return db_resolve_number(k, number, out, nullptr) && out->type >= 0;
}

// ---- Adding and removing -----------------------------------------------------------

DBHandle db_add_value(DBHandle key, int number, int type, const void* data, int size) {
  // Everything that can be refused is checked before the key is touched, so a rejected call leaves
  // the key as it was. The three storages then each prepare a slot and a handle, and the shared
  // code at the end fills the slot.
  if (type < 0 || type >= DB_TYPE_COUNT) {
    db_report("DB: db_add_value - Class given does not exist (%d)", type);
    return DB_HANDLE_ERROR;
  }
  DBKey* k = db_key_record(key);
  if (k == nullptr) {
    db_report("DB: db_add_value - key_handle is not a key handle (%08x)", key);
    return DB_HANDLE_ERROR;
  }
  if (number < 0 || number > DB_MAX_VALUE_NUMBER) {
    db_report("DB: %s: value name '%d' is out for range, must be between 0 and %d", "db_add_value",
              number, DB_MAX_VALUE_NUMBER + 1);
    return DB_HANDLE_ERROR;
  }
  if (size < 0) {
    db_report("DB: db_add_value - Negative initial array size (%d)", size);
    return DB_HANDLE_ERROR;
  }
  const db_type_info* info = db_type(type);
  db_slot slot;
  DBHandle handle = DB_HANDLE_ERROR;
  if (is_keyclass(k)) {
    const db_keyclass* kc = db_keyclass_at(k->storage);
    // A class can take only the numbers it lists and keeps itself: an unlisted number has no place
    // in the block, and one kept on the parent has to be added there.
    if (kc == nullptr || kc->offsets[number] == DB_KC_UNLISTED ||
        kc->offsets[number] == DB_KC_ON_PARENT) {
      db_report("DB: db_add_value - can't add value %d to keyclass %d", number,
                static_cast<int>(k->storage));
      return DB_HANDLE_ERROR;
    }
    if (kc->types[number] != type) {
      db_report("DB: db_add_value - value %d of keyclass %d is of type %d, not %d", number,
                static_cast<int>(k->storage), static_cast<int>(kc->types[number]), type);
      return DB_HANDLE_ERROR;
    }
    db_keyclass_slot(k, number, &slot);
    // A class's slot exists from the start, so adding here means replacing: the old contents are
    // released first, and there is no "already exists" refusal as there is for the other storages.
    db_free_slot(type, slot.at);
    handle = db_classed_handle(db_index_of(key), number);
  } else if (k->storage == DB_DIRECT_KEY) {
    // A direct key's value number is its position: only the next one fits.
    if (number < k->value_count) {
      db_report("DB: db_add_value - value name (%d) already exists on key '%s'", number,
                db_key_path(key));
      return DB_HANDLE_ERROR;
    }
    // With three values present, number 2 already exists, number 4 would leave a gap, and only
    // number 3 is accepted.
    if (number > k->value_count) {
      db_report("DB: db_add_value - value name (%d) out of order on key '%s'", number,
                db_key_path(key));
      return DB_HANDLE_ERROR;
    }
    if (k->values == nullptr) k->values = xar_alloc(0, sizeof(DBValue), kRecordGrowth);
    auto* v = static_cast<DBValue*>(xar_extend(&k->values, 1));
    if (v == nullptr) return DB_HANDLE_ERROR;
    // The handle is made of key index and number, so unlike a plain key's it takes nothing from
    // the handle table, and the earlier handles need no repointing when xar_extend moves the
    // array.
    handle = db_classed_handle(db_index_of(key), number);
    *v = DBValue{};
    v->handle = handle;
    v->type = static_cast<int16_t>(type);
    v->number = static_cast<int16_t>(number);
    ++k->value_count;
    slot = db_slot{type, v->data.bytes, kAllBits};
  } else {
    if (find_record(k, number) != nullptr) {
      db_report("DB: db_add_value - value name (%d) already exists on key '%s'", number,
                db_key_path(key));
      return DB_HANDLE_ERROR;
    }
    if (k->values == nullptr) k->values = xar_alloc(0, sizeof(DBValue), kRecordGrowth);
    // Inserting at the sorted position keeps the order that find_position depends on. The old
    // array address is remembered to tell afterwards whether the insert moved the whole block.
    const int at = k->value_count > 0 ? find_position(k, number) : 0;
    void* before = k->values;
    auto* v = static_cast<DBValue*>(xar_insert(&k->values, at, 1, nullptr));
    if (v == nullptr) return DB_HANDLE_ERROR;
    handle = db_handle_alloc(DB_KIND_VALUE, v);
    if (handle == DB_HANDLE_ERROR) {
      // Removing the gap puts the later records back where they were within the array, so handles
      // need correcting only if the block itself moved, and then all of them do. value_count has
      // not been raised yet and still covers just the old records.
      xar_remove(&k->values, at, 1);
      if (before != k->values) repoint_records(k, 0);
      return DB_HANDLE_ERROR;
    }
    v->handle = handle;
    v->type = static_cast<int16_t>(type);
    v->number = static_cast<int16_t>(number);
    ++k->value_count;
    // A moved block changes every record's address; otherwise only the records behind the new one
    // have shifted. Inserting at 1 among three records repoints positions 2 and 3. The new
    // record's handle was allocated with its current address.
    repoint_records(k, before != k->values ? 0 : at + 1);
    slot = db_slot{type, v->data.bytes, kPlainBit};
  }
  // The slot is initialised before the type's create fills it, and create is skipped if that
  // fails. Either failure is undone below in the same way.
  const bool made = db_init_slot(type, slot.at, slot.mask, size) &&
                    info->create(slot.at, data, size, slot.mask) != 0;
  if (!made) {
    _ui_msg_error(UI_MSG_APPLICATION | UI_MSG_INTERNAL | UI_MSG_SEVERE,
                  "DB: db_add_value - Internal create method function failed");
    // Undoing frees what the slot holds and then takes the record away again. A classed key has no
    // record to remove, so there only the contents go.
    db_free_slot(type, slot.at);
    k = db_key_record(key);
    if (k->storage == DB_DIRECT_KEY) {
      // The value just added to a direct key is its last one, so shortening the array by one
      // removes exactly that record.
      xar_shrink(&k->values, 1);
      --k->value_count;
    } else if (!is_keyclass(k)) {
      // The position is searched again from the number, since the one found before the insert is
      // out of scope here. The count goes down before the repointing so that the loop ends at the
      // last remaining record.
      const int at = find_position(k, number);
      db_handle_release(handle);
      xar_remove(&k->values, at, 1);
      --k->value_count;
      repoint_records(k, at);
    }
    return DB_HANDLE_ERROR;
  }
  return handle;
}

int db_del_value(DBHandle key, int number) {
  DBKey* k = db_key_record(key);
  if (k == nullptr) {
    db_report("DB: db_del_value - key_handle is not a key handle (%08x)", key);
    return 0;
  }
  // The block of a classed key is laid out by its class, so a single value cannot be taken out of
  // it.
  if (is_keyclass(k)) {
    db_report("DB: db_del_value - illegal for classed key");
    return 0;
  }
  if (k->storage == DB_DIRECT_KEY) {
    // Positions are numbers and classed handles name them: only the last may go.
    if (number < 0 || number >= k->value_count) return 0;
    if (number != k->value_count - 1) {
      db_report("DB: db_del_value - only the last value of a direct key can go (%d of %d)", number,
                k->value_count);
      return 0;
    }
    DBValue* v = &records_of(k)[number];
    // The contents are released while v still points at the record; after the shrink that place is
    // no longer part of the array.
    db_free_slot(v->type, v->data.bytes);
    xar_shrink(&k->values, 1);
    --k->value_count;
    return 1;
  }
  DBValue* v = find_record(k, number);
  if (v == nullptr) return 0;
  // The pointer is turned into a position now, and the contents and handle are released before the
  // removal, because afterwards the same address holds the next record.
  const int at = static_cast<int>(v - records_of(k));
  db_free_slot(v->type, v->data.bytes);
  db_handle_release(v->handle);
  xar_remove(&k->values, at, 1);
  --k->value_count;
  // The records behind the gap have moved down by one, so their handles follow, starting with the
  // one now at this position.
  repoint_records(k, at);
  return 1;
}

// Releases the contents of all values and then their storage. A keyclass keeps one block laid out
// by its class, the other storages an xar of records, so each is freed with its own call.
// value_count is not touched.
void db_free_values(DBKey* key) {
  if (key->values == nullptr) return;
  if (is_keyclass(key)) {
    const db_keyclass* kc = db_keyclass_at(key->storage);
    if (kc != nullptr) {
      auto* block = static_cast<uint8_t*>(key->values);
      for (int i = 0; i < kc->value_count; ++i) {
        const int n = kc->values[i];
        const uint16_t offset = kc->offsets[n];
        // A value kept on the parent has no bytes in this block, and a flag is only bits inside
        // it; neither has contents of its own to release.
        if (offset == DB_KC_ON_PARENT || kc->types[n] == DB_TYPE_INT1) continue;
        db_free_slot(kc->types[n], block + offset);
      }
    }
    freemem_clear(&key->values);
    return;
  }
  DBValue* v = records_of(key);
  for (int i = 0; i < key->value_count; ++i) {
    db_free_slot(v[i].type, v[i].data.bytes);
    // Only plain keys take value handles from the handle table. A direct key's handles are
    // computed from key index and number, so there is nothing to give back.
    if (key->storage == DB_PLAIN_KEY) db_handle_release(v[i].handle);
  }
  xar_free(&key->values);
}

// ---- Finding -----------------------------------------------------------------------

DBHandle db_value_by_name(DBHandle key, int number) {
  DBKey* k = db_key_record(key);
  if (k == nullptr) {
    db_report("DB: db_value_by_name - key_handle is not a key handle (%08x)", key);
    return DB_HANDLE_ERROR;
  }
  db_slot slot;
  DBHandle handle = DB_HANDLE_ERROR;
  // A missing value gives DB_HANDLE_ERROR without a report; only a bad key is reported. Because
  // the lookup goes by number, asking for the handle also refreshes a stale value.
  return db_resolve_number(k, number, &slot, &handle) ? handle : DB_HANDLE_ERROR;
}

int db_find_value(DBHandle key, int number) {
  DBKey* k = db_key_record(key);
  // The answer 0 also stands for a bad key, a key that isn't plain and one without values, so it
  // does not prove that the number was found. On records 2, 5, 9 the number 5 gives 1, and the
  // absent 6 gives 2.
  if (k == nullptr || k->storage != DB_PLAIN_KEY || k->values == nullptr) return 0;
  return find_position(k, number);
}

DBHandle db_value_by_index(DBHandle key, int position) {
  DBKey* k = db_key_record(key);
  if (k == nullptr) {
    db_report("DB: %s - handle is not a key handle (%08x)", "db_value_by_index", key);
    return DB_HANDLE_ERROR;
  }
  // A negative position is taken as the first. One past the end returns the error handle without a
  // report, so a caller can count upwards until it gets one.
  if (position < 0) position = 0;
  if (position >= k->value_count) return DB_HANDLE_ERROR;
  if (is_keyclass(k)) {
    const db_keyclass* kc = db_keyclass_at(k->storage);
    // On a classed key the position runs through the class's own list of values, in layout order,
    // so successive positions need not give ascending numbers.
    return db_classed_handle(db_index_of(key), kc->values[position]);
  }
  return records_of(k)[position].handle;
}

int db_value_on_parent(DBHandle key, int number) {
  DBKey* k = db_key_record(key);
  if (k == nullptr) {
    db_report("DB: db_value_on_parent - key_handle is not a key handle (%08x)", key);
    return 0;
  }
  if (!is_keyclass(k) || number < 0 || number > DB_MAX_VALUE_NUMBER) return 0;
  const db_keyclass* kc = db_keyclass_at(k->storage);
  return kc != nullptr && kc->offsets[number] == DB_KC_ON_PARENT ? 1 : 0;
}

// ---- Reading -----------------------------------------------------------------------

namespace {

// Arrays and texts are handed out as the stored pointer, not as a copy: the memory still belongs
// to the database, and the pointer is good only until the value is changed or removed. Other types
// are copied out by their get.
void retrieve_into(const db_slot& s, void* out) {
  if (db_type_is_array(s.type)) {
    void* array = array_of(s);
    std::memcpy(out, &array, sizeof array);
  } else if (db_type_is_text(s.type)) {
    static const char16_t kEmpty[1] = {0};
    const void* text = array_of(s);
    if (text == nullptr) text = kEmpty;  // "" for both text widths
    std::memcpy(out, &text, sizeof text);
  } else {
    db_type(s.type)->get(s.at, out, 0, 0, s.mask);
  }
}

}  // namespace

bool db_read_value(DBHandle key, int number, void* out) {
  if (db_key_is_valid(key) == 0) return false;
  DBKey* k = db_key_record(key);
  db_slot s;
  // Unlike the retrieve and inquire calls, this one reports nothing itself when the value is
  // missing. With a null out it serves as a test for existence.
  if (k == nullptr || !db_resolve_number(k, number, &s, nullptr) || s.type < 0) return false;
  if (out != nullptr) retrieve_into(s, out);
  return true;
}

void* db_retrieve_value(DBHandle value, void* out) {
  db_slot s;
  if (!db_resolve_value("db_retrieve_value", value, &s)) return nullptr;
  if (out != nullptr) retrieve_into(s, out);
  // The result is the address of the slot, not of the data: for a text or an array it is where the
  // pointer is kept, and for a flag it is a byte that may carry other bits. The out parameter gets
  // the value properly extracted.
  return s.at;
}

int db_retrieve_value_and_info(DBHandle key, int number, void* out, int* code, int* size,
                               int* count) {
  DBKey* k = db_key_record(key);
  if (k == nullptr) {
    db_report("DB: %s - key_handle is not a key handle (%08x)", "db_retrieve_value_and_info", key);
    return static_cast<int>(DB_HANDLE_ERROR);
  }
  db_slot s;
  if (!db_resolve_number(k, number, &s, nullptr)) {
    // A number missing from a keyclass is returned as an error without a message; only plain and
    // direct keys mention it.
    if (!is_keyclass(k)) {
      _ui_msg_info(UI_MSG_INTERNAL, "DB: %s - Could not find value number [%d]",
                   "db_retrieve_value_and_info", number);
    }
    return static_cast<int>(DB_HANDLE_ERROR);
  }
  const db_type_info* info = db_type(s.type);
  if (code != nullptr) *code = info->code;
  if (size != nullptr) *size = info->size;
  // Stays 0 for scalars and texts, and also when out is null. db_value_by_name_and_get_tsc
  // differs: it gives 1 for anything that isn't an array.
  int elements = 0;
  if (out != nullptr) {
    if (db_type_is_array(s.type)) {
      elements = db_slot_count(s.type, s.at);
      // An array without elements is given as null even if a block is still allocated for it. A
      // null text below is passed on as null too, where retrieve_into would give an empty text.
      void* array = elements > 0 ? array_of(s) : nullptr;
      std::memcpy(out, &array, sizeof array);
    } else if (db_type_is_text(s.type)) {
      void* text = array_of(s);
      std::memcpy(out, &text, sizeof text);
    } else {
      info->get(s.at, out, 0, 0, s.mask);
    }
  }
  if (count != nullptr) *count = elements;
  return 0;
}

namespace {

void* inquire_into(const char* op, const db_slot& s, void* out, int index, Scratch& scratch) {
  const bool array = db_type_is_array(s.type);
  // The index matters only for arrays; for every other type it is ignored and 0 is used, so no
  // index is refused there.
  if (array && (index < 0 || index >= db_slot_count(s.type, s.at))) {
    db_report("DB: %s - Bad array index (%d)", op, index);
    return nullptr;
  }
  void* buffer = out;
  if (buffer == nullptr) {
    // The size is asked for the very element being read, since texts differ in length. With a
    // buffer of the caller's own nothing is measured, so that buffer has to be large enough.
    buffer = scratch.take(db_get_need(s.type, s.at, array ? index : 0));
    if (buffer == nullptr) {
      db_report("DB: %s - failed to allocate memory", op);
      return nullptr;
    }
  }
  if (db_type(s.type)->get(s.at, buffer, array ? index : 0, 0, s.mask) == 0) {
    db_report("DB: db_inquire_value - Internal get method function failed");
    return nullptr;
  }
  return buffer;
}

}  // namespace

void* db_inquire_value(DBHandle value, void* out, int index) {
  db_slot s;
  if (!db_resolve_value("db_inquire_value", value, &s)) return nullptr;
  return inquire_into("db_inquire_value", s, out, index, g_inquire_scratch);
}

void* db_inquire_value_by_name(DBHandle key, int number, void* out, int index) {
  // The key is tested first because db_value_by_name reports a bad key itself; this way a bad key
  // and a missing value both give just the one report below.
  const DBHandle value = db_key_record(key) != nullptr ? db_value_by_name(key, number) : DB_HANDLE_ERROR;
  if (value == DB_HANDLE_ERROR) {
    db_report("DB: db_inquire_value_by_name - Value given does not exist [%d]", number);
    return nullptr;
  }
  return db_inquire_value(value, out, index);
}

int db_inquire_values(DBHandle value, void* out, int code, int stride, int count) {
  // Only the low byte selects the output form, so 0x103 acts as 3; higher bits are ignored. Each
  // element is converted to that form and written stride bytes after the one before.
  const int base = code & 0xFF;
  if (base < 1 || base > 8) return -1;
  db_slot s;
  if (!db_resolve_value("db_inquire_values", value, &s)) return -1;
  auto* dst = static_cast<uint8_t*>(out);
  for (int i = 0; i < count; ++i, dst += stride) {
    // Every element passes through the same scratch buffer, so it must be stored before the next
    // round. If a later element fails, the result is -1 but the earlier ones have already been
    // written.
    const void* got = inquire_into("db_inquire_values", s, nullptr, i, g_inquire_scratch);
    if (got == nullptr) return -1;
    int n = 0;
    // Only integer types deliver an int in the buffer. For the others zero bytes are copied and n
    // stays 0, so asking for a text in an integer form stores 0.
    std::memcpy(&n, got, is_integer(element_type(s.type)) ? sizeof n : 0);
    switch (base) {
      case 1: std::memcpy(dst, &n, sizeof(int32_t)); break;
      case 2: std::memcpy(dst, got, sizeof(double)); break;
      case 3: {
        // The text has to be duplicated because the scratch is overwritten by the next element.
        // The caller gets a pointer it owns and has to free.
        char* copy = dup_text(static_cast<const char*>(got));
        std::memcpy(dst, &copy, sizeof copy);
        break;
      }
      case 4: {
        char16_t* copy = dup_text(static_cast<const char16_t*>(got));
        std::memcpy(dst, &copy, sizeof copy);
        break;
      }
      case 5: std::memcpy(dst, got, sizeof(void*)); break;
      case 6:
      // Only the low byte is kept: 300 is stored as 44.
      case 7: *dst = static_cast<uint8_t>(n); break;
      default: {
        // Reached only for form 8, as the range check has ruled out the rest. Values beyond 16
        // bits wrap: 70000 becomes 4464.
        const auto half = static_cast<int16_t>(n);
        std::memcpy(dst, &half, sizeof half);
      }
    }
  }
  return 0;
}

void* db_inquire_value_copy(DBHandle value, void* out, int index) {
  db_slot s;
  if (!db_resolve_value("db_inquire_value_copy", value, &s)) return nullptr;
  const int element = element_type(s.type);
  // Only a text with an out pointer is duplicated, and that copy belongs to the caller. In all
  // other cases this works like db_inquire_value, and with a null out the result lies in the
  // shared scratch and must not be freed.
  if (out == nullptr || !db_type_is_text(element)) {
    return inquire_into("db_inquire_value", s, out, index, g_inquire_scratch);
  }
  const void* got = inquire_into("db_inquire_value", s, nullptr, index, g_inquire_scratch);
  if (got == nullptr) return nullptr;
  void* copy = element == DB_TYPE_ASCII ? static_cast<void*>(dup_text(static_cast<const char*>(got)))
                                        : static_cast<void*>(dup_text(static_cast<const char16_t*>(got)));
  std::memcpy(out, &copy, sizeof copy);
  return copy;
}

DBHandle db_value_by_name_and_get_tsc(DBHandle key, int number, int* code, int* size, int* count) {
  DBKey* k = key_or_report(key, "DB: %s - key_handle is not a key handle (%08x)",
                           "db_value_by_name_and_get_tsc");
  if (k == nullptr) return DB_HANDLE_ERROR;
  db_slot s;
  DBHandle handle = DB_HANDLE_ERROR;
  if (!db_resolve_number(k, number, &s, &handle)) {
    _ui_msg_info(UI_MSG_INTERNAL, "DB: %s - Could not find value number [%d]",
                 "db_value_by_name_and_get_tsc", number);
    return DB_HANDLE_ERROR;
  }
  const db_type_info* info = db_type(s.type);
  if (code != nullptr) *code = info->code;
  if (size != nullptr) *size = info->size;
  // Anything that isn't an array counts as one element. The output parameters are written only
  // after the value has been found, so a failure leaves them as they were.
  if (count != nullptr) *count = db_type_is_array(s.type) ? db_slot_count(s.type, s.at) : 1;
  return handle;
}

DBHandle db_value_by_name_get_tscv(DBHandle key, int number, void* out, int* code, int* size,
                                   int* count) {
  auto fail = [out] {
    if (out != nullptr) std::memset(out, 0, sizeof(int));
    return DB_HANDLE_ERROR;
  };
  DBKey* k = key_or_report(key, "DB: db_value_by_name_get_tscv - key_handle is not a key handle (%08x)",
                           nullptr);
  if (k == nullptr) return fail();
  db_slot s;
  DBHandle handle = DB_HANDLE_ERROR;
  if (!db_resolve_number(k, number, &s, &handle)) {
    _ui_msg_info(UI_MSG_INTERNAL, "DB: %s - Could not find value number [%d]",
                 "db_value_by_name_get_tscv", number);
    return fail();
  }
  const db_type_info* info = db_type(s.type);
  if (code != nullptr) *code = info->code;
  if (size != nullptr) *size = info->size;
  // For an array only type, size and count are given; out is not written, and the caller reads the
  // elements through the returned handle.
  if (db_type_is_array(s.type)) {
    if (count != nullptr) *count = db_slot_count(s.type, s.at);
    return handle;
  }
  if (count != nullptr) *count = 1;
  if (db_type_is_text(s.type) && out != nullptr) {
    // The text is read into the scratch and then duplicated, so out receives a pointer that the
    // caller owns and that outlives the next call.
    void* got = g_tscv_scratch.take(db_get_need(s.type, s.at, 0));
    if (got == nullptr || info->get(s.at, got, 0, 0, s.mask) == 0) {
      db_report("DB:  db_value_by_name_get_tscv - get method function failed");
      return fail();
    }
    void* copy = s.type == DB_TYPE_ASCII ? static_cast<void*>(dup_text(static_cast<const char*>(got)))
                                         : static_cast<void*>(dup_text(static_cast<const char16_t*>(got)));
    std::memcpy(out, &copy, sizeof copy);
    return handle;
  }
  // Without an out pointer the value is still read, into the scratch, so a failing get is noticed
  // either way.
  void* into = out != nullptr ? out : g_tscv_scratch.take(db_get_need(s.type, s.at, 0));
  if (into == nullptr || info->get(s.at, into, 0, 0, s.mask) == 0) {
    db_report("DB: db_inquire_value - Internal get method function failed");
    return fail();
  }
  return handle;
}

int db_value_info(DBHandle value, DBHandle* first, int* number, char* type_name, int* code,
                  int* size, int* count) {
  // Set before anything is resolved and never changed afterwards: whoever passes first gets
  // DB_HANDLE_ERROR on success as well.
  if (first != nullptr) *first = DB_HANDLE_ERROR;
  db_slot s;
  if (!db_resolve_value("db_value_info", value, &s)) return 0;
  const db_type_info* info = db_type(s.type);
  // A classed handle carries the number itself; a plain one has it in its record.
  if (number != nullptr) {
    *number = db_is_classed(value) ? static_cast<int>(db_generation_of(value))
                                   : db_value_record(value)->number;
  }
  if (type_name != nullptr) std::strcpy(type_name, info->name);
  if (code != nullptr) *code = info->code;
  if (size != nullptr) *size = info->size;
  if (count != nullptr) *count = db_slot_count(s.type, s.at);
  return 1;
}

int db_value_info_count(DBHandle value, int* count) {
  return db_value_info(value, nullptr, nullptr, nullptr, nullptr, nullptr, count);
}

int db_value_info_name(DBHandle value, int* number) {
  if (db_value_info(value, nullptr, number, nullptr, nullptr, nullptr, nullptr) == 0 &&
      number != nullptr) {
    *number = -1;
  }
  // Returns 1 even when the handle can't be resolved. The failure shows only in *number, which is
  // then -1.
  return 1;
}

int db_value_info_tsc(DBHandle value, int* code, int* size, int* count) {
  return db_value_info(value, nullptr, nullptr, nullptr, code, size, count);
}

int db_value_info_type(DBHandle value, int* type) {
  db_slot s;
  if (!db_resolve_value("db_value_info_type", value, &s)) return 0;
  if (type != nullptr) *type = s.type;
  return 1;
}

// ---- Changing ----------------------------------------------------------------------

int db_modify_value(DBHandle value, const void* data, int index) {
  db_slot s;
  if (!db_resolve_value("db_modify_value", value, &s)) return 0;
  // For integer types, including flags and integer arrays, a null data is let through to the
  // type's put. Every other type is refused here, before put could see it.
  if (data == nullptr && !is_integer(s.type)) {
    db_report("DB: db_modify_value - NULL pointer given as address for data");
    return 0;
  }
  if (db_type_is_array(s.type) && (index < 0 || index >= db_slot_count(s.type, s.at))) {
    db_report("DB: db_modify_value - Bad array index given (%d)", index);
    return 0;
  }
  if (db_type(s.type)->put(s.at, data, db_type_is_array(s.type) ? index : 0, 0, s.mask) == 0) {
    db_report("DB: db_modify_value - put method function failed");
    return 0;
  }
  return 1;
}

int db_modify_value_by_name(DBHandle key, int number, const void* data, int index) {
  // As in db_inquire_value_by_name, testing the key first keeps a bad key from being reported
  // twice.
  const DBHandle value = db_key_record(key) != nullptr ? db_value_by_name(key, number) : DB_HANDLE_ERROR;
  if (value == DB_HANDLE_ERROR) {
    db_report("DB: db_modify_value_by_name - Value given does not exist [%%X%x]", number);
    return 0;
  }
  return db_modify_value(value, data, index);
}

namespace {

bool array_slot(const char* op, DBHandle value, db_slot* s) {
  if (!db_resolve_value(op, value, s)) return false;
  if (!db_type_is_array(s->type)) {
    db_report("DB: %s - value_handle is not an array", op);
    return false;
  }
  return true;
}

}  // namespace

int db_append_to_value_array(DBHandle value, const void* data, int count) {
  db_slot s;
  if (!array_slot("db_append_value_to_array", value, &s)) return 0;
  if (count <= 0) {
    db_report("DB: %s - Invalid number of elements given (%d)", "db_append_value_to_array", count);
    return 0;
  }
  const db_type_info* info = db_type(s.type);
  // The xar call works on this local pointer and may create or move the array, so the result is
  // written back to the slot before the type's add looks at it there.
  void* array = array_of(s);
  // Taken before the extension, since it is the index of the first new element: with 3 elements
  // and a count of 2, add fills 3 and 4.
  const int old = db_slot_count(s.type, s.at);
  auto* added = static_cast<uint8_t*>(
      xar_alloc_or_extend(&array, count, info->size, info->growth > 0 ? info->growth : 1));
  if (added == nullptr) return 0;
  set_array(s, array);
  if (s.type == DB_TYPE_ASCII_ARRAY || s.type == DB_TYPE_WCHAR_ARRAY) {
    // Without data the new texts are empty; with data the add stores each
    // text into a fresh slot, so an empty one made first is only thrown away.
    if (data == nullptr) {
      for (int i = 0; i < count; ++i) {
        void* empty = getmem(s.type == DB_TYPE_ASCII_ARRAY ? 1 : 2);
        std::memcpy(added + static_cast<size_t>(i) * sizeof(void*), &empty, sizeof empty);
      }
    } else {
      // Null pointers mark the new slots as holding no text yet.
      std::memset(added, 0, static_cast<size_t>(count) * sizeof(void*));
    }
  }
  if (info->add(s.at, data, old, count) == 0) {
    db_report("DB: db_append_value_to_array - add method function failed");
    return 0;
  }
  return 1;
}

int db_insert_into_value_array(DBHandle value, const void* data, int count, int position) {
  db_slot s;
  if (!array_slot("db_insert_into_value_array", value, &s)) return 0;
  if (count <= 0) {
    db_report("DB: %s - Invalid number of elements given (%d)", "db_insert_into_value_array", count);
    return 0;
  }
  const int old = db_slot_count(s.type, s.at);
  // A position equal to the count is allowed and inserts behind the last element.
  if (position < 0 || position > old) {
    db_report("DB: db_insert_into_value_array - Invalid array index given (%d)", position);
    return 0;
  }
  const db_type_info* info = db_type(s.type);
  void* array = array_of(s);
  // A null array has nothing to shift, so it is created with all count elements at once; otherwise
  // a gap of count elements is opened at the position. Either way the slot is updated before add
  // fills the elements.
  if (array == nullptr) {
    array = xar_alloc(count, info->size, info->growth);
    if (array == nullptr) return 0;
  } else if (xar_insert(&array, position, count, nullptr) == nullptr) {
    return 0;
  }
  set_array(s, array);
  if (info->add(s.at, data, position, count) == 0) {
    db_report("DB: db_insert_into_value_array - add method function failed");
    return 0;
  }
  return 1;
}

int db_remove_from_value_array(DBHandle value, int position, int count) {
  db_slot s;
  if (!array_slot("db_remove_from_value_array", value, &s)) return 0;
  if (count <= 0) {
    db_report("DB: %s - Invalid number of elements given (%d)", "db_remove_from_value_array", count);
    return 0;
  }
  const int old = db_slot_count(s.type, s.at);
  // The whole range must lie inside the array. With 5 elements, position 3 and count 2 pass, while
  // count 3 would reach 6 and is refused.
  if (position < 0 || position + count > old) {
    db_report("DB: db_remove_from_value_array - Invalid array index given (%d)", position);
    return 0;
  }
  void* array = array_of(s);
  if (s.type == DB_TYPE_ASCII_ARRAY || s.type == DB_TYPE_WCHAR_ARRAY) {
    // The elements of a text array are owned pointers, so the texts must be freed before the
    // pointers to them are removed. Other element types are simply dropped.
    for (int i = position; i < position + count; ++i) freemem(static_cast<void**>(array)[i]);
  }
  xar_remove(&array, position, count);
  set_array(s, array);
  return 1;
}

int db_modify_value_array(DBHandle value, const void* data, int count) {
  db_slot s;
  if (!array_slot("db_modify_value_array", value, &s)) return 0;
  const int old = db_slot_count(s.type, s.at);
  // The old elements are gone before the new ones are stored, so data must not point into this
  // same array. A count below 1 leaves the array empty and still succeeds.
  if (old > 0 && db_remove_from_value_array(value, 0, old) == 0) return 0;
  return count >= 1 ? db_append_to_value_array(value, data, count) : 1;
}

int db_modify_value_array_by_name(DBHandle key, int number, const void* data, int count) {
  const DBHandle value = db_key_record(key) != nullptr ? db_value_by_name(key, number) : DB_HANDLE_ERROR;
  if (value == DB_HANDLE_ERROR) {
    db_report("DB: db_modify_value_array_by_name - Value given does not exist [%%X%x]", number);
    return 0;
  }
  return db_modify_value_array(value, data, count);
}

int db_clear_scalar(int code, void* slot) {
  auto* at = static_cast<uint8_t*>(slot);
  // The codes are the same forms that db_inquire_values writes, but here the whole code is
  // compared, not just its low byte. An unknown code leaves the slot alone and still returns 1.
  switch (code) {
    case 2: {
      const double zero = 0.0;
      std::memcpy(at, &zero, sizeof zero);
      break;
    }
    case 3:
    case 4: {
      // The slot must hold a text pointer that it owns: it is freed and then zeroed, so that the
      // slot doesn't keep the address of released memory.
      void* text = nullptr;
      std::memcpy(&text, at, sizeof text);
      freemem(text);
      std::memset(at, 0, sizeof text);
      break;
    }
    case 1: std::memset(at, 0, sizeof(int32_t)); break;
    case 5: std::memset(at, 0, sizeof(void*)); break;
    case 6:
    case 7: *at = 0; break;
    case 8: std::memset(at, 0, sizeof(int16_t)); break;
    default: break;
  }
  return 1;
}

// ---- Copying -----------------------------------------------------------------------

int db_copy_value(DBHandle target, DBHandle source) {
  int type = -1;
  int count = 0;
  int have = 0;
  if (db_value_info_type(source, &type) == 0 || db_value_info_count(source, &count) == 0 ||
      db_value_info_count(target, &have) == 0) {
    return 0;
  }
  if (db_type_is_array(type)) {
    // The lengths are matched first because db_modify_value can only change elements that exist.
    // Going from 2 elements to 5 appends 3 empty ones; going from 5 to 2 removes 3, starting at
    // position 2.
    if (have < count && db_append_to_value_array(target, nullptr, count - have) == 0) return 0;
    if (have > count && db_remove_from_value_array(target, count, have - count) == 0) return 0;
  }
  for (int i = 0; i < count; ++i) {
    // The element lies in the shared inquire scratch, so it is stored in the target before the
    // next one is read.
    const void* got = db_inquire_value(source, nullptr, i);
    if (got == nullptr) return 0;
    if (db_modify_value(target, db_data_from_out(type, got), i) == 0) return 0;
  }
  return 1;
}

// Makes a new key and copies the source's values into it, converting between storages as needed.
// Children are not copied; their number only serves as the new key's capacity.
DBHandle db_copy_node(DBHandle parent, const char* name, int storage, DBHandle source) {
  DBKey* src = db_key_record(source);
  const int capacity = src != nullptr ? src->child_count : -1;
  const DBHandle copy = db_new_key(parent, name, storage, capacity);
  if (copy == DB_HANDLE_ERROR) {
    db_report("DB: db_copy_node - Failed to create new key");
    return DB_HANDLE_ERROR;
  }
  src = db_key_record(source);  // the new key may have moved the source
  if (src == nullptr) {
    db_report("DB: %s - handle is not a key handle (%08x)", "db_copy_node", source);
    // Without a valid source the problem is reported, but the new key exists and is returned
    // without values.
    return copy;
  }
  // The numbers to copy, in the source's order: a keyclass's by number, a
  // plain or direct key's records as they lie (a template being laid out
  // holds them in layout order).
  const bool from_keyclass = is_keyclass(src);
  int numbers[DB_MAX_VALUE_NUMBER + 1];
  int listed = 0;
  if (from_keyclass) {
    // Its value list holds every number with an offset, in layout order.
    const db_keyclass* kc = db_keyclass_at(src->storage);
    for (int i = 0; i < kc->value_count; ++i) {
      const int n = kc->values[i];
      if (kc->offsets[n] != DB_KC_UNLISTED && kc->offsets[n] != DB_KC_ON_PARENT) numbers[listed++] = n;
    }
    // Sorted because the copy may be a plain key: its records are appended below in this order,
    // and find_position needs them ascending.
    std::sort(numbers, numbers + listed);
  } else {
    for (int i = 0; i < src->value_count; ++i) {
      // Stops at the first record without a handle instead of skipping it. So entry i of the list
      // stays the number of record i, which the copy loop relies on when it reads the source by i.
      if (records_of(src)[i].handle == DB_HANDLE_ERROR) break;
      numbers[listed++] = records_of(src)[i].number;
    }
  }
  DBKey* dst = db_key_record(copy);
  if (!is_keyclass(dst) && listed > 0) {
    dst->values = xar_alloc(0, sizeof(DBValue), kRecordGrowth);
  }
  for (int i = 0; i < listed; ++i) {
    const int n = numbers[i];
    // Both keys are looked up again for every value, so no key pointer is kept across the
    // allocations of the previous round.
    src = db_key_record(source);
    dst = db_key_record(copy);
    db_slot from;
    if (from_keyclass) {
      db_keyclass_slot(src, n, &from);
    } else {
      DBValue* record = &records_of(src)[i];
      from = db_slot{record->type, record->data.bytes, src->storage == DB_PLAIN_KEY ? kPlainBit : kAllBits};
    }
    const int elements = db_slot_count(from.type, from.at);
    db_slot to;
    if (is_keyclass(dst)) {
      const db_keyclass* kc = db_keyclass_at(dst->storage);
      // The target's class leaves this value to the parent, so there is no slot to fill; a later
      // read climbs to the parent instead.
      if (kc->offsets[n] == DB_KC_ON_PARENT) continue;
      if (!db_keyclass_slot(dst, n, &to) || to.type != from.type) {
        db_report("DB: db_copy_node - keyclass %d has no value %d of type %d",
                  static_cast<int>(dst->storage), n, from.type);
        return DB_HANDLE_ERROR;
      }
      // The class's slot may already hold something, which is released before the copy takes its
      // place.
      db_free_slot(to.type, to.at);
    } else {
      const void* before = dst->values;
      auto* v = static_cast<DBValue*>(xar_extend(&dst->values, 1));
      if (v == nullptr) return DB_HANDLE_ERROR;
      *v = DBValue{};
      v->type = static_cast<int16_t>(from.type);
      v->number = static_cast<int16_t>(n);
      // The records array may have moved under the earlier handles: they
      // follow it before anything can fail.
      if (dst->storage == DB_PLAIN_KEY && before != dst->values) repoint_records(dst, 0);
      v->handle = dst->storage == DB_PLAIN_KEY ? db_handle_alloc(DB_KIND_VALUE, v)
                                               : db_classed_handle(db_index_of(copy), n);
      if (v->handle == DB_HANDLE_ERROR) {
        // The record was not counted yet, so taking it off the end is all the undoing it needs.
        xar_shrink(&dst->values, 1);
        return DB_HANDLE_ERROR;
      }
      ++dst->value_count;
      to = db_slot{from.type, v->data.bytes, dst->storage == DB_PLAIN_KEY ? kPlainBit : kAllBits};
    }
    if (copy_scalar(from, to)) continue;
    const db_type_info* info = db_type(from.type);
    // The target gets a slot of its own, created without data: arrays at their full length,
    // anything else as a single element. The loop below can then use put on elements that already
    // exist.
    if (!db_init_slot(to.type, to.at, to.mask, db_type_is_array(from.type) ? elements : 1) ||
        info->create(to.at, nullptr, db_type_is_array(from.type) ? elements : 1, to.mask) == 0) {
      _ui_msg_error(UI_MSG_APPLICATION | UI_MSG_INTERNAL | UI_MSG_SEVERE,
                    "DB: db_copy_node - Internal create method function failed");
      return DB_HANDLE_ERROR;
    }
    for (int e = 0; e < elements; ++e) {
      // Reading into a buffer and putting from there gives the target its own copy, so the two
      // keys never share a text or an array block.
      void* got = g_copy_scratch.take(db_get_need(from.type, from.at, e));
      if (got == nullptr) {
        db_report("DB: db_copy_node - failed to allocate memory");
        return DB_HANDLE_ERROR;
      }
      if (info->get(from.at, got, e, 0, from.mask) == 0) {
        db_report("DB: db_copy_node - Internal get method function failed");
        return DB_HANDLE_ERROR;
      }
      if (info->put(to.at, db_data_from_out(from.type, got), e, 0, to.mask) == 0) {
        db_report("DB: db_copy_node - Internal put method function failed");
        return DB_HANDLE_ERROR;
      }
    }
  }
  return copy;
}
