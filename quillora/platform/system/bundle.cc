// SPDX-License-Identifier: Apache-2.0
#include "quillora/platform/system/bundle.h"

#include <libintl.h>
#include <locale.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <unordered_map>

#include "quillora/platform/base/environment.h"
#include "quillora/platform/system/file_contents.h"
#include "quillora/platform/system/key_value_file.h"
#include "quillora/platform/text/pasteboard_types.h"
#include "quillora/platform/text/unicode.h"
#include "quillora/platform/text/utf.h"

#ifndef QUILLORA_RESOURCE_DIR
#define QUILLORA_RESOURCE_DIR "/usr/local/share/quillora"
#endif
#ifndef QUILLORA_BUILD_RESOURCE_DIR
#define QUILLORA_BUILD_RESOURCE_DIR QUILLORA_RESOURCE_DIR
#endif

#ifdef __GLIBC__
// glibc's message-catalogue generation counter: raising it drops gettext's
// cache of looked-up translations, which does not notice a change of LANGUAGE.
extern "C" int _nl_msg_cat_cntr;
#endif

namespace quillora {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kDefaultDomain = "quillora";
constexpr std::string_view kDevelopmentRegion = "en";

bool isBundle(const fs::path& dir) {
  std::error_code ec;
  return fs::is_regular_file(dir / "Info", ec);
}

// Empty when the file is missing or unreadable. Plain reads rather than a
// stream: a stream sets up the C++ locale, which every command would pay for
// at start.
std::string readFile(const fs::path& path) {
  std::optional<FileReader> reader = FileReader::open(path);
  if (!reader) return {};
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(reader->size()));
  char buffer[1 << 14];
  while (std::optional<std::string_view> piece = reader->read(buffer)) {
    if (piece->empty()) return bytes;
    bytes.append(*piece);
  }
  return {};
}

// Locale and domain names become parts of catalogue paths: letters, digits and
// "_.@-" only, so that no value of the environment reaches outside locale/.
bool isSafeName(std::string_view name) {
  if (name.empty() || name.front() == '.') return false;
  for (const char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                    c == '.' || c == '@' || c == '-';
    if (!ok) return false;
  }
  return true;
}

bool isPlainC(std::string_view locale) {
  return locale == "C" || locale == "POSIX" || locale.starts_with("C.") || locale.starts_with("C@");
}

// The languages the user's environment asks for, best first, read the way
// gettext reads them: LANGUAGE (a colon-separated list) ahead of the first of
// LC_ALL, LC_MESSAGES and LANG that is set, with LANGUAGE ignored when that
// locale is plain "C" or "POSIX" (an explicit request for untranslated text).
// Unlike gettext this does not need the locale to be installed: a
// LANG=de_DE.UTF-8 without generated de_DE locale still selects German.
std::vector<std::string> requestedLanguages() {
  const std::string locale(localeVariable("LC_MESSAGES").value_or(""));
  std::vector<std::string> out;
  if (locale.empty() || locale == "C" || locale == "POSIX") return out;
  if (const std::optional<std::string_view> language = environmentValue("LANGUAGE")) {
    std::string_view list = *language;
    while (!list.empty()) {
      const std::size_t colon = list.find(':');
      const std::string_view one = list.substr(0, colon);
      if (!one.empty()) out.emplace_back(one);
      list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
    }
  }
  out.push_back(locale);
  return out;
}

// The catalogue folders to try for one locale name, narrowest first:
// "de_DE.UTF-8@euro" gives de_DE.UTF-8@euro, de_DE@euro, de_DE, de@euro, de.
std::vector<std::string> catalogueNames(std::string_view locale) {
  std::string_view rest = locale;
  std::string_view modifier;
  if (const std::size_t at = rest.find('@'); at != std::string_view::npos) {
    modifier = rest.substr(at);
    rest = rest.substr(0, at);
  }
  if (const std::size_t dot = rest.find('.'); dot != std::string_view::npos) rest = rest.substr(0, dot);
  std::string_view language = rest.substr(0, rest.find('_'));
  std::vector<std::string> out{std::string(locale)};
  auto add = [&](std::string_view base, std::string_view mod) {
    std::string name = std::string(base) + std::string(mod);
    for (const std::string& s : out) {
      if (s == name) return;
    }
    out.push_back(std::move(name));
  };
  if (!modifier.empty()) add(rest, modifier);
  add(rest, {});
  if (!modifier.empty()) add(language, modifier);
  add(language, {});
  return out;
}

fs::path cataloguePath(const fs::path& root, std::string_view language, std::string_view domain) {
  return root / "locale" / std::string(language) / "LC_MESSAGES" / (std::string(domain) + ".mo");
}

