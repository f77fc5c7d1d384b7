#!/usr/bin/env python3
"""Judges for scripts/run-installer.sh who could have written a sandbox
root and the installation it runs, and reads the sample's uninstall entry.

    python3 scripts/sandbox-owners.py root <folder>
    python3 scripts/sandbox-owners.py installation <sandbox root> <install|update|uninstall>

Both take physical paths. Standard output gets a verdict and its fields, NUL
after each, which the script turns into its messages:

    root:          taken
                   refused <written> <why> <sandbox root above>
    installation:  found <program folder>
                   none <folder not searched, relative to the root>
                   written <program folder> <written> <why>
                   store-written <store> <written> <why>
                   store-damaged <store> <reason>

A field with nothing to say is empty ("refused" for a folder that holds no
var/lib/Tarnwick names nothing written).

Only the runner (the effective user) and root are trusted. Another user
could have written an entry that belongs to such a user, that is a link, that
others may write, or that a group may write which is not the runner's and
root's alone: a group counts as theirs only where the system knows it and it
has members, every one of them the runner or root (members are the users
whose primary group it is and the names it lists; a listed name the system
does not know counts as another user), as the product judges groups. An
access list counts its named users and groups likewise; its mask (the mode's
group bits) decides whether any of them, and the owning group, may write. A
sticky folder above the sandbox root (such as /tmp) counts its write by
others as none, since only an entry's owner may then rename or remove it.

Every path is walked from / by descriptor, each entry opened below its
folder without following a link, so that an entry swapped for a link between
the judgement and the next step is judged as that link.
"""
import errno
import grp
import os
import pwd
import stat
import struct
import sys
import xml.etree.ElementTree as ElementTree

TRUSTED = {os.geteuid(), 0}
MACHINE = ("var", "lib", "Tarnwick")
ENTRY = ("software", "microsoft", "windows", "currentversion", "uninstall", "tarnwick sample")
# Where the sample installs below its sandbox root: an uninstallation ended
# after it removed its entry is found there.
SAMPLE_FOLDER = ("opt", "Tarnwick Sample")

# The kernel's access list as the extended attribute keeps it: a version,
# then (tag, permissions, id) per entry.
ACL_USER, ACL_GROUP_OBJ, ACL_GROUP, ACL_MASK = 0x02, 0x04, 0x08, 0x10
ACL_WRITE = 0x02


class Damaged(Exception):
    """The machine store cannot be read; the text says why."""


def user_name(uid):
    try:
        return pwd.getpwuid(uid).pw_name
    except KeyError:
        return str(uid)


_groups = {}


def group_judged(gid):
    """How the group stands to the runner and root: None where it is theirs alone, else a text
    saying who it holds after its name."""
    if gid not in _groups:
        try:
            group = grp.getgrgid(gid)
        except KeyError:
            _groups[gid] = "%d, which the system does not know," % gid
            return _groups[gid]
        members = [user.pw_uid for user in pwd.getpwall() if user.pw_gid == gid]
        for name in group.gr_mem:
            try:
                members.append(pwd.getpwnam(name).pw_uid)
            except KeyError:
                members.append(None)
        if not members:
            _groups[gid] = "%s, which holds no user," % group.gr_name
        elif all(member in TRUSTED for member in members):
            _groups[gid] = None
        else:
            _groups[gid] = "%s, which holds other users," % group.gr_name
    return _groups[gid]


def access_list(fd):
    """The entry's access list as (tag, permissions, id) entries; empty where it has none; None where
    it cannot be read."""
    try:
        # An entry opened for its path only is read through /proc, as the product reads it.
        data = os.getxattr("/proc/self/fd/%d" % fd, "system.posix_acl_access")
    except OSError as error:
        return [] if error.errno in (errno.ENODATA, errno.ENOTSUP, errno.EOPNOTSUPP) else None
    if len(data) < 4 or (len(data) - 4) % 8:
        return None
    return [struct.unpack_from("<HHI", data, at) for at in range(4, len(data), 8)]


def written_by_another(fd, info, sticky):
    """Why another user than the runner and root could have written the entry open (for its path
    only) as fd; None where none could."""
    mode = "mode %o" % stat.S_IMODE(info.st_mode)
    if info.st_uid not in TRUSTED:
        return "it belongs to %s" % user_name(info.st_uid)
    if stat.S_ISLNK(info.st_mode):
        return "it is a link"
    if sticky and info.st_mode & stat.S_ISVTX:
        return None
    if info.st_mode & stat.S_IWOTH:
        return "others may write it (%s)" % mode
    entries = access_list(fd)
    if entries is None:
        return "its access list cannot be read (%s)" % mode
    if entries and any(tag == ACL_MASK for tag, _, _ in entries):
        if not info.st_mode & stat.S_IWGRP:
            return None  # the mask lets no named entry nor the group write
        for tag, permissions, id in entries:
            if not permissions & ACL_WRITE:
                continue
            if tag == ACL_USER and id not in TRUSTED:
                return "its access list lets the user %s write it (%s, with an access list)" % (user_name(id), mode)
            if tag == ACL_GROUP and group_judged(id):
                return "its access list lets the group %s write it (%s, with an access list)" % (group_judged(id), mode)
            if tag == ACL_GROUP_OBJ and group_judged(info.st_gid):
                return "its group %s may write it (%s)" % (group_judged(info.st_gid), mode)
        return None
    if info.st_mode & stat.S_IWGRP and group_judged(info.st_gid):
        return "its group %s may write it (%s)" % (group_judged(info.st_gid), mode)
    return None


