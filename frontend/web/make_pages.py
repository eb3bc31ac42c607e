#!/usr/bin/env python3
"""Makes the pages: zorvo.html, basedit.html and index.html beside zorvo-web.js and
zorvo-web.wasm in OUT, and single/zorvo.html, single/basedit.html, each with the program,
the page and its style inside, which run from file:// when copied alone anywhere.

usage: make_pages.py SOURCE_DIR WASM_DIR OUT_DIR
"""
import base64
import pathlib
import shutil
import sys

PROGRAMS = {
    'zorvo': ('О, звездоловка!', 'О, звездоловка! — игра'),
    'basedit': ('Редактор вопросов', 'Редактор вопросов «О, звездоловка!»'),
}


def inline_script(text):
    # A script inside the page must not hold its own end tag.
    return '<script>\n' + text.replace('</script', '<\\/script') + '\n</script>'


def page(template, css, program, home, scripts):
    heading, title = PROGRAMS[program]
    out = template
    for key, value in (('@TITLE@', title), ('@HEADING@', heading), ('@PROGRAM@', program),
                       ('@HOME@', home), ('@CSS@', css.strip())):
        out = out.replace(key, value)
    return out.replace('@SCRIPTS@', scripts)


def main():
    source, wasm_dir, out = (pathlib.Path(p) for p in sys.argv[1:4])
    template = (source / 'page.html').read_text(encoding='utf-8')
    css = (source / 'page.css').read_text(encoding='utf-8')
    page_js = (source / 'page.js').read_text(encoding='utf-8')
    program_js = (wasm_dir / 'zorvo-web.js').read_text(encoding='utf-8')
    wasm = (wasm_dir / 'zorvo-web.wasm').read_bytes()

    out.mkdir(parents=True, exist_ok=True)
    (out / 'single').mkdir(exist_ok=True)
    shutil.copyfile(wasm_dir / 'zorvo-web.js', out / 'zorvo-web.js')
    shutil.copyfile(wasm_dir / 'zorvo-web.wasm', out / 'zorvo-web.wasm')
    shutil.copyfile(source / 'index.html', out / 'index.html')
    for program in PROGRAMS:
        scripts = '<script src="zorvo-web.js"></script>\n' + inline_script(page_js)
        (out / (program + '.html')).write_text(page(template, css, program, 'index.html', scripts),
                                               encoding='utf-8')
        single = '\n'.join([
            inline_script(program_js),
            '<script id="zorvo-wasm" type="application/octet-stream">' +
            base64.b64encode(wasm).decode('ascii') + '</script>',
            inline_script(page_js),
        ])
        (out / 'single' / (program + '.html')).write_text(page(template, css, program, '#', single),
                                                          encoding='utf-8')


if __name__ == '__main__':
    main()
