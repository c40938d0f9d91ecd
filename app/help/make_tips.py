#!/usr/bin/env python3
"""Writes tip.ov11 from tips.txt (tips separated by lines "--"; the first
line of each is its heading): the count, a directory of 8-byte entries
(offset, unused) and the length-prefixed texts with CR LF line ends."""
import pathlib
import struct

here = pathlib.Path(__file__).parent
tips = [t.strip("\n").replace("\n", "\r\n").encode() for t in (here / "tips.txt").read_text().split("--\n")]
directory, body = b"", b""
first = 4 + 8 * len(tips)
for tip in tips:
    directory += struct.pack("<ii", first + len(body), 0)
    body += struct.pack("<i", len(tip)) + tip
(here / "tip.ov11").write_bytes(struct.pack("<i", len(tips)) + directory + body)
