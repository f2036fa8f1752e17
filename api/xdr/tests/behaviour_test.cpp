// The generated records' marks and forms, each against the oracle's bytes:
// records filled by hand encode to what the oracle packs from the same
// values, and the releases after encoding, the conditions, the release gates
// and the chain's stop behave as the records say.
#include <gtest/gtest.h>

#include <functional>

#include "rtlcore/memmgr.h"
#include "rtlcore/xar.h"
#include "xdr_check_support.h"
#include "zel_gen_stubs.h"
#include "zelapi/zel_launcher_api.h"
#include "zelmarshal/zel_xdr_dispatch.h"

namespace {

// Every request the tests make of the oracle: (record notation, JSON
// values, release), packed in one run on first use.
const std::vector<std::vector<std::string>> behaviour_asks = {
    {"xdr_ZelStatusIntArray", "[-5]", "332013180"},
    {"xdr_ZelStatusIntArray", "[0, 125001, [1, 2]]", "332013180"},
    {"handle, enum, [if 2=0: vector(double, 3)]", "[7, 1]", "332013180"},
    {"handle, enum, [if 2=0: vector(double, 3)]", "[7, 0, [1.5, 2.5, 3.5]]", "332013180"},
    {"int, int, int, [>272005090: int, int], handle", "[1, 2, 3, 4, 5, 6]", "272005090"},
    {"int, int, int, [>272005090: int, int], handle", "[1, 2, 3, 4, 5, 6]", "272005091"},
    {"handle, enum", "[4660, -4]", "332013180"},
    {"status, int, counted(cstr, n=2)", "[0, 3, [\"a\", \"bc\", \"def\"]]", "332013180"},
    {"xdr_ZelStatusIntArray", "[0, 2, [8, 9]]", "332013180"},
    {"array(handle)", "[[5, 6]]", "332013180"},
    {"path, enum", "[\"pppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppp\", 2]", "332013180"},
};

// The oracle's bytes (hex) of request i.
const std::string& behaviour_bytes(size_t i) {
  static const std::vector<std::string> lines = [] {
    std::string input;
    for (const auto& a : behaviour_asks) input += a[0] + "\t" + a[1] + "\t" + a[2] + "\n";
    auto out = xdrcheck::oracle_lines({"../../marshalling/tests/oracle_batch.py"}, input);
    EXPECT_EQ(out.size(), behaviour_asks.size());
    out.resize(behaviour_asks.size());
    return out;
  }();
  return lines[i];
}

int32_t* behaviour_ints(std::initializer_list<int32_t> values) {
  auto* a = static_cast<int32_t*>(xar_alloc(static_cast<int>(values.size()), 4, 1));
  int i = 0;
  for (int32_t v : values) a[i++] = v;
  return a;
}

struct BehaviourCase {
  const char* what;
  zel_xdr_proc routine;
  size_t ask;  // the oracle's request
  std::function<void*()> fill;  // the record to encode (static storage)
};

// Encoding filled records gives the oracle's bytes.
TEST(GeneratedMarks, RecordsEncodeAsTheOraclePacksThem) {
  static ZelStatusIntArray failed{-5, nullptr, 3};
  static ZelStatusIntArray too_many{};
  static ZelStrnmaterialorientdataRotationSet_in turned{7, {1.5, 2.5, 3.5}, 1};
  static ZelStrnmaterialorientdataRotationSet_in straight{7, {1.5, 2.5, 3.5}, 0};
  static ZelAccesssolverRegister_in solver{1, 2, 3, 4, 5, 6};
  static ZelMdlRetrieve_out retrieved{-4, 0x1234};
  const BehaviourCase cases[] = {
      {"a non-zero status sends the status alone", xdr_ZelStatusIntArray, 0,
       [] { return &failed; }},
      {"a count above 125000 sends -1 and no element", xdr_ZelStatusIntArray, 1,
       [] {
         too_many = {0, behaviour_ints({1, 2}), 125001};
         return &too_many;
       }},
      {"cond: enum 1 sends handle and enum", xdr_ZelStrnmaterialorientdataRotationSet_in, 2,
       [] { return &turned; }},
      {"cond: enum 0 sends the vector too", xdr_ZelStrnmaterialorientdataRotationSet_in, 3,
       [] { return &straight; }},
      {"release 272005090 sends four fields", xdr_ZelAccesssolverRegister_in, 4,
       [] { return &solver; }},
      {"release 272005091 sends six fields", xdr_ZelAccesssolverRegister_in, 5,
       [] { return &solver; }},
      {"the status is declared first and travels last", xdr_ZelMdlRetrieve_out, 6,
       [] { return &retrieved; }},
  };
  for (const auto& c : cases) {
    xdrcheck::Release at(std::stoi(behaviour_asks[c.ask][2]));
    EXPECT_EQ(xdrcheck::encode(c.routine, c.fill()), behaviour_bytes(c.ask)) << c.what;
  }
  EXPECT_EQ(behaviour_bytes(0).size(), 8u);   // 4 bytes
  EXPECT_EQ(behaviour_bytes(2).size(), 16u);  // 8 bytes
  EXPECT_EQ(behaviour_bytes(3).size(), 64u);  // 32 bytes
  EXPECT_EQ(behaviour_bytes(4).size(), 32u);  // 16 bytes
  EXPECT_EQ(behaviour_bytes(5).size(), 48u);  // 24 bytes
  EXPECT_EQ(too_many.f3, nullptr);               // frees 3 after encoding
}

// The reply of an empty argument row: nothing travels, the dispatch succeeds.
TEST(GeneratedMarks, AnEmptyRowSendsNothing) {
  std::vector<char> buffer(16);
  XDR x{};
  xdrmem_create(&x, buffer.data(), 16, XDR_ENCODE);
  EXPECT_EQ(api_args_dispatch(&x, nullptr, 598), 1);
  EXPECT_EQ(xdr_getpos(&x), 0u);
  xdr_destroy(&x);
}

// Decoding follows the declared order; counts that travel twice land in the
// one member; "free after encoding" releases after an encode only.
TEST(GeneratedMarks, ReleasesFollowASuccessfulEncodeOnly) {
  xdrcheck::Release at(xdrcheck::kNewest);
  const std::string want[] = {behaviour_bytes(6), behaviour_bytes(7), behaviour_bytes(8)};
  ZelMdlRetrieve_out retrieved{};
  auto bytes = xdrcheck::unhex(want[0]);
  ASSERT_EQ(xdrcheck::run(xdr_ZelMdlRetrieve_out, &retrieved, XDR_DECODE, bytes.data(),
                          bytes.size()),
            1);
  EXPECT_EQ(retrieved.status, -4);
  EXPECT_EQ(retrieved.f1, 4660u);

  ZelUICascadebuttonChildnamesGet_out names{};
  bytes = xdrcheck::unhex(want[1]);
  ASSERT_EQ(xdrcheck::run(xdr_ZelUICascadebuttonChildnamesGet_out, &names, XDR_DECODE,
                          bytes.data(), bytes.size()),
            1);
  EXPECT_EQ(names.f2, 3);  // the int and the counted form's own count
  ASSERT_NE(names.f3, nullptr);  // a decode keeps what it allocated
  EXPECT_STREQ(names.f3[2], "def");
  // An encode that fails (the stream holds 8 bytes) releases nothing.
  std::vector<char> small(8);
  EXPECT_EQ(xdrcheck::run(xdr_ZelUICascadebuttonChildnamesGet_out, &names, XDR_ENCODE,
                          small.data(), small.size()),
            0);
  ASSERT_NE(names.f3, nullptr);
  EXPECT_EQ(xdrcheck::encode(xdr_ZelUICascadebuttonChildnamesGet_out, &names), want[1]);
  EXPECT_EQ(names.f3, nullptr);  // sent whole, then released

  ZelStatusIntArray ints{};
  bytes = xdrcheck::unhex(want[2]);
  ASSERT_EQ(xdrcheck::run(xdr_ZelStatusIntArray, &ints, XDR_DECODE, bytes.data(), bytes.size()),
            1);
  ASSERT_NE(ints.f3, nullptr);
  EXPECT_EQ(ints.f3[1], 9);
  EXPECT_EQ(xdrcheck::encode(xdr_ZelStatusIntArray, &ints), want[2]);
  EXPECT_EQ(ints.f3, nullptr);
}

// x_op: the free direction leaves the caller's array alone.
TEST(GeneratedMarks, XopLeavesTheCallersArray) {
  ZelAnnotationreferencesetZelarrayFree_in args{};
  args.f1 = reinterpret_cast<uint32_t*>(behaviour_ints({5, 6}));
  EXPECT_EQ(xdrcheck::release(xdr_ZelAnnotationreferencesetZelarrayFree_in, &args), 1);
  ASSERT_NE(args.f1, nullptr);
  EXPECT_EQ(args.f1[1], 6u);
  EXPECT_EQ(xdrcheck::encode(xdr_ZelAnnotationreferencesetZelarrayFree_in, &args),
            behaviour_bytes(9));
  xar_free(&args.f1);
}

// A field that fails stops the chain: the fields behind it stay untouched.
TEST(GeneratedMarks, AFailingFieldStopsTheChain) {
  xdrcheck::Release at(272005091);
  auto bytes = xdrcheck::unhex(behaviour_bytes(5));
  ZelAccesssolverRegister_in solver{77, 77, 77, 77, 77, 77};
  EXPECT_EQ(xdrcheck::run(xdr_ZelAccesssolverRegister_in, &solver, XDR_DECODE, bytes.data(), 8),
            0);
  EXPECT_EQ(solver.f2, 2);
  EXPECT_EQ(solver.f3, 77);
  EXPECT_EQ(solver.f6, 77u);
}

// A received text longer than its buffer fails the record; nothing is
// written past the member.
TEST(GeneratedMarks, AnOverlongTextFailsTheRecord) {
  xdrcheck::Release at(xdrcheck::kNewest);
  auto bytes = xdrcheck::unhex(behaviour_bytes(10));
  struct {
    ZelMdlRetrieve_in args;
    char16_t guard[64];
  } held{};
  EXPECT_EQ(xdrcheck::run(xdr_ZelMdlRetrieve_in, &held.args, XDR_DECODE, bytes.data(),
                          bytes.size()),
            0);
  EXPECT_EQ(held.args.f2, 0);
  for (char16_t c : held.guard) EXPECT_EQ(c, 0);
  EXPECT_EQ(sizeof(held.args.f1), 66 * sizeof(char16_t));
}

}  // namespace

