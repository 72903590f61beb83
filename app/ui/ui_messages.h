#pragma once
// Message ids the UI manager answers, sends or passes on (0xFF00xxxx: commands,
// queries and notifications between command targets).
#include <cstdint>

namespace ui_msg {

inline constexpr uint32_t kApplySettings = 0xFF000002u;
inline constexpr uint32_t kPenMoved = 0xFF00000Fu;            // param: a sample, x and y floats first
inline constexpr uint32_t kStrokeFinished = 0xFF000011u;
inline constexpr uint32_t kSavePromptSaved = 0xFF000021u;
inline constexpr uint32_t kSavePromptNotSaved = 0xFF000022u;
inline constexpr uint32_t kSavePromptCancelled = 0xFF000023u;
inline constexpr uint32_t kPlaySound = 0xFF000024u;           // param: the effect index
inline constexpr uint32_t kCurrentToolChanged = 0xFF000039u;  // param: tool id, 0 to ask
inline constexpr uint32_t kGetCurrentToolId = 0xFF00003Bu;
inline constexpr uint32_t kStringAnswer = 0xFF001063u;
inline constexpr uint32_t kPointAnswer = 0xFF001069u;
inline constexpr uint32_t kRealTimeStylusInUse = 0xFF00107Du;
inline constexpr uint32_t kWintabInUse = 0xFF00107Eu;
inline constexpr uint32_t kCreateReferenceFromStream = 0xFF0010C2u;
inline constexpr uint32_t kToolGroupChoice = 0xFF0010F5u;     // param: {first command, chosen command}
inline constexpr uint32_t kInterfaceClosing = 0xFF0010F6u;
inline constexpr uint32_t kStickerImport = 0xFF0010F8u;
inline constexpr uint32_t kSettingsBeingWritten = 0xFF001111u;  // param: the settings stream
inline constexpr uint32_t kStickerSheetChanged = 0xFF00110Au;
inline constexpr uint32_t kGetCurrentTool = 0xFF00110Cu;
inline constexpr uint32_t kAdjustmentPane0 = 0xFF001113u;
inline constexpr uint32_t kAdjustmentPane1 = 0xFF001115u;
inline constexpr uint32_t kAdjustmentPane2 = 0xFF001116u;
inline constexpr uint32_t kAdjustmentPane3 = 0xFF001117u;
inline constexpr uint32_t kAdjustmentPaneByKind = 0xFF001119u;
inline constexpr uint32_t kAdjustmentPane4 = 0xFF00111Au;
inline constexpr uint32_t kSwatchDisplayMode = 0xFF00111Eu;
inline constexpr uint32_t kToBackboneFromUI = 0xFF00111Fu;
inline constexpr uint32_t kForwardedToBackbone = 0xFF001188u;
inline constexpr uint32_t kToolSettingChanging = 0xFF001120u;
inline constexpr uint32_t kInterfaceTint = 0xFF001130u;
inline constexpr uint32_t kKeptValue1 = 0xFF001131u;
inline constexpr uint32_t kKeptValue2 = 0xFF001132u;
inline constexpr uint32_t kUILightingMode = 0xFF001134u;
inline constexpr uint32_t kYesNoAnswer = 0xFF00113Du;
inline constexpr uint32_t kGlobalPanelScale = 0xFF00113Eu;     // param: the float scale
inline constexpr uint32_t kGlobalPanelRotation = 0xFF00113Fu;  // param: the float angle
inline constexpr uint32_t kCanvasQuery = 0xFF001144u;
inline constexpr uint32_t kPreCommand = 0xFF001147u;          // param: 1 keep, 0 abandon
inline constexpr uint32_t kAskYesNo = 0xFF00114Au;
inline constexpr uint32_t kStylusStatesFlag = 0xFF0011B0u;
inline constexpr uint32_t kStickerManagerQuery = 0xFF001104u;
inline constexpr uint32_t kNewPaintingSettings = 0xFF001203u;
inline constexpr uint32_t kHidePanesDrag = 0xFF0011E7u;       // param: {x, y, state}

// Documents and painting files, answered by the backbone.
inline constexpr uint32_t kSavePainting = 0xFF000003u;        // a CProjectInfo
inline constexpr uint32_t kOpenPainting = 0xFF000004u;        // a CProjectInfo
inline constexpr uint32_t kFrontProjectInfo = 0xFF000005u;    // 0: the address of a CProjectInfo pointer
inline constexpr uint32_t kPaintingModified = 0xFF00000Eu;    // 0: an int32
inline constexpr uint32_t kMakeGenerations = 0xFF0011BFu;     // a CProjectInfo
inline constexpr uint32_t kPaintingOpened = 0xFF001203u;      // to the UI manager
inline constexpr uint32_t kDocumentCount = 0xFF001205u;       // 0: an int32
inline constexpr uint32_t kCloseFrontDocument = 0xFF00120Eu;

}  // namespace ui_msg

// Application strings that several parts of the interface show.
namespace ui_text {

// "That panel could not be opened.": a pane, or what stands in one, that
// cannot be made.
inline constexpr uint32_t kPaneNotMade = 0xB2D05ED7u;

}  // namespace ui_text
