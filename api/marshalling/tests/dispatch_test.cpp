// The per-function dispatch and its trace, over the API's own tables and a
// small table of real rows; the debug mask from the environment; the field
// printers; the registered release before and after it is bound.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "marshal_support.h"
#include "testkit/capture.h"
#include "testkit/env.h"
#include "rtlcore/xar.h"
#include "zelmarshal/zel_xdr_dispatch.h"
#include "zelmarshal/zel_xdr_print.h"

using namespace martest;

namespace {

int xdr_handle_row(XDR* x, void* record) {
  return xdr_opaque_handle(x, static_cast<uint32_t*>(record));
}

// Fails only while freeing.
int xdr_fails_freeing(XDR* x, void* record) {
  return x->x_op == XDR_FREE ? 0 : xdr_int(x, static_cast<int*>(record));
}

const xdr_table_row kArgs[] = {
    {nullptr, nullptr, nullptr},
    {xdr_handle_row, print_field_objid, "p_model"},
    {xdr_handle_row, nullptr, nullptr},
    {xdr_fails_freeing, nullptr, nullptr},
};
const xdr_table_row kResults[] = {
    {nullptr, nullptr, nullptr},
    {zel_xdr_int, print_field_int, "status"},
    {zel_xdr_int, nullptr, nullptr},
    {xdr_fails_freeing, nullptr, nullptr},
};
const char* const kNamesSmall[] = {"ZelEmptyRow", "ZelMdlNameGet", "ZelNoPrinter", "ZelFreeFails"};
const zel_api_tables kSmall{kArgs, kResults, kNamesSmall, 4};

class MaskScope {
 public:
  explicit MaskScope(int mask) : old_(marshal_debug_mask) { marshal_debug_mask = mask; }
  ~MaskScope() { marshal_debug_mask = old_; }
  MaskScope(const MaskScope&) = delete;
  MaskScope& operator=(const MaskScope&) = delete;

