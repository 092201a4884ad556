#!/usr/bin/python3
"""docs_in_step_test.py PROGRAM MAN_PAGE COMPLETION RUNNING_PAGE: the man page,
the bash completion and the options table of the page on running the program
name exactly the options that the program's --help lists, and the man page and
completion the same key names, each of which the program takes."""
import re
import subprocess
import sys
import unittest

PROGRAM, MAN_PAGE, COMPLETION, RUNNING_PAGE = sys.argv[1:5]


def help_options():
    """The long options of --help's option lines ("  -h,--help   Print ...")."""
    text = subprocess.run([PROGRAM, "--help"], check=True, capture_output=True, text=True).stdout
    return {m.group(1) for m in re.finditer(r"^\s+(?:-\w,)?(--[\w-]+)", text, re.MULTILINE)}


def man_source():
    with open(MAN_PAGE, encoding="utf-8") as page:
        return page.read()


def man_section(name):
    source = man_source()
    start = source.index(f".SH {name}\n")
    end = source.find("\n.SH ", start + 1)
    return source[start:end if end >= 0 else len(source)]


def unescaped(roff):
    return roff.replace("\\-", "-").replace("\\(en", "\u2013")


def man_options(text):
    return set(re.findall(r"--[a-z][a-z-]*", unescaped(text)))


def man_option_entries():
    """The options that the OPTIONS section describes: those on each .TP's tag line."""
    lines = man_section("OPTIONS").splitlines()
    tags = [lines[i + 1] for i, line in enumerate(lines[:-1]) if line == ".TP"]
    return man_options("\n".join(tags))


def expand(first, last):
    """"a".."z", "0".."9" or "f1".."f12"."""
    if first.startswith("f") and len(first) > 1:
        return [f"f{n}" for n in range(int(first[1:]), int(last[1:]) + 1)]
    return [chr(c) for c in range(ord(first), ord(last) + 1)]


def man_key_names():
    """The key names of KEY NAMES, up to the modifiers, with ranges expanded."""
    text = man_section("KEY NAMES")
    names = []
    for line in text[: text.index("after any of the modifiers")].splitlines():
        words = unescaped(line).split()
        if not words or words[0] != ".BR":
            continue
        if len(words) > 2 and words[2] == "\u2013":
            names += expand(words[1], words[3])
        else:
            names.append(words[1])
    return names


def help_key_names():
    """The key names that --help's --key line lists, with ranges expanded."""
    text = " ".join(subprocess.run([PROGRAM, "--help"], check=True, capture_output=True,
                                   text=True).stdout.split())
    listed = text[text.index("KEY: ") + len("KEY: ") : text.index(", with optional")]
    names = []
    for item in listed.split(", "):
        first, dash, last = item.partition("-")
        names += expand(first, last) if dash else [item]
    return names


def help_window_keys():
    """The keys that --help says the window keeps, before what it says of the terminal."""
    text = subprocess.run([PROGRAM, "--help"], check=True, capture_output=True, text=True).stdout
    window = text[text.index("In the window") : text.index("In the terminal")]
    return set(re.findall(r"\b(?:Ctrl|Alt|Shift)\+\w+", window))


def man_window_keys():
    """The keys of the WINDOW section's entries."""
    return set(re.findall(r"^\.B ((?:Ctrl|Alt|Shift)\+\w+)$", man_section("WINDOW"), re.MULTILINE))


def man_modifiers():
    text = man_section("KEY NAMES")
    text = text[text.index("after any of the modifiers") :]
    return re.findall(r"^\.BR? (\w+\+)(?:\s|$)", text, re.MULTILINE)


def running_page_options():
    """The options of the running page's table, one row each ("| `--key WHEN:KEY` |")."""
    with open(RUNNING_PAGE, encoding="utf-8") as page:
        return set(re.findall(r"^\| `(--[\w-]+)", page.read(), re.MULTILINE))


def completion_array(name):
    script = f'source "$1"; printf "%s\\n" "${{_kobaltmuehle95_{name}[@]}}"'
    output = subprocess.run(["bash", "-c", script, "bash", COMPLETION], check=True,
                            capture_output=True, text=True).stdout
    return output.split()


def run_with_key(name):
    return subprocess.run([PROGRAM, "--headless", "--key", f"1s:{name}", "--time-limit", "10s"],
                          capture_output=True, text=True)


class DocumentationInStepTest(unittest.TestCase):
    def test_man_page_describes_exactly_the_options_of_help(self):
        self.assertEqual(man_option_entries(), help_options())

    def test_man_page_mentions_no_option_that_help_lacks(self):
        self.assertLessEqual(man_options(man_source()), help_options())

    def test_completion_offers_exactly_the_options_of_help(self):
        self.assertEqual(set(completion_array("options")), help_options())

    def test_running_page_describes_every_option_of_help(self):
        self.assertEqual(running_page_options() | {"--help", "--version"}, help_options())

    def test_man_page_and_completion_name_the_same_keys(self):
        self.assertEqual(man_key_names(), completion_array("keys"))
        self.assertEqual(man_modifiers(), completion_array("modifiers"))

    def test_help_names_the_same_keys_as_the_man_page(self):
        self.assertEqual(sorted(help_key_names()), sorted(man_key_names()))

    def test_help_names_the_window_keys_of_the_man_page(self):
        self.assertEqual(help_window_keys(), man_window_keys())
        self.assertTrue(man_window_keys())

    def test_program_takes_every_key_name_and_modifier(self):
        for name in completion_array("keys"):
            with self.subTest(key=name):
                self.assertEqual(run_with_key(name).returncode, 0)
        for modifier in completion_array("modifiers"):
            with self.subTest(modifier=modifier):
                self.assertEqual(run_with_key(modifier + "f1").returncode, 0)
        self.assertEqual(run_with_key("ctrl+break").returncode, 255)

    def test_program_refuses_a_name_not_in_the_lists(self):
        result = run_with_key("hyper")
        self.assertEqual(result.returncode, 2)
        self.assertIn('unknown key "hyper"', result.stderr)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
