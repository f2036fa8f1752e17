// The session stack, its printed form and the status names.
#include <gtest/gtest.h>

#include <string>

#include "zelconn/zel_session_stack.h"

namespace {

struct NameCase {
  const char* (*name)(int);
  int value;
  const char* text;
};

TEST(StatusNames, ExactTextsWithPadding) {
  const NameCase cases[] = {
      {com_ses_status_name, 0, "COM_SES_SUCCESS "},
      {com_ses_status_name, 1, "COM_SES_APPL_ERR "},
      {com_ses_status_name, 2, "COM_SES_PROTO_ERR  "},
      {com_ses_status_name, 3, "COM_SES_TRANSP_ERR     "},
      {com_ses_status_name, 4, "COM_SES_ADDR_ERR "},
      {com_ses_status_name, 5, "COM_SES_PROC_ERR "},
      {com_ses_status_name, 6, "COM_SES_TIMEOUT_ERR "},
      {com_ses_status_name, 7, "COM_SES_UNKNOWN_ERR "},
      {com_ses_status_name, 8, "UNDEFINED!"},
      {com_ses_status_name, 9, "UNDEFINED!"},
      {com_ses_status_name, -1, "UNDEFINED!"},
      {transp_status_name, 0, "TRANSP_STATUS_OK"},
      {transp_status_name, 1, "TRANSP_STATUS_SYSERR"},
      {transp_status_name, 2, "TRANSP_STATUS_RPCERR"},
      {transp_status_name, 3, "TRANSP_STATUS_SVCERR"},
      {transp_status_name, 4, "UNDEFINED"},
      {transp_status_name, 5, "TRANSP_STATUS_INTERNAL"},
      {transp_status_name, 6, "UNDEFINED"},
      {callback_state_name, 0, "CALLBACK_NOOP                "},
      {callback_state_name, 1, "CALLBACK_WAITING_FOR_REQUEST "},
      {callback_state_name, 2, "CALLBACK_WAITING_FOR_CALLBACK"},
      {callback_state_name, 3, "CALLBACK_SEND_CALLBACK       "},
      {callback_state_name, 4, "CALLBACK_SEND_REPLY          "},
      {callback_state_name, 5, "INVALID_STATE                "},
      {callback_state_name, -1, "INVALID_STATE                "},
      {engine_state_name, 0, "IN_APPN           "},
      {engine_state_name, 4, "NEGOTIATE_SESSION "},
      {engine_state_name, 5, "INVALID_STATE     "},
      {sm_reason_name, 0, "SM_REASON_NULL"},
      {sm_reason_name, 1, "SM_REJECT_DEADLOCK"},
      {sm_reason_name, 2, "SM_ABORT_ERROR"},
      {sm_reason_name, 3, "SM_ABORT_NO_PROC"},
      {sm_reason_name, 4, "SM_ABORT_PROC_DIED"},
      {sm_reason_name, 5, "SM_ABORT_USER_REQ"},
      {sm_reason_name, 6, "SM_CANCEL_PROTO"},
      {sm_reason_name, 7, "SM_REJECT_PROTO"},
      {sm_reason_name, 8, "Invalid reason 8"},
      {sm_reason_name, -3, "Invalid reason -3"},
  };
  for (const NameCase& c : cases) EXPECT_STREQ(c.name(c.value), c.text) << c.value;
  for (int state = 0; state < 5; ++state) {
    EXPECT_EQ(std::string(callback_state_name(state)).size(), 29u);
    EXPECT_EQ(std::string(engine_state_name(state)).size(), 18u);
  }
}

SessionStackEntry entry(int state, int program, int index, int key, int cb, int request, int function, int reason) {
  return SessionStackEntry{state, program, index, key, cb, Session_Id{1, 2, 3, 4u}, request, function, reason};
}

class SessionStack : public ::testing::Test {
 protected:
  void SetUp() override { session_stack_clear(); }
  void TearDown() override { session_stack_clear(); }
};

TEST_F(SessionStack, EmptyStackTextAndPop) {
  EXPECT_TRUE(session_stack_is_empty());
  EXPECT_STREQ(comm_spell_session_stack(), "session: empty stack\n");
  SessionStackEntry out{};
  EXPECT_FALSE(session_stack_pop(&out));
  EXPECT_FALSE(session_stack_pop(nullptr));
  session_stack_set_top_abort_reason(2);  // nothing to change
  EXPECT_TRUE(session_stack_is_empty());
  EXPECT_FALSE(session_stack_top_is_peer(0, 0));
  EXPECT_STREQ(comm_spell_stack_entry(0), "");
}

TEST_F(SessionStack, HundredEntriesThenRefusal) {
  for (int i = 0; i < kSessionStackMax; ++i) ASSERT_TRUE(session_stack_push(entry(2, i, i, i + 1000, 1, i, 0, 0)));
  EXPECT_FALSE(session_stack_push(entry(2, 777, 5, 5, 1, 0, 0, 0)));
  EXPECT_EQ(session_stack_depth(), kSessionStackMax);
  SessionStackEntry top{};
  ASSERT_TRUE(session_stack_pop(&top));
  EXPECT_EQ(top.program, kSessionStackMax - 1) << "the refused entry was not stored";
}

TEST_F(SessionStack, PeersTopAndAbortReason) {
  ASSERT_TRUE(session_stack_push(entry(1, 3, 7, 70, 1, 11, 4, 0)));
  ASSERT_TRUE(session_stack_push(entry(2, 4, 8, 80, 2, 12, 5, 0)));
  EXPECT_TRUE(session_stack_has_peer(7, 70));
  EXPECT_TRUE(session_stack_has_peer(8, 80));
  EXPECT_FALSE(session_stack_has_peer(7, 71)) << "the key must match too";
  EXPECT_TRUE(session_stack_top_is_peer(8, 80));
  EXPECT_FALSE(session_stack_top_is_peer(7, 70));
  session_stack_set_top_abort_reason(SM_ABORT_NO_PROC);
  SessionStackEntry out{};
  ASSERT_TRUE(session_stack_pop(&out));
  EXPECT_EQ(out.abort_reason, SM_ABORT_NO_PROC);
  EXPECT_EQ(out.request_id, 12);
  EXPECT_EQ(out.session.word3, 4u);
  ASSERT_TRUE(session_stack_pop(&out));
  EXPECT_EQ(out.abort_reason, 0) << "only the top entry changed";
}

TEST_F(SessionStack, PrintedFromTheTopDown) {
  ASSERT_TRUE(session_stack_push(entry(4, 3, 7, 70, 0, 11, 4, 0)));
  ASSERT_TRUE(session_stack_push(entry(9, 4, 8, 80, 2, -12, 5, 8)));
  EXPECT_STREQ(comm_spell_stack_entry(0),
               "0: NEGOTIATE_SESSION  zeld: 3 peer: ?? cb state: CALLBACK_NOOP                 request_id: 11 "
               "request_func: 4 abort_reason: SM_REASON_NULL\n");
  const std::string text = comm_spell_session_stack();
  EXPECT_EQ(text,
            "--------------------\n"
            "1: INVALID_STATE      zeld: 4 peer: ?? cb state: CALLBACK_WAITING_FOR_CALLBACK request_id: -12 "
            "request_func: 5 abort_reason: Invalid reason 8\n"
            "0: NEGOTIATE_SESSION  zeld: 3 peer: ?? cb state: CALLBACK_NOOP                 request_id: 11 "
            "request_func: 4 abort_reason: SM_REASON_NULL\n");
}

}  // namespace
