// SPDX-License-Identifier: Apache-2.0
// The application bundle: the files installed with the program.
//
//   const Bundle& b = desktop.mainBundle();
//   b.objectForInfoDictionaryKey("CFBundleName");   // u"Quillora"
//   b.localizedStringForKey(u"Quit");                // u"Beenden" under German
//   b.pathForResource("Read Me", "pdf");
//
// Layout of the folder: `Info` (key = value), `Services` (the service
// definitions; further catalogues of definitions in files that Info names
// under ServiceCatalogues), `locale/<lang>/LC_MESSAGES/quillora.mo` (gettext catalogues whose
// message ids are the keys) and the resources by file name.
//
// Language: the first language of the environment that the bundle has a
// catalogue for, read as gettext reads it (LANGUAGE, then the first set of
// LC_ALL, LC_MESSAGES, LANG; LANGUAGE is ignored under plain "C"), else the
// development language of `Info` (English). The locale itself need not be
// installed: the lookup runs through dgettext under C.UTF-8 with LANGUAGE set
// to the chosen catalogue for the call. Menu titles of the service
// definitions are keys too: localizedStringForKey(d.menuTitle) translates one.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quillora/platform/base/export.h"

namespace quillora {

// One entry of the desktop's Services menu.
struct QUILLORA_API ServiceDefinition {
  // The title shown in the menu.
  std::u16string menuTitle;
  std::string handler;      // the message the desktop sends, e.g. "doUpperService"
  std::string port;         // "Quillora"
  // The pasteboard types the service takes and gives back, and the text passed to its handler.
  std::vector<std::string> sendTypes;
  std::vector<std::string> returnTypes;
  std::u16string userData;
  // What the service does, in one line, and the group it belongs to in
  // lists and pickers; both keys of the catalogues, empty when not given.
  std::u16string description;
  std::u16string group;
};

// A bundle folder: the Info file and the service catalogues beside it, with their translations.
class QUILLORA_API Bundle {
 public:
  // The bundle at `root`; nothing is read until asked for.
  explicit Bundle(std::filesystem::path root);

  // The installed bundle: $QUILLORA_RESOURCES, else the folder beside the
  // executable's (../share/quillora), else the build tree's staged copy.
  [[nodiscard]] static std::filesystem::path defaultRoot();
  // The process's bundle, on defaultRoot(); made on first use and kept.
  [[nodiscard]] static const Bundle& mainBundle();

  // The bundle's folder, and the value of `key` in its Info file (the last entry of that key); none when absent or unreadable.
  [[nodiscard]] const std::filesystem::path& root() const { return root_; }
  [[nodiscard]] std::optional<std::u16string> objectForInfoDictionaryKey(std::string_view key) const;
  // The translation in the user's language, else `value` when not empty, else the key.
  [[nodiscard]] std::u16string localizedStringForKey(std::u16string_view key, std::u16string_view value = {},
                                                     std::string_view table = {}) const;
  // The bundle's languages (its catalogue folders, "de") in the order the
  // user prefers them, as the language choice above reads the environment,
  // ending with the development language: under LANGUAGE=fr:de, LANG=fr_FR
  // a bundle with German gives {"de", "en"}. Read anew on every call.
  [[nodiscard]] std::vector<std::string> preferredLocalizations() const;
  // The languages the bundle has catalogues of `table` for (the folders of
  // locale/), sorted; for writing files that carry every translation at
  // once, such as a desktop entry's Name[de].
  [[nodiscard]] std::vector<std::string> localizations(std::string_view table = {}) const;
  // The translation of `key` in the catalogue of `language`, one of
  // localizations(); none when that catalogue does not translate it.
  [[nodiscard]] std::optional<std::u16string> localizedStringForKeyInLanguage(std::u16string_view key,
                                                                            std::string_view language,
                                                                            std::string_view table = {}) const;
  // The path of resource `name`.`type`, or none.
  [[nodiscard]] std::optional<std::string> pathForResource(std::string_view name, std::string_view type) const;
  // The definitions of the `Services` file, the bundle's first catalogue.
  [[nodiscard]] const std::vector<ServiceDefinition>& serviceDefinitions() const;
  // The names of the files holding service definitions, in order: the Info
  // entry ServiceCatalogues (comma-separated file names of the bundle
  // folder), else `Services` alone. Names that could leave the folder are
  // skipped.
  [[nodiscard]] std::vector<std::string> serviceCatalogues() const;
  // The definitions in catalogue file `catalogue`; empty when the bundle has
  // no such file. serviceDefinitions() is serviceDefinitionsOf("Services").
  [[nodiscard]] const std::vector<ServiceDefinition>& serviceDefinitionsOf(std::string_view catalogue) const;
  // Every catalogue's definitions in the order of serviceCatalogues(): what a
  // desktop offers.
  [[nodiscard]] std::vector<ServiceDefinition> allServiceDefinitions() const;
  // The definitions of `handler` in every catalogue that has one, in the
  // order of serviceCatalogues(): as filtering allServiceDefinitions(), but a
  // catalogue not read yet is only scanned outside that handler's section.
  [[nodiscard]] std::vector<ServiceDefinition> serviceDefinitionsNamed(std::string_view handler) const;

 private:
  [[nodiscard]] std::string developmentRegion() const;
  std::filesystem::path root_;
  mutable std::optional<std::vector<std::pair<std::string, std::u16string>>> info_;
  mutable std::map<std::string, std::vector<ServiceDefinition>, std::less<>> catalogues_;
};

}  // namespace quillora