 private:
  int old_;
};

// The trace without its time stamps.
std::string untimed(const std::string& text) {
  static const std::regex stamp("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d ");
  return std::regex_replace(text, stamp, "");
}

const char* const kDashes = "----------------------------------------------\n";

TEST(Dispatch, TraceByDirectionMaskAndRow) {
  struct Case {
    const char* what;
    bool result;
    xdr_op op;
    int mask;
    int n;
    std::string trace;
    std::string bytes;
  };
  const Case cases[] = {
      {"empty argument row still traces Sending", false, XDR_ENCODE, 1, 0,
       "Foreign program : [ZelEmptyRow] (Sending)\n", ""},
      {"mask 1 prints no data", false, XDR_ENCODE, 1, 1,
       "Foreign program : [ZelMdlNameGet] (Sending)\n", "0000002a"},
      {"mask 3 prints the data", false, XDR_ENCODE, 3, 1,
       "Foreign program : [ZelMdlNameGet] (Sending)\nData...\n\tp_model (Obj_id) : [42]\n"
       "Done displaying data in Foreign program\n",
       "0000002a"},
      {"mask 3 without printer", false, XDR_ENCODE, 3, 2,
       "Foreign program : [ZelNoPrinter] (Sending)\nDone displaying data in Foreign program\n",
       "0000002a"},
      {"decoded arguments", false, XDR_DECODE, 1, 1, "Zelvo : [ZelMdlNameGet] (Received)\n", ""},
      {"decoded result", true, XDR_DECODE, 3, 1,
       "Foreign program : [ZelMdlNameGet] (Received)\nData...\n\tstatus (int) : [42]\n"
       "Done displaying data in Foreign program\n" + std::string(kDashes),
       ""},
      {"encoded result", true, XDR_ENCODE, 1, 2, "Zelvo : [ZelNoPrinter] (Sending)\n", "0000002a"},
      {"freeing never traces", false, XDR_FREE, 3, 1, "", ""},
      {"a failure while freeing", false, XDR_FREE, 1, 3, "Foreign program... ", ""},
      {"mask 0 prints nothing", true, XDR_DECODE, 0, 1, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MaskScope mask(c.mask);
    uint32_t record = 42;
    std::string out;
    std::string bytes;
    int ok = 0;
    {
      zvt::CaptureStd capture(1);
      if (c.op == XDR_ENCODE) {
        Encoder enc;
        ok = c.result ? api_result_dispatch_in(kSmall, &enc.xdr, &record, c.n)
                      : api_args_dispatch_in(kSmall, &enc.xdr, &record, c.n);
        bytes = enc.bytes();
      } else if (c.op == XDR_DECODE) {
        Decoder dec("0000002a");
        ok = c.result ? api_result_dispatch_in(kSmall, &dec.xdr, &record, c.n)
                      : api_args_dispatch_in(kSmall, &dec.xdr, &record, c.n);
      } else {
        Freer f;
        ok = api_args_dispatch_in(kSmall, &f.xdr, &record, c.n);
      }
      out = untimed(capture.text());
    }
    if (c.n == 3 && c.op == XDR_FREE) {
      EXPECT_EQ(ok, 0);
      EXPECT_EQ(out, "Zelvo : [ZelFreeFails] (Freeing) Failed\n");
      continue;
    }
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(out, c.trace);
    if (c.op == XDR_ENCODE) {
      EXPECT_EQ(bytes, c.bytes);
    }
  }
}

TEST(Dispatch, FailedRecordsReportTheirSideOnlyWithTheTraceBit) {
  struct Case {
    const char* what;
    bool result;
    xdr_op op;
    int mask;
    std::string line;
  };
  const Case cases[] = {
      {"decoding arguments", false, XDR_DECODE, 1, "Zelvo : [ZelMdlNameGet] (Receiving) Failed\n"},
      {"decoding a result", true, XDR_DECODE, 1,
       "Foreign program : [ZelMdlNameGet] (Receiving) Failed\n"},
      {"encoding arguments", false, XDR_ENCODE, 1,
       "Foreign program : [ZelMdlNameGet] (Sending) Failed\n"},
      {"encoding a result", true, XDR_ENCODE, 1, "Zelvo : [ZelMdlNameGet] (Sending) Failed\n"},
      {"mask 0", false, XDR_DECODE, 0, ""},
      {"mask 2 alone", true, XDR_ENCODE, 2, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MaskScope mask(c.mask);
    uint32_t record = 42;
    int ok = 1;
    std::string out;
    {
      zvt::CaptureStd capture(1);
      XDR x{};
      char none[4] = {};
      xdrmem_create(&x, none, 0, c.op);  // no room: the routine fails
      ok = c.result ? api_result_dispatch_in(kSmall, &x, &record, 1)
                    : api_args_dispatch_in(kSmall, &x, &record, 1);
      xdr_destroy(&x);
      out = untimed(capture.text());
    }
    EXPECT_EQ(ok, 0);
    // Only the failure line: no trace block follows a failed record.
    if (c.line.empty()) {
      EXPECT_EQ(out, "");
    } else {
      EXPECT_NE(out.find(c.line), std::string::npos) << out;
      EXPECT_EQ(out.find("Received"), std::string::npos) << out;
    }
  }
}

// The connection runtime's answer for the current peer, counted.
int g_state_asks = 0;
int g_peer_is_server = 0;
int state_of_current_peer(int* state) {
  ++g_state_asks;
  *state = 5;
  return g_peer_is_server;
}

TEST(Dispatch, ServerStateIsAskedOnlyBeforeDecodingArguments) {
  struct Case {
    const char* what;
    bool result;
    xdr_op op;
    int mask;
    int n;
    std::string bytes;  // decoded
    int ok;
    int asks;
  };
  const Case cases[] = {
      {"decoding arguments", false, XDR_DECODE, 0, 1, "0000002a", 1, 1},
      {"decoding traced arguments", false, XDR_DECODE, 1, 1, "0000002a", 1, 1},
      {"an empty row", false, XDR_DECODE, 0, 0, "", 1, 1},
      {"before a record that fails", false, XDR_DECODE, 0, 1, "", 0, 1},
      {"encoding arguments", false, XDR_ENCODE, 0, 1, "", 1, 0},
      {"freeing arguments", false, XDR_FREE, 0, 1, "", 1, 0},
      {"decoding a result", true, XDR_DECODE, 0, 1, "0000002a", 1, 0},
      {"encoding a result", true, XDR_ENCODE, 1, 1, "", 1, 0},
  };
  zel_api_set_server_state_lookup(state_of_current_peer);
  for (int server : {0, 1}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (server ? " from a server" : ""));
      MaskScope mask(c.mask);
      g_peer_is_server = server;
      g_state_asks = 0;
      uint32_t record = 7;
      zvt::CaptureStd capture(1);
      std::string bytes;
      int ok = 0;
      if (c.op == XDR_DECODE) {
        Decoder dec(c.bytes);
        ok = c.result ? api_result_dispatch_in(kSmall, &dec.xdr, &record, c.n)
                      : api_args_dispatch_in(kSmall, &dec.xdr, &record, c.n);
        if (c.ok == 1 && c.n == 1) {
          EXPECT_EQ(record, 42u);
        }
      } else if (c.op == XDR_ENCODE) {
        Encoder enc;
        ok = c.result ? api_result_dispatch_in(kSmall, &enc.xdr, &record, c.n)
                      : api_args_dispatch_in(kSmall, &enc.xdr, &record, c.n);
        EXPECT_EQ(enc.bytes(), "00000007");
      } else {
        Freer f;
        ok = api_args_dispatch_in(kSmall, &f.xdr, &record, c.n);
      }
      EXPECT_EQ(ok, c.ok);
      EXPECT_EQ(g_state_asks, c.asks);
    }
  }
  zel_api_set_server_state_lookup(nullptr);
  g_state_asks = 0;
  Decoder dec("0000002a");
  uint32_t record = 0;
  EXPECT_EQ(api_args_dispatch_in(kSmall, &dec.xdr, &record, 1), 1);
  EXPECT_EQ(g_state_asks, 0);
  EXPECT_EQ(zel_args_decode_hook(5), 0);
  EXPECT_EQ(zel_result_encode_hook(), 0);
}

TEST(Dispatch, ApiTablesAnswerEveryNumberAndRefuseOthers) {
  const zel_api_tables& t = zel_api_marshal_tables();
  ASSERT_EQ(t.count, ZEL_API_FUNCTION_COUNT);
  EXPECT_EQ(zel_api_function_name(0), nullptr);
  EXPECT_STREQ(zel_api_function_name(596), "ZelMdlNameGet");
  EXPECT_STREQ(zel_api_function_name(3), "zel_term");
  EXPECT_EQ(zel_api_function_name(7617), nullptr);
  EXPECT_EQ(zel_api_function_name(7618), nullptr);
  MaskScope mask(0);
  int record = 0;
  for (int n : {0, 598, 7617}) {  // rows without a record
    Encoder enc;
    EXPECT_EQ(api_args_dispatch(&enc.xdr, &record, n), 1);
    EXPECT_EQ(api_result_dispatch(&enc.xdr, &record, n), 1);
    EXPECT_EQ(xdr_getpos(&enc.xdr), 0u);
  }
  for (int n : {-1, 7618, 0x7fffffff}) {
    Encoder enc;
    EXPECT_EQ(api_args_dispatch(&enc.xdr, &record, n), 0);
    EXPECT_EQ(api_result_dispatch(&enc.xdr, &record, n), 0);
  }
}

TEST(Dispatch, DebugMaskFromTheEnvironment) {
  struct Case {
    const char* dev;  // null: unset
    const char* tk;
    int expected;
  };
  const Case cases[] = {
      {"3", "8", 3}, {nullptr, "5", 5}, {"", "5", 77}, {"abc", "5", 77}, {nullptr, nullptr, 77},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.dev ? c.dev : "(unset)") + " / " + (c.tk ? c.tk : "(unset)"));
    zvt::ScopedEnv dev("ZELDEV_VRQ_DEBUG", c.dev);
    zvt::ScopedEnv tk("ZELTK_VRQ_DEBUG", c.tk);
    MaskScope mask(77);
    callback_debug_mask = 77;
    read_debug_mask();
    EXPECT_EQ(marshal_debug_mask, c.expected);
    EXPECT_EQ(callback_debug_mask, c.expected);
  }
  callback_debug_mask = 0;
}

