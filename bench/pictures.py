"""pictures.py FOLDER: draws the two sources of the reference job there, the same each time."""
import random
import sys
from pathlib import Path

import numpy
from PIL import Image, ImageDraw, ImageFilter


def texture(size, octaves):
    """Colourful noise with detail at each of `octaves` scales, weaker at the finer ones as in a photograph."""
    generator = numpy.random.default_rng(1)
    picture = Image.new("RGB", (1, 1), "grey")
    for octave in range(octaves):
        shape = (4 << octave, 3 << octave)
        detail = generator.normal(0, 50 * 0.78**octave, (shape[1], shape[0], 3))
        picture = Image.fromarray((numpy.asarray(picture.resize(shape, Image.BICUBIC)) + detail).clip(0, 255).astype("B"))
    return picture.resize(size, Image.BICUBIC)


def draw_rings(picture, count):
    """Sharp edges and thin lines."""
    generator = random.Random(1)
    draw = ImageDraw.Draw(picture)
    for _ in range(count):
        x, y = (generator.randrange(side) for side in picture.size)
        radius = generator.randrange(10, 300)
        colour = tuple(generator.randrange(256) for _ in range(3))
        draw.ellipse((x - radius, y - radius, x + radius, y + radius), outline=colour, width=generator.randrange(1, 9))
    return picture


def photograph():
    return draw_rings(texture((4000, 3000), octaves=11), 200)


def artwork():
    """A shaded plate that fades out towards a transparent margin, under opaque rings."""
    picture = texture((2400, 1440), octaves=4)
    opacity = Image.new("L", picture.size)
    ImageDraw.Draw(opacity).rounded_rectangle((200, 160, 2200, 1280), radius=240, fill=255)
    picture.putalpha(opacity.filter(ImageFilter.GaussianBlur(40)))
    return draw_rings(picture, 100)


if __name__ == "__main__":
    folder = Path(sys.argv[1])
    photograph().save(folder / "photograph.jpg", quality=92)
    artwork().save(folder / "artwork.png")
