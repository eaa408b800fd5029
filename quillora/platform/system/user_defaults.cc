// SPDX-License-Identifier: Apache-2.0
#include "quillora/platform/system/user_defaults.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

#include "quillora/platform/base/environment.h"
#include "quillora/platform/base/unique_fd.h"
#include "quillora/platform/base/user_database.h"
#include "quillora/platform/system/defaults_syntax.h"
#include "quillora/platform/system/file_contents.h"
#include "quillora/platform/system/key_value_file.h"
#include "quillora/platform/text/utf.h"

namespace quillora {

namespace fs = std::filesystem;

namespace {

struct FileRead {
  enum class Status { ok, missing, unreadable, tooLarge };
  Status status = Status::missing;
  std::string bytes;
  // Set when the file must never be written: why.
  std::optional<std::string> refusal;
};

// Reads the defaults file without following a link and without waiting: a
// FIFO opened for reading would block until a writer came, forever.
FileRead readDefaultsFile(const fs::path& path) {
  FileRead r;
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  if (!fd && errno == ELOOP) {
    // A symbolic link: read what it leads to, once, and never write.
    r.refusal = "it is a symbolic link";
    fd.reset(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  }
  if (!fd) {
    r.status = errno == ENOENT ? FileRead::Status::missing : FileRead::Status::unreadable;
    return r;
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
    if (!r.refusal) r.refusal = "it is not a regular file";
    r.status = FileRead::Status::unreadable;
    return r;
  }
  // Parsing holds several times the file's size, so a file past the cap is
  // not read at all (nor one that grows past it while it is read).
  if (static_cast<std::uintmax_t>(st.st_size) > kMaxUserDefaultsFileSize) {
    r.status = FileRead::Status::tooLarge;
    return r;
  }
  char buf[8192];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buf, sizeof buf);
    if (n > 0 && r.bytes.size() + static_cast<std::size_t>(n) > kMaxUserDefaultsFileSize) {
      r.status = FileRead::Status::tooLarge;
      r.bytes.clear();
      return r;
    }
    if (n > 0) {
      r.bytes.append(buf, static_cast<std::size_t>(n));
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      r.status = FileRead::Status::unreadable;
      r.bytes.clear();
      return r;
    }
  }
  r.status = FileRead::Status::ok;
  return r;
}

// Missing folders are made private (0700), as the XDG base directories ask.
bool makeDirectories(const fs::path& dir) {
  std::error_code ec;
  if (dir.empty() || fs::is_directory(dir, ec)) return true;
  if (dir.has_parent_path() && dir.parent_path() != dir && !makeDirectories(dir.parent_path())) return false;
  return ::mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST;
}

// Serialises read-merge-write between processes sharing the file. The lock is
// a file of its own in the defaults folder: the defaults file is replaced by
// rename, so a lock on it would guard an inode that no longer has the name.
class WriteLock {
 public:
  explicit WriteLock(const fs::path& target) {
    std::string name(1, '.');
    name += target.filename().string();
    name += ".lock";
    const fs::path lock = target.parent_path() / name;
    fd_.reset(::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600));
    if (fd_) {
      while (::flock(fd_.get(), LOCK_EX) != 0 && errno == EINTR) {
      }
    }
  }

 private:
  UniqueFd fd_;  // closing it releases the lock
};

KeyValueFile parseDefaultsText(std::string_view bytes) { return parseKeyValueText(bytes, {.typedEntries = true}); }

// The value an entry line gives: its text, or its typed literal read; none
// for a typed line whose tag or literal does not read.
PropertyList entryValue(const KeyValueLine& l) {
  if (l.kind != KeyValueLine::Kind::entry) return {};
  if (l.type.empty()) return PropertyList::text(l.value);
  const auto type = defaultsTypeNamed(l.type);
  if (!type) return {};
  return parseDefaultsLiteral(utf8FromUtf16(l.value), *type).value;
}

bool sameValue(const PropertyList& a, const PropertyList& b) { return a.type() == b.type() && a == b; }

