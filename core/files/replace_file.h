// Writing a file so that a crash or a full disk never leaves it half written:
// the text goes to a new file in the same folder, which then replaces the old
// one in a single rename. A link planted at the target's name is replaced,
// never followed.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

namespace orvx {

class CTextFile;

// Opens file for writing (in openMode, a text stream by default) on a fresh
// temporary file beside path (private to the user), lets write fill it
// (returning 0 or a result code), closes it and renames it over path. On any
// failure the temporary file is removed, path is untouched and the code is
// returned (15950 plus the error number for file-system failures). With a
// backup name the old file is kept under it (an older backup removed first)
// and the new file takes over its mode. A new file is private to the user,
// unless it is a program output meant for others to read as well
// (publicOutput: the ordinary mode the umask leaves, as a run's output).
int ReplaceFileWith(const std::string& path, CTextFile& file, const std::function<int()>& write,
                    const char* openMode = "wtc+", const std::string* backup = nullptr,
                    bool publicOutput = false);

// A file written over a longer span (a run's output, a batch report): the
// bytes go to a temporary file beside the target from the start, and the
// target changes only when the writer commits, so a writer killed half way
// leaves the previous file whole. A target that exists and is not a regular
// file (a device such as /dev/null, a pipe) is written in place; a folder,
// or a file the user may not write, is refused. The new file takes the old
// one's mode, or the ordinary mode the umask leaves.
struct PendingFile {
  std::string target;
  std::string temporary;  // empty while the target is written in place
  std::FILE* stream = nullptr;
};
// Opens pending on a temporary beside path as a binary stream: 0, or the
// code of the failure (15950 plus the error number).
int OpenPendingFile(const std::string& path, PendingFile& pending);
// Opens file (in openMode) on a temporary beside path; pending keeps the
// names. 0, or the failure's code.
int OpenPendingTextFile(const std::string& path, CTextFile& file, PendingFile& pending,
                        const char* openMode = "wtc+");
// Closes the stream (or file) and renames the temporary over the target: 0,
// or the first write, close or rename failure, the target then untouched.
int CommitPendingFile(PendingFile& pending);
int CommitPendingTextFile(CTextFile& file, PendingFile& pending);
// Closes the stream and removes the temporary: the target stays as it was.
void DiscardPendingFile(PendingFile& pending);

// Opens a scratch file of a fixed name for writing, fresh: what a killed
// run left there (a file or a link) is removed, never written through, and
// the new file is made exclusively. Null with *code set on failure.
std::FILE* OpenFreshScratchFile(const std::string& path, int* code);

// Removes, on any signal that ends the process (SIGHUP, SIGINT, SIGQUIT,
// SIGTERM, SIGUSR1, SIGPIPE, SIGALRM and the others whose default is to
// end it), the temporaries the writers above hold open, then ends the
// process by the signal: the files they were to replace stay as they were
// and nothing is left beside them.
void InstallTemporaryCleanup();

// Failures of the writers above since start-up: a batch compares the count
// around a run to count a run whose files were not written.
int FileWriteFailureCount();
// Counts a write failure of a writer that does not go through the above.
void NoteFileWriteFailure();

}  // namespace orvx
