// The stencil events: a stencil loaded (a bitmap with its picture file's
// bytes, or a ruler), shown or hidden, removed, and moved or changed.
// Written by the stencils and the UI manager while the front document
// records; played back onto the painting played on through the program's
// stencil manager.
//
//   FrisketLoaded  Idx: id  Type: t (name)  Mode: m (name)  Loc: (x, y)  Scale: s
//                  Rot: r  Pin: (x, y)  [Frisket Image: {
//                  binary data lines
//                      }    // End of frisket image binary data.]
//   ShowFrisket    Idx: id  Visible: YES|NO
//   DeleteFrisket  Idx: id                  (-1 played: every stencil)
//   FrisketXForm   Idx: id  Mode: m (name)  Loc  Scale  Rot  Aspect  MirH  MirV
//                  Invert  Len  UnitA  UnitB  Pin
#include <cmath>

#include "app/document/script_manager.h"
#include "app/document/script_value_text.h"
#include "app/tools/stencils/stencil_manager.h"
#include "app/tools/stencils/stencil_widget.h"
#include "framework/core/mem_file.h"
#include "framework/core/string_table.h"

namespace {

// Sent by TransformStencilForScript before it applies the new state.
constexpr uint32_t kMessageEndTransform = 0xFF001147u;
// Carries the stencil's pointer as its parameter; a null pointer asks for every stencil to be
// removed, so it must not be sent for an id that was not found.
constexpr uint32_t kMessageDeleteStencil = 0xFF0010A3u;
// The names of modes 0, 1 and 2.
constexpr uint32_t kStencilModeNames[3] = {0xB2D05F5Eu, 0xB2D05F5Du, 0xB2D05F5Fu};
// Indexed by the stencil's type number. These are fixed words, so a type's name is written even
// without string tables, unlike a mode's.
const char16_t* const kStencilTypeNames[3] = {u"Bitmap", u"Ruler", u"Circle"};
// The characters skipped between the image key and its opening brace.
const char16_t* const kLead = u"\t \n\r";
constexpr const char16_t* kFrisketImageBlock = u"Frisket Image";

// The cast picks the string's integer constructor, as Real below picks the one for floats; the
// chosen overload decides how the number is written.
vCString Signed(int32_t value) { return vCString(static_cast<int>(value)); }
vCString Real(float value) { return vCString(value); }
vCString Pair(Vec2 point) { return vCString(u"(") + FormatFloatPair(point.x, point.y) + vCString(u")"); }

// "m (name)"; the name empty for a mode without one or without string tables.
vCString ModeText(int32_t mode) {
  vCString name;
  // Guards the table index. A mode outside 0 to 2 skips the lookup and is written with empty
  // brackets, for example "5 ()".
  if (mode >= 0 && mode <= 2) {
    GetResourceString(name, kStencilModeNames[mode], 0);
    // A result that starts with two percent signs counts as no name and is emptied, so the line
    // reads "2 ()" instead of showing that text.
    if (name.GetLength() >= 2 && name[0] == u'%' && name[1] == u'%') name.Free();
  }
  return Signed(mode) + vCString(u" (") + name + vCString(u")");
}

// The number is what ReadFrisketLoaded needs; the name is for people reading the script. A type
// outside 0 to 2 gets empty brackets.
vCString TypeText(int32_t type) {
  const vCString name = type >= 0 && type <= 2 ? vCString(kStencilTypeNames[type]) : vCString();
  return Signed(type) + vCString(u" (") + name + vCString(u")");
}

}  // namespace

// ---- writing ----

