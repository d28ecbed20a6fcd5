// Lint rules of the end-to-end suite: ESLint's recommended set for Node.js modules. The scripts passed to
// the page run in the browser, as text.
import js from '@eslint/js';
import { defineConfig } from 'eslint/config';
import globals from 'globals';

export default defineConfig({ ignores: ['artifacts/', '**/*.generated.mjs'] }, js.configs.recommended, {
  languageOptions: { globals: { ...globals.node } },
});
