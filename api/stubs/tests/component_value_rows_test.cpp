// Rows of the naked window's operations and of the value components'
// settings: each function's form follows from its name (a setting's Get or
// Set, a point, a plain act, an event's action), read here, never from its
// row. Every call is carried below call_client and
// judged by the oracle's bytes.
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

namespace nakedrows {

bool ends(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

enum Form { kGetWord, kGetText, kSetWord, kSetText, kGetPoint, kSetPoint, kAct, kAction };

// The form of a naked window function from its name alone.
Form form_of(const std::string& name) {
  if (ends(name, "ActionSet")) return kAction;
  if (ends(name, "CursorposGet")) return kGetPoint;
  if (ends(name, "CursorposSet")) return kSetPoint;
  if (ends(name, "PopupmenuGet")) return kGetText;
  if (ends(name, "PopupmenuSet")) return kSetText;
  if (name.find("NakedwindowIs") != std::string::npos || ends(name, "Get")) return kGetWord;
  if (ends(name, "MappedSet") || ends(name, "MappedUnset") || name.find("NakedwindowEnable") != std::string::npos ||
      name.find("NakedwindowDisable") != std::string::npos)
    return kAct;
  return kSetWord;
}

int user_action(int) { return 0; }

std::pair<std::string, int> carry(const std::string& reply, int number, void* const* params) {
  return scripted::carry(reply, [&] { return zel_stub_call(number, params); });
}

// Every function: its request, its output written from a reply with an error
// status, and -2 with nothing sent for a missing output.
TEST(NakedWindowRows, EveryForm) {
  const auto rows = scripted::table_rows("stubs-5992-6073.idl");
  ASSERT_EQ(rows.size(), 38u);
  std::vector<std::pair<std::string, std::string>> records;
  std::vector<int> actions;
  for (const auto& [number, name] : rows) {
    const std::string n = std::to_string(number);
    const std::string address = R"(["dlg", "w)" + n + "\"";
    const std::string status = std::to_string(-(number % 4));
    std::string args = "cstr, cstr", values = address, reply = "status", reply_values = status;
    switch (form_of(name)) {
      case kGetWord: reply += ", int", reply_values += ", " + n; break;
      case kGetText: reply += ", cstr", reply_values += R"(, "menu)" + n + "\""; break;
      case kSetWord: args += ", int", values += ", -" + n; break;
      case kSetText: args += ", cstr", values += R"(, "m)" + n + "\""; break;
      case kGetPoint: reply += ", int, int", reply_values += ", 17, -" + n; break;
      case kSetPoint: args += ", int, int", values += ", 3, -" + n; break;
      case kAct: break;
      case kAction: args = "-"; break;  // the registry index is known once registered: packed below
    }
    records.emplace_back(args, args == "-" ? "" : values + "]");
    records.emplace_back(reply, "[" + reply_values + "]");
  }
  const std::vector<std::string> bytes = scripted::oracle(records);
  int data = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    const auto& [number, name] = rows[i];
    SCOPED_TRACE(name);
    const std::string n = std::to_string(number);
    const std::string component = "w" + n;
    const char* dialog_name = "dlg";
    const char* component_name = component.c_str();
    const std::string menu_in = "m" + n;
    const char* menu = menu_in.c_str();
    int32_t word = -number, x = 3;
    int32_t out_word = kUntouched;
    int32_t point[3] = {kUntouched, kUntouched, kUntouched};
    void* text = nullptr;
    void* fn = reinterpret_cast<void*>(user_action);
    void* app = &data;
    void* out = nullptr;
    std::vector<void*> params = {&dialog_name, &component_name};
    const Form form = form_of(name);
    if (form == kGetWord) out = &out_word;
    if (form == kGetText) out = &text;
    if (form == kGetPoint) out = point;
    if (out != nullptr) params.push_back(&out);
    if (form == kSetWord) params.push_back(&word);
    if (form == kSetText) params.push_back(&menu);
    if (form == kSetPoint) params.insert(params.end(), {&x, &word});
    if (form == kAction) params.insert(params.end(), {&fn, &app});
    const int status = -(number % 4);
    const auto got = carry(bytes[2 * i + 1], number, params.data());
    EXPECT_EQ(got.second, status);
    if (form == kAction) {
      const int index = scripted::counted_slot(fn, app);
      ASSERT_GE(index, 0);
      const std::string want = scripted::oracle(
          {{"cstr, cstr, int, handle", R"(["dlg", ")" + component + "\", " + std::to_string(index) + ", 0]"}})[0];
      EXPECT_EQ(got.first, want);
      actions.push_back(index);
      continue;
    }
    EXPECT_EQ(got.first, bytes[2 * i]);
    if (form == kGetWord) {
      EXPECT_EQ(out_word, number);
    }
    if (form == kGetPoint) {
      EXPECT_EQ(std::vector<int32_t>(point, point + 3), (std::vector<int32_t>{17, -number, kUntouched}));
    }
    if (form == kGetText) {
      ASSERT_NE(text, nullptr);
      EXPECT_EQ(std::string(static_cast<const char*>(text)), "menu" + n);
      scripted::release_pointer_result(number, text);
    }
    if (out == nullptr) continue;
    out = nullptr;
    EXPECT_EQ(carry(bytes[2 * i + 1], number, params.data()),
              std::make_pair(std::string("-"), static_cast<int>(ZEL_TK_BAD_INPUTS)));
  }
  // one function and one app data: one registry entry for every event
  ASSERT_EQ(actions.size(), 7u);
  for (int index : actions) EXPECT_EQ(index, actions[0]);
}

