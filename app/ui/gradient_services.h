#pragma once
// CTN3GradientServices: what the backbone's gradient manager asks of the user
// interface: its gradient collection (the category folders of gradient files
// in the program's resources and in the user's resources, "Gradients" of
// string 150156) and the choice of a Photoshop gradient file. The program
// makes one for its whole run; it registers itself while it lives.
//
// Main thread only.
#include "app/document/gradient_manager.h"

class CTN3ResourceCollection;

class CTN3GradientServices final : public CGradientManagerServices {
 public:
  CTN3GradientServices();
  ~CTN3GradientServices();
  CTN3GradientServices(const CTN3GradientServices&) = delete;
  CTN3GradientServices& operator=(const CTN3GradientServices&) = delete;

  vCCmdTarget* OpenGradientCollection(vCCmdTarget* owner, ResultCode* result) override;
  ResultCode WriteGradientCollectionState(vCCmdTarget* collection, vCStream* stream) override;
  ResultCode ChoosePhotoshopGradientFile(vCFRef* out) override;
};

// The collection's item filter: the file opens and holds a gradient file.
bool IsGradientFileItem(const vCString& path);

// The backbone's gradient collection; null without a backbone or collection.
CTN3ResourceCollection* GetGradientCollection();