def parts(path):
    return [part for part in path.split("/") if part]


class Walk:
    """A physical path walked from / by descriptor, each entry judged as it is opened. Components
    down to "sticky_to" (the folder above a sandbox root) count a sticky folder's write as none."""

    def __init__(self, sticky_to):
        self.sticky = len(parts(sticky_to)) if sticky_to is not None else -1
        self.fds = []

    def __enter__(self):
        return self

    def __exit__(self, *_):
        for fd in self.fds:
            os.close(fd)

    def open(self, path):
        """Walks the path: (its descriptor, the first entry another user could have written and why,
        or None). Raises FileNotFoundError or NotADirectoryError where the path leads nowhere, and
        PermissionError (with the folder that cannot be searched as its filename) where it cannot
        be walked."""
        fd = os.open("/", os.O_PATH | os.O_DIRECTORY | os.O_CLOEXEC)
        self.fds.append(fd)
        why = written_by_another(fd, os.fstat(fd), self.sticky >= 0)
        if why:
            return fd, ("/", why)
        walked = ""
        for depth, part in enumerate(parts(path), 1):
            info = os.fstat(fd)
            if not stat.S_ISDIR(info.st_mode):
                raise NotADirectoryError(walked)
            try:
                fd = os.open(part, os.O_PATH | os.O_NOFOLLOW | os.O_CLOEXEC, dir_fd=fd)
            except PermissionError:
                raise PermissionError(errno.EACCES, "not searchable", walked or "/")
            self.fds.append(fd)
            walked += "/" + part
            why = written_by_another(fd, os.fstat(fd), depth <= self.sticky)
            if why:
                return fd, (walked, why)
        return fd, None


def below(path, root):
    return path.startswith(root.rstrip("/") + "/")


def judged_root(folder):
    """The root verdict's fields after the verdict: (written, why), both empty for a folder that
    is no sandbox root at all; None where it is one."""
    if os.path.samefile(folder, "/") or not os.path.isdir(os.path.join(folder, *MACHINE)):
        return "", ""
    with Walk(os.path.dirname(folder)) as walk:
        try:
            _, written = walk.open(os.path.join(folder, *MACHINE))
        except OSError:
            return "", ""
    return written


def root(folder):
    written = judged_root(folder)
    if written is None:
        return ["taken"]
    above = folder
    while above != "/":
        above = os.path.dirname(above)
        if judged_root(above) is None:
            return ["refused", *written, above]
    return ["refused", *written, ""]


def key_named(key, name):
    return next((k for k in key.findall("Key") if k.get("Name", "").lower() == name), None)


def read_location(walk, store):
    """The folder that the sample's uninstall entry names in the store (a path walked and judged
    first); None where there is no entry. Raises Damaged, or returns ("written", why)."""
    try:
        fd, written = walk.open(store)
    except FileNotFoundError:
        return None, None
    except OSError as error:
        raise Damaged(error.strerror.lower() if error.strerror else str(error))
    if written:
        return None, written
    info = os.fstat(fd)
    if not stat.S_ISREG(info.st_mode):
        raise Damaged("it is no file")
    try:
        file = os.open("/proc/self/fd/%d" % fd, os.O_RDONLY | os.O_NONBLOCK | os.O_CLOEXEC)
        with os.fdopen(file, "rb") as opened:
            key = ElementTree.fromstring(opened.read())
    except OSError as error:
        raise Damaged(error.strerror.lower() if error.strerror else str(error))
    except ElementTree.ParseError as error:
        raise Damaged("it is no XML (%s)" % error)
    for name in ENTRY:
        key = key_named(key, name)
        if key is None:
            return None, None
    for value in key.findall("Value"):
        if value.get("Name", "").lower() == "installlocation":
            try:
                data = bytes.fromhex(value.get("Data", ""))
            except ValueError:
                raise Damaged("the location of the sample's uninstall entry is not hexadecimal")
            return data.decode("utf-16-le", "replace").split("\0")[0], None
    return None, None


def installation(folder, command):
    store = os.path.join(folder, *MACHINE, "Registry.xml")
    with Walk(os.path.dirname(folder)) as walk:
        try:
            location, written = read_location(walk, store)
        except Damaged as error:
            return ["store-damaged", store, str(error)]
    if written:
        return ["store-written", store, *written]
    if location is None:
        if command != "uninstall":
            return ["none", ""]
        # No entry: an uninstallation ended after it removed the entry and before the
        # folder's "setup.state" is completed in the sample's own folder.
        location = os.path.join(folder, *SAMPLE_FOLDER)
    location = os.path.normpath(location) if location.startswith("/") else ""
    if not below(location, folder):
        return ["none", ""]
    with Walk(os.path.dirname(folder)) as walk:
        try:
            fd, written = walk.open(location)
            if written:
                return ["written", location, *written]
            if not stat.S_ISDIR(os.fstat(fd).st_mode):
                return ["none", ""]
            state = os.lstat("setup.state", dir_fd=fd)
            if not stat.S_ISREG(state.st_mode):
                return ["none", ""]
            _, written = walk.open(os.path.join(location, "setup.exe"))
        except PermissionError as error:
            searched = error.filename
            return ["none", os.path.relpath(searched, folder) if below(searched, folder) else ""]
        except OSError:
            return ["none", ""]
    if written:
        return ["written", location, *written]
    return ["found", location]


def main():
    fields = root(sys.argv[2]) if sys.argv[1] == "root" else installation(sys.argv[2], sys.argv[3])
    out = sys.stdout.buffer
    for field in fields:
        out.write(os.fsencode(field) + b"\0")


main()