ResultCode CScriptManager::RecordFrisketLoaded(vCCmdTarget* target, vCStream* stream) {
  // The cast gives null both for a null target and for one that is not a stencil, so one test
  // covers both before any field is read.
  auto* stencil = dynamic_cast<CFrisketWidget*>(target);
  if (stencil == nullptr || stencil->kind == kStencilKindNone) return kResultBadParameter;
  // An image needs both a stream and a bitmap stencil. A ruler is written as a single line even
  // when a stream is passed.
  const int32_t withImage = stream != nullptr && stencil->kind == kStencilBitmap ? 1 : 0;
  vCString line;
  MakeEventPrefix(line);
  line += vCString(u"\tCommandID: FrisketLoaded\tIdx: ") + ScriptUnsignedText(static_cast<uint32_t>(stencil->Idx)) +
          vCString(u"\tType: ") + TypeText(stencil->kind) + vCString(u"\tMode: ") + ModeText(stencil->Mode) +
          vCString(u"\tLoc: ") + Pair(stencil->Loc) + vCString(u"\tScale: ") + Real(stencil->Scale) +
          vCString(u"\tRot: ") + Real(stencil->Rot) + vCString(u"\tPin: ") + Pair(stencil->Pin);
  // The open brace is what ReadFrisketLoaded looks for to know that data lines follow, so it is
  // added only when they will.
  if (withImage != 0) line += vCString(u"\tFrisket Image: {");
  ResultCode code = WriteEventLine(line);
  if (code != kResultSuccess || withImage == 0) return code;
  // The order is heading, data, end. The first failure is returned at once, so the end line is
  // written only after the data went through.
  code = WriteStreamBinaryLines(stream);
  if (code != kResultSuccess) return code;
  return WriteEventLine(vCString(u"    }    // End of frisket image binary data."));
}

// Stencil 12 being hidden is written as "Idx: 12" and "Visible: NO"; both fields must be there,
// since ReadShowFrisket ignores a line that lacks either.
ResultCode CScriptManager::WriteShowStencilEvent(int32_t stencil_id, int32_t visible) {
  vCString line;
  MakeEventPrefix(line);
  line += vCString(u"\tCommandID: ShowFrisket\tIdx: ") + ScriptUnsignedText(static_cast<uint32_t>(stencil_id)) +
          vCString(u"\tVisible: ") + ScriptYesNo(visible);
  return WriteEventLine(line);
}

ResultCode CScriptManager::WriteDeleteFrisketEvent(int32_t stencil_id) {
  vCString line;
  MakeEventPrefix(line);
  line += vCString(u"\tCommandID: DeleteFrisket\tIdx: ") + ScriptUnsignedText(static_cast<uint32_t>(stencil_id));
  return WriteEventLine(line);
}

// Writes the whole state, not just what changed, because the reader fills absent fields with
// defaults and then applies all of them.
ResultCode CScriptManager::WriteStencilXFormEvent(CFrisketWidget* stencil) {
  if (stencil == nullptr) return kResultBadParameter;
  vCString line;
  MakeEventPrefix(line);
  // The field names are the keys ReadFrisketXForm searches for. A name changed on one side only
  // would go unnoticed, with the reader keeping its default.
  line += vCString(u"\tCommandID: FrisketXForm\tIdx: ") + ScriptUnsignedText(static_cast<uint32_t>(stencil->Idx)) +
          vCString(u"\tMode: ") + ModeText(stencil->Mode) + vCString(u"\tLoc: ") + Pair(stencil->Loc) +
          vCString(u"\tScale: ") + Real(stencil->Scale) + vCString(u"\tRot: ") + Real(stencil->Rot) +
          vCString(u"\tAspect: ") + Real(stencil->Aspect) + vCString(u"\tMirH: ") + ScriptYesNo(stencil->MirH) +
          vCString(u"\tMirV: ") + ScriptYesNo(stencil->MirV) + vCString(u"\tInvert: ") +
          ScriptYesNo(stencil->Invert) + vCString(u"\tLen: ") + Real(stencil->Len) + vCString(u"\tUnitA: ") +
          Signed(stencil->UnitA) + vCString(u"\tUnitB: ") + Signed(stencil->UnitB) + vCString(u"\tPin: ") +
          Pair(stencil->Pin);
  return WriteEventLine(line);
}

// ---- playback ----

