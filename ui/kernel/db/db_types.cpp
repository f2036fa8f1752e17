// The resource database's fourteen value types and their create, add, get
// and put operations, each taking the slot where a value's data lies.
//
// Slots are pointer-sized: texts, Void and arrays take 8 bytes, Void holds
// one pointer or handle word. Elements of VoidArray are such words too.
#include <cstdint>
#include <cstring>

#include "db_internal.h"
#include "rtlcore/memmgr.h"
#include "rtlcore/xar.h"

namespace {

constexpr size_t kWord = sizeof(void*);

// ---- Slot access --------------------------------------------------------------

template <typename T>
T slot_read(const void* at) {
  T v;
  std::memcpy(&v, at, sizeof v);
  return v;
}

template <typename T>
void slot_write(void* at, T v) {
  std::memcpy(at, &v, sizeof v);
}

int data_int(const void* data) { return static_cast<int>(reinterpret_cast<intptr_t>(data)); }

// Stores a text by the buffer rule: an existing buffer is kept while it is
// large enough and not a big buffer held for a small text.
template <typename C>
bool store_text(void* at, const C* text) {
  size_t length = 0;
  while (text[length] != 0) ++length;
  const size_t need = (length + 1) * sizeof(C);
  C* buffer = slot_read<C*>(at);
  if (buffer != nullptr) {
    const size_t have = memmgr_block_size(buffer);
    if (have < need || (have > 65535 && need < 32767)) freemem_clear(&buffer);
  }
  if (buffer == nullptr) {
    buffer = static_cast<C*>(getmem(need));
    if (buffer == nullptr) return false;
  }
  std::memcpy(buffer, text, need);
  slot_write(at, buffer);
  return true;
}

template <typename C>
void copy_text_out(void* out, const C* text) {
  static const C kEmpty[1] = {0};
  if (text == nullptr) text = kEmpty;
  size_t length = 0;
  while (text[length] != 0) ++length;
  std::memcpy(out, text, (length + 1) * sizeof(C));
}

bool report_invalid(const char* op, const char* what) {
  db_report("DB: %s - %s", op, what);
  return false;
}

// ---- Integers -----------------------------------------------------------------

int create_int32(void* at, const void* data, int, unsigned) {
  if (at == nullptr) return report_invalid("create_int32", "Invalid input");
  slot_write(at, static_cast<int32_t>(data_int(data)));
  return 1;
}
int put_int32(void* at, const void* data, int, int, unsigned) {
  if (at == nullptr) return report_invalid("put_int32", "Invalid input");
  slot_write(at, static_cast<int32_t>(data_int(data)));
  return 1;
}
int get_int32(void* at, void* out, int, int, unsigned) {
  if (at == nullptr) return report_invalid("get_int32", "Invalid input");
  if (out == nullptr) return report_invalid("get_int32", "No data");
  slot_write(out, static_cast<int>(slot_read<int32_t>(at)));
  return 1;
}

int create_int8(void* at, const void* data, int, unsigned) {
  if (at == nullptr) return report_invalid("create_int8", "Invalid input");
  slot_write(at, static_cast<int8_t>(data_int(data)));
  return 1;
}
int put_int8(void* at, const void* data, int, int, unsigned) {
  if (at == nullptr) return report_invalid("put_int8", "Invalid input");
  slot_write(at, static_cast<int8_t>(data_int(data)));
  return 1;
}
int get_int8(void* at, void* out, int, int, unsigned) {
  if (at == nullptr) return report_invalid("get_int8", "Invalid input");
  if (out == nullptr) return report_invalid("get_int8", "No data");
  slot_write(out, static_cast<int>(slot_read<int8_t>(at)));
  return 1;
}

int create_int16(void* at, const void* data, int, unsigned) {
  if (at == nullptr) return report_invalid("create_int16", "Invalid input");
  slot_write(at, static_cast<int16_t>(data_int(data)));
  return 1;
}
int put_int16(void* at, const void* data, int, int, unsigned) {
  if (at == nullptr) return report_invalid("put_int16", "Invalid input");
  slot_write(at, static_cast<int16_t>(data_int(data)));
  return 1;
}
int get_int16(void* at, void* out, int, int, unsigned) {
  if (at == nullptr) return report_invalid("get_int16", "Invalid input");
  if (out == nullptr) return report_invalid("get_int16", "No data");
  slot_write(out, static_cast<int>(slot_read<int16_t>(at)));
  return 1;
}

void set_bits(void* at, const void* data, unsigned mask) {
  auto* byte = static_cast<uint8_t*>(at);
  if (data != nullptr) {
    *byte = static_cast<uint8_t>(*byte | mask);
  } else {
    *byte = static_cast<uint8_t>(*byte & ~mask);
  }
}
int create_int1(void* at, const void* data, int, unsigned mask) {
  if (at == nullptr) return report_invalid("create_int1", "Invalid input");
  set_bits(at, data, mask);
  return 1;
}
int put_int(void* at, const void* data, int, int, unsigned mask) {
  if (at == nullptr) return report_invalid("put_int", "Invalid input");
  set_bits(at, data, mask);
  return 1;
}
int get_int1(void* at, void* out, int, int, unsigned mask) {
  if (at == nullptr) return report_invalid("get_int1", "Invalid input");
  if (out == nullptr) return report_invalid("get_int1", "No data");
  slot_write(out, (*static_cast<uint8_t*>(at) & mask) != 0 ? 1 : 0);
  return 1;
}

// ---- Float and Void ------------------------------------------------------------

int create_float(void* at, const void* data, int, unsigned) {
  if (at == nullptr) return report_invalid("create_float", "Invalid input");
  if (data != nullptr) std::memcpy(at, data, sizeof(double));
  return 1;
}
int put_float(void* at, const void* data, int, int, unsigned) {
  if (at == nullptr) return report_invalid("put_float", "Invalid input");
  if (data == nullptr) return report_invalid("put_float", "No data");
  std::memcpy(at, data, sizeof(double));
  return 1;
}
int get_float(void* at, void* out, int, int, unsigned) {
  if (at == nullptr) return report_invalid("get_float", "Invalid input");
  if (out == nullptr) return report_invalid("get_float", "No data");
  std::memcpy(out, at, sizeof(double));
  return 1;
}

int create_binary(void* at, const void* data, int, unsigned) {
  if (at == nullptr) return report_invalid("create_binary", "Invalid input");
  if (data != nullptr) std::memcpy(at, data, kWord);
  return 1;
}
int put_binary(void* at, const void* data, int, int, unsigned) {
  if (at == nullptr) return report_invalid("put_binary", "Invalid input");
  if (data == nullptr) return report_invalid("put_binary", "No data");
  std::memcpy(at, data, kWord);
  return 1;
}
int get_binary(void* at, void* out, int, int, unsigned) {
  if (at == nullptr) return report_invalid("get_binary", "Invalid input");
  if (out == nullptr) return report_invalid("get_binary", "No data");
  std::memcpy(out, at, kWord);
  return 1;
}

// ---- Texts ---------------------------------------------------------------------

template <typename C>
int create_text(const char* op, void* at, const void* data) {
  if (at == nullptr) return report_invalid(op, "Invalid input");
  const auto* text = static_cast<const C*>(data);
  if (text == nullptr || (text[0] == 0 && slot_read<C*>(at) == nullptr)) return 1;
  return store_text(at, text) ? 1 : 0;
}
template <typename C>
int put_text(const char* op, void* at, const void* data) {
  if (at == nullptr) return report_invalid(op, "Invalid input");
  const auto* text = static_cast<const C*>(data);
  if (text == nullptr) return report_invalid(op, "No data");
  if (text[0] == 0) {
    C* buffer = slot_read<C*>(at);
    if (buffer != nullptr) buffer[0] = 0;
    return 1;
  }
  return store_text(at, text) ? 1 : 0;
}
template <typename C>
int get_text(const char* op, void* at, void* out) {
  if (at == nullptr) return report_invalid(op, "Invalid input");
  if (out == nullptr) return report_invalid(op, "No data");
  copy_text_out(out, slot_read<const C*>(at));
  return 1;
}

int create_ascii(void* at, const void* data, int, unsigned) {
  return create_text<char>("create_ascii", at, data);
}
int put_ascii(void* at, const void* data, int, int, unsigned) {
  return put_text<char>("put_ascii", at, data);
}
int get_ascii(void* at, void* out, int, int, unsigned) { return get_text<char>("get_ascii", at, out); }
int create_wchar(void* at, const void* data, int, unsigned) {
  return create_text<char16_t>("create_wchar", at, data);
}
int put_wchar(void* at, const void* data, int, int, unsigned) {
  return put_text<char16_t>("put_wchar", at, data);
}
int get_wchar(void* at, void* out, int, int, unsigned) {
  return get_text<char16_t>("get_wchar", at, out);
}

// ---- Arrays --------------------------------------------------------------------
//
// One template per element kind: ints, doubles, narrow and wide texts, words.

enum class Elem { Int, Float, Ascii, Wchar, Word };

template <Elem E>
struct ArrayOps {
  static const char* stem() {
    switch (E) {
      case Elem::Int: return "int_array";
      case Elem::Float: return "float_array";
      case Elem::Ascii: return "ascii_array";
      case Elem::Wchar: return "wchar_array";
      case Elem::Word: return "binary_array";
    }
    return "";
  }
  static size_t size() { return E == Elem::Int ? sizeof(int32_t) : 8; }
  static void say(const char* verb, const char* what) {
    db_report("DB: %s_%s - %s", verb, stem(), what);
  }

