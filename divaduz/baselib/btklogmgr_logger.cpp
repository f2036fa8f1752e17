// Loggers: names, getting them from the manager, binding them to streams
// with their creation and destruction lines, operations, record streams
// and retirement into the pool.
#include <new>

#include "baselib/btklogmgr.h"
#include "baselib/btklogstream.h"
#include "rtlcore/status.h"

namespace {

constexpr char kLetters[] = " EWIDT";

// A null part counts as empty text, so callers may pass a null note.
btkString join(const btkString& a, const char* b, const char* c = nullptr) {
  btkString text(a);
  text += b != nullptr ? b : "";
  if (c != nullptr) text += c;
  return text;
}

}  // namespace

char btk_log_level_letter(LogLevelT level) {
  if (level < BTK_LOG_DISABLED || level > BTK_LOG_TRACE) return ' ';
  // The index is shifted by one because the lowest accepted level stands just below zero: level 0
  // gives 'E' and level 4 gives 'T'.
  return kLetters[level + 1];
}

void btkLogger::OStream::Printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  VPrintf(format, args);
  va_end(args);
}

// Prefix "net" and name "http" give "net.http" with the separator at 3. Without a prefix the name
// stands alone and the separator is -1.
void btkLogger::SetNames(const char* prefix, const char* name) {
  prefix_ = prefix != nullptr ? prefix : "";
  if (prefix_.IsEmpty()) {
    full_name_ = name != nullptr ? name : "";
    separator_ = -1;
  } else {
    full_name_ = join(prefix_, ".", name);
    separator_ = prefix_.CharCount();
  }
}

// ---- getting a logger -------------------------------------------------------

btkLogger* btk_log_get_logger(const char* prefix, const char* name, const char* description, int* status) {
  btkLogGlobals* state = btk_log_globals();
  btkLogger* dummy = state->dummy_logger;
  // An error already in the status gives the dummy logger. Since BTK_E_ALREADY_EXISTS, set below,
  // is such a value too, a caller has to reset the status before reusing it.
  if (status != nullptr && *status != 0) return dummy;
  if (!btk_log_on()) return dummy;
  if (name == nullptr || *name == '\0') {
    if (status != nullptr) *status = BTK_E_INVALID_ARG;
    return dummy;
  }
  btkString full(prefix != nullptr ? prefix : "");
  if (!full.IsEmpty()) full += ".";
  full += name;

  // Held from the lookup to the insertion, so two threads that ask for the same new name get the
  // same logger.
  thrMutexLock lock(state->loggers_lock);
  btkImplLogger* logger = nullptr;
  if (state->loggers->Lookup(full.Text(), &logger) && logger != nullptr) {
    logger->AddRef();
    // Not a failure: the logger returned is usable and carries a reference for the caller.
    if (status != nullptr) *status = BTK_E_ALREADY_EXISTS;
    return logger;
  }
  btkLogTie* tie = nullptr;
  {
    thrMutexLock streams(state->streams_lock);
    tie = btk_log_find_tie(full.Text());
  }
  if (tie == nullptr) {
    if (status != nullptr) *status = BTK_E_OK;
    return dummy;
  }
  logger = nullptr;
  // Retired loggers are used again before a new one is made. Their reference count is zero while
  // they wait in the pool.
  if (!state->logger_pool->IsEmpty()) {
    logger = (*state->logger_pool)[state->logger_pool->Count() - 1];
    state->logger_pool->RemoveAt(state->logger_pool->Count() - 1);
  } else {
    logger = new btkImplLogger();
  }
  if (logger == nullptr) {
    if (status != nullptr) *status = BTK_E_NO_MEMORY;
    return dummy;
  }
  // Has to come before Bind, which may write the creation line with the names and description set
  // here.
  logger->Init(prefix, name, description);
  logger->Bind(tie->stream, "");
  // The name map, the logger-to-tie map and the tie's own list must agree. Release undoes all
  // three entries.
  state->loggers->Insert(logger->FullName().Text(), logger);
  state->logger_ties->Insert(logger, tie);
  tie->loggers.Append(logger);
  logger->AddRef();
  return logger;
}

// ---- the real logger --------------------------------------------------------

void btkImplLogger::Init(const char* prefix, const char* name, const char* description) {
  // A pooled logger still carries its former names and state, so each field is set anew.
  SetNames(prefix, name);
  description_ = description != nullptr ? description : "";
  text2_ = "";
  pending_ = 0;
  ops_.Clear();
}

// From "net.http", the sibling "ftp" is "net.ftp", while the child "ftp" is "net.http.ftp".
btkLogger* btkImplLogger::GetSiblingLogger(const char* name, const char* description, int* status) {
  return btk_log_get_logger(prefix_.Text(), name, description, status);
}

btkLogger* btkImplLogger::GetChildLogger(const char* name, const char* description, int* status) {
  return btk_log_get_logger(full_name_.Text(), name, description, status);
}

