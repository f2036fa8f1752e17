// Hand-over files.
#include "launcher/qsvhnd.h"

#include <cstring>

#include "baselib/btkfilestream.h"
#include "qsv_file.h"

namespace {

constexpr const char kUrlKey[] = "display_url";

}  // namespace

void qsvAddHndLine(const btkString& raw, EzPropSet& props) {
  btkString line = raw;
  if (line.Matches("display_url*=*")) {
    // "display_url = x", "display_url =x" and "display_url= x" all mean
    // "display_url=x". Only a blank in the key or right after the '=' goes:
    // a blank inside the value stays for the URL check to see.
    const char* text = line.Text();
    const char* blank = std::strchr(text, ' ');
    const char* equal = std::strchr(text, '=');
    if (blank != nullptr && (blank < equal || blank == equal + 1)) {
      line = btkString(text, static_cast<int>(blank - text)) + (blank + 1);
    }
    if (line.StartsWith("display_url= ")) line = btkString("display_url=") + (line.Text() + sizeof kUrlKey + 1);
  }
  const char* text = line.Text();
  const char* equal = std::strchr(text, '=');
  if (equal == nullptr) {
    props.Set(text, "");
    return;
  }
  const btkString key(text, static_cast<int>(equal - text));
  props.Set(key.Text(), equal + 1);
}

bool qsvReadHndFile(const char* path, EzPropSet& props) {
  btkFileStream in;
  if (!qsv_open_start_file(in, path, QSV_HND_FILE_CAP)) return false;
  btkString line;
  for (;;) {
    in.GetLine(line, '\n');
    if (in.HasError() || qsv_past_cap(in, QSV_HND_FILE_CAP)) break;
    qsvAddHndLine(line, props);
  }
  in.CloseImpl();
  return true;
}
