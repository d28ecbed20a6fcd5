/// <reference types="vitest/config" />
import { defineConfig } from 'vite';
import { svelte } from '@sveltejs/vite-plugin-svelte';

// The three small icons travel inside the main script as data URLs; every other picture (the two logos)
// stays a file of its own under assets/.
const INLINED_ICONS = ['new-circuit.png', 'open-circuit.png', 'save.png'];

export default defineConfig(({ mode }) => ({
  plugins: [svelte()],
  // Unit tests mount components in jsdom: Svelte's browser build, not its server build.
  resolve: mode === 'test' ? { conditions: ['browser'] } : {},
  base: '/',
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    assetsDir: 'assets',
    assetsInlineLimit: (filePath: string) => INLINED_ICONS.some((name) => filePath.endsWith('/' + name)),
  },
  test: {
    environment: 'jsdom',
    include: ['src/**/*.test.ts'],
    setupFiles: ['./vitest.setup.ts'],
  },
}));
