#pragma once
// Set-up records that the UI manager's commands hand to the panes, prompts,
// pop-up menus and sliders they open. The caller builds one (usually on its
// stack), passes it by address and destroys it after the call; the pane copies
// what it keeps. Custom data entries travel with a prompt or a menu and come
// back with its answer, so the UI manager can tell which command asked and
// about what.
#include <cstdint>

#include "app/layers/layer_transform_services.h"
#include "framework/core/array.h"
#include "framework/core/cmd_target.h"
#include "framework/core/geometry.h"
#include "framework/core/path.h"
#include "framework/core/wide_string.h"

class CTextList;
class CWidget;

// Keys of the custom data entries.
inline constexpr int32_t kCustomDataPurpose = static_cast<int32_t>(0xB2DFA225u);  // the asking command id
inline constexpr int32_t kCustomDataSubject = static_cast<int32_t>(0xB2DFA220u);  // the item asked about
inline constexpr int32_t kCustomDataText = static_cast<int32_t>(0xB2DFA22Fu);     // a text carried along

// One keyed entry of a prompt's or dialog's custom data. A command id stored
// as the value is sign-extended: its 32 high bits are all set.
class CTN4DialogCustomData : public vCBaseObject {
 public:
  CTN4DialogCustomData() = default;
  CTN4DialogCustomData(int32_t key_in, int32_t value_low, int32_t value_high);
  // An entry of key kCustomDataText carrying a copy of the text.
  explicit CTN4DialogCustomData(const vCString& text_in);
  CTN4DialogCustomData(const CTN4DialogCustomData& other) = default;
  CTN4DialogCustomData& operator=(const CTN4DialogCustomData& other) = default;
  virtual ~CTN4DialogCustomData() = default;

  int32_t key = 0;
  int64_t value = 0;
  vCString text;
};

// One keyed entry of a pop-up menu's custom data.
class CTN3MenuCustomData : public vCBaseObject {
 public:
  CTN3MenuCustomData() = default;
  CTN3MenuCustomData(int32_t key_in, int64_t value_in) : key(key_in), value(value_in) {}
  CTN3MenuCustomData(const CTN3MenuCustomData& other) = default;
  CTN3MenuCustomData& operator=(const CTN3MenuCustomData& other) = default;
  virtual ~CTN3MenuCustomData() = default;

  int32_t key = 0;
  int64_t value = 0;
};

// The entries are held by value and grow by the arrays' rule: room for one at
// the first append, then eight more at a time while fewer than 32 are held.
using CTN4DialogCustomDataArray = vCArray<CTN4DialogCustomData>;
using CTN3MenuCustomDataArray = vCArray<CTN3MenuCustomData>;

// Appends a copy of the entry (its text copied into the array's own slot): 0,
// or 5 when memory runs out, the array as it was.
ResultCode AddDialogData(CTN4DialogCustomDataArray& array, const CTN4DialogCustomData& entry);
ResultCode AddMenuCustomData(CTN3MenuCustomDataArray& array, const CTN3MenuCustomData& entry);
// Destroys every entry, frees the storage; count and capacity become 0.
void FreeDialogDataArray(CTN4DialogCustomDataArray& array);
void FreeMenuDataArray(CTN3MenuCustomDataArray& array);
// The first entry with the key, or null (also for a null array).
const CTN4DialogCustomData* FindCommandParameter(const CTN4DialogCustomDataArray* array, int32_t key);

// The check a string prompt runs on its text when it is closed with anything
// but a plain cancel: 0 rejects the text, and the prompt then asks with the
// message string id (0xB2D05EF9 when left at -1) under the title string id and
// stays open.
class CTN5Pane;
using StringPromptCheck = int32_t (*)(CTN5Pane* prompt, const vCString& text, int32_t* message_id,
                                      int32_t* title_id);

// The set-up of the one-line and multi-line text prompts.
class CTN3StringPromptSetup : public vCBaseObject {
 public:
  CTN3StringPromptSetup() = default;
  CTN3StringPromptSetup(int32_t title_string_id_in, Point position_in, const vCString& default_text_in,
                        int32_t entry_mode_in, const vCString& title_text_in, int32_t maximum_length_in);
  CTN3StringPromptSetup(const CTN3StringPromptSetup&) = delete;
  CTN3StringPromptSetup& operator=(const CTN3StringPromptSetup&) = delete;
  virtual ~CTN3StringPromptSetup();

