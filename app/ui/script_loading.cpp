#include "app/ui/script_loading.h"

#include "app/core/backbone.h"
#include "app/core/kdw_app.h"
#include "app/document/document.h"
#include "app/ui/file_location_manager.h"
#include "app/ui/ui_manager.h"
#include "framework/core/file_stream.h"
#include "framework/core/string_table.h"

namespace {

constexpr uint32_t kStringProductName = 100;
constexpr uint32_t kStringVersionText = 150172;

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// A text the string tables answer for a missing id or part.
bool IsMissing(const vCString& text) { return text.GetLength() >= 2 && text[0] == u'%' && text[1] == u'%'; }

// Read as a decimal number, above 1.0: a whole part above 1, or 1 with a
// fraction that is not all zeros. No locale, no rounding.
bool DecimalAboveOne(const vCString& text) {
  int32_t i = 0;
  while (i < text.GetLength() && (text[i] == u' ' || text[i] == u'\t')) ++i;
  if (i < text.GetLength() && text[i] == u'+') ++i;
  if (i >= text.GetLength() || !IsDigit(text[i])) return false;
  while (i < text.GetLength() && text[i] == u'0') ++i;
  int32_t whole_digits = 0;
  char16_t last_whole = u'0';
  while (i < text.GetLength() && IsDigit(text[i])) {
    last_whole = text[i];
    ++whole_digits;
    ++i;
  }
  if (whole_digits > 1 || (whole_digits == 1 && last_whole > u'1')) return true;
  if (whole_digits == 0 || i >= text.GetLength() || text[i] != u'.') return false;
  for (++i; i < text.GetLength() && IsDigit(text[i]); ++i) {
    if (text[i] != u'0') return true;
  }
  return false;
}

// The numbers of a dotted version from its first digit on; at most 8.
int32_t VersionNumbers(const vCString& text, int64_t numbers[8]) {
  int32_t count = 0;
  int32_t i = 0;
  while (i < text.GetLength() && !IsDigit(text[i])) ++i;
  while (i < text.GetLength() && count < 8) {
    if (!IsDigit(text[i])) break;
    int64_t value = 0;
    while (i < text.GetLength() && IsDigit(text[i])) {
      if (value < 1000000000) value = value * 10 + (text[i] - u'0');
      ++i;
    }
    numbers[count++] = value;
    if (i >= text.GetLength() || text[i] != u'.') break;
    ++i;
  }
  return count;
}

// Above when a number, from the left, is greater; missing numbers are 0.
bool VersionAbove(const vCString& version, const vCString& than) {
  int64_t a[8] = {};
  int64_t b[8] = {};
  const int32_t na = VersionNumbers(version, a);
  const int32_t nb = VersionNumbers(than, b);
  const int32_t n = na > nb ? na : nb;
  for (int32_t i = 0; i < n; ++i) {
    if (a[i] != b[i]) return a[i] > b[i];
  }
  return false;
}

}  // namespace

ScriptAge CompareScriptVersions(const vCString& format_version, const vCString& program_version,
                                const vCString& running_version) {
  if (DecimalAboveOne(format_version)) return ScriptAge::kNewerFormat;
  if (!program_version.IsEmpty() && VersionAbove(program_version, running_version)) return ScriptAge::kNewerProgram;
  return ScriptAge::kNotNewer;
}

vCString RunningProgramVersion() {
  vCString version;
  GetResourceString(version, kStringProductName, 1);
  if (!version.IsEmpty() && !IsMissing(version)) return version;
  GetResourceString(version, kStringVersionText, 0);
  return IsMissing(version) ? vCString() : version;
}

CTN3ScriptReader::~CTN3ScriptReader() {
  if (script_ != nullptr) script_->destroy(1);
}

ResultCode CTN3ScriptReader::OpenFile(CTN3UIManager* ui, const vCFRef& file) {
  vCFRef chosen;
  if (file.HasPath()) {
    chosen.SetPathText(file.GetPath());
  } else {
    if (ui == nullptr || ui->GetFileLocationManager() == nullptr) return kResultBadParameter;
    FileLocationRequest request;
    request.locationId = file_location::kScripts;
    request.mode = file_location::kOpen;
    request.path = &chosen;
    const ResultCode picked = ui->GetFileLocationManager()->ResolveFileLocation(request);
    if (picked != kResultSuccess) return picked;
  }
  // Its name is kept before the open, so that a failure can name it.
  KeepFile(chosen);
  {
    vCFile stream;
    const ResultCode opened = stream.Open(&chosen, kFileAccessRead);
    if (opened != kResultSuccess) return opened;
  }
  if (script_ != nullptr) script_->destroy(1);
  script_ = new CScriptManager();
  if (script_ == nullptr) return kResultCreateFailed;
  const ResultCode read = script_->LoadScript(&chosen);
  // A header the manager could not read it reported itself, naming the file.
  if (read == kResultCancelled) return kResultHandled;
  return read;
}

int32_t CTN3ScriptReader::NeedsConfirmation() const {
  return script_ != nullptr && script_->header.featureFlags != 0 ? 1 : 0;
}

vCString CTN3ScriptReader::GetFormatVersion() const { return script_ != nullptr ? script_->header.scriptVersion : vCString(); }

vCString CTN3ScriptReader::GetProgramVersion() const {
  if (script_ == nullptr) return vCString();
  // A recording writes the program's name as its "version" and the number
  // as its build.
  return !script_->header.build.IsEmpty() ? script_->header.build : script_->header.version;
}

CScriptManager* CTN3ScriptReader::TakeScript() {
  CScriptManager* script = script_;
  script_ = nullptr;
  return script;
}

ResultCode CTN3ScriptReader::StartPlayback(CTN3UIManager* ui) {
  (void)ui;
  CKDWApp* app = GetKDWApp();
  CDocument* front =
      app != nullptr && app->GetBackbone() != nullptr ? app->GetBackbone()->GetDocumentManager().GetFrontDocument() : nullptr;
  if (front == nullptr || script_ == nullptr) return kResultSuccess;
  CScriptManager* script = TakeScript();
  front->SetScriptManager(script);
  if (app != nullptr) {
    const ResultCode saved = app->SaveSettingsSnapshot();
    if (saved != kResultSuccess) return saved;
  }
  return script->Play(1);
}
