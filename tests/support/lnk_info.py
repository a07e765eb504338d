#!/usr/bin/env python3
"""Prints what a Windows shortcut (.lnk) starts, one field a line:

  target=C:\\Program Files\\...\\program.exe
  arguments=...
  working_folder=%LOCALAPPDATA%\\...
  icon=...

as the shell link format lays them down: the target from the link's
LinkInfo (its local base path) or its environment-variable block, the rest
from its string data.
"""
import struct
import sys

HAS_ID_LIST, HAS_LINK_INFO, HAS_NAME, HAS_RELATIVE_PATH = 0x1, 0x2, 0x4, 0x8
HAS_WORKING_DIR, HAS_ARGUMENTS, HAS_ICON_LOCATION, IS_UNICODE = 0x10, 0x20, 0x40, 0x80
ENVIRONMENT_BLOCK = 0xA0000001


def c_string(data, at, wide):
    if wide:
        end = at
        while data[end:end + 2] != b"\0\0":
            end += 2
        return data[at:end].decode("utf-16-le")
    return data[at:data.index(b"\0", at)].decode("mbcs" if sys.platform == "win32" else "latin-1")


def main(path):
    data = open(path, "rb").read()
    if struct.unpack_from("<I", data, 0)[0] != 0x4C:
        sys.exit(f"lnk_info.py: {path} is not a shell link")
    flags = struct.unpack_from("<I", data, 20)[0]
    at = 0x4C
    if flags & HAS_ID_LIST:
        at += 2 + struct.unpack_from("<H", data, at)[0]
    target = ""
    if flags & HAS_LINK_INFO:
        size, header, info_flags, _, base = struct.unpack_from("<IIIII", data, at)
        if info_flags & 1:  # VolumeIDAndLocalBasePath
            if header >= 0x24:
                target = c_string(data, at + struct.unpack_from("<I", data, at + 28)[0], True)
            else:
                target = c_string(data, at + base, False)
        at += size
    fields = {}
    for flag, name in ((HAS_NAME, "name"), (HAS_RELATIVE_PATH, "relative_path"),
                       (HAS_WORKING_DIR, "working_folder"), (HAS_ARGUMENTS, "arguments"),
                       (HAS_ICON_LOCATION, "icon")):
        if flags & flag:
            count = struct.unpack_from("<H", data, at)[0]
            at += 2
            width = 2 if flags & IS_UNICODE else 1
            raw = data[at:at + count * width]
            # Some writers count the closing NUL too.
            fields[name] = raw.decode("utf-16-le" if width == 2 else "latin-1").rstrip("\0")
            at += count * width
    # Extra data blocks: the environment-variable target where there is one.
    while at + 8 <= len(data):
        size, signature = struct.unpack_from("<II", data, at)
        if size < 4:
            break
        if signature == ENVIRONMENT_BLOCK and not target:
            target = c_string(data, at + 8 + 260, True)
        at += size
    print(f"target={target}")
    for name in ("arguments", "working_folder", "icon"):
        print(f"{name}={fields.get(name, '')}")


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
