#pragma once
// The reference panes' part in a script recording: the reference manager
// and the panes tell the front painting's recording what the user did with
// one of its references, and the script manager's
// services answer playback's questions about the panes
// (script_manager_services.h). Nothing is written unless that painting's
// script manager records.
#include <cstdint>

class CTN2Reference;
class CTN3ReferenceManager;
class vCStream;

// A reference the manager just listed, with the picture file it was made
// from (null: its picture goes in as PNG).
void RecordReferenceAdded(const CTN3ReferenceManager& manager, CTN2Reference* reference, vCStream* file);
// One reference deleted from the position it had, or (-1) every one of the
// list before any goes.
void RecordReferenceDeleted(int32_t index);
// The front painting's references shown or hidden (-1 every one).
void RecordReferencesShown(int32_t index, int32_t visible);
// A pane moved, resized, panned, zoomed or turned.
void RecordReferencePlacement(CTN2Reference* reference);
