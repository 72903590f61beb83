// The header of a loaded script: its Version and Header blocks read into
// the header info, the preview image decoded, and the playback scale that
// stretches recorded positions and sizes onto the painting played on.
#include <cmath>

#include "app/document/script_manager.h"
#include "app/layers/project_info.h"
#include "framework/core/app_services.h"
#include "framework/core/file_stream.h"
#include "framework/core/path.h"
#include "platform/dialogs.h"

namespace {

using namespace script_msg;

// The set is built on first use and then shared by the trims in this file.
const vCString& LineLead() {
  static const vCString set(kScriptLineLead);
  return set;
}

bool Begins(const vCString& text, const char16_t* prefix) {
  const vCString p(prefix);
  return text.GetLength() >= p.GetLength() && text.Left(p.GetLength()) == p;
}

// Whether the text begins with the key (case counts); the key and the lead
// behind it are then cut off.
bool TakeKey(vCString& text, const char16_t* key) {
  // A text that does not match is left untouched, which lets callers try one key after another in
  // an else-if chain. "Painting Width: 800" taken with its key leaves "800".
  if (!Begins(text, key)) return false;
  text.Delete(0, vCString(key).GetLength());
  text.TrimLeftSet(LineLead());
  return true;
}

template <typename T>
ResultCode Ask(vCCmdTarget* sender, uint32_t message, T* out) {
  // The address of the result travels as the two halves of the message parameter, and the receiver
  // writes through it. Callers give the variable a starting value, which stands if nothing is
  // written.
  const int64_t param = ParamFromPointer(out);
  return sender->SendToBackbone(message, sender, ParamLow(param), ParamHigh(param));
}

// Cuts the text through the first "*/" and the lead behind it; false
// without one.
bool CutThroughCommentEnd(vCString& text) {
  for (int32_t i = 0; i + 1 < text.GetLength(); ++i) {
    if (text[i] == u'*' && text[i + 1] == u'/') {
      text.Delete(0, i + 2);
      text.TrimLeftSet(LineLead());
      return true;
    }
  }
  return false;
}

vCString FileTitle(const vCFRef* path) {
  if (path == nullptr) return vCString();
  vCString name = path->GetFileName();
  const vCString extension = path->GetExtension();
  // A name no longer than its extension is kept whole, since cutting it would leave nothing to
  // show.
  if (!extension.IsEmpty() && name.GetLength() > extension.GetLength())
    name = name.Left(name.GetLength() - extension.GetLength());
  return name;
}

}  // namespace

