// Installing a resource package into the user's folders, and the records
// that installations leave.
#include <cstring>

#include "app/core/user_folders.h"
#include "app/ui/package_chunks.h"
#include "app/ui/panes/pane.h"
#include "app/ui/resource_packages.h"
#include "app/ui/ui_manager.h"
#include "app/ui/ui_setup_records.h"
#include "framework/core/file_stream.h"
#include "framework/core/file_utils.h"
#include "framework/core/mem_file.h"
#include "framework/core/string_table.h"
#include "framework/core/tagged_chunks.h"
#include "framework/imaging/image.h"
#include "platform/files.h"
#include "platform/folders.h"

using package_chunks::Chunk;
using package_chunks::ChunkStep;

namespace {

constexpr CommandId kShowYesNoDialog = 0xB2DFA1CAu;
// A record named after a package file whose name is no plain file name.
const char16_t kFallbackRecordName[] = u"Package";

bool IsInsideFolder(const vCString& inner, const vCBasePath& outer) {
  return outer.HasPath() && plat::IsSameOrInsideFolder(inner.c_str(), outer.GetPath().c_str());
}

// The path with "_n" before its extension.
vCFRef NumberedPath(const vCFRef& path, int32_t n) {
  vCFRef numbered(path);
  const vCString name = path.ExtractName() + vCString(u"_").PlusInt(n);
  if (numbered.SetName(name) != kResultSuccess) numbered.Clear();
  return numbered;
}

ResultCode WriteBytesToFile(vCStream* package, int64_t at, int64_t size, const vCFRef& target) {
  vCFile file;
  ResultCode code = file.Open(&target, kFileAccessReadWrite);
  if (code == kResultSuccess) code = package_chunks::CopyBytes(package, at, size, &file);
  const ResultCode closed = file.Close();
  return code != kResultSuccess ? code : closed;
}

}  // namespace

// ---- files ----

ResultCode CTN3PackageFileGroupData::InstallFile(vCStream* stream) {
  if (stream == nullptr) return kResultBadParameter;
  return InstallFileIn(stream, 0, stream->GetLength());
}

ResultCode CTN3PackageFileGroupData::InstallFileIn(vCStream* stream, int64_t begin, int64_t end) {
  CTN3PackageFile* package = group_ != nullptr ? group_->GetOwner() : nullptr;
  if (stream == nullptr || package == nullptr || !group_->GetTargetFolder().HasPath()) return kResultBadParameter;
  int64_t bytes_at = -1;
  int64_t bytes_size = 0;
  const ResultCode read = ReadFileRecordIn(stream, begin, end, 0, &bytes_at, &bytes_size);
  if (read != kResultSuccess) return read;
  if (bytes_at < 0) return kResultBadParameter;
  const vCFolderRef& folder = group_->GetTargetFolder();
  if (!folder.Exists()) {
    vCFolderRef made(folder);
    (void)made.Create();
  }

  // Only the stored name's last component counts, and only when it is a
  // plain file name: the file lands in its group's folder or nowhere.
  const vCString name = GetFileName();
  if (!IsSafePackageName(name)) return kResultBadParameter;
  vCFRef planned;
  if (planned.SetPathText(folder.GetPath() + name) != kResultSuccess || !planned.HasPath()) return kResultBadParameter;
  if (!package->IsFileIncluded(group_, name)) return kResultSuccess;
  vCString entry = planned.GetPath() + vCString(u"|");

  // A reinstallation writes over what the earlier one wrote, and over
  // nothing else: a file of the user's in the way is renamed around.
  vCFRef target(planned);
  bool replacing = false;
  if (package->IsReplacing() != 0) {
    const vCString earlier = package->MapReplacedPath(planned.GetPath());
    if (!earlier.IsEmpty() && package->IsEarlierInstalledPath(earlier) &&
        IsInsideFolder(earlier, group_->GetKindFolder()) && !plat::IsSymbolicLink(earlier.c_str())) {
      (void)target.SetPathText(earlier);
      replacing = true;
    }
  }

  if (replacing) {
    const vCFRef beside = FreeSiblingName(target, u"_Tmp");
    if (!beside.HasPath() ||
        plat::CreateFileExclusive(beside.GetPath().c_str()) != plat::ExclusiveCreateResult::kCreated) {
      return kResultCreateFailed;
    }
    ResultCode code = WriteBytesToFile(stream, bytes_at, bytes_size, beside);
    if (code == kResultSuccess) code = ReplaceFileText(beside.GetPath(), target.GetPath());
    if (code != kResultSuccess) {
      (void)DeleteFileText(beside.GetPath());
      return kResultCreateFailed;
    }
  } else {
    // The name is taken by making the file, so nothing there is ever
    // opened or followed.
    bool made = false;
    for (int32_t n = 1; n <= package_file::kHighestClashNumber && !made; n = n == 1 ? 2 : n + 1) {
      if (n == 1) {
        target.Assign(planned);
      } else {
        target.Assign(NumberedPath(planned, n));
      }
      if (!target.HasPath()) return kResultCreateFailed;
      const plat::ExclusiveCreateResult created = plat::CreateFileExclusive(target.GetPath().c_str());
      if (created == plat::ExclusiveCreateResult::kFailed) return kResultCreateFailed;
      made = created == plat::ExclusiveCreateResult::kCreated;
    }
    if (!made) return kResultCreateFailed;
    if (WriteBytesToFile(stream, bytes_at, bytes_size, target) != kResultSuccess) {
      (void)DeleteFileText(target.GetPath());
      return kResultCreateFailed;
    }
  }
  entry.Append(target.GetPath());

  if (package->GetNotificationTarget() != nullptr) {
    installed_name_ = target.GetFileName();
    const vCFRef stored(name);
    const bool kept = SameTextIgnoringCase(target.ExtractName(), stored.ExtractName());
    package->Notify(package_file::kFileInstalled, this, kept ? package_file::kFileKeptName : package_file::kFileRenamed);
  }
  package->AddInstalledEntry(entry);
  FreeData();
  return kResultSuccess;
}

