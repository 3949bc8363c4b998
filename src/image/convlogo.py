"""Reduces a picture to the colours that a palette logo can hold."""

from PIL import Image

MAX_COLOURS = 224


def convLogoImg(source, target):
    """Saves the picture `source` as the PNG file `target`, with at most MAX_COLOURS colours."""
    with Image.open(source) as opened:
        picture = opened.convert("RGB")
    if picture.getcolors(MAX_COLOURS) is None:
        sample = picture.resize((160, 120), Image.Resampling.NEAREST)
        picture = picture.quantize(palette=sample.quantize(MAX_COLOURS), dither=Image.Dither.NONE)
    picture.save(target, "PNG", compress_level=0)
