// Unions and nested records of the older API's records. Lists a peer sends
// (directory entries, tolerance references) are walked in a loop, not by
// recursion, so their length cannot exhaust the stack.
#include <cstdlib>
#include <cstring>

#include "coreservices/runmode.h"
#include "ctwcfun/fmt.h"
#include "rtlcore/memmgr.h"
#include "xdr_internal.h"
#include "zelapi/zel_xdr.h"
#include "zelapi/zel_xdr_older.h"

using namespace zelxdr;

namespace {

constexpr int kValueFiveFrom = 150000;
constexpr int kNestedParamsFrom = 210009818;
constexpr int kSubclassFrom = 140001;
constexpr int kGtolListFrom = 129336;
constexpr int kGtolIds = 25;
constexpr u_int kVarArgTextMax = 100000;
// Parameters nest parameters: a peer's nesting is bounded.
constexpr int kMaxParamNesting = 16;
thread_local int t_param_nesting = 0;

int older_done(bool ok) { return ok ? 1 : xdr_zeldev_fail(); }

void older_report(const XDR* x, const char* format, int type) {
  if (!freeing(x) && get_run_mode() != 0) fmt_print(format, type);
}

bool older_doubles(XDR* x, double* v, int n) {
  for (int i = 0; i < n; ++i) {
    if (!xdr_double(x, &v[i])) return false;
  }
  return true;
}

// libtirpc's xdr_reference, which would hand a null object to the element
// routine when encoding.
template <typename T>
bool referenced(XDR* x, T** slot, xdrproc_t proc) {
  if (encoding(x) && *slot == nullptr) return false;
  return xdr_reference(x, reinterpret_cast<char**>(slot), sizeof(T), proc) != 0;
}

int param_proc(XDR* x, void* p) {
  return xdr_Zel_parameter_info(x, static_cast<Zel_parameter_info*>(p));
}

}  // namespace

int xdr_menupoint_union(XDR* xdrs, ZelMenupoint* menupoint) {
  if (!xdr_bool(xdrs, &menupoint->flag)) return xdr_zeldev_fail();
  switch (menupoint->flag) {
    case 0:
      return 1;
    case 1:
      return older_done(older_doubles(xdrs, menupoint->point, 3));
    default:
      older_report(xdrs, "xdr_menupoint_union: Invalid menupoint_flag %d\n", menupoint->flag);
      return 1;
  }
}

int xdr_menupoint_id_union(XDR* xdrs, ZelMenupointId* menupoint) {
  if (!xdr_bool(xdrs, &menupoint->flag)) return xdr_zeldev_fail();
  switch (menupoint->flag) {
    case 0:
      return 1;
    case 1:
      return older_done(xdr_int(xdrs, &menupoint->id));
    default:
      older_report(xdrs, "xdr_menupoint_union: Invalid menupoint_flag %d\n", menupoint->flag);
      return 1;
  }
}

int xdr_var_arg(XDR* xdrs, ZelVarArg* arg) {
  if (!xdr_int(xdrs, &arg->type)) return xdr_zeldev_fail();
  auto& v = arg->value;
  switch (arg->type) {
    case 0:
      return 1;
    case 1:
      return older_done(referenced(xdrs, &v.i_val, reinterpret_cast<xdrproc_t>(xdr_int)));
    case 2:
      return older_done(referenced(xdrs, &v.d_val, reinterpret_cast<xdrproc_t>(xdr_double)));
    case 3:
      return older_done(xdr_wstring(xdrs, &v.wtext) != 0);
    case 4:
      return older_done(xdr_char_str_alloc(xdrs, &v.text, kVarArgTextMax) != 0);
    default:
      older_report(xdrs, "xdr_var_arg: Invalid type %d\n", arg->type);
      return 1;
  }
}

