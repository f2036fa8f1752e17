// Private to asyncore: the recovery factory of the plain TC connector
// and acceptor (mtprecovery.cpp).
#pragma once

#include "asyncore/btkmsgtchannel.h"

/// The factory of a plain TC connector or acceptor: recovery is not offered (32).
class btkMtpNoRecovery final : public btkMsgRecoveryFactory {
 public:
  int MakeRecoveryAcceptor(btkChannelAcceptorImpl** out, btkAcceptorImpl* socket) override;
  int MakeRecoveryConnector(btkChannelConnectorImpl** out, btkConnectorImpl* socket, btkMsgPeer* peer) override;
};
