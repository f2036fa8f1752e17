// Rows of the dialog API's common component operations and container child
// operations: each function's arguments and checks follow from its class and
// operation (or its container, child class and operation), read from the
// function's name here, never from its row. Every call is carried below
// call_client and judged by the oracle's bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "zelapi/zel_launcher_api.h"
#include "zelmarshal/zel_callback_registry.h"
#include "zelmarshal/zel_xdr_dispatch.h"
#include "zel_stub_clnt.h"
#include "zelstubs/zel_stub_engine.h"
#include "scripted_peer.h"

namespace uirows {

bool starts(const std::string& s, const std::string& head) { return s.compare(0, head.size(), head) == 0; }
bool ends(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// What an operation takes after the component address: inputs, outputs.
struct Operation {
  const char* suffix;
  const char* inputs;  // oracle words of the further inputs ("" none)
  int outputs;         // out words (int, or one text)
  const char* text;    // the output's text word ("" an int output)
};
// Sides are matched as the suffix's end: AttachBottom ends in "Bottom" after
// "Attach", offsets as "offsetGet" after the side.
const Operation kOperations[] = {
    {"IsAttached", "", 1, ""},    {"Unattach", "", 0, ""},           {"Attach", "", 0, ""},
    {"offsetGet", "", 1, ""},     {"offsetSet", "int", 0, ""},       {"HelptextGet", "", 1, "wstr"},
    {"HelptextSet", "wstr", 0, ""}, {"ParentnameGet", "", 1, "cstr"}, {"ParentnameSet", "cstr", 0, ""},
    {"SizeGet", "", 2, ""},       {"SizeSet", "int, int", 0, ""},    {"PositionGet", "", 2, ""},
    {"PositionSet", "int, int", 0, ""}, {"AnchorSet", "int, int, enum", 0, ""},
    {"EnableResizing", "", 0, ""}, {"DisableResizing", "", 0, ""},  {"IsResizeable", "", 1, ""},
    {"Show", "", 0, ""},          {"Hide", "", 0, ""},               {"IsVisible", "", 1, ""},
    {"Enable", "", 0, ""},        {"Disable", "", 0, ""},            {"IsEnabled", "", 1, ""},
};

const Operation* operation_of(const std::string& rest) {
  static const char* const kSides[] = {"Bottom", "Left", "Right", "Top"};
  for (const Operation& op : kOperations) {
    const std::string s = op.suffix;
    if (rest == s) return &op;
    for (const char* side : kSides) {
      if (s == "offsetGet" || s == "offsetSet") {
        if (rest == side + s) return &op;
      } else if (rest == s + side && (s == "Attach" || s == "Unattach" || s == "IsAttached")) {
        return &op;
      }
    }
  }
  return nullptr;
}

// The caller's variables of one call; outputs start marked.
struct Vars {
  void* text = reinterpret_cast<void*>(0x5a5a5a5a);
  int32_t first = 0x5a5a5a5a, second = 0x5a5a5a5a;
};

// One call of a row below call_client: the request sent ("-" none), the status.
std::pair<std::string, int> carry(const std::string& reply, int number, void* const* params) {
  return scripted::carry(reply, [&] { return zel_stub_call(number, params); });
}

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

// Every function of the common operations: the address (the dialog's name
// alone for the Dialog class), the operation's inputs, its outputs written
// from a reply with an error status, and -2 before anything is sent for a
// missing output (the first before the second).
TEST(CommonOperationRows, EveryClassAndOperation) {
  static const char* const kClasses[] = {
      "Cascadebutton", "Checkbutton", "Dialog",      "Drawingarea", "Inputpanel", "Label",    "Layout",   "List",
      "Menubar",       "Menupane",    "Nakedwindow", "Optionmenu",  "Progressbar", "Pushbutton", "Radiogroup",
      "Separator",     "Slider",      "Spinbox",     "Tab",         "Table",      "Textarea", "Thumbwheel", "Tree"};
  struct Call {
    int number;
    const Operation* op;
    bool dialog;
    std::string component;
  };
  std::vector<Call> calls;
  std::vector<std::pair<std::string, std::string>> records;
  for (const auto& [number, name] : scripted::table_rows("stubs-3882-6103.idl")) {
    const Operation* op = nullptr;
    bool dialog = false;
    for (const char* c : kClasses) {
      // the longest class the name starts with (Tab before Table fails its operation)
      const std::string head = std::string("ZelUI") + c;
      if (!starts(name, head)) continue;
      if (const Operation* found = operation_of(name.substr(head.size()))) {
        op = found;
        dialog = std::string(c) == "Dialog";
      }
    }
    ASSERT_NE(op, nullptr) << name;
    const std::string component = "c" + std::to_string(number);
    std::string words = dialog ? "cstr" : "cstr, cstr";
    std::string values = dialog ? quoted("dlg") : quoted("dlg") + ", " + quoted(component);
    const std::string inputs = op->inputs;
    if (!inputs.empty()) {
      words += ", " + inputs;
      if (inputs == "int") values += ", " + std::to_string(number);
      if (inputs == "int, int") values += ", -" + std::to_string(number) + ", 7";
      if (inputs == "int, int, enum") values += ", 11, 12, 3";
      if (inputs == "wstr") values += ", \"Help\"";
      if (inputs == "cstr") values += ", \"parent\"";
    }
    const int status = -(number % 5);
    std::string reply = "enum";
    std::string reply_values = std::to_string(status);
    if (op->outputs == 1 && *op->text != '\0') {
      reply += std::string(", ") + op->text;
      reply_values += ", \"t" + std::to_string(number) + "\"";
    } else {
      for (int k = 0; k < op->outputs; ++k) {
        reply += ", int";
        reply_values += ", " + std::to_string(number + k);
      }
    }
    records.emplace_back(words, "[" + values + "]");
    records.emplace_back(reply, "[" + reply_values + "]");
    calls.push_back({number, op, dialog, component});
  }
  ASSERT_FALSE(calls.empty());
  const std::vector<std::string> bytes = scripted::oracle(records);
  for (size_t i = 0; i < calls.size(); ++i) {
    const Call& c = calls[i];
    SCOPED_TRACE(c.number);
    const char* dialog_name = "dlg";
    const char* component = c.component.c_str();
    const std::string inputs = c.op->inputs;
    int32_t in[3] = {c.number, 0, 0};
    if (inputs == "int, int") in[0] = -c.number, in[1] = 7;
    if (inputs == "int, int, enum") in[0] = 11, in[1] = 12, in[2] = 3;
    const char16_t* help = u"Help";
    const char* parent = "parent";
    Vars v;
    void* first = c.op->outputs == 1 && *c.op->text != '\0' ? static_cast<void*>(&v.text) : &v.first;
    // the parameters in order: address, inputs, outputs
    std::vector<void*> params;
    params.push_back(&dialog_name);
    if (!c.dialog) params.push_back(&component);
    if (inputs == "int") params.push_back(&in[0]);
    if (inputs == "int, int" || inputs == "int, int, enum") params.insert(params.end(), {&in[0], &in[1]});
    if (inputs == "int, int, enum") params.push_back(&in[2]);
    if (inputs == "wstr") params.push_back(&help);
    if (inputs == "cstr") params.push_back(&parent);
    void* out1 = first;
    void* out2 = &v.second;
    if (c.op->outputs >= 1) params.push_back(&out1);
    if (c.op->outputs == 2) params.push_back(&out2);
    const int status = -(c.number % 5);
    EXPECT_EQ(carry(bytes[2 * i + 1], c.number, params.data()), std::make_pair(bytes[2 * i], status));
    if (c.op->outputs == 2) {
      EXPECT_EQ(std::make_pair(v.first, v.second), std::make_pair(c.number, c.number + 1));
    } else if (c.op->outputs == 1 && *c.op->text != '\0') {
      ASSERT_NE(v.text, nullptr);
      const std::string want = "t" + std::to_string(c.number);
      if (std::string(c.op->text) == "wstr")
        EXPECT_EQ(std::u16string(static_cast<const char16_t*>(v.text)), std::u16string(want.begin(), want.end()));
      else
        EXPECT_EQ(std::string(static_cast<const char*>(v.text)), want);
      scripted::release_pointer_result(c.number, v.text);
    } else if (c.op->outputs == 1) {
      EXPECT_EQ(v.first, c.number);
    }
    if (c.op->outputs == 0) continue;
    // a missing output: -2 before the call, the other output untouched
    Vars fresh;
    out1 = nullptr;
    out2 = &fresh.second;
    EXPECT_EQ(carry(bytes[2 * i + 1], c.number, params.data()),
              std::make_pair(std::string("-"), static_cast<int>(ZEL_TK_BAD_INPUTS)));
    EXPECT_EQ(fresh.second, 0x5a5a5a5a);
    if (c.op->outputs == 2) {
      out1 = &fresh.first;
      out2 = nullptr;
      EXPECT_EQ(carry(bytes[2 * i + 1], c.number, params.data()),
                std::make_pair(std::string("-"), static_cast<int>(ZEL_TK_BAD_INPUTS)));
      EXPECT_EQ(fresh.first, 0x5a5a5a5a);
    }
  }
}

// Every container child function: its record form follows from its
// container, child class and operation; a placement reaches the peer word by
// word as the caller laid it out, and a missing one gives -2, nothing sent.
TEST(ContainerChildRows, EveryForm) {
  static const char* const kContainers[] = {"Dialog", "Layout",      "Drawingarea", "Table",
                                            "Tree",   "Nakedwindow", "Menupane",    "Tab"};
  // the placement: four ints, six enums, four ints
  const int32_t placement[14] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, -11, 12, 13, 14};
  const std::string placement_words = "int, int, int, int, enum, enum, enum, enum, enum, enum, int, int, int, int";
  const std::string placement_values = "1, 2, 3, 4, 5, 6, 7, 8, 9, 10, -11, 12, 13, 14";
  enum Form { kDialogAdd, kLayoutAdd, kPair, kTriple, kInsert };
  std::vector<std::pair<int, Form>> calls;
  std::vector<std::pair<std::string, std::string>> records;
  for (const auto& [number, name] : scripted::table_rows("stubs-3953-6102.idl")) {
    std::string container;
    for (const char* c : kContainers)
      if (starts(name, std::string("ZelUI") + c) && std::string(c).size() > container.size() &&
          !(std::string(c) == "Tab" && starts(name, "ZelUITable")))
        container = c;
    ASSERT_FALSE(container.empty()) << name;
    const bool add = ends(name, "Add");
    const bool placed = add && (container == "Dialog" || container == "Layout") &&
                        name != "ZelUIDialogMenubarAdd" && name != "ZelUIDialogMenupaneAdd";
    const Form form = ends(name, "Insert") ? kInsert
                      : placed             ? (container == "Dialog" ? kDialogAdd : kLayoutAdd)
                      : container == "Dialog" ? kPair
                                              : kTriple;
    const std::string n = std::to_string(number);
    switch (form) {
      case kDialogAdd:
        records.emplace_back("cstr, cstr, " + placement_words, "[\"dlg\", \"k" + n + "\", " + placement_values + "]");
        break;
      case kLayoutAdd:
        records.emplace_back("cstr, cstr, cstr, " + placement_words,
                             "[\"dlg\", \"box\", \"k" + n + "\", " + placement_values + "]");
        break;
      case kPair: records.emplace_back("cstr, cstr", "[\"dlg\", \"k" + n + "\"]"); break;
      case kTriple: records.emplace_back("cstr, cstr, cstr", "[\"dlg\", \"box\", \"k" + n + "\"]"); break;
      case kInsert:
        records.emplace_back("cstr, cstr, enum, cstr, cstr", "[\"dlg\", \"box\", 2, \"k" + n + "\", \"after\"]");
        break;
    }
    records.emplace_back("enum", "[" + std::to_string(-(number % 3)) + "]");
    calls.emplace_back(number, form);
  }
  ASSERT_FALSE(calls.empty());
  const std::vector<std::string> bytes = scripted::oracle(records);
  for (size_t i = 0; i < calls.size(); ++i) {
    const auto [number, form] = calls[i];
    SCOPED_TRACE(number);
    const char* dialog = "dlg";
    const char* box = "box";
    const std::string child_name = "k" + std::to_string(number);
    const char* child = child_name.c_str();
    const char* after = "after";
    int32_t where = 2;
    const void* block = placement;
    std::vector<void*> params = {&dialog};
    if (form == kLayoutAdd || form == kTriple || form == kInsert) params.push_back(&box);
    if (form == kInsert) params.push_back(&where);
    params.push_back(&child);
    if (form == kInsert) params.push_back(&after);
    if (form == kDialogAdd || form == kLayoutAdd) params.push_back(&block);
    EXPECT_EQ(carry(bytes[2 * i + 1], number, params.data()), std::make_pair(bytes[2 * i], -(number % 3)));
    if (form != kDialogAdd && form != kLayoutAdd) continue;
    block = nullptr;
    EXPECT_EQ(carry(bytes[2 * i + 1], number, params.data()),
              std::make_pair(std::string("-"), static_cast<int>(ZEL_TK_BAD_INPUTS)));
  }
}

// The class operations' edge cases: counted lists and their order, an empty
// list, a double, and a registration sent as its index and a zero handle.
struct ClassVars {
  ClassVars() { std::memset(this, 0x5a, sizeof *this); }
  int32_t count;
  void* names;
  double size;
};

void no_check(ClassVars&) {}

const int32_t kPoints[4] = {1, 2, 3, 4};
const char* const kNodes[] = {"a", "bc"};

TEST(ClassOperationRows, ListsDoublesAndRegistrations) {
  using Case = scripted::RowCase<ClassVars>;
  const std::vector<Case> cases = {
      {"a polygon of no points: the count 0 and an empty list",
       [](ClassVars&) { return ZelUIDrawingareaPolygonDraw_clnt("dlg", "da", 0, kPoints); },
       "cstr, cstr, int, counted({int, int}, n=3)", R"(["dlg", "da", 0, []])", "enum", "[0]", 0, no_check},
      {"two points", [](ClassVars&) { return ZelUIDrawingareaPointsDraw_clnt("dlg", "da", 2, kPoints); },
       "cstr, cstr, int, counted({int, int}, n=3)", R"(["dlg", "da", 2, [[1, 2], [3, 4]]])", "enum", "[-4]", -4,
       no_check},
      {"points without an array: -2 even for no points, nothing sent",
       [](ClassVars&) { return ZelUIDrawingareaPointsDraw_clnt("dlg", "da", 0, nullptr); }, "-", "", "-", "",
       ZEL_TK_BAD_INPUTS, no_check},
      {"nodes selected: the list before its count",
       [](ClassVars&) { return ZelUITreeNodesSelect_clnt("dlg", "tr", kNodes, 2); },
       "cstr, cstr, counted(cstr, n=4), int", R"(["dlg", "tr", ["a", "bc"], 2])", "enum", "[0]", 0, no_check},
      {"selected names set: the count before the list",
       [](ClassVars&) { return ZelUITreeSelectednamesSet_clnt("dlg", "tr", 2, kNodes); },
       "cstr, cstr, int, counted(cstr, n=3)", R"(["dlg", "tr", 2, ["a", "bc"]])", "enum", "[0]", 0, no_check},
      {"font size: a double after the two names",
       [](ClassVars&) { return ZelUIDrawingareaFontsizeSet_clnt("dlg", "da", 12.5); }, "cstr, cstr, double",
       R"(["dlg", "da", 12.5])", "enum", "[0]", 0, no_check},
      {"font size read: eight bytes",
       [](ClassVars& v) { return ZelUIDrawingareaFontsizeGet_clnt("dlg", "da", &v.size); }, "cstr, cstr",
       R"(["dlg", "da"])", "enum, double", "[0, 9.75]", 0, [](ClassVars& v) { EXPECT_EQ(v.size, 9.75); }},
      {"a dialog without children: the count 0 and no list",
       [](ClassVars& v) { return ZelUIDialogChildnamesGet_clnt("dlg", &v.count, &v.names); }, "cstr", R"(["dlg"])",
       "enum, int, counted(cstr, n=2)", "[0, 0, []]", 0,
       [](ClassVars& v) {
         EXPECT_EQ(v.count, 0);
         EXPECT_EQ(v.names, nullptr);
       }},
      {"a help text the peer did not send: the output null, the status returned",
       [](ClassVars& v) { return ZelUIListHelptextGet_clnt("dlg", "lst", &v.names); }, "cstr, cstr",
       R"(["dlg", "lst"])", "enum, wstr", "[-4, null]", -4, [](ClassVars& v) { EXPECT_EQ(v.names, nullptr); }},
      {"a null notification function: the index -1 and the zero handle",
       [](ClassVars&) { return ZelUIDialogPremanagenotifyActionSet_clnt("dlg", nullptr, nullptr); },
       "cstr, int, handle", R"(["dlg", -1, 0])", "enum", "[0]", 0, no_check},
  };
  scripted::run_cases<ClassVars>(cases);
}

}  // namespace uirows