int xdr_var_arg_list(XDR* xdrs, ZelVarArgList* list) {
  // The arguments live in the record's own slots: a larger count is
  // refused before the record takes it.
  u_int count = list->count;
  if (!xdr_u_int(xdrs, &count) || count > ZEL_VAR_ARG_SLOTS) return xdr_zeldev_fail();
  list->count = count;
  for (uint32_t i = 0; i < list->count; ++i) {
    if (!xdr_var_arg(xdrs, &list->args[i])) return xdr_zeldev_fail();
  }
  return 1;
}

int xdr_Zel_parameter_info(XDR* xdrs, Zel_parameter_info* info) {
  int release = direct_release(xdrs);
  if (!xdr_wchar_buf(xdrs, info->name, 32) || !xdr_int(xdrs, &info->param_type)) {
    return xdr_zeldev_fail();
  }
  // Older releases know no value type 5: the sender's record says 1 too.
  if (encoding(xdrs) && release < kValueFiveFrom && info->value_type == 5) info->value_type = 1;
  if (!xdr_int(xdrs, &info->value_type)) return xdr_zeldev_fail();
  auto& v = info->value;
  switch (info->value_type) {
    case 1:
    case 5:
      return older_done(xdr_int(xdrs, &v.int_value));
    case 2:
      return older_done(xdr_double(xdrs, &v.double_value));
    case 3:
      return older_done(xdr_wchar_buf(xdrs, v.text, 80) != 0);
    case 6: {
      if (release < kNestedParamsFrom) return 1;
      if (!freeing(xdrs) && t_param_nesting >= kMaxParamNesting) return xdr_zeldev_fail();
      ++t_param_nesting;
      void* items = v.list.items;
      auto* count = reinterpret_cast<uint32_t*>(&v.list.count);
      bool ok = xdr_int(xdrs, &v.list.count) &&
                xdr_array_vrq_counted(xdrs, &items, count, sizeof(Zel_parameter_info), param_proc);
      v.list.items = static_cast<Zel_parameter_info*>(items);
      --t_param_nesting;
      return older_done(ok);
    }
    default:
      older_report(xdrs, "xdr_Zeldtl_overlay : invalid type %d\n", info->value_type);
      return 1;
  }
}

int xdr_Zel_object_info(XDR* xdrs, Zel_object_info* info) {
  set_xdr_lenient_strings(1);
  bool texts = xdr_wchar_buf(xdrs, info->name, 80) && xdr_wchar_buf(xdrs, info->type, 10) &&
               xdr_wchar_buf(xdrs, info->path, 260) && xdr_wchar_buf(xdrs, info->device, 20) &&
               xdr_wchar_buf(xdrs, info->host, 80);
  set_xdr_lenient_strings(0);
  if (!texts || !xdr_int(xdrs, &info->version)) return xdr_zeldev_fail();
  if (direct_release(xdrs) >= kSubclassFrom) return older_done(xdr_int(xdrs, &info->subclass));
  return 1;
}

int xdr_Zel_object_value(XDR* xdrs, Zel_object_value* value) {
  for (int32_t& id : value->ids) {
    if (!xdr_int(xdrs, &id)) return xdr_zeldev_fail();
  }
  if (!xdr_wchar_buf(xdrs, value->name, 32) || !xdr_int(xdrs, &value->type)) {
    return xdr_zeldev_fail();
  }
  auto& v = value->value;
  switch (value->type) {
    case 50:
      return older_done(xdr_double(xdrs, &v.d_val));
    case 51: {
      if (!xdr_wchar_buf(xdrs, v.text, 32)) return xdr_zeldev_fail();
      // The int travels over the text's first four bytes.
      int32_t word = 0;
      std::memcpy(&word, v.text, sizeof word);
      if (!xdr_int(xdrs, &word)) return xdr_zeldev_fail();
      if (decoding(xdrs)) std::memcpy(v.text, &word, sizeof word);
      return 1;
    }
    case 52:
      return older_done(xdr_int(xdrs, &v.i_val));
    case 53:
      return older_done(xdr_short(xdrs, &v.short_val));
    default:
      older_report(xdrs, "xdr_Zeldtl_overlay : invalid type %d\n", value->type);
      return 1;
  }
}

