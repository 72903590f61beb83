// The application's texts before any window exists: the shared string file,
// the chosen language's string file, the version strings, the base font and
// the provider's overrides; how the language is chosen, stored and switched.
#include <algorithm>

#include "app/core/kdw_app.h"
#include "app/core/user_folders.h"
#include "framework/core/error_report.h"
#include "framework/core/file_stream.h"
#include "framework/core/file_utils.h"
#include "framework/core/relative_path.h"
#include "framework/core/string_table.h"
#include "framework/text_widgets/font_resource.h"

namespace {

const char16_t* const kImmutableStringsPath = u"Resources:Languages:ImmutableStrings.vsf";
const char16_t* const kVersionStringsPath = u"Resources:version.vsf";
const char16_t* const kLanguagesPath = u"Resources:Languages";
// The name the text layer finds the base font by in the font pool.
const char16_t* const kBaseFontName = u"TN3_BaseFont";

vCString FolderName(const vCFolderRef* folder) { return folder->GetLastComponent(); }

// Reads a whole file as UTF-16 little-endian up to its first NUL unit.
vCString ReadUtf16File(vCFile& file) {
  vCString out;
  const int64_t length = file.GetLength();
  if (length <= 0 || length > (1 << 20)) return out;
  const int32_t units = static_cast<int32_t>(length / 2);
  vCArray<uint8_t> bytes;
  if (bytes.SetCount(units * 2) != kResultSuccess) return out;
  if (file.ReadRaw(bytes.data, units * 2) != kResultSuccess) return out;
  std::u16string text;
  for (int32_t i = 0; i < units; ++i) {
    const char16_t unit = static_cast<char16_t>(bytes.data[2 * i] | (bytes.data[2 * i + 1] << 8));
    if (unit == 0) break;
    text.push_back(unit);
  }
  out = text.c_str();
  return out;
}

// The entry of that name in a string file, or the missing-entry text.
vCString NamedEntryOfFile(vCFRef* path, const char16_t* name) {
  vCString out(u"%%String Table Error");
  vCFile file;
  if (path == nullptr || !path->Exists() || file.Open(path, kFileAccessRead) != kResultSuccess) return out;
  vCStringTable::LookUpInStream(out, &file, vCString(name), 0);
  return out;
}

}  // namespace

ResultCode CKDWApp::Initialise() { return LoadCoreResources(); }

ResultCode CKDWApp::LoadCoreResources() {
  const ResultCode immutable = GetStringTable().LoadFile(vCString(kImmutableStringsPath), 0);
  if (immutable != kResultSuccess) {
    ReportError(kResultFileReadWriteError,
                vCString(u"Tintora failed to load in the ImmutableStrings resource file, you may need to reinstall "
                         u"the application."));
    return kResultCreateFailed;
  }
  if (ChooseLanguage() != kResultSuccess) return kResultCreateFailed;

  const ResultCode framework = CAppBase::Initialise();
  if (framework != kResultSuccess) return framework;

  // The base font: a language may bring its own, else the resources may; a
  // missing file is no failure, a file that is not a font is.
  const vCString font_name = AppString(kdw::kBaseFontFileText);
  if (!IsMissingString(font_name) && !font_name.IsEmpty()) {
    vCFolderRef language;
    vCFRef* in_language = GetLanguageFolder(&language) == kResultSuccess ? language.NewFileRef(font_name) : nullptr;
    const vCFRelative in_resources(vCString(u"Resources:") + font_name, 0);
    ResultCode r = kResultSuccess;
    vCFile file;
    bool opened = false;
    if (in_language != nullptr && in_language->Exists()) {
      r = file.Open(in_language, kFileAccessRead);
      opened = true;
    } else if (in_resources.Exists()) {
      r = file.OpenPath(&in_resources, kFileAccessRead);
      opened = true;
    }
    if (opened && r == kResultSuccess) r = RegisterFontFromFile(vCString(kBaseFontName), &file);
    delete in_language;
    if (r != kResultSuccess) return r;
  }

  if (GetStringTable().LoadFile(vCString(kVersionStringsPath), 1) != kResultSuccess) {
    ReportError(kResultFileReadWriteError,
                vCString(u"Tintora failed to load in the Version resource file, you may need to reinstall the "
                         u"application."));
    return kResultCreateFailed;
  }
  (void)LoadProviderOverrides();
  ApplyStringOverride(kdw::kPlaceholderText, vCString(u"@@"), AppString(kdw::kPlaceholderValueText));
  return kResultSuccess;
}

ResultCode CKDWApp::GetLanguagesRootFolder(vCFolderRef* folder) const {
  if (folder == nullptr) return kResultBadParameter;
  folder->SetPath(vCFRelative(vCString(kLanguagesPath), 0).GetPath());
  return folder->Exists() ? kResultSuccess : kResultCreateFailed;
}

