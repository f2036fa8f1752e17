// Curve records built, read, checked, copied and freed on the client side.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "coreservices/dbg.h"
#include "rtlcore/memmgr.h"
#include "rtlcore/xar.h"
#include "zelentries/zel_curvedata.h"
#include "zelentries/zel_geometry_v1.h"
#include "zelapi/zel_local.h"
#include "entries_arrays.h"

namespace {

// Builds, reads, copies and frees curve records, whose low type byte says which arm of the record
// is in use. Builders set the type and fill the arm; readers refuse a record of another type. Arms
// of variable length own heap arrays, so ZelCurvedataCopy goes through copy_deep, which runs the
// builders again and recurses into composite and reference curves. The freeing templates serve
// both the current and the V1 layout and mark an emptied record with type -1. Two B-spline
// statuses, for degree and end knots, are warnings that come with a complete record.
constexpr double kKnotTolerance = 1e-9;
// Includes the terminator, so 31 characters of a name are kept.
constexpr int kCurveNameChars = 32;

using zelent::array_copy;
using zelent::array_count;
using zelent::array_free;

// A null vector is stored as zeros, which makes the vector arguments of several builders optional.
void put3(double* field, const double* value) {
  if (value != nullptr)
    std::memcpy(field, value, 3 * sizeof(double));
  else
    std::memset(field, 0, 3 * sizeof(double));
}

// A null output means that the caller does not want this field; get below follows the same rule.
void get3(const double* field, double* out) {
  if (out != nullptr) std::memcpy(out, field, 3 * sizeof(double));
}

template <typename T>
void get(const T& field, T* out) {
  if (out != nullptr) *out = field;
}

// Zeroing the whole field first ends the text even when it is cut, and leaves no old characters
// behind a shorter one.
void copy_text(char16_t* field, int capacity, const char16_t* text) {
  std::memset(field, 0, static_cast<size_t>(capacity) * sizeof(char16_t));
  for (int n = 0; n < capacity - 1 && text[n] != 0; ++n) field[n] = text[n];
}

// Only the low byte selects the arm: a stored type of 268 (0x10C) reads as 12.
int type_of(const ZelCurve* record) { return record->type & 0xFF; }

// Types whose fields are the whole record: a byte copy is a deep copy.
bool crv_owns_nothing(int type) {
  switch (type) {
    case 1:
    case 2:
    case 3:
    case 6:
    case 8:
    case 10:
    case 30: return true;
    default: return false;
  }
}

// The common start of a reader: the record must be of the type.
int readable(const ZelCurve* record, int type) {
  // Readers return early on any nonzero result, which relies on ZEL_TK_NO_ERROR being zero.
  if (record == nullptr) return ZEL_TK_BAD_INPUTS;
  return type_of(record) == type ? ZEL_TK_NO_ERROR : ZEL_TK_INVALID_TYPE;
}

// The knots of a B-spline record, when the record can vouch for them.
const double* knots_of(const ZelCurve* record, int* count) {
  if (record == nullptr || type_of(record) != 19) return nullptr;
  const ZelCurveNurbs& b = record->nurbs;
  // The array may hold more knots than the record states but not fewer, so loops up to the
  // returned count stay inside it. The count is set only on success.
  if (b.knots == nullptr || b.knot_count < 0 || array_count(b.knots) < b.knot_count) return nullptr;
  *count = b.knot_count;
  return b.knots;
}

// The tolerance grows with the knot span: knots from 0 to 1000 give 1e-6. The first and last knot
// are read, so count must be at least 1.
double tolerance(const double* knots, int count) {
  return kKnotTolerance * std::fabs(knots[count - 1] - knots[0]);
}

// Declared early because it and ZelCompositeCurvedataGet call each other for nested curves.
int copy_deep(const ZelCurve* source, ZelCurve* destination);

}  // namespace

// ---- builders and readers ----

int ZelPointdataBuild(const double pos[3], ZelCurvedata* out) {
  if (out == nullptr) return ZEL_TK_BAD_INPUTS;
  // Like the other builders, this overwrites the record without freeing what it held. A record
  // that owns arrays must be emptied with zel_curvedata_contents_free first.
  out->point.type = 1;
  put3(out->point.point, pos);
  return ZEL_TK_NO_ERROR;
}

int ZelPointdataGet(const ZelCurvedata* record, double pos[3]) {
  if (int s = readable(record, 1)) return s;
  get3(record->point.point, pos);
  return ZEL_TK_NO_ERROR;
}

int ZelLinedataBuild(const double end1[3], const double end2[3], ZelCurvedata* out) {
  if (out == nullptr) return ZEL_TK_BAD_INPUTS;
  out->two_points.type = 2;
  put3(out->two_points.end1, end1);
  put3(out->two_points.end2, end2);
  return ZEL_TK_NO_ERROR;
}

int ZelLinedataGet(const ZelCurvedata* record, double end1[3], double end2[3]) {
  if (int s = readable(record, 2)) return s;
  get3(record->two_points.end1, end1);
  get3(record->two_points.end2, end2);
  return ZEL_TK_NO_ERROR;
}

