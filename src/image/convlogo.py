"""Reduces a picture to the colours that a palette logo can hold."""

import os

from PIL import Image

MAX_COLOURS = 224
SAMPLE_SIZE = (96, 64)
SAMPLE_PIXELS = SAMPLE_SIZE[0] * SAMPLE_SIZE[1]


def convLogoImg(source, target):
    """Saves the picture `source` as the PNG file `target`, with at most MAX_COLOURS colours."""
    with Image.open(source) as opened:
        picture = opened.convert("RGB")
    if picture.getcolors(MAX_COLOURS) is None:
        picture = _reduced(picture)
    # Made anew, so that a link of that name is not followed.
    try:
        os.unlink(target)
    except FileNotFoundError:
        pass
    with open(target, "xb") as file:
        picture.save(file, "PNG", compress_level=0)


def _reduced(picture):
    """Without dithering, which would put grain on flat artwork and make the package several times as large."""
    sample = picture.resize(SAMPLE_SIZE, Image.Resampling.NEAREST)
    flat = _flat_colours(sample)
    others = _fitted_colours(list(sample.getdata()) + _rough_colours(picture), MAX_COLOURS - len(flat))

    # Pillow rounds a pixel down to multiples of 4 before it looks for the nearest entry, so it is shown entries that
    # are lowered likewise: the flat ones by just as much, so that they always win, the others by the average.
    lowered = Image.new("P", (1, 1))
    lowered.putpalette([v & ~3 for colour in flat for v in colour] + [max(v - 1, 0) for colour in others for v in colour])
    reduced = picture.quantize(palette=lowered, dither=Image.Dither.NONE)
    reduced.putpalette([v for colour in flat + others for v in colour])
    return reduced


def _flat_colours(sample):
    """Those that cover a hundredth of the picture or more, such as a background: they must stay exact."""
    by_area = sorted(sample.getcolors(SAMPLE_PIXELS), reverse=True)
    return [colour for count, colour in by_area if count * 100 >= SAMPLE_PIXELS]


def _rough_colours(picture):
    """A quick look at every pixel, for the thin lines and small marks that the sample misses."""
    return _colours_in(picture.quantize(256, Image.Quantize.FASTOCTREE))


def _fitted_colours(pixels, count):
    """Spread over all that occurs, then drawn to where the pixels are until fewer than 5 % change their entry."""
    strip = Image.new("RGB", (len(pixels), 1))
    strip.putdata(pixels)
    return _colours_in(strip.quantize(count, Image.Quantize.MAXCOVERAGE, kmeans=len(pixels) // 20))


def _colours_in(indexed):
    palette = indexed.getpalette()
    return [tuple(palette[3 * index : 3 * index + 3]) for _, index in indexed.getcolors()]
