// Surface shapes and records with their contours, built, read and freed on
// the client side, and the small helpers of geometry records.
#include <cstdint>
#include <cstring>

#include "rtlcore/memmgr.h"
#include "rtlcore/xar.h"
#include "zelapi/zel_local.h"
#include "zelentries/zel_geometry_v1.h"
#include "zelentries/zel_surfacedata.h"
#include "entries_arrays.h"

namespace {

int surface_stamp = 0;

using zelent::array_copy;
using zelent::array_count;
using zelent::array_free;

void put_frame(ZelFrame frame, const double* e1, const double* e2, const double* e3,
               const double* origin) {
  const double* v[4] = {e1, e2, e3, origin};
  for (int i = 0; i < 4; ++i) {
    if (v[i] != nullptr)
      std::memcpy(frame[i], v[i], 3 * sizeof(double));
    else
      std::memset(frame[i], 0, 3 * sizeof(double));
  }
}

void get_frame(const ZelFrame frame, double* e1, double* e2, double* e3, double* origin) {
  double* v[4] = {e1, e2, e3, origin};
  for (int i = 0; i < 4; ++i)
    if (v[i] != nullptr) std::memcpy(v[i], frame[i], 3 * sizeof(double));
}

template <typename T>
void out(const T& value, T* to) {
  if (to != nullptr) *to = value;
}

// More control points than an API array of points may hold: points and
// weights are huge arrays (the fields hold their page lists), as the
// marshalling carries them.
bool huge_points(int count) { return count > xar_max_count(static_cast<int>(sizeof(ZelPoint3))); }

// A page-by-page copy of a huge array (null for null).
void* huge_copy(const void* pages) {
  if (pages == nullptr) return nullptr;
  void* copy = nullptr;
  har_cpy(&pages, &copy);
  return copy;
}

// Control points handed in as a huge array of exactly `count` points are
// laid out afresh in pages of 100 points; any other huge array is copied
// page by page.
void* huge_points_copy(const void* pages, int count) {
  if (har_count(&pages) != count) return huge_copy(pages);
  void* copy = har_alloc(static_cast<int>(sizeof(ZelPoint3)), 100);
  if (copy == nullptr) return nullptr;
  for (int i = 0; i < count;) {
    int page = 0, slot = 0;
    const void* at = har_access(&pages, i, &page, &slot);
    int run = xar_count(&static_cast<void* const*>(pages)[page]) - slot;
    har_append(&copy, run, at);
    i += run;
  }
  return copy;
}

// The curve a revolution or tabulated cylinder (or, with points, a ruled
// surface) can hold.
int surface_curve_check(const ZelCurve* curve, bool points_too) {
  int type = 0;
  if (curve == nullptr || ZelCurvedataTypeGet(curve, &type) != ZEL_TK_NO_ERROR)
    return ZEL_TK_BAD_SRF_CRV;
  switch (type) {
    case 2:
    case 3:
    case 30:
    case 12:
      return ZEL_TK_NO_ERROR;
    case 19:
      return zel_bspline_inner_knot_check(curve) == ZEL_TK_NO_ERROR ? ZEL_TK_NO_ERROR
                                                                     : ZEL_TK_BSPL_MULTI_INNER_KNOTS;
    case 1:
      return points_too ? ZEL_TK_NO_ERROR : ZEL_TK_BAD_SRF_CRV;
    default:
      return ZEL_TK_BAD_SRF_CRV;
  }
}

int one_curve_shape(const double* e1, const double* e2, const double* e3, const double* origin,
                    const ZelCurve* curve, ZelSurfaceShape* shape) {
  if (shape == nullptr || curve == nullptr) return ZEL_TK_BAD_INPUTS;
  int status = surface_curve_check(curve, false);
  if (status == ZEL_TK_BAD_SRF_CRV) return status;
  put_frame(shape->ruled.frame, e1, e2, e3, origin);
  std::memcpy(static_cast<void*>(&shape->ruled.first), curve, sizeof(ZelCurve));
  return status;
}

int one_curve_get(const ZelSurfaceShape* shape, double* e1, double* e2, double* e3, double* origin,
                  ZelCurve* curve) {
  if (shape == nullptr) return ZEL_TK_BAD_INPUTS;
  get_frame(shape->ruled.frame, e1, e2, e3, origin);
  if (curve != nullptr) std::memcpy(static_cast<void*>(curve), &shape->ruled.first, sizeof(ZelCurve));
  return ZEL_TK_NO_ERROR;
}

// One direction of a B-spline surface checked as a B-spline curve:
// degree (-2 ends the build, -41 remembered), order (-2 ends), end knots
// (-42) and inner knots (-43).
int direction_check(int degree, const double* knots, int* unsuitable, int* inner, int* ends) {
  int count = array_count(knots);
  if (knots == nullptr || count < 0) return ZEL_TK_BAD_INPUTS;
  ZelCurve probe{};
  probe.nurbs.type = 19;
  probe.nurbs.degree = degree;
  probe.nurbs.knot_count = count;
  probe.nurbs.knots = const_cast<double*>(knots);
  int d = zel_bspline_degree_check(&probe);
  if (d == ZEL_TK_BAD_INPUTS) return d;
  if (d == ZEL_TK_BSPL_UNSUITABLE_DEGREE) *unsuitable = 1;
  if (zel_bspline_knot_order_check(&probe) != ZEL_TK_NO_ERROR) return ZEL_TK_BAD_INPUTS;
  if (zel_bspline_end_knot_check(&probe) != ZEL_TK_NO_ERROR) *ends = 1;
  if (zel_bspline_inner_knot_check(&probe) != ZEL_TK_NO_ERROR) *inner = 1;
  return ZEL_TK_NO_ERROR;
}

ZelSurfaceListItem* copy_contours(const ZelSurfaceListItem* contours, int* status) {
  *status = ZEL_TK_NO_ERROR;
  int count = array_count(contours);
  if (count < 0) {
    *status = ZEL_TK_BAD_INPUTS;
    return nullptr;
  }
  if (contours == nullptr) return nullptr;
  ZelSurfaceListItem* copy = array_copy(contours);
  if (copy == nullptr) {
    *status = ZEL_TK_OUT_OF_MEMORY;
    return nullptr;
  }
  // Each contour owns its ids: the copy gets ids of its own.
  for (int i = 0; i < count; ++i) copy[i].ids = array_copy(contours[i].ids);
  return copy;
}

int free_contours(ZelSurfaceListItem*& contours) {
  int count = array_count(contours);
  if (count < 0) return ZEL_TK_BAD_INPUTS;
  for (int i = 0; i < count; ++i)
    if (int s = zel_contour_contents_free(&contours[i])) return s;
  array_free(contours);
  return ZEL_TK_NO_ERROR;
}

}  // namespace

