// Log streams: the line writer, the numbered files of a file log stream
// with their configuration header, and the record streams that collect a
// record's text and write it as lines.
#include <cstring>
#include <new>

#include "baselib/btkfsinfo.h"
#include "baselib/btklogconfig.h"
#include "baselib/btklogmgr.h"
#include "baselib/btklogstream.h"
#include "baselib/procutil.h"
#include "plat/thread.h"
#include "rtlcore/print.h"
#include "rtlcore/rtlcore.h"
#include "rtlcore/status.h"

namespace {

constexpr int kRecordChunk = 1024;

// A line built in place: on the stack up to its first 1024 bytes, on the
// heap beyond.
class LineText {
 public:
  LineText() = default;
  // The text is on the heap only after Reserve has moved it; the local array must not be freed.
  ~LineText() {
    if (text_ != local_) btk_free(text_);
  }
  // text_ may point into the object itself, so a plain copy would point into the other object's
  // array.
  LineText(const LineText&) = delete;
  LineText& operator=(const LineText&) = delete;

  void Add(const char* text, size_t n) {
    // If memory runs out, this piece is left out as a whole, and the line so far stays usable.
    if (!Reserve(n)) return;
    std::memcpy(text_ + length_, text, n);
    length_ += n;
  }
  void Add(const char* text) { Add(text, std::strlen(text)); }
  void Add(char c) { Add(&c, 1); }
  bool Empty() const { return length_ == 0; }
  const char* Text() const { return text_; }
  size_t Length() const { return length_; }

 private:
  // Doubles until the text fits: with 1000 bytes used and 1100 more to add, 2048 is too small for
  // 2100, so the capacity becomes 4096.
  bool Reserve(size_t n) {
    if (length_ + n <= capacity_) return true;
    size_t capacity = capacity_ * 2;
    while (capacity < length_ + n) capacity *= 2;
    auto* bigger = static_cast<char*>(btk_alloc(capacity));
    if (bigger == nullptr) return false;
    // Copied before the old block is freed, and the members change only afterwards, so a failed
    // allocation leaves the line as it was.
    std::memcpy(bigger, text_, length_);
    if (text_ != local_) btk_free(text_);
    text_ = bigger;
    capacity_ = capacity;
    return true;
  }

  char local_[1024];
  char* text_ = local_;
  size_t length_ = 0;
  size_t capacity_ = sizeof local_;
};

}  // namespace

btkString btk_log_stream_path(const char* directory, const char* base_name) {
  if (directory == nullptr || *directory == '\0') return btkString(base_name);
  return btkString(btkFSEntry::MakeChild(btkFSEntry(directory), base_name).NativeText());
}

// ---- the line writer --------------------------------------------------------

void btkImplLogStream::WriteLine(const btk_timeb_t& stamp, char letter, const char* area, const char* identity,
                                 int key, const char* message) {
  // The cached date and zone follow the clock at the time of writing, while the time column shows
  // the stamp that was passed in. Callers hold the stream's lock, which also protects the format
  // changed here.
  const int64_t now = btk_time(nullptr);
  if (now >= format_.nextRefresh) {
    format_.ComputeRefreshTime(now);
    format_.ComputeZoneText(now);
    format_.ComputeDateText(now);
  }
  const uint32_t columns = format_.columns;
  const char* separator = format_.separator.Text();
  LineText line;
  if (columns & BTK_LOG_COL_DATE) line.Add(format_.dateText.Text());
  if (columns & BTK_LOG_COL_TIME) {
    char time_text[128];
    const int n = format_.FormatTime(stamp.time, stamp.millitm, time_text, sizeof time_text);
    // The joiner stands only between a date and a time, never in front of a time alone.
    if (!line.Empty() && format_.joiner != '\0') line.Add(format_.joiner);
    line.Add(time_text, static_cast<size_t>(n));
    // The zone belongs to the time and is not printed when the time column is off.
    if (columns & BTK_LOG_COL_TZ) line.Add(format_.useLocalTime != 0 ? format_.zoneText.Text() : "Z");
  }
  if (!line.Empty()) line.Add(separator);
  char number[32];
  if (columns & BTK_LOG_COL_MSGTYPE) {
    line.Add(letter);
    line.Add(separator);
  }
  if (columns & BTK_LOG_COL_PID) {
    // At least four hexadecimal digits: process 255 gives "P00ff", and larger numbers simply take
    // more.
    line.Add(number, static_cast<size_t>(btk_snprintf(number, sizeof number, "P%04x", btk_process_id())));
    line.Add(separator);
  }
  if (columns & BTK_LOG_COL_TID) {
    line.Add(number, static_cast<size_t>(btk_snprintf(number, sizeof number, "T%04x", GetCurrentThreadId())));
    line.Add(separator);
  }
  if (columns & BTK_LOG_COL_LOGID) {
    line.Add(identity != nullptr ? identity : "");
    // With key 7 the logger "net.http" appears as "net.http.7".
    if (key != -1) line.Add(number, static_cast<size_t>(btk_snprintf(number, sizeof number, ".%d", key)));
    line.Add(separator);
  }
  if ((columns & BTK_LOG_COL_AREA) && area != nullptr && *area != '\0') {
    line.Add(area);
    line.Add(": ");
  }
  // The message is written whatever the MESSAGE column says.
  line.Add(message != nullptr ? message : "");
  line.Add('\n');

  // For a file stream the first call creates the file and writes its header through this same
  // method. The pending line is complete in its own buffer by then and follows the header.
  btkOStream* out = OutputStream();
  if (out == nullptr) return;
  out->Write(line.Text(), static_cast<int>(line.Length()));
  // Flushed after each line, so finished lines do not wait in the stream's own buffer.
  out->Flush();
}