int xdr_ZelNodeDirEntry(XDR* xdrs, ZelNodeDirEntry* entry) {
  if (freeing(xdrs)) {
    for (ZelNodeDirEntry* e = entry->next; e != nullptr;) {
      ZelNodeDirEntry* next = e->next;
      std::free(e);
      e = next;
    }
    entry->next = nullptr;
    return 1;
  }
  for (ZelNodeDirEntry* e = entry; e != nullptr; e = e->next) {
    if (!xdr_int(xdrs, &e->id) || !narrow_text(xdrs, e->text, 256)) return xdr_zeldev_fail();
    bool_t more = encoding(xdrs) && e->next != nullptr;
    if (!xdr_bool(xdrs, &more)) return xdr_zeldev_fail();
    if (decoding(xdrs)) {
      e->next = more ? static_cast<ZelNodeDirEntry*>(std::calloc(1, sizeof(ZelNodeDirEntry)))
                     : nullptr;
      if (more && e->next == nullptr) return xdr_zeldev_fail();
    }
  }
  return 1;
}

int xdr_Zel_surf_fin_val(XDR* xdrs, Zel_surf_fin_val* value) {
  if (!xdr_int(xdrs, &value->type)) return xdr_zeldev_fail();
  auto& v = value->value;
  switch (value->type) {
    case 1:
    case 5:
      return older_done(xdr_int(xdrs, &v.i_val));
    case 2:
      return older_done(xdr_double(xdrs, &v.d_val));
    case 3:
      return older_done(xdr_wchar_buf(xdrs, v.text, 80) != 0);
    default:
      older_report(xdrs, "xdr_Zel_surf_fin_val : Invalid type %d\n", value->type);
      return 1;
  }
}

int xdr_Zel_draw_view(XDR* xdrs, Zel_draw_view* view) {
  if (!xdr_int(xdrs, &view->type)) return xdr_zeldev_fail();
  switch (view->type) {
    case 0: {
      auto& g = view->view.general;
      return older_done(xdr_int(xdrs, &g.first) && xdr_int(xdrs, &g.second) &&
                        older_doubles(xdrs, g.point, 3));
    }
    case 1: {
      auto& p = view->view.projection;
      return older_done(xdr_opaque_handle(xdrs, &p.view) && xdr_int(xdrs, &p.first) &&
                        xdr_int(xdrs, &p.second) && older_doubles(xdrs, p.point, 3) &&
                        xdr_double(xdrs, &p.scale) && xdr_ZelMatrix(xdrs, p.matrix));
    }
    default:
      older_report(xdrs, "xdr_Zel_draw_view:unknown drawing type (%d)\n", view->type);
      return 1;
  }
}

int xdr_ZelGtolRef(XDR* xdrs, ZelGtolRef* ref) {
  bool listed = direct_release(xdrs) >= kGtolListFrom;
  if (freeing(xdrs)) {
    for (ZelGtolRef* r = ref->next; r != nullptr;) {
      ZelGtolRef* next = r->next;
      std::free(r);
      r = next;
    }
    ref->next = nullptr;
    return 1;
  }
  for (ZelGtolRef* r = ref; r != nullptr; r = r->next) {
    if (!xdr_wchar_buf(xdrs, r->text, 80) || !narrow_text(xdrs, r->first, 80) ||
        !narrow_text(xdrs, r->second, 80) || !xdr_int(xdrs, &r->value)) {
      return xdr_zeldev_fail();
    }
    if (!listed) return 1;
    if (!xdr_int(xdrs, &r->count)) return xdr_zeldev_fail();
    if (r->count > 0) {
      // The ids travel as an array of their own count: it must be the
      // record's, and fit the record's 25.
      u_int n = static_cast<u_int>(r->count);
      if (r->count > kGtolIds || !xdr_u_int(xdrs, &n) || n != static_cast<u_int>(r->count)) {
        return xdr_zeldev_fail();
      }
      for (int i = 0; i < r->count; ++i) {
        if (!xdr_int(xdrs, &r->ids[i])) return xdr_zeldev_fail();
      }
    }
    bool_t more = encoding(xdrs) && r->next != nullptr;
    if (!xdr_bool(xdrs, &more)) return xdr_zeldev_fail();
    if (decoding(xdrs)) {
      r->next = more ? static_cast<ZelGtolRef*>(std::calloc(1, sizeof(ZelGtolRef))) : nullptr;
      if (more && r->next == nullptr) return xdr_zeldev_fail();
    }
  }
  return 1;
}