// A null event function travels as index -1 and registers nothing.
TEST(NakedWindowRows, NullActionSendsMinusOne) {
  const std::vector<std::string> bytes =
      scripted::oracle({{"cstr, cstr, int, handle", R"(["dlg", "w", -1, 0])"}, {"status", "[0]"}});
  EXPECT_EQ(scripted::carry(bytes[1], [] { return ZelUINakedwindowResizeActionSet_clnt("dlg", "w", nullptr, nullptr); }),
            std::make_pair(bytes[0], 0));
}

// The value components' settings: a Get of an int, a double (its last 8
// bytes of a 16-byte result) or a text, or a Set of an enum.
TEST(ValueComponentRows, EveryForm) {
  const auto rows = scripted::table_rows("stubs-4503-6148.idl");
  ASSERT_EQ(rows.size(), 28u);
  const auto kind_of = [](const std::string& name) -> std::string {
    if (ends(name, "Set")) return "set";
    if (ends(name, "DoubleformatGet")) return "cstr";
    for (const char* d : {"oubleincrementGet", "MaxdoubleGet", "MindoubleGet"})
      if (ends(name, d)) return "double";
    return "int";
  };
  std::vector<std::pair<std::string, std::string>> records;
  for (const auto& [number, name] : rows) {
    const std::string n = std::to_string(number), kind = kind_of(name);
    const std::string status = std::to_string(-(number % 3));
    const std::string address = R"(["dlg", "v)" + n + "\"";
    if (kind == "set") {
      records.push_back({"cstr, cstr, enum", address + ", " + n + "]"});
      records.push_back({"status", "[" + status + "]"});
      continue;
    }
    records.push_back({"cstr, cstr", address + "]"});
    const std::string value = kind == "cstr" ? R"("%.)" + n + "f\"" : kind == "double" ? n + ".375" : "-" + n;
    records.push_back({"status, " + kind, "[" + status + ", " + value + "]"});
  }
  const std::vector<std::string> bytes = scripted::oracle(records);
  for (size_t i = 0; i < rows.size(); ++i) {
    const auto& [number, name] = rows[i];
    SCOPED_TRACE(name);
    const std::string component = "v" + std::to_string(number), kind = kind_of(name);
    const char* dialog_name = "dlg";
    const char* component_name = component.c_str();
    int32_t word = number;
    // the output's room: a double's 8 bytes and a guard behind them
    alignas(8) unsigned char room[16];
    std::memset(room, 0x5a, sizeof room);
    void* out = room;
    void* const params[] = {&dialog_name, &component_name, kind == "set" ? static_cast<void*>(&word) : &out};
    EXPECT_EQ(carry(bytes[2 * i + 1], number, params), std::make_pair(bytes[2 * i], -(number % 3)));
    const size_t written = kind == "set" ? 0 : kind == "int" ? 4 : 8;
    if (kind == "int") {
      int32_t got = 0;
      std::memcpy(&got, room, 4);
      EXPECT_EQ(got, -number);
    } else if (kind == "double") {
      double got = 0;
      std::memcpy(&got, room, 8);
      EXPECT_EQ(got, number + 0.375);
    } else if (kind == "cstr") {
      char* text = nullptr;
      std::memcpy(&text, room, sizeof text);
      ASSERT_NE(text, nullptr);
      EXPECT_STREQ(text, ("%." + std::to_string(number) + "f").c_str());
      scripted::release_pointer_result(number, text);
    }
    for (size_t k = kind == "cstr" ? sizeof(char*) : written; k < sizeof room; ++k) EXPECT_EQ(room[k], 0x5a) << k;
    if (kind == "set") continue;
    out = nullptr;
    EXPECT_EQ(carry(bytes[2 * i + 1], number, params),
              std::make_pair(std::string("-"), static_cast<int>(ZEL_TK_BAD_INPUTS)));
  }
}

}  // namespace nakedrows
