#pragma once
// CTN3CanvasPresetManager: the UI manager's owner of the canvas presets
// (".cpr" files, canvas_preset.h), the paper grain pictures and the size
// presets, each a resource collection over the program's folder and the
// user's. It keeps the preset copied last (the current preset, which the
// new-painting dialog starts from and the settings file keeps between runs),
// shows the canvas preset menu of the canvas controls and the new-painting
// dialog, and applies presets, grains and patterns to the painting and saves
// its paper as a preset.
//
// The painting's paper travels to and from the front canvas as
// 0xFF001006 (a PaperSettings, layer index -1) and its pattern as 0xFF00119B
// (a SurfaceSettings): unflagged they are read, flagged applied.
//
// Main thread only.
#include <cstdint>

#include "app/document/resource_collection.h"
#include "app/ui/canvas_preset.h"
#include "app/ui/ui_base_object.h"
#include "framework/core/array.h"
#include "framework/core/result_codes.h"

class CTextList;
class CWidget;
class vCFRef;
class vCStream;

namespace canvas_preset_manager {
// The folder names (the program's, then the user's) of the three collections.
inline constexpr uint32_t kPresetFoldersText = 221;
inline constexpr uint32_t kGrainFoldersText = 223;
inline constexpr uint32_t kSizeFoldersText = 226;
// The user's resources folder inside the per-user folder (part 1).
inline constexpr uint32_t kResourceFoldersText = 150175;
inline constexpr uint32_t kPresetStateRecord = 0xFF003703u;
inline constexpr uint32_t kGrainStateRecord = 0xFF003704u;
// The current preset in the settings file, as the bytes of a preset file.
inline constexpr uint32_t kCurrentPresetRecord = 0xFF003F88u;
// The menu's entries greyed while no preset is kept.
inline constexpr int32_t kPasteItem = static_cast<int32_t>(0xB2D0610Au);
inline constexpr int32_t kForgetItem = static_cast<int32_t>(0xB2D05F88u);
// To the requester: an item of the menu's categories (a vCFRef*).
inline constexpr uint32_t kPresetChosen = 0xFF001137u;
// To the UI manager once a preset was saved into a category (its key).
inline constexpr uint32_t kPresetCategoryChanged = 0xFF001122u;
inline constexpr uint32_t kPaperSettings = 0xFF001006u;
inline constexpr uint32_t kSurfaceSettings = 0xFF00119Bu;
// The detail texts of the failures shown.
inline constexpr uint32_t kNotLoadedText = 0xB2D05EECu;
inline constexpr uint32_t kFileFailedText = 0xB2D05EEAu;
inline constexpr uint32_t kPictureFailedText = 0xB2D05EEEu;
inline constexpr uint32_t kAlreadyThereText = 0xB2D05EEBu;
inline constexpr uint32_t kGrainCategoryChanged = 0xFF00115Au;
inline constexpr uint32_t kDefaultNameText = 0xB2D0601Bu;
}  // namespace canvas_preset_manager

class CTN3CanvasPresetManager : public CTN3UIBaseObject {
 public:
  CTN3CanvasPresetManager() = default;
  ~CTN3CanvasPresetManager() override;

  // Opens the preset, grain and size collections (not scanned yet) and takes
  // the current preset from the settings file. A collection whose folders
  // cannot be had is left out, and the rest are not made: 24, the manager
  // staying without them.
  ResultCode Initialise();
  // 0xFF001111 (the settings stream): the current preset and the preset and
  // grain collections' states go with it. 0xFF001135 (a menu choice).
  ResultCode HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override;

  // The text list of the menu id with the preset collection's categories
  // after it, shown for the requester (at the anchor when one is given);
  // paste and forget are greyed while no preset is kept. 24 when the list
  // cannot be made.
  ResultCode ShowPresetMenu(int32_t menu_id, vCCmdTarget* requester, CWidget* anchor);
  // An entry of the menu's own list goes to the requester as 0xFF001135, an
  // item of a category as 0xFF001137. 2.
  ResultCode OnMenuChosen(int32_t menu_id, int64_t value);
  // A requester that goes hears nothing more of its menu.
  void ForgetRequester(const vCCmdTarget* requester);

  // The file's paper (and pattern) applied to the painting; a failure is
  // shown (6, "could not be loaded"). Always 0.
  ResultCode ApplyPresetFile(const vCFRef* file);
  // The painting's paper saved as a preset in the category of the key (-1:
  // the collection's own folder), at the target or where the user chooses:
  // 24 without a collection, the category or its folder; else 0, a failure
  // shown (16).
  ResultCode AddPreset(int32_t category_key, const vCFRef* target);
  // The picture of the file as the painting's grain (8-bit) or pattern
  // (32-bit): 6 without a file, 16 for one that is not there, does not open
  // or holds no picture; else 0.
  ResultCode ApplyGrainFile(const vCFRef* file);
  // A preset file (or a grain picture) the user chooses copied into the
  // category of the key, never over a file of its name: 24 without the
  // category; else 0, a failure shown.
  ResultCode ImportPresetFile(int32_t category_key);
  ResultCode ImportGrainFile(int32_t category_key);
  ResultCode ApplyTextureFile(const vCFRef* file);
  // A paper grain from the stream (the grain command's file) applied to the
  // painting: 0, a picture that does not decode shown (16).
  ResultCode LoadGrainFromStream(vCStream* stream);

  // Null forgets the kept preset; otherwise a copy of the preset is kept.
  // 24 when it cannot be made.
  ResultCode SetCurrentPreset(const CTN3CanvasPreset* preset);
  CTN3CanvasPreset* GetCurrentPreset() const { return current_; }
  CTN3ResourceCollection* GetPresetCollection() const { return presets_; }
  CTN3ResourceCollection* GetGrainCollection() const { return grains_; }
  CTN3ResourceCollection* GetSizeCollection() const { return sizes_; }
  CTextList* GetMenuList() const { return menu_list_; }
  vCCmdTarget* GetMenuRequester() const { return menu_requester_; }

 private:
  // A collection over the program's folder and the user's, named by part 0
  // and part 1 of the text; null when a folder cannot be had.
  CTN3ResourceCollection* OpenCollection(uint32_t folders_text, int32_t root_as_category, ResourceItemCheck check,
                                         int32_t persistency_id);
  void ReadCurrentPreset();
  // Presets (1) or grains (0).
  ResultCode ImportIntoCategory(CTN3ResourceCollection* collection, int32_t category_key, int32_t presets);
  void WriteSettings(vCStream* stream);

  CTN3ResourceCollection* presets_ = nullptr;  // owned
  CTN3ResourceCollection* grains_ = nullptr;   // owned
  CTN3ResourceCollection* sizes_ = nullptr;    // owned
  CTextList* menu_list_ = nullptr;             // owned
  vCCmdTarget* menu_requester_ = nullptr;
  int32_t menu_id_ = -1;
  CTN3CanvasPreset* current_ = nullptr;        // owned
};

// The item checks of the grain and size collections.
int32_t IsGrainImageFile(vCStream* stream, CTN3ResourceCategory* category);
int32_t IsSizePresetFileCheck(vCStream* stream, CTN3ResourceCategory* category);
