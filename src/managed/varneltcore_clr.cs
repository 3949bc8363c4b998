using System;

/// <summary>
/// Turns a picture into the boot logo of an HMI panel, and packs it as an ".osf2" and an ".osf3" package.
/// </summary>
/// <remarks>
/// <para>A job is <see cref="clearLogoUnit"/>, one <see cref="addDefaultLogoUnit"/>, any number of
/// <see cref="addAppendLogoUnit"/> and <see cref="addFile2Osf3"/>, and then <see cref="makeLogoFile"/>.</para>
/// <para>The library reads "LogoCfg" in the current folder and works there under fixed names, "Temp" and "logo.temp"
/// among them. Calls may come from any thread but must not overlap, not even those of two objects or of two processes
/// in one folder. Paths take '\' and '/' alike.</para>
/// <para>A failure is a negative result, mostly with a line on standard output. Should the native library itself
/// fail, the call throws <see cref="OutOfMemoryException"/> or
/// <see cref="System.Runtime.InteropServices.ExternalException"/>.</para>
/// </remarks>
public class CVarneltCore_CLR
{
    private readonly IntPtr m_pCore;

    /// <summary>
    /// Loads the device catalogue "LogoCfg/HmiSize.xml". When that fails the catalogue is empty, and
    /// <see cref="addDefaultLogoUnit"/> knows no model. The native object lives until the process ends, so keep one
    /// object for all jobs.
    /// </summary>
    public CVarneltCore_CLR()
    {
        NativeMethods.Failure failure;
        m_pCore = NativeMethods.varnelt_create(out failure);
        failure.ThrowIfAny();
    }

    /// <summary>Prints the device catalogue to standard output.</summary>
    /// <returns>0.</returns>
    public int printDeviceInfo()
    {
        NativeMethods.Failure failure;
        int code = NativeMethods.varnelt_print_device_info(m_pCore, out failure);
        failure.ThrowIfAny();
        return code;
    }

    /// <summary>
    /// Starts a job: forgets all units and files, and removes the folder "Temp" and the file "logo.temp" from the
    /// current folder, whoever made them.
    /// </summary>
    public void clearLogoUnit()
    {
        NativeMethods.Failure failure;
        NativeMethods.varnelt_clear_logo_unit(m_pCore, out failure);
        failure.ThrowIfAny();
    }

    /// <summary>
    /// Converts a picture into a panel model's logo, once for each package. The logos of an earlier call are removed
    /// first, so after -2 or -3 the job may lack one until a call succeeds.
    /// </summary>
    /// <param name="sSeriesName">The series, exactly as the catalogue spells it.</param>
    /// <param name="sDeviceName">A model of that series.</param>
    /// <param name="sBoardType">The board type that the ".osf3" package names. It is not looked up.</param>
    /// <param name="sResolution">A resolution of that model, such as "800x480". The picture is stretched to it.</param>
    /// <param name="sSourcePath">The picture.</param>
    /// <param name="bHMIPlus">Whether the panel is an HMI-Plus one, which decides the form of the ".osf2" logo.</param>
    /// <returns><list type="table">
    /// <item><term>0</term><description>Both logos are made.</description></item>
    /// <item><term>-1</term><description>The catalogue lacks the series, model or resolution.</description></item>
    /// <item><term>-2</term><description>The ".osf2" logo failed: the model has no logo form with this flag, the
    /// picture cannot be read, or the current folder cannot be written.</description></item>
    /// <item><term>-3</term><description>The ".osf3" logo failed: the model has no platform, "Temp" cannot be made,
    /// or the conversion failed.</description></item>
    /// </list></returns>
    /// <exception cref="ArgumentNullException">A string is null.</exception>
    public int addDefaultLogoUnit(string sSeriesName, string sDeviceName, string sBoardType, string sResolution,
                                  string sSourcePath, bool bHMIPlus)
    {
        NativeMethods.Failure failure;
        int code = NativeMethods.varnelt_add_default_unit(
            m_pCore, sSeriesName, LengthOf(sSeriesName), sDeviceName, LengthOf(sDeviceName), sBoardType,
            LengthOf(sBoardType), sResolution, LengthOf(sResolution), sSourcePath, LengthOf(sSourcePath), bHMIPlus,
            out failure);
        failure.ThrowIfAny();
        return code;
    }

