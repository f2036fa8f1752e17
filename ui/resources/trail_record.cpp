// Recording the output trail: action and command lines, values, comments,
// raw lines and usage reports, kept until recording starts and then written
// through the trail coordinator, which opens the file on the first line.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "coreservices/buildinfo.h"
#include "coreservices/zelfunc.h"
#include "ctwcfun/systime.h"
#include "fileaccess/zelfname.h"
#include "plat/crtfile.h"
#include "rtlcore/memmgr.h"
#include "rtlcore/print.h"
#include "rtlcore/xar.h"
#include "trail_internal.h"
#include "uikernel/action_ids.h"
#include "uikernel/actions.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/classes.h"
#include "uikernel/global.h"
#include "uikernel/global_upcalls.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/relations.h"
#include "uikernel/uimsg.h"
#include "uiresources/playback_upcalls.h"
#include "uiresources/tools.h"
#include "uiresources/trailcoord.h"
#include "uiresources/trailline.h"
#include "uiresources/valtext.h"

namespace {

// Text reaches the trail through one gate, _ui_trail_put_line, which queues it in the shared
// tr_state until _ui_trail_start_output has run and afterwards hands it to the current writer and
// to the ghost recorder. Action and command lines are built in the same order: checks, the mapkey
// copy of the head, tag numbers, the head itself, the value, the line end, then the trail-written
// action and a flush. Comments and usage reports skip the gate and call the writer directly. The
// default writer opens the file and puts out the header at the first text it gets, so the
// application name has to be stored before that.
constexpr const char* kTrDefaultCmdAttrs = "DEFAULT_CMD_ATTR";
constexpr int kTrDefaultButton = UI_DefaultButton_Action;
constexpr int kTrTrailPreWrite = UI_TrailPreWrite_Action;
constexpr int kTrTrailWritten = UI_TrailWritten_Action;
constexpr size_t kTrAppNameMax = 259;
// An output fixer is given the buffer but not its size, so its answer with the terminator has to
// fit in these 36 bytes.
constexpr size_t kTrOutputFixerBuffer = 36;
constexpr size_t kTrMapkeyBuffer = 260;
// Size of each of the two buffers a mapkey fixer fills; like the output fixer it is not told the
// size.
constexpr size_t kTrValuePiece = 80;
constexpr size_t kTrCommentFormatMax = 498;

using mapkey_concat_fn = void (*)(const WCHAR* text, int flag);

int tr_default_writer(const WCHAR* text);

// The one set of recording state, reached through tr(). The initial values matter because
// trl_record_reset goes back to them: -1 marks a switch whose environment option has not been read
// yet.
struct tr_state {
  int output_enabled = 1;
  // Stays at 1 until the first text is written, which is how the default writer knows that a file
  // may still have to be opened.
  int line_counter = 1;
  int failed_line = 1;
  // -1 until first asked for; then 0 or 1, from UI_TRAIL_COMMANDS or from
  // _ui_trail_set_cmd_output, whichever comes first.
  int cmd_recording = -1;
  int mapkey_concat = 1;
  ui_trail_writer_fn writer = tr_default_writer;
  int started = 0;
  // Text put before recording started, in order. It is emptied at the start even when output is
  // off, so nothing queued then appears later.
  std::vector<std::u16string> pending;
  std::u16string application;
  std::string output_file;
  std::vector<ui_trail_output_fixer> output_fixers;
  std::vector<ui_trail_mapkey_fixer> mapkey_output_fixers;
  // Set at the first attempt, bound or not, so that an unbound name is not looked up again for
  // each piece of text.
  int concat_looked_up = 0;
  mapkey_concat_fn concat = nullptr;
  // One bit per usage kind, bit 1 for kind 1 up to bit 12 for kind 12; -1 until UI_TRAIL_USAGE has
  // been read.
  int usage_mask = -1;
  int last_ready_kind = 2;  // READY is written first
};

tr_state& tr() {
  static tr_state state;
  return state;
}

bool tr_valid(DBHandle key) { return key != DB_HANDLE_ERROR && db_key_is_valid(key) != 0; }

bool tr_has(DBHandle key, int id) { return tr_valid(key) && db_value_by_name(key, id) != DB_HANDLE_ERROR; }

// Null is taken as empty text. The converted buffer is copied into the string and released here,
// so callers have nothing to free.
std::u16string tr_wide(const char* text) {
  WCHAR* wide = _ui_parser_narrow_to_wide(text != nullptr ? text : "", nullptr);
  std::u16string out = wide != nullptr ? std::u16string(wide) : std::u16string();
  freemem(wide);
  return out;
}

// The file name made from the application's name: app_trl.txt.N, in the
// user's state folder when the name has no folder of its own (never the
// directory the program was started in).
std::string tr_versioned_name() {
  tr_state& s = tr();
  char* narrow = _ui_parser_wide_to_native(s.application.c_str());
  std::string name = std::string(narrow != nullptr ? narrow : "") + "_trl";
  freemem(narrow);
  if (name.find('/') == std::string::npos) {
    // An empty answer means there is no state folder; the empty name then goes on to the
    // coordinator as it is.
    const std::string state = plat::made_state_directory();
    if (state.empty()) return "";
    name = state + "/" + name;
  }
  s.output_file = name;
  const size_t slash = name.rfind('/');
  const std::string directory = slash == std::string::npos ? "" : name.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  std::string extension;
  // The search starts at the second character, so a leading dot does not begin an extension. The
  // application my.app gives my.app_trl, which splits into base my and extension app_trl; a.b.c
  // gives a.b.c_trl, whose extension is cut at the next dot to b.
  if (const size_t dot = base.find('.', 1); dot != std::string::npos) {
    extension = base.substr(dot + 1);
    base.resize(dot);
    if (const size_t next = extension.find('.'); next != std::string::npos) extension.resize(next);
  }
  if (extension.empty()) extension = "txt";
  const std::u16string full = tr_wide((directory + base + "." + extension).c_str());
  WCHAR buffer[260] = {};
  // The version is added in place, so names of 250 units or more are used without one; a shorter
  // name leaves at least 10 units of the 260 for the suffix and the terminator.
  if (full.size() >= 250) return directory + base + "." + extension;
  std::copy(full.begin(), full.end(), buffer);
  if (zel_next_version_name(buffer) == -1) return directory + base + "." + extension;
  char* out = _ui_parser_wide_to_native(buffer);
  std::string result = out != nullptr ? out : "";
  freemem(out);
  return result;
}

void tr_open_output() {
  tr_state& s = tr();
  // A name given through _ui_trail_set_output_file is used exactly as it stands; a version is
  // worked out just for the made name.
  const std::string name = s.output_file.empty() ? tr_versioned_name() : s.output_file;
  tc_open_output(name.c_str());
  s.line_counter = 1;
}

// The file is opened lazily, so a session that writes no text makes no file here. The header
// counts as two lines: the first call takes the counter from 1 to 3 and then, after the text, to
// 4. If the coordinator already has an output file, neither the opening nor the header is
// repeated.
int tr_default_writer(const WCHAR* text) {
  tr_state& s = tr();
  char open_name[TC_NAME_SIZE];
  if (s.line_counter == 1 && tc_output_name(open_name) == 0) {
    tr_open_output();
    tc_write_header(s.application.c_str());
    s.line_counter += 2;
  }
  const int written = tc_write_line(text);
  // Counts calls, not line feeds: a long value written in pieces adds one for each piece.
  ++s.line_counter;
  return written;
}

void tr_write_text(const std::u16string& text) { _ui_trail_put_line(text.c_str()); }

// Hands the tag numbers a key holds in _TrailTagList (one word per tag) to
// the coordinator, to go out in a "~ Sync" line before the next text.
// false when the key holds no tags.
bool tr_add_tags(DBHandle key) {
  if (!tr_has(key, UI_trail_tag_list_Attr)) return false;
  void* tags = nullptr;
  const int count = _ui_attr_retrieve(key, UI_trail_tag_list_Attr, &tags);
  if (count <= 0 || tags == nullptr) return false;
  std::vector<int> numbers;
  // The attribute holds pointer-sized words, so the entries are read as intptr_t and narrowed one
  // by one; reading them as an int array would take halves of words on 64-bit platforms.
  for (int i = 0; i < count; ++i) numbers.push_back(static_cast<int>(static_cast<const intptr_t*>(tags)[i]));
  tc_add_output_tags(numbers.data(), count);
  return true;
}

// A fixer's answer, cut to its buffer.
std::string tr_fixed(const char* buffer, size_t size) { return std::string(buffer, strnlen(buffer, size - 1)); }

}  // namespace

