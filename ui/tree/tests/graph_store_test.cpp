// The node graph's storage and structure: blocks and free lists, the name
// hashes, node types, links in the four child orders, removal and
// navigation, each checked against the queue invariants.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "graph_internal.h"
#include "rtlcore/memmgr.h"
#include "testkit/capture.h"
#include "testkit/child.h"
#include "uikernel/platform_upcalls.h"
#include "uitree/graph.h"

namespace {

// Every message of the graph is printed: the option reader answers the
// audience option with the internal audience.
const char* gs_options(const char* name) {
  // A null answer leaves the caller to treat the option as not set, so no other setting is changed
  // by this reader.
  return std::string(name) == "UI_MSG_AUDIENCE" ? "HOOKWORM" : nullptr;
}

// googletest runs SetUp once before the first test, so the fake upcalls are installed before a
// test body creates a graph.
class GraphOptions : public ::testing::Environment {
 public:
  void SetUp() override {
    // Value initialisation leaves the other upcalls null; the option reader is the one entry
    // filled in.
    ui_platform_upcalls fake{};
    fake._ui_getenv_hidden = gs_options;
    ui_platform_upcalls_install(fake);
  }
};
// The initialiser exists for its side effect: it registers the environment during static
// initialisation, and googletest takes ownership and deletes it. Nothing reads the pointer, hence
// maybe_unused.
[[maybe_unused]] const auto* const kGraphOptions = ::testing::AddGlobalTestEnvironment(new GraphOptions);

// Runs body with descriptor 2 captured and returns what was written to it. The text is read while
// the capture object is still alive. Callers put EXPECT checks inside the lambda, so one call
// checks both the result and the message.
template <typename F>
std::string gs_stderr_of(F&& body) {
  zvt::CaptureStd capture(2);
  body();
  return capture.text();
}

// Owns one graph for the length of a test. The destructor also runs when a failed ASSERT returns
// early. Node and link pointers handed out belong to the graph, not to the caller.
struct GraphHolder {
  explicit GraphHolder(int initial = 0) : g(_ui_graph_alloc_top(initial)) {}
  ~GraphHolder() {
    if (g != nullptr) _ui_graph_destroy(g);
  }
  uiGraphNode* add(const char* name, const char* type = nullptr) { return _ui_graph_alloc_node(g, name, type, nullptr); }
  // The final 1 asks for duplicates to be refused: a second link between the same parent and child
  // gives null. Tests that want duplicates call _ui_graph_add_link directly with 0.
  uiGraphLink* link(uiGraphNode* p, uiGraphNode* c, uiGraphNode* before = nullptr) {
    return _ui_graph_add_link(g, nullptr, nullptr, p, c, before, 1);
  }
  uiGraphTop* g;
};

std::vector<std::string> children_of(uiGraphNode* node) {
  std::vector<std::string> out;
  for (uiGraphNode* c = _ui_graph_first_child(node); c != nullptr; c = _ui_graph_next_sibling(c)) {
    out.emplace_back(c->name);
    // A sibling chain that loops back on itself ends here, so the caller's comparison fails
    // instead of the test hanging.
    if (out.size() > 1000) break;
  }
  return out;
}

// Counts equal queue entries; every node is on one type queue and findable.
void expect_invariants(uiGraphTop* g) {
  int nodes = 0;
  int typed = 0;
  // Walks the types and the node queue of each, checking that a queued node points back to the
  // type whose queue holds it. That back pointer rules out one node counting under two types.
  for (uiGraphNodeType* t = g->types; t != nullptr; t = t->next) {
    int n = 0;
    for (uiGraphNode* m = t->first; m != nullptr; m = m->type_next) {
      EXPECT_EQ(m->type, t);
      ++n;
    }
    EXPECT_EQ(n, t->count) << t->name;
    typed += n;
  }
  // The default type must stay at the head of the type list; other tests rely on this when they
  // use g->types as the default.
  EXPECT_TRUE((g->types->flags & UI_GTYPE_DEFAULT) != 0);
  // The list of all nodes is circular and its header sits inside the graph, so the walk ends on
  // reaching the header's address, not on null.
  for (uiGraphNode* n = g->all.next; n != &g->all; n = n->next) {
    ++nodes;
    // Comparing the pointer, not just testing for a result, means node names must be unique in a
    // graph passed to this check.
    EXPECT_EQ(_ui_graph_find_node(g, n->name), n);
    int children = 0, parents = 0, selfs = 0;
    // A link between two nodes sits in both nodes' queues at once. Stepping therefore needs the
    // node as well as the link, to pick the pointers that belong to this node's queue.
    for (uiGraphLink* e = graph_queue_next(n, &n->links); !graph_is_header(e); e = graph_queue_next(n, e)) {
      ASSERT_TRUE(e->parent == n || e->child == n);
      // For the last entry the next one is the header, so this also checks that the header's back
      // pointer closes the ring.
      EXPECT_EQ(graph_queue_prev(n, graph_queue_next(n, e)), e);
      if (e->parent == n) ++children;
      if (e->child == n) ++parents;
      // A self link is one queue entry but raises all three counts: a node with just one self link
      // has children 1, parents 1 and self_links 1.
      if (e->parent == n && e->child == n) ++selfs;
    }
    EXPECT_EQ(children, n->children) << n->name;
    EXPECT_EQ(parents, n->parents) << n->name;
    EXPECT_EQ(selfs, n->self_links) << n->name;
    EXPECT_TRUE(graph_order_consistent(n)) << n->name;
  }
  EXPECT_EQ(nodes, g->nodes_in_use);
  // With the back pointers checked above, equal totals mean that no node is missing from the type
  // queues.
  EXPECT_EQ(typed, nodes);
}

TEST(GraphStorage, HashSizesFollowThePrimeTable) {
  struct Case {
    int initial;
    int buckets;
  };
  // The bucket count must be greater than the requested size, not equal to it: 768 still fits 769,
  // while 769 moves up to 1543 and 1543 to 3079.
  for (const Case& c : {Case{0, 769}, Case{50, 769}, Case{768, 769}, Case{769, 1543}, Case{1543, 3079}}) {
    GraphHolder h(c.initial);
    EXPECT_EQ(h.g->node_hash_size, c.buckets) << c.initial;
    // The first node block holds at least 50 records, so a request of 0 still gives 50.
    EXPECT_EQ(h.g->node_block_first, c.initial > 50 ? c.initial : 50);
    EXPECT_EQ(h.g->type_hash_size, 53);
  }
  GraphHolder h;
  // Fills the table to exactly one node per bucket, which must not make it grow yet; the 770th
  // node, added below, does.
  for (int i = 0; i < 769; ++i) ASSERT_NE(h.add(("n" + std::to_string(i)).c_str()), nullptr);
  EXPECT_EQ(h.g->node_hash_size, 769);
  ASSERT_NE(h.add("n769"), nullptr);
  EXPECT_EQ(h.g->node_hash_size, 1543);
  // Growth moves nodes to new buckets, so names added before it are looked up again.
  for (int i = 0; i < 770; ++i) ASSERT_NE(_ui_graph_find_node(h.g, ("n" + std::to_string(i)).c_str()), nullptr);
  // Blocks: the first of 50, then increments of 50.
  EXPECT_EQ(h.g->node_blocks, 16);
  // 770 nodes need the first block of 50 and 15 more of 50, which is 800 records; 15 blocks in all
  // would stop at 750.
  EXPECT_EQ(h.g->nodes_allocated, 800);
  expect_invariants(h.g);
}

// Names sharing buckets, through growths, deletions and renames: every
// name in the graph is found and none that left it.
TEST(GraphStorage, LookUpsFollowAddsDeletesAndRenames) {
  GraphHolder h;
  std::map<std::string, uiGraphNode*> present;
  // 1000 names exceed the 769 starting buckets, so the table grows during this loop.
  for (int i = 0; i < 1000; ++i) {
    const std::string name = "n" + std::to_string(i);
    present[name] = h.add(name.c_str());
    ASSERT_NE(present[name], nullptr);
  }
  std::vector<std::string> gone;
  for (int i = 0; i < 1000; i += 3) {
    const std::string name = "n" + std::to_string(i);
    _ui_graph_delete_node(h.g, present[name]);
    present.erase(name);
    gone.push_back(name);
  }
  for (int i = 1; i < 1000; i += 7) {
    const std::string old_name = "n" + std::to_string(i);
    auto it = present.find(old_name);
    // The first pass removed names whose number is a multiple of 3, so the step of 7 meets some
    // that are gone, such as n15.
    if (it == present.end()) continue;
    uiGraphNode* n = it->second;
    const std::string new_name = "r" + std::to_string(i);
    // The hash is keyed by name, so the node must leave it while the old name is still readable
    // and return once the new one is in place. Changing the name in between without this would
    // strand the node under its old name.
    _ui_graph_remove_node_hash(h.g, n);
    freemem(n->name);
    // The name belongs to the node and is released with freemem, so its replacement has to come
    // from getmem, with one byte more for the terminator.
    n->name = static_cast<char*>(getmem(new_name.size() + 1));
    std::strcpy(n->name, new_name.c_str());
    _ui_graph_add_node_hash(h.g, n);
    present.erase(it);
    present[new_name] = n;
    gone.push_back(old_name);
  }
  for (const auto& [name, node] : present) EXPECT_EQ(_ui_graph_find_node(h.g, name.c_str()), node) << name;
  // The new names start with r, so a renamed node cannot make one of the old n names findable
  // again.
  for (const std::string& name : gone) EXPECT_EQ(_ui_graph_find_node(h.g, name.c_str()), nullptr) << name;
  EXPECT_EQ(_ui_graph_find_node(h.g, "never"), nullptr);
  expect_invariants(h.g);
}

TEST(GraphStorage, HashAgreesWithPythonOverSignedBytes) {
  // The 40 letters push the hash past 32 bits, and the last two names hold bytes above 127, which
  // count as negative. For "a" the hash is 97, giving bucket 97 of 769 and 44 of 53. A single byte
  // FF counts as -1 and folds from FFFFFFFF to 0FFFFF0F.
  const std::vector<std::string> names = {"a", "Default", std::string(40, 'z'), "\xC3\xA9t\xC3\xA9", "\xFF\x80"};
  // The same hash in Python's unbounded integers, masked to 32 bits; one
  // process for every name.
  const std::string script =
      "import sys\nfor a in sys.argv[1:]:\n    h=0\n"
      "    for c in bytes.fromhex(a):\n        c=c-256 if c>127 else c\n"
      "        h=(h*16+c)&0xFFFFFFFF\n        g=h&0xF0000000\n        if g: h=h^(g>>24)^g\n"
      "    print(h%769, h%53)\n";
  // The -I and -S options keep Python's environment variables and site packages from influencing
  // the result.
  std::vector<std::string> argv = {"python3", "-I", "-S", "-c", script};
  for (const std::string& name : names) {
    std::string hex;
    // Reading the bytes as unsigned keeps them to two hex digits; a negative char would be widened
    // and print as eight. Hex also carries bytes through the command line that are not valid text.
    for (unsigned char c : name) {
      char buf[3];
      snprintf(buf, sizeof buf, "%02x", c);
      hex += buf;
    }
    argv.push_back(hex);
  }
  const zvt::ChildResult r = zvt::run_child(argv);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::istringstream lines(r.out);
  for (const std::string& name : names) {
    unsigned a = 0, b = 0;
    // The script prints one pair per argument in the order given, so reading pairs in step with
    // names matches them up.
    ASSERT_TRUE(lines >> a >> b);
    EXPECT_EQ(_ui_graph_hash_bucket(name.c_str(), 769), a) << name;
    EXPECT_EQ(_ui_graph_hash_bucket(name.c_str(), 53), b) << name;
  }
}

TEST(GraphStorage, ReleasedRecordIsTheNextHandedOut) {
  GraphHolder h;
  uiGraphNode* a = h.add("a");
  h.add("b");
  _ui_graph_delete_node(h.g, a);
  // The free list hands back the record released last, so c must land at the address a had.
  EXPECT_EQ(h.add("c"), a);
  EXPECT_EQ(_ui_graph_find_node(h.g, "a"), nullptr);
  const std::string err = gs_stderr_of([&] { EXPECT_EQ(_ui_graph_alloc_node(h.g, nullptr, nullptr, nullptr), nullptr); });
  EXPECT_NE(err.find("_ui_graph_alloc_node: bad name (Null)"), std::string::npos);
  // c lives in a recycled record, so these are the values allocation must set again on reuse, not
  // just on a fresh block.
  uiGraphNode* c = _ui_graph_find_node(h.g, "c");
  EXPECT_EQ(c->flags, UI_GNODE_INITIAL);
  EXPECT_EQ(c->x, -1);
  EXPECT_EQ(c->height, -1);
  EXPECT_EQ(c->foreground, -1);
  EXPECT_EQ(c->spare, 1);
  EXPECT_EQ(c->image, DB_HANDLE_ERROR);
  expect_invariants(h.g);
}

TEST(GraphOrder, ChildOrdersPlaceChildren) {
  struct Case {
    int order;
    std::vector<const char*> added;
    std::vector<std::string> expected;
  };
  // Order 1 appends, 2 puts the new child first, 3 sorts ignoring case and 4 sorts by byte value.
  // By bytes B is 66, C is 67 and a is 97, so order 4 gives B, C, a where order 3 gives a, B, C.
  const std::vector<Case> cases = {
      {1, {"B", "a", "C"}, {"B", "a", "C"}},
      {2, {"B", "a", "C"}, {"C", "a", "B"}},
      {3, {"B", "a", "C"}, {"a", "B", "C"}},
      {4, {"B", "a", "C"}, {"B", "C", "a"}},
      {3, {"b", "B", "a"}, {"a", "B", "b"}},  // equal ignoring case: by bytes
  };
  for (const Case& c : cases) {
    GraphHolder h;
    // The order has to be set before the first node is added, because the graph refuses a change
    // after that.
    _ui_graph_set_childorder(h.g, c.order);
    uiGraphNode* root = h.add("root");
    for (const char* n : c.added) h.link(root, h.add(n));
    EXPECT_EQ(children_of(root), c.expected) << c.order;
    expect_invariants(h.g);
  }
}

// Placing by a search tree must give the places the walk over the queue
// gives: the first entry whose far node's name is greater. Links in both
// directions and self links make equal keys; renames leave queues out of
// order, where the walk decides again.
TEST(GraphOrder, AlphabeticalPlacesMatchTheWalk) {
  // Compares with ASCII letters folded to lower case, and falls back to the original bytes when
  // the folded names are equal. The folding is done by hand, so the locale plays no part.
  auto nocase = [](const std::string& a, const std::string& b) {
    std::string la = a, lb = b;
    for (char& ch : la) ch = static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
    for (char& ch : lb) ch = static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
    return la != lb ? la.compare(lb) : a.compare(b);
  };
  for (const int order : {3, 4}) {
    GraphHolder h;
    _ui_graph_set_childorder(h.g, order);
    auto greater = [&](const char* a, const char* b) {
      return order == 3 ? nocase(a, b) > 0 : std::string(a).compare(b) > 0;
    };
    std::vector<uiGraphNode*> nodes;
    char name[16];
    // Alternating case makes the two orders disagree: order 3 starts a0, B1, c2 while order 4
    // starts B1, D3, F5.
    for (int i = 0; i < 8; ++i) {
      std::snprintf(name, sizeof name, "%c%d", "aBcDeFgH"[i], i);
      nodes.push_back(h.add(name));
    }
    // The expected queue of each node, kept as a plain vector of links and changed alongside the
    // graph.
    std::map<uiGraphNode*, std::vector<uiGraphLink*>> model;
    auto far = [](uiGraphNode* n, uiGraphLink* e) { return e->parent == n ? e->child : e->parent; };
    // Inserts before the first entry whose far name is greater, so a new link goes after those
    // with an equal key. The scan is linear on purpose: in a queue put out of order by a rename, a
    // binary search over it could settle on another place.
    auto place = [&](uiGraphNode* n, uiGraphLink* link, const char* key) {
      std::vector<uiGraphLink*>& q = model[n];
      auto at = q.begin();
      while (at != q.end() && !greater(far(n, *at)->name, key)) ++at;
      q.insert(at, link);
    };
    // A fixed seed for each order makes the run repeatable, so a failure reported at some step
    // comes back at that step.
    unsigned seed = 12345u + static_cast<unsigned>(order);
    auto next = [&seed](unsigned range) {
      seed = seed * 1103515245u + 12345u;
      // The high bits are used because the low bits of such a generator repeat after short
      // periods.
      return (seed >> 16) % range;
    };
    int renames = 0;
    for (int step = 0; step < 800; ++step) {
      // Of ten values, six add a link, three release one and one tries a rename. A quarter of
      // those tries go through, so 800 steps make about 20 renames.
      const unsigned what = next(10);
      uiGraphNode* p = nodes[next(8)];
      uiGraphNode* c = nodes[next(8)];
      if (what < 6) {
        // The final 0 allows duplicate links, which the test needs to get equal keys in a queue.
        uiGraphLink* link = _ui_graph_add_link(h.g, nullptr, nullptr, p, c, nullptr, 0);
        ASSERT_NE(link, nullptr);
        place(p, link, c->name);
        // In the parent's queue the key is the child's name, in the child's queue the parent's. A
        // self link has one entry, so it is placed once.
        if (p != c) place(c, link, p->name);
      } else if (what < 9) {
        std::vector<uiGraphLink*>& q = model[p];
        if (q.empty()) continue;
        uiGraphLink* link = q[next(static_cast<unsigned>(q.size()))];
        // The model forgets the link on both sides before the release, since its parent and child
        // must not be read afterwards. For a self link the second round searches the same vector
        // and finds nothing.
        for (uiGraphNode* side : {link->parent, link->child}) {
          std::vector<uiGraphLink*>& sq = model[side];
          for (auto it = sq.begin(); it != sq.end(); ++it) {
            if (*it == link) {
              sq.erase(it);
              break;
            }
          }
        }
        _ui_graph_release_link(h.g, link);
      } else {
        // Rare renames: most of the time the queues stay in order.
        if (next(4) != 0) continue;
        // The running number keeps names unique: renamed nodes count from 10 while the starting
        // names end in 0 to 7.
        std::snprintf(name, sizeof name, "%c%d", "AbCdEfGh"[next(8)], 10 + renames++);
        // A rename here touches the name hash alone. Links already queued at neighbouring nodes
        // stay where they are, which is how those queues come to be out of order.
        _ui_graph_remove_node_hash(h.g, p);
        freemem(p->name);
        p->name = static_cast<char*>(getmem(std::strlen(name) + 1));
        std::strcpy(p->name, name);
        _ui_graph_add_node_hash(h.g, p);
      }
      // All eight nodes are compared after a step, not just the two touched, so damage to an
      // unrelated queue shows at the step that caused it.
      for (uiGraphNode* n : nodes) {
        std::vector<uiGraphLink*> queue;
        for (uiGraphLink* e = graph_queue_next(n, &n->links); !graph_is_header(e) && queue.size() < 10000;
             e = graph_queue_next(n, e)) {
          queue.push_back(e);
        }
        ASSERT_EQ(queue, model[n]) << "order " << order << " step " << step << " node " << n->name;
        ASSERT_TRUE(graph_order_consistent(n)) << "order " << order << " step " << step << " node " << n->name;
      }
    }
    // Without at least one rename the out-of-order case would not have been exercised, and the
    // comparison would prove less than it seems to.
    EXPECT_GT(renames, 0);
    expect_invariants(h.g);
  }
}

TEST(GraphOrder, BeforeNodeAndRefusals) {
  GraphHolder h;
  uiGraphNode* root = h.add("root");
  uiGraphNode* a = h.add("a");
  uiGraphNode* b = h.add("b");
  uiGraphNode* other = h.add("other");
  h.link(root, a);
  h.link(root, b);
  // The third argument names the sibling to insert in front of, so x lands between a and b
  // although it was added last.
  h.link(root, h.add("x"), b);
  EXPECT_EQ(children_of(root), (std::vector<std::string>{"a", "x", "b"}));
  // A before node under another parent: reported, the link goes last.
  std::string err = gs_stderr_of([&] { EXPECT_NE(h.link(root, h.add("y"), other), nullptr); });
  EXPECT_NE(err.find("\"Before\" Node <other> not a child of parent <root>"), std::string::npos);
  EXPECT_EQ(children_of(root), (std::vector<std::string>{"a", "x", "b", "y"}));
  // Duplicates refused when asked.
  err = gs_stderr_of([&] { EXPECT_EQ(h.link(root, a), nullptr); });
  EXPECT_NE(err.find("Link <Null> (Or one with no name) exists between nodes <root> & <a>"), std::string::npos);
  // The order cannot change once a node exists.
  err = gs_stderr_of([&] { _ui_graph_set_childorder(h.g, 3); });
  EXPECT_NE(err.find("Cannot change, there are active nodes"), std::string::npos);
  // The insertion function is chosen by the child order, so the refused change must leave the
  // appending one in place.
  EXPECT_EQ(h.g->link_insert, &_ui_graph_link_link_end);
  expect_invariants(h.g);
}

TEST(GraphLinks, SelfLinkCountsOnceEach) {
  GraphHolder h;
  uiGraphNode* n = h.add("n");
  uiGraphLink* l = h.link(n, n);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(n->children, 1);
  EXPECT_EQ(n->parents, 1);
  EXPECT_EQ(n->self_links, 1);
  // The node's queue holds a self link once, through the parent side, so the child-side pointer
  // stays null.
  EXPECT_EQ(l->child_next, nullptr);
  expect_invariants(h.g);
  _ui_graph_release_link(h.g, l);
  EXPECT_EQ(n->children + n->parents + n->self_links, 0);
  expect_invariants(h.g);
}

TEST(GraphLinks, SeveralParentsAndNavigation) {
  GraphHolder h;
  uiGraphNode* p = h.add("p");
  uiGraphNode* q = h.add("q");
  uiGraphNode* a = h.add("a");
  uiGraphNode* b = h.add("b");
  uiGraphNode* c = h.add("c");
  h.link(p, a);
  h.link(p, b);
  h.link(p, c);
  h.link(q, b);
  EXPECT_EQ(b->parents, 2);
  EXPECT_EQ(_ui_graph_next_sibling(a), b);
  EXPECT_EQ(_ui_graph_prev_sibling(c), b);
  EXPECT_EQ(_ui_graph_next_sibling(c), nullptr);
  EXPECT_EQ(_ui_graph_last_child(p), c);
  // b has two parents; the link from p was made first and so comes first.
  EXPECT_EQ(_ui_graph_first_parent_link(b)->parent, p);
  EXPECT_TRUE(_ui_graph_are_siblings(a, c));
  EXPECT_FALSE(_ui_graph_are_siblings(a, q));
  uiGraphLink* found = _ui_graph_find_link(h.g, q, b, nullptr);
  ASSERT_NE(found, nullptr);
  // Unlinking takes the link out of both queues and lowers both counts but keeps the record. The
  // release that follows must cope with a link already unlinked and not lower the counts again.
  _ui_graph_unlink_link(found);
  EXPECT_EQ(b->parents, 1);
  EXPECT_EQ(q->children, 0);
  _ui_graph_release_link(h.g, found);
  expect_invariants(h.g);
}

// Links are selected in order and once each; removing, releasing, a policy
// change and unselecting all keep the queue and its count together.
TEST(GraphLinks, SelectionQueueKeepsOrderAndCount) {
  GraphHolder h;
  uiGraphNode* p = h.add("p");
  uiGraphLink* a = h.link(p, h.add("a"));
  uiGraphLink* b = h.link(p, h.add("b"));
  uiGraphLink* c = h.link(p, h.add("c"));
  auto queued = [&] {
    std::string out;
    // The length limit stops the walk if the selection queue has become a loop.
    for (uiGraphLink* l = h.g->selected_links; l != nullptr && out.size() < 10; l = l->select_next) out += l->child->name;
    return out;
  };
  // a is passed twice; the second call must neither move it nor raise the count.
  for (uiGraphLink* l : {c, a, b, a}) _ui_graph_add_link_select(h.g, l);
  EXPECT_EQ(queued(), "cab");
  EXPECT_EQ(h.g->selected_link_count, 3);
  _ui_graph_remove_link_select(h.g, a);
  // Removing a link that is no longer selected changes nothing, so the count stays at 2.
  _ui_graph_remove_link_select(h.g, a);
  EXPECT_EQ(queued(), "cb");
  EXPECT_EQ(h.g->selected_link_count, 2);
  EXPECT_EQ(a->flags & UI_GLINK_SELECTED, 0);
  // Releasing a selected link must first take it off the selection queue, or the queue would keep
  // a pointer to a released record.
  _ui_graph_release_link(h.g, c);
  EXPECT_EQ(queued(), "b");
  EXPECT_EQ(h.g->selected_link_count, 1);
  _ui_graph_add_link_select(h.g, a);
  // Picks whichever of 3 and 4 differs from the current policy, so this is a real change whatever
  // the default is. It must clear the selection of a and b.
  _ui_graph_set_selpol(h.g, h.g->selection_policy == 3 ? 4 : 3);
  EXPECT_EQ(queued(), "");
  EXPECT_EQ(h.g->selected_link_count, 0);
  EXPECT_EQ((a->flags | b->flags) & UI_GLINK_SELECTED, 0);
  // A flagged link missing from the queue is reported and uncounted.
  a->flags |= UI_GLINK_SELECTED;
  // Builds a false state by hand: flag set, count 1, queue empty. The removal must report it and
  // still bring the count back to 0.
  h.g->selected_link_count = 1;
  EXPECT_NE(gs_stderr_of([&] { _ui_graph_remove_link_select(h.g, a); }).find("Link not on sel Q"), std::string::npos);
  EXPECT_EQ(h.g->selected_link_count, 0);
  // A queued link that lost its flag still leaves the queue.
  _ui_graph_add_link_select(h.g, a);
  _ui_graph_add_link_select(h.g, b);
  // The opposite mismatch: a is still queued but its flag is gone. Unselecting must take it off
  // all the same, or the queue would not empty.
  a->flags &= ~UI_GLINK_SELECTED;
  EXPECT_NE(gs_stderr_of([&] { _ui_graph_unselect_all_links(h.g); }).find("link not selected"), std::string::npos);
  EXPECT_EQ(queued(), "");
  EXPECT_EQ(h.g->selected_link_count, 0);
  expect_invariants(h.g);
}

// Unselecting all nodes empties their queue, a queued node that lost its
// flag too (reported), and redraws each node once.
TEST(GraphNodes, UnselectingAllTakesOffANodeThatLostItsFlag) {
  GraphHolder h;
  // The hook is a lambda without captures, as a plain function pointer needs, so what it records
  // must have static storage. It is cleared first because a repeated run would find the old text.
  static std::string drawn;
  drawn.clear();
  h.g->node_redraw_hook = [](uiGraphTop* g, uiGraphNode* n) {
    drawn += n->name;
    if (drawn.size() > 8) g->selected_head = nullptr;  // a walk that never ends: stop it here
  };
  std::vector<uiGraphNode*> nodes;
  for (const char* name : {"a", "b", "c"}) {
    nodes.push_back(h.add(name));
    nodes.back()->flags |= UI_GNODE_VISIBLE;
    _ui_graph_add_node_select(h.g, nodes.back());
  }
  // Tries the mismatch at the head of the queue and then in the middle. The full selection is
  // rebuilt at the end of a round, so the second starts from a, b, c again.
  for (uiGraphNode* lost : {nodes[0], nodes[1]}) {
    SCOPED_TRACE(lost->name);
    drawn.clear();
    lost->flags &= ~UI_GNODE_SELECTED;
    const std::string err = gs_stderr_of([&] { _ui_graph_unselect_all_nodes(h.g); });
    EXPECT_NE(err.find(std::string("node ") + lost->name + " not selected"), std::string::npos)
        << err;
    // The node without its flag is redrawn too, and in queue order; a repeated letter would mean
    // that a node was visited twice.
    EXPECT_EQ(drawn, "abc");
    EXPECT_EQ(h.g->selected_head, nullptr);
    EXPECT_EQ(h.g->selected_tail, nullptr);
    EXPECT_EQ(h.g->selected_count, 0);
    for (uiGraphNode* n : nodes) {
      EXPECT_EQ(n->flags & UI_GNODE_SELECTED, 0) << n->name;
      _ui_graph_add_node_select(h.g, n);
    }
  }
  expect_invariants(h.g);
}

TEST(GraphNodes, DeletingTheActiveNodeMovesIt) {
  struct Case {
    const char* deleted;
    const char* active_after;
  };
  // The active place passes to the next sibling, else to the previous one, else to the parent.
  // Deleting a gives b, deleting the last child c also gives b, and deleting only, which has no
  // siblings, gives p2.
  for (const Case& c : {Case{"a", "b"}, Case{"c", "b"}, Case{"only", "p2"}}) {
    GraphHolder h;
    uiGraphNode* p = h.add("p");
    uiGraphNode* p2 = h.add("p2");
    h.link(p, h.add("a"));
    h.link(p, h.add("b"));
    h.link(p, h.add("c"));
    h.link(p2, h.add("only"));
    h.g->active = _ui_graph_find_node(h.g, c.deleted);
    _ui_graph_delete_node(h.g, h.g->active);
    ASSERT_NE(h.g->active, nullptr) << c.deleted;
    EXPECT_STREQ(h.g->active->name, c.active_after) << c.deleted;
    expect_invariants(h.g);
  }
}

TEST(GraphTypes, DefaultTypeAndForcedRelease) {
  GraphHolder h;
  EXPECT_STREQ(h.g->types->name, "Default");
  ui_tree_ntype_t req{};
  req.name = "folder";
  req.prefix = u"[";
  uiGraphNodeType* folder = _ui_graph_add_node_type(h.g, &req);
  ASSERT_NE(folder, nullptr);
  std::string err = gs_stderr_of([&] { EXPECT_EQ(_ui_graph_add_node_type(h.g, &req), nullptr); });
  EXPECT_NE(err.find("_ui_graph_add_node_type: Node type of name <folder> already exists"), std::string::npos);
  req.name = "Default";
  // Adding a type called Default changes the existing one and returns it, unlike other names,
  // where a duplicate gives null. The request still carries the prefix set for folder, which is
  // what the next check finds.
  err = gs_stderr_of([&] { EXPECT_EQ(_ui_graph_add_node_type(h.g, &req), h.g->types); });
  EXPECT_NE(err.find("Modifying default NodeType \"Default\""), std::string::npos);
  EXPECT_EQ(h.g->types->prefix[0], u'[');

  uiGraphNode* n = h.add("n", "folder");
  EXPECT_EQ(n->type, folder);
  err = gs_stderr_of([&] { EXPECT_EQ(h.add("m", "nosuch")->type, h.g->types); });
  EXPECT_NE(err.find("Unknown NodeType <nosuch> for node <m>"), std::string::npos);

  // Even the forcing argument 1 does not delete the default type, since nodes of unknown or
  // deleted types fall back to it.
  err = gs_stderr_of([&] { EXPECT_EQ(_ui_graph_delete_node_type(h.g->types, 1), 0); });
  EXPECT_NE(err.find("_ui_graph_delete_node_type: May not delete default"), std::string::npos);
  err = gs_stderr_of([&] { EXPECT_EQ(_ui_graph_delete_node_type(folder, 0), 0); });
  EXPECT_NE(err.find("There are node on Node type queue - Node type not deleted"), std::string::npos);
  // Forced deletion moves the type's nodes to the default type before the type goes, so n keeps a
  // valid type pointer.
  EXPECT_EQ(_ui_graph_delete_node_type(folder, 1), 1);
  EXPECT_EQ(n->type, h.g->types);
  EXPECT_EQ(_ui_graph_find_node_type(h.g, "folder"), nullptr);
  EXPECT_EQ(h.g->type_count, 1);
  expect_invariants(h.g);
}

TEST(GraphTypes, ResolverAddsTheTypeItNames) {
  GraphHolder h;
  // The resolver receives a request with the wanted name already filled in. Returning 0 accepts it
  // and the type is added; another value declines and the node gets the default type.
  uiGraphTypeResolver resolver = [](const char*, const char*, ui_tree_ntype_t* r) {
    return std::string(r->name) == "made" ? 0 : 1;
  };
  uiGraphNode* n = _ui_graph_alloc_node(h.g, "n", "made", resolver);
  ASSERT_NE(n, nullptr);
  EXPECT_STREQ(n->type->name, "made");
  std::string err = gs_stderr_of([&] { EXPECT_EQ(_ui_graph_alloc_node(h.g, "m", "other", resolver)->type, h.g->types); });
  EXPECT_NE(err.find("Unknown NodeType <other> for node <m>"), std::string::npos);
  // Many types grow the type hash past 53 buckets and stay findable.
  for (int i = 0; i < 60; ++i) ASSERT_NE(_ui_graph_alloc_node_type(h.g, ("t" + std::to_string(i)).c_str()), nullptr);
  // Default, made and the 60 new types make 62, more than the 53 starting buckets, so the table
  // has moved to 97.
  EXPECT_EQ(h.g->type_hash_size, 97);
  for (int i = 0; i < 60; ++i) EXPECT_NE(_ui_graph_find_node_type(h.g, ("t" + std::to_string(i)).c_str()), nullptr);
  expect_invariants(h.g);
}

TEST(GraphEnum, SubtreeVisitsParentsFirstAndSurvivesDeletion) {
  GraphHolder h;
  uiGraphNode* r = h.add("r");
  uiGraphNode* a = h.add("a");
  h.link(r, a);
  h.link(a, h.add("a1"));
  h.link(r, h.add("b"));
  struct Ctx {
    uiGraphTop* g;
    std::vector<std::string> seen;
  } ctx{h.g, {}};
  // Returning 1 continues the enumeration and 0 ends it. The second name seen is a, whose child a1
  // is deleted at that moment, before its own turn, so the walk must not follow a pointer to it.
  auto fn = [](void* x, void*, const char* name, void*, void*) {
    auto* c = static_cast<Ctx*>(x);
    c->seen.emplace_back(name);
    // Deleting a node not yet visited: it is skipped.
    if (c->seen.size() == 2) _ui_graph_delete_node(c->g, _ui_graph_find_node(c->g, "a1"));
    return 1;
  };
  _ui_graph_enum_subtree(&ctx, nullptr, h.g, r, fn, nullptr, nullptr);
  EXPECT_EQ(ctx.seen, (std::vector<std::string>{"r", "a", "b"}));
  // The subtree walk marks nodes as it goes. Marks left behind could mislead a later enumeration,
  // so none may remain, even after a deletion on the way.
  for (uiGraphNode* n = h.g->all.next; n != &h.g->all; n = n->next) EXPECT_EQ(n->flags & UI_GNODE_ENUM_MARK, 0);
  ctx.seen.clear();
  auto all = [](void* x, void*, const char* name, void*, void*) {
    static_cast<Ctx*>(x)->seen.emplace_back(name);
    return static_cast<Ctx*>(x)->seen.size() < 2 ? 1 : 0;
  };
  // The callback returns 0 on the second name, so b is not reached; nodes come in the order they
  // were added.
  _ui_graph_enum_nodes(&ctx, nullptr, h.g, all, nullptr, nullptr);
  EXPECT_EQ(ctx.seen, (std::vector<std::string>{"r", "a"}));
  expect_invariants(h.g);
}

}  // namespace