// ---- shapes ----

int ZelPlanedataBuild(const double e1[3], const double e2[3], const double e3[3],
                      const double origin[3], ZelSurfaceShapedata* shape) {
  if (shape == nullptr) return ZEL_TK_BAD_INPUTS;
  put_frame(shape->plane.frame, e1, e2, e3, origin);
  return ZEL_TK_NO_ERROR;
}

int ZelPlanedataGet(const ZelSurfaceShapedata* shape, double e1[3], double e2[3], double e3[3],
                    double origin[3]) {
  if (shape == nullptr) return ZEL_TK_BAD_INPUTS;
  get_frame(shape->plane.frame, e1, e2, e3, origin);
  return ZEL_TK_NO_ERROR;
}

int ZelCylinderdataBuild(const double e1[3], const double e2[3], const double e3[3],
                         const double origin[3], double radius, ZelSurfaceShapedata* shape) {
  if (shape == nullptr) return ZEL_TK_BAD_INPUTS;
  put_frame(shape->revolved.frame, e1, e2, e3, origin);
  shape->revolved.first = radius;
  return ZEL_TK_NO_ERROR;
}

int ZelCylinderdataGet(const ZelSurfaceShapedata* shape, double e1[3], double e2[3],
                       double e3[3], double origin[3], double* radius) {
  if (shape == nullptr) return ZEL_TK_BAD_INPUTS;
  get_frame(shape->revolved.frame, e1, e2, e3, origin);
  out(shape->revolved.first, radius);
  return ZEL_TK_NO_ERROR;
}

