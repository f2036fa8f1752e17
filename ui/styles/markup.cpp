// The markup tokenizer and tree builder.
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#include "intl/utf8.h"
#include "rtlcore/arena.h"
#include "rtlcore/memmgr.h"
#include "uistyles/markup.h"

// Turns markup text into a tree of element and text nodes under one HTML root. Parser walks the
// text from front to back: step splits off a stretch of text or a tag, tag reads the name and
// attributes through the scan functions further down, and attach and close move the current
// element down and up. Nodes, names and attributes come from the given arena, or from the heap
// when there is none, and the arena pointer kept in the node later decides whether freeing does
// anything. Broken tags are dropped and the parse goes on.
const char* const ui_markup_empty_elements[13] = {"AREA", "BASE", "BASEFONT", "BR",  "COL",  "FRAME", "HR",
                                                  "IMG",  "INPUT", "ISINDEX", "LINK", "META", "PARAM"};
// Both tables are searched by halving in _ui_markup_in_list, so they must stay in strcmp order and
// in capitals. A new entry also changes the count of 13 or 17 passed by is_empty_element and
// in_tables.
const char* const ui_markup_optional_end[17] = {"A",  "BODY", "COLGROUP", "DD",    "DT",    "HEAD",
                                                "HI", "HTML", "LI",       "OPTION", "P",    "TBODY",
                                                "TD", "TFOOT", "TH",      "THEAD", "TR"};

namespace {

// The heap branch clears the block because new_node sets just arena and kind and counts on the
// other fields being zero.
void* arena_alloc(memmgr_arena* arena, size_t size) {
  if (arena != nullptr) return memmgr_arena_getmem(arena, size);
  void* p = getmem(size);
  if (p != nullptr) std::memset(p, 0, size);
  return p;
}

char* arena_copy(memmgr_arena* arena, const char* s, size_t n) {
  auto* out = static_cast<char*>(arena_alloc(arena, n + 1));
  if (out == nullptr) return nullptr;
  std::memcpy(out, s, n);
  out[n] = '\0';
  return out;
}

// Appends one item; the capacity is the count rounded up to a power of two
// (at least 4), so n items cost linear time in all.
template <typename T>
bool append(memmgr_arena* arena, T*& array, int32_t& count, const T& item) {
  const auto n = static_cast<uint32_t>(count);
  // The capacity isn't stored but follows from the count, so the array grows just when the count
  // is 0, 4, 8, 16 and so on. Adding the fifth item finds n = 4 and makes room for 8. If memory
  // runs out, array and count stay as they were and the item remains the caller's.
  if (n == 0 || (n >= 4 && std::has_single_bit(n))) {
    const size_t capacity = n == 0 ? 4 : 2 * static_cast<size_t>(n);
    T* grown = nullptr;
    if (arena != nullptr) {
      grown = static_cast<T*>(memmgr_arena_getmem(arena, capacity * sizeof(T)));
      if (grown != nullptr && n != 0) std::memcpy(grown, array, n * sizeof(T));
    } else {
      grown = static_cast<T*>(relocmem(array, capacity * sizeof(T)));
    }
    if (grown == nullptr) return false;
    array = grown;
  }
  array[n] = item;
  ++count;
  return true;
}

bool ascii_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }
void upper_in_place(char* s) {
  for (; *s != '\0'; ++s) *s = ascii_upper(*s);
}

bool is_empty_element(const char* name) { return _ui_markup_in_list(name, 13, ui_markup_empty_elements) != 0; }
bool in_tables(const char* name) {
  return is_empty_element(name) || _ui_markup_in_list(name, 17, ui_markup_optional_end) != 0;
}

ui_markup_node_t* new_node(memmgr_arena* arena, uint32_t kind) {
  auto* n = static_cast<ui_markup_node_t*>(arena_alloc(arena, sizeof(ui_markup_node_t)));
  if (n != nullptr) {
    n->arena = arena;
    n->kind = kind;
  }
  return n;
}

