// The replay of recorded strokes: the lines of a stroke block read into the
// stroke's header record and points, and each point handed to the current
// tool on the current canvas as the canvas's own stroke loop hands live
// input to it, through the document's symmetry manager, with the undo
// snapshot of the tool's kind.
#include <algorithm>
#include <cmath>

#include "app/canvas/canvas.h"
#include "app/canvas/canvas_selection.h"
#include "app/canvas/canvas_stroke_loop.h"
#include "app/canvas/canvas_view_services.h"
#include "app/document/script_manager.h"
#include "app/layers/layer_base.h"
#include "app/layers/layer_manager.h"
#include "app/layers/paint_layer.h"
#include "app/tools/base/tool_base.h"
#include "framework/ui/app_base.h"

namespace {

using namespace script_msg;

constexpr float kTwoPi = 6.2831853071795864769f;

// The set is built on the first call and then shared by the trims in this code, so no string is
// made for each line read.
const vCString& LineLead() {
  static const vCString set(kScriptLineLead);
  return set;
}

// On a match the key and the lead characters behind it are cut from text; on a mismatch text stays
// untouched, so a caller can try one key after another on the same string. It is a plain prefix
// test: nothing checks that the key ends at a word's end.
bool TakeKey(vCString& text, const char16_t* key) {
  const vCString k(key);
  if (text.GetLength() < k.GetLength() || !(text.Left(k.GetLength()) == k)) return false;
  text.Delete(0, k.GetLength());
  text.TrimLeftSet(LineLead());
  return true;
}

// The address of out travels split over the two message parameters, and the receiver writes its
// answer through it. Callers set out to null beforehand and test it afterwards, since an
// unanswered message leaves it as it was.
template <typename T>
ResultCode Ask(vCCmdTarget* sender, uint32_t message, T* out) {
  const int64_t param = ParamFromPointer(out);
  return sender->SendToBackbone(message, sender, ParamLow(param), ParamHigh(param));
}

// NaN needs its own test: it fails both comparisons and would otherwise come back unchanged.
float Unit(float value) { return std::isnan(value) ? 0.0f : value < 0.0f ? 0.0f : value > 1.0f ? 1.0f : value; }

// Turns plus the transform's angle, taken modulo 1 into 0..1.
float TurnedBy(float turns, float angle) {
  // With turns 0.9 and a quarter turn of angle the sum is 1.15 and the result 0.15. With turns 0.1
  // and minus a quarter turn the sum is -0.15, fmod keeps the sign, and adding 1 gives 0.85.
  const float sum = turns + angle / kTwoPi;
  if (!std::isfinite(sum)) return 0.0f;
  float wrapped = std::fmod(sum, 1.0f);
  if (wrapped < 0.0f) wrapped += 1.0f;
  // A tiny negative remainder such as -1e-9 plus 1 rounds to exactly 1.0f, so it is folded to 0 to
  // keep the result below 1.
  return wrapped >= 1.0f ? 0.0f : wrapped;
}

// Turns a vector about the origin by radians: (1, 0) with a quarter turn becomes (0, 1). The
// length stays, which suits directions; positions go through MapRecordedPoint instead.
Vec2 Turned(Vec2 v, float angle) {
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  return Vec2{v.x * c - v.y * s, v.x * s + v.y * c};
}

// Every word of a point 0: the smoothing slots a header leaves empty.
StrokePoint ClearedPoint() {
  StrokePoint point;
  point.pressure = 0.0f;
  point.tilt = 0.0f;
  point.wheel = 0.0f;
  return point;
}

// Where the first "</" stands; -1 for none.
int32_t ClosingTagAt(const vCString& text) {
  // The test on i + 1 keeps the look at the second character inside the text, so an empty or
  // one-character text gives -1.
  for (int32_t i = 0; i + 1 < text.GetLength(); ++i)
    if (text[i] == u'<' && text[i + 1] == u'/') return i;
  return -1;
}

// A stranger's script may put the pen anywhere: a sample is held within
// the painting's reach (its size, and at least 1024 cells, beyond every
// edge), which a live stroke does not leave, so that no segment between two
// far points paints for ever. A position that is no number is no sample.
bool HeldToReach(const CCanvas* canvas, StrokeSample* sample) {
  // This must come before the clamps, which let NaN through. An infinite position passes here and
  // is brought to the nearest limit once a canvas is given.
  if (std::isnan(sample->x) || std::isnan(sample->y)) return false;
  // Without a canvas only the NaN test applies; ReplayStrokePoint uses this before it knows which
  // canvas the stroke goes to.
  if (canvas == nullptr) return true;
  const float width = static_cast<float>(canvas->width);
  const float height = static_cast<float>(canvas->height);
  const float reachX = std::max(width, 1024.0f);
  const float reachY = std::max(height, 1024.0f);
  // A canvas 800 wide holds x to -1024..1824, one 3000 wide to -3000..6000.
  sample->x = std::clamp(sample->x, -reachX, width + reachX);
  sample->y = std::clamp(sample->y, -reachY, height + reachY);
  return true;
}

int32_t IsStickerMode(CToolBase* tool) { return tool->GetToolId() == kToolStickerGun && tool->GetModeWord() == 0; }

bool IsPaintLocked(const CLayerBase* layer) { return layer->lockAll != 0 || layer->preservePixels != 0; }

}  // namespace

