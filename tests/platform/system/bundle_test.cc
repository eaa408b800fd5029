// SPDX-License-Identifier: Apache-2.0
#include "quillora/platform/system/bundle.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <tuple>

#include "quillora/platform/system/key_value_file.h"
#include "quillora/platform/text/pasteboard_types.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/scratch_folder.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;
using testing::ScopedEnvironment;

// The bundle staged by the build; the test runner points QUILLORA_RESOURCES at it.
fs::path stagedBundle() {
  // A variable that is set but empty counts as unset, so the directory compiled in is used instead
  // of an empty path.
  if (const char* env = std::getenv("QUILLORA_RESOURCES"); env && *env) return env;
  return QUILLORA_BUILD_RESOURCE_DIR;
}

// Reads in binary mode so that the bytes reach the parser and the PDF check unchanged. A file that
// cannot be opened gives an empty string, not an error.
std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Clears every variable that chooses the language, then sets the given ones.
class Language {
 public:
  // The clearing has to come first: a variable the caller does not list then stays unset whatever
  // the machine running the tests exports. With {{"LANG", "de_DE.UTF-8"}}, an LC_ALL of the
  // developer's shell would otherwise win over LANG and decide the result.
  Language(std::initializer_list<ScopedEnvironment::Setting> settings)
      : env_({{"LANGUAGE", std::nullopt}, {"LC_ALL", std::nullopt}, {"LC_MESSAGES", std::nullopt},
              {"LANG", std::nullopt}}) {
    env_.set(settings);
  }

 private:
  ScopedEnvironment env_;
};

// Googletest makes a new fixture object for each test, so nothing a Bundle has read or remembered
// in one test can answer for another.
class BundleTest : public ::testing::Test {
 protected:
  // Built before the test body runs, and so before any Language object exists. The language tests
  // therefore need a Bundle that looks at the environment when a text is asked for, not when it is
  // constructed.
  Bundle bundle{stagedBundle()};
};

TEST_F(BundleTest, InfoEntries) {
  EXPECT_EQ(bundle.objectForInfoDictionaryKey("CFBundleName"), u"Quillora");
  // Only the presence of the version is checked, so the number can change without touching this
  // test.
  EXPECT_TRUE(bundle.objectForInfoDictionaryKey("CFBundleVersion").has_value());
  EXPECT_EQ(bundle.objectForInfoDictionaryKey("NoSuchKey"), std::nullopt);
}

TEST_F(BundleTest, StagedFilesParseCleanly) {
  EXPECT_TRUE(parseKeyValueText(readFile(bundle.root() / "Info")).problems().empty());
  // Services has a [handler] heading for each service, hence the sections option. The list is
  // taken by value because the parse result it comes from is a temporary that ends with this
  // statement.
  const auto problems = parseKeyValueText(readFile(bundle.root() / "Services"), {.sections = true}).problems();
  for (const KeyValueProblem& p : problems) ADD_FAILURE() << "Services line " << p.line << ": " << p.message;
}

