// Standard streams, per-stream operation records and the sinks.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "plat/crtfile.h"
#include "rtlcore/print.h"
#include "rtlcore/rtlcore.h"
#include "rtlcore/stdio_ops.h"
#include "rtlcore_internal.h"
#include "test_support.h"
#include "testkit/fatal.h"
#include "testkit/tempdir.h"

namespace {

// Reads the whole stream from its start, whatever the position was. The flush first moves pending
// output out of the buffer. The position is left at the end, so a caller that wants to read on
// must rewind.
std::string contents(FILE* f) {
  std::fflush(f);
  std::rewind(f);
  std::string s;
  // An int keeps EOF apart from the byte 0xFF; in a char the two could look the same and end the
  // loop early.
  int c;
  while ((c = std::fgetc(f)) != EOF) s += static_cast<char>(c);
  return s;
}

TEST(StdioStreams, StandardStreamSlots) {
  EXPECT_EQ(btk_stdin(), stdin);
  EXPECT_EQ(btk_stdout(), stdout);
  EXPECT_EQ(btk_stderr(), stderr);
  // Null is refused with 0 and leaves the slot as it was; a stream that is accepted answers 1.
  EXPECT_EQ(btk_set_stdout(nullptr), 0);
  EXPECT_EQ(btk_stdout(), stdout);
  FILE* f = plat::temporary_stream();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(btk_set_stdout(f), 1);
  EXPECT_EQ(btk_stdout(), f);
  // Goes to the stream in the slot and not to the C library's stdout. The count of 5 is "x=42" and
  // the newline.
  EXPECT_EQ(btk_printf("%s=%d\n", "x", 42), 5);
  // The slot gets stdout back before f is closed, or later output of the library would go to a
  // closed stream.
  EXPECT_EQ(btk_set_stdout(stdout), 1);
  EXPECT_EQ(contents(f), "x=42\n");
  std::fclose(f);
}

int g_writes = 0;
// Counts the call and hands it on to the default write, so the text still arrives. An operation
// receives the record it was called through, which must be the record of that very stream.
std::size_t counting_fwrite(const void* b, std::size_t s, std::size_t n, FILE* f, btk_stream_ops* self) {
  ++g_writes;
  EXPECT_EQ(self, btk_stream_record(f));
  return btk_stream_ops_default()->fwrite(b, s, n, f, self);
}

TEST(StdioStreams, OneStreamsRecordCanBeReplaced) {
  FILE* mine = plat::temporary_stream();
  FILE* other = plat::temporary_stream();
  ASSERT_TRUE(mine != nullptr && other != nullptr);
  btk_stream_ops* rec = btk_stream_record(mine);
  ASSERT_NE(rec, nullptr);
  // Records are found by descriptor: descriptor n uses element n of the array.
  EXPECT_EQ(rec, btk_stream_ops_array() + plat::stream_descriptor(mine));
  rec->fwrite = counting_fwrite;
  // "7-ab|" is five characters, and 3 padded to width 5 makes five more.
  EXPECT_EQ(btk_fprintf(mine, "%d-%s|%5d", 7, "ab", 3), 10);
  EXPECT_EQ(contents(mine), "7-ab|    3");
  // Only "more than none" is asked, because the number of pieces the text is written in is not
  // part of the rule.
  EXPECT_GT(g_writes, 0);
  int before = g_writes;
  EXPECT_EQ(btk_fprintf(other, "%s", "untouched"), 9);
  EXPECT_EQ(g_writes, before);
  EXPECT_EQ(contents(other), "untouched");
  *rec = *btk_stream_ops_default();
  // The defaults had to go back first: the record belongs to the descriptor number, and a later
  // stream that is given the same number would find the counting write in it.
  std::fclose(mine);
  std::fclose(other);
}

std::size_t refusing_fread(void*, std::size_t, std::size_t, FILE*, btk_stream_ops*) { return 0; }
std::size_t refusing_fwrite(const void*, std::size_t, std::size_t, FILE*, btk_stream_ops*) { return 0; }

TEST(StdioStreams, StreamWithoutDescriptorHasItsOwnRecord) {
  char text[] = "memory text";
  // The size leaves out the terminating zero, so the stream holds exactly the eleven bytes of
  // "memory text".
  FILE* f = fmemopen(text, sizeof text - 1, "r");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(plat::stream_descriptor(f), -1);
  btk_stream_ops* rec = btk_stream_record(f);
  // Descriptor -1 leads to the element just before the array's first one, so the storage must keep
  // a spare record in front of the address that btk_stream_ops_array answers.
  EXPECT_EQ(rec, btk_stream_ops_array() - 1);
  char buf[8] = {};
  EXPECT_EQ(btk_fread(buf, 1, 6, f), 6u);
  EXPECT_STREQ(buf, "memory");
  rec->fread = refusing_fread;
  EXPECT_EQ(btk_fread(buf, 1, 4, f), 0u);
  *rec = *btk_stream_ops_default();
  // Six of the eleven bytes were read before, so all five that remain must come now: the refused
  // read did not move the stream.
  EXPECT_EQ(btk_fread(buf, 1, 5, f), 5u);
  std::fclose(f);
}

// Looks at the raw bytes, padding included, so it needs no knowledge of the members. An all-zero
// record is one that has not been made yet.
bool all_zero(const btk_stream_ops& r) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(&r);
  for (std::size_t i = 0; i < sizeof r; ++i)
    if (bytes[i] != 0) return false;
  return true;
}

