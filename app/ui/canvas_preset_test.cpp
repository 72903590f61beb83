/*
 * Checks the canvas preset file from both sides: presets are written and read back through
 * temporary files and a memory stream, and files built by hand, chunk by chunk, show what the
 * reader accepts, drops or refuses. The hand-made files start with the header line from text 282,
 * followed by chunks of a tag, a size and a payload. Read reports what it found strictly, while
 * LoadFromStream takes some of the files Read complains about, so several tests compare the two.
 * The last tests drive a manager that was never initialised, to see its menu, its kept preset and
 * its imports work without collections.
 */
#include "app/ui/canvas_preset.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/ui/canvas_preset_manager.h"
#include "app/ui/controls/control_test_support.h"
#include "app/ui/ui_test_support.h"
#include "framework/core/file_stream.h"
#include "framework/core/file_types.h"
#include "framework/core/mem_file.h"
#include "framework/core/path.h"
#include "framework/core/tagged_chunks.h"
#include "framework/core/text_list.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/pixel_navigator.h"
#include "platform/menus.h"
#include "platform/testing/temp_folder.h"

namespace {

// The tests register this as text 282 and also write it into their own files, so the header the
// reader expects and the one in the files agree.
constexpr char16_t kPresetHeader[] = u"Tintora Canvas Preset";

// The codec lists are needed because a preset holds its pictures in encoded form. They are shared
// by the whole process and are cleared after each test.
class CanvasPresetFileTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(BuildCodecTypeLists(), kResultSuccess); }
  void TearDown() override { ClearCodecTypeLists(); }

  vCFRef File(const std::string& name) const { return vCFRef(vCString(folder_.Path(name).c_str())); }
  // The file's bytes: the header line as a file stream writes it, then the
  // chunks the test gives.
  void WriteRaw(const std::string& name, const std::vector<uint8_t>& chunks) {
    // A failed assertion in here ends only this helper and not the test that called it, though the
    // test is still marked as failed.
    vCFRef file = File(name);
    vCFile stream;
    ASSERT_EQ(stream.Open(&file, kFileAccessWrite), kResultSuccess);
    ASSERT_EQ(stream.WriteTextLine(vCString(kPresetHeader), 1), kResultSuccess);
    // An empty vector may have a null data pointer, so a file of the header alone skips the write.
    if (!chunks.empty()) {
      ASSERT_EQ(stream.WriteRaw(chunks.data(), static_cast<int32_t>(chunks.size())), kResultSuccess);
    }
  }
  // Appends one record: a 4-byte tag, an 8-byte size, both in the machine's byte order, then the
  // payload. The size stated and the bytes given are separate so that a test can make them
  // disagree: a size of 400 with 4 bytes gives a 16-byte record that claims far more than it
  // holds.
  static void Chunk(std::vector<uint8_t>* out, uint32_t tag, int64_t size, const void* payload, size_t bytes) {
    const auto* t = reinterpret_cast<const uint8_t*>(&tag);
    const auto* s = reinterpret_cast<const uint8_t*>(&size);
    out->insert(out->end(), t, t + 4);
    out->insert(out->end(), s, s + 8);
    const auto* p = static_cast<const uint8_t*>(payload);
    out->insert(out->end(), p, p + bytes);
  }

  ui_test::AppStrings strings_{{{282, kPresetHeader}}};
  tintora_test::TempFolder folder_{"canvas-preset"};
};

