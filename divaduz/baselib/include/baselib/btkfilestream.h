// The file buffer and the file stream.
//
// btkFileBuf is a stream buffer over a file handle with a cache window of
// its own. Binary mode (open-mode bit 32) hands the bytes through as they
// are. Text mode is the Windows C run time's text mode as this system reads
// it: a CR LF pair reads as LF (a CR not followed by LF stays), and a byte
// 1A ends the data of a file that is not a device; text is written as it
// is, so lines end in LF. Positions and sizes are 64-bit byte offsets of the
// file in both modes.
//
// btkFileStream is the input/output stream over a btkFileBuf. It chooses
// text or binary mode from its serializer (ASCII: text; binary, big-endian:
// binary) and reopens the file when the serializer changes. The launcher
// reads its start-up files line by line through it:
//
//   btkFileStream in;
//   if (in.OpenForRead(path, nullptr)) {          // ASCII, text mode
//     btkString line;
//     for (in.GetLine(line, '\n'); !in.HasError(); in.GetLine(line, '\n')) ...
//   }
#pragma once

#include <cstdint>
#include <string_view>
#include <typeinfo>

#include "baselib/btkprocess.h"
#include "baselib/btkserializer.h"
#include "baselib/btkstream.h"
#include "baselib/btkstring.h"
#include "plat/types.h"

/// Open-mode bits (the standard open modes' values).
constexpr int BTK_OPEN_IN = 1;
constexpr int BTK_OPEN_OUT = 2;
constexpr int BTK_OPEN_ATE = 4;     // seek to the end after opening
constexpr int BTK_OPEN_APPEND = 8;  // every write goes to the end; no truncation
constexpr int BTK_OPEN_TRUNC = 16;
constexpr int BTK_OPEN_BINARY = 32;

class btkFileBuf : public std::streambuf {
 public:
  /// Closed; with a size above 0 a cache of that size, owned.
  explicit btkFileBuf(int cache_size = 0);
  ~btkFileBuf() override;
  btkFileBuf(const btkFileBuf&) = delete;
  btkFileBuf& operator=(const btkFileBuf&) = delete;

  /// Releases the current cache (after writing out what it holds); uses
  /// the given one, not owned, when both are given.
  virtual void SetCache(char* cache, int size);
  /// Opens a file by its native name. Modes by (mode AND 27): 1 read an
  /// existing file; 2 or 18 write, created or emptied; 3 or 11 read and
  /// write, created when missing; 10 write (appending), created when
  /// missing; 19 read and write, created or emptied. False for any other
  /// combination or when the file cannot be opened.
  virtual bool Open(const char* name, int mode);
  /// A new file of its own, read and write, binary, in a directory only
  /// this user may enter; without name_out it is removed when closed.
  /// The mode becomes 35, or 43 with append.
  virtual bool OpenTemporary(bool append, btkString* name_out);
  /// Opens name again after a Close, in mode, without emptying it whatever
  /// the mode says, and moves to position.
  bool ReopenKeeping(const char* name, int mode, int64_t position);
  /// Writes out what the cache holds and closes the handle (when owned).
  /// True when both succeeded, and when not open.
  bool Close();
  /// Cuts or extends the file to new_size, then moves to restore (-1: the
  /// position before the call).
  virtual bool Truncate(int64_t new_size, int64_t restore = -1);

