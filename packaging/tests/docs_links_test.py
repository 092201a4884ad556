#!/usr/bin/python3
"""docs_links_test.py SOURCE_DIR: every relative link of the README and of the
pages in docs/ leads to a file of the repository, and a link to a heading
(`page.md#heading`) to a heading that page has."""
import glob
import os
import re
import sys
import unittest

SOURCE_DIR = sys.argv[1]
LINK = re.compile(r"\]\(([^)\s]+)\)")
FENCE = re.compile(r"^```.*?^```", re.MULTILINE | re.DOTALL)


def documents():
    return [os.path.join(SOURCE_DIR, "README.md")] + sorted(
        glob.glob(os.path.join(SOURCE_DIR, "docs", "*.md")))


def anchor(heading):
    """The anchor a Markdown renderer gives a heading, as GitHub makes it."""
    text = re.sub(r"[^\w\- ]", "", heading.strip().lower())
    return text.replace(" ", "-")


def anchors(path):
    with open(path, encoding="utf-8") as file:
        text = FENCE.sub("", file.read())
    return {anchor(m.group(1)) for m in re.finditer(r"^#+ (.+)$", text, re.MULTILINE)}


def relative_links(path):
    with open(path, encoding="utf-8") as file:
        text = FENCE.sub("", file.read())
    return [link for link in LINK.findall(text) if not re.match(r"[a-z]+:", link)]


class DocumentLinksTest(unittest.TestCase):
    def test_the_documents_are_there(self):
        self.assertTrue(os.path.isfile(documents()[0]))
        self.assertGreater(len(documents()), 1)
        self.assertTrue(relative_links(documents()[0]))

    def test_every_relative_link_leads_to_a_file_and_heading(self):
        for document in documents():
            for link in relative_links(document):
                with self.subTest(document=os.path.relpath(document, SOURCE_DIR), link=link):
                    target, _, heading = link.partition("#")
                    path = os.path.normpath(os.path.join(os.path.dirname(document), target)) \
                        if target else document
                    self.assertTrue(os.path.exists(path), f"no such file: {path}")
                    if heading:
                        self.assertIn(heading, anchors(path))


class AnchorTest(unittest.TestCase):
    def test_anchors_as_a_renderer_makes_them(self):
        for heading, expected in (("In QEMU and Bochs", "in-qemu-and-bochs"),
                                  ("Tests and benchmarks", "tests-and-benchmarks"),
                                  ("The `--frames` folder", "the---frames-folder")):
            with self.subTest(heading=heading):
                self.assertEqual(anchor(heading), expected)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
