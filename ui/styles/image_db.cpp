// The image database: records, their analysis, making and changing them,
// measuring, removing and releasing, and the animation listeners.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <tuple>
#include <vector>

#include "image_internal.h"
#include "style_internal.h"
#include "rtlcore/memmgr.h"
#include "uikernel/images.h"
#include "uikernel/uimsg.h"
#include "uiplatform/services.h"
#include "uiplatform/timers.h"
#include "uistyles/image_builtin.h"
#include "uistyles/image_pixels.h"
#include "uistyles/images.h"

namespace {

// As a paste rectangle's width or height, this value means the full width or height of the pasted
// picture; paste() tests for it before clipping.
constexpr int kPasteFull = -32768;

// Holds the back end's release callbacks. release_one tests each pointer before calling it, so an
// unset row still lets the handles be cleared from a record.
ui_image_release_row g_release{};

bool empty_name(const char* name) { return name == nullptr || name[0] == '\0'; }

// A snapshot of one database record. hot is a pixel index, x + width * y, with -1 for no hot spot.
// pixels points at the record's own block, not at a copy, so it goes stale once that block is
// freed or replaced.
struct record {
  int width = 0, height = 0, depth = 0, hot = -1;
  uint8_t* pixels = nullptr;
};
record read_record(DBHandle image) {
  record r;
  void* data = nullptr;
  _ui_krn_image_get_info(image, &r.width, &r.height, &r.depth, &r.hot, &data);
  r.pixels = static_cast<uint8_t*>(data);
  return r;
}

// The related images (value 11), the image itself first; the image alone
// when it has none.
std::vector<DBHandle> related_of(DBHandle image) {
  int* data = nullptr;
  const int n = _ui_krn_image_get_data(image, &data, nullptr);
  if (n <= 0 || data == nullptr) return {image};
  // The handles are copied out because callers delete records and rewrite the related list while
  // they walk the result.
  std::vector<DBHandle> out;
  for (int i = 0; i < n; ++i) out.push_back(static_cast<DBHandle>(data[i]));
  return out;
}

// The caller owns the copy and must pass it to freemem or store it in a record. Returns null when
// memory runs out; pixels must hold at least the given number of bytes.
uint8_t* copy_pixels(const void* pixels, size_t bytes) {
  auto* copy = static_cast<uint8_t*>(getmem_null(bytes));
  if (copy != nullptr) std::memcpy(copy, pixels, bytes);
  return copy;
}

// One pasted pixel onto the image's pixel.
void paste_pixel(uint8_t* dst, const uint8_t* src, int depth, unsigned flags) {
  // Opaque pasting copies transparent pixels too, so it can punch holes into the image.
  if ((flags & UI_IMG_PASTE_OPAQUE) != 0) {
    std::memcpy(dst, src, static_cast<size_t>(_ui_image_pixel_size(depth)));
    return;
  }
  if (depth == 32) {
    const int a = src[3];
    if (a == 0) return;
    // Without the blend flag, a pixel with any alpha above zero replaces the old one outright,
    // alpha included.
    if ((flags & UI_IMG_BLEND) == 0 || a == 255) {
      std::memcpy(dst, src, 4);
      return;
    }
    const int d = dst[3];
    // h is 255 times the resulting alpha, which keeps the division to the end. With a = 128 over d
    // = 255, h is 127 * 255 + 255 * 128 = 65025, so the new alpha is 255; a channel of 200 over
    // 100 becomes 150.
    const int h = (255 - a) * d + 255 * a;
    if (h == 0) {
      std::memset(dst, 0, 4);
      return;
    }
    for (int c = 0; c < 3; ++c) dst[c] = static_cast<uint8_t>((src[c] * a * 255 + dst[c] * (255 - a) * d) / h);
    dst[3] = static_cast<uint8_t>(h / 255);
    return;
  }
  if (depth == 24) {
    // A 24-bit pixel takes four bytes, and bit 0 of the last one tells its kind. When set, the
    // bytes are a colour and bit 1 marks it transparent; when clear, the first byte is a palette
    // index and 255 is transparent.
    const bool rgb = (src[3] & 1) != 0;
    if (rgb ? (src[3] & 2) == 0 : src[0] != 255) std::memcpy(dst, src, 4);
    return;
  }
  // Below 24 bits a pixel is one palette index, with 255 for transparent.
  if (*src != 255) *dst = *src;
}

// Pastes desc's pixels (of the image's depth) at rect's x, y.
void paste(const record& r, uint8_t* pixels, const ui_image_desc_t& desc, const ui_image_rect_t& rect) {
  const int rect_w = rect.width == kPasteFull ? desc.width : rect.width;
  const int rect_h = rect.height == kPasteFull ? desc.height : rect.height;
  // Rectangles wholly to the right or below are turned away here; those wholly to the left or
  // above end up with w or h at zero or less further down.
  if (rect.x >= r.width || rect.y >= r.height) return;
  // The width is limited by the source, the rectangle and the room up to the image's right edge.
  // For a 10 wide source at x = -3 on an 8 wide image this gives min(10, 10, 11) = 10; taking off
  // the 3 hidden columns leaves 7, so source columns 3 to 9 land on image columns 0 to 6.
  int w = std::min({desc.width, rect_w, r.width - rect.x});
  int h = std::min({desc.height, rect_h, r.height - rect.y});
  const int skip_x = rect.x < 0 ? -rect.x : 0;
  const int skip_y = rect.y < 0 ? -rect.y : 0;
  w -= skip_x;
  h -= skip_y;
  if (w <= 0 || h <= 0) return;
  // One pixel size serves both sides, so desc's pixels must already have the image's depth;
  // _ui_image_make converts them beforehand.
  const int unit = _ui_image_pixel_size(r.depth);
  const auto* src = static_cast<const uint8_t*>(desc.pixels);
  for (int y = 0; y < h; ++y) {
    // Rows are packed without padding: the source pitch is desc.width pixels, the target pitch
    // r.width pixels.
    const uint8_t* s = src + ((static_cast<size_t>(y + skip_y) * desc.width) + skip_x) * unit;
    uint8_t* d = pixels + ((static_cast<size_t>(rect.y + skip_y + y) * r.width) + rect.x + skip_x) * unit;
    for (int x = 0; x < w; ++x) paste_pixel(d + static_cast<size_t>(x) * unit, s + static_cast<size_t>(x) * unit,
                                            r.depth, desc.flags);
  }
}

// Returns -1 so that a caller can report the failure and return in one statement.
int not_found(const char* prefix, const char* name, int level) {
  _ui_msg_error(level, "%sFailed to find image \"%s\"", prefix, name);
  return -1;
}

// Releases the native objects of one record through the back end.
int release_one(DBHandle image, bool log, bool quiet_base) {
  ui_image_ref_t ref = _ui_image_ref(_ui_krn_image_name(image));
  // Setting the key here ties the reference to this very record, without a lookup by name.
  ref.key = image;
  _ui_krn_image_get_handles(image, &ref.native_image, &ref.native_mask, &ref.native_extra, &ref.native_cursor);
  if (ref.native_image != nullptr || ref.native_mask != nullptr || ref.native_extra != nullptr) {
    // quiet_base silences the image message but not the cursor message below.
    if (log && !quiet_base) _ui_msg_error(UI_MSG_INTERNAL, "Destroying image \"%s\"", ref.name);
    if (g_release.free_objects != nullptr) g_release.free_objects(&ref);
    // Cleared whether or not a callback ran, so that the write-back at the end leaves no handle to
    // a released object in the record.
    ref.native_image = ref.native_mask = ref.native_extra = nullptr;
  }
  if (ref.native_cursor != nullptr) {
    if (log) _ui_msg_error(UI_MSG_INTERNAL, "Destroying cursor \"%s\"", ref.name);
    if (g_release.free_cursor != nullptr) g_release.free_cursor(&ref);
    ref.native_cursor = nullptr;
  }
  return _ui_krn_image_set_handles(image, &ref.native_image, &ref.native_mask, &ref.native_extra,
                                   &ref.native_cursor);
}

// Frees the pixels and the record but not the native objects. Callers must release those first,
// since the handles are lost along with the record.
void delete_record(DBHandle image) {
  // Static records point at pixels that did not come from getmem_null, so they must not reach
  // freemem. The others are read before the record is removed, while the pointer can still be
  // found.
  if ((_ui_krn_image_flags(image) & UI_IMAGE_STATIC) == 0) {
    const record r = read_record(image);
    freemem(r.pixels);
  }
  _ui_krn_image_remove(image);
}

}  // namespace

