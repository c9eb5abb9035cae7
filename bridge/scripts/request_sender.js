;(function () {
  // The key stays a constant of this scope: the sender's source text, which
  // page code can print, names it but does not carry its value.
  const __VEYRA_INVOKE_KEY__ = __TEMPLATE_invoke_key__;
  const processIpcMessage = __RAW_process_ipc_message_fn__;
  const osName = __TEMPLATE_os_name__;
  const fetchChannelDataCommand = __TEMPLATE_fetch_channel_data_command__;
  let customProtocolIpcFailed = false;

  function readAnswer(response, callback, error) {
    const target = response.headers.get('Veyra-Response') === 'ok' ? callback : error;
    const contentType = (response.headers.get('Content-Type') || '').split(',')[0];
    if (contentType === 'application/json') {
      return response.json().then((value) => [target, value]);
    }
    if (contentType === 'text/plain') {
      return response.text().then((value) => [target, value]);
    }
    return response.arrayBuffer().then((value) => [target, value]);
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
    const headers = new Headers((options && options.headers) || {});
    headers.set('Content-Type', contentType);
    headers.set('Veyra-Callback', callback);
    headers.set('Veyra-Error', error);
    headers.set('Veyra-Invoke-Key', __VEYRA_INVOKE_KEY__);
    // The global fetch is looked up at every call, not kept from load time.
    fetch(window.__VEYRA_INTERNALS__.convertFileSrc(cmd, 'ipc'), { method: 'POST', body: data, headers })
      .then((response) => readAnswer(response, callback, error))
      .then(
        ([target, value]) => {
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
