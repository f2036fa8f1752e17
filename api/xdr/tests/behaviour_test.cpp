// The generated records' marks and forms, each against the oracle's bytes:
// records filled by hand encode to what the oracle packs from the same
// values, and the releases after encoding, the conditions, the release gates
// and the chain's stop behave as the records say.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <utility>

#include "rtlcore/memmgr.h"
#include "rtlcore/xar.h"
#include "xdr_check_support.h"
#include "zel_gen_stubs.h"
#include "zelapi/zel_api.h"
#include "zelapi/zel_launcher_api.h"
#include "zelmarshal/zel_xdr_dispatch.h"
#include "zelmarshal/zel_xdr_gen1_rows.h"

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
    {"path, enum",
     "[\"pppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppp"
     "pppppppppp\", 2]",
     "332013180"},
};

// The oracle's bytes (hex) of request i.
const std::string& behaviour_bytes(size_t i) {
  // The lambda runs on the first call and its result is kept, so every later lookup reuses the one
  // oracle run. Index i is the position in behaviour_asks, and the oracle must answer with one
  // line per request in the same order.
  static const std::vector<std::string> lines = [] {
    std::string input;
    // One request is one line of three tab-separated columns, so neither a notation nor a values
    // text may contain a tab or a line break.
    for (const auto& a : behaviour_asks) input += a[0] + "\t" + a[1] + "\t" + a[2] + "\n";
    auto out = xdrcheck::oracle_lines({"../../marshalling/tests/oracle_batch.py"}, input);
    // An ASSERT cannot stand here, because it returns void from a function that returns a value.
    // The resize that follows takes over its role: a short answer is padded with empty strings, so
    // an index below the number of requests stays in range and the comparison fails instead of
    // reading past the end.
    EXPECT_EQ(out.size(), behaviour_asks.size());
    out.resize(behaviour_asks.size());
    return out;
  }();
  return lines[i];
}

// Copies the values into an extensible array of 4-byte elements from xar_alloc. The array must
// come from there because marshalling routines release such members after an encode, and the test
// itself frees the rest with xar_free.
int32_t* behaviour_ints(std::initializer_list<int32_t> values) {
  auto* a = static_cast<int32_t*>(xar_alloc(static_cast<int>(values.size()), 4, 1));
  int i = 0;
  for (int32_t v : values) a[i++] = v;
  return a;
}

// One encoding to compare. The index picks both the expected bytes and, through the third column
// of the request, the release to encode at, so the two sides cannot be run at different releases.
struct BehaviourCase {
  const char* what;
  zel_xdr_proc routine;
  size_t ask;                   // the oracle's request
  // A function instead of a pointer, so that a record can be filled again right before its encode.
  // This matters for members that the encode releases.
  std::function<void*()> fill;  // the record to encode (static storage)
};

