#!/usr/bin/env python3
"""The README's command-line examples, run as a reader would run them: its sample
game folder made by the generator with the README's options, then every
`$ fragora-stats ...` example of its command-line section, whose output must be the
README's. A line `...` in the
README's output stands for the lines left out between its first and last lines.

Usage: readme_examples_test.py <README.md> <generate_game_dir> <fragora-stats>
                               <SQLite ODBC driver>

The examples read the program's own database through the data source Fragora; here
that data source lives in a private ODBC configuration in a temporary folder.
"""
import os
import re
import shlex
import subprocess
import sys
import tempfile

README, GENERATOR, STATS, DRIVER = sys.argv[1:5]
SAMPLE = "/tmp/soldat"  # the README's sample folder, replaced by a temporary one


def examples(text):
    """(command, expected output lines) of every `$ fragora-stats` example."""
    found = []
    lines = text.split("\n")
    for i, line in enumerate(lines):
        if line.startswith("    $ fragora-stats"):
            output = []
            for following in lines[i + 1:]:
                if not following.startswith("    "):
                    break
                output.append(following[4:])
            found.append((line[6:], output))
    return found


def matches(expected, actual):
    if "..." not in expected:
        return expected == actual
    cut = expected.index("...")
    head, tail = expected[:cut], expected[cut + 1:]
    return (len(actual) > len(head) + len(tail) and actual[:len(head)] == head
            and actual[len(actual) - len(tail):] == tail)


def main():
    with open(README, encoding="utf-8") as file:
        text = file.read()
    generate = re.search(r"^    build/tools/generate_game_dir (.*)$", text, re.MULTILINE)
    if not generate:
        sys.exit("FAIL: the README has no generate_game_dir line")
    # The examples of the command line's own section; the server's run until stopped.
    section = re.search(r"^## On the command line.*?(?=^## )", text, re.MULTILINE | re.DOTALL)
    cases = examples(section.group(0) if section else "")
    if len(cases) < 3:
        sys.exit("FAIL: the README has %d fragora-stats examples" % len(cases))

    with tempfile.TemporaryDirectory() as work:
        sample = os.path.join(work, "soldat")
        program = os.path.join(work, "program")
        odbc = os.path.join(work, "odbc")
        os.mkdir(program)
        os.mkdir(odbc)
        with open(os.path.join(odbc, "odbcinst.ini"), "w") as file:
            file.write("[SQLite3]\nDriver=%s\n" % DRIVER)
        with open(os.path.join(odbc, "odbc.ini"), "w") as file:
            file.write("[Fragora]\nDriver=SQLite3\n")
        bin_dir = os.path.join(work, "bin")
        os.mkdir(bin_dir)
        os.symlink(STATS, os.path.join(bin_dir, "fragora-stats"))
        environment = dict(os.environ, FRAGORA_PROGRAM_DIR=program, ODBCSYSINI=odbc,
                           ODBCINI=os.path.join(odbc, "odbc.ini"),
                           PATH=bin_dir + os.pathsep + os.environ["PATH"])

        options = shlex.split(generate.group(1).replace(SAMPLE, sample))
        subprocess.run([GENERATOR] + options, check=True, stdout=subprocess.DEVNULL,
                       env=environment)
        subprocess.run([STATS, "init-db", "--database", os.path.join(program, "Fragora.MDB")],
                       check=True, stdout=subprocess.DEVNULL, env=environment)
        failures = 0
        for command, expected in cases:
            run = subprocess.run(["bash", "-c", command.replace(SAMPLE, sample)],
                                 capture_output=True, text=True, env=environment)
            actual = run.stdout.rstrip("\n").replace("\r", "").split("\n")
            if run.returncode != 0 or not matches(expected, actual):
                failures += 1
                print("FAIL: $ %s (status %d)\nREADME:\n%s\nnow:\n%s\n%s" % (
                    command, run.returncode, "\n".join(expected), "\n".join(actual), run.stderr))
        if failures:
            sys.exit(1)
    print("README examples: %d of %d as the README shows them" % (len(cases), len(cases)))


main()
