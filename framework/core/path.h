#pragma once
// Path objects: every file and folder the program touches is named by one of
// these, never by a bare string. A path object is a kind word and a UTF-16 path
// text in the program's own form: an optional drive ("C:"), folders separated by
// '\' (a '/' is accepted wherever a text is split), a file name and an extension
// that begins with '.'. A folder's text ends with a separator. The platform layer
// turns the text into the system's form only when it calls the system.
//
//   vCBasePath   the family's base (kind given to the constructor)
//   vCFPath      a file path: splits and rebuilds its text, carries a type and a
//                creator code (kind 1)
//   vCFRef       the file reference most code uses (kind 2)
//   vCFRelative  a path inside the program's folder (kind 3, relative_path.h)
//   vCFolderRef  a folder (kind 4, folder_ref.h)
//
// Path objects hold no shared state; one thread uses one at a time. They are
// copied only through their constructors and Assign, and destroyed through their
// virtual destructor (heap objects come from the allocation hooks).
#include <cstdint>

#include "framework/core/cmd_target.h"
#include "framework/core/result_codes.h"
#include "framework/core/wide_string.h"

// A four-character code, first character in the most significant byte:
// FourCharCode("JPEG") is 0x4A504547.
constexpr uint32_t FourCharCode(const char (&code)[5]) {
  return (static_cast<uint32_t>(static_cast<unsigned char>(code[0])) << 24) |
         (static_cast<uint32_t>(static_cast<unsigned char>(code[1])) << 16) |
         (static_cast<uint32_t>(static_cast<unsigned char>(code[2])) << 8) |
         static_cast<uint32_t>(static_cast<unsigned char>(code[3]));
}

// The type or creator code of a path that has none.
inline constexpr uint32_t kUnsetTypeCode = FourCharCode("????");

// The kind words of the path family. No operation decides anything by them.
enum : int32_t {
  kPathKindBase = 0,
  kPathKindFile = 1,
  kPathKindFileRef = 2,
  kPathKindRelative = 3,
  kPathKindFolder = 4,
};

class vCFPath;
class vCFolderRef;

class vCBasePath : public vCBaseObject {
 public:
  vCBasePath(const vCString& text, int32_t kind);
  vCBasePath(const vCBasePath&) = delete;
  vCBasePath& operator=(const vCBasePath&) = delete;
  // Frees the text. Heap objects (new, or MemAlloc and placement new) are
  // released with delete, which gives the block back to the hooks.
  virtual ~vCBasePath();

  // The text is not empty.
  virtual bool HasPath() const;
  // Empties the text (its buffer is kept).
  virtual void Clear();
  // False here; file and folder objects ask the file system.
  virtual bool Exists() const;
  // 10 (not written) here; a folder reference creates its folder.
  virtual ResultCode Create();
  // The text becomes a copy of the given one. Answers 0, also when memory for the
  // copy runs out (the old text then stays). The text is taken by reference so
  // that a copy that fails cannot reach here as an empty text.
  virtual ResultCode ReplacePath(const vCString& text);
  // The full text. Every operation that needs the text takes it from here, so a
  // relative path answers with its resolved text.
  virtual vCString GetPath() const;

  int32_t GetKind() const { return kind_; }

  // Kind and full text (GetPath) of the other object.
  void Assign(const vCBasePath& other);
  // Stores the text through the virtual ReplacePath, so each kind keeps its form.
  ResultCode SetPathText(const vCString& text);

  // ---- folder operations (folder_ref.cpp) ----
  // Appends a sub-path written with ':' between names ("Presets:Papers"): ':' at
  // its ends dropped, the others turned into '', one '' put between. Stored
  // through ReplacePath, so a folder reference ends with '' afterwards. An empty
  // sub-path changes nothing. The result of storing.
  ResultCode AppendSubPath(const vCString& sub_path);
  // The relative text (':' between names) inside the program folder (selector 0)
  // or the support folder (any other), ending with '', no separator doubled.
  ResultCode SetInAppFolder(const vCString& relative_text, int32_t folder_selector);
  // The target file path becomes this object's text followed directly by the name.
  void MakeChildRef(const vCString& name, vCFPath& target) const;
  // The last name of the text, a closing '' ignored; empty when no '' stands
  // before it past the first character ("C:\A\B" gives "B", "C:" and "B" nothing).
  // Only '' separates here.
  vCString GetLastComponent() const;
  // The folder that holds this one (a closing separator ignored) into the target
  // through SetPathText: 0; 2 when there is none (the root, an empty text),
  // leaving the target alone.
  ResultCode GetParentFolder(vCBasePath& target) const;
  // A new folder reference holding the parent; null without text or parent, or
  // when memory runs out. The caller deletes it.
  vCFolderRef* NewParentFolderRef() const;
  // This text begins with the other's (ignoring case); an empty other holds
  // everything. No separator is checked.
  bool IsInFolder(const vCBasePath& other) const;

 protected:
  int32_t kind_;
  vCString path_;
};

