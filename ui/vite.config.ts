import type { Plugin } from 'vite';
import { defineConfig } from 'vitest/config';

// Labels draw CODE128 only, so JsBarcode gets a table of that format family
// in place of its own, which would bring every other encoder into the one
// module each start parses and runs.
function jsbarcodeCode128Only(): Plugin {
  const table = decodeURIComponent(new URL('./shell/jsbarcodeFormats.cjs', import.meta.url).pathname);
  return {
    name: 'jsbarcode-code128-only',
    enforce: 'pre',
    resolveId(source, importer) {
      if (source === './barcodes/' && importer && /[\\/]jsbarcode[\\/]bin[\\/]JsBarcode\.js$/.test(importer)) return table;
      return null;
    },
  };
}

// One HTML page and one script module: the desktop shell compiles exactly
// these two files into the executable, so nothing may be split out.
export default defineConfig({
  base: '/',
  publicDir: false,
  plugins: [jsbarcodeCode128Only()],
  esbuild: { jsx: 'automatic' },
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    target: 'es2022',
    cssCodeSplit: false,
    assetsInlineLimit: Number.MAX_SAFE_INTEGER,
    modulePreload: { polyfill: false },
    chunkSizeWarningLimit: 4096,
    rollupOptions: {
      output: { inlineDynamicImports: true },
      onwarn(warning, warn) {
        // MUI marks its modules "use client"; that means nothing in a plain bundle.
        if (warning.code === 'MODULE_LEVEL_DIRECTIVE') return;
        warn(warning);
      },
    },
  },
  test: {
    environment: 'jsdom',
    include: ['**/*.test.{ts,tsx}'],
    setupFiles: ['./testing/setup.ts'],
    exclude: ['node_modules/**', 'dist/**'],
    restoreMocks: true,
    unstubGlobals: true,
    // Screen tests type and click through whole dialogs; on a small or busy
    // machine that takes longer than the default five seconds.
    testTimeout: 30_000,
  },
});
