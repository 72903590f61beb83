/*
 * Prints a painting centred on one page. PrintPainting renders the layers into the canvas's
 * display image, flattens that image onto white in place and hands it to Print, then renders the
 * normal view again. Print opens the job, asks ComputePrintPlacement for scale and position, and
 * sends either the picture itself or a scaled copy. Printer and memory failures are reported to
 * the user inside Print, which then returns success, so a success code does not prove that a page
 * came out.
 */
#include "app/core/print_manager.h"

#include <algorithm>
#include <cmath>

#include "app/canvas/canvas.h"
#include "app/canvas/renderer.h"
#include "app/core/kdw_app.h"
#include "framework/core/app_services.h"
#include "framework/core/progress.h"
#include "framework/core/string_table.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_scaling.h"
#include "framework/imaging/pixel_navigator.h"

namespace {

void ShowProblem(ResultCode code, uint32_t id, int32_t part) {
  CKDWApp* app = GetKDWApp();
  if (app == nullptr) return;
  vCString text;
  // A missing string becomes an empty text, so the code is still reported.
  GetResourceString(text, id, part);
  if (IsMissingString(text)) text = vCString();
  app->ShowErrorMessage(code, text);
}

}  // namespace

// For example, a 1000 x 800 painting at 300 on a 600 dpi page of 4800 x 6600 dots gets scale 2, so
// 2000 x 1600 dots at (1400, 2500).
PrintPlacement ComputePrintPlacement(int32_t width, int32_t height, float resolution, const plat::PrintPage& page) {
  PrintPlacement placement;
  // Each factor is the larger resolution over the smaller, so a painting is
  // never drawn with fewer printer dots than it has pixels; the fit below
  // keeps a large one on the page.
  const auto factor = [resolution](int32_t dpi) {
    const float d = static_cast<float>(dpi);
    return resolution > d ? resolution / d : d / resolution;
  };
  placement.scaleX = factor(page.dpiX);
  placement.scaleY = factor(page.dpiY);
  const float w = static_cast<float>(width);
  const float h = static_cast<float>(height);
  const float pw = static_cast<float>(page.width);
  const float ph = static_cast<float>(page.height);
  // Both scales shrink by the same fit, which keeps their ratio. A width of 3000 pixels at scale 2
  // wants 6000 dots against a limit of 4320, so both scales drop to about 1.44. The height test
  // then uses the reduced scale and can only shrink further.
  if (w * placement.scaleX > 0.9f * pw) {
    const float fit = 0.9f * pw / (w * placement.scaleX);
    placement.scaleX *= fit;
    placement.scaleY *= fit;
  }
  if (h * placement.scaleY > 0.9f * ph) {
    const float fit = 0.9f * ph / (h * placement.scaleY);
    placement.scaleX *= fit;
    placement.scaleY *= fit;
  }
  placement.width = static_cast<int32_t>(w * placement.scaleX);
  placement.height = static_cast<int32_t>(h * placement.scaleY);
  placement.x = page.width / 2 - placement.width / 2;
  placement.y = page.height / 2 - placement.height / 2;
  return placement;
}

void FlattenOntoWhite(CImage* image) {
  CImNav nav(image);
  if (nav.IsValid() == 0) return;
  for (int32_t y = 0; y < nav.GetHeight(); ++y) {
    CPixel* row = nav.GetRow(y);
    for (int32_t x = 0; x < nav.GetWidth(); ++x) {
      const CPixel p = row[x];
      const uint32_t alpha = p >> 24;
      if (alpha == 0xFF) continue;
      if (alpha == 0 || (p & 0x00FFFFFFu) == 0x00FFFFFFu) {
        row[x] = 0xFFFFFFFFu;
        continue;
      }
      // Maps alpha 1..254 to a weight out of 256, so the blend can shift instead of divide. Alpha
      // 128 gives 129, and a black channel then becomes 255 - ((255 * 129 + 127) >> 8) = 127.
      const uint32_t t = (alpha * 4227199u) >> 22;
      CPixel out = 0xFF000000u;
      for (int32_t shift = 0; shift < 24; shift += 8) {
        const uint32_t c = (p >> shift) & 0xFFu;
        const uint32_t v = c == 255 ? 255 : 255 - (((255 - c) * t + 127) >> 8);
        out |= v << shift;
      }
      row[x] = out;
    }
  }
}

