"""What crosses between .NET and the native library."""
import os
import subprocess
import unittest

from managed import DIST, JobTest, ManagedException


class Boundary(JobTest):
    def test_only_the_class_and_its_entry_points_are_public(self):
        self.assertEqual(self.start().publicTypes(), "CVarneltCore_CLR")
        symbols = subprocess.check_output(["nm", "-Dj", "--defined-only", DIST / "libvarnelt_native.so"], text=True)
        self.assertEqual([name[:8] for name in symbols.split()], ["varnelt_"] * 7)

    def test_a_null_string_is_refused_before_anything_is_done(self):
        core = self.start()
        before = self.snapshot()
        for method, texts, rest in [(core.addDefaultLogoUnit, ["KM", "KM1", "B", "80x48", "a.png"], [False]),
                                    (core.addAppendLogoUnit, ["KM", "Q8", "80x48", "a.png"], []),
                                    (core.addFile2Osf3, ["a.png", "copy"], []),
                                    (core.makeLogoFile, ["out"], [])]:
            for at in range(len(texts)):
                with self.assertRaises(ManagedException) as caught:
                    method(*texts[:at], None, *texts[at + 1:], *rest)
                self.assertEqual((str(caught.exception), core.printed),
                                 ("System.ArgumentNullException NULLPTR is not supported for this conversion.", ""))
        self.assertEqual(self.snapshot(), before)

    def test_a_text_crosses_whole(self):
        core = self.start()
        self.put("\ufffd", "what half a surrogate pair must not become")
        for path in ["", "a.png\0", "a.png\0more", "\ud83d"]:
            self.assertEqual(core.addFile2Osf3(path, "copy"), -1, repr(path))

    def test_a_native_exception_becomes_a_managed_one(self):
        core = self.start(LD_PRELOAD=os.environ["VARNELT_THROWING_NEW"])
        for length, expected in [(70001, "System.OutOfMemoryException std::bad_alloc"),
                                 (70002, "System.Runtime.InteropServices.ExternalException out of luck"),
                                 (70003, "System.Runtime.InteropServices.ExternalException unknown exception")]:
            with self.assertRaises(ManagedException) as caught:
                core.addFile2Osf3("x" * length, "copy")
            self.assertEqual(str(caught.exception), expected)
        self.assertEqual(core.addFile2Osf3("a.png", "copy"), 0)

    def test_the_catalogue_is_printed_in_code_unit_order(self):
        self.put("LogoCfg/HmiSize.xml", """<HMI><Series Name="Ｚ"/><Series Name="😀" Platform="Q5">
            <D Name="b" BoardType="板"><R Value="800x480"/><R Value="1024x600"/><R Value="800x480"/></D><D Name="C"/>
            </Series></HMI>""")
        core = self.start()
        self.assertEqual((core.clearLogoUnit(), core.printed), (None, ""))
        self.assertEqual(core.printDeviceInfo(), 0)
        self.assertEqual(core.printed,
                         "\n----------------------\nm_mapDevice series = 😀\n"
                         "\tdevice :name = C, BoardType = \n\tsize : {\t}\n\n"
                         "\tdevice :name = b, BoardType = 板\n\tsize : {1024x600  800x480  \t}\n\n"
                         "\n----------------------\nm_mapDevice series = Ｚ\n")


if __name__ == "__main__":
    unittest.main()