ResultCode CKDWApp::GetLanguageFolder(vCFolderRef* folder) const {
  if (folder == nullptr || language_name_.IsEmpty()) return kResultBadParameter;
  folder->SetPath(vCFRelative(vCString(kLanguagesPath) + vCString(u":") + language_name_, 0).GetPath());
  return folder->Exists() ? kResultSuccess : kResultCreateFailed;
}

ResultCode CKDWApp::ChooseLanguage() {
  const vCString file_name = AppString(kdw::kLanguageStringFileText);
  if (IsMissingString(file_name)) return kResultBadParameter;
  const vCString access_failure(
      u"Tintora couldn't access the 'Languages' folder in your Resources, you may need to reinstall the "
      u"application.");
  vCFolderRef root;
  ResultCode r = GetLanguagesRootFolder(&root);
  if (r != kResultSuccess) {
    ReportError(r, access_failure);
    return r;
  }
  while (language_folders_.count > 0) {
    delete language_folders_.data[language_folders_.count - 1];
    language_folders_.RemoveAt(language_folders_.count - 1);
  }
  r = EnumerateFolder(root, nullptr, &language_folders_);
  if (r != kResultSuccess) {
    ReportError(r, access_failure);
    return r;
  }
  // The system lists folders in no fixed order, and the first one is the
  // last fallback: sort them so every start chooses alike.
  std::sort(language_folders_.data, language_folders_.data + language_folders_.count,
            [](const vCFolderRef* a, const vCFolderRef* b) {
              const std::u16string ua = UpperCased(FolderName(a)).c_str();
              const std::u16string ub = UpperCased(FolderName(b)).c_str();
              if (ua != ub) return ua < ub;
              return std::u16string(FolderName(a).c_str()) < std::u16string(FolderName(b).c_str());
            });
  if (language_folders_.count == 0) {
    ReportError(kResultCreateFailed, vCString(u"Tintora couldn't find any languages in your 'Languages' folder, you "
                                              u"may need to reinstall the application."));
    return kResultSuccess;
  }

  vCString candidate;
  const vCString choice_name = AppString(kdw::kLanguageChoiceFileText);
  vCFolderRef user;
  if (!IsMissingString(choice_name) && GetUserDataFolder(&user) == kResultSuccess) {
    vCFRef* path = user.NewFileRef(choice_name);
    vCFile file;
    if (path != nullptr && path->Exists() && file.Open(path, kFileAccessRead) == kResultSuccess) {
      candidate = ReadUtf16File(file);
    }
    delete path;
  }
  if (candidate.IsEmpty() || candidate == u"??") {
    const vCString code = LanguageCodeForIndex(GetLanguageIndex());
    if (!code.IsEmpty()) candidate = code;
  }
  if (candidate.IsEmpty() || candidate == u"??") candidate = u"EN";

  vCString fallback;
  const vCFolderRef* matching = nullptr;
  for (int32_t i = 0; i < language_folders_.count; ++i) {
    const vCString name = FolderName(language_folders_.data[i]);
    if (fallback.IsEmpty() && SameTextIgnoringCase(name, vCString(u"EN"))) fallback = name;
    if (matching == nullptr && SameTextIgnoringCase(name, candidate)) matching = language_folders_.data[i];
  }
  if (fallback.IsEmpty()) fallback = UpperCased(FolderName(language_folders_.data[0]));
  // The folder's own spelling, so that the paths built from it name it on a
  // file system that tells letter cases apart.
  if (matching == nullptr) {
    for (int32_t i = 0; i < language_folders_.count; ++i) {
      if (SameTextIgnoringCase(FolderName(language_folders_.data[i]), fallback)) {
        matching = language_folders_.data[i];
        break;
      }
    }
  }
  language_name_ = matching != nullptr ? FolderName(matching) : fallback;
  system_string_file_name_ = vCString(u"Languages:") + language_name_ + vCString(u":") + file_name;
  return kResultSuccess;
}

ResultCode CKDWApp::WriteLanguageChoice() {
  const vCString choice_name = AppString(kdw::kLanguageChoiceFileText);
  vCFolderRef user;
  if (IsMissingString(choice_name) || GetUserDataFolder(&user) != kResultSuccess) return kResultFileReadWriteError;
  vCFRef* path = user.NewFileRef(choice_name);
  if (path == nullptr) return kResultFileReadWriteError;
  vCFile file;
  ResultCode r = file.Open(path, kFileAccessWrite);
  delete path;
  if (r != kResultSuccess) return kResultFileReadWriteError;
  vCArray<uint8_t> bytes;
  const int32_t units = language_name_.GetLength();
  if (bytes.SetCount(units * 2) != kResultSuccess) return kResultFileReadWriteError;
  for (int32_t i = 0; i < units; ++i) {
    bytes.data[2 * i] = static_cast<uint8_t>(language_name_[i] & 0xFF);
    bytes.data[2 * i + 1] = static_cast<uint8_t>(language_name_[i] >> 8);
  }
  if (units > 0) r = file.WriteRaw(bytes.data, units * 2);
  const ResultCode closed = file.Close();
  return r == kResultSuccess && closed == kResultSuccess ? kResultSuccess : kResultFileReadWriteError;
}

