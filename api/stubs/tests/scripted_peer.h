// A peer below call_client that answers a script of replies packed by the
// interface table's oracle and keeps every request's bytes, for the stub
// tests that make more than one call.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "testkit/callable.h"
#include "coreservices/zelfunc.h"
#include "testkit/child.h"
#include "zelapi/zel_launcher_api.h"
#include "zelconn/zel_blocking.h"
#include "zelconn/zel_conn_table.h"
#include "zelconn/zel_engine.h"
#include "zelmarshal/zel_callback_registry.h"
#include "zelmarshal/zel_xdr.h"
#include "zelmarshal/zel_xdr_dispatch.h"
#include "zelmarshal/zel_xdr_records.h"
#include "zelstubs/zel_command_stubs.h"
#include "zelstubs/zel_session_start.h"
#include "zel_gen_stubs.h"
#include "testkit/tempdir.h"

// What the row tests share: the fill of every output a stub must leave
// alone, the script's mark of a call never made, and a refused pointer.
constexpr int32_t kUntouched = 0x5a5a5a5a;
constexpr const char* kNoCall = "-";
constexpr int kBad = ZEL_TK_BAD_INPUTS;

namespace scripted {

struct Script {
  std::vector<std::string> replies;  // hex, "-" not carried
  std::vector<int> functions;
  std::vector<std::string> sent;  // hex
};
inline Script* g_script = nullptr;

inline std::string hex(const char* bytes, size_t n) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    out += digits[static_cast<unsigned char>(bytes[i]) >> 4];
    out += digits[static_cast<unsigned char>(bytes[i]) & 15];
  }
  return out;
}

inline std::vector<char> unhex(const std::string& text) {
  std::vector<char> out;
  for (size_t i = 0; i + 1 < text.size(); i += 2)
    out.push_back(static_cast<char>(std::stoi(text.substr(i, 2), nullptr, 16)));
  return out;
}

inline bool marshal(zel_record_dispatch dispatch, int function, void* record, zel_xdr_dir op, char* bytes, size_t n,
             uint32_t* used) {
  char spare[4] = {};
  ZelXdrMemory x(n > 0 ? bytes : spare, static_cast<uint32_t>(n), op);
  const int ok = dispatch(x.stream(), record, function);
  *used = x.position();
  return ok != 0;
}

inline int scripted_peer(int function, void* arguments, zel_record_dispatch argument_dispatch, void* result,
                  zel_record_dispatch result_dispatch) {
  Script& s = *g_script;
  const size_t k = s.functions.size();
  s.functions.push_back(function);
  std::vector<char> request(1 << 12);
  uint32_t used = 0;
  if (!marshal(argument_dispatch, function, arguments, ZEL_XDR_ENCODE, request.data(), request.size(), &used)) {
    s.sent.push_back("ERR");
    return COM_SES_TRANSP_ERR;
  }
  s.sent.push_back(hex(request.data(), used));
  if (k >= s.replies.size() || s.replies[k] == "-") return COM_SES_TRANSP_ERR;
  std::vector<char> reply = unhex(s.replies[k]);
  if (!marshal(result_dispatch, function, result, ZEL_XDR_DECODE, reply.data(), reply.size(), &used) ||
      used != reply.size())
    return COM_SES_TRANSP_ERR;
  return COM_SES_SUCCESS;
}

// The script and the session's dispatch while it lives.
// A peer below call_client while it lives: the client's release bound, the
// session's dispatch of the records in the table, and the seam given.
class PeerSeam {
 public:
  explicit PeerSeam(call_client_seam seam) : entry_(get_rpc_table_entry16(0)), saved_(*entry_) {
    if (!zel_is_bound("get_cur_frnpgm_version"))
      zel_bind("get_cur_frnpgm_version", reinterpret_cast<zel_function>(&get_cur_frnpgm_version));
    entry_->api_args = api_args_dispatch;
    entry_->api_result = api_result_dispatch;
    set_call_client_seam(seam);
  }
  ~PeerSeam() {
    set_call_client_seam(nullptr);
    entry_->api_args = saved_.api_args;
    entry_->api_result = saved_.api_result;
  }
  PeerSeam(const PeerSeam&) = delete;
  PeerSeam& operator=(const PeerSeam&) = delete;

 private:
  rpc_table_entry* entry_;
  rpc_table_entry saved_;
};

