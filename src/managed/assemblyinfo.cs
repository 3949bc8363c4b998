using System.Reflection;
using System.Runtime.Versioning;

[assembly: AssemblyTitle("VarneltCore")]
[assembly: AssemblyDescription("Boot logos and logo packages for HMI panels")]
[assembly: AssemblyVersion("1.0.0.0")]
[assembly: TargetFramework(".NETFramework,Version=v4.6.1")]
