// The hand-off and session-start functions as a running CAD session sees
// them on the wire: each argument is read by its shape (words, doubles,
// counted wide texts) and kept as the bytes that arrived; each reply is a
// row of bytes, by default a plain success, or whatever a knob gave.
#include "handoff_replies.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

// libtirpc's headers define TRUE and FALSE as macros: they come last.
#include <rpc/rpc.h>

namespace {

// Shapes of the argument records: 'i' a 32-bit word, 'd' a double, 'w' a
// counted wide text (units of 2 bytes, padded to 4; a count of 0 or less is
// a null text).
struct HandoffRow {
  int function;
  const char* shape;
  const char* reply;  // hex; "T" stands for the text root's wide form
};

// The defaults let a session start through: statuses 0, the peer's
// encoding flag 1 with no names, 32-bit words, language 6, run mode 0,
// display version "34.0", the files of 357 with the text root.
const HandoffRow kHandoffRows[] = {
    {357, "", "00000000" "00000000" "00000000" "T" "00000000" "00000000" "00000000"},
    {358, "i", "00000000"},
    {401, "i", "000000096c6f63616c686f737400000000000000"},
    {596, "i", "00000000" "00000000"},
    {993, "i", "00000001"},
    {1046, "i", "00000000" "00000000"},
    {1180, "", "00000000" "00000000"},
    {1181, "i", "00000000"},
    {1182, "wi", "00000000" "00000000"},
    {1287, "", "00000006"},
    {1331, "i", "00000000"},
    {1447, "i", "00000000" "00000000"},
    {1462, "i", "00000000"},
    {2285, "wii", "00000000" "00000000"},
    {2763, "id", "00000000"},
    {2765, "iw", "00000000"},
    {2796, "i", "00000000" "00000020"},
    {3664, "", "00000000" "00000005" "33342e3000000000"},
    {5621, "", "00000000" "00000000"},
    {5977, "", "00000000" "00000001"},
    {5978, "i", "00000000" "00000001" "00000000" "00000000"},
    {7019, "w", "00000000"},
};

constexpr int kHandoffWideMax = 4096;

std::map<int, std::string> g_handoff_replies;
bool g_handoff_name_given = false;

const HandoffRow* handoff_row(int function) {
  for (const HandoffRow& row : kHandoffRows)
    if (row.function == function) return &row;
  return nullptr;
}

struct HandoffBytes {
  char* hex;  // allocated
};

std::string handoff_hex_of(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char c : bytes) {
    hex += digits[c >> 4];
    hex += digits[c & 15];
  }
  return hex;
}

bool handoff_bytes_of(const std::string& hex, std::string* bytes) {
  if (hex.size() % 2 != 0) return false;
  bytes->clear();
  for (size_t i = 0; i < hex.size(); i += 2) {
    char* end = nullptr;
    const std::string two = hex.substr(i, 2);
    const long v = std::strtol(two.c_str(), &end, 16);
    if (end != two.c_str() + 2) return false;
    bytes->push_back(static_cast<char>(v));
  }
  return true;
}

// A wide text as it travels: the count of units with the terminator, the
// units (UTF-16, low byte first) padded to four bytes.
std::string handoff_wide_hex(const std::string& text) {
  std::string bytes;
  const uint32_t count = static_cast<uint32_t>(text.size() + 1);
  for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<char>(count >> shift));
  for (char c : text) {
    bytes.push_back(c);
    bytes.push_back(0);
  }
  bytes.append(2, '\0');
  while (bytes.size() % 4 != 0) bytes.push_back(0);
  return handoff_hex_of(bytes);
}

// Reads n bytes (padded to four) and keeps them.
bool handoff_take(XDR* x, u_int n, std::string* kept) {
  const u_int padded = (n + 3) & ~3u;
  std::string bytes(padded, '\0');
  if (padded > 0 && !xdr_opaque(x, bytes.data(), padded)) return false;
  *kept += bytes;
  return true;
}