// ---- Shared with playback and the data forms --------------------------------

int trl_failed_line_switch() { return tr().failed_line; }

std::string trl_name(DBHandle key) {
  const char* name = tr_valid(key) ? db_key_name(key) : nullptr;
  return name != nullptr ? name : "";
}

// The quoting routine returns a buffer of its own, copied and freed here. When it gives nothing,
// an empty quoted name keeps the field's place in the line.
std::u16string trl_quoted(const char* name) {
  WCHAR* quoted = _ui_parser_write_str(name != nullptr ? name : "");
  std::u16string out = quoted != nullptr ? std::u16string(quoted) : std::u16string(u" ``");
  freemem(quoted);
  return out;
}

// Copies trail text to the mapkey function when one is bound and the switch is on. The action and
// command writers pass flag 1 with the head of a line, while value text and the terminator pass 0.
void trl_mapkey_concat(const WCHAR* text, int flag) {
  tr_state& s = tr();
  if (s.concat_looked_up == 0) {
    s.concat_looked_up = 1;
    if (zel_is_bound("mapkey_wconcat") != 0) s.concat = reinterpret_cast<mapkey_concat_fn>(zel_call("mapkey_wconcat"));
  }
  if (s.concat != nullptr && s.mapkey_concat != 0) s.concat(text, flag);
}

