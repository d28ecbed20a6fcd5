// Lint rules of the page: the recommended sets of ESLint, typescript-eslint and eslint-plugin-svelte, tuned
// where the code does a thing on purpose.
import js from '@eslint/js';
import { defineConfig } from 'eslint/config';
import svelte from 'eslint-plugin-svelte';
import globals from 'globals';
import ts from 'typescript-eslint';
import svelteConfig from './svelte.config.js';

export default defineConfig(
  { ignores: ['dist/', 'src/**/*.generated.ts'] },
  js.configs.recommended,
  ts.configs.recommended,
  svelte.configs.recommended,
  {
    languageOptions: { globals: { ...globals.browser } },
    rules: {
      // A leading underscore marks a parameter that a signature needs and the body does not.
      '@typescript-eslint/no-unused-vars': ['error', { argsIgnorePattern: '^_', varsIgnorePattern: '^_' }],
      // Texts in braces keep their spaces at the edges exactly as the page shows them.
      'svelte/no-useless-mustaches': 'off',
    },
  },
  {
    // The canvas component hands PixiJS its host element and appends the canvas that PixiJS made.
    files: ['src/canvas/CircuitCanvas.svelte'],
    rules: { 'svelte/no-dom-manipulating': 'off' },
  },
  {
    files: ['**/*.svelte', '**/*.svelte.ts'],
    languageOptions: { parserOptions: { parser: ts.parser, extraFileExtensions: ['.svelte'], svelteConfig } },
  },
  {
    files: ['*.config.{js,ts}', 'scripts/**'],
    languageOptions: { globals: { ...globals.node } },
  },
);
