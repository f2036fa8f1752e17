// Finding, reading and writing image files.
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

#include "coreservices/zelfunc.h"
#include "image_internal.h"
#include "rtlcore/memmgr.h"
#include "search_fingerprint.h"
#include "uikernel/images.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/uimsg.h"
#include "uiresources/respath.h"
#include "uistyles/image_files.h"
#include "uistyles/image_formats.h"
#include "uistyles/image_rows.h"
#include "uistyles/image_text.h"

namespace {

// Turns the PNG preference on (set at all, any value).
constexpr char kOptPreferPng[] = "UI_PREFER_PNG";
// Lowest delay a frame is given: a delay of 0, 40 or 90 becomes 90, while 250 stays 250.
constexpr int kMinDelay = 90;
// The most the frames of one file and the buffers that make them may hold.
constexpr size_t kFrameBudget = size_t{1} << 29;

// Consumed by the first prefer_png call, which resets it to 0.
int g_force_png = 0;
int g_prefer_png = -1;  // undecided until the first lookup

// The answer is worked out on the first call and cached, so a force request counts only if it is
// made before then. A force request wins, then a bound palette function, then the environment
// setting.
bool prefer_png() {
  if (g_prefer_png < 0) {
    const int forced = g_force_png;
    g_force_png = 0;
    g_prefer_png = forced != 0 || zel_is_bound("_dui_find_palette") != 0 || _ui_getenv_hidden(kOptPreferPng) != nullptr
                       ? 1
                       : 0;
  }
  return g_prefer_png == 1;
}

// Passes everything through unchanged so that text parsing fits the reader table. It stands last
// there, so text is tried once every binary reader has declined the data.
int text_reader(const uint8_t** bytes, size_t* length, ui_image_desc_t* desc, int* delay, void** more) {
  return _ui_image_text_read(bytes, length, desc, delay, more);
}

// The reader cascade, in order.
const ui_image_reader kReaders[] = {_ui_image_png_read, _ui_image_gif_read, _ui_image_jpeg_read, _ui_image_bmp_read, _ui_image_ico_read,
                                    _ui_image_pcx_read, _ui_image_tiff_read, text_reader};

// Bridges the text writer's char buffer to the byte buffer the writer table expects. The pointer
// is handed over whatever the result, so it starts as null.
int text_writer(const char* name, const ui_image_desc_t* desc, uint8_t** bytes, size_t* length) {
  char* text = nullptr;
  const int r = _ui_image_text_write(name, desc, &text, length);
  *bytes = reinterpret_cast<uint8_t*>(text);
  return r;
}
// Keeps a row for code 2, which fails with -1 just as an unlisted code does.
int no_writer(const char*, const ui_image_desc_t*, uint8_t**, size_t*) { return -1; }

// Pairs a format code, taken from the top eight bits of a description's flags, with the function
// that encodes it.
struct writer_row {
  unsigned code;
  ui_image_writer write;
};
// Rows are found by comparing codes, not by index, so the gap between 7 and 11 is harmless and a
// new row can go anywhere.
const writer_row kWriters[] = {{0, text_writer}, {1, _ui_image_pcx_write}, {2, no_writer}, {3, _ui_image_bmp_write},
                               {4, _ui_image_ico_write}, {5, _ui_image_cur_write},
                               {6, _ui_image_jpeg_write}, {7, _ui_image_png_write},
                               {11, _ui_image_ico_png_write}, {12, _ui_image_cur_png_write}};

// Reduces the image search list to a number that a placeholder record can keep and compare later.
unsigned path_fingerprint(int path) { return uis_search_fingerprint(_ui_search_path(path, UI_SEARCH_IMAGE)); }

void free_frames(ui_image_desc_t* frames, int count) {
  for (int i = 0; frames != nullptr && i < count; ++i) freemem(frames[i].pixels);
  freemem(frames);
}

// Stores a frame in a record, freeing the pixels it held.
void store(DBHandle image, const ui_image_desc_t& f, int hot) {
  void* old = nullptr;
  _ui_krn_image_get_info(image, nullptr, nullptr, nullptr, nullptr, &old);
  // Static pixels are not the record's to free. Storing the same buffer again must not free it
  // either, or the record would point at released memory.
  if ((_ui_krn_image_flags(image) & UI_IMAGE_STATIC) == 0 && old != f.pixels) freemem(old);
  _ui_krn_image_set_info(image, f.width, f.height, f.depth, hot, f.pixels);
}

}  // namespace

// Returns the earlier setting so that a caller can put it back.
int _ui_image_force_png(int on) {
  const int previous = g_force_png;
  g_force_png = on;
  return previous;
}