// The three vectors share one array, with the origin last, and the values are kept as start angle,
// end angle, radius. ZelArcdataGet depends on this order. Angles and radius are stored unchecked.
int ZelArcdataBuild(const double vec1[3], const double vec2[3], const double origin[3],
                    double start_angle, double end_angle, double radius, ZelCurvedata* out) {
  if (out == nullptr) return ZEL_TK_BAD_INPUTS;
  ZelCurveThreePoints& a = out->three_points;
  a.type = 3;
  put3(a.points[0], vec1);
  put3(a.points[1], vec2);
  put3(a.points[2], origin);
  a.values[0] = start_angle;
  a.values[1] = end_angle;
  a.values[2] = radius;
  return ZEL_TK_NO_ERROR;
}

int ZelArcdataGet(const ZelCurvedata* record, double vec1[3], double vec2[3], double origin[3],
                  double* start_angle, double* end_angle, double* radius) {
  if (int s = readable(record, 3)) return s;
  const ZelCurveThreePoints& a = record->three_points;
  get3(a.points[0], vec1);
  get3(a.points[1], vec2);
  get3(a.points[2], origin);
  get(a.values[0], start_angle);
  get(a.values[1], end_angle);
  get(a.values[2], radius);
  return ZEL_TK_NO_ERROR;
}

int ZelCurvedataT6Build(const char16_t* text, const double point[3], double height, int style,
                        const char16_t* name, const double values[4], ZelCurvedata* out) {
  // Text, point and name are required here; only values may be null and then becomes four zeros.
  if (out == nullptr || text == nullptr || point == nullptr || name == nullptr)
    return ZEL_TK_BAD_INPUTS;
  ZelCurveText& t = out->text;
  t.type = 6;
  copy_text(t.text, ZEL_PATH_CHARS, text);
  put3(t.origin, point);
  t.height = height;
  t.style = style;
  copy_text(t.font, kCurveNameChars, name);
  for (int i = 0; i < 4; ++i) t.values[i] = values != nullptr ? values[i] : 0.0;
  return ZEL_TK_NO_ERROR;
}

int ZelCurvedataT6Get(const ZelCurvedata* record, char16_t* text, double point[3], double* height,
                      int* style, char16_t* name, double values[4]) {
  if (int s = readable(record, 6)) return s;
  const ZelCurveText& t = record->text;
  // The whole field is copied, not just the text up to its end, so the caller's buffer must be as
  // large as the field.
  if (text != nullptr) std::memcpy(text, t.text, sizeof t.text);
  get3(t.origin, point);
  get(t.height, height);
  if (style != nullptr) *style = t.style;
  if (name != nullptr) {
    std::memcpy(name, t.font, kCurveNameChars * sizeof(char16_t));
    // Ends the name even if the record was filled by something other than the builder. The
    // caller's buffer needs room for 32 characters.
    name[kCurveNameChars - 1] = 0;
  }
  if (values != nullptr) std::memcpy(values, t.values, sizeof t.values);
  return ZEL_TK_NO_ERROR;
}

// Uses the same arm as a line, but both vectors are required instead of defaulting to zeros.
int ZelCurvedataT8Build(const double first[3], const double second[3], ZelCurvedata* out) {
  if (out == nullptr || first == nullptr || second == nullptr) return ZEL_TK_BAD_INPUTS;
  out->two_points.type = 8;
  put3(out->two_points.end1, first);
  put3(out->two_points.end2, second);
  return ZEL_TK_NO_ERROR;
}

int ZelCurvedataT8Get(const ZelCurvedata* record, double first[3], double second[3]) {
  if (int s = readable(record, 8)) return s;
  get3(record->two_points.end1, first);
  get3(record->two_points.end2, second);
  return ZEL_TK_NO_ERROR;
}

int ZelCurvedataT10Build(ZelCurvedata* out, const double first[3], const double second[3],
                         double value) {
  if (out == nullptr || first == nullptr || second == nullptr) return ZEL_TK_BAD_INPUTS;
  ZelCurveVectorsValue& v = out->vectors_value;
  v.type = 10;
  put3(v.first, first);
  put3(v.second, second);
  v.value = value;
  return ZEL_TK_NO_ERROR;
}

int ZelCurvedataT10Get(double first[3], double second[3], double* value,
                       const ZelCurvedata* record) {
  if (int s = readable(record, 10)) return s;
  get3(record->vectors_value.first, first);
  get3(record->vectors_value.second, second);
  get(record->vectors_value.value, value);
  return ZEL_TK_NO_ERROR;
}

int ZelSplinedataBuild(const double* params, const ZelPoint3* points, const ZelPoint3* tangents,
                       int num_points, ZelCurvedata* out) {
  if (out == nullptr || params == nullptr || points == nullptr || tangents == nullptr)
    return ZEL_TK_BAD_INPUTS;
  // All three inputs must be run-time arrays, as their own counts are compared with num_points. A
  // plain C array will not do.
  if (num_points < 1 || array_count(params) != num_points || array_count(points) != num_points ||
      array_count(tangents) != num_points)
    return ZEL_TK_BAD_INPUTS;
  // Each parameter must lie above the one before by at least the tolerance. For 0, 0, 1 that is
  // 1e-9, and the first step of 0 is refused. Written as a negated comparison, the test also
  // refuses NaN.
  double tol = tolerance(params, num_points);
  for (int i = 0; i + 1 < num_points; ++i)
    if (!(params[i + 1] >= params[i] + tol)) return ZEL_TK_BAD_INPUTS;
  ZelCurveParamPoints& s = out->param_points;
  s.type = 12;
  // The record gets its own copies, so the caller still owns and frees its arrays.
  s.params = array_copy(params);
  s.points = array_copy(points);
  s.tangents = array_copy(tangents);
  s.count = num_points;
  return ZEL_TK_NO_ERROR;
}

