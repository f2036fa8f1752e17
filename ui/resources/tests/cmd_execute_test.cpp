// Access states of commands and the layers of functions around a command's
// action, as the application's registration layer sets them up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "coreservices/zelfunc.h"
#include "rtlcore/xar.h"
#include "uikernel/actions.h"
#include "uikernel/platform_upcalls.h"
#include "uir_registry.h"
#include "uir_test_support.h"
#include "uiresources/cmd_components.h"
#include "uiresources/cmd_execute.h"
#include "uiresources/trail.h"

namespace {

std::vector<std::string>& exec_calls() {
  static std::vector<std::string> calls;
  return calls;
}
void exec_log(const std::string& what) { exec_calls().push_back(what); }

// Access functions answer the state set for their slot.
int exec_states[4] = {3, 3, 3, 3};
template <int N>
int exec_access(int mode) {
  exec_log("access" + std::to_string(N) + "/" + std::to_string(mode));
  return exec_states[N];
}

// Answers of the palette and command functions by name; 1 unless set.
std::string exec_refuses;
int exec_answer(const std::string& name) { return exec_refuses == name ? 0 : 1; }

template <int N>
int exec_pal_fn(int) {
  static const char* const kNames[] = {"pal-access-pre", "pal-access-post", "pal-pre", "pal-post"};
  exec_log(kNames[N]);
  return exec_answer(kNames[N]);
}
template <int N>
int exec_pal_bracket(int, int phase, void*) {
  static const char* const kNames[] = {"pal-access-bracket", "pal-bracket"};
  exec_log(std::string(kNames[N]) + "/" + std::to_string(phase));
  return phase != 0 ? exec_answer(kNames[N]) : 1;
}
template <int N>
int exec_cmd_fn(uiCmdCommand*) {
  static const char* const kNames[] = {"cmd-pre", "cmd-post", "attr-pre", "attr-post"};
  exec_log(kNames[N]);
  return exec_answer(kNames[N]);
}
int exec_cmd_bracket(uiCmdCommand*, uiCmdValue*, int phase, void*) {
  exec_log("cmd-bracket/" + std::to_string(phase));
  return phase != 0 ? exec_answer("cmd-bracket") : 1;
}
int exec_action(uiCmdCommand* command, uiCmdValue*, void*) {
  exec_log(std::string("action:") + command->name);
  return 7;
}

// What the trail would have been given.
std::vector<std::string>& exec_trail() {
  static std::vector<std::string> lines;
  return lines;
}
int exec_trail_writer(const WCHAR* text) {
  exec_trail().push_back(uir_n(text));
  return 0;
}

class CommandExecution : public ::testing::Test {
 protected:
  void SetUp() override {
    writer_before_ = _ui_trail_set_output_writer(exec_trail_writer);
    exec_trail().clear();
    exec_calls().clear();
    exec_refuses.clear();
    for (int& s : exec_states) s = 3;
    palette_ = registry_.palette("tools", 1, 2);
  }
  uiCmdPalette* pal() { return uicmd_lookup_palatte(palette_); }
  uiCmdCommand* command(const char* name) {
    uiCmdCommand* c = registry_.define(name, 0);
    c->action = exec_action;
    c->action_name = "exec_action";
    return c;
  }
  /// One function in every layer of the palette and of the command.
  uiCmdCommand* layered(const char* name) {
    uiCmdPalette* p = pal();
    registry_.hang(&p->lists[UI_CMD_PAL_ACCESS_PRE], "access pre", exec_pal_fn<0>);
    registry_.hang(&p->lists[UI_CMD_PAL_ACCESS_POST], "access post", exec_pal_fn<1>);
    registry_.hang(&p->lists[UI_CMD_PAL_PRE], "pre", exec_pal_fn<2>);
    registry_.hang(&p->lists[UI_CMD_PAL_POST], "post", exec_pal_fn<3>);
    registry_.hang(&p->lists[UI_CMD_PAL_ACCESS_BRACKETS], "access bracket", exec_pal_bracket<0>);
    registry_.hang(&p->lists[UI_CMD_PAL_BRACKETS], "bracket", exec_pal_bracket<1>);
    registry_.access(&p->access, exec_access<0>, "palette access");
    uiCmdCommand* c = command(name);
    registry_.hang(&c->pre, "cmd pre", exec_cmd_fn<0>);
    registry_.hang(&c->post, "cmd post", exec_cmd_fn<1>);
    registry_.hang(&c->brackets, "cmd bracket", exec_cmd_bracket);
    registry_.access(&c->access, exec_access<1>, "cmd access");
    uiCmdAttrRecord* attr = registry_.attribute(c);
    registry_.hang(&attr->pre, "attr pre", exec_cmd_fn<2>);
    registry_.hang(&attr->post, "attr post", exec_cmd_fn<3>);
    registry_.access(&attr->access, exec_access<2>, "attr access");
    return c;
  }
  int run(uiCmdCommand* c) {
    uiCmdValue value{};
    _uicmd_value_init(&value, UI_CMD_VAL_NONE);
    int result = -2;
    uir_stderr_of([&] { result = _uicmd_cmd_execute(c, palette_, &value, nullptr); });
    return result;
  }
  void TearDown() override { _ui_trail_set_output_writer(writer_before_); }
  UirRegistry registry_;
  int palette_ = 0;
  ui_trail_writer_fn writer_before_ = nullptr;
};

TEST_F(CommandExecution, EveryLayerRunsInItsPlace) {
  uiCmdCommand* c = layered("exec.layers");
  EXPECT_EQ(run(c), 7);
  const std::vector<std::string> order = {
      "pal-access-pre", "pal-access-bracket/1", "access0/1", "access1/1", "access2/1", "pal-access-bracket/0",
      "pal-access-post", "attr-pre", "pal-pre", "pal-bracket/1", "cmd-pre", "cmd-bracket/1", "action:exec.layers",
      "cmd-bracket/0", "cmd-post", "pal-bracket/0", "pal-post", "attr-post"};
  EXPECT_EQ(exec_calls(), order);
  EXPECT_EQ(_uicmd_get_current_palette(), 0);
  EXPECT_EQ(c->status, -1);
}

TEST_F(CommandExecution, AStoppingFunctionSkipsTheInnerLayersOnly) {
  struct Row {
    const char* refuses;
    int result;
    std::vector<std::string> order;
  } const rows[] = {
      {"cmd-pre", 0,
       {"attr-pre", "pal-pre", "pal-bracket/1", "cmd-pre", "cmd-post", "pal-bracket/0", "pal-post", "attr-post"}},
      {"pal-bracket", 0, {"attr-pre", "pal-pre", "pal-bracket/1", "pal-bracket/0", "pal-post", "attr-post"}},
      {"cmd-bracket", 0,
       {"attr-pre", "pal-pre", "pal-bracket/1", "cmd-pre", "cmd-bracket/1", "cmd-bracket/0", "cmd-post",
        "pal-bracket/0", "pal-post", "attr-post"}},
      {"pal-pre", -1, {"attr-pre", "pal-pre", "pal-post", "attr-post"}},
      {"attr-pre", -1, {"attr-pre", "attr-post"}},
      {"pal-access-pre", -1, {"pal-access-pre", "pal-access-post"}},
  };
  uiCmdCommand* c = layered("exec.stops");
  for (const Row& row : rows) {
    exec_refuses = row.refuses;
    exec_calls().clear();
    EXPECT_EQ(run(c), row.result) << row.refuses;
    std::vector<std::string> seen;
    for (const std::string& call : exec_calls()) {
      if (call.rfind("access", 0) != 0 && call.rfind("pal-access-bracket", 0) != 0 &&
          (call != "pal-access-pre" || row.refuses == std::string("pal-access-pre")) &&
          (call != "pal-access-post" || row.refuses == std::string("pal-access-pre"))) {
        seen.push_back(call);
      }
    }
    EXPECT_EQ(seen, row.order) << row.refuses;
  }
}

TEST_F(CommandExecution, AccessStatesFollowTheOrderedScale) {
  uiCmdCommand* c = command("exec.access");
  registry_.access(&c->access, exec_access<0>, "a0");
  registry_.access(&c->access, exec_access<1>, "a1");
  registry_.access(&c->access, exec_access<2>, "a2");
  struct Row {
    const char* what;
    int states[3];
    int limit;
    int no_disallow;
    int state;
    size_t asked;
  } const rows[] = {
      {"all available", {3, 3, 3}, -1, 0, 3, 3},
      {"a disallowing function", {3, 2, 3}, -1, 0, 2, 3},
      {"a disallowing function with no-disallow", {3, 2, 3}, -1, 1, 3, 3},
      {"the walk stops at the limit", {3, 1, 3}, 2, 0, 1, 2},
      {"the least state wins", {1, 0, 3}, -1, 0, 0, 3},
  };
  for (const Row& row : rows) {
    for (int i = 0; i < 3; ++i) exec_states[i] = row.states[i];
    exec_calls().clear();
    int state = -9;
    uir_stderr_of([&] { state = _uicmd_command_is_accessible(c, palette_, 0, 0, row.limit, row.no_disallow); });
    EXPECT_EQ(state, row.state) << row.what;
    EXPECT_EQ(exec_calls().size(), row.asked) << row.what;
  }
  // A palette that is not active makes its commands unavailable; the
  // palette's disallow flag lifts that to DISALLOW.
  for (int& s : exec_states) s = 3;
  pal()->active = 0;
  uir_stderr_of([&] { EXPECT_EQ(_uicmd_command_is_accessible(c, palette_, 0, 0, -1, 0), 1); });
  pal()->flags |= UI_CMD_PALETTE_DISALLOW;
  uir_stderr_of([&] { EXPECT_EQ(_uicmd_command_is_accessible(c, palette_, 0, 0, -1, 0), 2); });
  // A placeholder is to be removed and never runs.
  uiCmdCommand* holder = _uicmd_command_find("exec.holder");
  if (holder == nullptr) holder = _uicmd_command_alloc_holder("exec.holder");
  ASSERT_NE(holder, nullptr);
  pal()->active = 1;
  pal()->flags = 0;
  uir_stderr_of([&] { EXPECT_EQ(_uicmd_command_is_accessible(holder, palette_, 0, 0, -1, 0), -1); });
  holder->action = exec_action;
  exec_calls().clear();
  EXPECT_EQ(run(holder), -1);
  holder->action = nullptr;
  EXPECT_TRUE(exec_calls().empty());
  // A cached state is used while it is fresh.
  uiCmdCommand* cached = command("exec.cached");
  uiCmdAccess* record = registry_.access(&cached->access, exec_access<3>, "a3", UI_CMD_ACCESS_CACHEABLE | UI_CMD_ACCESS_STALE);
  exec_states[3] = 1;
  EXPECT_EQ(_uicmd_command_is_accessible(cached, palette_, 0, 1, -1, 0), 1);
  exec_states[3] = 3;
  EXPECT_EQ(_uicmd_command_is_accessible(cached, palette_, 0, 1, -1, 0), 1);
  record->flags |= UI_CMD_ACCESS_STALE;
  EXPECT_EQ(_uicmd_command_is_accessible(cached, palette_, 0, 1, -1, 0), 3);
}

TEST_F(CommandExecution, GroupsTakeTheirBestSubCommand) {
  uiCmdCommand* off = command("exec.off");
  uiCmdCommand* on = command("exec.on");
  uiCmdCommand* also = command("exec.also");
  registry_.access(&off->access, exec_access<0>, "off");
  exec_states[0] = 1;
  uiCmdCommand* group = command("exec.group");
  registry_.group(group, {off, on, also});
  EXPECT_EQ(uicmd_cmd_is_accessible(group, palette_, 1, 0), 3);
  // An order function turns the list round.
  const uiCmdOrderFn reverse = [](uiCmdCommand** subs, int n) {
    std::reverse(subs, subs + n);
    return 0;
  };
  struct Row {
    int flags;
    uiCmdOrderFn order;
    int result;
    std::vector<std::string> ran;
  } const rows[] = {{0, nullptr, 7, {"action:exec.on", "action:exec.also"}},
                    {UI_CMD_GROUP_FIRST, nullptr, 7, {"action:exec.on"}},
                    {0, reverse, -1, {"action:exec.also", "action:exec.on"}},
                    {UI_CMD_GROUP_FIRST, reverse, 7, {"action:exec.also"}}};
  for (const Row& row : rows) {
    group->flags = row.flags;
    group->order = row.order;
    exec_calls().clear();
    exec_trail().clear();
    EXPECT_EQ(run(group), row.result) << row.flags;
    std::vector<std::string> ran;
    for (const std::string& call : exec_calls()) {
      if (call.rfind("action:", 0) == 0) ran.push_back(call);
    }
    EXPECT_EQ(ran, row.ran) << row.flags;
    // Each sub-command that ran is noted in the trail.
    std::vector<std::string> noted;
    for (const std::string& call : row.ran) noted.push_back("! Executed sub-command " + call.substr(7) + ".\n");
    EXPECT_EQ(exec_trail(), noted) << row.flags;
  }
  // The group's priority is that of its first available sub-command in order.
  group->priority = UI_CMD_NO_PRIORITY;
  on->priority = 5;
  also->priority = 8;
  for (uiCmdOrderFn order : {reverse, static_cast<uiCmdOrderFn>(nullptr)}) {
    group->order = order;
    EXPECT_EQ(_uicmd_command_get_priority(group, palette_, 1), order != nullptr ? 8 : 5);
  }
  on->priority = also->priority = UI_CMD_NO_PRIORITY;
  // A group that holds itself, at once or through another group, is
  // refused where it comes round again instead of recursing for ever.
  uiCmdCommand* outer = command("exec.outer");
  uiCmdCommand* inner = command("exec.inner");
  registry_.group(outer, {inner});
  registry_.group(inner, {outer, off});
  std::string err;
  err = uir_stderr_of([&] { EXPECT_EQ(uicmd_cmd_is_accessible(outer, palette_, 1, 0), 1); });
  EXPECT_NE(err.find("group command 'exec.outer' holds itself"), std::string::npos) << err;
  registry_.group(on, {on});
  on->flags = 0;
  err = uir_stderr_of([&] { EXPECT_EQ(_uicmd_cmd_group_execute(on, palette_, nullptr, nullptr), -1); });
  EXPECT_NE(err.find("holds itself"), std::string::npos) << err;
}

// A value function of the application is reached through its toolkit call,
// once the application has bound it.
std::vector<int> g_tk_value_ids;
int exec_tk_value(void* handle, int id, uiCmdCommand*, uiCmdValue* out) {
  g_tk_value_ids.push_back(id);
  _uicmd_value_init(out, UI_CMD_VAL_INT);
  out->number = static_cast<int>(reinterpret_cast<intptr_t>(handle));
  return 0;
}
int exec_never_called(uiCmdCommand*, uiCmdValue*) { return -1; }

TEST_F(CommandExecution, AToolkitValueFunctionIsCalledThroughItsBinding) {
  uiCmdCommand* c = command("exec.tkvalue");
  c->value_fn = exec_never_called;
  c->value_tk_id = 12;
  c->app_handle = reinterpret_cast<void*>(intptr_t{41});
  uiCmdValue value{};
  std::string err = uir_stderr_of([&] { EXPECT_EQ(_uicmd_command_value(c, palette_, &value), 0); });
  EXPECT_NE(err.find("_uicmd_command_value: call_tk_value_func was not bound"), std::string::npos) << err;
  EXPECT_EQ(value.type, UI_CMD_VAL_NONE) << "the value stays unset";
  ASSERT_EQ(zel_bind("call_tk_value_command_func", reinterpret_cast<zel_function>(exec_tk_value)), 1);
  uir_stderr_of([&] { EXPECT_EQ(_uicmd_command_value(c, palette_, &value), 0); });
  EXPECT_EQ(g_tk_value_ids, std::vector<int>{12});
  EXPECT_EQ(value.type, UI_CMD_VAL_INT);
  EXPECT_EQ(value.number, 41);
  c->value_fn = nullptr;
  c->value_tk_id = 0;
  c->app_handle = nullptr;
}

std::vector<std::string>& exec_echoed() {
  static std::vector<std::string> lines;
  return lines;
}
const char* exec_trace_option(const char* name) {
  return std::string(name) == "UI_CMD_TRACE" ? "exec.traced" : UirEnvironment::options(name);
}

TEST_F(CommandExecution, TheTracedCommandPrintsItsAccessibility) {
  uiCmdCommand* traced = command("exec.traced");
  uiCmdCommand* quiet = command("exec.quiet");
  registry_.access(&traced->access, exec_access<0>, "t");
  exec_states[0] = 2;
  ui_platform_upcalls fake = ui_platform_upcalls_current();
  fake._ui_getenv_hidden = exec_trace_option;
  const ui_platform_upcalls before = ui_platform_upcalls_install(fake);
  _uicmd_trace_print([](const char* line) { exec_echoed().push_back(line); });
  const std::string out = uir_stdout_of([&] {
    uir_stderr_of([&] {
      _uicmd_command_is_accessible(traced, palette_, 0, 0, -1, 0);
      _uicmd_command_is_accessible(quiet, palette_, 0, 0, -1, 0);
      _uicmd_command_update(traced, palette_);
    });
  });
  _uicmd_trace_print(nullptr);
  ui_platform_upcalls_install(before);
  const std::vector<std::string> lines = {"Check accessibility of command 'exec.traced'\n",
                                          "      accessibility of command 'exec.traced' is: ACCESS_DISALLOW\n",
                                          // No component shows it: the update asks no access.
                                          "Checking info of command 'exec.traced' - com_count = 0\n"};
  std::string all;
  for (const std::string& line : lines) all += line;
  EXPECT_EQ(out, all);
  EXPECT_EQ(exec_echoed(), lines);
}

TEST_F(CommandExecution, ContextsThatNameEachOtherAreSearchedOnce) {
  const int other = registry_.palette("other", 2, 1);
  uiCmdCommand* c = command("exec.found");
  _uicmd_list_add(&uicmd_lookup_palatte(other)->commands, c);
  uiCmdContext first{}, second{};
  _uicmd_list_add(&first.palettes, pal());
  _uicmd_list_add(&second.palettes, uicmd_lookup_palatte(other));
  _uicmd_list_add(&first.supers, &second);
  _uicmd_list_add(&second.supers, &first);
  std::vector<int> visited;
  EXPECT_EQ(_uicmd_context_enum_palettes(
                &second,
                [](int palette, void* data) {
                  static_cast<std::vector<int>*>(data)->push_back(palette);
                  return 1;
                },
                &visited),
            0);
  EXPECT_EQ(visited, (std::vector<int>{other, palette_}));
  EXPECT_EQ(_uicmd_find_palette_in_context(&first, c), other);
  uicmd_lookup_palatte(other)->active = 0;
  uir_stderr_of([&] { EXPECT_EQ(_uicmd_find_palette_in_context(&first, c), 0); });
  for (uiCmdContext* x : {&first, &second}) {
    _uicmd_list_free(&x->palettes);
    _uicmd_list_free(&x->supers);
  }
}

TEST_F(CommandExecution, PalettesCommandsAndContextsAreEnumerated) {
  const int other = registry_.palette("other", 3, 1);
  uiCmdCommand* a = command("exec.a");
  uiCmdCommand* b = command("exec.b");
  for (uiCmdCommand* c : {a, b}) _uicmd_list_add(&pal()->commands, c);
  uiCmdContext first{}, second{};
  first.name = const_cast<char*>("first");
  second.name = const_cast<char*>("second");
  first.next = &second;
  _uicmd_tables().contexts = &first;
  struct Walk {
    std::vector<std::string> seen;
    int stop_at = -1;  // the visit that answers 0
    int fail_at = -1;  // the visit that answers -1
    int answer() {
      const int n = static_cast<int>(seen.size()) - 1;
      return n == fail_at ? -1 : n == stop_at ? 0 : 1;
    }
  };
  const auto palettes = [](int palette, void* data) {
    auto* w = static_cast<Walk*>(data);
    w->seen.push_back(_uicmd_palette_name(palette));
    return w->answer();
  };
  const auto commands = [](void* item, void* data) {
    auto* w = static_cast<Walk*>(data);
    w->seen.push_back(static_cast<uiCmdCommand*>(item)->name);
    return w->answer();
  };
  const auto walk_context = [](uiCmdContext* c, uiCmdPaletteFn, void* data) {
    auto* w = static_cast<Walk*>(data);
    w->seen.push_back(_uicmd_context_name(c));
    return w->answer();
  };
  struct Row {
    const char* what;
    std::function<int(Walk*)> walk;
    int stop_at, fail_at;
    int result;
    std::vector<std::string> seen;
  } const rows[] = {
      {"every palette", [&](Walk* w) { return _uicmd_palette_enum(palettes, w); }, -1, -1, 0, {"tools", "other"}},
      {"stopped", [&](Walk* w) { return _uicmd_palette_enum(palettes, w); }, 0, -1, 0, {"tools"}},
      {"failed", [&](Walk* w) { return _uicmd_palette_enum(palettes, w); }, -1, 0, -1, {"tools"}},
      {"a palette's commands", [&](Walk* w) { return _uicmd_palette_enum_commands(palette_, commands, w); }, -1, -1,
       0, {"exec.a", "exec.b"}},
      {"none in the other", [&](Walk* w) { return _uicmd_palette_enum_commands(other, commands, w); }, -1, -1, 0, {}},
      {"no palette", [&](Walk* w) { return _uicmd_palette_enum_commands(uicmd_palette_handle(3, 2), commands, w); },
       -1, -1, -1, {}},
      {"every context",
       [&](Walk* w) {
         return _uicmd_contexts_enum(walk_context, palettes, w);
       },
       -1, -1, 0, {"first", "second"}},
      {"contexts while the visit goes on",
       [&](Walk* w) {
         return _uicmd_contexts_enum(walk_context, palettes, w);
       },
       0, -1, 0, {"first"}},
  };
  for (const Row& row : rows) {
    Walk w;
    w.stop_at = row.stop_at;
    w.fail_at = row.fail_at;
    uir_stderr_of([&] { EXPECT_EQ(row.walk(&w), row.result) << row.what; });
    EXPECT_EQ(w.seen, row.seen) << row.what;
  }
  EXPECT_EQ(_uicmd_context_find("second"), &second);
  EXPECT_EQ(_uicmd_context_find("third"), nullptr);
  EXPECT_EQ(_uicmd_context_find(nullptr), nullptr);
  EXPECT_EQ(_uicmd_context_name(nullptr), nullptr);
  _uicmd_tables().contexts = nullptr;
}

// ---- Palette updates and per-palette values --------------------------------------------

std::vector<int>& exec_palettes_seen() {
  static std::vector<int> seen;
  return seen;
}
int exec_seen_palette(int palette) {
  exec_palettes_seen().push_back(palette);
  return exec_answer("seen");
}
void* exec_global_65(void* data, void*) {
  ++*static_cast<int*>(data);
  return data;
}
int exec_update_record(uiCmdCommand* command, int, void*) {
  exec_log(std::string("update:") + command->name);
  return 1;
}

TEST_F(CommandExecution, PaletteUpdatesWalkActiveAndMarkedPalettes) {
  const int marked = registry_.palette("marked", 2, 1);
  const int idle = registry_.palette("idle", 3, 1);
  uicmd_lookup_palatte(marked)->active = 0;
  uicmd_lookup_palatte(marked)->needs_update = 1;
  uicmd_lookup_palatte(idle)->active = 0;
  uiCmdContext context{};
  for (int p : {palette_, marked, idle}) {
    registry_.hang(&uicmd_lookup_palatte(p)->lists[UI_CMD_PAL_ACCESS_PRE], "seen", exec_seen_palette);
    uicmd_lookup_palatte(p)->context = &context;
    _uicmd_list_add(&context.palettes, uicmd_lookup_palatte(p));
  }
  _uicmd_tables().contexts = &context;
  uiCmdCommand* c = command("exec.update");
  _uicmd_list_add(&pal()->commands, c);
  uiCmdAccess* cached = registry_.access(&c->access, exec_access<0>, "cached", UI_CMD_ACCESS_CACHEABLE);
  int called = 0;
  _ui_krn_global_actions_reset();
  ASSERT_EQ(_ui_krn_global_set_action(65, exec_global_65, &called, nullptr), 0);
  _uicmd_set_current_palette(idle);
  exec_palettes_seen().clear();
  EXPECT_EQ(_uicmd_palette_update_interface(), 0);
  EXPECT_EQ(exec_palettes_seen(), (std::vector<int>{palette_, marked}));
  EXPECT_EQ(uicmd_lookup_palatte(marked)->needs_update, 0);
  EXPECT_NE(cached->flags & UI_CMD_ACCESS_STALE, 0);
  EXPECT_EQ(called, 1);
  EXPECT_EQ(_uicmd_get_current_palette(), idle);
  _ui_krn_global_actions_reset();
  _uicmd_tables().contexts = nullptr;
  _uicmd_list_free(&context.palettes);

  // One palette's update: only when active, marked or forced; inside its
  // access functions; over the given commands or the palette's own.
  uiCmdCommand* d = command("exec.given");
  struct Row {
    const char* what;
    int palette;
    bool given;
    int force;
    const char* refuses;
    int result;
    std::vector<std::string> calls;
  } const rows[] = {
      {"an idle palette is left alone", idle, false, 0, "", 1, {}},
      {"forced", idle, false, 1, "", 1, {"pal-access-post"}},
      {"the palette's own commands", palette_, false, 0, "", 1, {"update:exec.update", "pal-access-post"}},
      {"the given ones", palette_, true, 0, "", 1, {"update:exec.given", "pal-access-post"}},
      {"a refusing access function", palette_, false, 0, "seen", -1, {"pal-access-post"}},
  };
  for (int p : {palette_, idle}) {
    registry_.hang(&uicmd_lookup_palatte(p)->lists[UI_CMD_PAL_ACCESS_POST], "post", exec_pal_fn<1>);
  }
  for (const Row& row : rows) {
    exec_calls().clear();
    exec_refuses = row.refuses;
    uiCmdCommand* given[] = {d};
    int result = 0;
    uir_stderr_of([&] {
      result = _uicmd_palette_update_func(row.palette, 1, row.given ? given : nullptr, 1, row.force, exec_update_record,
                                          nullptr);
    });
    EXPECT_EQ(result, row.result) << row.what;
    EXPECT_EQ(exec_calls(), row.calls) << row.what;
    EXPECT_EQ(_uicmd_get_current_palette(), idle) << row.what;
    EXPECT_EQ(_ui_krn_callback_depth(), 0) << row.what;
  }
  std::string err = uir_stderr_of([&] { EXPECT_EQ(_uicmd_palette_update_func(0, 1, nullptr, 0, 1, exec_update_record, nullptr), -1); });
  EXPECT_NE(err.find("_uicmd_palette_update_func: NULL palette passed"), std::string::npos) << err;
  _uicmd_set_current_palette(0);
}

TEST_F(CommandExecution, TheActionsValueIsKeptForEachPaletteOfTheContext) {
  const int near = registry_.palette("near", 2, 1);
  const int far = registry_.palette("far", 3, 1);
  uiCmdContext context{}, elsewhere{};
  for (int p : {palette_, near}) {
    uicmd_lookup_palatte(p)->context = &context;
    _uicmd_list_add(&context.palettes, uicmd_lookup_palatte(p));
  }
  uicmd_lookup_palatte(far)->context = &elsewhere;
  _uicmd_list_add(&elsewhere.palettes, uicmd_lookup_palatte(far));
  uiCmdCommand* c = command("exec.kept");
  c->type = 3;  // an integer command
  c->palette_values = static_cast<uiCmdPaletteValue*>(xar_alloc(0, sizeof(uiCmdPaletteValue), 4));
  _uicmd_value_init(&c->default_value, UI_CMD_VAL_INT);
  c->default_value.number = 5;
  for (int p : {palette_, near, far}) _uicmd_list_add(&uicmd_lookup_palatte(p)->commands, c);
  struct Row {
    int type;
    int number;
    int want[3];
  } const rows[] = {{UI_CMD_VAL_INT, 42, {42, 42, 5}}, {UI_CMD_VAL_TOGGLE, 9, {42, 42, 5}}};
  for (const Row& row : rows) {
    uiCmdValue value{};
    _uicmd_value_init(&value, row.type);
    value.number = row.number;
    uir_stderr_of([&] { EXPECT_EQ(_uicmd_cmd_execute(c, palette_, &value, nullptr), 7); });
    const int palettes[3] = {palette_, near, far};
    for (int i = 0; i < 3; ++i) {
      uiCmdValue out{};
      EXPECT_EQ(_uicmd_command_value(c, palettes[i], &out), 0);
      EXPECT_EQ(out.type, UI_CMD_VAL_INT) << i;
      EXPECT_EQ(out.number, row.want[i]) << i;
      _uicmd_value_free(&out);
    }
  }
  void* array = c->palette_values;
  for (int i = 0; i < xar_count(&array); ++i) _uicmd_value_free(&c->palette_values[i].value);
  xar_free(&array);
  c->palette_values = nullptr;
  _uicmd_value_free(&c->default_value);
  for (uiCmdContext* x : {&context, &elsewhere}) _uicmd_list_free(&x->palettes);
}

}  // namespace
