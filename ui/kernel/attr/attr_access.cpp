// Reading and writing component attributes by id.
#include <cstdarg>
#include <cstdint>
#include <cstring>

#include "db/db_internal.h"
#include "rtlcore/memmgr.h"
#include "rtlcore/xar.h"
#include "uikernel/attr.h"
#include "uikernel/uimsg.h"

namespace {

// Reads, copies, counts, frees and writes attribute values kept in the component database, and
// turns failures into messages with a result of -1, zero or null. The usual path checks the id,
// finds the value handle, and then acts on the value's type code, whose array bit separates single
// values from blocks. The retrieve forms share one step that looks up the value in place, while
// the inquire form hands out copies that the caller later gives to the free form. The array
// entries share one lookup that refuses values that are not arrays.
constexpr const char* kInquiring = "%s - invalid attribute value: %d, found inquiring component: %s";
constexpr const char* kModifying = "%s - invalid attribute value: %d, found modifying component: %s";
constexpr const char* kNotFound = "%s - attribute: %s, not found for component: %s";
constexpr const char* kModifyFailed = "%s - failed to modify value of attribute for component: %s";

// Negative ids are refused with the ids above the table.
bool attr_id_is_valid(int id) { return static_cast<unsigned>(id) <= UI_ATTR_MAX_ID; }

// The message formats print the name with %s, so a missing name becomes the empty text instead of
// a null pointer.
const char* attr_msg_name(DBHandle component, int id) {
  const char* name = _ui_krn_attr_name(component, id);
  return name != nullptr ? name : "";
}

// The format must take the function name, the id as a number and the component path, in that
// order, as kInquiring and kModifying do.
bool attr_check_id(const char* format, const char* fn, DBHandle component, int id) {
  if (attr_id_is_valid(id)) return true;
  _ui_msg_error(UI_MSG_INTERNAL, format, fn, id, _ui_msg_component_path(component));
  return false;
}

void attr_report_not_found(const char* fn, DBHandle component, int id) {
  _ui_msg_error(UI_MSG_INTERNAL, kNotFound, fn, attr_msg_name(component, id),
                _ui_msg_component_path(component));
}

// The retrieve step shared by the reading forms; false after its message.
bool attr_retrieve_step(const char* fn, DBHandle component, int id, void* out, int* count) {
  if (!attr_check_id(kInquiring, fn, component, id)) return false;
  int code = 0;
  // Zero means success from this call, unlike db_modify_value and db_value_info further down,
  // where zero means failure.
  if (db_retrieve_value_and_info(component, id, out, &code, nullptr, count) != 0) {
    attr_report_not_found(fn, component, id);
    return false;
  }
  // Codes 3 and 4 without the array bit are single texts. An array of texts carries the bit as
  // well, does not match here, and so keeps a null block as null.
  if ((code == 3 || code == 4) && out != nullptr) {
    // An unset text reads as the empty text of either width.
    static const char16_t kEmpty[1] = {0};
    void* text = nullptr;
    // out has no type of its own, so the pointer is moved in and out of it by bytes.
    std::memcpy(&text, out, sizeof text);
    if (text == nullptr) {
      const void* empty = kEmpty;
      std::memcpy(out, &empty, sizeof empty);
    }
  }
  return true;
}

// The value handle of an existing attribute, or DB_HANDLE_ERROR.
DBHandle attr_value_of(DBHandle component, int id) {
  // The key is tested first, so that a deleted component gives the same error handle as a missing
  // attribute.
  return db_key_is_valid(component) != 0 ? db_value_by_name(component, id) : DB_HANDLE_ERROR;
}

}  // namespace

// ---- Reading without copying --------------------------------------------------------

int _ui_attr_retrieve(DBHandle component, int id, void* out) {
  // The list terminator asks for nothing, so it gives a count of 0 without a message, where a bad
  // id or a missing attribute gives -1.
  if (id == UI_ATTR_LIST_END) return 0;
  int count = 0;
  if (!attr_retrieve_step("_ui_attr_retrieve", component, id, out, &count)) return -1;
  return count;
}

namespace {

// Everything but the integers held in a keyclass block: kept out of line so
// that the short road stays a few instructions.
[[gnu::noinline]] int attr_retrieve_int_general(DBHandle component, int id) {
  uint64_t word = 0;  // room for the pointer-sized types
  if (id == UI_ATTR_LIST_END || !attr_retrieve_step("_ui_attr_retrieve_int", component, id, &word, nullptr)) {
    return 0;
  }
  int32_t value = 0;
  // Takes the first four bytes of the word, where an int written through its address lies. Of a
  // pointer-sized value these are the low half on a little-endian machine.
  std::memcpy(&value, &word, sizeof value);
  return value;
}

}  // namespace

