// Protected circuit files (the header, the password prompt and what a wrong,
// missing or cancelled password gives) and protected subcircuit blocks.
#include "circuit/file/password_protection.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "circuit/circuit_services.h"
#include "circuit/file/circuit_file.h"
#include "circuit/file/old_save.h"
#include "circuit/tests/circuit_fixture.h"
#include "core/services/test_doubles.h"
#include "core/tests/file_test_util.h"
#include "core/utilities/small_dialogs.h"

namespace orvx {
namespace {

using testing_support::CircuitTest;
using testing_support::DocPtr;

// Gives each test a folder of its own and a password prompt that answers from answer_. A null
// answer_ is a cancelled prompt, an empty string is an empty entry. prompts_ and promptedName_
// show whether and for which file a password was asked.
class ProtectedFileTest : public CircuitTest {
 protected:
  void SetUp() override {
    dir_ = orvx::testing::MakePrivateFolder("orvx_protect").string();
    Services::SetReportHost(&host_);
    host_.mainWindow = true;
    CircuitServices::Environment().promptFilePassword = [this](const char* name, std::string* password) {
      ++prompts_;
      promptedName_ = name;
      if (!answer_) return 2;
      *password = answer_;
      return 1;
    };
  }
  // The error code overload is used so that a failed clean-up does not throw out of TearDown.
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
    CircuitTest::TearDown();
  }
  // Binary mode keeps the zero bytes of the header and the line ends as they are on disk.
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // A saved, protected circuit with one grid text.
  std::string MakeProtected(const char* password) {
    const std::string path = dir_ + "/amp.cir";
    DocPtr doc(NewCircuitDocument());
    doc->pathName = path;
    GridTextItem* text = doc->circuit.NewGridText();
    text->x = text->y = 80;
    text->block.text = str_dup("secret words");
    // Protecting also saves to pathName. The document ends with this function, so tests start from
    // the file alone.
    EXPECT_EQ(ProtectCircuitDocument(doc.get(), password), 0);
    return path;
  }
  // The result owns the document and is null when opening failed; the reason is in rc.
  DocPtr Open(const std::string& path, std::uint32_t flags, int* rc) {
    return DocPtr(OpenCircuitDocument(path.c_str(), flags, rc));
  }