// ---- groups ----

ResultCode CTN3PackageFileGroup::InstallGroup(vCStream* stream) {
  if (stream == nullptr) return kResultBadParameter;
  return InstallGroupIn(stream, 0, stream->GetLength());
}

ResultCode CTN3PackageFileGroup::InstallGroupIn(vCStream* stream, int64_t begin, int64_t end) {
  if (stream == nullptr || owner_ == nullptr) return kResultBadParameter;
  const ResultCode read = ReadGroupIn(stream, begin, end);
  if (read != kResultSuccess) return read;
  (void)ResolveTargetFolder(1);
  // The record names the group whether or not anybody follows the installation.
  if (HasIncludedFiles(owner_->GetExclusions())) {
    if (owner_->GetNotificationTarget() != nullptr) owner_->Notify(package_file::kGroupStarts, this, 0);
    owner_->AddInstalledEntry(vCString(u">") + BuildGroupCaption(kind_, tool_command_, name_));
  }
  int64_t at = begin;
  for (;;) {
    Chunk chunk;
    ResultCode error = kResultSuccess;
    const ChunkStep step = package_chunks::NextChunk(stream, at, end, chunk, error);
    if (step == ChunkStep::kError) return error;
    if (step == ChunkStep::kEnd) break;
    if (chunk.tag != package_file::kTagGroupFile) continue;
    CTN3PackageFileGroupData data(this);
    if (data.InstallFileIn(stream, chunk.payload, chunk.payload + chunk.size) != kResultSuccess) {
      return kResultCreateFailed;
    }
  }
  return kResultSuccess;
}

// ---- the package ----

bool CTN3PackageFile::IsFileIncluded(const CTN3PackageFileGroup* group, const vCString& file_name) const {
  if (group == nullptr) return false;
  for (int32_t i = 0; i < exclusions_.count; ++i) {
    const PackageFileExclusion& x = exclusions_.data[i];
    if (x.kind == group->GetKind() && x.tool_command == group->GetToolCommand() &&
        SameTextIgnoringCase(x.group_name, group->GetName()) && SameTextIgnoringCase(x.file_name, file_name)) {
      return false;
    }
  }
  return true;
}

