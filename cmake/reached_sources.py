#!/usr/bin/env python3
"""Prints the library sources that a program's own files reach, one per line.

    reached_sources.py BUILD-DIR --roots SOURCE... --library SOURCE...

BUILD-DIR is a finished build of the tree (its compile_commands.json names each file's object).
The roots are the program's own files; the library sources those of the static library it
links. A library file is reached when its object defines a symbol that the roots or a reached
file use and nothing reached so far defines: the linker's rule for taking a member out of a
static library, so the program links with exactly these files, whatever compiler and
instrumentation build them. Files compiled in a unity batch share its object, so they are
reached together. Fails (exit 1, the reason on stderr) when an object is missing.
"""
import argparse
import json
import os
import re
import shlex
import subprocess
import sys

# Global symbol kinds of nm -P that define a symbol (weak ones included: taking one too many
# files costs a compile, one too few a failed link).
DEFINING = set("ABCDGRSTVWiuvw")


def objects_by_source(build_dir):
    with open(os.path.join(build_dir, "compile_commands.json")) as listing:
        entries = json.load(listing)
    objects = {}
    for entry in entries:
        source = os.path.realpath(os.path.join(entry["directory"], entry["file"]))
        words = shlex.split(entry["command"]) if "command" in entry else entry.get("arguments", [])
        if "-o" in words[:-1]:
            output = os.path.join(entry["directory"], words[words.index("-o") + 1])
            for compiled in unity_members(source) or [source]:
                objects.setdefault(compiled, output)
    return objects


def unity_members(source):
    """The sources a CMake unity file includes; none for any other file."""
    if not re.search(r"/Unity/unity_\w+_cxx\.cxx$", source):
        return []
    with open(source) as unity:
        return [os.path.realpath(name) for name in re.findall(r'^#include "(.+)"$', unity.read(), re.M)]


def symbols(path):
    listing = subprocess.run(["nm", "-P", path], check=True, capture_output=True, text=True).stdout
    defined, used = set(), set()
    for line in listing.splitlines():
        fields = line.split()
        if len(fields) < 2:
            continue
        name, kind = fields[0], fields[1]
        if kind == "U":
            used.add(name)
        elif kind in DEFINING:
            defined.add(name)
    return defined, used


def object_of(objects, source):
    path = objects.get(os.path.realpath(source))
    if not path or not os.path.exists(path):
        sys.exit(f"reached_sources.py: no object of {source} in the build")
    return path


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build_dir")
    parser.add_argument("--roots", nargs="+", required=True)
    parser.add_argument("--library", nargs="+", required=True)
    args = parser.parse_args()
    objects = objects_by_source(args.build_dir)

    defined, used = set(), set()
    for root in args.roots:
        root_defined, root_used = symbols(object_of(objects, root))
        defined |= root_defined
        used |= root_used
    member_of = {source: object_of(objects, source) for source in args.library}
    members = {member: symbols(member) for member in set(member_of.values())}

    reached = set()
    while True:
        wanted = used - defined
        taken = [member for member, (member_defined, _) in members.items()
                 if member not in reached and member_defined & wanted]
        if not taken:
            break
        for member in taken:
            reached.add(member)
            defined |= members[member][0]
            used |= members[member][1]
    for source in args.library:
        if member_of[source] in reached:
            print(source)


if __name__ == "__main__":
    main()
