// Effects described in a widget's data block: each chunk's fields are read in
// their stored order and applied through the effect's setters as soon as a
// value (or the pair it belongs to) is complete.

#include "framework/core/error_report.h"
#include "framework/core/stream.h"
#include "framework/ui/fill_effects.h"
#include "framework/ui/shadow_effects.h"
#include "framework/ui/widget.h"
#include "framework/ui/widget_resource.h"

namespace {

constexpr uint32_t Tag(const char (&t)[5]) { return MakeTypeTag(t); }

// The field texts of one chunk's layout.
struct ShapeTexts {
  const char16_t* layer;
  const char16_t* colour;
  const char16_t* radius;
  const char16_t* x_offset;
  const char16_t* y_offset;
  const char16_t* opacity;
  const char16_t* clip;
  const char16_t* overlay;
};

constexpr ShapeTexts kShadowTexts = {u"Shadow layer.",   u"Shadow colour.",  u"Shadow Radius.",
                                     u"Shadow XOff.",    u"Shadow YOff.",    u"Shadow Opacity.",
                                     u"Shadow Clip to Widget.", u"Shadow Overlay."};
constexpr ShapeTexts kGlowTexts = {u"Glow layer.", u"Glow colour.",   u"Glow Radius.",           u"Glow XOff.",
                                   u"Glow YOff.",  u"Glow Opacity.", u"Glow Clip to Widget.", u"Glow Overlay."};
constexpr ShapeTexts kCutoutTexts = {u"Cutout layer.", u"Cutout colour.",  u"Cutout Radius.", u"Cutout XOff.",
                                     u"Cutout YOff.",  u"Cutout Opacity.", nullptr,           u"Cutout Overlay."};

// Reads fail with the stream's own code, reported with the field's text.
class FieldReader {
 public:
  explicit FieldReader(vCStream* stream) : stream_(stream) {}

  bool U32(uint32_t& out, const char16_t* detail) { return Check(stream_->ReadUInt32(out), detail); }
  bool I32(int32_t& out, const char16_t* detail) {
    uint32_t value = 0;
    if (!U32(value, detail)) return false;
    out = static_cast<int32_t>(value);
    return true;
  }
  bool Float(float& out, const char16_t* detail) { return Check(stream_->ReadFloat(out), detail); }

 private:
  bool Check(ResultCode code, const char16_t* detail) {
    if (code == kResultSuccess) return true;
    ReportError(code, vCString(detail));
    return false;
  }

