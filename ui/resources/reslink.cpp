// Linking the trees of a resource file into one.
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "uikernel/uimsg.h"
#include "uiresources/reslink.h"
#include "uiresources/respath.h"
#include "resnames_internal.h"

namespace {

constexpr int kRlMaxObjects = 512;

// What a reference row links to and how its faults read.
struct ref_rule {
  int type;                 // the reference
  int target, target_alt;   // entry types it may name
  const char* wrong;        // the named entry has another type
  const char* twice;        // the entry was referred to already
  const char* expecting;    // no such entry: a stub, with this information line
  bool pending;             // the stub must be vouched for by a PHolder
};

const ref_rule kRefRules[] = {
    {UI_RES_T_SUBLAYOUT, UI_RES_T_LAYOUT, UI_RES_T_SCRLAYOUT,
     "SubLayout '%s' does not reference a Layout or ScrolledLayout component",
     "More than one reference to layout '%s'", "Expecting PHolder fixup for Sublayout '%s'.", true},
    {UI_RES_T_SCROLLED, UI_RES_T_LAYOUT, UI_RES_T_SCRLAYOUT,
     "SubLayout '%s' does not reference a Layout or ScrolledLayout component",
     "More than one reference to layout '%s'", "Expecting PHolder fixup for Sublayout '%s'.", true},
    {UI_RES_T_SUBTOOLBAR, UI_RES_T_TOOLBAR, UI_RES_T_TOOLBAR, "ToolBar name '%s' does not refer to a ToolBar component",
     "More than one reference to ToolBar '%s'", "Expecting PHolder fixup for SubToolBar '%s'.", false},
    {UI_RES_T_SASHLAYOUT, UI_RES_T_SASH, UI_RES_T_SASH, "Sash name '%s' does not refer to a Sash component",
     "More than one reference to Sash '%s'", "Expecting PHolder fixup for Sash '%s'", false},
};

// Components of a class with a layout container of its own.
struct own_layout {
  int component, layout;
  const char* layout_class;
};
const own_layout kOwnLayouts[] = {
    {-18, -19, "DrawingAreaLayout"}, {-20, -21, "TableLayout"}, {-22, -23, "TreeAttributeWindow"},
    {-26, -27, "NakedWindowLayout"}, {-30, -31, "ZGLWindowLayout"},
};

ui_res_object* rl_find(ui_res_context* ctx, const std::string& name) {
  for (ui_res_object& o : ctx->objects)
    if (o.name == name && o.type != UI_RES_T_PHSTUB) return &o;
  return nullptr;
}

bool rl_is_excluded_name(int type) {
  switch (type) {
    case UI_RES_T_SUBLAYOUT: case UI_RES_T_MENU: case UI_RES_T_SUBTOOLBAR: case UI_RES_T_SASHLAYOUT:
    case UI_RES_T_SCROLLED: case -19: case -21: case -23: case -27: case -31: return true;
    default: return false;
  }
}

// Names of a tree's container and components, a duplicate reported once each.
void rl_check_names(const ui_res_node* n, res_name_table<char>& seen, bool* bad) {
  for (; n != nullptr; n = n->next) {
    if (n->kind != UI_RES_COMPONENT) continue;
    // A PHolder may stand beside the component it will be replaced by.
    if (!rl_is_excluded_name(n->subtype) && n->class_name != "PHolder" && !seen.emplace(n->text, 0).second) {
      _ui_msg_error(UI_MSG_USER, "Duplicate component name '%s'", n->text.c_str());
      *bad = true;
    }
    rl_check_names(n->children, seen, bad);
  }
}

class rl_linker {
 public:
  explicit rl_linker(ui_res_context* ctx) : ctx_(ctx) {}
  bool link(ui_res_node* container);

