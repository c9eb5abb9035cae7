Object.defineProperty(window, '__VEYRA_EVENT_PLUGIN_INTERNALS__', {
  value: {
    unregisterListener: __RAW_unregister_listener_function__,
  },
});
