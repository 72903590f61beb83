#pragma once
// The removal of an installed resource package: the files its installed
// record lists as written are deleted, the folders they were written into
// are removed when that left them empty, and the record goes. The record is
// outside data too (a file in the user's folder anyone may edit), so only
// what lies inside a kind's folder below the user's resources (or the
// documents folder, for documents) as the file system sees it is deleted,
// and a folder is removed only below a kind's folder, never the kind's
// folder itself, the resources folder or the user's documents.
//
// Main thread only.
#include <cstdint>

#include "app/ui/ui_manager.h"
#include "framework/core/array.h"
#include "framework/core/path.h"
#include "framework/core/result_codes.h"

// 0 with the record deleted and the kinds (kind, tool command) whose
// collections changed noted once each; the code of a record that cannot be
// read, or the last failure of a deletion, with the record kept (the files
// deleted meanwhile stay deleted).
ResultCode RemoveInstalledPackage(const vCFRef& record, vCArray<CTN3UIManager::CollectionRescan>* kinds);
