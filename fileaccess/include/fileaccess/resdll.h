// Resource DLLs: the resources of Windows PE files, read without loading them.
//
// A PE file cannot be loaded as a library here, so a DLL is mapped read-only
// (or, failing that, read whole into memory) and its resource directory is
// walked by hand. Every offset, size and RVA of the file is checked before it
// is followed: a malformed file gives null, never a read outside the image.
// Names and types are integer identifiers (values up to 0xFFFF passed in
// place of a pointer), "#" and a decimal number, or text (upper-cased).
#pragma once

#include <cstddef>
#include <cstdint>

#include "plat/types.h"

struct resource_dll;

/// What an enumeration calls back with: (first, second, name, third).
struct resource_dll_enum {
  int (*callback)(void* first, void* second, const char* name, void* third);
  void* first;
  void* second;
  void* third;
};

/// Makes an image object (bitmap, icon or cursor) from resource data; the
/// UI back end installs one. resource_type is the type the data was found
/// under: 2, 3 or 1 (of an icon or cursor group, type 14 or 12, the image
/// it names that fits the screen); version is 0x30000 for icons and
/// cursors, 0 for bitmaps.
using resource_dll_image_factory = HANDLE (*)(int resource_type, const void* data, DWORD size, DWORD version);

struct resource_dll {
  char* name;              // path of the file opened (owned)
  void* context;           // the record itself; passed to close
  HANDLE file;             // mapped way only
  HANDLE mapping;          // mapped way only
  const uint8_t* image;    // the mapped view or the file's bytes
  size_t image_size;
  int (*close)(void* context);
  int (*reload)(resource_dll* dll);
  int (*enumerate)(resource_dll* dll, const char* type, resource_dll_enum* with);
  const void* (*find)(resource_dll* dll, const char* name, const char* type, DWORD* size);
  HANDLE (*load_bitmap)(void* context, const char* name);
  HANDLE (*load_icon)(void* context, const char* name);
  HANDLE (*load_cursor)(void* context, const char* name);
  bool in_page_error;      // the last find met a view whose file was cut short
};

/// Opens a PE DLL (PE32 or PE32+; a DLL of the same file name in the
/// directory RESOURCE_DLL_PATH names wins); null for anything else.
resource_dll* resource_dll_load(const char* path);
/// 1 when the close succeeded and the record is freed (*dll cleared); 0 for
/// a null pointer or record, or a failed close (the record stays).
int resource_dll_free(resource_dll** dll);
/// The resource's data and size, null when absent; a view whose file went
/// away under it is mapped again and the lookup retried (10 times at most).
const void* resource_dll_find(resource_dll* dll, const char* name, const char* type, DWORD* size);
/// 1 and the bits (32 or 64) for a PE DLL, else 0.
int resource_dll_pe_bits(const char* path, int* bits);
/// Installs the image factory the loaders use; they answer null without one.
void resource_dll_set_image_factory(resource_dll_image_factory factory);

/// The data of a resource in a PE image of size bytes, or null; keys as for
/// resource_dll_find after conversion (an id, or upper-cased UTF-16 text).
struct resource_dll_key {
  bool is_id;
  uint16_t id;
  const char16_t* text;  // counted by length
  size_t length;
};
const void* resource_dll_image_find(const uint8_t* image, size_t size, const resource_dll_key& name,
                                    const resource_dll_key& type, DWORD* data_size);
