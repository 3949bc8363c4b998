"""An application that never ends: three hundred jobs in one process, each call on a new thread."""
import os
import re
import unittest
from pathlib import Path

from wholejob import WholeJobTest, job

WARM_UP_JOBS = 50
JOBS = 300
MAX_GROWTH = 10_000_000


def memory_of(process):
    """In bytes, without the pages of mapped files, which come and go with the load of the machine."""
    status = Path(f"/proc/{process.pid}/status").read_text()
    return sum(int(re.search(rf"{field}:\s*(\d+) kB", status)[1]) * 1024 for field in ["RssAnon", "RssShmem", "VmSwap"])


def descriptors_of(process):
    return sorted(os.listdir(f"/proc/{process.pid}/fd"))


class LongLife(WholeJobTest):
    def run_jobs(self, core, count):
        for _ in range(count):
            self.run_calls(core, job("a.png"))
            # Left alone, Mono lets the driver's dead threads pile up to half of the limit before it collects them.
            core.collect()

    def test_memory_and_descriptors_do_not_pile_up(self):
        core = self.start()
        self.run_jobs(core, WARM_UP_JOBS)
        memory, descriptors = memory_of(core.process), descriptors_of(core.process)

        self.run_jobs(core, JOBS - WARM_UP_JOBS - 1)
        self.run_checked_job(core, "b.png")
        growth = memory_of(core.process) - memory
        print(f"grew by {growth / 1e6:.2f} MB from {memory / 1e6:.2f} MB")
        self.assertLess(growth, MAX_GROWTH)
        self.assertEqual(descriptors_of(core.process), descriptors)


if __name__ == "__main__":
    unittest.main()
