// The settings file's writer and reader: every settings owner appends its
// records when asked with 0xFF001111, then the UI manager writes its own and
// the values it collects from the backbone and the program-wide switches, in
// a fixed order. The reader applies the records the UI manager owns; the
// others are fetched by their owners through the persistency manager.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "app/canvas/canvas_grid.h"
#include "app/cells/paint_mixing.h"
#include "app/core/backbone.h"
#include "app/core/kdw_app.h"
#include "app/core/menu_lists.h"
#include "app/core/user_folders.h"
#include "app/tools/base/tool_base.h"
#include "app/ui/backbone_requests.h"
#include "app/ui/persistency_manager.h"
#include "app/ui/ui_manager.h"
#include "app/ui/ui_messages.h"
#include "framework/core/file_utils.h"
#include "framework/core/folder_ref.h"
#include "framework/core/job_group.h"
#include "framework/core/mem_file.h"
#include "framework/core/string_table.h"
#include "framework/core/tagged_chunks.h"
#include "framework/ui/app_base.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/tablet_manager.h"
#include "framework/ui/window_base.h"
#include "platform/windows.h"

namespace {

namespace tag {
// The writer and ApplySettingsRecord share these numbers, and they are stored in the file. A
// changed number makes a record saved earlier fall to the reader's default case, where its value
// is passed over without an error.
inline constexpr uint32_t kSoundSwitch = 0xFF003013u;
inline constexpr uint32_t kPaneFades = 0xFF003094u;
inline constexpr uint32_t kPressureBias = 0xFF00301Fu;
inline constexpr uint32_t kWintabCursorPosition = 0xFF0030A0u;
inline constexpr uint32_t kRealTimeStylus = 0xFF004080u;
inline constexpr uint32_t kWintab = 0xFF004083u;
inline constexpr uint32_t kRememberedUnit = 0xFF003403u;
inline constexpr uint32_t kInterfaceTint = 0xFF003F81u;
inline constexpr uint32_t kColourPickerKind = 0xFF003F85u;
inline constexpr uint32_t kKeptValue1 = 0xFF003F8Au;
inline constexpr uint32_t kKeptValue2 = 0xFF003F8Bu;
inline constexpr uint32_t kTouchInput = 0xFF004081u;
inline constexpr uint32_t kWorkspaceColour = 0xFF0030A1u;
inline constexpr uint32_t kWheelWord = 0xFF003F91u;
inline constexpr uint32_t kPreciseColourMode = 0xFF003F92u;
inline constexpr uint32_t kSwatchDisplay = 0xFF003F93u;
inline constexpr uint32_t kWindowStateWord = 0xFF003022u;
inline constexpr uint32_t kWindowMaximised = 0xFF003021u;
inline constexpr uint32_t kWindowPosition = 0xFF003F87u;
inline constexpr uint32_t kWindowSize = 0xFF003F86u;
inline constexpr uint32_t kCurrentTool = 0xFF003004u;
inline constexpr uint32_t kToolSettings = 0xFF003082u;
inline constexpr uint32_t kCurrentColour = 0xFF00301Bu;
inline constexpr uint32_t kMetallic = 0xFF00308Eu;
inline constexpr uint32_t kPrimaryHLS = 0xFF004240u;
inline constexpr uint32_t kSecondaryHLS = 0xFF004241u;
inline constexpr uint32_t kRecentFileCount = 0xFF003900u;
inline constexpr uint32_t kRecentFile = 0xFF003901u;
inline constexpr uint32_t kAutoUpdate = 0xFF003203u;
inline constexpr uint32_t kLastUpdateCheck = 0xFF003204u;
inline constexpr uint32_t kToolTipDelay = 0xFF003F90u;
inline constexpr uint32_t kPigmentMixing = 0xFF004000u;
inline constexpr uint32_t kWholeCellMoves = 0xFF004600u;
inline constexpr uint32_t kAdvancedPreference = 0xFF003F98u;
inline constexpr uint32_t kMultithreading = 0xFF004200u;
inline constexpr uint32_t kWorkingFolder = 0xFF004201u;
inline constexpr uint32_t kGenerations = 0xFF004202u;
inline constexpr uint32_t kScaleGesture = 0xFF0040B0u;
inline constexpr uint32_t kRotateGesture = 0xFF0040B1u;
inline constexpr uint32_t kMoveGesture = 0xFF0040B2u;
inline constexpr uint32_t kKeptValueH = 0xFF003EA8u;
inline constexpr uint32_t kLayoutMode = 0xFF003F95u;
inline constexpr uint32_t kLightingMode = 0xFF003F96u;
inline constexpr uint32_t kStylusStates = kTagStylusStates;
inline constexpr uint32_t kStylusTracking = 0xFF004503u;
inline constexpr uint32_t kSnapDistance = 0xFF00468Au;
inline constexpr uint32_t kKeptValueL = 0xFF003F9Cu;
inline constexpr uint32_t kPressAndHold = 0xFF004640u;
inline constexpr uint32_t kTextureFill = 0xFF004480u;
}  // namespace tag

// The backbone's messages the settings ask and answer that no header names.
inline constexpr uint32_t kWheelWordMessage = 0xFF00116Eu;
// One number serves both ways: WriteSettings asks with it and ApplySettingsRecord tells with it.
inline constexpr uint32_t kWholeCellMovesMessage = 0xFF00114Eu;

constexpr uint32_t kSettingsUnreadableText = 0xB2D05EE2u;
// Both bounds are applied on writing and again on reading, so a value edited in the file cannot
// bring SnapDistance out of 1 to 100.
constexpr int32_t kMinSnap = 1;
constexpr int32_t kMaxSnap = 100;
constexpr const char16_t* kLineBlanks = u"\t \r\n";


using ui_backbone::Ask;
using ui_backbone::Tell;

// Takes the seven values 0 to 6; anything else becomes 2, so -1 and 7 both give 2.
int32_t ChoiceOfSix(int32_t value) { return value >= 0 && value <= 6 ? value : 2; }

CKDWBackbone* Backbone() {
  CKDWApp* app = GetKDWApp();
  return app != nullptr ? app->GetBackbone() : nullptr;
}

// The list stays the backbone's: the callers only walk it. Null when the question goes unanswered,
// which they must check.
const vCArray<CToolBase*>* ToolList(CTN3UIManager* manager) {
  vCArray<CToolBase*>* tools = nullptr;
  (void)Ask(manager, backbone_msg::kToolList, &tools);
  return tools;
}

}  // namespace

