// Minifies the page's own scripts for make_pages.py: the script on standard input, the
// minified script on standard output (Debian's terser, node-terser: scripts/deps.sh web).
'use strict';
const { minify } = require('terser');

let text = '';
process.stdin.setEncoding('utf8');
process.stdin.on('data', (chunk) => { text += chunk; });
process.stdin.on('end', () => {
  minify(text, { compress: true, mangle: true }).then((result) => {
    process.stdout.write(result.code);
  }, (error) => {
    process.stderr.write('minify.js: ' + error.message + '\n');
    process.exit(1);
  });
});
