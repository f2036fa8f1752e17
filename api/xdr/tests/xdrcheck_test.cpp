// xdrcheck: every generated record against the oracle's bytes. For each case
// the bytes decode into the record (all of them read), the record encodes
// back to the same bytes, the free direction releases what decoding
// allocated (LeakSanitizer watches), every strict prefix fails to decode,
// and each count word raised to 0x7FFFFFFF fails without a large allocation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <utility>

#include "testkit/allocations.h"
#include "xdr_check_support.h"
#include "zel_gen_stubs.h"
#include "zelmarshal/zel_xdr_dispatch.h"

namespace {

struct XdrcheckTally {
  int cases = 0;
  int failures = 0;
};

// Whether the API's tables hand over a generated row for the function (the
// stubbed functions and the older family).
bool xdrcheck_routed(int number, char direction) {
  return zel_gen_row_lookup(number, direction == 'B' ? 1 : 0) != nullptr;
}

int xdrcheck_function = 0;
int xdrcheck_args(XDR* xdrs, void* record) { return api_args_dispatch(xdrs, record, xdrcheck_function); }
int xdrcheck_results(XDR* xdrs, void* record) {
  return api_result_dispatch(xdrs, record, xdrcheck_function);
}

// One case: routine, release, hex bytes, offsets of the count words. With
// cut_short, the strict prefixes of the same bytes of a routine are tried
// once, at most 16 of them spread over the record (the older rows repeat
// their bytes at many gates and carry records of some kilobytes).
void xdrcheck_case(const std::vector<std::string>& cols, XdrcheckTally& tally,
                   std::set<std::string>* cut_short = nullptr,
                   std::set<std::pair<int, char>>* sides = nullptr) {
  using xdrcheck::Record;
  using xdrcheck::Release;
  using xdrcheck::run;
  const std::string& name = cols[0];
  const zel_gen_row* r = xdrcheck::row(name);
  ASSERT_NE(r, nullptr) << name << " has no generated row";
  Release at(std::stoi(cols[1]));
  const std::string& want = cols[2];
  std::vector<char> bytes = xdrcheck::unhex(want);
  ++tally.cases;
  if (sides != nullptr) sides->insert({r->number, r->direction});
  auto fail = [&](const std::string& what) {
    ++tally.failures;
    ADD_FAILURE() << name << " at " << cols[1] << ": " << what << " (" << want.substr(0, 200)
                  << ")";
  };

  Record rec(r->size);
  uint32_t used = 0;
  if (!run(r->routine, rec.get(), ZEL_XDR_DECODE, bytes.data(), bytes.size(), &used)) {
    fail("does not decode");
  } else if (used != bytes.size()) {
    fail("decoding read " + std::to_string(used) + " bytes");
  } else {
    std::string again = xdrcheck::encode(r->routine, rec.get());
    if (again != want) fail("encodes back as " + again);
  }
  // A record that gives back an earlier decode's memory: a second decode
  // into the same record leaves nothing behind (LeakSanitizer watches).
  if ((r->desc->flags & (ZEL_RF_FREE_FIRST | ZEL_RF_KEEP_LAST)) != 0) {
    if (!run(r->routine, rec.get(), ZEL_XDR_DECODE, bytes.data(), bytes.size()) ||
        xdrcheck::encode(r->routine, rec.get()) != want) {
      fail("a second decode into the record differs");
    }
  }
  if (!xdrcheck::release(r->routine, rec.get())) fail("the free direction fails");
  zel_xdr_record_free(rec.get(), r->desc);  // x_op records: the decoder owns them

  // A function whose generated row the API's tables hand over finds this
  // record by its number, as the call does.
  zel_gen_register_rows();
  if ((r->direction == 'A' || r->direction == 'B') && xdrcheck_routed(r->number, r->direction)) {
    zel_gen_register_rows();
    xdrcheck_function = r->number;
    zel_xdr_proc by_number = r->direction == 'A' ? xdrcheck_args : xdrcheck_results;
    Record routed(r->size);
    uint32_t routed_used = 0;
    if (!run(by_number, routed.get(), ZEL_XDR_DECODE, bytes.data(), bytes.size(), &routed_used) ||
        routed_used != bytes.size() || xdrcheck::encode(by_number, routed.get()) != want) {
      fail("the API tables do not route function " + std::to_string(r->number) + " here");
    }
    zel_xdr_record_free(routed.get(), r->desc);
  }

  // Strict prefixes, word by word (a stream ends between words or not at all).
  size_t step = 4;
  size_t end = bytes.size();
  if (cut_short != nullptr) {
    if (!cut_short->insert(name + "\t" + want).second) end = 0;
    step = std::max<size_t>(4, bytes.size() / 4 / 16 * 4);
  }
  for (size_t n = 0; n < end; n += step) {
    Record part(r->size);
    std::vector<char> prefix(bytes.begin(), bytes.begin() + static_cast<long>(n));
    if (run(r->routine, part.get(), ZEL_XDR_DECODE, prefix.data(), prefix.size())) {
      fail("a prefix of " + std::to_string(n) + " bytes decodes");
    }
    zel_xdr_record_free(part.get(), r->desc);
  }

  for (const std::string& word : xdrcheck::split(cols.size() > 3 ? cols[3] : "", ',')) {
    if (word.empty()) continue;
    std::vector<char> raised = xdrcheck::with_count_raised(bytes, std::stoul(word));
    Record part(r->size);
    zvt::LargestAllocation largest;
    if (run(r->routine, part.get(), ZEL_XDR_DECODE, raised.data(), raised.size())) {
      fail("a count raised at byte " + word + " decodes");
    }
    if (largest.bytes() > (64u << 20)) fail("a raised count allocated the heap up");
    zel_xdr_record_free(part.get(), r->desc);
  }
}

// A side that no record of its own carries (a shared routine, a single
// handle, nothing) travels through the API's dispatch by its number: the
// bytes decode whole and encode back, every strict prefix and every raised
// count is refused. Such records get a block larger than any of the API's.
void xdrcheck_routed_case(const std::vector<std::string>& cols, XdrcheckTally& tally) {
  constexpr size_t kUnsizedRecord = 64 * 1024;
  using xdrcheck::run;
  xdrcheck_function = std::stoi(cols[0]);
  const zel_xdr_proc by_number = cols[1] == "B" ? xdrcheck_results : xdrcheck_args;
  const std::string& want = cols[2];
  std::vector<char> bytes = xdrcheck::unhex(want);
  ++tally.cases;
  auto fail = [&](const std::string& what) {
    ++tally.failures;
    ADD_FAILURE() << "function " << cols[0] << cols[1] << ": " << what << " ("
                  << want.substr(0, 200) << ")";
  };
  auto release = [&](void* record) {
    by_number(zel_xdr_free_stream(), record);
  };
  {
    xdrcheck::Record rec(kUnsizedRecord);
    uint32_t used = 0;
    if (!run(by_number, rec.get(), ZEL_XDR_DECODE, bytes.data(), bytes.size(), &used)) {
      fail("does not decode");
    } else if (used != bytes.size()) {
      fail("decoding read " + std::to_string(used) + " bytes");
    } else if (xdrcheck::encode(by_number, rec.get()) != want) {
      fail("encodes back otherwise");
    }
    release(rec.get());
  }
  for (size_t n = 0; n < bytes.size(); n += 4) {
    xdrcheck::Record part(kUnsizedRecord);
    if (run(by_number, part.get(), ZEL_XDR_DECODE, bytes.data(), n)) {
      fail("a prefix of " + std::to_string(n) + " bytes decodes");
    }
    release(part.get());
  }
  for (const std::string& word : xdrcheck::split(cols.size() > 3 ? cols[3] : "", ',')) {
    if (word.empty()) continue;
    std::vector<char> raised = xdrcheck::with_count_raised(bytes, std::stoul(word));
    xdrcheck::Record part(kUnsizedRecord);
    zvt::LargestAllocation largest;
    if (run(by_number, part.get(), ZEL_XDR_DECODE, raised.data(), raised.size())) {
      fail("a count raised at byte " + word + " decodes");
    }
    if (largest.bytes() > (64u << 20)) fail("a raised count allocated the heap up");
    release(part.get());
  }
}

// Checks every case of a family; the sides (function number, A or B) whose
// records it walked go to sides.
// With sides, the family's routed sides too (the lines that start with a
// function number).
void xdrcheck_family(const char* family, bool spread_prefixes = false, bool all_packed = false,
                     std::set<std::pair<int, char>>* sides = nullptr) {
  std::vector<std::string> args = {"xdrcheck_cases.py", ZELXDR_RANGES, family};
  if (sides != nullptr) args.push_back(std::string(family) + "-routed");
  auto lines = xdrcheck::oracle_lines(args);
  ASSERT_FALSE(lines.empty());
  XdrcheckTally tally;
  std::set<std::string> cut_short;
  for (const std::string& line : lines) {
    if (line.empty() || line[0] == '#') continue;
    auto cols = xdrcheck::split(line, '\t');
    ASSERT_GE(cols.size(), 3u) << line;
    if (std::isdigit(static_cast<unsigned char>(line[0])) != 0) {
      ASSERT_TRUE(sides != nullptr && (cols[1] == "A" || cols[1] == "B")) << line;
      EXPECT_TRUE(sides->insert({std::stoi(cols[0]), cols[1][0]}).second) << line;
      xdrcheck_routed_case(cols, tally);
    } else {
      xdrcheck_case(cols, tally, spread_prefixes ? &cut_short : nullptr, sides);
    }
    if (tally.failures > 20) break;  // the first ones tell the story
  }
  EXPECT_GT(tally.cases, 0);
  // Records whose values the oracle cannot build are named by the script.
  EXPECT_EQ(lines.back().rfind("# unpacked", 0), 0u) << lines.back();
  if (all_packed) {
    EXPECT_EQ(lines.back(), "# unpacked 0");
  }
}

// The routines of the marshalling core, each called directly by its name:
// every union arm and both sides of every release boundary they reach.
const zel_core_row* xdrcheck_core_row(const std::string& name) {
  for (int i = 0; i < zel_core_row_count; ++i) {
    if (name == zel_core_rows[i].name) return &zel_core_rows[i];
  }
  return nullptr;
}

// Routines whose last word may be missing: the record stands without it.
size_t xdrcheck_optional_tail(const std::string& name) { return name == "ZelCableLocation" ? 4 : 0; }

// Releases what a decode left in a routine's record.
bool xdrcheck_core_release(const zel_core_row* r, void* record) {
  const bool ok = xdrcheck::release(r->routine, record) != 0;
  xdrcheck::free_handed_array(r->name, record);
  return ok;
}

void xdrcheck_core_case(const std::vector<std::string>& cols, XdrcheckTally& tally,
                        std::set<std::string>& cut_short) {
  using xdrcheck::run;
  const zel_core_row* r = xdrcheck_core_row(cols[0]);
  ASSERT_NE(r, nullptr) << cols[0] << " is not a routine of the core";
  xdrcheck::Release at(std::stoi(cols[1]));
  const std::string& want = cols[2];
  std::vector<char> bytes = xdrcheck::unhex(want);
  // Routines on a bare word or buffer get room for the largest of them.
  size_t size = std::max<size_t>(r->size, 4096);
  ++tally.cases;
  auto fail = [&](const std::string& what) {
    ++tally.failures;
    ADD_FAILURE() << cols[0] << " at " << cols[1] << ": " << what << " (" << want.substr(0, 200)
                  << ")";
  };
  xdrcheck::Record rec(size);
  uint32_t used = 0;
  if (!run(r->routine, rec.get(), ZEL_XDR_DECODE, bytes.data(), bytes.size(), &used)) {
    fail("does not decode");
  } else if (used != bytes.size()) {
    fail("decoding read " + std::to_string(used) + " bytes");
  } else {
    // room for the bytes and more: a longer encoding shows as a mismatch
    std::vector<char> out(bytes.size() + 256);
    uint32_t length = 0;
    std::string again = run(r->routine, rec.get(), ZEL_XDR_ENCODE, out.data(), out.size(), &length)
                            ? xdrcheck::hex(out.data(), length)
                            : "ERR";
    if (again != want) fail("encodes back as " + again.substr(0, 200));
  }
  if (!xdrcheck_core_release(r, rec.get())) fail("the free direction fails");

  // Strict prefixes (at most 16 of them, spread over the record), once for
  // the same bytes of a routine; what a refused decode holds is released by
  // the free direction.
  bool first_time = cut_short.insert(cols[0] + "\t" + want).second;
  size_t words = first_time ? (bytes.size() - xdrcheck_optional_tail(cols[0])) / 4 : 0;
  size_t step = words > 16 ? words / 16 : 1;
  for (size_t w = 0; w < words; w += step) {
    xdrcheck::Record part(size);
    size_t n = w * 4;
    std::vector<char> prefix(bytes.begin(), bytes.begin() + static_cast<long>(n));
    if (run(r->routine, part.get(), ZEL_XDR_DECODE, prefix.data(), prefix.size())) {
      fail("a prefix of " + std::to_string(n) + " bytes decodes");
    }
    xdrcheck_core_release(r, part.get());
  }

  for (const std::string& word : xdrcheck::split(cols.size() > 3 ? cols[3] : "", ',')) {
    if (word.empty()) continue;
    std::vector<char> raised = xdrcheck::with_count_raised(bytes, std::stoul(word));
    xdrcheck::Record part(size);
    zvt::LargestAllocation largest;
    if (run(r->routine, part.get(), ZEL_XDR_DECODE, raised.data(), raised.size())) {
      fail("a count raised at byte " + word + " decodes");
    }
    if (largest.bytes() > (64u << 20)) fail("a raised count allocated the heap up");
    xdrcheck_core_release(r, part.get());
  }
}

TEST(XdrcheckShared, RoundTripsEverySharedRoutine) { xdrcheck_family("shared"); }
void xdrcheck_core_family(const char* which, bool all_packed = false) {
  auto lines = xdrcheck::oracle_lines({"xdrcheck_cases.py", "", which});
  ASSERT_FALSE(lines.empty());
  XdrcheckTally tally;
  std::set<std::string> cut_short;
  for (const std::string& line : lines) {
    if (line.empty() || line[0] == '#') continue;
    auto cols = xdrcheck::split(line, '\t');
    ASSERT_GE(cols.size(), 3u) << line;
    xdrcheck_core_case(cols, tally, cut_short);
    if (tally.failures > 20) break;
  }
  EXPECT_GT(tally.cases, 0);
  // What the oracle cannot build yet is named on the last line.
  testing::Test::RecordProperty("unpacked", lines.back());
  if (all_packed) {
    EXPECT_EQ(lines.back(), "# unpacked 0");
  }
}

TEST(XdrcheckShared, RoundTripsEveryRoutineOfTheCore) { xdrcheck_core_family("core"); }
TEST(XdrcheckGen1, RoundTripsTheOlderGeneratedRecords) { xdrcheck_family("gen1"); }
// The build's ranges take the newer family whole: both sides of every one
// of its 2,379 functions travel, through a record of their own or by number,
// and so do those of the 82, the 646 and the 443 newest functions whose
// records their stub rows give.
TEST(XdrcheckGen2, RoundTripsTheNewerGeneratedRecords) {
  zel_gen_register_rows();
  std::set<std::pair<int, char>> sides;
  xdrcheck_family("gen2", false, true, &sides);
  std::set<int> functions;
  for (const auto& side : sides) functions.insert(side.first);
  EXPECT_EQ(functions.size(), 2379u + 83u + 645u + 133u + 26u + 29u + 16u + 11u + 13u + 40u + 14u + 9u + 6u + 3u + 7u + 5u + 16u + 24u + 4u + 19u + 18u + 1u + 15u + 8u + 2u + 7u + 6u + 6u + 5u + 2u);
  EXPECT_EQ(sides.size(), 2 * functions.size());
}
TEST(XdrcheckOlder, RoundTripsTheOlderRecordsAtEveryGate) { xdrcheck_family("older", true, true); }
// Every row of the older tables reaches the API's tables by its number:
// the core's own rows (the session start's), else the generated lookup.
TEST(XdrcheckOlder, EveryRowIsFoundByItsNumber) {
  zel_gen_register_rows();
  const zel_api_tables& tables = zel_api_marshal_tables();
  int rows = 0;
  for (const std::string& line : xdrcheck::oracle_lines({"xdrcheck_cases.py", "", "older-rows"})) {
    if (line.empty()) continue;
    auto cols = xdrcheck::split(line, '\t');
    ASSERT_EQ(cols.size(), 2u) << line;
    const int n = std::stoi(cols[0]);
    const bool result = cols[1] == "B";
    const xdr_table_row& own = result ? tables.results[n] : tables.arguments[n];
    EXPECT_TRUE(own.routine != nullptr || zel_gen_row_lookup(n, result ? 1 : 0) != nullptr)
        << "function " << n << (result ? " results" : " arguments") << " has no row";
    ++rows;
  }
  EXPECT_GT(rows, 1000);
}

// The older rows written by hand, each around every gate it reaches.
TEST(XdrcheckOlder, RoundTripsTheRowsWrittenByHand) { xdrcheck_core_family("older-hand"); }
// The generated family's rows written by hand, each around every gate it reaches.
TEST(XdrcheckGen1, RoundTripsTheRowsWrittenByHand) { xdrcheck_core_family("gen1-hand", true); }

}  // namespace
