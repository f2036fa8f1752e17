// Curves: the curve union and its arms. Arrays of the spline-like arms are
// extensible arrays sized by the counts the record sends before them; the
// u_int count each array then sends must agree with that count, so nothing
// is written past what was allocated.
#include "coreservices/runmode.h"
#include "ctwcfun/fmt.h"
#include "rtlcore/xar.h"
#include "xdr_internal.h"
#include "zelapi/zel_xdr.h"
#include "zelapi/zel_xdr_geometry.h"

using namespace zelxdr;

namespace {

constexpr int kListFrom = 199813;
constexpr int kListTo = 199999;
constexpr int kListAgainFrom = 200009842;
// Curves hold curves (lists, references): a peer's nesting is bounded so
// that decoding cannot exhaust the stack.
constexpr int kMaxNesting = 32;
thread_local int t_nesting = 0;

int fail() { return xdr_zeldev_fail(); }
int done(bool ok) { return ok ? 1 : xdr_zeldev_fail(); }

bool doubles(XDR* x, double* v, int n) {
  for (int i = 0; i < n; ++i) {
    if (!xdr_double(x, &v[i])) return false;
  }
  return true;
}

int double_proc(XDR* x, void* v) { return xdr_double(x, static_cast<double*>(v)); }
int point_proc(XDR* x, void* v) { return doubles(x, static_cast<double*>(v), 3) ? 1 : 0; }

// One array of a spline-like arm.
struct Spline {
  void** array;
  int size;
  zel_xdr_proc element;
};

// The count a sender puts down for an array: 0 when it has none. An
// extensible array shorter than the record's count would be read past.
bool sent_count(void* array, int count, int* sent) {
  if (array == nullptr) {
    *sent = 0;
    return true;
  }
  if (count < 0) return false;
  int held = xar_count_checked(&array);
  if (held >= 0 && held < count) return false;
  *sent = count;
  return true;
}

// The receiver's arrays, made before their elements arrive.
bool make_array(void** array, int count, int size) {
  *array = nullptr;
  if (count == 0) return true;
  if (count < 0 || count > ZEL_XDR_ARRAY_MAX_BYTES / size) return false;
  *array = xar_alloc(count, size, 1);
  return *array != nullptr;
}

void release_array(void** array) {
  if (*array != nullptr && xar_count_checked(array) >= 0) xar_free(array);
  *array = nullptr;
}

// The array's own u_int count, then its elements; a count other than the
// one the record sent is refused.
bool old_array(XDR* x, void* array, int count, const Spline& s) {
  u_int n = static_cast<u_int>(count);
  if (!xdr_u_int(x, &n)) return false;
  if (n != static_cast<u_int>(count)) return false;
  auto* bytes = static_cast<unsigned char*>(array);
  for (int i = 0; i < count; ++i) {
    if (!s.element(x, bytes + static_cast<int64_t>(i) * s.size)) return false;
  }
  return true;
}

// The counts of the arrays that share the point count: every non-zero
// one must be that count.
bool shared_count(const int* counts, int n, int32_t* count) {
  int32_t found = 0;
  for (int i = 0; i < n; ++i) {
    if (counts[i] < 0) return false;
    if (counts[i] == 0) continue;
    if (found != 0 && counts[i] != found) return false;
    found = counts[i];
  }
  *count = found;
  return true;
}

// The counts of the arrays (the sender's, or read), then, once decoding
// has made the arrays, the arrays. counts[i] is the count array i travels with.
bool send_counts(XDR* x, int* counts, int n) {
  for (int i = 0; i < n; ++i) {
    if (!xdr_int(x, &counts[i])) return false;
  }
  return true;
}

bool spline_arrays(XDR* x, const Spline* arrays, const int* counts, int n) {
  if (decoding(x)) {
    for (int i = 0; i < n; ++i) {
      if (!make_array(arrays[i].array, counts[i], arrays[i].size)) return false;
    }
  }
  for (int i = 0; i < n; ++i) {
    if (!old_array(x, *arrays[i].array, counts[i], arrays[i])) return false;
  }
  return true;
}

void release_arrays(const Spline* arrays, int n) {
  for (int i = 0; i < n; ++i) release_array(arrays[i].array);
}

int curve_proc(XDR* x, void* c) { return xdr_Vrq_curve(x, static_cast<ZelCurve*>(c)); }
int list_item_proc(XDR* x, void* item) {
  return xdr_ZelCurveListItem(x, static_cast<ZelCurveListItem*>(item));
}

bool list_known(int release) {
  return (release >= kListFrom && release <= kListTo) || release >= kListAgainFrom;
}

int curve_arm(XDR* x, ZelCurve* c, int type) {
  switch (type) {
    case 1:
      return xdr_ZelCurvePoint(x, &c->point);
    case 2:
      return xdr_ZelCurveTwoPoints(x, &c->two_points);
    case 3:
      return xdr_ZelCurveThreePoints(x, &c->three_points);
    case 6:
      return xdr_ZelCurveText(x, &c->text);
    case 8:
      return xdr_ZelCurvePointPair(x, &c->two_points);
    case 10:
      return xdr_ZelCurveVectorsValue(x, &c->vectors_value);
    case 12:
      return xdr_ZelCurveParamPoints(x, &c->param_points);
    case 19:
      return xdr_ZelCurveNurbs(x, &c->nurbs);
    case 30:
      return xdr_ZelCurveVectorsValues(x, &c->vectors_values);
    case 40:
      return xdr_ZelCurvePointArray(x, &c->point_array);
    case 41:
      // Releases that do not know lists get the type alone; releasing
      // frees what the record holds whatever the release.
      if (!freeing(x) && !list_known(direct_release(x))) return 1;
      return xdr_ZelCurveList(x, &c->list);
    case 56:
      return xdr_ZelCurveRef(x, &c->ref);
    default:
      if (!freeing(x) && get_run_mode() != 0) fmt_print("xdr_Vrq_curve : Invalid line %d\n", type);
      return 1;
  }
}

struct Nesting {
  Nesting() { ++t_nesting; }
  ~Nesting() { --t_nesting; }
  Nesting(const Nesting&) = delete;
  Nesting& operator=(const Nesting&) = delete;
};

}  // namespace