  std::string dir_;
  doubles::RecordingReportHost host_;
  const char* answer_ = nullptr;
  int prompts_ = 0;
  std::string promptedName_;
};

TEST_F(ProtectedFileTest, FileIsTheTaggedHeaderThenCipherText) {
  const std::string bytes = Read(MakeProtected("pw"));
  ASSERT_GT(bytes.size(), kProtectedHeaderSize);
  // The length is given because the header has zero bytes, at which a plain C string would end: 8
  // bytes of tag and numbers, then the name filled up to 16.
  const std::string header("CRP\0\0\0\1\0Orvane\0\0\0\0\0\0\0\0\0\0", 24);
  EXPECT_EQ(bytes.substr(0, 24), header);
  EXPECT_EQ(bytes.find("secret words"), std::string::npos);
  EXPECT_TRUE(IsEncryptedFileByPath((dir_ + "/amp.cir").c_str()));
  int pf = 0;
  // A protected file still counts as a circuit file, and the second result tells that it is
  // protected.
  EXPECT_TRUE(IsCircuitFile((dir_ + "/amp.cir").c_str(), &pf));
  EXPECT_EQ(pf, 1);
  // An open document of that path is not looked at on disk.
  DocPtr open(NewCircuitDocument());
  open->pathName = dir_ + "/amp.cir";
  DocListAdd(&GetOpenDocumentList(), open.get());
  // The same path gave true a moment ago; being in the list of open documents changes the answer.
  EXPECT_FALSE(IsEncryptedFileByPath(open->pathName.c_str()));
  // The list holds a plain pointer, so the document must leave it before open is destroyed.
  DocListRemove(&GetOpenDocumentList(), open.get());
  // "CRP" without the rest of the header is an ordinary text of no known version.
  const std::string fake = dir_ + "/fake.cir";
  // The temporary stream closes at the end of the statement, so the file is complete before it is
  // tested.
  std::ofstream(fake, std::ios::binary) << "CRP\r\nOrvane\r\n";
  EXPECT_FALSE(IsEncryptedFileByPath(fake.c_str()));
  int rc = -1;
  EXPECT_FALSE(Open(fake, kOpenQuiet, &rc));
  EXPECT_EQ(rc, kErrUnknownVersion);
  // The file is not taken for a protected one, so no password may be asked for.
  EXPECT_EQ(prompts_, 0);
}

TEST_F(ProtectedFileTest, OpeningAsksForThePasswordAndKeepsTheFileProtected) {
  const std::string path = MakeProtected("Open Sesame");
  answer_ = "Open Sesame";
  int rc = -1;
  DocPtr doc = Open(path, 0, &rc);
  ASSERT_EQ(rc, 0);
  EXPECT_EQ(prompts_, 1);
  // The prompt gets the file name without its folder.
  EXPECT_EQ(promptedName_, "amp.cir");
  EXPECT_FALSE(doc->locked);
  auto* text = static_cast<GridTextItem*>(doc->circuit.gridTexts.head);
  ASSERT_TRUE(text);
  EXPECT_STREQ(text->block.text, "secret words");
  // The password stays with the document, and the saves below use it without asking again.
  EXPECT_EQ(doc->password.Reveal(), "Open Sesame");
  // Saving again writes the protected form, never the plain text.
  ASSERT_EQ(SaveCircuitFileCurrent(doc.get(), path.c_str(), 0), 0);
  const std::string bytes = Read(path);
  // Four bytes are compared, as the zero after CRP is part of the mark; the fake file above has a
  // line end there.
  EXPECT_EQ(bytes.compare(0, 4, std::string("CRP\0", 4)), 0);
  EXPECT_EQ(bytes.find("secret words"), std::string::npos);
  prompts_ = 0;
  DocPtr again = Open(path, 0, &rc);
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(prompts_, 1);
  // So do copies saved for older releases, in either layout.
  for (std::uint32_t version : {0x90000u, 0x50003u}) {
    const std::string old = dir_ + "/old" + std::to_string(version) + ".cir";
    // again was opened with the password and carries it, so the older versions are written
    // protected too.
    ASSERT_EQ(SaveCircuitInOlderVersion(again.get(), old, version), 0) << version;
    const std::string written = Read(old);
    EXPECT_EQ(written.compare(0, 4, std::string("CRP\0", 4)), 0) << version;
    EXPECT_EQ(written.find("secret words"), std::string::npos) << version;
    prompts_ = 0;
    DocPtr copy = Open(old, 0, &rc);
    ASSERT_EQ(rc, 0) << version;
    EXPECT_EQ(prompts_, 1);
    ASSERT_TRUE(copy->circuit.gridTexts.head);
    EXPECT_STREQ(static_cast<GridTextItem*>(copy->circuit.gridTexts.head)->block.text, "secret words");
  }
}

TEST_F(ProtectedFileTest, RefusedPasswordsLockTheDocument) {
  const std::string path = MakeProtected("right");
  // prompts and messages are the counts expected for one opening, so a case shows both whether the
  // user was asked and whether he was told.
  const struct {
    const char* answer;
    std::uint32_t flags;
    int prompts;
    std::size_t messages;
  } cases[] = {
      {"wrong", 0, 1, 1},  // 13509 reported
      {"", 0, 1, 1},       // an empty entry is a wrong password
      {"RIGHT", 0, 1, 1},  // letter case counts
      {nullptr, 0, 1, 0},  // cancelled: 15055, nothing more said
      {"right", kOpenRefuseProtected, 0, 1},
  };
  // Both counters start afresh in each round, since the host and the prompt live through the whole
  // test.
  for (const auto& c : cases) {
    answer_ = c.answer;
    prompts_ = 0;
    host_.dialogs.clear();
    int rc = -1;
    DocPtr doc = Open(path, c.flags, &rc);
    EXPECT_FALSE(doc) << (c.answer ? c.answer : "(cancel)");
    // Without kOpenQuiet the five cases end in the same code, which tells the caller to say
    // nothing more. The wrong password, the cancel and the refusal differ in the counts below.
    EXPECT_EQ(rc, kErrAlreadyReported);
    EXPECT_EQ(prompts_, c.prompts);
    EXPECT_EQ(host_.dialogs.size(), c.messages) << (c.answer ? c.answer : "(cancel)");
  }
  // Quiet loads give the codes themselves.
  answer_ = "wrong";
  int rc = -1;
  EXPECT_FALSE(Open(path, kOpenQuiet, &rc));
  EXPECT_EQ(rc, kErrProtectedUnreadable);
  answer_ = nullptr;
  EXPECT_FALSE(Open(path, kOpenQuiet, &rc));
  // A cancel gives this code even in a quiet load, so a caller can tell it from a wrong password.
  EXPECT_EQ(rc, kErrAlreadyReported);
}

TEST_F(ProtectedFileTest, HiddenMacroLoadNeedsNoPasswordAndIsLocked) {
  const std::string path = MakeProtected("pw");
  answer_ = "pw";
  int rc = -1;
  DocPtr doc = Open(path, kOpenHidden | kOpenQuiet, &rc);
  ASSERT_EQ(rc, 0);
  EXPECT_EQ(prompts_, 0);
  EXPECT_TRUE(doc->locked);
  // No password was entered, so none is kept with the document; the text is loaded all the same.
  EXPECT_EQ(doc->password.length(), 0u);
  ASSERT_TRUE(doc->circuit.gridTexts.head);
  // Loading marks the source name as protected. The macro instance test below gives an instance
  // this same kind of source index.
  EXPECT_EQ(GetSourceFlag(AddSourceName(path.c_str())), 1);
}

TEST_F(ProtectedFileTest, DamagedCipherTextIsRefused) {
  const std::string path = MakeProtected("pw");
  std::string bytes = Read(path);
  // Flips one bit near the end. The header and the password are right, so the refusal must come
  // from the damaged data.
  bytes[bytes.size() - 3] ^= 0x40;
  std::ofstream(path, std::ios::binary) << bytes;
  answer_ = "pw";
  int rc = -1;
  EXPECT_FALSE(Open(path, kOpenQuiet, &rc));
  EXPECT_EQ(rc, kErrProtectedUnreadable);
}

TEST(ProtectedBlocks, SubcircuitBodiesBecomeBlocksAndComeBack) {
  const std::string text =
      "* title\r\n.SUBCKT A 1 2\r\nR1 1 2 1k\r\nC1 1 0 1n\r\n.ENDS\r\nR9 1 0 1\r\n"
      ".subckt B 3 4\r\n" +
      std::string(200, 'x') + "\r\n.ends B\r\n";
  std::string out;
  int blocks = 0;
  // Two bodies are replaced. The line R9 between the subcircuits lies in neither and stays
  // readable, as do the .SUBCKT and .ENDS lines.
  ASSERT_EQ(EncryptSubcircuitBodies(text, "pw", &out, &blocks), 0);
  EXPECT_EQ(blocks, 2);
  EXPECT_EQ(out.find("R1 1 2"), std::string::npos);
  EXPECT_NE(out.find(".SUBCKT A 1 2\r\n$ENCRYPTED_START\r\n"), std::string::npos);
  EXPECT_NE(out.find("$ENCRYPTED_END\r\n.ENDS\r\nR9 1 0 1\r\n"), std::string::npos);
  std::istringstream lines(out);
  int cipherLines = 0;
  for (std::string line; std::getline(lines, line);) {
    // getline stops at the line feed, so the carriage return is taken off before the length is
    // measured.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    EXPECT_LE(line.size(), kCipherLineLength);
    // The markers hold a $ and the netlist lines spaces or dots, so the count takes in lines made
    // purely of the cipher alphabet.
    if (line.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_") ==
        std::string::npos)
      ++cipherLines;
  }
  EXPECT_GT(cipherLines, 3);  // the long body spans several lines
  EXPECT_TRUE(HasEncipheredSubcircuitBlock(out));
  EXPECT_FALSE(HasEncipheredSubcircuitBlock(text));

  std::string back;
  ASSERT_EQ(DecryptMarkedBlocks(out, "pw", &back), 0);
  // The round trip must give the text byte for byte, line ends and the mixed case of the keywords
  // included.
  EXPECT_EQ(back, text);
  // The case of the password counts here as it does for files.
  EXPECT_EQ(DecryptMarkedBlocks(out, "PW", &back), kErrProtectedUnreadable);
  // The netlist reader's way: no password.
  EXPECT_EQ(DecryptMarkedBlocks(out, nullptr, &back), 0);
  EXPECT_EQ(back, text);

  // A body that already holds a block stops the command, changing nothing.
  out = "keep";
  // A result of 1 stands for a body that is already enciphered. out was set beforehand to show
  // that it is not touched.
  EXPECT_EQ(EncryptSubcircuitBodies(".SUBCKT A\r\n$ENCRYPTED_START\r\nxx\r\n$ENCRYPTED_END\r\n.ENDS\r\n",
                                    "pw", &out, &blocks),
            1);
  EXPECT_EQ(out, "keep");
  // A second start before the end marker has an error of its own, apart from unreadable data.
  EXPECT_EQ(DecryptMarkedBlocks("$ENCRYPTED_START\r\nab\r\n$ENCRYPTED_START\r\n", "pw", &back),
            kErrNestedEncryptedBlock);
  // The * is not in the cipher alphabet, so the block is refused.
  EXPECT_EQ(DecryptMarkedBlocks("$ENCRYPTED_START\r\nab*cd\r\n$ENCRYPTED_END\r\n", "pw", &back),
            kErrProtectedUnreadable);
}

TEST(ProtectedBlocks, TextDocumentCommandReportsWhatItDid) {
  // This test does not use the fixture, so these two guards put back the services it replaces.
  ScopedCircuitServicesReset reset;
  ScopedServicesReset services;
  doubles::RecordingReportHost host;
  host.mainWindow = true;
  Services::SetReportHost(&host);
  testing_support::DocPtr doc(NewSpiceTextDocument());
  CircuitPage* page = doc->circuit.GetPage(0, doc->circuit.FindTextPage(0));
  ASSERT_TRUE(page);
  ASSERT_EQ(CCirThread::SetPageText(*page, "R1 1 0 1\r\n"), 0);
  // Starts as true, so the false below must have been written by the call.
  bool decrypted = true;
  ASSERT_EQ(ApplyTextPassword(doc.get(), "pw", &decrypted), 0);
  EXPECT_FALSE(decrypted);
  ASSERT_EQ(host.dialogs.size(), 1u);
  // With no subcircuit in the text there is nothing to encipher; the user is told so and the text
  // stays as it was.
  EXPECT_NE(host.dialogs[0].text.find("No subcircuit body"), std::string::npos) << host.dialogs[0].text;
  EXPECT_EQ(CCirThread::GetPageText(*page), "R1 1 0 1\r\n");

  host.dialogs.clear();
  ASSERT_EQ(CCirThread::SetPageText(
                *page, ".SUBCKT A 1\r\nR1 1 0 1\r\n.ENDS\r\n.SUBCKT B 1\r\nR2 1 0 1\r\n.ENDS\r\n"),
            0);
  ASSERT_EQ(ApplyTextPassword(doc.get(), "pw", &decrypted), 0);
  ASSERT_EQ(host.dialogs.size(), 1u);
  EXPECT_NE(host.dialogs[0].text.find("2 subcircuit"), std::string::npos) << host.dialogs[0].text;
  EXPECT_TRUE(HasEncipheredSubcircuitBlock(CCirThread::GetPageText(*page)));
  // The same command offers decryption now.
  ASSERT_EQ(ApplyTextPassword(doc.get(), "pw", &decrypted), 0);
  // The text itself decides the direction: it now holds an enciphered block, so the call that
  // enciphered before turns it back.
  EXPECT_TRUE(decrypted);
  EXPECT_EQ(CCirThread::GetPageText(*page),
            ".SUBCKT A 1\r\nR1 1 0 1\r\n.ENDS\r\n.SUBCKT B 1\r\nR2 1 0 1\r\n.ENDS\r\n");
}

TEST_F(ProtectedFileTest, AnUntitledCircuitIsNamedBeforeItIsProtected) {
  DocPtr doc(NewCircuitDocument());
  // Without a name there is nothing to protect: the document stays as it was.
  std::string chosen;
  // Stands in for the save dialog. An empty chosen is a cancel, and changing the variable later
  // changes the answer, as it is captured by reference.
  SetProtectSaveNamePrompt([&chosen](CCirDoc&, std::string* path) {
    *path = chosen;
    return !chosen.empty();
  });
  EXPECT_NE(ProtectCircuitDocument(doc.get(), "key"), 0);
  EXPECT_TRUE(doc->pathName.empty());
  EXPECT_EQ(doc->password.length(), 0u);
  chosen = dir_ + "/named.cir";
  EXPECT_EQ(ProtectCircuitDocument(doc.get(), "key"), 0);
  EXPECT_EQ(doc->pathName, chosen);
  EXPECT_TRUE(IsEncryptedFileByPath(chosen.c_str()));
  // The callback refers to a local variable, so it must be removed before the test ends.
  SetProtectSaveNamePrompt(nullptr);
}

}  // namespace
}  // namespace orvx

