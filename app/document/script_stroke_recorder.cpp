// The stroke recorder: the stroke block a recording script writes for every
// stroke of every tool, from the tool's own pen events. Its head holds what
// the tool's stroke state was at pen down (the first point, the look-ahead
// points, the two previous points, both cross-sections and the random
// generator's words), so that a replay starts from the same state and draws
// the same numbers; then one line per point that became a stroke point, and
// the pen-up sample with the block's end.
#include "app/canvas/canvas_stroke_loop.h"
#include "app/document/script_manager.h"
#include "app/document/script_value_text.h"
#include "app/tools/base/tool_base.h"
#include "framework/core/error_report.h"
#include "framework/core/file_messages.h"
#include "framework/core/file_stream.h"
#include "framework/core/mem_file.h"
#include "framework/core/path.h"
#include "framework/core/text_lines.h"
#include "framework/ui/tablet_manager.h"
#include "framework/core/app_services.h"
#include "platform/events.h"

namespace {

using namespace script_msg;

constexpr int32_t kToolFillTexture = 2;  // the fill tool's texture mode
constexpr uint32_t kStringRecordingNotWritten = 0xB2D064A0u;

ScriptSampleRecord SampleRecordOf(const StrokePoint& point, int32_t inverted) {
  ScriptSampleRecord record;
  record.x = point.x;
  record.y = point.y;
  record.pressure = point.pressure;
  record.tilt = point.tilt;
  record.rotation = point.azimuth;
  record.penData = point.penData;
  record.barrel = point.rotation;
  record.wheel = point.wheel;
  record.flag = point.corner;
  record.inverted = inverted;
  return record;
}

vCString PointFields(const StrokePoint& point) {
  vCString line;
  AppendPointFields(line, SampleRecordOf(point, 0));
  return line;
}

vCString HeadLine(const char16_t* name, const ToolStrokeState& state) {
  const vCString tag(name);
  return vCString(u"\t\t<") + tag + vCString(u">") + PointFields(state.point) + vCString(u"\tDr: (") +
         FormatExactFloatPair(state.direction.x, state.direction.y) + vCString(u")\tHd: (") +
         FormatExactFloatPair(state.normal.x, state.normal.y) + vCString(u")\t</") + tag + vCString(u">");
}

vCString PointLine(const char16_t* name, const StrokePoint& point) {
  const vCString tag(name);
  return vCString(u"\t\t<") + tag + vCString(u">") + PointFields(point) + vCString(u"\t</") + tag + vCString(u">");
}

}  // namespace

void CScriptManager::WriteRecordedLine(const vCString& text) {
  // After a failed write the recording is paused: nothing more of the stroke.
  if (state_ != kScriptRecording || recordingFile_ == nullptr || !recordingFile_->IsOpen()) return;
  // A stroke's lines go to the file in one write at its end (or every
  // 64 KB), not one write a sample inside the pen's time budget.
  if (strokeLines_ == nullptr) {
    strokeLines_ = new vCMemFile();
    if (strokeLines_ == nullptr) return TellRecordingNotWritten(kResultOutOfMemory);
  }
  // The memory stream's own line writer ends each line with a NUL for its
  // readers; the file must get the lines as the disk writer writes them.
  const ResultCode code = WriteTextLine16(*strokeLines_, text, 1, LineTail::kNone);
  if (code != kResultSuccess) return TellRecordingNotWritten(code);
  if (strokeLines_->GetLength() >= kStrokeLinesFlushBytes) FlushStrokeLines();
}

void CScriptManager::FlushStrokeLines() {
  if (strokeLines_ == nullptr || strokeLines_->GetLength() == 0) return;
  ResultCode code = kResultInvalidFile;
  if (recordingFile_ != nullptr && recordingFile_->IsOpen())
    code = recordingFile_->CopyFrom(*strokeLines_, 0, strokeLines_->GetLength());
  strokeLines_->Rewind();
  (void)strokeLines_->SetLength(0);
  if (code != kResultSuccess && state_ == kScriptRecording) TellRecordingNotWritten(code);
}

void CScriptManager::TakeBackStrokeBlock() {
  // The file keeps whole blocks only: a stroke it took a part of would
  // leave its block open for the next one to nest in.
  if (strokeBlockStart_ >= 0 && recordingFile_ != nullptr && recordingFile_->IsOpen() &&
      recordingFile_->GetLength() > strokeBlockStart_)
    (void)recordingFile_->SetLength(strokeBlockStart_);
  strokeBlockStart_ = -1;
}

