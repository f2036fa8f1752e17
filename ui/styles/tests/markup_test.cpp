// The markup tokenizer and tree: canonical dumps of the trees of small
// texts, the nesting bound, arenas, and the tags and text python3's
// html.parser finds in well-formed pages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rtlcore/arena.h"
#include "rtlcore/memmgr.h"
#include "testkit/child.h"
#include "uistyles/markup.h"

namespace {

// HTML(B('bold') ' text'): elements with [NAME=value,...] and children in
// parentheses, text nodes quoted.
std::string dump(const ui_markup_node_t* n) {
  if (n->kind == UI_MARKUP_TEXT) return "'" + std::string(n->name) + "'";
  std::string s = n->name;
  if (n->attr_count > 0) {
    s += "[";
    for (int i = 0; i < n->attr_count; ++i) {
      s += std::string(i > 0 ? "," : "") + n->attrs[i].name + "=" + n->attrs[i].value;
    }
    s += "]";
  }
  if (n->child_count > 0) {
    s += "(";
    for (int i = 0; i < n->child_count; ++i) {
      // The parent link is not visible in the dump, so it is checked here on each child.
      EXPECT_EQ(n->children[i]->parent, n);
      s += (i > 0 ? " " : "") + dump(n->children[i]);
    }
    s += ")";
  }
  return s;
}

// Parses without an arena, dumps and frees. The free call must also clear the caller's pointer. A
// null root gives (null), which differs from the bare HTML of an empty text.
std::string parse(const std::string& text) {
  ui_markup_node_t* root = _ui_markup_parse(nullptr, text.c_str());
  if (root == nullptr) return "(null)";
  const std::string s = dump(root);
  _ui_markup_free(&root);
  EXPECT_EQ(root, nullptr);
  return s;
}

TEST(Markup, TreesOfSmallTexts) {
  // Unclosed elements nest: the second LI goes inside the first. An end tag may close over
  // elements whose end is optional, so </UL> closes both LI. Other open elements block it: in the
  // SPAN case the DIV is still open, </SPAN> is ignored and c lands in the DIV. HI and H1 differ
  // in just this way. A comment between two texts leaves two text nodes, and what follows </html>
  // is dropped.
  const struct {
    const char* text;
    const char* tree;
  } cases[] = {
      {"<B>bold</B> text", "HTML(B('bold') ' text')"},
      {"<!-- c -->x<!---->y", "HTML('x' 'y')"},
      {"a<!-- b>c", "HTML('a' 'c')"},
      {"<!DOCTYPE html>x", "HTML('x')"},
      {"<A title=\"x>y\">z</A>", "HTML(A[TITLE=x>y]('z'))"},
      {"<A b='x>c", "HTML(A[B=x]('c'))"},
      {"<B x<I>y", "HTML(I('y'))"},
      {"<br>x", "HTML(BR 'x')"},
      {"<br/>x", "HTML(BR/('x'))"},
      {"<html>a<HTML lang=en>b", "HTML('a' HTML[LANG=en]('b'))"},
      {"a</html>b<B>c</B>", "HTML('a')"},
      {"<UL><LI>one<LI>two</UL>x", "HTML(UL(LI('one' LI('two'))) 'x')"},
      {"<SPAN>a<DIV>b</SPAN>c", "HTML(SPAN('a' DIV('b' 'c')))"},
      {"<P><LI><TD>a</P>b", "HTML(P(LI(TD('a'))) 'b')"},
      {"<B><HI>a</B>b", "HTML(B(HI('a')) 'b')"},
      {"<B><H1>a</B>b", "HTML(B(H1('a' 'b')))"},
      {"<TD NOWRAP x=1 Y = \"2\">", "HTML(TD[NOWRAP=,X=1,Y=2])"},
      {"<TD a= b=2>", "HTML(TD[A=b=2])"},
      {"<TD a b=>", "HTML(TD[A=])"},
      {"<TD a==b c>", "HTML(TD)"},
      {"<\"B\">x<B=1>y<=x>z", "HTML('x' 'y' 'z')"},
      {"</SPAN>a</BR>", "HTML('a')"},
      {"<>a<", "HTML('a')"},
      {"", "HTML"},
  };
  for (const auto& c : cases) EXPECT_EQ(parse(c.text), c.tree) << c.text;
  // A null text gives no tree at all, while an empty one gives a root without children.
  EXPECT_EQ(_ui_markup_parse(nullptr, nullptr), nullptr);
}

TEST(Markup, TokensAndAttributesWithTheColonSeparator) {
  const char* text = " color : red; font-weight=bold";
  ui_markup_attr_t pair{};
  const char* p = text;
  // The call moves p past the pair it read, so repeated calls walk the list and return 0 at its
  // end. The name comes back in upper case, the value as written.
  ASSERT_EQ(_ui_markup_parse_attribute(nullptr, &p, nullptr, 1, &pair), 1);
  EXPECT_STREQ(pair.name, "COLOR");
  // White space ends the value, so the semicolon stays part of it.
  EXPECT_STREQ(pair.value, "red;");
  // Without an arena, name and value are separate heap blocks that the caller frees.
  freemem(pair.name);
  freemem(pair.value);
  ASSERT_EQ(_ui_markup_parse_attribute(nullptr, &p, nullptr, 1, &pair), 1);
  EXPECT_STREQ(pair.name, "FONT-WEIGHT");
  EXPECT_STREQ(pair.value, "bold");
  freemem(pair.name);
  freemem(pair.value);
  EXPECT_EQ(_ui_markup_parse_attribute(nullptr, &p, nullptr, 1, &pair), 0);

  int separators = 1;
  char* token = nullptr;
  int quoted = 0;
  // With separators passed in as 1, the = and : inside the token do not end it; the blanks do. The
  // scan then passes over the lone = and its blanks, so the returned pointer stands on the next
  // word.
  const char* value = "a=b:c  = next";
  const char* after = _ui_markup_scan_token(nullptr, value, nullptr, 1, &separators, &token, &quoted);
  EXPECT_STREQ(token, "a=b:c");
  EXPECT_EQ(separators, 1);
  EXPECT_STREQ(after, "next");
  freemem(token);
  const char* names[] = {"A", "B", "C"};
  EXPECT_EQ(_ui_markup_in_list("B", 3, names), 1);
  // The comparison is case-sensitive, so names have to be in upper case already, as the parser
  // makes them.
  EXPECT_EQ(_ui_markup_in_list("b", 3, names), 0);
  EXPECT_EQ(_ui_markup_in_list("HI", 17, ui_markup_optional_end), 1);
  EXPECT_EQ(_ui_markup_in_list("H1", 17, ui_markup_optional_end), 0);
}

// Counts the steps from the root down the first children, stopping at a text node or a leaf. This
// suits a tree that is a single chain.
int depth(const ui_markup_node_t* n) {
  int d = 0;
  while (n->child_count > 0 && n->children[0]->kind == UI_MARKUP_ELEMENT) {
    n = n->children[0];
    ++d;
  }
  return d;
}

// Covers two extremes: 100000 nested tags, where depth is capped, and 100000 tags side by side,
// where one node gets a very long child list.
TEST(Markup, NestingStopsAtTheBoundAndWideFanOutsStayLinear) {
  std::string deep;
  for (int i = 0; i < 100000; ++i) deep += "<P>";
  deep += "x";
  ui_markup_node_t* root = _ui_markup_parse(nullptr, deep.c_str());
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(depth(root), UI_MARKUP_MAX_DEPTH);
  const ui_markup_node_t* n = root;
  while (n->child_count > 0 && n->children[0]->kind == UI_MARKUP_ELEMENT) n = n->children[0];
  // Tags beyond the bound are dropped but the text after them is kept: the deepest element holds x
  // and nothing else.
  ASSERT_EQ(n->child_count, 1);
  EXPECT_STREQ(n->children[0]->name, "x");
  _ui_markup_free(&root);

  std::string wide;
  for (int i = 0; i < 100000; ++i) wide += "<BR>a";
  memmgr_arena* arena = memmgr_arena_create(nullptr, 0, MEMMGR_ARENA_OVERSIZE);
  root = _ui_markup_parse(arena, wide.c_str());
  ASSERT_NE(root, nullptr);
  // BR takes no children, so each of the 100000 repeats adds two children to the root, the element
  // and its text. The last text is therefore child 199999.
  EXPECT_EQ(root->child_count, 200000);
  EXPECT_EQ(root->arena, arena);
  EXPECT_STREQ(root->children[199999]->name, "a");
  _ui_markup_free(&root);  // a tree in an arena goes with the arena
  memmgr_arena_free(arena);

  // The wide entry point turns UTF-16 into UTF-8: the single unit 00E9 becomes the two bytes C3
  // A9.
  ui_markup_node_t* w = _ui_markup_parse_wide(nullptr, u"<B>\u00e9</B>");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(dump(w), "HTML(B('\xc3\xa9'))");
  _ui_markup_free(&w);
}

// Start tags with their attributes and the text between tags, in order.
void events(const ui_markup_node_t* n, std::string& out) {
  if (n->kind == UI_MARKUP_TEXT) {
    out += n->name;
    return;
  }
  out += "<" + std::string(n->name);
  for (int i = 0; i < n->attr_count; ++i) out += std::string(" ") + n->attrs[i].name + "=" + n->attrs[i].value;
  out += ">";
  for (int i = 0; i < n->child_count; ++i) events(n->children[i], out);
}

// Compares the tokenizer with an independent parser. It needs a python3 that can be started by
// name.
TEST(Markup, PythonFindsTheSameTagsAttributesAndText) {
  const std::vector<std::string> pages = {
      "<p class=\"x\" id=y>Hello <b>world</b></p>",
      "<table border cellpadding='2'><tr><td nowrap>a</td></tr></table>",
      "<a href=\"a>b\" title='q \"x\"'>link</a> tail",
      "<div><!-- note -->text<img src=pic.png alt=\"\">more</div>",
      "<ul><li>one<li>two</ul><font size=+2 color=#ff0000>big</font>",
      "<P ALIGN=center>x<BR>y</P>\n<H1>t</H1>",
  };
  std::string ours;
  std::string input;
  for (const std::string& page : pages) {
    ui_markup_node_t* root = _ui_markup_parse(nullptr, page.c_str());
    ASSERT_NE(root, nullptr);
    std::string e;
    // Starts at the root's children, since the HTML root is made by our parser and has no tag in
    // these pages.
    for (int i = 0; i < root->child_count; ++i) events(root->children[i], e);
    _ui_markup_free(&root);
    std::string line;
    // A line feed inside a page is spelled as backslash and n, so each page stays one output line.
    // The script does the same on its side.
    for (char c : e) line += c == '\n' ? std::string("\\n") : std::string(1, c);
    ours += line + "\n";
    // A form feed ends each page, and the script drops the empty piece after the last one.
    input += page + "\f";
  }
  // Python reports a missing attribute value as None; the script prints it as empty, matching our
  // empty string. Names are put in upper case for the same reason.
  const std::string script =
      "import sys\n"
      "from html.parser import HTMLParser\n"
      "class P(HTMLParser):\n"
      "  def handle_starttag(self, tag, attrs):\n"
      "    self.out.append('<' + tag.upper() + ''.join(' %s=%s' % (k.upper(), v or '') for k, v in attrs) + '>')\n"
      "  def handle_data(self, data): self.out.append(data)\n"
      "for page in sys.stdin.read().split('\\f')[:-1]:\n"
      "  p = P(convert_charrefs=False); p.out = []; p.feed(page); p.close()\n"
      "  print(''.join(p.out).replace('\\n', '\\\\n'))\n";
  // The switches -I and -S keep the user's environment and site packages out of the run.
  const zvt::ChildResult r = zvt::run_child({"python3", "-I", "-S", "-c", script}, {}, input);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, ours);
}

}  // namespace
