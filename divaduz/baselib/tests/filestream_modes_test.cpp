// File buffers and file streams on a scratch directory: the open modes and
// what they do to existing files, text mode's reading of CR LF and 1A
// (across run boundaries too) and its exact positions, binary caching,
// appending, line views and the marking of LFs behind them, reopening on
// a change of serializer, temporary files, cutting files, files beyond
// 4 GB, a failing flush, and a child process reading and writing file
// streams as its standard streams. The C++ library's streams set up and
// judge the files on disk.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "baselib/btkfilestream.h"
#include "rtlcore/rtlcore.h"
#include "streamsrc/streamsrc_internal.h"
#include "testkit/tempdir.h"

namespace fs = std::filesystem;

namespace {

class FileStreams : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(rtlcore_acquire(), 0);
  }
  void TearDown() override {
    rtlcore_release();
  }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  void write(const std::string& name, const std::string& bytes) const {
    zvt::FileText(dir_ / name) << bytes;
  }
  std::string read(const std::string& name) const {
    return zvt::file_bytes(dir_ / name);
  }
  static std::string lines(btkFileStream& s) {
    std::string out;
    btkString line;
    for (s.GetLine(line, '\n'); !s.HasError(); s.GetLine(line, '\n')) out += std::string(line.Text()) + "|";
    return out;
  }
  static std::string rest(btkFileBuf& b) {
    std::string out;
    char chunk[100];
    for (std::streamsize n; (n = b.sgetn(chunk, sizeof chunk)) > 0;) out.append(chunk, static_cast<size_t>(n));
    return out;
  }

  zvt::TempDir scratch_{"zv_filestream"};
  fs::path dir_ = scratch_.path();
};

TEST_F(FileStreams, TextStreamLinesLoseTheCarriageReturn) {
  write("start.kcf", "a\r\nb");
  btkFileStream s;
  ASSERT_TRUE(s.OpenForRead(path("start.kcf").c_str(), nullptr));
  EXPECT_EQ(s.Serializer(), btk_ascii_serializer());
  EXPECT_TRUE(s.Buffer()->TextMode());
  btkString line;
  s.GetLine(line, '\n');
  EXPECT_STREQ(line.Text(), "a");
  s.GetLine(line, '\n');
  EXPECT_STREQ(line.Text(), "b");
  EXPECT_EQ(s.State(), 0u);
  s.GetLine(line, '\n');
  EXPECT_EQ(s.State(), BTK_STREAM_EOF);
  EXPECT_STREQ(line.Text(), "b");

  // Binary mode hands the bytes through.
  btkFileBuf b(4096);
  ASSERT_TRUE(b.Open(path("start.kcf").c_str(), 33));
  EXPECT_EQ(rest(b), "a\r\nb");
}

TEST_F(FileStreams, EmptyFileEndsAtOnce) {
  write("empty", "");
  btkFileStream s;
  ASSERT_TRUE(s.OpenForRead(path("empty").c_str(), nullptr));
  btkString line("kept");
  s.GetLine(line, '\n');
  EXPECT_EQ(s.State(), BTK_STREAM_EOF);
  EXPECT_STREQ(line.Text(), "kept");
}

TEST_F(FileStreams, TextModeRules) {
  struct Case {
    std::string bytes, text;
  } cases[] = {
      {"x\ry\r\n\r\rz\r", "x\ry\n\r\rz\r"},      // a lone CR stays, also at the very end
      {"one\r\ntwo\x1Athree", "one\ntwo"},        // 1A ends the data
      {"\x1A", ""},
      {"\r\n\r\n", "\n\n"},
  };
  for (const Case& c : cases) {
    write("t", c.bytes);
    btkFileBuf b(4096);
    ASSERT_TRUE(b.Open(path("t").c_str(), 1));
    EXPECT_EQ(rest(b), c.text) << c.bytes;
    // A seek lifts the end that 1A made.
    EXPECT_EQ(b.pubseekpos(0, std::ios_base::in), std::streampos(0));
    EXPECT_EQ(rest(b), c.text);
  }
}

