#!/usr/bin/env python3
"""Checks the question base sources base1.tsv, base2.tsv and base3.tsv.

Each file: UTF-8 without byte-order mark, LF line ends, the header line
question<TAB>a<TAB>b<TAB>c<TAB>d<TAB>correct<TAB>topic, then one question per
line with seven tab-separated fields: question, answers A to D, correct letter
(a to d) and the question's topic (a short word such as "история").
Texts must fit the cells the board blanks between questions (question 67
characters, answers 29), be encodable in code page 866, carry no leading or
trailing blanks and no Latin letters inside Cyrillic words. A text may hold
straight double quotes (titles of works) only where the base can store it
bare: not as its first character, and never together with a comma; typographic
quotes are refused, since code page 866 has none. Correct letters must be
spread evenly, each file must hold its round's capacity of questions, and no
question may repeat within or across the files, nor any answer within one
question.

Usage: check.py [FILE...]   (default: the three bases beside this script)
Prints one line per fault as FILE:LINE: message and exits 1 on any fault.
"""

import os
import re
import sys

HEADER = ['question', 'a', 'b', 'c', 'd', 'correct', 'topic']
# The cells the board blanks between questions: a longer text would leave its tail on
# the screen (the editor takes up to 69, 31, 35, 31 and 35 characters).
LIMITS = [('question', 67), ('answer A', 29), ('answer B', 29),
          ('answer C', 29), ('answer D', 29)]
LETTERS = 'abcd'
# The game's capacity per round: a bundled base fills it.
CAPACITY = {'base1.tsv': 280, 'base2.tsv': 480, 'base3.tsv': 480}
MIN_QUESTIONS = 60
SPREAD_TOLERANCE = 2
QUOTES = '\u00ab\u00bb\u201c\u201d\u201e\u2018\u2019\u201a\u2039\u203a'
WORD = re.compile(r'[^\W\d_]+')
CYRILLIC = re.compile(r'[\u0400-\u04ff]')
LATIN = re.compile(r'[A-Za-z]')


def normalise(text):
    """Key for duplicate detection: case-insensitive, ё equals е,
    punctuation and blanks ignored."""
    text = text.lower().replace('ё', 'е')
    return ''.join(ch for ch in text if ch.isalnum())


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
    for word in WORD.findall(text):
        if CYRILLIC.search(word) and LATIN.search(word):
            fault(f'{what}: word {word!r} mixes Latin and Cyrillic letters')


def check_file(path, seen_questions, faults):
    """Checks one file; seen_questions maps normalised question text to the
    place of its first occurrence, shared across files."""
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

    counts = dict.fromkeys(LETTERS, 0)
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
        for (what, limit), text in zip(LIMITS, fields):
            check_text(text, what, fault)
            if len(text) > limit:
                fault(f'{what} has {len(text)} characters, at most {limit}')
        letter = fields[5]
        if letter in counts:
            counts[letter] += 1
        else:
            fault(f'correct letter {letter!r} is not one of a, b, c, d')

        answer_keys = {}
        for what, text in zip([w for w, _ in LIMITS[1:]], fields[1:5]):
            key = normalise(text)
            if key and key in answer_keys:
                fault(f'{what} repeats {answer_keys[key]}')
            answer_keys.setdefault(key, what)

        key = normalise(fields[0])
        if key in seen_questions:
            fault(f'question repeats {seen_questions[key]}')
        else:
            seen_questions[key] = f'{name}:{line_no}'

    wanted = CAPACITY.get(name)
    if wanted is not None and questions != wanted:
        faults.append(f'{name}: {questions} questions, {wanted} expected'
                      ' (the round\'s capacity)')
    elif wanted is None and questions < MIN_QUESTIONS:
        faults.append(f'{name}: {questions} questions, at least'
                      f' {MIN_QUESTIONS} expected')
    expected = questions / len(LETTERS)
    for letter, count in counts.items():
        if abs(count - expected) > SPREAD_TOLERANCE:
            faults.append(f'{name}: correct letter {letter} used {count}'
                          f' times, expected {expected:g} +- {SPREAD_TOLERANCE}')
    spread = ' '.join(f'{letter}={count}' for letter, count in counts.items())
    print(f'{name}: {questions} questions, {spread}')


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    paths = argv[1:] or [os.path.join(here, f'base{n}.tsv') for n in (1, 2, 3)]
    faults = []
    seen_questions = {}
    for path in paths:
        check_file(path, seen_questions, faults)
    for message in faults:
        print(message, file=sys.stderr)
    if faults:
        print(f'{len(faults)} fault(s)', file=sys.stderr)
        return 1
    print('all checks passed')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