int ZelConedataBuild(const double e1[3], const double e2[3], const double e3[3],
                     const double origin[3], double alpha, ZelSurfaceShapedata* shape) {
  return ZelCylinderdataBuild(e1, e2, e3, origin, alpha, shape);
}

int ZelConedataGet(const ZelSurfaceShapedata* shape, double e1[3], double e2[3], double e3[3],
                   double origin[3], double* alpha) {
  return ZelCylinderdataGet(shape, e1, e2, e3, origin, alpha);
}

int ZelTorusdataBuild(const double e1[3], const double e2[3], const double e3[3],
                      const double origin[3], double radius1, double radius2,
                      ZelSurfaceShapedata* shape) {
  if (shape == nullptr) return ZEL_TK_BAD_INPUTS;
  put_frame(shape->revolved.frame, e1, e2, e3, origin);
  shape->revolved.first = radius1;
  shape->revolved.second = radius2;
  return ZEL_TK_NO_ERROR;
}

int ZelTorusdataGet(const ZelSurfaceShapedata* shape, double e1[3], double e2[3], double e3[3],
                    double origin[3], double* radius1, double* radius2) {
  if (shape == nullptr) return ZEL_TK_BAD_INPUTS;
  get_frame(shape->revolved.frame, e1, e2, e3, origin);
  out(shape->revolved.first, radius1);
  out(shape->revolved.second, radius2);
  return ZEL_TK_NO_ERROR;
}

int ZelSrfrevdataBuild(const double e1[3], const double e2[3], const double e3[3],
                       const double origin[3], const ZelCurvedata* curve, ZelSurfaceShapedata* shape) {
  return one_curve_shape(e1, e2, e3, origin, curve, shape);
}

int ZelSrfrevdataGet(const ZelSurfaceShapedata* shape, double e1[3], double e2[3], double e3[3],
                     double origin[3], ZelCurvedata* curve) {
  return one_curve_get(shape, e1, e2, e3, origin, curve);
}

int ZelTabcyldataBuild(const double e1[3], const double e2[3], const double e3[3],
                       const double origin[3], const ZelCurvedata* curve, ZelSurfaceShapedata* shape) {
  return one_curve_shape(e1, e2, e3, origin, curve, shape);
}

int ZelTabcyldataGet(const ZelSurfaceShapedata* shape, double e1[3], double e2[3], double e3[3],
                     double origin[3], ZelCurvedata* curve) {
  return one_curve_get(shape, e1, e2, e3, origin, curve);
}

int ZelRulsrfdataBuild(const double e1[3], const double e2[3], const double e3[3],
                       const double origin[3], const ZelCurvedata* curve_1,
                       const ZelCurvedata* curve_2, ZelSurfaceShapedata* shape) {
  if (shape == nullptr || curve_1 == nullptr || curve_2 == nullptr) return ZEL_TK_BAD_INPUTS;
  int s1 = surface_curve_check(curve_1, true);
  int s2 = surface_curve_check(curve_2, true);
  if (s1 == ZEL_TK_BAD_SRF_CRV || s2 == ZEL_TK_BAD_SRF_CRV) return ZEL_TK_BAD_SRF_CRV;
  if ((curve_1->type & 0xFF) == 1 && (curve_2->type & 0xFF) == 1) return ZEL_TK_BAD_SRF_CRV;
  put_frame(shape->ruled.frame, e1, e2, e3, origin);
  std::memcpy(static_cast<void*>(&shape->ruled.first), curve_1, sizeof(ZelCurve));
  std::memcpy(static_cast<void*>(&shape->ruled.second), curve_2, sizeof(ZelCurve));
  return s1 != ZEL_TK_NO_ERROR ? s1 : s2;
}

