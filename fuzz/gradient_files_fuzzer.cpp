// The gradients that come from outside: gradient files (the user's, a
// package's, a collection's), a gradient's records (a painting's or the
// settings' current gradient), the gradient list of the settings and painting
// files, and Photoshop gradient files. Each reader takes the same input; what
// a reader with a writer took is written and read again and must come back
// the same, and every gradient read is evaluated and drawn.
#include <cmath>
#include <cstring>

#include "app/document/gradient_manager.h"
#include "app/tools/gradient/gradient.h"
#include "app/tools/gradient/photoshop_gradients.h"
#include "framework/core/mem_file.h"
#include "framework/imaging/image.h"
#include "framework/imaging/pixel_navigator.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/round_trip.h"

namespace {

// The records as written; an empty name is written as none, which reads
// back as the name of an unnamed gradient.
void RecordsOf(const CTNGradient& gradient, vCMemFile& out) {
  CTNGradient named(gradient);
  if (named.GetName().IsEmpty()) named.SetName(vCString(kUnnamedGradient));
  out.Reset();
  if (named.WriteRecords(&out) != kResultSuccess) fuzz::RoundTripBroken("Gradient records", "their writing");
}

void MustReadBackTheSame(const CTNGradient& first, vCMemFile& written, bool file, const char* reader) {
  written.Rewind();
  CTNGradient again;
  const ResultCode read = file ? again.ReadFile(&written) : again.ReadFromStream(&written, written.GetLength());
  if (read != kResultSuccess) fuzz::RoundTripBroken(reader, "its result");
  vCMemFile a;
  vCMemFile b;
  RecordsOf(first, a);
  RecordsOf(again, b);
  if (!fuzz::SameBytes(a, b)) fuzz::RoundTripBroken(reader, "the gradient");
}

void Use(const CTNGradient& gradient) {
  for (const float t : {0.0f, 0.25f, 0.5f, 0.999f, 1.0f}) {
    const GradientColour c = gradient.Evaluate(t, 0, ColourState{});
    // A value that is no number would reach the ramp's integer conversion.
    for (const float v : {c.red, c.green, c.blue, c.opacity}) {
      if (std::isnan(v)) fuzz::RoundTripBroken("Gradient evaluation", "a value that is no number");
    }
  }
  CImage image(16, 2);
  CImNav nav(&image);
  (void)gradient.RenderRamp(&nav, 1, 0);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartHeadless();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    fuzz::InputStream input(data, size);
    (void)IsGradientFile(&input.stream());
    CTNGradient gradient;
    if (gradient.ReadFile(&input.stream()) == kResultSuccess) {
      Use(gradient);
      vCMemFile written;
      if (gradient.WriteFile(&written) != kResultSuccess) fuzz::RoundTripBroken("Gradient file", "its writing");
      MustReadBackTheSame(gradient, written, true, "Gradient file");
    }
  }
  {
    fuzz::InputStream input(data, size);
    CTNGradient gradient;
    if (gradient.ReadFromStream(&input.stream(), static_cast<int64_t>(size)) == kResultSuccess) {
      Use(gradient);
      vCMemFile written;
      if (gradient.WriteRecords(&written) != kResultSuccess) fuzz::RoundTripBroken("Gradient records", "their writing");
      MustReadBackTheSame(gradient, written, false, "Gradient records");
    }
  }
  {
    fuzz::InputStream input(data, size);
    CGradientManager manager;
    if (manager.ReadGradientList(&input.stream(), static_cast<int64_t>(size), 1) == kResultSuccess) {
      vCMemFile written;
      if (manager.WriteGradientList(&written) != kResultSuccess) fuzz::RoundTripBroken("Gradient list", "its writing");
      written.Rewind();
      CGradientManager again;
      if (written.GetLength() > 0 && again.ReadGradientList(&written, written.GetLength(), 1) != kResultSuccess) {
        fuzz::RoundTripBroken("Gradient list", "its result");
      }
      // Gradients too large for a list entry are left out of what is written.
      if (again.GetStoredList().count > manager.GetStoredList().count) fuzz::RoundTripBroken("Gradient list", "its count");
    }
  }
  {
    fuzz::InputStream input(data, size);
    vCArray<CTNGradient> gradients;
    (void)ImportPhotoshopGradients(&input.stream(), gradients);
    for (int32_t i = 0; i < gradients.count; ++i) Use(gradients.data[i]);
    ClearGradientList(gradients);
  }
  fuzz::ForgetReports();
  return 0;
}
