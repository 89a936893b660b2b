#!/usr/bin/env python3
"""Writes a made-up price report export in the formatted-report XML shape.

The file has the nesting the converter walks: a FormattedReport root, six levels
of FormattedAreaPair (Report, four Group levels, Details), and in every Details
pair one FormattedArea > FormattedSections > FormattedSection >
FormattedReportObjects holding the eight report objects of one item. Group
pairs carry Header and Footer areas with their own report objects, as real
exports do; those are never read by the converter. One element per line, two
blanks of indentation per level, LF line ends.

The item code object comes last in each item, so every item yields exactly one
row. The output is a pure function of the seed and the target size (or the
item count, for the small examples a reader can follow line by line).

Prints one JSON line on stdout: {"path", "bytes", "items", "seed"}.
"""

import argparse
import json
import random
import sys

# Group levels under the Report pair: (group field, header label, pairs per parent).
# Level 1 repeats until the target size is reached.
GROUP_LEVELS = [
    ("{ar_price.cusnum}", "Customer", None),
    ("{ar_price.zone}", "Zone", 5),
    ("{ar_price.catcod}", "Category", 4),
    ("{ar_price.subcat}", "Subcategory", 4),
]
DETAILS_PER_GROUP = (8, 40)

WORDS = [
    "CHICKEN", "WINGS", "BREAST", "THIGHS", "BEEF", "GROUND", "PATTY", "PORK", "LOIN", "BACON",
    "TURKEY", "HAM", "SLICED", "FROZEN", "FRESH", "BONELESS", "SKINLESS", "BREADED", "SPICY",
    "CHEESE", "CHEDDAR", "MOZZARELLA", "AMERICAN", "MILK", "BUTTER", "CREAM", "YOGURT", "EGGS",
    "POTATO", "FRIES", "ONION", "RINGS", "TOMATO", "LETTUCE", "ROMAINE", "CARROTS", "PEAS", "CORN",
    "RICE", "PASTA", "PENNE", "SPAGHETTI", "FLOUR", "SUGAR", "SALT", "PEPPER", "OIL", "CANOLA",
    "SAUCE", "MARINARA", "KETCHUP", "MUSTARD", "MAYO", "DRESSING", "RANCH", "BUN", "ROLL", "BREAD",
    "COFFEE", "TEA", "JUICE", "ORANGE", "APPLE", "GRAPE", "SODA", "WATER", "NAPKIN", "CUP", "LID",
]
BRANDS = ["KELLOGG&apos;S", "HORMEL", "TYSON", "KRAFT", "HEINZ", "SYSCO", "LAND O&apos;LAKES",
          "BEN &amp; JERRY&apos;S", "SIMPLOT", "MCCAIN", "HUNT&apos;S", "DEL MONTE"]
PACKS = ["4/5 LB", "6/#10", "12/32 OZ", "2/10 LB", "24 CT", "1/40 LB", "6/1 GAL", "500 CT", "10 LB"]
UNITS = ["CS", "EA", "LB", "BX", "CT", "GL", "DZ"]
CUSTOMERS = ["NORTHGATE DINER", "ST. MARY&apos;S HOSPITAL", "LAKESIDE SCHOOL DIST", "BRIDGE &amp; TUNNEL CAFE",
             "OLD MILL INN", "CEDAR RIDGE CARE CTR", "RIVERSIDE GRILL", "&quot;THE CORNER&quot; PUB"]
ZONES = ["ZONE 1 - NORTH", "ZONE 2 - EAST", "ZONE 3 - SOUTH", "ZONE 4 - WEST", "ZONE 5 - METRO"]
CATEGORIES = ["MEATS", "POULTRY", "DAIRY", "PRODUCE", "DRY GOODS", "FROZEN", "BEVERAGE", "DISPOSABLES"]


class Writer:
    """Buffers indented lines and counts the bytes written."""

    def __init__(self, stream):
        self.stream = stream
        self.depth = 0
        self.lines = []
        self.bytes = 0

    def line(self, text):
        s = "  " * self.depth + text + "\n"
        self.lines.append(s)
        self.bytes += len(s)  # ASCII only
        if len(self.lines) >= 4096:
            self.flush()

    def open(self, text):
        self.line(text)
        self.depth += 1

    def close(self, name):
        self.depth -= 1
        self.line("</%s>" % name)

    def flush(self):
        self.stream.write("".join(self.lines))
        self.lines.clear()


def field_object(w, object_name, value_type, field_name, formatted, value):
    w.open('<FormattedReportObject xsi:type="CTFormattedField" Type="%s" FieldName="%s">'
           % (value_type, field_name))
    w.line("<ObjectName>%s</ObjectName>" % object_name)
    w.line("<FormattedValue>%s</FormattedValue>" % formatted)
    w.line("<Value>%s</Value>" % value)
    w.close("FormattedReportObject")


def text_object(w, object_name, text):
    w.open('<FormattedReportObject xsi:type="CTFormattedText">')
    w.line("<ObjectName>%s</ObjectName>" % object_name)
    w.line("<TextValue>%s</TextValue>" % text)
    w.close("FormattedReportObject")


def open_objects(w, area_type, section_number):
    w.open('<FormattedArea Type="%s">' % area_type)
    w.open("<FormattedSections>")
    w.open('<FormattedSection SectionNumber="%d">' % section_number)
    w.open("<FormattedReportObjects>")


def close_objects(w):
    w.close("FormattedReportObjects")
    w.close("FormattedSection")
    w.close("FormattedSections")
    w.close("FormattedArea")


