function processIpcMessage(message) {
  // Binary data travels as it is; an array of byte values is sent as those
  // bytes (a plain array given to fetch would be sent as its text "1,2,3").
  // Everything else travels as JSON.
  if (message instanceof ArrayBuffer || ArrayBuffer.isView(message)) {
    return { contentType: 'application/octet-stream', data: message };
  }
  if (Array.isArray(message)) {
    return { contentType: 'application/octet-stream', data: new Uint8Array(message) };
  }
  const data = JSON.stringify(message, (_key, value) => {
    if (value instanceof Map) {
      return Object.fromEntries(value.entries());
    }
    if (value instanceof Uint8Array) {
      return Array.from(value);
    }
    if (value instanceof ArrayBuffer) {
      return Array.from(new Uint8Array(value));
    }
    if (typeof value === 'object' && value !== null && '__VEYRA_TO_IPC_KEY__' in value) {
      return value['__VEYRA_TO_IPC_KEY__']();
    }
    return value;
  });
  return { contentType: 'application/json', data };
}
