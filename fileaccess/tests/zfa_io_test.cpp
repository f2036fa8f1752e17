// Opening, closing, reading and writing with transcoding.

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "fa_test_support.h"
#include "fileaccess/zfaio.h"
#include "fileaccess/zfaloc.h"
#include "fileaccess/zfaname.h"
#include "fileaccess/zfautil.h"
#include "rtlcore/memmgr.h"
#include "testkit/capture.h"
#include "testkit/child.h"
#include "testkit/hostile_files.h"
#include "testkit/tempdir.h"

namespace {

// Encodes UTF-8 text with python3's codecs into a file.
void python_encode(const std::string& text, const char* codec, const std::string& path) {
  // The text travels as hex on the command line, so that line ends and bytes outside ASCII reach
  // python3 unchanged.
  const zvt::ChildResult r = zvt::run_child(
      {"python3", "-c",
       "import sys; open(sys.argv[2], 'wb').write(bytes.fromhex(sys.argv[1]).decode('utf-8').encode(sys.argv[3]))",
       zvt::hex(text), path, codec});
  // A fatal assertion leaves only this function; the calling test goes on, without a usable file.
  ASSERT_EQ(r.exit_code, 0) << r.err;
}

// Decodes a file with python3's codecs; the text as UTF-8.
std::string python_decode(const std::string& path, const char* codec) {
  const zvt::ChildResult r = zvt::run_child(
      {"python3", "-c",
       "import sys; sys.stdout.buffer.write(open(sys.argv[1], 'rb').read().decode(sys.argv[2]).encode('utf-8'))",
       path, codec});
  // EXPECT is used because gtest's fatal assertions need a function that returns void, and this
  // one returns text.
  EXPECT_EQ(r.exit_code, 0) << r.err;
  return r.out;
}

// A failed read becomes text such as <5>, so that lines and failures can be compared the same way;
// the tests below meet <5> at the end of the file and <11> when the next character does not fit.
// The size includes the ending zero, so a size of 5 yields at most four bytes.
std::string read_line(Zfa* z, int size) {
  std::string buffer(static_cast<size_t>(size), '\0');
  int n = 0;
  int status = zfa_fgets(z, size, &n, buffer.data());
  if (status != ZFA_OK) return "<" + std::to_string(status) + ">";
  return buffer.substr(0, static_cast<size_t>(n));
}

const char kUtf8Mark[] = "\xEF\xBB\xBF";

}  // namespace

TEST(ZfaOpen, OpenTwiceAndKindsAndClose) {
  zvt::TempDir dir;
  write_bytes(dir.file("a.txt"), "abc\n");
  ZfaHolder z(zfa_new_from_name_exact(dir.file("a.txt").c_str()));
  EXPECT_EQ(zfa_close(z), ZFA_ERR_NOT_OPEN);
  // Open kind 2 picks the next version, as the version test below shows, and is refused with a
  // reading mode.
  EXPECT_EQ(zfa_fopen(z, 2, "r"), ZFA_ERR_CANT_OPEN);
  EXPECT_EQ(zfa_fopen(z, 0, nullptr), ZFA_ERR_INVALID);
  ASSERT_EQ(zfa_fopen(z, 0, "r"), ZFA_OK);
  // The refused second open leaves the first stream alone: the close after it still succeeds.
  EXPECT_EQ(zfa_fopen(z, 0, "r"), ZFA_ERR_CANT_OPEN);
  EXPECT_EQ(zfa_close(z), ZFA_OK);
  EXPECT_FALSE(zfa_is_open(z));
  EXPECT_EQ(z->stream, nullptr);
  ZfaHolder missing(zfa_new_from_name_exact(dir.file("none.txt").c_str()));
  EXPECT_EQ(zfa_fopen(missing, 0, "r"), ZFA_ERR_FAIL);
  // A failed open leaves no stream behind in the object.
  EXPECT_EQ(missing->stream, nullptr);
  EXPECT_EQ(zfa_open_for_read(dir.file("none.txt").c_str()), nullptr);
  ZfaHolder directory(zfa_new_from_dir_name(dir.path().c_str()));
  EXPECT_EQ(zfa_fopen(directory, 0, "r"), ZFA_ERR_INVALID);
  // A name with an instance part cannot be opened for writing.
  ZfaHolder instance(zfa_new_from_name_exact(dir.file("bolt<screw>.prt").c_str()));
  EXPECT_EQ(zfa_fopen(instance, 0, "w"), ZFA_ERR_CANT_OPEN);
}

TEST(ZfaOpen, VersionOneFallsBackToTheUnversionedFile) {
  zvt::TempDir dir;
  write_bytes(dir.file("a.prt"), "plain");
  ZfaHolder z(zfa_new_from_name_exact(dir.file("a.prt.1").c_str()));
  ASSERT_EQ(z->version, 1);
  // The name asks for version 1 but a.prt alone exists; the open takes it and corrects the
  // object's version to 0.
  ASSERT_EQ(zfa_fopen(z, 0, "r"), ZFA_OK);
  EXPECT_EQ(z->version, 0);
  zfa_close(z);
  ZfaHolder other(zfa_new_from_name_exact(dir.file("b.prt.1").c_str()));
  EXPECT_EQ(zfa_fopen(other, 0, "r"), ZFA_ERR_FAIL);
  // With neither b.prt.1 nor b.prt there, the open fails and the requested version stays as it
  // was.
  EXPECT_EQ(other->version, 1);
}

