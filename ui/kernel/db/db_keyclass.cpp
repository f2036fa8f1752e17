// Keyclasses: fixed value layouts shared by many keys. A template key's
// values are laid out widest first in one block, flags one bit each; keys of
// the keyclass hold such a block and reach a value by two table reads.
#include <algorithm>
#include <cstring>

#include "db_internal.h"
#include "rtlcore/memmgr.h"
#include "rtlcore/xar.h"

namespace {

constexpr int kKeyclassGrowth = 8;

db_keyclass* g_keyclasses = nullptr;  // extensible array
uint16_t g_keyclass_count = 0;
// The array's own count, kept beside it: every value read through a
// keyclass asks for a record, and asking the array was a call each time.
int g_keyclass_records = 0;

// The storage values 0xFFFE and 0xFFFF name direct and plain keys, so the
// count must never reach them: the last index handed out is 0xFFFC.
constexpr int kKeyclassLimit = DB_MAX_KEYCLASSES - 1;

db_keyclass* keyclass_record(int index) {
  if (g_keyclasses == nullptr || index < 0 || index >= g_keyclass_count ||
      index >= g_keyclass_records) {
    return nullptr;
  }
  return &g_keyclasses[index];
}

bool keyclass_room(const char* op) {
  if (g_keyclass_count < kKeyclassLimit) return true;
  db_report("DB: %s - no room for another keyclass (%d)", op, static_cast<int>(g_keyclass_count));
  return false;
}

// Appends a record (copied from source) and returns its index.
int keyclass_append(const db_keyclass& source) {
  if (g_keyclasses == nullptr) {
    g_keyclasses = static_cast<db_keyclass*>(xar_alloc(0, sizeof(db_keyclass), kKeyclassGrowth));
  }
  auto* added = static_cast<db_keyclass*>(xar_append(&g_keyclasses, 1, &source));
  g_keyclass_records = xar_count(&g_keyclasses);
  return added != nullptr ? static_cast<int>(added - g_keyclasses) : -1;
}

}  // namespace

const db_keyclass* db_keyclass_at(int index) { return keyclass_record(index); }

void db_keyclass_reset() {
  const int records = xar_count(&g_keyclasses);
  for (int i = 0; i < records; ++i) freemem_clear(&g_keyclasses[i].values);
  xar_free(&g_keyclasses);
  g_keyclass_count = 0;
  g_keyclass_records = 0;
}

int db_keyclass_count() { return g_keyclass_count; }

int db_keyclass_info(int keyclass, db_keyclass_layout* out) {
  const db_keyclass* kc = keyclass_record(keyclass);
  if (kc == nullptr || out == nullptr) return 0;
  out->value_count = kc->value_count;
  out->data_size = kc->data_size;
  out->bit_area = kc->bit_area;
  out->offsets = kc->offsets;
  out->types = kc->types;
  out->values = kc->values;
  return 1;
}

bool db_keyclass_slot(DBKey* key, int number, db_slot* out) {
  const db_keyclass* kc = keyclass_record(key->storage);
  if (kc == nullptr || number < 0 || number > DB_MAX_VALUE_NUMBER) return false;
  const uint16_t offset = kc->offsets[number];
  if (offset == DB_KC_UNLISTED || offset == DB_KC_ON_PARENT) return false;
  auto* block = static_cast<uint8_t*>(key->values);
  out->type = kc->types[number];
  if (out->type == DB_TYPE_INT1) {
    out->at = block + kc->bit_area + (offset >> 8);
    out->mask = offset & 0xFF;
  } else {
    out->at = block + offset;
    out->mask = 0xFF;
  }
  return true;
}

bool db_keyclass_read_int(DBHandle key, int number, int* out) {
  if (static_cast<unsigned>(number) > DB_MAX_VALUE_NUMBER) return false;
  if (db_stale_any()) db_refresh_stale(key, number);
  const DBKey* k = db_key_record_inline(key);
  // Plain and direct keys have storage values above every keyclass index; a
  // key is given a keyclass only once its record exists (db_new_key).
  if (k == nullptr || k->storage >= g_keyclass_count) return false;
  const db_keyclass& kc = g_keyclasses[k->storage];
  const uint16_t offset = kc.offsets[number];
  if (offset >= DB_KC_ON_PARENT) return false;  // unlisted, or held by the parent
  const auto* block = static_cast<const uint8_t*>(k->values);
  const int type = kc.types[number];
  if (type == DB_TYPE_INT32) {
    int32_t v;
    std::memcpy(&v, block + offset, sizeof v);
    *out = v;
    return true;
  }
  switch (type) {
    case DB_TYPE_INT16: {
      int16_t v;
      std::memcpy(&v, block + offset, sizeof v);
      *out = v;
      return true;
    }
    case DB_TYPE_INT8: *out = static_cast<int8_t>(block[offset]); return true;
    case DB_TYPE_INT1: *out = (block[kc.bit_area + (offset >> 8)] & (offset & 0xFF)) != 0 ? 1 : 0; return true;
    default: return false;
  }
}

