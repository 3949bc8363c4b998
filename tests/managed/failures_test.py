"""Bad input gives its code and message and harms nothing, and the same object then completes a job."""
import unittest

from managed import JobTest
from packages import read_osf2, read_osf3


def unit_error(number):
    return f"addLogoUnit error! LINE = {number}\r\n"


class Failures(JobTest):
    MODELS = {"KM": ["KM1"], "other": ["KM2300"]}

    def assert_fails(self, core, result, code, last_lines=""):
        self.assertEqual(result, code)
        self.assertTrue(core.printed.endswith(last_lines), repr(core.printed))

    def add_default(self, core, board="B", picture="a.png"):
        return core.addDefaultLogoUnit("KM", "KM1", board, "80x48", picture, False)

    def assert_packs(self, core, picture="a.png"):
        self.assertEqual(core.makeLogoFile("out"), 0)
        self.assert_logo(read_osf2(self.folder / "out.osf2")["logo"], "jpeg", "80x48", picture)
        self.assert_logo(read_osf3(self.folder / "out.osf3").entries["logo.bin"], "palette", "80x48", picture)

    def assert_completes_a_job(self, core):
        core.clearLogoUnit()
        self.assertEqual(self.add_default(core), 0)
        self.assert_packs(core)

    def assert_packing_fails(self, core, path, code):
        before = self.snapshot()
        self.assertEqual(core.makeLogoFile(path), code, path)
        self.assertEqual(self.snapshot(), before, path)

    def test_without_a_catalogue_only_default_units_are_refused(self):
        core = self.start()
        for text, message in [("<HMI><Series>", "loadfile error: 14"),
                              ("<Other><Series/></Other>", "select_nodes error"),
                              (None, "loadfile error: 1")]:
            (self.folder / "LogoCfg/HmiSize.xml").unlink()
            if text:
                self.put("LogoCfg/HmiSize.xml", text)
            core.new()
            self.assertEqual(core.printed, f"initDeviceCfg {message}\n")
            self.assertEqual(self.add_default(core), -1)
            self.assertEqual(core.addAppendLogoUnit("KM", "Q8", "80x48", "a.png"), 0)
            self.assertEqual(core.makeLogoFile("out"), 0)
            self.assert_logo(read_osf3(self.folder / "out.osf3").entries["Q8\\80x48\\logo.bin"], "bmp", "80x48")

    def test_a_broken_table_sets_no_bit(self):
        self.put("LogoCfg/HmiSize_Append.xml", '<T><G Type="B" Platform="Q5"><R Value="80x48"/></G>')
        self.assert_completes_a_job(self.start())
        self.assertIn(b'"0X0,0X0,0X0,0X0"', read_osf3(self.folder / "out.osf3").info)

    def test_default_units(self):
        core = self.start()
        before = self.snapshot()
        for series, device, size in [("km", "KM1", "80x48"), ("KM", "KM2300", "80x48"), ("KM", "KM1", "80X48")]:
            self.assert_fails(core, core.addDefaultLogoUnit(series, device, "B", size, "a.png", False), -1,
                              f"addLogoUnit isExistsDevice error! sDeviceName = {device}, sResolution = {size} \r\n")
        self.assertEqual(self.snapshot(), before)

        osf2, osf3 = "addDefaultUnit_Osf2 error! ret = %d\r\n", "addDefaultUnit_Osf3 error! ret = %d\r\n"
        for series, device, picture, plus, code, message in [
                ("KM", "KM1", "a.png", True, -2, unit_error(257) + osf2 % -1),
                ("other", "KM2300", "a.png", False, -2, unit_error(257) + osf2 % -1),
                ("other", "KM2300", "a.png", True, -3, unit_error(289) + osf3 % -1),
                ("KM", "KM1", "LogoCfg/HmiSize.xml", False, -2, unit_error(277) + osf2 % -3)]:
            self.assert_fails(core, core.addDefaultLogoUnit(series, device, "B", "80x48", picture, plus), code, message)
        self.put("Temp/logo.bin/in the way", "")
        self.assert_fails(core, self.add_default(core), -3, unit_error(317) + osf3 % -4)
        self.assert_completes_a_job(core)

    def test_appended_units_and_files(self):
        core = self.start()
        self.assert_fails(core, core.addAppendLogoUnit("KM", "q8", "80x48", "a.png"), -1, unit_error(215))
        self.assertEqual(core.addAppendLogoUnit("KM", "Q8", "large", "a.png"), -4)
        self.assertEqual(core.addAppendLogoUnit("KM", "Q8", "80x48", "missing.png"), -4)
        self.assertEqual(core.addAppendLogoUnit("KM", "Q8", "80x48", "a.png"), 0)
        before = self.snapshot()
        self.assert_fails(core, core.addAppendLogoUnit("KM", "Q8", "80x48", "b.png"), -3,
                          "addLogoUnit error! LINE = 229, sFileDstName = .\\Temp\\Q8\\80x48\\logo.bin\r\n")
        self.assert_fails(core, core.addFile2Osf3("missing", "copy"), -1, unit_error(424))
        for source, name in [("LogoCfg", "copy"), ("a.png", "missing\\copy"), ("a.png", "Q8"), ("a.png", "")]:
            self.assert_fails(core, core.addFile2Osf3(source, name), -3, "addFile2Osf3 error! LINE = 435\r\n")
        self.assertEqual(self.snapshot(), before)
        self.assert_completes_a_job(core)

    def test_a_file_in_the_place_of_the_scratch_folder(self):
        self.put("Temp", "not ours")
        core = self.start()
        core.clearLogoUnit()
        self.assert_fails(core, self.add_default(core), -3, unit_error(307) + "addDefaultUnit_Osf3 error! ret = -3\r\n")
        self.assert_fails(core, core.addAppendLogoUnit("KM", "Q8", "80x48", "a.png"), -2, unit_error(224))
        self.assert_fails(core, core.addFile2Osf3("a.png", "copy"), -2, "addFile2Osf3 error! LINE = 429\r\n")
        (self.folder / "Temp").unlink()
        self.assert_completes_a_job(core)

    def test_a_current_folder_that_is_too_deep_loses_nothing_silently(self):
        # A full path has 259 characters at most: first the logo has none, then "Temp" itself.
        for length, code in [(252, -5), (255, -1)]:
            self.folder = self.folder.rename(self.root / ("d" * (length - len(str(self.root.resolve())) - 1)))
            core = self.start()
            self.assertEqual(core.addAppendLogoUnit("KM", "Q8", "80x48", "a.png"), 0)
            self.assert_packing_fails(core, "out", code)
            core.clearLogoUnit()
            self.assertFalse((self.folder / "Temp").exists())

    def test_names_that_would_leave_the_package_are_refused_before_anything_is_made(self):
        core = self.start()
        before = self.snapshot()
        for name in ["..", "../b.png", "a\\..\\..\\b.png", "a/..", "/copy", "\\copy", "a\0b", ".git/copy", "a/.b\\"]:
            self.assert_fails(core, core.addFile2Osf3("a.png", name), -3, "addFile2Osf3 error! LINE = 435\r\n")
        for name in ["..", "8x8/../..", "8x8\\a", "/", "8x8\0", ".8x8"]:
            for platform, size in [(name, "8x8"), ("Q8", name)]:
                self.assert_fails(core, core.addAppendLogoUnit("GX32", platform, size, "a.png"), -2, unit_error(224))
        self.assertEqual(self.snapshot(), before)

    def test_failed_packing_keeps_the_earlier_packages_and_the_job(self):
        core = self.start()
        self.assert_completes_a_job(core)
        for path in ["out", "Temp/../out"]:
            self.assert_packing_fails(core, path, -5)

        self.assertEqual(self.add_default(core, board="B" * 200), 0)
        self.assert_packing_fails(core, "out", -4)

        self.assertEqual(self.add_default(core, picture="b.png"), 0)
        for name in ["two.osf2/folder", "two.osf3", "three.osf2", "three.osf3/folder", "new.osf3/folder"]:
            self.put(name, "earlier")
        (self.folder / "link").symlink_to("Temp")
        for path, code in [("two", -6), ("three", -5), ("new", -5), ("a.png/out", -6), ("out\0", -6), ("Temp\\", -1),
                           ("./LogoCfg/../Temp/sub/out", -1), ("link/out", -1), (self.folder / "Temp/out", -1)]:
            self.assert_packing_fails(core, path, code)

        self.assertEqual(core.addFile2Osf3("a.png", "n" * 101), 0)
        self.assert_packing_fails(core, "out", -5)
        (self.folder / "Temp" / ("n" * 101)).unlink()
        self.assert_packs(core, "b.png")


if __name__ == "__main__":
    unittest.main()
