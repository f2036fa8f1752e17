// Scratch directories of tests.
#include "testkit/tempdir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <random>
#include <stdexcept>
#include <system_error>

#include "plat/crtfile.h"
#include "testkit/permissions.h"

namespace fs = std::filesystem;

namespace zvt {

// A name is the prefix, a dash and ten random base-36 digits. A taken name costs one of 100
// attempts, while a real error, such as a missing parent, throws at once.
TempDir::TempDir(std::string_view prefix) {
  const fs::path base = fs::temp_directory_path();
  std::random_device seed;
  std::mt19937_64 pick(seed());
  static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name(prefix);
    name += '-';
    for (int i = 0; i < 10; ++i) name += digits[pick() % 36];
    std::error_code ec;
    // create_directory answers false for a name that exists: another try.
    if (fs::create_directory(base / name, ec)) {
      path_ = (base / name).string();
      return;
    }
    if (ec) throw fs::filesystem_error("cannot make a temporary directory", base / name, ec);
  }
  throw std::runtime_error("no free temporary directory name under " + base.string());
}

// Errors end up in ec, as a destructor must not throw; what cannot be removed stays behind.
TempDir::~TempDir() {
  std::error_code ec;
  // Tests take write permission away to see refusals; give it back so that
  // everything can go.
  for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    // The iterator opens a directory only when it is advanced, so permission given here is in
    // place before the descent. Symbolic links are passed over because fs::permissions would
    // follow them and change a target outside the tree.
    if (it->is_directory(ec) && !it->is_symlink(ec))
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  fs::remove_all(path_, ec);
}

std::string TempDir::file(std::string_view rel) const { return path_ + '/' + std::string(rel); }

void TempDir::write(std::string_view rel, std::string_view bytes) const {
  const fs::path target = file(rel);
  std::error_code ec;
  // A failure here is not looked at: without the directory the write below fails too, and that
  // throws.
  fs::create_directories(target.parent_path(), ec);
  if (!plat::write_file(target.c_str(), bytes)) throw std::runtime_error("cannot write " + target.string());
}

std::string TempDir::read(std::string_view rel) const {
  const std::string target = file(rel);
  std::optional<std::string> bytes = plat::read_file(target.c_str());
  if (!bytes) throw std::runtime_error("cannot read " + target);
  return std::move(*bytes);
}

// A missing file and an empty one both give an empty string; TempDir::read tells them apart by
// throwing.
std::string file_bytes(const std::string& path) { return plat::read_file(path.c_str()).value_or(""); }

// Tries whether the system enforces file modes for this user: root may append to a read-only file,
// and then the answer is false.
bool permissions_hold() {
  const TempDir dir("perm");
  const std::string locked = dir.file("locked");
  dir.write("locked", "");
  fs::permissions(locked, fs::perms::owner_read);
  std::FILE* f = plat::open_file_stream(locked.c_str(), "a");
  if (f != nullptr) std::fclose(f);
  fs::permissions(locked, fs::perms::owner_all);
  return f == nullptr;
}

// The failure goes to GoogleTest and not into an exception, because destructors are noexcept by
// default.
FileText::~FileText() {
  if (!plat::write_file(path_.c_str(), text_.str(), append_)) ADD_FAILURE() << "cannot write " << path_;
}

std::string hex(std::string_view bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  // Taken as unsigned, so that a byte like 0xE9 indexes digits 14 and 9; a negative char would
  // index before the array.
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// Digits are taken in pairs and an odd last one is dropped: "abc" gives the single byte 0xAB. A
// pair that does not start a number, such as "zz", makes std::stoi throw.
std::vector<char> unhex(std::string_view text) {
  std::vector<char> out;
  out.reserve(text.size() / 2);
  for (size_t i = 0; i + 1 < text.size(); i += 2) {
    out.push_back(static_cast<char>(std::stoi(std::string(text.substr(i, 2)), nullptr, 16)));
  }
  return out;
}

// Reads the whole stream from its start, wherever it stood, and leaves it at the end. The stream
// must be open for reading as well.
std::string stream_bytes(FILE* f) {
  std::fflush(f);
  std::rewind(f);
  std::string text;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
  return text;
}

}  // namespace zvt
