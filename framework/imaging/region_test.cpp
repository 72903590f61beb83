/*
 * Checks how CRegion keeps an area as a list of rectangles with one bounding box, first against
 * hand-worked lists and then under random edits. The table cases build a region with AddRect, run
 * one operation and compare the list in stored order, so they fix the order in which pieces are
 * cut as well as the area covered. The random run ignores that order and compares the covered area
 * with a bitmap, along with disjointness and the box. Rectangles are half open: right and bottom
 * lie just outside, so two that share an edge do not overlap.
 */
#include "framework/imaging/region.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bitset>
#include <random>
#include <vector>

namespace {

// Copies the list in stored order, so a comparison with an expected vector fails when the pieces
// are right but arranged differently.
std::vector<Rect> RectsOf(const CRegion& region) {
  std::vector<Rect> rects;
  for (int32_t i = 0; i < region.GetCount(); ++i) rects.push_back(region.GetRect(i));
  return rects;
}

// Builds through AddRect, so overlapping arguments are cut on the way in and the result may hold
// more or fewer rectangles than were passed. A failed add is reported, but the region is still
// returned.
CRegion Made(std::initializer_list<Rect> rects) {
  CRegion region;
  for (const Rect& r : rects) EXPECT_EQ(region.AddRect(r), kResultSuccess);
  return region;
}

}  // namespace

TEST(CRegion, StartsEmpty) {
  CRegion region;
  EXPECT_TRUE(region.IsEmpty());
  EXPECT_EQ(region.GetBounds(), (Rect{}));
  EXPECT_EQ(region.GetCount(), 0);
}

