// The environment block: a copy of environ, taken under the environment lock.
#include "plat/env_block.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "env_internal.h"

extern char** environ;

LPSTR GetEnvironmentStringsA() {
  std::string block;
  {
    auto guard = plat_env_guard();
    for (char** e = environ; e != nullptr && *e != nullptr; ++e) block.append(*e).push_back('\0');
  }
  block.push_back('\0');
  if (block.size() == 1) block.push_back('\0');  // an empty block still ends in two zeros
  char* out = static_cast<char*>(std::malloc(block.size()));
  if (out == nullptr) return nullptr;
  std::memcpy(out, block.data(), block.size());
  return out;
}

BOOL FreeEnvironmentStringsA(LPSTR block) {
  if (block == nullptr) return FALSE;
  std::free(block);
  return TRUE;
}
