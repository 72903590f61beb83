#include "framework/core/folder_ref.h"

vCFolderRef::vCFolderRef() : vCBasePath(vCString(), kPathKindFolder) {}

vCFolderRef::vCFolderRef(const vCString& text) : vCBasePath(text, kPathKindFolder) {}

vCFolderRef::vCFolderRef(const vCBasePath& other) : vCFolderRef() { Assign(other); }

vCFolderRef::vCFolderRef(const vCFolderRef& other) : vCFolderRef(static_cast<const vCBasePath&>(other)) {}
