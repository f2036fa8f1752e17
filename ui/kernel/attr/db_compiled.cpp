// Key records of compiled images: a key's class, name, layout and position,
// the attributes in which it differs from its class's key, and its children.
#include <cstring>
#include <string>
#include <vector>

#include "db/db_internal.h"
#include "rtlcore/memmgr.h"
#include "rtlcore/xar.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/classes.h"
#include "uikernel/compiled_upcalls.h"
#include "uikernel/db_compiled.h"
#include "uikernel/uimsg.h"

namespace {

// Writes a key and its subtree to a stream as nested records and builds the keys again from such a
// stream. Each record has a signature, class id, name, layout and position, then the attributes
// that differ from the class's key, then the children in the same form; the top record adds a
// version and a list of include names. Attributes left out are filled from the class key on
// reading, so the classes must be registered before an image is loaded. Writer and reader both
// walk the attributes in layout order, and that shared order is what lets the reader match records
// to slots in one pass. Wide texts that are message references travel as numbers under a companion
// attribute id.
constexpr const char* kWriteKey = "db_write_key_information_to_file";
constexpr const char* kReadKey = "db_read_key_information_from_file";
constexpr const char* kWriteAttr = "db_write_attr_information_to_file";
constexpr const char* kReadAttr = "db_read_attr_information_from_file";
constexpr const char* kCount = "db_count_diff_attr_in_key";
constexpr const char* kDiff = "db_is_diff_attr";
constexpr const char* kFix = "dbkey_fix_translations";

// The least bytes a child record takes: signature, class id, an empty
// name, layout index, position and child count.
constexpr int64_t kMinRecord = 4 + 4 + 1 + 2 + 4 + 4;

void report(const char* format, const char* fn) { _ui_msg_error(UI_MSG_INTERNAL, format, fn); }

bool is_keyclass_key(const DBKey* k) { return k != nullptr && db_keyclass_at(k->storage) != nullptr; }

// Reads any whole-number slot as int. The bytes are copied out with memcpy, so the slot's address
// needs no particular alignment.
int slot_int(const db_slot& s) {
  switch (s.type) {
    case DB_TYPE_INT32: {
      int32_t v = 0;
      std::memcpy(&v, s.at, 4);
      return v;
    }
    case DB_TYPE_INT16: {
      int16_t v = 0;
      std::memcpy(&v, s.at, 2);
      return v;
    }
    // Sign-extends the byte: 0xFF reads as -1.
    case DB_TYPE_INT8: return static_cast<int8_t>(*s.at);
    // The value is a single bit picked by the mask: with mask 0x04, a byte of 0x0C gives 1 and a
    // byte of 0x08 gives 0.
    case DB_TYPE_INT1: return (*s.at & s.mask) != 0 ? 1 : 0;
    default: return 0;
  }
}

// Copies as many bytes as T has, so T must be the type the slot really holds. It serves doubles as
// well as pointers.
template <typename T>
T slot_ptr(const db_slot& s) {
  T v{};
  std::memcpy(&v, s.at, sizeof v);
  return v;
}

// Writes exactly the size of v; a wider type than the slot's would run over the neighbouring
// values.
template <typename T>
void slot_put(const db_slot& s, T v) {
  std::memcpy(s.at, &v, sizeof v);
}

int array_count(const db_slot& s) { return db_slot_count(s.type, s.at); }

// The slot holds a pointer to the elements, so the result is null while no array has been made.
template <typename T>
T* array_at(const db_slot& s) {
  return static_cast<T*>(slot_ptr<void*>(s));
}

// Null equals only null; a null text and an empty one count as different.
bool wide_equal(const char16_t* a, const char16_t* b) {
  if (a == nullptr || b == nullptr) return a == b;
  while (*a != 0 && *a == *b) ++a, ++b;
  return *a == *b;
}

// 0 no element carries a message reference, 1 every one does, 2 a mix.
int reference_mix(const db_slot& s) {
  const int n = array_count(s);
  auto* const* texts = array_at<char16_t*>(s);
  int refs = 0;
  for (int i = 0; i < n; ++i) refs += db_wstr_message_ref(texts[i], nullptr);
  // Tested first, so an empty array gives 0 and not 1, although its count of references equals its
  // length.
  if (refs == 0) return 0;
  return refs == n ? 1 : 2;
}

// The key's own slot of id; a value held by the parent or unlisted gives
// false with *on_parent telling which.
bool own_slot(DBKey* k, int id, db_slot* s, bool* on_parent) {
  *on_parent = false;
  // A key whose storage is not a keyclass has no slots; this leaves on_parent false, which callers
  // treat as a wrong offset.
  const db_keyclass* kc = db_keyclass_at(k->storage);
  if (kc == nullptr) return false;
  if (kc->offsets[id] == DB_KC_ON_PARENT) {
    *on_parent = true;
    return false;
  }
  return db_keyclass_slot(k, id, s);
}

// The text must not be null. The copy includes the terminator and belongs to the caller; null
// means the memory ran out.
char16_t* wide_copy(const char16_t* text) {
  size_t n = 0;
  while (text[n] != 0) ++n;
  auto* copy = static_cast<char16_t*>(getmem((n + 1) * sizeof(char16_t)));
  if (copy != nullptr) std::memcpy(copy, text, (n + 1) * sizeof(char16_t));
  return copy;
}

// Builds the text form of a message reference: a carriage return, eight hexadecimal digits and the
// terminator, ten units in all. Id 26 becomes "\r0000001a".
char16_t* reference_text(int32_t id) {
  char narrow[16];
  std::snprintf(narrow, sizeof narrow, "\r%08x", static_cast<unsigned>(id));
  auto* text = static_cast<char16_t*>(getmem(10 * sizeof(char16_t)));
  if (text != nullptr) {
    for (int i = 0; i < 10; ++i) text[i] = static_cast<char16_t>(narrow[i]);
  }
  return text;
}

// Copies the class's value into the key's slot of the same type.
bool copy_slot(const db_slot& from, const db_slot& to, int id) {
  // Values are copied as they are, without conversion, so a class slot of another type is a
  // failure.
  if (from.type != to.type) return false;
  if (to.type == DB_TYPE_VOID) {
    // A grid belongs to one key; the class's word is never shared.
    if (id != UI_layout_Attr) std::memcpy(to.at, from.at, 8);
    return true;
  }
  const db_type_info* info = db_type(from.type);
  const bool array = db_type_is_array(from.type);
  // A single value goes through the same loop as an array of one element.
  const int elements = array ? array_count(from) : 1;
  if (!db_init_slot(to.type, to.at, to.mask, array ? elements : 1) ||
      info->create(to.at, nullptr, array ? elements : 1, to.mask) == 0) {
    return false;
  }
  std::vector<uint8_t> buffer;
  for (int e = 0; e < elements; ++e) {
    // The buffer is sized anew for each element, since the texts of an array differ in length.
    buffer.assign(db_get_need(from.type, from.at, e) + 16, 0);
    if (info->get(from.at, buffer.data(), e, 0, from.mask) == 0) return false;
    // Passing each element through get and put gives the key its own copy, so it shares no text or
    // array with the class key.
    if (info->put(to.at, db_data_from_out(from.type, buffer.data()), e, 0, to.mask) == 0) return false;
  }
  return true;
}

// ---- Writing -----------------------------------------------------------------------

bool write_wide_array(db_stream* s, int record_id, const db_slot& slot, bool references) {
  const int n = array_count(slot);
  auto* const* texts = array_at<char16_t*>(slot);
  // Both forms start with the record id and the element count; only the elements differ.
  if (db_stream_write_short(s, static_cast<int16_t>(record_id)) == 0 || db_stream_write_int(s, n) == 0) {
    return false;
  }
  for (int i = 0; i < n; ++i) {
    int32_t ref = 0;
    const bool has = db_wstr_message_ref(texts[i], &ref) != 0;
    // For the texts {"Open", reference 26} the plain form writes "Open" and an empty text, and the
    // reference form writes 0 and 26. Each form thus marks the places that the other one fills.
    if (references) {
      if (db_stream_write_int(s, has ? ref : 0) == 0) return false;
    } else if (db_stream_write_wstring(s, has ? u"" : texts[i]) == 0) {
      return false;
    }
  }
  return true;
}

bool write_value(db_stream* s, int id, const db_slot& slot, int mixed, int reference_mode) {
  // With reference_mode 0 no companion is looked up, and references are written as ordinary text.
  const int companion = reference_mode != 0 ? db_message_companion(id) : 0;
  switch (slot.type) {
    case DB_TYPE_WCHAR_ARRAY: {
      if (companion != 0 && array_count(slot) > 0) {
        const int mix = reference_mix(slot);
        if (mixed != 0 || mix == 2) {
          // The plain half must come first: the reader creates the array from it and then puts the
          // references into its elements.
          return write_wide_array(s, id, slot, false) && write_wide_array(s, companion, slot, true);
        }
        if (mix == 1) return write_wide_array(s, companion, slot, true);
      }
      // Also the path for empty arrays, which are written under their own id with a count of 0.
      return write_wide_array(s, id, slot, false);
    }
    case DB_TYPE_INT_ARRAY:
    case DB_TYPE_INT1_ARRAY:
    case DB_TYPE_FLOAT_ARRAY:
    case DB_TYPE_ASCII_ARRAY:
    case DB_TYPE_VOID_ARRAY: {
      const int n = array_count(slot);
      if (db_stream_write_short(s, static_cast<int16_t>(id)) == 0 || db_stream_write_int(s, n) == 0) return false;
      for (int i = 0; i < n; ++i) {
        // An array of void pointers leaves ok at 1 and writes nothing per element, so only its
        // length is kept.
        int ok = 1;
        if (slot.type == DB_TYPE_FLOAT_ARRAY) {
          ok = db_stream_write_double(s, array_at<double>(slot)[i]);
        } else if (slot.type == DB_TYPE_ASCII_ARRAY) {
          ok = db_stream_write_string(s, array_at<char*>(slot)[i]);
        } else if (slot.type != DB_TYPE_VOID_ARRAY) {
          ok = db_stream_write_int(s, array_at<int32_t>(slot)[i]);
        }
        if (ok == 0) return false;
      }
      return true;
    }
    case DB_TYPE_VOID: {
      auto* grid = slot_ptr<ui_grid_t*>(slot);
      // Nothing is written, yet this is a success: db_is_diff_attr reports 0 for the same cases,
      // so no record was counted for them.
      if (id != UI_layout_Attr || grid == nullptr) return true;
      if (db_compiled_upcalls_current().write_grid == nullptr) return false;
      return db_stream_write_short(s, static_cast<int16_t>(id)) != 0 && db_compiled_upcalls_current().write_grid(s, grid) != 0;
    }
    case DB_TYPE_WCHAR: {
      const auto* text = slot_ptr<const char16_t*>(slot);
      int32_t ref = 0;
      // A reference is stored as its number under the companion's id, which tells the reader how
      // to take the bytes that follow.
      if (companion != 0 && db_wstr_message_ref(text, &ref) != 0) {
        return db_stream_write_short(s, static_cast<int16_t>(companion)) != 0 && db_stream_write_int(s, ref) != 0;
      }
      return db_stream_write_short(s, static_cast<int16_t>(id)) != 0 && db_stream_write_wstring(s, text) != 0;
    }
    default: break;
  }
  // The remaining types are scalars, which share one form: the id, then the value in its own
  // width.
  if (db_stream_write_short(s, static_cast<int16_t>(id)) == 0) return false;
  switch (slot.type) {
    case DB_TYPE_FLOAT: return db_stream_write_double(s, slot_ptr<double>(slot)) != 0;
    case DB_TYPE_ASCII: return db_stream_write_string(s, slot_ptr<const char*>(slot)) != 0;
    case DB_TYPE_INT32: return db_stream_write_int(s, slot_int(slot)) != 0;
    // A one-bit value takes a whole byte in the stream, written as 0 or 1.
    case DB_TYPE_INT1:
    case DB_TYPE_INT8: return db_stream_write_char(s, static_cast<uint8_t>(slot_int(slot))) != 0;
    case DB_TYPE_INT16: return db_stream_write_short(s, static_cast<int16_t>(slot_int(slot))) != 0;
    default: return false;
  }
}

bool write_key(DBHandle key, db_stream* s, bool top, bool no_values, const char* const* includes, int include_count,
               int depth) {
  // The same limit as on reading, so an image that was written is not refused for its depth.
  if (depth > DB_MAX_IMAGE_DEPTH) return false;
  DBKey* k = db_key_record(key);
  if (k == nullptr) {
    report("%s: NULL DBKey pointer", kWriteKey);
    return false;
  }
  // The version appears once, ahead of everything; the signature opens every record, which lets
  // the reader notice when it has lost its place.
  if ((top && db_stream_write_int(s, db_compiled_version()) == 0) || db_stream_write_int(s, DB_KEY_SIGNATURE) == 0) {
    report("%s: Failed to write version number", kWriteKey);
    return false;
  }
  if (top) {
    if (db_stream_write_int(s, include_count) == 0) return false;
    for (int i = 0; i < include_count; ++i) {
      if (db_stream_write_string(s, includes[i]) == 0) return false;
    }
  }
  const int class_id = _ui_krn_get_class_id(key);
  if (db_stream_write_int(s, class_id) == 0) {
    report("%s: class_id error", kWriteKey);
    return false;
  }
  // Fetched again after a call that takes the handle, as is done throughout this function, and not
  // carried across it.
  k = db_key_record(key);
  if (db_stream_write_string(s, k->name) == 0 || db_stream_write_short(s, static_cast<int16_t>(k->storage)) == 0 ||
      db_stream_write_int(s, k->position) == 0) {
    return false;
  }
  if (!no_values) {
    if (!is_keyclass_key(k)) {
      report("%s: DBValue information", kWriteKey);
      return false;
    }
    const DBHandle class_key = _ui_krn_class_key_by_id(class_id);
    // This number goes ahead of the attribute records and must match how many follow, because the
    // reader fails if the two disagree. A mixed array counts twice since it is written as two
    // records.
    const int count = db_count_diff_attr_in_key(key, class_key);
    if (count < 0 || db_stream_write_int(s, count) == 0) return false;
    k = db_key_record(key);
    const db_keyclass* kc = db_keyclass_at(k->storage);
    for (int i = 0; i < kc->value_count; ++i) {
      const int id = kc->values[i];
      // Asks the same question as the count did, so nothing may change the key between the two
      // passes.
      const int diff = db_is_diff_attr(id, key, class_key);
      if (diff < 0) {
        _ui_msg_error(UI_MSG_INTERNAL, "%s: Error count attr %d", kWriteKey, id);
        return false;
      }
      // A difference of 2 marks an array mixing plain texts and references, which is written as
      // both halves.
      if (diff > 0 && db_write_attr_information_to_file(s, id, key, diff == 2 ? 1 : 0, 1) == 0) return false;
    }
  }
  k = db_key_record(key);
  const int children = k->child_count;
  if (db_stream_write_int(s, children) == 0) return false;
  for (int i = 0; i < children; ++i) {
    const DBHandle child = db_subkey_by_index(key, i);
    // Children are written with their values even when the top key is written without them.
    if (!write_key(child, s, false, false, nullptr, 0, depth + 1)) return false;
  }
  return true;
}

// ---- Reading -----------------------------------------------------------------------

// The element count of an array record, bounded by the bytes its elements need.
bool read_count(db_stream* s, int64_t element_bytes, int32_t* n) {
  if (db_stream_read_int(s, n) == 0 || *n < 0) return false;
  const int64_t left = db_stream_left(s);
  // Stops a bad count before memory is taken for it: with 40 bytes left, an array of 4-byte
  // numbers can have at most 10 elements. Void arrays have no element bytes, so their count is
  // held against the bytes left.
  if (element_bytes > 0 ? *n > left / element_bytes : *n > left) return false;
  // Elements take up to 8 bytes in memory, so this keeps the array within the largest xar.
  return *n <= XAR_MAX_BYTES / 8;
}

bool read_wide_array(db_stream* s, const db_slot& slot, bool references) {
  int32_t n = 0;
  // A reference is a 4-byte number, while a text takes at least one byte.
  if (!read_count(s, references ? 4 : 1, &n)) return false;
  void* existing = slot_ptr<void*>(slot);
  if (existing != nullptr) {
    // The plain half came first: the references go into its elements.
    if (!references || array_count(slot) != n) return false;
    auto* texts = array_at<char16_t*>(slot);
    for (int i = 0; i < n; ++i) {
      int32_t ref = 0;
      if (db_stream_read_int(s, &ref) == 0) return false;
      // Zero means the plain half already holds the text for this place.
      if (ref == 0) continue;
      char16_t* text = reference_text(ref);
      // The new text is made before the old one is freed, so a failure leaves the element as it
      // was.
      if (text == nullptr) return false;
      freemem(texts[i]);
      texts[i] = text;
    }
    return true;
  }
  if (!db_init_slot(slot.type, slot.at, slot.mask, n)) return false;
  auto* texts = array_at<char16_t*>(slot);
  for (int i = 0; i < n; ++i) {
    if (references) {
      int32_t ref = 0;
      if (db_stream_read_int(s, &ref) == 0) return false;
      // With no plain half before it, a zero still needs a text of its own, so the element becomes
      // an empty string and not null.
      texts[i] = ref != 0 ? reference_text(ref) : wide_copy(u"");
    } else if (db_stream_read_wstring(s, &texts[i], 1) == 0) {
      return false;
    }
    if (texts[i] == nullptr) return false;
  }
  return true;
}

bool read_value(db_stream* s, int id, int record_id, const db_slot& slot, int depth) {
  // A record id other than the attribute's own is its companion's, so the stream holds reference
  // numbers and not text.
  const bool reference = record_id != id;
  switch (slot.type) {
    case DB_TYPE_WCHAR_ARRAY: return read_wide_array(s, slot, reference);
    case DB_TYPE_WCHAR: {
      char16_t* text = nullptr;
      if (reference) {
        int32_t ref = 0;
        if (db_stream_read_int(s, &ref) == 0) return false;
        text = reference_text(ref);
      } else if (db_stream_read_wstring(s, &text, 1) == 0) {
        return false;
      }
      if (text == nullptr) return false;
      // The old text is released only when the new one has been read completely; the slot then
      // owns the new one.
      freemem(slot_ptr<char16_t*>(slot));
      slot_put(slot, text);
      return true;
    }
    default: break;
  }
  // Only wide texts have a reference form, so a companion record for any other type is an error.
  if (reference) return false;
  switch (slot.type) {
    case DB_TYPE_INT_ARRAY:
    case DB_TYPE_INT1_ARRAY:
    case DB_TYPE_FLOAT_ARRAY:
    case DB_TYPE_ASCII_ARRAY:
    case DB_TYPE_VOID_ARRAY: {
      // The least bytes an element takes in the stream, used to bound the count: 8 for a double, 1
      // for a string, none for a void pointer and 4 for a number.
      const int64_t bytes = slot.type == DB_TYPE_FLOAT_ARRAY   ? 8
                            : slot.type == DB_TYPE_ASCII_ARRAY ? 1
                            : slot.type == DB_TYPE_VOID_ARRAY  ? 0
                                                               : 4;
      int32_t n = 0;
      // Creates all n elements before reading, so each read below has a place to write to.
      if (!read_count(s, bytes, &n) || !db_init_slot(slot.type, slot.at, slot.mask, n)) return false;
      for (int i = 0; i < n; ++i) {
        int ok = 1;
        if (slot.type == DB_TYPE_FLOAT_ARRAY) {
          ok = db_stream_read_double(s, &array_at<double>(slot)[i]);
        } else if (slot.type == DB_TYPE_ASCII_ARRAY) {
          ok = db_stream_read_string(s, &array_at<char*>(slot)[i], 1);
        } else if (slot.type != DB_TYPE_VOID_ARRAY) {
          ok = db_stream_read_int(s, &array_at<int32_t>(slot)[i]);
        }
        if (ok == 0) return false;
      }
      return true;
    }
    case DB_TYPE_VOID: {
      // The layout grid is the one void value an image can carry, and it needs a callback to read
      // it. The depth is passed on to that callback.
      if (id != UI_layout_Attr || db_compiled_upcalls_current().read_grid == nullptr) return false;
      ui_grid_t* grid = nullptr;
      if (db_compiled_upcalls_current().read_grid(s, &grid, depth) == 0) return false;
      slot_put(slot, grid);
      return true;
    }
    case DB_TYPE_FLOAT: {
      double v = 0;
      if (db_stream_read_double(s, &v) == 0) return false;
      slot_put(slot, v);
      return true;
    }
    case DB_TYPE_ASCII: {
      char* text = nullptr;
      if (db_stream_read_string(s, &text, 1) == 0) return false;
      freemem(slot_ptr<char*>(slot));
      slot_put(slot, text);
      return true;
    }
    case DB_TYPE_INT32: {
      int32_t v = 0;
      if (db_stream_read_int(s, &v) == 0) return false;
      slot_put(slot, v);
      return true;
    }
    case DB_TYPE_INT16: {
      // The variable has the slot's own width, as slot_put writes exactly that many bytes.
      int16_t v = 0;
      if (db_stream_read_short(s, &v) == 0) return false;
      slot_put(slot, v);
      return true;
    }
    case DB_TYPE_INT8:
    case DB_TYPE_INT1: {
      uint8_t v = 0;
      if (db_stream_read_char(s, &v) == 0) return false;
      if (slot.type == DB_TYPE_INT8) {
        *slot.at = v;
      } else if (v > 1) {
        // A one-bit slot accepts only 0 and 1. The branch below changes just the bit in the mask
        // and leaves the rest of the byte alone.
        return false;
      } else {
        *slot.at = static_cast<uint8_t>(v != 0 ? (*slot.at | slot.mask) : (*slot.at & ~slot.mask));
      }
      return true;
    }
    default: return false;
  }
}

// The layout a record of class_id may carry: the class key's own or the one
// of its instances.
bool layout_of_class(DBHandle class_key, int storage) {
  // The layout index comes from the stream, so it must name an existing keyclass and also be one
  // of the two that belong to the record's class.
  if (class_key == DB_HANDLE_ERROR || db_keyclass_at(storage) == nullptr) return false;
  return storage == _ui_krn_class_keyclass(class_key) || storage == _ui_krn_instance_keyclass(class_key);
}

// Gives key the empty value block of keyclass.
bool give_block(DBHandle key, int keyclass) {
  DBKey* k = db_key_record(key);
  const db_keyclass* kc = db_keyclass_at(keyclass);
  if (k == nullptr || kc == nullptr) return false;
  // A key that already has the block is accepted, so its values are read over those present.
  if (k->storage == keyclass && k->values != nullptr) return true;
  // Only a plain key without values can be converted; any other layout would leave its values
  // without a meaning.
  if (k->storage != DB_PLAIN_KEY || k->value_count != 0) return false;
  if (k->values != nullptr) xar_free(&k->values);
  k->values = getmem(kc->data_size);
  if (k->values == nullptr) return false;
  k->storage = static_cast<uint16_t>(keyclass);
  k->value_count = static_cast<int16_t>(kc->value_count);
  return true;
}

// Merges two sequences in one pass: the slots of the layout, and the records of the stream, which
// follow the same order. With slots 4, 9 and 12 and a single record for 9, slots 4 and 12 are
// filled from the class key and 9 from the stream.
bool read_values(DBHandle key, DBHandle class_key, db_stream* s, int depth) {
  int32_t m = 0;
  if (db_stream_read_int(s, &m) == 0 || m < 0) return false;
  DBKey* k = db_key_record(key);
  const db_keyclass* kc = db_keyclass_at(k->storage);
  // Each record takes at least its id; a mixed array is the one kind written twice.
  if (m > db_stream_left(s) / 2 || m > 2 * kc->value_count) return false;
  // The id of the next record is read ahead, so each slot can decide whether that record is its
  // own. It is -1 when no record is waiting.
  int16_t pending = -1;
  if (m > 0 && db_stream_read_short(s, &pending) == 0) return false;
  int read = 0;
  for (int i = 0; i < kc->value_count; ++i) {
    const int id = kc->values[i];
    if (id > DB_MAX_VALUE_NUMBER) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s: Wrong attr %d", kReadKey, id);
      return false;
    }
    k = db_key_record(key);
    db_slot slot;
    bool on_parent = false;
    // A value held by the parent has no slot here and is skipped without taking a record.
    if (!own_slot(k, id, &slot, &on_parent)) continue;
    const int companion = db_message_companion(id);
    bool taken = false;
    // Runs a second time only for an array whose plain half is followed directly by its reference
    // half.
    while (read < m && (pending == id || (companion != 0 && pending == companion))) {
      if (!read_value(s, id, pending, slot, depth)) {
        _ui_msg_error(UI_MSG_INTERNAL, "%s: Wrong attr %d", kReadAttr, static_cast<int>(pending));
        return false;
      }
      taken = true;
      ++read;
      const bool was_plain = pending == id;
      // Cleared before the next id is read, so that after the last record no later slot can match
      // an old id.
      pending = -1;
      if (read < m && db_stream_read_short(s, &pending) == 0) return false;
      // Only a mixed array's plain half is followed by its own companion.
      if (!was_plain || slot.type != DB_TYPE_WCHAR_ARRAY || pending != companion) break;
    }
    if (taken) continue;
    DBKey* ck = db_key_record(class_key);
    db_slot from;
    // A class key that does not have the attribute leaves the slot as it was; one that has it
    // under another type makes the read fail.
    if (ck != nullptr && db_resolve_number(ck, id, &from, nullptr) && !copy_slot(from, slot, id)) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s: Wrong attr %d", kReadAttr, id);
      return false;
    }
  }
  // Every record must have found its slot, in layout order.
  if (read != m) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Wrong attr %d", kReadAttr, static_cast<int>(pending));
    return false;
  }
  return true;
}