TEST_F(FileStreams, TextRunsSplitCarriageReturnsCorrectly) {
  // CR LF pairs straddling every byte near the 32 KB run boundary.
  for (int at = 32760; at < 32772; ++at) {
    std::string bytes(static_cast<size_t>(at), 'a');
    bytes += "\r\nend\r";
    write("split", bytes);
    btkFileBuf b(4096);
    ASSERT_TRUE(b.Open(path("split").c_str(), 1));
    const std::string text = rest(b);
    EXPECT_EQ(text, std::string(static_cast<size_t>(at), 'a') + "\nend\r") << at;
  }
}

// Line views give the lines GetLine gives, in text and binary mode, where
// the line lies whole in a text run and where it spans runs or passes the
// end of the data, and reading goes on where each view stopped.
TEST_F(FileStreams, LineViewsAreTheLinesGetLineReads) {
  const std::string spanning(70000, 'w');  // longer than two text runs
  struct Case {
    std::string bytes;
    btkIOSerializer* serializer;
    char delimiter;
  } cases[] = {
      {"a\r\nbb\n\nccc", nullptr, '\n'},
      {"one\r\ntwo\x1Athree\n", nullptr, '\n'},
      {"x\ry\r\n\r\rz\r", nullptr, '\n'},
      {"k=v;;last;", nullptr, ';'},
      {std::string(32766, 'p') + "\r\nq\n" + spanning + "\nr", nullptr, '\n'},
      {"a\r\nb\nc", btk_binary_serializer(), '\n'},
      {"", nullptr, '\n'},
  };
  for (const Case& c : cases) {
    write("v", c.bytes);
    btkFileStream by_copy, by_view;
    ASSERT_TRUE(by_copy.OpenForRead(path("v").c_str(), c.serializer));
    ASSERT_TRUE(by_view.OpenForRead(path("v").c_str(), c.serializer));
    std::vector<std::string> copied, viewed;
    btkString line;
    for (by_copy.GetLine(line, c.delimiter); !by_copy.HasError(); by_copy.GetLine(line, c.delimiter))
      copied.emplace_back(line.Text(), static_cast<size_t>(line.Length()));
    std::string_view view("untouched");
    while (by_view.GetLineView(view, c.delimiter)) viewed.emplace_back(view);
    EXPECT_TRUE(view.empty());
    EXPECT_EQ(by_view.State(), by_copy.State());
    EXPECT_EQ(viewed, copied) << c.bytes.substr(0, 40);
  }

  // Text mode's lines, judged without the stream; views and other reads
  // take turns.
  write("v", "first\r\n" + spanning + "\r\n#third\n");
  btkFileStream s;
  ASSERT_TRUE(s.OpenForRead(path("v").c_str(), nullptr));
  std::string_view view;
  ASSERT_TRUE(s.GetLineView(view));
  EXPECT_EQ(view, "first");
  ASSERT_TRUE(s.GetLineView(view));
  EXPECT_EQ(view, spanning);
  char c = 0;
  s.GetChar(c);
  EXPECT_EQ(c, '#');
  ASSERT_TRUE(s.GetLineView(view));
  EXPECT_EQ(view, "third");
  EXPECT_FALSE(s.GetLineView(view));
  EXPECT_EQ(s.State(), BTK_STREAM_EOF);
}

