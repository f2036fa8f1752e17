// The floor of the API call benchmark: a token passed between four
// processes in the order an API call's writes go (the caller, the
// session's message module, the session, the caller's message module), one
// plain TCP write a hop, with no protocol work. Shared by the benchmark
// (the caller) and bench_relay (the three others).
#pragma once

#include <cstdint>
#include <string>

namespace relaybench {

enum Role { kCaller = 0, kSessionModule = 1, kSession = 2, kCallerModule = 3, kRoles = 4 };

struct Hop {
  int from, to;
};

// The call's fourteen writes as one chain: the request to the session's
// module, the session's fetch, the accept to our module, our peek and
// fetch, the call and its acknowledgement, the deferred reply and its
// acknowledgement. The chain makes each write's receiver the next writer.
constexpr Hop kRoute[] = {
    {kCaller, kSessionModule}, {kSessionModule, kSession}, {kSession, kSessionModule}, {kSessionModule, kSession},
    {kSession, kCallerModule}, {kCallerModule, kCaller},   {kCaller, kCallerModule},   {kCallerModule, kCaller},
    {kCaller, kCallerModule},  {kCallerModule, kCaller},   {kCaller, kSession},        {kSession, kCaller},
    {kCaller, kSession},       {kSession, kCaller},
};
constexpr int kHops = sizeof kRoute / sizeof kRoute[0];

// What travels: the hop taken (1 to kHops) and the writers so far, two bits each.
struct Token {
  uint32_t hop;
  uint32_t trail;
};

// The trail a token ends with when every hop was taken in order.
constexpr uint32_t expected_trail() {
  uint32_t trail = 0;
  for (const Hop& h : kRoute) trail = trail * 4 + static_cast<uint32_t>(h.from);
  return trail;
}

// The pairs joined by a connection: the lower role connects to the higher.
constexpr bool joined(int a, int b) {
  for (const Hop& h : kRoute)
    if ((h.from == a && h.to == b) || (h.from == b && h.to == a)) return true;
  return false;
}

// One process of the four: its connections, by the role at their other end.
class Node {
 public:
  explicit Node(int role) : role_(role) {}
  ~Node();
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;
  /// Joins the others through files in dir ("relay.<role>.port"): listens
  /// when a lower role joins this one, connects to each higher role it is
  /// joined to, then takes the lower ones' connections. False when any
  /// step fails.
  bool join(const std::string& dir);
  /// Waits for the next token on any connection; false at an end or a
  /// token cut short.
  bool receive(Token* token);
  /// Writes the next hop of a token that has arrived here (or the first,
  /// at the caller); false when the token does not belong here or the
  /// write fails.
  bool pass_on(Token token);

 private:
  int role_;
  int links_[kRoles] = {-1, -1, -1, -1};
};

/// One round of the chain from the caller's node: true when the token came
/// back over every hop in order.
bool relay_round(Node* caller);

}  // namespace relaybench