// Declared ahead because reading a child and reading the rest of a record call each other, once
// per level of nesting.
bool read_key(DBHandle key, db_stream* s, int position, bool top, bool no_values, int depth);

bool read_child(DBHandle parent, db_stream* s, int position, int depth) {
  // The child's key is made once its name and layout are known.
  int32_t signature = 0;
  // The record's fields are checked in stream order, and no key is created until the class and the
  // layout have been accepted.
  if (db_stream_read_int(s, &signature) == 0 || signature != DB_KEY_SIGNATURE) {
    report("%s: signature error", kReadKey);
    return false;
  }
  int32_t class_id = 0;
  if (db_stream_read_int(s, &class_id) == 0) {
    report("%s: class_id error", kReadKey);
    return false;
  }
  char* name = nullptr;
  int16_t storage = 0;
  int32_t ignored = 0;
  if (db_stream_read_string(s, &name, 1) == 0) return false;
  // Copied so that the stream's string can be freed at once, before any of the returns below.
  const std::string child_name(name);
  freemem(name);
  if (db_stream_read_short(s, &storage) == 0 || db_stream_read_int(s, &ignored) == 0) return false;
  const DBHandle class_key = class_id == -1 ? DB_HANDLE_ERROR : _ui_krn_class_key_by_id(class_id);
  if (class_id != -1 && (class_id < 0 || class_id >= _ui_krn_class_count() || class_key == DB_HANDLE_ERROR)) {
    report("%s: class_id error", kReadKey);
    return false;
  }
  // The index was written as a signed 16-bit number; the cast restores the upper half, so 40000,
  // stored as -25536, comes back as 40000.
  const int layout = static_cast<uint16_t>(storage);
  // This also refuses a child with class id -1, since it has no class key to compare the layout
  // with.
  if (!layout_of_class(class_key, layout)) {
    report("%s: DBValue information", kReadKey);
    return false;
  }
  const DBHandle child = db_new_key(parent, child_name.c_str(), layout, 0);
  if (child == DB_HANDLE_ERROR) return false;
  (void)position;
  // Reads the attribute values; the child's own children follow them in the stream and are handled
  // by read_key.
  if (!read_values(child, class_key, s, depth)) return false;
  return read_key(child, s, -1, false, false, depth);
}