  // Stores element i of the array from one item of caller data.
  static bool store(uint8_t* elements, int i, const void* item) {
    uint8_t* at = elements + static_cast<size_t>(i) * size();
    if ((E == Elem::Ascii || E == Elem::Wchar) && item == nullptr) {  // a null text stays null
      void* text = slot_read<void*>(at);
      freemem(text);
      slot_write<void*>(at, nullptr);
      return true;
    }
    switch (E) {
      case Elem::Int: slot_write(at, static_cast<int32_t>(data_int(item))); return true;
      case Elem::Float: std::memcpy(at, item, sizeof(double)); return true;
      case Elem::Ascii: return store_text(at, static_cast<const char*>(item));
      case Elem::Wchar: return store_text(at, static_cast<const char16_t*>(item));
      case Elem::Word: std::memcpy(at, item, kWord); return true;
    }
    return false;
  }
  // The i-th item of a caller's array of elements, as a scalar's data.
  static const void* item_of(const void* data, int i) {
    const auto* base = static_cast<const uint8_t*>(data) + static_cast<size_t>(i) * size();
    switch (E) {
      case Elem::Int: return reinterpret_cast<const void*>(static_cast<intptr_t>(slot_read<int32_t>(base)));
      case Elem::Ascii:
      case Elem::Wchar: return slot_read<const void*>(base);
      case Elem::Float:
      case Elem::Word: return base;
    }
    return nullptr;
  }