// Frees a heap tree from the leaves up. A node from an arena is left alone, so error paths can
// call this without asking where the node came from. The recursion goes as deep as the tree, which
// attach limits with UI_MARKUP_MAX_DEPTH.
void free_node(ui_markup_node_t* node) {
  if (node == nullptr || node->arena != nullptr) return;
  for (int32_t i = 0; i < node->child_count; ++i) free_node(node->children[i]);
  for (int32_t i = 0; i < node->attr_count; ++i) {
    freemem(node->attrs[i].name);
    freemem(node->attrs[i].value);
  }
  freemem(node->children);
  freemem(node->attrs);
  freemem(node->name);
  freemem(node);
}

// The parse: the text, the position and where each quote comes next (so
// that looking for a partner quote costs linear time in all).
class Parser {
 public:
  Parser(memmgr_arena* arena, const char* text) : arena_(arena), p_(text), end_(text + std::strlen(text)) {}

  ui_markup_node_t* run() {
    root_ = new_node(arena_, UI_MARKUP_ELEMENT);
    if (root_ == nullptr) return nullptr;
    root_->name = arena_copy(arena_, "HTML", 4);
    current_ = root_;
    depth_ = 0;
    while (p_ < end_) step();
    for (ui_markup_node_t* orphan : orphans_) free_node(orphan);
    return root_;
  }

 private:
  // The cached position holds as long as from doesn't move back, which step ensures by going
  // forward only. end_ stands for no further quote of this kind and ends the searching; null means
  // not searched yet.
  const char* next_quote(const char* from, char q) {
    const char*& cached = q == '"' ? dq_ : sq_;
    if (cached == nullptr || (cached != end_ && cached < from)) {
      const void* hit = std::memchr(from, q, static_cast<size_t>(end_ - from));
      cached = hit != nullptr ? static_cast<const char*>(hit) : end_;
    }
    return cached;
  }

  void step() {
    const char* lt = static_cast<const char*>(std::memchr(p_, '<', static_cast<size_t>(end_ - p_)));
    if (lt == nullptr) {
      text(p_, end_);
      p_ = end_;
      return;
    }
    text(p_, lt);
    if (end_ - lt >= 4 && std::memcmp(lt, "<!--", 4) == 0) {
      const char* close = find(lt + 4, "-->");
      if (close != nullptr) {
        p_ = close + 3;  // a comment: a tag of "!" that gives no element
        return;
      }
    }
    const char* t = lt + 1;
    while (t < end_) {
      if (*t == '"' || *t == '\'') {
        // A quoted stretch is jumped over whole, so that a ">" or "<" in an attribute value
        // doesn't end the tag. A quote without a partner counts as an ordinary character.
        const char* partner = t + 1 < end_ ? next_quote(t + 1, *t) : end_;
        t = partner < end_ ? partner + 1 : t + 1;
        continue;
      }
      if (*t == '>') {
        p_ = t + 1;
        tag(lt + 1, t);
        return;
      }
      if (*t == '<') {
        p_ = t;  // the broken tag is dropped; the new "<" starts the next step
        return;
      }
      ++t;
    }
    p_ = end_;
  }

  const char* find(const char* from, const char* what) {
    const size_t n = std::strlen(what);
    for (const char* s = from; end_ - s >= static_cast<std::ptrdiff_t>(n); ++s) {
      s = static_cast<const char*>(std::memchr(s, what[0], static_cast<size_t>(end_ - s)));
      if (s == nullptr || end_ - s < static_cast<std::ptrdiff_t>(n)) return nullptr;
      if (std::memcmp(s, what, n) == 0) return s;
    }
    return nullptr;
  }

  void text(const char* from, const char* to) {
    if (from == to || current_ == nullptr) return;
    ui_markup_node_t* n = new_node(arena_, UI_MARKUP_TEXT);
    if (n == nullptr) return;
    n->name = arena_copy(arena_, from, static_cast<size_t>(to - from));
    if (n->name == nullptr || !add_child(current_, n)) free_node(n);
  }

