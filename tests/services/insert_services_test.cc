// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "quillora/platform/system/date_formatter.h"
#include "quillora/platform/rich/rich_text.h"
#include "quillora/platform/text/utf.h"
#include "tests/services/service_fixture.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/scratch_folder.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;

using InsertServices = testing::ServiceFixture;
using testing::ServiceResult;

// Services that put new text in place of the selection are tested here: dates and times from
// formatters, and the listing of a folder named by the selected path. The date worker gets a fixed
// formatter and moment, while the handlers that read the clock are compared with every second the
// request may have fallen in. The path tests build a small folder tree of their own and compare
// full listings with it.
TEST_F(InsertServices, DateWorkerWritesTheFormattedDateOverAnySelection) {
  // Locale and time zone are given explicitly, so the expected string doesn't depend on the
  // settings of the machine.
  DateFormatter f("de_DE", u"UTC");
  f.setDateStyle(DateFormatterStyle::Full);
  f.setTimeStyle(DateFormatterStyle::Medium);
  const TimePoint date = std::chrono::system_clock::from_time_t(1709647629);  // 2024-03-05 14:07:09 UTC

  AttributedText styled(u"selected", {{std::string(NSFontAttributeName), Font{u"Helvetica", 12, true}}});
  Pasteboard pb("service");
  pb.declareTypes({std::string(NSRTFPboardType)});
  pb.setData(*RTFFromRange(styled, {0, styled.length()}), NSRTFPboardType);
  provider.insertDateService(pb, &f, date);
  EXPECT_EQ(pb.types(), std::vector<std::string>{std::string(NSStringPboardType)});
  EXPECT_EQ(pb.stringForType(NSStringPboardType), u"Dienstag, 5. M\u00E4rz 2024 um 14:07:09");

  // Without a formatter nothing is written.
  const int before = pb.changeCount();
  provider.insertDateService(pb, nullptr, date);
  EXPECT_EQ(pb.changeCount(), before);
}

TEST_F(InsertServices, HandlersUseTheirSharedFormatters) {
  struct Case {
    std::string_view handler;
    // Each handler is paired with the function that returns its formatter, so the expected text
    // follows the machine's locale and zone and no string is fixed here.
    const DateFormatter* (*factory)();
  };
  const Case cases[] = {
      {"doInsertTimeService", timeFormatter},
      {"doInsertShortDateService", shortDateFormatter},
      {"doInsertLongDateService", longDateFormatter},
      {"doInsertShortDateTimeService", shortDateTimeFormatter},
      {"doInsertLongDateTimeService", longDateTimeFormatter},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.handler));
    // Rounding down keeps the steps on whole seconds. For a request from 10.9 to 11.1 the loop
    // tries 10 and 11; from an unrounded 10.9 the next step would be 11.9, past the end, and a
    // text made at 11 would be missed.
    const auto before = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    ServiceResult r = runPlain(c.handler, u"ignored");
    const auto after = std::chrono::system_clock::now();
    EXPECT_FALSE(r.error);
    ASSERT_TRUE(r.plain);
    // The text is the formatter's for some second of the request.
    bool matched = false;
    for (auto t = before; t <= after && !matched; t += std::chrono::seconds(1))
      matched = *r.plain == c.factory()->stringFromDate(t);
    EXPECT_TRUE(matched) << utf8FromUtf16(*r.plain);
  }
}

class InsertPathService : public testing::ServiceFixture {
 protected:
  void SetUp() override {
    // The folder s has to exist before the file s/c can be opened for writing.
    fs::create_directories(root_ / "s");
    std::ofstream(root_ / "a") << "x";
    std::ofstream(root_ / "b") << "x";
    std::ofstream(root_ / "s" / "c") << "x";
    std::ofstream(root_ / ".h") << "x";
  }
  std::u16string root() const { return scratch_.u16(); }

  // This must stay declared before root_, which is a reference taken from it: members are
  // initialised in the order of their declaration.
  testing::ScratchFolder scratch_{"quillora-path"};
  const fs::path& root_ = scratch_.path();
};

TEST_F(InsertPathService, ListsEverythingBelowTheFolder) {
  const std::u16string r = root();
  struct Case {
    const char* name;
    std::u16string selection, want;
  };
  // The listing includes the hidden file, names a folder before its contents and has no feed at
  // the end. The selection is taken as it stands, so a line end or a leading space makes it a path
  // that names no folder.
  const Case cases[] = {
      {"the folder", r, r + u"/.h\n" + r + u"/a\n" + r + u"/b\n" + r + u"/s\n" + r + u"/s/c"},
      {"a subfolder", r + u"/s", r + u"/s/c"},
      {"with its line end", r + u"\n", u""},
      {"with a leading space", u" " + r, u""},
      {"a file", r + u"/a", u""},
      {"a missing folder", r + u"/none", u""},
      {"empty", u"", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ServiceResult res = runPlain("doInsertPathService", c.selection);
    EXPECT_FALSE(res.error);
    // A path that lists nothing is still answered: the empty string is written in place of the
    // selection, without an error.
    EXPECT_TRUE(res.written);
    EXPECT_EQ(res.types, std::vector<std::string>{std::string(NSStringPboardType)});
    EXPECT_EQ(res.plain, c.want);
  }
}

TEST_F(InsertPathService, TildeIsTheHomeFolder) {
  testing::ScopedEnvironment env;
  // HOME points at the test's own tree, so "~/s" must come back as the full path of the file in
  // it.
  env.set("HOME", root_.string());
  ServiceResult res = runPlain("doInsertPathService", u"~/s");
  EXPECT_EQ(res.plain, root() + u"/s/c");
}

TEST_F(InsertPathService, StyledSelectionIsReadAsItsCharacters) {
  const std::u16string sub = root() + u"/s";
  AttributedText styled(sub, {{std::string(NSFontAttributeName), Font{u"Helvetica", 12, true}}});
  Pasteboard pb("service");
  pb.declareTypes({std::string(NSRTFPboardType)});
  pb.setData(*RTFFromRange(styled, {0, styled.length()}), NSRTFPboardType);
  ServiceResult res = run("doInsertPathService", pb);
  EXPECT_EQ(res.types, std::vector<std::string>{std::string(NSStringPboardType)});
  EXPECT_EQ(res.plain, sub + u"/c");
}

TEST_F(InsertPathService, NoTextFails) {
  ServiceResult res = runWithoutText("doInsertPathService");
  // Having no text at all is the error here, unlike a path that can't be listed, which gives an
  // empty result.
  EXPECT_EQ(res.error, u"Error: Couldn't insert contents of path.");
  EXPECT_FALSE(res.written);
}

}  // namespace
}  // namespace quillora
