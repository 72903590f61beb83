#pragma once
// Files dropped on a window of the program. A drop comes as one message
// (kDropFilesMessage) for the window with a drop id in wparam; TakeDroppedFiles
// hands over the drop's paths, in the program's path form, once. On the
// desktop drops arrive through XDND (version 5, text/uri-list of local file
// URIs); headless, tests drop paths themselves. Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/windows.h"

namespace plat {

inline constexpr uint32_t kDropFilesMessage = 0x233;

// The paths of the drop, in the order they were dropped; empty for an id that
// was taken already or never given. The drop is forgotten afterwards.
std::vector<std::u16string> TakeDroppedFiles(uint64_t drop_id);

// Keeps the paths (program form) and queues the drop message for the window;
// false when the handle names no window or there are no paths.
bool PostDroppedFiles(WindowHandle window, std::vector<std::u16string> paths);

// The local paths (native form, UTF-8) of a text/uri-list: one URI a line,
// lines starting with '#' skipped, "file:" URIs with no host, "localhost" or
// this machine's name, percent escapes decoded. Anything else is left out.
std::vector<std::string> LocalPathsOfUriList(const std::string& uri_list, const std::string& host_name);

}  // namespace plat