// Hands out the live row, so a callback stored through the reference takes effect at the next
// release.
ui_image_release_row& _ui_image_release_row() { return g_release; }

// Zero stands for a size that _ui_image_size_ok rejects, and callers treat it as failure. A 10 by
// 4 image needs 40 bytes at depth 8 and 160 bytes at depth 24. The factors are widened before
// multiplying, so the product is not formed in int.
size_t _ui_image_byte_count(int width, int height, int depth) {
  if (!_ui_image_size_ok(width, height)) return 0;
  return static_cast<size_t>(width) * static_cast<size_t>(height) * static_cast<size_t>(_ui_image_pixel_size(depth));
}

// Even a depth of 1 uses a whole byte per pixel, and 24 bits use four because the last byte
// carries flags.
int _ui_image_pixel_size(int depth) { return depth < 24 ? 1 : 4; }

// Makes an unresolved reference: the error key tells _ui_image_lookup_ref to search by name, and
// -1 means no hot spot. The name pointer is kept as it is, so the string must outlive the
// reference.
ui_image_ref_t _ui_image_ref(const char* name) {
  ui_image_ref_t ref{};
  ref.key = DB_HANDLE_ERROR;
  ref.name = name;
  ref.hot_x = ref.hot_y = -1;
  return ref;
}

int _ui_image_lookup_ref(ui_image_ref_t* ref) {
  if (ref == nullptr || empty_name(ref->name)) return -1;
  // A key that is already set wins and the name is not compared with it. Callers use this to
  // address a record directly.
  if (ref->key == DB_HANDLE_ERROR) ref->key = _ui_krn_image_find(ref->name);
  if (ref->key == DB_HANDLE_ERROR) return not_found("", ref->name, UI_MSG_INTERNAL);
  return 0;
}

namespace {
int resolve(ui_image_ref_t* ref, bool scaled) {
  if (ref == nullptr) return -1;
  if (empty_name(ref->name) || _ui_image_lookup_ref(ref) != 0) {
    // The size is zeroed on failure so that a caller who ignores the result does not work with an
    // old one.
    ref->width = ref->height = 0;
    return -1;
  }
  const record r = read_record(ref->key);
  ref->width = r.width;
  ref->height = r.height;
  ref->depth = r.depth;
  // The reference borrows the record's pixels; nobody may free them through it.
  ref->pixels = r.pixels;
  _ui_krn_image_get_handles(ref->key, &ref->native_image, &ref->native_mask, &ref->native_extra,
                            &ref->native_cursor);
  // A built-in image that stands for a style part measures as the style
  // draws that part (its lengths are scaled already).
  int size[2] = {0, 0};
  // This returns before the scaling step below, which would otherwise enlarge the style's lengths
  // a second time.
  if (_ui_style_builtin_image_size(ref->key, size) == 0) {
    ref->width = size[0];
    ref->height = size[1];
    return 0;
  }
  // Only the reported size is scaled. The pixels stay at their stored size, so code that walks
  // them needs the unscaled variant.
  if (scaled && (_ui_krn_image_flags(ref->key) & UI_IMAGE_NO_SCALE) == 0) {
    ref->width = _ui_scale(ref->width);
    ref->height = _ui_scale(ref->height);
  }
  return 0;
}
}  // namespace

