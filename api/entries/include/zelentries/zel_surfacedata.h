// Surface records as the client builds, reads and frees them without a
// session: the shapes of the surface union the marshalling carries
// (zelmarshal/zel_xdr_geometry.h), the record with its contours, and small
// helpers of geometry records. Status codes: zelapi/zel_local.h.
//
// Surface types of the shapes: 34 plane, 36 cylinder, 37 cone, 38 torus,
// 40 spline surface, 41 fillet, 42 ruled, 43 revolution, 44 tabulated
// cylinder, 45 B-spline surface, 48 cylindrical spline surface.
#pragma once

#include "zelentries/zel_curvedata.h"

using ZelSurfacedata = ZelSurfaceData;
using ZelSurfaceShapedata = ZelSurfaceShape;
/// A contour: its traversal (0 none, 1 internal, 2 external) and an API
/// array of edge ids.
using ZelContourdata = ZelSurfaceListItem;

// Shape builders take the frame (e1, e2, e3, origin; a null vector is
// stored as zeros), then their fields, then the out shape; readers skip
// null outputs. Curves, spline headers and embedded spline surfaces are
// copied as they stand: their arrays stay shared with the caller's records.
int ZelPlanedataBuild(const double e1[3], const double e2[3], const double e3[3],
                      const double origin[3], ZelSurfaceShapedata* out);
int ZelPlanedataGet(const ZelSurfaceShapedata* shape, double e1[3], double e2[3], double e3[3],
                    double origin[3]);
int ZelCylinderdataBuild(const double e1[3], const double e2[3], const double e3[3],
                         const double origin[3], double radius, ZelSurfaceShapedata* out);
int ZelCylinderdataGet(const ZelSurfaceShapedata* shape, double e1[3], double e2[3],
                       double e3[3], double origin[3], double* radius);
int ZelConedataBuild(const double e1[3], const double e2[3], const double e3[3],
                     const double origin[3], double alpha, ZelSurfaceShapedata* out);
int ZelConedataGet(const ZelSurfaceShapedata* shape, double e1[3], double e2[3], double e3[3],
                   double origin[3], double* alpha);
int ZelTorusdataBuild(const double e1[3], const double e2[3], const double e3[3],
                      const double origin[3], double radius1, double radius2,
                      ZelSurfaceShapedata* out);
int ZelTorusdataGet(const ZelSurfaceShapedata* shape, double e1[3], double e2[3], double e3[3],
                    double origin[3], double* radius1, double* radius2);
/// Curves of type 2, 3, 30, 12 or 19 (else ZEL_TK_BAD_SRF_CRV); a B-spline
/// whose inner knots lie too close gives ZEL_TK_BSPL_MULTI_INNER_KNOTS with
/// the shape filled.
int ZelSrfrevdataBuild(const double e1[3], const double e2[3], const double e3[3],
                       const double origin[3], const ZelCurvedata* curve, ZelSurfaceShapedata* out);
int ZelSrfrevdataGet(const ZelSurfaceShapedata* shape, double e1[3], double e2[3], double e3[3],
                     double origin[3], ZelCurvedata* curve);
int ZelTabcyldataBuild(const double e1[3], const double e2[3], const double e3[3],
                       const double origin[3], const ZelCurvedata* curve, ZelSurfaceShapedata* out);
int ZelTabcyldataGet(const ZelSurfaceShapedata* shape, double e1[3], double e2[3], double e3[3],
                     double origin[3], ZelCurvedata* curve);
/// Also points (type 1), but not both curves points.
int ZelRulsrfdataBuild(const double e1[3], const double e2[3], const double e3[3],
                       const double origin[3], const ZelCurvedata* curve_1,
                       const ZelCurvedata* curve_2, ZelSurfaceShapedata* out);
int ZelRulsrfdataGet(const ZelSurfaceShapedata* shape, double e1[3], double e2[3], double e3[3],
                     double origin[3], ZelCurvedata* curve_1, ZelCurvedata* curve_2);
int ZelCylsplsrfdataBuild(const double e1[3], const double e2[3], const double e3[3],
                          const double origin[3], const ZelSurfaceNurbs* spline,
                          ZelSurfaceShapedata* out);
int ZelCylsplsrfdataGet(const ZelSurfaceShapedata* shape, double e1[3], double e2[3],
                        double e3[3], double origin[3], ZelSurfaceNurbs* spline);
int ZelCylsplsrfdataBuild2(const double e1[3], const double e2[3], const double e3[3],
                           const double origin[3], const ZelSurfaceNurbs* spline,
                           ZelSurfaceShapedata* out);
int ZelCylsplsrfdataGet2(const ZelSurfaceShapedata* shape, double e1[3], double e2[3],
                         double e3[3], double origin[3], ZelSurfaceNurbs* spline);
int ZelFilsrfdataBuild(const ZelCurveParamPoints* pnt, const ZelCurveParamPoints* ctr,
                       const ZelCurveParamPoints* tan, ZelSurfaceShapedata* out);
int ZelFilsrfdataGet(const ZelSurfaceShapedata* shape, ZelCurveParamPoints* pnt,
                     ZelCurveParamPoints* ctr, ZelCurveParamPoints* tan);