int ZelRulsrfdataGet(const ZelSurfaceShapedata* shape, double e1[3], double e2[3], double e3[3],
                     double origin[3], ZelCurvedata* curve_1, ZelCurvedata* curve_2) {
  if (shape == nullptr) return ZEL_TK_BAD_INPUTS;
  get_frame(shape->ruled.frame, e1, e2, e3, origin);
  if (curve_1 != nullptr) std::memcpy(static_cast<void*>(curve_1), &shape->ruled.first, sizeof(ZelCurve));
  if (curve_2 != nullptr) std::memcpy(static_cast<void*>(curve_2), &shape->ruled.second, sizeof(ZelCurve));
  return ZEL_TK_NO_ERROR;
}

int ZelCylsplsrfdataBuild(const double e1[3], const double e2[3], const double e3[3],
                          const double origin[3], const ZelSurfaceNurbs* spline,
                          ZelSurfaceShapedata* shape) {
  if (shape == nullptr || spline == nullptr) return ZEL_TK_BAD_INPUTS;
  put_frame(shape->framed_nurbs.frame, e1, e2, e3, origin);
  shape->framed_nurbs.nurbs = *spline;
  return ZEL_TK_NO_ERROR;
}

int ZelCylsplsrfdataGet(const ZelSurfaceShapedata* shape, double e1[3], double e2[3],
                        double e3[3], double origin[3], ZelSurfaceNurbs* spline) {
  if (shape == nullptr) return ZEL_TK_BAD_INPUTS;
  get_frame(shape->framed_nurbs.frame, e1, e2, e3, origin);
  out(shape->framed_nurbs.nurbs, spline);
  return ZEL_TK_NO_ERROR;
}

int ZelCylsplsrfdataBuild2(const double e1[3], const double e2[3], const double e3[3],
                           const double origin[3], const ZelSurfaceNurbs* spline,
                           ZelSurfaceShapedata* shape) {
  return ZelCylsplsrfdataBuild(e1, e2, e3, origin, spline, shape);
}

int ZelCylsplsrfdataGet2(const ZelSurfaceShapedata* shape, double e1[3], double e2[3],
                         double e3[3], double origin[3], ZelSurfaceNurbs* spline) {
  return ZelCylsplsrfdataGet(shape, e1, e2, e3, origin, spline);
}

int ZelFilsrfdataBuild(const ZelCurveParamPoints* pnt, const ZelCurveParamPoints* ctr,
                       const ZelCurveParamPoints* tan, ZelSurfaceShapedata* shape) {
  if (pnt == nullptr || ctr == nullptr || tan == nullptr || shape == nullptr)
    return ZEL_TK_BAD_INPUTS;
  shape->param_points[0] = *pnt;
  shape->param_points[1] = *ctr;
  shape->param_points[2] = *tan;
  return ZEL_TK_NO_ERROR;
}

int ZelFilsrfdataGet(const ZelSurfaceShapedata* shape, ZelCurveParamPoints* pnt,
                     ZelCurveParamPoints* ctr, ZelCurveParamPoints* tan) {
  if (shape == nullptr) return ZEL_TK_BAD_INPUTS;
  out(shape->param_points[0], pnt);
  out(shape->param_points[1], ctr);
  out(shape->param_points[2], tan);
  return ZEL_TK_NO_ERROR;
}

int ZelSplinesrfdataBuild(const double* const values[2], const ZelPoint3* const points[4],
                          ZelSurfaceShapedata* shape) {
  if (shape == nullptr || values == nullptr || points == nullptr) return ZEL_TK_BAD_INPUTS;
  for (int i = 0; i < 2; ++i)
    if (array_count(values[i]) < 0) return ZEL_TK_BAD_INPUTS;
  for (int i = 0; i < 4; ++i)
    if (array_count(points[i]) < 0) return ZEL_TK_BAD_INPUTS;
  ZelSurfaceArrays6& a = shape->arrays6;
  for (int i = 0; i < 2; ++i) {
    a.values[i] = array_copy(values[i]);
    a.counts[i] = array_count(values[i]);
  }
  for (int i = 0; i < 4; ++i) {
    a.points[i] = array_copy(points[i]);
    a.counts[2 + i] = array_count(points[i]);
  }
  return ZEL_TK_NO_ERROR;
}