// With a data-end character set, the trail gets that character and the line feed in one piece,
// while the mapkey copy gets the character alone. Without one, the mapkey copy gets nothing here.
void trl_put_line_end() {
  const int terminator = _ui_krn_trail_data_end_char();
  if (terminator != 0) {
    const WCHAR end[3] = {static_cast<WCHAR>(terminator), u'\n', 0};
    _ui_trail_put_line(end);
    const WCHAR alone[2] = {static_cast<WCHAR>(terminator), 0};
    trl_mapkey_concat(alone, 0);
  } else {
    _ui_trail_put_line(u"\n");
  }
}

// Drops queued text, fixers, a replaced writer and the option values read so far, which will be
// read again. The coordinator's open file is not touched.
void trl_record_reset() { tr() = tr_state{}; }

// ---- Switches ---------------------------------------------------------------

int _ui_trail_set_output(int flag) {
  tr_state& s = tr();
  const int before = s.output_enabled;
  // Ghost runs overrule the caller: recording forces output on and playing forces it off, whatever
  // the flag says. _ui_trail_start_output applies the same rule again.
  if (uig_ghost_recording() != 0) {
    s.output_enabled = 1;
  } else if (uig_ghost_playing() != 0) {
    s.output_enabled = 0;
  } else {
    s.output_enabled = flag;
  }
  return before;
}

// The global switch comes first, then the device's attribute, then the component's. An attribute
// that is absent counts as on, so a component can be silenced by its device but cannot turn itself
// back on. Without a valid component the global switch alone decides.
int _ui_trail_output_enabled(DBHandle component) {
  if (tr().output_enabled == 0) return 0;
  if (!tr_valid(component)) return 1;
  const DBHandle device = _ui_krn_get_device(component);
  if (tr_has(device, UI_trail_output_Attr) &&
      _ui_attr_retrieve_int(device, UI_trail_output_Attr) == 0)
    return 0;
  if (tr_has(component, UI_trail_output_Attr) &&
      _ui_attr_retrieve_int(component, UI_trail_output_Attr) == 0)
    return 0;
  return 1;
}

int _ui_trail_cmd_output_enabled(DBHandle component) {
  tr_state& s = tr();
  if (s.cmd_recording == -1) {
    const char* option = _ui_getenv_hidden("UI_TRAIL_COMMANDS");
    // Just the word FALSE, in upper or lower case, turns command lines off; unset or any other
    // text leaves them on.
    s.cmd_recording = option != nullptr && strcasecmp(option, "FALSE") == 0 ? 0 : 1;
  }
  int on = s.cmd_recording;
  if (tr_has(component, UI_comp_cmd_trail_output_Attr))
    on = _ui_attr_retrieve_int(component, UI_comp_cmd_trail_output_Attr) != 0 ? 1 : 0;
  // Tested last so that it overrules both the switch and the component's attribute.
  if (global_flag_first() != 0 || uig_ghost_recording() != 0) return 0;
  return on;
}

