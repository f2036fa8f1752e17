// The sequence forms of the older API's records and the row routines the
// notation cannot say. Every count from the wire passes the arrays' byte
// limit (overflow-checked) before it sizes an allocation.
#include "zelmarshal/zel_xdr_older_rows.h"

#include <cstdlib>
#include <cstring>

#include "rtlcore/memmgr.h"
#include "rtlcore/xar.h"
#include "xdr_internal.h"

using namespace zelxdr;

namespace older_rows {

using byte = unsigned char;

byte* rows_at(void* base, int64_t index, int size) {
  return static_cast<byte*>(base) + index * size;
}

bool rows_extensible(int style) {
  return style == ZEL_RUN_XAR1 || style == ZEL_RUN_XAR5 || style == ZEL_RUN_XAR10 ||
         style == ZEL_RUN_STRLIST;
}

bool rows_fit(int64_t count, int size) {
  return count >= 0 && size > 0 && count <= ZEL_XDR_ARRAY_MAX_BYTES / size;
}

// Releases count elements and their storage, by style.
void rows_release(XDR* x, void** storage, int64_t count, int size, zel_xdr_proc element, int style) {
  if (*storage == nullptr) return;
  if (rows_extensible(style)) {
    int held = xar_count_checked(storage);
    if (held >= 0 && count > held) count = held;
  }
  for (int64_t i = 0; i < count; ++i) element(x, rows_at(*storage, i, size));
  if (rows_extensible(style)) {
    xar_free(storage);
  } else if (style == ZEL_RUN_CALLOC) {
    std::free(*storage);
  } else {
    freemem(*storage);
  }
  *storage = nullptr;
}

// Storage for count zeroed elements; an extensible array the record
// already holds is resized (a string list's strings are freed first).
bool rows_allocate(void** storage, int64_t count, int size, zel_xdr_proc element, int style) {
  if (!rows_fit(count, size)) return false;
  const auto bytes = static_cast<size_t>(count) * static_cast<size_t>(size);
  if (rows_extensible(style)) {
    if (count > xar_max_count(size)) return false;
    if (*storage != nullptr && xar_count_checked(storage) >= 0) {
      if (style == ZEL_RUN_STRLIST) {
        XDR release_pass{};
        release_pass.x_op = XDR_FREE;
        for (int i = 0, n = xar_count(storage); i < n; ++i) {
          element(&release_pass, rows_at(*storage, i, size));
        }
      }
      if (xar_resize_w_check(storage, static_cast<int>(count)) != 0) return false;
    } else {
      const int step = style == ZEL_RUN_STRLIST ? 5 : style;
      *storage = xar_alloc(static_cast<int>(count), size, step);
      if (*storage == nullptr) return false;
    }
    std::memset(*storage, 0, bytes);
    return true;
  }
  if (style == ZEL_RUN_CALLOC) {
    *storage = std::calloc(static_cast<size_t>(count), static_cast<size_t>(size));
    return *storage != nullptr;
  }
  *storage = getmem_null(bytes);
  if (*storage == nullptr) return false;
  std::memset(*storage, 0, bytes);
  return true;
}

bool rows_elements(XDR* x, void* base, int64_t count, int size, zel_xdr_proc element) {
  return xdr_run(x, base, count, size, element);
}

bool rows_terminator(const void* entry, int style) {
  if (style == ZEL_RUN_SENTINEL_M1) {
    int32_t first = 0;
    std::memcpy(&first, entry, sizeof first);
    return first == -1;
  }
  char16_t first = 0;
  std::memcpy(&first, entry, sizeof first);
  return first == 0;
}

}  // namespace older_rows

using namespace older_rows;

int xdr_older_array(XDR* xdrs, void** array, uint32_t* count, int maximum, int size,
                    zel_xdr_proc element, int style) {
  if (freeing(xdrs)) {
    rows_release(xdrs, array, *count, size, element, style);
    return 1;
  }
  uint32_t n = encoding(xdrs) ? (*array != nullptr ? *count : 0) : 0;
  if (!xdr_u_int(xdrs, &n)) return 0;
  if (maximum >= 0 && n > static_cast<uint32_t>(maximum)) return 0;
  if (n == 0) {
    if (decoding(xdrs)) *count = 0;
    return 1;
  }
  if (decoding(xdrs)) {
    if (!rows_fit(n, size)) return 0;
    if (!rows_extensible(style)) *array = nullptr;  // a new block: never one of unknown size
    if (!rows_allocate(array, n, size, element, style)) return 0;
    *count = n;
  }
  return rows_elements(xdrs, *array, n, size, element) ? 1 : 0;
}

int xdr_older_run(XDR* xdrs, void** storage, int count, int size, zel_xdr_proc element,
                  int style) {
  if (freeing(xdrs)) {
    rows_release(xdrs, storage, count, size, element, style);
    return 1;
  }
  if (count <= 0) return 1;
  if (decoding(xdrs)) {
    if (!rows_extensible(style)) *storage = nullptr;
    if (!rows_allocate(storage, count, size, element, style)) return 0;
  } else if (*storage == nullptr) {
    return 0;  // a count without its elements
  }
  return rows_elements(xdrs, *storage, count, size, element) ? 1 : 0;
}

