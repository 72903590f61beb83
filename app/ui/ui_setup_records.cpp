#include "app/ui/ui_setup_records.h"

CTN3ScriptInputPaneData::CTN3ScriptInputPaneData(const vCString& text_in, const vCArray<void*>& items_in)
    : text(text_in) {
  for (int32_t i = 0; i < items_in.count; ++i) {
    if (items.Add(items_in.data[i]) != kResultSuccess) break;
  }
}

CTN3ScriptInputPaneData::~CTN3ScriptInputPaneData() {
  items.Free();
  text.Free();
}

CTN4PSGradientImportSetup::CTN4PSGradientImportSetup(const vCBasePath* path, int32_t value_in) : value(value_in) {
  if (path != nullptr) file.SetPathText(path->GetPath());
}
