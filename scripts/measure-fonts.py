#!/usr/bin/python3
# How closely installed fonts follow a font that Word's PDFs embed: the original's advance widths
# and line height are read from the PDFs (their /Widths or /W with the text they map to), each
# candidate's from its font file, and the widths are weighted by how often each character occurs
# in those PDFs' text.
#
#   measure-fonts.py 'Candara:bold' 'Noto Sans:bold' 'Fira Sans:bold' -- PDF-or-folder...
#
# The first name is the original as the PDFs name it (any spelling: "Candara-Bold", "Candara,Bold",
# "ＭＳ 明朝" all match their family and weight); the others are fontconfig patterns. Prints per
# candidate: ratio (its total width over the original's), scatter (mean deviation of single
# characters), coverage (share of the weighted text it has glyphs for) and line height in ems
# (Windows' ascent plus descent, as Word sets lines; the typographic line beside it).
#
#   measure-fonts.py --widths TSV 'ArialNarrow-Bold' 'Liberation Sans Narrow:bold' [-- PDFs...]
#   measure-fonts.py --widths TSV --rank [--top N] [FONT...] [-- PDFs...]
#
# With --widths the original's widths come from a table of them (font as the PDFs name it,
# character as U+XXXX, width in thousandths of an em), the first name being a font of that table
# exactly as it is spelt there; the text's characters are counted in the PDFs given, by default in
# every PDF of the reference sets beside the repository (../shared/word-pdfs*/), and a character
# never seen there weighs as one occurrence. --rank measures every installed family (its face
# closest to the original's weight and slant) against each font of the table, or those named, and
# prints the best, ordered by |ratio - 1| + scatter.
# Needs python3-pypdf, python3-fonttools and poppler-utils.

import collections
import glob
import os
import re
import subprocess
import sys

import pypdf
from fontTools.ttLib import TTFont

ENCODINGS = ("utf-8", "cp932", "cp949", "cp950", "gbk")


def normalised(name):
    """'ABCDEF+Candara,Bold' -> ('candara', True); East Asian names in any code page."""
    name = re.sub(r"^[A-Z]{6}\+", "", name)
    bold = bool(re.search(r"[-,]?Bold", name))
    family = re.split(r"[-,]", name)[0]
    family = re.sub(r"(PSMT|PS|MT|Regular)+$", "", family)
    return family.replace(" ", "").lower(), bold


def decoded_names(name):
    """A name's readings: pypdf decodes a name's bytes in whichever code page takes them, which
    may not be the one the PDF's maker wrote them in."""
    names = {name}
    for back in ("latin-1",) + ENCODINGS:
        try:
            raw = name.encode(back)
        except UnicodeEncodeError:
            continue
        for enc in ENCODINGS:
            try:
                names.add(raw.decode(enc))
            except UnicodeDecodeError:
                pass
    return names


def parse_cmap(data):
    mapping = {}
    text = data.decode("latin-1")
    for block in re.findall(r"beginbfchar(.*?)endbfchar", text, re.S):
        for src, dst in re.findall(r"<([0-9A-Fa-f]+)>\s*<([0-9A-Fa-f]+)>", block):
            mapping[int(src, 16)] = bytes.fromhex(dst).decode("utf-16-be", "replace")
    for block in re.findall(r"beginbfrange(.*?)endbfrange", text, re.S):
        for m in re.finditer(r"<([0-9A-Fa-f]+)>\s*<([0-9A-Fa-f]+)>\s*(\[[^\]]*\]|<[0-9A-Fa-f]+>)",
                             block):
            lo, hi, dst = int(m.group(1), 16), int(m.group(2), 16), m.group(3)
            if dst.startswith("["):
                for i, d in enumerate(re.findall(r"<([0-9A-Fa-f]+)>", dst)):
                    mapping[lo + i] = bytes.fromhex(d).decode("utf-16-be", "replace")
            else:
                start = bytes.fromhex(dst[1:-1]).decode("utf-16-be", "replace")
                if len(start) == 1:
                    for c in range(lo, hi + 1):
                        mapping[c] = chr(ord(start) + c - lo)
    return mapping