// ---- writing ----

ResultCode CTN3UIManager::WriteSettings(vCFRef* file, int32_t full) {
  // With full set, everything is written, and only once; with full 0, a shorter set of records is
  // written, and the once-only flag is neither looked at nor set. Both ways gather the records in
  // memory and replace the file at the end.
  if (file == nullptr || !file->HasPath()) return kResultBadParameter;
  // Disabled persistency counts as written: the flag set here also makes a later full write return
  // at once, even if the manager has been enabled by then.
  if (persistency_manager_ != nullptr && persistency_manager_->IsEnabled() == 0) {
    settings_written_ = 1;
    return kResultSuccess;
  }
  if (full != 0) {
    if (settings_written_ != 0) return kResultSuccess;
    // Set before the owners are asked, so a second full call made while they answer returns
    // without writing.
    settings_written_ = 1;
  }

  // The file on disk is not touched until all records stand in this memory stream, so an error on
  // the way leaves the previous settings in place.
  vCMemFile out;
  vCStream* stream = &out;
  ResultCode code = kResultSuccess;
  // Keeps the first error. The argument is a write that has already been made, so later records
  // may still go into the memory stream after a failure; the check of code before saving keeps
  // such a stream from reaching the disk.
  auto put = [&code](ResultCode written) {
    if (code == kResultSuccess) code = written;
    return code == kResultSuccess;
  };
  auto int32 = [&](uint32_t record, int32_t value) { return put(WriteChunkInt32(stream, record, value)); };
  auto uint32 = [&](uint32_t record, uint32_t value) { return put(WriteChunkUInt32(stream, record, value)); };

  if (full != 0) {
    // Every settings owner appends its records: the backbone's members, then
    // (passed on by the backbone, or sent here when it does not) the UI objects.
    settings_stream_ = stream;
    // Cleared before the backbone is told. If it is still 0 afterwards, the message was not passed
    // on to the UI objects and is delivered directly; without the test they could append their
    // records twice.
    owners_written_ = 0;
    const int64_t param = ParamFromPointer(stream);
    SendToBackboneFlagged(ui_msg::kSettingsBeingWritten, this, ParamLow(param), ParamHigh(param));
    if (owners_written_ == 0) HandleMessage(ui_msg::kSettingsBeingWritten, this, ParamLow(param), ParamHigh(param), 1);
    // The stream is a local of this call, so the member must not keep its address once the owners
    // are done.
    settings_stream_ = nullptr;
    owners_written_ = 0;

    // Stored as 1 or 0 because the reader takes exactly 1 as on; a raw 2 would come back as off.
    int32(tag::kSoundSwitch, sound_switch_ != 0 ? 1 : 0);
    int32(tag::kPaneFades, pane_animation_ != 0 ? 1 : 0);
    put(WriteChunkFloat(stream, tag::kPressureBias, PressureCurveBias));
    int32(tag::kWintabCursorPosition, WintabUsesCursorPos);
    int32(tag::kRealTimeStylus, tablet_flags_[0]);
    int32(tag::kWintab, tablet_flags_[1]);
    int32(tag::kRememberedUnit, remembered_unit_);
  }
  // The tint is stored opaque, and the reader sets the alpha again: 0x00336699 is written as
  // 0xFF336699.
  int32(tag::kInterfaceTint, static_cast<int32_t>(interface_tint_ | 0xFF000000u));
  int32(tag::kColourPickerKind, colour_picker_kind_);
  if (full != 0) int32(tag::kKeptValue1, kept_value_1_);
  int32(tag::kKeptValue2, kept_value_2_);
  if (full != 0) int32(tag::kTouchInput, touch_input_switch_);
  // No record is written when the delegate is not a backdrop, as there is then no background
  // colour to take.
  if (const CBackdrop* workspace = dynamic_cast<const CBackdrop*>(delegate_)) {
    int32(tag::kWorkspaceColour, static_cast<int32_t>(const_cast<CBackdrop*>(workspace)->GetBackground().colour));
  }
  if (full != 0) {
    int32_t wheel = 0;
    (void)Ask(this, kWheelWordMessage, &wheel);
    int32(tag::kWheelWord, wheel);
  }
  int32(tag::kPreciseColourMode, precise_colour_mode_);

  CWindowBase* main = GetMainWindow();
  if (full != 0) {
    int32(tag::kSwatchDisplay, swatch_display_mode_);
    const int32_t maximised = main != nullptr ? main->IsMaximised() : 0;
    int32(tag::kWindowStateWord, window_state_word_);
    int32(tag::kWindowMaximised, maximised);
    const plat::WindowRect rect =
        main != nullptr ? plat::ClientRect(main->GetWindowHandle()) : plat::WindowRect{0, 0, 0, 0};
    const int32_t width = rect.right - rect.left;
    const int32_t height = rect.bottom - rect.top;
    // Without a main window there is no position record at all, so the zeros of the empty
    // rectangle are not stored as a place on the screen.
    if (main != nullptr) {
      put(WriteChunkUInt32Pair(stream, tag::kWindowPosition, static_cast<uint32_t>(rect.left),
                               static_cast<uint32_t>(rect.top)));
    }
    // A maximised window, or one with an empty client area, stores the remembered size instead of
    // its present one. With 1280 by 800 remembered, a window maximised to 1920 by 1080 writes 1280
    // by 800.
    const bool current = maximised == 0 && width > 0 && height > 0;
    put(WriteChunkUInt32Pair(stream, tag::kWindowSize, static_cast<uint32_t>(current ? width : main_window_width_),
                             static_cast<uint32_t>(current ? height : main_window_height_)));
  }

  // The remembered tool stands in when the backbone leaves the variable alone. An answer that
  // IsSuccess rejects goes into code, though, and then the file is not saved.
  int32_t tool = static_cast<int32_t>(current_tool_id_);
  const ResultCode asked_tool = Ask(this, backbone_msg::kCurrentToolId, &tool);
  if (!IsSuccess(asked_tool)) put(asked_tool);
  int32(tag::kCurrentTool, ToolToStore(tool));

  // Each tool's settings become one record, and tools without an entry in the list are skipped.
  // ToolList may give null, in which case no tool records are written and the rest goes on.
  if (code == kResultSuccess) {
    if (const vCArray<CToolBase*>* tools = ToolList(this)) {
      vCMemFile own;
      for (int32_t i = 0; i < tools->count && code == kResultSuccess; ++i) {
        CToolBase* each = tools->data[i];
        if (each == nullptr) continue;
        // The stream is shared by all tools, so it is emptied first; otherwise a record would
        // begin with the previous tool's bytes.
        own.Reset();
        if (!put(each->WriteSettings(&own))) break;
        const uint8_t* bytes = own.OwnedBlockData();
        const int64_t size = own.GetLength();
        // The record writer takes a 32-bit length, so a larger block cannot be passed on, and
        // neither can one without its own memory.
        if (bytes == nullptr || size > INT32_MAX) {
          put(kResultOutOfMemory);
          break;
        }
        // The reader finds the owner by the first four bytes of this payload, compared with
        // GetToolId, so a tool has to begin its settings with its id.
        put(WriteChunkBytes(stream, tag::kToolSettings, bytes, static_cast<int32_t>(size)));
      }
    }
  }

  // Opaque black is stored when nothing answers. The alpha is forced on because this record holds
  // only a colour; the reader drops it again.
  uint32_t colour = 0xFF000000u;
  (void)Ask(this, backbone_msg::kPrimaryARGB, &colour);
  uint32(tag::kCurrentColour, colour | 0xFF000000u);
  float metallic = 0.0f;
  (void)Ask(this, backbone_msg::kMetallic, &metallic);
  put(WriteChunkFloat(stream, tag::kMetallic, metallic));
  // The hue, lightness and saturation records come after the ARGB one, and the reader applies
  // records in file order, so the finer values are told last and are not overwritten by those
  // rounded to eight bits.
  ColourState colours;
  (void)Ask(this, backbone_msg::kColourState, &colours);
  put(WriteChunkFloat3(stream, tag::kPrimaryHLS, colours.primary.hue, colours.primary.lightness,
                       colours.primary.saturation));
  put(WriteChunkFloat3(stream, tag::kSecondaryHLS, colours.secondary.hue, colours.secondary.lightness,
                       colours.secondary.saturation));

  if (full != 0) {
    int32_t count = 0;
    if (Ask(this, backbone_msg::kRecentFileCount, &count) == kResultSuccess) {
      int32_t limit = 0;
      // Despite its tag's name this record holds the limit of the list, not the number of entries
      // that follow.
      if (Ask(this, backbone_msg::kRecentFilesLimit, &limit) == kResultSuccess) int32(tag::kRecentFileCount, limit);
      // Runs from the last entry to the first, because the reader adds the files one by one in
      // file order. With three entries the file holds 2, 1, 0, and entry 0 is the last to be added
      // again.
      for (int32_t index = count - 1; index >= 0 && code == kResultSuccess; --index) {
        RecentFileRequest request;
        request.index = index;
        (void)Ask(this, backbone_msg::kRecentFileEntry, &request);
        // Line ends and blanks around a path are cut, and an entry that is empty after that gets
        // no record. The reader does the same.
        const vCString path = request.path.Trimmed(vCString(kLineBlanks));
        if (!path.IsEmpty()) put(WriteChunkString(stream, tag::kRecentFile, path));
      }
    }
    int32_t auto_update = 1;
    (void)Ask(this, backbone_msg::kAutoUpdate, &auto_update);
    int32(tag::kAutoUpdate, auto_update);
    uint32(tag::kLastUpdateCheck, last_update_check_);
    int32(tag::kToolTipDelay, tool_tip_delay_);
  }
  int32(tag::kPigmentMixing, PigmentMixing);
  int32_t whole_cells = 1;
  (void)Ask(this, kWholeCellMovesMessage, &whole_cells);
  int32(tag::kWholeCellMoves, whole_cells);

  if (full != 0) {
    if (const CKDWApp* app = GetKDWApp()) {
      // Kept to two decimals: 0.126 becomes 12.6, rounds to 13 and is stored as 0.13.
      const float rounded = std::round(app->GetAdvancedPreference() * 100.0f) / 100.0f;
      put(WriteChunkFloat(stream, tag::kAdvancedPreference, rounded));
    }
    int32(tag::kMultithreading, MultithreadingEnabled);
    // The message carries a bare address, so the pointer is converted to its base class before it
    // is turned into a number; no conversion can take place afterwards.
    vCFolderRef folder;
    (void)Ask(this, backbone_msg::kWorkingFolder, static_cast<vCBasePath*>(&folder));
    const vCString folder_path = folder.GetPath();
    if (!folder_path.IsEmpty()) put(WriteChunkString(stream, tag::kWorkingFolder, folder_path));
    // Starts at -1 so that an answer which leaves it alone writes nothing; 0 is a real value and
    // is written.
    int32_t generations = -1;
    if (Ask(this, backbone_msg::kGenerationLimit, &generations) == kResultSuccess && generations >= 0) {
      int32(tag::kGenerations, generations);
    }
    const uint32_t gestures[3][2] = {{backbone_msg::kScaleGesture, tag::kScaleGesture},
                                     {backbone_msg::kRotateGesture, tag::kRotateGesture},
                                     {backbone_msg::kMoveGesture, tag::kMoveGesture}};
    // A gesture for which the backbone gives no value, or -1, gets no record, and reading the file
    // then leaves that gesture as it is.
    for (const auto& [message, record] : gestures) {
      int32_t value = -1;
      if (Ask(this, message, &value) == kResultSuccess && value != -1) int32(record, value);
    }
  }
  int32(tag::kKeptValueH, kept_value_h_);
  int32(tag::kLayoutMode, static_cast<int32_t>(layout_mode_));
  int32(tag::kLightingMode, ui_lighting_mode_);
  // The backbone appends its own records to the same stream, and is asked only while no error has
  // occurred.
  if (code == kResultSuccess) {
    if (CKDWBackbone* backbone = Backbone()) put(backbone->WriteStylusStates(stream));
  }
  int32_t tracking = 1;
  (void)Ask(this, backbone_msg::kStylusTracking, &tracking);
  int32(tag::kStylusTracking, tracking);
  uint32(tag::kSnapDistance, static_cast<uint32_t>(std::clamp(SnapDistance, kMinSnap, kMaxSnap)));
  int32(tag::kKeptValueL, kept_value_l_);
  int32(tag::kPressAndHold, press_and_hold_switch_);
  // The last point before the disk: any error kept by put ends here, with the old file untouched.
  if (code != kResultSuccess) return code;

  // The persistency manager drops the file it has loaded, whether or not the replacement
  // succeeded, so that later reads do not come from contents held since before this write.
  const ResultCode saved = WriteFileReplacing(*file, out);
  if (persistency_manager_ != nullptr) persistency_manager_->ForgetLoadedFile();
  return saved;
}