// Views of text files over several runs against lines split by the test
// itself: LF and CR LF ends, lone CRs, an LF on each side of the run and
// index-word boundaries, a last line with and without its end, a file
// shorter than a run. After every line the position is the file offset
// after its end; views take turns with copied lines and seeks back.
TEST_F(FileStreams, LineViewsFollowTheFileOverRuns) {
  constexpr size_t kRun = 32 * 1024;
  std::mt19937 rng(79);
  auto random_lines = [&](size_t size, bool end) {
    std::string bytes;
    while (bytes.size() < size) {
      const size_t n = rng() % 150;
      for (size_t i = 0; i < n; ++i) bytes += rng() % 40 == 0 ? '\r' : static_cast<char>('a' + rng() % 26);
      bytes += rng() % 3 == 0 ? "\r\n" : "\n";
    }
    if (!end) bytes += "tail";
    return bytes;
  };
  auto ending_at = [](size_t lf_at, const char* end) {
    std::string bytes(lf_at, 'x');
    bytes += end;
    return bytes + "y\nlast";
  };
  const std::string files[] = {
      random_lines(3 * kRun + 500, true),
      random_lines(3 * kRun, false),
      random_lines(100, false),
      ending_at(kRun - 1, "\n"),   // the run's last byte
      ending_at(kRun, "\n"),       // the next run's first byte
      ending_at(kRun - 1, "\r\n"), // the pair cut by the run's end
      ending_at(63, "\n") + "\n" + std::string(64, 'z') + "\n\n",
      "no end at all",
  };
  for (const std::string& bytes : files) {
    // The expected lines and the offset after each.
    std::vector<std::pair<std::string, int64_t>> expected;
    std::string line;
    for (size_t i = 0; i < bytes.size(); ++i) {
      if (bytes[i] == '\n') {
        expected.emplace_back(line, static_cast<int64_t>(i + 1));
        line.clear();
      } else if (bytes[i] != '\r' || i + 1 == bytes.size() || bytes[i + 1] != '\n') {
        line += bytes[i];
      }
    }
    if (!line.empty()) expected.emplace_back(line, static_cast<int64_t>(bytes.size()));

    write("runs", bytes);
    btkFileStream s;
    ASSERT_TRUE(s.OpenForRead(path("runs").c_str(), nullptr));
    std::vector<std::pair<std::string, int64_t>> got;
    std::string_view view;
    btkString copied;
    bool sought = false;
    for (size_t k = 0; s.State() == 0; ++k) {
      if (k % 5 == 4) {
        s.GetLine(copied, '\n');
        if (s.State() != 0) break;
        got.emplace_back(std::string(copied.Text(), static_cast<size_t>(copied.Length())), s.Buffer()->Position());
      } else if (!s.GetLineView(view)) {
        break;
      } else {
        got.emplace_back(std::string(view), s.Buffer()->Position());
      }
      if (!sought && got.size() == expected.size() / 2 + 1 && got.size() >= 2) {
        // Back to the start of the line just read: it comes again.
        sought = true;
        s.Seek(got[got.size() - 2].second);
        got.pop_back();
      }
    }
    EXPECT_EQ(s.State(), BTK_STREAM_EOF);
    EXPECT_TRUE(got == expected) << bytes.substr(0, 40) << ": " << got.size() << " lines of " << expected.size();
  }
}

// Lines added to a file after a view reached its end are read on.
TEST_F(FileStreams, LineViewsReadWhatTheFileGains) {
  write("grows", "a\nb\n");
  btkFileStream s;
  ASSERT_TRUE(s.OpenForRead(path("grows").c_str(), nullptr));
  std::string_view view;
  ASSERT_TRUE(s.GetLineView(view));
  EXPECT_EQ(view, "a");
  zvt::FileText(dir_ / "grows", true) << "c\r\nd";
  std::vector<std::string> rest;
  while (s.GetLineView(view)) rest.emplace_back(view);
  EXPECT_EQ(rest, (std::vector<std::string>{"b", "c", "d"}));
  EXPECT_EQ(s.Buffer()->Position(), 8);
}

