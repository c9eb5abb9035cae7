;(function () {
  // The pattern is read once: a page cannot switch it after load.
  const pattern = window.__VEYRA_INTERNALS__.__VEYRA_PATTERN__.pattern;
  const isolationOrigin = __TEMPLATE_isolation_origin__;
  const isolationFrameSelector = 'iframe#__veyra_isolation__';
  const pendingIsolationMessages = [];
  let isolationFrameReady = false;

  function isObject(value) {
    return typeof value === 'object' && value !== null;
  }

  // A message that the isolation frame sent back: its payload holds only
  // the encrypted parts.
  function isIsolationMessage(event) {
    if (!isObject(event) || !isObject(event.data) || !isObject(event.data.payload)) {
      return false;
    }
    const keys = Object.keys(event.data.payload);
    return (
      keys.length > 0 && keys.every((key) => key === 'contentType' || key === 'nonce' || key === 'payload')
    );
  }

  function qualifiesForIsolation(message) {
    return isObject(message) && 'callback' in message && 'error' in message && !isIsolationMessage(message);
  }

  // The same conversion as the request sender's encoder applies to objects,
  // done here because the frame receives a structured clone, not a text.
  function convertPayload(value) {
    if (Array.isArray(value)) {
      return value.map(convertPayload);
    }
    if (isObject(value) && '__VEYRA_TO_IPC_KEY__' in value) {
      return value['__VEYRA_TO_IPC_KEY__']();
    }
    if (isObject(value) && Object.getPrototypeOf(value) === Object.prototype) {
      const converted = {};
      for (const [key, member] of Object.entries(value)) {
        converted[key] = convertPayload(member);
      }
      return converted;
    }
    return value;
  }

  function sendToIsolationFrame(message) {
    const frame = document.querySelector(isolationFrameSelector);
    if (!frame) {
      console.error('Veyra IPC did not find the isolation iframe');
      return;
    }
    if (typeof frame.src !== 'string' || !frame.src.startsWith(isolationOrigin)) {
      console.error('Veyra IPC found an isolation iframe, but it had the wrong origin');
      return;
    }
    frame.contentWindow.postMessage({ ...message, payload: convertPayload(message.payload) }, '*');
  }

  function sendThroughIsolation(message) {
    if (!qualifiesForIsolation(message)) {
      console.error('Veyra IPC dropped a message that cannot pass the isolation frame', message);
      return;
    }
    if (isolationFrameReady) {
      sendToIsolationFrame(message);
    } else {
      pendingIsolationMessages.push(message);
    }
  }

  if (pattern === 'isolation') {
    window.addEventListener(
      'message',
      (event) => {
        if (event.data === '__VEYRA_ISOLATION_READY__') {
          isolationFrameReady = true;
          while (pendingIsolationMessages.length > 0) {
            sendToIsolationFrame(pendingIsolationMessages.shift());
          }
          return;
        }
        if (isIsolationMessage(event)) {
          window.__VEYRA_INTERNALS__.postMessage(event.data);
        }
      },
      false
    );
  }

  function dispatch(message) {
    switch (pattern) {
      case 'brownfield':
        window.__VEYRA_INTERNALS__.postMessage(message);
        break;
      case 'isolation':
        sendThroughIsolation(message);
        break;
      case 'error':
        console.error(
          'Veyra IPC found a Veyra Pattern, but it was an error. Check for other log messages to find the cause.'
        );
        break;
      default:
        console.error('Veyra IPC did not find a Veyra Pattern that it understood.');
        break;
    }
  }

  Object.defineProperty(window.__VEYRA_INTERNALS__, 'ipc', {
    value: Object.freeze(function ipc(message) {
      dispatch(message);
    }),
  });
})();