bool handoff_read_word(XDR* x, std::string* kept, int32_t* value) {
  std::string word;
  if (!handoff_take(x, 4, &word)) return false;
  *value = static_cast<int32_t>((static_cast<uint32_t>(static_cast<unsigned char>(word[0])) << 24) |
                                (static_cast<uint32_t>(static_cast<unsigned char>(word[1])) << 16) |
                                (static_cast<uint32_t>(static_cast<unsigned char>(word[2])) << 8) |
                                static_cast<unsigned char>(word[3]));
  *kept += word;
  return true;
}

bool handoff_read_shape(XDR* x, const char* shape, std::string* kept) {
  for (const char* s = shape; *s != 0; ++s) {
    int32_t value = 0;
    switch (*s) {
      case 'i':
        if (!handoff_read_word(x, kept, &value)) return false;
        break;
      case 'd':
        if (!handoff_take(x, 8, kept)) return false;
        break;
      case 'w':
        if (!handoff_read_word(x, kept, &value) || value > kHandoffWideMax) return false;
        if (value > 0 && !handoff_take(x, static_cast<u_int>(value) * 2, kept)) return false;
        break;
      default:
        return false;
    }
  }
  return true;
}

// The record's bytes written back as they came (always whole words).
bool handoff_write(XDR* x, const char* hex) {
  std::string bytes;
  if (hex == nullptr || !handoff_bytes_of(hex, &bytes)) return false;
  return bytes.empty() || xdr_opaque(x, bytes.data(), static_cast<u_int>(bytes.size()));
}

int handoff_record(XDR* x, void* record, const HandoffRow* row) {
  auto* r = static_cast<HandoffBytes*>(record);
  switch (x->x_op) {
    case XDR_FREE:
      std::free(r->hex);
      r->hex = nullptr;
      return 1;
    case XDR_ENCODE:
      return handoff_write(x, r->hex);
    case XDR_DECODE: {
      std::string kept;
      if (row == nullptr || !handoff_read_shape(x, row->shape, &kept)) return 0;
      std::free(r->hex);
      r->hex = strdup(handoff_hex_of(kept).c_str());
      return r->hex != nullptr;
    }
  }
  return 0;
}

}  // namespace

bool handoff_serves(int function) {
  if (handoff_row(function) == nullptr) return false;
  return function != 596 || g_handoff_name_given;
}

int handoff_args(XDR* x, void* record, int function) { return handoff_record(x, record, handoff_row(function)); }
int handoff_result(XDR* x, void* record, int function) {
  // A result is only ever sent (and freed) here.
  return x->x_op == XDR_DECODE ? 0 : handoff_record(x, record, handoff_row(function));
}

std::string handoff_body_hex(const void* record) {
  const auto* r = static_cast<const HandoffBytes*>(record);
  return r != nullptr && r->hex != nullptr ? r->hex : "";
}

void* handoff_answer(int function) {
  auto* r = static_cast<HandoffBytes*>(std::calloc(1, kHandoffRecordSize));
  r->hex = strdup(g_handoff_replies[function].c_str());
  return r;
}

void handoff_reset_replies(const std::string& text_root) {
  g_handoff_replies.clear();
  g_handoff_name_given = false;
  for (const HandoffRow& row : kHandoffRows) {
    std::string reply = row.reply;
    const size_t t = reply.find('T');
    if (t != std::string::npos) reply.replace(t, 1, handoff_wide_hex(text_root));
    g_handoff_replies[row.function] = reply;
  }
}

bool handoff_reply_knob(const std::string& name, const std::string& value) {
  if (name.rfind("reply.", 0) != 0) return false;
  const int function = std::atoi(name.c_str() + 6);
  std::string bytes;
  if (handoff_row(function) == nullptr || !handoff_bytes_of(value, &bytes)) return false;
  g_handoff_replies[function] = value;
  if (function == 596) g_handoff_name_given = true;
  return true;
}