TEST(ZfaOpen, VersionsByOpenKind) {
  zvt::TempDir dir;
  write_bytes(dir.file("a.prt.1"), "1");
  write_bytes(dir.file("a.prt.3"), "3");
  // If names were matched without regard to case, this file would make the highest version 9
  // instead of 3.
  write_bytes(dir.file("A.prt.9"), "other case");
  ZfaHolder highest(zfa_open_by_mode(dir.file("a.prt").c_str(), "r"));
  ASSERT_NE(highest.z, nullptr);
  EXPECT_EQ(highest->version, 3);
  // Writing goes to the highest version plus one, so 3 gives 4 and the existing files are left as
  // they are.
  ZfaHolder next(zfa_open_by_mode(dir.file("a.prt").c_str(), "w"));
  ASSERT_NE(next.z, nullptr);
  EXPECT_EQ(next->version, 4);
  zfa_close(next);
  EXPECT_TRUE(file_exists(dir.file("a.prt.4")));
  ZfaHolder none(zfa_new_from_name_exact(dir.file("n.prt").c_str()));
  // Kind 1 needs a version that exists, while kind 2 can start a series at 1.
  EXPECT_EQ(zfa_fopen(none, 1, "r"), ZFA_ERR_ABSENT);
  EXPECT_EQ(zfa_fopen(none, 2, "w"), ZFA_OK);
  EXPECT_EQ(none->version, 1);
  zfa_close(none);
  write_bytes(dir.file("u.prt"), "unversioned");
  ZfaHolder after(zfa_new_from_name_exact(dir.file("u.prt").c_str()));
  EXPECT_EQ(zfa_fopen(after, 2, "w"), ZFA_OK);
  // The unversioned file takes the place of version 1 here, so the new one is 2.
  EXPECT_EQ(after->version, 2);
}

TEST(ZfaOpen, TrackerTracesOpenAndClose) {
  zvt::TempDir dir;
  write_bytes(dir.file("a.txt"), "x");
  RunModeScope mode(1);
  // The result tells whether the call changed anything: the first start answers 1 and a repeated
  // one 0, and the two stops below follow the same pattern.
  EXPECT_EQ(_zfa_open_tracker(nullptr, 1), 1);
  EXPECT_EQ(_zfa_open_tracker(nullptr, 1), 0);
  zvt::CaptureStd capture(1);
  Zfa* z = zfa_open_for_read(dir.file("a.txt").c_str());
  ASSERT_NE(z, nullptr);
  // Disposing of an open object closes its file too, which gives the removing line and brings the
  // count of open files back to 0.
  zfa_dispose(&z);
  EXPECT_EQ(_zfa_open_tracker(nullptr, 0), 1);
  std::string out = capture.text();
  EXPECT_NE(out.find("(1) adding " + dir.file("a.txt")), std::string::npos) << out;
  EXPECT_NE(out.find("(1) removing " + dir.file("a.txt")), std::string::npos) << out;
  EXPECT_NE(out.find("stopping with 0 files open"), std::string::npos) << out;
  EXPECT_EQ(_zfa_open_tracker(nullptr, 0), 0);
}

TEST(ZfaIo, WriteDefaultsToMarkedUtf8AndReadSkipsTheMark) {
  // The expected bytes assume that text in memory is UTF-8; with another native encoding the
  // comparisons below would mean nothing, so the test stops here.
  ASSERT_EQ(zfa_native_encoding(), ZFA_ENC_UTF8);
  zvt::TempDir dir;
  {
    // The holder's scope ends before the file is compared, so the text is on disk by then.
    ZfaHolder z(zfa_open_by_name(dir.file("a.txt").c_str(), "w", 0));
    ASSERT_NE(z.z, nullptr);
    EXPECT_EQ(zfa_fputs(z, "first line\n"), ZFA_OK);
    EXPECT_EQ(zfa_fprintf(z, "%s %d\n", "second", 2), ZFA_OK);
    EXPECT_EQ(zfa_get_encode(z), ZFA_ENC_UTF8);
  }
  EXPECT_EQ(read_bytes(dir.file("a.txt")), std::string(kUtf8Mark) + "first line\nsecond 2\n");
  ZfaHolder z(zfa_open_for_read(dir.file("a.txt").c_str()));
  EXPECT_EQ(read_line(z, 100), "first line\n");
  int position = -1;
  EXPECT_EQ(zfa_get_file_position(z, &position), ZFA_OK);
  // A byte offset in the file: three bytes of mark and eleven of the first line.
  EXPECT_EQ(position, 14);
  EXPECT_EQ(zfa_set_file_position(z, 0), ZFA_OK);
  EXPECT_EQ(zfa_get_file_position(z, &position), ZFA_OK);
  // Position 0 means the start of the text, so the stream lands behind the three bytes of the mark
  // and they are not read as characters.
  EXPECT_EQ(position, 3);
  EXPECT_EQ(read_line(z, 100), "first line\n");
  EXPECT_EQ(read_line(z, 100), "second 2\n");
  EXPECT_EQ(read_line(z, 100), "<5>");
  EXPECT_EQ(zfa_rewind_file(z), ZFA_OK);
  char all[64];
  int n = 0;
  EXPECT_EQ(zfa_read_file(z, sizeof all, &n, all), ZFA_OK);
  EXPECT_EQ(std::string(all, static_cast<size_t>(n)), "first line\nsecond 2\n");
}