// The rest of a record once its values are in: translations, children.
bool read_key(DBHandle key, db_stream* s, int position, bool top, bool no_values, int depth) {
  (void)position;
  (void)top;
  // With values present, the texts are translated before any child is read. A key read without
  // values skips this and the resolve step at the end.
  if (!no_values && dbkey_fix_translations(key) == 0) return false;
  int32_t children = 0;
  // A child record takes at least 19 bytes, so with 190 bytes left a count above 10 cannot be true
  // and is refused before any child is made.
  if (db_stream_read_int(s, &children) == 0 || children < 0 || children > db_stream_left(s) / kMinRecord) {
    report("%s: Error allocating subkey memory", kReadKey);
    return false;
  }
  // A key at the deepest level is still valid as long as it has no children.
  if (children > 0 && depth >= DB_MAX_IMAGE_DEPTH) return false;
  for (int i = 0; i < children; ++i) {
    if (!read_child(key, s, i, depth + 1)) return false;
  }
  // Runs once all children exist, so children are resolved before their parent. Only -1 makes the
  // read fail.
  if (!no_values && db_compiled_upcalls_current().resolve != nullptr && db_compiled_upcalls_current().resolve(key) == -1) return false;
  return true;
}

}  // namespace


// The result is the number of records the attribute needs in an image: 0 for none, 1 for a plain
// difference, 2 for an array written in two halves, and -1 when it cannot be decided.
int db_is_diff_attr(int id, DBHandle key, DBHandle class_key) {
  DBKey* k = db_key_record(key);
  DBKey* ck = db_key_record(class_key);
  if (k == nullptr || ck == nullptr || id < 0 || id > DB_MAX_VALUE_NUMBER) return -1;
  db_slot mine;
  bool on_parent = false;
  if (!own_slot(k, id, &mine, &on_parent)) {
    // A value held by the parent also gives -1, but without a message.
    if (!on_parent) _ui_msg_error(UI_MSG_INTERNAL, "%s: Wrong offset", kDiff);
    return -1;
  }
  db_slot theirs;
  // A class value of another type is treated like a missing one, so the key's value counts as
  // different.
  const bool has_class = db_resolve_number(ck, id, &theirs, nullptr) && theirs.type == mine.type;
  if (db_type_is_array(mine.type)) {
    const int n = array_count(mine);
    const int m = has_class ? array_count(theirs) : 0;
    // Array contents are not compared: unless both sides are empty, the array is written. An empty
    // array is written too if the class has elements, or the reader would fill it from the class.
    if (n == 0 && m == 0) return 0;
    if (n > 0 && (id == UI_labels_Attr || id == UI_item_help_text_Attr) &&
        mine.type == DB_TYPE_WCHAR_ARRAY && reference_mix(mine) == 2) {
      return 2;
    }
    return 1;
  }
  switch (mine.type) {
    // A grid belongs to its key, so it is written whenever there is one; other void values are
    // never written.
    case DB_TYPE_VOID: return id == UI_layout_Attr && slot_ptr<void*>(mine) != nullptr ? 1 : 0;
    case DB_TYPE_FLOAT: return has_class && slot_ptr<double>(mine) == slot_ptr<double>(theirs) ? 0 : 1;
    case DB_TYPE_ASCII: {
      const char* a = slot_ptr<const char*>(mine);
      const char* b = has_class ? slot_ptr<const char*>(theirs) : nullptr;
      // Two nulls are equal, and null differs from an empty string.
      if (a == nullptr || b == nullptr) return a == b ? 0 : 1;
      return std::strcmp(a, b) == 0 ? 0 : 1;
    }
    case DB_TYPE_WCHAR:
      return wide_equal(slot_ptr<const char16_t*>(mine), has_class ? slot_ptr<const char16_t*>(theirs) : nullptr)
                 ? 0
                 : 1;
    default: return has_class && slot_int(mine) == slot_int(theirs) ? 0 : 1;
  }
}