  bool IsOpen() const { return open_; }
  /// The open mode without the at-end and truncate bits; 0 when closed.
  int Mode() const { return mode_; }
  bool TextMode() const { return open_ && (mode_ & BTK_OPEN_BINARY) == 0; }
  /// The file handle, INVALID_HANDLE_VALUE when closed.
  HANDLE Handle() const { return handle_; }
  /// The current position as the stream sees it.
  int64_t Position() const;
  /// Text mode: the bytes up to the next LF of the get area (filled first
  /// when empty), consumed with the LF and handed out where they lie.
  /// False when the area holds no whole line: the caller reads it the
  /// ordinary way.
  bool TakeTextLine(std::string_view& line) {
    if (gptr() == egptr() && (!TextMode() || traits_type::eq_int_type(underflow(), traits_type::eof()))) return false;
    if (eback() != text_) return false;
    if (text_end_count_ < 0) ListTextLines();
    const auto from = static_cast<uint32_t>(gptr() - text_);
    // The next LF is the one after the last line taken, unless other
    // reads moved the position since.
    int32_t next = text_next_end_;
    if (text_ends_[next] < from || (next > 0 && text_ends_[next - 1] >= from)) [[unlikely]]
      next = NextLineEnd(from);
    const uint32_t stop = text_ends_[next];
    if (stop >= static_cast<uint32_t>(egptr() - text_)) return false;
    text_next_end_ = next + 1;
    line = std::string_view(text_ + from, stop - from);
    gbump(static_cast<int>(stop + 1 - from));
    return true;
  }

  /// Follows the last LF of a text run's list of LFs.
  static constexpr uint16_t kNoLineEnd = 0xFFFF;

  static void* operator new(size_t size) noexcept;
  static void operator delete(void* block);

 protected:
  int_type underflow() override;
  int_type overflow(int_type c) override;
  std::streamsize xsgetn(char* buffer, std::streamsize count) override;
  std::streamsize xsputn(const char* buffer, std::streamsize count) override;
  pos_type seekoff(off_type offset, std::ios_base::seekdir origin, std::ios_base::openmode which) override;
  pos_type seekpos(pos_type position, std::ios_base::openmode which) override;
  int sync() override;

  // The operations on the file itself.
  virtual int64_t RawRead(char* buffer, int64_t count);
  virtual int64_t RawWrite(const char* buffer, int64_t count);
  /// Origin 0 begin, 1 current, 2 end; the new position or -1.
  virtual int64_t RawSeek(int64_t offset, int origin);
  virtual bool RawFlush();
  virtual int64_t RawTell();
  virtual bool CloseFile();

 private:
  bool Finish(HANDLE handle, int mode, bool device);
  /// Unread bytes of the get area go back: the position is where the
  /// caller stands.
  void GiveBack();
  /// The file pointer to position (only when it is elsewhere).
  bool PlaceFilePointer(int64_t position);
  /// Writes the dirty range of the cache.
  bool FlushDirty();
  /// Binary reading through the cache.
  int64_t CachedRead(char* buffer, int64_t count);
  bool CachedWrite(const char* buffer, int64_t count);
  /// Text reading: the next run of translated bytes into the get area.
  bool FillText();
  /// Lists the places of the LFs of the get area.
  void ListTextLines();
  /// The index in text_ends_ of the first LF at or after from.
  int32_t NextLineEnd(uint32_t from) const;
  int64_t SeekTo(int64_t position);
  void ReleaseCache();

  HANDLE handle_;
  bool open_ = false;
  bool owns_handle_ = false;
  int mode_ = 0;
  bool device_ = false;         // a terminal or device: 1A does not end the data
  bool text_end_ = false;       // a 1A was met; reading ends until a seek
  int64_t position_ = 0;        // where the next byte is read or written (get area given back)
  int64_t file_pointer_ = -1;   // where the handle's pointer is; -1 unknown
  int64_t window_start_ = 0;    // file bytes held in the cache
  int64_t window_end_ = 0;
  int64_t dirty_start_ = 0;     // written bytes of the cache not yet in the file
  int64_t dirty_end_ = 0;
  int32_t cache_size_ = 0;
  char* cache_ = nullptr;
  bool owns_cache_ = false;
  char one_char_ = 0;           // binary mode's get area
  // Text mode's get area: translated bytes of the file range
  // [text_start_, position_), with the places where a CR was dropped, and
  // the places of its LFs (kNoLineEnd after the last; a count of -1 while
  // not listed) with the index of the one after the last line taken.
  char* text_ = nullptr;
  uint16_t* text_ends_ = nullptr;
  int32_t text_end_count_ = -1;
  int32_t text_next_end_ = 0;
  int32_t* text_dropped_ = nullptr;
  int32_t text_dropped_count_ = 0;
  int64_t text_start_ = 0;
  bool text_carry_cr_ = false;  // a CR read last, held back until its next byte is known
};