void btkImplLogStream::AddLogger(btkImplLogger* logger) {
  // BindLocked calls this with the lock already held, so the lock has to allow nesting within one
  // thread.
  Lock();
  loggers_.Append(logger);
  Unlock();
}

void btkImplLogStream::RemoveLogger(btkImplLogger* logger) {
  Lock();
  for (int i = 0; i < loggers_.Count(); ++i) {
    if (loggers_[i] == logger) {
      loggers_.RemoveAt(i);
      break;
    }
  }
  Unlock();
}

// ---- the file log stream ----------------------------------------------------

btkFileLogStream::btkFileLogStream(const char* directory, const char* file_name, const btkLogLineFormat& format,
                                   int* status)
    : btkImplLogStream(format) {
  // A constructor has no return value, so the result goes out through the pointer. After a failure
  // the caller is expected to delete the object.
  const int result = Open(directory, file_name, format);
  if (status != nullptr) *status = result;
}

btkFileLogStream::~btkFileLogStream() { Close(); }

// Checks or creates the directory and remembers the names. No file is opened here, so a stream
// that never gets a line leaves no empty file.
int btkFileLogStream::Open(const char* directory, const char* file_name, const btkLogLineFormat& format) {
  btkFSEntry dir(directory != nullptr ? directory : "");
  if (dir.IsEmpty()) dir.SetPath(".");
  if (dir.Exists()) {
    // An existing file is no directory to write numbered files into.
    if (!dir.IsDirectory() || !dir.IsWritable()) return BTK_E_READ_ONLY_LOCATION;
  } else {
    btkString ancestor = dir.FindExistingAncestor();
    // Nothing of a relative path exists: it lies in the current directory.
    if (ancestor.IsEmpty() && !dir.IsAbsolute()) ancestor = ".";
    // The nearest existing directory decides whether the missing ones can be created, and it is
    // tested before anything is made on disk.
    if (ancestor.IsEmpty() || !btkFSEntry(ancestor).IsWritable()) return BTK_E_READ_ONLY_LOCATION;
    if (!dir.CreateDirectory(true)) return BTK_E_ERROR;
  }
  const btkString base = btk_log_stream_base_name(file_name);
  // Comes after all checks, so a failed Open leaves the stream with its old file and names.
  Close();
  directory_ = dir;
  base_ = base;
  path_ = btk_log_stream_path(directory, base.Text());
  format_ = format;
  return BTK_E_OK;
}

// May be called repeatedly. The names stay, so a later line opens a new file with the next number.
void btkFileLogStream::Close() {
  Lock();
  if (out_ != nullptr) {
    out_->Flush();
    delete out_;
    out_ = nullptr;
    file_name_ = "";
  }
  Unlock();
}

