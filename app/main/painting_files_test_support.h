#pragma once
// For the tests of the built program only: the paintings and pictures they
// hand the program, written with the program's own writers.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>

#include "app/canvas/canvas.h"
#include "app/cells/paint_cell_nav.h"
#include "app/document/painting_file.h"
#include "framework/core/file_stream.h"
#include "framework/core/file_types.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_format_dispatch.h"
#include "framework/imaging/pixel_navigator.h"
#include "platform/testing/temp_folder.h"

namespace program_test {

// A painting file of one colour, as the program writes them.
inline void WritePaintingOfColour(const std::filesystem::path& path, int32_t width, int32_t height, uint32_t colour) {
  CCanvas canvas;
  CProjectInfo project(width, height, vCString(u"Plain"), vCString(), nullptr);
  ASSERT_EQ(canvas.SetUp(project), kResultSuccess);
  {
    CPaintCellNav nav(AsPaintLayer(canvas.layerManager.GetLayer(0))->GetCells());
    CPaintCell cell{colour, 0, 0, 0};
    nav.FillCells(&cell);
  }
  vCFRef ref(vCString(tintora_test::ProgramPath(path.string()).c_str()));
  vCFile file;
  ASSERT_EQ(file.Open(&ref, kFileAccessWrite), kResultSuccess);
  ASSERT_EQ(WritePainting(&canvas, &project, &file, kSaveScrap), kResultSuccess);
}

inline void WritePictureOfColour(const std::filesystem::path& path, int32_t width, int32_t height, uint32_t colour) {
  ASSERT_EQ(BuildCodecTypeLists(), kResultSuccess);
  CImage picture(width, height);
  CImNav(&picture).Fill(colour);
  vCFRef ref(vCString(tintora_test::ProgramPath(path.string()).c_str()));
  ASSERT_EQ(SaveImageToFile(&ref, &picture, vCString(u"PNG"), nullptr), kResultSuccess);
  ClearCodecTypeLists();
}

}  // namespace program_test
