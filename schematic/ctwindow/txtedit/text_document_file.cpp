/*
 * Moves a text document between the editor and its disk file. Saving composes the complete file in
 * memory first, then hands a writer callback to the file-replacing helper; reloading opens the
 * file and passes the stream to the loader that fills the editor and the target. Path-related
 * failures are shown to the user here and come back as one code meaning that the report is done.
 */
#include "schematic/ctwindow/txtedit/text_document_file.h"

#include <cerrno>
#include <cstdio>

#include "core/errors/error_texts.h"
#include "core/errors/result_codes.h"
#include "core/files/file_system.h"
#include "core/files/replace_file.h"
#include "core/files/text_file.h"
#include "core/lists/doc_list.h"
#include "core/report/report_message.h"
#include "schematic/ctwindow/txtedit/text_buffer.h"

namespace orvx {
namespace {

constexpr int kErrShortWrite = 15008;

// Returning kErrAlreadyReported in place of the real code keeps a caller from reporting the same
// failure twice.
int ReportForPath(const std::string& path, int code) {
  ReportMessage(nullptr, 1, "fE", path.c_str(), code);
  return kErrAlreadyReported;
}

}  // namespace

int SaveText(const std::string& path, const TextBuffer& editor, const TextDisplaySettings& settings,
             bool trailerFlag, int spiceType, std::int64_t* fileTime) {
  std::string bytes;
  try {
    // Composing before the file is touched means that running out of memory leaves the old file as
    // it was.
    bytes = ComposeTextFile(editor.Text(), settings, trailerFlag, spiceType);
  } catch (const std::bad_alloc&) {
    return kErrOutOfMemory;
  }
  CTextFile file;
  file.quietOutput = 1;  // the temporary name is no source of the program's texts
  const int rc = ReplaceFileWith(
      path, file,
      [&] {
        if (std::fwrite(bytes.data(), 1, bytes.size(), file.file) != bytes.size()) return kErrShortWrite;
        return file.status;
      },
      "wb");
  if (rc != 0) return ReportForPath(path, rc);
  // The time is read after the replacement, so it belongs to the new file, and a failed save
  // leaves the caller's value alone.
  if (fileTime) *fileTime = FileModTime(path.c_str());
  return 0;
}

int ReloadText(const std::string& path, CDoc* document, TextBuffer& editor, TextLoadTarget& target,
               std::int64_t* fileTime) {
  if (document) document->ClearUndo();
  // Binary mode keeps CR LF pairs as they are on disk; text mode on Windows would drop the CRs
  // that mark line ends.
  std::FILE* stream = std::fopen(path.c_str(), "rb");
  if (!stream) return ReportForPath(path, FileErrorCode(errno));
  if (fileTime) *fileTime = FileModTime(path.c_str());
  const int rc = LoadTextFile(editor, stream, FileLength(stream), path.c_str(), nullptr, target);
  std::fclose(stream);
  return rc;
}

}  // namespace orvx
