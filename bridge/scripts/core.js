;(function () {
  const internals = window.__VEYRA_INTERNALS__;
  const osName = __TEMPLATE_os_name__;
  const protocolScheme = __TEMPLATE_protocol_scheme__;

  function uid() {
    return window.crypto.getRandomValues(new Uint32Array(1))[0];
  }

  function convertFileSrc(filePath, protocol = 'asset') {
    const path = encodeURIComponent(filePath);
    return osName === 'windows' || osName === 'android'
      ? `${protocolScheme}://${protocol}.localhost/${path}`
      : `${protocol}://localhost/${path}`;
  }

  const callbacks = new Map();

  function unregisterCallback(id) {
    callbacks.delete(id);
  }

  function transformCallback(callback, once = false) {
    // An identifier still in the registry belongs to a callback that waits
    // for its answer: drawing it again would hand that answer to this one.
    let id = uid();
    while (callbacks.has(id)) {
      id = uid();
    }
    callbacks.set(id, (data) => {
      if (once) {
        unregisterCallback(id);
      }
      return callback && callback(data);
    });
    return id;
  }

  function runCallback(id, data) {
    const callback = callbacks.get(id);
    if (callback) {
      callback(data);
    } else {
      console.warn(
        `[Veyra] Couldn't find callback id ${id}. This can happen when the page was reloaded ` +
          'while the native side was still running an asynchronous operation.'
      );
    }
  }

  // Calls made before the dispatcher exists wait here, in order. With the
  // scripts in their usual order the dispatcher is always there first.
  const waitingCalls = [];
  let waitTimer = null;

  function sendWhenDispatcherExists(message) {
    if (internals.ipc && waitingCalls.length === 0) {
      internals.ipc(message);
      return;
    }
    waitingCalls.push(message);
    if (waitTimer !== null) {
      return;
    }
    waitTimer = setInterval(() => {
      if (!internals.ipc) {
        return;
      }
      clearInterval(waitTimer);
      waitTimer = null;
      while (waitingCalls.length > 0) {
        internals.ipc(waitingCalls.shift());
      }
    }, 50);
  }

  function invoke(cmd, payload = {}, options) {
    return new Promise((resolve, reject) => {
      const callback = transformCallback((result) => {
        resolve(result);
        unregisterCallback(error);
      }, true);
      const error = transformCallback((failure) => {
        reject(failure);
        unregisterCallback(callback);
      }, true);
      sendWhenDispatcherExists({ cmd, callback, error, payload, options });
    });
  }

  Object.defineProperty(internals, 'convertFileSrc', { value: convertFileSrc });
  Object.defineProperty(internals, 'transformCallback', { value: transformCallback });
  Object.defineProperty(internals, 'unregisterCallback', { value: unregisterCallback });
  Object.defineProperty(internals, 'runCallback', { value: runCallback });
  Object.defineProperty(internals, 'callbacks', { value: callbacks });
  Object.defineProperty(internals, 'invoke', { value: invoke });
})();