TEST(ZfaIo, RawModeWritesNoMark) {
  zvt::TempDir dir;
  ZfaHolder z(zfa_open_by_name(dir.file("a.bin").c_str(), "wb", 0));
  ASSERT_NE(z.z, nullptr);
  EXPECT_EQ(zfa_write_file(z, 3, "\xFF\xFE\x00"), ZFA_OK);
  // Writing nothing succeeds, even from a null pointer.
  EXPECT_EQ(zfa_write_file(z, 0, nullptr), ZFA_OK);
  zfa_close(z);
  // The length is given because the data holds a zero byte; without it the string would stop after
  // two bytes.
  EXPECT_EQ(read_bytes(dir.file("a.bin")), std::string("\xFF\xFE\x00", 3));
  // Read raw, the mark-like bytes are data.
  ASSERT_EQ(zfa_fopen(z, 0, "rb"), ZFA_OK);
  char data[8];
  int n = 0;
  EXPECT_EQ(zfa_read_file(z, 8, &n, data), ZFA_OK);
  EXPECT_EQ(std::string(data, static_cast<size_t>(n)), std::string("\xFF\xFE\x00", 3));
  // Raw mode settles the encoding, so the two leading bytes do not turn the stream into UTF-16.
  EXPECT_EQ(zfa_get_encode(z), ZFA_ENC_RAW);
}

TEST(ZfaIo, Utf16LittleEndianLinesAndPositions) {
  zvt::TempDir dir;
  std::string text = "caf\xC3\xA9 \xE2\x82\xAC\nsecond \xF0\x9F\x98\x80 line\nthird\n";
  python_encode(text, "utf-16", dir.file("u16.txt"));  // python writes the mark, little-endian here
  ASSERT_EQ(read_bytes(dir.file("u16.txt")).substr(0, 2), "\xFF\xFE");
  ZfaHolder z(zfa_open_for_read(dir.file("u16.txt").c_str()));
  ASSERT_NE(z.z, nullptr);
  EXPECT_EQ(read_line(z, 100), "caf\xC3\xA9 \xE2\x82\xAC\n");
  EXPECT_EQ(zfa_get_encode(z), ZFA_ENC_UTF16LE);
  int position = 0;
  EXPECT_EQ(zfa_get_file_position(z, &position), ZFA_OK);
  EXPECT_EQ(position, 2 + 2 * 7);  // the mark and seven units
  EXPECT_EQ(read_line(z, 100), "second \xF0\x9F\x98\x80 line\n");
  EXPECT_EQ(zfa_get_file_position(z, &position), ZFA_OK);
  // The second line has 14 characters but 15 units, because the emoji takes a surrogate pair: 16 +
  // 30 = 46.
  EXPECT_EQ(position, 16 + 2 * 15);
  EXPECT_EQ(read_line(z, 100), "third\n");
  EXPECT_EQ(read_line(z, 100), "<5>");
  // Back to the second line by its byte offset.
  EXPECT_EQ(zfa_set_file_position(z, 16), ZFA_OK);
  EXPECT_EQ(read_line(z, 100), "second \xF0\x9F\x98\x80 line\n");
  EXPECT_EQ(zfa_set_file_position(z, 0), ZFA_OK);
  EXPECT_EQ(read_line(z, 100), "caf\xC3\xA9 \xE2\x82\xAC\n");
}

TEST(ZfaIo, TranscodedLineNeverSplitsACharacter) {
  zvt::TempDir dir;
  // The literal is split after the euro sign because c and d are hex digits and would otherwise be
  // taken into the escape.
  python_encode("ab\xE2\x82\xAC" "cd\n", "utf-16-be", dir.file("be.txt"));
  std::string bytes = read_bytes(dir.file("be.txt"));
  // The utf-16-be codec writes no mark, so it is put in front by hand; the reader takes the byte
  // order from it.
  write_bytes(dir.file("be.txt"), "\xFE\xFF" + bytes);
  ZfaHolder z(zfa_open_for_read(dir.file("be.txt").c_str()));
  // Size 5 leaves four bytes for text. After ab the euro sign would make five, so the line stops
  // there. The next read fits the sign and c exactly, and d with the line end comes last.
  EXPECT_EQ(read_line(z, 5), "ab");  // the euro sign needs three bytes
  EXPECT_EQ(read_line(z, 5), "\xE2\x82\xAC" "c");
  EXPECT_EQ(read_line(z, 5), "d\n");
}

