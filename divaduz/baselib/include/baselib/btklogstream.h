// Log streams, record streams and the log line.
//
// A log stream is where log lines go: the file log stream writes one
// numbered file per opening (base.1, base.2, ... in its directory, each new
// one after the highest number present, each beginning with the effective
// configuration), the dummy stream discards everything. Every line is made
// by one line writer from the record's time stamp, its message-type letter,
// its area, the logger's identity and the text, under the stream's own copy
// of the line format. With the defaults a line reads
//
//   2025-03-04T12:00:01.250Z: I: T1a2b: zelvo.3: area: the text
//
// A record stream collects the text of one record in memory; its last
// release cuts the text into lines and writes each one.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "baselib/btkfilestream.h"
#include "baselib/btkfsentry.h"
#include "baselib/btklog.h"
#include "baselib/btklogtime.h"
#include "baselib/btkmembuf.h"
#include "baselib/btkstream.h"
#include "baselib/btkstring.h"
#include "baselib/thr.h"
#include "btkxarray.h"
#include "rtlcore/wrappers.h"

class btkImplLogger;

// ---- the line format --------------------------------------------------------

/// Column bits (the words of the "columns" setting).
constexpr uint32_t BTK_LOG_COL_DATE = 0x1;
constexpr uint32_t BTK_LOG_COL_TIME = 0x2;
constexpr uint32_t BTK_LOG_COL_TZ = 0x4;
constexpr uint32_t BTK_LOG_COL_MSGTYPE = 0x8;
constexpr uint32_t BTK_LOG_COL_PID = 0x10;
constexpr uint32_t BTK_LOG_COL_TID = 0x20;
constexpr uint32_t BTK_LOG_COL_LOGID = 0x40;
constexpr uint32_t BTK_LOG_COL_AREA = 0x80;
constexpr uint32_t BTK_LOG_COL_MESSAGE = 0x100;
/// Every column but PID.
constexpr uint32_t BTK_LOG_DEFAULT_COLUMNS = 0x1EF;

/// The manager keeps the default line format; each stream takes a copy
/// when it is made. The time-stamp part (formats, compiled patterns, date
/// and zone texts, joiner, divisor, next refresh) is the base.
struct btkLogLineFormat : btkLogTimeFormat {
  btkString separator = ": ";
  uint8_t suppressMute = 1;
  uint8_t reportAreas = 0;  // kept; nothing in a line depends on it
  uint32_t columns = BTK_LOG_DEFAULT_COLUMNS;
  int verboseLevel = 0;
};

// ---- log streams ------------------------------------------------------------

class btkLogStream : public virtual btkObject {
 public:
  virtual const char* Name() = 0;
  virtual int VerboseLevel() = 0;
  virtual bool SuppressesMuteLoggers() = 0;
  /// Builds and writes one line; the caller holds the stream's lock. A key
  /// of -1 is no operation.
  virtual void WriteLine(const btk_timeb_t& stamp, char letter, const char* area, const char* identity, int key,
                         const char* message) = 0;
  /// Ends the current file; the next line opens the following number.
  virtual void Close() = 0;
  virtual void AddLogger(btkImplLogger* logger) = 0;
  virtual void RemoveLogger(btkImplLogger* logger) = 0;
  /// The open output file, opening the next one when none is open; null
  /// when it cannot be opened.
  virtual btkOStream* OutputStream() = 0;

  /// The stream's own lock (recursive).
  void Lock() { lock_.Lock(); }
  void Unlock() { lock_.Unlock(); }

 private:
  thrMutex lock_{true};
};

class btkImplLogStream : public btkLogStream {
 public:
  explicit btkImplLogStream(const btkLogLineFormat& format) : format_(format) {}

  int VerboseLevel() override { return format_.verboseLevel; }
  bool SuppressesMuteLoggers() override { return format_.suppressMute != 0; }
  /// The line writer.
  void WriteLine(const btk_timeb_t& stamp, char letter, const char* area, const char* identity, int key,
                 const char* message) override;
  void AddLogger(btkImplLogger* logger) override;
  void RemoveLogger(btkImplLogger* logger) override;

  const btkLogLineFormat& Format() const { return format_; }
  int LoggerCount() const { return loggers_.Count(); }

