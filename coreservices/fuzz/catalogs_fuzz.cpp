// libFuzzer target for the message catalogs' files: the input, less its
// first byte, is a catalog file (bit 0 of the first byte: named ".cmp", the
// compiled files' extension, else ".txt"), added to catalogs started from
// an empty index, in whatever form its head names (source text, compiled
// hash file, ID-based file). The messages of the keys its first lines name
// and of the identifiers of its first file are then looked up; every
// answer is text, and forgetting the catalogs leaves nothing of them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "coreservices/msg.h"
#include "msg_internal.h"
#include "plat/crtfile.h"
#include "plat/env.h"
#include "plat/types.h"
#include "rtlcore/memmgr.h"
#include "testkit/fuzz_scratch.h"

namespace {

void check(bool ok) {
  if (!ok) __builtin_trap();
}

const std::string& scratch() { return zvt::fuzz_scratch("msgfuzz"); }

std::u16string widen(const std::string& text) { return std::u16string(text.begin(), text.end()); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The catalogs' error log goes to the user's state folder: a scratch one.
  SetEnvironmentVariableA("XDG_STATE_HOME", (scratch() + "/state").c_str());
  check(plat::write_file((scratch() + "/empty.ndx").c_str(), ""));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string name = scratch() + ((data[0] & 1) != 0 ? "/fuzz.cmp" : "/fuzz.txt");
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  check(plat::write_file(name.c_str(), bytes));
  msg_forget_catalogs();
  msg_init(widen(scratch() + "/empty").c_str());
  msg_addfile(widen(name).c_str(), 0);
  msg_errlog_close();
  // Keys: the first lines of the file, as they stand.
  size_t at = 0;
  for (int line = 0; line < 4 && at < bytes.size(); ++line) {
    size_t end = bytes.find('\n', at);
    if (end == std::string::npos) end = bytes.size();
    const std::string key = bytes.substr(at, std::min<size_t>(end - at, 200));
    if (key.find('\0') == std::string::npos) {
      int msg_class = 0;
      const WCHAR* found = msg_find_by_key(widen(key).c_str(), &msg_class, 0);
      if (found != nullptr) check(std::char_traits<char16_t>::length(found) < size_t{1} << 24);
    }
    at = end + 1;
  }
  for (int id = 0; id < 8; ++id) {
    WCHAR* text = nullptr;
    msg_translate(id, &text);
    check(text != nullptr);
  }
  msg_forget_catalogs();
  return 0;
}