// ---- the stroke's header record ----

void ScriptStrokeHeader::ResetHeader() {
  // Clears what the header's own blocks fill in, once for each header. The fill count, the rate
  // and the stroke offset are left alone, since they do not come from the header.
  current = ScriptPointRecord();
  smoothing.Free();
  smoothingCount = 0;
  previousA = StrokePoint();
  previousB = StrokePoint();
  // A bit mask: 1 once PrevA was read, 2 once PrevB was. hasHeads works the same way, with 1 for
  // OldHd and 2 for NewHd. A clear bit leaves the tool's own value in place at pen down.
  hasPrevious = 0;
  oldHead = ToolStrokeState();
  newHead = ToolStrokeState();
  hasHeads = 0;
  // All ones in both words stands for no seed read; the pen down then leaves the tool's random
  // generator as it is.
  seedLow = 0xFFFFFFFFu;
  seedHigh = 0xFFFFFFFFu;
  recordedMark = 0;
}

void ScriptStrokeHeader::Reset() {
  ResetHeader();
  fillInterruptedCount = 0;
  rate = 0.0f;
  // This value marks that there is no offset. ReadPointWords compares with exactly the same
  // constant, so the two places must change together.
  strokeOffset = Vec2{-1e20f, -1e20f};
  offsetPending = 0;
}

// ---- the point fields ----

namespace {

// The words of a point's keys in the line; head lines hold the rotation to
// 0..1 before the angle is added. 0 or the first field that fails.
ResultCode ReadPointWords(CScriptManager* manager, const vCString& text, StrokePoint* point, int32_t* inverted,
                          int32_t head) {
  // A key missing from the line leaves its word as the caller set it, so callers pass a fresh
  // point. A failing field returns at once, with the words read before it already stored.
  const ScriptStrokeHeader& stroke = manager->stroke;
  const float angle = manager->transform.angle;
  int32_t at = CScriptManager::FindFieldKey(vCString(u"Loc:"), text);
  if (at >= 0) {
    Vec2 p;
    if (const ResultCode code = manager->ReadRealPairField(&p, text, at); code != kResultSuccess) return code;
    // While offsetPending is set, strokeOffset holds the place where the stroke shall start, not a
    // shift, so it must not be added yet. Once it is a shift, it is added before the transform
    // maps the point.
    if (stroke.offsetPending == 0 && stroke.strokeOffset.x != -1e20f && stroke.strokeOffset.y != -1e20f) {
      p.x += stroke.strokeOffset.x;
      p.y += stroke.strokeOffset.y;
    }
    p = MapRecordedPoint(manager->transform, p);
    point->x = p.x;
    point->y = p.y;
  }
  struct Real {
    const char16_t* key;
    float* word;
    int32_t kind;  // 0 held to 0..1, 1 a turn, 2 a turn held first
  };
  // The kinds differ for values outside 0..1. With no transform angle, a Ro: of 1.25 wraps to 0.25
  // on a point line, while on a head line it is first held to 1 and then wraps to 0.
  const Real reals[] = {{u"Pr:", &point->pressure, 0},
                        {u"Ti:", &point->tilt, 0},
                        {u"Ro:", &point->azimuth, head != 0 ? 2 : 1},
                        {u"Bt:", &point->rotation, 2},
                        {u"Fw:", &point->wheel, 0}};
  for (const Real& real : reals) {
    at = CScriptManager::FindFieldKey(vCString(real.key), text);
    if (at < 0) continue;
    float value = 0.0f;
    if (const ResultCode code = manager->ReadNumberField(&value, text, at); code != kResultSuccess) return code;
    *real.word = real.kind == 0 ? Unit(value) : TurnedBy(real.kind == 2 ? Unit(value) : value, angle);
  }
  struct Flag {
    const char16_t* key;
    int32_t* word;
  };
  const Flag flags[] = {{u"Rv:", &point->corner}, {u"Iv:", inverted}};
  for (const Flag& flag : flags) {
    at = CScriptManager::FindFieldKey(vCString(flag.key), text);
    // Head lines pass no place for the inverted flag, so an Iv: on such a line is passed over
    // without being read.
    if (at < 0 || flag.word == nullptr) continue;
    float value = 0.0f;
    if (const ResultCode code = manager->ReadExpressionField(&value, text, at); code != kResultSuccess) return code;
    *flag.word = value != 0.0f ? 1 : 0;
  }
  return kResultSuccess;
}

}  // namespace