int _ui_attr_retrieve_int(DBHandle component, int id) {
  // Drawing and event code read integers of components all the time.
  int value = 0;
  // A miss here is not yet an error: the general form looks again and sends the messages.
  if (id != UI_ATTR_LIST_END && db_keyclass_read_int(component, id, &value)) return value;
  return attr_retrieve_int_general(component, id);
}

int _ui_attr_retrieve_int_or(DBHandle component, int id, int fallback) {
  // The value found in the keyclass block answers both questions at once.
  int value = 0;
  if (id != UI_ATTR_LIST_END && db_keyclass_read_int(component, id, &value)) return value;
  // A missing attribute gives the fallback without a message, where the plain form would report it
  // and return 0. A stored 0 is still returned as 0.
  if (component == DB_HANDLE_ERROR || db_value_by_name(component, id) == DB_HANDLE_ERROR) return fallback;
  return attr_retrieve_int_general(component, id);
}

void* _ui_attr_retrieve_ptr(DBHandle component, int id) {
  void* word = nullptr;
  // An unset text comes back as the shared static empty text, so a null result means a failure or
  // an unset pointer that is not a text. The caller must not free the result.
  if (id == UI_ATTR_LIST_END || !attr_retrieve_step("_ui_attr_retrieve_ptr", component, id, &word, nullptr)) {
    return nullptr;
  }
  return word;
}

double _ui_attr_retrieve_double(DBHandle component, int id) {
  double value = 0.0;
  if (id == UI_ATTR_LIST_END ||
      !attr_retrieve_step("_ui_attr_retrieve_double", component, id, &value, nullptr)) {
    return 0.0;
  }
  return value;
}

// ---- Reading with copies ------------------------------------------------------------

int _ui_attr_inquire(DBHandle component, int id, void* out) {
  constexpr const char* fn = "_ui_attr_inquire";
  if (id == UI_ATTR_LIST_END) return 0;
  if (!attr_check_id(kInquiring, fn, component, id)) return -1;
  int code = 0, size = 0, count = 0;
  // For a single value this call has already filled out, so only arrays go on, using the handle,
  // code and size it returned.
  const DBHandle value = db_value_by_name_get_tscv(component, id, out, &code, &size, &count);
  if (value == DB_HANDLE_ERROR) {
    attr_report_not_found(fn, component, id);
    return -1;
  }
  if ((code & DB_CODE_ARRAY) == 0) return count;
  void* block = nullptr;
  // The product is formed in 64 bits: 300,000,000 elements of 8 bytes are 2,400,000,000 bytes,
  // more than an int can hold.
  const int64_t bytes = static_cast<int64_t>(count) * size;
  // An empty array skips the allocation, so the caller receives a null block and a count of 0.
  if (bytes > 0) {
    block = getmem(static_cast<size_t>(bytes));
    if (block == nullptr || db_inquire_values(value, block, code, size, count) != 0) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to copy n values: attribute: %s, for component: %s",
                    fn, attr_msg_name(component, id), _ui_msg_component_path(component));
      // Texts copied before the failure go with the block.
      if (block != nullptr) _ui_free_attr_value(&block, 0, code);
      if (out != nullptr) std::memset(out, 0, sizeof block);
      return -1;
    }
  }
  // For an array, out receives the address of the new block, which the caller now owns. The
  // returned count has to be kept, because _ui_attr_free needs it to release the texts inside.
  if (out != nullptr) std::memcpy(out, &block, sizeof block);
  return count;
}

int _ui_attr_count(DBHandle component, int id) {
  constexpr const char* fn = "_ui_attr_count";
  if (!attr_check_id("%s - invalid attribute value: %d, received for component: %s", fn, component, id)) {
    return -1;
  }
  const DBHandle value = attr_value_of(component, id);
  if (value == DB_HANDLE_ERROR) {
    attr_report_not_found(fn, component, id);
    return -1;
  }
  int count = 0;
  // count may properly be 0 for an empty array, so failure is told by the return value and not by
  // the count.
  if (db_value_info_count(value, &count) == 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to count attribute: %s, for component: %s", fn,
                  attr_msg_name(component, id), _ui_msg_component_path(component));
    return -1;
  }
  return count;
}

