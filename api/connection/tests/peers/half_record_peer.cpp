// A peer of the tests that stops halfway through an ONC RPC record:
//   half_record_peer <port> <record bytes> <bytes sent> <report file>
// connects to 127.0.0.1:<port>, sends a record mark announcing a record of
// <record bytes> and the first <bytes sent> bytes of a call, writes "sent"
// to the report file and waits. Once the other end ends the connection it
// adds "ended" and exits 0; 1 when it could not connect or send.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "plat/crtfile.h"
#include "plat/winsock.h"

int main(int argc, char** argv) {
  if (argc != 5) return 2;
  const int port = std::atoi(argv[1]);
  const auto record = static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10));
  const auto sent = static_cast<size_t>(std::strtoul(argv[3], nullptr, 10));
  const std::string report = argv[4];
  const SOCKET s = winsock::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  SOCKADDR_IN address = {};
  address.sin_family = AF_INET;
  address.sin_port = winsock::htons(static_cast<unsigned short>(port));
  address.sin_addr.S_un.S_addr = winsock::htonl(0x7F000001u);
  if (s == INVALID_SOCKET || winsock::connect(s, reinterpret_cast<const SOCKADDR*>(&address), sizeof address) != 0)
    return 1;
  // The last-fragment bit and the length, then the call's first words: its
  // xid and the message type CALL (0), then zeros.
  std::vector<char> bytes(4 + sent, 0);
  const uint32_t mark = winsock::htonl(0x80000000u | record);
  const uint32_t xid = winsock::htonl(0x5EC0DEu);
  for (int i = 0; i < 4; ++i) bytes[static_cast<size_t>(i)] = reinterpret_cast<const char*>(&mark)[i];
  for (size_t i = 0; i < 4 && i < sent; ++i) bytes[4 + i] = reinterpret_cast<const char*>(&xid)[i];
  if (winsock::send(s, bytes.data(), static_cast<int>(bytes.size()), 0) != static_cast<int>(bytes.size())) return 1;
  if (!plat::write_file(report.c_str(), "sent\n")) return 1;
  char byte;
  while (winsock::recv(s, &byte, 1, 0) > 0) {
  }
  plat::write_file(report.c_str(), "ended\n", true);
  winsock::closesocket(s);
  return 0;
}