int xdr_older_sentinel_count(XDR* xdrs, int32_t* count, const void* storage, int size,
                             int style) {
  if (freeing(xdrs)) return 1;
  if (encoding(xdrs)) {
    int32_t n = 0;
    if (storage != nullptr) {
      const auto* at = static_cast<const byte*>(storage);
      while (!rows_terminator(at + static_cast<int64_t>(n) * size, style)) {
        if (++n >= ZEL_SENTINEL_MAX) return 0;  // no terminator within the list's bound
      }
      ++n;  // the terminator travels too
    }
    *count = n;
  }
  if (!xdr_int(xdrs, count)) return 0;
  return decoding(xdrs) && *count > ZEL_SENTINEL_MAX ? 0 : 1;
}

// ---- rows written by hand -----------------------------------------------------------

namespace older_rows {

int rows_done(bool ok) { return ok ? 1 : xdr_zeldev_fail(); }


constexpr int kFileTypeIdsFrom = 189638;
constexpr int kFileTypeIds = 28;

int rows_file_type(XDR* x, zel_file_type_args* a) {
  bool ok = xdr_wstring(x, &a->file) && xdr_opaque_handle(x, &a->model) && xdr_int(x, &a->type);
  if (!ok && !freeing(x)) return rows_done(false);
  if (a->type != kFileTypeIds || direct_release(x) < kFileTypeIdsFrom) return 1;
  void* count = a->count;
  ok = xdr_pointer_zeroed(x, &count, sizeof(int32_t), zel_xdr_int) != 0;
  a->count = static_cast<int32_t*>(count);
  if (freeing(x)) {
    xdr_older_array(x, reinterpret_cast<void**>(&a->ids), &a->id_count, -1, sizeof(int32_t),
                    zel_xdr_int, ZEL_RUN_BLOCK);
    return 1;
  }
  if (!ok) return rows_done(false);
  // the ids travel over the optional count: an array of another length is refused
  const uint32_t over = a->count != nullptr && *a->count > 0 ? static_cast<uint32_t>(*a->count) : 0;
  if (encoding(x)) {
    if (over > a->id_count || (over > 0 && a->ids == nullptr)) return rows_done(false);
    uint32_t n = over;
    void* ids = a->ids;
    return rows_done(xdr_older_array(x, &ids, &n, -1, sizeof(int32_t), zel_xdr_int, ZEL_RUN_BLOCK) != 0);
  }
  ok = xdr_older_array(x, reinterpret_cast<void**>(&a->ids), &a->id_count, -1, sizeof(int32_t),
                       zel_xdr_int, ZEL_RUN_BLOCK) != 0;
  return rows_done(ok && a->id_count == over);
}

}  // namespace older_rows

using namespace older_rows;

int xdr_zel_open_object_window_out(XDR* xdrs, zel_open_object_window_out* out) {
  return rows_done(xdr_int(xdrs, &out->status) != 0);
}

int xdr_zel_read_file_to_zel_in(XDR* xdrs, zel_file_type_args* args) {
  return rows_file_type(xdrs, args);
}

int xdr_zel_write_file_from_zel_in(XDR* xdrs, zel_file_type_args* args) {
  return rows_file_type(xdrs, args);
}

int xdr_msg_find_out(XDR* xdrs, msg_find_out* out) {
  if (freeing(xdrs)) return xdr_char_str_alloc(xdrs, &out->text, 100000);
  if (encoding(xdrs)) {
    out->length = out->text != nullptr ? static_cast<int32_t>(std::strlen(out->text)) : 0;
  }
  if (!xdr_int(xdrs, &out->length)) return rows_done(false);
  if (out->length == 0) return 1;
  return rows_done(xdr_char_str_alloc(xdrs, &out->text, 100000) != 0);
}

int xdr_zeldev_load_text_file_in(XDR* xdrs, zeldev_load_text_file_in* in) {
  if (freeing(xdrs)) {
    xdr_wstring(xdrs, &in->file);
    xdr_wstring(xdrs, &in->wide);
    return xdr_char_str_alloc(xdrs, &in->narrow, -1);
  }
  if (!xdr_wstring(xdrs, &in->file) || !xdr_int(xdrs, &in->kind)) return rows_done(false);
  if (in->kind == 1 || in->kind == 2) return rows_done(xdr_wstring(xdrs, &in->wide) != 0);
  return rows_done(xdr_char_str_alloc(xdrs, &in->narrow, -1) != 0);
}