int db_count_diff_attr_in_key(DBHandle key, DBHandle class_key) {
  DBKey* k = db_key_record(key);
  if (k == nullptr) {
    report("%s: NULL DBKey pointer", kCount);
    return -1;
  }
  if (db_key_record(class_key) == nullptr) {
    report("%s: NULL DBKey class pointer", kCount);
    return -1;
  }
  const db_keyclass* kc = db_keyclass_at(k->storage);
  if (kc == nullptr) return -1;
  int count = 0;
  for (int i = 0; i < kc->value_count; ++i) {
    const int id = kc->values[i];
    if (id > DB_MAX_VALUE_NUMBER) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s: Wrong attr %d", kCount, id);
      return -1;
    }
    const int diff = db_is_diff_attr(id, key, class_key);
    if (diff < 0) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s: Error count attr %d", kCount, id);
      return -1;
    }
    // Adds 2 for a mixed array, which makes the sum the number of records and not of attributes.
    count += diff;
  }
  return count;
}

// Writes a single record, id included, and returns 1 on success. An attribute without a slot of
// its own in this key is refused.
int db_write_attr_information_to_file(db_stream* s, int id, DBHandle key, int mixed, int reference_mode) {
  DBKey* k = db_key_record(key);
  db_slot slot;
  bool on_parent = false;
  if (s == nullptr || k == nullptr || id < 0 || id > DB_MAX_VALUE_NUMBER || !own_slot(k, id, &slot, &on_parent)) {
    report("%s: Wrong offset", kWriteAttr);
    return 0;
  }
  return write_value(s, id, slot, mixed, reference_mode) ? 1 : 0;
}

