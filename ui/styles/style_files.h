// Style definition files: the parser, the reader that turns a definition
// into style data, and the finding of files and of the images they name.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "uikernel/db.h"
#include "uiplatform/colors.h"
#include "uistyles/styles.h"

/// One accepted line: {part, state, code, values}; text codes carry text.
struct ui_style_prop_t {
  int part, state, code;
  int v[4];
  std::string text;
};
using ui_style_fonts_t = std::vector<std::pair<int, int>>;

/// Parses a definition held in memory (length bytes). scheme receives the
/// colour scheme or null; fonts (when given) a new font list or null.
std::vector<ui_style_prop_t> _ui_style_parse(const char* text, int length, ui_color_scheme_t** scheme,
                                             ui_style_fonts_t** fonts);
/// Reads a definition into new style data (null when no line was
/// accepted). text and length hold the definition; without text (length 0)
/// the file path is read. name (1024 bytes) gets the style's name line.
ui_style_data_t* _ui_style_read_definition(const char* path, const char* text, int length, int search_id, char* name,
                                           ui_color_scheme_t** scheme, ui_style_fonts_t** fonts, int** map,
                                           int unload);
/// Opens the definition by name for the search id and reads it.
ui_style_data_t* _ui_style_open_definition(const char* path, int search_id, char* name, ui_color_scheme_t** scheme,
                                           ui_style_fonts_t** fonts, int unload);
/// Finds a style definition file for the search id: 0 with its text and
/// full path, -1 when there is none.
int _ui_style_open_file(const char* name, int search_id, std::string* text, std::string* located);
struct resource_dll;
DBHandle _ui_style_load_image(const char* name, int search_id, const char* base, resource_dll* library);
/// name resolved against the folder of base (a static buffer).
const char* _ui_style_relative_path(const char* base, const char* name);