int xdr_ZelVec3(XDR* xdrs, double* vector) { return done(doubles(xdrs, vector, 3)); }

int xdr_Vrq_curve(XDR* xdrs, ZelCurve* curve) {
  int type = curve->type;
  if (!xdr_int(xdrs, &type)) return fail();
  if (!freeing(xdrs) && t_nesting >= kMaxNesting) return fail();
  Nesting nesting;
  if (decoding(xdrs)) curve->type = type;
  int ok = curve_arm(xdrs, curve, type);
  // The arm's own type was read over the union's: the layout the arm used
  // must stay the one the record names.
  if (decoding(xdrs) && (!ok || curve->type != type)) {
    if (ok && curve->type != type) ok = 0;
    curve->type = type;
    XDR freer{};
    freer.x_op = XDR_FREE;
    curve_arm(&freer, curve, type);
  }
  return ok ? 1 : fail();
}

int xdr_ZelCurvedata(XDR* xdrs, ZelCurve* curve) { return xdr_Vrq_curve(xdrs, curve); }

int xdr_ZelCurvePoint(XDR* xdrs, ZelCurvePoint* curve) {
  return done(xdr_int(xdrs, &curve->type) && doubles(xdrs, curve->point, 3));
}

int xdr_ZelCurveTwoPoints(XDR* xdrs, ZelCurveTwoPoints* curve) {
  return done(xdr_int(xdrs, &curve->type) && doubles(xdrs, curve->end1, 3) &&
              doubles(xdrs, curve->end2, 3));
}

int xdr_ZelCurvePointPair(XDR* xdrs, ZelCurveTwoPoints* curve) {
  return xdr_ZelCurveTwoPoints(xdrs, curve);
}

int xdr_ZelCurveThreePoints(XDR* xdrs, ZelCurveThreePoints* curve) {
  return done(xdr_int(xdrs, &curve->type) && doubles(xdrs, &curve->points[0][0], 9) &&
              doubles(xdrs, curve->values, 3));
}

int xdr_ZelCurveText(XDR* xdrs, ZelCurveText* curve) {
  return done(xdr_int(xdrs, &curve->type) && xdr_ZelPath(xdrs, curve->text) &&
              doubles(xdrs, curve->origin, 3) && xdr_double(xdrs, &curve->height) &&
              xdr_int(xdrs, &curve->style) && xdr_ZelPath(xdrs, curve->font) &&
              doubles(xdrs, curve->values, 4));
}

int xdr_ZelCurveVectorsValue(XDR* xdrs, ZelCurveVectorsValue* curve) {
  return done(xdr_int(xdrs, &curve->type) && doubles(xdrs, curve->first, 3) &&
              doubles(xdrs, curve->second, 3) && xdr_double(xdrs, &curve->value));
}

int xdr_ZelCurveVectorsValues(XDR* xdrs, ZelCurveVectorsValues* curve) {
  return done(xdr_int(xdrs, &curve->type) && doubles(xdrs, &curve->vectors[0][0], 9) &&
              doubles(xdrs, curve->values, 4));
}