int ZelSplinedataGet(const ZelCurvedata* record, double** params, ZelPoint3** points,
                     ZelPoint3** tangents, int* num_points) {
  if (int s = readable(record, 12)) return s;
  const ZelCurveParamPoints& s = record->param_points;
  // Each array handed out is a new copy that the caller has to free.
  if (params != nullptr) *params = array_copy(s.params);
  if (points != nullptr) *points = array_copy(s.points);
  if (tangents != nullptr) *tangents = array_copy(s.tangents);
  get(s.count, num_points);
  return ZEL_TK_NO_ERROR;
}

int ZelBsplinedataBuild(int degree, const double* knots, const double* weights,
                        const ZelPoint3* ctrl_points, int num_knots, int num_ctrl_points,
                        ZelCurvedata* out) {
  if (out == nullptr || knots == nullptr || num_knots < 0 || array_count(knots) != num_knots)
    return ZEL_TK_BAD_INPUTS;
  // Null weights are allowed and mean an unweighted curve; otherwise there must be one weight for
  // each control point.
  if (num_ctrl_points < 0 || (weights != nullptr && array_count(weights) != num_ctrl_points))
    return ZEL_TK_BAD_INPUTS;
  if (ctrl_points == nullptr || array_count(ctrl_points) != num_ctrl_points)
    return ZEL_TK_BAD_INPUTS;
  ZelCurveNurbs& b = out->nurbs;
  b.type = 19;
  b.knot_count = num_knots;
  b.count = num_ctrl_points;
  b.degree = degree;
  // Cleared before the first check that can fail on the filled record, so that freeing it after a
  // refused degree does not follow stale pointers.
  b.knots = nullptr;
  b.weights = nullptr;
  b.points = nullptr;
  // The check reads type and degree from out, so both must be set by now. A degree above 3 is only
  // remembered here, since the record is still completed.
  int degree_status = zel_bspline_degree_check(out);
  if (degree_status == ZEL_TK_BAD_INPUTS) return ZEL_TK_BAD_INPUTS;
  b.knots = array_copy(knots);
  b.points = array_copy(ctrl_points);
  b.weights = array_copy(weights);
  // From here on out holds the copies even when an error is returned, so the caller frees the
  // contents whatever the status.
  if (zel_bspline_knot_order_check(out) != ZEL_TK_NO_ERROR) return ZEL_TK_BAD_INPUTS;
  // The degree warning comes before the end-knot one: a degree 4 curve with loose ends reports
  // only its degree.
  if (degree_status != ZEL_TK_NO_ERROR) return degree_status;
  if (zel_bspline_end_knot_check(out) != ZEL_TK_NO_ERROR) return ZEL_TK_BSPL_NON_STD_END_KNOTS;
  return ZEL_TK_NO_ERROR;
}

int ZelBsplinedataGet(const ZelCurvedata* record, int* degree, double** knots, double** weights,
                      ZelPoint3** ctrl_points, int* num_knots, int* num_ctrl_points) {
  // The outputs are reset before the type is checked, so after a failure they hold zeros and
  // nulls, not leftovers of the caller.
  if (degree != nullptr) *degree = 0;
  if (knots != nullptr) *knots = nullptr;
  if (weights != nullptr) *weights = nullptr;
  if (ctrl_points != nullptr) *ctrl_points = nullptr;
  if (num_knots != nullptr) *num_knots = 0;
  if (num_ctrl_points != nullptr) *num_ctrl_points = 0;
  if (int s = readable(record, 19)) return s;
  const ZelCurveNurbs& b = record->nurbs;
  get(b.degree, degree);
  if (knots != nullptr) *knots = array_copy(b.knots);
  // Stays null for an unweighted curve, which is how the caller can tell.
  if (weights != nullptr && b.weights != nullptr) *weights = array_copy(b.weights);
  if (ctrl_points != nullptr) *ctrl_points = array_copy(b.points);
  get(b.knot_count, num_knots);
  get(b.count, num_ctrl_points);
  return ZEL_TK_NO_ERROR;
}

// The origin and both axes go into one vector array, then the lengths and angles into one value
// array; ZelEllipsedataGet reads them back by the same positions. Neither axis lengths nor
// directions are checked.
int ZelEllipsedataBuild(const double origin[3], const double x_axis[3], const double y_axis[3],
                        double x_length, double y_length, double start_angle, double end_angle,
                        ZelCurvedata* out) {
  if (out == nullptr) return ZEL_TK_BAD_INPUTS;
  ZelCurveVectorsValues& e = out->vectors_values;
  e.type = 30;
  put3(e.vectors[0], origin);
  put3(e.vectors[1], x_axis);
  put3(e.vectors[2], y_axis);
  e.values[0] = x_length;
  e.values[1] = y_length;
  e.values[2] = start_angle;
  e.values[3] = end_angle;
  return ZEL_TK_NO_ERROR;
}

