import { render, screen, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { installFakeBackend, type FakeBackend } from '../testing/fakeBackend';
import { brandBackground } from '../widgets/brandBackground';
import page from '../index.html?raw';
import { App } from './App';
import { darkTheme, lightTheme, THEME_MODE_KEY } from './theme';

vi.mock('../pages/setup/SetupWizard', () => ({ default: () => <div>wizard</div> }));

let backend: FakeBackend | undefined;
afterEach(() => {
  backend?.remove();
  localStorage.clear();
  document.body.innerHTML = '';
});

describe("index.html's static first frame", () => {
  it('draws the background of the first screen in either theme', () => {
    const rule = (selector: string) => new RegExp(`${selector} \\{[^}]*background: ([^;]+);`).exec(page)?.[1];
    expect(rule('#first-paint')).toBe(brandBackground(lightTheme));
    expect(rule('#first-paint\\.dark')).toBe(brandBackground(darkTheme));
  });

  it.each([
    ['dark', 'dark'],
    ['light', ''],
    [null, ''],
  ])('is put into #root by the page itself, with the stored theme mode %s', (stored, className) => {
    if (stored) localStorage.setItem(THEME_MODE_KEY, stored);
    document.body.innerHTML = /<body>([\s\S]*)<\/body>/.exec(page)![1];
    new Function(document.querySelector('body > script')!.textContent!)();
    const root = document.getElementById('root')!;
    expect(root.children).toHaveLength(1);
    expect(root.firstElementChild!.id).toBe('first-paint');
    expect(root.firstElementChild!.className).toBe(className);
  });

  it.each(['dark', 'light'])('gives way to the first render, which keeps the theme mode %s for the next start', async (mode) => {
    backend = installFakeBackend({
      settings_get_all: () => ({ theme_mode: mode, setup_completed: 'false' }),
      auth_get_session: () => null,
      setup_has_users: () => false,
    });
    document.body.innerHTML = '<div id="root"><div id="first-paint"></div></div>';
    localStorage.setItem(THEME_MODE_KEY, mode === 'dark' ? 'light' : 'dark');
    const { unmount } = render(<App />, { container: document.getElementById('root')! });
    await screen.findByText('wizard');
    expect(document.getElementById('first-paint')).toBeNull();
    // Without start-up answers the settings arrive after the first render.
    await waitFor(() => expect(localStorage.getItem(THEME_MODE_KEY)).toBe(mode));
    unmount();
  });
});
