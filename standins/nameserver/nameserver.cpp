// A stand-in name server for tests and demos, on 127.0.0.1 only.
//
//   zv_nameserver PORT [--records FILE] [--log FILE] [--ready FILE]
//                 [--status N] [--close-after-header] [--overcount N]
//                 [--delay-ms N] [--close-after-reply] [--oversize]
//
// PORT 0 lets the system choose; --ready FILE receives the port once the
// server listens. Records come from FILE, one per line: the process id, then
// tab-separated key=value entries. Every connection may carry any number of
// requests. A request is the bytes 64 0 0 0 and a request byte:
//   1  check: status 0;
//   2  register: a record in the pattern's form; answers status 0. The
//      record stays until the connection that registered it closes, as a
//      registered process's record goes with the process;
//   5  query: a pattern record (pid, entry count, then per entry a length,
//      the key as a counted string, a length, the value as a counted
//      string; ints big-endian); answers status 0, the count and the
//      records whose entries include every pattern entry (records of the
//      file first, then registered ones in their order), or status 5;
//   126 knob: a counted string "name=value" changes a fault knob (names as
//      the options, without dashes; "reset=1" clears them all,
//      "quit=1" ends the server); answers status 0.
// The log gets one line per event: "accept", "close", "request 1",
// "request 5 pid=P k=v ..." (and "request 2 ..." alike), "knob name=value".
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

struct Record {
  int32_t pid = 0;
  Entries entries;
  int owner = -1;  // the registering connection; -1 for records of the file
};

struct Knobs {
  int status = 0;  // 0: answer normally
  bool close_after_header = false;
  int overcount = 0;
  int delay_ms = 0;
  bool close_after_reply = false;
  bool oversize = false;
};

std::mutex g_lock;  // guards the knobs, the log and the records
Knobs g_knobs;
std::vector<Record> g_records;
FILE* g_log = nullptr;
std::atomic<bool> g_quit{false};
int g_listener = -1;

void log_line(const std::string& line) {
  std::lock_guard<std::mutex> g(g_lock);
  if (g_log == nullptr) return;
  std::fprintf(g_log, "%s\n", line.c_str());
  std::fflush(g_log);
}

// Each connection is served by a thread of its own, so the thread's input
// buffer belongs to its connection: a request costs one receive instead of
// one per field.
struct InputBuffer {
  int fd = -1;
  size_t begin = 0, end = 0;
  char bytes[4096];
};
thread_local InputBuffer t_input;

bool read_all(int fd, void* data, size_t n) {
  InputBuffer& in = t_input;
  if (in.fd != fd) {
    in.fd = fd;
    in.begin = in.end = 0;
  }
  auto* p = static_cast<char*>(data);
  while (n > 0) {
    if (in.begin == in.end) {
      ssize_t got = recv(fd, in.bytes, sizeof in.bytes, 0);
      if (got <= 0) return false;
      in.begin = 0;
      in.end = static_cast<size_t>(got);
    }
    const size_t take = std::min(n, in.end - in.begin);
    std::memcpy(p, in.bytes + in.begin, take);
    in.begin += take;
    p += take;
    n -= take;
  }
  return true;
}

bool read_int(int fd, int32_t& value) {
  uint32_t raw;
  if (!read_all(fd, &raw, 4)) return false;
  value = static_cast<int32_t>(ntohl(raw));
  return true;
}

bool read_counted(int fd, std::string& out) {
  int32_t n;
  if (!read_int(fd, n) || n < 0 || n > (1 << 20)) return false;
  out.assign(static_cast<size_t>(n), '\0');
  return n == 0 || read_all(fd, out.data(), out.size());
}

void put_int(std::string& out, int32_t value) {
  uint32_t raw = htonl(static_cast<uint32_t>(value));
  out.append(reinterpret_cast<const char*>(&raw), 4);
}

void put_text(std::string& out, const std::string& text) {
  put_int(out, static_cast<int32_t>(text.size()));
  put_int(out, static_cast<int32_t>(text.size()));
  out += text;
}

