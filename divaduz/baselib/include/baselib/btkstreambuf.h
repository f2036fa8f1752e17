// Generic stream buffers: a raw read or write operation of a transport (a
// socket, a pipe, a message channel) turned into a standard character
// stream buffer with a buffer of its own. A transport derives from
// btkIStreamBuf (input), btkOStreamBuf (output) or btkIOStreamBuf (both) and
// supplies RawRead and/or RawWrite. xstreambuf is the interface through
// which connection streams reach such buffers under the transport's lock.
//
// btk_win32_error_code maps the thread's last system error to the base
// toolkit's input/output error code after a failed transport call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <streambuf>

#include "baselib/timeval.h"

/// The buffer size; a live buffer is resized by the classes below.
class btkStreamBufferSize {
 public:
  explicit btkStreamBufferSize(int size = 4096) : size_(size) {}
  virtual ~btkStreamBufferSize() = default;
  /// Stores the size; true.
  virtual bool SetSize(int size);
  int Size() const { return size_; }

 protected:
  int32_t size_;
};

/// The owned buffer; the destructor frees it.
class btkStreamBufferBase {
 public:
  btkStreamBufferBase() = default;
  virtual ~btkStreamBufferBase();
  btkStreamBufferBase(const btkStreamBufferBase&) = delete;
  btkStreamBufferBase& operator=(const btkStreamBufferBase&) = delete;

  /// Stream buffers come from the toolkit allocator; null when memory is out.
  static void* operator new(size_t size) noexcept;
  static void operator delete(void* block);

 protected:
  char* buffer_ = nullptr;
};

/// Input: the get area is the start of the buffer; underflow refills it
/// through RawRead. No seeking (a seek gives position -1).
class btkIStreamBuf : public virtual std::streambuf,
                      public virtual btkStreamBufferSize,
                      public virtual btkStreamBufferBase {
 public:
  /// False when the new size is below the unread bytes.
  bool SetSize(int size) override;

  /// False when a buffer exists or none can be had; otherwise size bytes
  /// with an empty get area at their start.
  virtual bool AllocateBuffer();
  /// Bytes read into destination; 0 when nothing is available yet, -1 on
  /// failure.
  virtual int RawRead(char* destination, int count) = 0;

 protected:
  int_type underflow() override;
  /// Misuse: a fatal stop; 0 when an abort hook cancels it.
  int_type overflow(int_type c) override;
  int sync() override { return 0; }
  /// A read larger than the buffer takes the unread bytes, then goes
  /// straight to the transport into the destination.
  std::streamsize xsgetn(char* destination, std::streamsize count) override;

  /// The fill of underflow, with the get area in [base, base + size).
  int_type Fill(char* base);
  /// Whether a read of count bytes goes straight to the transport.
  bool ReadsAround(std::streamsize count) const;
  /// That read: the unread bytes, then the transport's until count bytes
  /// came or a read failed; the bytes delivered.
  std::streamsize ReadAround(char* destination, std::streamsize count);
};

/// Output: the put area is the buffer; overflow drains it through WriteAll.
class btkOStreamBuf : public virtual std::streambuf,
                      public virtual btkStreamBufferSize,
                      public virtual btkStreamBufferBase {
 public:
  /// False when the new size is below the pending bytes.
  bool SetSize(int size) override;

  /// False when a buffer exists or none can be had; otherwise size bytes,
  /// all of them the put area.
  virtual bool AllocateBuffer();
  /// Calls RawWrite until it gives a non-zero result, and gives that.
  virtual int WriteAll(const char* source, int count);
  /// Bytes written; 0 when nothing could be written yet, -1 on failure.
  virtual int RawWrite(const char* source, int count) = 0;

 protected:
  /// Misuse: a fatal stop; 0 when an abort hook cancels it.
  int_type underflow() override;
  int_type overflow(int_type c) override;
  int sync() override;
  /// A write larger than the buffer sends the pending bytes, then goes
  /// straight to the transport.
  std::streamsize xsputn(const char* source, std::streamsize count) override;

  /// Writes the pending bytes out; 0, or -1 when a write failed. The put
  /// area is then [base, base + size).
  int Flush(char* base);
  /// Whether a write of count bytes goes straight to the transport.
  bool WritesAround(std::streamsize count) const;
  /// That write, after the pending bytes (put area then [base, base +
  /// size)); the bytes taken, 0 when the pending ones could not be sent.
  std::streamsize WriteAround(const char* source, std::streamsize count, char* base);
  /// Makes room for one byte: writes the pending bytes once; 0 or -1.
  int Drain(char* base);
};

/// Both: one buffer of twice the size, the first half the get area and the
/// second half the put area. Pending output is written before each fill.
class btkIOStreamBuf : public btkIStreamBuf, public btkOStreamBuf {
 public:
  /// False when the new size is below the pending output or the unread input.
  bool SetSize(int size) override;
  bool AllocateBuffer() override;

 protected:
  int_type underflow() override;
  int_type overflow(int_type c) override;
  int sync() override;
  /// Pending output is written before a read goes to the transport.
  std::streamsize xsgetn(char* destination, std::streamsize count) override;
  std::streamsize xsputn(const char* source, std::streamsize count) override;

 private:
  char* PutBase() const { return buffer_ == nullptr ? nullptr : buffer_ + size_; }
};

/// The transport interface of the connection streams. A connection stream
/// takes the input or output buffer of its transport for one operation and
/// gives it back afterwards; the in-use flag marks a buffer handed out.
class xstreambuf {
 public:
  virtual ~xstreambuf() = default;

  /// The implementation's input buffer (in use from now on), or null.
  virtual std::streambuf* AcquireInput();
  virtual void ReleaseInput();
  virtual std::streambuf* AcquireOutput();
  virtual void ReleaseOutput();
  /// Does nothing here.
  virtual void SetTimeout(int seconds, int microseconds);
  /// Unlimited: 2147483647 seconds.
  virtual btkTimeVal DefaultTimeout();
  /// False here; a transport answers true once its peer closed.
  virtual bool IsClosed();

  std::streambuf* StreamBuf() const { return streambuf_; }
  /// Carries a new buffer; clears end of input.
  void SetStreamBuf(std::streambuf* buffer) {
    streambuf_ = buffer;
    end_of_input_ = false;
  }
  bool InUse() const { return in_use_; }
  bool EndOfInput() const { return end_of_input_; }
  void SetEndOfInput(bool on) { end_of_input_ = on; }

 protected:
  virtual std::streambuf* DoAcquireInput() = 0;
  virtual void DoReleaseInput() = 0;
  virtual std::streambuf* DoAcquireOutput() = 0;
  virtual void DoReleaseOutput() = 0;

  std::streambuf* streambuf_ = nullptr;
  bool in_use_ = false;
  bool end_of_input_ = false;
};

/// The base toolkit's input/output error code of the calling thread's last
/// system error (Win32 and COM codes); 4 for a code not in the table.
int btk_win32_error_code();
/// The same for a given code.
int btk_win32_error_code_of(uint32_t error);
