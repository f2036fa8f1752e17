// Envelopes the message-transport tests send: a message read from the given
// bytes through a memory stream, as a channel would read it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "asyncore/btkmsgtp.h"
#include "baselib/btkstream.h"

inline btkMsgEnvelope* envelope_of(const std::string& bytes) {
  btkMemStream in;
  EXPECT_TRUE(in.Open(1024, btk_xdr_serializer()));
  in.Write(bytes.data(), static_cast<int>(bytes.size()));
  auto* e = new btkMsgEnvelope();
  auto* m = new btkMessage();
  EXPECT_EQ(m->ReadFrom(&in, static_cast<int>(bytes.size())), 0);
  e->SetMessage(m);
  m->Release();
  return e;
}
