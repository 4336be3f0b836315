#!/usr/bin/env python3
"""An xmcd reader of the tests' own, written from the published rules of the format alone.

It reads one entry file and prints a JSON object:
  "values":   every key's value, its continuation lines joined and its escapes undone
  "problems": each way the file breaks a rule: a line longer than 256 bytes with its line end,
              a line not ended by CR LF, a backslash that begins no escape of the format, a
              key whose lines do not stand together

The rules: every line ends in CR LF and is at most 256 bytes long, the line end included; a
line beginning with "#" is a comment; any other line is KEY=VALUE; a value too long for one
line goes on in further lines of the same key, directly after it, joined with nothing between;
in a value, backslash n is a line feed, backslash t a tab and two backslashes one backslash.
The file is UTF-8 when all of it is valid UTF-8, else ISO-8859-1.
"""

import json
import sys

MAX_LINE = 256
ESCAPES = {"n": "\n", "t": "\t", "\\": "\\"}


def unescape(text, problems, key):
    out = []
    i = 0
    while i < len(text):
        c = text[i]
        if c == "\\":
            if i + 1 < len(text) and text[i + 1] in ESCAPES:
                out.append(ESCAPES[text[i + 1]])
                i += 2
                continue
            problems.append("%s: a backslash that begins no escape" % key)
        out.append(c)
        i += 1
    return "".join(out)


def read(data):
    problems = []
    try:
        text = data.decode("utf-8")
        encoding = "utf-8"
    except UnicodeDecodeError:
        text = data.decode("iso-8859-1")
        encoding = "iso-8859-1"

    raw_lines = data.split(b"\r\n")
    if raw_lines and raw_lines[-1] == b"":
        raw_lines.pop()
    else:
        problems.append("the last line has no CR LF")
    for n, raw in enumerate(raw_lines, 1):
        if len(raw) + 2 > MAX_LINE:
            problems.append("line %d is %d bytes long" % (n, len(raw) + 2))
        if b"\n" in raw or b"\r" in raw:
            problems.append("line %d holds a line end of its own" % n)

    joined = {}
    order = []
    last_key = None
    for line in text.split("\r\n"):
        if line.startswith("#") or line == "":
            last_key = None
            continue
        key, sep, value = line.partition("=")
        if not sep:
            problems.append("a line that is neither a comment nor a key: %r" % line)
            last_key = None
            continue
        if key in joined and key != last_key:
            problems.append("%s: its lines do not stand together" % key)
        if key not in joined:
            joined[key] = ""
            order.append(key)
        joined[key] += value
        last_key = key

    values = {key: unescape(joined[key], problems, key) for key in order}
    return {"encoding": encoding, "values": values, "problems": problems}


def main():
    with open(sys.argv[1], "rb") as f:
        data = f.read()
    json.dump(read(data), sys.stdout, ensure_ascii=True)


if __name__ == "__main__":
    main()
