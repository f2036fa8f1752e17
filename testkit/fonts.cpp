#include "testkit/fonts.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <mutex>
#include <string>

#include "plat/crtfile.h"
#include "plat/env.h"
#include "plat/file.h"
#include "plat/process.h"

namespace zvt {

void pin_plain_fonts() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Test programs run side by side and share this file: each writes its
    // own copy and renames it into place, so no reader sees a half-written one.
    const std::string conf = testing::TempDir() + "plain_fonts.conf";
    const std::string mine = conf + "." + std::to_string(GetCurrentProcessId());
    if (FILE* f = plat::open_file_stream(mine.c_str(), "w")) {
      std::fprintf(
          f,
          "<?xml version=\"1.0\"?>\n<fontconfig><dir>/usr/share/fonts/truetype/dejavu</dir>"
          "<cachedir>%splain_fonts_cache</cachedir></fontconfig>\n",
          testing::TempDir().c_str());
      const bool written = std::fclose(f) == 0;
      if (!written || !MoveFileExA(mine.c_str(), conf.c_str(), MOVEFILE_REPLACE_EXISTING))
        DeleteFileA(mine.c_str());
    }
    SetEnvironmentVariableA("FONTCONFIG_FILE", conf.c_str());
  });
}

}  // namespace zvt
