/*
 * Exercises the update path from the server's version page to the replaced program file, without a
 * network. The page tests parse text into an UpdateInfo, the archive and download tests work on
 * files in a scratch folder, and the installer tests join these steps through a fake server.
 * Transfers run against a canned internet client and a stepped clock, which makes rates and
 * remaining times exact. The server setting, the internet client and the pending update are shared
 * by the whole process, so tests that set them put them back before the next one runs.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <filesystem>

#include "core/errors/fp_guard.h"
#include "core/files/bin_file.h"
#include "core/services/internet.h"
#include "shell/prefs/preferences_section.h"
#include "shell/tests/update_fixtures.h"
#include "shell/update/download_files.h"
#include "shell/update/download_transfer.h"
#include "shell/update/update_check.h"
#include "shell/update/update_install.h"

namespace orvx {
namespace {

using namespace update_fixtures;

// Collects the lines the update code reports, one list per kind. The callbacks from Sink() hold
// this object's address, so it must outlive and stay put for whatever uses them. Their order has
// to match the members of UpdateLines.
struct Lines {
  std::vector<std::string> progress, errors, status, messages;
  UpdateLines Sink() {
    return {[this](const std::string& t) { progress.push_back(t); },
            [this](const std::string& t) { errors.push_back(t); },
            [this](const std::string& t) { status.push_back(t); },
            [this](const std::string& t) { messages.push_back(t); }};
  }
};

TEST(VersionPage, ItemsAfterTheBodyAndTheProgramsOwnVersion) {
  UpdateInfo info;
  ReadVersionPage(info,
                  "<html>OV11=1.0<BODY>\nLatest = 12.0.1.0\nOV11=11.2.0.3\nOV11MANUAL=1/1/2000\n"
                  "OV11HELP=1/1/2000\nSIG help.tmp = " +
                      std::string(128, 'a') + "\n</body>OV11=9");
  EXPECT_EQ(info.connected, 1);
  EXPECT_EQ(info.latest.text, "12.0.1.0");
  EXPECT_EQ(info.product.text, "11.2.0.3");
  EXPECT_EQ(info.signatures.at("help.tmp"), std::string(128, 'a'));
  VersionNumber program;
  ParseVersionNumber(program, kProgramVersionText);
  // This ties the page text above to kProgramVersionText: when the program's version changes, the
  // page and the near misses below must change with it.
  EXPECT_TRUE(SameFullVersion(program, info.product));
  // Besides the two neighbours, 259 is 256 + 3, so a comparison that kept only the low byte of the
  // last part would wrongly take it for 3.
  for (const char* other : {"11.2.0.4", "11.2.0.2", "11.2.0.259"}) {
    VersionNumber v;
    ParseVersionNumber(v, other);
    EXPECT_FALSE(SameFullVersion(program, v)) << other;
  }
  UpdateInfo none;
  ReadVersionPage(none, "<html>no body here</html>");
  EXPECT_EQ(none.connected, 0);
}

// An item is current when the file's UTC day is the published day or later. The time of day does
// not count: 86399 seconds past midnight is still 1 January, while one second before midnight is
// 31 December and out of date.
TEST(VersionPage, DatesAgainstTheFilesUtcDate) {
  const std::int64_t jan1 = 946684800;  // 2000-01-01 00:00 UTC
  // The item text starts right after its name, so it still holds the equals sign and may run on
  // into the next line, as the last row does. A modification time of 0 counts as not current.
  struct Case {
    const char* item;
    std::int64_t modified;
    int current;
  } cases[] = {{"=1/1/2000", jan1, 1},
               {"=1/1/2000", jan1 + 86399, 1},
               {"=1/1/2000", jan1 - 1, 0},
               {" = 12/31/1999", jan1, 1},
               {"=1/2/2000", jan1, 0},
               {"=1/1/2000", 0, 0},
               {"=2/1/1999\r\nOV11HELP=", jan1, 1}};
  for (const Case& c : cases) EXPECT_EQ(IsDateCurrent(c.item, c.modified), c.current) << c.item;
}

TEST(GetWebInfo, NoServerSetContactsNothing) {
  MainWindowSettings().updateServer.clear();
  UpdateInfo info;
  // Set beforehand to show that GetWebInfo clears the flag itself and does not merely leave it
  // untouched.
  info.connected = 1;
  GetWebInfo(info);
  EXPECT_EQ(info.connected, 0);
  EXPECT_EQ(UpdateUrl(kVersionPagePath), "");
}

TEST(Archive, ExtractsNamedMembersAndAll) {
  ScratchFolder dir;
  dir.Write("help.tmp", Archive({{"ov11.chm", "chm"}, {"HELP.ov11", "help"}, {"tip.ov11", "tips"}}));
  Lines lines;
  // The member is stored as HELP.ov11 and asked for as help.ov11, so names match without regard to
  // case. The output takes the path given by the caller, not the stored spelling.
  EXPECT_EQ(ExtractFromArchive(dir / "help.tmp", "help.ov11", dir / "help.ov11", false, {}, lines.Sink()), 0);
  EXPECT_EQ(dir.Read("help.ov11"), "help");
  EXPECT_EQ(std::filesystem::last_write_time(dir / "help.ov11").time_since_epoch().count() != 0, true);
  // With the flag set, the name and target arguments are left empty and each member goes into the
  // given folder under its own name.
  EXPECT_EQ(ExtractFromArchive(dir / "help.tmp", {}, {}, true, dir / "Data", lines.Sink()), 0);
  EXPECT_EQ(dir.Read("Data/tip.ov11"), "tips");
  EXPECT_EQ(dir.Read("Data/ov11.chm"), "chm");
  EXPECT_EQ(ExtractFromArchive(dir / "help.tmp", "rm11.pdf", dir / "rm11.pdf", false, {}, lines.Sink()),
            kUpdateFailed);
  EXPECT_EQ(lines.errors.back(), "Could not find rm11.pdf in " + (dir / "help.tmp"));
  // A member that is not found must not leave an empty target file behind.
  EXPECT_FALSE(dir.Has("rm11.pdf"));
}

TEST(Archive, RefusesBadArchivesWithTheirErrorLines) {
  ScratchFolder dir;
  const std::string archive = dir / "a.tmp";
  const std::string extractError = "Error extracting file %s from " + archive + ".";
  auto error = [&](const std::string& name) {
    std::string text = extractError;
    return text.replace(text.find("%s"), 2, name);
  };
  std::string zeroName = Archive({{"x", "1"}});
  // The member count takes the 4 bytes after the header, so this is the low byte of the first
  // name's length. It was 1 for "x", and clearing it makes the length 0.
  zeroName[kBinHeaderSize + 4] = 0;  // name length 0
  // With all set, member names become file names, so those rows hold names with a parent step, a
  // folder, a drive or a backslash. The other rows break the tag, the name length or the size: one
  // claims 1 << 20 bytes but holds 5, another claims -5.
  struct Case {
    std::string bytes;
    bool all;
    std::string line;
  } cases[] = {
      {Archive({{"ov11.chm", "c"}}, "DLX"), false, "File has a bad format " + archive},
      {zeroName, false, error("ov11.chm")},
      {Archive({{std::string(260, 'n'), "c"}}), false, error("ov11.chm")},
      {Archive({{"../evil.cir", "c"}}), true, error("../evil.cir")},
      {Archive({{"sub/evil.cir", "c"}}), true, error("sub/evil.cir")},
      {Archive({{"..", "c"}}), true, error("..")},
      {Archive({{"C:evil.cir", "c"}}), true, error("C:evil.cir")},
      {Archive({{"a\\b.cir", "c"}}), true, error("a\\b.cir")},
      {Archive({{"ov11.chm", "short", 1 << 20}}), false, error("ov11.chm")},
      {Archive({{"ov11.chm", "c", -5}}), false, error("ov11.chm")},
  };
  for (const Case& c : cases) {
    dir.Write("a.tmp", c.bytes);
    Lines lines;
    EXPECT_EQ(ExtractFromArchive(archive, "ov11.chm", dir / "ov11.chm", c.all, dir / "Data", lines.Sink()),
              kUpdateFailed);
    // Exactly one line per bad archive: a second one would mean that extraction went on after the
    // first error.
    ASSERT_EQ(lines.errors.size(), 1u) << c.line;
    EXPECT_EQ(lines.errors[0], c.line);
    EXPECT_FALSE(dir.Has("ov11.chm"));
    // "../evil.cir" taken from Data would land here, directly in the scratch folder.
    EXPECT_FALSE(dir.Has("evil.cir"));
    EXPECT_FALSE(dir.Has("Data/sub"));
  }
}

TEST(Download, UncompressStripAndTheirFailures) {
  ScratchFolder dir;
  Lines lines;
  std::string error;
  // The layers come off in reverse order: gzip first, which leaves the container header in front
  // of the content, then the header, which is removed from the file in place.
  dir.Write("Temp.xxx", Gzip(SingleFile("program")));
  EXPECT_EQ(UncompressDownload(dir / "Temp.xxx", dir / "x.exe", "Help", error, lines.Sink()), 0);
  EXPECT_EQ(lines.progress.back(), "Uncompress file Help");
  EXPECT_EQ(StripDownloadHeader(dir / "x.exe", lines.Sink()), 0);
  EXPECT_EQ(dir.Read("x.exe"), "program");

  const std::string whole = Gzip(SingleFile(std::string(5000, 'p')));
  // One input is not gzip from its first byte, the other is a valid stream cut in half. The second
  // fails only after output may have begun, so the check for y.exe also covers a partly written
  // file.
  for (const std::string& bad : {std::string("not gzip at all"), whole.substr(0, whole.size() / 2)}) {
    dir.Write("Temp.xxx", bad);
    EXPECT_EQ(UncompressDownload(dir / "Temp.xxx", dir / "y.exe", "Help", error, lines.Sink()),
              kUpdateFailed);
    EXPECT_EQ(error, "Help download file is corrupt.");
    EXPECT_EQ(lines.messages.back(),
              "File update failed:\nUncompress: Help download file is corrupt.\nDownloading Help");
    EXPECT_FALSE(dir.Has("y.exe"));
  }
  // A small download that would grow beyond the limit is refused.
  dir.Write("Temp.xxx", Gzip(std::string(100000, 'z')));
  // The last argument caps the uncompressed size. 100000 equal bytes shrink to a small file, so
  // the cap of 4096 has to be applied to the output and not to the download.
  EXPECT_EQ(UncompressDownload(dir / "Temp.xxx", dir / "y.exe", "Help", error, lines.Sink(), 4096),
            kUpdateFailed);
  EXPECT_FALSE(dir.Has("y.exe"));

  const std::string wrong = SingleFile("content", "DLX");
  dir.Write("w.exe", wrong);
  EXPECT_EQ(StripDownloadHeader(dir / "w.exe", lines.Sink()), kUpdateFailed);
  EXPECT_EQ(lines.errors.back(), "File has a bad format " + (dir / "w.exe"));
  // The tag is checked before anything is rewritten, so a refused file keeps its bytes.
  EXPECT_EQ(dir.Read("w.exe"), wrong);
}

TEST(Download, SignatureChecksContentNameAndKey) {
  ScratchFolder dir;
  SigningKey key, other;
  dir.Write("help.tmp", "archive bytes");
  const std::string good = key.Sign("help.tmp", "archive bytes");
  // An empty result means the signature was accepted; other results are the reason for refusal.
  EXPECT_EQ(VerifyDownloadSignature(dir / "help.tmp", "help.tmp", good, key.PublicHex()), "");
  // A leading slash in the remote name makes no difference to the signed name.
  EXPECT_EQ(VerifyDownloadSignature(dir / "help.tmp", "/help.tmp", good, key.PublicHex()), "");
  // The name is part of what is signed, so a valid file cannot be passed off as another group's
  // download.
  EXPECT_NE(VerifyDownloadSignature(dir / "help.tmp", "manuals.tmp", good, key.PublicHex()), "");
  EXPECT_NE(VerifyDownloadSignature(dir / "help.tmp", "help.tmp", good, other.PublicHex()), "");
  // A missing signature and a missing public key both count as refusals, not as a check to be
  // skipped.
  EXPECT_NE(VerifyDownloadSignature(dir / "help.tmp", "help.tmp", "", key.PublicHex()), "");
  EXPECT_NE(VerifyDownloadSignature(dir / "help.tmp", "help.tmp", good, ""), "");
  dir.Write("help.tmp", "archive bytes!");
  EXPECT_EQ(VerifyDownloadSignature(dir / "help.tmp", "help.tmp", good, key.PublicHex()),
            "its signature does not match");
}

TEST(Download, BackupNames) {
  EXPECT_EQ(BackupName("/p/ov11_64.exe", "11.2.0.3"), "/p/ov11_64.2.0.3.exe");
  EXPECT_EQ(BackupName("/p/orvx", "11.2.0.3"), "/p/orvx.2.0.3");
  EXPECT_EQ(BackupName("/p.d/ov11ENG.cat", "11.1.0.7"), "/p.d/ov11ENG.1.0.7.cat");
}

// The server of these tests: remote names to the files it serves (already
// compressed); the download writes them where the dialog would.
struct FakeServer {
  // Keys are the text after "/update/ov11/", so a remote name that begins with a slash keeps it
  // here.
  std::map<std::string, std::string> files;
  std::vector<std::string> urls;
  bool Download(const std::string& url, const std::string& local) {
    urls.push_back(url);
    // 13 is the length of "/update/ov11/"; the two must change together.
    const std::string name = url.substr(url.find("/update/ov11/") + 13);
    auto found = files.find(name);
    // An unpublished name returns false, which the installer reports as an aborted download.
    if (found == files.end()) return false;
    std::ofstream(local, std::ios::binary) << found->second;
    return true;
  }
};

// Runs UpdateInstaller against a scratch program folder, with FakeServer in place of the transfer
// and a key pair made for each test.
class Installer : public ::testing::Test {
 protected:
  void SetUp() override { MainWindowSettings().updateServer = "https://updates.invalid"; }
  // Both are process-wide. A pending update left behind would otherwise be seen by the next test.
  void TearDown() override {
    MainWindowSettings().updateServer.clear();
    PendingUpdate() = PendingUpdateState{};
  }
  // Publishes a group: compressed on the server, signed on the page.
  void Publish(const std::string& remote, const std::string& content) {
    // The signature covers the uncompressed content, while the server holds the gzip form. The
    // page lists names without a leading slash, so it is cut off for the signature's key but kept
    // for the server's.
    server.files[remote] = Gzip(content);
    info.signatures[remote[0] == '/' ? remote.substr(1) : remote] = key.Sign(remote, content);
  }
  // The download callback points back to the fixture, so an installer built from this must not
  // outlive the test.
  UpdateEnvironment Environment() {
    UpdateEnvironment env;
    env.programFolder = dir.path();
    env.executablePath = dir / "orvx";
    env.publicKey = key.PublicHex();
    env.download = [this](const std::string& url, const std::string& local, const std::string&) {
      return server.Download(url, local);
    };
    return env;
  }
  ScratchFolder dir;
  SigningKey key;
  FakeServer server;
  UpdateInfo info;
  Lines lines;
};

TEST_F(Installer, HelpGroupIsDownloadedVerifiedAndExtracted) {
  Publish("help.tmp", Archive({{"ov11.chm", "chm"}, {"help.ov11", "help"}, {"tip.ov11", "tips"}}));
  UpdateInstaller installer(Environment(), lines.Sink(), info);
  std::vector<UpdateInstaller::Group> groups = {{kGroupHelp, "Help (Update Available)", true}};
  installer.OnDownload(groups, 0);
  EXPECT_EQ(server.urls, std::vector<std::string>{"https://updates.invalid/update/ov11/help.tmp"});
  // The streamed text is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(lines.errors.empty()) << lines.errors.front();
  EXPECT_EQ(dir.Read("ov11.chm"), "chm");
  EXPECT_EQ(dir.Read("help.ov11"), "help");
  EXPECT_EQ(dir.Read("tip.ov11"), "tips");
  // Neither the compressed download nor the uncompressed archive stays behind after a success.
  EXPECT_FALSE(dir.Has("help.tmp"));
  EXPECT_FALSE(dir.Has("Temp.xxx"));
  // A finished group loses its tick; a failed one keeps it, as the next test shows.
  EXPECT_FALSE(groups[0].checked);
  // The whole list is compared, so the order counts too: download, uncompress, one line per file,
  // then the two closing lines. The "(Update Available)" suffix is dropped from the label.
  EXPECT_EQ(lines.progress,
            (std::vector<std::string>{
                "Downloading file group Help", "Uncompress file Help", "Updating file " + (dir / "ov11.chm"),
                "Updating file " + (dir / "help.ov11"), "Updating file " + (dir / "tip.ov11"),
                "Download complete.", "Finished Updating."}));
}

TEST_F(Installer, UnsignedOrAlteredDownloadsInstallNothing) {
  Publish("help.tmp", Archive({{"ov11.chm", "chm"}}));
  Publish("SampleCircuits.tmp", Archive({{"a.cir", "circuit"}}));
  // The two groups fail differently: Help has a real signature, but of other content, while Sample
  // Circuits has none at all.
  info.signatures["help.tmp"] = key.Sign("help.tmp", "something else");
  info.signatures.erase("SampleCircuits.tmp");
  std::vector<UpdateInstaller::Group> groups = {{kGroupHelp, "Help", true},
                                                {kGroupSamples, "Sample Circuits", true}};
  UpdateInstaller installer(Environment(), lines.Sink(), info);
  installer.OnDownload(groups, 0);
  EXPECT_TRUE(installer.Failed());
  EXPECT_EQ(lines.errors, std::vector<std::string>{"Help was not installed: its signature does not match."});
  EXPECT_EQ(lines.progress.back(), "Download Failed.");
  EXPECT_TRUE(groups[0].checked);
  EXPECT_FALSE(dir.Has("ov11.chm"));
  EXPECT_FALSE(dir.Has("help.tmp"));
  // The failure stopped the groups after it.
  EXPECT_EQ(server.urls.size(), 1u);

  Lines second;
  std::vector<UpdateInstaller::Group> samples = {{kGroupSamples, "Sample Circuits", true}};
  // The first run stopped at Help and never reached the samples, so their missing signature needs
  // a run of its own.
  UpdateInstaller again(Environment(), second.Sink(), info);
  again.OnDownload(samples, 0);
  ASSERT_EQ(second.errors.size(), 1u);
  EXPECT_EQ(second.errors[0],
            "Sample Circuits was not installed: the update server publishes no signature for it.");
  EXPECT_FALSE(dir.Has("Data/a.cir"));
}

TEST_F(Installer, AbortedDownloadFailsTheGroup) {
  // Nothing was published, so the fake server refuses the request and the group fails before any
  // signature is looked up.
  std::vector<UpdateInstaller::Group> groups = {{kGroupManuals, "Manuals (Update Available)", true}};
  UpdateInstaller installer(Environment(), lines.Sink(), info);
  installer.OnDownload(groups, 0);
  EXPECT_EQ(lines.errors, std::vector<std::string>{"Download aborted."});
  EXPECT_EQ(lines.progress.back(), "Download Failed.");
}

TEST_F(Installer, ProgramUpdateIsPreparedThenPutInPlaceAtTheEnd) {
  dir.Write("orvx", "old program");
  Publish(kUpdaterRemoteName, SingleFile("updater"));
  Publish("ov11eng.tmp", SingleFile("catalogue"));
  Publish(kThisBuildRemoteName, SingleFile("new program"));
  UpdateEnvironment env = Environment();
  int closed = 0;
  // The callback may append documents to reopen, and returns true to let the update go on. Its
  // text comes back unchanged as the last hand-over argument, leading space included.
  env.saveDocuments = [](std::string& reopen) {
    reopen += " \"/docs/a.cir\"";
    return true;
  };
  env.closeMainWindow = [&] { ++closed; };
  std::vector<UpdateInstaller::Group> groups = {
      {kGroupExecutable, "Orvane Executable (Update Available)", true}};
  UpdateInstaller installer(env, lines.Sink(), info);
  installer.OnDownload(groups, 0);
  ASSERT_TRUE(lines.errors.empty()) << lines.errors.front();
  // The updater is fetched first. Its remote name starts with a slash, hence the double slash in
  // the address.
  EXPECT_EQ(server.urls[0], "https://updates.invalid/update/ov11//dlorvxver.tmp");
  EXPECT_EQ(closed, 1);
  EXPECT_TRUE(installer.ClosingForUpdate());
  ASSERT_TRUE(PendingUpdate().pending);
  // The order of the arguments is fixed, and paths carry their own quotes inside the string. An
  // empty argument is still passed as a pair of quotes, so that those after it keep their places.
  EXPECT_EQ(PendingUpdateArguments(PendingUpdate()),
            (std::vector<std::string>{"\"" + (dir / "dlorvxver.exe") + "\"", "ov110",
                                      "\"" + (dir / "Temp.Exe") + "\"", "\"" + (dir / "orvx") + "\"",
                                      "\"" + (dir / "orvx.2.0.3") + "\"", "\"" + (dir / "temp.dll") + "\"",
                                      "\"" + (dir / "ov11ENG.cat") + "\"", "\"\"", " \"/docs/a.cir\""}));
  // Up to here the new program is only prepared; the running one is replaced by RunPendingUpdate.
  EXPECT_EQ(dir.Read("orvx"), "old program");

  std::FILE* out = std::tmpfile();
  EXPECT_EQ(RunPendingUpdate(out), 0);
  // The stream has just been written, so it must be repositioned before it can be read.
  std::rewind(out);
  char line[2048] = {};
  std::fgets(line, sizeof line, out);
  std::fclose(out);
  // rfind with position 0 can match only at the start, which makes this a prefix test.
  EXPECT_EQ(std::string(line).rfind("Updater hand-over: \"" + (dir / "dlorvxver.exe") + "\" ov110 ", 0), 0u)
      << line;
  EXPECT_EQ(dir.Read("orvx"), "new program");
  EXPECT_EQ(dir.Read("orvx.2.0.3"), "old program");
  EXPECT_EQ(dir.Read("ov11ENG.cat"), "catalogue");
  EXPECT_FALSE(PendingUpdate().pending);
}

TEST_F(Installer, ChangedPreparedFileOrCancelledSaveStopsTheProgramUpdate) {
  dir.Write("orvx", "old program");
  Publish(kUpdaterRemoteName, SingleFile("updater"));
  Publish("ov11eng.tmp", SingleFile("catalogue"));
  Publish(kThisBuildRemoteName, SingleFile("new program"));
  UpdateEnvironment env = Environment();
  env.saveDocuments = [](std::string&) { return false; };
  std::vector<UpdateInstaller::Group> groups = {{kGroupExecutable, "Orvane Executable", true}};
  UpdateInstaller cancelled(env, lines.Sink(), info);
  cancelled.OnDownload(groups, 0);
  // Saving is asked for before the first download, so a cancelled save costs no request and leaves
  // nothing pending.
  EXPECT_TRUE(server.urls.empty());
  EXPECT_FALSE(PendingUpdate().pending);

  // Without a save callback the update goes ahead.
  env.saveDocuments = {};
  UpdateInstaller installer(env, lines.Sink(), info);
  groups[0].checked = true;
  installer.OnDownload(groups, 0);
  ASSERT_TRUE(PendingUpdate().pending);
  // Changed between preparation and hand-over: RunPendingUpdate checks the prepared file again and
  // must refuse before it touches the old program.
  dir.Write("Temp.Exe", "tampered");
  EXPECT_EQ(RunPendingUpdate(nullptr), kUpdateFailed);
  EXPECT_EQ(dir.Read("orvx"), "old program");
}

// A client of the tests: one canned answer, optionally cut short.
class CannedInternet : public IInternet {
 public:
  int status = 200;
  std::string body;
  std::int64_t announced = -2;  // -2: the body's size; -1: none
  bool endless = false;         // the body never ends
  long long reads = 0;
  // Points to the flag the transfer watches; it is raised during the second read.
  std::atomic<int>* cancelAfterFirstRead = nullptr;
  std::unique_ptr<IInternetRequest> OpenUrl(const std::string&, const InternetOptions& options,
                                            InternetFailure&, std::string&) override {
    if (options.status) options.status(InternetStatus::kConnected, "127.0.0.1");
    // The request reads its settings through owner, so the client must outlive it.
    struct Request : IInternetRequest {
      const CannedInternet* owner;
      std::size_t at = 0;
      int StatusCode() const override { return owner->status; }
      std::int64_t ContentLength() const override {
        return owner->announced == -2 ? static_cast<std::int64_t>(owner->body.size()) : owner->announced;
      }
      long long Read(char* buffer, std::size_t size) override {
        // The cast is allowed because the clients used here are not const objects.
        ++const_cast<CannedInternet*>(owner)->reads;
        if (owner->endless) {
          std::memset(buffer, 'e', size);
          return static_cast<long long>(size);
        }
        // at is above 0 only once a piece has been delivered, so the cancel comes when part of the
        // file has been received.
        if (owner->cancelAfterFirstRead && at > 0) owner->cancelAfterFirstRead->store(1);
        // At the end of the body n is 0, which tells the transfer that no more follows.
        const std::size_t n = std::min(size, owner->body.size() - at);
        std::memcpy(buffer, owner->body.data() + at, n);
        at += n;
        return static_cast<long long>(n);
      }
      std::string ErrorText() const override { return {}; }
    };
    auto request = std::make_unique<Request>();
    request->owner = this;
    return request;
  }
};

// The page is read inside the calling thread's floating-point guard, and
// the guard is left again however the query ends.
TEST(GetWebInfo, ReadsThePageInsideTheFloatingPointGuard) {
  // Notes whether the guard is active at the moment of the request, then refuses the connection,
  // so the test also covers leaving the guard after a failure.
  struct GuardWatch : IInternet {
    bool guarded = false;
    std::unique_ptr<IInternetRequest> OpenUrl(const std::string&, const InternetOptions&,
                                              InternetFailure& failure, std::string& error) override {
      guarded = InMathGuard();
      failure = InternetFailure::kConnect;
      error = "refused";
      return nullptr;
    }
  } internet;
  SetInternet(&internet);
  MainWindowSettings().updateServer = "https://updates.invalid";
  UpdateInfo info;
  GetWebInfo(info);
  MainWindowSettings().updateServer.clear();
  // The client is a local object and must be unregistered before the test returns.
  SetInternet(nullptr);
  EXPECT_TRUE(internet.guarded);
  EXPECT_FALSE(InMathGuard());
  EXPECT_EQ(info.connected, 0);
}

struct TransferRecord {
  std::vector<std::string> status, captions, rates, timesLeft;
  // A code of -1 means that complete was never called, as 0 and 1 are the results the tests
  // expect. The count shows that it is called once and not repeated.
  int completions = 0, code = -1;
  std::string error;
  TransferEvents Events() {
    TransferEvents e;
    e.status = [this](const std::string& t) { status.push_back(t); };
    e.caption = [this](const std::string& t) { captions.push_back(t); };
    e.rate = [this](const std::string& t) { rates.push_back(t); };
    e.timeLeft = [this](const std::string& t) { timesLeft.push_back(t); };
    e.complete = [this](int c, const std::string& t) {
      ++completions;
      code = c;
      error = t;
    };
    return e;
  }
};

class Transfer : public ::testing::Test {
 protected:
  void SetUp() override { SetInternet(&internet); }
  void TearDown() override { SetInternet(nullptr); }
  // Runs one transfer to its end. The callbacks and the clock refer to locals of this function, so
  // RunTransfer must be done with them when it returns.
  TransferRecord Run(const std::atomic<int>* abort = nullptr, std::int64_t maxBytes = kMaxUpdateFileBytes,
                     std::FILE* into = nullptr) {
    TransferRecord record;
    TransferJob job;
    job.url = "http://127.0.0.1:1/update/ov11/help.tmp";
    job.localPath = dir / "Temp.xxx";
    job.label = "Help (Update Available)";
    job.maxBytes = maxBytes;
    // Run does not close the file itself, yet tests read the contents straight afterwards, so the
    // transfer has to finish with it.
    job.file = into ? into : std::fopen(job.localPath.c_str(), "wb");
    job.abort = abort;
    std::int64_t clock = 0;
    job.clockMs = [&clock] { return clock += 700; };  // a rate update every other piece
    RunTransfer(job, record.Events());
    return record;
  }
  CannedInternet internet;
  ScratchFolder dir;
};

TEST_F(Transfer, CompleteTransferIsUnscrambledWithProgressTexts) {
  const std::string content(5000, 'q');
  internet.body = Scramble(content);
  const TransferRecord r = Run();
  EXPECT_EQ(r.completions, 1);
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(dir.Read("Temp.xxx"), content);
  // The first piece is 1024 bytes, and 1024 of 5000 is 20.48 percent, shown as 20.
  EXPECT_EQ(r.captions.front(), "20% download");
  EXPECT_EQ(r.captions.back(), "100% download");
  EXPECT_EQ(r.status.back(), "Downloading Help");
  ASSERT_FALSE(r.rates.empty());
  EXPECT_EQ(r.rates[0], "1.46 KB/sec");  // 2048 bytes in 1400 ms
  ASSERT_FALSE(r.timesLeft.empty());
  // 5000 - 2048 leaves 2952 bytes, which at 2048 bytes per 1400 ms take about 2.02 seconds. The
  // sizes are divided by 1024: 2048 gives 2.0 and 5000 gives 4.9.
  EXPECT_EQ(r.timesLeft[0], "2 seconds left (2.0 KB of 4.9 KB copied)");
}

TEST_F(Transfer, FailuresEndWithTheirErrorAndNoFile) {
  internet.status = 404;
  TransferRecord r = Run();
  EXPECT_EQ(r.code, 1);
  // The group's label follows on a second line, without its suffix.
  EXPECT_EQ(r.error, "The update server answered with status 404\nHelp");
  EXPECT_FALSE(dir.Has("Temp.xxx"));

  // A transfer ending before its announced length is not a complete file.
  internet.status = 200;
  internet.body = std::string(3000, 'x');
  internet.announced = 4000;
  r = Run();
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.error, "The download failed: the transfer ended after 3000 of its 4000 bytes\nHelp");
  EXPECT_FALSE(dir.Has("Temp.xxx"));
}

// An answer without a length is capped as one with a length: an endless
// body stops at the cap, and the error says why in words.
TEST_F(Transfer, SizeCapHoldsWithAndWithoutContentLength) {
  constexpr std::int64_t kCap = 8 * 1024;
  internet.endless = true;
  internet.announced = -1;
  TransferRecord r = Run(nullptr, kCap);
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.error, "The download failed: the file is larger than 8.0 KB, the most an update file may be\nHelp");
  EXPECT_FALSE(dir.Has("Temp.xxx"));
  // Eight pieces of 1024 bytes fill the cap of 8192, and one more read is enough to show that the
  // body goes on.
  EXPECT_LE(internet.reads, kCap / static_cast<long long>(kDownloadPiece) + 1);

  // An announced length beyond the cap is refused before any byte is read.
  internet.endless = false;
  // The body itself would fit, so only the announced length can cause the refusal.
  internet.body = std::string(100, 'x');
  internet.announced = kCap + 1;
  internet.reads = 0;
  r = Run(nullptr, kCap);
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(internet.reads, 0);
  EXPECT_FALSE(dir.Has("Temp.xxx"));
}

TEST_F(Transfer, FullDiskIsSaidInWords) {
  // Writes to this Linux device fail with "no space left"; where it cannot be opened, the test is
  // skipped.
  std::FILE* full = std::fopen("/dev/full", "wb");
  if (!full) GTEST_SKIP() << "no /dev/full";
  internet.body = std::string(64 * 1024, 'x');
  const TransferRecord r = Run(nullptr, kMaxUpdateFileBytes, full);
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.error, "The download failed: No space left on device (error 28)\nHelp");
}

TEST_F(Transfer, NoLengthGivesRateOnlyAndCancelDeletesThePartialFile) {
  internet.body = std::string(4000, 'x');
  internet.announced = -1;
  TransferRecord r = Run();
  EXPECT_EQ(r.code, 0);
  // Percentage and time left both need a total, so without a length only the rate is reported.
  EXPECT_TRUE(r.captions.empty());
  EXPECT_TRUE(r.timesLeft.empty());
  EXPECT_FALSE(r.rates.empty());
  EXPECT_EQ(dir.Read("Temp.xxx").size(), 4000u);

  std::atomic<int> abort{0};
  internet.cancelAfterFirstRead = &abort;
  r = Run(&abort);
  EXPECT_EQ(r.completions, 1);
  // A cancel completes with code 0, just as a success does; here the missing file is what tells
  // them apart.
  EXPECT_EQ(r.code, 0);
  EXPECT_FALSE(dir.Has("Temp.xxx"));
}

}  // namespace
}  // namespace orvx