def group_area(w, rng, area_type, level, label, group_text, counter):
    open_objects(w, area_type, 0)
    if area_type == "Header":
        text_object(w, "Text%d" % (10 + level), label + ":")
        field_object(w, "GroupName%d" % level, "xsd:string", "GroupName (%s)" % GROUP_LEVELS[level - 1][0],
                     group_text, group_text)
    else:
        text_object(w, "Text%d" % (20 + level), "Items in " + label.lower() + ":")
        field_object(w, "Field%d" % (40 + level), "xsd:long", "{@count_%d}" % level,
                     "{:,}".format(counter), "%d.00" % counter)
    close_objects(w)


def item(w, rng, serial):
    """One Details pair: the eight objects of one item, the item code last."""
    item_code = "%d" % (10000 + serial * 7 + rng.randrange(7))
    order_code = "%06d" % rng.randrange(100000, 999999)
    amount = "%d.%02d" % (rng.randrange(0, 250), rng.randrange(100))
    unit_price = "%d.%02d" % (rng.randrange(0, 60), rng.randrange(100))
    unit = rng.choice(UNITS)
    words = rng.sample(WORDS, rng.randrange(2, 5))
    description = " ".join(words)
    roll = rng.random()
    if roll < 0.15:
        description = rng.choice(BRANDS) + " " + description
    elif roll < 0.25:
        description += " &quot;%s&quot;" % rng.choice(WORDS)
    elif roll < 0.30:
        description = description.replace(" ", " &amp; ", 1)
    description += " " + rng.choice(PACKS)
    customer_description = " ".join(words[:2])
    receiving_unit = "1" if rng.random() < 0.4 else ""

    w.open('<FormattedAreaPair Level="5" Type="Details">')
    open_objects(w, "Details", 1)
    field_object(w, "num11", "xsd:decimal", "{@num1}", amount, amount)
    field_object(w, "prdnum1", "xsd:string", "{@prdnum}", order_code, order_code)
    field_object(w, "prddsc1", "xsd:string", "{@prddsc}", description, description)
    field_object(w, "umcod1", "xsd:string", "{@umcod}", unit, unit)
    field_object(w, "prcbyum1", "xsd:currency", "{@prcbyum}", "$" + unit_price, unit_price)
    field_object(w, "CusDescUpper1", "xsd:string", "{@CusDescUpper}", customer_description,
                 customer_description)
    field_object(w, "Text3", "xsd:string", "{@rcvunit}", receiving_unit, receiving_unit)
    field_object(w, "cusprdnum1", "xsd:string", "{@cusprdnum}", item_code, item_code)
    w.close("FormattedReportObjects")
    w.close("FormattedSection")
    if rng.random() < 0.3:
        # A suppressed second details section, exported as an empty one.
        w.open('<FormattedSection SectionNumber="2">')
        w.open("<FormattedReportObjects>")
        w.close("FormattedReportObjects")
        w.close("FormattedSection")
    w.close("FormattedSections")
    w.close("FormattedArea")
    w.close("FormattedAreaPair")


def generate(stream, target_bytes, seed, max_items=None):
    rng = random.Random(seed)
    w = Writer(stream)
    w.line('<?xml version="1.0" encoding="UTF-8" ?>')
    w.open("<FormattedReport xmlns:xsi=\"http://www.w3.org/2000/10/XMLSchema-instance\">")
    w.open('<FormattedAreaPair Level="0" Type="Report">')
    open_objects(w, "Header", 0)
    text_object(w, "Text1", "Customer Price List")
    field_object(w, "Field1", "xsd:dateTime", "{@PrintDate}", "5/30/2014 6:02:11AM", "2014-05-30T06:02:11")
    close_objects(w)

    items = 0

    def done():
        return items >= max_items if max_items is not None else w.bytes >= target_bytes

    def group(level, index):
        nonlocal items
        field, label, _ = GROUP_LEVELS[level - 1]
        names = [CUSTOMERS, ZONES, CATEGORIES, None][level - 1]
        group_text = ("%s #%d" % (names[index % len(names)], index + 1)) if names else \
            "%s %d-%d" % (label.upper(), level, index + 1)
        w.open('<FormattedAreaPair Level="%d" Type="Group">' % level)
        group_area(w, rng, "Header", level, label, group_text, 0)
        before = items
        if level == len(GROUP_LEVELS):
            count = rng.randrange(*DETAILS_PER_GROUP)
            if max_items is not None:
                count = min(count, max_items - items)
            for _ in range(count):
                item(w, rng, items)
                items += 1
        else:
            for child in range(GROUP_LEVELS[level][2]):
                group(level + 1, child)
                if done():
                    break
        group_area(w, rng, "Footer", level, label, group_text, items - before)
        w.close("FormattedAreaPair")

    index = 0
    while not done():
        group(1, index)
        index += 1

    open_objects(w, "Footer", 0)
    text_object(w, "Text2", "Total items:")
    field_object(w, "Field2", "xsd:long", "{@count_all}", "{:,}".format(items), "%d.00" % items)
    close_objects(w)
    w.close("FormattedAreaPair")
    w.close("FormattedReport")
    w.flush()
    return w.bytes, items


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("output", help="file to write")
    parser.add_argument("--megabytes", type=float, default=50.0, help="approximate size (MB, 10^6 bytes)")
    parser.add_argument("--seed", type=int, default=2014)
    parser.add_argument("--items", type=int, help="exact number of items instead of a size")
    args = parser.parse_args()
    with open(args.output, "w", encoding="ascii", newline="\n") as stream:
        size, items = generate(stream, int(args.megabytes * 1e6), args.seed, args.items)
    json.dump({"path": args.output, "bytes": size, "items": items, "seed": args.seed}, sys.stdout)
    sys.stdout.write("\n")


if __name__ == "__main__":
    main()
