// The clipboard's entry points, the rows by display type and the in-memory
// clipboard that stands in without graphics.
#include "uistyles/clipboard.h"

#include <cstdint>
#include <cstring>

#include "rtlcore/memmgr.h"
#include "uikernel/event_loop.h"
#include "uistyles/richtext.h"

namespace {
namespace mclip {

// Sets, gets and probes one clipboard entry at a time, by kind, through a table of eight functions
// chosen by display type. The public calls check the kind and take one pointer from the variable
// arguments, then call the slot. The memory functions share a single static store; they copy data
// in on a set and out on a get, so neither side holds the other's buffers. Each memory set clears
// the whole store first.
WCHAR* copy_text(const WCHAR* text) {
  size_t n = 0;
  while (text != nullptr && text[n] != 0) ++n;
  auto* out = static_cast<WCHAR*>(getmem_null((n + 1) * sizeof(WCHAR)));
  if (out == nullptr) return nullptr;
  if (n != 0) std::memcpy(out, text, n * sizeof(WCHAR));
  out[n] = 0;
  return out;
}

// The in-memory clipboard: one of each kind, all cleared by any set.
struct Memory {
  WCHAR* text = nullptr;
  ui_image_desc_t image{};
  bool has_image = false;
  WCHAR* rtf = nullptr;
  WCHAR* markup = nullptr;
};
Memory& memory() {
  static Memory m;
  return m;
}

// The store is emptied before the copy is made, so a failed allocation leaves nothing behind, not
// the earlier contents. Null data is stored as an empty string and counts as present.
int mem_set_string(WCHAR* Memory::*field, void* data) {
  _ui_clipboard_memory_clear();
  memory().*field = copy_text(static_cast<const WCHAR*>(data));
  return memory().*field != nullptr ? 0 : -1;
}

int mem_get_string(WCHAR* Memory::*field, void* out) {
  const WCHAR* held = memory().*field;
  if (held == nullptr) return -1;
  // A null destination makes this a probe: success means the form is held, and nothing is
  // allocated.
  if (out == nullptr) return 0;
  WCHAR* copy = copy_text(held);
  if (copy == nullptr) return -1;
  *static_cast<WCHAR**>(out) = copy;
  return 0;
}

int mem_set_text(void* data) { return mem_set_string(&Memory::text, data); }
int mem_set_rtf(void* data) { return mem_set_string(&Memory::rtf, data); }
int mem_set_markup(void* data) { return mem_set_string(&Memory::markup, data); }
int mem_get_rtf(void* out) { return mem_get_string(&Memory::rtf, out); }
int mem_get_markup(void* out) { return mem_get_string(&Memory::markup, out); }

// Text falls back to the plain text of the stored markup, then of the RTF,
// then to an empty text.
int mem_get_text(void* out) {
  // The probe looks at stored text alone, without the fallbacks below. With only markup held it
  // answers -1, though a real get would return the converted text.
  if (out == nullptr) return memory().text != nullptr ? 0 : -1;
  auto** result = static_cast<WCHAR**>(out);
  if (memory().text != nullptr) return mem_get_string(&Memory::text, out);
  struct Form {
    const WCHAR* text;
    int kind;
  };
  for (const Form& form : {Form{memory().markup, 0}, Form{memory().rtf, 1}}) {
    if (form.text == nullptr) continue;
    WCHAR* plain = nullptr;
    if (_ui_rich_text_read_as(form.text, form.kind, nullptr, nullptr, &plain) == 0 && plain != nullptr) {
      *result = plain;
      return 0;
    }
  }
  *result = copy_text(u"");
  return *result != nullptr ? 0 : -1;
}

int mem_set_image(void* data) {
  _ui_clipboard_memory_clear();
  const auto* desc = static_cast<const ui_image_desc_t*>(data);
  // Bad input is refused only after the clear above, so a rejected image still empties the
  // clipboard.
  if (desc == nullptr) return -1;
  const size_t bytes = _ui_clipboard_image_bytes(desc->width, desc->height, desc->depth);
  if (bytes == 0 || desc->pixels == nullptr) return -1;
  void* pixels = getmem_null(bytes);
  if (pixels == nullptr) return -1;
  std::memcpy(pixels, desc->pixels, bytes);
  memory().image = *desc;
  // The descriptor copy brought in the caller's pixel pointer; it is replaced by the store's own
  // buffer, which the next clear frees.
  memory().image.pixels = pixels;
  memory().has_image = true;
  return 0;
}

int mem_get_image(void* out) {
  if (!memory().has_image) return -1;
  if (out == nullptr) return 0;
  const ui_image_desc_t& held = memory().image;
  const size_t bytes = _ui_clipboard_image_bytes(held.width, held.height, held.depth);
  void* pixels = getmem_null(bytes);
  if (pixels == nullptr) return -1;
  std::memcpy(pixels, held.pixels, bytes);
  auto* desc = static_cast<ui_image_desc_t*>(out);
  *desc = held;
  // The caller receives its own pixel buffer, so a later set or clear doesn't invalidate it.
  desc->pixels = pixels;
  return 0;
}

int refuse(void*) { return -1; }

constexpr ui_clipboard_backend_t kMemoryRow = {
    {mem_set_text, mem_get_text, mem_set_image, mem_get_image, mem_set_rtf, mem_get_rtf, mem_set_markup,
     mem_get_markup}};
// Row 1 keeps only images; row 3 has no clipboard.
constexpr ui_clipboard_backend_t kImagesOnlyRow = {
    {refuse, refuse, mem_set_image, mem_get_image, refuse, refuse, refuse, refuse}};
constexpr ui_clipboard_backend_t kNoRow = {{refuse, refuse, refuse, refuse, refuse, refuse, refuse, refuse}};

// Looked up again on every call, so a change of display type takes effect at once.
const ui_clipboard_backend_t& row() {
  switch (_ui_display_type()) {
    case 0: return kMemoryRow;
    case 1: return kImagesOnlyRow;
    case 2: return _uint_clipboard_row();
    default: return kNoRow;
  }
}

}  // namespace mclip
}  // namespace