  static int create(void* at, const void* data, int count, unsigned) {
    if (at == nullptr) {
      say("create", "Invalid input");
      return 0;
    }
    if (count < 0) {
      db_report("DB: create_%s - Negative number of elements (%d)", stem(), count);
      return 0;
    }
    if (data == nullptr || count == 0) return 1;
    void* array = slot_read<void*>(at);
    if (array == nullptr || xar_count_checked(&array) < count) {
      say("create", "Invalid input");
      return 0;
    }
    auto* elements = static_cast<uint8_t*>(array);
    for (int i = 0; i < count; ++i) {
      if (!store(elements, i, item_of(data, i))) return 0;
    }
    return 1;
  }
  static int add(void* at, const void* data, int position, int count) {
    if (at == nullptr) {
      say("add", "Invalid input");
      return 0;
    }
    if (count <= 0) {
      db_report("DB: add_%s - Invalid number of elements (%d)", stem(), count);
      return 0;
    }
    if (data == nullptr) return 1;
    void* array = slot_read<void*>(at);
    if (array == nullptr || position < 0 || xar_count_checked(&array) < position + count) {
      say("add", "Invalid input");
      return 0;
    }
    auto* elements = static_cast<uint8_t*>(array);
    for (int i = 0; i < count; ++i) {
      if (!store(elements, position + i, item_of(data, i))) return 0;
    }
    return 1;
  }
  static int get(void* at, void* out, int index, int, unsigned) {
    if (at == nullptr || slot_read<void*>(at) == nullptr) {
      say("get", "Invalid input");
      return 0;
    }
    void* array = slot_read<void*>(at);
    if (out == nullptr || index < 0 || index >= xar_count_checked(&array)) {
      say("get", "Bad parameters");
      return 0;
    }
    const uint8_t* element = static_cast<uint8_t*>(array) + static_cast<size_t>(index) * size();
    switch (E) {
      case Elem::Int: slot_write(out, static_cast<int>(slot_read<int32_t>(element))); break;
      case Elem::Float: std::memcpy(out, element, sizeof(double)); break;
      case Elem::Ascii: copy_text_out(out, slot_read<const char*>(element)); break;
      case Elem::Wchar: copy_text_out(out, slot_read<const char16_t*>(element)); break;
      case Elem::Word: std::memcpy(out, element, kWord); break;
    }
    return 1;
  }
  static int put(void* at, const void* data, int index, int, unsigned) {
    if (at == nullptr || slot_read<void*>(at) == nullptr) {
      say("put", "Invalid input");
      return 0;
    }
    void* array = slot_read<void*>(at);
    if (index < 0 || index >= xar_count_checked(&array) || (E != Elem::Int && data == nullptr)) {
      say("put", "Bad parameters");
      return 0;
    }
    return store(static_cast<uint8_t*>(array), index, data) ? 1 : 0;
  }
};

using IntArr = ArrayOps<Elem::Int>;
using FloatArr = ArrayOps<Elem::Float>;
using AsciiArr = ArrayOps<Elem::Ascii>;
using WcharArr = ArrayOps<Elem::Wchar>;
using WordArr = ArrayOps<Elem::Word>;

const db_type_info kDbTypes[DB_TYPE_COUNT] = {
    {"Int32", 0, 1, 4, 0, 3, "int32", create_int32, nullptr, get_int32, put_int32},
    {"Float", 1, 2, 8, 0, 6, "float", create_float, nullptr, get_float, put_float},
    {"Ascii", 2, 3, 8, 0, 5, "ascii", create_ascii, nullptr, get_ascii, put_ascii},
    {"Wchar", 3, 4, 8, 0, 5, "wchar", create_wchar, nullptr, get_wchar, put_wchar},
    {"Void", 4, 5, 8, 0, 5, "binary", create_binary, nullptr, get_binary, put_binary},
    {"IntArray", 5, 0x101, 4, 3, 5, "int_array", IntArr::create, IntArr::add, IntArr::get, IntArr::put},
    {"FloatArray", 6, 0x102, 8, 3, 5, "float_array", FloatArr::create, FloatArr::add, FloatArr::get,
     FloatArr::put},
    {"AsciiArray", 7, 0x103, 8, 3, 5, "ascii_array", AsciiArr::create, AsciiArr::add, AsciiArr::get,
     AsciiArr::put},
    {"WcharArray", 8, 0x104, 8, 3, 5, "wchar_array", WcharArr::create, WcharArr::add, WcharArr::get,
     WcharArr::put},
    {"VoidArray", 9, 0x105, 8, 3, 5, "binary_array", WordArr::create, WordArr::add, WordArr::get,
     WordArr::put},
    {"Int1", 10, 6, 1, 0, 0, "int1", create_int1, nullptr, get_int1, put_int},
    {"Int8", 11, 7, 1, 0, 1, "int8", create_int8, nullptr, get_int8, put_int8},
    {"Int16", 12, 8, 2, 0, 2, "int16", create_int16, nullptr, get_int16, put_int16},
    {"Int1Array", 13, 0x106, 4, 3, 5, "int_array", IntArr::create, IntArr::add, IntArr::get,
     IntArr::put},
};

}  // namespace

