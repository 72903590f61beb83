#include "framework/core/path.h"

#include <initializer_list>

#include "framework/core/file_types.h"
#include "platform/files.h"

namespace {

constexpr int32_t kMaxDriveLength = 2;
constexpr int32_t kMaxPartLength = 255;
constexpr int32_t kMaxPathLength = 260;

bool IsSeparator(char16_t character) { return character == u'\\' || character == u'/'; }

struct PathParts {
  vCString drive;
  vCString folder;
  vCString name;
  vCString extension;
};

ResultCode SplitInto(const vCString& text, PathParts& parts) {
  return SplitPathText(text, &parts.drive, &parts.folder, &parts.name, &parts.extension);
}

// Joins the parts and stores the text through the path's (virtual) SetPath.
ResultCode StoreJoined(vCFPath& path, const PathParts& parts) {
  const vCString joined = MakePathText(parts.drive, parts.folder, parts.name, parts.extension);
  if (joined.IsEmpty()) return kResultBadParameter;
  return path.SetPath(joined);
}

void SetOutput(vCString* output, const vCString& value) {
  if (output != nullptr) *output = value;
}

}  // namespace

// ---- free functions ----

ResultCode SplitPathText(const vCString& text, vCString* drive, vCString* folder, vCString* name, vCString* extension) {
  for (vCString* output : {drive, folder, name, extension})
    if (output != nullptr) *output = u"";
  const int32_t length = text.GetLength();
  if (text.IsEmpty()) return kResultBadParameter;

  int32_t start = 0;
  if (length >= 2 && text[1] == u':') start = 2;
  int32_t last_separator = -1;
  for (int32_t i = start; i < length; ++i)
    if (IsSeparator(text[i])) last_separator = i;
  const int32_t final_start = last_separator >= 0 ? last_separator + 1 : start;
  int32_t dot = -1;
  for (int32_t i = final_start; i < length; ++i)
    if (text[i] == u'.') dot = i;
  const int32_t name_end = dot >= 0 ? dot : length;

  // Parts too long for the system's path limits are refused rather than cut: a
  // cut part would name another file.
  if (start > kMaxDriveLength || final_start - start > kMaxPartLength || name_end - final_start > kMaxPartLength ||
      length - name_end > kMaxPartLength)
    return kResultBadParameter;

  SetOutput(drive, text.Left(start));
  SetOutput(folder, text.Mid(start, final_start - start));
  SetOutput(name, text.Mid(final_start, name_end - final_start));
  SetOutput(extension, text.Mid(name_end, length - name_end));
  return kResultSuccess;
}

vCString MakePathText(const vCString& drive, const vCString& folder, const vCString& name, const vCString& extension) {
  const int64_t sum =
      static_cast<int64_t>(drive.GetLength()) + folder.GetLength() + name.GetLength() + extension.GetLength();
  if (sum >= kMaxPathLength) return vCString();

  const bool add_separator = !folder.IsEmpty() && !IsSeparator(folder[folder.GetLength() - 1]);
  const bool add_dot = !extension.IsEmpty() && extension[0] != u'.';
  const int32_t expected = (drive.IsEmpty() ? 0 : 2) + folder.GetLength() + (add_separator ? 1 : 0) + name.GetLength() +
                           extension.GetLength() + (add_dot ? 1 : 0);
  if (expected > kMaxPathLength) return vCString();

  vCString text;
  if (text.Reserve(expected) != kResultSuccess) return vCString();
  if (!drive.IsEmpty()) {
    text += drive.Left(1);
    text += u":";
  }
  text += folder;
  if (add_separator) text += u"\\";
  text += name;
  if (add_dot) text += u".";
  text += extension;
  // A piece that could not be appended would leave a text naming another file.
  if (text.GetLength() != expected) return vCString();
  return text;
}

uint32_t TypeCodeForExtension(const vCString& extension) {
  if (extension.IsEmpty()) return kUnsetTypeCode;
  vCString wanted = extension[0] == u'.' ? extension : vCString(u".") + extension;
  wanted.MakeUpper();
  for (int32_t id = kFileTypeNone; id <= kFileTypeAudioGroupEnd; ++id) {
    vCString known = FileTypeDefaultExtension(id);
    known.MakeUpper();
    if (known == wanted) return FileTypeCode(id);
  }
  return kUnsetTypeCode;
}

