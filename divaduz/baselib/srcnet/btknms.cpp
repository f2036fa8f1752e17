// The name-server client: requests, replies, errors and the stream pool.
#include "baselib/btknms.h"

#include "baselib/btknetaddr.h"
#include "baselib/procutil.h"
#include "baselib/sysinfo.h"
#include "baselib/thr.h"
#include "plat/process.h"
#include "plat/sysinfo.h"
#include "plat/time.h"
#include "rtlcore/wrappers.h"

namespace {

constexpr int kInternalError = 1;

const char* status_text(int status) {
  switch (status) {
    case 3: return "the request is not recognized.";
    case 4: return "this record already exist(s) in the NameServer database.";
    case 5: return "could not find a matching record in the NameServer database.";
    case 6: return "you are not authorized to perform this request.";
    case 7: return "requested application is not found.";
    case 8: return "requested service is not registered.";
    case 9: return "service with requested id is not running.";
    case 10: return "attempt to launch requested application failed.";
    case 11: return "using remote services is switched off";
    case 12: return "unknown or non-implemented command";
    case 13: return "too many service instances already running";
    default: return "internal error occured.";
  }
}

// ---- the pool ---------------------------------------------------------------

struct Pool {
  btkSocketStream* streams[BTK_NMS_POOL_SIZE] = {};
  int count = 0;
};

Pool& pool() {
  static Pool* p = new Pool();
  return *p;
}

class PoolLock {
 public:
  PoolLock() { thr_global_lock(); }
  ~PoolLock() { thr_global_unlock(); }
  PoolLock(const PoolLock&) = delete;
  PoolLock& operator=(const PoolLock&) = delete;
};

// An idle pooled stream has nothing to read: readable means the server
// closed it (or sent what nobody asked for).
bool looks_alive(btkSocketStream* stream) {
  return !stream->Failed() && stream->Socket() != nullptr && !btk_socket_readable(stream->Socket()->Handle());
}

// ---- the wire ---------------------------------------------------------------

void put_text(btkSocketStream& s, const btkString& text) {
  s.PutInt(text.Length());
  s.PutString(text);
}

void put_record(btkSocketStream& s, btkNMSRecord& record) {
  s.PutInt(record.ProcessId());
  s.PutInt(record.Count());
  for (int i = 0; i < record.Count(); ++i) {
    put_text(s, record.KeyAt(i));
    put_text(s, record.ValueAt(i));
  }
}

bool get_int(btkSocketStream& s, int32_t& value) {
  int32_t v = 0;
  s.GetInt(v);
  if (s.HasError()) return false;
  value = v;
  return true;
}

// A text sent as its length and then as a counted string: both lengths
// must agree and stay within the bounds (one text's, and what is left of the
// reply's) before anything is read.
bool get_text(btkSocketStream& s, btkString& out, int& budget) {
  int32_t length, counted;
  if (!get_int(s, length) || length < 0 || length > BTK_NMS_MAX_TEXT) return false;
  if (!get_int(s, counted) || counted != length) return false;
  budget -= 8;
  if (length > budget) return false;
  budget -= length;
  btkString text;
  if (length > 0) {
    text.Resize(length);
    if (s.Read(text.Buffer(), length) != length || s.HasError()) return false;
  } else {
    text = "";
  }
  out = std::move(text);
  return true;
}

bool get_record(btkSocketStream& s, btkNMSRecord& record, int& budget) {
  int32_t pid, entries;
  if (!get_int(s, pid) || !get_int(s, entries) || entries < 0 || entries > BTK_NMS_MAX_ENTRIES) return false;
  budget -= 8;
  if (budget < 0) return false;
  record.SetProcessId(pid);
  for (int i = 0; i < entries; ++i) {
    btkString key, value;
    if (!get_text(s, key, budget) || !get_text(s, value, budget)) return false;
    record.Insert(key, value);
  }
  return true;
}

// One deadline for the whole request, the connect included: a server whose
// backlog is full, or that trickles its reply a byte at a time, holds the
// client no longer than one that is silent.
uint64_t request_deadline() { return GetTickCount64() + uint64_t{BTK_NMS_REQUEST_SECONDS} * 1000; }

btkTimeVal time_left(uint64_t deadline) {
  const uint64_t now = GetTickCount64();
  const uint64_t left = deadline > now ? deadline - now : 0;
  return btkTimeVal{static_cast<int32_t>(left / 1000), static_cast<int32_t>(left % 1000 * 1000)};
}

void send_header(btkSocketStream& s, int request) {
  const char header[5] = {64, 0, 0, 0, static_cast<char>(request)};
  s.Write(header, 5);
}

// The status byte; false when it could not be read.
bool get_status(btkSocketStream& s, int& status) {
  uint8_t byte = 0;
  if (s.Read(&byte, 1) != 1 || s.HasError()) return false;
  status = byte;
  return true;
}

bool is_this_machine(const char* host) {
  // The system's own name first: it needs no look-up in the name service.
  char full[1025];
  if (btk_gethostname(full, sizeof full) == 0) {
    full[sizeof full - 1] = 0;
    if (btk_stricmp(host, full) == 0) return true;
  }
  btkString name;
  return btk_host_short_name(name) && btk_stricmp(host, name.Text()) == 0;
}

}  // namespace

