// Statistics of a subtree of the resource database: keys, the memory they
// use by the database's own accounting, and the values per attribute id.
#include <cstring>
#include <map>

#include "db_internal.h"
#include "rtlcore/memmgr.h"
#include "rtlcore/xar.h"
#include "uikernel/attr.h"
#include "uikernel/db_compiled.h"
#include "uikernel/uimsg.h"

namespace {

struct AttrStats {
  int count = 0;
  double data = 0;
  double record = 0;
  bool binary = false;
};

struct TreeStats {
  int keys = 0;
  double memory = 0;
  std::map<int, AttrStats> attrs;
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
  AttrStats& a = t.attrs[id];
  const double data = value_data(s);
  ++a.count;
  a.data += data;
  a.record += record;
  a.binary = a.binary || void_holds_data(s);
  t.memory += record + data;
}

void tree_stats(DBHandle key, TreeStats& t, int depth) {
  DBKey* k = db_key_record(key);
  if (k == nullptr || depth > 4096) return;
  ++t.keys;
  t.memory += 32 + block_size(k->name) + block_size(k->children);
  const db_keyclass* kc = db_keyclass_at(k->storage);
  if (kc != nullptr) {
    t.memory += kc->data_size;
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
    t.memory += static_cast<double>(xar_reserved_size(&values)) * sizeof(DBValue);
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

}  // namespace

void db_dbug_print_statistics(FILE* out, const char* path) {
  if (out == nullptr) return;
  const DBHandle key = path != nullptr ? db_key_by_name(path) : DB_HANDLE_ERROR;
  TreeStats t;
  if (key != DB_HANDLE_ERROR) tree_stats(key, t, 0);
  static const char* const dashes = "---------------------------------------------------------------------\n";
  std::fprintf(out, "Total # of keys: %12d\n", t.keys);
  std::fprintf(out, "Total memory use (bytes): %12f\n", t.memory);
  std::fprintf(out, "Handle table size = %d\n", static_cast<int>(g_db_entries * 8));
  std::fprintf(out, "Attribute data:\n");
  std::fprintf(out, "%-34s: %-12s%-12s%-12s%-8s\n", "Attribute", "count", "child size", "total size", "binary?");
  std::fputs(dashes, out);
  for (const auto& [id, a] : t.attrs) {
    if (a.count <= 0) continue;
    const char* name = _ui_krn_attr_name(key, id);
    char label[96];
    if (name != nullptr && *name != 0) {
      std::snprintf(label, sizeof label, "%s (%d)", name, id);
    } else {
      std::snprintf(label, sizeof label, "(%d)", id);
    }
    std::fprintf(out, "%-34s: %-12d%-12g%-12g%-8s\n", label, a.count, a.data, a.data + a.record, a.binary ? "Y" : "N");
  }
  std::fputs(dashes, out);
}
