// The release number and transcode switch that choose the record layouts,
// the lenient-strings flag and the common failure of every routine.
#include <cstdlib>

#include "coreservices/buildinfo.h"
#include "coreservices/dbg.h"
#include "coreservices/zelfunc.h"
#include "zelmarshal/zel_xdr.h"

namespace {

constexpr int kReleaseBase = 330000000;

bool own_release_known = false;
int own_release = 0;
int transcode_flag = 0;
int lenient_strings = 0;

using int_fn = int (*)();

// A registered function, kept once found; until then every call asks again.
struct registered_int {
  const char* name;
  int_fn bound;

  int value() {
    if (bound == nullptr) {
      if (!zel_is_bound(name)) return 0;
      bound = reinterpret_cast<int_fn>(zel_call(name));
    }
    return bound();
  }
};

registered_int registered_release{"get_cur_frnpgm_version", nullptr};
registered_int registered_transcode{"get_cur_frnpgm_transcode", nullptr};

}  // namespace

int xdr_zeldev_fail() {
  dbg_err_crash("xdr_zeldev_fail", "Got a bad xdr call.");
  return 0;
}

int get_cur_frnpgm_version() {
  if (!own_release_known) {
    // "INVALID" (an unstamped build) counts as date code 0.
    own_release = kReleaseBase + std::atoi(zel_build_date_code());
    own_release_known = true;
  }
  return own_release;
}

int get_cur_frnpgm_version_wrap() { return get_cur_frnpgm_version(); }

int set_cur_frnpgm_version(int release) {
  int old = get_cur_frnpgm_version();
  own_release = release;
  return old;
}

int get_cur_frnpgm_transcode() { return transcode_flag; }

int set_cur_frnpgm_transcode(int transcode) {
  int old = transcode_flag;
  transcode_flag = transcode;
  return old;
}

int zel_xdr_registered_release() { return registered_release.value(); }
int zel_xdr_registered_transcode() { return registered_transcode.value(); }

void set_xdr_lenient_strings(int lenient) { lenient_strings = lenient; }
int get_xdr_lenient_strings() { return lenient_strings; }