int xdr_zelgr_put_multi_polylines_in(XDR* xdrs, zelgr_put_multi_polylines_in* in) {
  auto* count = reinterpret_cast<uint32_t*>(&in->count);
  auto** counts = reinterpret_cast<void**>(&in->counts);
  auto** points = reinterpret_cast<void**>(&in->points);
  if (freeing(xdrs)) {
    xdr_older_array(xdrs, counts, count, -1, sizeof(int32_t), zel_xdr_int, ZEL_RUN_CALLOC);
    xdr_older_array(xdrs, points, &in->point_count, -1, sizeof(double[3]), zel_xdr_elem_pnt3,
                    ZEL_RUN_CALLOC);
    return 1;
  }
  if (!xdr_int(xdrs, &in->count) ||
      !xdr_older_array(xdrs, counts, count, ZEL_POLYLINES_MAX, sizeof(int32_t), zel_xdr_int,
                       ZEL_RUN_CALLOC)) {
    return rows_done(false);
  }
  // the points of all polylines: their count is the sum of the counts
  if (in->count > 0 && in->counts == nullptr) return rows_done(false);
  int64_t sum = 0;
  for (int32_t i = 0; i < in->count; ++i) {
    if (in->counts[i] < 0) return rows_done(false);
    sum += in->counts[i];
  }
  if (sum > ZEL_POLYLINES_MAX) return rows_done(false);
  if (encoding(xdrs)) in->point_count = static_cast<uint32_t>(sum);
  if (!xdr_older_array(xdrs, points, &in->point_count, ZEL_POLYLINES_MAX, sizeof(double[3]),
                       zel_xdr_elem_pnt3, ZEL_RUN_CALLOC)) {
    return rows_done(false);
  }
  return rows_done(in->point_count == static_cast<uint32_t>(sum));
}

int xdr_zeldb_xsec_component_out(XDR* xdrs, zeldb_xsec_component_out* out) {
  auto* count = reinterpret_cast<uint32_t*>(&out->count);
  auto** ids = reinterpret_cast<void**>(&out->ids);
  if (freeing(xdrs)) {
    return xdr_older_array(xdrs, ids, count, -1, sizeof(int32_t), zel_xdr_int, ZEL_RUN_CALLOC);
  }
  // ints and handles are the same four bytes on the wire
  return rows_done(xdr_int(xdrs, &out->count) &&
              xdr_older_array(xdrs, ids, count, 1000, sizeof(int32_t), zel_xdr_int,
                              ZEL_RUN_CALLOC) &&
              xdr_opaque_handle(xdrs, &out->owner) && xdr_int(xdrs, &out->status));
}

namespace older_rows {

constexpr int kTableSheetFrom = 209752;
constexpr int kItemOptionalAbove = 252001510;
constexpr int kAppdCmdStringAbove = 169604;

int rows_item(XDR* x, void* value) { return xdr_ZelModelitem(x, static_cast<ZelModelitem*>(value)); }

int rows_handle(XDR* x, void* value) {
  return xdr_opaque_handle(x, static_cast<uint32_t*>(value));
}

int rows_cmd_string(XDR* x, void* value) { return xdr_ZelCmdString(x, static_cast<char**>(value)); }

int rows_string(XDR* x, void* value) {
  return xdr_char_str_alloc(x, static_cast<char**>(value), -1);
}

bool rows_table_head(XDR* x, uint32_t* drawing, ZelTableRetrieve* table, double* point) {
  return xdr_opaque_handle(x, drawing) && xdr_ZelTableRetrieve(x, table) &&
         xdr_ZelPoint3d(x, point);
}

// size bytes of narrow text into a buffer of capacity bytes.
bool rows_sized_text(XDR* x, int32_t size, char* data, uint32_t capacity) {
  if (freeing(x) || size == 0) return true;
  if (size < 0 || data == nullptr || static_cast<uint32_t>(size) > capacity) return false;
  return narrow_text(x, data, size);
}

}  // namespace older_rows

using namespace older_rows;

int xdr_zel_export_plot_file_in(XDR* xdrs, zel_export_plot_file_in* in) {
  if (freeing(xdrs)) return xdr_wstring(xdrs, &in->file);
  return rows_done(xdr_opaque_handle(xdrs, &in->model) && xdr_wstring(xdrs, &in->file) &&
                   xdr_ZelPlotOptions(xdrs, &in->options));
}

int xdr_zeldrw_retrieve_tableR20_in(XDR* xdrs, zeldrw_retrieve_tableR20_in* in) {
  if (freeing(xdrs)) return 1;
  if (!rows_table_head(xdrs, &in->drawing, &in->table, in->point)) return rows_done(false);
  if (direct_release(xdrs) >= kTableSheetFrom) return rows_done(xdr_int(xdrs, &in->sheet) != 0);
  if (decoding(xdrs)) in->sheet = 1;  // older releases send no sheet
  return 1;
}

