#pragma once
// CTN5LayerEffectsPane (pane 155900, "Edit Layer Effects"): the modal pane in
// which the painter edits the five effects of one layer (drop shadow, inner
// shadow, outer glow, inner glow, bevel). A column of tabs down the left, one
// an effect with its on/off switch; on the right the panel of the chosen
// effect, made the first time its tab is chosen and kept while the pane
// lives. The pane keeps no copy of the settings: every control reads its
// value from the layer's effect manager when its panel is shown, and every
// change goes to it at once (layer_effect_manager.h, through the backbone's
// layer manager). The manager's edit begins when the pane is set up and
// ends with the pane: kept after OK, put back after cancel, so that one OK is
// one undo step.
//
// The controls are bound by the ids of a panel's rows: the panel's resource
// decides which settings it shows. Sliders run over 0..1 and map as the
// settings need (a size or distance 0..100 as its hundredth, a bevel depth
// -1..1 as (v + 1) / 2): EffectValueToPosition and PositionToEffectValue.
//
// Main thread only.
#include <cstdint>

#include "app/ui/panes/pane.h"
#include "framework/core/array.h"

class CCoWidget;
class CImage8;
class CTextList;
class CWidget;
class vCFPath;

class CTN5LayerEffectsPane : public CTN5Pane {
 public:
  static constexpr int32_t kPaneId = 155900;
  static constexpr int32_t kEffectCount = 5;
  // The tab column.
  static constexpr int32_t kTabViewportId = 155902;
  static constexpr int32_t kTabListId = 155903;
  static constexpr int32_t kTabScrollBarId = 123130;
  static constexpr int32_t kTabResource = 155905;
  static constexpr int32_t kTabSelectId = 155906;
  static constexpr int32_t kTabNameId = 155907;
  static constexpr int32_t kTabSwitchId = 155909;
  static constexpr int32_t kTabPointerId = 150206;
  // The panels, by effect, and the bevel's two halves.
  static constexpr int32_t kPanelResources[kEffectCount] = {155920, 155950, 155955, 155960, 155970};
  static constexpr int32_t kOtherPanelResource = 155915;
  static constexpr int32_t kBevelShapePanel = 155973;
  static constexpr int32_t kBevelShadingPanel = 155974;
  // The rows a panel may hold.
  static constexpr int32_t kColourId = 155916;
  static constexpr int32_t kSwatchLabelId = 155917;
  static constexpr int32_t kSwatchButtonId = 155918;
  static constexpr int32_t kSwatchColourId = 155919;
  static constexpr int32_t kEnabledId = 155921;
  static constexpr int32_t kOpacityId = 155923;
  static constexpr int32_t kSizeId = 155924;
  static constexpr int32_t kDistanceId = 155925;
  static constexpr int32_t kGlobalAngleId = 155926;
  static constexpr int32_t kAngleId = 155927;
  static constexpr int32_t kBevelTabsId = 155971;
  static constexpr int32_t kBevelTabTexts = 155972;
  static constexpr int32_t kBevelExtraId = 155975;
  static constexpr int32_t kBevelDepthId = 155976;
  static constexpr int32_t kBevelStyleId = 155977;
  static constexpr int32_t kBevelStyleList = 155978;
  static constexpr int32_t kHighlightModeId = 155979;
  static constexpr int32_t kHighlightColourId = 155980;
  static constexpr int32_t kBlendModeId = 155981;
  static constexpr int32_t kBevelTechniqueId = 155982;
  static constexpr int32_t kTextureScaleId = 155983;
  static constexpr int32_t kTextureDepthId = 155984;
  static constexpr int32_t kTextureId = 155985;
  static constexpr int32_t kTextureButtonId = 155986;
  static constexpr int32_t kTextureSwatchId = 155987;
  static constexpr int32_t kTextureLabelId = 155988;
  static constexpr int32_t kTextureMenu = 155989;
  static constexpr int32_t kBlendModeList = 155993;
  static constexpr uint32_t kTextureUnreadableText = 155990;
  // The texture menu's entries.
  static constexpr int32_t kLoadTextureItem = static_cast<int32_t>(0xB2D060C2u);
  static constexpr int32_t kPickTextureItem = static_cast<int32_t>(0xB2D060C5u);

  CTN5LayerEffectsPane();
  ~CTN5LayerEffectsPane() override;