int btkFileLogStream::Release() {
  // Loggers and ties each hold a reference, so the count reaches zero when nobody writes here any
  // more. A release too many is put back to zero.
  const int count = DropRef();
  if (count > 0) return count;
  if (count < 0) {
    AddRef();
    return 0;
  }
  // Closed, not deleted: the stream stays registered under its path.
  Lock();
  // Asked again under the lock, because another thread may have taken a reference since the count
  // fell to zero, and its file must stay open.
  if (GetRefCount() == 0) Close();
  Unlock();
  return 0;
}

// Returns the open file, or creates the next numbered one on the first line. Null means that the
// file could not be opened and the line is lost.
btkOStream* btkFileLogStream::OutputStream() {
  Lock();
  if (out_ != nullptr) {
    Unlock();
    return out_;
  }
  // The next number after the highest one present, so that no older file
  // is ever overwritten.
  btkFSList list(directory_);
  const int stem = base_.Length();
  for (int i = 0; i < list.Count(); ++i) {
    btkString name = list.GetAt(i)->GetName();
    // A name must be the base, a dot and at least one more character. For the base "run",
    // "runner.9" fails this test, "run.old" fails the number test below, and with "run.1" and
    // "run.7" present the next file is "run.8".
    if (name.Length() <= stem + 1 || std::strncmp(name.Text(), base_.Text(), static_cast<size_t>(stem)) != 0 ||
        name.Text()[stem] != '.')
      continue;
    int number = 0;
    // The last number used is kept in the object, so numbers do not go back even if files were
    // deleted in between.
    if (btk_log_decimal(name.Text() + stem + 1, &number) && number > last_number_) last_number_ = number;
  }
  ++last_number_;
  btkString file_name;
  btk_string_format(file_name, "%s.%d", path_.Text(), last_number_);
  auto* out = new btkFileStream();
  if (out == nullptr) {
    Unlock();
    return nullptr;
  }
  if (!out->OpenForRewrite(file_name.Text(), nullptr)) {
    delete out;
    Unlock();
    return nullptr;
  }
  // Must be set before WriteHeader, whose lines come back through OutputStream. With out_ still
  // null each of them would open another file.
  out_ = out;
  file_name_ = file_name;
  WriteHeader();
  Unlock();
  return out_;
}

void btkFileLogStream::WriteHeader() {
  auto* snapshot = new btkLogMemConfig();
  // Without a snapshot the file only lacks its header; logging goes on.
  if (snapshot == nullptr) return;
  snapshot->AddRef();
  btkPropIter* iter = snapshot->NewIterator();
  if (iter != nullptr) {
    iter->AddRef();
    for (iter->First(); !iter->AtEnd(); iter->Next()) {
      const char* key = *static_cast<const char**>(iter->Key());
      btkString text;
      // A key that cannot be formatted is skipped, and the others still appear.
      if (snapshot->Format(key, &text) != BTK_E_OK) continue;
      // One line per line of the text (a list gives several).
      const char* p = text.Text();
      // "a\nb" gives two lines. A line break at the very end adds no empty line, because the loop
      // stops at the terminator.
      while (*p != '\0') {
        const char* end = std::strchr(p, '\n');
        btkString line_text = end != nullptr ? btkString(p, static_cast<int>(end - p)) : btkString(p);
        WriteLine(btk_log_now(), 'C', "$generic", "$default", -1, line_text.Text());
        if (end == nullptr) break;
        p = end + 1;
      }
    }
    iter->Release();
  }
  snapshot->Release();
}

// ---- record streams ---------------------------------------------------------

void btkLogRecordBuf::Rewind() {
  // The first chunk stays for the next record; the rest goes back.
  if (Array().Slots() > 1) Array().FreeRange(1, Array().Slots() - 1);
  SetEnd(0);
  ResetPositions();
}

btkImplLogSubStream::btkImplLogSubStream() {
  auto* buffer = new btkLogRecordBuf();
  if (buffer == nullptr) return;
  // On failure buffer_ is not set. Init then refuses the object, and GetStream hands out the dummy
  // instead.
  if (buffer->Init(kRecordChunk, 0) == nullptr) {
    delete buffer;
    return;
  }
  buffer_ = buffer;
  Attach(buffer_, btk_ascii_serializer());
}

