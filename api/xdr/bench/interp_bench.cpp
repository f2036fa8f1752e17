// The record interpreter against the same ten fields chained by hand with
// libtirpc and the marshalling core's field routines: three ints, three
// doubles, a name, two handles and an array of 8 handles, encoded and
// decoded through one memory stream.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "coreservices/zelfunc.h"
#include "rtlcore/xar.h"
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
                 xdr_dyn_array(x, reinterpret_cast<void**>(&r->handles), 4, zel_xdr_elem_handle,
                               -1)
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

}  // namespace

int main(int argc, char** argv) {
  // The registered release follows this client's own, as user_initialize binds it.
  zel_bind("get_cur_frnpgm_version", reinterpret_cast<zel_function>(&get_cur_frnpgm_version));
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