ResultCode CKDWApp::SwitchLanguage(uint32_t value) {
  vCString file_name = AppString(kdw::kLanguageStringFileText);
  if (IsMissingString(file_name)) file_name = u"system.vsf";
  const vCFolderRef* chosen = nullptr;
  if (value == kdw::kAutomaticLanguageValue) {
    language_name_ = u"??";
  } else if (value < static_cast<uint32_t>(language_folders_.count) && language_folders_.data[value] != nullptr) {
    chosen = language_folders_.data[value];
    language_name_ = FolderName(chosen);
  } else {
    return static_cast<ResultCode>(kdw::kUnknownLanguageText);
  }
  if (WriteLanguageChoice() != kResultSuccess) return static_cast<ResultCode>(kdw::kLanguageNotStoredText);

  vCString notice;
  if (chosen == nullptr) {
    notice = AppString(kdw::kAutoLanguageNoticeText);
  } else {
    vCFRef* path = chosen->NewFileRef(file_name);
    vCFile probe;
    const bool opens = path != nullptr && path->Exists() && probe.Open(path, kFileAccessRead) == kResultSuccess;
    probe.Close();
    if (opens) notice = NamedEntryOfFile(path, u"TN3_LanguageChangeNotification");
    delete path;
  }
  if (notice.GetLength() >= 1 && IsMissingString(notice)) notice = u"Please restart Tintora for changes to take effect.";
  ShowMessageBox(notice, vCString(u"Message"));
  return kResultSuccess;
}

vCString CKDWApp::UIString(uint32_t id) const {
  // The menu texts are the UI manager's; without one they are missing.
  if (ui_link_ == nullptr || ui_manager_ == nullptr) return vCString(u"%%String Table Error");
  return ui_link_->LoadUIString(ui_manager_, id);
}

ResultCode CKDWApp::BuildLanguageMenu(CTextList* list) {
  if (list == nullptr) return kResultBadParameter;
  list->Clear();
  const vCString file_name = AppString(kdw::kLanguageStringFileText);
  if (IsMissingString(file_name)) return kResultBadParameter;
  const vCString automatic = UIString(kdw::kCommandAutoDetectLanguage);
  if (!IsMissingString(automatic)) list->AddEntry(automatic, static_cast<int32_t>(kdw::kCommandAutoDetectLanguage));
  int32_t languages = 0;
  for (int32_t i = 0; i < language_folders_.count; ++i) {
    vCFRef* path = language_folders_.data[i]->NewFileRef(file_name);
    const vCString own_name = NamedEntryOfFile(path, u"TN3_StringFileLanguage");
    delete path;
    if (IsMissingString(own_name)) continue;
    if (languages == 0 && list->GetCount() > 0) {
      list->AddEntry(UIString(kdw::kCommandMenuSeparator), static_cast<int32_t>(kdw::kCommandMenuSeparator));
    }
    list->AddEntry(own_name, i);
    ++languages;
  }
  return kResultSuccess;
}

ResultCode CKDWApp::LoadProviderOverrides() {
  vCFile file;
  bool opened = false;
  vCFolderRef language;
  if (GetLanguageFolder(&language) == kResultSuccess) {
    vCFRef* path = language.NewFileRef(vCString(u"provider.vsf"));
    opened = path != nullptr && path->Exists() && file.Open(path, kFileAccessRead) == kResultSuccess;
    delete path;
  }
  if (!opened) {
    const vCFRelative shared(vCString(u"Resources:Languages:provider.vsf"), 0);
    opened = shared.Exists() && file.OpenPath(&shared, kFileAccessRead) == kResultSuccess;
  }
  if (!opened) return kResultSuccess;
  vCStringTable* table = vCStringTable::Create(&file, 1);
  file.Close();
  if (table == nullptr) return kResultSuccess;
  struct Override {
    const char16_t* key;
    uint32_t id;
  };
  static const Override kOverrides[] = {
      {u"OEM_WebLink", kdw::kWebLinkText},
      {u"OEM_GeneralSupportSite", kdw::kSupportSiteText},
      {u"TN3_DownloadUpdate", kdw::kDownloadUpdateText},
  };
  vCString text;
  for (const Override& entry : kOverrides) {
    table->GetTextByName(text, vCString(entry.key));
    ApplyStringOverride(entry.id, vCString(), text);
  }
  table->GetTextByName(text, vCString(u"OEM_StartupFailure"));
  if (!IsMissingString(text)) startup_failure_text_ = text;
  table->destroy(1);
  return kResultSuccess;
}

void CKDWApp::ApplyStringOverride(uint32_t id, const vCString& pattern, const vCString& value) {
  vCString current = AppString(id);
  if (IsMissingString(current) || IsMissingString(value)) return;
  vCString replaced = value;
  if (!pattern.IsEmpty()) {
    replaced = current;
    replaced.Replace(pattern, value);
  }
  (void)GetStringTable().SetString(id, replaced);
}
