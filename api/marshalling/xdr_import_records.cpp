// Import features, interface data and analysis geometry items: records of
// surfaces, edges and curves behind pointers and in huge arrays.
#include "coreservices/runmode.h"
#include "ctwcfun/fmt.h"
#include "rtlcore/xar.h"
#include "xdr_internal.h"
#include "zelapi/zel_xdr.h"
#include "zelapi/zel_xdr_composite.h"

using namespace zelxdr;

namespace {

constexpr int kSurfaceEdgesFrom = 252001271;

int import_done(bool ok) { return ok ? 1 : xdr_zeldev_fail(); }

bool imp_flag_bits(XDR* x, uint32_t* word, int first, int n) {
  for (int b = first; b < first + n; ++b) {
    uint32_t bit = (*word >> b) & 1u;
    if (!xdr_u_int(x, &bit)) return false;
    if (decoding(x)) *word = (*word & ~(1u << b)) | ((bit & 1u) << b);
  }
  return true;
}

// The elements of an extensible array own memory: released one by one
// before the array itself.
void imp_release_elements(XDR* x, void** array, int size, zel_xdr_proc element) {
  if (*array == nullptr) return;
  int count = xar_count_checked(array);
  auto* bytes = static_cast<unsigned char*>(*array);
  for (int i = 0; i < count; ++i) element(x, bytes + static_cast<size_t>(i) * size);
  if (count >= 0) xar_free(array);
  *array = nullptr;
}

// An extensible array whose elements own memory, in all three directions.
bool imp_owning_array(XDR* x, void** array, int size, zel_xdr_proc element) {
  if (freeing(x)) {
    imp_release_elements(x, array, size, element);
    return true;
  }
  return xdr_dyn_array(x, array, size, element, -1) != 0;
}

int imp_ends_proc(XDR* x, void* block) {
  auto* d = static_cast<double*>(block);
  for (int i = 0; i < 4; ++i) {
    if (!xdr_double(x, &d[i])) return 0;
  }
  return 1;
}

int imp_curve_proc(XDR* x, void* c) { return xdr_ZelCurvedata(x, static_cast<ZelCurve*>(c)); }
int imp_surface_proc(XDR* x, void* s) { return xdr_ZelSurfaceData(x, static_cast<ZelSurfaceData*>(s)); }
int imp_quilt_proc(XDR* x, void* q) { return xdr_ZelSurfacePtrArray(x, static_cast<ZelSurfacePtrArray*>(q)); }
int imp_edge_proc(XDR* x, void* e) { return xdr_ZelEdgeData(x, static_cast<ZelEdgeData*>(e)); }
int imp_named_proc(XDR* x, void* n) { return xdr_ZelNamedGeomitem(x, static_cast<ZelNamedGeomitem*>(n)); }
int imp_intf_proc(XDR* x, void* d) { return xdr_ZelIntfData(x, static_cast<ZelIntfData*>(d)); }

int imp_surface_edges_proc(XDR* x, void* r) {
  auto& s = *static_cast<ZelSurfaceEdges*>(r);
  void* surface = s.surface;
  void* edges = s.edges;
  bool ok = xdr_pointer_zeroed(x, &surface, sizeof(ZelSurfaceData), imp_surface_proc) &&
            imp_owning_array(x, &edges, sizeof(ZelEdgeData), imp_edge_proc);
  s.surface = static_cast<ZelSurfaceData*>(surface);
  s.edges = static_cast<ZelEdgeData*>(edges);
  return ok ? 1 : 0;
}

// Elements of an analysis item's array: a pointer slot or four points.
int imp_surface_slot(XDR* x, void* slot) {
  return xdr_pointer_zeroed(x, static_cast<void**>(slot), sizeof(ZelSurfaceData), imp_surface_proc);
}
int imp_surface_edges_slot(XDR* x, void* slot) {
  return xdr_pointer_zeroed(x, static_cast<void**>(slot), sizeof(ZelSurfaceEdges),
                            imp_surface_edges_proc);
}
int imp_curve_slot(XDR* x, void* slot) {
  return xdr_pointer_zeroed(x, static_cast<void**>(slot), sizeof(ZelCurve), imp_curve_proc);
}
int imp_quilt_slot(XDR* x, void* slot) {
  return xdr_pointer_zeroed(x, static_cast<void**>(slot), sizeof(ZelSurfacePtrArray), imp_quilt_proc);
}
int imp_points_element(XDR* x, void* p) { return xdr_ZelPointSet4(x, static_cast<double(*)[3]>(p)); }

}  // namespace

int xdr_ZelFlags3(XDR* xdrs, uint32_t* flags) { return import_done(imp_flag_bits(xdrs, flags, 0, 3)); }

int xdr_ZelEdgeData(XDR* xdrs, ZelEdgeData* edge) {
  void* ends = edge->uv_ends;
  bool ok = xdr_int(xdrs, &edge->id) && xdr_int(xdrs, &edge->surfaces[0]) &&
            xdr_int(xdrs, &edge->surfaces[1]) && xdr_int(xdrs, &edge->directions[0]) &&
            xdr_int(xdrs, &edge->directions[1]) &&
            xdr_dyn_array(xdrs, &ends, sizeof(double[2][2]), imp_ends_proc, -1);
  edge->uv_ends = static_cast<double(*)[2][2]>(ends);
  for (ZelCurve*& curve : edge->curves) {
    void* slot = curve;
    ok = ok && xdr_pointer_zeroed(xdrs, &slot, sizeof(ZelCurve), imp_curve_proc);
    curve = static_cast<ZelCurve*>(slot);
  }
  return import_done(ok);
}

