// The process's list of library extensions.
#include "baselib/dlext.h"

btkDlExtList* btkDlExtListGet() {
  static btkDlExtList* const list = [] {
    auto* made = new btkDlExtList{};
    InitializeCriticalSection(&made->lock);
    return made;
  }();
  return list;
}
