// The record interpreter: walks a record's descriptor list in travel order
// and calls the marshalling core's field routine of each entry on its
// member. The same walk encodes, decodes and frees; the only things it
// decides itself are the conditions, the release gates and the releases
// after encoding.
#include "zelxdr/zel_xdr_interp.h"

#include <cstdint>
#include <cstring>

#include "zelmarshal/zel_xdr_older_rows.h"
#include "zelmarshal/zel_xdr_records.h"

namespace {

using Byte = unsigned char;

template <typename T>
T* interp_at(void* record, uint32_t offset) {
  return reinterpret_cast<T*>(static_cast<Byte*>(record) + offset);
}

bool interp_compare(int64_t a, uint8_t cmp, int64_t b) {
  switch (cmp) {
    case ZEL_CMP_GT: return a > b;
    case ZEL_CMP_GE: return a >= b;
    case ZEL_CMP_LT: return a < b;
    case ZEL_CMP_LE: return a <= b;
    case ZEL_CMP_EQ: return a == b;
    default: return a != b;
  }
}

// A gate's terms chain left to right: release cmp value [and|or ...].
bool interp_gate_open(const zel_field* terms, int count, int release) {
  bool open = interp_compare(release, terms[0].flags, terms[0].n);
  for (int i = 1; i < count; ++i) {
    bool term = interp_compare(release, terms[i].flags, terms[i].n);
    open = terms[i].has_aux == ZEL_JOIN_OR ? (open || term) : (open && term);
  }
  return open;
}

// A condition's terms all hold: each compares a 32-bit member of the record.
bool interp_cond_holds(const zel_field* terms, int count, void* record) {
  for (int i = 0; i < count; ++i) {
    if (!interp_compare(*interp_at<int32_t>(record, terms[i].offset), terms[i].flags,
                        terms[i].n)) {
      return false;
    }
  }
  return true;
}

int interp_given(const zel_field& f, void* record) {
  return f.has_aux ? *interp_at<int32_t>(record, f.aux) : -1;
}

// A reference: the pointer travels as a handle (1 when set: the peer tests
// it for 0 only, and no address of ours goes on the wire); decoding a
// non-zero value points it at the record's own storage for the object.
bool interp_ref(XDR* x, const zel_field& f, void* record) {
  void** pointer = interp_at<void*>(record, f.offset);
  void* storage = interp_at<void>(record, f.aux);
  if (zel_xdr_direction(x) == ZEL_XDR_FREE) {
    return *pointer == nullptr || f.proc(x, *pointer) != 0;
  }
  uint32_t word = *pointer != nullptr ? 1 : 0;
  if (!xdr_opaque_handle(x, &word)) return false;
  if (zel_xdr_direction(x) == ZEL_XDR_DECODE) {
    if (word == 0) return true;  // absent: the pointer stays as it was
    *pointer = storage;
  } else if (word == 0) {
    return true;
  }
  return f.proc(x, *pointer) != 0;
}

// A counted block: its count lives in a member of the record. Where the
// record already holds that count, the block's own count must agree; one
// that does not is refused and what it sized released at its own count.
bool interp_counted(XDR* x, const zel_field& f, void* record) {
  void** block = interp_at<void*>(record, f.offset);
  uint32_t* count = interp_at<uint32_t>(record, f.aux);
  const int size = static_cast<int>(f.size);
  if (zel_xdr_direction(x) != ZEL_XDR_DECODE || (f.flags & ZEL_FF_CHECK) == 0) {
    return xdr_array_vrq_counted(x, block, count, size, f.proc) != 0;
  }
  uint32_t received = *count;
  bool ok = xdr_array_vrq_counted(x, block, &received, size, f.proc) != 0;
  if (received == *count) return ok;
  xdr_array_vrq_counted(zel_xdr_free_stream(), block, &received, size, f.proc);
  return false;
}

bool interp_field(XDR* x, const zel_field& f, void* record) {
  void* m = interp_at<void>(record, f.offset);
  switch (f.op) {
    case ZEL_F_NONE: return true;
    case ZEL_F_INT:
      if (zel_xdr_direction(x) == ZEL_XDR_DECODE && (f.flags & ZEL_FF_CHECK) != 0) {
        int received = 0;
        return zel_xdr_int(x, &received) != 0 && received == *static_cast<int*>(m);
      }
      return zel_xdr_int(x, m) != 0;
    case ZEL_F_ENUM: return zel_xdr_enum(x, m) != 0;
    case ZEL_F_BOOL: return zel_xdr_bool(x, m) != 0;
    case ZEL_F_UINT: return zel_xdr_u_int(x, m) != 0;
    case ZEL_F_HANDLE: return xdr_opaque_handle(x, static_cast<uint32_t*>(m)) != 0;
    case ZEL_F_SHORT: return zel_xdr_short(x, m) != 0;
    case ZEL_F_USHORT: return zel_xdr_u_short(x, m) != 0;
    case ZEL_F_CHAR: return zel_xdr_char(x, m) != 0;
    case ZEL_F_UCHAR: return zel_xdr_u_char(x, m) != 0;
    case ZEL_F_FLOAT: return zel_xdr_float(x, m) != 0;
    case ZEL_F_DOUBLE: return zel_xdr_double(x, m) != 0;
    case ZEL_F_DOUBLES: return zel_xdr_run(x, m, f.n, sizeof(double), zel_xdr_double) != 0;
    case ZEL_F_ITEM: return xdr_ZelModelitem(x, static_cast<ZelModelitem*>(m)) != 0;
    case ZEL_F_COMPATH: return xdr_ZelAsmcomppath(x, static_cast<ZelAsmcomppath*>(m)) != 0;
    case ZEL_F_WCHAR_BUF: return xdr_wchar_buf(x, static_cast<char16_t*>(m), f.n) != 0;
    case ZEL_F_PATH: return xdr_ZelPath_n(x, static_cast<char16_t*>(m), f.n) != 0;
    case ZEL_F_WTEXT: return xdr_wchar_str_new_n(x, static_cast<char16_t*>(m), f.n) != 0;
    case ZEL_F_WSTR: return xdr_wchar_str_alloc(x, static_cast<char16_t**>(m)) != 0;
    case ZEL_F_CSTR: return xdr_char_str_dyn(x, static_cast<char**>(m)) != 0;
    case ZEL_F_CHARBUF:
      return xdr_char_str_transcode_n(x, static_cast<char*>(m), static_cast<uint32_t>(f.n)) != 0;
    case ZEL_F_TEXT: return xdr_char_buf(x, static_cast<char*>(m), f.n) != 0;
    case ZEL_F_NAMED: return f.proc(x, m) != 0;
    case ZEL_F_VECTOR: return zel_xdr_run(x, m, f.n, static_cast<int>(f.size), f.proc) != 0;
    case ZEL_F_ARRAY:
      return xdr_dyn_array(x, static_cast<void**>(m), static_cast<int>(f.size), f.proc,
                           interp_given(f, record)) != 0;
    case ZEL_F_ARRAY2:
      return xdr_dyn_array2(x, static_cast<void**>(m), f.n, static_cast<int>(f.size), f.proc,
                            interp_given(f, record)) != 0;
    case ZEL_F_TAGGED:
      return xdr_tagged_array(x, static_cast<void**>(m), static_cast<int>(f.size), f.proc,
                              interp_given(f, record)) != 0;
    case ZEL_F_TAGGED_EXTEND:
      // The core's extending routine releases the array without its
      // elements; a record's free pass must not leave what they own behind.
      if (zel_xdr_direction(x) == ZEL_XDR_FREE) {
        return xdr_tagged_array(x, static_cast<void**>(m), static_cast<int>(f.size), f.proc,
                                interp_given(f, record)) != 0;
      }
      return xdr_tagged_array_extend(x, static_cast<void**>(m), static_cast<int>(f.size), f.proc,
                                     interp_given(f, record)) != 0;
    case ZEL_F_COUNTED: return interp_counted(x, f, record);
    case ZEL_F_POINTER:
      return zel_xdr_pointer(x, static_cast<char**>(m), f.size, f.proc) != 0;
    case ZEL_F_OPTREF:
      return xdr_opt_ref(x, static_cast<void**>(m), static_cast<int>(f.size), f.proc) != 0;
    case ZEL_F_REF: return interp_ref(x, f, record);
    case ZEL_F_AGAIN: return zel_xdr_int(x, interp_at<int>(record, f.aux)) != 0;
    case ZEL_F_INPLACE: return xdr_wchar_str_alloc_into(x, static_cast<char16_t*>(m), f.n) != 0;
    case ZEL_F_STRING: return xdr_char_str_alloc(x, static_cast<char**>(m), f.n) != 0;
    case ZEL_F_DEFAULT:
      if (zel_xdr_direction(x) == ZEL_XDR_DECODE) *static_cast<int32_t*>(m) = f.n;
      return true;
    case ZEL_F_XARRAY:
      return xdr_older_array(x, static_cast<void**>(m), interp_at<uint32_t>(record, f.aux), f.n,
                             static_cast<int>(f.size), f.proc, f.terms) != 0;
    case ZEL_F_RUN:
      return xdr_older_run(x, static_cast<void**>(m), *interp_at<int32_t>(record, f.aux),
                           static_cast<int>(f.size), f.proc, f.terms) != 0;
    case ZEL_F_RUN_COUNT:
      return xdr_older_sentinel_count(x, static_cast<int32_t*>(m),
                                      *interp_at<void*>(record, f.aux),
                                      static_cast<int>(f.size), f.terms) != 0;
    case ZEL_F_XREF:
      return xdr_reference_zeroed(x, static_cast<void**>(m), static_cast<int>(f.size), f.proc) !=
             0;
    case ZEL_F_BYTES:
      return zel_xdr_bytes(x, static_cast<char**>(m), interp_at<uint32_t>(record, f.aux),
                           static_cast<uint32_t>(ZEL_XDR_ARRAY_MAX_BYTES)) != 0;
    case ZEL_F_OPAQUE:
      return zel_xdr_direction(x) == ZEL_XDR_FREE || zel_xdr_opaque(x, m, static_cast<uint32_t>(f.n));
    case ZEL_F_PTRS:
      return xdr_ptr_array(x, static_cast<void**>(m), static_cast<int>(f.size), f.proc,
                           interp_given(f, record)) != 0;
    case ZEL_F_DYN_PTRS:
      return xdr_dyn_ptr_array(x, static_cast<void**>(m), static_cast<int>(f.size), f.proc,
                               interp_given(f, record)) != 0;
    case ZEL_F_VECTOR_N: {
      const int32_t count = *interp_at<int32_t>(record, f.aux);
      if (count > f.n) return false;  // more than the record's table holds
      return zel_xdr_run(x, m, count, static_cast<int>(f.size), f.proc) != 0;
    }
    case ZEL_F_GROWABLE:
      return xdr_growable_array(x, static_cast<void**>(m), static_cast<int>(f.size), f.proc,
                                interp_given(f, record)) != 0;
    case ZEL_F_EXTDATA:
      return xdr_ZelExtdataOpaque(x, static_cast<void**>(m), *interp_at<int32_t>(record, f.aux),
                                  *interp_at<int32_t>(record, static_cast<uint32_t>(f.n))) != 0;
    default: return false;
  }
}

enum class interp_pick : uint8_t { all, freed, not_freed };

bool interp_picked(const zel_field& e, interp_pick pick) {
  if (pick == interp_pick::all) return true;
  return ((e.flags & ZEL_FF_FREED) != 0) == (pick == interp_pick::freed);
}

// Runs entries [0, count) that pick keeps.
bool interp_run(XDR* x, void* record, const zel_field* f, uint32_t count, int release,
                interp_pick pick) {
  uint32_t i = 0;
  while (i < count) {
    const zel_field& e = f[i];
    if (e.op == ZEL_F_COND || e.op == ZEL_F_GATE) {
      const zel_field* terms = f + i + 1;
      const uint32_t a = static_cast<uint32_t>(e.n);
      const uint32_t b = e.op == ZEL_F_GATE ? e.offset : 0;
      const zel_field* arm_a = terms + e.terms;
      // A field released after encoding goes whatever its condition says:
      // the record holds it all the same (a count of 0 leaves an array).
      bool first = e.op == ZEL_F_COND
                       ? pick == interp_pick::freed || interp_cond_holds(terms, e.terms, record)
                       : interp_gate_open(terms, e.terms, release);
      bool ok = first ? interp_run(x, record, arm_a, a, release, pick)
                      : interp_run(x, record, arm_a + a, b, release, pick);
      if (!ok) return false;
      i += 1 + e.terms + a + b;
      continue;
    }
    if (interp_picked(e, pick) && !interp_field(x, e, record)) {
      return false;
    }
    ++i;
  }
  return true;
}

// The pair of the last decoded array of a record that keeps it: process
// state of its one record. The API's call path runs one call at a time, so
// no lock guards it.
struct interp_kept {
  const zel_field* field = nullptr;
  void* array = nullptr;
  uint32_t count = 0;
};
interp_kept g_kept;

// Releases the array the pair holds, through its field's free direction on
// a scratch record that holds only it.
void interp_release_kept() {
  if (g_kept.field == nullptr || g_kept.array == nullptr) return;
  const zel_field& f = *g_kept.field;
  const uint32_t end = (f.offset > f.aux ? f.offset : f.aux) + 8;
  auto* scratch = static_cast<Byte*>(::operator new(end));
  std::memset(scratch, 0, end);
  std::memcpy(scratch + f.offset, &g_kept.array, sizeof(void*));
  std::memcpy(scratch + f.aux, &g_kept.count, sizeof(uint32_t));
  interp_field(zel_xdr_free_stream(), f, scratch);
  ::operator delete(scratch);
  g_kept.array = nullptr;
  g_kept.count = 0;
}

const zel_field* interp_kept_field(const zel_record_desc* desc) {
  for (uint32_t i = 0; i < desc->count; ++i) {
    if ((desc->fields[i].flags & ZEL_FF_FREED) != 0 && desc->fields[i].op != ZEL_F_TERM) {
      return &desc->fields[i];
    }
  }
  return nullptr;
}

}  // namespace

