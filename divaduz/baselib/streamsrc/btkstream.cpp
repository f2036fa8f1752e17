// The stream classes: state, typed input and output through the
// serializer, copying, connection streams and memory streams.
#include <algorithm>
#include <cstring>
#include <typeinfo>

#include "baselib/btkmembuf.h"
#include "baselib/btkstream.h"
#include "rtlcore/status.h"

// ---- base -------------------------------------------------------------------

bool btkStreamBase::Query(int) { return false; }

// Runs after btk_stream_set_serializer has stored the pointer, so serializer_ already holds the
// new value here.
void btkStreamBase::SerializerChanged(btkIOSerializer*) {}

// Bits accumulate: an end followed by an I/O error leaves both set. While state_ is non-zero, the
// typed reads and writes return without touching the buffer.
void btkStreamBase::SetState(uint32_t bits) { state_ |= bits; }

// A status outside the three cases leaves the state as it was.
void btkStreamBase::ReportFailure(int status) {
  switch (status) {
    case BTK_SER_END:
      SetState(BTK_STREAM_EOF);
      break;
    case BTK_SER_IO_ERROR:
      SetState(BTK_STREAM_IO);
      break;
    case BTK_SER_FORMAT_ERROR:
      SetState(BTK_STREAM_FORMAT);
      break;
    default:
      break;
  }
}

// A null serializer is accepted and stored; the next typed read or write then sets BTK_STREAM_IO.
// Unlike Attach, this neither clears the state nor marks the stream open.
void btk_stream_set_serializer(btkStreamBase* stream, btkIOSerializer* serializer) {
  if (stream == nullptr) return;
  stream->serializer_ = serializer;
  stream->SerializerChanged(serializer);
}

// Closing a null or already closed stream counts as success. open_ is cleared even when CloseImpl
// fails, so a failure is returned once and a second call gives true.
bool btk_stream_close(btkStreamBase* stream) {
  if (stream == nullptr || !stream->open_) return true;
  const bool ok = stream->CloseImpl();
  stream->open_ = false;
  return ok;
}

// ---- input ------------------------------------------------------------------

// A stream without a buffer or serializer has nothing to read from: that is
// an input/output error, not a crash.
#define BTK_IN_READY()                                  \
  if (state_ != 0) return;                              \
  if (in_ == nullptr || serializer_ == nullptr) {       \
    SetState(BTK_STREAM_IO);                            \
    return;                                             \
  }

// When the state is already non-zero, or the buffer or serializer is missing, value keeps its old
// content, so callers must check the state before using it. The other typed reads follow the same
// rule.
void btkIStream::GetChar(char& value) {
  BTK_IN_READY();
  Report(serializer_->ReadChar(value, in_));
}

void btkIStream::GetShort(int16_t& value) {
  BTK_IN_READY();
  Report(serializer_->ReadShort(value, in_));
}

void btkIStream::GetInt(int32_t& value) {
  BTK_IN_READY();
  Report(serializer_->ReadInt(value, in_));
}

// Passes 0 as the delimiter, which is also what GetLine passes when called with delimiter 0.
void btkIStream::GetWord(btkString& value) {
  BTK_IN_READY();
  Report(serializer_->ReadText(value, 0, in_));
}

void btkIStream::GetLine(btkString& value, char delimiter) {
  BTK_IN_READY();
  // typeid matches btkAsciiSerializer itself and not a class derived from it, because a derived
  // class may read lines in its own way and must be asked through ReadText.
  if (delimiter != 0 && typeid(*serializer_) == typeid(btkAsciiSerializer)) {
    // The ASCII serializer's line, when the get area holds all of it, is
    // copied from there at once (as GetLineView hands it out).
    char* next = btkBufferAreas::GetNext(in_);
    char* end = btkBufferAreas::GetEnd(in_);
    if (next != nullptr && next < end) {
      const auto* stop = static_cast<const char*>(std::memchr(next, delimiter, static_cast<size_t>(end - next)));
      if (stop != nullptr) {
        const auto n = static_cast<int>(stop - next);
        value.Assign(next, n);
        // The extra one consumes the delimiter. With "ab\ncd" in the get area and '\n' as
        // delimiter, n is 2, value becomes "ab" and the next read starts at 'c'.
        btkBufferAreas::GetSkip(in_, n + 1);
        return;
      }
    }
  }
  // The search above consumes nothing when it finds no delimiter, so the serializer starts at the
  // same position and can read across a refill.
  Report(serializer_->ReadText(value, delimiter, in_));
}

