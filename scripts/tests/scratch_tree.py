"""Runs a check script on a scratch tree made of the given files."""
import os
import subprocess
import sys
import tempfile


def run_check(check, files):
    """(exit code, standard output) of `check` run on a tree holding
    `files` (path -> text)."""
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
            with open(os.path.join(root, path), "w") as f:
                f.write(text)
        done = subprocess.run([sys.executable, check, root], capture_output=True, text=True)
        return done.returncode, done.stdout
