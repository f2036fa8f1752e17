// libFuzzer target for the help files a CAD session asks lines of
// (callback 71): the input, parted at its first two zero bytes, is the
// list of help files ("hlpfiles.txt"), a help file ("help.txt", which the
// list may name) and the key asked for. The help directory is a scratch
// one. The answer is no lines, or lines that fit the buffer it gives: its
// size in bytes is twice its units, each line ends in a terminator within
// it, and no line holds more than 100 units.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "coreservices/spath.h"
#include "plat/crtfile.h"
#include "testkit/fuzz_scratch.h"
#include "zel_gen_callbacks.h"
#include "zelconn/zel_conn_table.h"
#include "zelconn/zel_envelopes.h"
#include "zelstubs/zel_session_start.h"

namespace {

void check(bool ok) {
  if (!ok) __builtin_trap();
}

const std::string& scratch() { return zvt::fuzz_scratch("helpfuzz"); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const std::string dir = scratch();
  const std::u16string wide(dir.begin(), dir.end());
  check(set_search_path(SEARCH_PATH_FULLHELP, wide.c_str()) == 0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string all(reinterpret_cast<const char*>(data), size);
  const size_t first = all.find('\0');
  const size_t second = first == std::string::npos ? std::string::npos : all.find('\0', first + 1);
  const std::string list = all.substr(0, first);
  const std::string help = first == std::string::npos ? "" : all.substr(first + 1, second - first - 1);
  const std::string key = second == std::string::npos ? "help" : all.substr(second + 1);
  check(plat::write_file((scratch() + "/hlpfiles.txt").c_str(), list));
  check(plat::write_file((scratch() + "/help.txt").c_str(), help));
  std::u16string wide_key;
  for (unsigned char c : key.substr(0, 200)) wide_key += static_cast<char16_t>(c);
  zel_cb71_in args{wide_key.data()};
  client_to_server_in16 header{};
  header.record = &args;
  const auto* out = static_cast<const client_to_server_out16*>(callback_service_rows()[71].routine(&header));
  check(out != nullptr && out->record != nullptr);
  const auto* result = static_cast<const zel_cb71_out*>(out->record);
  if (result->f1 == 0) return 0;
  check(result->f4 != nullptr && result->f2 > 0 && result->f2 % 2 == 0);
  const int units = result->f2 / 2;
  int at = 0;
  for (int line = 0; line < result->f3; ++line) {
    int n = 0;
    while (at + n < units && result->f4[at + n] != 0) ++n;
    check(at + n < units && n <= 100);
    at += n + 1;
  }
  return 0;
}