int ZelSplinesrfdataGet(const ZelSurfaceShapedata* shape, double* values[2], ZelPoint3* points[4]) {
  if (shape == nullptr) return ZEL_TK_BAD_INPUTS;
  const ZelSurfaceArrays6& a = shape->arrays6;
  if (values != nullptr)
    for (int i = 0; i < 2; ++i) values[i] = array_copy(a.values[i]);
  if (points != nullptr)
    for (int i = 0; i < 4; ++i) points[i] = array_copy(a.points[i]);
  return ZEL_TK_NO_ERROR;
}

int ZelBsplinesrfdataBuild(const int degree[2], const double* u_knots, const double* v_knots,
                           const ZelPoint3* ctrl_points, const double* weights,
                           int num_ctrl_points, ZelSurfaceShapedata* shape) {
  if (shape == nullptr || degree == nullptr) return ZEL_TK_BAD_INPUTS;
  int unsuitable = 0, inner = 0, ends = 0;
  if (direction_check(degree[0], u_knots, &unsuitable, &inner, &ends) != ZEL_TK_NO_ERROR ||
      direction_check(degree[1], v_knots, &unsuitable, &inner, &ends) != ZEL_TK_NO_ERROR)
    return ZEL_TK_BAD_INPUTS;
  bool huge = huge_points(num_ctrl_points);
  if (num_ctrl_points < 0 || ctrl_points == nullptr ||
      (!huge && (array_count(ctrl_points) != num_ctrl_points ||
                 (weights != nullptr && array_count(weights) != num_ctrl_points))))
    return ZEL_TK_BAD_INPUTS;
  ZelSurfaceNurbs& b = shape->nurbs;
  b.degree[0] = degree[0];
  b.degree[1] = degree[1];
  b.u_knots = array_copy(u_knots);
  b.v_knots = array_copy(v_knots);
  if (huge) {
    b.points = static_cast<double(*)[3]>(huge_points_copy(ctrl_points, num_ctrl_points));
    b.weights = static_cast<double*>(huge_copy(weights));
  } else {
    b.points = array_copy(ctrl_points);
    b.weights = array_copy(weights);
  }
  b.count = num_ctrl_points;
  if (unsuitable) return ZEL_TK_BSPL_UNSUITABLE_DEGREE;
  if (inner) return ZEL_TK_BSPL_MULTI_INNER_KNOTS;
  if (ends) return ZEL_TK_BSPL_NON_STD_END_KNOTS;
  return ZEL_TK_NO_ERROR;
}

int ZelBsplinesrfdataGet(const ZelSurfaceShapedata* shape, int degree[2], double** u_knots,
                         double** v_knots, ZelPoint3** ctrl_points, double** weights,
                         int* num_ctrl_points) {
  if (shape == nullptr) return ZEL_TK_BAD_INPUTS;
  const ZelSurfaceNurbs& b = shape->nurbs;
  if (degree != nullptr) {
    degree[0] = b.degree[0];
    degree[1] = b.degree[1];
  }
  if (u_knots != nullptr) *u_knots = array_copy(b.u_knots);
  if (v_knots != nullptr) *v_knots = array_copy(b.v_knots);
  bool huge = huge_points(b.count);
  if (ctrl_points != nullptr)
    *ctrl_points = huge ? static_cast<ZelPoint3*>(huge_copy(b.points)) : array_copy(b.points);
  if (weights != nullptr)
    *weights = huge ? static_cast<double*>(huge_copy(b.weights)) : array_copy(b.weights);
  out(b.count, num_ctrl_points);
  return ZEL_TK_NO_ERROR;
}

// ---- surface records and contours ----

