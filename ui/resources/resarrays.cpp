// Paired attribute arrays and the resource checker's count check.
#include "uiresources/resarrays.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "uikernel/attr.h"

namespace {

// Knows which attribute arrays must be as long as a given name array, and checks parse trees for
// it. The table pairs a name array, and for some rows a class, with its companions; resolved()
// turns the names into ids once, and _ui_array_companions looks a row up by id and class.
// _ui_check_array_counts walks the components and reports on stderr the companions whose count
// differs from the name array's.
struct PairRow {
  const char* names;
  const char* klass;  // null: any other class
  const char* companions[6];
};

// The first row that fits the name array and the class wins.
const PairRow kPairs[] = {
    {"Names", "RadioGroup", {"Labels", "ItemHelpText", "ItemImage", "_ItemImageFG", "_ItemImageBG"}},
    {"Names", "Label", {"Labels", "ItemImage", "_ItemImageFG", "_ItemImageBG"}},
    {"Names", "Layout", {}},
    {"Names", "ScrolledLayout", {}},
    {"Names", nullptr, {"Labels", "ItemHelpText"}},
    {"GroupNames", nullptr, {"GroupLabels", "GroupHelpText", "GroupItems", "GroupStates"}},
    {"TreeColumnsNames", nullptr, {"TreeColumnsTitles", "TreeColumnsWidths", "TreeColumnsJusts"}},
    {"TreeNodeTypeNames", nullptr,
     {"TreeNodeTypeHelpTexts", "TreeNodeTypePrefixs", "TreeNodeTypeAppends", "TreeNodeTypeExpandedImages",
      "TreeNodeTypeCollapsedImages"}},
    {"SymbolNames", nullptr, {"SymbolImages"}},
    {"RowNames", nullptr, {"RowLabels"}},
    {"ColumnNames", nullptr, {"ColumnLabels", "ColumnWidths", "ColumnResizings"}},
};
constexpr size_t kPairCount = sizeof kPairs / sizeof kPairs[0];

// A linear search by exact name; 0 stands for a name the table does not have.
int attr_id(const char* name) {
  const ui_attr_row* rows = _ui_attr_table_rows();
  for (int r = 0; r < UI_ATTR_TABLE_ROWS; ++r) {
    if (std::strcmp(rows[r].name, name) == 0) return rows[r].id;
  }
  return 0;
}

const char* attr_name(int id) {
  const ui_attr_row* rows = _ui_attr_table_rows();
  for (int r = 0; r < UI_ATTR_TABLE_ROWS; ++r) {
    if (rows[r].id == id) return rows[r].name;
  }
  return "?";
}

// The rows with their names resolved to ids, made on first use.
struct ResolvedPair {
  int names = 0;
  std::vector<int> companions;
};
// Row i here belongs to row i of kPairs, which _ui_array_companions relies on for the class. The
// table lives until the program ends, so pointers into its vectors stay valid.
const std::vector<ResolvedPair>& resolved() {
  static const std::vector<ResolvedPair> table = [] {
    std::vector<ResolvedPair> out(kPairCount);
    for (size_t i = 0; i < kPairCount; ++i) {
      out[i].names = attr_id(kPairs[i].names);
      for (const char* c : kPairs[i].companions) {
        if (c != nullptr) out[i].companions.push_back(attr_id(c));
      }
    }
    return out;
  }();
  return table;
}

bool is_array(const ui_res_attr_desc& d) {
  return d.id != UI_ATTR_LIST_END && d.vtype >= UI_RES_VT_INT_ARRAY && d.vtype <= UI_RES_VT_STRING_ARRAY;
}

int check_component(const ui_res_node* n) {
  int result = 0;
  for (const ui_res_attr_desc& a : n->attrs) {
    const int* companions = nullptr;
    const int count = is_array(a) ? _ui_array_companions(n->class_name.c_str(), a.id, &companions) : -1;
    for (int k = 0; k < count; ++k) {
      for (const ui_res_attr_desc& b : n->attrs) {
        // Only companions the component really sets are compared; an absent one is no mismatch.
        if (b.id != companions[k] || !is_array(b) || b.count == a.count) continue;
        std::fprintf(stderr, "Attribute array count mismatch on component %s.\n",
                     n->text.empty() ? "<NULL>" : n->text.c_str());
        std::fprintf(stderr, "Attribute %s has count of %d, Attribute %s has count of %d\n", attr_name(a.id),
                     a.count, attr_name(b.id), b.count);
        result = -1;
      }
    }
  }
  return result;
}

}  // namespace

// Returns the number of companions, 0 for a row without any, or -1 with *out null when no row
// fits. For Names a "Label" gives 4, a "Layout" 0, and a class with no row of its own falls
// through to the general row with 2.
int _ui_array_companions(const char* class_name, int name_id, const int** out) {
  const std::vector<ResolvedPair>& table = resolved();
  for (size_t i = 0; i < kPairCount; ++i) {
    if (table[i].names != name_id) continue;
    if (kPairs[i].klass != nullptr && (class_name == nullptr || std::strcmp(kPairs[i].klass, class_name) != 0)) {
      continue;
    }
    *out = table[i].companions.data();
    return static_cast<int>(table[i].companions.size());
  }
  *out = nullptr;
  return -1;
}

// Goes on after a mismatch, so one run reports them all. The children of a cascade are not
// checked.
int _ui_check_array_counts(const ui_res_node* components) {
  int result = 0;
  for (const ui_res_node* n = components; n != nullptr; n = n->next) {
    if (n->kind != UI_RES_COMPONENT) continue;
    if (check_component(n) != 0) result = -1;
    if (n->subtype != UI_RES_T_CASCADE && _ui_check_array_counts(n->children) != 0) result = -1;
  }
  return result;
}