/// Two API arrays of doubles and four of points, copied (null: none).
int ZelSplinesrfdataBuild(const double* const values[2], const ZelPoint3* const points[4],
                          ZelSurfaceShapedata* out);
/// New copies of the arrays; each output may be null.
int ZelSplinesrfdataGet(const ZelSurfaceShapedata* shape, double* values[2], ZelPoint3* points[4]);
/// Degrees (u, v), knot arrays, control points and weights (null, or
/// num_ctrl_points) as API arrays, copied. Checks each direction as a
/// B-spline curve: ZEL_TK_BSPL_UNSUITABLE_DEGREE, then
/// ZEL_TK_BSPL_MULTI_INNER_KNOTS, then ZEL_TK_BSPL_NON_STD_END_KNOTS, with
/// the shape filled.
int ZelBsplinesrfdataBuild(const int degree[2], const double* u_knots, const double* v_knots,
                           const ZelPoint3* ctrl_points, const double* weights,
                           int num_ctrl_points, ZelSurfaceShapedata* out);
int ZelBsplinesrfdataGet(const ZelSurfaceShapedata* shape, int degree[2], double** u_knots,
                         double** v_knots, ZelPoint3** ctrl_points, double** weights,
                         int* num_ctrl_points);

/// Clears the record and stores the fields; with the stamp switch on, the
/// record carries the marker and the id in its stamp block too.
int ZelSurfacedataBuild(int type, const double uv_min[2], const double uv_max[2], int orient,
                        const ZelSurfaceShapedata* shape, int id, ZelSurfacedata* out);
int ZelSurfacedataLocalGet(const ZelSurfacedata* record, int* type, double uv_min[2],
                           double uv_max[2], int* orient, ZelSurfaceShapedata* shape, int* id);
/// A new API array of copies of the contours.
int ZelSurfacedataContourArrayGet(const ZelSurfacedata* record, ZelContourdata** contours);
/// Frees the record's contours and stores copies of the given ones.
int zel_surfacedata_contours_set(ZelSurfacedata* record, const ZelContourdata* contours);
void zel_surface_stamp_set(int on);
int zel_surface_stamp_get();

int ZelContourdataGet(const ZelContourdata* contour, int* traversal);
/// The contour's own array, not a copy.
int ZelContourdataEdgeIdArrayGet(const ZelContourdata* contour, int32_t** edge_ids);
int zel_contourdata_edge_ids_get(const ZelContourdata* contour, int32_t** edge_ids);
int zel_contourdata_edge_ids_set(ZelContourdata* contour, const int32_t* edge_ids);
int zel_contourdata_traversal_set(int traversal, ZelContourdata* contour);

int zel_surfacedata_alloc(ZelSurfacedata** out);
int zel_shape_alloc(ZelSurfaceShapedata** out);
int zel_contour_alloc(ZelContourdata** out);
/// What a shape of the surface type owns.
int zel_shape_contents_free(int type, ZelSurfaceShapedata* shape);
int zel_shape_free(int type, ZelSurfaceShapedata* shape);
/// Contours, then the shape; clears the record.
int zel_surfacedata_contents_free(ZelSurfacedata* record);
int zel_surfacedata_free(ZelSurfacedata* record);
/// Releases a surface data record that an API call returned, as
/// ZelCurvedataFree does a curve's.
int ZelSurfacedataFree_clnt(ZelSurfacedata** surface);
extern "C" int ZelSurfacedataFree(ZelSurfacedata** surface);
int zel_contour_contents_free(ZelContourdata* contour);
int zel_contour_free(ZelContourdata* contour);

// Small helpers of geometry records.
int zel_int_copy(const int* source, int* destination);
int zel_int_copy2(const int* source, int* destination);
int zel_int_store(int value, int* destination);
int zel_int_set(int* destination, int value);
/// 2 for 1, else 1.
int zel_flag_map_a(int flag);
/// 1 for 0, 2 for 1, else 0.
int zel_flag_map_b(int flag);
struct ZelTypedValue {
  int32_t kind;  // 0: 4 bytes, 1: 8 bytes
  alignas(8) unsigned char value[8];
};
int zel_typed_value_set(int kind, const void* value, ZelTypedValue* out);
int zel_frame_copy(const ZelFrame* source, ZelFrame* destination);
int zel_frame_copy2(const ZelFrame* source, ZelFrame* destination);
int zel_frame_copy3(const ZelFrame* source, ZelFrame* destination);
int zel_frame_copy4(const ZelFrame* source, ZelFrame* destination);
/// Huge arrays (the run time's paged arrays) of 12-byte items.
int zel_item_array_count(const void* items, int* count);
int zel_item_array_get(const void* items, int index, void* item);
int zel_block_release_value(void* block);

// ---- model geometry -------------------------------------------------------------
// The model's surfaces, quilts, edges and named items, each group a huge
// array (the run time's paged arrays) of records that own what they point
// to.

