// The older text layer reads its language extension table through file
// objects: a table saved as UTF-16 with its mark is understood.
#include <sys/stat.h>

#include <string>

#include "ctwcfun/lang.h"
#include "fileaccess/zfaio.h"
#include "fa_test_support.h"
#include "plat/env.h"

namespace {

std::string utf16le_with_mark(const std::string& ascii) {
  std::string out = "\xFF\xFE";
  for (char c : ascii) {
    out.push_back(c);
    out.push_back('\0');
  }
  return out;
}

TEST(ZfaCtwFiles, TheLanguageTableIsReadThroughFileObjects) {
  CS_IN_FRESH_PROCESS({
    TempDir dir;
    ASSERT_EQ(mkdir(dir.file("text").c_str(), 0700), 0);
    write_bytes(dir.file("text/zel_i18n.res"), utf16le_with_mark("[LOCALE]\r\n{WINDOWS}\r\nGREEK el_WIDE\r\n}\r\n"));
    SetEnvironmentVariableA("ZEL_DIRECTORY", dir.path().c_str());
    zfa_ctw_services_start();  // as a program's start does
    EXPECT_EQ(lang_lookup_name("el_WIDE"), 13);
  });
}

}  // namespace
