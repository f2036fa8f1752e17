// The table-driven stubs carried below call_client: the peer's place is
// taken by the oracle's bytes. Each case runs a stub row through the engine
// and compares the request with the bytes the oracle packs for the function's
// argument record; the oracle's reply bytes come back through the result
// dispatch, and the caller's outputs and the returned status are checked.
// A case whose call is refused answers "-" for its request.
#include <gtest/gtest.h>

#include <cstring>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <set>
#include <string>
#include <vector>

#include "testkit/callable.h"
#include "coreservices/zelfunc.h"
#include "rtlcore/xar.h"
#include "testkit/child.h"
#include "zelapi/zel_launcher_api.h"
#include "zelconn/zel_blocking.h"
#include "zelconn/zel_conn_table.h"
#include "zelconn/zel_engine.h"
#include "zelmarshal/zel_callback_registry.h"
#include "zelmarshal/zel_xdr_dispatch.h"
#include "zel_gen_records.h"
#include "zel_gen_stubs.h"
#include "zel_stub_clnt.h"
#include "zelstubs/zel_menubutton_action.h"
#include "zelstubs/zel_stub_engine.h"
#include "zelxdr/zel_xdr_interp.h"
#include "scripted_peer.h"
#include "testkit/tempdir.h"

// A named namespace: the folder's tests share one unity batch.
namespace stubengine {

// What the seam saw and answers.
struct Seam {
  std::string reply;  // hex
  bool carry = true;  // false: the call is not carried
  int calls = 0;
  int function = -1;
  int blocking_during = -1;
  std::string sent;  // hex, "-" without a call
};
Seam* g_seam = nullptr;

std::string hex(const char* bytes, size_t n) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    out += digits[static_cast<unsigned char>(bytes[i]) >> 4];
    out += digits[static_cast<unsigned char>(bytes[i]) & 15];
  }
  return out;
}

std::vector<char> unhex(const std::string& text) {
  std::vector<char> out;
  for (size_t i = 0; i + 1 < text.size(); i += 2) out.push_back(static_cast<char>(std::stoi(text.substr(i, 2), nullptr, 16)));
  return out;
}

int marshal(zel_record_dispatch dispatch, int function, void* record, zel_xdr_dir op, char* bytes, size_t n, uint32_t* used) {
  char spare[4] = {};
  ZelXdrMemory x(n > 0 ? bytes : spare, static_cast<uint32_t>(n), op);
  const int ok = dispatch(x.stream(), record, function);
  *used = x.position();
  return ok;
}

int oracle_peer(int function, void* arguments, zel_record_dispatch argument_dispatch, void* result,
                zel_record_dispatch result_dispatch) {
  Seam& s = *g_seam;
  ++s.calls;
  s.function = function;
  s.blocking_during = blocking_call_value();
  std::vector<char> request(1 << 14);
  uint32_t used = 0;
  if (!marshal(argument_dispatch, function, arguments, ZEL_XDR_ENCODE, request.data(), request.size(), &used)) {
    s.sent = "ERR";
    return COM_SES_TRANSP_ERR;
  }
  s.sent = hex(request.data(), used);
  if (!s.carry) return COM_SES_TRANSP_ERR;
  std::vector<char> reply = unhex(s.reply);
  if (!marshal(result_dispatch, function, result, ZEL_XDR_DECODE, reply.data(), reply.size(), &used) ||
      used != reply.size()) {
    return COM_SES_TRANSP_ERR;
  }
  return COM_SES_SUCCESS;
}

// The records read the client's release as a session start binds it (wide
// strings of any length travel in the newer form from it on).
void bind_release() {
  if (!zel_is_bound("get_cur_frnpgm_version"))
    zel_bind("get_cur_frnpgm_version", reinterpret_cast<zel_function>(&get_cur_frnpgm_version));
}

// The seam and the session's dispatch while it lives.
class OraclePeer {
 public:
  explicit OraclePeer(Seam* seam) { g_seam = seam; }
  ~OraclePeer() { g_seam = nullptr; }
  OraclePeer(const OraclePeer&) = delete;
  OraclePeer& operator=(const OraclePeer&) = delete;

 private:
  scripted::PeerSeam seam_{oracle_peer};
};

// The caller's variables; outputs start as 0x5a bytes so that an untouched one shows.
struct Vars {
  Vars() {
    std::memset(this, 0x5a, sizeof *this);
    item = {5, 6, 7};
  }
  ZelModelitem item;
  ZelModelitem out_item;
  int32_t out_int;
  double pts[3][3];
  char16_t text[48];
};

using scripted::oracle;

const char16_t kForty[] = u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMN";

struct Case {
  const char* what;
  int number;
  zvt::Callable<int(const zel_stub_desc&, Vars&)> call;
  const char* args;  // the argument record and its values; "-" when nothing is sent
  std::string args_values;
  const char* reply;  // the reply record and its values; "-" when the call is not carried
  const char* reply_values;
  int want;
  zvt::Callable<void(const Vars&)> expect;
};

int run(const zel_stub_desc& row, std::vector<void*> params) { return zel_stub_run(row, params.data()); }

