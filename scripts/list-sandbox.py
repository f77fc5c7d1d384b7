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

The walk goes by descriptor: each folder is opened below its parent's
descriptor without following a link, and its entries are looked at and
opened by their names in it, so that an entry swapped for a link while the
listing runs is never listed or read through, and no path grows too long.
An entry that cannot be looked at (it changes kind between two looks, a
folder cannot be opened) is named in the second file as well, and the
listing goes on.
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


def described(folder, base, info):
    """The text of an entry that is not a regular file (or no longer one)."""
    if stat.S_ISLNK(info.st_mode):
        return b"link to " + os.readlink(base, dir_fd=folder)
    return KINDS.get(stat.S_IFMT(info.st_mode), b"entry of kind %o" % stat.S_IFMT(info.st_mode))


def content(folder, base):
    """The text of a regular file as it is read; None when it is gone."""
    try:
        file = os.open(base, os.O_RDONLY | os.O_NONBLOCK | os.O_NOFOLLOW | os.O_NOCTTY, dir_fd=folder)
    except FileNotFoundError:
        return None
    except OSError:
        # Not a file to open any more (a link now, a socket): as it is now.
        return described(folder, base, os.lstat(base, dir_fd=folder))
    try:
        info = os.fstat(file)
        if not stat.S_ISREG(info.st_mode):
            return described(folder, base, info)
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


def opened(folder, base, follow):
    """The folder named, open, and its names; PermissionError when this user may not list it.

    Opened below its parent's descriptor without following a link, so that a folder swapped for a link since it
    was looked at is not listed through."""
    file = os.open(base, os.O_RDONLY | os.O_DIRECTORY | (0 if follow else os.O_NOFOLLOW), dir_fd=folder)
    try:
        # The same test as the script's search: a folder is listed when it may be read and entered.
        if not os.access(b".", os.R_OK | os.X_OK, dir_fd=file):
            raise PermissionError(base)
        with os.scandir(file) as entries:
            return file, [os.fsencode(entry.name) for entry in entries]
    except BaseException:
        os.close(file)
        raise


def main():
    out = sys.stdout.buffer
    with open(sys.argv[2], "wb") as unreadable:
        # Each folder being listed: its name, its descriptor and the names still to look at. A folder's
        # descriptor stays open until its names are done, so that nothing below it is found by a path.
        folders = []
        try:
            folders.append((b"", *opened(None, os.fsencode(sys.argv[1]), True)))
        except FileNotFoundError:
            pass
        except OSError:
            unreadable.write(b".\0")
        while folders:
            folder, fd, names = folders[-1]
            if not names:
                os.close(fd)
                folders.pop()
                continue
            base = names.pop()
            name = folder + b"/" + base if folder else base
            # Whatever goes wrong with one entry (it changes kind between two looks, a descriptor too many)
            # is that entry's: it is named as not read and the listing goes on.
            try:
                info = os.lstat(base, dir_fd=fd)
                if stat.S_ISDIR(info.st_mode):
                    folders.append((name, *opened(fd, base, False)))
                    continue
                if stat.S_ISREG(info.st_mode) and not os.access(base, os.R_OK, dir_fd=fd, follow_symlinks=False):
                    unreadable.write(name + b"\0")
                    continue
                text = content(fd, base) if stat.S_ISREG(info.st_mode) else described(fd, base, info)
            except FileNotFoundError:
                continue  # gone since its folder was listed
            except OSError:
                unreadable.write(name + b"\0")
                continue
            if text is not None:
                out.write(name + b"\0" + text + b"\0")


main()
