#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "coreservices/filekinds.h"
#include "coreservices_internal.h"
#include "cs_test_support.h"
#include "plat/crtfile.h"
#include "plat/error.h"
#include "plat/registry.h"
#include "testkit/child.h"
#include "testkit/tempdir.h"

namespace {

TEST(NativeHeader, Markers) {
  struct Case {
    const char* line;
    int native;
  };
  const Case cases[] = {
      {"#Zel/25.0 model", 1}, {"#Zorv", 1},          {"#Zorvx", 1},
      {"#VRQ Zorv 5", 1},     {"#QUARZEL", 1},       {"#VRQ QUARZEL x", 1},
      {"#VR/1", 1},           {"#Q/VERDANT", 1},     {"#Tarvo Kestrovane Modeler 3", 1},
      {"#Tarvo Kestrovane", 0}, {"#Zel", 0},         {"#zorv", 0},
      {" #Zorv", 0},          {"#VRQ", 0},           {"#UGC 1 2", 0},
      {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(zel_is_native_model_header(c.line), c.native) << c.line;
  EXPECT_EQ(zel_is_native_model_header(nullptr), 0);
}

TEST(UgSignature, FirstEightBytes) {
  const uint8_t compound[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1, 0x00};
  const uint8_t cr_first[] = {0x0D, 0x01, 'U', 'G', 'I', 'I', ' ', ' ', 'x'};
  const uint8_t one_first[] = {0x01, 0x0D, 'U', 'G', 'I', 'I', ' ', ' '};
  const uint8_t other[] = {0x01, 0x0D, 'U', 'G', 'I', 'I', ' ', 'x'};
  EXPECT_EQ(zel_ug_signature_matches(compound, 9), 1);
  EXPECT_EQ(zel_ug_signature_matches(cr_first, 9), 1);
  EXPECT_EQ(zel_ug_signature_matches(one_first, 8), 1);
  EXPECT_EQ(zel_ug_signature_matches(other, 8), 0);
  EXPECT_EQ(zel_ug_signature_matches(compound, 7), 0);  // fewer than eight bytes
  EXPECT_EQ(zel_ug_signature_matches(nullptr, 8), 0);
}

TEST(UgcHeader, NinthItem) {
  char field[5] = "junk";
  EXPECT_EQ(zel_ugc_header_field("#UGC:2 PART 1 2 3 4 5 6 LF12 more\r\n", field), 1);
  EXPECT_STREQ(field, "LF12");
  EXPECT_EQ(zel_ugc_header_field("#UGC:2 PART 1 2 3 4 5 6 CRLFTOOLONG", field), 1);
  EXPECT_STREQ(field, "CRLF");
  EXPECT_EQ(zel_ugc_header_field("#UGC:2 PART 1 2", field), 1);
  EXPECT_STREQ(field, "");
  std::strcpy(field, "x");
  EXPECT_EQ(zel_ugc_header_field("#Zorv 1", field), 0);
  EXPECT_STREQ(field, "");
  EXPECT_EQ(zel_ugc_header_field(nullptr, field), 0);
}

// Converts text in blocks of block bytes.
std::string convert(const std::string& text, int block) {
  zel_crlf_state state{};
  std::string out;
  std::vector<uint8_t> buffer(static_cast<size_t>(block) + 1);
  for (size_t at = 0; at < text.size(); at += static_cast<size_t>(block)) {
    int n = static_cast<int>(std::min(text.size() - at, static_cast<size_t>(block)));
    int written = zel_crlf_to_lf_block(&state, reinterpret_cast<const uint8_t*>(text.data() + at), n,
                                       buffer.data());
    out.append(reinterpret_cast<char*>(buffer.data()), static_cast<size_t>(written));
  }
  int written = zel_crlf_to_lf_flush(&state, buffer.data());
  out.append(reinterpret_cast<char*>(buffer.data()), static_cast<size_t>(written));
  return out;
}

TEST(CrLf, PairsBecomeLfAcrossBlockBoundaries) {
  const std::string text = "#UGC a\r\nline\r\nlone\rcr\r\r\nend\r";
  const std::string want = "#UGC a\nline\nlone\rcr\r\nend\r";
  for (int block = 1; block <= static_cast<int>(text.size()) + 1; ++block)
    EXPECT_EQ(convert(text, block), want) << block;

  // A pair split across two 32,768-byte blocks still becomes one LF.
  std::string big(32767, 'a');
  big += "\r\nb\r\n";
  std::string big_want(32767, 'a');
  big_want += "\nb\n";
  EXPECT_EQ(convert(big, 32768), big_want);

  // Text with LF only passes unchanged; so does empty input.
  EXPECT_EQ(convert("a\nb\n", 3), "a\nb\n");
  EXPECT_EQ(convert("", 4), "");
}

TEST(CrLf, AgreesWithPython) {
  // python3 as the outside judge of the conversion.
  std::string text;
  unsigned seed = 7;
  for (int i = 0; i < 5000; ++i) {
    seed = seed * 1103515245u + 12345u;
    const char pick[] = {'\r', '\n', 'x', '\r', 'y'};
    text.push_back(pick[(seed >> 16) % 5]);
  }
  const zvt::TempDir dir("crlf");
  std::string in = dir.file("in");
  std::string out = dir.file("out");
  FILE* f = plat::open_file_stream(in.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
  const zvt::ChildResult python = zvt::run_child(
      {"python3", "-c",
       "import sys; d=open(sys.argv[1],'rb').read(); open(sys.argv[2],'wb').write(d.replace(b'\\r\\n', b'\\n'))",
       in, out});
  if (python.exit_code != 0) GTEST_SKIP() << "python3 not available: " << python.err;
  std::string want;
  f = plat::open_file_stream(out.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) want.append(buffer, n);
  std::fclose(f);
  for (int block : {1, 2, 7, 64, 32768}) EXPECT_EQ(convert(text, block), want) << block;
}

TEST(Media, Classes) {
  const int expected[24] = {-1, 5, 3, 3, 3, 3, 5, 5, 5, 5, 5, -1, -1, 3, 3, 5, 5, 3, 3, 5, 3, 3, 8, -1};
  for (int type = 0; type <= 23; ++type) EXPECT_EQ(zfa_media_class(type), expected[type]) << type;
  EXPECT_EQ(zfa_media_class(-3), -1);
}

TEST(Directory, StripsOneDelimiterAndTests) {
  const zvt::TempDir scratch("isdir");
  const char* dir = scratch.path().c_str();
  std::string file = scratch.file("f");
  FILE* f = plat::open_file_stream(file.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);

  char path[300];
  std::snprintf(path, sizeof path, "%s/", dir);
  EXPECT_EQ(zel_is_directory(path), 1);
  EXPECT_STREQ(path, dir);  // the caller's text keeps the change
  std::snprintf(path, sizeof path, "%s", file.c_str());
  EXPECT_EQ(zel_is_directory(path), 0);
  std::snprintf(path, sizeof path, "%s/missing", dir);
  EXPECT_EQ(zel_is_directory(path), 0);
  std::strcpy(path, "/");
  EXPECT_EQ(zel_is_directory(path), 1);
  EXPECT_STREQ(path, "/");
  EXPECT_EQ(zel_is_directory(nullptr), 0);
}

// A private registry for the test, removed afterwards; the stored maximum
// of the versioned file type is read from it anew.
class Registry : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::set_registry_directory(dir_);
    zel_forget_file_vers();
  }
  void TearDown() override {
    plat::set_registry_directory("");
    zel_forget_file_vers();
  }
  static void set_texts() {
    ASSERT_EQ(zel_reg_write_string(HKEY_CURRENT_USER, "Software\\VRQ", "zorvmsg", 13, "zorv.sh \"%1\""), 1);
    ASSERT_EQ(zel_reg_write_string(HKEY_CURRENT_USER, "Software\\VRQ", "vrqicon", 9, "zorv.ico"), 1);
  }
  static std::string class_text(const std::string& key, const char* value = nullptr) {
    char out[260];
    std::string full = "Software\\Classes\\" + key;
    return zel_reg_read_string(1, HKEY_CURRENT_USER, full.c_str(), value, sizeof out, out) ? out : "<none>";
  }
  zvt::TempDir scratch_{"reg"};
  std::string dir_ = scratch_.path();
};

TEST_F(Registry, ReadAndWriteHelpers) {
  char out[8];
  EXPECT_EQ(zel_reg_read_string(1, HKEY_CURRENT_USER, "Software\\VRQ", "zorvmsg", sizeof out, out), 0);
  ASSERT_EQ(zel_reg_write_string(HKEY_CURRENT_USER, "Software\\VRQ\\T", "v", 4, "abc"), 1);
  EXPECT_EQ(zel_reg_read_string(1, HKEY_CURRENT_USER, "Software\\VRQ\\T", "v", sizeof out, out), 1);
  EXPECT_STREQ(out, "abc");
  // A text that does not fit is refused.
  EXPECT_EQ(zel_reg_read_string(1, HKEY_CURRENT_USER, "Software\\VRQ\\T", "v", 3, out), 0);
  EXPECT_EQ(zel_reg_read_string(1, HKEY_CURRENT_USER, "Software\\VRQ\\T", "v", 4, out), 1);

  EXPECT_EQ(zel_reg_write_file_vers(42), ERROR_SUCCESS);
  DWORD number = 0;
  EXPECT_EQ(zel_reg_read_dword(HKEY_CURRENT_USER, "Software\\VRQ", "zorvFileVers", &number), 1);
  EXPECT_EQ(number, 42u);
  // A DWORD is not a string, and the other way round.
  EXPECT_EQ(zel_reg_read_string(1, HKEY_CURRENT_USER, "Software\\VRQ", "zorvFileVers", sizeof out, out), 0);
  EXPECT_EQ(zel_reg_read_dword(HKEY_CURRENT_USER, "Software\\VRQ\\T", "v", &number), 0);

  EXPECT_EQ(zel_reg_register_extension(7, "zorvFile", 9), 1);
  EXPECT_EQ(class_text(".7"), "zorvFile");
  // An existing key counts as registered and is left alone.
  ASSERT_EQ(zel_reg_write_string(HKEY_CURRENT_USER, "Software\\Classes\\.8", nullptr, 6, "other"), 1);
  EXPECT_EQ(zel_reg_register_extension(8, "zorvFile", 9), 1);
  EXPECT_EQ(class_text(".8"), "other");
}

TEST_F(Registry, VersionedFileTypeRegistersExtensions) {
  set_texts();
  EXPECT_EQ(uses_zorvFileVers(130), 130);
  EXPECT_EQ(class_text("zorvFile"), "Zorv Versioned File");
  EXPECT_EQ(class_text("zorvFile\\DefaultIcon"), "zorv.ico");
  EXPECT_EQ(class_text("zorvFile", "AppUserModelID"), "Zorv_Kestrovane");
  EXPECT_EQ(class_text("zorvFile\\shell"), "Open");
  EXPECT_EQ(class_text("zorvFile\\shell\\Open"), "Open with Zorv");
  EXPECT_EQ(class_text("zorvFile\\shell\\Open\\command"), "zorv.sh \"%1\"");
  for (int n = 1; n <= 131; ++n) {
    std::string want = n == 123 || n == 131 ? "<none>" : "zorvFile";
    EXPECT_EQ(class_text("." + std::to_string(n)), want) << n;
  }
  DWORD number = 0;
  EXPECT_EQ(zel_reg_read_dword(HKEY_CURRENT_USER, "Software\\VRQ", "zorvFileVers", &number), 1);
  EXPECT_EQ(number, 130u);
  // Nothing more to do.
  EXPECT_EQ(uses_zorvFileVers(130), 0);
  EXPECT_EQ(uses_zorvFileVers(12), 0);
  EXPECT_EQ(uses_zorvFileVers(132), 132);
  EXPECT_EQ(class_text(".131"), "zorvFile");
}

TEST_F(Registry, VersionedFileTypeNeedsBothTexts) {
  EXPECT_EQ(uses_zorvFileVers(5), 0);
  ASSERT_EQ(zel_reg_write_string(HKEY_CURRENT_USER, "Software\\VRQ", "zorvmsg", 4, "cmd"), 1);
  EXPECT_EQ(uses_zorvFileVers(5), 0);
  ASSERT_EQ(zel_reg_write_string(HKEY_CURRENT_USER, "Software\\VRQ", "vrqicon", 1, ""), 1);
  EXPECT_EQ(uses_zorvFileVers(5), 0);  // empty icon
  EXPECT_EQ(class_text(".1"), "<none>");
  ASSERT_EQ(zel_reg_write_string(HKEY_CURRENT_USER, "Software\\VRQ", "vrqicon", 2, "i"), 1);
  EXPECT_EQ(uses_zorvFileVers(5), 5);
}

TEST_F(Registry, VersionedFileTypeStartsAboveTheStoredMaximumAndStopsAt999) {
  set_texts();
  ASSERT_EQ(zel_reg_write_file_vers(995), ERROR_SUCCESS);
  EXPECT_EQ(uses_zorvFileVers(1200), 999);
  EXPECT_EQ(class_text(".995"), "<none>");
  EXPECT_EQ(class_text(".996"), "zorvFile");
  EXPECT_EQ(class_text(".999"), "zorvFile");
  EXPECT_EQ(class_text(".1000"), "<none>");
  EXPECT_EQ(uses_zorvFileVers(1200), 0);
}

}  // namespace