TEST(ZfaIo, PassThroughLineKeepsAPartialCharacterForTheNextRead) {
  zvt::TempDir dir;
  write_bytes(dir.file("a.txt"), "ab\xC3\xA9" "cd\n");
  ZfaHolder z(zfa_open_for_read(dir.file("a.txt").c_str()));
  // Size 4 leaves three bytes: ab and half of the two-byte character. That half is held back, so
  // the position reported below is 2 and the next read begins with the whole character.
  EXPECT_EQ(read_line(z, 4), "ab");
  int position = 0;
  EXPECT_EQ(zfa_get_file_position(z, &position), ZFA_OK);
  EXPECT_EQ(position, 2);
  EXPECT_EQ(read_line(z, 4), "\xC3\xA9" "c");
  EXPECT_EQ(read_line(z, 4), "d\n");
  // A buffer too small for the first character at all.
  ZfaHolder small(zfa_open_for_read(dir.file("a.txt").c_str()));
  EXPECT_EQ(read_line(small, 3), "ab");
  // Size 2 has room for one byte and the character needs two. The failure consumes nothing, since
  // the next read with size 3 still gets it.
  EXPECT_EQ(read_line(small, 2), "<11>");
  EXPECT_EQ(read_line(small, 3), "\xC3\xA9");
}

TEST(ZfaIo, WritesInARequestedEncoding) {
  zvt::TempDir dir;
  std::string text = "na\xC3\xAFve \xE2\x82\xAC \xF0\x9F\x98\x80\n";
  for (auto [encoding, codec] : {std::pair{ZFA_ENC_UTF16LE, "utf-16"}, std::pair{ZFA_ENC_UTF16BE, "utf-16"},
                                 std::pair{ZFA_ENC_UTF32LE, "utf-32"}, std::pair{ZFA_ENC_UTF32BE, "utf-32"}}) {
    std::string path = dir.file("w" + std::to_string(encoding) + ".txt");
    ZfaHolder z(zfa_new_from_name_exact(path.c_str()));
    // The encoding is chosen before the open, so the w mode writes this one with its mark and not
    // the default UTF-8.
    ASSERT_EQ(zfa_put_encode(z, encoding), ZFA_OK);
    ASSERT_EQ(zfa_fopen(z, 0, "w"), ZFA_OK);
    // Written in two calls, the first ending inside a character.
    EXPECT_EQ(zfa_write_file(z, 11, text.data()), ZFA_OK);
    EXPECT_EQ(zfa_write_file(z, static_cast<int>(text.size()) - 11, text.data() + 11), ZFA_OK);
    zfa_close(z);
    EXPECT_EQ(python_decode(path, codec), text) << codec << " " << encoding;  // the mark tells python the order
    char* whole = nullptr;
    int length = 0, used = 0;
    ASSERT_EQ(zfa_read_whole_file(path.c_str(), "r", &whole, &length, &used), ZFA_OK);
    EXPECT_EQ(std::string(whole), text);
    EXPECT_EQ(length, static_cast<int>(text.size()) + 1);
    EXPECT_EQ(used, encoding);
    // The buffer belongs to the caller and goes back through freemem.
    freemem(whole);
  }
}

TEST(ZfaIo, EncodingCannotChangeMidStreamExceptToRaw) {
  zvt::TempDir dir;
  write_bytes(dir.file("a.txt"), "abc\ndef\n");
  ZfaHolder z(zfa_open_for_read(dir.file("a.txt").c_str()));
  EXPECT_EQ(zfa_put_encode(z, ZFA_ENC_UTF16LE), ZFA_OK);  // before the first transfer
  // Setting it back to undetermined leaves the choice to the first read, so plain bytes are not
  // taken for UTF-16.
  EXPECT_EQ(zfa_put_encode(z, ZFA_ENC_UNDETERMINED), ZFA_OK);
  EXPECT_EQ(read_line(z, 10), "abc\n");
  // One line has been read, so the encoding is settled and a change to another text encoding is
  // refused.
  EXPECT_EQ(zfa_put_encode(z, ZFA_ENC_UTF8), ZFA_ERR_BUSY);
  EXPECT_EQ(zfa_put_encode(z, ZFA_ENC_RAW), ZFA_OK);
  EXPECT_EQ(zfa_get_encode(z), ZFA_ENC_RAW);
  // The switch to raw loses nothing that was read ahead: reading goes on exactly at the second
  // line.
  EXPECT_EQ(read_line(z, 10), "def\n");
  ZfaHolder directory(zfa_new_from_dir_name(dir.path().c_str()));
  EXPECT_EQ(zfa_put_encode(directory, ZFA_ENC_UTF8), ZFA_ERR_BAD_NAME);
}

TEST(ZfaIo, CodedBodyIsNeverTranscoded) {
  zvt::TempDir dir;
  write_bytes(dir.file("c.prt"), std::string("\x1D\x9F\xA5\xA6" "body", 8));
  ZfaHolder z(zfa_open_for_read(dir.file("c.prt").c_str()));
  char data[16];
  int n = -1;
  // The file holds eight bytes, so this is not the end of an empty file: a body with this
  // beginning is not handed out in text mode, and no encoding is settled for it.
  EXPECT_EQ(zfa_read_file(z, sizeof data, &n, data), ZFA_EOF);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(zfa_get_encode(z), ZFA_ENC_UNDETERMINED);
}

