#pragma once
// CTN4XYMeasure: the size entry of the new-painting, resize and point-input
// panes. In full mode it edits a width and a height in pixels, in percent of
// a reference size, or in inches, millimetres or centimetres at a resolution,
// with an aspect lock that keeps the reference's ratio, size presets (built
// in, read from the preset folder or from a preset collection, saved under a
// name) and two quick sources (the view size; a size the owner offers or the
// tracing image's). In simple mode it edits an X and a Y within fixed limits.
//
// The control is drawn by the owner's resource tree (layout "XYMeasure"): it
// finds the parts by id, wraps the tabs, buttons, lock and ten text fields in
// controls, and writes every text. Two pages show the same values, the pixel
// page and the unit page; the page decides whether a unit field is read in
// pixels or in the unit. Every change ends in SetValues, which tells the
// target the new pixel size (kSizeChanged).
//
// A reference size of 0, or equal limits in simple mode, has no percentage:
// it shows 100 and the aspect lock plays no part.
//
// Main thread only; the page slide pumps messages while it runs (at most
// 1.5 s).
#include <cstdint>

#include "app/ui/controls/control.h"
#include "framework/core/array.h"
#include "framework/core/geometry.h"
#include "framework/core/wide_string.h"

class CTN3ResourceCollection;
class CTN3SizePreset;
class CTextList;
class CTxEdWidget;
class CWidget;
class vCBasePath;
class vCFRef;