const std::vector<Case>& cases() {
  static const std::vector<Case> all = {
      // through the stub the row gives
      {"layer created, status after the item", 1344,
       [](const zel_stub_desc&, Vars& v) { return ZelLayerCreate_clnt(7, u"Layer1", &v.out_item); },
       "handle, name", R"([7, "Layer1"])", "item, enum", "[[1, 2, 3], 0]", 0,
       [](const Vars& v) {
         EXPECT_EQ(v.out_item.type, 1);
         EXPECT_EQ(v.out_item.id, 2);
         EXPECT_EQ(v.out_item.owner, 3u);
       }},
      {"status -4 returned with the outputs written", 1344,
       [](const zel_stub_desc& r, Vars& v) {
         uint32_t model = 7;
         const char16_t* name = u"L";
         ZelModelitem* out = &v.out_item;
         return run(r, {&model, &name, &out});
       },
       "handle, name", R"([7, "L"])", "item, enum", "[[8, 9, 10], -4]", -4,
       [](const Vars& v) { EXPECT_EQ(v.out_item.id, 9); }},
      {"null checked pointer: -2, nothing sent", 1344,
       [](const zel_stub_desc&, Vars&) { return ZelLayerCreate_clnt(7, u"L", nullptr); },
       "-", "", "-", "", ZEL_TK_BAD_INPUTS, [](const Vars&) {}},
      {"not carried: -11, outputs untouched", 1344,
       [](const zel_stub_desc& r, Vars& v) {
         uint32_t model = 7;
         const char16_t* name = u"L";
         ZelModelitem* out = &v.out_item;
         return run(r, {&model, &name, &out});
       },
       "handle, name", R"([7, "L"])", "-", "", ZEL_TK_COMM_ERROR,
       [](const Vars& v) { EXPECT_EQ(v.out_item.type, kUntouched); }},
      {"not carried: the row's fail code, outputs untouched", 1524,
       [](const zel_stub_desc& r, Vars& v) {
         uint32_t cmd = 3;
         int32_t* out = &v.out_int;
         return run(r, {&cmd, &out});
       },
       "handle", "[3]", "-", "", -1, [](const Vars& v) { EXPECT_EQ(v.out_int, kUntouched); }},
      {"status word at offset 4", 1477,
       [](const zel_stub_desc& r, Vars& v) {
         const ZelModelitem* item = &v.item;
         int32_t* out = &v.out_int;
         return run(r, {&item, &out});
       },
       "item", "[[5, 6, 7]]", "enum, enum [2, 1]", "[-4, 3]", -4, [](const Vars& v) { EXPECT_EQ(v.out_int, 3); }},
      {"out? given null is skipped", 1054,
       [](const zel_stub_desc& r, Vars& v) {
         uint32_t section = 7;
         int32_t entity = 2;
         double at = 0.5;
         double* a = nullptr;
         double* b = v.pts[1];
         double* c = nullptr;
         return run(r, {&section, &entity, &at, &a, &b, &c});
       },
       "handle, int, double", "[7, 2, 0.5]", "pnt3, pnt3, pnt3, enum [4, 1, 2, 3]",
       "[[1, 2, 3], [4, 5, 6], [7, 8, 9], 0]", 0,
       [](const Vars& v) {
         EXPECT_EQ(v.pts[1][0], 4.0);
         EXPECT_EQ(v.pts[1][2], 6.0);
         int32_t word = 0;
         std::memcpy(&word, v.pts[0], sizeof word);
         EXPECT_EQ(word, kUntouched);
       }},
      {"io? given null sends 0", 1005,
       [](const zel_stub_desc& r, Vars&) {
         uint32_t section = 7;
         int32_t* io = nullptr;
         return run(r, {&section, &io});
       },
       "xdr_ZelHandlePair2", "[7, 0]", "handle, enum [2, 1]", "[11, 0]", 0, [](const Vars&) {}},
      {"io? sends and receives", 1005,
       [](const zel_stub_desc& r, Vars& v) {
         uint32_t section = 7;
         v.out_int = 9;
         int32_t* io = &v.out_int;
         return run(r, {&section, &io});
       },
       "xdr_ZelHandlePair2", "[7, 9]", "handle, enum [2, 1]", "[11, -4]", -4,
       [](const Vars& v) { EXPECT_EQ(v.out_int, 11); }},
      {"clr cleared after a carried call", 1629,
       [](const zel_stub_desc&, Vars& v) {
         v.out_int = 5;
         return ZelCollectioninstrFree_clnt(&v.out_int);
       },
       "handle", "[5]", "enum", "[0]", 0, [](const Vars& v) { EXPECT_EQ(v.out_int, 0); }},
      {"clr kept when the call is not carried", 1629,
       [](const zel_stub_desc&, Vars& v) {
         v.out_int = 5;
         return ZelCollectioninstrFree_clnt(&v.out_int);
       },
       "handle", "[5]", "-", "", ZEL_TK_COMM_ERROR, [](const Vars& v) { EXPECT_EQ(v.out_int, 5); }},
      {"block stub, carried", 1237,
       [](const zel_stub_desc& r, Vars& v) {
         int32_t how = 2;
         int32_t* button = &v.out_int;
         double* at = v.pts[2];
         return run(r, {&how, &button, &at});
       },
       "enum", "[2]", "enum, pnt3, enum", "[1, [1.5, 2.5, 3.5], 0]", 0,
       [](const Vars& v) {
         EXPECT_EQ(v.out_int, 1);
         EXPECT_EQ(v.pts[2][1], 2.5);
       }},
      {"block stub, not carried", 1349,
       [](const zel_stub_desc& r, Vars& v) {
         const ZelModelitem* item = &v.item;
         return run(r, {&item});
       },
       "item", "[[5, 6, 7]]", "-", "", ZEL_TK_COMM_ERROR, [](const Vars&) {}},
      {"a null handle gives the row's code, nothing sent", 1065,
       [](const zel_stub_desc&, Vars&) { return ZelExtdataInit_clnt(0); }, "-", "", "-", "", -1,
       [](const Vars&) {}},
      {"a handle given is sent", 1065, [](const zel_stub_desc&, Vars&) { return ZelExtdataInit_clnt(5); },
       "handle", "[5]", "enum", "[-4]", -4, [](const Vars&) {}},
      {"101 rows refused before anything is sent", 2101,
       [](const zel_stub_desc&, Vars& v) { return ZelDwgtabledataRowsSet_clnt(5, 101, v.pts); }, "-", "", "-", "",
       ZEL_TK_BAD_INPUTS, [](const Vars&) {}},
      {"100 rows pass the check and are sent", 2101,
       [](const zel_stub_desc&, Vars&) {
         std::vector<double> rows(100);
         for (size_t i = 0; i < rows.size(); ++i) rows[i] = 0.5 * static_cast<double>(i);
         return ZelDwgtabledataRowsSet_clnt(5, 100, rows.data());
       },
       "handle, int, counted(double, n=2)",
       "[5, 100, [" + [] {
         std::string v;
         for (int i = 0; i < 100; ++i) v += (i > 0 ? ", " : "") + std::to_string(0.5 * i);
         return v;
       }() + "]]",
       "enum", "[0]", 0, [](const Vars&) {}},
      {"status at offset 12, after the item", 1241,
       [](const zel_stub_desc&, Vars& v) { return ZelMdlToModelitem_clnt(9, &v.out_item); }, "handle", "[9]",
       "item, enum", "[[2, 1, 1001], 6]", 6,
       [](const Vars& v) {
         EXPECT_EQ(v.out_item.type, 2);
         EXPECT_EQ(v.out_item.owner, 1001u);
       }},
      {"proc without a session: the output reads 0, nothing reported", 1233,
       [](const zel_stub_desc&, Vars& v) { return ZelTextFontDefaultIdGet_clnt(&v.out_int); }, "none", "[]", "-", "", 0,
       [](const Vars& v) { EXPECT_EQ(v.out_int, 0); }},
      // w32* keeps to the field: 40 characters go out as 31
      {"w32* cut to the field", 1033,
       [](const zel_stub_desc& r, Vars&) {
         uint32_t section = 7;
         const char16_t* name = kForty;
         return run(r, {&section, &name});
       },
       "handle, name", R"([7, "abcdefghijklmnopqrstuvwxyzABCDE"])", "enum", "[0]", 0, [](const Vars&) {}},
      // out w* copies at most the field: a reply name of 32 characters
      // without a terminator gives 31 and the terminator
      {"out w* capped at the field", 1032,
       [](const zel_stub_desc& r, Vars& v) {
         uint32_t section = 7;
         char16_t* name = v.text;
         return run(r, {&section, &name});
       },
       "handle", "[7]", "name, enum [2, 1]", R"(["abcdefghijklmnopqrstuvwxyzABCDEF", -4])", -4,
       [](const Vars& v) {
         EXPECT_EQ(std::u16string(v.text), u"abcdefghijklmnopqrstuvwxyzABCDE");
         EXPECT_EQ(v.text[32], 0x5a5a);
       }},
  };
  return all;
}

