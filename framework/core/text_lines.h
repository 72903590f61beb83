#pragma once
// Text lines on any stream: the readers and writers that the memory stream
// and the disk file stream share, so that both parse lines the same way.
//
// UTF-16 text is stored in the machine's byte order; a byte-order mark (the
// bytes FF FE) may stand in front. Text in the other byte order announces
// itself with its mark, read as the unit 0xFFFE, which sets the stream's
// byte-swap flag; a mark in the machine's order clears it again. While the flag
// is set every unit up to 0xFEFE has its two bytes exchanged. 8-bit text is in
// the ANSI code page. Lines are written ended by CR LF.
//
// The readers work through the stream's own operations (IsAtEnd, GetPosition,
// ReadRaw, Seek): they read ahead in pieces and leave the position just past
// the line end. Every reader answers 16 when the stream is at its end, before
// touching the out string; the calling stream answers 17 first when it has no
// storage (IsAtEnd cannot tell the two apart). A read failure in the middle of
// a line ends the operation with its code and leaves the text read so far in
// the out string.
#include <cstdint>

#include "framework/core/result_codes.h"

class vCStream;
class vCString;

// The paired UTF-16 reader (memory ReadLine, disk ReadString). Reads pieces of
// up to 2,048 bytes. CR, LF, CR LF and LF CR end the line and come back as one
// LF at the end of the text; a NUL unit ends it and is dropped; so are marks.
// When the data ends, the line ends with it, and a CR or LF that is the very
// last unit stays in the text as it is.
ResultCode ReadPairedLine16(vCStream& stream, vCString& out);

// The CR-ended UTF-16 reader (disk ReadLine). Reads pieces of 4,096 bytes; a CR
// or a NUL ends the line and neither is part of the text. The first unit of
// every piece is skipped when it is a mark (setting or clearing the byte-swap
// flag) or an LF, so the LF of a CR LF written by WriteTextLine16 is skipped by
// the next read; an LF anywhere else is text.
ResultCode ReadCrEndedLine16(vCStream& stream, vCString& out);

// The paired 8-bit reader (disk ReadLine8). Reads pieces of up to 1,024 bytes.
// The first byte of a line end (the CR of CR LF, the LF of LF CR, a lone CR or
// LF) stays in the text; the second byte of a pair is skipped; a zero byte ends
// the line and is dropped.
ResultCode ReadPairedLine8(vCStream& stream, vCString& out);

// How a writer ends what it wrote. The memory stream puts a NUL after every
// line (a zero unit or byte), whenever anything was written, so that its
// readers can find string ends.
enum class LineTail : int32_t {
  kNone = 0,
  kNul = 1,
};

// Writes the text's UTF-16 units, then CR LF when add_line_end is set. With
// kNone the first failing write ends the operation with its code. With kNul a
// failure of the text itself is reported only after the line end and the NUL
// have been written; their own failures are returned at once.
ResultCode WriteTextLine16(vCStream& stream, const vCString& text, int32_t add_line_end, LineTail tail);

// Writes the text in the ANSI code page (all of it, up to a NUL character it
// may hold), then CR LF when add_line_end is set; each failing write ends the
// operation with its code. With kNul one zero byte follows whenever anything
// was written. 5 when memory for the conversion runs out.
ResultCode WriteTextLine8(vCStream& stream, const vCString& text, int32_t add_line_end, LineTail tail);

// Replaces out by `units` UTF-16 units read from possibly unaligned bytes in
// the machine's order (none of them NUL). 5 when memory runs out.
ResultCode AssignUnitsFromBytes(vCString& out, const uint8_t* bytes, int32_t units);
