#pragma once
// CKDWBackdrop: the root widget of the main window, the framework's backdrop
// with the application's behaviour. This is its least form: its widget tree
// from the resources, its title and the hold counter that keeps it from
// redrawing while documents load.
#include <cstdint>

#include "framework/core/wide_string.h"
#include "framework/ui/backdrop.h"

class CKDWBackdrop : public CBackdrop {
 public:
  CKDWBackdrop() = default;
  ~CKDWBackdrop() override = default;

  // Raises and lowers the hold counter (never below 0); a refresh while held
  // draws nothing.
  void Hold() { ++hold_; }
  void ReleaseHold() {
    if (hold_ > 0) --hold_;
  }
  int32_t GetHold() const { return hold_; }
  ResultCode Refresh() override;

  void SetTitle(const vCString& title) { title_ = title; }
  const vCString& GetTitle() const { return title_; }

 private:
  int32_t hold_ = 0;
  vCString title_;
};
