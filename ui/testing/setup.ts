import { cleanup, configure } from '@testing-library/react';
import { afterEach } from 'vitest';

// findBy and waitFor go on as soon as what they wait for is there; the bound
// only decides when a missing thing counts as a failure. The library's one
// second is too short for a whole screen on a busy machine.
configure({ asyncUtilTimeout: 10_000 });

// Unmount what a test rendered, so screens never leak into the next test.
afterEach(() => cleanup());
