/*
 * Loads the program's resource files from TINTORA_RESOURCES_DIR into memory and hands them to the
 * framework, so that a benchmark can build widgets from them. All the work happens in the
 * constructor, which starts the font and widget support first, then opens the indexed files and,
 * on request, the string table. A failure at any step ends it early, so callers check ready before
 * going on.
 */
#pragma once
// The program's own compiled resource files (the layouts, the images and,
// when asked, the English strings), read once for the benchmarks that build
// panes and controls on the headless backend as the program does.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "framework/core/file_types.h"
#include "framework/core/mem_file.h"
#include "framework/core/resource_file.h"
#include "framework/core/string_table.h"
#include "framework/text_widgets/font_resource.h"
#include "framework/text_widgets/text_renderer.h"
#include "framework/text_widgets/text_widget_classes.h"
#include "framework/ui/panel_widget_classes.h"
#include "framework/ui/widget_resource.h"

namespace bench_resources {

struct ProgramResources {
  vCMemFile main_file;
  ResourceFileIndex main_index;
  vCMemFile image_file;
  ResourceFileIndex image_index;
  vCMemFile string_file;
  vCStringTable strings;
  bool ready = false;

  // A file that cannot be opened yields an empty string, the same as an empty file, and Fill
  // treats both as failure.
  static std::string Bytes(const char* name) {
    std::ifstream in(std::string(TINTORA_RESOURCES_DIR) + "/" + name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  static bool Fill(const char* name, vCMemFile& file) {
    const std::string bytes = Bytes(name);
    if (bytes.empty()) return false;
    file.WriteRaw(bytes.data(), static_cast<int32_t>(bytes.size()));
    file.Rewind();
    return true;
  }
  static bool Open(const char* name, vCMemFile& file, ResourceFileIndex& index) {
    return Fill(name, file) && index.Read(&file) == kResultSuccess;
  }

  explicit ProgramResources(bool with_strings) {
    if (StartFreeType() != kResultSuccess) return;
    BuildCoverageTables(1.0f);
    if (RegisterTextWidgetClasses() != kResultSuccess || RegisterPanelWidgetClasses() != kResultSuccess ||
        BuildCodecTypeLists() != kResultSuccess) {
      return;
    }
    if (!Open("system.vrf", main_file, main_index) || !Open("images_x1.vimf", image_file, image_index)) return;
    // The framework is given addresses of this object's members and nothing here takes them back,
    // so the object must stay alive and unmoved while they are in use.
    SetAppResourceFiles({&main_file, &main_index, &image_file, &image_index});
    if (with_strings) {
      if (!Fill("Languages/EN/system.vsf", string_file)) return;
      if (strings.LoadFromStream(&string_file, 0) != kResultSuccess) return;
      SetGlobalStringTable(&strings);
    }
    ready = true;
  }
};

}  // namespace bench_resources