  // The tab column; 0 also without it.
  ResultCode Build(int32_t setup_value, int32_t setup_record) override;
  // The clicks of the tabs' buttons, colour results and the paper grain
  // picker's texture file.
  ResultCode OnMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override;
  // The set-up value is the layer: the edit begins and the first tab shows.
  ResultCode Setup(int32_t zero, int32_t refresh, int32_t setup_value, int32_t setup_record) override;
  // A pane closed without OK or cancel (its painting closing) puts the
  // edit back.
  ResultCode OnClosed() override;
  // OK keeps the edit, anything else puts it back; 0.
  ResultCode OnEndRequest(int64_t result) override;
  // A hold of more than half a second on a colour swatch opens the floating
  // colour (3); a press on the texture swatch opens its menu.
  ResultCode OnControlPressed(CTN3Control* control, Point point) override;
  ResultCode OnButton(CTN3Control* control, Point point) override;
  ResultCode OnValueChanged(CTN3Control* control, float value, int32_t final) override;
  ResultCode OnMenuChoice(int32_t text_list_id, int64_t value) override;

  // Shows the effect's panel (made the first time) and lights its tab.
  // Nothing for the effect shown or one beyond the five.
  void SelectEffect(int32_t effect, int32_t refresh);
  // The panel of the effect; made when asked and missing (null when it
  // cannot be made).
  CCoWidget* FindEffectPanel(int32_t effect, int32_t create);
  // The panel's controls take the layer's values.
  void LoadEffectPanel(CWidget* panel, int32_t refresh);
  // The effect's controls active or dimmed (the panel's own switch stays).
  void SetEffectControlsEnabled(int32_t effect, int32_t on);
  // The tab's switch lit while its effect is on.
  void SetEffectTabLook(int32_t on, int32_t effect);
  // A picture file (none: asked for) becomes the bevel's texture; only while
  // the bevel's panel shows.
  ResultCode LoadEffectTexture(const vCFPath* file);
  // The texture tiled into the swatch (white without one).
  void DrawTextureSwatch(const CImage8* image, CWidget* swatch, int32_t refresh);

  // A row's value as its control shows it (a position 0..1), and back.
  static float EffectValueToPosition(int32_t control_id, float value);
  static float PositionToEffectValue(int32_t control_id, float position);

  int32_t GetLayer() const { return layer_; }
  int32_t GetCurrentEffect() const { return current_; }
  CTN5BorderlessButton* GetTabButton(int32_t effect) const;
  CTN5BorderlessButton* GetTabSwitch(int32_t effect) const;
  // The control of the id whose widget lies in the panel (null: any).
  CTN3Control* FindPanelControl(int32_t control_id, const CWidget* panel) const;
  int32_t GetPanelCount() const { return panels_.count; }

 private:
  // The panel's rows get their controls and are stacked; with grow the
  // content takes the panel's height.
  void BuildEffectPanel(CWidget* panel, int32_t grow);
  // A row's control, by the row's id; null for a row without one.
  CTN3Control* MakeRowControl(CWidget* row);
  // The record {layer, 0, value} sent as a query (filled) or a change.
  ResultCode Ask(uint32_t message, void* record);
  ResultCode Change(uint32_t message, void* record);
  uint32_t AskColour(int32_t swatch_id, int32_t effect);
  void SetControlValue(CTN3Control* control, float value);
  // The effect a tab's widget stands for, -1 for none.
  int32_t EffectOfWidget(const CWidget* widget) const;
  // Runs a command with a colour record of the swatch's colour.
  void RunColourCommand(uint32_t command, int32_t swatch_id);
  void StoreColour(uint32_t argb);
  void ToggleEffect(int32_t effect);
  // The panel the widget lies in (a bevel half counts as its bevel), or null.
  CWidget* PanelOf(const CWidget* widget) const;

  int32_t layer_ = -1;
  int32_t current_ = -1;
  CTN5BorderlessButton* tabButtons_[kEffectCount] = {};   // owned, by effect
  CTN5BorderlessButton* tabSwitches_[kEffectCount] = {};  // owned, by effect
  vCArray<CCoWidget*> panels_;
  CTextList* textureMenu_ = nullptr;             // owned
  int32_t colourTarget_ = 0;
  int32_t colourTargetEffect_ = -1;
  // The layer's edit runs from Setup until the pane ends it.
  int32_t editing_ = 0;
};
