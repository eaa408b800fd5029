// SPDX-License-Identifier: Apache-2.0
// Work split over a few threads inside one call and joined before it
// returns, for the few operations on very large inputs (sorting a million
// lines or names). Nothing outlives the call; callers share only read-only
// input and write disjoint output.
//
//   const unsigned parts = threadsFor(n, 32768);
//   forSlices(n, parts, [&](unsigned part, std::size_t begin, std::size_t end) { ... });
#pragma once

#include <algorithm>
#include <cstddef>
#include <system_error>
#include <thread>
#include <vector>

namespace quillora {

// Runs work(part) for part 0 .. parts-1, each on its own thread but the last,
// which runs on the caller's. A thread the system refuses is replaced by the
// caller doing that part itself.
template <class F>
void inParallel(unsigned parts, F&& work) {
  std::vector<std::thread> threads;
  threads.reserve(parts - 1);
  for (unsigned p = 0; p + 1 < parts; ++p) {
    try {
      threads.emplace_back([&work, p] { work(p); });
    } catch (const std::system_error&) {
      work(p);
    }
  }
  work(parts - 1);
  for (std::thread& t : threads) t.join();
}

// How many parts n items are worth: one per itemsPerThread, at least 1, at
// most the processor's cores and 16.
[[nodiscard]] inline unsigned threadsFor(std::size_t n, std::size_t itemsPerThread) {
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  return static_cast<unsigned>(std::clamp<std::size_t>(n / itemsPerThread, 1, std::min(cores, 16u)));
}

// Calls work(part, begin, end) for `parts` equal slices of [0, n) in parallel.
template <class F>
void forSlices(std::size_t n, unsigned parts, F&& work) {
  inParallel(parts, [&](unsigned p) { work(p, n * p / parts, n * (p + 1) / parts); });
}

// The first step of a sort by samples over `parts` threads: places the n
// records into `out` (room for n) grouped in `parts` buckets that follow one
// another in order, so that sorting each bucket on its own sorts the whole.
// Splitters come from a regular sample of 64 records per part; lessFor(part)
// answers the comparison the thread of that part uses (a strict weak order;
// equal records may go to either side of a splitter equal to them, but all
// to the same one). Answers where each bucket starts, parts + 1 entries, the
// last n. At most 256 parts.
namespace parallel_internal {

// The bucket of every record between splitters drawn from a regular sample
// of 64 records per part, in `bucket`; answers how many each slice gives
// each bucket (slice * parts + bucket).
template <class T, class LessFor>
std::vector<std::size_t> assignBuckets(const T* records, std::size_t n, unsigned parts, LessFor& lessFor,
                                       std::vector<unsigned char>& bucket) {
  constexpr std::size_t kSamplesPerPart = 64;
  std::vector<T> sample;
  for (std::size_t k = 0; k < parts * kSamplesPerPart; ++k) sample.push_back(records[k * n / (parts * kSamplesPerPart)]);
  std::sort(sample.begin(), sample.end(), lessFor(0));
  std::vector<T> splitters;
  for (unsigned b = 1; b < parts; ++b) splitters.push_back(sample[b * kSamplesPerPart]);

  bucket.assign(n, 0);
  std::vector<std::size_t> counts(static_cast<std::size_t>(parts) * parts, 0);
  forSlices(n, parts, [&](unsigned p, std::size_t begin, std::size_t end) {
    const auto less = lessFor(p);
    for (std::size_t i = begin; i < end; ++i) {
      const auto b = static_cast<std::size_t>(std::upper_bound(splitters.begin(), splitters.end(), records[i], less) -
                                              splitters.begin());
      bucket[i] = static_cast<unsigned char>(b);
      ++counts[p * parts + b];
    }
  });
  return counts;
}

}  // namespace parallel_internal

template <class T, class LessFor>
std::vector<std::size_t> groupBySamples(const T* records, std::size_t n, T* out, unsigned parts, LessFor&& lessFor) {
  std::vector<unsigned char> bucket;
  const std::vector<std::size_t> counts = parallel_internal::assignBuckets(records, n, parts, lessFor, bucket);
  // Where each slice puts its share of each bucket.
  std::vector<std::size_t> next(counts.size()), bucketStart(parts + 1);
  std::size_t at = 0;
  for (unsigned b = 0; b < parts; ++b) {
    bucketStart[b] = at;
    for (unsigned p = 0; p < parts; ++p) {
      next[p * parts + b] = at;
      at += counts[p * parts + b];
    }
  }
  bucketStart[parts] = n;
  forSlices(n, parts, [&](unsigned p, std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) out[next[p * parts + bucket[i]]++] = records[i];
  });
  return bucketStart;
}

// groupBySamples over the records themselves, for records too many to hold
// twice: the same buckets, made by swapping each record into the bucket it
// belongs to (one pass, one byte per record beside them). The order inside a
// bucket is not kept. Answers where each bucket starts, parts + 1 entries.
template <class T, class LessFor>
std::vector<std::size_t> groupBySamplesInPlace(T* records, std::size_t n, unsigned parts, LessFor&& lessFor) {
  std::vector<unsigned char> bucket;
  const std::vector<std::size_t> counts = parallel_internal::assignBuckets(records, n, parts, lessFor, bucket);
  std::vector<std::size_t> bucketStart(parts + 1, 0);
  for (unsigned b = 0; b < parts; ++b) {
    std::size_t size = 0;
    for (unsigned p = 0; p < parts; ++p) size += counts[p * parts + b];
    bucketStart[b + 1] = bucketStart[b] + size;
  }
  // Every swap puts one record for good at the next open place of its bucket.
  std::vector<std::size_t> next(bucketStart.begin(), bucketStart.end() - 1);
  for (unsigned b = 0; b < parts; ++b) {
    while (next[b] < bucketStart[b + 1]) {
      const std::size_t i = next[b];
      const unsigned char home = bucket[i];
      if (home == b) {
        ++next[b];
        continue;
      }
      const std::size_t j = next[home]++;
      std::swap(records[i], records[j]);
      std::swap(bucket[i], bucket[j]);
    }
  }
  return bucketStart;
}

}  // namespace quillora
