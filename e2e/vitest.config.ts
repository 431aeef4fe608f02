import { defineConfig } from 'vitest/config';

// Browser tests: one file at a time, generous timeouts (each test starts a
// back end and a browser).
export default defineConfig({
  test: {
    include: ['**/*.spec.ts'],
    exclude: ['node_modules/**'],
    testTimeout: 120_000,
    hookTimeout: 120_000,
    fileParallelism: false,
    maxWorkers: 1,
  },
});