 protected:
  btkLogLineFormat format_;
  btkXArray<btkImplLogger*> loggers_;
};

class btkFileLogStream : public btkImplLogStream {
 public:
  /// Sets the stream up in directory for file_name; status gets 0, 266
  /// (the directory, or for a missing one its nearest existing ancestor,
  /// is not writable) or 1 (it could not be created).
  btkFileLogStream(const char* directory, const char* file_name, const btkLogLineFormat& format, int* status);
  ~btkFileLogStream() override;

  const char* Name() override { return path_.Text(); }
  void Close() override;
  btkOStream* OutputStream() override;
  /// The last release closes the file; the stream stays registered.
  int Release() override;

  /// The open step; 0, 266 or 1.
  int Open(const char* directory, const char* file_name, const btkLogLineFormat& format);

  const btkString& Path() const { return path_; }
  const btkString& BaseName() const { return base_; }
  int LastFileNumber() const { return last_number_; }
  /// The name of the open file ("" while closed).
  const btkString& FileName() const { return file_name_; }

 private:
  void WriteHeader();

  btkFSEntry directory_;
  btkString base_;
  btkString path_;
  btkFileStream* out_ = nullptr;
  int last_number_ = 0;
  btkString file_name_;
};

class btkDummyLogStream : public btkLogStream {
 public:
  const char* Name() override { return "$NUL"; }
  int VerboseLevel() override { return -1; }
  bool SuppressesMuteLoggers() override { return true; }
  void WriteLine(const btk_timeb_t&, char, const char*, const char*, int, const char*) override {}
  void Close() override {}
  void AddLogger(btkImplLogger*) override {}
  void RemoveLogger(btkImplLogger*) override {}
  btkOStream* OutputStream() override { return nullptr; }
  btkObject* AddRef() override { return this; }
  int Release() override { return 1; }
};

// ---- record streams ---------------------------------------------------------

/// The memory buffer of a record stream; emptied for reuse without giving
/// its first chunk back.
class btkLogRecordBuf : public btkMemoryBuf {
 public:
  void Rewind();
};

class btkImplLogSubStream : public btkLogger::OStream, public btkMemStream {
 public:
  btkImplLogSubStream();
  ~btkImplLogSubStream() override;

  void VPrintf(const char* format, va_list args) override;
  /// The last release writes the record and returns the stream to the pool.
  int Release() override;

  /// Takes references to stream and logger, the logger's identity, its
  /// current operation key and the time. False when the buffer cannot be had.
  bool Init(btkImplLogStream* stream, btkImplLogger* logger, btkLogArea* area, LogLevelT level);

  LogLevelT Level() const { return level_; }
  int OperationKey() const { return key_; }

 private:
  void WriteRecord();

  btkImplLogStream* stream_ = nullptr;
  btkImplLogger* logger_ = nullptr;
  btkLogArea* area_ = nullptr;
  LogLevelT level_ = 0;
  btkString identity_;
  int key_ = -1;
  btk_timeb_t stamp_{};
  btkLogRecordBuf* buffer_ = nullptr;
};

/// Accepts every write and keeps nothing.
class btkDummyLogSubStream : public btkLogger::OStream {
 public:
  btkDummyLogSubStream();
  bool CloseImpl() override { return true; }
  void VPrintf(const char*, va_list) override {}
  btkOStream& Flush() override { return *this; }
  btkOStream& Write(const void*, int) override { return *this; }
  btkOStream& Apply(btkOManip) override { return *this; }
  btkOStream& CopyFrom(btkIStream&) override { return *this; }
  btkOStream& PutString(const btkString&) override { return *this; }
  btkOStream& PutText(const char*) override { return *this; }
  btkOStream& PutDouble(double) override { return *this; }
  btkOStream& PutShort(int16_t) override { return *this; }
  btkOStream& PutByte(uint8_t) override { return *this; }
  btkOStream& PutLong64(int64_t) override { return *this; }
  btkOStream& PutInt(int32_t) override { return *this; }
  btkOStream& PutChar(char) override { return *this; }
  btkObject* AddRef() override { return this; }
  int Release() override { return 1; }
};