// Both widths of the LF marking against a byte-by-byte reading: lengths
// around a word, words with more LFs than the wide pass places without a
// loop, a CR or 1A somewhere, LFs left beyond the end.
TEST(TextRunMarking, BothWidthsFindEachLineFeed) {
  using Mark = bool (*)(char*, int, uint16_t*, int*, bool);
  std::vector<std::pair<const char*, Mark>> widths{{"sse2", btk_mark_lines_sse2}};
  if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("popcnt"))
    widths.emplace_back("avx2", btk_mark_lines_avx2);
  std::mt19937 rng(1998);
  for (const int n : {0, 1, 63, 64, 65, 1000, 32768}) {
    for (const unsigned lf_one_in : {8u, 2u}) {
      for (const char special : {'a', '\r', '\x1A'}) {
        std::string text(static_cast<size_t>(n), 'a');
        for (char& c : text) c = rng() % lf_one_in == 0 ? '\n' : static_cast<char>('a' + rng() % 26);
        if (n > 0) text[rng() % static_cast<size_t>(n)] = special;
        for (const bool end_byte : {false, true}) {
          std::vector<uint16_t> expected;
          for (int i = 0; i < n; ++i)
            if (text[static_cast<size_t>(i)] == '\n') expected.push_back(static_cast<uint16_t>(i));
          expected.push_back(btkFileBuf::kNoLineEnd);
          const bool translate = text.find('\r') != std::string::npos ||
                                 (end_byte && text.find('\x1A') != std::string::npos);
          for (const auto& [name, mark] : widths) {
            std::string room = text + std::string(64, '\n');  // stale LFs past the end
            std::vector<uint16_t> ends(static_cast<size_t>(n) + 8, 7);
            int count = -1;
            const bool answer = mark(room.data(), n, ends.data(), &count, end_byte);
            ends.resize(static_cast<size_t>(std::max(count, 0)) + 1);
            const bool only_answer = mark(room.data(), n, nullptr, nullptr, end_byte);
            EXPECT_TRUE(ends == expected && answer == translate && only_answer == translate)
                << name << " n=" << n << " special=" << int{special} << " end_byte=" << end_byte;
          }
        }
      }
    }
  }
}

TEST_F(FileStreams, TextPositionsAreFileOffsets) {
  write("pos", "ab\r\ncd\r\n\r\nef");
  btkFileBuf b(4096);
  ASSERT_TRUE(b.Open(path("pos").c_str(), 1));
  std::string seen;
  std::vector<std::streamoff> at;
  for (int c; (c = b.sgetc()) != EOF; b.sbumpc()) {
    at.push_back(std::streamoff(b.pubseekoff(0, std::ios_base::cur, std::ios_base::in)));
    seen += static_cast<char>(c);
  }
  EXPECT_EQ(seen, "ab\ncd\n\nef");
  EXPECT_EQ(at, (std::vector<std::streamoff>{0, 1, 2, 4, 5, 6, 8, 10, 11}));
  EXPECT_EQ(b.pubseekoff(0, std::ios_base::cur, std::ios_base::in), std::streampos(12));
  // Back to the LF of the second pair: it reads as LF again.
  b.pubseekpos(8, std::ios_base::in);
  EXPECT_EQ(rest(b), "\nef");
}

TEST_F(FileStreams, MixedTextReadingAndWriting) {
  write("mix", "line1\r\nline2\r\n");
  btkFileStream s;
  ASSERT_TRUE(s.OpenForUpdate(path("mix").c_str(), nullptr));  // mode 11: appends
  btkString line;
  s.GetLine(line, '\n');
  EXPECT_STREQ(line.Text(), "line1");
  s.PutText("added\n");
  s.Flush();
  EXPECT_EQ(read("mix"), "line1\r\nline2\r\nadded\n");

  write("rw", "0123456789");
  btkFileBuf b(4096);
  ASSERT_TRUE(b.Open(path("rw").c_str(), 3));
  char four[4];
  EXPECT_EQ(b.sgetn(four, 4), 4);
  EXPECT_EQ(b.sputn("AB", 2), 2);  // written where the reading stopped
  EXPECT_EQ(rest(b), "6789");
  EXPECT_EQ(b.pubsync(), 0);
  EXPECT_EQ(read("rw"), "0123AB6789");
}

