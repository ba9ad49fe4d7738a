// ESLint for the page's scripts, the web tests and the web tools. Run from the checkout's root:
//   web/test/node_modules/.bin/eslint -c web/test/eslint.config.mjs web/site web/test tools/web build-web/dist/sw.js
// (scripts/web-tests.sh does, after the build).
import js from '@eslint/js';
import globals from 'globals';

export default [
  // sw.js is a template until the build stamps it: its stamped copy in build-web/dist is linted.
  { ignores: ['**/node_modules/**', 'web/site/sw.js'] },
  js.configs.recommended,
  {
    linterOptions: { reportUnusedDisableDirectives: 'error' },
    rules: {
      'no-unused-vars': ['error', { caughtErrors: 'none' }],
      'prefer-const': 'error',
      eqeqeq: 'error',
    },
  },
  // The page's ES modules.
  {
    files: ['web/site/**/*.js'],
    languageOptions: { ecmaVersion: 2022, sourceType: 'module', globals: globals.browser },
    rules: {
      // Opcodes are named in ops.js, the one table the C++ renderer is checked against.
      'no-restricted-syntax': ['error', {
        selector: 'SwitchCase > Literal.test',
        message: 'name the case (drawing opcodes are in ops.js)',
      }],
    },
  },
  // The service worker.
  { files: ['build-web/dist/sw.js'], languageOptions: { sourceType: 'script', globals: globals.serviceworker } },
  // Node scripts; what they hand to page.evaluate runs in the page.
  {
    files: ['web/test/**/*.mjs', 'tools/web/**/*.mjs'],
    languageOptions: { ecmaVersion: 2022, sourceType: 'module', globals: { ...globals.node, ...globals.browser, SlotsHost: 'readonly' } },
  },
];