TEST(StubEngine, RowsThroughTheOracle) {
  std::vector<std::pair<std::string, std::string>> records;
  for (const Case& c : cases()) {
    records.emplace_back(c.args, c.args_values);
    records.emplace_back(c.reply, c.reply_values);
  }
  const std::vector<std::string> bytes = oracle(records);
  for (size_t i = 0; i < cases().size(); ++i) {
    const Case& c = cases()[i];
    SCOPED_TRACE(std::string(c.what) + " " + std::to_string(c.number));
    const zel_stub_desc* row = zel_stub_find(c.number);
    ASSERT_NE(row, nullptr);
    Seam seam;
    seam.reply = bytes[2 * i + 1];
    seam.carry = seam.reply != "-";
    seam.sent = "-";
    Vars v;
    int status = 0;
    {
      OraclePeer peer(&seam);
      status = c.call(*row, v);
    }
    EXPECT_EQ(status, c.want);
    EXPECT_EQ(seam.sent, bytes[2 * i]) << "request bytes";
    EXPECT_EQ(seam.calls, bytes[2 * i] == "-" ? 0 : 1);
    if (seam.calls > 0) {
      EXPECT_EQ(seam.function, c.number);
    }
    c.expect(v);
    // A block stub is blocking during its call and restores the state whatever the outcome.
    if ((row->flags & ZEL_STUB_BLOCK) != 0) {
      EXPECT_EQ(seam.blocking_during, 1);
    }
    EXPECT_EQ(blocking_call_value(), 0);
    EXPECT_EQ(blocking_flag(), 1);
  }
}

// Every row the engine runs parses into parameters it knows, names outputs
// among them, and places its status word inside the result frame.
TEST(StubEngine, EveryRunRowIsWellFormed) {
  int count = 0;
  const zel_stub_desc* rows = zel_stub_rows(&count);
  EXPECT_EQ(count, 6394);
  int run_rows = 0;
  for (int i = 0; i < count; ++i) {
    const zel_stub_desc& r = rows[i];
    SCOPED_TRACE(r.name);
    if (i > 0) {
      EXPECT_LT(rows[i - 1].number, r.number);
    }
    EXPECT_EQ(zel_stub_find(r.number), &r);
    if ((r.flags & ZEL_STUB_HAND) != 0) continue;
    ++run_rows;
    EXPECT_GE(r.status, 0);
    EXPECT_LT(r.status, 2056);
    EXPECT_EQ(r.status % 4, 0);
  }
  EXPECT_GT(run_rows, 0);
}

// Functions the stubs register; never called here.
void first_action() {}
void second_action() {}
void* const kFirst = reinterpret_cast<void*>(&first_action);
void* const kSecond = reinterpret_cast<void*>(&second_action);

// The counted slot holding fn with data, -1 when none does.
int counted_index(void* fn, void* data) {
  for (int i = 0; callback_registry_counted(i) != nullptr; ++i) {
    const callback_registry_entry& e = *callback_registry_counted(i);
    if (e.function == fn && e.user_data == data && e.use_count > 0) return i;
  }
  return -1;
}

// What a registering or pointer-passing stub's caller holds.
struct Held {
  int32_t arr[2] = {3, 4};
  int32_t handle = 9;
  int32_t* out_arr = nullptr;
  int32_t out_count = kUntouched;
  int32_t word = 77;
  int data = 0;
  void* xar = nullptr;
  int index[3] = {-1, -1, -1};
};

struct KindCase {
  const char* what;
  int number;
  const char* reply;  // the reply record and its values; "-" when the call is not carried
  const char* reply_values;
  zvt::Callable<int(Held&)> call;  // notes the indices the registry gave in index
  const char* args;                // the argument record; "-" when nothing is sent
  zvt::Callable<std::string(const Held&)> args_values;  // knowing the indices
  int want;
  zvt::Callable<void(Held&)> expect;  // also releases what the case holds
};