class ScriptedPeer {
 public:
  explicit ScriptedPeer(Script* script) {
    g_script = script;
    zel_gen_register_rows();
  }
  ~ScriptedPeer() { g_script = nullptr; }
  ScriptedPeer(const ScriptedPeer&) = delete;
  ScriptedPeer& operator=(const ScriptedPeer&) = delete;

 private:
  PeerSeam seam_{scripted_peer};
};

// The oracle's bytes (hex) of records in the interface table's notation,
// one run for them all; "-" stays "-".
inline std::vector<std::string> oracle(const std::vector<std::pair<std::string, std::string>>& records) {
  std::string input;
  for (const auto& r : records)
    input += r.first + "\t" + r.second + "\t" + std::to_string(get_cur_frnpgm_version()) + "\n";
  const std::string batch =
      "import json, sys\n"
      "sys.path.insert(0, sys.argv[1])\n"
      "import oracle\n"
      "for line in sys.stdin:\n"
      "    record, values, release = line.rstrip('\\n').split('\\t')\n"
      "    print(oracle.encode(record, json.loads(values), int(release)).hex() if record != '-' else '-')\n";
  const zvt::ChildResult run = zvt::run_child({ZELSTUBS_PYTHON, "-B", "-c", batch, ZELSTUBS_TOOLS}, {}, input);
  EXPECT_TRUE(run.err.empty()) << run.err;
  std::vector<std::string> packed;
  std::istringstream out(run.out);
  for (std::string line; std::getline(out, line);) packed.push_back(line);
  EXPECT_EQ(packed.size(), records.size());
  packed.resize(records.size());
  return packed;
}

// A unit or unit system as the caller holds it: the owner and a name of 32.
struct Unit {
  uint32_t owner;
  char16_t name[32];
};
static_assert(sizeof(Unit) == 68);

// A component path of two ids, and its value in the oracle's notation.
inline ZelAsmcomppath component_path() {
  ZelAsmcomppath p{};
  p.owner = 7;
  p.table_num = 2;
  p.comp_id_table[0] = 10;
  p.comp_id_table[1] = 11;
  return p;
}
inline const std::string kComponentPath =
    "[7, 2, [10, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]]";

// The client's release for the life of one case.
class AtRelease {
 public:
  explicit AtRelease(int release) : saved_(set_cur_frnpgm_version(release)) {}
  ~AtRelease() { set_cur_frnpgm_version(saved_); }
  AtRelease(const AtRelease&) = delete;
  AtRelease& operator=(const AtRelease&) = delete;

 private:
  int saved_;
};

// Number and name of every row of a stub table.
inline std::vector<std::pair<int, std::string>> table_rows(const char* file) {
  std::vector<std::pair<int, std::string>> out;
  std::istringstream in(zvt::file_bytes(std::string(ZELSTUBS_TOOLS) + "/../idl/" + file));
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream cols(line);
    std::string n, name;
    std::getline(cols, n, '\t');
    std::getline(cols, name, '\t');
    out.emplace_back(std::stoi(n), name);
  }
  return out;
}

// Releases what a reply allocated in a result record of the status and one
// pointer (a text, a list), as the caller's free would.
inline void release_pointer_result(int number, void* pointer) {
  struct {
    int32_t status;
    void* pointer;
  } record{0, pointer};
  api_result_dispatch(zel_xdr_free_stream(), &record, number);
}

// A local loader of text files for zel_set_text_file_loader: counts its
// calls, keeps the last file with its kind ("name#7") and answers
// g_load_answer.
inline int g_loads = 0;
inline int g_load_answer = 0;
inline std::u16string g_loaded;
inline int counting_loader(const char16_t* file, int kind) {
  ++g_loads;
  g_loaded = std::u16string(file) + u"#" + static_cast<char16_t>(u'0' + kind);
  return g_load_answer;
}

// The client's resource directory as narrow text.
inline std::string resource_dir() {
  std::string dir;
  for (const char16_t* p = get_frnpgm_resource_dir(); p != nullptr && *p != 0; ++p) dir += static_cast<char>(*p);
  return dir;
}

// One call below call_client answered by reply: the request's bytes ("-":
// nothing sent) and the status.
inline std::pair<std::string, int> carry(const std::string& reply, const zvt::Callable<int()>& call) {
  Script script;
  script.replies = {reply};
  int got = 0;
  {
    ScriptedPeer peer(&script);
    got = call();
  }
  return {script.sent.empty() ? "-" : script.sent[0], got};
}

