/*
 * Drives a text layer through saving, undo variants, placement, drawing, mouse and keyboard input,
 * style messages and import, and compares the text, anchor, font runs and painted cells with
 * worked-out values. Anchors are offsets from the centre of the 400 by 300 canvas, rotations are
 * fractions of a full turn, and a freshly set text has size 16. Input is scripted: button states,
 * cursor path, clock and modifier keys are set on the fixture first, then a press or key runs
 * through the layer. Load scale, raster path and UI manager are global switches, so a test that
 * changes one puts it back before it ends.
 */
#include "app/layers/text_layer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/cells/paint_cell_nav.h"
#include "app/cells/transform_records.h"
#include "app/layers/layer_services.h"
#include "app/layers/layer_transform_services.h"
#include "app/layers/text_layer_test_support.h"
#include "framework/core/mem_file.h"
#include "framework/core/tagged_chunks.h"

namespace {

using text_layer_test::TextLayerFixture;

class TextLayer : public TextLayerFixture {
 protected:
  // The text's box corners on the canvas at rotation 0.
  RRect Bounds() { return layer_->GetCanvasBounds(); }
  // The position of the first chunk of a tag in a record, or -1.
  static int64_t ChunkAt(vCMemFile& file, uint32_t tag, int64_t* size) {
    // A chunk is a 4-byte tag and an 8-byte length, both low byte first, followed by its data. The
    // walk steps from header to header, so it sees top-level chunks only, and it stops when fewer
    // than 12 bytes are left. *size is written only when the tag is found.
    const std::vector<uint8_t> bytes = layer_test::Bytes(file);
    size_t at = 0;
    while (at + 12 <= bytes.size()) {
      uint32_t t = 0;
      uint64_t n = 0;
      for (int i = 0; i < 4; ++i) t |= static_cast<uint32_t>(bytes[at + i]) << (8 * i);
      for (int i = 0; i < 8; ++i) n |= static_cast<uint64_t>(bytes[at + 4 + i]) << (8 * i);
      if (t == tag) {
        *size = static_cast<int64_t>(n);
        return static_cast<int64_t>(at);
      }
      // The length does not count the header: a chunk at 0 with 20,000 bytes of data puts the next
      // one at 20,012.
      at += 12 + n;
    }
    return -1;
  }
  // The length of the RTF the layer writes for its present text. The check is an EXPECT because an
  // ASSERT returns without a value and would not compile in a function that returns one.
  int64_t RtfLength() {
    vCMemFile rtf;
    EXPECT_EQ(kResultSuccess, layer_->WriteRtf(rtf));
    return rtf.GetLength();
  }
};

TEST_F(TextLayer, ATextLayerSavedAndReadBackIsTheSameTextPlacementAndCells) {
  SetText(u"Hello\nworld");
  const RRect placed = layer_->GetCanvasBounds();
  layer_->widget.anchor = Vec2{30.5f, -12.0f};
  layer_->widget.rotation = 0.125f;
  // The box size passed in is the present one, so nothing has grown and the anchor stays as set;
  // the copy is held to exactly 30.5 and -12 below.
  ASSERT_EQ(kResultSuccess, layer_->Reflow(layer_->BoxSize(), placed, 0));
  vCMemFile file;
  ASSERT_EQ(kResultSuccess, layer_->Write(&file, 0, 0, nullptr, 0, nullptr));
  int64_t size = 0;
  EXPECT_GE(ChunkAt(file, kTagTextLayerRecord, &size), 0);

  ASSERT_EQ(kResultSuccess, manager_.AddLayer(1, 0, kLayerTypeText, 2, 0));
  auto* copy = dynamic_cast<CTextLayer*>(manager_.GetLayer(2));
  ASSERT_NE(nullptr, copy);
  // Writing has moved the file position on, and the read starts from wherever it stands.
  file.Rewind();
  ASSERT_EQ(kResultSuccess, copy->ReadProperties(&file, file.GetLength(), nullptr));
  EXPECT_EQ(u"Hello\nworld", Text(copy));
  EXPECT_EQ(30.5f, copy->widget.anchor.x);
  EXPECT_EQ(-12.0f, copy->widget.anchor.y);
  EXPECT_EQ(0.125f, copy->widget.rotation);
  int32_t inked = 0;
  for (int32_t y = 0; y < 300; ++y) {
    for (int32_t x = 0; x < 400; ++x) {
      const CPaintCell a = CellAt(x, y), b = CellAt(x, y, copy);
      // An ASSERT, so that one shifted copy stops at its first wrong cell instead of reporting up
      // to 120,000 of them.
      ASSERT_EQ(a.colour, b.colour) << x << "," << y;
      inked += (a.colour >> 24) != 0 ? 1 : 0;
    }
  }
  // Two blank layers would also compare equal, so the original must have painted something.
  EXPECT_GT(inked, 50);

  // CopyFrom goes through the same record.
  ASSERT_EQ(kResultSuccess, manager_.AddLayer(1, 0, kLayerTypeText, 3, 0));
  auto* other = dynamic_cast<CTextLayer*>(manager_.GetLayer(3));
  ASSERT_EQ(kResultSuccess, other->CopyFrom(layer_));
  EXPECT_EQ(u"Hello\nworld", Text(other));
  // A layer of another kind is refused as a source with an error code.
  EXPECT_EQ(kResultBadParameter, other->CopyFrom(manager_.GetLayer(0)));
}

TEST_F(TextLayer, APaintingReadAtTwiceItsSizeDoublesFontSizesAndAnchor) {
  SetText(u"Big");
  layer_->widget.anchor = Vec2{10.0f, 4.0f};
  vCMemFile file;
  ASSERT_EQ(kResultSuccess, layer_->Write(&file, 0, 0, nullptr, 0, nullptr));
  file.Rewind();
  SetPaintingLoadScale(2.0f);
  const ResultCode read = layer_->ReadProperties(&file, file.GetLength(), nullptr);
  // The scale is global, so it goes back to 1 before the result is asserted; a failed read would
  // otherwise leave it doubled for the tests that follow.
  SetPaintingLoadScale(1.0f);
  ASSERT_EQ(kResultSuccess, read);
  EXPECT_EQ(20.0f, layer_->widget.anchor.x);
  EXPECT_EQ(8.0f, layer_->widget.anchor.y);
  // Size 16 read at scale 2 becomes 32, just as the anchor (10, 4) becomes (20, 8).
  EXPECT_EQ(32.0f, layer_->widget.GetRichText().runs.data[0].size);
}

TEST_F(TextLayer, TheUndoVariantKeepsItsTextPartAtOneSizeAndLongTextsWhole) {
  // RTF lengths around the padded limit: the text part is 10,012 bytes
  // while the RTF fits, and past it the whole RTF is kept.
  SetText(u"a");
  // The RTF of a one-letter text less that letter, which leaves the fixed overhead. Every further
  // plain letter adds one byte, so a text of n letters gives base + n bytes.
  const int64_t base = RtfLength() - 1;
  struct Case {
    int64_t rtf;
    bool padded;
  };
  const Case cases[] = {{0, true}, {kTextVariantMaxPaddedRtf, true}, {kTextVariantMaxPaddedRtf + 1, false},
                        {20000, false}};
  for (const Case& c : cases) {
    // Length 0 needs its own branch: an empty text writes no RTF at all, and 0 - base would turn
    // into a huge letter count. The temporary string lives until the end of the whole statement,
    // so its pointer is good for the call.
    SetText(c.rtf == 0 ? u"" : std::u16string(static_cast<size_t>(c.rtf - base), u'a').c_str());
    // Confirms the one-byte-per-letter reckoning before the variant is judged by it.
    ASSERT_EQ(c.rtf, RtfLength());
    vCMemFile variant;
    ASSERT_EQ(kResultSuccess, layer_->WriteVariant(&variant));
    int64_t size = 0;
    const int64_t anchor = ChunkAt(variant, kTagTextLayerAnchor, &size);
    if (c.padded) {
      // Whatever the RTF length, padding fills the text part up, so the anchor chunk starts at the
      // same offset for 0 bytes as for the longest padded RTF.
      EXPECT_EQ(kTextVariantTextPart, anchor) << c.rtf;
    } else {
      // Without padding the anchor chunk follows the RTF directly: 12 bytes of header and 20,000
      // of RTF put it at 20,012.
      EXPECT_EQ(12 + c.rtf, anchor) << c.rtf;
      EXPECT_EQ(-1, ChunkAt(variant, kTagTextLayerPadding, &size));
    }
  }
}

TEST_F(TextLayer, ATwentyKilobyteEditIsUndoneAndRedoneWhole) {
  // 20,000 letters give more than 20,000 bytes of RTF, which is past the padded limit, so this
  // goes through the unpadded form of the variant.
  const std::u16string before(20000, u'x');
  SetText(before.c_str());
  layer_->widget.anchor = Vec2{5.0f, 6.0f};
  vCMemFile undo;
  ASSERT_EQ(kResultSuccess, layer_->WriteVariant(&undo));
  SetText(u"short");
  layer_->widget.anchor = Vec2{-5.0f, 0.0f};
  vCMemFile redo;
  // The redo record has to be taken before the undo is read, since that read replaces the text it
  // describes.
  ASSERT_EQ(kResultSuccess, layer_->WriteVariant(&redo));

  undo.Rewind();
  ASSERT_EQ(kResultSuccess, layer_->ReadProperties(&undo, undo.GetLength(), nullptr));
  // Compared as a bool so that a failure does not print both 20,000-letter strings.
  EXPECT_TRUE(before == Text());
  redo.Rewind();
  ASSERT_EQ(kResultSuccess, layer_->ReadProperties(&redo, redo.GetLength(), nullptr));
  EXPECT_EQ(u"short", Text());

  // A variant of an empty text empties the text again.
  SetText(u"");
  vCMemFile empty;
  ASSERT_EQ(kResultSuccess, layer_->WriteVariant(&empty));
  SetText(u"typed");
  empty.Rewind();
  ASSERT_EQ(kResultSuccess, layer_->ReadProperties(&empty, empty.GetLength(), nullptr));
  // The empty variant must clear the text actively; a reader that skipped an empty text part would
  // leave "typed" standing.
  EXPECT_EQ(u"", Text());
}

TEST_F(TextLayer, QuarterTurnsFlipsAndTransformsMoveThePlacement) {
  SetText(u"Turn");
  struct Case {
    const char* what;
    float rotation;
    Vec2 anchor;
  };
  // Rotation is compared in turns and the anchor in cells, with small tolerances because both come
  // out of float arithmetic.
  auto check = [&](const char* what, float rotation, Vec2 anchor) {
    EXPECT_NEAR(rotation, layer_->widget.rotation, 1e-5f) << what;
    EXPECT_NEAR(anchor.x, layer_->widget.anchor.x, 1e-3f) << what;
    EXPECT_NEAR(anchor.y, layer_->widget.anchor.y, 1e-3f) << what;
  };
  layer_->widget.anchor = Vec2{40.0f, 10.0f};
  layer_->widget.rotation = 0.1f;
  ASSERT_EQ(kResultSuccess, layer_->Rotate90(0));
  // A quarter turn adds 0.25 to the rotation and takes an anchor (x, y) to (y, -x) about the
  // canvas centre: (40, 10) becomes (10, -40). The canvas turns with it, so its width is now the
  // old height of 300.
  check("a quarter turn", 0.35f, Vec2{10.0f, -40.0f});
  EXPECT_EQ(300, layer_->GetWidth());
  ASSERT_EQ(kResultSuccess, layer_->Rotate90(1));
  check("and back", 0.1f, Vec2{40.0f, 10.0f});

  layer_->widget.rotation = 0.0f;
  ASSERT_EQ(kResultSuccess, layer_->Flip());
  // The text is turned by half a turn about the canvas centre, so 0 becomes 0.5 and both anchor
  // parts change sign.
  check("a flip turns, never mirrors", 0.5f, Vec2{-40.0f, -10.0f});

  TransformRecord both;
  both.mirrorHorizontal = 1;
  both.mirrorVertical = 1;
  layer_->widget.rotation = 0.2f;
  ASSERT_EQ(kResultSuccess, layer_->ApplyTransform(both));
  // Mirroring on both axes negates the anchor again, from (-40, -10) to (40, 10), and leaves the
  // rotation at 0.2.
  check("both flips", 0.2f, Vec2{40.0f, 10.0f});

  TransformRecord one;
  one.mirrorHorizontal = 1;
  one.rotation = 0.05f;
  layer_->widget.rotation = 0.2f;
  layer_->widget.anchor = Vec2{0.0f, 0.0f};
  ASSERT_EQ(kResultSuccess, layer_->ApplyTransform(one));
  // 0.2 less the record's 0.05 is 0.15; the mirror turns that into -0.15, which is wrapped into
  // the range of one turn as 0.85. With the anchor at the centre, only the rotation can show the
  // effect.
  check("one flip: turned by -r, then mirrored", 0.85f, Vec2{0.0f, 0.0f});

  TransformRecord moved;
  moved.scaleX = 2.0f;
  moved.scaleY = 2.0f;
  moved.offsetX = 3.0f;
  layer_->widget.rotation = 0.0f;
  layer_->widget.anchor = Vec2{10.0f, 5.0f};
  ASSERT_EQ(kResultSuccess, layer_->ApplyTransform(moved));
  // The scale comes before the offset: 10 * 2 + 3 = 23, and 5 * 2 = 10. The other order would give
  // 26. The font size doubles along with the placement.
  check("scaled and moved", 0.0f, Vec2{23.0f, 10.0f});
  EXPECT_EQ(32.0f, layer_->widget.GetRichText().runs.data[0].size);

  layer_->preservePosition = 1;
  // A locked position is not an error: the call succeeds, posts one notice and changes nothing.
  // Applied again, the record would have moved the anchor to (49, 20).
  ASSERT_EQ(kResultSuccess, layer_->ApplyTransform(moved));
  EXPECT_EQ(1, LockedNotices());
  check("locked", 0.0f, Vec2{23.0f, 10.0f});
}

TEST_F(TextLayer, AGrowingTextKeepsItsAlignmentPointAndFirstBaseline) {
  struct Case {
    int32_t alignment;
    const char* what;
  };
  for (const Case c : {Case{0, "left"}, Case{1, "centre"}, Case{2, "right"}}) {
    SetText(u"Hi");
    layer_->widget.SetAlignmentAll(c.alignment, 0);
    ASSERT_EQ(kResultSuccess, layer_->Reflow(layer_->BoxSize(), Bounds(), 0));
    const RRect before = Bounds();
    const Point size = layer_->BoxSize();
    const RRect old = Bounds();
    layer_->widget.SetCaretPosition(2, 0);
    // The qualified name calls the base widget's insertion itself and no override of it, so the
    // test makes the Reflow. The size and bounds it passes must be taken before the text grows, as
    // they tell Reflow what to hold in place.
    layer_->widget.CRichTextWidget::InsertText(u" there", 0);
    ASSERT_EQ(kResultSuccess, layer_->Reflow(size, old, 0));
    const RRect after = Bounds();
    // The box has to grow by clearly more than the tolerance of 1 used below, or a text that moved
    // could still pass.
    ASSERT_GT(after.right - after.left, before.right - before.left + 10.0f);
    // Indexed by alignment: the left edge, the middle or the right edge, each before and after the
    // insertion.
    const float point[3][2] = {{before.left, after.left},
                               {(before.left + before.right) / 2, (after.left + after.right) / 2},
                               {before.right, after.right}};
    EXPECT_NEAR(point[c.alignment][0], point[c.alignment][1], 1.0f) << c.what;
  }

  // A larger first line keeps its baseline where it was.
  SetText(u"Base");
  const float baseline = Bounds().top + layer_->widget.FirstLineAscent();
  const Point size = layer_->BoxSize();
  const RRect old = Bounds();
  layer_->widget.SelectAll(0);
  layer_->widget.SetSize(40.0f, 0);
  ASSERT_EQ(kResultSuccess, layer_->Reflow(size, old, 0));
  // Shows that the ascent really grew. The box top must then have moved up by the same amount for
  // the baseline to stay.
  EXPECT_GT(layer_->widget.FirstLineAscent(), 20.0f);
  EXPECT_NEAR(baseline, Bounds().top + layer_->widget.FirstLineAscent(), 1.0f);
}

TEST_F(TextLayer, UprightTextIsCopiedUnfilteredAndTheFastFormMatchesThePlainOne) {
  SetText(u"Ink Wq");
  const RichTextLine* line = layer_->widget.GetLine(0);
  ASSERT_NE(nullptr, line);
  const RRect box = Bounds();
  // The box lands on whole cells, within half a cell of its bounds.
  int32_t matched = 0;
  for (int32_t dy = -1; dy <= 0; ++dy) {
    for (int32_t dx = -1; dx <= 0; ++dx) {
      // The drawn origin is one of the two whole cells around each bound. For a left edge of 10.3
      // the ceiling is 11, so columns 10 and 11 are tried, and the same for the rows: four places
      // in all.
      const int32_t left = static_cast<int32_t>(std::ceil(box.left)) + dx;
      const int32_t top = static_cast<int32_t>(std::ceil(box.top)) + dy;
      uint32_t pixel = 0;
      int32_t inked = 0, same = 0;
      for (int32_t y = 0; y < line->text_image->GetHeight() && y < line->height; ++y) {
        for (int32_t x = 0; x < line->text_image->GetWidth(); ++x) {
          // The line image holds 4 bytes a pixel, and its rows are spaced by GetRowBytes, not by
          // the width. Copying the bytes avoids reading a 32-bit value through a byte pointer.
          std::memcpy(&pixel, line->text_image->GetPixels() + y * line->text_image->GetRowBytes() + x * 4, 4);
          // Transparent pixels are left out, as they would match empty canvas at any offset.
          if ((pixel >> 24) == 0) continue;
          ++inked;
          same += pixel == CellAt(left + x, top + y).colour ? 1 : 0;
        }
      }
      // A match means that every inked pixel is found unchanged, so any filtering between cells
      // would fail it. The minimum of 200 keeps a nearly blank image from counting.
      if (inked > 200 && same == inked) ++matched;
    }
  }
  EXPECT_EQ(1, matched);

  // The plain resampling of the same placement gives the same cells, for
  // an upright text and for one turned a little.
  for (float rotation : {0.0f, 0.03f}) {
    layer_->widget.rotation = rotation;
    layer_->RenderUnion(RRect{0, 0, 400, 300}, 0, 0);
    std::vector<CPaintCell> fast;
    for (int32_t y = 0; y < 300; ++y)
      for (int32_t x = 0; x < 400; ++x) fast.push_back(CellAt(x, y));
    SetTextRasterFastPath(0);
    // Emptied first, so that the cells compared are drawn by the plain path and not left over from
    // the fast one.
    layer_->cells.Clear();
    layer_->RenderUnion(RRect{0, 0, 400, 300}, 0, 0);
    // Turned on again before the comparison, since a failing ASSERT leaves the test at once and
    // the switch is global.
    SetTextRasterFastPath(1);
    for (int32_t y = 0, i = 0; y < 300; ++y) {
      for (int32_t x = 0; x < 400; ++x, ++i) {
        const CPaintCell plain = CellAt(x, y);
        ASSERT_EQ(fast[static_cast<size_t>(i)].colour, plain.colour) << rotation << " " << x << "," << y;
        ASSERT_EQ(fast[static_cast<size_t>(i)].GetSecondWord(), plain.GetSecondWord());
      }
    }
  }
}

TEST_F(TextLayer, EmptyTextClearsItsAreaWithoutTilesAndOutsideRectsDrawNothing) {
  SetText(u"Gone");
  EXPECT_GT(layer_->cells.GetTileBounds().right, 0);
  SetText(u"");
  EXPECT_EQ(1, layer_->cells.IsEmpty());
  layer_->cells.Clear();
  // The rectangle starts at x = 500, beyond the canvas width of 400. There is nothing to draw, yet
  // the request succeeds and, with notify set, still refreshes the canvas once.
  RenderRequest outside;
  outside.left = 500;
  outside.top = 10;
  outside.right = 600;
  outside.bottom = 20;
  outside.notify = 1;
  const int32_t refreshes = canvas_.refreshes;
  EXPECT_EQ(kResultSuccess, layer_->RenderCells(outside));
  EXPECT_EQ(refreshes + 1, canvas_.refreshes);
  EXPECT_EQ(0, layer_->cells.GetTileCount() > 0 && layer_->cells.GetTile(0, 1) != nullptr ? 1 : 0);
}

TEST_F(TextLayer, NewTextPutsTheFirstBaselineAtTheClickWithTheToolsStyle) {
  // The layer asks the backbone for the tool's style when new text is placed, so the style is set
  // before that call.
  backbone_.style.size = 30.0f;
  backbone_.style.bold = 1;
  backbone_.style.colour = 0xFF102030u;
  ASSERT_EQ(kResultSuccess, layer_->PlaceNewText(120.0f, 80.0f));
  EXPECT_EQ(u"", Text());
  EXPECT_NEAR(120.0f, Bounds().left, 0.51f);
  // An empty text has a first baseline too, taken from the ascent last rendered. The tolerance of
  // 0.51 leaves room for a shift of half a cell and float error.
  EXPECT_NEAR(80.0f, Bounds().top + layer_->lastRenderedAscent, 0.51f);
  layer_->SetEditing(1);
  Type(u"Hello");
  EXPECT_EQ(u"Hello", Text());
  const CRichText::CCharProp& run = layer_->widget.GetRichText().runs.data[0];
  EXPECT_EQ(30.0f, run.size);
  EXPECT_EQ(1, run.bold);
  EXPECT_EQ(0xFF102030u, run.colour);
  EXPECT_NEAR(120.0f, Bounds().left, 1.0f);
  EXPECT_NEAR(80.0f, Bounds().top + layer_->widget.FirstLineAscent(), 1.0f);

  // An unanswered query leaves the text's own style: no placeholder font.
  ASSERT_EQ(kResultSuccess, manager_.AddLayer(1, 0, kLayerTypeText, 2, 0));
  auto* other = dynamic_cast<CTextLayer*>(manager_.GetLayer(2));
  backbone_.answers = 0;
  ASSERT_EQ(kResultSuccess, other->PlaceNewText(10.0f, 40.0f));
  CRichTextFont font;
  other->widget.GetSelectionFont(&font);
  // With the query unanswered, the placeholder font name must not end up in the text.
  EXPECT_TRUE(font.name != vCString(kTextUnansweredFont));
  other->preservePosition = 1;
  other->PlaceNewText(10.0f, 40.0f);
  EXPECT_EQ(1, LockedNotices());
}

TEST_F(TextLayer, ClicksSelectACaretAWordALineTheTextAndStartOver) {
  SetText(u"one two three\nsecond line");
  layer_->SetEditing(1);
  const RRect box = Bounds();
  auto at = [&](int32_t column) {
    // The x of a caret place on the first line.
    layer_->widget.SetCaretPosition(column, 0);
    const int32_t x = layer_->widget.GetCaretLinePositions().data[column];
    // One cell right and three down puts the point inside the character after the caret place, not
    // on its edge.
    return Point{static_cast<int32_t>(box.left) + x + 1, static_cast<int32_t>(box.top) + 3};
  };
  // Column 5 of "one two three" lies between the t and the w of "two".
  const Point inTwo = at(5);
  struct Case {
    int32_t count;
    std::u16string selected;
  };
  // Each quick press at the same place widens the selection: caret, word, line, whole text. The
  // fifth starts again at 0.
  const Case cases[] = {{0, u""}, {1, u"two"}, {2, u"one two three"}, {3, u"one two three\nsecond line"}, {0, u""}};
  for (const Case& c : cases) {
    ASSERT_EQ(kResultHandled, Press(inTwo));
    EXPECT_EQ(c.count, layer_->widget.ClickCount());
    EXPECT_EQ(c.selected, std::u16string(layer_->widget.GetSelectedText(0).c_str())) << c.count;
    // 50 is short enough for the next press to count as a repeat; the gap of 1000 used below is
    // long enough to break the series.
    plat::ManualClock::Advance(50);
  }
  // A double click on a blank selects the blank; a click later starts again.
  plat::ManualClock::Advance(1000);
  const Point blank = at(3);
  Press(blank);
  plat::ManualClock::Advance(50);
  Press(blank);
  EXPECT_EQ(u" ", std::u16string(layer_->widget.GetSelectedText(0).c_str()));
  plat::ManualClock::Advance(1000);
  Press(blank);
  EXPECT_EQ(0, layer_->widget.ClickCount());
  // A click beside the text while editing only clears the selection.
  layer_->widget.SelectAll(0);
  EXPECT_EQ(kResultHandled, Press(Point{390, 290}));
  EXPECT_EQ(0, layer_->widget.HasSelectionNow());
  EXPECT_EQ(u"one two three\nsecond line", Text());
}

TEST_F(TextLayer, EscapeAndControlZReturnToTheTextBeforeTheEdit) {
  SetText(u"Start");
  layer_->SetEditing(1);
  layer_->widget.SetCaretPosition(5, 0);
  Type(u" more");
  EXPECT_EQ(u"Start more", Text());
  // 26 is the control character of Ctrl+Z, and the next call sends the letter with the Ctrl flag.
  // Both forms work, and the second press brings back what the first took away.
  EXPECT_EQ(kResultHandled, Key(26));
  EXPECT_EQ(u"Start", Text());
  EXPECT_EQ(kResultHandled, Key('z', 1));
  EXPECT_EQ(u"Start more", Text());
  // Typing over a selection, then Escape: the text before the replacement.
  layer_->widget.SelectAll(0);
  Type(u"X");
  EXPECT_EQ(u"X", Text());
  EXPECT_EQ(kResultHandled, Key(27));
  // Escape goes back to the text before the replacement, not to the "Start" the editing began
  // with, and it ends the editing.
  EXPECT_EQ(u"Start more", Text());
  EXPECT_EQ(0, layer_->IsEditing());
  // Keys reach nothing while not editing; Enter breaks a line, Ctrl+Enter ends.
  EXPECT_EQ(kResultSuccess, Key('q'));
  layer_->SetEditing(1);
  layer_->widget.SetCaretPosition(5, 0);
  EXPECT_EQ(kResultHandled, Key(13));
  EXPECT_EQ(1, layer_->IsEditing());
  EXPECT_EQ(2, layer_->widget.GetLineCount());
  EXPECT_EQ(kResultHandled, Key(10, 1));
  EXPECT_EQ(0, layer_->IsEditing());
}

// A busy program takes the keys typed just before Ctrl went down for
// Ctrl+Enter while the painter holds it: they are letters and a line break
// all the same, and the Enter typed with Ctrl ends the typing.
TEST_F(TextLayer, KeysTypedBeforeCtrlWentDownStayTextWhileCtrlIsHeld) {
  SetText(u"Tin");
  layer_->SetEditing(1);
  layer_->widget.SetCaretPosition(3, 0);
  // The second argument of Key says that Ctrl is held now, while input_control says whether it was
  // down for this key. The latter decides, so Enter adds a break, stored as \r, until
  // input_control becomes 1.
  app_->input_control = 0;
  for (const char16_t c : std::u16string(u"tora")) EXPECT_EQ(kResultHandled, Key(c, 1)) << char(c);
  EXPECT_EQ(kResultHandled, Key(13, 1));
  EXPECT_EQ(u"Tintora\r", Text());
  EXPECT_EQ(1, layer_->IsEditing());
  app_->input_control = 1;
  EXPECT_EQ(kResultHandled, Key(13, 1));
  EXPECT_EQ(0, layer_->IsEditing());
  EXPECT_EQ(u"Tintora\r", Text());
}

TEST_F(TextLayer, StyleMessagesChangeTheSelectionOrTheWholeTextAndLockedLayersRefuse) {
  SetText(u"Style me");
  // Not editing: the whole text, the selection left as it was.
  layer_->widget.SetSelection(2, 1, 0);
  int32_t on = 1;
  // A text message carries a pointer to its value, split over the low and high parameters. The
  // last argument is 1 to set the value and 0 to have the layer write its own value through that
  // pointer.
  ASSERT_EQ(kResultSuccess, layer_->HandleMessage(kMessageTextBold, nullptr, ParamLow(ParamFromPointer(&on)),
                                                  ParamHigh(ParamFromPointer(&on)), 1));
  EXPECT_EQ(1, layer_->widget.GetRichText().runs.data[0].bold);
  // Still one run, so the whole text became bold. Bold on the selected letter alone would have
  // split the text into several runs.
  EXPECT_EQ(1, layer_->widget.GetRichText().runs.count);
  EXPECT_EQ(2, layer_->widget.GetCaretPosition());
  EXPECT_EQ(1, layer_->widget.AnchorPosition());

  // Editing with only a caret: the next typed character takes it.
  layer_->SetEditing(1);
  layer_->widget.SetCaretPosition(8, 0);
  float size = 40.0f;
  EXPECT_EQ(kResultSuccess, layer_->HandleMessage(kMessageTextSize, nullptr, ParamLow(ParamFromPointer(&size)),
                                                  ParamHigh(ParamFromPointer(&size)), 1));
  // The size waits at the caret: the existing letters stay at 16, and only the "!" typed next gets
  // a run of size 40.
  EXPECT_EQ(16.0f, layer_->widget.GetRichText().runs.data[0].size);
  Type(u"!");
  const CRichText& text = layer_->widget.GetRichText();
  EXPECT_EQ(40.0f, text.runs.data[text.runs.count - 1].size);

  // Two fonts selected: an empty record.
  layer_->widget.SetSelection(0, 0, 0);
  layer_->widget.SetSelection(9, 0, 0);
  CRichTextFont other{vCString(u"Other Face"), 1, 2};
  // Only the "!" gets the other font, so the selection of all nine characters made afterwards
  // spans two fonts.
  layer_->widget.SetSelection(8, 9, 0);
  layer_->widget.SetFont(other, 0);
  layer_->widget.SetSelection(0, 9, 0);
  // Filled with other values beforehand, so that a layer which left the record untouched would be
  // noticed.
  CRichTextFont asked{vCString(u"x"), 5, 5};
  layer_->HandleMessage(kMessageTextFont, nullptr, ParamLow(ParamFromPointer(&asked)),
                        ParamHigh(ParamFromPointer(&asked)), 0);
  EXPECT_EQ(0, asked.name.GetLength());
  EXPECT_EQ(-1, asked.valueA);
  EXPECT_EQ(-1, asked.valueB);

  // The whole style of the text tool, and the selection published back.
  TextStyleRecord style;
  style.italic = 1;
  style.size = 20.0f;
  style.fontName = u"Liberation Sans";
  layer_->HandleMessage(kMessageTextApplyStyle, nullptr, ParamLow(ParamFromPointer(&style)),
                        ParamHigh(ParamFromPointer(&style)), 1);
  EXPECT_EQ(1, layer_->widget.GetRichText().runs.data[0].italic);
  const int32_t reports = backbone_.reports;
  layer_->PublishStyle();
  EXPECT_EQ(reports + 1, backbone_.reports);
  EXPECT_EQ(1, backbone_.reported.italic);
  EXPECT_EQ(20.0f, backbone_.reported.size);

  layer_->preservePixels = 1;
  on = 0;
  layer_->HandleMessage(kMessageTextBold, nullptr, ParamLow(ParamFromPointer(&on)), ParamHigh(ParamFromPointer(&on)), 1);
  layer_->HandleMessage(kMessageTextApplyStyle, nullptr, ParamLow(ParamFromPointer(&style)),
                        ParamHigh(ParamFromPointer(&style)), 1);
  Type(u"y");
  // One notice for each refused action: the bold message, the style message and the typed letter.
  EXPECT_EQ(3, LockedNotices());
  EXPECT_EQ(1, layer_->widget.GetRichText().runs.data[0].italic);
  EXPECT_EQ(u"Style me!", Text());
}

TEST_F(TextLayer, AlignmentChangesKeepTheTextWhereItStands) {
  SetText(u"Aligned text");
  const RRect before = Bounds();
  const float width = before.right - before.left;
  const Vec2 anchor = layer_->widget.anchor;
  int32_t right = 2;
  layer_->HandleMessage(kMessageTextAlignment, nullptr, ParamLow(ParamFromPointer(&right)),
                        ParamHigh(ParamFromPointer(&right)), 1);
  // Going to right alignment lowers the anchor by the full text width, which makes up for the
  // changed alignment: a text 90 wide with its anchor at 0 ends with it at -90.
  EXPECT_NEAR(anchor.x - width, layer_->widget.anchor.x, 0.5f);
  int32_t asked = -1;
  layer_->HandleMessage(kMessageTextAlignment, nullptr, ParamLow(ParamFromPointer(&asked)),
                        ParamHigh(ParamFromPointer(&asked)), 0);
  EXPECT_EQ(2, asked);
}

TEST_F(TextLayer, DragsMoveTurnAndScaleTheText) {
  SetText(u"Drag");
  layer_->widget.anchor = Vec2{0.0f, 0.0f};
  // Move tool: the text follows the pointer from the press.
  backbone_.tool = kTextMoveToolId;
  // The press runs the whole drag before it returns, taking button states and cursor points from
  // these lists until the button reads 0. The last point decides: 230 - 200 = 30 across and 160 -
  // 150 = 10 down.
  app_->button_states = {1, 1, 0};
  app_->cursor_path = {Point{210, 150}, Point{230, 160}};
  EXPECT_EQ(kResultHandled, Press(Point{200, 150}));
  EXPECT_NEAR(30.0f, layer_->widget.anchor.x, 1e-3f);
  EXPECT_NEAR(10.0f, layer_->widget.anchor.y, 1e-3f);
  EXPECT_EQ(1u, std::count(backbone_.sent.begin(), backbone_.sent.end(), kMessageTextEditingStarts));

  // Rotate tool with Shift: whole multiples of 15 degrees.
  backbone_.tool = kTextRotateToolId;
  layer_->widget.anchor = Vec2{0.0f, 0.0f};
  layer_->widget.rotation = 0.0f;
  app_->shift = 1;
  app_->button_states = {1, 0};
  app_->cursor_path = {Point{200, 260}};
  Press(Point{300, 150});
  app_->shift = 0;
  // 15 degrees is 1/24 of a turn, so a snapped rotation times 24 is a whole number; a quarter turn
  // gives 6. Zero is a whole number as well, hence the separate check that the text turned at all.
  const float turns = layer_->widget.rotation * 24.0f;
  EXPECT_NEAR(std::round(turns), turns, 1e-4f);
  EXPECT_NE(0.0f, layer_->widget.rotation);

  // Zoom tool: the factor stops at 0.001 and 1000.
  backbone_.tool = kTextZoomToolId;
  for (const auto& c : {std::pair<int32_t, float>{-100000, 0.001f}, std::pair<int32_t, float>{1000000, 1000.0f}}) {
    // Set afresh in each round, because the drag before has changed the font size and the expected
    // value starts from 16.
    SetText(u"Drag");
    app_->button_states = {1, 0};
    app_->cursor_path = {Point{200 + c.first, 150}};
    Press(Point{200, 150});
    const float size = layer_->widget.GetRichText().runs.data[0].size;
    // The font size has limits of its own after the factor: 16 * 0.001 gives 0.016, while 16 *
    // 1000 gives 16,000 and is held at 2000.
    EXPECT_NEAR(std::fmax(std::fmin(16.0f * c.second, 2000.0f), 0.01f), size, 1e-3f) << c.second;
  }
  layer_->preservePosition = 1;
  app_->button_states = {1, 0};
  EXPECT_EQ(kResultHandled, Press(Point{200, 150}));
  EXPECT_EQ(1, LockedNotices());
}

TEST_F(TextLayer, APressWithTheTextToolOnAnEmptyLayerStartsNewTextThere) {
  EXPECT_EQ(kResultHandled, Press(Point{50, 60}));
  EXPECT_EQ(1, layer_->IsEditing());
  EXPECT_NEAR(50.0f, Bounds().left, 0.51f);
  Type(u"Hi");
  EXPECT_EQ(u"Hi", Text());
  // Another tool ends the editing.
  layer_->HandleMessage(kMessageTextToolChanged, nullptr, kTextMoveToolId, 0, 1);
  EXPECT_EQ(0, layer_->IsEditing());
}

TEST_F(TextLayer, CancellingThePaneRestoresThePlacementAndDropsItsUndoRecord) {
  SetText(u"Pane");
  layer_->widget.anchor = Vec2{4.0f, 2.0f};
  layer_->SetEditing(1);
  TransformState state;
  // The pane counts from the canvas corner and the anchor from its centre, so (200, 150) is added
  // here. Going back, a translation of 250 gives an anchor x of 50.
  state.translation = Vec2{200.0f + 4.0f, 150.0f + 2.0f};
  // Code 0 begins the pane: it ends the editing and notes the placement a cancel returns to. Code
  // 7 applies a changed state, 10 cancels and 1 closes.
  ASSERT_EQ(kResultSuccess, CTextLayer::TextLayerTransformCallback(layer_, state, 0));
  EXPECT_EQ(0, layer_->IsEditing());
  state.translation = Vec2{250.0f, 100.0f};
  state.rotation = -0.25f;
  state.scaleX = 2.0f;
  ASSERT_EQ(kResultSuccess, CTextLayer::TextLayerTransformCallback(layer_, state, 7));
  EXPECT_EQ(50.0f, layer_->widget.anchor.x);
  // The pane turns the opposite way to the widget, so -0.25 arrives as 0.25.
  EXPECT_EQ(0.25f, layer_->widget.rotation);
  EXPECT_EQ(32.0f, layer_->widget.GetRichText().runs.data[0].size);
  // The state passed still holds the changed values, so the restored ones must come from what the
  // layer kept at the beginning.
  ASSERT_EQ(kResultSuccess, CTextLayer::TextLayerTransformCallback(layer_, state, 10));
  EXPECT_EQ(4.0f, layer_->widget.anchor.x);
  EXPECT_EQ(0.0f, layer_->widget.rotation);
  EXPECT_EQ(16.0f, layer_->widget.GetRichText().runs.data[0].size);
  EXPECT_EQ(kMessageTextDropSnapshot, backbone_.sent.back());
  ASSERT_EQ(kResultSuccess, CTextLayer::TextLayerTransformCallback(layer_, state, 1));
  // Editing was on when the pane began, so closing it turns editing on again.
  EXPECT_EQ(1, layer_->IsEditing());
}

// Hands the transform pane's command on as the pane would read it.
class TransformPaneDispatch : public vCCmdTarget, public CUICommandDispatch {
 public:
  ResultCode ExecuteCommand(uint32_t commandId, int64_t parameter, int64_t, vCCmdTarget*) override {
    // The command parameter is the address of the set-up record. Only the layer index is copied
    // out, so nothing here points to the record after the call.
    const auto* setup = reinterpret_cast<const CTN5TransformPaneSetup*>(static_cast<intptr_t>(parameter));
    if (commandId == kCommandTransformSpecificLayer && setup != nullptr) indices.push_back(setup->layer_index);
    return kResultSuccess;
  }
  std::vector<int32_t> indices;
};

TEST_F(TextLayer, TheTransformPaneIsOpenedWithItsSetUpRecordNamingTheLayer) {
  SetText(u"Pane");
  TransformPaneDispatch dispatch;
  SetGlobalUIManager(&dispatch);
  // An EXPECT, so that a failure still reaches the next line; the global manager must not go on
  // pointing at the local dispatch object.
  EXPECT_EQ(kResultSuccess, layer_->OpenTransformPane());
  SetGlobalUIManager(&ui_);
  EXPECT_EQ(std::vector<int32_t>{1}, dispatch.indices);
}

TEST_F(TextLayer, ImportedTypeSitsOnItsBaselineAndIsReleasedByTheFirstEdit) {
  vCPsdIO::CTextLayerData data;
  data.richText.AppendText(vCString(u"Imported"));
  data.x = 100.0f;
  data.y = 120.0f;
  data.rawBlock = new vCMemFile();
  data.rawBlock->WriteRaw("8BIMTySh", 8);
  ASSERT_EQ(kResultSuccess, layer_->SetFromImportedText(data));
  // The layer takes the raw block over and clears the caller's pointer, which leaves a single
  // owner.
  EXPECT_EQ(nullptr, data.rawBlock);
  EXPECT_NE(nullptr, layer_->GetKeptPsdTypeData());
  EXPECT_NEAR(100.0f, Bounds().left, 0.51f);
  // The imported position is the left end of the first baseline, so the box top lies one ascent
  // above y = 120.
  EXPECT_NEAR(120.0f, Bounds().top + layer_->widget.FirstLineAscent(), 0.51f);
  // A style change keeps the block; typing lets it go and redraws everything.
  layer_->SetEditing(1);
  int32_t on = 1;
  layer_->HandleMessage(kMessageTextUnderline, nullptr, ParamLow(ParamFromPointer(&on)),
                        ParamHigh(ParamFromPointer(&on)), 1);
  EXPECT_NE(nullptr, layer_->GetKeptPsdTypeData());
  Type(u"!");
  // The kept block describes the imported text, so it goes as soon as the characters change, and
  // the raster is no longer marked stale.
  EXPECT_EQ(nullptr, layer_->GetKeptPsdTypeData());
  EXPECT_EQ(0, layer_->staleRaster);
}

}  // namespace
