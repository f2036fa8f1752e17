// The stub interpreter: checks, argument record, call, outputs, status.
// Records are laid out as the generated records are: members in parameter
// (or order:) order, words of 4 bytes, doubles 8-aligned, text fields of
// their characters, blocks of their bytes, pointers of 8 bytes.
#include "zelstubs/zel_stub_engine.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "coreservices/coreutil.h"
#include "rtlcore/xar.h"
#include "zel_gen_records.h"
#include "zel_gen_stubs.h"
#include "zelapi/zel_launcher_api.h"
#include "zelconn/zel_blocking.h"
#include "zelconn/zel_conn_table.h"
#include "zelconn/zel_engine.h"
#include "zelconn/zel_envelopes.h"
#include "zelmarshal/zel_callback_registry.h"
#include "zelmarshal/zel_xdr_dispatch.h"
#include "zelmarshal/zel_xdr.h"
#include "zelmarshal/zel_xdr_records.h"
#include "zelmarshal/zel_xdr_gen1_rows.h"
#include "zelxdr/zel_xdr_interp.h"
#include "zelstubs/zel_message_stubs.h"
#include "zelstubs/zel_session_start.h"
#include "stub_carry.h"

// The local array free (zelapi/zel_local.h, whose types the generated
// records declare as well).
int ZelArrayFree(void** array);

