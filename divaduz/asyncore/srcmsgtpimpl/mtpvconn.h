// Private to asyncore: the messages between a virtual connection's
// V-channel and the T-channel that carries it, and the relayed VCONNECT
// request (mtpvconn.cpp).
#pragma once

#include <cstdint>
#include <vector>

#include "asyncore/btkmsgtchannel.h"

/// Codes of the messages that carry a virtual connection's traffic between
/// its V-channel and the T-channel (or, for a connection within the
/// process, the other V-channel). Their object is the envelope, or for the
/// link notices the handler of the T-channel that sends them.
constexpr uint32_t BTK_MTP_EV_VACK = 4208;
constexpr uint32_t BTK_MTP_EV_VNACK = 4209;
constexpr uint32_t BTK_MTP_EV_PUSH_VCONNECT = 4210;
constexpr uint32_t BTK_MTP_EV_CLOSE = 4211;
constexpr uint32_t BTK_MTP_EV_PUSH_VACCEPT = 4212;
constexpr uint32_t BTK_MTP_EV_PUSH_STOP_VACCEPT = 4213;
constexpr uint32_t BTK_MTP_EV_VERROR = 4214;
constexpr uint32_t BTK_MTP_EV_VRECOVER_ACK = 4216;
constexpr uint32_t BTK_MTP_EV_VSUSPEND = 4218;
constexpr uint32_t BTK_MTP_EV_VRESUME = 4219;
/// Its object is a btkMtpVConnectRequest.
constexpr uint32_t BTK_MTP_EV_VCONNECT_REQUEST = 4220;
constexpr uint32_t BTK_MTP_EV_DATA = 4228;
constexpr uint32_t BTK_MTP_EV_LINK_CLOSED = 4230;
constexpr uint32_t BTK_MTP_EV_SUSPENDED = 4231;
constexpr uint32_t BTK_MTP_EV_RESUMED = 4232;
constexpr uint32_t BTK_MTP_EV_REBIND = 4233;
/// Envelopes received together, in order: one message instead of one per
/// envelope. Its object is a btkMtpEnvelopeRun.
constexpr uint32_t BTK_MTP_EV_DATA_RUN = 4250;

/// Envelopes in the order they arrived, each with one reference, which
/// the run lets go unless taken out of it.
struct btkMtpEnvelopeRun {
  btkMtpEnvelopeRun() = default;
  ~btkMtpEnvelopeRun();
  btkMtpEnvelopeRun(const btkMtpEnvelopeRun&) = delete;
  btkMtpEnvelopeRun& operator=(const btkMtpEnvelopeRun&) = delete;
  std::vector<btkMsgEnvelope*> envelopes;
};
/// Posts a run (which the message owns from then on, also when the post
/// fails) to a proxy with its target as the message's object.
bool btkMtpPostRun(btkEvProxyHandler* proxy, uint32_t code, btkMtpEnvelopeRun* run);

/// A VCONNECT to relay and the handler its answers go to.
struct btkMtpVConnectRequest {
  btkMsgEnvelope* vconnect;
  btkEvProxyHandler* requester;
};
/// Posts a VCONNECT request (both referenced until the message goes).
bool btkMtpPostVConnectRequest(btkEvProxyHandler* proxy, btkMsgEnvelope* vconnect, btkEvProxyHandler* requester);
