/*
 * Gives the fill tools one place to reach gradients, textures, the canvas's script, file locations
 * and popup menus. Each call looks up the manager it needs, and when there is none it mostly
 * answers with a neutral value or success instead of failing. Resetting the gradient and loading a
 * texture go out as messages rather than direct changes, so that others learn of them. Popup
 * choices return through relay_, which hands them on to the target of the latest menu.
 */
#include "app/ui/fill_tool_services.h"

#include "app/core/backbone.h"
#include "app/core/kdw_app.h"
#include "app/core/texture_fill.h"
#include "app/canvas/canvas.h"
#include "app/document/document.h"
#include "app/document/script_manager.h"
#include "app/document/gradient_manager.h"
#include "app/ui/file_location_manager.h"
#include "app/ui/menu_manager.h"
#include "app/ui/panes/pane.h"
#include "app/ui/ui_manager.h"
#include "app/ui/ui_setup_records.h"
#include "framework/core/colour_record.h"
#include "framework/core/path.h"
#include "framework/imaging/image.h"

// Either manager may be null, and is then looked up through the application on each call. The
// destructor deletes neither, so a manager passed in must outlive this object.
CTN3FillToolServices::CTN3FillToolServices(CTextureFillManager* textures, CGradientManager* gradients)
    : textures_(textures), gradients_(gradients) {
  SetFillToolServices(this);
}

CTN3FillToolServices::~CTN3FillToolServices() {
  // A newer object may have registered itself since, and its registration must stay.
  if (GetFillToolServices() == this) SetFillToolServices(nullptr);
  if (CTN3UIManager* ui = GetAppUIManager()) {
    // relay_ is part of this object, so a menu manager still holding its address would call into
    // freed memory.
    if (CTN3MenuManager* menus = ui->GetMenuManager()) menus->ForgetTarget(&relay_);
  }
}

// A manager given to the constructor wins over the backbone's. The result is null while the
// application or its backbone does not exist, so callers have to test it.
CTextureFillManager* CTN3FillToolServices::Textures() const {
  if (textures_ != nullptr) return textures_;
  CKDWApp* app = GetKDWApp();
  CKDWBackbone* backbone = app != nullptr ? app->GetBackbone() : nullptr;
  return backbone != nullptr ? &backbone->GetTextureFillManager() : nullptr;
}

CGradientManager* CTN3FillToolServices::Gradients() const {
  if (gradients_ != nullptr) return gradients_;
  CKDWApp* app = GetKDWApp();
  CKDWBackbone* backbone = app != nullptr ? app->GetBackbone() : nullptr;
  return backbone != nullptr ? &backbone->GetGradientManager() : nullptr;
}

// ---- the canvas's script ----

namespace {

CScriptManager* ScriptOf(CCanvas* canvas) {
  return canvas != nullptr && canvas->document != nullptr ? canvas->document->scriptManager : nullptr;
}

}  // namespace

ResultCode CTN3FillToolServices::WriteFillInterrupted(CCanvas* canvas, int32_t count, float rate) {
  CScriptManager* script = ScriptOf(canvas);
  // A negative count is left out because the cast below would turn -1 into 4294967295. Not
  // recording is no error either.
  if (script == nullptr || script->GetState() != kScriptRecording || count < 0) return kResultSuccess;
  return script->WriteFillInterruptLine(static_cast<uint32_t>(count), rate);
}

FillInterruption CTN3FillToolServices::GetFillInterruption(CCanvas* canvas) {
  FillInterruption recorded;
  CScriptManager* script = ScriptOf(canvas);
  // Unless a script is playing, the caller gets a default FillInterruption.
  if (script == nullptr || script->GetState() != kScriptPlaying) return recorded;
  // A count past what 32 bits hold stops no fill.
  const uint32_t count = script->stroke.fillInterruptedCount;
  // 2147483647 passes unchanged and 2147483648 becomes 0, where a plain cast would turn it
  // negative. The rate is handed over in both cases.
  recorded.count = count > static_cast<uint32_t>(INT32_MAX) ? 0 : static_cast<int32_t>(count);
  recorded.rate = script->stroke.rate;
  return recorded;
}

// ---- the current gradient ----

void* CTN3FillToolServices::GetCurrentGradient() {
  CGradientManager* gradients = Gradients();
  // Points at the manager's own gradient, not at a copy, so the caller must not free it.
  return gradients != nullptr ? &gradients->GetCurrentGradient() : nullptr;
}

// Returns 1 once all four channels are filled in. On 0, out has not been touched.
int32_t CTN3FillToolServices::GradientColourAt(float t, int32_t reverse, ColourRecord* out) {
  CGradientManager* gradients = Gradients();
  if (gradients == nullptr || out == nullptr) return 0;
  const GradientColour colour = gradients->GetCurrentGradient().Evaluate(t, reverse);
  out->red = colour.red;
  out->green = colour.green;
  out->blue = colour.blue;
  out->alpha = colour.opacity;
  return 1;
}

float CTN3FillToolServices::GetGradientParameter() {
  CGradientManager* gradients = Gradients();
  return gradients != nullptr ? gradients->GetCurrentGradient().GetSmoothness() : 1.0f;
}

void CTN3FillToolServices::SetGradientParameter(float value) {
  if (CGradientManager* gradients = Gradients()) gradients->GetCurrentGradient().SetSmoothness(value);
}