TEST(ZfaIo, WholeFileLengths) {
  zvt::TempDir dir;
  write_bytes(dir.file("t.txt"), "hello\nworld\n");
  char* data = nullptr;
  int length = 0, encoding = 0;
  ASSERT_EQ(zfa_read_whole_file(dir.file("t.txt").c_str(), "r", &data, &length, &encoding), ZFA_OK);
  // Text mode counts the ending zero, so twelve characters give 13; raw mode below reports the
  // twelve bytes alone.
  EXPECT_EQ(length, 13);
  EXPECT_STREQ(data, "hello\nworld\n");
  freemem(data);
  ASSERT_EQ(zfa_read_whole_file(dir.file("t.txt").c_str(), "rb", &data, &length, &encoding), ZFA_OK);
  EXPECT_EQ(length, 12);
  EXPECT_EQ(encoding, ZFA_ENC_RAW);
  freemem(data);
  std::string big(10000, 'x');
  write_bytes(dir.file("big.txt"), big);
  ASSERT_EQ(zfa_read_whole_file(dir.file("big.txt").c_str(), "r", &data, &length, &encoding), ZFA_OK);
  // A long file without a line end comes back whole, again with one added for the ending zero.
  EXPECT_EQ(length, 10001);
  EXPECT_EQ(std::string(data), big);
  freemem(data);
  EXPECT_EQ(zfa_read_whole_file(dir.file("none.txt").c_str(), "r", &data, &length, &encoding), ZFA_ERR_FAIL);
  // The failure sets the pointer to null, so the buffer freed just above is not left dangling in
  // it.
  EXPECT_EQ(data, nullptr);
}

// A whole-file read takes a regular file of at most its cap and nothing
// else: a FIFO without a writer, a link to /dev/zero, a directory, a socket
// and a sparse file far past the cap are refused before a byte is read,
// through the same name and through a link to it, in text and raw mode.
TEST(ZfaIo, WholeFileReadsRefuseWhatIsNoFileOrTooBig) {
  zvt::TempDir dir;
  zvt::for_each_hostile_file(dir.path(), [&](const zvt::HostileFile& row, const std::string& made) {
    const std::string link = made + ".link";
    std::filesystem::create_symlink(made, link);
    // Each made file is tried four times, under its own name and through the link, in text and in
    // raw mode.
    for (const std::string& path : {made, link}) {
      for (const char* mode : {"r", "rb"}) {
        SCOPED_TRACE(path + " " + mode);
        char* data = nullptr;
        // Starting at -1 shows that the refusal really sets the length to 0.
        int length = -1, encoding = 0;
        ZfaReadRefusal refusal;
        EXPECT_EQ(zfa_read_whole_path_capped(path.c_str(), mode, ZFA_WHOLE_FILE_CAP, &data, &length, &encoding,
                                             &refusal),
                  ZFA_ERR_CANT_OPEN);
        // Only a regular file can be refused for its size; the other kinds are refused for what
        // they are, whatever size they report.
        EXPECT_EQ(refusal.why, row.regular ? plat::FileRefusal::too_big : plat::FileRefusal::not_regular);
        EXPECT_EQ(data, nullptr);
        EXPECT_EQ(length, 0);
        // The call without a cap argument or a reason has to refuse the same files with the same
        // status.
        EXPECT_EQ(zfa_read_whole_file(path.c_str(), mode, &data, &length, &encoding), ZFA_ERR_CANT_OPEN);
        EXPECT_EQ(data, nullptr);
      }
    }
  });
  // The cap itself: a file of exactly its size is read, one byte more is not.
  write_bytes(dir.file("ten.txt"), "0123456789");
  char* data = nullptr;
  int length = 0, encoding = 0;
  ZfaReadRefusal refusal;
  ASSERT_EQ(zfa_read_whole_path_capped(dir.file("ten.txt").c_str(), "rb", 10, &data, &length, &encoding, &refusal),
            ZFA_OK);
  EXPECT_EQ(std::string(data, static_cast<size_t>(length)), "0123456789");
  freemem(data);
  EXPECT_EQ(zfa_read_whole_path_capped(dir.file("ten.txt").c_str(), "r", 9, &data, &length, &encoding, &refusal),
            ZFA_ERR_CANT_OPEN);
  EXPECT_EQ(refusal.why, plat::FileRefusal::too_big);
  // A missing file is no refusal: it is not there.
  EXPECT_EQ(zfa_read_whole_path_capped(dir.file("none.txt").c_str(), "r", 9, &data, &length, &encoding, &refusal),
            ZFA_ERR_FAIL);
  // The reason is filled in here too, but the status is ZFA_ERR_FAIL rather than
  // ZFA_ERR_CANT_OPEN, so a caller can tell a missing file from a refused one.
  EXPECT_EQ(refusal.why, plat::FileRefusal::cannot_open);
}