// Encoding filled records gives the oracle's bytes.
TEST(GeneratedMarks, RecordsEncodeAsTheOraclePacksThem) {
  // The array is null although the count says 3. A routine that went on past the status -5 would
  // give more than the 4 bytes expected below.
  static ZelStatusIntArray failed{-5, nullptr, 3};
  static ZelStatusIntArray too_many{};
  // This record and the next differ in the third member alone, 1 against 0. The vector is declared
  // before that member but travels after it, so the routine must have sent the enum before it can
  // decide about the vector.
  static ZelStrnmaterialorientdataRotationSet_in turned{7, {1.5, 2.5, 3.5}, 1};
  static ZelStrnmaterialorientdataRotationSet_in straight{7, {1.5, 2.5, 3.5}, 0};
  static ZelAccesssolverRegister_in solver{1, 2, 3, 4, 5, 6};
  // The status is the first member, yet the expected order is [4660, -4]: 0x1234 is 4660 and goes
  // out first.
  static ZelMdlRetrieve_out retrieved{-4, 0x1234};
  const BehaviourCase cases[] = {
      {"a non-zero status sends the status alone", xdr_ZelStatusIntArray, 0,
       [] { return &failed; }},
      {"a count above 125000 sends -1 and no element", xdr_ZelStatusIntArray, 1,
       [] {
         // The array really holds two ints while the count claims 125001, one above the limit. The
         // routine has to judge the count before it walks the elements, or it would read far past
         // the two that exist. Filling happens here because the encode takes the array away.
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
    // The release comes from the same request that produced the expected bytes and is set anew for
    // each case. The two solver cases encode one and the same record at 272005090 and 272005091,
    // so the release alone makes the difference.
    xdrcheck::Release at(std::stoi(behaviour_asks[c.ask][2]));
    EXPECT_EQ(xdrcheck::encode(c.routine, c.fill()), behaviour_bytes(c.ask)) << c.what;
  }
  // The lengths are counted in hex digits, two for a byte. They pin the oracle's side as well:
  // request 3 is a handle and an enum of 4 bytes each and three doubles of 8, so 4 + 4 + 24 = 32
  // bytes or 64 digits.
  EXPECT_EQ(behaviour_bytes(0).size(), 8u);   // 4 bytes
  EXPECT_EQ(behaviour_bytes(2).size(), 16u);  // 8 bytes
  EXPECT_EQ(behaviour_bytes(3).size(), 64u);  // 32 bytes
  // Four words of 4 bytes at the older release against six at the newer one, which makes 16 and 24
  // bytes.
  EXPECT_EQ(behaviour_bytes(4).size(), 32u);  // 16 bytes
  EXPECT_EQ(behaviour_bytes(5).size(), 48u);  // 24 bytes
  // The release happens even though not one element was sent: the oversized count changes what
  // travels, not what becomes of the array.
  EXPECT_EQ(too_many.f3, nullptr);            // frees 3 after encoding
}

// The reply of an empty argument row: nothing travels, the dispatch succeeds.
TEST(GeneratedMarks, AnEmptyRowSendsNothing) {
  // The 16 bytes leave room to write, so a position of 0 shows that the row chose to send nothing
  // and did not fail for lack of space.
  std::vector<char> buffer(16);
  ZelXdrMemory x(buffer.data(), 16, ZEL_XDR_ENCODE);
  // A null record is acceptable here because the row has no field to read from it.
  EXPECT_EQ(api_args_dispatch(x.stream(), nullptr, 598), 1);
  EXPECT_EQ(x.position(), 0u);
}

// Decoding follows the declared order; counts that travel twice land in the
// one member; "free after encoding" releases after an encode only.
TEST(GeneratedMarks, ReleasesFollowASuccessfulEncodeOnly) {
  xdrcheck::Release at(xdrcheck::kNewest);
  // The three answers are copied up front: request 6 for the status that travels last, 7 for the
  // counted strings and 8 for the status with an int array.
  const std::string want[] = {behaviour_bytes(6), behaviour_bytes(7), behaviour_bytes(8)};
  ZelMdlRetrieve_out retrieved{};
  auto bytes = xdrcheck::unhex(want[0]);
  ASSERT_EQ(
      xdrcheck::run(xdr_ZelMdlRetrieve_out, &retrieved, ZEL_XDR_DECODE, bytes.data(), bytes.size()), 1);
  // On the wire 4660 comes before -4, so these two checks fail if the decode follows the order of
  // the members in the struct.
  EXPECT_EQ(retrieved.status, -4);
  EXPECT_EQ(retrieved.f1, 4660u);

  ZelUICascadebuttonChildnamesGet_out names{};
  bytes = xdrcheck::unhex(want[1]);
  ASSERT_EQ(xdrcheck::run(xdr_ZelUICascadebuttonChildnamesGet_out, &names, ZEL_XDR_DECODE, bytes.data(),
                          bytes.size()),
            1);
  EXPECT_EQ(names.f2, 3);        // the int and the counted form's own count
  ASSERT_NE(names.f3, nullptr);  // a decode keeps what it allocated
  EXPECT_STREQ(names.f3[2], "def");
  // An encode that fails (the stream holds 8 bytes) releases nothing.
  std::vector<char> small(8);
  EXPECT_EQ(xdrcheck::run(xdr_ZelUICascadebuttonChildnamesGet_out, &names, ZEL_XDR_ENCODE, small.data(),
                          small.size()),
            0);
  ASSERT_NE(names.f3, nullptr);
  // Encoding the same record again must give the full bytes, which shows that the failed attempt
  // left the strings as well as the pointer intact.
  EXPECT_EQ(xdrcheck::encode(xdr_ZelUICascadebuttonChildnamesGet_out, &names), want[1]);
  EXPECT_EQ(names.f3, nullptr);  // sent whole, then released

  // The same rule for an int array: decoding allocates it and keeps it, and the successful encode
  // hands it back and clears the member.
  ZelStatusIntArray ints{};
  bytes = xdrcheck::unhex(want[2]);
  ASSERT_EQ(xdrcheck::run(xdr_ZelStatusIntArray, &ints, ZEL_XDR_DECODE, bytes.data(), bytes.size()), 1);
  ASSERT_NE(ints.f3, nullptr);
  EXPECT_EQ(ints.f3[1], 9);
  EXPECT_EQ(xdrcheck::encode(xdr_ZelStatusIntArray, &ints), want[2]);
  EXPECT_EQ(ints.f3, nullptr);
}

// x_op: the free direction leaves the caller's array alone.
TEST(GeneratedMarks, XopLeavesTheCallersArray) {
  ZelAnnotationreferencesetZelarrayFree_in args{};
  // The helper builds signed ints while the member points to unsigned ones. Both are 4 bytes wide
  // and the values 5 and 6 read the same either way.
  args.f1 = reinterpret_cast<uint32_t*>(behaviour_ints({5, 6}));
  // Runs the routine in its free direction. It must report success and still leave both the
  // pointer and the elements as they were, since the array belongs to the caller.
  EXPECT_EQ(xdrcheck::release(xdr_ZelAnnotationreferencesetZelarrayFree_in, &args), 1);
  ASSERT_NE(args.f1, nullptr);
  EXPECT_EQ(args.f1[1], 6u);
  EXPECT_EQ(xdrcheck::encode(xdr_ZelAnnotationreferencesetZelarrayFree_in, &args),
            behaviour_bytes(9));
  // Neither the free direction nor the encode released the array, so the test still owns it and
  // frees it through the address of the member.
  xar_free(&args.f1);
}

// A field that fails stops the chain: the fields behind it stay untouched.
TEST(GeneratedMarks, AFailingFieldStopsTheChain) {
  // At this release the record has six fields, so the oracle's answer is 24 bytes long, of which
  // the decode below is given 8.
  xdrcheck::Release at(272005091);
  auto bytes = xdrcheck::unhex(behaviour_bytes(5));
  // The value 77 does not occur in the request [1, 2, 3, 4, 5, 6], so a member that still reads 77
  // was not written.
  ZelAccesssolverRegister_in solver{77, 77, 77, 77, 77, 77};
  // The stream ends after two ints. The first two members are decoded, the read of the third
  // fails, and the members from f3 on must keep their 77.
  EXPECT_EQ(xdrcheck::run(xdr_ZelAccesssolverRegister_in, &solver, ZEL_XDR_DECODE, bytes.data(), 8), 0);
  EXPECT_EQ(solver.f2, 2);
  EXPECT_EQ(solver.f3, 77);
  EXPECT_EQ(solver.f6, 77u);
}

// A received text longer than its buffer fails the record; nothing is
// written past the member.
TEST(GeneratedMarks, AnOverlongTextFailsTheRecord) {
  xdrcheck::Release at(xdrcheck::kNewest);
  auto bytes = xdrcheck::unhex(behaviour_bytes(10));
  // The guard stands behind the record in the same struct and starts as zeros, so characters
  // written beyond the record would show up in it.
  struct {
    ZelMdlRetrieve_in args;
    char16_t guard[64];
  } held{};
  EXPECT_EQ(
      xdrcheck::run(xdr_ZelMdlRetrieve_in, &held.args, ZEL_XDR_DECODE, bytes.data(), bytes.size()), 0);
  // The enum behind the text is 2 on the wire. It stays 0 in the record because the failed text
  // ends the decode before the enum is read.
  EXPECT_EQ(held.args.f2, 0);
  for (char16_t c : held.guard) EXPECT_EQ(c, 0);
  // Pins the size that makes the received text too long: 66 elements hold at most 65 characters
  // and the terminator. If the member grew, the case above would stop testing an overrun.
  EXPECT_EQ(sizeof(held.args.f1), 66 * sizeof(char16_t));
}

}  // namespace

namespace {

// Stored in the int output before each call and compared afterwards. It fits a signed 32-bit int,
// so the initialisation does not change its value.
constexpr int kStubUntouched = 0x5a5a5a5a;

// A generated entry run with outputs holding sentinels (null where asked).
struct GenStubCase {
  const char* what;
  int expected;
  int (*run)(int32_t* value, double* point);
};

// The two refusals come from a null output, the other cases from the absent session. In the second
// case the first output is valid and the last is null, so a check of the first output alone would
// not be enough to get the expected code.
const GenStubCase kGenStubCases[] = {
    {"handle into a null address", ZEL_TK_BAD_INPUTS,
     [](int32_t*, double*) { return ZelMdlCurrentGet(nullptr); }},
    {"the last of two outputs null", ZEL_TK_BAD_INPUTS,
     [](int32_t*, double* p) { return ZelWindowBrowserSizeGet_int_clnt(3, p, nullptr); }},
    {"status and value record", ZEL_TK_COMM_ERROR,
     [](int32_t* v, double*) { return ZelObjectwindowCreate(u"Model", 1, v); }},
    {"status, a double and a word", ZEL_TK_COMM_ERROR,
     [](int32_t* v, double* p) { return ZelWindowBrowserSizeGet_int_clnt(3, p, v); }},
    {"null texts travel as empty ones", ZEL_TK_COMM_ERROR,
     [](int32_t*, double*) { return ZelXmlToHtmlViaXsl_clnt(nullptr, nullptr, nullptr, nullptr, 0); }},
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
    // Both outputs are reset for each case, so a write made by one call cannot hide or spoil the
    // result of the next.
    int32_t value = kStubUntouched;
    double point[9];
    // The number -0.25 has an exact binary form, so the plain equality checks below are reliable.
    for (double& d : point) d = -0.25;
    EXPECT_EQ(c.run(&value, point), c.expected);
    EXPECT_EQ(value, kStubUntouched);
    for (double d : point) EXPECT_EQ(d, -0.25);
  }
  // every generated stub is listed once, under its function number
  ASSERT_GT(zel_gen_stub_row_count, 0);
  // Starts at 1 because each step compares a row with the one before it. The strict comparison
  // covers two rules at once: the numbers ascend, and no number is listed twice.
  for (int i = 1; i < zel_gen_stub_row_count; ++i) {
    EXPECT_LT(zel_gen_stub_rows[i - 1].number, zel_gen_stub_rows[i].number)
        << zel_gen_stub_rows[i].name;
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
int behaviour_args(XDR* xdrs, void* record) {
  return api_args_dispatch(xdrs, record, behaviour_function);
}
int behaviour_results(XDR* xdrs, void* record) {
  return api_result_dispatch(xdrs, record, behaviour_function);
}

}  // namespace

TEST(GeneratedStubs, OneFieldRowsTravelThroughTheApiTables) {
  // The wrappers reach a field's routine by function number, so the generated rows have to be
  // registered before the first dispatch.
  zel_gen_register_rows();
  struct {
    int function;
    bool result;
    const char* hex;
  } const rows[] = {
      {543, false, "01020304"},  // ZelAxisIdGet: the handle alone
      {6011, true, "fffffffe"},  // ZelUINakedwindowDisableAlwaysontop: the status alone
      {954, true, "fffffffc"},   // ZelSectionEntityReplace: its release-gated status
  };
  // The hex texts are single 4-byte words. Read as signed numbers, fffffffe is -2 and fffffffc is
  // -4, which are the statuses that the two result rows carry.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.function);
    behaviour_function = row.function;
    zel_xdr_proc routine = row.result ? behaviour_results : behaviour_args;
    std::vector<char> bytes = xdrcheck::unhex(row.hex);
    // A single word serves as the whole record, because such a row hands its routine the address
    // of the field itself.
    uint32_t word = 0;
    uint32_t used = 0;
    ASSERT_TRUE(xdrcheck::run(routine, &word, ZEL_XDR_DECODE, bytes.data(), bytes.size(), &used));
    // Four bytes consumed means that the field was read alone, with no count or flag around it.
    // The encode below has to give back the same word.
    EXPECT_EQ(used, 4u);
    EXPECT_EQ(xdrcheck::encode(routine, &word), row.hex);
  }
}

namespace {

// ---- the rows of functions 542 to 3737: one table of behaviours ----------

// A case marshals a filled record at a release: encoding gives (decoding
// reads) what the oracle packs from the plain fields the behaviour names;
// `after` checks the record once marshalled (releases, values the routine
// sets). A null notation: the record must be refused (encoding); refused:
// the oracle's bytes must be (decoding).
struct RowCase {
  // The last three arguments have defaults, so a short entry is an encode that must succeed and
  // needs no check afterwards. The refused mark has an effect on decoding cases alone; an encode
  // that must fail is marked by a null notation.
  RowCase(const char* what_, zel_xdr_proc routine_, int release_, const char* notation_,
          const char* values_, std::function<void*()> fill_, std::function<void(void*)> after_ = {},
          bool decode_ = false, bool refused_ = false)
      : what(what_),
        routine(routine_),
        release(release_),
        notation(notation_),
        values(values_),
        fill(std::move(fill_)),
        after(std::move(after_)),
        decode(decode_),
        refused(refused_) {}
  const char* what;
  zel_xdr_proc routine;
  int release;
  // The texts are held as bare pointers and read when the test builds the oracle's input, long
  // after the case was made. A text built at run time must therefore live in static storage, as
  // position_values, view_names_of and kept_text arrange.
  const char* notation;
  const char* values;
  std::function<void*()> fill;
  // Runs after refused cases as well. Apart from the checks, this is the place where a case frees
  // arrays that the routine has left in the record.
  std::function<void(void*)> after;
  bool decode;
  bool refused;  // decoding the oracle's bytes must fail
};

// A routine written by hand on its own record type, as a record routine.
template <typename F>
struct record_of;
// Takes the record type out of the signature of a routine. The general template has no body, so a
// function with another signature fails to compile instead of being cast wrongly.
template <typename R>
struct record_of<int (*)(XDR*, R*)> {
  using type = R;
};
// The routine is a template argument, so each one gets its own function with the common signature,
// and the record is cast inside it. Casting the function pointer and calling through the wrong
// type would be undefined behaviour.
template <auto F>
int as_proc(XDR* xdrs, void* record) {
  return F(xdrs, static_cast<typename record_of<decltype(F)>::type*>(record));
}

// The general form of behaviour_ints: the element size follows from T, so it serves handles, ints
// and pointers alike. Elements are copied by plain assignment, and for pointers the array holds
// the pointers, not copies of the texts.
template <typename T>
T* xar_of(std::initializer_list<T> values) {
  auto* a = static_cast<T*>(xar_alloc(static_cast<int>(values.size()), sizeof(T), 1));
  int i = 0;
  for (const T& v : values) a[i++] = v;
  return a;
}

// Resets a shared record to zeros and nulls and returns it for filling. It does not free arrays
// the record still points to, so each case has to leave none behind, either through the routine or
// in its own check.
template <typename T>
T& fresh(T& record) {
  record = T{};
  return record;
}

// Widens one character at a time without any conversion, which fits the plain ASCII texts used
// here. The caller provides room for the text and its terminator.
void copy16(char16_t* out, const char* text) {
  while (*text != 0) *out++ = static_cast<char16_t>(*text++);
  *out = 0;
}

// Hands out eight static buffers in turn, each for at most 15 characters and the terminator. The
// ninth call overwrites the first text, so a record may hold up to eight of them at a time. The
// memory is static and must not reach a routine that releases its texts.
char16_t* wide(const char* text) {
  static char16_t pool[8][16];
  static int next = 0;
  char16_t* out = pool[next++ % 8];
  copy16(out, text);
  return out;
}

// Holds the function number for the two wrappers below. The fill of a case sets it, so it is in
// place when the routine runs.
int row_function = 0;
int row_args(XDR* xdrs, void* record) { return api_args_dispatch(xdrs, record, row_function); }
int row_results(XDR* xdrs, void* record) { return api_result_dispatch(xdrs, record, row_function); }

// The records are static because a fill returns an address that must stay valid through the
// marshalling and the check. Several cases share a record, which works because the test fills,
// marshals and checks one case before it turns to the next.
ZelEdgeUvdataEval_out g_uv;
ZelEdgeVertexdataGet_out g_vertices;
ZelSelect_out g_select;
ZelAsmcomppathInit_in g_compath;
ZelElempathDataSet_in g_elempath;
ZelAxisDataGet_out g_axis;
ZelRuleEval_out g_rule;
ZelSolidFeatstatusGet_out g_featstatus;
ZelElementChildrenGet_out g_children;
ZelSolidRegenerate_in g_regenerate;
ZelNoteCreate_in g_note;
ZelModelitem g_note_item{2, 5, 1005};
ZelCurveToNURBS_out g_curve;
ZelEdgeToNURBS_out g_edge;
ZelConfigoptSet_in g_configopt;
ZelSectionAutodim_in g_autodim;
ZelFileOpen_in g_file_open;
ZelMaterialCreate_in g_material;
ZelDrawingDimAttachsGet_out g_attachs;
ZelDrawingTablesCollect_out g_tables;
ZelDgmCompNodesCollect_out g_nodes;
ZelMenuStringsSelect_out g_strings;
// A static block of string pointers, filled by its case. It is not an extensible array, so its
// length has to come from the count in the record.
char16_t* g_string_block[2];
ZelGraphicsMultiPolylinesDraw_in g_polylines;
ZelClcmdElemGet_in g_clcmd;
uint32_t g_clcmd_handles[3] = {1001, 1002, 1003};
ZelMenubarmenuRadiogrpAdd_in g_radio;
char g_radio_command[] = "cmd";
ZelCurvesCollect_in g_curves;
ZelOutputFileWrite_in g_output;
int32_t g_output_option = 8;
ZelMenubarmenuPushbuttonAdd_in g_button;
char g_button_command[] = "cmd";
ZelCompdisplayActiveGet_out g_compdisplay;

// The status decides whether the arrays travel, so one fill serves both cases of 564. The values
// start at 11, 21 and 31, which makes swapped arrays visible in the bytes.
void* fill_vertices(int status) {
  auto& r = fresh(g_vertices);
  r = {status, xar_of<uint32_t>({11, 12, 13}), xar_of<int32_t>({21, 22, 23}),
       xar_of<uint32_t>({31, 32, 33}), 3};
  return &r;
}

// The wire carries the options as 3 at both releases tested. At 252001270 the record itself reads
// 512 after the encode, so the replacement in the record must not reach the bytes.
void* fill_regenerate() {
  fresh(g_regenerate) = {7, 3};
  return &g_regenerate;
}

// The third member stays null and travels as -1. The item pointer is set in both cases; at 209723
// the item must neither be sent nor stay in the record.
void* fill_note() {
  fresh(g_note) = {7, &g_note_item, nullptr};
  return &g_note;
}

// Sets the four texts and leaves the other members empty; the two -1 in the middle of the expected
// values stand for what is not set here. The directory "d" is the text that comes and goes with
// the release.
void* fill_file_open() {
  auto& r = fresh(g_file_open);
  r.title = wide("a");
  r.filter = wide("b");
  r.directory = wide("d");
  r.selection = wide("e");
  return &r;
}

void* fill_button() {
  auto& r = fresh(g_button);
  std::strcpy(r.menu, "m");
  std::strcpy(r.button, "b");
  std::strcpy(r.label, "l");
  std::strcpy(r.help, "h");
  // The buffer says "old" while the command pointer says "cmd", so the bytes show which of the two
  // was sent: "cmd" from 209807 on, "old" at 209806.
  std::strcpy(r.command_buffer, "old");
  r.command = g_button_command;
  r.type = 2;
  r.handle = 1005;
  copy16(r.tip, "t");
  return &r;
}

// The two value texts differ in "d" alone, the fifth text. Each must be used with the notation of
// the same length, the six-field one or the five-field one below.
const char* const kFileOpenWith = R"(["a", "b", -1, -1, "d", "e"])";
const char* const kFileOpenWithout = R"(["a", "b", -1, -1, "e"])";
const char* const kFileOpenFields = "wstr, wstr, int, int, wstr, wstr";
const char* const kFileOpenShort = "wstr, wstr, int, int, wstr";
// The two button notations differ in the fifth field alone: the command string form against a
// fixed run of 32 characters. The fields around it keep their places at both releases.
const char* const kButtonFields =
    "vector(char, 32), vector(char, 32), vector(char, 81), vector(char, 81), "
    "xdr_ZelCmdString, enum, handle, wtext";
const char* const kButtonOlderFields =
    "vector(char, 32), vector(char, 32), vector(char, 81), vector(char, 81), "
    "vector(char, 32), enum, handle, wtext";

// One notation and one set of values serve both print cases. The bytes are thus the same in both,
// and the difference lies in what the decode stores at each release.
const char* const kPrintResults =
    "enum, xdr_ZelPrintPrinterOptions, xdr_ZelPrintMdlOptions, xdr_ZelPrintPlacementOptions";
// the printer options' thirteenth field 45
const char* const kPrintValues =
    R"([3, [["v4"], 12, 15, "v6", 21, 24, "v9", "v10", [36, 13.5, 14.5], 112, 39, 42, 45, 16.5, )"
    R"(51], [1004, 105, 18, 21, 24, 27, 30, 2, "v12", null, 42, [115, 116]], [5.5, [6.5, 7.5], )"
    R"(21, 24, 27, [10.5, 11.5, 12.5, 13.5], 33, 12.5]])";

// ---- the rows of functions 1943 to 3737 and the five later ones ----------

ZelDtlnotedataLeadersCollect_out g_leaders;
// A single handle in static storage for the pointer form. It must not be released, which the check
// after the encode confirms by comparing the address.
uint32_t g_one_leader = 5;
Zel2dExport_in g_export;
ZelMfgdbMatchParamAdd_in g_match;
ZelConfigoptArrayGet_out g_configopts;
ZelUIListLabelsGet_out g_labels;
ZelCmdIconSet_in g_icon;
ZelPopupmenuIdGet_in g_popup_id;
char g_popup_name[] = "menu";
ZelPopupmenuNameGet_out g_popup_name_out;
ZelStrnspringpropsdataDampingcoefficientsGet_out g_damping;
ZelStrnspringpropsdataExtensionalcoefficientsGet_out g_extensional;
ZelStrnspringpropsdataTorsionalcoefficientsGet_out g_torsional;
ZelPrintPCFOptionsUpdate_int_out g_print;
ZelUITableColumnnamesGet_out g_column_names;
ZelUITableColumnsInsert_in g_columns;
// Six texts of one character and a terminator each. The first three are the separate names of the
// record and the last three become the counted run.
char g_column_text[][2] = {"a", "b", "c", "x", "y", "z"};
char* g_column_block[3];
ZelFeatureSketchedCreate_in g_sketched;
ZelUdfCreate_in g_udf;
ZelReferencearrayFree_in g_references;
ZelStrngeomrefZelarrayFree_in g_geomrefs;
ZelStrnweldedgeZelarrayFree_in g_weldedges;
ZelDimattachmentarrayFree_in g_dimattachs;
ZelAsmcompconstraintArrayFree_in g_constraints;
ZelVktImportLayersGet_out g_layers;
ZelCableParameterGet_out g_cable;
ZelLnstkParameterAdd_in g_lnstk;
ZelExtdataSlotFromFileRead_out g_slot_read;
ZelQuobixTaskExecute_in g_task;
ZelViewNamesGet_out g_view_names;
ZelAsmcompPositionSet_in g_position;
ZelDwgtableRetrieve_in g_table_retrieve;
// An address to compare with and not to read from. It stands in array members that a decode is
// expected to leave alone.
void* const kUntouched = reinterpret_cast<void*>(uintptr_t{0x5a5a5a50});

// Allocates with getmem because the records that take these texts release them after sending. The
// size is counted in two-byte characters with the terminator, so "a" takes 4 bytes.
char16_t* heap_wide(const char* text) {
  auto* out = static_cast<char16_t*>(getmem((std::strlen(text) + 1) * sizeof(char16_t)));
  copy16(out, text);
  return out;
}

// An extensible array of fixed wide buffers of N characters.
template <size_t N>
char16_t (*wide_buffers(std::initializer_list<const char*> texts))[N] {
  // The element is a whole buffer of N characters, so its size is 2 * N bytes, for example 162 for
  // N = 81. The array counts names, not characters, and each text must be shorter than N.
  auto* a = static_cast<char16_t(*)[N]>(xar_alloc(static_cast<int>(texts.size()), 2 * N, 1));
  int i = 0;
  for (const char* t : texts) copy16(a[i++], t);
  return a;
}

// Fills all six doubles with 1.5 to 6.5 whatever the release. The older form must then pick the
// first three, 1.5, 2.5 and 3.5, out of a full record.
template <typename R>
void* coefficients(R& r) {
  fresh(r);
  for (int i = 0; i < 6; ++i) r.f2[i] = 1.5 + i;
  return &r;
}

// Presets every double to 9, a value the oracle's three doubles do not contain, so the places that
// the older decode skips can be told from those it writes.
template <typename R>
void* nine_coefficients(R& r) {
  fresh(r);
  for (double& d : r.f2) d = 9;
  return &r;
}

template <typename R>
void expect_three_of_six(void* p) {
  // Index 2 is the last double that was read, and index 3 is the first that must keep its preset
  // 9.
  const auto& r = *static_cast<R*>(p);
  EXPECT_EQ(r.f2[2], 3.5);
  EXPECT_EQ(r.f2[3], 9);  // the older form reads three
  EXPECT_EQ(r.f2[5], 9);
}

// The options are set to 9 even for the release that does not send them. The encode at 282006280
// writes 0 into the record, and the check would prove nothing if the member had been 0 from the
// start.
void* fill_export() {
  auto& r = fresh(g_export);
  r.type = 1;
  copy16(r.file, "f");
  r.model = 7;
  r.options = 9;
  return &r;
}

// Both cases of 2193 use this record. The narrow text "abc" is the one field whose form on the
// wire changes between the two releases.
void* fill_match() {
  auto& r = fresh(g_match);
  r.match = 1;
  r.name = wide("w");
  std::strcpy(r.type, "abc");
  copy16(r.value, "v");
  r.kind = 2;
  return &r;
}

// The counted form takes a plain getmem block, whose length is known from f2 alone. The block and
// its three texts are allocated because the encode releases them and clears f3.
void* fill_labels_counted() {
  auto& r = fresh(g_labels);
  r.f2 = 3;
  r.f3 = static_cast<char16_t**>(getmem(3 * sizeof(char16_t*)));
  r.f3[0] = heap_wide("a");
  r.f3[1] = heap_wide("b");
  r.f3[2] = heap_wide("c");
  return &r;
}

// The same three texts in an extensible array, which carries a count of its own. The tagged form
// needs that kind of array, so this fill and the one above are not interchangeable although both
// set f2 to 3.
void* fill_labels_tagged() {
  auto& r = fresh(g_labels);
  r.f2 = 3;
  r.f3 = xar_of<char16_t*>({heap_wide("a"), heap_wide("b"), heap_wide("c")});
  return &r;
}

// Sets the wide text for both releases; at 252002450 it must be missing from the bytes even though
// the record holds it.
void* fill_icon() {
  auto& r = fresh(g_icon);
  r.f1 = 1;
  std::strcpy(r.f2, "ic");
  copy16(r.f3, "w");
  return &r;
}

// A decoded array that the record's free direction leaves to the function.
template <typename R, typename T>
void keeps_decoded_array(zel_xdr_proc routine, void* p, T* R::*array) {
  auto& r = *static_cast<R*>(p);
  // Without this stop a failed decode would go on with a null array. It leaves this helper alone,
  // and the test moves on to its next case.
  ASSERT_NE(r.*array, nullptr);
  T* held = r.*array;
  // The free direction must succeed and keep the very same pointer. The array is freed explicitly
  // afterwards, because at that point it belongs to the case.
  EXPECT_EQ(xdrcheck::release(routine, p), 1);
  EXPECT_EQ(r.*array, held);
  xar_free(&(r.*array));
}

// The path pointer stays null after the reset, which gives the flag 0 in front of the item. The
// loop puts 1 on the diagonal and relies on the reset for the zeros elsewhere.
void* fill_position() {
  auto& r = fresh(g_position);
  r.item = {1, 2, 3};
  for (int i = 0; i < 4; ++i) r.matrix[i][i] = 1;
  return &r;
}

// A component path of owner 5 with the identifiers 7 and 8, its item and
// the unit matrix, as the oracle's values.
const std::string& position_values(bool with_path) {
  static const std::array<std::string, 2> values = [] {
    std::string ids = "[7, 8";
    // The identifier table has a fixed 25 places on the wire. Two are in use, so this loop adds 23
    // zeros for the indexes 2 to 24.
    for (int i = 2; i < 25; ++i) ids += ", 0";
    ids += "]";
    const std::string tail =
        ", [1, 2, 3], [[1, 0, 0, 0], [0, 1, 0, 0], [0, 0, 1, 0], [0, 0, 0, 1]]]";
    // The two texts differ in their head alone: a null path, or the path as owner, length 2 and
    // the full table. They are static, which keeps the pointers taken from them valid for the
    // cases.
    return std::array<std::string, 2>{"[null" + tail, "[[5, 2, " + ids + "]" + tail};
  }();
  return values[with_path ? 1 : 0];
}

// Just the number of elements matters to the cases. With 1 layer present a decode of two more must
// end at 3; with 5000 present the decode must be refused.
void* fill_layers(int count) {
  auto& r = fresh(g_layers);
  r.f2 = static_cast<ZelVktLayer*>(xar_alloc(count, sizeof(ZelVktLayer), 1));
  return &r;
}

void* fill_view_names(int count) {
  auto& r = fresh(g_view_names);
  // The count is a separate member and may disagree with the arrays, which hold two names each
  // here. With count 0 nothing of them is sent, yet they are there to be released.
  r.f1 = count;
  r.f2 = wide_buffers<81>({"a", "b"});
  r.f3 = wide_buffers<81>({"c", "d"});
  return &r;
}

// 5721's result of two names a list, each name of n characters ("a" to "d").
const char* view_names_of(size_t n) {
  // A deque does not move its elements when more are added at the end, so the pointers returned
  // earlier stay valid. In a vector, a short text could move together with its string object.
  static std::deque<std::string> kept;
  auto name = [n](char c) { return "\"" + std::string(n, c) + "\""; };
  kept.push_back("[2, [" + name('a') + ", " + name('b') + "], [" + name('c') + ", " + name('d') + "], 4]");
  return kept.back().c_str();
}

// Adds the cases to the end of the caller's list. The number at the head of a title is the
// function whose row is tested, followed by the release or the condition that matters.
void add_later_row_cases(std::vector<RowCase>& cases) {
  constexpr int kNew = xdrcheck::kNewest;
  using Leaders = ZelDtlnotedataLeadersCollect_out;
  constexpr auto leaders_out = as_proc<xdr_ZelDtlnotedataLeadersCollect_out>;
  auto one_leader = [] {
    fresh(g_leaders).handles = &g_one_leader;
    return static_cast<void*>(&g_leaders);
  };
  auto leaders_kept = [](void* p) { EXPECT_EQ(static_cast<Leaders*>(p)->handles, &g_one_leader); };
  auto two_leaders = [] {
    fresh(g_leaders).handles = xar_of<uint32_t>({5, 6});
    return static_cast<void*>(&g_leaders);
  };
  auto leaders_released = [](void* p) { EXPECT_EQ(static_cast<Leaders*>(p)->handles, nullptr); };
  // The form changes back and forth with the release: pointer up to 232000280, array from
  // 232000281 to 239999999, pointer from 240000000 to 242000320, array from 242000321 on. The
  // releases in this loop and in the array loop below sit on both sides of each change.
  for (int release : {232000280, 240000000, 242000320}) {
    cases.push_back({"1993: the pointer form", leaders_out, release, "enum, pointer(handle)",
                     "[0, 5]", one_leader, leaders_kept});
  }
  cases.push_back({"1993: the pointer form without an element", leaders_out, 232000280,
                   "enum, pointer(handle)", "[0, null]", [] {
                     // A reset record has a null handle pointer, which the pointer form sends as a
                     // null. No check is needed afterwards, as nothing was allocated.
                     fresh(g_leaders);
                     return static_cast<void*>(&g_leaders);
                   }});
  // The array has to be built for each case by the fill, since the encode of the case before has
  // released its own.
  for (int release : {232000281, 239999999, 242000321}) {
    cases.push_back({"1993: the array form, released once sent", leaders_out, release,
                     "enum, array(handle)", "[0, [5, 6]]", two_leaders, leaders_released});
  }
  // The entries are copied to the end of the caller's list further down, and their order decides
  // which line of the oracle's answer belongs to which case.
  const std::vector<RowCase> more = {
      {"2175 at 282006280: three fields, the last handle reads 0", as_proc<xdr_Zel2dExport_in>,
       282006280, "enum, path, handle", R"([1, "f", 7])", fill_export,
       [](void* p) { EXPECT_EQ(static_cast<Zel2dExport_in*>(p)->options, 0u); }},
      {"2175 at 282006281: four fields", as_proc<xdr_Zel2dExport_in>, 282006281,
       "enum, path, handle, handle", R"([1, "f", 7, 9])", fill_export,
       [](void* p) { EXPECT_EQ(static_cast<Zel2dExport_in*>(p)->options, 9u); }},
      {"2193 at 272005150: the narrow text in the older form",
       as_proc<xdr_ZelMfgdbMatchParamAdd_in>, 272005150,
       "handle, wstr, xdr_char_str_any, path[81], enum", R"([1, "w", ["abc"], "v", 2])",
       fill_match},
      {"2193 at 272005151: the narrow text transcoded", as_proc<xdr_ZelMfgdbMatchParamAdd_in>,
       272005151, "handle, wstr, charbuf[32], path[81], enum", R"([1, "w", "abc", "v", 2])",
       fill_match},
      {"2535 at 252002020: the tagged form", xdr_ZelConfigoptArrayGet_out, 252002020,
       "enum, tagged(wtext)", R"([0, ["a", "b"]])",
       [] {
         // Elements of 260 characters, as the record declares them. The array is handed over to
         // the routine, which clears the member after sending in the tagged form and in the
         // dynamic form alike.
         fresh(g_configopts).f2 = wide_buffers<260>({"a", "b"});
         return static_cast<void*>(&g_configopts);
       },
       [](void* p) { EXPECT_EQ(static_cast<ZelConfigoptArrayGet_out*>(p)->f2, nullptr); }},
      {"2535 above 252002020: the dynamic array form", xdr_ZelConfigoptArrayGet_out, 252002021,
       "enum, array(wtext)", R"([0, ["a", "b"]])",
       [] {
         fresh(g_configopts).f2 = wide_buffers<260>({"a", "b"});
         return static_cast<void*>(&g_configopts);
       },
       [](void* p) { EXPECT_EQ(static_cast<ZelConfigoptArrayGet_out*>(p)->f2, nullptr); }},
      {"2535 above 252002020: no array sends -1", xdr_ZelConfigoptArrayGet_out, 252002021,
       "enum, int", "[0, -1]",
       [] {
         // No array at all must stay distinguishable from an empty one, so the count on the wire
         // is -1 instead of 0.
         fresh(g_configopts);
         return static_cast<void*>(&g_configopts);
       }},
      {"2640 above 252002090: 3, the unsigned 3 and three wide strings", xdr_ZelUIListLabelsGet_out,
       252002091, "enum, int, counted(wstr, n=2)", R"([0, 3, ["a", "b", "c"]])",
       fill_labels_counted,
       [](void* p) { EXPECT_EQ(static_cast<ZelUIListLabelsGet_out*>(p)->f3, nullptr); }},
      {"2640 at 252002090: 3, then the tagged array", xdr_ZelUIListLabelsGet_out, 252002090,
       "enum, int, tagged(wstr)", R"([0, 3, ["a", "b", "c"]])", fill_labels_tagged,
       [](void* p) { EXPECT_EQ(static_cast<ZelUIListLabelsGet_out*>(p)->f3, nullptr); }},
      {"2577 at 252002450: the handle and the narrow text", xdr_ZelCmdIconSet_in, 252002450,
       "handle, charbuf[260]", R"([1, "ic"])", fill_icon},
      {"2577 above 252002450: the wide buffer follows", xdr_ZelCmdIconSet_in, 252002451,
       "handle, charbuf[260], wchar[260]", R"([1, "ic", "w"])", fill_icon},
      {"2999 above 272005410: the record's pointer", as_proc<xdr_ZelPopupmenuIdGet_in>, 272005411,
       "cstr", R"(["menu"])",
       [] {
         fresh(g_popup_id).name = g_popup_name;
         return static_cast<void*>(&g_popup_id);
       },
       [](void* p) { EXPECT_EQ(static_cast<ZelPopupmenuIdGet_in*>(p)->name, g_popup_name); }},
      {"2999 at 272005410: decoding points the pointer at the storage",
       as_proc<xdr_ZelPopupmenuIdGet_in>, 272005410, "charbuf[260]", R"(["menu"])",
       [] { return static_cast<void*>(&fresh(g_popup_id)); },
       [](void* p) {
         // A decode at the older release has no text to allocate. It fills the storage inside the
         // record and points the name at it, so there is nothing to free later.
         auto* r = static_cast<ZelPopupmenuIdGet_in*>(p);
         EXPECT_EQ(r->name, r->name_storage);
         EXPECT_STREQ(r->name_storage, "menu");
       },
       true},
      {"3000 at 272005410: 32 characters without an end send 31",
       as_proc<xdr_ZelPopupmenuNameGet_out>, 272005410, "enum, charbuf[32]",
       R"([0, "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"])",
       [] {
         auto& r = fresh(g_popup_name_out);
         // Every place of the storage is filled, so there is no terminator. The routine has to put
         // one at index 31 itself, which leaves 31 characters to send.
         std::memset(r.name_storage, 'a', sizeof r.name_storage);
         return static_cast<void*>(&r);
       },
       [](void* p) {
         auto* r = static_cast<ZelPopupmenuNameGet_out*>(p);
         EXPECT_EQ(r->name_storage[31], 0);
         EXPECT_EQ(r->name, r->name_storage);  // freed once sent: the storage stays
       }},
      {"3432 at 272004420: three doubles", xdr_ZelStrnspringpropsdataDampingcoefficientsGet_out,
       272004420, "enum, vector(double, 3)", "[0, [1.5, 2.5, 3.5]]",
       [] { return coefficients(g_damping); }},
      {"3432 at 272004421: six doubles", xdr_ZelStrnspringpropsdataDampingcoefficientsGet_out,
       272004421, "enum, vector(double, 6)", "[0, [1.5, 2.5, 3.5, 4.5, 5.5, 6.5]]",
       [] { return coefficients(g_damping); }},
      {"3432 decoded at 272004420 leaves the last three doubles",
       xdr_ZelStrnspringpropsdataDampingcoefficientsGet_out, 272004420, "enum, vector(double, 3)",
       "[0, [1.5, 2.5, 3.5]]", [] { return nine_coefficients(g_damping); },
       expect_three_of_six<ZelStrnspringpropsdataDampingcoefficientsGet_out>, true},
      {"3602 at 272004420: three doubles", xdr_ZelStrnspringpropsdataExtensionalcoefficientsGet_out,
       272004420, "enum, vector(double, 3)", "[0, [1.5, 2.5, 3.5]]",
       [] { return coefficients(g_extensional); }},
      {"3602 at 272004421: six doubles", xdr_ZelStrnspringpropsdataExtensionalcoefficientsGet_out,
       272004421, "enum, vector(double, 6)", "[0, [1.5, 2.5, 3.5, 4.5, 5.5, 6.5]]",
       [] { return coefficients(g_extensional); }},
      {"3602 decoded at 272004420 leaves the last three doubles",
       xdr_ZelStrnspringpropsdataExtensionalcoefficientsGet_out, 272004420,
       "enum, vector(double, 3)", "[0, [1.5, 2.5, 3.5]]",
       [] { return nine_coefficients(g_extensional); },
       expect_three_of_six<ZelStrnspringpropsdataExtensionalcoefficientsGet_out>, true},
      {"3603 at 272004420: three doubles", xdr_ZelStrnspringpropsdataTorsionalcoefficientsGet_out,
       272004420, "enum, vector(double, 3)", "[0, [1.5, 2.5, 3.5]]",
       [] { return coefficients(g_torsional); }},
      {"3603 at 272004421: six doubles", xdr_ZelStrnspringpropsdataTorsionalcoefficientsGet_out,
       272004421, "enum, vector(double, 6)", "[0, [1.5, 2.5, 3.5, 4.5, 5.5, 6.5]]",
       [] { return coefficients(g_torsional); }},
      {"3603 decoded at 272004420 leaves the last three doubles",
       xdr_ZelStrnspringpropsdataTorsionalcoefficientsGet_out, 272004420, "enum, vector(double, 3)",
       "[0, [1.5, 2.5, 3.5]]", [] { return nine_coefficients(g_torsional); },
       expect_three_of_six<ZelStrnspringpropsdataTorsionalcoefficientsGet_out>, true},
      {"3646 at 292008240: the printer options' thirteenth field comes out 0",
       xdr_ZelPrintPCFOptionsUpdate_int_out, 292008240, kPrintResults, kPrintValues,
       [] { return static_cast<void*>(&fresh(g_print)); },
       [](void* p) {
         // The wire holds 45 for this field at both releases. The older one clears it after
         // reading, the newer one keeps it. The release call then returns what the decode
         // allocated for the texts.
         EXPECT_EQ(static_cast<ZelPrintPCFOptionsUpdate_int_out*>(p)->f2.newer, 0);
         xdrcheck::release(xdr_ZelPrintPCFOptionsUpdate_int_out, p);
       },
       true},
      {"3646 at 292008241: the thirteenth field as it travelled",
       xdr_ZelPrintPCFOptionsUpdate_int_out, 292008241, kPrintResults, kPrintValues,
       [] { return static_cast<void*>(&fresh(g_print)); },
       [](void* p) {
         EXPECT_EQ(static_cast<ZelPrintPCFOptionsUpdate_int_out*>(p)->f2.newer, 45);
         xdrcheck::release(xdr_ZelPrintPCFOptionsUpdate_int_out, p);
       },
       true},
      {"2850: a null array counted 2 sends the unsigned 0", xdr_ZelUITableColumnnamesGet_out, kNew,
       "enum, int, uint", "[0, 2, 0]",
       [] {
         // The array is null although the count claims 2. The int goes out as 2 first; then the
         // missing array sends the unsigned 0 and sets the shared member to 0, which the check
         // sees.
         fresh(g_column_names).f2 = 2;
         return static_cast<void*>(&g_column_names);
       },
       [](void* p) { EXPECT_EQ(static_cast<ZelUITableColumnnamesGet_out*>(p)->f2, 0); }},
      {"2955: a null enum array counted 2: the later int sends 0 too",
       xdr_ZelFeatureSketchedCreate_in, kNew, "handle, handle, uint, int, array(handle)",
       "[1, 2, 0, 0, [8]]",
       [] {
         auto& r = fresh(g_sketched);
         r.f1 = 1;
         r.f2 = 2;
         // Here the array's count travels before the int, the reverse of 2850. The null enum array
         // sends 0 and sets the shared f4 to 0, so the later int is 0 on the wire as well and the
         // claimed 2 is not sent.
         r.f4 = 2;
         r.f5 = xar_of<uint32_t>({8});
         return static_cast<void*>(&r);
       },
       [](void* p) {
         auto* r = static_cast<ZelFeatureSketchedCreate_in*>(p);
         EXPECT_EQ(r->f4, 0);
         // The handle array is still in the record after the encode, so the case frees it.
         xar_free(&r->f5);
       }},
      {"2855: three cstr, 3, the unsigned 3 and three cstr", xdr_ZelUITableColumnsInsert_in, kNew,
       "cstr, cstr, cstr, int, counted(cstr, n=4)", R"(["a", "b", "c", 3, ["x", "y", "z"]])",
       [] {
         auto& r = fresh(g_columns);
         r.f1 = g_column_text[0];
         r.f2 = g_column_text[1];
         r.f3 = g_column_text[2];
         r.f4 = 3;
         // Points the block at the texts x, y and z, which start at index 3. The block and the
         // texts are static, so this record must not be released after the encode.
         for (int i = 0; i < 3; ++i) g_column_block[i] = g_column_text[3 + i];
         r.f5 = g_column_block;
         return static_cast<void*>(&r);
       }},
      {"2213 without enums: the unsigned 0, then the int 0", xdr_ZelUdfCreate_in, kNew,
       "handle, handle, pointer(compath), counted(enum, n=5), int", "[1, 2, null, [], 0]",
       [] {
         // The path pointer and the enums are left null. The null path, the count of the missing
         // enums and the separate int each still take their place on the wire.
         auto& r = fresh(g_udf);
         r.f1 = 1;
         r.f2 = 2;
         return static_cast<void*>(&r);
       }},
      {"3080: the free direction leaves a decoded array", xdr_ZelReferencearrayFree_in, kNew,
       "array(handle)", "[[5, 6]]", [] { return static_cast<void*>(&fresh(g_references)); },
       [](void* p) {
         keeps_decoded_array(xdr_ZelReferencearrayFree_in, p, &ZelReferencearrayFree_in::f1);
       },
       true},
      {"3347: the free direction leaves a decoded array", xdr_ZelStrngeomrefZelarrayFree_in, kNew,
       "array(handle)", "[[5, 6]]", [] { return static_cast<void*>(&fresh(g_geomrefs)); },
       [](void* p) {
         keeps_decoded_array(xdr_ZelStrngeomrefZelarrayFree_in, p,
                             &ZelStrngeomrefZelarrayFree_in::f1);
       },
       true},
      {"3629: the free direction leaves a decoded array", xdr_ZelStrnweldedgeZelarrayFree_in, kNew,
       "array(handle)", "[[5, 6]]", [] { return static_cast<void*>(&fresh(g_weldedges)); },
       [](void* p) {
         keeps_decoded_array(xdr_ZelStrnweldedgeZelarrayFree_in, p,
                             &ZelStrnweldedgeZelarrayFree_in::f1);
       },
       true},
      {"3649: pairs of handles; the free direction leaves them", xdr_ZelDimattachmentarrayFree_in,
       kNew, "array(vector(handle, 2))", "[[[1, 2], [3, 4]]]",
       [] { return static_cast<void*>(&fresh(g_dimattachs)); },
       [](void* p) {
         // The second pair must begin with 3. A decode that treated the wire as single handles, or
         // took the wrong element size, would fail this check before the array is handed to the
         // common helper.
         auto& r = *static_cast<ZelDimattachmentarrayFree_in*>(p);
         ASSERT_NE(r.f1, nullptr);
         EXPECT_EQ(r.f1[1].f1[0], 3u);
         keeps_decoded_array(xdr_ZelDimattachmentarrayFree_in, p,
                             &ZelDimattachmentarrayFree_in::f1);
       },
       true},
      {"2562: the free direction leaves the array and its pointer",
       as_proc<xdr_ZelAsmcompconstraintArrayFree_in>, kNew, "array(handle)", "[[5, 6]]",
       [] { return static_cast<void*>(&fresh(g_constraints)); },
       [](void* p) {
         keeps_decoded_array(as_proc<xdr_ZelAsmcompconstraintArrayFree_in>, p,
                             &ZelAsmcompconstraintArrayFree_in::constraints);
       },
       true},
      {"3223: decoded layers append to the record's array", xdr_ZelVktImportLayersGet_out, kNew,
       "enum, tagged(xdr_ZelVktLayer)",
       R"([0, [[1, 2, "n", "d", 3, 4, 5, 6], [1, 2, "n", "d", 3, 4, 5, 6]]])",
       [] { return fill_layers(1); },
       [](void* p) {
         auto& r = *static_cast<ZelVktImportLayersGet_out*>(p);
         // One layer was in the array before and two are decoded, so the count must be 3. Index 2
         // is the second decoded layer, and its last flag is the 6 at the end of its values.
         EXPECT_EQ(xar_count(&r.f2), 3);
         EXPECT_EQ(r.f2[2].flags[3], 6);
         xar_free(&r.f2);
       },
       true},
      {"3223: an append past the array's maximum fails the record", xdr_ZelVktImportLayersGet_out,
       kNew, "enum, int", "[0, 1000]", [] { return fill_layers(5000); },
       [](void* p) {
         auto& r = *static_cast<ZelVktImportLayersGet_out*>(p);
         // The wire holds a status and the count 1000 with no layers behind it. Appending would
         // need 5000 + 1000 = 6000 elements; the record is refused and the array keeps its 5000.
         EXPECT_EQ(xar_count(&r.f2), 5000);
         xar_free(&r.f2);
       },
       true, true},
      {"2247: a cabling parameter of value kind 7 fails the record", xdr_ZelCableParameterGet_out,
       kNew, nullptr, "",
       [] {
         auto& r = fresh(g_cable);
         // Seven is a value kind for which the routine has no form. The expected result is a
         // failed encode, which the null notation of this case stands for.
         r.f2.type = 7;
         return static_cast<void*>(&r);
       }},
      {"2247: decoding a value kind 7 fails the record",
       xdr_ZelCableParameterGet_out,
       kNew,
       "enum, path, int",
       R"([0, "n", 7])",
       [] { return static_cast<void*>(&fresh(g_cable)); },
       {},
       true,
       true},
      {"2305: a line-stock parameter of value kind 2 fails the record", xdr_ZelLnstkParameterAdd_in,
       kNew, nullptr, "",
       [] {
         auto& r = fresh(g_lnstk);
         r.f2.type = 2;
         return static_cast<void*>(&r);
       }},
      {"2469: a value type the union does not list sends the type alone",
       xdr_ZelExtdataSlotFromFileRead_out, kNew, "enum, int, int", "[0, 9, 4]",
       [] {
         auto& r = fresh(g_slot_read);
         r.f2 = 9;
         r.f3 = 4;
         return static_cast<void*>(&r);
       }},
      {"2770: a value type the union does not list sends the type alone",
       xdr_ZelQuobixTaskExecute_in, kNew, "handle, charbuf[260], int, wtext[32], int",
       R"([1, "t", 1, "a", 99])",
       [] {
         auto& r = fresh(g_task);
         r.f1 = 1;
         std::strcpy(r.f2, "t");
         // One argument in an extensible array. Its name "a" and the type 99 go out, and since the
         // union has no member for 99 the record ends there without value bytes.
         r.f3 = static_cast<ZelTaskArgument*>(xar_alloc(1, sizeof(ZelTaskArgument), 1));
         copy16(r.f3[0].f1, "a");
         r.f3[0].f2.type = 99;
         return static_cast<void*>(&r);
       },
       [](void* p) { xar_free(&static_cast<ZelQuobixTaskExecute_in*>(p)->f3); }},
      {"2560 with a null pointer: the flag 0, the item and the matrix",
       as_proc<xdr_ZelAsmcompPositionSet_in>, 262003501, "pointer(compath), item, matrix",
       position_values(false).c_str(), fill_position},
      {"2560 at 260000000: decoding points the pointer at the record's storage",
       as_proc<xdr_ZelAsmcompPositionSet_in>, 260000000, "compath, item, matrix",
       position_values(true).c_str(), [] { return static_cast<void*>(&fresh(g_position)); },
       [](void* p) {
         auto* r = static_cast<ZelAsmcompPositionSet_in*>(p);
         // The pointer must lead to the storage of this very record. Identifier 8 at index 1 and
         // the last diagonal element show that the path and the matrix behind it were both read in
         // place.
         EXPECT_EQ(r->path, &r->path_storage);
         EXPECT_EQ(r->path_storage.comp_id_table[1], 8);
         EXPECT_EQ(r->matrix[3][3], 1);
       },
       true},
      {"2092 with an empty reference: the word 0 ends the record",
       as_proc<xdr_ZelDwgtableRetrieve_in>, kNew,
       "handle, path[32], xdr_ZelPathMax, int, pnt3, handle, uint",
       R"([1, "t", ["f"], 2, [0.5, 1.5, 2.5], 3, 0])",
       [] {
         // The model reference is left null by the reset. It is the last thing on the wire and
         // shrinks to the single word 0 after the format.
         auto& r = fresh(g_table_retrieve);
         r.drawing = 1;
         copy16(r.name, "t");
         copy16(r.file, "f");
         r.sheet = 2;
         r.origin[0] = 0.5;
         r.origin[1] = 1.5;
         r.origin[2] = 2.5;
         r.format = 3;
         return static_cast<void*>(&r);
       }},
      {"2092: a decoded word 0 empties the reference", as_proc<xdr_ZelDwgtableRetrieve_in>, kNew,
       "handle, path[32], xdr_ZelPathMax, int, pnt3, handle, uint",
       R"([1, "t", ["f"], 2, [0.5, 1.5, 2.5], 3, 0])",
       [] {
         auto& r = fresh(g_table_retrieve);
         // The reference points to the storage before the decode, so a null afterwards can come
         // from the received word 0 alone.
         r.model = &r.model_storage;
         return static_cast<void*>(&r);
       },
       [](void* p) { EXPECT_EQ(static_cast<ZelDwgtableRetrieve_in*>(p)->model, nullptr); }, true},
      {"5721 with count 0: eight bytes; both arrays released once sent", xdr_ZelViewNamesGet_out,
       kNew, "int, enum", "[0, 3]",
       [] {
         // The fill leaves two names in each array while the count is 0. The bytes are then just
         // the count and the status, 8 in all, but the encode still has to release both arrays.
         fill_view_names(0);
         g_view_names.status = 3;
         return static_cast<void*>(&g_view_names);
       },
       [](void* p) {
         auto& r = *static_cast<ZelViewNamesGet_out*>(p);
         EXPECT_EQ(r.f2, nullptr);
         EXPECT_EQ(r.f3, nullptr);
       }},
      {"5721 with count 0: a decode leaves both array members", xdr_ZelViewNamesGet_out, kNew,
       "int, enum", "[0, 3]",
       [] {
         auto& r = fresh(g_view_names);
         // With count 0 there is nothing to allocate, so a decode must not even clear the members.
         // A null preset could not show the difference, hence the marker address.
         r.f2 = static_cast<char16_t(*)[81]>(kUntouched);
         r.f3 = static_cast<char16_t(*)[81]>(kUntouched);
         return static_cast<void*>(&r);
       },
       [](void* p) {
         auto& r = *static_cast<ZelViewNamesGet_out*>(p);
         EXPECT_EQ(static_cast<void*>(r.f2), kUntouched);
         EXPECT_EQ(static_cast<void*>(r.f3), kUntouched);
         EXPECT_EQ(r.status, 3);
       },
       true},
      {"5721 with count 2: 2, then 2 and two texts twice, then the status", xdr_ZelViewNamesGet_out,
       kNew, "int, array(path[81]), array(path[81]), enum", R"([2, ["a", "b"], ["c", "d"], 0])",
       [] { return fill_view_names(2); },
       [](void* p) {
         auto& r = *static_cast<ZelViewNamesGet_out*>(p);
         EXPECT_EQ(r.f2, nullptr);
         EXPECT_EQ(r.f3, nullptr);
       }},
      {"5721: names of 80 characters fill elements of 81", xdr_ZelViewNamesGet_out, kNew,
       "int, array(path[81]), array(path[81]), enum", view_names_of(80),
       [] { return static_cast<void*>(&fresh(g_view_names)); },
       [](void* p) {
         auto& r = *static_cast<ZelViewNamesGet_out*>(p);
         // An element of 81 characters takes 162 bytes. A name of 80 characters fills the indexes
         // 0 to 79 and its terminator takes index 80, the last one.
         EXPECT_EQ(sizeof r.f2[0], 162u);
         ASSERT_NE(r.f3, nullptr);
         EXPECT_EQ(r.f3[1][0], u'd');
         EXPECT_EQ(r.f3[1][79], u'd');
         EXPECT_EQ(r.f3[1][80], 0);
         EXPECT_EQ(r.f2[0][79], u'a');
         EXPECT_EQ(r.status, 4);
         // Decoding keeps both arrays, and this case does not encode afterwards, so it frees them
         // itself.
         xar_free(reinterpret_cast<void**>(&r.f2));
         xar_free(reinterpret_cast<void**>(&r.f3));
       },
       true},
      {"5721: a name of 81 characters is refused", xdr_ZelViewNamesGet_out, kNew,
       "int, array(path), array(path), enum", view_names_of(81),
       [] { return static_cast<void*>(&fresh(g_view_names)); },
       [](void* p) {
         // A name of 81 characters needs 82 places with its terminator, one more than an element
         // has. The arrays may already have been allocated when the name is refused, so both are
         // freed here.
         auto& r = *static_cast<ZelViewNamesGet_out*>(p);
         xar_free(reinterpret_cast<void**>(&r.f2));
         xar_free(reinterpret_cast<void**>(&r.f3));
       },
       true, true},
  };
  cases.insert(cases.end(), more.begin(), more.end());
}

// ---- the second generated family: functions 3008 and 3729 to 6111 -------

ZelUICascadebuttonChildnamesSet_in g_child_names;
// The casts satisfy the char pointer members. The texts are literals and must not be written or
// released, which holds as long as these blocks are used for encoding alone.
char* g_child_block[2] = {const_cast<char*>("x"), const_cast<char*>("y")};
ZelUIDrawingareaImagesDraw_in g_images;
char* g_image_block[3] = {const_cast<char*>("i"), const_cast<char*>("j"), const_cast<char*>("k")};
// Each point is two ints. The run of three therefore appears to the oracle as six ints in the same
// order, 1 to 6.
ZelUIPoint g_image_points[3] = {{1, 2}, {3, 4}, {5, 6}};
ZelUIDrawingareaShadowRectsDraw_in g_rects;
int32_t g_rect_block[2][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}};
ZelUIDrawingareaLinesDraw_in g_lines;
// The two runs go on counting from 1 to 16, so swapped or overlapping runs cannot give the
// expected bytes.
ZelUIPoint g_line_from[4] = {{1, 2}, {3, 4}, {5, 6}, {7, 8}};
ZelUIPoint g_line_to[4] = {{9, 10}, {11, 12}, {13, 14}, {15, 16}};
ZelStrncontactReferencesGet_out g_contact_refs;
ZelStrnedgeTessellationGet_out g_edge_points;
ZelUILayoutChildnamesGet_out g_layout_children;
ZelUIListItemhelptextGet_out g_list_help;
ZelTessellationFacetsGet_out g_facets;
ZelQelvinspecCheckRegister_in g_check;
ZelUserdefFunctionInit_in g_userdef;
ZelWsimpexmessageDataGet_out g_message;
ZelUIPushbuttonBitmapGet_out g_bitmap;
ZelUISliderHelptextGet_out g_slider_help;
ZelUdfextsymbolZelarrayFree_in g_symbols;
ZelServeribasearchconditionDataSet_in g_condition;

// Texts of the cases built at run time (stable addresses).
const char* kept_text(std::string text) {
  // A deque again, because the cases keep bare pointers to these texts while more texts are being
  // added.
  static std::deque<std::string> texts;
  texts.push_back(std::move(text));
  return texts.back().c_str();
}

// A JSON string of n copies of c.
std::string run_of(char c, size_t n) { return "\"" + std::string(n, c) + "\""; }

// Doubles 0.5, 1.5, ... as a JSON list, and the same values in place.
std::string halves(int n, int from = 0) {
  std::string out = "[";
  // For example, halves(3, 20) gives "[20.5, 21.5, 22.5]". The separator goes in front of each
  // value but the first, and n = 0 gives an empty list.
  for (int i = 0; i < n; ++i) out += (i > 0 ? ", " : "") + std::to_string(from + i) + ".5";
  return out + "]";
}
// Writes the same numbers as halves for the same arguments, so a record and its expected text stay
// in step. Numbers ending in .5 are exact in binary, so no rounding can enter the comparison.
void fill_halves(double* d, int n, int from = 0) {
  for (int i = 0; i < n; ++i) d[i] = from + i + 0.5;
}

// One count serves both runs, the images and the points. It travels three times: as the int, in
// front of the images and in front of the points.
void* fill_images() {
  auto& r = fresh(g_images);
  r.f1 = const_cast<char*>("d");
  r.f2 = const_cast<char*>("a");
  r.f3 = 3;
  r.f4 = g_image_block;
  r.f5 = g_image_points;
  return &r;
}

void* fill_lines() {
  auto& r = fresh(g_lines);
  r.f1 = const_cast<char*>("d");
  r.f2 = const_cast<char*>("a");
  // The count 4 applies to both runs of points, so each of the two arrays must hold at least four.
  r.f3 = 4;
  r.f4 = g_line_from;
  r.f5 = g_line_to;
  return &r;
}

// A decoded text the record's free direction releases once it is sent.
template <typename R, typename T>
void kept_then_sent(zel_xdr_proc routine, void* p, T* R::*text, const T* want) {
  auto& r = *static_cast<R*>(p);
  ASSERT_NE(r.*text, nullptr);
  // Compares one element more than the length of the wanted text, which brings the terminator into
  // the comparison. A longer text with the same beginning would fail.
  EXPECT_EQ(std::char_traits<T>::compare(r.*text, want, std::char_traits<T>::length(want) + 1), 0);
  // The encode has to succeed, because a failed one releases nothing and the null check after it
  // would then test something else.
  EXPECT_NE(xdrcheck::encode(routine, p), "ERR");
  EXPECT_EQ(r.*text, nullptr);
}

void add_second_family_cases(std::vector<RowCase>& cases) {
  constexpr int kNew = xdrcheck::kNewest;
  // 26 letters and 5 digits make 31 characters, the longest name that fits a buffer of 32 with its
  // terminator.
  const char* const name31 = "abcdefghijklmnopqrstuvwxyz01234";
  std::string name_bytes;
  // The unary plus turns the character into a number, so "a" becomes 97. Every number is followed
  // by a comma, and the case that uses the list closes it with the 0 of the terminator as the 32nd
  // byte.
  for (const char* c = name31; *c != 0; ++c) name_bytes += std::to_string(+*c) + ", ";
  // The cases here that refuse a second run check that its count agrees with the first, for
  // example 4 points after 3 images. Such a decode has already allocated the first run, so those
  // cases finish with the free direction.
  const std::vector<RowCase> more = {
      // counted runs
      {"3893: the names, 2, the unsigned 2 and the two names",
       xdr_ZelUICascadebuttonChildnamesSet_in, kNew, "cstr, cstr, int, uint, cstr, cstr",
       R"(["d", "b", 2, 2, "x", "y"])",
       [] {
         auto& r = fresh(g_child_names);
         r.f1 = const_cast<char*>("d");
         r.f2 = const_cast<char*>("b");
         r.f3 = 2;
         // The block has no count of its own, so f3 supplies both the int and the unsigned count
         // in front of the names.
         r.f4 = g_child_block;
         return static_cast<void*>(&r);
       }},
      {"4121: the names, 3, the unsigned 3, three images, the unsigned 3, three points",
       xdr_ZelUIDrawingareaImagesDraw_in, kNew,
       "cstr, cstr, int, uint, cstr, cstr, cstr, uint, vector(int, 6)",
       R"(["d", "a", 3, 3, "i", "j", "k", 3, [1, 2, 3, 4, 5, 6]])", fill_images},
      {"4121: points counted 4 after 3 images are refused", xdr_ZelUIDrawingareaImagesDraw_in, kNew,
       "cstr, cstr, int, uint, cstr, cstr, cstr, uint, vector(int, 8)",
       R"(["d", "a", 3, 3, "i", "j", "k", 4, [1, 2, 3, 4, 5, 6, 7, 8]])",
       [] { return static_cast<void*>(&fresh(g_images)); },
       [](void* p) { xdrcheck::release(xdr_ZelUIDrawingareaImagesDraw_in, p); }, true, true},
      {"4187: the names, the unsigned 2, eight ints, then the int 2",
       xdr_ZelUIDrawingareaShadowRectsDraw_in, kNew, "cstr, cstr, uint, vector(int, 8), int",
       R"(["d", "a", 2, [1, 2, 3, 4, 5, 6, 7, 8], 2])",
       [] {
         auto& r = fresh(g_rects);
         r.f1 = const_cast<char*>("d");
         r.f2 = const_cast<char*>("a");
         r.f3 = g_rect_block;
         // For this record the unsigned count goes out before the rectangles and the int with the
         // same value after them. Both come from this one member.
         r.f4 = 2;
         return static_cast<void*>(&r);
       }},
      {"4146: 4, the unsigned 4 and four points, the unsigned 4 and four more",
       xdr_ZelUIDrawingareaLinesDraw_in, kNew,
       "cstr, cstr, int, uint, vector(int, 8), uint, vector(int, 8)",
       R"(["d", "a", 4, 4, [1, 2, 3, 4, 5, 6, 7, 8], 4, [9, 10, 11, 12, 13, 14, 15, 16]])",
       fill_lines},
      {"4146: a second run counted 5 after 4 is refused", xdr_ZelUIDrawingareaLinesDraw_in, kNew,
       "cstr, cstr, int, uint, vector(int, 8), uint, vector(int, 10)",
       R"(["d", "a", 4, 4, [1, 2, 3, 4, 5, 6, 7, 8], 5, [1, 2, 3, 4, 5, 6, 7, 8, 9, 10]])",
       [] { return static_cast<void*>(&fresh(g_lines)); },
       [](void* p) { xdrcheck::release(xdr_ZelUIDrawingareaLinesDraw_in, p); }, true, true},
      // arrays
      {"3732: a count of -1 leaves the references null and yields the status",
       xdr_ZelStrncontactReferencesGet_out, kNew, "enum, int", "[4, -1]",
       [] {
         // The status is preset to 77 so that the check can see the decoded 4 replace it. The
         // count of -1 stands for no array, so the references must stay null.
         fresh(g_contact_refs).status = 77;
         return static_cast<void*>(&g_contact_refs);
       },
       [](void* p) {
         auto& r = *static_cast<ZelStrncontactReferencesGet_out*>(p);
         EXPECT_EQ(r.status, 4);
         EXPECT_EQ(r.f2, nullptr);
       },
       true},
      {"3777 with 5 points: the status, 5 and 10 doubles, 5 and 15 doubles, released once sent",
       xdr_ZelStrnedgeTessellationGet_out, kNew,
       "enum, int, vector(double, 10), int, vector(double, 15)",
       kept_text("[0, 5, " + halves(10) + ", 5, " + halves(15, 20) + "]"),
       [] {
         auto& r = fresh(g_edge_points);
         // An element is one point: two doubles here and three in the next array. Both arrays thus
         // count 5, while they hold 10 and 15 doubles. Allocating single doubles would send the
         // wrong counts.
         r.f2 = static_cast<double*>(xar_alloc(5, 2 * sizeof(double), 1));
         r.f3 = static_cast<double*>(xar_alloc(5, 3 * sizeof(double), 1));
         fill_halves(r.f2, 10);
         fill_halves(r.f3, 15, 20);
         return static_cast<void*>(&r);
       },
       [](void* p) {
         auto& r = *static_cast<ZelStrnedgeTessellationGet_out*>(p);
         EXPECT_EQ(r.f2, nullptr);
         EXPECT_EQ(r.f3, nullptr);
       }},
      {"4306 without children: the status and two zero counts, no array",
       xdr_ZelUILayoutChildnamesGet_out, kNew, "enum, int, uint", "[0, 0, 0]",
       [] {
         // The 9 makes a written 0 visible. With two counts of zero the decode must set the member
         // and must not allocate an array.
         fresh(g_layout_children).f2 = 9;
         return static_cast<void*>(&g_layout_children);
       },
       [](void* p) {
         auto& r = *static_cast<ZelUILayoutChildnamesGet_out*>(p);
         EXPECT_EQ(r.f2, 0);
         EXPECT_EQ(r.f3, nullptr);
       },
       true},
      {"4373 without items: the status and two zero counts, no array",
       xdr_ZelUIListItemhelptextGet_out, kNew, "enum, int, uint", "[0, 0, 0]",
       [] {
         // The same rule as for 4306, on a record of another function: the preset 9 has to become
         // 0 and the array stays null.
         fresh(g_list_help).f2 = 9;
         return static_cast<void*>(&g_list_help);
       },
       [](void* p) {
         auto& r = *static_cast<ZelUIListItemhelptextGet_out*>(p);
         EXPECT_EQ(r.f2, 0);
         EXPECT_EQ(r.f3, nullptr);
       },
       true},
      {"3828 with 4 facets: the status, 4 and 12 ints, released once sent",
       xdr_ZelTessellationFacetsGet_out, kNew, "enum, int, vector(int, 12)",
       "[0, 4, [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12]]",
       [] {
         auto& r = fresh(g_facets);
         // One element is a facet of three ints, so 4 travels as the count and 12 ints follow it.
         r.f2 = static_cast<int32_t*>(xar_alloc(4, 3 * sizeof(int32_t), 1));
         for (int i = 0; i < 12; ++i) r.f2[i] = i + 1;
         return static_cast<void*>(&r);
       },
       [](void* p) { EXPECT_EQ(static_cast<ZelTessellationFacetsGet_out*>(p)->f2, nullptr); }},
      // fixed buffers
      {"3851: a 31-character name sends the unsigned 32 and its 32 bytes",
       xdr_ZelQelvinspecCheckRegister_in, kNew,
       "uint, opaque[32], wstr, handle, int, int, wstr, int, wstr, int, handle",
       kept_text("[32, [" + name_bytes + "0], \"p\", 1, 2, 3, \"q\", 4, \"r\", 5, 6]"),
       [name31] {
         auto& r = fresh(g_check);
         // The copy fills the buffer exactly, 31 characters and the terminator. The bytes behind
         // the count 32 are therefore all defined by the name, with no leftover in them.
         std::strcpy(r.f1, name31);
         r.f2 = wide("p");
         r.f3 = 1;
         r.f4 = 2;
         r.f5 = 3;
         r.f6 = wide("q");
         r.f7 = 4;
         r.f8 = wide("r");
         r.f9 = 5;
         r.f10 = 6;
         return static_cast<void*>(&r);
       }},
      {"5040: the handle, then the name of 31 characters as a wide text",
       xdr_ZelUserdefFunctionInit_in, kNew, "handle, wtext",
       kept_text("[7, " + run_of('n', 31) + "]"),
       [] {
         auto& r = fresh(g_userdef);
         r.f1 = 7;
         // Writes 31 characters and leaves index 31 as the reset set it, at 0, which ends the
         // text. The following case shows that a name of 32 characters no longer fits.
         for (int i = 0; i < 31; ++i) r.f2[i] = u'n';
         return static_cast<void*>(&r);
       }},
      {"5040: a received name of 32 characters is refused", xdr_ZelUserdefFunctionInit_in, kNew,
       "handle, wtext", kept_text("[7, " + run_of('n', 32) + "]"),
       [] { return static_cast<void*>(&fresh(g_userdef)); },
       [](void* p) { EXPECT_EQ(static_cast<ZelUserdefFunctionInit_in*>(p)->f1, 7u); }, true, true},
      {"5738: texts of 259, 255 and 255 characters fill the three buffers",
       xdr_ZelWsimpexmessageDataGet_out, kNew, "enum, enum, wtext, wtext, wtext, enum",
       kept_text("[0, 2, " + run_of('a', 259) + ", " + run_of('b', 255) + ", " + run_of('c', 255) +
                 ", 3]"),
       [] { return static_cast<void*>(&fresh(g_message)); },
       [](void* p) {
         auto& r = *static_cast<ZelWsimpexmessageDataGet_out*>(p);
         // The sizes are pinned because the texts are chosen to be the longest that fit: 259
         // characters and a terminator make 260 places, 255 and a terminator make 256.
         EXPECT_EQ(sizeof r.f3 / sizeof r.f3[0], 260u);
         EXPECT_EQ(sizeof r.f4 / sizeof r.f4[0], 256u);
         EXPECT_EQ(sizeof r.f5 / sizeof r.f5[0], 256u);
         // The last character and the terminator behind it are checked at the edge of each buffer,
         // and the enum behind the texts shows that none of them shifted the reading position.
         EXPECT_EQ(r.f3[258], u'a');
         EXPECT_EQ(r.f3[259], 0);
         EXPECT_EQ(r.f4[254], u'b');
         EXPECT_EQ(r.f5[254], u'c');
         EXPECT_EQ(r.f5[255], 0);
         EXPECT_EQ(r.f6, 3);
       },
       true},
      {"5738: a second text of 256 characters is refused", xdr_ZelWsimpexmessageDataGet_out, kNew,
       "enum, enum, wtext, wtext, wtext, enum",
       kept_text("[0, 2, \"a\", " + run_of('b', 256) + ", \"c\", 3]"),
       [] { return static_cast<void*>(&fresh(g_message)); },
       [](void* p) { EXPECT_EQ(static_cast<ZelWsimpexmessageDataGet_out*>(p)->f6, 0); }, true,
       true},
      // marks
      {"4534: the bitmap name is kept after a decode, released after an encode",
       xdr_ZelUIPushbuttonBitmapGet_out, kNew, "enum, cstr", R"([0, "bm"])",
       [] { return static_cast<void*>(&fresh(g_bitmap)); },
       [](void* p) {
         kept_then_sent(xdr_ZelUIPushbuttonBitmapGet_out, p, &ZelUIPushbuttonBitmapGet_out::f2,
                        "bm");
       },
       true},
      {"4618: the help text is kept after a decode, released after an encode",
       xdr_ZelUISliderHelptextGet_out, kNew, "enum, wstr", R"([0, "hl"])",
       [] { return static_cast<void*>(&fresh(g_slider_help)); },
       [](void* p) {
         kept_then_sent(xdr_ZelUISliderHelptextGet_out, p, &ZelUISliderHelptextGet_out::f2, u"hl");
       },
       true},
      {"5118: the count and one handle each; the free pass leaves the caller's array",
       xdr_ZelUdfextsymbolZelarrayFree_in, kNew, "int, handle, handle, handle", "[3, 5, 6, 7]",
       [] {
         // The record has no count member. The leading 3 on the wire comes from the extensible
         // array itself.
         fresh(g_symbols).f1 = xar_of<uint32_t>({5, 6, 7});
         return static_cast<void*>(&g_symbols);
       },
       [](void* p) {
         auto& r = *static_cast<ZelUdfextsymbolZelarrayFree_in*>(p);
         const uint32_t* held = r.f1;
         // The free direction runs after an encode that has also left the array in place. The same
         // pointer and the last handle 7 must survive it; then the case frees the array.
         EXPECT_EQ(xdrcheck::release(xdr_ZelUdfextsymbolZelarrayFree_in, p), 1);
         ASSERT_EQ(r.f1, held);
         EXPECT_EQ(r.f1[2], 7u);
         xar_free(&r.f1);
       }},
      {"5855 without a value: the handle, the text, the flag 0, then the enum",
       xdr_ZelServeribasearchconditionDataSet_in, kNew, "handle, wstr, bool, enum",
       R"([1, "w", 0, 3])",
       [] {
         // The value member f3 is not set, so it travels as the flag 0 alone and the enum follows
         // directly.
         auto& r = fresh(g_condition);
         r.f1 = 1;
         r.f2 = wide("w");
         r.f4 = 3;
         return static_cast<void*>(&r);
       }},
  };
  cases.insert(cases.end(), more.begin(), more.end());
}

std::vector<RowCase> row_cases() {
  constexpr int kNew = xdrcheck::kNewest;
  // One record for six releases. Both array members are null, and the bytes show which form was
  // used: the pointer form sends the flags 0 and 0, the array form the counts -1 and -1.
  auto null_attachs = [] {
    fresh(g_attachs).status = 0;
    return static_cast<void*>(&g_attachs);
  };
  std::vector<RowCase> cases = {
      // conditions
      {"559: a status other than 0 sends 4 bytes", xdr_ZelEdgeUvdataEval_out, kNew, "enum", "[5]",
       [] {
         // With a status of 5 the evaluated data must not follow, so the whole reply is that one
         // word.
         fresh(g_uv).status = 5;
         return static_cast<void*>(&g_uv);
       }},
      {"564: count 3, status 0: three arrays led by 3, released", xdr_ZelEdgeVertexdataGet_out,
       kNew,
       "int, enum, int, handle, handle, handle, int, enum, enum, enum, int, handle, handle, handle",
       "[3, 0, 3, 11, 12, 13, 3, 21, 22, 23, 3, 31, 32, 33]", [] { return fill_vertices(0); },
       [](void* p) {
         auto* r = static_cast<ZelEdgeVertexdataGet_out*>(p);
         // With status 0 everything was sent, and the encode has released the arrays.
         EXPECT_EQ(r->f3, nullptr);
         EXPECT_EQ(r->f5, nullptr);
       }},
      {"564: another status sends the count and the status, keeps the arrays",
       xdr_ZelEdgeVertexdataGet_out, kNew, "int, enum", "[3, 7]", [] { return fill_vertices(7); },
       [](void* p) {
         auto* r = static_cast<ZelEdgeVertexdataGet_out*>(p);
         // Status 7 held the arrays back, and what is not sent is not released either. The case
         // therefore still owns all three and frees them.
         ASSERT_NE(r->f3, nullptr);
         xar_free(&r->f3);
         xar_free(&r->f4);
         xar_free(&r->f5);
       }},
      {"729: results of count 0 send the count and the status", xdr_ZelSelect_out, kNew,
       "int, enum", "[0, 4]",
       [] {
         fresh(g_select) = {4, 0, nullptr};
         return static_cast<void*>(&g_select);
       }},
      {"732: table length 0 sends the handle and 0", xdr_ZelAsmcomppathInit_in, kNew, "handle, int",
       "[7, 0]",
       [] {
         fresh(g_compath).f1 = 7;
         return static_cast<void*>(&g_compath);
       }},
      {"732: table length 3 sends three identifiers", xdr_ZelAsmcomppathInit_in, kNew,
       "handle, int, int, int, int", "[7, 3, 1, 2, 3]",
       [] {
         auto& r = fresh(g_compath);
         // Sets three identifiers and the length 3. The table has 25 places, but the wire carries
         // as many as the length says.
         r.f1 = 7;
         r.f2 = 3;
         r.f3[0] = 1;
         r.f3[1] = 2;
         r.f3[2] = 3;
         return static_cast<void*>(&r);
       }},
      {"732: a length above the 25 identifiers is refused", xdr_ZelAsmcomppathInit_in, kNew,
       nullptr, "",
       [] {
         auto& r = fresh(g_compath);
         // The table holds 25 identifiers, so 26 is the first length that has to be refused.
         // Sending it would read behind the table.
         r.f2 = 26;
         return static_cast<void*>(&r);
       }},
      {"776: count field 0 still sends the array's own count", xdr_ZelElempathDataSet_in, kNew,
       "handle, int, int", "[7, 0, 0]",
       [] {
         fresh(g_elempath) = {7, static_cast<ZelElempathItem*>(xar_alloc(2, 8, 1)), 0};
         return static_cast<void*>(&g_elempath);
       },
       [](void* p) { xar_free(&static_cast<ZelElempathDataSet_in*>(p)->f3); }},
      {"776: a null array sends -1", xdr_ZelElempathDataSet_in, kNew, "handle, int, int",
       "[7, 0, -1]",
       [] {
         fresh(g_elempath) = {7, nullptr, 0};
         return static_cast<void*>(&g_elempath);
       }},
      // releases after encoding, growth in place
      {"544: a null geometry pointer sends bool 0 and the status", xdr_ZelAxisDataGet_out, kNew,
       "bool, enum", "[0, 3]",
       [] {
         // The geometry pointer stays null and is sent as the flag 0. A null here is a valid
         // result and does not fail the record.
         fresh(g_axis).status = 3;
         return static_cast<void*>(&g_axis);
       },
       [](void* p) { EXPECT_EQ(static_cast<ZelAxisDataGet_out*>(p)->f1, nullptr); }},
      {"927: the component paths are released after encoding, count 0 too", xdr_ZelRuleEval_out,
       kNew, "int, enum", "[0, 0]",
       [] {
         // One component path is allocated although the count is 0. The bytes show nothing of it,
         // and the release still has to happen.
         fresh(g_rule) = {0, static_cast<ZelAsmcomppath*>(xar_alloc(1, sizeof(ZelAsmcomppath), 1)),
                          0};
         return static_cast<void*>(&g_rule);
       },
       [](void* p) { EXPECT_EQ(static_cast<ZelRuleEval_out*>(p)->f2, nullptr); }},
      {"1017: decoding appends to the arrays the record holds", xdr_ZelSolidFeatstatusGet_out, kNew,
       "int, int, int, int, int, int, int, enum", "[2, 2, 5, 6, 2, 7, 8, 0]",
       [] {
         // The arrays start as 1, 2 and 3, 4. After decoding 5, 6 and 7, 8 they must read 1, 2, 5,
         // 6 and 3, 4, 7, 8, so index 3 of the first is 6 and index 2 of the second is 7.
         fresh(g_featstatus) = {9, xar_of<int32_t>({1, 2}), xar_of<int32_t>({3, 4}), 0};
         return static_cast<void*>(&g_featstatus);
       },
       [](void* p) {
         auto* r = static_cast<ZelSolidFeatstatusGet_out*>(p);
         ASSERT_EQ(xar_count(&r->f2), 4);
         EXPECT_EQ(r->f2[3], 6);
         ASSERT_EQ(xar_count(&r->f3), 4);
         EXPECT_EQ(r->f3[2], 7);
         xar_free(&r->f2);
         xar_free(&r->f3);
       },
       true},
      {"768: handles 2 to 4 of 10 travel after the status and 3",
       as_proc<xdr_ZelElementChildrenGet_out>, kNew, "enum, int, handle, handle, handle",
       "[0, 3, 102, 103, 104]",
       [] {
         // The last two values are a range whose end is not included: from index 2 up to but not
         // including 5. Index 2 holds 102, so 102, 103 and 104 travel, led by the count 5 - 2 = 3.
         fresh(g_children) = {
             0, xar_of<uint32_t>({100, 101, 102, 103, 104, 105, 106, 107, 108, 109}), 2, 5};
         return static_cast<void*>(&g_children);
       },
       [](void* p) { xar_free(&static_cast<ZelElementChildrenGet_out*>(p)->children); }},
      {"768: decoding three into an array of 4 leaves 7", as_proc<xdr_ZelElementChildrenGet_out>,
       kNew, "enum, int, handle, handle, handle", "[0, 3, 102, 103, 104]",
       [] {
         fresh(g_children) = {0, xar_of<uint32_t>({1, 2, 3, 4}), 0, 0};
         return static_cast<void*>(&g_children);
       },
       [](void* p) {
         auto* r = static_cast<ZelElementChildrenGet_out*>(p);
         // Four handles were there and three arrive, so the array ends with 7 and the last
         // received handle, 104, is at index 6.
         ASSERT_EQ(xar_count(&r->children), 7);
         EXPECT_EQ(r->children[6], 104u);
         xar_free(&r->children);
       },
       true},
      {"768: a record without an array takes no handles", as_proc<xdr_ZelElementChildrenGet_out>,
       kNew, "enum, int, handle", "[0, 1, 102]",
       [] {
         // The array is null, and this routine appends to an array that the record already holds.
         // With none to append to, a received handle must fail the record.
         fresh(g_children);
         return static_cast<void*>(&g_children);
       },
       [](void* p) { EXPECT_EQ(static_cast<ZelElementChildrenGet_out*>(p)->children, nullptr); },
       true, true},
      {"768: a range past the array is refused", as_proc<xdr_ZelElementChildrenGet_out>, kNew,
       nullptr, "",
       [] {
         // The range 1 to 3 asks for the indexes 1 and 2, but the array of two elements ends at
         // index 1.
         fresh(g_children) = {0, xar_of<uint32_t>({1, 2}), 1, 3};
         return static_cast<void*>(&g_children);
       },
       [](void* p) { xar_free(&static_cast<ZelElementChildrenGet_out*>(p)->children); }},
      // release gates
      {"613 at 252001270: options 3 become 512", as_proc<xdr_ZelSolidRegenerate_in>, 252001270,
       "handle, enum", "[7, 3]", fill_regenerate,
       [](void* p) { EXPECT_EQ(static_cast<ZelSolidRegenerate_in*>(p)->options, 512); }},
      {"613 at 252001271: options stay 3", as_proc<xdr_ZelSolidRegenerate_in>, 252001271,
       "handle, enum", "[7, 3]", fill_regenerate,
       [](void* p) { EXPECT_EQ(static_cast<ZelSolidRegenerate_in*>(p)->options, 3); }},
      {"1077 at 209723: no model item, its pointer cleared", as_proc<xdr_ZelNoteCreate_in>, 209723,
       "handle, int", "[7, -1]", fill_note,
       [](void* p) { EXPECT_EQ(static_cast<ZelNoteCreate_in*>(p)->item, nullptr); }},
      {"1077 at 209724: the item's presence flag follows", as_proc<xdr_ZelNoteCreate_in>, 209724,
       "handle, int, bool, item", "[7, -1, 1, [2, 5, 1005]]", fill_note},
      {"1127 at 270000001: curve data before the status", as_proc<xdr_ZelCurveToNURBS_out>,
       270000001, "bool, enum", "[0, 5]",
       [] {
         // The curve pointer is null. At this release its flag 0 goes out before the status, even
         // though the status reports a failure.
         fresh(g_curve).status = 5;
         return static_cast<void*>(&g_curve);
       }},
      {"1127 at 270000000: the status first, nothing after a failure",
       as_proc<xdr_ZelCurveToNURBS_out>, 270000000, "enum", "[5]",
       [] {
         // The same record as above. With the status in front the routine knows of the failure
         // before it reaches the curve, so it sends no flag for it.
         fresh(g_curve).status = 5;
         return static_cast<void*>(&g_curve);
       }},
      {"1128 at 270000001: curve data before the status", as_proc<xdr_ZelEdgeToNURBS_out>,
       270000001, "bool, enum", "[0, 5]",
       [] {
         // The function for edges follows the same two orders as 1127 on a record type of its own,
         // so both releases are tested again.
         fresh(g_edge).status = 5;
         return static_cast<void*>(&g_edge);
       }},
      {"1128 at 270000000: the status first", as_proc<xdr_ZelEdgeToNURBS_out>, 270000000, "enum",
       "[5]",
       [] {
         fresh(g_edge).status = 5;
         return static_cast<void*>(&g_edge);
       }},
      {"1271 at 252001269: the option value in the path form", xdr_ZelConfigoptSet_in, 252001269,
       "name, path", R"(["o", "v"])",
       [] {
         // The record is the same for both releases. The value "v" keeps its content and changes
         // its form on the wire.
         auto& r = fresh(g_configopt);
         copy16(r.f1, "o");
         copy16(r.f2, "v");
         return static_cast<void*>(&r);
       }},
      {"1271 at 252001270: the option value as wchar[260]", xdr_ZelConfigoptSet_in, 252001270,
       "name, wchar[260]", R"(["o", "v"])",
       [] {
         auto& r = fresh(g_configopt);
         copy16(r.f1, "o");
         copy16(r.f2, "v");
         return static_cast<void*>(&r);
       }},
      {"1332 at 252002280: one handle", xdr_ZelSectionAutodim_in, 252002280, "handle", "[1]",
       [] {
         // Both handles are set at both releases, so a second handle sent too early would appear
         // in the bytes.
         fresh(g_autodim) = {1, 2};
         return static_cast<void*>(&g_autodim);
       }},
      {"1332 at 252002281: two handles", xdr_ZelSectionAutodim_in, 252002281, "handle, handle",
       "[1, 2]",
       [] {
         fresh(g_autodim) = {1, 2};
         return static_cast<void*>(&g_autodim);
       }},
      {"1352 at 252004130: no fifth text", as_proc<xdr_ZelFileOpen_in>, 252004130, kFileOpenShort,
       kFileOpenWithout, fill_file_open},
      {"1352 at 252004131: the fifth text", as_proc<xdr_ZelFileOpen_in>, 252004131, kFileOpenFields,
       kFileOpenWith, fill_file_open},
      {"1352 at 259999999: the fifth text", as_proc<xdr_ZelFileOpen_in>, 259999999, kFileOpenFields,
       kFileOpenWith, fill_file_open},
      {"1352 at 260000000: no fifth text", as_proc<xdr_ZelFileOpen_in>, 260000000, kFileOpenShort,
       kFileOpenWithout, fill_file_open},
      {"1352 at 262004110: no fifth text", as_proc<xdr_ZelFileOpen_in>, 262004110, kFileOpenShort,
       kFileOpenWithout, fill_file_open},
      {"1352 at 262004111: the fifth text", as_proc<xdr_ZelFileOpen_in>, 262004111, kFileOpenFields,
       kFileOpenWith, fill_file_open},
      {"1354 above 272005040: a null material sends the flag 0", xdr_ZelMaterialCreate_in,
       272005041, "handle, wtext, bool", R"([7, "m", 0])",
       [] {
         // The name is set and the material pointer left null, so the flag 0 is the last thing
         // sent.
         auto& r = fresh(g_material);
         r.f1 = 7;
         copy16(r.f2, "m");
         return static_cast<void*>(&r);
       }},
      {"1746 at 232000280: the pointer form", as_proc<xdr_ZelDrawingDimAttachsGet_out>, 232000280,
       "enum, bool, bool", "[0, 0, 0]", null_attachs},
      {"1746 at 232000281: the array form", as_proc<xdr_ZelDrawingDimAttachsGet_out>, 232000281,
       "enum, int, int", "[0, -1, -1]", null_attachs},
      {"1746 at 239999999: the array form", as_proc<xdr_ZelDrawingDimAttachsGet_out>, 239999999,
       "enum, int, int", "[0, -1, -1]", null_attachs},
      {"1746 at 240000000: the pointer form", as_proc<xdr_ZelDrawingDimAttachsGet_out>, 240000000,
       "enum, bool, bool", "[0, 0, 0]", null_attachs},
      {"1746 at 242000320: the pointer form", as_proc<xdr_ZelDrawingDimAttachsGet_out>, 242000320,
       "enum, bool, bool", "[0, 0, 0]", null_attachs},
      {"1746 at 242000321: the array form, released after encoding",
       as_proc<xdr_ZelDrawingDimAttachsGet_out>, 242000321, "enum, int, handle, int",
       "[0, 1, 9, 0]",
       [] {
         auto& r = fresh(g_attachs);
         r.handles = xar_of<uint32_t>({9});
         // An array with no elements is different from a null one: it sends the count 0 where a
         // null sends -1, and it is an allocation that must be released like the other.
         r.refs = static_cast<ZelOrdinateRef*>(xar_alloc(0, sizeof(ZelOrdinateRef), 1));
         return static_cast<void*>(&r);
       },
       [](void* p) {
         auto* r = static_cast<ZelDrawingDimAttachsGet_out*>(p);
         EXPECT_EQ(r->handles, nullptr);
         EXPECT_EQ(r->refs, nullptr);
       }},
      {"1928 at 242000281: already the array form", as_proc<xdr_ZelDrawingTablesCollect_out>,
       242000281, "enum, int", "[0, -1]",
       [] {
         // This record and the next are encoded at the same release, 242000281, with a null array
         // each. The result here is -1, the array form; 1857 still gives the flag 0. The change of
         // form thus has to be kept for each function separately.
         fresh(g_tables).status = 0;
         return static_cast<void*>(&g_tables);
       }},
      {"1857 at 242000281: still the pointer form", as_proc<xdr_ZelDgmCompNodesCollect_out>,
       242000281, "enum, bool", "[0, 0]",
       [] {
         fresh(g_nodes).status = 0;
         return static_cast<void*>(&g_nodes);
       }},
      // counts that travel twice
      {"1210: status, 2, 2, the unsigned 2 and the strings", as_proc<xdr_ZelMenuStringsSelect_out>,
       kNew, "enum, int, int, uint, wstr, wstr", R"([0, 2, 2, 2, "a", "b"])",
       [] {
         g_string_block[0] = wide("a");
         g_string_block[1] = wide("b");
         // The count 2 is stored once and appears three times on the wire, twice as an int and
         // once as the unsigned count in front of the strings.
         fresh(g_strings) = {0, g_string_block, 2};
         return static_cast<void*>(&g_strings);
       }},
      {"1225: 2, the counts (2; 2, 3), 5 and the points led by 5",
       as_proc<xdr_ZelGraphicsMultiPolylinesDraw_in>, kNew,
       "int, int, int, int, int, int, pnt3, pnt3, pnt3, pnt3, pnt3",
       "[2, 2, 2, 3, 5, 5, [0, 0.5, 1], [1, 1.5, 2], [2, 2.5, 3], [3, 3.5, 4], [4, 4.5, 5]]",
       [] {
         auto& r = fresh(g_polylines);
         // An element is a point of three doubles, 24 bytes, so the array counts 5 points while
         // the loop below fills 15 numbers.
         r.points = static_cast<double*>(xar_alloc(5, 24, 1));
         // The integer division gives the point and the remainder the coordinate. For i = 7 that
         // is point 2 and coordinate 1, so 2 + 0.5 = 2.5, as in the expected [2, 2.5, 3].
         for (int i = 0; i < 15; ++i) r.points[i] = i / 3 + (i % 3) * 0.5;
         // The lengths of the two polylines add up to the number of points, 2 + 3 = 5.
         r.counts = xar_of<int32_t>({2, 3});
         r.number = 2;
         return static_cast<void*>(&r);
       },
       [](void* p) {
         auto* r = static_cast<ZelGraphicsMultiPolylinesDraw_in*>(p);
         xar_free(&r->points);
         xar_free(&r->counts);
       }},
      {"1522: the unsigned 3, three handles, the text; no int count", xdr_ZelClcmdElemGet_in, kNew,
       "uint, handle, handle, handle, wstr, pnt3, pnt3",
       R"([3, 1001, 1002, 1003, "w", [1, 2, 3], [4, 5, 6]])",
       [] {
         auto& r = fresh(g_clcmd);
         r.f1 = g_clcmd_handles;
         // The count travels once, as the unsigned number in front of the handles. The handles are
         // a static block without a count of its own.
         r.f1_count = 3;
         r.f2 = wide("w");
         for (int i = 0; i < 3; ++i) {
           r.f3[i] = i + 1;
           r.f4[i] = i + 4;
         }
         return static_cast<void*>(&r);
       }},
      {"1500: count 0, then the command string", xdr_ZelMenubarmenuRadiogrpAdd_in, kNew,
       "vector(char, 32), vector(char, 32), int, xdr_ZelCmdString, enum, handle, wtext",
       R"(["m", "b", 0, "cmd", 2, 1005, "t"])",
       [] {
         auto& r = fresh(g_radio);
         std::strcpy(r.f1, "m");
         std::strcpy(r.f2, "b");
         // The count and the members behind it stay empty, so the command string must follow the 0
         // directly.
         r.f7 = g_radio_command;
         r.f8 = 2;
         r.f9 = 1005;
         copy16(r.f10, "t");
         return static_cast<void*>(&r);
       }},
      {"1643: 3, the array (3, three enums), 3 again, the int, two handles",
       xdr_ZelCurvesCollect_in, kNew, "int, int, enum, enum, enum, int, int, handle, handle",
       "[3, 3, 1, 2, 3, 3, 9, 1005, 1006]",
       [] {
         // The count member is 3 like the array's own. It travels before the array and again after
         // it, so the three must agree for the expected bytes.
         fresh(g_curves) = {xar_of<int32_t>({1, 2, 3}), 3, 9, 1005, 1006};
         return static_cast<void*>(&g_curves);
       },
       [](void* p) { xar_free(&static_cast<ZelCurvesCollect_in*>(p)->f2); }},
      // mixed forms
      {"1250 type 25: the third slot as an optional int, no presence int",
       as_proc<xdr_ZelOutputFileWrite_in>, kNew,
       "handle, wchar[40], int, wstr, bool, bool, int, handle",
       R"([1001, "f", 25, "t", 0, 1, 8, 1007])",
       [] {
         auto& r = fresh(g_output);
         r.model = 1001;
         copy16(r.file, "f");
         r.type = 25;
         r.first = wide("t");
         // Type 25 selects how the third slot is sent: a flag 1 and the int 8 behind it. The
         // second slot is left null and gives the flag 0 before it.
         r.third = &g_output_option;
         r.last = 1007;
         return static_cast<void*>(&r);
       }},
      {"1459 at 209807: the command as xdr_ZelCmdString",
       as_proc<xdr_ZelMenubarmenuPushbuttonAdd_in>, 209807, kButtonFields,
       R"(["m", "b", "l", "h", "cmd", 2, 1005, "t"])", fill_button},
      {"1459 at 209806: 32 characters of the record's buffer",
       as_proc<xdr_ZelMenubarmenuPushbuttonAdd_in>, 209806, kButtonOlderFields,
       R"(["m", "b", "l", "h", "old", 2, 1005, "t"])", fill_button},
      {"1837: the status and twelve raw bytes", xdr_ZelCompdisplayActiveGet_out, kNew,
       "enum, opaque[12]", "[0, [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12]]",
       [] {
         auto& r = fresh(g_compdisplay);
         // The twelve bytes are all different and none is zero, so a shifted or shortened run
         // cannot match.
         for (int i = 0; i < 12; ++i) r.f2[i] = static_cast<char>(i + 1);
         return static_cast<void*>(&r);
       }},
  };
  // The row must be empty for the arguments and for the results. The record passed is an arbitrary
  // one, since no field of it travels.
  for (zel_xdr_proc side : {row_args, row_results}) {
    cases.push_back({"1693: an empty row sends nothing", side, kNew, "none", "[]", [] {
                       row_function = 1693;
                       return static_cast<void*>(&g_uv);
                     }});
  }
  // The later groups are appended behind the cases above. The test walks the finished list twice
  // in the same order, so it must not be rearranged in between.
  add_later_row_cases(cases);
  add_second_family_cases(cases);
  return cases;
}

}  // namespace