    /// <summary>Adds a logo for one more platform and resolution to the ".osf3" package.</summary>
    /// <param name="sSeriesName">The series. It is not looked up; "GX32" gets a BMP logo on any platform.</param>
    /// <param name="sPlatform">"Q5", "Q8", "MV", "TL508" or "MV7810".</param>
    /// <param name="sResolution">Width and height, such as "1024x600". The picture is stretched to it.</param>
    /// <param name="sSourcePath">The picture.</param>
    /// <returns><list type="table">
    /// <item><term>0</term><description>The logo is made.</description></item>
    /// <item><term>-1</term><description>The platform is unknown.</description></item>
    /// <item><term>-2</term><description>The logo's folder cannot be made, or the platform or resolution holds a
    /// separator or a NUL, or begins with '.'.</description></item>
    /// <item><term>-3</term><description>The job already has this platform and resolution.</description></item>
    /// <item><term>-4</term><description>The picture cannot be read, the resolution is no size, or the current folder
    /// cannot be written.</description></item>
    /// </list></returns>
    /// <exception cref="ArgumentNullException">A string is null.</exception>
    public int addAppendLogoUnit(string sSeriesName, string sPlatform, string sResolution, string sSourcePath)
    {
        NativeMethods.Failure failure;
        int code = NativeMethods.varnelt_add_append_unit(
            m_pCore, sSeriesName, LengthOf(sSeriesName), sPlatform, LengthOf(sPlatform), sResolution,
            LengthOf(sResolution), sSourcePath, LengthOf(sSourcePath), out failure);
        failure.ThrowIfAny();
        return code;
    }

    /// <summary>Adds a file to the ".osf3" package as it is, in place of any file or logo of the same name.</summary>
    /// <param name="sFilePath">The file.</param>
    /// <param name="sDstFileName">Its name in the package. A folder in it must be one of an appended unit. A name
    /// over 100 bytes of UTF-8, or with a character beyond U+FFFF, makes <see cref="makeLogoFile"/> fail.</param>
    /// <returns><list type="table">
    /// <item><term>0</term><description>The file is copied.</description></item>
    /// <item><term>-1</term><description>The file does not exist.</description></item>
    /// <item><term>-2</term><description>"Temp" cannot be made.</description></item>
    /// <item><term>-3</term><description>The copy failed, or the name is absolute, holds a NUL, or has a ".." level or
    /// a folder that begins with '.'.</description></item>
    /// </list></returns>
    /// <exception cref="ArgumentNullException">A string is null.</exception>
    public int addFile2Osf3(string sFilePath, string sDstFileName)
    {
        NativeMethods.Failure failure;
        int code = NativeMethods.varnelt_add_file(
            m_pCore, sFilePath, LengthOf(sFilePath), sDstFileName, LengthOf(sDstFileName), out failure);
        failure.ThrowIfAny();
        return code;
    }

    /// <summary>
    /// Ends the job: writes both packages, and removes "Temp" and "logo.temp". After a failure earlier packages are
    /// unchanged and the job is kept, so the call can be repeated.
    /// </summary>
    /// <param name="sFilePath">The path to which ".osf2" and ".osf3" are appended. A missing folder is made.</param>
    /// <returns><list type="table">
    /// <item><term>0</term><description>Both packages are whole and in place.</description></item>
    /// <item><term>-1</term><description>The path lies in "Temp", or the full path of "Temp" is longer than 259
    /// characters.</description></item>
    /// <item><term>-2, -3</term><description>Reserved for a refused kind tag and user key.</description></item>
    /// <item><term>-4</term><description>The board type is too long for the package's description.</description></item>
    /// <item><term>-5</term><description>The ".osf3" package failed: the job is empty or already packed, a name does
    /// not fit, the full path of something in "Temp" is too long, the package would reach 2 GiB, or it cannot be
    /// written.</description></item>
    /// <item><term>-6</term><description>The ".osf2" package, the first one, cannot be written.</description></item>
    /// </list></returns>
    /// <exception cref="ArgumentNullException">The string is null.</exception>
    public int makeLogoFile(string sFilePath)
    {
        NativeMethods.Failure failure;
        int code = NativeMethods.varnelt_make_logo_file(m_pCore, sFilePath, LengthOf(sFilePath), out failure);
        failure.ThrowIfAny();
        return code;
    }

    private static int LengthOf(string text)
    {
        if (text == null) throw new ArgumentNullException("NULLPTR is not supported for this conversion.");
        return text.Length;
    }
}
