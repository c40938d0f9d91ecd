// The page provider of tests and harnesses that read a context's document:
// a page is the text of its editor when the context has one, else `text`.
#pragma once

#include <string>
#include <string_view>

#include "circuit/circuit_services.h"
#include "circuit/sections.h"
#include "core/services/services.h"
#include "engine/context/thread.h"

namespace orvx::testing_support {

class DocumentPages final : public IDocumentPageProvider {
 public:
  bool GetOpenPageText(std::string_view, std::string&) override { return false; }
  bool GetDocumentPage(CThread* document, int section, int page, OpenPageText& out) override {
    out = OpenPageText();
    const CircuitPage* record = document ? document->GetPage(section, page) : nullptr;
    out.text = record && record->textWindow ? record->textWindow->GetText() : text;
    out.document = document;
    out.section = section;
    out.page = page;
    return true;
  }
  std::string text;
};

}  // namespace orvx::testing_support