TEST_F(CanvasPresetFileTest, APresetWrittenReadsBackWithItsPicturesAndTakesTheFilesName) {
  CImage8 grain(5, 3);
  CImNav8 grain_pixels(&grain);
  for (int32_t y = 0; y < 3; ++y) {
    // Gives each pixel a value of its own, from 0 to 4 * 40 + 2 = 162, which fits a byte. With a
    // width of 5 and a height of 3, swapped sides or a wrong row length would show when the grain
    // is read back.
    for (int32_t x = 0; x < 5; ++x) grain_pixels.GetRow(y)[x] = static_cast<uint8_t>(x * 40 + y);
  }
  CImage pattern(4, 4);
  CImNav(&pattern).Fill(0xFF2040A0u);
  PaperSettings paper;
  paper.colour = 0xFF102030u;
  paper.opacity = 200;
  paper.scale = 0.25f;
  // Negative on purpose, to see that the sign survives the file.
  paper.depth = -0.75f;
  paper.shine = 0.6f;
  paper.reflect = 0.125f;
  paper.canvasFlag = 0;
  paper.name = u"Rough Linen";
  paper.grainImage = &grain;
  SurfaceSettings surface;
  surface.image = &pattern;
  surface.scale = 0.75f;
  surface.opacity = 0.5f;

  CTN3CanvasPreset written;
  ASSERT_EQ(written.SetFrom(&paper, &surface), kResultSuccess);
  EXPECT_NE(written.GetGrainImage(), &grain) << "the preset keeps copies of the pictures";
  const vCFRef file = File("Linen.cpr");
  ASSERT_EQ(written.SaveToFile(file), kResultSuccess);

  CTN3CanvasPreset read;
  ASSERT_EQ(read.LoadFromFile(file), kResultSuccess);
  const PaperSettings* back = read.GetPaper();
  EXPECT_EQ(back->colour, 0xFF102030u);
  EXPECT_EQ(back->opacity, 200);
  EXPECT_FLOAT_EQ(back->scale, 0.25f);
  EXPECT_FLOAT_EQ(back->depth, -0.75f);
  EXPECT_FLOAT_EQ(back->shine, 0.6f);
  EXPECT_FLOAT_EQ(back->reflect, 0.125f);
  EXPECT_EQ(back->canvasFlag, 0);
  // The name "Rough Linen" set above gives way to the path, although the preset was saved with it.
  EXPECT_EQ(back->name, file.GetPath()) << "a preset loaded from a file is named by its path";
  EXPECT_EQ(read.version, canvas_preset::kFormatVersion);
  ASSERT_NE(back->grainImage, nullptr);
  ASSERT_EQ(back->grainImage->GetWidth(), 5);
  CImNav8 read_grain(back->grainImage);
  for (int32_t y = 0; y < 3; ++y) {
    for (int32_t x = 0; x < 5; ++x) EXPECT_EQ(read_grain.GetRow(y)[x], static_cast<uint8_t>(x * 40 + y));
  }
  const SurfaceSettings* back_surface = read.GetSurface();
  EXPECT_FLOAT_EQ(back_surface->scale, 0.75f);
  EXPECT_FLOAT_EQ(back_surface->opacity, 0.5f);
  ASSERT_NE(back_surface->image, nullptr);
  // The last pixel of the 4 by 4 pattern, so the picture has to be complete down to its end.
  EXPECT_EQ(CImNav(back_surface->image).GetRow(3)[3], 0xFF2040A0u);

  // A copy of the preset holds pictures of its own.
  CTN3CanvasPreset copy;
  ASSERT_EQ(copy.CopyFrom(&read), kResultSuccess);
  // Sharing the pictures would leave two presets owning the same ones.
  EXPECT_NE(copy.GetGrainImage(), read.GetGrainImage());
  EXPECT_EQ(copy.GetPaper()->name, file.GetPath());
  // A null source and a null paper are refused with a result code, even when a surface is given.
  EXPECT_EQ(copy.CopyFrom(nullptr), kResultBadParameter);
  EXPECT_EQ(copy.SetFrom(nullptr, &surface), kResultBadParameter);
}

