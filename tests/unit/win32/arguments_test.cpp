// The arguments as the wide command line holds them, in UTF-8: names outside the system's
// code page come through whole.
#include "app/arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace snirkel {
namespace {

TEST(CommandLineTest, SplitsTheWideCommandLineIntoUtf8Arguments) {
  const struct {
    const wchar_t* commandLine;
    std::vector<std::string> arguments;
  } kCases[] = {
      {L"snirkel.exe --replay a.replay", {"snirkel.exe", "--replay", "a.replay"}},
      // Greek and CJK letters: two and three bytes each.
      {L"snirkel.exe --state-dir C:\\\u039b\u03ad\u03be\u03b7\\\u6f22\u5b57",
       {"snirkel.exe", "--state-dir",
        "C:\\\xce\x9b\xce\xad\xce\xbe\xce\xb7\\\xe6\xbc\xa2\xe5\xad\x97"}},
      // Beyond the basic plane: a surrogate pair in UTF-16, four bytes in UTF-8.
      {L"snirkel.exe --picture \U0001F40D.png",
       {"snirkel.exe", "--picture", "\xf0\x9f\x90\x8d.png"}},
      // Quoted spaces stay in one argument; an empty one is kept.
      {L"\"C:\\Program Files\\snirkel.exe\" --state-dir \"C:\\My \u00e9t\u00e9\" \"\"",
       {"C:\\Program Files\\snirkel.exe", "--state-dir", "C:\\My \xc3\xa9t\xc3\xa9", ""}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.commandLine)));
    EXPECT_EQ(Utf8ArgumentsOf(c.commandLine), c.arguments);
  }
}

}  // namespace
}  // namespace snirkel