int ZelEllipsedataGet(const ZelCurvedata* record, double origin[3], double x_axis[3],
                      double y_axis[3], double* x_length, double* y_length, double* start_angle,
                      double* end_angle) {
  if (int s = readable(record, 30)) return s;
  const ZelCurveVectorsValues& e = record->vectors_values;
  get3(e.vectors[0], origin);
  get3(e.vectors[1], x_axis);
  get3(e.vectors[2], y_axis);
  get(e.values[0], x_length);
  get(e.values[1], y_length);
  get(e.values[2], start_angle);
  get(e.values[3], end_angle);
  return ZEL_TK_NO_ERROR;
}

int ZelCurvedataT40Build(const ZelPoint3* points, int count, ZelCurvedata* out) {
  if (out == nullptr || points == nullptr || count < 1) return ZEL_TK_BAD_INPUTS;
  if (count > xar_max_count(sizeof(ZelPoint3))) return ZEL_TK_OUT_OF_MEMORY;
  void* copy = xar_alloc(count, sizeof(ZelPoint3), 1);
  if (copy == nullptr) return ZEL_TK_OUT_OF_MEMORY;
  // The points come as a plain C array here, unlike in the spline builders, so they are copied by
  // the stated count into a new run-time array.
  std::memcpy(copy, points, sizeof(ZelPoint3) * static_cast<size_t>(count));
  out->point_array.type = 40;
  out->point_array.points = static_cast<ZelPoint3*>(copy);
  out->point_array.count = count;
  return ZEL_TK_NO_ERROR;
}

int ZelCurvedataT40Get(const ZelCurvedata* record, ZelPoint3** points, int* count) {
  if (int s = readable(record, 40)) return s;
  // Both outputs are needed: if either is null, nothing is written and the call still succeeds.
  if (points != nullptr && count != nullptr) {
    *points = array_copy(record->point_array.points);
    *count = record->point_array.count;
  }
  return ZEL_TK_NO_ERROR;
}

int ZelCompositeCurvedataBuild(ZelComponentCurvedata* components, ZelCurvedata* out) {
  if (out == nullptr || components == nullptr || array_count(components) < 0)
    return ZEL_TK_BAD_INPUTS;
  out->list.type = 41;
  // The array is taken over, not copied. It is freed with the record, so the caller must not free
  // it too.
  out->list.items = components;
  return ZEL_TK_NO_ERROR;
}

int ZelCompositeCurvedataGet(const ZelCurvedata* record, ZelComponentCurvedata** components) {
  if (int s = readable(record, 41)) return s;
  if (components == nullptr) return ZEL_TK_NO_ERROR;
  const ZelCurveListItem* items = record->list.items;
  // The count comes from the array itself, as the composite arm stores none.
  int count = array_count(items);
  if (count < 0) return ZEL_TK_BAD_INPUTS;
  *components = nullptr;
  if (items == nullptr) return ZEL_TK_NO_ERROR;
  // Components own their arrays: a byte copy would share them.
  auto* copy = static_cast<ZelCurveListItem*>(xar_alloc(count, sizeof(ZelCurveListItem), 1));
  if (copy == nullptr) return ZEL_TK_OUT_OF_MEMORY;
  int status = ZEL_TK_NO_ERROR;
  int done = 0;
  for (; done < count; ++done) {
    copy[done].orientation = items[done].orientation;
    status = copy_deep(&items[done].curve, &copy[done].curve);
    // The two warnings come with a fully copied curve, so they do not stop the loop.
    if (status != ZEL_TK_NO_ERROR && status != ZEL_TK_BSPL_UNSUITABLE_DEGREE &&
        status != ZEL_TK_BSPL_NON_STD_END_KNOTS)
      break;
    // Forgets a warning, so that one on the last component is not taken for a failure below.
    status = ZEL_TK_NO_ERROR;
  }
  if (status != ZEL_TK_NO_ERROR) {
    // The component that failed is included because its builder may have left arrays in it. A
    // failure at index 3 empties 0 to 3; later ones were not started.
    for (int i = 0; i <= done && i < count; ++i) zel_curvedata_contents_free(&copy[i].curve);
    void* c = copy;
    xar_free(&c);
    return status;
  }
  *components = copy;
  return ZEL_TK_NO_ERROR;
}

int ZelCurvedataT56Build(int owner, const ZelCurvedata* curve, ZelCurvedata* out) {
  if (out == nullptr || curve == nullptr || owner == 0) return ZEL_TK_BAD_INPUTS;
  int type = 0;
  ZelCurvedataTypeGet(curve, &type);
  // The set accepted here is narrower than what can be copied: a reference to another reference,
  // for example, is refused.
  if (!zel_curvedata_type_supported(type)) return ZEL_TK_INVALID_TYPE;
  ZelCurve* copy = nullptr;
  if (int s = zel_curvedata_alloc(&copy)) return s;
  // The status is returned only after out holds the copy. A B-spline warning thus still gives a
  // complete record, and after a failure the block can be reached through out.
  int status = ZelCurvedataCopy(curve, copy);
  out->ref.type = 56;
  out->ref.owner = static_cast<uint32_t>(owner);
  out->ref.curve = copy;
  return status;
}

