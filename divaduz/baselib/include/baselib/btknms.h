// The name-server client: checks that the name server of a host is there
// and asks it for the records of registered processes that match a pattern.
//
//   btkNMSClient client(nullptr);              // this machine
//   btkNMSRecord pattern(0);
//   pattern.SetKey("user", "anna");
//   btkNMSList* found = nullptr;
//   int count = 0;
//   if (btkNMSError* e = client.Query(pattern, &found, &count)) { ...; delete e; }
//   btk_nms_list_release(found);
//
// The server is at port VRQNMSPORT (1239 when unset or 0). Streams to this
// machine's server are pooled (at most 16) and reused. Replies are outside
// input: texts longer than 64 KiB, records of more than 4096 entries, more
// than 1024 records, more than 1 MiB in all and short replies are refused as
// errors (the connection is dropped), and the count handed out never
// exceeds the records in the list. A request has 10 seconds in all, its
// connect included, however slowly its reply trickles in.
#pragma once

#include <cstdint>

#include "baselib/btksockstream.h"
#include "baselib/btkstream.h"
#include "baselib/btkstring.h"
#include "btkstringmap.h"
#include "btkxarray.h"

constexpr int BTK_NMS_DEFAULT_PORT = 1239;
/// The process id that stands for this process in a new record.
constexpr int BTK_NMS_THIS_PROCESS = -7353;
constexpr int BTK_NMS_MAX_TEXT = 64 * 1024;
constexpr int BTK_NMS_MAX_ENTRIES = 4096;
constexpr int BTK_NMS_MAX_RECORDS = 1024;
constexpr int BTK_NMS_MAX_REPLY = 1024 * 1024;
constexpr int BTK_NMS_REQUEST_SECONDS = 10;
constexpr int BTK_NMS_POOL_SIZE = 16;
/// Requests.
constexpr int BTK_NMS_CHECK = 1;
constexpr int BTK_NMS_QUERY = 5;

/// Key and value texts of one registered process.
class btkNMSRecord : public btkStringMap<btkString> {
 public:
  /// BTK_NMS_THIS_PROCESS becomes this process's id; 0 and -1 mean none.
  explicit btkNMSRecord(int process_id = 0);

  void SetKey(const char* key, const char* value) { Insert(btkString(key), btkString(value)); }
  /// Null when the key is absent.
  const char* GetValue(const char* key);
  bool HasKey(const char* key) const { return Contains(key); }
  int ProcessId() const { return process_id_; }
  void SetProcessId(int id) { process_id_ = id; }

  /// "{", a "\t" key ": " value line per entry, with a process: an empty
  /// line and "Associated process, ID = <id>", then "}".
  void Dump(btkOStream& out);

 private:
  int32_t process_id_;
};

using btkNMSList = btkXArray<btkNMSRecord*>;
/// Deletes the records and the list (null is accepted).
void btk_nms_list_release(btkNMSList* list);

/// What went wrong, with the client's host and port.
class btkNMSError {
 public:
  btkNMSError(int status, const btkString& host, int port) : status_(status), host_(host), port_(port) {}

  int Status() const { return status_; }
  /// "ERROR: NMS client: " and the status's text.
  btkString Text() const;
  /// The text and a line end, flushed.
  void Print(btkOStream& out) const;

 private:
  int status_;
  btkString host_;
  int port_;
};

/// VRQNMSPORT as a decimal number; 1239 when unset or 0.
int btkNMSPort();

/// One client per search. Operations answer null on success, else a new
/// error the caller deletes.
class btkNMSClient {
 public:
  /// Null or this machine's name: the loopback address (and pooled streams).
  explicit btkNMSClient(const char* host);

  /// Request 1: null when the server answers status 0.
  btkNMSError* Check();
  /// Request 5: the matching records into a new list (*list, when list is
  /// given) and their number into *count.
  btkNMSError* Query(const btkNMSRecord& pattern, btkNMSList** list, int* count);

  const btkString& Host() const { return host_; }
  int Port() const { return port_; }
  bool IsLocal() const { return local_; }

 private:
  /// A stream for one request that must end by deadline (GetTickCount64 ms).
  btkSocketStream* Open(uint64_t deadline);
  void Done(btkSocketStream* stream);
  btkNMSError* Error(int status) const { return new btkNMSError(status, host_, port_); }

  int32_t port_;
  btkString host_;
  bool local_ = false;
};

/// Asks the name server of this machine, named by its computer name, for the
/// records that match pattern: their number, 0 when none match or the server
/// cannot be reached. *list (when given) receives them, null with 0; the
/// caller releases it with btk_nms_list_release.
int btk_nms_query_this_machine(const btkNMSRecord& pattern, btkNMSList** list);

/// The pool of streams to this machine's name server. Take answers the
/// first live pooled stream (dead ones are closed on the way) or null;
/// Return pools a stream without error while fewer than 16 are pooled and
/// closes it otherwise (false then).
btkSocketStream* btk_nms_pool_take();
bool btk_nms_pool_return(btkSocketStream* stream);
int btk_nms_pool_count();
/// Closes every pooled stream.
void btk_nms_pool_clear();
