// JPEG through libjpeg, read from memory and written into a buffer that
// grows. libjpeg's errors jump back to a recovery point in functions that
// hold only plain values.
#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "image_internal.h"
#include "rtlcore/memmgr.h"
#include "uistyles/image_formats.h"
#include "uistyles/image_rows.h"

// After the platform's names, whose TRUE and FALSE libjpeg's then keep.
#include <jpeglib.h>

namespace {

struct jpeg_error {
  jpeg_error_mgr mgr;
  jmp_buf back;
};

void error_exit(j_common_ptr info) { longjmp(reinterpret_cast<jpeg_error*>(info->err)->back, 1); }
void no_output(j_common_ptr) {}

// A small file can hold thousands of empty scans: as image viewers do, a
// file of more scans than this is refused, before its scans are read and,
// should the count of its markers miss one, while they are read.
constexpr int kMaxScans = 500;
void limit_scans(j_common_ptr info) {
  if (reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > kMaxScans) error_exit(info);
}

// Each scan of a file is a pass over the blocks of the components it
// names, however few bytes it holds: a file of a few kilobytes can name a
// large picture and hundreds of scans of all its components. The blocks
// every scan passes over are counted from the file's markers before any is
// decoded, and a file is refused whose scans would pass over more blocks
// than 32 passes over three components of the largest picture.
constexpr int64_t kMaxScanBlocks = int64_t{32} * 3 * (UI_IMAGE_MAX_PIXELS / 64);

struct Component {
  int id, h, v;
};

int64_t ceil_div(int64_t a, int64_t b) { return (a + b - 1) / b; }

uint32_t be16(const uint8_t* p) { return static_cast<uint32_t>(p[0]) << 8 | p[1]; }

bool is_frame(uint8_t marker) {
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Whether the scans of the file stay within both caps. What cannot be
// read as markers is left to the decoder, which refuses it in its own way.
bool scans_within_caps(const uint8_t* bytes, size_t size) {
  if (size < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8) return true;
  int64_t width = 0, height = 0;
  int hmax = 1, vmax = 1;
  std::vector<Component> components;
  int64_t blocks = 0;
  int scans = 0;
  size_t at = 2;
  while (at + 4 <= size) {
    if (bytes[at] != 0xFF) return true;
    const uint8_t marker = bytes[at + 1];
    if (marker == 0xFF) {
      ++at;
      continue;
    }
    if (marker == 0xD9) break;
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
      at += 2;
      continue;
    }
    const uint32_t length = be16(bytes + at + 2);
    if (length < 2 || at + 2 + length > size) return true;
    const uint8_t* segment = bytes + at + 4;
    const uint32_t body = length - 2;
    if (is_frame(marker) && body >= 6) {
      height = be16(segment + 1);
      width = be16(segment + 3);
      const int n = segment[5];
      if (body < 6u + 3u * static_cast<uint32_t>(n)) return true;
      components.clear();
      for (int i = 0; i < n; ++i) {
        const Component c{segment[6 + 3 * i], segment[7 + 3 * i] >> 4, segment[7 + 3 * i] & 15};
        if (c.h < 1 || c.v < 1) return true;
        hmax = std::max(hmax, c.h);
        vmax = std::max(vmax, c.v);
        components.push_back(c);
      }
    }
    at += 2 + length;
    if (marker != 0xDA) continue;
    // A scan: its components' blocks, then its entropy-coded data up to
    // the next marker.
    if (++scans > kMaxScans) return false;
    if (body < 1 || body < 1u + 2u * segment[0]) return true;
    const int named = segment[0];
    if (named == 1) {
      for (const Component& c : components) {
        if (c.id != segment[1]) continue;
        const int64_t w = ceil_div(ceil_div(width * c.h, hmax), 8), h = ceil_div(ceil_div(height * c.v, vmax), 8);
        blocks += w * h;
      }
    } else {
      int64_t per_unit = 0;
      for (int i = 0; i < named; ++i)
        for (const Component& c : components)
          if (c.id == segment[1 + 2 * i]) per_unit += c.h * c.v;
      blocks += ceil_div(width, 8 * hmax) * ceil_div(height, 8 * vmax) * per_unit;
    }
    if (blocks > kMaxScanBlocks) return false;
    while (at + 1 < size && !(bytes[at] == 0xFF && bytes[at + 1] != 0x00 && (bytes[at + 1] < 0xD0 || bytes[at + 1] > 0xD7)))
      ++at;
  }
  return true;
}

int decode(const uint8_t* bytes, size_t size, ui_image_desc_t* desc, uint8_t** out) {
  if (!scans_within_caps(bytes, size)) return -1;
  jpeg_decompress_struct info;
  jpeg_error err;
  info.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = error_exit;
  err.mgr.output_message = no_output;
  if (setjmp(err.back) != 0) {
    jpeg_destroy_decompress(&info);
    return -1;
  }
  jpeg_create_decompress(&info);
  jpeg_progress_mgr progress{};
  progress.progress_monitor = limit_scans;
  info.progress = &progress;
  jpeg_mem_src(&info, bytes, static_cast<unsigned long>(size));
  jpeg_read_header(&info, TRUE);
  if (info.out_color_space != JCS_GRAYSCALE && info.out_color_space != JCS_RGB) {
    info.out_color_space = info.jpeg_color_space == JCS_GRAYSCALE ? JCS_GRAYSCALE : JCS_RGB;
    if (info.num_components != 1 && info.num_components != 3) {
      jpeg_destroy_decompress(&info);
      return -1;
    }
  }
  if (!_ui_image_size_ok(info.image_width, info.image_height)) {
    jpeg_destroy_decompress(&info);
    return -1;
  }
  jpeg_start_decompress(&info);
  const int w = static_cast<int>(info.output_width);
  const int h = static_cast<int>(info.output_height);
  const int channels = info.output_components;
  if (channels != 1 && channels != 3) {
    jpeg_destroy_decompress(&info);
    return -1;
  }
  *out = static_cast<uint8_t*>(getmem_null(static_cast<size_t>(w) * h * 4 + static_cast<size_t>(w) * channels));
  if (*out == nullptr) {
    jpeg_destroy_decompress(&info);
    return -1;
  }
  JSAMPROW row = *out + static_cast<size_t>(w) * h * 4;
  while (info.output_scanline < info.output_height) {
    const int y = static_cast<int>(info.output_scanline);
    jpeg_read_scanlines(&info, &row, 1);
    uint8_t* o = *out + static_cast<size_t>(y) * w * 4;
    for (int x = 0; x < w; ++x, o += 4) {
      const uint8_t* s = row + static_cast<size_t>(x) * channels;
      o[0] = s[0];
      o[1] = channels == 3 ? s[1] : s[0];
      o[2] = channels == 3 ? s[2] : s[0];
      o[3] = 1;
    }
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  desc->flags = 0x17;
  desc->width = w;
  desc->height = h;
  desc->depth = 24;
  return 0;
}

int encode(const ui_image_desc_t* desc, unsigned char** buffer, unsigned long* size, uint8_t* row) {
  jpeg_compress_struct info;
  jpeg_error err;
  info.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = error_exit;
  err.mgr.output_message = no_output;
  if (setjmp(err.back) != 0) {
    jpeg_destroy_compress(&info);
    return -1;
  }
  jpeg_create_compress(&info);
  // libjpeg's memory destination grows its buffer as the data need.
  jpeg_mem_dest(&info, buffer, size);
  info.image_width = static_cast<JDIMENSION>(desc->width);
  info.image_height = static_cast<JDIMENSION>(desc->height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 100, TRUE);
  jpeg_start_compress(&info, TRUE);
  const int unit = _ui_image_pixel_size(desc->depth);
  const auto* px = static_cast<const uint8_t*>(desc->pixels);
  while (info.next_scanline < info.image_height) {
    const uint8_t* in = px + static_cast<size_t>(info.next_scanline) * desc->width * unit;
    _ui_image_row_to_rgb(row, 24, &in, desc->depth, desc->width);
    JSAMPROW rows[1] = {row};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return 0;
}

}  // namespace

int _ui_jpeg_read(const uint8_t* bytes, size_t size, ui_image_desc_t* desc) {
  if (bytes == nullptr || desc == nullptr || size == 0) return -1;
  *desc = ui_image_desc_t{0, 0, 0, 0, -1, -1, nullptr};
  uint8_t* out = nullptr;
  if (decode(bytes, size, desc, &out) != 0) {
    freemem(out);
    *desc = ui_image_desc_t{0, 0, 0, 0, -1, -1, nullptr};
    return -1;
  }
  desc->pixels = out;
  return 0;
}

int _ui_image_jpeg_read(const uint8_t** bytes, size_t* length, ui_image_desc_t* desc, int* /*delay*/,
                        void** /*more*/) {
  if (bytes == nullptr || length == nullptr || *bytes == nullptr || desc == nullptr) return -2;
  const uint8_t* b = *bytes;
  if (*length < 3 || b[0] != 0xFF || b[1] != 0xD8 || b[2] != 0xFF) return -2;
  if (_ui_jpeg_read(b, *length, desc) != 0) return -1;
  *bytes += *length;
  *length = 0;
  return 0;
}

int _ui_jpeg_write(const ui_image_desc_t* desc, uint8_t** data, size_t* size) {
  if (desc == nullptr || data == nullptr || size == nullptr || desc->pixels == nullptr ||
      _ui_image_byte_count(desc->width, desc->height, desc->depth) == 0) {
    return -1;
  }
  unsigned char* buffer = nullptr;
  unsigned long length = 0;
  auto* row = static_cast<uint8_t*>(getmem_null(static_cast<size_t>(desc->width) * 3));
  int r = row != nullptr ? encode(desc, &buffer, &length, row) : -1;
  freemem(row);
  if (r == 0) {
    auto* copy = static_cast<uint8_t*>(getmem_null(length));
    if (copy != nullptr) {
      std::memcpy(copy, buffer, length);
      *data = copy;
      *size = length;
    } else {
      r = -1;
    }
  }
  std::free(buffer);
  return r;
}

int _ui_image_jpeg_write(const char* /*name*/, const ui_image_desc_t* desc, uint8_t** bytes, size_t* length) {
  if (desc == nullptr) return -1;
  if ((desc->flags & UI_IMG_STRICT) != 0) {
    const int a = _ui_image_analysis(desc);
    const bool hot = (desc->flags & UI_IMG_HOTSPOT) != 0 && desc->hot_x >= 0 && desc->hot_y >= 0;
    if ((a & UI_IMAGE_NO_ROLE_COLORS) == 0 || (a & UI_IMAGE_OPAQUE) == 0 || desc->depth == 1 || hot) return -1;
  }
  return _ui_jpeg_write(desc, bytes, length);
}
