// A fingerprint of a search-path list, for caches that remember where a
// file was not found.
#pragma once

#include <cstdint>
#include <string>

#include "uiresources/respath.h"

// The list's text and its components' current folders (the resource
// layer's checksum) folded together: the checksum alone is a sum of
// characters that different folders share too easily, so a list that
// changed could look like the one already searched.
inline uint32_t uis_search_fingerprint(const std::string& list) {
  if (list.empty()) return 0;
  uint32_t h = 2166136261u;
  for (const char c : list) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
  return h ^ (_ui_search_path_checksum(list) * 2654435761u);
}