bool FileExists(const vCBasePath& path) {
  const vCString text = path.GetPath();
  if (text.IsEmpty()) return false;
  return plat::PathExists(text.c_str());
}

// ---- vCBasePath ----

vCBasePath::vCBasePath(const vCString& text, int32_t kind) : kind_(kind), path_(text) {}

vCBasePath::~vCBasePath() = default;

bool vCBasePath::HasPath() const { return !path_.IsEmpty(); }

void vCBasePath::Clear() { path_ = u""; }

bool vCBasePath::Exists() const { return false; }

ResultCode vCBasePath::Create() { return kResultNotImplemented; }

ResultCode vCBasePath::ReplacePath(const vCString& text) {
  path_ = text;
  return kResultSuccess;
}

vCString vCBasePath::GetPath() const { return path_; }

void vCBasePath::Assign(const vCBasePath& other) {
  kind_ = other.kind_;
  path_ = other.GetPath();
}

ResultCode vCBasePath::SetPathText(const vCString& text) { return ReplacePath(text); }

// ---- vCFPath ----

vCFPath::vCFPath(const vCString& text, int32_t kind, uint32_t type_code, uint32_t creator_code)
    : vCBasePath(text, kind), typeCode_(type_code), creatorCode_(creator_code) {}

void vCFPath::Clear() {
  vCBasePath::Clear();
  typeCode_ = kUnsetTypeCode;
  creatorCode_ = kUnsetTypeCode;
}

ResultCode vCFPath::SetPath(const vCString& text) { return vCBasePath::ReplacePath(text); }

ResultCode vCFPath::SetFullPath(const vCString& text) { return vCFPath::SetPath(text); }

ResultCode vCFPath::SetName(const vCString& name) {
  if (!HasPath()) return kResultInvalidObject;
  if (name.IsEmpty()) return kResultBadParameter;
  PathParts parts;
  if (SplitInto(GetPath(), parts) != kResultSuccess) return kResultBadParameter;
  parts.name = name;
  return StoreJoined(*this, parts);
}

ResultCode vCFPath::SetFolder(const vCString& folder) {
  if (!HasPath()) return kResultInvalidObject;
  if (folder.IsEmpty()) return kResultBadParameter;
  PathParts parts;
  if (SplitInto(GetPath(), parts) != kResultSuccess) return kResultBadParameter;
  vCString given_drive;
  if (SplitPathText(folder, &given_drive, &parts.folder, nullptr, nullptr) != kResultSuccess)
    return kResultBadParameter;
  if (!given_drive.IsEmpty()) parts.drive = given_drive;
  return StoreJoined(*this, parts);
}

ResultCode vCFPath::SetDrive(const vCString& drive) {
  if (!HasPath()) return kResultInvalidObject;
  if (drive.IsEmpty()) return kResultBadParameter;
  PathParts parts;
  if (SplitInto(GetPath(), parts) != kResultSuccess) return kResultBadParameter;
  parts.drive = drive;
  return StoreJoined(*this, parts);
}

ResultCode vCFPath::SetFileType(int32_t file_type_id, int32_t add_if_missing, const vCString& extension,
                                uint32_t type_code) {
  if (!HasPath()) return kResultInvalidObject;
  if (file_type_id < kFileTypeNone || file_type_id > kFileTypeUnknown) file_type_id = kFileTypeNone;
  typeCode_ = type_code != 0 ? type_code : FileTypeCode(file_type_id);
  PathParts parts;
  if (SplitInto(GetPath(), parts) != kResultSuccess) return kResultBadParameter;
  if (parts.extension.IsEmpty() && add_if_missing == 0) {
    // stays without extension
  } else if (!extension.IsEmpty()) {
    parts.extension = extension;
  } else {
    parts.extension = FileTypeDefaultExtension(file_type_id);
  }
  return StoreJoined(*this, parts);
}