int ZelCurvedataT56Get(const ZelCurvedata* record, int* owner, ZelCurvedata** curve) {
  if (int s = readable(record, 56)) return s;
  if (owner != nullptr) *owner = static_cast<int>(record->ref.owner);
  if (curve == nullptr) return ZEL_TK_NO_ERROR;
  *curve = nullptr;
  if (record->ref.curve == nullptr) return ZEL_TK_BAD_INPUTS;
  ZelCurve* copy = nullptr;
  if (int s = zel_curvedata_alloc(&copy)) return s;
  // The caller gets the copy even when this returns a warning, and has to free both its contents
  // and its block, as zel_curvedata_release does.
  int status = ZelCurvedataCopy(record->ref.curve, copy);
  *curve = copy;
  return status;
}

int ZelComponentCurvedataBuild(const ZelCurvedata* curve, int direction,
                               ZelComponentCurvedata* component) {
  if (curve == nullptr || component == nullptr) return ZEL_TK_BAD_INPUTS;
  // A byte copy: the component now shares the arrays of curve, so only one of the two may be freed
  // with its contents.
  component->curve = *curve;
  component->orientation = direction;
  return ZEL_TK_NO_ERROR;
}

int ZelComponentCurvedataGet(const ZelComponentCurvedata* component, ZelCurvedata* curve,
                             int* direction) {
  // The curve handed out shares its arrays with the component, which remains their owner in the
  // composite. Use ZelCurvedataCopy for one that outlives it.
  if (curve == nullptr || component == nullptr) return ZEL_TK_BAD_INPUTS;
  *curve = component->curve;
  if (direction != nullptr) *direction = component->orientation;
  return ZEL_TK_NO_ERROR;
}

// ---- whole records ----

int ZelCurvedataTypeGet(const ZelCurvedata* record, int* type) {
  if (record == nullptr || type == nullptr) return ZEL_TK_BAD_INPUTS;
  *type = type_of(record);
  return ZEL_TK_NO_ERROR;
}

int zel_curvedata_type_set(ZelCurvedata* record, int type) {
  if (record == nullptr) return ZEL_TK_BAD_INPUTS;
  // Only the tag changes. The fields are not converted and owned arrays are not freed, so a wrong
  // type makes later readers and the freeing code take one arm for another.
  record->type = type;
  return ZEL_TK_NO_ERROR;
}

int zel_curvedata_copy_bytes(const ZelCurvedata* source, ZelCurvedata* destination) {
  if (source == nullptr || destination == nullptr) return ZEL_TK_BAD_INPUTS;
  // Both records point to the same arrays afterwards. Free the contents through one of them only,
  // and drop the other's block with zel_curvedata_block_free.
  std::memcpy(static_cast<void*>(destination), source, sizeof(ZelCurve));
  return ZEL_TK_NO_ERROR;
}

int zel_curvedata_copy_checked(const ZelCurvedata* record, ZelCurvedata* destination) {
  int type = 0;
  if (record == nullptr || destination == nullptr || ZelCurvedataTypeGet(record, &type) != 0)
    return ZEL_TK_BAD_INPUTS;
  // The result does not stop the copy. A B-spline that fails the check is still copied, and any
  // failure is reported as repeated inner knots.
  int check = type == 19 ? zel_bspline_inner_knot_check(record) : ZEL_TK_NO_ERROR;
  zel_curvedata_copy_bytes(record, destination);
  return check != ZEL_TK_NO_ERROR ? ZEL_TK_BSPL_MULTI_INNER_KNOTS : ZEL_TK_NO_ERROR;
}

namespace {

int copy_deep(const ZelCurve* source, ZelCurve* destination) {
  int type = type_of(source);
  // A plain byte copy is enough for these types, and it also keeps the upper bits of the type,
  // which the builders below do not.
  if (crv_owns_nothing(type)) return zel_curvedata_copy_bytes(source, destination);
  switch (type) {
    case 12: {
      const ZelCurveParamPoints& s = source->param_points;
      // Going through the builder repeats its checks, so a damaged source is refused and not
      // copied.
      return ZelSplinedataBuild(s.params, s.points, s.tangents, s.count, destination);
    }
    case 19: {
      const ZelCurveNurbs& b = source->nurbs;
      return ZelBsplinedataBuild(b.degree, b.knots, b.weights, b.points, b.knot_count, b.count,
                                 destination);
    }
    case 40:
      return ZelCurvedataT40Build(source->point_array.points, source->point_array.count,
                                  destination);
    case 41: {
      ZelCurveListItem* items = nullptr;
      if (int s = ZelCompositeCurvedataGet(source, &items)) return s;
      // The builder refuses a null list, so a composite without one is copied as a composite with
      // an array of zero elements.
      if (items == nullptr) items = static_cast<ZelCurveListItem*>(xar_alloc(0, sizeof *items, 1));
      if (items == nullptr) return ZEL_TK_OUT_OF_MEMORY;
      // The new record takes over items, which already holds deep copies.
      return ZelCompositeCurvedataBuild(items, destination);
    }
    case 56:
      if (source->ref.curve == nullptr) return ZEL_TK_BAD_INPUTS;
      // The builder copies the referenced curve itself, which brings the call back here one level
      // down.
      return ZelCurvedataT56Build(static_cast<int>(source->ref.owner), source->ref.curve,
                                  destination);
    default:
      dbg_order_debug_msg("ZelCurvedataCopy", "Unknown curve type %d \n", type);
      return ZEL_TK_GENERAL_ERROR;
  }
}

}  // namespace

