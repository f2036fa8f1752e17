// The markup tokenizer: text cut into text pieces and tags, built into a
// tree of elements and text nodes. It knows only the elements without
// content and those whose end tag may be left out; start tags never close
// each other. Nothing in the text is an error.
#pragma once

#include <cstdint>

#include "plat/types.h"

struct memmgr_arena;

struct ui_markup_attr_t {
  char* name;   // upper case
  char* value;  // as written, quotes removed; "" when written without one
};

struct ui_markup_node_t {
  memmgr_arena* arena;  // null: every piece is its own getmem block
  ui_markup_node_t* parent;
  ui_markup_node_t** children;
  int32_t child_count;
  char* name;  // element: the upper-case tag name; text node: the raw text
  ui_markup_attr_t* attrs;
  int32_t attr_count;
  uint32_t kind;  // UI_MARKUP_TEXT or UI_MARKUP_ELEMENT
};

constexpr uint32_t UI_MARKUP_TEXT = 0;
constexpr uint32_t UI_MARKUP_ELEMENT = 1;
/// Elements nest at most this deep below the root; a deeper start tag is
/// dropped and its content joins the deepest element.
constexpr int UI_MARKUP_MAX_DEPTH = 256;

/// The root element "HTML" of the text's tree (the text's own HTML start
/// tag is skipped), or null for a null text.
ui_markup_node_t* _ui_markup_parse(memmgr_arena* arena, const char* text);
/// The same for wide text, converted to the native multibyte form first.
ui_markup_node_t* _ui_markup_parse_wide(memmgr_arena* arena, const WCHAR* text);
/// Frees a tree that lives outside an arena and clears the pointer.
void _ui_markup_free(ui_markup_node_t** node);
/// One token at text (up to end, null: the string's end): a quoted one or
/// one up to white space (and, while *separators is 0, "=" or with colon
/// ":"). The separators after it are counted into *separators; the result
/// is where scanning stops. token and quoted (may be null) receive a new
/// copy and whether it was quoted.
const char* _ui_markup_scan_token(memmgr_arena* arena, const char* text, const char* end, int colon,
                                  int* separators, char** token, int* quoted);
/// One attribute at *text: 1 and the pair (name upper case), or 0.
int _ui_markup_parse_attribute(memmgr_arena* arena, const char** text, const char* end, int colon,
                               ui_markup_attr_t* pair);
/// 1 when name is in the sorted table of count names.
int _ui_markup_in_list(const char* name, int count, const char* const* table);
/// The elements without content and those whose end tag may be left out.
extern const char* const ui_markup_empty_elements[13];
extern const char* const ui_markup_optional_end[17];