// The languages whose catalogue of `domain` the bundle has, in the order the
// user asks for them, then the bundle's development language, as the desktop
// falls back to it; with `firstOnly`, the first of them alone. Empty when the
// bundle has no catalogue at all.
std::vector<std::string> catalogueLanguages(const fs::path& root, std::string_view domain,
                                            std::string_view developmentRegion, bool firstOnly) {
  std::error_code ec;
  std::vector<std::string> out;
  auto add = [&](const std::string& name) {
    for (const std::string& s : out) {
      if (s == name) return;
    }
    out.push_back(name);
  };
  for (const std::string& requested : requestedLanguages()) {
    if (isPlainC(requested)) break;  // "C" in the list ends the search, as in gettext
    if (!isSafeName(requested)) continue;
    for (const std::string& name : catalogueNames(requested)) {
      if (fs::is_regular_file(cataloguePath(root, name, domain), ec)) {
        add(name);
        if (firstOnly) return out;
        break;  // the narrowest catalogue answers for this request
      }
    }
  }
  if (isSafeName(developmentRegion) && fs::is_regular_file(cataloguePath(root, developmentRegion, domain), ec)) {
    add(std::string(developmentRegion));
  }
  return out;
}

// The language whose catalogue of `domain` answers; none when the bundle has
// no catalogue at all.
std::optional<std::string> catalogueLanguage(const fs::path& root, std::string_view domain,
                                             std::string_view developmentRegion) {
  std::vector<std::string> languages = catalogueLanguages(root, domain, developmentRegion, true);
  if (languages.empty()) return std::nullopt;
  return std::move(languages.front());
}

// Sets LANGUAGE for one gettext call and puts the caller's value back.
class ScopedLanguage {
 public:
  explicit ScopedLanguage(const std::string& language) {
    if (const char* old = std::getenv("LANGUAGE")) saved_ = old;
    ::setenv("LANGUAGE", language.c_str(), 1);
#ifdef __GLIBC__
    static std::string last;
    if (last != language) {
      ++_nl_msg_cat_cntr;
      last = language;
    }
#endif
  }
  ~ScopedLanguage() {
    if (saved_) {
      ::setenv("LANGUAGE", saved_->c_str(), 1);
    } else {
      ::unsetenv("LANGUAGE");
    }
  }
  ScopedLanguage(const ScopedLanguage&) = delete;
  ScopedLanguage& operator=(const ScopedLanguage&) = delete;

 private:
  std::optional<std::string> saved_;
};

// The translation of `msgid` in the catalogue of `language`, or none.
//
// gettext picks its catalogue from the thread's LC_MESSAGES locale and from
// LANGUAGE, and ignores LANGUAGE under the plain "C" locale. The lookup runs
// under the C.UTF-8 locale (always present in glibc, unlike de_DE.UTF-8), in
// which gettext honours LANGUAGE, with LANGUAGE set to the language chosen
// above. The process is single-threaded, so the brief change of the
// environment is seen by no one else.
std::optional<std::string> translate(const fs::path& root, const std::string& domain, const std::string& language,
                                     const std::string& msgid) {
  static locale_t messages = [] {
    locale_t l = newlocale(LC_MESSAGES_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    if (!l) l = newlocale(LC_MESSAGES_MASK, "C.utf8", static_cast<locale_t>(nullptr));
    return l;
  }();
  if (!messages) return std::nullopt;
  const std::string dir = (root / "locale").string();
  if (!bindtextdomain(domain.c_str(), dir.c_str())) return std::nullopt;
  bind_textdomain_codeset(domain.c_str(), "UTF-8");
  ScopedLanguage scoped(language);
  const locale_t previous = uselocale(messages);
  const char* found = dgettext(domain.c_str(), msgid.c_str());
  std::optional<std::string> out;
  if (found && found != msgid.c_str()) out = found;  // gettext hands back msgid itself when it has nothing
  uselocale(previous);
  return out;
}

// The items of a comma-separated list, trimmed of blanks; empty items dropped.
std::vector<std::string> listItems(std::u16string_view list) {
  std::vector<std::string> out;
  std::string bytes = utf8FromUtf16(list);
  std::string_view rest = bytes;
  while (!rest.empty()) {
    const std::size_t comma = rest.find(',');
    std::string_view one = rest.substr(0, comma);
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    while (!one.empty() && (one.front() == ' ' || one.front() == '\t')) one.remove_prefix(1);
    while (!one.empty() && (one.back() == ' ' || one.back() == '\t')) one.remove_suffix(1);
    if (!one.empty()) out.emplace_back(one);
  }
  return out;
}

// Type lists name the pasteboard types by their constants' names.
std::vector<std::string> parseTypes(std::u16string_view list) {
  std::vector<std::string> out = listItems(list);
  for (std::string& one : out) {
    if (one == "NSRTFDPboardType") {
      one = NSRTFDPboardType;
    } else if (one == "NSRTFPboardType") {
      one = NSRTFPboardType;
    } else if (one == "NSStringPboardType") {
      one = NSStringPboardType;
    }
  }
  return out;
}

// A catalogue of service definitions is a file directly in the bundle folder.
bool isCatalogueName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

// The keys of a service definition. The last value of a key in a section
// wins, a section named again continues the first, entries before any
// section belong to none.
enum DefinitionField { kMenuItem, kPort, kSend, kReturn, kUserData, kDescription, kGroup, kFields };
constexpr std::string_view kDefinitionKeys[kFields] = {"NSMenuItem", "NSPortName",  "NSSendTypes", "NSReturnTypes",
                                                       "NSUserData", "Description", "Group"};
using DefinitionFields = std::array<std::optional<std::u16string>, kFields>;

void takeField(const KeyValueLine& entry, DefinitionFields& values) {
  for (int f = 0; f < kFields; ++f)
    if (entry.key == kDefinitionKeys[f]) values[f] = entry.value;
}

ServiceDefinition makeDefinition(std::string handler, const DefinitionFields& values) {
  auto get = [&](DefinitionField f) -> std::u16string { return values[f].value_or(u""); };
  ServiceDefinition d;
  d.menuTitle = values[kMenuItem] ? get(kMenuItem) : utf16FromUtf8(handler);
  d.port = utf8FromUtf16(get(kPort));
  d.sendTypes = parseTypes(get(kSend));
  d.returnTypes = parseTypes(get(kReturn));
  d.userData = get(kUserData);
  d.description = get(kDescription);
  d.group = get(kGroup);
  d.handler = std::move(handler);
  return d;
}

}  // namespace

