#include "host/platform/system/user_defaults.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <limits>
#include <stdexcept>

#include "host/platform/system/file_contents.h"
#include "host/platform/system/key_value_file.h"
#include "host/platform/text/utf.h"

namespace quillora {

namespace fs = std::filesystem;

namespace {

struct FileRead {
  enum class Status { ok, missing, unreadable };
  Status status = Status::missing;
  std::string bytes;
};

FileRead readWholeFile(const fs::path& path) {
  FileRead r;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    r.status = errno == ENOENT ? FileRead::Status::missing : FileRead::Status::unreadable;
    return r;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    r.status = FileRead::Status::unreadable;
    return r;
  }
  char buf[8192];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n > 0) {
      r.bytes.append(buf, static_cast<std::size_t>(n));
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      ::close(fd);
      r.status = FileRead::Status::unreadable;
      r.bytes.clear();
      return r;
    }
  }
  ::close(fd);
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
// a file of its own: the defaults file is replaced by rename, so a lock on it
// would guard an inode that no longer has the name.
class WriteLock {
 public:
  explicit WriteLock(const fs::path& target) {
    std::string name(1, '.');
    name += target.filename().string();
    name += ".lock";
    const fs::path lock = target.parent_path() / name;
    fd_ = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ >= 0) {
      while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
      }
    }
  }
  ~WriteLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
  }
  WriteLock(const WriteLock&) = delete;
  WriteLock& operator=(const WriteLock&) = delete;

 private:
  int fd_ = -1;
};

void collectValues(const KeyValueFile& file, std::map<std::string, std::u16string, std::less<>>& values) {
  values.clear();
  for (const KeyValueLine& l : file.lines()) {
    if (l.kind == KeyValueLine::Kind::entry) values[l.key] = l.value;  // the last one counts
  }
}

// The leading integer of a stored text, as strtoll reads it: blanks, a sign,
// digits; 0 without digits; held within the 64-bit range.
std::int64_t leadingInteger(std::u16string_view s) {
  std::size_t i = 0;
  while (i < s.size() && (s[i] == u' ' || (s[i] >= u'\t' && s[i] <= u'\r'))) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) negative = s[i++] == u'-';
  constexpr std::uint64_t kMaxMagnitude = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1;
  std::uint64_t magnitude = 0;
  for (; i < s.size() && s[i] >= u'0' && s[i] <= u'9'; ++i) {
    magnitude = magnitude * 10 + static_cast<std::uint64_t>(s[i] - u'0');
    if (magnitude >= kMaxMagnitude) {
      magnitude = kMaxMagnitude;
      break;
    }
  }
  if (negative) return magnitude == kMaxMagnitude ? std::numeric_limits<std::int64_t>::min()
                                                  : -static_cast<std::int64_t>(magnitude);
  return magnitude >= kMaxMagnitude ? std::numeric_limits<std::int64_t>::max()
                                    : static_cast<std::int64_t>(magnitude);
}

void checkKey(std::string_view key) {
  if (!isValidKeyValueKey(key)) throw std::invalid_argument("not a valid user-defaults key: '" + std::string(key) + "'");
}

}  // namespace

UserDefaults::UserDefaults(fs::path file) : file_(std::move(file)) {}

fs::path UserDefaults::defaultFile() {
  // Relative values of XDG_CONFIG_HOME are invalid and ignored.
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg && fs::path(xdg).is_absolute()) {
    return fs::path(xdg) / "quillora" / "defaults";
  }
  fs::path home;
  if (const char* h = std::getenv("HOME"); h && *h) {
    home = h;
  } else if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) {
    home = pw->pw_dir;
  } else {
    home = ".";
  }
  return home / ".config" / "quillora" / "defaults";
}

void UserDefaults::load() {
  if (loaded_) return;
  loaded_ = true;
  FileRead r = readWholeFile(file_);
  readable_ = r.status != FileRead::Status::unreadable;
  if (r.status == FileRead::Status::ok) collectValues(parseKeyValueText(r.bytes), values_);
}

