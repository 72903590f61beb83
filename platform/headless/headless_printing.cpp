/*
 * Collects print jobs in memory as documents of pictures. A job starts with BeginPrintJob, gathers
 * pictures through PrintPicture and ends with EndPrintJob, which files its document in the shared
 * PrinterState or refuses it. HeadlessPrinter sets up that state and reads the finished documents
 * back.
 */
#include "platform/headless/headless_printing.h"

#include <mutex>

#include "platform/print_job.h"

namespace plat {
namespace {

struct PrinterState {
  std::mutex mutex;
  bool present = false;
  bool refuseNext = false;
  PrintPage page;
  std::vector<HeadlessPrinter::Document> documents;
};

PrinterState& State() {
  static PrinterState state;
  return state;
}

}  // namespace

namespace headless {

// Returns null while no destination is set, and then leaves page unwritten. Otherwise the caller
// holds the job until EndPrintJob, which deletes it.
PrintJob* BeginPrintJob(const char16_t* title, PrintPage* page) {
  PrinterState& state = State();
  std::lock_guard<std::mutex> guard(state.mutex);
  if (!state.present) return nullptr;
  PrintJob* job = new PrintJob();
  job->headless = true;
  job->document.title = title != nullptr ? title : u"";
  // The job keeps its own copy of the page, so a later SetDestination does not alter a job already
  // begun.
  job->document.page = state.page;
  if (page != nullptr) *page = state.page;
  return job;
}

// Touches only the job and takes no lock, so one job must not be used from two threads at once.
bool PrintPicture(PrintJob* job, const uint32_t* pixels, int32_t width, int32_t height, int32_t row_pixels, int32_t x,
                  int32_t y, int32_t draw_width, int32_t draw_height) {
  HeadlessPrinter::Picture picture;
  picture.x = x;
  picture.y = y;
  picture.drawWidth = draw_width;
  picture.drawHeight = draw_height;
  picture.width = width;
  picture.height = height;
  picture.pixels.reserve(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int32_t row = 0; row < height; ++row) {
    // row_pixels is the distance between row starts and may exceed width. With width 3 and
    // row_pixels 4, row 1 copies pixels 4 to 6 and the padding is dropped.
    const uint32_t* line = pixels + static_cast<size_t>(row) * static_cast<size_t>(row_pixels);
    picture.pixels.insert(picture.pixels.end(), line, line + width);
  }
  job->document.pictures.push_back(std::move(picture));
  return true;
}

// The job is deleted whether or not the document is taken, so the pointer is dead after this call.
bool EndPrintJob(PrintJob* job) {
  PrinterState& state = State();
  std::lock_guard<std::mutex> guard(state.mutex);
  const bool taken = !state.refuseNext;
  // A refusal is used up by one document; the next one is taken again.
  state.refuseNext = false;
  if (taken) state.documents.push_back(std::move(job->document));
  delete job;
  return taken;
}

}  // namespace headless

void HeadlessPrinter::SetDestination(const PrintPage& page) {
  PrinterState& state = State();
  std::lock_guard<std::mutex> guard(state.mutex);
  state.present = true;
  state.page = page;
}

void HeadlessPrinter::RemoveDestination() {
  PrinterState& state = State();
  std::lock_guard<std::mutex> guard(state.mutex);
  // The page may stay behind, because it is read only while present is true and SetDestination
  // writes both.
  state.present = false;
}

void HeadlessPrinter::RefuseNextDocument() {
  PrinterState& state = State();
  std::lock_guard<std::mutex> guard(state.mutex);
  state.refuseNext = true;
}

std::vector<HeadlessPrinter::Document> HeadlessPrinter::Documents() {
  PrinterState& state = State();
  std::lock_guard<std::mutex> guard(state.mutex);
  return state.documents;
}

void HeadlessPrinter::Reset() {
  PrinterState& state = State();
  std::lock_guard<std::mutex> guard(state.mutex);
  state.present = false;
  state.refuseNext = false;
  state.documents.clear();
}

}  // namespace plat
