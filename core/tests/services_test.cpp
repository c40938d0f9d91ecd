/*
 * Checks what the service registry answers when nothing is registered, and that a registered
 * double receives calls only until its scope guard ends.
 */
#include <gtest/gtest.h>

#include "core/services/services.h"
#include "core/services/test_doubles.h"

using namespace orvx;

TEST(Services, HeadlessDefaultsAnswerSafely) {
  ScopedServicesReset reset;
  EXPECT_EQ(Services::Keys().PollKey(), 0);
  EXPECT_EQ(Services::Questions().Ask("Q", "Overwrite?", 4), 7);  // Yes/No -> No
  EXPECT_EQ(Services::Questions().Ask("Q", "Save?", 3), 2);      // Yes/No/Cancel -> Cancel
  std::string text;
  EXPECT_FALSE(Services::Pages().GetOpenPageText("a.cir", text));
  EXPECT_EQ(Services::Strings().GetString(15002), "%EOut of memory.");  // built-in table, marked as an error
  EXPECT_EQ(Services::Strings().GetString(-7), "");
}

TEST(Services, RegisteredDoubleIsUsedUntilReset) {
  // Declared outside the inner block so that it outlives its registration and its recorded message
  // can still be read after the reset.
  doubles::RecordingMessages messages;
  {
    ScopedServicesReset reset;
    Services::SetMessages(&messages);
    EXPECT_EQ(Services::Messages().ShowMessage("Error", "bad", 16), 1);
  }
  ASSERT_EQ(messages.messages.size(), 1u);
  EXPECT_EQ(messages.messages[0].text, "bad");
  EXPECT_NE(&Services::Messages(), &messages);
}
