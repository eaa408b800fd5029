/*
 * Checks the sorting of lines by natural order, where digits compare by their value and case is
 * ignored. The table runs each text through naturallySortedLines in both directions, and the
 * handler tests then confirm that the two services pick the right direction and write plain text.
 */
#include "services/natural_sort_services.h"

#include <gtest/gtest.h>

#include "tests/services/service_fixture.h"

namespace quillora {
namespace {

using testing::ServiceFixture;
using testing::ServiceResult;

TEST(NaturallySortedLines, NumbersAsNumbersCaseIgnored) {
  struct Case {
    const char* what;
    std::u16string_view in, ascending, descending;
  } cases[] = {
      {"numbers by value", u"file 10\nfile 9\nfile 100\n", u"file 9\nfile 10\nfile 100\n",
       u"file 100\nfile 10\nfile 9\n"},
      {"case ignored, equal lines in a fixed order", u"b\nB\nA\na\n", u"A\na\nB\nb\n", u"b\nB\na\nA\n"},
      {"leading zeros: the shorter first", u"x007\nx7\n", u"x7\nx007\n", u"x007\nx7\n"},
      {"a number against a letter", u"a1c\na01b\n", u"a01b\na1c\n", u"a1c\na01b\n"},
      {"terminators stay in place", u"b\r\na\n", u"a\r\nb\n", u"b\r\na\n"},
      {"a last line without terminator", u"b\na", u"a\nb", u"b\na"},
      {"inconsistent for the plain comparison, ordered here", u"a001\na1bxx\na1c\n", u"a001\na1bxx\na1c\n",
       u"a1c\na1bxx\na001\n"},
      {"numbers past 64 bits do not break the order", u"n99999999999999999999999\nn1\n",
       u"n1\nn99999999999999999999999\n", u"n99999999999999999999999\nn1\n"},
      {"one line", u"only", u"only", u"only"},
      {"empty", u"", u"", u""},
  };
  // In all cases the descending lines are the ascending ones reversed, ties included, so the order
  // must not depend on the input's. "a01b" precedes "a1c" because 01 and 1 are equal in value and
  // b decides. Terminators belong to the position: "b\r\na\n" becomes "a\r\nb\n".
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(naturallySortedLines(c.in, false), c.ascending);
    EXPECT_EQ(naturallySortedLines(c.in, true), c.descending);
  }
}

using NaturalSortServices = ServiceFixture;

TEST_F(NaturalSortServices, PlainOut) {
  expectPlainResult("doSortNaturalAscendingService", u"img12\nIMG2\n", u"IMG2\nimg12\n");
  expectPlainResult("doSortNaturalDescendingService", u"img2\nimg12\n", u"img12\nimg2\n");
  ServiceResult styled = runStyled("doSortNaturalAscendingService", testing::styledText(u"b10\nb9"));
  EXPECT_EQ(styled.types, testing::plainOnly());
  // Comparing character by character would put "b10" first, as 1 precedes 9; by value 9 precedes
  // 10.
  EXPECT_EQ(styled.plain, u"b9\nb10");
  for (const char* handler : {"doSortNaturalAscendingService", "doSortNaturalDescendingService"})
    expectFailureWithoutText(handler, u"Error: Couldn't sort lines of string.");
}

}  // namespace
}  // namespace quillora
