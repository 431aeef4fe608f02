// GST helpers: pure functions, no settings and no commands.
export * from './gst';
export * from './gstin';
export * from './states';
