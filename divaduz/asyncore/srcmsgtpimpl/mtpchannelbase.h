// The bases of every channel connector and acceptor of the message
// transport. Private to the library.
#pragma once

#include <cstdint>
#include <vector>

#include "asyncore/btkmsgchannel.h"
#include "asyncore/btkmsgtp.h"
#include "srcmsgtpimpl/commobject.h"

class btkEvTimer;

/// The part shared by channel connectors and acceptors: the local peer.
class btkChannelInstantiatorImpl : public btkCLInstantiatorImpl {
 public:
  btkChannelInstantiatorImpl(void* owner, const char* name, btkMsgPeer* local);
  ~btkChannelInstantiatorImpl() override;
  btkMsgPeer* LocalPeer() const { return local_; }
  /// The made channel (one reference for the caller).
  virtual int TakeChannel(btkLinkImpl** out) = 0;

 private:
  btkMsgPeer* local_;
};

/// The base of every channel connector: the peer to reach, the user data
/// handed to the far side, and the channel made, until taken.
class btkChannelConnectorImpl : public btkChannelInstantiatorImpl {
 public:
  using EventSink = btkChannelConnectorSink;
  btkChannelConnectorImpl(void* owner, btkMsgPeer* local, btkMsgPeer* target);
  ~btkChannelConnectorImpl() override;

  /// Replaces the user data with a copy (null or 0: none); 112 without memory.
  int SetUserData(const void* bytes, int length);
  const uint8_t* UserData(int* length) const;
  bool SetEventSink(EventSink* sink, bool asynchronous, btkEvHandler** handler) {
    return SetSink(sink, asynchronous, handler);
  }
  /// Not offered by channel connectors: 34.
  int SetOption(int option, void* value);
  btkMsgPeer* TargetPeer() const { return target_; }
  /// The result channel; 292 when there is none.
  int TakeChannel(btkLinkImpl** out) override;
  bool AcceptQuery(void*) override { return true; }

 protected:
  /// Keeps the made channel (the caller's reference passes).
  void SetResult(btkLinkImpl* channel);
  EventSink* ConnectorSink() const { return static_cast<EventSink*>(Sink()); }
  void NotifyPending(void*) override;
  void NotifyExpired(void*) override;
  void NotifyFailed(void*) override;
  void NotifyFinished(void*) override;

 private:
  btkMsgPeer* target_;
  btkLinkImpl* result_ = nullptr;
  std::vector<uint8_t> user_data_;
};

/// The base of every channel acceptor: channels accepted and not yet
/// taken, oldest first, and a time-out for a waiting accept.
class btkChannelAcceptorImpl : public btkChannelInstantiatorImpl {
 public:
  using EventSink = btkChannelAcceptorSink;
  btkChannelAcceptorImpl(void* owner, btkMsgPeer* local);
  ~btkChannelAcceptorImpl() override;

  bool SetEventSink(EventSink* sink, bool asynchronous, btkEvHandler** handler) {
    return SetSink(sink, asynchronous, handler);
  }
  /// Not offered by channel acceptors: 34.
  int SetOption(int option, void* value);
  /// Stops the time-out and queues the channel (the caller's reference
  /// passes); false without memory.
  bool PushChannel(btkLinkImpl* channel);
  /// Runs the time-out (Expire) after the time, relative or absolute;
  /// nothing without a time. False when the timer cannot be made.
  bool StartTimeout(const btkTimeVal* time, bool absolute);
  void StopTimeout();
  /// The oldest accepted channel; 1 when there is none.
  int TakeChannel(btkLinkImpl** out) override;
  /// Back to accepting once every accepted channel is taken.
  void HandedOut() override;
  /// Only while pending: the oldest accepted channel, attached to its
  /// event source and handed out. 35 without out, 292 when none waits or
  /// in any other state, 112 when it cannot be attached.
  int AcceptChannel(btkLinkImpl** out);
  bool AcceptQuery(void*) override;
  int Waiting() const { return static_cast<int>(accepted_.size()); }
  /// Stops the time-out.
  void DetachEventHandler() override;

 protected:
  EventSink* AcceptorSink() const { return static_cast<EventSink*>(Sink()); }
  void NotifyPending(void*) override;
  void NotifyExpired(void*) override;
  void NotifyFailed(void*) override;
  void NotifyFinished(void*) override;

 private:
  std::vector<btkLinkImpl*> accepted_;
  btkEvTimer* timeout_ = nullptr;
};