int _ui_attr_free(int id, void* data, int count) {
  constexpr const char* fn = "_ui_attr_free";
  if (data == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - NULL value received", fn);
    return -1;
  }
  if (!attr_id_is_valid(id)) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - invalid attribute value received", fn);
    return -1;
  }
  if (count < 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - invalid negative count", fn);
    return -1;
  }
  int code = 0;
  // The type code comes from the id, so the id passed in must be the one the value was inquired
  // with, or the wrong release is chosen.
  if (_ui_krn_attr_data_type(id, &code) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to get data type of attribute: %d", fn, id);
    return -1;
  }
  return _ui_free_attr_value(data, count, code);
}

int _ui_free_attr_value(void* data, int count, int code) {
  if (data == nullptr) return -1;
  // A single value is cleared in its own place and count plays no part.
  if ((code & DB_CODE_ARRAY) == 0) return db_clear_scalar(code, data) != 0 ? 0 : -1;
  void* block = nullptr;
  // For an array, data is the address of the variable that holds the block, not the block itself.
  std::memcpy(&block, data, sizeof block);
  const int base = code & 0xFF;
  if (base == 3 || base == 4) {
    // A positive count without a block is refused before texts[0] would be read through a null
    // pointer.
    if (count >= 1 && block == nullptr) return -1;
    auto* texts = static_cast<void**>(block);
    // Each text is an allocation of its own and must go before the block that lists it.
    for (int i = 0; i < count; ++i) freemem(texts[i]);
  }
  freemem(block);
  // The caller's variable is cleared so that it does not keep the address of freed memory.
  std::memset(data, 0, sizeof block);
  return 0;
}

// ---- Writing ------------------------------------------------------------------------

int _ui_attr_modify(DBHandle component, int id, const void* data, int count) {
  constexpr const char* fn = "_ui_attr_modify";
  if (!attr_check_id(kModifying, fn, component, id)) return -1;
  const DBHandle value = attr_value_of(component, id);
  if (value == DB_HANDLE_ERROR) {
    attr_report_not_found(fn, component, id);
    return -1;
  }
  int code = 0, old = 0;
  if (db_value_info(value, nullptr, nullptr, nullptr, &code, nullptr, &old) == 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - could not get type and count of attribute: %s, for component: %s",
                  fn, attr_msg_name(component, id), _ui_msg_component_path(component));
    return -1;
  }
  // A single value is overwritten in place and count is ignored.
  if ((code & DB_CODE_ARRAY) == 0) {
    if (db_modify_value(value, data, 0) != 0) return 0;
    _ui_msg_error(UI_MSG_INTERNAL, kModifyFailed, fn, _ui_msg_component_path(component));
    return -1;
  }
  // An array is replaced whole: the old elements go first, then the new ones are appended. With 3
  // stored and 2 given it ends with 2, and with a count of 0 it ends empty.
  if (old >= 1 && db_remove_from_value_array(value, 0, old) == 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to remove: %d values, from attribute: %s, for componet: %s",
                  fn, old, attr_msg_name(component, id), _ui_msg_component_path(component));
    return -1;
  }
  if (count >= 1 && db_append_to_value_array(value, data, count) == 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to add: %d values, to attribute: %s, for component: %s",
                  fn, count, attr_msg_name(component, id), _ui_msg_component_path(component));
    return -1;
  }
  return 0;
}

int _ui_attr_modify_int(DBHandle component, int id, const void* value) {
  if (!attr_check_id(kModifying, "_ui_attr_modify_int", component, id)) return -1;
  if (db_modify_value_by_name(component, id, value, 0) != 0) return 0;
  _ui_msg_error(UI_MSG_INTERNAL, kModifyFailed, "_ui_attr_modify", _ui_msg_component_path(component));
  return -1;
}

