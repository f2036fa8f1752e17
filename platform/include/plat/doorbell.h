// A wake-up one process of this machine gives another, by name: the
// receiver listens under a name and waits with a time-out, a sender rings.
//
// A ring carries nothing and is only a hint: rings with nobody listening
// are lost and several pending rings are taken at once, so the receiver
// looks for itself at what changed (their count is kept while none can
// have been lost). A name is a local socket in the user's runtime
// directory ("bell", mode 0700, beside the named mutexes): only the user's
// own processes (and the administrator's) can ring it. The name is free
// again as soon as its listener closes or dies.
//
//   plat::Doorbell bell;                 // receiver
//   if (bell.listen("queue.42")) ...
//   bell.clear();  look();  bell.wait_us(200);
//   plat::DoorbellRinger ring;            // sender
//   ring.open("queue.42");  ring.ring();
#pragma once

namespace plat {

class Doorbell {
 public:
  Doorbell() = default;
  ~Doorbell() { close(); }
  Doorbell(const Doorbell&) = delete;
  Doorbell& operator=(const Doorbell&) = delete;

  /// Listens under name (at most 64 bytes, no '/'); false when another
  /// listener holds it, the name does not fit or the runtime directory is
  /// not the user's alone. A doorbell listening already lets its old name
  /// go first.
  bool listen(const char* name);
  bool listening() const { return fd_ >= 0; }
  /// Forgets the rings so far; true when there was one.
  bool clear();
  /// Waits up to timeout_us microseconds for a ring and takes every pending
  /// one; true when one came. Without a name it sleeps the time out and
  /// answers false.
  bool wait_us(long timeout_us);
  /// The rings clear and wait_us have taken since listen, each counted
  /// once; -1 once a take found as many pending as the system queues for a
  /// listener, when a sender may have been refused and the count is short.
  long long rings() const { return rings_; }
  void close();

 private:
  bool take();
  long long rings_ = 0;
  long long limit_ = 1;
  int fd_ = -1;
  int lock_ = -1;       // held while listening: the name's owner
  int directory_ = -1;  // the bell directory, by which the name is reached
  char name_[72] = {};
};

class DoorbellRinger {
 public:
  DoorbellRinger() = default;
  ~DoorbellRinger() { close(); }
  DoorbellRinger(const DoorbellRinger&) = delete;
  DoorbellRinger& operator=(const DoorbellRinger&) = delete;

  /// Aims at the doorbell of that name (false when the name does not fit,
  /// the runtime directory is not the user's alone or no socket can be
  /// made); nobody need listen yet.
  bool open(const char* name);
  /// Rings it without blocking; false when nobody listens under the name.
  /// A listener whose rings are piling up counts as rung.
  bool ring();
  void close();

 private:
  int fd_ = -1;
  int directory_ = -1;
  alignas(8) char address_[112] = {};  // the system's local socket address
  unsigned length_ = 0;
};

}  // namespace plat
