/**
 * The web-font stylesheet is linked with media "print" so that an offline
 * start never waits on it; once it has arrived it is switched on for screen.
 */
export function enableWebFonts(doc: Document = document): void {
  const link = doc.getElementById('web-fonts') as HTMLLinkElement | null;
  if (!link) return;
  const apply = () => {
    link.media = 'all';
  };
  if (link.sheet) apply();
  else link.addEventListener('load', apply, { once: true });
}