struct ZelQuiltdata {
  int32_t id;
  ZelSurfacedata** surfaces;  // API array of owned records
};
struct ZelEdgedata {
  int32_t id;
  int32_t surface_ids[2];
  int32_t edge_dirs[2];
  double (*uv_points)[2];      // API array
  ZelCurvedata* uv_curve[2];   // owned or null
  ZelCurvedata* curve;         // owned or null
};
/// Kinds 25, 62 (the curve is meaningful) and 176; -1 while empty.
struct ZelNamedItemdata {
  int32_t id;
  int32_t kind;
  char16_t name[32];
  ZelCurvedata curve;
};
struct ZelModelGeometrydata {
  int32_t accuracy_type;
  double accuracy;
  double outline[2][3];
  void* surfaces;     // ZelSurfacedata
  void* quilts;       // ZelQuiltdata
  void* edges;        // ZelEdgedata
  void* named_items;  // ZelNamedItemdata
};
/// Type 1 holds the caller's name; other types an owned copy.
struct ZelGeometryRequest {
  int32_t type;
  char16_t* name;
};

struct ZelModelGeometry;
/// Releases what the model-geometry call's result record (zel_xdr_older.h)
/// owns, through its marshalling routine.
int zeldb_model_geometry_free(ZelModelGeometry* record);
int zel_model_geometry_alloc(ZelModelGeometrydata** out);
// Counts (0 for an empty group); reads give a new block with a byte copy of
// the item (its arrays and curves stay the record's); appends take a byte
// copy, which from then on owns what the item points to.
int zel_model_surfaces_count(const ZelModelGeometrydata* model, int* count);
int zel_model_surface_get(const ZelModelGeometrydata* model, int index, ZelSurfacedata** item);
int zel_model_surface_add(ZelModelGeometrydata* model, const ZelSurfacedata* item);
int zel_model_quilts_count(const ZelModelGeometrydata* model, int* count);
int zel_model_quilt_get(const ZelModelGeometrydata* model, int index, ZelQuiltdata** item);
int zel_model_quilt_add(ZelModelGeometrydata* model, const ZelQuiltdata* item);
int zel_model_edges_count(const ZelModelGeometrydata* model, int* count);
int zel_model_edge_get(const ZelModelGeometrydata* model, int index, ZelEdgedata** item);
int zel_model_edge_add(ZelModelGeometrydata* model, const ZelEdgedata* item);
int zel_model_items_count(const ZelModelGeometrydata* model, int* count);
int zel_model_item_get(const ZelModelGeometrydata* model, int index, ZelNamedItemdata** item);
int zel_model_item_add(ZelModelGeometrydata* model, const ZelNamedItemdata* item);
int zel_model_accuracy_get(const ZelModelGeometrydata* model, double* accuracy);
int zel_model_accuracy_set(ZelModelGeometrydata* model, double accuracy);
int zel_model_outline_get(const ZelModelGeometrydata* model, double outline[2][3]);
int zel_model_outline_set(ZelModelGeometrydata* model, const double outline[2][3]);
/// Every item with its contents free, then the groups: the edges' first
/// failure, else the quilts', else the surfaces'.
int zel_model_geometry_contents_free(ZelModelGeometrydata* model);

/// uv points, uv curves (a pair, each may be null) and the curve are
/// optional; the edge takes copies.
int zel_edge_build(int id, const int surface_ids[2], const int edge_dirs[2],
                   const double (*uv_points)[2], const ZelCurvedata* const* uv_curves,
                   const ZelCurvedata* curve, ZelEdgedata* out);
/// Curves are copied into the caller's buffers (uv_curves: two records); an
/// absent one clears its buffer and marks it empty (type -1).
int zel_edge_get(const ZelEdgedata* edge, int* id, int surface_ids[2], int edge_dirs[2],
                 double (**uv_points)[2], ZelCurvedata* uv_curves, ZelCurvedata* curve);
/// Takes a copy of the array of surfaces, whose records it owns from then on.
int zel_quilt_surfaces_set(ZelQuiltdata* quilt, ZelSurfacedata* const* surfaces);
/// Fills every field, then refuses a kind other than 25, 62 and 176.
int zel_named_item_build(int id, int kind, const char16_t* name, const ZelCurvedata* curve,
                         ZelNamedItemdata* out);
int zel_named_item_get(const ZelNamedItemdata* item, int* id, int* kind, char16_t* name,
                       ZelCurvedata* curve);
/// Types 6, 7, 9, 20, 21 are ZEL_TK_INVALID_TYPE and 29 ZEL_TK_NOT_IMPLEMENTED.
int zel_geometry_request_build(int type, const char16_t* name, ZelGeometryRequest* out);
int zel_geometry_request_free(ZelGeometryRequest* request);

int zel_quilt_alloc(ZelQuiltdata** out);
int zel_edge_alloc(ZelEdgedata** out);
int zel_named_item_alloc(ZelNamedItemdata** out);
int zel_quilt_contents_free(ZelQuiltdata* quilt);
int zel_quilt_free(ZelQuiltdata* quilt);
int zel_edge_contents_free(ZelEdgedata* edge);
int zel_edge_free(ZelEdgedata* edge);
int zel_named_item_contents_free(ZelNamedItemdata* item);
int zel_named_item_free(ZelNamedItemdata* item);