TEST_F(BundleTest, ServicesNameEveryHandlerInDeclarationOrder) {
  // Compared index by index with the definitions, so a service added to or moved in the Services
  // file has to be added or moved at the same place here.
  const char* const handlers[] = {
      "doUpperService", "doLowerService", "doCapitalizeWordsService", "doCapitalizeSentencesService",
      "doShiftLeftService", "doShiftRightService", "doEntabService", "doDetabService", "doTrimLeftService",
      "doTrimRightService", "doTrimService", "doStatisticsService", "doSortAscendingService",
      "doSortDescendingService", "doInsertTimeService", "doInsertShortDateService", "doInsertLongDateService",
      "doInsertShortDateTimeService", "doInsertLongDateTimeService", "doInsertPathService", "doReformatService",
      "doRemoveAttachmentsService", "doRemoveLinksService", "doRemoveMultipleSpacesService",
      "doRemoveMultipleFeedsService", "doRemoveQuotesService", "doRemoveLineEndingsService",
      "doMacintoshLineEndingsService", "doUnixLineEndingsService", "doWindowsLineEndingsService",
      "doStraightQuotesService", "doSmartQuotesService", "doRotateService", "doMac2WindowsService",
      "doWindows2MacService",
  };
  const auto& defs = bundle.serviceDefinitions();
  // Must stop the test on a mismatch: the loop runs to defs.size() and indexes handlers with the
  // same counter, so a surplus definition would read past the end of the array.
  ASSERT_EQ(defs.size(), std::size(handlers));
  std::set<std::u16string> titles;
  for (std::size_t i = 0; i < defs.size(); ++i) {
    SCOPED_TRACE(handlers[i]);
    EXPECT_EQ(defs[i].handler, handlers[i]);
    EXPECT_EQ(defs[i].port, "Quillora");
    EXPECT_TRUE(defs[i].menuTitle.starts_with(u"Quillora/"));
    // insert() reports false in second when the title is already in the set, which makes the
    // second of two equal titles the one that fails.
    EXPECT_TRUE(titles.insert(defs[i].menuTitle).second) << "menu title used twice";
  }
}

TEST_F(BundleTest, ServicesSendAndReturnWhatTheHandlersNeed) {
  // The vectors are compared element by element, so the order of the types counts too: richest
  // first, plain string last.
  const std::vector<std::string> rich{std::string(NSRTFDPboardType), std::string(NSRTFPboardType),
                                      std::string(NSStringPboardType)};
  const std::vector<std::string> plain{std::string(NSStringPboardType)};
  const std::vector<std::string> none;
  // Handlers that give back the same rich types they accept. A service that takes text and is
  // neither here nor the statistics one must return a plain string only;
  // doCapitalizeSentencesService is such a case, although its word-wise sibling is in the set.
  const std::set<std::string> keepKind{
      "doUpperService",         "doLowerService",          "doCapitalizeWordsService",
      "doEntabService",         "doDetabService",          "doReformatService",
      "doRemoveAttachmentsService", "doRemoveLinksService", "doRemoveMultipleSpacesService",
      "doRemoveMultipleFeedsService", "doRemoveQuotesService", "doStraightQuotesService",
      "doSmartQuotesService"};
  for (const ServiceDefinition& d : bundle.serviceDefinitions()) {
    SCOPED_TRACE(d.handler);
    // The date and time insertions take no input and return a plain string. doInsertPathService
    // shares the prefix but does take a selection, so it is kept out here and falls to the last
    // branch: rich types sent, plain string returned.
    if (d.handler.starts_with("doInsert") && d.handler != "doInsertPathService") {
      EXPECT_EQ(d.sendTypes, none);
      EXPECT_EQ(d.returnTypes, plain);
    } else if (d.handler == "doStatisticsService") {
      EXPECT_EQ(d.sendTypes, rich);
      EXPECT_EQ(d.returnTypes, none);
    } else {
      EXPECT_EQ(d.sendTypes, rich);
      EXPECT_EQ(d.returnTypes, keepKind.contains(d.handler) ? rich : plain);
    }
  }
}

