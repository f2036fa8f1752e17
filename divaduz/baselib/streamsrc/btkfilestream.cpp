// The file stream: a typed stream over a file buffer of its own, in the
// mode its serializer asks for.
#include "baselib/btkfilestream.h"
#include "plat/handle.h"
#include "rtlcore/wrappers.h"

// Ties a typed stream to a file buffer it creates on opening and deletes on closing. Open readies
// the new buffer, closes what was open, attaches the serializer and lets SerializerChanged bring
// the file's text or binary mode into line with it. mode_, name_ and buffer_ are shared by these
// steps and cleared together by CloseImpl. The output methods drop the end-of-file state before
// passing on to btkOStream, so an end met while reading does not linger into writing.
btkFileStream::btkFileStream() : extra_handle_(INVALID_HANDLE_VALUE) {}

btkFileStream::~btkFileStream() { btk_stream_close(this); }

btkFileBuf* btkFileStream::NewBuffer() { return new btkFileBuf(4096); }

bool btkFileStream::AfterOpen(const char*, int, btkIOSerializer*) { return true; }

bool btkFileStream::Open(const char* name, int mode, btkIOSerializer* serializer) {
  if (name == nullptr) return false;
  btkFileBuf* buffer = NewBuffer();
  // The buffer's operator new is noexcept, so running out of memory gives null here instead of
  // throwing.
  if (buffer == nullptr) return false;
  if (serializer != nullptr && serializer->Mode() == 1) mode |= BTK_OPEN_BINARY;
  // The new file is opened before the old one is closed, so a failure leaves the stream as it was.
  if (!buffer->Open(name, mode)) {
    delete buffer;
    return false;
  }
  // A stream still open lets its old file go first.
  btk_stream_close(this);
  mode_ = mode;
  name_ = name;
  ascii_ = btk_ascii_serializer();
  Attach(buffer, serializer != nullptr ? serializer : ascii_);
  buffer_ = buffer;
  // A caller may ask for binary yet pass a serializer whose Mode() is not 1; the binary bit is
  // then dropped and the file reopened.
  SerializerChanged(serializer_);
  return AfterOpen(name, mode, serializer_);
}

void btkFileStream::SerializerChanged(btkIOSerializer* serializer) {
  if (serializer == nullptr || buffer_ == nullptr || name_.IsEmpty() || name_ == "$dummy") return;
  const bool binary = (mode_ & BTK_OPEN_BINARY) != 0;
  if (binary == (serializer->Mode() == 1)) return;
  // The two are known to differ here, so flipping the bit makes them agree.
  mode_ ^= BTK_OPEN_BINARY;
  // The same file in the other mode: what was written stays (a mode that
  // empties the file on opening does not do so again) and so does the
  // position.
  const int64_t position = buffer_->Position();
  // Close writes out pending bytes and resets the position to 0, so the position had to be read
  // first; ReopenKeeping refuses a buffer still open.
  buffer_->Close();
  if (!buffer_->ReopenKeeping(name_.Text(), mode_, position)) SetState(BTK_STREAM_IO);
}

bool btkFileStream::CloseImpl() {
  bool ok = true;
  // The buffer is closed and deleted only while a name is set; clearing the name keeps a second
  // call from doing it again.
  if (!name_.IsEmpty()) {
    ok = buffer_ == nullptr || buffer_->Close();
    delete buffer_;
    name_ = btkString();
  }
  buffer_ = nullptr;
  mode_ = 0;
  in_ = nullptr;
  out_ = nullptr;
  // Null and INVALID_HANDLE_VALUE both mean no handle, and closing this one does not affect the
  // result.
  if (extra_handle_ != INVALID_HANDLE_VALUE && extra_handle_ != nullptr) {
    btk_CloseHandle(extra_handle_);
    extra_handle_ = INVALID_HANDLE_VALUE;
  }
  return ok;
}

// Without a buffer opened for input, the answer is extra_handle_, which starts as
// INVALID_HANDLE_VALUE.
HANDLE btkFileStream::InputHandle() const {
  if (buffer_ != nullptr && (mode_ & BTK_OPEN_IN) != 0) return buffer_->Handle();
  return extra_handle_;
}

HANDLE btkFileStream::OutputHandle() const {
  if (buffer_ != nullptr && (mode_ & BTK_OPEN_OUT) != 0) return buffer_->Handle();
  return extra_handle_;
}

btkOStream& btkFileStream::Flush() {
  ClearState(BTK_STREAM_EOF);
  return btkOStream::Flush();
}

btkOStream& btkFileStream::Write(const void* bytes, int count) {
  ClearState(BTK_STREAM_EOF);
  return btkOStream::Write(bytes, count);
}

btkOStream& btkFileStream::Apply(btkOManip manipulator) {
  ClearState(BTK_STREAM_EOF);
  return btkOStream::Apply(manipulator);
}

// Clears the end-of-file state of this stream, not that of input.
btkOStream& btkFileStream::CopyFrom(btkIStream& input) {
  ClearState(BTK_STREAM_EOF);
  return btkOStream::CopyFrom(input);
}

btkOStream& btkFileStream::PutString(const btkString& value) {
  ClearState(BTK_STREAM_EOF);
  return btkOStream::PutString(value);
}

btkOStream& btkFileStream::PutText(const char* value) {
  ClearState(BTK_STREAM_EOF);
  return btkOStream::PutText(value);
}

btkOStream& btkFileStream::PutDouble(double value) {
  ClearState(BTK_STREAM_EOF);
  return btkOStream::PutDouble(value);
}

btkOStream& btkFileStream::PutShort(int16_t value) {
  ClearState(BTK_STREAM_EOF);
  return btkOStream::PutShort(value);
}

btkOStream& btkFileStream::PutByte(uint8_t value) {
  ClearState(BTK_STREAM_EOF);
  return btkOStream::PutByte(value);
}

btkOStream& btkFileStream::PutLong64(int64_t value) {
  ClearState(BTK_STREAM_EOF);
  return btkOStream::PutLong64(value);
}

btkOStream& btkFileStream::PutInt(int32_t value) {
  ClearState(BTK_STREAM_EOF);
  return btkOStream::PutInt(value);
}

btkOStream& btkFileStream::PutChar(char value) {
  ClearState(BTK_STREAM_EOF);
  return btkOStream::PutChar(value);
}