ResultCode CTN3PackageFile::InstallPackage(const PackageFileExclusionList* exclusions, int32_t mode) {
  if (mode == kInstallFresh) {
    earlier_planned_.Free();
    earlier_installed_.Free();
    exclusions_.Free();
    for (int32_t i = 0; exclusions != nullptr && i < exclusions->count; ++i) {
      if (exclusions_.Add(exclusions->data[i]) != kResultSuccess) return kResultOutOfMemory;
    }
  }
  vCFile file;
  const ResultCode opened = file.Open(&package_path_, kFileAccessRead);
  if (opened != kResultSuccess) return opened;
  vCFolderRef records;
  const ResultCode folder = GetInstalledRecordFolder(&records);
  if (folder != kResultSuccess) return folder;

  if (mode == kInstallFresh) {
    vCFRef earlier;
    vCFile earlier_file;
    if (FindInstalledRecordFile(&earlier, vCString()) == kResultSuccess &&
        earlier_file.Open(&earlier, kFileAccessRead) == kResultSuccess) {
      (void)ReadInstalledRecordPaths(&earlier_file);
      CTN3YesNoDialogSetup setup;
      setup.title_string_id = package_file::kReinstallQuestion;
      GetResourceString(setup.message_text, package_file::kReinstallText, 0);
      (void)setup.message_text.ReplaceChar(u'@', u'\n');
      setup.first_button_label = package_file::kReinstallButton;
      setup.second_button_label = package_file::kNotNowButton;
      setup.target = this;
      if (CTN3UIManager* ui = GetAppUIManager()) {
        const int64_t address = ParamFromPointer(&setup);
        (void)ui->ExecuteCommand(kShowYesNoDialog, ParamLow(address), ParamHigh(address), this, 0);
      }
      return kResultSuccess;
    }
    replace_ = 0;
  } else if (mode == kInstallReplacing) {
    replace_ = 1;
  }

  installed_entries_.Free();
  vCArray<CTN3UIManager::CollectionRescan> kinds;
  const int64_t length = file.GetLength();
  int64_t at = 0;
  ResultCode failure = kResultSuccess;
  for (;;) {
    Chunk chunk;
    ResultCode error = kResultSuccess;
    const ChunkStep step = package_chunks::NextChunk(&file, at, length, chunk, error);
    if (step == ChunkStep::kError) {
      failure = error;
      break;
    }
    if (step == ChunkStep::kEnd) break;
    if (chunk.tag != package_file::kTagGroup) continue;
    CTN3PackageFileGroup group(-1, vCString(), -1);
    group.SetOwner(this);
    const ResultCode installed = group.InstallGroupIn(&file, chunk.payload, chunk.payload + chunk.size);
    if (installed == kResultHandled) continue;
    if (installed != kResultSuccess) {
      failure = kResultCreateFailed;
      break;
    }
    CTN3UIManager::CollectionRescan rescan;
    rescan.kind = group.GetKind();
    rescan.value = group.GetToolCommand();
    bool known = false;
    for (int32_t i = 0; i < kinds.count && !known; ++i) {
      known = kinds.data[i].kind == rescan.kind && kinds.data[i].value == rescan.value;
    }
    if (!known) (void)kinds.Add(rescan);
  }
  if (failure != kResultSuccess) {
    // What was written is recorded, so that it can be found and removed.
    bool wrote = false;
    for (int32_t i = 0; i < installed_entries_.count && !wrote; ++i) {
      wrote = !installed_entries_.data[i].IsEmpty() && installed_entries_.data[i][0] != u'>';
    }
    // A group that wrote nothing before it failed leaves no caption.
    while (installed_entries_.count > 0 && installed_entries_.data[installed_entries_.count - 1].GetLength() > 0 &&
           installed_entries_.data[installed_entries_.count - 1][0] == u'>') {
      installed_entries_.RemoveAt(installed_entries_.count - 1);
    }
    if (wrote) {
      // A reinstallation keeps the lines of the files it had not reached.
      for (int32_t i = 0; replace_ != 0 && i < earlier_installed_.count && i < earlier_planned_.count; ++i) {
        bool again = false;
        for (int32_t e = 0; e < installed_entries_.count && !again; ++e) {
          const vCString& line = installed_entries_.data[e];
          const int32_t bar = line.FindOneOf(vCString(u"|"));
          again = bar >= 0 && SameTextIgnoringCase(line.Mid(bar + 1, line.GetLength() - bar - 1),
                                                    earlier_installed_.data[i]);
        }
        if (!again) AddInstalledEntry(earlier_planned_.data[i] + vCString(u"|") + earlier_installed_.data[i]);
      }
      (void)WriteRecordFile();
    }
    kinds.Free();
    return failure;
  }
  if (CTN3UIManager* ui = GetAppUIManager()) ui->RescanCollections(kinds);
  kinds.Free();
  const ResultCode recorded = WriteRecordFile();
  if (recorded != kResultSuccess) return kResultCreateFailed;
  earlier_planned_.Free();
  earlier_installed_.Free();
  Notify(package_file::kInstallEnded, this, package_file::kEndFinished);
  return kResultSuccess;
}

