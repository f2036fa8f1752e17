// Files that a reader of a named file must refuse without waiting for them
// or reading them: the one table every such reader's test runs through.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zvt {

/// The size of the table's sparse file: more than any cap of a reader.
constexpr int64_t kHostileSparseSize = int64_t{64} << 30;

struct HostileFile {
  const char* kind;  // names the row, and may name its file
  /// Makes the file at path (its directory exists): "" when made, else
  /// why it cannot be made here.
  std::string (*make)(const std::string& path);
  /// Whether it is a regular file (refused for its size).
  bool regular;
  /// The words a reader's refusal says after the file's name.
  const char* refusal() const { return regular ? " holds more than " : " is not a regular file"; }
};

/// A FIFO without a writer, a link to /dev/zero, a directory, a sparse
/// file of kHostileSparseSize bytes and a socket nobody listens on.
const std::vector<HostileFile>& hostile_files();
/// Makes each row's file once in dir, named by its kind, and calls
/// body(row, file) for it; a row that cannot be made here fails the test.
void for_each_hostile_file(const std::string& dir,
                           const std::function<void(const HostileFile&, const std::string&)>& body);

}  // namespace zvt
