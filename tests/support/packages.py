"""Reads logo packages and logos as a panel would, and raises Malformed at the first byte that is out of place.

It shares no code with the library. As a program, it lists a package: packages.py PACKAGE [USER_KEY]
"""
import hashlib
import io
import os
import struct
import sys
import tarfile
import zipfile
import zlib
from dataclasses import dataclass
from pathlib import Path

from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes
from PIL import Image

DEFAULT_KEY_TEXT = b"VarneltLogo"
KEY_TEXT = os.environb.get(b"VARNELT_KEY_TEXT", DEFAULT_KEY_TEXT)
BLOCK = 512


class Malformed(Exception):
    pass


def require(condition, what):
    if not condition:
        raise Malformed(what)


def is_printable(data):
    return all(32 <= byte <= 126 for byte in data)


def mac(digest, key, message):
    """HMAC with a block of 64 bytes whatever the digest."""
    key = (digest(key).digest() if len(key) > 64 else key).ljust(64, b"\0")
    inner = digest(bytes(byte ^ 0x36 for byte in key) + message).digest()
    return digest(bytes(byte ^ 0x5C for byte in key) + inner).digest()


def head_key(plain_part):
    return hashlib.md5(mac(hashlib.sha512, plain_part[16:80], plain_part)).digest()


def user_key_block(key_text, created, random):
    return mac(hashlib.sha512, random, hashlib.sha256(key_text + b"%d" % created).digest() + bytes(32))


def payload_key_and_vector(key_block, random):
    phrase = mac(hashlib.sha512, random, key_block)
    derived = mac(hashlib.sha384, phrase + random, phrase)
    return derived[:32], derived[32:]


@dataclass
class Osf3:
    created: int  # microseconds since 1970
    kind: bytes
    info: bytes
    entries: dict  # name -> content, or None for a folder, in the archive's order


def read_text_field(field):
    require(field[0] < len(field) - 1 and is_printable(field[1 + field[0]:]), "text field")
    return field[1:1 + field[0]]


def gunzip(data):
    stream = zlib.decompressobj(wbits=31)
    content = stream.decompress(data)
    require(stream.eof and not stream.unused_data, "one whole gzip member")
    return content


def untar(data):
    entries = {}
    if not data:
        return entries
    with tarfile.open(fileobj=io.BytesIO(data), mode="r:", encoding="utf-8", errors="strict") as archive:
        for member in archive:
            require(member.isdir() or member.isreg(), "entry type")
            require(member.name not in entries and "/" not in member.name, "entry name")
            entries[member.name] = None if member.isdir() else archive.extractfile(member).read()
        require(data[archive.offset:] == bytes(2 * BLOCK), "end of the tar archive")
    return entries


def read_osf3(path, user_key=b""):
    data = Path(path).read_bytes()
    require(len(data) >= 800, "length")
    header, payload, file_check = data[:768], data[768:-32], data[-32:]
    magic, version, created, random = struct.unpack_from("<4sIQ64s", header)
    require((magic, version) == (b"KTPF", 1) and is_printable(random), "plain part of the header")
    require(file_check == hashlib.md5(payload + header).digest() + bytes(16), "file check")
    require(header[736:] == mac(hashlib.sha256, random, header[:736]), "head check")

    unmasked = bytes(byte ^ mask for byte, mask in zip(header[80:736], head_key(header[:80]) * 41))
    key_block, kind, info, *numbers = struct.unpack("<64s64s512sIIQ", unmasked)
    require(key_block == user_key_block(user_key + KEY_TEXT, created, random), "user-key block")
    require(numbers == [2, 2, len(payload)], "format numbers and payload size")

    key, vector = payload_key_and_vector(key_block, random)
    archive = gunzip(Cipher(algorithms.AES(key), modes.CFB(vector)).decryptor().update(payload))
    return Osf3(created, read_text_field(kind), read_text_field(info), untar(archive))


def read_osf2(path):
    """Name -> content, in the archive's order."""
    data = Path(path).read_bytes()
    require(data.startswith(b"PK") and data[-22:-18] == b"PK\5\6", "both ends of the ZIP archive")
    with zipfile.ZipFile(io.BytesIO(data)) as archive:
        for entry in archive.infolist():
            require(entry.compress_type == zipfile.ZIP_DEFLATED and not entry.flag_bits & 1, "plain deflated entry")
            require(struct.unpack_from("<III", data, entry.header_offset + 14) ==
                    (entry.CRC, entry.compress_size, entry.file_size), "local header")
        return {entry.filename: archive.read(entry) for entry in archive.infolist()}


def read_jpeg(data):
    picture = Image.open(io.BytesIO(data), formats=["JPEG"])
    require(picture.mode == "RGB" and "progressive" not in picture.info and data.endswith(b"\xff\xd9"), "JPEG logo")
    return picture


def read_bmp(data):
    size, header_size, bits, compression = struct.unpack_from("<2xI8xI10xHI", data)
    require((size, header_size, bits, compression) == (len(data), 40, 24, 0), "BMP logo")
    return Image.open(io.BytesIO(data), formats=["BMP"])


def read_resource_image(data):
    size, = struct.unpack_from("<I", data, BLOCK + 264)
    bmp = data[2 * BLOCK:2 * BLOCK + size]
    blocks = [struct.pack("<4sHHBBBxI", b"RSCE", 0, 0, 1, 1, 1, 1),
              struct.pack("<4s256sII", b"ENTR", b"logo.bmp", 2, len(bmp)), bmp]
    require(data == b"".join(part + bytes(-len(part) % BLOCK) for part in blocks), "resource image")
    return read_bmp(bmp)


def read_palette_logo(data):
    length, width, height, colours = struct.unpack_from("<4xIiii", data)
    require(colours <= 224 and length == len(data) == 20 + 3 * colours + width * height, "palette logo")
    palette, pixels = data[20:20 + 3 * colours], data[20 + 3 * colours:]
    require(set(pixels) <= set(range(32, 32 + colours)), "a colour for every pixel")
    picture = Image.frombytes("P", (width, height), pixels)
    picture.putpalette(bytes(3 * 32) + palette)
    return picture


LOGO_FORMS = [(b"\xff\xd8", "jpeg", read_jpeg), (b"BM", "bmp", read_bmp), (b"RSCE", "resource", read_resource_image),
              (b"\x20\x75\x14\x13", "palette", read_palette_logo)]


def read_logo(data):
    """The name of the logo's form, and its RGB picture."""
    for magic, form, read in LOGO_FORMS:
        if data.startswith(magic):
            return form, read(data).convert("RGB")
    raise Malformed("no logo")


def summary(content):
    if content is None:
        return b"folder"
    if any(content.startswith(magic) for magic, _, _ in LOGO_FORMS):
        form, picture = read_logo(content)
        return b"%s %dx%d" % (form.encode(), *picture.size)
    return content if len(content) <= 40 else b"%d bytes" % len(content)


def main(path, user_key=""):
    if path.endswith(".osf2"):
        entries = read_osf2(path)
    else:
        package = read_osf3(path, os.fsencode(user_key))
        sys.stdout.buffer.write(package.kind + b"\n" + package.info + b"\n")
        entries = package.entries
    for name, content in entries.items():
        sys.stdout.buffer.write(name.encode() + b": " + summary(content) + b"\n")


if __name__ == "__main__":
    main(*sys.argv[1:])
