// The handle of a row of the connection runtime's peer table.
#pragma once

#include <cstdint>

/// A row of the peer table: row 0..99 and its check key; (-1, -1), or a
/// row of -1, is no peer.
struct peer_handle {
  std::int32_t array_index;
  std::int32_t auth_key;
};
