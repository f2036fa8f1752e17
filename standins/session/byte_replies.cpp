// The byte mode of the stand-in session: request bodies read word by word
// up to the end of the call's record (the small requests of the tests
// arrive in one fragment), replies written as the byte file gives them.
#include "byte_replies.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

// libtirpc's headers define TRUE and FALSE as macros: they come last.
#include <rpc/rpc.h>

namespace {

// A request body larger than this is refused rather than read on.
constexpr u_int kByteBodyMax = 1u << 20;

std::map<int, std::string> g_byte_replies;  // function -> reply bytes
std::vector<ByteCallback> g_byte_callbacks;  // for the next call

// The record both directions use: the bytes, allocated.
struct ByteRecord {
  char* bytes;
  u_int size;
};

std::string byte_hex(const char* bytes, size_t n) {
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  for (size_t i = 0; i < n; ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    hex += digits[c >> 4];
    hex += digits[c & 15];
  }
  return hex;
}

int byte_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Whole words only: the bytes go out as they are, with no padding of ours.
bool byte_unhex(const std::string& hex, std::string* bytes) {
  if (hex.size() % 8 != 0) return false;
  bytes->clear();
  for (size_t i = 0; i < hex.size(); i += 2) {
    const int high = byte_digit(hex[i]), low = byte_digit(hex[i + 1]);
    if (high < 0 || low < 0) return false;
    bytes->push_back(static_cast<char>(high << 4 | low));
  }
  return true;
}

// The operations of libtirpc's record and memory streams, to tell which
// kind of stream a call's record arrives in.
using ByteOps = decltype(XDR::x_ops);
ByteOps byte_record_ops() {
  static const ByteOps ops = [] {
    XDR x{};
    xdrrec_create(&x, 0, 0, nullptr, nullptr, nullptr);
    const ByteOps found = x.x_ops;
    xdr_destroy(&x);
    return found;
  }();
  return ops;
}
ByteOps byte_memory_ops() {
  static const ByteOps ops = [] {
    static char one[4];
    XDR x{};
    xdrmem_create(&x, one, sizeof one, XDR_DECODE);
    return x.x_ops;
  }();
  return ops;
}

// The rest of the call's record, a word at a time: a record or memory
// stream hands out what it holds in place and none past the record's end
// (a record stream's xdrrec_eof would skip what is left). A stream of
// another kind cannot say where the body ends: it fails.
int byte_decode(XDR* x, ByteRecord* r) {
  if (x->x_ops != byte_record_ops() && x->x_ops != byte_memory_ops()) return 0;
  std::string kept;
  while (const int32_t* word = xdr_inline(x, 4)) {
    if (kept.size() >= kByteBodyMax) return 0;
    kept.append(reinterpret_cast<const char*>(word), 4);
  }
  std::free(r->bytes);
  r->bytes = static_cast<char*>(std::malloc(kept.size() + 1));
  if (r->bytes == nullptr) return 0;
  std::memcpy(r->bytes, kept.data(), kept.size());
  r->size = static_cast<u_int>(kept.size());
  return 1;
}

int byte_record(XDR* x, void* record) {
  auto* r = static_cast<ByteRecord*>(record);
  switch (x->x_op) {
    case XDR_FREE:
      std::free(r->bytes);
      r->bytes = nullptr;
      r->size = 0;
      return 1;
    case XDR_ENCODE:
      return r->size == 0 || xdr_opaque(x, r->bytes, r->size);
    case XDR_DECODE:
      return byte_decode(x, r);
  }
  return 0;
}

}  // namespace

