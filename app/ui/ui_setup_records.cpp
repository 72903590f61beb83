/*
 * Builds, copies and frees the records that carry a request to a prompt, menu, slider or pane.
 * Custom data is appended with the Add functions while the request is set up and looked up by key
 * with FindCommandParameter when the answer arrives. The records of the prompts, the menu and the
 * category dialog free their custom data in their destructors, so a pointer found in it must not
 * outlive the record. Where a record's copy constructor is deleted, Assign or CopyFrom copies it
 * field by field, and a new field has to be added there by hand.
 */
#include "app/ui/ui_setup_records.h"

CTN3ScriptInputPaneData::CTN3ScriptInputPaneData(const vCString& text_in, const vCArray<void*>& items_in)
    : text(text_in) {
  for (int32_t i = 0; i < items_in.count; ++i) {
    // Stops at the first failure instead of trying the next item, so the list is an unbroken
    // beginning of the given one.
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

// The halves are joined into 64 bits: a low half of 0xB2DFA191 with a high half of -1 gives
// 0xFFFFFFFFB2DFA191.
CTN4DialogCustomData::CTN4DialogCustomData(int32_t key_in, int32_t value_low, int32_t value_high)
    : key(key_in), value(JoinParam(value_low, value_high)) {}

// The key is fixed, so a search for kCustomDataText finds the entry; value stays 0.
CTN4DialogCustomData::CTN4DialogCustomData(const vCString& text_in) : key(kCustomDataText), text(text_in) {}

ResultCode AddDialogData(CTN4DialogCustomDataArray& array, const CTN4DialogCustomData& entry) {
  return array.Add(entry);
}

ResultCode AddMenuCustomData(CTN3MenuCustomDataArray& array, const CTN3MenuCustomData& entry) {
  return array.Add(entry);
}

void FreeDialogDataArray(CTN4DialogCustomDataArray& array) { array.Free(); }

void FreeMenuDataArray(CTN3MenuCustomDataArray& array) { array.Free(); }

// Searches in the order of adding, so a second entry with the same key is never reached. The
// result points into the array's storage: use it before the array grows or is freed.
const CTN4DialogCustomData* FindCommandParameter(const CTN4DialogCustomDataArray* array, int32_t key) {
  if (array == nullptr) return nullptr;
  for (int32_t i = 0; i < array->count; ++i) {
    if (array->data[i].key == key) return &array->data[i];
  }
  return nullptr;
}

// custom_data, live_update and check are not parameters; they keep their defaults until the caller
// sets them.
CTN3StringPromptSetup::CTN3StringPromptSetup(int32_t title_string_id_in, Point position_in,
                                             const vCString& default_text_in, int32_t entry_mode_in,
                                             const vCString& title_text_in, int32_t maximum_length_in)
    : title_string_id(title_string_id_in),
      position(position_in),
      default_text(default_text_in),
      entry_mode(entry_mode_in),
      title_text(title_text_in),
      maximum_length(maximum_length_in) {}

CTN3StringPromptSetup::~CTN3StringPromptSetup() {
  FreeDialogDataArray(custom_data);
  default_text.Free();
  title_text.Free();
}

CTN3YesNoDialogSetup::~CTN3YesNoDialogSetup() {
  FreeDialogDataArray(custom_data);
  message_text.Free();
  title_text.Free();
}

CTN4AddToCategorySetup::~CTN4AddToCategorySetup() {
  FreeDialogDataArray(dialog_data);
  excluded_categories.Free();
}

ResultCode CTN4AddToCategorySetup::Assign(const CTN4AddToCategorySetup& other) {
  // Without this check, assigning a record to itself would free both lists before copying them.
  if (&other == this) return kResultSuccess;
  collection = other.collection;
  name = other.name;
  extension = other.extension;
  key = other.key;
  item_name = other.item_name;
  category_name = other.category_name;
  confirm_replace = other.confirm_replace;
  own_category = other.own_category;
  index = other.index;
  // Add only appends, so both lists must be emptied first or the old entries would stay in front
  // of the new ones.
  excluded_categories.Free();
  FreeDialogDataArray(dialog_data);
  for (int32_t i = 0; i < other.excluded_categories.count; ++i) {
    if (excluded_categories.Add(other.excluded_categories.data[i]) != kResultSuccess) {
      // dialog_data was emptied above and not filled yet, so freeing this list leaves both empty.
      excluded_categories.Free();
      return kResultCreateFailed;
    }
  }
  for (int32_t i = 0; i < other.dialog_data.count; ++i) {
    if (AddDialogData(dialog_data, other.dialog_data.data[i]) != kResultSuccess) {
      excluded_categories.Free();
      FreeDialogDataArray(dialog_data);
      return kResultCreateFailed;
    }
  }
  return kResultSuccess;
}

CTN3MenuInfo::~CTN3MenuInfo() { FreeMenuDataArray(custom_data); }

// The label, the suffix and the live and centred settings keep their defaults.
CTN4SliderCreator::CTN4SliderCreator(int32_t suffix_string_id_in, int32_t percent_in, int32_t whole_numbers_in,
                                     float minimum_in, float maximum_in)
    : suffix_string_id(suffix_string_id_in),
      percent(percent_in),
      whole_numbers(whole_numbers_in),
      minimum(minimum_in),
      maximum(maximum_in) {}

CTN4SliderCreator::~CTN4SliderCreator() {
  label.Free();
  suffix.Free();
}

void CTN4SliderCreator::CopyFrom(const CTN4SliderCreator& other) {
  suffix_string_id = other.suffix_string_id;
  percent = other.percent;
  whole_numbers = other.whole_numbers;
  minimum = other.minimum;
  maximum = other.maximum;
  label = other.label;
  suffix = other.suffix;
  live = other.live;
  centred = other.centred;
}

// Works on copies, so the stored ends keep the order they were given in. Ends of 5 and -5 give -5
// to 5; ends of 2 and 2 give 0 to 1.
void CTN4SliderCreator::GetRange(float* low, float* high) const {
  float a = minimum;
  float b = maximum;
  if (a == b) {
    a = 0.0f;
    b = 1.0f;
  } else if (a > b) {
    const float swap = a;
    a = b;
    b = swap;
  }
  // Either pointer may be null when the caller wants just one end.
  if (low != nullptr) *low = a;
  if (high != nullptr) *high = b;
}