def font_widths(font):
    """Unicode character -> advance in thousandths of an em, and (ascent, descent)."""
    widths = {}
    to_unicode = {}
    if "/ToUnicode" in font:
        to_unicode = parse_cmap(font["/ToUnicode"].get_object().get_data())
    descriptor = None
    if font.get("/Subtype") == "/Type0":
        cid = font["/DescendantFonts"][0].get_object()
        descriptor = cid.get("/FontDescriptor")
        # Characters the /W array leaves out have the default width.
        default = float(cid.get("/DW", 1000))
        for code, ch in to_unicode.items():
            widths[ch] = default
        w = [x.get_object() for x in cid.get("/W", pypdf.generic.ArrayObject()).get_object()]
        i = 0
        while i < len(w):
            first = int(w[i])
            if isinstance(w[i + 1], list):
                for k, v in enumerate(w[i + 1]):
                    if first + k in to_unicode:
                        widths[to_unicode[first + k]] = float(v)
                i += 2
            else:
                last, v = int(w[i + 1]), float(w[i + 2])
                for c in range(first, last + 1):
                    if c in to_unicode:
                        widths[to_unicode[c]] = v
                i += 3
    elif "/Widths" in font:
        descriptor = font.get("/FontDescriptor")
        first = int(font.get("/FirstChar", 0))
        for k, v in enumerate(font["/Widths"]):
            code = first + k
            if code in to_unicode:
                ch = to_unicode[code]
            else:
                try:
                    ch = bytes([code]).decode("cp1252")
                except UnicodeDecodeError:
                    continue
            if float(v) > 0:
                widths[ch] = float(v)
    metrics = None
    if descriptor is not None:
        d = descriptor.get_object()
        metrics = (float(d.get("/Ascent", 0)), float(d.get("/Descent", 0)))
    return widths, metrics


def original(pdfs, wanted):
    want_family, want_bold = normalised(wanted)
    widths = {}
    metrics = None
    for path in pdfs:
        reader = pypdf.PdfReader(path)
        for page in reader.pages:
            resources = page.get("/Resources")
            fonts = resources.get_object().get("/Font") if resources else None
            if not fonts:
                continue
            for ref in fonts.get_object().values():
                font = ref.get_object()
                if not any(normalised(n) == (want_family, want_bold)
                           for n in decoded_names(str(font.get("/BaseFont", ""))[1:])):
                    continue
                w, m = font_widths(font)
                widths.update(w)
                metrics = metrics or m
    return widths, metrics


def frequencies(pdfs):
    counts = collections.Counter()
    for path in pdfs:
        text = subprocess.run(["pdftotext", "-enc", "UTF-8", path, "-"], capture_output=True,
                              check=False).stdout.decode("utf-8", "replace")
        counts.update(ch for ch in text if not ch.isspace() or ch == " ")
    return counts


def candidate(pattern):
    # The best match that has tables to read: the Type 1 copies some families install beside
    # their OpenType faces have none.
    listed = subprocess.run(["fc-match", "-s", "-f", "%{file}\t%{index}\t%{family}\t%{fontformat}\n",
                             pattern], capture_output=True, text=True, check=True).stdout
    out = next((l.split("\t") for l in listed.splitlines()
                if l.split("\t")[-1] in ("TrueType", "CFF")), listed.split("\t"))
    font = TTFont(out[0], fontNumber=int(out[1] or 0), lazy=True)
    upem = font["head"].unitsPerEm
    cmap = font.getBestCmap()
    hmtx = font["hmtx"]
    os2 = font["OS/2"]
    hhea = font["hhea"]
    advance = {chr(c): hmtx[g][0] * 1000.0 / upem for c, g in cmap.items()}
    win = (os2.usWinAscent + os2.usWinDescent) / upem
    typo = (os2.sTypoAscender - os2.sTypoDescender + os2.sTypoLineGap) / upem
    return out[2].split(",")[0], advance, win, (hhea.ascent - hhea.descent + hhea.lineGap) / upem, typo