const std::vector<KindCase>& kind_cases() {
  static const std::vector<KindCase> all = {
      {"fn with data0: registered with the data, sent as its index; data0 sent as 0", 1643,
       "enum, handle, int, array(handle, n=3), again(3) [1, 2, 4, 3]", "[-4, 11, 2, [21, 22], 2]",
       [](Held& h) {
         const int st = ZelCurvesCollect_clnt(h.arr, 2, kFirst, &h.data, &h.handle, &h.out_arr, &h.out_count);
         h.index[0] = counted_index(kFirst, &h.data);
         return st;
       },
       "int, array(enum, n=1), again(1), int, handle, handle [2, 1, 4, 5, 6]",
       [](const Held& h) { return "[2, [3, 4], null, " + std::to_string(h.index[0]) + ", 0, 9]"; }, -4,
       [](Held& h) {
         EXPECT_GE(h.index[0], 0);
         EXPECT_EQ(callback_registry_use_count(h.index[0]), 1);  // no rel: it stays
         callback_registry_release(h.index[0]);
         EXPECT_EQ(h.handle, 11);
         EXPECT_EQ(h.out_count, 2);
         ASSERT_NE(h.out_arr, nullptr);
         EXPECT_EQ(h.out_arr[0], 21);
         EXPECT_EQ(h.out_arr[1], 22);
         ZelCurvesCollect_out r{};
         r.f4 = reinterpret_cast<uint32_t*>(h.out_arr);
         r.f3 = 2;
         zel_xdr_record_free(&r, &zel_desc_ZelCurvesCollect_out);
       }},
      {"null fn: -1, nothing registered; out? given null skipped", 1643,
       "enum, handle, int, array(handle, n=3), again(3) [1, 2, 4, 3]", "[0, 12, 0, [], 0]",
       [](Held& h) { return ZelCurvesCollect_clnt(h.arr, 1, nullptr, nullptr, &h.handle, nullptr, nullptr); },
       "int, array(enum, n=1), again(1), int, handle, handle [2, 1, 4, 5, 6]",
       [](const Held&) { return std::string("[1, [3], null, -1, 0, 9]"); }, 0,
       [](Held& h) {
         EXPECT_EQ(h.handle, 12);
         EXPECT_EQ(counted_index(nullptr, nullptr), -1);
       }},
      {"fn* twice with the same keep words: one persistent entry", 1217, "enum", "[0]",
       [](Held& h) {
         void* k = &h.data;
         EXPECT_EQ(ZelDisplist3dCreate_clnt(4, kFirst, k, nullptr, k, nullptr, nullptr, k), 0);
         // the registry's entry: the function and the six words after it
         for (int i = 0; callback_registry_persistent(i) != nullptr; ++i) {
           const callback_registry_entry& e = *callback_registry_persistent(i);
           if (e.function == kFirst && e.user_data == k && e.more_data[1] == reinterpret_cast<intptr_t>(k) &&
               e.more_data[4] == reinterpret_cast<intptr_t>(k) && e.more_data[0] == 0 && e.use_count == 0)
             h.index[0] = i;
         }
         EXPECT_EQ(ZelDisplist3dCreate_clnt(4, kFirst, k, nullptr, k, nullptr, nullptr, k), 0);
         int again = -1;
         for (int i = 0; callback_registry_persistent(i) != nullptr; ++i)
           if (callback_registry_persistent(i)->function == kFirst && callback_registry_persistent(i)->user_data == k)
             again = again < 0 ? i : 1000;  // a second equal entry shows
         h.index[1] = again;
         return 0;
       },
       "int, handle", [](const Held& h) { return "[4, " + std::to_string(h.index[0]) + "]"; }, 0,
       [](Held& h) {
         EXPECT_GE(h.index[0], 0);
         EXPECT_EQ(h.index[1], h.index[0]);
       }},
      {"fn* with other keep words: an entry of its own", 1217, "enum", "[0]",
       [](Held& h) {
         void* k = &h.data;
         ZelDisplist3dCreate_clnt(5, kSecond, k, k, nullptr, nullptr, nullptr, nullptr);
         ZelDisplist3dCreate_clnt(5, kSecond, nullptr, k, nullptr, nullptr, nullptr, nullptr);
         for (int i = 0; callback_registry_persistent(i) != nullptr; ++i)
           if (callback_registry_persistent(i)->function == kSecond) h.index[h.index[0] < 0 ? 0 : 1] = i;
         return 0;
       },
       "int, handle", [](const Held& h) { return "[5, " + std::to_string(h.index[1]) + "]"; }, 0,
       [](Held& h) {
         EXPECT_GE(h.index[0], 0);
         EXPECT_GT(h.index[1], h.index[0]);
       }},
      {"null:0: a null fn* travels as 0", 1416, "enum", "[0]",
       [](Held&) { return ZelForeignCurveClassEvalSet_clnt(u"Eval", nullptr); }, "wtext, int",
       [](const Held&) { return std::string(R"(["Eval", 0])"); }, 0, [](Held&) {}},
      {"fn* without keep words registers for good", 1416, "enum", "[-4]",
       [](Held& h) {
         const int st = ZelForeignCurveClassEvalSet_clnt(u"Eval", kSecond);
         for (int i = 0; callback_registry_persistent(i) != nullptr; ++i) {
           const callback_registry_entry& e = *callback_registry_persistent(i);
           if (e.function == kSecond && e.user_data == nullptr && e.more_data[0] == 0) h.index[0] = i;
         }
         return st;
       },
       "wtext, int", [](const Held& h) { return R"(["Eval", )" + std::to_string(h.index[0]) + "]"; }, -4,
       [](Held& h) { EXPECT_GE(h.index[0], 0); }},
      {"rel: the call's registrations released after it", 1341, "enum", "[0]",
       [](Held& h) {
         // what the stub registered is found by its data once released
         const int st = ZelMdlLayerVisit_clnt(6, kFirst, kSecond, &h.data);
         for (int i = 0; callback_registry_counted(i) != nullptr; ++i) {
           const callback_registry_entry& e = *callback_registry_counted(i);
           if (e.user_data != &h.data) continue;
           h.index[e.function == kFirst ? 0 : 1] = i;
           EXPECT_EQ(e.use_count, 0);
         }
         return st;
       },
       "handle, handle, handle",
       [](const Held& h) { return "[6, " + std::to_string(h.index[0]) + ", " + std::to_string(h.index[1]) + "]"; },
       0, [](Held& h) { EXPECT_EQ(counted_index(kFirst, &h.data), -1); }},
      {"without rel the registrations stay", 1839, "enum", "[0]",
       [](Held& h) {
         const int st = ZelSolidCompdisplayVisit_clnt(6, kFirst, nullptr, &h.data);
         h.index[0] = counted_index(kFirst, &h.data);
         return st;
       },
       "handle, handle, handle",
       [](const Held& h) { return "[6, " + std::to_string(h.index[0]) + ", 4294967295]"; }, 0,
       [](Held& h) {
         EXPECT_EQ(callback_registry_use_count(h.index[0]), 1);
         callback_registry_release(h.index[0]);
       }},
      {"a tolerance visit keeps both registrations, its data sent as 0", 1809, "enum", "[-4]",
       [](Held& h) {
         const int st = ZelMdlGtolVisit_clnt(6, kFirst, kSecond, &h.data);
         h.index[0] = counted_index(kFirst, &h.data);
         h.index[1] = counted_index(kSecond, &h.data);
         return st;
       },
       "handle, int, int, handle",
       [](const Held& h) { return "[6, " + std::to_string(h.index[0]) + ", " + std::to_string(h.index[1]) + ", 0]"; },
       -4,
       [](Held& h) {
         EXPECT_EQ(callback_registry_use_count(h.index[0]), 1);
         EXPECT_EQ(callback_registry_use_count(h.index[1]), 1);
         callback_registry_release(h.index[0]);
         callback_registry_release(h.index[1]);
       }},
      {"rec1 sends the word; clear:1 drops it after status 0", 1424, "enum", "[0]",
       [](Held& h) { return ZelTextStyleFree_clnt(&h.word); }, "handle",
       [](const Held&) { return std::string("[77]"); }, 0, [](Held& h) { EXPECT_EQ(h.word, 0); }},
      {"clear:1 keeps the word after another status", 1424, "enum", "[-4]",
       [](Held& h) { return ZelTextStyleFree_clnt(&h.word); }, "handle",
       [](const Held&) { return std::string("[77]"); }, -4, [](Held& h) { EXPECT_EQ(h.word, 77); }},
      {"the two-value action sends the six-value call with 0 in the last four", 1188, "enum", "[0]",
       [](Held& h) {
         void* seven = reinterpret_cast<void*>(intptr_t{7});
         void* nine = reinterpret_cast<void*>(intptr_t{9});
         EXPECT_EQ(ZelMenubuttonGenactionSet_clnt("MENU", "Btn", kFirst, seven, nine, nullptr, nullptr, nullptr,
                                                  nullptr),
                   0);
         const std::string six = g_seam->sent;
         const int st = ZelMenubuttonActionSet_clnt("MENU", "Btn", kFirst, seven, nine);
         EXPECT_EQ(g_seam->sent, six);
         for (int i = 0; callback_registry_persistent(i) != nullptr; ++i) {
           const callback_registry_entry& e = *callback_registry_persistent(i);
           if (e.function == kFirst && e.user_data == seven && e.more_data[0] == 9 && e.more_data[1] == 0 &&
               e.more_data[4] == 0)
             h.index[0] = i;
         }
         return st;
       },
       "xdr_ZelMenuButtonAction",
       [](const Held& h) { return R"([["MENU", "Btn"], )" + std::to_string(h.index[0]) + "]"; }, 0,
       [](Held& h) { EXPECT_GE(h.index[0], 0); }},
      // a kept result record: the second call releases the first reply's
      // arrays (the leak check sees them otherwise), its own stay the stub's
      {"kept result: the outputs point into the stub's record", 1452,
       "enum, int, [if 2>0: counted(xdr_ZelCmdString, n=2), counted(wstr, n=2)] [1, 3, 4, 2]",
       R"([0, 2, ["AL", "ST"], ["Alu", "Steel"]])",
       [](Held& h) {
         char** names = nullptr;
         char16_t** wide = nullptr;
         const int st = ZelRmdtMaterialInfoGet_clnt(8, &names, &wide, &h.out_count);
         EXPECT_TRUE(names != nullptr && wide != nullptr);
         if (names != nullptr && wide != nullptr) {
           EXPECT_STREQ(names[1], "ST");
           EXPECT_EQ(std::u16string(wide[0]), u"Alu");
         }
         return st;
       },
       "handle", [](const Held&) { return std::string("[8]"); }, 0, [](Held& h) { EXPECT_EQ(h.out_count, 2); }},
      {"kept result: a second call, out? given null", 1452,
       "enum, int, [if 2>0: counted(xdr_ZelCmdString, n=2), counted(wstr, n=2)] [1, 3, 4, 2]",
       R"([-4, 1, ["CU"], ["Copper"]])",
       [](Held& h) {
         char16_t** wide = nullptr;
         const int st = ZelRmdtMaterialInfoGet_clnt(9, nullptr, &wide, &h.out_count);
         EXPECT_TRUE(wide != nullptr);
         if (wide != nullptr) {
           EXPECT_EQ(std::u16string(wide[0]), u"Copper");
         }
         return st;
       },
       "handle", [](const Held&) { return std::string("[9]"); }, -4, [](Held& h) { EXPECT_EQ(h.out_count, 1); }},
      {"ext: the reply's elements appended to the caller's array", 1413, "enum, tagged+(int)", "[0, [102, 103]]",
       [](Held& h) {
         const int32_t one = 1;
         h.xar = xar_alloc(0, sizeof(int32_t), 1);
         xar_append(&h.xar, 1, &one);
         const ZelModelitem item{5, 6, 7};
         return ZelImportfeatItemIdToUserId_clnt(&item, 2, 3, &h.xar);
       },
       "item, int, enum", [](const Held&) { return std::string("[[5, 6, 7], 2, 3]"); }, 0,
       [](Held& h) {
         ASSERT_EQ(xar_count(&h.xar), 3);
         const auto* v = static_cast<const int32_t*>(h.xar);
         EXPECT_EQ(v[0], 1);
         EXPECT_EQ(v[1], 102);
         EXPECT_EQ(v[2], 103);
         xar_free(&h.xar);
       }},
      {"ext not carried: the caller's array as it was", 1413, "-", "",
       [](Held& h) {
         const int32_t one = 1;
         h.xar = xar_alloc(0, sizeof(int32_t), 1);
         xar_append(&h.xar, 1, &one);
         const ZelModelitem item{5, 6, 7};
         return ZelImportfeatItemIdToUserId_clnt(&item, 2, 3, &h.xar);
       },
       "item, int, enum", [](const Held&) { return std::string("[[5, 6, 7], 2, 3]"); }, ZEL_TK_COMM_ERROR,
       [](Held& h) {
         ASSERT_EQ(xar_count(&h.xar), 1);
         EXPECT_EQ(*static_cast<const int32_t*>(h.xar), 1);
         xar_free(&h.xar);
       }},
  };
  return all;
}

