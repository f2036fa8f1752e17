// Callback trace lines over a small table of real callback rows: direction
// against the expected one, names, the record dump by mask bit 8 and the
// closing dashes of a received result.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "testkit/capture.h"
#include "zelconn/zel_comm_log.h"
#include "zelmarshal/zel_xdr_dispatch.h"
#include "zelmarshal/zel_xdr_print.h"

namespace {

// Drives the two callback trace functions over a four-row table and compares what they print to
// standard output. The function number indexes the argument rows, the result rows and the names
// alike, so the three arrays must stay in step. Each case sets the callback mask, captures one
// call, checks and strips the time stamp, and compares the remainder exactly. Row 1 has a printer,
// row 2 has a routine but no printer, and rows 0 and 3 have an empty and a null name.
const xdr_table_row kCbArgs[] = {
    {nullptr, nullptr, nullptr},
    {zel_xdr_int, print_field_objid, "p_owner"},
    {zel_xdr_int, nullptr, nullptr},
    {nullptr, nullptr, nullptr},
};
const xdr_table_row kCbResults[] = {
    {nullptr, nullptr, nullptr},
    {zel_xdr_int, print_field_int, "status"},
    {zel_xdr_int, nullptr, nullptr},
    {nullptr, nullptr, nullptr},
};
const char* const kCbNames[] = {"", "user_initialize", "call_ZelNoPrinter", nullptr};
// The 4 is the number of rows; it makes function number 4 the first one outside the table.
const zel_api_tables kCallbacks{kCbArgs, kCbResults, kCbNames, 4};

// Matches a date, a time and the blank after them, 20 characters in all. The values differ from
// run to run, so only their form is checked.
const std::regex kStamp("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d ");
const char* const kCbDashes = "-------------------------------------------------\n";

TEST(CallbackTrace, LinesByDirectionNameMaskAndRow) {
  struct Case {
    const char* what;
    bool result;
    int direction;
    int expected;
    int mask;
    int n;
    const char* side;
    const char* action;
    std::string out;  // without the leading time stamp
  };
  // The 42 is the record value set in the loop below. The closing line repeats the side name
  // passed to the call, which is why the result text ends differently.
  const std::string dump_args = "Data...\n\tp_owner (Obj_id) : [42]\nDone displaying data in Zelvo\n";
  const std::string dump_result =
      "Data...\n\tstatus (int) : [42]\nDone displaying data in Foreign program\n";
  // Mask 4 prints the line alone, while 8 or 12 (8 + 4) adds the dump if the row has a printer. An
  // empty expected text means nothing at all may be printed, not even a stamp.
  const Case cases[] = {
      {"arguments before sending", false, 0, 0, 4, 1, "Zelvo", "Sending",
       "Zelvo : [user_initialize] (Sending)\n"},
      {"arguments with data", false, 0, 0, 12, 1, "Zelvo", "Sending",
       "Zelvo : [user_initialize] (Sending)\n" + dump_args},
      {"bit 8 alone also dumps", false, 0, 0, 8, 1, "Zelvo", "Sending",
       "Zelvo : [user_initialize] (Sending)\n" + dump_args},
      {"data asked, row without printer", false, 0, 0, 12, 2, "Zelvo", "Sending",
       "Zelvo : [call_ZelNoPrinter] (Sending)\n"},
      {"direction other than expected", false, 1, 0, 12, 1, "Zelvo", "Sending", ""},
      {"empty name", false, 0, 0, 12, 0, "Zelvo", "Sending", ""},
      {"null name", true, 1, 1, 12, 3, "Foreign program", "Received", ""},
      {"number past the table", true, 1, 1, 12, 4, "Foreign program", "Received", ""},
      {"negative number", false, 0, 0, 12, -1, "Zelvo", "Sending", ""},
      {"result received ends with dashes", true, 1, 1, 4, 1, "Foreign program", "Received",
       "Foreign program : [user_initialize] (Received)\n" + std::string(kCbDashes)},
      {"result received with data", true, 1, 1, 12, 1, "Foreign program", "Received",
       "Foreign program : [user_initialize] (Received)\n" + dump_result + kCbDashes},
      {"result sent has no dashes", true, 0, 0, 12, 2, "Zelvo", "Sending",
       "Zelvo : [call_ZelNoPrinter] (Sending)\n"},
      {"arguments received have no dashes", false, 1, 1, 4, 2, "Foreign program", "Received",
       "Foreign program : [call_ZelNoPrinter] (Received)\n"},
  };
  // Both masks are globals that other tests read too, so their values are kept and put back after
  // the loop.
  const int old_mask = callback_debug_mask;
  const int old_api_mask = marshal_debug_mask;
  // The API's own data bit must not switch the callback dump.
  marshal_debug_mask = 2;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    callback_debug_mask = c.mask;
    int record = 42;
    std::string out;
    {
      // The capture lives in its own block, so standard output is back to normal before a failed
      // check reports.
      zvt::CaptureStd capture(1);
      if (c.result) {
        trace_callback_result(kCallbacks, c.direction, c.expected, c.n, &record, c.side, c.action);
      } else {
        trace_callback_args(kCallbacks, c.direction, c.expected, c.n, &record, c.side, c.action);
      }
      out = capture.text();
    }
    if (c.out.empty()) {
      EXPECT_EQ(out, "");
      continue;
    }
    std::smatch stamp;
    // Must hold before the next line, which uses the length of the match to cut the stamp off.
    ASSERT_TRUE(std::regex_search(out, stamp, kStamp)) << out;
    EXPECT_EQ(out.substr(static_cast<size_t>(stamp.length(0))), c.out);
  }
  callback_debug_mask = old_mask;
  marshal_debug_mask = old_api_mask;
}

}  // namespace
