// Small rules the attribute dialog's logic shares across its files
// (attribute_edit_rules.cpp, attribute_edit_session.cpp,
// attribute_edit_grid.cpp, attribute_edit_statements.cpp).
#pragma once

#include <string>
#include <string_view>

#include "circuit/attributes.h"
#include "circuit/cir_thread.h"

namespace orvx::attribute_edit {

// Strips spaces and tabs only; a line break at either end stays. Text of nothing but blanks gives
// an empty string.
inline std::string Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return std::string(text);
}

// Never null, so callers can dereference it at once. The pointer is the node's own text, not a
// copy.
inline const char* ValueOf(const AttributeNode* node) { return node && node->value ? node->value : ""; }

// The -1 for items without a component definition matches no real component type.
inline int TypeOf(const DrawingItem* item) {
  if (item->kind != kItemComponent) return -1;
  const ComponentDef* def = static_cast<const ComponentItem*>(item)->definition;
  return def ? def->type : -1;
}

}  // namespace orvx::attribute_edit
