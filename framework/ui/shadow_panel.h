#pragma once
// CShadWidget: a soft shadow with no image of its own, such as the shade under
// a bar. Each pixel's alpha is a column weight times a row weight, computed
// once per size, side set or fade radius; the widget colour gives red, green
// and blue only.
#include <cstdint>
#include <vector>

#include "framework/ui/co_widget.h"

class ResourceFileIndex;
class vCStream;
class vCString;
class CWidgetDataHolder;

class CShadWidget : public CCoWidget {
 public:
  // The sides the shadow fades toward.
  enum : uint32_t { kSideTop = 1, kSideBottom = 2, kSideLeft = 4, kSideRight = 8 };

  // Opaque black, fading toward the bottom over the whole height.
  CShadWidget();
  ~CShadWidget() override;

  // Made from the entry of that name; null (reported) when it cannot be.
  static CShadWidget* NewByName(const vCString& name, vCStream* stream, ResourceFileIndex* index);

  uint32_t GetTypeTag() const override;
  ResultCode Draw(const Rect& rect, CImage* image, int32_t alpha) override;
  ResultCode OnSized() override;
  // The data block at the stream's position, then the children it names.
  ResultCode LoadDataBlock(vCStream& stream) override;

  virtual uint32_t GetSides() const;
  virtual void SetSides(uint32_t sides, int32_t refresh);
  virtual void AddSides(uint32_t sides, int32_t refresh);
  virtual void RemoveSides(uint32_t sides, int32_t refresh);
  virtual float GetFadeRadius() const;
  // Negative: the fade spans the whole axis; else the Gaussian's deviation in pixels.
  virtual void SetFadeRadius(float radius, int32_t refresh);
  // 0 with nothing done for an empty widget (the weights stay dirty).
  virtual ResultCode ComputeWeights();

  ResultCode ParseChunk(uint32_t tag, vCStream& block, CWidgetDataHolder& holder);

  const std::vector<float>& GetColumnWeights() const { return column_weights_; }
  const std::vector<float>& GetRowWeights() const { return row_weights_; }
  int32_t AreWeightsDirty() const { return weights_dirty_; }

 private:
  void Changed(int32_t refresh);

  uint32_t sides_ = kSideBottom;
  std::vector<float> column_weights_;
  std::vector<float> row_weights_;
  int32_t weights_dirty_ = 1;
  float fade_radius_ = -1.0f;
};
