/*
 * Builds curve, surface, edge, quilt, named-item and whole-model records, reads them back, copies
 * them, sends some through an XDR encode and decode, and frees them, checking the integer status
 * along the way. The usual path is vector to API array, array to build call, local arrays dropped,
 * record read and then freed, so the record must stand on its own copies. Where a build takes over
 * a header instead of copying it, the test leaves the source unfreed. Ownership is checked by
 * comparing pointers and by freeing both sides, and near the end by counting live blocks. The
 * surface stamp is shared state, set by one test and put back to 0 before it ends.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "rtlcore/memmgr.h"
#include "rtlcore/xar.h"
#include "zelapi/zel_local.h"
#include "zelentries/zel_curvedata.h"
#include "zelentries/zel_geometry_v1.h"
#include "zelentries/zel_surfacedata.h"
#include "zelmarshal/zel_xdr_dispatch.h"
#include "zelmarshal/zel_xdr_older.h"

namespace {

// API arrays made from values; the records take copies of them.
template <typename T>
T* api_array(const std::vector<T>& values) {
  // EXPECT is used here because gtest's ASSERT macros need a function returning void, and this one
  // returns the array. An allocation failure is reported but does not stop the caller.
  ZelArray a = nullptr;
  EXPECT_EQ(ZelArrayAlloc(static_cast<int>(values.size()), sizeof(T), 1, &a), 0);
  // An empty vector may give a null data pointer, which memcpy must not receive even for zero
  // bytes. The result is then a counted array of length 0, as the empty knot and parameter cases
  // need.
  if (!values.empty()) std::memcpy(a, values.data(), values.size() * sizeof(T));
  return static_cast<T*>(a);
}

// ZelArrayFree takes the address of a ZelArray, so the typed pointer is freed through a local copy
// and cleared by hand afterwards. Use it for API arrays; blocks from getmem go to freemem and huge
// arrays to har_free.
template <typename T>
void drop(T*& array) {
  ZelArray a = array;
  EXPECT_EQ(ZelArrayFree(&a), 0);
  array = nullptr;
}

// Three doubles in a struct, because a vector cannot hold bare double[3] elements. The tests cast
// it to ZelPoint3, so it must keep exactly that layout, with no further members.
struct Pt {
  double v[3];
};

// Point i is (i, i * i, 1), so a value read back tells which point it came from: point 3 has 9 in
// the middle, point 2 has 4.
std::vector<Pt> points(int n) {
  std::vector<Pt> out;
  for (int i = 0; i < n; ++i) out.push_back({{double(i), double(i * i), 1.0}});
  return out;
}

// A B-spline record built from knots, with as many control points as the
// knots and degree ask for.
int bspline(int degree, const std::vector<double>& knots, ZelCurvedata* out,
            bool weighted = false) {
  // A B-spline needs points = knots - degree - 1, so 8 knots at degree 3 give 4 points. Short knot
  // lists can go below one: 4 knots at degree 4 give -1, which is raised to 1 so that the build
  // still gets a non-empty point array and judges the knots.
  int count = static_cast<int>(knots.size()) - degree - 1;
  if (count < 1) count = 1;
  double* k = api_array(knots);
  auto* p = reinterpret_cast<ZelPoint3*>(api_array(points(count)));
  double* w = weighted ? api_array(std::vector<double>(count, 1.0)) : nullptr;
  // The status is held until the local arrays are gone. A record read after this helper returns
  // therefore proves that the build copied its input.
  int status = ZelBsplinedataBuild(degree, k, w, p, static_cast<int>(knots.size()), count, out);
  drop(k);
  drop(p);
  if (w != nullptr) drop(w);
  return status;
}

// Builds a spline from n parameters, with the same n points given for both point arrays. On
// success the record owns three arrays, and the caller must free its contents or hand them on.
int spline(const std::vector<double>& params, ZelCurvedata* out) {
  int n = static_cast<int>(params.size());
  double* t = api_array(params);
  auto* p = reinterpret_cast<ZelPoint3*>(api_array(points(n)));
  auto* g = reinterpret_cast<ZelPoint3*>(api_array(points(n)));
  int status = ZelSplinedataBuild(t, p, g, n, out);
  drop(t);
  drop(p);
  drop(g);
  return status;
}

// Nine different values, so a component taken from the wrong vector or slot shows up as a wrong
// number.
const double kA[3] = {1, 2, 3}, kB[3] = {4, 5, 6}, kC[3] = {7, 8, 9};

TEST(Curves, TypeWordAndReadersOfOtherTypes) {
  ZelCurvedata record{};
  // The word 0x113 has a bit set above its low byte. The type getter must drop it and give 0x13,
  // which is 19.
  record.type = 0x113;
  int type = 0;
  EXPECT_EQ(ZelCurvedataTypeGet(&record, &type), 0);
  EXPECT_EQ(type, 19);
  EXPECT_EQ(ZelCurvedataTypeGet(nullptr, &type), -2);
  ASSERT_EQ(ZelLinedataBuild(kA, kB, &record), 0);
  double p[3];
  double d = 0;
  int i = 0;
  // The reader calls run while this table is being initialised, all but the last on the same line
  // record. Several pass null outputs, so the type has to be refused before any output is touched.
  const struct {
    const char* reader;
    int status;
  } reads[] = {
      {"point", ZelPointdataGet(&record, p)},
      {"arc", ZelArcdataGet(&record, p, p, p, &d, &d, &d)},
      {"t8", ZelCurvedataT8Get(&record, p, p)},
      {"t10", ZelCurvedataT10Get(p, p, &d, &record)},
      {"ellipse", ZelEllipsedataGet(&record, p, p, p, &d, &d, &d, &d)},
      {"spline", ZelSplinedataGet(&record, nullptr, nullptr, nullptr, &i)},
      {"bspline", ZelBsplinedataGet(&record, &i, nullptr, nullptr, nullptr, &i, &i)},
      {"t40", ZelCurvedataT40Get(&record, nullptr, &i)},
      {"composite", ZelCompositeCurvedataGet(&record, nullptr)},
      {"t56", ZelCurvedataT56Get(&record, &i, nullptr)},
      {"t6", ZelCurvedataT6Get(&record, nullptr, p, &d, &i, nullptr, nullptr)},
      {"null", ZelLinedataGet(nullptr, p, p)},
  };
  // A record of another type gives -18 and a null record gives -2. The row named "null" is the one
  // that expects the second.
  for (const auto& r : reads) EXPECT_EQ(r.status, std::strcmp(r.reader, "null") == 0 ? -2 : -18) << r.reader;
  double e1[3] = {}, e2[3] = {};
  // The two ends can be asked for separately, with null for the one not wanted. The checks below
  // expect kA[2] = 3 from the first end and kB[0] = 4 from the second.
  EXPECT_EQ(ZelLinedataGet(&record, e1, nullptr), 0);
  EXPECT_EQ(ZelLinedataGet(&record, nullptr, e2), 0);
  EXPECT_EQ(e1[2], 3);
  EXPECT_EQ(e2[0], 4);
}

// One record is rebuilt type after type with no free in between. That holds only while these plain
// types own no arrays; a type that starts to own one needs a free before the next build.
TEST(Curves, PlainTypesRoundTrip) {
  ZelCurvedata r{};
  double a[3], b[3], c[3];
  double s = 0, e = 0, v = 0, w = 0;
  ASSERT_EQ(ZelPointdataBuild(kC, &r), 0);
  EXPECT_EQ(ZelPointdataGet(&r, a), 0);
  EXPECT_EQ(a[1], 8);
  ASSERT_EQ(ZelArcdataBuild(kA, kB, kC, 0.5, 1.5, 2.0, &r), 0);
  EXPECT_EQ(ZelArcdataGet(&r, a, b, c, &s, &e, &v), 0);
  // The first components add up to 1 + 4 + 7 = 12, and the three scalars below to 0.5 + 1.5 + 2.0
  // = 4.
  EXPECT_EQ(a[0] + b[0] + c[0], 12);
  EXPECT_EQ(s + e + v, 4.0);
  // A null direction vector is accepted and stored as zeros. The array b still holds kB from the
  // arc, so the zero sum below also shows that the reader writes the zeros out.
  ASSERT_EQ(ZelEllipsedataBuild(kA, nullptr, kC, 1, 2, 3, 4, &r), 0);
  EXPECT_EQ(ZelEllipsedataGet(&r, a, b, c, &s, &e, &v, &w), 0);
  EXPECT_EQ(b[0] + b[1] + b[2], 0);
  // Each scalar takes its own decimal place, so 1, 2, 3 and 4 give 1234 and two swapped fields
  // would give another number.
  EXPECT_EQ(s * 1000 + e * 100 + v * 10 + w, 1234);
  ASSERT_EQ(ZelCurvedataT8Build(kA, kB, &r), 0);
  EXPECT_EQ(ZelCurvedataT8Get(&r, a, b), 0);
  EXPECT_EQ(r.type, 8);
  EXPECT_EQ(ZelCurvedataT8Build(kA, nullptr, &r), -2);
  // Here the record comes first in the build and last in the read, unlike the calls around it.
  ASSERT_EQ(ZelCurvedataT10Build(&r, kA, kB, 9.5), 0);
  EXPECT_EQ(ZelCurvedataT10Get(a, b, &v, &r), 0);
  EXPECT_EQ(v, 9.5);
  EXPECT_EQ(ZelCurvedataT10Build(nullptr, kA, kB, 1), -2);
  const double values[4] = {1, 2, 3, 4};
  std::u16string long_text(400, u't');
  ASSERT_EQ(ZelCurvedataT6Build(long_text.c_str(), kA, 2.5, 7, u"a name that runs past thirty-two units",
                                values, &r),
            0);
  char16_t text[ZEL_PATH_CHARS], name[32];
  int style = 0;
  double four[4];
  EXPECT_EQ(ZelCurvedataT6Get(&r, text, a, &v, &style, name, four), 0);
  // Text that is too long is cut, not refused. The last of the ZEL_PATH_CHARS slots is kept for
  // the terminator, and the 32-slot name likewise keeps 31 units, ending at "thirty-tw".
  EXPECT_EQ(std::u16string(text), long_text.substr(0, ZEL_PATH_CHARS - 1));
  EXPECT_EQ(std::u16string(name), u"a name that runs past thirty-tw");
  EXPECT_EQ(style, 7);
  EXPECT_EQ(four[3], 4);
  EXPECT_EQ(ZelCurvedataT6Build(nullptr, kA, 1, 1, u"n", values, &r), -2);
  EXPECT_EQ(ZelCurvedataT6Build(u"t", kA, 1, 1, nullptr, values, &r), -2);
  EXPECT_EQ(ZelPointdataBuild(kA, nullptr), -2);
}

TEST(Curves, SplineParametersMustIncrease) {
  // Each parameter must exceed the one before by more than a small tolerance: a step of 1e-12
  // counts as equal and is refused. A single parameter has no neighbour and passes, while an empty
  // list is refused.
  const struct {
    std::vector<double> params;
    int status;
  } cases[] = {{{0, 1, 1}, -2}, {{0, 1, 2}, 0}, {{0, 1, 1 + 1e-12}, -2}, {{2, 1, 0}, -2},
               {{5}, 0},        {{}, -2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.params.size());
    ZelCurvedata r{};
    // The -1 set beforehand must survive a refusal, which shows that a failed spline build does
    // not write the record's type.
    r.type = -1;
    EXPECT_EQ(spline(c.params, &r), c.status);
    if (c.status == 0) {
      double* t = nullptr;
      ZelPoint3* p = nullptr;
      int n = 0;
      EXPECT_EQ(ZelSplinedataGet(&r, &t, &p, nullptr, &n), 0);
      EXPECT_EQ(n, static_cast<int>(c.params.size()));
      EXPECT_EQ(t[n - 1], c.params.back());
      // The reader hands out new arrays, so the caller must drop t and p before freeing the
      // record's own. The null third output leaves that array out.
      EXPECT_NE(t, r.param_points.params);
      drop(t);
      drop(p);
      EXPECT_EQ(zel_curvedata_contents_free(&r), 0);
    } else {
      EXPECT_EQ(r.type, -1);
    }
  }
  // Arrays whose counts disagree are refused before anything is read.
  double* t = api_array<double>({0, 1});
  auto* p = reinterpret_cast<ZelPoint3*>(api_array(points(3)));
  ZelCurvedata r{};
  // A count of 2 fits the parameters but not the 3 points, and a count of 3 fits the points but
  // not the 2 parameters. Both are refused, so the count is held against both arrays.
  EXPECT_EQ(ZelSplinedataBuild(t, p, p, 2, &r), -2);
  EXPECT_EQ(ZelSplinedataBuild(t, p, p, 3, &r), -2);
  EXPECT_EQ(ZelSplinedataBuild(t, nullptr, p, 2, &r), -2);
  drop(t);
  drop(p);
}

TEST(Curves, BsplineBuildAndChecks) {
  const std::vector<double> cubic = {0, 0, 0, 0, 1, 1, 1, 1};
  // The filled column tells whether the record holds arrays after the call, which a bad status
  // does not rule out. A degree below 1 stops before copying; an unsupported degree (-41), uneven
  // end knots (-42) or falling knots (-2) are reported with the arrays in place. The falling-knot
  // row at degree 3 also has uneven end knots, so the order fault is reported ahead of -42.
  const struct {
    int degree;
    std::vector<double> knots;
    int status;
    bool filled;
  } cases[] = {
      {3, cubic, 0, true},
      {4, {0, 0, 0, 0, 0, 1, 1, 1, 1, 1}, -41, true},
      {3, {0, 0, 0, 0.5, 1, 1, 1, 1}, -42, true},
      {2, {0, 0, 0, 0.5, 1, 1, 1}, 0, true},
      {0, cubic, -2, false},
      {-1, cubic, -2, false},
      {3, {0, 0, 0, 0, 1, 0.5, 1, 1}, -2, true},
      {4, {0, 0.5, 0, 1}, -2, true},
      {1, {0, 0, 0.3, 0.7, 1, 1}, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.degree << " / " << c.knots.size());
    ZelCurvedata r{};
    EXPECT_EQ(bspline(c.degree, c.knots, &r, true), c.status);
    // Type and degree are written even for a refused degree such as 0 or -1, where the arrays stay
    // null.
    EXPECT_EQ(r.type, 19);
    EXPECT_EQ(r.nurbs.degree, c.degree);
    EXPECT_EQ(r.nurbs.knots != nullptr, c.filled);
    EXPECT_EQ(r.nurbs.weights != nullptr, c.filled);
    if (c.filled) {
      int degree = 0, nk = 0, nc = 0;
      double *k = nullptr, *w = nullptr;
      ZelPoint3* p = nullptr;
      EXPECT_EQ(ZelBsplinedataGet(&r, &degree, &k, &w, &p, &nk, &nc), 0);
      EXPECT_EQ(nk, static_cast<int>(c.knots.size()));
      EXPECT_EQ(k[nk - 1], c.knots.back());
      EXPECT_NE(w, nullptr);
      drop(k);
      drop(w);
      drop(p);
    }
    // Every row is freed whatever its status, because a build that reports a fault may still have
    // left arrays in the record. A caller that skips the free on failure would leak them.
    EXPECT_EQ(zel_curvedata_contents_free(&r), 0);
  }
  // Counts that disagree with the arrays are refused.
  ZelCurvedata r{};
  double* k = api_array(cubic);
  auto* p = reinterpret_cast<ZelPoint3*>(api_array(points(4)));
  double* w = api_array<double>({1, 1});
  // The refusals in turn: 7 knots claimed for an array of 8, two weights for four points, 5 points
  // claimed for an array of 4, and no points at all. Leaving out the weights is allowed, as the
  // build after them shows.
  EXPECT_EQ(ZelBsplinedataBuild(3, k, nullptr, p, 7, 4, &r), -2);
  EXPECT_EQ(ZelBsplinedataBuild(3, k, w, p, 8, 4, &r), -2);
  EXPECT_EQ(ZelBsplinedataBuild(3, k, nullptr, p, 8, 5, &r), -2);
  EXPECT_EQ(ZelBsplinedataBuild(3, k, nullptr, nullptr, 8, 4, &r), -2);
  EXPECT_EQ(ZelBsplinedataBuild(3, k, nullptr, p, 8, 4, &r), 0);
  EXPECT_EQ(r.nurbs.weights, nullptr);
  // Starts out non-null so that the reader has to clear it when the record holds no weights. Only
  // the local copy of the pointer changes; k is still dropped below.
  double* wout = k;
  int dummy = 0;
  EXPECT_EQ(ZelBsplinedataGet(&r, &dummy, nullptr, &wout, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(wout, nullptr);
  EXPECT_EQ(zel_curvedata_contents_free(&r), 0);
  drop(k);
  drop(p);
  drop(w);
}

TEST(Curves, KnotChecks) {
  // Expected results of three separate knot checks. At degree 3 the end check wants 4 equal knots
  // at both ends, and 7 knots fail it as being fewer than 2 * 3 + 2. Inner knots must be distinct
  // beyond a small tolerance, so both 0.5, 0.5 and 0.5, 0.5 + 1e-12 fail. The order check accepts
  // equal neighbours and refuses falling ones such as 1, 0.
  const struct {
    int degree;
    std::vector<double> knots;
    int inner, end, order;
  } cases[] = {
      {3, {0, 0, 0, 0, 1, 1, 1, 1}, 0, 0, 0},
      {3, {0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7}, 0, -2, 0},  // 2d + 2 knots pass the inner check
      {3, {0, 0, 0, 0, 1, 1, 1}, -2, -2, 0},
      {3, {0, 0, 0, 0, 0.5, 0.5 + 1e-12, 1, 1, 1, 1}, -2, 0, 0},
      {3, {0, 0, 0, 0, 0.4, 0.6, 1, 1, 1, 1}, 0, 0, 0},
      {2, {0, 0, 0, 0.5, 0.5, 1, 1, 1}, -2, 0, 0},
      {2, {0, 0}, -2, -2, 0},
      {1, {1, 0}, -2, -2, -2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.degree << " / " << c.knots.size());
    ZelCurvedata r{};
    // The status is ignored on purpose: at these degrees a refused build still fills the record,
    // and the checks below need those faulty knots.
    bspline(c.degree, c.knots, &r);
    EXPECT_EQ(zel_bspline_inner_knot_check(&r), c.inner);
    EXPECT_EQ(zel_bspline_end_knot_check(&r), c.end);
    EXPECT_EQ(zel_bspline_knot_order_check(&r), c.order);
    ZelCurvedata copy{};
    // The checked copy consults the inner-knot check alone, so end knots or an order that would
    // fail elsewhere do not stop it.
    EXPECT_EQ(zel_curvedata_copy_checked(&r, &copy), c.inner == 0 ? 0 : -43);
    // Equal bytes mean equal pointers: this copy is shallow, and it is made even when the status
    // is -43. That is why only r is freed; freeing the copy as well would release the arrays
    // twice.
    EXPECT_EQ(std::memcmp(&copy, &r, sizeof r), 0);
    EXPECT_EQ(zel_curvedata_contents_free(&r), 0);
  }
  ZelCurvedata line{};
  ZelLinedataBuild(kA, kB, &line);
  for (auto check : {zel_bspline_degree_check, zel_bspline_knot_order_check,
                     zel_bspline_end_knot_check, zel_bspline_inner_knot_check})
    EXPECT_EQ(check(&line), -2);
  EXPECT_EQ(zel_bspline_degree_check(nullptr), -2);
  ZelCurvedata copy{};
  EXPECT_EQ(zel_curvedata_copy_checked(&line, &copy), 0);
  EXPECT_EQ(zel_curvedata_copy_checked(nullptr, &copy), -2);
}

// Every kind of record, deep-copied: the copy owns arrays of its own, so
// freeing both records frees each array once (the sanitizer watches).
TEST(Curves, DeepCopiesOwnTheirArrays) {
  // The order of the slots matters below: 2 is a spline, 3 a weighted B-spline, 4 a point list, 5
  // a composite of two curves, 6 an empty composite, and 7 a reference built from 5.
  std::vector<ZelCurvedata> sources(8);
  ZelPointdataBuild(kA, &sources[0]);
  ZelArcdataBuild(kA, kB, kC, 0, 1, 2, &sources[1]);
  ASSERT_EQ(spline({0, 1, 2}, &sources[2]), 0);
  ASSERT_EQ(bspline(3, {0, 0, 0, 0, 1, 1, 1, 1}, &sources[3], true), 0);
  std::vector<Pt> pts = points(4);
  ASSERT_EQ(ZelCurvedataT40Build(reinterpret_cast<const ZelPoint3*>(pts.data()), 4, &sources[4]), 0);
  {
    ZelComponentCurvedata parts[2] = {};
    ZelCurvedata piece{};
    ASSERT_EQ(spline({0, 1}, &piece), 0);
    ASSERT_EQ(ZelComponentCurvedataBuild(&piece, 1, &parts[0]), 0);
    // The spline in piece is overwritten without a free because its arrays went into parts[0] with
    // the header. They pass on to the list and from there to sources[5], which frees them at the
    // end.
    ZelLinedataBuild(kA, kC, &piece);
    ASSERT_EQ(ZelComponentCurvedataBuild(&piece, -1, &parts[1]), 0);
    ZelArray list = nullptr;
    ASSERT_EQ(ZelArrayAlloc(0, sizeof(ZelComponentCurvedata), 1, &list), 0);
    ASSERT_EQ(zel_array_object_add(&list, -1, 2, parts), 0);
    // The composite keeps the list itself, so the list is not freed here.
    ASSERT_EQ(ZelCompositeCurvedataBuild(static_cast<ZelComponentCurvedata*>(list), &sources[5]), 0);
  }
  {
    ZelArray empty = nullptr;
    ASSERT_EQ(ZelArrayAlloc(0, sizeof(ZelComponentCurvedata), 1, &empty), 0);
    ASSERT_EQ(ZelCompositeCurvedataBuild(static_cast<ZelComponentCurvedata*>(empty), &sources[6]), 0);
  }
  // The reference gets a deep copy of the composite. Sources 5 and 7 are both freed later, which
  // would release the same arrays twice if they were shared.
  ASSERT_EQ(ZelCurvedataT56Build(5, &sources[5], &sources[7]), 0);

  for (size_t i = 0; i < sources.size(); ++i) {
    SCOPED_TRACE(sources[i].type);
    ZelCurvedata copy{};
    ASSERT_EQ(ZelCurvedataCopy(&sources[i], &copy), 0);
    EXPECT_EQ(copy.type, sources[i].type);
    switch (copy.type) {
      case 12:
        EXPECT_NE(copy.param_points.params, sources[i].param_points.params);
        break;
      case 19:
        EXPECT_NE(copy.nurbs.knots, sources[i].nurbs.knots);
        EXPECT_NE(copy.nurbs.weights, nullptr);
        break;
      case 40:
        EXPECT_EQ(copy.point_array.count, 4);
        EXPECT_EQ(copy.point_array.points[3][1], 9);
        break;
      case 41: {
        int n = -1;
        EXPECT_EQ(ZelArraySizeGet(copy.list.items, &n), 0);
        // An empty composite copies to an array of length 0, not to a null pointer, so its size
        // can still be asked for.
        EXPECT_EQ(n, i == 6 ? 0 : 2);
        if (n == 2) {
          EXPECT_NE(copy.list.items[0].curve.param_points.params,
                    sources[i].list.items[0].curve.param_points.params);
          EXPECT_EQ(copy.list.items[1].orientation, -1);
        }
        break;
      }
      case 56: {
        EXPECT_EQ(copy.ref.owner, 5u);
        EXPECT_NE(copy.ref.curve, sources[i].ref.curve);
        ZelCurvedata* inner = nullptr;
        int owner = 0;
        // The reader returns a separately allocated deep copy. It has to be released on its own
        // before the record it came from is freed below.
        EXPECT_EQ(ZelCurvedataT56Get(&copy, &owner, &inner), 0);
        ASSERT_NE(inner, nullptr);
        EXPECT_EQ(inner->type, 41);
        EXPECT_EQ(zel_curvedata_release(inner), 0);
        break;
      }
      default:
        // What is left here is the point and the arc, which hold no pointers, so a deep copy must
        // match the source byte for byte.
        EXPECT_EQ(std::memcmp(&copy, &sources[i], sizeof copy), 0);
    }
    EXPECT_EQ(zel_curvedata_contents_free(&copy), 0);
    EXPECT_EQ(copy.type, -1);
    // A second free finds an empty record and releases nothing.
    EXPECT_EQ(zel_curvedata_contents_release(&copy), 0);
  }
  for (auto& s : sources) EXPECT_EQ(zel_curvedata_contents_free(&s), 0);

  ZelCurvedata odd{};
  // An unknown type gives -1, while a null source gives -2.
  odd.type = 77;
  ZelCurvedata copy{};
  EXPECT_EQ(ZelCurvedataCopy(&odd, &copy), -1);
  EXPECT_EQ(ZelCurvedataCopy(nullptr, &copy), -2);
}

TEST(Curves, ReferencesAndPointLists) {
  ZelCurvedata base{}, ref{};
  ZelEllipsedataBuild(kA, kB, kC, 1, 1, 0, 1, &base);
  // A reference refuses an ellipse with -18, the same status readers give for a wrong type. A line
  // is accepted, but an owner of 0 or a missing curve gives -2.
  EXPECT_EQ(ZelCurvedataT56Build(1, &base, &ref), -18);
  ZelLinedataBuild(kA, kB, &base);
  EXPECT_EQ(ZelCurvedataT56Build(0, &base, &ref), -2);
  EXPECT_EQ(ZelCurvedataT56Build(1, nullptr, &ref), -2);
  for (int type : {1, 2, 3, 12, 19, 41}) EXPECT_EQ(zel_curvedata_type_supported(type), 1) << type;
  for (int type : {0, 6, 8, 10, 30, 40, 56}) EXPECT_EQ(zel_curvedata_type_supported(type), 0) << type;

  std::vector<Pt> pts = points(3);
  // This build takes plain memory and a count, not an API array, so a vector's data can be passed
  // directly. A count of 0 is refused.
  const auto* raw = reinterpret_cast<const ZelPoint3*>(pts.data());
  ZelCurvedata list{};
  EXPECT_EQ(ZelCurvedataT40Build(raw, 0, &list), -2);
  EXPECT_EQ(ZelCurvedataT40Build(nullptr, 3, &list), -2);
  ASSERT_EQ(ZelCurvedataT40Build(raw, 3, &list), 0);
  ZelPoint3* got = nullptr;
  int n = 0;
  // Without a count output the call still returns 0 but hands out no points, since the caller
  // could not tell how many there are.
  EXPECT_EQ(ZelCurvedataT40Get(&list, &got, nullptr), 0);
  EXPECT_EQ(got, nullptr);
  EXPECT_EQ(ZelCurvedataT40Get(&list, &got, &n), 0);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(got[2][1], 4);
  drop(got);

  // Allocated records and the three ways to free them.
  ZelCurvedata* block = nullptr;
  ASSERT_EQ(zel_curvedata_alloc(&block), 0);
  ASSERT_EQ(ZelCurvedataCopy(&list, block), 0);
  // Destroying frees what the record owns and then the block. The block-only free below fits a
  // fresh record that owns nothing yet; on a filled one it would leave the arrays behind.
  EXPECT_EQ(zel_curvedata_destroy(block), 0);
  ASSERT_EQ(zel_curvedata_alloc(&block), 0);
  EXPECT_EQ(zel_curvedata_block_free(block), 0);
  EXPECT_EQ(zel_curvedata_alloc(nullptr), -2);
  ZelComponentCurvedata* part = nullptr;
  ASSERT_EQ(zel_component_alloc(&part), 0);
  ZelCurvedata out{};
  int direction = 0;
  ZelComponentCurvedataBuild(&base, 7, part);
  EXPECT_EQ(ZelComponentCurvedataGet(part, &out, &direction), 0);
  // The orientation is stored as given; 7 comes back unchanged, so the build does not restrict it
  // to 1 and -1.
  EXPECT_EQ(direction, 7);
  EXPECT_EQ(out.type, 2);
  EXPECT_EQ(ZelComponentCurvedataGet(part, nullptr, &direction), -2);
  freemem(part);

  // A decoded block of records: their arrays, then the block.
  auto* records = static_cast<ZelCurvedata*>(getmem(3 * sizeof(ZelCurvedata)));
  ASSERT_EQ(spline({0, 1}, &records[0]), 0);
  ASSERT_EQ(bspline(1, {0, 0, 1, 1}, &records[1]), 0);
  // A plain assignment that hands the point array over to the block. From here on list must not be
  // freed, because the array free below releases those points.
  records[2] = list;
  // A count of 0 is refused with the block left intact, so the next call can still free it.
  // Success clears the pointer, and a further call on the cleared pointer is refused.
  EXPECT_EQ(zel_curvedata_array_free(&records, 0), -2);
  EXPECT_EQ(zel_curvedata_array_free(&records, 3), 0);
  EXPECT_EQ(records, nullptr);
  EXPECT_EQ(zel_curvedata_array_free(&records, 1), -2);
  EXPECT_EQ(zel_curvedata_type_set(&base, -1), 0);
  EXPECT_EQ(base.type, -1);
}

// A geometry item decoded by the marshalling is freed with its routine.
TEST(Curves, DecodedGeometryItemIsFreed) {
  ZelCurvedata curve{};
  ASSERT_EQ(spline({0, 1, 2}, &curve), 0);
  ZelGeomitemdata item{6, &curve};
  ZelGeomitemdata* sent = &item;
  char buffer[4096];
  ZelXdrMemory enc(buffer, sizeof buffer, ZEL_XDR_ENCODE);
  ASSERT_EQ(xdr_ZelGeomitemRef(enc.stream(), &sent), 1);
  // The decoder gets just the bytes that were written, so a routine that reads more than it
  // encoded fails instead of running into the unused rest of the buffer.
  ZelXdrMemory dec(buffer, enc.position(), ZEL_XDR_DECODE);
  // Starting from null makes the decode allocate the item and its curve. Both then belong to got,
  // apart from the source curve, which is freed by itself at the end.
  ZelGeomitemdata* got = nullptr;
  ASSERT_EQ(xdr_ZelGeomitemRef(dec.stream(), &got), 1);
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(static_cast<ZelCurvedata*>(got->data)->param_points.count, 3);
  EXPECT_EQ(ZelGeomitemdataFree(&got), 0);
  EXPECT_EQ(got, nullptr);
  EXPECT_EQ(ZelGeomitemdataFree(&got), -2);
  EXPECT_EQ(ZelGeomitemdataFree(nullptr), -2);
  EXPECT_EQ(zel_curvedata_contents_free(&curve), 0);
}

// ---- surfaces ----

TEST(Surfaces, ShapesTakeTheCurvesTheyCanHold) {
  ZelCurvedata point{}, point2{}, line{}, ellipse{}, two{}, close{}, good{};
  ZelPointdataBuild(kA, &point);
  ZelPointdataBuild(kB, &point2);
  ZelLinedataBuild(kA, kB, &line);
  ZelEllipsedataBuild(kA, kB, kC, 1, 2, 0, 1, &ellipse);
  ZelCurvedataT8Build(kA, kB, &two);
  // Its two inner knots lie 1e-12 apart. The curve build accepts that, but the shape builds below
  // report -43 for it.
  ASSERT_EQ(bspline(3, {0, 0, 0, 0, 0.5, 0.5 + 1e-12, 1, 1, 1, 1}, &close), 0);
  ASSERT_EQ(bspline(3, {0, 0, 0, 0, 0.5, 1, 1, 1, 1}, &good), 0);
  // A status of -44 means the shape cannot hold that kind of curve. A ruled surface takes one
  // point but not two, as two points would span no surface; a revolved one refuses a point.
  const struct {
    const char* shape;
    const ZelCurvedata* first;
    const ZelCurvedata* second;  // ruled surfaces only
    int status;
  } cases[] = {
      {"ruled", &point, &point2, -44}, {"ruled", &point, &line, 0},    {"ruled", &line, &ellipse, 0},
      {"ruled", &two, &line, -44},     {"ruled", &line, &close, -43},  {"rev", &line, nullptr, 0},
      {"rev", &point, nullptr, -44},   {"rev", &close, nullptr, -43},  {"rev", &good, nullptr, 0},
      {"tab", &two, nullptr, -44},     {"tab", &ellipse, nullptr, 0},  {"tab", &close, nullptr, -43},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.shape << " " << c.first->type << " " << c.status);
    ZelSurfaceShapedata shape{};
    int status = std::strcmp(c.shape, "ruled") == 0
                     ? ZelRulsrfdataBuild(kA, nullptr, kB, kC, c.first, c.second, &shape)
                 : std::strcmp(c.shape, "rev") == 0
                     ? ZelSrfrevdataBuild(kA, nullptr, kB, kC, c.first, &shape)
                     : ZelTabcyldataBuild(kA, nullptr, kB, kC, c.first, &shape);
    EXPECT_EQ(status, c.status);
    // A refused curve leaves the shape alone; a B-spline with close inner
    // knots is still taken in.
    bool filled = c.status != -44;
    // The 7 is kC[0], the first value of the frame's fourth row. Reading every shape through the
    // ruled member, here and in the getter below, relies on the three shapes keeping their frame
    // and first curve in the same place.
    EXPECT_EQ(shape.ruled.frame[3][0], filled ? 7 : 0);
    ZelCurvedata got{};
    double e2[3] = {9, 9, 9};
    EXPECT_EQ(ZelRulsrfdataGet(&shape, nullptr, e2, nullptr, nullptr, &got, nullptr), 0);
    EXPECT_EQ(got.type, filled ? c.first->type : 0);
    // Null was passed for this axis, so the reader must replace the 9s with zeros. A refused shape
    // is all zeros from its initialisation and gives the same.
    EXPECT_EQ(e2[1], 0);
  }
  ZelSurfaceShapedata shape{};
  EXPECT_EQ(ZelSrfrevdataBuild(kA, kB, kC, kA, nullptr, &shape), -2);
  EXPECT_EQ(ZelRulsrfdataBuild(kA, kB, kC, kA, &line, &line, nullptr), -2);
  // The shapes above took the curves' headers and are not freed themselves, so these two calls are
  // the one release of the B-spline arrays.
  EXPECT_EQ(zel_curvedata_contents_free(&close), 0);
  EXPECT_EQ(zel_curvedata_contents_free(&good), 0);
}

TEST(Surfaces, AnalyticShapes) {
  ZelSurfaceShapedata shape{};
  double e1[3], o[3], r1 = 0, r2 = 0;
  ASSERT_EQ(ZelTorusdataBuild(kA, kB, kC, nullptr, 4, 1, &shape), 0);
  EXPECT_EQ(ZelTorusdataGet(&shape, e1, nullptr, nullptr, o, &r1, &r2), 0);
  // A null origin reads back as zeros, so the sum is 1 + 0 + 4 + 1 = 6. For the cone the null axis
  // gives 0 and the origin 3, so 0 + 3 + 0.5 = 3.5.
  EXPECT_EQ(e1[0] + o[0] + r1 + r2, 6);
  ASSERT_EQ(ZelConedataBuild(nullptr, nullptr, nullptr, kA, 0.5, &shape), 0);
  EXPECT_EQ(ZelConedataGet(&shape, e1, nullptr, nullptr, o, &r1), 0);
  EXPECT_EQ(e1[0] + o[2] + r1, 3.5);
  ASSERT_EQ(ZelCylinderdataBuild(kA, kA, kA, kA, 2, &shape), 0);
  EXPECT_EQ(ZelCylinderdataGet(&shape, nullptr, nullptr, nullptr, nullptr, &r1), 0);
  EXPECT_EQ(r1, 2);
  ASSERT_EQ(ZelPlanedataBuild(kC, kB, kA, kC, &shape), 0);
  EXPECT_EQ(ZelPlanedataGet(&shape, nullptr, nullptr, e1, nullptr), 0);
  EXPECT_EQ(e1[0], 1);
  EXPECT_EQ(ZelPlanedataBuild(kC, kB, kA, kC, nullptr), -2);
  EXPECT_EQ(ZelTorusdataGet(nullptr, e1, e1, e1, e1, &r1, &r2), -2);
  // Analytic shapes own no arrays, so the same shape can be passed under each type in turn and
  // every call has nothing to release.
  for (int type : {34, 36, 37, 38}) EXPECT_EQ(zel_shape_contents_free(type, &shape), 0);
}

TEST(Surfaces, BsplineSurfaceChecksEachDirection) {
  const std::vector<double> cubic = {0, 0, 0, 0, 1, 1, 1, 1};
  const std::vector<double> close = {0, 0, 0, 0, 0.5, 0.5 + 1e-12, 1, 1, 1, 1};
  const std::vector<double> loose = {0, 0, 0, 0.5, 1, 1, 1, 1};
  // The rows with two faults fix which one is reported: -41 for the degree wins over close inner
  // knots, and -43 for those wins over -42 for uneven ends, whichever direction they are in.
  // Falling knots or a degree of 0 give -2.
  const struct {
    int degree[2];
    std::vector<double> u, v;
    int status;
  } cases[] = {{{3, 3}, cubic, cubic, 0},    {{4, 3}, {0, 0, 0, 0, 0, 1, 1, 1, 1, 1}, cubic, -41},
               {{3, 3}, cubic, close, -43},  {{3, 3}, loose, cubic, -42},
               {{3, 3}, loose, close, -43},  {{4, 3}, {0, 0, 0, 0, 0, 1, 1, 1, 1, 1}, close, -41},
               {{0, 3}, cubic, cubic, -2},   {{3, 3}, cubic, {1, 0}, -2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    double* u = api_array(c.u);
    double* v = api_array(c.v);
    // The count is held against the arrays and not worked out from the knots: cubic with close
    // would ask for 4 * 6 = 24 points, yet that row gets past the count with 16 and ends in -43.
    auto* p = reinterpret_cast<ZelPoint3*>(api_array(points(16)));
    double* w = api_array(std::vector<double>(16, 1.0));
    ZelSurfaceShapedata shape{};
    EXPECT_EQ(ZelBsplinesrfdataBuild(c.degree, u, v, p, w, 16, &shape), c.status);
    // With -2 the shape stays empty even for falling knots, unlike the curve build, which keeps
    // the arrays it copied in that case.
    EXPECT_EQ(shape.nurbs.points != nullptr, c.status != -2);
    if (c.status != -2) {
      int degree[2] = {};
      double* knots = nullptr;
      int count = 0;
      EXPECT_EQ(ZelBsplinesrfdataGet(&shape, degree, nullptr, &knots, nullptr, nullptr, &count), 0);
      EXPECT_EQ(degree[0], c.degree[0]);
      EXPECT_EQ(count, 16);
      EXPECT_NE(knots, shape.nurbs.v_knots);
      drop(knots);
    }
    EXPECT_EQ(zel_shape_contents_free(45, &shape), 0);
    // Counts that disagree with the arrays are refused.
    EXPECT_EQ(ZelBsplinesrfdataBuild(c.degree, u, v, p, w, 15, &shape), -2);
    drop(u);
    drop(v);
    drop(p);
    drop(w);
  }
}

// Above the count an API array of points may hold, control points and
// weights are huge arrays both ways; every point keeps its three values.
TEST(Surfaces, HugeControlPointsAreHugeArrays) {
  // Seven points above the most that an API array of 24-byte items may hold, which is what forces
  // the huge-array path.
  const int n = xar_max_count(sizeof(Pt)) + 7;
  void* pts = har_alloc(sizeof(Pt), 4096);
  void* wts = har_alloc(sizeof(double), 4096);
  std::vector<Pt> p(n);
  std::vector<double> w(n);
  for (int i = 0; i < n; ++i) {
    // Each component follows from i by its own factor, and the values are exact in a double. A
    // slip by one point or one slot is therefore seen by plain equality.
    p[i] = Pt{{double(i), -double(i), 0.5 * i}};
    w[i] = 1.0 + i;
  }
  har_append(&pts, n, p.data());
  har_append(&wts, n, w.data());
  // Reads item i as doubles through har_access, which also wants somewhere to put the page and
  // slot. The handle is a by-value copy, so its address can be taken without touching the caller's
  // pointer.
  auto at = [](void* har, int i) {
    int page = 0, slot = 0;
    return static_cast<const double*>(har_access(&har, i, &page, &slot));
  };
  double* k = api_array<double>({0, 0, 1, 1});
  const int degree[2] = {1, 1};
  // A page list of exactly n points is laid out afresh; one of another count
  // is copied as it stands.
  for (int extra : {0, 3}) {
    // The second pass appends three points to the same source, so it holds n + 3 while the build
    // is still told n.
    SCOPED_TRACE(extra);
    if (extra != 0) {
      std::vector<Pt> more(extra, Pt{{7, 7, 7}});
      har_append(&pts, extra, more.data());
    }
    ZelSurfaceShapedata shape{};
    ASSERT_EQ(ZelBsplinesrfdataBuild(degree, k, k, static_cast<ZelPoint3*>(pts),
                                     static_cast<double*>(wts), n, &shape), 0);
    void* held = shape.nurbs.points;
    EXPECT_NE(held, pts);
    EXPECT_EQ(har_count(&held), n + extra);
    for (int i : {0, n / 2, n - 1}) {
      EXPECT_EQ(at(held, i)[0], double(i));
      EXPECT_EQ(at(held, i)[1], -double(i));
      EXPECT_EQ(at(held, i)[2], 0.5 * i);
      EXPECT_EQ(*at(shape.nurbs.weights, i), 1.0 + i);
    }
    ZelPoint3* got = nullptr;
    double* got_w = nullptr;
    int count = 0;
    ASSERT_EQ(ZelBsplinesrfdataGet(&shape, nullptr, nullptr, nullptr, &got, &got_w, &count), 0);
    // The count is the n given to the build, even when the copied point array holds n + 3 items.
    EXPECT_EQ(count, n);
    void* got_p = got;
    void* got_wv = got_w;
    EXPECT_NE(got_p, held);
    EXPECT_EQ(har_count(&got_p), n + extra);
    EXPECT_EQ(at(got_p, n - 1)[2], 0.5 * (n - 1));
    EXPECT_EQ(*at(got_wv, n - 1), double(n));
    // Arrays handed out on this path are huge arrays and need har_free; drop would pass them to
    // the wrong free routine.
    har_free(&got_p);
    har_free(&got_wv);
    EXPECT_EQ(zel_shape_contents_free(45, &shape), 0);
    EXPECT_EQ(shape.nurbs.points, nullptr);
  }
  drop(k);
  har_free(&pts);
  har_free(&wts);
}

TEST(Surfaces, SplineAndFilletShapesAndTheirFrees) {
  double* a = api_array<double>({1, 2});
  auto* b = reinterpret_cast<ZelPoint3*>(api_array(points(2)));
  const double* values[2] = {a, nullptr};
  const ZelPoint3* pts[4] = {b, b, nullptr, b};
  ZelSurfaceShapedata shape{};
  ASSERT_EQ(ZelSplinesrfdataBuild(values, pts, &shape), 0);
  EXPECT_EQ(shape.arrays6.counts[0], 2);
  // The counts list the two value arrays first and then the four point arrays, so the missing
  // pts[2] sits at index 2 + 2 = 4. A missing array is stored with count 0 and comes back as null.
  EXPECT_EQ(shape.arrays6.counts[4], 0);
  EXPECT_NE(shape.arrays6.points[0], b);
  double* vout[2] = {};
  ZelPoint3* pout[4] = {};
  EXPECT_EQ(ZelSplinesrfdataGet(&shape, vout, pout), 0);
  EXPECT_EQ(vout[0][1], 2);
  EXPECT_EQ(pout[2], nullptr);
  drop(vout[0]);
  for (auto& p : pout)
    if (p != nullptr) drop(p);
  EXPECT_EQ(zel_shape_contents_free(40, &shape), 0);
  drop(a);
  drop(b);

  // A fillet takes three spline headers; the shape's free releases their arrays.
  ZelCurvedata s1{}, s2{}, s3{};
  ASSERT_EQ(spline({0, 1}, &s1), 0);
  ASSERT_EQ(spline({0, 2}, &s2), 0);
  ASSERT_EQ(spline({0, 3}, &s3), 0);
  // A refused build takes nothing over, so the same three splines can be used again in the next
  // call.
  EXPECT_EQ(ZelFilsrfdataBuild(&s1.param_points, nullptr, &s3.param_points, &shape), -2);
  ASSERT_EQ(ZelFilsrfdataBuild(&s1.param_points, &s2.param_points, &s3.param_points, &shape), 0);
  ZelCurveParamPoints ctr{};
  EXPECT_EQ(ZelFilsrfdataGet(&shape, nullptr, &ctr, nullptr), 0);
  // The reader returns the header with the shape's own pointers, not a copy. Neither ctr nor s1,
  // s2 and s3 may be freed: the shape's free below releases those arrays.
  EXPECT_EQ(ctr.params, s2.param_points.params);
  EXPECT_EQ(zel_shape_contents_free(41, &shape), 0);

  // A cylindrical spline surface embeds a B-spline surface as it stands.
  ZelSurfaceShapedata nurbs{};
  int degree[2] = {1, 1};
  double* k = api_array<double>({0, 0, 1, 1});
  auto* p = reinterpret_cast<ZelPoint3*>(api_array(points(4)));
  // Four knots at degree 1 give 4 - 1 - 1 = 2 points in each direction, hence the four points.
  ASSERT_EQ(ZelBsplinesrfdataBuild(degree, k, k, p, nullptr, 4, &nurbs), 0);
  ZelSurfaceShapedata* cyl = nullptr;
  ASSERT_EQ(zel_shape_alloc(&cyl), 0);
  EXPECT_EQ(ZelCylsplsrfdataBuild2(kA, kB, kC, kA, nullptr, cyl), -2);
  ASSERT_EQ(ZelCylsplsrfdataBuild(kA, kB, kC, kA, &nurbs.nurbs, cyl), 0);
  ZelSurfaceNurbs embedded{};
  EXPECT_EQ(ZelCylsplsrfdataGet2(cyl, nullptr, nullptr, nullptr, nullptr, &embedded), 0);
  EXPECT_EQ(embedded.points, nurbs.nurbs.points);
  // Frees the shape block and the embedded B-spline arrays with it. The record nurbs holds the
  // same pointers and is therefore not freed.
  EXPECT_EQ(zel_shape_free(48, cyl), 0);
  drop(k);
  drop(p);
}

TEST(Surfaces, RecordsContoursAndStamp) {
  ZelSurfaceShapedata shape{};
  ZelCurvedata line{};
  ZelLinedataBuild(kA, kB, &line);
  ASSERT_EQ(ZelSrfrevdataBuild(kA, kB, kC, kA, &line, &shape), 0);
  const double uv_max[2] = {1, 2};
  const struct {
    int stamp;
    const double* uv_min;
  } cases[] = {{0, nullptr}, {1, uv_max}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stamp);
    // The stamp is a process-wide setting that the next surface build reads. It is put back to 0
    // after the loop so that later tests get unstamped records.
    zel_surface_stamp_set(c.stamp);
    EXPECT_EQ(zel_surface_stamp_get(), c.stamp);
    ZelSurfacedata* record = nullptr;
    ASSERT_EQ(zel_surfacedata_alloc(&record), 0);
    // Written before the build so that the check below can tell a cleared record from one that was
    // filled in field by field.
    record->xyz_min[0] = 5;
    ASSERT_EQ(ZelSurfacedataBuild(43, c.uv_min, uv_max, 1, &shape, 77, record), 0);
    EXPECT_EQ(record->xyz_min[0], 0);  // the whole record was cleared
    EXPECT_EQ(zel_surface_is_marked(record), c.stamp);
    record->handles[0] = 12;  // what a stamped record reads lies in its stamp block
    int type = 0, orient = 0, id = 0;
    double uv_min[2] = {9, 9};
    ZelSurfaceShapedata got{};
    EXPECT_EQ(ZelSurfacedataLocalGet(record, &type, uv_min, nullptr, &orient, &got, &id), 0);
    EXPECT_EQ(type, 43);
    EXPECT_EQ(uv_min[1], c.uv_min == nullptr ? 0 : 2);
    // Overwriting handles[0] separates the two sources: an unstamped record gives back the 12,
    // while a stamped one still gives the 77 kept from the build.
    EXPECT_EQ(id, c.stamp ? 77 : 12);
    EXPECT_EQ(got.ruled.first.type, 2);

    // Contours are copied in and out; the record owns its copies.
    ZelContourdata* contour = nullptr;
    ASSERT_EQ(zel_contour_alloc(&contour), 0);
    int32_t* ids = api_array<int32_t>({4, 5, 6});
    EXPECT_EQ(zel_contourdata_edge_ids_set(contour, ids), 0);
    EXPECT_EQ(zel_contourdata_traversal_set(2, contour), 0);
    ZelArray contours = nullptr;
    ASSERT_EQ(ZelArrayAlloc(0, sizeof(ZelContourdata), 1, &contours), 0);
    ASSERT_EQ(zel_array_object_add(&contours, -1, 1, contour), 0);
    EXPECT_EQ(zel_surfacedata_contours_set(record, static_cast<ZelContourdata*>(contours)), 0);
    // Setting the contours again must release the first copies and replace them, not add to them,
    // so the count stays 1. In a stamped record marks[3] repeats that count.
    EXPECT_EQ(zel_surfacedata_contours_set(record, static_cast<ZelContourdata*>(contours)), 0);
    EXPECT_EQ(record->list_count, 1);
    EXPECT_EQ(record->marks[3], c.stamp ? 1 : 0);
    ZelContourdata* back = nullptr;
    EXPECT_EQ(ZelSurfacedataContourArrayGet(record, &back), 0);
    ASSERT_NE(back, nullptr);
    int traversal = 0;
    EXPECT_EQ(ZelContourdataGet(&back[0], &traversal), 0);
    EXPECT_EQ(traversal, 2);
    int32_t* own = nullptr;
    int32_t* copy = nullptr;
    // The first call gives the contour's own id array, which goes when the contour's contents are
    // freed. The second gives a copy that the caller must drop.
    EXPECT_EQ(ZelContourdataEdgeIdArrayGet(&back[0], &own), 0);
    EXPECT_EQ(zel_contourdata_edge_ids_get(&back[0], &copy), 0);
    EXPECT_NE(own, copy);
    EXPECT_NE(own, record->list[0].ids);
    EXPECT_EQ(copy[2], 6);
    drop(copy);
    ZelArray back_array = back;
    // The ids go first and the array after them, because freeing the array releases its items'
    // bytes but not what they point to.
    EXPECT_EQ(zel_contour_contents_free(&back[0]), 0);
    EXPECT_EQ(ZelArrayFree(&back_array), 0);
    // The array holds the contour's bytes: its ids are the contour's own.
    EXPECT_EQ(ZelArrayFree(&contours), 0);
    EXPECT_EQ(zel_contour_free(contour), 0);
    drop(ids);
    EXPECT_EQ(zel_surfacedata_free(record), 0);
  }
  zel_surface_stamp_set(0);
  ZelSurfacedata record{};
  EXPECT_EQ(ZelSurfacedataBuild(43, nullptr, nullptr, 0, nullptr, 1, &record), -2);
  EXPECT_EQ(ZelSurfacedataContourArrayGet(nullptr, nullptr), -2);
  EXPECT_EQ(zel_surfacedata_contents_free(nullptr), -2);
}

TEST(Surfaces, SmallHelpers) {
  // The two maps agree on 0 and 1 and part on other flags: for 2 and -1 the first falls back to 1
  // and the second to 0.
  const struct {
    int flag, a, b;
  } maps[] = {{0, 1, 1}, {1, 2, 2}, {2, 1, 0}, {-1, 1, 0}};
  for (const auto& m : maps) {
    EXPECT_EQ(zel_flag_map_a(m.flag), m.a) << m.flag;
    EXPECT_EQ(zel_flag_map_b(m.flag), m.b) << m.flag;
  }
  int x = 0, y = 3;
  // The copy makes x 3, the store then makes y 4, and the set gives 3 + 4 = 7. The store takes the
  // value first, while the set takes the address first.
  EXPECT_EQ(zel_int_copy(&y, &x), 0);
  EXPECT_EQ(zel_int_store(4, &y), 0);
  EXPECT_EQ(zel_int_set(&x, x + y), 0);
  EXPECT_EQ(x, 7);
  EXPECT_EQ(zel_int_copy2(nullptr, &x), -2);
  ZelTypedValue typed{};
  const double d = 1.5;
  EXPECT_EQ(zel_typed_value_set(1, &d, &typed), 0);
  EXPECT_EQ(std::memcmp(typed.value, &d, 8), 0);
  ZelFrame f1 = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {0, 1, 0}}, f2 = {};
  EXPECT_EQ(zel_frame_copy3(&f1, &f2), 0);
  EXPECT_EQ(f2[2][2], 9);
  EXPECT_EQ(zel_frame_copy4(nullptr, &f2), -2);
  EXPECT_EQ(zel_args_decode_hook(0), 0);
  EXPECT_EQ(zel_result_encode_hook(), 0);

  // Huge arrays of 12-byte items.
  void* items = har_alloc(12, 4);
  ASSERT_NE(items, nullptr);
  struct Item {
    int32_t v[3];
  } added[5] = {{{1, 2, 3}}, {{4, 5, 6}}, {{7, 8, 9}}, {{10, 11, 12}}, {{13, 14, 15}}};
  har_append(&items, 5, added);
  int count = 0;
  EXPECT_EQ(zel_item_array_count(&items, &count), 0);
  EXPECT_EQ(count, 5);
  // Valid indexes run from 0 to count - 1, so 5 is refused just like -1, and a refused read leaves
  // the item as it was.
  const struct {
    int index, status, first;
  } reads[] = {{0, 0, 1}, {4, 0, 13}, {5, -2, 0}, {-1, -2, 0}};
  for (const auto& r : reads) {
    Item item{};
    EXPECT_EQ(zel_item_array_get(&items, r.index, &item), r.status) << r.index;
    EXPECT_EQ(item.v[0], r.first);
  }
  har_free(&items);
  // The block is passed by value, so this release cannot clear a caller's pointer.
  EXPECT_EQ(zel_block_release_value(getmem(8)), 0);
  EXPECT_EQ(zel_block_release_value(nullptr), -2);
}

// ---- model geometry ----

TEST(ModelGeometry, GroupsOwnWhatTheirItemsPointTo) {
  ZelModelGeometrydata* model = nullptr;
  ASSERT_EQ(zel_model_geometry_alloc(&model), 0);
  int count = -1;
  ZelEdgedata* edge_out = nullptr;
  // A new model has no edges yet, and asking for their count gives 0 with a good status. Reading
  // edge 0 from it is refused.
  EXPECT_EQ(zel_model_edges_count(model, &count), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(zel_model_edge_get(model, 0, &edge_out), -2);

  // Two edges: one with a B-spline curve and uv curves, one with nothing.
  ZelCurvedata curve{}, line{};
  ASSERT_EQ(bspline(2, {0, 0, 0, 1, 1, 1}, &curve), 0);
  ZelLinedataBuild(kA, kB, &line);
  const ZelCurvedata* uv[2] = {&line, nullptr};
  const int surface_ids[2] = {10, 11}, dirs[2] = {1, -1};
  auto* uv_points = reinterpret_cast<double(*)[2]>(api_array<double>({0, 0, 1, 1}));
  ZelEdgedata edge{};
  EXPECT_EQ(zel_edge_build(1, nullptr, dirs, nullptr, nullptr, nullptr, &edge), -2);
  ASSERT_EQ(zel_edge_build(1, surface_ids, dirs, uv_points, uv, &curve, &edge), 0);
  EXPECT_NE(edge.curve->nurbs.knots, curve.nurbs.knots);
  // The model copies the edge's bytes and takes over what they point to. The edge is built anew
  // below without a free, because freeing it would release arrays that the model now owns.
  EXPECT_EQ(zel_model_edge_add(model, &edge), 0);
  ASSERT_EQ(zel_edge_build(2, surface_ids, dirs, nullptr, nullptr, nullptr, &edge), 0);
  EXPECT_EQ(zel_model_edge_add(model, &edge), 0);
  EXPECT_EQ(zel_model_edge_add(model, nullptr), -2);
  drop(uv_points);

  const struct {
    int index, status, id;
  } reads[] = {{0, 0, 1}, {1, 0, 2}, {2, -2, 0}, {-1, -2, 0}};
  for (const auto& r : reads) {
    SCOPED_TRACE(r.index);
    edge_out = nullptr;
    EXPECT_EQ(zel_model_edge_get(model, r.index, &edge_out), r.status);
    if (r.status != 0) continue;
    ASSERT_NE(edge_out, nullptr);
    EXPECT_EQ(edge_out->id, r.id);
    ZelCurvedata uv_back[2], curve_back{};
    double(*uv_copy)[2] = nullptr;
    int ids[2] = {};
    EXPECT_EQ(zel_edge_get(edge_out, nullptr, ids, nullptr, &uv_copy, uv_back, &curve_back), 0);
    EXPECT_EQ(ids[1], 11);
    // A curve that is not there comes back as type -1, which can still be passed to the contents
    // free. The second uv curve was null in both edges, and the second edge had no curves at all.
    EXPECT_EQ(uv_back[1].type, -1);
    EXPECT_EQ(uv_back[0].type, r.id == 1 ? 2 : -1);
    EXPECT_EQ(curve_back.type, r.id == 1 ? 19 : -1);
    EXPECT_EQ(uv_copy != nullptr, r.id == 1);
    if (uv_copy != nullptr) {
      EXPECT_EQ(uv_copy[1][0], 1);
      drop(uv_copy);
    }
    EXPECT_EQ(zel_curvedata_contents_free(&curve_back), 0);
    freemem(edge_out);  // a byte copy: what it points to stays the model's
  }
  EXPECT_EQ(zel_curvedata_contents_free(&curve), 0);

  // A quilt of two surfaces, a surface with contours, named items.
  ZelQuiltdata quilt{};
  quilt.id = 4;
  ZelArray surfaces = nullptr;
  ASSERT_EQ(ZelArrayAlloc(0, sizeof(ZelSurfacedata*), 1, &surfaces), 0);
  for (int i = 0; i < 2; ++i) {
    ZelSurfacedata* s = nullptr;
    ASSERT_EQ(zel_surfacedata_alloc(&s), 0);
    ZelSurfaceShapedata shape{};
    ZelPlanedataBuild(kA, kB, kC, kA, &shape);
    ASSERT_EQ(ZelSurfacedataBuild(34, nullptr, nullptr, 0, &shape, i, s), 0);
    ASSERT_EQ(zel_array_object_add(&surfaces, -1, 1, &s), 0);
  }
  EXPECT_EQ(zel_quilt_surfaces_set(&quilt, static_cast<ZelSurfacedata**>(surfaces)), 0);
  // The quilt has its own array of pointers, so this one can go. The surface records it points to
  // are not freed here; they pass to the quilt and then to the model.
  EXPECT_EQ(ZelArrayFree(&surfaces), 0);
  EXPECT_EQ(quilt.id, 4);
  EXPECT_EQ(zel_model_quilt_add(model, &quilt), 0);

  ZelSurfacedata surface{};
  ZelSurfaceShapedata shape{};
  ASSERT_EQ(ZelRulsrfdataBuild(nullptr, nullptr, nullptr, nullptr, &line, &line, &shape), 0);
  ASSERT_EQ(ZelSurfacedataBuild(42, nullptr, nullptr, 0, &shape, 9, &surface), 0);
  ZelContourdata contour{};
  int32_t* ids = api_array<int32_t>({1, 2});
  ASSERT_EQ(zel_contourdata_edge_ids_set(&contour, ids), 0);
  drop(ids);
  ZelArray contours = nullptr;
  ASSERT_EQ(ZelArrayAlloc(0, sizeof(ZelContourdata), 1, &contours), 0);
  ASSERT_EQ(zel_array_object_add(&contours, -1, 1, &contour), 0);
  ASSERT_EQ(zel_surfacedata_contours_set(&surface, static_cast<ZelContourdata*>(contours)), 0);
  EXPECT_EQ(ZelArrayFree(&contours), 0);
  EXPECT_EQ(zel_contour_contents_free(&contour), 0);
  // The model takes over the contour copies held by the surface, so the local record is not freed
  // afterwards. The local contour and its array were separate and went above.
  EXPECT_EQ(zel_model_surface_add(model, &surface), 0);

  ZelNamedItemdata* item = nullptr;
  ASSERT_EQ(zel_named_item_alloc(&item), 0);
  EXPECT_EQ(item->kind, -1);
  ZelCurvedata spl{};
  ASSERT_EQ(spline({0, 1, 2}, &spl), 0);
  // An unknown kind is refused after the other fields are filled.
  EXPECT_EQ(zel_named_item_build(8, 7, u"edge-name", &line, item), -2);
  EXPECT_EQ(item->kind, -1);
  EXPECT_EQ(item->id, 8);
  EXPECT_EQ(std::u16string(item->name), u"edge-name");
  // Kind 62 stores a deep copy of the spline, which is why spl is freed below while the model
  // still uses the item. The 40-unit name is cut to 31 units and a terminator.
  EXPECT_EQ(zel_named_item_build(8, 62, std::u16string(40, u'n').c_str(), &spl, item), 0);
  EXPECT_EQ(std::u16string(item->name), std::u16string(31, u'n'));
  EXPECT_EQ(zel_model_item_add(model, item), 0);
  // The item is filled again without a free because adding it gave its curve arrays to the model.
  // A null name is accepted here.
  EXPECT_EQ(zel_named_item_build(9, 25, nullptr, &line, item), 0);
  EXPECT_EQ(zel_model_item_add(model, item), 0);
  // Releases the block alone, for the same reason: the contents of both builds belong to the
  // model.
  freemem(item);
  EXPECT_EQ(zel_curvedata_contents_free(&spl), 0);
  ZelNamedItemdata* got = nullptr;
  EXPECT_EQ(zel_model_item_get(model, 0, &got), 0);
  int kind = 0;
  char16_t name[32];
  ZelCurvedata back{};
  EXPECT_EQ(zel_named_item_get(got, nullptr, &kind, name, &back), 0);
  EXPECT_EQ(kind, 62);
  EXPECT_EQ(back.type, 12);
  // The curve read out is a deep copy and is freed in full, but got is a byte copy of the model's
  // item, so only its block is released.
  EXPECT_NE(back.param_points.params, got->curve.param_points.params);
  EXPECT_EQ(zel_curvedata_contents_free(&back), 0);
  freemem(got);
  EXPECT_EQ(zel_model_items_count(model, &count), 0);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(zel_model_item_get(model, 2, &got), -2);
  EXPECT_EQ(zel_model_surfaces_count(model, &count), 0);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(zel_model_quilts_count(model, &count), 0);
  EXPECT_EQ(count, 1);

  double outline[2][3] = {{0, 0, 0}, {1, 2, 3}}, outline_back[2][3] = {};
  EXPECT_EQ(zel_model_outline_set(model, outline), 0);
  EXPECT_EQ(zel_model_outline_get(model, outline_back), 0);
  EXPECT_EQ(outline_back[1][2], 3);
  double accuracy = 0;
  EXPECT_EQ(zel_model_accuracy_set(model, 0.01), 0);
  EXPECT_EQ(zel_model_accuracy_get(model, &accuracy), 0);
  EXPECT_EQ(accuracy, 0.01);

  // Everything the groups hold goes with the record (the sanitizer watches).
  EXPECT_EQ(zel_model_geometry_contents_free(model), 0);
  // The record stays usable after its contents are freed: the groups are empty and count 0. The
  // block itself is released separately.
  EXPECT_EQ(zel_model_edges_count(model, &count), 0);
  EXPECT_EQ(count, 0);
  freemem(model);
}

TEST(ModelGeometry, RequestsAndFrees) {
  const std::u16string long_name(300, u'p');
  // The type is judged before the name, since types 6 and 29 give their own statuses even with a
  // null name. An accepted type with a null name gives -2.
  const struct {
    int type;
    const char16_t* name;
    int status;
  } cases[] = {{6, nullptr, -18}, {7, u"n", -18}, {9, u"n", -18},   {20, u"n", -18}, {21, u"n", -18},
               {29, nullptr, -9}, {1, u"own", 0}, {3, u"copy", 0}, {3, long_name.c_str(), 0},
               {2, nullptr, -2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    ZelGeometryRequest request{};
    EXPECT_EQ(zel_geometry_request_build(c.type, c.name, &request), c.status);
    if (c.status != 0) {
      EXPECT_EQ(request.name, nullptr);
      continue;
    }
    // Type 1 keeps the caller's pointer and type 3 makes a copy. The free below has to go by the
    // type, because for type 1 the name is a string literal.
    EXPECT_EQ(request.name == c.name, c.type == 1);
    // A copied name is cut to 259 units, so the 300-unit name comes back shortened while short
    // ones are unchanged.
    EXPECT_EQ(std::u16string(request.name), std::u16string(c.name).substr(0, 259));
    EXPECT_EQ(zel_geometry_request_free(&request), 0);
  }
  EXPECT_EQ(zel_geometry_request_free(nullptr), -2);
  EXPECT_EQ(zel_geometry_request_build(1, u"x", nullptr), -2);

  ZelNamedItemdata item{};
  const struct {
    int kind, status;
  } kinds[] = {{25, 0}, {176, 0}, {-1, 0}, {62, 0}, {7, -2}};
  for (const auto& k : kinds) {
    item.kind = k.kind;
    // Set again for each row, because freeing a curve's contents leaves its type at -1.
    item.curve.type = 2;
    EXPECT_EQ(zel_named_item_contents_free(&item), k.status) << k.kind;
  }
  ZelEdgedata* edge = nullptr;
  ASSERT_EQ(zel_edge_alloc(&edge), 0);
  EXPECT_EQ(zel_edge_free(edge), 0);
  ZelQuiltdata* quilt = nullptr;
  ASSERT_EQ(zel_quilt_alloc(&quilt), 0);
  EXPECT_EQ(zel_quilt_free(quilt), 0);
  EXPECT_EQ(zel_quilt_contents_free(nullptr), -2);
  EXPECT_EQ(zel_model_geometry_contents_free(nullptr), -2);
}

// Older-layout records: a spline (owns three arrays) moved into an older
// record, since the arms that own arrays are the same in both layouts.
ZelCurvedataV1 older_spline(double last) {
  ZelCurvedata current{};
  EXPECT_EQ(spline({0, last}, &current), 0);
  ZelCurvedataV1 older{};
  older.param_points = current.param_points;
  return older;
}

// Every older record frees in its own layout: a wrong component stride or
// a current-layout free would leave arrays behind (the leak check) or read
// past a record (the address check).
TEST(OlderLayout, RecordsFreeAndReadInTheirOwnLayout) {
  // Curves: a composite of two splines, a reference, a block of two.
  auto older_composite = [] {
    auto* items = static_cast<ZelComponentCurvedataV1*>(
        xar_alloc(2, sizeof(ZelComponentCurvedataV1), 1));
    items[0].curve = older_spline(1);
    items[1].curve = older_spline(2);
    items[1].orientation = -1;
    ZelCurvedataV1 composite{};
    composite.list = ZelCurveListV1{41, items};
    return composite;
  };
  ZelCurvedataV1 composite = older_composite();
  EXPECT_EQ(zel_curvedata_contents_free_v1(&composite), 0);
  EXPECT_EQ(composite.type, -1);
  // Built afresh because the first free released the splines inside it.
  composite = older_composite();
  // A reference frees the block of the curve it points to as well as its contents, so the curve
  // must live in a getmem block and not on the stack.
  auto* held = static_cast<ZelCurvedataV1*>(getmem(sizeof(ZelCurvedataV1)));
  *held = composite;
  ZelCurvedataV1 ref{};
  ref.ref = ZelCurveRefV1{56, 3, held};
  EXPECT_EQ(zel_curvedata_contents_release_v1(&ref), 0);
  EXPECT_EQ(ref.ref.curve, nullptr);
  auto* block = static_cast<ZelCurvedataV1*>(getmem(2 * sizeof(ZelCurvedataV1)));
  block[0] = older_spline(3);
  block[1] = older_spline(4);
  EXPECT_EQ(zel_curvedata_array_free_v1(&block, 2), 0);
  EXPECT_EQ(block, nullptr);
  EXPECT_EQ(zel_curvedata_array_free_v1(&block, 0), -2);
  auto* single = static_cast<ZelCurvedataV1*>(getmem(sizeof(ZelCurvedataV1)));
  *single = older_spline(5);
  EXPECT_EQ(zel_curvedata_destroy_v1(single), 0);
  EXPECT_EQ(zel_curvedata_destroy_v1(nullptr), -2);

  // Surfaces: a ruled shape of two older curves, contours mirrored into the
  // stamp block of a marked record, a quilt of two such surfaces.
  auto older_surface = [] {
    auto* record = static_cast<ZelSurfacedataV1*>(getmem(sizeof(ZelSurfacedataV1)));
    record->type = 42;
    record->shape.ruled.first = older_spline(1);
    record->shape.ruled.second = older_spline(2);
    return record;
  };
  ZelSurfacedataV1* surface = older_surface();
  // The marker makes this count as a stamped record, so setting the contours also writes the count
  // into marks[3], which is checked below.
  surface->marks[0] = ZEL_SURFACE_LIST_MARKER;
  int32_t* ids = api_array<int32_t>({4, 5});
  auto* contours = static_cast<ZelContourdata*>(xar_alloc(1, sizeof(ZelContourdata), 1));
  contours[0] = ZelContourdata{2, ids};
  EXPECT_EQ(zel_surfacedata_contours_set_v1(surface, contours), 0);
  EXPECT_EQ(surface->list_count, 1);
  EXPECT_EQ(surface->marks[3], 1);
  ZelContourdata* back = nullptr;
  EXPECT_EQ(zel_surfacedata_contours_get_v1(surface, &back), 0);
  ASSERT_NE(back, nullptr);
  // The contours read out hold id arrays of their own. Three sets are therefore freed one by one:
  // those read out, the local ones, and the record's.
  EXPECT_NE(back[0].ids, surface->list[0].ids);
  EXPECT_EQ(back[0].ids[1], 5);
  EXPECT_EQ(zel_contour_contents_free(&back[0]), 0);
  drop(back);
  EXPECT_EQ(zel_contour_contents_free(&contours[0]), 0);
  drop(contours);
  EXPECT_EQ(zel_surfacedata_free_v1(surface), 0);
  ZelQuiltdataV1 quilt{};
  quilt.surfaces = static_cast<ZelSurfacedataV1**>(xar_alloc(2, sizeof(ZelSurfacedataV1*), 1));
  quilt.surfaces[0] = older_surface();
  quilt.surfaces[1] = older_surface();
  // One call releases the contents of both surfaces, their blocks and the pointer array, and then
  // clears the pointer.
  EXPECT_EQ(zel_quilt_contents_free_v1(&quilt), 0);
  EXPECT_EQ(quilt.surfaces, nullptr);
  ZelSurfaceShapedataV1 shape{};
  shape.ruled.first = older_spline(6);
  EXPECT_EQ(zel_shape_contents_free_v1(43, &shape), 0);
  EXPECT_EQ(zel_shape_contents_free_v1(43, nullptr), -2);

  // An edge reads back deep copies, and an absent curve as type -1.
  ZelEdgedataV1 edge{};
  edge.id = 9;
  edge.uv_points = reinterpret_cast<double(*)[2]>(api_array<double>({0.5, 0.25}));
  // Only the second uv curve is set, so one edge covers both a missing curve and one that must be
  // copied. It sits in its own block because the edge's free releases it.
  edge.uv_curve[1] = static_cast<ZelCurvedataV1*>(getmem(sizeof(ZelCurvedataV1)));
  *edge.uv_curve[1] = older_spline(7);
  ZelCurvedataV1 uv[2];
  edge.curve = static_cast<ZelCurvedataV1*>(getmem(sizeof(ZelCurvedataV1)));
  *edge.curve = older_composite();
  ZelCurvedataV1 curve{};
  double (*uv_points)[2] = nullptr;
  int id = 0;
  ASSERT_EQ(zel_edge_get_v1(&edge, &id, nullptr, nullptr, &uv_points, uv, &curve), 0);
  EXPECT_EQ(id, 9);
  EXPECT_EQ(uv[0].type, -1);
  ASSERT_EQ(curve.type, 41);
  EXPECT_NE(curve.list.items, edge.curve->list.items);
  EXPECT_EQ(curve.list.items[1].orientation, -1);
  // The value 2 is the last parameter given to the composite's second spline, so the copy kept the
  // order of its items.
  EXPECT_EQ(curve.list.items[1].curve.param_points.params[1], 2);
  // The copies are freed while the edge still holds its originals. Any array shared between them
  // would be released a second time by the edge's free below.
  EXPECT_EQ(zel_curvedata_contents_free_v1(&curve), 0);
  EXPECT_NE(uv[1].param_points.params, edge.uv_curve[1]->param_points.params);
  EXPECT_EQ(uv[1].param_points.params[1], 7);
  EXPECT_EQ(uv_points[0][1], 0.25);
  EXPECT_EQ(zel_curvedata_contents_free_v1(&uv[1]), 0);
  drop(uv_points);
  EXPECT_EQ(zel_edge_contents_free_v1(&edge), 0);
  EXPECT_EQ(edge.uv_curve[1], nullptr);
  EXPECT_EQ(zel_edge_get_v1(nullptr, &id, nullptr, nullptr, nullptr, nullptr, nullptr), -2);

  // Named items free their curve for kind 62 only; other kinds are refused.
  ZelNamedItemdataV1 item{};
  item.kind = 62;
  item.curve = older_spline(8);
  EXPECT_EQ(zel_named_item_contents_free_v1(&item), 0);
  item.kind = 7;
  EXPECT_EQ(zel_named_item_contents_free_v1(&item), -2);
}

// Call results travel out and come back decoded; the frees release what a
// decode allocated (the leak check sees anything left) and clear the lists.
template <typename R>
bool geometry_round_trip(int (*routine)(XDR*, R*), R* out, R* in) {
  // Bounds the encoded size: a record that does not fit makes the encode fail and the helper
  // return false. The target should be zeroed by the caller so that the decode allocates what it
  // needs.
  char buffer[4096];
  ZelXdrMemory enc(buffer, sizeof buffer, ZEL_XDR_ENCODE);
  if (!routine(enc.stream(), out)) return false;
  ZelXdrMemory dec(buffer, enc.position(), ZEL_XDR_DECODE);
  return routine(dec.stream(), in) != 0;
}

TEST(ModelGeometry, CallResultsAreFreedByTheirOwnRoutines) {
  ZelFeatureInfo sent{};
  sent.count = 2;
  sent.texts = static_cast<char16_t**>(xar_alloc(2, sizeof(char16_t*), 1));
  for (int i = 0; i < 2; ++i) {
    sent.texts[i] = static_cast<char16_t*>(getmem(8));
    std::memcpy(sent.texts[i], i == 0 ? u"ab" : u"cde", 8);
  }
  sent.selection_count = 1;
  sent.selections = static_cast<ZelFeatInfoSelection*>(xar_alloc(1, sizeof(ZelFeatInfoSelection), 1));
  ZelFeatureInfo got{};
  ASSERT_TRUE(geometry_round_trip(xdr_ZelFeatureInfo, &sent, &got));
  ASSERT_NE(got.texts, nullptr);
  EXPECT_EQ(std::u16string(got.texts[1]), u"cde");
  ASSERT_NE(got.selections, nullptr);
  // The decoded record and the hand-built one go through the same routine, so the hand-built one
  // must be made of the same kinds of allocation as a decode produces.
  for (ZelFeatureInfo* info : {&got, &sent}) {
    EXPECT_EQ(zeldb_feature_info_free(info), 0);
    EXPECT_EQ(info->texts, nullptr);
    EXPECT_EQ(info->selections, nullptr);
  }
  EXPECT_EQ(zeldb_feature_info_free(nullptr), -2);

  ZelModelGeometry geometry{};
  geometry.tolerance = 0.5;
  geometry.curve_count = 1;
  // Curves are stored in blocks of ZEL_GEOMETRY_BLOCK, so a single curve still takes a whole block
  // and is reached as curves[0][0], first by block and then by place in it.
  geometry.curves = static_cast<ZelModelGeomCurve(*)[ZEL_GEOMETRY_BLOCK]>(
      xar_alloc(1, sizeof(ZelModelGeomCurve) * ZEL_GEOMETRY_BLOCK, 1));
  ZelModelGeomCurve& curve = geometry.curves[0][0];
  curve.id = 7;
  curve.count = 1;
  curve.uv = static_cast<double(*)[2][2]>(getmem(sizeof(double[2][2])));
  curve.uv[0][1][1] = 2.5;
  ZelModelGeometry back{};
  ASSERT_TRUE(geometry_round_trip(xdr_ZelModelGeometry, &geometry, &back));
  ASSERT_NE(back.curves, nullptr);
  EXPECT_EQ(back.curves[0][0].uv[0][1][1], 2.5);
  EXPECT_EQ(zeldb_model_geometry_free(&back), 0);
  EXPECT_EQ(back.curves, nullptr);
  EXPECT_EQ(zeldb_model_geometry_free(&geometry), 0);
  EXPECT_EQ(zeldb_model_geometry_free(nullptr), -2);
}

}  // namespace

namespace {

// A record as an API call hands it over: encoded, then decoded by the
// marshalling layer into storage of its own.
template <typename Record>
Record* decoded(Record* source, int (*routine)(XDR*, Record**)) {
  // Shared by all calls with the same record type, and overwritten by the next one. The decoded
  // record has to be complete in its own storage by the time this returns.
  static char buffer[16384];
  ZelXdrMemory enc(buffer, sizeof buffer, ZEL_XDR_ENCODE);
  // The parameter is a local copy of the pointer, so its address can go to the routine without
  // changing the caller's pointer. A failure in either direction returns null.
  if (routine(enc.stream(), &source) != 1) return nullptr;
  ZelXdrMemory dec(buffer, enc.position(), ZEL_XDR_DECODE);
  Record* got = nullptr;
  return routine(dec.stream(), &got) == 1 ? got : nullptr;
}

// Blocks the memory manager holds out.
long live_blocks() {
  long blocks = 0;
  size_t bytes = 0, overhead = 0, peak = 0;
  memmgr_statistics(&blocks, &bytes, &overhead, &peak);
  return blocks;
}

}  // namespace

// The releases of returned records free everything the record owns
// (the memory manager counts the blocks, LeakSanitizer watches), leave the caller's pointer as it was, and take a
// null pointer as nothing to free.
TEST(RecordFree, CurveAndSurfaceRecordsOfACall) {
  ZelCurvedata spline_curve{};
  ASSERT_EQ(spline({0, 1, 2}, &spline_curve), 0);
  ZelSurfaceShapedata shape{};
  ZelCurvedata line{};
  ZelLinedataBuild(kA, kB, &line);
  ASSERT_EQ(ZelSrfrevdataBuild(kA, kB, kC, kA, &line, &shape), 0);
  const double uv_max[2] = {1, 2};
  ZelSurfacedata surface{};
  ASSERT_EQ(ZelSurfacedataBuild(43, nullptr, uv_max, 1, &shape, 77, &surface), 0);

  // Taken after the source records are built, so their blocks are part of the baseline. Any
  // difference later comes from the two decodes and their frees.
  const long blocks_before = live_blocks();
  ZelCurvedata* curve = decoded(&spline_curve, xdr_ZelCurveOptRef);
  ASSERT_NE(curve, nullptr);
  EXPECT_EQ(curve->param_points.count, 3);
  ZelSurfacedata* srf = decoded(&surface, xdr_ZelSurfaceOptRef);
  ASSERT_NE(srf, nullptr);
  ZelCurvedata* const curve_was = curve;
  ZelSurfacedata* const srf_was = srf;
  EXPECT_EQ(ZelCurvedataFree(&curve), 0);
  // Unlike the geometry item's free, these two leave the caller's pointer at its old value
  // although the record is gone. A caller must clear it before any later free.
  EXPECT_EQ(curve, curve_was);
  EXPECT_EQ(ZelSurfacedataFree(&srf), 0);
  EXPECT_EQ(srf, srf_was);
  // every block the two decodes took is back
  EXPECT_EQ(live_blocks(), blocks_before);

  ZelCurvedata* no_curve = nullptr;
  ZelSurfacedata* no_surface = nullptr;
  // The frees run as the table is filled. A missing address is an error and gives -2, whereas a
  // null pointer at a valid address means there is nothing to free and gives 0.
  const struct {
    const char* what;
    int status;
    int got;
  } cases[] = {
      {"curve, null address", -2, ZelCurvedataFree(nullptr)},
      {"surface, null address", -2, ZelSurfacedataFree(nullptr)},
      {"curve, null pointer", 0, ZelCurvedataFree(&no_curve)},
      {"surface, null pointer", 0, ZelSurfacedataFree(&no_surface)},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.status) << c.what;
  EXPECT_EQ(no_curve, nullptr);
  EXPECT_EQ(no_surface, nullptr);
  EXPECT_EQ(zel_curvedata_contents_free(&spline_curve), 0);
  EXPECT_EQ(zel_surfacedata_contents_free(&surface), 0);
}
