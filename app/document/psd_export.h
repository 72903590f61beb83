#pragma once
// A painting written as a layered Photoshop document (8-bit RGB): every layer
// becomes a layer record covering the whole canvas, with its four channels
// rendered from that layer alone; the paper becomes an extra bottom layer
// "Paper"; group markers become section dividers ("lsct"), text layers carry
// type data; every record carries its Unicode name ("luni") and its fill
// opacity ("iOpa"); the merged image is the full composite, without its
// transparency. Channels are packed with PackBits unless that would not make
// them smaller. Every number is big-endian.
//
// The painting is not changed. The canvas's display image is rendered again
// for the view afterwards. A failure leaves a partial file to the caller,
// whose safe save keeps the previous one: any step that fails, the paper's
// included, fails the export.
#include <cstdint>

#include "framework/core/array.h"
#include "framework/core/result_codes.h"
#include "framework/imaging/psd_io.h"

class vCStream;
class CCanvas;
class CImage;

// To the backbone: the painting's resolution (query, pointer to a float).
inline constexpr uint32_t kMessagePsdExportResolution = 0xFF001082;

// 0 written; 5 when the canvas has no display image with pixels or memory
// runs out; 24 without the program's renderer; else the first failing write,
// rendering or codec step. The stream is open for writing at its start.
ResultCode ExportPaintingAsPsd(vCStream& stream, CCanvas* canvas);

// The record of layer `index` (index -1: the paper), its channel length
// fields noted in the record for WritePsdLayerChannels.
ResultCode WritePsdLayerRecord(vCStream& stream, int32_t index, CCanvas* canvas, vCPsdIO::CLayerRecord& record);

// Renders the layer (index -1: the paper) into the scratch image, of the
// canvas's size, and writes its four channels, patching their lengths into
// the record written before.
ResultCode WritePsdLayerChannels(vCStream& stream, int32_t index, CCanvas* canvas, vCPsdIO::CLayerRecord& record,
                                 CImage* scratch);

// The Pascal name of a record: the name's 8-bit form (a blank for an empty
// name), at most 255 bytes, then zero bytes up to a multiple of 4 of the
// whole. Answers the bytes written into out (at most 256).
int32_t PsdPascalName(const vCString& name, uint8_t out[256]);
