#!/usr/bin/env python3
"""Lists every entry below a folder for scripts/run-installer.sh, which
compares the lists made before and after a run of the installer.

    python3 scripts/list-sandbox.py <folder> <file for what may not be read>

Standard output gets each entry's name (relative to the folder) and a text
that changes when the entry does, NUL after each of the two. Folders are not
entries. A link is given by the text it points to, never followed. A regular
file by its content's digest, or, above 64 MiB (a sparse file of a terabyte
takes no room but would take minutes to read), by its size and modification
time. Anything else (a FIFO, a socket, a device) by its kind: it is never
opened. A file is opened without blocking and read only if it is still a
regular file then, so that one swapped for a FIFO since it was looked at
does not wait for a writer. What this user may not read (a file) or list (a
folder) is not looked into but named in the second file, NUL after each.
"""
import hashlib
import os
import stat
import sys

LARGE = 64 << 20
KINDS = {
    stat.S_IFIFO: b"FIFO",
    stat.S_IFSOCK: b"socket",
    stat.S_IFCHR: b"character device",
    stat.S_IFBLK: b"block device",
    stat.S_IFDIR: b"folder",
}


def by_size(info):
    return b"file of %d bytes, modified %d" % (info.st_size, info.st_mtime_ns)


def described(path, info):
    """The text of an entry that is not a regular file (or no longer one)."""
    if stat.S_ISLNK(info.st_mode):
        return b"link to " + os.readlink(path)
    return KINDS.get(stat.S_IFMT(info.st_mode), b"entry of kind %o" % stat.S_IFMT(info.st_mode))


def content(path):
    """The text of a regular file as it is read; None when it is gone."""
    try:
        file = os.open(path, os.O_RDONLY | os.O_NONBLOCK | os.O_NOFOLLOW | os.O_NOCTTY)
    except FileNotFoundError:
        return None
    except OSError:
        # Not a file to open any more (a link now, a socket): as it is now.
        return described(path, os.lstat(path))
    try:
        info = os.fstat(file)
        if not stat.S_ISREG(info.st_mode):
            return described(path, info)
        if info.st_size > LARGE:
            return by_size(info)
        digest = hashlib.sha256()
        read = 0
        while chunk := os.read(file, 1 << 20):
            read += len(chunk)
            if read > LARGE:  # it grows while it is read
                return by_size(os.fstat(file))
            digest.update(chunk)
        return b"file " + digest.hexdigest().encode()
    finally:
        os.close(file)


def main():
    root = os.fsencode(sys.argv[1])
    out = sys.stdout.buffer
    with open(sys.argv[2], "wb") as unreadable:
        folders = [b""]
        while folders:
            folder = folders.pop()
            try:
                names = [entry.name for entry in os.scandir(root + b"/" + folder if folder else root)]
            except FileNotFoundError:
                continue  # gone since it was listed
            except PermissionError:
                unreadable.write((folder or b".") + b"\0")
                continue
            for base in names:
                name = folder + b"/" + base if folder else base
                path = root + b"/" + name
                try:
                    info = os.lstat(path)
                    if stat.S_ISDIR(info.st_mode):
                        # The same test as the script's search: a folder is listed when it may be read and entered.
                        if os.access(path, os.R_OK | os.X_OK):
                            folders.append(name)
                        else:
                            unreadable.write(name + b"\0")
                        continue
                    if stat.S_ISREG(info.st_mode) and not os.access(path, os.R_OK):
                        unreadable.write(name + b"\0")
                        continue
                    text = content(path) if stat.S_ISREG(info.st_mode) else described(path, info)
                except FileNotFoundError:
                    continue  # gone since its folder was listed
                except PermissionError:
                    unreadable.write(name + b"\0")
                    continue
                if text is not None:
                    out.write(name + b"\0" + text + b"\0")


main()