const db_type_info* db_type(int type) {
  return type >= 0 && type < DB_TYPE_COUNT ? &kDbTypes[type] : nullptr;
}

bool db_type_is_array(int type) { return type >= 0 && type < DB_TYPE_COUNT && (kDbTypes[type].code & DB_CODE_ARRAY) != 0; }

bool db_type_is_text(int type) { return type == DB_TYPE_ASCII || type == DB_TYPE_WCHAR; }

int db_type_width(int type) {
  if (type == DB_TYPE_INT1) return 0;
  if (db_type_is_array(type)) return static_cast<int>(kWord);
  return kDbTypes[type].size;
}

int db_type_code(int type) { return type >= 0 && type < DB_TYPE_COUNT ? kDbTypes[type].code : -1; }

int db_type_number(int code) {
  switch (code) {
    case 0x101: return DB_TYPE_INT_ARRAY;
    case 0x102: return DB_TYPE_FLOAT_ARRAY;
    case 0x103: return DB_TYPE_ASCII_ARRAY;
    case 0x104: return DB_TYPE_WCHAR_ARRAY;
    case 0x105: return DB_TYPE_VOID_ARRAY;
    case 0x106: return DB_TYPE_INT1_ARRAY;
    case 0x107:
    case 0x108: return DB_TYPE_INT_ARRAY;
    case 1: return DB_TYPE_INT32;
    case 2: return DB_TYPE_FLOAT;
    case 3: return DB_TYPE_ASCII;
    case 4: return DB_TYPE_WCHAR;
    case 5: return DB_TYPE_VOID;
    case 6: return DB_TYPE_INT1;
    case 7: return DB_TYPE_INT8;
    case 8: return DB_TYPE_INT16;
    default: return -1;
  }
}

