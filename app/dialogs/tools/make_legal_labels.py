#!/usr/bin/env python3
"""Draws the two regulatory label pictures of the legal information dialog (French and
English, 391 x 475, 24 bits) as BMP files: the maker's logo and name, the REF symbol with
the product description, the version caption with room to its right, the manufacturer
symbol with the address, the CE mark and the read-the-manual symbol. The product name
goes right of REF and the version into the room right of the caption: the dialog draws
them. Run: python3 make_legal_labels.py <output folder>"""
import struct
import sys

W, H = 391, 475
# A 5 x 7 pixel font, one string of 7 rows of 5 bits per glyph.
F = {
 'A': "01110 10001 10001 11111 10001 10001 10001", 'B': "11110 10001 10001 11110 10001 10001 11110",
 'C': "01110 10001 10000 10000 10000 10001 01110", 'D': "11110 10001 10001 10001 10001 10001 11110",
 'E': "11111 10000 10000 11110 10000 10000 11111", 'F': "11111 10000 10000 11110 10000 10000 10000",
 'G': "01110 10001 10000 10111 10001 10001 01111", 'H': "10001 10001 10001 11111 10001 10001 10001",
 'I': "01110 00100 00100 00100 00100 00100 01110", 'J': "00111 00010 00010 00010 00010 10010 01100",
 'K': "10001 10010 10100 11000 10100 10010 10001", 'L': "10000 10000 10000 10000 10000 10000 11111",
 'M': "10001 11011 10101 10101 10001 10001 10001", 'N': "10001 10001 11001 10101 10011 10001 10001",
 'O': "01110 10001 10001 10001 10001 10001 01110", 'P': "11110 10001 10001 11110 10000 10000 10000",
 'Q': "01110 10001 10001 10001 10101 10010 01101", 'R': "11110 10001 10001 11110 10100 10010 10001",
 'S': "01111 10000 10000 01110 00001 00001 11110", 'T': "11111 00100 00100 00100 00100 00100 00100",
 'U': "10001 10001 10001 10001 10001 10001 01110", 'V': "10001 10001 10001 10001 10001 01010 00100",
 'W': "10001 10001 10001 10101 10101 10101 01010", 'X': "10001 10001 01010 00100 01010 10001 10001",
 'Y': "10001 10001 01010 00100 00100 00100 00100", 'Z': "11111 00001 00010 00100 01000 10000 11111",
 '0': "01110 10001 10011 10101 11001 10001 01110", '1': "00100 01100 00100 00100 00100 00100 01110",
 '2': "01110 10001 00001 00010 00100 01000 11111", '3': "11111 00010 00100 00010 00001 10001 01110",
 '4': "00010 00110 01010 10010 11111 00010 00010", '5': "11111 10000 11110 00001 00001 10001 01110",
 '6': "00110 01000 10000 11110 10001 10001 01110", '7': "11111 00001 00010 00100 01000 01000 01000",
 '8': "01110 10001 10001 01110 10001 10001 01110", '9': "01110 10001 10001 01111 00001 00010 01100",
 ' ': "00000 00000 00000 00000 00000 00000 00000", '+': "00000 00100 00100 11111 00100 00100 00000",
 '/': "00001 00010 00010 00100 01000 01000 10000", "'": "00100 00100 01000 00000 00000 00000 00000",
 '-': "00000 00000 00000 11111 00000 00000 00000", ':': "00000 01100 01100 00000 01100 01100 00000",
 '.': "00000 00000 00000 00000 00000 01100 01100", ',': "00000 00000 00000 00000 01100 00100 01000",
}

def picture(lang):
    px = [[(255, 255, 255)] * W for _ in range(H)]
    def rect(x0, y0, x1, y1, c, fill=False):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                if fill or y in (y0, y1) or x in (x0, x1):
                    px[y][x] = c
    def text(x, y, s, c=(0, 0, 0), k=1):
        for ch in s.upper():
            g = F.get(ch, F[' ']).split()
            for gy, row in enumerate(g):
                for gx, bit in enumerate(row):
                    if bit == '1':
                        rect(x + gx * k, y + gy * k, x + gx * k + k - 1, y + gy * k + k - 1, c, True)
            x += 6 * k
    blue = (182, 101, 5)[::-1]
    rect(0, 0, W - 1, H - 1, (0, 0, 0))
    # The maker's logo and name.
    rect(10, 10, 80, 80, blue, True)
    rect(38, 20, 52, 70, (255, 255, 255), True)
    rect(20, 38, 70, 52, (255, 255, 255), True)
    text(100, 30, "VARNWORKS", blue, 3)
    # REF: the product name is drawn right of it, the description under it.
    rect(10, 140, 90, 170, (0, 0, 0))
    text(24, 148, "REF", (0, 0, 0), 2)
    desc = ("LOGICIEL DE VISUALISATION ET DE", "TRAITEMENT D'IMAGES DICOM,", "AVEC FONCTIONS DE MESURE") \
        if lang == "FR" else ("VIEWING AND PROCESSING SOFTWARE", "FOR DICOM IMAGES, WITH", "MEASUREMENT FUNCTIONS")
    for i, line in enumerate(desc):
        text(10, 185 + i * 11, line)
    # The version caption with the room right of it.
    text(10, 233, "VERSION /" , (0, 0, 0))
    text(10, 244, "IDENTIFIANT :" if lang == "FR" else "IDENTIFIER :", (0, 0, 0))
    # Manufacturer symbol and address.
    rect(10, 300, 50, 340, (0, 0, 0), True)
    rect(16, 290, 24, 300, (0, 0, 0), True)
    rect(30, 294, 38, 300, (0, 0, 0), True)
    addr = ("VARNWORKS", "1 RUE DE L'EXEMPLE", "75000 PARIS - FRANCE", "TEL : +33 1 00 00 00 00",
            "FAX : +33 1 00 00 00 01") if lang == "FR" else ("VARNWORKS", "1 RUE DE L'EXEMPLE",
            "75000 PARIS - FRANCE", "PHONE : +33 1 00 00 00 00", "FAX : +33 1 00 00 00 01")
    for i, line in enumerate(addr):
        text(62, 290 + i * 11, line)
    # CE mark with the notified body's number.
    text(10, 380, "CE", (0, 0, 0), 5)
    text(80, 400, "0000", (0, 0, 0), 2)
    # Read the user manual.
    rect(250, 370, 300, 430, (0, 0, 0))
    rect(272, 380, 278, 386, (0, 0, 0), True)
    rect(272, 392, 278, 420, (0, 0, 0), True)
    text(310, 395, "MANUEL" if lang == "FR" else "MANUAL")
    return px

def write_bmp(path, px):
    row = (W * 3 + 3) // 4 * 4
    data = bytearray()
    for y in range(H - 1, -1, -1):
        line = bytearray()
        for (r, g, b) in px[y]:
            line += bytes((b, g, r))
        line += b'\0' * (row - W * 3)
        data += line
    info = struct.pack('<IiiHHIIiiII', 40, W, H, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    header = b'BM' + struct.pack('<IHHI', 14 + 40 + len(data), 0, 0, 54)
    with open(path, 'wb') as f:
        f.write(header + info + data)

if __name__ == "__main__":
    out = sys.argv[1] if len(sys.argv) > 1 else "."
    write_bmp(out + "/legal_fr.bmp", picture("FR"))
    write_bmp(out + "/legal_en.bmp", picture("EN"))
