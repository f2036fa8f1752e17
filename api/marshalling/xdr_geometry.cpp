// Curves: the curve union and its arms. Arrays of the spline-like arms are
// extensible arrays sized by the counts the record sends before them; the
// u_int count each array then sends must agree with that count, so nothing
// is written past what was allocated.
#include "coreservices/runmode.h"
#include "ctwcfun/fmt.h"
#include "rtlcore/xar.h"
#include "xdr_internal.h"
#include "zelmarshal/zel_xdr.h"
#include "zelmarshal/zel_xdr_geometry.h"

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
  const Spline arrays[3] = {{reinterpret_cast<void**>(&curve->params), 8, zel_xdr_double},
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
  const Spline arrays[3] = {{reinterpret_cast<void**>(&curve->knots), 8, zel_xdr_double},
                            {reinterpret_cast<void**>(&curve->weights), 8, zel_xdr_double},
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

// ---- surfaces -------------------------------------------------------------------

namespace {

constexpr int kSurfaceListAbove = 209722;

bool frame(XDR* x, ZelFrame f) { return doubles(x, &f[0][0], 12); }

// One spline array with its own count: the count (the sender's, or read),
// then, after the other counts, the array.
struct Counted {
  void** array;
  int32_t* count;
  int size;
  zel_xdr_proc element;
};

bool counted_arrays(XDR* x, const Counted* arrays, int n) {
  if (freeing(x)) {
    for (int i = 0; i < n; ++i) release_array(arrays[i].array);
    return true;
  }
  int counts[8] = {};
  for (int i = 0; i < n; ++i) {
    if (encoding(x) && !sent_count(*arrays[i].array, *arrays[i].count, &counts[i])) return false;
  }
  if (!send_counts(x, counts, n)) return false;
  Spline splines[8];
  for (int i = 0; i < n; ++i) {
    if (decoding(x)) {
      if (counts[i] < 0) return false;
      *arrays[i].count = counts[i];
    }
    splines[i] = {arrays[i].array, arrays[i].size, arrays[i].element};
  }
  return spline_arrays(x, splines, counts, n);
}

int surface_list_item_proc(XDR* x, void* item) {
  return xdr_ZelSurfaceListItem(x, static_cast<ZelSurfaceListItem*>(item));
}

int surface_proc(XDR* x, void* s) { return xdr_ZelSurfaceData(x, static_cast<ZelSurfaceData*>(s)); }

// The list of a surface record: each item's ids, then the array.
void release_surface_list(XDR* x, ZelSurfaceListItem** list) {
  void* items = *list;
  int count = items != nullptr ? xar_count_checked(&items) : 0;
  for (int i = 0; i < count; ++i) xdr_ZelSurfaceListItem(x, &(*list)[i]);
  release_array(&items);
  *list = nullptr;
}

bool surface_list(XDR* x, ZelSurfaceData* s, bool given) {
  void* items = s->list;
  int ok = xdr_dyn_array(x, &items, sizeof(ZelSurfaceListItem), surface_list_item_proc,
                         given ? s->list_count : -1);
  s->list = static_cast<ZelSurfaceListItem*>(items);
  return ok != 0;
}

int held_count(void* array) { return array != nullptr ? xar_count_checked(&array) : 0; }

int shape_arm(XDR* x, ZelSurfaceShape* s, int type) {
  switch (type) {
    case 34:
      return frame(x, s->plane.frame);
    case 36:
    case 37:
      return frame(x, s->revolved.frame) && xdr_double(x, &s->revolved.first);
    case 38:
      return frame(x, s->revolved.frame) && xdr_double(x, &s->revolved.first) &&
             xdr_double(x, &s->revolved.second);
    case 39:
      for (ZelCurve& c : s->coons.curves) {
        if (!xdr_Vrq_curve(x, &c)) return 0;
      }
      return doubles(x, &s->coons.first[0][0], 6) && doubles(x, &s->coons.second[0][0], 6);
    case 40:
      return xdr_ZelSurfaceArrays6(x, &s->arrays6);
    case 41:
      for (ZelCurveParamPoints& c : s->param_points) {
        if (!xdr_ZelCurveParamPoints(x, &c)) return 0;
      }
      return 1;
    case 42:
      return frame(x, s->ruled.frame) && xdr_Vrq_curve(x, &s->ruled.first) &&
             xdr_Vrq_curve(x, &s->ruled.second);
    case 43:
    case 44:
      return frame(x, s->ruled.frame) && xdr_Vrq_curve(x, &s->ruled.first);
    case 45:
      return xdr_ZelSurfaceNurbs(x, &s->nurbs);
    case 46:
      return frame(x, s->framed.frame) && xdr_int(x, &s->framed.value);
    case 48:
      return frame(x, s->framed_nurbs.frame) && xdr_ZelSurfaceNurbs(x, &s->framed_nurbs.nurbs);
    case 50:
      return xdr_ZelSurfaceNurbsData(x, &s->nurbs_data);
    default:
      if (!freeing(x) && get_run_mode() != 0) {
        fmt_print("xdr_Vrq_srfshape : invalid type %d\n", type);
      }
      return 1;
  }
}

}  // namespace

int xdr_ZelPointList(XDR* xdrs, double (**points)[3]) {
  void* array = *points;
  int ok = xdr_dyn_array(xdrs, &array, 24, point_proc, -1);
  *points = static_cast<double(*)[3]>(array);
  return done(ok != 0);
}

int xdr_ZelPoint3dArray(XDR* xdrs, ZelPoint3dRun* points) { return xdr_ZelPointList(xdrs, points); }

int xdr_ZelSurfaceArrays6(XDR* xdrs, ZelSurfaceArrays6* a) {
  Counted arrays[6];
  for (int i = 0; i < 6; ++i) {
    arrays[i] = i < 2 ? Counted{reinterpret_cast<void**>(&a->values[i]), &a->counts[i], 8, zel_xdr_double}
                      : Counted{reinterpret_cast<void**>(&a->points[i - 2]), &a->counts[i], 24, point_proc};
  }
  return done(counted_arrays(xdrs, arrays, 6));
}

namespace {

// Weights and points of more points than an extensible array of points may
// hold live in huge arrays (the fields hold their page lists); they travel
// as the old arrays do, an int count in place of the u_int one.
bool huge_points(int count) { return count > xar_max_count(24); }

int huge_count(void* har) { return har != nullptr ? har_count(&har) : 0; }

bool huge_arrays(XDR* x, ZelSurfaceNurbs* n, const int* counts) {
  void** hars[2] = {reinterpret_cast<void**>(&n->weights), reinterpret_cast<void**>(&n->points)};
  const zel_xdr_proc procs[2] = {zel_xdr_double, point_proc};
  const int sizes[2] = {8, 24};
  for (int i = 0; i < 2; ++i) {
    if (freeing(x)) {
      xdr_growable_array(x, hars[i], sizes[i], procs[i], -1);
      continue;
    }
    if (decoding(x)) *hars[i] = nullptr;
    if (!xdr_growable_array(x, hars[i], sizes[i], procs[i], counts[2 + i])) return false;
    if (decoding(x) && huge_count(*hars[i]) != counts[2 + i]) return false;
  }
  return true;
}

}  // namespace

int xdr_ZelSurfaceNurbs(XDR* xdrs, ZelSurfaceNurbs* n) {
  if (!xdr_int(xdrs, &n->degree[0]) || !xdr_int(xdrs, &n->degree[1])) return fail();
  const Spline arrays[4] = {{reinterpret_cast<void**>(&n->u_knots), 8, zel_xdr_double},
                            {reinterpret_cast<void**>(&n->v_knots), 8, zel_xdr_double},
                            {reinterpret_cast<void**>(&n->weights), 8, zel_xdr_double},
                            {reinterpret_cast<void**>(&n->points), 24, point_proc}};
  if (freeing(xdrs)) {
    if (huge_points(n->count)) {
      release_arrays(arrays, 2);
      huge_arrays(xdrs, n, nullptr);
    } else {
      release_arrays(arrays, 4);
    }
    return 1;
  }
  // Knot counts come from the arrays' headers; weights and points share
  // the record's point count.
  int counts[4] = {held_count(n->u_knots), held_count(n->v_knots), 0, 0};
  if (encoding(xdrs) && huge_points(n->count)) {
    for (int i = 2; i < 4; ++i) {
      void* har = *arrays[i].array;
      if (har != nullptr && huge_count(har) < n->count) return fail();
      counts[i] = har != nullptr ? n->count : 0;
    }
  } else if (encoding(xdrs) && (!sent_count(n->weights, n->count, &counts[2]) ||
                                !sent_count(n->points, n->count, &counts[3]))) {
    return fail();
  }
  if (encoding(xdrs) && (counts[0] < 0 || counts[1] < 0)) return fail();
  if (!send_counts(xdrs, counts, 4)) return fail();
  if (decoding(xdrs) && (counts[0] < 0 || counts[1] < 0 || !shared_count(counts + 2, 2, &n->count))) {
    return fail();
  }
  if (!huge_points(n->count)) return done(spline_arrays(xdrs, arrays, counts, 4));
  return done(spline_arrays(xdrs, arrays, counts, 2) && huge_arrays(xdrs, n, counts));
}

int xdr_ZelSurfaceNurbsData(XDR* xdrs, ZelSurfaceNurbsData* d) {
  void* u = d->u_params;
  void* v = d->v_params;
  bool ok = xdr_dyn_array(xdrs, &u, 8, zel_xdr_double, -1) && xdr_dyn_array(xdrs, &v, 8, zel_xdr_double, -1);
  d->u_params = static_cast<double*>(u);
  d->v_params = static_cast<double*>(v);
  for (auto& list : d->points) ok = ok && xdr_ZelPointList(xdrs, &list);
  for (auto& list : d->point_lists) ok = ok && xdr_ZelPointList(xdrs, &list);
  return done(ok && xdr_int(xdrs, &d->u_degree) && xdr_int(xdrs, &d->v_degree));
}

int xdr_Vrq_srfshape(XDR* xdrs, ZelSurfaceShape* shape, int type) {
  if (!freeing(xdrs) && t_nesting >= kMaxNesting) return fail();
  Nesting nesting;
  return done(shape_arm(xdrs, shape, type) != 0);
}

int xdr_ZelSurfaceListItem(XDR* xdrs, ZelSurfaceListItem* item) {
  void* ids = item->ids;
  bool ok = xdr_int(xdrs, &item->type) && xdr_dyn_array(xdrs, &ids, 4, zel_xdr_int, -1);
  item->ids = static_cast<int32_t*>(ids);
  return done(ok);
}

int zel_surface_is_marked(const ZelSurfaceData* surface) {
  return surface != nullptr && surface->marks[0] == ZEL_SURFACE_LIST_MARKER ? 1 : 0;
}

int zel_surface_set_marked_count(ZelSurfaceData* surface, int count) {
  if (!zel_surface_is_marked(surface)) return 0;
  surface->marks[3] = count;
  surface->list_count = count;
  return 1;
}

int zel_surface_set_marked_list(ZelSurfaceData* surface, ZelSurfaceListItem* list) {
  if (!zel_surface_is_marked(surface)) return 0;
  surface->list = list;
  return 1;
}

int xdr_ZelSurfaceData(XDR* xdrs, ZelSurfaceData* s) {
  bool ok = xdr_int(xdrs, &s->type) && xdr_int(xdrs, &s->orientation) &&
            doubles(xdrs, s->uv_min, 2) && doubles(xdrs, s->uv_max, 2) &&
            doubles(xdrs, s->xyz_min, 3) && doubles(xdrs, s->xyz_max, 3) &&
            xdr_Vrq_srfshape(xdrs, &s->shape, s->type);
  for (int32_t& m : s->marks) ok = ok && xdr_int(xdrs, &m);
  for (uint32_t& h : s->handles) ok = ok && xdr_opaque_handle(xdrs, &h);
  if (!ok) return fail();
  if (freeing(xdrs)) {
    // Whatever release it came from, the list is the record's.
    release_surface_list(xdrs, &s->list);
    return 1;
  }
  if (direct_release(xdrs) > kSurfaceListAbove) {
    if (encoding(xdrs) && s->list_count > 0 && held_count(s->list) < s->list_count) return fail();
    if (!xdr_int(xdrs, &s->list_count) || !surface_list(xdrs, s, true)) return fail();
    // The count travels twice: the array's must be the record's.
    return done(!decoding(xdrs) || held_count(s->list) == (s->list_count > 0 ? s->list_count : 0));
  }
  // Older releases: a marked record's list follows on decoding only, with
  // the fourth int as its count.
  if (!decoding(xdrs) || !zel_surface_is_marked(s)) return 1;
  ZelSurfaceData received = *s;
  received.list = nullptr;
  if (!surface_list(xdrs, &received, false)) {
    XDR freer{};
    freer.x_op = XDR_FREE;
    release_surface_list(&freer, &received.list);
    return fail();
  }
  int count = held_count(received.list);
  if (count != s->marks[3]) {
    XDR freer{};
    freer.x_op = XDR_FREE;
    release_surface_list(&freer, &received.list);
    return fail();
  }
  zel_surface_set_marked_list(s, received.list);
  zel_surface_set_marked_count(s, count);
  return 1;
}

int xdr_ZelSurfacePtrArray(XDR* xdrs, ZelSurfacePtrArray* array) {
  void* surfaces = array->surfaces;
  bool ok = xdr_int(xdrs, &array->value) &&
            xdr_ref_ptr_array(xdrs, &surfaces, sizeof(ZelSurfaceData), surface_proc, -1);
  array->surfaces = static_cast<ZelSurfaceData**>(surfaces);
  return done(ok);
}

int xdr_ZelSurfaceOptRef(XDR* xdrs, ZelSurfaceData** surface) {
  void* slot = *surface;
  int ok = xdr_opt_ref(xdrs, &slot, sizeof(ZelSurfaceData), surface_proc);
  *surface = static_cast<ZelSurfaceData*>(slot);
  return done(ok != 0);
}

int xdr_ZelGeomitemdata(XDR* xdrs, ZelGeomitemdata* item) {
  if (!xdr_int(xdrs, &item->type)) return fail();
  switch (item->type) {
    case 5:
    case 50:
      return done(xdr_pointer_zeroed(xdrs, &item->data, sizeof(ZelSurfaceData), surface_proc));
    case 6: case 21: case 62: case 71: case 72: case 74: case 75:
      return done(xdr_pointer_zeroed(xdrs, &item->data, sizeof(ZelCurve), curve_proc));
    case 25:
      return done(xdr_pointer_zeroed(xdrs, &item->data, sizeof(double[4][3]), [](XDR* x, void* p) {
        return xdr_ZelPointSet4(x, static_cast<double(*)[3]>(p));
      }));
    default:
      if (!freeing(xdrs) && get_run_mode() != 0) {
        fmt_print("xdr_ZelGeomitemdata: Unknown entity type %d\n", item->type);
      }
      return 1;
  }
}

int xdr_ZelGeomitemRef(XDR* xdrs, ZelGeomitemdata** item) {
  void* slot = *item;
  int ok = xdr_pointer_zeroed(xdrs, &slot, sizeof(ZelGeomitemdata), [](XDR* x, void* p) {
    return xdr_ZelGeomitemdata(x, static_cast<ZelGeomitemdata*>(p));
  });
  *item = static_cast<ZelGeomitemdata*>(slot);
  return done(ok != 0);
}
