// Shared by the generated-record tests: memory streams, hex, the release
// under test, the generated rows by name and the oracle's cases.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "coreservices/zelfunc.h"
#include "rtlcore/xar.h"
#include "testkit/child.h"
#include "testkit/tempdir.h"
#include "zel_gen_records.h"

namespace xdrcheck {

constexpr int kNewest = 332013180;

inline std::string hex(const char* bytes, size_t n) { return zvt::hex(std::string_view(bytes, n)); }
using zvt::unhex;

/// Runs a record routine in one direction over a memory region.
inline int run(zel_xdr_proc routine, void* record, zel_xdr_dir op, char* bytes, size_t n,
               uint32_t* used = nullptr) {
  char spare[4] = {};
  ZelXdrMemory x(n > 0 ? bytes : spare, static_cast<uint32_t>(n), op);
  int ok = routine(x.stream(), record);
  if (used != nullptr) *used = x.position();
  return ok;
}

/// The free direction.
inline int release(zel_xdr_proc routine, void* record) {
  return routine(zel_xdr_free_stream(), record);
}

/// Encodes a record into hex ("ERR" when the routine fails).
inline std::string encode(zel_xdr_proc routine, void* record) {
  std::vector<char> buffer(65536);
  uint32_t used = 0;
  if (!run(routine, record, ZEL_XDR_ENCODE, buffer.data(), buffer.size(), &used)) return "ERR";
  return hex(buffer.data(), used);
}

/// A zeroed record of n bytes, aligned for any member.
struct Record {
  explicit Record(size_t n) : words(n / 8 + 1) {}
  void* get() { return words.data(); }
  std::vector<uint64_t> words;
};

/// Sets the release for the gates while it lives; the registered release
/// (user_initialize binds it so) follows the direct one.
class Release {
 public:
  explicit Release(int release) : old_(set_cur_frnpgm_version(release)) {
    if (!zel_is_bound("get_cur_frnpgm_version")) {
      zel_bind("get_cur_frnpgm_version", reinterpret_cast<zel_function>(&get_cur_frnpgm_version));
    }
  }
  ~Release() { set_cur_frnpgm_version(old_); }
  Release(const Release&) = delete;
  Release& operator=(const Release&) = delete;

 private:
  int old_;
};

/// Releases the array that a hand-written record (by name, without xdr_)
/// hands to its function: its first member, which the free direction
/// leaves alone. Other records are left as they are.
inline void free_handed_array(const std::string& name, void* record) {
  if (name != "ZelAsmcompconstraintArrayFree_in") return;
  auto** array = static_cast<void**>(record);
  if (*array != nullptr) xar_free(array);
}

/// The generated row of a routine name (without xdr_), or null.
inline const zel_gen_row* row(const std::string& name) {
  for (int i = 0; i < zel_gen_row_count; ++i) {
    if (name == zel_gen_rows[i].name) return &zel_gen_rows[i];
  }
  return nullptr;
}

inline std::string here() {
  std::string file = __FILE__;
  return file.substr(0, file.rfind('/'));
}

/// Lines the oracle printed for a script of this folder and its arguments.
inline std::vector<std::string> oracle_lines(std::vector<std::string> args,
                                             const std::string& input = "") {
  args.insert(args.begin(), {ZELXDR_PYTHON, "-B"});
  args[2] = here() + "/" + args[2];
  auto result = zvt::run_child(args, {}, input);
  EXPECT_EQ(result.exit_code, 0) << result.err;
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < result.out.size()) {
    size_t end = result.out.find('\n', start);
    if (end == std::string::npos) end = result.out.size();
    lines.push_back(result.out.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

/// bytes with the word at byte at raised to 0x7FFFFFFF, the largest count a
/// peer can send.
inline std::vector<char> with_count_raised(const std::vector<char>& bytes, size_t at) {
  std::vector<char> raised = bytes;
  const char big[4] = {0x7f, static_cast<char>(0xff), static_cast<char>(0xff), static_cast<char>(0xff)};
  std::memcpy(raised.data() + at, big, 4);
  return raised;
}

inline std::vector<std::string> split(const std::string& line, char sep) {
  std::vector<std::string> out;
  size_t start = 0;
  while (true) {
    size_t end = line.find(sep, start);
    out.push_back(line.substr(start, end == std::string::npos ? end : end - start));
    if (end == std::string::npos) return out;
    start = end + 1;
  }
}

}  // namespace xdrcheck
