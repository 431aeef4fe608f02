import { createRoot } from 'react-dom/client';
import { initBridge } from './api/invoke';
import { App } from './shell/App';
import { installErrorRecorder, recordFrontendError } from './shell/errorRecorder';
import { enableWebFonts } from './shell/fonts';

installErrorRecorder();
initBridge();
enableWebFonts();

try {
  createRoot(document.getElementById('root') as HTMLElement).render(<App />);
} catch (error) {
  recordFrontendError('render', error);
  throw error;
}
