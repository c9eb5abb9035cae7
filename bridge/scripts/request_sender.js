;(function () {
  // The key stays a constant of this scope: the sender's source text, which
  // page code can print, names it but does not carry its value.
  const __VEYRA_INVOKE_KEY__ = __TEMPLATE_invoke_key__;
  const processIpcMessage = __RAW_process_ipc_message_fn__;
  const osName = __TEMPLATE_os_name__;
  const fetchChannelDataCommand = __TEMPLATE_fetch_channel_data_command__;
  let customProtocolIpcFailed = false;

  // Reads the answer's body as its content type says.
  function readBody(response) {
    const contentType = (response.headers.get('Content-Type') || '').split(',')[0];
    if (contentType === 'application/json') {
      return response.json();
    }
    if (contentType === 'text/plain') {
      return response.text();
    }
    return response.arrayBuffer();
  }

  // The request headers: the options' own first, then the four of the
  // bridge, which replace any of the same name. Without option headers a
  // plain object does, which is cheaper than a Headers object per call.
  function requestHeaders(options, contentType, callback, error) {
    const own = options && options.headers;
    if (!own) {
      return {
        'Content-Type': contentType,
        'Veyra-Callback': callback,
        'Veyra-Error': error,
        'Veyra-Invoke-Key': __VEYRA_INVOKE_KEY__,
      };
    }
    const headers = new Headers(own);
    headers.set('Content-Type', contentType);
    headers.set('Veyra-Callback', callback);
    headers.set('Veyra-Error', error);
    headers.set('Veyra-Invoke-Key', __VEYRA_INVOKE_KEY__);
    return headers;
  }

  function sendThroughMessageHandler(message) {
    const { cmd, callback, error, payload, options } = message;
    const { data } = processIpcMessage({
      cmd,
      callback,
      error,
      options: { ...options, customProtocolIpcBlocked: customProtocolIpcFailed },
      payload,
      __VEYRA_INVOKE_KEY__,
    });
    window.ipc.postMessage(data);
  }

  function sendIpcMessage(message) {
    const { cmd, callback, error, payload, options } = message;
    if (customProtocolIpcFailed || (osName === 'android' && cmd !== fetchChannelDataCommand)) {
      sendThroughMessageHandler(message);
      return;
    }
    const { contentType, data } = processIpcMessage(payload);
    const headers = requestHeaders(options, contentType, callback, error);
    // The global fetch is looked up at every call, not kept from load time.
    let target = error;
    fetch(window.__VEYRA_INTERNALS__.convertFileSrc(cmd, 'ipc'), { method: 'POST', body: data, headers })
      .then((response) => {
        const verdict = response.headers.get('Veyra-Response');
        // "none" finishes a call that gets no answer: it stays unsettled.
        if (verdict === 'none') {
          return new Promise(() => {});
        }
        // The answer names its callback: success only with "ok".
        if (verdict === 'ok') {
          target = callback;
        }
        return readBody(response);
      })
      .then(
        (value) => {
          window.__VEYRA_INTERNALS__.runCallback(target, value);
        },
        (failure) => {
          // Only a failed request or an unreadable body lands here; the page's
          // own callbacks run outside this handler.
          console.warn('IPC custom protocol failed, Veyra will now use the postMessage interface instead', failure);
          customProtocolIpcFailed = true;
          sendThroughMessageHandler(message);
        }
      );
  }

  Object.defineProperty(window.__VEYRA_INTERNALS__, 'postMessage', { value: sendIpcMessage });
})();