TEST(ZfaIo, AppendKeepsTheFilesEncodingWithoutASecondMark) {
  zvt::TempDir dir;
  python_encode("one\n", "utf-16", dir.file("a.txt"));
  {
    ZfaHolder z(zfa_open_by_name(dir.file("a.txt").c_str(), "a", 0));
    ASSERT_NE(z.z, nullptr);
    // No encoding is requested, so the append has to take UTF-16 from the file's mark. A second
    // mark would decode as an extra character between the two lines and fail the comparison below.
    EXPECT_EQ(zfa_fputs(z, "two\n"), ZFA_OK);
  }
  EXPECT_EQ(python_decode(dir.file("a.txt"), "utf-16"), "one\ntwo\n");
  write_bytes(dir.file("b.txt"), "plain\n");
  {
    ZfaHolder z(zfa_open_by_name(dir.file("b.txt").c_str(), "a", 0));
    EXPECT_EQ(zfa_fputs(z, "more\n"), ZFA_OK);
  }
  // A file that began without a mark gets none from an append, unlike a new file written as text.
  EXPECT_EQ(read_bytes(dir.file("b.txt")), "plain\nmore\n");
}

TEST(ZfaIo, ReadThenWriteKeepsTheFileConsistent) {
  zvt::TempDir dir;
  write_bytes(dir.file("a.txt"), "1234\n5678\n");
  ZfaHolder z(zfa_open_by_name(dir.file("a.txt").c_str(), "r+", 0));
  ASSERT_NE(z.z, nullptr);
  EXPECT_EQ(read_line(z, 10), "1234\n");
  // There is no seek between the read and the write, although a C stream opened for update needs
  // one, so the layer has to take care of it. The write belongs at byte 5, right after the line
  // handed out, wherever reading ahead has left the stream: ab replaces 56, and the next read goes
  // on at 78.
  EXPECT_EQ(zfa_fputs(z, "ab"), ZFA_OK);
  EXPECT_EQ(read_line(z, 10), "78\n");
  zfa_close(z);
  EXPECT_EQ(read_bytes(dir.file("a.txt")), "1234\nab78\n");
}

TEST(ZfaIo, CallsOnClosedOrInvalidObjects) {
  zvt::TempDir dir;
  ZfaHolder z(zfa_new_from_name_exact(dir.file("a.txt").c_str()));
  char data[4];
  int n = 0;
  EXPECT_EQ(zfa_read_file(z, 4, &n, data), ZFA_ERR_NOT_OPEN);
  EXPECT_EQ(zfa_write_file(z, 1, "x"), ZFA_ERR_NOT_OPEN);
  EXPECT_EQ(zfa_read_file(nullptr, 4, &n, data), ZFA_ERR_INVALID);
  // This call follows fread and returns a count, so a closed object gives 0 and not a status.
  EXPECT_EQ(zfa_fread(data, 1, 4, z), 0);
  int position = 0;
  EXPECT_EQ(zfa_get_file_position(z, &position), ZFA_ERR_NOT_OPEN);
  write_bytes(dir.file("a.txt"), "12 ab\n");
  ASSERT_EQ(zfa_fopen(z, 0, "r"), ZFA_OK);
  // A read of zero bytes succeeds with a count of 0, although data is waiting.
  EXPECT_EQ(zfa_read_file(z, 0, &n, data), ZFA_OK);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(zfa_set_file_position(z, -1), ZFA_ERR_BAD_NAME);
  int number = 0;
  char word[8];
  // The width 7 leaves room for the ending zero in the eight characters of word.
  EXPECT_EQ(zfa_fscanf(z, "%d %7s", &number, word), ZFA_OK);
  EXPECT_EQ(number, 12);
  EXPECT_STREQ(word, "ab");
  EXPECT_EQ(zfa_fscanf(z, "%d", &number), ZFA_ERR_FAIL);  // nothing left to match
  int size = 0;
  EXPECT_EQ(zfa_get_file_size(z, &size), ZFA_OK);
  // The size is that of the file, six bytes, and does not depend on the position, which is at the
  // end by now.
  EXPECT_EQ(size, 6);
}

TEST(ZfaUtil, StandardStreamsAreSharedAndReopened) {
  Zfa* out = zfa_stdout();
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(zfa_stdout(), out);
  EXPECT_TRUE(zfa_is_open(out));
  zvt::CaptureStd capture(1);
  EXPECT_EQ(zfa_fputs(out, "to standard output\n"), ZFA_OK);
  zfa_flush_file(out);
  // Closing the shared object must not shut the process's standard output for good: asking for it
  // again returns the same object, open, and its text still arrives.
  EXPECT_EQ(zfa_close(out), ZFA_OK);
  EXPECT_EQ(zfa_stdout(), out);
  EXPECT_TRUE(zfa_is_open(out));
  EXPECT_EQ(zfa_fputs(out, "again\n"), ZFA_OK);
  // Text still waiting in the stream's buffer would be missing from the capture, so it is flushed
  // before the text is taken.
  zfa_flush_file(out);
  std::string text = capture.text();
  EXPECT_NE(text.find("to standard output\n"), std::string::npos);
  EXPECT_NE(text.find("again\n"), std::string::npos);
  Zfa* err = zfa_stderr();
  ASSERT_NE(err, nullptr);
  EXPECT_NE(err, out);
  ZfaHolder in(zfa_new_from_name_exact("stdio://in"));
  EXPECT_EQ(zfa_fopen(in, 0, "a"), ZFA_ERR_CANT_OPEN);
  ZfaHolder write_only(zfa_new_from_name_exact("stdio://out"));
  EXPECT_EQ(zfa_fopen(write_only, 0, "r"), ZFA_ERR_CANT_OPEN);
  // Mode 2 asks about writing, and the answers agree with the opens above: yes for out, no for in.
  EXPECT_EQ(zfa_access(write_only, 2), 1);
  EXPECT_EQ(zfa_access(in, 2), 0);
}