  int32_t title_string_id = -1;  // -1: no title; used while the title text is empty
  Point position{-1, -1};        // the screen point the prompt was asked for at
  vCString default_text;
  int32_t entry_mode = -1;       // -1 any text; another value number entry with that setting
  vCString title_text;
  int32_t maximum_length = -1;   // below 1: no limit
  int32_t live_update = 0;       // not 0: the text goes to the target after every change
  CTN4DialogCustomDataArray custom_data;
  StringPromptCheck check = nullptr;
};

// The set-up of the yes/no dialog and of the assign-shortcut dialog built on it.
class CTN3YesNoDialogSetup : public vCBaseObject {
 public:
  CTN3YesNoDialogSetup() = default;
  CTN3YesNoDialogSetup(const CTN3YesNoDialogSetup&) = delete;
  CTN3YesNoDialogSetup& operator=(const CTN3YesNoDialogSetup&) = delete;
  virtual ~CTN3YesNoDialogSetup();

  int32_t title_string_id = -1;
  Point position{-1, -1};  // not read by the yes/no dialog
  vCString message_text;
  vCString title_text;
  int32_t first_button_label = -1;   // string ids; -1 keeps the dialog's own label
  int32_t second_button_label = -1;
  int32_t third_button_label = -1;   // -1 also hides the third button
  int32_t hide_second_button = 0;
  vCCmdTarget* target = nullptr;     // when set, the answer goes here instead
  CTN4DialogCustomDataArray custom_data;
};

// The set-up of the add-to-category dialog (add_to_category_dialog.h): the
// collection whose category the user picks, the dialog's title, the proposed
// name and the extension of the new file, the category chosen at first, and
// the key the asker knows its answer by. The dialog answers its target with
// 0xFF00106A, the chosen file as parameter and its own copy of this record as
// the sender, so the asker reads its key (and a move its item) back.
class CTN3ResourceCollection;
class CTN4AddToCategorySetup : public vCCmdTarget {
 public:
  CTN4AddToCategorySetup() = default;
  CTN4AddToCategorySetup(CTN3ResourceCollection* collection_in, const vCString& name_in,
                         const vCString& extension_in, int32_t key_in)
      : collection(collection_in), name(name_in), extension(extension_in), key(key_in) {}
  CTN4AddToCategorySetup(const CTN4AddToCategorySetup&) = delete;
  CTN4AddToCategorySetup& operator=(const CTN4AddToCategorySetup&) = delete;
  ~CTN4AddToCategorySetup() override;

  // Every field of the other record, the texts and both lists by value: 0, or
  // 24 when a list cannot hold the copy (this record then keeps no list).
  ResultCode Assign(const CTN4AddToCategorySetup& other);

  CTN3ResourceCollection* collection = nullptr;  // not owned
  vCString name;       // the dialog's title
  vCString extension;  // appended to the typed name; may be empty
  int32_t key = -1;
  // The proposed name (empty: the dialog's own) and the category chosen at
  // first (empty: the collection's current one), found by name.
  vCString item_name;
  vCString category_name;
  // 0: a name taken in the category cannot be replaced.
  int32_t confirm_replace = 1;
  // Keys of categories the dialog does not offer.
  vCArray<int32_t> excluded_categories;
  // Becomes the dialog's custom data.
  CTN4DialogCustomDataArray dialog_data;
  // A move of an item: the key of the category it is in, which the dialog
  // does not offer either, and its index where the asker lists it (-1 when
  // none).
  int32_t own_category = -1;
  int32_t index = -1;
};

// The description of a pop-up menu handed to the menu manager. The id arrays,
// the menu list and the anchor widget stay the caller's.
class CTN3MenuInfo : public vCBaseObject {
 public:
  CTN3MenuInfo() = default;
  CTN3MenuInfo(const CTN3MenuInfo&) = delete;
  CTN3MenuInfo& operator=(const CTN3MenuInfo&) = delete;
  virtual ~CTN3MenuInfo();