int zel_xdr_record(XDR* xdrs, void* record, const zel_record_desc* desc) {
  const bool freeing = zel_xdr_direction(xdrs) == ZEL_XDR_FREE;
  if (freeing && (desc->flags & ZEL_RF_NO_FREE) != 0) return 1;
  int release = 0;
  if ((desc->flags & ZEL_RF_GATED) != 0) {
    release = freeing ? get_cur_frnpgm_version_wrap() : get_cur_frnpgm_version();
  }
  const bool keeps = (desc->flags & ZEL_RF_KEEP_LAST) != 0;
  if (zel_xdr_direction(xdrs) == ZEL_XDR_DECODE && (desc->flags & ZEL_RF_FREE_FIRST) != 0) {
    zel_xdr_record_free(record, desc);  // a second decode into the record frees the first
  }
  if (keeps && zel_xdr_direction(xdrs) == ZEL_XDR_DECODE) {
    // a record still pointing at the kept array must not keep it once freed
    const zel_field* field = interp_kept_field(desc);
    if (field != nullptr && g_kept.array != nullptr &&
        *interp_at<void*>(record, field->offset) == g_kept.array) {
      *interp_at<void*>(record, field->offset) = nullptr;
    }
    interp_release_kept();
  }
  const bool ok = interp_run(xdrs, record, desc->fields, desc->count, release,
                             keeps && freeing ? interp_pick::not_freed : interp_pick::all);
  if (keeps && zel_xdr_direction(xdrs) == ZEL_XDR_DECODE) {
    // what this decode allocated, also after a failure, is the pair's now
    g_kept.field = interp_kept_field(desc);
    if (g_kept.field != nullptr) {
      g_kept.array = *interp_at<void*>(record, g_kept.field->offset);
      g_kept.count = *interp_at<uint32_t>(record, g_kept.field->aux);
    }
  }
  if (!ok) return xdr_zeldev_fail();
  if (zel_xdr_direction(xdrs) == ZEL_XDR_ENCODE && (desc->flags & (ZEL_RF_FREE_ALL | ZEL_RF_FREE_SOME)) != 0) {
    // What was sent is the sender's no longer: released as the free pass would.
    interp_run(zel_xdr_free_stream(), record, desc->fields, desc->count, release,
               (desc->flags & ZEL_RF_FREE_ALL) == 0 ? interp_pick::freed : interp_pick::all);
  }
  return 1;
}

