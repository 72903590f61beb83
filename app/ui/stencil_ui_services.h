#pragma once
// The UI manager's answers to what the stencils' handling asks of it
// (app/tools/stencils/stencil_manager.h): a command run as the user would
// run it, the menus' text lists, the pop-up menu, the prompt of a typed
// turn, the toolbox item of a stencil and the stencil library's dialog.
// The UI manager keeps one for its life; it is registered while it lives.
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
  ResultCode ShowRotationPrompt(CFrisketWidget* stencil, int32_t degrees, Point at) override;
  ResultCode AddToToolbox(CFrisketWidget* stencil) override;
  ResultCode ShowAddToLibrary(CFrisketWidget* stencil) override;

 private:
  // Hears the rotation prompt's answer and hands its text to the stencil it
  // was asked for, when that stencil is still there.
  class RotationAnswer : public vCCmdTarget {
   public:
    ResultCode HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high,
                             int32_t set) override;
    CFrisketWidget* stencil = nullptr;
  };

  // Hears the add-to-category dialog's answer for the stencil library and
  // writes the stencil's bitmap to the chosen file there.
  class LibraryAnswer : public vCCmdTarget {
   public:
    ResultCode HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high,
                             int32_t set) override;
    CFrisketWidget* stencil = nullptr;
  };

  CTN3UIManager* ui_;
  RotationAnswer rotationAnswer_;
  LibraryAnswer libraryAnswer_;
};