// ---- selections and detail overlays -------------------------------------------

namespace {

constexpr int kOverlayLastFrom = 139412;

bool handles(XDR* x, uint32_t* h, int n) {
  for (int i = 0; i < n; ++i) {
    if (!xdr_opaque_handle(x, &h[i])) return false;
  }
  return true;
}

bool older_ints(XDR* x, int32_t* v, int n) {
  for (int i = 0; i < n; ++i) {
    if (!xdr_int(x, &v[i])) return false;
  }
  return true;
}

// An XDR array counted again after the record's int count, which it must
// repeat; decoding allocates count elements (memory manager), freeing runs
// the elements and releases the block.
bool counted_block(XDR* x, void** array, int32_t count, int size, zel_xdr_proc element) {
  if (count <= 0) return true;
  uint32_t n = static_cast<uint32_t>(count);
  if (!freeing(x) && (!xdr_u_int(x, &n) || n != static_cast<uint32_t>(count))) return false;
  if (decoding(x)) {
    if (count > ZEL_XDR_ARRAY_MAX_BYTES / size) return false;
    *array = getmem(static_cast<size_t>(count) * static_cast<size_t>(size));
    if (*array == nullptr) return false;
  }
  if (*array == nullptr) return freeing(x);
  auto* bytes = static_cast<unsigned char*>(*array);
  bool ok = true;
  for (int32_t i = 0; ok && i < count; ++i) ok = element(x, bytes + static_cast<int64_t>(i) * size) != 0;
  if (freeing(x)) freemem_clear(array);
  return ok;
}

// The same into n of the record's own `capacity` entries; freeing skips them.
bool inline_entries(XDR* x, void* entries, int32_t count, int capacity, int size,
                    zel_xdr_proc element) {
  if (freeing(x) || count <= 0) return true;
  if (count > capacity) return false;
  uint32_t n = static_cast<uint32_t>(count);
  if (!xdr_u_int(x, &n) || n != static_cast<uint32_t>(count)) return false;
  auto* bytes = static_cast<unsigned char*>(entries);
  for (int32_t i = 0; i < count; ++i) {
    if (!element(x, bytes + static_cast<int64_t>(i) * size)) return false;
  }
  return true;
}

bool overlay_at(XDR* x, ZelOverlayAt* at) {
  return xdr_int(x, &at->first) && xdr_int(x, &at->second) && older_doubles(x, at->point, 3);
}

int sel_ref_proc(XDR* x, void* r) {
  auto& ref = *static_cast<ZelSelRef*>(r);
  return xdr_int(x, &ref.id) && xdr_ZelSelection(x, &ref.selection);
}

int entry_proc(XDR* x, void* r) {
  auto& e = *static_cast<ZelOverlayEntry*>(r);
  return older_doubles(x, e.values, 4) && xdr_wchar_buf(x, e.name, 32) && xdr_int(x, &e.kind) &&
         xdr_wchar_buf(x, e.line, 81);
}

int group_proc(XDR* x, void* r) {
  auto& g = *static_cast<ZelOverlayGroup*>(r);
  void* entries = g.entries;
  bool ok = xdr_int(x, &g.count) &&
            counted_block(x, &entries, g.count, sizeof(ZelOverlayEntry), entry_proc);
  g.entries = static_cast<ZelOverlayEntry*>(entries);
  return ok;
}

int mark_proc(XDR* x, void* r) {
  auto& m = *static_cast<ZelOverlayMark*>(r);
  return xdr_int(x, &m.first) && xdr_int(x, &m.second) && xdr_double(x, &m.value) &&
         older_doubles(x, m.point, 3);
}

int name_proc(XDR* x, void* r) { return xdr_wchar_buf(x, static_cast<char16_t*>(r), 32); }

int texts_proc(XDR* x, void* r) {
  auto& t = *static_cast<ZelOverlayTexts*>(r);
  return xdr_wchar_str_alloc_into(x, t.first, 81) && xdr_wchar_str_alloc_into(x, t.second, 81);
}

int ids_proc(XDR* x, void* r) {
  auto& item = *static_cast<ZelOverlayIds*>(r);
  void* ids = item.ids;
  bool ok = xdr_int(x, &item.kind) && xdr_int(x, &item.count) &&
            counted_block(x, &ids, item.count, 4, zel_xdr_int);
  item.ids = static_cast<int32_t*>(ids);
  return ok;
}

bool overlay_arm(XDR* x, Zeldtl_overlay* o, int type) {
  // Each arm sends the type and the word again.
  if (!xdr_int(x, &o->head.type) || !xdr_int(x, &o->head.word)) return false;
  switch (type) {
    case 100: {
      auto& a = o->curve;
      return xdr_Vrq_curve(x, &a.curve) && xdr_int(x, &a.value) && overlay_at(x, &a.at) &&
             xdr_wchar_buf(x, a.name, 32) && xdr_double(x, &a.size) && xdr_int(x, &a.flag);
    }
    case 101: {
      auto& a = o->table;
      void* groups = a.groups;
      bool ok = xdr_int(x, &a.count) &&
                counted_block(x, &groups, a.count, sizeof(ZelOverlayGroup), group_proc);
      a.groups = static_cast<ZelOverlayGroup*>(groups);
      return ok && xdr_int(x, &a.value) && overlay_at(x, &a.at) && xdr_ZelSelRefs(x, &a.refs) &&
             (direct_release(x) < kOverlayLastFrom || xdr_double(x, &a.last));
    }
    case 102: {
      auto& a = o->marks;
      return xdr_int(x, &a.value) && xdr_int(x, &a.count) &&
             inline_entries(x, a.marks, a.count, 6, sizeof(ZelOverlayMark), mark_proc) &&
             xdr_double(x, &a.size) && xdr_int(x, &a.name_count) &&
             inline_entries(x, a.names, a.name_count, 10, sizeof a.names[0], name_proc) &&
             older_ints(x, a.tail, 3);
    }
    case 103: {
      auto& a = o->notes;
      void* texts = a.texts;
      bool ok = xdr_int(x, &a.value) && overlay_at(x, &a.at) && xdr_int(x, &a.first) &&
                xdr_int(x, &a.second) &&
                xdr_pointer(x, reinterpret_cast<char**>(&a.mark), sizeof(ZelOverlayMark),
                            reinterpret_cast<xdrproc_t>(mark_proc)) &&
                xdr_ZelSelRefs(x, &a.refs) && older_doubles(x, a.sizes, 2) &&
                xdr_int(x, &a.count) &&
                counted_block(x, &texts, a.count, sizeof(ZelOverlayTexts), texts_proc);
      a.texts = static_cast<ZelOverlayTexts*>(texts);
      return ok && xdr_ZelMatrix(x, a.matrix);
    }
    case 104: {
      auto& a = o->ids;
      void* items = a.items;
      bool ok = xdr_wchar_buf(x, a.name, 32) && xdr_int(x, &a.count) &&
                counted_block(x, &items, a.count, sizeof(ZelOverlayIds), ids_proc);
      a.items = static_cast<ZelOverlayIds*>(items);
      return ok && xdr_int(x, &a.last);
    }
    default:
      return false;
  }
}

}  // namespace