void CTN3FillToolServices::ResetCurrentGradient() {
  CGradientManager* gradients = Gradients();
  if (gradients == nullptr) return;
  // The manager's road, so that whoever follows the gradient hears of it.
  CTNGradient fresh;
  // The message carries the address of this pointer, split into two halves. Both locals end with
  // this method, so the receiver cannot keep either address.
  CTNGradient* chosen = &fresh;
  const int64_t param = ParamFromPointer(&chosen);
  (void)gradients->HandleMessage(gradient_msg::kCurrentGradient, &relay_, ParamLow(param), ParamHigh(param), 1);
}

ResultCode CTN3FillToolServices::WriteCurrentGradientChunk(vCStream* stream) {
  CGradientManager* gradients = Gradients();
  // A null stream counts as nothing to write here, whereas ReadCurrentGradient refuses it as a bad
  // parameter.
  return gradients != nullptr && stream != nullptr ? gradients->WriteCurrentGradient(stream) : kResultSuccess;
}

ResultCode CTN3FillToolServices::ReadCurrentGradient(vCStream* stream, int64_t size) {
  CGradientManager* gradients = Gradients();
  if (stream == nullptr) return kResultBadParameter;
  return gradients != nullptr ? gradients->ReadCurrentGradient(stream, size) : kResultSuccess;
}

// ---- the fill texture ----

CImage* CTN3FillToolServices::GetFillTexture() {
  CTextureFillManager* textures = Textures();
  CImage* image = textures != nullptr ? textures->GetTexture().image : nullptr;
  // A picture that did not decode leaves an image without pixels behind.
  return image != nullptr && image->HasPixels() != 0 ? image : nullptr;
}

CImageBase* CTN3FillToolServices::GetFillTextureLevel(double scale) {
  CTextureFillManager* textures = Textures();
  return textures != nullptr ? textures->GetPyramid().GetLevelForScale(scale) : nullptr;
}

ResultCode CTN3FillToolServices::LoadFillTexture(vCStream* file, const vCString& name) {
  TextureFillTexture record;
  ClearTextureChoice(&record);
  // Loads into a local record first, so a file that cannot be read returns early and the current
  // texture stays as it was.
  const ResultCode loaded = record.Load(file);
  if (loaded != kResultSuccess) return loaded;
  // Set only after loading, so that nothing Load does to the record can replace the caller's name.
  record.name = name;
  // The backbone's road, so that whoever follows the texture hears of it.
  TextureFillTexture* chosen = &record;
  const int64_t param = ParamFromPointer(&chosen);
  return relay_.SendToBackboneFlagged(kMessageTextureChoice, &relay_, ParamLow(param), ParamHigh(param));
}

ResultCode CTN3FillToolServices::WriteFillTextureChunk(vCStream* stream) {
  CTextureFillManager* textures = Textures();
  if (textures == nullptr || stream == nullptr) return kResultSuccess;
  const TextureFillTexture& texture = textures->GetTexture();
  // Only a texture with neither image nor name is skipped; one that has just a name is still
  // written.
  if (texture.image == nullptr && texture.name.IsEmpty()) return kResultSuccess;
  return textures->WriteTexture(*stream);
}

ResultCode CTN3FillToolServices::ReadFillTexture(vCStream* stream, int64_t size) {
  CTextureFillManager* textures = Textures();
  if (stream == nullptr) return kResultBadParameter;
  // Without a manager the chunk is only passed over by the caller.
  return textures != nullptr ? textures->ReadTexture(*stream, size) : kResultSuccess;
}

// ---- the UI manager ----

ResultCode CTN3FillToolServices::ResolveFileLocation(uint32_t location, int32_t /*ask*/, vCFRef* out) {
  CTN3UIManager* ui = GetAppUIManager();
  CTN3FileLocationManager* locations = ui != nullptr ? ui->GetFileLocationManager() : nullptr;
  if (locations == nullptr || out == nullptr) return kResultBadParameter;
  FileLocationRequest request;
  request.locationId = static_cast<FileLocationId>(location);
  // This route always asks for a file to open. Other results pass through unchanged, such as
  // kResultHandled when the user cancels.
  request.mode = file_location::kOpen;
  request.path = out;
  return locations->ResolveFileLocation(request);
}

ResultCode CTN3FillToolServices::ShowPopupMenu(CTextList* items, int32_t menuId, vCCmdTarget* target) {
  CTN3UIManager* ui = GetAppUIManager();
  CTN3MenuManager* menus = ui != nullptr ? ui->GetMenuManager() : nullptr;
  if (menus == nullptr || items == nullptr || target == nullptr) return kResultSuccess;
  // Must be set before the menu is shown, because the choice comes back through relay_. There is
  // only one relay, so a second menu replaces the target and id of the first.
  relay_.target = target;
  relay_.menuId = menuId;
  CTN3MenuInfo info;
  info.menu_list = items;
  info.menu_resource_id = menuId;
  return menus->ShowPopupMenu(&info, &relay_);
}

ResultCode CTN3FillToolServices::MenuRelay::HandleMessage(uint32_t message, vCCmdTarget* /*sender*/, int32_t low,
                                                          int32_t /*high*/, int32_t set) {
  if (message != pane_msg::kMenuChoice || target == nullptr) return kResultSuccess;
  // Rearranges the parameters: the menu id becomes low and the choice moves to high. Choice 4 from
  // menu 300 reaches the target as low 300 and high 4, so one target can tell several menus apart.
  return target->HandleMessage(message, nullptr, menuId, low, set);
}