int _ui_trail_set_cmd_output(int flag) {
  tr().cmd_recording = flag != 0 ? 1 : 0;
  return 0;
}

int _ui_trail_set_mapkey_concat(int flag) {
  const int before = tr().mapkey_concat;
  tr().mapkey_concat = flag;
  return before;
}

int _ui_trail_comment_char() { return _ui_krn_trail_comment_char(); }

// Returns the writer in use before, so a caller can put it back. Null restores the default writer,
// so the pointer is never null when text is written.
ui_trail_writer_fn _ui_trail_set_output_writer(ui_trail_writer_fn writer) {
  const ui_trail_writer_fn before = tr().writer;
  tr().writer = writer != nullptr ? writer : tr_default_writer;
  return before;
}

int _ui_trail_add_output_fixer(ui_trail_output_fixer fixer) {
  if (fixer == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s - NULL function ptr", "_ui_trail_add_output_fixer");
    return -1;
  }
  tr().output_fixers.push_back(fixer);
  return 0;
}

int _ui_trail_add_mapkey_output_fixer(ui_trail_mapkey_fixer fixer) {
  if (fixer == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s - NULL function ptr", "_ui_trail_add_mapkey_output_fixer");
    return -1;
  }
  tr().mapkey_output_fixers.push_back(fixer);
  return 0;
}

int _ui_trail_set_output_file(const char* name) {
  if (name == nullptr || *name == 0) {
    _ui_msg_error(UI_MSG_APPLICATION, "NULL filename given for UI_trail_output_file_Attr");
    return -1;
  }
  char open_name[TC_NAME_SIZE];
  // The name matters just until the file is opened, so a change after that is refused instead of
  // being silently ignored.
  if (tc_output_name(open_name) != 0) {
    _ui_msg_error(UI_MSG_APPLICATION, "Cannot modify UI_trail_output_file_Attr because trail output has started");
    return -1;
  }
  tr().output_file = name;
  return 0;
}

// ---- Lines ------------------------------------------------------------------

void _ui_trail_put_line(const WCHAR* text) {
  if (text == nullptr) return;
  tr_state& s = tr();
  if (s.started != 0) {
    s.writer(text);
    uig_ghost_record_trail(text);
  } else {
    s.pending.emplace_back(text);
  }
}

void _ui_trail_start_output(const WCHAR* application) {
  tr_state& s = tr();
  // Set before the queue is written, so text put by a writer during the loop goes straight out
  // instead of growing the vector being walked.
  s.started = 1;
  if (uig_ghost_recording() != 0) {
    s.output_enabled = 1;
  } else if (uig_ghost_playing() != 0) {
    s.output_enabled = 0;
  } else if (s.output_enabled != 0) {
    s.output_enabled = 1;
  }
  if (s.output_enabled != 0) {
    std::u16string name = application != nullptr ? application : u"";
    if (name.size() > kTrAppNameMax) name.resize(kTrAppNameMax);
    // Stored before the queued text goes out, because the default writer puts this name in the
    // header and makes the file name from it.
    s.application = name;
    for (const std::u16string& line : s.pending) {
      s.writer(line.c_str());
      uig_ghost_record_trail(line.c_str());
    }
  }
  s.pending.clear();
  tc_set_step_callback(_ui_trail_step_dialog);
}

int _ui_trail_write_raw_line(const WCHAR* text) {
  if (tr().output_enabled == 0) return -1;
  _ui_trail_put_line(text);
  tc_flush_output();
  return 0;
}