ResultCode CTN3PackageFile::HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high,
                                          int32_t set) {
  (void)set;
  if (message != package_file::kYesNoAnswer) return kResultSuccess;
  auto* dialog = dynamic_cast<CTN5Pane*>(sender);
  if (dialog == nullptr || dialog->titleStringId != package_file::kReinstallQuestion) return kResultSuccess;
  if (low == 1 && high == 0) {
    (void)InstallPackage(nullptr, kInstallReplacing);
  } else {
    Notify(package_file::kInstallEnded, this, package_file::kEndDeclined);
  }
  return kResultSuccess;
}

// ---- installed records ----

ResultCode GetInstalledRecordFolder(vCFolderRef* folder) {
  if (folder == nullptr) return kResultBadParameter;
  vCString resources;
  vCString records;
  GetResourceString(resources, package_file::kResourceFoldersText, 1);
  GetResourceString(records, package_file::kRecordFoldersText, 1);
  if (resources.IsEmpty() || records.IsEmpty() || resources[0] == u'%' || records[0] == u'%') {
    return kResultCreateFailed;
  }
  vCFolderRef built;
  if (GetUserDataFolder(&built) != kResultSuccess) return kResultCreateFailed;
  (void)built.AppendSubPath(resources);
  (void)built.AppendSubPath(records);
  if (!built.Exists() && built.Create() != kResultSuccess) return kResultCreateFailed;
  folder->Assign(built);
  return kResultSuccess;
}

ResultCode CTN3PackageFile::FindInstalledRecordFile(vCFRef* record, const vCString& name) {
  if (record == nullptr) return kResultBadParameter;
  vCFolderRef folder;
  const ResultCode built = GetInstalledRecordFolder(&folder);
  if (built != kResultSuccess) return built;
  vCArray<vCFRef*> files;
  const ResultCode listed = EnumerateFolder(folder, &files, nullptr);
  bool found = false;
  for (int32_t i = 0; listed == kResultSuccess && i < files.count && !found; ++i) {
    vCFile file;
    if (files.data[i] == nullptr || file.Open(files.data[i], kFileAccessRead) != kResultSuccess) continue;
    uint32_t tag = 0;
    int64_t size = 0;
    uint8_t identifier[package_file::kIdentifierSize];
    if (file.GetLength() < kChunkHeaderSize + package_file::kIdentifierSize || file.ReadUInt32(tag) != kResultSuccess ||
        file.ReadInt64(size) != kResultSuccess || tag != package_file::kTagIdentifier ||
        size != package_file::kIdentifierSize || file.ReadRaw(identifier, package_file::kIdentifierSize) != kResultSuccess) {
      continue;
    }
    if (std::memcmp(identifier, identifier_, sizeof(identifier)) == 0) {
      record->Assign(*files.data[i]);
      found = true;
    }
  }
  for (int32_t i = 0; i < files.count; ++i) delete files.data[i];
  files.Free();
  if (listed != kResultSuccess) return listed;
  if (found) return kResultSuccess;
  if (name.IsEmpty()) return kResultHandled;
  vCFRef candidate;
  (void)candidate.SetPathText(folder.GetPath() + name);
  for (int32_t n = 2; candidate.Exists(); ++n) {
    if (n > package_file::kHighestRecordNumber) return kResultFileReadWriteError;
    (void)candidate.SetPathText(folder.GetPath() + name + vCString(u"_").PlusInt(n));
  }
  record->Assign(candidate);
  return kResultHandled;
}

ResultCode CTN3PackageFile::WriteInstalledRecord(vCStream* stream) {
  if (stream == nullptr) return kResultSuccess;
  ResultCode code = stream->Rewind();
  if (code == kResultSuccess) {
    code = WriteChunkBytes(stream, package_file::kTagIdentifier, identifier_, package_file::kIdentifierSize);
  }
  if (code == kResultSuccess) code = package_chunks::WriteIcon(stream, icon_);
  if (code == kResultSuccess) code = package_chunks::WriteText(stream, package_file::kTagName, name_, 0);
  if (code == kResultSuccess) code = package_chunks::WriteText(stream, package_file::kTagAuthor, author_, 0);
  if (code == kResultSuccess) code = package_chunks::WriteText(stream, package_file::kTagDescription, description_, 0);
  for (int32_t i = 0; i < installed_entries_.count && code == kResultSuccess; ++i) {
    code = package_chunks::WriteText(stream, package_file::kTagEntry, installed_entries_.data[i], 0);
  }
  return code;
}