bool byte_mode_knob(const std::string& name, const std::string& value) {
  if (name != "bytes") return false;
  g_byte_replies.clear();
  std::ifstream in(value);
  if (!in) {
    std::fprintf(stderr, "zv_session: cannot read the byte file %s\n", value.c_str());
    std::fflush(stderr);  // a file here: the test reads it once the knobs are applied
    return true;
  }
  std::map<int, std::string> replies;
  int line_number = 0;
  for (std::string line; std::getline(in, line);) {
    ++line_number;
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    int function = -1;
    std::string hex, rest;
    std::string bytes;
    const bool read = static_cast<bool>(fields >> function >> hex);
    if (!read || function < 0 || (fields >> rest) || (hex != "-" && !byte_unhex(hex, &bytes))) {
      std::fprintf(stderr, "zv_session: line %d of the byte file %s is no \"N HEX\"\n", line_number,
                   value.c_str());
      std::fflush(stderr);
      return true;
    }
    replies[function] = bytes;
  }
  g_byte_replies = replies;
  return true;
}

void byte_mode_reset() { g_byte_replies.clear(); }

bool byte_mode_serves(int function) { return g_byte_replies.count(function) != 0; }

int byte_mode_args(XDR* x, void* record, int) { return byte_record(x, record); }

int byte_mode_result(XDR* x, void* record, int) {
  // A result is only ever sent (and freed) here.
  return x->x_op == XDR_DECODE ? 0 : byte_record(x, record);
}

std::string byte_mode_body_hex(const void* record) {
  const auto* r = static_cast<const ByteRecord*>(record);
  return r != nullptr && r->bytes != nullptr ? byte_hex(r->bytes, r->size) : "";
}

void* byte_mode_answer(int function) {
  auto* r = static_cast<ByteRecord*>(std::calloc(1, sizeof(ByteRecord)));
  if (r == nullptr) return nullptr;
  const std::string& bytes = g_byte_replies[function];
  r->bytes = static_cast<char*>(std::malloc(bytes.size() + 1));
  if (r->bytes == nullptr) {
    std::free(r);
    return nullptr;
  }
  std::memcpy(r->bytes, bytes.data(), bytes.size());
  r->size = static_cast<u_int>(bytes.size());
  return r;
}

void* byte_record_make(const std::string& bytes) {
  auto* r = static_cast<ByteRecord*>(std::calloc(1, sizeof(ByteRecord)));
  if (r == nullptr) return nullptr;
  r->bytes = static_cast<char*>(std::malloc(bytes.size() + 1));
  std::memcpy(r->bytes, bytes.data(), bytes.size());
  r->size = static_cast<u_int>(bytes.size());
  return r;
}

int byte_record_xdr(XDR* x, void* record) { return byte_record(x, record); }

std::string byte_record_hex(const void* record) { return byte_mode_body_hex(record); }

void byte_record_free(void* record) {
  XDR x{};
  x.x_op = XDR_FREE;
  byte_record(&x, record);
  std::free(record);
}

bool byte_callbacks_knob(const std::string& name, const std::string& value) {
  if (name != "callbacks") return false;
  g_byte_callbacks.clear();
  std::ifstream in(value);
  std::vector<ByteCallback> callbacks;
  int line_number = 0;
  for (std::string line; std::getline(in, line);) {
    ++line_number;
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    ByteCallback c{-1, -1, ""};
    std::string hex, rest;
    if (!(fields >> c.number >> c.index >> hex) || c.number < 0 || (fields >> rest) ||
        (hex != "-" && !byte_unhex(hex, &c.bytes))) {
      std::fprintf(stderr, "zv_session: line %d of the callback file %s is no \"N INDEX HEX\"\n", line_number,
                   value.c_str());
      std::fflush(stderr);
      return true;
    }
    callbacks.push_back(c);
  }
  if (!in.eof()) {
    std::fprintf(stderr, "zv_session: cannot read the callback file %s\n", value.c_str());
    std::fflush(stderr);
    return true;
  }
  g_byte_callbacks = callbacks;
  return true;
}

std::vector<ByteCallback> byte_callbacks_take() {
  std::vector<ByteCallback> taken;
  taken.swap(g_byte_callbacks);
  return taken;
}