// The rectangles already stored stay whole and the new one is cut around them, except that a new
// one covering an old one replaces it. The bounding box is checked beside the list because it is a
// separate result that could drift from it.
TEST(CRegion, AddRectStoresOnlyTheNewArea) {
  struct Case {
    const char* what;
    std::vector<Rect> added;
    std::vector<Rect> want;
    Rect bounds;
  };
  // In the corner case the new {5, 5, 15, 15} loses the quarter already held by {0, 0, 10, 10}.
  // What lies below y = 10 stays full width as {5, 10, 15, 15}, and the rest is {10, 5, 15, 10}.
  // In the bridging case the first bar trims the left end to 10 and the second trims the right end
  // to 20, which leaves {10, 2, 20, 8}.
  const Case cases[] = {
      {"one", {{1, 2, 3, 4}}, {{1, 2, 3, 4}}, {1, 2, 3, 4}},
      {"an equal one changes nothing", {{0, 0, 10, 10}, {0, 0, 10, 10}}, {{0, 0, 10, 10}}, {0, 0, 10, 10}},
      {"one inside changes nothing", {{0, 0, 10, 10}, {2, 2, 5, 5}}, {{0, 0, 10, 10}}, {0, 0, 10, 10}},
      {"touching ones are kept whole", {{0, 0, 10, 10}, {10, 0, 20, 10}}, {{0, 0, 10, 10}, {10, 0, 20, 10}},
       {0, 0, 20, 10}},
      {"one covering two replaces both",
       {{0, 0, 5, 5}, {10, 0, 15, 5}, {0, 0, 15, 5}}, {{0, 0, 15, 5}}, {0, 0, 15, 5}},
      {"overlapping a corner: bottom strip, then the right piece",
       {{0, 0, 10, 10}, {5, 5, 15, 15}}, {{0, 0, 10, 10}, {5, 10, 15, 15}, {10, 5, 15, 10}}, {0, 0, 15, 15}},
      {"crossing a bar: the pieces either side",
       {{4, 0, 6, 10}, {0, 4, 10, 6}}, {{4, 0, 6, 10}, {0, 4, 4, 6}, {6, 4, 10, 6}}, {0, 0, 10, 10}},
      {"bridging two: cut by each in turn",
       {{0, 0, 10, 10}, {20, 0, 30, 10}, {5, 2, 25, 8}}, {{0, 0, 10, 10}, {20, 0, 30, 10}, {10, 2, 20, 8}},
       {0, 0, 30, 10}},
      {"pieces of one cut by the next",
       {{4, 0, 6, 10}, {0, 0, 2, 10}, {0, 4, 10, 6}},
       {{4, 0, 6, 10}, {0, 0, 2, 10}, {2, 4, 4, 6}, {6, 4, 10, 6}}, {0, 0, 10, 10}},
      {"without area: ignored", {{0, 0, 10, 10}, {3, 3, 3, 8}, {3, 3, 8, 3}, {8, 8, 2, 2}}, {{0, 0, 10, 10}},
       {0, 0, 10, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CRegion region;
    for (const Rect& r : c.added) ASSERT_EQ(region.AddRect(r), kResultSuccess);
    EXPECT_EQ(RectsOf(region), c.want);
    EXPECT_EQ(region.GetBounds(), c.bounds);
  }
  // An ignored rectangle must not reach the box either: a first add without area leaves the bounds
  // at zero, not at {5, 5, 5, 9}.
  CRegion nothing;
  EXPECT_EQ(nothing.AddRect({5, 5, 5, 9}), kResultSuccess);
  EXPECT_TRUE(nothing.IsEmpty());
  EXPECT_EQ(nothing.GetBounds(), (Rect{}));
}

// AppendRect skips the cutting, so the stored rectangles may overlap and the disjointness that
// AddRect keeps is then up to the caller. A rectangle without area is still dropped with success.
TEST(CRegion, AppendRectDoesNotMerge) {
  CRegion region;
  ASSERT_EQ(region.AppendRect({0, 0, 10, 10}), kResultSuccess);
  ASSERT_EQ(region.AppendRect({5, 5, 15, 15}), kResultSuccess);
  ASSERT_EQ(region.AppendRect({2, 2, 2, 2}), kResultSuccess);
  EXPECT_EQ(RectsOf(region), (std::vector<Rect>{{0, 0, 10, 10}, {5, 5, 15, 15}}));
  EXPECT_EQ(region.GetBounds(), (Rect{0, 0, 15, 15}));
}

// Here the stored rectangles are cut and the excluded one is not kept. The box has to be worked
// out again from what is left, since removing an outer rectangle can shrink it.
TEST(CRegion, ExcludeRectCutsTheStoredRectangles) {
  struct Case {
    const char* what;
    std::vector<Rect> added;
    Rect excluded;
    std::vector<Rect> want;
    Rect bounds;
  };
  // The hole shows the cutting order: full-width strips above and below, then the left and right
  // pieces between them. Their areas 27 + 27 + 9 + 9 make 72, which is 81 less the hole's 9. In
  // the case across two, the first piece of each rectangle takes over its old place and the second
  // goes to the end of the list.
  const Case cases[] = {
      {"a corner", {{0, 0, 10, 10}}, {5, 5, 15, 15}, {{0, 0, 10, 5}, {0, 5, 5, 10}}, {0, 0, 10, 10}},
      {"everything", {{0, 0, 10, 10}, {10, 0, 20, 5}}, {-1, -1, 30, 30}, {}, {0, 0, 0, 0}},
      {"one whole rectangle: the box shrinks",
       {{0, 0, 5, 5}, {10, 10, 15, 15}}, {9, 9, 16, 16}, {{0, 0, 5, 5}}, {0, 0, 5, 5}},
      {"across two: pieces replace in place, the rest go to the end",
       {{0, 0, 10, 10}, {20, 0, 30, 10}}, {5, 5, 25, 15},
       {{0, 0, 10, 5}, {20, 0, 30, 5}, {0, 5, 5, 10}, {25, 5, 30, 10}}, {0, 0, 30, 10}},
      {"a hole", {{0, 0, 9, 9}}, {3, 3, 6, 6}, {{0, 0, 9, 3}, {0, 6, 9, 9}, {0, 3, 3, 6}, {6, 3, 9, 6}},
       {0, 0, 9, 9}},
      {"beside it: nothing", {{0, 0, 10, 10}}, {10, 0, 20, 10}, {{0, 0, 10, 10}}, {0, 0, 10, 10}},
      {"without area: nothing", {{0, 0, 10, 10}}, {2, 2, 2, 8}, {{0, 0, 10, 10}}, {0, 0, 10, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CRegion region;
    for (const Rect& r : c.added) ASSERT_EQ(region.AddRect(r), kResultSuccess);
    ASSERT_EQ(region.ExcludeRect(c.excluded), kResultSuccess);
    EXPECT_EQ(RectsOf(region), c.want);
    EXPECT_EQ(region.GetBounds(), c.bounds);
  }
  CRegion empty;
  EXPECT_EQ(empty.ExcludeRect({0, 0, 5, 5}), kResultSuccess);
  EXPECT_TRUE(empty.IsEmpty());
}

TEST(CRegion, SubtractRegionRemovesEachRectangleInTurn) {
  CRegion region = Made({{0, 0, 10, 10}});
  // The first cut leaves the right half {5, 0, 10, 10} and the second takes its upper part, so {5,
  // 5, 10, 10} remains.
  const CRegion cut = Made({{0, 0, 5, 10}, {5, 0, 10, 5}});
  ASSERT_EQ(region.SubtractRegion(cut), kResultSuccess);
  EXPECT_EQ(RectsOf(region), (std::vector<Rect>{{5, 5, 10, 10}}));
  EXPECT_EQ(region.GetBounds(), (Rect{5, 5, 10, 10}));

  // The region is both the list being read and the list being cut. The third rectangle overlaps
  // the other two, so it is stored in pieces, and all of them must still be removed although the
  // list changes during the work.
  CRegion self = Made({{0, 0, 10, 10}, {20, 20, 30, 30}, {5, 5, 25, 25}});
  ASSERT_EQ(self.SubtractRegion(self), kResultSuccess);
  EXPECT_TRUE(self.IsEmpty());
  EXPECT_EQ(self.GetCount(), 0);
  EXPECT_EQ(self.GetBounds(), (Rect{}));
}

// The calls build on each other: each clip works on what the previous one left. The result is 1
// while some area remains, but 0 has two meanings: a clip without area, which changes nothing, and
// a clip that misses the region, which empties it. Only the count tells them apart.
TEST(CRegion, IntersectRectClipsTheRegion) {
  CRegion region = Made({{0, 0, 10, 10}, {20, 0, 30, 10}});
  EXPECT_EQ(region.IntersectRect({-5, -5, 50, 50}), 1);  // all inside: unchanged
  EXPECT_EQ(RectsOf(region), (std::vector<Rect>{{0, 0, 10, 10}, {20, 0, 30, 10}}));
  EXPECT_EQ(region.IntersectRect({5, 5, 25, 8}), 1);
  EXPECT_EQ(RectsOf(region), (std::vector<Rect>{{5, 5, 10, 8}, {20, 5, 25, 8}}));
  EXPECT_EQ(region.GetBounds(), (Rect{5, 5, 25, 8}));
  EXPECT_EQ(region.IntersectRect({6, 6, 6, 7}), 0);  // no area: nothing changes
  EXPECT_EQ(region.GetCount(), 2);
  EXPECT_EQ(region.IntersectRect({5, 5, 10, 8}), 1);  // one drops out, touching edges
  EXPECT_EQ(RectsOf(region), (std::vector<Rect>{{5, 5, 10, 8}}));
  EXPECT_EQ(region.IntersectRect({40, 40, 50, 50}), 0);
  EXPECT_EQ(region.GetCount(), 0);
  EXPECT_EQ(region.GetBounds(), (Rect{}));
}

TEST(CRegion, OffsetAddRegionCopiesAndClear) {
  CRegion region = Made({{0, 0, 10, 10}, {5, 5, 15, 15}});
  // The region holds three pieces, {0, 0, 10, 10}, {5, 10, 15, 15} and {10, 5, 15, 10}. Each moves
  // by (3, -2) and keeps its place in the list, and the box moves with them.
  region.Offset({3, -2});
  EXPECT_EQ(RectsOf(region), (std::vector<Rect>{{3, -2, 13, 8}, {8, 8, 18, 13}, {13, 3, 18, 8}}));
  EXPECT_EQ(region.GetBounds(), (Rect{3, -2, 18, 13}));

  CRegion empty;
  // An empty region's box stays at zero; shifting it would leave a box at (4, 4) around nothing.
  empty.Offset({4, 4});
  EXPECT_EQ(empty.GetBounds(), (Rect{}));

  CRegion copy(region);
  EXPECT_EQ(RectsOf(copy), RectsOf(region));
  EXPECT_EQ(copy.GetBounds(), region.GetBounds());

  // Adding a region merges rectangle by rectangle; adding one to itself changes nothing.
  CRegion merged = Made({{0, 0, 4, 4}});
  // The first rectangle loses the part left of x = 4 and the second already lies inside, so one
  // new piece is stored.
  ASSERT_EQ(merged.AddRegion(Made({{2, 0, 6, 4}, {0, 0, 1, 1}})), kResultSuccess);
  EXPECT_EQ(RectsOf(merged), (std::vector<Rect>{{0, 0, 4, 4}, {4, 0, 6, 4}}));
  ASSERT_EQ(merged.AddRegion(merged), kResultSuccess);
  EXPECT_EQ(RectsOf(merged), (std::vector<Rect>{{0, 0, 4, 4}, {4, 0, 6, 4}}));

  vCArray<Rect> target;
  // Four stale entries, more than the two to be copied, show that CopyRectsTo replaces the
  // target's contents and does not append or leave a tail.
  ASSERT_EQ(target.Add(Rect{9, 9, 9, 9}), kResultSuccess);
  ASSERT_EQ(target.Add(Rect{9, 9, 9, 9}), kResultSuccess);
  ASSERT_EQ(target.Add(Rect{9, 9, 9, 9}), kResultSuccess);
  ASSERT_EQ(target.Add(Rect{9, 9, 9, 9}), kResultSuccess);
  ASSERT_EQ(merged.CopyRectsTo(target), kResultSuccess);
  ASSERT_EQ(target.count, 2);
  EXPECT_EQ(target.data[0], (Rect{0, 0, 4, 4}));
  EXPECT_EQ(target.data[1], (Rect{4, 0, 6, 4}));
  ASSERT_EQ(empty.CopyRectsTo(target), kResultSuccess);
  EXPECT_EQ(target.count, 0);
  EXPECT_EQ(target.data, nullptr);

  region.Clear();
  EXPECT_TRUE(region.IsEmpty());
  // Clear gives up the storage too, not just the count.
  EXPECT_EQ(region.GetRects().capacity, 0);
  EXPECT_EQ(region.GetBounds(), (Rect{}));
}

// The fixed seed makes a failure repeatable, and the run and step numbers in the messages say
// where to stop.
TEST(CRegion, RandomEditsKeepTheAreaDisjointAndBoxed) {
  // Every operation is checked against a plain bitmap of the same area.
  static constexpr int kSide = 24;
  using Grid = std::bitset<kSide * kSide>;
  // Clamps to the grid, because the clip rectangles used below can reach past its right and bottom
  // edges. A rectangle without area paints nothing.
  auto paint = [](Grid& grid, const Rect& r, bool on) {
    for (int y = std::max(r.top, 0); y < std::min(r.bottom, kSide); ++y) {
      for (int x = std::max(r.left, 0); x < std::min(r.right, kSide); ++x) grid[static_cast<size_t>(y * kSide + x)] = on;
    }
  };
  std::mt19937 random(20240611);
  auto random_rect = [&random]() {
    const int32_t l = static_cast<int32_t>(random() % kSide);
    const int32_t t = static_cast<int32_t>(random() % kSide);
    const int32_t r = l + static_cast<int32_t>(random() % 10);  // sometimes without width
    const int32_t b = t + static_cast<int32_t>(random() % 10);
    return Rect{l, t, std::min(r, kSide), std::min(b, kSide)};
  };

  for (int run = 0; run < 40; ++run) {
    CRegion region;
    Grid want;
    for (int step = 0; step < 60; ++step) {
      const Rect r = random_rect();
      // Six in ten steps add, three exclude and one clips, so regions grow enough pieces to be cut
      // again.
      const uint32_t op = random() % 10;
      if (op < 6) {
        ASSERT_EQ(region.AddRect(r), kResultSuccess);
        paint(want, r, true);
      } else if (op < 9) {
        ASSERT_EQ(region.ExcludeRect(r), kResultSuccess);
        paint(want, r, false);
      } else {
        // Halving left and top and adding 8 to right and bottom gives the clip an area even when r
        // has none, and leaves part of the region standing more often than r itself would.
        const Rect clip = {r.left / 2, r.top / 2, r.right + 8, r.bottom + 8};
        // What remains in this copy after the clip is wiped is the part the region must lose.
        Grid outside = want;
        paint(outside, clip, false);
        region.IntersectRect(clip);
        if (!clip.IsEmpty() && want.any()) want &= ~outside;
      }

      Grid got;
      // Starts inside out, so the first rectangle sets all four edges.
      Rect box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
      for (int32_t i = 0; i < region.GetCount(); ++i) {
        const Rect& a = region.GetRect(i);
        ASSERT_FALSE(a.IsEmpty());
        for (int32_t j = i + 1; j < region.GetCount(); ++j) {
          const Rect& b = region.GetRect(j);
          // The strict comparisons let rectangles that share an edge pass. This pairwise check is
          // needed beside the bitmap, where a pixel covered twice looks the same as one covered
          // once.
          const bool overlap = std::max(a.left, b.left) < std::min(a.right, b.right) &&
                               std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
          ASSERT_FALSE(overlap) << "run " << run << " step " << step << ": " << i << " and " << j;
        }
        paint(got, a, true);
        box = {std::min(box.left, a.left), std::min(box.top, a.top), std::max(box.right, a.right),
               std::max(box.bottom, a.bottom)};
      }
      ASSERT_EQ(got, want) << "run " << run << " step " << step;
      // With no rectangles the box above is still inside out, while the region reports zeros.
      if (region.GetCount() == 0) {
        ASSERT_EQ(region.GetBounds(), (Rect{})) << "run " << run << " step " << step;
      } else {
        ASSERT_EQ(region.GetBounds(), box) << "run " << run << " step " << step;
      }
    }
  }
}
