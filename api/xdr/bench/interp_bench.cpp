// The record interpreter against the same ten fields chained by hand with
// libtirpc and the marshalling core's field routines: three ints, three
// doubles, a name, two handles and an array of 8 handles, encoded and
// decoded through one memory stream. Then the polylines record of 1,000
// points, the six coefficients of a spring (3432's result) and a table's
// 1,000 column names (2855's arguments), each against the same fields
// chained with libtirpc alone.
#include <benchmark/benchmark.h>
#include <rpc/types.h>
#include <rpc/xdr.h>
// libtirpc's TRUE and FALSE macros would hide the platform layer's constants.
#undef TRUE
#undef FALSE

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "coreservices/zelfunc.h"
#include "rtlcore/xar.h"
#include "zel_gen_records.h"
#include "zelmarshal/zel_xdr_gen1_rows.h"
#include "zelxdr/zel_xdr_interp.h"

namespace {

struct Ten {
  int32_t a, b, c;
  double x, y, z;
  char16_t name[32];
  uint32_t owner, window;
  uint32_t* handles;
};

const zel_field ten_fields[] = {
    {ZEL_F_INT, 0, 0, 0, 0, offsetof(Ten, a), 0, 0, nullptr},
    {ZEL_F_INT, 0, 0, 0, 0, offsetof(Ten, b), 0, 0, nullptr},
    {ZEL_F_INT, 0, 0, 0, 0, offsetof(Ten, c), 0, 0, nullptr},
    {ZEL_F_DOUBLE, 0, 0, 0, 0, offsetof(Ten, x), 0, 0, nullptr},
    {ZEL_F_DOUBLE, 0, 0, 0, 0, offsetof(Ten, y), 0, 0, nullptr},
    {ZEL_F_DOUBLE, 0, 0, 0, 0, offsetof(Ten, z), 0, 0, nullptr},
    {ZEL_F_WCHAR_BUF, 0, 0, 0, 32, offsetof(Ten, name), 0, 0, nullptr},
    {ZEL_F_HANDLE, 0, 0, 0, 0, offsetof(Ten, owner), 0, 0, nullptr},
    {ZEL_F_HANDLE, 0, 0, 0, 0, offsetof(Ten, window), 0, 0, nullptr},
    {ZEL_F_ARRAY, 0, 0, 0, -1, offsetof(Ten, handles), 0, 4, zel_xdr_elem_handle},
};
const zel_record_desc ten_desc{ten_fields, 10, 0};

int by_interpreter(XDR* x, void* r) { return zel_xdr_record(x, r, &ten_desc); }

int by_hand(XDR* x, void* record) {
  auto* r = static_cast<Ten*>(record);
  return xdr_int(x, &r->a) && xdr_int(x, &r->b) && xdr_int(x, &r->c) && zel_xdr_double(x, &r->x) &&
                 zel_xdr_double(x, &r->y) && zel_xdr_double(x, &r->z) &&
                 xdr_wchar_buf(x, r->name, 32) && xdr_opaque_handle(x, &r->owner) &&
                 xdr_opaque_handle(x, &r->window) &&
                 xdr_dyn_array(x, reinterpret_cast<void**>(&r->handles), 4, zel_xdr_elem_handle, -1)
             ? 1
             : xdr_zeldev_fail();
}

Ten sample() {
  Ten t{};
  t.a = 1;
  t.b = -2;
  t.c = 3;
  t.x = 0.5;
  t.y = 1.25;
  t.z = -3.75;
  for (int i = 0; i < 12; ++i) t.name[i] = static_cast<char16_t>(u'a' + i);
  t.owner = 77;
  t.window = 9;
  t.handles = static_cast<uint32_t*>(xar_alloc(8, 4, 1));
  for (int i = 0; i < 8; ++i) t.handles[i] = 100 + static_cast<uint32_t>(i);
  return t;
}

std::vector<char> encoded(zel_xdr_proc routine, Ten& t) {
  std::vector<char> buffer(1024);
  XDR x{};
  xdrmem_create(&x, buffer.data(), 1024, XDR_ENCODE);
  if (!routine(&x, &t)) std::exit(1);
  buffer.resize(xdr_getpos(&x));
  return buffer;
}

void check_same_output() {
  Ten t = sample();
  if (encoded(by_interpreter, t) != encoded(by_hand, t)) {
    std::fprintf(stderr, "the interpreter and the hand chain send different bytes\n");
    std::exit(1);
  }
}

void encode(benchmark::State& state, zel_xdr_proc routine) {
  check_same_output();
  Ten t = sample();
  std::vector<char> buffer(1024);
  XDR x{};
  xdrmem_create(&x, buffer.data(), 1024, XDR_ENCODE);
  for (auto _ : state) {
    xdr_setpos(&x, 0);
    benchmark::DoNotOptimize(routine(&x, &t));
  }
}

void decode(benchmark::State& state, zel_xdr_proc routine) {
  check_same_output();
  Ten t = sample();
  std::vector<char> bytes = encoded(routine, t);
  XDR x{};
  xdrmem_create(&x, bytes.data(), static_cast<u_int>(bytes.size()), XDR_DECODE);
  XDR f{};
  f.x_op = XDR_FREE;
  for (auto _ : state) {
    Ten out{};
    xdr_setpos(&x, 0);
    benchmark::DoNotOptimize(routine(&x, &out));
    routine(&f, &out);
  }
}

void BM_EncodeInterpreter(benchmark::State& s) { encode(s, by_interpreter); }
void BM_EncodeByHand(benchmark::State& s) { encode(s, by_hand); }
void BM_DecodeInterpreter(benchmark::State& s) { decode(s, by_interpreter); }
void BM_DecodeByHand(benchmark::State& s) { decode(s, by_hand); }
BENCHMARK(BM_EncodeInterpreter);
BENCHMARK(BM_EncodeByHand);
BENCHMARK(BM_DecodeInterpreter);
BENCHMARK(BM_DecodeByHand);

// ---- the polylines record (function 1225): two polylines of 1,000 points
// in all, against the same fields chained with libtirpc alone (plain blocks
// in place of the extensible arrays).

constexpr int kPolylinePoints = 1000;

struct Polylines {
  int32_t number;
  int32_t* counts;
  double* points;
};

// number, the counts led by number, the total, the points led by the total
int polylines_by_hand(XDR* x, void* record) {
  auto* r = static_cast<Polylines*>(record);
  int count = r->number;
  int total = 0;
  if (x->x_op == XDR_ENCODE) {
    for (int i = 0; i < r->number; ++i) total += r->counts[i];
  }
  if (!xdr_int(x, &r->number) || !xdr_int(x, &count) || count != r->number) return 0;
  if (x->x_op == XDR_DECODE) r->counts = static_cast<int32_t*>(std::malloc(4u * count));
  for (int i = 0; i < count; ++i) {
    if (!xdr_int(x, &r->counts[i])) return 0;
  }
  int points = total;
  if (!xdr_int(x, &total) || !xdr_int(x, &points) || points != total) return 0;
  if (x->x_op == XDR_DECODE) r->points = static_cast<double*>(std::malloc(24u * total));
  for (int i = 0; i < 3 * total; ++i) {
    if (!xdr_double(x, &r->points[i])) return 0;
  }
  return 1;
}

int polylines_ours(XDR* x, void* record) {
  return xdr_ZelGraphicsMultiPolylinesDraw_in(
      x, static_cast<ZelGraphicsMultiPolylinesDraw_in*>(record));
}

ZelGraphicsMultiPolylinesDraw_in polylines_sample() {
  ZelGraphicsMultiPolylinesDraw_in r{};
  r.number = 2;
  r.counts = static_cast<int32_t*>(xar_alloc(2, 4, 1));
  r.counts[0] = 400;
  r.counts[1] = kPolylinePoints - 400;
  r.points = static_cast<double*>(xar_alloc(kPolylinePoints, 24, 1));
  for (int i = 0; i < 3 * kPolylinePoints; ++i) r.points[i] = i * 0.25;
  return r;
}

Polylines polylines_plain(const ZelGraphicsMultiPolylinesDraw_in& r) {
  return Polylines{r.number, r.counts, r.points};
}

std::vector<char> polylines_bytes(zel_xdr_proc routine, void* record) {
  std::vector<char> buffer(64 * 1024);
  XDR x{};
  xdrmem_create(&x, buffer.data(), static_cast<u_int>(buffer.size()), XDR_ENCODE);
  if (!routine(&x, record)) std::exit(1);
  buffer.resize(xdr_getpos(&x));
  return buffer;
}

void check_same_polylines() {
  ZelGraphicsMultiPolylinesDraw_in ours = polylines_sample();
  Polylines plain = polylines_plain(ours);
  if (polylines_bytes(polylines_ours, &ours) != polylines_bytes(polylines_by_hand, &plain)) {
    std::fprintf(stderr, "the polylines routine and the libtirpc chain send different bytes\n");
    std::exit(1);
  }
}

void BM_PolylinesEncodeOurs(benchmark::State& state) {
  check_same_polylines();
  ZelGraphicsMultiPolylinesDraw_in r = polylines_sample();
  std::vector<char> buffer(64 * 1024);
  XDR x{};
  xdrmem_create(&x, buffer.data(), static_cast<u_int>(buffer.size()), XDR_ENCODE);
  for (auto _ : state) {
    xdr_setpos(&x, 0);
    benchmark::DoNotOptimize(polylines_ours(&x, &r));
  }
}

void BM_PolylinesEncodeLibtirpc(benchmark::State& state) {
  check_same_polylines();
  ZelGraphicsMultiPolylinesDraw_in sample = polylines_sample();
  Polylines r = polylines_plain(sample);
  std::vector<char> buffer(64 * 1024);
  XDR x{};
  xdrmem_create(&x, buffer.data(), static_cast<u_int>(buffer.size()), XDR_ENCODE);
  for (auto _ : state) {
    xdr_setpos(&x, 0);
    benchmark::DoNotOptimize(polylines_by_hand(&x, &r));
  }
}

void BM_PolylinesDecodeOurs(benchmark::State& state) {
  check_same_polylines();
  ZelGraphicsMultiPolylinesDraw_in sample = polylines_sample();
  std::vector<char> bytes = polylines_bytes(polylines_ours, &sample);
  XDR x{};
  xdrmem_create(&x, bytes.data(), static_cast<u_int>(bytes.size()), XDR_DECODE);
  XDR f{};
  f.x_op = XDR_FREE;
  for (auto _ : state) {
    ZelGraphicsMultiPolylinesDraw_in out{};
    xdr_setpos(&x, 0);
    benchmark::DoNotOptimize(polylines_ours(&x, &out));
    polylines_ours(&f, &out);
  }
}

void BM_PolylinesDecodeLibtirpc(benchmark::State& state) {
  check_same_polylines();
  ZelGraphicsMultiPolylinesDraw_in sample = polylines_sample();
  std::vector<char> bytes = polylines_bytes(polylines_ours, &sample);
  XDR x{};
  xdrmem_create(&x, bytes.data(), static_cast<u_int>(bytes.size()), XDR_DECODE);
  for (auto _ : state) {
    Polylines out{};
    xdr_setpos(&x, 0);
    benchmark::DoNotOptimize(polylines_by_hand(&x, &out));
    std::free(out.counts);
    std::free(out.points);
  }
}

BENCHMARK(BM_PolylinesEncodeOurs);
BENCHMARK(BM_PolylinesEncodeLibtirpc);
BENCHMARK(BM_PolylinesDecodeOurs);
BENCHMARK(BM_PolylinesDecodeLibtirpc);

// ---- generated records against libtirpc chains: each routine's bytes are
// checked equal to the chain's first.

std::vector<char> bytes_of(zel_xdr_proc routine, void* record) {
  std::vector<char> buffer(64 * 1024);
  XDR x{};
  xdrmem_create(&x, buffer.data(), static_cast<u_int>(buffer.size()), XDR_ENCODE);
  if (!routine(&x, record)) std::exit(1);
  buffer.resize(xdr_getpos(&x));
  return buffer;
}

void same_bytes(zel_xdr_proc ours, void* our_record, zel_xdr_proc chain, void* chain_record,
                const char* what) {
  if (bytes_of(ours, our_record) != bytes_of(chain, chain_record)) {
    std::fprintf(stderr, "%s: the generated routine and the libtirpc chain differ\n", what);
    std::exit(1);
  }
}

void encode_loop(benchmark::State& state, zel_xdr_proc routine, void* record) {
  std::vector<char> buffer(64 * 1024);
  XDR x{};
  xdrmem_create(&x, buffer.data(), static_cast<u_int>(buffer.size()), XDR_ENCODE);
  for (auto _ : state) {
    xdr_setpos(&x, 0);
    benchmark::DoNotOptimize(routine(&x, record));
  }
}

// -- the six coefficients (the newest release)

struct Coefficients {
  enum_t status;
  double values[6];
};

int coefficients_by_hand(XDR* x, void* record) {
  auto* r = static_cast<Coefficients*>(record);
  if (!xdr_enum(x, &r->status)) return 0;
  for (double& v : r->values) {
    if (!xdr_double(x, &v)) return 0;
  }
  return 1;
}

ZelStrnspringpropsdataDampingcoefficientsGet_out coefficients_sample() {
  ZelStrnspringpropsdataDampingcoefficientsGet_out r{};
  for (int i = 0; i < 6; ++i) r.f2[i] = 0.5 + i;
  return r;
}

Coefficients coefficients_plain() {
  Coefficients c{};
  for (int i = 0; i < 6; ++i) c.values[i] = 0.5 + i;
  return c;
}

void check_same_coefficients() {
  auto ours = coefficients_sample();
  auto plain = coefficients_plain();
  same_bytes(xdr_ZelStrnspringpropsdataDampingcoefficientsGet_out, &ours, coefficients_by_hand,
             &plain, "coefficients");
}

void BM_CoefficientsEncodeOurs(benchmark::State& state) {
  check_same_coefficients();
  auto r = coefficients_sample();
  encode_loop(state, xdr_ZelStrnspringpropsdataDampingcoefficientsGet_out, &r);
}

void BM_CoefficientsEncodeLibtirpc(benchmark::State& state) {
  check_same_coefficients();
  auto r = coefficients_plain();
  encode_loop(state, coefficients_by_hand, &r);
}

void BM_CoefficientsDecodeOurs(benchmark::State& state) {
  check_same_coefficients();
  auto sample = coefficients_sample();
  std::vector<char> bytes = bytes_of(xdr_ZelStrnspringpropsdataDampingcoefficientsGet_out, &sample);
  XDR x{};
  xdrmem_create(&x, bytes.data(), static_cast<u_int>(bytes.size()), XDR_DECODE);
  for (auto _ : state) {
    ZelStrnspringpropsdataDampingcoefficientsGet_out out{};
    xdr_setpos(&x, 0);
    benchmark::DoNotOptimize(xdr_ZelStrnspringpropsdataDampingcoefficientsGet_out(&x, &out));
    benchmark::DoNotOptimize(out.f2[5]);
  }
}

void BM_CoefficientsDecodeLibtirpc(benchmark::State& state) {
  check_same_coefficients();
  auto sample = coefficients_plain();
  std::vector<char> bytes = bytes_of(coefficients_by_hand, &sample);
  XDR x{};
  xdrmem_create(&x, bytes.data(), static_cast<u_int>(bytes.size()), XDR_DECODE);
  for (auto _ : state) {
    Coefficients out{};
    xdr_setpos(&x, 0);
    benchmark::DoNotOptimize(coefficients_by_hand(&x, &out));
    benchmark::DoNotOptimize(out.values[5]);
  }
}

BENCHMARK(BM_CoefficientsEncodeOurs);
BENCHMARK(BM_CoefficientsEncodeLibtirpc);
BENCHMARK(BM_CoefficientsDecodeOurs);
BENCHMARK(BM_CoefficientsDecodeLibtirpc);

// -- three texts, a count and 1,000 column names: each text an int length
// with its NUL and the bytes, the names led by the count as an int and
// again as an unsigned int

constexpr int kColumnNames = 1000;

struct Columns {
  char* texts[3];
  int count;
  char** names;
};

bool text_by_hand(XDR* x, char** text) {
  int length = 0;
  if (x->x_op == XDR_ENCODE) length = static_cast<int>(std::strlen(*text)) + 1;
  if (!xdr_int(x, &length) || length < 1 || length > 4096) return false;
  if (x->x_op == XDR_DECODE) *text = static_cast<char*>(std::malloc(static_cast<size_t>(length)));
  return xdr_opaque(x, *text, static_cast<u_int>(length)) != 0;
}

int columns_by_hand(XDR* x, void* record) {
  auto* r = static_cast<Columns*>(record);
  for (char*& t : r->texts) {
    if (!text_by_hand(x, &t)) return 0;
  }
  u_int again = static_cast<u_int>(r->count);
  if (!xdr_int(x, &r->count) || !xdr_u_int(x, &again) || again != static_cast<u_int>(r->count) ||
      r->count < 0 || r->count > kColumnNames) {
    return 0;
  }
  if (x->x_op == XDR_DECODE) {
    r->names = static_cast<char**>(std::calloc(static_cast<size_t>(r->count), sizeof(char*)));
  }
  for (int i = 0; i < r->count; ++i) {
    if (!text_by_hand(x, &r->names[i])) return 0;
  }
  return 1;
}

void columns_free(Columns& r) {
  for (char* t : r.texts) std::free(t);
  for (int i = 0; i < r.count; ++i) std::free(r.names[i]);
  std::free(r.names);
}

std::vector<std::string> column_texts() {
  std::vector<std::string> texts;
  for (int i = 0; i < kColumnNames; ++i) texts.push_back("column_" + std::to_string(i));
  return texts;
}

// Both records point at the same texts (encoding only reads them).
struct ColumnSamples {
  std::vector<std::string> texts = column_texts();
  std::vector<char*> names;
  std::string table = "table", after = "after", label = "label";
  ZelUITableColumnsInsert_in ours{};
  Columns plain{};
  ColumnSamples() {
    for (std::string& t : texts) names.push_back(t.data());
    ours = {table.data(), after.data(), label.data(), kColumnNames, names.data()};
    plain = {{table.data(), after.data(), label.data()}, kColumnNames, names.data()};
  }
};

void check_same_columns() {
  ColumnSamples s;
  same_bytes(xdr_ZelUITableColumnsInsert_in, &s.ours, columns_by_hand, &s.plain, "column names");
}

void BM_ColumnsEncodeOurs(benchmark::State& state) {
  check_same_columns();
  ColumnSamples s;
  encode_loop(state, xdr_ZelUITableColumnsInsert_in, &s.ours);
}

void BM_ColumnsEncodeLibtirpc(benchmark::State& state) {
  check_same_columns();
  ColumnSamples s;
  encode_loop(state, columns_by_hand, &s.plain);
}

void BM_ColumnsDecodeOurs(benchmark::State& state) {
  check_same_columns();
  ColumnSamples s;
  std::vector<char> bytes = bytes_of(xdr_ZelUITableColumnsInsert_in, &s.ours);
  XDR x{};
  xdrmem_create(&x, bytes.data(), static_cast<u_int>(bytes.size()), XDR_DECODE);
  XDR f{};
  f.x_op = XDR_FREE;
  for (auto _ : state) {
    ZelUITableColumnsInsert_in out{};
    xdr_setpos(&x, 0);
    benchmark::DoNotOptimize(xdr_ZelUITableColumnsInsert_in(&x, &out));
    xdr_ZelUITableColumnsInsert_in(&f, &out);
  }
}

void BM_ColumnsDecodeLibtirpc(benchmark::State& state) {
  check_same_columns();
  ColumnSamples s;
  std::vector<char> bytes = bytes_of(columns_by_hand, &s.plain);
  XDR x{};
  xdrmem_create(&x, bytes.data(), static_cast<u_int>(bytes.size()), XDR_DECODE);
  for (auto _ : state) {
    Columns out{};
    xdr_setpos(&x, 0);
    benchmark::DoNotOptimize(columns_by_hand(&x, &out));
    columns_free(out);
  }
}

BENCHMARK(BM_ColumnsEncodeOurs);
BENCHMARK(BM_ColumnsEncodeLibtirpc);
BENCHMARK(BM_ColumnsDecodeOurs);
BENCHMARK(BM_ColumnsDecodeLibtirpc);

}  // namespace

int main(int argc, char** argv) {
  // The registered release follows this client's own, as user_initialize binds it.
  zel_bind("get_cur_frnpgm_version", reinterpret_cast<zel_function>(&get_cur_frnpgm_version));
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
