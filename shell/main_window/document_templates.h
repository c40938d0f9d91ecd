// The thirteen document templates the main window registers, in their
// creation order: the resource id of each template's menu, icon and
// accelerators, the window kind it makes, and its document, frame and view
// classes.
#pragma once

#include <span>

namespace orvx {

struct DocumentTemplateRow {
  int resourceId;
  int windowKind;  // core/lists/doc_list.h kinds
  const char* document;
  const char* frame;
  const char* view;
};

std::span<const DocumentTemplateRow> DocumentTemplates();
// The row of a window kind; null for a kind without a template.
const DocumentTemplateRow* FindDocumentTemplate(int windowKind);

}  // namespace orvx
