// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "quillora/collections/summaries.h"
#include "quillora/platform/system/user_defaults.h"
#include "quillora/services/mail_services.h"
#include "tests/services/service_fixture.h"
#include "tests/support/scratch_folder.h"

namespace quillora {
namespace {

using testing::ServiceFixture;
using testing::ServiceResult;

// The user defaults in a folder of their own before anything reads them, so
// that the user's own SummarySentences neither counts nor is written.
// The folder is removed when the process ends.
const testing::ScratchFolder kDefaultsFolder("quillora-mail-services");
// Variables at namespace scope in one file are initialized in the order of their definitions, so
// the folder must stay above this line. The flag exists to have setenv called during that phase,
// ahead of the tests. setenv copies the string, so the pointer need not outlive the call.
const bool kDefaultsIsolated = ::setenv("XDG_CONFIG_HOME", kDefaultsFolder.path().c_str(), 1) == 0;

using MailServices = ServiceFixture;

// A line end is kept or joined according to the lines on both sides of it. In "Items:\n- a\n>
// b\nc" the break after the colon stays, and so do those before the list item and the quote, but
// "c" is an ordinary line and joins the quote above it.
TEST_F(MailServices, UnwrapJoinsHardWrappedLines) {
  struct Case {
    const char* what;
    std::u16string_view in, want;
  } cases[] = {
      {"a single line end is a space", u"one\ntwo", u"one two"},
      {"a blank line stays one", u"one\n\n\ntwo", u"one\n\ntwo"},
      {"lists, quotes and a colon keep their lines", u"Items:\n- a\n> b\nc", u"Items:\n- a\n> b c"},
      {"CR LF counts once; the last line end goes", u"one\r\ntwo\r\n", u"one two"},
      {"runs of blanks shrink", u"one   two", u"one two"},
      {"empty", u"", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    expectPlainResult("doUnwrapMailService", c.in, c.want);
  }
  // Styled text comes back plain.
  ServiceResult styled = runStyled("doUnwrapMailService", testing::styledText(u"bold\nnext"));
  EXPECT_FALSE(styled.error);
  EXPECT_EQ(styled.types, testing::plainOnly());
  EXPECT_EQ(styled.plain, u"bold next");
  expectFailureWithoutText("doUnwrapMailService", u"Error: Couldn't unwrap string.");
}

// The sentences of a summary in their order, split at the ". " joining them.
std::vector<std::u16string> sentencesOf(std::u16string_view summary) {
  std::vector<std::u16string> out;
  std::size_t start = 0;
  // The piece takes the full stop along and the search goes on behind the space. For "A b. C d."
  // the dot is at 3, the piece is the 4 units "A b." and the next one starts at 5.
  for (std::size_t dot; (dot = summary.find(u". ", start)) != std::u16string_view::npos; start = dot + 2)
    out.emplace_back(summary.substr(start, dot + 1 - start));
  // The last sentence has no ". " behind it and is picked up here; an empty summary yields no
  // sentence at all.
  if (start < summary.size()) out.emplace_back(summary.substr(start));
  return out;
}

TEST_F(MailServices, SummarizeKeepsTheCountOfTheDefault) {
  // Five sentences, which is the most that the row storing 9 can get back.
  const std::u16string text =
      u"The river floods the valley every spring. Farmers in the valley plant rice after the river floods. "
      u"A heron stood still. The valley farmers depend on the river for their rice. Nobody knows why.";
  UserDefaults& defaults = standardUserDefaults();
  struct Case {
    const char* what;
    std::optional<std::u16string> stored;
    std::size_t sentences;
  } cases[] = {
      {"absent: three", std::nullopt, 3},
      {"one", u"1", 1},
      {"more than the text holds: all of them", u"9", 5},
      {"zero: three", u"0", 3},
      {"not a number: three", u"many", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.stored) {
      defaults.setObjectForKey(*c.stored, "SummarySentences");
    } else {
      // The defaults object is shared by the rows, so an absent entry has to be made absent and
      // not merely left unset.
      defaults.removeObjectForKey("SummarySentences");
    }
    ServiceResult r = runPlain("doSummarizeService", text);
    ASSERT_FALSE(r.error);
    ASSERT_TRUE(r.plain);
    const std::vector<std::u16string> got = sentencesOf(*r.plain);
    EXPECT_EQ(got.size(), c.sentences);
    // Whole sentences of the text, in its order.
    std::size_t at = 0;
    for (const std::u16string& s : got) {
      const std::size_t found = text.find(s, at);
      EXPECT_NE(found, std::u16string::npos) << std::string(s.begin(), s.end());
      // The next search starts behind this sentence, so one that is repeated or out of order is
      // not found. After a miss the position stays, and the remaining sentences are still checked.
      if (found != std::u16string::npos) at = found + s.size();
    }
  }
  // Leaves the shared defaults without an entry, so that a later summary in this process gets the
  // count of three again.
  defaults.removeObjectForKey("SummarySentences");
}

TEST_F(MailServices, SummarizeWithoutSentencesWritesNothing) {
  for (std::u16string_view in : {u"", u"   \n\t", u"----"}) {
    SCOPED_TRACE(std::string(in.begin(), in.end()));
    ServiceResult r = runPlain("doSummarizeService", in);
    // Text without a sentence is no error, yet nothing is written either. This differs from a
    // pasteboard without text, which gives the message below.
    EXPECT_FALSE(r.error);
    EXPECT_FALSE(r.written);
  }
  expectFailureWithoutText("doSummarizeService", u"Error: Couldn't summarize string.");
}

TEST(SummarySentenceCount, FromTheDefaults) {
  const testing::ScratchFolder dir("quillora-summary");
  const std::filesystem::path file = dir.path() / "defaults";
  struct Case {
    const char* stored;  // nullptr: no entry
    std::size_t want;
  } cases[] = {{nullptr, 3}, {"5", 5}, {"1", 1}, {"0", 3}, {"-2", 3}, {"abc", 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored ? c.stored : "absent");
    // The stream is a temporary: it truncates the file, so nothing of the previous row remains,
    // and closes it at the end of the statement, before the defaults are opened on it.
    std::ofstream(file) << (c.stored ? std::string("SummarySentences = ") + c.stored + "\n" : "");
    // Constructed anew for each row, after the file has been written. Zero, a negative number and
    // a word must all fall back to three.
    UserDefaults defaults(file);
    EXPECT_EQ(summarySentenceCount(defaults), c.want);
  }
}

}  // namespace
}  // namespace quillora