def reference_pdfs(places):
    pdfs = []
    for p in places:
        pdfs += sorted(glob.glob(os.path.join(p, "*.pdf"))) if os.path.isdir(p) else [p]
    return pdfs


def table_widths(path):
    """The widths table: font name -> {character: width}."""
    fonts = collections.defaultdict(dict)
    with open(path, encoding="utf-8") as f:
        for line in f:
            cols = line.rstrip("\n").split("\t")
            if len(cols) < 3 or not cols[1].startswith("U+"):
                continue
            fonts[cols[0]][chr(int(cols[1][2:], 16))] = float(cols[2])
    return fonts


def wanted_face(name):
    """A table font's weight and slant as fontconfig counts them, from its name's style part."""
    style = re.sub(r"^[^-,]*", "", name).lower() + " " + name.lower()
    weight = 80
    if re.search(r"semilight", style):
        weight = 55
    elif re.search(r"light", style):
        weight = 50
    elif re.search(r"semibold|demi|medium", style) and not re.search(r"bold", name.split("-")[0].lower()):
        weight = 200 if "demi" in style else 180
    if re.search(r"bold|heavy|black|bol\b|mtbol", style):
        weight = 200
    italic = bool(re.search(r"italic|oblique|-it\b|,it\b", style))
    return weight, italic


def measure(orig, adv, freq):
    """ratio, scatter, coverage of a candidate's advances against the original's."""
    chars = list(orig)
    weight = {c: max(freq[c], 1) for c in chars}
    have = [c for c in chars if c in adv]
    if not have:
        return None
    base = sum(weight[c] * orig[c] for c in have)
    ratio = sum(weight[c] * adv[c] for c in have) / base
    scatter = sum(weight[c] * abs(adv[c] - orig[c]) for c in have) / base
    coverage = sum(weight[c] for c in have) / sum(weight.values())
    return ratio, scatter, coverage


_faces = {}


def face_metrics(path, index):
    key = (path, index)
    if key not in _faces:
        try:
            font = TTFont(path, fontNumber=index, lazy=True)
            upem = font["head"].unitsPerEm
            cmap = font.getBestCmap() or {}
            hmtx = font["hmtx"]
            os2 = font["OS/2"]
            advance = {chr(c): hmtx[g][0] * 1000.0 / upem for c, g in cmap.items()}
            _faces[key] = (advance, (os2.usWinAscent + os2.usWinDescent) / upem)
        except Exception:  # a font fontTools cannot read is no candidate
            _faces[key] = None
    return _faces[key]


def installed_families():
    """Family name -> its faces as (file, index, weight, slant, width)."""
    out = subprocess.run(["fc-list", "-f", "%{file}\t%{index}\t%{family}\t%{weight}\t%{slant}"
                          "\t%{width}\t%{fontformat}\n"], capture_output=True, text=True,
                         check=True).stdout
    families = collections.defaultdict(list)
    for line in out.splitlines():
        cols = line.split("\t")
        if len(cols) < 7 or cols[6] not in ("TrueType", "CFF"):
            continue
        num = lambda v, d: int(float(v.split(" ")[0].strip("[]"))) if v else d
        face = (cols[0], num(cols[1], 0), num(cols[3], 80), num(cols[4], 0), num(cols[5], 100))
        if face[1] > 0xffff:
            continue
        # By its first name, the one the office knows the family by; the others ("Roboto
        # Light") name no family of their own there.
        families[cols[2].split(",")[0]].append(face)
    return families


