"""A small job with every call and all four logo forms, for the tests that run it again and again."""
import random

from managed import JobTest
from packages import read_osf2, read_osf3

PACKAGES = ["out/logo.osf2", "out/logo.osf3"]
# Every logo fills more than a page, so that a write can fail at its start or midway.
DEFAULT_SIZE = "80x48"
APPENDED_UNITS = [("Q5", "90x50", "palette"), ("MV", "50x30", "resource"), ("TL508", "400x240", "jpeg")]
EXTRA_FILE = random.Random(1).randbytes(5000)


def job(picture):
    """The calls that follow clearLogoUnit, each a method and its arguments."""
    return [("addDefaultLogoUnit", "KM", "KM7300", "B", DEFAULT_SIZE, picture, True),
            *[("addAppendLogoUnit", "KM", platform, size, picture) for platform, size, _ in APPENDED_UNITS],
            ("addFile2Osf3", "extra", "extra"),
            ("makeLogoFile", "out/logo")]


class WholeJobTest(JobTest):
    MODELS = {"KM": ["KM7300"]}

    def setUp(self):
        super().setUp()
        (self.folder / "extra").write_bytes(EXTRA_FILE)

    def run_calls(self, core, calls):
        core.clearLogoUnit()
        for call in calls:
            self.assertEqual(core.call(*call), 0, call)

    def package_bytes(self):
        return [(self.folder / name).read_bytes() for name in PACKAGES]

    def contents(self):
        """What a panel finds in each package."""
        osf3 = read_osf3(self.folder / PACKAGES[1])
        return [read_osf2(self.folder / PACKAGES[0]), {**osf3.entries, "description": osf3.info}]

    def run_checked_job(self, core, picture):
        """Returns the contents, which every later job with that picture has to match byte for byte."""
        self.run_calls(core, job(picture))
        osf2, osf3 = contents = self.contents()
        self.assert_logo(osf2["logo.bin"], "bmp", DEFAULT_SIZE, picture)
        self.assert_logo(osf3["logo.bin"], "bmp", DEFAULT_SIZE, picture)
        for platform, size, form in APPENDED_UNITS:
            self.assert_logo(osf3[f"{platform}\\{size}\\logo.bin"], form, size, picture)
        self.assertEqual(osf3["extra"], EXTRA_FILE)
        return contents
