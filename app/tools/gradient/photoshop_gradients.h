#pragma once
// The gradients of Photoshop gradient files ('8BGR', every number big-endian),
// imported as CTNGradient values: version 3, a binary list of gradients, and
// version 5, a descriptor ("GrdL", a list of "Grdn" objects each holding one
// "Grad" object) as Photoshop's actions write them. Only gradients of custom
// stops are taken (a noise gradient of version 5 is passed over); colours of
// the RGB, HSB, CMYK, Lab and greyscale models become red, green and blue.
// Every stop gets a new id, and the stops are sorted by location.
//
// Items of a version 5 descriptor that the import does not use are skipped
// by their type; a value of a type it cannot skip (a reference) refuses the
// file (17).
//
// Main thread only (the stop ids).
#include "app/tools/gradient/gradient.h"
#include "framework/core/array.h"
#include "framework/core/result_codes.h"

class vCStream;

// Reads the file from the stream's position into the list: version 5 appends
// to what the list holds; version 3 empties it first once it has read a
// gradient count other than 0. 0; 17 for a file it cannot read (a wrong
// signature, version, key, type or class, an unknown colour component, an
// object of more than 32000 items); 16 for a text longer than allowed; 5
// when memory runs out; the stream's failures. The list keeps the gradients
// read before a failure. A count above 32000 in a version 5 list ends the
// import with 0, keeping what was read.
ResultCode ImportPhotoshopGradients(vCStream* stream, vCArray<CTNGradient>& gradients);
