#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "rtlcore/memmgr.h"
#include "rtlcore/xar.h"
#include "zelapi/zel_curvedata.h"
#include "zelapi/zel_local.h"

namespace {

// API arrays made from values; the records take copies of them.
template <typename T>
T* api_array(const std::vector<T>& values) {
  ZelArray a = nullptr;
  EXPECT_EQ(ZelArrayAlloc(static_cast<int>(values.size()), sizeof(T), 1, &a), 0);
  if (!values.empty()) std::memcpy(a, values.data(), values.size() * sizeof(T));
  return static_cast<T*>(a);
}

template <typename T>
void drop(T*& array) {
  ZelArray a = array;
  EXPECT_EQ(ZelArrayFree(&a), 0);
  array = nullptr;
}

struct Pt {
  double v[3];
};

std::vector<Pt> points(int n) {
  std::vector<Pt> out;
  for (int i = 0; i < n; ++i) out.push_back({{double(i), double(i * i), 1.0}});
  return out;
}

// A B-spline record built from knots, with as many control points as the
// knots and degree ask for.
int bspline(int degree, const std::vector<double>& knots, ZelCurvedata* out,
            bool weighted = false) {
  int count = static_cast<int>(knots.size()) - degree - 1;
  if (count < 1) count = 1;
  double* k = api_array(knots);
  auto* p = reinterpret_cast<ZelPoint3*>(api_array(points(count)));
  double* w = weighted ? api_array(std::vector<double>(count, 1.0)) : nullptr;
  int status = ZelBsplinedataBuild(degree, k, w, p, static_cast<int>(knots.size()), count, out);
  drop(k);
  drop(p);
  if (w != nullptr) drop(w);
  return status;
}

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

const double kA[3] = {1, 2, 3}, kB[3] = {4, 5, 6}, kC[3] = {7, 8, 9};

TEST(Curves, TypeWordAndReadersOfOtherTypes) {
  ZelCurvedata record{};
  record.type = 0x113;
  int type = 0;
  EXPECT_EQ(ZelCurvedataTypeGet(&record, &type), 0);
  EXPECT_EQ(type, 19);
  EXPECT_EQ(ZelCurvedataTypeGet(nullptr, &type), -2);
  ASSERT_EQ(ZelLinedataBuild(kA, kB, &record), 0);
  double p[3];
  double d = 0;
  int i = 0;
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
  for (const auto& r : reads) EXPECT_EQ(r.status, std::strcmp(r.reader, "null") == 0 ? -2 : -18) << r.reader;
  double e1[3] = {}, e2[3] = {};
  EXPECT_EQ(ZelLinedataGet(&record, e1, nullptr), 0);
  EXPECT_EQ(ZelLinedataGet(&record, nullptr, e2), 0);
  EXPECT_EQ(e1[2], 3);
  EXPECT_EQ(e2[0], 4);
}

TEST(Curves, PlainTypesRoundTrip) {
  ZelCurvedata r{};
  double a[3], b[3], c[3];
  double s = 0, e = 0, v = 0, w = 0;
  ASSERT_EQ(ZelPointdataBuild(kC, &r), 0);
  EXPECT_EQ(ZelPointdataGet(&r, a), 0);
  EXPECT_EQ(a[1], 8);
  ASSERT_EQ(ZelArcdataBuild(kA, kB, kC, 0.5, 1.5, 2.0, &r), 0);
  EXPECT_EQ(ZelArcdataGet(&r, a, b, c, &s, &e, &v), 0);
  EXPECT_EQ(a[0] + b[0] + c[0], 12);
  EXPECT_EQ(s + e + v, 4.0);
  ASSERT_EQ(ZelEllipsedataBuild(kA, nullptr, kC, 1, 2, 3, 4, &r), 0);
  EXPECT_EQ(ZelEllipsedataGet(&r, a, b, c, &s, &e, &v, &w), 0);
  EXPECT_EQ(b[0] + b[1] + b[2], 0);
  EXPECT_EQ(s * 1000 + e * 100 + v * 10 + w, 1234);
  ASSERT_EQ(ZelCurvedataT8Build(kA, kB, &r), 0);
  EXPECT_EQ(ZelCurvedataT8Get(&r, a, b), 0);
  EXPECT_EQ(r.type, 8);
  EXPECT_EQ(ZelCurvedataT8Build(kA, nullptr, &r), -2);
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
  EXPECT_EQ(std::u16string(text), long_text.substr(0, ZEL_PATH_CHARS - 1));
  EXPECT_EQ(std::u16string(name), u"a name that runs past thirty-tw");
  EXPECT_EQ(style, 7);
  EXPECT_EQ(four[3], 4);
  EXPECT_EQ(ZelCurvedataT6Build(nullptr, kA, 1, 1, u"n", values, &r), -2);
  EXPECT_EQ(ZelCurvedataT6Build(u"t", kA, 1, 1, nullptr, values, &r), -2);
  EXPECT_EQ(ZelPointdataBuild(kA, nullptr), -2);
}

TEST(Curves, SplineParametersMustIncrease) {
  const struct {
    std::vector<double> params;
    int status;
  } cases[] = {{{0, 1, 1}, -2}, {{0, 1, 2}, 0}, {{0, 1, 1 + 1e-12}, -2}, {{2, 1, 0}, -2},
               {{5}, 0},        {{}, -2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.params.size());
    ZelCurvedata r{};
    r.type = -1;
    EXPECT_EQ(spline(c.params, &r), c.status);
    if (c.status == 0) {
      double* t = nullptr;
      ZelPoint3* p = nullptr;
      int n = 0;
      EXPECT_EQ(ZelSplinedataGet(&r, &t, &p, nullptr, &n), 0);
      EXPECT_EQ(n, static_cast<int>(c.params.size()));
      EXPECT_EQ(t[n - 1], c.params.back());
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
  EXPECT_EQ(ZelSplinedataBuild(t, p, p, 2, &r), -2);
  EXPECT_EQ(ZelSplinedataBuild(t, p, p, 3, &r), -2);
  EXPECT_EQ(ZelSplinedataBuild(t, nullptr, p, 2, &r), -2);
  drop(t);
  drop(p);
}

TEST(Curves, BsplineBuildAndChecks) {
  const std::vector<double> cubic = {0, 0, 0, 0, 1, 1, 1, 1};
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
    EXPECT_EQ(zel_curvedata_contents_free(&r), 0);
  }
  // Counts that disagree with the arrays are refused.
  ZelCurvedata r{};
  double* k = api_array(cubic);
  auto* p = reinterpret_cast<ZelPoint3*>(api_array(points(4)));
  double* w = api_array<double>({1, 1});
  EXPECT_EQ(ZelBsplinedataBuild(3, k, nullptr, p, 7, 4, &r), -2);
  EXPECT_EQ(ZelBsplinedataBuild(3, k, w, p, 8, 4, &r), -2);
  EXPECT_EQ(ZelBsplinedataBuild(3, k, nullptr, p, 8, 5, &r), -2);
  EXPECT_EQ(ZelBsplinedataBuild(3, k, nullptr, nullptr, 8, 4, &r), -2);
  EXPECT_EQ(ZelBsplinedataBuild(3, k, nullptr, p, 8, 4, &r), 0);
  EXPECT_EQ(r.nurbs.weights, nullptr);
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
    bspline(c.degree, c.knots, &r);
    EXPECT_EQ(zel_bspline_inner_knot_check(&r), c.inner);
    EXPECT_EQ(zel_bspline_end_knot_check(&r), c.end);
    EXPECT_EQ(zel_bspline_knot_order_check(&r), c.order);
    ZelCurvedata copy{};
    EXPECT_EQ(zel_curvedata_copy_checked(&r, &copy), c.inner == 0 ? 0 : -43);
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
    ZelLinedataBuild(kA, kC, &piece);
    ASSERT_EQ(ZelComponentCurvedataBuild(&piece, -1, &parts[1]), 0);
    ZelArray list = nullptr;
    ASSERT_EQ(ZelArrayAlloc(0, sizeof(ZelComponentCurvedata), 1, &list), 0);
    ASSERT_EQ(zel_array_object_add(&list, -1, 2, parts), 0);
    ASSERT_EQ(ZelCompositeCurvedataBuild(static_cast<ZelComponentCurvedata*>(list), &sources[5]), 0);
  }
  {
    ZelArray empty = nullptr;
    ASSERT_EQ(ZelArrayAlloc(0, sizeof(ZelComponentCurvedata), 1, &empty), 0);
    ASSERT_EQ(ZelCompositeCurvedataBuild(static_cast<ZelComponentCurvedata*>(empty), &sources[6]), 0);
  }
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
        EXPECT_EQ(ZelCurvedataT56Get(&copy, &owner, &inner), 0);
        ASSERT_NE(inner, nullptr);
        EXPECT_EQ(inner->type, 41);
        EXPECT_EQ(zel_curvedata_release(inner), 0);
        break;
      }
      default:
        EXPECT_EQ(std::memcmp(&copy, &sources[i], sizeof copy), 0);
    }
    EXPECT_EQ(zel_curvedata_contents_free(&copy), 0);
    EXPECT_EQ(copy.type, -1);
    // A second free finds an empty record and releases nothing.
    EXPECT_EQ(zel_curvedata_contents_release(&copy), 0);
  }
  for (auto& s : sources) EXPECT_EQ(zel_curvedata_contents_free(&s), 0);

  ZelCurvedata odd{};
  odd.type = 77;
  ZelCurvedata copy{};
  EXPECT_EQ(ZelCurvedataCopy(&odd, &copy), -1);
  EXPECT_EQ(ZelCurvedataCopy(nullptr, &copy), -2);
}