Bundle::Bundle(fs::path root) : root_(std::move(root)) {}

fs::path Bundle::defaultRoot() {
  if (const std::optional<std::string_view> env = environmentValue("QUILLORA_RESOURCES")) return fs::path(*env);
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    const fs::path beside = (exe.parent_path() / ".." / "share" / "quillora").lexically_normal();
    if (isBundle(beside)) return beside;
  }
  if (isBundle(QUILLORA_BUILD_RESOURCE_DIR)) return QUILLORA_BUILD_RESOURCE_DIR;
  return QUILLORA_RESOURCE_DIR;
}

std::optional<std::u16string> Bundle::objectForInfoDictionaryKey(std::string_view key) const {
  if (!info_) {
    info_.emplace();
    const KeyValueFile file = parseKeyValueText(readFile(root_ / "Info"));
    for (const KeyValueLine& l : file.lines()) {
      if (l.kind == KeyValueLine::Kind::entry) info_->emplace_back(l.key, l.value);
    }
  }
  for (auto it = info_->rbegin(); it != info_->rend(); ++it) {
    if (it->first == key) return it->second;
  }
  return std::nullopt;
}

const Bundle& Bundle::mainBundle() {
  static const Bundle bundle(defaultRoot());
  return bundle;
}

std::string Bundle::developmentRegion() const {
  if (auto r = objectForInfoDictionaryKey("CFBundleDevelopmentRegion"); r && !r->empty()) return utf8FromUtf16(*r);
  return std::string(kDevelopmentRegion);
}

std::vector<std::string> Bundle::preferredLocalizations() const {
  return catalogueLanguages(root_, kDefaultDomain, developmentRegion(), false);
}

std::u16string Bundle::localizedStringForKey(std::u16string_view key, std::u16string_view value,
                                             std::string_view table) const {
  const std::u16string fallback(value.empty() ? key : value);
  // gettext's empty msgid is the catalogue header, and a NUL would cut the key.
  if (key.empty() || key.find(u'\0') != std::u16string_view::npos) return fallback;
  const std::string domain(table.empty() ? kDefaultDomain : table);
  if (!isSafeName(domain) || domain.find('@') != std::string::npos) return fallback;
  const std::optional<std::string> language = catalogueLanguage(root_, domain, developmentRegion());
  if (!language) return fallback;
  const std::optional<std::string> found = translate(root_, domain, *language, utf8FromUtf16(key));
  return found ? utf16FromUtf8(*found) : fallback;
}