namespace xy_measure {

// The units of the size entries and size presets.
inline constexpr int32_t kPixels = 0;
inline constexpr int32_t kInches = 1;
inline constexpr int32_t kMillimetres = 2;
inline constexpr int32_t kCentimetres = 3;

inline constexpr int32_t kUnitPage = 0;
inline constexpr int32_t kPixelPage = 1;

// The ten text fields.
inline constexpr int32_t kPixelWidthField = 150750;
inline constexpr int32_t kPixelHeightField = 150751;
inline constexpr int32_t kPixelWidthPercentField = 150752;
inline constexpr int32_t kPixelHeightPercentField = 150753;
inline constexpr int32_t kUnitResolutionField = 150754;
inline constexpr int32_t kUnitWidthField = 150755;
inline constexpr int32_t kUnitHeightField = 150756;
inline constexpr int32_t kUnitWidthPercentField = 150757;
inline constexpr int32_t kUnitHeightPercentField = 150758;
inline constexpr int32_t kPixelResolutionField = 150759;
inline constexpr int32_t kFieldCount = 10;

// The rest of the tree.
inline constexpr int32_t kHeaderRow = 150701;
inline constexpr int32_t kTabs = 150715;
inline constexpr int32_t kPresetRow = 150702;
inline constexpr int32_t kPresetButton = 150742;
inline constexpr int32_t kPresetLabel = 150734;
inline constexpr int32_t kLockToggle = 150744;
inline constexpr int32_t kToggleLabel = 150301;
inline constexpr int32_t kThirdRow = 150703;
inline constexpr int32_t kDivider = 150712;
inline constexpr int32_t kPixelPageId = 150710;
inline constexpr int32_t kUnitPageId = 150711;
inline constexpr int32_t kPixelSummaryArea = 150713;
inline constexpr int32_t kUnitSummaryArea = 150714;
inline constexpr int32_t kFirstAxisLabel = 150720;
inline constexpr int32_t kSecondAxisLabel = 150721;
inline constexpr int32_t kFirstPercentSign = 150724;
inline constexpr int32_t kSecondPercentSign = 150725;
inline constexpr int32_t kUnitCaption = 150727;
inline constexpr int32_t kFirstUnitName = 150728;
inline constexpr int32_t kSecondUnitName = 150729;
inline constexpr int32_t kPixelSummary = 150730;
inline constexpr int32_t kPrintSummary = 150731;
inline constexpr int32_t kResolutionText = 150732;
inline constexpr int32_t kFirstRange = 150735;
inline constexpr int32_t kSecondRange = 150736;
inline constexpr int32_t kViewSizeButton = 150740;
inline constexpr int32_t kSourceButton = 150741;
inline constexpr int32_t kUnitsButton = 150743;

// Menus and lists.
inline constexpr int32_t kFullTabList = 150716;
inline constexpr int32_t kSimpleTabList = 150717;
inline constexpr int32_t kUnitsMenu = 51500;
inline constexpr int32_t kPresetMenuHead = 51511;
inline constexpr int32_t kFolderPresetMenu = 150760;
inline constexpr int32_t kCollectionPresetMenu = 1507601;

// Menu values.
inline constexpr int32_t kInchesItem = static_cast<int32_t>(0xB2D05F0Cu);
inline constexpr int32_t kCentimetresItem = static_cast<int32_t>(0xB2D05F0Du);
inline constexpr int32_t kMillimetresItem = static_cast<int32_t>(0xB2D05F0Eu);
inline constexpr int32_t kPixelsItem = static_cast<int32_t>(0xB2D05F0Fu);
inline constexpr int32_t kWindowSizePreset = static_cast<int32_t>(0xB2D05F54u);
inline constexpr int32_t k640Preset = static_cast<int32_t>(0xB2D05F55u);
inline constexpr int32_t k800Preset = static_cast<int32_t>(0xB2D05F56u);
inline constexpr int32_t k1024Preset = static_cast<int32_t>(0xB2D05F57u);
inline constexpr int32_t kSavePresetItem = static_cast<int32_t>(0xB2D05F58u);
inline constexpr int32_t kManagePresetsItem = static_cast<int32_t>(0xB2DFA146u);
inline constexpr int32_t kMyPresetsItem = static_cast<int32_t>(0xB2D05E19u);
inline constexpr uint32_t kOverwriteTitle = 0xB2D05FDBu;

// Messages.
inline constexpr uint32_t kSizeChanged = 0xFF00104Du;      // to the target: {width, height}
inline constexpr uint32_t kOwnerHasSize = 0xFF00104Eu;     // to the target: an int32, 0 before
inline constexpr uint32_t kOwnerSize = 0xFF00104Fu;        // to the target: {width, height}, -1 before
inline constexpr uint32_t kTracingImageArrived = 0xFF00002Cu;
inline constexpr uint32_t kTracingImageCleared = 0xFF000031u;
inline constexpr uint32_t kFrontProjectInfo = 0xFF000005u;  // to the backbone: into a CProjectInfo*
inline constexpr uint32_t kTracingImage = 0xFF000030u;      // to the backbone: into a CImage*
inline constexpr uint32_t kPromptAnswer = 0xFF001063u;
inline constexpr uint32_t kCategoryAnswer = 0xFF00106Au;
inline constexpr uint32_t kYesNoAnswer = 0xFF00113Du;

// The resolution's bounds, and the pixel bounds of a size kept in the unit
// when the resolution changes.
inline constexpr float kLeastResolution = 10.0f;
inline constexpr float kMostResolution = 6000.0f;
inline constexpr int32_t kLeastKeptPixels = 50;
inline constexpr int32_t kMostKeptPixels = 32000;

inline constexpr char16_t kOverlayName[] = u"INACTIVE_OVERLAY";

// The part of a string; empty for a missing string.
vCString TextPart(uint32_t id, int32_t part);
// A number in the C locale's form ("%.2f", "%g"), and a whole number.
vCString FormatNumber(const char16_t* format, double value);
vCString FormatInteger(int32_t value);

}  // namespace xy_measure

// Rounds to the nearest whole number, halves to even; a value beyond int32
// (or not a number) gives the nearest bound (0).
int32_t RoundToInt32(float value);
// A length in the unit as pixels at the resolution (pixels per inch); 0 for
// an unknown unit.
int32_t UnitToPixels(int32_t unit, float value, float resolution);
// Pixels as a length in the unit, for display; 0 for an unknown unit.
float PixelsToUnit(int32_t unit, int32_t pixels, float resolution);

// What the owner gives the measure when it attaches it (create argument 1).
class CTN4XYMeasureSetup : public vCBaseObject {
 public:
  CTN4XYMeasureSetup() = default;
  CTN4XYMeasureSetup(const CTN4XYMeasureSetup&) = default;
  CTN4XYMeasureSetup& operator=(const CTN4XYMeasureSetup&) = default;
  virtual ~CTN4XYMeasureSetup() = default;