namespace orvx {
namespace {

TEST_F(ProtectedFileTest, PasswordDialogWantsEqualEntriesThenProtects) {
  DocPtr doc(NewCircuitDocument());
  doc->pathName = dir_ + "/p.cir";
  std::vector<std::pair<std::string, std::string>> entries = {{"Secret", "secret"}, {"Secret", "Secret"}};
  std::vector<std::string> captions;
  std::size_t shown = 0;
  // Plays the entries in turn and answers 2, a cancel, once they are used up, so a command that
  // keeps asking still comes to an end.
  SetFilePasswordDialogRunner([&](CFilePassword& dialog) {
    captions.push_back(dialog.caption);
    if (shown >= entries.size()) return 2;
    dialog.password = entries[shown].first;
    dialog.confirmation = entries[shown].second;
    ++shown;
    return 1;
  });
  bool close = false;
  // The first pair differs in case, which gives a message and shows the dialog again. The second
  // pair is equal, protects the file and asks for the window to close.
  ASSERT_EQ(OnFilePassword(doc.get(), &close), 0);
  EXPECT_TRUE(close);
  EXPECT_EQ(shown, 2u);  // the entries differing in case were refused (263)
  ASSERT_EQ(host_.dialogs.size(), 1u);
  EXPECT_NE(host_.dialogs[0].text.find("differ"), std::string::npos);
  EXPECT_EQ(captions[0], "Encript File " + doc->pathName);
  EXPECT_TRUE(IsEncryptedFileByPath(doc->pathName.c_str()));
  answer_ = "Secret";
  int rc = -1;
  // Opening with the accepted password shows which entry the file was protected with.
  EXPECT_TRUE(Open(doc->pathName, 0, &rc));
  EXPECT_EQ(rc, 0);
  // A cancelled dialog does nothing.
  shown = entries.size();
  DocPtr plain(NewCircuitDocument());
  plain->pathName = dir_ + "/plain.cir";
  // All entries count as used by now, so the runner cancels at once. close was true from the first
  // command and must be set back to false.
  EXPECT_EQ(OnFilePassword(plain.get(), &close), 0);
  EXPECT_FALSE(close);
  // access fails because the cancelled command wrote no file.
  EXPECT_NE(access(plain->pathName.c_str(), F_OK), 0);
  SetFilePasswordDialogRunner(nullptr);
}

}  // namespace
}  // namespace orvx