ResultCode CTN3PackageFile::WriteRecordFile() {
  vCString name = package_path_.ExtractName();
  if (!IsSafePackageName(name)) name = vCString(kFallbackRecordName);
  vCFRef record;
  const ResultCode found = FindInstalledRecordFile(&record, name);
  if (found != kResultSuccess && found != kResultHandled) return kResultCreateFailed;
  vCMemFile content;
  if (WriteInstalledRecord(&content) != kResultSuccess) return kResultCreateFailed;
  // Written beside the record and moved onto it: the record never stands
  // half-written, and a shorter one keeps nothing of the longer.
  return WriteFileReplacing(record, content) == kResultSuccess ? kResultSuccess : kResultCreateFailed;
}

ResultCode CTN3PackageFile::ReadInstalledRecordPaths(vCStream* stream) {
  earlier_planned_.Free();
  earlier_installed_.Free();
  if (stream == nullptr) return kResultBadParameter;
  const int64_t length = stream->GetLength();
  int64_t at = 0;
  for (;;) {
    Chunk chunk;
    ResultCode error = kResultSuccess;
    const ChunkStep step = package_chunks::NextChunk(stream, at, length, chunk, error);
    if (step == ChunkStep::kError) return error;
    if (step == ChunkStep::kEnd) break;
    if (chunk.tag != package_file::kTagEntry) continue;
    vCString line;
    if (package_chunks::ReadText(stream, chunk, line) != kResultSuccess) continue;
    if (!line.IsEmpty() && line[0] == u'>') continue;
    const int32_t bar = line.FindOneOf(vCString(u"|"));
    if (bar < 0) {
      (void)earlier_planned_.Add(line);
      (void)earlier_installed_.Add(vCString());
    } else {
      (void)earlier_planned_.Add(line.Left(bar));
      (void)earlier_installed_.Add(line.Mid(bar + 1, line.GetLength() - bar - 1));
    }
  }
  return kResultSuccess;
}

ResultCode CTN3PackageFile::ReadInstalledRecord(vCStream* stream, vCString* name, vCString* author,
                                                vCString* description, CImage** icon, vCArray<vCString>* entries) {
  if (stream == nullptr) return kResultBadParameter;
  const bool name_only = name != nullptr && author == nullptr && description == nullptr && icon == nullptr &&
                         entries == nullptr;
  const int64_t length = stream->GetLength();
  int64_t at = 0;
  for (;;) {
    Chunk chunk;
    ResultCode error = kResultSuccess;
    const ChunkStep step = package_chunks::NextChunk(stream, at, length, chunk, error);
    if (step == ChunkStep::kError) return error;
    if (step == ChunkStep::kEnd) break;
    vCString* text = chunk.tag == package_file::kTagName          ? name
                     : chunk.tag == package_file::kTagAuthor      ? author
                     : chunk.tag == package_file::kTagDescription ? description
                                                                  : nullptr;
    if (text != nullptr) {
      if (package_chunks::ReadText(stream, chunk, *text) != kResultSuccess) return kResultCreateFailed;
      if (name_only) return kResultSuccess;
    } else if (chunk.tag == package_file::kTagEntry && entries != nullptr) {
      vCString line;
      if (package_chunks::ReadText(stream, chunk, line) != kResultSuccess) return kResultCreateFailed;
      (void)entries->Add(line);
    } else if (chunk.tag == package_file::kTagIcon && icon != nullptr) {
      CImage* read = nullptr;
      if (package_chunks::ReadIcon(stream, chunk, &read) != kResultSuccess) return kResultCreateFailed;
      if (*icon != nullptr) (*icon)->destroy(1);
      *icon = read;
    }
  }
  return kResultSuccess;
}

vCString CTN3PackageFile::MapReplacedPath(const vCString& planned) const {
  if (earlier_planned_.count != earlier_installed_.count) return planned;
  for (int32_t i = 0; i < earlier_planned_.count; ++i) {
    const vCString& earlier = earlier_planned_.data[i];
    const bool same = earlier.IsEmpty() ? planned.IsEmpty() : SameTextIgnoringCase(earlier, planned);
    if (same) return earlier_installed_.data[i];
  }
  return planned;
}

bool CTN3PackageFile::IsEarlierInstalledPath(const vCString& path) const {
  if (path.IsEmpty()) return false;
  for (int32_t i = 0; i < earlier_installed_.count; ++i) {
    if (SameTextIgnoringCase(earlier_installed_.data[i], path)) return true;
  }
  return false;
}