void CScriptManager::TellRecordingNotWritten(ResultCode code) {
  // A full disk must not leave the painter believing every stroke is kept:
  // the recording stops taking strokes (what was written stays, to be saved)
  // and the painter hears of it once.
  strokeBlockClosed_ = 1;
  if (strokeLines_ != nullptr) {
    strokeLines_->Rewind();
    (void)strokeLines_->SetLength(0);
  }
  TakeBackStrokeBlock();
  SendToBackboneFlagged(kRecordingLeft, this, 0, 0);
  SetState(kScriptRecordingPaused);
  const vCString path = recordingPath_ != nullptr ? recordingPath_->GetPath() : vCString();
  vCString message = FileMessageText(kStringRecordingNotWritten,
                                     u"The script being recorded could not be written, so recording is paused:", path);
  message += vCString(u"\n") + ResultCodeMessage(code);
  (void)ShowMessageBox(message, vCString(u"Script Error"));
}

void CScriptManager::RecordStrokeStart(const StrokeStartRecord& record) {
  CloseStrokeBlock();
  CToolBase* tool = record.tool;
  const int32_t toolId = tool != nullptr ? tool->toolId : 0;
  // That press sets the clone source, which its own event records.
  if (toolId == kToolCloneBrush && IsCanvasKeyDown(plat::kVirtualKeyMenu) != 0) return;
  (void)RecordToolChanges(tool);
  if (fillTextureMark == 0 && toolId == kToolFill && tool->GetModeWord() == kToolFillTexture) {
    fillTextureMark = 1;
    vCString name;
    CImage* image = nullptr;
    if (GetScriptManagerServices()->CurrentFillTextureForScript(&name, &image) == kResultSuccess)
      (void)WriteCurrentFillTextureEvent(name, image);
  }
  MarkStrokeBlockOpen();
  strokeBlockStart_ = recordingFile_ != nullptr && recordingFile_->IsOpen() ? recordingFile_->GetLength() : -1;
  WriteRecordedLine(vCString(u"<StrokeEvent>"));
  WriteRecordedLine(vCString(u"\t<StrokeHeader>"));
  vCString wait;
  WriteWaitPrefix(wait);
  vCString first = vCString(u"\t\t<EventPt>\t") + wait + PointFields(StrokePoint(record.sample)) +
                   vCString(u"\tRv: NO\tIv: ") + ScriptYesNo(PenInverted) + vCString(u"\t</EventPt>");
  WriteRecordedLine(first);
  WriteRecordedLine(vCString(u"\t\t<Recorded>\tYes\t</Recorded>"));
  WriteRecordedLine(vCString(u"\t\t<RandSeed>\t") + vCString::FormatHex32(record.randomSecond) + vCString(u", ") +
                    vCString::FormatHex32(record.randomFirst) + vCString(u"\t</RandSeed>"));
  const int32_t smoothing = record.lookAhead.count;
  if (smoothing >= 1 && smoothing <= 12) {
    WriteRecordedLine(vCString(u"\t\t<Smooth>\tCount:\t") + vCString(static_cast<int>(smoothing)));
    for (int32_t i = 0; i < smoothing; ++i) WriteRecordedLine(vCString(u"\t\t\t") + PointFields(record.lookAhead.data[i]));
    WriteRecordedLine(vCString(u"\t\t</Smooth>"));
  }
  WriteRecordedLine(PointLine(u"PrevA", record.lastPoint));
  WriteRecordedLine(PointLine(u"PrevB", record.pointBeforeLast));
  WriteRecordedLine(HeadLine(u"OldHd", record.previousState));
  WriteRecordedLine(HeadLine(u"NewHd", record.currentState));
  WriteRecordedLine(vCString(u"\t</StrokeHeader>"));
  keptSample_ = ScriptSampleRecord();
  StopEventClock();
}

void CScriptManager::RecordStrokeSample(const StrokePoint& point, CToolBase* /*tool*/) {
  if (strokeBlockClosed_ != 0) return;
  const ScriptSampleRecord sample = SampleRecordOf(point, PenInverted);
  // A pen held still writes one line, not one a sample.
  if (sample.x == keptSample_.x && sample.y == keptSample_.y && sample.pressure == keptSample_.pressure &&
      sample.wheel == keptSample_.wheel)
    return;
  keptSample_ = sample;
  vCString line;
  WriteWaitPrefix(line);
  line = vCString(u"\t") + line;
  AppendPointFields(line, sample);
  line += vCString(u"\tRv: ") + ScriptYesNo(sample.flag) + vCString(u"\tIv: ") + ScriptYesNo(sample.inverted);
  WriteRecordedLine(line);
}

void CScriptManager::RecordStrokeEnd(const StrokePoint& point, CToolBase* tool) {
  // The last sample is always written.
  keptSample_ = ScriptSampleRecord();
  if (strokeBlockClosed_ != 0) return;
  RecordStrokeSample(point, tool);
  WriteRecordedLine(vCString(u"</StrokeEvent>"));
  strokeBlockClosed_ = 1;
  FlushStrokeLines();
  strokeBlockStart_ = -1;
}
