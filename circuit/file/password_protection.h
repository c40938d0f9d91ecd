// Password-protected circuit files and protected subcircuit blocks of SPICE
// texts.
//
// The content is enciphered with an authenticated cipher under the program
// key (a setting, CircuitEnvironment::protectionKey), because macro loads and
// the netlist reader must read protected content without the user's password.
// Protection therefore hides the text from casual reading; it is not secrecy
// against someone who has the program key. The password is checked against a
// salted, slow verifier stored beside the cipher text (never the password or
// a fast hash of it), so a wrong password is told from the right one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

#include "core/commands/command_ids.h"
#include "core/source_names/source_names.h"

namespace orvx {

class CCirDoc;
class CCirThread;
struct CircuitPage;

// ---- File frame
inline constexpr std::int32_t kProtectedFileVersion = 0x10000;  // 1.0
inline constexpr std::size_t kProtectedHeaderSize = 24;
// ---- Passwords: at most 19 characters (entry fields limit 20 with the NUL).
inline constexpr int kPasswordMaxLength = 19;
inline constexpr int kPasswordEntryLimit = 20;
inline constexpr int kPasswordPromptTemplate = 261;
inline constexpr int kPasswordDialogTemplate = 262;
inline constexpr int kPasswordFieldId = 116;
inline constexpr int kPasswordConfirmId = 118;
inline constexpr int kPasswordConfirmLabelId = 1129;
// ---- Block frame
inline constexpr char kEncryptedStart[] = "$ENCRYPTED_START";
inline constexpr char kEncryptedEnd[] = "$ENCRYPTED_END";
inline constexpr std::size_t kCipherLineLength = 80;
// ---- Messages and codes
inline constexpr int kMsgNoSubcircuitBody = 258;
inline constexpr int kMsgBlocksEnciphered = 259;
inline constexpr int kMsgPasswordsDiffer = 263;
inline constexpr int kErrNestedEncryptedBlock = 13506;
inline constexpr int kErrProtectedUnreadable = 13509;

// True when the bytes begin with the protected-file header (tag "CRP\0" and
// the program name; the version is not checked).
bool IsProtectedFileHeader(const char* bytes, std::size_t size);
// The 24-byte header.
std::string ProtectedFileHeader();
// IsEncryptedCircuitFile (core/files) over an open stream; the position is kept.
bool IsEncryptedFileByPath(const char* path);

// ---- Cipher routines
// The enciphered form of plain bytes (the file body after the header, or a
// block before it is made line-safe); empty when the password is empty or
// the cipher failed.
std::string EncipherBytes(std::string_view plain, std::string_view password);
// Deciphers bytes made by EncipherBytes. The content is always deciphered
// when it is intact; *accepted tells whether the password (null: none)
// matched, and an accepted password is kept in holder. 0, or 13509 when the
// bytes are damaged or were made under another key.
int DecipherFileBuffer(std::string_view bytes, const char* password, ScrambledText* holder,
                       std::string* plain, bool* accepted);
// A block's cipher text in line-safe characters (letters, digits, "-", "_"),
// or empty.
std::string EncipherTextBlock(std::string_view text, std::string_view password);
// The plain text of a block (blanks and line ends in it are ignored). With a
// password it must match (13509 otherwise); without one the block is read
// all the same. 0 or a code.
int DecipherTextBlock(std::string_view block, const char* password, std::string* plain);

// The text editor's load of a protected file (buffer: the whole file, size
// in and out): asks for the password when a file name is given, deciphers
// in place, and without an accepted password marks the document locked and
// gives 15055 (prompt cancelled) or 13509. 0 otherwise.
int DecryptFileBuffer(const char* fileName, CCirDoc* document, ScrambledText* holder, char* buffer,
                      std::int64_t* size);
// Makes this cipher the program's protected-file service (text files and
// text documents read protected files through it).
void InstallProtectedFileCipher();

// ---- Files
// Asks for the password of a file (the text-entry dialog, template 261,
// caption "Password: %s" with the name without its folder, limit 20): 1 OK
// (the typed text, possibly empty, in *password), 2 Cancel.
int PromptFilePassword(const char* fileName, std::string* password);
// Replaces the plain file at path by its protected form, through a temporary
// file and one rename (a failure leaves the plain file as it was). 0 or a
// code; failures are reported naming the file.
int EncryptFileOnDisk(const char* path, std::string_view password);
// Saves the circuit document to its own path and replaces the file by its
// protected form; the password is kept in the document. On a failure
// nothing is claimed: the code is returned (reported) and the caller keeps
// the document open.
int ProtectCircuitDocument(CCirDoc* document, std::string_view password);

// ---- Text blocks
// True when the text holds a "$ENCRYPTED_START" line while a .SUBCKT is open.
bool HasEncipheredSubcircuitBlock(std::string_view text);
// Each subcircuit body (lines between .SUBCKT and .ENDS, nested headers and
// ends kept plain) becomes an enciphered block. 0 with *blocks made, or 1
// when a body already holds a block (nothing changed).
int EncryptSubcircuitBodies(std::string_view text, std::string_view password, std::string* out, int* blocks);
// Every block back to its plain text. 0, 13506 for a nested start line, or
// the deciphering code (nothing changed).
int DecryptMarkedBlocks(std::string_view text, const char* password, std::string* out);
// The password command's work on one text page: decrypts its blocks when it
// holds one inside a subcircuit (a deciphering error is reported with path),
// else enciphers its subcircuit bodies (messages 259 with the count or 258).
// 0 (also for message 258), kTextPasswordStopped when a body already holds a
// block (nothing changed), or a code.
inline constexpr int kTextPasswordStopped = -1;
int ApplyTextPagePassword(CircuitPage& page, const std::string& path, std::string_view password,
                          bool* decrypted);
// The password command on a SPICE text document's text page: decrypts when
// the page holds a block inside a subcircuit, else encrypts (messages 259
// with the count or 258); the password is kept in the document. Result code.
int ApplyTextPassword(CCirDoc* document, std::string_view password, bool* decrypted);

// The password dialog (template 262): the password field (116) and its
// confirmation (118, hidden with its label 1129 in decrypt mode), each of at
// most 19 characters; caption "Decript File %s" or "Encript File %s" with
// the document's path. The window layer shows it; headless: cancelled.
struct CFilePassword {
  bool decrypt = false;
  std::string caption;
  std::string password, confirmation;
};
using FilePasswordDialogRunner = std::function<int(CFilePassword&)>;  // 1 OK, 2 Cancel
void SetFilePasswordDialogRunner(FilePasswordDialogRunner runner);
// Shows the dialog until it is cancelled (false) or confirmed: in decrypt
// mode, or when both entries are equal (exactly: a case slip in one entry
// would lock the user out), the first entry is the password; otherwise
// message 263 and the dialog again.
bool RunFilePasswordDialog(CCirDoc* document, bool decrypt, std::string* password);
// The same for a document known by its path (the caption's name).
bool RunFilePasswordDialog(const std::string& path, bool decrypt, std::string* password);
// The password command on a document: a SPICE text document's blocks (see
// ApplyTextPassword), or a circuit document saved and replaced by its
// protected form; *closeDocument tells the view to close a protected
// circuit. 0 also when nothing was done.
int OnFilePassword(CCirDoc* document, bool* closeDocument);
// The name an untitled circuit is saved under before it is protected: true
// with the chosen path. The window layer shows the save dialog; headless:
// cancelled, and the document is left as it was.
using ProtectSaveNamePrompt = std::function<bool(CCirDoc&, std::string* path)>;
void SetProtectSaveNamePrompt(ProtectSaveNamePrompt prompt);

// One macro instance's own lock (its mark or its file read without the
// password); the top level (index 1) never is. IsMacroChainFlagged also
// tests the instances enclosing it.
bool IsMacroInstanceLocked(const CCirThread& circuit, int instance);

// Whether the password command is available (not while the program is busy,
// a modeless tool dialog is current or a live run is shown).
bool IsFilePasswordEnabled(bool busy, bool modelessToolCurrent, bool dynamicRunShown);

}  // namespace orvx