TEST_F(FileStreams, OpenModesAndExistingFiles) {
  btkFileBuf b(4096);
  EXPECT_FALSE(b.Open(path("missing").c_str(), 1));
  EXPECT_FALSE(b.Open(path("missing").c_str(), 33));
  EXPECT_FALSE(b.Open(path("x").c_str(), 0));
  EXPECT_FALSE(b.Open(path("x").c_str(), 8));
  EXPECT_FALSE(b.Open(path("x").c_str(), 17));
  EXPECT_FALSE(fs::exists(dir_ / "x"));

  ASSERT_TRUE(b.Open(path("made").c_str(), 2));
  EXPECT_EQ(b.Mode(), 2);
  EXPECT_EQ(b.sputn("first", 5), 5);
  EXPECT_TRUE(b.Close());
  EXPECT_EQ(read("made"), "first");

  ASSERT_TRUE(b.Open(path("made").c_str(), 10));  // keeps and appends
  b.sputn("+more", 5);
  EXPECT_TRUE(b.Close());
  EXPECT_EQ(read("made"), "first+more");

  ASSERT_TRUE(b.Open(path("made").c_str(), 4 | 3));  // at the end
  EXPECT_EQ(b.Mode(), 3);
  EXPECT_EQ(b.pubseekoff(0, std::ios_base::cur, std::ios_base::in), std::streampos(10));
  EXPECT_TRUE(b.Close());

  ASSERT_TRUE(b.Open(path("made").c_str(), 19));  // emptied
  EXPECT_EQ(b.pubseekpos(-1, std::ios_base::in), std::streampos(0));
  EXPECT_TRUE(b.Close());
  EXPECT_EQ(read("made"), "");
  EXPECT_TRUE(b.Close());  // not open: true
}

TEST_F(FileStreams, BinaryWritesAreReadBackBeforeAnyFlush) {
  btkFileBuf b(4096);
  ASSERT_TRUE(b.Open(path("bin").c_str(), 32 | 19));
  EXPECT_EQ(b.sputn("hello world", 11), 11);
  EXPECT_EQ(fs::file_size(dir_ / "bin"), 0u);  // still in the cache
  b.pubseekpos(6, std::ios_base::in);
  char got[5];
  EXPECT_EQ(b.sgetn(got, 5), 5);
  EXPECT_EQ(std::string(got, 5), "world");
  b.pubseekpos(0, std::ios_base::out);
  b.sputn("J", 1);
  b.pubseekpos(-1, std::ios_base::out);  // the end, with everything written
  EXPECT_EQ(read("bin"), "Jello world");
  EXPECT_TRUE(b.Close());
}

TEST_F(FileStreams, BinaryCacheAgainstAModel) {
  // Random writes, reads and seeks against a plain string that models the file.
  std::mt19937 rng(42);
  btkFileBuf b(64);
  ASSERT_TRUE(b.Open(path("model").c_str(), 32 | 19));
  std::string model;
  int64_t pos = 0;
  for (int step = 0; step < 3000; ++step) {
    const int what = static_cast<int>(rng() % 10);
    if (what < 4) {
      const size_t n = rng() % 150;
      std::string data(n, 0);
      for (char& c : data) c = static_cast<char>('a' + rng() % 26);
      ASSERT_EQ(b.sputn(data.data(), static_cast<std::streamsize>(n)), static_cast<std::streamsize>(n));
      if (model.size() < pos + n) model.resize(pos + n, '\0');
      model.replace(static_cast<size_t>(pos), n, data);
      pos += static_cast<int64_t>(n);
    } else if (what < 7) {
      const size_t n = rng() % 150;
      std::string got(n, 0);
      const std::streamsize r = b.sgetn(got.data(), static_cast<std::streamsize>(n));
      const size_t expect = pos >= static_cast<int64_t>(model.size()) ? 0 : std::min(n, model.size() - pos);
      ASSERT_EQ(static_cast<size_t>(r), expect) << step;
      if (expect > 0) {
        ASSERT_EQ(got.substr(0, expect), model.substr(static_cast<size_t>(pos), expect)) << step;
      }
      pos += r;
    } else if (what < 9) {
      pos = static_cast<int64_t>(rng() % (model.size() + 20));
      ASSERT_EQ(b.pubseekpos(pos, std::ios_base::in | std::ios_base::out), std::streampos(pos));
    } else {
      ASSERT_EQ(b.pubsync(), 0);
      ASSERT_EQ(read("model"), model) << step;
    }
  }
  EXPECT_TRUE(b.Close());
  EXPECT_EQ(read("model"), model);
}

TEST_F(FileStreams, AppendModeAlwaysWritesAtTheEnd) {
  write("log", "old\n");
  btkFileStream s;
  ASSERT_TRUE(s.Open(path("log").c_str(), 1 | 2 | 8 | 32, btk_binary_serializer()));
  s.Seek(0);
  s.Write("new\n", 4);
  s.Seek(0);
  s.Write("end\n", 4);
  EXPECT_TRUE(btk_stream_close(&s));
  EXPECT_EQ(read("log"), "old\nnew\nend\n");
}

