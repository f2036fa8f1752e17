// A scratch directory of a test, removed with everything in it when the test
// is done.
#pragma once

#include <cstdio>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zvt {

/// A new directory under the system's temporary directory, named by the
/// prefix and a random part. Does not survive the object: the destructor
/// removes the tree, read-only parts included.
class TempDir {
 public:
  explicit TempDir(std::string_view prefix = "zvt");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  /// The directory's absolute path, without a trailing '/'.
  const std::string& path() const { return path_; }
  /// The path of `rel` inside the directory (nothing is created).
  std::string file(std::string_view rel) const;
  /// Writes the bytes to `rel`, making the directories above it; throws
  /// std::runtime_error when the file cannot be written.
  void write(std::string_view rel, std::string_view bytes) const;
  /// The bytes of `rel`; throws std::runtime_error when it cannot be read.
  std::string read(std::string_view rel) const;

 private:
  std::string path_;
};

/// The bytes of the file at `path`; empty when it cannot be read.
std::string file_bytes(const std::string& path);

/// Text for the file at `path`, written whole when the object goes (the
/// file created or truncated, or added to with `append`):
///   zvt::FileText(dir.file("ready")) << port << "\n";
/// A file that cannot be written fails the test. Does not make the
/// directories above it (TempDir::write does).
class FileText {
 public:
  explicit FileText(std::string path, bool append = false) : path_(std::move(path)), append_(append) {}
  ~FileText();
  FileText(const FileText&) = delete;
  FileText& operator=(const FileText&) = delete;

  template <typename T>
  FileText& operator<<(const T& value) {
    text_ << value;
    return *this;
  }
  FileText& operator<<(std::ostream& (*manipulator)(std::ostream&)) {
    text_ << manipulator;
    return *this;
  }

 private:
  std::string path_;
  bool append_;
  std::ostringstream text_;
};

/// Everything written to `f` so far (flushed, read from its start).
std::string stream_bytes(FILE* f);
/// The bytes as lowercase hexadecimal digits, two to a byte.
std::string hex(std::string_view bytes);
/// The bytes of hexadecimal text, two digits to a byte (an odd last digit is dropped).
std::vector<char> unhex(std::string_view text);

}  // namespace zvt