int ZelCurvedataCopy(const ZelCurvedata* source, ZelCurvedata* destination) {
  if (source == nullptr || destination == nullptr) return ZEL_TK_BAD_INPUTS;
  return copy_deep(source, destination);
}

// These are the types that ZelCurvedataT56Build lets a reference hold. Types such as 6, 30 and 40
// can be copied but not referenced.
int zel_curvedata_type_supported(int type) {
  switch (type) {
    case 1:
    case 2:
    case 3:
    case 12:
    case 19:
    case 41: return 1;
    default: return 0;
  }
}

int zel_curvedata_alloc(ZelCurvedata** out) {
  // The new record gets no type here. A builder or a copy has to fill it before its contents may
  // be freed.
  if (out == nullptr) return ZEL_TK_BAD_INPUTS;
  *out = static_cast<ZelCurve*>(getmem_null(sizeof(ZelCurve)));
  return *out != nullptr ? ZEL_TK_NO_ERROR : ZEL_TK_OUT_OF_MEMORY;
}

int zel_component_alloc(ZelComponentCurvedata** out) {
  if (out == nullptr) return ZEL_TK_BAD_INPUTS;
  *out = static_cast<ZelCurveListItem*>(getmem_null(sizeof(ZelCurveListItem)));
  return *out != nullptr ? ZEL_TK_NO_ERROR : ZEL_TK_OUT_OF_MEMORY;
}

// ---- freeing ----
// Both layouts free alike; only the record sizes differ.

namespace {

// The overloads let the template below pick the destroy function for its layout, so a referenced
// curve is freed as the same kind of record as its holder.
int crv_destroy_any(ZelCurve* record) { return zel_curvedata_destroy(record); }
int crv_destroy_any(ZelCurvedataV1* record) { return zel_curvedata_destroy_v1(record); }

// Frees what the record owns but not the record itself, going down through components and
// referenced curves. Types without owned memory are just marked as empty.
template <typename Curve>
int crv_contents_free(Curve* record) {
  if (record == nullptr) return ZEL_TK_BAD_INPUTS;
  switch (record->type & 0xFF) {
    case 12:
      array_free(record->param_points.params);
      array_free(record->param_points.points);
      array_free(record->param_points.tangents);
      break;
    case 19:
      array_free(record->nurbs.knots);
      array_free(record->nurbs.weights);
      array_free(record->nurbs.points);
      break;
    case 40:
      array_free(record->point_array.points);
      break;
    case 41: {
      auto* items = record->list.items;
      int count = array_count(items);
      if (count < 0) return ZEL_TK_BAD_INPUTS;
      // The curves live inside the array, so they are emptied before it goes. If one fails, the
      // array stays, and those already done have type -1, so a repeated call passes over them.
      for (int i = 0; i < count; ++i)
        if (int s = crv_contents_free(&items[i].curve)) return s;
      array_free(record->list.items);
      break;
    }
    case 56:
      if (record->ref.curve != nullptr) {
        if (int s = crv_destroy_any(record->ref.curve)) return s;
        record->ref.curve = nullptr;
      }
      break;
    default:
      break;
  }
  // Masked to its low byte, -1 is 255, which no case handles, so freeing the contents a second
  // time does nothing.
  record->type = -1;
  return ZEL_TK_NO_ERROR;
}

template <typename Curve>
int crv_release(Curve* record) {
  if (record == nullptr) return ZEL_TK_BAD_INPUTS;
  int status = crv_contents_free(record);
  // The block goes even when the contents could not be freed; crv_destroy keeps it in that case,
  // so the caller can still look at the record.
  freemem(record);
  return status;
}

template <typename Curve>
int crv_destroy(Curve* record) {
  if (record == nullptr) return ZEL_TK_BAD_INPUTS;
  int status = crv_contents_free(record);
  if (status == ZEL_TK_NO_ERROR) freemem(record);
  return status;
}

template <typename Curve>
int crv_array_free(Curve** records, int count) {
  if (records == nullptr || count < 1) return ZEL_TK_BAD_INPUTS;
  int internal = 0;
  // The records lie side by side in one allocation, so there is one block to free at the end and
  // no block for each record.
  Curve* block = *records;
  // A null block is reported through the internal status table, while a null address or a count
  // below 1 is a plain input error.
  if (block == nullptr) return zel_status_from_internal(92);
  for (int i = 0; i < count; ++i) {
    Curve& r = block[i];
    switch (r.type & 0xFF) {
      case 12:
        array_free(r.param_points.params);
        array_free(r.param_points.points);
        array_free(r.param_points.tangents);
        break;
      case 19:
        array_free(r.nurbs.knots);
        array_free(r.nurbs.weights);
        array_free(r.nurbs.points);
        break;
      case 40:
        array_free(r.point_array.points);
        break;
      default:
        break;
    }
  }
  freemem(block);
  *records = nullptr;
  return zel_status_from_internal(internal);
}

}  // namespace

