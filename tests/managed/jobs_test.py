"""Jobs that succeed, checked down to the logos' pixels."""
import json
import os
import time
import unittest

import packages
from managed import JobTest
from packages import read_osf2, read_osf3

# series, device, HMI-Plus flag -> name and form of the ".osf2" logo, form of the ".osf3" logo
DEFAULT_UNITS = [
    ("KM", "KM1", False, "logo", "jpeg", "palette"),
    ("KM", "KM2300", False, "logo", "jpeg", "palette"),
    ("KM", "KM7300", False, "logo", "jpeg", "bmp"),
    ("KM", "KM7300", True, "logo.bin", "bmp", "bmp"),
    ("KM", "KM2300", True, "logo.bin", "palette", "palette"),
    ("KM", "KM6300", True, "logo.bin", "palette", "palette"),
    ("u", "u1", False, "logo.bin", "palette", "palette"),
    ("u", "u1", True, "logo.bin", "palette", "palette"),
    *[(series, "m1", False, "logo.bin", "resource", "resource") for series in "fx fq OV_1 ZW WL GX JZ".split()],
    ("fx", "KM7300", True, "logo.bin", "bmp", "bmp"),
    ("fx", "KM2300", True, "logo.bin", "resource", "resource"),
    ("OV_2", "o1", False, "logo.bin", "jpeg", "jpeg"),
    ("OV_2", "KM6300", True, "logo.bin", "palette", "jpeg"),
    ("GX32", "g1", False, "logo.bin", "bmp", "bmp"),
    ("GX32", "KM2300", True, "logo.bin", "bmp", "bmp"),
    ("other", "KM7300", True, "logo.bin", "bmp", "bmp"),
]

# series, platform -> form
APPENDED_UNITS = [("KM", "Q5", "palette"), ("KM", "Q8", "bmp"), ("unknown", "MV", "resource"), ("", "TL508", "jpeg"),
                  ("KM", "MV7810", "bmp"), ("GX32", "Q5", "bmp"), ("GX32", "任意", "bmp")]


