// The attribute table and its run-time form.
#include <cstdint>
#include <cstring>

#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/classes.h"
#include "uikernel/user_class.h"
#include "uikernel/uimsg.h"

namespace {

constexpr ui_attr_row kAttrRows[] = {
#define UI_ATTR_ROW(id, type, resource, name) {id, type, resource},
    UI_ATTR_ROWS(UI_ATTR_ROW)
#undef UI_ATTR_ROW
};
static_assert(sizeof kAttrRows / sizeof kAttrRows[0] == UI_ATTR_TABLE_ROWS);

// Application ids: 16 per data type from 560, then eight more Int32.
constexpr int kApplBlockTypes[] = {DB_TYPE_INT1,        DB_TYPE_INT32,       DB_TYPE_FLOAT,
                                   DB_TYPE_ASCII,       DB_TYPE_WCHAR,       DB_TYPE_VOID,
                                   DB_TYPE_INT_ARRAY,   DB_TYPE_FLOAT_ARRAY, DB_TYPE_ASCII_ARRAY,
                                   DB_TYPE_WCHAR_ARRAY, DB_TYPE_VOID_ARRAY};
constexpr int kApplFirst = 560;
constexpr int kApplBlockEnd = 736;
constexpr int kApplExtraFirst = 761;

struct RuntimeTable {
  ui_krn_attr_entry entries[UI_ATTR_MAX_ID + 1];
  RuntimeTable() : entries{} {
    for (int id = kApplFirst; id < kApplBlockEnd; ++id) {
      put(id, kApplBlockTypes[(id - kApplFirst) / 16], "");
    }
    for (int id = kApplExtraFirst; id <= UI_ATTR_MAX_ID; ++id) put(id, DB_TYPE_INT32, "");
    for (const ui_attr_row& row : kAttrRows) put(row.id, row.type, row.name);
  }
  void put(int id, int type, const char* name) { entries[id] = {type, db_type_code(type), name}; }
};

// The table is the same for every database; the key only publishes it.
const RuntimeTable& runtime_table() {
  static const RuntimeTable table;
  return table;
}

DBHandle g_attr_db_key = DB_HANDLE_ERROR;
constexpr const char* kAttrDbName = "UI_KRN_ATTR_DB";

}  // namespace

const ui_attr_row* _ui_attr_table_rows() { return kAttrRows; }

int _ui_krn_init_attr_db(DBHandle parent) {
  const DBHandle key = db_add_subkey(parent, kAttrDbName, DB_STORAGE_PLAIN);
  if (key == DB_HANDLE_ERROR) return -1;
  const void* word = runtime_table().entries;
  if (db_add_value(key, 0, DB_TYPE_VOID, &word, 0) == DB_HANDLE_ERROR) return -1;
  g_attr_db_key = key;
  return 0;
}

const ui_krn_attr_entry* _ui_krn_attr_db() {
  // A handle kept across a terminated database may name another key now.
  if (g_attr_db_key == DB_HANDLE_ERROR || db_key_is_valid(g_attr_db_key) == 0) return nullptr;
  const char* name = db_key_name(g_attr_db_key);
  if (name == nullptr || std::strcmp(name, kAttrDbName) != 0) return nullptr;
  void* word = nullptr;
  int code = 0;
  if (db_retrieve_value_and_info(g_attr_db_key, 0, &word, &code, nullptr, nullptr) != 0 ||
      code != db_type_code(DB_TYPE_VOID)) {
    return nullptr;
  }
  return static_cast<const ui_krn_attr_entry*>(word);
}

int _ui_krn_attr_data_type(int id, int* out) {
  const ui_krn_attr_entry* table = _ui_krn_attr_db();
  if (table == nullptr || id < 0 || id > UI_ATTR_MAX_ID) return -1;
  if (out != nullptr) *out = table[id].code;
  return 0;
}

int _ui_krn_attr_type_number(int id, int* out) {
  const ui_krn_attr_entry* table = _ui_krn_attr_db();
  if (table == nullptr || id < 1 || id > UI_ATTR_MAX_ID) return -1;
  if (out != nullptr) *out = table[id].type;
  return 0;
}

const char* _ui_krn_attr_name(DBHandle component, int id) {
  if (id < 1 || id > UI_ATTR_MAX_ID) return nullptr;
  // An application id takes the name the component's class registered.
  if (((id >= 560 && id <= 735) || id >= 761) && component != DB_HANDLE_ERROR && db_key_is_valid(component) != 0 &&
      db_value_by_name(component, UI_class_id_Attr) != DB_HANDLE_ERROR) {
    const int class_id = _ui_krn_get_class_id(component);
    const char* name = class_id >= 0 ? _ui_krn_class_attr_name(class_id & 0x7F, id) : nullptr;
    if (name != nullptr) return name;
  }
  const ui_krn_attr_entry* table = _ui_krn_attr_db();
  return table != nullptr ? table[id].name : runtime_table().entries[id].name;
}

int _ui_krn_resource_attr(DBHandle component, int id) {
  const char* name = _ui_krn_attr_name(component, id);
  return name != nullptr && name[0] != '\0' && name[0] != '_' ? 1 : 0;
}
