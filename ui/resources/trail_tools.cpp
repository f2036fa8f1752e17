// The tester's tools while a trail plays: the single-step dialog asked
// before each line, the training display that takes its place in training
// runs, the trail file window with the current line marked, and pausing
// when a line goes out of sequence. The windows are built through the
// public component interface; the trail coordinator supplies the line
// number, the input file and the single-step, retry and input switches.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "coreservices/buildinfo.h"
#include "coreservices/runmode.h"
#include "coreservices/zelfunc.h"
#include "fileaccess/zfa.h"
#include "fileaccess/zfaio.h"
#include "rtlcore/memmgr.h"
#include "tools_internal.h"
#include "uikernel/attr_ids.h"
#include "uikernel/global_names.h"
#include "uikernel/op_ids.h"
#include "uikernel/platform_upcalls.h"
#include "uiresources/tools.h"
#include "uiresources/trailcoord.h"
#include "uiresources/valtext.h"

namespace {

// Decides, before a trail line is played, whether to go on, and shows the tester where the trail
// stands. The coordinator calls _ui_trail_step_dialog, which either updates the training display
// or runs the step dialog and returns the status its buttons pass to ui_exit_device: 0 for End, 1
// for Step, 2 for Continue, 3 for Run to and 4 for a pause change. TrailToolsState carries the
// run-to target, the marked line and the cached training switches from one call to the next. The
// windows themselves are found again by name, so each use first asks whether the device exists.
constexpr const char* kStepDialog = "ui_single_step";
constexpr const char* kFileWindow = "ui_singlestep_trail_dlg";
constexpr const char* kTrailDesktop = "UI Desktop";
constexpr const char16_t* kStepTitle = u"Single Step Trail";
constexpr int kSingleStepRunMode = 1111;
constexpr int kTrailPiece = 260;  // the most one read of the trail file takes

// Kept between calls of the step callback and put back by _ui_trail_tools_reset.
struct TrailToolsState {
  // The line to stop at next; 0 means no target, as line numbers are not below it.
  int run_to = 0;
  bool title_allocated = false;
  std::u16string title;
  // Index of the marked line counted from 0, one less than the trail's line number; -1 when none
  // is marked.
  int highlighted = -1;
  // Cleared after the first pause made by hand, so the warning about actions during a pause is
  // shown once.
  int pause_message_pending = 1;
  // -1 until first asked for, then 0 or 1; see decide_training.
  int training_line = -1;
  int training_time = -1;
};

TrailToolsState& tts() {
  static TrailToolsState s;
  return s;
}

// The host's event-loop flag functions, looked up once; a name nobody bound
// gets a fallback so that the lookup is not repeated.
using alien_get_fn = int (*)();
using alien_set_fn = void (*)(int);
// Answering 0 means that single_step_dialog finds no flag to clear or restore when the host has no
// such function.
int alien_get_fallback() { return 0; }
void alien_set_fallback(int) {}
alien_get_fn g_alien_get = nullptr;
alien_set_fn g_alien_set = nullptr;

// The two names are looked up separately, so a host that binds just one of them still gets a
// callable function for the other.
void alien_lookup() {
  if (g_alien_get == nullptr) {
    g_alien_get = zel_is_bound("_dui_get_alien_eventloop_flag") != 0
                      ? reinterpret_cast<alien_get_fn>(zel_call("_dui_get_alien_eventloop_flag"))
                      : alien_get_fallback;
  }
  if (g_alien_set == nullptr) {
    g_alien_set = zel_is_bound("_dui_set_alien_eventloop_flag") != 0
                      ? reinterpret_cast<alien_set_fn>(zel_call("_dui_set_alien_eventloop_flag"))
                      : alien_set_fallback;
  }
}

std::u16string widen(const std::string& text) {
  WCHAR* wide = _ui_parser_narrow_to_wide(text.c_str(), nullptr);
  std::u16string out = wide != nullptr ? std::u16string(wide) : std::u16string();
  freemem(wide);
  return out;
}

std::u16string wide_number(int n) { return widen(std::to_string(n)); }

// Trail lines go into a rich-text (HTML) area: their own "<", ">" and "&"
// must stay text.
std::u16string html_escape(const std::u16string& text) {
  std::u16string out;
  out.reserve(text.size());
  // Each character is looked at once, so the ampersand of an entity just added is not escaped a
  // second time.
  for (char16_t c : text) {
    switch (c) {
      case u'<': out += u"&lt;"; break;
      case u'>': out += u"&gt;"; break;
      case u'&': out += u"&amp;"; break;
      default: out += c;
    }
  }
  return out;
}

// Null gives an empty line. The line feed is cut because the text goes back as the replacement of
// one line.
std::u16string before_line_feed(const char16_t* text) {
  if (text == nullptr) return std::u16string();
  std::u16string line(text);
  const size_t lf = line.find(u'\n');
  if (lf != std::u16string::npos) line.resize(lf);
  return line;
}

// The status travels in the data pointer as a number and is never followed as an address. Ending
// the device with it makes ui_activate_device in single_step_dialog return that number.
int exit_with_status(const char* device, const char*, int, void* data, void*) {
  return uit().ui_exit_device(device, static_cast<int>(reinterpret_cast<intptr_t>(data)));
}

int global_operation_action(const char*, const char*, int, void* data, void*) {
  return uit_global_do_operation(static_cast<int>(reinterpret_cast<intptr_t>(data)));
}

int show_file_action(const char*, const char*, int, void*, void*) { return _ui_trail_show_file(); }

// The final 0 marks a pause made by hand, as opposed to one caused by a line out of sequence.
int pause_action(const char* device, const char* component, int, void*, void*) {
  return _ui_trail_toggle_pause(device, component, 0);
}


// ---- Building the windows ----------------------------------------------------

// A part's creation attributes, joined from the groups below in the order
// written.
using tool_pairs = std::vector<uit_pair>;

// Takes the left list by value and appends to it, so the order is kept and an attribute named in
// both groups appears twice.
tool_pairs operator+(tool_pairs a, const tool_pairs& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

tool_pairs cell(int row, int col) {
  return {{UI_grid_row_Attr, uit_int(row)}, {UI_grid_col_Attr, uit_int(col)}};
}

// Offsets in the order left, top, right, bottom.
tool_pairs margins(int left, int top, int right, int bottom) {
  return {{UI_left_offset_Attr, uit_int(left)},
          {UI_top_offset_Attr, uit_int(top)},
          {UI_right_offset_Attr, uit_int(right)},
          {UI_bottom_offset_Attr, uit_int(bottom)}};
}
tool_pairs margins(int offset) { return margins(offset, offset, offset, offset); }

tool_pairs attached_all_round() {
  return {{UI_attach_left_Attr, uit_int(1)},
          {UI_attach_top_Attr, uit_int(1)},
          {UI_attach_right_Attr, uit_int(1)},
          {UI_attach_bottom_Attr, uit_int(1)}};
}

// A tool window: a Dialog of its own on the desktop; add_component's result.
int add_window(const char* device, const tool_pairs& pairs) {
  // The desktop is both the device and the parent here. Callers take any result other than 0 as
  // failure.
  return uit_add_component(kTrailDesktop, kTrailDesktop, "Dialog", device, pairs);
}

// A part of the window device, inside parent (the window itself when null).
void add_part(const char* device, const char* class_name, const char* name, const tool_pairs& pairs,
              const char* parent = nullptr) {
  // The result is dropped, so a part that cannot be made does not stop the rest of the window from
  // being built.
  uit_add_component(device, parent != nullptr ? parent : device, class_name, name, pairs);
}

int decide_training(int& flag, const char* variable) {
  // Decided once and then kept, so a later change to the variable has no effect until the tools
  // are reset. The variable only has to exist; its value is not looked at. Debug messages must be
  // on as well.
  if (flag < 0) {
    flag = uit().dbg_messages_on() != 0 && _ui_getenv_hidden(variable) != nullptr ? 1 : 0;
  }
  return flag;
}

int training_display() {
  const int line = tc_line_number();
  // Without mouse animation the display is given up: the windows go, single stepping is switched
  // off and the result is 2, the same number the Continue button gives.
  if (zel_get_mouse_animation() == 0) {
    _ui_trail_destroy_step_dialogs();
    tc_set_single_step(0);
    return 2;
  }
  // Built at the first line and reused afterwards; later calls just change the number and the
  // clock.
  if (uit_device_exists(kStepDialog) == 0) {
    const tool_pairs window =
        tool_pairs{{UI_dialog_style_Attr, uit_int(21)},
                   {UI_title_bar_Attr, uit_int(_ui_trail_training_time_mode())},
                   {UI_label_alignment_Attr, uit_int(2)},
                   {UI_start_location_Attr, uit_int(9)},
                   {UI_resizeable_Attr, uit_int(0)}} +
        margins(2) +
        tool_pairs{{UI_always_on_top_Attr, uit_int(1)},
                   {UI_grid_horz_cells_Attr, uit_int(1)},
                   {UI_grid_vert_cells_Attr, uit_int(1)}};
    if (add_window(kStepDialog, window) != 0) return -1;
    add_part(kStepDialog, "Label", "line",
             cell(0, 0) + attached_all_round() +
                 tool_pairs{{UI_columns_Attr, uit_int(6)}, {UI_label_Attr, uit_wide(u"\r")}});
    uit_value size{uit_value::DOUBLE, 0, 0.0, 0};
    if (uit().ui_retrieve(kStepDialog, "line", UI_font_size_Attr, &size) == 0) {
      // The label is shown at twice the size it was created with. This runs once per window,
      // inside the creation branch, so the size does not grow from line to line.
      uit().ui_modify(kStepDialog, "line", UI_font_size_Attr, uit_double(size.number * 2.0));
    }
    uit().ui_manage_device(kStepDialog);
  }
  if (_ui_trail_training_time_mode() != 0) {
    const int64_t t = uit()._ui_process_milliseconds();
    const int64_t hours = t / 3600000;
    const int64_t minutes = (t - hours * 3600000) / 60000;
    // Each step takes away the larger units already counted. For example, 7384000 ms is 2 hours
    // with 184000 left, then 3 minutes and 4 seconds, shown as 02:03:04.
    const int64_t seconds = (t - hours * 3600000 - minutes * 60000) / 1000;
    char clock[64];
    std::snprintf(clock, sizeof clock, "%02d:%02d:%02d", static_cast<int>(hours), static_cast<int>(minutes),
                  static_cast<int>(seconds));
    const std::u16string title = widen(clock);
    uit().ui_modify(kStepDialog, kStepDialog, UI_label_Attr, uit_wide(title.c_str()));
  }
  const std::u16string number = wide_number(line);
  uit().ui_modify(kStepDialog, "line", UI_label_Attr, uit_wide(number.c_str()));
  // The same number as the Step button gives, without waiting for the tester.
  return 1;
}

// Copies a button's accelerator text into its help text.
void accelerator_help(const char* button) {
  int status = 0;
  // The button was given only a key code, so its text form is read back from the finished button;
  // if that fails, the help text is left alone.
  const std::u16string text = uit_retrieve_wide(kStepDialog, button, UI_accelerator_Attr, &status);
  if (status == 0) uit().ui_modify(kStepDialog, button, UI_help_text_Attr, uit_wide(text.c_str()));
}

// Packs a small number into the data pointer of an action; exit_with_status and
// global_operation_action unpack it with the reverse cast.
uit_value word(intptr_t v) { return uit_ptr(reinterpret_cast<const void*>(v)); }

// A button of the single-step dialog; one with an accelerator key shows the
// key in its help text.
void step_button(const char* name, int row, int col, const char16_t* label, int key,
                 const uit_pair& action, const tool_pairs& more = {}) {
  tool_pairs pairs = cell(row, col) + tool_pairs{{UI_label_Attr, uit_wide(label)}};
  // Key 0 stands for no accelerator: no code is set, and no help text is asked for below.
  if (key != 0) pairs.push_back({UI_accelerator_code_Attr, uit_int(key)});
  pairs.push_back(action);
  add_part(kStepDialog, "PushButton", name, pairs + more);
  if (key != 0) accelerator_help(name);
}

// Returns -1 only when the window itself cannot be made. The buttons that leave the dialog all use
// exit_with_status with a different number, and single_step_dialog acts on that number, so the two
// must be changed together.
int create_step_dialog() {
  using uit_action::Activate;
  // Output is turned off for the device so that _ui_trail_output_enabled answers 0 for the dialog
  // and its parts.
  const tool_pairs window = tool_pairs{{UI_trail_output_Attr, uit_int(0)},
                                       {UI_label_alignment_Attr, uit_int(0)},
                                       {UI_start_location_Attr, uit_int(9)},
                                       {UI_resizeable_Attr, uit_int(0)}} +
                            margins(2) +
                            tool_pairs{{UI_default_button_Attr, uit_text("step")},
                                       {UI_always_on_top_Attr, uit_int(1)},
                                       {UI_grid_horz_cells_Attr, uit_int(3)},
                                       {UI_grid_vert_cells_Attr, uit_int(2)}};
  if (add_window(kStepDialog, window) != 0) return -1;
  step_button("step", 0, 0, u"&Step", 0x180000, uit_on(Activate, exit_with_status, word(1)),
              {{UI_grid_vert_cells_Attr, uit_int(2)},
               {UI_attach_top_Attr, uit_int(1)},
               {UI_attach_bottom_Attr, uit_int(1)},
               {UI_use_standard_width_Attr, uit_int(1)}});
  step_button("continue", 0, 1, u"&Continue", 0x130000,
              uit_on(Activate, exit_with_status, word(2)));
  step_button("end", 0, 2, u"&End", 0x1130000, uit_on(Activate, exit_with_status, word(0)));
  step_button("run", 1, 1, u"&Run to:", 0x2180000, uit_on(Activate, exit_with_status, word(3)));
  // The target of Run to, an integer from 0 to 1000000; single_step_dialog reads it when the
  // dialog ends with 3.
  add_part(kStepDialog, "InputPanel", "line",
           cell(1, 2) + tool_pairs{{UI_columns_Attr, uit_int(1)},
                                   {UI_input_type_Attr, uit_int(2)},
                                   {UI_min_integer_Attr, uit_int(0)},
                                   {UI_max_integer_Attr, uit_int(1000000)},
                                   {UI_integer_Attr, uit_int(0)}});
  // The diagnostic buttons need debug messages on; Find Text also needs its environment variable
  // to exist.
  if (uit().dbg_messages_on() != 0) {
    step_button("spy", 1, 3, u"Sp&y", 0x2590000,
                uit_on(Activate, global_operation_action, word(UI_global_open_spy_Op)));
    if (_ui_getenv_hidden("TEXT_ORIGIN_TRACKING") != nullptr) {
      step_button("find", 0, 4, u"&Find Text", 0x2460000,
                  uit_on(Activate, global_operation_action, word(UI_global_open_spy_variant_Op)));
    }
  }
  step_button("show_file", 0, 3, u"Show Trail File", 0, uit_on(Activate, show_file_action));
  // The label doubles as the state: _ui_trail_toggle_pause and _ui_trail_out_of_sequence_pause
  // compare it with this exact text, so it has to be changed in all three places.
  step_button("pause_resume", 1, 4, u"Pause", 0, uit_on(Activate, pause_action));
  tc_set_retry_mode(1);
  // A dialog made again after one destroyed without End must not be told
  // twice of a line out of sequence: the second call would resume at once.
  tc_remove_notification(_ui_trail_out_of_sequence_pause, nullptr);
  tc_add_notification(_ui_trail_out_of_sequence_pause, nullptr, nullptr);
  tts().title_allocated = true;
  tts().title.clear();
  tts().title.reserve(std::u16string(kStepTitle).size() + 64);
  // A target left from an earlier dialog is dropped, so the new one stops at the current line.
  tts().run_to = 0;
  return 0;
}

int single_step_dialog() {
  TrailToolsState& s = tts();
  // Making the dialog clears the run-to target, so this has to come before the target is tested
  // below.
  if (uit_device_exists(kStepDialog) == 0 && create_step_dialog() != 0) return -1;
  const int line = tc_line_number();
  if (s.title_allocated) {
    s.title = std::u16string(kStepTitle) + u": " + wide_number(line) + u"\n";
    // Done before the run-to test, so the title and the mark in the file window follow the trail
    // through lines that do not stop.
    _ui_trail_highlight_line(line);
    uit().ui_modify(kStepDialog, kStepDialog, UI_label_Attr, uit_wide(s.title.c_str()));
  }
  if (line < s.run_to) return 1;
  alien_lookup();
  for (;;) {
    const int host_flag = g_alien_get();
    // The host's flag is cleared while the dialog waits and set again afterwards, but only if it
    // was on; each turn of the loop reads it afresh.
    if (host_flag != 0) g_alien_set(0);
    uit().ui_modify(kStepDialog, kStepDialog, UI_dialog_style_Attr, uit_int(3));
    uit_do_operation(kStepDialog, kStepDialog, UI_activate_dialog_Op);
    int r = uit().ui_activate_device(kStepDialog);
    if (r == 0) {
      // The notification goes before the window, because its callback works on the dialog's pause
      // button.
      tc_remove_notification(_ui_trail_out_of_sequence_pause, nullptr);
      _ui_trail_destroy_step_dialogs();
    } else if (r == 2) {
      // Stepping can come from the run mode as well as from the coordinator's switch, so Continue
      // also has to leave that mode or the next line would ask again.
      if (run_mode_is(kSingleStepRunMode) != 0) set_run_mode(0);
    } else if (r == 3) {
      uit_value target{uit_value::INT, 0, 0.0, 0};
      // A target that cannot be read counts as 0, which no line is below, so the tester is asked
      // again.
      s.run_to = uit().ui_retrieve(kStepDialog, "line", UI_integer_Attr, &target) == 0
                     ? static_cast<int>(target.word)
                     : 0;
      if (line < s.run_to) {
        r = 1;
      } else {
        s.run_to = 0;
        r = -1;
      }
    }
    // After End the window has been destroyed, so it is touched only for the other results.
    if (r != 0) {
      uit().ui_modify(kStepDialog, kStepDialog, UI_dialog_style_Attr, uit_int(1));
      uit().ui_activate_device(kStepDialog);
    }
    if (host_flag != 0) g_alien_set(1);
    // Only a refused target repeats the loop. A pause change leaves here too, with the 4 that
    // _ui_trail_toggle_pause passes on exit.
    if (r != -1) return r;
  }
}

// The input trail's lines numbered from 1, each whole however long it is,
// as escaped rich text.
std::u16string collect_trail_lines(const char* name) {
  // A file that cannot be opened gives empty text, with no message from here.
  std::u16string text;
  Zfa* z = zfa_open_by_name(name, "r", 0);
  if (z == nullptr) return text;
  std::string line;
  int number = 0;
  const auto flush = [&] {
    ++number;
    // Converted only when the line is complete, so a multi-byte character split between two reads
    // is joined again first. The line feed is still in it and separates the lines in the window.
    text += wide_number(number) + u".  " + html_escape(widen(line));
    line.clear();
  };
  for (;;) {
    char buffer[kTrailPiece + 1];
    int count = 0;
    const int status = zfa_fgets(z, kTrailPiece, &count, buffer);
    // The count is tested as well as the status because the last read may bring text together with
    // ZFA_EOF; that text is kept and the next read ends the loop.
    if (count <= 0 || (status != ZFA_OK && status != ZFA_EOF)) break;
    line.append(buffer, static_cast<size_t>(count));
    // A piece without a line feed at its end is continued by the next read, so a line longer than
    // one read gets one number and the count stays in step with the trail's.
    if (line.back() == '\n') flush();
  }
  // The last line of a file that does not end in a line feed.
  if (!line.empty()) flush();
  zfa_dispose(&z);
  return text;
}

}  // namespace

// Installed as the coordinator's step callback by _ui_trail_start_output. When there is no active
// input or nothing asks for stepping, it beeps and returns -1 without making a window. Either
// training mode replaces the dialog entirely.
int _ui_trail_step_dialog() {
  const bool stepping = tc_single_step() != 0 || run_mode_is(kSingleStepRunMode) != 0;
  if (tc_input_active() == 0 || !stepping) {
    uit().ui_beep();
    return -1;
  }
  if (_ui_trail_training_line_mode() != 0 || _ui_trail_training_time_mode() != 0) return training_display();
  return single_step_dialog();
}

int _ui_trail_training_line_mode() { return decide_training(tts().training_line, "TEST_TRAINING_MODE_LINE"); }
int _ui_trail_training_time_mode() { return decide_training(tts().training_time, "TEST_TRAINING_MODE_TIME"); }

// Each window is tested first, so this may be called when one or both were never made.
void _ui_trail_destroy_step_dialogs() {
  if (uit_device_exists(kStepDialog) != 0) uit().ui_destroy_device(kStepDialog);
  if (uit_device_exists(kFileWindow) != 0) uit().ui_destroy_device(kFileWindow);
}

int _ui_trail_highlight_line(int n) {
  TrailToolsState& s = tts();
  if (uit_device_exists(kFileWindow) == 0 || s.highlighted == n - 1) return -1;
  // A line read is a new string of the caller's.
  if (s.highlighted >= 0) {
    char16_t* old = nullptr;
    uit_do_operation(kFileWindow, "text_area", UI_get_line_text_Op,
                     {uit_int(s.highlighted), uit_ptr(&old)});
    // The text read back is plain, so it is escaped again before it is put back as rich text;
    // leaving out the span is what removes the old mark.
    const std::u16string plain = html_escape(before_line_feed(old));
    freemem(old);
    uit_do_operation(kFileWindow, "text_area", UI_replace_line_rich_text_Op,
                     {uit_int(s.highlighted), uit_wide(plain.c_str())});
  }
  char16_t* text = nullptr;
  uit_do_operation(kFileWindow, "text_area", UI_get_line_text_Op, {uit_int(n - 1), uit_ptr(&text)});
  const std::u16string marked =
      u"<span style=\"background:#00ff00\">" + html_escape(before_line_feed(text)) + u"</span>";
  freemem(text);
  s.highlighted = n - 1;
  return uit_do_operation(kFileWindow, "text_area", UI_replace_line_rich_text_Op,
                          {uit_int(n - 1), uit_wide(marked.c_str())});
}

// The window is only hidden: showing it again keeps its text and mark.
int _ui_singlestep_close_cb(const char*, const char*, int, void*, void*) {
  uit().ui_modify(kFileWindow, kFileWindow, UI_mapped_Attr, uit_int(0));
  return 0;
}

int _ui_trail_show_file() {
  // An existing window is shown again without reading the file, so its text is that of the first
  // time; only the mark moves to the current line.
  if (uit_device_exists(kFileWindow) != 0) {
    uit().ui_modify(kFileWindow, kFileWindow, UI_mapped_Attr, uit_int(1));
    _ui_trail_highlight_line(tc_line_number());
    return 0;
  }
  const tool_pairs window = tool_pairs{{UI_trail_output_Attr, uit_int(0)},
                                       {UI_label_alignment_Attr, uit_int(2)},
                                       {UI_start_location_Attr, uit_int(3)}} +
                            margins(10) +
                            tool_pairs{{UI_default_button_Attr, uit_text("close_pb")},
                                       {UI_always_on_top_Attr, uit_int(1)},
                                       {UI_grid_vert_cells_Attr, uit_int(2)},
                                       {UI_dialog_style_Attr, uit_int(4)}};
  if (add_window(kFileWindow, window) == 0) {
    add_part(kFileWindow, "Layout", "Content",
             cell(0, 0) + margins(10, 16, 10, 16) +
                 tool_pairs{{UI_grid_horz_cells_Attr, uit_int(2)}} + attached_all_round());
    add_part(kFileWindow, "Separator", "sep",
             cell(1, 0) + tool_pairs{{UI_grid_horz_cells_Attr, uit_int(2)},
                                     {UI_attach_left_Attr, uit_int(1)},
                                     {UI_attach_right_Attr, uit_int(1)},
                                     {UI_grid_vert_resize_Attr, uit_int(0)}});
    add_part(kFileWindow, "PushButton", "close_pb",
             cell(2, 1) + margins(40, 10, 10, 10) +
                 tool_pairs{{UI_grid_horz_resize_Attr, uit_int(0)},
                            {UI_grid_vert_resize_Attr, uit_int(0)},
                            {UI_attach_right_Attr, uit_int(1)},
                            {UI_label_Attr, uit_wide(u"Close")}});
    // Placed inside the Content layout, not directly in the window, and not editable. The name
    // text_area is the one _ui_trail_highlight_line uses to reach the lines.
    add_part(kFileWindow, "TextArea", "text_area",
             cell(0, 0) + tool_pairs{{UI_columns_Attr, uit_int(64)},
                                     {UI_rows_Attr, uit_int(64)},
                                     {UI_editable_Attr, uit_int(0)},
                                     {UI_rich_text_Attr, uit_int(2)},
                                     {UI_max_len_Attr, uit_int(0x1000000)}},
             "Content");
  }
  char name[TC_NAME_SIZE];
  if (tc_input_name(name) == 0) {
    _ui_trail_highlight_line(tc_line_number());
    return 0;
  }
  const std::u16string text = collect_trail_lines(name);
  const std::u16string title = widen(name);
  uit().ui_modify(kFileWindow, kFileWindow, UI_label_Attr, uit_wide(title.c_str()));
  // The text has to be in place before the line is marked at the end, since marking reads the line
  // back from this area.
  uit().ui_modify(kFileWindow, "text_area", UI_rich_value_Attr, uit_wide(text.c_str()));
  // The window's own close control and the Close button share one callback, so both hide the
  // window and neither destroys it.
  uit().ui_set_action(kFileWindow, kFileWindow, uit_action::Close, _ui_singlestep_close_cb, nullptr, nullptr);
  uit().ui_set_action(kFileWindow, "close_pb", uit_action::Activate, _ui_singlestep_close_cb, nullptr, nullptr);
  uit().ui_activate_device(kFileWindow);
  _ui_trail_highlight_line(tc_line_number());
  return 0;
}

// Reads the present state from the button's label: Pause means the trail is being stepped, and any
// other text is taken as paused. A label that cannot be read gives -1 and changes nothing.
int _ui_trail_toggle_pause(const char* device, const char* button, int out_of_sequence) {
  int status = 0;
  const std::u16string label = uit_retrieve_wide(device, button, UI_label_Attr, &status);
  if (status != 0) return -1;
  const bool was_pause = label == u"Pause";
  int result = 0;
  if (was_pause) {
    result = uit().ui_modify(device, button, UI_label_Attr, uit_wide(u"Resume"));
    tc_set_single_step(0);
    // Pausing turns off both stepping and trail input so that the tester can work by hand; the
    // other branch turns both back on.
    tc_set_trail_input(0);
  } else {
    result = uit().ui_modify(device, button, UI_label_Attr, uit_wide(u"Pause"));
    tc_set_single_step(1);
    tc_set_trail_input(1);
  }
  // Ends the wait in single_step_dialog with 4. This comes before the messages below, which are
  // shown once the new state is set.
  uit().ui_exit_device(device, 4);
  if (was_pause) {
    // A pause by hand explains itself the first time only; one caused by the trail going out of
    // sequence gives its message each time.
    if (out_of_sequence == 0 && tts().pause_message_pending != 0) {
      uit().ui_message_dialog(1, u"Switch to pause mode",
                              u"Actions whilst in pause mode can prevent the running of the trail when you "
                              u"switch to resume mode.",
                              nullptr, 32, 32);
      tts().pause_message_pending = 0;
    } else if (out_of_sequence != 0) {
      uit().ui_message_dialog(2, u"OOS Interception",
                              u"The trail file has gone out of sequence,\nentering pause mode to allow any "
                              u"necessary actions to be done.",
                              nullptr, 32, 32);
    }
  }
  return result;
}

void _ui_trail_out_of_sequence_pause(int, void*) {
  int status = 0;
  const std::u16string label =
      uit_retrieve_wide(kStepDialog, "pause_resume", UI_label_Attr, &status);
  // Acts only while the button still says Pause, so a second notice during a pause does not resume
  // the trail. With no dialog the label cannot be read, and nothing happens.
  if (status == 0 && label == u"Pause") _ui_trail_toggle_pause(kStepDialog, "pause_resume", 1);
}

// 0 when no target is set. A target that has been reached stays here until another is entered or
// the dialog is made again.
int _ui_trail_run_to_line() { return tts().run_to; }

// Also forgets the host's functions, so they are looked up again at the next step. Windows that
// are open and the registered notification are left as they are.
void _ui_trail_tools_reset() {
  tts() = TrailToolsState{};
  g_alien_get = nullptr;
  g_alien_set = nullptr;
}