// Reads from line.text, not from a caller's copy, so ReadStrokeBlockLine stores its stripped text
// there before it calls this.
ResultCode CScriptManager::ReadStrokePoint(ScriptPointRecord* point) {
  return ReadPointWords(this, line.text, &point->point, &point->inverted, 0);
}

// Only the point starts afresh. The direction and the normal keep what the caller had in them when
// Dr: or Hd: is missing from the line.
ResultCode CScriptManager::ReadStrokeHeadPoint(ToolStrokeState* head) {
  ScriptPointRecord fresh;
  head->point = fresh.point;
  ResultCode code = ReadPointWords(this, line.text, &head->point, nullptr, 1);
  if (code != kResultSuccess) return code;
  const struct {
    const char16_t* key;
    Vec2* pair;
  } pairs[] = {{u"Dr:", &head->direction}, {u"Hd:", &head->normal}};
  for (const auto& pair : pairs) {
    const int32_t at = FindFieldKey(vCString(pair.key), line.text);
    if (at < 0) continue;
    // Directions take the transform's turn alone; neither the stroke offset nor the mapping of
    // positions applies to them.
    Vec2 value;
    if ((code = ReadRealPairField(&value, line.text, at)) != kResultSuccess) return code;
    *pair.pair = Turned(value, transform.angle);
  }
  return kResultSuccess;
}

// ---- the block lines ----

ResultCode CScriptManager::OnBlockOpened() {
  switch (block.kind) {
    case kBlockStrokeEvent:
      // A stroke left open (its block cut short) ends before the next.
      if (replay_.grainKnown != 0) (void)EndPlayback();
      // EndPlayback above lifts the pen at stroke.current, so a sample still held has already
      // served as the end of its stroke and must not be moved to in the new one.
      replay_.held = 0;
      stroke.fillInterruptedCount = 0;
      stroke.rate = 0.0f;
      break;
    case kBlockStrokeHeader:
      // The blocks inside the header fill the record only after this, so nothing of the previous
      // stroke's header reaches the next pen down.
      stroke.ResetHeader();
      break;
    case kBlockHeader:
      if (state_ == kScriptPlaying) UpdatePlaybackScale();
      break;
    default: break;
  }
  return kResultHandled;
}

