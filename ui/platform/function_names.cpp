// The names of functions in the trace lines of callbacks, timers and
// notifications: the core services' symbol lookup, a declaration cut down
// to the function's name. A name is kept for the rest of the run, so that
// the callers, which only print it, never free it.
#include <map>
#include <string>

#include "fileaccess/zelstack.h"
#include "rtlcore/memmgr.h"
#include "uiplatform/function_names.h"

namespace {

// "int draw(int, char*)" names draw; a text without a blank before a "("
// is the name as it is.
std::string fn_short_name(const std::string& text) {
  const size_t blank = text.find(' ');
  if (blank == std::string::npos) return text;
  const size_t paren = text.find('(', blank + 1);
  if (paren == std::string::npos) return text;
  return text.substr(blank + 1, paren - blank - 1);
}

}  // namespace

const char* _ui_env_function_name(const void* function) {
  static std::map<const void*, std::string> names;  // "" when the lookup found none
  auto it = names.find(function);
  if (it == names.end()) {
    std::string name;
    char* found = nullptr;
    if (function != nullptr && stack_trace_caller_name(const_cast<void*>(function), 0, &found) && found != nullptr) {
      name = fn_short_name(found);
    }
    freemem(found);
    it = names.emplace(function, name).first;
  }
  return it->second.empty() ? nullptr : it->second.c_str();
}