namespace {

constexpr int kStubUntouched = 0x5a5a5a5a;

// A generated entry run with outputs holding sentinels (null where asked).
struct GenStubCase {
  const char* what;
  int expected;
  int (*run)(int32_t* value, double* point);
};

const GenStubCase kGenStubCases[] = {
    {"handle into a null address", ZEL_TK_BAD_INPUTS, [](int32_t*, double*) { return ZelAxisInit(7, 1, nullptr); }},
    {"second of two outputs null", ZEL_TK_BAD_INPUTS,
     [](int32_t*, double* p) { return ZelWindowSizeGet(3, p, nullptr); }},
    {"three points, the last null", ZEL_TK_BAD_INPUTS,
     [](int32_t*, double* p) { return ZelCurveXyzdataEval(7, 0.5, p, p, nullptr); }},
    {"handle", ZEL_TK_COMM_ERROR,
     [](int32_t* v, double*) { return ZelAxisInit(7, 1, reinterpret_cast<uint32_t*>(v)); }},
    {"status and value record", ZEL_TK_COMM_ERROR, [](int32_t* v, double*) { return ZelAxisIdGet(7, v); }},
    {"shared pair record", ZEL_TK_COMM_ERROR, [](int32_t*, double* p) { return ZelWindowSizeGet(3, p, p + 1); }},
    {"three points", ZEL_TK_COMM_ERROR,
     [](int32_t*, double* p) { return ZelCurveXyzdataEval(7, 0.5, p, p + 3, p + 6); }},
    {"null texts travel as empty ones", ZEL_TK_COMM_ERROR,
     [](int32_t*, double*) { return ZelUICascadebuttonAttachBottom(nullptr, nullptr); }},
    {"no argument record", ZEL_TK_COMM_ERROR,
     [](int32_t* v, double*) { return ZelMdlCurrentGet(reinterpret_cast<uint32_t*>(v)); }},
};

}  // namespace

