// The back end's answers to kernel rows that have a default of the kernel's
// own, in a process of their own (the catalogs load once): message texts
// from the catalogs (none for id 0, formatted when the untranslated text is
// asked), the names of functions from the core services' symbol lookup (the
// symbol table files name what no dynamic symbol does, a declaration cut
// down to its name), and the display option of the global attributes.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "coreservices/msg.h"
#include "fileaccess/zelstack.h"
#include "plat/process.h"
#include "testkit/capture.h"
#include "testkit/catalogs.h"
#include "testkit/env.h"
#include "testkit/tempdir.h"
#include "uikernel/event_loop.h"
#include "uikernel/global.h"
#include "uikernel/global_names.h"
#include "uikernel/platform_upcalls.h"
#include "uiplatform/services.h"

namespace {

__attribute__((noinline)) int traced_probe(int v) { return v * 3 + 1; }
__attribute__((noinline)) int plain_probe(int v) { return v * 5 + 2; }
__attribute__((noinline)) int unnamed_probe(int v) { return v * 7 + 3; }

TEST(BackEndAnswers, MessageTextsComeFromTheCatalogs) {
  zvt::TempDir dir("uip_msgs");
  const std::filesystem::path old = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  // File 0, so that id 0 would name its first message.
  dir.write("ui.msg", zvt::id_catalog_file(0, {"Open part", "Line one\\nline two|||the trail's part",
                                               "%0s of files"}));
  dir.write("ui.ndx", "ui.msg\n");
  msg_init(u"ui.ndx");
  std::filesystem::current_path(old);
  struct Case {
    int id, untranslated;
    const char16_t* text;  // null: none
  };
  const Case cases[] = {
      {1, 0, u"Line one\\nline two|||the trail's part"},
      {1, 1, u"Line one\nline two"},
      {2, 1, u"%0s of files"},  // no arguments to format it with
      {0, 0, nullptr},
      {9, 0, nullptr},
      {9, 1, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.id << " " << c.untranslated);
    zvt::CaptureStd out(1);
    const char16_t* text = _ui_msg_text(c.id, c.untranslated);
    if (c.text == nullptr) {
      EXPECT_EQ(text, nullptr);
    } else {
      ASSERT_NE(text, nullptr);
      EXPECT_EQ(std::u16string(text), c.text);
    }
  }
}

TEST(BackEndAnswers, FunctionNamesComeFromTheSymbolTables) {
  zvt::TempDir dir("uip_symbols");
  zvt::ScopedEnv tmp("TMPDIR", dir.path().c_str());
  zvt::ScopedEnv mode("STACK_TRACE_SYMBOL_FILE_ENV", "1");
  // One module of eight bytes before each probe: its table names the probe.
  const std::string table = "sym_tbl_" + std::to_string(GetCurrentProcessId()) + "_dll_";
  struct Case {
    int (*function)(int);
    const char* module;
    const char* line;  // null: no module
    const char* name;  // null: none
  };
  const Case cases[] = {
      {traced_probe, "traced", "8      int traced_probe(int)\n", "traced_probe"},
      {plain_probe, "plain", "8      plain_probe\n", "plain_probe"},
      {unnamed_probe, nullptr, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    if (c.module == nullptr) continue;
    const auto at = reinterpret_cast<uintptr_t>(c.function);
    ASSERT_TRUE(stack_trace_add_symbol_module(at - 8, at + 1, c.module));
    dir.write(table + c.module, c.line);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.module != nullptr ? c.module : "none");
    const char* name = _ui_function_name(reinterpret_cast<const void*>(c.function));
    if (c.name == nullptr) {
      EXPECT_EQ(name, nullptr);
    } else {
      ASSERT_NE(name, nullptr);
      EXPECT_STREQ(name, c.name);
      // The same text again: callers print it and never free it.
      EXPECT_EQ(_ui_function_name(reinterpret_cast<const void*>(c.function)), name);
    }
  }
}

TEST(BackEndAnswers, TheDisplayOptionIsTheOverlayPlanesUse) {
  for (int type : {2, 0}) {
    SCOPED_TRACE(type);
    _ui_set_display_type(type);
    int option = -1;
    ASSERT_EQ(_ui_krn_global_inquire_list(UI_display_option_Attr, &option, 0), 0);
    EXPECT_EQ(option, type == 2 ? 1 : 0);
  }
}

}  // namespace
