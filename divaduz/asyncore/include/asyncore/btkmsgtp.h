// The message transport's small objects: the message (the bytes of one
// user message), the peer (one endpoint, named by its URL
// "mtp://device/instance/endpoint", with the connection points at which it
// can be reached) and the envelope that carries a message between two
// peers.
//
// Records travel big-endian: int16, int32, an int64 as two int32 (high
// first), a text as an int32 byte count and its bytes.
//
//   btkMsgEnvelope* e = new btkMsgEnvelope();
//   e->SetSource(local, false);
//   e->SetDestination(remote, false);
//   e->SetMessage(message);
//   int status = e->Write(&stream);
//
// These objects have no lock: one thread fills them, then they are shared
// read-only through counted references.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "asyncore/btkcomm.h"
#include "baselib/btkstream.h"
#include "baselib/btkstring.h"
#include "rtlcore/refcount.h"

class btkMsgPeerMemo;
class btkMsgRecordReader;
class btkMsgRecordWriter;
class btkMsgTransport;

/// Statuses of the transport objects.
constexpr int BTK_MTP_E_NULL = 35;
constexpr int BTK_MTP_E_NO_MEMORY = 112;
constexpr int BTK_MTP_E_STREAM = 225;
constexpr int BTK_MTP_E_COUNT = 227;
constexpr int BTK_MTP_E_AT_END = 234;
constexpr int BTK_MTP_E_FAILED = 236;
constexpr int BTK_MTP_E_NO_LINK = 298;

/// The largest message carried inside an envelope: a larger one always
/// travels over a side-band stream, whatever the jumbo size.
constexpr int32_t BTK_MTP_MAX_INLINE = 64 << 20;
/// The largest envelope record read or written: an inline message and 1 MiB
/// for the header, the peers and the user data. A peer that announces more
/// is refused at once (the stream gets the format bit), so that nobody can
/// make a reader hold more than this for one envelope.
constexpr int32_t BTK_MTP_MAX_ENVELOPE = BTK_MTP_MAX_INLINE + (1 << 20);

/// Counted bytes: the data of a message.
class btkMsgBuffer : public virtual btkRefCountable {
 public:
  btkMsgBuffer() = default;
  ~btkMsgBuffer() override;
  /// Memory the transport keeps for the next one of its kind.
  static void* operator new(size_t size) noexcept;
  static void operator delete(void* block, size_t size);
  btkMsgBuffer(const btkMsgBuffer&) = delete;
  btkMsgBuffer& operator=(const btkMsgBuffer&) = delete;
  /// Appends a copy; false when memory is out.
  bool Append(const void* bytes, int count);
  /// Count more bytes at the end, their content not set yet: the first of
  /// them, or null when memory is out. The caller fills them, then gives
  /// back what it did not fill with Shrink.
  uint8_t* Extend(int count);
  /// Keeps the first size bytes (no more than it holds).
  void Shrink(int size);
  const uint8_t* Bytes() const { return bytes_; }
  int Size() const { return static_cast<int>(size_); }
  size_t Capacity() const { return capacity_; }
  /// An empty buffer takes the memory of an earlier large buffer that the
  /// process keeps, when one of at least n bytes is kept; it never
  /// allocates. False when none is kept or the buffer holds memory already.
  bool TakeKept(size_t n);

 private:
  /// Room for at least n bytes, growing at least twofold; false when out.
  bool Reserve(size_t n);

  uint8_t* bytes_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
  uint8_t small_[192];  // a small message's bytes
};

class btkMessage : public virtual btkRefCountable {
 public:
  btkMessage() = default;
  /// An empty message followed by ReadFrom; check Size.
  btkMessage(btkIStream* in, int size);
  ~btkMessage() override;
  /// Memory the transport keeps for the next one of its kind.
  static void* operator new(size_t size) noexcept;
  static void operator delete(void* block, size_t size);

  /// The bytes raw; nothing for an empty message (0). 35 null stream, 225
  /// a stream failed before or after.
  virtual int WriteTo(btkOStream* out);
  /// Copies size bytes (-1: up to the end of the input) straight into the
  /// message, whose room starts at 65536 bytes and doubles as they come
  /// (a large message first takes kept memory, see btkMsgBuffer::TakeKept).
  /// 35 null stream; 227, the message left empty, when the input ends
  /// before size bytes; 112 without memory.
  int ReadFrom(btkIStream* in, int size);
  /// A copy of size bytes; 112 without memory, 35 for a negative size.
  int SetBytes(const uint8_t* bytes, int size);
  /// Keeps a reference to size bytes of the buffer (-1: all of them); 35
  /// for a null buffer or a size it does not hold.
  int SetData(btkMsgBuffer* buffer, int size);
  /// Moves the data (one reference) to out, releasing what out held; the
  /// message is empty afterwards. 35 without out.
  int TakeData(btkMsgBuffer** out);
  void Clear();
  int Size() const { return size_; }
  const uint8_t* Bytes() const { return data_ != nullptr ? data_->Bytes() : nullptr; }

