// The message-file stubs and the rows that register a message file first,
// carried below call_client: the peer's place is taken by a script of
// replies packed by the interface table's oracle, and every request is
// compared with the oracle's bytes. LeakSanitizer sees a format text that is
// not released.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "coreservices/zelfunc.h"
#include "testkit/child.h"
#include "zelapi/zel_launcher_api.h"
#include "zelconn/zel_conn_table.h"
#include "zelconn/zel_engine.h"
#include "zelmarshal/zel_xdr_dispatch.h"
#include "zel_gen_stubs.h"
#include "zel_stub_clnt.h"
#include "zelstubs/zel_message_stubs.h"

namespace msgstubs {

constexpr int kFileKnown = -5;  // ZEL_TK_E_FOUND

// One call the script answers: "-" leaves it not carried.
struct Exchange {
  int function;
  const char* request;  // oracle notation of the argument record
  std::string request_values;
  const char* reply;  // oracle notation of the result record, "-" not carried
  std::string reply_values;
};

struct Script {
  std::vector<std::string> replies;  // hex, "-" not carried
  std::vector<int> functions;
  std::vector<std::string> sent;  // hex
};
Script* g_script = nullptr;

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
  for (size_t i = 0; i + 1 < text.size(); i += 2)
    out.push_back(static_cast<char>(std::stoi(text.substr(i, 2), nullptr, 16)));
  return out;
}

bool marshal(zel_record_dispatch dispatch, int function, void* record, xdr_op op, char* bytes, size_t n,
             u_int* used) {
  char spare[4] = {};
  XDR x{};
  xdrmem_create(&x, n > 0 ? bytes : spare, static_cast<u_int>(n), op);
  const int ok = dispatch(&x, record, function);
  *used = xdr_getpos(&x);
  xdr_destroy(&x);
  return ok != 0;
}

int scripted_peer(int function, void* arguments, zel_record_dispatch argument_dispatch, void* result,
                  zel_record_dispatch result_dispatch) {
  Script& s = *g_script;
  const size_t k = s.functions.size();
  s.functions.push_back(function);
  std::vector<char> request(1 << 12);
  u_int used = 0;
  if (!marshal(argument_dispatch, function, arguments, XDR_ENCODE, request.data(), request.size(), &used)) {
    s.sent.push_back("ERR");
    return COM_SES_TRANSP_ERR;
  }
  s.sent.push_back(hex(request.data(), used));
  if (k >= s.replies.size() || s.replies[k] == "-") return COM_SES_TRANSP_ERR;
  std::vector<char> reply = unhex(s.replies[k]);
  if (!marshal(result_dispatch, function, result, XDR_DECODE, reply.data(), reply.size(), &used) ||
      used != reply.size())
    return COM_SES_TRANSP_ERR;
  return COM_SES_SUCCESS;
}

// The script and the session's dispatch while it lives.
class ScriptedPeer {
 public:
  explicit ScriptedPeer(Script* script) : entry_(get_rpc_table_entry16(0)), saved_(*entry_) {
    g_script = script;
    if (!zel_is_bound("get_cur_frnpgm_version"))
      zel_bind("get_cur_frnpgm_version", reinterpret_cast<zel_function>(&get_cur_frnpgm_version));
    zel_gen_register_rows();
    entry_->api_args = api_args_dispatch;
    entry_->api_result = api_result_dispatch;
    set_call_client_seam(scripted_peer);
  }
  ~ScriptedPeer() {
    set_call_client_seam(nullptr);
    entry_->api_args = saved_.api_args;
    entry_->api_result = saved_.api_result;
    g_script = nullptr;
  }
  ScriptedPeer(const ScriptedPeer&) = delete;
  ScriptedPeer& operator=(const ScriptedPeer&) = delete;

 private:
  rpc_table_entry* entry_;
  rpc_table_entry saved_;
};

