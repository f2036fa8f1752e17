// The HTML display tree: the walk over the markup tree, element creation,
// the containment rules, the paragraph separators, and releasing a tree.
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "coreservices/textorigin.h"
#include "html_internal.h"
#include "rtlcore/arena.h"
#include "rtlcore/memmgr.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/db.h"
#include "uikernel/images.h"
#include "uiplatform/fonts.h"
#include "uiplatform/services.h"
#include "uistyles/images.h"

// Elements are made in slabs: a tree of many small elements costs few
// allocations, and its elements lie in document order.
struct ui_html_pool_t {
  static constexpr size_t kSlab = 256;
  std::vector<void*> slabs;
  size_t used = kSlab;
  ui_html_pool_t() = default;
  ui_html_pool_t(const ui_html_pool_t&) = delete;
  ui_html_pool_t& operator=(const ui_html_pool_t&) = delete;
  ~ui_html_pool_t() {
    for (void* slab : slabs) ::operator delete(slab);
  }
  /// Calls f on every element made, in the order they were made.
  template <typename F>
  void each(F&& f) {
    for (size_t i = 0; i < slabs.size(); ++i) {
      auto* slab = static_cast<ui_html_doc_t*>(slabs[i]);
      const size_t n = i + 1 == slabs.size() ? used : kSlab;
      for (size_t k = 0; k < n; ++k) f(slab + k);
    }
  }
  void* take() {
    if (used == kSlab) {
      slabs.push_back(::operator new(sizeof(ui_html_doc_t) * kSlab));
      used = 0;
    }
    return static_cast<char*>(slabs.back()) + sizeof(ui_html_doc_t) * used++;
  }
};

namespace {

bool ht_is_container(int kind) {
  switch (kind) {
    case UI_HTML_QUOTE:
    case UI_HTML_PARAGRAPH:
    case UI_HTML_CELL:
    case UI_HTML_ITEM:
    case UI_HTML_TERM:
    case UI_HTML_DESC:
    case UI_HTML_DOCUMENT:
      return true;
    default:
      return false;
  }
}

void ht_release_image(DBHandle* image, bool release) {
  if (release && *image != DB_HANDLE_ERROR && db_key_is_valid(*image) != 0) _ui_image_remove(*image);
  *image = DB_HANDLE_ERROR;
}

// Scaled images belong to the tree; loaded ones go only when asked.
void ht_release_images(ui_html_doc_t* e, bool release_images) {
  ui_html_backdrop_t* backdrop = nullptr;
  if (ui_html_grid_t::of(e->kind)) backdrop = &e->grid();
  if (ui_html_page_t::of(e->kind)) backdrop = &e->page();
  if (backdrop != nullptr) {
    if (backdrop->scaled_bg_image != backdrop->bg_image) ht_release_image(&backdrop->scaled_bg_image, true);
    ht_release_image(&backdrop->bg_image, release_images);
  }
  if (e->kind == UI_HTML_IMAGE) ht_release_image(&e->picture().image, release_images);
}

// The record of a kind's own data, null for the kinds that have none.
std::unique_ptr<ui_html_kind_data_t> ht_kind_data(int kind) {
  if (ui_html_run_t::of(kind)) return std::make_unique<ui_html_run_t>();
  if (ui_html_picture_t::of(kind)) return std::make_unique<ui_html_picture_t>();
  if (ui_html_rule_t::of(kind)) return std::make_unique<ui_html_rule_t>();
  if (ui_html_grid_t::of(kind)) return std::make_unique<ui_html_grid_t>();
  if (ui_html_list_t::of(kind)) return std::make_unique<ui_html_list_t>();
  if (ui_html_page_t::of(kind)) return std::make_unique<ui_html_page_t>();
  return nullptr;
}

// A removed subtree gives back its images at once (its own stack: trees
// from outside may be deep); its elements stay in the pool until the whole
// tree goes, which then walks the slabs in order, not the tree.
void ht_free(ui_html_doc_t* root, bool release_images) {
  if (root->parent != nullptr) {
    std::vector<ui_html_doc_t*> stack{root};
    while (!stack.empty()) {
      ui_html_doc_t* e = stack.back();
      stack.pop_back();
      for (ui_html_doc_t* c : e->children) stack.push_back(c);
      ht_release_images(e, release_images);
    }
    return;
  }
  ui_html_pool_t* pool = root->pool;
  pool->each([release_images](ui_html_doc_t* e) {
    ht_release_images(e, release_images);
    e->~ui_html_doc_t();
  });
  delete pool;
}

}  // namespace

