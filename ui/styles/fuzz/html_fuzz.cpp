// libFuzzer target for the HTML readers: the input is parsed into a markup
// tree (in an arena and piece by piece), every attribute value goes
// through the value readers and every text node through the charset
// conversion and the entity decoding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "rtlcore/arena.h"
#include "rtlcore/memmgr.h"
#include "uistyles/html.h"
#include "uistyles/markup.h"

namespace {

int depth_of(const ui_markup_node_t* n) {
  int d = 0;
  for (; n->parent != nullptr; n = n->parent) ++d;
  return d;
}

void walk(const ui_markup_node_t* n, ui_html_state_t& state) {
  if (depth_of(n) > UI_MARKUP_MAX_DEPTH + 1) std::abort();
  if (n->kind == UI_MARKUP_TEXT) {
    WCHAR* wide = _ui_html_text_to_wide(&state, n->name);
    if (wide != nullptr) {
      WCHAR* decoded = _ui_html_decode_text(wide);
      if (decoded != wide) freemem(decoded);
      freemem(wide);
    }
    return;
  }
  for (int i = 0; i < n->attr_count; ++i) {
    const char* v = n->attrs[i].value;
    ui_color_t c = 0;
    int k = 7;
    _ui_html_read_color(v, &c);
    _ui_html_read_length(v, &k);
    _ui_html_read_font_size(v, &k);
    _ui_html_read_list_type(v, &k);
    _ui_html_find_charset(v, &k);
  }
  ui_html_state_t inner = state;
  _ui_html_read_style_attributes(n, &inner);
  for (int i = 0; i < n->child_count; ++i) {
    if (n->children[i]->parent != n) std::abort();
    walk(n->children[i], inner);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (int charset : {0, 1, 47}) {
    ui_html_state_t state{};
    state.p.charset = charset;
    state.p.text_color = -1;
    state.p.background = -1;
    memmgr_arena* arena = memmgr_arena_create(nullptr, 0, MEMMGR_ARENA_OVERSIZE);
    ui_markup_node_t* root = _ui_markup_parse(arena, text.c_str());
    if (root == nullptr) std::abort();
    walk(root, state);
    memmgr_arena_free(arena);
  }
  ui_markup_node_t* heap = _ui_markup_parse(nullptr, text.c_str());
  if (heap == nullptr) std::abort();
  _ui_markup_free(&heap);
  return 0;
}
