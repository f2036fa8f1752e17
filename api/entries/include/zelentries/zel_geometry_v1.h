// Curve and surface records of the older layout, which programs built for
// older peers still hold. The arms are those of the current records but for
// the text arm, whose values are three; every record that holds a curve by
// value is therefore shorter, and the fields after it lie elsewhere. The
// client frees such records, reads an older edge and reads and replaces an
// older surface's contours; everything else takes the current layout.
#pragma once

#include <cstdint>

#include "zelentries/zel_surfacedata.h"

struct ZelCurveTextV1 {  // 6
  int32_t type;
  char16_t text[ZEL_PATH_CHARS];
  double origin[3];
  double height;
  int32_t style;
  char16_t font[ZEL_PATH_CHARS];
  double values[3];
};

union ZelCurvedataV1;
struct ZelComponentCurvedataV1;
struct ZelCurveListV1 {  // 41
  int32_t type;
  ZelComponentCurvedataV1* items;  // API array
};
struct ZelCurveRefV1 {  // 56
  int32_t type;
  uint32_t owner;
  ZelCurvedataV1* curve;
};

union ZelCurvedataV1 {
  int32_t type;
  ZelCurvePoint point;
  ZelCurveTwoPoints two_points;
  ZelCurveThreePoints three_points;
  ZelCurveTextV1 text;
  ZelCurveVectorsValue vectors_value;
  ZelCurveParamPoints param_points;
  ZelCurveNurbs nurbs;
  ZelCurveVectorsValues vectors_values;
  ZelCurvePointArray point_array;
  ZelCurveListV1 list;
  ZelCurveRefV1 ref;
};

struct ZelComponentCurvedataV1 {
  ZelCurvedataV1 curve;
  int32_t orientation;
};

static_assert(sizeof(ZelCurvedataV1) + 8 == sizeof(ZelCurvedata));
static_assert(sizeof(ZelComponentCurvedataV1) + 8 == sizeof(ZelComponentCurvedata));

using ZelSurfaceShapedataV1 = ZelSurfaceShapeOf<ZelCurvedataV1>;

struct ZelSurfacedataV1 {
  int32_t type;
  int32_t orientation;
  double uv_min[2];
  double uv_max[2];
  double xyz_min[3];
  double xyz_max[3];
  ZelSurfaceShapedataV1 shape;
  int32_t marks[4];  // the stamp block: marker, id, -, contour count
  uint32_t handles[4];
  int32_t list_count;
  ZelContourdata* list;
};

struct ZelQuiltdataV1 {
  int32_t id;
  ZelSurfacedataV1** surfaces;  // API array of owned records
};
struct ZelEdgedataV1 {
  int32_t id;
  int32_t surface_ids[2];
  int32_t edge_dirs[2];
  double (*uv_points)[2];        // API array
  ZelCurvedataV1* uv_curve[2];   // owned or null
  ZelCurvedataV1* curve;         // owned or null
};
struct ZelNamedItemdataV1 {
  int32_t id;
  int32_t kind;
  char16_t name[32];
  ZelCurvedataV1 curve;
};

int zel_curvedata_contents_free_v1(ZelCurvedataV1* record);
int zel_curvedata_contents_release_v1(ZelCurvedataV1* record);
int zel_curvedata_release_v1(ZelCurvedataV1* record);
int zel_curvedata_destroy_v1(ZelCurvedataV1* record);
int zel_curvedata_array_free_v1(ZelCurvedataV1** records, int count);

int zel_shape_contents_free_v1(int type, ZelSurfaceShapedataV1* shape);
int zel_shape_free_v1(int type, ZelSurfaceShapedataV1* shape);
int zel_surfacedata_contents_free_v1(ZelSurfacedataV1* record);
int zel_surfacedata_free_v1(ZelSurfacedataV1* record);
/// A new API array of copies of the contours.
int zel_surfacedata_contours_get_v1(const ZelSurfacedataV1* record, ZelContourdata** contours);
int zel_surfacedata_contours_set_v1(ZelSurfacedataV1* record, const ZelContourdata* contours);
int zel_quilt_contents_free_v1(ZelQuiltdataV1* quilt);
int zel_quilt_free_v1(ZelQuiltdataV1* quilt);
int zel_edge_contents_free_v1(ZelEdgedataV1* edge);
int zel_edge_free_v1(ZelEdgedataV1* edge);
int zel_named_item_contents_free_v1(ZelNamedItemdataV1* item);
int zel_named_item_free_v1(ZelNamedItemdataV1* item);
/// zel_edge_get for an older edge, into older curve buffers.
int zel_edge_get_v1(const ZelEdgedataV1* edge, int* id, int surface_ids[2], int edge_dirs[2],
                    double (**uv_points)[2], ZelCurvedataV1* uv_curves, ZelCurvedataV1* curve);
