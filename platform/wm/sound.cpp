// PlaySoundW without a sound device: requests are recorded.
#include "plat/sound.h"

#include <cstdint>
#include <mutex>
#include <string>

namespace {

std::mutex g_sound_lock;
std::vector<plat::SoundRequest> g_sounds;  // g_sound_lock held

}  // namespace

BOOL PlaySoundW(LPCWSTR sound, HMODULE /*module*/, DWORD flags) {
  std::u16string name;
  const auto word = reinterpret_cast<uintptr_t>(sound);
  if (word != 0 && word < 0x10000) {
    // An alias id or resource number, never an address.
    const std::string digits = "#" + std::to_string(word);
    name.assign(digits.begin(), digits.end());
  } else if (sound != nullptr) {
    name = sound;
  }
  std::lock_guard<std::mutex> g(g_sound_lock);
  g_sounds.push_back({name, flags});
  return TRUE;
}

namespace plat {

std::vector<SoundRequest> sounds() {
  std::lock_guard<std::mutex> g(g_sound_lock);
  return g_sounds;
}

}  // namespace plat