TEST(Printers, ArraysAndParameters) {
  Zel_parameter_info params[2] = {};
  std::u16string name = u"len";
  std::copy(name.begin(), name.end(), params[0].name);
  params[0].value_type = 2;
  params[0].value.double_value = 2.5;
  params[1].value_type = 4;
  params[1].param_type = 7;
  std::string out;
  {
    zvt::CaptureStd capture(1);
    print_field_array(nullptr, 3, "Zel_parameter_info", print_param_info, sizeof params[0]);
    print_field_array(params, 2, "Zel_parameter_info", print_param_info, sizeof params[0]);
    out = capture.text();
  }
  EXPECT_EQ(out,
            "\tpointer to (Zel_parameter_info) is NULL, with (3)\n"
            "\tArray of (Zel_parameter_info) with (2) size\n"
            "Index (0) of Zel_parameter_info\n"
            "\tname (wchar_t*) : [len]\n\tparam_type (int) : [0]\n\tvalue_type (int) : [2]\n"
            "\tvalue (double) : [2.500000]\n"
            "Index (1) of Zel_parameter_info\n"
            "\tname (wchar_t*) : []\n\tparam_type (int) : [7]\n\tvalue_type (int) : [4]\n"
            "ERROR : [error in data->value_type]\n");
}

TEST(Printers, OlderArgumentRecords) {
  Zel_parameter_info params[2] = {};
  std::u16string len = u"len";
  std::copy(len.begin(), len.end(), params[0].name);
  params[0].value_type = 1;
  params[0].value.int_value = -4;
  std::u16string mat = u"mat\u00e9";
  std::copy(mat.begin(), mat.end(), params[1].name);
  params[1].param_type = 2;
  params[1].value_type = 3;
  std::u16string steel = u"steel";
  std::copy(steel.begin(), steel.end(), params[1].value.text);
  Zeldgm_item item{7, 12};
  zeldgm_set_parameters_in node{0x10, &item, {u'n', u'1'}, 2, params};
  zeldgm_set_parameters_in bare{0x11, nullptr, {}, 3, nullptr};
  zeldb_designate_param_in designation{5, {u'd', u'1'}, 2};
  zeldb_feats_merged_at_surf_in surface{9, 31};
  char16_t cable_name[] = u"W-3";
  zelcbl_get_cable_geom_in cable{4, cable_name};
  zelcbl_get_cable_geom_in no_cable{4, nullptr};
  char item_name[] = "pick";
  zelmenu_mode_on_button_in menu{item_name, 3, 4000000000u, 17};
  zeldim_get_dimension_in dim{6, 2, 1};
  zelgr_set_color_map_in color{8, 0.5, 0.25, 1.0};
  char16_t window_name[] = u"box", window_type[] = u"prt";
  zel_open_object_window_in window{window_name, window_type};
  struct Case {
    const char* what;
    zel_print_proc print;
    const void* record;
    std::string text;
  };
  const Case cases[] = {
      {"diagram item", print_dgm_item, &item,
       "\titem : Zeldgm_item (struct)\n\t\ttype(enum) (int) : [7]\n\t\tid (int) : [12]\n"
       "\tend of struct Zeldgm_item\n"},
      {"node parameters", print_dgm_node_params, &node,
       "\tp_diagram (Obj_id) : [16]\n"
       "\tp_item : Zeldgm_item (struct)\n\t\ttype(enum) (int) : [7]\n\t\tid (int) : [12]\n"
       "\tend of struct Zeldgm_item\n"
       "\tnode_name (wchar_t*) : [n1]\n\tnum_params (int) : [2]\n"
       "\tArray of (Zel_parameter_info) with (2) size\n"
       "Index (0) of Zel_parameter_info\n"
       "\tname (wchar_t*) : [len]\n\tparam_type (int) : [0]\n\tvalue_type (int) : [1]\n"
       "\tvalue (int) : [-4]\n"
       "Index (1) of Zel_parameter_info\n"
       "\tname (wchar_t*) : [mat\xc3\xa9]\n\tparam_type (int) : [2]\n\tvalue_type (int) : [3]\n"
       "\tvalue (wchar_t*) : [steel]\n"},
      {"node parameters without item or array", print_dgm_node_params, &bare,
       "\tp_diagram (Obj_id) : [17]\n\tnode_name (wchar_t*) : []\n\tnum_params (int) : [3]\n"
       "\tpointer to (Zel_parameter_info) is NULL, with (3)\n"},
      {"designation", print_param_designation, &designation,
       "\tp_model (Obj_id) : [5]\n\tparam_name (wchar_t*) : [d1]\n"
       "\tdesignate_type(enum) (int) : [2]\n"},
      {"part surface", print_part_surface, &surface,
       "\tp_part (Obj_id) : [9]\n\tsurf_id (int) : [31]\n"},
      {"cable", print_cable, &cable,
       "\tcable harness (Obj_id) : [4]\n\tcable_name (wchar_t*) : [W-3]\n"},
      {"cable without name", print_cable, &no_cable,
       "\tcable harness (Obj_id) : [4]\n\tcable_name (wchar_t*) : []\n"},
      {"menu item mode", print_menu_item_mode, &menu,
       "\t item name (char*) : [pick]\n\tzelvo mode(enum)(enum) (int) : [3]\n"
       "\tpre func id (u_int) : [4000000000]\n\tpost func id (u_int) : [17]\n"},
      {"dimension", print_dim_ref, &dim,
       "\tp_object (Obj_id) : [6]\n\tdim_id (int) : [2]\n\tdim_type (int) : [1]\n"},
      {"color entry", print_color_entry, &color,
       "\tid (int) : [8]\n\tRed (double) : [0.500000]\n\tGreen (double) : [0.250000]\n"
       "\tBlue (double) : [1.000000]\n"},
      {"name and type", print_name_type, &window,
       "\tName (wchar_t*) : [box]\n\tType (wchar_t*) : [prt]\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    zvt::CaptureStd capture(1);
    c.print(c.record, "item");
    EXPECT_EQ(capture.text(), c.text);
  }
}

TEST(Printers, ObjectInfoShowsItsSubclassFromRelease140001) {
  Zel_object_info info{};
  std::u16string name = u"bracket";
  std::copy(name.begin(), name.end(), info.name);
  info.version = 3;
  info.subclass = 9;
  const std::string head =
      "obj : Zel_object_info (struct)\n\t\tname (wchar_t*) : [bracket]\n"
      "\t\ttype (wchar_t*) : []\n\t\tpath (wchar_t*) : []\n\t\tdevice (wchar_t*) : []\n"
      "\t\thost (wchar_t*) : []\n\t\tversion (int) : [3]\n";
  const std::string subclass = "\t\tsubclass (int) : [9]\n";
  const std::string tail = "end of struct Zel_object_info\n";
  for (int release : {139999, 140000, 140001}) {
    SCOPED_TRACE(release);
    Release scope(release);
    zvt::CaptureStd capture(1);
    print_object_info(&info, "obj");
    EXPECT_EQ(capture.text(), head + (release > 140000 ? subclass : "") + tail);
  }
}

// Its own process: the registered name is bound here for good.
TEST(RegisteredRelease, CountsZeroUntilBoundThenKeepsTheFunction) {
  set_cur_frnpgm_version(kNewest);
  EXPECT_EQ(zel_xdr_registered_release(), 0);
  char16_t text[] = u"ab";
  char16_t* p = text;
  {
    Encoder enc;  // release 0: chunks
    ASSERT_EQ(xdr_wchar_str_alloc(&enc.xdr, &p), 1);
    EXPECT_EQ(enc.bytes(), "00000003" "00000003" "61620000");
  }
  // The core's failed lookup stays failed: an empty array decodes to null.
  void* array = nullptr;
  {
    Decoder dec("00000000");
    ASSERT_EQ(xdr_dyn_array(&dec.xdr, &array, 4, zel_xdr_int, -1), 1);
    EXPECT_EQ(array, nullptr);
    xar_free(&array);
  }
  bind_registered_release();
  EXPECT_EQ(zel_xdr_registered_release(), kNewest);
  {
    Encoder enc;  // looked up again and found: UTF-16
    ASSERT_EQ(xdr_wchar_str_alloc(&enc.xdr, &p), 1);
    EXPECT_EQ(enc.bytes(), "00000003" "610062000000" "0000");
  }
  {
    Decoder dec("00000000");
    ASSERT_EQ(xdr_dyn_array(&dec.xdr, &array, 4, zel_xdr_int, -1), 1);
    EXPECT_EQ(array, nullptr);
    xar_free(&array);
  }
  set_cur_frnpgm_version(282006390);  // the kept function follows the value
  Encoder enc;
  ASSERT_EQ(xdr_wchar_str_alloc(&enc.xdr, &p), 1);
  EXPECT_EQ(enc.bytes(), "00000003" "00000003" "61620000");
}

}  // namespace
