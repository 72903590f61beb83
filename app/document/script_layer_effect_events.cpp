// The layer effect event: the effects a painter changed on a layer, one
// list item a changed effect, the bevel with two more lines and its
// texture as PNG data.
//
//   LayerEffect  [Global Light Dir: a]  LayerIdx: i  Effects: {
//   		Type: n (name)  Visible  Opac  Radius  [Dist]  [Dir]  Colour  Blend: m (name)  [Global Dir]
//   				Style: s (name)  Contour  Depth  Soft  Colour2  Blend2: m (name)      (bevel)
//   				TexScale  TexOff: (x, y)  TexDepth  Tex Image: {  or  NoTex: YES   (bevel)
//   			    }    // End of emboss texture image binary data.
//       }    // End of changed layer effects list.
//
// Played, the items change a copy of the layer's effects, which the layer
// takes whole at the list's end, as one undo step. A line without "Type:"
// goes on with the effect of the line before it.
#include <algorithm>
#include <cmath>

#include "app/canvas/canvas.h"
#include "app/document/script_manager.h"
#include "app/document/script_value_text.h"
#include "app/layers/paint_layer.h"
#include "app/layers/layer_effect_manager.h"
#include "app/layers/layer_manager.h"
#include "framework/core/mem_file.h"
#include "framework/core/string_table.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/image_format_dispatch.h"

namespace {

using namespace script_msg;

// The item list and the texture data nested in it are both opened under this one name, so the two
// BeginListItemBlock calls must keep using the same text.
constexpr const char16_t* kEffectList = u"LayerEffect List";
const char16_t* const kLead = u"\t \n\r";

vCString Signed(int32_t value) { return vCString(static_cast<int>(value)); }
vCString Real(float value) { return vCString(value); }

// "0x0" and eight upper-case hexadecimal digits.
vCString Colour(uint32_t value) {
  // The digits go out from the highest four bits down: i = 0 shifts by 28, i = 7 by 0. 0xFF102030
  // becomes "0x0FF102030", eleven characters, and the twelfth place holds the terminator.
  static const char16_t kDigits[] = u"0123456789ABCDEF";
  char16_t text[12] = {u'0', u'x', u'0'};
  for (int32_t i = 0; i < 8; ++i) text[3 + i] = kDigits[(value >> (28 - 4 * i)) & 0xF];
  text[11] = 0;
  return vCString(text);
}

// Gives "7 (Multiply)". The number leads because playback reads only that; the name is there for
// the reader of the script. A mode outside the table is never used as an index and gives empty
// parentheses, as does a resource text that begins with "%%".
vCString BlendText(int32_t mode) {
  vCString name;
  if (mode >= 0 && mode < kLayerBlendModeCount) {
    GetResourceString(name, kLayerBlendModeNameIds[mode], 0);
    if (name.GetLength() >= 2 && name[0] == u'%' && name[1] == u'%') name.Free();
  }
  return Signed(mode) + vCString(u" (") + name + vCString(u")");
}

// The bevel texture's scale as scripts carry it: the slider's 0..0.5 as
// 0..1, its 0.5..1 as 1..10, never below 0.01; and back.
float TextureScaleOfSlider(float slider) {
  // The two halves meet at 1: a slider of 0.25 gives 0.5, 0.5 gives 1, and 0.75 gives 1 + 18 *
  // 0.25 = 5.5. The floor makes a slider of 0 come out as 0.01, which reads back as 0.005 and not
  // as 0.
  const float scale = slider <= 0.5f ? 2.0f * slider : 1.0f + 18.0f * (slider - 0.5f);
  return scale < 0.01f ? 0.01f : scale;
}
float SliderOfTextureScale(float scale) {
  // Only NaN differs from itself. It would pass through the clamp unchanged, so it is turned into
  // the slider's middle, a scale of 1, beforehand.
  if (!(scale == scale)) return 0.5f;
  scale = std::clamp(scale, 0.0f, 10.0f);
  return scale <= 1.0f ? scale / 2.0f : 0.5f + (scale - 1.0f) / 18.0f;
}

// A length in pixels read back: within 0..1000, then by the size factor.
int32_t ScaledPixels(float value, float factor) {
  if (!(value == value)) value = 0.0f;
  // The limit applies before the factor, so 1500 at a factor of 0.5 gives 500, not 750. The
  // product is a double, which lets the next line compare it with the largest int32_t before the
  // cast; casting a larger value would be undefined.
  const double scaled = std::nearbyint(static_cast<double>(std::clamp(value, 0.0f, 1000.0f)) * factor);
  return scaled > 2147483647.0 ? INT32_MAX : static_cast<int32_t>(scaled);
}

bool HasKey(const vCString& line, const char16_t* key) { return CScriptManager::FindFieldKey(vCString(key), line) >= 0; }

}  // namespace