// The view points into the get area or into line_, so it must be used or copied before the next
// read, seek or close of this stream. On false, line is empty.
bool btkIStream::GetLineView(std::string_view& line, char delimiter) {
  line = {};
  // The null test on serializer_ has to precede typeid, which throws when given a dereferenced
  // null pointer to a polymorphic type.
  if (state_ == 0 && in_ != nullptr && serializer_ != nullptr && delimiter != 0 &&
      typeid(*serializer_) == typeid(btkAsciiSerializer)) {
    // The ASCII serializer's line is the bytes up to the delimiter, which
    // is consumed: when the get area holds it, the line is handed out where
    // it lies.
    char* next = btkBufferAreas::GetNext(in_);
    char* end = btkBufferAreas::GetEnd(in_);
    if (next != nullptr && next < end) {
      const auto* stop = static_cast<const char*>(std::memchr(next, delimiter, static_cast<size_t>(end - next)));
      if (stop != nullptr) {
        const auto n = static_cast<size_t>(stop - next);
        line = std::string_view(next, n);
        btkBufferAreas::GetSkip(in_, static_cast<int>(n + 1));
        return true;
      }
    }
  }
  // This path also covers a stream that is not ready: GetLine returns early with the state
  // non-zero, and the test below turns that into false.
  GetLine(line_, delimiter);
  if (state_ != 0) return false;
  line = std::string_view(line_.Text(), static_cast<size_t>(line_.Length()));
  return true;
}

// The whole array goes to the serializer in one call. Callers learn of a failure through the
// state, not through a count of elements read.
void btkIStream::GetShorts(int16_t* values, int count) {
  BTK_IN_READY();
  Report(serializer_->ReadShorts(values, count, in_));
}

void btkIStream::GetInts(int32_t* values, int count) {
  BTK_IN_READY();
  Report(serializer_->ReadInts(values, count, in_));
}

void btkIStream::GetLong64s(int64_t* values, int count) {
  BTK_IN_READY();
  Report(serializer_->ReadLong64s(values, count, in_));
}

void btkIStream::GetDoubles(double* values, int count) {
  BTK_IN_READY();
  Report(serializer_->ReadDoubles(values, count, in_));
}

#undef BTK_IN_READY

// A count of zero or less returns 0 without changing the state, so a result of 0 alone does not
// prove the end; BTK_STREAM_EOF does.
int btkIStream::Read(void* buffer, int count) {
  if (count <= 0 || state_ != 0) return 0;
  if (in_ == nullptr || serializer_ == nullptr) {
    SetState(BTK_STREAM_IO);
    return 0;
  }
  // A short read is no error. If 100 bytes are asked for and the serializer delivers 40, the
  // result is 40 and the state stays 0; a later read that gets 0 sets the end bit.
  const int n = serializer_->ReadBytes(static_cast<char*>(buffer), count, in_);
  if (n == 0) SetState(BTK_STREAM_EOF);
  return n;
}

void btkIStream::Skip(int64_t count) {
  if (in_ != nullptr) in_->pubseekoff(count, std::ios_base::cur, std::ios_base::in);
}

