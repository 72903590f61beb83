/*
 * Builds a backdrop from its description block. ReadDataBlock hands each chunk to BackdropChunks,
 * which applies simple settings at once and gathers names in a holder; LoadBackdropDataBlock then
 * creates children, background and cursors from that holder. The first failure ends the load, and
 * what was applied before it is not rolled back.
 */
#include "framework/ui/backdrop_description.h"

#include "framework/core/error_report.h"
#include "framework/core/stream.h"
#include "framework/ui/backdrop_background.h"
#include "framework/ui/widget.h"
#include "framework/ui/widget_resource.h"

namespace {

class BackdropChunks : public CDataBlockChunkParser {
 public:
  BackdropChunks(CWidget& backdrop, CBackdropDescriptionTarget& target) : backdrop_(backdrop), target_(target) {}

  ResultCode ParseChunk(uint32_t tag, vCStream& block, CWidgetDataHolder& holder) override {
    CBackdropBackground& background = target_.GetBackground();
    // Stays -1 unless the chunk was whsb, which writes 0 or 1, so other tags never touch the
    // target's frame setting.
    int32_t standard_frame = -1;
    bool known = false;
    // The cast relies on the holder being a CBWidgetDataHolder, as LoadBackdropDataBlock passes.
    const ResultCode code = ParseBackdropChunk(tag, block, static_cast<CBWidgetDataHolder&>(holder), background,
                                               standard_frame, known);
    if (!known) return ParseWidgetChunk(backdrop_, tag, block, holder);
    if (code != kResultSuccess) return code;
    if (standard_frame >= 0) target_.SetStandardFrame(standard_frame);
    if (ChangesBackgroundGeometry(tag) && background.GetGradient() != nullptr) backdrop_.InvalidateFrame(0);
    return kResultSuccess;
  }

 private:
  CWidget& backdrop_;
  CBackdropDescriptionTarget& target_;
};

ResultCode Failed(ResultCode reported, const char16_t* detail) {
  ReportError(reported, vCString(detail));
  return kResultResourceReadError;
}

}  // namespace

ResultCode LoadBackdropDataBlock(CWidget& backdrop, CBackdropDescriptionTarget& target, vCStream& stream) {
  CBWidgetDataHolder holder;
  BackdropChunks parser(backdrop, target);
  ResultCode code = ReadDataBlock(stream, kBackdropBlockTexts, parser, holder);
  // Leaving here on a failed block also keeps the cursor loop from meeting a name that has no
  // hotspot.
  if (code != kResultSuccess) return code;
  if ((code = BuildChildren(backdrop, holder, &stream)) != kResultSuccess) {
    ReportError(kResultCreateFailed, vCString(u"Error constructing backdrop hierarchy."));
    return code;
  }
  if ((code = LoadBackdropBackground(holder, &stream, target.GetBackground())) != kResultSuccess) return code;
  for (int32_t i = 0; i < holder.cursor_names.count; ++i) {
    CWidget* cursor = CreateWidgetByName(holder.cursor_names.ElementAt(i), nullptr);
    if (cursor == nullptr) return Failed(kResultCreateFailed, u"Backdrop cursor create failed!");
    if (target.AddCursor(cursor, holder.cursor_hotspots.ElementAt(i)) != kResultSuccess) {
      // A cursor the target did not accept still belongs to this function; after a successful
      // AddCursor it is no longer deleted here.
      delete cursor;
      return Failed(kResultCreateFailed, u"Backdrop cursor store failed!");
    }
  }
  // Must follow the loop, so that the described cursors are already with the target when one is
  // chosen by name.
  if (!holder.default_cursor.IsEmpty() && target.SetCursorByName(holder.default_cursor) != kResultSuccess) {
    return Failed(kResultBadParameter, u"Backdrop default cursor init failed!");
  }
  // Applied last, replacing the spec's width and height only when everything before it succeeded.
  if (holder.full_size != 0) {
    backdrop.GetLayoutSpec().width_value = 10000.0f;
    backdrop.GetLayoutSpec().height_value = 10000.0f;
  }
  return kResultSuccess;
}
