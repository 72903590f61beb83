/*
 * Joins and splits folder texts for path objects, and builds folder creation, special folders and
 * the folder browser on top of that. The text work is done on local copies and the path object is
 * written last, through ReplacePath or SetPathText, so a vCFolderRef gets its closing separator
 * there and a file path does not. Relative texts may use ':' between names, which becomes '\'
 * before joining. Several joins compare lengths afterwards, since a concatenation that ran out of
 * memory shows only as a shorter text.
 */
#include "framework/core/folder_ref.h"

#include <string>

#include "framework/core/relative_path.h"
#include "framework/core/app_services.h"
#include "platform/dialogs.h"
#include "platform/folders.h"

namespace {

bool IsSeparator(char16_t character) { return character == u'\\' || character == u'/'; }

// The empty test comes first because the index of the last character would be -1 for an empty
// text.
bool EndsWithSeparator(const vCString& text) { return !text.IsEmpty() && IsSeparator(text[text.GetLength() - 1]); }

// The text with a closing '\' unless it has a separator there already. False
// when memory ran out (a concatenation that fails comes back shorter).
bool WithClosingSeparator(const vCString& text, vCString& out) {
  if (EndsWithSeparator(text)) {
    out = text;
    return out.GetLength() == text.GetLength();
  }
  out = text + vCString(u"\\");
  return out.GetLength() == text.GetLength() + 1;
}

ResultCode StoreSpecialFolder(plat::SpecialFolder which, vCBasePath& path) {
  std::u16string text;
  if (!plat::GetSpecialFolder(which, text)) return kResultCreateFailed;
  // Reached only when the system gave a folder, so a failure leaves the path object's old text in
  // place.
  path.SetPathText(vCString(text.c_str()));
  return kResultSuccess;
}

}  // namespace

// ---- folder operations of every path object ----

ResultCode vCBasePath::AppendSubPath(const vCString& sub_path) {
  // Returning here keeps an empty sub path from adding a closing separator: "C:\R" stays "C:\R".
  if (sub_path.IsEmpty()) return kResultSuccess;
  vCString sub = sub_path;
  // The outer colons go before the inner ones are turned into separators, otherwise they would
  // double the separator at the join: ":Presets:Papers:" becomes "Presets:Papers", then
  // "Presets\Papers".
  sub.TrimSet(vCString(u":"));
  sub.ReplaceChar(u':', u'\\');
  vCString text;
  if (!WithClosingSeparator(GetPath(), text)) return kResultOutOfMemory;
  const vCString joined = text + sub;
  if (joined.GetLength() != text.GetLength() + sub.GetLength()) return kResultOutOfMemory;
  // The virtual ReplacePath decides the ending: a folder reference closes the text with a
  // separator, a file reference keeps it as joined.
  return ReplacePath(joined);
}

ResultCode vCBasePath::SetInAppFolder(const vCString& relative_text, int32_t folder_selector) {
  vCString folder = GetAppFolderText(folder_selector);
  vCString relative = relative_text;
  relative.ReplaceChar(u':', u'\\');
  vCString closed;
  if (!WithClosingSeparator(relative, closed)) return kResultOutOfMemory;
  // closed holds at least its closing separator, so index 0 is valid even for an empty relative
  // text. With "C:\App\" and "\Resources\" the folder gives up its own separator and the join is
  // "C:\App\Resources\".
  if (IsSeparator(closed[0]) && EndsWithSeparator(folder)) folder = folder.Left(folder.GetLength() - 1);
  const vCString joined = folder + closed;
  if (joined.GetLength() != folder.GetLength() + closed.GetLength()) return kResultOutOfMemory;
  return ReplacePath(joined);
}

// The name follows the text directly, so this object's text must already end with a separator.
void vCBasePath::MakeChildRef(const vCString& name, vCFPath& target) const { target.SetPath(GetPath() + name); }

vCString vCBasePath::GetLastComponent() const {
  vCString text = GetPath();
  if (text.IsEmpty()) return vCString();
  if (text[text.GetLength() - 1] == u'\\') text = text.Left(text.GetLength() - 1);
  // Index 0 is not looked at, so a name right after a leading '\' is not found: "\home\" gives an
  // empty text, "\home\ann\" gives "ann".
  for (int32_t i = text.GetLength() - 1; i >= 1; --i)
    if (text[i] == u'\\') return text.Right(text.GetLength() - i - 1);
  return vCString();
}

// The parent must be at least two characters shorter than the own text. "C:\A\B\" has 7 characters
// and its parent "C:\A\" 5, below 7 - 1, so it is stored. The root "C:\" comes back as "C:", 2
// against 3 - 1, and answers kResultHandled with the target untouched.
ResultCode vCBasePath::GetParentFolder(vCBasePath& target) const {
  const vCString own = GetPath();
  vCString text = own;
  if (EndsWithSeparator(text)) text = text.Left(text.GetLength() - 1);
  vCString drive, folder;
  SplitPathText(text, &drive, &folder, nullptr, nullptr);
  const vCString parent = drive + folder;
  if (parent.GetLength() < own.GetLength() - 1) {
    target.SetPathText(parent);
    return kResultSuccess;
  }
  return kResultHandled;
}

// The caller owns the returned object and deletes it. Null also stands for a path that has no
// parent.
vCFolderRef* vCBasePath::NewParentFolderRef() const {
  if (!HasPath()) return nullptr;
  vCFolderRef* parent = new vCFolderRef();
  if (parent == nullptr) return nullptr;
  if (GetParentFolder(*parent) != kResultSuccess) {
    delete parent;
    return nullptr;
  }
  return parent;
}