int _ui_image_resolve(ui_image_ref_t* ref) { return resolve(ref, true); }
int _ui_image_resolve_unscaled(ui_image_ref_t* ref) { return resolve(ref, false); }

// Gives the width after display scaling, or -1 when the name is empty or unknown.
int _ui_image_width_by_name(const char* name) {
  ui_image_ref_t ref = _ui_image_ref(name);
  return _ui_image_resolve(&ref) == 0 ? ref.width : -1;
}

int _ui_image_height_by_name(const char* name) {
  ui_image_ref_t ref = _ui_image_ref(name);
  return _ui_image_resolve(&ref) == 0 ? ref.height : -1;
}

int _ui_image_depth_by_name(const char* name) {
  ui_image_ref_t ref = _ui_image_ref(name);
  // A lookup is enough here, because neither scaling nor the style's measurements change the
  // depth.
  if (_ui_image_lookup_ref(&ref) != 0) return -1;
  return read_record(ref.key).depth;
}

// Classifies a picture by elimination: the candidate flags start out set and each pixel strikes
// off those it disproves. The result is a set of flags that drawing uses to choose its shortcuts.
int _ui_image_analysis(const ui_image_desc_t* desc) {
  if (desc == nullptr) return 0;
  const int64_t n = static_cast<int64_t>(desc->width) * desc->height;
  // With no pixels nothing can be disproved, so the starting set is returned unchanged.
  if (n <= 0) return 0x36;
  const auto* p = static_cast<const uint8_t*>(desc->pixels);
  if (p == nullptr) return 0x36;
  if (desc->depth == 24) {
    int bits = 0x36;
    // The scan ends early once there is no candidate left to disprove.
    for (int64_t i = 0; i < n && (bits & 0x36) != 0; ++i) {
      const uint8_t* q = p + i * 4;
      if ((q[3] & 1) == 0) {
        if (q[0] == 255) {
          bits &= ~(UI_IMAGE_OPAQUE | UI_IMAGE_SOLID);
        } else {
          bits &= ~UI_IMAGE_CLEAR;
          // A picture counts as solid only if its pixels match the first one, so p[0] is the
          // yardstick throughout.
          if (q[0] != p[0]) bits &= ~UI_IMAGE_SOLID;
          // Palette indices 16 to 44 count as role colours. _ui_image_refresh_row discards the
          // native objects of pictures that lose this flag, so narrowing the range would leave
          // stale colours on display.
          if (q[0] >= 16 && q[0] <= 44) bits &= ~UI_IMAGE_NO_ROLE_COLORS;
        }
      } else if ((q[3] & 2) != 0) {
        bits &= ~(UI_IMAGE_OPAQUE | UI_IMAGE_SOLID);
      } else {
        bits &= ~UI_IMAGE_CLEAR;
        // Colour pixels are compared over four bytes, flags included, so a colour pixel does not
        // match a palette pixel that happens to share its first byte.
        if ((bits & UI_IMAGE_SOLID) != 0 && std::memcmp(q, p, 4) != 0) bits &= ~UI_IMAGE_SOLID;
      }
    }
    return bits;
  }
  if (desc->depth == 32) {
    // This branch has no step that clears UI_IMAGE_NO_ROLE_COLORS: 32-bit pixels hold colours, not
    // palette indices.
    int bits = 0x436;
    bool partial = false;
    for (int64_t i = 0; i < n && (bits & 0x416) != 0; ++i) {
      const uint8_t* q = p + i * 4;
      if (q[3] == 0) {
        bits &= ~(UI_IMAGE_OPAQUE | UI_IMAGE_SOLID);
      } else if (q[3] == 255) {
        bits &= ~UI_IMAGE_CLEAR;
        // Solid needs the first pixel to be fully opaque as well. If it is transparent, p[3]
        // differs from 255 and the flag falls at the first opaque pixel.
        if ((bits & UI_IMAGE_SOLID) != 0 && (std::memcmp(q, p, 3) != 0 || p[3] != 255)) bits &= ~UI_IMAGE_SOLID;
      } else {
        // A half transparent pixel rules out clear, opaque and solid at once, so such a picture
        // gets none of the simple fills.
        bits &= ~(UI_IMAGE_CLEAR | UI_IMAGE_OPAQUE | UI_IMAGE_SOLID);
        partial = true;
      }
      // A mask-only picture may have just black visible pixels, with blue 0 or 1 tolerated. Fully
      // transparent pixels are not looked at, whatever their colour bytes hold.
      if (q[3] != 0 && (q[0] != 0 || q[1] != 0 || q[2] > 1)) bits &= ~UI_IMAGE_MASK_ONLY;
    }
    // At least one partly transparent pixel is required too. A black picture with alpha 0 and 255
    // alone is therefore not treated as a mask and keeps its black when drawn.
    if (!partial) bits &= ~UI_IMAGE_MASK_ONLY;
    return bits;
  }
  int bits = 0x36;
  for (int64_t i = 0; i < n && (bits & 0x36) != 0; ++i) {
    if (p[i] == 255) {
      bits &= ~(UI_IMAGE_OPAQUE | UI_IMAGE_SOLID);
    } else {
      bits &= ~UI_IMAGE_CLEAR;
      // Depths below 24 follow the same elimination, with one index byte per pixel.
      if (p[i] != p[0]) bits &= ~UI_IMAGE_SOLID;
      if (p[i] >= 16 && p[i] <= 44) bits &= ~UI_IMAGE_NO_ROLE_COLORS;
    }
  }
  return bits;
}

int _ui_image_analyze(ui_image_ref_t* ref) {
  if (ref == nullptr) return 0;
  const ui_image_desc_t desc{0x17, ref->width, ref->height, ref->depth, -1, -1, ref->pixels};
  // Only the analysis bits are replaced; flags such as static, quiet or animated survive. Storing
  // the result lets the drawing code read it back without another scan.
  const int flags = (_ui_krn_image_flags(ref->key) & ~UI_IMAGE_ANALYSIS) | _ui_image_analysis(&desc);
  _ui_krn_image_set_flags(ref->key, flags);
  return flags;
}

