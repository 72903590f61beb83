// Widget data blocks of a resource file. The first byte chooses the class
// whose chunks read the block; the rest is the block, and the children it
// names are looked up in the same bytes as in a resource file.
#include <memory>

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
  fuzz::ForgetReports();
  return 0;
}
