/*
 * Keeps the application's one UI manager pointer and enters each UI object in that manager's
 * register; the destructor unregisters with the manager set at that moment, which need not be the
 * stored owner.
 */
#include "app/ui/ui_base_object.h"

#include "app/ui/ui_manager.h"

namespace {

CTN3UIManager* g_app_ui_manager = nullptr;

}  // namespace

CTN3UIManager* GetAppUIManager() { return g_app_ui_manager; }

void SetAppUIManager(CTN3UIManager* manager) {
  g_app_ui_manager = manager;
  SetGlobalUIManager(manager);
}

CTN3UIBaseObject::CTN3UIBaseObject() {
  if (CTN3UIManager* manager = GetAppUIManager()) manager->RegisterUIObject(this);
  owner_ = GetAppUIManager();
}

CTN3UIBaseObject::~CTN3UIBaseObject() {
  if (CTN3UIManager* manager = GetAppUIManager()) manager->UnregisterUIObject(this);
  owner_ = nullptr;
}

CWidget* CTN3UIBaseObject::GetContentWidget() { return nullptr; }
