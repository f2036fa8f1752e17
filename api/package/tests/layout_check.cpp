// Each record of the public header against the library's own: the same
// size and the same offset of every member, or the application and the
// library read each other's records wrong; each record a block of the stub
// rows became, against the bytes the stub copies; and each handle type,
// against the 32-bit word it stands for (its size and alignment). Prints each difference; exit
// status 1 on any.
#include <cstddef>
#include <cstdio>

#include "layout_parts.h"

int main() {
  int faults = 0;
  std::size_t compared = 0;
  for (std::size_t p = 0; p < zelapi_layout_part_count; ++p) {
    const zelapi_layout_part& part = zelapi_layout_parts[p];
    for (std::size_t i = 0; i < part.count; ++i, ++compared) {
      if (part.public_side[i] != part.library_side[i]) {
        std::printf("%s: %zu in the public header, %zu in the library\n", part.names[i], part.public_side[i],
                    part.library_side[i]);
        ++faults;
      }
    }
  }
  // each type a block of the rows became holds the bytes the row copies; a
  // handle is its word
  for (std::size_t i = 0; i < zelapi_block_size_count; ++i) {
    const zelapi_block_size& b = zelapi_block_sizes[i];
    if (b.public_side != b.row) {
      std::printf("%s: %zu bytes, the row copies %zu\n", b.type, b.public_side, b.row);
      ++faults;
    }
  }
  std::printf("%zu sizes and offsets compared, %zu sizes of blocks and handles, %d differ\n", compared,
              zelapi_block_size_count, faults);
  return faults == 0 && compared > 0 ? 0 : 1;
}