int xdr_zeldrw_retrieve_table_in(XDR* xdrs, zeldrw_retrieve_table_in* in) {
  void* item = in->item;
  bool ok = freeing(xdrs) ||
            (rows_table_head(xdrs, &in->drawing, &in->table, in->point) &&
             xdr_int(xdrs, &in->sheet) && xdr_opaque_handle(xdrs, &in->owner));
  if (ok) {
    if (direct_release(xdrs) > kItemOptionalAbove) {
      ok = xdr_pointer_zeroed(xdrs, &item, sizeof(ZelModelitem), rows_item) != 0;
    } else {
      // inline: always there (an absent item is refused on encode)
      ok = xdr_reference_zeroed(xdrs, &item, sizeof(ZelModelitem), rows_item) != 0;
    }
  }
  in->item = static_cast<ZelModelitem*>(item);
  return freeing(xdrs) ? 1 : rows_done(ok);
}

int xdr_zeldb_get_surface_props_out(XDR* xdrs, zeldb_get_surface_props_out* out) {
  bool ok = xdr_ZelSurfaceProps(xdrs, &out->props) != 0;
  if (freeing(xdrs)) return 1;
  return rows_done(ok && xdr_int(xdrs, &out->status));
}

int xdr_zeldb_set_surface_props_in(XDR* xdrs, zeldb_set_surface_props_in* in) {
  if (freeing(xdrs)) return xdr_ZelSurfaceProps(xdrs, &in->props);
  return rows_done(xdr_opaque_handle(xdrs, &in->model) && xdr_int(xdrs, &in->ids[0]) &&
                   xdr_int(xdrs, &in->ids[1]) && xdr_int(xdrs, &in->ids[2]) &&
                   xdr_ZelSurfaceProps(xdrs, &in->props));
}

int xdr_zel_get_selection_in(XDR* xdrs, ZelFileInfo* in) {
  return rows_done(xdr_ZelFileInfo(xdrs, in) != 0);
}

int xdr_zelfem_get_beam_xsec_properties_out(XDR* xdrs,
                                            zelfem_get_beam_xsec_properties_out* out) {
  if (freeing(xdrs)) return xdr_ZelBeamSection(xdrs, &out->section);
  return rows_done(xdr_ZelBeamSection(xdrs, &out->section) && xdr_int(xdrs, &out->status));
}

int xdr_zeldb_face_contour_containment_out(XDR* xdrs, ZelHandlePairList* out) {
  return rows_done(xdr_ZelHandlePairList(xdrs, out) != 0);
}

int xdr_zelcbl_get_wire_harnesses_out(XDR* xdrs, zelcbl_get_wire_harnesses_out* out) {
  void** harnesses = reinterpret_cast<void**>(&out->harnesses);
  // the count is the extensible array's own
  uint32_t count = 0;
  if (*harnesses != nullptr) {
    int held = xar_count_checked(harnesses);
    if (held < 0) return freeing(xdrs) ? 1 : rows_done(false);
    count = static_cast<uint32_t>(held);
  }
  if (freeing(xdrs)) {
    return xdr_older_array(xdrs, harnesses, &count, -1, sizeof(uint32_t), rows_handle,
                           ZEL_RUN_XAR1);
  }
  return rows_done(xdr_older_array(xdrs, harnesses, &count, 20, sizeof(uint32_t), rows_handle,
                                   ZEL_RUN_XAR1) &&
                   xdr_int(xdrs, &out->status));
}

int xdr_zeldb_write_object_data_in(XDR* xdrs, zeldb_write_object_data_in* in) {
  if (freeing(xdrs)) return 1;
  return rows_done(xdr_opaque_handle(xdrs, &in->model) && narrow_text(xdrs, in->name, 32) &&
                   xdr_int(xdrs, &in->size) &&
                   rows_sized_text(xdrs, in->size, in->data, in->capacity));
}

int xdr_zeldb_read_object_data_out(XDR* xdrs, zeldb_read_object_data_out* out) {
  void* size = out->size;
  bool ok = xdr_pointer_zeroed(xdrs, &size, sizeof(int32_t), zel_xdr_int) != 0;
  out->size = static_cast<int32_t*>(size);
  if (freeing(xdrs)) return 1;
  return rows_done(ok &&
                   rows_sized_text(xdrs, out->size != nullptr ? *out->size : 0, out->data,
                                   out->capacity) &&
                   xdr_int(xdrs, &out->status));
}

int xdr_zelappdata_list_data_in_class_out(XDR* xdrs, zelappdata_list_data_in_class_out* out) {
  const zel_xdr_proc name =
      direct_release(xdrs) > kAppdCmdStringAbove ? rows_cmd_string : rows_string;
  bool ok = xdr_int(xdrs, &out->count) || freeing(xdrs);
  ok = ok && (xdr_dyn_array(xdrs, reinterpret_cast<void**>(&out->ids), sizeof(int32_t), zel_xdr_int,
                            out->count) ||
              freeing(xdrs));
  ok = ok && xdr_tagged_array(xdrs, reinterpret_cast<void**>(&out->names), sizeof(char*), name,
                              out->count);
  if (freeing(xdrs)) return 1;
  return rows_done(ok && xdr_int(xdrs, &out->status));
}

