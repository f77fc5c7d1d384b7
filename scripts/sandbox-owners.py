#!/usr/bin/env python3
"""Judges for scripts/run-installer.sh who could have written a sandbox
root and the installation it runs, and reads the sample's uninstall entry.

    python3 scripts/sandbox-owners.py root <folder>
    python3 scripts/sandbox-owners.py installation <sandbox root> <install|update|uninstall>

Both take physical paths, read and compared as bytes, as the product compares
names. Standard output gets a verdict and its fields, NUL after each, which
the script turns into its messages:

    root:          taken
                   refused <written> <why> <name> <remedy> <sandbox root above>
    installation:  found <program folder>
                   none <folder not searched, relative to the root>
                   written <program folder> <written> <why> <name> <remedy>
                   linked <link> <entry|sample>
                   store-written <store> <written> <why> <name> <remedy>
                   store-damaged <store> <reason>

A field with nothing to say is empty ("refused" for a folder that holds no
var/lib/Tarnwick names nothing written). <why> says why another user could
have written the entry <written>, with "{}" where the user's or group's
<name> goes, which the script quotes as it quotes paths. <remedy> says what
the runner can do: "owner" (run the command as the user who owns the entry),
or, for an entry of the runner's own, what to take away from it: "others"
(others' write), "group" (the group's write), "list" (the access list's entry
of <name>), "unreadable" (the access list that cannot be read); "link" where
the entry is a link of the runner's or root's, which is not followed (<why>
empty). "linked" is such a link on the way to the installation that the
sample's uninstall entry names ("entry"), or to the sample's program folder
that "uninstall" takes without an entry ("sample").

Only the runner (the effective user) and root are trusted. Another user
could have written an entry that belongs to another user, that others may
write, or that a group may write which is not the runner's and root's alone:
a group counts as theirs only where the system knows it and it has members,
every one of them the runner or root (members are the users whose primary
group it is and the names that every entry with its id lists, a group id
having several entries where one was made with "groupadd -o"; a listed name
the system does not know counts as another user), as the product judges
groups. Where /etc/nsswitch.conf, read as the C library reads it, names a
source of users or groups that does not list every entry in a walk (on the
passwd, group or initgroups line any but files, db and systemd, such as sss
or ldap; compat also where passwd_compat or group_compat, nis unless named,
names another for the "+" entries; a line that names no source), who has a
group as primary group is unknown but for the users that the walk lists: a
group counts as theirs only where it is root's or the runner's own private
group, named as that user, that user's primary group, listing no one else.
Where the passwd or group line names no source, the C library cannot look
anything up there (it ends the process on any look-up), so that database is
never asked, and no group counts as theirs. An access list
counts its named users and groups likewise; its mask (the mode's group bits)
decides whether any of them, and the owning group, may write. A sticky folder
above the sandbox root (such as /tmp) counts its write by others as none,
since only an entry's owner may then rename or remove it. A link is never
followed: one of the runner's or root's ends the walk as what it is.

Every path is walked from / by descriptor, each entry opened below its
folder without following a link, so that an entry swapped for a link between
the judgement and the next step is judged as that link.
"""
import errno
import grp
import os
import pwd
import re
import stat
import struct
import sys
import xml.etree.ElementTree as ElementTree

RUNNER = os.geteuid()
TRUSTED = {RUNNER, 0}
MACHINE = (b"var", b"lib", b"Tarnwick")
ENTRY = ("software", "microsoft", "windows", "currentversion", "uninstall", "tarnwick sample")
# Where the sample installs below its sandbox root: an uninstallation ended
# after it removed its entry is found there.
SAMPLE_FOLDER = (b"opt", b"Tarnwick Sample")
# The largest machine store read. The sample's installation writes one of a
# few KiB (its uninstall entry and the product's keys, each value in
# hexadecimal text), and nothing else writes the store of a sandbox root; the
# product would read one of up to 2 GiB. 4 MiB leaves room a thousandfold,
# and a larger file, such as a sparse one of gigabytes, is refused before
# anything of it is read into memory.
LARGEST_STORE = 4 << 20
# The name service's sources that list every user and group in a walk
# (pwd.getpwall(), grp.getgrall()); any other, such as a directory service
# (sss, ldap, winbind), may answer a look-up by name or id for an entry that
# no walk lists. compat lists those of the files and, for their "+" entries,
# those of a source of its own, which must be one of these.
WALKED_SOURCES = {b"files", b"db", b"systemd"}
NAME_SERVICES = "/etc/nsswitch.conf"
UNLISTED = "whose members the system cannot list"
# The blanks between the words of a line of the name service's configuration,
# as the C library takes them: C white space; a newline alone ends a line.
BLANKS = b" \t\r\v\f"

