#pragma once
// Resource packages: one file that carries resources of several kinds (tool
// presets, stickers, stencils, swatches, grains, canvas and size presets,
// gradients, patterns, brush bitmaps, colour pickers, language files and
// scripts) from one painter to another, in groups of one kind and category.
//
// The file is a run of tagged chunks (32-bit tag, 64-bit size, payload,
// little-endian) with no header or trailer of its own:
//   0 "TINTORA 4 RESOURCE PACKAGE FILE" (UTF-16LE, CR LF; "TINTORA 3 ..." is
//     read too), 7 the 16-byte identifier, 5 the icon as PNG (when there is
//     one), 1 the int32 version (2), 2 name, 3 author, 4 description (texts
//     as the header, written also when empty), then a 6 chunk per group.
// A group record is a run of chunks too, its texts ending CR LF NUL:
//   0 int32 kind, 1 the group name, 2 int32 tool (kind 2: the tool id 4900 +
//   index, or -1), then a 3 chunk per file, holding 0 the source's full path
//   (only its file name is used) and 1 the file's bytes.
//
// Packages come from strangers, so the reader trusts no size: every chunk is
// checked against what holds it before it is followed, nothing is allocated
// at a size the bytes declare, and a file's bytes are copied in pieces from
// the package straight into the installed file. A group's name and a file's
// name are used only when each is one plain path component (no separators,
// drive, "." or "..", control characters), and every installed file lies
// inside its kind's folder below the user's resources (language files too:
// they go to a "Languages" folder there, never into the program's), reached
// through no symbolic link that leads out of it.
//
// Installing copies each group's files into the user's folder of its kind
// and category; a name in use gets "_2", "_3", ... up to "_48". Each
// installation leaves a record (tagged chunks: 7 identifier, 5 icon, 2 name,
// 3 author, 4 description, a 0 text per entry: ">" and a group's caption, or
// the planned path, "|" and the path written) in the user's "Extras" folder,
// named after the package file. A package installed again (found by its
// identifier) asks first; a yes replaces the files the earlier record lists
// as written, in place, and any other file in the way is renamed around.
//
// Main thread only.
#include <cstdint>

#include "framework/core/array.h"
#include "framework/core/cmd_target.h"
#include "framework/core/folder_ref.h"
#include "framework/core/path.h"
#include "framework/core/result_codes.h"
#include "framework/core/wide_string.h"

class CImage;
class CMemBlock;
class vCStream;
class CTN3PackageFile;
class CTN3PackageFileGroup;

namespace package_file {
inline constexpr uint32_t kTagHeader = 0;
inline constexpr uint32_t kTagVersion = 1;
inline constexpr uint32_t kTagName = 2;
inline constexpr uint32_t kTagAuthor = 3;
inline constexpr uint32_t kTagDescription = 4;
inline constexpr uint32_t kTagIcon = 5;
inline constexpr uint32_t kTagGroup = 6;
inline constexpr uint32_t kTagIdentifier = 7;
inline constexpr uint32_t kTagEntry = 0;  // of an installed record
// Of a group record.
inline constexpr uint32_t kTagGroupKind = 0;
inline constexpr uint32_t kTagGroupName = 1;
inline constexpr uint32_t kTagGroupTool = 2;
inline constexpr uint32_t kTagGroupFile = 3;
// Of a file record.
inline constexpr uint32_t kTagFilePath = 0;
inline constexpr uint32_t kTagFileBytes = 1;

inline constexpr int32_t kCurrentVersion = 2;
inline constexpr int32_t kIdentifierSize = 16;
inline constexpr int32_t kHighestClashNumber = 48;
inline constexpr int32_t kHighestRecordNumber = 199;

// Notifications to the package's notification target (flag 1, second word 0).
inline constexpr uint32_t kGroupStarts = 0xFF001174u;
inline constexpr uint32_t kFileInstalled = 0xFF001175u;   // 1 kept its name, 2 renamed
inline constexpr uint32_t kInstallEnded = 0xFF001176u;    // 3 finished, 5 declined
inline constexpr int32_t kFileKeptName = 1;
inline constexpr int32_t kFileRenamed = 2;
inline constexpr int32_t kEndFinished = 3;
inline constexpr int32_t kEndDeclined = 5;

// The reinstall question.
inline constexpr int32_t kReinstallQuestion = static_cast<int32_t>(0xB2D06038u);
inline constexpr uint32_t kReinstallText = 0xB2D06039u;
inline constexpr int32_t kReinstallButton = static_cast<int32_t>(0xB2D0603Au);
inline constexpr int32_t kNotNowButton = static_cast<int32_t>(0xB2D05E0Eu);
inline constexpr uint32_t kYesNoAnswer = 0xFF00113Du;

// Folder strings: part 1 of 150175 is the user's resources folder, part 1 of
// 288 the folder of the installed records inside it.
inline constexpr uint32_t kResourceFoldersText = 150175u;
inline constexpr uint32_t kRecordFoldersText = 288u;
}  // namespace package_file

