#pragma once
// Media files made at test time: clips by ffmpeg, MIDI files by a few lines
// here. Nothing of this is stored in the tree.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace lantern::testing {

// Runs ffmpeg quietly; true when it wrote `out`.
inline bool ffmpeg(const std::string& args, const std::string& out) {
  const std::string cmd = "ffmpeg -nostdin -hide_banner -loglevel error -y " + args + " '" + out + "'";
  return std::system(cmd.c_str()) == 0;
}

// A clip of `seconds` with a 160 x 120 picture of one colour (ffmpeg colour
// name or 0xRRGGBB) and/or a sine tone, encoded by the codecs given
// ("" leaves that stream out).
inline bool makeClip(const std::string& out, const std::string& videoCodec, const std::string& audioCodec,
                     double seconds = 2.0, const std::string& colour = "0x20C040", int toneHz = 440,
                     const std::string& size = "160x120") {
  std::string args;
  const std::string d = std::to_string(seconds);
  if (!videoCodec.empty()) args += "-f lavfi -i color=c=" + colour + ":size=" + size + ":rate=25:duration=" + d + " ";
  if (!audioCodec.empty()) args += "-f lavfi -i sine=frequency=" + std::to_string(toneHz) + ":sample_rate=44100:duration=" + d + " ";
  args += videoCodec.empty() ? "-vn " : "-c:v " + videoCodec + " -pix_fmt " +
                                            (videoCodec == "mjpeg" ? "yuvj420p " : videoCodec == "cinepak" ? "rgb24 " : "yuv420p ");
  args += audioCodec.empty() ? "-an " : "-c:a " + audioCodec + " ";
  if (audioCodec == "libmp3lame" || audioCodec == "wmav2" || audioCodec == "wmav1") args += "-b:a 64k ";
  return ffmpeg(args, out);
}

// A standard MIDI file (format 0, 480 ticks per quarter at 120 bpm): one
// piano note held for `seconds`.
inline void writeMidi(const std::string& out, double seconds = 2.0, int note = 69) {
  auto be32 = [](std::vector<std::uint8_t>& v, std::uint32_t x) {
    for (int s = 24; s >= 0; s -= 8) v.push_back(std::uint8_t(x >> s));
  };
  auto varLen = [](std::vector<std::uint8_t>& v, std::uint32_t x) {
    std::uint8_t bytes[5];
    int n = 0;
    do {
      bytes[n++] = std::uint8_t(x & 0x7F);
      x >>= 7;
    } while (x);
    while (n--) v.push_back(std::uint8_t(bytes[n] | (n ? 0x80 : 0)));
  };
  std::vector<std::uint8_t> track;
  varLen(track, 0);
  track.insert(track.end(), {0xC0, 0x00});  // piano
  varLen(track, 0);
  track.insert(track.end(), {0x90, std::uint8_t(note), 100});
  varLen(track, std::uint32_t(seconds * 960));  // 960 ticks a second
  track.insert(track.end(), {0x80, std::uint8_t(note), 0});
  varLen(track, 0);
  track.insert(track.end(), {0xFF, 0x2F, 0x00});
  std::vector<std::uint8_t> file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0, 'M', 'T', 'r', 'k'};
  be32(file, std::uint32_t(track.size()));
  file.insert(file.end(), track.begin(), track.end());
  std::ofstream(out, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
}

// sox's statistics of a sound file: "Rough frequency", "RMS amplitude", ...
inline double soxStat(const std::string& file, const std::string& field) {
  const std::string cmd = "sox '" + file + "' -n stat 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return -1;
  char line[256];
  double value = -1;
  while (fgets(line, sizeof line, p)) {
    const std::string s = line;
    if (s.rfind(field, 0) == 0) value = std::atof(s.substr(s.find(':') + 1).c_str());
  }
  pclose(p);
  return value;
}

}  // namespace lantern::testing
