#!/usr/bin/env python3
"""Writes a saver file from the payload's byte layout alone, as an independent
check of the reader and of `lanternslide-pack --inspect`.

usage: write_saver.py SAVER EXPECTED_JSON

SAVER receives a stand-in engine followed by a payload with every section
present; EXPECTED_JSON receives what a reader must report: the header fields,
the sixteen strings, the three directories (with absolute positions and the
bytes of every entry in hex), the section positions and the trace lines of a
saver-mode read.
"""
import json
import struct
import sys
import zlib

MARK = b"Kavendrola"
EXTRA_NAMES = {0: "Title", 1: "AboutText", 2: "Website", 10: "F1link", 11: "Exitlink",
               12: "Bannerlink", 14: "Readme", 15: "Effect"}


def fixed_text(s, width):
    b = s.encode("latin-1")
    assert len(b) <= width
    return b + b"\0" * (width - len(b))


def short_string(s, width=252):
    b = s.encode("latin-1")
    assert len(b) <= width - 1
    return bytes([len(b)]) + b + b"\0" * (width - 1 - len(b))


def deflate(data):
    c = zlib.compress(data, 6)
    assert c[:2] == b"\x78\x9c"
    return c


def item_entry(e):
    b = struct.pack("<iii", e["Start"], e["RawSize"], e["StoredSize"]) + fixed_text(e["Ext"], 5) + b"\0" * 3
    b += struct.pack("<iIiI", e["CaptionPosition"], e["CaptionColor"], e["CaptionMargin"], e["CaptionBackColor"])
    b += short_string(e["CaptionFont"])
    b += struct.pack("<ii", e["CaptionStyle"], e["CaptionSize"])
    b += short_string(e["Caption"])
    b += struct.pack("<iiiiiii", e["CaptionTransparent"], e["CaptionMultiLine"], e["CaptionShadow"],
                     e["Duration"], e["SizeMode"], e["MaskIndex"], e["Filter"])
    assert len(b) == 576
    return b


def mask_entry(e):
    b = struct.pack("<iiiB", e["Start"], e["RawSize"], e["StoredSize"], e["Kind"]) + b"\0" * 3
    assert len(b) == 16
    return b


def melody_entry(e):
    b = struct.pack("<iii", e["Start"], e["RawSize"], e["StoredSize"]) + fixed_text(e["Ext"], 5)
    b += b"\0" * (576 - len(b))
    return b


def header_bytes(h):
    b = struct.pack("<16i", h["PayloadSize"], h["ExeFileSize"], h["ItemCount"], h["MelodyCount"], h["MaskCount"],
                    h["Seconds"], h["DisplayOrder"], h["ItemsSize"], h["BackPictureSize"], h["BackPictureRawSize"],
                    h["MasksSize"], h["PreviewSize"], h["MusicSize"], h["ExtraDataSize"], h["BannerSize"],
                    h["FlashControlSize"])
    b += struct.pack("<IIii", h["BackColor1"], h["BackColor2"], h["BackStyle"], h["BackPictureMode"])
    b += bytes([h["RandomBackColors"], h["RandomBackStyle"], h["BackPerItem"], 0])
    b += struct.pack("<I", h["Stretch"])
    flags = ["Loop", "Mute", "ShuffleMelody", "DesktopStart", "IntroItem", "PlayOneRandom", "ExitMouseMove",
             "ExitMouseButton", "ExitKeyboard", "ExitESC", "HideGeneralTab", "HidePositionTab", "HideEffectsTab",
             "HideSoundTab", "HideBehaviorTab"]
    b += bytes(int(h[f]) for f in flags) + b"\0"
    b += struct.pack("<i", h["EffectSpeed"]) + fixed_text(h["BackPictureExt"], 5)
    b += bytes(h["Reserved113"]) + b"\0" * 3
    b += struct.pack("<7i", *h["Reserved120"]) + struct.pack("<i", h["Reserved148"])
    b += bytes(h["Reserved152"]) + b"\0" * 5 + struct.pack("<i", h["Reserved160"])
    assert len(b) == 164
    return b


