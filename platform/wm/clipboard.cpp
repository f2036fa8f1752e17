// The in-process clipboard and the global memory blocks.
#include "plat/clipboard.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "plat/atom.h"
#include "plat/error.h"
#include "plat/thread.h"

namespace {

// A block keeps its size and lock count in front of its bytes.
struct Block {
  static constexpr unsigned kMagic = 0x474D454Du;
  // Set by GlobalAlloc and cleared by GlobalFree; block_of accepts a handle only while it matches.
  unsigned magic;
  unsigned locks;
  SIZE_T size;
  // The handle is the address of the header, not of these bytes, so callers must go through
  // GlobalLock to reach the data.
  alignas(16) unsigned char bytes[1];
};

// Reads the header before it can judge it, so a handle that is not null must point to readable
// memory.
Block* block_of(HGLOBAL h) {
  auto* b = static_cast<Block*>(h);
  return b != nullptr && b->magic == Block::kMagic ? b : nullptr;
}

// The lock guards every field below. The clipboard owns the handles in formats and frees them when
// they are replaced or emptied.
struct Clipboard {
  std::mutex lock;
  DWORD open_thread = 0;
  HWND open_window = nullptr;
  HWND owner = nullptr;
  std::map<UINT, HANDLE> formats;
};
// Never destroyed: what is on the clipboard stays until the process ends.
Clipboard& board() {
  static Clipboard* c = new Clipboard;
  return *c;
}

// Bitmaps are GDI objects and the other formats are taken as global blocks, so the format decides
// which call frees the handle.
void free_data(UINT format, HANDLE data) {
  if (data == nullptr) return;
  if (format == CF_BITMAP) {
    DeleteObject(static_cast<HGDIOBJ>(data));
  } else {
    GlobalFree(data);
  }
}

// The caller must hold the clipboard's lock, since open_thread is read here without taking it.
bool opened_by_caller(const Clipboard& c) { return c.open_thread != 0 && c.open_thread == GetCurrentThreadId(); }

// CF_TEXT from CF_UNICODETEXT and back: the ANSI side is Latin-1, and a
// character it lacks becomes '?'.
HANDLE convert(UINT to, HANDLE from) {
  Block* src = block_of(from);
  if (src == nullptr) return nullptr;
  if (to == CF_TEXT) {
    const auto* w = reinterpret_cast<const char16_t*>(src->bytes);
    // The block's size bounds the search, so text without a terminator ends at the block's end.
    const SIZE_T n = src->size / sizeof(char16_t);
    SIZE_T len = 0;
    while (len < n && w[len] != 0) ++len;
    HGLOBAL out = GlobalAlloc(GMEM_MOVEABLE, len + 1);
    if (out == nullptr) return nullptr;
    auto* a = static_cast<unsigned char*>(GlobalLock(out));
    // 0xE9 fits and is kept as one byte, while 0x20AC becomes '?'. A surrogate pair is two units
    // here and gives two question marks.
    for (SIZE_T i = 0; i < len; ++i) a[i] = w[i] < 0x100 ? static_cast<unsigned char>(w[i]) : '?';
    a[len] = 0;
    GlobalUnlock(out);
    return out;
  }
  const auto* a = src->bytes;
  SIZE_T len = 0;
  while (len < src->size && a[len] != 0) ++len;
  HGLOBAL out = GlobalAlloc(GMEM_MOVEABLE, (len + 1) * sizeof(char16_t));
  if (out == nullptr) return nullptr;
  auto* w = static_cast<char16_t*>(GlobalLock(out));
  for (SIZE_T i = 0; i < len; ++i) w[i] = a[i];
  w[len] = 0;
  GlobalUnlock(out);
  return out;
}

// 0 means no counterpart; it cannot clash with a stored format, because SetClipboardData refuses
// format 0.
UINT counterpart(UINT format) {
  return format == CF_TEXT ? CF_UNICODETEXT : format == CF_UNICODETEXT ? CF_TEXT : 0;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
  // Keeps the sum of header and data from wrapping round to a small allocation.
  if (bytes > SIZE_MAX - offsetof(Block, bytes) - 1) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  // An empty block still gets one byte of storage, while its recorded size stays 0.
  void* raw = std::malloc(offsetof(Block, bytes) + (bytes == 0 ? 1 : bytes));
  if (raw == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  auto* b = static_cast<Block*>(raw);
  b->magic = Block::kMagic;
  b->locks = 0;
  b->size = bytes;
  if ((flags & GMEM_ZEROINIT) != 0) std::memset(b->bytes, 0, bytes);
  return b;
}

LPVOID GlobalLock(HGLOBAL block) {
  Block* b = block_of(block);
  if (b == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  ++b->locks;
  return b->bytes;
}

BOOL GlobalUnlock(HGLOBAL block) {
  Block* b = block_of(block);
  if (b == nullptr || b->locks == 0) return FALSE;
  // TRUE means still locked. With two locks, the first call returns TRUE and the second FALSE, so
  // FALSE is also the normal answer to the last unlock.
  return --b->locks != 0 ? TRUE : FALSE;
}

SIZE_T GlobalSize(HGLOBAL block) {
  Block* b = block_of(block);
  return b != nullptr ? b->size : 0;
}

// Null means success; a refused handle comes back unchanged. The lock count is not looked at.
HGLOBAL GlobalFree(HGLOBAL block) {
  Block* b = block_of(block);
  if (b == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return block;
  }
  b->magic = 0;
  std::free(b);
  return nullptr;
}

BOOL OpenClipboard(HWND window) {
  Clipboard& c = board();
  std::lock_guard<std::mutex> hold(c.lock);
  // The thread that has the clipboard open may open it again, which just replaces the window.
  // Opens are not counted: one CloseClipboard ends them all.
  if (c.open_thread != 0 && c.open_thread != GetCurrentThreadId()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  c.open_thread = GetCurrentThreadId();
  c.open_window = window;
  return TRUE;
}

BOOL CloseClipboard() {
  Clipboard& c = board();
  std::lock_guard<std::mutex> hold(c.lock);
  if (!opened_by_caller(c)) return FALSE;
  c.open_thread = 0;
  c.open_window = nullptr;
  return TRUE;
}

BOOL EmptyClipboard() {
  Clipboard& c = board();
  std::lock_guard<std::mutex> hold(c.lock);
  if (!opened_by_caller(c)) return FALSE;
  for (auto& [format, data] : c.formats) free_data(format, data);
  c.formats.clear();
  // Ownership passes here and not in OpenClipboard, and it outlasts the close. It is null if the
  // clipboard was opened without a window.
  c.owner = c.open_window;
  return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data) {
  Clipboard& c = board();
  std::lock_guard<std::mutex> hold(c.lock);
  if (!opened_by_caller(c) || format == 0) return nullptr;
  if (auto it = c.formats.find(format); it != c.formats.end()) {
    // Setting the same handle again must not free it, as it is about to be stored once more.
    if (it->second != data) free_data(format, it->second);
    it->second = data;
  } else {
    c.formats.emplace(format, data);
  }
  return data;
}

HANDLE GetClipboardData(UINT format) {
  Clipboard& c = board();
  std::lock_guard<std::mutex> hold(c.lock);
  if (!opened_by_caller(c)) return nullptr;
  if (auto it = c.formats.find(format); it != c.formats.end()) return it->second;
  if (UINT other = counterpart(format); other != 0) {
    if (auto it = c.formats.find(other); it != c.formats.end()) {
      HANDLE made = convert(format, it->second);
      // The converted block is stored under its own format, so the next request returns the same
      // handle and EmptyClipboard frees it with the rest. The caller must not free it.
      if (made != nullptr) c.formats.emplace(format, made);
      return made;
    }
  }
  return nullptr;
}

// Needs no open clipboard. Text counts as available in either form, but nothing is converted until
// GetClipboardData asks.
BOOL IsClipboardFormatAvailable(UINT format) {
  Clipboard& c = board();
  std::lock_guard<std::mutex> hold(c.lock);
  if (c.formats.count(format) != 0) return TRUE;
  const UINT other = counterpart(format);
  return other != 0 && c.formats.count(other) != 0 ? TRUE : FALSE;
}

UINT RegisterClipboardFormatW(LPCWSTR name) { return AddAtomW(name); }

HWND GetClipboardOwner() {
  Clipboard& c = board();
  std::lock_guard<std::mutex> hold(c.lock);
  return c.owner;
}
