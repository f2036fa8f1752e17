// Each record of the public header against the library's own: the same
// size and the same offset of every member, or the application and the
// library read each other's records wrong. Prints each difference; exit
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
  std::printf("%zu sizes and offsets compared, %d differ\n", compared, faults);
  return faults == 0 && compared > 0 ? 0 : 1;
}