int xdr_zelappdata_list_classes_out(XDR* xdrs, zelappdata_list_classes_out* out) {
  const zel_xdr_proc name =
      direct_release(xdrs) > kAppdCmdStringAbove ? rows_cmd_string : rows_string;
  bool ok = xdr_int(xdrs, &out->count) || freeing(xdrs);
  ok = ok && xdr_tagged_array(xdrs, reinterpret_cast<void**>(&out->names), sizeof(char*), name,
                              out->count);
  if (freeing(xdrs)) return 1;
  return rows_done(ok && xdr_int(xdrs, &out->status));
}

namespace older_rows {

bool rows_second_enum_own(int release) {
  return (release >= 252004031 && release <= 259999999) || release >= 262004051;
}

int rows_triples(XDR* x, void* value) {
  return xdr_ZelFeatTripleList(x, static_cast<ZelFeatTripleList*>(value));
}

int rows_int_list(XDR* x, void* value) {
  return xdr_ZelFeatIntList(x, static_cast<int32_t**>(value));
}

int rows_pattern(XDR* x, void* value) {
  auto* p = static_cast<ZelPatternInfo*>(value);
  bool ok = xdr_enum(x, &p->type) || freeing(x);
  if (!freeing(x)) {
    ok = ok && xdr_enum(x, rows_second_enum_own(direct_release(x)) || !encoding(x) ? &p->second
                                                                                   : &p->type);
    ok = ok && xdr_int(x, &p->value);
  }
  ok = ok && xdr_ZelFeatTripleList(x, &p->first) && xdr_ZelFeatTripleList(x, &p->other);
  void* lists = p->lists;
  ok = ok && xdr_dyn_array(x, &lists, sizeof(int32_t*), rows_int_list, -1);
  p->lists = static_cast<int32_t**>(lists);
  return rows_done(ok || freeing(x));
}

int rows_fem_ref(XDR* x, void* value) { return xdr_ZelFemRef(x, static_cast<ZelFemRef*>(value)); }

int rows_fem_mass(XDR* x, void* value) { return xdr_ZelFemMass(x, static_cast<ZelFemMass*>(value)); }

int rows_mesh_control(XDR* x, void* value) {
  auto* c = static_cast<ZelMeshControl*>(value);
  void* refs = c->refs;
  bool ok = xdr_int(x, &c->first) && xdr_int(x, &c->second) && xdr_int(x, &c->type) &&
            xdr_int(x, &c->count) &&
            xdr_dyn_array(x, &refs, sizeof(ZelFemRef), rows_fem_ref, c->count);
  c->refs = static_cast<ZelFemRef*>(refs);
  if (freeing(x)) return 1;
  ok = ok && (c->type == 5 ? xdr_int(x, &c->value.i_val) : zel_xdr_double(x, &c->value.d_val));
  return rows_done(ok);
}

int rows_mass_element(XDR* x, void* value) {
  auto* e = static_cast<ZelMassElement*>(value);
  void* mass = e->mass;
  void* ref = e->ref;
  bool ok = xdr_int(x, &e->first) && xdr_int(x, &e->second);
  ok = (ok || freeing(x)) && xdr_pointer_zeroed(x, &mass, sizeof(ZelFemMass), rows_fem_mass);
  e->mass = static_cast<ZelFemMass*>(mass);
  ok = (ok || freeing(x)) && xdr_pointer_zeroed(x, &ref, sizeof(ZelFemRef), rows_fem_ref);
  e->ref = static_cast<ZelFemRef*>(ref);
  return rows_done(ok || freeing(x));
}

int rows_shell_pair(XDR* x, void* value) {
  auto* p = static_cast<ZelShellPair*>(value);
  bool ok = xdr_ZelModelGeomEdges(x, &p->first) && xdr_ZelModelGeomEdges(x, &p->second);
  if (freeing(x)) {
    xdr_ZelModelGeomEdges(x, &p->second);
    return 1;
  }
  return rows_done(ok && xdr_int(x, &p->values[0]) && xdr_int(x, &p->values[1]) &&
                   xdr_int(x, &p->values[2]) && xdr_wchar_str_new(x, p->name));
}

// The counts, then each count's list: the list of lists is a block of count
// pointers; an entry of count 0 or less has none.
bool rows_counted_lists(XDR* x, int32_t count, int32_t** counts, void*** lists, int size,
                        zel_xdr_proc element) {
  if (freeing(x)) {
    int held = *counts != nullptr ? xar_count_checked(counts) : 0;
    if (*lists != nullptr) {
      for (int i = 0; i < held; ++i) {
        if ((*lists)[i] != nullptr) xar_free(&(*lists)[i]);
      }
      freemem(*lists);
      *lists = nullptr;
    }
    if (*counts != nullptr && held >= 0) xar_free(counts);
    *counts = nullptr;
    return true;
  }
  void* held = *counts;
  bool ok = xdr_dyn_array(x, &held, sizeof(int32_t), zel_xdr_int, count) != 0;
  *counts = static_cast<int32_t*>(held);
  int n = *counts != nullptr ? xar_count_checked(counts) : 0;
  if (n < 0) n = 0;
  if (!ok) return false;
  if (decoding(x) && n != count) return false;  // one count sizes both
  if (encoding(x)) n = count;
  if (n == 0) return true;
  if (decoding(x)) {
    if (!rows_fit(n, sizeof(void*))) return false;
    *lists = static_cast<void**>(getmem_null(static_cast<size_t>(n) * sizeof(void*)));
    if (*lists == nullptr) return false;
    std::memset(*lists, 0, static_cast<size_t>(n) * sizeof(void*));
  } else if (*lists == nullptr) {
    return false;
  }
  for (int i = 0; i < n; ++i) {
    if ((*counts)[i] <= 0) continue;
    if (!xdr_dyn_array(x, &(*lists)[i], size, element, (*counts)[i])) return false;
    if (decoding(x) && xar_count_checked(&(*lists)[i]) != (*counts)[i]) return false;
  }
  return true;
}

int rows_selection_pair(XDR* x, void* value) {
  auto* pair = static_cast<ZelSelection*>(value);
  return xdr_ZelSelection(x, &pair[0]) && xdr_ZelSelection(x, &pair[1]) ? 1 : 0;
}

int rows_float_pair(XDR* x, void* value) {
  auto* pair = static_cast<float*>(value);
  return xdr_float(x, &pair[0]) && xdr_float(x, &pair[1]) ? 1 : 0;
}

int rows_int_triple(XDR* x, void* value) {
  auto* t = static_cast<int32_t*>(value);
  return xdr_int(x, &t[0]) && xdr_int(x, &t[1]) && xdr_int(x, &t[2]) ? 1 : 0;
}

int rows_id_vector(XDR* x, void* value) {
  return xdr_ZelIdVector(x, static_cast<ZelIdVector*>(value));
}

int rows_group(XDR* x, void* value) { return xdr_ZelGroupDef(x, static_cast<ZelGroupDef*>(value)); }

int rows_id_lists(XDR* x, void* value) {
  auto* l = static_cast<ZelGroupIdLists*>(value);
  auto* count = reinterpret_cast<uint32_t*>(&l->count);
  void* vectors = l->vectors;
  bool ok = true;
  if (!freeing(x)) {
    ok = xdr_enum(x, &l->kinds[0]) && xdr_enum(x, &l->kinds[1]) && xdr_enum(x, &l->kinds[2]) &&
         xdr_int(x, &l->count);
  }
  if (ok && (freeing(x) || l->count > 0)) {
    ok = xdr_array_vrq_counted(x, &vectors, count, sizeof(ZelIdVector), rows_id_vector) != 0;
  }
  l->vectors = static_cast<ZelIdVector*>(vectors);
  return rows_done(ok || freeing(x));
}

// flag<T>: an int presence, then T behind an optional pointer.
bool rows_flagged(XDR* x, void** object, int size, zel_xdr_proc proc) {
  int flag = 0;
  if (!freeing(x) && !xdr_presence_flag(x, *object, &flag)) return false;
  if (decoding(x) && flag != 1) {
    *object = nullptr;
    return flag == 0;
  }
  if (encoding(x) && *object == nullptr) return true;
  return xdr_pointer_zeroed(x, object, size, proc) != 0;
}

}  // namespace older_rows

