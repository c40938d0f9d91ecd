// The document of a SPICE text window (window kind 2): one section "Main"
// with a Text page and an Info page, the marks an edit leaves, saving the
// text with its trailer, and the windowless form in which a text file's
// bytes (deciphered and expanded) are kept as the first page's stored text.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "circuit/bom_settings.h"
#include "circuit/info_page.h"
#include "core/profile/font_faces.h"
#include "core/profile/value_records.h"
#include "engine/context/documents.h"

namespace orvx {

// Flags of OpenTextDocument that the document's own loading reads.
inline constexpr unsigned kOpenTextWindowless = 0x2000;  // no window: stored text only
inline constexpr unsigned kOpenTextNoExpand = 0x100000;  // stored text not expanded
// Document flag of a windowless text document.
inline constexpr int kDocWindowlessText = 0x1;
// Document flag of a text window opened as an analysis's output.
inline constexpr int kDocAnalysisOutput = 0x1000;
// Document flag: the linked analysis document keeps this window's look.
inline constexpr int kDocLinkedAnalysisOutput = 0x4;

class ITextEditDocument;

class CTxtDoc : public CCTDoc {
 public:
  CTxtDoc();
  ~CTxtDoc() override;

  // Section "Main" with page 0 "Text" (type Text) and page 1 "Info" (type
  // Info); the page editors report their edits to the document (its
  // after-edit marks, its writable flag, whole-text undo records) and are
  // synchronised. False when out of memory.
  bool OnNewDocument() override;
  // An analysis output window (kDocAnalysisOutput, with an analysis
  // current) leaves its text font and frame placement to the current plot
  // document for the next output window, as to the linked analysis
  // document with kDocLinkedAnalysisOutput; then the base step.
  void OnCloseDocument() override;

  // After an edit of one of its pages: modified (for regeneration too), the
  // text-changed mark the model-library search reads, and every analysis
  // kind's state file stale.
  void AfterTextEdit();
  // Writes the first page's text with its trailer through a temporary file;
  // not modified afterwards on success. 0 or 15055 (reported).
  int SaveText(const std::string& path);
  // A "Text change" record's step on its page's editor (forwards or back
  // as the record stands); a record with nothing to take back beeps.
  int UndoTextEdit(CTUndoRecord& record, CTxtEdit* editor, int undo) override;
  // Length of the text of a page's editor (0 without one).
  std::int64_t GetPageTextLength(int section, int page) const;

  // The windowless load: the file's bytes, a protected file deciphered
  // with the document's password, expanded unless kOpenTextNoExpand, become
  // the stored text of the first page (owned). 0 or the reader's code.
  int LoadStoredText(const std::string& path, unsigned openFlags);
  // The first page's stored text (null when none).
  const char* StoredText() const;

  // Whether the file can be written; an unwritable one makes every text
  // page editor read-only.
  void SetWritable(bool canWrite);

  std::int32_t trailerFlag = 0;
  std::int32_t textChanged = 0;
  std::int32_t writable = 1;
  std::int32_t beingOpened = 0;
  std::string password;
  CDoc* analysisDocument = nullptr;  // set by the analysis side
  CCTDoc* ownerDocument = nullptr;   // the circuit a windowless text was read for
  // The bill-of-materials layout of the text's parts (a text file keeps none).
  BomSettings bom;
  // What the Info page shows; starts from the text documents' defaults.
  InfoPageFlags infoPageFlags = TextInfoPageDefaults();
  // What new graphic objects of the text start from (Edit > Default
  // Properties...); a text file has no place for them.
  GraphicStyle objectPen{0, 0xF000000, 1, 0, 10};
  FontDesc objectFont{};
  std::int32_t applyBorderToText = 0, applyFillToText = 0;

 private:
  class EditorLink;
  std::unique_ptr<EditorLink> editorLink_;
};

}  // namespace orvx