// Reads one line according to the block it stands in. On the normal way out line.text holds only
// what is still to be read: the closing tag, or nothing.
ResultCode CScriptManager::ReadStrokeBlockLine() {
  vCString text = StripScriptLineLead(line.text);
  line.text = text;
  ResultCode code = kResultSuccess;
  switch (block.kind) {
    case kBlockStrokeEvent: {
      if (TakeKey(text, u"ToolProp")) {
        if (text.IsEmpty() || text[0] != u'{') return kResultFileReadWriteError;
        text.Delete(0, 1);
        // From the text ToolProp {2147483649, 0.5} Loc: the brace is found at 15, inner becomes
        // the id and the value with the comma between them, and the rest from behind the brace
        // goes back into line.text for the next read.
        int32_t close = 0;
        while (close < text.GetLength() && text[close] != u'}') ++close;
        if (close >= text.GetLength()) return kResultFileReadWriteError;
        // A value written by hand need not end in the writer's blank: the
        // blanks are trimmed, no character is dropped.
        vCString inner = text.Left(close).Trimmed(LineLead());
        line.text = text.Mid(close + 1, text.GetLength() - close - 1);
        vCString id;
        vCString value;
        // A property that Split does not take apart is passed over without an error; line.text
        // already stands behind the brace, so reading goes on there.
        if (inner.Split(id, value, vCString(u",")) != 0) return kResultHandled;
        ScriptToolProperty property;
        // Property ids lie above 0x7FFFFFFF: read as unsigned, they keep
        // their bits.
        if ((code = ReadUIntField(&property.id, id.Trimmed(LineLead()), 0)) != kResultSuccess) return code;
        if ((code = ReadNumberField(&property.value, value.Trimmed(LineLead()), 0)) != kResultSuccess) return code;
        return ApplyRecordedToolProperty(property, 0);
      }
      if (TakeKey(text, u"Fill Interrupted Count:")) {
        // Both values are cleared first, so a count that cannot be read does not leave the numbers
        // of an earlier line behind.
        stroke.fillInterruptedCount = 0;
        stroke.rate = 0.0f;
        if ((code = ReadUIntField(&stroke.fillInterruptedCount, text, 0)) != kResultSuccess) return code;
        const int32_t at = FindFieldKey(vCString(u"Rate:"), text);
        float rate = 0.0f;
        // The rate is optional: a missing or unreadable one leaves 0 and does not fail the line.
        if (at >= 0 && ReadNumberField(&rate, text, at) == kResultSuccess) stroke.rate = Unit(rate);
        line.text.Free();
        return kResultSuccess;
      }
      ScriptPointRecord point;
      if ((code = ReadStrokePoint(&point)) != kResultSuccess) return code;
      // Moved to when the next statement comes (MoveHeldSample), unless
      // that is the block's end.
      if ((code = MoveHeldSample()) != kResultSuccess) {
        line.text.Free();
        return code;
      }
      stroke.current = point;
      replay_.held = 1;
      break;
    }
    case kBlockSmooth:
      if (TakeKey(text, u"Count:")) {
        float count = 0.0f;
        if ((code = ReadNumberField(&count, text, 0)) != kResultSuccess) return code;
        // The range is applied before the cast, because converting NaN or a float too large for
        // the integer is undefined. A fraction is cut off, so 2.9 counts as 2.
        const float held = std::isnan(count) ? 0.0f : count < 0.0f ? 0.0f : count > 20.0f ? 20.0f : count;
        stroke.smoothingCount = static_cast<int32_t>(held);
      } else if (text.GetLength() >= 4 && text.Left(4) == u"Loc:") {
        if (stroke.smoothing.count >= kMaxSmoothingPoints) {
          ReportScriptError(vCString(u"Too many smoothing points."));
          // Reported once: the line is read, and the playback goes on.
          line.text.Free();
          return kResultCancelled;
        }
        ScriptPointRecord point;
        if ((code = ReadStrokePoint(&point)) != kResultSuccess) return code;
        if (stroke.smoothing.Add(point.point) != kResultSuccess) return kResultOutOfMemory;
      }
      break;
    case kBlockPrevA:
    case kBlockPrevB: {
      ScriptPointRecord point;
      if ((code = ReadStrokePoint(&point)) != kResultSuccess) return code;
      const int32_t a = block.kind == kBlockPrevA ? 1 : 0;
      (a != 0 ? stroke.previousA : stroke.previousB) = point.point;
      stroke.hasPrevious |= a != 0 ? 1 : 2;
      break;
    }
    case kBlockOldHd:
    case kBlockNewHd: {
      ToolStrokeState head;
      if ((code = ReadStrokeHeadPoint(&head)) != kResultSuccess) return code;
      const int32_t old = block.kind == kBlockOldHd ? 1 : 0;
      (old != 0 ? stroke.oldHead : stroke.newHead) = head;
      stroke.hasHeads |= old != 0 ? 1 : 2;
      break;
    }
    case kBlockEventPt: {
      ScriptPointRecord point;
      if ((code = ReadStrokePoint(&point)) != kResultSuccess) return code;
      // The first point of a placed stroke sets the shift for the rest. With a target of (100,
      // 50), a recorded start of (30, 20) and a transform that changes nothing, the pen goes down
      // at (100, 50) and the offset becomes (70, 30), so a later (40, 20) lands on (110, 50).
      // Header lines read after this one are shifted too.
      if (stroke.offsetPending != 0) {
        const Vec2 at = stroke.strokeOffset;
        const Vec2 read{point.point.x, point.point.y};
        point.point.x = at.x;
        point.point.y = at.y;
        stroke.strokeOffset = Vec2{at.x - read.x, at.y - read.y};
        stroke.offsetPending = 0;
      }
      stroke.current = point;
      // The header's point is not a sample to move to: EndScriptBlock puts the pen down there when
      // the header closes.
      replay_.held = 0;
      break;
    }
    case kBlockRecorded: {
      float flag = 0.0f;
      if ((code = ReadExpressionField(&flag, text, 0)) != kResultSuccess) return code;
      stroke.recordedMark = flag != 0.0f ? 1 : 0;
      break;
    }
    case kBlockRandSeed: {
      // The words stand before the closing tag, which an expression would
      // take for a comparison.
      vCString rest = text.Left(ClosingTagAt(text) >= 0 ? ClosingTagAt(text) : text.GetLength());
      ScriptFieldValue high;
      ScriptFieldValue low;
      // The evaluation is relied on to take its expression off the front of rest, so that the
      // comma and the second word are what remains.
      if ((code = GetScriptLanguage()->EvaluateExpression(this, rest, &high)) != kResultSuccess) return code;
      rest.TrimLeftSet(LineLead());
      if (rest.IsEmpty() || rest[0] != u',') return kResultBadParameter;
      rest.Delete(0, 1);
      rest.TrimLeftSet(LineLead());
      if ((code = GetScriptLanguage()->EvaluateExpression(this, rest, &low)) != kResultSuccess) return code;
      uint32_t words[2] = {};
      const ScriptFieldValue* values[2] = {&high, &low};
      for (int32_t i = 0; i < 2; ++i) {
        const ScriptFieldValue& v = *values[i];
        if (v.kind == 2) {
          words[i] = static_cast<uint32_t>(v.integer);
        } else if (v.kind == 1) {
          const float r = v.real;
          // Reals are held to the range of 32 bits because a cast from outside it is undefined.
          // The float constant rounds up to 4294967296, and the largest float below that is
          // 4294967040, which still fits.
          words[i] = std::isnan(r) || r <= 0.0f ? 0u : r >= 4294967295.0f ? 0xFFFFFFFFu : static_cast<uint32_t>(r);
        } else {
          return kResultBadParameter;
        }
      }
      // The order matches the recorder, which writes randomSecond first and randomFirst after the
      // comma.
      stroke.seedHigh = words[0];
      stroke.seedLow = words[1];
      break;
    }
    default: break;
  }
  // A closing tag behind the value is the statements' to read next.
  const int32_t close = ClosingTagAt(text);
  if (close >= 0) {
    line.text = text.Mid(close, text.GetLength() - close).Trimmed(LineLead());
  } else {
    line.text.Free();
  }
  return kResultHandled;
}