// The order the cases pin down: the locale is the first of LC_ALL, LC_MESSAGES and LANG that is
// set. If that is plain C, or none is set, LANGUAGE is not looked at and the text is English.
// Otherwise the LANGUAGE list goes first, entry by entry: "fr:de:en" has no French catalogue, so
// German answers, while "C:de" stops at C before reaching German.
TEST_F(BundleTest, LanguageFollowsTheEnvironment) {
  struct Case {
    const char* name;
    // The array behind each brace list lives as long as cases, because initializing the aggregate
    // directly extends it as it would for a reference. Cases built by assignment or returned from
    // a function would be left with a dangling list.
    std::initializer_list<ScopedEnvironment::Setting> env;
    std::u16string_view want;  // the text of "Quit"
  } cases[] = {
      {"nothing set: the development language", {}, u"Quit"},
      {"LANG of a locale that is not installed", {{"LANG", "de_DE.UTF-8"}}, u"Beenden"},
      {"back to English in the same process", {{"LANG", "en_US.UTF-8"}}, u"Quit"},
      {"LANGUAGE under C.UTF-8", {{"LANGUAGE", "de"}, {"LANG", "C.UTF-8"}}, u"Beenden"},
      {"LANGUAGE is ignored under plain C", {{"LANGUAGE", "de"}, {"LANG", "C"}}, u"Quit"},
      {"LANGUAGE is ignored when no locale is set", {{"LANGUAGE", "de"}}, u"Quit"},
      {"LC_ALL before LANG", {{"LC_ALL", "en_GB.UTF-8"}, {"LANG", "de_DE.UTF-8"}}, u"Quit"},
      {"LC_MESSAGES before LANG", {{"LC_MESSAGES", "de_AT.UTF-8"}, {"LANG", "en_US.UTF-8"}}, u"Beenden"},
      {"LANGUAGE before LC_ALL", {{"LANGUAGE", "de"}, {"LC_ALL", "en_US.UTF-8"}}, u"Beenden"},
      {"first language with a catalogue", {{"LANGUAGE", "fr:de:en"}, {"LANG", "fr_FR.UTF-8"}}, u"Beenden"},
      {"modifier and codeset", {{"LANG", "de_DE.ISO-8859-15@euro"}}, u"Beenden"},
      {"untranslated language", {{"LANG", "fr_FR.UTF-8"}}, u"Quit"},
      {"C in LANGUAGE ends the search", {{"LANGUAGE", "C:de"}, {"LANG", "fr_FR.UTF-8"}}, u"Quit"},
      {"a path in LANGUAGE is not followed", {{"LANGUAGE", "../../de"}, {"LANG", "en_US.UTF-8"}}, u"Quit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Lives for one round only, so each case starts from cleared variables. The same bundle serves
    // all the rounds, and since the expected answers switch between German and English, a language
    // remembered from an earlier round would show up as a failure.
    Language language(c.env);
    EXPECT_EQ(bundle.localizedStringForKey(u"Quit"), c.want);
  }
}

// The list holds only languages that have a catalogue, in the order asked for, and English is
// added at the end if it is not there yet. "fr:de" thus becomes de, en, while "en:de" stays en, de
// without a second en.
TEST_F(BundleTest, PreferredLocalizationsFollowTheSameChoice) {
  struct Case {
    const char* name;
    std::initializer_list<ScopedEnvironment::Setting> env;
    std::vector<std::string> want;
  } cases[] = {
      {"nothing set", {}, {"en"}},
      {"German", {{"LANG", "de_DE.UTF-8"}}, {"de", "en"}},
      {"untranslated first", {{"LANGUAGE", "fr:de"}, {"LANG", "fr_FR.UTF-8"}}, {"de", "en"}},
      {"English before German", {{"LANGUAGE", "en:de"}, {"LANG", "de_DE.UTF-8"}}, {"en", "de"}},
      {"plain C", {{"LANGUAGE", "de"}, {"LANG", "C"}}, {"en"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Language language(c.env);
    EXPECT_EQ(bundle.preferredLocalizations(), c.want);
  }
}

TEST_F(BundleTest, LookupLeavesTheEnvironmentAsItWas) {
  // There is no French catalogue, so getting "Hilfe" also shows that the search goes on to the
  // locale in LANG once the LANGUAGE list is used up.
  Language language({{"LANGUAGE", "fr"}, {"LANG", "de_DE.UTF-8"}});
  EXPECT_EQ(bundle.localizedStringForKey(u"Help"), u"Hilfe");
  // An implementation that steers the search by changing LANGUAGE for the duration of a lookup has
  // to put the old value back, or the rest of the process would see the changed one.
  ASSERT_NE(std::getenv("LANGUAGE"), nullptr);
  EXPECT_STREQ(std::getenv("LANGUAGE"), "fr");
}

// Every key the provider shows has a text in both languages; German differs
// from the key everywhere, English where the key is not already the text.
TEST_F(BundleTest, EveryKeyIsTranslated) {
  const std::u16string_view keys[] = {u"SERVICE_LAUNCH", u"Quit",   u"Help",   u"Statistics", u"Characters:",
                                      u"Spaces:",        u"Total:", u"Words:", u"Lines:"};
  for (const char* lang : {"de_DE.UTF-8", "en_US.UTF-8"}) {
    Language language({{"LANG", lang}});
    for (std::u16string_view key : keys) {
      // Copying the UTF-16 units one by one into a narrow string is enough for the trace because
      // these keys are all ASCII.
      SCOPED_TRACE(std::string(lang) + " " + std::string(key.begin(), key.end()));
      const std::u16string text = bundle.localizedStringForKey(key);
      EXPECT_FALSE(text.empty());
      // The first letter tells the two locales apart. In English only SERVICE_LAUNCH must differ
      // from its key; "Quit" and the others are already the English text, so equality proves
      // nothing there.
      if (lang[0] == 'd' || key == u"SERVICE_LAUNCH") {
        EXPECT_NE(text, key);
      }
    }
    const std::u16string launch = bundle.localizedStringForKey(u"SERVICE_LAUNCH");
    // The command has to stand untranslated in the text of both languages.
    EXPECT_NE(launch.find(u"quillora menu"), std::u16string::npos);
    if (lang[0] == 'd') {
      // Menu titles are their own keys, like the labels above, so a missing translation can be
      // noticed only in German, where the lookup would hand the title back unchanged.
      for (const ServiceDefinition& d : bundle.serviceDefinitions()) {
        EXPECT_NE(bundle.localizedStringForKey(d.menuTitle), d.menuTitle) << d.handler;
      }
    }
  }
  Language german({{"LANG", "de_DE.UTF-8"}});
  // The checks above only ask for a text that differs from the key, which a wrongly decoded one
  // would pass as well. This one compares an umlaut exactly.
  EXPECT_EQ(bundle.localizedStringForKey(u"Words:"), u"W\u00F6rter:");
}

// The typographic-quotes service needs one code unit per quote.
TEST_F(BundleTest, QuoteKeys) {
  // The keys are themselves quote characters: U+201E asks for the opening quote and U+201D for the
  // closing one. In each language one of them maps to itself, the opening quote in German and the
  // closing quote in English, so a result equal to its key is not a sign of a missing translation
  // here.
  struct Case {
    const char* lang;
    std::u16string_view open, close;
  } cases[] = {
      {"en_US.UTF-8", u"\u201C", u"\u201D"},
      {"de_DE.UTF-8", u"\u201E", u"\u201C"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lang);
    Language language({{"LANG", c.lang}});
    EXPECT_EQ(bundle.localizedStringForKey(u"\u201E"), c.open);
    EXPECT_EQ(bundle.localizedStringForKey(u"\u201D"), c.close);
  }
}

TEST_F(BundleTest, MissingTranslations) {
  // Has to precede the table, because the lookups run while cases is being initialized and not in
  // the loop.
  Language language({{"LANG", "de_DE.UTF-8"}});
  struct Case {
    const char* name;
    // The key with a NUL is passed with its length of 6. A lookup that stopped at the NUL would
    // find "Quit" and answer "Beenden" instead of returning all six units. In the same way the
    // table name with "../de" in it would reach the German catalogue if it were used as part of a
    // path.
    std::u16string got, want;
  } cases[] = {
      {"the key itself", bundle.localizedStringForKey(u"No Such Key"), u"No Such Key"},
      {"an explicit default", bundle.localizedStringForKey(u"No Such Key", u"Vorgabe"), u"Vorgabe"},
      {"the default is only for missing keys", bundle.localizedStringForKey(u"Quit", u"Vorgabe"), u"Beenden"},
      {"empty key is not the catalogue header", bundle.localizedStringForKey(u""), u""},
      {"key with a NUL", bundle.localizedStringForKey(std::u16string_view(u"Quit\0x", 6)),
       std::u16string(u"Quit\0x", 6)},
      {"another table", bundle.localizedStringForKey(u"Quit", {}, "Other"), u"Quit"},
      {"a table name is not a path", bundle.localizedStringForKey(u"Quit", {}, "../de/LC_MESSAGES/quillora"),
       u"Quit"},
      {"the default table by name", bundle.localizedStringForKey(u"Quit", {}, "quillora"), u"Beenden"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.got, c.want);
  }
}

TEST_F(BundleTest, ReadMeIsAPdf) {
  const auto path = bundle.pathForResource("Read Me", "pdf");
  // Ends the test if there is no path, since the lines below dereference it.
  ASSERT_TRUE(path.has_value());
  EXPECT_EQ(fs::path(*path), bundle.root() / "Read Me.pdf");
  const std::string pdf = readFile(*path);
  // Only the header and the end marker are checked, so the document can be rewritten freely.
  EXPECT_TRUE(pdf.starts_with("%PDF-1."));
  EXPECT_NE(pdf.find("%%EOF"), std::string::npos);
}

// Whatever goes wrong gives nullopt: a missing file, an empty name, or a name with ".." in it.
// "../share/quillora/Info" is refused for stepping outside even if it would lead back into the
// bundle.
TEST_F(BundleTest, PathForResourceStaysInTheBundle) {
  struct Case {
    std::string_view name, type;
  } cases[] = {{"Read Me", "txt"}, {"", "pdf"}, {"../share/quillora/Info", ""}, {"..", ""},
               {"locale", ""}, {"Read Me.pdf/..", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + "." + std::string(c.type));
    EXPECT_EQ(bundle.pathForResource(c.name, c.type), std::nullopt);
  }
  // The counterpart to the refusals: an empty type is allowed and means a file name without
  // extension, so it cannot be the reason why the names above fail.
  EXPECT_TRUE(bundle.pathForResource("Info", "").has_value());
}

TEST(Bundle, EmptyFolderGivesKeysAndNothingElse) {
  const testing::ScratchFolder dir("quillora-bundle");
  const Bundle empty{dir.path()};
  // With German chosen, "Quit" can come back only if no catalogue was used. One found through
  // another bundle in the same process would give "Beenden".
  Language language({{"LANG", "de_DE.UTF-8"}});
  EXPECT_EQ(empty.objectForInfoDictionaryKey("CFBundleName"), std::nullopt);
  EXPECT_EQ(empty.localizedStringForKey(u"Quit"), u"Quit");
  EXPECT_EQ(empty.pathForResource("Read Me", "pdf"), std::nullopt);
  EXPECT_TRUE(empty.serviceDefinitions().empty());
}

// Catalogues of service definitions beyond Services are named in Info; a
// name that could leave the bundle folder is not read.
TEST(Bundle, ServiceCatalogues) {
  // The bundle in a folder of its own, so that the catalogue outside it is
  // in the scratch folder too.
  const testing::ScratchFolder dir("quillora-bundle");
  const fs::path root = dir.folder("bundle");
  // Each stream is a temporary, closed at the end of its statement, so the text is on disk before
  // a Bundle reads the folder.
  std::ofstream(root / "Services") << "[doA]\nNSPortName = P\n";
  std::ofstream(root / "Extra") << "[doB]\nNSPortName = P\n[doC]\nNSPortName = P\n";
  // The file lies beside the bundle, and its path begins with the whole path of the bundle folder.
  // A test for containment that compared only the leading characters would take it for a file
  // inside.
  std::ofstream(root.parent_path() / (root.filename().string() + "-outside")) << "[doOutside]\n";

  auto handlers = [](const std::vector<ServiceDefinition>& ds) {
    std::vector<std::string> out;
    for (const ServiceDefinition& d : ds) out.push_back(d.handler);
    return out;
  };
  {
    // Without an Info file the list of catalogues falls back to Services alone, so Extra is not
    // read although it is there.
    const Bundle plain{root};
    EXPECT_EQ(plain.serviceCatalogues(), std::vector<std::string>{"Services"});
    EXPECT_EQ(handlers(plain.allServiceDefinitions()), std::vector<std::string>{"doA"});
  }
  std::ofstream(root / "Info") << "ServiceCatalogues = Services, Extra, Missing, Extra, ../"
                               << root.filename().string() << "-outside, ..\n";
  // A new object, made after Info is written, so the result does not hang on when a Bundle reads
  // that file.
  const Bundle bundle{root};
  // Of the six names in Info three remain: the second Extra is dropped as a repeat, and the two
  // names with ".." are dropped too. Missing stays listed although it has no file, and simply
  // yields no definitions.
  EXPECT_EQ(bundle.serviceCatalogues(), (std::vector<std::string>{"Services", "Extra", "Missing"}));
  EXPECT_EQ(handlers(bundle.serviceDefinitions()), std::vector<std::string>{"doA"});
  EXPECT_EQ(handlers(bundle.serviceDefinitionsOf("Extra")), (std::vector<std::string>{"doB", "doC"}));
  EXPECT_TRUE(bundle.serviceDefinitionsOf("Missing").empty());
  // The rule holds for a name passed in directly as well as for one from Info; otherwise doOutside
  // would turn up here.
  EXPECT_TRUE(bundle.serviceDefinitionsOf("../" + root.filename().string() + "-outside").empty());
  EXPECT_EQ(handlers(bundle.allServiceDefinitions()), (std::vector<std::string>{"doA", "doB", "doC"}));
  // Asked again, the catalogues already read still answer the same.
  EXPECT_EQ(handlers(bundle.serviceDefinitions()), std::vector<std::string>{"doA"});
}

// How a catalogue's lines make the definitions: the last value of a key in
// a section counts, a section named again continues the first, entries before
// any section belong to none, and a service without a title shows its handler.
TEST(Bundle, ServiceDefinitionFields) {
  const testing::ScratchFolder dir("quillora-bundle");
  const fs::path& root = dir.path();
  std::ofstream(root / "Services") << "NSPortName = Nowhere\n"
                                      "[doA]\n"
                                      "NSMenuItem = First\n"
                                      "NSPortName = P\n"
                                      "NSSendTypes = NSStringPboardType\n"
                                      "[doB]\n"
                                      "NSUserData = 7\n"
                                      "[doA]\n"
                                      "NSMenuItem = Second\n"
                                      "NSReturnTypes = NSRTFPboardType, NSStringPboardType\n"
                                      "Description = Does A\n"
                                      "Group = Letters\n";
  // The file below shows how parts merge. doA is opened twice: its port P comes from the first
  // part, its return types from the second, and NSMenuItem, given in both, ends as "Second". It
  // keeps its place before doB because the first heading sets the order.
  const Bundle bundle{root};
  const std::vector<ServiceDefinition>& defs = bundle.serviceDefinitions();
  ASSERT_EQ(defs.size(), 2u);
  const ServiceDefinition& a = defs[0];
  EXPECT_EQ(a.handler, "doA");
  EXPECT_EQ(a.menuTitle, u"Second");
  EXPECT_EQ(a.port, "P");
  EXPECT_EQ(a.sendTypes, std::vector<std::string>{std::string(NSStringPboardType)});
  EXPECT_EQ(a.returnTypes, (std::vector<std::string>{std::string(NSRTFPboardType), std::string(NSStringPboardType)}));
  // The 7 belongs to doB, the section between the two parts of doA, and must not carry over.
  EXPECT_EQ(a.userData, u"");
  EXPECT_EQ(a.description, u"Does A");
  EXPECT_EQ(a.group, u"Letters");
  const ServiceDefinition& b = defs[1];
  EXPECT_EQ(b.handler, "doB");
  EXPECT_EQ(b.menuTitle, u"doB");
  // "Nowhere" stands before the first heading and is no default for sections that name no port.
  EXPECT_EQ(b.port, "");
  EXPECT_TRUE(b.sendTypes.empty());
  EXPECT_TRUE(b.returnTypes.empty());
  EXPECT_EQ(b.userData, u"7");
  EXPECT_EQ(b.description, u"");

  // Looked up by name, before and after the catalogue is read whole, the
  // same fields: the scan that skips other sections loses none of them.
  std::ofstream(root / "Info") << "ServiceCatalogues = Services, Extra\n";
  // Two headings that a quick scan could overlook: the first follows a UTF-8 byte order mark, the
  // other is indented. doA is also defined in Services, so looking it up has to yield one
  // definition from each catalogue.
  std::ofstream(root / "Extra") << "\xEF\xBB\xBF[doA]\nNSPortName = Q\n  [doC]\nNSPortName = R\n";
  auto fields = [](const ServiceDefinition& d) {
    return std::make_tuple(d.handler, d.menuTitle, d.port, d.sendTypes, d.returnTypes, d.userData, d.description,
                           d.group);
  };
  // The first round asks a Bundle that has read nothing yet, the second one that has already
  // loaded all its catalogues.
  for (bool readFirst : {false, true}) {
    SCOPED_TRACE(readFirst);
    const Bundle fresh{root};
    if (readFirst) (void)fresh.allServiceDefinitions();
    // The expected values come from a separate Bundle. Asking fresh for them would load its
    // catalogues and make the first round the same as the second.
    const std::vector<ServiceDefinition> all = Bundle{root}.allServiceDefinitions();
    for (const char* handler : {"doA", "doB", "doC", "doMissing"}) {
      SCOPED_TRACE(handler);
      std::vector<ServiceDefinition> named = fresh.serviceDefinitionsNamed(handler);
      std::vector<ServiceDefinition> want;
      for (const ServiceDefinition& d : all)
        if (d.handler == handler) want.push_back(d);
      // Guards the indexing of want in the next line. For doMissing both lists are empty and the
      // loop does nothing.
      ASSERT_EQ(named.size(), want.size());
      for (std::size_t i = 0; i < named.size(); ++i) EXPECT_EQ(fields(named[i]), fields(want[i]));
    }
  }
  // The loop only compares two ways of reading with each other, so an error common to both would
  // pass. These lines pin the result itself: two definitions, the one from Services first, with
  // its two parts merged.
  EXPECT_EQ(Bundle{root}.serviceDefinitionsNamed("doA").size(), 2u);
  EXPECT_EQ(Bundle{root}.serviceDefinitionsNamed("doA")[0].menuTitle, u"Second");
}

TEST(Bundle, DefaultRoot) {
  {
    // The variable is taken as it stands; the folder does not have to exist.
    ScopedEnvironment env({{"QUILLORA_RESOURCES", "/somewhere/else"}});
    EXPECT_EQ(Bundle::defaultRoot(), fs::path("/somewhere/else"));
  }
  // The test binary has no share/quillora beside it: the build tree's copy.
  ScopedEnvironment env({{"QUILLORA_RESOURCES", std::nullopt}});
  EXPECT_EQ(Bundle::defaultRoot(), fs::path(QUILLORA_BUILD_RESOURCE_DIR));
}

}  // namespace
}  // namespace quillora
