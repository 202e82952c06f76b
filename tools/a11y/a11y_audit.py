#!/usr/bin/env python3
"""Readability audit: renders every development scene and a scripted
play-through (the play screen, a card leaned all the way, the pause and the
settings sheets) at several window sizes and in each look, then reads every
visible text box of the tree dump against the pixels of the same frame.

For each run it prints the worst text contrast (WCAG 2 ratio between the
text's ink and what is behind it), the smallest text height in window pixels,
and every text box that leaves the window or overlaps another, by node name.

Targets: no text box leaves the window (unless a scroll page can bring it
back) or overlaps another, in any look; in the high-contrast look every text
reaches 4.5 : 1 (3 : 1 from 24 px); in the large-text look every text is at
least 16 px tall in a 960 px high window and 18 px from 1280 px. The default
look's contrast and height are printed, not enforced.

Sections: PNG reading · measuring a frame · running the game · the table.

  xvfb-run -a python3 tools/a11y/a11y_audit.py --bin build/veldar-dev --out build/a11y
"""

import argparse
import concurrent.futures
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

SIZES = ["360x640", "540x960", "720x1280", "1080x2340", "1440x3200", "1920x1080", "2560x1080"]
LOOKS = ["default", "high-contrast", "large-text"]
LOGICAL_HEIGHT = 1280.0  # the canvas a window is scaled to fit (platform/App.h)
LOGICAL_WIDTH = 720.0
TEXT_KINDS = {"label", "button", "text_input"}
FRAME_TIME = 1.0 / 60
RUN_TIMEOUT = 600  # seconds; the largest windows render slowly on a busy machine
SCENE_SETTLE = 1.5  # seconds before a scene is measured: its opening animations are over
PLAY_SCRIPT = [
    (1.0, {"click": "PlayButton"}),
    (2.0, {"type": {"node": "FirstNameInput", "text": "Fatih"}}),
    (2.2, {"type": {"node": "LastNameInput", "text": "Kaya"}}),
    # Enter in the last name field moves to the main button, a second one
    # presses it: it works where large text has pushed the button below the fold.
    (2.6, {"key": "accept"}),
    (2.8, {"key": "accept"}),
    # The offers open with the focus on the sign button, wherever the page
    # has put it.
    (4.0, {"key": "accept"}),
    (7.0, {"click": "ChapterContinueButton"}),
]
PLAY_MEASURE_AT = 10.0
# Stops of the play-through: each its own run, measured at its time; a sheet
# over the game is measured alone (what lies dimmed under it is not read).
# The lean holds the card dragged as far as it goes: the dump gives a turned
# text's upright bounds, so there only leaving the window is read.
FLOWS = {
    "play": (PLAY_SCRIPT, PLAY_MEASURE_AT, None),
    "play-lean": (PLAY_SCRIPT + [(10.0, {"drag": {"node": "SwipeCard", "dx": 1600, "dy": 0, "duration": 4.0}})], 11.0,
                  None),
    "play-pause": (PLAY_SCRIPT + [(10.0, {"key": "escape"})], 11.5, "PauseSheet"),
    "play-settings": (PLAY_SCRIPT + [(10.0, {"key": "escape"}), (11.0, {"click": "PauseSettingsButton"})], 12.5,
                      "SettingsSheet"),
}
TURNED = {"play-lean"}
# Controls a tall phone (taller than 16:9) must show without scrolling.
MUST_SHOW = {"ContinueToOffersButton"}
TALL_PHONE = 16 / 9 + 0.01
INK_RATIO = 1.25  # a pixel this far from the ground is taken for part of a glyph
# A text a scroll page has moved mostly out of its view is measured once scrolled to.
VISIBLE_SHARE = 0.6
# The looks as the game's own settings file holds them: the play-through
# starts the game itself, which applies the stored settings at start-up.
LOOK_SETTINGS = {"high-contrast": "high_contrast", "large-text": "large_text"}


# PNG reading -------------------------------------------------------------------


