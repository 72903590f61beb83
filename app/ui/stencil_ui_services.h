#pragma once
// The UI manager's answers to what the stencils' handling asks of it
// (app/tools/stencils/stencil_manager.h): a command run as the user would
// run it, the menus' text lists and the pop-up menu. The UI manager keeps
// one for its life; it is registered while it lives.
//
// Main thread only.
#include <cstdint>

#include "app/tools/stencils/stencil_manager.h"

class CTN3UIManager;

class CTN3StencilUIServices final : public CStencilUIServices {
 public:
  explicit CTN3StencilUIServices(CTN3UIManager* ui);
  ~CTN3StencilUIServices();
  CTN3StencilUIServices(const CTN3StencilUIServices&) = delete;
  CTN3StencilUIServices& operator=(const CTN3StencilUIServices&) = delete;

  ResultCode ExecuteCommand(uint32_t command, int64_t parameter, vCCmdTarget* target) override;
  CTextList* LoadTextList(int32_t id) override;
  ResultCode ShowPopupMenu(CTextList* list, int32_t menuId, vCArray<int32_t>* checked, vCArray<int32_t>* disabled,
                           vCCmdTarget* target) override;

 private:
  CTN3UIManager* ui_;
};
