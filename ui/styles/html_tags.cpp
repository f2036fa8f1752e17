// The HTML tag handlers: what each tag does to the rendering state and
// the display elements it makes; text runs and images by file name.
#include <cstdio>
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "html_internal.h"
#include "rtlcore/memmgr.h"
#include "uikernel/db.h"
#include "uikernel/images.h"
#include "uikernel/styles_upcalls.h"
#include "uiplatform/colors.h"
#include "uiplatform/services.h"
#include "uistyles/images.h"

namespace {

constexpr ui_color_t kVeryLightShadow = UI_COLOR_VERY_LIGHT_SHADOW;
constexpr ui_color_t kLightShadow = UI_COLOR_LIGHT_SHADOW;
constexpr ui_color_t kDarkShadow = UI_COLOR_DARK_SHADOW;
constexpr ui_color_t kLinkText = UI_COLOR_LINK_TEXT;
const char* const kMonospace = "courier new, courier";

using State = ui_html_state_t;
using Doc = ui_html_doc_t;
using Node = ui_markup_node_t;

// Neither argument may be null. The loop ends at the shorter string's terminator, and the last
// comparison is then true only if both ended together, so "CHAR" does not match "CHARSET".
bool tg_equal_ci(const char* a, const char* b) {
  for (; *a != 0 && *b != 0; ++a, ++b) {
    if (std::toupper(static_cast<unsigned char>(*a)) != std::toupper(static_cast<unsigned char>(*b))) return false;
  }
  return *a == *b;
}
bool tg_digit_first(const char* v) { return v != nullptr && v[0] >= '0' && v[0] <= '9'; }

// A number from a page, between low and high (a value beginning with a
// digit; otherwise current stays). Spans are bounded so that a page cannot
// ask the table layout for billions of grid cells (the limits browsers
// use), pixels so that the layout's sums stay within an int.
constexpr int kMaxColSpan = 1000;
constexpr int kMaxRowSpan = 65534;
// Reads the leading digits and ignores what follows them: "12px" gives 12, while null, "" and "-5"
// return current unclamped. The loop stops once n passes high, so a long digit string cannot
// overflow n: "70000" with high 65534 is clamped to 65534, and "0" with low 1 becomes 1.
int32_t tg_number(const char* v, int32_t current, int32_t low, int32_t high) {
  if (!tg_digit_first(v)) return current;
  int64_t n = 0;
  for (; *v >= '0' && *v <= '9' && n <= high; ++v) n = n * 10 + (*v - '0');
  return static_cast<int32_t>(std::clamp<int64_t>(n, low, high));
}

// Hands back the two flags that describe the layout position after the content. Fonts, colours,
// alignment and the rest stay in the copy, which is how a tag's effect ends with the tag.
void tg_back(State* caller, const State& copy) {
  caller->inline_open = copy.inline_open;
  caller->block_has_content = copy.block_has_content;
}

void tg_style_triple(Doc* e, const State* s) {
  e->style = s->p.style;
  e->style_part = s->p.style_part;
  e->style_state = s->p.style_state;
}

// The content may move *current when a child climbs to an outer container. Handlers that make an
// element therefore pass the address of a local pointer to it, so their own *current is not moved
// by their children.
int tg_content(const Node* el, State* s, Doc** current) { return _ui_html_process_children(el, s, current); }

// Handlers that only change the state copy for their content.
template <typename F>
int tg_with_copy(const Node* el, State* st, Doc** current, F change) {
  State copy = *st;
  change(copy);
  tg_content(el, &copy, current);
  // Without this, text after the closing tag would not know that the content opened a line, and a
  // single space there would be dropped by tg_text_chunk.
  tg_back(st, copy);
  return 0;
}

// The font handle is reset only when the bit is new, so B inside B keeps the font already chosen.
// The same bit goes into font_style and run_flags, so the caller must pass one that has the same
// meaning in both.
void tg_set_font_bit(State& s, uint32_t bit) {
  if ((s.p.font_style & bit) == 0) s.font = DB_HANDLE_ERROR;
  s.p.font_style |= bit;
  s.p.run_flags |= bit;
}

void tg_monospace(State& s) {
  s.p.face = kMonospace;
  s.font = DB_HANDLE_ERROR;
}

// Sizes are indexes from 0 to 14. At the ends a further step changes nothing: BIG at index 14
// clamps 15 back to 14 and keeps the font handle.
void tg_resize(State& s, int index) {
  index = std::clamp(index, 0, 14);
  if (index != s.p.size_index) s.font = DB_HANDLE_ERROR;
  s.p.size_index = index;
}

// Returns without walking the children, so the text inside SCRIPT, STYLE or TITLE makes no display
// elements.
int h_ignore(const Node*, State*, Doc**) { return 0; }
int h_bold(const Node* el, State* st, Doc** c) {
  return tg_with_copy(el, st, c, [](State& s) { tg_set_font_bit(s, UI_HTML_BOLD); });
}
int h_italic(const Node* el, State* st, Doc** c) {
  return tg_with_copy(el, st, c, [](State& s) { tg_set_font_bit(s, UI_HTML_ITALIC); });
}
int h_underline(const Node* el, State* st, Doc** c) {
  return tg_with_copy(el, st, c, [](State& s) { s.p.run_flags |= UI_HTML_UNDERLINE; });
}
int h_strike(const Node* el, State* st, Doc** c) {
  return tg_with_copy(el, st, c, [](State& s) { s.p.run_flags |= UI_HTML_STRIKE; });
}
// Replaces a superscript flag rather than adding to it, so the innermost of SUB and SUP wins. The
// font handle is reset only on entering from normal text; going from one to the other keeps it.
int h_sub(const Node* el, State* st, Doc** c) {
  return tg_with_copy(el, st, c, [](State& s) {
    if ((s.p.run_flags & (UI_HTML_SUB | UI_HTML_SUPER)) == 0) s.font = DB_HANDLE_ERROR;
    s.p.run_flags = (s.p.run_flags & ~UI_HTML_SUPER) | UI_HTML_SUB;
  });
}
int h_sup(const Node* el, State* st, Doc** c) {
  return tg_with_copy(el, st, c, [](State& s) {
    if ((s.p.run_flags & (UI_HTML_SUB | UI_HTML_SUPER)) == 0) s.font = DB_HANDLE_ERROR;
    s.p.run_flags = (s.p.run_flags & ~UI_HTML_SUB) | UI_HTML_SUPER;
  });
}
int h_span(const Node* el, State* st, Doc** c) {
  return tg_with_copy(el, st, c, [el](State& s) { _ui_html_read_style_attributes(el, &s); });
}
int h_big(const Node* el, State* st, Doc** c) {
  return tg_with_copy(el, st, c, [](State& s) { tg_resize(s, s.p.size_index + 1); });
}
int h_small(const Node* el, State* st, Doc** c) {
  return tg_with_copy(el, st, c, [](State& s) { tg_resize(s, s.p.size_index - 1); });
}
int h_nobr(const Node* el, State* st, Doc** c) {
  return tg_with_copy(el, st, c, [](State& s) { s.wrap = 0; });
}
// CODE and SAMP also turn wrapping off, whereas TT and KBD change the face alone.
int h_code(const Node* el, State* st, Doc** c) {
  return tg_with_copy(el, st, c, [](State& s) {
    s.wrap = 0;
    tg_monospace(s);
  });
}
int h_tt(const Node* el, State* st, Doc** c) {
  return tg_with_copy(el, st, c, [](State& s) { tg_monospace(s); });
}
// preformatted makes tg_text_chunk keep line feeds, and wrap at 0 makes it keep leading spaces;
// indented source text needs both.
int h_pre(const Node* el, State* st, Doc** c) {
  return tg_with_copy(el, st, c, [](State& s) {
    s.preformatted = 1;
    s.wrap = 0;
    tg_monospace(s);
  });
}

int h_font(const Node* el, State* st, Doc** c) {
  return tg_with_copy(el, st, c, [el](State& s) {
    const char* face = _ui_html_attr(el, "FACE");
    // An empty FACE, or one equal to the current face apart from case, keeps the font handle.
    // Otherwise the state borrows the attribute's pointer without copying it, so the markup node
    // must outlive the walk of its content.
    if (face != nullptr && face[0] != 0 && (s.p.face == nullptr || !tg_equal_ci(face, s.p.face))) {
      s.p.face = face;
      s.font = DB_HANDLE_ERROR;
    }
    // index goes in holding the current size and is applied only when the reader reports success,
    // so a missing or unreadable SIZE changes nothing.
    int index = s.p.size_index;
    if (_ui_html_read_font_size(_ui_html_attr(el, "SIZE"), &index) == 0) tg_resize(s, index);
    _ui_html_read_color(_ui_html_attr(el, "COLOR"), &s.p.text_color);
  });
}

// An anchor without HREF gets no underline and no link colour; it can still carry a NAME and style
// attributes.
int h_link(const Node* el, State* st, Doc** c) {
  State copy = *st;
  const char* href = _ui_html_attr(el, "HREF");
  if (href != nullptr) {
    copy.p.run_flags |= UI_HTML_UNDERLINE;
    // A link_color of -1 means that none was set, by BODY's LINK for instance, and the system's
    // link colour is used.
    copy.p.text_color = copy.p.link_color == -1 ? kLinkText : copy.p.link_color;
    copy.href = href;
  }
  const char* name = _ui_html_attr(el, "NAME");
  if (name != nullptr) copy.name = name;
  // Read after the link's own colour and underline are set, so that style attributes can override
  // them.
  _ui_html_read_style_attributes(el, &copy);
  tg_content(el, &copy, c);
  tg_back(st, copy);
  // Overrides the flag tg_back has just copied: after an anchor with no child nodes, a following
  // single space does not become a run.
  if (el->child_count == 0) st->inline_open = 0;
  return 0;
}

// The charset is the one thing that leaves the head. Other changes its content makes to the state
// end with the copy.
int h_head(const Node* el, State* st, Doc** c) {
  State copy = *st;
  tg_content(el, &copy, c);
  st->p.charset = copy.p.charset;
  return 0;
}

int tg_charset_code(const char* name) {
  int code = 37;
  // code is set again on failure, so the fallback does not depend on what the lookup left in it.
  if (_ui_html_find_charset(name, &code) != 0) code = 37;
  return code;
}

int h_meta(const Node* el, State* st, Doc**) {
  // The first charset found wins; a state that already has one ignores later META tags.
  if (st->p.charset != 0) return 0;
  // Attributes are examined as neighbouring pairs: CONTENT has to come directly after the NAME or
  // HTTP-EQUIV it belongs to. The bound i + 1 keeps next inside the array.
  for (int i = 0; i + 1 < el->attr_count; ++i) {
    const ui_markup_attr_t& a = el->attrs[i];
    const ui_markup_attr_t& next = el->attrs[i + 1];
    if (std::strcmp(next.name, "CONTENT") != 0) continue;
    if (std::strcmp(a.name, "NAME") == 0 && tg_equal_ci(a.value, "CHARSET")) {
      st->p.charset = tg_charset_code(next.value);
      return 0;
    }
    if (std::strcmp(a.name, "HTTP-EQUIV") == 0 && tg_equal_ci(a.value, "Content-Type")) {
      const std::string content = next.value;
      size_t start = 0;
      // Walks the pieces between semicolons: "text/html; charset=utf-8" gives "text/html" and then
      // " charset=utf-8". The last piece sets start to size() + 1, which ends the loop, and an
      // empty value is scanned once as an empty piece.
      while (start <= content.size()) {
        size_t semi = content.find(';', start);
        if (semi == std::string::npos) semi = content.size();
        const std::string chunk = content.substr(start, semi - start);
        start = semi + 1;
        const char* p = chunk.c_str();
        const char* end = p + chunk.size();
        int seps = 0;
        char* token = nullptr;
        int quoted = 0;
        p = _ui_markup_scan_token(nullptr, p, end, 0, &seps, &token, &quoted);
        // Decided before the token is freed, because the comparison reads it. The piece counts
        // only if its first token is CHARSET followed by exactly one separator.
        const bool is_charset = token != nullptr && tg_equal_ci(token, "CHARSET") && seps == 1;
        freemem(token);
        if (!is_charset || p == nullptr || p >= end) continue;
        token = nullptr;
        seps = 0;
        _ui_markup_scan_token(nullptr, p, end, 0, &seps, &token, &quoted);
        // A quoted value is not taken; the loop goes on to the next piece instead.
        if (token != nullptr && quoted == 0) {
          st->p.charset = tg_charset_code(token);
          freemem(token);
          return 0;
        }
        freemem(token);
      }
    }
  }
  return 0;
}

// The separators before a block: the child count before them.
int tg_separate(State* s, Doc** current) {
  // Taken before anything is added, so that a caller whose block turns out empty can remove the
  // separators too. With 3 children already there, removal starts at index 3.
  const int before = static_cast<int>((*current)->children.size());
  if (s->block_has_content != 0) {
    _ui_html_add_line_end(s, current);
    _ui_html_add_paragraph_gap(s, current);
  }
  return before;
}

// Lists, definition lists and quotations.
int tg_block_pattern(const Node* el, State* st, Doc** current, int kind, Doc** made) {
  if (_ui_html_is_block_container(*current) == 0) return 0;
  // Kept apart from *current, which is passed on by address and may have changed by the time the
  // children are removed below.
  Doc* container = *current;
  const int before = tg_separate(st, current);
  Doc* block = _ui_html_new_element(current, kind);
  if (made != nullptr) *made = block;
  Doc* inner = block;
  // The content works on the caller's own state, not a copy, so changes made directly to it remain
  // after the block.
  tg_content(el, st, &inner);
  // An empty block goes together with its separators: everything from index before to the end of
  // the container is removed, and no gap follows.
  if (block->children.empty()) {
    _ui_html_remove_children(container, before, static_cast<int>(container->children.size()) - before);
    return 0;
  }
  if (st->block_has_content != 0) {
    _ui_html_add_line_end(st, current);
    _ui_html_add_paragraph_gap(st, current);
  }
  return 0;
}

int h_list(const Node* el, State* st, Doc** c) {
  if (_ui_html_is_block_container(*c) == 0) return 0;
  State copy = *st;
  // The list starts with no line open, so a single space before its first item makes no text run.
  copy.inline_open = 0;
  // The list's own data is set before its content is handed on.
  Doc* container = *c;
  const int before = tg_separate(&copy, c);
  Doc* list = _ui_html_new_element(c, UI_HTML_LIST);
  list->text_color = copy.p.text_color;
  list->list().marker_type = 0;
  // TYPE must be read before the content is walked, because h_item copies the list's marker type
  // into its items as they are made.
  _ui_html_read_list_type(_ui_html_attr(el, "TYPE"), &list->list().marker_type);
  Doc* inner = list;
  tg_content(el, &copy, &inner);
  // Cleared again after the content, so that tg_back tells the caller that no line is open after
  // the list.
  copy.inline_open = 0;
  if (list->children.empty()) {
    _ui_html_remove_children(container, before, static_cast<int>(container->children.size()) - before);
  } else if (copy.block_has_content != 0) {
    _ui_html_add_line_end(&copy, c);
    _ui_html_add_paragraph_gap(&copy, c);
  }
  tg_back(st, copy);
  return 0;
}

int h_item(const Node* el, State* st, Doc** c) {
  // Moves *c to the container that can hold an item, closing whatever was open inside it. With no
  // such container the LI is dropped along with its content.
  if (_ui_html_find_container(c, UI_HTML_ITEM) != 0) return 0;
  Doc* list = *c;
  Doc* item = _ui_html_new_element(c, UI_HTML_ITEM);
  tg_style_triple(item, st);
  item->text_color = st->p.text_color;
  item->font = _ui_html_font(st);
  // The item starts with the list's marker. Its own TYPE changes this item alone, since the list's
  // value is left as it was.
  item->list().marker_type = list->list().marker_type;
  _ui_html_read_list_type(_ui_html_attr(el, "TYPE"), &item->list().marker_type);
  // The count lives in the list and is raised before use, so the first item is number 1.
  item->list().item_number = ++list->list().item_count;
  // Added through c and not inner, and before the item's content is walked, so the line end
  // belongs beside the item rather than inside it.
  _ui_html_add_line_end(st, c);
  State copy = *st;
  copy.inline_open = 0;
  // The item's content starts as if nothing came before it, so a block that opens the item adds no
  // line end or gap above itself.
  copy.block_has_content = 0;
  Doc* inner = item;
  tg_content(el, &copy, &inner);
  st->inline_open = 0;
  return 0;
}

int h_dlist(const Node* el, State* st, Doc** c) { return tg_block_pattern(el, st, c, UI_HTML_DLIST, nullptr); }
int h_quote(const Node* el, State* st, Doc** c) { return tg_block_pattern(el, st, c, UI_HTML_QUOTE, nullptr); }

// Terms and descriptions need a container that accepts them, otherwise they and their content are
// dropped. The open-line flag is cleared on both sides so that neither inherits a line from its
// neighbour.
int tg_term(const Node* el, State* st, Doc** c, int kind) {
  if (_ui_html_find_container(c, kind) != 0) return 0;
  st->inline_open = 0;
  Doc* inner = _ui_html_new_element(c, kind);
  tg_content(el, st, &inner);
  st->inline_open = 0;
  return 0;
}
int h_term(const Node* el, State* st, Doc** c) { return tg_term(el, st, c, UI_HTML_TERM); }
int h_desc(const Node* el, State* st, Doc** c) { return tg_term(el, st, c, UI_HTML_DESC); }

int h_br(const Node* el, State* st, Doc** c) {
  // A line break is accepted directly inside a list as well as in block containers. The null test
  // must stay ahead of the read of kind.
  if (_ui_html_is_block_container(*c) == 0 && (*c == nullptr || (*c)->kind != UI_HTML_LIST)) return 0;
  State copy = *st;
  _ui_html_read_style_attributes(el, &copy);
  Doc* br = _ui_html_new_element(c, UI_HTML_LINE_BREAK);
  tg_style_triple(br, &copy);
  br->font = _ui_html_font(&copy);
  // The presence of CLEAR is what counts, not its value: LEFT and ALL both give 4.
  br->float_side = _ui_html_attr(el, "CLEAR") != nullptr ? 4 : -1;
  st->inline_open = 0;
  return 0;
}

int h_rule(const Node* el, State* st, Doc** c) {
  if (_ui_html_is_block_container(*c) == 0) return 0;
  if (st->block_has_content != 0) _ui_html_add_line_end(st, c);
  Doc* hr = _ui_html_new_element(c, UI_HTML_RULE);
  ui_html_rule_t& rule = hr->rule();
  tg_style_triple(hr, st);
  hr->font = _ui_html_font(st);
  rule.rule_color = kDarkShadow;
  rule.size = 2;
  rule.shaded = 1;
  const char* size = _ui_html_attr(el, "SIZE");
  // A SIZE that is missing or does not begin with a digit keeps the default of 2.
  rule.size = tg_number(size, rule.size, 0, UI_HTML_MAX_PIXELS);
  if (_ui_html_attr(el, "NOSHADE") != nullptr) rule.shaded = 0;
  // Giving a readable colour turns shading off, just as NOSHADE does.
  if (_ui_html_read_color(_ui_html_attr(el, "COLOR"), &rule.rule_color) == 0) rule.shaded = 0;
  // A rule of size 0 stays 0 and is not passed to the scaling.
  if (rule.size >= 1) rule.size = _ui_html_scaled(rule.size, st->p.scale);
  _ui_html_copy_element_strings(hr, st);
  st->inline_open = 0;
  st->block_has_content = 1;
  return 0;
}

}  // namespace

