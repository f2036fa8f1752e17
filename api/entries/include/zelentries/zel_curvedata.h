// Curve records as the client builds, reads, checks, copies and frees them
// without a session. The record is the curve union the marshalling carries
// (zelmarshal/zel_xdr_geometry.h); its arrays are API arrays that the record
// owns. Builders take their values first and the out record last, readers
// the record first and skip null outputs; reading a record as another type
// gives ZEL_TK_INVALID_TYPE. Status codes: zelapi/zel_local.h.
#pragma once

#include "zelmarshal/zel_xdr_geometry.h"

using ZelCurvedata = ZelCurve;
/// A curve of a composite curve with its direction.
using ZelComponentCurvedata = ZelCurveListItem;
using ZelPoint3 = double[3];

int ZelPointdataBuild(const double pos[3], ZelCurvedata* out);
int ZelPointdataGet(const ZelCurvedata* record, double pos[3]);
int ZelLinedataBuild(const double end1[3], const double end2[3], ZelCurvedata* out);
int ZelLinedataGet(const ZelCurvedata* record, double end1[3], double end2[3]);
int ZelArcdataBuild(const double vec1[3], const double vec2[3], const double origin[3],
                    double start_angle, double end_angle, double radius, ZelCurvedata* out);
int ZelArcdataGet(const ZelCurvedata* record, double vec1[3], double vec2[3], double origin[3],
                  double* start_angle, double* end_angle, double* radius);
/// Text of up to 259 characters, a point, a height, a style, a name of up to
/// 31 characters and four values (null: zeros).
int ZelCurvedataT6Build(const char16_t* text, const double point[3], double height, int style,
                        const char16_t* name, const double values[4], ZelCurvedata* out);
int ZelCurvedataT6Get(const ZelCurvedata* record, char16_t* text, double point[3], double* height,
                      int* style, char16_t* name, double values[4]);
int ZelCurvedataT8Build(const double first[3], const double second[3], ZelCurvedata* out);
int ZelCurvedataT8Get(const ZelCurvedata* record, double first[3], double second[3]);
int ZelCurvedataT10Build(ZelCurvedata* out, const double first[3], const double second[3],
                         double value);
int ZelCurvedataT10Get(double first[3], double second[3], double* value,
                       const ZelCurvedata* record);
/// Three API arrays of num_points elements; parameters strictly increasing.
int ZelSplinedataBuild(const double* params, const ZelPoint3* points, const ZelPoint3* tangents,
                       int num_points, ZelCurvedata* out);
int ZelSplinedataGet(const ZelCurvedata* record, double** params, ZelPoint3** points,
                     ZelPoint3** tangents, int* num_points);
/// Knots (num_knots), weights (null, or num_ctrl_points) and control points
/// as API arrays. The record is filled whatever the checks report:
/// ZEL_TK_BSPL_UNSUITABLE_DEGREE, ZEL_TK_BSPL_NON_STD_END_KNOTS.
int ZelBsplinedataBuild(int degree, const double* knots, const double* weights,
                        const ZelPoint3* ctrl_points, int num_knots, int num_ctrl_points,
                        ZelCurvedata* out);
int ZelBsplinedataGet(const ZelCurvedata* record, int* degree, double** knots, double** weights,
                      ZelPoint3** ctrl_points, int* num_knots, int* num_ctrl_points);
int ZelEllipsedataBuild(const double origin[3], const double x_axis[3], const double y_axis[3],
                        double x_length, double y_length, double start_angle, double end_angle,
                        ZelCurvedata* out);
int ZelEllipsedataGet(const ZelCurvedata* record, double origin[3], double x_axis[3],
                      double y_axis[3], double* x_length, double* y_length, double* start_angle,
                      double* end_angle);
/// count points copied from a plain block of at least count points.
int ZelCurvedataT40Build(const ZelPoint3* points, int count, ZelCurvedata* out);
/// A new API array of the points, delivered only with both outputs.
int ZelCurvedataT40Get(const ZelCurvedata* record, ZelPoint3** points, int* count);
/// The record takes the API array of components as it is.
int ZelCompositeCurvedataBuild(ZelComponentCurvedata* components, ZelCurvedata* out);
/// A new API array of deep copies of the components.
int ZelCompositeCurvedataGet(const ZelCurvedata* record, ZelComponentCurvedata** components);
/// A reference (owner not 0) to a new deep copy of a curve of type 1, 2, 3,
/// 12, 19 or 41.
int ZelCurvedataT56Build(int owner, const ZelCurvedata* curve, ZelCurvedata* out);
/// *curve: a new record (zel_curvedata_release frees it).
int ZelCurvedataT56Get(const ZelCurvedata* record, int* owner, ZelCurvedata** curve);

int ZelComponentCurvedataBuild(const ZelCurvedata* curve, int direction,
                               ZelComponentCurvedata* component);
int ZelComponentCurvedataGet(const ZelComponentCurvedata* component, ZelCurvedata* curve,
                             int* direction);

/// The low 8 bits of the type word.
int ZelCurvedataTypeGet(const ZelCurvedata* record, int* type);
int zel_curvedata_type_set(ZelCurvedata* record, int type);
/// The record's bytes; arrays stay shared.
int zel_curvedata_copy_bytes(const ZelCurvedata* source, ZelCurvedata* destination);
/// The bytes, and ZEL_TK_BSPL_MULTI_INNER_KNOTS for a B-spline whose inner
/// knots lie too close.
int zel_curvedata_copy_checked(const ZelCurvedata* record, ZelCurvedata* destination);
/// A deep copy; -1 for a type it does not know.
int ZelCurvedataCopy(const ZelCurvedata* source, ZelCurvedata* destination);
int zel_curvedata_type_supported(int type);
int zel_curvedata_alloc(ZelCurvedata** out);
int zel_component_alloc(ZelComponentCurvedata** out);

/// Releases what the record owns and marks it empty (type -1).
int zel_curvedata_contents_free(ZelCurvedata* record);
int zel_curvedata_contents_release(ZelCurvedata* record);
/// Contents, then the block whatever the contents reported.
int zel_curvedata_release(ZelCurvedata* record);
/// Contents, and the block only when they were released.
int zel_curvedata_destroy(ZelCurvedata* record);
int zel_curvedata_block_free(ZelCurvedata* record);
/// A block of count decoded records: their arrays, then the block.
int zel_curvedata_array_free(ZelCurvedata** records, int count);

int zel_bspline_degree_check(const ZelCurvedata* record);
int zel_bspline_knot_order_check(const ZelCurvedata* record);
int zel_bspline_end_knot_check(const ZelCurvedata* record);
int zel_bspline_inner_knot_check(const ZelCurvedata* record);

/// Releases a curve data record that an API call returned, with all it
/// owns: -2 for a null address, 0 for a null pointer (nothing freed). The
/// caller's pointer keeps the freed address.
int ZelCurvedataFree_clnt(ZelCurvedata** curve);
extern "C" int ZelCurvedataFree(ZelCurvedata** curve);
/// Frees a decoded geometry item and clears the pointer.
int ZelGeomitemdataFree(ZelGeomitemdata** item);
