// One process of the API call benchmark's floor (bench_relay.h):
//   bench_relay ROLE DIR
// joins the others through DIR and passes the token on until a connection
// ends or a token arrives that does not belong here.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench_relay.h"

int main(int argc, char** argv) {
  const int role = argc == 3 ? std::atoi(argv[1]) : -1;
  if (role <= relaybench::kCaller || role >= relaybench::kRoles) {
    std::fprintf(stderr, "usage: bench_relay ROLE(1-3) DIR\n");
    return 2;
  }
  relaybench::Node node(role);
  if (!node.join(argv[2])) {
    std::fprintf(stderr, "bench_relay %d: the others cannot be joined\n", role);
    return 1;
  }
  relaybench::Token token{};
  while (node.receive(&token) && node.pass_on(token)) {
  }
  return 0;
}
