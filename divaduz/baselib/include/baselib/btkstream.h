// The base toolkit's typed streams.
//
// A stream reads or writes typed values by handing each one to its
// serializer (baselib/btkserializer.h) together with its stream buffer: a
// file buffer, a memory buffer or a transport's buffer. Streams never throw
// and their typed operations return nothing: a failure sets bits in the
// state word (1 end of data, 2 format error, 4 input/output error), and
// every typed operation does nothing while the state is not zero. Test the
// state after a read that may end the data:
//
//   btkString line;
//   for (;;) {
//     in.GetLine(line, '\n');
//     if (in.HasError()) break;
//     ...
//   }
//
// The classes form a diamond through virtual inheritance: btkIStream and
// btkOStream each derive virtually from btkStreamBase, so a btkIOStream has
// one serializer and one state.
#pragma once

#include <cstdint>
#include <ios>
#include <streambuf>
#include <string_view>

#include "baselib/btkobject.h"
#include "baselib/btkserializer.h"
#include "baselib/btkstreambuf.h"
#include "baselib/btkstring.h"
#include "baselib/timeval.h"

constexpr uint32_t BTK_STREAM_EOF = 1;
constexpr uint32_t BTK_STREAM_FORMAT = 2;
constexpr uint32_t BTK_STREAM_IO = 4;

class btkStreamBase : public virtual btkObject {
 public:
  btkStreamBase() = default;
  ~btkStreamBase() override = default;
  btkStreamBase(const btkStreamBase&) = delete;
  btkStreamBase& operator=(const btkStreamBase&) = delete;

  /// Answers false; no stream of the system overrides it.
  virtual bool Query(int what);
  /// Releases what the concrete stream holds; success.
  virtual bool CloseImpl() = 0;
  /// Called with the new serializer; nothing by default.
  virtual void SerializerChanged(btkIOSerializer* serializer);
  /// ORs bits into the state word.
  virtual void SetState(uint32_t bits);

  /// True when not open or the state is not zero.
  bool Failed() const { return !open_ || state_ != 0; }
  /// The stream itself when open with state 0, else null.
  const btkStreamBase* IsOk() const { return Failed() ? nullptr : this; }
  explicit operator bool() const { return !Failed(); }

  uint32_t State() const { return state_; }
  bool IsOpen() const { return open_; }
  btkIOSerializer* Serializer() const { return serializer_; }

 protected:
  /// Turns a serializer status into state bits: 2 end of data, 3
  /// input/output error, 4 format error; anything else changes nothing.
  void Report(int status) {
    if (status != BTK_SER_OK) ReportFailure(status);
  }
  void ReportFailure(int status);
  void ClearState(uint32_t bits) { state_ &= ~bits; }

  btkIOSerializer* serializer_ = nullptr;  // not owned
  bool open_ = false;
  uint32_t state_ = 0;

  friend void btk_stream_set_serializer(btkStreamBase* stream, btkIOSerializer* serializer);
  friend bool btk_stream_close(btkStreamBase* stream);
};

/// Stores the serializer, then tells the stream (SerializerChanged).
void btk_stream_set_serializer(btkStreamBase* stream, btkIOSerializer* serializer);
/// When open: the close implementation's answer, and the stream is closed;
/// true when it was not open.
bool btk_stream_close(btkStreamBase* stream);

class btkIStream : public virtual btkStreamBase {
 public:
  bool HasError() const { return state_ != 0; }

  void GetChar(char& value);
  void GetShort(int16_t& value);
  void GetInt(int32_t& value);
  /// A whitespace-delimited word.
  void GetWord(btkString& value);
  /// The text up to the delimiter, which is consumed and not stored. At
  /// end of data the state gets bit 1 and value is left as it was.
  void GetLine(btkString& value, char delimiter = '\n');
  /// GetLine for a caller that only reads the line: the text up to the
  /// delimiter (not 0) as a view, valid until the stream's next operation.
  /// Under the ASCII serializer a line the buffer holds whole is not
  /// copied; any other is read by GetLine into a text the stream keeps.
  /// False, with an empty view, when the state is not zero afterwards.
  bool GetLineView(std::string_view& line, char delimiter = '\n');
  /// Arrays of fixed-size values, as that many single reads in a row: the
  /// values before a failure are stored and the failure sets the state.
  void GetShorts(int16_t* values, int count);
  void GetInts(int32_t* values, int count);
  void GetLong64s(int64_t* values, int count);
  void GetDoubles(double* values, int count);
  /// Raw bytes; 0 for a count of 0 or a failed stream. Reading nothing
  /// sets bit 1.
  int Read(void* buffer, int count);
  /// Moves the input position count bytes on.
  void Skip(int64_t count);
  /// The absolute end position of the input; the position is kept.
  int64_t Size();
  /// Seeks to an absolute position: failure sets bit 4, success clears bit 1.
  void Seek(int64_t position, std::ios_base::openmode which = std::ios_base::in | std::ios_base::out);