// ---- Slots ------------------------------------------------------------------------

int db_slot_count(int type, const uint8_t* at) {
  if (!db_type_is_array(type)) return 1;
  void* array = slot_read<void*>(at);
  const int count = xar_count_checked(&array);
  return count > 0 ? count : 0;
}

void db_free_slot(int type, uint8_t* at) {
  if (db_type_is_text(type)) {
    void* text = slot_read<void*>(at);
    freemem(text);
    slot_write<void*>(at, nullptr);
  } else if (db_type_is_array(type)) {
    void* array = slot_read<void*>(at);
    if (array == nullptr) return;
    if (type == DB_TYPE_ASCII_ARRAY || type == DB_TYPE_WCHAR_ARRAY) {
      const int count = xar_count_checked(&array);
      for (int i = 0; i < count; ++i) freemem(static_cast<void**>(array)[i]);
    }
    xar_free(&array);
    slot_write<void*>(at, nullptr);
  }
}

bool db_init_slot(int type, uint8_t* at, unsigned mask, int size) {
  if (db_type_is_array(type)) {
    void* array = nullptr;
    if (size > 0) {
      array = xar_alloc(size, kDbTypes[type].size, kDbTypes[type].growth);
      if (array == nullptr) return false;
    }
    slot_write(at, array);
  } else if (type == DB_TYPE_INT1) {
    *at = static_cast<uint8_t>(*at & ~mask);
  } else {
    std::memset(at, 0, static_cast<size_t>(db_type_width(type)));
  }
  return true;
}

size_t db_get_need(int type, const uint8_t* at, int index) {
  const void* text = nullptr;
  if (db_type_is_text(type)) {
    text = slot_read<const void*>(at);
  } else if (type == DB_TYPE_ASCII_ARRAY || type == DB_TYPE_WCHAR_ARRAY) {
    void* array = slot_read<void*>(at);
    if (array != nullptr && index >= 0 && index < xar_count_checked(&array)) {
      text = static_cast<void**>(array)[index];
    }
  } else if (type == DB_TYPE_FLOAT || type == DB_TYPE_VOID || type == DB_TYPE_FLOAT_ARRAY ||
             type == DB_TYPE_VOID_ARRAY) {
    return 8;
  } else {
    return sizeof(int);
  }
  const bool wide = type == DB_TYPE_WCHAR || type == DB_TYPE_WCHAR_ARRAY;
  size_t length = 0;
  if (text != nullptr) {
    if (wide) {
      while (static_cast<const char16_t*>(text)[length] != 0) ++length;
    } else {
      length = std::strlen(static_cast<const char*>(text));
    }
  }
  return (length + 1) * (wide ? 2 : 1);
}

const void* db_data_from_out(int type, const void* out) {
  switch (type) {
    case DB_TYPE_INT32:
    case DB_TYPE_INT1:
    case DB_TYPE_INT8:
    case DB_TYPE_INT16:
    case DB_TYPE_INT_ARRAY:
    case DB_TYPE_INT1_ARRAY:
      return reinterpret_cast<const void*>(static_cast<intptr_t>(slot_read<int>(out)));
    default: return out;
  }
}