// Gives the offset of the end, not the bytes left: at position 30 of a 100-byte buffer the result
// is 100. It is -1 without a buffer or when the buffer cannot seek.
int64_t btkIStream::Size() {
  if (in_ == nullptr) return -1;
  const std::streampos here = in_->pubseekoff(0, std::ios_base::cur, std::ios_base::in);
  const std::streampos end = in_->pubseekoff(0, std::ios_base::end, std::ios_base::in);
  // The probe above moved the read position to the end, so it is put back, provided the buffer
  // could tell where it was.
  if (here != std::streampos(std::streamoff(-1))) in_->pubseekpos(here, std::ios_base::in);
  return std::streamoff(end);
}

// The state is not tested first, so a stream that has hit its end can be rewound and read again.
// I/O and format errors are not cleared by a successful seek.
void btkIStream::Seek(int64_t position, std::ios_base::openmode which) {
  if (in_ == nullptr || in_->pubseekpos(position, which) == std::streampos(std::streamoff(-1))) {
    SetState(BTK_STREAM_IO);
    return;
  }
  ClearState(BTK_STREAM_EOF);
}

// ---- output -----------------------------------------------------------------

#define BTK_OUT_READY()                                 \
  if (state_ != 0) return *this;                        \
  if (out_ == nullptr || serializer_ == nullptr) {      \
    SetState(BTK_STREAM_IO);                            \
    return *this;                                       \
  }

// Needs a buffer but no serializer, hence its own checks in place of BTK_OUT_READY.
btkOStream& btkOStream::Flush() {
  if (state_ != 0) return *this;
  if (out_ == nullptr || out_->pubsync() == -1) SetState(BTK_STREAM_IO);
  return *this;
}

btkOStream& btkOStream::Write(const void* bytes, int count) {
  // Tested before readiness, so an empty write does not mark a stream without a buffer as failed.
  if (count == 0) return *this;
  BTK_OUT_READY();
  Report(serializer_->WriteBytes(static_cast<const char*>(bytes), count, out_));
  return *this;
}

btkOStream& btkOStream::Apply(btkOManip manipulator) {
  if (state_ != 0 || manipulator == nullptr) return *this;
  return manipulator(*this);
}

// Copies until the input ends, which leaves BTK_STREAM_EOF set on the input as the normal outcome.
// A missing serializer or buffer on the input side is recorded on the input, while write errors
// are recorded on this stream.
btkOStream& btkOStream::CopyFrom(btkIStream& input) {
  BTK_OUT_READY();
  btkIOSerializer* reader = input.Serializer();
  std::streambuf* source = input.InputBuffer();
  if (reader == nullptr || source == nullptr) {
    input.SetState(BTK_STREAM_IO);
    return *this;
  }
  char chunk[1024];
  while (state_ == 0 && input.State() == 0) {
    const int n = reader->ReadBytes(chunk, sizeof chunk, source);
    if (n == 0) {
      input.SetState(BTK_STREAM_EOF);
      break;
    }
    Report(serializer_->WriteBytes(chunk, n, out_));
  }
  return *this;
}

// PutText receives a bare pointer, so the string's stored length is not passed on.
btkOStream& btkOStream::PutString(const btkString& value) { return PutText(value.Text()); }

btkOStream& btkOStream::PutText(const char* value) {
  BTK_OUT_READY();
  Report(serializer_->WriteText(value, out_));
  return *this;
}

btkOStream& btkOStream::PutDouble(double value) {
  BTK_OUT_READY();
  Report(serializer_->WriteDouble(value, out_));
  return *this;
}

btkOStream& btkOStream::PutShort(int16_t value) {
  BTK_OUT_READY();
  Report(serializer_->WriteShort(value, out_));
  return *this;
}

btkOStream& btkOStream::PutByte(uint8_t value) {
  BTK_OUT_READY();
  Report(serializer_->WriteByte(value, out_));
  return *this;
}

btkOStream& btkOStream::PutLong64(int64_t value) {
  BTK_OUT_READY();
  Report(serializer_->WriteLong64(value, out_));
  return *this;
}

btkOStream& btkOStream::PutInt(int32_t value) {
  BTK_OUT_READY();
  Report(btk_write_int(serializer_, value, out_));
  return *this;
}