def read_png(path):
    """Returns (width, height, rows of RGB bytes) of a PNG: through ImageMagick's
    stream when it is installed, else by the small decoder below."""
    stream = shutil.which("stream")
    if stream:
        with open(path, "rb") as f:
            head = f.read(24)
        width, height = struct.unpack(">II", head[16:24])
        raw = subprocess.run([stream, "-map", "rgb", "-storage-type", "char", path, "-"], capture_output=True,
                             check=True).stdout
        stride = 3 * width
        return width, height, [raw[y * stride:(y + 1) * stride] for y in range(height)]
    return decode_png(path)


def decode_png(path):
    """Decodes an 8-bit RGB or RGBA PNG without help (slow, but needs nothing)."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(path + ": not a PNG")
    pos, idat = 8, []
    width = height = colour_type = None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour_type, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour_type not in (2, 6) or interlace:
                raise ValueError(path + ": only 8-bit RGB or RGBA, not interlaced")
        elif kind == b"IDAT":
            idat.append(body)
        elif kind == b"IEND":
            break
    raw = zlib.decompress(b"".join(idat))
    bpp = 3 if colour_type == 2 else 4
    stride = width * bpp
    rows, prev = [], bytearray(stride)
    for y in range(height):
        filt = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if filt == 1:
                line[i] = (line[i] + a) & 255
            elif filt == 2:
                line[i] = (line[i] + b) & 255
            elif filt == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif filt == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line) if bpp == 3 else bytes(v for i, v in enumerate(line) if i % 4 != 3))
        prev = line
    return width, height, rows


# Measuring a frame --------------------------------------------------------------


def channel(v):
    c = v / 255.0
    return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4


LUMA = [None] * 256


def luminance(r, g, b):
    return 0.2126 * LUMA[r] + 0.7152 * LUMA[g] + 0.0722 * LUMA[b]


for _v in range(256):
    LUMA[_v] = channel(_v)


def ratio(l1, l2):
    hi, lo = max(l1, l2), min(l1, l2)
    return (hi + 0.05) / (lo + 0.05)


def text_contrast(image, box):
    """The ratio between the ink and the ground inside a pixel box: the ground
    is the median luminance of the box, the ink the pixels farthest from it
    (the 99th percentile, so a stray pixel does not decide) inside the part of
    the box the glyphs cover, so a tall box with one short line is measured
    on its line. A box with nothing drawn in it gives about 1."""
    width, height, rows = image
    x0, y0 = max(0, int(box[0])), max(0, int(box[1]))
    x1, y1 = min(width, int(box[0] + box[2])), min(height, int(box[1] + box[3]))
    if x1 - x0 < 2 or y1 - y0 < 2:
        return None
    step = 1 if (x1 - x0) * (y1 - y0) < 60000 else 2
    grid = []
    for y in range(y0, y1, step):
        row = rows[y]
        grid.append([luminance(row[3 * x], row[3 * x + 1], row[3 * x + 2]) for x in range(x0, x1, step)])
    flat = sorted(v for line in grid for v in line)
    ground = flat[len(flat) // 2]
    inked = [(i, j) for i, line in enumerate(grid) for j, v in enumerate(line) if ratio(v, ground) >= INK_RATIO]
    if inked:
        top, bottom = min(i for i, _ in inked), max(i for i, _ in inked)
        left, right = min(j for _, j in inked), max(j for _, j in inked)
        cells = [v for line in grid[top:bottom + 1] for v in line[left:right + 1]]
    else:
        cells = flat
    ratios = sorted(ratio(v, ground) for v in cells)
    return ratios[min(len(ratios) - 1, int(len(ratios) * 0.99))]


def clipped(box, clip):
    """The part of a box inside a clip rectangle (both x, y, w, h), or None."""
    if clip is None:
        return box
    x0, y0 = max(box[0], clip[0]), max(box[1], clip[1])
    x1, y1 = min(box[0] + box[2], clip[0] + clip[2]), min(box[1] + box[3], clip[1] + clip[3])
    if x1 <= x0 or y1 <= y0:
        return None
    return (x0, y0, x1 - x0, y1 - y0)


def walk(node, scrolled=False, out=None, clip=None):
    if out is None:
        out = []
    if not node.get("visible", True) or node.get("opacity", 1) < 0.5:
        return out
    kind = node.get("kind", "")
    rect = node.get("rect", [0, 0, 0, 0])
    if kind in TEXT_KINDS and node.get("text", "").strip():
        if rect[2] > 0 and rect[3] > 0:
            out.append({"name": node["name"], "rect": rect, "size": node.get("font_size"), "scrolled": scrolled,
                        "clip": clip})
    if kind == "scroll":
        clip = tuple(rect) if clip is None else clipped(tuple(rect), clip) or (rect[0], rect[1], 0, 0)
    for child in node.get("children", []):
        walk(child, scrolled or kind == "scroll", out, clip)
    return out


def overlaps(a, b):
    ax, ay, aw, ah = a
    bx, by, bw, bh = b
    w = min(ax + aw, bx + bw) - max(ax, bx)
    h = min(ay + ah, by + bh) - max(ay, by)
    return w > 2 and h > 2


def find_node(node, name):
    if node.get("name") == name:
        return node
    for child in node.get("children", []):
        found = find_node(child, name)
        if found:
            return found
    return None


def measure(dump_path, png_path, only=None):
    """Measures the frame's text boxes, or those under the node named `only`."""
    with open(dump_path) as f:
        tree = json.load(f)
    image = read_png(png_path)
    width, height = image[0], image[1]
    scale = min(height / LOGICAL_HEIGHT, width / LOGICAL_WIDTH)
    # The root's first control covers the viewport: its height gives the
    # scale the frame was drawn at, whatever rule the build scales by.
    for child in tree.get("children", []):
        if child.get("rect", [0, 0, 0, 0])[3] > 0:
            scale = height / child["rect"][3]
            break
    texts = walk(find_node(tree, only) or {} if only else tree)
    result = {"texts": len(texts), "contrast": None, "contrast_node": "", "contrast_px": 0, "height": None,
              "height_node": "", "outside": [], "overlap": [], "low_contrast": []}
    boxes = []
    for t in texts:
        x, y, w, h = (v * scale for v in t["rect"])
        box = (x, y, w, h)
        inside = x >= -1 and y >= -1 and x + w <= width + 1 and y + h <= height + 1
        if not inside:
            if not t["scrolled"]:
                result["outside"].append(t["name"])
            elif t["name"] in MUST_SHOW and height / width > TALL_PHONE:
                result["outside"].append(t["name"] + " (only by scrolling)")
            continue
        px = (t["size"] or h / scale) * scale
        if result["height"] is None or px < result["height"]:
            result["height"], result["height_node"] = px, t["name"]
        # Only what its scroll page lets through is on show: the rest of a
        # long text overlaps nothing, and a text mostly scrolled away is read
        # once scrolled to.
        clip = tuple(v * scale for v in t["clip"]) if t["clip"] else None
        shown = clipped(box, clip)
        if shown is not None:
            boxes.append((t["name"], shown))
        if shown is None or shown[3] < VISIBLE_SHARE * min(h, 2 * px):
            continue
        c = text_contrast(image, shown)
        if c is None:
            continue
        needed = 3.0 if px >= 24 else 4.5
        if c < needed:
            result["low_contrast"].append("%s %.1f" % (t["name"], c))
        if result["contrast"] is None or c / needed < result["contrast"] / (3.0 if result["contrast_px"] >= 24 else 4.5):
            result["contrast"], result["contrast_node"], result["contrast_px"] = c, t["name"], px
    for i in range(len(boxes)):
        for j in range(i + 1, len(boxes)):
            if overlaps(boxes[i][1], boxes[j][1]):
                result["overlap"].append(boxes[i][0] + "/" + boxes[j][0])
    return result