// ---- reading ----

namespace {

// One record of a settings file in memory.
struct SettingsRecord {
  uint32_t tag;
  // Points into the caller's buffer and is not owned; the record must not outlive that buffer.
  const uint8_t* payload;
  int64_t size;

  // Takes the first four bytes and accepts a longer payload, which the tool settings rely on to
  // read the id in front. A shorter one returns false and leaves out unchanged. The copy is needed
  // because a payload may start at any byte, not only at an aligned one.
  bool Int32(int32_t* out) const {
    if (size < 4) return false;
    std::memcpy(out, payload, 4);
    return true;
  }
  bool Float(float* out) const {
    if (size < 4) return false;
    std::memcpy(out, payload, 4);
    return true;
  }
  // All or nothing: three floats need 12 bytes, and with 11 none is copied.
  bool Floats(float* out, int32_t count) const {
    if (size < 4 * count) return false;
    std::memcpy(out, payload, static_cast<size_t>(4 * count));
    return true;
  }
};

}  // namespace

// An empty name means the usual settings file, any other a file in the user data folder.
// kResultHandled says that there was nothing to open. Records are applied as they are met, so
// those before a damaged one stay in force when an error is returned.
ResultCode CTN3UIManager::ReadSettings(const vCString& name) {
  vCFRef file;
  if (name.IsEmpty()) {
    (void)GetSettingsFileRef(&file, 0, 0);
  } else {
    vCFolderRef folder;
    // If the folder cannot be found the reference stays without a path, and the next check ends
    // the call.
    if (GetUserDataFolder(&folder) == kResultSuccess) (void)file.SetPathText(folder.GetPath() + name);
  }
  if (!file.HasPath() || !file.Exists()) return kResultHandled;
  vCFile disk;
  if (disk.Open(&file, kFileAccessRead) != kResultSuccess) return kResultHandled;
  vCMemFile contents;
  // The contents are copied and the file closed before any record is applied, so the handlers run
  // without the settings file being held open.
  const ResultCode read = CopyStreamContents(disk, contents);
  disk.Close();
  // The user has been told by now, so the caller gets success and does not report the failure
  // again.
  if (read != kResultSuccess) {
    ShowErrorText(read, kSettingsUnreadableText);
    return kResultSuccess;
  }
  const uint8_t* bytes = contents.OwnedBlockData();
  const int64_t length = contents.GetLength();

  int64_t position = 0;
  // A header is a four-byte tag followed by an eight-byte size. Fewer bytes than a header at the
  // end of the file finish the loop without an error.
  while (bytes != nullptr && length - position >= kChunkHeaderSize) {
    SettingsRecord record{0, nullptr, 0};
    std::memcpy(&record.tag, bytes + position, 4);
    std::memcpy(&record.size, bytes + position + 4, 8);
    // The size is compared with what remains after the header, not added to the position, since a
    // huge size could overflow the sum. With start at 72 in a file of 100 bytes, a size of 28 is
    // accepted and 29 ends the reading.
    const int64_t start = position + kChunkHeaderSize;
    // An empty record (the stylus states' when there are none) is a record
    // like any other.
    if (record.size < 0 || record.size > length - start) return kResultFileReadWriteError;
    record.payload = bytes + start;
    const ResultCode applied = ApplySettingsRecord(record.tag, record.payload, record.size);
    if (applied != kResultSuccess) return applied;
    // Moves on by at least the header, so even a row of empty records brings the loop to its end.
    position = start + record.size;
  }
  // The colour pod and pickers take this as the colours having changed.
  ColourState colours;
  (void)Ask(this, backbone_msg::kColourState, &colours);
  (void)Tell(this, backbone_msg::kColourAnnouncement, &colours);
  return kResultSuccess;
}