const char* _ui_html_attr(const ui_markup_node_t* element, const char* name) {
  for (int i = 0; i < element->attr_count; ++i) {
    if (std::strcmp(element->attrs[i].name, name) == 0) return element->attrs[i].value;
  }
  return nullptr;
}

int _ui_html_text_is_html(const WCHAR** text) {
  if (text == nullptr || *text == nullptr) return 0;
  *text = text_origin_strip(*text);
  static constexpr char kTag[] = "<HTML>";
  for (int i = 0; i < 6; ++i) {
    WCHAR c = (*text)[i];
    if (c >= u'a' && c <= u'z') c = static_cast<WCHAR>(c - u'a' + u'A');
    if (c != static_cast<WCHAR>(kTag[i])) return 0;
  }
  return 1;
}

int _ui_html_comp_is_html(DBHandle component, const WCHAR* text) {
  if (text == nullptr || _ui_attr_retrieve_int(component, UI_rich_text_Attr) != 2) return 0;
  return _ui_html_text_is_html(&text);
}

int _ui_html_scaled(int value, int scale) {
  if (value <= 0) return value;
  const int s = _ui_scale(static_cast<int>(static_cast<int64_t>(value) * scale / 100));
  return s < 1 ? 1 : s;
}

int _ui_html_is_block_container(const ui_html_doc_t* container) {
  return container != nullptr && ht_is_container(container->kind) ? 1 : 0;
}

int _ui_html_can_contain(const ui_html_doc_t* container, int kind) {
  if (container == nullptr) return kind == UI_HTML_DOCUMENT ? 1 : 0;
  switch (container->kind) {
    case UI_HTML_TABLE:
      return kind == UI_HTML_ROW ? 1 : 0;
    case UI_HTML_ROW:
      return kind == UI_HTML_CELL ? 1 : 0;
    case UI_HTML_LIST:
      return kind == UI_HTML_LINE_END || kind == UI_HTML_LINE_BREAK || kind == UI_HTML_ITEM ? 1 : 0;
    case UI_HTML_DLIST:
      return kind == UI_HTML_TERM || kind == UI_HTML_DESC ? 1 : 0;
    default:
      if (!ht_is_container(container->kind)) return 0;
      return (kind >= UI_HTML_TEXT && kind <= UI_HTML_TABLE) || kind == UI_HTML_LIST || kind == UI_HTML_DLIST ? 1
                                                                                                              : 0;
  }
}

int _ui_html_find_container(ui_html_doc_t** current, int kind) {
  for (ui_html_doc_t* c = *current; c != nullptr; c = c->parent) {
    if (_ui_html_can_contain(c, kind) != 0) {
      *current = c;
      return 0;
    }
  }
  return -1;
}

ui_html_doc_t* _ui_html_new_element(ui_html_doc_t** current, int kind) {
  ui_html_pool_t* pool = *current != nullptr ? (*current)->pool : new ui_html_pool_t;
  auto* e = new (pool->take()) ui_html_doc_t;
  e->pool = pool;
  e->kind = kind;
  e->data = ht_kind_data(kind);
  if (*current == nullptr) {
    *current = e;
  } else {
    e->parent = *current;
    (*current)->children.push_back(e);
  }
  return e;
}

void _ui_html_add_line_end(ui_html_state_t* state, ui_html_doc_t** current) {
  if (*current != nullptr && (ht_is_container((*current)->kind) || (*current)->kind == UI_HTML_LIST)) {
    _ui_html_new_element(current, UI_HTML_LINE_END);
  }
  state->inline_open = 0;
  state->block_has_content = 1;
}

void _ui_html_add_paragraph_gap(ui_html_state_t* state, ui_html_doc_t** current) {
  if (*current != nullptr && (ht_is_container((*current)->kind) || (*current)->kind == UI_HTML_LIST)) {
    ui_html_doc_t* e = _ui_html_new_element(current, UI_HTML_LINE_BREAK);
    e->style = state->p.style;
    e->style_part = state->p.style_part;
    e->style_state = state->p.style_state;
    e->font = _ui_html_font(state);
  }
  state->inline_open = 0;
  state->block_has_content = 0;
}

void _ui_html_remove_children(ui_html_doc_t* container, int first, int count) {
  if (container == nullptr || first < 0 || count <= 0) return;
  auto& ch = container->children;
  if (first >= static_cast<int>(ch.size())) return;
  if (first + count > static_cast<int>(ch.size())) count = static_cast<int>(ch.size()) - first;
  for (int i = first; i < first + count; ++i) ht_free(ch[i], false);
  ch.erase(ch.begin() + first, ch.begin() + first + count);
  if (ch.empty()) ch.shrink_to_fit();
}