// Pixels take one byte below depth 24 and four from there on: 100 x 50 needs 5000 bytes at depth 8
// and 20000 at depth 24. Zero means an empty or too large image. The 64-bit products can't
// overflow, even for the largest int sides.
size_t _ui_clipboard_image_bytes(int width, int height, int depth) {
  if (width <= 0 || height <= 0) return 0;
  const uint64_t unit = depth < 24 ? 1 : 4;
  const uint64_t bytes = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * unit;
  // Checked against the cap as if every pixel took 4 bytes.
  if (static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4 > UI_CLIPBOARD_IMAGE_CAP) return 0;
  return static_cast<size_t>(bytes);
}

void _ui_clipboard_memory_clear() {
  mclip::Memory& m = mclip::memory();
  for (WCHAR** p : {&m.text, &m.rtf, &m.markup}) {
    freemem(*p);
    *p = nullptr;
  }
  freemem(m.image.pixels);
  m.image = ui_image_desc_t{};
  m.has_image = false;
}

const ui_clipboard_backend_t& _ui_clipboard_memory_row() { return mclip::kMemoryRow; }

int _ui_clipboard_set(int kind, va_list args) {
  if (kind < 0 || kind > 3) return -1;
  void* data = va_arg(args, void*);
  // Each kind owns two neighbouring slots, set then get: kind 1 uses slots 2 and 3.
  return mclip::row().slot[2 * kind](data);
}

int _ui_clipboard_set_va(int kind, ...) {
  va_list args;
  va_start(args, kind);
  const int result = _ui_clipboard_set(kind, args);
  va_end(args);
  return result;
}

int _ui_clipboard_get(int kind, va_list args) {
  if (kind < 0 || kind > 3) return -1;
  void* out = va_arg(args, void*);
  // Null is kept from the getters here because they would take it as a probe and report success
  // with nothing delivered.
  if (out == nullptr) return -1;
  return mclip::row().slot[2 * kind + 1](out);
}

int _ui_clipboard_get_va(int kind, ...) {
  va_list args;
  va_start(args, kind);
  const int result = _ui_clipboard_get(kind, args);
  va_end(args);
  return result;
}

int _ui_clipboard_has_format(int kind) {
  if (kind < 0 || kind > 3) return 0;
  // Relies on the getter in each row accepting null as a question about presence.
  return mclip::row().slot[2 * kind + 1](nullptr) == 0 ? 1 : 0;
}
