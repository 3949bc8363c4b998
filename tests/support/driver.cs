using System;
using System.Linq;
using System.Reflection;
using System.Threading;

/// <summary>
/// Lets managed.py call the managed class. A request is a line: a method's name, "new", "publicTypes" or "collect", and
/// the arguments, each behind a blank: "null", "true", "false", or a text as four hex digits for each code unit. The
/// reply follows what the call printed: the character 0x1E, then a line "returned RESULT" or "threw TYPE DETAIL".
/// </summary>
internal static class Driver
{
    private static CVarneltCore_CLR core;

    private static void Main()
    {
        for (string request; (request = Console.ReadLine()) != null;)
        {
            string[] words = request.Split(' ');
            // An application may call from any thread, so every call gets a new one.
            var thread = new Thread(() => Console.WriteLine("\x1e" + Reply(words)));
            thread.Start();
            thread.Join();
        }
    }

    private static string Reply(string[] words)
    {
        try
        {
            return "returned " + Call(words[0], words.Skip(1).Select(Argument).ToArray());
        }
        catch (TargetInvocationException wrapper)
        {
            Exception error = wrapper.InnerException;
            return "threw " + error.GetType() + " " + ((error as ArgumentException)?.ParamName ?? error.Message);
        }
    }

    private static object Call(string name, object[] arguments)
    {
        Type type = typeof(CVarneltCore_CLR);
        if (name == "publicTypes") return string.Join<Type>(",", type.Assembly.GetExportedTypes());
        if (name == "collect") return Collect();
        if (name != "new") return type.GetMethod(name).Invoke(core, arguments);
        core = (CVarneltCore_CLR)Activator.CreateInstance(type);
        return null;
    }

    private static object Collect()
    {
        GC.Collect();
        GC.WaitForPendingFinalizers();
        return null;
    }

    private static object Argument(string word)
    {
        if (word == "null") return null;
        if (word == "true" || word == "false") return word == "true";
        var units = Enumerable.Range(0, word.Length / 4).Select(at => Convert.ToUInt16(word.Substring(4 * at, 4), 16));
        return new string(units.Select(unit => (char)unit).ToArray());
    }
}