# The kernel's access list as the extended attribute keeps it: a version,
# then (tag, permissions, id) per entry.
ACL_USER, ACL_GROUP_OBJ, ACL_GROUP, ACL_MASK = 0x02, 0x04, 0x08, 0x10
ACL_WRITE = 0x02


class Damaged(Exception):
    """The machine store cannot be read; the text says why."""


def user_name(uid):
    if not name_services().users_looked_up:
        return str(uid)
    try:
        return pwd.getpwuid(uid).pw_name
    except KeyError:
        return str(uid)


def user_named(name):
    try:
        return pwd.getpwnam(name)
    except KeyError:
        return None


def name_service_lines(text):
    """The configuration's lines by database, read as the C library reads them: {name: [sources of
    each line]}, the sources None for a line with an action whose bracket is not closed, which the C
    library does not read as its words say. A line ends at a newline, and its words at a NUL byte;
    it is a comment only where its first word starts with "#" (a "#" later in a line is one more
    source); the database's name ends at a colon or a blank, and every blank and colon after it is
    skipped; the sources are the words after them, separated by blanks and by actions in brackets
    ("[NOTFOUND=return]"), and a line whose first word after the name is an action names none."""
    lines = {}
    for line in text.split(b"\n"):
        line = line.split(b"\0", 1)[0].lstrip(BLANKS)
        if not line or line.startswith(b"#"):
            continue
        name = re.match(rb"[^:\[ \t\r\v\f]*", line).group()
        rest = line[len(name):].lstrip(BLANKS + b":")
        sources = []
        while sources is not None:
            rest = rest.lstrip(BLANKS)
            if not rest:
                break
            if rest.startswith(b"[") and not sources:
                break
            if rest.startswith(b"["):
                close = rest.find(b"]")
                sources, rest = (sources, rest[close + 1:]) if close >= 0 else (None, b"")
            else:
                word = re.match(rb"[^\[ \t\r\v\f]*", rest).group()
                sources.append(word)
                rest = rest[len(word):]
        lines.setdefault(name, []).append(sources)
    return lines


class NameServices:
    """What the system's look-ups can tell of the user and group databases: whether a walk lists
    every entry, and whether users and groups can be looked up at all."""

    def __init__(self, walks_every_entry, users_looked_up=True, groups_looked_up=True):
        self.walks_every_entry = walks_every_entry
        self.users_looked_up = users_looked_up
        self.groups_looked_up = groups_looked_up


def read_name_services(text):
    """The configuration's text as the C library reads it. A walk lists every entry only where the
    passwd, group and initgroups lines (the groups of a login) name only sources that list every
    entry in a walk; a missing line means files (a missing initgroups line the group line's
    sources). compat counts only where its own source for the "+" entries of the files (nis, unless
    passwd_compat or group_compat names another) is one of them. A line that names no source counts
    as one that cannot be walked; where it is the passwd or group line, the C library cannot look
    anything up in that database."""
    lines = name_service_lines(text)

    def compat_walked(compat):
        named = lines.get(compat, [])
        return bool(named) and all(sources and set(sources) <= WALKED_SOURCES for sources in named)

    def walked(database, compat):
        for sources in lines.get(database, []):
            if not sources:
                return False
            if any(source not in WALKED_SOURCES and not (source == b"compat" and compat_walked(compat))
                   for source in sources):
                return False
        return True

    def names_sources(database):
        return all(sources != [] for sources in lines.get(database, []))

    return NameServices(walked(b"passwd", b"passwd_compat") and walked(b"group", b"group_compat")
                        and walked(b"initgroups", b"group_compat"),
                        names_sources(b"passwd"), names_sources(b"group"))


_name_services = []


def name_services():
    """The system's configuration (read once): a missing file names files alone, one that cannot be
    read counts as naming a source that cannot be walked."""
    if not _name_services:
        try:
            with open(NAME_SERVICES, "rb") as file:
                _name_services.append(read_name_services(file.read()))
        except FileNotFoundError:
            _name_services.append(NameServices(True))
        except OSError:
            _name_services.append(NameServices(False))
    return _name_services[0]


def group_entries(gid):
    """Every entry with the group id, the look-up's first: a walk finds the second entries that a
    look-up by id never reaches, the look-up an entry of a source that lists none in a walk."""
    walked = [group for group in grp.getgrall() if group.gr_gid == gid]
    try:
        by_id = grp.getgrgid(gid)
    except KeyError:
        return walked
    return [by_id] + [group for group in walked if (group.gr_name, group.gr_mem) != (by_id.gr_name, by_id.gr_mem)]


_groups = {}


