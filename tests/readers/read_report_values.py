#!/usr/bin/env python3
"""Reads the Value texts of report files as a parser no one here wrote reads
them (Python's ElementTree, over expat), and prints them.

    read_report_values.py CODEC:PATH ...

For each file one line: how it was read, then for each Value element its
text as UTF-8 and in CODEC (the report's own set), both in hex and
parted by '/', '-' for a text CODEC cannot hold. How it was read is "read"; "replaced" when the parser
refuses the bytes but reads them decoded from CODEC with every byte that is no
character in it taken as U+FFFD (the Unicode replacement); "refused" when it
refuses them either way. UTF-16 (after its mark) is decoded by Python's codec.
"""
import sys
import xml.etree.ElementTree as ElementTree


def values(document):
    return [element.text or "" for element in document.iter("Value")]


def read(codec, path):
    with open(path, "rb") as file:
        data = file.read()
    if data[:2] in (b"\xff\xfe", b"\xfe\xff"):
        # UTF-16 through Python's codec: expat takes a lone high surrogate
        # and the unit after it for one character.
        try:
            data = data.decode("utf-16")
        except UnicodeDecodeError:
            return "refused", []
    try:
        return "read", values(ElementTree.fromstring(data))
    except ElementTree.ParseError:
        pass
    try:
        return "replaced", values(ElementTree.fromstring(data.decode(codec, errors="replace")))
    except (ElementTree.ParseError, LookupError):
        return "refused", []


def in_codec(text, codec):
    try:
        return text.encode(codec).hex()
    except UnicodeEncodeError:
        return "-"


def main():
    for argument in sys.argv[1:]:
        codec, path = argument.split(":", 1)
        how, texts = read(codec, path)
        fields = [how] + [text.encode("utf-8").hex() + "/" + in_codec(text, codec) for text in texts]
        print(" ".join(fields))


if __name__ == "__main__":
    main()