 private:
  int32_t size_ = 0;
  btkMsgBuffer* data_ = nullptr;
};

/// A message's memory filled in place as its bytes come, grown as ReadFrom
/// grows it: a size announced and never sent takes no memory.
class btkMessageFill {
 public:
  explicit btkMessageFill(int size) : size_(size) {}
  ~btkMessageFill();
  btkMessageFill(const btkMessageFill&) = delete;
  btkMessageFill& operator=(const btkMessageFill&) = delete;
  /// Room after the first placed bytes (*room > 0); null once size bytes
  /// are placed, or when memory is out.
  uint8_t* Room(int64_t placed, int64_t* room);
  /// The placed bytes become the message's: 0; 227 when fewer than size
  /// came, 112 when memory ran out (the message is left as it was).
  int Finish(btkMessage* message, int64_t placed);

 private:
  int size_;
  btkMsgBuffer* buffer_ = nullptr;
  int64_t held_ = 0;  // bytes extended so far
  uint8_t* base_ = nullptr;
  bool out_of_memory_ = false;
};

/// One endpoint of the transport.
class btkMsgPeer : public virtual btkRefCountable {
 public:
  btkMsgPeer() = default;
  ~btkMsgPeer() override;

  /// The process's transport.
  virtual btkMsgTransport* GetTransport();
  /// The text after the URL's last "/" (the whole URL without one; "" and
  /// an emptied string without a URL), copied into name when given.
  virtual const char* GetName(btkString* name);
  /// The name as a 16-byte identifier, parsed once: zeros for a name that
  /// is not 32 hexadecimal digits. A later URL keeps the first answer.
  virtual void GetId(uint8_t out[16]);
  /// 0 for a non-zero flag, 35 for zero.
  virtual int CheckFlag(int32_t flag);
  /// A copy (connection points copied until one cannot be); null without memory.
  virtual btkMsgPeer* Clone();
  /// The peer record. 35 null stream; 225 a failed stream.
  virtual int WriteTo(btkOStream* out);
  /// Reads a record into this new peer. 35, 225; 298 for a connection
  /// point whose scheme has no link transport.
  virtual int ReadFrom(btkIStream* in);

  /// 35 for an empty text.
  int SetURL(const char* url);
  const btkString& Url() const { return url_; }
  /// Adds a connection point (one more reference); false without memory.
  bool AddConnectionPoint(btkCommEndpoint* point);
  int ConnectionPointCount() const { return static_cast<int>(points_.size()); }
  btkCommEndpoint* ConnectionPoint(int index) const { return points_[index]; }
  /// The first point whose scheme has a link transport, which goes to link
  /// when given; null when none has.
  btkCommEndpoint* FindConnectionPoint(btkCommTransport** link);
  /// Replaces the user data with a copy; null or 0 clears. 112 without memory.
  int SetUserData(const void* bytes, int length);
  const uint8_t* UserData(int* length) const;

  uint16_t value_a = 0;
  uint16_t value_b = 0;
  btkString label;

  /// The record appended to the writer; for the envelope writer.
  void WriteRecord(btkMsgRecordWriter& w);
  /// ReadFrom within the bytes the reader still covers; for the envelope reader.
  int ReadRecord(btkMsgRecordReader& reader);

 private:
  std::vector<uint8_t> user_data_;
  std::vector<btkCommEndpoint*> points_;
  btkString url_;
  uint8_t id_[16] = {};
  int32_t name_offset_ = -1;
  bool id_computed_ = false;
  // Keeps the count (in the virtual base, placed after this) off the line
  // of the fields above: envelopes on several threads share a peer, and
  // each count change would take the line from a thread writing its record.
  char count_apart_[64] = {};
};

/// Control types of class-1 envelopes.
constexpr uint8_t BTK_MTP_VACK = 1;
constexpr uint8_t BTK_MTP_VNACK = 2;
constexpr uint8_t BTK_MTP_VCONNECT = 10;
constexpr uint8_t BTK_MTP_CLOSE = 11;
constexpr uint8_t BTK_MTP_VRECOVER = 12;
constexpr uint8_t BTK_MTP_VRECOVER_ACK = 13;
constexpr uint8_t BTK_MTP_VRECOVER_NACK = 14;
constexpr uint8_t BTK_MTP_VACCEPT = 20;
constexpr uint8_t BTK_MTP_STOP_VACCEPT = 21;
constexpr uint8_t BTK_MTP_VSUSPEND = 25;
constexpr uint8_t BTK_MTP_VRESUME = 26;
constexpr uint8_t BTK_MTP_VERROR = 30;