ScriptLayerEffects::~ScriptLayerEffects() {
  // The copy owns its texture until ApplyLayerEffectsForScript hands it to the layer and clears
  // the pointer. A texture still here belongs to a list that was dropped or failed, and is
  // destroyed with it.
  if (texture != nullptr) texture->destroy(1);
}

// ---- writing ----

ResultCode CScriptManager::WriteLayerEffectEvent(CLayerEffectManager* effects, int32_t layerIndex,
                                                 int32_t includeGlobalLight) {
  if (effects == nullptr) return kResultBadParameter;
  // With no changed flag set the event is left out altogether, and that counts as success. The
  // flags are only read here, so a caller that writes twice without clearing them gets the same
  // effects again.
  int32_t any = 0;
  for (int32_t n = 0; n < kEffectKindCount; ++n) any |= effects->changed[n] != 0 ? 1 : 0;
  if (any == 0) return kResultSuccess;
  vCString line;
  MakeEventPrefix(line);
  line += vCString(u"\tCommandID: LayerEffect");
  if (includeGlobalLight != 0) {
    CLayerManagerCanvas* canvas = effects->GetCanvas();
    line += vCString(u"\tGlobal Light Dir: ") + Real(canvas != nullptr ? canvas->GetGlobalAngle() : 0.375f);
  }
  line += vCString(u"\tLayerIdx: ") + Signed(layerIndex) + vCString(u"\tEffects: {");
  ResultCode code = WriteEventLine(line);
  // The encoder's failure is kept apart from the failures of writing lines. A failed line stops
  // the loop and the closing lines, while a failed texture still lets the block and the list be
  // closed and is reported at the end.
  ResultCode encoded = kResultSuccess;
  // Effects go out in the order of their numbers, whatever order they were changed in. After a
  // failed line the continue statements below come back to this condition, which ends the loop.
  for (int32_t n = 0; n < kEffectKindCount && code == kResultSuccess; ++n) {
    if (effects->changed[n] == 0) continue;
    const LayerEffectEntry& entry = effects->GetEntry(n);
    vCString item = vCString(u"\t\tType: ") + Signed(n) + vCString(u" (") + GetLayerEffectTypeLabel(n) +
                    vCString(u")\tVisible: ") + ScriptYesNo(entry.enabled) + vCString(u"\tOpac: ") +
                    Real(entry.opacity) + vCString(u"\tRadius: ") + Signed(entry.size);
    if (n == kEffectDropShadow) item += vCString(u"\tDist: ") + Signed(entry.distance);
    if (n == kEffectDropShadow || n == kEffectBevel) item += vCString(u"\tDir: ") + Real(entry.angle);
    item += vCString(u"\tColour: ") + Colour(entry.colour) + vCString(u"\tBlend: ") + BlendText(entry.blendMode);
    if (n == kEffectDropShadow || n == kEffectBevel) item += vCString(u"\tGlobal Dir: ") + ScriptYesNo(entry.useGlobalAngle);
    code = WriteEventLine(item);
    if (code != kResultSuccess || n != kEffectBevel) continue;
    // The highlight's colour and blend mode are fields beside the array of entries, not part of
    // the bevel's own entry, so they are fetched from the whole set.
    const LayerEffectEntries& all = effects->GetEntries();
    code = WriteEventLine(vCString(u"\t\t\t\tStyle: ") + Signed(effects->bevelStyle) + vCString(u" (") +
                          GetBevelStyleLabel(effects->bevelStyle) + vCString(u")\tContour: ") +
                          Signed(effects->bevelTechnique) + vCString(u"\tDepth: ") + Real(effects->bevelDepth) +
                          vCString(u"\tSoft: ") + Signed(effects->bevelExtra) + vCString(u"\tColour2: ") +
                          Colour(all.highlightColour) + vCString(u"\tBlend2: ") + BlendText(all.highlightMode));
    if (code != kResultSuccess) continue;
    // The absence of a texture is written out, because on playback a bevel without any texture
    // line leaves the layer's texture as it is, while NoTex removes it.
    if (effects->texture == nullptr) {
      code = WriteEventLine(vCString(u"\t\t\t\tNoTex: YES"));
      continue;
    }
    vCMemFile png;
    encoded = SaveImageToStream(&png, effects->texture, vCString(u"PNG"), nullptr);
    code = WriteEventLine(vCString(u"\t\t\t\tTexScale: ") + Real(TextureScaleOfSlider(effects->textureScale)) +
                          vCString(u"\tTexOff: (") + Signed(effects->textureOffsetX) + vCString(u", ") +
                          Signed(effects->textureOffsetY) + vCString(u")\tTexDepth: ") +
                          Real(effects->textureDepth) + vCString(u"\tTex Image: {"));
    // A texture that would not encode leaves its block empty, closed, so
    // that the rest of the script is read as it was written.
    if (code == kResultSuccess && encoded == kResultSuccess) code = WriteMemFileBinaryLines(&png);
    if (code == kResultSuccess) code = WriteEventLine(vCString(u"\t\t\t    }    // End of emboss texture image binary data."));
  }
  if (code != kResultSuccess) return code;
  code = WriteEventLine(vCString(u"    }    // End of changed layer effects list."));
  // A line that could not be written counts before the encoder's result, which is returned only
  // when the script itself is complete.
  return code != kResultSuccess ? code : encoded;
}