class Jobs(JobTest):
    MODELS = {series: {row[1] for row in DEFAULT_UNITS if row[0] == series} for series, *_ in DEFAULT_UNITS}

    def finish(self, core, path="out"):
        self.assertEqual(core.makeLogoFile(path), 0)
        stem = self.folder / path.replace("\\", "/")
        return read_osf2(f"{stem}.osf2"), read_osf3(f"{stem}.osf3")

    def test_the_reader_derives_the_known_keys(self):
        created, random = 1700000000000000, bytes(range(32, 96))
        block = packages.user_key_block(packages.DEFAULT_KEY_TEXT, created, random)
        self.assertEqual(block[:16].hex(), "51fce806f6e3fcb5124d25ca42c84a35")
        self.assertEqual(packages.payload_key_and_vector(block, random)[1].hex(), "c7d949cf7424310ddcbafe621e830836")

    def test_every_rule_for_a_default_unit(self):
        core = self.start()
        for series, device, plus, name, osf2_form, osf3_form in DEFAULT_UNITS:
            with self.subTest(series=series, device=device, plus=plus):
                core.clearLogoUnit()
                self.assertEqual(core.addDefaultLogoUnit(series, device, "B", "50x30", "a.png", plus), 0)
                osf2, osf3 = self.finish(core)
                self.assertEqual((list(osf2), list(osf3.entries)), ([name], ["logo.bin"]))
                self.assert_logo(osf2[name], osf2_form, "50x30")
                self.assert_logo(osf3.entries["logo.bin"], osf3_form, "50x30")

    def test_every_rule_for_an_appended_unit_in_a_job_without_a_default(self):
        self.put("logo.temp", "left by another process")
        core = self.start()
        for width, (series, platform, _) in enumerate(APPENDED_UNITS, 41):
            self.assertEqual(core.addAppendLogoUnit(series, platform, f"{width}x33", "b.png"), 0)
        osf2, osf3 = self.finish(core)
        self.assertEqual((osf2, json.loads(osf3.info)["MIF"], json.loads(osf3.info)["PIF"]), ({}, "", "0_0"))
        for width, (_, platform, form) in enumerate(APPENDED_UNITS, 41):
            self.assert_logo(osf3.entries[f"{platform}\\{width}x33\\logo.bin"], form, f"{width}x33", "b.png")

    def test_a_full_job_beyond_ascii(self):
        self.put("LogoCfg/HmiSize_Append.xml", """<T><G Type="板😀" Platform="Q5"><R Value="80x48" BitIndex="4"/></G>
            <G Type="MV" Platform="MV"><R Value="64x40" BitIndex="31"/><R Value="80x48" BitIndex="1"/></G></T>""")
        self.put("Quelle 😀/说明.txt", "notes")
        (self.folder / "a.png").rename(self.folder / "Quelle 😀/图.png")
        core = self.start()
        self.assertEqual(core.addAppendLogoUnit("KM", "MV", "64x40", self.folder / "b.png"), 0)
        self.assertEqual(core.addDefaultLogoUnit("KM", "KM1", "板😀", "80x48", "Quelle 😀\\图.png", False), 0)
        self.assertRegex(core.printed,
                         "(?s)^addLogoUnit bIsDefault! sDeviceName = KM1\r\n.*\nm_sDefaultBoard = 板😀\n$")
        self.assertEqual(core.addFile2Osf3("b.png", "说明"), 0)
        for name in ["说明", ".hidden", ".\\MV/64x40\\a..b"]:
            self.assertEqual(core.addFile2Osf3("Quelle 😀/说明.txt", name), 0)
        osf2, osf3 = self.finish(core, "neu 😀\\包.osf3")

        info = ('{\n\t"MIF" : "板😀",\n\t"PIF" : "80_48",\n\t"PLFI" : "Hmi.lgo",\n'
                '\t"PLVS" : "Q14T517_V3.6.41_D20190617",\n\t"Path" : "0X10,0X0,0X80000000,0X0"\n}\n')
        self.assertEqual((osf3.kind, osf3.info), (os.environb[b"VARNELT_KIND_TAG"], info.encode()))
        self.assertEqual(core.printed, f"sBoard = 板😀\nsCustomInfo size = 138, value = {info}\ntgza done 768\n")
        self.assertAlmostEqual(osf3.created / 1e6, time.time(), delta=3600)
        self.assertEqual(list(osf3.entries), [".hidden", "logo.bin", "MV", "MV\\64x40", "MV\\64x40\\a..b",
                                              "MV\\64x40\\logo.bin", "说明"])
        self.assertEqual({osf3.entries[name] for name in [".hidden", "MV\\64x40\\a..b", "说明"]}, {b"notes"})
        self.assert_logo(osf2["logo"], "jpeg", "80x48")
        self.assert_logo(osf3.entries["logo.bin"], "palette", "80x48")
        self.assert_logo(osf3.entries["MV\\64x40\\logo.bin"], "resource", "64x40", "b.png")
        self.assertEqual([name for name in self.snapshot() if name.startswith("Temp") or name.endswith("mp")], [])

    def test_a_second_default_unit_replaces_the_logos_but_only_clearing_forgets_the_first(self):
        self.put("LogoCfg/HmiSize_Append.xml", '<T><G Type="first" Platform="Q8"><R Value="80x48"/></G></T>')
        core = self.start()
        self.assertEqual(core.addDefaultLogoUnit("KM", "KM1", "first", "80x48", "a.png", False), 0)
        self.assertEqual(core.addDefaultLogoUnit("fx", "m1", "second", "50x30", "b.png", False), 0)
        osf2, osf3 = self.finish(core)
        self.assertEqual([json.loads(osf3.info)[key] for key in ["MIF", "PIF", "Path"]],
                         ["second", "50_30", "0X0,0X1,0X0,0X0"])
        self.assert_logo(osf2["logo.bin"], "resource", "50x30", "b.png")
        self.assert_logo(osf3.entries["logo.bin"], "resource", "50x30", "b.png")

        self.assertEqual(core.addDefaultLogoUnit("KM", "KM1", "first", "80x48", "a.png", False), 0)
        core.clearLogoUnit()
        self.assertFalse((self.folder / "logo.temp").exists())
        self.assertEqual(core.addFile2Osf3("a.png", "only"), 0)
        osf2, osf3 = self.finish(core)
        self.assertEqual((osf2, list(osf3.entries)), ({}, ["only"]))
        self.assertEqual([json.loads(osf3.info)[key] for key in ["MIF", "PIF", "Path"]], ["", "0_0", "0X0,0X0,0X0,0X0"])


if __name__ == "__main__":
    unittest.main()