class btkMsgEnvelope : public virtual btkRefCountable {
 public:
  /// An empty user envelope.
  btkMsgEnvelope() = default;
  /// A control envelope (class 1) of that type.
  btkMsgEnvelope(uint8_t type, bool recoverable);
  ~btkMsgEnvelope() override;
  /// Memory the transport keeps for the next one of its kind.
  static void* operator new(size_t size) noexcept;
  static void operator delete(void* block, size_t size);

  /// Reads an envelope. Nothing is reported: a stream that failed, or got
  /// the format bit for a record whose lengths do not fit or that is
  /// longer than BTK_MTP_MAX_ENVELOPE, tells the caller; the fields read
  /// so far stay.
  void Read(btkIStream* in);
  /// The same, sharing the peers of sections the memo saw last.
  void Read(btkIStream* in, btkMsgPeerMemo* memo);

  /// The process's transport; a channel refuses an envelope of another.
  virtual btkMsgTransport* GetTransport();
  /// Names and identifiers of the peers; "" and zeros when there is none.
  virtual const char* GetDestinationName(btkString* name);
  virtual void GetDestinationId(uint8_t out[16]);
  /// Null leaves none; with copy set a copy is kept (false when it cannot
  /// be made), else a reference.
  virtual bool SetDestination(btkMsgPeer* peer, bool copy);
  virtual const char* GetSourceName(btkString* name);
  virtual void GetSourceId(uint8_t out[16]);
  virtual bool SetSource(btkMsgPeer* peer, bool copy);
  virtual int64_t GetMessageId() { return words_[0]; }
  virtual int64_t GetReplyToId() { return words_[1]; }
  /// A user envelope to this one's source answering it; false without memory.
  virtual bool CreateReply(btkMsgEnvelope** out);
  /// The side-band size with a side-band request, else the message's size.
  virtual int GetMessageSize();
  /// 35 for null; clears, then keeps a reference.
  virtual int SetMessage(btkMessage* message);
  /// 35 when out is already set; moves the message out (dropped without
  /// out) and clears.
  virtual int TakeMessage(btkMessage** out);
  virtual void Clear();
  /// 0; 35 null stream; 234 (at end) or 236 a stream failed before; 225
  /// when it fails while writing; 227, nothing written, for a record of
  /// more than BTK_MTP_MAX_ENVELOPE bytes.
  virtual int Write(btkOStream* out);
  virtual void SetMessageId(int64_t id) { words_[0] = id; }
  virtual uint8_t GetClass() { return class_; }
  virtual uint8_t GetType() { return type_; }

  /// 0; 112 without memory (the old data is gone); null or 0 clears.
  int SetUserData(const void* bytes, int length);
  const uint8_t* GetUserData(int* length) const;
  /// Words 1 to 8 (index 0 to 7): message id, reply-to id, carried words.
  int64_t Word(int index) const { return words_[index]; }
  void SetWord(int index, int64_t value) { words_[index] = value; }
  uint16_t header_word = 0;
  bool Recoverable() const { return recoverable_ != 0; }
  /// The message travels in a side-band stream named by request.
  void SetSideBand(const char* request, int size);
  const btkString& SideBandRequest() const { return sb_request_; }
  btkMsgPeer* Source() const { return source_; }
  btkMsgPeer* Destination() const { return destination_; }
  btkMessage* Message() const { return message_; }

 private:
  static bool Keep(btkMsgPeer** slot, btkMsgPeer* peer, bool copy);
  /// What follows the total, from a reader over the stream or the record's bytes.
  void ReadBody(btkMsgRecordReader& r, btkIStream* in, btkMsgPeerMemo* memo);

  std::vector<uint8_t> user_data_;
  btkMsgPeer* source_ = nullptr;
  btkMsgPeer* destination_ = nullptr;
  btkMessage* message_ = nullptr;
  int64_t words_[8] = {};
  uint8_t class_ = 0;
  uint8_t type_ = 0;
  uint8_t recoverable_ = 0;
  int32_t sb_size_ = 0;
  btkString sb_request_;
};

/// Control envelopes; null without memory.
btkMsgEnvelope* btkMsgControlEnvelope(btkMsgPeer* source, btkMsgPeer* destination, uint8_t type);
btkMsgEnvelope* btkMsgVAccept(btkMsgPeer* source, bool recoverable);
btkMsgEnvelope* btkMsgVAck(btkMsgPeer* source, btkMsgPeer* destination, bool recoverable);
btkMsgEnvelope* btkMsgVConnect(btkMsgPeer* source, btkMsgPeer* destination, bool recoverable, const void* data,
                               int length);