int xdr_ZelCurveParamPoints(XDR* xdrs, ZelCurveParamPoints* curve) {
  const Spline arrays[3] = {{reinterpret_cast<void**>(&curve->params), 8, double_proc},
                            {reinterpret_cast<void**>(&curve->points), 24, point_proc},
                            {reinterpret_cast<void**>(&curve->tangents), 24, point_proc}};
  if (!xdr_int(xdrs, &curve->type)) return fail();
  if (freeing(xdrs)) {
    release_arrays(arrays, 3);
    return 1;
  }
  int counts[3] = {};
  if (encoding(xdrs)) {
    for (int i = 0; i < 3; ++i) {
      if (!sent_count(*arrays[i].array, curve->count, &counts[i])) return fail();
    }
  }
  if (!send_counts(xdrs, counts, 3)) return fail();
  if (decoding(xdrs) && !shared_count(counts, 3, &curve->count)) return fail();
  return done(spline_arrays(xdrs, arrays, counts, 3));
}

int xdr_ZelCurveNurbs(XDR* xdrs, ZelCurveNurbs* curve) {
  const Spline arrays[3] = {{reinterpret_cast<void**>(&curve->knots), 8, double_proc},
                            {reinterpret_cast<void**>(&curve->weights), 8, double_proc},
                            {reinterpret_cast<void**>(&curve->points), 24, point_proc}};
  if (!xdr_int(xdrs, &curve->type) || !xdr_int(xdrs, &curve->degree)) return fail();
  if (freeing(xdrs)) {
    release_arrays(arrays, 3);
    return 1;
  }
  int counts[3] = {};
  if (encoding(xdrs) && (!sent_count(curve->knots, curve->knot_count, &counts[0]) ||
                         !sent_count(curve->weights, curve->count, &counts[1]) ||
                         !sent_count(curve->points, curve->count, &counts[2]))) {
    return fail();
  }
  if (!send_counts(xdrs, counts, 3)) return fail();
  if (decoding(xdrs)) {
    if (counts[0] < 0 || !shared_count(counts + 1, 2, &curve->count)) return fail();
    curve->knot_count = counts[0];
  }
  return done(spline_arrays(xdrs, arrays, counts, 3));
}

int xdr_ZelCurvePointArray(XDR* xdrs, ZelCurvePointArray* curve) {
  const Spline arrays[1] = {{reinterpret_cast<void**>(&curve->points), 24, point_proc}};
  if (!xdr_int(xdrs, &curve->type)) return fail();
  if (freeing(xdrs)) {
    release_arrays(arrays, 1);
    return 1;
  }
  int counts[1] = {};
  if (encoding(xdrs) && !sent_count(curve->points, curve->count, &counts[0])) return fail();
  if (!send_counts(xdrs, counts, 1)) return fail();
  if (decoding(xdrs)) {
    if (counts[0] < 0) return fail();
    curve->count = counts[0];
  }
  return done(spline_arrays(xdrs, arrays, counts, 1));
}

int xdr_ZelCurveListItem(XDR* xdrs, ZelCurveListItem* item) {
  return done(xdr_Vrq_curve(xdrs, &item->curve) && xdr_int(xdrs, &item->orientation));
}

int xdr_ZelCurveList(XDR* xdrs, ZelCurveList* list) {
  if (!xdr_int(xdrs, &list->type)) return fail();
  void* items = list->items;
  if (freeing(xdrs)) {
    // The array releases itself only: its curves are released first.
    int count = items != nullptr ? xar_count_checked(&items) : 0;
    for (int i = 0; i < count; ++i) xdr_ZelCurveListItem(xdrs, &list->items[i]);
    release_array(&items);
    list->items = nullptr;
    return 1;
  }
  int ok = xdr_dyn_array(xdrs, &items, sizeof(ZelCurveListItem), list_item_proc, -1);
  list->items = static_cast<ZelCurveListItem*>(items);
  return done(ok != 0);
}

int xdr_ZelCurveRef(XDR* xdrs, ZelCurveRef* ref) {
  if (!xdr_int(xdrs, &ref->type) || !xdr_opaque_handle(xdrs, &ref->owner)) return fail();
  void* curve = ref->curve;
  int ok = xdr_reference_zeroed(xdrs, &curve, sizeof(ZelCurve), curve_proc);
  ref->curve = static_cast<ZelCurve*>(curve);
  return done(ok != 0);
}

int xdr_ZelCurveOptRef(XDR* xdrs, ZelCurve** curve) {
  void* slot = *curve;
  int ok = xdr_opt_ref(xdrs, &slot, sizeof(ZelCurve), curve_proc);
  *curve = static_cast<ZelCurve*>(slot);
  return done(ok != 0);
}