int _ui_trail_vprintf_comment(const char* format, va_list args) {
  tr_state& s = tr();
  if (s.output_enabled == 0 || format == nullptr) return 0;
  std::string cut(format, strnlen(format, kTrCommentFormatMax));
  // A cut inside a conversion would leave a lone '%'.
  size_t percents = 0;
  while (percents < cut.size() && cut[cut.size() - 1 - percents] == '%') ++percents;
  // An odd run of trailing percent signs has one without a partner: three are cut to two, which
  // print as one, while two are left alone.
  if (percents % 2 == 1) cut.pop_back();
  va_list copy;
  va_copy(copy, args);
  // Formatting consumes the argument list, so the measuring pass runs on a copy and the original
  // is kept for the second pass.
  const int needed = btk_vsnprintf(nullptr, 0, cut.c_str(), copy);
  va_end(copy);
  std::string text(2, ' ');
  text[0] = static_cast<char>(_ui_trail_comment_char());
  // When the text is empty or cannot be formatted, the comment character and its space are still
  // written.
  if (needed > 0) {
    std::vector<char> buffer(static_cast<size_t>(needed) + 1);
    btk_vsnprintf(buffer.data(), buffer.size(), cut.c_str(), args);
    text.append(buffer.data(), static_cast<size_t>(needed));
  }
  // Goes straight to the writer, neither queued nor passed to the ghost recorder. No line end is
  // added, so the format has to bring its own, as the usage report does.
  s.writer(tr_wide(text.c_str()).c_str());
  return 0;
}

int _ui_trail_printf_comment(const char* format, ...) {
  va_list args;
  va_start(args, format);
  _ui_trail_vprintf_comment(format, args);
  va_end(args);
  return 0;
}

// ---- Values -----------------------------------------------------------------

int _ui_trail_put_value(int count, const void* data, int kind, int ending) {
  const ui_value_codec* codec = _ui_value_codec(kind);
  if (codec == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "Unknown data type, %d", kind);
    return -1;
  }
  WCHAR* text = codec->writer(data, count);
  if (text == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to write value of type <%d>", "_ui_trail_write_value_by_type", kind);
    return -1;
  }
  const std::u16string all(text);
  // The trail gets the value in pieces of at most 80 units: 200 units go out as 80, 80 and 40. The
  // mapkey copy below gets it whole. An empty value writes no piece but still gets its ending.
  for (size_t at = 0; at < all.size(); at += kTrValuePiece) tr_write_text(all.substr(at, kTrValuePiece));
  trl_mapkey_concat(text, 0);
  freemem(text);
  // A continued line ends in a backslash and stays open for more values; UI_TRAIL_SAME_LINE adds
  // nothing; any other ending closes the line.
  if (ending == UI_TRAIL_CONTINUE) {
    _ui_trail_put_line(u" \\\n");
  } else if (ending != UI_TRAIL_SAME_LINE) {
    trl_put_line_end();
  }
  return 0;
}

int _ui_trail_write_value_by_type(int count, const void* data, int kind, int /*ignored*/, int ending) {
  return _ui_trail_put_value(count, data, kind, ending);
}

// ---- Action lines -----------------------------------------------------------