int _ui_image_ref_flags(ui_image_ref_t* ref) {
  if (ref == nullptr || empty_name(ref->name)) return 0;
  if (_ui_image_lookup_ref(ref) != 0) return 0;
  const int flags = _ui_krn_image_flags(ref->key);
  void* native = nullptr;
  _ui_krn_image_get_handles(ref->key, &native, nullptr, nullptr, nullptr);
  // An existing native image means the analysis was stored when that image was created, so the
  // scan is skipped. Changing an image unloads its natives, which makes the next call analyse the
  // new pixels.
  if ((flags & UI_IMAGE_MISSING) != 0 || native != nullptr) return flags;
  // The analysis runs on the record's own size, not a scaled one.
  ui_image_ref_t own = *ref;
  resolve(&own, false);
  return _ui_image_analyze(&own);
}

int _ui_image_names(char*** names) {
  int count = 0;
  _ui_krn_image_list(&count, nullptr, names);
  return count;
}

// desc->flags is the request: it selects which fields are filled in and stays unchanged. With the
// data flag the caller receives its own pixel block and has to free it.
int _ui_image_get_info(const char* name, ui_image_desc_t* desc, const ui_image_rect_t* rect) {
  if (empty_name(name) || desc == nullptr) return -1;
  const DBHandle image = _ui_krn_image_find(name);
  if (image == DB_HANDLE_ERROR || (_ui_krn_image_flags(image) & UI_IMAGE_MISSING) != 0) {
    // The message appears only when something was asked for; a call with flags 0 is a silent test
    // of whether the image exists.
    if (desc->flags != 0) not_found("GetImageInfo: ", name, UI_MSG_APPLICATION);
    return -1;
  }
  // A built-in image is described as the visual style shows it.
  const DBHandle substitute = _ui_image_style_override(image);
  const record r = read_record(substitute != DB_HANDLE_ERROR ? substitute : image);
  int width = r.width;
  int height = r.height;
  if ((desc->flags & UI_IMG_DATA) != 0) {
    const int unit = _ui_image_pixel_size(r.depth);
    int x = 0;
    int y = 0;
    if ((desc->flags & UI_IMG_PASTE) != 0 && rect != nullptr) {
      // The origin is clamped into the image, and the size is then cut to what remains. For a 20
      // wide image, x = 15 and width = 10 give 5 columns. A negative width or height means up to
      // the edge.
      x = std::clamp(rect->x, 0, r.width);
      y = std::clamp(rect->y, 0, r.height);
      width = rect->width < 0 ? r.width - x : std::min(rect->width, r.width - x);
      height = rect->height < 0 ? r.height - y : std::min(rect->height, r.height - y);
    }
    const size_t bytes = static_cast<size_t>(std::max(width, 0)) * static_cast<size_t>(std::max(height, 0)) * unit;
    // An empty region yields a null pointer and still succeeds; only a failed allocation ends the
    // call.
    auto* out = bytes != 0 ? static_cast<uint8_t*>(getmem_null(bytes)) : nullptr;
    if (bytes != 0 && out == nullptr) return -1;
    for (int row = 0; out != nullptr && r.pixels != nullptr && row < height; ++row) {
      std::memcpy(out + static_cast<size_t>(row) * width * unit,
                  r.pixels + ((static_cast<size_t>(y + row) * r.width) + x) * unit, static_cast<size_t>(width) * unit);
    }
    desc->pixels = out;
  }
  // With a region requested, these report the size of the region and not that of the image.
  if ((desc->flags & UI_IMG_WIDTH) != 0) desc->width = width;
  if ((desc->flags & UI_IMG_HEIGHT) != 0) desc->height = height;
  if ((desc->flags & UI_IMG_DEPTH) != 0) desc->depth = r.depth;
  if ((desc->flags & UI_IMG_HOTSPOT) != 0) {
    // Unpacks the pixel index: 35 in a 16 wide image is x = 3, y = 2. An index of -1 there gives x
    // = -1 and y = 0, so both coordinates must be tested to tell whether a hot spot exists.
    desc->hot_x = r.width > 0 ? r.hot % r.width : -1;
    desc->hot_y = r.width > 0 ? r.hot / r.width : 0;
  }
  return 0;
}

