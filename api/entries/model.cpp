// The model's geometry: surfaces, quilts, edges and named items in huge
// arrays, and the request that asks for it.
#include <cstdint>
#include <cstring>

#include "rtlcore/memmgr.h"
#include "rtlcore/xar.h"
#include "zelapi/zel_local.h"
#include "zelentries/zel_geometry_v1.h"
#include "zelentries/zel_surfacedata.h"
#include "zelmarshal/zel_xdr_older.h"
#include "entries_arrays.h"

namespace {

constexpr int kItemNameChars = 32;
constexpr int kRequestNameChars = 260;
constexpr int kGroupGrowth = 100;

int model_count(void* const& group) { return group != nullptr ? har_count(&group) : 0; }

template <typename T>
int model_get(void* const& group, int index, T** item) {
  if (item == nullptr) return ZEL_TK_BAD_INPUTS;
  if (index < 0 || index >= model_count(group)) return ZEL_TK_BAD_INPUTS;
  int page = 0, slot = 0;
  const void* at = har_access(&group, index, &page, &slot);
  if (at == nullptr) return ZEL_TK_BAD_INPUTS;
  auto* copy = static_cast<T*>(getmem_null(sizeof(T)));
  if (copy == nullptr) return ZEL_TK_OUT_OF_MEMORY;
  std::memcpy(static_cast<void*>(copy), at, sizeof(T));
  *item = copy;
  return ZEL_TK_NO_ERROR;
}

template <typename T>
int model_add(void*& group, const T* item) {
  if (item == nullptr) return ZEL_TK_BAD_INPUTS;
  if (group == nullptr) {
    group = har_alloc(sizeof(T), kGroupGrowth);
    if (group == nullptr) return ZEL_TK_OUT_OF_MEMORY;
  }
  har_append(&group, 1, item);
  return ZEL_TK_NO_ERROR;
}

// Frees every item of a group with its contents free and then the group;
// the first failure is kept.
template <typename T>
int model_group_free(void*& group, int (*contents_free)(T*)) {
  int status = ZEL_TK_NO_ERROR;
  int count = model_count(group);
  for (int i = 0; i < count; ++i) {
    int page = 0, slot = 0;
    auto* at = static_cast<T*>(har_access(&group, i, &page, &slot));
    int s = contents_free(at);
    if (status == ZEL_TK_NO_ERROR) status = s;
  }
  har_free(&group);
  group = nullptr;
  return status;
}

int curve_copy_new(const ZelCurve* source, ZelCurve** out) {
  *out = nullptr;
  if (source == nullptr) return ZEL_TK_NO_ERROR;
  if (int s = zel_curvedata_alloc(out)) return s;
  int status = ZelCurvedataCopy(source, *out);
  if (status != ZEL_TK_NO_ERROR && status != ZEL_TK_BSPL_UNSUITABLE_DEGREE &&
      status != ZEL_TK_BSPL_NON_STD_END_KNOTS) {
    zel_curvedata_release(*out);
    *out = nullptr;
    return status;
  }
  return ZEL_TK_NO_ERROR;
}

int mdl_destroy(ZelCurve* curve) { return zel_curvedata_destroy(curve); }
int mdl_destroy(ZelCurvedataV1* curve) { return zel_curvedata_destroy_v1(curve); }

// Either layout's owned curve: destroyed, and the pointer cleared once it is.
template <typename Curve>
int curve_free(Curve*& curve) {
  if (curve == nullptr) return ZEL_TK_NO_ERROR;
  int status = mdl_destroy(curve);
  if (status == ZEL_TK_NO_ERROR) curve = nullptr;
  return status;
}

template <typename T>
int zeroed_record(T** out) {
  if (out == nullptr) return ZEL_TK_BAD_INPUTS;
  *out = static_cast<T*>(getmem_null(sizeof(T)));
  return *out != nullptr ? ZEL_TK_NO_ERROR : ZEL_TK_OUT_OF_MEMORY;
}

using zelent::array_copy;
using zelent::array_count;

}  // namespace

int zel_model_geometry_alloc(ZelModelGeometrydata** out) { return zeroed_record(out); }

