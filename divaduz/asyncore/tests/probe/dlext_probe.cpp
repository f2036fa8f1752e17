// A library extension for the sweep's tests: used while dlext_probe_used is
// not 0; it counts its clean-ups.
extern "C" {

__attribute__((visibility("default"))) int dlext_probe_used = 1;
__attribute__((visibility("default"))) int dlext_probe_cleanups = 0;

__attribute__((visibility("default"))) int DlExt_IsUsed() { return dlext_probe_used; }
__attribute__((visibility("default"))) void DlExt_Cleanup(int) { ++dlext_probe_cleanups; }

}