std::optional<std::u16string> UserDefaults::objectForKey(std::string_view key) {
  load();
  if (auto c = changed_.find(key); c != changed_.end()) return c->second;
  if (auto v = values_.find(key); v != values_.end()) return v->second;
  return std::nullopt;
}

std::int64_t UserDefaults::integerForKey(std::string_view key, std::int64_t defaultValue) {
  const std::optional<std::u16string> value = objectForKey(key);
  return value ? leadingInteger(*value) : defaultValue;
}

void UserDefaults::setIntegerForKey(std::int64_t value, std::string_view key) {
  const std::string digits = std::to_string(value);
  setObjectForKey(std::u16string(digits.begin(), digits.end()), key);
}

void UserDefaults::setObjectForKey(std::u16string_view value, std::string_view key) {
  checkKey(key);
  if (!isWellFormedUtf16(value)) throw std::invalid_argument("a user-defaults value must be well-formed UTF-16");
  load();
  // Storing what the file already holds changes nothing, so synchronize has
  // nothing to write: every launch stores the tab width, and must not pay an
  // fsync for it.
  if (auto it = values_.find(key); it != values_.end() && it->second == value && !changed_.contains(key)) return;
  changed_.insert_or_assign(std::string(key), std::u16string(value));
}

void UserDefaults::removeObjectForKey(std::string_view key) {
  checkKey(key);
  load();
  changed_.insert_or_assign(std::string(key), std::nullopt);
}

bool UserDefaults::synchronize() {
  load();
  // Write through a symbolic link rather than replace it.
  std::error_code ec;
  fs::path target = file_;
  if (fs::is_symlink(file_, ec)) {
    fs::path resolved = fs::weakly_canonical(file_, ec);
    if (!ec) target = resolved;
  }
  if (changed_.empty()) {
    // Nothing to write; pick up what other processes stored.
    FileRead r = readWholeFile(target);
    if (r.status == FileRead::Status::unreadable) {
      readable_ = false;
      return false;
    }
    readable_ = true;
    collectValues(parseKeyValueText(r.status == FileRead::Status::ok ? r.bytes : std::string()), values_);
    return true;
  }
  if (!makeDirectories(target.parent_path())) return false;
  WriteLock lock(target);
  // Merge into the file as it is now, so that keys written by another process
  // since load() and lines this reader does not understand are kept.
  FileRead r = readWholeFile(target);
  if (r.status == FileRead::Status::unreadable) {
    readable_ = false;
    return false;
  }
  KeyValueFile file = parseKeyValueText(r.status == FileRead::Status::ok ? r.bytes : std::string());
  std::vector<KeyValueLine>& lines = file.lines();
  for (const auto& [key, value] : changed_) {
    if (value) {
      KeyValueLine* last = nullptr;
      for (KeyValueLine& l : lines) {
        if (l.kind == KeyValueLine::Kind::entry && l.key == key) last = &l;
      }
      if (!last) {
        lines.emplace_back();
        last = &lines.back();
        last->kind = KeyValueLine::Kind::entry;
        last->key = key;
      }
      last->text = formatKeyValueEntry(key, *value);
      last->value = *value;
    } else {
      const std::string& removed = key;  // a structured binding cannot be captured before C++20's fix in clang 16
      std::erase_if(lines,
                    [&](const KeyValueLine& l) { return l.kind == KeyValueLine::Kind::entry && l.key == removed; });
    }
  }
  // Private, as the XDG base directories ask of what is in them.
  if (!replaceFileAtomically(target, file.text(), 0600)) return false;
  readable_ = true;
  collectValues(file, values_);
  changed_.clear();
  return true;
}

UserDefaults& standardUserDefaults() {
  static UserDefaults defaults(UserDefaults::defaultFile());
  return defaults;
}

}  // namespace quillora