std::vector<std::string> Bundle::localizations(std::string_view table) const {
  const std::string domain(table.empty() ? kDefaultDomain : table);
  std::vector<std::string> out;
  if (!isSafeName(domain)) return out;
  std::error_code ec;
  for (auto it = fs::directory_iterator(root_ / "locale", ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const std::string language = it->path().filename().string();
    if (isSafeName(language) && fs::is_regular_file(cataloguePath(root_, language, domain), ec)) out.push_back(language);
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::optional<std::u16string> Bundle::localizedStringForKeyInLanguage(std::u16string_view key,
                                                                      std::string_view language,
                                                                      std::string_view table) const {
  if (key.empty() || key.find(u'\0') != std::u16string_view::npos) return std::nullopt;
  const std::string domain(table.empty() ? kDefaultDomain : table);
  const std::string lang(language);
  if (!isSafeName(domain) || domain.find('@') != std::string::npos || !isSafeName(lang)) return std::nullopt;
  std::error_code ec;
  if (!fs::is_regular_file(cataloguePath(root_, lang, domain), ec)) return std::nullopt;
  const std::optional<std::string> found = translate(root_, domain, lang, utf8FromUtf16(key));
  if (!found) return std::nullopt;
  return utf16FromUtf8(*found);
}

std::optional<std::string> Bundle::pathForResource(std::string_view name, std::string_view type) const {
  // A resource is a file directly in the bundle folder.
  const std::string file = type.empty() ? std::string(name) : std::string(name) + "." + std::string(type);
  if (name.empty() || file == "." || file == ".." || file.find('/') != std::string::npos ||
      file.find('\0') != std::string::npos) {
    return std::nullopt;
  }
  const fs::path path = root_ / file;
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return std::nullopt;
  return path.string();
}

const std::vector<ServiceDefinition>& Bundle::serviceDefinitions() const { return serviceDefinitionsOf("Services"); }

std::vector<std::string> Bundle::serviceCatalogues() const {
  const std::optional<std::u16string> listed = objectForInfoDictionaryKey("ServiceCatalogues");
  if (!listed) return {"Services"};
  std::vector<std::string> out;
  for (std::string& name : listItems(*listed)) {
    if (isCatalogueName(name) && std::find(out.begin(), out.end(), name) == out.end()) out.push_back(std::move(name));
  }
  return out;
}

const std::vector<ServiceDefinition>& Bundle::serviceDefinitionsOf(std::string_view catalogue) const {
  if (auto it = catalogues_.find(catalogue); it != catalogues_.end()) return it->second;
  std::vector<ServiceDefinition>& services = catalogues_[std::string(catalogue)];
  if (!isCatalogueName(catalogue)) return services;
  // One pass over the lines, none of them kept.
  std::vector<std::string> handlers;
  std::vector<DefinitionFields> values;
  std::unordered_map<std::string, std::size_t> sectionIndex;
  std::size_t current = SIZE_MAX;
  forEachKeyValueLine(readFile(root_ / std::string(catalogue)), {.sections = true}, [&](const KeyValueLine& l) {
    if (l.kind == KeyValueLine::Kind::section) {
      auto [it, added] = sectionIndex.try_emplace(l.key, handlers.size());
      if (added) {
        handlers.push_back(l.key);
        values.emplace_back();
      }
      current = it->second;
    } else if (l.kind == KeyValueLine::Kind::entry && current != SIZE_MAX) {
      takeField(l, values[current]);
    }
  });
  for (std::size_t i = 0; i < handlers.size(); ++i) services.push_back(makeDefinition(std::move(handlers[i]), values[i]));
  return services;
}

std::vector<ServiceDefinition> Bundle::serviceDefinitionsNamed(std::string_view handler) const {
  std::vector<ServiceDefinition> out;
  for (const std::string& catalogue : serviceCatalogues()) {
    if (auto it = catalogues_.find(catalogue); it != catalogues_.end()) {
      for (const ServiceDefinition& d : it->second)
        if (d.handler == handler) out.push_back(d);
      continue;
    }
    // Every `quillora run` asks this for its first service: the other
    // sections of the catalogue are not parsed.
    bool found = false, inside = false;
    DefinitionFields values;
    forEachKeyValueLine(
        readFile(root_ / catalogue), {.sections = true},
        [&](const KeyValueLine& l) {
          if (l.kind == KeyValueLine::Kind::section) {
            inside = l.key == handler;
            found = found || inside;
          } else if (l.kind == KeyValueLine::Kind::entry && inside) {
            takeField(l, values);
          }
        },
        handler);
    if (found) out.push_back(makeDefinition(std::string(handler), values));
  }
  return out;
}

std::vector<ServiceDefinition> Bundle::allServiceDefinitions() const {
  std::vector<ServiceDefinition> out;
  for (const std::string& catalogue : serviceCatalogues()) {
    const std::vector<ServiceDefinition>& definitions = serviceDefinitionsOf(catalogue);
    out.insert(out.end(), definitions.begin(), definitions.end());
  }
  return out;
}

}  // namespace quillora
