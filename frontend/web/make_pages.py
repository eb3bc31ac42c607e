#!/usr/bin/env python3
"""Makes the pages: zorvo.html, basedit.html and index.html in OUT beside the programs
(zorvo-web, basedit-web: .js and .wasm), the base tool's module (qzb-web) and the sample
bases (samples/base1.qzb to base3.qzb, from SAMPLES_DIR), and single/zorvo.html,
single/basedit.html, each with its program, the samples, the base tool, the page and its
style inside, which run from file:// when copied alone anywhere.

The folder pages are also an installable web app: manifest.webmanifest with the icons made
from packaging/zorvo.svg (by rsvg-convert), and sw.js, the service worker that keeps them
for use offline. The build's version is a hash of everything the folder holds; each
program file is asked for with it (zorvo-web.wasm?v=VERSION), so that no page runs another
build's program.

usage: make_pages.py SOURCE_DIR WASM_DIR OUT_DIR SAMPLES_DIR
"""
import base64
import hashlib
import json
import os
import pathlib
import shutil
import subprocess
import sys

PROGRAMS = {
    'zorvo': ('О, звездоловка!', 'О, звездоловка! — игра'),
    'basedit': ('Редактор вопросов', 'Редактор вопросов «О, звездоловка!»'),
}


def minified(source, script):
    """The page's own script, minified by minify.js (Debian's terser): the first download
    is smaller by about a third of the page."""
    env = dict(os.environ)
    env['NODE_PATH'] = os.pathsep.join(p for p in ('/usr/share/nodejs', env.get('NODE_PATH', '')) if p)
    done = subprocess.run(['node', str(source / 'minify.js')], input=script, capture_output=True, text=True,
                          env=env, check=False)
    if done.returncode != 0:
        sys.exit('make_pages.py: minifying failed (node-terser, scripts/deps.sh web): ' + done.stderr.strip())
    return done.stdout


def inline_script(text):
    # A script inside the page must not hold its own end tag.
    return '<script>\n' + text.replace('</script', '<\\/script') + '\n</script>'


ICON_SIZES = (192, 512)
SAMPLES = ('base1.qzb', 'base2.qzb', 'base3.qzb')


def icon_link(svg):
    # The game's icon inside the page, so that a single file copied alone carries it too.
    return ('<link rel="icon" type="image/svg+xml" href="data:image/svg+xml;base64,' +
            base64.b64encode(svg).decode('ascii') + '">\n')


def page(template, css, program, home, scripts, version='', head=''):
    heading, title = PROGRAMS[program]
    out = template
    version_attr = ' data-version="' + version + '"' if version else ''
    for key, value in (('@TITLE@', title), ('@HEADING@', heading), ('@PROGRAM@', program),
                       ('@HOME@', home), ('@CSS@', css.strip()), ('@VERSION_ATTR@', version_attr),
                       ('@HEAD@', head)):
        out = out.replace(key, value)
    return out.replace('@SCRIPTS@', scripts)


def embedded(element_id, wasm):
    return ('<script id="' + element_id + '" type="application/octet-stream">' +
            base64.b64encode(wasm).decode('ascii') + '</script>')


def icons(svg, out):
    """The app's icons as PNG files in OUT, made from the SVG icon."""
    shutil.copyfile(svg, out / 'icon.svg')
    tool = shutil.which('rsvg-convert')
    if not tool:
        sys.exit('make_pages.py: rsvg-convert is missing (Debian package librsvg2-bin; scripts/deps.sh web)')
    for size in ICON_SIZES:
        subprocess.run([tool, '-w', str(size), '-h', str(size), '-o', str(out / f'icon-{size}.png'), str(svg)],
                       check=True)


