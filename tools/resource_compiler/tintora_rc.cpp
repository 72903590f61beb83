// tintora_rc: compiles the sources under resources/ into the program's
// resource files.
//
//   tintora_rc resources <source> <output> [--depfile <file>]
//   tintora_rc strings <source> <output>
//   tintora_rc settings <source> <output>
//   tintora_rc text16 <source> <output>     UTF-8 text to UTF-16 with CR LF
//
// Errors name the source file and line; the output is then not written.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/resource_compiler/resource_compiler.h"
#include "tools/resource_compiler/settings_source.h"
#include "tools/resource_compiler/source_text.h"
#include "tools/resource_compiler/string_file.h"
#include "tools/resource_compiler/tool_files.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: tintora_rc resources <source> <output> [--depfile <file>]\n"
               "       tintora_rc strings <source> <output>\n"
               "       tintora_rc settings <source> <output>\n"
               "       tintora_rc text16 <source> <output>\n");
  return 2;
}

// A make-style rule naming the embedded files, so a changed image rebuilds.
bool WriteDepfile(const std::string& path, const std::string& output, const std::vector<std::string>& inputs) {
  const auto escape = [](const std::string& text) {
    std::string out;
    for (char c : text) {
      if (c == ' ' || c == '#' || c == '\\') out.push_back('\\');
      if (c == '$') out.push_back('$');
      out.push_back(c);
    }
    return out;
  };
  std::string rule = escape(output) + ":";
  for (const std::string& input : inputs) rule += " " + escape(input);
  rule += "\n";
  return rc::WriteWholeFile(path, std::vector<uint8_t>(rule.begin(), rule.end()));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 && argc != 6) return Usage();
  const std::string mode = argv[1];
  const std::string source_path = argv[2];
  const std::string output = argv[3];
  std::string depfile;
  if (argc == 6) {
    if (std::string(argv[4]) != "--depfile" || mode != "resources") return Usage();
    depfile = argv[5];
  }
  std::vector<uint8_t> source;
  if (!rc::ReadWholeFile(source_path, source)) {
    std::fprintf(stderr, "%s: cannot be read\n", source_path.c_str());
    return 1;
  }
  const std::string_view text(reinterpret_cast<const char*>(source.data()), source.size());
  std::string error;
  std::vector<uint8_t> bytes;
  std::vector<std::string> inputs;
  if (mode == "resources") {
    const std::string folder = rc::FolderOf(source_path);
    const rc::FileLoader load = [&](const std::string& path, std::vector<uint8_t>& out) {
      return rc::ReadWholeFile(rc::JoinPath(folder, path), out);
    };
    rc::CompiledFile compiled;
    if (!rc::CompileResources(text, source_path, load, compiled, error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
    bytes = std::move(compiled.bytes);
    // The source itself too: a rule without inputs is never taken as up to date.
    inputs.push_back(source_path);
    for (const std::string& input : compiled.inputs) inputs.push_back(rc::JoinPath(folder, input));
  } else if (mode == "strings") {
    if (!rc::CompileStrings(text, source_path, bytes, error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
  } else if (mode == "settings") {
    if (!rc::CompileSettings(text, source_path, bytes, error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
  } else if (mode == "text16") {
    if (!rc::CompileUtf16Text(text, source_path, bytes, error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
  } else {
    return Usage();
  }
  if (!rc::WriteWholeFile(output, bytes)) {
    std::fprintf(stderr, "%s: cannot be written\n", output.c_str());
    return 1;
  }
  if (!depfile.empty() && !WriteDepfile(depfile, output, inputs)) {
    std::fprintf(stderr, "%s: cannot be written\n", depfile.c_str());
    return 1;
  }
  return 0;
}
