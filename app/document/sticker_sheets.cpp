/*
 * On destruction, clears the sticker sheets of each document the document manager still holds.
 */
#include "app/document/sticker_sheets.h"

#include "app/document/document.h"
#include "app/document/document_manager.h"

CStickerManager::~CStickerManager() {
  if (documents_ == nullptr) return;
  for (int32_t i = 0; i < documents_->GetDocumentCount(); ++i) {
    if (CDocument* document = documents_->GetDocument(i)) document->ClearStickerSheets();
  }
}
