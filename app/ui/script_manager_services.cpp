/*
 * Carries out what a script asks of the program: choosing files, running recorded commands, moving
 * images in and out, and reading or setting the fill texture. The constructor registers the object
 * as the script manager's services and the destructor withdraws it. The object keeps no state of
 * its own here: its methods look up the UI manager, main window or backbone at each call and pass
 * the work on. Recorded commands are the exception in that they are first checked against the
 * tables below.
 */
#include "app/ui/script_manager_services.h"

#include "app/core/backbone.h"
#include "app/core/kdw_app.h"
#include "app/core/texture_fill.h"
#include "app/tools/painting/fill/fill_services.h"
#include "app/ui/command_table.h"
#include "app/ui/file_location_manager.h"
#include "framework/core/folder_ref.h"
#include "framework/ui/app_base.h"
#include "framework/ui/window_base.h"
#include "framework/ui/backdrop.h"
#include "app/ui/panes/pane.h"
#include "app/ui/ui_manager.h"

CTN3ScriptManagerServices::CTN3ScriptManagerServices() { SetScriptManagerServices(this); }

CTN3ScriptManagerServices::~CTN3ScriptManagerServices() {
  // Withdraws only its own registration: if another services object has been set since, that one
  // stays in place.
  if (GetScriptManagerServices() == this) SetScriptManagerServices(nullptr);
}

ResultCode CTN3ScriptManagerServices::ChooseScriptFile(int32_t save, const vCString& proposedName, vCFRef* out) {
  CTN3UIManager* ui = GetAppUIManager();
  CTN3FileLocationManager* locations = ui != nullptr ? ui->GetFileLocationManager() : nullptr;
  if (locations == nullptr || out == nullptr) return kResultBadParameter;
  FileLocationRequest request;
  request.locationId = file_location::kScripts;
  // Any non-zero save asks for a place to write; the choice comes back through request.path, which
  // is the caller's own reference.
  request.mode = save != 0 ? file_location::kSave : file_location::kOpen;
  request.path = out;
  request.proposedName = proposedName;
  return locations->ResolveFileLocation(request);
}

uint32_t CTN3ScriptManagerServices::FindCommandByName(const vCString& name) { return FindCommandIdByName(name); }

int32_t CTN3ScriptManagerServices::ToolOfCommand(uint32_t id) {
  const uint32_t tool = CommandToToolId(static_cast<CommandId>(id));
  // The unsigned "no command" value becomes -1, so a caller can test for a command without a tool
  // by sign.
  return tool == kNoCommand ? -1 : static_cast<int32_t>(tool);
}