TEST_F(FileStreams, SerializerChangesReopenTheFile) {
  write("data", "x\r\ny");
  btkFileStream s;
  // Mode 33 with the ASCII serializer ends in text mode.
  ASSERT_TRUE(s.Open(path("data").c_str(), 33, btk_ascii_serializer()));
  EXPECT_EQ(s.Mode(), 1);
  EXPECT_TRUE(s.Buffer()->TextMode());
  btkString line;
  s.GetLine(line, '\n');
  EXPECT_STREQ(line.Text(), "x");

  // To binary: the same file, the same position, the bytes as they are.
  btk_stream_set_serializer(&s, btk_binary_serializer());
  EXPECT_EQ(s.Mode(), 33);
  EXPECT_FALSE(s.Buffer()->TextMode());
  char c = 0;
  s.GetChar(c);
  EXPECT_EQ(c, 'y');
  EXPECT_TRUE(btk_stream_close(&s));

  // What a stream wrote before the change stays, although its mode empties
  // a file on opening.
  btkFileStream w;
  ASSERT_TRUE(w.Open(path("written").c_str(), 2, nullptr));
  w.PutText("kept ");
  btk_stream_set_serializer(&w, btk_xdr_serializer());
  w.PutInt(0x41424344);
  EXPECT_TRUE(btk_stream_close(&w));
  EXPECT_EQ(read("written"), "kept ABCD");
}

TEST_F(FileStreams, DummyIsNeverReopened) {
  const fs::path before = fs::current_path();
  fs::current_path(dir_);
  {
    btkFileStream s;
    ASSERT_TRUE(s.Open("$dummy", 2, nullptr));
    btk_stream_set_serializer(&s, btk_binary_serializer());
    EXPECT_EQ(s.Mode(), 2);
    EXPECT_TRUE(s.Buffer()->TextMode());
  }
  fs::current_path(before);
  EXPECT_TRUE(fs::exists(dir_ / "$dummy"));
}

TEST_F(FileStreams, SeekToMinusOneGivesTheLength) {
  write("len", std::string(12345, 'z'));
  btkFileStream s;
  ASSERT_TRUE(s.OpenForRead(path("len").c_str(), btk_binary_serializer()));
  EXPECT_EQ(s.Buffer()->pubseekpos(-1, std::ios_base::in), std::streampos(12345));
  s.Seek(0);
  EXPECT_EQ(s.Size(), 12345);
  EXPECT_EQ(s.Buffer()->Position(), 0);
}

TEST_F(FileStreams, OutputClearsEndOfData) {
  write("grow", "1 2");
  btkFileStream s;
  ASSERT_TRUE(s.OpenForUpdate(path("grow").c_str(), nullptr));
  int32_t v;
  s.GetInt(v);
  s.GetInt(v);
  EXPECT_EQ(v, 2);
  EXPECT_EQ(s.State(), BTK_STREAM_EOF);
  s.PutChar(' ').PutInt(3);
  EXPECT_EQ(s.State(), 0u);
  EXPECT_TRUE(btk_stream_close(&s));
  EXPECT_EQ(read("grow"), "1 2 3");

  // Other failures stay.
  btkFileStream t;
  write("bad", "x");
  ASSERT_TRUE(t.OpenForRead(path("bad").c_str(), nullptr));
  t.GetInt(v);
  EXPECT_EQ(t.State(), BTK_STREAM_FORMAT);
  t.PutInt(1);
  EXPECT_EQ(t.State(), BTK_STREAM_FORMAT);
}

TEST_F(FileStreams, FailedOpenLeavesTheStreamAsItWas) {
  write("one", "first line\n");
  btkFileStream s;
  ASSERT_TRUE(s.OpenForRead(path("one").c_str(), nullptr));
  EXPECT_FALSE(s.OpenForRead(path("none").c_str(), nullptr));
  EXPECT_TRUE(s.IsOpen());
  btkString line;
  s.GetLine(line, '\n');
  EXPECT_STREQ(line.Text(), "first line");
  EXPECT_TRUE(btk_stream_close(&s));
  EXPECT_TRUE(s.Name().IsEmpty());
  EXPECT_EQ(s.Buffer(), nullptr);
  s.GetLine(line, '\n');
  EXPECT_NE(s.State() & BTK_STREAM_IO, 0u);
}

