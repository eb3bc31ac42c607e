#!/usr/bin/env python3
"""Makes the pages: zorvo.html, basedit.html and index.html in OUT beside the programs
(zorvo-web, basedit-web: .js and .wasm) and the base tool's module (qzb-web), and
single/zorvo.html, single/basedit.html, each with its program, the base tool, the page and
its style inside, which run from file:// when copied alone anywhere.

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


def icon_link(svg):
    # The game's icon inside the page, so that no page asks the server for a favicon.ico
    # that is not there, and the single files carry it too.
    return ('<link rel="icon" type="image/svg+xml" href="data:image/svg+xml;base64,' +
            base64.b64encode(svg).decode('ascii') + '">')


def page(template, css, program, home, scripts, icon):
    heading, title = PROGRAMS[program]
    out = template
    for key, value in (('@TITLE@', title), ('@HEADING@', heading), ('@PROGRAM@', program),
                       ('@HOME@', home), ('@CSS@', css.strip()), ('@ICON@', icon)):
        out = out.replace(key, value)
    return out.replace('@SCRIPTS@', scripts)


def embedded(element_id, wasm):
    return ('<script id="' + element_id + '" type="application/octet-stream">' +
            base64.b64encode(wasm).decode('ascii') + '</script>')


def main():
    source, wasm_dir, out = (pathlib.Path(p) for p in sys.argv[1:4])
    template = (source / 'page.html').read_text(encoding='utf-8')
    css = (source / 'page.css').read_text(encoding='utf-8')
    page_js = (source / 'page.js').read_text(encoding='utf-8')
    qzb_js = (wasm_dir / 'qzb-web.js').read_text(encoding='utf-8')
    qzb_wasm = (wasm_dir / 'qzb-web.wasm').read_bytes()
    icon = icon_link((source.parent.parent / 'packaging' / 'zorvo.svg').read_bytes())

    out.mkdir(parents=True, exist_ok=True)
    (out / 'single').mkdir(exist_ok=True)
    for module in ['qzb-web'] + [p + '-web' for p in PROGRAMS]:
        for ext in ('.js', '.wasm'):
            shutil.copyfile(wasm_dir / (module + ext), out / (module + ext))
    (out / 'index.html').write_text((source / 'index.html').read_text(encoding='utf-8').replace('@ICON@', icon),
                                    encoding='utf-8')
    for program in PROGRAMS:
        program_js = (wasm_dir / (program + '-web.js')).read_text(encoding='utf-8')
        program_wasm = (wasm_dir / (program + '-web.wasm')).read_bytes()
        scripts = '<script src="' + program + '-web.js"></script>\n' + inline_script(page_js)
        # The program's fetch of its wasm (same origin, credentials same-origin) takes the
        # preloaded copy, so the download starts with the page, not after its scripts.
        preload = ('<link rel="preload" href="' + program + '-web.wasm" as="fetch" type="application/wasm" '
                   'crossorigin="anonymous">')
        folder_page = page(template, css, program, 'index.html', scripts, icon).replace('</title>', '</title>\n' + preload, 1)
        (out / (program + '.html')).write_text(folder_page, encoding='utf-8')
        single = '\n'.join([
            inline_script(program_js), embedded('zorvo-wasm', program_wasm),
            inline_script(qzb_js), embedded('zorvo-qzb-wasm', qzb_wasm),
            inline_script(page_js),
        ])
        (out / 'single' / (program + '.html')).write_text(page(template, css, program, '#', single, icon),
                                                          encoding='utf-8')


if __name__ == '__main__':
    main()