namespace orvx {
namespace {

TEST_F(ProtectedFileTest, AFailedSaveIsNotClaimedAsProtection) {
  DocPtr doc(NewCircuitDocument());
  // The folder does not exist, so the save must fail after the dialog was accepted.
  doc->pathName = dir_ + "/missing/folder/p.cir";
  doc->modified = true;
  SetFilePasswordDialogRunner([](CFilePassword& dialog) {
    dialog.password = dialog.confirmation = "pw";
    return 1;
  });
  bool close = true;
  EXPECT_NE(OnFilePassword(doc.get(), &close), 0);
  SetFilePasswordDialogRunner(nullptr);
  EXPECT_FALSE(close);  // the window stays open with its changes
  EXPECT_TRUE(doc->modified);
  // The password is taken off again; a document that kept it would pass for protected without a
  // protected file.
  EXPECT_EQ(doc->password.length(), 0u);
  EXPECT_FALSE(std::filesystem::exists(doc->pathName));
  EXPECT_FALSE(host_.dialogs.empty());  // the failure was told
  // Nothing plain is left where a protected file was to be either: a file
  // that cannot be read is not replaced.
  EXPECT_NE(EncryptFileOnDisk((dir_ + "/none.cir").c_str(), "pw"), 0);
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/none.cir"));
}

TEST_F(ProtectedFileTest, ThePromptIsTheTextEntryDialog) {
  // Without an installed prompt PromptFilePassword falls back on the text entry dialog.
  CircuitServices::Environment().promptFilePassword = nullptr;
  doubles::ScriptedDialogs dialogs;
  Services::SetDialogs(&dialogs);
  InputRequest seen;
  dialogs.editText = [&seen](InputRequest& request) {
    seen.caption = request.caption;
    seen.textSize = request.textSize;
    seen.templateId = request.templateId;
    // The caption is copied into a string here, so the comparison below does not depend on the
    // request still being alive.
    seen.text = std::string(seen.caption ? seen.caption : "");
    // More characters than a password may have; the result must be cut to kPasswordMaxLength.
    request.text = std::string(25, 'p');
  };
  std::string password;
  EXPECT_EQ(PromptFilePassword("/some/folder/amp.cir", &password), 1);
  EXPECT_EQ(seen.text, "Password: amp.cir");
  EXPECT_EQ(seen.textSize, kPasswordEntryLimit);
  EXPECT_EQ(seen.templateId, kPasswordPromptTemplate);
  EXPECT_EQ(password, std::string(kPasswordMaxLength, 'p'));
  dialogs.answer = 2;
  EXPECT_EQ(PromptFilePassword("/some/folder/amp.cir", &password), 2);
  // The dialog had filled in a text before the cancel, yet none of it may reach the caller.
  EXPECT_TRUE(password.empty());
  // The scripted dialogs are local, so the service must let go of them before they are destroyed.
  Services::SetDialogs(nullptr);
}

TEST_F(ProtectedFileTest, MacroInstancesOfAProtectedFileAreLocked) {
  const std::string path = MakeProtected("pw");
  int rc = -1;
  // This hidden load is what marks the path as protected; the instances below refer to that mark
  // through their source index.
  DocPtr macro = Open(path, kOpenHidden | kOpenQuiet, &rc);
  ASSERT_EQ(rc, 0);
  DocPtr top(NewCircuitDocument());
  CCirThread& cir = top->circuit;
  constexpr int kSchematicMacroScope = 22;
  const int locked = cir.AddMacroInstance(kSchematicMacroScope, "X1", &macro->circuit);
  const int plain = cir.AddMacroInstance(kSchematicMacroScope, "X2", nullptr);
  // Instance 1 is the top level, so an added one must have a higher index.
  ASSERT_GT(locked, 1);
  cir.instances[locked].sourceIndex = AddSourceName(path.c_str());
  cir.instances[plain].sourceIndex = AddSourceName((dir_ + "/plain.cir").c_str());
  EXPECT_TRUE(IsMacroInstanceLocked(cir, locked));
  // This name was never loaded, so it carries no mark, and the instance stays open.
  EXPECT_FALSE(IsMacroInstanceLocked(cir, plain));
  EXPECT_FALSE(IsMacroInstanceLocked(cir, 1));  // the top level never is
}

TEST_F(ProtectedFileTest, TextEditorLoadAndTheProgramCipherService) {
  const std::string stored = Read(MakeProtected("pw"));
  // Decrypts a fresh copy for each call, since the work is done in place and shortens size to the
  // plain text. The extra zero at the end is not counted in size.
  auto run = [&](const char* answer, CCirDoc* doc, std::string* text) {
    answer_ = answer;
    std::vector<char> buffer(stored.begin(), stored.end());
    buffer.push_back(0);
    std::int64_t size = static_cast<std::int64_t>(stored.size());
    ScrambledText holder;
    const int rc = DecryptFileBuffer("/x/amp.cir", doc, &holder, buffer.data(), &size);
    *text = std::string(buffer.data(), static_cast<std::size_t>(size));
    return rc;
  };
  std::string text;
  DocPtr doc(NewCircuitDocument());
  EXPECT_EQ(run("pw", doc.get(), &text), 0);
  // rfind with position 0 looks at the start alone, so this tests that the text begins with
  // [Main].
  EXPECT_EQ(text.rfind("[Main]", 0), 0u);
  EXPECT_FALSE(doc->locked);
  EXPECT_EQ(run(nullptr, doc.get(), &text), kErrAlreadyReported);
  // The same document was unlocked after the right password; a cancel locks it.
  EXPECT_TRUE(doc->locked);
  EXPECT_EQ(run("no", doc.get(), &text), kErrProtectedUnreadable);

  InstallProtectedFileCipher();
  std::vector<char> buffer(stored.begin(), stored.end());
  std::int64_t length = static_cast<std::int64_t>(stored.size());
  std::string used;
  // The service takes the password as an argument, so no prompt is involved, and it hands back the
  // one it used.
  ASSERT_EQ(Services::Cipher().Decrypt(nullptr, "pw", used, buffer.data(), length), 0);
  EXPECT_EQ(used, "pw");
  EXPECT_EQ(std::string(buffer.data(), static_cast<std::size_t>(length)).rfind("[Main]", 0), 0u);
  // The first call overwrote both the buffer and its length, so both are set again from the stored
  // bytes.
  buffer.assign(stored.begin(), stored.end());
  length = static_cast<std::int64_t>(stored.size());
  EXPECT_EQ(Services::Cipher().Decrypt(nullptr, "bad", used, buffer.data(), length), kErrProtectedUnreadable);
}

}  // namespace
}  // namespace orvx

