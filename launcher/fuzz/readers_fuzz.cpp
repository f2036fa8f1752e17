// libFuzzer target for the readers of outside files: start-up
// configurations (".kcf") and hand-over files (".hnd"), with what the main
// flow does next with a hand-over file's values (integer values, the URL
// check). The readers take a path, so every input is written to one file.
//
// The first byte chooses the reader (even: configuration, odd: hand-over
// file); the rest is the file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "baselib/outchan.h"
#include "intl/i18n.h"
#include "launcher/acf_file.h"
#include "launcher/qsvchoose.h"
#include "launcher/qsvhnd.h"
#include "plat/crtfile.h"
#include "plat/process.h"

namespace {

std::string g_dir;
std::string g_file;

void remove_scratch() {
  std::error_code ec;
  std::filesystem::remove_all(g_dir, ec);
}

void discard(const char*) {}

bool write_input(const uint8_t* data, size_t size) {
  return plat::write_file(g_file.c_str(), std::string_view(reinterpret_cast<const char*>(data), size));
}

void read_kcf() {
  ACF_File acf(g_file.c_str(), "/opt/zelvo", 0);
  volatile size_t seen = acf.name.Lowered().CharCount();
  for (int i = 0; i < acf.env.Count(); ++i) seen = seen + acf.env[i].CharCount();
  for (int i = 0; i < acf.vendorCommands.Count(); ++i) seen = seen + acf.vendorCommands[i].CharCount();
  // A second read appends, as an included file.
  acf.Read(g_file.c_str());
  (void)seen;
}

void read_hnd() {
  EzPropSet props;
  if (!qsvReadHndFile(g_file.c_str(), props)) return;
  for (int i = 0; i < props.Count(); ++i) {
    int value = 0;
    props.GetInt(props[i].key.Text(), &value);
  }
  qsvUrlIsLegal(props.Get("display_url"));
  EzPropSet settings;
  settings.Set("Obj", "/work/model.prt");
  settings.Merge(props);
  settings.Merge(settings);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  i18n_static_start();
  btk_outchan_set_function(0, discard);
  // One directory per process: parallel fuzzing jobs write apart.
  std::error_code ec;
  g_dir = (std::filesystem::temp_directory_path(ec) / ("readers_fuzz." + std::to_string(GetCurrentProcessId())))
              .string();
  std::filesystem::remove_all(g_dir, ec);
  if (ec || !std::filesystem::create_directory(g_dir, ec)) std::abort();
  g_file = g_dir + "/input";
  std::atexit(remove_scratch);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || !write_input(data + 1, size - 1)) return 0;
  if ((data[0] & 1) == 0) {
    read_kcf();
  } else {
    read_hnd();
  }
  return 0;
}