int zel_curvedata_contents_free(ZelCurvedata* record) { return crv_contents_free(record); }
int zel_curvedata_contents_release(ZelCurvedata* record) { return crv_contents_free(record); }
int zel_curvedata_release(ZelCurvedata* record) { return crv_release(record); }
int zel_curvedata_destroy(ZelCurvedata* record) { return crv_destroy(record); }

int zel_curvedata_block_free(ZelCurvedata* record) {
  if (record == nullptr) return ZEL_TK_BAD_INPUTS;
  // Leaves owned arrays alone, which suits a record whose contents were moved or shared by a byte
  // copy.
  freemem(record);
  return ZEL_TK_NO_ERROR;
}

int zel_curvedata_array_free(ZelCurvedata** records, int count) {
  return crv_array_free(records, count);
}

int zel_curvedata_contents_free_v1(ZelCurvedataV1* record) { return crv_contents_free(record); }
int zel_curvedata_contents_release_v1(ZelCurvedataV1* record) {
  return crv_contents_free(record);
}
int zel_curvedata_release_v1(ZelCurvedataV1* record) { return crv_release(record); }
int zel_curvedata_destroy_v1(ZelCurvedataV1* record) { return crv_destroy(record); }
int zel_curvedata_array_free_v1(ZelCurvedataV1** records, int count) {
  return crv_array_free(records, count);
}

int zelent::free_curve_contents(ZelCurve* curve) { return crv_contents_free(curve); }
int zelent::free_curve_contents(ZelCurvedataV1* curve) { return crv_contents_free(curve); }

// A deep copy of an older record: the arms that own arrays are built as
// current records (their layout is the same), components and references
// are copied one by one.
int zelent::curve_copy_v1(const ZelCurvedataV1* source, ZelCurvedataV1* destination) {
  if (source == nullptr || destination == nullptr) return ZEL_TK_BAD_INPUTS;
  int type = source->type & 0xFF;
  // Starts as zeros, so if a builder refuses its input early, the destination gets type 0 and null
  // pointers and freeing it does nothing.
  ZelCurve built{};
  int status = ZEL_TK_NO_ERROR;
  if (crv_owns_nothing(type)) {
    // The size is that of the older record; zel_curvedata_copy_bytes would copy the size of the
    // current one.
    std::memcpy(static_cast<void*>(destination), source, sizeof *destination);
    return ZEL_TK_NO_ERROR;
  }
  switch (type) {
    case 12: {
      const ZelCurveParamPoints& s = source->param_points;
      status = ZelSplinedataBuild(s.params, s.points, s.tangents, s.count, &built);
      // Handed over whatever the status, as the B-spline arm below does too: built is a local, and
      // arrays left in it would be lost on return.
      destination->param_points = built.param_points;
      return status;
    }
    case 19: {
      const ZelCurveNurbs& b = source->nurbs;
      status = ZelBsplinedataBuild(b.degree, b.knots, b.weights, b.points, b.knot_count, b.count,
                                   &built);
      destination->nurbs = built.nurbs;
      return status;
    }
    case 40:
      status = ZelCurvedataT40Build(source->point_array.points, source->point_array.count, &built);
      destination->point_array = built.point_array;
      return status;
    case 41: {
      const ZelComponentCurvedataV1* items = source->list.items;
      int count = array_count(items);
      // A missing list is an error here, whereas copy_deep turns it into an empty one.
      if (items == nullptr || count < 0) return ZEL_TK_BAD_INPUTS;
      auto* copy = static_cast<ZelComponentCurvedataV1*>(xar_alloc(count, sizeof *items, 1));
      if (copy == nullptr) return ZEL_TK_OUT_OF_MEMORY;
      for (int i = 0; i < count; ++i) {
        copy[i].orientation = items[i].orientation;
        int s = curve_copy_v1(&items[i].curve, &copy[i].curve);
        // Warnings from a component are passed over, and the composite as a whole reports success.
        if (s != ZEL_TK_NO_ERROR && s != ZEL_TK_BSPL_UNSUITABLE_DEGREE &&
            s != ZEL_TK_BSPL_NON_STD_END_KNOTS) {
          for (int j = 0; j < i; ++j) crv_contents_free(&copy[j].curve);
          array_free(copy);
          return s;
        }
      }
      destination->list.type = source->list.type;
      destination->list.items = copy;
      return ZEL_TK_NO_ERROR;
    }
    case 56: {
      if (source->ref.curve == nullptr || source->ref.owner == 0) return ZEL_TK_BAD_INPUTS;
      // The held curve is allocated at the older size, because crv_contents_free will later treat
      // it as an older record.
      auto* held = static_cast<ZelCurvedataV1*>(getmem_null(sizeof(ZelCurvedataV1)));
      if (held == nullptr) return ZEL_TK_OUT_OF_MEMORY;
      status = curve_copy_v1(source->ref.curve, held);
      if (status != ZEL_TK_NO_ERROR && status != ZEL_TK_BSPL_UNSUITABLE_DEGREE &&
          status != ZEL_TK_BSPL_NON_STD_END_KNOTS) {
        crv_release(held);
        return status;
      }
      destination->ref.type = source->ref.type;
      destination->ref.owner = source->ref.owner;
      destination->ref.curve = held;
      // A warning about the held curve is dropped here, while ZelCurvedataT56Build passes it on to
      // its caller.
      return ZEL_TK_NO_ERROR;
    }
    default:
      dbg_order_debug_msg("ZelCurvedataCopy", "Unknown curve type %d \n", type);
      return ZEL_TK_GENERAL_ERROR;
  }
}