/// Also a stream a child process can take as its standard input, output or
/// error (btkProcess::Start): it answers with its file's handle.
class btkFileStream : public btkIOStream, public btkProcess::IStream, public btkProcess::OStream {
 public:
  btkFileStream();
  ~btkFileStream() override;

  /// Opens name with mode; the serializer (null: the process-wide ASCII
  /// serializer) decides text or binary mode. False, with the stream
  /// unchanged, when the file cannot be opened.
  bool Open(const char* name, int mode, btkIOSerializer* serializer);
  bool OpenForRead(const char* name, btkIOSerializer* serializer) { return Open(name, 1, serializer); }
  bool OpenForUpdate(const char* name, btkIOSerializer* serializer) { return Open(name, 11, serializer); }
  bool OpenForRewrite(const char* name, btkIOSerializer* serializer) { return Open(name, 19, serializer); }

  bool CloseImpl() override;
  /// Reopens the file in the serializer's mode when it differs (not for
  /// the name "$dummy"). What was written stays, and so does the position.
  void SerializerChanged(btkIOSerializer* serializer) override;

  /// Called after a successful open; its answer is the open's. True here.
  virtual bool AfterOpen(const char* name, int mode, btkIOSerializer* serializer);
  /// The buffer of each open: a btkFileBuf with a 4096-byte cache.
  virtual btkFileBuf* NewBuffer();

  /// btkIStream::GetLineView, with LF-ended lines of a text file under the
  /// ASCII serializer found through the buffer's index of its LFs.
  bool GetLineView(std::string_view& line, char delimiter = '\n') {
    if (TakeIndexedLine(line, delimiter)) return true;
    return btkIStream::GetLineView(line, delimiter);
  }
  /// btkIStream::GetLine, the same lines copied out.
  [[gnu::always_inline]] void GetLine(btkString& value, char delimiter = '\n') {
    std::string_view line;
    if (TakeIndexedLine(line, delimiter)) {
      // The buffer's run is followed by room for the padded copy.
      value.AssignPadded(line.data(), static_cast<int>(line.size()));
      return;
    }
    btkIStream::GetLine(value, delimiter);
  }

  /// The handle a child process can take as its standard input: the
  /// file's while open for input, else the extra handle.
  HANDLE InputHandle() const override;
  /// As its standard output or error: the file's while open for output.
  HANDLE OutputHandle() const override;

  // Writing first clears the end-of-data bit, so a stream read to its end
  // can be written.
  btkOStream& Flush() override;
  btkOStream& Write(const void* bytes, int count) override;
  btkOStream& Apply(btkOManip manipulator) override;
  btkOStream& CopyFrom(btkIStream& input) override;
  btkOStream& PutString(const btkString& value) override;
  btkOStream& PutText(const char* value) override;
  btkOStream& PutDouble(double value) override;
  btkOStream& PutShort(int16_t value) override;
  btkOStream& PutByte(uint8_t value) override;
  btkOStream& PutLong64(int64_t value) override;
  btkOStream& PutInt(int32_t value) override;
  btkOStream& PutChar(char value) override;

  int Mode() const { return mode_; }
  const btkString& Name() const { return name_; }
  btkFileBuf* Buffer() const { return buffer_; }
  /// A handle the stream releases on close (a caller attaches it).
  void SetExtraHandle(HANDLE handle) { extra_handle_ = handle; }

 private:
  [[gnu::always_inline]] bool TakeIndexedLine(std::string_view& line, char delimiter) {
    return delimiter == '\n' && state_ == 0 && buffer_ != nullptr && in_ == buffer_ && serializer_ != nullptr &&
           (serializer_ == ascii_ || typeid(*serializer_) == typeid(btkAsciiSerializer)) && buffer_->TakeTextLine(line);
  }

  int mode_ = 0;
  HANDLE extra_handle_;
  btkString name_;
  btkFileBuf* buffer_ = nullptr;
  // The process-wide ASCII serializer, which lives as long as the process:
  // the usual serializer is known without looking at its type.
  btkIOSerializer* ascii_ = nullptr;
};
