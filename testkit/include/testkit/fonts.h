// Text drawn by the window manager reads the DejaVu faces alone, without
// the system's rules: fontconfig 2.14 loses the pattern of its rejectfont
// rule, which the leak check would report. Call before the first font is
// used; once per process.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

namespace zvt {

inline void pin_plain_fonts() {
  static std::once_flag once;
  std::call_once(once, [] {
    const std::string conf = testing::TempDir() + "plain_fonts.conf";
    if (FILE* f = std::fopen(conf.c_str(), "w")) {
      std::fprintf(f,
                   "<?xml version=\"1.0\"?>\n<fontconfig><dir>/usr/share/fonts/truetype/dejavu</dir>"
                   "<cachedir>%splain_fonts_cache</cachedir></fontconfig>\n",
                   testing::TempDir().c_str());
      std::fclose(f);
    }
    setenv("FONTCONFIG_FILE", conf.c_str(), 1);
  });
}

}  // namespace zvt
