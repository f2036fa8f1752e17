// Every callback record against the oracle's bytes, through the two
// dispatchers over libtirpc memory streams: the bytes decode whole into a
// record of the row's size, the record encodes back to the same bytes, the
// free direction releases what decoding allocated (LeakSanitizer watches)
// and a record cut short fails.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "coreservices/zelfunc.h"
#include "scripted_peer.h"
#include "testkit/child.h"
#include "zel_gen_records.h"
#include "zelconn/zel_conn_table.h"
#include "zelmarshal/zel_peer_version.h"
#include "zelmarshal/zel_xdr.h"
#include "zelmarshal/zel_xdr_stream.h"
#include "zelstubs/zel_session_start.h"
#include "zelxdr/zel_callback_rows.h"

namespace {

struct CallbackCase {
  int number;
  char direction;
  int release;
  std::string bytes;
};

std::string callback_unhex(const std::string& hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}

// The oracle's cases, from one run for both tables.
const std::vector<CallbackCase>& callback_cases() {
  static const std::vector<CallbackCase> cases = [] {
    const std::string tools = ZELSTUBS_TOOLS;
    const zvt::ChildResult run = zvt::run_child(
        {ZELSTUBS_PYTHON, "-B", tools + "/../stubs/tests/callback_cases.py", tools + "/../idl", tools + "/.."});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    std::vector<CallbackCase> out;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("# unpacked", 0) == 0) {
        EXPECT_EQ(line, "# unpacked 0");
        continue;
      }
      std::istringstream cols(line);
      CallbackCase c{};
      std::string direction, hex;
      cols >> c.number >> direction >> c.release >> hex;
      c.direction = direction[0];
      c.bytes = callback_unhex(hex);
      out.push_back(c);
    }
    return out;
  }();
  return cases;
}

// The client's release for the gates while it lives.
class CallbackRelease {
 public:
  explicit CallbackRelease(int release) : old_(set_cur_frnpgm_version(release)) {
    if (!zel_is_bound("get_cur_frnpgm_version"))
      zel_bind("get_cur_frnpgm_version", reinterpret_cast<zel_function>(&get_cur_frnpgm_version));
  }
  ~CallbackRelease() { set_cur_frnpgm_version(old_); }
  CallbackRelease(const CallbackRelease&) = delete;
  CallbackRelease& operator=(const CallbackRelease&) = delete;

 private:
  int old_;
};

int callback_run(bool result, XDR* x, void* record, int n) {
  return result ? callback_result_dispatch(x, record, n) : callback_args_dispatch(x, record, n);
}

// The records of one table: every built record has cases, each round-trips.
void callback_table_round_trips(char direction) {
  const bool result = direction == 'B';
  const unsigned limit = result ? ZEL_CALLBACK_RESULT_SIZE : ZEL_CALLBACK_ARGS_SIZE;
  std::set<int> built, checked;
  for (int n = 1; n < zel_cb_row_count; ++n) {
    const zel_cb_row& row = zel_cb_rows[n];
    const zel_xdr_proc routine = result ? row.result : row.args;
    if (routine != nullptr && routine != zel_cb_left_out) built.insert(n);
  }
  for (const CallbackCase& c : callback_cases()) {
    if (c.direction != direction) continue;
    SCOPED_TRACE(std::to_string(c.number) + direction + " at " + std::to_string(c.release));
    checked.insert(c.number);
    const zel_cb_row& row = zel_cb_rows[c.number];
    const unsigned size = result ? row.result_size : row.args_size;
    EXPECT_LE(size, limit) << "the record does not fit what the runtime allocates";
    CallbackRelease at(c.release);
    std::vector<char> record(size + 8, 0);
    std::string bytes = c.bytes;
    ZelXdrMemory x(bytes.data(), static_cast<uint32_t>(bytes.size()), ZEL_XDR_DECODE);
    const int decoded = callback_run(result, x.stream(), record.data(), c.number);
    const uint32_t used = x.position();
    EXPECT_EQ(decoded, 1);
    EXPECT_EQ(used, bytes.size());
    if (decoded == 1) {
      std::string again(bytes.size() + 64, '\0');
      ZelXdrMemory out(again.data(), static_cast<uint32_t>(again.size()), ZEL_XDR_ENCODE);
      EXPECT_EQ(callback_run(result, out.stream(), record.data(), c.number), 1);
      again.resize(out.position());
      EXPECT_EQ(again, bytes);
    }
    EXPECT_EQ(callback_run(result, zel_xdr_free_stream(), record.data(), c.number), 1);
    // Cut short by a word, the record fails (and leaves nothing behind).
    if (bytes.size() >= 4) {
      std::vector<char> cut(size + 8, 0);
      ZelXdrMemory short_of_a_word(bytes.data(), static_cast<uint32_t>(bytes.size() - 4), ZEL_XDR_DECODE);
      EXPECT_EQ(callback_run(result, short_of_a_word.stream(), cut.data(), c.number), 0);
      callback_run(result, zel_xdr_free_stream(), cut.data(), c.number);
    }
  }
  EXPECT_EQ(checked, built);
}

}  // namespace

