/*
 * Checks signal-handler records and sets, the emulated alarm and item-based handle I/O against the
 * running platform, so the tests change real process-wide handlers and real pipes and files. The
 * handlers report through atomics, which a test clears before it raises a signal and reads
 * afterwards. Handler tests read the handlers in place first, install, raise, restore and compare
 * again. The I/O tests depend on the order of their calls, because each read consumes what earlier
 * writes left in the pipe.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>

#include "coreservices/buildinfo.h"
#include "coreservices/ntio.h"
#include "coreservices/sigset.h"
#include "plat/error.h"
#include "plat/file.h"
#include "plat/handle.h"
#include "plat/signals.h"
#include "testkit/tempdir.h"

namespace {

std::atomic<int> g_caught = 0;  // lock-free: a handler may store to it
void catch_it(int signal) { g_caught = signal; }

// The handler in place, read by swapping it out and back: nothing here
// raises the signal in between.
ctsu_handler current_handler(int signal) {
  const ctsu_handler now = plat::set_signal_handler(signal, plat::kSigIgnore);
  plat::set_signal_handler(signal, now);
  return now;
}

// A lambda used as a plain handler cannot capture, so its result has to go through a global.
std::atomic<int> g_raised{0};

TEST(RaiseSignal, TellsOnStandardErrorWhatHappened) {
  constexpr int kUser1 = 10;  // SIGUSR1 on Linux
  const auto previous = plat::set_signal_handler(kUser1, [](int signal) { g_raised = signal; });
  struct Case {
    int signal, answer;
    std::string err;
  } cases[] = {
      {-1, 0, ""},
      {kUser1, 1, "RAISING SIGNAL : Signal number : 10\nRaised Signal number : 10\n"},
      {100000, 0, "RAISING SIGNAL : Signal number : 100000\nAPPLICATION ERROR\n"},
  };
  for (const auto& c : cases) {
    // Cleared for each case: the refused 100000 follows the delivered 10 and would otherwise still
    // see that 10.
    g_raised = 0;
    testing::internal::CaptureStderr();
    EXPECT_EQ(zel_raise_signal(c.signal), c.answer) << c.signal;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.err);
    EXPECT_EQ(g_raised.load(), c.answer == 1 ? c.signal : 0);
  }
  plat::set_signal_handler(kUser1, previous);
}

TEST(SignalSet, InstallsAndRestoresTogetherAndPassesUnsupportedSignals) {
  // The unsupported -1 sits between two real signals, so the test shows that it does not stop the
  // install of the one after it.
  const int signals[] = {plat::kSigInt, -1, plat::kSigTerm};
  const ctsu_handler before_int = current_handler(plat::kSigInt);
  const ctsu_handler before_term = current_handler(plat::kSigTerm);
  ctsu_signal_set set{};
  ASSERT_EQ(ctsu_signal_set_init(&set, signals, 3, catch_it, nullptr), 1);
  EXPECT_STREQ(set.records[0].name, "ctsu_set_signal_handlers");
  EXPECT_STREQ(set.records[1].name, "ctsu_set_signal_handlersUNSUPPORTED");

  ASSERT_EQ(ctsu_set_signal_handlers(&set), 1);
  EXPECT_EQ(current_handler(plat::kSigInt), catch_it);
  EXPECT_EQ(current_handler(plat::kSigTerm), catch_it);
  // The installed entry points into the set's own saved array, so a byte copy of an installed set
  // would still refer to the original.
  EXPECT_EQ(set.installed[1], &set.saved[1]);
  EXPECT_EQ(set.saved[1].signal, -1);
  EXPECT_EQ(set.saved[0].handler, before_int);
  g_caught = 0;
  // Raising answers 0 once the handler has run, and 4 for the unsupported number.
  EXPECT_EQ(ctsu_raise(plat::kSigTerm), 0);
  EXPECT_EQ(g_caught.load(), plat::kSigTerm);
  EXPECT_EQ(ctsu_raise(-1), 4);

  EXPECT_EQ(ctsu_set_signal_handlers(&set), 0);  // "Handlers already in use."
  ASSERT_EQ(ctsu_restore_signal_handlers(&set), 1);
  EXPECT_EQ(current_handler(plat::kSigInt), before_int);
  EXPECT_EQ(current_handler(plat::kSigTerm), before_term);
  // Restoring clears the three pointers, and from then on a second restore is refused.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(set.installed[i], nullptr);
  EXPECT_EQ(ctsu_restore_signal_handlers(&set), 0);  // "Can't restore handlers twice."
  ctsu_signal_set_free(&set);
  // A freed set cannot be installed again, and init refuses both a count of 0 and a null set.
  EXPECT_EQ(ctsu_set_signal_handlers(&set), 0);
  EXPECT_EQ(ctsu_signal_set_init(&set, signals, 0, catch_it, nullptr), 0);
  EXPECT_EQ(ctsu_signal_set_init(nullptr, signals, 3, catch_it, nullptr), 0);
}

TEST(SignalSet, RecordNamesAndMasks) {
  ctsu_signal_record record;
  const ctsu_sigmask mask = 6, thread_mask = 8;
  // 30 characters plus the 11 of UNSUPPORTED do not fit, so the name gives way and the suffix
  // stays whole: 27 + 11 = 38.
  const std::string thirty(30, 'n');
  ASSERT_EQ(ctsu_signal_record_init(&record, -1, catch_it, &mask, &thread_mask, 3, thirty.c_str()), 1);
  EXPECT_EQ(std::string(record.name), std::string(27, 'n') + "UNSUPPORTED");
  EXPECT_EQ(record.mask, 6u);
  EXPECT_EQ(record.thread_mask, 8u);
  ASSERT_EQ(ctsu_signal_record_init(&record, -1, catch_it, nullptr, nullptr, 0, "short"), 1);
  EXPECT_STREQ(record.name, "shortUNSUPPORTED");
  const std::string long_name(60, 'x');  // cut to the field
  ASSERT_EQ(ctsu_signal_record_init(&record, plat::kSigInt, catch_it, nullptr, nullptr, 0, long_name.c_str()), 1);
  EXPECT_EQ(std::string(record.name), std::string(39, 'x'));
  EXPECT_EQ(ctsu_signal_record_init(nullptr, 2, catch_it, nullptr, nullptr, 0, nullptr), 0);

  // Starts at 99 so that the clearing is visible.
  ctsu_sigmask m = 99;
  EXPECT_EQ(ctsu_sigmask_empty(&m), 1);
  EXPECT_EQ(m, 0u);
  // The number wraps at 32: 33 - 32 = 1, and 1 << 1 = 2. Signal 1 therefore tests as present in
  // the line below.
  EXPECT_EQ(ctsu_sigmask_add(33, &m), 1);  // bit 1
  EXPECT_EQ(m, 2u);
  EXPECT_TRUE(ctsu_sigmask_has(1, &m));
  EXPECT_FALSE(ctsu_sigmask_has(2, &m));
  EXPECT_EQ(ctsu_sigmask_has(1, nullptr), 0);
  // Starts at 5 to show that the call writes it; the old mask reported is 0.
  ctsu_sigmask old = 5;
  EXPECT_EQ(ctsu_sigmask_set(&m, &old), 1);
  EXPECT_EQ(old, 0u);
  EXPECT_EQ(ctsu_sigmask_set(nullptr, nullptr), 0);

  // A thread mask is "set" on install; the old mask (0) lands in the saved record.
  ctsu_signal_record saved;
  // 77 is a marker that the install must overwrite.
  saved.thread_mask = 77;
  ctsu_signal_record_init(&record, plat::kSigUsr1, catch_it, nullptr, &thread_mask, 0, "usr1");
  EXPECT_EQ(ctsu_signal_install(&record, &saved), 1);
  EXPECT_EQ(saved.thread_mask, 0u);
  EXPECT_EQ(saved.signal, plat::kSigUsr1);
  EXPECT_EQ(ctsu_signal_restore(&saved), 1);
  // A null record counts as nothing to install and succeeds.
  EXPECT_EQ(ctsu_signal_install_one(nullptr, &saved), 1);
  // The system refuses a handler for SIGKILL.
  ctsu_signal_record_init(&record, plat::kSigKill, catch_it, nullptr, nullptr, 0, "kill");
  // The single install tells a refusal by the system apart with 2, while ctsu_signal_install turns
  // the same refusal into a plain 0.
  EXPECT_EQ(ctsu_signal_install_one(&record, &saved), 2);
  EXPECT_EQ(ctsu_signal_install(&record, &saved), 0);
  void* p = &record;
  EXPECT_EQ(ctsu_query_stub(&p), 0);
  EXPECT_EQ(p, nullptr);
}

TEST(SignalSet, TheAlarmGoesToItsEmulation) {
  const ctsu_handler before = current_handler(plat::kSigAlrm);
  ctsu_signal_record record, saved;
  ctsu_signal_record_init(&record, 14, catch_it, nullptr, nullptr, 0, "alarm");
  ASSERT_EQ(ctsu_signal_install(&record, &saved), 1);
  EXPECT_EQ(current_handler(plat::kSigAlrm), before);  // the C library never saw it
  EXPECT_EQ(zel_alarm_handler(), catch_it);
  g_caught = 0;
  // Raising 14 calls the emulated handler directly, so catch_it runs although the platform's own
  // handler is unchanged.
  EXPECT_EQ(ctsu_raise(14), 0);
  EXPECT_EQ(g_caught.load(), 14);
  // With the emulated handler cleared, raising the alarm answers 3 instead of running anything.
  zel_signal(14, nullptr);
  EXPECT_EQ(ctsu_raise(14), 3);
}

TEST(NtIo, PipeReadsWritesAndShortReads) {
  HANDLE pipe[2];
  ASSERT_EQ(nt_pipe_create(pipe), 0);
  // The result counts items, not bytes: 2 items of 3 bytes put 6 bytes in the pipe, and the next
  // write brings them to 8.
  EXPECT_EQ(nt_handle_write("abcdef", 3, 2, pipe[1]), 2);
  int bytes = -5;
  EXPECT_EQ(nt_handle_write_bytes("gh", 1, 2, pipe[1], &bytes), 2);
  EXPECT_EQ(bytes, 2);
  char buffer[16] = {};
  // 8 bytes wait for 3 items of 4: two whole items.
  EXPECT_EQ(nt_handle_read(buffer, 4, 3, pipe[0]), 2);
  EXPECT_EQ(std::string(buffer, 8), "abcdefgh");
  EXPECT_EQ(nt_handle_write("123456", 1, 6, pipe[1]), 6);
  // This variant returns bytes: the 6 waiting bytes give 6 here, where nt_handle_read with the
  // same sizes gives 1 item.
  EXPECT_EQ(nt_pipe_read_1(buffer, 4, 3, pipe[0], &bytes), 6);
  EXPECT_EQ(bytes, 6);
  EXPECT_EQ(nt_handle_write("123456", 1, 6, pipe[1]), 6);
  // The 2 bytes beyond the whole item leave the pipe too; otherwise the read after the close below
  // would deliver them instead of failing.
  EXPECT_EQ(nt_handle_read(buffer, 4, 3, pipe[0]), 1);  // 6 bytes: one whole item
  EXPECT_EQ(nt_handle_flush(pipe[1]), 0);
  EXPECT_EQ(nt_handle_read(buffer, 0, 3, pipe[0]), 0);
  // An item size of 0 gives -1 here, but 0 from the read above and from the write that reports
  // bytes.
  EXPECT_EQ(nt_handle_write(buffer, 0, 3, pipe[1]), -1);
  EXPECT_EQ(nt_handle_write_bytes(buffer, 0, 3, pipe[1], &bytes), 0);
  EXPECT_EQ(nt_handle_read(nullptr, 1, 3, pipe[0]), -1);
  // A broken pipe: the message names the error and the read gives -1.
  CloseHandle(pipe[1]);
  testing::internal::CaptureStderr();
  EXPECT_EQ(nt_pipe_read_1(buffer, 1, 4, pipe[0], &bytes), -1);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "Error in nt_pipe_read_1, returned " + std::to_string(ERROR_BROKEN_PIPE));
  EXPECT_EQ(bytes, 0);
  CloseHandle(pipe[0]);
}

TEST(NtIo, InvalidHandlesSeekTellAndBytes) {
  const HANDLE bad = INVALID_HANDLE_VALUE;
  char buffer[4];
  int bytes = 9;
  EXPECT_EQ(nt_handle_read(buffer, 1, 1, bad), -1);
  EXPECT_EQ(nt_pipe_read_1(buffer, 1, 1, bad, &bytes), -1);
  EXPECT_EQ(bytes, 0);
  EXPECT_EQ(nt_handle_write(buffer, 1, 1, bad), -1);
  EXPECT_EQ(nt_handle_write_bytes(buffer, 1, 1, bad, &bytes), -1);
  // Seek and tell report a bad handle with -1, while flush answers 0 even then.
  EXPECT_EQ(nt_handle_seek(bad, 0, 0), -1);
  EXPECT_EQ(nt_handle_tell(bad), -1);
  EXPECT_EQ(nt_handle_flush(bad), 0);

  const zvt::TempDir dir("ntio");
  const std::string name = dir.file("file");
  const char* path = name.c_str();
  // OPEN_EXISTING needs the file to be there, so an empty one is written first.
  dir.write("file", "");
  const HANDLE file = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  EXPECT_EQ(nt_handle_write("0123456789", 1, 10, file), 10);
  EXPECT_EQ(nt_handle_tell(file), 10);
  // Whence 0 counts from the start and 1 from the current position: 2, then 2 + 3 = 5.
  EXPECT_EQ(nt_handle_seek(file, 2, 0), 0);
  EXPECT_EQ(nt_handle_seek(file, 3, 1), 0);
  EXPECT_EQ(nt_handle_tell(file), 5);
  EXPECT_EQ(nt_handle_seek(file, 9, 5), 0);  // unknown whence: nothing moves
  EXPECT_EQ(nt_handle_tell(file), 5);
  // Whence 2 counts from the end: 10 - 1 = 9, so one byte is left of the four asked for.
  EXPECT_EQ(nt_handle_seek(file, -1, 2), 0);
  EXPECT_EQ(nt_handle_read(buffer, 1, 4, file), 1);
  EXPECT_EQ(buffer[0], '9');
  CloseHandle(file);

  char src[] = "overlap!", dst[8];
  zel_bcopy(src, dst, 8);
  EXPECT_EQ(std::memcmp(dst, "overlap!", 8), 0);
  // The ranges overlap by six bytes. A plain forward byte copy would smear the first letter into
  // "oooooooo"; the expected "ooverlap" needs a copy that allows for the overlap.
  zel_bcopy(src, src + 1, 7);  // source first, overlapping
  EXPECT_EQ(std::memcmp(src, "ooverlap", 8), 0);
  zel_bzero(dst, 8);
  EXPECT_EQ(dst[7], 0);
  EXPECT_EQ(zel_sleep_seconds(0), 0);
}

}  // namespace
