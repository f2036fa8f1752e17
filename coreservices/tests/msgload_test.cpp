// Loading the catalogs: the index file, the three forms, the two passes and
// the conversion check of translations.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "coreservices/msg.h"
#include "coreservices/runmode.h"
#include "coreservices/spath.h"
#include "intl/conv.h"
#include "cs_test_support.h"
#include "msg_internal.h"
#include "msg_test_support.h"
#include "rtlcore/xar.h"
#include "testkit/capture.h"
#include "testkit/fatal.h"
#include "testkit/hostile_files.h"
#include "testkit/tempdir.h"

namespace {

// Starts the message system on catalogs written into the scratch directory and checks what can
// then be found. A typical test writes catalogs and an index that names them, calls msg_init, and
// looks up by key with find or by identifier with translate. A second msg_init loads nothing until
// msg_forget_catalogs has run, which the fixture does around each test. Errors that stop start-up
// are checked with ZVT_EXPECT_FATAL, while msg_addfile adds a bad file after start-up without
// stopping, which leaves the log and the table open to inspection.
std::u16string translate(int id) {
  WCHAR* text = nullptr;
  // The result code is dropped because a failed lookup also sets the text, to the error message
  // that callers compare. The text must not stay null, as it is turned into a string below.
  msg_translate(id, &text);
  return text;
}

using MsgLoad = MsgDir;

TEST_F(MsgLoad, AnIndexWithoutLinesGivesEmptyTablesAndNoError) {
  Write("empty.ndx", "");
  zvt::CaptureStd out(1);
  msg_init(u"empty");
  EXPECT_EQ(out.text(), "");
  EXPECT_EQ(msg_hash_size(), 0);
  EXPECT_EQ(msg_read_ID_file(0), 0);
  int msg_class = 7;
  EXPECT_EQ(msg_find_by_key(u"Open", &msg_class, 1), nullptr);
  EXPECT_EQ(msg_class, -1);
  EXPECT_EQ(translate(5), u"msg_translate: ERROR: message file 0 not found");
  EXPECT_FALSE(ErrorLogExists());
}

TEST_F(MsgLoad, SourceEntriesWithCommentsTranslationsAndClasses) {
  // An entry is a key, a message and an optional translation. A comment or a line of blanks after
  // the message says there is no translation, and the message itself is then found, as for "save
  // changes". After a translation the next key may follow directly.
  Write("app.txt",
        "# a comment\n"
        "\n"
        "open file:\n"
        "Open the file\n"
        "\xC3\x96" "ffne die Datei\n"
        "%CPSave changes\n"
        "Save changes?\n"
        "# no translation\n"
        "   \t\n"
        "Cancel\r\n"
        "Cancel\r\n"
        "Abbrechen\r\n"
        "Last key\n"
        "the last message, unterminated");
  Write("qsvmsg.ndx", "app.txt\n");
  msg_init(u"qsvmsg.ndx");
  EXPECT_EQ(find(u"Open File"), u"\u00D6ffne die Datei");
  EXPECT_EQ(find(u"OPEN-FILE"), u"\u00D6ffne die Datei");
  int msg_class = 0;
  EXPECT_EQ(find(u"save changes", &msg_class), u"Save changes?");
  EXPECT_EQ(msg_class, 'P');
  EXPECT_EQ(find(u"Cancel", &msg_class), u"Abbrechen");
  EXPECT_EQ(msg_class, -1);
  EXPECT_EQ(find(u"Last key"), u"the last message, unterminated");
  EXPECT_EQ(find(u"a comment"), u"<null>");
  // (strings 0 + lines 14) * 2 / 1.5
  EXPECT_EQ(msg_hash_size(), 18);
}

TEST_F(MsgLoad, AUtf16SourceFileIsReadThroughItsMark) {
  std::u16string text = u"\uFEFFKey one\nMessage \u00E9\u4E2D\n";
  std::string bytes;
  for (char16_t c : text) {
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  Write("wide.txt", bytes);
  Write("i.ndx", "wide.txt\n");
  msg_init(u"i");
  EXPECT_EQ(find(u"key one"), u"Message \u00E9\u4E2D");
}

TEST_F(MsgLoad, TheSameCatalogListedTwiceLoadsOnce) {
  Write("a.txt", "Hello\nHallo\n");
  Write("i.ndx", "a.txt\na.txt\n");
  msg_init(u"i");
  EXPECT_EQ(find(u"hello"), u"Hallo");
  EXPECT_EQ(msg_addfile(u"a.txt", 1), 105);
  EXPECT_EQ(msg_addfile(u"a.txt\n", 0), 105);
  EXPECT_EQ(msg_addfile(u"missing.txt", 0), 4);
  EXPECT_EQ(xar_count(&msg_globals().loaded), 1);
}

TEST_F(MsgLoad, AMissingCatalogIsSkippedAndReportedInARunMode) {
  Write("a.txt", "Hello\nHallo\n");
  Write("i.ndx", "gone.txt\na.txt\n");
  RunModeScope mode(1);
  zvt::CaptureStd out(1);
  msg_init(u"i");
  const std::string printed = out.text();
  EXPECT_NE(printed.find("Valid file gone.txt with extension txt was not found in any of "
                         "CURRENT_DIR,PROJ_LANG_TEXT_DIR"),
            std::string::npos)
      << printed;
  EXPECT_EQ(find(u"hello"), u"Hallo");
}

// Catalogs that are no files, or too big, are refused before a byte of
// them is read, each with its reason; the others load. An index file that
// is no file stops the start as an unreadable one does.
TEST_F(MsgLoad, CatalogsThatAreNoFilesAreRefusedUnread) {
  Write("a.txt", "Hello\nHallo\n");
  std::string index;
  // The index names each file by its kind; a.txt comes last, so finding its key shows that no
  // refusal ended the run.
  for (const zvt::HostileFile& row : zvt::hostile_files()) index += std::string(row.kind) + "\n";
  Write("i.ndx", index + "a.txt\n");
  std::vector<std::string> made;
  zvt::for_each_hostile_file(scratch_.path(), [&](const zvt::HostileFile&, const std::string& file) {
    made.push_back(file);
  });
  zvt::CaptureStd out(1);
  msg_init(u"i");
  const std::string printed = out.text();
  for (const zvt::HostileFile& row : zvt::hostile_files())
    EXPECT_NE(printed.find(std::string(row.kind) + row.refusal()), std::string::npos) << row.kind << ": " << printed;
  EXPECT_EQ(find(u"hello"), u"Hallo");
  // Without this the second msg_init would load nothing and not reach the fifo.
  msg_forget_catalogs();
  // Opening a fifo for reading normally waits for a writer, so the file type has to be checked
  // first or the start would hang.
  std::filesystem::rename(scratch_.file("fifo"), scratch_.file("fifo.ndx"));
  ZVT_EXPECT_FATAL(msg_init(u"fifo"), "msg_read_whole: file .*fifo.ndx is not a regular file\n"
                                      "Cannot initialize message system.");
}

TEST_F(MsgLoad, AKeyFollowedByACommentStopsStartUp) {
  Write("bad.txt", "Orphan key\n# where the message should be\nGood\nGut\n");
  Write("i.ndx", "bad.txt\n");
  ZVT_EXPECT_FATAL(msg_init(u"i"),
                   "Missing message, after key stringon line 1 in file bad.txt\n  Orphan key\n"
                   "(.|\n)*ZelIDMsgInit: errors have been written to file msgerror.txt");
}

TEST_F(MsgLoad, AMissingMessageIsLoggedAndTheKeyNotStored) {
  // The stop is checked above; here the log and the table before it.
  Write("good.txt", "One\nEins\n#\n#\n");
  Write("bad.txt", "Good\nGut\n#\nOrphan key");
  Write("i.ndx", "good.txt\n");
  msg_init(u"i");
  ASSERT_EQ(msg_addfile(u"bad.txt", 0), 0);
  msg_errlog_close();
  EXPECT_EQ(find(u"orphan key"), u"<null>");
  EXPECT_EQ(find(u"good"), u"Gut");
  EXPECT_EQ(ReadErrorLog(),
            "\nMissing Message (after key string): on line 4 in file bad.txt\n");
  EXPECT_EQ(msg_errlog_written(), 1);
  // The user's alone, and nothing in the directory the program runs in.
  EXPECT_EQ(std::filesystem::status(ErrorLogPath()).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  EXPECT_FALSE(Exists("msgerror.txt"));
}

// A link at the error log's name is not followed, to a file or to nowhere:
// the errors are counted, and nothing is written.
TEST_F(MsgLoad, ALinkAtTheErrorLogsNameIsNotFollowed) {
  Write("good.txt", "One\nEins\n");
  Write("bad.txt", "Good\nGut\n#\nOrphan key");
  Write("i.ndx", "good.txt\n");
  Write("precious.txt", "keep");
  std::filesystem::create_directories(std::filesystem::path(ErrorLogPath()).parent_path());
  for (const std::string& target : {scratch_.file("precious.txt"), scratch_.file("nowhere.txt")}) {
    std::filesystem::create_symlink(target, ErrorLogPath());
    // Each round needs a fresh start: otherwise msg_init would do nothing and bad.txt would count
    // as already loaded, with 105 instead of 0.
    msg_forget_catalogs();
    msg_init(u"i");
    EXPECT_EQ(msg_addfile(u"bad.txt", 0), 0);
    msg_errlog_close();
    EXPECT_EQ(msg_errlog_written(), 1);
    EXPECT_TRUE(std::filesystem::is_symlink(ErrorLogPath()));
    std::filesystem::remove(ErrorLogPath());
  }
  EXPECT_EQ(Read("precious.txt"), "keep");
  EXPECT_FALSE(Exists("nowhere.txt"));
  EXPECT_FALSE(Exists("msgerror.txt"));
}

TEST_F(MsgLoad, AMissingIndexFileStopsTheProcess) {
  ZVT_EXPECT_FATAL(msg_init(u"nothere"),
                   "Cannot initialize message system; index file nothere not found.");
}

TEST_F(MsgLoad, FilesAreFoundThroughTheKeywordDirectoriesInOrder) {
  std::filesystem::create_directory(dir_ / "text");
  // t.txt is only in the text directory, so it is found through ZEL_TEXT_DIR; o.txt is in both,
  // and the current directory wins.
  zvt::FileText(dir_ / "text" / "x.ndx") << "t.txt\no.txt\n";
  zvt::FileText(dir_ / "text" / "t.txt") << "Key\nValue\n";
  zvt::FileText(dir_ / "text" / "o.txt") << "Order\nFrom the text directory\n";
  Write("o.txt", "Order\nFrom the current directory\n");
  const std::string text_dir = (dir_ / "text").string();
  ASSERT_EQ(zel_search_component_set_path(
                u"ZEL_TEXT_DIR", std::u16string(text_dir.begin(), text_dir.end()).c_str()),
            1);
  msg_init(u"x");
  EXPECT_EQ(find(u"key"), u"Value");
  EXPECT_EQ(find(u"order"), u"From the current directory");
}

TEST_F(MsgLoad, ASecondInitLoadsNothing) {
  Write("a.ndx", "a.txt\n");
  Write("a.txt", "One\nEins\n");
  Write("b.ndx", "b.txt\n");
  Write("b.txt", "Two\nZwei\n");
  msg_init(u"a");
  msg_init(u"b");
  EXPECT_EQ(find(u"one"), u"Eins");
  EXPECT_EQ(find(u"two"), u"<null>");
}

TEST_F(MsgLoad, OneCompiledFileLoadedFirstIsStoredAtItsSlots) {
  // Hashes: "ab" 4196, "Cancel" 21958; with 7 slots 3 and 6. The third
  // entry claims slot 0 though its hash says 4: stored straight there, a
  // lookup probing from 4 cannot reach it.
  Write("m.cmp", compiled_file({{u"ab", u"AB!", 3}, {u"Cancel", u"Annuler", 6}, {u"x", u"X", 0}}, 7));
  Write("i.ndx", "m.cmp\n");
  msg_init(u"i");
  // The table takes the file's own 7 slots, because stored slots hold only for the size they were
  // computed with: 4196 % 7 = 3 and 21958 % 7 = 6.
  EXPECT_EQ(msg_hash_size(), 7);
  EXPECT_EQ(find(u"AB"), u"AB!");
  EXPECT_EQ(find(u"cancel"), u"Annuler");
  EXPECT_EQ(find(u"x"), u"<null>");
}

TEST_F(MsgLoad, TwoCompiledFilesArePlacedByHashing) {
  // All entries claim slot 0, so storing them at their slots would lose all but one. The two
  // files' slot counts, 5 and 6, add up to the 11 expected below.
  Write("a.cmp", compiled_file({{u"ab", u"AB!", 0}, {u"x", u"X", 0}}, 5));
  Write("b.cmp", compiled_file({{u"Cancel", u"Annuler", 0}, {u"Ok", u"D'accord", 0}}, 6));
  Write("i.ndx", "a.cmp\nb.cmp\n");
  msg_init(u"i");
  EXPECT_EQ(msg_hash_size(), 11);
  EXPECT_EQ(find(u"ab"), u"AB!");
  EXPECT_EQ(find(u"x"), u"X");
  EXPECT_EQ(find(u"cancel"), u"Annuler");
  EXPECT_EQ(find(u"OK"), u"D'accord");
}

TEST_F(MsgLoad, ADamagedCompiledFileIsRefused) {
  std::string file = compiled_file({{u"ab", u"AB!", 3}}, 7);
  Write("cut.cmp", file.substr(0, file.size() - 5));
  std::string bad = compiled_file({{u"x", u"X", 2}}, 7);
  // The entry is the last 12 bytes, and its first byte is the low byte of the offset: 0 becomes
  // 127, while the text block has 4 characters.
  bad[bad.size() - 12] = 0x7F;  // key offset far beyond the text
  Write("bad.cmp", bad);
  Write("i.ndx", "cut.cmp\nbad.cmp\n");
  msg_init(u"i");
  EXPECT_EQ(find(u"ab"), u"<null>");
  EXPECT_EQ(find(u"x"), u"<null>");
}

TEST_F(MsgLoad, AnAbsurdSlotCountDoesNotSizeTheTable) {
  // Slot 1999999999 does not exist in a table of less than 100 slots, so the pairs must be placed
  // by hash to be found.
  Write("big.cmp", compiled_file({{u"ab", u"AB!", 1999999999}, {u"x", u"X", 5}}, 2000000000));
  Write("i.ndx", "big.cmp\n");
  msg_init(u"i");
  EXPECT_LT(msg_hash_size(), 100);
  EXPECT_EQ(find(u"ab"), u"AB!");
  EXPECT_EQ(find(u"x"), u"X");
}

TEST_F(MsgLoad, IdBasedFilesAreReadAtStartUp) {
  std::vector<const char*> messages(18, "filler");
  messages[0] = "zero";
  messages[17] = "Message seventeen \xE2\x9C\x93";
  messages[5] = nullptr;
  Write("three.msg", id_file(3, messages));
  // With base 0 the index line reads 91, where three.msg starts at 1091. The header carries the
  // base, so both lines point to the start of their text block.
  Write("one.msg", id_file(1, {"only"}, 0));
  Write("i.ndx", "three.msg\none.msg\n");
  msg_init(u"i");
  // Files 3 and 1 are loaded, but the list runs from 0 to 3, leaving 0 and 2 as empty places.
  // Below, 2 and 9 give the same error from a gap and from beyond the end.
  ASSERT_EQ(xar_count(&msg_globals().id_files), 4);
  EXPECT_EQ(msg_read_ID_file(3), 1);
  EXPECT_EQ(translate((3 << 20) | 17), u"Message seventeen \u2713");
  // Bits 12 to 19 are ignored: the message number is the low 12 bits and the file number starts at
  // bit 20.
  EXPECT_EQ(translate((3 << 20) | (5 << 12) | 17), u"Message seventeen \u2713");
  EXPECT_EQ(translate(3 << 20), u"zero");
  EXPECT_EQ(translate(1 << 20), u"only");
  EXPECT_EQ(translate((3 << 20) | 5),
            u"msg_translate: ERROR: message 5 not found in file 3 (\"three.msg\")");
  EXPECT_EQ(translate((3 << 20) | 18),
            u"msg_translate: ERROR: message 18 not found in file 3 (\"three.msg\")");
  EXPECT_EQ(translate((2 << 20) | 1), u"msg_translate: ERROR: message file 2 not found");
  EXPECT_EQ(translate((9 << 20) | 1), u"msg_translate: ERROR: message file 9 not found");
  EXPECT_EQ(msg_read_ID_file(2), 0);
  EXPECT_EQ(msg_read_ID_file(-1), 0);
}

TEST_F(MsgLoad, AnIdFileShorterThanItsHeaderSaysIsNotUsed) {
  std::string file = id_file(0, {"one", "two"});
  // The block of "one" and "two" with terminators is 8 bytes, and 5 remain. The file is dropped as
  // a whole, although message 0 is still intact.
  Write("short.msg", file.substr(0, file.size() - 3));
  Write("i.ndx", "short.msg\n");
  msg_init(u"i");
  EXPECT_EQ(msg_read_ID_file(0), 0);
  EXPECT_EQ(translate(1), u"msg_translate: ERROR: message file 0 not found");
}

// One row of the translation check. The caret column counts from 1 within the translation, and a
// row without an error does not use it.
struct CheckCase {
  const char* translation;
  bool strict;
  const char* error;  // null: no error
  int caret_column;
};

class MsgCheck : public MsgDir, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(MsgCheck, TranslationsAreChecked) {
  const CheckCase& c = GetParam();
  zvt::CaptureStd out(1);
  const int errors = msg_check_translation("t.txt", 4, c.translation, c.strict);
  const std::string printed = out.text();
  if (c.error == nullptr) {
    EXPECT_EQ(errors, 0);
    EXPECT_FALSE(ErrorLogExists());
    return;
  }
  EXPECT_EQ(errors, 1);
  EXPECT_EQ(printed, "\n**** t.txt Compile Errors ****\n");
  const std::string prefix = "   t.txt(4):";
  // The caret line is indented by the 12 characters of the prefix and the column less one: column
  // 4 of "a %s" gives 15 blanks, which puts the caret under the s.
  EXPECT_EQ(ReadErrorLog(), "\n**** t.txt Compile Errors ****\n" + std::string(c.error) +
                                      "\n" + prefix + c.translation + "\n" +
                                      std::string(prefix.size() + c.caret_column - 1, ' ') + "^\n");
}

// The caret marks the character at which the scan fails, such as the closing parenthesis in "x
// %1(5.)f" at column 8; the strict rows point at the percent sign instead. Strictness alone makes
// "%12s" and "a %1ws" errors.
INSTANTIATE_TEST_SUITE_P(
    Table, MsgCheck,
    ::testing::Values(CheckCase{"Wert %1(5.2)f von %0s", false, nullptr, 0},
                      CheckCase{"100%% sicher", false, nullptr, 0},
                      CheckCase{"%QFarbe %0d", false, nullptr, 0},
                      CheckCase{"%12s", false, nullptr, 0},
                      CheckCase{"%12s", true, "Format is not Zelvo compliant", 1},
                      CheckCase{"a %1ws", false, nullptr, 0},
                      CheckCase{"a %1ws", true, "Format is not Zelvo compliant", 3},
                      CheckCase{"a %s", false, "Missing argument index in format", 4},
                      CheckCase{"50% off", false, "Use '%%' to display a '%'", 4},
                      CheckCase{"x %1(5.)f", false, "Missing precision specifier in format", 8},
                      CheckCase{"x %1(5f", false, "Missing ')' in format width/precision specifier", 7},
                      CheckCase{"x %1()f", false, "Empty format width/precision specifier", 6},
                      CheckCase{"x %1 y", false, "Missing conversion character", 5},
                      CheckCase{"x %1z", false, "Illegal conversion character", 5},
                      CheckCase{"x %Q", false, "Message color spec should start message", 4}));

TEST_F(MsgLoad, TranslationErrorsDoNotStopStartUp) {
  // %d lacks its index, which is logged, yet the translation is stored and found as it stands. A
  // missing message, by contrast, ends start-up.
  Write("t.txt", "Count\nCount %0d\nAnzahl %d\n");
  Write("i.ndx", "t.txt\n");
  zvt::CaptureStd out(1);
  msg_init(u"i");
  EXPECT_NE(out.text().find("**** t.txt Compile Errors ****"), std::string::npos);
  EXPECT_EQ(find(u"count"), u"Anzahl %d");
  EXPECT_NE(ReadErrorLog().find("Missing argument index in format"), std::string::npos);
}

TEST_F(MsgLoad, ADuplicateKeyInARunModeStopsStartUp) {
  Write("a.txt", "Open file\nFirst\n");
  Write("b.txt", "open-file\nSecond\n");
  Write("i.ndx", "a.txt\nb.txt\n");
  // The mode is set inside the block, before msg_init, because without it two such files load and
  // the first key wins.
  ZVT_EXPECT_FATAL(
      {
        set_run_mode(1);
        msg_init(u"i");
      },
      "Duplicate message: 'open-file'");
}

TEST_F(MsgLoad, WithoutARunModeTheFirstOfTwoEqualKeysWins) {
  Write("a.txt", "Open file\nFirst\n");
  Write("b.txt", "open-file\nSecond\n");
  Write("i.ndx", "a.txt\nb.txt\n");
  msg_init(u"i");
  EXPECT_EQ(find(u"OPEN FILE"), u"First");
  EXPECT_FALSE(ErrorLogExists());
}

}  // namespace

namespace {

TEST_F(MsgLoad, LegacyModeLoadsIdAndCompiledFiles) {
  Write("m.msg", id_file(0, {"zero", "one %0d"}));
  Write("c.cmp", compiled_file({{u"ab", u"AB!", 3}}, 7));
  Write("i.ndx", "m.msg\nc.cmp\n");
  // The switch is made before msg_init so that both catalogs are loaded under it, and in a
  // separate process so that it does not reach other tests.
  ZVT_IN_FRESH_PROCESS({
    btk_unicode_disable();
    msg_init(u"i");
    EXPECT_EQ(translate(1), u"one %0d");
    EXPECT_EQ(translate(0), u"zero");
    EXPECT_EQ(find(u"ab"), u"AB!");
  });
}

}  // namespace
