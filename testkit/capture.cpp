// Capture of standard output or standard error into a temporary file.
#include "testkit/capture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <iostream>

#include "plat/console.h"
#include "plat/error.h"
#include "plat/file.h"
#include "plat/handle.h"

namespace zvt {

namespace {

void flush_streams() {
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
}

}  // namespace

CaptureStd::CaptureStd(int fd) : fd_(fd) {
  if (fd != 1 && fd != 2) {
    ADD_FAILURE() << "CaptureStd takes descriptor 1 or 2, not " << fd;
    return;
  }
  const std::string dir = std::filesystem::temp_directory_path().string();
  char name[4096];
  if (GetTempFileNameA(dir.c_str(), "zvtcap", 0, name) == 0) {
    ADD_FAILURE() << "no temporary file in " << dir << ": " << plat::error_text(GetLastError());
    return;
  }
  HANDLE file = CreateFileA(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, CREATE_ALWAYS, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    ADD_FAILURE() << "cannot open " << name << ": " << plat::error_text(GetLastError());
    DeleteFileA(name);
    return;
  }
  flush_streams();
  HANDLE saved = nullptr;
  if (!plat::redirect_standard(static_cast<DWORD>(fd), file, &saved)) {
    ADD_FAILURE() << "cannot redirect descriptor " << fd << ": " << plat::error_text(GetLastError());
    CloseHandle(file);
    return;
  }
  file_ = file;
  saved_ = saved;
}

CaptureStd::~CaptureStd() { text(); }

std::string CaptureStd::text() {
  if (file_ == nullptr) return text_;
  HANDLE file = static_cast<HANDLE>(file_);
  HANDLE saved = static_cast<HANDLE>(saved_);
  flush_streams();
  plat::redirect_standard(static_cast<DWORD>(fd_), saved, nullptr);
  CloseHandle(saved);
  LARGE_INTEGER start{};
  SetFilePointerEx(file, start, nullptr, FILE_BEGIN);
  char buf[65536];
  DWORD n = 0;
  while (ReadFile(file, buf, sizeof buf, &n, nullptr) && n > 0) text_.append(buf, n);
  CloseHandle(file);  // the last handle: the file goes
  file_ = nullptr;
  saved_ = nullptr;
  return text_;
}

}  // namespace zvt