#define ZEL_MODEL_GROUP(group, type, count_fn, get_fn, add_fn)                  \
  int count_fn(const ZelModelGeometrydata* model, int* count) {                     \
    if (model == nullptr || count == nullptr) return ZEL_TK_BAD_INPUTS;         \
    *count = model_count(model->group);                                         \
    return ZEL_TK_NO_ERROR;                                                     \
  }                                                                             \
  int get_fn(const ZelModelGeometrydata* model, int index, type** item) {           \
    if (model == nullptr) return ZEL_TK_BAD_INPUTS;                             \
    return model_get(model->group, index, item);                                \
  }                                                                             \
  int add_fn(ZelModelGeometrydata* model, const type* item) {                       \
    if (model == nullptr) return ZEL_TK_BAD_INPUTS;                             \
    return model_add(model->group, item);                                       \
  }

ZEL_MODEL_GROUP(surfaces, ZelSurfacedata, zel_model_surfaces_count, zel_model_surface_get,
                zel_model_surface_add)
ZEL_MODEL_GROUP(quilts, ZelQuiltdata, zel_model_quilts_count, zel_model_quilt_get,
                zel_model_quilt_add)
ZEL_MODEL_GROUP(edges, ZelEdgedata, zel_model_edges_count, zel_model_edge_get, zel_model_edge_add)
ZEL_MODEL_GROUP(named_items, ZelNamedItemdata, zel_model_items_count, zel_model_item_get,
                zel_model_item_add)
#undef ZEL_MODEL_GROUP

int zel_model_accuracy_get(const ZelModelGeometrydata* model, double* accuracy) {
  if (model == nullptr || accuracy == nullptr) return ZEL_TK_BAD_INPUTS;
  *accuracy = model->accuracy;
  return ZEL_TK_NO_ERROR;
}

int zel_model_accuracy_set(ZelModelGeometrydata* model, double accuracy) {
  if (model == nullptr) return ZEL_TK_BAD_INPUTS;
  model->accuracy = accuracy;
  return ZEL_TK_NO_ERROR;
}

int zel_model_outline_get(const ZelModelGeometrydata* model, double outline[2][3]) {
  if (model == nullptr || outline == nullptr) return ZEL_TK_BAD_INPUTS;
  std::memcpy(outline, model->outline, sizeof model->outline);
  return ZEL_TK_NO_ERROR;
}

int zel_model_outline_set(ZelModelGeometrydata* model, const double outline[2][3]) {
  if (model == nullptr || outline == nullptr) return ZEL_TK_BAD_INPUTS;
  std::memcpy(model->outline, outline, sizeof model->outline);
  return ZEL_TK_NO_ERROR;
}

int zel_model_geometry_contents_free(ZelModelGeometrydata* model) {
  if (model == nullptr) return ZEL_TK_BAD_INPUTS;
  model_group_free(model->named_items, zel_named_item_contents_free);
  int edges = model_group_free(model->edges, zel_edge_contents_free);
  int quilts = model_group_free(model->quilts, zel_quilt_contents_free);
  int surfaces = model_group_free(model->surfaces, zel_surfacedata_contents_free);
  if (edges != ZEL_TK_NO_ERROR) return edges;
  return quilts != ZEL_TK_NO_ERROR ? quilts : surfaces;
}

// The result record of the model-geometry call, released by its own
// marshalling routine.
int zeldb_model_geometry_free(ZelModelGeometry* record) {
  if (record == nullptr) return ZEL_TK_BAD_INPUTS;
  return xdr_ZelModelGeometry(zel_xdr_free_stream(), record) ? ZEL_TK_NO_ERROR : ZEL_TK_GENERAL_ERROR;
}

// ---- edges ----