  std::streambuf* InputBuffer() const { return in_; }

 protected:
  std::streambuf* in_ = nullptr;  // not owned

 private:
  btkString line_;  // GetLineView's copy of a line the buffer does not hold whole
};

class btkOStream;
using btkOManip = btkOStream& (*)(btkOStream& stream);

class btkOStream : public virtual btkStreamBase {
 public:
  /// Each does nothing while the state is not zero and returns the stream.
  virtual btkOStream& Flush();
  virtual btkOStream& Write(const void* bytes, int count);
  virtual btkOStream& Apply(btkOManip manipulator);
  /// Copies the rest of the input stream, 1024 raw bytes at a time.
  virtual btkOStream& CopyFrom(btkIStream& input);
  virtual btkOStream& PutString(const btkString& value);
  virtual btkOStream& PutText(const char* value);
  virtual btkOStream& PutDouble(double value);
  virtual btkOStream& PutShort(int16_t value);
  virtual btkOStream& PutByte(uint8_t value);
  virtual btkOStream& PutLong64(int64_t value);
  virtual btkOStream& PutInt(int32_t value);
  virtual btkOStream& PutChar(char value);

  /// Arrays of fixed-size values, as that many single writes in a row.
  btkOStream& PutShorts(const int16_t* values, int count);
  btkOStream& PutInts(const int32_t* values, int count);
  btkOStream& PutLong64s(const int64_t* values, int count);
  btkOStream& PutDoubles(const double* values, int count);

  std::streambuf* OutputBuffer() const { return out_; }

 protected:
  std::streambuf* out_ = nullptr;  // not owned
};

/// Manipulators for Apply: a flush, and a line feed followed by a flush.
btkOStream& btk_flush(btkOStream& stream);
btkOStream& btk_endl(btkOStream& stream);

class btkIOStream : public virtual btkIStream, public virtual btkOStream {
 public:
  /// Both sides use buffer. With a serializer the stream also takes it, is
  /// open and its state cleared (SerializerChanged is not called).
  void Attach(std::streambuf* buffer, btkIOSerializer* serializer);
};

/// Copies up to count bytes: 0 (also when the input ends first; copied
/// holds the total), 35 for a null stream, 234 for a stream already
/// failed, 225 when reading or writing fails.
int btk_stream_copy(btkOStream* out, btkIStream* in, int64_t count, int64_t* copied);

// ---- connection streams -----------------------------------------------------

/// The input side of a connection: end of data on a closed connection is
/// an input/output error.
class btkICLStream : public virtual btkIStream {
 public:
  btkICLStream();

  /// Answers true.
  virtual bool IsConnection();
  /// Bit 1 becomes bit 4 while the connection is closed.
  void SetState(uint32_t bits) override;

  /// Stores the read time-out and passes it to the transport.
  void SetTimeout(int seconds, int microseconds);
  /// One char from the transport's locked input buffer: the serializer's
  /// status, 1 when nothing is available yet, 5 when no buffer could be had.
  /// The state is not touched.
  int GetCharLocked(char& value);

  xstreambuf* Transport() const { return transport_; }
  const btkTimeVal& ReadTimeout() const { return read_timeout_; }
  void SetClosed(bool closed) { closed_ = closed; }

 protected:
  xstreambuf* transport_ = nullptr;
  btkTimeVal read_timeout_;
  bool closed_ = false;
  btkTimeVal timeout2_;
};

class btkOCLStream : public virtual btkOStream {
 public:
  btkOCLStream();

 protected:
  xstreambuf* transport_ = nullptr;
  btkTimeVal write_timeout_;
};

class btkCLStream : public btkICLStream, public btkOCLStream {
 public:
  /// Both buffers become the transport's buffer; with a serializer the
  /// stream takes it, is open and its state cleared. The closed flag clears.
  void Attach(xstreambuf* transport, btkIOSerializer* serializer);
  void SetState(uint32_t bits) override { btkICLStream::SetState(bits); }
};

// ---- memory streams ---------------------------------------------------------

class btkMemStream : public btkIOStream {
 public:
  btkMemStream() = default;
  ~btkMemStream() override;

  /// A new memory buffer of that chunk size, owned and attached with the
  /// serializer (null: the process-wide binary serializer). False when the
  /// buffer cannot be set up.
  bool Open(int chunk_size = 1024, btkIOSerializer* serializer = nullptr);
  /// Takes ownership of buffer and attaches it (null serializer: binary).
  void Attach(std::streambuf* buffer, btkIOSerializer* serializer = nullptr);
  /// Gives the owned buffer back to the caller and closes the stream.
  std::streambuf* Detach();

  bool CloseImpl() override;

 private:
  std::streambuf* owned_ = nullptr;
};
