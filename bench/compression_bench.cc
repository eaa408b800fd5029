// SPDX-License-Identifier: Apache-2.0
// Archives and location files beside the programs and calls they stand in for,
// in one run:
//   - packing a tree of 8,000 files (about 130 MB of text) with
//     compressFileAtPath against Debian's `zip -r -q`, and unpacking it with
//     decompressFileAtPath against `unzip -q`;
//   - resolveInternetLocation over 10,000 .webloc files against reading the
//     same files' bytes.
//
//   build/bench/quillora_bench --benchmark_filter='Zip|Unzip|Webloc'
//
// The trees live under $TMPDIR (else /tmp) and are removed at the end.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "quillora/files/compression.h"
#include "quillora/files/internet_location.h"
#include "quillora/platform/base/subprocess.h"
#include "quillora/platform/text/utf.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;

constexpr int kFolders = 80, kFilesPerFolder = 100;  // 8,000 files
constexpr std::size_t kFileSize = 16600;                // about 130 MB in all
constexpr int kLocations = 10000;

// A scratch folder for the whole run, with the tree and the location files
// made once.
struct Fixture {
  // Every path the benchmarks use lies under this folder, so removing it in the destructor clears
  // all of them.
  fs::path root;
  Fixture() {
    const char* tmp = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset. The pattern is a mutable string because mkdtemp overwrites
    // its trailing XXXXXX in place, which is why root is taken from it only after the call.
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/quillora-bench-XXXXXX";
    if (!::mkdtemp(pattern.data())) std::abort();
    root = pattern;
  }
  ~Fixture() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(root, ec);
  }

  // Text that compresses as prose does: words drawn by a fixed generator.
  const fs::path& tree() {
    // The tree is built on the first call only, so callers ask for it before their timed loop and
    // later benchmarks reuse the same files.
    if (!treeMade_) {
      static const char* kWords[] = {"harbour", "tide", "ledger", "boats", "gulls", "quay", "nets", "the", "and",
                                     "of", "master", "counts", "mended", "catch", "morning", "weather", "north",
                                     "wind", "salt", "rope", "lantern", "keel", "mast", "anchor"};
      // The state is seeded once and carries on from file to file, so the files differ from each
      // other but come out the same on every run.
      std::uint64_t state = 42;
      for (int d = 0; d < kFolders; ++d) {
        const fs::path folder = root / "tree" / ("folder" + std::to_string(d));
        fs::create_directories(folder);
        for (int f = 0; f < kFilesPerFolder; ++f) {
          std::string text;
          text.reserve(kFileSize + 16);
          // The size is tested before a word is added, so a file can end slightly over kFileSize:
          // at 16599 bytes, a seven-letter word and ".\n" bring it to 16608, still within the
          // reserved 16616.
          while (text.size() < kFileSize) {
            // A linear congruential step that relies on unsigned arithmetic wrapping modulo 2^64.
            // The draws below shift the state right first, because the low bits of such a
            // generator repeat with short periods.
            state = state * 6364136223846793005ull + 1442695040888963407ull;
            text += kWords[(state >> 33) % (sizeof kWords / sizeof *kWords)];
            text += (state >> 20) % 13 == 0 ? ".\n" : " ";
          }
          std::ofstream(folder / ("file" + std::to_string(f) + ".txt"), std::ios::binary) << text;
        }
      }
      treeMade_ = true;
    }
    // The path is stored in a member because the function returns a reference, and a reference to
    // the temporary would dangle.
    return treePath_ = root / "tree";
  }

  const fs::path& archive() {
    if (!archiveMade_) {
      // Calling tree() here builds the files if no earlier benchmark did. Both unpacking
      // benchmarks then read this one archive, so they do the same work.
      if (!compressFileAtPath(utf16FromUtf8(tree().string()), utf16FromUtf8((root / "tree.zip").string()))) std::abort();
      archiveMade_ = true;
    }
    return archivePath_ = root / "tree.zip";
  }

  const std::vector<std::u16string>& locations() {
    // The list doubles as its own "made" flag: it is empty only until the first call fills it.
    if (locations_.empty()) {
      fs::create_directories(root / "locations");
      for (int i = 0; i < kLocations; ++i) {
        std::u16string path = utf16FromUtf8((root / "locations" / ("page" + std::to_string(i) + ".webloc")).string());
        const std::u16string address = u"https://example.org/articles/" + utf16FromUtf8(std::to_string(i)) + u"?ref=bench";
        if (!createInternetLocation(*URL::URLWithString(address), path)) std::abort();
        locations_.push_back(std::move(path));
      }
    }
    return locations_;
  }

 private:
  bool treeMade_ = false, archiveMade_ = false;
  fs::path treePath_, archivePath_;
  std::vector<std::u16string> locations_;
};

