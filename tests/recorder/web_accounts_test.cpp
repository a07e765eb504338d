// Accounts and sessions of the page: hashes that only the right password
// opens, account files read strictly, tokens that only their session's
// CSRF token authorizes.
#include "recorder/web_accounts.h"

#include <gtest/gtest.h>

#include "recorder/web_sessions.h"

namespace {

using recorder::Accounts;
using recorder::CheckPassword;
using recorder::HashPassword;

// A low count keeps the tests quick; the format carries it.
constexpr int kQuick = 1000;

// A hash line has the form name:count:salt:key and carries its own count, so CheckPassword needs
// only the password and the line.
TEST(WebAccounts, AHashOpensOnlyWithItsPassword) {
  const std::string hash = HashPassword("correct horse", kQuick);
  EXPECT_TRUE(hash.starts_with("pbkdf2-sha512:1000:")) << hash;
  EXPECT_TRUE(CheckPassword("correct horse", hash));
  EXPECT_FALSE(CheckPassword("correct hors", hash));
  EXPECT_FALSE(CheckPassword("", hash));
  // A fresh salt each time: the same password never gives the same line.
  EXPECT_NE(hash, HashPassword("correct horse", kQuick));
  // Without a count the default of 210000 applies. rfind with position 0 can match only at the
  // start, so it works as a prefix test.
  EXPECT_EQ(HashPassword("x").rfind("pbkdf2-sha512:210000:", 0), 0u);
}

TEST(WebAccounts, DamagedHashesOpenNothing) {
  const std::string good = HashPassword("pw", kQuick);
  // "pbkdf2-sha512:1000:" is 19 characters long, so the salt runs from position 19 up to the next
  // colon. This offset holds only while kQuick has four digits.
  const std::string salt = good.substr(19, good.find(':', 19) - 19);
  // After the empty and the cut-off line, each entry spoils one part of the genuine line: the
  // digest name, the count, the key or the number of fields.
  for (const std::string& bad : {
           std::string(),
           std::string("pbkdf2-sha512"),
           "pbkdf2-sha256:1000:" + good.substr(19),
           "pbkdf2-sha512:10:" + good.substr(19),
           "pbkdf2-sha512:x1000:" + good.substr(19),
           "pbkdf2-sha512:1000:" + salt + ":",
           "pbkdf2-sha512:1000:" + salt + ":!!notbase64",
           "pbkdf2-sha512:1000:" + salt + ":" +
               good.substr(good.rfind(':') + 1) + ":more",
       })
    EXPECT_FALSE(CheckPassword("pw", bad)) << bad;
}

TEST(WebAccounts, AFileOfAccountsVerifiesNamesAndPasswords) {
  // The text mixes a comment, a CRLF ending, an empty line and an LF ending. Parse has to drop the
  // \r, or anna's hash would end in a stray character.
  const std::string text = "# operators\nanna:" + HashPassword("a1", kQuick) +
                           "\r\n\nboris:" + HashPassword("b2", kQuick) + "\n";
  std::string problem;
  const auto accounts = Accounts::Parse(text, problem);
  ASSERT_TRUE(accounts) << problem;
  EXPECT_EQ(accounts->Verify("anna", "a1"), "anna");
  EXPECT_EQ(accounts->Verify("boris", "b2"), "boris");
  // A password opens only its own account, and names are compared with case: "Anna" is not "anna".
  EXPECT_FALSE(accounts->Verify("anna", "b2"));
  EXPECT_FALSE(accounts->Verify("carl", "a1"));
  EXPECT_FALSE(accounts->Verify("Anna", "a1"));
}

TEST(WebAccounts, ALineThatIsNoAccountIsNamedByItsNumber) {
  for (const auto& [text, line] : std::vector<std::pair<std::string, int>>{
           {"anna", 1},
           {"# c\nanna:plain-password\n", 2},
           {"\n\n:pbkdf2-sha512:1000:a:b\n", 3},
           {"an na:pbkdf2-sha512:1000:a:b\n", 1},
       }) {
    std::string problem;
    EXPECT_FALSE(Accounts::Parse(text, problem)) << text;
    EXPECT_EQ(problem, "line " + std::to_string(line) + " is not an account");
  }
}

TEST(WebAccounts, NamesArePrintableWithoutColonsOrSpaces) {
  EXPECT_TRUE(recorder::IsAccountName("shift-1.anna@plant"));
  // Besides the empty name, spaces and colons, the list holds a tab, the DEL character and a
  // letter outside ASCII.
  for (const char* bad : {"", "a b", "a:b", "a\tb", "\x7f", "ā"})
    EXPECT_FALSE(recorder::IsAccountName(bad)) << bad;
  // Each character here is allowed, so it is the length of 65 that is refused.
  EXPECT_FALSE(recorder::IsAccountName(std::string(65, 'a')));
}

TEST(WebSessions, OnlyTheSessionsOwnCsrfTokenAuthorizesAChange) {
  recorder::Sessions sessions;
  const std::string a = sessions.Open("anna");
  const std::string b = sessions.Open("boris");
  ASSERT_EQ(a.size(), 64u);
  const auto sa = sessions.Find(a);
  const auto sb = sessions.Find(b);
  // Both results are dereferenced below, so the test has to stop here if either session is
  // missing.
  ASSERT_TRUE(sa && sb);
  EXPECT_EQ(sa->user, "anna");
  EXPECT_NE(sa->csrf, sb->csrf);
  EXPECT_TRUE(sessions.Authorize(a, sa->csrf));
  EXPECT_FALSE(sessions.Authorize(a, sb->csrf));
  EXPECT_FALSE(sessions.Authorize(a, ""));
  // Two empty strings are equal, so comparing tokens without first finding a session would let
  // this pass.
  EXPECT_FALSE(sessions.Authorize("", ""));
  sessions.Close(a);
  EXPECT_FALSE(sessions.Find(a));
  EXPECT_TRUE(sessions.Find(b));
}

TEST(WebSessions, OldAndSurplusSessionsEnd) {
  // A lifetime of minus one second is over as soon as the session opens, which tests expiry
  // without waiting.
  recorder::Sessions expired(std::chrono::seconds(-1));
  EXPECT_FALSE(expired.Find(expired.Open("anna")));
  // With room for two sessions, opening the third ends the oldest one, not the newest.
  recorder::Sessions two(std::chrono::hours(1), 2);
  const std::string first = two.Open("a");
  const std::string second = two.Open("b");
  const std::string third = two.Open("c");
  EXPECT_FALSE(two.Find(first));
  EXPECT_TRUE(two.Find(second));
  EXPECT_TRUE(two.Find(third));
}

}  // namespace