# Running the game ------------------------------------------------------------


def script_lines(steps, at, dump, shot):
    lines = [json.dumps(dict({"at": t}, **s), ensure_ascii=False) for t, s in steps]
    lines.append(json.dumps({"at": at, "dump": dump}))
    lines.append(json.dumps({"at": at, "screenshot": shot}))
    lines.append(json.dumps({"at": at + 0.1, "quit": True}))
    return "\n".join(lines) + "\n"


def render(binary, work, scene, size, look, reuse=False):
    tag = "%s-%s-%s" % (scene, size, look)
    dump, shot, script = (os.path.join(work, tag + ext) for ext in (".json", ".png", ".jsonl"))
    if reuse and os.path.exists(dump) and os.path.exists(shot):
        return tag, measure(dump, shot, FLOWS.get(scene, (0, 0, None))[2]), ""
    steps, at, only = FLOWS.get(scene, ([], SCENE_SETTLE, None))
    with open(script, "w") as f:
        f.write(script_lines(steps, at, dump, shot))
    cmd = [binary, "--window", size, "--fixed-dt", repr(FRAME_TIME), "--script", script]
    if look != "default":
        cmd += ["--look", look]
    if scene in FLOWS:
        data, config = os.path.join(work, tag + "-data"), os.path.join(work, tag + "-config")
        for folder in (data, config):
            shutil.rmtree(folder, ignore_errors=True)
        # The game applies the player's stored settings at start: the look is
        # switched on there, as a player would, in a folder of the run's own.
        os.makedirs(config)
        with open(os.path.join(config, "settings.json"), "w") as f:
            json.dump({LOOK_SETTINGS[part]: True for part in look.split(",") if part in LOOK_SETTINGS}, f)
        cmd += ["--data-dir", data, "--config-dir", config, "--seed", "7"]
    else:
        cmd += ["--screen", scene]
    try:
        run = subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, timeout=RUN_TIMEOUT)
    except subprocess.TimeoutExpired:
        return tag, None, "no frame (still running after %d s)" % RUN_TIMEOUT
    if not (os.path.exists(dump) and os.path.exists(shot)):
        return tag, None, "no frame (exit %d): %s" % (run.returncode, run.stderr.strip().splitlines()[-1:] or "")
    return tag, measure(dump, shot, only), ""