// Reads line by line until both blocks are seen, in either order. A missing block is no error: the
// loop then ends at the events or at the last line, and the header keeps the values it had for
// that part.
ResultCode CScriptManager::ReadScriptHeader() {
  if (scriptPath == nullptr) return kResultSuccess;
  const ResultCode opened = OpenScriptFile();
  if (opened != kResultSuccess) return opened;
  ResetPlaybackContext();
  // Which of the two blocks were read (bit 0 Version, bit 1 Header), and the
  // one being read: 0 none.
  int32_t seen = 0;
  int32_t inside = 0;
  bool inComment = false;
  while (seen != 3) {
    const ResultCode read = ReadNextLine();
    // A cancelled read means there are no more lines, so it ends the loop normally; other failures
    // go back to the caller.
    if (read == kResultCancelled) break;
    if (read != kResultSuccess) return read;
    // The stripped line is worked on as a local copy. It is put back into line.text only when a
    // block's reader is to have it.
    vCString text = StripScriptLineLead(line.text);
    line.text.Free();
    // A comment can span lines. Text is skipped until its end mark, and what follows the mark is
    // handled as an ordinary line.
    if (inComment) {
      if (!CutThroughCommentEnd(text)) continue;
      inComment = false;
    }
    if (text.IsEmpty() || IsScriptCommentLine(text)) continue;
    if (text.GetLength() >= 2 && text[0] == u'/' && text[1] == u'*') {
      text.Delete(0, 2);
      // The block may end on the same line.
      if (!CutThroughCommentEnd(text)) {
        inComment = true;
        continue;
      }
      if (text.IsEmpty()) continue;
    }
    if (inside == 0) {
      // The header blocks stand before these: a recording's events are
      // not read at its load.
      if (Begins(text, u"<Events>") || Begins(text, u"<StartupFeatures>")) break;
      // Text behind the opening tag on the same line is not lost: it falls through to the block's
      // reader below.
      if (TakeKey(text, u"<Version>")) {
        inside = kBlockVersion;
      } else if (TakeKey(text, u"<Header>")) {
        inside = kBlockHeader;
      } else {
        continue;
      }
      if (text.IsEmpty()) continue;
    }
    const char16_t* closing = inside == kBlockVersion ? u"</Version>" : u"</Header>";
    // The closing tag is tested before the reader sees the line. Whatever follows it on the same
    // line is dropped.
    if (TakeKey(text, closing)) {
      seen |= inside == kBlockVersion ? 1 : 2;
      inside = 0;
      continue;
    }
    line.text = text;
    // The readers answer kResultHandled while the block goes on and kResultSuccess when it has
    // ended. A cancelled line is passed over, and other codes abandon the header.
    ResultCode code = inside == kBlockVersion ? ReadVersionLine() : ReadHeaderLine();
    // A data line's closing "}" behind its bytes ends the block as a line
    // of its own would.
    while (code == kResultHandled && !line.text.IsEmpty()) {
      // Each round hands the reader what the last one left in line.text. The loop ends because a
      // reader empties the text once it has consumed it.
      line.text = StripScriptLineLead(line.text);
      code = inside == kBlockVersion ? ReadVersionLine() : ReadHeaderLine();
    }
    line.text.Free();
    if (code == kResultSuccess) {
      seen |= inside == kBlockVersion ? 1 : 2;
      inside = 0;
    } else if (code != kResultHandled && code != kResultCancelled) {
      // The error is reported here and then returned as cancelled, after the open data block and
      // the playback context have been dropped.
      ReportScriptError(vCString());
      DropDataBlock();
      ResetPlaybackContext();
      return kResultCancelled;
    }
  }
  // A painting still carrying the placeholder name takes the script's name, or failing that the
  // file name without its extension.
  if (header.paintingName == vCString(kUnnamedPaintingName))
    header.paintingName = header.scriptName.IsEmpty() ? FileTitle(scriptPath) : header.scriptName;
  // A data block cut off by the file's end is dropped with the context.
  block.kind = kBlockNeutral;
  wait.length = 0;
  ResetPlaybackContext();
  return kResultSuccess;
}

// The text fields only choose where the value goes, and one trim at the end serves them all. A
// line with an unknown key is accepted and ignored.
ResultCode CScriptManager::ReadVersionLine() {
  vCString text = line.text;
  vCString* into = nullptr;
  if (TakeKey(text, u"Tintora Version:")) {
    into = &header.version;
  } else if (TakeKey(text, u"Tintora Build:")) {
    into = &header.build;
  } else if (TakeKey(text, u"Korvane Edition:")) {
    float flag = 0.0f;
    if (const ResultCode code = ReadExpressionField(&flag, text, 0); code != kResultSuccess) return code;
    // Any value other than zero is stored as 1.
    header.korvaneEdition = flag != 0.0f ? 1 : 0;
  } else if (TakeKey(text, u"Script Version:")) {
    into = &header.scriptVersion;
  }
  if (into != nullptr) *into = text.Trimmed(LineLead());
  line.text.Free();
  return kResultHandled;
}

// The keys are tried first, so a line counts as preview data only when none matches and a data
// block is open. Unknown lines outside such a block are dropped as handled.
ResultCode CScriptManager::ReadHeaderLine() {
  vCString text = line.text;
  ResultCode code = kResultSuccess;
  if (TakeKey(text, u"Painting Name:")) {
    code = ReadStringField(&header.paintingName, text, 0);
  } else if (TakeKey(text, u"Painting Width:")) {
    code = ReadIntField(&header.recordedWidth, text, 0);
    // Width and height each trigger the update, since either may come first; the later one
    // computes both factors again with the complete size.
    if (code == kResultSuccess) UpdatePlaybackScale();
  } else if (TakeKey(text, u"Painting Height:")) {
    code = ReadIntField(&header.recordedHeight, text, 0);
    if (code == kResultSuccess) UpdatePlaybackScale();
  } else if (TakeKey(text, u"Painting DPI:")) {
    code = ReadNumberField(&header.resolution, text, 0);
  } else if (TakeKey(text, u"Mask Edge Map Width:")) {
    code = ReadIntField(&header.edgeMapWidth, text, 0);
  } else if (TakeKey(text, u"Mask Edge Map Height:")) {
    code = ReadIntField(&header.edgeMapHeight, text, 0);
  } else if (TakeKey(text, u"Author Name:")) {
    code = ReadStringField(&header.author, text, 0);
  } else if (TakeKey(text, u"Script Name:")) {
    code = ReadStringField(&header.scriptName, text, 0);
  } else if (TakeKey(text, u"Comment:")) {
    code = ReadStringField(&header.comment, text, 0);
  } else if (TakeKey(text, u"Script Type:")) {
    code = ReadStringField(&header.scriptType, text, 0);
  } else if (TakeKey(text, u"Script Feature Flags:")) {
    code = ReadUIntField(&header.featureFlags, text, 0);
  } else if (TakeKey(text, u"Preview Image:")) {
    // The value must open a block on the same line. Pushing the scope comes first, and the data
    // block begins only if that succeeded.
    if (text.IsEmpty() || text[0] != u'{') return kResultFileReadWriteError;
    code = PushScope(vCString());
    if (code == kResultSuccess) BeginDataBlock(vCString(u"Preview Image"));
  } else if (block.kind == kBlockBinaryData) {
    if (!text.IsEmpty() && text[0] == u'}') {
      text.Delete(0, 1);
      text.TrimLeftSet(LineLead());
      // What stands behind the brace is put back so that the caller's loop reads it as a further
      // header line. Success is turned into kResultHandled because plain success would end the
      // whole Header block.
      line.text = text;
      code = EndBinaryData();
      return code == kResultSuccess ? kResultHandled : code;
    }
    return ReadBinaryDataLine();
  }
  if (code != kResultSuccess) return code;
  line.text.Free();
  return kResultHandled;
}