void _ui_html_copy_element_strings(ui_html_doc_t* element, const ui_html_state_t* state) {
  const auto links = [element]() -> ui_html_links_t& {
    if (element->links == nullptr) element->links = std::make_unique<ui_html_links_t>();
    return *element->links;
  };
  if (state->id != nullptr) links().id = state->id;
  if (state->name != nullptr) links().name = state->name;
  if (state->href != nullptr) links().href = state->href;
  if (state->title != nullptr) {
    WCHAR* wide = _ui_html_text_to_wide(state, state->title);
    if (wide != nullptr) {
      WCHAR* decoded = _ui_html_decode_text(wide);
      if (decoded != nullptr) links().title = decoded;
      if (decoded != wide) freemem(decoded);
      freemem(wide);
    }
  }
  if (state->onmousemove != nullptr) links().onmousemove = state->onmousemove;
  if (state->onclick != nullptr) links().onclick = state->onclick;
  if (state->oncontextmenu != nullptr) links().oncontextmenu = state->oncontextmenu;
}

int _ui_html_process_children(const ui_markup_node_t* element, ui_html_state_t* state, ui_html_doc_t** current) {
  for (int i = 0; i < element->child_count; ++i) {
    const ui_markup_node_t* child = element->children[i];
    if (child->kind == UI_MARKUP_TEXT) {
      if (i == element->child_count - 1) state->inline_open = 0;
      _ui_html_text(child, state, current);
      continue;
    }
    const ui_html_handler_t handler = _ui_html_find_handler(child->name);
    if (handler != nullptr) {
      handler(child, state, current);
    } else {
      _ui_html_process_children(child, state, current);
    }
  }
  return 0;
}

ui_html_doc_t* _ui_html_create(const void* text, const ui_html_params_t* params) {
  if (text == nullptr || params == nullptr) return nullptr;
  ui_html_state_t state{};
  state.p = *params;
  state.font = DB_HANDLE_ERROR;
  state.align = 0;
  state.valign = 3;
  state.wrap = 1;
  if (params->base_font != DB_HANDLE_ERROR) {
    int style = 0;
    double size = 0;
    if (_ui_font_get_info(params->base_font, nullptr, &style, &size) == 0) {
      state.p.font_style = static_cast<uint32_t>(style);
      state.p.point_size = size;
    }
    if (params->scale == 100 || params->scale < 1) state.font = params->base_font;
  }
  state.p.image_valign = params->image_valign == 2 ? 1 : params->image_valign == 3 ? 3 : 0;
  memmgr_arena* arena = memmgr_arena_create(nullptr, 0, MEMMGR_ARENA_OVERSIZE);
  ui_markup_node_t* markup = nullptr;
  if (params->charset == 2) {
    state.p.charset = 1;  // the wide text is parsed as UTF-8
    markup = _ui_markup_parse_wide(arena, static_cast<const WCHAR*>(text));
  } else {
    const char* narrow = static_cast<const char*>(text);
    if (params->charset == 0 && std::strncmp(narrow, "\xEF\xBB\xBF", 3) == 0) {
      narrow += 3;
      state.p.charset = 1;
    }
    markup = _ui_markup_parse(arena, narrow);
  }
  ui_html_doc_t* doc = nullptr;
  if (markup != nullptr) {
    doc = _ui_html_new_element(&doc, UI_HTML_DOCUMENT);
    doc->text_color = params->text_color;
    doc->background = params->background;
    doc->page().link_color = params->link_color;
    for (int i = 0; i < 4; ++i) {
      const int m = params->margin[i];
      doc->page().margin[i] = m < 0 ? 10 : _ui_html_scaled(m, params->scale);
    }
    state.p.background = -1;
    state.inline_open = 0;
    state.block_has_content = 0;
    ui_html_doc_t* current = doc;
    _ui_html_process_children(markup, &state, &current);
  }
  memmgr_arena_free(arena);
  return doc;
}

void _ui_html_destroy(ui_html_doc_t** root, int release_images) {
  if (root == nullptr || *root == nullptr) return;
  if (_ui_html_release_later(*root)) {
    *root = nullptr;
    return;
  }
  ht_free(*root, release_images != 0);
  *root = nullptr;
}

int _ui_html_list_elements(ui_html_doc_t* root, std::vector<ui_html_doc_t*>* out) {
  if (out == nullptr) return 0;
  out->clear();
  if (root == nullptr) return 0;
  std::vector<ui_html_doc_t*> stack{root};
  while (!stack.empty()) {
    ui_html_doc_t* e = stack.back();
    stack.pop_back();
    e->index = static_cast<int32_t>(out->size());
    out->push_back(e);
    for (auto it = e->children.rbegin(); it != e->children.rend(); ++it) stack.push_back(*it);
  }
  return static_cast<int>(out->size());
}