// Creates or changes an image in one of three ways: a new record from complete data, a paste into
// the existing pixels, or new pixels, size or depth for an existing record. The caller's pixels
// are copied in each case and remain the caller's.
int _ui_image_make(const char* name, const ui_image_desc_t* desc, const ui_image_rect_t* rect) {
  if (empty_name(name) || desc == nullptr) return -1;
  const unsigned f = desc->flags;
  DBHandle image = _ui_krn_image_find(name);
  // A record marked missing is handled like an absent one, so a name that failed to load earlier
  // can be filled in later.
  if (image == DB_HANDLE_ERROR || (_ui_krn_image_flags(image) & UI_IMAGE_MISSING) != 0) {
    if ((f & 0x17) != 0x17 || desc->pixels == nullptr || desc->depth <= 0) return -1;
    const size_t bytes = _ui_image_byte_count(desc->width, desc->height, desc->depth);
    if (bytes == 0) return -1;
    // The hot spot is packed into one index: (3, 2) in a 16 wide image is 3 + 16 * 2 = 35. A
    // negative coordinate means none.
    const int hot = (f & UI_IMG_HOTSPOT) != 0 && desc->hot_x >= 0 && desc->hot_y >= 0
                        ? desc->hot_x + desc->width * desc->hot_y
                        : -1;
    // Copying comes before touching the database, so running out of memory leaves no half-made
    // record behind.
    uint8_t* copy = copy_pixels(desc->pixels, bytes);
    if (copy == nullptr) return -1;
    if (image == DB_HANDLE_ERROR) {
      image = _ui_krn_image_add(name, 0);
    } else {
      // The missing record is reused under its old handle, so handles held elsewhere stay valid.
      // Resetting the flags removes the missing mark.
      _ui_krn_image_set_flags(image, 0);
    }
    if (image == DB_HANDLE_ERROR) {
      freemem(copy);
      return -1;
    }
    return _ui_krn_image_set_info(image, desc->width, desc->height, desc->depth, hot, copy);
  }
  const record cur = read_record(image);
  // A size or depth that is not flagged, or is below 1, keeps the present value.
  int width = (f & UI_IMG_WIDTH) != 0 && desc->width >= 1 ? desc->width : cur.width;
  int height = (f & UI_IMG_HEIGHT) != 0 && desc->height >= 1 ? desc->height : cur.height;
  int depth = (f & UI_IMG_DEPTH) != 0 && desc->depth >= 1 ? desc->depth : cur.depth;
  const bool given_hot = (f & UI_IMG_HOTSPOT) != 0 && desc->hot_x >= 0 && desc->hot_y >= 0;
  int hot = cur.hot;
  uint8_t* pixels = cur.pixels;
  // Remembered up front, because the static flag may be cleared at the end and static pixels must
  // not be freed.
  const bool owned = (_ui_krn_image_flags(image) & UI_IMAGE_STATIC) == 0;
  const bool has_data = (f & UI_IMG_DATA) != 0 && desc->pixels != nullptr;
  if ((f & UI_IMG_PASTE) != 0 && (f & 0x7) == 0x7 && has_data) {
    // The image keeps its size, depth and hot spot.
    if (rect == nullptr || cur.pixels == nullptr) return -1;
    // A shallow copy, so that switching to converted pixels does not alter the caller's
    // descriptor.
    ui_image_desc_t source = *desc;
    uint8_t* converted = nullptr;
    if (desc->depth != cur.depth) {
      // Pasted pixels of another depth are converted on a copy.
      const size_t bytes = _ui_image_byte_count(desc->width, desc->height, desc->depth);
      uint8_t* work = bytes != 0 ? copy_pixels(desc->pixels, bytes) : nullptr;
      if (work == nullptr) return -1;
      ui_image_convert_t c{desc->depth, cur.depth, work, nullptr, desc->width, desc->height,
                           (f & UI_IMG_DITHER) != 0 ? 1 : 0};
      // Pasting needs exactly the image's depth, so a conversion that ends at another depth counts
      // as failure here. The plain depth change further down accepts the depth that was reached.
      if (_ui_image_convert_depth(&c) != cur.depth) {
        freemem(c.out != nullptr ? c.out : work);
        return -1;
      }
      converted = c.out;
      source.pixels = converted;
      source.depth = cur.depth;
    }
    // The paste writes straight into the record's own block, which is why the record keeps its
    // pointer, size and hot spot.
    paste(cur, cur.pixels, source, *rect);
    freemem(converted);
    width = cur.width;
    height = cur.height;
    // The native objects and scaled variants still show the old pixels. Unloading comes first
    // because it releases the natives of the variants as well, which dropping them with 0 does not
    // do.
    _ui_image_unload(image);
    _ui_image_drop_related(image, 0);
    return _ui_krn_image_set_info(image, width, height, cur.depth, cur.hot, cur.pixels);
  }
  if (has_data) {
    // The new block is read with the size and depth settled above, so desc->pixels must hold that
    // many bytes even where the size was taken from the record.
    const size_t bytes = _ui_image_byte_count(width, height, depth);
    uint8_t* copy = bytes != 0 ? copy_pixels(desc->pixels, bytes) : nullptr;
    if (copy == nullptr) return -1;
    // The old block goes only after the copy has succeeded. On failure the record is unchanged,
    // and desc->pixels may even point into the old block.
    if (owned) freemem(cur.pixels);
    pixels = copy;
    if (given_hot) hot = desc->hot_x + width * desc->hot_y;
  } else {
    // The changes work on a copy: the record keeps its pixels until the
    // new ones are stored.
    const auto take = [&]() -> uint8_t* {
      // When an earlier step has already produced a new block, the next step continues on it.
      // Otherwise it starts from a fresh copy, so resizing and converting can be chained.
      if (pixels != cur.pixels) return pixels;
      return copy_pixels(cur.pixels, _ui_image_byte_count(cur.width, cur.height, cur.depth));
    };
    const bool resize = width != cur.width || height != cur.height;
    if (resize && (f & UI_IMG_KEEP_ASPECT) != 0 && cur.width > 0 && cur.height > 0) {
      // Fits the old proportions into the requested box by comparing cross products. For 40 by 20
      // into 100 by 30, the smaller of 1200 and 2000 is 1200, giving 1200 / 20 = 60 by 1200 / 40 =
      // 30.
      const int64_t g = std::min(static_cast<int64_t>(cur.width) * height, static_cast<int64_t>(cur.height) * width);
      width = std::max<int>(1, static_cast<int>(g / cur.height));
      height = std::max<int>(1, static_cast<int>(g / cur.width));
    }
    // Compared again because keeping the aspect can lead back to the old size: 40 by 20 into 40 by
    // 50 stays 40 by 20 and needs no resampling.
    if (width != cur.width || height != cur.height) {
      uint8_t* work = take();
      if (work == nullptr) return -1;
      ui_image_desc_t how = *desc;
      // Resampling runs at the record's present depth; a requested depth change follows on its
      // result.
      how.depth = cur.depth;
      ui_image_resample_t r{&how, cur.width, cur.height, width, height, work, nullptr};
      if (_ui_image_resample(&r) != 0) {
        freemem(work);
        return -1;
      }
      pixels = r.out;
    }
    if (resize) {
      if (given_hot) {
        hot = desc->hot_x + width * desc->hot_y;
      } else if (cur.hot > 0 && cur.width > 0) {
        int x = cur.hot % cur.width;
        int y = cur.hot / cur.width;
        // With the scale flag the hot spot moves in proportion: (8, 4) in 16 by 16 becomes (16, 8)
        // in 32 by 32. Without it the position stays and is only pulled inside the new bounds.
        if ((f & UI_IMG_SCALE) != 0) {
          x = static_cast<int>(static_cast<int64_t>(x) * width / cur.width);
          y = static_cast<int>(static_cast<int64_t>(y) * height / cur.height);
        } else {
          x = std::min(x, width - 1);
          y = std::min(y, height - 1);
        }
        hot = x + width * y;
      }
    } else if (given_hot) {
      hot = desc->hot_x + width * desc->hot_y;
    }
    if (depth != cur.depth) {
      uint8_t* work = take();
      if (work == nullptr) return -1;
      ui_image_convert_t c{cur.depth, depth, work, nullptr, width, height, (f & UI_IMG_DITHER) != 0 ? 1 : 0};
      const int reached = _ui_image_convert_depth(&c);
      if (reached < 0) {
        freemem(work);
        return -1;
      }
      pixels = c.out;
      // The converter may stop at a depth other than the one requested, and the record must state
      // the depth its pixels really have.
      depth = reached;
    }
    // Reached only when each step has succeeded, so the failures above leave the record with its
    // old pixels.
    if (pixels != cur.pixels && owned) freemem(cur.pixels);
  }
  _ui_image_unload(image);
  _ui_image_drop_related(image, 0);
  // The record now holds allocated pixels. Dropping the static flag lets later changes and removal
  // free them.
  if (pixels != cur.pixels && !owned) _ui_krn_image_set_flags(image, _ui_krn_image_flags(image) & ~UI_IMAGE_STATIC);
  return _ui_krn_image_set_info(image, width, height, depth, hot, pixels);
}