TEST_F(CanvasPresetFileTest, ThePlaceholderIsWrittenAsAWholeZeroAndTheRecordsKeepTheirOrder) {
  CTN3CanvasPreset preset;
  vCMemFile bytes;
  ASSERT_EQ(WriteCanvasPresetFile(&bytes, preset.GetPaper(), preset.GetSurface()), kResultSuccess);
  // Writing leaves the position at the end, so the stream goes back to its start before it is
  // read.
  bytes.Rewind();
  vCString header;
  // Reading the header line moves the position to the first record, where the walk begins.
  ASSERT_EQ(bytes.ReadString(header), kResultSuccess);
  std::vector<uint32_t> tags;
  // Stops once too few bytes are left for another tag and size.
  while (bytes.GetPosition() + kChunkHeaderSize <= bytes.GetLength()) {
    const int64_t start = bytes.GetPosition();
    uint32_t tag = 0;
    int64_t size = 0;
    ASSERT_EQ(bytes.ReadUInt32(tag), kResultSuccess);
    ASSERT_EQ(bytes.ReadInt64(size), kResultSuccess);
    tags.push_back(tag);
    if (tag == canvas_preset::kTagPlaceholder) {
      // Starts as something other than zero, so the check below cannot pass on a value that was
      // never read.
      int32_t zero = -1;
      ASSERT_EQ(size, 4);
      ASSERT_EQ(bytes.ReadInt32(zero), kResultSuccess);
      EXPECT_EQ(zero, 0);
    }
    // Steps to the next record by the stated size, whether or not the payload was read. For the
    // placeholder, whose 4 bytes were read, this is where the stream already stands; for the
    // others it skips the payload.
    ASSERT_EQ(bytes.Seek(start + kChunkHeaderSize + size), kResultSuccess);
  }
  // No pictures: records 10 and 11 are left out.
  EXPECT_EQ(tags, (std::vector<uint32_t>{0, 3, 4, 5, 6, 7, 8, 9, 12, 13, 14, 15}));
}

TEST_F(CanvasPresetFileTest, HeadersRecordsAndPicturesOfOutsideFilesAreChecked) {
  // Differs from the 0.5 a preset has for its scale without a record, so a placeholder wrongly
  // taken for the scale would be noticed.
  const float scale = 0.4f;
  const int32_t colour = 0x11223344;
  struct Case {
    // Both results are for the same file: first what Read gives, then what LoadFromStream gives.
    const char* name;
    std::vector<uint8_t> chunks;
    ResultCode read;
    ResultCode load;
  };
  std::vector<uint8_t> placeholder_float;
  // The writer puts a whole zero in this record. A float here has the same 4 bytes of size, so the
  // record is well formed and the colour after it must still be reached.
  Chunk(&placeholder_float, canvas_preset::kTagPlaceholder, 4, &scale, 4);
  Chunk(&placeholder_float, canvas_preset::kTagColour, 4, &colour, 4);
  std::vector<uint8_t> too_long;
  // Claims 400 bytes where only 4 follow, so the record runs past the end of the file.
  Chunk(&too_long, canvas_preset::kTagScale, 400, &scale, 4);
  std::vector<uint8_t> empty_size;
  // A size of nothing for a record that must hold a float.
  Chunk(&empty_size, canvas_preset::kTagScale, 0, nullptr, 0);
  const char not_png[] = "not a picture";
  std::vector<uint8_t> bad_picture;
  // The size counts the closing zero of the text too: 14 bytes, stated and given alike, so only
  // the picture is wrong and the record's length is not.
  Chunk(&bad_picture, canvas_preset::kTagGrainImage, sizeof not_png, not_png, sizeof not_png);
  Chunk(&bad_picture, canvas_preset::kTagColour, 4, &colour, 4);
  const Case cases[] = {
      // Only the header: no grain, 24, but it loads.
      {"header.cpr", {}, kResultCreateFailed, kResultSuccess},
      {"placeholder.cpr", placeholder_float, kResultCreateFailed, kResultSuccess},
      {"too-long.cpr", too_long, kResultInvalidFile, kResultSuccess},
      {"empty-size.cpr", empty_size, kResultInvalidFile, kResultSuccess},
      // A picture that does not decode leaves none, and reading goes on.
      {"bad-picture.cpr", bad_picture, kResultCreateFailed, kResultSuccess},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteRaw(c.name, c.chunks);
    const vCFRef file = File(c.name);
    vCFile stream;
    ASSERT_EQ(stream.Open(&file, kFileAccessRead), kResultSuccess);
    CTN3CanvasPreset preset;
    EXPECT_EQ(preset.Read(&stream), c.read);
    // Follows Read on the same stream with no rewind between them, so LoadFromStream has to find
    // the header again by itself. It also takes files that Read ends with 24 or as invalid.
    EXPECT_EQ(preset.LoadFromStream(&stream, vCString(u"named")), c.load);
    EXPECT_EQ(preset.GetPaper()->name, vCString(u"named"));
    EXPECT_EQ(preset.GetGrainImage(), nullptr);
    // Only these two files have a colour record after the odd one, and they show that the reader
    // went on past it.
    if (std::string(c.name) == "placeholder.cpr" || std::string(c.name) == "bad-picture.cpr") {
      EXPECT_EQ(preset.GetPaper()->colour, static_cast<uint32_t>(colour)) << "the records after it are read";
      EXPECT_FLOAT_EQ(preset.GetPaper()->scale, 0.5f) << "the placeholder is dropped";
    }
  }

  // A header that is not ours, or is ours with another case.
  for (const char16_t* header : {u"Tintora Size Preset 2", u"TINTORA CANVAS PRESET"}) {
    // Both passes use the same file name, the second writing over the file of the first.
    vCFRef file = File("other.cpr");
    {
      // The inner scope ends the writing stream before the file is opened for reading.
      vCFile stream;
      ASSERT_EQ(stream.Open(&file, kFileAccessWrite), kResultSuccess);
      ASSERT_EQ(stream.WriteTextLine(vCString(header), 1), kResultSuccess);
    }
    vCFile stream;
    ASSERT_EQ(stream.Open(&file, kFileAccessRead), kResultSuccess);
    CTN3CanvasPreset preset;
    // The same wrong header gives two different codes: a bad parameter from Read, a file error
    // from LoadFromStream.
    EXPECT_EQ(preset.Read(&stream), kResultBadParameter);
    EXPECT_EQ(preset.LoadFromStream(&stream, vCString()), kResultFileReadWriteError);
    EXPECT_FALSE(IsCanvasPresetStream(&stream));
    EXPECT_EQ(stream.GetPosition(), 0) << "the test leaves the stream at its start";
    // The collection's check takes any case; the reader does not.
    EXPECT_EQ(IsCanvasPresetFile(&stream, nullptr), header[1] == u'I' ? 1 : 0);
  }
  CTN3CanvasPreset missing;
  // A file that is not there is reported as a bad parameter, for presets and for grain pictures
  // alike.
  EXPECT_EQ(missing.LoadFromFile(File("absent.cpr")), kResultBadParameter);
  EXPECT_EQ(missing.LoadGrainFromFile(File("absent.png")), kResultBadParameter);
}

