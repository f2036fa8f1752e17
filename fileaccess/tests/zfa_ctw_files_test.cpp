// The older text layer reads its language extension table through file
// objects: a table saved as UTF-16 with its mark is understood.

#include <string>

#include "ctwcfun/lang.h"
#include "fileaccess/zfaio.h"
#include "fa_test_support.h"
#include "plat/env.h"
#include "testkit/fatal.h"
#include "testkit/tempdir.h"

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
  ZVT_IN_FRESH_PROCESS({
    zvt::TempDir dir;
    ASSERT_TRUE(std::filesystem::create_directory(dir.file("text")));
    write_bytes(dir.file("text/zel_i18n.res"), utf16le_with_mark("[LOCALE]\r\n{WINDOWS}\r\nGREEK el_WIDE\r\n}\r\n"));
    SetEnvironmentVariableA("ZEL_DIRECTORY", dir.path().c_str());
    zfa_ctw_services_start();  // as a program's start does
    EXPECT_EQ(lang_lookup_name("el_WIDE"), 13);
  });
}

}  // namespace