void checkKey(std::string_view key) {
  if (!isValidKeyValueKey(key)) throw std::invalid_argument("not a valid user-defaults key: '" + std::string(key) + "'");
}

}  // namespace

UserDefaults::UserDefaults(fs::path file) : file_(std::move(file)) {}

fs::path UserDefaults::defaultFile() {
  // Relative values of XDG_CONFIG_HOME are invalid and ignored.
  if (const auto xdg = environmentValue("XDG_CONFIG_HOME"); xdg && fs::path(*xdg).is_absolute())
    return fs::path(*xdg) / "quillora" / "defaults";
  fs::path home;
  if (const auto h = environmentValue("HOME")) home = *h;
  else if (const std::optional<UserEntry> me = userWithId(::getuid())) home = me->home;
  else home = ".";
  return home / ".config" / "quillora" / "defaults";
}

void UserDefaults::collect(const KeyValueFile& file) {
  values_.clear();
  order_.clear();
  for (const KeyValueLine& l : file.lines()) {
    PropertyList v = entryValue(l);
    if (v.isNone()) continue;
    auto [it, added] = values_.insert_or_assign(l.key, std::move(v));  // the last one counts
    if (added) order_.push_back(l.key);
  }
}

void UserDefaults::load() {
  if (loaded_) return;
  loaded_ = true;
  FileRead r = readDefaultsFile(file_);
  refusal_ = r.refusal;
  tooLarge_ = r.status == FileRead::Status::tooLarge;
  if (r.status == FileRead::Status::ok) collect(parseDefaultsText(r.bytes));
}

std::optional<std::string> UserDefaults::readProblem() {
  load();
  if (!tooLarge_) return std::nullopt;
  return file_.string() + " is larger than 1 MiB: it is neither read nor written, and the built-in defaults hold";
}

const PropertyList* UserDefaults::changedValue(std::string_view key) const {
  for (const auto& [k, v] : changed_) {
    if (k == key) return &v;
  }
  return nullptr;
}

PropertyList UserDefaults::objectForKey(std::string_view key) {
  load();
  if (const PropertyList* c = changedValue(key)) return *c;
  if (auto v = values_.find(key); v != values_.end()) return v->second;
  return {};
}

std::optional<std::u16string> UserDefaults::stringForKey(std::string_view key) {
  const PropertyList v = objectForKey(key);
  if (const std::u16string* text = v.asText()) return *text;
  return std::nullopt;
}

std::int64_t UserDefaults::integerForKey(std::string_view key, std::int64_t defaultValue) {
  const PropertyList v = objectForKey(key);
  return v.isNone() ? defaultValue : v.integerValue();
}

bool UserDefaults::boolForKey(std::string_view key, bool defaultValue) {
  const PropertyList v = objectForKey(key);
  return v.isNone() ? defaultValue : v.boolValue();
}

double UserDefaults::doubleForKey(std::string_view key, double defaultValue) {
  const PropertyList v = objectForKey(key);
  return v.isNone() ? defaultValue : v.doubleValue();
}

float UserDefaults::floatForKey(std::string_view key, float defaultValue) {
  const PropertyList v = objectForKey(key);
  return v.isNone() ? defaultValue : v.floatValue();
}

std::vector<std::pair<std::string, PropertyList>> UserDefaults::dictionaryRepresentation() {
  load();
  std::vector<std::pair<std::string, PropertyList>> out;
  for (const std::string& key : order_) {
    if (PropertyList v = objectForKey(key); !v.isNone()) out.emplace_back(key, std::move(v));
  }
  for (const auto& [key, value] : changed_) {
    if (!value.isNone() && !values_.contains(key)) out.emplace_back(key, value);
  }
  return out;
}