class vCFPath : public vCBasePath {
 public:
  vCFPath(const vCString& text, int32_t kind, uint32_t type_code, uint32_t creator_code);

  // Empties the text and sets both codes to '????'.
  void Clear() override;

  // Both store the text as the base's ReplacePath does (always 0).
  virtual ResultCode SetPath(const vCString& text);
  virtual ResultCode SetFullPath(const vCString& text);

  // The setters rebuild the text with one part replaced. They answer 8 when the
  // path has no text, 6 when the given part is empty (except SetFileType) or the
  // text does not split or join (empty, a part too long, 260 characters or
  // more), else the result of storing the new text. A failed setter leaves the
  // text unchanged.
  virtual ResultCode SetName(const vCString& name);
  virtual ResultCode SetFolder(const vCString& folder);
  virtual ResultCode SetDrive(const vCString& drive);
  // An id outside 0..25 counts as 0. The new extension is empty when the path has
  // none and add_if_missing is 0, else the given one, else the id's default
  // extension (an empty one removes the extension). A type code of 0 takes the
  // id's code. The code is stored before the text is rebuilt.
  virtual ResultCode SetFileType(int32_t file_type_id, int32_t add_if_missing, const vCString& extension,
                                 uint32_t type_code);
  // A type code of '????' takes TypeCodeForExtension of the extension; it is
  // stored before the text is rebuilt. A path without extension keeps having none
  // unless add_if_missing is set. The dot may be left off the extension.
  virtual ResultCode SetExtension(const vCString& extension, int32_t add_if_missing, uint32_t type_code);

  // The parts of the text; all empty for a path without text.
  virtual vCString GetFolder() const;     // drive and folder: "C:\Work\"
  virtual vCString GetDrive() const;      // "C:"
  virtual vCString ExtractName() const;   // name without folder and extension
  virtual vCString GetExtension() const;  // with its dot: ".png"
  virtual vCString GetFileName() const;   // name and extension
  virtual vCString GetPathCopy() const;   // GetPath

  // The other's text, upper-cased, is a proper beginning of this one's,
  // upper-cased. No separator is checked: "C:\ABC\x" lies within "C:\A".
  virtual bool IsWithin(const vCBasePath& other) const;
  // The last (own length - other's length) characters of this text when the
  // other's is shorter, else empty. The beginnings are not compared.
  virtual vCString GetRelativePath(const vCBasePath& other) const;

  // Stores this path's folder (GetFolder) into the target; the target's result.
  ResultCode GetFolderRef(vCBasePath& target) const;
  // The file-type id of the codec or built-in type that reads (writes) files of
  // this path's extension; 0 for a path without text or an unknown extension.
  int32_t GetReadableTypeId() const;
  int32_t GetWritableTypeId() const;

  // Opens the full text with the desktop's handler for it (ShellOpen, no
  // parameters); a folder opens in the file browser.
  ResultCode OpenInShell() const;

  uint32_t GetTypeCode() const { return typeCode_; }
  uint32_t GetCreatorCode() const { return creatorCode_; }
  // The file dialogs store the type of the filter the user chose.
  void SetTypeCode(uint32_t type_code) { typeCode_ = type_code; }

 protected:
  uint32_t typeCode_;
  uint32_t creatorCode_;
};

class vCFRef : public vCFPath {
 public:
  vCFRef();
  explicit vCFRef(const vCString& text);
  // Both codes '????', then the other's kind and full text (Assign).
  explicit vCFRef(const vCBasePath& other);
  vCFRef(const vCFRef& other);

  // The kind, the full text (GetPath) and both codes of the other. When
  // memory for a longer text runs out the old text stays and the rest is
  // still copied; an empty text empties this one.
  using vCBasePath::Assign;
  vCFRef& Assign(const vCFRef& other);
  // The full text names an existing file or folder (FileExists).
  bool Exists() const override;
  // As SetPath.
  ResultCode ReplacePath(const vCString& text) override;
  // The same kind, and full texts equal once both are upper-cased (two empty
  // texts are the same file).
  bool IsSameFile(const vCFRef& other) const;
};

// Splits a path text into its parts; each output may be null, a given one is
// emptied first. 6 for an empty text or a part longer than its limit (drive 2,
// folder, name and extension 255 characters each), else 0.
ResultCode SplitPathText(const vCString& text, vCString* drive, vCString* folder, vCString* name, vCString* extension);

// Joins the parts: the drive's first character and ':', the folder with a closing
// '\' when it has none, the name, the extension with a leading '.' when it has
// none; empty parts are left out. Empty when the parts add up to 260 characters
// or more, or the joined text is longer than 260.
vCString MakePathText(const vCString& drive, const vCString& folder, const vCString& name, const vCString& extension);

// The type code of the first built-in file type whose default extension equals
// the given one (ignoring case, dot optional); '????' when none does.
uint32_t TypeCodeForExtension(const vCString& extension);

// The object's full text names an existing file or folder. False for no text.
bool FileExists(const vCBasePath& path);
