// Shared by the marshalling tests: memory streams, hex, the release under
// test and the interface table's oracle as the outside judge of bytes.
#pragma once

#include <gtest/gtest.h>
#include <rpc/types.h>
#include <rpc/xdr.h>
// libtirpc's TRUE and FALSE macros would hide the platform layer's constants.
#undef TRUE
#undef FALSE

#include <string>
#include <vector>

#include "coreservices/zelfunc.h"
#include "testkit/allocations.h"
#include "testkit/child.h"
#include "testkit/tempdir.h"
#include "zelmarshal/zel_xdr.h"

namespace martest {

constexpr int kNewest = 332013180;

inline std::string hex(const char* bytes, size_t n) { return zvt::hex(std::string_view(bytes, n)); }
using zvt::unhex;

/// An encoding memory stream of 64 KiB.
struct Encoder {
  std::vector<char> buffer = std::vector<char>(65536);
  XDR xdr{};
  Encoder() { xdrmem_create(&xdr, buffer.data(), static_cast<u_int>(buffer.size()), XDR_ENCODE); }
  ~Encoder() { xdr_destroy(&xdr); }
  std::string bytes() { return hex(buffer.data(), xdr_getpos(&xdr)); }
};

/// A decoding stream over given bytes.
struct Decoder {
  std::vector<char> buffer;
  XDR xdr{};
  explicit Decoder(const std::string& hex_text) : buffer(unhex(hex_text)) {
    buffer.resize(buffer.size() + 4);  // never an empty region
    xdrmem_create(&xdr, buffer.data(), static_cast<u_int>(buffer.size() - 4), XDR_DECODE);
  }
  ~Decoder() { xdr_destroy(&xdr); }
  u_int read() { return xdr_getpos(&xdr); }
};

/// A free-direction stream.
struct Freer {
  XDR xdr{};
  Freer() { xdr.x_op = XDR_FREE; }
};

/// Sets the release for the gates while it lives.
class Release {
 public:
  explicit Release(int release) : old_(set_cur_frnpgm_version(release)) {}
  ~Release() { set_cur_frnpgm_version(old_); }
  Release(const Release&) = delete;
  Release& operator=(const Release&) = delete;

 private:
  int old_;
};

/// The registered release follows the direct one (user_initialize binds it so).
inline void bind_registered_release() {
  if (!zel_is_bound("get_cur_frnpgm_version")) {
    zel_bind("get_cur_frnpgm_version", reinterpret_cast<zel_function>(&get_cur_frnpgm_version));
  }
}

struct OracleRequest {
  std::string record;  // canonical notation
  std::string values;  // JSON list
  int release;
};

/// The oracle's bytes (hex, or "ERR: ...") for each request, in one run.
inline std::vector<std::string> oracle_bytes(const std::vector<OracleRequest>& requests) {
  std::string input;
  for (const auto& r : requests) {
    input += r.record + "\t" + r.values + "\t" + std::to_string(r.release) + "\n";
  }
  std::string here = __FILE__;
  here = here.substr(0, here.rfind('/'));
  auto result = zvt::run_child({ZELMAR_PYTHON, "-B", here + "/oracle_batch.py"}, {}, input);
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < result.out.size()) {
    size_t end = result.out.find('\n', start);
    if (end == std::string::npos) end = result.out.size();
    lines.push_back(result.out.substr(start, end - start));
    start = end + 1;
  }
  EXPECT_EQ(lines.size(), requests.size()) << result.err;
  lines.resize(requests.size());
  return lines;
}

}  // namespace martest