ResultCode CScriptManager::EndScriptBlock() {
  switch (block.kind) {
    case kBlockStrokeEvent: {
      // The block's last sample is where the pen went up: a stroke of that
      // one sample alone is put down there first.
      if (replay_.held != 0 && replay_.grainKnown == 0) {
        // No stroke is running here, so ReplayStrokePoint turns this move into a pen down; the pen
        // up below then ends the stroke at the same point.
        const ResultCode down = ReplayStrokePoint(stroke.current, kReplayMove);
        if (down != kResultSuccess) {
          replay_.held = 0;
          return down;
        }
      }
      // The last sample is used up by the pen up, so it must not be replayed as a move as well.
      replay_.held = 0;
      return ReplayStrokePoint(stroke.current, kReplayPenUp);
    }
    case kBlockStrokeHeader: {
      // The pen goes down only when the header closes, because the pen down takes the seed, the
      // heads, the previous points and the look-ahead points, which must all have been read by
      // then.
      const ResultCode down = ReplayStrokePoint(stroke.current, kReplayPenDown);
      if (down != kResultSuccess) return down;
      SendOwedSettingsNotice();
      return kResultHandled;
    }
    case kBlockSmooth:
      // The announced count must match the points read: a count of 3 followed by two point lines
      // is reported and cancels.
      if (stroke.smoothing.count != stroke.smoothingCount) {
        ReportScriptError(vCString(u"Too few points in smoothing block?"));
        return kResultCancelled;
      }
      return kResultHandled;
    default: return kResultHandled;
  }
}

// With no sample waiting, the tool gets another move at the point where the pen already is. If no
// stroke is running, that same call starts one there.
ResultCode CScriptManager::ContinueStrokePlayback() {
  if (replay_.held != 0) return MoveHeldSample();
  return ReplayStrokePoint(stroke.current, kReplayMove);
}

ResultCode CScriptManager::MoveHeldSample() {
  if (replay_.held == 0) return kResultSuccess;
  // Cleared before the replay, so a sample that fails is not tried a second time.
  replay_.held = 0;
  return ReplayStrokePoint(stroke.current, kReplayMove);
}

// ---- the replay ----