int xdr_ZelSelection(XDR* xdrs, ZelSelection* s) {
  return older_done(handles(xdrs, &s->owner, 1) && handles(xdrs, &s->item, 1) &&
                    older_ints(xdrs, s->path, 25) && xdr_double(xdrs, &s->param) &&
                    xdr_int(xdrs, &s->kind) && handles(xdrs, s->handles, 4) &&
                    older_ints(xdrs, s->flags, 3) && handles(xdrs, &s->view, 1) &&
                    older_doubles(xdrs, s->point, 3) && older_doubles(xdrs, s->uv, 2) &&
                    xdr_double(xdrs, &s->depth) && handles(xdrs, &s->window, 1) &&
                    xdr_int(xdrs, &s->tail));
}

int xdr_ZelSelRefs(XDR* xdrs, ZelSelRefs* refs) {
  void* items = refs->refs;
  bool ok = sel_ref_proc(xdrs, &refs->first) && xdr_int(xdrs, &refs->count) &&
            counted_block(xdrs, &items, refs->count, sizeof(ZelSelRef), sel_ref_proc);
  refs->refs = static_cast<ZelSelRef*>(items);
  return older_done(ok && xdr_double(xdrs, &refs->value) && xdr_int(xdrs, &refs->flag));
}

int xdr_Zeldtl_overlay(XDR* xdrs, Zeldtl_overlay* overlay) {
  int32_t type = overlay->head.type;
  int32_t word = overlay->head.word;
  if (!xdr_int(xdrs, &type) || !xdr_int(xdrs, &word)) return xdr_zeldev_fail();
  if (type < 100 || type > 104) {
    if (decoding(xdrs)) overlay->head = {type, word};
    older_report(xdrs, "xdr_Zeldtl_overlay : invalid type %d\n", type);
    return 1;
  }
  bool ok = overlay_arm(xdrs, overlay, type);
  // The arm's own type was read over the one that chose it: the layout
  // used must stay the one the record names.
  if (decoding(xdrs) && (!ok || overlay->head.type != type)) {
    overlay->head.type = type;
    if (type == 102) overlay->marks.count = overlay->marks.name_count = 0;
    XDR freer{};
    freer.x_op = XDR_FREE;
    overlay_arm(&freer, overlay, type);
    return xdr_zeldev_fail();
  }
  return older_done(ok);
}

