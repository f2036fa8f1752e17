// xdrcheck: every generated record against the oracle's bytes. For each case
// the bytes decode into the record (all of them read), the record encodes
// back to the same bytes, the free direction releases what decoding
// allocated (LeakSanitizer watches), every strict prefix fails to decode,
// and each count word raised to 0x7FFFFFFF fails without a large allocation.
#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/allocator_interface.h>
#endif

#include "xdr_check_support.h"

namespace {

size_t xdrcheck_heap() {
#if defined(__SANITIZE_ADDRESS__)
  return __sanitizer_get_heap_size();
#else
  return 0;
#endif
}

struct XdrcheckTally {
  int cases = 0;
  int failures = 0;
};

// One case: routine, release, hex bytes, offsets of the count words.
void xdrcheck_case(const std::vector<std::string>& cols, XdrcheckTally& tally) {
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
  auto fail = [&](const std::string& what) {
    ++tally.failures;
    ADD_FAILURE() << name << " at " << cols[1] << ": " << what << " (" << want << ")";
  };

  Record rec(r->size);
  u_int used = 0;
  if (!run(r->routine, rec.get(), XDR_DECODE, bytes.data(), bytes.size(), &used)) {
    fail("does not decode");
  } else if (used != bytes.size()) {
    fail("decoding read " + std::to_string(used) + " bytes");
  } else {
    std::string again = xdrcheck::encode(r->routine, rec.get());
    if (again != want) fail("encodes back as " + again);
  }
  if (!xdrcheck::release(r->routine, rec.get())) fail("the free direction fails");
  zel_xdr_record_free(rec.get(), r->desc);  // x_op records: the decoder owns them

  // Strict prefixes, word by word (a stream ends between words or not at all).
  for (size_t n = 0; n < bytes.size(); n += 4) {
    Record part(r->size);
    std::vector<char> prefix(bytes.begin(), bytes.begin() + static_cast<long>(n));
    if (run(r->routine, part.get(), XDR_DECODE, prefix.data(), prefix.size())) {
      fail("a prefix of " + std::to_string(n) + " bytes decodes");
    }
    zel_xdr_record_free(part.get(), r->desc);
  }

  for (const std::string& word : xdrcheck::split(cols.size() > 3 ? cols[3] : "", ',')) {
    if (word.empty()) continue;
    size_t at_byte = std::stoul(word);
    std::vector<char> raised = bytes;
    const char big[4] = {0x7f, static_cast<char>(0xff), static_cast<char>(0xff),
                         static_cast<char>(0xff)};
    std::memcpy(raised.data() + at_byte, big, 4);
    Record part(r->size);
    size_t before = xdrcheck_heap();
    if (run(r->routine, part.get(), XDR_DECODE, raised.data(), raised.size())) {
      fail("a count raised at byte " + word + " decodes");
    }
    if (xdrcheck_heap() > before + (64u << 20)) fail("a raised count allocated the heap up");
    zel_xdr_record_free(part.get(), r->desc);
  }
}

void xdrcheck_family(const char* family) {
  auto lines = xdrcheck::oracle_lines({"xdrcheck_cases.py", ZELXDR_RANGES, family});
  ASSERT_FALSE(lines.empty());
  XdrcheckTally tally;
  for (const std::string& line : lines) {
    if (line.empty() || line[0] == '#') continue;
    auto cols = xdrcheck::split(line, '\t');
    ASSERT_GE(cols.size(), 3u) << line;
    xdrcheck_case(cols, tally);
    if (tally.failures > 20) break;  // the first ones tell the story
  }
  EXPECT_GT(tally.cases, 0);
  // Records whose values the oracle cannot build are named by the script.
  EXPECT_EQ(lines.back().rfind("# unpacked", 0), 0u) << lines.back();
}

TEST(XdrcheckShared, RoundTripsEverySharedRoutine) { xdrcheck_family("shared"); }
TEST(XdrcheckGen1, RoundTripsTheOlderGeneratedRecords) { xdrcheck_family("gen1"); }
TEST(XdrcheckGen2, RoundTripsTheNewerGeneratedRecords) { xdrcheck_family("gen2"); }

}  // namespace
