// tintora_rdump: prints a resource, string or settings file as the source that
// tintora_rc compiles back into the same bytes.
//
//   tintora_rdump resources <file> [<folder for the embedded files>]
//   tintora_rdump strings <file>
//   tintora_rdump settings <file>
//
// Without a folder, embedded images, sounds and fonts are printed as bytes.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/resource_compiler/resource_dumper.h"
#include "tools/resource_compiler/settings_source.h"
#include "tools/resource_compiler/string_file.h"
#include "tools/resource_compiler/tool_files.h"

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4 || (std::string(argv[1]) != "resources" && argc != 3)) {
    std::fprintf(stderr,
                 "usage: tintora_rdump resources <file> [<folder for the embedded files>]\n"
                 "       tintora_rdump strings <file>\n"
                 "       tintora_rdump settings <file>\n");
    return 2;
  }
  const std::string mode = argv[1];
  std::vector<uint8_t> file;
  if (!rc::ReadWholeFile(argv[2], file)) {
    std::fprintf(stderr, "%s: cannot be read\n", argv[2]);
    return 1;
  }
  std::string text, error;
  bool ok = false;
  if (mode == "resources") {
    const std::string folder = argc == 4 ? argv[3] : "";
    const rc::FileSaver save = [&](const std::string& name, const std::vector<uint8_t>& bytes) {
      return rc::WriteWholeFile(rc::JoinPath(folder, name), bytes);
    };
    ok = rc::DumpResources(file, folder.empty() ? nullptr : &save, text, error);
  } else if (mode == "strings") {
    ok = rc::DumpStrings(file, text, error);
  } else if (mode == "settings") {
    ok = rc::DumpSettings(file, text, error);
  } else {
    std::fprintf(stderr, "unknown mode '%s'\n", mode.c_str());
    return 2;
  }
  if (!ok) {
    std::fprintf(stderr, "%s: %s\n", argv[2], error.c_str());
    return 1;
  }
  std::fwrite(text.data(), 1, text.size(), stdout);
  return 0;
}
