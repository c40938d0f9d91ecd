/*
 * Keeps a shown copy of each title block field beside the typed one and puts those copies into the
 * shape's texts. ExpandTitleBlockFields must run before SubstituteTitleBlockFields, which reads
 * nothing but the shadows in the block's attribute list. Both skip the NAME attribute, so it never
 * gets a shadow or replaces text.
 */
#include "desktop/schematic_render/title_block_fields.h"

#include <strings.h>

#include <cstring>
#include <utility>
#include <vector>

#include "circuit/attributes.h"
#include "core/str/str.h"

namespace orvx {

namespace {

AttributeId NameId() {
  static const AttributeId id = LookupAttributeIndex("NAME");
  return id;
}

std::string AttributeNameOf(const AttributeNode* node) {
  const char* name = GetAttributeName(node->identity);
  return name ? name : "";
}

// A shadow's name has a blank as its second character.
bool IsShadow(const std::string& name) { return name.size() > 1 && name[1] == ' '; }

// Finds the word anywhere, so "sheet" matches "$MAXSHEET" at index 4. A text shorter than the word
// never enters the loop.
bool ContainsNoCase(const std::string& text, const char* word) {
  const std::size_t n = std::strlen(word);
  for (std::size_t i = 0; i + n <= text.size(); ++i)
    if (strncasecmp(text.c_str() + i, word, n) == 0) return true;
  return false;
}

}  // namespace

// "TITLE" becomes "T ITLE", and erasing the character at index 1 gives the field's name back, as
// both functions below do.
std::string ShadowName(const std::string& field) {
  if (field.empty()) return field;
  return field.substr(0, 1) + " " + field.substr(1);
}

void ExpandTitleBlockFields(const CDoc* document, GraphicObjectItem* block, const PageMacroPlace& place,
                            bool sheetsOnly) {
  PageMacroPlace here = place;
  // Set on a copy, so a one-title block affects its own expansion and not the caller's place.
  here.sheetsNotApplicable = place.sheetsNotApplicable || block->oneTitle;
  // Fields first: setting a shadow appends to the list being walked.
  std::vector<std::pair<std::string, std::string>> fields;
  std::vector<std::string> shadows;
  for (CNode* a = block->attributes.head; a; a = a->next) {
    auto* node = static_cast<AttributeNode*>(a);
    if (node->identity == NameId()) continue;
    const std::string name = AttributeNameOf(node);
    if (IsShadow(name)) {
      shadows.push_back(name);
      continue;
    }
    fields.emplace_back(name, node->value ? node->value : "");
  }
  for (const auto& [name, value] : fields) {
    // Skipped fields keep the shadows of the last full pass.
    if (sheetsOnly && !ContainsNoCase(value, "sheet")) continue;
    const std::string shown =
        value.find('$') != std::string::npos ? ExpandPageMacros(document, value, here) : value;
    const std::string shadow = ShadowName(name);
    SetAttribute(block, AttrName(shadow.c_str()), shown.c_str());
  }
  // A shadow whose field is gone goes with it.
  if (!block->attributes.freeCallback) block->attributes.freeCallback = FreeAttributeNode;
  for (const std::string& shadow : shadows) {
    std::string field = shadow;
    field.erase(1, 1);
    // Compared with all collected fields, including those skipped for sheetsOnly, so a sheets pass
    // does not drop their shadows.
    bool present = false;
    for (const auto& f : fields) present = present || str_equal_nocase(f.first, field);
    if (present) continue;
    if (AttributeNode* node = FindAttribute(block, AttrName(shadow.c_str())))
      block->attributes.RemoveAndFree(node);
  }
}

std::string SubstituteTitleBlockFields(const GraphicObjectItem& block, const std::string& text) {
  std::string out = text;
  for (CNode* a = block.attributes.head; a; a = a->next) {
    auto* node = static_cast<AttributeNode*>(a);
    if (node->identity == NameId()) continue;
    std::string name = AttributeNameOf(node);
    if (!IsShadow(name)) continue;
    name.erase(1, 1);
    // Each replacement works on the result of the one before, so the attribute order can affect
    // the outcome.
    out = ReplaceTextMacro(out, name, node->value ? node->value : "");
  }
  return out;
}

}  // namespace orvx
