// Ghost record values: writing attribute values and operation arguments by
// their signatures, reading them back into argument words, and the
// signature tables.
#include "ghost_values.h"

#include <cstring>
#include <map>
#include <utility>

#include "ghost_internal.h"
#include "rtlcore/memmgr.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/class_ids.h"
#include "uikernel/db.h"
#include "uikernel/global_names.h"
#include "uikernel/op_ids.h"
#include "uikernel/operations.h"
#include "uikernel/platform_upcalls.h"
#include "uiresources/trail.h"
#include "uiresources/valtext.h"
#include "uistyles/images.h"
#include "uitree/graph.h"

namespace ghost {
namespace {

// Tells whether a value travels as a plain integer: base 1 and the bases from 6 up. Bases 2, 3 and
// 4 go by address, and callers skip or refuse base 5 before they ask.
bool int_like(int base) { return base == 1 || base >= 6; }

// The trail kind of an array of a database base type.
int array_kind(int base) { return base | UI_KIND_ARRAY; }

// Codes 22 to 25 are arrays of ints, doubles, narrow texts and wide texts; 26 to 28 are points,
// rectangles and arcs, each stored as a run of ints that element_ints sizes.
bool is_array_code(int code) { return code >= 22 && code <= 28; }

// The ints of one element of the arrays of points, rectangles and arcs.
int element_ints(int code) { return code == 26 ? 2 : code == 27 ? 4 : 8; }

// Where the count of the arrays that start at i stands when none came
// before them: the first code after them, when that is a count; else 0.
size_t count_after(const std::vector<int>& codes, size_t i) {
  // With codes {13, 22, 22, 21} and i at 1, j stops at 3 and 3 is returned. Callers start i on an
  // array, so a count found this way can't stand at index 0, which leaves 0 free to mean none.
  size_t j = i;
  while (j < codes.size() && is_array_code(codes[j])) ++j;
  return j < codes.size() && codes[j] == 21 ? j : 0;
}

// pixel_bytes wants all these bits set at once; one missing bit is enough for it to refuse pixel
// data.
constexpr uint32_t kImageShape = UI_IMG_WIDTH | UI_IMG_HEIGHT | UI_IMG_DEPTH;

// Bytes of the pixel data of a description: width x height pixels of one
// byte below depth 24, else four; -1 when the description does not give its
// whole shape (the image would take the missing part from the image it
// changes, and read more pixels than were given) or a side is out of range.
int64_t pixel_bytes(uint32_t flags, int width, int height, int depth) {
  if ((flags & kImageShape) != kImageShape || width < 1 || height < 1 || depth < 1) return -1;
  if (width > kMaxImageSide || height > kMaxImageSide) return -1;
  const int64_t per = depth < 24 ? 1 : 4;
  // The sides are widened before they are multiplied, so the product is not formed in int. A 16 by
  // 8 image takes 128 bytes at depth 8 and 512 bytes at depth 24.
  return static_cast<int64_t>(width) * static_cast<int64_t>(height) * per;
}

// Appends the flag word, then the fields whose bits are set, in the order read_image takes them. A
// failure leaves the values appended so far in out, so a caller must not use out after false.
bool write_image(const void* pointer, Values* out) {
  if (pointer == nullptr) return false;
  ui_image_desc_t d{};
  std::memcpy(&d, pointer, sizeof d);
  const uint32_t flags = d.flags;
  // The flags go first because the reader learns from them which of the following fields are
  // present.
  out->push_back(integer(static_cast<int>(flags)));
  if ((flags & UI_IMG_WIDTH) != 0) out->push_back(integer(d.width));
  if ((flags & UI_IMG_HEIGHT) != 0) out->push_back(integer(d.height));
  if ((flags & UI_IMG_DEPTH) != 0) out->push_back(integer(d.depth));
  if ((flags & UI_IMG_HOTSPOT) != 0) {
    out->push_back(integer(d.hot_x));
    out->push_back(integer(d.hot_y));
  }
  if ((flags & UI_IMG_DATA) != 0) {
    const int64_t n = pixel_bytes(flags, d.width, d.height, d.depth);
    // Pixel data needs the full shape, since its length comes from nowhere else; a data flag
    // without a pixel address fails too.
    if (n < 0 || d.pixels == nullptr) return false;
    static const char kHex[] = "0123456789ABCDEF";
    std::string hex;
    hex.reserve(static_cast<size_t>(n) * 2);
    const auto* p = static_cast<const uint8_t*>(d.pixels);
    for (int64_t i = 0; i < n; ++i) {
      // Each byte becomes two digits, high half first: 0x3F is written as 3F. read_image joins
      // them again as high * 16 + low.
      hex += kHex[p[i] >> 4];
      hex += kHex[p[i] & 15];
    }
    out->push_back(text(hex.c_str()));
  }
  return true;
}

bool write_list(DBHandle component, ui_arg_cursor* args, Values* out, int depth);

// A node type: its name and flag word, then its texts by the flags.
constexpr unsigned kNodeTypeWide[] = {1, 2, 4};
// The positions here and in kNodeTypeWide pair with the pointer arrays in write_node_type and
// read_node_type. Reordering one without the others would attach a text to the wrong field.
constexpr unsigned kNodeTypeNarrow[] = {8, 16};
constexpr unsigned kNodeTypeFlags = 1 | 2 | 4 | 8 | 16;

// Counterpart of read_node_type. A text is written only when its flag is set, and a null text
// under a set flag is written as an empty one.
bool write_node_type(const void* pointer, Values* out) {
  if (pointer == nullptr) return false;
  const auto* t = static_cast<const ui_tree_ntype_t*>(pointer);
  out->push_back(text(t->name));
  // Other bits are masked off because read_node_type refuses a flag word that has any of them.
  out->push_back(integer(static_cast<int>(t->flags & kNodeTypeFlags)));
  const WCHAR* wides[] = {t->help, t->prefix, t->append};
  const char* narrows[] = {t->expanded_image, t->collapsed_image};
  for (size_t i = 0; i < 3; ++i) {
    if ((t->flags & kNodeTypeWide[i]) != 0) out->push_back(wide(wides[i]));
  }
  for (size_t i = 0; i < 2; ++i) {
    if ((t->flags & kNodeTypeNarrow[i]) != 0) out->push_back(text(narrows[i]));
  }
  return true;
}

// The value kinds of flag and value pairs: a node's description (tail 5)
// or a column's (tail 6); 0 for a flag the list does not take.
constexpr int kPairEnd = 0;
// Writer and reader both ask this function, so they agree on how the value after a flag is coded.
// A new flag needs a case here, or both sides will fail on it.
int pair_kind(int tail, int flag) {
  if (tail == 5) {
    switch (flag) {
      case 1:
      case 2: return UI_KIND_WCHAR;
      case 4:
      case 8: return UI_KIND_ASCII;
      case 64:
      case 128:
      case 256:
      case 512:
      case 0x4000:
      case 0x8000: return UI_KIND_INT32;
      default: return 0;
    }
  }
  switch (flag) {
    case 1: return UI_KIND_WCHAR;
    case 2:
    case 4:
    case 8: return UI_KIND_INT32;
    default: return 0;
  }
}

// At most as many pairs as there are flags.
constexpr int kMaxPairs = 16;

// Copies pairs up to and including the ending 0, so the reader finds the same end mark. A flag
// whose kind is unknown stops the walk, since its value could not be interpreted.
bool write_pairs(int tail, ui_arg_cursor* args, Values* out) {
  for (int n = 0;; ++n) {
    const int flag = args->next_int();
    out->push_back(integer(flag));
    if (flag == kPairEnd) return true;
    const int kind = pair_kind(tail, flag);
    // Sixteen pairs pass with n from 0 to 15. At n = 16 only the ending 0 is accepted, because
    // that test comes first.
    if (kind == 0 || n >= kMaxPairs) return false;
    const void* value = args->next_ptr();
    if (kind == UI_KIND_WCHAR) {
      out->push_back(wide(static_cast<const WCHAR*>(value)));
    } else if (kind == UI_KIND_ASCII) {
      out->push_back(text(static_cast<const char*>(value)));
    } else {
      // For integer flags the word fetched as a pointer is the value itself, not an address, so it
      // is narrowed back to int.
      out->push_back(integer(static_cast<int>(reinterpret_cast<intptr_t>(value))));
    }
  }
}

// A nested operation: its name and id, then its arguments.
bool write_nested(DBHandle component, ui_arg_cursor* args, Values* out, int depth) {
  // The id chooses the signature that tells how to walk the words after it. With no signature
  // their number and kinds are unknown, so the whole write fails.
  const int id = args->next_int();
  const Signature* sig = operation_signature(id);
  if (sig == nullptr || depth > kMaxNesting) return false;
  // The name is there for whoever reads the text; read_nested reads past it and goes by the id.
  out->push_back(text(sig->name));
  out->push_back(integer(id));
  std::vector<int> codes = sig->codes;
  for (size_t i = 0; i < codes.size(); ++i) {
    // A nested list or operation is written by its own walk.
    if (i + 1 == codes.size() && (codes[i] == 2 || codes[i] == 3)) return write_list(component, args, out, depth + 1);
    // Caught here rather than in write_args, which would start the inner walk at depth 0 again and
    // defeat the kMaxNesting limit.
    if (i + 1 == codes.size() && codes[i] == 4) return write_nested(component, args, out, depth + 1);
    if (!write_args(component, {codes[i]}, args, out)) return false;
  }
  return true;
}

// Walks id and value entries until id 0 and appends name, id and value for each. Every entry, even
// one left out of the text, must consume exactly its own words, or the next id would be read from
// the middle of a value.
bool write_list(DBHandle component, ui_arg_cursor* args, Values* out, int depth) {
  for (int id = args->next_int(); id != 0; id = args->next_int()) {
    if (id == UI_action_Attr) {
      // A callback's binding is the application's own; it is not replayed.
      for (int i = 0; i < 4; ++i) args->next_ptr();
      continue;
    }
    const char* name = _ui_krn_attr_name(component, id);
    if (id == UI_operation_Attr) {
      out->push_back(text(name != nullptr ? name : ""));
      out->push_back(integer(id));
      // An operation given as an attribute value carries its own id and arguments inline. When it
      // ends in a list, that inner list consumes its own 0, and this loop then goes on with the
      // outer one.
      if (!write_nested(component, args, out, depth)) return false;
      continue;
    }
    int code = 0;
    // A nonzero result means the id has no known type. The size of its value is then unknown too,
    // so the list can't be walked any further.
    if (_ui_krn_attr_data_type(id, &code) != 0) return false;
    const int base = code & 0xFF;
    const bool array = (code & DB_CODE_ARRAY) != 0;
    if (base == 5) {
      // Addresses mean nothing to another run.
      if (array) args->next_int();
      args->next_ptr();
      continue;
    }
    out->push_back(text(name != nullptr ? name : ""));
    out->push_back(integer(id));
    if (array) {
      // Arrays take two words, count then address. The count is also written on its own ahead of
      // the array, because read_attr_value reads it first and compares it with the array's length.
      const int count = args->next_int();
      const void* data = args->next_ptr();
      out->push_back(integer(count));
      if (!attr_value(code, data, count, out)) return false;
    } else if (int_like(base)) {
      // Integers sit in the argument word itself. Doubles and texts, in the branch below, are
      // reached through a pointer.
      out->push_back(integer(args->next_int()));
    } else {
      const void* data = args->next_ptr();
      if (!attr_value(code, data, 0, out)) return false;
    }
  }
  // The closing 0 has no name before it, and that is how read_list tells the end from another
  // entry.
  out->push_back(integer(0));
  return true;
}

// ---- Reading ------------------------------------------------------------------

bool read_kind(const WCHAR** cursor, int kind, void* out) {
  // An array may have any length from zero up, while a single value must yield exactly one;
  // anything else counts as a failed read.
  const int n = _ui_trail_read_value_by_type(cursor, kind, out);
  return (kind & UI_KIND_ARRAY) != 0 ? n >= 0 : n == 1;
}

bool read_real(const WCHAR** cursor, double* out) { return read_kind(cursor, UI_KIND_FLOAT, out); }

bool read_wide(const WCHAR** cursor, std::u16string* out) {
  WCHAR* v = nullptr;
  if (!read_kind(cursor, UI_KIND_WCHAR, &v)) return false;
  *out = v != nullptr ? v : u"";
  // The text was handed over by the trail reader and has been copied into out, so it is released
  // here.
  freemem(v);
  return true;
}

// Reads a counted array of a trail element kind into the words: its
// element count, or -1.
int read_array(const WCHAR** cursor, int kind, Words* out) {
  // The parsed array is temporary: its elements are copied into out, the word points at the copy,
  // and the array is freed. The words hold raw addresses, so out must outlive their use and its
  // stored elements must stay in place.
  void* array = nullptr;
  const int n = _ui_trail_read_value_by_type(cursor, kind | UI_KIND_ARRAY, &array);
  if (n < 0) return -1;
  bool ok = true;
  switch (kind) {
    case UI_KIND_INT32: {
      const auto* p = static_cast<const int*>(array);
      out->ints.emplace_back(p, p + n);
      out->words.push_back(reinterpret_cast<intptr_t>(out->ints.back().data()));
      break;
    }
    case UI_KIND_FLOAT: {
      const auto* p = static_cast<const double*>(array);
      out->reals.emplace_back(p, p + n);
      out->words.push_back(reinterpret_cast<intptr_t>(out->reals.back().data()));
      break;
    }
    case UI_KIND_ASCII: {
      auto* const* p = static_cast<char* const*>(array);
      std::vector<const char*> list;
      for (int i = 0; i < n; ++i) {
        out->texts.emplace_back(p[i] != nullptr ? p[i] : "");
        // The list keeps the address of the stored copy and not of p[i], which is freed at the end
        // of the function.
        list.push_back(out->texts.back().c_str());
      }
      out->text_lists.push_back(std::move(list));
      out->words.push_back(reinterpret_cast<intptr_t>(out->text_lists.back().data()));
      break;
    }
    case UI_KIND_WCHAR: {
      auto* const* p = static_cast<WCHAR* const*>(array);
      std::vector<const WCHAR*> list;
      for (int i = 0; i < n; ++i) {
        out->wides.emplace_back(p[i] != nullptr ? p[i] : u"");
        list.push_back(out->wides.back().c_str());
      }
      out->wide_lists.push_back(std::move(list));
      out->words.push_back(reinterpret_cast<intptr_t>(out->wide_lists.back().data()));
      break;
    }
    default: ok = false; break;
  }
  // Reached for every kind once the read has succeeded, the refused ones included, so no branch
  // above may return early.
  _ui_parser_free_array(kind | UI_KIND_ARRAY, array, n);
  return ok ? n : -1;
}

// Accepts both letter cases although write_image produces capitals only. The -1 lets read_image
// refuse a stray character.
int hex_digit(WCHAR c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Rebuilds a description from what write_image wrote and adds one word, the address of a stored
// copy. Fields whose flag is clear stay zero.
bool read_image(const WCHAR** cursor, Words* out) {
  int flags = 0;
  if (!read_int(cursor, &flags)) return false;
  ui_image_desc_t d{};
  d.flags = static_cast<uint32_t>(flags);
  if ((d.flags & UI_IMG_WIDTH) != 0 && !read_int(cursor, &d.width)) return false;
  if ((d.flags & UI_IMG_HEIGHT) != 0 && !read_int(cursor, &d.height)) return false;
  if ((d.flags & UI_IMG_DEPTH) != 0 && !read_int(cursor, &d.depth)) return false;
  if ((d.flags & UI_IMG_HOTSPOT) != 0 && (!read_int(cursor, &d.hot_x) || !read_int(cursor, &d.hot_y))) return false;
  // Checked even when no pixels follow. Zero passes here because it is what an absent side holds;
  // pixel_bytes below is stricter and asks for at least 1.
  if (d.width < 0 || d.height < 0 || d.width > kMaxImageSide || d.height > kMaxImageSide) return false;
  if ((d.flags & UI_IMG_DATA) != 0) {
    const int64_t n = pixel_bytes(d.flags, d.width, d.height, d.depth);
    std::string hex;
    // The text must have exactly two digits for each byte. A 2 by 2 image at depth 8 has n = 4 and
    // needs 8 digits. Since this comes before the buffer is made, the buffer is never larger than
    // the digits given.
    if (n < 0 || !read_text(cursor, &hex) || static_cast<int64_t>(hex.size()) != n * 2) return false;
    std::vector<uint8_t> bytes(static_cast<size_t>(n));
    for (size_t i = 0; i < bytes.size(); ++i) {
      const int high = hex_digit(static_cast<WCHAR>(static_cast<unsigned char>(hex[2 * i])));
      const int low = hex_digit(static_cast<WCHAR>(static_cast<unsigned char>(hex[2 * i + 1])));
      if (high < 0 || low < 0) return false;
      bytes[i] = static_cast<uint8_t>(high * 16 + low);
    }
    out->pixels.push_back(std::move(bytes));
    // The description points into the stored bytes, so the address is taken only after they have
    // been moved into out.
    d.pixels = out->pixels.back().data();
  }
  // The structure is kept as raw bytes of its own size, which lets images hold node type records
  // as well.
  out->images.emplace_back(sizeof d);
  std::memcpy(out->images.back().data(), &d, sizeof d);
  out->words.push_back(reinterpret_cast<intptr_t>(out->images.back().data()));
  return true;
}

bool read_list(const WCHAR** cursor, Words* out, int depth);

// Takes back what write_pairs wrote, under the same limit and the same kinds. Each pair gives two
// words, the flag and its value, and the ending 0 gives one.
bool read_pairs(int tail, const WCHAR** cursor, Words* out) {
  for (int n = 0;; ++n) {
    int flag = 0;
    if (!read_int(cursor, &flag)) return false;
    out->words.push_back(flag);
    if (flag == kPairEnd) return true;
    const int kind = pair_kind(tail, flag);
    if (kind == 0 || n >= kMaxPairs) return false;
    if (kind == UI_KIND_WCHAR) {
      std::u16string v;
      if (!read_wide(cursor, &v)) return false;
      out->wides.push_back(std::move(v));
      // The address is taken after the move into out, because the local string is gone at the end
      // of this block.
      out->words.push_back(reinterpret_cast<intptr_t>(out->wides.back().c_str()));
    } else if (kind == UI_KIND_ASCII) {
      std::string v;
      if (!read_text(cursor, &v)) return false;
      out->texts.push_back(std::move(v));
      out->words.push_back(reinterpret_cast<intptr_t>(out->texts.back().c_str()));
    } else {
      int v = 0;
      if (!read_int(cursor, &v)) return false;
      out->words.push_back(v);
    }
  }
}

// Builds a node type record whose pointers lead into the texts and wides of out, then stores the
// record itself as bytes. Fields without a flag stay null.
bool read_node_type(const WCHAR** cursor, Words* out) {
  std::string name;
  int flags = 0;
  // A flag word with unknown bits is refused, since nothing here would know what text, if any,
  // belongs to them.
  if (!read_text(cursor, &name) || !read_int(cursor, &flags) ||
      (static_cast<unsigned>(flags) & ~kNodeTypeFlags) != 0) {
    return false;
  }
  ui_tree_ntype_t t{};
  t.flags = static_cast<unsigned>(flags);
  out->texts.push_back(std::move(name));
  t.name = out->texts.back().c_str();
  // Addresses of the fields, in the order of kNodeTypeWide and kNodeTypeNarrow, let the loops
  // below fill the record by index.
  const WCHAR** wides[] = {&t.help, &t.prefix, &t.append};
  const char** narrows[] = {&t.expanded_image, &t.collapsed_image};
  for (size_t i = 0; i < 3; ++i) {
    if ((t.flags & kNodeTypeWide[i]) == 0) continue;
    std::u16string v;
    if (!read_wide(cursor, &v)) return false;
    out->wides.push_back(std::move(v));
    *wides[i] = out->wides.back().c_str();
  }
  for (size_t i = 0; i < 2; ++i) {
    if ((t.flags & kNodeTypeNarrow[i]) == 0) continue;
    std::string v;
    if (!read_text(cursor, &v)) return false;
    out->texts.push_back(std::move(v));
    *narrows[i] = out->texts.back().c_str();
  }
  out->images.emplace_back(sizeof t);
  std::memcpy(out->images.back().data(), &t, sizeof t);
  out->words.push_back(reinterpret_cast<intptr_t>(out->images.back().data()));
  return true;
}

// Mirror of write_nested. The words it appends are the id and then the arguments, without the
// name, as the operation's caller would have passed them.
bool read_nested(const WCHAR** cursor, Words* out, int depth) {
  std::string name;
  int id = 0;
  // Depth is tested before anything is read, so text that nests operations too deeply ends in a
  // plain failure instead of ever deeper recursion.
  if (depth > kMaxNesting || !read_text(cursor, &name) || !read_int(cursor, &id)) return false;
  const Signature* sig = operation_signature(id);
  if (sig == nullptr) return false;
  out->words.push_back(id);
  const std::vector<int>& codes = sig->codes;
  for (size_t i = 0; i < codes.size(); ++i) {
    if (i + 1 == codes.size() && (codes[i] == 2 || codes[i] == 3)) return read_list(cursor, out, depth + 1);
    // As in write_nested, the final list or operation is taken here to carry the depth on;
    // read_args would begin again at 0.
    if (i + 1 == codes.size() && codes[i] == 4) return read_nested(cursor, out, depth + 1);
    if (!read_args({codes[i]}, cursor, out)) return false;
  }
  return true;
}

// Mirror of write_list. It reads name, id and value until the bare 0 and appends id and value
// words, closing them with a 0 word as the argument list needs.
bool read_list(const WCHAR** cursor, Words* out, int depth) {
  for (;;) {
    int id = 0;
    std::string name;
    // The end of the list is a bare 0; an entry starts with its name.
    const WCHAR* at = *cursor;
    // The trial read works on a copy of the cursor, so a failed or rejected try leaves *cursor at
    // the start of the entry.
    if (read_int(&at, &id) && id == 0) {
      std::u16string peek(*cursor, static_cast<size_t>(at - *cursor));
      // The stretch just read is searched for a backquote. If it holds one, it is not the end mark
      // even though it read as 0, and it is read again below as a name.
      if (peek.find(u'`') == std::u16string::npos) {
        *cursor = at;
        out->words.push_back(0);
        return true;
      }
    }
    // The name is only stepped over; the id decides. Ids outside 1 to UI_ATTR_MAX_ID fail before a
    // word is added for them.
    if (!read_text(cursor, &name) || !read_int(cursor, &id) || id <= 0 || id > UI_ATTR_MAX_ID) return false;
    out->words.push_back(id);
    // Handled before read_attr_value, which refuses this id because its value is a nested
    // operation and not a single value.
    if (id == UI_operation_Attr) {
      if (!read_nested(cursor, out, depth)) return false;
      continue;
    }
    if (!read_attr_value(id, cursor, out)) return false;
  }
}

}  // namespace

// Single values hold exactly one element in the vector of their kind; put relies on that when it
// takes element 0.
Value integer(int v) {
  Value out;
  out.kind = UI_KIND_INT32;
  out.ints.push_back(v);
  return out;
}

Value real(double v) {
  Value out;
  out.kind = UI_KIND_FLOAT;
  out.reals.push_back(v);
  return out;
}

// A null text becomes an empty one, so the difference between the two is not kept in the written
// form.
Value text(const char* v) {
  Value out;
  out.kind = UI_KIND_ASCII;
  out.texts.emplace_back(v != nullptr ? v : "");
  return out;
}

Value wide(const WCHAR* v) {
  Value out;
  out.kind = UI_KIND_WCHAR;
  out.wides.emplace_back(v != nullptr ? v : u"");
  return out;
}

// Writes one value to the trail and returns what the trail call returns. Numbers are passed by
// address and a single text as its character pointer; arrays are passed as a block of elements
// with the array bit still in the kind.
int put(const Value& v, int ending) {
  const int base = v.kind & 0xFF;
  if ((v.kind & UI_KIND_ARRAY) == 0) {
    switch (base) {
      case UI_KIND_INT32: return _ui_trail_put_value(1, &v.ints[0], base, ending);
      case UI_KIND_FLOAT: return _ui_trail_put_value(1, &v.reals[0], base, ending);
      case UI_KIND_ASCII: return _ui_trail_put_value(1, v.texts[0].c_str(), base, ending);
      // Any kind other than the three above is taken as wide text, so a Value must not be built
      // with another kind.
      default: return _ui_trail_put_value(1, v.wides[0].c_str(), base, ending);
    }
  }
  switch (base) {
    case UI_KIND_INT32:
      return _ui_trail_put_value(static_cast<int>(v.ints.size()), v.ints.data(), v.kind, ending);
    case UI_KIND_FLOAT:
      return _ui_trail_put_value(static_cast<int>(v.reals.size()), v.reals.data(), v.kind, ending);
    case UI_KIND_ASCII: {
      // The trail takes an array of text pointers, while the Value owns strings. This list bridges
      // the two and lives only until the call returns.
      std::vector<const char*> list;
      for (const std::string& t : v.texts) list.push_back(t.c_str());
      return _ui_trail_put_value(static_cast<int>(list.size()), list.data(), v.kind, ending);
    }
    default: {
      std::vector<const WCHAR*> list;
      for (const std::u16string& t : v.wides) list.push_back(t.c_str());
      return _ui_trail_put_value(static_cast<int>(list.size()), list.data(), v.kind, ending);
    }
  }
}

// The converted text is copied into a string and then released. When the conversion gives null,
// the result is an empty string.
std::string narrow_text(const WCHAR* text) {
  char* narrow = _ui_parser_wide_to_native(text);
  std::string out = narrow != nullptr ? narrow : "";
  freemem(narrow);
  return out;
}

// Turns an attribute's value into one Value. For arrays, value is the address of count elements;
// for single ones count is ignored, and value is a pointer to a double, a text, or the integer
// itself.
bool attr_value(int code, const void* value, int count, Values* out) {
  const int base = code & 0xFF;
  if (base < 1 || base > 8 || base == 5) return false;
  if ((code & DB_CODE_ARRAY) != 0) {
    // Arrays of the narrow integer kinds are not replayed.
    if (base >= 6 || count < 0 || (count > 0 && value == nullptr)) return false;
    Value v;
    // The trail kind is made straight from the database base, which works only while bases 1 to 4
    // and the trail's element kinds share the same numbers. read_attr_value depends on this too.
    v.kind = array_kind(base);
    for (int i = 0; i < count; ++i) {
      switch (base) {
        case 2: v.reals.push_back(static_cast<const double*>(value)[i]); break;
        case 3: {
          const char* t = static_cast<const char* const*>(value)[i];
          v.texts.emplace_back(t != nullptr ? t : "");
          break;
        }
        case 4: {
          const WCHAR* t = static_cast<const WCHAR* const*>(value)[i];
          v.wides.emplace_back(t != nullptr ? t : u"");
          break;
        }
        default: v.ints.push_back(static_cast<const int*>(value)[i]); break;
      }
    }
    out->push_back(std::move(v));
    return true;
  }
  switch (base) {
    case 2:
      // A double is read through its address, so null can't be accepted here, whereas null texts
      // below simply become empty.
      if (value == nullptr) return false;
      out->push_back(real(*static_cast<const double*>(value)));
      return true;
    case 3: out->push_back(text(static_cast<const char*>(value))); return true;
    case 4: out->push_back(wide(static_cast<const WCHAR*>(value))); return true;
    default:
      // The pointer's bits are the integer, so it is never followed.
      out->push_back(integer(static_cast<int>(reinterpret_cast<intptr_t>(value))));
      return true;
  }
}

// Takes the argument words in the order of codes and appends the values read_args will expect. A
// false result leaves out partly filled and the cursor partway through the arguments.
bool write_args(DBHandle component, const std::vector<int>& codes, ui_arg_cursor* args, Values* out) {
  // The count of the arrays: from a count before them, or after them.
  int count = -1;
  for (size_t i = 0; i < codes.size(); ++i) {
    const int code = codes[i];
    const bool last = i + 1 == codes.size();
    if (is_array_code(code) && count < 0) {
      const size_t at = count_after(codes, i);
      if (at != 0) {
        // Arrays that come before their count need it early. A copy of the cursor steps over one
        // pointer per array and reads the count: with {22, 22, 21} it skips two. The real cursor
        // stays put, and code 21 reads the same count again in its turn.
        ui_arg_cursor ahead(*args);
        for (size_t k = i; k < at; ++k) ahead.next_ptr();
        count = ahead.next_int();
        if (count < 0) return false;
      }
    }
    switch (code) {
      case 8:
      case 10: out->push_back(integer(args->next_int())); break;
      case 21: {
        const int n = args->next_int();
        if (n < 0) return false;
        // Replaces any earlier count, so arrays that follow use the nearest count before them.
        count = n;
        out->push_back(integer(count));
        break;
      }
      case 9: {
        const int key = args->next_int();
        // The key's text is written for reading by eye; read_args steps over it and takes the
        // number after it.
        out->push_back(wide(_ui_accelerator_text(key)));
        out->push_back(integer(key));
        break;
      }
      case 11: {
        const int id = args->next_int();
        const char* name = _ui_krn_attr_name(component, id);
        out->push_back(text(name != nullptr ? name : ""));
        out->push_back(integer(id));
        break;
      }
      case 12: out->push_back(real(args->next_double())); break;
      case 13: out->push_back(text(static_cast<const char*>(args->next_ptr()))); break;
      case 14: out->push_back(wide(static_cast<const WCHAR*>(args->next_ptr()))); break;
      case 15:
      case 16: {
        const ui_arg_point p = args->next_point();
        out->push_back(integer(p.x));
        out->push_back(integer(p.y));
        break;
      }
      case 17: {
        const ui_arg_rect r = args->next_rect();
        for (int v : {r.x, r.y, r.width, r.height}) out->push_back(integer(v));
        break;
      }
      case 18: {
        const ui_arg_arc a = args->next_arc();
        for (int v : {a.x, a.y, a.width, a.height, a.x1, a.y1, a.x2, a.y2}) out->push_back(integer(v));
        break;
      }
      case 19: {
        const ui_arg_fraction f = args->next_fraction();
        for (int v : {f.whole, f.numerator, f.denominator}) out->push_back(integer(v));
        break;
      }
      case 20:
        if (!write_image(args->next_ptr(), out)) return false;
        break;
      case 22:
      case 23:
      case 24:
      case 25: {
        static constexpr int kBase[] = {1, 2, 3, 4};
        // These arrays have no length of their own, so without a count there is no telling where
        // to stop, and the write fails.
        if (count < 0 || !attr_value(kBase[code - 22] | DB_CODE_ARRAY, args->next_ptr(), count, out)) return false;
        break;
      }
      case 26:
      case 27:
      case 28: {
        // Points, rectangles or arcs: as many as their count, else the one
        // rectangle given.
        const auto* p = static_cast<const int*>(args->next_ptr());
        // With a count, n is that count. Without one, a rectangle address gives 1, a null one
        // gives 0, and points or arcs give -1 and fail on the next line.
        const int n = count >= 0 ? count : (code == 27 && p != nullptr ? 1 : (code == 27 ? 0 : -1));
        if (n < 0 || (n > 0 && p == nullptr)) return false;
        // The number of elements is written even when a count argument is written too. For {21,
        // 26} with two points the values are 2, 2, x, y, x, y.
        out->push_back(integer(n));
        for (int k = 0; k < n * element_ints(code); ++k) out->push_back(integer(p[k]));
        break;
      }
      case 2:
      case 3:
        // A list runs to its own end mark, so it is accepted only as the final argument. The same
        // holds for the nested operations, pairs and node types below.
        if (!last || !write_list(component, args, out, 0)) return false;
        break;
      case 4:
        if (!last || !write_nested(component, args, out, 0)) return false;
        break;
      case 5:
      case 6:
        if (!last || !write_pairs(code, args, out)) return false;
        break;
      case 7:
        if (!last || !write_node_type(args->next_ptr(), out)) return false;
        break;
      // The caller's address for a result is stepped over and nothing is written; read_args
      // supplies a fresh integer in its place.
      case kOutInt: args->next_ptr(); break;
      default: return false;
    }
  }
  return true;
}

bool read_int(const WCHAR** cursor, int* out) { return read_kind(cursor, UI_KIND_INT32, out); }

bool read_text(const WCHAR** cursor, std::string* out) {
  char* v = nullptr;
  // Anything but exactly one text is a failure, and out is then left as it was.
  if (!read_kind(cursor, UI_KIND_ASCII, &v)) return false;
  *out = v != nullptr ? v : "";
  freemem(v);
  return true;
}

// Appends the value words for attribute id: two for an array, count and address, and one for
// anything else. The id word is not added here; read_list adds it before the call.
bool read_attr_value(int id, const WCHAR** cursor, Words* out) {
  int code = 0;
  if (id <= 0 || id > UI_ATTR_MAX_ID || _ui_krn_attr_data_type(id, &code) != 0) return false;
  const int base = code & 0xFF;
  // Addresses, and the ids that hold them, never come from a text.
  if (base < 1 || base > 8 || base == 5 || id == UI_operation_Attr || id == UI_action_Attr) return false;
  if ((code & DB_CODE_ARRAY) != 0) {
    int count = 0;
    if (base >= 6) return false;
    if (!read_int(cursor, &count) || count < 0) return false;
    out->words.push_back(count);
    // The array read must hold the count it was given: the class reads that many.
    return read_array(cursor, int_like(base) ? UI_KIND_INT32 : base, out) == count;
  }
  switch (base) {
    case 2: {
      double v = 0.0;
      if (!read_real(cursor, &v)) return false;
      out->doubles.push_back(v);
      // In an attribute list a double is passed by address, so the number is stored in out and the
      // word points at it. A direct argument, code 12 in read_args, differs.
      out->words.push_back(reinterpret_cast<intptr_t>(&out->doubles.back()));
      return true;
    }
    case 3: {
      std::string v;
      if (!read_text(cursor, &v)) return false;
      out->texts.push_back(std::move(v));
      out->words.push_back(reinterpret_cast<intptr_t>(out->texts.back().c_str()));
      return true;
    }
    case 4: {
      std::u16string v;
      if (!read_wide(cursor, &v)) return false;
      out->wides.push_back(std::move(v));
      out->words.push_back(reinterpret_cast<intptr_t>(out->wides.back().c_str()));
      return true;
    }
    default: {
      int v = 0;
      if (!read_int(cursor, &v)) return false;
      out->words.push_back(v);
      return true;
    }
  }
}

// Turns written values back into argument words, one code at a time, with the storage behind them
// in out. It follows write_args case by case, so a change to what either one handles must be made
// in both.
bool read_args(const std::vector<int>& codes, const WCHAR** cursor, Words* out) {
  // Arrays hold as many elements as their count, before or after them,
  // says: the class reads that many.
  int count = -1;
  // For {22, 22, 21}, a first array of 3 sets this to 3, the second must then have 3 as well, and
  // the count at the end must be 3 too.
  int read = -1;  // the length of arrays read before their count
  for (size_t i = 0; i < codes.size(); ++i) {
    const int code = codes[i];
    const bool last = i + 1 == codes.size();
    int n = 0;
    switch (code) {
      case 8:
      case 10:
        if (!read_int(cursor, &n)) return false;
        out->words.push_back(n);
        break;
      case 21:
        // A count must not be negative and must match any arrays already read ahead of it.
        if (!read_int(cursor, &count) || count < 0 || (read >= 0 && count != read)) return false;
        out->words.push_back(count);
        break;
      case 9: {
        std::u16string name;
        if (!read_wide(cursor, &name) || !read_int(cursor, &n)) return false;
        out->words.push_back(n);
        break;
      }
      case 11: {
        std::string name;
        if (!read_text(cursor, &name) || !read_int(cursor, &n)) return false;
        out->words.push_back(n);
        break;
      }
      case 12: {
        double v = 0.0;
        if (!read_real(cursor, &v)) return false;
        intptr_t w = 0;
        // The double's bits are copied into the word unchanged, not converted to an integer. This
        // needs intptr_t to be at least as wide as a double.
        std::memcpy(&w, &v, sizeof v);
        out->words.push_back(w);
        break;
      }
      case 13: {
        std::string v;
        if (!read_text(cursor, &v)) return false;
        out->texts.push_back(std::move(v));
        out->words.push_back(reinterpret_cast<intptr_t>(out->texts.back().c_str()));
        break;
      }
      case 14: {
        std::u16string v;
        if (!read_wide(cursor, &v)) return false;
        out->wides.push_back(std::move(v));
        out->words.push_back(reinterpret_cast<intptr_t>(out->wides.back().c_str()));
        break;
      }
      case 15:
      case 16:
      case 17:
      case 18:
      case 19: {
        // Points give 2 words, rectangles 4, arcs 8 and fractions 3, each integer in a word of its
        // own and in the order write_args wrote them.
        const int many = code <= 16 ? 2 : code == 17 ? 4 : code == 18 ? 8 : 3;
        for (int k = 0; k < many; ++k) {
          if (!read_int(cursor, &n)) return false;
          out->words.push_back(n);
        }
        break;
      }
      case 20:
        if (!read_image(cursor, out)) return false;
        break;
      case 22:
      case 23:
      case 24:
      case 25: {
        static constexpr int kKind[] = {UI_KIND_INT32, UI_KIND_FLOAT, UI_KIND_ASCII, UI_KIND_WCHAR};
        n = read_array(cursor, kKind[code - 22], out);
        // Fails on a bad read, on a length other than the known count, and when no count stands
        // before or after the array.
        if (n < 0 || (count >= 0 && n != count) || (count < 0 && count_after(codes, i) == 0)) return false;
        if (count < 0 && read >= 0 && n != read) return false;
        if (count < 0) read = n;
        break;
      }
      case 26:
      case 27:
      case 28: {
        // Without a count anywhere, the one rectangle given or none.
        const int most = count >= 0 || count_after(codes, i) != 0 ? kMaxImageSide : 1;
        if (!read_int(cursor, &n) || n < 0 || n > most || (count >= 0 && n != count)) return false;
        if (count < 0 && read >= 0 && n != read) return false;
        // The length is kept for comparison only when a count is still to come; a lone rectangle
        // has none to compare with.
        if (count < 0 && most > 1) read = n;
        if (most == 1 && code != 27) return false;
        std::vector<int> values;
        for (int k = 0; k < element_ints(code) * n; ++k) {
          int v = 0;
          if (!read_int(cursor, &v)) return false;
          values.push_back(v);
        }
        out->ints.push_back(std::move(values));
        // No elements means a null word, which is also what write_args takes as no rectangle.
        out->words.push_back(n == 0 ? 0 : reinterpret_cast<intptr_t>(out->ints.back().data()));
        break;
      }
      case 2:
      case 3:
        if (!last || !read_list(cursor, out, 0)) return false;
        break;
      case 4:
        if (!last || !read_nested(cursor, out, 0)) return false;
        break;
      case 5:
      case 6:
        if (!last || !read_pairs(code, cursor, out)) return false;
        break;
      case 7:
        if (!last || !read_node_type(cursor, out)) return false;
        break;
      case kOutInt:
        // The operation gets a real place to store its result: an integer set to 0 that lives as
        // long as out.
        out->ints.push_back({0});
        out->words.push_back(reinterpret_cast<intptr_t>(out->ints.back().data()));
        break;
      default: return false;
    }
  }
  return true;
}

// ---- Signatures -----------------------------------------------------------------

namespace {

// The component operations an application's session is replayed by.
constexpr int kRecordedOps[] = {
    UI_change_item_label_Op, UI_dialog_reconfigure_Op, UI_increment_integer_Op, UI_scroll_to_component_Op,
    UI_tree_delete_attr_col_Op, UI_raise_dialog_Op, UI_activate_dialog_Op, UI_iconify_dialog_Op,
    UI_restore_dialog_Op, UI_reset_dialog_size_Op, UI_menu_add_item_Op, UI_menu_add_items_Op,
    UI_menu_insert_item_Op, UI_menu_insert_items_Op, UI_menu_del_item_Op, UI_menu_del_entries_Op,
    UI_menu_popup_Op, UI_menu_close_Op, UI_show_drop_down_Op, UI_tree_set_sash_pos_Op, UI_tree_node_add_Op,
    UI_tree_node_add_before_Op, UI_tree_node_delete_Op, UI_tree_node_move_Op, UI_tree_node_modify_Op,
    UI_tree_node_rename_Op, UI_tree_node_expand_Op, UI_tree_node_collapse_Op, UI_tree_set_selected_Op,
    UI_tree_create_attr_col_Op, UI_tree_modify_attr_col_Op, UI_tree_set_node_display_attr_Op, UI_insert_text_Op,
    UI_delete_text_Op, UI_backspace_Op, UI_set_selection_Op, UI_set_fraction_value_Op, UI_add_component_Op,
    UI_insert_component_Op, UI_clear_area_Op, UI_copy_area_Op, UI_draw_point_Op, UI_draw_points_Op,
    UI_draw_line_Op, UI_draw_lines_Op, UI_draw_rect_Op, UI_draw_rects_Op, UI_fill_rect_Op, UI_fill_rects_Op,
    UI_draw_ellipse_Op, UI_draw_ellipses_Op, UI_fill_ellipse_Op, UI_fill_ellipses_Op, UI_draw_image_Op,
    UI_draw_images_Op, UI_draw_string_Op, UI_draw_strings_Op, UI_delete_component_Op, UI_move_component_Op,
    UI_copy_component_Op, UI_set_caret_position_Op, UI_set_selection_position_Op, UI_replace_text_Op,
    UI_swap_children_Op, UI_add_instance_Op, UI_add_instances_Op, UI_del_instance_Op, UI_del_instance_range_Op,
    UI_show_instance_Op, UI_replace_line_text_Op, UI_dialog_reposition_Op, UI_find_text_Op,
    UI_find_replace_text_Op, UI_raise_dialog_after_Op, UI_activate_app_Op, UI_set_font_Op, UI_undo_Op,
    UI_redo_Op, UI_draw_shadow_rect_Op, UI_draw_shadow_rects_Op, UI_insert_rows_Op, UI_delete_rows_Op,
    UI_insert_columns_Op, UI_delete_columns_Op, UI_clipboard_cut_Op, UI_clipboard_paste_Op,
    UI_tree_nodetype_add_Op, UI_tree_nodetype_modify_Op, UI_tree_nodetype_delete_Op, UI_press_defbtn_Op,
    UI_draw_polyline_Op, UI_set_item_state_Op, UI_increment_double_Op, UI_set_component_size_Op,
    UI_set_component_pos_Op, UI_set_component_anchor_pos_Op, UI_set_row_cell_labels_Op, UI_cell_modify_Op,
    UI_cell_component_modify_Op, UI_cell_component_do_operation_Op, UI_cell_add_component_Op,
    UI_cell_copy_component_Op, UI_cell_delete_component_Op, UI_draw_drag_drop_indicator_Op, UI_insert_key_Op,
    UI_set_anchor_cell_Op, UI_set_focus_cell_Op, UI_reset_column_width_Op, UI_set_cursor_pos_Op,
    UI_move_cursor_Op, UI_row_modify_Op, UI_column_modify_Op, UI_draw_rubber_band_Op,
    UI_tree_set_node_display_comp_Op, UI_select_row_cells_Op, UI_select_column_cells_Op, UI_item_modify_Op,
    UI_insert_items_Op, UI_delete_items_Op, UI_draw_arc_Op, UI_draw_arcs_Op, UI_fill_arc_Op, UI_fill_arcs_Op,
    UI_draw_polygon_Op, UI_fill_polygon_Op, UI_move_rows_Op, UI_move_columns_Op, UI_insert_rows_by_index_Op,
    UI_insert_columns_by_index_Op, UI_select_row_cells_by_index_Op, UI_select_column_cells_by_index_Op,
    UI_row_index_modify_Op, UI_column_index_modify_Op, UI_cell_index_modify_Op, UI_vadd_component_with_node_Op,
    UI_vinsert_component_with_node_Op, UI_tree_set_node_display_attr_link_Op,
    UI_tree_set_node_display_attr_helptext_Op, UI_insert_rich_text_Op, UI_replace_rich_text_Op,
    UI_replace_line_rich_text_Op, UI_fill_gradient_rect_Op, UI_stretch_image_Op, UI_stretch_images_Op,
    UI_tree_set_node_scroll_pos_Op, UI_tree_reset_sash_pos_Op, UI_group_modify_Op, UI_insert_groups_Op,
    UI_delete_groups_Op, UI_set_component_min_size_Op, UI_item_index_modify_Op, UI_group_index_modify_Op,
    UI_move_items_Op, UI_item_do_operation_Op, UI_reset_grid_Op, UI_move_sash_to_child_Op,
    UI_set_component_rect_Op, UI_insert_items_by_index_Op, UI_move_items_by_index_Op, UI_move_rows_by_index_Op,
    UI_move_columns_by_index_Op, UI_delete_items_by_index_Op, UI_delete_rows_by_index_Op,
    UI_delete_columns_by_index_Op, UI_set_column_cell_labels_Op, UI_add_dialog_Op, UI_remove_dialog_Op,
    UI_cell_index_component_modify_Op, UI_cell_index_component_do_operation_Op, UI_cell_index_add_component_Op,
    UI_cell_index_copy_component_Op, UI_cell_index_delete_component_Op, UI_set_anchor_cell_by_index_Op,
    UI_set_focus_cell_by_index_Op, UI_set_last_entered_cell_by_index_Op, UI_set_drag_cell_by_index_Op,
    UI_set_drop_cell_by_index_Op, UI_insert_item_Op, UI_insert_item_by_index_Op, UI_insert_row_Op,
    UI_insert_row_by_index_Op, UI_insert_column_Op, UI_insert_column_by_index_Op, UI_insert_group_Op,
    UI_delete_item_Op, UI_delete_item_by_index_Op, UI_delete_row_Op, UI_delete_row_by_index_Op,
    UI_delete_column_Op, UI_delete_column_by_index_Op, UI_delete_group_Op, UI_menu_popup_actions_Op,
    UI_add_popup_menu_Op, UI_delete_popup_menu_Op,
};

// The kernel catalogue's argument code as a ghost code; 0 when it has none
// (addresses, lists not replayed, out arguments other than one integer).
int from_catalogue(int code) {
  // One unmapped argument is enough for build_operations to leave out the whole operation. Codes 1
  // and 2 both lead to attribute lists, kept apart as 3 and 2 but walked alike.
  switch (code) {
    case 6:
    case 12:
    case 114:
    case 121: return 8;
    case 101: return 10;
    case 19: return 12;
    case 25: return 13;
    case 33: return 14;
    case 50: return 15;
    case 55: return 17;
    case 66: return 18;
    case 71: return 19;
    case 95: return 9;
    case 107: return 11;
    case 27: return 24;
    case 35: return 25;
    case 13: return 22;
    case 51: return 26;
    case 56: return 27;
    case 67: return 28;
    case 1: return 3;
    case 2: return 2;
    case 4: return 4;
    case 5: return 5;
    case 77: return 7;
    case 14: return kOutInt;
    default: return 0;
  }
}

// What a copy of a component takes depends on the class it is copied
// into: the source's device and name and the new name, with an attribute
// list in a Dialog or a Layout, with a place in a ToolBar or a
// FlyOutButton; the row for every class last.
void add_copy_rows(std::map<int, std::vector<Signature>>* out) {
  // If the catalogue lacks the operation, no rows are made and operation_signature finds nothing
  // for it.
  const ui_op_def* row = _ui_krn_op_find(UI_copy_component_Op);
  if (row == nullptr) return;
  const char* name = row->name;
  const std::vector<int> listed = {13, 13, 13, 3}, placed = {13, 13, 8, 13, 13}, plain = {13, 13, 13};
  auto& rows = (*out)[UI_copy_component_Op];
  for (const auto& [klass, codes] : {std::pair{UI_Dialog_Class, listed}, std::pair{UI_FlyOutButton_Class, placed},
                                     std::pair{UI_Layout_Class, listed}, std::pair{UI_List_Class, plain},
                                     std::pair{UI_Table_Class, plain}, std::pair{UI_ToolBar_Class, placed}})
    rows.push_back(Signature{UI_copy_component_Op, name, codes, klass});
  // Class 0 matches any class in operation_signature, which returns the first match. Placed
  // earlier, this row would hide the ones after it.
  rows.push_back(Signature{UI_copy_component_Op, name, plain, 0});
}

// Derives each operation's signature from the kernel catalogue. Operations that the catalogue
// lacks, that have an argument without a ghost code, or whose arrays have no count are left out,
// and a lookup for them returns null.
std::map<int, std::vector<Signature>> build_operations() {
  std::map<int, std::vector<Signature>> out;
  add_copy_rows(&out);
  for (int id : kRecordedOps) {
    const ui_op_def* row = _ui_krn_op_find(id);
    if (row == nullptr) continue;
    Signature sig{id, row->name, {}};
    bool ok = true;
    // Stops at the ending 0, after 16 codes, or at the first code that can't be mapped.
    for (int i = 0; i < 16 && row->codes[i] != 0 && ok; ++i) {
      const int code = from_catalogue(row->codes[i]);
      ok = code != 0;
      sig.codes.push_back(code);
    }
    // A column's description takes flags of its own.
    if (ok && (id == UI_tree_create_attr_col_Op || id == UI_tree_modify_attr_col_Op)) sig.codes.back() = 6;
    // The copy operation already has its rows from add_copy_rows; going on would add a further row
    // from the catalogue.
    if (!ok || id == UI_copy_component_Op) continue;
    // An integer right before arrays counts them, else the first integer
    // right after them; a lone rectangle needs no count.
    for (size_t i = 0; i < sig.codes.size(); ++i) {
      // Changes {8, 26} to {21, 26}: the integer is still written as an integer, but write_args
      // and read_args now also use it as the array's length.
      if (sig.codes[i] == 8 && i + 1 < sig.codes.size() && is_array_code(sig.codes[i + 1])) sig.codes[i] = 21;
    }
    bool counted = false;
    for (size_t i = 0; i < sig.codes.size() && ok; ++i) {
      if (is_array_code(sig.codes[i]) && !counted) {
        size_t j = i;
        while (j < sig.codes.size() && is_array_code(sig.codes[j])) ++j;
        // The code may already be 21 if the loop above made it the count of later arrays, as in
        // {22, 8, 22}; it then serves the arrays on both sides.
        if (j < sig.codes.size() && (sig.codes[j] == 8 || sig.codes[j] == 21)) {
          sig.codes[j] = 21;
        } else {
          // Without a count only a single rectangle array is kept. {13, 27} stays, while {26} or
          // {27, 27} drops the operation.
          ok = sig.codes[i] == 27 && j == i + 1;
        }
      }
      // Once a count has been seen, later arrays are taken to use it and are not searched again.
      counted = counted || sig.codes[i] == 21;
    }
    if (ok) out[id].push_back(std::move(sig));
  }
  return out;
}

// Global operations have their names and codes written out here. {21, 24, 24} is one count shared
// by two text lists, and the 27 at the end of {13, 20, 27} is a lone rectangle that may be null.
const std::map<int, Signature>& globals() {
  static const std::map<int, Signature> rows = {
      {UI_global_set_user_color_Op, {UI_global_set_user_color_Op, "SetColorRGB", {8, 10}}},
      {UI_global_copy_color_Op, {UI_global_copy_color_Op, "CopyColor", {8, 8}}},
      {UI_global_reset_color_Op, {UI_global_reset_color_Op, "ResetColor", {8}}},
      {UI_global_delete_color_scheme_Op, {UI_global_delete_color_scheme_Op, "RemoveColorScheme", {13}}},
      {UI_global_make_image_Op, {UI_global_make_image_Op, "SetImageInfo", {13, 20, 27}}},
      {UI_global_remove_image_Op, {UI_global_remove_image_Op, "RemoveImage", {13}}},
      {UI_create_dialog_component_Op, {UI_create_dialog_component_Op, "CreateDialogComponent", {13, 2}}},
      {UI_global_destroy_dialog_resource_Op,
       {UI_global_destroy_dialog_resource_Op, "DestroyDialogResource", {13}}},
      {UI_global_set_temp_color_scheme_Op, {UI_global_set_temp_color_scheme_Op, "SetTempColorScheme", {13, 8}}},
      {UI_global_unload_style_Op, {UI_global_unload_style_Op, "RemoveStyle", {13}}},
      {UI_create_virtual_dialog_component_Op,
       {UI_create_virtual_dialog_component_Op, "CreateVirtualDialogComponent", {13, 13, 13, 2}}},
      {UI_global_set_style_list_Op, {UI_global_set_style_list_Op, "SetStylePrefixes", {21, 24, 24}}},
  };
  return rows;
}

}  // namespace

// The table is built on the first call and not changed afterwards, so the returned pointer stays
// good for the rest of the run. Rows are tried in order: a row for class_id or for any class wins,
// and null means the operation can't be written or read.
const Signature* operation_signature(int id, int class_id) {
  static const std::map<int, std::vector<Signature>> rows = build_operations();
  const auto found = rows.find(id);
  if (found == rows.end()) return nullptr;
  for (const Signature& s : found->second) {
    if (s.klass == 0 || s.klass == class_id) return &s;
  }
  return nullptr;
}

// Like operation_signature but without classes: each id has one row, and the pointer leads into a
// table that is built once.
const Signature* global_signature(int id) {
  const auto found = globals().find(id);
  return found != globals().end() ? &found->second : nullptr;
}

}  // namespace ghost
