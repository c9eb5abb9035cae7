;function __veyraDeepFreeze(object) {
  // Every own property counts, enumerable or not, named by text or symbol.
  for (const name of Reflect.ownKeys(object)) {
    const member = object[name];
    if (typeof member === 'object' && member !== null) {
      __veyraDeepFreeze(member);
    }
  }
  return Object.freeze(object);
}

Object.defineProperty(window.__VEYRA_INTERNALS__, '__VEYRA_PATTERN__', {
  value: __veyraDeepFreeze(__TEMPLATE_pattern__),
});