// Registrations held in the counted table.
inline int counted_uses() {
  int uses = 0;
  for (int i = 0; callback_registry_counted(i) != nullptr; ++i) uses += callback_registry_counted(i)->use_count;
  return uses;
}

// The counted slot in use holding fn with data, -1 when none does.
inline int counted_slot(void* fn, void* data) {
  for (int i = 0; callback_registry_counted(i) != nullptr; ++i) {
    const callback_registry_entry& e = *callback_registry_counted(i);
    if (e.function == fn && e.user_data == data && e.use_count > 0) return i;
  }
  return -1;
}

// Whether n bytes at p all still hold the 0x5a a case's variables start with.
inline bool untouched_bytes(const void* p, size_t n) {
  const auto* b = static_cast<const unsigned char*>(p);
  for (size_t i = 0; i < n; ++i)
    if (b[i] != 0x5a) return false;
  return true;
}

// One stub call of a table test: the request and the reply in the oracle's
// notation with their values, the status wanted and what the outputs hold.
template <class Vars>
struct RowCase {
  const char* what;
  zvt::Callable<int(Vars&)> call;
  const char* args;  // "-" when nothing is sent, "none" for an empty record
  std::string args_values;
  const char* reply;  // "-" when the call is not carried
  std::string reply_values;
  int want;
  zvt::Callable<void(Vars&)> expect;
};

// The blocking state the session saw during the last call made through
// call_blocking (-1: no call reached it).
inline int g_blocking_during = -1;
inline int blocking_peer(int function, void* arguments, zel_record_dispatch argument_dispatch, void* result,
                         zel_record_dispatch result_dispatch) {
  g_blocking_during = blocking_call_value();
  return scripted_peer(function, arguments, argument_dispatch, result, result_dispatch);
}

// Makes one call against script, noting the blocking state during it; answers
// what the call returned.
template <class Call>
int call_blocking(Script& script, Call call) {
  g_script = &script;
  g_blocking_during = -1;
  int got = 0;
  {
    PeerSeam seam(blocking_peer);
    zel_gen_register_rows();
    got = call();
  }
  g_script = nullptr;
  return got;
}

// What a blocking row's call left: marked blocking while the peer ran and
// unmarked after it when a request was sent (the state-change hook saw the
// flag go to 0, then back to 1), nothing marked when none was.
inline void expect_blocking_bracket(bool sent, const std::vector<int>& changes) {
  EXPECT_EQ(g_blocking_during, sent ? 1 : -1);
  EXPECT_EQ(changes, sent ? std::vector<int>({0, 1}) : std::vector<int>{});
  EXPECT_EQ(blocking_call_value(), 0);
  EXPECT_EQ(blocking_flag(), 1);
}

// Carries each case below call_client: the request judged by the oracle's
// bytes ("-": nothing sent, "none": an empty request), the oracle's reply
// decoded into the outputs. A case has what, call(Vars&), args, args_values,
// reply, reply_values, want and expect(Vars&).
template <class Vars, class Case>
void run_cases(const std::vector<Case>& cases) {
  std::vector<std::pair<std::string, std::string>> records;
  for (const Case& c : cases) {
    records.emplace_back(std::string(c.args) == "none" ? "-" : c.args, c.args_values);
    records.emplace_back(c.reply, c.reply_values);
  }
  const std::vector<std::string> bytes = oracle(records);
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.what);
    Script script;
    script.replies = {bytes[2 * i + 1]};
    Vars v;
    int got = 0;
    {
      ScriptedPeer peer(&script);
      got = c.call(v);
    }
    EXPECT_EQ(got, c.want);
    const std::string args = c.args;
    EXPECT_EQ(script.sent, args == "-"      ? std::vector<std::string>{}
                           : args == "none" ? std::vector<std::string>{""}
                                            : std::vector<std::string>{bytes[2 * i]});
    c.expect(v);
  }
}

// One call a script answers: the request in the oracle's notation (null: the
// stub reserves no record) and the reply ("-": not carried).
struct Exchange {
  int function;
  const char* request;
  std::string request_values;
  const char* reply;
  std::string reply_values;
};

// What one case of a table must send and the replies its peer gives.
struct Expected {
  Script script;
  std::vector<std::string> sent;
  std::vector<int> functions;
};

