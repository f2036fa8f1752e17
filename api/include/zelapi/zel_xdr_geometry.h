// Curves of the API's geometry records. A curve is a union of arms whose
// first word is the curve type; the type travels first and again as the
// arm's own first field. Spline-like arms hold their arrays as extensible
// arrays of doubles or of points (three doubles) and one point count; each
// array travels as a u_int count and its elements after the record's counts.
#pragma once

#include <cstdint>

#include "zelapi/zel_xdr.h"
#include "zelapi/zel_xdr_records.h"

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