int zel_edge_build(int id, const int surface_ids[2], const int edge_dirs[2],
                   const double (*uv_points)[2], const ZelCurvedata* const* uv_curves,
                   const ZelCurvedata* curve, ZelEdgedata* out) {
  if (out == nullptr || surface_ids == nullptr || edge_dirs == nullptr) return ZEL_TK_BAD_INPUTS;
  if (array_count(uv_points) < 0) return ZEL_TK_BAD_INPUTS;
  ZelEdgedata edge{};
  edge.id = id;
  for (int i = 0; i < 2; ++i) {
    edge.surface_ids[i] = surface_ids[i];
    edge.edge_dirs[i] = edge_dirs[i];
  }
  int status = ZEL_TK_NO_ERROR;
  if (uv_points != nullptr) {
    const void* source = uv_points;
    void* copy = nullptr;
    xar_cpy(&source, &copy);
    edge.uv_points = static_cast<double(*)[2]>(copy);
  }
  for (int i = 0; i < 2 && status == ZEL_TK_NO_ERROR; ++i)
    if (uv_curves != nullptr) status = curve_copy_new(uv_curves[i], &edge.uv_curve[i]);
  if (status == ZEL_TK_NO_ERROR) status = curve_copy_new(curve, &edge.curve);
  if (status != ZEL_TK_NO_ERROR) {
    zel_edge_contents_free(&edge);
    return status;
  }
  *out = edge;
  return ZEL_TK_NO_ERROR;
}

namespace {

int curve_out(const ZelCurve* held_curve, ZelCurve* buffer) {
  if (buffer == nullptr) return ZEL_TK_NO_ERROR;
  if (held_curve == nullptr) {
    std::memset(static_cast<void*>(buffer), 0, sizeof *buffer);
    buffer->type = -1;
    return ZEL_TK_NO_ERROR;
  }
  int status = ZelCurvedataCopy(held_curve, buffer);
  return status == ZEL_TK_BSPL_UNSUITABLE_DEGREE || status == ZEL_TK_BSPL_NON_STD_END_KNOTS
             ? ZEL_TK_NO_ERROR
             : status;
}

}  // namespace

int zel_edge_get(const ZelEdgedata* edge, int* id, int surface_ids[2], int edge_dirs[2],
                 double (**uv_points)[2], ZelCurvedata* uv_curves, ZelCurvedata* curve) {
  if (edge == nullptr) return ZEL_TK_BAD_INPUTS;
  if (id != nullptr) *id = edge->id;
  for (int i = 0; i < 2; ++i) {
    if (surface_ids != nullptr) surface_ids[i] = edge->surface_ids[i];
    if (edge_dirs != nullptr) edge_dirs[i] = edge->edge_dirs[i];
  }
  if (uv_points != nullptr) {
    *uv_points = nullptr;
    if (edge->uv_points != nullptr) {
      const void* source = edge->uv_points;
      void* copy = nullptr;
      xar_cpy(&source, &copy);
      *uv_points = static_cast<double(*)[2]>(copy);
    }
  }
  int status = ZEL_TK_NO_ERROR;
  for (int i = 0; i < 2 && status == ZEL_TK_NO_ERROR; ++i)
    if (uv_curves != nullptr) status = curve_out(edge->uv_curve[i], &uv_curves[i]);
  if (status == ZEL_TK_NO_ERROR) status = curve_out(edge->curve, curve);
  return status;
}

int zel_edge_alloc(ZelEdgedata** out) { return zeroed_record(out); }

namespace {

template <typename Edge>
int mdl_edge_contents_free(Edge* edge) {
  if (edge == nullptr) return ZEL_TK_BAD_INPUTS;
  void* uv = edge->uv_points;
  xar_free(&uv);
  int first = curve_free(edge->uv_curve[0]);
  int second = curve_free(edge->uv_curve[1]);
  int curve = curve_free(edge->curve);
  *edge = Edge{};
  if (curve != ZEL_TK_NO_ERROR) return curve;
  return second != ZEL_TK_NO_ERROR ? second : first;
}

template <typename Record, int (*contents_free)(Record*)>
int mdl_record_free(Record* record) {
  int status = contents_free(record);
  if (status == ZEL_TK_NO_ERROR) freemem(record);
  return status;
}

int mdl_curve_out_v1(const ZelCurvedataV1* held_curve, ZelCurvedataV1* buffer) {
  if (buffer == nullptr) return ZEL_TK_NO_ERROR;
  if (held_curve == nullptr) {
    std::memset(static_cast<void*>(buffer), 0, sizeof *buffer);
    buffer->type = -1;
    return ZEL_TK_NO_ERROR;
  }
  int status = zelent::curve_copy_v1(held_curve, buffer);
  return status == ZEL_TK_BSPL_UNSUITABLE_DEGREE || status == ZEL_TK_BSPL_NON_STD_END_KNOTS
             ? ZEL_TK_NO_ERROR
             : status;
}

}  // namespace

