/*
 * Fills the recent files and filter menus from answers the backbone gives to a series of queries:
 * first a count, then one record per index. Records live on the caller's stack and are filled in
 * place. The filter menu also creates or refills one text list per named category in the
 * application's pool, and its entries refer to those lists by name. Both menus are rebuilt from
 * nothing at each call.
 */
#include "app/core/menu_lists.h"

#include "app/core/backbone.h"
#include "app/core/kdw_app.h"
#include "framework/core/path.h"
#include "framework/core/resource_pool.h"
#include "framework/core/string_table.h"
#include "framework/core/text_list.h"

namespace {

constexpr char16_t kBlanks[] = u"\t \n\r";

// The commands without a shortcut: "File Print Preferences", "Toggle Menu
// Bar", two ids without a row, and private ids.
constexpr uint32_t kNoShortcut[] = {0xB2DFA049, 0xB2DFA0D1, 0xB2DFA183, 0xB2DFA184,
                                    0xB2DFA21B, 0xB2DFA21D, 0xB2DFA21E};

// Passes the record's address as two 32-bit halves, which the backbone joins again. The menus drop
// the result, so a record's starting values stand where a query goes unanswered.
template <typename T>
ResultCode Ask(CKDWApp& app, uint32_t message, T* record) {
  const int64_t param = ParamFromPointer(record);
  return app.SendToBackbone(message, &app, ParamLow(param), ParamHigh(param));
}

// Changes A to Z alone; other letters, accented capitals among them, compare by their code.
char16_t Lowered(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

}  // namespace

int32_t CanTakeShortcut(uint32_t command_id) {
  for (uint32_t id : kNoShortcut) {
    if (id == command_id) return 0;
  }
  return 1;
}

// Takes pointers to pointers, as a sort over an array of references needs. A null at either level
// counts as a null reference.
int32_t CompareFileRefsByName(const vCFRef* const* a, const vCFRef* const* b) {
  const vCFRef* left = a != nullptr ? *a : nullptr;
  const vCFRef* right = b != nullptr ? *b : nullptr;
  if (left == nullptr) return right == nullptr ? 0 : -1;
  if (right == nullptr) return 1;
  const vCString x = left->ExtractName();
  const vCString y = right->ExtractName();
  if (x.IsEmpty()) return y.IsEmpty() ? 0 : -1;
  if (y.IsEmpty()) return 1;
  const char16_t* p = x.c_str();
  const char16_t* q = y.c_str();
  for (;; ++p, ++q) {
    const char16_t c = Lowered(*p);
    const char16_t d = Lowered(*q);
    // Stops at the first difference or at the common end, so neither pointer runs past its
    // terminator. "sea" against "seal" gives 0 - 'l' = -108: the shorter name sorts first.
    if (c != d || c == 0) return static_cast<int32_t>(c) - static_cast<int32_t>(d);
  }
}

int32_t CKDWApp::BuildRecentFilesMenu(CTextList* list) {
  if (list == nullptr) return 0;
  int32_t count = 0;
  (void)Ask(*this, kMessageRecentFileCount, &count);
  list->Clear();
  for (int32_t i = 0; i < count; ++i) {
    RecentFileRequest request;
    request.index = i;
    (void)Ask(*this, kMessageRecentFile, &request);
    const vCString name = vCFRef(request.path).GetFileName().Trimmed(vCString(kBlanks));
    // A blank entry keeps its place: the values after it still name their files.
    if (!name.IsEmpty()) list->AddEntry(name, kRecentFileValueBase + i);
  }
  // Depends on the count, not on the entries added, so it appears even when all names were blank.
  if (count > 0) list->AddEntry(UIString(kdw::kCommandMenuSeparator), static_cast<int32_t>(kValueRecentFilesSeparator));
  list->AddEntry(UIString(kCommandClearRecentFiles), static_cast<int32_t>(kCommandClearRecentFiles));
  return count;
}

int32_t CKDWApp::BuildFilterMenu(CTextList* list) {
  if (list == nullptr) return 0;
  list->Clear();
  // The list's fixed entries come first; a missing list has none.
  (void)list->LoadById(kFilterMenuList, nullptr, nullptr, nullptr);
  // Without a plug-in manager the fixed entries stand alone, with no separator and no redo
  // command.
  if (backbone_ == nullptr || backbone_->GetFilterPluginManager() == nullptr) return 0;

  int32_t categories = 0;
  (void)Ask(*this, kMessageFilterCategoryCount, &categories);
  vCString prefix = AppString(kStringFilterListPrefix);
  // A missing prefix must not end up in the list names; category "Blur" then uses the list
  // "_Blur".
  if (IsMissingString(prefix)) prefix = vCString();
  LastFilterRequest last;
  (void)Ask(*this, kMessageLastFilter, &last);
  vCString redo = UIString(kCommandRedoLastFilter);
  for (int32_t c = 0; c < categories; ++c) {
    FilterCategoryRequest category;
    category.category = c;
    (void)Ask(*this, kMessageFilterCategory, &category);
    if (category.name.IsEmpty()) continue;
    const vCString list_name = prefix + vCString(u"_") + category.name;
    // Looked up by name, so a later build refills the same list object instead of adding another.
    CTextList* submenu = dynamic_cast<CTextList*>(FindResourceByName(kResourcePoolLists, list_name));
    if (submenu == nullptr) {
      submenu = new CTextList();
      if (submenu == nullptr) continue;
      submenu->SetResourceId(kFilterSubmenuListBase + c);
      submenu->SetName(list_name);
      if (AddToResourcePool(kResourcePoolLists, submenu) != kResultSuccess) {
        // The pool did not take the list, so it is destroyed here; after a success it is left to
        // the pool.
        submenu->destroy(1);
        continue;
      }
    }
    submenu->Clear();
    for (int32_t j = 0; j < category.count; ++j) {
      FilterItemRequest item;
      item.category = c;
      item.item = j;
      (void)Ask(*this, kMessageFilterItem, &item);
      if (item.name.IsEmpty()) continue;
      // The menu manager reads '>' as a submenu and '*' and '+' as marks.
      vCString text = item.name;
      text.ReplaceChar(u'>', u' ');
      text.ReplaceChar(u'*', u'o');
      text.ReplaceChar(u'+', u'-');
      if (item.hidden == 0) submenu->AddEntry(text, item.value);
      // Outside the hidden test, so a hidden filter can still be named as the last one run.
      if (item.value == last.words[2]) redo = redo + vCString(u":  ") + item.name;
    }
    // Category 0 gets value 1. A category with nothing visible keeps its empty list in the pool
    // but gets no entry.
    if (submenu->GetCount() > 0) list->AddEntry(category.name + vCString(u">") + list_name, c + 1);
  }
  if (list->GetCount() > 0) list->AddEntry(UIString(kdw::kCommandMenuSeparator), static_cast<int32_t>(kdw::kCommandMenuSeparator));
  list->AddEntry(redo, static_cast<int32_t>(kCommandRedoLastFilter));
  // Counts the categories reported, including those skipped above.
  return categories;
}
