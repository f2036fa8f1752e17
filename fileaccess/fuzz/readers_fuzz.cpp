// libFuzzer target for the file-access layer's readers of named things.
// The first byte picks the reader. 'd': the rest, split at '/', names the
// entries of a fresh folder (the bytes as they are, of any value; an entry
// whose name is on the list twice is made once, a name ending the rest
// with '/' makes a folder), which the folder's scan lists: only names made
// there, each once, and every name of plain letters and digits among them,
// whatever the other names hold. Anything else: the rest is a file read
// whole in text (bit 0 clear) or raw mode with a cap of bits 1 to 7 times
// 16 bytes (none above 1,984: the layer's own): a raw read answers the
// file's bytes, a text read at most what its bytes can become, and a file
// larger than the cap is refused, read in no mode.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "fileaccess/zfaio.h"
#include "fileaccess/zfaname.h"
#include "fileaccess/zfascan.h"
#include "plat/crtfile.h"
#include "rtlcore/memmgr.h"
#include "testkit/fuzz_scratch.h"

namespace {

void check(bool ok) {
  if (!ok) __builtin_trap();
}

const std::string& scratch() { return zvt::fuzz_scratch("zfafuzz"); }

bool plain(const std::string& name) {
  if (name.empty()) return false;
  for (const unsigned char c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

void list_folder(const uint8_t* data, size_t size) {
  const std::string dir = scratch() + "/d";
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
  std::filesystem::create_directories(dir);
  std::set<std::string> made;
  std::string name;
  for (size_t i = 1; i <= size; ++i) {
    if (i < size && data[i] != '/') {
      name += static_cast<char>(data[i]);
      continue;
    }
    const bool folder = i + 1 == size && data[i] == '/';
    if (!name.empty() && name != "." && name != ".." && name.size() < 200 && name.find('\0') == std::string::npos &&
        made.count(name) == 0) {
      const std::string path = dir + "/" + name;
      const bool ok = folder ? plat::make_directory(path.c_str()) == 0 : plat::write_file(path.c_str(), "x");
      if (ok) made.insert(name);
    }
    name.clear();
  }
  Zfa* d = zfa_new_from_dir_name(dir.c_str());
  check(d != nullptr);
  int count = 0;
  Zfa** array = nullptr;
  const int flags = ZFA_SCAN_FILES | ZFA_SCAN_DIRS | ZFA_SCAN_CALLER_OWNS | ((data[0] & 1) ? ZFA_SCAN_SORT : 0);
  check(zfa_scandir(d, flags, nullptr, nullptr, &count, &array) == ZFA_OK);
  std::set<std::string> listed;
  for (int i = 0; i < count; ++i) {
    char full[ZFA_NAME_SIZE];
    check(zfa_get_full_name(array[i], full) == ZFA_OK);
    std::string entry = full;
    if (!entry.empty() && entry.back() == '/') entry.pop_back();
    const size_t slash = entry.rfind('/');
    entry = entry.substr(slash + 1);
    check(made.count(entry) == 1);
    check(listed.insert(entry).second);
  }
  for (const std::string& m : made)
    if (plain(m)) check(listed.count(m) == 1);
  zfa_free_list(&array);
  zfa_free_zel_file(&d);
}

void read_whole(const uint8_t* data, size_t size) {
  const std::string path = scratch() + "/f";
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  check(plat::write_file(path.c_str(), bytes));
  const bool raw = (data[0] & 1) != 0;
  const int64_t steps = data[0] >> 1;
  const int64_t cap = steps == 0 ? ZFA_WHOLE_FILE_CAP : steps * 16;
  char* text = nullptr;
  int length = -1, encoding = 0;
  ZfaReadRefusal refusal;
  const int status = zfa_read_whole_path_capped(path.c_str(), raw ? "rb" : "r", cap, &text, &length, &encoding,
                                                &refusal);
  if (static_cast<int64_t>(bytes.size()) > cap) {
    check(status == ZFA_ERR_CANT_OPEN && refusal.why == plat::FileRefusal::too_big && text == nullptr);
    return;
  }
  if (raw) {
    check(status == ZFA_OK && text != nullptr && length == static_cast<int>(bytes.size()));
    check(std::memcmp(text, bytes.data(), bytes.size()) == 0);
  } else if (status == ZFA_OK) {
    check(text != nullptr && length >= 1 && static_cast<size_t>(length) <= 3 * bytes.size() + 2);
  } else {
    check(text == nullptr);
  }
  freemem(text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  if (data[0] == 'd') {
    list_folder(data, size);
  } else {
    read_whole(data, size);
  }
  return 0;
}