// The record's id: the stamp block's when the record carries the marker.
int ZelSurfacedataBuild(int type, const double uv_min[2], const double uv_max[2], int orient,
                        const ZelSurfaceShapedata* shape, int id, ZelSurfacedata* record) {
  if (record == nullptr || shape == nullptr) return ZEL_TK_BAD_INPUTS;
  std::memset(static_cast<void*>(record), 0, sizeof *record);
  record->type = type;
  if (uv_min != nullptr) std::memcpy(record->uv_min, uv_min, sizeof record->uv_min);
  if (uv_max != nullptr) std::memcpy(record->uv_max, uv_max, sizeof record->uv_max);
  record->orientation = orient;
  std::memcpy(static_cast<void*>(&record->shape), shape, sizeof record->shape);
  record->handles[0] = static_cast<uint32_t>(id);
  if (surface_stamp != 0) {
    record->marks[0] = ZEL_SURFACE_LIST_MARKER;
    record->marks[1] = id;
  }
  return ZEL_TK_NO_ERROR;
}

int ZelSurfacedataLocalGet(const ZelSurfacedata* record, int* type, double uv_min[2],
                           double uv_max[2], int* orient, ZelSurfaceShapedata* shape, int* id) {
  if (record == nullptr) return ZEL_TK_BAD_INPUTS;
  out(record->type, type);
  if (uv_min != nullptr) std::memcpy(uv_min, record->uv_min, sizeof record->uv_min);
  if (uv_max != nullptr) std::memcpy(uv_max, record->uv_max, sizeof record->uv_max);
  out(record->orientation, orient);
  if (shape != nullptr) std::memcpy(static_cast<void*>(shape), &record->shape, sizeof *shape);
  if (id != nullptr)
    *id = zel_surface_is_marked(record) ? record->marks[1] : static_cast<int>(record->handles[0]);
  return ZEL_TK_NO_ERROR;
}

int ZelSurfacedataContourArrayGet(const ZelSurfacedata* record, ZelContourdata** contours) {
  if (record == nullptr || contours == nullptr) return ZEL_TK_BAD_INPUTS;
  int status = ZEL_TK_NO_ERROR;
  *contours = copy_contours(record->list, &status);
  return status;
}

namespace {

// A marked record keeps its contour count in the stamp block too.
void srf_mark_contour_count(ZelSurfacedata* record) { zel_surface_set_marked_count(record, record->list_count); }
void srf_mark_contour_count(ZelSurfacedataV1* record) {
  if (record->marks[0] == ZEL_SURFACE_LIST_MARKER) record->marks[3] = record->list_count;
}

template <typename Record>
int srf_contours_set(Record* record, const ZelContourdata* contours) {
  if (record == nullptr || contours == nullptr) return ZEL_TK_BAD_INPUTS;
  int status = ZEL_TK_NO_ERROR;
  ZelSurfaceListItem* copy = copy_contours(contours, &status);
  if (status != ZEL_TK_NO_ERROR) return status;
  if (int s = free_contours(record->list)) {
    free_contours(copy);
    return s;
  }
  record->list = copy;
  record->list_count = array_count(copy);
  srf_mark_contour_count(record);
  return ZEL_TK_NO_ERROR;
}

}  // namespace

int zel_surfacedata_contours_set(ZelSurfacedata* record, const ZelContourdata* contours) {
  return srf_contours_set(record, contours);
}

int zel_surfacedata_contours_get_v1(const ZelSurfacedataV1* record, ZelContourdata** contours) {
  if (record == nullptr || contours == nullptr) return ZEL_TK_BAD_INPUTS;
  int status = ZEL_TK_NO_ERROR;
  *contours = copy_contours(record->list, &status);
  return status;
}

int zel_surfacedata_contours_set_v1(ZelSurfacedataV1* record, const ZelContourdata* contours) {
  return srf_contours_set(record, contours);
}

void zel_surface_stamp_set(int on) { surface_stamp = on; }
int zel_surface_stamp_get() { return surface_stamp; }

int ZelContourdataGet(const ZelContourdata* contour, int* traversal) {
  if (contour == nullptr || traversal == nullptr) return ZEL_TK_BAD_INPUTS;
  *traversal = contour->type;
  return ZEL_TK_NO_ERROR;
}

int ZelContourdataEdgeIdArrayGet(const ZelContourdata* contour, int32_t** edge_ids) {
  if (contour == nullptr || edge_ids == nullptr) return ZEL_TK_BAD_INPUTS;
  *edge_ids = contour->ids;
  return ZEL_TK_NO_ERROR;
}