void CScriptManager::UpdatePlaybackScale() {
  // The scale stays as it is when scaling is off or when the low 16 flag bits are all set; the
  // higher bits do not matter.
  if (scaleToPainting == 0 || (header.featureFlags & 0xFFFFu) == 0xFFFFu) return;
  CProjectInfo* painting = nullptr;
  (void)Ask(this, kFrontProjectInfo, &painting);
  if (painting == nullptr) return;
  // A recorded size of 0 gives no finite factor: its users hold it.
  CurrentPlaybackScale.width = static_cast<float>(painting->width) / static_cast<float>(header.recordedWidth);
  // The casts keep the fraction: 1000 over a recorded 1500 gives about 0.667, where integer
  // division would give 0. With a recorded 0 the result is infinite, and the guide events, for
  // one, hold that to 100.
  CurrentPlaybackScale.height = static_cast<float>(painting->height) / static_cast<float>(header.recordedHeight);
}

ResultCode CScriptManager::RestorePaintColour() {
  float metal = metallic;
  // The variables start with the saved values, so a question that goes unanswered counts as
  // unchanged and sends nothing.
  float hls[3] = {colour.hue, colour.lightness, colour.saturation};
  (void)Ask(this, kMetallicValue, &metal);
  (void)Ask(this, kCurrentHls, &hls);
  if (metal == metallic && hls[0] == colour.hue && hls[1] == colour.lightness && hls[2] == colour.saturation)
    return kResultSuccess;
  // Copies are sent, so a receiver that writes through the pointer cannot alter the saved colour.
  // Colour and metallic value are both sent even if only one of them differs.
  ColourRecord saved = colour;
  float savedMetal = metallic;
  const int64_t record = ParamFromPointer(&saved);
  SendToBackboneFlagged(kCurrentColour, this, ParamLow(record), ParamHigh(record));
  const int64_t value = ParamFromPointer(&savedMetal);
  SendToBackboneFlagged(kMetallicValue, this, ParamLow(value), ParamHigh(value));
  return kResultSuccess;
}

ResultCode CScriptManager::ReportAssertFailure() {
  const vCString path = scriptPath != nullptr ? scriptPath->GetPath() : vCString();
  const vCString text = path + vCString(u"\r\nLine: ") + vCString(static_cast<int>(line.number)) +
                        vCString(u"  String: ") + line.copy + vCString(u"\r\n\r\nWould you like to keep running the script?");
  // The flag is set before the box opens, so it already holds while the question is on screen.
  reported_ = 1;
  const int32_t answer = plat::MessageBox(GetMainWindowHandle(), text.c_str(), u"Debug 'Assert' failed",
                                          plat::MessageBoxButtons::kYesNo);
  // Any answer but yes ends playback. Both paths return success, so a caller has to look at the
  // state to see that the script was stopped.
  if (answer == plat::kMessageBoxAnswerYes) return kResultSuccess;
  (void)EndPlayback();
  // Idle is set only if ending playback has not already led there, which avoids a second change to
  // the same state.
  if (state_ != kScriptIdle) SetState(kScriptIdle);
  return kResultSuccess;
}