int db_add_keyclass(DBHandle key, int* out) {
  DBKey* k = db_key_record(key);
  if (k == nullptr) {
    db_report("DB: %s - invalid key handle %08x for source", "db_add_keyclass", key);
    return 0;
  }
  if (k->storage != DB_PLAIN_KEY && k->storage != DB_DIRECT_KEY) {
    db_report("DB: %s - key %08x is a member of keyclass %d", "db_add_keyclass", key,
              static_cast<int>(k->storage));
    return 0;
  }
  // A direct key's values are named by their positions, which the layout reorders.
  if (k->storage == DB_DIRECT_KEY) {
    db_report("DB: %s - key %08x is a direct key", "db_add_keyclass", key);
    return 0;
  }
  if (!keyclass_room("db_add_keyclass")) return 0;
  const int index = g_keyclass_count++;
  if (out != nullptr) *out = index;

  auto* kc = static_cast<db_keyclass*>(getmem(sizeof(db_keyclass)));
  std::memset(kc->offsets, 0xFF, sizeof kc->offsets);
  std::memset(kc->types, 0xFF, sizeof kc->types);
  const int count = k->value_count;
  kc->values = static_cast<uint16_t*>(getmem(static_cast<size_t>(count > 0 ? count : 1) * sizeof(uint16_t)));

  // Widest first, then by number; every moved record keeps its handle.
  auto* records = static_cast<DBValue*>(k->values);
  if (count > 1) {
    std::stable_sort(records, records + count, [](const DBValue& a, const DBValue& b) {
      const int ra = db_type(a.type)->rank;
      const int rb = db_type(b.type)->rank;
      return ra != rb ? ra > rb : a.number < b.number;
    });
    for (int i = 0; i < count; ++i) db_value_repoint(&records[i]);
  }

  int size = 0;
  unsigned mask = 1;
  bool flags = false;
  for (int i = 0; i < count; ++i) {
    const int type = records[i].type;
    const int n = records[i].number;
    kc->types[n] = static_cast<int8_t>(type);
    kc->values[kc->value_count++] = static_cast<uint16_t>(n);
    const bool is_flag = type == DB_TYPE_INT1 || (!db_type_is_array(type) && db_type(type)->size == 0);
    if (!flags && is_flag) {
      flags = true;
      kc->bit_area = static_cast<uint16_t>(size);
    }
    if (flags) {
      kc->offsets[n] = static_cast<uint16_t>(((size - kc->bit_area) << 8) | static_cast<int>(mask));
      mask <<= 1;
      if (mask > 128) {
        ++size;
        mask = 1;
      }
    } else {
      kc->offsets[n] = static_cast<uint16_t>(size);
    }
    size += db_type_width(type);
  }
  kc->data_size = static_cast<uint16_t>(size + 1);
  const int appended = keyclass_append(*kc);
  freemem(kc);
  if (appended != index) {
    db_report("DB: %s - failed to record keyclass %d", "db_add_keyclass", index);
    return 0;
  }

  const DBHandle dummy = db_copy_node(k->parent, "__kcdummy", index, key);
  DBKey* d = dummy != DB_HANDLE_ERROR ? db_key_record(dummy) : nullptr;
  if (d == nullptr) {
    db_report("DB: %s - invalid key handle %08x for dummy", "db_add_keyclass", key);
    return 0;
  }
  k = db_key_record(key);  // the dummy's arrival may have moved the template
  std::swap(k->values, d->values);
  std::swap(k->value_count, d->value_count);
  k->storage = static_cast<uint16_t>(index);
  d->storage = DB_PLAIN_KEY;
  db_del_key(dummy);
  return 1;
}

int db_dup_keyclass(int keyclass) {
  const db_keyclass* kc = keyclass_record(keyclass);
  if (kc == nullptr) {
    db_report("DB: %s - invalid keyclass %d", "db_dup_keyclass", keyclass);
    return -1;
  }
  if (!keyclass_room("db_dup_keyclass")) return -1;
  db_keyclass copy = *kc;
  const size_t bytes = static_cast<size_t>(kc->value_count > 0 ? kc->value_count : 1) * sizeof(uint16_t);
  copy.values = static_cast<uint16_t*>(getmem(bytes));
  std::memcpy(copy.values, kc->values, bytes);
  const int index = keyclass_append(copy);
  if (index < 0) {
    freemem(copy.values);
    return -1;
  }
  ++g_keyclass_count;
  return index;
}

int db_set_keyclass_shared(int keyclass, int count, const int* numbers) {
  db_keyclass* kc = keyclass_record(keyclass);
  if (kc == nullptr) {
    db_report("DB: %s - invalid keyclass %d", "db_set_keyclass_shared", keyclass);
    return 0;
  }
  for (int i = 0; i < count; ++i) {
    if (numbers[i] >= 0 && numbers[i] <= DB_MAX_VALUE_NUMBER) kc->offsets[numbers[i]] = DB_KC_ON_PARENT;
  }
  return 1;
}