TEST(Curves, ReferencesAndPointLists) {
  ZelCurvedata base{}, ref{};
  ZelEllipsedataBuild(kA, kB, kC, 1, 1, 0, 1, &base);
  EXPECT_EQ(ZelCurvedataT56Build(1, &base, &ref), -18);
  ZelLinedataBuild(kA, kB, &base);
  EXPECT_EQ(ZelCurvedataT56Build(0, &base, &ref), -2);
  EXPECT_EQ(ZelCurvedataT56Build(1, nullptr, &ref), -2);
  for (int type : {1, 2, 3, 12, 19, 41}) EXPECT_EQ(zel_curvedata_type_supported(type), 1) << type;
  for (int type : {0, 6, 8, 10, 30, 40, 56}) EXPECT_EQ(zel_curvedata_type_supported(type), 0) << type;

  std::vector<Pt> pts = points(3);
  const auto* raw = reinterpret_cast<const ZelPoint3*>(pts.data());
  ZelCurvedata list{};
  EXPECT_EQ(ZelCurvedataT40Build(raw, 0, &list), -2);
  EXPECT_EQ(ZelCurvedataT40Build(nullptr, 3, &list), -2);
  ASSERT_EQ(ZelCurvedataT40Build(raw, 3, &list), 0);
  ZelPoint3* got = nullptr;
  int n = 0;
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
  EXPECT_EQ(direction, 7);
  EXPECT_EQ(out.type, 2);
  EXPECT_EQ(ZelComponentCurvedataGet(part, nullptr, &direction), -2);
  freemem(part);

  // A decoded block of records: their arrays, then the block.
  auto* records = static_cast<ZelCurvedata*>(getmem(3 * sizeof(ZelCurvedata)));
  ASSERT_EQ(spline({0, 1}, &records[0]), 0);
  ASSERT_EQ(bspline(1, {0, 0, 1, 1}, &records[1]), 0);
  records[2] = list;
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
  XDR enc;
  xdrmem_create(&enc, buffer, sizeof buffer, XDR_ENCODE);
  ASSERT_EQ(xdr_ZelGeomitemRef(&enc, &sent), 1);
  XDR dec;
  xdrmem_create(&dec, buffer, xdr_getpos(&enc), XDR_DECODE);
  ZelGeomitemdata* got = nullptr;
  ASSERT_EQ(xdr_ZelGeomitemRef(&dec, &got), 1);
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(static_cast<ZelCurvedata*>(got->data)->param_points.count, 3);
  EXPECT_EQ(ZelGeomitemdataFree(&got), 0);
  EXPECT_EQ(got, nullptr);
  EXPECT_EQ(ZelGeomitemdataFree(&got), -2);
  EXPECT_EQ(ZelGeomitemdataFree(nullptr), -2);
  EXPECT_EQ(zel_curvedata_contents_free(&curve), 0);
}

}  // namespace
