#pragma once
// The UI manager's answers to what the resource collections ask of it
// (resource_collection_services.h): its own texts, the settings store's
// records and the yes/no dialog. The UI manager keeps one for its life; it
// is registered while it lives.
//
// Main thread only.
#include <cstdint>

#include "app/document/resource_collection_services.h"

class CTN3UIManager;

class CTN3CollectionServices final : public CResourceCollectionServices {
 public:
  explicit CTN3CollectionServices(CTN3UIManager* ui);
  ~CTN3CollectionServices();
  CTN3CollectionServices(const CTN3CollectionServices&) = delete;
  CTN3CollectionServices& operator=(const CTN3CollectionServices&) = delete;

  vCString LoadStringById(uint32_t id) override;
  ResultCode ReadRecord(uint32_t record_id, vCMemFile* payload) override;
  ResultCode ShowMessageDialog(int32_t title_string_id, const vCString& message, int32_t button_label,
                               vCCmdTarget* target) override;

 private:
  CTN3UIManager* ui_;
};