// A comparison of upper-cased texts, not of the file system. The closing separator of the other
// text matters: "C:\A\" does not contain "C:\AB\", while "C:\A" would. An empty other text
// contains every path.
bool vCBasePath::IsInFolder(const vCBasePath& other) const {
  vCString own = GetPath();
  vCString outer = other.GetPath();
  own.MakeUpper();
  outer.MakeUpper();
  if (own == outer) return true;
  if (own.GetLength() < outer.GetLength()) return false;
  return own.Left(outer.GetLength()) == outer;
}

// ---- vCFolderRef ----

vCFolderRef::vCFolderRef() : vCBasePath(vCString(), kPathKindFolder) {}

vCFolderRef::vCFolderRef(const vCString& text) : vCBasePath(text, kPathKindFolder) {}

vCFolderRef::vCFolderRef(const vCBasePath& other) : vCFolderRef() { Assign(other); }

// The cast selects the vCBasePath constructor; without it this constructor would delegate to
// itself.
vCFolderRef::vCFolderRef(const vCFolderRef& other) : vCFolderRef(static_cast<const vCBasePath&>(other)) {}

bool vCFolderRef::Exists() const { return IsFolderAccessible(*this); }

// Works upwards by recursion: each level makes its parent before itself, and the climb ends at a
// folder that exists or at a text without a parent.
ResultCode vCFolderRef::Create() {
  if (Exists()) return kResultSuccess;
  vCFolderRef parent;
  if (GetParentFolder(parent) == kResultHandled) return kResultHandled;
  // A parent that cannot be made shows in the failure of this folder.
  parent.Create();
  const vCString text = GetPath();
  return plat::MakeFolder(text.c_str()) ? kResultSuccess : kResultCreateFailed;
}

ResultCode vCFolderRef::ReplacePath(const vCString& text) {
  vCString closed;
  if (!WithClosingSeparator(text, closed)) return kResultSuccess;
  // The call names the base class, because the virtual one would come back here without end.
  return vCBasePath::ReplacePath(closed);
}

vCFolderRef* vCFolderRef::NewSubFolderRef(const vCString& name) const {
  if (!HasPath()) return nullptr;
  const vCString own = GetPath();
  const vCString text = own + name;
  if (text.GetLength() != own.GetLength() + name.GetLength()) return nullptr;
  vCFolderRef* folder = new vCFolderRef();
  if (folder == nullptr) return nullptr;
  // SetPathText adds the closing separator that the joined text still lacks.
  folder->SetPathText(text);
  return folder;
}

vCFRef* vCFolderRef::NewFileRef(const vCString& name) const {
  // A folder without text is accepted here, unlike in NewSubFolderRef; the path is then the
  // converted name alone.
  vCString converted = name;
  converted.ReplaceChar(u':', u'\\');
  const vCString own = GetPath();
  const vCString text = own + converted;
  // ':' is replaced one character for one, so the length of the original name still serves for the
  // check.
  if (text.GetLength() != own.GetLength() + name.GetLength()) return nullptr;
  vCFRef* file = new vCFRef();
  if (file == nullptr) return nullptr;
  file->SetPath(text);
  return file;
}

// ---- special folders ----

ResultCode GetDesktopFolder(vCBasePath& path) { return StoreSpecialFolder(plat::SpecialFolder::kDesktop, path); }

ResultCode GetPersonalFolderPath(vCBasePath& path) {
  return StoreSpecialFolder(plat::SpecialFolder::kDocuments, path);
}

ResultCode GetPicturesFolder(vCBasePath& path) { return StoreSpecialFolder(plat::SpecialFolder::kPictures, path); }

ResultCode GetAppDataFolder(vCBasePath& path) { return StoreSpecialFolder(plat::SpecialFolder::kAppData, path); }

// ---- folder tests ----

bool IsFolderAccessible(const vCBasePath& path) {
  const vCString text = path.GetPath();
  if (text.IsEmpty()) return false;
  return plat::IsFolderAccessible(text.c_str());
}

ResultCode CreateAppFolder(const vCString& relative_text, int32_t folder_selector) {
  vCString relative = relative_text;
  relative.ReplaceChar(u':', u'\\');
  vCFolderRef folder;
  const ResultCode set = folder.SetInAppFolder(relative, folder_selector);
  if (set != kResultSuccess) return set;
  if (IsFolderAccessible(folder)) return kResultSuccess;
  return folder.Create();
}

bool IsAppFolderAccessible(const vCString& relative_text, int32_t folder_selector) {
  vCString relative = relative_text;
  relative.ReplaceChar(u':', u'\\');
  // Nothing is inserted or removed at the join, unlike in SetInAppFolder, so the application
  // folder's text has to bring its own closing separator.
  const vCString text = GetAppFolderText(folder_selector) + relative;
  if (text.IsEmpty()) return false;
  return plat::IsFolderAccessible(text.c_str());
}

// ---- folder browser ----

ResultCode BrowseForFolder(vCBasePath& folder) {
  plat::FolderDialogRequest request;
  request.owner = GetMainWindowHandle();
  request.title = u"Select a directory...";
  if (folder.HasPath()) request.initialFolder = folder.GetPath().c_str();

  const plat::FolderDialogAnswer answer = plat::RunFolderDialog(request);

  // Only a chosen folder gets past the switch; the other outcomes return before the object is
  // written.
  switch (answer.outcome) {
    case plat::FolderDialogOutcome::kCancelled:
      return kResultHandled;
    case plat::FolderDialogOutcome::kNoFileSystemPath:
      return kResultCreateFailed;
    case plat::FolderDialogOutcome::kChosen:
      break;
  }
  folder.SetPathText(vCString(answer.path.c_str()));
  return kResultSuccess;
}