namespace {

// The size factor scales and pins are played with.
float StencilSizeFactor(const ScriptPlaybackTransform& transform) { return GetPlaybackAdjustedScale(transform); }

// One factor for both axes, unlike a location, which goes through MapRecordedPoint. With a factor
// of 1.5 a pin at (10, 4) becomes (15, 6).
Vec2 Scaled(Vec2 point, float factor) { return Vec2{point.x * factor, point.y * factor}; }

// The recorded edge map grown by the playback scale, plus one, to the
// nearest pixel; held to what a 32-bit size holds.
int32_t EdgeMapSide(int32_t recorded, float factor) {
  // Computed in double, as a float cannot hold every 32-bit integer. A side of 800 at scale 2
  // gives 1601.
  const double side = std::nearbyint(static_cast<double>(recorded) * static_cast<double>(factor) + 1.0);
  // The comparison with itself is false only for NaN. NaN and negative sizes become 0, and the
  // next line caps large ones, because converting a value out of range to an integer is undefined.
  if (!(side == side) || side < 0.0) return 0;
  return side > 2147483647.0 ? INT32_MAX : static_cast<int32_t>(side);
}

}  // namespace

// Collects the fields into a state already mapped to the painting played on, then either adds the
// stencil at once or, when an image is announced, parks the state until UseStencilImage has the
// bytes.
ResultCode CScriptManager::ReadFrisketLoaded(const vCString& text) {
  ScriptStencilState stencil;
  const float factor = StencilSizeFactor(transform);
  int32_t id = 0;
  if (FindKeyReadInteger(vCString(u"Idx:"), text, &id) != 0) stencil.id = static_cast<uint32_t>(id);
  (void)FindKeyReadIntegerValue(vCString(u"Type:"), text, &stencil.type);
  (void)FindKeyReadIntegerValue(vCString(u"Mode:"), text, &stencil.mode);
  // Mapping happens only for a field that was read. An absent Loc, Scale, Rot or Pin keeps the
  // state's default, neither scaled nor turned.
  if (FindKeyReadPoint(vCString(u"Loc:"), text, &stencil.location) != 0)
    stencil.location = MapRecordedPoint(transform, stencil.location);
  if (FindKeyReadNumber(vCString(u"Scale:"), text, &stencil.scale) != 0) stencil.scale *= factor;
  // The placement's angle is added when a stencil is loaded: 0.5 played with an angle of 0.25
  // gives 0.75. ReadFrisketXForm takes its Rot unchanged.
  if (FindKeyReadNumber(vCString(u"Rot:"), text, &stencil.rotation) != 0) stencil.rotation += transform.angle;
  if (FindKeyReadPoint(vCString(u"Pin:"), text, &stencil.pin) != 0) stencil.pin = Scaled(stencil.pin, factor);
  // Only the two modes that use an edge need the map. Checking it before anything is added means a
  // failure here leaves no stencil behind.
  if (stencil.mode == kStencilMaskAndEdge || stencil.mode == kStencilEdge) {
    const ResultCode grown = EnsureEdgeMapForScript(EdgeMapSide(header.edgeMapWidth, CurrentPlaybackScale.width),
                                                    EdgeMapSide(header.edgeMapHeight, CurrentPlaybackScale.height));
    if (grown != kResultSuccess) return grown;
  }
  const int32_t at = FindFieldKey(vCString(u"Frisket Image:"), text);
  if (at < 0) return AddStencilForScript(stencil, nullptr);
  vCString rest = text.Mid(at, text.GetLength() - at);
  rest.TrimLeftSet(vCString(kLead));
  // The text after the key must start with a brace once blanks are trimmed. Otherwise the line is
  // refused before the pending state is touched.
  if (rest.IsEmpty() || rest[0] != u'{') return kResultBadParameter;
  // The lines of image bytes come later, so the state waits in the manager; its flag tells
  // UseStencilImage that there is something to finish.
  pending.stencil = stencil;
  pending.hasStencil = 1;
  (void)PushScope(vCString());
  BeginDataBlock(vCString(kFrisketImageBlock));
  return kResultSuccess;
}

