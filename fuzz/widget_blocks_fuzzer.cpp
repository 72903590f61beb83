// Widget data blocks of a resource file. The first byte chooses the class
// whose chunks read the block; the rest is the block, and the children it
// names are looked up in the same bytes as in a resource file. The same rest
// is then taken as a whole resource file, published as the program's main one
// with its index, and the widget of its first entry is built from it as the
// program builds its windows: every child found through the index, so a
// widget naming itself is met again and again.
#include <memory>

#include "framework/core/resource_file.h"
#include "framework/text_widgets/mask_widget.h"
#include "framework/text_widgets/table_widget.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/co_widget.h"
#include "framework/ui/frame_widget.h"
#include "framework/ui/image_widget.h"
#include "framework/ui/panel_widget_classes.h"
#include "framework/ui/rounded_rect_widget.h"
#include "framework/ui/shadow_panel.h"
#include "framework/ui/widget.h"
#include "framework/ui/widget_resource.h"
#include "fuzz/fuzz_support.h"

namespace {

CWidget* NewWidgetOfKind(uint8_t kind) {
  switch (kind % 9) {
    case 0: return new CWidget;
    case 1: return new CCoWidget;
    case 2: return new CImWidget;
    case 3: return new CRoRectWidget;
    case 4: return new CFrameWidget;
    case 5: return new CShadWidget;
    case 6: return new CMaskWidget;
    case 7: return new CTableWidget;
    default: return new CBackdrop;
  }
}

void BuildFromMainFile(vCStream& stream) {
  ResourceFileIndex index;
  if (index.Read(&stream) != kResultSuccess || stream.Rewind() != kResultSuccess) return;
  uint32_t tag = 0, length = 0;
  int32_t id = 0;
  vCString name;
  if (stream.ReadUInt32(tag) != kResultSuccess || stream.ReadUInt32(length) != kResultSuccess ||
      stream.ReadInt32(id) != kResultSuccess || ReadResourceString(stream, name, true) != kResultSuccess) {
    return;
  }
  AppResourceFiles files;
  files.main_file = &stream;
  files.main_index = &index;
  SetAppResourceFiles(files);
  std::unique_ptr<CWidget> widget(CreateWidgetByName(name, nullptr));
  widget.reset();
  SetAppResourceFiles({});
}

}  // namespace

// A resource file may lay a widget out tens of thousands of pixels wide, and
// its image is then made and painted: correct, but gigabytes and minutes
// under the sanitizers. Here such images fail to allocate, which the widgets
// answer as out of memory, so the run keeps to the reading.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1:max_allocation_size_mb=32"; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartHeadless();
  RegisterPanelWidgetClasses();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  fuzz::InputStream input(data + 1, size - 1);
  std::unique_ptr<CWidget> widget(NewWidgetOfKind(data[0]));
  widget->LoadDataBlock(input.stream());
  widget.reset();
  BuildFromMainFile(input.stream());
  fuzz::ForgetReports();
  return 0;
}