namespace {

const zel_stub_desc kRows[] = {
#include "zel_stub_table.inc"
};
constexpr int kRowCount = static_cast<int>(sizeof kRows / sizeof kRows[0]);

constexpr int kMaxParams = 40;
constexpr int kNotBuilt = -9;  // ZEL_TK_NOT_IMPLEMENTED
// The frames of the stub pattern.
constexpr size_t kArgumentArea = ZEL_STUB_ARGUMENT_FRAME;
constexpr size_t kResultArea = 2056;
// The result records laid out for this platform: wider than the 32-bit
// area where their members hold pointers (the print options of 1833).
constexpr size_t kResultFrame = ZEL_STUB_RESULT_FRAME;

struct Param {
  char dir = 'i';
  char kind = 'I';
  char form = '-';
  int size = 0;
};

int parse_params(const char* text, Param* out) {
  int n = 0;
  const char* p = text;
  while (*p != '\0' && n < kMaxParams) {
    Param& a = out[n++];
    a.dir = p[0];
    a.kind = p[1];
    a.form = p[2];
    char* end = nullptr;
    a.size = static_cast<int>(std::strtol(p + 3, &end, 10));
    p = end;
    while (*p == ' ') ++p;
  }
  return n;
}

// Bytes of a member and its alignment.
size_t member_size(const Param& a) {
  switch (a.kind) {
    case 'W': return 2 * static_cast<size_t>(a.size);
    case 'I': return 4;
    case 'D': return 8;
    case 'M': return sizeof(ZelModelitem);
    case 'P':
    case 'Q': return sizeof(void*);
    case 'V':
    case 'R':
    case 'F':
    case 'G':
    case 'Y': return 4;
    case 'K':
    case 'Z': return 0;
    default: return static_cast<size_t>(a.size);
  }
}
size_t member_align(const Param& a) {
  switch (a.kind) {
    case 'W': return 2;
    case 'C': return 1;
    case 'D':
    case 'P':
    case 'Q': return 8;
    // blocks of doubles (points, boxes, matrices) and of words
    case 'B':
    case 'O': return a.size % 8 == 0 ? 8 : 4;
    default: return 4;
  }
}
size_t align(size_t at, size_t to) { return (at + to - 1) / to * to; }

bool sent(const Param& a) { return a.kind != 'Z' && a.kind != 'K' && (a.dir == 'i' || a.dir == 'x' || a.dir == 'y' || a.dir == 'c'); }

// The address a pointer parameter holds.
const void* pointer(void* const* params, int i) { return *static_cast<void* const*>(params[i]); }

// An extensible array given by address is missing when the address or the
// array the variable holds is null: the reply could append to neither.
bool array_missing(void* const* params, int i) {
  const void* variable = pointer(params, i);
  return variable == nullptr || *static_cast<void* const*>(variable) == nullptr;
}

// A null test of a word or a pointer parameter.
bool null_param(void* const* params, const Param* a, int pos) {
  const Param& v = a[pos - 1];
  return v.dir == 'i' && v.kind == 'I' ? *static_cast<const int32_t*>(params[pos - 1]) == 0
                                       : pointer(params, pos - 1) == nullptr;
}

// Runs the early checks (late: those made once the earlier parameters are
// copied and registered, lower-case n).
bool check(const char* text, void* const* params, const Param* a, int n, int* code, bool late) {
  const char* p = text;
  while (*p != '\0') {
    const char test = *p++;
    char* end = nullptr;
    const int pos = static_cast<int>(std::strtol(p, &end, 10));
    p = end + 1;
    int k = 0;
    // a joint check names the other parameters as q&r...
    int others[kMaxParams];
    int joint = 0;
    if (test == 'L' || test == 'G' || test == 'B') {
      do {
        k = static_cast<int>(std::strtol(p, &end, 10));
        if (joint < kMaxParams) others[joint++] = k;
        p = end + 1;
      } while (test == 'B' && *end == '&');
    }
    const int c = static_cast<int>(std::strtol(p, &end, 10));
    p = end;
    while (*p == ' ') ++p;
    if (pos < 1 || pos > n || (test == 'n') != late) continue;
    bool failed = false;
    if (test == 'n') {
      failed = null_param(params, a, pos);
    } else if (test == 'B') {
      // every parameter named null (any one given is allowed)
      failed = null_param(params, a, pos);
      for (int j = 0; j < joint && failed; ++j)
        failed = others[j] >= 1 && others[j] <= n && null_param(params, a, others[j]);
    } else if (test == 'N') {
      // a handle is null as a value of 0 (the rows test no other word)
      const Param& v = a[pos - 1];
      if (v.dir == 'i' && v.kind == 'D') continue;
      failed = null_param(params, a, pos);
    } else if (test == 'A') {
      failed = array_missing(params, pos - 1);
    } else if (test == 'T') {
      // the run time's array check: a valid array with nothing written past its end
      const void* variable = pointer(params, pos - 1);
      failed = variable == nullptr || xar_is_tail_clear(variable) != 0;
    } else if (test == 'E') {
      const void* s = pointer(params, pos - 1);
      failed = s == nullptr || (a[pos - 1].kind == 'W' ? *static_cast<const char16_t*>(s) == 0
                                                        : *static_cast<const char*>(s) == 0);
    } else {
      const int v = *static_cast<const int*>(params[pos - 1]);
      failed = test == 'L' ? v < k : v > k;
    }
    if (failed) {
      *code = c;
      return false;
    }
  }
  return true;
}

// Stores parameter i into its member.
void store(const Param& a, void* const* params, int i, unsigned char* at, int cap) {
  const void* src = a.dir == 'i' ? params[i] : pointer(params, i);
  if (src == nullptr) return;  // a null io? (or clr) address sends 0
  switch (a.kind) {
    case 'I':
    case 'D':
    case 'P':  // the pointer itself: the marshalling follows it
      std::memcpy(at, src, member_size(a));
      return;
    case 'R': {  // the word the pointer points to
      const void* word = *static_cast<const void* const*>(src);
      if (word != nullptr) std::memcpy(at, word, 4);
      return;
    }
    case 'V': {  // the application data as a word of the record
      const auto word = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(*static_cast<void* const*>(src)));
      std::memcpy(at, &word, sizeof word);
      return;
    }
    case 'O': {  // a block that may be null: its absence flag is the caller's
      const void* block = *static_cast<const void* const*>(src);
      if (block != nullptr) std::memcpy(at, block, member_size(a));
      return;
    }
    case 'Q':  // copied into the call's own buffer by the caller
    case 'Y':  // data sent as 0
    case 'F':  // indices: stored by the caller
    case 'G':
      return;
    case 'W': {
      const auto* s = a.dir == 'i' ? *static_cast<const char16_t* const*>(src) : static_cast<const char16_t*>(src);
      if (s == nullptr) return;  // w<n>? sends an empty field
      auto* d = reinterpret_cast<char16_t*>(at);
      // every form is cut to the field: n-1 characters and the terminator
      int k = 0;
      for (; k < cap - 1 && s[k] != 0; ++k) d[k] = s[k];
      d[k] = 0;
      return;
    }
    case 'C': {
      const auto* s = a.dir == 'i' ? *static_cast<const char* const*>(src) : static_cast<const char*>(src);
      if (s == nullptr) return;
      safe_strncpy(reinterpret_cast<char*>(at), s, cap);
      return;
    }
    case 'U':  // a record by value: the parameter's own words
      std::memcpy(at, src, member_size(a));
      return;
    default: {  // item, blocks: the caller's object
      const void* s = a.dir == 'i' && a.kind != 'I' ? *static_cast<const void* const*>(src) : src;
      std::memcpy(at, s, member_size(a));
      return;
    }
  }
}

