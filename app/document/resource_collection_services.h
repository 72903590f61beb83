#pragma once
// What the resource collections ask of the UI manager above them: a text of
// its own string table (the menu separator's), a record of the settings
// store, and the yes/no dialog that tells of a name already taken. The UI
// manager registers its answers while it lives; with none registered the
// collections act as in a program without a UI manager: no menu is built,
// no state is read back and no dialog shows.
//
// Main thread only.
#include <cstdint>

#include "framework/core/cmd_target.h"
#include "framework/core/result_codes.h"
#include "framework/core/wide_string.h"

class vCMemFile;

class CResourceCollectionServices {
 public:
  // The UI manager's own text of the id; empty when it has none.
  virtual vCString LoadStringById(uint32_t id) = 0;
  // The payload of the settings store's record into the stream, rewound: 0;
  // non-zero when there is no store or no such record.
  virtual ResultCode ReadRecord(uint32_t record_id, vCMemFile* payload) = 0;
  // The yes/no dialog of one button ("CID_ShowYesNoDialog"): the title
  // string id, the message, the button's label string id; the answer goes
  // to the target. The command's result.
  virtual ResultCode ShowMessageDialog(int32_t title_string_id, const vCString& message, int32_t button_label,
                                       vCCmdTarget* target) = 0;

 protected:
  CResourceCollectionServices() = default;
  ~CResourceCollectionServices() = default;
};

CResourceCollectionServices* GetResourceCollectionServices();
// Null withdraws them.
void SetResourceCollectionServices(CResourceCollectionServices* services);