// The caller has already read the record's id from the stream and passes it as record_id; reading
// starts at the value itself.
int db_read_attr_information_from_file(db_stream* s, int id, int record_id, DBHandle key) {
  DBKey* k = db_key_record(key);
  db_slot slot;
  bool on_parent = false;
  if (s == nullptr || k == nullptr || id < 0 || id > DB_MAX_VALUE_NUMBER || !own_slot(k, id, &slot, &on_parent)) {
    report("%s: Wrong offset", kReadAttr);
    return 0;
  }
  return read_value(s, id, record_id, slot, 0) ? 1 : 0;
}

int db_write_key_information_to_file(DBHandle key, db_stream* s, int top, int no_values,
                                     const char* const* includes, int include_count) {
  if (s == nullptr) {
    report("%s: NULL file pointer", kWriteKey);
    return 0;
  }
  // A null list is accepted only together with a count of 0.
  if (include_count < 0 || (include_count > 0 && includes == nullptr)) return 0;
  return write_key(key, s, top != 0, no_values != 0, includes, include_count, 0) ? 1 : 0;
}

// Fills an existing key from an image. A top record starts with the version and the include names;
// from the signature on, the header is checked as for a child, but the key itself is not created
// here.
int db_read_key_information_from_file(DBHandle key, db_stream* s, int position, int top, int no_values) {
  if (s == nullptr) {
    report("%s: NULL file pointer", kReadKey);
    return 0;
  }
  if (db_key_record(key) == nullptr) {
    report("%s: NULL DBKey pointer", kReadKey);
    return 0;
  }
  if (top != 0) {
    int32_t version = 0;
    if (db_stream_read_int(s, &version) == 0) {
      report("%s: Failed to read version number", kReadKey);
      return 0;
    }
    // The versions must be equal; there is no conversion of older or newer images.
    if (version != db_compiled_version()) {
      _ui_msg_error(UI_MSG_USER, "Wrong compiled resource version %d - file version %d - Abort loading", version,
                    db_compiled_version());
      return 0;
    }
  }
  int32_t signature = 0;
  if (db_stream_read_int(s, &signature) == 0 || signature != DB_KEY_SIGNATURE) {
    report("%s: signature error", kReadKey);
    return 0;
  }
  if (top != 0) {
    int32_t n = 0;
    // Bounded by the bytes left, so a bad count cannot keep the loop running for long.
    if (db_stream_read_int(s, &n) == 0 || n < 0 || n > db_stream_left(s)) return 0;
    for (int i = 0; i < n; ++i) {
      char* name = nullptr;
      if (db_stream_read_string(s, &name, 0) == 0) return 0;
      // Include names become translation file names: plain names only.
      if (std::strchr(name, '/') != nullptr || std::strchr(name, '\\') != nullptr ||
          std::strstr(name, "..") != nullptr) {
        return 0;
      }
      // Loaded before any value is read, because the texts are translated as soon as the values of
      // a key are in.
      if (db_compiled_upcalls_current().load_translation != nullptr) db_compiled_upcalls_current().load_translation(name);
    }
  }
  int32_t class_id = 0;
  if (db_stream_read_int(s, &class_id) == 0) {
    report("%s: class_id error", kReadKey);
    return 0;
  }
  // Name and position are read only to move past them in the stream; the layout is the one field
  // of the three that is used.
  char* name = nullptr;
  int16_t storage = 0;
  int32_t ignored = 0;
  // The top key keeps its own name and place.
  if (db_stream_read_string(s, &name, 0) == 0 || db_stream_read_short(s, &storage) == 0 ||
      db_stream_read_int(s, &ignored) == 0) {
    return 0;
  }
  const DBHandle class_key = class_id == -1 ? DB_HANDLE_ERROR : _ui_krn_class_key_by_id(class_id);
  if (class_id != -1 && (class_id < 0 || class_id >= _ui_krn_class_count() || class_key == DB_HANDLE_ERROR)) {
    report("%s: class_id error", kReadKey);
    return 0;
  }
  if (no_values == 0) {
    const int layout = static_cast<uint16_t>(storage);
    // The layout is checked first, so the key is not given a value block that does not belong to
    // its class.
    if (!layout_of_class(class_key, layout) || !give_block(key, layout)) {
      report("%s: DBValue information", kReadKey);
      return 0;
    }
    if (!read_values(key, class_key, s, 0)) return 0;
  }
  return read_key(key, s, position, top != 0, no_values != 0, 0) ? 1 : 0;
}