int _ui_html_paragraph(const Node* el, State* st, Doc** current) {
  // Paragraphs do not nest: a new one climbs out of the open ones first, and *current stays at the
  // outer container even if -1 is returned. The result is 0 for a paragraph with content and -1
  // otherwise, which tg_separated_paragraph uses to decide whether to take back its separators.
  while (*current != nullptr && (*current)->kind == UI_HTML_PARAGRAPH && (*current)->parent != nullptr) {
    *current = (*current)->parent;
  }
  if (_ui_html_can_contain(*current, UI_HTML_PARAGRAPH) == 0) return -1;
  Doc* container = *current;
  Doc* p = _ui_html_new_element(current, UI_HTML_PARAGRAPH);
  p->align = st->align;
  Doc* inner = p;
  tg_content(el, st, &inner);
  st->inline_open = 0;
  st->block_has_content = 1;
  if (p->children.empty()) {
    // Content may have climbed out and added after it.
    for (int i = static_cast<int>(container->children.size()) - 1; i >= 0; --i) {
      if (container->children[i] == p) {
        _ui_html_remove_children(container, i, 1);
        break;
      }
    }
    return -1;
  }
  // Content that moved out of the paragraph takes the caller along, so what follows is added where
  // that content ended and not back in the old container.
  if (inner != p) *current = inner;
  return 0;
}

