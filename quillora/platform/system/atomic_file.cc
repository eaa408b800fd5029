// SPDX-License-Identifier: Apache-2.0
#include "quillora/platform/system/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "quillora/platform/system/detail/atomic_file.h"

namespace quillora {

namespace {

// Folders of an old tree nested deeper than this are left in place rather
// than risk running out of descriptors on a hostile tree.
constexpr int kMaxRemovalDepth = 128;

std::string errnoText(int e) { return std::strerror(e); }

// Notes a failed step (errno, and `what` with its reason), then undoes
// what was made with `discard`: every later call answers the same message.
template <class Discard>
std::optional<std::string> failedStep(const std::string& what, int& errorNumber, std::optional<std::string>& failed,
                                      Discard discard) {
  errorNumber = errno;
  failed = what + ": " + errnoText(errorNumber);
  discard();
  return failed;
}

bool isOneComponent(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

// The folder and the last component of `target`; false for a path that names
// no file of its own ("", "dir/", "..").
bool splitTarget(const std::filesystem::path& target, std::filesystem::path& folder, std::string& name) {
  const std::string& text = target.native();
  if (text.empty() || text.back() == '/') return false;
  std::size_t slash = text.rfind('/');
  name = slash == std::string::npos ? text : text.substr(slash + 1);
  if (!isOneComponent(name)) return false;
  if (slash == std::string::npos) folder = ".";
  else if (slash == 0) folder = "/";
  else folder = text.substr(0, slash);
  return true;
}

constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr std::size_t kRandomLetters = 8;
constexpr std::string_view kTemporarySuffix = ".tmp";
// How much older than the running write a left-over temporary file must be:
// more than the coarsest file time stamps (two seconds on FAT).
constexpr time_t kStaleSeconds = 2;

std::atomic<bool> unnamedTemporaries{true};

// The start of every temporary name made for `name`.
std::string temporaryPrefix(const std::string& name) { return "." + name.substr(0, 200) + "."; }

// A fresh hidden name beside `name`, short enough for any file system.
std::string temporaryName(const std::string& name) {
  unsigned char random[kRandomLetters] = {};
  if (getrandom(random, sizeof random, GRND_NONBLOCK) != sizeof random) {
    auto seed = static_cast<unsigned long long>(getpid()) * 0x9E3779B97F4A7C15ull ^
                static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(&name));
    std::memcpy(random, &seed, sizeof random);
  }
  std::string out = temporaryPrefix(name);
  for (unsigned char r : random) out += kLetters[r % (sizeof kLetters - 1)];
  return out + std::string(kTemporarySuffix);
}

// Whether `entry` is a name temporaryName(name) could have made.
bool isTemporaryNameOf(std::string_view entry, const std::string& prefix) {
  if (entry.size() != prefix.size() + kRandomLetters + kTemporarySuffix.size() || !entry.starts_with(prefix) ||
      !entry.ends_with(kTemporarySuffix))
    return false;
  const std::string_view random = entry.substr(prefix.size(), kRandomLetters);
  return random.find_first_not_of(std::string_view(kLetters, sizeof kLetters - 1)) == std::string_view::npos;
}

// Removes what killed writes of `name` left in `dir`: files of our temporary
// names, ours, older than `started` and held by no writer (a writer keeps
// its temporary file locked until it is renamed into place). One pass over
// the folder's names.
void removeStaleTemporaries(int dir, const std::string& name, const timespec& started) {
  UniqueFd listingFd(openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!listingFd) return;
  DIR* listing = fdopendir(listingFd.get());
  if (!listing) return;
  (void)listingFd.release();  // closedir closes it
  const std::string prefix = temporaryPrefix(name);
  std::vector<std::string> found;
  while (dirent* e = readdir(listing))
    if (isTemporaryNameOf(e->d_name, prefix)) found.emplace_back(e->d_name);
  closedir(listing);
  for (const std::string& entry : found) {
    struct stat st {};
    if (fstatat(dir, entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
        st.st_uid != geteuid() || st.st_mtim.tv_sec + kStaleSeconds >= started.tv_sec)
      continue;
    // The lock taken here goes when fd closes, at the end of the turn.
    const UniqueFd fd(openat(dir, entry.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd) continue;
    struct stat held {};
    if (flock(fd.get(), LOCK_EX | LOCK_NB) == 0 && fstat(fd.get(), &held) == 0 && held.st_dev == st.st_dev &&
        held.st_ino == st.st_ino)
      unlinkat(dir, entry.c_str(), 0);
  }
}

// Whether a file opened with O_TMPFILE can be given a name: linkat through
// /proc/self/fd, which needs no privilege (AT_EMPTY_PATH does).
bool canNameUnnamedFiles() { return unnamedTemporaries.load() && access("/proc/self/fd", X_OK) == 0; }

bool writeAll(int fd, std::string_view bytes, int& error) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      error = errno;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Removes `name` in `dir` and, for a folder, everything below it. Links are
// removed, never followed. Best effort: what cannot go stays.
void removeTreeAt(int dir, const std::string& name, int depth) {
  struct stat st {};
  if (fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return;
  if (!S_ISDIR(st.st_mode)) {
    unlinkat(dir, name.c_str(), 0);
    return;
  }
  if (depth < kMaxRemovalDepth) {
    UniqueFd fd(openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (fd) {
      if (DIR* listing = fdopendir(fd.get())) {
        (void)fd.release();  // closedir closes it
        std::vector<std::string> names;
        while (dirent* e = readdir(listing)) {
          std::string_view n = e->d_name;
          if (n != "." && n != "..") names.emplace_back(n);
        }
        for (const std::string& n : names) removeTreeAt(dirfd(listing), n, depth + 1);
        closedir(listing);
      }
    }
  }
  unlinkat(dir, name.c_str(), AT_REMOVEDIR);
}

UniqueFd openFolder(const std::filesystem::path& folder) {
  return UniqueFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

}  // namespace

// ---- AtomicFile ----

AtomicFile::~AtomicFile() { discard(); }

void AtomicFile::discard() {
  // Named or not, the temporary file goes before its lock does.
  if (dir_ && !temporary_.empty()) unlinkat(dir_.get(), temporary_.c_str(), 0);
  fd_.reset();
  dir_.reset();
  temporary_.clear();
}

std::optional<std::string> AtomicFile::fail(const std::string& what) {
  return failedStep(what, errno_, failed_, [this] { discard(); });
}

std::optional<std::string> AtomicFile::open(const std::filesystem::path& target, const AtomicWriteOptions& options) {
  discard();
  failed_.reset();
  errno_ = 0;
  target_ = target;
  options_ = options;
  std::filesystem::path folder;
  if (!splitTarget(target, folder, name_)) {
    errno_ = EINVAL;
    return failed_ = "cannot write " + target.string() + ": not a file name";
  }
  if (options.backupSuffix && !isOneComponent(name_ + *options.backupSuffix)) {
    errno_ = EINVAL;
    return failed_ = "cannot keep a backup of " + target.string() + ": the suffix may not hold '/'";
  }
  dir_ = openFolder(folder);
  if (!dir_) return fail("cannot open the folder of " + target.string());
  struct stat st {};
  existed_ = fstatat(dir_.get(), name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
  if (!existed_ && errno != ENOENT) return fail("cannot look at " + target.string());
  if (existed_ && S_ISLNK(st.st_mode)) {
    if (!options.replaceLink) {
      errno = ELOOP;
      return fail("will not write " + target.string() + " through a symbolic link");
    }
    existed_ = false;  // the rename replaces the link itself, as if nothing were there
  }
  if (existed_ && !S_ISREG(st.st_mode)) {
    errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    return fail("cannot replace " + target.string() + ", which is not a regular file");
  }
  mode_ = st.st_mode & 07777;
  uid_ = st.st_uid;
  gid_ = st.st_gid;
  // An existing file's mode is set at commit; until then the copy is ours alone.
  const mode_t createMode = existed_ ? 0600 : (options.newFileMode & 0777);
  // Without a name until commit, a killed write leaves nothing behind.
  if (canNameUnnamedFiles()) {
    fd_.reset(openat(dir_.get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, createMode));
    if (fd_) return std::nullopt;
  }
  // No O_TMPFILE here: a named file, locked while it is ours, so that a
  // later write can tell it from a killed write's and remove that.
  timespec started {};
  clock_gettime(CLOCK_REALTIME, &started);
  removeStaleTemporaries(dir_.get(), name_, started);
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary_ = temporaryName(name_);
    fd_.reset(openat(dir_.get(), temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, createMode));
    if (fd_) {
      (void)flock(fd_.get(), LOCK_EX | LOCK_NB);
      return std::nullopt;
    }
    if (errno != EEXIST) break;
  }
  temporary_.clear();
  return fail("cannot create a file beside " + target.string());
}

std::optional<std::string> AtomicFile::nameUnnamedFile() {
  if (!temporary_.empty()) return std::nullopt;
  // Locked first, so that the name never shows an unlocked file.
  (void)flock(fd_.get(), LOCK_EX | LOCK_NB);
  const std::string self = "/proc/self/fd/" + std::to_string(fd_.get());
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = temporaryName(name_);
    if (linkat(AT_FDCWD, self.c_str(), dir_.get(), name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      temporary_ = name;
      return std::nullopt;
    }
    if (errno != EEXIST) break;
  }
  return fail("cannot write " + target_.string());
}

std::optional<std::string> AtomicFile::write(std::string_view bytes) {
  if (failed_) return failed_;
  if (!fd_) {
    errno = EBADF;
    return fail("cannot write " + target_.string());
  }
  int error = 0;
  if (!writeAll(fd_.get(), bytes, error)) {
    errno = error;
    return fail("cannot write " + target_.string());
  }
  return std::nullopt;
}

std::optional<std::string> AtomicFile::commit() {
  if (failed_) return failed_;
  if (!fd_) {
    errno = EBADF;
    return fail("cannot write " + target_.string());
  }
  const std::string what = "cannot write " + target_.string();
  if (existed_) {
    // Owner first: a change of owner clears the set-id bits that fchmod restores.
    if (fchown(fd_.get(), uid_, gid_) != 0) (void)!fchown(fd_.get(), static_cast<uid_t>(-1), gid_);
    if (fchmod(fd_.get(), mode_) != 0) return fail(what);
  }
  if (fsync(fd_.get()) != 0) return fail(what);
  // The file stays open, and so locked, until it has the target's name.
  if (auto wrong = nameUnnamedFile()) return wrong;

  if (existed_ && options_.backupSuffix) {
    const std::string backup = name_ + *options_.backupSuffix;
    // A second name for the old file, renamed over the backup: the target
    // itself never goes missing.
    std::string link;
    bool linked = false;
    for (int attempt = 0; attempt < 100 && !linked; ++attempt) {
      link = temporaryName(backup);
      if (linkat(dir_.get(), name_.c_str(), dir_.get(), link.c_str(), 0) == 0) linked = true;
      else if (errno != EEXIST) break;
    }
    if (linked) {
      if (renameat(dir_.get(), link.c_str(), dir_.get(), backup.c_str()) != 0) {
        int e = errno;
        unlinkat(dir_.get(), link.c_str(), 0);
        errno = e;
        return fail("cannot keep the backup " + backup);
      }
    } else {
      // No hard links here (some file systems have none): copy the old file.
      UniqueFd old(openat(dir_.get(), name_.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
      if (!old) return fail("cannot keep the backup " + backup);
      std::string bytes;
      char buffer[1 << 16];
      ssize_t n;
      while ((n = ::read(old.get(), buffer, sizeof buffer)) != 0) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail("cannot keep the backup " + backup);
        bytes.append(buffer, static_cast<std::size_t>(n));
      }
      old.reset();
      int e = 0;
      if (auto wrong = writeFileAtomically(target_.parent_path() / backup, bytes, {.newFileMode = mode_, .backupSuffix = std::nullopt, .replaceLink = false}, &e)) {
        errno_ = e;
        failed_ = *wrong;
        discard();
        return failed_;
      }
    }
  }
  if (renameat(dir_.get(), temporary_.c_str(), dir_.get(), name_.c_str()) != 0) return fail(what);
  temporary_.clear();
  // Synced above: closing can report nothing that was not said then.
  fd_.reset();
  // The rename is durable once the folder is synced; a folder that cannot be
  // synced (some network file systems) still holds the whole new file.
  (void)fsync(dir_.get());
  dir_.reset();
  return std::nullopt;
}

std::optional<std::string> writeFileAtomically(const std::filesystem::path& target, std::string_view bytes,
                                               const AtomicWriteOptions& options, int* errorNumber) {
  AtomicFile file;
  std::optional<std::string> wrong = file.open(target, options);
  if (!wrong) wrong = file.write(bytes);
  if (!wrong) wrong = file.commit();
  if (errorNumber) *errorNumber = file.errorNumber();
  return wrong;
}

// ---- AtomicFolder ----

AtomicFolder::~AtomicFolder() { discard(); }

void AtomicFolder::discard() {
  folder_.reset();
  if (dir_ && !temporary_.empty()) removeTreeAt(dir_.get(), temporary_, 0);
  dir_.reset();
  temporary_.clear();
}

std::optional<std::string> AtomicFolder::fail(const std::string& what) {
  return failedStep(what, errno_, failed_, [this] { discard(); });
}

std::optional<std::string> AtomicFolder::open(const std::filesystem::path& target, const AtomicWriteOptions& options) {
  discard();
  failed_.reset();
  errno_ = 0;
  std::filesystem::path path = target;
  // "out.rtfd/" names the folder out.rtfd.
  while (path.native().size() > 1 && path.native().back() == '/') path = path.native().substr(0, path.native().size() - 1);
  target_ = path;
  std::filesystem::path parent;
  if (!splitTarget(path, parent, name_)) {
    errno_ = EINVAL;
    return failed_ = "cannot write " + target.string() + ": not a folder name";
  }
  dir_ = openFolder(parent);
  if (!dir_) return fail("cannot open the folder of " + target_.string());
  struct stat st {};
  existed_ = fstatat(dir_.get(), name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
  if (!existed_ && errno != ENOENT) return fail("cannot look at " + target_.string());
  if (existed_ && S_ISLNK(st.st_mode)) {
    errno = ELOOP;
    return fail("will not write " + target_.string() + " through a symbolic link");
  }
  if (existed_ && !S_ISDIR(st.st_mode)) {
    errno = ENOTDIR;
    return fail("cannot replace " + target_.string() + ", which is not a folder");
  }
  mode_ = existed_ ? (st.st_mode & 07777) : (options.newFileMode & 0777) | 0111;
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary_ = temporaryName(name_);
    if (mkdirat(dir_.get(), temporary_.c_str(), 0700) == 0) break;
    if (errno != EEXIST || attempt == 99) {
      temporary_.clear();
      return fail("cannot create a folder beside " + target_.string());
    }
  }
  folder_.reset(openat(dir_.get(), temporary_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!folder_) return fail("cannot open the folder made beside " + target_.string());
  return std::nullopt;
}

std::optional<std::string> AtomicFolder::writeFile(std::string_view name, std::string_view bytes) {
  if (failed_) return failed_;
  const std::string file(name);
  if (!folder_ || !isOneComponent(name)) {
    errno = !folder_ ? EBADF : EINVAL;
    return fail("cannot write " + file + " in " + target_.string());
  }
  UniqueFd fd(openat(folder_.get(), file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (!fd) return fail("cannot create " + file + " in " + target_.string());
  int error = 0;
  bool ok = writeAll(fd.get(), bytes, error);
  if (ok && fsync(fd.get()) != 0) {
    ok = false;
    error = errno;
  }
  if (!fd.close() && ok) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    errno = error;
    return fail("cannot write " + file + " in " + target_.string());
  }
  return std::nullopt;
}

std::optional<std::string> AtomicFolder::commit() {
  if (failed_) return failed_;
  const std::string what = "cannot write " + target_.string();
  if (!folder_) {
    errno = EBADF;
    return fail(what);
  }
  mode_t umaskBits = 0;
  if (!existed_) {
    // The umask, read without changing it: the new folder gets what mkdir
    // would have given it.
    umaskBits = umask(022);
    umask(umaskBits);
  }
  if (fchmod(folder_.get(), existed_ ? mode_ : (mode_ & ~umaskBits)) != 0) return fail(what);
  if (fsync(folder_.get()) != 0) return fail(what);
  folder_.reset();

  if (existed_) {
    if (renameat2(dir_.get(), temporary_.c_str(), dir_.get(), name_.c_str(), RENAME_EXCHANGE) != 0) {
      if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return fail(what);
      // No exchange on this file system: move the old folder aside, then the
      // new one in. Were the second rename to fail, the old one goes back.
      std::string aside = temporaryName(name_);
      if (renameat(dir_.get(), name_.c_str(), dir_.get(), aside.c_str()) != 0) return fail(what);
      if (renameat(dir_.get(), temporary_.c_str(), dir_.get(), name_.c_str()) != 0) {
        int e = errno;
        (void)renameat(dir_.get(), aside.c_str(), dir_.get(), name_.c_str());
        errno = e;
        return fail(what);
      }
      temporary_ = aside;
    }
    // temporary_ now names the old folder: it goes, stale files and all.
    removeTreeAt(dir_.get(), temporary_, 0);
  } else {
    int r = renameat2(dir_.get(), temporary_.c_str(), dir_.get(), name_.c_str(), RENAME_NOREPLACE);
    if (r != 0 && (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
      struct stat st {};
      if (fstatat(dir_.get(), name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) errno = EEXIST;
      else r = renameat(dir_.get(), temporary_.c_str(), dir_.get(), name_.c_str());
    }
    if (r != 0) return fail(what);
  }
  temporary_.clear();
  (void)fsync(dir_.get());
  dir_.reset();
  return std::nullopt;
}

// ---- For writers that place their files themselves ----

bool writeAllBytes(int fd, std::string_view bytes) {
  int error = 0;
  if (writeAll(fd, bytes, error)) return true;
  errno = error;
  return false;
}

std::string temporaryNameBeside(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return temporaryName(path);
  return path.substr(0, slash + 1) + temporaryName(path.substr(slash + 1));
}

namespace atomic_file_internal {

void useUnnamedTemporaryFiles(bool use) { unnamedTemporaries.store(use); }

}  // namespace atomic_file_internal

}  // namespace quillora
