// Private to asyncore: what the T-channel (mtptchannel.h) and the V-channel
// (mtpvchannel.h) share: their peers, the user data of their opening, the
// received envelopes the user takes, and the calls of the user's listener.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "asyncore/btkmsgtchannel.h"
#include "srcmsgtpimpl/commobject.h"

/// The base of a channel class Channel, whose EventSink gets the calls.
template <class Channel>
class btkMtpChannel : public btkLinkImpl {
 public:
  btkMsgPeer* GetLocalPeer() const { return local_; }
  btkMsgPeer* GetRemotePeer() const { return remote_; }
  const uint8_t* GetChannelUserData(int* length) const {
    if (length != nullptr) *length = static_cast<int>(user_data_.size());
    return user_data_.empty() ? nullptr : user_data_.data();
  }
  /// The oldest received envelope; 35 missing or filled output, else the
  /// link's status when none is waiting.
  int ReceiveEnvelope(btkMsgEnvelope** out) {
    if (out == nullptr || *out != nullptr) return BTK_MTP_E_NULL;
    Lock();
    if (inbound_.empty()) {
      int status = Status();
      Unlock();
      return status != 0 ? status : BTK_MTP_E_NO_CHANNEL;
    }
    btkMsgEnvelope* e = inbound_.front();
    inbound_.pop_front();
    if (inbound_.empty() && State() > BTK_COMM_IN_PROGRESS) SetState(BTK_COMM_IN_PROGRESS);
    if (e->GetMessageId() == 0) e->SetMessageId(++incoming_ids_);
    Unlock();
    *out = e;
    return 0;
  }

 protected:
  /// Peers referenced (the channel's destructor lets them go); user data copied.
  btkMtpChannel(void* owner, btkMsgPeer* remote, btkMsgPeer* local, const void* user_data, int length)
      : btkLinkImpl(owner, "MsgChannel"), remote_(remote), local_(local) {
    if (remote_ != nullptr) remote_->AddRef();
    if (local_ != nullptr) local_->AddRef();
    if (user_data != nullptr && length > 0) {
      const auto* b = static_cast<const uint8_t*>(user_data);
      user_data_.assign(b, b + length);
    }
  }

  auto* ChannelSink() const { return static_cast<typename Channel::EventSink*>(Sink()); }
  void NotifyInput(void*) override {
    if (auto* sink = ChannelSink()) sink->OnInput(self());
  }
  void NotifyClosing(void*) override {
    if (auto* sink = ChannelSink()) sink->OnClosing(self());
  }
  void NotifyFailed(void*) override {
    if (auto* sink = ChannelSink()) sink->OnFailed(self());
  }
  void NotifyFinished(void*) override {
    if (auto* sink = ChannelSink()) sink->OnFinished(self());
  }

  btkMsgPeer* remote_;
  btkMsgPeer* local_;
  std::vector<uint8_t> user_data_;
  std::deque<btkMsgEnvelope*> inbound_;  // received, not yet taken; under the lock
  int close_stage_ = 0;
  int64_t incoming_ids_ = 0;
  int64_t outgoing_ids_ = 0;

 private:
  Channel* self() { return static_cast<Channel*>(this); }
};