// Writes the result member at into parameter i.
void fetch(const Param& a, void* const* params, int i, const unsigned char* at, size_t room) {
  void* dst = *static_cast<void* const*>(params[i]);
  if (dst == nullptr) return;  // out? / io? given null
  switch (a.kind) {
    case 'S': {  // up to the terminator, at most the result field
      const auto* s = reinterpret_cast<const char16_t*>(at);
      auto* d = static_cast<char16_t*>(dst);
      const size_t n = room / 2;
      size_t k = 0;
      for (; k + 1 < n && s[k] != 0; ++k) d[k] = s[k];
      d[k] = 0;
      return;
    }
    case 'T': {
      const auto* s = reinterpret_cast<const char*>(at);
      auto* d = static_cast<char*>(dst);
      size_t k = 0;
      for (; k + 1 < room && s[k] != 0; ++k) d[k] = s[k];
      d[k] = 0;
      return;
    }
    case 'W':
      if (a.form == '*') {  // a name cut to the caller's buffer, always terminated
        const auto* s = reinterpret_cast<const char16_t*>(at);
        auto* d = static_cast<char16_t*>(dst);
        const size_t n = std::min(room / 2, static_cast<size_t>(a.size));
        size_t k = 0;
        for (; k + 1 < n && s[k] != 0; ++k) d[k] = s[k];
        if (n > 0) d[k] = 0;
        return;
      }
      std::memcpy(dst, at, std::min(room, member_size(a)));
      return;
    case 'C':  // the whole field, as far as both hold it
      std::memcpy(dst, at, std::min(room, member_size(a)));
      return;
    case 'B':  // a block, or a shared record of its member's size
      std::memcpy(dst, at, a.size > 0 ? member_size(a) : room);
      return;
    default:
      std::memcpy(dst, at, member_size(a));
      return;
  }
}

// Bytes of the first field at offset of the function's generated result
// record that sized() sizes (0: it does not), else otherwise.
template <class Sized>
size_t result_field(int number, size_t offset, Sized sized, size_t otherwise) {
  for (int i = 0; i < zel_gen_row_count; ++i) {
    const zel_gen_row& r = zel_gen_rows[i];
    if (r.number != number || r.direction != 'B' || r.desc == nullptr) continue;
    for (uint32_t k = 0; k < r.desc->count; ++k) {
      const zel_field& f = r.desc->fields[k];
      const size_t bytes = f.offset == offset ? sized(f) : 0;
      if (bytes > 0) return bytes;
    }
  }
  return otherwise;
}

// Bytes of the text field at offset of the function's result record, as the
// generated record declares it; the rest of the frame without one.
size_t text_field(int number, size_t offset) {
  const auto text = [](const zel_field& f) -> size_t {
    switch (f.op) {
      case ZEL_F_WCHAR_BUF:
      case ZEL_F_PATH:
      case ZEL_F_WTEXT: return 2 * static_cast<size_t>(f.n);
      case ZEL_F_CHARBUF:
      case ZEL_F_TEXT: return static_cast<size_t>(f.n);
      default: return 0;
    }
  };
  return result_field(number, offset, text, kResultArea - offset);
}

// Bytes of the shared record the function's result record holds at offset
// (the API type its routine fills), 0 without one.
size_t named_record(int number, size_t offset) {
  const auto named = [](const zel_field& f) -> size_t { return f.op == ZEL_F_NAMED ? f.size : 0; };
  return result_field(number, offset, named, 0);
}

// Whether the function's result record holds a unit's owner and name at
// offset: its name decodes into a buffer longer than the caller's unit.
bool owner_name_record(int number, size_t offset) {
  const auto unit = [](const zel_field& f) -> size_t {
    return f.op == ZEL_F_NAMED && f.size == sizeof(ZelOwnerName) ? 1 : 0;
  };
  return result_field(number, offset, unit, 0) != 0;
}

// A unit written into the caller's shorter block keeps its name terminated:
// a longer name is cut to the block's last character.
void terminate_owner_name(const Param& a, void* const* params, int i) {
  auto* dst = *static_cast<unsigned char* const*>(params[i]);
  const size_t block = member_size(a);
  if (dst == nullptr || block >= sizeof(ZelOwnerName) || block < sizeof(uint32_t) + sizeof(char16_t)) return;
  const char16_t zero = 0;
  std::memcpy(dst + sizeof(uint32_t) + (block - sizeof(uint32_t)) / 2 * 2 - sizeof zero, &zero, sizeof zero);
}

// A member of a function's generated record: its offset, and the
// characters of a text field (0 for the others).
struct Member {
  uint32_t offset;
  int chars;
};

