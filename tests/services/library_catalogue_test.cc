// SPDX-License-Identifier: Apache-2.0
// The second catalogue: its handler table, its own service definitions and
// their texts in both languages, apart from the 35.
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "quillora/platform/system/bundle.h"
#include "quillora/platform/system/key_value_file.h"
#include "quillora/platform/text/pasteboard_types.h"
#include "quillora/platform/text/utf.h"
#include "quillora/services/quillora.h"
#include "tests/support/scoped_environment.h"

namespace quillora {
namespace {

using testing::ScopedEnvironment;

// Holds the second catalogue's definition file against the handler table compiled into the
// program, by position, by unique name and title, by pasteboard types and by translated text. The
// fixture loads the bundle from its default root and supplies the definitions as the program sees
// them. readFile hands over the raw bytes instead, so that tests can run the parser themselves and
// reach its problem list and single keys; a file that does not open reads as an empty string. The
// last test changes the locale variables, and the lookups that need German happen while that scope
// lasts.
std::string readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class LibraryCatalogue : public ::testing::Test {
 protected:
  Bundle bundle{Bundle::defaultRoot()};
};

TEST_F(LibraryCatalogue, DefinitionsMatchTheHandlerTable) {
  EXPECT_EQ(bundle.serviceCatalogues(), (std::vector<std::string>{"Services", "LibraryServices"}));
  const auto& definitions = bundle.serviceDefinitionsOf("LibraryServices");
  const auto handlers = Quillora::libraryHandlers();
  // Fatal, because the loop below uses one index for both lists. Entries are compared by position,
  // so a service added or moved on one side must be added or moved on the other as well.
  ASSERT_EQ(definitions.size(), handlers.size());
  for (std::size_t i = 0; i < definitions.size(); ++i) {
    SCOPED_TRACE(definitions[i].handler);
    EXPECT_EQ(definitions[i].handler, handlers[i].name);
    EXPECT_EQ(definitions[i].port, "Quillora");
    EXPECT_TRUE(definitions[i].handler.starts_with("do") && definitions[i].handler.ends_with("Service"));
  }
  const auto all = Quillora::allHandlers();
  ASSERT_EQ(all.size(), Quillora::handlers().size() + handlers.size());
  for (std::size_t i = 0; i < all.size(); ++i) {
    // The joint table must be the first table followed by the second. With 35 entries in the
    // first, index 34 is checked against its last entry and index 35 against handlers[0].
    const auto& want = i < Quillora::handlers().size() ? Quillora::handlers()[i]
                                                       : handlers[i - Quillora::handlers().size()];
    EXPECT_EQ(all[i].name, want.name);
  }
  const auto problems =
      parseKeyValueText(readFile(bundle.root() / "LibraryServices"), {.sections = true}).problems();
  // Non-fatal, so one run lists each problem the parser found, with its line.
  for (const KeyValueProblem& p : problems) ADD_FAILURE() << "LibraryServices line " << p.line << ": " << p.message;
}

// One submenu for both catalogues: no title or handler may be used twice.
TEST_F(LibraryCatalogue, TitlesAndNamesAreTheirOwn) {
  std::set<std::string> names;
  std::set<std::u16string> titles;
  for (const ServiceDefinition& d : bundle.allServiceDefinitions()) {
    SCOPED_TRACE(d.handler);
    // insert() reports false in second when the value is already in the set, which is how a repeat
    // across the two catalogues shows up.
    EXPECT_TRUE(names.insert(d.handler).second) << "handler defined twice";
    EXPECT_TRUE(titles.insert(d.menuTitle).second) << "menu title used twice";
    EXPECT_TRUE(d.menuTitle.starts_with(u"Quillora/"));
  }
  // The loop above goes from definitions to names; this one goes the other way and finds a handler
  // in the code that no catalogue defines.
  for (const auto& entry : Quillora::allHandlers()) EXPECT_TRUE(names.contains(std::string(entry.name))) << entry.name;
}

TEST_F(LibraryCatalogue, TypesSayWhatComesBack) {
  // Types are compared as vectors, so their order counts too: RTFD, then RTF, then the plain
  // string.
  const std::vector<std::string> rich{std::string(NSRTFDPboardType), std::string(NSRTFPboardType),
                                      std::string(NSStringPboardType)};
  const std::vector<std::string> styledOnly{std::string(NSRTFDPboardType), std::string(NSRTFPboardType)};
  const std::vector<std::string> plain{std::string(NSStringPboardType)};
  const std::set<std::string> keepKind{"doRemoveDiacriticsService", "doNormalizeNFCService", "doNormalizeNFDService",
                                       "doExpandLigaturesService"};
  const std::set<std::string> makeStyled{"doMakeLinksClickableService", "doConvertHTMLService"};
  for (const ServiceDefinition& d : bundle.serviceDefinitionsOf("LibraryServices")) {
    SCOPED_TRACE(d.handler);
    EXPECT_EQ(d.sendTypes, rich);
    // A service named in neither set must return the plain string alone. One that gives back
    // styled text therefore has to be entered in keepKind or makeStyled: doConvertHTMLService, for
    // instance, is expected to offer RTFD and RTF but no plain string.
    EXPECT_EQ(d.returnTypes, keepKind.contains(d.handler) ? rich : makeStyled.contains(d.handler) ? styledOnly : plain);
  }
}

// Title, description and group of every service are keys of the template
// with a German text; English is the key itself.
TEST_F(LibraryCatalogue, TextsInBothLanguages) {
  const KeyValueFile file = parseKeyValueText(readFile(bundle.root() / "LibraryServices"), {.sections = true});
  const std::string pot = readFile(bundle.root() / "quillora.pot");
  // These three variables take precedence over LANG in the usual locale lookup, so they are given
  // no value here; otherwise a setting of the user's could win over German.
  ScopedEnvironment german({{"LANGUAGE", std::nullopt}, {"LC_ALL", std::nullopt}, {"LC_MESSAGES", std::nullopt},
                    {"LANG", "de_DE.UTF-8"}});
  for (const ServiceDefinition& d : bundle.serviceDefinitionsOf("LibraryServices")) {
    for (const char* key : {"NSMenuItem", "Description", "Group"}) {
      SCOPED_TRACE(d.handler + " " + key);
      const std::optional<std::u16string> text = file.value(key, d.handler);
      ASSERT_TRUE(text && !text->empty());
      // The closing quote belongs to the search, so a longer msgid that merely begins with this
      // text does not count.
      EXPECT_NE(pot.find("msgid \"" + utf8FromUtf16(*text) + "\""), std::string::npos) << "not in the template";
      // A text without a translation comes back as its key, so a German text spelled exactly like
      // the English one would fail here too.
      EXPECT_NE(bundle.localizedStringForKey(*text), *text) << "no German text";
    }
  }
}

}  // namespace
}  // namespace quillora
