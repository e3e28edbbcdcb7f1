/*
 * Maps a file extension to its media kind and compressed flag through one constant table.
 * mediaExtensions hands out the whole table, mediaExtensionOf finds the row whose ext equals
 * upperExtension's form of the argument, and mediaKindOf reduces that row to its kind, or to None
 * when no row matches.
 */
#include "media/MediaKind.h"

#include <array>
#include <cctype>
#include <string>

#include "core/FileExtension.h"

namespace lantern::media {
namespace {

// Each ext appears once, so the row order changes no lookup. compressed is false only for .FLA,
// .WAV, .MID, .MIDI and .RMI.
constexpr std::array kTable{
    // Flash movies (the control plays them).
    MediaExtension{".SWF", MediaKind::Flash, true},
    MediaExtension{".FLA", MediaKind::Flash, false},
    // Video clips.
    MediaExtension{".AVI", MediaKind::Video, true},
    MediaExtension{".ASF", MediaKind::Video, true},
    MediaExtension{".WMV", MediaKind::Video, true},
    MediaExtension{".MPG", MediaKind::Video, true},
    MediaExtension{".MPEG", MediaKind::Video, true},
    MediaExtension{".MP4", MediaKind::Video, true},
    MediaExtension{".M4V", MediaKind::Video, true},
    MediaExtension{".MOV", MediaKind::Video, true},
    MediaExtension{".MKV", MediaKind::Video, true},
    MediaExtension{".WEBM", MediaKind::Video, true},
    // Melodies; MIDI files are told by their header, whatever their name.
    MediaExtension{".MP3", MediaKind::Melody, true},
    MediaExtension{".OGG", MediaKind::Melody, true},
    MediaExtension{".OPUS", MediaKind::Melody, true},
    MediaExtension{".FLAC", MediaKind::Melody, true},
    MediaExtension{".M4A", MediaKind::Melody, true},
    MediaExtension{".WAV", MediaKind::Melody, false},
    MediaExtension{".WMA", MediaKind::Melody, true},
    MediaExtension{".MID", MediaKind::Melody, false},
    MediaExtension{".MIDI", MediaKind::Melody, false},
    MediaExtension{".RMI", MediaKind::Melody, false},
};

}  // namespace

// The span views the static table, so it stays valid for the whole program.
std::span<const MediaExtension> mediaExtensions() { return kTable; }

const MediaExtension* mediaExtensionOf(std::string_view ext) {
  const std::string e = upperExtension(ext);
  // A linear scan of 22 rows. The pointer it answers points into the static table, never to a
  // copy.
  for (const MediaExtension& row : kTable)
    if (row.ext == e) return &row;
  return nullptr;
}

MediaKind mediaKindOf(std::string_view ext) {
  const MediaExtension* row = mediaExtensionOf(ext);
  return row ? row->kind : MediaKind::None;
}

}  // namespace lantern::media