  bool add_child(ui_markup_node_t* parent, ui_markup_node_t* child) {
    if (!append(arena_, parent->children, parent->child_count, child)) return false;
    child->parent = parent;
    return true;
  }

  void tag(const char* from, const char* to) {
    // A bare HTML tag adds nothing, since run has already made the root for it. Its end tag isn't
    // caught here and goes to close, which can leave current_ null; text after that is dropped.
    if (to - from == 4 && ascii_upper(from[0]) == 'H' && ascii_upper(from[1]) == 'T' && ascii_upper(from[2]) == 'M' &&
        ascii_upper(from[3]) == 'L') {
      return;
    }
    int separators = 0;
    int quoted = 0;
    char* name = nullptr;
    const char* at = _ui_markup_scan_token(arena_, from, to, 0, &separators, &name, &quoted);
    if (name == nullptr) return;
    // A tag needs a plain name: an empty or quoted one, one followed by "=" or one starting with
    // "!" gives no element.
    if (name[0] == '\0' || separators != 0 || quoted != 0 || name[0] == '!') {
      if (arena_ == nullptr) freemem(name);
      return;
    }
    upper_in_place(name);
    if (name[0] == '/') {
      close(name + 1);
      if (arena_ == nullptr) freemem(name);
      return;
    }
    ui_markup_node_t* e = new_node(arena_, UI_MARKUP_ELEMENT);
    if (e == nullptr) {
      if (arena_ == nullptr) freemem(name);
      return;
    }
    e->name = name;
    ui_markup_attr_t pair{};
    // The call moves at forward and returns 0 at the end or at the first attribute it can't read,
    // so what follows a broken attribute is lost while the earlier ones stay.
    while (_ui_markup_parse_attribute(arena_, &at, to, 0, &pair) != 0) {
      if (!append(arena_, e->attrs, e->attr_count, pair) && arena_ == nullptr) {
        freemem(pair.name);
        freemem(pair.value);
      }
    }
    attach(e);
  }

  void attach(ui_markup_node_t* e) {
    const bool content = !is_empty_element(e->name);
    if (current_ == nullptr) {
      // Outside the root: only an element with content, which is no part
      // of the result.
      if (!content) {
        free_node(e);
        return;
      }
      orphans_.push_back(e);
      current_ = e;
      depth_ = 0;
      return;
    }
    if (content && depth_ >= UI_MARKUP_MAX_DEPTH) {
      free_node(e);  // too deep: its content joins the current element
      return;
    }
    if (!add_child(current_, e)) {
      free_node(e);
      return;
    }
    if (content) {
      current_ = e;
      ++depth_;
    }
  }

  // Walks up from the current element to the one named and makes its parent current. Elements
  // whose end tag may be left out are closed on the way; any other open element stops the walk and
  // the end tag is ignored. With LI open inside UL, closing UL finds it at up = 1, so depth_ drops
  // by 2.
  void close(const char* name) {
    int up = 0;
    for (ui_markup_node_t* n = current_; n != nullptr; n = n->parent, ++up) {
      if (std::strcmp(n->name, name) == 0) {
        current_ = n->parent;
        depth_ -= up + 1;
        return;
      }
      if (!in_tables(n->name)) return;
    }
  }

  memmgr_arena* arena_;
  const char* p_;
  const char* end_;
  const char* dq_ = nullptr;
  const char* sq_ = nullptr;
  ui_markup_node_t* root_ = nullptr;
  ui_markup_node_t* current_ = nullptr;
  int depth_ = 0;
  std::vector<ui_markup_node_t*> orphans_;
};

}  // namespace

int _ui_markup_in_list(const char* name, int count, const char* const* table) {
  if (name == nullptr || table == nullptr) return 0;
  int lo = 0;
  int hi = count - 1;
  while (lo <= hi) {
    const int mid = (lo + hi) / 2;
    const int c = std::strcmp(name, table[mid]);
    if (c == 0) return 1;
    if (c < 0) hi = mid - 1;
    else lo = mid + 1;
  }
  return 0;
}

