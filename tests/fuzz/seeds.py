"""seeds.py FOLDER: writes well-formed inputs for each fuzz target into a folder of the target's name."""

import base64
import gzip
import hashlib
import struct
import sys
import zlib
from pathlib import Path

sys.path.append(str(Path(__file__).parent.parent / "image"))
import pictures

TEXT = "Logo 标志, logo 标志\r\nsecond line\n"
# The last is longer than the chunks in which a stream is inflated.
PLAIN = [b"", TEXT.encode(), bytes(40000), hashlib.shake_128().digest(33000)]


def gzips():
    yield from (gzip.compress(plain, mtime=0) for plain in PLAIN)
    header = b"\x1f\x8b\x08\x1e" + bytes(6) + b"\4\0ID\0\0" + b"name\0" + b"comment\0"
    yield header + struct.pack("<H", zlib.crc32(header) & 0xFFFF) + gzip.compress(PLAIN[1])[10:]


def zlibs():
    for plain in PLAIN:
        yield from (zlib.compress(plain), zlib.compress(plain, 0), zlib.compress(plain)[2:-4])


def envelopes():
    # The target adds the check. The first block decrypts to a length that fits.
    for block in bytes.fromhex("ab043705808c5d57"), bytes(24):
        yield b"PEAI" + struct.pack(">II", 1, len(block)) + block
    yield b"\0\0\0\3abcd"


def texts():
    yield from (TEXT.encode(name) for name in ("utf-8", "gbk"))
    yield from (("\ufeff😀" + TEXT).encode(name) for name in ("utf-8", "utf-16le", "utf-16be", "utf-32le", "gb18030"))


def dns_replies():
    def record(owner, kind, data):
        return owner + struct.pack(">HHIH", kind, 1, 60, len(data)) + data

    question = struct.pack(">6H", 1, 0x8180, 1, 3, 0, 0) + b"\1a\4test\0\0\1\0\1"
    alias = b"\1b\xc0\x0e"
    yield question + record(b"\xc0\x0c", 5, alias) + record(alias, 1, b"\x7f\0\0\1") + record(alias, 28, bytes(16))


def http_headers():
    yield b"POST /a%20b?c=d HTTP/1.0\r\nHost: a.test\r\n\r\n"
    yield b'HTTP/1.1 200 OK\r\nContent-Disposition: attachment; filename="a.png"\r\n\r\n'
    accept = base64.b64encode(hashlib.sha1(b"key258EAFA5-E914-47DA-95CA-C5AB0DC85B11").digest())
    terms = b"permessage-deflate; client_no_context_takeover; client_max_window_bits=10"
    yield b"HTTP/1.1 101 -\r\nSec-WebSocket-Accept: %s\r\nSec-WebSocket-Extensions: %s\r\n\r\n" % (accept, terms)


def http_replies():
    yield b"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello"
    yield b"HTTP/1.1 206 -\r\nContent-Range: bytes 1-4/5\r\nContent-Length: 4\r\n\r\nello"
    # The second is longer than the connector's buffer.
    for body in b"hello", bytes(17000):
        chunks = b"%x;a=b\r\n%s\r\n2\r\nhi\r\n0\r\n\r\n" % (len(body), body)
        yield b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + chunks


def picture_files(*forms):
    yield from (file for name, file, *_ in pictures.samples() if name.split("-")[0] in forms)
    for form in {"JPEG", "PNG", "WEBP"}.intersection(forms):
        yield pictures.encoded(pictures.card(), form, exif=pictures.exif(6))


def animations():
    stored = [b"DEFI\0\1\1\1", b"BASI" + struct.pack(">IIBB3x", 4, 4, 8, 6), b"IEND"]
    for steps in (
        [b"TERM\3\0" + struct.pack(">II", 0, 9), b"FRAM\1\0\2\0\2\0" + struct.pack(">IB4i", 0, 0, 0, 9, 0, 9)],
        [*stored, b"CLON\0\1\0\2", b"MOVE" + struct.pack(">HHBii", 1, 2, 0, 3, 3), b"SHOW\0\1\0\2\0"],
        [*stored, b"PAST" + struct.pack(">HBiiHBBBiiB4i", 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 4, 0, 4)],
    ):
        yield pictures.mng(pictures.card().resize((4, 4)), before=steps)


SEEDS = {
    "gzip": gzips(),
    "zlib": zlibs(),
    "envelope": envelopes(),
    "text": texts(),
    "dns": dns_replies(),
    "url": [b"HTTP://a.test:8080/a/b%20c?x=1&y = 2", b"ws://a.test:81/chat"],
    "http-header": http_headers(),
    "http-reply": http_replies(),
    "websocket-frame": [b"\x81\2hi", b"\xc2\xfe\0\x7emask" + bytes(126), b"\2\x7f" + struct.pack(">Q", 2) + b"hi"],
    "ppm": [b"P6\n2 2\n255\n" + bytes(range(12)), *picture_files("PPM")],
    "jpeg": picture_files("JPEG"),
    "jpeg2000": picture_files("JPEG2000"),
    "picture": [*picture_files(*"PNG JPEG BMP GIF TIFF WEBP ICO PPM TGA PCX PSD MNG DNG".split()), *animations()],
}

for target, seeds in SEEDS.items():
    folder = Path(sys.argv[1], target)
    folder.mkdir(parents=True, exist_ok=True)
    for seed in seeds:
        (folder / hashlib.sha1(seed).hexdigest()).write_bytes(seed)