void zel_xdr_record_free(void* record, const zel_record_desc* desc) {
  int release = (desc->flags & ZEL_RF_GATED) != 0 ? get_cur_frnpgm_version_wrap() : 0;
  interp_run(zel_xdr_free_stream(), record, desc->fields, desc->count, release,
             (desc->flags & ZEL_RF_KEEP_LAST) != 0 ? interp_pick::not_freed : interp_pick::all);
}

// ---- element routines ---------------------------------------------------------

int zel_xdr_elem_item(XDR* xdrs, void* value) {
  return xdr_ZelModelitem(xdrs, static_cast<ZelModelitem*>(value));
}
int zel_xdr_elem_compath(XDR* xdrs, void* value) {
  return xdr_ZelAsmcomppath(xdrs, static_cast<ZelAsmcomppath*>(value));
}
int zel_xdr_elem_name(XDR* xdrs, void* value) {
  return xdr_ZelName(xdrs, static_cast<char16_t*>(value));
}
int zel_xdr_elem_path(XDR* xdrs, void* value) {
  return xdr_ZelPath(xdrs, static_cast<char16_t*>(value));
}
int zel_xdr_elem_path81(XDR* xdrs, void* value) {
  return xdr_ZelPath_n(xdrs, static_cast<char16_t*>(value), 81);
}
int zel_xdr_elem_path_text(XDR* xdrs, void* value) {
  return xdr_wchar_str_new(xdrs, static_cast<char16_t*>(value));
}
int zel_xdr_elem_text32(XDR* xdrs, void* value) {
  return xdr_wchar_str_new_n(xdrs, static_cast<char16_t*>(value), 32);
}
int zel_xdr_elem_text40(XDR* xdrs, void* value) {
  return xdr_wchar_str_new_n(xdrs, static_cast<char16_t*>(value), 40);
}
int zel_xdr_elem_text180(XDR* xdrs, void* value) {
  return xdr_wchar_str_new_n(xdrs, static_cast<char16_t*>(value), 180);
}
int zel_xdr_elem_text216(XDR* xdrs, void* value) {
  return xdr_wchar_str_new_n(xdrs, static_cast<char16_t*>(value), 216);
}
int zel_xdr_elem_charbuf32(XDR* xdrs, void* value) {
  return xdr_char_str_transcode_n(xdrs, static_cast<char*>(value), 32);
}
int zel_xdr_elem_charbuf81(XDR* xdrs, void* value) {
  return xdr_char_str_transcode_n(xdrs, static_cast<char*>(value), 81);
}
int zel_xdr_elem_wstr(XDR* xdrs, void* value) {
  return xdr_wchar_str_alloc(xdrs, static_cast<char16_t**>(value));
}
int zel_xdr_elem_cstr(XDR* xdrs, void* value) {
  return xdr_char_str_dyn(xdrs, static_cast<char**>(value));
}
int zel_xdr_elem_string(XDR* xdrs, void* value) {
  return xdr_char_str_alloc(xdrs, static_cast<char**>(value), -1);
}
int zel_xdr_elem_wchar80(XDR* xdrs, void* value) {
  return xdr_wchar_buf(xdrs, static_cast<char16_t*>(value), 80);
}
int zel_xdr_elem_doubles6(XDR* xdrs, void* value) {
  auto* values = static_cast<double*>(value);
  for (int i = 0; i < 6; ++i) {
    if (!zel_xdr_double(xdrs, values + i)) return 0;
  }
  return 1;
}