int zel_edge_contents_free(ZelEdgedata* edge) { return mdl_edge_contents_free(edge); }
int zel_edge_free(ZelEdgedata* edge) { return mdl_record_free<ZelEdgedata, zel_edge_contents_free>(edge); }
int zel_edge_contents_free_v1(ZelEdgedataV1* edge) { return mdl_edge_contents_free(edge); }
int zel_edge_free_v1(ZelEdgedataV1* edge) {
  return mdl_record_free<ZelEdgedataV1, zel_edge_contents_free_v1>(edge);
}

int zel_edge_get_v1(const ZelEdgedataV1* edge, int* id, int surface_ids[2], int edge_dirs[2],
                    double (**uv_points)[2], ZelCurvedataV1* uv_curves, ZelCurvedataV1* curve) {
  if (edge == nullptr) return ZEL_TK_BAD_INPUTS;
  if (id != nullptr) *id = edge->id;
  for (int i = 0; i < 2; ++i) {
    if (surface_ids != nullptr) surface_ids[i] = edge->surface_ids[i];
    if (edge_dirs != nullptr) edge_dirs[i] = edge->edge_dirs[i];
  }
  if (uv_points != nullptr) *uv_points = array_copy(edge->uv_points);
  int status = ZEL_TK_NO_ERROR;
  for (int i = 0; i < 2 && status == ZEL_TK_NO_ERROR; ++i)
    if (uv_curves != nullptr) status = mdl_curve_out_v1(edge->uv_curve[i], &uv_curves[i]);
  if (status == ZEL_TK_NO_ERROR) status = mdl_curve_out_v1(edge->curve, curve);
  return status;
}

// ---- quilts ----

int zel_quilt_surfaces_set(ZelQuiltdata* quilt, ZelSurfacedata* const* surfaces) {
  if (quilt == nullptr || surfaces == nullptr || array_count(surfaces) < 0) return ZEL_TK_BAD_INPUTS;
  const void* source = surfaces;
  void* copy = nullptr;
  xar_cpy(&source, &copy);
  if (copy == nullptr) return ZEL_TK_OUT_OF_MEMORY;
  // The quilt owned the surfaces it held before.
  int32_t id = quilt->id;
  zel_quilt_contents_free(quilt);
  quilt->id = id;
  quilt->surfaces = static_cast<ZelSurfacedata**>(copy);
  return ZEL_TK_NO_ERROR;
}

int zel_quilt_alloc(ZelQuiltdata** out) { return zeroed_record(out); }

namespace {

int mdl_surface_free(ZelSurfacedata* surface) { return zel_surfacedata_free(surface); }
int mdl_surface_free(ZelSurfacedataV1* surface) { return zel_surfacedata_free_v1(surface); }

template <typename Quilt>
int mdl_quilt_contents_free(Quilt* quilt) {
  if (quilt == nullptr) return ZEL_TK_BAD_INPUTS;
  int count = array_count(quilt->surfaces);
  if (count < 0) return ZEL_TK_BAD_INPUTS;
  int status = ZEL_TK_NO_ERROR;
  for (int i = 0; i < count; ++i) {
    auto* surface = quilt->surfaces[i];
    if (surface == nullptr) continue;
    int s = mdl_surface_free(surface);
    if (status == ZEL_TK_NO_ERROR) status = s;
  }
  void* array = quilt->surfaces;
  xar_free(&array);
  *quilt = Quilt{};
  return status;
}

}  // namespace

int zel_quilt_contents_free(ZelQuiltdata* quilt) { return mdl_quilt_contents_free(quilt); }
int zel_quilt_free(ZelQuiltdata* quilt) {
  return mdl_record_free<ZelQuiltdata, zel_quilt_contents_free>(quilt);
}
int zel_quilt_contents_free_v1(ZelQuiltdataV1* quilt) { return mdl_quilt_contents_free(quilt); }
int zel_quilt_free_v1(ZelQuiltdataV1* quilt) {
  return mdl_record_free<ZelQuiltdataV1, zel_quilt_contents_free_v1>(quilt);
}