// Returns the logger's current stream, locked; the caller unlocks it. A logger without a stream
// yields the dummy stream, so the result can always be used.
btkLogStream* btkImplLogger::LockStream() {
  for (;;) {
    btkLogStream* stream = stream_.load();
    if (stream == nullptr) stream = btk_log_globals()->dummy_stream;
    stream->Lock();
    // The logger may have moved to another stream while this thread waited for the lock. Only if
    // the stream is still the same after locking does the lock protect this logger; otherwise the
    // loop tries again.
    btkLogStream* now = stream_.load();
    if (now == stream || (now == nullptr && stream == btk_log_globals()->dummy_stream)) return stream;
    stream->Unlock();
  }
}

// Writes a line about the logger itself: no area, and -1 so that no operation number follows the
// name. The caller holds the stream's lock.
void btkImplLogger::WriteSelfLine(const btk_timeb_t& stamp, char letter, const btkString& text) {
  btkLogStream* stream = stream_.load();
  if (stream != nullptr) stream->WriteLine(stamp, letter, "", full_name_.Text(), -1, text.Text());
}

void btkImplLogger::WriteCreationLine(const char* note) {
  WriteSelfLine(created_, 'X', join(description_, " created", note));
}

void btkImplLogger::Bind(btkLogStream* stream, const char* note) {
  stream->Lock();
  BindLocked(stream, note);
  stream->Unlock();
}

// The caller holds the lock of the stream, and the logger must have no stream at this point, since
// the old pointer is overwritten without a release.
void btkImplLogger::BindLocked(btkLogStream* stream, const char* note) {
  stream->AddRef();
  stream_.store(stream);
  stream->AddLogger(this);
  // Kept in a field so that a creation line written later still shows the time of binding.
  created_ = btk_log_now();
  // On such a stream the creation line waits until the logger has something to say. A logger that
  // arrives with open operations is not mute and is announced at once.
  if (stream->SuppressesMuteLoggers() && ops_.IsEmpty()) {
    pending_ = 1;
    return;
  }
  pending_ = 0;
  WriteCreationLine(note);
  // Operations still open are announced again on the new stream.
  for (int i = 0; i < ops_.Count(); ++i) WriteSelfLine(created_, 'S', join(ops_[i].name, " started (AUTO)"));
}

void btkImplLogger::Unbind(const char* note) {
  btkLogStream* stream = LockStream();
  // Does nothing when the logger has no stream; LockStream then returned the dummy, which is
  // simply unlocked again.
  UnbindLocked(note);
  stream->Unlock();
}

void btkImplLogger::UnbindLocked(const char* note) {
  btkLogStream* stream = stream_.load();
  if (stream == nullptr) return;
  // If the creation line never went out, the closing lines stay out too, and a mute logger leaves
  // no trace in the file.
  if (pending_ == 0) {
    const btk_timeb_t now = btk_log_now();
    for (int i = ops_.Count() - 1; i >= 0; --i) WriteSelfLine(now, 'F', join(ops_[i].name, " finished (AUTO)"));
    WriteSelfLine(btk_log_now(), 'Y', join(description_, " destroyed", note));
  }
  stream->RemoveLogger(this);
  stream_.store(nullptr);
  // Must follow the lines above, since the last release closes a file stream's file.
  stream->Release();
}

// At zero the logger is not deleted. It leaves the tables, writes its closing lines and goes into
// the pool.
int btkImplLogger::Release() {
  btkLogGlobals* state = btk_log_globals();
  thrMutexLock lock(state->loggers_lock);
  // Counted under loggers_lock: otherwise btk_log_get_logger could find the logger and hand it out
  // between the fall to zero and its removal from the map.
  const int count = DropRef();
  if (count > 0) return count;
  if (count < 0) {
    // Released once too often: it is retired already.
    AddRef();
    return 0;
  }
  btkImplLogger* registered = nullptr;
  // The entry is removed only if it is this very object, so a different logger under the same name
  // stays registered.
  if (state->loggers->Lookup(full_name_.Text(), &registered) && registered == this)
    state->loggers->RemoveKey(full_name_.Text());
  btkLogTie* tie = nullptr;
  if (state->logger_ties->Lookup(this, &tie) && tie != nullptr) {
    for (int i = 0; i < tie->loggers.Count(); ++i) {
      if (tie->loggers[i] == this) {
        tie->loggers.RemoveAt(i);
        break;
      }
    }
    state->logger_ties->RemoveKey(this);
  }
  // The file output in Unbind is done without loggers_lock, so other threads can get and release
  // loggers meanwhile.
  lock.Release();
  Unbind("");
  thrMutexLock pool(state->loggers_lock);
  // Comes last: once it is pooled, another thread may take the logger and initialise it.
  state->logger_pool->Append(this);
  return 0;
}

// Gives the key of this thread's newest operation on this logger, or -1, which WriteLine prints as
// no number. The key must also be in ops_, which is guarded by the stream's lock that Init holds
// around this call.
int btkImplLogger::CurrentOperationKey() {
  if (ops_.IsEmpty()) return -1;
  btkLogThreadRecord* record = btk_log_thread_record();
  if (record == nullptr) return -1;
  for (int i = record->ops.Count() - 1; i >= 0; --i) {
    if (record->ops[i].logger != this) continue;
    const int key = record->ops[i].key;
    for (int j = 0; j < ops_.Count(); ++j) {
      if (ops_[j].key == key) return key;
    }
    return -1;
  }
  return -1;
}

