// Curves of the API's geometry records. A curve is a union of arms whose
// first word is the curve type; the type travels first and again as the
// arm's own first field. Spline-like arms hold their arrays as extensible
// arrays of doubles or of points (three doubles) and one point count; each
// array travels as a u_int count and its elements after the record's counts.
#pragma once

#include <cstdint>

#include "zelmarshal/zel_xdr.h"
#include "zelmarshal/zel_xdr_records.h"

union ZelCurve;

struct ZelCurvePoint {  // 1
  int32_t type;
  double point[3];
};
struct ZelCurveTwoPoints {  // 2 and 8
  int32_t type;
  double end1[3];
  double end2[3];
};
struct ZelCurveThreePoints {  // 3
  int32_t type;
  double points[3][3];
  double values[3];
};
struct ZelCurveText {  // 6
  int32_t type;
  char16_t text[ZEL_PATH_CHARS];
  double origin[3];
  double height;
  int32_t style;
  char16_t font[ZEL_PATH_CHARS];
  double values[4];
};
struct ZelCurveVectorsValue {  // 10
  int32_t type;
  double first[3];
  double second[3];
  double value;
};
/// Parameters, points and tangents of `count` points; a null array travels
/// with the count 0.
struct ZelCurveParamPoints {  // 12
  int32_t type;
  int32_t count;
  double* params;
  double (*points)[3];
  double (*tangents)[3];
};
struct ZelCurveNurbs {  // 19
  int32_t type;
  int32_t degree;
  int32_t knot_count;
  int32_t count;  // weights and points
  double* knots;
  double* weights;
  double (*points)[3];
};
struct ZelCurveVectorsValues {  // 30
  int32_t type;
  double vectors[3][3];
  double values[4];
};
struct ZelCurvePointArray {  // 40
  int32_t type;
  int32_t count;
  double (*points)[3];
};
struct ZelCurveListItem;
/// An extensible array of curves with their orientations (the count is the
/// array's); travels only to the releases that know it.
struct ZelCurveList {  // 41
  int32_t type;
  ZelCurveListItem* items;
};
/// A curve of another item, always present behind the pointer.
struct ZelCurveRef {  // 56
  int32_t type;
  uint32_t owner;
  ZelCurve* curve;
};

union ZelCurve {
  int32_t type;
  ZelCurvePoint point;
  ZelCurveTwoPoints two_points;
  ZelCurveThreePoints three_points;
  ZelCurveText text;
  ZelCurveVectorsValue vectors_value;
  ZelCurveParamPoints param_points;
  ZelCurveNurbs nurbs;
  ZelCurveVectorsValues vectors_values;
  ZelCurvePointArray point_array;
  ZelCurveList list;
  ZelCurveRef ref;
};

struct ZelCurveListItem {
  ZelCurve curve;
  int32_t orientation;
};

/// The curve union: a type it does not know travels alone (reported in the
/// regression run modes) and the record goes on.
int xdr_Vrq_curve(XDR* xdrs, ZelCurve* curve);
int xdr_ZelCurvedata(XDR* xdrs, ZelCurve* curve);
int xdr_ZelCurvePoint(XDR* xdrs, ZelCurvePoint* curve);
int xdr_ZelCurveTwoPoints(XDR* xdrs, ZelCurveTwoPoints* curve);
int xdr_ZelCurvePointPair(XDR* xdrs, ZelCurveTwoPoints* curve);
int xdr_ZelCurveThreePoints(XDR* xdrs, ZelCurveThreePoints* curve);
int xdr_ZelCurveText(XDR* xdrs, ZelCurveText* curve);
int xdr_ZelCurveVectorsValue(XDR* xdrs, ZelCurveVectorsValue* curve);
int xdr_ZelCurveParamPoints(XDR* xdrs, ZelCurveParamPoints* curve);
int xdr_ZelCurveNurbs(XDR* xdrs, ZelCurveNurbs* curve);
int xdr_ZelCurveVectorsValues(XDR* xdrs, ZelCurveVectorsValues* curve);
int xdr_ZelCurvePointArray(XDR* xdrs, ZelCurvePointArray* curve);
int xdr_ZelCurveList(XDR* xdrs, ZelCurveList* list);
int xdr_ZelCurveListItem(XDR* xdrs, ZelCurveListItem* item);
int xdr_ZelCurveRef(XDR* xdrs, ZelCurveRef* ref);
/// An optional curve behind a pointer (memory manager).
int xdr_ZelCurveOptRef(XDR* xdrs, ZelCurve** curve);
/// Three doubles.
int xdr_ZelVec3(XDR* xdrs, double* vector);

// ---- surfaces -------------------------------------------------------------------
// A surface's shape is selected by the surface type of its record, which is
// not sent again. Arrays are extensible arrays; each travels with its own
// count after the record's counts.

/// Four 3-vectors: an origin and three axes.
using ZelFrame = double[4][3];