namespace {

// How the parameter handler takes each command's value, as the recorder
// writes it: by value (the types "int32", "uint32", "Pixel", "ToolID"), or
// the address of a float, of a flag, or of a layer record.
enum class RecordedParameter { kInteger, kReal, kFlag, kLayerTwoOp, kLayerProp };

// Ties a command to the one form of parameter its handler reads. The form matters because a
// handler that expects an address would otherwise take a plain number for one.
struct RecordedCommand {
  CommandId id;
  RecordedParameter parameter;
};

// A command with a parameter runs only if it has a row here. The search stops at the first row
// with the id, so an id must not appear twice; the order of the rows does not matter.
constexpr RecordedCommand kRecordedCommands[] = {
    {0xB2DFA19Fu, RecordedParameter::kInteger},    {0xB2DFA1A0u, RecordedParameter::kInteger},
    {0xB2DFA1A1u, RecordedParameter::kInteger},    {0xB2DFA1A2u, RecordedParameter::kInteger},
    {0xB2DFA1A3u, RecordedParameter::kInteger},    {0xB2DFA1A6u, RecordedParameter::kInteger},
    {0xB2DFA1A7u, RecordedParameter::kInteger},    {0xB2DFA1A8u, RecordedParameter::kInteger},
    {0xB2DFA1A9u, RecordedParameter::kInteger},    {0xB2DFA1AAu, RecordedParameter::kLayerTwoOp},
    {0xB2DFA1ACu, RecordedParameter::kInteger},    {0xB2DFA1AFu, RecordedParameter::kLayerProp},
    {0xB2DFA1B0u, RecordedParameter::kLayerProp},  {0xB2DFA1B1u, RecordedParameter::kInteger},
    {0xB2DFA1B2u, RecordedParameter::kLayerTwoOp}, {0xB2DFA1B3u, RecordedParameter::kLayerTwoOp},
    {0xB2DFA1B4u, RecordedParameter::kLayerTwoOp}, {0xB2DFA1B5u, RecordedParameter::kLayerProp},
    {0xB2DFA1B6u, RecordedParameter::kLayerProp},  {0xB2DFA1B7u, RecordedParameter::kLayerProp},
    {0xB2DFA1BAu, RecordedParameter::kInteger},    {0xB2DFA1BBu, RecordedParameter::kReal},
    {0xB2DFA1BCu, RecordedParameter::kReal},       {0xB2DFA1BFu, RecordedParameter::kReal},
    {0xB2DFA1C0u, RecordedParameter::kInteger},    {0xB2DFA1C1u, RecordedParameter::kFlag},
    {0xB2DFA1C8u, RecordedParameter::kFlag},       {0xB2DFA1CEu, RecordedParameter::kReal},
    {0xB2DFA1CFu, RecordedParameter::kReal},       {0xB2DFA1D2u, RecordedParameter::kInteger},
    {0xB2DFA1DAu, RecordedParameter::kInteger},    {0xB2DFA1DDu, RecordedParameter::kFlag},
    {0xB2DFA1E1u, RecordedParameter::kFlag},       {0xB2DFA1E2u, RecordedParameter::kFlag},
    {0xB2DFA1E3u, RecordedParameter::kInteger},    {0xB2DFA1E4u, RecordedParameter::kReal},
    {0xB2DFA1E5u, RecordedParameter::kFlag},       {0xB2DFA1E8u, RecordedParameter::kInteger},
};

// The plain commands a played script does not run.
constexpr CommandId kNeverReplayed[] = {
    0xB2DFA044u,  // "File Save": over the painting's own file, without a word
};

// The length is compared first, so a text shorter than the prefix never matches.
bool Begins(const vCString& text, const char16_t* prefix) {
  const vCString start(prefix);
  return text.GetLength() >= start.GetLength() && text.Left(start.GetLength()) == start;
}

// The parameter a type word brings, as the dispatch reads it; 0 for a
// record no recorded command takes.
bool ParameterOfType(const vCString& type, RecordedParameter* out) {
  // Integer and flag types match by their beginning, so "int32" passes as "int"; "uint32" needs
  // its own prefix because it does not begin with "int". The real and layer types must match as a
  // whole.
  if (Begins(type, u"int") || Begins(type, u"uint") || Begins(type, u"Pixel") || Begins(type, u"ToolID")) {
    *out = RecordedParameter::kInteger;
  } else if (Begins(type, u"flag") || Begins(type, u"Flag")) {
    *out = RecordedParameter::kFlag;
  } else if (type == u"real" || type == u"real64") {
    *out = RecordedParameter::kReal;
  } else if (type == u"LayerTwoOp") {
    *out = RecordedParameter::kLayerTwoOp;
  } else if (type == u"LayerProp") {
    *out = RecordedParameter::kLayerProp;
  } else {
    // The output is left unset here, so a caller may read it only after a true result.
    return false;
  }
  return true;
}

}  // namespace