// ---- application data ----------------------------------------------------------

namespace {

constexpr int kAppdNameMax = 32;

// 1 and 2 optional numbers, 3 a wide string, 4 and 7 bytes counted again;
// false with *known 0 for other types.
bool appd_value(XDR* x, int type, int32_t length, ZelAppdValue* v, bool* known) {
  *known = true;
  switch (type) {
    case 1:
      return xdr_pointer(x, reinterpret_cast<char**>(&v->i_val), sizeof(int32_t),
                         reinterpret_cast<xdrproc_t>(xdr_int)) != 0;
    case 2:
      return xdr_pointer(x, reinterpret_cast<char**>(&v->d_val), sizeof(double),
                         reinterpret_cast<xdrproc_t>(xdr_double)) != 0;
    case 3:
      return xdr_wstring(x, &v->wtext) != 0;
    case 4:
    case 7: {
      if (length < 0 || length > ZEL_XDR_ARRAY_MAX_BYTES) return false;
      u_int n = static_cast<u_int>(length);
      if (!xdr_bytes(x, &v->bytes, &n, static_cast<u_int>(ZEL_XDR_ARRAY_MAX_BYTES))) return false;
      // The bytes' own count repeats the length field.
      return freeing(x) || n == static_cast<u_int>(length);
    }
    default:
      *known = false;
      return true;
  }
}

}  // namespace

int xdr_appd_read_data_out(XDR* xdrs, ZelAppdReadOut* out) {
  if (!xdr_int(xdrs, &out->type) || !xdr_int(xdrs, &out->length)) return xdr_zeldev_fail();
  bool known = true;
  if (!appd_value(xdrs, out->type, out->length, &out->value, &known)) return xdr_zeldev_fail();
  if (!known) older_report(xdrs, "xdr_appd_read_data_out: Invalid type %d\n", out->type);
  return older_done(xdr_int(xdrs, &out->status));
}