int xdr_ZelIntfData(XDR* xdrs, ZelIntfData* data) {
  bool ok = xdr_int(xdrs, &data->type) && xdr_double(xdrs, &data->accuracy);
  for (auto& corner : data->outline) {
    ok = ok && xdr_double(xdrs, &corner[0]) && xdr_double(xdrs, &corner[1]);
  }
  ok = ok && xdr_growable_array(xdrs, &data->surfaces, sizeof(ZelSurfaceData), imp_surface_proc, -1);
  ok = ok && xdr_growable_array(xdrs, &data->quilts, sizeof(ZelSurfacePtrArray), imp_quilt_proc, -1);
  ok = ok && xdr_growable_array(xdrs, &data->edges, sizeof(ZelEdgeData), imp_edge_proc, -1);
  ok = ok && xdr_growable_array(xdrs, &data->items, sizeof(ZelNamedGeomitem), imp_named_proc, -1);
  return import_done(ok);
}

int xdr_ZelImportSource(XDR* xdrs, ZelImportSource* source) {
  if (!xdr_int(xdrs, &source->type)) return xdr_zeldev_fail();
  if (source->type == 1 || source->type == -1) {
    void* data = source->data;
    int ok = xdr_pointer_zeroed(xdrs, &data, sizeof(ZelIntfData), imp_intf_proc);
    source->data = static_cast<ZelIntfData*>(data);
    return import_done(ok != 0);
  }
  return import_done(xdr_wstring(xdrs, &source->file) != 0);
}

int xdr_ZelImportRedefine(XDR* xdrs, ZelImportRedefine* redefine) {
  if (!xdr_int(xdrs, &redefine->type)) return xdr_zeldev_fail();
  switch (redefine->type) {
    case 0:
      return import_done(imp_flag_bits(xdrs, &redefine->flags, 0, 3));
    case 1:
      return xdr_ZelImportSource(xdrs, &redefine->source);
    default:
      return 1;
  }
}

int xdr_ZelAnalysisGeomitem(XDR* xdrs, ZelAnalysisGeomitem* item) {
  if (!xdr_wchar_str_new(xdrs, item->name) || !xdr_int(xdrs, &item->kind) ||
      !xdr_int(xdrs, &item->type)) {
    return xdr_zeldev_fail();
  }
  int present = !decoding(xdrs) && item->items != nullptr ? 1 : 0;
  if (!xdr_int(xdrs, &present)) return xdr_zeldev_fail();
  if (present == 0) {
    if (decoding(xdrs)) item->items = nullptr;
    return 1;
  }
  zel_xdr_proc element = nullptr;
  int size = sizeof(void*);
  switch (item->type) {
    case 5:
    case 176:
      element = direct_release(xdrs) >= kSurfaceEdgesFrom ? imp_surface_edges_slot : imp_surface_slot;
      break;
    case 21: case 62: case 66: case 180:
      element = imp_curve_slot;
      break;
    case 25:
      element = imp_points_element;
      size = sizeof(double[4][3]);
      break;
    case 57:
      element = imp_quilt_slot;
      break;
    default:
      if (!freeing(xdrs) && get_run_mode() != 0) {
        fmt_print("xdr_ZelAnalysisGeomitem: Unknown entity type %d\n", item->type);
      }
      return 1;
  }
  return import_done(imp_owning_array(xdrs, &item->items, size, element));
}

int xdr_ZelImportfeatData(XDR* xdrs, ZelImportfeatData* data) {
  return import_done(xdr_int(xdrs, &data->type) && xdr_wchar_str_new(xdrs, data->name) &&
                     xdr_opaque_handle(xdrs, &data->owner) && imp_flag_bits(xdrs, &data->flags, 0, 3));
}

int xdr_ZelIntfFlags(XDR* xdrs, ZelIntfFlags* flags) {
  return import_done(imp_flag_bits(xdrs, &flags->flags, 0, 3) && xdr_int(xdrs, &flags->first) &&
                     xdr_int(xdrs, &flags->second));
}

int xdr_ZelIntfCounts(XDR* xdrs, ZelIntfCounts* counts) {
  bool ok = true;
  for (int32_t& c : counts->counts) ok = ok && xdr_int(xdrs, &c);
  return import_done(ok && xdr_double(xdrs, &counts->first) && xdr_double(xdrs, &counts->second) &&
                     xdr_int(xdrs, &counts->last));
}

int xdr_ZelImportCreateOpts(XDR* xdrs, ZelImportCreateOpts* options) {
  bool ok = imp_flag_bits(xdrs, &options->words[0], 0, 1) && imp_flag_bits(xdrs, &options->words[1], 0, 4) &&
            imp_flag_bits(xdrs, &options->words[2], 0, 2);
  for (int32_t& e : options->enums) ok = ok && xdr_int(xdrs, &e);
  return import_done(ok && imp_flag_bits(xdrs, &options->last, 0, 1));
}
