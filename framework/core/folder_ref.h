#pragma once
// vCFolderRef: a path object that names a folder (kind 4). Its text is stored as
// given here; the folder operations come with the folder helpers.
#include "framework/core/path.h"

class vCFolderRef : public vCBasePath {
 public:
  vCFolderRef();
  explicit vCFolderRef(const vCString& text);
  // The other object's kind and full text (Assign).
  explicit vCFolderRef(const vCBasePath& other);
  vCFolderRef(const vCFolderRef& other);
};
