// Message catalog files for tests that load the core services' catalogs.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace zvt {

/// An "#ID-based" catalog file with file ID `id`: the 92-byte header (tag, a
/// blank, four fields of 20 characters, CR LF), one index line per message,
/// the messages each ending in a zero. Message i has the identifier
/// (id << 20) | i.
inline std::string id_catalog_file(int id, const std::vector<const char*>& messages) {
  constexpr long kBase = 1000;
  std::string block;
  std::string lines;
  for (const char* m : messages) {
    lines += std::to_string(kBase + 91 + static_cast<long>(block.size())) + "\n";
    block += m;
    block.push_back('\0');
  }
  char header[128];
  std::snprintf(header, sizeof header, "%s %20ld%20ld%20ld%-20s\r\n", "#ID-based",
                static_cast<long>(messages.size()) - 1, static_cast<long>(block.size()), kBase,
                std::to_string(id).c_str());
  return std::string(header, 92) + lines + block;
}

}  // namespace zvt