// Reads one token and moves past the separators behind it. separators works both ways: nonzero on
// entry means a value is read, in which "=" and ":" are ordinary characters; on return it holds
// how many separators followed. For " width = 5" the token is "width", the count is 1 and the
// result points at "5". An unclosed quote runs to the end, and *token is null if the copy fails.
const char* _ui_markup_scan_token(memmgr_arena* arena, const char* text, const char* end, int colon,
                                  int* separators, char** token, int* quoted) {
  if (end == nullptr) end = text + std::strlen(text);
  const bool value = separators != nullptr && *separators != 0;
  if (quoted != nullptr) *quoted = 0;
  const char* p = text;
  while (p < end && *p != '\0' && ascii_space(*p)) ++p;
  const char* start = p;
  const char* stop = p;
  if (p < end && *p != '\0') {
    if (*p == '"' || *p == '\'') {
      const char q = *p;
      start = ++p;
      while (p < end && *p != '\0' && *p != q) ++p;
      stop = p;
      if (p < end && *p == q) ++p;
      if (quoted != nullptr) *quoted = 1;
    } else {
      while (p < end && *p != '\0' && !ascii_space(*p) && (value || (*p != '=' && !(colon != 0 && *p == ':')))) ++p;
      stop = p;
    }
  }
  if (token != nullptr) *token = arena_copy(arena, start, static_cast<size_t>(stop - start));
  int count = 0;
  while (p < end && *p != '\0' && (ascii_space(*p) || *p == '=' || (colon != 0 && *p == ':'))) {
    if (!ascii_space(*p)) ++count;
    ++p;
  }
  if (separators != nullptr) *separators = count;
  return p;
}

int _ui_markup_parse_attribute(memmgr_arena* arena, const char** text, const char* end, int colon,
                               ui_markup_attr_t* pair) {
  if (text == nullptr || *text == nullptr || pair == nullptr) return 0;
  int separators = 0;
  int quoted = 0;
  char* name = nullptr;
  const char* p = _ui_markup_scan_token(arena, *text, end, colon, &separators, &name, &quoted);
  const auto drop = [arena](char* s) {
    if (arena == nullptr) freemem(s);
  };
  // More than one separator, as in a==b, is refused like a missing or quoted name. *text still
  // moves on past what was read.
  if (name == nullptr || name[0] == '\0' || quoted != 0 || separators > 1) {
    drop(name);
    *text = p;
    return 0;
  }
  upper_in_place(name);
  char* value = nullptr;
  if (separators == 1) {
    // Tells the scan to read a value, so that a=b=c gives the name A and the value b=c.
    int one = 1;
    int value_quoted = 0;
    p = _ui_markup_scan_token(arena, p, end, colon, &one, &value, &value_quoted);
    // An empty value is accepted just in quotes; a name with "=" and nothing behind it is refused.
    if (value == nullptr || (value[0] == '\0' && value_quoted == 0)) {
      drop(name);
      drop(value);
      *text = p;
      return 0;
    }
  } else {
    value = arena_copy(arena, "", 0);
  }
  *text = p;
  pair->name = name;
  pair->value = value;
  return 1;
}

ui_markup_node_t* _ui_markup_parse(memmgr_arena* arena, const char* text) {
  if (text == nullptr) return nullptr;
  Parser parser(arena, text);
  return parser.run();
}

ui_markup_node_t* _ui_markup_parse_wide(memmgr_arena* arena, const WCHAR* text) {
  if (text == nullptr) return nullptr;
  char* narrow = btk_wide_to_native_dup(text);
  if (narrow == nullptr) return nullptr;
  ui_markup_node_t* root = _ui_markup_parse(arena, narrow);
  freemem(narrow);
  return root;
}

void _ui_markup_free(ui_markup_node_t** node) {
  if (node == nullptr || *node == nullptr) return;
  // For an arena tree only the caller's pointer is cleared; the memory stays with the arena.
  if ((*node)->arena == nullptr) free_node(*node);
  *node = nullptr;
}