// Without a session every generated call fails: a missing output is refused
// before any call is tried (a call would give -11), and a failed call writes
// no output.
TEST(GeneratedStubs, RejectOrFailWithoutTouchingOutputs) {
  for (const GenStubCase& c : kGenStubCases) {
    SCOPED_TRACE(c.what);
    int32_t value = kStubUntouched;
    double point[9];
    for (double& d : point) d = -0.25;
    EXPECT_EQ(c.run(&value, point), c.expected);
    EXPECT_EQ(value, kStubUntouched);
    for (double d : point) EXPECT_EQ(d, -0.25);
  }
  // every generated stub is listed once, under its function number
  ASSERT_GT(zel_gen_stub_row_count, 0);
  for (int i = 1; i < zel_gen_stub_row_count; ++i) {
    EXPECT_LT(zel_gen_stub_rows[i - 1].number, zel_gen_stub_rows[i].number) << zel_gen_stub_rows[i].name;
    // three names of the table end in a blank the stubs' names do not carry
    std::string listed = zel_api_function_name(zel_gen_stub_rows[i].number);
    if (!listed.empty() && listed.back() == ' ') listed.pop_back();
    EXPECT_EQ(listed, zel_gen_stub_rows[i].name);
  }
}

namespace {

// Rows of one field (a handle, a status) have no record of their own: the
// generated stubs hand the API tables the field's routine.
int behaviour_function = 0;
int behaviour_args(XDR* xdrs, void* record) { return api_args_dispatch(xdrs, record, behaviour_function); }
int behaviour_results(XDR* xdrs, void* record) {
  return api_result_dispatch(xdrs, record, behaviour_function);
}

}  // namespace

TEST(GeneratedStubs, OneFieldRowsTravelThroughTheApiTables) {
  zel_gen_register_rows();
  struct {
    int function;
    bool result;
    const char* hex;
  } const rows[] = {
      {543, false, "01020304"},  // ZelAxisIdGet: the handle alone
      {3882, true, "fffffffe"},  // ZelUICascadebuttonAttachBottom: the status alone
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.function);
    behaviour_function = row.function;
    zel_xdr_proc routine = row.result ? behaviour_results : behaviour_args;
    std::vector<char> bytes = xdrcheck::unhex(row.hex);
    uint32_t word = 0;
    u_int used = 0;
    ASSERT_TRUE(xdrcheck::run(routine, &word, XDR_DECODE, bytes.data(), bytes.size(), &used));
    EXPECT_EQ(used, 4u);
    EXPECT_EQ(xdrcheck::encode(routine, &word), row.hex);
  }
}