void btkImplLogger::BeginOperation(const char* name) {
  btkLogGlobals* state = btk_log_globals();
  const btk_timeb_t stamp = btk_log_now();
  // fetch_add returns the old value: with the counter at 6 the key is 7. One counter serves all
  // loggers, so keys do not repeat between them.
  const int key = state->next_key.fetch_add(1) + 1;
  btkLogStream* stream = LockStream();
  LogOp op;
  op.key = key;
  op.name = name != nullptr ? name : "";
  ops_.Append(op);
  // The delayed creation line has to stand before the first "started" line.
  if (pending_ != 0) {
    WriteCreationLine("");
    pending_ = 0;
  }
  btkLogThreadRecord* record = btk_log_thread_record();
  // The entry holds a reference, so the logger cannot retire while the operation is open. If the
  // entry could not be added, no reference is taken.
  if (record != nullptr && record->ops.Append(LogOpT{this, key})) AddRef();
  WriteSelfLine(stamp, 'S', join(op.name, " started"));
  stream->Unlock();
}

// Ends the calling thread's newest operation on this logger. Operations of other threads are not
// touched, and without an open one nothing happens.
void btkImplLogger::EndOperation() {
  const btk_timeb_t stamp = btk_log_now();
  btkLogThreadRecord* record = btk_log_thread_record();
  if (record == nullptr) return;
  int index = -1;
  for (int i = record->ops.Count() - 1; i >= 0; --i) {
    if (record->ops[i].logger == this) {
      index = i;
      break;
    }
  }
  if (index < 0) return;
  // Operations opened later end first, newest first.
  while (record->ops.Count() - 1 > index) {
    const int before = record->ops.Count();
    btkLogger* later = record->ops[before - 1].logger;
    later->EndOperation();
    // An entry its logger did not remove is dropped here, together with its reference, so that the
    // loop comes to an end.
    if (record->ops.Count() >= before) {
      record->ops.RemoveAt(before - 1);
      later->Release();
    }
  }
  // Read before the entry is removed, because the key is still needed to find the operation in
  // ops_.
  const int key = record->ops[index].key;
  record->ops.RemoveAt(index);

  btkLogStream* stream = LockStream();
  for (int i = ops_.Count() - 1; i >= 0; --i) {
    if (ops_[i].key != key) continue;
    WriteSelfLine(stamp, 'F', join(ops_[i].name, " finished"));
    ops_.RemoveAt(i);
    break;
  }
  stream->Unlock();
  // Gives back the reference from BeginOperation. It may retire the logger, so it comes after the
  // unlock and after the last use of the members.
  Release();
}

btkLogger::OStream* btkImplLogger::GetStream(btkLogArea* area, LogLevelT level) {
  btkLogGlobals* state = btk_log_globals();
  btkLogStream* current = stream_.load();
  // The cast gives null for a logger without a stream and for a stream of another kind. The caller
  // then gets the dummy, which must not be expected to produce a line.
  auto* stream = dynamic_cast<btkImplLogStream*>(current);
  if (stream == nullptr) return state->dummy_substream;

  btkImplLogSubStream* record = nullptr;
  {
    thrMutexLock lock(state->streams_lock);
    if (!state->substream_pool->IsEmpty()) {
      record = (*state->substream_pool)[state->substream_pool->Count() - 1];
      state->substream_pool->RemoveAt(state->substream_pool->Count() - 1);
    }
  }
  if (record == nullptr) record = new btkImplLogSubStream();
  if (record == nullptr) return state->dummy_substream;
  // On success the record holds references to the stream and the logger until it has been written.
  // A record that failed here is deleted and not pooled.
  if (!record->Init(stream, this, area != nullptr ? area : state->primary, level)) {
    delete record;
    return state->dummy_substream;
  }
  // Brings the count to one for the caller, whose Release writes the record.
  record->AddRef();

  if (pending_ != 0) {
    btkLogStream* locked = LockStream();
    // Tested again under the lock, so that of two threads with their first record only one writes
    // the creation line. The record's own lines come later, at its release.
    if (pending_ != 0) {
      WriteCreationLine("");
      pending_ = 0;
    }
    locked->Unlock();
  }
  return record;
}

// ---- the dummy logger -------------------------------------------------------

btkDummyLogger::btkDummyLogger() { SetNames("", "$AutoDummy$"); }

btkLogger* btkDummyLogger::GetSiblingLogger(const char*, const char*, int*) { return this; }

btkLogger* btkDummyLogger::GetChildLogger(const char*, const char*, int*) { return this; }

btkLogger::OStream* btkDummyLogger::GetStream(btkLogArea*, LogLevelT) { return btk_log_globals()->dummy_substream; }
