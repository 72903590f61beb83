#pragma once
// CTN3ScriptPlayer (pane 129800): the modal dialog between opening a
// recorded script and playing it. It shows what the script's header says
// (the preview, the name, the author, the comment), warns when a newer
// program recorded it, offers to skip the recorded pauses and to play at a
// size of the painter's own, and on OK makes a new painting, moves the script
// into it and starts it with the playback controls (129850) on screen.
// Cancel stops whatever the front painting plays.
//
// The pane factory hands it the script it plays (a script manager with its
// header read), which it owns until OK gives it to the new painting.
//
// Main thread only.
#include <cstdint>

#include "app/ui/panes/pane.h"
#include "framework/core/geometry.h"
#include "framework/core/wide_string.h"

class CScriptManager;
class CTN4XYMeasure;

namespace script_player {
inline constexpr int32_t kPaneId = 129800;
inline constexpr int32_t kPreview = 129010;
inline constexpr int32_t kNameGroup = 129015;
inline constexpr int32_t kNameText = 129016;
inline constexpr int32_t kAuthorText = 129017;
inline constexpr int32_t kCommentGroup = 129020;
inline constexpr int32_t kGroupText = 129021;  // the comment's and the warning's text
inline constexpr int32_t kWarningGroup = 129812;
inline constexpr int32_t kOptionsGroup = 129802;
inline constexpr int32_t kSkipPausesToggle = 129805;
inline constexpr int32_t kRecordedSizeToggle = 129806;
inline constexpr int32_t kSizeEntry = 129804;
inline constexpr int32_t kSizeNoteGroup = 129810;
inline constexpr int32_t kSizeNoteText = 129811;
inline constexpr uint32_t kAuthorLabel = 0xB2D0603Cu;   // part 0 before the name, part 1 for none
inline constexpr uint32_t kRecordedSizeText = 0xB2D0606Eu;
inline constexpr uint32_t kPlayLabel = 0xB2D0606Fu;
inline constexpr uint32_t kNewerScriptText = 0xB2D0609Eu;
inline constexpr uint32_t kNewerProgramText = 0xB2D0609Fu;
inline constexpr uint32_t kPaintingFailedText = 0xB2D05EF7u;
// A text's height in the pane stays below this.
inline constexpr int32_t kTextHeightLimit = 500;
// The feature flags' low half that plays a script only at its recorded size.
inline constexpr uint32_t kRecordedSizeOnly = 0xFFFFu;
}  // namespace script_player

// Whether the player warns that a newer program recorded the script: a
// script version (blanks, tabs, CR and LF trimmed) that reads above 1.0;
// else, number by number from the left over the parts both versions have,
// a part of the recording program's above this program's. Equal versions,
// and one that is the start of the other, warn of nothing.
bool ScriptNeedsVersionWarning(const vCString& script_version, const vCString& recorded_by,
                               const vCString& this_program);

class CTN3ScriptPlayer : public CTN5Pane {
 public:
  CTN3ScriptPlayer();
  ~CTN3ScriptPlayer() override;

  // The factory's handover: the pane owns the script from here on (the one
  // it held is deleted).
  void TakeScript(CScriptManager* script);
  CScriptManager* GetScript() const { return script_manager_; }

  // The header's preview, name, author, comment, version warning, the two
  // switches and the size entry or the note of the only size, top to bottom.
  // 24 when the size entry cannot be made.
  ResultCode Build(int32_t setup_value, int32_t setup_record) override;
  ResultCode OnDismissed(int64_t result) override;
  // OK: the new painting, the playback controls and Play; cancel: the front
  // painting's script stops.
  ResultCode OnClosed() override;
  // The size switch dims the size entry (back to the recorded size) or frees it.
  ResultCode OnValueChanged(CTN3Control* control, float value, int32_t final) override;

 private:
  ResultCode Play();
  CTN4XYMeasure* SizeEntry() const;
  int32_t ToggleState(int32_t id) const;
  vCString PaintingName() const;

  CScriptManager* script_manager_ = nullptr;
  int64_t close_result_ = 0;
};