  int32_t width = 0;   // also the reference width (X in simple mode)
  int32_t height = 0;  // also the reference height
  int32_t maximum_width = 0;
  int32_t maximum_height = 0;
  int32_t minimum_width = 0;
  int32_t minimum_height = 0;
  float resolution = -1.0f;  // -1: the current painting's
  int32_t unit = -1;         // -1: the control's own (inches)
  vCString first_label;
  vCString second_label;
  int32_t show_percentages = 1;
  int32_t show_aspect_lock = 1;
  int32_t aspect_lock_on = 1;
  int32_t full_mode = 1;
  int32_t size_from_owner = 0;      // 1: the size source asks the owner, 0: the tracing image
  int32_t resolution_editable = 0;  // 0: the resolution shows in the summary text
  CTN3ResourceCollection* preset_collection = nullptr;  // not owned; null: the preset folder
};

class CTN4XYMeasure : public CTN3Control {
 public:
  CTN4XYMeasure();
  ~CTN4XYMeasure() override;

  // Argument 1 is the owner's set-up (null keeps the defaults). 22 when one
  // of the ten text fields is missing, 24 when a text edit cannot be made.
  ResultCode Create(int64_t argument1, int64_t argument2) override;
  // Inactive, a translucent overlay covers the control (never two).
  ResultCode SetActive(int32_t active, int32_t apply, int32_t redraw) override;
  int32_t IsActive() override;
  ResultCode HandleNotification(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high,
                                int32_t set) override;
  ResultCode SetUIColour(uint32_t colour, int32_t flag) override;
  ResultCode ApplyShade(int32_t shade) override;

  // The entry of the field that Tab (forward) or Shift+Tab leads to from the
  // field, null when that field is missing.
  virtual CTxEdWidget* NextField(int32_t field_id, int32_t forward);
  // A menu choice; the menu's answer (2 for the units and folder presets).
  virtual ResultCode OnMenuCommand(int32_t menu_id, int32_t item);

  // The size in pixels (X and Y in simple mode).
  Point GetPixelSize() const { return {width_, height_}; }
  // The pixel width field takes the focus with its whole text selected.
  void FocusWidthField();

  // The one place the state changes: the pair in pixels (or in percent),
  // every field and summary rewritten, the target told. Nothing clamps here.
  void SetValues(int32_t in_pixels, int32_t redraw, int32_t first, int32_t second);
  // A typed size on one axis, in pixels or in the field's unit, clamped to the
  // axis's limits; the lock carries it to the other axis.
  void SetAxisValue(float value, int32_t width_axis, int32_t in_pixels);
  // A typed percentage on the axis (the field's text read as a number).
  void SetAxisPercent(float value, int32_t width_axis);
  // Clamped to 10..6000; keeps the pixels on the pixel page, the physical
  // size on the unit page.
  void SetResolution(int32_t value);
  // What a field's committed text does.
  void CommitField(int32_t field_id, const vCString& text);
  // The page (kPixelPage, kUnitPage); 22 without the page or summary widgets.
  ResultCode ShowPage(int32_t page, int32_t immediately, int32_t redraw);
  void OnButton(int32_t control_id);

  // ---- presets ----
  void ApplyBuiltInPreset(int32_t item);
  void ApplyUserPreset(int32_t index);
  // 24 when the file does not exist or holds no preset of a known unit and
  // finite numbers.
  ResultCode ApplyPresetFile(const vCFRef& file);
  // With the lock on, the pair takes the reference's ratio along its larger side.
  void LockPresetAspect(float pair[2], int32_t width_is_larger) const;
  // 24 when a list cannot be made (no menu then).
  ResultCode BuildPresetMenu();
  // The shown size as a preset file (a failure to write it is reported);
  // without a file, the user names it.
  ResultCode SavePreset(const vCFRef* file);
  // The file a preset name becomes: 6 for an empty name, 24 when the preset
  // folder cannot be reached.
  static ResultCode MakeSizePresetPath(const vCString& name, vCFRef* file);
  // The user preset folder, made when missing: 24 when it cannot be reached.
  static ResultCode UserPresetFolder(vCBasePath* folder);

  const CTN4XYMeasureSetup& GetSetup() const { return setup_; }
  int32_t GetPage() const { return page_; }
  int32_t GetUnit() const { return unit_; }
  float GetResolution() const { return resolution_; }
  int32_t GetAspectLock() const { return aspect_lock_; }
  int32_t GetWidthPercent() const { return width_percent_; }
  int32_t GetHeightPercent() const { return height_percent_; }
  Point GetReferenceSize() const { return {reference_width_, reference_height_}; }
  const vCArray<CTN3SizePreset*>& GetFolderPresets() const { return folder_presets_; }
  CTextList* GetPresetMenu() const { return preset_menu_; }
  CTextList* GetCollectionPresetMenu() const { return collection_preset_menu_; }
  const vCFRef* GetPendingPresetFile() const { return pending_preset_file_; }
  const vCArray<CTN2Control*>& GetChildControls() const { return child_controls_; }
  const vCArray<CWidget*>& GetLabelTexts() const { return label_texts_; }
  // The control of a child widget id, or null.
  CTN2Control* FindChildControl(int32_t id) const;
  // The entry of a text field, or null.
  CTxEdWidget* FieldEntry(int32_t field_id) const;