// ---- B-spline checks ----

int zel_bspline_degree_check(const ZelCurvedata* record) {
  if (record == nullptr || type_of(record) != 19) return ZEL_TK_BAD_INPUTS;
  int degree = record->nurbs.degree;
  if (degree <= 0) return ZEL_TK_BAD_INPUTS;
  // Degrees 1 to 3 pass. A higher one gives a status that the builder and the copy code treat as a
  // warning, while zero or less is an error.
  return degree <= 3 ? ZEL_TK_NO_ERROR : ZEL_TK_BSPL_UNSUITABLE_DEGREE;
}

int zel_bspline_knot_order_check(const ZelCurvedata* record) {
  int n = 0;
  const double* k = knots_of(record, &n);
  if (k == nullptr || n < 2) return ZEL_TK_BAD_INPUTS;
  // Knots may repeat, and may even fall back by up to the tolerance, so 0, 0, 0, 1, 1, 1 passes.
  // Spline parameters are held to a stricter rule, as each must move forward.
  double tol = tolerance(k, n);
  for (int i = 0; i + 1 < n; ++i)
    if (!(k[i + 1] >= k[i] - tol)) return ZEL_TK_BAD_INPUTS;
  return ZEL_TK_NO_ERROR;
}

int zel_bspline_end_knot_check(const ZelCurvedata* record) {
  int n = 0;
  const double* k = knots_of(record, &n);
  if (k == nullptr) return ZEL_TK_BAD_INPUTS;
  int d = record->nurbs.degree;
  // The sum is made in 64 bits so that the largest int as degree cannot wrap. Passing this keeps
  // both indexes in the loop within the knots.
  if (d < 0 || n < 1 || static_cast<int64_t>(d) + 1 > n) return ZEL_TK_BAD_INPUTS;
  double tol = tolerance(k, n);
  // Each end must hold degree + 1 equal knots. For degree 2, the knots 0, 0, 0, 1, 2, 2, 2 pass,
  // while 0, 0, 1, 2, 2, 2 fail at i = 2, where 1 is compared with 0.
  for (int i = 0; i <= d; ++i) {
    if (std::fabs(k[i] - k[0]) > tol) return ZEL_TK_BAD_INPUTS;
    if (std::fabs(k[n - 1 - i] - k[n - 1]) > tol) return ZEL_TK_BAD_INPUTS;
  }
  return ZEL_TK_NO_ERROR;
}

int zel_bspline_inner_knot_check(const ZelCurvedata* record) {
  int n = 0;
  const double* k = knots_of(record, &n);
  if (k == nullptr) return ZEL_TK_BAD_INPUTS;
  int d = record->nurbs.degree;
  if (d < 0 || n < 1 || static_cast<int64_t>(d) + 1 > n) return ZEL_TK_BAD_INPUTS;
  // With 2 * degree + 2 knots or fewer there are no inner ones. Exactly that many is a single
  // segment and passes: for degree 3, 8 knots are accepted and 7 refused.
  if (n - d - 1 <= d + 1) return n == 2 * d + 2 ? ZEL_TK_NO_ERROR : ZEL_TK_BAD_INPUTS;
  double tol = tolerance(k, n);
  // Compares neighbours from the last knot of the start group to the first of the end group. For
  // degree 2 and 0, 0, 0, 1, 1, 2, 2, 2, i runs from 2 to 4, and at 3 the step from 1 to 1 is
  // below the tolerance, so the repeated inner knot is refused.
  for (int i = d; i <= n - d - 2; ++i)
    if (!(std::fabs(k[i + 1] - k[i]) >= tol)) return ZEL_TK_BAD_INPUTS;
  return ZEL_TK_NO_ERROR;
}

int ZelGeomitemdataFree(ZelGeomitemdata** item) {
  if (item == nullptr || *item == nullptr) return ZEL_TK_BAD_INPUTS;
  // Running the item's XDR filter over the freeing stream releases the nested memory, so this
  // function need not know the item's layout.
  xdr_ZelGeomitemRef(zel_xdr_free_stream(), item);
  *item = nullptr;
  return ZEL_TK_NO_ERROR;
}