bool send_all(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

bool matches(const Record& record, const Entries& pattern) {
  for (const auto& [key, value] : pattern) {
    bool found = false;
    for (const auto& entry : record.entries)
      if (entry.first == key && entry.second == value) found = true;
    if (!found) return false;
  }
  return true;
}

void set_knob(const std::string& setting) {
  const size_t eq = setting.find('=');
  const std::string name = setting.substr(0, eq);
  const int value = eq == std::string::npos ? 1 : std::atoi(setting.c_str() + eq + 1);
  std::lock_guard<std::mutex> g(g_lock);
  if (name == "status") g_knobs.status = value;
  else if (name == "close-after-header") g_knobs.close_after_header = value != 0;
  else if (name == "overcount") g_knobs.overcount = value;
  else if (name == "delay-ms") g_knobs.delay_ms = value;
  else if (name == "close-after-reply") g_knobs.close_after_reply = value != 0;
  else if (name == "oversize") g_knobs.oversize = value != 0;
  else if (name == "reset") g_knobs = Knobs{};
  else if (name == "quit") g_quit = true;
}

// One request; false when the connection is to end.
bool serve_one(int fd) {
  unsigned char header[5];
  if (!read_all(fd, header, 5)) return false;
  if (header[0] != 64 || header[1] != 0 || header[2] != 0 || header[3] != 0) return false;
  const int request = header[4];
  Knobs knobs;
  {
    std::lock_guard<std::mutex> g(g_lock);
    knobs = g_knobs;
  }
  if (request == 126) {
    std::string setting;
    if (!read_counted(fd, setting)) return false;
    log_line("knob " + setting);
    set_knob(setting);
    return send_all(fd, std::string(1, '\0')) && !g_quit;
  }
  std::ostringstream line;
  line << "request " << request;
  Record pattern;
  if (request == 5 || request == 2) {
    int32_t count;
    if (!read_int(fd, pattern.pid) || !read_int(fd, count) || count < 0 || count > 4096) return false;
    line << " pid=" << pattern.pid;
    for (int i = 0; i < count; ++i) {
      int32_t length;
      std::string key, value;
      if (!read_int(fd, length) || !read_counted(fd, key) || !read_int(fd, length) || !read_counted(fd, value))
        return false;
      line << ' ' << key << '=' << value;
      pattern.entries.emplace_back(key, value);
    }
  }
  log_line(line.str());
  if (knobs.close_after_header) return false;
  if (knobs.delay_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(knobs.delay_ms));

  std::string reply;
  if (knobs.status != 0) {
    reply.push_back(static_cast<char>(knobs.status));
  } else if (request == 1) {
    reply.push_back(0);
  } else if (request == 2) {
    pattern.owner = fd;
    {
      std::lock_guard<std::mutex> g(g_lock);
      g_records.push_back(std::move(pattern));
    }
    reply.push_back(0);
  } else if (request == 5) {
    std::vector<Record> found;
    {
      std::lock_guard<std::mutex> g(g_lock);
      for (const Record& r : g_records)
        if (matches(r, pattern.entries)) found.push_back(r);
    }
    if (found.empty() && !knobs.oversize) {
      reply.push_back(5);
    } else {
      reply.push_back(0);
      if (knobs.oversize) {
        // One record whose first key claims more than a client takes.
        put_int(reply, 1);
        put_int(reply, 0);
        put_int(reply, 1);
        put_int(reply, 70000);
        put_int(reply, 70000);
        reply.append(64, 'x');
        send_all(fd, reply);
        return false;
      }
      put_int(reply, static_cast<int32_t>(found.size()) + knobs.overcount);
      for (const Record& r : found) {
        put_int(reply, r.pid);
        put_int(reply, static_cast<int32_t>(r.entries.size()));
        for (const auto& [key, value] : r.entries) {
          put_text(reply, key);
          put_text(reply, value);
        }
      }
      if (knobs.overcount > 0) {
        send_all(fd, reply);
        return false;
      }
    }
  } else {
    reply.push_back(3);
  }
  return send_all(fd, reply) && !knobs.close_after_reply;
}

void serve(int fd) {
  log_line("accept");
  while (serve_one(fd)) {
  }
  {
    std::lock_guard<std::mutex> g(g_lock);
    g_records.erase(std::remove_if(g_records.begin(), g_records.end(), [fd](const Record& r) { return r.owner == fd; }),
                    g_records.end());
  }
  close(fd);
  log_line("close");
  if (g_quit) {
    shutdown(g_listener, SHUT_RDWR);
  }
}

bool load_records(const char* path) {
  std::ifstream in(path);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    std::istringstream fields(line);
    std::string field;
    Record r;
    std::getline(fields, field, '\t');
    r.pid = std::atoi(field.c_str());
    while (std::getline(fields, field, '\t')) {
      const size_t eq = field.find('=');
      if (eq == std::string::npos) continue;
      r.entries.emplace_back(field.substr(0, eq), field.substr(eq + 1));
    }
    g_records.push_back(std::move(r));
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s PORT [options]\n", argv[0]);
    return 2;
  }
  // A test that dies takes its server with it.
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  const int port = std::atoi(argv[1]);
  const char* ready = nullptr;
  for (int i = 2; i < argc; ++i) {
    std::string a = argv[i];
    const char* next = i + 1 < argc ? argv[i + 1] : nullptr;
    if (a == "--records" && next != nullptr) {
      if (!load_records(next)) {
        std::fprintf(stderr, "cannot read %s\n", next);
        return 2;
      }
      ++i;
    } else if (a == "--log" && next != nullptr) {
      g_log = std::fopen(next, "a");
      ++i;
    } else if (a == "--ready" && next != nullptr) {
      ready = next;
      ++i;
    } else if ((a == "--status" || a == "--overcount" || a == "--delay-ms") && next != nullptr) {
      set_knob(a.substr(2) + "=" + next);
      ++i;
    } else if (a == "--close-after-header" || a == "--close-after-reply" || a == "--oversize") {
      set_knob(a.substr(2) + "=1");
    } else {
      std::fprintf(stderr, "unknown argument %s\n", a.c_str());
      return 2;
    }
  }

  g_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int on = 1;
  setsockopt(g_listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(g_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(g_listener, 64) != 0) {
    std::perror("listen");
    return 1;
  }
  socklen_t length = sizeof address;
  getsockname(g_listener, reinterpret_cast<sockaddr*>(&address), &length);
  if (ready != nullptr) {
    // Written aside and renamed, so a reader never sees half a number.
    std::string temp = std::string(ready) + ".part";
    FILE* f = std::fopen(temp.c_str(), "w");
    if (f == nullptr) return 1;
    std::fprintf(f, "%d\n", ntohs(address.sin_port));
    std::fclose(f);
    std::rename(temp.c_str(), ready);
  }
  while (!g_quit) {
    int fd = accept4(g_listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      if (g_quit) break;
      continue;
    }
    std::thread(serve, fd).detach();
  }
  // Connections still open end with the process, before any static object
  // they use is destroyed.
  std::fflush(nullptr);
  _exit(0);
}