int xdr_appd_create_data_out(XDR* xdrs, ZelAppdCreateOut* out) {
  if (!xdr_opaque_handle(xdrs, &out->owner) ||
      !xdr_char_str_alloc(xdrs, &out->class_name, kAppdNameMax) || !xdr_int(xdrs, &out->first) ||
      !xdr_int(xdrs, &out->second) || !xdr_char_str_alloc(xdrs, &out->slot_name, kAppdNameMax) ||
      !xdr_int(xdrs, &out->type) || !xdr_int(xdrs, &out->length)) {
    return xdr_zeldev_fail();
  }
  bool known = true;
  if (!appd_value(xdrs, out->type, out->length, &out->value, &known)) return xdr_zeldev_fail();
  if (!known) older_report(xdrs, "xdr_appd_create_data_out: Invalid type %d\n", out->type);
  return 1;
}

// ---- small records of the older calls ------------------------------------------

namespace {

constexpr int kMsgStatusFrom = 159515;
constexpr int kIdsMax = 25;
constexpr int kFileNameMax = 100000;

}  // namespace

int xdr_ZelIntVector(XDR* xdrs, int32_t* array, int n, int maximum) {
  if (n < 0 || n > maximum) return xdr_zeldev_fail();
  return older_done(older_ints(xdrs, array, n));
}

int xdr_ZelFemValue(XDR* xdrs, ZelFemValue* value) {
  u_char flag = value->flag;
  bool ok = xdr_u_char(xdrs, &flag) && xdr_double(xdrs, &value->value);
  if (decoding(xdrs)) value->flag = flag;
  return older_done(ok);
}

int xdr_ZelCablePoints(XDR* xdrs, double (*points)[3]) {
  return older_done(older_doubles(xdrs, points[0], 3) && older_doubles(xdrs, points[1], 3));
}

int xdr_ZelGtolRefValue(XDR* xdrs, ZelIntDouble* value) {
  return older_done(xdr_int(xdrs, &value->id) && xdr_double(xdrs, &value->value));
}
int xdr_ZelFemIdValue(XDR* xdrs, ZelIntDouble* value) { return xdr_ZelGtolRefValue(xdrs, value); }

int xdr_ZelPlotterInit(XDR* xdrs, int32_t* values) { return older_done(older_ints(xdrs, values, 6)); }
int xdr_ZelObjTriple(XDR* xdrs, int32_t* values) { return older_done(older_ints(xdrs, values, 3)); }
int xdr_ZelFeatTriple(XDR* xdrs, int32_t* values) { return xdr_ZelObjTriple(xdrs, values); }
int xdr_ZelObjSeven(XDR* xdrs, int32_t* values) { return older_done(older_ints(xdrs, values, 7)); }
int xdr_ZelIntArg(XDR* xdrs, int32_t* value) { return older_done(xdr_int(xdrs, value) != 0); }
int xdr_ZelFeatInfoFlags(XDR* xdrs, int32_t* values) { return xdr_ZelObjTriple(xdrs, values); }
int xdr_ZelFeatInfoDescr(XDR* xdrs, int32_t* values) { return xdr_ZelObjTriple(xdrs, values); }

int xdr_ZelMsgFileStatus(XDR* xdrs, int32_t* status) {
  if (direct_release(xdrs) < kMsgStatusFrom) return 1;
  return older_done(xdr_int(xdrs, status) != 0);
}

int xdr_ZelFeatInfoNames(XDR* xdrs, ZelFeatInfoNames* names) {
  return older_done(xdr_int(xdrs, &names->id) && xdr_wchar_buf(xdrs, names->first, 32) &&
                    xdr_wchar_buf(xdrs, names->second, 32));
}

