// The note editor's geometry: the text box's and the pane's heights, the
// width a handle's drag gives, where the tail handle snaps and stays, the
// tail's place and picture, and the corner of the button group.
#include "app/ui/panes/bubble_annotation_editor.h"

#include <gtest/gtest.h>

#include "app/ui/script_annotations.h"

namespace {

using namespace bubble_editor;

TEST(NoteEditorGeometryTest, HeightsFollowTheLinesUpToTheirBounds) {
  struct Case {
    int32_t lines, lineHeight, wait, workArea, text, pane;
  };
  const Case cases[] = {
      {12, 50, 0, 2000, 500, 610},  // 600 of lines is held to 500
      {3, 16, 0, 2000, 48, 158},
      {3, 16, 1, 2000, 48, 180},    // a waiting note has room for its own accept
      {0, 16, 0, 2000, 16, 126},    // an empty box keeps one line
      {10, 40, 1, 300, 400, 300},   // never taller than the work area
      {2, 0, 0, 0, 2, 112},         // no line height, no work area known
  };
  for (const Case& c : cases) {
    const int32_t text = NoteTextHeight(c.lines, c.lineHeight);
    EXPECT_EQ(text, c.text) << c.lines << " x " << c.lineHeight;
    EXPECT_EQ(NoteEditorHeight(text, c.wait, c.workArea), c.pane) << c.lines << " x " << c.lineHeight;
  }
}

TEST(NoteEditorGeometryTest, AWidthHandleMovesTheEdgeTwiceAsFarWithinTheBounds) {
  EXPECT_EQ(NoteEditorWidthAfterDrag(400, -300, 0), kWidest) << "outwards on the left: 1000 held to 700";
  EXPECT_EQ(NoteEditorWidthAfterDrag(400, 300, 1), kWidest);
  EXPECT_EQ(NoteEditorWidthAfterDrag(400, 30, 1), 460);
  EXPECT_EQ(NoteEditorWidthAfterDrag(400, 30, 0), 340);
  EXPECT_EQ(NoteEditorWidthAfterDrag(400, 200, 0), kNarrowest);
  EXPECT_EQ(NoteEditorWidthAfterDrag(400, 2000000000, 1), kWidest) << "no overflow";
}

TEST(NoteEditorGeometryTest, TheTailHandleSnapsToTheBorderItIsDraggedTo) {
  struct Case {
    int32_t height;
    Point pointer;
    bool moves;
    int32_t side;
    Point tail;
  };
  // A 400 pixels wide editor whose handle starts on the bottom at x 100.
  const Case cases[] = {
      {200, {20, 100}, true, kBubbleTailLeft, {10, 85}},
      {200, {390, 100}, true, kBubbleTailRight, {360, 85}},
      {200, {200, 20}, true, kBubbleTailTop, {185, 10}},
      {200, {200, 190}, true, kBubbleTailBottom, {185, 160}},
      {200, {345, 20}, true, kBubbleTailTop, {320, 10}},     // x held to width - 80
      {200, {60, 20}, true, kBubbleTailTop, {50, 10}},       // and to 50
      {200, {20, 195}, false, kBubbleTailBottom, {100, 160}},  // a corner
      {200, {20, 20}, false, kBubbleTailBottom, {100, 160}},
      {200, {200, 100}, false, kBubbleTailBottom, {100, 160}},  // inside
      {120, {20, 60}, false, kBubbleTailBottom, {100, 80}},   // too low for a side tail
      {140, {20, 70}, true, kBubbleTailLeft, {10, 55}},
      {140, {20, 54}, true, kBubbleTailLeft, {10, 50}},       // y held to 50..height - 80
  };
  for (const Case& c : cases) {
    NoteEditorLayout layout;
    layout.width = 400;
    layout.height = c.height;
    layout.tailSide = kBubbleTailBottom;
    layout.tail = Point{100, c.height - 40};
    EXPECT_EQ(SnapNoteTailHandle(&layout, c.pointer), c.moves) << c.pointer.x << ", " << c.pointer.y;
    EXPECT_EQ(layout.tailSide, c.side) << c.pointer.x << ", " << c.pointer.y;
    EXPECT_EQ(layout.tail, c.tail) << c.pointer.x << ", " << c.pointer.y;
  }
}

TEST(NoteEditorGeometryTest, TheHandleStaysOnItsSideWhenThePaneChangesSize) {
  NoteEditorLayout layout;
  layout.width = 400;
  layout.height = 200;
  layout.tailSide = kBubbleTailBottom;
  layout.tail = Point{300, 160};
  layout.height = 250;
  KeepNoteTailHandle(&layout);
  EXPECT_EQ(layout.tail, (Point{300, 210})) << "40 above the bottom edge";
  layout.width = 300;
  KeepNoteTailHandle(&layout);
  EXPECT_EQ(layout.tail, (Point{220, 210})) << "back inside the narrower pane";

  layout.tailSide = kBubbleTailRight;
  layout.tail = Point{260, 150};
  layout.width = 500;
  KeepNoteTailHandle(&layout);
  EXPECT_EQ(layout.tail, (Point{460, 150})) << "the right side moves with the edge";
  layout.height = 120;
  KeepNoteTailHandle(&layout);
  EXPECT_EQ(layout.tailSide, kBubbleTailBottom) << "a pane this low takes no side tail";
  EXPECT_EQ(layout.tail, (Point{420, 80}));
}

TEST(NoteEditorGeometryTest, ThePlacePictureAndButtonsFollowTheHandle) {
  NoteEditorLayout layout;
  layout.width = 400;
  layout.height = 200;
  struct Case {
    int32_t side;
    Point tail;
    float place;
    int32_t variant;
    Point picture;
  };
  // Pictures of 24 x 24 with the tip on the handle's centre.
  const Case cases[] = {
      {kBubbleTailBottom, {50, 160}, 0.0f, 6, {65, 151}},
      {kBubbleTailBottom, {320, 160}, 0.9f, 7, {311, 151}},
      {kBubbleTailTop, {200, 10}, 0.5f, 3, {191, 25}},
      {kBubbleTailLeft, {10, 50}, 0.0f, 1, {25, 65}},
      {kBubbleTailRight, {360, 120}, 0.7f, 4, {351, 111}},
      {kBubbleTailLeft, {10, 400}, 1.0f, 0, {25, 391}},  // held to 1
  };
  for (const Case& c : cases) {
    layout.tailSide = c.side;
    layout.tail = c.tail;
    EXPECT_FLOAT_EQ(NoteTailPlace(layout), c.place) << c.side << ": " << c.tail.x << ", " << c.tail.y;
    int32_t variant = -1;
    EXPECT_EQ(NoteTailPicturePlace(layout, Point{24, 24}, &variant), c.picture) << c.side;
    EXPECT_EQ(variant, c.variant) << c.side;
  }

  // The group keeps to the bottom right until the tail comes there.
  const Point group{146, 24};
  layout.tailSide = kBubbleTailBottom;
  layout.tail = Point{50, 160};
  EXPECT_EQ(NoteButtonsPlace(layout, group), (Point{246, 168}));
  layout.tail = Point{300, 160};
  EXPECT_EQ(NoteButtonsPlace(layout, group), (Point{246, 8})) << "to the top right";
  layout.tailSide = kBubbleTailRight;
  layout.tail = Point{360, 50};
  EXPECT_EQ(NoteButtonsPlace(layout, group), (Point{246, 168})) << "a right tail high up leaves the bottom free";
  layout.tail = Point{360, 120};
  layout.height = 160;
  EXPECT_EQ(NoteButtonsPlace(layout, group), (Point{246, 8}));
}

}  // namespace