// ---- named items ----

namespace {

bool known_kind(int kind) { return kind == 25 || kind == 62 || kind == 176; }

}  // namespace

int zel_named_item_build(int id, int kind, const char16_t* name, const ZelCurvedata* curve,
                         ZelNamedItemdata* out) {
  if (out == nullptr || curve == nullptr) return ZEL_TK_BAD_INPUTS;
  out->id = id;
  std::memset(out->name, 0, sizeof out->name);
  if (name != nullptr)
    for (int n = 0; n < kItemNameChars - 1 && name[n] != 0; ++n) out->name[n] = name[n];
  int status = ZelCurvedataCopy(curve, &out->curve);
  if (status != ZEL_TK_NO_ERROR && status != ZEL_TK_BSPL_UNSUITABLE_DEGREE &&
      status != ZEL_TK_BSPL_NON_STD_END_KNOTS)
    return status;
  if (!known_kind(kind)) return ZEL_TK_BAD_INPUTS;
  out->kind = kind;
  return ZEL_TK_NO_ERROR;
}

int zel_named_item_get(const ZelNamedItemdata* item, int* id, int* kind, char16_t* name,
                       ZelCurvedata* curve) {
  if (item == nullptr) return ZEL_TK_BAD_INPUTS;
  if (id != nullptr) *id = item->id;
  if (kind != nullptr) *kind = item->kind;
  if (name != nullptr) {
    int n = 0;
    for (; n < kItemNameChars - 1 && item->name[n] != 0; ++n) name[n] = item->name[n];
    name[n] = 0;
  }
  return curve_out(&item->curve, curve);
}

int zel_named_item_alloc(ZelNamedItemdata** out) {
  int status = zeroed_record(out);
  if (status == ZEL_TK_NO_ERROR) (*out)->kind = -1;
  return status;
}

namespace {


template <typename Item>
int mdl_named_item_contents_free(Item* item) {
  if (item == nullptr) return ZEL_TK_BAD_INPUTS;
  switch (item->kind) {
    case 62: return zelent::free_curve_contents(&item->curve);
    case 25:
    case 176:
    case -1: return ZEL_TK_NO_ERROR;
    default: return ZEL_TK_BAD_INPUTS;
  }
}

}  // namespace

int zel_named_item_contents_free(ZelNamedItemdata* item) { return mdl_named_item_contents_free(item); }
int zel_named_item_free(ZelNamedItemdata* item) {
  return mdl_record_free<ZelNamedItemdata, zel_named_item_contents_free>(item);
}
int zel_named_item_contents_free_v1(ZelNamedItemdataV1* item) {
  return mdl_named_item_contents_free(item);
}
int zel_named_item_free_v1(ZelNamedItemdataV1* item) {
  return mdl_record_free<ZelNamedItemdataV1, zel_named_item_contents_free_v1>(item);
}

// ---- the request ----

int zel_geometry_request_build(int type, const char16_t* name, ZelGeometryRequest* out) {
  switch (type) {
    case 6:
    case 7:
    case 9:
    case 20:
    case 21: return ZEL_TK_INVALID_TYPE;
    case 29: return ZEL_TK_NOT_IMPLEMENTED;
    default: break;
  }
  if (name == nullptr || out == nullptr) return ZEL_TK_BAD_INPUTS;
  out->type = type;
  if (type == 1) {
    out->name = const_cast<char16_t*>(name);
    return ZEL_TK_NO_ERROR;
  }
  auto* copy = static_cast<char16_t*>(getmem_null(kRequestNameChars * sizeof(char16_t)));
  if (copy == nullptr) return ZEL_TK_OUT_OF_MEMORY;
  for (int n = 0; n < kRequestNameChars - 1 && name[n] != 0; ++n) copy[n] = name[n];
  out->name = copy;
  return ZEL_TK_NO_ERROR;
}

int zel_geometry_request_free(ZelGeometryRequest* request) {
  if (request == nullptr) return ZEL_TK_BAD_INPUTS;
  if (request->type != 1) freemem(request->name);
  request->name = nullptr;
  return ZEL_TK_NO_ERROR;
}
