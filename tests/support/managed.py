"""Runs logo jobs through the managed class under Mono. The environment names dist/ and the built driver.cs."""
import functools
import os
import shutil
import subprocess
import tempfile
import unittest
from pathlib import Path

from PIL import Image, ImageChops, ImageStat

from packages import read_logo

DIST = Path(os.environ["VARNELT_DIST"])
DRIVER = Path(os.environ["VARNELT_DRIVER"])
REPLY_MARK = b"\x1e"


class ManagedException(Exception):
    """Its text is the .NET type and the parameter name or message."""


def encode(argument):
    if isinstance(argument, (str, Path)):
        return str(argument).encode("utf-16-be", "surrogatepass").hex()
    return {None: "null", True: "true", False: "false"}[argument]


class Application:
    """A Mono process with the library copied beside its program, and no variable set but those of `environment`.

    `new()` makes a CVarneltCore_CLR, whose methods are then this object's. `printed` is what the last call printed.
    """

    def __init__(self, program_folder, current_folder, environment=None):
        shutil.copytree(DIST, program_folder, dirs_exist_ok=True)
        self.process = subprocess.Popen([shutil.which("mono"), shutil.copy(DRIVER, program_folder)], cwd=current_folder,
                                        env=environment or {}, stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self.printed = ""

    def __getattr__(self, method):
        return functools.partial(self.call, method)

    def call(self, method, *arguments):
        self.process.stdin.write(" ".join([method, *map(encode, arguments)]).encode() + b"\n")
        self.process.stdin.flush()
        output = b""
        while REPLY_MARK not in output:
            line = self.process.stdout.readline()
            if not line:
                raise EOFError(f"Mono ended with {self.process.wait()} in {method}: {output}")
            output += line
        self.printed, reply = output.decode().split(REPLY_MARK.decode())
        outcome, result = reply.rstrip("\n").split(" ", 1)
        if outcome == "threw":
            raise ManagedException(result)
        return int(result) if result.lstrip("-").isdigit() else result or None

    def close(self):
        """Returns the exit status."""
        self.process.communicate()
        return self.process.returncode


def gradient(blue):
    """A picture in which a mirrored axis or two swapped channels show."""
    downwards = Image.linear_gradient("L")
    return Image.merge("RGB", [downwards.rotate(90), downwards, Image.new("L", downwards.size, blue)])


class JobTest(unittest.TestCase):
    """Each test has its own current folder, with the two PICTURES and a catalogue of MODELS."""

    PICTURES = {"a.png": gradient(30), "b.png": gradient(220)}
    MODELS = {"KM": ["KM1"]}
    RESOLUTIONS = ["80x48", "50x30"]

    def setUp(self):
        temporary = tempfile.TemporaryDirectory(prefix="varnelt-test-")
        self.addCleanup(temporary.cleanup)
        self.root = Path(temporary.name)
        self.folder = self.root / "current földer"
        sizes = "".join(f'<Size Value="{size}"/>' for size in self.RESOLUTIONS)
        self.put("LogoCfg/HmiSize.xml", "<HMI>" + "".join(
            f'<Series Name="{series}">' + "".join(f'<Device Name="{name}">{sizes}</Device>' for name in names) +
            "</Series>" for series, names in self.MODELS.items()) + "</HMI>")
        for name, picture in self.PICTURES.items():
            picture.save(self.folder / name)

    def start(self, **environment):
        """An application that has made its object, and has to end well."""
        core = Application(tempfile.mkdtemp(dir=self.root), self.folder, environment)
        self.addCleanup(lambda: self.assertEqual(core.close(), 0))
        core.new()
        return core

    def put(self, name, text):
        path = self.folder / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(text.encode())

    def snapshot(self):
        """All that lies in the current folder: path -> content, or None for a folder."""
        return {str(path.relative_to(self.folder)): path.read_bytes() if path.is_file() else None
                for path in self.folder.rglob("*")}

    def assert_logo(self, data, form, resolution, picture="a.png"):
        found, logo = read_logo(data)
        self.assertEqual((found, "%dx%d" % logo.size), (form, resolution))
        expected = self.PICTURES[picture].resize(logo.size, Image.LANCZOS)
        self.assertLess(max(ImageStat.Stat(ImageChops.difference(logo, expected)).rms), 8)
