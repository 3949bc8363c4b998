"""For test programs what namespaces.h is for C++ tests."""
import os
import subprocess
import sys
import unittest

UNSHARE = ["unshare", "--map-root-user", "--mount"]
OUTER_VARIABLE = "VARNELT_OUTER_NAMESPACES"  # holds the namespace that the process has left
SKIPPED = 77  # SKIP_RETURN_CODE for CTest


def main_in_own_namespaces():
    """unittest.main() as root of a user and a mount namespace, where a test may mount and trace what it likes.

    Where namespaces are not allowed the program is skipped, or fails when the environment has CI=true.
    """
    current = os.readlink("/proc/self/ns/mnt")
    if os.environ.get(OUTER_VARIABLE, current) != current:
        unittest.main()
    probe = subprocess.run([*UNSHARE, "true"], stderr=subprocess.PIPE, text=True)
    if probe.returncode != 0:
        print("namespaces are not allowed:", probe.stderr, file=sys.stderr)
        sys.exit(1 if os.environ.get("CI") == "true" else SKIPPED)
    os.execvpe(UNSHARE[0], UNSHARE + sys.orig_argv, {**os.environ, OUTER_VARIABLE: current})