// Returns the number of frames, at least 1, or a negative or reader-supplied code on failure. On
// success the caller owns the frame array, the pixels of each frame and the delay array, which
// stays null for a single frame.
int _ui_image_sniff(const char* name, const uint8_t* bytes, size_t size, ui_image_desc_t** frames, int** delays) {
  if (name == nullptr || name[0] == '\0' || bytes == nullptr || frames == nullptr) return -1;
  *frames = nullptr;
  if (delays != nullptr) *delays = nullptr;
  for (const ui_image_reader reader : kReaders) {
    // Each reader starts from fresh copies, so one that advances the position before declining
    // does not disturb the next.
    const uint8_t* at = bytes;
    size_t left = size;
    ui_image_desc_t first{};
    int delay = 0;
    void* more = nullptr;
    const int r = reader(&at, &left, &first, &delay, &more);
    // A result of -2 means the data is not in this reader's format. Any other nonzero result means
    // the format was recognised but could not be read, which ends the search.
    if (r == -2) continue;
    if (r != 0) {
      _ui_msg_error(UI_MSG_APPLICATION, "Unsupported image format in file \"%s\"", name);
      return r;
    }
    if (_ui_image_simplify_result(&first) != 0) {
      freemem(first.pixels);
      return -1;
    }
    int count = 1;
    auto* list = static_cast<ui_image_desc_t*>(getmem_null(sizeof(ui_image_desc_t)));
    if (list == nullptr) {
      freemem(first.pixels);
      return -1;
    }
    list[0] = first;
    int* times = nullptr;
    // The frames an animation may hold in all: a short file can claim
    // many large ones. A next frame is made only while the frames held and
    // the canvases its making holds fit the budget together.
    const size_t canvas = _ui_image_byte_count(first.width, first.height, 32);
    // The canvas size assumes 32 bits per pixel, while the held size uses the depth the first
    // frame has after simplifying.
    size_t held = _ui_image_byte_count(first.width, first.height, first.depth);
    while (more != nullptr && held + UI_IMAGE_FRAME_CANVASES * canvas <= kFrameBudget) {
      ui_image_desc_t next{};
      int next_delay = 0;
      // A later frame that cannot be read ends the animation without failing it: the frames
      // gathered so far are still returned.
      if (reader(&at, &left, &next, &next_delay, &more) != 0 || next.pixels == nullptr) break;
      auto* grown = static_cast<ui_image_desc_t*>(relocmem(list, sizeof(ui_image_desc_t) * (count + 1)));
      auto* more_times = static_cast<int*>(relocmem(times, sizeof(int) * (count + 1)));
      // Each successful reallocation is adopted at once, even if the other failed, because the old
      // pointer may no longer be valid.
      if (grown != nullptr) list = grown;
      if (more_times != nullptr) times = more_times;
      if (grown == nullptr || more_times == nullptr || _ui_image_simplify_result(&next) != 0) {
        freemem(next.pixels);
        break;
      }
      // The first frame's delay is recorded when a second frame turns up, since a still image
      // needs no delay array.
      if (count == 1) times[0] = delay <= kMinDelay ? kMinDelay : delay;
      times[count] = next_delay <= kMinDelay ? kMinDelay : next_delay;
      list[count++] = next;
      held += _ui_image_byte_count(next.width, next.height, next.depth);
    }
    *frames = list;
    // The delay array can exist with just one frame, when the second failed to simplify after the
    // arrays had grown. It is freed in that case.
    if (delays != nullptr && count > 1) {
      *delays = times;
    } else {
      freemem(times);
    }
    return count;
  }
  _ui_msg_error(UI_MSG_APPLICATION, "Unknown image format in file \"%s\"", name);
  return -1;
}

