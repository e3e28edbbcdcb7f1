#pragma once
// Shared pieces of the payload tests: a scratch folder per test, whole-file
// reads and writes, a captured trace, and savers built on a small engine file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <zlib.h>

#include "ScratchFolder.h"
#include "core/Trace.h"
#include "payload/Records.h"
#include "payload/SaverWriter.h"

namespace lantern::payload::testing {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

inline Bytes readBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}
inline void writeBytes(const fs::path& p, const Bytes& b) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}
inline Bytes bytesOf(std::string_view s) { return Bytes(s.begin(), s.end()); }

// Deterministic bytes that compress to about half: runs of one value mixed
// with random noise.
inline Bytes sampleBytes(std::size_t n, std::uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = (i / 64) % 2 ? std::uint8_t(rng()) : std::uint8_t(i / 4096);
  return b;
}

// `raw` as one zlib stream.
inline Bytes deflated(const Bytes& raw) {
  uLongf size = compressBound(uLong(raw.size()));
  Bytes out(size);
  EXPECT_EQ(compress(out.data(), &size, raw.data(), uLong(raw.size())), Z_OK);
  out.resize(size);
  return out;
}

class PayloadTest : public ::testing::Test {
 public:
  void SetUp() override {
    tracePath_ = dir() / "trace.log";
    ::setenv("LANTERNSLIDE_TRACE", tracePath_.c_str(), 1);
    resetTraceTarget();
  }
  void TearDown() override {
    ::unsetenv("LANTERNSLIDE_TRACE");
    resetTraceTarget();
  }

  [[nodiscard]] const fs::path& dir() const { return folder_.path(); }

  // The lines traced since the last call.
  std::vector<std::string> takeTrace() {
    std::vector<std::string> lines;
    std::ifstream in(tracePath_);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    in.close();
    fs::remove(tracePath_);
    return lines;
  }

  // A "saver" holding 100 filler bytes, then `entry`, then 50 more: the
  // entry starts at offset 100.
  fs::path fileWith(const Bytes& entry) {
    Bytes b(100 + entry.size() + 50, 0xDD);
    std::fill_n(b.begin(), 100, 0xEE);
    std::copy(entry.begin(), entry.end(), b.begin() + 100);
    const fs::path p = dir() / "saver";
    writeBytes(p, b);
    return p;
  }

  fs::path engine() {
    const fs::path p = dir() / "engine";
    if (!fs::exists(p)) writeBytes(p, bytesOf("#!engine stand-in\n"));
    return p;
  }

  fs::path build(const SaverContent& c, const std::string& name = "saver") {
    const fs::path out = dir() / name;
    written_ = writeSaver(engine(), c, out);
    takeTrace();
    return out;
  }
  [[nodiscard]] const WrittenSaver& written() const { return written_; }

  // Rewrites the header at the end of a saver file.
  template <class F>
  void patchHeader(const fs::path& saver, F change) {
    Bytes b = readBytes(saver);
    const std::size_t at = b.size() - kTrailerSize;
    PayloadHeader h = parseHeader(std::span<const std::uint8_t, kHeaderSize>(b.data() + at, kHeaderSize));
    change(h);
    const auto hb = serialise(h);
    std::copy(hb.begin(), hb.end(), b.begin() + std::ptrdiff_t(at));
    writeBytes(saver, b);
  }

 private:
  lantern::testing::ScratchFolder folder_{"ls-payload"};
  fs::path tracePath_;
  WrittenSaver written_;
};

}  // namespace lantern::payload::testing