// ---- playback ----

CLayer* CScriptManager::LayerForEffects(int32_t index, CCanvas** canvasOut) {
  CCanvas* canvas = nullptr;
  // The address of the local pointer travels in the message as two halves, for the receiver to
  // fill in. If nothing answers, canvas stays null and the callers treat that as a cancelled
  // event.
  const int64_t answer = ParamFromPointer(&canvas);
  (void)SendToBackbone(kCurrentCanvas, this, ParamLow(answer), ParamHigh(answer));
  *canvasOut = canvas;
  if (canvas == nullptr) return nullptr;
  CLayerManager* layers = canvas->GetLayerManager();
  // A negative index means the current layer. One past the end is held to the last layer, so a
  // script recorded on a painting with five layers, playing index 4 into one with two, reaches
  // index 1.
  CLayerBase* layer = index < 0 ? layers->GetCurrentLayer()
                                : layers->GetLayer(std::min(index, layers->GetLayerCount() - 1));
  // The cast gives null for a layer that is not a CLayer, so callers must check the result even
  // when a canvas was found.
  return dynamic_cast<CLayer*>(layer);
}

// Called once for each stage of the event. Mode 0 reads the opening line and makes the pending
// copy, 2 takes the collected texture bytes, 3 applies the copy at the list's end, and any other
// value reads an item line from text. Everything but mode 0 needs the copy that mode 0 made and
// fails without it.
ResultCode CScriptManager::ReadLayerEffectEvent(const vCString& text, int32_t mode) {
  if (mode == 0) {
    // Without a LayerIdx key the index stays -1, which LayerForEffects takes as the current layer.
    int32_t index = -1;
    (void)FindKeyReadIntegerValue(vCString(u"LayerIdx:"), text, &index);
    CCanvas* canvas = nullptr;
    CLayer* layer = LayerForEffects(index, &canvas);
    if (canvas == nullptr) return kResultCancelled;
    float light = 0.0f;
    // The light's direction goes straight to the canvas and not into the copy, so it is set even
    // if the rest of the line is then refused. NaN is ignored.
    if (FindKeyReadNumber(vCString(u"Global Light Dir:"), text, &light) != 0 && light == light)
      canvas->SetGlobalAngle(light);
    if (layer == nullptr) return kResultBadParameter;
    const int32_t at = FindFieldKey(vCString(u"Effects:"), text);
    if (at < 0) return kResultBadParameter;
    vCString rest = text.Mid(at, text.GetLength() - at);
    rest.TrimLeftSet(vCString(kLead));
    if (rest.IsEmpty() || rest[0] != u'{') return kResultBadParameter;
    // A list that broke off before its end leaves its copy behind. It is freed here, with any
    // texture it had decoded, before the new one is made.
    delete pending.effects;
    pending.effects = new ScriptLayerEffects();
    if (pending.effects == nullptr) return kResultOutOfMemory;
    ScriptLayerEffects& copy = *pending.effects;
    const CLayerEffectManager& effects = layer->effects;
    // The index is kept, not the layer's pointer: the layer is looked up again at the list's end,
    // so nothing dangles if layers change while the list is being read.
    copy.layerIndex = index;
    copy.entries = effects.GetEntries();
    // Copying the entries also copied their map pointers. Clearing them keeps the copy to plain
    // settings, with no pointer into the layer's own data.
    for (LayerEffectEntry& entry : copy.entries.entries) entry.map = nullptr;
    copy.bevelStyle = effects.bevelStyle;
    copy.bevelTechnique = effects.bevelTechnique;
    copy.bevelDepth = effects.bevelDepth;
    copy.bevelExtra = effects.bevelExtra;
    copy.textureScale = effects.textureScale;
    copy.textureOffset = Point{effects.textureOffsetX, effects.textureOffsetY};
    copy.textureDepth = effects.textureDepth;
    (void)PushScope(vCString());
    BeginListItemBlock(vCString(kEffectList), 0);
    return kResultSuccess;
  }
  if (pending.effects == nullptr) return kResultBadParameter;
  ScriptLayerEffects& copy = *pending.effects;
  if (mode == 2) {
    // The bytes carry no type of their own; they belong to the effect of the last item line, which
    // has to be the bevel.
    if (copy.effect != kEffectBevel) return kResultBadParameter;
    // An empty block is a texture that could not be written: the layer's
    // own stays.
    if (dataBytes.count == 0) return kResultSuccess;
    auto* image = new CImage8();
    if (image == nullptr) return kResultCreateFailed;
    vCMemFile bytes;
    ResultCode code = bytes.WriteRaw(dataBytes.data, dataBytes.count);
    // The PNG was just written into the memory file, so the position has to go back to its start
    // before the loader reads from it.
    if (code == kResultSuccess) code = bytes.Rewind();
    if (code == kResultSuccess) code = LoadImageFromStream(&bytes, image, nullptr);
    if (code != kResultSuccess) {
      image->destroy(1);
      return code;
    }
    // The old texture goes only once the new one has been decoded, so a damaged block leaves the
    // copy as it was. A second block in the same list replaces the first.
    if (copy.texture != nullptr) copy.texture->destroy(1);
    copy.texture = image;
    copy.textureChanged = 1;
    return kResultSuccess;
  }
  if (mode == 3) {
    CCanvas* canvas = nullptr;
    CLayer* layer = LayerForEffects(copy.layerIndex, &canvas);
    if (layer == nullptr) return kResultCancelled;
    const ResultCode applied = ApplyLayerEffectsForScript(layer, &copy);
    // The copy is freed whether or not the effects were applied. A texture the layer took is no
    // longer in it by now; one it did not take is destroyed here.
    delete pending.effects;
    pending.effects = nullptr;
    return applied;
  }

  // An item line.
  int32_t type = copy.effect;
  // The starting value is the effect of the line before, and copy.effect remembers the new one for
  // the lines and texture data that follow. Out of range numbers are held to the ends, so "Type:
  // 9" means 4.
  if (FindKeyReadIntegerValue(vCString(u"Type:"), text, &type) != 0) copy.effect = std::clamp(type, 0, 4);
  const int32_t n = copy.effect;
  LayerEffectEntry& entry = copy.entries.entries[n];
  const bool shadow = n == kEffectDropShadow || n == kEffectInnerShadow;
  const bool bevel = n == kEffectBevel;
  // Keys the effect does not have fail the line before any setting of the copy is touched. Both
  // shadows take Dist and Dir, the bevel takes Dir, and Global Dir is for the drop shadow and the
  // bevel alone.
  if (HasKey(text, u"Dist:") && !shadow) return kResultBadParameter;
  if (HasKey(text, u"Dir:") && !shadow && !bevel) return kResultBadParameter;
  if (HasKey(text, u"Global Dir:") && n != kEffectDropShadow && !bevel) return kResultBadParameter;
  const char16_t* const bevelKeys[] = {u"Contour:", u"Style:",   u"Depth:",   u"Soft:",  u"Colour2:",   u"Blend2:",
                                       u"TexScale:", u"TexOff:", u"TexDepth:", u"NoTex:", u"Tex Image:"};
  if (!bevel) {
    for (const char16_t* key : bevelKeys)
      if (HasKey(text, key)) return kResultBadParameter;
  }
  // Only Radius and Dist are multiplied by this. The bevel's softness and the texture's offset and
  // depth are taken as they are written.
  const float factor = GetPlaybackAdjustedScale(transform);
  float number = 0.0f;
  int32_t value = 0;
  if (FindKeyReadExpression(vCString(u"Visible:"), text, &number) != 0) entry.enabled = number != 0.0f ? 1 : 0;
  if (FindKeyReadNumber(vCString(u"Opac:"), text, &number) != 0 && number == number)
    entry.opacity = std::clamp(number, 0.0f, 1.0f);
  if (FindKeyReadNumber(vCString(u"Radius:"), text, &number) != 0) entry.size = ScaledPixels(number, factor);
  if (FindKeyReadNumber(vCString(u"Dist:"), text, &number) != 0) entry.distance = ScaledPixels(number, factor);
  if (FindKeyReadNumber(vCString(u"Dir:"), text, &number) != 0 && number == number)
    entry.angle = std::clamp(number, 0.0f, 1.0f);
  if (FindKeyReadExpression(vCString(u"Global Dir:"), text, &number) != 0) entry.useGlobalAngle = number != 0.0f ? 1 : 0;
  // Whatever alpha the script gives is replaced by full opacity: 0x000102030 is stored as
  // 0xFF102030.
  if (FindKeyReadInteger(vCString(u"Colour:"), text, &value) != 0)
    entry.colour = static_cast<uint32_t>(value) | 0xFF000000u;
  if (FindKeyReadIntegerValue(vCString(u"Blend:"), text, &value) != 0)
    entry.blendMode = std::clamp(value, 0, kLayerBlendModeCount - 1);
  if (!bevel) return kResultHandled;
  if (FindKeyReadIntegerValue(vCString(u"Style:"), text, &value) != 0) copy.bevelStyle = std::clamp(value, 0, 3);
  if (FindKeyReadIntegerValue(vCString(u"Contour:"), text, &value) != 0) copy.bevelTechnique = std::clamp(value, 0, 1);
  if (FindKeyReadNumber(vCString(u"Depth:"), text, &number) != 0 && number == number) copy.bevelDepth = number;
  if (FindKeyReadIntegerValue(vCString(u"Soft:"), text, &value) != 0) copy.bevelExtra = value;
  if (FindKeyReadInteger(vCString(u"Colour2:"), text, &value) != 0)
    copy.entries.highlightColour = static_cast<uint32_t>(value) | 0xFF000000u;
  if (FindKeyReadIntegerValue(vCString(u"Blend2:"), text, &value) != 0)
    copy.entries.highlightMode = std::clamp(value, 0, kLayerBlendModeCount - 1);
  if (FindKeyReadNumber(vCString(u"TexScale:"), text, &number) != 0) copy.textureScale = SliderOfTextureScale(number);
  Point offset;
  if (FindKeyReadIntPoint(vCString(u"TexOff:"), text, &offset) != 0) copy.textureOffset = offset;
  if (FindKeyReadNumber(vCString(u"TexDepth:"), text, &number) != 0 && number == number) copy.textureDepth = number;
  // A null texture together with textureChanged set tells the apply step to remove the layer's
  // texture. With the flag clear the layer keeps its own.
  if (FindKeyReadExpression(vCString(u"NoTex:"), text, &number) != 0 && number != 0.0f) {
    if (copy.texture != nullptr) copy.texture->destroy(1);
    copy.texture = nullptr;
    copy.textureChanged = 1;
  }
  // Looked for last, after the other keys of the line are in the copy, since the brace it expects
  // starts a nested block and the lines after it are image data until that block closes.
  const int32_t at = FindFieldKey(vCString(u"Tex Image:"), text);
  if (at >= 0) {
    vCString rest = text.Mid(at, text.GetLength() - at);
    rest.TrimLeftSet(vCString(kLead));
    if (rest.IsEmpty() || rest[0] != u'{') return kResultBadParameter;
    // The texture's data inside the list: the list keeps its name.
    (void)PushScope(vCString());
    BeginListItemBlock(vCString(kEffectList), 1);
  }
  return kResultHandled;
}

