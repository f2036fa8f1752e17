// Transport channels: a T-channel carries envelopes both ways over one
// socket connection to one other transport endpoint; virtual connections
// run over T-channels (or within the process). The transport makes them
// (btkMsgTransport::CreateAcceptor, CreateConnector); the channel
// objects themselves are private to it (srcmsgtpimpl/mtpchannelbase.h,
// mtptchannel.h, mtpvchannel.h, mtpvcinst.h). Here: the statuses a user
// sees, and what a user supplies when a T-channel's link is lost: the
// recovery policy, and the factory it is given.
//
//   btkChannelAcceptorImpl* a = nullptr;
//   transport->CreateAcceptor(&a, socket_acceptor, me, &sink, nullptr, false);
//   a->Start();                  // sink->OnPending: a->AcceptChannel(&ch)
//
// Messages above BTK_MTP_JUMBO_MSG_SIZE bytes, and any above
// BTK_MTP_MAX_INLINE, travel over a side-band stream of the connection; the
// envelope carries the stream's request. An envelope announced longer than
// BTK_MTP_MAX_ENVELOPE ends the connection.
#pragma once

#include <cstddef>

#include "asyncore/btkmsgchannel.h"
#include "asyncore/btkmsgtransport.h"

class btkMsgTChannelImpl;

/// Statuses of virtual connections.
constexpr int BTK_MTP_E_NO_RECOVERY = 32;
constexpr int BTK_MTP_E_NO_SOURCE = 42;
constexpr int BTK_MTP_E_FORWARDED = 162;
constexpr int BTK_MTP_E_REGISTERED = 261;
/// Acceptor proxies one T-channel may register after VACCEPT; more are refused.
constexpr size_t BTK_MTP_MAX_REMOTE_ACCEPTORS = 1024;

/// Makes the objects that give a T-channel a new connection after its
/// link was lost. 32 where recovery is not offered.
class btkMsgRecoveryFactory {
 public:
  virtual ~btkMsgRecoveryFactory() = default;
  /// A started recovery acceptor on the socket acceptor (35 without one,
  /// 112); the caller starts it accepting and holds the reference.
  virtual int MakeRecoveryAcceptor(btkChannelAcceptorImpl** out, btkAcceptorImpl* socket) = 0;
  /// A started recovery connector on the socket connector, or without one
  /// on a new one to the peer's first usable connection point (35 when it
  /// has none; the link's status when it cannot be made).
  virtual int MakeRecoveryConnector(btkChannelConnectorImpl** out, btkConnectorImpl* socket, btkMsgPeer* peer) = 0;
};

/// Decides, when a T-channel's link is lost, whether it is recovered: the
/// channel's user supplies it; the channel owns it.
class btkMsgRecoveryPolicy {
 public:
  virtual ~btkMsgRecoveryPolicy() = default;
  /// Called outside the channel's lock; true when it took charge (it has
  /// made and started a recovery connector or acceptor through factory).
  virtual bool OnLinkLost(btkMsgTChannelImpl* channel, btkMsgRecoveryFactory* factory) = 0;
};
