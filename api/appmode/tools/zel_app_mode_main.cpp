// zel_app_mode: an application the CAD application starts, serving its calls.
#include "zelapi/zel_app_mode.h"

int main(int argc, char** argv) { zel_app_mode_main(argc, argv); }