// Registrations, pointers handed to the marshalling, words sent by address
// and extensible arrays: the request is judged by the oracle once the
// registry's indices are known.
TEST(StubEngine, RegistrationsAndPointers) {
  std::vector<std::pair<std::string, std::string>> replies;
  for (const KindCase& c : kind_cases()) replies.emplace_back(c.reply, c.reply_values);
  const std::vector<std::string> reply_bytes = oracle(replies);
  std::vector<std::pair<std::string, std::string>> requests;
  std::vector<std::string> sent;
  std::vector<Held> held(kind_cases().size());
  for (size_t i = 0; i < kind_cases().size(); ++i) {
    const KindCase& c = kind_cases()[i];
    SCOPED_TRACE(std::string(c.what) + " " + std::to_string(c.number));
    Seam seam;
    seam.reply = reply_bytes[i];
    seam.carry = seam.reply != "-";
    seam.sent = "-";
    int status = 0;
    {
      OraclePeer peer(&seam);
      status = c.call(held[i]);
    }
    EXPECT_EQ(status, c.want);
    EXPECT_EQ(seam.function, c.number);
    sent.push_back(seam.sent);
    requests.emplace_back(c.args, c.args_values(held[i]));
    c.expect(held[i]);
  }
  const std::vector<std::string> request_bytes = oracle(requests);
  for (size_t i = 0; i < kind_cases().size(); ++i) {
    EXPECT_EQ(sent[i], request_bytes[i]) << kind_cases()[i].what;
  }
}

}  // namespace stubengine