using namespace older_rows;

int xdr_zelptn_get_pattern_out(XDR* xdrs, zelptn_get_pattern_out* out) {
  void* pattern = out->pattern;
  bool ok = xdr_pointer_zeroed(xdrs, &pattern, sizeof(ZelPatternInfo), rows_pattern) != 0;
  out->pattern = static_cast<ZelPatternInfo*>(pattern);
  if (freeing(xdrs)) return 1;
  return rows_done(ok && xdr_int(xdrs, &out->status));
}

int xdr_zelfem_get_mesh_controls_out(XDR* xdrs, zelfem_get_mesh_controls_out* out) {
  void* controls = out->controls;
  bool ok = (xdr_int(xdrs, &out->count) || freeing(xdrs)) &&
            xdr_dyn_array(xdrs, &controls, sizeof(ZelMeshControl), rows_mesh_control, out->count);
  out->controls = static_cast<ZelMeshControl*>(controls);
  return freeing(xdrs) ? 1 : rows_done(ok);
}

int xdr_zelfem_get_mass_elements_out(XDR* xdrs, zelfem_get_mass_elements_out* out) {
  void* elements = out->elements;
  bool ok = (xdr_int(xdrs, &out->count) || freeing(xdrs)) &&
            xdr_dyn_array(xdrs, &elements, sizeof(ZelMassElement), rows_mass_element, out->count);
  out->elements = static_cast<ZelMassElement*>(elements);
  return freeing(xdrs) ? 1 : rows_done(ok);
}

