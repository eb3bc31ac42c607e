#!/usr/bin/env python3
"""Checks the question base sources base1.tsv, base2.tsv and base3.tsv.

Each file: UTF-8 without byte-order mark, LF line ends, the header line
question<TAB>a<TAB>b<TAB>c<TAB>d<TAB>correct<TAB>topic, then one question per
line with seven tab-separated fields: question, answers A to D, correct letter
(a to d) and the question's topic (a short word such as "история").
Texts must be encodable in code page 866 and carry no leading or trailing
blanks. A text may hold straight double quotes (titles of works) only where
the base can store it bare: not as its first character, and never together
with a comma; typographic quotes are refused, since code page 866 has none.
The correct letter is a, b, c or d, the topic is not empty.

What the questions hold as a base (the board's widths, the round's capacity,
duplicates, identical answers, the spread of the correct letters, Latin letters
in Cyrillic words) is checked by `qzb check` on the bases the build makes.

Usage: check.py [FILE...]   (default: the three bases beside this script)
Prints one line per fault as FILE:LINE: message and exits 1 on any fault.
"""

import os
import sys

HEADER = ['question', 'a', 'b', 'c', 'd', 'correct', 'topic']
FIELDS = ['question', 'answer A', 'answer B', 'answer C', 'answer D']
LETTERS = 'abcd'
QUOTES = '\u00ab\u00bb\u201c\u201d\u201e\u2018\u2019\u201a\u2039\u203a'


def check_text(text, what, fault):
    if text == '':
        fault(f'{what} is empty')
        return
    if text != text.strip():
        fault(f'{what} has leading or trailing blanks')
    if '"' in text:
        if text.startswith('"'):
            fault(f'{what} starts with a double quote, which the base cannot'
                  ' store bare')
        if ',' in text:
            fault(f'{what} holds a double quote and a comma, which the base'
                  ' cannot store together')
        if text.count('"') % 2:
            fault(f'{what} has an unpaired double quote')
    for ch in text:
        if ch in QUOTES:
            fault(f'{what} contains a quote character {ch!r}')
        elif ord(ch) < 32 or ord(ch) == 127:
            fault(f'{what} contains control character {ord(ch)}')
        else:
            try:
                ch.encode('cp866')
            except UnicodeEncodeError:
                fault(f'{what} contains {ch!r} (U+{ord(ch):04X}),'
                      ' which code page 866 lacks')


def check_file(path, faults):
    """Checks one file."""
    name = os.path.basename(path)

    def fault_at(line_no):
        return lambda message: faults.append(f'{name}:{line_no}: {message}')

    try:
        with open(path, 'rb') as fh:
            raw = fh.read()
    except OSError as err:
        faults.append(f'{name}: cannot read: {err.strerror}')
        return
    if raw.startswith(b'\xef\xbb\xbf'):
        fault_at(1)('file starts with a byte-order mark')
        raw = raw[3:]
    try:
        content = raw.decode('utf-8')
    except UnicodeDecodeError as err:
        line_no = raw[:err.start].count(b'\n') + 1
        fault_at(line_no)('not valid UTF-8')
        return
    if content == '':
        fault_at(1)('file is empty')
        return
    if not content.endswith('\n'):
        fault_at(content.count('\n') + 1)('last line does not end with LF')
    lines = content.split('\n')
    if lines[-1] == '':
        lines.pop()

    for index, line in enumerate(lines):
        if line.endswith('\r'):
            fault_at(index + 1)('line ends with CR LF, expected LF only')
            lines[index] = line[:-1]

    if lines[0].split('\t') != HEADER:
        fault_at(1)('header must be: ' + '<TAB>'.join(HEADER))

    questions = 0
    for line_no, line in enumerate(lines[1:], start=2):
        fault = fault_at(line_no)
        if line.strip() == '':
            fault('empty line')
            continue
        fields = line.split('\t')
        if len(fields) != 7:
            fault(f'{len(fields)} tab-separated fields, expected 7')
            continue
        if fields[6].strip() == '':
            fault('topic is empty')
        questions += 1
        for what, text in zip(FIELDS, fields):
            check_text(text, what, fault)
        letter = fields[5]
        if len(letter) != 1 or letter not in LETTERS:
            fault(f'correct letter {letter!r} is not one of a, b, c, d')
    print(f'{name}: {questions} questions')


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    paths = argv[1:] or [os.path.join(here, f'base{n}.tsv') for n in (1, 2, 3)]
    faults = []
    for path in paths:
        check_file(path, faults)
    for message in faults:
        print(message, file=sys.stderr)
    if faults:
        print(f'{len(faults)} fault(s)', file=sys.stderr)
        return 1
    print('all checks passed')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