// Argument records written by hand whose sent members the row's layout
// does not place: a menu addition keeps an older client's command buffer
// before the command's pointer.
#define ZEL_MENU_MEMBER(type, member, chars) {static_cast<uint32_t>(offsetof(type, member)), chars}
struct HandRecord {
  int number;
  int count;
  Member members[8];
};
constexpr HandRecord kHandRecords[] = {
    {1459, 8, {ZEL_MENU_MEMBER(ZelMenubarmenuPushbuttonAdd_in, menu, 32),
               ZEL_MENU_MEMBER(ZelMenubarmenuPushbuttonAdd_in, button, 32),
               ZEL_MENU_MEMBER(ZelMenubarmenuPushbuttonAdd_in, label, 81),
               ZEL_MENU_MEMBER(ZelMenubarmenuPushbuttonAdd_in, help, 81),
               ZEL_MENU_MEMBER(ZelMenubarmenuPushbuttonAdd_in, command, 0),
               ZEL_MENU_MEMBER(ZelMenubarmenuPushbuttonAdd_in, type, 0),
               ZEL_MENU_MEMBER(ZelMenubarmenuPushbuttonAdd_in, handle, 0),
               ZEL_MENU_MEMBER(ZelMenubarmenuPushbuttonAdd_in, tip, 40)}},
    {1487, 5, {ZEL_MENU_MEMBER(ZelMenubarMenuAdd_in, menu, 32), ZEL_MENU_MEMBER(ZelMenubarMenuAdd_in, label, 81),
               ZEL_MENU_MEMBER(ZelMenubarMenuAdd_in, command, 0), ZEL_MENU_MEMBER(ZelMenubarMenuAdd_in, type, 0),
               ZEL_MENU_MEMBER(ZelMenubarMenuAdd_in, tip, 40)}},
    {1488, 6, {ZEL_MENU_MEMBER(ZelMenubarmenuMenuAdd_in, menu, 32),
               ZEL_MENU_MEMBER(ZelMenubarmenuMenuAdd_in, button, 32),
               ZEL_MENU_MEMBER(ZelMenubarmenuMenuAdd_in, label, 81),
               ZEL_MENU_MEMBER(ZelMenubarmenuMenuAdd_in, command, 0),
               ZEL_MENU_MEMBER(ZelMenubarmenuMenuAdd_in, type, 0),
               ZEL_MENU_MEMBER(ZelMenubarmenuMenuAdd_in, tip, 40)}},
    {1489, 8, {ZEL_MENU_MEMBER(ZelMenubarmenuChkbuttonAdd_in, menu, 32),
               ZEL_MENU_MEMBER(ZelMenubarmenuChkbuttonAdd_in, button, 32),
               ZEL_MENU_MEMBER(ZelMenubarmenuChkbuttonAdd_in, label, 81),
               ZEL_MENU_MEMBER(ZelMenubarmenuChkbuttonAdd_in, help, 81),
               ZEL_MENU_MEMBER(ZelMenubarmenuChkbuttonAdd_in, command, 0),
               ZEL_MENU_MEMBER(ZelMenubarmenuChkbuttonAdd_in, type, 0),
               ZEL_MENU_MEMBER(ZelMenubarmenuChkbuttonAdd_in, handle, 0),
               ZEL_MENU_MEMBER(ZelMenubarmenuChkbuttonAdd_in, tip, 40)}},
};
#undef ZEL_MENU_MEMBER

// The members of the function's generated record in declared order; 0 when
// the build generates none (the row's own layout holds then).
int record_members(int number, char direction, Member* out, int max) {
  for (const HandRecord& h : kHandRecords) {
    if (h.number != number || direction != 'A' || h.count > max) continue;
    std::copy(h.members, h.members + h.count, out);
    return h.count;
  }
  for (int i = 0; i < zel_gen_row_count; ++i) {
    const zel_gen_row& r = zel_gen_rows[i];
    if (r.number != number || r.direction != direction || r.desc == nullptr) continue;
    int n = 0;
    for (uint32_t k = 0; k < r.desc->count; ++k) {
      const zel_field& f = r.desc->fields[k];
      if (f.op == ZEL_F_TERM || f.op == ZEL_F_COND || f.op == ZEL_F_GATE || f.op == ZEL_F_AGAIN ||
          f.op == ZEL_F_RUN_COUNT) {
        continue;
      }
      bool seen = false;
      for (int j = 0; j < n; ++j) seen = seen || out[j].offset == f.offset;
      if (seen || n == max) continue;
      const bool text = f.op == ZEL_F_WCHAR_BUF || f.op == ZEL_F_PATH || f.op == ZEL_F_WTEXT ||
                        f.op == ZEL_F_CHARBUF || f.op == ZEL_F_TEXT;
      out[n++] = {f.offset, text ? f.n : 0};
    }
    std::sort(out, out + n, [](const Member& x, const Member& y) { return x.offset < y.offset; });
    return n;
  }
  return 0;
}

// Characters a text parameter of n characters copies into a member.
int text_cap(int n, const Member* m) { return m != nullptr && m->chars > 0 && m->chars < n ? m->chars : n; }

