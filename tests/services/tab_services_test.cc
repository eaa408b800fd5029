// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "tests/services/service_fixture.h"
#include "tests/support/scratch_folder.h"

namespace quillora {
namespace {

using testing::ServiceFixture;
using testing::ServiceResult;

// The tab width is read once per process from the user defaults. Pointing
// them at an empty folder before anything reads them gives the default width
// 4, whatever the user running the tests has set, and keeps the tests from
// writing the user's own settings.
// The folder is removed when the process ends.
const testing::ScratchFolder kDefaultsFolder("quillora-tab-services");
// Constants at namespace scope in one file are initialized in order of declaration, so the folder
// exists before its path is taken here. Making the call an initializer runs it ahead of the test
// bodies. The value is true when setenv succeeded.
const bool kDefaultsIsolated = ::setenv("XDG_CONFIG_HOME", kDefaultsFolder.path().c_str(), 1) == 0;

struct TabServices : ServiceFixture {
  // The expected texts below are worked out for stops every 4 columns. A fatal failure here keeps
  // the test body from running, so another width shows up as one clear failure instead of many
  // wrong texts.
  void SetUp() override { ASSERT_EQ(Quillora::tabs(), 4); }
};

// The amount removed is measured in columns, not units: "  \tx" loses three units because the TAB
// reaches column 4, while six spaces lose four. A shorter run of blanks goes completely, but the
// line end after it stays.
TEST_F(TabServices, ShiftLeftRemovesOneTabStopOfBlanks) {
  struct Case {
    const char* what;
    std::u16string_view in, want;
  } cases[] = {
      {"six spaces keep two", u"      x", u"  x"},
      {"a TAB completes the stop", u"  \tx", u"x"},
      {"the second TAB stays", u"\t\tx", u"\tx"},
      {"fewer blanks than a stop", u"  x", u"x"},
      {"no leading blank", u"x", u"x"},
      {"a line of two spaces keeps its LF", u"  \nb", u"\nb"},
      {"a last line of blanks leaves nothing", u"a\n   ", u"a\n"},
      {"five spaces keep one", u"a\n     ", u"a\n "},
      {"every line", u"    a\r\n\tb\n c", u"a\r\nb\nc"},
      {"empty", u"", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    expectPlainResult("doShiftLeftService", c.in, c.want);
  }
}

// A line without content gets its TAB too, so "\n" becomes "\t\n". The end of the text after a
// final line end is not a line, and empty text stays empty.
TEST_F(TabServices, ShiftRightPutsATabBeforeEveryLine) {
  struct Case {
    std::u16string_view in, want;
  } cases[] = {
      {u"a\nb", u"\ta\n\tb"},
      {u"a\n", u"\ta\n"},
      {u"\n", u"\t\n"},
      {u"a\r\nb", u"\ta\r\n\tb"},
      {u"", u""},
  };
  for (const Case& c : cases) expectPlainResult("doShiftRightService", c.in, c.want);
}

TEST_F(TabServices, ShiftingStyledTextWritesPlainText) {
  for (const char* handler : {"doShiftLeftService", "doShiftRightService"}) {
    SCOPED_TRACE(handler);
    ServiceResult r = runStyled(handler, testing::styledText(u"    one two"));
    EXPECT_FALSE(r.error);
    EXPECT_EQ(r.types, testing::plainOnly());
    // The handler is wrapped in a string_view because == on two char pointers would compare
    // addresses. Shifting right leaves the four blanks as they are and puts the TAB before them.
    EXPECT_EQ(r.plain, std::string_view(handler) == "doShiftLeftService" ? u"one two" : u"\t    one two");
  }
}

// Columns start again at 0 after each line end. In "ab\tx" the TAB stands at column 2 and becomes
// two spaces. Entab replaces a run only where it reaches a stop: the single blank in "abc d" ends
// at column 4 and turns into a TAB, while the two in "a  b" end at column 3 and stay.
TEST_F(TabServices, EntabAndDetabWorkLineByLine) {
  struct Case {
    const char* handler;
    std::u16string_view in, want;
  } cases[] = {
      {"doDetabService", u"ab\tx\n\ty", u"ab  x\n    y"},
      {"doDetabService", u"a\r\n\tb", u"a\r\n    b"},
      {"doEntabService", u"      x\nab  \nabc d", u"\t  x\nab\t\nabc\td"},
      {"doEntabService", u"a  b", u"a  b"},
      {"doEntabService", u"", u""},
      {"doDetabService", u"", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.handler);
    expectPlainResult(c.handler, c.in, c.want);
  }
}

TEST_F(TabServices, EntabAndDetabKeepStyles) {
  const Attributes bold = testing::boldHelvetica();
  const Attributes red = {{std::string(NSFontAttributeName), Font{u"Helvetica", 12}},
                          {std::string(NSForegroundColorAttributeName), Color{1, 0, 0, 1}}};
  AttributedText in;
  in.append(u"ab", bold);
  in.append(u"\t", red);
  in.append(u"c\n", bold);
  in.append(u"    ", red);
  in.append(u"d", bold);

  Pasteboard pb("service");
  pb.declareTypes({std::string(NSRTFPboardType)});
  pb.setData(*RTFFromRange(in, {0, in.length()}), NSRTFPboardType);
  ServiceResult r = run("doDetabService", pb);
  EXPECT_FALSE(r.error);
  // Fatal, because the RTF data is dereferenced next.
  ASSERT_EQ(r.types, std::vector<std::string>{std::string(NSRTFPboardType)});
  std::optional<AttributedText> out = initWithRTF(*pb.dataForType(NSRTFPboardType));
  ASSERT_TRUE(out);
  EXPECT_EQ(out->string(), u"ab  c\n    d");
  // The two spaces of the TAB are red like the TAB, the letters stay bold.
  const auto isRed = [&](std::size_t i) { return out->attributesAtIndex(i).contains(NSForegroundColorAttributeName); };
  // Both lambdas hold out by reference, so once out is replaced by the entabbed text below they
  // look at that text. A character without a font counts as not bold.
  const auto isBold = [&](std::size_t i) {
    const Font* f = out->attributesAtIndex(i).get<Font>(NSFontAttributeName);
    return f && fontHasTraits(*f, NSBoldFontMask);
  };
  // In "ab  c\n    d" the spaces from the TAB are at 2 and 3, c is at 4 and d at 10.
  EXPECT_TRUE(isBold(0) && isBold(1) && isBold(4) && isBold(10));
  EXPECT_TRUE(isRed(2) && isRed(3) && !isRed(4));

  // Runs on the same pasteboard, so its input is the detabbed result and the two services are
  // tested as a round trip.
  ServiceResult back = run("doEntabService", pb);
  EXPECT_FALSE(back.error);
  out = initWithRTF(*pb.dataForType(NSRTFPboardType));
  ASSERT_TRUE(out);
  EXPECT_EQ(out->string(), u"ab\tc\n\td");
  // The four red spaces at 6 to 9 have become one TAB at 5, which stays red, and d has moved from
  // 10 to 6.
  EXPECT_TRUE(isRed(2) && isRed(5) && isBold(6));
}

TEST_F(TabServices, AnAttachmentStaysInItsLineAndTheResultStaysRTFD) {
  Pasteboard pb("service");
  const AttributedText in = testing::textWithAttachment(u"x\t", u"\ty");
  pb.declareTypes({std::string(NSRTFDPboardType)});
  pb.setData(*RTFDFromRange(in, {0, in.length()}), NSRTFDPboardType);
  ServiceResult r = run("doDetabService", pb);
  EXPECT_FALSE(r.error);
  ASSERT_EQ(r.types, std::vector<std::string>{std::string(NSRTFDPboardType)});
  // The attachment ends no line, but like every feed it starts the columns anew.
  std::optional<AttributedText> out = initWithRTFD(*pb.dataForType(NSRTFDPboardType));
  ASSERT_TRUE(out);
  // The first TAB stands at column 1 and fills three columns. The second gives four spaces because
  // the columns restart after the attachment; counted on from column 5 it would give three.
  EXPECT_EQ(out->string(), u"x   \uFFFC    y");
  EXPECT_TRUE(out->containsAttachments());
}

TEST_F(TabServices, NothingToReadFailsWithTheMessage) {
  struct Case {
    const char* handler;
    std::u16string_view message;
  } cases[] = {
      {"doShiftLeftService", u"Error: Couldn't shift left string."},
      {"doShiftRightService", u"Error: Couldn't shift right string."},
      {"doEntabService", u"Error: Couldn't de/encode tabs of string."},
      {"doDetabService", u"Error: Couldn't de/encode tabs of string."},
  };
  for (const Case& c : cases) {
    // Entab and detab fail with the same message, so the handler in the trace is what tells their
    // rows apart.
    SCOPED_TRACE(c.handler);
    expectFailureWithoutText(c.handler, c.message);
  }
}

}  // namespace
}  // namespace quillora
