#!/usr/bin/python3
# Makes Kolvent Light in data/fonts (needs fontTools and pypdf): Carlito's outlines with the
# advance widths that Word's own PDFs embed for Calibri Light (printable ASCII; other glyphs
# scaled by the median ratio), and no standard ligatures, as Word sets none where a document does
# not ask for them. Carlito itself sets Calibri Light text about 1.2 % wider.
# Kolvent Gothic is not made here: the office profile derives it at run time from the installed
# WenQuanYi Zen Hei (fonts/DerivedFont.cpp).
# usage: make-standin-fonts.py FOLDER-OF-WORD-PDFS...
import collections, glob, statistics, sys
from fontTools.ttLib import TTFont
from pypdf import PdfReader

CARLITO = '/usr/share/fonts/truetype/crosextra/Carlito-%s.ttf'
FACES = {'Calibri Light': 'Regular', 'Calibri Light,Italic': 'Italic'}


def advances(style):
    t = TTFont(CARLITO % style)
    cmap, hmtx, upm = t.getBestCmap(), t['hmtx'], t['head'].unitsPerEm
    return {c: hmtx[cmap[c]][0] * 1000 / upm for c in range(32, 127) if c in cmap}


def word_widths(folders):
    seen = {k: collections.defaultdict(collections.Counter) for k in FACES}
    for pdf in (p for f in folders for p in glob.glob(f + '/*.ref.pdf')):
        for page in PdfReader(pdf).pages:
            for font in page['/Resources'].get('/Font', {}).values():
                font = font.get_object()
                name = str(font.get('/BaseFont', '')).split('+')[-1].replace('-', ' ')
                name = name.replace('CalibriLight', 'Calibri Light').replace('Light Italic', 'Light,Italic').replace('LightItalic', 'Light,Italic')
                if name not in FACES or '/Widths' not in font:
                    continue
                first = font['/FirstChar']
                widths = [(first + i, float(w)) for i, w in enumerate(font['/Widths'])
                          if w and 32 <= first + i < 127]
                # Fonts with their own encoding give widths of other characters: skipped.
                carlito = advances(FACES[name])
                if sum(abs(w - carlito.get(c, 1e9)) < 40 for c, w in widths) < 0.9 * len(widths):
                    continue
                for c, w in widths:
                    seen[name][c][w] += 1
    return {k: {c: n.most_common(1)[0][0] for c, n in v.items()} for k, v in seen.items()}


def rename(font, family, style):
    for n in font['name'].names:
        if n.nameID in (1, 16):
            n.string = family
        elif n.nameID == 4:
            n.string = family if style == 'Regular' else family + ' ' + style
        elif n.nameID in (2, 17):
            n.string = style
        elif n.nameID in (3, 6):
            n.string = family.replace(' ', '') + '-' + style


def without_ligatures(font):
    # The features stay, with no lookups left to them.
    for record in font['GSUB'].table.FeatureList.FeatureRecord:
        if record.FeatureTag in ('liga', 'clig'):
            record.Feature.LookupListIndex = []
            record.Feature.LookupCount = 0


def light(widths, style, target):
    t = TTFont(CARLITO % style)
    cmap, hmtx, upm = t.getBestCmap(), t['hmtx'], t['head'].unitsPerEm
    done, ratios = set(), []
    for c, w in widths.items():
        glyph = cmap[c]
        advance, lsb = hmtx[glyph]
        hmtx[glyph] = (round(w * upm / 1000), lsb)
        ratios.append(hmtx[glyph][0] / advance)
        done.add(glyph)
    ratio = statistics.median(ratios)
    for glyph in t.getGlyphOrder():
        if glyph not in done:
            advance, lsb = hmtx[glyph]
            hmtx[glyph] = (round(advance * ratio), lsb)
    t['hhea'].advanceWidthMax = max(a for a, _ in hmtx.metrics.values())
    for table in ('hdmx', 'LTSH'):
        if table in t:
            del t[table]
    without_ligatures(t)
    rename(t, 'Kolvent Light', style)
    t.save(target)


if __name__ == '__main__':
    out = 'data/fonts/'
    widths = word_widths(sys.argv[1:])
    for name, style in FACES.items():
        light(widths[name], style, out + 'KolventLight-%s.ttf' % style)
