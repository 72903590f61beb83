#include "platform/drops.h"

#include <map>
#include <utility>

#include "platform/events.h"

namespace plat {
namespace {

struct DropStore {
  uint64_t next_id = 1;
  std::map<uint64_t, std::vector<std::u16string>> drops;
};
DropStore& Store() {
  static DropStore store;
  return store;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Percent escapes decoded; false for a broken escape or an escaped 0 byte,
// which no path can hold.
bool Unescape(const std::string& text, std::string* out) {
  out->clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out->push_back(text[i]);
      continue;
    }
    if (i + 2 >= text.size()) return false;
    const int high = HexValue(text[i + 1]);
    const int low = HexValue(text[i + 2]);
    if (high < 0 || low < 0) return false;
    const char byte = static_cast<char>(high * 16 + low);
    if (byte == '\0') return false;
    out->push_back(byte);
    i += 2;
  }
  return true;
}

bool StartsWithNoCase(const std::string& text, const char* prefix) {
  size_t i = 0;
  for (; prefix[i] != '\0'; ++i) {
    if (i >= text.size()) return false;
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

}  // namespace

std::vector<std::u16string> TakeDroppedFiles(uint64_t drop_id) {
  DropStore& store = Store();
  const auto found = store.drops.find(drop_id);
  if (found == store.drops.end()) return {};
  std::vector<std::u16string> paths = std::move(found->second);
  store.drops.erase(found);
  return paths;
}

bool PostDroppedFiles(WindowHandle window, std::vector<std::u16string> paths) {
  if (!IsNativeWindow(window) || paths.empty()) return false;
  DropStore& store = Store();
  const uint64_t id = store.next_id++;
  store.drops[id] = std::move(paths);
  if (!PostMessage(window, kDropFilesMessage, id, 0)) {
    store.drops.erase(id);
    return false;
  }
  return true;
}

std::vector<std::string> LocalPathsOfUriList(const std::string& uri_list, const std::string& host_name) {
  std::vector<std::string> paths;
  size_t start = 0;
  while (start < uri_list.size()) {
    size_t end = uri_list.find('\n', start);
    if (end == std::string::npos) end = uri_list.size();
    std::string line = uri_list.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#' || !StartsWithNoCase(line, "file:")) continue;
    std::string rest = line.substr(5);
    std::string path;
    if (rest.compare(0, 2, "//") == 0) {
      // file://host/path: the host must be this machine.
      const size_t slash = rest.find('/', 2);
      if (slash == std::string::npos) continue;
      const std::string host = rest.substr(2, slash - 2);
      if (!host.empty() && host != "localhost" && host != host_name) continue;
      path = rest.substr(slash);
    } else if (!rest.empty() && rest[0] == '/') {
      path = rest;  // file:/path
    } else {
      continue;
    }
    // A query or fragment is no part of a file's path.
    const size_t cut = path.find_first_of("?#");
    if (cut != std::string::npos) path.resize(cut);
    std::string decoded;
    if (!Unescape(path, &decoded) || decoded.empty()) continue;
    paths.push_back(decoded);
  }
  return paths;
}

}  // namespace plat