def group_judged(gid):
    """How the group stands to the runner and root: None where it is theirs alone, else (its name,
    what it holds, said after its name)."""
    if gid not in _groups:
        _groups[gid] = judge_group(gid)
    return _groups[gid]


def judge_group(gid):
    services = name_services()
    if not services.groups_looked_up:
        return str(gid), UNLISTED
    entries = group_entries(gid)
    if not entries:
        return str(gid), "which the system does not know"
    if not services.users_looked_up:
        return entries[0].gr_name, UNLISTED
    listed = [name for group in entries for name in group.gr_mem]
    members = [user.pw_uid if user else None for user in map(user_named, listed)]
    # Where a source does not list its users in a walk, the walk still lists those of the others
    # (the files), whose primary groups count.
    members += [user.pw_uid for user in pwd.getpwall() if user.pw_gid == gid]
    unlisted = False
    if not services.walks_every_entry:
        # Who else has it as primary group is unknown, but for the user of a private group.
        names = {group.gr_name for group in entries}
        named = [user for user in map(user_named, names) if user and user.pw_gid == gid]
        members += [user.pw_uid for user in named]
        unlisted = not any(all(name == user.pw_name for name in listed) for user in named)
    if any(member not in TRUSTED for member in members):
        return entries[0].gr_name, "which holds other users"
    if unlisted:
        return entries[0].gr_name, UNLISTED
    if not members:
        return entries[0].gr_name, "which holds no user"
    return None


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
    only) as fd, as (why, name, remedy) of the verdicts; the same for a link of theirs, which is not
    followed; None where none could."""
    mode = "mode %o" % stat.S_IMODE(info.st_mode)
    if info.st_uid not in TRUSTED:
        return "it belongs to {}", user_name(info.st_uid), "owner"
    if stat.S_ISLNK(info.st_mode):
        return "", "", "link"
    if sticky and info.st_mode & stat.S_ISVTX:
        return None
    # Only the entry's owner may take a write away, and that may be the runner.
    def remedy(own):
        return own if info.st_uid == RUNNER else "owner"

    if info.st_mode & stat.S_IWOTH:
        return "others may write it (%s)" % mode, "", remedy("others")
    entries = access_list(fd)
    if entries is None:
        return "its access list cannot be read (%s)" % mode, "", remedy("unreadable")
    if entries and any(tag == ACL_MASK for tag, _, _ in entries):
        if not info.st_mode & stat.S_IWGRP:
            return None  # the mask lets no named entry nor the group write
        for tag, permissions, id in entries:
            if not permissions & ACL_WRITE:
                continue
            if tag == ACL_USER and id not in TRUSTED:
                why = "its access list lets the user {} write it (%s, with an access list)" % mode
                return why, user_name(id), remedy("list")
            if tag == ACL_GROUP and group_judged(id):
                name, holds = group_judged(id)
                why = "its access list lets the group {}, %s, write it (%s, with an access list)" % (holds, mode)
                return why, name, remedy("list")
            if tag == ACL_GROUP_OBJ and group_judged(info.st_gid):
                name, holds = group_judged(info.st_gid)
                return "its group {}, %s, may write it (%s)" % (holds, mode), name, remedy("group")
        return None
    if info.st_mode & stat.S_IWGRP and group_judged(info.st_gid):
        name, holds = group_judged(info.st_gid)
        return "its group {}, %s, may write it (%s)" % (holds, mode), name, remedy("group")
    return None


def parts(path):
    return [part for part in path.split(b"/") if part]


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
        """Walks the path: (its descriptor, the first entry another user could have written or that
        is a link, with why, the name for it and the remedy; or None). Raises FileNotFoundError or NotADirectoryError where the path leads nowhere, and
        PermissionError (with the folder that cannot be searched as its filename) where it cannot
        be walked."""
        fd = os.open(b"/", os.O_PATH | os.O_DIRECTORY | os.O_CLOEXEC)
        self.fds.append(fd)
        why = written_by_another(fd, os.fstat(fd), self.sticky >= 0)
        if why:
            return fd, (b"/", *why)
        walked = b""
        for depth, part in enumerate(parts(path), 1):
            info = os.fstat(fd)
            if not stat.S_ISDIR(info.st_mode):
                raise NotADirectoryError(walked)
            try:
                fd = os.open(part, os.O_PATH | os.O_NOFOLLOW | os.O_CLOEXEC, dir_fd=fd)
            except PermissionError:
                raise PermissionError(errno.EACCES, "not searchable", walked or b"/")
            self.fds.append(fd)
            walked += b"/" + part
            why = written_by_another(fd, os.fstat(fd), depth <= self.sticky)
            if why:
                return fd, (walked, *why)
        return fd, None


def below(path, root):
    return path.startswith(root.rstrip(b"/") + b"/")


def judged_root(folder):
    """The root verdict's fields after the verdict: (written, why, name, remedy), all empty for a
    folder that is no sandbox root at all; None where it is one."""
    nothing = ("", "", "", "")
    if os.path.samefile(folder, b"/") or not os.path.isdir(os.path.join(folder, *MACHINE)):
        return nothing
    with Walk(os.path.dirname(folder)) as walk:
        try:
            _, written = walk.open(os.path.join(folder, *MACHINE))
        except OSError:
            return nothing
    return written


def root(folder):
    written = judged_root(folder)
    if written is None:
        return ["taken"]
    above = folder
    while above != b"/":
        above = os.path.dirname(above)
        if judged_root(above) is None:
            return ["refused", *written, above]
    return ["refused", *written, ""]


def key_named(key, name):
    return next((k for k in key.findall("Key") if k.get("Name", "").lower() == name), None)


def read_location(walk, store):
    """The folder that the sample's uninstall entry names in the store (a path walked and judged
    first); None where there is no entry. Raises Damaged, or returns what another user could have
    written, as Walk.open gives it."""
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
    too_large = "it holds more than %d MiB, far more than the sample's installation writes" % (LARGEST_STORE >> 20)
    if info.st_size > LARGEST_STORE:
        raise Damaged(too_large)
    try:
        file = os.open("/proc/self/fd/%d" % fd, os.O_RDONLY | os.O_NONBLOCK | os.O_CLOEXEC)
        with os.fdopen(file, "rb") as opened:
            # The size may have grown since it was looked at.
            data = opened.read(LARGEST_STORE + 1)
        if len(data) > LARGEST_STORE:
            raise Damaged(too_large)
        key = ElementTree.fromstring(data)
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
            return product_path(data), None
    return None, None


def product_path(data):
    """The path that the store's UTF-16LE value stands for, as the product writes a name to the
    system: up to its first zero unit (an odd last byte is no unit), in UTF-8, where a character
    U+10FE80..U+10FEFF stands for the byte of its low 8 bits (a byte of a name that is not UTF-8)
    and half a surrogate pair is written as U+FFFD."""
    text = data[:len(data) & ~1].decode("utf-16-le", "surrogatepass").split("\0")[0]
    path = bytearray()
    for character in text:
        code = ord(character)
        if 0x10FE80 <= code <= 0x10FEFF:
            path.append(code & 0xFF)
        else:
            path += ("\ufffd" if 0xD800 <= code <= 0xDFFF else character).encode()
    return bytes(path)


def installation(folder, command):
    store = os.path.join(folder, *MACHINE, b"Registry.xml")
    with Walk(os.path.dirname(folder)) as walk:
        try:
            location, written = read_location(walk, store)
        except Damaged as error:
            return ["store-damaged", store, str(error)]
    if written:
        return ["store-written", store, *written]
    named = "entry"
    if location is None:
        if command != "uninstall":
            return ["none", ""]
        # No entry: an uninstallation ended after it removed the entry and before the
        # folder's "setup.state" is completed in the sample's own folder.
        location = os.path.join(folder, *SAMPLE_FOLDER)
        named = "sample"
    location = os.path.normpath(location) if location.startswith(b"/") else b""
    if not below(location, folder):
        return ["none", ""]
    with Walk(os.path.dirname(folder)) as walk:
        try:
            fd, written = walk.open(location)
            if written:
                return judged_installation(location, written, named)
            if not stat.S_ISDIR(os.fstat(fd).st_mode):
                return ["none", ""]
            state = os.lstat(b"setup.state", dir_fd=fd)
            if not stat.S_ISREG(state.st_mode):
                return ["none", ""]
            _, written = walk.open(os.path.join(location, b"setup.exe"))
        except PermissionError as error:
            searched = error.filename
            return ["none", os.path.relpath(searched, folder) if below(searched, folder) else b""]
        except OSError:
            return ["none", ""]
    if written:
        return judged_installation(location, written, named)
    return ["found", location]


def judged_installation(location, written, named):
    """The verdict on the installation at the location where the walk to it or its "setup.exe"
    found what another user could have written, or a link (whose verdict says what the location
    is: the one that the entry names, or the sample's program folder)."""
    entry, _, _, remedy = written
    if remedy == "link":
        return ["linked", entry, named]
    return ["written", location, *written]


def main():
    folder = os.fsencode(sys.argv[2])
    fields = root(folder) if sys.argv[1] == "root" else installation(folder, sys.argv[3])
    out = sys.stdout.buffer
    for field in fields:
        out.write(os.fsencode(field) + b"\0")


if __name__ == "__main__":
    main()
