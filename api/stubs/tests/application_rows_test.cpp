// Rows of the model, drawing and application functions: optional inputs and
// outputs, pointers refused when null, blocking calls, a message file
// registered first, an array freed after the call, and the two stubs written
// by hand (a command's icon, a component's position). Each call is carried
// below call_client and judged by the oracle's bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "testkit/callable.h"
#include "zelapi/zel_launcher_api.h"
#include "zelconn/zel_blocking.h"
#include "zelmarshal/zel_xdr.h"
#include "zelmarshal/zel_xdr_composite.h"
#include "zelmarshal/zel_xdr_records.h"
#include "zelmarshal/zel_xdr_stream.h"
#include "zel_stub_clnt.h"
#include "zelstubs/zel_command_stubs.h"
#include "zelstubs/zel_session_start.h"
#include "scripted_peer.h"

// The local array entries (zelapi/zel_local.h, whose status names the
// launcher's header declares as well).
int ZelArrayAlloc(int count, int size, int growth, void** out);
int ZelArrayFree(void** array);

namespace approws {

constexpr char16_t kUntouchedChar = 0x5a5a;
constexpr int kFileKnown = -5;  // ZEL_TK_E_FOUND
const std::string kPath = "[7, 2, [10, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]]";

struct Vars {
  Vars() {
    std::memset(this, 0x5a, sizeof *this);
    path.owner = 7;
    path.table_num = 2;
    for (int i = 0; i < 25; ++i) path.comp_id_table[i] = i < 2 ? 10 + i : 0;
    std::memset(&fam, 0, sizeof fam);
    fam.name[0] = u'F';
    fam.owner = {1, 2, 3};
    item = {5, 6, 7};
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) mat[r][c] = r == c ? 1.0 : 0.0;
  }
  ZelAsmcomppath path;
  ZelFaminstance fam;
  ZelModelitem item;
  ZelImportSource source;
  double mat[4][4];
  int32_t out_int;
  int32_t out_int2;
  double pt[3];
  char16_t dir[260];
  char16_t after_dir;
};

struct Case {
  const char* what;
  zvt::Callable<int(Vars&)> call;
  std::vector<scripted::Exchange> calls;  // what travels, in order; none: nothing sent
  int want;
  zvt::Callable<void(const Vars&)> expect;
};

void nothing(const Vars&) {}

scripted::Exchange one(int function, const char* args, std::string values, const char* reply,
                       std::string reply_values) {
  return {function, args, std::move(values), reply, std::move(reply_values)};
}

// The icon's record: the handle, the name, the application's resource directory.
std::string icon_record(const char* name) {
  std::string dir;
  for (const char16_t* p = get_frnpgm_resource_dir(); p != nullptr && *p != 0; ++p) dir += static_cast<char>(*p);
  return "[4, [\"" + std::string(name) + "\"], \"" + dir + "\"]";
}