// ---- records ----------------------------------------------------------------

btkNMSRecord::btkNMSRecord(int process_id)
    : process_id_(process_id == BTK_NMS_THIS_PROCESS ? static_cast<int>(GetCurrentProcessId()) : process_id) {}

const char* btkNMSRecord::GetValue(const char* key) {
  btkString* value = Get(key);
  return value != nullptr ? value->Text() : nullptr;
}

void btkNMSRecord::Dump(btkOStream& out) {
  out.PutText("{\n");
  for (int i = 0; i < Count(); ++i) {
    out.PutText("\t");
    out.PutString(KeyAt(i));
    out.PutText(": ");
    out.PutString(ValueAt(i));
    out.PutText("\n");
  }
  if (process_id_ != 0 && process_id_ != -1) {
    out.PutText("\nAssociated process, ID = ");
    out.PutString(btkString::FromInt(process_id_));
    out.PutText("\n");
  }
  out.PutText("}\n");
}

void btk_nms_list_release(btkNMSList* list) {
  if (list == nullptr) return;
  for (int i = 0; i < list->Count(); ++i) delete (*list)[i];
  delete list;
}

// ---- errors -----------------------------------------------------------------

btkString btkNMSError::Text() const {
  btkString text("ERROR: NMS client: ");
  if (status_ == 2) {
    text += "could not connect to the Name Server. (host ";
    text += host_;
    text += ", port ";
    text += btkString::FromInt(port_);
    text += ")";
  } else {
    text += status_text(status_);
  }
  return text;
}

void btkNMSError::Print(btkOStream& out) const {
  out.PutString(Text());
  out.PutText("\n");
  out.Flush();
}

// ---- the client -------------------------------------------------------------

int btkNMSPort() {
  const char* text = nullptr;
  int port = 0;
  if (!btk_getenv_value("VRQNMSPORT", &text) || !btkString(text).ToInt(&port) || port == 0)
    return BTK_NMS_DEFAULT_PORT;
  return port;
}

btkNMSClient::btkNMSClient(const char* host) : port_(btkNMSPort()) {
  if (host == nullptr || is_this_machine(host)) {
    host_ = btk_ipv6_only() ? "::1" : "127.0.0.1";
    local_ = true;
  } else {
    host_ = host;
  }
}

btkSocketStream* btkNMSClient::Open(uint64_t deadline) {
  btkSocketStream* stream = local_ ? btk_nms_pool_take() : nullptr;
  if (stream == nullptr) {
    stream = new btkSocketStream();
    // The address is given as host and port, so an IPv6 loopback is not cut at a ':'.
    if (!btk_socket_stream_connect(stream, btkNetAddress(port_, host_.Text()), time_left(deadline))) {
      delete stream;
      return nullptr;
    }
    stream->SetTimeout(BTK_NMS_REQUEST_SECONDS, 0);
  }
  stream->Buffer()->SetReadDeadline(deadline);
  return stream;
}