// Where each output lies in the result record: the status word, the outputs
// in field order around it.
struct Place {
  int pos;
  size_t field;
  size_t bytes;
  bool owner_name;  // the member is a unit's owner and name (a name of 260 characters)
};

// The next position of a comma-separated list (outputs, order), from 0;
// *p moves past it.
int next_position(const char** p) {
  char* end = nullptr;
  const int pos = static_cast<int>(std::strtol(*p, &end, 10)) - 1;
  *p = *end == ',' ? end + 1 : end;
  return pos;
}

// The outputs before the status word: status:<k> is a byte offset of the
// 32-bit layout (words and pointers of 4 bytes), so the member it names is
// found by counting the outputs that lie before it there.
int outputs_before_status(const zel_stub_desc& row, const Param* a, int n) {
  if (row.status == 0) return 0;
  size_t field = 0;
  int before = 0;
  for (const char* p = row.outputs; *p != '\0'; ++before) {
    const int pos = next_position(&p);
    if (pos < 0 || pos >= n) break;
    const Param& o = a[pos];
    const size_t start = align(field, o.kind == 'P' ? 4 : member_align(o));
    if (start >= static_cast<size_t>(row.status)) break;
    field = start + (o.kind == 'P' ? 4 : member_size(o));
  }
  return before;
}

// Whether the outputs line up with more members than they are: each takes
// the next member, a block also the members that lie inside it; first[k]
// receives the member output k starts at.
bool spans_members(const zel_stub_desc& row, const Param* a, int n, const Member* out, int members,
                   int* first) {
  int j = 0;
  int k = 0;
  for (const char* p = row.outputs; *p != '\0'; ++k) {
    const int pos = next_position(&p);
    if (pos < 0 || pos >= n || j >= members || k >= kMaxParams) return false;
    first[k] = j;
    const size_t past = out[j].offset + member_size(a[pos]);
    ++j;
    if (a[pos].kind == 'B')
      while (j < members && out[j].offset < past) ++j;
  }
  return j == members;
}

// Lays out the outputs; *status_at: the status word's offset, *laid: the
// outputs lie where the generated record puts its members.
int place_outputs(const zel_stub_desc& row, const Param* a, int n, Place* places, size_t* status_at, bool* laid) {
  size_t field = (row.flags & ZEL_STUB_PROC) != 0 || row.status != 0 ? 0 : 4;
  *status_at = static_cast<size_t>(row.status);
  Member out[kMaxParams];
  int members = record_members(row.number, 'B', out, kMaxParams);
  int outputs = 0;
  for (const char* p = row.outputs; *p != '\0'; ++p) outputs += *p == ',' ? 1 : 0;
  if (*row.outputs != '\0') ++outputs;
  if ((row.flags & ZEL_STUB_PROC) == 0) {  // the status word is no output
    const int at = outputs_before_status(row, a, n);
    if (members == outputs + 1) *status_at = out[at].offset;
    int kept = 0;
    for (int j = 0; j < members; ++j)
      if (out[j].offset != *status_at) out[kept++] = out[j];
    members = kept;
  }
  // the member each output starts at: its own, or the first of those a
  // block spans (two handles copied as one block)
  int first[kMaxParams];
  for (int k = 0; k < kMaxParams; ++k) first[k] = k;
  const bool fields_laid =
      members == outputs || (members > outputs && spans_members(row, a, n, out, members, first));
  *laid = fields_laid && members > 0;
  // without the record's members the status word follows the outputs that
  // lie before it in the 32-bit layout, wherever they end here
  const int before = !fields_laid && row.status != 0 && (row.flags & ZEL_STUB_PROC) == 0
                         ? outputs_before_status(row, a, n)
                         : -1;
  int placed = 0;
  int k = 0;
  for (const char* p = row.outputs; *p != '\0'; ++k) {
    const int pos = next_position(&p);
    if (pos < 0 || pos >= n) continue;
    const Param& o = a[pos];
    if (fields_laid) {
      field = out[first[k]].offset;
    } else {
      if (k == before) {
        *status_at = align(field, 4);
        field = *status_at + 4;
      }
      field = align(field, member_align(o));
    }
    if (field + member_size(o) > kResultArea) break;
    const bool text = o.kind == 'S' || o.kind == 'T';
    size_t bytes = member_size(o);
    if (text) bytes = text_field(row.number, field);
    const Member* m = &out[first[k]];
    if (fields_laid && o.kind == 'W') bytes = 2 * static_cast<size_t>(text_cap(o.size, m));
    if (fields_laid && o.kind == 'C') bytes = static_cast<size_t>(text_cap(o.size, m));
    // a shared record the row does not size: as many bytes as its type has
    if (fields_laid && o.kind == 'B' && o.size == 0) bytes = named_record(row.number, field);
    places[placed++] = {pos, field, bytes, o.kind == 'B' && owner_name_record(row.number, field)};
    if (text) break;  // a text to its terminator is the last field
    field += member_size(o);
  }
  if (k == before) *status_at = align(field, 4);
  return placed;
}

