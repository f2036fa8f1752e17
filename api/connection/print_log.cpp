// The typed argument printer and the marshalling failure line.
#include <cstdarg>
#include <cstdio>
#include <string>
#include <string_view>

#include "coreservices/dbg.h"
#include "plat/text.h"
#include "zelconn/zel_comm_log.h"

namespace {

// Commas would split the logged fields: they print as '@'.
void append_text(std::string& out, const char* text) {
  for (const char* p = text; *p != 0; ++p) out += *p == ',' ? '@' : *p;
}

void append_quoted(std::string& out, const char* text) {
  out += '"';
  append_text(out, text);
  out += '"';
}

void append_number(std::string& out, const char* name, const char* type, int value) {
  char text[48];
  std::snprintf(text, sizeof text, ", %s, %d", type, value);
  out += name != nullptr ? name : "(null)";
  out += text;
}

}  // namespace

void ZelTk_print_log(int tag, ...) {
  va_list args;
  va_start(args, tag);
  std::string line;
  bool first = true;
  for (; tag != kZelTkLogEnd; tag = va_arg(args, int)) {
    if (tag < kZelTkLogInt || tag > kZelTkLogBareText) {
      dbg_err_crash("ZelTk_print_log", "Param type unsupported");
      break;  // the arguments of an unknown tag cannot be skipped
    }
    if (!first && tag != kZelTkLogNull && tag != kZelTkLogBareText) line += ", ";
    first = false;
    if (tag == kZelTkLogNull) {
      line += "(null)";
      continue;
    }
    if (tag == kZelTkLogBareText) {
      const char* text = va_arg(args, const char*);
      append_text(line, text != nullptr ? text : "(null)");
      continue;
    }
    const char* name = va_arg(args, const char*);
    switch (tag) {
      case kZelTkLogInt: append_number(line, name, "int", va_arg(args, int)); break;
      case kZelTkLogBool: append_number(line, name, "bool", va_arg(args, int)); break;
      case kZelTkLogCmdId: append_number(line, name, "cmd_id", va_arg(args, int)); break;
      case kZelTkLogText: {
        const char* text = va_arg(args, const char*);
        line += name != nullptr ? name : "(null)";
        if (text == nullptr) {
          line += ", char*, 0";
        } else {
          line += ", char*, ";
          append_quoted(line, text);
        }
        break;
      }
      case kZelTkLogWide: {
        const char16_t* wide = va_arg(args, const char16_t*);
        line += name != nullptr ? name : "(null)";
        if (wide == nullptr) {
          line += ", wchar_t*, 0";
        } else {
          line += ", wchar_t*, \"";
          line += plat::to_utf8(std::u16string_view(wide));
          line += '"';
        }
        break;
      }
      case kZelTkLogTextList: {
        const int count = va_arg(args, int);
        const char* const* texts = va_arg(args, const char* const*);
        char head[40];
        std::snprintf(head, sizeof head, "char**, %d, ", count);
        line += head;
        for (int i = 0; texts != nullptr && i < count; ++i) {
          line += name != nullptr ? name : "(null)";
          if (texts[i] == nullptr) {
            line += ", char*, 0";
          } else {
            line += ", char*, ";
            append_quoted(line, texts[i]);
          }
        }
        break;
      }
      default: break;
    }
  }
  va_end(args);
  line += '\n';
  std::fputs(line.c_str(), stdout);
  std::fflush(stdout);
}

void print_xdr_failure(int direction, const char* callback_name, const char* side) {
  if (callback_name == nullptr || *callback_name == 0) return;
  static constexpr const char* kActions[] = {"Sending", "Receiving", "Freeing"};
  const char* action = direction >= 0 && direction <= 2 ? kActions[direction] : "";
  std::printf("%s : [%s] (%s) Failed\n", side != nullptr ? side : "", callback_name, action);
  std::fflush(stdout);
}
