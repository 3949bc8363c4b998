using System;
using System.IO;

/// <summary>Makes both logo packages from one picture. Run it in the folder that holds LogoCfg.</summary>
internal static class MakeLogo
{
    private static int Main(string[] args)
    {
        if (args.Length != 2)
        {
            Console.Error.WriteLine("Usage: MakeLogo PICTURE PACKAGE_PATH_WITHOUT_EXTENSION");
            return 2;
        }
        string picture = args[0];
        string packages = Path.GetFullPath(args[1]);

        var core = new CVarneltCore_CLR();
        core.clearLogoUnit();
        bool made =
            Step("The default logo", core.addDefaultLogoUnit("KM", "KM2070", "KM2070-A", "800x480", picture, false)) &&
            Step("The Q8 logo", core.addAppendLogoUnit("KM", "Q8", "1024x600", picture)) &&
            Step("The MV logo", core.addAppendLogoUnit("KM", "MV", "1280x800", picture)) &&
            Step("The TL508 logo", core.addAppendLogoUnit("KM", "TL508", "1920x1080", picture)) &&
            Step("The Q5 logo", core.addAppendLogoUnit("KM", "Q5", "1024x600", picture)) &&
            Step("Packing", core.makeLogoFile(packages));
        if (!made) return 1;

        Console.WriteLine("\nThe packages are\n  {0}.osf2\n  {0}.osf3", packages);
        return 0;
    }

    private static bool Step(string what, int code)
    {
        if (code < 0) Console.Error.WriteLine("{0} failed with code {1}.", what, code);
        return code >= 0;
    }
}
