// The default destination of CUPS: its default paper and margins, its
// default resolution, and the job sent as one PostScript document.
#include "platform/cups/cups_printing.h"

#include <cups/cups.h>

#include <algorithm>
#include <string>

#include "platform/code_page.h"
#include "platform/cups/postscript_page.h"
#include "platform/print_job.h"

namespace plat::cups {
namespace {

constexpr int32_t kFallbackDpi = 300;
constexpr double kPointsPerInch = 72.0;
constexpr double kHundredthsOfMmPerInch = 2540.0;

// Three bytes per UTF-16 unit are always enough: a surrogate pair is two units and takes four
// bytes. A failed conversion gives an empty string.
std::string Utf8(const std::u16string& text) {
  std::string out(text.size() * 3 + 1, '\0');
  const int32_t n = WideToUtf8(text.c_str(), static_cast<int32_t>(text.size()), out.data(),
                               static_cast<int32_t>(out.size()));
  out.resize(static_cast<size_t>(n > 0 ? n : 0));
  return out;
}

// Frees what BeginPrintJob gathered, also when it stopped before there was an info. The job is
// gone afterwards.
void Release(PrintJob* job) {
  if (job->info != nullptr) cupsFreeDestInfo(static_cast<cups_dinfo_t*>(job->info));
  if (job->destination != nullptr) cupsFreeDests(1, static_cast<cups_dest_t*>(job->destination));
  delete job;
}

// The printer's default resolution, 300 dots per inch when it names none.
void ReadResolution(cups_dest_t* dest, cups_dinfo_t* info, PrintPage* page) {
  // Set first, so that each early way out leaves a usable resolution.
  page->dpiX = kFallbackDpi;
  page->dpiY = kFallbackDpi;
  ipp_attribute_t* attribute = cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest, info, "printer-resolution");
  if (attribute == nullptr) return;
  int y = 0;
  ipp_res_t units = IPP_RES_PER_INCH;
  int x = ippGetResolution(attribute, 0, &y, &units);
  // 118 dots per centimetre give 299.72, rounded to 300 per inch.
  if (units == IPP_RES_PER_CM) {
    x = static_cast<int>(x * 2.54 + 0.5);
    y = static_cast<int>(y * 2.54 + 0.5);
  }
  // Both axes are replaced together or not at all, and PrintPicture can divide by them without
  // meeting a zero.
  if (x > 0 && y > 0) {
    page->dpiX = x;
    page->dpiY = y;
  }
}

}  // namespace

// Collects everything in memory: the job owns the destination, its info and the PostScript text,
// and no job is created at the service until EndPrintJob. Null means no default destination or no
// information about it.
PrintJob* BeginPrintJob(const char16_t* title, PrintPage* page) {
  cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
  if (dest == nullptr) return nullptr;
  PrintJob* job = new PrintJob();
  job->destination = dest;
  job->title = title != nullptr ? title : u"";
  cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest);
  job->info = info;
  if (info == nullptr) {
    Release(job);
    return nullptr;
  }
  cups_size_t size{};
  if (cupsGetDestMediaDefault(CUPS_HTTP_DEFAULT, dest, info, CUPS_MEDIA_FLAGS_DEFAULT, &size) == 0 ||
      size.width <= 0 || size.length <= 0) {
    // A4 with margins of 5 mm where the printer names no paper.
    size.width = 21000;
    size.length = 29700;
    size.left = size.right = size.top = size.bottom = 500;
  }
  ReadResolution(dest, info, &job->page);
  // CUPS gives sizes in hundredths of a millimetre: an A4 width of 21000 becomes about 595.28
  // points.
  const double toPoints = kPointsPerInch / kHundredthsOfMmPerInch;
  job->paperWidth = size.width * toPoints;
  job->paperHeight = size.length * toPoints;
  job->marginLeft = size.left * toPoints;
  job->marginTop = size.top * toPoints;
  // Margins wider than the paper leave 0 rather than a negative size. With the A4 fallback at 300
  // dots per inch, 21000 - 1000 = 20000 gives 7.874 inches, cut to 2362 pixels.
  const double printableWidth = std::max(0, size.width - size.left - size.right) / kHundredthsOfMmPerInch;
  const double printableHeight = std::max(0, size.length - size.top - size.bottom) / kHundredthsOfMmPerInch;
  job->page.width = static_cast<int32_t>(printableWidth * job->page.dpiX);
  job->page.height = static_cast<int32_t>(printableHeight * job->page.dpiY);
  job->page.canStretch = true;
  if (page != nullptr) *page = job->page;
  BeginPostScriptPage(job->postscript, job->paperWidth, job->paperHeight);
  return job;
}

// Position and drawn size are in printer pixels counted from the corner of the printable area,
// hence the added margins. At 300 dots per inch an x of 300 lies 72 points right of the left
// margin.
bool PrintPicture(PrintJob* job, const uint32_t* pixels, int32_t width, int32_t height, int32_t row_pixels, int32_t x,
                  int32_t y, int32_t draw_width, int32_t draw_height) {
  const double sx = kPointsPerInch / job->page.dpiX;
  const double sy = kPointsPerInch / job->page.dpiY;
  AddPostScriptPicture(job->postscript, pixels, width, height, row_pixels, job->marginLeft + x * sx,
                       job->marginTop + y * sy, draw_width * sx, draw_height * sy, job->paperHeight);
  return true;
}

// Sends the collected document and frees the job whether or not that worked, so the caller must
// not use it again.
bool EndPrintJob(PrintJob* job) {
  EndPostScriptPage(job->postscript);
  auto* dest = static_cast<cups_dest_t*>(job->destination);
  auto* info = static_cast<cups_dinfo_t*>(job->info);
  const std::string title = Utf8(job->title);
  int id = 0;
  // The IPP success codes run from 0 up to this one, so a job accepted with substituted or
  // conflicting options still counts as sent.
  bool sent = cupsCreateDestJob(CUPS_HTTP_DEFAULT, dest, info, &id, title.c_str(), 0, nullptr) <= IPP_STATUS_OK_CONFLICTING;
  if (sent) {
    sent = cupsStartDestDocument(CUPS_HTTP_DEFAULT, dest, info, id, title.c_str(), CUPS_FORMAT_POSTSCRIPT, 0, nullptr,
                                 1) == HTTP_STATUS_CONTINUE;
    const std::string& data = job->postscript;
    // 150000 bytes go out as 65536, 65536 and 18928; the first failed piece ends the loop.
    for (size_t at = 0; sent && at < data.size(); at += 65536) {
      const size_t n = std::min<size_t>(65536, data.size() - at);
      sent = cupsWriteRequestData(CUPS_HTTP_DEFAULT, data.data() + at, n) == HTTP_STATUS_CONTINUE;
    }
    // The document is finished even after a failed write, so that the
    // service does not wait for the rest.
    const bool finished = cupsFinishDestDocument(CUPS_HTTP_DEFAULT, dest, info) <= IPP_STATUS_OK_CONFLICTING;
    sent = sent && finished;
  }
  // Must come last, since data refers to the job's own string.
  Release(job);
  return sent;
}

}  // namespace plat::cups