btkImplLogSubStream::~btkImplLogSubStream() {
  // Both are null once a record has been written, so this matters only for a record destroyed
  // before that.
  if (stream_ != nullptr) stream_->Release();
  if (logger_ != nullptr) logger_->Release();
}

bool btkImplLogSubStream::Init(btkImplLogStream* stream, btkImplLogger* logger, btkLogArea* area, LogLevelT level) {
  if (buffer_ == nullptr || stream == nullptr || logger == nullptr) return false;
  stream->AddRef();
  logger->AddRef();
  stream_ = stream;
  logger_ = logger;
  area_ = area;
  level_ = level;
  identity_ = logger->FullName();
  // CurrentOperationKey reads the logger's operations, which change under the stream's lock.
  stream->Lock();
  key_ = logger->CurrentOperationKey();
  stream->Unlock();
  // Taken when the record is begun, so its first line shows that time even if the text is finished
  // much later.
  stamp_ = btk_log_now();
  return true;
}

void btkImplLogSubStream::VPrintf(const char* format, va_list args) {
  if (format == nullptr) format = "";
  char small[512];
  va_list again;
  // The first formatting uses up args, and a text that does not fit needs a second pass over the
  // same arguments.
  va_copy(again, args);
  const int n = btk_vsnprintf(small, sizeof small, format, args);
  if (n < 0) {
    va_end(again);
    return;
  }
  // n does not count the terminator: 511 characters fit into the small buffer and 512 do not. Up
  // to 2047 the second buffer serves, and from 2048 on the heap.
  if (static_cast<size_t>(n) < sizeof small) {
    Write(small, n);
  } else {
    char medium[2048];
    char* text = static_cast<size_t>(n) < sizeof medium ? medium : static_cast<char*>(btk_alloc(static_cast<size_t>(n) + 1));
    // Without memory the text is dropped, and only the line break below is written.
    if (text != nullptr) {
      btk_vsnprintf(text, static_cast<size_t>(n) + 1, format, again);
      Write(text, n);
      if (text != medium) btk_free(text);
    }
  }
  va_end(again);
  Write("\n", 1);
}

int btkImplLogSubStream::Release() {
  const int count = DropRef();
  if (count > 0) return count;
  if (count < 0) {
    AddRef();
    return 0;
  }
  // The last release is what writes the record. Until then its text only collects in the buffer.
  WriteRecord();
  return 0;
}

void btkImplLogSubStream::WriteRecord() {
  btkImplLogStream* stream = stream_;
  btkImplLogger* logger = logger_;
  if (stream != nullptr) {
    // Moves text still held by the stream into the buffer, where GetLine can read it.
    Flush();
    const char letter = btk_log_level_letter(level_);
    const char* area = area_ != nullptr ? area_->name.Text() : "";
    btk_timeb_t stamp = stamp_;
    btkString line;
    // Held over all lines, so that a record of several lines is not mixed with lines of other
    // threads.
    stream->Lock();
    // A record of several lines carries its creation time on the first only.
    for (GetLine(line, '\n'); !HasError(); GetLine(line, '\n')) {
      stream->WriteLine(stamp, letter, area, identity_.Text(), key_, line.Text());
      stamp = btk_log_now();
    }
    stream->Unlock();
  }
  // Cleared before the references are dropped, because a pooled record is destroyed later and its
  // destructor would release them a second time.
  stream_ = nullptr;
  logger_ = nullptr;
  area_ = nullptr;
  if (stream != nullptr) stream->Release();
  if (logger != nullptr) logger->Release();
  // Emptied for the next record, and back into the pool.
  buffer_->Rewind();
  Attach(buffer_, btk_ascii_serializer());
  btkLogGlobals* state = btk_log_globals();
  // Without a pool nobody can take the object back, so it deletes itself.
  if (state->substream_pool == nullptr) {
    delete this;
    return;
  }
  thrMutexLock lock(state->streams_lock);
  // Once it is in the pool and the lock is free, another thread may take the record, so nothing
  // after a successful Append may touch its members.
  if (!state->substream_pool->Append(this)) {
    lock.Release();
    delete this;
  }
}

btkDummyLogSubStream::btkDummyLogSubStream() = default;
