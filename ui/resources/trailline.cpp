// The action names table and the parser of trail line heads.
#include "uiresources/trailline.h"

#include <cstring>
#include <string>
#include <vector>

#include "rtlcore/memmgr.h"
#include "uikernel/action_ids.h"
#include "uikernel/uimsg.h"
#include "uiresources/valtext.h"

namespace {

// Indexed by action; the ids no action uses stay "".
struct ActionNames {
  const char* at[UI_MAX_ACTION + 1] = {};
  constexpr ActionNames() {
    for (const char*& n : at) n = "";
#define UI_ACTION_NAME(id, name) at[id] = #name;
    UI_ACTION_ROWS(UI_ACTION_NAME)
#undef UI_ACTION_NAME
  }
};
constexpr ActionNames kActionNames;

// The longest action word a line may hold.
constexpr size_t kMaxActionWord = 64;
constexpr size_t kFixerBuffer = 36;

std::vector<ui_trail_input_fixer>& tl_fixers() {
  static std::vector<ui_trail_input_fixer> fixers;
  return fixers;
}

bool tl_is_space(WCHAR c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

char* tl_copy(const char* text) {
  const size_t n = std::strlen(text);
  auto* out = static_cast<char*>(getmem(n + 1));
  if (out != nullptr) std::memcpy(out, text, n + 1);
  return out;
}

// Reads one token as narrow text; null when the text ends first.
char* tl_token(const WCHAR** cursor) {
  char* out = nullptr;
  return _ui_parser_read_str(cursor, &out) == 1 ? out : nullptr;
}

}  // namespace

const char* _ui_action_name(int action) {
  if (action < 0 || action > UI_MAX_ACTION) return nullptr;
  return kActionNames.at[action];
}

int _ui_action_by_name(const char* name) {
  if (name == nullptr || *name == 0) return -1;
  // Actions without a name are passed over: the named ones after them stay
  // reachable, so every action a recording writes can be read back.
  for (int i = 1; i <= UI_MAX_ACTION; ++i) {
    if (std::strcmp(kActionNames.at[i], name) == 0) return i;
  }
  return -1;
}

int _ui_trail_add_input_fixer(ui_trail_input_fixer fixer) {
  if (fixer == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s - NULL function ptr", "_ui_trail_add_input_fixer");
    return -1;
  }
  tl_fixers().push_back(fixer);
  return 0;
}

void _ui_trail_clear_input_fixers() { tl_fixers().clear(); }

int parse_action(const WCHAR** cursor, char** device, char** component, int* action, char** context,
                 char** command) {
  *device = *component = *context = *command = nullptr;
  *action = UI_ACTION_NONE;
  if (cursor == nullptr || *cursor == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: NULL line argument", "parse_action");
    return -1;
  }
  const WCHAR* p = *cursor;
  if (*p != 0) ++p;
  while (tl_is_space(*p)) ++p;
  std::string word;
  for (; *p != 0 && !tl_is_space(*p); ++p) {
    if (word.size() < kMaxActionWord) word.push_back(static_cast<char>(*p & 0x7F));
  }
  if (word == "Command") {
    char* name = tl_token(&p);
    if (name == nullptr) return -1;
    if (char* at = std::strchr(name, '@'); at != nullptr) {
      *context = tl_copy(at + 1);
      *at = 0;
    }
    *command = name;
    *cursor = p;
    return 0;
  }
  const int number = _ui_action_by_name(word.c_str());
  if (number < 0) {
    _ui_msg_error(UI_MSG_USER, "Invalid trail file action type '%s'", word.c_str());
    return -1;
  }
  char* dev = tl_token(&p);
  if (dev == nullptr) return -1;
  char* comp = tl_token(&p);
  if (comp == nullptr) {
    freemem(dev);
    return -1;
  }
  for (ui_trail_input_fixer fixer : tl_fixers()) {
    char buffer[kFixerBuffer] = {};
    if (fixer(dev, buffer) == 0) continue;
    buffer[kFixerBuffer - 1] = 0;
    if (std::strcmp(comp, dev) == 0) {
      freemem(comp);
      comp = tl_copy(buffer);
    }
    freemem(dev);
    dev = tl_copy(buffer);
    break;
  }
  *device = dev;
  *component = comp;
  *action = number;
  *cursor = p;
  return 0;
}