int _ui_trail_write_action(DBHandle component, int action) {
  tr_state& s = tr();
  const DBHandle device = _ui_krn_get_device(component);
  // The default-button action is let through when its device or component has output turned off,
  // provided the global switch is on.
  if (_ui_trail_output_enabled(component) == 0 && !(s.output_enabled != 0 && action == kTrDefaultButton)) return 0;
  if (!tr_valid(device) || db_key_name(device) == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "Failed to get name of device to write to trail file.\n");
    return -1;
  }
  if (!tr_valid(component) || db_key_name(component) == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "Failed to get name of component to write to trail file.\n");
    return -1;
  }
  // A negative bit means that this class does not record the action; that counts as success, and
  // neither the pre-write nor the written action is called.
  if (_ui_krn_trail_bit(_ui_krn_get_class_id(component), action) < 0) return 0;
  _ui_krn_global_call_action(kTrTrailPreWrite);
  std::string device_name = db_key_name(device);
  std::string component_name = db_key_name(component);
  for (ui_trail_output_fixer fixer : s.output_fixers) {
    char buffer[kTrOutputFixerBuffer] = {};
    // Zero means that the fixer declined. The first one that answers wins and the rest are not
    // asked.
    if (fixer(device_name.c_str(), buffer) == 0) continue;
    const std::string fixed = tr_fixed(buffer, sizeof buffer);
    // Compared before device_name changes: a line that names the device as its own component must
    // keep the two names equal.
    if (component_name == device_name) component_name = fixed;
    device_name = fixed;
    break;
  }
  // Asked during replay only, and with names the output fixers may already have changed. Either
  // buffer may be left empty to keep that name.
  if (ui_playback_upcalls_current().is_replaying() != 0) {
    for (ui_trail_mapkey_fixer fixer : s.mapkey_output_fixers) {
      char device_buffer[kTrMapkeyBuffer] = {};
      char component_buffer[kTrMapkeyBuffer] = {};
      if (fixer(device_name.c_str(), device_buffer, component_name.c_str(), component_buffer) == 0) continue;
      if (*device_buffer != 0) device_name = tr_fixed(device_buffer, sizeof device_buffer);
      if (*component_buffer != 0) component_name = tr_fixed(component_buffer, sizeof component_buffer);
      break;
    }
  }
  // Sized by the quoted forms themselves: escapes and line breaks make
  // them longer than the names.
  const std::u16string head = u"~ " + tr_wide(_ui_action_name(action)) + trl_quoted(device_name.c_str()) +
                              trl_quoted(component_name.c_str());
  trl_mapkey_concat(head.c_str(), 1);
  // The tags have to reach the coordinator before the head is written, because they belong to the
  // text that follows them.
  tr_add_tags(component);
  tr_write_text(head);
  // -1 from trl_class_write means it did not handle the action, so the class's own writer is
  // tried; a 0 from that leaves the line to be closed here.
  if (trl_class_write(component, action) == -1 && _ui_trail_write_class_action(component, action) == 0) {
    trl_put_line_end();
  }
  _ui_krn_global_call_action(kTrTrailWritten);
  tc_flush_output();
  return 0;
}

// ---- Command lines ----------------------------------------------------------

int _ui_trail_write_command(uiCmdContext* context, int palette, uiCmdCommand* command, uiCmdValue value) {
  static const char* const fn = "_ui_trail_write_command";
  if (tr().output_enabled == 0) return 0;
  const char* context_name = nullptr;
  if (context != nullptr) {
    context_name = context->name;
    if (context_name == nullptr) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s context id or name is NULL", fn);
      return -1;
    }
  }
  const char* name = command != nullptr ? _uicmd_command_name(command) : nullptr;
  // Also covers a null command, so the uses of command further down need no test of their own.
  if (name == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s command id or name is NULL", fn);
    return -1;
  }
  const int type = _uicmd_command_type(command);
  if (type < 0 || type > 7) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - Unknown command value type, %d for cmd '%s'", fn, type, name);
    return -1;
  }
  // A command Open in context main gives the head ~ Command `Open@main` and a space; without a
  // context the @ part is left out.
  std::string head = std::string("~ Command `") + name;
  if (context_name != nullptr) head += std::string("@") + context_name;
  head += "` ";
  const std::u16string wide_head = tr_wide(head.c_str());
  trl_mapkey_concat(wide_head.c_str(), 1);
  // The command's tags for this palette, else its default ones.
  const DBHandle attributes = command->attr_key;
  const char* palette_name = _uicmd_palette_valid(palette) != 0 ? _uicmd_palette_name(palette) : nullptr;
  // The default tags are used when there is no valid palette name or when that palette's key holds
  // no tags, so the two sets are not combined.
  if (tr_valid(attributes) &&
      (palette_name == nullptr || !tr_add_tags(db_subkey_by_name(attributes, palette_name)))) {
    tr_add_tags(db_subkey_by_name(attributes, kTrDefaultCmdAttrs));
  }
  tr_write_text(wide_head);
  int result = 0;
  bool match = true;
  // The command's type decides which members of the value may be read; each case checks the
  // value's own type first, so a member that was not set is not written.
  switch (type) {
    case 0:
      trl_put_line_end();
      break;
    case 1:
    case 3:
      match = value.type == UI_CMD_VAL_INT || value.type == UI_CMD_VAL_TOGGLE;
      if (match) result = _ui_trail_put_value(1, &value.number, UI_KIND_INT32, UI_TRAIL_END_LINE);
      break;
    case 2:
    case 6:
      match = value.type == UI_CMD_VAL_STRING;
      if (match) result = _ui_trail_put_value(1, value.text, UI_KIND_ASCII, UI_TRAIL_END_LINE);
      break;
    case 4:
      match = value.type == UI_CMD_VAL_DOUBLE;
      if (match) result = _ui_trail_put_value(1, &value.real, UI_KIND_FLOAT, UI_TRAIL_END_LINE);
      break;
    case 5:
      match = value.type == UI_CMD_VAL_STRING_ARRAY;
      if (match) {
        const int count = value.texts != nullptr ? xar_count(value.texts) : 0;
        result = _ui_trail_put_value(count, value.texts, UI_KIND_ARRAY | UI_KIND_ASCII, UI_TRAIL_END_LINE);
      }
      break;
    default:
      match = value.type == UI_CMD_VAL_WSTRING;
      if (match) result = _ui_trail_put_value(1, value.wtext, UI_KIND_WCHAR, UI_TRAIL_END_LINE);
      break;
  }
  if (!match) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - conflicting cmd and value type for cmd '%s'\n", fn, name);
    // The line still ends where it began.
    trl_put_line_end();
  }
  _ui_krn_global_call_action(kTrTrailWritten);
  tc_flush_output();
  return result;
}

