// The bridge's marker and its internals object. A page load that finds the
// internals object already present keeps it, so that nothing defined earlier
// in the same document is lost. Only the window's own property counts: a
// name that merely resolves, such as an element's id, is not the object.
Object.defineProperty(window, 'isVeyra', { value: true });
if (!Object.prototype.hasOwnProperty.call(window, '__VEYRA_INTERNALS__')) {
  Object.defineProperty(window, '__VEYRA_INTERNALS__', { value: { plugins: {} } });
}
