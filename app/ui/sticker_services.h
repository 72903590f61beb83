#pragma once
// The UI manager's answers to what the sticker manager asks of it
// (app/document/sticker_manager.h): the per-user folder, the sticker sheets'
// file dialog, the library's pop-up menu, its commands and the floating
// sheet pane. The UI manager keeps one for its life; it is registered while
// it lives.
//
// Main thread only.
#include <cstdint>

#include "app/document/sticker_manager.h"

class CTN3UIManager;

class CTN3StickerServices final : public CStickerManagerServices {
 public:
  explicit CTN3StickerServices(CTN3UIManager* ui);
  ~CTN3StickerServices();
  CTN3StickerServices(const CTN3StickerServices&) = delete;
  CTN3StickerServices& operator=(const CTN3StickerServices&) = delete;

  ResultCode GetUserDataFolder(vCFolderRef* folder) override;
  ResultCode ChooseStickerSheetFile(vCFRef* file) override;
  ResultCode ShowLibraryMenu(CTextList* list, vCCmdTarget* target) override;
  ResultCode ExecuteCommand(uint32_t command) override;
  void ShowFloatingStickerSheet(const StickerSheetSummary& summary) override;

 private:
  CTN3UIManager* ui_;
};