// Applies one record; size is the payload's length without the header. For most tags a payload
// that is too short leaves the present value and still returns success, so the records behind it
// are read. The three cases near the end that return an error stop ReadSettings instead.
ResultCode CTN3UIManager::ApplySettingsRecord(uint32_t record_tag, const uint8_t* payload, int64_t size) {
  const SettingsRecord record{record_tag, payload, size};
  int32_t value = 0;
  float number = 0.0f;
  switch (record_tag) {
    case tag::kTextureFill:
      if (CKDWBackbone* backbone = Backbone()) {
        vCMemFile texture;
        // WriteRaw takes a 32-bit length, hence the upper bound. The rewind matters too: after the
        // write the stream stands at its end, and the texture reader would find nothing.
        if (size > 0 && size <= INT32_MAX && texture.WriteRaw(payload, static_cast<int32_t>(size)) == kResultSuccess &&
            texture.Rewind() == kResultSuccess) {
          (void)backbone->GetTextureFillManager().ReadTexture(texture, size);
        }
      }
      return kResultSuccess;
    case kTagGradientListChunk:
    case kTagCurrentGradientChunk:
      if (CKDWBackbone* backbone = Backbone()) {
        vCMemFile gradients;
        if (size > 0 && size <= INT32_MAX &&
            gradients.WriteRaw(payload, static_cast<int32_t>(size)) == kResultSuccess &&
            gradients.Rewind() == kResultSuccess) {
          CGradientManager& manager = backbone->GetGradientManager();
          // A damaged record leaves what the manager holds.
          (void)(record_tag == kTagGradientListChunk ? manager.ReadGradientList(&gradients, size, 1)
                                                     : manager.ReadCurrentGradient(&gradients, size));
        }
      }
      return kResultSuccess;
    case tag::kSoundSwitch:
      if (record.Int32(&value)) sound_switch_ = value == 1 ? 1 : 0;
      return kResultSuccess;
    case tag::kPaneFades:
      if (record.Int32(&value)) pane_animation_ = value == 1 ? 1 : 0;
      return kResultSuccess;
    case tag::kPressureBias:
      if (record.Float(&number)) {
        // NaN is replaced first, because clamp compares and would let it through. The result, 0 to
        // 1, goes to the backbone and is not set here.
        number = std::clamp(std::isnan(number) ? 0.0f : number, 0.0f, 1.0f);
        (void)Tell(this, backbone_msg::kPressureBias, &number);
      }
      return kResultSuccess;
    case tag::kWintabCursorPosition:
      if (record.Int32(&value)) WintabUsesCursorPos = value;
      return kResultSuccess;
    case tag::kRealTimeStylus:
      // The member and the program-wide switch are set together; WriteSettings stores the member,
      // so the two must agree.
      if (record.Int32(&value)) tablet_flags_[0] = UseStylusInput = value;
      return kResultSuccess;
    case tag::kWintab:
      if (record.Int32(&value)) tablet_flags_[1] = UseWintab = value;
      return kResultSuccess;
    case tag::kRememberedUnit:
      if (record.Int32(&value)) remembered_unit_ = value;
      return kResultSuccess;
    case tag::kInterfaceTint:
      if (record.Int32(&value)) interface_tint_ = static_cast<uint32_t>(value) | 0xFF000000u;
      return kResultSuccess;
    case tag::kColourPickerKind:
      if (record.Int32(&value)) colour_picker_kind_ = ChoiceOfSix(value);
      return kResultSuccess;
    case tag::kKeptValue1:
      if (record.Int32(&value)) kept_value_1_ = value;
      return kResultSuccess;
    case tag::kKeptValue2:
      if (record.Int32(&value)) kept_value_2_ = value;
      return kResultSuccess;
    case tag::kTouchInput:
      if (record.Int32(&value)) touch_input_switch_ = value;
      return kResultSuccess;
    case tag::kWheelWord:
      if (record.Int32(&value)) (void)Tell(this, kWheelWordMessage, &value);
      return kResultSuccess;
    case tag::kPreciseColourMode:
      if (record.Int32(&value)) precise_colour_mode_ = ChoiceOfSix(value);
      return kResultSuccess;
    case tag::kSwatchDisplay:
      if (record.Int32(&value)) swatch_display_mode_ = value;
      return kResultSuccess;
    case tag::kWindowStateWord:
      if (record.Int32(&value)) window_state_word_ = value;
      return kResultSuccess;
    case tag::kCurrentTool:
      if (record.Int32(&value)) {
        // The id passes through ToolToStore on reading as well as on writing. It is only
        // remembered here; the backbone is not told to change tools.
        value = ToolToStore(value);
        current_tool_id_ = static_cast<uint32_t>(value);
      }
      return kResultSuccess;
    case tag::kToolSettings: {
      // The leading integer is the tool's id, and the whole payload, id included, is handed to the
      // tool. Settings of a tool that is not in the list are passed over.
      if (!record.Int32(&value) || size > INT32_MAX) return kResultSuccess;
      const vCArray<CToolBase*>* tools = ToolList(this);
      if (tools == nullptr) return kResultSuccess;
      for (int32_t i = 0; i < tools->count; ++i) {
        CToolBase* each = tools->data[i];
        if (each == nullptr || each->GetToolId() != value) continue;
        vCMemFile own;
        if (own.WriteRaw(payload, static_cast<int32_t>(size)) == kResultSuccess && own.Rewind() == kResultSuccess) {
          (void)each->ReadSettings(&own, 1);
        }
        break;
      }
      return kResultSuccess;
    }
    case tag::kCurrentColour:
      if (record.Int32(&value)) {
        const uint32_t argb = static_cast<uint32_t>(value);
        // Splits the colour into red, green and blue from 0 to 1 and drops the alpha: 0xFF336699
        // gives 0.2, 0.4 and 0.6.
        float rgb[3] = {static_cast<float>((argb >> 16) & 0xFFu) / 255.0f, static_cast<float>((argb >> 8) & 0xFFu) / 255.0f,
                        static_cast<float>(argb & 0xFFu) / 255.0f};
        (void)Tell(this, backbone_msg::kPrimaryRGB, rgb);
      }
      return kResultSuccess;
    case tag::kMetallic:
      if (record.Float(&number)) (void)Tell(this, backbone_msg::kMetallic, &number);
      return kResultSuccess;
    case tag::kPrimaryHLS:
    case tag::kSecondaryHLS: {
      // The order is hue, lightness, saturation, as written; a record with fewer than three floats
      // tells the backbone nothing.
      float hls[3] = {0.0f, 0.0f, 0.0f};
      if (record.Floats(hls, 3)) {
        (void)Tell(this, record_tag == tag::kPrimaryHLS ? backbone_msg::kPrimaryHLS : backbone_msg::kSecondaryHLS, hls);
      }
      return kResultSuccess;
    }
    case tag::kRecentFile: {
      std::u16string units;
      // Builds the path from little-endian 16-bit units, so the bytes 43 00 3A 00 (hexadecimal)
      // give "C:". It stops at a zero unit or at the end of the payload, so a missing terminator
      // does no harm, and a single byte left over is ignored.
      for (int64_t i = 0; i + 1 < size; i += 2) {
        const char16_t unit = static_cast<char16_t>(payload[i] | (payload[i + 1] << 8));
        if (unit == 0) break;
        units.push_back(unit);
      }
      vCString path = vCString(units.c_str()).Trimmed(vCString(kLineBlanks));
      if (!path.IsEmpty()) (void)Tell(this, backbone_msg::kAddRecentFile, &path);
      return kResultSuccess;
    }
    case tag::kAutoUpdate:
      if (record.Int32(&value)) (void)Tell(this, backbone_msg::kAutoUpdate, &value);
      return kResultSuccess;
    case tag::kLastUpdateCheck:
      if (record.Int32(&value)) last_update_check_ = static_cast<uint32_t>(value);
      return kResultSuccess;
    case tag::kToolTipDelay:
      if (record.Int32(&value)) tool_tip_delay_ = value;
      return kResultSuccess;
    case tag::kPigmentMixing:
      if (record.Int32(&value)) PigmentMixing = value;
      return kResultSuccess;
    case tag::kWholeCellMoves:
      if (record.Int32(&value)) (void)Tell(this, kWholeCellMovesMessage, &value);
      return kResultSuccess;
    case tag::kScaleGesture:
    case tag::kRotateGesture:
    case tag::kMoveGesture:
      if (record.Int32(&value)) {
        const uint32_t message = record_tag == tag::kScaleGesture    ? backbone_msg::kScaleGesture
                                 : record_tag == tag::kRotateGesture ? backbone_msg::kRotateGesture
                                                                     : backbone_msg::kMoveGesture;
        (void)Tell(this, message, &value);
      }
      return kResultSuccess;
    case tag::kKeptValueH:
      if (record.Int32(&value)) kept_value_h_ = value;
      return kResultSuccess;
    case tag::kSnapDistance:
      // Unlike the cases above, a short payload here is an error, and ReadSettings applies nothing
      // after it.
      if (!record.Int32(&value)) return kResultFileReadWriteError;
      SnapDistance = std::clamp(value, kMinSnap, kMaxSnap);
      return kResultSuccess;
    case tag::kKeptValueL:
      if (!record.Int32(&value)) return kResultFileReadWriteError;
      kept_value_l_ = value;
      return kResultSuccess;
    case tag::kPressAndHold:
      if (!record.Int32(&value)) return kResultFileReadWriteError;
      press_and_hold_switch_ = value;
      return kResultSuccess;
    default:
      // The owners read the rest by tag through the persistency manager.
      return kResultSuccess;
  }
}

// Fetches the stylus states by tag, since ApplySettingsRecord passes that record over. Without a
// backbone, a persistency manager or a stored record, nothing changes and the call succeeds; only
// the backbone's own reading can return an error.
ResultCode CTN3UIManager::ReadStylusStates() {
  CKDWBackbone* backbone = Backbone();
  if (backbone == nullptr || persistency_manager_ == nullptr) return kResultSuccess;
  vCMemFile states;
  if (persistency_manager_->ReadRecord(tag::kStylusStates, &states) != kResultSuccess) return kResultSuccess;
  return backbone->ReadStylusStates(&states, 0);
}
