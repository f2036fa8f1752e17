// Statistics of a subtree of the resource database: keys, the memory they
// use by the database's own accounting, and the values per attribute id.
#include <cstdio>
#include <cstring>
#include <string>

#include "db/db_internal.h"
#include "fileaccess/zfaio.h"
#include "rtlcore/memmgr.h"
#include "rtlcore/xar.h"
#include "uikernel/attr.h"
#include "uikernel/db_compiled.h"
#include "uikernel/uimsg.h"

namespace {

struct TreeStats {
  int keys = 0;
  double key_bytes = 0;
  double value_bytes = 0;
  db_value_statistics* numbers = nullptr;  // DB_MAX_VALUE_NUMBER + 1 entries
};

double block_size(const void* p) { return p != nullptr ? static_cast<double>(memmgr_block_size(p)) : 0; }

// The data a slot holds beyond its record.
double value_data(const db_slot& s) {
  const db_type_info* info = db_type(s.type);
  if (db_type_is_array(s.type)) return static_cast<double>(db_slot_count(s.type, s.at)) * info->size;
  if (db_type_is_text(s.type)) {
    void* text = nullptr;
    std::memcpy(&text, s.at, sizeof text);
    return block_size(text);
  }
  return 0;
}

bool void_holds_data(const db_slot& s) {
  if (s.type != DB_TYPE_VOID) return false;
  for (int i = 0; i < 8; ++i) {
    if (s.at[i] != 0) return true;
  }
  return false;
}

void count_value(TreeStats& t, int id, const db_slot& s, double record) {
  if (id < 0 || id > DB_MAX_VALUE_NUMBER) return;
  db_value_statistics& a = t.numbers[id];
  const double data = value_data(s);
  ++a.count;
  a.data_bytes += data;
  a.record_bytes += record;
  if (void_holds_data(s)) a.binary = 1;
  t.value_bytes += record + data;
}

void tree_stats(DBHandle key, TreeStats& t, int depth) {
  DBKey* k = db_key_record(key);
  if (k == nullptr || depth > 4096) return;
  ++t.keys;
  t.key_bytes += 32 + block_size(k->name) + block_size(k->children);
  const db_keyclass* kc = db_keyclass_at(k->storage);
  if (kc != nullptr) {
    t.key_bytes += kc->data_size;
    for (int i = 0; i < kc->value_count; ++i) {
      const int id = kc->values[i];
      // Resolved as the value operations resolve it: a value the keyclass
      // keeps on the parent is read there.
      db_slot s;
      if (!db_resolve_number(k, id, &s, nullptr)) {
        _ui_msg_error(UI_MSG_INTERNAL, "DB: %s - can't find key for %s (%08x)", "db_dbug_get_key_attr_size",
                      "classed value handle", static_cast<unsigned>(db_classed_handle(db_index_of(key), id)));
        continue;
      }
      const double record = db_type_is_array(s.type) ? 4 : s.type == DB_TYPE_INT1 ? 0.125 : db_type(s.type)->size;
      count_value(t, id, s, record);
    }
  } else if (k->values != nullptr) {
    void* values = k->values;
    t.key_bytes += static_cast<double>(xar_reserved_size(&values)) * sizeof(DBValue);
    auto* records = static_cast<DBValue*>(k->values);
    const double record = k->storage == DB_DIRECT_KEY ? 16 : 24;
    for (int i = 0; i < k->value_count; ++i) {
      const db_slot s{records[i].type, records[i].data.bytes, 0xFF};
      count_value(t, records[i].number, s, record);
    }
  }
  const int children = k->child_count;
  for (int i = 0; i < children; ++i) tree_stats(db_subkey_by_index(key, i), t, depth + 1);
}

// The report of the subtree at path, as both writers give it.
std::string report(const char* path) {
  const DBHandle key = path != nullptr ? db_key_by_name(path) : DB_HANDLE_ERROR;
  int keys = 0;
  db_value_statistics* numbers = nullptr;
  double totals[2] = {0, 0};
  const int count = key != DB_HANDLE_ERROR ? db_collect_statistics(key, &keys, &numbers, totals) : 0;
  std::string out;
  char line[160];
  std::snprintf(line, sizeof line, "Total # of keys: %12d\n", keys);
  out += line;
  std::snprintf(line, sizeof line, "Total memory use (bytes): %12f\n", totals[0] + totals[1]);
  out += line;
  std::snprintf(line, sizeof line, "Handle table size = %d\n", static_cast<int>(g_db_entries * 8));
  out += line;
  out += "Attribute data:\n";
  std::snprintf(line, sizeof line, "%-34s: %-12s%-12s%-12s%-8s\n", "Attribute", "count", "child size", "total size",
                "binary?");
  out += line;
  static const char* const dashes = "---------------------------------------------------------------------\n";
  out += dashes;
  for (int id = 0; id < count; ++id) {
    const db_value_statistics& a = numbers[id];
    if (a.count <= 0) continue;
    const char* name = _ui_krn_attr_name(key, id);
    char label[96];
    if (name != nullptr && *name != 0) {
      std::snprintf(label, sizeof label, "%s (%d)", name, id);
    } else {
      std::snprintf(label, sizeof label, "(%d)", id);
    }
    std::snprintf(line, sizeof line, "%-34s: %-12d%-12g%-12g%-8s\n", label, a.count, a.data_bytes,
                  a.data_bytes + a.record_bytes, a.binary != 0 ? "Y" : "N");
    out += line;
  }
  out += dashes;
  freemem(numbers);
  return out;
}

}  // namespace

int db_collect_statistics(DBHandle key, int* keys, db_value_statistics** per_number, double* totals) {
  if (keys != nullptr) *keys = 0;
  if (per_number != nullptr) *per_number = nullptr;
  if (totals != nullptr) totals[0] = totals[1] = 0;
  if (db_key_is_valid(key) == 0) return -1;
  TreeStats t;
  const size_t entries = DB_MAX_VALUE_NUMBER + 1;
  t.numbers = static_cast<db_value_statistics*>(getmem(entries * sizeof(db_value_statistics)));
  std::memset(t.numbers, 0, entries * sizeof(db_value_statistics));
  tree_stats(key, t, 0);
  if (keys != nullptr) *keys = t.keys;
  if (totals != nullptr) {
    totals[0] = t.key_bytes;
    totals[1] = t.value_bytes;
  }
  if (per_number != nullptr) {
    *per_number = t.numbers;
  } else {
    freemem(t.numbers);
  }
  return static_cast<int>(entries);
}

void db_dbug_print_statistics(FILE* out, const char* path) {
  if (out == nullptr) return;
  std::fputs(report(path).c_str(), out);
}

int db_write_statistics(Zfa* out, const char* path) {
  if (out == nullptr) return -1;
  const std::string text = report(path);
  return zfa_write_file(out, static_cast<int>(text.size()), text.data()) == 0 ? 0 : -1;
}