/// Two arrays of doubles and four of points, each with its count.
struct ZelSurfaceArrays6 {
  int32_t counts[6];
  double* values[2];
  double (*points[4])[3];
};
/// Degrees, knots in u and v, and weights and points of `count` points.
/// Above the count an extensible array of points may hold (xar_max_count
/// of 24 bytes) the weights and points are huge arrays: the two fields hold
/// their page lists.
struct ZelSurfaceNurbs {
  int32_t degree[2];
  int32_t count;
  double* u_knots;
  double* v_knots;
  double* weights;
  double (*points)[3];
};
/// Lists (extensible arrays, count in the header) of a spline surface's
/// data: two of doubles, four of points, five pairs and one quadruple of
/// point lists, and two ints.
struct ZelSurfaceNurbsData {
  double* u_params;
  double* v_params;
  double (*points[4])[3];
  double (*point_lists[14])[3];
  int32_t u_degree;
  int32_t v_degree;
};

/// The shapes of a surface by type; Curve is the curve record its coons and
/// ruled arms hold (ZelCurve here, the older layout's in
/// zelentries/zel_geometry_v1.h).
template <typename Curve>
union ZelSurfaceShapeOf {
  struct {  // 34
    ZelFrame frame;
  } plane;
  struct {  // 36, 37; 38 also uses second
    ZelFrame frame;
    double first;
    double second;
  } revolved;
  struct {  // 39
    Curve curves[4];
    double first[3][2];
    double second[3][2];
  } coons;
  ZelSurfaceArrays6 arrays6;              // 40
  ZelCurveParamPoints param_points[3];    // 41
  struct {                                // 42, 43, 44
    ZelFrame frame;
    Curve first;
    Curve second;
  } ruled;
  ZelSurfaceNurbs nurbs;                  // 45
  struct {                                // 46
    ZelFrame frame;
    int32_t value;
  } framed;
  struct {                                // 48
    ZelFrame frame;
    ZelSurfaceNurbs nurbs;
  } framed_nurbs;
  ZelSurfaceNurbsData nurbs_data;         // 50
};
using ZelSurfaceShape = ZelSurfaceShapeOf<ZelCurve>;

/// The shape of a surface of the given type; a type without a shape (35,
/// 47, 49, outside 34 to 50) sends nothing and the record goes on.
int xdr_Vrq_srfshape(XDR* xdrs, ZelSurfaceShape* shape, int type);
int xdr_ZelSurfaceArrays6(XDR* xdrs, ZelSurfaceArrays6* arrays);
int xdr_ZelSurfaceNurbs(XDR* xdrs, ZelSurfaceNurbs* nurbs);
int xdr_ZelSurfaceNurbsData(XDR* xdrs, ZelSurfaceNurbsData* data);
/// A list of points (an extensible array).
int xdr_ZelPointList(XDR* xdrs, double (**points)[3]);
/// One list of points as the element of an array of lists (a text's
/// outline): the same wire as a list of points.
using ZelPoint3dRun = double (*)[3];
int xdr_ZelPoint3dArray(XDR* xdrs, ZelPoint3dRun* points);

/// An item of the list at the end of a surface record: a type and a list
/// of ints.
struct ZelSurfaceListItem {
  int32_t type;
  int32_t* ids;
};
int xdr_ZelSurfaceListItem(XDR* xdrs, ZelSurfaceListItem* item);

/// Older releases keep the list behind a marker in the first of the four
/// ints, with the fourth as its count.
constexpr int32_t ZEL_SURFACE_LIST_MARKER = 1234567890;
struct ZelSurfaceData {
  int32_t type;
  int32_t orientation;
  double uv_min[2];
  double uv_max[2];
  double xyz_min[3];
  double xyz_max[3];
  ZelSurfaceShape shape;
  int32_t marks[4];
  uint32_t handles[4];
  int32_t list_count;
  ZelSurfaceListItem* list;
};
int xdr_ZelSurfaceData(XDR* xdrs, ZelSurfaceData* surface);
/// The marker accessors of older releases' records: the setters act (and
/// answer 1) only on a marked record; a null record carries no marker.
int zel_surface_is_marked(const ZelSurfaceData* surface);
int zel_surface_set_marked_count(ZelSurfaceData* surface, int count);
int zel_surface_set_marked_list(ZelSurfaceData* surface, ZelSurfaceListItem* list);

/// An int and an array of optional surfaces (count from its header).
struct ZelSurfacePtrArray {
  int32_t value;
  ZelSurfaceData** surfaces;
};
int xdr_ZelSurfacePtrArray(XDR* xdrs, ZelSurfacePtrArray* array);
/// An optional surface behind a pointer (memory manager).
int xdr_ZelSurfaceOptRef(XDR* xdrs, ZelSurfaceData** surface);

/// A geometry item: the type, then an optional record: 5 and 50 a
/// surface, 6, 21, 62, 71, 72, 74, 75 a curve, 25 four points; other
/// types pass alone.
struct ZelGeomitemdata {
  int32_t type;
  void* data;
};
int xdr_ZelGeomitemdata(XDR* xdrs, ZelGeomitemdata* item);
/// An optional geometry item.
int xdr_ZelGeomitemRef(XDR* xdrs, ZelGeomitemdata** item);
