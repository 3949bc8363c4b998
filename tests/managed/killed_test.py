"""The process is killed at each system call of makeLogoFile that can change the disk, one after the other."""
import collections
import contextlib
import itertools
import os
import re
import signal
import subprocess

from managed import Application
from namespaces import main_in_own_namespaces
from wholejob import PACKAGES, WholeJobTest, job

# Without the palette logo, for which every process would start Python.
*PREPARATION, PACK = [call for call in job("b.png") if "Q5" not in call]

# A kill before one of these leaves on disk what a kill before the next other call leaves.
HARMLESS = re.compile(r"(\w*stat\w*|\w*access\w*|read\w*|getcwd|f?chdir|getdents64|lseek|mmap|close|fcntl)\(|"
                      r"openat\(.*, O_RDONLY(?!.*O_CREAT)|write\(1,")


class Killed(WholeJobTest):
    @contextlib.contextmanager
    def traced(self, core, *options):
        """Logs the file operations of `core` to "trace". The user namespace gives the right to attach."""
        command = ["strace", "-f", "-e", "trace=%file,%desc", "-o", self.root / "trace", "-p", str(core.process.pid)]
        with subprocess.Popen([*command, *options], stderr=subprocess.PIPE, text=True) as strace:
            try:
                self.assertIn("attached", strace.stderr.readline())
                yield
            finally:
                strace.terminate()
                strace.communicate()

    def traced_steps(self):
        """Each as the name of a system call and its number among those of that name, as strace counts them."""
        counts = collections.Counter()
        steps = []
        for thread, text, name in re.findall(r"(?m)^(\d+) +((\w+)\(.*)", (self.root / "trace").read_text()):
            counts[thread, name] += 1
            if not HARMLESS.match(text):
                steps.append((name, counts[thread, name]))
        return steps

    @contextlib.contextmanager
    def ready_to_pack(self, earlier):
        """A new process, on all that the killed ones have left lying, with the `earlier` packages put back."""
        for name, content in zip(PACKAGES, earlier):
            (self.folder / name).write_bytes(content)
        # Every run has to make the same calls. With an arena for each thread, malloc now and then opens a file.
        core = Application(self.root / "program", self.folder, {"MALLOC_ARENA_MAX": "1"})
        with core.process:
            core.new()
            self.run_calls(core, PREPARATION)
            # And the files' times change the payload's length, and with it the number of writes.
            for path in (self.folder / "Temp").rglob("*"):
                os.utime(path, (0, 0))
            yield core

    def test_each_package_is_old_or_new(self):
        first = self.start()
        self.run_calls(first, [*PREPARATION, PACK])
        new = self.contents()
        old = self.run_checked_job(first, "a.png")
        earlier = self.package_bytes()
        with self.ready_to_pack(earlier) as core, self.traced(core):
            self.assertEqual(core.call(*PACK), 0)
        steps = self.traced_steps()

        outcomes = []
        for name, number in steps:
            with self.ready_to_pack(earlier) as core:
                with self.traced(core, "-e", f"inject={name}:signal=KILL:when={number}"):
                    with self.assertRaises(EOFError, msg=(name, number)):
                        core.call(*PACK)
                self.assertEqual(core.process.wait(), -signal.SIGKILL)
            self.assertEqual(self.traced_steps(), steps[:len(outcomes) + 1], "the kill has missed its step")
            outcomes.append(tuple("old" if found == before else "new" if found == after else f"wrong at {name} {number}"
                                  for found, before, after in zip(self.contents(), old, new)))
        # The two packages cannot be replaced in one step.
        self.assertEqual([outcome for outcome, _ in itertools.groupby(outcomes)],
                         [("old", "old"), ("new", "old"), ("new", "new")])
        print(len(steps), "kills:", dict(collections.Counter(outcomes)))


if __name__ == "__main__":
    main_in_own_namespaces()
