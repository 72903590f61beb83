// The fill tool's gradient and texture as a recording carries them: the
// gradient made current (its stops as a point list after the event line),
// the fill texture (its picture as a PNG block), and the line an
// interrupted fill leaves inside the fill tool's stroke block. Played back
// through the gradient manager and the fill texture, so that a replayed
// fill paints with what the recorded one painted with.
//
//   CurrentGradient     Name: "..."  Smooth  ColourPointCount  AlphaPointCount  Points: {
//                       \t\t(Type: k (name)\tRGB: (r, g, b)\tPos: p\tMid: m),
//                       \t\t(Alpha: a\tPos: p\tMid: m),\t(Alpha: ...)
//                           }    // End of Gradient point list.
//   CurrentFillTexture  Name: "..."  [Image: {  PNG bytes  }]
//   (in a stroke)       \tFill Interrupted Count: n\tRate: r
#include "app/document/script_file.h"
#include "app/document/script_manager.h"
#include "app/document/script_value_text.h"
#include "app/tools/gradient/gradient.h"
#include "framework/core/mem_file.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_format_dispatch.h"

namespace {

const char16_t* const kStopKindNames[3] = {u"User", u"Fore", u"Back"};
constexpr const char16_t* kGradientList = u"Gradient";
constexpr const char16_t* kFillTextureBlock = u"FillTexture Image";

vCString Real(float value) { return vCString(value); }

vCString ColourStopText(const CTNGradientPoint& stop) {
  const auto kind = static_cast<uint32_t>(stop.kind);
  const vCString name = kind < 3 ? vCString(kStopKindNames[kind]) : vCString();
  return vCString(u"\t(Type: ") + ScriptUnsignedText(kind) + vCString(u" (") + name + vCString(u")\tRGB: (") +
         Real(stop.red) + vCString(u", ") + Real(stop.green) + vCString(u", ") + Real(stop.blue) +
         vCString(u")\tPos: ") + Real(stop.location) + vCString(u"\tMid: ") + Real(stop.midpoint) + vCString(u")");
}

vCString OpacityStopText(const CTNAlphaPoint& stop) {
  return vCString(u"\t(Alpha: ") + Real(stop.opacity) + vCString(u"\tPos: ") + Real(stop.location) +
         vCString(u"\tMid: ") + Real(stop.midpoint) + vCString(u")");
}


}  // namespace

// ---- writing ----

ResultCode CScriptManager::WriteCurrentGradientEvent(const CTNGradient& gradient) {
  const int32_t colours = gradient.GetColourStopCount();
  const int32_t opacities = gradient.GetOpacityStopCount();
  vCString line;
  MakeEventPrefix(line);
  line += vCString(u"\tCommandID: CurrentGradient\tName: ") + QuoteScriptText(gradient.GetName()) +
          vCString(u"\tSmooth: ") + Real(gradient.GetSmoothness()) + vCString(u"\tColourPointCount: ") +
          vCString(static_cast<int>(colours)) + vCString(u"\tAlphaPointCount: ") +
          vCString(static_cast<int>(opacities)) + vCString(u"\tPoints: {");
  ResultCode code = WriteEventLine(line);
  for (int32_t i = 0; code == kResultSuccess && i < colours; ++i) {
    const CTNGradientPoint* stop = gradient.GetColourStopAt(i);
    if (stop == nullptr) continue;
    vCString item = vCString(u"\t") + ColourStopText(*stop);
    if (i < colours - 1 || opacities > 0) item += vCString(u",");
    code = WriteEventLine(item);
  }
  vCString pairLine(u"\t");
  for (int32_t j = 0; code == kResultSuccess && j < opacities; ++j) {
    const CTNAlphaPoint* stop = gradient.GetOpacityStopAt(j);
    if (stop != nullptr) pairLine += OpacityStopText(*stop);
    if (j < opacities - 1) pairLine += vCString(u",");
    if (j % 2 == 1) {
      code = WriteEventLine(pairLine);
      pairLine = vCString(u"\t");
    }
  }
  if (code == kResultSuccess && pairLine.GetLength() > 1) code = WriteEventLine(pairLine);
  if (code != kResultSuccess) return code;
  return WriteEventLine(vCString(u"    }    // End of Gradient point list."));
}

