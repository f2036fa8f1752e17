// The launcher log: every step of a start writes one line, so that a failed
// start can be diagnosed afterwards.
//
// Statements go to output channel 0, whose sink (qsvLogSink, installed by
// the main flow before anything else) appends each line to the log file and
// can echo it to standard output. A statement is its pieces, texts as they
// are (but for control characters, below) and numbers in decimal, followed
// by a line end:
//
//   qsvLog() << "Bin = " << binDir;
//
// The log is off unless QSV_LOG (which also names the file), QSV_DEBUG or
// HOVELMARK_LOG is defined; QSV_COUTHOOK echoes. The environment is read at
// the first message only. The default file is hovelmark.log in the user's
// home directory (a fixed name in a shared directory would invite link
// attacks). The file is opened once, at the first message, and stays open
// for the run: a link is never followed at its name, and one put there
// later does not receive the lines. A start alone on its log empties it,
// so every start begins afresh; launchers that run at once on one log
// (each holds it shared) add their lines to it and none loses its own.
// What stands at the name and cannot be opened as a plain file (a link, a
// FIFO) is removed first, never a directory. The file is never inherited by child
// processes. Control characters in a statement's texts are written as
// \xHH, so every statement stays one line.
#pragma once

#include <string>

#include "baselib/btkfsentry.h"
#include "baselib/btkstring.h"
#include "baselib/outchan.h"

/// The sink of output channel 0.
void qsvLogSink(const char* text);
/// Writes the block that opens every log; with qsvLogSink neither logging
/// nor echoing, only its first (empty) line, which reads the switches.
void qsvLogBanner();
/// True once the first message has opened the log file for this start.
bool qsvLogIsOpen();

/// The text with its control characters spelled out as \xHH, so that no
/// text from outside can begin a line of its own or drive a terminal.
std::string qsvLogSpelled(const char* text);

/// The title of the program in the log's welcome and file lines.
constexpr const char* QSV_PROGRAM_TITLE = "Zelvo";

/// One log statement: collects its pieces on channel 0 and ends the line
/// when it goes out of scope. Texts are written with their control
/// characters spelled out ("\x0A").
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