TEST(ApplicationRows, OptionalRefusedBlockingAndServices) {
  const std::vector<Case> cases = {
      {"directory chooser: null name and path travel empty, the whole path buffer returned",
       [](Vars& v) { return ZelDirectoryChoose_clnt(nullptr, nullptr, nullptr, nullptr, v.dir); },
       {one(2533, "wtext, array(wtext), array(wtext), wtext", R"(["", null, null, ""])", "enum, wtext",
            R"([0, "/home/models"])")},
       0,
       [](const Vars& v) {
         EXPECT_EQ(std::u16string(v.dir), u"/home/models");
         EXPECT_EQ(v.dir[259], 0);
         EXPECT_EQ(v.after_dir, kUntouchedChar);
       }},
      {"directory chooser without a path buffer: -2, nothing sent",
       [](Vars&) { return ZelDirectoryChoose_clnt(u"Pick", nullptr, nullptr, u"/", nullptr); }, {},
       ZEL_TK_BAD_INPUTS, nothing},
      {"background view of a null second handle: -2, nothing sent",
       [](Vars& v) { return ZelDrawingViewIsBackground_clnt(3, 0, &v.out_int); }, {}, ZEL_TK_BAD_INPUTS, nothing},
      {"plate distances with every output null: called",
       [](Vars& v) { return ZelHullplateThickOrientDistGet_clnt(&v.path, nullptr, nullptr, nullptr, nullptr); },
       {one(2738, "compath", "[" + kPath + "]", "enum, double, vector(double, 3), double, double",
            "[-4, 1.5, [1, 2, 3], 2.5, 3.5]")},
       -4, nothing},
      {"plate distances: the point alone",
       [](Vars& v) { return ZelHullplateThickOrientDistGet_clnt(&v.path, nullptr, v.pt, nullptr, nullptr); },
       {one(2738, "compath", "[" + kPath + "]", "enum, double, vector(double, 3), double, double",
            "[0, 1.5, [1, 2, 3], 2.5, 3.5]")},
       0,
       [](const Vars& v) {
         EXPECT_EQ(v.pt[0], 1.0);
         EXPECT_EQ(v.pt[2], 3.0);
       }},
      {"library loaded: only the required handle written",
       [](Vars& v) { return ZelToolkitDllLoad_clnt(u"app", "/a/b.so", "/a", 1, &v.out_int, nullptr, nullptr); },
       {one(2615, "wtext, xdr_char_str_transcode, xdr_char_str_transcode, enum", R"(["app", ["/a/b.so"], ["/a"], 1])",
            "enum, handle, enum, wtext", R"([0, 9, 2, "ok"])")},
       0, [](const Vars& v) { EXPECT_EQ(v.out_int, 9); }},
      {"library load without the handle's address: -2, nothing sent",
       [](Vars& v) { return ZelToolkitDllLoad_clnt(u"app", "/a/b.so", "/a", 1, nullptr, &v.out_int, v.dir); }, {},
       ZEL_TK_BAD_INPUTS, nothing},
      {"family instance into a null address: called, nothing written",
       [](Vars& v) { return ZelFaminstanceIsVerified_clnt(&v.fam, nullptr); },
       {one(2552, "xdr_ZelFaminstance", R"(["F", [1, 2, 3]])", "enum, enum", "[0, 1]")}, 0, nothing},
      {"command designated: its message file known already (-5), the call made",
       [](Vars&) { return ZelCmdDesignate_clnt(4, "label", "help", "desc", u"cmd.txt"); },
       {one(215, "wstr, int, xdr_ZelAnnotationReference", R"(["cmd.txt", 0, [0, 0]])", "int", "[105]"),
        one(2576, "handle, xdr_char_str_transcode, xdr_char_str_transcode, xdr_char_str_transcode, wtext",
            R"([4, ["label"], ["help"], ["desc"], "cmd.txt"])", "enum", "[0]")},
       0, nothing},
      {"command designated: a registration that cannot open the file ends it (-24)",
       [](Vars&) { return ZelCmdDesignate_clnt(4, "label", "help", "desc", u"cmd.txt"); },
       {one(215, "wstr, int, xdr_ZelAnnotationReference", R"(["cmd.txt", 0, [0, 0]])", "int", "[9]")}, -24,
       nothing},
      {"command icon of a null name: -2, nothing loaded or sent",
       [](Vars&) { return ZelCmdIconSet_clnt(4, nullptr); }, {}, ZEL_TK_BAD_INPUTS, nothing},
      {"command icon: the name and the resource directory",
       [](Vars&) { return ZelCmdIconSet_clnt(4, "icon.png"); },
       {one(2577, "handle, xdr_char_str_transcode, [>252002450: wchar[260]]", icon_record("icon.png"), "enum",
            "[-4]")},
       -4, nothing},
      {"command icon of 82 characters: -2, nothing loaded or sent",
       [](Vars&) { return ZelCmdIconSet_clnt(4, std::string(82, 'i').c_str()); }, {}, ZEL_TK_BAD_INPUTS, nothing},
      {"type-50 surface: the whole import source handed over, its file name the caller's",
       [](Vars& v) { return ZelBsplinesrfType50Create_clnt(&v.item, &v.item, &v.item, &v.source); },
       {one(2519, "item, item, item", "[[5, 6, 7], [5, 6, 7], [5, 6, 7]]", "enum, xdr_ZelImportSource",
            R"([0, [2, "srf.igs"]])")},
       0,
       [](const Vars& v) {
         EXPECT_EQ(v.source.type, 2);
         EXPECT_EQ(v.source.data, nullptr);
         ZelImportSource held{};
         std::memset(&held.file, 0x5a, sizeof held.file);
         ASSERT_NE(v.source.file, held.file) << "the file name stayed behind";
         EXPECT_EQ(std::u16string(v.source.file), u"srf.igs");
         held = v.source;
         xdr_ZelImportSource(zel_xdr_free_stream(), &held);
       }},
      {"component position: the path's room left empty",
       [](Vars& v) { return ZelAsmcompPositionSet_clnt(&v.path, &v.item, v.mat); },
       {one(2560, "pointer(compath), item, matrix",
            "[" + kPath + ", [5, 6, 7], [[1, 0, 0, 0], [0, 1, 0, 0], [0, 0, 1, 0], [0, 0, 0, 1]]]", "enum", "[0]")},
       0, nothing},
      {"component position of a null item: -2, nothing sent",
       [](Vars& v) { return ZelAsmcompPositionSet_clnt(&v.path, nullptr, v.mat); }, {}, ZEL_TK_BAD_INPUTS, nothing},
  };
  std::vector<scripted::Expected> expected = scripted::expected_calls(cases);
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    scripted::Expected& x = expected[i];
    SCOPED_TRACE(c.what);
    Vars v;
    int got = 0;
    {
      scripted::ScriptedPeer peer(&x.script);
      got = c.call(v);
    }
    EXPECT_EQ(got, c.want);
    EXPECT_EQ(x.script.functions, x.functions);
    EXPECT_EQ(x.script.sent, x.sent);
    c.expect(v);
  }
}