void btkNMSClient::Done(btkSocketStream* stream) {
  if (local_ && btk_nms_pool_return(stream)) return;
  if (!local_) delete stream;
}

btkNMSError* btkNMSClient::Check() {
  btkSocketStream* stream = Open(request_deadline());
  if (stream == nullptr) return Error(2);
  send_header(*stream, BTK_NMS_CHECK);
  stream->Flush();
  int status = kInternalError;
  get_status(*stream, status);
  Done(stream);
  return status == 0 ? nullptr : Error(status);
}

btkNMSError* btkNMSClient::Query(const btkNMSRecord& pattern, btkNMSList** list, int* count) {
  if (count != nullptr) *count = 0;
  if (list != nullptr) *list = nullptr;
  btkSocketStream* stream = Open(request_deadline());
  if (stream == nullptr) return Error(2);
  send_header(*stream, BTK_NMS_QUERY);
  put_record(*stream, const_cast<btkNMSRecord&>(pattern));
  stream->Flush();
  int status = 5;
  get_status(*stream, status);
  if (status != 0) {
    Done(stream);
    return Error(status);
  }
  int32_t announced = 0;
  bool complete = get_int(*stream, announced) && announced >= 0 && announced <= BTK_NMS_MAX_RECORDS;
  auto* found = new btkNMSList();
  int budget = BTK_NMS_MAX_REPLY;
  // The list grows as records arrive: the announced count sizes nothing.
  for (int i = 0; complete && i < announced; ++i) {
    auto* record = new btkNMSRecord(0);
    if (!get_record(*stream, *record, budget)) {
      delete record;
      complete = false;
      break;
    }
    found->Append(record);
  }
  // A reply cut short or refused leaves the stream out of step: it is never
  // reused, and the server's connection is dropped.
  if (!complete) stream->SetState(BTK_STREAM_FORMAT);
  Done(stream);
  if (count != nullptr) *count = found->Count();
  if (list != nullptr)
    *list = found;
  else
    btk_nms_list_release(found);
  return complete ? nullptr : Error(kInternalError);
}

int btk_nms_query_this_machine(const btkNMSRecord& pattern, btkNMSList** list) {
  if (list != nullptr) *list = nullptr;
  char host[260] = {};
  DWORD size = sizeof host;
  if (!GetComputerNameA(host, &size)) host[0] = 0;
  btkNMSClient client(host[0] != 0 ? host : nullptr);
  btkNMSError* e = client.Check();
  int count = 0;
  if (e == nullptr) e = client.Query(pattern, list, &count);
  if (e == nullptr) return count;
  delete e;
  if (list != nullptr) {
    btk_nms_list_release(*list);
    *list = nullptr;
  }
  return 0;
}

// ---- the pool ---------------------------------------------------------------

btkSocketStream* btk_nms_pool_take() {
  for (;;) {
    btkSocketStream* stream = nullptr;
    {
      PoolLock lock;
      Pool& p = pool();
      if (p.count == 0) return nullptr;
      stream = p.streams[0];
      for (int i = 1; i < p.count; ++i) p.streams[i - 1] = p.streams[i];
      p.streams[--p.count] = nullptr;
    }
    if (looks_alive(stream)) return stream;
    delete stream;
  }
}

bool btk_nms_pool_return(btkSocketStream* stream) {
  if (stream == nullptr) return false;
  if (!stream->Failed()) {
    PoolLock lock;
    Pool& p = pool();
    if (p.count < BTK_NMS_POOL_SIZE) {
      p.streams[p.count++] = stream;
      return true;
    }
  }
  delete stream;
  return false;
}

int btk_nms_pool_count() {
  PoolLock lock;
  return pool().count;
}

void btk_nms_pool_clear() {
  for (;;) {
    btkSocketStream* stream = nullptr;
    {
      PoolLock lock;
      Pool& p = pool();
      if (p.count == 0) return;
      stream = p.streams[--p.count];
      p.streams[p.count] = nullptr;
    }
    delete stream;
  }
}
