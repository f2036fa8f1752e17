// Catalog files for the message tests: a scratch directory that is the
// current directory (the catalogs search CURRENT_DIR first), catalogs that
// start and end unloaded, and writers of the three file forms.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "coreservices/msg.h"
#include "msg_internal.h"
#include "testkit/env.h"
#include "testkit/tempdir.h"

class MsgDir : public ::testing::Test {
 protected:
  void SetUp() override {
    msg_forget_catalogs();
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    std::filesystem::current_path(old_);
    msg_forget_catalogs();
  }

  void Write(const std::string& name, const std::string& bytes) { scratch_.write(name, bytes); }
  std::string Read(const std::string& name) { return scratch_.read(name); }
  bool Exists(const std::string& name) { return std::filesystem::exists(scratch_.file(name)); }
  /// "msgerror.txt", which goes to the user's state folder.
  std::string ErrorLogPath() { return state_.file("zelvo/msgerror.txt"); }
  std::string ReadErrorLog() { return state_.read("zelvo/msgerror.txt"); }
  bool ErrorLogExists() { return std::filesystem::exists(ErrorLogPath()); }

  zvt::TempDir scratch_{"msgtest"};
  zvt::TempDir state_{"msgstate"};
  zvt::ScopedEnv state_home_{"XDG_STATE_HOME", state_.path().c_str()};
  std::filesystem::path dir_ = scratch_.path();
  std::filesystem::path old_;
};

/// The 92-byte header: tag, a blank, four fields of 20 characters, CR LF.
inline std::string msg_header(const char* tag, long f1, long f2, long f3, const std::string& f4) {
  char text[128];
  std::snprintf(text, sizeof text, "%s %20ld%20ld%20ld%-20s\r\n", tag, f1, f2, f3, f4.c_str());
  return std::string(text, 92);
}

struct CompiledEntry {
  std::u16string key;
  std::u16string message;
  int slot;
};

inline void put_le32(std::string* out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out->push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

/// A "#compiled" file compiled for `slots` key-table slots.
inline std::string compiled_file(const std::vector<CompiledEntry>& entries, int slots) {
  std::u16string text;
  std::string table;
  for (const auto& e : entries) {
    const uint32_t key = static_cast<uint32_t>(text.size());
    text += e.key;
    text += u'\0';
    const uint32_t message = static_cast<uint32_t>(text.size());
    text += e.message;
    text += u'\0';
    put_le32(&table, key);
    put_le32(&table, message);
    put_le32(&table, static_cast<uint32_t>(e.slot));
  }
  std::string out = msg_header("#compiled", 2 * static_cast<long>(entries.size()),
                               static_cast<long>(text.size()), static_cast<long>(table.size()),
                               std::to_string(slots) + " R1.0");
  for (char16_t c : text) {
    out.push_back(static_cast<char>(c & 0xFF));
    out.push_back(static_cast<char>(c >> 8));
  }
  return out + table;
}

/// A "#ID-based" file with file ID `id`; an empty optional message (nullptr)
/// is absent (its index line points below the text block).
inline std::string id_file(int id, const std::vector<const char*>& messages, int base = 1000) {
  std::string block;
  std::string lines;
  for (const char* m : messages) {
    if (m == nullptr) {
      lines += std::to_string(base + 91 - 5) + "\n";
      continue;
    }
    lines += std::to_string(base + 91 + static_cast<long>(block.size())) + "\n";
    block += m;
    block.push_back('\0');
  }
  return msg_header("#ID-based", static_cast<long>(messages.size()) - 1,
                    static_cast<long>(block.size()), base, std::to_string(id)) +
         lines + block;
}

/// The message of a key, as text ("<null>" when there is none).
inline std::u16string find(const char16_t* key, int* msg_class = nullptr) {
  const WCHAR* m = msg_find_by_key(key, msg_class, 0);
  return m != nullptr ? std::u16string(m) : u"<null>";
}