TEST(ZfaUtil, DeleteAndAccess) {
  zvt::TempDir dir;
  write_bytes(dir.file("a.prt.1"), "1");
  write_bytes(dir.file("a.prt.2"), "2");
  ZfaHolder z(zfa_new_from_name_exact(dir.file("a.prt").c_str()));
  // The question is about the exact version in the object. Version 0 means a.prt itself, which
  // does not exist, although versions 1 and 2 do.
  EXPECT_EQ(zfa_access(z, 0), 0);
  z->version = 2;
  EXPECT_EQ(zfa_access(z, 0), 1);
  z->version = 0;
  // Kind 1 deletes the highest version, here 2, and does not store that number in the object.
  EXPECT_EQ(zfa_delete_file(z, 1), ZFA_OK);
  EXPECT_FALSE(file_exists(dir.file("a.prt.2")));
  EXPECT_EQ(z->version, 0);
  EXPECT_EQ(zfa_delete_file(z, 7), ZFA_ERR_BAD_NAME);
  write_bytes(dir.file("a.prt.5"), "5");
  // Kind 3 removes the versions 1 and 5 together, gap or not.
  EXPECT_EQ(zfa_delete_file(z, 3), ZFA_OK);
  EXPECT_FALSE(file_exists(dir.file("a.prt.1")));
  EXPECT_FALSE(file_exists(dir.file("a.prt.5")));
  write_bytes(dir.file("b.txt"), "b");
  ZfaHolder open(zfa_open_for_read(dir.file("b.txt").c_str()));
  // A file is not deleted through an object that has it open.
  EXPECT_EQ(zfa_delete_file(open, 0), ZFA_ERR_BUSY);
}

TEST(ZfaUtil, ChangingTheCurrentDirectory) {
  zvt::TempDir dir;
  // The current directory belongs to the whole process, so it is saved here and put back at the
  // end for the tests that follow.
  const std::filesystem::path saved = std::filesystem::current_path();
  ZfaHolder target(zfa_new_from_dir_name(dir.path().c_str()));
  ASSERT_EQ(zfa_chdir(target), ZFA_OK);
  EXPECT_EQ(std::filesystem::current_path().string(), dir.path());
  char name[ZFA_NAME_SIZE];
  EXPECT_EQ(zfa_get_full_name(zfa_cur_dir(), name), ZFA_OK);
  EXPECT_EQ(std::string(name), dir.path() + "/");
  ZfaHolder file(zfa_new_from_name_exact("/x/a.txt"));
  EXPECT_EQ(zfa_chdir(file), ZFA_ERR_INVALID);
  ZfaHolder missing(zfa_new_from_dir_name((dir.path() + "/nothere").c_str()));
  EXPECT_EQ(zfa_chdir(missing), ZFA_ERR_FAIL);
  std::filesystem::current_path(saved);
  // The directory was put back without going through the layer, so the layer's own record of it is
  // reset as well.
  zfa_cur_dir_reset(nullptr);
}

TEST(ZfaIo, NoMarkIntoExistingDataOrOntoStandardOutput) {
  zvt::TempDir dir;
  write_bytes(dir.file("a.txt"), "0123456789\n");
  {
    ZfaHolder z(zfa_open_by_name(dir.file("a.txt").c_str(), "r+", 0));
    ASSERT_NE(z.z, nullptr);
    // The file already holds data, so the write puts ab over 01 at the start and adds no mark,
    // which would have overwritten three more bytes.
    EXPECT_EQ(zfa_fputs(z, "ab"), ZFA_OK);
  }
  EXPECT_EQ(read_bytes(dir.file("a.txt")), "ab23456789\n");
  Zfa* out = zfa_stdout();
  ASSERT_NE(out, nullptr);
  zvt::CaptureStd capture(1);
  zfa_fputs(out, "plain\n");
  zfa_flush_file(out);
  // Text for standard output also goes out bare, although a new text file would begin with a mark.
  EXPECT_EQ(capture.text(), "plain\n");
}