// The oracle's bytes (hex) of records in the interface table's notation,
// one run for them all; "-" stays "-".
std::vector<std::string> oracle(const std::vector<std::pair<std::string, std::string>>& records) {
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

constexpr const char* kFindArgs = "string";
constexpr const char* kFindReply = "xdr_msg_find_out";
constexpr const char* kAddArgs = "wstr, int, xdr_ZelAnnotationReference";
const std::string kKey = R"(["menu_title"])";
const std::string kFile = R"(["menus.txt", 0, [0, 0]])";

Exchange find(const char* reply, const std::string& values) { return {200, kFindArgs, kKey, reply, values}; }
Exchange add(const char* reply, const std::string& values) { return {215, kAddArgs, kFile, reply, values}; }

struct Case {
  const char* what;
  std::vector<Exchange> calls;
  int want;
  int count;                  // the table's count afterwards, -1: untouched
  std::vector<int> types;     // the first types afterwards
};

TEST(MessageStubs, FindAsksRegistersAndScans) {
  const std::vector<Case> cases = {
      {"known key: one call, nothing registered, %0w then %1d",
       {find("xdr_msg_find_out", R"([7, "%0w %1d"])")}, 0, 2, {3, 1}},
      {"class marker, doubled and Q signs, every type",
       {find("xdr_msg_find_out", R"([28, "%CE%3s %% %Q %1e %0d %2W"])")}, 0, 4, {1, 2, 3, 4}},
      {"unknown key: registered, asked again",
       {find("xdr_msg_find_out", "[0]"), add("int", "[0]"), find("xdr_msg_find_out", R"([3, "%0g"])")}, 0, 1, {2}},
      {"registered already (-5) is returned, no second call",
       {find("xdr_msg_find_out", "[0]"), add("int", "[105]")}, kFileKnown, -1, {}},
      {"registration cannot open the file: -24, no second call",
       {find("xdr_msg_find_out", "[0]"), add("int", "[9]")}, -24, -1, {}},
      {"still unknown after the registration: -28",
       {find("xdr_msg_find_out", "[0]"), add("int", "[0]"), find("xdr_msg_find_out", "[0]")}, -28, -1, {}},
      {"an empty text first, then an empty text again: -29",
       {find("xdr_msg_find_out", R"([3, ""])"), add("int", "[0]"), find("xdr_msg_find_out", R"([3, ""])")}, -29,
       -1, {}},
      {"a sign without an index: -30, the text released",
       {find("xdr_msg_find_out", R"([6, "50% of"])")}, -30, -1, {}},
      {"an index at the end of the text: -30",
       {find("xdr_msg_find_out", R"([3, "a%1"])")}, -30, -1, {}},
      {"first call not carried: -11",
       {find("-", "")}, ZEL_TK_COMM_ERROR, -1, {}},
      {"second call not carried: -11",
       {find("xdr_msg_find_out", "[0]"), add("int", "[0]"), find("-", "")}, ZEL_TK_COMM_ERROR, -1, {}},
      {"registration not carried: -11",
       {find("xdr_msg_find_out", "[0]"), add("-", "")}, ZEL_TK_COMM_ERROR, -1, {}},
  };
  std::vector<std::pair<std::string, std::string>> records;
  for (const Case& c : cases)
    for (const Exchange& e : c.calls) {
      records.emplace_back(e.request, e.request_values);
      records.emplace_back(e.reply, e.reply_values);
    }
  const std::vector<std::string> bytes = oracle(records);
  size_t at = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Script script;
    std::vector<std::string> want_sent;
    std::vector<int> want_functions;
    for (const Exchange& e : c.calls) {
      want_sent.push_back(bytes[at++]);
      script.replies.push_back(bytes[at++]);
      want_functions.push_back(e.function);
    }
    zel_msg_arg_table table;
    std::memset(&table, 0x5a, sizeof table);
    int got = 0;
    {
      ScriptedPeer peer(&script);
      got = msg_find(u"menus.txt", "menu_title", &table);
    }
    EXPECT_EQ(got, c.want);
    EXPECT_EQ(script.functions, want_functions);
    EXPECT_EQ(script.sent, want_sent);
    if (c.count < 0) {
      if (c.want != -30) {
        EXPECT_EQ(table.count, 0x5a5a5a5a);
      }
      continue;
    }
    EXPECT_EQ(table.count, c.count);
    for (size_t i = 0; i < c.types.size(); ++i) EXPECT_EQ(table.args[i].type, c.types[i]) << i;
    for (int i = c.count; i < 10; ++i) {
      EXPECT_EQ(table.args[i].type, 0) << i;
      EXPECT_EQ(table.args[i].value, 0) << i;
    }
  }
}

// The session's code for the file, mapped; the name travels with the flag 0.
TEST(MessageStubs, AddfileMapsTheSessionsCode) {
  const struct {
    const char* reply;
    const char* values;
    int want;
  } cases[] = {{"int", "[0]", 0},   {"int", "[4]", -4},   {"int", "[9]", -24},
               {"int", "[105]", -5}, {"int", "[77]", -1}, {"-", "", ZEL_TK_COMM_ERROR}};
  std::vector<std::pair<std::string, std::string>> records;
  for (const auto& c : cases) {
    records.emplace_back(kAddArgs, R"(["msg_user.txt", 0, [0, 0]])");
    records.emplace_back(c.reply, c.values);
  }
  const std::vector<std::string> bytes = oracle(records);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].values);
    Script script;
    script.replies = {bytes[2 * i + 1]};
    int got = 0;
    {
      ScriptedPeer peer(&script);
      got = msg_addfile_clnt(u"msg_user.txt");
    }
    EXPECT_EQ(got, cases[i].want);
    EXPECT_EQ(script.functions, std::vector<int>{215});
    EXPECT_EQ(script.sent, std::vector<std::string>{bytes[2 * i]});
  }
}