// The calls of every case of a table (each Case holds `calls`), packed by
// the oracle in one run.
template <typename Case>
std::vector<Expected> expected_calls(const std::vector<Case>& cases) {
  std::vector<std::pair<std::string, std::string>> records;
  for (const Case& c : cases)
    for (const Exchange& e : c.calls) {
      records.emplace_back(e.request != nullptr ? e.request : "none", e.request != nullptr ? e.request_values : "[]");
      records.emplace_back(e.reply, e.reply_values);
    }
  const std::vector<std::string> bytes = oracle(records);
  std::vector<Expected> out;
  size_t at = 0;
  for (const Case& c : cases) {
    Expected& x = out.emplace_back();
    for (const Exchange& e : c.calls) {
      x.sent.push_back(bytes[at++]);
      x.script.replies.push_back(bytes[at++]);
      x.functions.push_back(e.function);
    }
  }
  return out;
}

// A stub call of a table whose cases make calls of their own: the calls the
// peer answers, the call, the status wanted and what to check after it.
struct CallCase {
  const char* what;
  std::vector<Exchange> calls;
  zvt::Callable<int()> run;
  int want;
  zvt::Callable<void()> after;
};

// Runs each case against its script: every request judged by the oracle's
// bytes, the functions called in order.
inline void run_call_cases(const std::vector<CallCase>& cases) {
  std::vector<Expected> expected = expected_calls(cases);
  for (size_t n = 0; n < cases.size(); ++n) {
    const CallCase& c = cases[n];
    Expected& x = expected[n];
    SCOPED_TRACE(c.what);
    int got = 0;
    {
      ScriptedPeer peer(&x.script);
      got = c.run();
    }
    EXPECT_EQ(got, c.want);
    EXPECT_EQ(x.script.functions, x.functions);
    EXPECT_EQ(x.script.sent, x.sent);
    if (c.after) c.after();
  }
}

// Releases what a reply left in the caller's variables, as the caller's free
// functions would: the members of the function's result record.
template <class Out>
void release_result(Out record, int function) {
  api_result_dispatch(zel_xdr_free_stream(), &record, function);
}

// Array frees of arrays of handles: each frees the caller's array after a
// carried call whatever the status, through its own copy (the caller's
// variable keeps the old address); after -11 the array is still the
// caller's (freed here: a second free would fault, a missing one leak).
template <class ArrayAlloc, class ArrayFree>
void expect_arrays_freed_after_the_call(const std::vector<std::pair<int, int (*)(const void*)>>& frees,
                                        ArrayAlloc array_alloc, ArrayFree array_free) {
  const std::vector<std::string> bytes = oracle({{"array(handle)", "[[5, 6]]"}, {"enum", "[-4]"}});
  for (const auto& [function, free_clnt] : frees) {
    for (const std::string& reply : {bytes[1], std::string("-")}) {
      SCOPED_TRACE(std::to_string(function) + " " + reply);
      void* handles = nullptr;
      ASSERT_EQ(array_alloc(2, 4, 1, &handles), 0);
      static_cast<uint32_t*>(handles)[0] = 5;
      static_cast<uint32_t*>(handles)[1] = 6;
      void* const held = handles;
      Script script;
      script.replies = {reply};
      int got = 0;
      {
        ScriptedPeer peer(&script);
        got = free_clnt(handles);
      }
      EXPECT_EQ(script.functions, std::vector<int>{function});
      EXPECT_EQ(script.sent, std::vector<std::string>{bytes[0]});
      EXPECT_EQ(handles, held);
      EXPECT_EQ(got, reply == "-" ? ZEL_TK_COMM_ERROR : -4);
      if (reply == "-") {
        EXPECT_EQ(array_free(&handles), 0);
      }
    }
  }
}

// An array whose header no longer marks it as one travels as none; its
// release after the carried call fails: -1.
inline void expect_unreleasable_array_fails(int (*free_clnt)(const void*)) {
  const std::vector<std::string> bytes = oracle({{"array(handle)", "[null]"}, {"status", "[0]"}});
  alignas(8) unsigned char forged[16] = {2, 0, 0, 0, 'X', 1, 4, 0, 5, 0, 0, 0, 6, 0, 0, 0};
  EXPECT_EQ(carry(bytes[1], [&] { return free_clnt(forged + 8); }),
            std::make_pair(bytes[0], static_cast<int>(ZEL_TK_GENERAL_ERROR)));
}

}  // namespace scripted
