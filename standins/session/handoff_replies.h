// The stand-in session's answers to the hand-off and session-start
// functions: argument bytes read by their wire shape and reported in hex,
// replies sent as given (a default per function, or a knob's bytes).
#pragma once

#include <string>

// libtirpc's XDR stream, declared by the includer.
struct __rpc_xdr;

/// Whether function is answered here: one of the 22, except 596 while no
/// reply has been given for it (the session's own name row answers then).
bool handoff_serves(int function);
/// The argument record (decoded, encoded back, freed) and the result record.
int handoff_args(__rpc_xdr* x, void* record, int function);
int handoff_result(__rpc_xdr* x, void* record, int function);
/// The argument bytes in hex.
std::string handoff_body_hex(const void* record);
/// An allocated result record holding the function's reply.
void* handoff_answer(int function);
/// Back to the default replies; the text root then goes into 357's reply.
void handoff_reset_replies(const std::string& text_root);
/// A knob line "reply.N=HEX": N answers HEX from now on. false when the
/// line is no reply knob or its hex is odd.
bool handoff_reply_knob(const std::string& name, const std::string& value);
/// The size of the records handoff_args and handoff_result fill.
constexpr int kHandoffRecordSize = 16;