// Puts every setting of the copy through the layer's setters between BeginEdit and EndEdit,
// changed or not. The first failure is the one returned.
ResultCode CScriptManager::ApplyLayerEffectsForScript(CLayer* layer, ScriptLayerEffects* pendingEffects) {
  ScriptLayerEffects& copy = *pendingEffects;
  CLayerEffectManager& effects = layer->effects;
  ResultCode code = effects.BeginEdit();
  // Keeps the first failure only. The setter is an argument and has run before step is entered, so
  // a failure does not stop the later setters from being called.
  const auto step = [&code](ResultCode result) {
    if (code == kResultSuccess) code = result;
  };
  for (int32_t n = 0; n < kEffectKindCount; ++n) {
    const LayerEffectEntry& entry = copy.entries.entries[n];
    const bool shadow = n == kEffectDropShadow || n == kEffectInnerShadow;
    const bool angled = shadow || n == kEffectBevel;
    // Has to come before the angle, which is set only for an effect that does not follow the
    // global light.
    if (angled) step(effects.SetUseGlobalAngle(n, entry.useGlobalAngle));
    step(effects.SetOpacity(n, entry.opacity));
    step(effects.SetSize(n, entry.size));
    if (shadow) step(effects.SetDistance(n, entry.distance));
    // An effect that follows the global light keeps the canvas's direction.
    if (angled && entry.useGlobalAngle == 0) step(effects.SetAngle(n, entry.angle));
    step(effects.SetColour(n, entry.colour));
    step(effects.SetBlendMode(n, entry.blendMode));
    step(effects.SetEnabled(n, entry.enabled));
  }
  step(effects.SetBevelStyle(copy.bevelStyle));
  step(effects.SetBevelTechnique(copy.bevelTechnique));
  step(effects.SetBevelDepth(copy.bevelDepth));
  step(effects.SetBevelExtra(copy.bevelExtra));
  step(effects.SetHighlightColour(copy.entries.highlightColour));
  step(effects.SetHighlightMode(copy.entries.highlightMode));
  step(effects.SetTextureScale(copy.textureScale));
  effects.SetTextureOffset(copy.textureOffset.x, copy.textureOffset.y);
  step(effects.SetTextureDepth(copy.textureDepth));
  // After an earlier failure the texture is not handed over; it stays with the copy, whose
  // destructor frees it.
  if (copy.textureChanged != 0 && code == kResultSuccess) {
    // The layer takes the texture over.
    step(effects.SetTexture(copy.texture));
    copy.texture = nullptr;
  }
  // Runs after a failure too, so the edit opened above is closed on every path.
  const ResultCode ended = effects.EndEdit(1);
  return code != kResultSuccess ? code : ended;
}
