"""What the emulator harnesses share: the checks before a run, and a run's start and
clean-up in a temporary folder of its own."""

import os
import shutil
import tempfile


def RequireFile(path, what):
    if not os.path.isfile(path):
        raise AssertionError(f"{what} is missing: {path}")


def RequireEmulator(command):
    if shutil.which(command) is None:
        raise AssertionError(f"{command} is not installed (tools/install-deps.sh --tests)")


class EmulatorRun:
    """One run of an emulator in a temporary folder; a context manager.

    A harness starts its emulator in _Start and ends it in _Stop, which must
    also cope with a start that failed part way: that start is cleaned up before
    its error goes on. The folder goes last, whatever _Stop does."""

    def __init__(self, prefix):
        self.tmp = tempfile.TemporaryDirectory(prefix=prefix)

    def __enter__(self):
        try:
            self._Start()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, *exc):
        self.close()

    def close(self):
        try:
            self._Stop()
        finally:
            self.tmp.cleanup()

    def _Start(self):
        raise NotImplementedError

    def _Stop(self):
        raise NotImplementedError