// The static is constructed on first use, so a filter that selects none of these benchmarks
// creates no scratch folder. Its destructor runs at normal program exit.
Fixture& fixture() {
  static Fixture f;
  return f;
}

void BM_ZipCompressFolder(benchmark::State& state) {
  Fixture& f = fixture();
  const std::u16string tree = utf16FromUtf8(f.tree().string());
  // The archive goes beside the tree, not inside it, so it never becomes part of its own input.
  const std::u16string out = utf16FromUtf8((f.root / "ours.zip").string());
  for (auto _ : state)
    if (!compressFileAtPath(tree, out)) state.SkipWithError("compressFileAtPath failed");
  // Counts the nominal input, 80 * 100 * 16600 = 132,800,000 bytes per iteration, not the size of
  // the archive. The 64-bit first factor keeps the product from being computed in int.
  state.SetBytesProcessed(state.iterations() * std::int64_t{kFolders} * kFilesPerFolder * std::int64_t{kFileSize});
}
BENCHMARK(BM_ZipCompressFolder)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_ZipTool(benchmark::State& state) {
  Fixture& f = fixture();
  const std::string tree = f.tree().string(), out = (f.root / "theirs.zip").string();
  for (auto _ : state) {
    // zip updates an archive that already exists, so without this the second iteration would
    // measure an update. The removal is inside the timed region.
    fs::remove(out);
    ProgramOptions inTree;
    // Running zip inside the tree lets it take "." as input and store names relative to the tree.
    inTree.workingDirectory = tree;
    if (runProgram({"zip", "-r", "-q", out, "."}, inTree).status != 0) state.SkipWithError("zip failed");
  }
  state.SetBytesProcessed(state.iterations() * std::int64_t{kFolders} * kFilesPerFolder * std::int64_t{kFileSize});
}
// Real time matters here: the work happens in a child process, whose CPU time is not part of this
// process's own.
BENCHMARK(BM_ZipTool)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_UnzipExtract(benchmark::State& state) {
  Fixture& f = fixture();
  const std::u16string archive = utf16FromUtf8(f.archive().string());
  const fs::path out = f.root / "ours";
  for (auto _ : state) {
    state.PauseTiming();
    // Clears the previous iteration's output outside the timing. On the first iteration the folder
    // does not exist, which remove_all accepts.
    fs::remove_all(out);
    state.ResumeTiming();
    if (!decompressFileAtPath(archive, utf16FromUtf8(out.string()))) state.SkipWithError("decompressFileAtPath failed");
  }
}
BENCHMARK(BM_UnzipExtract)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_UnzipTool(benchmark::State& state) {
  Fixture& f = fixture();
  const std::string archive = f.archive().string();
  const fs::path out = f.root / "theirs";
  for (auto _ : state) {
    state.PauseTiming();
    // Needed for more than equal conditions: unzip asks before it overwrites existing files.
    fs::remove_all(out);
    state.ResumeTiming();
    if (runProgram({"unzip", "-q", archive, "-d", out.string()}).status != 0) state.SkipWithError("unzip failed");
  }
}
BENCHMARK(BM_UnzipTool)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_WeblocResolve(benchmark::State& state) {
  const std::vector<std::u16string>& paths = fixture().locations();
  for (auto _ : state)
    for (const std::u16string& p : paths) {
      std::optional<std::u16string> address = resolveInternetLocation(p);
      if (!address) state.SkipWithError("no address");
      benchmark::DoNotOptimize(address);
    }
  // An item is one location file, as in BM_WeblocReadBytes, so the two rates compare directly.
  state.SetItemsProcessed(state.iterations() * kLocations);
}
BENCHMARK(BM_WeblocResolve)->Unit(benchmark::kMillisecond);

// The floor: open, read and close each file, nothing else.
void BM_WeblocReadBytes(benchmark::State& state) {
  const std::vector<std::u16string>& paths = fixture().locations();
  std::vector<std::string> names;
  // The names are converted to UTF-8 ahead of the loop, so the conversion stays out of the floor's
  // time.
  for (const std::u16string& p : paths) names.push_back(utf8FromUtf16(p));
  char buffer[4096];
  for (auto _ : state)
    for (const std::string& n : names) {
      const int fd = ::open(n.c_str(), O_RDONLY | O_CLOEXEC);
      // A failed open becomes -1 here, so the single test below covers open errors, read errors
      // and empty files.
      const ssize_t got = fd < 0 ? -1 : ::read(fd, buffer, sizeof buffer);
      if (fd >= 0) ::close(fd);
      if (got <= 0) state.SkipWithError("read failed");
      benchmark::DoNotOptimize(buffer);
    }
  state.SetItemsProcessed(state.iterations() * kLocations);
}
BENCHMARK(BM_WeblocReadBytes)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillora
