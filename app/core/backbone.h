#pragma once
// CKDWBackbone: the application's hub for documents, tools and the
// application-wide managers. This is its least form, enough for the program
// to start: it passes every message to the texture-fill manager (which
// answers only its own), initialises and ticks without work.
// Documents, tools and their messages fill it in later.
#include "app/core/print_manager.h"
#include "app/core/texture_fill.h"
#include "framework/core/cmd_target.h"
#include "framework/core/result_codes.h"

class CKDWBackbone : public vCCmdTarget {
 public:
  CKDWBackbone() = default;
  ~CKDWBackbone() override = default;

  ResultCode HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high,
                           int32_t set) override;
  virtual ResultCode Initialise();
  // The per-tick work once start-up has finished.
  virtual ResultCode Tick();
  // The airbrush wheel value of the pen, applied to the current tool.
  virtual void SetAirbrushWheel(float value);
  // Applies the stored wheel value again (after mouse messages were dropped).
  virtual void ReapplyAirbrushWheel();
  // The pen with this key became the current stylus.
  virtual void SelectStylus(int32_t key_a, int32_t key_b);

  float GetAirbrushWheel() const { return airbrush_wheel_; }

  CKDWPrintManager& GetPrintManager() { return print_manager_; }
  CTextureFillManager& GetTextureFillManager() { return texture_fill_manager_; }
  // The filter plug-in manager; none yet.
  virtual vCCmdTarget* GetFilterPluginManager() { return nullptr; }

 private:
  float airbrush_wheel_ = 0.0f;
  CKDWPrintManager print_manager_;
  CTextureFillManager texture_fill_manager_;
};
