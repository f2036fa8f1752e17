// Start-up configurations: reading a ".kcf" file into an ACF_File.
#include "launcher/acf_file.h"

#include <cstring>

#include "baselib/btkfilestream.h"
#include "launcher/qsvlog.h"
#include "qsv_file.h"

namespace {

constexpr const char kNameMarker[] = "VRQ - KCF";
constexpr const char kUserMarker[] = "USER - KCF";

int bytes(const btkString& s) { return static_cast<int>(std::strlen(s.Text())); }

// The text of line after its first `skip` bytes.
btkString after(const btkString& line, int skip) { return btkString(line.Text() + skip); }

// The name from a name line; false when the line keeps the previous name.
bool name_from_line(const btkString& line, btkString& name) {
  const char* marker = std::strstr(line.Text(), kNameMarker);
  btkString rest(marker + sizeof kNameMarker - 1);
  const char* colon = std::strchr(rest.Text(), ':');
  if (colon != nullptr) {
    rest = btkString(colon + 1);
  } else if (rest.IsEmpty()) {
    return false;
  }
  rest.Replace(" ", "", 1, -1);
  name = rest;
  return true;
}

}  // namespace

ACF_File::ACF_File(const char* file, const char* load_point, int includes_flag) : path(file), includes(includes_flag) {
  if (load_point != nullptr) loadPoint = load_point;
  Read();
}

ACF_File::~ACF_File() = default;

void ACF_File::Read(const char* included) {
  const bool top = included == nullptr;
  const char* file = top ? path.NativeText() : included;
  btkFileStream in;
  if (!qsv_open_start_file(in, file, QSV_KCF_FILE_CAP)) {
    qsvLog() << "Failed to Read " << file;
    return;
  }
  bool user = false;  // the user marker starts off for every file
  btkString raw;
  for (;;) {
    in.GetLine(raw, '\n');
    if (in.HasError() || qsv_past_cap(in, QSV_KCF_FILE_CAP)) break;
    const btkString line = raw.Trimmed();
    const int n = bytes(line);
    if (line.StartsWith("ENV=")) {
      if (n > 5) env.Append(after(line, 4));
    } else if (line.StartsWith("RUN=")) {
      if (n > 5) (user ? userCommands : vendorCommands).Append(after(line, 4));
    } else if (top && line.StartsWith("DESC=")) {
      if (n >= 6) description = after(line, 5);
    } else if (top && line.StartsWith("PRODUCT=")) {
      if (n > 9) product = after(line, 8);
    } else if (top && line.StartsWith("SHIPCODE=")) {
      if (n > 9) shipCode = after(line, 9);
    } else if (top && line.StartsWith("ZORV_COMMON_FILES=")) {
      if (n > 19) commonFiles = after(line, 18);
    } else if (top && std::strstr(line.Text(), kNameMarker) != nullptr) {
      name_from_line(line, name);
    } else if (std::strstr(line.Text(), kUserMarker) != nullptr) {
      user = true;
    }
  }
  in.CloseImpl();
}

void ACF_FileList::Append(ACF_File* acf) {
  if (acf != nullptr && !items_.Append(acf)) delete acf;
}

int ACF_FileList::IndexOf(const ACF_File* acf) const {
  for (int i = 0; i < items_.Count(); ++i) {
    if (items_[i] == acf) return i;
  }
  return -1;
}

void ACF_FileList::Clear() {
  for (int i = 0; i < items_.Count(); ++i) delete items_[i];
  items_.Clear();
}