// The resource kinds packages carry.
enum PackageGroupKind : int32_t {
  kPackageLanguageFiles = 0,
  kPackageStickerSheets = 1,
  kPackageToolPresets = 2,
  kPackageStencils = 3,
  kPackageSwatches = 4,
  kPackageSizePresets = 5,
  kPackageCustomPickers = 6,
  kPackagePaperGrains = 7,
  kPackageCanvasPresets = 8,
  kPackageDocuments = 9,
  kPackageGradients = 10,
  kPackagePatterns = 11,
  kPackageBrushBitmaps = 12,
  kPackageKindCount = 13,
};

// One file the user chose not to install. Matches a file of a group when
// kind and tool are equal and the group and file names are equal ignoring
// case.
struct PackageFileExclusion {
  int32_t kind = -1;
  int32_t tool_command = -1;
  vCString group_name;
  vCString file_name;  // name with extension
};
using PackageFileExclusionList = vCArray<PackageFileExclusion>;

// The text is a single path component a package may name: not empty, not
// "." or "..", without '\', '/', ':' and control characters.
bool IsSafePackageName(const vCString& name);
// The file name (with extension) a stored path text stands for: what follows
// its last '\', '/' or ':'.
vCString PackagePathFileName(const vCString& path_text);

// The user's folder a kind installs into (kind 2: the tool-preset folder,
// with the tool's folder when tool_command names a tool; -2 leaves it off),
// made when create is set (kind 2's preset folder always). 6 for a kind or
// tool without a folder, 24 when the folders cannot be had.
ResultCode BuildKindFolder(int32_t kind, int32_t tool_command, int32_t create, vCFolderRef* folder);

// The caption of a group: the kind's title, " - " and the group name (kind 2:
// the tool's command name, a blank and "Presets"; a tool of -2 leaves the
// name out). A kind outside 0..12 has no title.
vCString BuildGroupCaption(int32_t kind, int32_t tool_command, const vCString& group_name);
// Which kind's folder the folder lies in, and for tool presets which tool's:
// both -1 when none. 0, or 6 without a UI manager.
ResultCode FindGroupKindOfPath(const vCString& folder_path, int32_t* kind, int32_t* tool_command);

// 0 when one of the stream's first eight chunks is the package header text
// chunk (tag 0, "TINTORA 3 RESOURCE PACKAGE FILE" or "TINTORA 4 RESOURCE
// PACKAGE FILE", letter case and surrounding blanks aside), 17 when none is,
// 6 for no stream. The stream is left rewound unless a read failed.
ResultCode CheckPackageHeader(vCStream* stream);

// One file of a group: on the creating side the source file on disk, after
// reading the stored path text (and, while installing, its bytes). A command
// target only so that it can be the sender of the installer's notice.
class CTN3PackageFileGroupData : public vCCmdTarget {
 public:
  explicit CTN3PackageFileGroupData(CTN3PackageFileGroup* group) : group_(group) {}
  ~CTN3PackageFileGroupData() override;
  CTN3PackageFileGroupData(const CTN3PackageFileGroupData&) = delete;
  CTN3PackageFileGroupData& operator=(const CTN3PackageFileGroupData&) = delete;

  void SetSourcePath(const vCString& path_text);
  void FreeData();
  const vCFRef& GetPath() const { return path_; }
  // The stored file's name with extension.
  vCString GetFileName() const { return PackagePathFileName(path_.GetPath()); }
  const CMemBlock* GetBytes() const { return bytes_; }
  vCString GetInstalledName() const { return installed_name_; }
  CTN3PackageFileGroup* GetGroup() const { return group_; }