// The fixtures' script writes the file as the program does: read and written
// again, a preset without pictures comes out byte for byte the same.
TEST_F(CanvasPresetFileTest, TheWriterWritesTheBytesOfTheFormat) {
  const std::string fixtures = std::string(TINTORA_TESTDATA_DIR) + "/canvas_presets/";
  const vCFRef fixture(vCString(tintora_test::ProgramPath(fixtures + "no_pictures.cpr").c_str()));
  CTN3CanvasPreset preset;
  {
    vCFile stream;
    ASSERT_EQ(stream.Open(&fixture, kFileAccessRead), kResultSuccess);
    // Loaded from the stream without a name, the preset keeps the one in its name record.
    // LoadFromFile would name it by its path, and the copy written below could not match the
    // fixture byte for byte.
    ASSERT_EQ(preset.LoadFromStream(&stream, vCString()), kResultSuccess);
  }
  EXPECT_EQ(preset.GetPaper()->name, vCString(u"Rough Linen"));
  EXPECT_EQ(preset.GetPaper()->opacity, 230);
  const vCFRef copy = File("copy.cpr");
  ASSERT_EQ(preset.SaveToFile(copy), kResultSuccess);
  EXPECT_EQ(folder_.Content("copy.cpr"), tintora_test::ContentBelow(fixtures, "no_pictures.cpr"));

  // The one with pictures holds them as the program reads PNG.
  CTN3CanvasPreset linen;
  ASSERT_EQ(linen.LoadFromFile(vCFRef(vCString(tintora_test::ProgramPath(fixtures + "linen.cpr").c_str()))),
            kResultSuccess);
  ASSERT_NE(linen.GetGrainImage(), nullptr);
  EXPECT_EQ(linen.GetGrainImage()->GetWidth(), 4);
  ASSERT_NE(linen.GetPatternImage(), nullptr);
  EXPECT_EQ(CImNav(linen.GetPatternImage()).GetRow(1)[1], 0xFF2040A0u);
}

