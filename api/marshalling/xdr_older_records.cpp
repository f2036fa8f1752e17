// Unions and nested records of the older API's records. Lists a peer sends
// (directory entries, tolerance references) are walked in a loop, not by
// recursion, so their length cannot exhaust the stack.
#include <cstdlib>
#include <cstring>

#include "coreservices/runmode.h"
#include "ctwcfun/fmt.h"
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