TEST(ZfaDir, ListingAndRewind) {
  zvt::TempDir dir;
  write_bytes(dir.file("b.prt.2"), "x");
  write_bytes(dir.file("Notes.txt"), "y");
  ASSERT_TRUE(std::filesystem::create_directory(dir.file("sub")));
  ZfaHolder d(zfa_new_from_dir_name(dir.path().c_str()));
  ASSERT_EQ(zfa_open_dir(d), ZFA_OK);
  EXPECT_EQ(zfa_open_dir(d), ZFA_ERR_CANT_OPEN);
  std::vector<std::string> names;
  // The names are cleared in each round and compared after the second, so a rewind that did not
  // start from the top would leave the list empty.
  for (int round = 0; round < 2; ++round) {
    names.clear();
    Zfa* entry = nullptr;
    zfa_alloc_zel_file(&entry);
    while (zfa_dir_read_next(d, entry) == ZFA_OK) {
      char name[ZFA_NAME_SIZE];
      ASSERT_EQ(zfa_get_full_name(entry, name), ZFA_OK);
      // The suffixes put two flags into the compared text; none of the expected names ends in
      // folded, so each entry has to count as exact case, Notes.txt too.
      names.push_back(std::string(name) + (zfa_is_dir_object(entry) ? " dir" : "") +
                      (zfa_is_exact_case(entry) ? "" : " folded"));
    }
    zfa_free_zel_file(&entry);
    EXPECT_EQ(zfa_dir_rewind(d), ZFA_OK);
  }
  std::sort(names.begin(), names.end());
  // Sorting goes by byte value, so the capital N comes before b and s.
  EXPECT_EQ(names, (std::vector<std::string>{dir.file("Notes.txt"), dir.file("b.prt.2"), dir.file("sub/ dir")}));
  EXPECT_EQ(zfa_close(d), ZFA_OK);
  Zfa* entry = nullptr;
  zfa_alloc_zel_file(&entry);
  EXPECT_EQ(zfa_dir_read_next(d, entry), ZFA_ERR_NOT_OPEN);
  ZfaHolder file(zfa_new_from_name_exact(dir.file("Notes.txt").c_str()));
  EXPECT_EQ(zfa_dir_read_next(file, entry), ZFA_ERR_INVALID);
  EXPECT_EQ(zfa_open_dir(file), ZFA_ERR_INVALID);
  zfa_free_zel_file(&entry);
  ZfaHolder empty(zfa_new_from_dir_name(dir.file("sub").c_str()));
  ASSERT_EQ(zfa_open_dir(empty), ZFA_OK);
  Zfa* none = nullptr;
  zfa_alloc_zel_file(&none);
  // The entries . and .. are not reported, so an empty directory is at its end at once.
  EXPECT_EQ(zfa_dir_read_next(empty, none), ZFA_EOF);
  zfa_free_zel_file(&none);
}

TEST(ZfaDir, DeleteDirectories) {
  zvt::TempDir dir;
  ASSERT_TRUE(std::filesystem::create_directory(dir.file("tree")));
  ASSERT_TRUE(std::filesystem::create_directory(dir.file("tree/inner")));
  write_bytes(dir.file("tree/a.txt"), "a");
  write_bytes(dir.file("tree/inner/b.prt.3"), "b");
  ZfaHolder tree(zfa_new_from_dir_name(dir.file("tree").c_str()));
  EXPECT_EQ(zfa_delete_dir(tree, 0, 0), ZFA_ERR_FAIL);  // not empty
  EXPECT_TRUE(file_exists(dir.file("tree/a.txt")));
  // With the second argument 1 the content goes first, down through inner and its versioned file,
  // and then the directory itself.
  EXPECT_EQ(zfa_delete_dir(tree, 1, 0), ZFA_OK);
  EXPECT_FALSE(file_exists(dir.file("tree")));

  ZfaHolder root(zfa_new_from_dir_name("/"));
  // The root is refused even when deletion with content is asked for, and so is the current
  // directory below, which is why the test moves into it first.
  EXPECT_EQ(zfa_delete_dir(root, 1, 0), ZFA_ERR_BUSY);
  const std::filesystem::path saved = std::filesystem::current_path();
  ZfaHolder here(zfa_new_from_dir_name(dir.path().c_str()));
  ASSERT_EQ(zfa_chdir(here), ZFA_OK);
  EXPECT_EQ(zfa_delete_dir(here, 1, 0), ZFA_ERR_BUSY);
  EXPECT_TRUE(file_exists(dir.path()));
  // Moving out comes before the end of the test, so that the temporary directory is no longer
  // current when it is removed.
  std::filesystem::current_path(saved);
  zfa_cur_dir_reset(nullptr);
  ZfaHolder file(zfa_new_from_name_exact(dir.file("x.txt").c_str()));
  EXPECT_EQ(zfa_delete_dir(file, 0, 0), ZFA_ERR_INVALID);
}

TEST(ZfaIo, TranscodedWriteThenReadBackOnOneStream) {
  zvt::TempDir dir;
  ZfaHolder z(zfa_new_from_name_exact(dir.file("u.txt").c_str()));
  ASSERT_EQ(zfa_put_encode(z, ZFA_ENC_UTF16BE), ZFA_OK);
  ASSERT_EQ(zfa_fopen(z, 0, "w+"), ZFA_OK);
  EXPECT_EQ(zfa_fputs(z, "l\xC3\xBCne one\nline two\n"), ZFA_OK);
  // The rewind also turns the stream from writing to reading, and it has to send out pending text
  // first.
  EXPECT_EQ(zfa_rewind_file(z), ZFA_OK);
  EXPECT_EQ(read_line(z, 100), "l\xC3\xBCne one\n");
  int position = 0;
  EXPECT_EQ(zfa_get_file_position(z, &position), ZFA_OK);
  // The first line has nine units with its line end, so the offset is 2 + 18 = 20; its ten bytes
  // of UTF-8 in memory play no part.
  EXPECT_EQ(position, 2 + 2 * 9);
  EXPECT_EQ(read_line(z, 100), "line two\n");
  zfa_close(z);
  EXPECT_EQ(python_decode(dir.file("u.txt"), "utf-16"), "l\xC3\xBCne one\nline two\n");
}
