import { cleanup } from '@testing-library/react';
import { afterEach } from 'vitest';

// Unmount what a test rendered, so screens never leak into the next test.
afterEach(() => cleanup());