namespace stubsweep {

// One member of a record: where the stub's parameter lies.
struct Slot {
  char dir, kind;
  int size;
};

size_t slot_size(const Slot& s) {
  if (s.kind == 'P') return sizeof(void*);
  if (s.kind == 'R' || s.kind == 'Y') return 4;
  return s.kind == 'W' ? 2 * static_cast<size_t>(s.size) : s.kind == 'M' ? 12 : static_cast<size_t>(s.size);
}
size_t slot_align(const Slot& s) {
  if (s.kind == 'W') return 2;
  if (s.kind == 'C') return 1;
  if (s.kind == 'D' || s.kind == 'P' || (s.kind == 'B' && s.size % 8 == 0)) return 8;
  return 4;
}
size_t up(size_t at, size_t to) { return (at + to - 1) / to * to; }

std::vector<Slot> slots(const char* args) {
  std::vector<Slot> out;
  std::istringstream in(args);
  for (std::string t; in >> t;) out.push_back({t[0], t[1], std::stoi(t.substr(3))});
  return out;
}

// The function's generated record of a direction, or null.
const zel_record_desc* record(int number, char direction) {
  for (int i = 0; i < zel_gen_row_count; ++i)
    if (zel_gen_rows[i].number == number && zel_gen_rows[i].direction == direction) return zel_gen_rows[i].desc;
  return nullptr;
}

// Releases what decoding the oracle's request left in an argument record.
void release_request(int number, void* args) {
  if (const zel_record_desc* d = record(number, 'A')) {
    zel_xdr_record_free(args, d);
    return;
  }
  uint32_t used = 0;
  stubengine::marshal(api_args_dispatch, number, args, ZEL_XDR_FREE, nullptr, 0, &used);
}

// The member offsets of the function's generated record in declared order (empty: none).
std::vector<uint32_t> members(int number, char direction) {
  std::vector<uint32_t> out;
  for (int i = 0; i < zel_gen_row_count; ++i) {
    const zel_gen_row& r = zel_gen_rows[i];
    if (r.number != number || r.direction != direction || r.desc == nullptr) continue;
    for (uint32_t k = 0; k < r.desc->count; ++k) {
      const zel_field& f = r.desc->fields[k];
      if (f.op == ZEL_F_TERM || f.op == ZEL_F_COND || f.op == ZEL_F_GATE || f.op == ZEL_F_AGAIN ||
          f.op == ZEL_F_RUN_COUNT || std::find(out.begin(), out.end(), f.offset) != out.end())
        continue;
      out.push_back(f.offset);
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

bool opaque_block(const char* args) {
  bool blocks = false, pointers = false;
  for (const Slot& s : slots(args)) {
    if (s.kind == 'B' && s.size != 16 && s.size != 24 && s.size != 48 && s.size != 128) return true;
    blocks = blocks || s.kind == 'B';
    pointers = pointers || s.kind == 'P';
  }
  // a pointer beside a block is placed by the row's layout, not the record's
  return blocks && pointers;
}

std::vector<int> numbers(const char* list) {
  std::vector<int> out;
  std::istringstream in(list);
  for (std::string t; std::getline(in, t, ',');)
    if (!t.empty()) out.push_back(std::stoi(t) - 1);
  return out;
}

// The oracle's call of every function of the build's records in a range
// ("first-last"): number -> (arguments, result). The build packs every call
// once (ZELSTUBS_ORACLE_CALLS); each table's sweep reads its range from it.
std::map<int, std::pair<std::string, std::string>> oracle_calls(int first, int last) {
  std::map<int, std::pair<std::string, std::string>> read;
  std::istringstream out(zvt::file_bytes(ZELSTUBS_ORACLE_CALLS));
  for (std::string line; std::getline(out, line);) {
    std::istringstream cols(line);
    std::string n, a, b;
    if (std::getline(cols, n, '\t') && std::getline(cols, a, '\t') && std::getline(cols, b, '\t')) {
      const int number = std::stoi(n);
      if (number >= first && number <= last) read[number] = {a, b};
    }
  }
  return read;
}

// The stub tables (stubs-first-last.idl) of the interface table.
std::string idl_dir() { return std::string(ZELSTUBS_TOOLS) + "/../idl"; }
std::vector<std::string> stub_tables() {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(idl_dir())) {
    const std::string name = e.path().filename().string();
    if (name.size() == 19 && name.rfind("stubs-", 0) == 0 && name.substr(15) == ".idl") out.push_back(name);
  }
  std::sort(out.begin(), out.end());
  return out;
}

// The function numbers of a table's rows.
std::vector<int> table_numbers(const std::string& table) {
  std::vector<int> out;
  std::istringstream in(zvt::file_bytes(idl_dir() + "/" + table));
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] >= '0' && line[0] <= '9') out.push_back(std::stoi(line));
  std::sort(out.begin(), out.end());
  return out;
}

// Each stub table is a test of its own: its rows the engine runs, whose
// function's records the oracle packs. The oracle's request decoded into an
// argument record gives the stub its parameters (read where the records lay
// their members), the stub must send the oracle's bytes again, and its
// outputs with its status, laid out as the result record, must encode to
// the oracle's reply.
class StubTable : public ::testing::TestWithParam<std::string> {};

TEST_P(StubTable, RowsCarryTheOracleCall) {
  const std::vector<int> listed = table_numbers(GetParam());
  ASSERT_FALSE(listed.empty());
  const auto calls = oracle_calls(listed.front(), listed.back());
  ASSERT_FALSE(calls.empty());
  zel_gen_register_rows();  // the dispatch tables decode the oracle's requests
  stubengine::bind_release();
  int count = 0;
  const zel_stub_desc* rows = zel_stub_rows(&count);
  int carried = 0;
  std::vector<int> mismatched;
  std::vector<int> undecoded;
  const ::testing::TestResult& result = *::testing::UnitTest::GetInstance()->current_test_info()->result();
  for (int r = 0; r < count && result.total_part_count() < 40; ++r) {
    const zel_stub_desc& row = rows[r];
    if (!std::binary_search(listed.begin(), listed.end(), row.number)) continue;
    if ((row.flags & (ZEL_STUB_HAND | ZEL_STUB_PROC)) != 0 || row.zero >= 0) continue;
    // a freed array is the caller's own (ApplicationRows has it)
    if (row.free_array != 0) continue;
    // blocks and records are copies of API types, laid out as their types are:
    // blocks of doubles (uv pairs, points, boxes, matrices) lie as the record's
    // members do, names, lines and paths do not (ObjectRows has those)
    if (opaque_block(row.args)) continue;
    // registrations send indices of this process, not the oracle's
    if (std::strpbrk(row.args, "FGYQV") != nullptr) continue;
    // an optional block travels behind its absence flag (SimulationRows has it)
    if (std::strchr(row.args, 'O') != nullptr) continue;
    if (std::strstr(row.args, "eP") != nullptr) continue;
    // a message file is registered first: two calls (MessageStubs has them)
    if (row.msgfile > 0) continue;
    // two words set into a model item: its third word is no parameter (ReferenceUnitRows has them)
    if (row.number == 3168 || row.number == 3169) continue;
    // pixels counted by a word of the reply the caller is not given (AppearanceRows has them)
    if (row.number == 6695) continue;
    auto found = calls.find(row.number);
    if (found == calls.end() || found->second.first == "-" || found->second.second == "-") continue;
    SCOPED_TRACE(std::string(row.name) + " " + std::to_string(row.number));
    const std::vector<Slot> s = slots(row.args);
    // the argument record, decoded from the oracle's request
    alignas(8) unsigned char args[2384] = {};
    std::vector<char> request = stubengine::unhex(found->second.first);
    uint32_t used = 0;
    if (!request.empty() && !stubengine::marshal(api_args_dispatch, row.number, args, ZEL_XDR_DECODE, request.data(),
                                                   request.size(), &used)) {
      undecoded.push_back(row.number);
      release_request(row.number, args);
      continue;
    }
    // where each parameter lies in the argument and the result record
    std::vector<int> order = numbers(row.order);
    if (order.empty())
      for (size_t i = 0; i < s.size(); ++i)
        if (s[i].kind != 'Z' && s[i].kind != 'K' && (s[i].dir == 'i' || s[i].dir == 'x' || s[i].dir == 'y' || s[i].dir == 'c'))
          order.push_back(static_cast<int>(i));
    std::vector<size_t> in_at(s.size(), 0), out_at(s.size(), SIZE_MAX);
    size_t at = 0;
    for (int i : order) {
      at = up(at, slot_align(s[i]));
      in_at[i] = at;
      at += slot_size(s[i]);
    }
    const std::vector<uint32_t> in_members = members(row.number, 'A');
    if (in_members.size() == order.size())
      for (size_t k = 0; k < order.size(); ++k) in_at[order[k]] = in_members[k];
    // status:<k> counts 4-byte pointers: the status follows the outputs that lie before k there
    const std::vector<int> outputs = numbers(row.outputs);
    size_t before = 0;
    if (row.status != 0) {
      size_t end = 0;
      for (int i : outputs) {
        const size_t start = up(end, s[i].kind == 'P' ? 4 : slot_align(s[i]));
        if (start >= static_cast<size_t>(row.status)) break;
        end = start + (s[i].kind == 'P' ? 4 : slot_size(s[i]));
        ++before;
      }
    }
    size_t status_at = 0;
    size_t field = row.status != 0 ? 0 : 4;
    for (size_t k = 0; k < outputs.size(); ++k) {
      if (row.status != 0 && k == before) {
        status_at = up(field, 4);
        field = status_at + 4;
      }
      field = up(field, slot_align(s[outputs[k]]));
      out_at[outputs[k]] = field;
      field += slot_size(s[outputs[k]]);
    }
    if (row.status != 0 && before == outputs.size()) status_at = up(field, 4);
    std::vector<uint32_t> out_members = members(row.number, 'B');
    if (row.status != 0 && out_members.size() == outputs.size() + 1) status_at = out_members[before];
    out_members.erase(std::remove(out_members.begin(), out_members.end(), static_cast<uint32_t>(status_at)),
                      out_members.end());
    if (out_members.size() == outputs.size())
      for (size_t k = 0; k < outputs.size(); ++k) out_at[outputs[k]] = out_members[k];
    alignas(8) unsigned char outs[2056] = {};
    alignas(8) unsigned char kept[64][16] = {};
    std::vector<void*> pointers(s.size(), nullptr);
    std::vector<void*> params(s.size(), nullptr);
    for (size_t i = 0; i < s.size(); ++i) {
      if (s[i].dir == 'i' && (s[i].kind == 'I' || s[i].kind == 'D' || s[i].kind == 'P' || s[i].kind == 'U')) {
        params[i] = args + in_at[i];
        continue;
      }
      if (s[i].dir == 'i') {
        pointers[i] = s[i].kind == 'Z' ? nullptr : args + in_at[i];
      } else if (s[i].dir == 'c') {
        std::memcpy(kept[i], args + in_at[i], slot_size(s[i]));
        pointers[i] = kept[i];
      } else {
        pointers[i] = outs + out_at[i];
        if (s[i].dir == 'x' || s[i].dir == 'y') std::memcpy(outs + out_at[i], args + in_at[i], slot_size(s[i]));
      }
      params[i] = &pointers[i];
    }
    // A text parameter is cut to its field less the terminator: the oracle's
    // full-width values go out so cut (re-encoded by the record's routine).
    std::string want = found->second.first;
    bool cut = false;
    for (size_t i = 0; i < s.size(); ++i) {
      if (s[i].dir != 'i' || (s[i].kind != 'W' && s[i].kind != 'C')) continue;
      const size_t last = s[i].kind == 'W' ? in_at[i] + 2 * (s[i].size - 1) : in_at[i] + s[i].size - 1;
      std::memset(args + last, 0, s[i].kind == 'W' ? 2 : 1);
      cut = true;
    }
    if (cut) {
      std::vector<char> again(1 << 14);
      ASSERT_TRUE(stubengine::marshal(api_args_dispatch, row.number, args, ZEL_XDR_ENCODE, again.data(), again.size(),
                                      &used));
      want = stubengine::hex(again.data(), used);
    }
    stubengine::Seam seam;
    seam.reply = found->second.second;
    seam.sent = "-";
    int status = 0;
    {
      stubengine::OraclePeer peer(&seam);
      status = zel_stub_run(row, params.data());
    }
    bool same = seam.sent == want;
    // if-ok rows leave the outputs alone for another status: the reply's fields are not compared
    if ((row.flags & ZEL_STUB_IF_OK) != 0 && status != 0) {
      release_request(row.number, args);
      if (!same) mismatched.push_back(row.number);
      ++carried;
      continue;
    }
    // the outputs and the status laid out as the result record encode to the reply
    std::memcpy(outs + status_at, &status, sizeof status);
    std::vector<char> again(1 << 14);
    ASSERT_TRUE(stubengine::marshal(api_result_dispatch, row.number, outs, ZEL_XDR_ENCODE, again.data(), again.size(),
                                    &used));
    same = same && stubengine::hex(again.data(), used) == found->second.second;
    // what the decodes allocated: the request's members, the reply's outputs
    release_request(row.number, args);
    if (const zel_record_desc* d = record(row.number, 'B'); d != nullptr && out_members.size() == outputs.size()) {
      zel_xdr_record_free(outs, d);
    } else if (d == nullptr) {
      // a record the marshalling core writes by hand releases itself
      stubengine::marshal(api_result_dispatch, row.number, outs, ZEL_XDR_FREE, nullptr, 0, &used);
    }
    if (!same) {
      mismatched.push_back(row.number);
      std::printf("%s %d: sent %s want %s; outputs %s reply %s\n", row.name, row.number, seam.sent.c_str(),
                  want.c_str(), stubengine::hex(again.data(), used).c_str(), found->second.second.c_str());
    }
    ++carried;
  }
  EXPECT_GT(carried, 0);
  // status:<k> names a member by its 32-bit offset (1235: 164, after a
  // field of 81 characters, is the member after the record's path).
  EXPECT_EQ(mismatched, std::vector<int>{});
  // every oracle request gives the stub its parameters
  EXPECT_EQ(undecoded, std::vector<int>{});
  std::printf("%s: stub rows carried: %d\n", GetParam().c_str(), carried);
}

// A member of a generated record: where it starts, the bytes up to the next
// member (or the record's end), and the size of the API type a named
// record's routine fills (0 for the others).
struct Room {
  uint32_t offset;
  size_t room;
  size_t named;
};
std::vector<Room> rooms(int number, char direction) {
  std::vector<Room> out;
  for (int i = 0; i < zel_gen_row_count; ++i) {
    const zel_gen_row& r = zel_gen_rows[i];
    if (r.number != number || r.direction != direction || r.desc == nullptr) continue;
    for (uint32_t offset : members(number, direction)) {
      Room m{offset, r.size - offset, 0};
      for (uint32_t k = 0; k < r.desc->count; ++k) {
        const zel_field& f = r.desc->fields[k];
        if (f.offset > offset && f.op != ZEL_F_TERM && f.op != ZEL_F_COND && f.op != ZEL_F_GATE)
          m.room = std::min<size_t>(m.room, f.offset - offset);
        if (f.offset == offset && f.op == ZEL_F_NAMED) m.named = f.size;
      }
      out.push_back(m);
    }
  }
  return out;
}

// Every block a row copies whole into or out of a generated record fits the
// member it lands in, and is the size of the API type when that member is
// one (a record-size mismatch overruns the member or leaves part of it).
TEST(StubEngine, BlocksFitTheirMembers) {
  int count = 0;
  const zel_stub_desc* rows = zel_stub_rows(&count);
  std::vector<std::string> misfits;
  int checked = 0;
  for (int r = 0; r < count; ++r) {
    const zel_stub_desc& row = rows[r];
    if ((row.flags & ZEL_STUB_HAND) != 0) continue;
    const std::vector<Slot> s = slots(row.args);
    std::vector<int> order = numbers(row.order);
    if (order.empty())
      for (size_t i = 0; i < s.size(); ++i)
        if (s[i].kind != 'Z' && s[i].kind != 'K' && (s[i].dir == 'i' || s[i].dir == 'x' || s[i].dir == 'y' || s[i].dir == 'c'))
          order.push_back(static_cast<int>(i));
    const std::vector<Room> in = rooms(row.number, 'A');
    std::vector<std::pair<int, Room>> placed;
    if (in.size() == order.size())
      for (size_t k = 0; k < order.size(); ++k) placed.emplace_back(order[k], in[k]);
    // outputs: the status is the first member, or the one after the outputs before status:<k>
    std::vector<Room> out = rooms(row.number, 'B');
    const std::vector<int> outputs = numbers(row.outputs);
    if ((row.flags & ZEL_STUB_PROC) == 0 && out.size() == outputs.size() + 1) {
      size_t before = 0;
      size_t end = 0;
      for (int i : outputs) {
        if (row.status == 0) break;
        const size_t start = up(end, s[i].kind == 'P' ? 4 : slot_align(s[i]));
        if (start >= static_cast<size_t>(row.status)) break;
        end = start + (s[i].kind == 'P' ? 4 : slot_size(s[i]));
        ++before;
      }
      out.erase(out.begin() + static_cast<long>(before));
      for (size_t k = 0; k < outputs.size(); ++k) placed.emplace_back(outputs[k], out[k]);
    }
    for (const auto& [i, m] : placed) {
      if (s[i].kind != 'B') continue;
      ++checked;
      const size_t n = static_cast<size_t>(s[i].size);
      // a block of size 0 is a shared record copied as its member's type
      if (n == 0 && m.named != 0) continue;
      if (n > m.room || (m.named != 0 && n != m.named))
        misfits.push_back(std::string(row.name) + " " + std::to_string(i + 1) + ": " + std::to_string(n) + " in " +
                          std::to_string(m.room) + (m.named != 0 ? " of " + std::to_string(m.named) : ""));
    }
  }
  EXPECT_GT(checked, 100);
  std::printf("blocks checked against their members: %d\n", checked);
  // The API types these rows copy are smaller than the records the
  // marshalling fills: lines of 81 characters, names of 32 (units: an owner
  // and a name) and parameter values and ranges in fields of a path, print
  // options whose text the marshalling holds in place, curves whose union it
  // holds at its largest arm.
  const std::set<std::string> other_forms = {
      "162 in 520 of 520", "176 in 528 of 528", "184 in 536 of 536", "68 in 524 of 524", "68 in 528 of 524",
      "104 in 564 of 564", "104 in 568 of 564", "664 in 1120 of 1120"};
  std::vector<std::string> unexpected;
  for (const std::string& m : misfits)
    if (other_forms.count(m.substr(m.find(": ") + 2)) == 0) unexpected.push_back(m);
  EXPECT_EQ(unexpected, std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Each, StubTable, ::testing::ValuesIn(stub_tables()),
                         [](const ::testing::TestParamInfo<std::string>& table) {
                           std::string name = table.param.substr(0, 15);
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

}  // namespace stubsweep