  static int32_t FieldKeyHandler(void* measure, CWidget* widget, CWidget** out, int32_t key);
  static int32_t FieldClickHandler(void* measure, CWidget* widget, CWidget** out, Point point);
  static int32_t FieldCommitHandler(void* measure, CWidget* widget, uint32_t message, CWidget* source, int32_t low,
                                    int32_t high);

 private:
  // ---- the tree (xy_measure_layout.cpp) ----
  ResultCode BuildTree();
  void BuildPresetRow(int32_t* y);
  void BuildButtons();
  void PlaceRangeTexts();
  ResultCode BuildFields();
  void CollectLabelTexts();
  void SetAxisLabels();
  void RewriteSummaries();
  void WritePixelSummary();
  void WritePrintSummary();
  // The slide pumps messages, during which the owner may close and delete
  // the measure with its pages: each running slide (a newer one inside an
  // older) is marked gone by the destructor and then touches nothing more.
  struct SlideWatch {
    bool gone = false;
    SlideWatch* outer = nullptr;
  };
  void SlidePages(CWidget* in_page, CWidget* out_page, CWidget* in_summary, CWidget* out_summary);
  int32_t FieldKey(CWidget* entry, CWidget** out, int32_t key);
  int32_t FieldClick(CWidget* entry, CWidget** out, Point point);
  void FieldCommit(CWidget* entry);
  // The field whose entry this is; -1 for none.
  int32_t FieldOfEntry(const CWidget* entry) const;
  void EnableSourceButton(int32_t active, int32_t redraw);
  // The owner says it has a size to offer.
  int32_t OwnerOffersSize();

  // ---- the values (xy_measure.cpp) ----
  bool AxisHasLimits(int32_t width_axis) const;
  int32_t ClampToAxis(int32_t value, int32_t width_axis) const;
  // The other axis from this one through the reference ratio; the value
  // itself when the reference has no ratio.
  int32_t LockedHeight(int32_t width) const;
  int32_t LockedWidth(int32_t height) const;
  bool ReferenceHasRatio() const { return reference_width_ != 0 && reference_height_ != 0; }
  void WriteField(int32_t field_id, const vCString& text);
  float FieldNumber(int32_t field_id) const;
  void ApplyPreset(const CTN3SizePreset& preset);
  static bool IsKnownUnit(int32_t unit);
  void AskPresetName();
  void AnswerPresetName(const vCString& name);
  void AnswerOverwrite(int64_t answer);
  void DeleteFolderPresets();
  void ReadPresetFolder(const vCBasePath& folder, vCArray<vCFRef*>* files);

  CTN4XYMeasureSetup setup_;
  vCArray<CTN2Control*> child_controls_;
  vCArray<CWidget*> label_texts_;
  CTN2Control* fields_[xy_measure::kFieldCount] = {};
  int32_t reference_width_ = 0;
  int32_t reference_height_ = 0;
  int32_t width_ = 0;
  int32_t height_ = 0;
  int32_t width_percent_ = 100;
  int32_t height_percent_ = 100;
  int32_t page_ = xy_measure::kPixelPage;
  int32_t aspect_lock_ = 0;
  int32_t unit_ = xy_measure::kInches;
  float resolution_ = 72.0f;
  int32_t resolution_fixed_ = 0;
  CTextList* collection_preset_menu_ = nullptr;
  CTextList* preset_menu_items_ = nullptr;
  CTextList* preset_menu_ = nullptr;  // pooled, not owned
  vCArray<CTN3SizePreset*> folder_presets_;
  vCFRef* pending_preset_file_ = nullptr;
  // The print summary's own size (-1 until it is first written).
  float print_points_ = -1.0f;
  int32_t print_pixels_ = 0;
  int32_t print_y_ = 0;
  SlideWatch* slide_watch_ = nullptr;
};