 private:
  // The entry's linked tree, or null. Linking may add stub entries to the table and move it, so
  // the entry must not be used once this returns.
  ui_res_node* take(ui_res_object* entry, const char* twice, const std::string& name) {
    if (entry->references >= 1) {
      _ui_msg_error(UI_MSG_USER, twice, name.c_str());
      return nullptr;
    }
    entry->references = 1;
    ui_res_node* tree = entry->tree;
    return link(tree) ? tree : nullptr;
  }
  ui_res_node* stub(const std::string& name, int row, bool dotted) {
    return create_dummy_pholder_layout(name.c_str(), row, dotted ? 1 : 0, ctx_);
  }
  bool menu_pane(const std::string& name, std::vector<std::string>& pending);
  ui_res_context* ctx_;
  std::unordered_set<const ui_res_node*> linked_;
};

bool rl_linker::menu_pane(const std::string& name, std::vector<std::string>& pending) {
  ui_res_object* entry = rl_find(ctx_, name);
  if (entry == nullptr) {
    _ui_msg_info(UI_MSG_INTERNAL, "Expecting PHolder fixup for Menu/MenuPane '%s'.", name.c_str());
    pending.push_back(name);
    return true;
  }
  if (entry->type != UI_RES_T_MENUPANE) {
    _ui_msg_error(UI_MSG_USER, "Menu name '%s' does not refer to a MenuPane component", name.c_str());
    return false;
  }
  ++entry->references;
  return true;
}

bool rl_linker::link(ui_res_node* container) {
  if (container == nullptr || !linked_.insert(container).second) return true;
  std::vector<std::string> pending;
  std::vector<std::string> holders;
  ui_res_node** at = &container->children;
  while (*at != nullptr) {
    ui_res_node* c = *at;
    const ref_rule* rule = nullptr;
    for (const ref_rule& r : kRefRules)
      if (c->kind == UI_RES_COMPONENT && c->subtype == r.type) rule = &r;
    const own_layout* own = nullptr;
    for (const own_layout& o : kOwnLayouts)
      if (c->kind == UI_RES_COMPONENT && c->subtype == o.component) own = &o;
    ui_res_node* replacement = nullptr;
    if (rule != nullptr) {
      ui_res_object* entry = rl_find(ctx_, c->text);
      if (entry == nullptr) {
        _ui_msg_info(UI_MSG_INTERNAL, rule->expecting, c->text.c_str());
        if (rule->pending) pending.push_back(c->text);
        replacement = stub(c->text, c->cluster, true);
        if (replacement == nullptr) return false;
      } else if (entry->type != rule->target && entry->type != rule->target_alt) {
        _ui_msg_error(UI_MSG_USER, rule->wrong, c->text.c_str());
        return false;
      } else {
        replacement = take(entry, rule->twice, c->text);
        if (replacement == nullptr) return false;
        if (c->subtype == UI_RES_T_SCROLLED) replacement->class_name = "ScrolledLayout";
      }
    } else if (own != nullptr) {
      ui_res_object* entry = rl_find(ctx_, c->text);
      if (entry != nullptr && entry->type != own->layout) {
        _ui_msg_error(UI_MSG_USER, "%s name '%s' does not refer to a %s component", c->class_name.c_str(),
                      c->text.c_str(), own->layout_class);
        return false;
      }
      if (entry != nullptr) {
        const std::string twice = "More than one reference to " + c->class_name + " '%s'";
        replacement = take(entry, twice.c_str(), c->text);
        if (replacement == nullptr) return false;
        // The component's settings the layout does not make itself.
        for (ui_res_attr_desc& d : c->attrs) {
          bool set = false;
          for (const ui_res_attr_desc& mine : replacement->attrs) set = set || mine.id == d.id;
          if (!set) {
            replacement->attrs.push_back(d);
            d.grid = nullptr;  // the layout owns it now
          }
        }
      }
    } else if (c->kind == UI_RES_COMPONENT && (c->subtype == UI_RES_T_TAB || c->subtype == UI_RES_T_FLYOUT)) {
      const bool tab = c->subtype == UI_RES_T_TAB;
      for (ui_res_node** item = &c->list; *item != nullptr; item = &(*item)->next) {
        const std::string name = (*item)->text;
        ui_res_object* entry = rl_find(ctx_, name);
        ui_res_node* put = nullptr;
        if (entry == nullptr) {
          _ui_msg_info(UI_MSG_INTERNAL, tab ? "Expecting PHolder fixup for Tab Layout '%s'."
                                            : "Expecting PHolder fixup for FlyOut ToolBar '%s'.",
                       name.c_str());
          put = stub(name, c->cluster, false);
          if (put == nullptr) return false;
        } else if (entry->type != (tab ? UI_RES_T_LAYOUT : UI_RES_T_TOOLBAR)) {
          _ui_msg_error(UI_MSG_USER, tab ? "Dialog or MenuPane cannot be used like sublayout"
                                         : "Child must be of type ToolBar");
          return false;
        } else {
          put = take(entry, tab ? "More than one reference to layout '%s'" : "More than one reference to Toolbar '%s'",
                     name);
          if (put == nullptr) return false;
        }
        put->next = (*item)->next;
        *item = put;
      }
    } else if (c->kind == UI_RES_COMPONENT && (c->subtype == UI_RES_T_MENUBAR || c->subtype == UI_RES_T_CASCADE)) {
      for (const ui_res_node* item = c->list; item != nullptr; item = item->next)
        if (!menu_pane(item->text, pending)) return false;
    } else if (c->kind == UI_RES_COMPONENT && c->subtype == UI_RES_T_MENU) {
      if (!menu_pane(c->text, pending)) return false;
    } else if (c->kind == UI_RES_COMPONENT && c->class_name == "PHolder") {
      holders.push_back(c->text);
    }
    if (replacement != nullptr) {
      replacement->next = c->next;
      *at = replacement;
    }
    at = &(*at)->next;
  }
  for (const std::string& h : holders) {
    for (auto it = pending.begin(); it != pending.end();) {
      if (*it == h) {
        _ui_msg_info(UI_MSG_INTERNAL, "%s - Found pholder ref for '%s'", "_ui_make_parser_tree", h.c_str());
        it = pending.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (const std::string& p : pending) _ui_msg_error(UI_MSG_APPLICATION, "Missing definition for container '%s'", p.c_str());
  return pending.empty();
}

// Links the MenuPane entries from first on and chains them behind tree.
int rl_fixup_menus(size_t first, ui_res_node* tree, ui_res_context* ctx, rl_linker& l) {
  ui_res_node* last = tree;
  while (last != nullptr && last->next != nullptr) last = last->next;
  for (size_t i = first; i < ctx->objects.size(); ++i) {
    if (ctx->objects[i].type != UI_RES_T_MENUPANE) continue;
    ++ctx->objects[i].references;
    // Linking may add stub entries and move the table.
    ui_res_node* pane = ctx->objects[i].tree;
    if (!l.link(pane)) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - unable to make parser tree for menu", "fixup_more_dialog_menu_refs");
      return -1;
    }
    if (last != nullptr) last->next = pane;
    pane->next = nullptr;
    last = pane;
  }
  return 0;
}

bool rl_unique_containers(size_t first, const ui_res_context* ctx, bool panes_may_repeat, bool* panes_repeated) {
  bool ok = true;
  for (size_t i = first; i < ctx->objects.size(); ++i) {
    for (size_t j = i + 1; j < ctx->objects.size(); ++j) {
      const ui_res_object& a = ctx->objects[i];
      const ui_res_object& b = ctx->objects[j];
      if (a.type == UI_RES_T_PHSTUB || b.type == UI_RES_T_PHSTUB || a.name != b.name) continue;
      if (panes_may_repeat && a.type == UI_RES_T_MENUPANE && b.type == UI_RES_T_MENUPANE) {
        *panes_repeated = true;
        continue;
      }
      _ui_msg_error(UI_MSG_USER, "Non unique complex component's (dialog/layout %d & %d) name '%s'.",
                    static_cast<int>(i), static_cast<int>(j), a.name.c_str());
      ok = false;
    }
  }
  return ok;
}

void rl_drop(size_t first, ui_res_context* ctx, int row) {
  if (ctx->objects.size() > first) ctx->objects.resize(first);
  if (row >= 0 && row < static_cast<int>(ctx->clusters.size()) && ctx->clusters[static_cast<size_t>(row)] != nullptr)
    _ui_res_delete_cluster(ctx, row);
}

int g_parse_row = -1;  // the cluster row of the parse being linked

}  // namespace

ui_res_node* create_dummy_pholder_layout(const char* name, int row, int dotted, ui_res_context* ctx) {
  ui_res_node* n = _ui_res_cluster_node(ctx, row);
  if (n == nullptr || static_cast<int>(ctx->objects.size()) >= kRlMaxObjects) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: No memory", "create_dummy_pholder_layout");
    return nullptr;
  }
  n->kind = UI_RES_STUB;
  n->subtype = UI_RES_T_PHSTUB;
  n->class_name = "PHolder";
  n->text = std::string(dotted != 0 ? ".ph." : "") + name;
  ctx->objects.push_back({UI_RES_T_PHSTUB, n->text, n, 0});
  return n;
}

int _ui_make_parser_tree(ui_res_node* tree, ui_res_context* ctx) {
  rl_linker l(ctx);
  return l.link(tree) ? 0 : -1;
}

int _ui_parse_resource(const char* file, std::string_view text, ui_res_context* ctx, int path) {
  ctx->includes.clear();
  if (file != nullptr) ctx->file = file;
  const size_t first = ctx->objects.size();
  const int row = _ui_res_create_cluster(ctx);
  if (row < 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Internal memory cluster error.", "_ui_parse_resource");
    return -1;
  }
  g_parse_row = row;
  auto read_all = [&](std::string_view body) {
    const char* cursor = body.data();
    int remaining = static_cast<int>(body.size());
    for (;;) {
      int failed = 0;
      ui_res_node* n = _ui_parse_object(&cursor, &remaining, row, ctx, 1, &failed);
      if (n == nullptr) return failed == 0;
      if (n->kind != UI_RES_COMPONENT) continue;
      if (static_cast<int>(ctx->objects.size()) >= kRlMaxObjects) {
        _ui_msg_error(UI_MSG_USER, "Too many layouts in one resource file");
        return false;
      }
      ctx->objects.push_back({n->subtype, n->text, n, 0});
    }
  };
  bool ok = read_all(text);
  for (size_t i = 0; ok && i < ctx->includes.size(); ++i) {
    const std::string name = ctx->includes[i];
    std::string body;
    if (_ui_mgr_read_resource_text(name.c_str(), path, &body, ctx) != 0) {
      _ui_msg_error(UI_MSG_USER, "Failed to load included resource file '%s'", name.c_str());
      ok = false;
      break;
    }
    ok = read_all(body);
  }
  if (ok) {
    res_name_table<char> seen;
    bool bad = false;
    for (size_t i = first; i < ctx->objects.size(); ++i) rl_check_names(ctx->objects[i].tree, seen, &bad);
    ok = !bad;
  }
  if (!ok) {
    rl_drop(first, ctx, row);
    return -1;
  }
  return 0;
}

int _ui_parse_dialog(const char* file, const char* name, std::string_view text, ui_res_context* ctx,
                     ui_res_node** out, int need_dialog, int path) {
  if (out != nullptr) *out = nullptr;
  const size_t first = ctx->objects.size();
  const size_t committed = static_cast<size_t>(ctx->committed);
  if (_ui_parse_resource(file, text, ctx, path) != 0) return -1;
  const int row = g_parse_row;
  auto fail = [&]() {
    rl_drop(first, ctx, row);
    return -1;
  };
  ui_res_object* dialog = nullptr;
  int dialogs = 0;
  for (size_t i = first; i < ctx->objects.size(); ++i) {
    if (ctx->objects[i].type == UI_RES_T_DIALOG) {
      ++dialogs;
      if (dialog == nullptr) dialog = &ctx->objects[i];
    }
  }
  if (dialogs > 1) {
    _ui_msg_error(UI_MSG_USER, "More than one dialog definition.");
    return fail();
  }
  rl_linker l(ctx);
  ui_res_node* tree = nullptr;
  if (dialog != nullptr && ctx->committed == 0) {
    if (!rl_unique_containers(first, ctx, false, nullptr)) return fail();
    tree = dialog->tree;
    dialog->references = 1;
    if (!l.link(tree)) return fail();
    ctx->committed = static_cast<int>(ctx->objects.size());
    if (rl_fixup_menus(0, tree, ctx, l) != 0) return fail();
  } else if (need_dialog != 0 && (ctx->objects.size() == first || ctx->committed == 0)) {
    _ui_msg_error(UI_MSG_USER, "No Dialog component defined in resource file.");
    return fail();
  } else {
    bool panes_repeated = false;
    const bool unique = rl_unique_containers(first, ctx, true, &panes_repeated);
    if (!unique || panes_repeated) return fail();
    ui_res_object* entry = nullptr;
    for (size_t i = first; i < ctx->objects.size() && entry == nullptr; ++i)
      if (name != nullptr && ctx->objects[i].name == name && ctx->objects[i].type != UI_RES_T_PHSTUB)
        entry = &ctx->objects[i];
    if (entry == nullptr) {
      _ui_msg_error(UI_MSG_USER, "No Dialog component defined in resource file.");
      return fail();
    }
    entry->references = 1;
    tree = entry->tree;
    if (!l.link(tree)) return fail();
    if (rl_fixup_menus(committed > first ? committed : first, tree, ctx, l) != 0) return fail();
    ctx->committed = static_cast<int>(ctx->objects.size());
  }
  if (out != nullptr) *out = tree;
  return 0;
}

int _ui_parse_for_check(const char* file, std::string_view text, ui_res_context* ctx, ui_res_node** out,
                        int path) {
  if (out != nullptr) *out = nullptr;
  const size_t first = ctx->objects.size();
  if (_ui_parse_resource(file, text, ctx, path) != 0) return -1;
  const int row = g_parse_row;
  ui_res_object* chosen = nullptr;
  int dialogs = 0;
  for (size_t i = first; i < ctx->objects.size(); ++i) {
    ui_res_object& o = ctx->objects[i];
    if (o.type == UI_RES_T_DIALOG && dialogs++ == 0) chosen = &o;
  }
  if (dialogs > 1) {
    _ui_msg_error(UI_MSG_USER, "More than 1 Dialog defined in resource file.");
    rl_drop(first, ctx, row);
    return -1;
  }
  if (chosen == nullptr && ctx->objects.size() > first) chosen = &ctx->objects[first];
  if (chosen == nullptr) return 0;
  chosen->references = 1;
  ui_res_node* tree = chosen->tree;  // linking may move the table
  if (_ui_make_parser_tree(tree, ctx) != 0) {
    rl_drop(first, ctx, row);
    return -1;
  }
  ctx->committed = static_cast<int>(ctx->objects.size());
  if (out != nullptr) *out = tree;
  return 0;
}

int _ui_res_unreferenced_container(const char* file, int i, const ui_res_context* ctx, std::string* name) {
  int count = 0;
  for (const ui_res_object& o : ctx->objects) {
    const bool kind = o.type == -31 || o.type == -27 || o.type == -15 || o.type == -12 || o.type == -6 || o.type == -1;
    if (!kind || o.references != 0) continue;
    if (++count == i) {
      if (name != nullptr) *name = o.name;
      _ui_msg_info(UI_MSG_APPLICATION, "found unreferenced container %s in %s", o.name.c_str(), file);
      return 0;
    }
  }
  if (count == 0) {
    _ui_msg_info(UI_MSG_APPLICATION, "Couldn't find unreferenced container in %s", file);
    return -1;
  }
  _ui_msg_info(UI_MSG_APPLICATION, "No more unreferenced container in %s", file);
  return 1;
}