TEST_F(FileStreams, TextIsWrittenWithLineFeeds) {
  btkFileStream s;
  ASSERT_TRUE(s.OpenForRewrite(path("out.txt").c_str(), nullptr));
  s.PutText("one").Apply(btk_endl).PutInt(2).Apply(btk_endl);
  EXPECT_TRUE(btk_stream_close(&s));
  EXPECT_EQ(read("out.txt"), "one\n2\n");
}

TEST_F(FileStreams, TemporaryFilesArePrivate) {
  btkFileBuf named(4096);
  btkString name;
  ASSERT_TRUE(named.OpenTemporary(false, &name));
  EXPECT_EQ(named.Mode(), 35);
  const fs::path file(name.Text());
  EXPECT_EQ(file.filename().string().rfind("fb", 0), 0u);
  // Only the owner enters a directory of mode 0700: the file made in it
  // shows that this process is the owner.
  EXPECT_EQ(fs::status(file.parent_path()).permissions() & fs::perms::mask, fs::perms::owner_all);
  EXPECT_TRUE(fs::exists(file));
  named.sputn("temp", 4);
  EXPECT_TRUE(named.Close());
  EXPECT_EQ(fs::file_size(file), 4u);
  fs::remove(file);

  btkFileBuf anonymous(4096);
  ASSERT_TRUE(anonymous.OpenTemporary(true, nullptr));
  EXPECT_EQ(anonymous.Mode(), 43);
  anonymous.sputn("abc", 3);
  anonymous.pubseekpos(0, std::ios_base::in);
  EXPECT_EQ(rest(anonymous), "abc");
  // Nothing of it is left once closed.
  const size_t before = static_cast<size_t>(std::distance(fs::directory_iterator(file.parent_path()), {}));
  EXPECT_TRUE(anonymous.Close());
  const size_t after = static_cast<size_t>(std::distance(fs::directory_iterator(file.parent_path()), {}));
  EXPECT_EQ(before, after + 1);
}

TEST_F(FileStreams, TruncateCutsAndRestores) {
  btkFileBuf b(4096);
  ASSERT_TRUE(b.Open(path("cut").c_str(), 32 | 19));
  b.sputn("0123456789", 10);
  EXPECT_TRUE(b.Truncate(4, 2));
  EXPECT_EQ(read("cut"), "0123");
  EXPECT_EQ(b.Position(), 2);
  EXPECT_EQ(rest(b), "23");
  EXPECT_TRUE(b.Truncate(6));  // extends with zeros, stays at the end read
  EXPECT_EQ(read("cut"), std::string("0123\0\0", 6));

  btkFileBuf t(4096);
  write("tcut", "abcdef");
  ASSERT_TRUE(t.Open(path("tcut").c_str(), 3));
  EXPECT_TRUE(t.Truncate(3));
  EXPECT_EQ(read("tcut"), "abc");
}

