// The table of hostile files, made with the system's own programs where the
// test programs may not call the system.
#include "testkit/hostile_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <system_error>

#include "testkit/child.h"

namespace fs = std::filesystem;

namespace zvt {

namespace {

std::string made_by(const std::vector<std::string>& argv) {
  const ChildResult made = run_child(argv);
  return made.exit_code == 0 ? std::string() : argv[0] + " cannot make the file here: " + made.err;
}

std::string fifo(const std::string& path) { return made_by({"mkfifo", "-m", "600", path}); }

std::string zero_link(const std::string& path) {
  std::error_code ec;
  fs::create_symlink("/dev/zero", path, ec);
  return ec ? "no link to /dev/zero: " + ec.message() : std::string();
}

std::string directory(const std::string& path) {
  std::error_code ec;
  fs::create_directory(path, ec);
  return ec ? "no directory: " + ec.message() : std::string();
}

std::string sparse(const std::string& path) {
  return made_by({"truncate", "-s", std::to_string(kHostileSparseSize), path});
}

std::string unix_socket(const std::string& path) {
  return made_by({"python3", "-c", "import socket,sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])", path});
}

}  // namespace

const std::vector<HostileFile>& hostile_files() {
  static const std::vector<HostileFile> table = {
      {"fifo", fifo, false},
      {"zero-link", zero_link, false},
      {"directory", directory, false},
      {"huge-sparse", sparse, true},
      {"socket", unix_socket, false},
  };
  return table;
}

void for_each_hostile_file(const std::string& dir,
                           const std::function<void(const HostileFile&, const std::string&)>& body) {
  for (const HostileFile& row : hostile_files()) {
    const std::string file = dir + "/" + row.kind;
    const std::string skip = row.make(file);
    if (skip.empty()) {
      body(row, file);
    } else {
      ADD_FAILURE() << skip;
    }
  }
}

}  // namespace zvt