// The registry index a function parameter travels as: a per-call
// registration with the call's data, or the persistent entry of the function
// and the keep words after it; -1 (0 for null:0 rows) for a null function.
int32_t register_function(const zel_stub_desc& row, const Param* a, int n, void* const* params, int i, void* data) {
  void* fn = *static_cast<void* const*>(params[i]);
  if (a[i].kind == 'F') {
    int index = -1;
    register_call_callback(fn, &index, data);
    return index;
  }
  if (fn == nullptr) return (row.flags & ZEL_STUB_NULL0) != 0 ? 0 : -1;
  // the keep words after it, or else the call's data
  void* keep[6] = {data};
  for (int k = 0; k < 6 && i + 1 + k < n && a[i + 1 + k].kind == 'K'; ++k)
    keep[k] = *static_cast<void* const*>(params[i + 1 + k]);
  callback_registry_entry entry = callback_registry_make(fn, keep[0]);
  for (int k = 0; k < 5; ++k) entry.more_data[k] = reinterpret_cast<intptr_t>(keep[k + 1]);
  return callback_registry_index(&entry);
}

// What the reply allocated for pointer outputs the caller did not take (an
// out? given null, outputs an if-ok row withholds) is released: the
// generated record frees the members left in a copy of the result record.
void release_unclaimed(int number, const unsigned char* result, const Param* a, void* const* params,
                       const Place* places, int placed, bool written) {
  alignas(8) unsigned char copy[kResultFrame];
  std::memcpy(copy, result, sizeof copy);
  bool any = false;
  for (int k = 0; k < placed; ++k) {
    const Place& o = places[k];
    // a block may hold what the reply allocated (an error list's array)
    const bool block = a[o.pos].kind == 'B';
    if (a[o.pos].kind != 'P' && !block) continue;
    // an extensible array is the caller's whatever the status
    const bool taken = a[o.pos].dir == 'e' || (written && *static_cast<void* const*>(params[o.pos]) != nullptr);
    void* held = nullptr;
    std::memcpy(&held, copy + o.field, sizeof held);
    if (taken) {
      std::memset(copy + o.field, 0, block ? o.bytes : sizeof held);
    } else {
      any = any || block || held != nullptr;
    }
  }
  if (!any) return;
  for (int i = 0; i < zel_gen_row_count; ++i) {
    const zel_gen_row& r = zel_gen_rows[i];
    if (r.number == number && r.direction == 'B' && r.desc != nullptr) {
      zel_xdr_record_free(copy, r.desc);
      return;
    }
  }
  // a record of its own (shared or written by hand): its routine frees it
  api_result_dispatch(zel_xdr_free_stream(), copy, number);
}

// The kept result records, one per row that keeps one (main thread only).
struct Kept {
  int number = 0;
  bool held = false;
  alignas(8) unsigned char record[kResultFrame] = {};
};

Kept* kept_record(int number) {
  static Kept kept[8];
  for (Kept& k : kept) {
    if (k.number == number) return &k;
    if (k.number == 0) {
      k.number = number;
      return &k;
    }
  }
  return nullptr;
}

// Releases what the previous reply left in a kept record and clears it.
void release_kept(Kept& k) {
  if (k.held) {
    api_result_dispatch(zel_xdr_free_stream(), k.record, k.number);
  }
  std::memset(k.record, 0, sizeof k.record);
}

}  // namespace

bool zel_stub_carry(int number, void* arguments, void* result) {
  zel_gen_register_rows();
  server_to_client_in16 header{};
  header.function_code = number;
  header.record = arguments;
  server_to_client_out16 descriptor{};
  descriptor.record = result;
  const int ok = get_rpc_entry_async_flag(0) != 0 ? zeld_client(0, number, &header, &descriptor, 0)
                                                  : call_client(0, number, &header, &descriptor, 0);
  return ok != 0;
}

const zel_stub_desc* zel_stub_rows(int* count) {
  *count = kRowCount;
  return kRows;
}

const zel_stub_desc* zel_stub_find(int number) {
  const zel_stub_desc* end = kRows + kRowCount;
  const zel_stub_desc* at =
      std::lower_bound(kRows, end, number, [](const zel_stub_desc& r, int n) { return r.number < n; });
  return at != end && at->number == number ? at : nullptr;
}