  vCStream* stream_;
};

struct Placement {
  uint32_t index = 0;
  uint32_t list = 0;
  const char16_t* layer_text = nullptr;
};

bool ReadShape(FieldReader& in, CWidgetEffectShadow& effect, const ShapeTexts& texts, Placement& place) {
  uint32_t colour = 0;
  uint32_t opacity = 0;
  uint32_t clip = 0;
  float radius = 0.0f;
  int32_t x = 0;
  int32_t y = 0;
  if (!in.U32(place.index, texts.layer) || !in.U32(colour, texts.colour)) return false;
  effect.SetColour(colour, 0);
  if (!in.Float(radius, texts.radius)) return false;
  effect.SetRadius(radius, 0);
  if (!in.I32(x, texts.x_offset) || !in.I32(y, texts.y_offset)) return false;
  effect.SetOffset(x, y, 0);
  if (!in.U32(opacity, texts.opacity)) return false;
  effect.SetOpacity(static_cast<int32_t>(opacity > 255 ? 255 : opacity), 0);
  if (!in.U32(clip, texts.clip)) return false;
  if (clip <= 2) {
    effect.SetClip(clip == 1 ? 1 : 0, 0);
    effect.SetKnockOut(clip == 2 ? 1 : 0, 0);
  }
  return in.U32(place.list, texts.overlay);
}

bool ReadCutout(FieldReader& in, CWidgetEffectCutout& effect, Placement& place) {
  const ShapeTexts& texts = kCutoutTexts;
  uint32_t colour = 0;
  uint32_t opacity = 0;
  float radius = 0.0f;
  int32_t x = 0;
  int32_t y = 0;
  if (!in.U32(place.index, texts.layer) || !in.U32(colour, texts.colour)) return false;
  effect.SetColour(colour, 0);
  if (!in.Float(radius, texts.radius)) return false;
  effect.SetRadius(radius, 0);
  if (!in.I32(x, texts.x_offset) || !in.I32(y, texts.y_offset)) return false;
  effect.SetOffset(x, y, 0);
  if (!in.U32(opacity, texts.opacity)) return false;
  effect.SetOpacity(static_cast<int32_t>(opacity > 255 ? 255 : opacity), 0);
  return in.U32(place.list, texts.overlay);
}

bool ReadGradient(FieldReader& in, CWidgetEffectGradient& effect, Placement& place) {
  float angle = 0.0f;
  float cx = 0.0f;
  float cy = 0.0f;
  uint32_t blend = 0;
  uint32_t type = 0;
  uint32_t count = 0;
  uint32_t opacity = 0;
  if (!in.U32(place.index, u"Gradient layer.")) return false;
  if (!in.Float(angle, u"Gradient Effect angle.")) return false;
  effect.SetAngle(angle, 0);
  if (!in.U32(blend, u"Gradient Effect blend.")) return false;
  effect.SetBlend(static_cast<int32_t>(blend), 0);
  if (!in.U32(type, u"Gradient Effect type.")) return false;
  effect.SetType(static_cast<int32_t>(type), 0);
  if (!in.Float(cx, u"Gradient Effect centre x.")) return false;
  effect.SetCentreX(cx, 0);
  if (!in.Float(cy, u"Gradient Effect centre y.")) return false;
  effect.SetCentreY(cy, 0);
  if (!in.U32(count, u"Gradient Effect Num Points.")) return false;
  // The count is not trusted: each point is read and added on its own, so a
  // stored count beyond the data ends at the first failed read.
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t colour = 0;
    float location = 0.0f;
    if (!in.U32(colour, u"Gradient Effect Point colour.")) return false;
    if (!in.Float(location, u"Gradient Effect Point loc.")) return false;
    effect.GetGradient().AddPoint(colour, location);
  }
  if (!in.U32(opacity, u"Gradient Opacity.")) return false;
  effect.SetOpacity(static_cast<int32_t>(opacity > 255 ? 255 : opacity), 0);
  return in.U32(place.list, u"Gradient Overlay.");
}

uint32_t EdgePattern(uint32_t style) {
  switch (style) {
    case 1:
      return 0x55555555;
    case 2:
      return 0xCCCCCCCC;
    case 3:
      return 0xF0F0F0F0;
    case 4:
      return 0xFCCCFCCC;
    default:
      return 0xFFFFFFFF;
  }
}

bool ReadBorder(FieldReader& in, CWidgetEffectBorder& effect, Placement& place) {
  if (!in.U32(place.index, u"Border layer.")) return false;
  struct Edge {
    int32_t mask;
    const char16_t* colour_text;
    const char16_t* active_text;
  };
  // Stored order: top, left, right, bottom.
  const Edge edges[4] = {
      {CWidgetEffectBorder::kEdgeTop, u"Border top colour.", u"Border top edge active."},
      {CWidgetEffectBorder::kEdgeLeft, u"Border left colour.", u"Border left edge active."},
      {CWidgetEffectBorder::kEdgeRight, u"Border right colour.", u"Border right edge active."},
      {CWidgetEffectBorder::kEdgeBottom, u"Border bottom colour.", u"Border bottom edge active."},
  };
  for (const Edge& edge : edges) {
    uint32_t colour = 0;
    if (!in.U32(colour, edge.colour_text)) return false;
    effect.SetEdgeColours(edge.mask, colour, 0);
  }
  int32_t active = 0;
  for (const Edge& edge : edges) {
    uint32_t value = 0;
    if (!in.U32(value, edge.active_text)) return false;
    if (value == 1) active |= edge.mask;
  }
  uint32_t style = 0;
  if (!in.U32(style, u"Border edge style.")) return false;
  effect.SetEdgePatterns(active, EdgePattern(style), 0);
  float width = 0.0f;
  if (!in.Float(width, u"Border Width.")) return false;
  effect.SetWidth(width, 0);
  uint32_t opacity = 0;
  if (!in.U32(opacity, u"Border Opacity.")) return false;
  effect.SetOpacity(static_cast<int32_t>(opacity > 255 ? 255 : opacity), 0);
  return in.U32(place.list, u"Border Overlay.");
}

}  // namespace