ResultCode CScriptManager::WriteCurrentFillTextureEvent(const vCString& name, CImage* image) {
  const int32_t withImage = image != nullptr && image->HasPixels() != 0 ? 1 : 0;
  vCMemFile png;
  const ResultCode encoded =
      withImage != 0 ? SaveImageToStream(&png, image, vCString(u"PNG"), nullptr) : kResultSuccess;
  vCString line;
  MakeEventPrefix(line);
  line += vCString(u"\tCommandID: CurrentFillTexture\tName: ") + QuoteScriptText(name);
  if (withImage != 0) line += vCString(u"\tImage: {");
  ResultCode code = WriteEventLine(line);
  if (code != kResultSuccess || withImage == 0) return code;
  // A picture that would not encode leaves its block empty, closed, so that
  // the rest of the script is read as it was written.
  if (encoded == kResultSuccess) code = WriteMemFileBinaryLines(&png);
  if (code == kResultSuccess) code = WriteEventLine(BinaryDataClosingLine(vCString(u"fill texture image")));
  return code != kResultSuccess ? code : encoded;
}

ResultCode CScriptManager::WriteFillInterruptLine(uint32_t count, float rate) {
  // The line belongs to the fill's stroke: outside one no reader takes it.
  if (IsStrokeBlockOpen() == 0) return kResultSuccess;
  return WriteScriptLine(vCString(u"\tFill Interrupted Count: ") + ScriptUnsignedText(count) + vCString(u"\tRate: ") +
                         Real(rate));
}

// ---- playback ----

ResultCode CScriptManager::ReadCurrentGradientEvent(const vCString& text) {
  delete pending.gradient;
  pending.gradient = new CTNGradient();
  pending.colourStopCount = 0;
  pending.opacityStopCount = 0;
  CTNGradient* gradient = pending.gradient;
  if (gradient == nullptr) return kResultCreateFailed;
  const int32_t nameAt = FindFieldKey(vCString(u"Name:"), text);
  vCString name;
  if (nameAt >= 0 && ReadStringField(&name, text, nameAt) == kResultSuccess) gradient->SetName(name);
  float smooth = 0.0f;
  if (FindKeyReadNumber(vCString(u"Smooth:"), text, &smooth) != 0)
    gradient->SetSmoothness(!(smooth >= 0.0f) ? 0.0f : smooth > 1.0f ? 1.0f : smooth);
  (void)FindKeyReadIntegerValue(vCString(u"ColourPointCount:"), text, &pending.colourStopCount);
  (void)FindKeyReadIntegerValue(vCString(u"AlphaPointCount:"), text, &pending.opacityStopCount);
  const int32_t opens = FindFieldBlock(vCString(u"Points:"), text);
  if (opens <= 0) return opens == 0 ? kResultSuccess : kResultBadParameter;
  dataName = vCString(kGradientList);
  const ResultCode pushed = PushScope(vCString());
  if (pushed != kResultSuccess) return pushed;
  block.kind = kBlockPointsArray;
  return kResultSuccess;
}

ResultCode CScriptManager::ReadCurrentFillTextureEvent(const vCString& text) {
  vCString name;
  const int32_t nameAt = FindFieldKey(vCString(u"Name:"), text);
  if (nameAt >= 0) (void)ReadStringField(&name, text, nameAt);
  const int32_t opens = FindFieldBlock(vCString(u"Image:"), text);
  if (opens < 0) return kResultBadParameter;
  if (opens == 0) {
    (void)GetScriptManagerServices()->SetFillTextureForScript(name, nullptr);
    return kResultSuccess;
  }
  pending.hasFillTexture = 1;
  pending.fillTextureName = name;
  return OpenEventDataBlock(vCString(kFillTextureBlock));
}

ResultCode CScriptManager::UseFillTextureImage(vCStream* picture) {
  if (pending.hasFillTexture == 0) return kResultBadParameter;
  pending.hasFillTexture = 0;
  // An empty block (a picture that would not encode) leaves the texture.
  if (picture->GetLength() == 0) return kResultSuccess;
  return GetScriptManagerServices()->SetFillTextureForScript(pending.fillTextureName, picture);
}