  // The record (0 the path text, 1 the bytes of the source file, read in
  // pieces). 6 for no stream, the source's open and read failures.
  ResultCode WriteFileRecord(vCStream* stream);
  // From the stream's start to its end; with_bytes also loads the bytes
  // (a block that cannot be had leaves none, which is no error). 6 for no
  // stream, 24 for a text that cannot be read.
  ResultCode ReadFileRecord(vCStream* stream, int32_t with_bytes);
  // Reads the record from the stream and writes its file into the group's
  // target folder. 0 also for a file left out; 6 for a record without group,
  // owner, target folder, bytes or a usable name; 24 for a write that fails
  // or a name clash that cannot be resolved.
  ResultCode InstallFile(vCStream* stream);

  // The same over the bytes from begin to end of the stream.
  ResultCode ReadFileRecordIn(vCStream* stream, int64_t begin, int64_t end, int32_t with_bytes,
                              int64_t* bytes_at = nullptr, int64_t* bytes_size = nullptr);
  ResultCode InstallFileIn(vCStream* stream, int64_t begin, int64_t end);

 private:
  CTN3PackageFileGroup* group_;  // not owned
  vCFRef path_;
  CMemBlock* bytes_ = nullptr;   // owned
  vCString installed_name_;
};

// One group: the files of one kind and category.
class CTN3PackageFileGroup : public vCCmdTarget {
 public:
  CTN3PackageFileGroup(int32_t kind, const vCString& name, int32_t tool_command)
      : kind_(kind), name_(name), tool_command_(tool_command) {}
  ~CTN3PackageFileGroup() override;
  CTN3PackageFileGroup(const CTN3PackageFileGroup&) = delete;
  CTN3PackageFileGroup& operator=(const CTN3PackageFileGroup&) = delete;

  vCString GetName() const { return name_; }
  int32_t GetKind() const { return kind_; }
  int32_t GetToolCommand() const { return tool_command_; }
  CTN3PackageFile* GetOwner() const { return owner_; }
  void SetOwner(CTN3PackageFile* owner) { owner_ = owner; }
  int32_t GetFileCount() const { return files_.count; }
  CTN3PackageFileGroupData* GetFileData(int32_t index) const;
  const vCFolderRef& GetTargetFolder() const { return target_folder_; }
  // The kind's own folder (kind 2: the tool-preset folder), which every
  // installed file lies inside; empty until the target folder is resolved.
  const vCFolderRef& GetKindFolder() const { return kind_folder_; }

  // A file on disk: 0; 6 when the path names no file; 24 when no record can
  // be had.
  ResultCode AddFile(const vCString& path_text);

  // 6 for no stream or a group without files, 24 when a file record fails,
  // else the first failing write.
  ResultCode WriteGroup(vCStream* stream);
  // The whole stream as a group record; the owner's version decides how a
  // tool-preset group's tool reads. 2: the group is to be dropped (a tool
  // that no longer exists); 6 for no stream; 24 a damaged record.
  ResultCode ReadGroup(vCStream* stream);
  ResultCode ReadGroupIn(vCStream* stream, int64_t begin, int64_t end);
  // The folder the files install into: the kind's folder and, unless its
  // last component is the group name already, a sub-folder of the group's
  // name. 6 (nothing changed) for a group without a safe name, a kind or a
  // tool; otherwise 0, the target folder cleared when it cannot be entered
  // or does not lie inside the kind's folder.
  ResultCode ResolveTargetFolder(int32_t create);
  // Reads the group from the stream and installs every file: 0, 2 for a
  // group to drop, 6 without stream or owner, 24 when a file fails.
  ResultCode InstallGroup(vCStream* stream);
  ResultCode InstallGroupIn(vCStream* stream, int64_t begin, int64_t end);
  // Some file of the group is matched by no exclusion.
  bool HasIncludedFiles(const PackageFileExclusionList& exclusions) const;

 private:
  CTN3PackageFile* owner_ = nullptr;  // not owned
  int32_t kind_;
  vCString name_;
  int32_t tool_command_;
  vCArray<CTN3PackageFileGroupData*> files_;  // owned
  vCFolderRef target_folder_;
  vCFolderRef kind_folder_;
};

class CTN3PackageFile : public vCCmdTarget {
 public:
  // Install modes.
  static constexpr int32_t kInstallFresh = 0;
  static constexpr int32_t kInstallUnchecked = 1;
  static constexpr int32_t kInstallReplacing = 2;

  CTN3PackageFile();
  ~CTN3PackageFile() override;
  CTN3PackageFile(const CTN3PackageFile&) = delete;
  CTN3PackageFile& operator=(const CTN3PackageFile&) = delete;

