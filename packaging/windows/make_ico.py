#!/usr/bin/env python3
"""Packs PNG pictures into a Windows icon file (.ico), one entry each.

  make_ico.py OUT.ico 16.png 32.png 48.png 256.png

Windows takes PNG-compressed entries since Vista; NSIS takes them too.
"""
import struct
import sys


def main(out, pngs):
    datas = [open(p, "rb").read() for p in pngs]
    offset = 6 + 16 * len(datas)
    entries = b""
    for data in datas:
        if data[:8] != b"\x89PNG\r\n\x1a\n":
            sys.exit(f"make_ico.py: not a PNG file: {data[:8]!r}")
        width, height = struct.unpack(">II", data[16:24])
        # 256 is written as 0.
        entries += struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0, 1,
                               32, len(data), offset)
        offset += len(data)
    with open(out, "wb") as f:
        f.write(struct.pack("<HHH", 0, 1, len(datas)) + entries + b"".join(datas))


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2:])
