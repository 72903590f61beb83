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
  ResultCode ShowStickerShadowEditor(const ShadowSettings& settings, vCCmdTarget* target) override;
  ResultCode ShowStickerMenu(CTextList* list, const vCArray<int32_t>& disabled, vCCmdTarget* target) override;
  ResultCode ShowStickerOpacityPrompt(int32_t percent, int32_t layerIndex, int32_t stickerIndex,
                                      CStickerManager* manager) override;
  ResultCode ShowStickerColourDialog(const ColourRecord& colour, vCCmdTarget* target) override;
  ResultCode ExecuteCommandWith(uint32_t command, int64_t parameter) override;

 private:
  // Hears the opacity prompt's answer and hands its text to the manager
  // when the answer is that prompt's.
  class OpacityAnswer : public vCCmdTarget {
   public:
    ResultCode HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high,
                             int32_t set) override;
    CStickerManager* manager = nullptr;
  };

  CTN3UIManager* ui_;
  OpacityAnswer opacityAnswer_;
};

// The key and value the opacity prompt's answer carries, by which it is
// told from other prompts' answers.
inline constexpr int32_t kStickerPromptPurposeKey = static_cast<int32_t>(0xB2DFA225u);
inline constexpr int32_t kStickerOpacityPromptText = static_cast<int32_t>(0xB2D06033u);