// The constraints' array is freed after a carried call whatever the status,
// through the stub's own copy: the caller's variable keeps the old address.
// After -11 it is still the caller's (freed here; a second free would fault).
TEST(ApplicationRows, TheConstraintArrayIsFreedAfterACarriedCall) {
  const std::vector<std::string> bytes =
      scripted::oracle({{"xdr_ZelAsmcompconstraintArrayFree_in", "[[5, 6]]"}, {"enum", "[-4]"}});
  for (const std::string& reply : {bytes[1], std::string("-")}) {
    SCOPED_TRACE(reply);
    void* constraints = nullptr;
    ASSERT_EQ(ZelArrayAlloc(2, 4, 1, &constraints), 0);
    static_cast<uint32_t*>(constraints)[0] = 5;
    static_cast<uint32_t*>(constraints)[1] = 6;
    void* const held = constraints;
    scripted::Script script;
    script.replies = {reply};
    int got = 0;
    {
      scripted::ScriptedPeer peer(&script);
      got = ZelAsmcompconstraintArrayFree_clnt(constraints);
    }
    EXPECT_EQ(script.sent, std::vector<std::string>{bytes[0]});
    EXPECT_EQ(constraints, held);
    if (reply == "-") {
      EXPECT_EQ(got, ZEL_TK_COMM_ERROR);
      EXPECT_EQ(ZelArrayFree(&constraints), 0);
    } else {
      EXPECT_EQ(got, -4);
    }
  }
}

// The blocking calls: a refused argument leaves the state alone, the state
// is 1 during the call and 0 after it, also after a failed one.
TEST(ApplicationRows, BlockingCallsCloseTheirBracket) {
  const std::vector<std::string> bytes = scripted::oracle({{"handle", "[3]"}, {"enum", "[-4]"}});
  set_blocking_call_state(7, 0);
  EXPECT_EQ(ZelDirectoryChoose_clnt(nullptr, nullptr, nullptr, nullptr, nullptr), ZEL_TK_BAD_INPUTS);
  EXPECT_EQ(blocking_call_value(), 7);
  set_blocking_call_state(0, 0);
  for (const std::string& reply : {bytes[1], std::string("-")}) {
    SCOPED_TRACE(reply);
    scripted::Script script;
    script.replies = {reply};
    const int got = scripted::call_blocking(script, [&] { return ZelToolkitDllUnload_clnt(3); });
    EXPECT_EQ(scripted::g_blocking_during, 1);
    EXPECT_EQ(blocking_call_value(), 0);
    EXPECT_EQ(script.sent, std::vector<std::string>{bytes[0]});
    EXPECT_EQ(got, reply == "-" ? ZEL_TK_COMM_ERROR : -4);
  }
}

}  // namespace approws