// Sizes and positions beyond 4 GB, in a sparse file.
TEST_F(FileStreams, PositionsBeyondFourGigabytes) {
  const int64_t size = (int64_t{5} << 30) + 7;
  {
    zvt::FileText(dir_ / "big");
  }
  std::error_code ec;
  fs::resize_file(dir_ / "big", static_cast<uintmax_t>(size), ec);
  if (ec) GTEST_SKIP() << "no sparse file here: " << ec.message();
  btkFileStream s;
  ASSERT_TRUE(s.OpenForUpdate(path("big").c_str(), btk_xdr_serializer()));
  EXPECT_EQ(s.Size(), size);
  EXPECT_EQ(s.Buffer()->pubseekpos(-1, std::ios_base::in), std::streampos(size));
  const int64_t far = (int64_t{9} << 29) + 3;  // 4.5 GB
  s.Seek(far);
  s.PutInt(0x01020304);  // mode 11 appends: this goes to the end
  s.Seek(size);
  int32_t v = 0;
  s.GetInt(v);
  EXPECT_EQ(v, 0x01020304);
  EXPECT_EQ(s.Buffer()->Position(), size + 4);

  btkFileBuf raw(4096);
  ASSERT_TRUE(raw.Open(path("big").c_str(), 32 | 3));
  EXPECT_EQ(raw.pubseekpos(far, std::ios_base::out), std::streampos(far));
  raw.sputn("far", 3);
  EXPECT_EQ(raw.pubseekoff(0, std::ios_base::cur, std::ios_base::in), std::streampos(far + 3));
  raw.pubseekpos(far - 1, std::ios_base::in);
  char got[4];
  EXPECT_EQ(raw.sgetn(got, 4), 4);
  EXPECT_EQ(std::string(got, 4), std::string("\0far", 4));
  EXPECT_TRUE(raw.Close());
  EXPECT_EQ(static_cast<int64_t>(fs::file_size(dir_ / "big")), size + 4);
}

TEST_F(FileStreams, AFailedFlushFailsTheClose) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  btkFileBuf b(4096);
  // Read and write: a device cannot be emptied on opening.
  ASSERT_TRUE(b.Open("/dev/full", 32 | 3));
  EXPECT_EQ(b.sputn("lost", 4), 4);  // cached
  EXPECT_EQ(b.pubsync(), -1);
  EXPECT_FALSE(b.Close());

  btkFileStream s;
  ASSERT_TRUE(s.Open("/dev/full", 3, nullptr));
  s.PutText("lost");
  s.Flush();
  EXPECT_EQ(s.State(), BTK_STREAM_IO);
}

TEST_F(FileStreams, ChildProcessTakesFileStreamsAsStandardStreams) {
  write("child.in", "fed to the child\n");
  btkFileStream in, out;
  ASSERT_TRUE(in.OpenForRead(path("child.in").c_str(), nullptr));
  ASSERT_TRUE(out.OpenForRewrite(path("child.out").c_str(), nullptr));
  EXPECT_EQ(in.InputHandle(), in.Buffer()->Handle());
  EXPECT_EQ(in.OutputHandle(), INVALID_HANDLE_VALUE);  // not open for output, no extra handle

  btkProcess child;
  const char* args[] = {"/bin/cat"};
  ASSERT_TRUE(child.StartArgs(args, 1, in, out, out, nullptr, 0)) << child.Status();
  EXPECT_TRUE(child.WaitTimeout(10, 0));
  EXPECT_TRUE(btk_stream_close(&out));
  EXPECT_EQ(read("child.out"), "fed to the child\n");

  // A stream without a handle of that side cannot be one.
  btkProcess refused;
  EXPECT_FALSE(refused.StartArgs(args, 1, in, in, in, nullptr, 0));
  EXPECT_EQ(refused.Status(), 130);
}

}  // namespace

// One text reused for every line, the lines growing and shrinking (a
// longer line after a shorter one reuses the text's block), judged by
// std::getline over the same bytes.
TEST_F(FileStreams, LinesIntoOneTextAreStdGetlinesLines) {
  std::string bytes;
  for (size_t n : {3, 0, 40, 1, 200, 199, 0, 5000, 2, 70000, 7}) bytes += std::string(n, static_cast<char>('a' + n % 26)) + "\n";
  bytes += "tail";
  write("g", bytes);
  btkFileStream s;
  ASSERT_TRUE(s.OpenForRead(path("g").c_str(), nullptr));
  std::istringstream theirs(bytes);
  btkString line;
  std::string other;
  int count = 0;
  for (s.GetLine(line, '\n'); !s.HasError(); s.GetLine(line, '\n'), ++count) {
    ASSERT_TRUE(std::getline(theirs, other)) << count;
    EXPECT_EQ(std::string(line.Text(), static_cast<size_t>(line.Length())), other) << count;
    EXPECT_EQ(line.Text()[line.Length()], '\0') << count;
  }
  EXPECT_FALSE(std::getline(theirs, other));
}