int zel_stub_run(const zel_stub_desc& row, void* const* params) {
  if ((row.flags & ZEL_STUB_HAND) != 0) return kNotBuilt;
  Param a[kMaxParams];
  const int n = parse_params(row.args, a);
  int code = 0;
  if (!check(row.checks, params, a, n, &code, false)) return code;

  // The argument record: sent parameters in their order.
  int order[kMaxParams];
  int sent_count = 0;
  if (*row.order != '\0') {
    for (const char* p = row.order; *p != '\0';) order[sent_count++] = next_position(&p);
  } else {
    for (int i = 0; i < n; ++i)
      if (sent(a[i])) order[sent_count++] = i;
  }
  // A record the API tables lack (a build that generated other ranges)
  // would go out empty and come back unread, the status and outputs left
  // as cleared: such a call is not made, and answers as one not carried.
  zel_gen_register_rows();
  if ((sent_count > 0 && !api_row_present(row.number, 0)) ||
      ((row.flags & ZEL_STUB_PROC) == 0 && !api_row_present(row.number, 1)))
    return (row.flags & (ZEL_STUB_CARRIED | ZEL_STUB_PROC)) != 0 ? 0 : row.fail;
  // the session must know the message file before the call names its keys
  constexpr int kFileKnown = -5;  // ZEL_TK_E_FOUND: registered already
  if (row.msgfile > 0) {
    const int registered = msg_addfile_clnt(*static_cast<const char16_t* const*>(params[row.msgfile - 1]));
    if (registered != 0 && registered != kFileKnown) return registered;
  }
  // The application data of the call's per-call registrations.
  void* data = nullptr;
  for (int i = 0; i < n; ++i)
    if (a[i].kind == 'Z' || a[i].kind == 'Y' || a[i].kind == 'V') data = *static_cast<void* const*>(params[i]);
  // optional texts held by pointer members: each copied into a buffer of the call
  constexpr int kHeldTexts = 4;
  constexpr int kHeldChars = 260;
  char16_t held[kHeldTexts][kHeldChars];
  int held_count = 0;
  int registered[kMaxParams];
  int registrations = 0;
  alignas(8) unsigned char arguments[kArgumentArea] = {};
  // members where the generated record lays them, else in the row's layout;
  // an optional block's absence flag is a member of its own, after the block
  int flags = 0;
  for (int k = 0; k < sent_count; ++k) flags += a[order[k]].kind == 'O' ? 1 : 0;
  Member in[kMaxParams];
  const bool laid = record_members(row.number, 'A', in, kMaxParams) == sent_count + flags;
  size_t at = 0;
  int m = 0;  // the member of the generated record
  for (int k = 0; k < sent_count; ++k, ++m) {
    const Param& p = a[order[k]];
    at = laid ? in[m].offset : align(at, member_align(p));
    if (at + member_size(p) > sizeof arguments) return ZEL_TK_BAD_INPUTS;
    store(p, params, order[k], arguments + at, text_cap(p.size, laid ? &in[m] : nullptr));
    if (p.kind == 'O') {
      const int32_t absent = pointer(params, order[k]) == nullptr ? 1 : 0;
      ++m;
      at = laid ? in[m].offset : at + member_size(p);
      if (at + sizeof absent > sizeof arguments) return ZEL_TK_BAD_INPUTS;
      std::memcpy(arguments + at, &absent, sizeof absent);
      at += sizeof absent;
      continue;
    }
    if (p.kind == 'Q') {
      const char16_t* text = *static_cast<const char16_t* const*>(params[order[k]]);
      if (text != nullptr) {
        if (held_count == kHeldTexts) return ZEL_TK_BAD_INPUTS;
        char16_t* buffer = held[held_count++];
        const int cap = std::min(p.size, kHeldChars);
        int c = 0;
        for (; c < cap - 1 && text[c] != 0; ++c) buffer[c] = text[c];
        buffer[c] = 0;
        std::memcpy(arguments + at, &buffer, sizeof buffer);
      }
    }
    if (p.kind == 'F' || p.kind == 'G') {
      int32_t index = register_function(row, a, n, params, order[k], data);
      if (p.kind == 'F' && index >= 0) registered[registrations++] = index;
      std::memcpy(arguments + at, &index, sizeof index);
    }
    at += member_size(p);
  }
  if (row.zero >= 0 && static_cast<size_t>(row.zero) + 4 <= sizeof arguments) std::memset(arguments + row.zero, 0, 4);
  // an out-pointer tested at its position, after the registrations before it
  if (!check(row.checks, params, a, n, &code, true)) return code;

  alignas(8) unsigned char frame[kResultFrame] = {};
  unsigned char* result = frame;
  Kept* kept = (row.flags & ZEL_STUB_KEPT) != 0 ? kept_record(row.number) : nullptr;
  if (kept != nullptr) {
    release_kept(*kept);
    result = kept->record;
  }
  Place places[kMaxParams];
  size_t status_at = 0;
  bool fields_laid = false;
  const int placed = place_outputs(row, a, n, places, &status_at, &fields_laid);
  // an extensible array travels in its result field: the reply appends to
  // it; a pre-set one is replaced only when the reply carries an array
  for (int k = 0; k < placed; ++k) {
    const Place& o = places[k];
    const void* variable = *static_cast<void* const*>(params[o.pos]);
    if ((a[o.pos].dir == 'e' || a[o.pos].dir == 'r') && variable != nullptr)
      std::memcpy(result + o.field, variable, sizeof(void*));
  }
  if ((row.flags & ZEL_STUB_BLOCK) != 0) set_blocking_call_state(1, 1);
  // the drawing callbacks served during the call hand the context on
  if (row.plot > 0) {
    const auto context = static_cast<uint32_t>(*static_cast<const int32_t*>(params[row.plot - 1]));
    set_plot_driver_data(reinterpret_cast<void*>(static_cast<uintptr_t>(context)));
  }
  const bool ok = zel_stub_carry(row.number, sent_count > 0 ? arguments : nullptr, result);
  if (row.plot > 0 && ok) set_plot_driver_data(nullptr);
  if ((row.flags & ZEL_STUB_BLOCK) != 0) set_blocking_call_state(0, 0);
  if ((row.flags & ZEL_STUB_REL) != 0)
    for (int r = 0; r < registrations; ++r) callback_registry_release(registered[r]);
  if (kept != nullptr) kept->held = true;
  if ((row.flags & ZEL_STUB_CARRIED) != 0) return ok ? 1 : 0;
  if (!ok && (row.flags & ZEL_STUB_PROC) == 0) {
    // a decode that failed part way may have moved an extensible array:
    // its pointer goes back whatever the outcome, never a freed one
    for (int k = 0; k < placed; ++k) {
      const Place& o = places[k];
      if (a[o.pos].dir == 'e') fetch(a[o.pos], params, o.pos, result + o.field, 8);
      // the caller's array is not the failed reply's to release; only an
      // array variable is read as a pointer (a word output holds 4 bytes)
      if (a[o.pos].dir != 'e' && a[o.pos].dir != 'r') continue;
      const void* variable = *static_cast<void* const*>(params[o.pos]);
      void* field = nullptr;
      void* caller_array = nullptr;
      std::memcpy(&field, result + o.field, sizeof field);
      if (variable != nullptr) std::memcpy(&caller_array, variable, sizeof caller_array);
      if (field == caller_array) std::memset(result + o.field, 0, sizeof field);
    }
    // what a decode that failed part way allocated is released
    api_result_dispatch(zel_xdr_free_stream(), result, row.number);
    return row.fail;
  }
  // the caller's array, freed through a copy of its pointer once the call was carried
  if (row.free_array != 0) {
    void* copy = *static_cast<void* const*>(params[0]);
    if (ZelArrayFree(&copy) != 0 && row.free_array == 2) return ZEL_TK_GENERAL_ERROR;
  }
  // clr: the variable sent is cleared once the call was carried
  for (int i = 0; ok && i < n; ++i) {
    if (a[i].dir != 'c') continue;
    void* v = *static_cast<void* const*>(params[i]);
    if (v != nullptr) std::memset(v, 0, member_size(a[i]));
  }

  int32_t status = 0;
  if ((row.flags & ZEL_STUB_PROC) == 0) std::memcpy(&status, result + status_at, sizeof status);
  const bool write = (row.flags & ZEL_STUB_IF_OK) == 0 || status == 0;
  for (int k = 0; k < placed; ++k) {
    const Place& o = places[k];
    if (!write && a[o.pos].dir != 'e') continue;
    fetch(a[o.pos], params, o.pos, result + o.field, o.bytes);
    if (o.owner_name) terminate_owner_name(a[o.pos], params, o.pos);
  }
  if (kept == nullptr) release_unclaimed(row.number, result, a, params, places, placed, write);
  if (!write) return status;
  // clear: the words sent by address are dropped once the session took them
  if ((row.flags & ZEL_STUB_CLEAR) != 0 && ok && status == 0) {
    for (int i = 0; i < n; ++i) {
      if (a[i].kind != 'R') continue;
      void* word = *static_cast<void* const*>(params[i]);
      if (word != nullptr) std::memset(word, 0, 4);
    }
  }
  return status;
}

int zel_stub_call(int number, void* const* params) {
  const zel_stub_desc* row = zel_stub_find(number);
  return row != nullptr ? zel_stub_run(*row, params) : kNotBuilt;
}