int xdr_ZelGroupNamedValue(XDR* xdrs, ZelGroupNamedValue* value) {
  return older_done(xdr_ZelPath(xdrs, value->name) && xdr_int(xdrs, &value->type) &&
                    xdr_double(xdrs, &value->value) && xdr_int(xdrs, &value->flag));
}

int xdr_ZelIdVector(XDR* xdrs, ZelIdVector* vector) {
  if (freeing(xdrs)) return 1;
  int32_t count = vector->count;
  if (!xdr_int(xdrs, &vector->value) || !xdr_int(xdrs, &count) ||
      !xdr_ZelIntVector(xdrs, vector->ids, count, kIdsMax)) {
    return xdr_zeldev_fail();
  }
  vector->count = count;
  return 1;
}

int xdr_ZelGroupMember(XDR* xdrs, ZelGroupMember* member) {
  if (freeing(xdrs)) return 1;
  int32_t count = member->count;
  if (!xdr_ZelPath(xdrs, member->name) || !xdr_opaque_handle(xdrs, &member->owner) ||
      !xdr_int(xdrs, &member->value) || !xdr_int(xdrs, &count) ||
      !xdr_ZelIntVector(xdrs, member->ids, count, kIdsMax)) {
    return xdr_zeldev_fail();
  }
  member->count = count;
  return older_done(xdr_int(xdrs, &member->flag) != 0);
}

int xdr_ZelDouble1(XDR* xdrs, double* value) { return older_done(xdr_double(xdrs, value) != 0); }

int xdr_ZelFemNameValue(XDR* xdrs, ZelFemNameValue* value) {
  return older_done(xdr_ZelPath(xdrs, value->name) && xdr_double(xdrs, &value->value));
}

int xdr_ZelFemPair(XDR* xdrs, double* pair) { return older_done(older_doubles(xdrs, pair, 2)); }

int xdr_ZelFemOrient(XDR* xdrs, ZelFemOrient* orient) {
  return older_done(xdr_double(xdrs, &orient->angle) && older_doubles(xdrs, orient->first, 3) &&
                    older_doubles(xdrs, orient->second, 3));
}

int xdr_ZelModelGeomEdges(XDR* xdrs, ZelCountedInts* edges) {
  if (!xdr_int(xdrs, &edges->count)) return xdr_zeldev_fail();
  if (edges->count <= 0) return 1;
  void* ids = edges->ids;
  auto* count = reinterpret_cast<uint32_t*>(&edges->count);
  bool ok = xdr_array_vrq_counted(xdrs, &ids, count, 4, zel_xdr_int) != 0;
  edges->ids = static_cast<int32_t*>(ids);
  return older_done(ok && *count <= INT32_MAX);
}

int xdr_ZelFileInfo(XDR* xdrs, ZelFileInfo* info) {
  return older_done(xdr_char_str_alloc(xdrs, &info->name, kFileNameMax) &&
                    xdr_int(xdrs, &info->kind) && handles(xdrs, info->handles, 3));
}

int xdr_ZelTextAttributes(XDR* xdrs, ZelTextAttributes* attributes) {
  return older_done(xdr_int(xdrs, &attributes->font) && older_doubles(xdrs, attributes->values, 4));
}

int xdr_zelmenu_dbms_file(XDR* xdrs, zelmenu_dbms_file* file) {
  return older_done(xdr_wchar_buf(xdrs, file->name, 80) && xdr_wchar_buf(xdrs, file->type, 10));
}

int xdr_ZelMassProperty(XDR* xdrs, ZelMassProperty* mass) {
  bool ok = older_doubles(xdrs, mass->values, 4) && older_doubles(xdrs, mass->center, 3) &&
            older_doubles(xdrs, &mass->inertia[0][0], 9);
  if (ok && direct_release(xdrs) > 0) {
    ok = older_doubles(xdrs, &mass->principal[0][0], 9) && older_doubles(xdrs, &mass->axes[0][0], 9) &&
         older_doubles(xdrs, mass->moments, 3) && older_doubles(xdrs, &mass->radii[0][0], 9);
  }
  return older_done(ok);
}
