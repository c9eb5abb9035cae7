// The bridge's marker and its internals object. A page load that finds the
// internals object already present keeps it, so that nothing defined earlier
// in the same document is lost.
Object.defineProperty(window, 'isVeyra', { value: true });
if (!window.__VEYRA_INTERNALS__) {
  Object.defineProperty(window, '__VEYRA_INTERNALS__', { value: { plugins: {} } });
}
