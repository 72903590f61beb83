#pragma once
// vCFRelative: a file path inside the program's own folders, where the program
// finds its resources whatever the current directory is. Code names such a file
// by a text with ':' between folder names ("Resources:Languages:Strings.vsf") and
// a folder selector; the object keeps the text with '\' in place of ':' and
// answers every path operation with the full text: the folder followed directly
// by the relative text.
#include <cstdint>

#include "framework/core/path.h"

class vCFRelative : public vCFPath {
 public:
  // Empty text, selector 0.
  vCFRelative();
  // The text stored as ReplacePath stores it. Selector 0 chooses the program
  // folder, any other value the support folder.
  vCFRelative(const vCString& relative_text, int32_t folder_selector);

  // Selector 0, text emptied, both codes '????'.
  void Clear() override;
  // The full text names an existing file or folder.
  bool Exists() const override;
  // Every ':' of the text turned into '\', the result stored. Always 0.
  ResultCode ReplacePath(const vCString& text) override;
  // The folder text (ending with '\') followed directly by the relative text;
  // empty when the relative text is, the relative text alone when the folder is.
  vCString GetPath() const override;

  // A text that begins with this object's folder is stored without it, so that
  // the setters, which rebuild the full text, keep the path relative. Any other
  // text is stored as given.
  ResultCode SetPath(const vCString& text) override;
  ResultCode SetFullPath(const vCString& text) override;

  int32_t GetFolderSelector() const { return folderSelector_; }

 private:
  int32_t folderSelector_ = 0;
};

// The folder a selector chooses, ending with '\': 0 the program folder, any other
// value the support folder.
vCString GetAppFolderText(int32_t folder_selector);