TEST(GeneratedRows, BehaveAsTheirRowsSay) {
  // Cases that go through row_args and row_results look up their routine by function number, so
  // the registration has to come before the loop.
  zel_gen_register_rows();
  const std::vector<RowCase> cases = row_cases();
  std::string input;
  for (const RowCase& c : cases) {
    // Cases that must fail to encode have nothing for the oracle to pack and add no line. The
    // second loop skips them in the same way.
    if (c.notation != nullptr) {
      input += std::string(c.notation) + "\t" + c.values + "\t" + std::to_string(c.release) + "\n";
    }
  }
  // One run packs the input of all cases, so no process has to be started for each of them.
  const auto packed = xdrcheck::oracle_lines({"../../marshalling/tests/oracle_batch.py"}, input);
  // Counts answers, not cases. It moves on with cases that have a notation and so stays in step
  // with the lines sent above.
  size_t next = 0;
  for (const RowCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The release is set before the record is filled and stays the same for the marshalling and
    // the check.
    xdrcheck::Release at(c.release);
    void* record = c.fill();
    if (c.notation == nullptr) {
      EXPECT_EQ(xdrcheck::encode(c.routine, record), "ERR");
    } else {
      // Stops the whole test when the oracle has answered with too few lines, because every later
      // case would read past the end.
      ASSERT_LT(next, packed.size());
      const std::string& want = packed[next++];
      // An answer that begins with ERR means that the oracle could not pack the values. Comparing
      // it with the routine's result would prove nothing, so the test stops and shows the text.
      ASSERT_EQ(want.rfind("ERR", 0), std::string::npos) << want;
      if (c.decode) {
        auto bytes = xdrcheck::unhex(want);
        uint32_t used = 0;
        EXPECT_EQ(xdrcheck::run(c.routine, record, ZEL_XDR_DECODE, bytes.data(), bytes.size(), &used),
                  c.refused ? 0 : 1);
        // An accepted record has to use up every byte of the oracle's answer; a field left unread
        // would otherwise go unnoticed. After a refusal the position says nothing useful.
        if (!c.refused) {
          EXPECT_EQ(used, bytes.size());
        }
      } else {
        EXPECT_EQ(xdrcheck::encode(c.routine, record), want);
      }
    }
    // Runs for encoded, decoded and refused records alike, so that a case can free what is left in
    // its record in each outcome.
    if (c.after) c.after(record);
  }
}