int _ui_image_remove_by_name(const char* name) {
  if (empty_name(name)) return -1;
  const DBHandle image = _ui_krn_image_find(name);
  if (image == DB_HANDLE_ERROR) return not_found("RemoveImage: ", name, UI_MSG_APPLICATION);
  return _ui_image_remove(image);
}

// Removing a static image is a no-op that reports success. For others the natives are released
// while the records still exist, then the records go.
int _ui_image_remove(DBHandle image) {
  if (image == DB_HANDLE_ERROR) return -1;
  if ((_ui_krn_image_flags(image) & UI_IMAGE_STATIC) != 0) return 0;
  const int result = _ui_image_unload(image);
  const std::vector<DBHandle> related = related_of(image);
  // The image comes first in its own list, so walking backwards deletes it last, after its
  // variants or frames.
  for (auto it = related.rbegin(); it != related.rend(); ++it) delete_record(*it);
  return result;
}

// Discards the scaled variants of an image but keeps the image. With full set, each variant's
// natives are released as well; with 0 the caller must have unloaded the image beforehand.
int _ui_image_drop_related(DBHandle image, int full) {
  const int flags = _ui_krn_image_flags(image);
  // For an animated image the related records are its frames, not derived copies, so they have to
  // stay.
  if ((flags & UI_IMAGE_HAS_RELATED) == 0 || (flags & UI_IMAGE_ANIMATED) != 0) return 0;
  const std::vector<DBHandle> related = related_of(image);
  for (auto it = related.rbegin(); it != related.rend(); ++it) {
    if (*it == image) continue;
    if (full != 0) {
      _ui_image_remove(*it);
    } else {
      delete_record(*it);
    }
  }
  // The list is emptied along with the flag; otherwise it would keep handles of deleted records.
  _ui_krn_image_set_data(image, 0, nullptr, nullptr);
  _ui_krn_image_set_flags(image, _ui_krn_image_flags(image) & ~UI_IMAGE_HAS_RELATED);
  return 0;
}

// Releases the native objects of the image and its related images but keeps the pixels, so drawing
// can create the objects again.
int _ui_image_unload(DBHandle image) {
  if (image == DB_HANDLE_ERROR) return -1;
  const int flags = _ui_krn_image_flags(image);
  if ((flags & UI_IMAGE_STATIC) != 0) return 0;
  const bool quiet = (flags & UI_IMAGE_QUIET) != 0;
  const std::vector<DBHandle> related = related_of(image);
  int result = 0;
  // Walking backwards handles the image itself last, so the value returned is the result for that
  // image.
  for (auto it = related.rbegin(); it != related.rend(); ++it) result = release_one(*it, true, quiet);
  return result;
}

int _ui_image_unload_by_name(const char* name) {
  if (empty_name(name)) return -1;
  const DBHandle image = _ui_krn_image_find(name);
  return image == DB_HANDLE_ERROR ? -1 : _ui_image_unload(image);
}

int _ui_image_terminate() {
  int count = 0;
  DBHandle* keys = nullptr;
  _ui_krn_image_list(&count, &keys, nullptr);
  for (int i = 0; i < count && keys != nullptr; ++i) {
    const int flags = _ui_krn_image_flags(keys[i]);
    if ((flags & UI_IMAGE_STATIC) == 0) {
      const record r = read_record(keys[i]);
      freemem(r.pixels);
      // The record stays, with size 0 and no pixels, so its handle remains known but no longer
      // refers to freed memory.
      _ui_krn_image_set_info(keys[i], 0, 0, r.depth, r.hot, nullptr);
    }
    // Static images lose their native objects here too, unlike in _ui_image_unload, which passes
    // over them.
    release_one(keys[i], true, false);
  }
  freemem(keys);
  return 0;
}