int xdr_zelfem_get_shell_pairs_out(XDR* xdrs, zelfem_get_shell_pairs_out* out) {
  void* pairs = out->pairs;
  bool ok = xdr_int(xdrs, &out->count) || freeing(xdrs);
  if (ok && (freeing(xdrs) || out->count > 0)) {
    ok = xdr_dyn_array(xdrs, &pairs, sizeof(ZelShellPair), rows_shell_pair, out->count) != 0;
  }
  out->pairs = static_cast<ZelShellPair*>(pairs);
  return freeing(xdrs) ? 1 : rows_done(ok);
}

int xdr_zeldb_get_solid_volumes_out(XDR* xdrs, ZelCountedLists* out) {
  bool ok = xdr_int(xdrs, &out->count) || freeing(xdrs);
  if (ok && (freeing(xdrs) || out->count > 0)) {
    ok = rows_counted_lists(xdrs, out->count, &out->counts, reinterpret_cast<void***>(&out->lists),
                            sizeof(int32_t), zel_xdr_int);
  }
  return freeing(xdrs) ? 1 : rows_done(ok);
}

int xdr_zelcbl_get_assy_connectors_out(XDR* xdrs, zelcbl_get_assy_connectors_out* out) {
  if (freeing(xdrs)) return xdr_zeldb_get_solid_volumes_out(xdrs, &out->lists);
  return rows_done(xdr_zeldb_get_solid_volumes_out(xdrs, &out->lists) &&
                   xdr_int(xdrs, &out->status));
}

int xdr_zel_compute_global_interference_out(XDR* xdrs, zel_compute_global_interference_out* out) {
  auto* count = reinterpret_cast<uint32_t*>(&out->count);
  void* pairs = out->pairs;
  bool ok = true;
  if (!freeing(xdrs)) ok = xdr_int(xdrs, &out->status) && xdr_int(xdrs, &out->count);
  if (ok && (freeing(xdrs) || out->count > 0)) {
    // the pairs, counted again; the block is released by its own count
    if (encoding(xdrs)) out->pair_count = *count;
    ok = xdr_array_vrq_counted(xdrs, &pairs, &out->pair_count, sizeof(ZelSelection[2]),
                               rows_selection_pair) != 0 &&
         (freeing(xdrs) || out->pair_count == *count);
    out->pairs = static_cast<ZelSelection(*)[2]>(pairs);
    ok = (ok || freeing(xdrs)) &&
         rows_counted_lists(xdrs, out->count, &out->counts, reinterpret_cast<void***>(&out->items),
                            sizeof(uint32_t), rows_handle);
  }
  if (freeing(xdrs)) return 1;
  if (ok && encoding(xdrs)) {
    // what was sent is the sender's no longer
    XDR release_pass{};
    release_pass.x_op = XDR_FREE;
    xdr_zel_compute_global_interference_out(&release_pass, out);
  }
  return rows_done(ok);
}

int xdr_zeldb_surface_tessellation_out(XDR* xdrs, zeldb_surface_tessellation_out* out) {
  void** points = reinterpret_cast<void**>(&out->points);
  void** normals = reinterpret_cast<void**>(&out->normals);
  void** uv = reinterpret_cast<void**>(&out->uv);
  void** triangles = reinterpret_cast<void**>(&out->triangles);
  if (freeing(xdrs)) {
    for (void** block : {points, normals, uv, triangles}) freemem_clear(block);
    return 1;
  }
  if (!xdr_int(xdrs, &out->count)) return rows_done(false);
  const int n = out->count > 0 ? out->count : 0;
  if (n > 0) {
    if (decoding(xdrs)) {
      if (!rows_allocate(points, n, sizeof(double[3]), zel_xdr_int, ZEL_RUN_BLOCK) ||
          !rows_allocate(normals, n, sizeof(double[3]), zel_xdr_int, ZEL_RUN_BLOCK)) {
        return rows_done(false);
      }
    } else if (*points == nullptr || *normals == nullptr) {
      return rows_done(false);
    }
    for (int i = 0; i < n; ++i) {
      for (int k = 0; k < 3; ++k) {
        if (!zel_xdr_double(xdrs, &out->points[i][k]) ||
            !zel_xdr_double(xdrs, &out->normals[i][k])) {
          return rows_done(false);
        }
      }
    }
  }
  if (!xdr_int(xdrs, &out->present)) return rows_done(false);
  if (out->present == 1) {
    // the texture pairs over the vertex count, counted again
    uint32_t pairs = encoding(xdrs) ? static_cast<uint32_t>(n) : 0;
    if (!xdr_u_int(xdrs, &pairs) || pairs != static_cast<uint32_t>(n)) return rows_done(false);
    if (decoding(xdrs) && n > 0 && !rows_allocate(uv, n, sizeof(float[2]), zel_xdr_int,
                                                  ZEL_RUN_BLOCK)) {
      return rows_done(false);
    }
    if (encoding(xdrs) && n > 0 && *uv == nullptr) return rows_done(false);
    if (!rows_elements(xdrs, *uv, n, sizeof(float[2]), rows_float_pair)) return rows_done(false);
  }
  if (!xdr_int(xdrs, &out->triangle_count)) return rows_done(false);
  if (out->triangle_count > 0 &&
      !xdr_older_run(xdrs, triangles, out->triangle_count, sizeof(int32_t[3]), rows_int_triple,
                     ZEL_RUN_BLOCK)) {
    return rows_done(false);
  }
  return rows_done(xdr_int(xdrs, &out->status) != 0);
}