namespace {

// Lengths on the wire that the functions' own descriptions give. The bytes
// are the oracle's, packed from the plain fields the description names; the
// function's generated row decodes them whole and encodes them back. The
// length counts what follows the lead (the names a length is given after),
// packed alone. "none": the function sends nothing on that side.
struct SizeCase {
  // Together with the side this finds the generated row. The same number may appear several times,
  // for both sides or for different values, as 5218 does.
  int number;
  char side;  // 'A' arguments, 'B' results
  const char* notation;
  const char* values;
  // Counted in bytes and without the lead. For 3953 the 14 ints give 14 * 4 = 56, whatever the
  // names in front of them take.
  size_t length;
  const char* lead = nullptr;
  const char* lead_values = nullptr;
  int release = xdrcheck::kNewest;
};

// The leads of several cases. Each lead notation must be the beginning of the full notation and
// carry the same values, or the subtraction gives a wrong length.
constexpr const char* kNames = "cstr, cstr";
constexpr const char* kNameValues = R"(["d", "b"])";
constexpr const char* kThreeNames = "cstr, cstr, cstr";
constexpr const char* kThreeNameValues = R"(["d", "b", "c"])";
constexpr const char* kPlacement = "vector(int, 14)";
constexpr const char* kStatusDouble = "enum, double";
constexpr const char* kStatusRect = "enum, vector(int, 4)";
constexpr const char* kStatusHandle = "enum, handle";

// The lengths follow from 4 bytes for a word and 8 for a double. For 5583 that is one status and 3
// + 6 + 9 + 3 = 21 doubles, 4 + 168 = 172. For 5787 the status is the lead, and two items of three
// words give 24. The 5533 cases differ by release: six words make 24 bytes, and four make 16 at
// 272005090.
const SizeCase kSizeCases[] = {
    {3953, 'A', "cstr, cstr, vector(int, 14)",
     R"(["d", "b", [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14]])", 56, kNames, kNameValues},
    {5504, 'A', "cstr, cstr, vector(int, 14)",
     R"(["d", "b", [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14]])", 56, kNames, kNameValues},
    {5506, 'A', "cstr, cstr, cstr, vector(int, 14)",
     R"(["d", "b", "c", [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14]])", 56, kThreeNames,
     kThreeNameValues},
    {3873, 'A', "wstr, item", R"(["v", [2, 5, 1005]])", 12, "wstr", R"(["v"])"},
    {3944, 'A', "none", "[]", 0},
    {4238, 'B', kStatusDouble, "[0, 2.5]", 12},
    {4244, 'B', kStatusDouble, "[0, -2.5]", 12},
    {4585, 'A', "none", "[]", 0},
    {4585, 'B', kStatusRect, "[0, [1, 2, 3, 4]]", 20},
    {4684, 'B', kStatusRect, "[0, [1, 2, 3, 4]]", 20},
    {4734, 'B', "enum, int, uint, vector(int, 4)", "[0, 4, 4, [10, 20, 30, 40]]", 28},
    {4843, 'B', "enum, int, int", "[0, 3, 4]", 12},
    {4922, 'B', kStatusRect, "[0, [1, 2, 3, 4]]", 20},
    {5049, 'A', "none", "[]", 0},
    {5049, 'B', kStatusHandle, "[0, 1001]", 8},
    {5151, 'A', "none", "[]", 0},
    {5151, 'B', kStatusHandle, "[0, 1002]", 8},
    {5215, 'A', "none", "[]", 0},
    {5215, 'B', kStatusHandle, "[0, 1003]", 8},
    {5222, 'A', "none", "[]", 0},
    {5222, 'B', kStatusHandle, "[0, 1004]", 8},
    {5373, 'A', "none", "[]", 0},
    {5373, 'B', kStatusHandle, "[0, 1005]", 8},
    {5218, 'A', "handle, enum, vector(double, 3)", "[7, 0, [1.5, 2.5, 3.5]]", 32},
    {5218, 'A', "handle, enum", "[7, 1]", 8},
    {5420, 'A', "handle, vector(double, 6)", "[7, [0.5, 1.5, 2.5, 3.5, 4.5, 5.5]]", 52},
    {5421, 'A', "handle, double", "[7, 0.5]", 12},
    {5533, 'A', "int, int, int, int, int, handle", "[1, 2, 3, 4, 5, 6]", 24},
    {5533, 'A', "int, int, int, handle", "[1, 2, 3, 6]", 16, nullptr, nullptr, 272005090},
    {5543, 'B', "enum, int", "[0, 12]", 8},
    {5547, 'B', "enum, int", "[0, 13]", 8},
    {5582, 'B', "enum, double, double, vector(double, 6)",
     "[0, 0.5, 1.5, [2.5, 3.5, 4.5, 5.5, 6.5, 7.5]]", 68},
    {5583, 'B', "enum, vector(double, 3), vector(double, 6), vector(double, 9), vector(double, 3)",
     "[0, [1, 2, 3], [4, 5, 6, 7, 8, 9], [10, 11, 12, 13, 14, 15, 16, 17, 18], [19, 20, 21]]", 172},
    {5615, 'B', kStatusDouble, "[0, 0.25]", 12},
    {5646, 'B', kStatusDouble, "[0, 1.25]", 12},
    {5647, 'B', kStatusDouble, "[0, 2.25]", 12},
    {5652, 'B', kStatusDouble, "[0, 3.25]", 12},
    {5698, 'B', "enum, enum, double, double", "[0, 2, 210.5, 297.5]", 24},
    {5723, 'B', "enum, vector(double, 6)", "[0, [0.5, 1.5, 2.5, 3.5, 4.5, 5.5]]", 52},
    {5757, 'B', "enum, enum, vector(double, 3), enum, vector(double, 3)",
     "[0, 1, [0.5, 1.5, 2.5], 2, [3.5, 4.5, 5.5]]", 60},
    {5787, 'B', "enum, item, item", "[0, [2, 5, 1005], [2, 6, 1006]]", 24, "enum", "[0]"},
    {5814, 'B', kStatusDouble, "[0, 4.25]", 12},
    {5824, 'B', kStatusDouble, "[0, 5.25]", 12},
    {5965, 'A', "handle, enum, enum, enum, enum, enum, enum, enum, uint",
     "[7, 1, 2, 3, 4, 5, 6, 7, 8]", 36},
    {6005, 'B', "enum, int, int", "[0, 31, 32]", 12},
};

// A linear search by number and side. A null result is a normal answer for a side that sends
// nothing, and the test relies on it for the "none" cases.
const zel_gen_row* generated_row(int number, char side) {
  for (int i = 0; i < zel_gen_row_count; ++i) {
    if (zel_gen_rows[i].number == number && zel_gen_rows[i].direction == side) {
      return &zel_gen_rows[i];
    }
  }
  return nullptr;
}

}  // namespace