// A row that names a message file registers it after its checks and before
// its own call; any answer but 0 and -5 ends the stub there.
TEST(MessageStubs, RowsRegisterTheirMessageFileFirst) {
  const std::string menu = R"(["File", "Tools", "help", 1, "menu.txt"])";
  const struct {
    const char* what;
    const char* registration;  // the reply to 215, "" when nothing is sent
    bool second;               // the row's own call follows
    int want;
  } cases[] = {{"registered now", "[0]", true, 3},
               {"registered already", "[105]", true, 3},
               {"not found", "[4]", false, -4},
               {"cannot open", "[9]", false, -24},
               {"null file name: -2 before anything", "", false, ZEL_TK_BAD_INPUTS}};
  const std::vector<std::string> bytes =
      oracle({{kAddArgs, R"(["menu.txt", 0, [0, 0]])"}, {"xdr_ZelMenubarMenuAdd_in", menu}, {"enum", "[3]"},
              {"int", "[0]"}, {"int", "[105]"}, {"int", "[4]"}, {"int", "[9]"}});
  const std::string registrations[] = {bytes[3], bytes[4], bytes[5], bytes[6]};
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(c.what);
    const bool named = *c.registration != '\0';
    Script script;
    if (named) script.replies = {registrations[i], bytes[2]};
    int got = 0;
    {
      ScriptedPeer peer(&script);
      got = ZelMenubarMenuAdd_clnt("File", "Tools", "help", 1, named ? u"menu.txt" : nullptr);
    }
    EXPECT_EQ(got, c.want);
    std::vector<int> functions;
    std::vector<std::string> sent;
    if (named) {
      functions.push_back(215);
      sent.push_back(bytes[0]);
    }
    if (c.second) {
      functions.push_back(1487);
      sent.push_back(bytes[1]);
    }
    EXPECT_EQ(script.functions, functions);
    EXPECT_EQ(script.sent, sent);
  }
}

}  // namespace msgstubs

namespace msgstubs {

// The other menu rows that name a message file: their hand-written records
// carry the texts in their buffers and the command by its pointer.
TEST(MessageStubs, MenuRowsSendTheirRecords) {
  const struct {
    int number;
    const char* record;
    const char* values;
    std::function<int()> call;
  } cases[] = {
      {1488, "xdr_ZelMenubarmenuMenuAdd_in", R"(["File", "Recent", "Recent files", "recent_cmd", 2, "m.txt"])",
       [] { return ZelMenubarmenuMenuAdd_clnt("File", "Recent", "Recent files", "recent_cmd", 2, u"m.txt"); }},
      {1459, "xdr_ZelMenubarmenuPushbuttonAdd_in",
       R"(["File", "Print", "Print it", "Prints the model", "print_cmd", 1, 77, "m.txt"])",
       [] {
         return ZelMenubarmenuPushbuttonAdd_clnt("File", "Print", "Print it", "Prints the model", "print_cmd", 1, 77,
                                                 u"m.txt");
       }},
      {1489, "xdr_ZelMenubarmenuChkbuttonAdd_in",
       R"(["View", "Grid", "Show grid", "Shows the grid", "grid_cmd", 0, 78, "m.txt"])",
       [] {
         return ZelMenubarmenuChkbuttonAdd_clnt("View", "Grid", "Show grid", "Shows the grid", "grid_cmd", 0, 78,
                                                u"m.txt");
       }},
  };
  std::vector<std::pair<std::string, std::string>> records = {{kAddArgs, R"(["m.txt", 0, [0, 0]])"},
                                                              {"int", "[105]"}, {"enum", "[0]"}};
  for (const auto& c : cases) records.emplace_back(c.record, c.values);
  const std::vector<std::string> bytes = oracle(records);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].number);
    Script script;
    script.replies = {bytes[1], bytes[2]};
    int got = -99;
    {
      ScriptedPeer peer(&script);
      got = cases[i].call();
    }
    EXPECT_EQ(got, 0);
    EXPECT_EQ(script.functions, (std::vector<int>{215, cases[i].number}));
    EXPECT_EQ(script.sent, (std::vector<std::string>{bytes[0], bytes[3 + i]}));
  }
}

}  // namespace msgstubs
