// zel_app_mode: an application the CAD application starts, serving its calls.
// Started with a "-rpc" argument (by a server record's set-up) it connects
// back to the program that started it and serves that one session.
#include <cstdio>
#include <cstring>

#include "coreservices/runmode.h"
#include "zelappmode/zel_app_mode.h"

int main(int argc, char** argv) {
  const bool verify = argc >= 2 && std::strcmp(argv[1], "-verify") == 0;
  for (int i = 1; i < argc && !verify; ++i) {
    if (std::strncmp(argv[i], "-rpc", 4) != 0) continue;
    // Ended through the exit functions, so that the services it registered
    // with the portmapper go with it.
    const int status = zel_connect_back(argc, argv);
    if (status == 0) zel_exit_low(0);
    std::printf("%s: connect back failed with %d\n", argv[0], status);
    std::fflush(stdout);
    zel_exit_low(1);
  }
  zel_app_mode_main(argc, argv);
}