CToolBase* CScriptManager::ReplayToolFor(CCanvas* canvas, CToolBase* tool, const ScriptPointRecord& point) {
  // Gives the tool that paints this sample. It is called for every sample and twice at a pen down,
  // so its side effects are guarded by replay_ and happen once a stroke; EndPlayback undoes them.
  if (point.inverted == 0) return tool;
  const int32_t toolId = tool->GetToolId();
  if (toolId == kToolSelection) {
    if (replay_.invertedSelection == nullptr) {
      // The selection tool handles the inverted pen itself. It is remembered so that EndPlayback
      // can switch it back, even when another tool is current by then.
      tool->SetPenInverted(1);
      replay_.invertedSelection = tool;
    }
    return tool;
  }
  if (toolId == kToolWarp || canvas->invertedPenTool == nullptr) return tool;
  if (replay_.copiesRebuilt == 0) {
    if (CCanvasDocumentServices* services = GetCanvasDocumentServices()) services->RebuildCopies(canvas, 1);
    replay_.copiesRebuilt = 1;
  }
  return canvas->invertedPenTool;
}

// Makes the checks before a stroke and opens its undo snapshot. Success alone does not mean that a
// stroke began: several ways out return it with nothing started, and the caller must look at
// grainKnown, which is set only at the end.
ResultCode CScriptManager::ReplayPenDown(CCanvas* canvas, CToolBase* tool, const ScriptPointRecord& point) {
  CCanvasDocumentServices* services = GetCanvasDocumentServices();
  const int32_t currentId = tool->GetToolId();
  CCanvasSelectionServices* selection = GetCanvasSelectionServices();
  if (currentId != kToolSelection && selection->IsSelectionOverlayDrawn() != 0) {
    const ResultCode drawn = selection->DrawSelectionOutline(canvas, GetCanvasViewHost()->GetSelectionBackdrop(), 0, 1);
    if (drawn != kResultSuccess) return drawn;
    canvas->SendToUIManagerFlagged(kMessageBeforeLayerOperation, canvas, 0, 0);
  }
  Vec2 at{point.point.x, point.point.y};
  canvas->CanvasToView(&at);
  const Point viewPoint{static_cast<int32_t>(std::lround(at.x)), static_cast<int32_t>(std::lround(at.y))};
  CCanvasTool* asCanvasTool = services != nullptr ? services->GetCanvasTool(tool) : tool;
  const ResultCode prepared = canvas->PrepareLayerForTool(asCanvasTool, viewPoint);
  // The press was used up by the layer preparation: no error, but no stroke either.
  if (prepared == kResultHandled) return kResultSuccess;
  if (prepared != kResultSuccess) return prepared;
  CToolBase* painter = ReplayToolFor(canvas, tool, point);
  const int32_t toolId = painter->GetToolId();
  CLayerBase* layer = canvas->GetCurrentLayer();
  if (layer == nullptr) return kResultSuccess;
  const int32_t type = layer->layerType;
  if ((type == kLayerTypeSticker && toolId == kToolPaletteKnife) ||
      (type == kLayerTypeText && (toolId == kToolPaletteKnife || toolId == kToolEraser))) {
    canvas->SendToUIManagerFlagged(kMessageToolNotUsable, canvas, 0, 0);
    return kResultCancelled;
  }
  const bool stickerPaint = type == kLayerTypeSticker && (toolId == kToolEraser || IsStickerMode(painter) != 0);
  if (type != kLayerTypePaint && !stickerPaint) {
    const ResultCode asked = canvas->SendToBackboneFlagged(kMessageNeedLayerType, canvas, 0, 0);
    if (asked != kResultSuccess) return asked;
    // The answer to the message may have changed the current layer, so it is fetched again before
    // the checks below.
    layer = canvas->GetCurrentLayer();
    if (layer == nullptr) return kResultSuccess;
  }
  if (layer->effectiveVisible == 0) {
    canvas->SendToUIManagerFlagged(kMessageLayerNotVisible, canvas, 0, 0);
    return kResultCancelled;
  }
  if (canvas->paintBlocked != 0) {
    canvas->SendToUIManagerFlagged(kMessagePaintingBlocked, canvas, 0, 0);
    return kResultCancelled;
  }
  if (IsPaintLocked(layer)) {
    canvas->SendToUIManagerFlagged(kMessageLayerLocked, canvas, 0, 0);
    return kResultCancelled;
  }
  // What the live stroke loop paints on and nothing else: a paint layer of
  // the canvas's size over its composite.
  CLayer* paint = AsPaintLayer(layer);
  // A layer whose cells do not cover exactly the canvas is passed over quietly: success is
  // returned and no stroke starts.
  if (paint == nullptr || canvas->layerManager.GetCompositeCache() == nullptr ||
      paint->GetCells()->GetBounds().right != canvas->width || paint->GetCells()->GetBounds().bottom != canvas->height)
    return kResultSuccess;
  if (toolId == kToolPencil) painter->SetStrokeCount(0);
  // Anything but success from the receiver stops the stroke here, before a snapshot is open or the
  // canvas is marked active, so there is nothing to take back.
  const ResultCode begun = SendToUIManagerFlagged(kMessageStrokeBegin, this, 0, 0);
  if (begun != kResultSuccess) return begun;
  int32_t kind = 0;
  if (toolId == kToolSelection)
    kind = 27;
  else if (IsStickerMode(painter) != 0)
    kind = 29;
  else if (toolId == kToolEraser && type == kLayerTypeSticker)
    kind = 30;
  (void)canvas->BeginLayerSnapshot(kind);
  // From here on EndPlayback has a snapshot to commit and a stroke to close, so every later
  // failure must end there.
  replay_.snapshotOpen = 1;
  replay_.grainKnown = 1;
  canvas->strokeActive = 1;
  return kResultSuccess;
}

