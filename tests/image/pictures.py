"""Makes the tests' pictures and reads the logos back, with none of the code under test."""

import io
import os
import struct
import zlib
from pathlib import Path

import numpy as np
from PIL import Image, ImageDraw, ImageOps


def photograph(size):
    """Every hue from dark to pale, with clouds of several sizes and grain."""
    random = np.random.default_rng(1)

    def clouds(cells):
        grid = Image.fromarray(random.normal(size=(cells, cells)).astype("f"))
        return np.asarray(grid.resize(size, Image.BICUBIC))

    hue = np.linspace(0, 255, size[0]) + 12 * clouds(6)
    planes = [hue % 255, 170 + 45 * clouds(5), 160 + 45 * clouds(7) + 10 * clouds(150) + 8 * clouds(900)]
    return Image.merge("HSV", [Image.fromarray(p.clip(0, 255).astype("B")) for p in planes]).convert("RGB")


def artwork(size):
    """Half-transparent discs and lines of one pixel, on a background that is white where it cannot be seen."""
    picture = Image.new("RGBA", size, (255, 255, 255, 0))
    draw = ImageDraw.Draw(picture)
    width, height = size
    for step in range(8):
        left = step * width // 10
        colour = (255 - 30 * step, 30 * step, 200, 255 - 25 * step)
        draw.ellipse((left, height // 4, left + width // 4, 3 * height // 4), colour)
    for left in range(0, width, 37):
        draw.line((left, 0, width - left, height), (255, 40, 0, 255))
    return picture


def card():
    """Small, and unlike itself however it is turned."""
    return photograph((400, 300)).resize((37, 26), Image.LANCZOS)


def on_black(picture):
    return Image.alpha_composite(Image.new("RGBA", picture.size, "black"), picture.convert("RGBA")).convert("RGB")


def psnr(first, second):
    assert first.size == second.size, (first.size, second.size)
    error = np.mean((np.asarray(first.convert("RGB"), float) - np.asarray(second.convert("RGB"), float)) ** 2)
    return 10 * np.log10(255**2 / error) if error else np.inf


def encoded(picture, form, **options):
    stream = io.BytesIO()
    picture.save(stream, form, **options)
    return stream.getvalue()


def exif(orientation, byte_order=">"):
    mark = b"MM" if byte_order == ">" else b"II"
    return b"Exif\0\0" + mark + struct.pack(byte_order + "HIHHHIHHI", 42, 8, 1, 0x112, 3, 1, orientation, 0, 0)


# Formats that Pillow does not write.


def psd(picture):
    header = struct.pack(">4sH6xHIIHH", b"8BPS", 1, len(picture.mode), picture.height, picture.width, 8, 3)
    return header + bytes(3 * 4 + 2) + b"".join(plane.tobytes() for plane in picture.split())


def mng(picture, frame=None, before=()):
    def chunk(body):
        return struct.pack(">I", len(body) - 4) + body + struct.pack(">I", zlib.crc32(body))

    header = chunk(b"MHDR" + struct.pack(">7I", *(frame or picture.size), 1, 0, 0, 0, 0 if before else 1))
    header += b"".join(map(chunk, before))
    return b"\x8aMNG\r\n\x1a\n" + header + encoded(picture, "PNG")[8:] + chunk(b"MEND")


def dng(picture):
    """The picture as the light that an RGGB sensor with the primaries of sRGB would count."""
    light = (np.asarray(picture) / 255) ** 2.2 * 65535
    y, x = np.indices(light.shape[:2])
    counts = light[y, x, y % 2 + x % 2].astype("<H").tobytes()
    from_xyz = [32406, -15372, -4986, -9689, 18758, 415, 557, -2040, 10570]
    extra = struct.pack("<24i", *[n for value in from_xyz + [10000] * 3 for n in (value, 10000)])
    byte, text, short, long, ratio, signed_ratio = 1, 2, 3, 4, 5, 10
    tags = [
        (256, long, 1, picture.width), (257, long, 1, picture.height), (258, short, 1, 16), (259, short, 1, 1),
        (262, short, 1, 32803), (271, text, 2, ord("A")), (272, text, 2, ord("B")), (273, long, 1, 512),
        (277, short, 1, 1), (279, long, 1, len(counts)), (33421, short, 2, 0x20002), (33422, byte, 4, 0x2010100),
        (50706, byte, 4, 0x401), (50721, signed_ratio, 9, 256), (50728, ratio, 3, 256 + 72),
    ]
    directory = b"II*\0" + struct.pack("<IH", 8, len(tags)) + b"".join(struct.pack("<HHII", *tag) for tag in tags)
    return directory.ljust(256, b"\0") + extra.ljust(256, b"\0") + counts


def samples():
    """Rows of a name, a file, what a viewer shows for it, and the PSNR to expect."""
    rgb = card()
    rgba = rgb.copy()
    rgba.putalpha(Image.linear_gradient("L").resize(rgb.size))
    grey, indexed, bits, cmyk = rgb.convert("L"), rgb.quantize(60), rgb.convert("1"), rgb.convert("CMYK")
    deep = Image.frombytes("I;16", grey.size, (np.asarray(grey, "<H") * 257).tobytes())
    keyed = indexed.copy()
    keyed.info["transparency"] = 3
    fine = {"quality": 100, "subsampling": 0}
    rows = [
        ("PNG", [rgb, rgba, grey, rgba.convert("LA"), deep, keyed, bits], {}),
        ("JPEG", [rgb, grey, cmyk], fine),
        ("JPEG", [rgb], {"progressive": True, **fine}),
        ("BMP", [rgb, indexed, bits], {}),
        ("GIF", [indexed, keyed], {"optimize": False}),
        ("GIF", [indexed], {"save_all": True, "append_images": [indexed.rotate(180)]}),
        ("TIFF", [rgb, rgba, rgba.convert("LA"), deep, cmyk, indexed], {}),
        ("TIFF", [rgb, deep], {"tiffinfo": {271: "A scanner's maker", 272: "Its model"}}),
        ("TIFF", [rgb], {"compression": "tiff_lzw"}),
        ("WEBP", [rgb, rgba], {"lossless": True}),
        ("ICO", [rgba], {"sizes": [rgb.size]}),
        ("ICO", [rgba], {"sizes": [rgb.size], "bitmap_format": "bmp"}),
        ("ICO", [rgba], {"sizes": [(16, 16), rgb.size]}),
        ("PPM", [rgb, grey, bits], {}),
        ("TGA", [rgb, rgba, grey, indexed], {}),
        ("TGA", [rgb], {"compression": "tga_rle"}),
        ("PCX", [rgb, indexed], {}),
        ("JPEG2000", [rgb, rgba, grey, deep], {}),
        ("JPEG2000", [rgb], {"no_jp2": True}),
        ("JPEG2000", [rgb], {"tile_size": (16, 16), "precinct_size": (8, 8), "num_resolutions": 2}),
    ]
    for number, (form, pictures, options) in enumerate(rows):
        for picture in pictures:
            shown = grey if picture is deep else on_black(picture)
            name = f"{form}-{number}-{picture.mode[:4].replace(';', '')}{'-keyed' * (picture is keyed)}"
            yield name, encoded(picture, form, **options), shown, 45
    digits = b" ".join(b"%d" % (value // 51) for value in rgb.tobytes())
    yield "PPM-text", b"P3\n# note\n37 26 5\n" + digits, rgb.point(lambda value: value // 51 * 51), 45
    yield "PSD", psd(rgb), rgb, 45
    yield "PSD-transparent", psd(rgba), on_black(rgba), 45
    blended = Image.alpha_composite(Image.new("RGBA", rgb.size, "white"), rgba)
    blended.putalpha(rgba.getchannel("A"))
    yield "PSD-blended-with-white", psd(blended), on_black(rgba), 45
    yield "MNG", mng(rgb), rgb, 45
    idling = [b"LOOP\0\x7f\0\0\0", b"LOOP\1\x7f\0\0\0", b"BACK" + bytes(6), b"ENDL\1", b"ENDL\0"]
    yield "MNG-idling", mng(rgb, before=idling), rgb, 45
    # Developing a raw file is a matter of taste.
    large = rgb.resize((148, 104), Image.BICUBIC)
    yield "DNG", dng(large), large, 20


# The logo forms.


def read_jpeg(data):
    picture = Image.open(io.BytesIO(data))
    assert (picture.format, picture.layers) == ("JPEG", 3)
    assert b"\xff\xc0\x00\x11\x08" in data and "progressive" not in picture.info
    assert [(across, down) for _, across, down, _ in picture.layer] == [(2, 2), (1, 1), (1, 1)], "colours at 4:2:0"
    assert picture.quantization == Image.open(io.BytesIO(encoded(card(), "JPEG", quality=92))).quantization, "quality"
    return picture


def read_bmp(data):
    magic, length, pixels_at, header_size, height, bits, compression = struct.unpack_from("<2sI4xII4xi2xHI", data)
    assert (magic, length, pixels_at, header_size, bits, compression) == (b"BM", len(data), 54, 40, 24, 0)
    assert height > 0
    return Image.open(io.BytesIO(data))


def read_resource_image(data):
    tag, name, block, length = struct.unpack_from("<4s256sII", data, 512)
    assert (data[:4], tag, name.rstrip(b"\0"), block) == (b"RSCE", b"ENTR", b"logo.bmp", 2)
    assert len(data) == 1024 + -(-length // 512) * 512
    return read_bmp(data[1024 : 1024 + length])


def read_palette_file(data):
    magic, length, width, height, colours = struct.unpack_from("<IIiii", data)
    assert (magic, length) == (0x13147520, len(data)) and colours <= 224
    palette = np.frombuffer(data, "B", 3 * colours, 20).reshape(-1, 3)
    codes = np.frombuffer(data, "B", offset=20 + 3 * colours).reshape(height, width)
    assert codes.min() >= 32
    return Image.fromarray(palette[codes - 32])


def read_logo(kind, path):
    readers = {1: read_jpeg, 2: read_bmp, 3: read_resource_image, 4: read_palette_file, 5: read_jpeg}
    return readers[kind](Path(path).read_bytes())
