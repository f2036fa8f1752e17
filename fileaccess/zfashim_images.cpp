// The image libraries' input and output through the shim.
#include "fileaccess/zfashim_images.h"

#include "fileaccess/zfaio.h"
#include "fileaccess/zfashim.h"

// After the platform's names (see the header).
#include <cstdio>

#include <jerror.h>
#include <jpeglib.h>
#include <png.h>

namespace {

void png_read_through(png_structp png, png_bytep data, size_t length) {
  auto* z = static_cast<Zfa*>(png_get_io_ptr(png));
  if (zfa_shim_fread(data, 1, length, z) != length) png_error(png, "Read Error");
}

void png_write_through(png_structp png, png_bytep data, size_t length) {
  auto* z = static_cast<Zfa*>(png_get_io_ptr(png));
  if (zfa_shim_fwrite(data, 1, length, z) != length) png_error(png, "Write Error");
}

void png_flush_through(png_structp png) { zfa_flush_file(static_cast<Zfa*>(png_get_io_ptr(png))); }

constexpr size_t kJpegChunk = 4096;

struct JpegSource {
  jpeg_source_mgr pub;
  Zfa* z;
  JOCTET buffer[kJpegChunk];
};

void jpeg_start(j_decompress_ptr) {}

boolean jpeg_fill(j_decompress_ptr cinfo) {
  auto* src = reinterpret_cast<JpegSource*>(cinfo->src);
  size_t got = zfa_shim_fread(src->buffer, 1, kJpegChunk, src->z);
  if (got == 0) {
    // What libjpeg's own file source does at a premature end: warn and
    // give it an end-of-image marker.
    WARNMS(cinfo, JWRN_JPEG_EOF);
    src->buffer[0] = 0xFF;
    src->buffer[1] = JPEG_EOI;
    got = 2;
  }
  src->pub.next_input_byte = src->buffer;
  src->pub.bytes_in_buffer = got;
  return TRUE;
}

void jpeg_skip(j_decompress_ptr cinfo, long count) {
  if (count <= 0) return;
  auto* src = reinterpret_cast<JpegSource*>(cinfo->src);
  while (count > static_cast<long>(src->pub.bytes_in_buffer)) {
    count -= static_cast<long>(src->pub.bytes_in_buffer);
    jpeg_fill(cinfo);
  }
  src->pub.next_input_byte += count;
  src->pub.bytes_in_buffer -= static_cast<size_t>(count);
}

void jpeg_term(j_decompress_ptr) {}

}  // namespace

void zfa_png_use_for_reading(png_structp png, Zfa* z) { png_set_read_fn(png, z, png_read_through); }

void zfa_png_use_for_writing(png_structp png, Zfa* z) {
  png_set_write_fn(png, z, png_write_through, png_flush_through);
}

void zfa_jpeg_use_source(j_decompress_ptr cinfo, Zfa* z) {
  // From the decompressor's permanent pool, so jpeg_destroy frees it.
  auto* src = static_cast<JpegSource*>(
      (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(JpegSource)));
  src->z = z;
  src->pub.init_source = jpeg_start;
  src->pub.fill_input_buffer = jpeg_fill;
  src->pub.skip_input_data = jpeg_skip;
  src->pub.resync_to_restart = jpeg_resync_to_restart;
  src->pub.term_source = jpeg_term;
  src->pub.bytes_in_buffer = 0;
  src->pub.next_input_byte = nullptr;
  cinfo->src = &src->pub;
}
