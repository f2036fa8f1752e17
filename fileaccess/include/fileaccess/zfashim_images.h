// libpng and libjpeg on file objects, through the standard-I/O shim.
//
//   png_structp png = png_create_read_struct(...);
//   zfa_png_use_for_reading(png, z);   // then png_read_info, png_read_image...
//
// libpng raises "Read Error" or "Write Error" when the shim delivers or
// takes fewer bytes than asked. libjpeg reads through a source manager (it
// keeps no backing-store files of its own on this system).
#pragma once

#include "fileaccess/zfa.h"

// The libraries' own structures, declared only: their headers define TRUE
// and FALSE as macros, which the platform layer's names must not meet.
struct png_struct_def;
struct jpeg_decompress_struct;

void zfa_png_use_for_reading(png_struct_def* png, Zfa* z);
void zfa_png_use_for_writing(png_struct_def* png, Zfa* z);
/// A source manager reading z; freed by jpeg_destroy_decompress.
void zfa_jpeg_use_source(jpeg_decompress_struct* cinfo, Zfa* z);