// Finishes a load that ReadFrisketLoaded parked, using the bytes gathered since. Called without a
// parked stencil it refuses.
ResultCode CScriptManager::UseStencilImage() {
  if (pending.hasStencil == 0) return kResultBadParameter;
  // Cleared before the work starts, so one heading adds at most one stencil even if a later step
  // fails.
  pending.hasStencil = 0;
  vCMemFile image;
  // No bytes is not an error here: the write is skipped and an empty stream is passed on. After a
  // write the stream must be rewound, or the reader would start at its end.
  if (dataBytes.count > 0 && image.WriteRaw(dataBytes.data, dataBytes.count) != kResultSuccess)
    return kResultOutOfMemory;
  (void)image.Rewind();
  // The stream is a local and is gone when this returns, so the stencil manager may use it only
  // during the call.
  return AddStencilForScript(pending.stencil, &image);
}

ResultCode CScriptManager::ReadShowFrisket(const vCString& text) {
  int32_t id = 0;
  float visible = 1.0f;
  // A line without an id or without a Visible field changes nothing and still counts as success,
  // so playback goes on. The starting value of visible is therefore never applied.
  if (FindKeyReadIntegerValue(vCString(u"Idx:"), text, &id) == 0) return kResultSuccess;
  if (FindKeyReadExpression(vCString(u"Visible:"), text, &visible) == 0) return kResultSuccess;
  CFrisketWidget* stencil = FindStencilForScript(id);
  if (stencil == nullptr) return kResultSuccess;
  (void)ShowStencilForScript(stencil, visible != 0.0f ? 1 : 0);
  return kResultSuccess;
}

ResultCode CScriptManager::ReadDeleteFrisket(const vCString& text) {
  int32_t id = 0;
  // Must return here: going on without an id could not tell which stencil is meant, and a null
  // pointer below means all of them.
  if (FindKeyReadIntegerValue(vCString(u"Idx:"), text, &id) == 0) return kResultSuccess;
  CFrisketWidget* stencil = nullptr;
  if (id != -1) {
    stencil = FindStencilForScript(id);
    // An unknown id also yields null, the same value that -1 leaves in place. Without this return,
    // deleting a missing stencil would remove every stencil.
    if (stencil == nullptr) return kResultSuccess;
  }
  // No stencil named: the stencil manager removes every one, the last first.
  const int64_t param = ParamFromPointer(stencil);
  (void)SendToBackboneFlagged(kMessageDeleteStencil, this, ParamLow(param), ParamHigh(param));
  return kResultSuccess;
}

// Builds a complete state from the line and applies it to the stencil with that id. Fields missing
// from the line go in with the state's defaults, not with the stencil's present values.
ResultCode CScriptManager::ReadFrisketXForm(const vCString& text) {
  ScriptStencilState state;
  const float factor = StencilSizeFactor(transform);
  // Here -1 marks a missing id, so a line that says -1 is refused as well. In a delete event the
  // same number means every stencil.
  int32_t id = -1;
  // Shared by the three switches. Each one is taken over only when its own field was read, so a
  // value does not carry from one to the next.
  float flag = 0.0f;
  (void)FindKeyReadIntegerValue(vCString(u"Idx:"), text, &id);
  (void)FindKeyReadIntegerValue(vCString(u"Mode:"), text, &state.mode);
  if (FindKeyReadPoint(vCString(u"Loc:"), text, &state.location) != 0)
    state.location = MapRecordedPoint(transform, state.location);
  if (FindKeyReadNumber(vCString(u"Scale:"), text, &state.scale) != 0) state.scale *= factor;
  (void)FindKeyReadNumber(vCString(u"Rot:"), text, &state.rotation);
  (void)FindKeyReadNumber(vCString(u"Aspect:"), text, &state.aspect);
  if (FindKeyReadExpression(vCString(u"MirH:"), text, &flag) != 0) state.mirrorH = flag != 0.0f ? 1 : 0;
  if (FindKeyReadExpression(vCString(u"MirV:"), text, &flag) != 0) state.mirrorV = flag != 0.0f ? 1 : 0;
  if (FindKeyReadExpression(vCString(u"Invert:"), text, &flag) != 0) state.invert = flag != 0.0f ? 1 : 0;
  (void)FindKeyReadNumber(vCString(u"Len:"), text, &state.length);
  (void)FindKeyReadIntegerValue(vCString(u"UnitA:"), text, &state.unitA);
  (void)FindKeyReadIntegerValue(vCString(u"UnitB:"), text, &state.unitB);
  if (FindKeyReadPoint(vCString(u"Pin:"), text, &state.pin) != 0) state.pin = Scaled(state.pin, factor);
  // Runs before the id is checked, so when both would fail, the edge map's code is the one
  // returned.
  if (state.mode == kStencilMaskAndEdge || state.mode == kStencilEdge) {
    const ResultCode grown = EnsureEdgeMapForScript(EdgeMapSide(header.edgeMapWidth, CurrentPlaybackScale.width),
                                                    EdgeMapSide(header.edgeMapHeight, CurrentPlaybackScale.height));
    if (grown != kResultSuccess) return grown;
  }
  if (id == -1) return kResultBadParameter;
  state.id = static_cast<uint32_t>(id);
  CFrisketWidget* stencil = FindStencilForScript(id);
  // A stencil that no longer exists is passed over as a success, while a line without an id is an
  // error.
  if (stencil == nullptr) return kResultSuccess;
  return TransformStencilForScript(stencil, state);
}