// A stream's record is made from the default record when the stream is
// first used, and a new start of the run time gives every stream the
// defaults again, also the stream whose record was replaced.
TEST(StdioStreams, RecordsAreMadeOnFirstUseAndResetByANewStart) {
  // The descriptor is asked for at 900 or above to get a record that is still zero. "lost" is
  // refused by the replaced write, and "kept" is printed after the restart, so a file of exactly 4
  // bytes shows that the defaults are back. The loop releases every use, since one that is still
  // held would keep the run time from shutting down. The size is read after both streams are
  // closed, when nothing is left in a buffer.
  ZVT_IN_FRESH_PROCESS({
    ASSERT_EQ(rtlcore_acquire(), 0);
    const zvt::TempDir dir("records");
    const std::string path = dir.file("f");
    FILE* tmp = plat::open_file_stream(path.c_str(), "w+");
    ASSERT_NE(tmp, nullptr);
    // A descriptor no stream of this process has used yet.
    const int fd = plat::duplicate_descriptor(plat::stream_descriptor(tmp), 900);
    ASSERT_GE(fd, 900);
    ASSERT_LT(fd, BTK_STREAM_FD_LIMIT);
    FILE* f = plat::open_stream(fd, "w+");
    ASSERT_NE(f, nullptr);
    btk_stream_ops* array = btk_stream_ops_array();
    EXPECT_TRUE(all_zero(array[fd]));
    EXPECT_TRUE(all_zero(array[fd + 1]));
    btk_stream_ops* rec = btk_stream_record(f);
    ASSERT_EQ(rec, array + fd);
    EXPECT_EQ(std::memcmp(rec, btk_stream_ops_default(), sizeof *rec), 0);
    EXPECT_TRUE(all_zero(array[fd + 1]));  // only the used stream's record is made
    rec->fwrite = refusing_fwrite;
    btk_fprintf(f, "%s", "lost");  // refused by the replacement

    // Every use released: the run time shuts down; the next use starts it again.
    while (rtlcore_gate.uses() > 0) rtlcore_release();
    ASSERT_EQ(rtlcore_acquire(), 0);
    EXPECT_EQ(btk_stream_ops_array(), array);  // the array outlives the restart
    EXPECT_TRUE(all_zero(array[fd]));
    EXPECT_EQ(btk_fprintf(f, "%s", "kept"), 4);
    EXPECT_EQ(std::memcmp(btk_stream_record(f), btk_stream_ops_default(), sizeof *rec), 0);
    std::fclose(f);
    std::fclose(tmp);
    EXPECT_EQ(std::filesystem::file_size(path), 4u);
  });
}