void UserDefaults::setObjectForKey(const PropertyList& value, std::string_view key) {
  checkKey(key);
  if (!value.isNone() && !formatDefaultsEntry(key, value)) {
    throw std::invalid_argument(value.asText() ? "a user-defaults text must be well-formed UTF-16"
                                               : "a user-defaults date must lie within the years 1 to 9999");
  }
  // Storing what is stored already changes nothing, so synchronize has nothing
  // to write: every launch stores the tab width, and must not pay an fsync
  // for it.
  const PropertyList current = objectForKey(key);
  if (value.isNone() ? current.isNone() : sameValue(current, value)) return;
  for (auto& [k, v] : changed_) {
    if (k == key) {
      v = value;
      return;
    }
  }
  changed_.emplace_back(std::string(key), value);
}

void UserDefaults::setObjectForKey(std::u16string_view text, std::string_view key) {
  setObjectForKey(PropertyList::text(std::u16string(text)), key);
}

void UserDefaults::setIntegerForKey(std::int64_t value, std::string_view key) {
  checkKey(key);
  if (objectForKey(key).type() == PropertyList::Type::integer) {
    setObjectForKey(PropertyList::integer(value), key);
    return;
  }
  const std::string digits = std::to_string(value);
  setObjectForKey(std::u16string(digits.begin(), digits.end()), key);
}

void UserDefaults::removeObjectForKey(std::string_view key) {
  checkKey(key);
  setObjectForKey(PropertyList(), key);
}

std::optional<std::string> UserDefaults::writeRefusal() {
  load();
  if (!refusal_) return std::nullopt;
  return file_.string() + " is not written: " + *refusal_;
}

bool UserDefaults::synchronize() {
  load();
  if (changed_.empty()) {
    // Nothing to write. A file that is never written was read once; any
    // other is read again to pick up what other processes stored.
    if (refusal_) return true;
    FileRead r = readDefaultsFile(file_);
    refusal_ = r.refusal;
    tooLarge_ = r.status == FileRead::Status::tooLarge;
    if (r.status == FileRead::Status::unreadable || tooLarge_) return false;
    collect(parseDefaultsText(r.status == FileRead::Status::ok ? r.bytes : std::string()));
    return true;
  }
  if (refusal_) return false;
  if (!makeDirectories(file_.parent_path())) return false;
  WriteLock lock(file_);
  // Merge into the file as it is now, so that keys written by another process
  // since load() and lines this reader does not understand are kept.
  FileRead r = readDefaultsFile(file_);
  if (r.refusal) refusal_ = r.refusal;
  tooLarge_ = r.status == FileRead::Status::tooLarge;
  if (r.status == FileRead::Status::unreadable || tooLarge_ || refusal_) return false;
  KeyValueFile file = parseDefaultsText(r.status == FileRead::Status::ok ? r.bytes : std::string());
  std::vector<KeyValueLine>& lines = file.lines();
  for (const auto& [key, value] : changed_) {
    const std::string& k = key;  // a structured binding cannot be captured before C++20's fix in clang 16
    if (value.isNone()) {
      std::erase_if(lines, [&](const KeyValueLine& l) { return l.kind == KeyValueLine::Kind::entry && l.key == k; });
      continue;
    }
    // The line whose value counts now: the last one that reads.
    KeyValueLine* last = nullptr;
    for (KeyValueLine& l : lines) {
      if (l.kind == KeyValueLine::Kind::entry && l.key == k && !entryValue(l).isNone()) last = &l;
    }
    if (!last) {
      lines.emplace_back();
      last = &lines.back();
      last->kind = KeyValueLine::Kind::entry;
      last->key = k;
    }
    last->text = *formatDefaultsEntry(k, value);  // checked when it was set
    *last = parseDefaultsText(last->text).lines().front();
  }
  // Private when new, as the XDG base directories ask of what is in them;
  // an existing file keeps its permissions.
  if (!replaceFileAtomically(file_, file.text(), 0600)) return false;
  collect(file);
  changed_.clear();
  return true;
}

UserDefaults& standardUserDefaults() {
  static UserDefaults defaults(UserDefaults::defaultFile());
  return defaults;
}

}  // namespace quillora