btkOStream& btkOStream::PutShorts(const int16_t* values, int count) {
  BTK_OUT_READY();
  Report(serializer_->WriteShorts(values, count, out_));
  return *this;
}

btkOStream& btkOStream::PutInts(const int32_t* values, int count) {
  BTK_OUT_READY();
  Report(serializer_->WriteInts(values, count, out_));
  return *this;
}

btkOStream& btkOStream::PutLong64s(const int64_t* values, int count) {
  BTK_OUT_READY();
  Report(serializer_->WriteLong64s(values, count, out_));
  return *this;
}

btkOStream& btkOStream::PutDoubles(const double* values, int count) {
  BTK_OUT_READY();
  Report(serializer_->WriteDoubles(values, count, out_));
  return *this;
}

btkOStream& btkOStream::PutChar(char value) {
  BTK_OUT_READY();
  Report(serializer_->WriteChar(value, out_));
  return *this;
}

#undef BTK_OUT_READY

btkOStream& btk_flush(btkOStream& stream) { return stream.Flush(); }

// Apply checks the state again, so a newline that failed is not followed by a flush.
btkOStream& btk_endl(btkOStream& stream) {
  stream.PutChar('\n');
  return stream.Apply(btk_flush);
}

// ---- input and output -------------------------------------------------------

void btkIOStream::Attach(std::streambuf* buffer, btkIOSerializer* serializer) {
  in_ = buffer;
  out_ = buffer;
  // Without a serializer just the buffers are swapped; the old serializer, the open flag and any
  // error bits stay.
  if (serializer != nullptr) {
    serializer_ = serializer;
    open_ = true;
    state_ = 0;
  }
}

// Reaching the input's end early is success. With count 10000 and 9000 bytes available, the reads
// can give 8192, 808 and 0, and *copied becomes 9000. On a failure inside the loop *copied stays
// 0, even if some chunks were written; on the two early returns it is untouched.
int btk_stream_copy(btkOStream* out, btkIStream* in, int64_t count, int64_t* copied) {
  if (out == nullptr || in == nullptr) return BTK_E_INVALID_ARG;
  if (out->State() != 0 || in->State() != 0) return BTK_E_STREAM_CLOSED;
  if (copied != nullptr) *copied = 0;
  btkIOSerializer* reader = in->Serializer();
  std::streambuf* source = in->InputBuffer();
  char chunk[8192];
  int64_t total = 0;
  for (;;) {
    if (in->State() != 0) return BTK_E_IO_FAILURE;
    int n = 0;
    // The minimum is taken in 64 bits before narrowing, so a count of 5000000000 gives 8192 and
    // not a truncated value.
    const int want = static_cast<int>(std::min<int64_t>(count, sizeof chunk));
    if (want > 0) {
      if (reader == nullptr || source == nullptr) {
        in->SetState(BTK_STREAM_IO);
        return BTK_E_IO_FAILURE;
      }
      n = reader->ReadBytes(chunk, want, source);
    }
    if (n == 0) {
      in->SetState(BTK_STREAM_EOF);
    } else {
      out->Write(chunk, n);
    }
    if (out->State() != 0) return BTK_E_IO_FAILURE;
    total += n;
    count -= n;
    if (count <= 0 || (in->State() & BTK_STREAM_EOF) != 0) {
      if (copied != nullptr) *copied = total;
      return BTK_E_OK;
    }
    if (in->State() != 0) return BTK_E_IO_FAILURE;
  }
}

// ---- connection streams -----------------------------------------------------

namespace {

btkTimeVal unlimited() {
  btkTimeVal t = btkTimeVal::Forever();
  t.Normalize();
  return t;
}

}  // namespace

btkICLStream::btkICLStream() : read_timeout_(unlimited()), timeout2_(unlimited()) {}

bool btkICLStream::IsConnection() { return true; }