int _ui_attr_modify_value(DBHandle component, int id, ...) {
  if (!attr_check_id(kModifying, "_ui_attr_modify_value", component, id)) return -1;
  int code = 0;
  const DBHandle value = attr_value_of(component, id);
  if (value == DB_HANDLE_ERROR || db_value_info_tsc(value, &code, nullptr, nullptr) == 0) {
    _ui_msg_error(UI_MSG_INTERNAL, kModifyFailed, "_ui_attr_modify", _ui_msg_component_path(component));
    return -1;
  }
  va_list args;
  va_start(args, id);
  // number and word are declared outside the branches because data points at one of them until
  // db_modify_value returns.
  double number = 0.0;
  void* word = nullptr;
  const void* data = nullptr;
  // The stored type decides how the argument is read. A float reaches a variable argument list as
  // a double, so it has to be fetched as one.
  if (code == db_type_code(DB_TYPE_FLOAT)) {
    number = va_arg(args, double);
    data = &number;
  } else {
    word = va_arg(args, void*);
    data = &word;
  }
  va_end(args);
  if (db_modify_value(value, data, 0) != 0) return 0;
  _ui_msg_error(UI_MSG_INTERNAL, kModifyFailed, "_ui_attr_modify", _ui_msg_component_path(component));
  return -1;
}

namespace {

// The value of an array attribute for insert and remove; DB_HANDLE_ERROR
// after the message.
DBHandle attr_array_value(const char* fn, DBHandle component, int id, const char* type_failed) {
  if (!attr_check_id(kModifying, fn, component, id)) return DB_HANDLE_ERROR;
  const DBHandle value = attr_value_of(component, id);
  if (value == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to find attribute %s on component, '%s'", fn,
                  attr_msg_name(component, id), _ui_msg_component_path(component));
    return DB_HANDLE_ERROR;
  }
  int code = 0;
  if (db_value_info_tsc(value, &code, nullptr, nullptr) == 0) {
    // With a null type_failed this failure sends no message, which is how the insert entry calls
    // it.
    if (type_failed != nullptr) _ui_msg_error(UI_MSG_INTERNAL, type_failed, fn, attr_msg_name(component, id));
    return DB_HANDLE_ERROR;
  }
  if ((code & DB_CODE_ARRAY) == 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - attribute %s is not an array type", fn, attr_msg_name(component, id));
    return DB_HANDLE_ERROR;
  }
  return value;
}

}  // namespace

int _ui_attr_insert_array(DBHandle component, int id, const void* data, int count, int position) {
  const DBHandle value = attr_array_value("_ui_attr_insert_array", component, id, nullptr);
  if (value == DB_HANDLE_ERROR) return -1;
  // elements stays 0 if the count cannot be read, and the call below then appends whatever the
  // position.
  int elements = 0;
  db_value_info_count(value, &elements);
  // A position outside the present elements means append: with 4 elements, position 2 inserts,
  // while 4 and -1 both append.
  const int done = position < 0 || position >= elements
                       ? db_append_to_value_array(value, data, count)
                       : db_insert_into_value_array(value, data, count, position);
  return done != 0 ? 0 : -1;
}

int _ui_attr_remove_array(DBHandle component, int id, int count, int position) {
  const DBHandle value =
      attr_array_value("_ui_attr_remove_array", component, id, "%s - Failed to get type of attribute %s");
  if (value == DB_HANDLE_ERROR) return -1;
  // The database call takes the position before the count, the reverse of this function's own
  // parameters.
  return db_remove_from_value_array(value, position, count) != 0 ? 0 : -1;
}

// ---- Names to indices ---------------------------------------------------------------

int _ui_genclass_indices_from_names(DBHandle component, int id, int count,
                                    const char* const* names, int** out) {
  // A count of zero or less is handed back as it came, with a null result and without touching the
  // component.
  if (count <= 0) {
    *out = nullptr;
    return count;
  }
  char** elements = nullptr;
  // The names stay in the stored value and are not freed here. A failed read gives -1, so the
  // search loop finds nothing and the result is an empty array.
  const int n = _ui_attr_retrieve(component, id, &elements);
  int* found = static_cast<int*>(xar_alloc(0, sizeof(int), 8));
  for (int i = 0; i < count; ++i) {
    if (names[i] == nullptr) continue;
    int at = -1;
    // The search stops at the first match, so among equal elements the lowest index is taken.
    for (int e = 0; e < n && at < 0; ++e) {
      if (elements[e] != nullptr && std::strcmp(elements[e], names[i]) == 0) at = e;
    }
    if (at < 0) continue;
    // The indices are kept ascending and without duplicates. For elements a, b, c and names c, a,
    // c, the first c stores 2, a goes in before it as 0, and the second c is dropped, leaving 0, 2
    // and a count of 2.
    const int have = xar_count(&found);
    int pos = 0;
    while (pos < have && found[pos] < at) ++pos;
    if (pos < have && found[pos] == at) continue;
    xar_insert(&found, pos, 1, &at);
  }
  *out = found;
  return xar_count(&found);
}
