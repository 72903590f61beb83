#pragma once
// CTN2Reference: a reference image, a floating pane of its own that shows a
// picture beside the painting, in the least form the panes that list
// references rely on: the document it belongs to, its kind (0 a picture, 1 a
// scrap, 2 a view of the painting), whether the user wants it shown, the
// widget it shows its picture in, its picture, its thumbnail and its menu.
// The reference manager (ui_managers.h) keeps the references; none is made
// in the program yet (loading a reference image reports that its pane could
// not be opened).
//
// Main thread only.
#include <cstdint>

#include "app/ui/panes/pane.h"

class CDocument;
class CImage;
class CImageBase;

namespace reference_kind {
inline constexpr int32_t kPicture = 0;
inline constexpr int32_t kScrap = 1;
inline constexpr int32_t kView = 2;
}  // namespace reference_kind

// The largest size of the image's aspect that fits the area, at least one
// pixel a side; (0, 0) for an image or area without pixels.
Point FitReferenceThumbnail(int32_t area_width, int32_t area_height, int32_t image_width, int32_t image_height);

class CTN2Reference : public CTN5Pane {
 public:
  CTN2Reference();
  ~CTN2Reference() override;

  // Clears the image and draws the reference's picture into it, as large as
  // its aspect allows, centred. 0 also without a picture; 6 without an image.
  ResultCode DrawThumbnail(CImageBase* target) const;
  // The reference's own menu at the widget: its kind's menu.
  ResultCode ShowMenu(CWidget* at);
  // Takes the picture (the one before deleted).
  void SetImage(CImage* picture);
  CImage* GetImage() const { return image_; }

  // Whether the reference shows: its window, else its root widget.
  bool IsReferenceShown() const;

  CDocument* owner = nullptr;
  int32_t kind = reference_kind::kPicture;
  // What the user wants while its document is in front.
  int32_t visible = 1;
  // The widget the picture shows in; its visibility is the reference's.
  CWidget* viewWidget = nullptr;

 private:
  CImage* image_ = nullptr;  // owned
};
