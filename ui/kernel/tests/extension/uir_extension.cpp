// A toolkit extension for the start's test: counts its registrations.
extern "C" {

__attribute__((visibility("default"))) int uirext_registered = 0;
__attribute__((visibility("default"))) void uirext_register() { ++uirext_registered; }

}