// Animation: a registry of {image, listeners} sorted by image key, each
// listener list sorted by {callback, argument 1, argument 2}.
namespace {

// A listener has no identifier of its own: the callback and both arguments together identify it,
// and unlistening must repeat the same three values.
struct listener {
  ui_image_anim_cb callback;
  void* a1;
  void* a2;
  bool operator<(const listener& o) const {
    const auto key = [](const listener& l) {
      // The pointers are compared as integers, because C++ does not define an order for unrelated
      // pointers under the built-in operator.
      return std::make_tuple(reinterpret_cast<uintptr_t>(l.callback), reinterpret_cast<uintptr_t>(l.a1),
                             reinterpret_cast<uintptr_t>(l.a2));
    };
    return key(*this) < key(o);
  }
  bool operator==(const listener& o) const { return callback == o.callback && a1 == o.a1 && a2 == o.a2; }
};
struct anim_entry {
  DBHandle image;
  std::vector<listener> listeners;
};
// Must stay sorted by image, since anim_find searches it by halving. An entry exists only while it
// has listeners.
std::vector<anim_entry> g_anim;

// Returns the place where the image is or would be inserted. Callers must check for the end and
// compare the image before using the entry.
std::vector<anim_entry>::iterator anim_find(DBHandle image) {
  return std::lower_bound(g_anim.begin(), g_anim.end(), image,
                          [](const anim_entry& e, DBHandle key) { return e.image < key; });
}

int anim_delay(DBHandle image, int frame) {
  int* delays = nullptr;
  const int n = _ui_krn_image_get_data(image, nullptr, &delays);
  // A frame outside the list, or an image without delays, gets a delay of 0.
  return delays != nullptr && frame >= 0 && frame < n ? delays[frame] : 0;
}

int anim_timer_cb(void* data, void* /*argument*/) {
  // The data pointer is the image handle itself in disguise, so there is nothing to free and a
  // late call does not touch dead memory.
  return _ui_image_anim_step(static_cast<DBHandle>(reinterpret_cast<uintptr_t>(data)));
}

void* anim_start_timer(DBHandle image, int frame) {
  return _ui_timer_add(anim_delay(image, frame), anim_timer_cb, reinterpret_cast<void*>(static_cast<uintptr_t>(image)),
                       nullptr);
}

}  // namespace

int _ui_image_anim_listen(const ui_image_listener_t* l) {
  if (l == nullptr || l->image == DB_HANDLE_ERROR || l->callback == nullptr) return -1;
  int* delays = nullptr;
  if ((_ui_krn_image_flags(l->image) & UI_IMAGE_ANIMATED) == 0 ||
      _ui_krn_image_get_data(l->image, nullptr, &delays) <= 0 || delays == nullptr) {
    // An image that does not move is no error: the call succeeds but registers nothing, so callers
    // need not ask first.
    return 0;
  }
  auto entry = anim_find(l->image);
  if (entry == g_anim.end() || entry->image != l->image) entry = g_anim.insert(entry, anim_entry{l->image, {}});
  const listener item{l->callback, l->a1, l->a2};
  auto at = std::lower_bound(entry->listeners.begin(), entry->listeners.end(), item);
  // Registering the same listener twice has no further effect, so a single unlisten removes it.
  if (at == entry->listeners.end() || !(*at == item)) entry->listeners.insert(at, item);
  // The first listener starts the animation at frame 0; later ones join whatever frame is showing.
  if (_ui_krn_image_timer(l->image) == nullptr) {
    _ui_krn_image_set_frame(l->image, 0);
    _ui_krn_image_set_timer(l->image, anim_start_timer(l->image, 0));
  }
  return 0;
}

int _ui_image_anim_unlisten(const ui_image_listener_t* l) {
  if (l == nullptr || l->image == DB_HANDLE_ERROR || l->callback == nullptr) return -1;
  auto entry = anim_find(l->image);
  if (entry == g_anim.end() || entry->image != l->image) return 0;
  const listener item{l->callback, l->a1, l->a2};
  auto at = std::lower_bound(entry->listeners.begin(), entry->listeners.end(), item);
  if (at != entry->listeners.end() && *at == item) entry->listeners.erase(at);
  // The last listener to leave stops the timer and rewinds to frame 0. An animation that nobody
  // watches costs no timer.
  if (entry->listeners.empty()) {
    g_anim.erase(entry);
    auto* timer = static_cast<ui_timer_t*>(_ui_krn_image_timer(l->image));
    if (timer != nullptr) _ui_timer_kill(timer);
    _ui_krn_image_set_frame(l->image, 0);
    _ui_krn_image_set_timer(l->image, nullptr);
  }
  return 0;
}

int _ui_image_listen_by_name(const char* name, ui_image_anim_cb callback, void* a1, void* a2) {
  if (empty_name(name)) return -1;
  // An unknown name yields the error handle, which _ui_image_anim_listen turns into -1.
  const ui_image_listener_t l{_ui_krn_image_find(name), callback, a1, a2};
  return _ui_image_anim_listen(&l);
}

int _ui_image_unlisten_by_name(const char* name, ui_image_anim_cb callback, void* a1, void* a2) {
  if (empty_name(name)) return -1;
  const ui_image_listener_t l{_ui_krn_image_find(name), callback, a1, a2};
  return _ui_image_anim_unlisten(&l);
}

int _ui_image_anim_step(DBHandle image) {
  int* delays = nullptr;
  const int frames = _ui_krn_image_get_data(image, nullptr, &delays);
  auto* timer = static_cast<ui_timer_t*>(_ui_krn_image_timer(image));
  auto entry = anim_find(image);
  // Guards against a tick for an image whose frames, timer or listeners have gone in the meantime.
  if (frames <= 0 || delays == nullptr || timer == nullptr || entry == g_anim.end() || entry->image != image) {
    return 0;
  }
  // Frames can have different delays, so the timer is ended at each step and a new one is started
  // with the next delay.
  _ui_timer_kill(timer);
  _ui_krn_image_set_timer(image, nullptr);
  // Wraps around after the last frame: with 4 frames, frame 3 is followed by 0.
  const int frame = (_ui_krn_image_frame(image) + 1) % frames;
  _ui_krn_image_set_frame(image, frame);
  // A listener may unlisten itself: walk a copy.
  const std::vector<listener> listeners = entry->listeners;
  for (auto it = listeners.rbegin(); it != listeners.rend(); ++it) {
    // A listener that returns 0 ends the round, and those not yet called miss this frame.
    if (it->callback(it->a1, it->a2) == 0) break;
  }
  // The callbacks may have changed g_anim, so the old iterator cannot be trusted and the entry is
  // looked up again. Without remaining listeners the animation stops here.
  if (anim_find(image) != g_anim.end() && anim_find(image)->image == image) {
    _ui_krn_image_set_timer(image, anim_start_timer(image, frame));
  }
  return 0;
}

