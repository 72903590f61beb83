/*
 * Checks path texts at two levels: the free functions that split, join and look up type codes,
 * then the path objects whose setters and getters answer in terms of the same parts. The object
 * tests start from a literal path, change or query it, and compare the full text with the type
 * code beside it, because the two can change separately. Refusals are tested for what they leave
 * behind as well as for their result code. Two tests alter state shared by the whole test program,
 * the codec type lists and the program folder, and put it back at their end.
 */
#include "framework/core/path.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "framework/core/file_types.h"
#include "framework/core/folder_ref.h"
#include "framework/core/relative_path.h"
#include "platform/native_path.h"
#include "platform/program_folder.h"
#include "platform/testing/temp_folder.h"

namespace {

// Passing the length keeps a zero character inside the string in the comparison; building from the
// pointer alone would stop at the first one.
std::u16string Text(const vCString& s) { return std::u16string(s.c_str(), static_cast<size_t>(s.GetLength())); }

constexpr uint32_t kPsdCode = FourCharCode("8BPS");

TEST(FourCharCode, FirstCharacterIsTheMostSignificantByte) {
  // 'J' is 0x4A and lands in the top byte, 'G' is 0x47 and lands in the lowest, so the code reads
  // like the text when written in hexadecimal.
  EXPECT_EQ(FourCharCode("JPEG"), 0x4A504547u);
  // Four question marks, 0x3F each: the unset code is an ordinary four-character code and not
  // zero.
  EXPECT_EQ(kUnsetTypeCode, 0x3F3F3F3Fu);
}

TEST(SplitPathText, SplitsIntoDriveFolderNameAndExtension) {
  struct Case {
    const char16_t* text;
    const char16_t* drive;
    const char16_t* folder;
    const char16_t* name;
    const char16_t* extension;
  };
  // In each row the four parts put back together give the text again, so no character is lost or
  // added. The last dot starts the extension, even when nothing stands before it, but a dot inside
  // a folder name does not count. Both '\' and '/' end a folder, and the folder part runs through
  // the last of either.
  const Case cases[] = {
      {u"C:\\Work\\pic.jpg", u"C:", u"\\Work\\", u"pic", u".jpg"},
      {u"C:\\a\\.profile", u"C:", u"\\a\\", u"", u".profile"},
      {u"archive.tar.gz", u"", u"", u"archive.tar", u".gz"},
      {u"a/b\\c/d.txt", u"", u"a/b\\c/", u"d", u".txt"},
      {u"\\dir.v2\\file", u"", u"\\dir.v2\\", u"file", u""},
      {u"C:\\Work\\", u"C:", u"\\Work\\", u"", u""},
      {u"C:name", u"C:", u"", u"name", u""},
      {u"x", u"", u"", u"x", u""},
  };
  for (const Case& c : cases) {
    // Names the row's text in a failure message, since the expectations below are the same source
    // lines for every row.
    SCOPED_TRACE(vCString(c.text).ToNarrow());
    // Filled beforehand so that a part the text does not have must be emptied by the call: for "x"
    // three of the four outputs have to lose their "old".
    vCString drive = u"old", folder = u"old", name = u"old", extension = u"old";
    ASSERT_EQ(SplitPathText(c.text, &drive, &folder, &name, &extension), kResultSuccess);
    EXPECT_EQ(Text(drive), c.drive);
    EXPECT_EQ(Text(folder), c.folder);
    EXPECT_EQ(Text(name), c.name);
    EXPECT_EQ(Text(extension), c.extension);
  }
}

TEST(SplitPathText, RefusesEmptyTextsAndOverlongParts) {
  vCString name = u"old";
  // A refused call still empties the outputs it was given, so a caller that ignores the result
  // does not go on with a stale name.
  EXPECT_EQ(SplitPathText(u"", nullptr, nullptr, &name, nullptr), kResultBadParameter);
  EXPECT_TRUE(name.IsEmpty());
  // Each output may be null; a call with none of them only tells whether the text can be split.
  EXPECT_EQ(SplitPathText(u"C:\\a.b", nullptr, nullptr, nullptr, nullptr), kResultSuccess);

  // 255 characters is the longest name accepted and 256 the first refused. The folder and
  // extension cases below pass no outputs at all, which shows that the lengths are checked even
  // for parts nobody asked for.
  const std::u16string part255(255, u'n');
  const std::u16string part256(256, u'n');
  EXPECT_EQ(SplitPathText((u"\\" + part255 + u".x").c_str(), nullptr, nullptr, &name, nullptr), kResultSuccess);
  EXPECT_EQ(Text(name), part255);
  EXPECT_EQ(SplitPathText((u"\\" + part256 + u".x").c_str(), nullptr, nullptr, &name, nullptr), kResultBadParameter);
  EXPECT_TRUE(name.IsEmpty());
  EXPECT_EQ(SplitPathText((u"\\" + part256 + u"\\a.x").c_str(), nullptr, nullptr, nullptr, nullptr),
            kResultBadParameter);
  EXPECT_EQ(SplitPathText((u"\\a." + part256).c_str(), nullptr, nullptr, nullptr, nullptr), kResultBadParameter);
}

TEST(MakePathText, JoinsWithTheMissingMarks) {
  // Three marks are missing and get added: ':' after the drive, '\' after the folder and '.'
  // before the extension. In the next line all three are there, and the '/' that ends the folder
  // is accepted as its separator.
  EXPECT_EQ(Text(MakePathText(u"D", u"\\b", u"pic", u"png")), u"D:\\b\\pic.png");
  EXPECT_EQ(Text(MakePathText(u"D:", u"\\b/", u"pic", u".png")), u"D:\\b/pic.png");
  EXPECT_EQ(Text(MakePathText(u"", u"", u"pic", u"")), u"pic");
  // With neither name nor extension the folder comes back as it was, without a dot or a second
  // separator.
  EXPECT_EQ(Text(MakePathText(u"", u"\\b\\", u"", u"")), u"\\b\\");
}

TEST(MakePathText, RefusesTextsOfTheSystemLimitAndBeyond) {
  const vCString folder(std::u16string(250, u'f').append(u"\\").c_str());  // 251 with its separator
  // 251 + 5 + 3 = 259 is accepted. One more character in the name makes 260 and gives an empty
  // text, which is how a refusal shows, as there is no result code.
  EXPECT_EQ(MakePathText(u"", folder, u"12345", u".ab").GetLength(), 259);
  EXPECT_TRUE(MakePathText(u"", folder, u"123456", u".ab").IsEmpty());  // parts add up to 260
  // The marks the join adds count as well: 'D:' + 255 + '\' + '.x' is 260, one more is too long.
  const vCString bare(std::u16string(255, u'f').c_str());
  // The given parts are only 1 + 255 + 1 = 257 characters, below the limit tested above; it is the
  // joined text that reaches 260 here and 261 in the next line. The sum of the parts must stay
  // below 260, while the finished text may be exactly 260.
  EXPECT_EQ(MakePathText(u"D", bare, u"", u"x").GetLength(), 260);
  EXPECT_TRUE(MakePathText(u"D", bare, u"", u"xy").IsEmpty());
}

TEST(TypeCodeForExtension, TakesTheFirstBuiltInTypeOfThatDefaultExtension) {
  EXPECT_EQ(TypeCodeForExtension(u".txt"), FourCharCode("TEXT"));
  // The dot is optional and, as the next line shows, case does not matter. An extension without a
  // built-in type gives the unset code rather than an error.
  EXPECT_EQ(TypeCodeForExtension(u"psd"), kPsdCode);
  EXPECT_EQ(TypeCodeForExtension(u".PTG"), FourCharCode("TNTR"));
  EXPECT_EQ(TypeCodeForExtension(u".wav"), FourCharCode(".WAV"));
  EXPECT_EQ(TypeCodeForExtension(u".vrf"), FourCharCode("VRES"));
  EXPECT_EQ(TypeCodeForExtension(u".png"), kUnsetTypeCode);
  EXPECT_EQ(TypeCodeForExtension(u""), kUnsetTypeCode);
}

TEST(FilePath, SetExtensionReplacesOrAddsOnRequest) {
  vCFRef path(u"C:\\a\\pic");
  // The second argument allows an extension to be added where there is none. With 0 the call
  // succeeds and leaves the text alone, so success does not mean that the path now has the
  // extension.
  EXPECT_EQ(path.SetExtension(u".png", 0, kUnsetTypeCode), kResultSuccess);
  EXPECT_EQ(Text(path.GetPath()), u"C:\\a\\pic");
  EXPECT_EQ(path.SetExtension(u".png", 1, kUnsetTypeCode), kResultSuccess);
  EXPECT_EQ(Text(path.GetPath()), u"C:\\a\\pic.png");
  EXPECT_EQ(path.GetTypeCode(), kUnsetTypeCode);

  vCFRef jpeg(u"C:\\a\\pic.jpg");
  // Replacing needs no permission to add: the path has ".jpg", so 0 is enough. The unset code asks
  // for the one that belongs to the extension, while a code given explicitly, as in the next call,
  // is stored as it is.
  EXPECT_EQ(jpeg.SetExtension(u"psd", 0, kUnsetTypeCode), kResultSuccess);
  EXPECT_EQ(Text(jpeg.GetPath()), u"C:\\a\\pic.psd");
  EXPECT_EQ(jpeg.GetTypeCode(), kPsdCode);
  EXPECT_EQ(jpeg.SetExtension(u".png", 1, FourCharCode("PNGf")), kResultSuccess);
  EXPECT_EQ(Text(jpeg.GetPath()), u"C:\\a\\pic.png");
  EXPECT_EQ(jpeg.GetTypeCode(), FourCharCode("PNGf"));
  EXPECT_EQ(jpeg.GetCreatorCode(), kUnsetTypeCode);
}

TEST(FilePath, SetFileTypeUsesTheDefaultExtensionAndCodeOfTheId) {
  vCFRef path(u"C:\\a\\pic.jpg");
  // The empty extension and the code 0 stand for "use the defaults of the id"; the second call
  // below gives both and overrides them.
  EXPECT_EQ(path.SetFileType(kFileTypePsd, 1, u"", 0), kResultSuccess);
  EXPECT_EQ(Text(path.GetPath()), u"C:\\a\\pic.psd");
  EXPECT_EQ(path.GetTypeCode(), kPsdCode);

  EXPECT_EQ(path.SetFileType(kFileTypeText, 0, u".log", FourCharCode("LOGf")), kResultSuccess);
  EXPECT_EQ(Text(path.GetPath()), u"C:\\a\\pic.log");
  EXPECT_EQ(path.GetTypeCode(), FourCharCode("LOGf"));

  // An id outside the table is the empty type: the extension goes.
  EXPECT_EQ(path.SetFileType(30, 1, u"", 0), kResultSuccess);
  EXPECT_EQ(Text(path.GetPath()), u"C:\\a\\pic");
  EXPECT_EQ(path.GetTypeCode(), kUnsetTypeCode);

  // Without an extension and without add-if-missing none is added.
  EXPECT_EQ(path.SetFileType(kFileTypePainting, 0, u"", 0), kResultSuccess);
  EXPECT_EQ(Text(path.GetPath()), u"C:\\a\\pic");
  // The type code changes although the text did not, so text and code can disagree after a
  // successful call.
  EXPECT_EQ(path.GetTypeCode(), FourCharCode("TNTR"));
}

TEST(FilePath, SetNameFolderAndDriveReplaceTheirPart) {
  vCFRef path(u"C:\\a\\pic.jpg");
  EXPECT_EQ(path.SetName(u"other"), kResultSuccess);
  EXPECT_EQ(Text(path.GetPath()), u"C:\\a\\other.jpg");
  // A folder text that has a drive replaces the drive as well; only one without a drive keeps the
  // old one.
  EXPECT_EQ(path.SetFolder(u"D:\\b\\"), kResultSuccess);
  EXPECT_EQ(Text(path.GetPath()), u"D:\\b\\other.jpg");
  EXPECT_EQ(path.SetFolder(u"\\c\\"), kResultSuccess);  // keeps its own drive
  EXPECT_EQ(Text(path.GetPath()), u"D:\\c\\other.jpg");
  // The folder of the given text is taken, as from another file's path.
  EXPECT_EQ(path.SetFolder(u"E:\\shots\\first.png"), kResultSuccess);
  EXPECT_EQ(Text(path.GetPath()), u"E:\\shots\\other.jpg");
  // The colon may be left out here, as it may when joining.
  EXPECT_EQ(path.SetDrive(u"F"), kResultSuccess);
  EXPECT_EQ(Text(path.GetPath()), u"F:\\shots\\other.jpg");
}

TEST(FilePath, SettersRefuseEmptyPathsEmptyPartsAndOverlongResults) {
  vCFRef empty;
  // There is nothing to replace a part of, so the setters answer that the object is invalid, not
  // the parameter, and the path stays empty even where adding an extension was allowed.
  EXPECT_EQ(empty.SetName(u"x"), kResultInvalidObject);
  EXPECT_EQ(empty.SetFolder(u"\\x\\"), kResultInvalidObject);
  EXPECT_EQ(empty.SetDrive(u"C"), kResultInvalidObject);
  EXPECT_EQ(empty.SetExtension(u".x", 1, kUnsetTypeCode), kResultInvalidObject);
  EXPECT_EQ(empty.SetFileType(kFileTypePsd, 1, u"", 0), kResultInvalidObject);
  EXPECT_FALSE(empty.HasPath());

  vCFRef path(u"C:\\a\\pic.jpg");
  // On a path with text the empty part is the bad parameter. SetFileType differs: for it an empty
  // extension means the default one.
  EXPECT_EQ(path.SetName(u""), kResultBadParameter);
  EXPECT_EQ(path.SetFolder(u""), kResultBadParameter);
  EXPECT_EQ(path.SetDrive(u""), kResultBadParameter);
  EXPECT_EQ(path.SetExtension(u"", 1, kUnsetTypeCode), kResultBadParameter);

  // 'C:' + '\a\' + name + '.jpg' adds up to 260: refused, text kept, but the
  // type code the extension setter chose is already stored.
  const vCString long_name(std::u16string(251, u'n').c_str());
  EXPECT_EQ(path.SetName(long_name), kResultBadParameter);
  EXPECT_EQ(Text(path.GetPath()), u"C:\\a\\pic.jpg");
  // 5 + 250 + 4 = 259 characters, the longest that still passes; ".psdx" is one longer and brings
  // the sum to 260.
  vCFRef near_limit((u"C:\\a\\" + std::u16string(250, u'n') + u".jpg").c_str());
  EXPECT_EQ(near_limit.SetExtension(u".psd", 1, kUnsetTypeCode), kResultSuccess);
  EXPECT_EQ(near_limit.SetExtension(u".psdx", 1, kUnsetTypeCode), kResultBadParameter);
  // The accepted ".psd" had set the PSD code. The refused ".psdx" has no built-in type, so the
  // unset code found here comes from the failed call, while the extension still has the four
  // characters of ".psd".
  EXPECT_EQ(near_limit.GetTypeCode(), kUnsetTypeCode);
  EXPECT_EQ(near_limit.GetExtension().GetLength(), 4);
}

TEST(FilePath, GettersAnswerTheParts) {
  // Only the last dot separates, so "shot.final" is the name. The drive is answered without the
  // folder and the folder without the drive.
  vCFRef path(u"C:\\Work\\shot.final.png");
  EXPECT_EQ(Text(path.GetFolder()), u"C:\\Work\\");
  EXPECT_EQ(Text(path.GetDrive()), u"C:");
  EXPECT_EQ(Text(path.ExtractName()), u"shot.final");
  EXPECT_EQ(Text(path.GetExtension()), u".png");
  EXPECT_EQ(Text(path.GetFileName()), u"shot.final.png");
  EXPECT_EQ(Text(path.GetPathCopy()), u"C:\\Work\\shot.final.png");

  vCFRef dot(u"C:\\a\\.profile");
  EXPECT_EQ(Text(dot.ExtractName()), u"");
  EXPECT_EQ(Text(dot.GetExtension()), u".profile");

  vCFRef empty;
  for (const vCString& part : {empty.GetFolder(), empty.GetDrive(), empty.ExtractName(), empty.GetExtension(),
                               empty.GetFileName(), empty.GetPathCopy()})
    EXPECT_TRUE(part.IsEmpty());
}

TEST(FilePath, IsWithinComparesBeginningsIgnoringCase) {
  const vCFRef file(u"c:\\work\\a.txt");
  const vCFolderRef work(u"C:\\WORK\\");
  EXPECT_TRUE(file.IsWithin(work));
  // The other text must be strictly shorter, so a path is not within itself, and the empty path is
  // not within the empty path.
  EXPECT_FALSE(vCFRef(u"C:\\WORK\\").IsWithin(work));             // not shorter
  // "C:\A" is a beginning of "C:\ABC\x" as text though not as a folder. A caller that means
  // folders has to pass a text ending with a separator.
  EXPECT_TRUE(vCFRef(u"C:\\ABC\\x").IsWithin(vCFRef(u"C:\\A")));  // no separator check
  // The empty text is a beginning of every longer one, so any path with text counts as within an
  // empty path.
  EXPECT_TRUE(file.IsWithin(vCFRef()));
  EXPECT_FALSE(file.IsWithin(vCFRef(u"D:\\")));
  EXPECT_FALSE(vCFRef().IsWithin(vCFRef()));
}

TEST(FilePath, GetRelativePathAnswersTheTailBeyondTheOther) {
  const vCFRef file(u"C:\\A\\B\\c.txt");
  EXPECT_EQ(Text(file.GetRelativePath(vCFolderRef(u"C:\\A\\"))), u"B\\c.txt");
  // Only the length of the other path is used: "X:\Y\" has five characters like "C:\A\", so the
  // same five are cut off. Callers that need a true relative path ask IsWithin first.
  EXPECT_EQ(Text(file.GetRelativePath(vCFolderRef(u"X:\\Y\\"))), u"B\\c.txt");  // beginnings not compared
  EXPECT_TRUE(file.GetRelativePath(file).IsEmpty());
}

TEST(FilePath, ClearEmptiesTextAndResetsCodes) {
  vCFRef path(u"C:\\a\\pic.jpg");
  ASSERT_EQ(path.SetFileType(kFileTypePsd, 1, u"", 0), kResultSuccess);
  path.Clear();
  EXPECT_FALSE(path.HasPath());
  EXPECT_EQ(path.GetTypeCode(), kUnsetTypeCode);
  // The kind belongs to the object and not to its text, so clearing keeps it.
  EXPECT_EQ(path.GetKind(), kPathKindFileRef);
}

TEST(PathObjects, KindsAndCopiesFollowTheSource) {
  EXPECT_EQ(vCFRef().GetKind(), kPathKindFileRef);
  EXPECT_EQ(vCFPath(u"x", kPathKindFile, kUnsetTypeCode, kUnsetTypeCode).GetKind(), kPathKindFile);
  EXPECT_EQ(vCFolderRef().GetKind(), kPathKindFolder);
  EXPECT_EQ(vCBasePath(u"x", kPathKindBase).GetKind(), kPathKindBase);

  const vCFolderRef folder(u"C:\\Pictures\\");
  const vCFRef from_folder(folder);
  // The copy takes the kind of its source, so an object of the file reference class can answer
  // that it is a folder. Code that needs to know asks for the kind and does not rely on the class.
  EXPECT_EQ(from_folder.GetKind(), kPathKindFolder);
  EXPECT_EQ(Text(from_folder.GetPath()), u"C:\\Pictures\\");
  EXPECT_EQ(from_folder.GetTypeCode(), kUnsetTypeCode);

  vCFRef typed(u"C:\\a.psd");
  ASSERT_EQ(typed.SetFileType(kFileTypePsd, 1, u"", 0), kResultSuccess);
  const vCFRef copy(typed);
  EXPECT_EQ(Text(copy.GetPath()), u"C:\\a.psd");
  EXPECT_EQ(copy.GetTypeCode(), kUnsetTypeCode);  // copies start without codes

  // Assigned, a reference takes the codes too; an empty text empties it.
  vCFRef target(u"C:\\old.txt");
  target.Assign(typed);
  EXPECT_EQ(Text(target.GetPath()), u"C:\\a.psd");
  EXPECT_EQ(target.GetTypeCode(), typed.GetTypeCode());
  EXPECT_EQ(target.GetCreatorCode(), typed.GetCreatorCode());
  vCFRef empty;
  empty.SetTypeCode(0x50534420u);
  target.Assign(empty);
  EXPECT_EQ(Text(target.GetPath()), u"");
  EXPECT_EQ(target.GetKind(), kPathKindFileRef);
  // The source has a code but no text; the code is taken all the same, so an emptied target need
  // not have the unset code.
  EXPECT_EQ(target.GetTypeCode(), 0x50534420u);

  // Heap objects are released through the base.
  vCBasePath* heap = new vCFRef(u"C:\\heap.txt");
  ASSERT_NE(heap, nullptr);
  EXPECT_TRUE(heap->HasPath());
  // Deleting through the base pointer is defined only while the base class has a virtual
  // destructor.
  delete heap;
}

TEST(PathObjects, IsSameFileComparesKindAndTextIgnoringCase) {
  const vCFolderRef folder(u"C:\\Work\\");
  const struct {
    vCFRef a;
    vCFRef b;
    bool same;
  } cases[] = {
      {vCFRef(u"C:\\Work\\a.ptg"), vCFRef(u"c:\\work\\A.PTG"), true},
      {vCFRef(u"C:\\Work\\a.ptg"), vCFRef(u"C:\\Work\\b.ptg"), false},
      {vCFRef(), vCFRef(), true},
      {vCFRef(u"C:\\Work\\a.ptg"), vCFRef(), false},
      {vCFRef(u"C:\\Work\\"), vCFRef(folder), false},  // another kind
  };
  int row = 0;
  for (const auto& c : cases) {
    // Asked in both directions, because the answer must not depend on which object is the
    // argument. In the last row the texts are equal and only the kind taken over from the folder
    // differs.
    EXPECT_EQ(c.a.IsSameFile(c.b), c.same) << "row " << row;
    EXPECT_EQ(c.b.IsSameFile(c.a), c.same) << "row " << row;
    ++row;
  }
}

TEST(PathObjects, BaseOperations) {
  // The base class alone has no file operations behind it: creating answers "not implemented",
  // while storing and clearing the text work.
  vCBasePath base(u"C:\\x", kPathKindBase);
  EXPECT_FALSE(base.Exists());
  EXPECT_EQ(base.Create(), kResultNotImplemented);
  EXPECT_EQ(base.SetPathText(u"C:\\y"), kResultSuccess);
  EXPECT_EQ(Text(base.GetPath()), u"C:\\y");
  base.Clear();
  EXPECT_FALSE(base.HasPath());

  vCFRef file(u"C:\\a\\b.txt");
  vCFolderRef target;
  // The target receives drive and folder up to and including the last separator; the file name is
  // dropped.
  EXPECT_EQ(file.GetFolderRef(target), kResultSuccess);
  EXPECT_EQ(Text(target.GetPath()), u"C:\\a\\");
}

TEST(PathObjects, TypeIdsFollowTheExtension) {
  // Upper and lower case are the same here too. An id of 0 means no type, whether the extension is
  // unknown, absent or the whole path is empty.
  EXPECT_EQ(vCFRef(u"C:\\a\\b.PSD").GetReadableTypeId(), kFileTypePsd);
  EXPECT_EQ(vCFRef(u"C:\\a\\b.ptg").GetReadableTypeId(), kFileTypePainting);
  EXPECT_EQ(vCFRef(u"C:\\a\\b.txt").GetWritableTypeId(), kFileTypeText);
  EXPECT_EQ(vCFRef(u"C:\\a\\b.png").GetReadableTypeId(), 0);  // no codec registered
  EXPECT_EQ(vCFRef(u"C:\\a\\b").GetReadableTypeId(), 0);
  EXPECT_EQ(vCFRef().GetWritableTypeId(), 0);

  FileTypeEntry png;
  // Registers a type for reading only. The same ".png" path then gets its id as a readable type
  // and still 0 as a writable one, since the two lists are separate.
  png.id = kReadableImageTypeBase;
  png.extensions = u"*.PNG";
  ASSERT_EQ(ReadableImageTypes.Add(png), kResultSuccess);
  EXPECT_EQ(vCFRef(u"C:\\a\\b.png").GetReadableTypeId(), kReadableImageTypeBase);
  EXPECT_EQ(vCFRef(u"C:\\a\\b.png").GetWritableTypeId(), 0);
  // The lists outlive the test; an entry left behind would break the expectation above that ".png"
  // has no type when the tests are repeated in one run.
  ClearCodecTypeLists();
}

TEST(FileExists, AsksTheFileSystemForTheFullText) {
  const tintora_test::TempFolder temp("path");
  ASSERT_FALSE(temp.root().empty());
  temp.Make("Pic.png", "x");
  const std::u16string text = temp.Path("");
  // Points into the string above, which must therefore stay alive and unchanged until the end of
  // the test. The text has to end with a separator, because file names are appended to it
  // directly.
  const char16_t* folder = text.c_str();

  EXPECT_TRUE(FileExists(vCFolderRef(folder)));
  EXPECT_TRUE(vCFRef(vCString(folder) + u"Pic.png").Exists());
  EXPECT_FALSE(vCFRef(vCString(folder) + u"Other.png").Exists());
  EXPECT_FALSE(FileExists(vCFRef()));

  plat::SetProgramFolderForTesting(folder);
  // The relative object holds only "Pic.png", so it can be found only if the program folder set
  // above is put in front.
  EXPECT_TRUE(vCFRelative(u"Pic.png", 0).Exists());
  EXPECT_FALSE(vCFRelative(u"Gone.png", 0).Exists());
  // Null puts the real program folder back for the tests that follow.
  plat::SetProgramFolderForTesting(nullptr);
}

}  // namespace
