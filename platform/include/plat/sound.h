// Sounds (WINMM's PlaySoundW): there is no sound device, so each request
// is recorded for plat::sounds() and answered as played.
#pragma once

#include <string>
#include <vector>

#include "plat/window.h"

constexpr DWORD SND_SYNC = 0x0000, SND_ASYNC = 0x0001, SND_NODEFAULT = 0x0002, SND_MEMORY = 0x0004,
                SND_LOOP = 0x0008, SND_NOSTOP = 0x0010, SND_NOWAIT = 0x00002000, SND_ALIAS = 0x00010000,
                SND_FILENAME = 0x00020000, SND_RESOURCE = 0x00040004, SND_PURGE = 0x0040,
                SND_APPLICATION = 0x0080, SND_ALIAS_ID = 0x00110000;

/// Records the request (a null sound stops whatever plays: recorded with an
/// empty name); TRUE.
BOOL PlaySoundW(LPCWSTR sound, HMODULE module, DWORD flags);

namespace plat {

/// One PlaySoundW request: the sound's name (empty for null; an alias id
/// or resource number is not a name and reads as "#<number>") and flags.
struct SoundRequest {
  std::u16string name;
  DWORD flags;
};
/// The requests so far, oldest first.
std::vector<SoundRequest> sounds();

}  // namespace plat