int _ui_image_current_frame(ui_image_ref_t* ref) {
  if (ref == nullptr || ref->key == DB_HANDLE_ERROR) return 1;
  const int frame = _ui_krn_image_frame(ref->key);
  const std::vector<DBHandle> related = related_of(ref->key);
  // Frame 0 is the image itself and needs no change. For others only key and name are switched, so
  // the caller has to read size and pixels afterwards.
  if (frame > 0 && frame < static_cast<int>(related.size())) {
    ref->key = related[static_cast<size_t>(frame)];
    ref->name = _ui_krn_image_name(ref->key);
  }
  return 1;
}

// Finds a copy of the image in the given size, or makes one and adds it to the related list.
// Failing that, it returns the closest smaller one when nearest is set, else the error handle.
DBHandle _ui_image_variant(const ui_image_variant_t* v) {
  if (v == nullptr || v->ref == nullptr || v->ref->key == DB_HANDLE_ERROR) return DB_HANDLE_ERROR;
  const ui_image_ref_t& ref = *v->ref;
  const DBHandle image = ref.key;
  const std::vector<DBHandle> related = related_of(image);
  // An exact match is sought first, starting with the most recently added variants.
  for (auto it = related.rbegin(); it != related.rend(); ++it) {
    const record r = read_record(*it);
    if (r.width == v->width && r.height == v->height) return *it;
  }
  DBHandle best = image;
  int best_w = 0;
  int best_h = 0;
  for (const DBHandle candidate : related) {
    const record r = read_record(candidate);
    // Candidates larger than the target in either direction are left out. With 16, 32 and 64 pixel
    // squares and a target of 48, the 32 one is chosen.
    if (r.width > v->width || r.height > v->height) continue;
    if (r.width >= best_w || r.height >= best_h) {
      best = candidate;
      best_w = r.width;
      best_h = r.height;
    }
  }
  const int flags = _ui_krn_image_flags(image);
  // Frames of an animation are not scaled one by one, so animated images go no further than the
  // existing sizes.
  if (v->create == 0 || (flags & UI_IMAGE_ANIMATED) != 0) return v->nearest != 0 ? best : DB_HANDLE_ERROR;
  const char* base = _ui_krn_image_name(image);
  char name[512];
  // The size becomes part of the record name, as in "icon:32x32", which keeps the variants of one
  // image apart.
  std::snprintf(name, sizeof name, "%s:%dx%d", base != nullptr ? base : "", v->width, v->height);
  record source;
  // Shrinking starts from the reference's own pixels. Enlarging starts from the best smaller
  // variant when there is one other than the image itself.
  if (best == image || v->width < ref.width || v->height < ref.height) {
    source.width = ref.width;
    source.height = ref.height;
    source.depth = ref.depth;
    source.pixels = static_cast<uint8_t*>(ref.pixels);
    source.hot = read_record(image).hot;
  } else {
    source = read_record(best);
  }
  const int hx = source.width >= 1 ? source.hot % source.width : 0;
  const int hy = source.width >= 1 ? source.hot / source.width : 0;
  ui_image_desc_t copy{0x1F, source.width, source.height, source.depth, hx, hy, source.pixels};
  if (_ui_image_make(name, &copy, nullptr) != 0) return DB_HANDLE_ERROR;
  if (source.depth < 32) {
    // Raising the depth to 32 before the resize lets the resampling work on full colours and alpha
    // instead of palette indices.
    ui_image_desc_t deep{UI_IMG_DEPTH, 0, 0, 32, -1, -1, nullptr};
    if (_ui_image_make(name, &deep, nullptr) != 0) return DB_HANDLE_ERROR;
  }
  ui_image_desc_t sized{0x4023, v->width, v->height, 0, -1, -1, nullptr};
  if (_ui_image_make(name, &sized, nullptr) != 0) return DB_HANDLE_ERROR;
  const DBHandle made = _ui_krn_image_find(name);
  std::vector<int> list;
  for (const DBHandle h : related) list.push_back(static_cast<int>(h));
  // related already begins with the image itself, even if it had no variants before, so the stored
  // list keeps the image in first place.
  list.push_back(static_cast<int>(made));
  // Keeps the animation's delays when there are any (frames are never scaled here).
  _ui_krn_image_set_data(image, static_cast<int>(list.size()), list.data(), nullptr);
  return made;
}

// Switches the reference to the variant closest to the wanted size. Returns 1 only if the size
// then matches exactly; a result of 0 may still have changed the reference.
int _ui_image_fit(ui_image_ref_t* ref, int width, int height, int create) {
  if (ref == nullptr) return 0;
  if (ref->width != width || ref->height != height) {
    const ui_image_variant_t v{ref, width, height, create, 1};
    const DBHandle found = _ui_image_variant(&v);
    if (found != DB_HANDLE_ERROR && found != ref->key) {
      const record r = read_record(found);
      ref->key = found;
      ref->name = _ui_krn_image_name(found);
      ref->width = r.width;
      ref->height = r.height;
      ref->depth = r.depth;
      ref->pixels = r.pixels;
      // The hot spot is carried over only if the reference had one. A variant without its own gets
      // its centre, so 32 by 32 gives (16, 16).
      if (ref->hot_x >= 0 && ref->hot_y >= 0) {
        ref->hot_x = r.hot >= 0 && r.width > 0 ? r.hot % r.width : r.width / 2;
        ref->hot_y = r.hot >= 0 && r.width > 0 ? r.hot / r.width : r.height / 2;
      }
    }
  }
  return ref->width == width && ref->height == height ? 1 : 0;
}
