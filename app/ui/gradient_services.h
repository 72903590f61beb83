#pragma once
// CTN3GradientServices: what the backbone's gradient manager asks of the user
// interface: its gradient collection (the category folders of gradient files
// in the program's resources and in the user's resources, "Gradients" of
// string 150156) and the choice of a Photoshop gradient file. The program
// makes one for its whole run; it registers itself while it lives.
//
// Main thread only.
#include <cstdint>

#include "app/document/gradient_manager.h"

class CTN3ResourceCategory;
class CTN3ResourceCollection;
class vCStream;

class CTN3GradientServices final : public CGradientManagerServices {
 public:
  CTN3GradientServices();
  ~CTN3GradientServices();
  CTN3GradientServices(const CTN3GradientServices&) = delete;
  CTN3GradientServices& operator=(const CTN3GradientServices&) = delete;

  CTN3ResourceCollection* OpenGradientCollection(vCCmdTarget* owner, ResultCode* result) override;
  ResultCode ChoosePhotoshopGradientFile(vCFRef* out) override;
};

// The collection's item check: the file holds a gradient file's header.
int32_t IsGradientItem(vCStream* file, CTN3ResourceCategory* category);

// The backbone's gradient collection; null without a backbone or collection.
CTN3ResourceCollection* GetGradientCollection();