def main():
    source, wasm_dir, out, samples_dir = (pathlib.Path(p) for p in sys.argv[1:5])
    samples = {name: (samples_dir / name).read_bytes() for name in SAMPLES}
    svg = source.parent.parent / 'packaging' / 'zorvo.svg'
    template = (source / 'page.html').read_text(encoding='utf-8')
    css = (source / 'page.css').read_text(encoding='utf-8')
    page_js = minified(source, (source / 'page.js').read_text(encoding='utf-8'))
    players_js = minified(source, (source / 'players.js').read_text(encoding='utf-8'))
    sw_js = (source / 'sw.js').read_text(encoding='utf-8')
    qzb_js = (wasm_dir / 'qzb-web.js').read_text(encoding='utf-8')
    qzb_wasm = (wasm_dir / 'qzb-web.wasm').read_bytes()
    modules = ['qzb-web'] + [p + '-web' for p in PROGRAMS]
    module_files = [m + ext for m in modules for ext in ('.js', '.wasm')]

    # The version: a hash of every input of the folder pages.
    digest = hashlib.sha256()
    for name in ('page.html', 'page.css', 'page.js', 'players.js', 'sw.js', 'index.html', 'manifest.webmanifest',
                 'minify.js'):
        digest.update((source / name).read_bytes())
    digest.update(svg.read_bytes())
    for f in module_files:
        digest.update((wasm_dir / f).read_bytes())
    for name in SAMPLES:
        digest.update(samples[name])
    version = digest.hexdigest()[:16]

    out.mkdir(parents=True, exist_ok=True)
    (out / 'single').mkdir(exist_ok=True)
    (out / 'samples').mkdir(exist_ok=True)
    for name in SAMPLES:
        (out / 'samples' / name).write_bytes(samples[name])
    for f in module_files:
        shutil.copyfile(wasm_dir / f, out / f)
    app_head = ('<link rel="manifest" href="manifest.webmanifest">\n<meta name="theme-color" content="#0000aa">\n'
                '<link rel="icon" href="icon.svg" type="image/svg+xml">\n<link rel="apple-touch-icon" href="icon-192.png">\n')
    index = (source / 'index.html').read_text(encoding='utf-8').replace('</title>\n', '</title>\n' + app_head, 1)
    (out / 'index.html').write_text(index, encoding='utf-8')
    shutil.copyfile(source / 'manifest.webmanifest', out / 'manifest.webmanifest')
    icons(svg, out)
    for program in PROGRAMS:
        program_js = (wasm_dir / (program + '-web.js')).read_text(encoding='utf-8')
        program_wasm = (wasm_dir / (program + '-web.wasm')).read_bytes()
        scripts = ('<script src="' + program + '-web.js?v=' + version + '"></script>\n' + inline_script(page_js) +
                   '\n' + inline_script(players_js))
        # The program's fetch of its wasm (same origin, credentials same-origin) takes the
        # preloaded copy, so the download starts with the page, not after its scripts.
        preload = ('<link rel="preload" href="' + program + '-web.wasm?v=' + version +
                   '" as="fetch" type="application/wasm" crossorigin="anonymous">\n')
        # The game's first screen reads the sample bases, so they are fetched with the page;
        # the editor's reads none, and page.js fetches them after it (or never, where the
        # browser holds all three bases).
        if program == 'zorvo':
            preload += ''.join('<link rel="preload" href="samples/' + name + '?v=' + version +
                               '" as="fetch" crossorigin="anonymous">\n' for name in SAMPLES)
        folder_page = page(template, css, program, 'index.html', scripts, version, preload + app_head)
        (out / (program + '.html')).write_text(folder_page, encoding='utf-8')
        single = '\n'.join([
            inline_script(program_js), embedded('zorvo-wasm', program_wasm),
            *(embedded('zorvo-sample-' + name, samples[name]) for name in SAMPLES),
            inline_script(qzb_js), embedded('zorvo-qzb-wasm', qzb_wasm),
            inline_script(page_js), inline_script(players_js),
        ])
        (out / 'single' / (program + '.html')).write_text(page(template, css, program, '#', single, head=icon_link(svg.read_bytes())),
                                                          encoding='utf-8')
    pages = ['index.html'] + [p + '.html' for p in PROGRAMS]
    files = ['manifest.webmanifest', 'icon.svg'] + [f'icon-{s}.png' for s in ICON_SIZES] + \
        [f + '?v=' + version for f in module_files] + ['samples/' + name + '?v=' + version for name in SAMPLES]
    sw = (sw_js.replace('@VERSION@', version).replace('@FILES@', json.dumps(files))
          .replace('@PAGES@', json.dumps(pages)))
    (out / 'sw.js').write_text(sw, encoding='utf-8')


if __name__ == '__main__':
    main()