// Decodes the bytes and puts the result in the image table under the reference's name. The input
// bytes stay with the caller, and ref->key is filled in if it was unset.
int _ui_image_from_file_data(ui_image_ref_t* ref, const uint8_t* bytes, size_t size) {
  if (ref == nullptr || ref->name == nullptr || ref->name[0] == '\0') return -1;
  ui_image_desc_t* frames = nullptr;
  int* delays = nullptr;
  const int count = _ui_image_sniff(ref->name, bytes, size, &frames, &delays);
  if (count <= 0) {
    _ui_msg_error(UI_MSG_APPLICATION, "Could not parse image file \"%s\"", ref->name);
    return -1;
  }
  const ui_image_desc_t& f0 = frames[0];
  // Packs the hotspot into one number, x + y * width: in an image 16 wide, the point (3, 2)
  // becomes 35. No hotspot is -1.
  const int hot = (f0.flags & UI_IMG_HOTSPOT) != 0 && f0.hot_x >= 0 && f0.hot_y >= 0 ? f0.hot_x + f0.hot_y * f0.width
                                                                                    : -1;
  if (ref->key == DB_HANDLE_ERROR) ref->key = _ui_krn_image_find(ref->name);
  if (ref->key == DB_HANDLE_ERROR) {
    ref->key = _ui_krn_image_add(ref->name, 0);
  } else {
    // The existing record is reused, so its key stays valid for those who hold it. Its old content
    // goes first, and the flag mask drops the missing mark left by a failed lookup.
    _ui_image_unload(ref->key);
    _ui_image_drop_related(ref->key, 0);
    _ui_krn_image_set_flags(ref->key, _ui_krn_image_flags(ref->key) & (UI_IMAGE_HAS_RELATED | UI_IMAGE_ANIMATED));
  }
  if (ref->key == DB_HANDLE_ERROR) {
    // No record has taken the pixels yet, so they must be freed here along with the array.
    free_frames(frames, count);
    freemem(delays);
    return -1;
  }
  // From here the record holds the first frame's pixels, which is why the end of this function
  // frees the array but not the pixels.
  store(ref->key, f0, hot);
  int result = 0;
  if (count > 1) {
    std::string base(ref->name);
    int* keys = static_cast<int*>(getmem_null(sizeof(int) * count));
    keys[0] = static_cast<int>(ref->key);
    for (int i = 1; i < count; ++i) {
      // Frame 0 keeps the plain name and later ones get a number: "spin" with three frames also
      // creates "spin:1" and "spin:2".
      const std::string frame_name = base + ":" + std::to_string(i);
      const DBHandle frame = _ui_krn_image_add(frame_name.c_str(), 0);
      // The key is written even when adding failed, so that positions in this list still line up
      // with the delays.
      keys[i] = static_cast<int>(frame);
      if (frame == DB_HANDLE_ERROR) {
        freemem(frames[i].pixels);
        continue;
      }
      store(frame, frames[i], hot);
    }
    // A first delay of INT_MAX marks frames that are not timed, so they are registered without
    // delays.
    const bool timed = delays != nullptr && delays[0] != INT_MAX;
    result = _ui_krn_image_set_data(ref->key, count, keys, timed ? delays : nullptr);
    freemem(keys);
  } else {
    _ui_krn_image_set_data(ref->key, 0, nullptr, nullptr);
    _ui_krn_image_set_flags(ref->key, 0);
  }
  _ui_krn_image_set_flags(ref->key, _ui_krn_image_flags(ref->key) & (UI_IMAGE_HAS_RELATED | UI_IMAGE_ANIMATED));
  freemem(frames);
  freemem(delays);
  return result;
}

int _ui_image_from_memory(const char* name, const uint8_t* bytes, size_t size) {
  if (name == nullptr || name[0] == '\0') return -1;
  ui_image_ref_t ref = _ui_image_ref(name);
  return _ui_image_from_file_data(&ref, bytes, size);
}

// A name already loaded returns 0 without touching the disk, even with force set. Force matters
// for placeholders: it repeats a search that already failed on the same list.
int _ui_image_read(ui_image_ref_t* ref, const char* name, int path, int force) {
  if (ref == nullptr) return -1;
  if (ref->name == nullptr || ref->name[0] == '\0') ref->name = name;
  if (ref->name == nullptr || ref->name[0] == '\0') return -1;
  const DBHandle found = _ui_krn_image_find(ref->name);
  if (found != DB_HANDLE_ERROR) {
    const int flags = _ui_krn_image_flags(found);
    if ((flags & UI_IMAGE_MISSING) == 0) return 0;
    int stored = 0;
    // For a placeholder, the hotspot field holds the fingerprint of the list that was searched,
    // not a hotspot.
    _ui_krn_image_get_info(found, nullptr, nullptr, nullptr, &stored, nullptr);
    // The same list was searched already.
    if (force == 0 && static_cast<unsigned>(stored) == path_fingerprint(path)) return -1;
  }
  const bool png = prefer_png();
  // The name's own extension, from its last file-name part.
  std::string file(ref->name);
  const size_t slash = file.find_last_of("/\\");
  const size_t dot = file.rfind('.');
  std::string ext;
  // A dot before the last slash belongs to a directory: in "a.b/icon" the dot is at 1 and the
  // slash at 3, so there is no extension.
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) ext = file.substr(dot);
  const char* ext1 = ".bif";
  const char* ext2 = nullptr;
  // These extensions are removed so that the default search applies. With PNG preferred, "ok.bif"
  // is looked up as "ok" with ".png" first and ".bif" second; without it, "ok.png" keeps its own
  // extension.
  if (!ext.empty() && (strcasecmp(ext.c_str(), ".bif") == 0 || (png && strcasecmp(ext.c_str(), ".png") == 0))) {
    file.resize(dot);
    ext.clear();
  }
  // Leaves room for the terminating null within the full path limit.
  if (file.size() >= UI_SEARCH_FULL_PATH) file.resize(UI_SEARCH_FULL_PATH - 1);
  if (!ext.empty()) {
    // Points into ext, which must therefore stay unchanged until the file has been read.
    ext1 = ext.c_str();
  } else if (png) {
    ext1 = ".png";
    ext2 = ".bif";
  }
  char* bytes = nullptr;
  int size = 0;
  int owned = 0;
  if (_ui_mgr_read_image_file(file.c_str(), ext1, ext2, "rb", &bytes, &size, &owned, path) != 0) {
    // A placeholder remembers the list in which the file was not found.
    DBHandle image = found != DB_HANDLE_ERROR ? found : _ui_krn_image_add(ref->name, 0);
    if (image != DB_HANDLE_ERROR) {
      _ui_krn_image_set_flags(image, (_ui_krn_image_flags(image) & ~UI_IMAGE_STATIC) | UI_IMAGE_MISSING);
      // Size zero and null pixels, with the fingerprint in the hotspot field, where the check at
      // the top of this function reads it back.
      _ui_krn_image_set_info(image, 0, 0, 0, static_cast<int>(path_fingerprint(path)), nullptr);
    }
    return -1;
  }
  // Hands over a placeholder's key so its record is filled in place. If nothing was found, the
  // error value makes the next call look up or add the name.
  ref->key = found;
  const int result = _ui_image_from_file_data(ref, reinterpret_cast<const uint8_t*>(bytes), static_cast<size_t>(size));
  // The read call reports whether the buffer is ours to free, and it is released after decoding
  // has finished with it.
  if (owned != 0) freemem(bytes);
  return result;
}