// ---- Usage reports ----------------------------------------------------------

int _ui_trail_usage_info(int kind, DBHandle component, const uiCmdCommand* command) {
  static const char* const kTrNames[] = {"",          "READY",     "BUSY",    "ACTION",     "COMMAND",
                                       "MOUSEMOVE", "MOUSEDOWN", "MOUSEDRAG", "MOUSEUP", "MOUSEWHEEL",
                                       "KEYDOWN",   "KEYUP",     "DEFAULT"};
  tr_state& s = tr();
  if (s.usage_mask == -1) {
    s.usage_mask = 0;
    const char* option = _ui_getenv_hidden("UI_TRAIL_USAGE");
    // Words are found anywhere in the lowered text, so any separator will do. For example,
    // "Ready,Wheel" sets bits 1, 2 and 9, a mask of 0x206; "all" sets bits 1 to 12, which is
    // 0x1FFE.
    std::string words = option != nullptr ? option : "";
    if (words.size() > 1023) words.resize(1023);
    std::transform(words.begin(), words.end(), words.begin(), [](unsigned char c) { return std::tolower(c); });
    const struct {
      const char* word;
      std::vector<int> kinds;
    } selections[] = {{"ready", {1, 2}},  {"action", {3, 4, 12}}, {"move", {5, 7}}, {"mouse", {6, 8}},
                      {"wheel", {9}},     {"key", {10, 11}}};
    if (words.find("all") != std::string::npos) {
      s.usage_mask = 0x1FFE;
    } else {
      for (const auto& selection : selections) {
        if (words.find(selection.word) == std::string::npos) continue;
        for (int k : selection.kinds) s.usage_mask |= 1 << k;
      }
    }
  }
  // The range test comes first because kind is used as a shift count and as an index into the
  // names.
  if (kind < 1 || kind > 12 || (s.usage_mask & (1 << kind)) == 0) return 0;
  if (kind == 1 || kind == 2) {
    // READY only after BUSY, BUSY only after READY.
    if (kind == s.last_ready_kind) return 0;
    // Starting from 2, a BUSY that comes before any READY is dropped, and repeats of the same
    // state are not reported.
    s.last_ready_kind = kind;
  }
  std::string suffix = "\n";
  if ((kind == 3 || kind == 12) && tr_valid(component)) {
    suffix = std::string(" (") + _ui_msg_component_path(component) + ")\n";
  } else if (kind == 4 && command != nullptr && _uicmd_command_name(command) != nullptr) {
    suffix = std::string(" (") + _uicmd_command_name(command) + ")\n";
  }
  const int64_t ms = msec_since_start();
  // The hours are not wrapped at 24. For example, 3723004 ms prints as 01:02:03.004.
  _ui_trail_printf_comment("%s: %s %02d:%02d:%02d.%03d%s", "USAGE_INFO", kTrNames[kind],
                           static_cast<int>(ms / 3600000), static_cast<int>(ms / 60000 % 60),
                           static_cast<int>(ms / 1000 % 60), static_cast<int>(ms % 1000), suffix.c_str());
  return 1;
}

void _ui_trail_set_failed_line_switch(int flag) { tr().failed_line = flag != 0 ? 1 : 0; }
