#include "testkit/fonts.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <mutex>
#include <string>

#include "plat/crtfile.h"
#include "plat/env.h"

namespace zvt {

void pin_plain_fonts() {
  static std::once_flag once;
  std::call_once(once, [] {
    const std::string conf = testing::TempDir() + "plain_fonts.conf";
    if (FILE* f = plat::open_file_stream(conf.c_str(), "w")) {
      std::fprintf(
          f,
          "<?xml version=\"1.0\"?>\n<fontconfig><dir>/usr/share/fonts/truetype/dejavu</dir>"
          "<cachedir>%splain_fonts_cache</cachedir></fontconfig>\n",
          testing::TempDir().c_str());
      std::fclose(f);
    }
    SetEnvironmentVariableA("FONTCONFIG_FILE", conf.c_str());
  });
}

}  // namespace zvt
