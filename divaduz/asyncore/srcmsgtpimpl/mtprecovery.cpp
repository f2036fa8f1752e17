// Recovery of a T-channel: the connector that dials again and the acceptor
// that waits for the far side to, both adopting the new connection into
// the channel instead of making a new one.
#include "srcmsgtpimpl/mtprecovery.h"

#include <atomic>
#include <new>

#include "asyncore/btkmsgtchannel.h"
#include "srcmsgtpimpl/mtplink.h"
#include "srcmsgtpimpl/mtptchannel.h"

namespace {


// The base drives this: once the far side answers, its LinkInput calls MakeTChannel, points the
// link at the channel it gets back, then calls Opened.
class RecoveryConnector final : public btkTCConnector {
 public:
  // The base gets no connection, so DoStart starts the socket connector and the opening envelope
  // is written only once that delivers one.
  RecoveryConnector(btkConnectorImpl* socket, btkMsgTChannelImpl* channel)
      : btkTCConnector(btk_mtp_owner(), nullptr, socket, channel->GetLocalPeer(), nullptr), channel_(channel) {
    channel_->AddRef();
  }
  ~RecoveryConnector() override { channel_->Release(); }
  RecoveryConnector(const RecoveryConnector&) = delete;
  RecoveryConnector& operator=(const RecoveryConnector&) = delete;

 protected:
  btkMsgTChannelImpl* MakeTChannel(btkSockConnection* connection, btkMtpLinkSink* link, btkMsgPeer* remote,
                                   const void*, int) override {
    // Adopt adds its own references to connection and remote but takes over the link's, and it
    // retires the old link.
    channel_->Adopt(connection, link, remote);
    // LinkInput releases the channel it gets back, as it would a newly made one; without this
    // reference it would use up the one channel_ holds.
    channel_->AddRef();
    return channel_;
  }
  void Opened(btkMsgTChannelImpl* channel) override { channel->Recover(); }

 private:
  btkMsgTChannelImpl* channel_;
};

class RecoveryAcceptor final : public btkTCAcceptor {
 public:
  RecoveryAcceptor(btkAcceptorImpl* socket, btkMsgTChannelImpl* channel)
      : btkTCAcceptor(btk_mtp_owner(), socket, channel->GetLocalPeer()), channel_(channel) {
    channel_->AddRef();
  }
  ~RecoveryAcceptor() override { channel_->Release(); }
  RecoveryAcceptor(const RecoveryAcceptor&) = delete;
  RecoveryAcceptor& operator=(const RecoveryAcceptor&) = delete;

 protected:
  // With two clients, the first exchange returns false and its connection is adopted; the second
  // returns true, and the null makes LinkInput drop that connection without an acknowledgement.
  btkMsgTChannelImpl* MakeTChannel(btkSockConnection* connection, btkMtpLinkSink* link, btkMsgPeer* remote,
                                   const void*, int) override {
    // One connection is recovered; later ones are turned away.
    if (used_.exchange(true)) return nullptr;
    channel_->Adopt(connection, link, remote);
    channel_->AddRef();
    return channel_;
  }
  // LinkInput calls this only after the acknowledgement was written, so links resume behind it on
  // the new connection.
  void Opened(btkMsgTChannelImpl* channel) override { channel->Recover(); }
  // Nothing is queued: the channel is back in service and accepting ends.
  void Made(btkMsgTChannelImpl*) override {
    Lock();
    Pend(nullptr);
    // Called directly to stop the timeout and fail the socket acceptor, which ends listening.
    OnExpire();
    Unlock();
  }

 private:
  btkMsgTChannelImpl* channel_;
  std::atomic<bool> used_{false};
};

}  // namespace

int btkMtpNoRecovery::MakeRecoveryAcceptor(btkChannelAcceptorImpl**, btkAcceptorImpl*) {
  return BTK_MTP_E_NO_RECOVERY;
}
int btkMtpNoRecovery::MakeRecoveryConnector(btkChannelConnectorImpl**, btkConnectorImpl*, btkMsgPeer*) {
  return BTK_MTP_E_NO_RECOVERY;
}

int btkMsgTChannelImpl::Factory::MakeRecoveryAcceptor(btkChannelAcceptorImpl** out, btkAcceptorImpl* socket) {
  if (out == nullptr || socket == nullptr) return BTK_MTP_E_NULL;
  *out = nullptr;
  auto* a = new RecoveryAcceptor(socket, channel_);
  if (a == nullptr) return BTK_MTP_E_NO_MEMORY;
  // This also registers the object as the socket's sink, so a failure here leaves out null.
  if (!a->CreateEventHandler(nullptr)) {
    a->Release();
    return BTK_MTP_E_NO_MEMORY;
  }
  *out = a;
  return 0;
}

int btkMsgTChannelImpl::Factory::MakeRecoveryConnector(btkChannelConnectorImpl** out, btkConnectorImpl* socket,
                                                       btkMsgPeer* peer) {
  if (out == nullptr) return BTK_MTP_E_NULL;
  *out = nullptr;
  btkConnectorImpl* made = nullptr;
  if (socket == nullptr) {
    btkCommTransport* link = nullptr;
    btkCommEndpoint* point = peer != nullptr ? peer->FindConnectionPoint(&link) : nullptr;
    // A missing peer and a peer without a connection point give the same error.
    if (point == nullptr) return BTK_MTP_E_NULL;
    int status = link->OpenConnector(&made, point->AddressText().Text(), btk_mtp_owner(), nullptr);
    if (status != 0) return status;
    socket = made;
  }
  auto* c = new RecoveryConnector(socket, channel_);
  // The connector took its own reference to the socket; only one opened here is released, never
  // the caller's.
  if (made != nullptr) made->Release();
  if (c == nullptr) return BTK_MTP_E_NO_MEMORY;
  if (!c->CreateEventHandler(nullptr)) {
    c->Release();
    return BTK_MTP_E_NO_MEMORY;
  }
  *out = c;
  return 0;
}
