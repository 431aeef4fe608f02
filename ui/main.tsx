// First import: the start-up commands go out before the rest is evaluated.
import { startup } from './shell/startup';
import { createRoot } from 'react-dom/client';
import { initBridge } from './api/invoke';
import { App } from './shell/App';
import { installErrorRecorder, recordFrontendError } from './lib/errorRecorder';
import { enableWebFonts } from './shell/fonts';

installErrorRecorder();
initBridge();
enableWebFonts();

// Nothing is drawn until the settings and the session are known.
void startup.then((state) => {
  try {
    createRoot(document.getElementById('root') as HTMLElement).render(<App startup={state} />);
  } catch (error) {
    recordFrontendError('render', error);
    console.error(error);
  }
});