namespace orvx {
namespace {

// The command on a named text circuit leaves the file as the window shows
// the text: enciphered bodies on disk, nothing left to save, no undo step
// back to the plain bodies.
TEST_F(ProtectedFileTest, TheTextCommandSavesWhatItChanged) {
  DocPtr doc(NewSpiceTextDocument());
  doc->pathName = dir_ + "/t.cir";
  CircuitPage* page = doc->circuit.GetPage(0, doc->circuit.FindTextPage(0));
  ASSERT_TRUE(page);
  ASSERT_EQ(CCirThread::SetPageText(*page, ".SUBCKT A 1\r\nR1 1 0 1\r\n.ENDS\r\n"), 0);
  // Makes an undo record that holds the plain body. After the command currentUndo must be null, or
  // undo could bring that text back.
  doc->SaveUndo("typing");
  bool decrypted = true;
  ASSERT_EQ(ApplyTextPassword(doc.get(), "pw", &decrypted), 0);
  std::string file = Read(doc->pathName);
  EXPECT_NE(file.find("$ENCRYPTED_START"), std::string::npos) << file;
  EXPECT_EQ(file.find("R1 1 0 1"), std::string::npos) << file;
  EXPECT_FALSE(doc->modified);
  EXPECT_EQ(doc->currentUndo, nullptr);
  // The length of pw: the password stays with the document after the command.
  EXPECT_EQ(doc->password.length(), 2u);

  ASSERT_EQ(ApplyTextPassword(doc.get(), "pw", &decrypted), 0);
  EXPECT_TRUE(decrypted);
  // Decrypting saves as well, so the file differs from the enciphered one read before and the
  // document again has nothing left to save.
  EXPECT_NE(Read(doc->pathName), file);
  EXPECT_FALSE(doc->modified);
}

}  // namespace
}  // namespace orvx