// A descriptor past the end of the per-stream array has no record: every
// call fails cleanly instead of reaching beyond the array.
TEST(StdioStreams, DescriptorsPastTheArrayFailCleanly) {
  // Has to lie past the per-stream array; if the array grows beyond this number, the number must
  // grow too.
  const int lowest = 3000;
  // Descriptors run from 0 to the limit minus one, so descriptor 3000 needs a limit of at least
  // 3001.
  if (plat::raise_descriptor_limit(lowest + 1) != 0) GTEST_SKIP() << "descriptor limit below " << lowest;
  const zvt::TempDir dir("streams");
  const std::string path = dir.file("high");
  FILE* tmp = plat::open_file_stream(path.c_str(), "w+");
  ASSERT_NE(tmp, nullptr);
  const int fd = plat::duplicate_descriptor(plat::stream_descriptor(tmp), lowest);
  ASSERT_GE(fd, lowest);
  FILE* f = plat::open_stream(fd, "w+");
  ASSERT_NE(f, nullptr);
  // Cleared before each checked call, so that EBADF can only come from that call.
  errno = 0;
  EXPECT_EQ(btk_stream_record(f), nullptr);
  EXPECT_EQ(errno, EBADF);
  char buf[4];
  errno = 0;
  EXPECT_EQ(btk_fread(buf, 1, 4, f), 0u);
  EXPECT_EQ(errno, EBADF);
  // Each entry reports the failure in its own way: EOF, -1 or null, and for fread a count of 0.
  EXPECT_EQ(btk_fputs("x", f), EOF);
  EXPECT_EQ(btk_fflush(f), EOF);
  EXPECT_EQ(btk_fseeki64(f, 0, SEEK_SET), -1);
  EXPECT_EQ(btk_ftelli64(f), -1);
  char16_t wbuf[4];
  EXPECT_EQ(btk_fgetws(wbuf, 4, f), nullptr);
  // The result is not looked at; the empty file after the flush is what shows that no text got
  // through.
  btk_fprintf(f, "%d", 12345);
  std::fflush(f);
  EXPECT_EQ(std::filesystem::file_size(path), 0u);
  std::fclose(f);
  std::fclose(tmp);
}

TEST(StdioStreams, StreamEntriesGoThroughTheRecord) {
  FILE* f = plat::temporary_stream();
  ASSERT_NE(f, nullptr);
  EXPECT_GE(btk_fputs("line one\nline two", f), 0);
  // Eight characters, the newline and eight more make 17; offset 5 below is the start of "one".
  EXPECT_EQ(btk_ftelli64(f), 17);
  EXPECT_EQ(btk_fseeki64(f, 5, SEEK_SET), 0);
  char buf[8] = {};
  EXPECT_EQ(btk_fread(buf, 1, 3, f), 3u);
  EXPECT_STREQ(buf, "one");
  EXPECT_EQ(btk_feof(f), 0);
  // Nine bytes are left after "one". This read takes eight without touching the end; the next one
  // asks for eight, gets the last one, and only that short read sets the end-of-file flag.
  EXPECT_EQ(btk_fread(buf, 1, 8, f), 8u);
  EXPECT_EQ(btk_fread(buf, 1, 8, f), 1u);
  EXPECT_NE(btk_feof(f), 0);
  EXPECT_EQ(btk_ferror(f), 0);
  std::fclose(f);
}

TEST(StdioStreams, FflushOfNullFlushesEveryStream) {
  const zvt::TempDir dir("streams");
  const std::string path = dir.file("pending");
  FILE* f = plat::open_file_stream(path.c_str(), "w+");
  ASSERT_NE(f, nullptr);
  // Static, because the stream uses the buffer until it is closed. With full buffering the seven
  // bytes stay in memory, which the file size of 0 confirms before the flush.
  static char big[BUFSIZ];
  ASSERT_EQ(std::setvbuf(f, big, _IOFBF, sizeof big), 0);
  std::fputs("pending", f);
  EXPECT_EQ(std::filesystem::file_size(path), 0u);
  EXPECT_EQ(btk_fflush(nullptr), 0);
  EXPECT_EQ(std::filesystem::file_size(path), 7u);
  std::fclose(f);
}

TEST(StdioStreams, WideTextCrossesAsNativeBytes) {
  Utf8Locale utf8;
  FILE* f = plat::temporary_stream();
  ASSERT_NE(f, nullptr);
  btk_stream_ops* rec = btk_stream_record(f);
  ASSERT_NE(rec, nullptr);
  // The three characters take two, three and four bytes in UTF-8. The last one is a surrogate pair
  // in UTF-16, and its two units must be joined before they are converted.
  EXPECT_EQ(rec->fputws(u"\u00e9\u20ac\U0001F600\nnext", f, rec), 0);
  EXPECT_EQ(contents(f), "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\nnext");
  std::rewind(f);
  char16_t line[16];
  ASSERT_NE(btk_fgetws(line, 16, f), nullptr);
  EXPECT_EQ(std::u16string(line), u"\u00e9\u20ac\U0001F600\n");
  EXPECT_EQ(rec->fgetwc(f, rec), u'n');
  // Pushes back a character of two bytes, which the next read has to put together again as one
  // unit.
  EXPECT_EQ(rec->ungetwc(u'\u00e9', f, rec), u'\u00e9');
  EXPECT_EQ(rec->fgetwc(f, rec), u'\u00e9');
  // Half of a surrogate pair has no form in bytes, so the write fails.
  EXPECT_EQ(rec->fputwc(0xD800, f, rec), BTK_WEOF);
  // A pair that does not fit the buffer stays for the next call.
  std::rewind(f);
  // Room for two units and the terminator: the first call takes two characters of one unit each,
  // and the second takes the pair, which needs both places.
  char16_t two[3];
  ASSERT_NE(btk_fgetws(two, 3, f), nullptr);
  EXPECT_EQ(std::u16string(two), u"\u00e9\u20ac");
  ASSERT_NE(btk_fgetws(two, 3, f), nullptr);
  EXPECT_EQ(std::u16string(two), u"\U0001F600");
  std::fclose(f);
}

