// The page is built in floors, each importing only from its own floor or
// those below it: main → shell → pages → printing → contexts → widgets/lib →
// api/tax. Screens share a floor and stand side by side: no folder under
// pages imports another. This reads every import of the page's sources and
// names each one that breaks the order.
import { describe, expect, it } from 'vitest';

const sources = import.meta.glob<string>(['./**/*.{ts,tsx}', '!./node_modules/**', '!./dist/**'], {
  query: '?raw',
  import: 'default',
  eager: true,
});

const FLOORS: Readonly<Record<string, number>> = {
  'main.tsx': 0,
  shell: 1,
  pages: 2,
  printing: 3,
  contexts: 4,
  widgets: 5,
  lib: 5,
  api: 6,
  tax: 6,
};

// Helpers for tests only: any test may use them, nothing else may.
const TEST_SUPPORT = 'testing';

const IMPORT =
  /(?:^|[\s;])(?:import|export)\s+(?:type\s+)?[^'"`;]*?\sfrom\s*['"]([^'"]+)['"]|(?:^|[\s;])import\s*['"]([^'"]+)['"]|\bimport\(\s*['"]([^'"]+)['"]\s*\)|\bvi\.(?:mock|doMock)\(\s*['"]([^'"]+)['"]/g;

/** The relative specifiers a source imports, mocks included. */
export function importsOf(text: string): string[] {
  const found: string[] = [];
  for (const m of text.matchAll(IMPORT)) {
    const spec = m[1] ?? m[2] ?? m[3] ?? m[4];
    if (spec.startsWith('.')) found.push(spec.replace(/\?.*$/, ''));
  }
  return found;
}

/** A path relative to the page's root, "./" dropped and "..' resolved. */
export function resolve(from: string, spec: string): string {
  const parts = from.split('/').slice(0, -1);
  for (const piece of spec.split('/')) {
    if (piece === '..') parts.pop();
    else if (piece !== '.' && piece !== '') parts.push(piece);
  }
  return parts.join('/');
}

const isTest = (path: string) => /\.test\.tsx?$/.test(path);

/** The screen folder a path sits in under pages, or null. */
function screenOf(path: string): string | null {
  const parts = path.split('/');
  return parts[0] === 'pages' && parts.length > 2 ? parts[1] : null;
}

/** What is wrong with one import, or null when it keeps the order. */
export function breach(from: string, to: string): string | null {
  const fromTop = from.split('/')[0];
  const toTop = to.split('/')[0];
  if (toTop === TEST_SUPPORT) return isTest(from) || fromTop === TEST_SUPPORT ? null : 'test helpers outside a test';
  if (fromTop === TEST_SUPPORT) return FLOORS[toTop] > FLOORS.pages ? null : 'test helpers above the shared floors';
  const fromFloor = FLOORS[fromTop];
  const toFloor = FLOORS[toTop];
  if (fromFloor === undefined || toFloor === undefined) return null;
  if (toFloor < fromFloor) return `${fromTop} imports up into ${toTop}`;
  const fromScreen = screenOf(from);
  const toScreen = screenOf(to);
  if (fromScreen !== null && toScreen !== null && fromScreen !== toScreen) return 'one screen imports another';
  // A file directly in pages, outside every screen folder, is a test of how screens agree.
  if (fromTop === 'pages' && fromScreen === null && !isTest(from)) return 'a screen file outside a screen folder';
  if (toTop === 'pages' && toScreen === null) return 'imports a file outside the screen folders';
  return null;
}

const edges = Object.entries(sources).flatMap(([key, text]) => {
  const from = key.replace(/^\.\//, '');
  return importsOf(text).map((spec) => ({ from, to: resolve(from, spec) }));
});

describe('the import order of the page', () => {
  it('reads the sources', () => {
    expect(Object.keys(sources)).toContain('./main.tsx');
    expect(Object.keys(sources).some((key) => key.includes('node_modules'))).toBe(false);
    expect(edges.length).toBeGreaterThan(100);
  });

  it('no import runs up a floor or across screens', () => {
    const breaches = edges.flatMap(({ from, to }) => {
      const why = breach(from, to);
      return why ? [`${from} → ${to}: ${why}`] : [];
    });
    expect(breaches).toEqual([]);
  });

  it('no two top folders import each other', () => {
    const top = (path: string) => (path.startsWith('pages/') ? path.split('/').slice(0, 2).join('/') : path.split('/')[0]);
    const pairs = new Set(
      edges.filter(({ to }) => top(to) !== TEST_SUPPORT).map(({ from, to }) => `${top(from)} ${top(to)}`),
    );
    const mutual = [...pairs].filter((pair) => {
      const [a, b] = pair.split(' ');
      return a !== b && a < b && pairs.has(`${b} ${a}`);
    });
    expect(mutual).toEqual([]);
  });
});

describe('reading the imports', () => {
  it.each([
    ["import { a } from '../lib/money';", ['../lib/money']],
    ["import type { Role } from '../api';", ['../api']],
    ["export { amountText as amount } from '../../lib/money';", ['../../lib/money']],
    ["import {\n  a,\n  b,\n} from './parts';", ['./parts']],
    ["import './fonts';", ['./fonts']],
    ["const m = await import('./startup');", ['./startup']],
    ["vi.mock('../pages/auth/LoginPage', () => ({}));", ['../pages/auth/LoginPage']],
    ["import css from '../index.html?raw';", ['../index.html']],
    ["import { useState } from 'react';", []],
  ])('%s', (text, expected) => {
    expect(importsOf(text)).toEqual(expected);
  });

  it.each([
    ['pages/sales/SalesHistoryPage.tsx', 'pages/inventory/parts', 'one screen imports another'],
    ['pages/sales/salesHistory.ts', 'pages/sales/returnLines', null],
    ['widgets/dialogKeys.test.tsx', 'shell/theme', 'widgets imports up into shell'],
    ['contexts/CartContext.tsx', 'pages/billing/billing', 'contexts imports up into pages'],
    ['shell/routes.tsx', 'pages/billing/BillingPage', null],
    ['pages/billing/billing.ts', 'contexts/CartContext', null],
    ['widgets/FormDialog.tsx', 'lib/quantity', null],
    ['lib/errorRecorder.ts', 'api/invoke', null],
    ['pages/tasks/TasksPage.test.tsx', 'testing/renderScreen', null],
    ['pages/tasks/TasksPage.tsx', 'testing/renderScreen', 'test helpers outside a test'],
    ['testing/renderScreen.tsx', 'contexts/AuthContext', null],
    ['pages/documentsAgree.test.tsx', 'pages/billing/billing', null],
    ['pages/sales/salesHistory.ts', 'pages/documentsAgree.test', 'imports a file outside the screen folders'],
  ])('%s → %s', (from, to, expected) => {
    expect(breach(from, to)).toBe(expected);
  });

  it('resolves a specifier against the importing file', () => {
    expect(resolve('pages/sales/SalesHistoryPage.tsx', '../inventory/parts')).toBe('pages/inventory/parts');
    expect(resolve('shell/App.tsx', './theme')).toBe('shell/theme');
    expect(resolve('main.tsx', './shell/App')).toBe('shell/App');
  });
});