  CTextList* menu_list = nullptr;  // null: the menu comes from its resource id
  int32_t menu_resource_id = -1;
  vCArray<int32_t>* checked_ids = nullptr;
  vCArray<int32_t>* disabled_ids = nullptr;
  CWidget* anchor_widget = nullptr;
  // 0 top left, 1 top centre, 2 top right, 3 left centre, 4 centre,
  // 5 right centre, 6 bottom left, 7 bottom centre, 8 bottom right.
  int32_t anchor_point = 6;
  Point offset{0, 0};
  Point position{-1, -1};  // without an anchor; an x of -1 means the pointer's position
  // 0 left and top edge at the point, 1 right edge, 2 bottom edge, 3 both.
  int32_t alignment = 0;
  CTN3MenuCustomDataArray custom_data;
  int32_t reserved = 0;
};

// The description from which a slider control is made: the range its
// position 0..1 maps to, how the value box shows the value, the label and
// the unit suffix, and how it reports a drag.
class CTN4SliderCreator : public vCBaseObject {
 public:
  CTN4SliderCreator() = default;
  CTN4SliderCreator(int32_t suffix_string_id_in, int32_t percent_in, int32_t whole_numbers_in, float minimum_in,
                    float maximum_in);
  CTN4SliderCreator(const CTN4SliderCreator&) = delete;
  CTN4SliderCreator& operator=(const CTN4SliderCreator&) = delete;
  virtual ~CTN4SliderCreator();

  // Every field of the other.
  void CopyFrom(const CTN4SliderCreator& other);
  // The range a slider made from the description runs over: the two ends in
  // order, and 0 to 1 when they are equal.
  void GetRange(float* low, float* high) const;

  int32_t suffix_string_id = -1;  // the suffix is part 2 of this string; -1 none
  int32_t percent = 1;            // the value shows and is typed as value x 100, suffix string 0xB2D05F10
  int32_t whole_numbers = 1;      // 0: the value box shows one decimal
  float minimum = 0.0f;           // the value at position 0
  float maximum = 1.0f;           // the value at position 1
  vCString label;                 // empty: the string of the slider's control id
  vCString suffix;                // "_" gives no suffix
  int32_t live = 1;               // 0: drag steps are kDragStep, one kValueChanged at the release
  int32_t centred = 0;            // the level fills from the track's middle
};

// The renaming of a named guide, grid or perspective set.
class GuideSetNameRecord : public vCBaseObject {
 public:
  explicit GuideSetNameRecord(const vCString& name_in) : name(name_in) {}
  virtual ~GuideSetNameRecord() = default;

  int32_t set_index = 0;
  vCString name;
};

// The script input pane's text and the items it offers. The items are not
// owned: the record frees only its own list.
class CTN3ScriptInputPaneData : public vCBaseObject {
 public:
  // The list keeps what it could copy when memory runs out.
  CTN3ScriptInputPaneData(const vCString& text, const vCArray<void*>& items);
  virtual ~CTN3ScriptInputPaneData();
  CTN3ScriptInputPaneData(const CTN3ScriptInputPaneData&) = delete;
  CTN3ScriptInputPaneData& operator=(const CTN3ScriptInputPaneData&) = delete;

  vCString text;
  vCArray<void*> items;
};

// What the painting resize pane tells the answer of its size prompt.
class CResizePaneValues {
 public:
  virtual ~CResizePaneValues() = default;
  // Pixels per inch.
  virtual float GetResizeResolution() const = 0;
  // -1 while the pane's unit is switched off.
  virtual int32_t GetResizeUnit() const = 0;
};

// The Photoshop gradient import pane's file and the value passed with it.
class CTN4PSGradientImportSetup : public vCBaseObject {
 public:
  // The file's text is taken from the path when one is given, else left empty.
  CTN4PSGradientImportSetup(const vCBasePath* path, int32_t value);
  virtual ~CTN4PSGradientImportSetup() = default;
  CTN4PSGradientImportSetup(const CTN4PSGradientImportSetup&) = delete;
  CTN4PSGradientImportSetup& operator=(const CTN4PSGradientImportSetup&) = delete;

  vCFRef file;
  int32_t value;
};

// CTN5TransformPaneSetup, the transform pane's set-up, lives with the layers
// (layer_transform_services.h), which hand it to the pane themselves.