ResultCode vCFPath::SetExtension(const vCString& extension, int32_t add_if_missing, uint32_t type_code) {
  if (!HasPath()) return kResultInvalidObject;
  if (extension.IsEmpty()) return kResultBadParameter;
  typeCode_ = type_code != kUnsetTypeCode ? type_code : TypeCodeForExtension(extension);
  PathParts parts;
  if (SplitInto(GetPath(), parts) != kResultSuccess) return kResultBadParameter;
  if (!parts.extension.IsEmpty() || add_if_missing != 0) parts.extension = extension;
  return StoreJoined(*this, parts);
}

vCString vCFPath::GetFolder() const {
  vCString drive, folder;
  if (!HasPath() || SplitPathText(GetPath(), &drive, &folder, nullptr, nullptr) != kResultSuccess) return vCString();
  return drive + folder;
}

vCString vCFPath::GetDrive() const {
  vCString drive;
  if (HasPath()) SplitPathText(GetPath(), &drive, nullptr, nullptr, nullptr);
  return drive;
}

vCString vCFPath::ExtractName() const {
  vCString name;
  if (HasPath()) SplitPathText(GetPath(), nullptr, nullptr, &name, nullptr);
  return name;
}

vCString vCFPath::GetExtension() const {
  vCString extension;
  if (HasPath()) SplitPathText(GetPath(), nullptr, nullptr, nullptr, &extension);
  return extension;
}

vCString vCFPath::GetFileName() const {
  vCString name, extension;
  if (!HasPath() || SplitPathText(GetPath(), nullptr, nullptr, &name, &extension) != kResultSuccess) return vCString();
  return name + extension;
}

vCString vCFPath::GetPathCopy() const { return GetPath(); }

bool vCFPath::IsWithin(const vCBasePath& other) const {
  vCString own = GetPath();
  vCString outer = other.GetPath();
  if (outer.GetLength() >= own.GetLength()) return false;
  own.MakeUpper();
  outer.MakeUpper();
  return own.Left(outer.GetLength()) == outer;
}

vCString vCFPath::GetRelativePath(const vCBasePath& other) const {
  const vCString own = GetPath();
  const int32_t other_length = other.GetPath().GetLength();
  if (other_length >= own.GetLength()) return vCString();
  return own.Right(own.GetLength() - other_length);
}

ResultCode vCFPath::GetFolderRef(vCBasePath& target) const { return target.SetPathText(GetFolder()); }

int32_t vCFPath::GetReadableTypeId() const {
  if (!HasPath()) return kFileTypeNone;
  return FindReadableTypeByExtension(GetExtension());
}

int32_t vCFPath::GetWritableTypeId() const {
  if (!HasPath()) return kFileTypeNone;
  return FindWritableTypeByExtension(GetExtension());
}

// ---- vCFRef ----

vCFRef::vCFRef() : vCFPath(vCString(), kPathKindFileRef, kUnsetTypeCode, kUnsetTypeCode) {}

vCFRef::vCFRef(const vCString& text) : vCFPath(text, kPathKindFileRef, kUnsetTypeCode, kUnsetTypeCode) {}

vCFRef::vCFRef(const vCBasePath& other) : vCFRef() { Assign(other); }

vCFRef::vCFRef(const vCFRef& other) : vCFRef(static_cast<const vCBasePath&>(other)) {}

vCFRef& vCFRef::Assign(const vCFRef& other) {
  kind_ = other.GetKind();
  (void)ReplacePath(other.GetPath());
  typeCode_ = other.GetTypeCode();
  creatorCode_ = other.GetCreatorCode();
  return *this;
}

bool vCFRef::Exists() const { return FileExists(*this); }

ResultCode vCFRef::ReplacePath(const vCString& text) { return vCFPath::SetPath(text); }

bool vCFRef::IsSameFile(const vCFRef& other) const {
  if (GetKind() != other.GetKind()) return false;
  vCString mine = GetPath();
  vCString theirs = other.GetPath();
  mine.MakeUpper();
  theirs.MakeUpper();
  return mine == theirs;
}