int _ui_image_load_row(const char* name, int path) {
  ui_image_ref_t ref = _ui_image_ref(name);
  return _ui_image_read(&ref, name, path, 0) == 0 ? 0 : -1;
}

// Returns 1 when the analysis does not report the image as opaque. An image that cannot be loaded
// or resolved gives 0, the same as an opaque one.
int _ui_image_has_alpha_row(const char* name, int path) {
  if (_ui_image_load_row(name, path) != 0) return 0;
  ui_image_ref_t ref = _ui_image_ref(name);
  if (_ui_image_resolve_unscaled(&ref) != 0) return 0;
  const ui_image_desc_t d{0x17, ref.width, ref.height, ref.depth, -1, -1, ref.pixels};
  return (_ui_image_analysis(&d) & UI_IMAGE_OPAQUE) == 0 ? 1 : 0;
}

int _ui_image_preload(const char* name, int path) {
  if (name == nullptr || name[0] == '\0') return -1;
  const size_t n = std::strlen(name);
  // The length test keeps the pointer from starting before the beginning of a short name.
  if (n >= 4 && strcasecmp(name + n - 4, ".zip") == 0) return -1;  // no archive support
  ui_image_ref_t ref = _ui_image_ref(name);
  return _ui_image_read(&ref, name, path, 1);
}

// Decodes without touching the image table. The caller receives the first frame and owns its
// pixels; further frames are discarded.
int _ui_image_parse_data(const char* name, const uint8_t* bytes, size_t size, ui_image_desc_t* desc) {
  if (name == nullptr || name[0] == '\0' || bytes == nullptr || desc == nullptr) return -1;
  ui_image_desc_t* frames = nullptr;
  const int count = _ui_image_sniff(name, bytes, size, &frames, nullptr);
  if (count <= 0) {
    _ui_msg_error(UI_MSG_APPLICATION, "Could not parse image data for \"%s\"", name);
    return -1;
  }
  *desc = frames[0];
  for (int i = 1; i < count; ++i) freemem(frames[i].pixels);
  freemem(frames);
  return 0;
}

// Uses only the first string of the array, which must hold the whole image text.
int _ui_image_read_text_format(const char* name, const char* const* text, ui_image_desc_t* desc) {
  if (name == nullptr || name[0] == '\0' || text == nullptr || *text == nullptr || (*text)[0] == '\0') return -1;
  const auto* at = reinterpret_cast<const uint8_t*>(*text);
  size_t length = std::strlen(*text);
  return _ui_image_text_read(&at, &length, desc, nullptr, nullptr);
}

int _ui_image_encode_text(const char* name, const ui_image_desc_t* desc, char** text) {
  size_t discarded = 0;
  return _ui_image_text_write(name, desc, text, &discarded);
}

int _ui_image_encode(const char* name, const ui_image_desc_t* desc, uint8_t** data, size_t* size) {
  if (name == nullptr || name[0] == '\0' || desc == nullptr || data == nullptr || size == nullptr) return -1;
  // The top eight bits choose the format: flags of 0x07000000 give code 7, the PNG writer, and
  // zero gives text. A code without a row, such as 8, returns -1.
  const unsigned code = desc->flags >> 24;
  for (const writer_row& row : kWriters) {
    if (row.code == code) return row.write(name, desc, data, size);
  }
  return -1;
}
