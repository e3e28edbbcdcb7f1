#pragma once
// Mutants of one valid saver file for the tests that feed damaged savers to
// a reader: a seeded generator of bit flips, byte runs, cuts at section
// boundaries, extreme header counts and sizes, rewritten directory and
// extra-data fields, and swapped sections. The same seed gives the same
// mutants; `what` says what each one is. Needs ls_payload.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "payload/Records.h"
#include "payload/Sections.h"

namespace lantern::testing {

class SaverMutator {
 public:
  using Bytes = std::vector<std::uint8_t>;

  SaverMutator(Bytes saver, std::uint32_t seed) : original_(std::move(saver)), rng_(seed) {
    const std::size_t at = original_.size() - payload::kTrailerSize;
    header_ = payload::parseHeader(
        std::span<const std::uint8_t, payload::kHeaderSize>(original_.data() + at, payload::kHeaderSize));
    layout_ = payload::PayloadLayout::of(header_, std::int64_t(original_.size()));
  }

  Bytes next(std::string& what) {
    Bytes b = original_;
    switch (pick(6)) {
      case 0: {
        const int flips = 1 + pick(8);
        what = std::to_string(flips) + " bit flips";
        for (int i = 0; i < flips; ++i) b[nearTheEnd(b.size())] ^= std::uint8_t(1u << pick(8));
        break;
      }
      case 1: {
        const std::size_t at = nearTheEnd(b.size());
        const std::size_t n = std::min<std::size_t>(1 + pick(64), b.size() - at);
        const std::uint8_t value = std::array<std::uint8_t, 3>{0x00, 0xFF, std::uint8_t(pick(256))}[pick(3)];
        what = "run of " + std::to_string(n) + " bytes at " + std::to_string(at);
        std::fill_n(b.begin() + std::ptrdiff_t(at), n, value);
        break;
      }
      case 2: {
        // A section boundary, a few bytes either way: the file cut there, or
        // the bytes from there up to the header removed.
        const payload::SectionSpan s = layout_[payload::kAllSections[std::size_t(pick(int(payload::kSectionCount)))]];
        const auto at = std::size_t(
            std::clamp<std::int64_t>((pick(2) ? s.start : s.end()) + pick(9) - 4, 0, layout_.headerStart()));
        if (pick(2)) {
          what = "cut at " + std::to_string(at);
          b.resize(at);
        } else {
          what = "bytes from " + std::to_string(at) + " to the header removed";
          b.erase(b.begin() + std::ptrdiff_t(at), b.begin() + std::ptrdiff_t(layout_.headerStart()));
        }
        break;
      }
      case 3: {
        // One header count or size set to an extreme.
        payload::PayloadHeader h = header_;
        std::int32_t* fields[] = {&h.PayloadSize,     &h.ItemCount,       &h.MelodyCount,        &h.MaskCount,
                                  &h.ItemsSize,       &h.BackPictureSize, &h.BackPictureRawSize, &h.MasksSize,
                                  &h.PreviewSize,     &h.MusicSize,       &h.ExtraDataSize,      &h.BannerSize,
                                  &h.FlashControlSize};
        const int f = pick(int(std::size(fields)));
        *fields[f] = extreme(*fields[f]);
        what = "header field " + std::to_string(f) + " = " + std::to_string(*fields[f]);
        const auto hb = payload::serialise(h);
        std::copy(hb.begin(), hb.end(), b.end() - std::ptrdiff_t(payload::kTrailerSize));
        break;
      }
      case 4: {
        // A 32-bit field of a directory or the extra data (positions, sizes,
        // counts, string lengths) set to an extreme.
        const payload::Section inside[] = {payload::Section::Items, payload::Section::Masks, payload::Section::Music,
                                           payload::Section::ExtraData};
        const payload::SectionSpan s = layout_[inside[pick(4)]];
        if (s.size < 4) break;
        const auto at = std::size_t(s.start + 4 * pick(int(s.size / 4)));
        std::int32_t v = 0;
        std::memcpy(&v, b.data() + at, 4);
        v = extreme(v);
        std::memcpy(b.data() + at, &v, 4);
        what = "field at " + std::to_string(at) + " = " + std::to_string(v);
        break;
      }
      default: {
        // Two sections exchanged, the header unchanged.
        std::size_t x = std::size_t(pick(int(payload::kSectionCount))),
                    y = std::size_t(pick(int(payload::kSectionCount)));
        if (x > y) std::swap(x, y);
        const payload::SectionSpan a = layout_[payload::kAllSections[x]], c = layout_[payload::kAllSections[y]];
        what = "sections " + std::to_string(x) + " and " + std::to_string(y) + " swapped";
        if (x == y) break;
        Bytes swapped(b.begin(), b.begin() + a.start);
        swapped.insert(swapped.end(), b.begin() + c.start, b.begin() + c.end());
        swapped.insert(swapped.end(), b.begin() + a.end(), b.begin() + c.start);
        swapped.insert(swapped.end(), b.begin() + a.start, b.begin() + a.end());
        swapped.insert(swapped.end(), b.begin() + c.end(), b.end());
        b = std::move(swapped);
        break;
      }
    }
    return b;
  }

 private:
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  // Mostly the payload and the header, where the reader decides things.
  std::size_t nearTheEnd(std::size_t size) {
    const auto from = std::size_t(layout_.payloadStart());
    return pick(4) ? from + std::size_t(pick(int(size - from))) : std::size_t(pick(int(size)));
  }
  // Neighbours wrap as the stored 32-bit field would.
  std::int32_t extreme(std::int32_t v) {
    const auto u = std::uint32_t(v);
    const std::int32_t values[] = {-1,
                                   0,
                                   1,
                                   std::numeric_limits<std::int32_t>::max(),
                                   std::numeric_limits<std::int32_t>::min(),
                                   std::int32_t(original_.size()),
                                   std::int32_t(u + 1),
                                   std::int32_t(u - 1),
                                   std::int32_t(u * 2 + 1),
                                   0x40000000};
    return values[pick(int(std::size(values)))];
  }

  Bytes original_;
  payload::PayloadHeader header_;
  payload::PayloadLayout layout_;
  std::mt19937 rng_;
};

}  // namespace lantern::testing
