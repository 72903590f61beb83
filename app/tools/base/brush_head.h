#pragma once
// The brush head of the path tools: 120 bristles laid across the stroke, each
// carrying paint in a BrushHeadEntry of the tool's stroke states. Between
// segments the tool base's StrokeStep lets each bristle pick paint up from the
// canvas through the tool's PathDab, and DiffuseBrushHead spreads paint
// between neighbours (both in tool_base.h). While a segment is rasterised,
// each cell's PaintDab reads the head at its across position through the
// samplers here.
//
// Bristle k lies k / 120 of the way from the current left to the current
// right edge point during the pick-up (entry 119 - k while bristleOrder is
// set); the samplers map an across coordinate (0 left edge, 1 right edge) to
// the bristle position across x 119. As long as a cell spans at most one
// bristle (120 / width <= 1; 1.7 for the float samplers) they interpolate
// between the two bristles around the position; a wider cell averages the
// bristles it spans, so that narrow strokes do not alias.
//
// The samplers only read the heads and the tool's bristleOffsets, which no
// band worker writes: they are safe to call from PaintDab on any thread.
#include <cstdint>

#include "app/cells/paint_cell.h"

class CToolBase;

// The head at the across position for a cell of the cross-section width:
// the previous head (before this segment's pick-up) and the current head
// mixed with the weight blend (0..1) for the current one, usually the cell's
// along coordinate. Writes the colour, the height and the metal byte and the
// gloss value of *cell (its flag bit is kept) and the bristles' load (the
// first float of each bristleOffsets pair) to *load.
void SampleBrushHead(const CToolBase* tool, float blend, CPaintCell* cell, float* load, float across, float width);
// The same without the load.
void SampleBrushHeadCell(const CToolBase* tool, float blend, CPaintCell* cell, float across, float width);
// Both floats of the tool's bristleOffsets at the across position.
void SampleBristlePairs(const CToolBase* tool, float across, float* first, float* second, float width);
// One float of any per-bristle array of 120 at the across position.
float SampleBristleValues(float across, float width, const float* values);
