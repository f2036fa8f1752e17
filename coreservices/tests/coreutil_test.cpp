#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>

#include "baselib/thr.h"
#include "coreservices/coreutil.h"
#include "rtlcore/memmgr.h"
#include "rtlcore/xar.h"
#include "testkit/tempdir.h"

// Exported, so that the stack print can name them.
extern "C" __attribute__((noinline)) void cu_print_here(int n) {
  stack_trace_print_current(n);
  asm volatile("");
}
extern "C" __attribute__((noinline)) void cu_outer(int n) {
  cu_print_here(n);
  asm volatile("");
}

namespace {

using ::testing::HasSubstr;

TEST(ByteBuffer, PaddedAppendsKeepFourByteAlignment) {
  uint8_t* buffer = byte_xar_new();
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(xar_count(&buffer), 0);
  const uint8_t bytes[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  struct Step {
    int n;
    int count_after;
  };
  const Step steps[] = {{5, 8}, {4, 12}, {0, 12}, {1, 16}, {2, 20}, {3, 24}, {9, 36}};
  for (const Step& s : steps) {
    ASSERT_EQ(byte_xar_append_padded(&buffer, s.n, bytes), 1);
    EXPECT_EQ(xar_count(&buffer), s.count_after) << s.n;
  }
  // The bytes and zero padding of the first run.
  EXPECT_EQ(std::memcmp(buffer, bytes, 5), 0);
  EXPECT_EQ(buffer[5], 0);
  EXPECT_EQ(buffer[6], 0);
  EXPECT_EQ(buffer[7], 0);
  EXPECT_EQ(std::memcmp(buffer + 8, bytes, 4), 0);
  EXPECT_EQ(byte_xar_append_padded(nullptr, 1, bytes), 0);
  EXPECT_EQ(byte_xar_append_padded(&buffer, 1, nullptr), 0);
  EXPECT_EQ(byte_xar_append_padded(&buffer, -1, bytes), 0);
  EXPECT_EQ(xar_count(&buffer), 36);
  byte_xar_free(&buffer);
  EXPECT_EQ(buffer, nullptr);
  byte_xar_free(&buffer);  // a null buffer is fine
}

TEST(ByteBuffer, NumbersInHostOrderAndDropAll) {
  uint8_t* buffer = byte_xar_new();
  ASSERT_EQ(byte_xar_append_int(&buffer, 0x01020304), 1);
  ASSERT_EQ(byte_xar_append_double(&buffer, 2.5), 1);
  ASSERT_EQ(xar_count(&buffer), 12);
  int32_t i = 0;
  double d = 0;
  std::memcpy(&i, buffer, 4);
  std::memcpy(&d, buffer + 4, 8);
  EXPECT_EQ(i, 0x01020304);
  EXPECT_EQ(d, 2.5);
  EXPECT_EQ(buffer[0], 0x04);  // little-endian host

  uint8_t* before = buffer;
  int reserved = xar_reserved_size(&buffer);
  xar_drop_all(buffer);
  EXPECT_EQ(xar_count(&buffer), 0);
  EXPECT_EQ(buffer, before);
  EXPECT_EQ(xar_reserved_size(&buffer), reserved);
  xar_drop_all(nullptr);
  byte_xar_free(&buffer);
}

TEST(BoundedCopy, SafeStrncpy) {
  char dst[8];
  std::memset(dst, 'x', sizeof dst);
  EXPECT_EQ(safe_strncpy(dst, "abcdefghij", 8), dst);
  EXPECT_STREQ(dst, "abcdefg");
  std::memset(dst, 'x', sizeof dst);
  safe_strncpy(dst, "ab", 8);
  EXPECT_STREQ(dst, "ab");
  EXPECT_EQ(dst[7], 0);  // strncpy pads
  std::memset(dst, 'x', sizeof dst);
  safe_strncpy(dst, "ab", 0);
  EXPECT_EQ(dst[0], 'x');
  safe_strncpy(dst, "ab", 1);
  EXPECT_EQ(dst[0], 0);
  EXPECT_EQ(dst[1], 'x');
}

TEST(BoundedCopy, SafeWcsncpy) {
  WCHAR dst[6];
  for (auto& c : dst) c = u'x';
  EXPECT_EQ(safe_wcsncpy(dst, u"abcdefgh", 6), dst);
  EXPECT_EQ(std::u16string(dst), u"abcde");
  for (auto& c : dst) c = u'x';
  safe_wcsncpy(dst, u"ab", 6);
  EXPECT_EQ(std::u16string(dst), u"ab");
  for (int i = 2; i < 6; ++i) EXPECT_EQ(dst[i], 0);
  for (auto& c : dst) c = u'x';
  safe_wcsncpy(dst, u"ab", 0);
  EXPECT_EQ(dst[0], u'x');
}

TEST(BoundedCopy, CopyChecked) {
  WCHAR dst[5] = u"old";
  EXPECT_EQ(wstr_copy_checked(u"abcd", 5, dst), 0);  // capacity - 1 characters
  EXPECT_EQ(std::u16string(dst), u"abcd");
  EXPECT_EQ(wstr_copy_checked(u"abcde", 5, dst), 1);  // one more
  EXPECT_EQ(std::u16string(dst), u"");
  dst[0] = u'q';
  EXPECT_EQ(wstr_copy_checked(u"", 0, dst), 1);
  EXPECT_EQ(dst[0], u'q');  // nothing may be written at capacity 0
  EXPECT_EQ(wstr_copy_checked(u"", 1, dst), 0);
  EXPECT_EQ(dst[0], 0);

  WCHAR* copy = wstr_dup_wrap(u"dup me");
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(std::u16string(copy), u"dup me");
  freemem(copy);
  EXPECT_EQ(wstr_dup_wrap(nullptr), nullptr);
}

TEST(Processor, HypervisorAgreesWithTheKernel) {
  std::istringstream cpuinfo(zvt::file_bytes("/proc/cpuinfo"));
  std::string line;
  bool kernel_says = false;
  bool have_flags = false;
  while (std::getline(cpuinfo, line)) {
    if (line.rfind("flags", 0) == 0) {
      have_flags = true;
      std::istringstream words(line.substr(line.find(':') + 1));
      std::string w;
      while (words >> w)
        if (w == "hypervisor") kernel_says = true;
      break;
    }
  }
  if (!have_flags) GTEST_SKIP() << "no cpu flags in /proc/cpuinfo";
  EXPECT_EQ(cpu_hypervisor_present(), kernel_says ? 1 : 0);
  const char* vendor = cpu_hypervisor_vendor();
  ASSERT_NE(vendor, nullptr);
  if (kernel_says) {
    EXPECT_LE(std::strlen(vendor), 12u);
  } else {
    EXPECT_STREQ(vendor, "");
  }
  EXPECT_EQ(cpu_hypervisor_vendor(), vendor);  // one process-wide buffer
}

TEST(Processor, StorageWorkerCount) {
  int cores = thr_processor_cores();
  int expected = cores < 1 ? 1 : cores > 8 ? 8 : cores;
  EXPECT_EQ(storage_worker_count(), expected);
}

TEST(StackPrint, NamesTheCallersOnStandardError) {
  ::testing::internal::CaptureStderr();
  cu_outer(8);
  std::string text = ::testing::internal::GetCapturedStderr();
  EXPECT_THAT(text, HasSubstr("cu_print_here + 0x"));
  EXPECT_THAT(text, HasSubstr("cu_outer + 0x"));
  int lines = 0;
  for (char c : text) lines += c == '\n';
  EXPECT_LE(lines, 8);
  EXPECT_GE(lines, 3);

  ::testing::internal::CaptureStderr();
  cu_outer(1);
  text = ::testing::internal::GetCapturedStderr();
  lines = 0;
  for (char c : text) lines += c == '\n';
  EXPECT_EQ(lines, 1);

  ::testing::internal::CaptureStderr();
  cu_outer(0);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

}  // namespace