ResultCode CKDWPrintManager::ResetDialogSettings() { return kResultSuccess; }

ResultCode CKDWPrintManager::Print(const vCString& name, CImage* image) {
  if (image == nullptr || !image->HasPixels()) return kResultBadParameter;
  plat::PrintPage page;
  plat::PrintJob* job = plat::BeginPrintJob(name.c_str(), &page);
  if (job == nullptr) {
    ShowProblem(kResultGenericFailure, kStringPrinterProblem, 0);
    return kResultSuccess;
  }
  // Keeps a zero resolution out of the placement's divisions.
  const float resolution = std::clamp(printResolution, 10.0f, 3000.0f);
  const PrintPlacement at = ComputePrintPlacement(image->GetWidth(), image->GetHeight(), resolution, page);
  CImNav nav(image);
  if (page.canStretch) {
    if (nav.IsValid() != 0 && at.width > 0 && at.height > 0) {
      // The stride is passed in pixels, hence the row bytes divided by 4.
      plat::PrintPicture(job, nav.GetRow(0), nav.GetWidth(), nav.GetHeight(), nav.GetRowBytes() / 4, at.x, at.y,
                         at.width, at.height);
    }
  } else {
    // A printer that draws pictures only at their own size gets a scaled copy.
    const int32_t w = static_cast<int32_t>(std::lround(image->GetWidth() * at.scaleX));
    const int32_t h = static_cast<int32_t>(std::lround(image->GetHeight() * at.scaleY));
    // A very thin picture can round to 0 dots on one side; the copy keeps at least one.
    CImage scaled(std::max(w, 1), std::max(h, 1));
    if (!scaled.HasPixels() || CopyImageInto(&scaled, image, 1) != kResultSuccess) {
      // The job is already open here, so this early return has to end it too.
      plat::EndPrintJob(job);
      ShowProblem(kResultOutOfMemory, kStringNotEnoughMemory, 0);
      return kResultSuccess;
    }
    CImNav copy(&scaled);
    plat::PrintPicture(job, copy.GetRow(0), copy.GetWidth(), copy.GetHeight(), copy.GetRowBytes() / 4, at.x, at.y,
                       copy.GetWidth(), copy.GetHeight());
  }
  if (!plat::EndPrintJob(job)) ShowProblem(kResultGenericFailure, kStringPrinterProblem, 1);
  return kResultSuccess;
}

ResultCode CKDWPrintManager::PrintPainting(CCanvas* canvas, const vCString& name, float project_resolution) {
  if (canvas == nullptr || canvas->displayImage == nullptr) return kResultSuccess;
  vCProgress progress(4, vCString(), vCProgress::kModeBusy);
  ResultCode code = canvas->RenderLayerRect(kSelectionAllLayers, nullptr, nullptr);
  if (code != kResultSuccess) return code;
  progress.Advance(1);
  FlattenOntoWhite(canvas->displayImage);
  progress.Advance(1);
  printResolution = std::clamp(project_resolution, 10.0f, 3000.0f);
  vCAppServices* app = GetAppServices();
  // Busy is cleared afterwards only if it was not set on entry, so a caller's own busy state
  // survives.
  const int32_t wasBusy = app != nullptr ? app->IsBusy() : 0;
  if (app != nullptr) app->SetBusy();
  code = Print(name, canvas->displayImage);
  if (app != nullptr && wasBusy == 0) app->ClearBusy();
  progress.Advance(1);
  // The flattened picture is no view of the painting: it is drawn again
  // whatever the print did.
  const ResultCode shown = canvas->RenderLayerRect(kSelectionWithCheckerboard, nullptr, nullptr);
  // A print error takes precedence over a redraw error.
  return code != kResultSuccess ? code : shown;
}
