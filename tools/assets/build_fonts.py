#!/usr/bin/env python3
"""Builds assets/fonts/ from the npm font packages and Debian's font packages.

Plus Jakarta Sans is rebuilt as a variable font with a "wght" axis from the
static weights of its npm package: the npm variable files are split into
unicode-range pieces, none of which holds all the Turkish letters. The static
instances share their point structure, so they interpolate cleanly.
"""
import os
import shutil
import sys

from fontTools.designspaceLib import AxisDescriptor, DesignSpaceDocument, InstanceDescriptor, SourceDescriptor
from fontTools.subset import Options, Subsetter
from fontTools.ttLib import TTFont
from fontTools import varLib

HERE = os.path.dirname(os.path.abspath(__file__))
NM = os.path.join(HERE, "node_modules", "@expo-google-fonts")
OUT = os.path.join(HERE, "..", "..", "assets", "fonts")

TURKISH = "çğıİöşüÇĞÖŞÜ"

JAKARTA_WEIGHTS = [
    (200, "200ExtraLight"), (300, "300Light"), (400, "400Regular"),
    (500, "500Medium"), (600, "600SemiBold"), (700, "700Bold"), (800, "800ExtraBold"),
]

# Symbols the texts use beside letters (stars, bullets, arrows, warning signs),
# kept generous so a content patch can use a neighbouring symbol.
SYMBOL_RANGES = [
    (0x20, 0x7E), (0xA0, 0x17F), (0x2010, 0x206F), (0x20A0, 0x20BF),
    (0x2190, 0x21FF), (0x2200, 0x22FF), (0x2300, 0x23FF), (0x2460, 0x24FF),
    (0x2500, 0x25FF), (0x2600, 0x26FF), (0x2700, 0x27BF),
]

# The emoji the game may show; the fire is the one the texts use today.
EMOJI = "🔥⚽🏆⭐🌟⚡⚠✅❌🎉👏💰💸📰📣🔊🔇🟥🟨❤💔👑🛡🚩⏱🎯🥇🥈🥉😀😢😡🤝💪🧤🚑📉📈🏟🎺⌛"


def fixed_time(font):
    # Same bytes on every run: no build timestamps.
    font["head"].created = font["head"].modified = 0x7C25B080  # 2000-01-01
    font.recalcTimestamp = False


def save(font, name):
    fixed_time(font)
    path = os.path.join(OUT, name)
    font.save(path, reorderTables=True)
    print(f"{name}: {os.path.getsize(path)} bytes")
    return path


def check_turkish(path):
    cmap = TTFont(path).getBestCmap()
    missing = [c for c in TURKISH if ord(c) not in cmap]
    if missing:
        sys.exit(f"{path} lacks {''.join(missing)}")


def static_path(family_dir, prefix, weight_dir):
    folder = os.path.join(NM, family_dir, weight_dir)
    return os.path.join(folder, f"{prefix}_{weight_dir}.ttf")


def build_jakarta():
    doc = DesignSpaceDocument()
    axis = AxisDescriptor()
    axis.tag, axis.name = "wght", "Weight"
    axis.minimum, axis.default, axis.maximum = 200, 400, 800
    doc.addAxis(axis)
    for weight, folder in JAKARTA_WEIGHTS:
        src = SourceDescriptor()
        src.path = static_path("plus-jakarta-sans", "PlusJakartaSans", folder)
        src.location = {"Weight": weight}
        src.styleName = folder.lstrip("0123456789")
        doc.addSource(src)
        inst = InstanceDescriptor()
        inst.familyName = "Plus Jakarta Sans"
        inst.styleName = src.styleName
        inst.location = {"Weight": weight}
        doc.addInstance(inst)
    font, _, _ = varLib.build(doc)
    name = font["name"]
    for nid, text in ((1, "Plus Jakarta Sans"), (2, "Regular"), (4, "Plus Jakarta Sans"),
                      (6, "PlusJakartaSans"), (16, "Plus Jakarta Sans"), (17, "Regular")):
        name.setName(text, nid, 3, 1, 0x409)
    return save(font, "PlusJakartaSans.ttf")


def copy_static(family_dir, prefix, weight_dir, out_name):
    # Byte for byte: these faces carry a Reserved Font Name, so they ship unmodified.
    path = os.path.join(OUT, out_name)
    shutil.copyfile(static_path(family_dir, prefix, weight_dir), path)
    print(f"{out_name}: {os.path.getsize(path)} bytes")
    return path


def ofl_text():
    with open(os.path.join(NM, "plus-jakarta-sans", "LICENSE_FONT"), encoding="utf-8") as f:
        text = f.read()
    return text[text.index("-----------------------------------------------------------"):]


def first_line(path):
    with open(path, encoding="utf-8") as f:
        return f.readline().strip()


def write_licences():
    """The licence texts that must travel with the font files."""
    parts = ["Licences of the fonts in this folder.\n"]
    for family, files in (("playfair-display", "PlayfairDisplay-Bold.ttf"),
                          ("plus-jakarta-sans", "PlusJakartaSans.ttf (rebuilt as a variable font from the static weights)"),
                          ("barlow-condensed", "BarlowCondensed-Bold.ttf, BarlowCondensed-SemiBold.ttf")):
        parts.append(f"{files}\n  {first_line(os.path.join(NM, family, 'LICENSE_FONT'))}\n  SIL Open Font License 1.1 (below).\n")
    emoji = TTFont("/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf")["name"].getDebugName(0)
    parts.append(f"NotoColorEmoji.ttf (subset)\n  {emoji}\n  SIL Open Font License 1.1 (below).\n")
    dejavu = TTFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")["name"]
    parts.append("DejaVuSans.ttf (subset)\n  " + dejavu.getDebugName(0).replace("\n", "\n  ")
                 + "\n\n" + dejavu.getDebugName(13) + "\n")
    parts.append("SIL Open Font License 1.1\n" + ofl_text())
    with open(os.path.join(OUT, "FONT_LICENSES.txt"), "w", encoding="utf-8") as f:
        f.write("\n".join(parts))


def subset(src, out_name, unicodes, extra_options=None):
    opts = Options()
    opts.layout_features = ["*"]
    opts.name_IDs = ["*"]
    opts.notdef_outline = True
    for key, value in (extra_options or {}).items():
        setattr(opts, key, value)
    font = TTFont(src)
    sub = Subsetter(opts)
    sub.populate(unicodes=unicodes)
    sub.subset(font)
    return save(font, out_name)


def main():
    os.makedirs(OUT, exist_ok=True)
    primary = [
        build_jakarta(),
        copy_static("playfair-display", "PlayfairDisplay", "700Bold", "PlayfairDisplay-Bold.ttf"),
        copy_static("barlow-condensed", "BarlowCondensed", "700Bold", "BarlowCondensed-Bold.ttf"),
        copy_static("barlow-condensed", "BarlowCondensed", "600SemiBold", "BarlowCondensed-SemiBold.ttf"),
    ]
    for path in primary:
        check_turkish(path)

    symbols = [u for lo, hi in SYMBOL_RANGES for u in range(lo, hi + 1)]
    subset("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "DejaVuSans.ttf", symbols,
           {"hinting": False})
    emoji = sorted({ord(c) for c in EMOJI} | {0xFE0F, 0x200D, 0x20})
    subset("/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf", "NotoColorEmoji.ttf", emoji)
    write_licences()


if __name__ == "__main__":
    main()