int xdr_zeldb_create_group_in(XDR* xdrs, zeldb_create_group_in* in) {
  void* group = in->group;
  void* ids = in->ids;
  void* lists = in->lists;
  bool ok = xdr_opaque_handle(xdrs, &in->model) || freeing(xdrs);
  ok = (ok || freeing(xdrs)) && xdr_pointer_zeroed(xdrs, &group, sizeof(ZelGroupDef), rows_group);
  in->group = static_cast<ZelGroupDef*>(group);
  ok = (ok || freeing(xdrs)) && rows_flagged(xdrs, &ids, sizeof(ZelIdVector), rows_id_vector);
  in->ids = static_cast<ZelIdVector*>(ids);
  ok = (ok || freeing(xdrs)) && rows_flagged(xdrs, &lists, sizeof(ZelGroupIdLists), rows_id_lists);
  in->lists = static_cast<ZelGroupIdLists*>(lists);
  if (freeing(xdrs)) return 1;
  return rows_done(ok && xdr_int(xdrs, &in->flag));
}

// ---- fixed vectors ----------------------------------------------------------------

namespace older_rows {

template <typename T, typename Word>
int rows_fixed(XDR* x, T* values, int n, Word word) {
  for (int i = 0; i < n; ++i) {
    if (!word(x, &values[i])) return xdr_zeldev_fail();
  }
  return 1;
}

bool rows_double(XDR* x, double* v) { return xdr_double(x, v) != 0; }
bool rows_int32(XDR* x, int32_t* v) { return xdr_int(x, v) != 0; }
bool rows_word(XDR* x, uint32_t* v) { return xdr_opaque_handle(x, v) != 0; }
bool rows_float(XDR* x, float* v) { return xdr_float(x, v) != 0; }

}  // namespace older_rows

using namespace older_rows;

int xdr_ZelDouble2(XDR* xdrs, double* values) { return rows_fixed(xdrs, values, 2, rows_double); }
int xdr_ZelDouble4(XDR* xdrs, double* values) { return rows_fixed(xdrs, values, 4, rows_double); }
int xdr_ZelDouble6(XDR* xdrs, double* values) { return rows_fixed(xdrs, values, 6, rows_double); }
int xdr_ZelDouble9(XDR* xdrs, double* values) { return rows_fixed(xdrs, values, 9, rows_double); }
int xdr_ZelDouble2x2(XDR* xdrs, double (*rows)[2]) {
  return rows_fixed(xdrs, rows[0], 4, rows_double);
}
int xdr_ZelDouble3x2(XDR* xdrs, double (*rows)[2]) {
  return rows_fixed(xdrs, rows[0], 6, rows_double);
}
int xdr_ZelDouble3x3(XDR* xdrs, double (*rows)[3]) {
  return rows_fixed(xdrs, rows[0], 9, rows_double);
}
int xdr_ZelDouble3x4(XDR* xdrs, double (*rows)[4]) {
  return rows_fixed(xdrs, rows[0], 12, rows_double);
}
int xdr_ZelInt2(XDR* xdrs, int32_t* values) { return rows_fixed(xdrs, values, 2, rows_int32); }
int xdr_ZelInt28(XDR* xdrs, int32_t* values) { return rows_fixed(xdrs, values, 28, rows_int32); }
int xdr_ZelInt50(XDR* xdrs, int32_t* values) { return rows_fixed(xdrs, values, 50, rows_int32); }
int xdr_ZelInt100(XDR* xdrs, int32_t* values) {
  return rows_fixed(xdrs, values, 100, rows_int32);
}
int xdr_ZelHandle2(XDR* xdrs, uint32_t* handles) {
  return rows_fixed(xdrs, handles, 2, rows_word);
}
int xdr_ZelFloat2(XDR* xdrs, float* values) { return rows_fixed(xdrs, values, 2, rows_float); }
int xdr_ZelWchar32(XDR* xdrs, char16_t* text) {
  return xdr_wchar_buf(xdrs, text, 32) ? 1 : xdr_zeldev_fail();
}
int xdr_ZelWchar80(XDR* xdrs, char16_t* text) {
  return xdr_wchar_buf(xdrs, text, 80) ? 1 : xdr_zeldev_fail();
}