def caption_defaults(**kw):
    e = dict(CaptionPosition=0, CaptionColor=0, CaptionMargin=0, CaptionBackColor=0, CaptionFont="",
             CaptionStyle=0, CaptionSize=0, Caption="", CaptionTransparent=0, CaptionMultiLine=0,
             CaptionShadow=0, Duration=0, SizeMode=-1, MaskIndex=-1, Filter=0)
    e.update(kw)
    return e


def main():
    saver_path, expected_path = sys.argv[1], sys.argv[2]
    engine = b"\x7fELF stand-in engine\n" * 3

    flash = b"FLASHCTL" * 4
    preview = b"BM" + bytes(range(40))
    banner = b"banner bytes"
    item_data = [(b"picture zero " * 50, True, ".bmp"), (b"plain video bytes", False, ".avi"),
                 (b"", True, ".png")]
    mask_data = [(b"mask bits " * 20, True, 0), (b"GIF89a mask", False, 2)]
    background = bytes(range(256)) * 8
    melody_data = [(b"first melody", False, ".mid"), (b"second melody " * 30, True, ".wav"),
                   (b"third", False, ".mp3")]

    # Section 4: directory, then the items' bytes; Start counts from P.
    items_dir_size = 576 * len(item_data)
    before_items = len(flash) + len(preview) + len(banner)
    items, blobs = [], b""
    for i, (raw, packed, ext) in enumerate(item_data):
        stored = deflate(raw) if packed else raw
        start = before_items + items_dir_size + len(blobs)
        items.append(caption_defaults(
            Start=start, RawSize=len(raw), StoredSize=len(stored) if packed else 0, Ext=ext,
            Caption=["Zero", "", "Two \xe9"][i], CaptionFont="Serif" if i == 0 else "",
            CaptionColor=0x00102030 + i, CaptionBackColor=0x00A0B0C0, CaptionPosition=i, CaptionMargin=5 + i,
            CaptionStyle=i * 3, CaptionSize=10 + i, CaptionTransparent=i % 2, CaptionMultiLine=1,
            CaptionShadow=(i + 1) % 2, Duration=[-2, 0, 12][i], SizeMode=[-1, 3, 5][i], MaskIndex=[1, -1, 0][i],
            Filter=i))
        blobs += stored
    items_section = b"".join(item_entry(e) for e in items) + blobs

    before_masks = before_items + len(items_section)
    masks, blobs = [], b""
    for raw, packed, kind in mask_data:
        stored = deflate(raw) if packed else raw
        masks.append(dict(Start=before_masks + 16 * len(mask_data) + len(blobs), RawSize=len(raw),
                          StoredSize=len(stored) if packed else 0, Kind=kind))
        blobs += stored
    masks_section = b"".join(mask_entry(e) for e in masks) + blobs

    back_stored = deflate(background)

    # Section 7: Start counts from the music section. Filler after the
    # directory puts melody 0 at the same Start value as item 0.
    melodies_dir_size = 576 * len(melody_data)
    filler = b"\xAA" * (items[0]["Start"] - melodies_dir_size)
    assert len(filler) > 0
    melodies, blobs = [], filler
    for raw, packed, ext in melody_data:
        stored = deflate(raw) if packed else raw
        melodies.append(dict(Start=melodies_dir_size + len(blobs), RawSize=len(raw),
                             StoredSize=len(stored) if packed else 0, Ext=ext))
        blobs += stored
    assert melodies[0]["Start"] == items[0]["Start"]
    music_section = b"".join(melody_entry(e) for e in melodies) + blobs

    strings = [""] * 16
    strings[0] = "Independent \xc5 Title"
    strings[1] = "About\r\ntext"
    strings[2] = "https://example.org/"
    strings[3] = "reserved three"
    strings[9] = "nine"
    strings[10] = "https://example.org/f1"
    strings[11] = ""
    strings[12] = "https://example.org/banner"
    strings[14] = "readme text"
    strings[15] = "".join(chr(n) for n in (1, 2, 50, 116))
    extra = b"".join(struct.pack("<H", len(s.encode("latin-1"))) + s.encode("latin-1") for s in strings)

    sections = [flash, preview, banner, items_section, masks_section, back_stored, music_section, extra]
    payload_size = sum(len(s) for s in sections) + 174
    header = dict(
        PayloadSize=payload_size, ExeFileSize=0, ItemCount=len(items), MelodyCount=len(melodies),
        MaskCount=len(masks), Seconds=17, DisplayOrder=2, ItemsSize=len(items_section),
        BackPictureSize=len(back_stored), BackPictureRawSize=len(background), MasksSize=len(masks_section),
        PreviewSize=len(preview), MusicSize=len(music_section), ExtraDataSize=len(extra), BannerSize=len(banner),
        FlashControlSize=len(flash), BackColor1=0x00112233, BackColor2=0x00445566, BackStyle=6,
        BackPictureMode=1, RandomBackColors=True, RandomBackStyle=False, BackPerItem=True, Stretch=4,
        Loop=True, Mute=False, ShuffleMelody=True, DesktopStart=False, IntroItem=True, PlayOneRandom=False,
        ExitMouseMove=False, ExitMouseButton=True, ExitKeyboard=False, ExitESC=True, HideGeneralTab=False,
        HidePositionTab=True, HideEffectsTab=False, HideSoundTab=True, HideBehaviorTab=False, EffectSpeed=7,
        BackPictureExt=".bmp", Reserved113=[1, 2, 3, 4], Reserved120=[-1, 2, -3, 4, -5, 6, -7],
        Reserved148=148, Reserved152=[15, 25, 35], Reserved160=-160)

    data = engine + b"".join(sections) + header_bytes(header) + MARK
    with open(saver_path, "wb") as f:
        f.write(data)

    length = len(data)
    p = length - payload_size
    starts, pos = {}, p
    names = ["FlashControl", "Preview", "Banner", "Items", "Masks", "BackPicture", "Music", "ExtraData"]
    for name, s in zip(names, sections):
        starts[name] = {"start": pos, "size": len(s)}
        pos += len(s)
    music_start = starts["Music"]["start"]
    for e, (raw, _, _) in zip(items, item_data):
        e["position"] = p + e["Start"]
        e["hex"] = raw.hex()
    for e, (raw, _, _) in zip(masks, mask_data):
        e["position"] = p + e["Start"]
        e["hex"] = raw.hex()
    for e, (raw, _, _) in zip(melodies, melody_data):
        e["position"] = music_start + e["Start"]
        e["hex"] = raw.hex()

    trace = ["Data start at %d" % p, "Checking mark", "Success", "Loading Extradata",
             "ExtraData.Title=" + strings[0], "ExtraData.F1link=" + strings[10],
             "ExtraData.Exitlink=" + strings[11], "ExtraData.Bannerlink=" + strings[12],
             "ExtraData.Readme=" + strings[14], "ExtraData.Effect=" + strings[15],
             "Length(Effect)=%d" % len(strings[15]), "Success", "Data start at %d" % p,
             "Reading images", "Data start at %d" % p]
    for e in items:
        trace += ["Ext = " + e["Ext"], "Start = %d" % e["Start"]]
    trace += ["Mask Start = %d" % e["Start"] for e in masks]
    trace += ["Success", "Reading background", "Success", "Reading music", "Success"]

    expected = {
        "length": length, "payloadStart": p, "header": header, "sections": starts,
        "strings": {EXTRA_NAMES.get(i, str(i)): s for i, s in enumerate(strings)},
        "effects": [ord(c) for c in strings[15]],
        "items": items, "masks": masks, "melodies": melodies,
        "background": {"position": starts["BackPicture"]["start"], "hex": background.hex()},
        "trace": trace,
    }
    with open(expected_path, "w", encoding="utf-8") as f:
        json.dump(expected, f, indent=1)


if __name__ == "__main__":
    main()