ResultCode CTN3ScriptManagerServices::RunRecordedCommand(uint32_t id, const vCString& type, int32_t low,
                                                         int32_t high) {
  CTN3UIManager* ui = GetAppUIManager();
  if (ui == nullptr || id == kNoCommand) return kResultSuccess;
  const auto command = static_cast<CommandId>(id);
  // An empty type means a command without a parameter, which runs as a main command. The list of
  // commands never replayed is consulted on this path alone, and a command on it reports success
  // without running.
  if (type.IsEmpty()) {
    for (CommandId never : kNeverReplayed) {
      if (never == command) return kResultSuccess;
    }
    return ui->RunMainCommand(command, ui);
  }
  RecordedParameter given;
  if (!ParameterOfType(type, &given)) return kResultSuccess;
  for (const RecordedCommand& row : kRecordedCommands) {
    // The type the script gives must agree with the row. For example, 0xB2DFA1BB takes a real, so
    // with "int32" it is passed over and success is returned. On a match, low and high go on
    // unchanged as the two halves of the parameter.
    if (row.id == command) return row.parameter == given ? ui->RunToolCommand(command, low, high, ui) : kResultSuccess;
  }
  // A command without a row is passed over in the same way, also reporting success.
  return kResultSuccess;
}

void CTN3ScriptManagerServices::RefreshMainWindow() {
  // Does nothing while there is no main window or it has no backdrop.
  if (CWindowBase* window = GetMainWindow()) {
    if (CBackdrop* root = window->GetBackdrop()) (void)root->Refresh();
  }
}

ResultCode CTN3ScriptManagerServices::GetScriptsFolder(vCString* out) {
  if (out == nullptr) return kResultBadParameter;
  vCFolderRef folder{vCString()};
  const ResultCode found = GetContentFolder(file_location::kScripts, &folder, 0);
  // On failure the caller's string keeps what it held, since it is written only once the folder is
  // found.
  if (found != kResultSuccess) return found;
  *out = folder.GetPath();
  return kResultSuccess;
}

ResultCode CTN3ScriptManagerServices::ExportForScript(int32_t layerIndex, vCFRef* target, int32_t channels) {
  CTN3UIManager* ui = GetAppUIManager();
  if (ui == nullptr) return kResultHandled;
  // Index -1 stands for the whole image; target and channels play no part then and matter only for
  // a single layer.
  if (layerIndex == -1) return ui->ExportImage();
  return ui->ExportLayer(layerIndex, target, channels);
}

ResultCode CTN3ScriptManagerServices::ImportForScript(int32_t layerIndex, vCStream* image, const vCString& name) {
  CTN3UIManager* ui = GetAppUIManager();
  if (ui == nullptr) return kResultHandled;
  // Without a stream the UI manager's own import commands do the work: -1 imports a file, any
  // other index imports to a layer.
  if (image == nullptr) return layerIndex == -1 ? ui->ImportFile(ui, nullptr) : ui->ImportImageToLayer(nullptr);
  // With a stream both cases add an image layer, and the given name is used only for -1; otherwise
  // an empty name is passed.
  return ui->AddImageLayerFromStream(image, layerIndex == -1 ? name : vCString());
}

void CTN3ScriptManagerServices::ShowRecordControls() {
  constexpr int32_t kRecordControls = 129700;
  CTN3UIManager* ui = GetAppUIManager();
  if (ui == nullptr) return;
  CTN5Pane* controls = ui->GetPane(kRecordControls, ui, 1, nullptr);
  // Controls that are already on view are left as they are; Show is called only for a hidden pane.
  if (controls != nullptr && !controls->IsShown()) (void)controls->Show(1, 1, 0, 0, ui);
}

ResultCode CTN3ScriptManagerServices::CurrentFillTextureForScript(vCString* name, CImage** image) {
  CKDWApp* app = GetKDWApp();
  CKDWBackbone* backbone = app != nullptr ? app->GetBackbone() : nullptr;
  if (backbone == nullptr || name == nullptr || image == nullptr) return kResultHandled;
  // Held by reference, so only the name is assigned to the caller's string; the picture is handed
  // out as the pointer the texture holds, not as a copy of its pixels.
  const TextureFillTexture& texture = backbone->GetTextureFillManager().GetTexture();
  *name = texture.name;
  *image = texture.image;
  return kResultSuccess;
}

ResultCode CTN3ScriptManagerServices::SetFillTextureForScript(const vCString& name, vCStream* picture) {
  // Setting goes through the fill tool's services, whereas the getter above reads the backbone's
  // texture fill manager; note that the picture comes before the name here.
  return GetFillToolServices()->LoadFillTexture(picture, name);
}
