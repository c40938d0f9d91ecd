// What the model-library code asks of the layers above it: the documents a
// user has open (their unsaved text, the text pages of circuit documents,
// saving them), the model program's binary libraries, the model sanity
// check, and the status bar shown while an index is built. The document and
// window layers register the real answers; the headless default has no open
// documents, no binary-library reader and no status bar.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvx {

class CThread;

// One enabled Text page of a node-bearing section of a circuit document.
struct LibraryPage {
  std::int32_t section = 0;
  std::int32_t page = 0;
  std::string text;  // lines ending in CR LF
};

// One model of a binary model library: parameter values in the type's
// parameter order (LEVEL first), 1.232343e18 for a value not given.
struct BinaryLibraryModel {
  std::string name;
  int modelType = -1;
  std::vector<double> values;
  std::string comment;
};

class ILibraryDocuments {
 public:
  virtual ~ILibraryDocuments() = default;

  // Open documents (paths compared without regard to case).
  virtual bool IsOpen(const std::string& /*path*/) { return false; }
  virtual bool IsModified(const std::string& /*path*/) { return false; }
  // The whole text of an open plain text document.
  virtual std::optional<std::string> Text(const std::string& /*path*/) { return std::nullopt; }
  // Whether the file is a circuit document: open as one, or a file the
  // circuit-file reader takes. A plain SPICE text file is not.
  virtual bool IsCircuitDocument(const std::string& path);
  // The enabled Text pages of the node-bearing sections of a circuit
  // document (section -1: every section), opened hidden when it is not open.
  // 0, or a code after a report.
  virtual int CircuitTextPages(CThread* context, const std::string& path, int section,
                               std::vector<LibraryPage>& out);
  // Reads and clears the changed mark that every real change of a circuit
  // or text document sets.
  virtual bool TakeChangedMark(const std::string& /*path*/) { return false; }
  // A Text page of the section holds a condition that is not a plain number.
  virtual bool HasExpressionConditions(const std::string& /*path*/, int /*section*/) { return false; }
  // The current circuit document or the document of the context.
  virtual bool IsContextDocument(CThread* /*context*/, const std::string& /*path*/) { return false; }
  // Saves the open document. 0 or a code (reported).
  virtual int Save(const std::string& path);
  // A demonstration is playing (questions are then answered OK).
  virtual bool DemonstrationRunning() { return false; }
  // Marks the context's circuit document modified.
  virtual void MarkCircuitModified(CThread* /*context*/) {}

  // The model program: whether the file has a binary model-library header,
  // and its models. The default tells the header and reads no models.
  virtual bool IsBinaryModelLibrary(const std::string& path);
  virtual int ReadBinaryLibrary(CThread* context, const std::string& path,
                                std::vector<BinaryLibraryModel>& out);

  // The model sanity check of one library file: the registered check.
  virtual void CheckFileModels(CThread* context, const std::string& path);

  // The main window's status bar.
  virtual bool StatusBarShown() { return true; }
  virtual void ShowStatusBar(bool /*show*/) {}
};

ILibraryDocuments& LibraryDocuments();
// Non-owning; null restores the headless default.
void SetLibraryDocuments(ILibraryDocuments* documents);
// The check CheckFileModels runs (the shell's limits check); null: none.
using FileModelCheck = void (*)(CThread& context, const std::string& path);
void SetFileModelCheck(FileModelCheck check);

// Whether the first bytes of a file are a binary model-library header: the
// tag "LBR" with version 0x60001 or 0x6000b, or an untagged 16-bit version
// 4 or 5.
bool IsBinaryLibraryHeader(const std::string& firstBytes);

// SaveModifiedLibraryDocument: a file of a chain that is open in another
// document with unsaved changes is saved first, when the user agrees
// (message 10879, OK/Cancel). 0, the save's result, or 15055 on Cancel.
int SaveModifiedLibraryDocument(CThread* context, const std::string& path);

}  // namespace orvx