// A preset from elsewhere names its grain: the path it gives is never read,
// though the file there is a grain the canvas controls would load.
TEST_F(CanvasPresetFileTest, AGrainNamedByAPathIsNotReadFromThatPath) {
  // The bytes of a small grain picture, written to a file so that the path named in the preset
  // leads to a picture that really loads.
  static const uint8_t kGrainPng[] = {
      0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00,
      0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x04, 0x08, 0x00, 0x00, 0x00, 0x00, 0x8c, 0x9a, 0xc1, 0xa2, 0x00,
      0x00, 0x00, 0x1c, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0x60, 0xb0, 0xa9, 0xd8, 0xc2, 0xc0, 0xea,
      0x58, 0xbb, 0x93, 0x81, 0xcb, 0xad, 0x69, 0x1f, 0x03, 0xbf, 0x77, 0xfb, 0x61, 0x00, 0x36, 0x60, 0x06,
      0x19, 0x3e, 0x17, 0x7d, 0x0b, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
  folder_.Make("grain.png", std::string(reinterpret_cast<const char*>(kGrainPng), sizeof kGrainPng));
  CTN3CanvasPreset direct;
  // Proves that the file is a usable grain. Without this, the missing grain at the end could come
  // from a picture that does not decode.
  ASSERT_EQ(direct.LoadGrainFromFile(File("grain.png")), kResultSuccess);

  // The path as the name record holds it too, which shows the text is read.
  const std::u16string path = folder_.Path("grain.png");
  // The text of a record ends with a line break. Its size is in bytes at two to a character: a
  // path of 20 characters makes 22 with the break, stated as 44.
  const std::u16string line = path + u"\r\n";
  std::vector<uint8_t> chunks;
  Chunk(&chunks, canvas_preset::kTagGrainName, static_cast<int64_t>(line.size() * 2), line.data(), line.size() * 2);
  Chunk(&chunks, canvas_preset::kTagName, static_cast<int64_t>(line.size() * 2), line.data(), line.size() * 2);
  WriteRaw("names-a-path.cpr", chunks);
  const vCFRef file = File("names-a-path.cpr");
  vCFile stream;
  ASSERT_EQ(stream.Open(&file, kFileAccessRead), kResultSuccess);
  CTN3CanvasPreset preset;
  ASSERT_EQ(preset.LoadFromStream(&stream, vCString()), kResultSuccess);
  // The name comes back without its line break, which shows that text records of this shape are
  // read. The missing grain is therefore down to the grain name not being followed.
  EXPECT_EQ(preset.GetPaper()->name, vCString(path.c_str()));
  EXPECT_EQ(preset.GetGrainImage(), nullptr);
}

TEST_F(CanvasPresetFileTest, AFailedWriteLeavesTheFileAsItWas) {
  const vCFRef file = File("Kept.cpr");
  folder_.Make("Kept.cpr", "the old preset");
  // Takes the place of the fixture's texts while it is in scope, so text 282 is gone and the save
  // fails for want of a header.
  ui_test::AppStrings no_header({});
  CTN3CanvasPreset preset;
  EXPECT_EQ(preset.SaveToFile(file), kResultCreateFailed) << "no header text to write";
  EXPECT_EQ(folder_.Content("Kept.cpr"), "the old preset");
  // Nothing is left beside the target under the temporary name either.
  EXPECT_FALSE(std::filesystem::exists(folder_.root() / "Kept_Tmp.cpr"));
}

// ---- the manager's preset menu and its kept preset ----

class CanvasPresetMenuTest : public control_test::ResourceControlTest {
 protected:
  void SetUp() override {
    ResourceControlTest::SetUp();
    UseMenus();
  }
  // The menu's own list and the greyed entries as the menu was shown.
  static std::vector<std::u16string> GreyedTexts() {
    // Looks at the top level of the menu shown last and takes an entry as greyed when either state
    // bit is set. The list is also empty when no menu was shown, so a test must first check that
    // ShowPresetMenu succeeded.
    std::vector<std::u16string> out;
    const std::vector<plat::TrackedMenuRecord> menus = TrackedMenus();
    if (menus.empty()) return out;
    for (const auto& item : menus.back().tree.items) {
      if ((item.item.state & (plat::kMenuStateGrayed | plat::kMenuStateDisabled)) != 0) out.push_back(item.item.text);
    }
    return out;
  }

  ui_test::AppStrings strings_{{{282, kPresetHeader},
                                {0xB2D05F86u, u"Use Canvas Colour"},
                                {0xB2D05F87u, u"Copy Canvas"},
                                {0xB2D0610Au, u"Paste Canvas"},
                                {0xB2D05F88u, u"Forget Copied Canvas"}}};
};

TEST_F(CanvasPresetMenuTest, PasteAndForgetAreGreyedUntilAPresetIsKeptAndTheChoiceGoesToTheRequester) {
  // Never initialised, so there are no collections and the menu has only the entries of its own
  // list.
  CTN3CanvasPresetManager manager;
  ASSERT_EQ(manager.ShowPresetMenu(150882, &target_, nullptr), kResultSuccess);
  EXPECT_EQ(GreyedTexts(), (std::vector<std::u16string>{u"Paste Canvas", u"Forget Copied Canvas"}));

  CTN3CanvasPreset kept;
  kept.GetPaper()->colour = 0xFF445566u;
  ASSERT_EQ(manager.SetCurrentPreset(&kept), kResultSuccess);
  // Changing the original after it was handed over tells a copy from a kept pointer.
  kept.GetPaper()->colour = 0;
  ASSERT_NE(manager.GetCurrentPreset(), nullptr);
  EXPECT_EQ(manager.GetCurrentPreset()->GetPaper()->colour, 0xFF445566u) << "a copy is kept";
  ASSERT_EQ(manager.ShowPresetMenu(150882, &target_, nullptr), kResultSuccess);
  EXPECT_TRUE(GreyedTexts().empty());

  // An entry of the menu's own list reaches the requester as the menu's choice.
  EXPECT_EQ(manager.OnMenuChosen(150882, 0xB2D05F87), kResultHandled);
  ASSERT_EQ(target_.Count(control_msg::kMenuChoice), 1);
  EXPECT_EQ(target_.notes.back().param, 0xB2D05F87);
  // The menu's id travels in the sender slot as a number and must not be followed as a pointer.
  EXPECT_EQ(reinterpret_cast<intptr_t>(target_.notes.back().sender), 150882);
  // A requester that went hears nothing.
  manager.ForgetRequester(&target_);
  // The choice still counts as handled although there is nobody to tell, and the count of messages
  // stays at 1.
  EXPECT_EQ(manager.OnMenuChosen(150882, 0xB2D05F87), kResultHandled);
  EXPECT_EQ(target_.Count(control_msg::kMenuChoice), 1);

  // Null is the way to forget the kept preset and is not an error.
  ASSERT_EQ(manager.SetCurrentPreset(nullptr), kResultSuccess);
  EXPECT_EQ(manager.GetCurrentPreset(), nullptr);
}

}  // namespace

namespace {

// Importing needs the category the file goes into.
TEST(CanvasPresetImportTest, WithoutItsCollectionOrCategoryNothingIsAsked) {
  // Clears the dialogs recorded by earlier tests, which would otherwise spoil the check that none
  // was shown.
  plat::HeadlessDialogs::Reset();
  CTN3CanvasPresetManager manager;
  // Without a collection no key can lead to a category, so the import ends with 24 before a file
  // is asked for.
  EXPECT_EQ(manager.ImportPresetFile(0), kResultCreateFailed);
  EXPECT_EQ(manager.ImportGrainFile(0), kResultCreateFailed);
  EXPECT_TRUE(plat::HeadlessDialogs::FileDialogs().empty());
}

}  // namespace
