// The floor's connections: plain TCP on 127.0.0.1, one write a hop, with
// Nagle's delay off (a hop's receiver never answers on the connection it
// came on, so a delayed acknowledgement would hold the next write back).
#include <cstdlib>
#include <optional>
#include <string>

#include "bench_relay.h"
#include "plat/crtfile.h"
#include "plat/thread.h"
#include "plat/winsock.h"
#include "zelconn/zel_sockets.h"

namespace relaybench {

namespace {

bool no_delay(int socket) {
  const int on = 1;
  return winsock::setsockopt(static_cast<SOCKET>(socket), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on),
                             sizeof on) == 0;
}

bool send_all(int socket, const char* data, int length) {
  while (length > 0) {
    const int n = zelconn::send_some(socket, data, length);
    if (n <= 0) return false;
    data += n;
    length -= n;
  }
  return true;
}

bool recv_all(int socket, char* data, int length) {
  while (length > 0) {
    const int n = zelconn::recv_some(socket, data, length);
    if (n <= 0) return false;
    data += n;
    length -= n;
  }
  return true;
}

std::string port_file(const std::string& dir, int role) { return dir + "/relay." + std::to_string(role) + ".port"; }

// The port another role listens at, once its file is there (a minute at most); 0 without.
int port_of(const std::string& dir, int role) {
  const std::string file = port_file(dir, role);
  for (int i = 0; i < 6000; ++i) {
    if (const std::optional<std::string> text = plat::read_file(file.c_str())) return std::atoi(text->c_str());
    Sleep(10);
  }
  return 0;
}

}  // namespace

Node::~Node() {
  for (int& link : links_)
    if (link >= 0) zelconn::close_socket(link);
}

bool Node::join(const std::string& dir) {
  int lower = 0;
  for (int r = 0; r < role_; ++r) lower += joined(r, role_);
  int listening = -1;
  if (lower > 0) {
    const int port = zelconn::open_listening_tcp(&listening);
    const std::string file = port_file(dir, role_);
    // Through a second name: a reader never sees half a number.
    if (port == 0 || !plat::write_file((file + ".tmp").c_str(), std::to_string(port)) ||
        plat::rename_name((file + ".tmp").c_str(), file.c_str()) != 0)
      return false;
  }
  const unsigned char host[4] = {127, 0, 0, 1};
  bool ok = true;
  for (int r = role_ + 1; r < kRoles && ok; ++r) {
    if (!joined(role_, r)) continue;
    const int port = port_of(dir, r);
    int error = 0;
    const uint32_t greeting = static_cast<uint32_t>(role_);
    ok = port > 0 && zelconn::connect_tcp(host, port, &links_[r], &error) == 1 && no_delay(links_[r]) &&
         send_all(links_[r], reinterpret_cast<const char*>(&greeting), sizeof greeting);
  }
  for (int i = 0; i < lower && ok; ++i) {
    // A minute guards against a joiner that never comes.
    int ready = 0;
    const int link = zelconn::wait_descriptors(&listening, 1, 60000, &ready) == 1 ? zelconn::accept_tcp(listening) : -1;
    uint32_t greeting = kRoles;
    ok = link >= 0 && no_delay(link) && recv_all(link, reinterpret_cast<char*>(&greeting), sizeof greeting) &&
         greeting < static_cast<uint32_t>(role_) && links_[greeting] < 0;
    if (ok) links_[greeting] = link;
    else if (link >= 0) zelconn::close_socket(link);
  }
  if (listening >= 0) zelconn::close_socket(listening);
  return ok;
}

bool Node::receive(Token* token) {
  int fds[kRoles], ready[kRoles] = {};
  int count = 0;
  for (int link : links_)
    if (link >= 0) fds[count++] = link;
  if (zelconn::wait_descriptors(fds, count, -1, ready) <= 0) return false;
  for (int i = 0; i < count; ++i)
    if (ready[i]) return recv_all(fds[i], reinterpret_cast<char*>(token), sizeof *token);
  return false;
}

bool Node::pass_on(Token token) {
  const uint32_t taken = token.hop;
  if (taken >= static_cast<uint32_t>(kHops) || kRoute[taken].from != role_ ||
      (taken > 0 && kRoute[taken - 1].to != role_))
    return false;
  const int to = kRoute[taken].to;
  token.hop = taken + 1;
  token.trail = token.trail * 4 + static_cast<uint32_t>(role_);
  return links_[to] >= 0 && send_all(links_[to], reinterpret_cast<const char*>(&token), sizeof token);
}

bool relay_round(Node* caller) {
  Token token{0, 0};
  if (!caller->pass_on(token)) return false;
  for (;;) {
    if (!caller->receive(&token)) return false;
    if (token.hop == static_cast<uint32_t>(kHops)) return token.trail == expected_trail();
    if (!caller->pass_on(token)) return false;
  }
}

}  // namespace relaybench
