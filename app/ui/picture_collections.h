#pragma once
// What the collections of pictures (patterns, custom colour pickers) share:
// the opening of a collection over its built-in folder in the program's
// resources and its folder in the custom content folder, and the import of
// a picture the user chooses into one of its categories.
#include <cstdint>

#include "app/ui/file_location_manager.h"
#include "app/document/resource_collection.h"
#include "framework/core/result_codes.h"

class CTN3UIManager;

// The collections' item check: the file holds a picture the codecs read.
int32_t IsPictureItem(vCStream* file, CTN3ResourceCategory* category);

// Sent to the UI manager with the category's key once a picture was imported.
inline constexpr uint32_t kMessageCategoryChanged = 0xFF001158u;

// Opens the collection (not scanned) for the owner: the built-in folder is
// part 0 of the text, ':' between nested names, inside the program's folder,
// made when missing; the user folder is the location's folder in the custom
// content folder, left out when it cannot be had. 24 when the built-in folder
// can neither be entered nor made, else the opening's code.
ResultCode OpenPictureCollection(CTN3ResourceCollection* collection, vCCmdTarget* owner, uint32_t folder_names_text,
                                 FileLocationId location, uint32_t state_record_id);
// The same with the collection's id and its item check given (the gradient
// collection's items are gradient files).
ResultCode OpenFolderCollection(CTN3ResourceCollection* collection, vCCmdTarget* owner, uint32_t folder_names_text,
                                FileLocationId location, uint32_t id, uint32_t state_record_id,
                                ResourceItemCheck check);

// On the settings file's write (0xFF001111, the stream in the parameter) the
// collection's state goes with it; other messages do nothing.
void WriteStateWithSettings(CTN3ResourceCollection* collection, uint32_t message, int32_t low, int32_t high);

// Lets the user choose a picture at the location and copies it, never over a
// file already there, into the category's folder; the category then rereads
// its folder and the sender tells the UI manager (with the message, 0xFF001158
// unless given). 24 without a collection or such a category, else 0: failures
// are shown to the user, a cancelled choice ends silently.
ResultCode ImportPictureIntoCategory(CTN3ResourceCollection* collection, int32_t category_key, FileLocationId location,
                                     CTN3UIManager* ui, vCCmdTarget* sender,
                                     uint32_t changed_message = kMessageCategoryChanged);