// Replays one point as a pen down, a move or a pen up. A missing tool, an unset point or a
// position that is NaN counts as success with nothing painted, so the playback goes on.
ResultCode CScriptManager::ReplayStrokePoint(const ScriptPointRecord& point, int32_t phase) {
  CToolBase* tool = nullptr;
  (void)Ask(this, kCurrentTool, &tool);
  if (tool == nullptr || point.IsUnset()) return kResultSuccess;
  ScriptPointRecord at = point;
  if (!HeldToReach(nullptr, &at.point)) return kResultSuccess;
  if (replay_.grainKnown == 0) {
    // A pen up without a stroke has nothing to end.
    if (phase == kReplayPenUp) return kResultSuccess;
    // Any other phase without a running stroke becomes a pen down, so a block with no header still
    // starts its stroke at its first sample.
    phase = kReplayPenDown;
  }
  if (phase == kReplayPenDown) {
    (void)EndPlayback();
    CCanvas* canvas = nullptr;
    (void)Ask(this, kCurrentCanvas, &canvas);
    if (canvas == nullptr) return kResultCancelled;
    // Set after EndPlayback, which clears it. Later samples use this canvas and not the current
    // one, so changing the canvas in mid-stroke does not send the stroke elsewhere.
    recordedCanvas = canvas;
    (void)HeldToReach(canvas, &at.point);
    const ResultCode down = ReplayPenDown(canvas, tool, at);
    // A stroke that cannot start holds nothing: the canvas is let go of.
    if (down != kResultSuccess || replay_.grainKnown == 0) {
      (void)EndPlayback();
      return down;
    }
  }
  CCanvas* canvas = recordedCanvas;
  // The layer is looked up again for each sample; when it is gone or is no paint layer, the sample
  // is cancelled.
  CLayer* layer = canvas != nullptr ? AsPaintLayer(canvas->GetCurrentLayer()) : nullptr;
  if (layer == nullptr) return kResultCancelled;
  CanvasOpContext context;
  if (context.Build(canvas, layer) != kResultSuccess) return kResultOutOfMemory;
  CToolBase* painter = ReplayToolFor(canvas, tool, at);
  canvas->strokeTool = painter;
  // The replayed samples carry no tablet data: the tool treats the stroke as
  // the recording did, whatever the pen last did on this canvas.
  canvas->penState.penData = 0;
  CCanvasDocumentServices* services = GetCanvasDocumentServices();
  CCanvasTool* asCanvasTool = services != nullptr ? services->GetCanvasTool(painter) : painter;
  if (asCanvasTool == nullptr) asCanvasTool = painter;
  // For moves and the pen up this is the first hold against the canvas's size; the earlier one had
  // no canvas and tested only for NaN.
  StrokeSample sample = at.point;
  (void)HeldToReach(canvas, &sample);
  switch (phase) {
    case kReplayMove:
      if (services != nullptr) (void)services->StrokeMove(canvas, asCanvasTool, &context.record, &sample);
      return painter->StrokeHelper(canvas, &context.record, &sample, stroke.recordedMark);
    case kReplayPenDown: {
      // One word that differs from the mark is enough, so a recorded seed may hold all ones in one
      // of its words.
      if (stroke.seedLow != 0xFFFFFFFFu || stroke.seedHigh != 0xFFFFFFFFu)
        painter->random.Seed(stroke.seedLow, stroke.seedHigh);
      // The stroke state the recording started from; the brush head's
      // paint is the tool's own.
      const auto putHead = [](ToolStrokeState& into, const ToolStrokeState& from) {
        into.point = from.point;
        into.direction = from.direction;
        into.normal = from.normal;
      };
      // All of the recorded state goes into the tool before StrokeBegin and PenDown, so that the
      // first paint already starts from it. Blocks that were not read leave the tool's own state.
      if ((stroke.hasHeads & 1) != 0) putHead(painter->previousState, stroke.oldHead);
      if ((stroke.hasHeads & 2) != 0) putHead(painter->currentState, stroke.newHead);
      if ((stroke.hasPrevious & 1) != 0) painter->lastPoint = stroke.previousA;
      if ((stroke.hasPrevious & 2) != 0) painter->pointBeforeLast = stroke.previousB;
      // All three slots are written, so no look-ahead point of an earlier stroke stays behind:
      // with two points read, slots 0 and 1 take them and slot 2 is cleared.
      for (int32_t i = 0; i < 3; ++i)
        painter->lookAheadPoints[i] = i < stroke.smoothing.count ? stroke.smoothing.data[i] : ClearedPoint();
      // Kept so that EndPlayback lifts the pen on the tool that put it down, whatever tool is
      // current then.
      replay_.tool = painter;
      if (services != nullptr) (void)services->StrokeBegin(canvas, asCanvasTool, &context.record, &sample);
      const ResultCode code = painter->PenDown(canvas, &context.record, &sample);
      // Set only on success: after a failed pen down EndPlayback closes the snapshot but sends no
      // pen up.
      if (code == kResultSuccess) replay_.penDown = 1;
      return code;
    }
    default: {
      const ResultCode code = services != nullptr ? services->StrokeStep(canvas, asCanvasTool, &context.record, &sample)
                                                  : painter->PenUp(canvas, &context.record, &sample);
      // Cleared before EndPlayback runs, which would otherwise lift the pen a second time; it is
      // cleared after a failing pen up as well.
      replay_.penDown = 0;
      if (code != kResultSuccess) return code;
      canvas->strokeTool = nullptr;
      (void)EndPlayback();
      return kResultSuccess;
    }
  }
}

