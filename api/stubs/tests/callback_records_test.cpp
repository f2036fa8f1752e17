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
#include "testkit/child.h"
#include "zelmarshal/zel_peer_version.h"
#include "zelmarshal/zel_xdr.h"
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
