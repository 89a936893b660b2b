#!/usr/bin/env python3
"""Reads a price file back as a receiving side would, and prints what it reads.

    read_price_file.py text|csv ENCODING PATH   Python's csv module (newline='')
    read_price_file.py text|csv ENCODING PATH --splitlines
                                                the csv module over str.splitlines(),
                                                as a reader that splits lines first
    read_price_file.py xml PATH                 Python's ElementTree

Prints, in UTF-8, the fields of each record (text, csv) or the itemcode,
ordercode and amount of each Item (xml), fields ended by 0x1F and records by
0x1E. A CSV item code written as ="..." is read as a spreadsheet reads that
formula. Exits 1 when the file cannot be read at all."""
import csv
import re
import sys
import xml.etree.ElementTree as ElementTree


def formula_text(field):
    match = re.fullmatch(r'="((?:[^"]|"")*)"', field, re.S)
    return match.group(1).replace('""', '"') if match else "(no formula)"


def read_lines(form, encoding, path, split_lines):
    with open(path, encoding=encoding, errors="replace", newline="") as file:
        records = list(csv.reader(file.read().splitlines() if split_lines else file))
    if form == "csv":
        records = [r[:5] + [formula_text(r[5])] + r[6:] if len(r) > 5 else r for r in records]
    return records


def read_document(path):
    records = []
    for item in ElementTree.parse(path).getroot().iter("Item"):
        cost = item.find("Costs/Cost")
        records.append([item.get("itemcode"), cost.get("ordercode"), cost.get("amount")])
    return records


def main(argv):
    try:
        records = read_document(argv[2]) if argv[1] == "xml" else read_lines(argv[1], argv[2], argv[3], "--splitlines" in argv[4:])
    except (ElementTree.ParseError, csv.Error, OSError) as error:
        print(error, file=sys.stderr)
        return 1
    text = "".join("".join(field + "\x1f" for field in record) + "\x1e" for record in records)
    sys.stdout.buffer.write(text.encode("utf-8", "surrogateescape"))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