namespace {

// A paragraph with separators before and, when its content left the
// block non-empty, a gap after; an empty one leaves nothing.
int tg_separated_paragraph(const Node* el, State* caller, State* copy, Doc** c) {
  Doc* container = *c;
  const int before = static_cast<int>(container->children.size());
  if (caller->block_has_content != 0) {
    _ui_html_add_line_end(copy, c);
    _ui_html_add_paragraph_gap(copy, c);
  }
  // Two counts are kept: before marks where the separators start, with_separators where they end.
  // If they are 3 and 5, an empty paragraph leads to children 3 and 4 being removed.
  const int with_separators = static_cast<int>(container->children.size());
  // The separators are already made, so a block at the start of the paragraph's content must not
  // add them a second time.
  copy->block_has_content = 0;
  const int made = _ui_html_paragraph(el, copy, c);
  if (made != 0) {
    // Only the separators are left of it, unless content climbed out.
    if (*c == container && static_cast<int>(container->children.size()) == with_separators) {
      _ui_html_remove_children(container, before, with_separators - before);
    }
    return -1;
  }
  // The gap is added only if the paragraph is the single new child and *c did not move; otherwise
  // something already follows it. It is made with the caller's state, so a heading's large font
  // does not shape it.
  if (*c == container && static_cast<int>(container->children.size()) == with_separators + 1 &&
      copy->block_has_content != 0) {
    _ui_html_add_paragraph_gap(caller, c);
  }
  return 0;
}

int h_paragraph(const Node* el, State* st, Doc** c) {
  State copy = *st;
  _ui_html_read_style_attributes(el, &copy);
  _ui_html_read_align(_ui_html_attr(el, "ALIGN"), &copy.align);
  // In a container that is still empty no paragraph element is made; the content goes straight in,
  // with ALIGN applied through the copy. This way P as the first thing in a table cell adds no
  // separators above the text.
  if (*c != nullptr && (*c)->children.empty()) {
    tg_content(el, &copy, c);
    tg_back(st, copy);
    return 0;
  }
  if (_ui_html_is_block_container(*c) == 0) return 0;
  tg_separated_paragraph(el, st, &copy, c);
  st->inline_open = copy.inline_open;
  // Later blocks test this flag before adding their line end and gap, so 0 makes the next one add
  // none of its own.
  st->block_has_content = 0;
  return 0;
}

int h_center(const Node* el, State* st, Doc** c) {
  if (_ui_html_is_block_container(*c) == 0) return 0;
  State copy = *st;
  // Unlike P, CENTER adds a line end and no paragraph gap.
  if (copy.block_has_content != 0) _ui_html_add_line_end(&copy, c);
  copy.align = 2;
  _ui_html_paragraph(el, &copy, c);
  tg_back(st, copy);
  return 0;
}

int tg_heading(const Node* el, State* st, Doc** c, int size_index) {
  State h = *st;
  // Heading sizes are absolute, so an H1 inside BIG still gets index 12. tg_resize drops the font
  // handle if the size differs, and the test below does so if the text was not yet bold.
  tg_resize(h, size_index);
  if ((h.p.font_style & UI_HTML_FONT_BOLD) == 0) h.font = DB_HANDLE_ERROR;
  h.p.font_style |= UI_HTML_FONT_BOLD;
  h.p.run_flags |= UI_HTML_BOLD;
  if (_ui_html_is_block_container(*c) == 0) return 0;
  _ui_html_read_align(_ui_html_attr(el, "ALIGN"), &h.align);
  tg_separated_paragraph(el, st, &h, c);
  tg_back(st, h);
  return 0;
}
int h_h1(const Node* el, State* st, Doc** c) { return tg_heading(el, st, c, 12); }
int h_h2(const Node* el, State* st, Doc** c) { return tg_heading(el, st, c, 10); }
int h_h3(const Node* el, State* st, Doc** c) { return tg_heading(el, st, c, 8); }
int h_h4(const Node* el, State* st, Doc** c) { return tg_heading(el, st, c, 7); }
int h_h5(const Node* el, State* st, Doc** c) { return tg_heading(el, st, c, 6); }
int h_h6(const Node* el, State* st, Doc** c) { return tg_heading(el, st, c, 4); }

void tg_read_margin(const Node* el, const char* name, int32_t* margin) {
  const char* v = _ui_html_attr(el, name);
  *margin = tg_number(v, *margin, 0, UI_HTML_MAX_PIXELS);
}

int h_body(const Node* el, State* st, Doc** c) {
  Doc* doc = nullptr;
  // BODY makes the document if there is none and fills in one that exists. Anywhere else the tag
  // is ignored together with its content.
  if (*c == nullptr) {
    doc = _ui_html_new_element(c, UI_HTML_DOCUMENT);
  } else if ((*c)->kind == UI_HTML_DOCUMENT) {
    doc = *c;
  } else {
    return 0;
  }
  ui_html_page_t& page = doc->page();
  State copy = *st;
  page.bg_image = DB_HANDLE_ERROR;
  page.fixed = 0;
  for (int32_t& m : page.margin) m = 10;
  // Read before BGCOLOR, TEXT and LINK, so those attributes win where both set the same colour.
  _ui_html_read_style_attributes(el, &copy);
  _ui_html_read_color(_ui_html_attr(el, "BGCOLOR"), &copy.p.background);
  _ui_html_read_color(_ui_html_attr(el, "TEXT"), &copy.p.text_color);
  _ui_html_read_color(_ui_html_attr(el, "LINK"), &copy.p.link_color);
  const char* bg = _ui_html_attr(el, "BACKGROUND");
  if (bg != nullptr) page.bg_image = _ui_html_load_image(copy.p.image_dir, bg, copy.p.image_load_flag);
  const char* props = _ui_html_attr(el, "BGPROPERTIES");
  if (props != nullptr && tg_equal_ci(props, "FIXED")) page.fixed = 1;
  // The margins are indexed 0 left, 1 top, 2 right, 3 bottom. A missing or non-numeric attribute
  // keeps the default of 10.
  tg_read_margin(el, "LEFTMARGIN", &page.margin[0]);
  tg_read_margin(el, "TOPMARGIN", &page.margin[1]);
  tg_read_margin(el, "RIGHTMARGIN", &page.margin[2]);
  tg_read_margin(el, "BOTTOMMARGIN", &page.margin[3]);
  doc->text_color = copy.p.text_color;
  page.link_color = copy.p.link_color;
  if (copy.p.background != -1) doc->background = copy.p.background;
  // The document now holds the background. Left in the state, it would be copied into every text
  // run and image that sets no colour of its own.
  copy.p.background = -1;
  copy.inline_open = 0;
  Doc* inner = doc;
  tg_content(el, &copy, &inner);
  page.scaled_bg_image = _ui_html_scaled_image(page.bg_image, &copy);
  // Margins are kept in unscaled pixels up to here and scaled once, defaults included.
  for (int32_t& m : page.margin) m = _ui_html_scaled(m, copy.p.scale);
  st->inline_open = 0;
  st->block_has_content = 1;
  return 0;
}

int h_image(const Node* el, State* st, Doc** c) {
  if (_ui_html_is_block_container(*c) == 0) return 0;
  State copy = *st;
  // Images start from their own default vertical alignment, not that of the surrounding text;
  // style attributes and then ALIGN may change it.
  copy.valign = copy.p.image_valign;
  _ui_html_read_style_attributes(el, &copy);
  Doc* img = _ui_html_new_element(c, UI_HTML_IMAGE);
  ui_html_picture_t& pic = img->picture();
  tg_style_triple(img, &copy);
  img->text_color = copy.p.text_color;
  img->background = copy.p.background;
  img->run_flags = copy.p.run_flags;
  img->align = -1;
  img->valign = copy.valign;
  const char* src = _ui_html_attr(el, "SRC");
  if (src != nullptr) pic.image = _ui_html_load_image(copy.p.image_dir, src, copy.p.image_load_flag);
  // The one ALIGN attribute is offered to both readers, because it can name a horizontal side or a
  // vertical position. A value that the horizontal reader does not take leaves align at -1, which
  // also becomes float_side.
  const char* align = _ui_html_attr(el, "ALIGN");
  _ui_html_read_align(align, &img->align);
  _ui_html_read_valign(align, &img->valign);
  const bool has_w = _ui_html_read_length(_ui_html_attr(el, "WIDTH"), &pic.img_width) == 0;
  const bool has_h = _ui_html_read_length(_ui_html_attr(el, "HEIGHT"), &pic.img_height) == 0;
  _ui_html_read_length(_ui_html_attr(el, "HSPACE"), &pic.hspace);
  _ui_html_read_length(_ui_html_attr(el, "VSPACE"), &pic.vspace);
  pic.hspace = std::max(0, pic.hspace);
  pic.vspace = std::max(0, pic.vspace);
  // The natural size fills in just the missing dimension, without keeping proportions: WIDTH=50 on
  // a 200 by 100 image gives 50 by 100.
  if (pic.image != DB_HANDLE_ERROR && (!has_w || !has_h)) {
    // A missing file is painted as the placeholder, so it takes its size.
    int w = 0, h = 0;
    const DBHandle natural =
        (_ui_krn_image_flags(pic.image) & UI_IMAGE_MISSING) == 0 ? pic.image : _ui_html_missing_image();
    if (natural != DB_HANDLE_ERROR) _ui_krn_image_get_info(natural, &w, &h, nullptr, nullptr, nullptr);
    if (!has_w) pic.img_width = w;
    if (!has_h) pic.img_height = h;
  }
  img->float_side = img->align;
  img->block = 0;
  img->line_align = img->valign;
  _ui_html_copy_element_strings(img, &copy);
  // Scaled after the natural size is filled in, so that given and natural dimensions are treated
  // alike.
  pic.img_width = _ui_html_scaled(pic.img_width, copy.p.scale);
  pic.img_height = _ui_html_scaled(pic.img_height, copy.p.scale);
  pic.hspace = _ui_html_scaled(pic.hspace, copy.p.scale);
  pic.vspace = _ui_html_scaled(pic.vspace, copy.p.scale);
  // An image counts as something on the line, so a single space after it is kept.
  st->inline_open = 1;
  st->block_has_content = 1;
  return 0;
}

// Lightness on the 0 to 240 scale of the HLS model.
int tg_lightness(ui_color_t colour) {
  // COLORREF holds red in its low byte. The sum of the highest and lowest channel runs from 0 to
  // 510, and adding 255 rounds to the nearest step: white gives 240, pure red (61200 + 255) / 510
  // = 120, black 0.
  const COLORREF rgb = _ui_color_to_rgb(colour);
  const int r = rgb & 0xFF, g = (rgb >> 8) & 0xFF, b = (rgb >> 16) & 0xFF;
  const int hi = std::max({r, g, b}), lo = std::min({r, g, b});
  return ((hi + lo) * 240 + 255) / 510;
}

// The general colour comes first so that the two specific ones can override it. Attributes that
// are absent leave the values passed in, which is how rows and cells keep the colours of the level
// above.
void tg_border_colours(const Node* el, ui_color_t* dark, ui_color_t* light) {
  ui_color_t both = 0;
  if (_ui_html_read_color(_ui_html_attr(el, "BORDERCOLOR"), &both) == 0) *dark = *light = both;
  _ui_html_read_color(_ui_html_attr(el, "BORDERCOLORDARK"), dark);
  _ui_html_read_color(_ui_html_attr(el, "BORDERCOLORLIGHT"), light);
}

int h_table(const Node* el, State* st, Doc** c) {
  if (_ui_html_is_block_container(*c) == 0) return 0;
  if (st->block_has_content != 0) _ui_html_add_line_end(st, c);
  State copy = *st;
  _ui_html_read_style_attributes(el, &copy);
  int align = -1;
  _ui_html_read_align(_ui_html_attr(el, "ALIGN"), &align);
  Doc* holder = *c;
  // A centred table is put in a paragraph of its own with align 2. The table is added through
  // holder, so *c does not move into that paragraph.
  if (align == 2) {
    holder = _ui_html_new_element(c, UI_HTML_PARAGRAPH);
    holder->align = 2;
  }
  Doc* t = _ui_html_new_element(&holder, UI_HTML_TABLE);
  ui_html_grid_t& g = t->grid();
  if (align == 0 || align == 1) {
    t->float_side = align;
    t->block = 0;
  }
  g.dark = kDarkShadow;
  g.light = kLightShadow;
  // On a background no lighter than the light shadow colour, the light edge would hardly show, so
  // a lighter one is used. Border colour attributes are read afterwards and still win.
  if (_ui_html_read_color(_ui_html_attr(el, "BGCOLOR"), &copy.p.background) == 0 && g.light == kLightShadow &&
      tg_lightness(kLightShadow) >= tg_lightness(copy.p.background)) {
    g.light = kVeryLightShadow;
  }
  tg_border_colours(el, &g.dark, &g.light);
  const char* border = _ui_html_attr(el, "BORDER");
  // A BORDER with an empty value means 1, BORDER=5 means 5, and a value that does not begin with a
  // digit means 0.
  if (border != nullptr) g.border = border[0] == 0 ? 1 : tg_number(border, 0, 0, UI_HTML_MAX_PIXELS);
  const char* spacing = _ui_html_attr(el, "CELLSPACING");
  const char* padding = _ui_html_attr(el, "CELLPADDING");
  g.spacing = tg_number(spacing, 2, 0, UI_HTML_MAX_PIXELS);
  g.padding = tg_number(padding, 1, 0, UI_HTML_MAX_PIXELS);
  _ui_html_read_length(_ui_html_attr(el, "WIDTH"), &g.box_width);
  _ui_html_read_length(_ui_html_attr(el, "HEIGHT"), &g.box_height);
  // This becomes the border of the cells, by way of the rows: BORDER=5 gives an outer frame of 5
  // and cell borders of 1.
  g.rule_width = g.border > 0 ? 1 : 0;
  t->background = copy.p.background;
  State content = copy;
  content.p.background = -1;
  content.inline_open = 0;
  // Here -1 means not set. tg_cell turns it into its own defaults unless a row or cell says
  // otherwise, so alignment outside the table does not reach into the cells.
  content.align = -1;
  content.valign = -1;
  Doc* inner = t;
  tg_content(el, &content, &inner);
  const int scale = copy.p.scale;
  // Must stay after the content. Rows copy these values unscaled and scale their own copies; if
  // padding 4 were scaled to 6 first at 150 percent, the rows would scale it again to 9.
  for (int32_t* v : {&g.border, &g.rule_width, &g.spacing, &g.padding, &g.box_width, &g.box_height}) {
    *v = _ui_html_scaled(*v, scale);
  }
  st->inline_open = content.inline_open;
  st->block_has_content = 1;
  return 0;
}

int h_row(const Node* el, State* st, Doc** c) {
  if (_ui_html_find_container(c, UI_HTML_ROW) != 0) return 0;
  Doc* table = *c;
  Doc* row = _ui_html_new_element(c, UI_HTML_ROW);
  ui_html_grid_t& g = row->grid();
  // A reference to the table's own data, which still holds unscaled values while its rows are
  // being made.
  const ui_html_grid_t& above = table->grid();
  row->block = 0;
  g.dark = above.dark;
  g.light = above.light;
  g.rule_width = above.rule_width;
  g.spacing = above.spacing;
  g.padding = above.padding;
  State copy = *st;
  _ui_html_read_style_attributes(el, &copy);
  _ui_html_read_color(_ui_html_attr(el, "BGCOLOR"), &copy.p.background);
  tg_border_colours(el, &g.dark, &g.light);
  _ui_html_read_align(_ui_html_attr(el, "ALIGN"), &copy.align);
  _ui_html_read_valign(_ui_html_attr(el, "VALIGN"), &copy.valign);
  row->background = copy.p.background;
  copy.inline_open = 0;
  Doc* inner = row;
  tg_content(el, &copy, &inner);
  const int scale = copy.p.scale;
  // Done after the cells are made, for the same reason as in h_table: cells copy rule_width and
  // padding from here and scale them themselves.
  for (int32_t* v : {&g.rule_width, &g.spacing, &g.padding}) *v = _ui_html_scaled(*v, scale);
  st->inline_open = 0;
  st->block_has_content = 0;
  return 0;
}

int tg_cell(const Node* el, State* st, Doc** c, int default_align) {
  if (_ui_html_find_container(c, UI_HTML_CELL) != 0) return 0;
  Doc* row = *c;
  State copy = *st;
  if (copy.align == -1) copy.align = 0;
  if (copy.valign == -1) copy.valign = 2;
  // A TH is centred even if its row has an ALIGN. The cell's own style and ALIGN are read later
  // and override this.
  if (default_align >= 0) copy.align = default_align;
  Doc* cell = _ui_html_new_element(c, UI_HTML_CELL);
  ui_html_grid_t& g = cell->grid();
  const ui_html_grid_t& in_row = row->grid();
  cell->block = 0;
  g.dark = in_row.dark;
  g.light = in_row.light;
  // The cell's border is the row's rule width, not the width of the table's outer border.
  g.border = in_row.rule_width;
  g.padding = in_row.padding;
  _ui_html_read_style_attributes(el, &copy);
  _ui_html_read_color(_ui_html_attr(el, "BGCOLOR"), &copy.p.background);
  const char* bg = _ui_html_attr(el, "BACKGROUND");
  if (bg != nullptr) g.bg_image = _ui_html_load_image(copy.p.image_dir, bg, copy.p.image_load_flag);
  tg_border_colours(el, &g.dark, &g.light);
  _ui_html_read_align(_ui_html_attr(el, "ALIGN"), &copy.align);
  _ui_html_read_valign(_ui_html_attr(el, "VALIGN"), &copy.valign);
  if (_ui_html_attr(el, "NOWRAP") != nullptr) copy.wrap = 0;
  cell->wrap = copy.wrap;
  // The single | makes both reads run. With || a cell that has a WIDTH would never have its HEIGHT
  // read.
  const bool sized = (_ui_html_read_length(_ui_html_attr(el, "WIDTH"), &g.box_width) == 0) |
                     (_ui_html_read_length(_ui_html_attr(el, "HEIGHT"), &g.box_height) == 0);
  const char* rs = _ui_html_attr(el, "ROWSPAN");
  const char* cs = _ui_html_attr(el, "COLSPAN");
  // The lower bound turns a span of 0 into 1, so a cell covers at least one row and one column.
  g.row_span = tg_number(rs, g.row_span, 1, kMaxRowSpan);
  g.col_span = tg_number(cs, g.col_span, 1, kMaxColSpan);
  cell->background = copy.p.background;
  cell->align = copy.align;
  cell->valign = copy.valign;
  State content = copy;
  content.p.background = -1;
  content.inline_open = 0;
  content.block_has_content = 1;
  Doc* inner = cell;
  tg_content(el, &content, &inner);
  st->inline_open = 0;
  st->block_has_content = 0;
  // An empty cell is dropped unless WIDTH or HEIGHT was read, since a sized empty cell can serve
  // to hold space. The scaled background is made after this test, so a dropped cell creates none.
  if (cell->children.empty() && !sized) {
    _ui_html_remove_children(row, static_cast<int>(row->children.size()) - 1, 1);
    return 0;
  }
  const int scale = copy.p.scale;
  g.scaled_bg_image = _ui_html_scaled_image(g.bg_image, &copy);
  g.border = _ui_html_scaled(g.border, scale);
  g.padding = _ui_html_scaled(g.padding, scale);
  const int extra = 2 * g.border + 2 * g.padding;
  if (g.box_width > 0) g.box_width = _ui_html_scaled(g.box_width + extra, scale);
  if (g.box_height > 0) g.box_height = _ui_html_scaled(g.box_height + extra, scale);
  return 0;
}
int h_td(const Node* el, State* st, Doc** c) { return tg_cell(el, st, c, -1); }
int h_th(const Node* el, State* st, Doc** c) { return tg_cell(el, st, c, 2); }

struct tg_Row {
  const char* name;
  ui_html_handler_t handler;
};

// Sorted by name for the binary search.
const tg_Row kTags[53] = {
    {"A", h_link},         {"B", h_bold},        {"BIG", h_big},       {"BLOCKQUOTE", h_quote},
    {"BODY", h_body},      {"BR", h_br},         {"CENTER", h_center}, {"CITE", h_italic},
    {"CODE", h_code},      {"DD", h_desc},       {"DIV", h_paragraph}, {"DL", h_dlist},
    {"DT", h_term},        {"EM", h_italic},     {"FONT", h_font},     {"H1", h_h1},
    {"H2", h_h2},          {"H3", h_h3},         {"H4", h_h4},         {"H5", h_h5},
    {"H6", h_h6},          {"HEAD", h_head},     {"HR", h_rule},       {"I", h_italic},
    {"IMG", h_image},      {"KBD", h_tt},        {"LI", h_item},       {"META", h_meta},
    {"NOBR", h_nobr},      {"OL", h_list},       {"OPTION", h_ignore}, {"P", h_paragraph},
    {"PRE", h_pre},        {"S", h_strike},      {"SAMP", h_code},     {"SCRIPT", h_ignore},
    {"SELECT", h_ignore},  {"SMALL", h_small},   {"SPAN", h_span},     {"STRIKE", h_strike},
    {"STRONG", h_bold},    {"STYLE", h_ignore},  {"SUB", h_sub},       {"SUP", h_sup},
    {"TABLE", h_table},    {"TD", h_td},         {"TH", h_th},         {"TITLE", h_ignore},
    {"TR", h_row},         {"TT", h_tt},         {"U", h_underline},   {"UL", h_list},
    {"VAR", h_italic},
};

bool tg_space(char ch) { return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\f'; }

void tg_text_chunk(const std::string& chunk, State* st, Doc** c) {
  Doc* container = *c;
  const bool single_space = chunk.size() == 1 && tg_space(chunk[0]);
  // Drops the white space between tags: a lone space counts only after something on an open line,
  // as between two bold words.
  if (single_space && (container->children.empty() || st->inline_open == 0)) return;
  size_t start = 0;
  if (st->wrap != 0) {
    const Doc* last = container->children.empty() ? nullptr : container->children.back();
    // Leading white space goes at the start of a container and after a block or a float, but stays
    // after an inline run: " two" following "one" keeps its space. With wrapping off it is kept in
    // both cases.
    if (last == nullptr || last->block != 0 || last->float_side != -1) {
      while (start < chunk.size() && tg_space(chunk[start])) ++start;
    }
  }
  if (start >= chunk.size()) return;
  WCHAR* wide = _ui_html_text_to_wide(st, chunk.c_str() + start);
  if (wide == nullptr) return;
  WCHAR* decoded = nullptr;
  if (st->preformatted != 0) {
    // Each line is decoded on its own, so that its line feed is kept.
    std::u16string lines;
    const WCHAR* at = wide;
    for (;;) {
      const WCHAR* feed = at;
      while (*feed != 0 && *feed != u'\n') ++feed;
      const std::u16string line(at, feed);
      WCHAR* piece = _ui_html_decode_text(line.c_str());
      if (piece != nullptr) lines += piece;
      // The decoder may return its argument unchanged. That memory belongs to line, so a piece is
      // freed only if it is a different pointer.
      if (piece != line.c_str()) freemem(piece);
      if (*feed == 0) break;
      lines += u'\n';
      at = feed + 1;
    }
    // Allocated with getmem because decoded is released with freemem below, the same as a decoder
    // result. The extra element holds the terminator.
    decoded = static_cast<WCHAR*>(getmem((lines.size() + 1) * sizeof(WCHAR)));
    if (decoded != nullptr) std::memcpy(decoded, lines.c_str(), (lines.size() + 1) * sizeof(WCHAR));
  } else {
    decoded = _ui_html_decode_text(wide);
  }
  if (decoded != nullptr && decoded[0] != 0) {
    Doc* run = _ui_html_new_element(c, UI_HTML_TEXT);
    run->block = 0;
    tg_style_triple(run, st);
    run->text_color = st->p.text_color;
    run->background = st->p.background;
    run->font = _ui_html_font(st);
    run->run_flags = st->p.run_flags;
    // The division is in whole numbers, so a document at 150 percent passes 1. The minimum of 1
    // keeps underlines visible at scales below 100.
    run->run().line_thickness = std::max(1, _ui_scale(st->p.scale / 100));
    run->run().text = decoded;
    run->run().preformatted = st->preformatted != 0 ? 1 : 0;
    run->wrap = st->wrap;
    _ui_html_copy_element_strings(run, st);
    // After a lone space the line counts as closed, so a second lone space in the next text node
    // is dropped.
    st->inline_open = single_space ? 0 : 1;
    st->block_has_content = 1;
  }
  // decoded may be the same buffer as wide and must then be freed once. Both are gone after this,
  // so the run must hold its own copy of the text by now.
  if (decoded != wide) freemem(decoded);
  freemem(wide);
}

}  // namespace

// Matching is exact, so names must arrive in upper case; an unknown one gives nullptr. A new tag
// has to go in strcmp order, where digits come before letters (H6 before HEAD), and the count 53
// has to change both here and in the table.
ui_html_handler_t _ui_html_find_handler(const char* name) {
  const tg_Row* end = kTags + 53;
  const tg_Row* it =
      std::lower_bound(kTags, end, name, [](const tg_Row& r, const char* n) { return std::strcmp(r.name, n) < 0; });
  return it != end && std::strcmp(it->name, name) == 0 ? it->handler : nullptr;
}

int _ui_html_text(const Node* text, State* st, Doc** c) {
  // A text node carries its text in name.
  if (_ui_html_is_block_container(*c) == 0 || text->name == nullptr) return 0;
  const std::string all = text->name;
  if (st->preformatted == 0) {
    tg_text_chunk(all, st, c);
    return 0;
  }
  // The lines are one run, each line feed ending a line of it; the one that
  // ends the text ends no line.
  const size_t end = !all.empty() && all.back() == '\n' ? all.size() - 1 : all.size();
  tg_text_chunk(all.substr(0, end), st, c);
  // A last line that is empty, or a single space, leaves the line open to
  // nothing, as a line feed does.
  const size_t lf = all.rfind('\n', end == 0 ? 0 : end - 1);
  // With "ab\n\n" end is 3 and the last inner line feed is at 2, so nothing follows it and the
  // line is closed; "ab\n " closes it through the single space. For "ab\n" no line feed remains
  // before end and the line stays open.
  if (lf != std::string::npos && lf < end && (end - lf - 1 == 0 || (end - lf - 1 == 1 && tg_space(all[end - 1]))))
    st->inline_open = 0;
  return 0;
}

DBHandle _ui_html_load_image(const char* dir, const char* name, int load_flag) {
  if (name == nullptr) return DB_HANDLE_ERROR;
  // The directory is put in front of relative names only; a name beginning with '/' is used as it
  // is.
  std::string path = dir != nullptr && dir[0] != 0 && name[0] != '/' ? std::string(dir) + "/" + name : name;
  if (path.find('%') != std::string::npos) {
    std::string out;
    for (size_t i = 0; i < path.size(); ++i) {
      // Both digits must lie inside the string, so "%" or "%4" at the end, like "%G1", is copied
      // unchanged. "a%20b.gif" becomes "a b.gif". Output is not scanned again: "%2541" gives
      // "%41". The directory part is decoded along with the name.
      if (path[i] == '%' && i + 2 < path.size() + 0 && std::isxdigit(static_cast<unsigned char>(path[i + 1])) &&
          std::isxdigit(static_cast<unsigned char>(path[i + 2]))) {
        const int byte = std::stoi(path.substr(i + 1, 2), nullptr, 16);
        if (byte != 0) {  // a decoded NUL would cut the name short
          out += static_cast<char>(byte);
          i += 2;
          continue;
        }
      }
      out += path[i];
    }
    path = out;
  }
  // Loading and lookup must use the same decoded path, because the handle is found by name
  // afterwards.
  _ui_image_load(path.c_str(), load_flag);
  return _ui_krn_image_find(path.c_str());
}

DBHandle _ui_html_missing_image() {
  static constexpr char kName[] = "UI HTML Image";
  const DBHandle kept = _ui_krn_image_find(kName);
  // The placeholder is built once and then found by its name; it is built again if the entry found
  // is itself marked missing.
  if (kept != DB_HANDLE_ERROR && (_ui_krn_image_flags(kept) & UI_IMAGE_MISSING) == 0) return kept;
  ui_image_ref_t file = _ui_image_ref("UI file image");
  if (_ui_image_resolve_unscaled(&file) != 0 || file.width <= 0 || file.height <= 0 || file.pixels == nullptr) {
    return DB_HANDLE_ERROR;
  }
  // A frame dark at the top and left, light at the right and bottom, with
  // two transparent columns beyond it; colour indexes, 255 transparent.
  constexpr uint8_t kDark = 18, kLight = 17;
  // For a 16 by 16 icon the image is 20 by 20: the icon covers columns 1 to 16 and rows 2 to 17,
  // the right edge is column 17, columns 18 and 19 stay transparent, and the bottom edge is row
  // 19.
  const int w = file.width + 4, h = file.height + 4;
  std::vector<uint8_t> px(static_cast<size_t>(w) * h, 255);
  const auto at = [&](int x, int y) -> uint8_t& { return px[static_cast<size_t>(y) * w + x]; };
  for (int x = 0; x < w - 3; ++x) at(x, 0) = kDark;
  for (int y = 0; y < h; ++y) at(0, y) = kDark;
  for (int y = 0; y < h; ++y) at(w - 3, y) = kLight;
  // Drawn after the dark left edge, so the bottom left corner ends up light.
  for (int x = 0; x < w - 2; ++x) at(x, h - 1) = kLight;
  const ui_image_desc_t frame{0x17, w, h, 8, -1, -1, px.data()};
  if (_ui_image_make(kName, &frame, nullptr) != 0) return DB_HANDLE_ERROR;
  // The frame is made with 8 bits per pixel. Its depth is raised before the paste, so that a
  // deeper icon goes into an image of its own depth.
  if (file.depth > 8) {
    const ui_image_desc_t deeper{UI_IMG_DEPTH, 0, 0, file.depth, -1, -1, nullptr};
    _ui_image_make(kName, &deeper, nullptr);
  }
  const ui_image_desc_t icon{UI_IMG_PASTE | 0x17, file.width, file.height, file.depth, -1, -1, file.pixels};
  const ui_image_rect_t where{1, 2, file.width, file.height};
  _ui_image_make(kName, &icon, &where);
  return _ui_krn_image_find(kName);
}

// An image at the document's scale: a new image of the scaled size, which
// the tree owns.
DBHandle _ui_html_scaled_image(DBHandle image, const State* state) {
  // The result can be the very handle passed in, at scale 100, for a scale below 1 or when
  // something fails. Only a different handle is a new image to be removed later.
  if (image == DB_HANDLE_ERROR || state == nullptr || state->p.scale == 100 || state->p.scale < 1) return image;
  int width = 0, height = 0, depth = 0;
  void* pixels = nullptr;
  _ui_krn_image_get_info(image, &width, &height, &depth, nullptr, &pixels);
  if (width <= 0 || height <= 0 || pixels == nullptr) return image;
  static int counter = 0;
  char name[48];
  // The counter gives each scaled image its own name, so that scaling the same picture twice does
  // not overwrite the first result.
  std::snprintf(name, sizeof name, "UI HTML Scaled Image %d", ++counter);
  const ui_image_desc_t copy{0x17, width, height, depth, -1, -1, pixels};
  const ui_image_desc_t size{UI_IMG_WIDTH | UI_IMG_HEIGHT | UI_IMG_SCALE | UI_IMG_SMOOTH,
                             _ui_html_scaled(width, state->p.scale), _ui_html_scaled(height, state->p.scale), 0, -1, -1,
                             nullptr};
  // Two steps: the pixels are first copied at natural size under the new name, then that image is
  // resized in place, which leaves the shared original untouched.
  if (_ui_image_make(name, &copy, nullptr) != 0) return image;
  const DBHandle scaled = _ui_krn_image_find(name);
  if (_ui_image_make(name, &size, nullptr) != 0) {
    // The full-size copy already exists at this point and has to be removed, since the caller gets
    // the original handle and would not know of it.
    _ui_image_remove(scaled);
    return image;
  }
  return scaled;
}