// Ends whatever is open and may be called at any time: each step is guarded by its own flag or
// pointer, so a call with no stroke running does nothing. The pen up comes before the commit, so
// that the paint it lays down belongs to the stroke's snapshot.
ResultCode CScriptManager::EndPlayback() {
  CCanvas* canvas = recordedCanvas;
  CCanvasDocumentServices* services = GetCanvasDocumentServices();
  if (replay_.penDown != 0 && canvas != nullptr && replay_.tool != nullptr) {
    // A stroke cut short (a stop, a failing line) still ends on the tool,
    // so that no pending paint waits in the layer for the next one.
    replay_.penDown = 0;
    CLayer* layer = AsPaintLayer(canvas->GetCurrentLayer());
    CanvasOpContext context;
    if (layer != nullptr && context.Build(canvas, layer) == kResultSuccess) {
      StrokeSample sample = stroke.current.point;
      // When the record holds no usable position, the pen goes up at the tool's own last point,
      // where the stroke had got to.
      if (stroke.current.IsUnset() || !HeldToReach(canvas, &sample)) sample = StrokeSample(replay_.tool->lastPoint);
      CCanvasTool* asCanvasTool = services != nullptr ? services->GetCanvasTool(replay_.tool) : replay_.tool;
      if (asCanvasTool == nullptr) asCanvasTool = replay_.tool;
      (void)(services != nullptr ? services->StrokeStep(canvas, asCanvasTool, &context.record, &sample)
                                 : replay_.tool->PenUp(canvas, &context.record, &sample));
    }
  }
  replay_.penDown = 0;
  if (replay_.invertedSelection != nullptr) {
    replay_.invertedSelection->SetPenInverted(0);
    replay_.invertedSelection = nullptr;
  }
  if (replay_.copiesRebuilt != 0) {
    replay_.copiesRebuilt = 0;
    if (services != nullptr && canvas != nullptr) services->RebuildCopies(canvas, 0);
  }
  if (replay_.snapshotOpen != 0) {
    replay_.snapshotOpen = 0;
    if (canvas != nullptr) (void)canvas->CommitLayerSnapshot();
  }
  if (canvas != nullptr) {
    canvas->strokeTool = nullptr;
    canvas->strokeActive = 0;
  }
  replay_.grainKnown = 0;
  replay_.tool = nullptr;
  if (canvas == nullptr) return kResultSuccess;
  if (CAppBase* app = GetApp()) {
    // While the application is quitting its code is returned and the canvas notice is not sent.
    if (const int32_t quitting = app->IsQuitting()) return quitting;
  }
  // Cleared before the notice goes out, so a receiver that calls back finds no stroke left to end.
  recordedCanvas = nullptr;
  return SendToBackboneFlagged(kCanvasChanged, canvas, -1, -1);
}