  // The package owns the group from then on; 6 for none.
  ResultCode AddGroup(CTN3PackageFileGroup* group);
  int32_t GetGroupCount() const { return groups_.count; }
  CTN3PackageFileGroup* GetGroup(int32_t index) const;
  // A copy of the picture, 32 bits a pixel: 6 for none, 24 when no copy can
  // be made (no icon then).
  ResultCode SetIcon(const CImage* image);
  const CImage* GetIcon() const { return icon_; }
  void SetName(const vCString& text) { name_ = text; }
  void SetAuthor(const vCString& text) { author_ = text; }
  void SetDescription(const vCString& text) { description_ = text; }
  vCString GetName() const { return name_; }
  vCString GetAuthor() const { return author_; }
  vCString GetDescription() const { return description_; }
  const uint8_t* GetIdentifier() const { return identifier_; }
  void SetIdentifier(const uint8_t* bytes);
  int32_t GetVersion() const { return version_; }
  void SetVersion(int32_t version) { version_ = version; }
  const vCFRef& GetPackagePath() const { return package_path_; }
  vCCmdTarget* GetNotificationTarget() const { return notification_target_; }
  void SetNotificationTarget(vCCmdTarget* target) { notification_target_ = target; }
  const vCArray<vCString>& GetInstalledEntries() const { return installed_entries_; }
  const vCArray<vCString>& GetEarlierPlannedPaths() const { return earlier_planned_; }
  const vCArray<vCString>& GetEarlierInstalledPaths() const { return earlier_installed_; }
  int32_t IsReplacing() const { return replace_; }

  // Writes the package beside the file and moves it into place, so the file
  // ends up holding exactly this package. 6 for a package without groups;
  // the first failing write otherwise (the file then as it was).
  ResultCode WritePackageFile(const vCFRef& path);
  // 6 for a file without the package header, 24 for a damaged chunk or no
  // identifier, 5 without memory, the file's open failure.
  ResultCode ReadPackageFile(const vCFRef& path);

  // Installs the package read last (modes above). A fresh install of a
  // package installed before asks first and answers 0 at once; the answer
  // arrives in HandleMessage. On a failure part-way what was written is
  // recorded before the failure is answered.
  ResultCode InstallPackage(const PackageFileExclusionList* exclusions, int32_t mode);
  ResultCode HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override;
  bool IsFileIncluded(const CTN3PackageFileGroup* group, const vCString& file_name) const;

  // The record of this package (0), or a free name for a new one (2; with an
  // empty name the reference is left alone); 16 when every name is taken, 24
  // when the folder cannot be made.
  ResultCode FindInstalledRecordFile(vCFRef* record, const vCString& name);
  ResultCode WriteInstalledRecord(vCStream* stream);
  ResultCode ReadInstalledRecordPaths(vCStream* stream);
  // Each output may be null; with the name the only one, reading stops after
  // the name. 6 for no stream, 24 for a text or icon that cannot be read.
  static ResultCode ReadInstalledRecord(vCStream* stream, vCString* name, vCString* author, vCString* description,
                                        CImage** icon, vCArray<vCString>* entries);
  vCString MapReplacedPath(const vCString& planned) const;
  // The planned path is one the earlier record lists as written.
  bool IsEarlierInstalledPath(const vCString& path) const;

  // For the groups and files while they install.
  void AddInstalledEntry(const vCString& entry) { (void)installed_entries_.Add(entry); }
  const PackageFileExclusionList& GetExclusions() const { return exclusions_; }
  void Notify(uint32_t message, vCCmdTarget* sender, int32_t value);

 private:
  ResultCode WriteRecordFile();
  void DeleteGroups();

  uint8_t identifier_[package_file::kIdentifierSize] = {};
  int32_t version_ = package_file::kCurrentVersion;
  vCFRef package_path_;
  vCCmdTarget* notification_target_ = nullptr;  // not owned
  vCArray<CTN3PackageFileGroup*> groups_;       // owned
  vCString name_;
  vCString author_;
  vCString description_;
  CImage* icon_ = nullptr;  // owned
  int32_t replace_ = 0;
  vCArray<vCString> earlier_planned_;
  vCArray<vCString> earlier_installed_;
  vCArray<vCString> installed_entries_;
  PackageFileExclusionList exclusions_;
};

// The folder of the installed records, made when missing: 0, 24 when it
// cannot be had.
ResultCode GetInstalledRecordFolder(vCFolderRef* folder);