TEST(GeneratedSizes, RecordsTakeTheirDescribedLengths) {
  zel_gen_register_rows();
  std::string input;
  for (const SizeCase& c : kSizeCases) {
    // An empty side has no bytes to compare, so it is left out of the oracle's input. The second
    // loop must use the same condition to keep the answers aligned.
    if (std::strcmp(c.notation, "none") == 0) continue;
    input += std::string(c.notation) + "\t" + c.values + "\t" + std::to_string(c.release) + "\n";
    // The lead is packed as a request of its own, directly behind its case and at the same
    // release. Such a case therefore takes two lines of the answer.
    if (c.lead != nullptr) {
      input += std::string(c.lead) + "\t" + c.lead_values + "\t" + std::to_string(c.release) + "\n";
    }
  }
  const auto packed = xdrcheck::oracle_lines({"../../marshalling/tests/oracle_batch.py"}, input);
  size_t next = 0;
  for (const SizeCase& c : kSizeCases) {
    SCOPED_TRACE(std::to_string(c.number) + c.side + " " + c.values);
    xdrcheck::Release at(c.release);
    const zel_gen_row* r = generated_row(c.number, c.side);
    if (std::strcmp(c.notation, "none") == 0) {
      // no record: the dispatch by number sends nothing and succeeds
      EXPECT_EQ(r, nullptr);
      // Room for 16 bytes, so that the position 0 expected below is the row's own doing and not a
      // full buffer.
      std::vector<char> buffer(16);
      ZelXdrMemory x(buffer.data(), 16, ZEL_XDR_ENCODE);
      EXPECT_EQ(c.side == 'A' ? api_args_dispatch(x.stream(), nullptr, c.number)
                              : api_result_dispatch(x.stream(), nullptr, c.number),
                1);
      EXPECT_EQ(x.position(), c.length);
      continue;
    }
    ASSERT_LT(next, packed.size());
    // The order of these two reads follows the input: first the whole record, then its lead if
    // there is one. Dividing by 2 turns hex digits into bytes.
    const std::string want = packed[next++];
    const size_t lead = c.lead != nullptr ? packed[next++].size() / 2 : 0;
    ASSERT_EQ(want.rfind("ERR", 0), std::string::npos) << want;
    EXPECT_EQ(want.size() / 2 - lead, c.length);
    // A side that sends something must have a generated row. The test stops here because the row
    // supplies the routine, the record's size and its description.
    ASSERT_NE(r, nullptr);
    auto bytes = xdrcheck::unhex(want);
    // The record is created from the size in the row, as this loop handles many types without
    // naming one.
    xdrcheck::Record record(r->size);
    uint32_t used = 0;
    EXPECT_EQ(
        xdrcheck::run(r->routine, record.get(), ZEL_XDR_DECODE, bytes.data(), bytes.size(), &used), 1);
    // The described length was checked on the oracle's bytes. Using up all of them shows that the
    // routine reads that same length.
    EXPECT_EQ(used, bytes.size());
    EXPECT_EQ(xdrcheck::encode(r->routine, record.get()), want);
    // Uses the row's description to release what the decode allocated and the encode did not
    // already release.
    zel_xdr_record_free(record.get(), r->desc);
  }
  // Every line of the answer must have been used. A difference means that the two loops disagree
  // about which cases or leads were sent.
  EXPECT_EQ(next, packed.size());
}
