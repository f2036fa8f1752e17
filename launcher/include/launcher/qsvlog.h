// The launcher log: every step of a start writes one line, so that a failed
// start can be diagnosed afterwards.
//
// Statements go to output channel 0, whose sink (qsvLogSink, installed by
// the main flow before anything else) appends each line to the log file and
// can echo it to standard output. A statement is its pieces, texts as they
// are and numbers in decimal, followed by a line end:
//
//   qsvLog() << "Bin = " << binDir;
//
// The log is off unless QSV_LOG (which also names the file), QSV_DEBUG or
// HOVELMARK_LOG is defined; QSV_COUTHOOK echoes. The environment is read at
// the first message only. The default file is hovelmark.log in the user's
// home directory (a fixed name in a shared directory would invite link
// attacks). An old log is removed at the first message, so every start
// begins afresh; only a file or a link is ever removed, and a fresh file is
// created exclusively, so the log never writes through a link that was
// waiting at its name. The file is opened and closed for every message and
// is never inherited by child processes.
#pragma once

#include "baselib/btkfsentry.h"
#include "baselib/btkstring.h"
#include "baselib/outchan.h"

/// The sink of output channel 0.
void qsvLogSink(const char* text);
/// Writes the block that opens every log.
void qsvLogBanner();
/// True once the first message has opened the log file for this start.
bool qsvLogIsOpen();

/// The title of the program in the log's welcome and file lines.
constexpr const char* QSV_PROGRAM_TITLE = "Zelvo";

/// One log statement: collects its pieces on channel 0 and ends the line
/// when it goes out of scope.
class qsvLog {
 public:
  qsvLog() : channel_(btk_outchan_get(0)) {}
  ~qsvLog();
  qsvLog(const qsvLog&) = delete;
  qsvLog& operator=(const qsvLog&) = delete;

  qsvLog& operator<<(const char* text);
  qsvLog& operator<<(const btkString& text) { return *this << text.Text(); }
  qsvLog& operator<<(const btkFSEntry& path) { return *this << path.NativeText(); }
  qsvLog& operator<<(int value);

 private:
  btk_outchan* channel_;
};
