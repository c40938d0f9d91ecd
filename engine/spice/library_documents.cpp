/*
 * Answers questions about open documents and binary libraries through a replaceable object. Until
 * a layer registers its own, LibraryDocuments hands out a built-in instance of the base class,
 * whose defaults report or refuse what needs a document layer. The model check is registered
 * separately and reached through CheckFileModels. Saving a modified library goes through whichever
 * object is current, so its outcome depends on what was registered.
 */
#include "engine/spice/library_documents.h"

#include <atomic>
#include <cstring>
#include <fstream>

#include "core/folders/folders.h"
#include "core/report/report_message.h"
#include "core/services/services.h"
#include "core/str/str.h"

namespace orvx {

namespace {

constexpr int kResultReported = 15055;
constexpr int kMsgSaveLibraryDocument = 10879;
constexpr unsigned kStyleOkCancelQuestion = 33;
constexpr int kIdCancel = 2;

ILibraryDocuments g_headless;
std::atomic<ILibraryDocuments*> g_documents{nullptr};

bool HasExtension(const std::string& path, const char* extension) {
  const auto dot = path.rfind('.');
  const auto slash = path.find_last_of("/\\");
  // A dot before the last slash belongs to a folder name, so /lib.v2/models has no extension.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
  return str_equal_nocase(std::string_view(path).substr(dot + 1), extension);
}

}  // namespace

bool ILibraryDocuments::IsCircuitDocument(const std::string& path) {
  // Only the document layer can read a circuit file; without it a .CIR or
  // .MAC library is plain SPICE text.
  return Services::DocumentFiles().IsCircuitFile(path, nullptr) == 1 &&
         (HasExtension(path, "CIR") || HasExtension(path, "MAC"));
}

int ILibraryDocuments::CircuitTextPages(CThread* context, const std::string& path, int,
                                        std::vector<LibraryPage>&) {
  ReportMessage(context, 0, "EF", 15022, "%s", path.c_str());
  return kResultReported;
}

int ILibraryDocuments::Save(const std::string&) { return kResultReported; }

bool ILibraryDocuments::IsBinaryModelLibrary(const std::string& path) {
  // A pipe would hold the open until someone writes to it.
  if (!HasExtension(path, "LBR") || RegularFileError(path) != 0) return false;
  std::ifstream in(path, std::ios::binary);
  char head[8] = {};
  in.read(head, sizeof head);
  // The count of bytes read keeps a short file's string at its real length, which the header test
  // checks before indexing.
  return IsBinaryLibraryHeader(std::string(head, static_cast<std::size_t>(in.gcount())));
}

int ILibraryDocuments::ReadBinaryLibrary(CThread* context, const std::string& path,
                                         std::vector<BinaryLibraryModel>& out) {
  out.clear();
  ReportMessage(context, 0, "EF", kResultReported, "Binary model libraries are read by the model program: %s",
                path.c_str());
  return kResultReported;
}

ILibraryDocuments& LibraryDocuments() {
  ILibraryDocuments* registered = g_documents.load(std::memory_order_acquire);
  return registered ? *registered : g_headless;
}

namespace {
std::atomic<FileModelCheck> g_fileModelCheck{nullptr};
}  // namespace
void SetFileModelCheck(FileModelCheck check) { g_fileModelCheck.store(check); }
void ILibraryDocuments::CheckFileModels(CThread* context, const std::string& path) {
  // One load serves both the test and the call, so clearing the check in between cannot lead to a
  // null call.
  if (FileModelCheck check = g_fileModelCheck.load(); check && context) check(*context, path);
}

// The object is not owned, so it must stay alive until another one or null is registered. The
// release store pairs with the acquire load in LibraryDocuments, making the object's construction
// visible to other threads.
void SetLibraryDocuments(ILibraryDocuments* documents) {
  g_documents.store(documents, std::memory_order_release);
}

bool IsBinaryLibraryHeader(const std::string& bytes) {
  auto u32 = [&](std::size_t at) {
    std::uint32_t v = 0;
    // Builds the value from the highest byte down: bytes 01 00 06 00 give 0x60001.
    for (int i = 3; i >= 0; --i)
      v = (v << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return v;
  };
  if (bytes.size() >= 8 && std::memcmp(bytes.data(), "LBR", 3) == 0) {
    const std::uint32_t version = u32(4);
    // A tagged file is decided here; an unlisted version does not fall through to the untagged
    // test.
    return version == 0x60001 || version == 0x6000b;
  }
  if (bytes.size() >= 2) {
    const int version = static_cast<unsigned char>(bytes[0]) | (static_cast<unsigned char>(bytes[1]) << 8);
    return version == 4 || version == 5;
  }
  return false;
}

int SaveModifiedLibraryDocument(CThread* context, const std::string& path) {
  ILibraryDocuments& documents = LibraryDocuments();
  if (!documents.IsOpen(path) || documents.IsContextDocument(context, path) || !documents.IsModified(path))
    return 0;
  if (!documents.DemonstrationRunning()) {
    const int answer = ReportMessage(context, kReportNeverDiverted, "SE", kStyleOkCancelQuestion,
                                     kMsgSaveLibraryDocument, path);
    // Cancel alone stops before saving, and its non-zero code makes GenerateLibraryIndex give up
    // the build; any other answer goes on to save.
    if (answer == kIdCancel) return kResultReported;
  }
  return documents.Save(path);
}

}  // namespace orvx
