"""The current folder is a small file system with too little room for a job, and then for each of its calls."""
import itertools
import os
import shutil
import subprocess

from namespaces import main_in_own_namespaces
from wholejob import WholeJobTest, job

CALLS = job("b.png")
WHOLE_JOB = range(len(CALLS))
# In a whole job, the room that one call's work files needed hides the first steps of the next.
EACH_CALL = [range(number, number + 1) for number in WHOLE_JOB]

# Every code that a lack of room has to bring about, and no other may occur.
CODES_WITHOUT_PAGES = {"addDefaultLogoUnit": {-2, -3}, "addAppendLogoUnit": {-4}, "addFile2Osf3": {-3},
                       "makeLogoFile": {-5, -6}}
CODES_WITHOUT_INODES = {**CODES_WITHOUT_PAGES, "addAppendLogoUnit": {-2, -4}}


class FullDisk(WholeJobTest):
    def setUp(self):
        super().setUp()
        prepared = self.folder.rename(self.root / "prepared")
        self.folder.mkdir()
        subprocess.run(["mount", "-t", "tmpfs", "tmpfs", self.folder], check=True)
        self.addCleanup(subprocess.run, ["umount", self.folder], check=True)
        self.make_room()
        shutil.copytree(prepared, self.folder, dirs_exist_ok=True)

    def resize(self, options):
        subprocess.run(["mount", "--options-mode=ignore", "-o", f"remount,{options}", self.folder], check=True)

    def make_room(self):
        self.resize("nr_blocks=1000,nr_inodes=1000")

    def leave_pages(self, count):
        disk = os.statvfs(self.folder)
        self.resize(f"nr_blocks={disk.f_blocks - disk.f_bfree + count}")

    def leave_inodes(self, count):
        disk = os.statvfs(self.folder)
        self.resize(f"nr_inodes={disk.f_files - disk.f_ffree + count}")

    def remove_work_files(self):
        """A job would otherwise win room by overwriting those of the last."""
        for path in self.folder.glob("CurLoad.*"):
            path.unlink()

    def scratch_files(self):
        return {name: content for name, content in self.snapshot().items()
                if content is not None and (name == "logo.temp" or name.startswith("Temp/"))}

    def run_short_of_room(self, core, span, leave_room, room):
        """Runs CALLS with little room during those of `span`. Returns the method that failed and its code, or None."""
        self.run_calls(core, CALLS[:span.start])
        self.remove_work_files()
        leave_room(room)
        for number in range(span.start, len(CALLS)):
            if number == span.stop:
                self.make_room()
            if code := core.call(*CALLS[number]):
                return CALLS[number][0], code
        return None

    def sweep(self, spans, leave_room):
        """Gives each span of calls more room until the job succeeds. Returns the codes of each method's failures."""
        core = self.start()
        self.run_calls(core, CALLS[:-1])
        whole_files = self.scratch_files()
        new = self.run_checked_job(core, "b.png")
        old = self.run_checked_job(core, "a.png")
        codes = {}
        for span in spans:
            for room in itertools.count():
                where = f"room for {room} during the calls of {span}"
                earlier = self.package_bytes()
                failure = self.run_short_of_room(core, span, leave_room, room)
                if failure:
                    codes.setdefault(failure[0], set()).add(failure[1])
                    self.assertTrue(self.package_bytes() == earlier, where)
                else:
                    self.assertTrue(self.contents() == new, where)
                partial = [name for name, content in self.scratch_files().items() if content != whole_files.get(name)]
                self.assertEqual(partial, [], where)
                self.assertCountEqual(os.listdir(self.folder / "out"), ["logo.osf2", "logo.osf3"], where)

                self.make_room()
                self.run_calls(core, job("a.png"))
                self.assertTrue(self.contents() == old, where)
                if not failure:
                    break
            self.assertGreater(room, 0, where)
        return codes

    def test_the_free_space_grows_page_by_page(self):
        self.assertEqual(self.sweep([WHOLE_JOB, *EACH_CALL], self.leave_pages), CODES_WITHOUT_PAGES)

    def test_the_free_inodes_grow_one_by_one(self):
        self.assertEqual(self.sweep(EACH_CALL, self.leave_inodes), CODES_WITHOUT_INODES)


if __name__ == "__main__":
    main_in_own_namespaces()