// An end on a closed connection is recorded as an I/O error: EOF together with FORMAT becomes IO
// together with FORMAT. The difference matters to btk_stream_copy, which accepts the end bit as
// success but not the I/O bit.
void btkICLStream::SetState(uint32_t bits) {
  if ((bits & BTK_STREAM_EOF) != 0 && (closed_ || (transport_ != nullptr && transport_->IsClosed())))
    bits = (bits & ~BTK_STREAM_EOF) | BTK_STREAM_IO;
  btkStreamBase::SetState(bits);
}

// A timeout set before a transport is attached is kept in read_timeout_ alone; Attach does not
// forward it.
void btkICLStream::SetTimeout(int seconds, int microseconds) {
  read_timeout_.seconds = seconds;
  read_timeout_.microseconds = microseconds;
  if (transport_ != nullptr) transport_->SetTimeout(seconds, microseconds);
}

// Reports through its result and leaves the stream's state alone. A missing transport, serializer
// or input buffer gives 5.
int btkICLStream::GetCharLocked(char& value) {
  if (transport_ == nullptr || serializer_ == nullptr) return 5;
  std::streambuf* buffer = transport_->AcquireInput();
  if (buffer == nullptr) return 5;
  int status = serializer_->ReadChar(value, buffer);
  // An end that the transport does not confirm is returned as 1, so callers can tell it from the
  // real end. The question is asked before the input is released.
  if (status == BTK_SER_END && !transport_->EndOfInput()) status = 1;
  transport_->ReleaseInput();
  return status;
}

btkOCLStream::btkOCLStream() : write_timeout_(unlimited()) {}

// Both base classes carry their own transport_, so both must be set. closed_ has to be reset too,
// or SetState would go on turning an end on the new transport into an I/O error.
void btkCLStream::Attach(xstreambuf* transport, btkIOSerializer* serializer) {
  if (serializer != nullptr) {
    serializer_ = serializer;
    open_ = true;
    state_ = 0;
  }
  std::streambuf* buffer = transport != nullptr ? transport->StreamBuf() : nullptr;
  in_ = buffer;
  out_ = buffer;
  btkICLStream::transport_ = transport;
  btkOCLStream::transport_ = transport;
  closed_ = false;
}

// ---- memory streams ---------------------------------------------------------

btkMemStream::~btkMemStream() { btk_stream_close(this); }

// The new buffer is complete before the old one is closed, so a failed Open leaves the stream as
// it was.
bool btkMemStream::Open(int chunk_size, btkIOSerializer* serializer) {
  auto* buffer = new btkMemoryBuf();
  if (buffer == nullptr) return false;
  if (buffer->Init(chunk_size, 0) == nullptr) {
    delete buffer;
    return false;
  }
  // A stream still open lets its old buffer go first.
  btk_stream_close(this);
  // Assigned after the close, because CloseImpl deletes whatever owned_ points to.
  owned_ = buffer;
  btkIOStream::Attach(buffer, serializer != nullptr ? serializer : btk_binary_serializer());
  return true;
}

// The stream takes ownership of buffer and deletes it on close. Attaching the buffer it already
// owns skips the close, which would destroy that very buffer.
void btkMemStream::Attach(std::streambuf* buffer, btkIOSerializer* serializer) {
  if (owned_ != nullptr && owned_ != buffer) btk_stream_close(this);
  owned_ = buffer;
  btkIOStream::Attach(buffer, serializer != nullptr ? serializer : btk_binary_serializer());
}

// Ownership passes to the caller. owned_ must be null before the close, or CloseImpl would delete
// the buffer being returned.
std::streambuf* btkMemStream::Detach() {
  std::streambuf* buffer = owned_;
  owned_ = nullptr;
  btk_stream_close(this);
  // Repeated here because closing a stream that is not open skips CloseImpl.
  in_ = nullptr;
  out_ = nullptr;
  return buffer;
}

bool btkMemStream::CloseImpl() {
  delete owned_;
  owned_ = nullptr;
  in_ = nullptr;
  out_ = nullptr;
  return true;
}
