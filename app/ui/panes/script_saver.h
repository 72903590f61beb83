#pragma once
// CTN3ScriptSaver (pane 129900): ends the front painting's recording. The
// record controls open it with the recording paused; the painter gives the
// script a name, an author, a comment and a preview picture (chosen from a
// file, or a file dropped on the preview), and Save writes them into the
// script's header and saves the script where the painter chooses. Cancel
// asks whether to go on recording or to throw the recording away.
//
// Main thread only.
#include <cstdint>

#include "app/ui/panes/pane.h"
#include "framework/core/wide_string.h"

class CImage;
class CScriptManager;

namespace script_saver {
inline constexpr int32_t kPaneId = 129900;
inline constexpr int32_t kPreview = 129105;
inline constexpr int32_t kPreviewHint = 129106;
inline constexpr int32_t kNames = 129015;
inline constexpr int32_t kName = 129016;
inline constexpr int32_t kAuthor = 129017;
inline constexpr int32_t kCommentArea = 129110;
inline constexpr int32_t kCommentHint = 129111;
inline constexpr int32_t kComment = 129021;
// The set-up value with which closing the saver also closes the record
// controls.
inline constexpr int32_t kCloseRecordControls = 200011;
// The question of Cancel, known by this id.
inline constexpr int32_t kQuestionId = 129750;
inline constexpr uint32_t kSaveLabel = 0xB2D06050u;
inline constexpr uint32_t kNameHint = 0xB2D06072u;
inline constexpr uint32_t kAuthorHint = 0xB2D06073u;
inline constexpr uint32_t kNameTitle = 0xB2D06074u;
inline constexpr uint32_t kCommentHintText = 0xB2D06075u;
inline constexpr uint32_t kCommentTitle = 0xB2D06076u;
inline constexpr uint32_t kCommentStart = 0xB2D06077u;
inline constexpr uint32_t kAuthorTitle = 0xB2D06048u;
inline constexpr uint32_t kAuthorLine = 0xB2D0603Cu;  // "by |an unnamed author"
inline constexpr uint32_t kUntitled = 0xB2D06019u;
inline constexpr uint32_t kQuestionText = 0xB2D06079u;
inline constexpr int32_t kGoOnButton = static_cast<int32_t>(0xB2D05E10u);
inline constexpr int32_t kThrowAwayButton = static_cast<int32_t>(0xB2D0607Au);
inline constexpr int32_t kNotNowButton = static_cast<int32_t>(0xB2D05E0Eu);
inline constexpr uint32_t kImageNotRead = 0xB2D05EEEu;
inline constexpr uint32_t kImageNotChosen = 0xB2D05EEFu;
inline constexpr uint32_t kImageNotFitted = 0xB2D05EF7u;
// The comment's longest text and tallest look.
inline constexpr int32_t kCommentLimit = 250;
inline constexpr int32_t kTallestComment = 500;
inline constexpr int32_t kEmptyCommentHeight = 30;
}  // namespace script_saver

class CTN3ScriptSaver : public CTN5Pane {
 public:
  CTN3ScriptSaver();
  ~CTN3ScriptSaver() override;

  ResultCode Build(int32_t setup_value, int32_t setup_record) override;
  // The prompts' answers, the answer to Cancel's question, a file dropped.
  ResultCode OnMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override;
  // Takes drops while open; keeps the set-up value.
  ResultCode Setup(int32_t zero, int32_t refresh, int32_t setup_value, int32_t setup_record) override;
  // No more drops; the spotlight fades; with the set-up value 200011 the
  // record controls close too.
  ResultCode OnDismiss(int32_t animate, int32_t refresh, int64_t result) override;
  // Save: the names and the preview into the script, the file chosen, the
  // recording saved and ended; a file choice cancelled keeps it paused, a
  // save that fails keeps it paused and says so. Cancel asks (2).
  ResultCode OnEndRequest(int64_t result) override;
  ResultCode OnButton(CTN3Control* control, Point point) override;

  // With apply the text becomes the value shown; without, a prompt asks.
  void EditScriptName(const vCString& text, int32_t apply, int32_t redraw);
  void EditAuthorName(const vCString& text, int32_t apply, int32_t redraw);
  void EditComment(const vCString& text, int32_t apply, int32_t redraw);
  // The picture fitted into the preview; null: the painter chooses a file.
  // The picture stays the caller's.
  void ChoosePreview(CImage* image);
  void LayoutSaver(int32_t redraw);

  const vCString& GetScriptName() const { return scriptName; }
  const vCString& GetAuthorName() const { return authorName; }
  const vCString& GetComment() const { return comment; }
  int32_t GetSetupValue() const { return setupValue; }

 private:
  CScriptManager* FrontScript() const;
  // A prompt for one of the three texts, its answer known by the widget id.
  void AskForText(int32_t widget_id, const vCString& start, uint32_t title, int32_t limit, int32_t lines);
  ResultCode OnQuestionAnswered(int64_t answer);
  ResultCode OnFilesDropped(void* drop);

  vCString scriptName;
  vCString authorName;
  vCString comment;
  int32_t setupValue = 0;
};
