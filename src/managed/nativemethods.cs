using System;
using System.Runtime.InteropServices;

/// <summary>The functions of entrypoints.cpp.</summary>
internal static class NativeMethods
{
    // The runtime looks for libvarnelt_native.so beside this assembly first.
    private const string Library = "varnelt_native";

    /// <summary>The C++ exception that ended a call, if any.</summary>
    [StructLayout(LayoutKind.Sequential, CharSet = CharSet.Ansi)]
    internal struct Failure
    {
        private enum Kind { None, OutOfMemory, Other }

        private readonly Kind kind;
        [MarshalAs(UnmanagedType.ByValTStr, SizeConst = 256)]
        private readonly string message;

        internal void ThrowIfAny()
        {
            if (kind == Kind.OutOfMemory) throw new OutOfMemoryException(message);
            if (kind != Kind.None) throw new ExternalException(message);
        }
    }

    [DllImport(Library)]
    internal static extern IntPtr varnelt_create(out Failure failure);

    [DllImport(Library)]
    internal static extern int varnelt_print_device_info(IntPtr core, out Failure failure);

    [DllImport(Library)]
    internal static extern void varnelt_clear_logo_unit(IntPtr core, out Failure failure);

    [DllImport(Library, CharSet = CharSet.Unicode, ExactSpelling = true)]
    internal static extern int varnelt_add_default_unit(
        IntPtr core, string series, int seriesLength, string device, int deviceLength, string board, int boardLength,
        string resolution, int resolutionLength, string source, int sourceLength,
        [MarshalAs(UnmanagedType.I1)] bool hmiPlus, out Failure failure);

    [DllImport(Library, CharSet = CharSet.Unicode, ExactSpelling = true)]
    internal static extern int varnelt_add_append_unit(
        IntPtr core, string series, int seriesLength, string platform, int platformLength, string resolution,
        int resolutionLength, string source, int sourceLength, out Failure failure);

    [DllImport(Library, CharSet = CharSet.Unicode, ExactSpelling = true)]
    internal static extern int varnelt_add_file(
        IntPtr core, string path, int pathLength, string name, int nameLength, out Failure failure);

    [DllImport(Library, CharSet = CharSet.Unicode, ExactSpelling = true)]
    internal static extern int varnelt_make_logo_file(IntPtr core, string path, int pathLength, out Failure failure);
}