int zel_contourdata_edge_ids_get(const ZelContourdata* contour, int32_t** edge_ids) {
  if (contour == nullptr || edge_ids == nullptr) return ZEL_TK_BAD_INPUTS;
  *edge_ids = array_copy(contour->ids);
  return ZEL_TK_NO_ERROR;
}

int zel_contourdata_edge_ids_set(ZelContourdata* contour, const int32_t* edge_ids) {
  if (contour == nullptr || edge_ids == nullptr || array_count(edge_ids) < 0) return ZEL_TK_BAD_INPUTS;
  int32_t* copy = array_copy(edge_ids);
  array_free(contour->ids);
  contour->ids = copy;
  return ZEL_TK_NO_ERROR;
}

int zel_contourdata_traversal_set(int traversal, ZelContourdata* contour) {
  if (contour == nullptr) return ZEL_TK_BAD_INPUTS;
  contour->type = traversal;
  return ZEL_TK_NO_ERROR;
}

// ---- allocation and freeing ----

namespace {

template <typename T>
int zeroed(T** out) {
  if (out == nullptr) return ZEL_TK_BAD_INPUTS;
  *out = static_cast<T*>(getmem_null(sizeof(T)));
  return *out != nullptr ? ZEL_TK_NO_ERROR : ZEL_TK_OUT_OF_MEMORY;
}

void free_param_points(ZelCurveParamPoints& s) {
  array_free(s.params);
  array_free(s.points);
  array_free(s.tangents);
}

void free_nurbs(ZelSurfaceNurbs& b) {
  array_free(b.u_knots);
  array_free(b.v_knots);
  if (huge_points(b.count)) {
    har_free(&b.weights);
    har_free(&b.points);
    b.weights = nullptr;
    b.points = nullptr;
  } else {
    array_free(b.weights);
    array_free(b.points);
  }
}

void free_arrays6(ZelSurfaceArrays6& a) {
  for (auto& v : a.values) array_free(v);
  for (auto& p : a.points) array_free(p);
}

}  // namespace

int zel_surfacedata_alloc(ZelSurfacedata** out_record) { return zeroed(out_record); }
int zel_shape_alloc(ZelSurfaceShapedata** out_shape) { return zeroed(out_shape); }
int zel_contour_alloc(ZelContourdata** out_contour) { return zeroed(out_contour); }

namespace {


// Both layouts hold the same arrays; the curves are each layout's own.
template <typename Shape>
int srf_shape_contents_free(int type, Shape* shape) {
  if (shape == nullptr) return ZEL_TK_BAD_INPUTS;
  switch (type) {
    case 40: free_arrays6(shape->arrays6); break;
    case 41:
      for (auto& s : shape->param_points) free_param_points(s);
      break;
    case 42: {
      int s1 = zelent::free_curve_contents(&shape->ruled.first);
      int s2 = zelent::free_curve_contents(&shape->ruled.second);
      return s1 != ZEL_TK_NO_ERROR ? s1 : s2;
    }
    case 43:
    case 44: return zelent::free_curve_contents(&shape->ruled.first);
    case 45: free_nurbs(shape->nurbs); break;
    case 48: free_nurbs(shape->framed_nurbs.nurbs); break;
    default: break;
  }
  return ZEL_TK_NO_ERROR;
}

template <typename Shape>
int srf_shape_free(int type, Shape* shape) {
  int status = srf_shape_contents_free(type, shape);
  if (status == ZEL_TK_NO_ERROR) freemem(shape);
  return status;
}

template <typename Record>
int srf_contents_free(Record* record) {
  if (record == nullptr) return ZEL_TK_BAD_INPUTS;
  int contours = free_contours(record->list);
  int shape = srf_shape_contents_free(record->type, &record->shape);
  std::memset(static_cast<void*>(record), 0, sizeof *record);
  return shape != ZEL_TK_NO_ERROR ? shape : contours;
}

template <typename Record>
int srf_free(Record* record) {
  int status = srf_contents_free(record);
  if (status == ZEL_TK_NO_ERROR) freemem(record);
  return status;
}

}  // namespace