# The table ---------------------------------------------------------------------


def failures(scene, look, size, m):
    out = []
    if m["outside"]:
        out.append("outside: " + ", ".join(m["outside"][:3]))
    if m["overlap"] and scene not in TURNED:
        out.append("overlap: " + ", ".join(m["overlap"][:3]))
    if look == "high-contrast" and m["low_contrast"]:
        out.append("contrast: " + ", ".join(m["low_contrast"][:3]))
    if look == "large-text" and m["height"] is not None:
        window_h = int(size.split("x")[1])
        floor = 18 if window_h >= 1280 else 16 if window_h >= 960 else 0
        if m["height"] < floor - 0.01:
            out.append("height %.1f < %d: %s" % (m["height"], floor, m["height_node"]))
    return out


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--bin", default="build/veldar-dev")
    parser.add_argument("--out", default="")
    parser.add_argument("--sizes", default=",".join(SIZES))
    parser.add_argument("--looks", default=",".join(LOOKS))
    parser.add_argument("--scenes", default="", help="comma-separated; every scene and the play-through by default")
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--reuse", action="store_true", help="measure the frames already in --out again")
    args = parser.parse_args()

    if args.scenes:
        scenes = args.scenes.split(",")
    else:
        listed = subprocess.run([args.bin, "--screen", "list"], capture_output=True, text=True, check=True)
        scenes = listed.stdout.split() + list(FLOWS)
    work = args.out or tempfile.mkdtemp(prefix="veldar-a11y-")
    os.makedirs(work, exist_ok=True)
    jobs = [(s, z, l) for l in args.looks.split(",") for z in args.sizes.split(",") for s in scenes]
    results = {}
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        for tag, m, error in pool.map(lambda j: render(args.bin, work, *j, reuse=args.reuse), jobs):
            results[tag] = (m, error)

    print("%-24s %-10s %-13s %8s  %-34s %7s  %-30s %s" %
          ("scene", "window", "look", "contrast", "(node)", "height", "(node)", "out / overlap"))
    failed = 0
    for scene, size, look in jobs:
        m, error = results["%s-%s-%s" % (scene, size, look)]
        if m is None:
            print("%-24s %-10s %-13s  %s" % (scene, size, look, error))
            failed += 1
            continue
        problems = failures(scene, look, size, m)
        failed += bool(problems)
        print("%-24s %-10s %-13s %8s  %-34s %7s  %-30s %d / %d%s" % (
            scene, size, look, "%.2f" % m["contrast"] if m["contrast"] else "-", m["contrast_node"][:34],
            "%.1f" % m["height"] if m["height"] else "-", m["height_node"][:30], len(m["outside"]),
            len(m["overlap"]), ("   FAIL " + "; ".join(problems)) if problems else ""))
    print("\n%d of %d runs miss a target (frames and dumps in %s)" % (failed, len(jobs), work))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
