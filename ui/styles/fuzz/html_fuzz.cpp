// libFuzzer target for the HTML readers: the input is parsed into a markup
// tree (in an arena and piece by piece), every attribute value goes
// through the value readers and every text node through the charset
// conversion and the entity decoding. Then the display tree is made in
// three charsets, laid out at four widths, placed, numbered and released.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "rtlcore/arena.h"
#include "rtlcore/memmgr.h"
#include "uistyles/html.h"
#include "uistyles/html_doc.h"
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

  // Wide text: each byte pair one character.
  std::u16string wide;
  for (size_t i = 0; i + 1 < size; i += 2) wide.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
  for (int charset : {0, 1, 2}) {
    ui_html_params_t p{};
    p.scale = 100;
    p.style = p.style_part = p.style_state = -1;
    for (int& m : p.margin) m = -1;
    p.text_color = p.background = p.link_color = -1;
    p.base_font = DB_HANDLE_ERROR;
    p.point_size = 12;
    p.size_index = 7;
    p.charset = charset;
    ui_html_doc_t* doc = _ui_html_create(charset == 2 ? static_cast<const void*>(wide.c_str()) : text.c_str(), &p);
    if (doc == nullptr) {
      if (charset != 2) std::abort();
      continue;  // wide text with no native form (a lone surrogate)
    }
    for (int width : {-1, 0, 100, 1000}) {
      _ui_html_layout(doc, width);
      const ui_html_box_t rect{0, 0, width < 0 ? 0 : width, 1000};
      _ui_html_place(doc, &rect);
    }
    std::vector<ui_html_doc_t*> all;
    if (_ui_html_list_elements(doc, &all) < 1 || all[0] != doc) std::abort();
    for (const ui_html_doc_t* e : all) {
      if (e->kind == UI_HTML_TEXT && e->run().fragment_chars.size() != e->fragments.size()) std::abort();
    }
    _ui_html_destroy(&doc, 0);
    if (doc != nullptr) std::abort();
  }
  return 0;
}