int zel_shape_contents_free(int type, ZelSurfaceShapedata* shape) {
  return srf_shape_contents_free(type, shape);
}
int zel_shape_free(int type, ZelSurfaceShapedata* shape) { return srf_shape_free(type, shape); }
int zel_surfacedata_contents_free(ZelSurfacedata* record) { return srf_contents_free(record); }
int zel_surfacedata_free(ZelSurfacedata* record) { return srf_free(record); }

int zel_shape_contents_free_v1(int type, ZelSurfaceShapedataV1* shape) {
  return srf_shape_contents_free(type, shape);
}
int zel_shape_free_v1(int type, ZelSurfaceShapedataV1* shape) { return srf_shape_free(type, shape); }
int zel_surfacedata_contents_free_v1(ZelSurfacedataV1* record) {
  return srf_contents_free(record);
}
int zel_surfacedata_free_v1(ZelSurfacedataV1* record) { return srf_free(record); }

int zel_contour_contents_free(ZelContourdata* contour) {
  if (contour == nullptr) return ZEL_TK_BAD_INPUTS;
  if (array_count(contour->ids) < 0) return ZEL_TK_BAD_INPUTS;
  array_free(contour->ids);
  return ZEL_TK_NO_ERROR;
}

int zel_contour_free(ZelContourdata* contour) {
  int status = zel_contour_contents_free(contour);
  if (status == ZEL_TK_NO_ERROR) freemem(contour);
  return status;
}

// ---- small helpers ----

int zel_int_copy(const int* source, int* destination) {
  if (source == nullptr || destination == nullptr) return ZEL_TK_BAD_INPUTS;
  *destination = *source;
  return ZEL_TK_NO_ERROR;
}
int zel_int_copy2(const int* source, int* destination) { return zel_int_copy(source, destination); }
int zel_int_store(int value, int* destination) { return zel_int_copy(&value, destination); }
int zel_int_set(int* destination, int value) { return zel_int_copy(&value, destination); }
int zel_flag_map_a(int flag) { return flag == 1 ? 2 : 1; }
int zel_flag_map_b(int flag) { return flag == 0 ? 1 : flag == 1 ? 2 : 0; }

int zel_typed_value_set(int kind, const void* value, ZelTypedValue* typed) {
  if (value == nullptr || typed == nullptr) return ZEL_TK_BAD_INPUTS;
  typed->kind = kind;
  if (kind == 0) std::memcpy(typed->value, value, 4);
  if (kind == 1) std::memcpy(typed->value, value, 8);
  return ZEL_TK_NO_ERROR;
}

int zel_frame_copy(const ZelFrame* source, ZelFrame* destination) {
  if (source == nullptr || destination == nullptr) return ZEL_TK_BAD_INPUTS;
  std::memcpy(destination, source, sizeof(ZelFrame));
  return ZEL_TK_NO_ERROR;
}
int zel_frame_copy2(const ZelFrame* s, ZelFrame* d) { return zel_frame_copy(s, d); }
int zel_frame_copy3(const ZelFrame* s, ZelFrame* d) { return zel_frame_copy(s, d); }
int zel_frame_copy4(const ZelFrame* s, ZelFrame* d) { return zel_frame_copy(s, d); }

int zel_item_array_count(const void* items, int* count) {
  if (items == nullptr || count == nullptr) return ZEL_TK_BAD_INPUTS;
  *count = har_count(items);
  return ZEL_TK_NO_ERROR;
}

int zel_item_array_get(const void* items, int index, void* item) {
  if (items == nullptr || item == nullptr || index < 0) return ZEL_TK_BAD_INPUTS;
  if (index >= har_count(items)) return ZEL_TK_BAD_INPUTS;
  int page = 0, slot = 0;
  const void* at = har_access(items, index, &page, &slot);
  if (at == nullptr) return ZEL_TK_BAD_INPUTS;
  std::memcpy(item, at, 12);
  return ZEL_TK_NO_ERROR;
}

int zel_block_release_value(void* block) {
  if (block == nullptr) return ZEL_TK_BAD_INPUTS;
  freemem(block);
  return ZEL_TK_NO_ERROR;
}

