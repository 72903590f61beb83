#pragma once
// CTN3UIBaseObject: the base of every manager and pane the UI manager holds.
// Its construction registers the object with the application's UI manager, so
// that the UI manager's broadcasts reach it, and its destruction unregisters
// it. Registration happens before the derived part is built and unregistration
// after it is gone; objects made while there is no application UI manager are
// not registered and have no owner. Main thread only.
#include "framework/core/cmd_target.h"

class CTN3UIManager;
class CWidget;

class CTN3UIBaseObject : public vCCmdTarget {
 public:
  CTN3UIBaseObject();
  ~CTN3UIBaseObject() override;
  CTN3UIBaseObject(const CTN3UIBaseObject&) = delete;
  CTN3UIBaseObject& operator=(const CTN3UIBaseObject&) = delete;

  // The widget that holds the object's content: none here; panes answer theirs.
  virtual CWidget* GetContentWidget();

  CTN3UIManager* GetOwner() const { return owner_; }

 protected:
  CTN3UIManager* owner_ = nullptr;
};

// The application's UI manager: the one the UI objects register with. Setting it
// also makes it the program-wide receiver of the command targets' sends to the
// UI manager (null withdraws both).
CTN3UIManager* GetAppUIManager();
void SetAppUIManager(CTN3UIManager* manager);