// ---- the stencil manager's operations ----

ResultCode CScriptManager::AddStencilForScript(const ScriptStencilState& stencil, vCStream* image) {
  // Without a stencil manager a load fails, whereas showing, deleting or changing a stencil finds
  // nothing and succeeds.
  CTN3FrisketManager* stencils = GetStencilManager();
  if (stencils == nullptr) return kResultBadParameter;
  return stencils->AddStencilFromScript(static_cast<int32_t>(stencil.id), stencil.type, stencil.mode,
                                        stencil.location, stencil.scale, stencil.rotation, stencil.pin, image);
}

// Null stands for both no stencil manager and no such id; the three callers treat the two alike.
CFrisketWidget* CScriptManager::FindStencilForScript(int32_t id) {
  CTN3FrisketManager* stencils = GetStencilManager();
  return stencils != nullptr ? stencils->FindStencilById(id) : nullptr;
}

// The stencil must not be null, which ReadShowFrisket checks first. The state has to be recorded
// before ShowStencil changes it, or undo would keep the new one.
ResultCode CScriptManager::ShowStencilForScript(CFrisketWidget* stencil, int32_t visible) {
  // The front document's undo keeps the stencil as it was.
  const int64_t param = ParamFromPointer(stencil);
  (void)SendToBackboneFlagged(stencil_msg::kRecordState, stencil, ParamLow(param), ParamHigh(param));
  return stencil->ShowStencil(visible, 1, 1);
}

ResultCode CScriptManager::TransformStencilForScript(CFrisketWidget* stencil, const ScriptStencilState& state) {
  // A transform under way on the overlay ends first.
  (void)SendToBackboneFlagged(kMessageEndTransform, this, 1, 0);
  // The stencil is used without a null check, so the caller must have found it. The answer here
  // goes back to the playback as the event's result.
  return stencil->ApplyState(state.scale, state.mode, state.location, state.rotation, state.aspect, state.mirrorH,
                             state.mirrorV, state.invert, state.length, state.unitA, state.unitB, state.pin);
}

ResultCode CScriptManager::EnsureEdgeMapForScript(int32_t width, int32_t height) {
  // The stencils' edge map follows the view's size and is made on demand;
  // what a script needs is that it can be made.
  (void)width;
  (void)height;
  CTN3FrisketManager* stencils = GetStencilManager();
  // With no stencil manager or no canvas there is nothing to make a map for, and that must not
  // stop the script.
  if (stencils == nullptr || stencils->GetCurrentCanvas() == nullptr) return kResultSuccess;
  // Asking for the mask is what makes it. A null answer becomes kResultCreateFailed, and both
  // readers then return before they touch a stencil.
  return stencils->EdgeMask() != nullptr ? kResultSuccess : kResultCreateFailed;
}