TEST(StdioStreams, BufferSink) {
  char area[4];
  btk_stream_buffer b{nullptr, area, area, area + 4};
  // Four of the ten bytes fit and the rest are dropped; the count says how many were taken, so a
  // full buffer answers 0.
  EXPECT_EQ(buffer_sink_write(&b, "0123456789", 10), 4u);
  EXPECT_EQ(std::memcmp(area, "0123", 4), 0);
  EXPECT_EQ(buffer_sink_write(&b, "x", 1), 0u);
  // Plain memory has no source to refill from and takes no character back, while finishing has
  // nothing to write and succeeds.
  EXPECT_EQ(btk_buffer_sink.fill(&b), -1);
  EXPECT_EQ(btk_buffer_sink.unget('a', &b), -1);
  EXPECT_EQ(btk_buffer_sink.finish(&b), 0);
}

TEST(StdioStreams, StreamSinkWithABuffer) {
  FILE* f = plat::temporary_stream();
  ASSERT_NE(f, nullptr);
  char area[8];
  btk_stream_buffer b{f, area, area, area + 8};
  EXPECT_EQ(stream_sink_write(&b, "abcde", 5), 5u);
  EXPECT_EQ(b.pos, area + 5);
  EXPECT_EQ(stream_sink_write(&b, "fghij", 5), 5u);  // the first five go out first
  EXPECT_EQ(stream_sink_write(&b, "0123456789ab", 12), 12u);  // larger than the buffer: direct
  // Bytes still waiting in area are out of reach of the fflush in contents, so the sink itself
  // must be flushed first.
  EXPECT_EQ(stream_sink_flush(&b), 0);
  EXPECT_EQ(contents(f), "abcdefghij0123456789ab");
  // Through the printing engine with the same kind of buffer.
  std::rewind(f);
  b = {f, area, area, area + 8};
  auto print = [&](const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    int n = btk_printf_stream_low(&b, &btk_stream_sink, fmt, args);
    va_end(args);
    return n;
  };
  // "pi" is 2 characters, " and " is 5, and the number padded with zeros is 8, which makes 15.
  EXPECT_EQ(print("%s and %08.3f", "pi", 3.14159), 15);
  // The 22 characters from before are overwritten only in part, so just the first 15 are compared.
  // The test does not flush the sink here, so the printing call must have done it.
  EXPECT_EQ(contents(f).substr(0, 15), "pi and 0003.142");
  std::fclose(f);
}

TEST(StdioStreams, StreamSinkFillAnswersBytesReadAtTheEnd) {
  FILE* f = plat::temporary_stream();
  ASSERT_NE(f, nullptr);
  std::fputs("abc", f);
  std::rewind(f);
  char area[16];
  btk_stream_buffer b{f, area, area + 16, area + 16};
  // Sixteen bytes fit but three exist. The count comes back even though the end was reached, or
  // these last bytes would be lost.
  EXPECT_EQ(stream_sink_fill(&b), 3);  // the read also reached the end of the file
  EXPECT_EQ(b.pos, area);
  EXPECT_EQ(std::memcmp(area, "abc", 3), 0);
  // Marks the three bytes as used, so the next fill has nothing left and reports the end.
  b.pos = b.end;
  EXPECT_EQ(stream_sink_fill(&b), -1);
  // The character goes back to the stream and not into area, which is why a plain fgetc finds it,
  // even after the end of the file.
  EXPECT_EQ(stream_sink_unget('z', &b), 'z');
  EXPECT_EQ(std::fgetc(f), 'z');
  std::fclose(f);
}

}  // namespace
