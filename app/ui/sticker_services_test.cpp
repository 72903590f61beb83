// The sticker sheets that ship, as the library offers them once the first
// start has copied the default resources into the user's folder.
#include "app/ui/sticker_services.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/canvas/renderer.h"
#include "app/document/resource_collection.h"
#include "app/layers/placed_sticker.h"
#include "app/ui/picture_collection_test_support.h"
#include "framework/core/file_types.h"
#include "framework/core/string_table.h"
#include "framework/imaging/image.h"
#include "platform/native_path.h"
#include "platform/testing/scoped_environment.h"
#include "platform/testing/temp_folder.h"

namespace sticker_services_test {

// Runs the path from the copied default resources to a drawn sticker: the library is built from
// the user's folder, the sheet named "Shapes" is found and loaded, its six stickers are checked
// against their grid cells, and one of them is rendered and hit-tested.
TEST(ShippedStickers, TheLibraryOffersTheShippedSheetsWholeAndDrawable) {
  const std::filesystem::path home = tintora_test::MakeTempFolder("shipped-stickers");
  ASSERT_FALSE(home.empty());
  tintora_test::ScopedEnvironment environment;
  environment.Set("HOME", home.string().c_str());
  // With no XDG data folder given, the user's data folder has to be found from HOME, which points
  // into the temporary folder.
  environment.Set("XDG_DATA_HOME", nullptr);
  ui_test::ProgramAt program(tintora_test::ProgramPath(std::string(TINTORA_PROGRAM_DIR) + "/"));
  ASSERT_EQ(BuildCodecTypeLists(), kResultSuccess);
  vCStringTable strings;
  ASSERT_EQ(strings.LoadFile(vCString(u"Resources:Languages:ImmutableStrings.vsf"), 1), kResultSuccess);
  // The string table is a local, so the former one is kept and put back before this one goes out
  // of scope.
  vCStringTable* previous = GetGlobalStringTable();
  SetGlobalStringTable(&strings);
  {
    // A null UI manager will do, since GetUserDataFolder is the one service called here and it
    // doesn't touch ui_.
    CTN3StickerServices services(nullptr);
    vCFolderRef user;
    ASSERT_EQ(services.GetUserDataFolder(&user), kResultSuccess);
    // What the first start copies: the defaults into the user's resources.
    std::filesystem::path userFolder;
    {
      char native[4096] = {};
      ASSERT_GT(plat::ToNativePath(user.GetPath().c_str(), -1, native, sizeof(native)), 0);
      userFolder = native;
    }
    // The recursive copy makes its target folder but not that folder's parents, so "Resources" has
    // to exist first.
    std::filesystem::create_directories(userFolder / "Resources");
    std::filesystem::copy(std::filesystem::path(TINTORA_RESOURCES_DIR) / "Default Resources/Stickers",
                          userFolder / "Resources/Stickers", std::filesystem::copy_options::recursive);

    CStickerManager manager(nullptr);
    manager.EnsureLibrary();
    ASSERT_NE(manager.GetCollection(), nullptr);
    ASSERT_GE(manager.GetLibraryCount(), 1);
    CStickerSheet* shapes = nullptr;
    // Looked up by name, as the library may hold further sheets and their order is not part of the
    // test.
    for (int32_t i = 0; i < manager.GetLibraryCount(); ++i) {
      if (manager.GetLibrarySheet(i)->GetShownName() == vCString(u"Shapes")) shapes = manager.GetLibrarySheet(i);
    }
    ASSERT_NE(shapes, nullptr);
    EXPECT_EQ(shapes->GetCategoryName(), vCString(u"Basics"));
    ASSERT_NE(shapes->GetPreview(), nullptr);
    EXPECT_EQ(shapes->GetPreview()->GetWidth(), 144);
    ASSERT_EQ(shapes->EnsureLoaded(), kResultSuccess);
    EXPECT_EQ(shapes->GetName(), vCString(u"Shapes"));
    // Three columns by two rows give the six stickers counted next.
    EXPECT_EQ(shapes->GetGrid(), (Point{3, 2}));
    ASSERT_EQ(shapes->GetStickerCount(), 6);
    for (int32_t i = 0; i < 6; ++i) {
      const CSticker* sticker = shapes->GetStickerAt(i);
      ASSERT_NE(sticker, nullptr) << i;
      EXPECT_EQ(sticker->IsUsable(), 1) << i;
      EXPECT_NE(sticker->GetPlane(5), nullptr) << i;
      // Each sticker sits in its own cell: a pixel at its centre finds it.
      const Vec2 position = sticker->GetGridPosition();
      // Grid positions are fractions of the sheet: a position of 1.0 would land on pixel (287,
      // 191).
      EXPECT_EQ(shapes->FindStickerAtPixel({position.x * 287.0f, position.y * 191.0f}), i);
    }

    // The heart, lit and shadowed, covers its middle and leaves its corners.
    CTN3Renderer renderer;
    ASSERT_EQ(renderer.SetUpLights(), kResultSuccess);
    SetProgramRenderer(&renderer);
    PlacedSticker heart;
    heart.placement.sheet.Reset(shapes);
    heart.placement.stickerIndex = 1;
    heart.placement.positionX = 100.0f;
    heart.placement.positionY = 100.0f;
    ASSERT_EQ(heart.Render(1, Point{200, 200}), kResultSuccess);
    EXPECT_EQ(heart.HitTest({100, 100}), 1);
    // Two pixels inside the bounds is still a miss, so the hit test has to follow the sticker's
    // shape and not its rectangle.
    EXPECT_EQ(heart.HitTest({heart.bounds.left + 2, heart.bounds.top + 2}), 0);
    // The renderer is a local of this block, so the program's pointer to it is cleared before the
    // block ends.
    SetProgramRenderer(nullptr);
  }
  SetGlobalStringTable(previous);
  std::filesystem::remove_all(home);
}

}  // namespace sticker_services_test