CWidgetEffectBase* ParseWidgetEffect(uint32_t tag, CWidget* owner, vCStream* stream) {
  CWidgetEffectBase* effect = nullptr;
  const char16_t* name = nullptr;
  const char16_t* layer_text = nullptr;
  switch (tag) {
    case Tag("glow"):
      effect = new CWidgetEffectGlow;
      name = u"Widget Glow effect.";
      layer_text = kGlowTexts.layer;
      break;
    case Tag("ctot"):
      effect = new CWidgetEffectCutout;
      name = u"Widget cutout effect.";
      layer_text = kCutoutTexts.layer;
      break;
    case Tag("brde"):
      effect = new CWidgetEffectBorder;
      name = u"Widget border effect.";
      layer_text = u"Border layer.";
      break;
    case Tag("grdf"):
      effect = new CWidgetEffectGradient;
      name = u"Widget gradient effect.";
      layer_text = u"Gradient layer.";
      break;
    case Tag("shad"):
      effect = new CWidgetEffectShadow;
      name = u"Widget shadow effect.";
      layer_text = kShadowTexts.layer;
      break;
    case Tag("txtr"):
      effect = new CWidgetEffectTexture;
      name = u"Widget texture effect.";
      break;
    default:
      ReportError(kResultCreateFailed, vCString(u"Unrecognised type in widget constructor."));
      return nullptr;
  }
  if (effect == nullptr) {
    ReportError(kResultCreateFailed, vCString(name));
    return nullptr;
  }

  Placement place;
  if (stream != nullptr && tag != Tag("txtr")) {
    FieldReader in(stream);
    bool read = false;
    switch (tag) {
      case Tag("shad"):
        read = ReadShape(in, *static_cast<CWidgetEffectShadow*>(effect), kShadowTexts, place);
        break;
      case Tag("glow"):
        read = ReadShape(in, *static_cast<CWidgetEffectShadow*>(effect), kGlowTexts, place);
        break;
      case Tag("ctot"):
        read = ReadCutout(in, *static_cast<CWidgetEffectCutout*>(effect), place);
        break;
      case Tag("grdf"):
        read = ReadGradient(in, *static_cast<CWidgetEffectGradient*>(effect), place);
        break;
      default:
        read = ReadBorder(in, *static_cast<CWidgetEffectBorder*>(effect), place);
        break;
    }
    if (!read) {
      delete effect;
      return nullptr;
    }
  }
  if (owner == nullptr) return effect;

  // A list has four places; a stored index past them would land on another
  // list's slot.
  if (place.index >= static_cast<uint32_t>(kEffectsPerList)) {
    ReportError(kResultBadParameter, vCString(layer_text != nullptr ? layer_text : name));
    delete effect;
    return nullptr;
  }
  const int32_t index = static_cast<int32_t>(place.index);
  ResultCode code = kResultSuccess;
  if (place.list == 0) {
    code = owner->SetEffect0(effect, index, 0);
  } else if (place.list == 1) {
    code = owner->SetEffect2(effect, index, 0);
  } else {
    code = owner->SetEffect1(effect, index, 0);
  }
  if (code != kResultSuccess) {
    ReportError(code, vCString(u"Shadow add to parent failed."));
    // The widget keeps an effect it stored even when its update failed.
    if (place.list == 0 ? owner->GetEffect0(index) == effect
                        : (place.list == 1 ? owner->GetEffect2(index) == effect : owner->GetEffect1(index) == effect)) {
      if (place.list == 0) {
        owner->DeleteEffect0(index);
      } else if (place.list == 1) {
        owner->DeleteEffect2(index);
      } else {
        owner->DeleteEffect1(index);
      }
    } else {
      delete effect;
    }
    return nullptr;
  }
  return effect;
}