// Passes the wide texts of a key through the translate callback, one attribute at a time in layout
// order. A key without a keyclass, or a program without the callback, has nothing to do and counts
// as success.
int dbkey_fix_translations(DBHandle key) {
  DBKey* k = db_key_record(key);
  if (k == nullptr) {
    report("%s: NULL DBKey pointer", kFix);
    return 0;
  }
  const db_keyclass* kc = db_keyclass_at(k->storage);
  if (kc == nullptr || db_compiled_upcalls_current().translate == nullptr) return 1;
  const std::string component = k->name != nullptr ? k->name : "";
  char16_t* label = nullptr;
  for (int i = 0; i < kc->value_count; ++i) {
    const int id = kc->values[i];
    const int type = kc->types[id];
    if (type != DB_TYPE_WCHAR && type != DB_TYPE_WCHAR_ARRAY) continue;
    const char* attr_name = _ui_krn_attr_name(key, id);
    // Attributes whose names begin with an underscore are left untranslated.
    if (attr_name != nullptr && attr_name[0] == '_') continue;
    k = db_key_record(key);
    db_slot slot;
    bool on_parent = false;
    if (!own_slot(k, id, &slot, &on_parent)) continue;
    if (type == DB_TYPE_WCHAR) {
      auto* text = slot_ptr<char16_t*>(slot);
      if (text == nullptr || *text == 0) continue;  // nothing to translate
      if (id == UI_label_Attr && db_compiled_upcalls_current().show_labels != nullptr &&
          db_compiled_upcalls_current().show_labels() != 0 && label == nullptr) {
        // Kept before the translation below replaces it, so the help prefix receives the label's
        // original text.
        label = wide_copy(text);
      }
      // The callback gets the address of the pointer and may put another text there, so the
      // pointer is stored back afterwards. The index -1 marks a single text and not an array
      // element.
      db_compiled_upcalls_current().translate(component.c_str(), id, -1, &text);
      slot_put(slot, text);
    } else {
      const int n = array_count(slot);
      // Here the callback is given the element's own address, so no storing back is needed.
      for (int e = 0; e < n; ++e) db_compiled_upcalls_current().translate(component.c_str(), id, e, &array_at<char16_t*>(slot)[e]);
    }
  }
  if (label != nullptr) {
    // Done after the loop, when the help texts have been translated, whatever their place in the
    // layout. The label copy is freed right after the call.
    if (db_compiled_upcalls_current().prefix_help != nullptr) db_compiled_upcalls_current().prefix_help(key, label);
    freemem(label);
  }
  return 1;
}