TEST(CallbackArgsTable, EveryRecordRoundTripsAgainstTheOracle) { callback_table_round_trips('A'); }
TEST(CallbackResultsTable, EveryRecordRoundTripsAgainstTheOracle) { callback_table_round_trips('B'); }

// Callback 220's annotation record: an int, as many identifiers as it says,
// into a table of 25, then the annotation reference. A 26th identifier is
// refused before it is read.
TEST(CallbackArgsTable, AnAnnotationRecordHoldsAtMost25Identifiers) {
  const char* notation = "{int, vector(int, n=1), xdr_ZelAnnotationReference}";
  auto values = [](int count) {
    std::string ids;
    for (int i = 0; i < count; ++i) ids += (i > 0 ? ", " : "") + std::to_string(100 + i);
    return "[[" + std::to_string(count) + ", [" + ids + "], [1, 44]]]";
  };
  const std::vector<std::string> packed = scripted::oracle({{notation, values(0)}, {notation, values(25)},
                                                            {notation, values(26)}});
  const struct {
    int count;
    const std::string& bytes;
  } cases[] = {{0, packed[0]}, {25, packed[1]}, {26, packed[2]}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    std::string bytes = callback_unhex(c.bytes);
    zel_cb220_in_1 record{};
    ZelXdrMemory x(bytes.data(), static_cast<uint32_t>(bytes.size()), ZEL_XDR_DECODE);
    const int decoded = xdr_zel_cb220_in_1(x.stream(), &record);
    if (c.count > 25) {
      EXPECT_EQ(decoded, 0);
      continue;
    }
    ASSERT_EQ(decoded, 1);
    EXPECT_EQ(x.position(), bytes.size());
    EXPECT_EQ(record.f1, c.count);
    for (int i = 0; i < c.count; ++i) EXPECT_EQ(record.f2[i], 100 + i);
    EXPECT_EQ(record.f3.type, 1);
    EXPECT_EQ(record.f3.handle, 44u);
  }
}

// The callbacks the client serves: all the table names a service for but
// five whose records nothing gives (87's result contradicts its service;
// 118 and 172 to 174 name element routines defined nowhere), which the
// runtime answers as functions the client does not have.
TEST(CallbackServices, AllButTheFiveWithoutARecordAreServed) {
  const product_service_row* rows = callback_service_rows();
  std::vector<int> unserved;
  for (int n = 1; n < ZEL_CALLBACK_SERVICE_ROWS; ++n)
    if (rows[n].routine == nullptr) unserved.push_back(n);
  // 1 and 88 have no service of their own
  EXPECT_EQ(unserved, (std::vector<int>{1, 87, 88, 118, 172, 173, 174}));
}
