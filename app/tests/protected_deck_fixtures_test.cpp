// The protected decks that protected_decks.sh runs through the batch
// program: a whole deck behind the protected-file header, and a deck whose
// subcircuit body is an enciphered block holding a faulty line. With
// ORVX_PROTECTED_FIXTURES set they are written into that folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "circuit/file/password_protection.h"
#include "core/tests/file_test_util.h"

namespace orvx {
namespace {

// A divider: 2 V over two equal resistors gives 1 V at node 2.
constexpr char kWholeDeck[] =
    "protected divider\n"
    "V1 1 0 DC 2\n"
    "R1 1 2 1k\n"
    "R2 2 0 1k\n"
    ".TRAN 1u 10u\n"
    ".PRINT TRAN V(2)\n"
    ".END\n";

// The body names a parameter nobody defines: the error is inside the block.
constexpr char kSecretBody[] = "RSECRET_NAME A B {SECRET_VALUE_TEXT}\n";

// A working body: 1 V over 1k and 2k in series inside the block, and an
// inductor of its own.
constexpr char kWorkingBody[] = "RSECRET_NAME A M 1k\nRINNER2 M B 2k\nLHIDDEN M N 1m\nRLOAD_INNER N B 1MEG\n";

std::string BlockDeck(const std::string& cipher, const char* analysis = ".TRAN 1u 10u\n") {
  std::string deck =
      "protected block\n"
      "V1 1 0 DC 1\n"
      "X1 1 0 SECRET\n"
      ".SUBCKT SECRET A B\n"
      "$ENCRYPTED_START\n";
  for (std::size_t at = 0; at < cipher.size(); at += kCipherLineLength)
    deck += cipher.substr(at, kCipherLineLength) + "\n";
  deck += "$ENCRYPTED_END\n.ENDS\n";
  deck += analysis;
  deck += ".END\n";
  return deck;
}

TEST(ProtectedDeckFixtures, WritesTheBatchDecks) {
  const char* target = std::getenv("ORVX_PROTECTED_FIXTURES");
  testing::ScratchFolder scratch;
  const std::string folder = target ? std::string(target) : scratch.Dir().string();
  const std::string whole = folder + "/whole.cir";
  std::ofstream(whole, std::ios::binary) << kWholeDeck;
  ASSERT_EQ(EncryptFileOnDisk(whole.c_str(), "password"), 0);
  const std::string stored = testing::ReadBytes(whole);
  ASSERT_TRUE(IsProtectedFileHeader(stored.data(), stored.size()));
  EXPECT_EQ(stored.find("divider"), std::string::npos);

  const std::string cipher = EncipherTextBlock(kSecretBody, "password");
  ASSERT_FALSE(cipher.empty());
  std::string plain;
  ASSERT_EQ(DecipherTextBlock(cipher, nullptr, &plain), 0);
  EXPECT_EQ(plain, kSecretBody);
  std::ofstream(folder + "/block.cir", std::ios::binary) << BlockDeck(cipher);
  EXPECT_EQ(testing::ReadBytes(folder + "/block.cir").find("SECRET_NAME"), std::string::npos);

  // A protected body that simulates, with every listing and print asked for.
  const std::string working = EncipherTextBlock(kWorkingBody, "password");
  ASSERT_FALSE(working.empty());
  std::ofstream(folder + "/outputs.cir", std::ios::binary)
      << BlockDeck(working, ".OP\n.TRAN 1u 10u\n.PRINT TRAN V(1) I(V1)\n");
}

}  // namespace
}  // namespace orvx
