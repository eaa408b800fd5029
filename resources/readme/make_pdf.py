#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""Typesets ReadMe.md into "Read Me.pdf" with nothing but the standard library.

    python3 make_pdf.py ReadMe.md "../Read Me.pdf"

The Markdown understood is the little the Read Me uses: "# " title, "## "
headings, "- " list items, lines indented by four spaces (set in Courier,
never wrapped) and paragraphs. Text uses the standard Helvetica and Courier
fonts in WinAnsiEncoding, so nothing is embedded and every character must
exist in Windows-1252. The output is the same for the same input (no dates),
so the committed PDF can be checked against its source.
"""

import sys

PAGE_W, PAGE_H = 595, 842  # A4 in points
MARGIN_X, MARGIN_TOP, MARGIN_BOTTOM = 64, 70, 64
TEXT_W = PAGE_W - 2 * MARGIN_X

# Advance widths of Helvetica in 1/1000 em (the font's AFM metrics).
HELVETICA = {
    ' ': 278, '!': 278, '"': 355, '#': 556, '$': 556, '%': 889, '&': 667, "'": 191,
    '(': 333, ')': 333, '*': 389, '+': 584, ',': 278, '-': 333, '.': 278, '/': 278,
    ':': 278, ';': 278, '<': 584, '=': 584, '>': 584, '?': 556, '@': 1015,
    '[': 278, '\\': 278, ']': 278, '^': 469, '_': 556, '`': 333, '{': 334, '|': 260,
    '}': 334, '~': 584, '\u2013': 556, '\u2014': 1000, '\u2018': 222, '\u2019': 222,
    '\u201c': 333, '\u201d': 333, '\u201e': 333, '\u2022': 350,
}
HELVETICA.update({d: 556 for d in '0123456789'})
HELVETICA.update(dict(zip('ABCDEFGHIJKLMNOPQRSTUVWXYZ',
    [667, 667, 722, 722, 667, 611, 778, 722, 278, 500, 667, 556, 833, 722, 778, 667,
     778, 722, 667, 611, 722, 667, 944, 667, 667, 611])))
HELVETICA.update(dict(zip('abcdefghijklmnopqrstuvwxyz',
    [556, 556, 500, 556, 556, 278, 556, 556, 222, 222, 500, 222, 833, 556, 556, 556,
     556, 333, 500, 278, 556, 500, 722, 500, 500, 500])))
# Bold is wider; headings are short, so a uniform allowance is enough.
BOLD_FACTOR = 1.08


def width(text, size, bold=False):
    units = sum(HELVETICA.get(c, 600) for c in text)
    return units * size / 1000 * (BOLD_FACTOR if bold else 1)


def pdf_string(text):
    out = []
    for b in text.encode('cp1252'):
        c = chr(b)
        if c in '\\()':
            out.append('\\' + c)
        elif 32 <= b < 127:
            out.append(c)
        else:
            out.append('\\%03o' % b)
    return '(' + ''.join(out) + ')'


def wrap(text, size, room):
    lines, line = [], ''
    for word in text.split():
        candidate = word if not line else line + ' ' + word
        if line and width(candidate, size) > room:
            lines.append(line)
            line = word
        else:
            line = candidate
    if line:
        lines.append(line)
    return lines


def blocks(markdown):
    """Yields (kind, text) for title, heading, item, code and paragraph."""
    para, kind = [], None

    def flush():
        nonlocal para, kind
        if para:
            yield kind, ' '.join(para)
        para, kind = [], None

    for raw in markdown.splitlines():
        if raw.startswith('    '):
            yield from flush()
            yield 'code', raw[4:]
        elif not raw.strip():
            yield from flush()
            yield 'gap', ''
        elif raw.startswith('# '):
            yield from flush()
            yield 'title', raw[2:].strip()
        elif raw.startswith('## '):
            yield from flush()
            yield 'heading', raw[3:].strip()
        elif raw.startswith('- '):
            yield from flush()
            para, kind = [raw[2:].strip()], 'item'
        else:
            if kind is None:
                kind = 'paragraph'
            para.append(raw.strip())
    yield from flush()


class Pages:
    def __init__(self, footer):
        self.footer = footer
        self.pages = []
        self.new_page()

    def new_page(self):
        self.ops = []
        self.pages.append(self.ops)
        self.y = PAGE_H - MARGIN_TOP

    def text(self, font, size, x, s):
        self.ops.append('BT /%s %g Tf %g %g Td %s Tj ET' % (font, size, x, self.y, pdf_string(s)))

    def need(self, height):
        if self.y - height < MARGIN_BOTTOM:
            self.new_page()

    def finish(self):
        count = len(self.pages)
        for n, ops in enumerate(self.pages, 1):
            label = '%s \u2013 %d/%d' % (self.footer, n, count)
            ops.append('BT /F1 8 Tf %g %g Td %s Tj ET' % (
                PAGE_W - MARGIN_X - width(label, 8), MARGIN_BOTTOM - 28, pdf_string(label)))
        return self.pages


def typeset(markdown):
    p = Pages('Quillora Read Me')
    body, leading = 10.5, 14.5
    pending_gap = False
    for kind, text in blocks(markdown):
        if kind == 'gap':
            pending_gap = True
            continue
        if pending_gap and p.y < PAGE_H - MARGIN_TOP:
            p.y -= leading * 0.5
        pending_gap = False
        if kind == 'title':
            p.need(30)
            p.y -= 6
            p.text('F2', 22, MARGIN_X, text)
            p.y -= 20
        elif kind == 'heading':
            p.need(40)
            p.y -= 8
            p.text('F2', 13.5, MARGIN_X, text)
            p.y -= 18
        elif kind == 'code':
            if width(text, 9.5) > TEXT_W:  # Courier's 600 units are at most Helvetica's widest
                sys.exit('code line too long: ' + text)
            p.need(13)
            p.text('F3', 9.5, MARGIN_X + 18, text)
            p.y -= 13
        elif kind == 'item':
            lines = wrap(text, body, TEXT_W - 16)
            p.need(leading * len(lines))
            p.text('F1', body, MARGIN_X + 4, '\u2022')
            for line in lines:
                p.text('F1', body, MARGIN_X + 16, line)
                p.y -= leading
        else:
            for line in wrap(text, body, TEXT_W):
                p.need(leading)
                p.text('F1', body, MARGIN_X, line)
                p.y -= leading
    return p.finish()


def build_pdf(pages):
    objects = {}
    fonts = {'F1': 'Helvetica', 'F2': 'Helvetica-Bold', 'F3': 'Courier'}
    # 1 catalog, 2 page tree, 3 info, 4-6 fonts, then a page and its contents per page.
    font_ids = {}
    for i, (name, base) in enumerate(fonts.items()):
        font_ids[name] = 4 + i
        objects[4 + i] = ('<< /Type /Font /Subtype /Type1 /BaseFont /%s '
                          '/Encoding /WinAnsiEncoding >>' % base).encode()
    resources = '<< /Font << %s >> >>' % ' '.join('/%s %d 0 R' % (n, i) for n, i in font_ids.items())
    kids = []
    next_id = 4 + len(fonts)
    for ops in pages:
        page_id, content_id = next_id, next_id + 1
        next_id += 2
        kids.append(page_id)
        stream = ('\n'.join(ops) + '\n').encode('ascii')
        objects[content_id] = b'<< /Length %d >>\nstream\n' % len(stream) + stream + b'endstream'
        objects[page_id] = ('<< /Type /Page /Parent 2 0 R /MediaBox [0 0 %d %d] /Resources %s '
                            '/Contents %d 0 R >>' % (PAGE_W, PAGE_H, resources, content_id)).encode()
    objects[1] = b'<< /Type /Catalog /Pages 2 0 R >>'
    objects[2] = ('<< /Type /Pages /Kids [%s] /Count %d >>' % (
        ' '.join('%d 0 R' % k for k in kids), len(kids))).encode()
    objects[3] = ('<< /Title %s /Producer (Quillora make_pdf.py) >>' % pdf_string('Quillora Read Me')).encode()

    out = bytearray(b'%PDF-1.4\n%\xe2\xe3\xcf\xd3\n')
    offsets = {}
    for n in sorted(objects):
        offsets[n] = len(out)
        out += b'%d 0 obj\n' % n + objects[n] + b'\nendobj\n'
    xref = len(out)
    size = max(objects) + 1
    out += b'xref\n0 %d\n' % size
    out += b'0000000000 65535 f \n'
    for n in range(1, size):
        out += b'%010d 00000 n \n' % offsets[n]
    out += b'trailer\n<< /Size %d /Root 1 0 R /Info 3 0 R >>\nstartxref\n%d\n%%%%EOF\n' % (size, xref)
    return bytes(out)


def main(argv):
    if len(argv) != 3:
        sys.exit('usage: make_pdf.py SOURCE.md OUTPUT.pdf')
    with open(argv[1], encoding='utf-8') as f:
        pdf = build_pdf(typeset(f.read()))
    with open(argv[2], 'wb') as f:
        f.write(pdf)


if __name__ == '__main__':
    main(sys.argv)