def rank(table, names, freq, top):
    families = installed_families()
    for name in names:
        orig = table[name]
        weight, italic = wanted_face(name)
        results = []
        for family, faces in families.items():
            face = min(faces, key=lambda f: ((f[3] != 0) != italic, abs(f[2] - weight),
                                             abs(f[4] - 100)))
            metrics = face_metrics(face[0], face[1])
            if not metrics:
                continue
            m = measure(orig, metrics[0], freq)
            if not m or m[2] < 0.9:
                continue
            results.append((abs(m[0] - 1) + m[1], family, face, m, metrics[1]))
        results.sort()
        print("%s (%d characters, weight %d%s):" % (name, len(orig), weight,
                                                     ", italic" if italic else ""))
        for score, family, face, (ratio, scatter, coverage), line in results[:top]:
            print("  %-34s ratio %.3f  scatter %5.1f %%  coverage %5.1f %%  line %.3f em  %s"
                  % (family, ratio, 100 * scatter, 100 * coverage, line,
                     os.path.basename(face[0])))
        sys.stdout.flush()


def main_widths(args):
    table = table_widths(args.pop(0))
    top = 8
    if "--top" in args:
        i = args.index("--top")
        top = int(args[i + 1])
        del args[i:i + 2]
    ranking = "--rank" in args
    if ranking:
        args.remove("--rank")
    places = [os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "shared")]
    places = sorted(glob.glob(os.path.join(places[0], "word-pdfs*")))
    if "--" in args:
        split = args.index("--")
        args, places = args[:split], args[split + 1:]
    freq = frequencies(reference_pdfs(places))
    if ranking:
        rank(table, args or sorted(table), freq, top)
        return
    if not args or args[0] not in table:
        sys.exit("the widths table has no font %s" % (args[0] if args else "named"))
    orig = table[args[0]]
    print("%s: %d characters with widths, %d of them in the text" %
          (args[0], len(orig), sum(1 for c in orig if freq[c] > 0)))
    for pattern in args[1:]:
        family, adv, win, hhea, typo = candidate(pattern)
        m = measure(orig, adv, freq)
        if not m:
            print("  %-28s no glyph of the text" % family)
            continue
        print("  %-28s ratio %.3f  scatter %5.1f %%  coverage %5.1f %%  line %.3f em (typo %.3f, hhea %.3f)"
              % (family, m[0], 100 * m[1], 100 * m[2], win, typo, hhea))


def main():
    args = sys.argv[1:]
    if args[:1] == ["--widths"] and len(args) > 1:
        return main_widths(args[1:])
    if "--" not in args or args.index("--") < 1:
        sys.exit(__doc__ or "measure-fonts.py ORIGINAL CANDIDATE... -- PDF-or-folder...")
    split = args.index("--")
    names, places = args[:split], args[split + 1:]
    pdfs = reference_pdfs(places)
    orig, metrics = original(pdfs, names[0].split(":")[0] + (",Bold" if ":bold" in names[0] else ""))
    if not orig:
        sys.exit("no PDF embeds %s" % names[0])
    freq = frequencies(pdfs)
    chars = [c for c in orig if freq[c] > 0]
    total = sum(freq[c] for c in chars)
    line = (metrics[0] - metrics[1]) / 1000 if metrics else float("nan")
    print("%s: %d characters with widths, %d of them in the text; line %.3f em" %
          (names[0], len(orig), len(chars), line))
    for pattern in names[1:]:
        family, adv, win, hhea, typo = candidate(pattern)
        have = [c for c in chars if c in adv]
        weight = sum(freq[c] for c in have)
        if not weight:
            print("  %-28s no glyph of the text" % family)
            continue
        ratio = sum(freq[c] * adv[c] for c in have) / sum(freq[c] * orig[c] for c in have)
        scatter = sum(freq[c] * abs(adv[c] - orig[c]) for c in have) / sum(
            freq[c] * orig[c] for c in have)
        print("  %-28s ratio %.3f  scatter %5.1f %%  coverage %5.1f %%  line %.3f em (typo %.3f, hhea %.3f)"
              % (family, ratio, 100 * scatter, 100.0 * weight / total, win, typo, hhea))


if __name__ == "__main__":
    main()
